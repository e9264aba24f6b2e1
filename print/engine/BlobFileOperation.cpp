#include "BlobFileOperation.h"

#include "DataSet.h"
#include "GlobalUCompression.h"
#include "GlobalUFiles.h"
#include "GlobalULog.h"
#include "GlobalUMessages.h"
#include "PrintData.h"
#include "PrintOutput.h"
#include "PrintValues.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <QFile>
#include <QFileInfo>

namespace Internal::BlobFileOperationImpl {

QString BlobS(const char* text)
{
  return QString::fromUtf8(text);
}

// Starts the program with its arguments (no shell) and logs the start.
bool StartLogged(const QString& program, const QStringList& arguments)
{
  if (program.isEmpty())
    return false;
  LogAdd(0, LogKindErrors, BlobS("Стартиране: %1 %2").arg(program, arguments.join(QLatin1Char(' '))).trimmed());
  return StartCommand(program, arguments, QString());
}

} // namespace Internal::BlobFileOperationImpl

using namespace Internal::BlobFileOperationImpl;

TBlobFileOperation::TBlobFileOperation(const TPrintContext& context) : TPrintObj(context) {}

void TBlobFileOperation::LoadFromXML(const QString& text)
{
  QString error;
  const auto node = QorXmlNode::parse(text, &error);
  if (!node)
    throw EQorException(error);
  const auto textOf = [&](const char* name, const QString& absent = QString()) {
    return TPrintData::AttrOrDefault(*node, QLatin1String(name), absent);
  };
  const auto flag = [&](const char* name, bool absent) {
    return TPrintData::AttrAsBool(*node, QLatin1String(name), absent);
  };
  objectName = textOf("ObjectName", BlobS("Операция с поле(blob)/Файл"));
  showInCopies = textOf("ShowInCopies");
  SetCopies(showInCopies);
  printKind = TPrintData::StrToPrintKind(textOf("PrintKind"));
  sourceType = TPrintData::AttrAsInteger(*node, QStringLiteral("SourceType"));
  sourceLocation = textOf("SourceLocation");
  operationType = TPrintData::AttrAsInteger(*node, QStringLiteral("OperationType"));
  destLocation = textOf("DestLocation");
  fixedPath = flag("FixedPath", true);
  messageOnSuccess = flag("MessageOnSuccess", false);
  messageOnSuccessText = textOf("MessageOnSuccessText");
  warnOnExistingFile = flag("WarnOnExistingFile", false);
  dontShowError = flag("DontShowError", true);
  askOnExecute = flag("AskOnExecute", false);
  askOnExecuteText = textOf("AskOnExecuteText");
  execExtCommand = flag("ExecExtCommand", false);
  execExtCommandText = textOf("ExecExtCommandText");
}

QString TBlobFileOperation::SaveToXML() const
{
  QorXmlNode node(QStringLiteral("BlobFileOperation"));
  const auto flag = [&](const char* name, bool value) {
    node.setAttribute(QLatin1String(name), value ? QStringLiteral("True") : QStringLiteral("False"));
  };
  node.setAttribute(QStringLiteral("ObjectTypeIdx"), 13);
  node.setAttribute(QStringLiteral("ObjectName"), objectName);
  node.setAttribute(QStringLiteral("ShowInCopies"), showInCopies);
  node.setAttribute(QStringLiteral("PrintKind"), TPrintData::PrintKindToStr(printKind));
  node.setAttribute(QStringLiteral("SourceType"), sourceType);
  node.setAttribute(QStringLiteral("SourceLocation"), sourceLocation);
  node.setAttribute(QStringLiteral("OperationType"), operationType);
  node.setAttribute(QStringLiteral("DestLocation"), destLocation);
  flag("FixedPath", fixedPath);
  flag("MessageOnSuccess", messageOnSuccess);
  node.setAttribute(QStringLiteral("MessageOnSuccessText"), messageOnSuccessText);
  flag("WarnOnExistingFile", warnOnExistingFile);
  flag("DontShowError", dontShowError);
  flag("AskOnExecute", askOnExecute);
  node.setAttribute(QStringLiteral("AskOnExecuteText"), askOnExecuteText);
  flag("ExecExtCommand", execExtCommand);
  node.setAttribute(QStringLiteral("ExecExtCommandText"), execExtCommandText);
  return node.toString();
}

