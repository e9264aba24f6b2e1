/*
 * Turns the finished text or pages of a print run into a file, asking the user for a name and
 * permission where the options call for it. SaveTextOutput drives the text route: question, name,
 * overwrite check, conversion to bytes, WriteOutputFile, then message and command. SavePagesAsPdf
 * takes a shorter route for page documents and hands them to QorWritePdf. Both get a name through
 * AskFileName when the path is not fixed, and both read an empty name as a cancel. A refusal comes
 * back as false, while a failure to write is raised as EQorException.
 */
#include "PrintOutput.h"

#include "GlobalUFiles.h"
#include "GlobalULog.h"
#include "GlobalUMessages.h"
#include "GlobalUText.h"
#include "GlobalVariablesU.h"
#include "PrintData.h"
#include "QorDialogs.h"
#include "QorException.h"
#include "QorPageRender.h"
#include "QorXmlNode.h"
#include "RtfText.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

namespace Internal::PrintOutputImpl {

QString OutS(const char* text)
{
  return QString::fromUtf8(text);
}

// "Name (*.ext)|*.ext|..." as the dialog's name filters.
QStringList DialogFilters(const QString& filter)
{
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  // Labels and masks alternate, so a step of two keeps the labels: "RTF файл (*.rtf)|*.rtf" yields
  // the single entry "RTF файл (*.rtf)". The masks can be dropped because Qt reads the pattern
  // from the parentheses.
  for (qsizetype i = 0; i < parts.size(); i += 2)
    out << parts.at(i);
  return out;
}

} // namespace Internal::PrintOutputImpl

using namespace Internal::PrintOutputImpl;

QByteArray TextOutputBytes(const QStringList& lines, bool dosFormat, bool unicode)
{
  QString text;
  for (const QString& line : lines)
    text += line + QStringLiteral("\r\n");
  if (unicode && !dosFormat) {
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encoder.encode(text);
  }
  // A character the page lacks becomes "?" as the Windows conversion gives;
  // never the end-of-file mark 0x1A of DOS tools.
  const QByteArray bytes = WideStringToString(text, 1251);
  return dosFormat ? WindowsCyrillicToDosCyrillic(bytes) : bytes;
}

namespace Internal::PrintOutputImpl {

// The save or open dialog starting on suggested; empty when cancelled.
QString AskFileName(bool save, const QString& suggested, const QString& filter)
{
  // A scripted answer is looked for before quiet processing, so a script can still supply a name
  // when no dialog may be shown. Quiet processing without an answer counts as a cancel.
  if (ScriptedAnswers::hasAnswer()) {
    QString name;
    return ScriptedAnswers::takeFor(suggested, &name) == mrOk ? name : QString();
  }
  if (QuietProcessing)
    return QString();
  std::unique_ptr<QFileDialog> dialog;
  if (save) {
    dialog = std::make_unique<TQorSaveDialog>();
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // The dialog's own overwrite question is switched off because the save routines ask through
    // ConfirmOverwrite after the name is chosen; otherwise the user could be asked twice.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
  } else {
    dialog = std::make_unique<TQorOpenDialog>();
    dialog->setFileMode(QFileDialog::ExistingFile);
  }
  dialog->setNameFilters(DialogFilters(filter));
  const QFileInfo info(suggested);
  // QFileInfo gives "." as the path of a bare name such as "a.txt"; the dialog then keeps its own
  // starting folder. For "C:/out/a.txt" it opens in "C:/out" with "a.txt" selected.
  if (!info.path().isEmpty() && info.path() != QLatin1String("."))
    dialog->setDirectory(info.path());
  dialog->selectFile(info.fileName());
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
    return QString();
  return dialog->selectedFiles().first();
}

} // namespace Internal::PrintOutputImpl

QString OutputFileFilter(int fileType)
{
  switch (fileType) {
  case bsfText: return OutS("Текстов файл (*.txt)|*.txt");
  case bsfRtf: return OutS("RTF файл (*.rtf)|*.rtf");
  case bsfPdf: return OutS("PDF Files (*.pdf)|*.pdf"); // as the preview's own save dialog words it
  case bsfXml: return OutS("XML файл (*.xml)|*.xml");
  default: return QString();
  }
}

QString AskSaveFileName(const QString& suggested, const QString& filter)
{
  return Internal::PrintOutputImpl::AskFileName(true, suggested, filter);
}

QString AskOpenFileName(const QString& suggested, const QString& filter)
{
  return Internal::PrintOutputImpl::AskFileName(false, suggested, filter);
}

bool ConfirmOverwrite(const QString& fileName)
{
  if (!QFileInfo::exists(fileName))
    return true;
  return MessageDlgQor(OutS("Да се презапише ли ") + fileName, mtConfirmation, mbYes | mbNo, 0, mbNo, mrNo) == mrYes;
}

void WriteOutputFile(const QString& fileName, const QByteArray& bytes)
{
  if (fileName.trimmed().isEmpty())
    throw EQorException(OutS("Не е зададено име на файл за запис!"));
  const QFileInfo info(fileName);
  if (!QDir().mkpath(info.absolutePath()))
    throw EQorException(OutS("Папката \"%1\" не може да бъде създадена!").arg(info.absolutePath()));
  const QString error = WriteFileReplacing(info.absoluteFilePath(), bytes);
  if (!error.isEmpty())
    throw EQorException(error);
}

