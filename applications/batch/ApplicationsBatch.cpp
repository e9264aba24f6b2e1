/*
 * Builds one batch document for each application kind in the list, then either writes it to a
 * folder or has it checked and reports the answer. RunApplicationsBatch groups the list positions
 * by kind and takes the kinds one after another through BuildApplicationsBatch, followed by a file
 * write or by env.check and ReadCheckAnswer. Dialogs go through TApplicationsBatchUi, while the
 * date, source, check function and result folder come from the environment. Unreadable documents
 * raise EQorException and end the command; files already written for earlier kinds stay.
 */
#include "ApplicationsBatch.h"

#include "AgencyCheckClient.h"
#include "ApplicationPackets.h"
#include "ApplicationSettings.h"
#include "BatchConverters.h"
#include "BatchHeader.h"
#include "BusyCursor.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "GlobalUXml.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>

namespace Internal::ApplicationsBatchImpl {

const QString crlf = QStringLiteral("\r\n");

// `what` names the text at fault and opens the error message, so it has to read as the subject of
// the sentence.
std::unique_ptr<QorXmlNode> parseOrRaise(const QString& text, const QString& what)
{
  QString error;
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(TextFromPreparedXML(PrepareTextForXML(text)), &error);
  if (!root)
    throw EQorException(what + QStringLiteral(" не е валиден XML: ") + error);
  return root;
}

// The first child element of that name; raises naming it when missing.
const QorXmlNode* need(const QorXmlNode* parent, const QString& name)
{
  // A null parent is reported in the same way as a missing child.
  const QorXmlNode* node = parent ? parent->firstChildElement(name) : nullptr;
  if (!node)
    throw EQorException(QStringLiteral("Липсва елемент „%1“.").arg(name));
  return node;
}

// Every kind other than 9 and 10 is converted as 11, so callers must sort out foreign kinds
// beforehand.
QString convert(int kind, const QString& stored)
{
  switch (kind) {
  case 9:
    return ConvertPril9ToBatch(stored);
  case 10:
    return ConvertPril10ToBatch(stored);
  default:
    return ConvertPril11ToBatch(stored);
  }
}

void writeWhole(const QString& fileName, const QByteArray& bytes)
{
  // An empty result means that the file was written.
  const QString error = WriteFileReplacing(fileName, bytes);
  if (!error.isEmpty())
    throw EQorException(error);
}

} // namespace Internal::ApplicationsBatchImpl

TApplicationsBatchUi::~TApplicationsBatchUi() = default;

bool TApplicationsBatchUi::SelectFolder(QString& folder)
{
  return SelectDirectoryEx(owner, folder, QStringLiteral("Път за запис на данни"), QString(), 37);
}

void TApplicationsBatchUi::Information(const QString& text)
{
  MessageDlgQor(text, mtInformation, mbOK, 0);
}

// Only the Yes button gives true; any other way out of the dialog counts as No.
bool TApplicationsBatchUi::Ask(const QString& text, bool error)
{
  return MessageDlgQor(text, error ? mtError : mtConfirmation, TMsgDlgButtons(mbYes) | mbNo, 0) == mrYes;
}

void TApplicationsBatchUi::ShowError(const QString& message, const QString& details)
{
  ShowErrorMsg(message, details);
}

void TApplicationsBatchUi::OpenFile(const QString& fileName)
{
  ExecuteFile(fileName, QString(), QString(), 1);
}