void TBlobFileOperation::Execute()
{
  const auto expanded = [this](const QString& text) {
    QString out = text;
    ExpandText(out, false);
    return out.trimmed();
  };
  source_ = expanded(sourceLocation);
  destination_ = expanded(destLocation);
  const QString successText = expanded(messageOnSuccessText);
  const QString question = expanded(askOnExecuteText);
  if (askOnExecute && MessageDlgQor(question, mtConfirmation, mbYes | mbNo, 0, mrNo) != mrYes)
    return;
  try {
    bool done = false;
    if (sourceType == 0) {
      const Field* field = context_.master && !source_.isEmpty() ? context_.master->findField(source_) : nullptr;
      if (field && !field->isNull() && !field->asBytes().isEmpty())
        done = operationType == 0 ? SaveBlobToFile(QString()) : RunBlobOperation();
    } else if (sourceType == 1) {
      if (!source_.isEmpty() && QFileInfo(source_).isFile())
        done = operationType == 0 ? CopySourceFile() : RunFileOperation();
    }
    if (!done)
      return;
    if (execExtCommand) {
      // Split first, then filled word by word: a value stays one argument.
      const QStringList words =
          CommandWordsWithValues(execExtCommandText, [this](const QString& word) -> std::optional<QString> {
            QString out = word;
            ExpandText(out, false);
            return ReplaceCodes(out, context_.master, context_.params, context_.variables);
          }).value_or(QStringList());
      if (!words.isEmpty())
        StartLogged(words.first(), words.mid(1));
    }
    if (messageOnSuccess)
      MessageDlgQor(successText, mtInformation, mbOK, 0, mrOk);
  } catch (const std::exception& e) {
    if (!dontShowError)
      ShowErrorMsg(BlobS("Възникнала е грешка при изпълнение на операция \"%1\"!").arg(objectName),
                   QString::fromUtf8(e.what()));
  }
}

QByteArray TBlobFileOperation::BlobBytes() const
{
  const QByteArray stored = context_.master->findField(source_)->asBytes();
  try {
    return DecompressBytes(stored);
  } catch (const std::exception&) {
    return stored;
  }
}

QString TBlobFileOperation::ChosenTarget() const
{
  if (fixedPath)
    return destination_;
  const QString chosen = AskSaveFileName(destination_, QString());
  return chosen.isEmpty() ? destination_ : chosen;
}

bool TBlobFileOperation::MayReplace(const QString& target) const
{
  if (!warnOnExistingFile || !QFileInfo::exists(target))
    return true;
  return MessageDlgQor(BlobS("Файлът %1 вече съществува! Желаете ли да го препокриете?").arg(target), mtConfirmation,
                       mbYes | mbNo, 0, mrNo) == mrYes;
}

bool TBlobFileOperation::SaveBlobToFile(const QString& target)
{
  QString file = target;
  if (file.isEmpty()) {
    file = ChosenTarget();
    if (!MayReplace(file))
      return false;
  }
  WriteOutputFile(file, BlobBytes());
  return true;
}

bool TBlobFileOperation::RunBlobOperation()
{
  const QString file = ReserveFreeFileName(ExportFolder(), destination_);
  try {
    SaveBlobToFile(file);
  } catch (...) {
    QFile::remove(file);
    throw;
  }
  switch (operationType) {
  case 1:
    return ExecuteFile(file, QString(), QString(), 1) > 32;
  case 2:
    return PrintFile(file, -1);
  case 3:
    return StartLogged(file, {});
  default:
    return true;
  }
}

bool TBlobFileOperation::CopySourceFile()
{
  const QString target = ChosenTarget();
  if (!MayReplace(target))
    return false;
  if (target.isEmpty())
    throw EQorException(BlobS("Не е зададено име на файл за запис!"));
  const QString error = WriteFileReplacing(target, [this](QFile& out, QString& message) {
    QFile in(source_);
    if (!in.open(QIODevice::ReadOnly)) {
      message = in.errorString();
      return false;
    }
    while (!in.atEnd()) {
      const QByteArray chunk = in.read(1 << 20);
      if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
        message = in.errorString();
        return false;
      }
      if (out.write(chunk) != chunk.size()) {
        message = out.errorString();
        return false;
      }
    }
    return true;
  });
  if (!error.isEmpty())
    throw EQorException(error);
  return true;
}

bool TBlobFileOperation::RunFileOperation()
{
  switch (operationType) {
  case 1:
    return ExecuteFile(source_, QString(), QString(), 1) > 32;
  case 2:
    return PrintFile(source_, -1);
  case 3:
    return StartLogged(source_, {});
  case 4:
    LogAdd(0, LogKindErrors, BlobS("Изтриване на файл: %1").arg(source_));
    return QFile::remove(source_);
  case 5:
    // Nothing is at the name, not even a dangling link (a move onto one
    // would write the file where the link points).
    if (destination_.isEmpty() || QFileInfo::exists(destination_) || IsSymLinkAt(destination_))
      return false;
    LogAdd(0, LogKindErrors, BlobS("Преместване на файл: %1 -> %2").arg(source_, destination_));
    return QFile::rename(source_, destination_);
  default:
    return false;
  }
}