bool StartOutputCommand(const QStringList& words)
{
  if (words.isEmpty())
    return false;
  // The arguments travel as a list, so a word containing blanks stays one argument. The joined
  // form below serves only the log entry.
  if (StartCommand(words.first(), words.mid(1), QString()))
    return true;
  LogAdd(3, LogKindErrors, OutS("Командата \"%1\" не може да бъде стартирана.").arg(words.join(QLatin1Char(' '))));
  return false;
}

QByteArray RichOutputRtf(const QTextDocument& document)
{
  if (document.blockCount() < 2 || !document.lastBlock().text().isEmpty())
    return DocumentToRtf(document);
  // The edit is made on a clone, which leaves the caller's document untouched. Only one paragraph
  // goes: "A", "B", "", "" becomes "A", "B", "".
  std::unique_ptr<QTextDocument> copy(document.clone());
  QTextCursor end(copy.get());
  end.movePosition(QTextCursor::End);
  end.deletePreviousChar(); // the paragraph break before the empty last paragraph
  return DocumentToRtf(*copy);
}

bool SaveTextOutput(TPrintData& document, TTextTarget target)
{
  const TPrintOutputOptions& o = document.output;
  if (o.questionMsg && !o.textMsg.isEmpty() &&
      MessageDlgQor(document.WithCodes(o.textMsg), mtConfirmation, mbYes | mbNo, 0, mrNo) != mrYes)
    return false;
  QString fileName = document.FileNameWithCodes(document.path, o.fixedPath);
  if (!o.fixedPath) {
    const int type = o.blankSaveFileType;
    fileName = AskSaveFileName(fileName, type == bsfPdf ? QString() : OutputFileFilter(type));
    if (fileName.isEmpty())
      return false;
  }
  if (o.existWarn && !ConfirmOverwrite(fileName))
    return false;
  // HideError covers only the conversion and writing inside this block, turning a failure there
  // into false. Errors from the questions and name building above still reach the caller.
  try {
    // The text and XML files take the lines (of a rich target, its
    // paragraphs); the RTF file a rich target's document as it is, a list's
    // plain text.
    const QStringList lines = target.IsRich() ? target.Text().split(QStringLiteral("\r\n")) : *target.Lines();
    // TextOutputBytes ends every line with CR LF, so a trailing empty line would add a blank one:
    // "a", "b", "" must give "a", "b" here. A sole empty line is kept, and the RTF and XML
    // branches use the uncut list.
    QStringList text = lines;
    if (text.size() > 1 && text.last().isEmpty())
      text.removeLast();
    QByteArray bytes;
    switch (o.blankSaveFileType) {
    case bsfText:
      bytes = TextOutputBytes(text, o.dosFormat, o.unicode);
      break;
    case bsfRtf: {
      if (target.IsRich()) {
        bytes = RichOutputRtf(*target.Document());
        break;
      }
      QTextDocument rich;
      rich.setPlainText(lines.join(QLatin1Char('\n')));
      bytes = DocumentToRtf(rich);
      break;
    }
    case bsfXml: {
      QString error;
      // The lines must parse as XML before anything is written; malformed text raises the parser's
      // message. The file receives the parsed tree written out again, not the original lines.
      const auto root = QorXmlNode::parse(lines.join(QStringLiteral("\r\n")), &error);
      if (!root)
        throw EQorException(error);
      bytes = root->toDocument();
      break;
    }
    default:
      throw EQorException(OutS("Непознат тип на файл за запис (%1)!").arg(o.blankSaveFileType));
    }
    WriteOutputFile(fileName, bytes);
  } catch (const std::exception&) {
    if (o.hideError)
      return false;
    throw;
  }
  if (o.saveMsg)
    MessageDlgQor(OutS("Файлът е записан успешно"), mtInformation, mbOK, 0);
  // The command runs only once the file is in place. Its outcome does not change the result, since
  // true reports the written file.
  if (o.enableCmd && !o.command.isEmpty())
    StartOutputCommand(document.CommandWithCodes(o.command));
  return true;
}

bool SavePagesAsPdf(const QorPageDocument& pages, const QString& path, bool fixedPath, bool existWarn)
{
  QString fileName = path;
  if (!fixedPath) {
    fileName = AskSaveFileName(path.isEmpty() ? QStringLiteral("Untitled.pdf") : path, OutputFileFilter(bsfPdf));
    if (fileName.isEmpty())
      return false;
  }
  if (existWarn && !ConfirmOverwrite(fileName))
    return false;
  const QFileInfo info(fileName);
  // The folder is created here because the PDF does not pass through WriteOutputFile.
  if (!QDir().mkpath(info.absolutePath()))
    throw EQorException(OutS("Папката \"%1\" не може да бъде създадена!").arg(info.absolutePath()));
  if (!QorWritePdf(pages, info.absoluteFilePath()))
    throw EQorException(OutS("Файлът \"%1\" не може да бъде записан!").arg(fileName));
  return true;
}