// Turns the service's answer into a message body and a list of rejected documents. An answer that
// is not XML raises, because it is parsed outside the try block; a missing element or a bad total
// inside it becomes the body text instead.
TCheckAnswerReport ReadCheckAnswer(const QString& answer, int kind, int count)
{
  using namespace Internal::ApplicationsBatchImpl;
  std::unique_ptr<QorXmlNode> root = parseOrRaise(answer, QStringLiteral("Отговорът на услугата за проверка"));
  TCheckAnswerReport report;
  try {
    QString statusError;
    if (const QorXmlNode* status = root->firstChildElement(QStringLiteral("DocumentStatus"))) {
      const QorXmlNode* code = status->firstChildElement(QStringLiteral("Code"));
      // A missing DocumentStatus or Code is not an error; only a Code other than "0" is. In that
      // case the rejected documents are not read at all.
      if (code && code->text().trimmed() != QLatin1String("0")) {
        const QorXmlNode* name = status->firstChildElement(QStringLiteral("Name"));
        statusError = name ? name->text().trimmed() : QString();
        if (statusError.isEmpty())
          statusError = QStringLiteral("Грешка при валидация на документ спрямо XSD схема");
      }
    }
    if (!statusError.isEmpty()) {
      report.body = statusError;
    } else {
      const QorXmlNode* documents = need(root.get(), QStringLiteral("Documents"));
      const QorXmlNode* rejected = need(documents, QStringLiteral("RejectedDocuments"));
      const QString totalText = need(rejected, QStringLiteral("Total"))->text().trimmed();
      bool ok = false;
      const qint64 total = totalText.toLongLong(&ok);
      if (!ok)
        throw EQorException(QStringLiteral("„%1“ не е цяло число.").arg(totalText));
      if (total > 0)
        report.body = QStringLiteral("Брой неприети документи: ") + QString::number(total);
      // A row that cannot be listed ends the listing; what was collected stays.
      if (const QorXmlNode* presentation = rejected->firstChildElement(QStringLiteral("Presentation"))) {
        for (const QorXmlNode* row : presentation->childElements()) {
          // Each row already ends in a line break, so this one puts an empty line between two
          // rows.
          if (!report.details.isEmpty())
            report.details += crlf;
          if (const QorXmlNode* n = row->firstChildElement(QStringLiteral("PatientsChartNumber")))
            report.details += n->text() + QLatin1Char(' ');
          if (const QorXmlNode* n = row->firstChildElement(QStringLiteral("FullName")))
            report.details += n->text();
          if (const QorXmlNode* n = row->firstChildElement(QStringLiteral("EGN")))
            report.details += QStringLiteral(" (ЕГН: ") + n->text() + QLatin1Char(')');
          // A row with chart number 17 reads "17 ", the name and the EGN in brackets, then a
          // colon; its errors follow, one per line, as "code - name".
          report.details += QLatin1Char(':') + crlf;
          if (const QorXmlNode* errors = row->firstChildElement(QStringLiteral("Errors"))) {
            for (const QorXmlNode* e : errors->childElements()) {
              if (const QorXmlNode* c = e->firstChildElement(QStringLiteral("Code")))
                report.details += c->text() + QStringLiteral(" - ");
              if (const QorXmlNode* n = e->firstChildElement(QStringLiteral("Name")))
                report.details += n->text();
              report.details += crlf;
            }
          }
        }
      }
    }
  } catch (const EQorException& e) {
    // The body is replaced, while details gathered before the failure remain, since the report is
    // declared outside the try block.
    report.body =
        QStringLiteral("Възникнала е грешка при зачитане на резултатен файл от проверката!") + crlf + e.message();
  }
  // An empty body is the sign of success, so this test has to come before the count line is put in
  // front of it.
  if (report.body.isEmpty()) {
    report.body = QStringLiteral("Данните са коректни.");
    report.error = false;
  } else {
    report.error = true;
  }
  report.body = QStringLiteral("Общ брой приложения %1: %2").arg(kind).arg(count) + crlf + crlf + report.body;
  return report;
}

// Folder "out" and kind 10 give "out/Pril10_", then day, month and year run together, then
// "_1.xml". A second run on the same day gives the same name, and the file is replaced.
QString BatchFileName(const QString& folder, int kind, const QDate& today)
{
  QString path = folder;
  if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')) && !path.endsWith(QDir::separator()))
    path += QLatin1Char('/');
  return path + QStringLiteral("Pril%1_%2_1.xml").arg(kind).arg(today.toString(QStringLiteral("ddMMyyyy")));
}

QString PrivateCheckResultFolder()
{
  QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  // Used when the platform names no local data folder.
  if (base.isEmpty())
    base = QDir::homePath() + QStringLiteral("/.local/share/Harvane");
  const QString folder = base + QStringLiteral("/CheckResults");
  if (!QDir().mkpath(folder))
    throw EQorException(QStringLiteral("Папката „%1“ не може да бъде създадена.").arg(folder));
  // Set on every call, so a folder that already existed gets the owner-only permissions too.
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return folder;
}

TApplicationsBatchEnvironment TApplicationsBatchEnvironment::Default()
{
  TApplicationsBatchEnvironment env;
  const TApplicationsSettings settings = TApplicationsSettings::Read();
  env.today = QDate::currentDate();
  env.source = settings.source;
  // The function keeps its own copy of the settings, because the local one is gone by the time a
  // check runs. Each check gets a new client.
  env.check = [settings](int kind, const QString& batch) {
    TAgencyCheckClient client(settings);
    return client.CheckXmlOut(kind, batch);
  };
  return env;
}

