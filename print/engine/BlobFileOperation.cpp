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
#include "SystemErrorText.h"
#include "ValueText.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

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
  TBlobFileOperationElement read = TBlobFileOperationElement::RunDefaults();
  read.ReadNode(*node, TElementReading::Run);
  element = read;
  SetCopies(element.showInCopies);
  printKind = element.printKind;
}

void TBlobFileOperation::Execute()
{
  const auto expanded = [this](const QString& text) {
    QString out = text;
    ExpandText(out, false);
    return out.trimmed();
  };
  // A path keeps every value of data one plain name inside the folder the
  // element's own text (or a folder the person running the print chose, or
  // one the program itself set) names; data that would name the folder is
  // refused.
  const auto path = [this](const QString& text) {
    const TValueText held = ExpandValues(text, false);
    QString error;
    const std::optional<QString> filled = PathWithValues(held, held.written().trimmed(), &error);
    if (!filled)
      throw EQorException(error);
    return filled->trimmed();
  };
  try {
    // An expansion that fails is this element's error, like the operation's.
    source_ = element.sourceType == 1 ? path(element.sourceLocation) : expanded(element.sourceLocation);
    destination_ = path(element.destLocation);
    const QString successText = expanded(element.messageOnSuccessText);
    const QString question = expanded(element.askOnExecuteText);
    if (element.askOnExecute && MessageDlgQor(question, mtConfirmation, mbYes | mbNo, 0, mrNo) != mrYes)
      return;
    bool done = false;
    if (element.sourceType == 0) {
      const Field* field = context_.master && !source_.isEmpty() ? context_.master->findField(source_) : nullptr;
      if (field && !field->isNull() && !field->asBytes().isEmpty())
        done = element.operationType == 0 ? SaveBlobToFile(QString()) : RunBlobOperation();
    } else if (element.sourceType == 1) {
      if (!source_.isEmpty() && QFileInfo(source_).isFile())
        done = element.operationType == 0 ? CopySourceFile() : RunFileOperation();
    }
    if (!done)
      return;
    if (element.execExtCommand) {
      // Split first, then filled word by word: a value stays one argument,
      // and what a value holds is never read as a call or a code.
      const QStringList words =
          CommandWordsWithHeldValues(element.execExtCommandText, [this](const QString& word) -> std::optional<TValueText> {
            return ExpandValues(word, false);
          }).value_or(QStringList());
      if (!words.isEmpty())
        StartLogged(words.first(), words.mid(1));
    }
    if (element.messageOnSuccess)
      MessageDlgQor(successText, mtInformation, mbOK, 0, mrOk);
  } catch (const std::exception& e) {
    if (!element.dontShowError)
      ShowErrorMsg(BlobS("Възникнала е грешка при изпълнение на операция \"%1\"!").arg(element.objectName),
                   QString::fromUtf8(e.what()));
  }
}

QByteArray TBlobFileOperation::BlobBytes() const
{
  const QByteArray stored = context_.master->findField(source_)->asBytes();
  try {
    return DecompressBytes(stored, context_.inflatedBound);
  } catch (const EInflatedTooLarge&) {
    throw;
  } catch (const EQorException&) {
    // No zlib stream: the blob is stored as it is. Any other failure (memory)
    // is the element's error, and no file is written.
    return stored;
  }
}

QString TBlobFileOperation::ChosenTarget() const
{
  if (element.fixedPath)
    return destination_;
  const QString chosen = AskSaveFileName(destination_, QString());
  return chosen.isEmpty() ? destination_ : chosen;
}

bool TBlobFileOperation::MayReplace(const QString& target) const
{
  if (!element.warnOnExistingFile || !QFileInfo::exists(target))
    return true;
  return MessageDlgQor(BlobS("Файлът %1 вече съществува! Желаете ли да го препокриете?").arg(target), mtConfirmation,
                       mbYes | mbNo, 0, mbNo, mrNo) == mrYes;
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
  switch (element.operationType) {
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
    const auto unreadable = [&] {
      message = BlobS("Файлът \"%1\" не може да бъде прочетен: %2").arg(source_, FileErrorText(in, errno));
      return false;
    };
    errno = 0;
    if (!in.open(QIODevice::ReadOnly))
      return unreadable();
    // Read until a read gives nothing, not to the size the file claims: a
    // file that claims none may still hold data, or fail to be read.
    for (;;) {
      errno = 0;
      const QByteArray chunk = in.read(1 << 20);
      if (chunk.isEmpty())
        return in.error() == QFileDevice::NoError || unreadable();
      // A write that fails leaves its cause for the writer's message.
      errno = 0;
      if (out.write(chunk) != chunk.size())
        return false;
    }
  });
  if (!error.isEmpty())
    throw EQorException(error);
  return true;
}

bool TBlobFileOperation::RunFileOperation()
{
  switch (element.operationType) {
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