// Makes the batch text of one kind. `positions` are indexes into `list`, whose item 0 supplies the
// header, and their order is the order of the documents in the batch.
QString BuildApplicationsBatch(int kind, const QList<QStringList>& list, const QList<int>& positions, bool forCheck,
                               const TApplicationsBatchEnvironment& env)
{
  using namespace Internal::ApplicationsBatchImpl;
  const QString headInfo = list.isEmpty() ? QString() : ApplicationItemText(list.first());
  std::unique_ptr<QorXmlNode> batch =
      parseOrRaise(BuildBatchHeader(kind, headInfo, forCheck, env.today, env.source), QStringLiteral("Заглавието"));
  // An index is kept rather than a node because insertChild takes one. It counts all child nodes,
  // not just elements.
  int exportedAt = -1;
  for (int i = 0; i < batch->childCount(); ++i) {
    const QorXmlNode* child = batch->child(i);
    if (child->isElement() && child->name() == QLatin1String("Exported")) {
      exportedAt = i;
      break;
    }
  }
  auto docList = std::make_unique<QorXmlNode>(QStringLiteral("DocList"));
  int number = 0;
  for (int position : positions) {
    // Numbers run within the batch and are not list positions: positions 2 and 5 become Number 1
    // and 2.
    ++number;
    std::unique_ptr<QorXmlNode> converted =
        parseOrRaise(convert(kind, ApplicationItemText(list.at(position))), QStringLiteral("Приложението"));
    auto numberNode = std::make_unique<QorXmlNode>(QStringLiteral("Number"));
    numberNode->setText(QString::number(number));
    // Number becomes the first child, ahead of everything the converter produced.
    converted->insertChild(0, std::move(numberNode));
    docList->appendChild(std::move(converted));
  }
  // DocList goes directly before Exported, or to the end when the header has no such element.
  if (exportedAt >= 0)
    batch->insertChild(exportedAt, std::move(docList));
  else
    batch->appendChild(std::move(docList));
  return QString::fromUtf8(batch->toDocument(true));
}

void RunApplicationsBatch(const QList<QStringList>& list, bool send, const QString& folder, TApplicationsBatchUi& ui,
                          const TApplicationsBatchEnvironment& env)
{
  using namespace Internal::ApplicationsBatchImpl;
  QString dir = folder;
  if (dir.isEmpty() || !QDir(dir).exists()) {
    // A refused choice ends the command before anything is built, written or checked.
    if (!ui.SelectFolder(dir))
      return;
  }
  BusyCursor cursor;

  // Holds list positions by kind: an item of kind 10 at position 4 adds 4 to groups[1]. List order
  // is kept within each kind.
  QList<int> groups[3];
  for (int i = 1; i < list.size(); ++i) {
    // All items are read before the first batch is built, so one that is not XML ends the command
    // with nothing written or checked. Kinds outside 9 to 11 are left out.
    const int kind = ApplicationKindOf(ApplicationItemText(list.at(i)), true);
    if (kind >= 9 && kind <= 11)
      groups[kind - 9].append(i);
  }

  QString summary;
  for (int kind = 9; kind <= 11; ++kind) {
    const QList<int>& group = groups[kind - 9];
    if (group.isEmpty())
      continue;
    const QString batch = BuildApplicationsBatch(kind, list, group, send, env);
    if (!send) {
      const QString fileName = BatchFileName(dir, kind, env.today);
      writeWhole(fileName, batch.toUtf8());
      // The heading is added with the first file only, so an empty summary also tells that no file
      // was written.
      if (summary.isEmpty())
        summary = QStringLiteral("Записани са следните файлове:") + crlf;
      summary += crlf + QDir::toNativeSeparators(fileName);
      continue;
    }
    if (!env.check)
      throw EQorException(QStringLiteral("Няма връзка с услугата за проверка."));
    const QString answer = env.check(kind, batch);
    // The answer's document is read (an answer that is not XML ends the command).
    std::unique_ptr<QorXmlNode> result = parseOrRaise(answer, QStringLiteral("Отговорът на услугата за проверка"));
    const TCheckAnswerReport report = ReadCheckAnswer(answer, kind, int(group.size()));
    // With details to show, the error window takes the place of the question, and no result file
    // is written for this kind.
    if (!report.details.isEmpty()) {
      ui.ShowError(report.body, report.details);
      continue;
    }
    const QString question =
        report.body + crlf + crlf + QStringLiteral("Желаете ли да отворите резултатния файл от проверката?");
    if (ui.Ask(question, report.error)) {
      // The folder set in the environment comes first; the private one is created only when it is
      // needed.
      const QString resultFolder = env.resultFolder.isEmpty() ? PrivateCheckResultFolder() : env.resultFolder;
      const QString fileName = resultFolder + QStringLiteral("/Pril%1_DravoResult.xml").arg(kind);
      // What is saved is the parsed tree written out again, not the answer's own text. The name
      // holds only the kind, so a later check of that kind replaces the file.
      writeWhole(fileName, result->toDocument(true));
      ui.OpenFile(fileName);
    }
  }
  if (!summary.isEmpty())
    ui.Information(summary);
}
