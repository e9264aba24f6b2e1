/*
 * Runs one print description from start to end: it parses the XML root, picks an action by
 * ActionType and either records a report on a page canvas or fills a text document. A report goes
 * through GeneratePass, which leaves the pages, file names and output options in the object, and
 * then ShowOutput, which reads them to preview, print or save. The free functions at the end wrap
 * a run so that no exception leaves them, and repeat it per master row when a PDF description asks
 * for several files.
 */
#include "PrintStart.h"

#include "BusyCursor.h"
#include "ExportFuncU.h"
#include "GlobalUDataSet.h"
#include "GlobalUInterface.h"
#include "GlobalUMessages.h"
#include "GlobalUXml.h"
#include "LumenoModule.h"
#include "MemDataSet.h"
#include "PrintOutput.h"
#include "PrintValues.h"
#include "QorCommonU.h"
#include "QorException.h"
#include "IndFormU.h"
#include "QorInd.h"
#include "QorPagePreview.h"
#include "QorXmlNode.h"
#include "RtfText.h"
#include "EditorForm.h"
#include "SetAddParamsValues.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

namespace Internal::PrintStartImpl {

QString StartS(const char* text)
{
  return QString::fromUtf8(text);
}

// The description's root when its local name is Print; raises the parser's
// message when the text is not XML.
std::unique_ptr<QorXmlNode> ParsePrintRoot(const QString& description, bool* isPrint)
{
  QString error;
  auto root = QorXmlNode::parse(description.toUtf8(), &error);
  if (!root)
    throw EQorException(error);
  *isPrint = root->localName() == QLatin1String("Print");
  return root;
}

// A one-row copy of the master's current row.
void CopyCurrentRow(DataSet& master, MemDataSet& row)
{
  if (!row.active())
    row.open();
  // Emptying first keeps the copy at one row however often the table is reused. Fields are matched
  // by name, and one the master lacks keeps what append gave it.
  row.emptyTable();
  row.append();
  for (int i = 0; i < row.fieldCount(); ++i) {
    Field* target = row.field(i);
    if (const Field* source = master.findField(target->fieldName()))
      target->setValue(source->value());
  }
  row.post();
}

} // namespace Internal::PrintStartImpl

using namespace Internal::PrintStartImpl;

int GetBlankSaveFileType(const QorXmlNode& root)
{
  int result = 0;
  try {
    result = TPrintData::AttrAsInteger(root, QStringLiteral("BlankSaveFileType"));
    // A nonzero attribute wins over the extension of Path and is returned unchecked; Execute
    // answers false to a type it does not know.
    if (result != 0)
      return result;
    const QString suffix = QFileInfo(root.attribute(QStringLiteral("Path"))).suffix().toUpper();
    static const char* const suffixes[] = {"TXT", "RTF", "PDF", "XML"};
    // The index plus one is the file type, so the order here is fixed: a Path of "out.pdf" gives
    // "PDF" at index 2 and therefore type 3.
    for (int i = 0; i < 4; ++i) {
      if (suffix == QLatin1String(suffixes[i]))
        return i + 1;
    }
    MemDataSet types;
    types.addField(QStringLiteral("ID"), FieldType::Integer)->visible = false;
    types.addField(QStringLiteral("Name"), FieldType::WideString, 50)->setDisplayLabel(StartS("Тип Файл"));
    types.open();
    static const char* const names[] = {"Текстов файл (txt)", "Rich Text Format (rtf)", "PDF", "XML"};
    for (int i = 0; i < 4; ++i) {
      types.append();
      types.field(0)->setAsInteger(i + 1);
      types.field(1)->setAsString(StartS(names[i]));
      types.post();
    }
    types.first();
    // The result changes only when the chooser confirms. A cancelled choice leaves 0, which the
    // callers take as no file type.
    int id = 0;
    if (CommonNomOneChoice(id, QStringLiteral("ReadOnly=True"), StartS("Избор на тип на файл за запис"), 325, &types))
      result = id;
  } catch (const std::exception& e) {
    ShowErrorMsg(StartS("Възникнала е грешка при определяне на тип на файл за запис."), QString::fromUtf8(e.what()));
  }
  return result;
}

TPrintStart::TPrintStart(DataSet* master, DataSet* params, const TNamedTables& tables, const QString& description,
                         const QString& addParams)
    : askAddParamValues(AskAddParamValues), master_(master), params_(params), tables_(tables),
      description_(description)
{
  // Read before the description, because categories prepared for SourceFieldCategories 1 replace
  // those that came with the parameters.
  ReadBlankAddParams(addParams);
  try {
    bool isPrint = false;
    const auto root = ParsePrintRoot(description, &isPrint);
    if (isPrint)
      useFileStream = TPrintData::AttrAsBool(*root, QStringLiteral("UseFileStream"), false);
    if (isPrint && TPrintData::AttrAsInteger(*root, QStringLiteral("SourceFieldCategories")) == 1)
      fieldCategories = ExpPrepareFieldCategoriesXML();
  } catch (const std::exception&) {
    // A parse error is not reported here: Execute parses the description again and lets the error
    // out.
    useFileStream = false;
  }
}

void TPrintStart::ReadBlankAddParams(const QString& addParams)
{
  if (addParams.trimmed().isEmpty())
    return;
  // Kept before parsing, so the preview receives the text even when it turns out not to be
  // readable XML.
  addParams_ = addParams;
  try {
    QString error;
    const auto root = QorXmlNode::parse(TextFromPreparedXML(addParams), &error);
    if (!root)
      throw EQorException(error);
    blankName = root->attribute(QStringLiteral("BlankName"));
    // Only the categories depend on the root's name; BlankName and DisablePrintAndSave are read
    // from whatever root there is.
    if (root->name().compare(QLatin1String("BlankAddParams"), Qt::CaseInsensitive) == 0) {
      if (const QorXmlNode* categories = root->firstChildElement(QStringLiteral("FieldCategories")))
        fieldCategories = categories->toString();
    }
    disablePrintAndSave = TPrintData::AttrAsBool(*root, QStringLiteral("DisablePrintAndSave"), false);
  } catch (const std::exception& e) {
    ShowErrorMsg(StartS("Възникнала е грешка при зареждане на допълнителни параметри към бланката"),
                 QString::fromUtf8(e.what()));
  }
}

QString TPrintStart::Title() const
{
  return blankName.isEmpty() ? StartS("Печат на бланка") : StartS("Печат на бланка \"%1\"").arg(blankName);
}

bool TPrintStart::NeedsPageCount() const
{
  // A plain search through the whole description, so a mention inside an ordinary text also costs
  // a second pass.
  return description_.toUpper().contains(QLatin1String("V.PAGECOUNT"));
}

bool TPrintStart::Execute(int fileType)
{
  bool isPrint = false;
  const auto root = ParsePrintRoot(description_, &isPrint);
  if (!isPrint)
    return false;
  const bool showInd = TPrintData::AttrAsBool(*root, QStringLiteral("ShowInd"), false);
  const QString action = root->attribute(QStringLiteral("ActionType")).trimmed();
  // A missing ActionType means 0, the report, while one that is not a number ends the run with
  // false.
  bool ok = true;
  actionType = action.isEmpty() ? 0 : action.toInt(&ok);
  if (!ok)
    return false;
  switch (actionType) {
  case 0:
    return RunReport(showInd, false);
  case 1:
    return RunEditor();
  case 2:
    if (fileType == 0)
      fileType = GetBlankSaveFileType(*root);
    // A PDF is made from recorded pages, so it takes the report's way, and pdfFile_ later turns
    // ShowOutput to saving. The other types come from the text run.
    if (fileType == bsfPdf) {
      pdfFile_ = true;
      return RunReport(showInd, false);
    }
    if (fileType == bsfText || fileType == bsfRtf || fileType == bsfXml)
      return RunTextAction(0, fileType);
    return false;
  case 3:
    return RunSpreadsheetModel();
  case 4:
    // The first argument is RunTextAction's kind, which is numbered differently from ActionType:
    // 4, 5, 6 and 7 become 3, 1, 2 and 4.
    return RunTextAction(3, 0);
  case 5:
    return RunTextAction(1, 0);
  case 6:
    return RunTextAction(2, 0);
  case 7:
    return RunTextAction(4, 0);
  default:
    return false;
  }
}

bool TPrintStart::GeneratePass(bool finalPass)
{
  QorPageCanvas canvas;
  if (useFileStream)
    canvas.keepPagesInFile(GetWinTempDir());
  // The document works on a copy of the names, so an entry added or removed during one pass does
  // not reach the next.
  TNamedTables tables = tables_;
  TPrintData document(master_, params_, &tables, &canvas, fieldCategories);
  // Set after the first successful load, so the final pass of a two-pass report is told that the
  // parameters were already asked.
  document.addParamsAsked = addParamsAsked_;
  document.askAddParamValues = askAddParamValues;
  document.stopRequested = stopRequested_;
  // The counting pass runs with file operations off, so that they do not happen twice.
  document.fileOperations = finalPass;
  // BeforePrint
  if (!document.LoadDescription(description_)) {
    loadFailed_ = true;
    return false;
  }
  addParamsAsked_ = true;
  loadFailed_ = false;
  orientation = canvas.orientation() == QPageLayout::Landscape ? 1 : 2;
  pageWidth = static_cast<int>(canvas.page().size.width());
  pageHeight = static_cast<int>(canvas.page().size.height());
  output_ = document.output;
  // The count comes from the pass before: in the first pass of a new object it is 0, and the
  // second sees what the first left in pageCount.
  document.SetVariable(QStringLiteral("PageCount"), QString::number(pageCount));
  // PrintReport
  canvas.beginPages();
  document.PrintToReport();
  canvas.endPages();
  // AfterPrint
  pageCount = document.pageCounter;
  // Codes are replaced only after printing, so that names, path and command can use values set
  // while the report ran.
  pdfDefaultName_ = document.WithCodes(output_.pdfDefaultFileName);
  path_ = document.FileNameWithCodes(document.path, output_.fixedPath);
  // A command switched off is neither filled nor checked.
  commandWords_ = output_.enableCmd ? document.CommandWithCodes(output_.command) : QStringList();
  output_.textMsg = document.WithCodes(output_.textMsg);
  // The pages of a counting pass are dropped with its canvas.
  if (finalPass)
    pages = canvas.document();
  return true;
}

bool TPrintStart::RunReport(bool showInd, bool fromDesigner)
{
  fromDesigner_ = fromDesigner;
  const bool twoPasses = NeedsPageCount();
  const auto passes = [&](TQorInd* progress) {
    if (twoPasses) {
      GeneratePass(false);
      if (progress) {
        progress->CheckTaskbarItem(0);
        progress->SelectTaskbarItem(1, 0, 100);
      }
    }
    if (progress)
      progress->SetProgressVisibility(true);
    const bool loaded = GeneratePass(true);
    // The progress window has to be gone before ShowOutput, which may open a preview or a message
    // box and wait there.
    if (progress && progress->window())
      progress->Stop();
    if (loaded)
      ShowOutput();
  };
  if (showInd) {
    TQorInd progress;
    progress.SetTasks(twoPasses ? QStringList{StartS("Подготовка на бланка"), StartS("Попълване на бланка")}
                                : QStringList{StartS("Попълване на бланка")});
    progress.Start(StartS("Визуализация на бланка"), StartS("Прекъсване"), 1, 100, true);
    progress.SelectTaskbarItem(0, 0, 100);
    // Hidden during preparation and the counting pass; the final pass turns it on.
    progress.SetProgressVisibility(false);
    stopRequested_ = [&progress] { return progress.Stopped; };
    try {
      passes(&progress);
    } catch (const std::exception& e) {
      if (progress.window())
        progress.Stop();
      ShowErrorMsg(StartS("Възникнала е грешка при визуализация на бланка!"), QString::fromUtf8(e.what()));
    }
    // The function holds a reference to the local progress object, so it is cleared before that
    // object is destroyed.
    stopRequested_ = nullptr;
    // True means the run was dealt with, also when loading was cancelled or an error has just been
    // shown.
    return true;
  }
  bool loaded = false;
  {
    // The inner block ends the busy cursor before ShowOutput starts to wait for the user.
    BusyCursor wait;
    if (twoPasses)
      GeneratePass(false);
    loaded = GeneratePass(true);
  }
  if (loaded)
    ShowOutput();
  return true;
}

void TPrintStart::ShowOutput()
{
  QorPreviewOptions options;
  options.caption = Title();
  options.modal = !output_.notModal;
  options.disablePrintAndSave = disablePrintAndSave;
  options.addParams = addParams_;
  options.useStoredState = LumenoHaveConnection();
  if (options.useStoredState) {
    options.addTag1 = orientation;
    options.addTag2 = pageWidth;
    options.addTag3 = pageHeight;
  }
  options.pdfDefaultName = pdfDefaultName_.isEmpty() ? blankName : pdfDefaultName_;
  // A PDF run has actionType 2 and so passes this branch by, even when the description asks for
  // direct printing.
  if (!fromDesigner_ && actionType == 0 && (output_.directPrint || output_.directPrintNoDialog)) {
    // Printed through the preview's print, the window never shown.
    TQorPagePreview preview(pages, options);
    preview.PrintReport(output_.directPrintNoDialog);
    return;
  }
  if (pdfFile_) {
    // The question is asked only when there is a text for it, and an answer other than Yes ends
    // the run without a file.
    if (output_.questionMsg && !output_.textMsg.isEmpty() &&
        MessageDlgQor(output_.textMsg, mtConfirmation, mbYes | mbNo, 0, mrNo) != mrYes)
      return;
    bool saved = false;
    try {
      saved = SavePagesAsPdf(pages, path_, output_.fixedPath, output_.existWarn);
    } catch (const std::exception&) {
      // With hideError the exception is swallowed; saved stays false, so neither the success
      // message nor the command follows.
      if (!output_.hideError)
        throw;
    }
    if (!saved)
      return;
    if (output_.saveMsg)
      MessageDlgQor(StartS("Файлът е записан успешно"), mtInformation, mbOK, 0);
    if (output_.enableCmd && !commandWords_.isEmpty())
      StartOutputCommand(commandWords_);
    return;
  }
  if (options.modal) {
    ShowQorPagePreview(pages, options);
    return;
  }
  // A modeless preview: the run returns once it has closed (it frees itself).
  QPointer<TQorPagePreview> preview = new TQorPagePreview(pages, options);
  preview->setAttribute(Qt::WA_DeleteOnClose);
  preview->show();
  AddFormToListOfFormsCreatedDuringModalIndProcess(preview);
  // The pointer becomes null when the closed window deletes itself, which ends the loop. Events
  // are handled between short sleeps, so the program stays responsive without keeping a processor
  // busy.
  while (preview && preview->isVisible()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(50);
  }
}

std::unique_ptr<TPrintData> TPrintStart::NewTextDocument(bool& loaded)
{
  // No canvas is passed, since the text run records no pages. The document points into this
  // object's members, so it must not outlive the run.
  auto document = std::make_unique<TPrintData>(master_, params_, &tables_, nullptr, fieldCategories);
  document->askAddParamValues = askAddParamValues;
  loaded = document->LoadDescription(description_);
  return document;
}

bool TPrintStart::RunTextAction(int kind, int fileType)
{
  bool loaded = false;
  const auto document = NewTextDocument(loaded);
  // A description that did not load, for instance because its parameters were cancelled, counts as
  // handled.
  if (!loaded)
    return true;
  switch (kind) {
  case 0:
    // The type stated in the description comes first; the caller's fills in only when there is
    // none.
    if (document->output.blankSaveFileType == 0)
      document->output.blankSaveFileType = fileType;
    if (document->output.blankSaveFileType == 0)
      return false;
    document->textOutput = toFile;
    break;
  case 1:
    document->textOutput = toFiscal;
    break;
  case 2:
    document->textOutput = toHostAction;
    break;
  case 3:
    document->textOutput = toDocument;
    break;
  case 4:
    document->textOutput = toDocuments;
    break;
  default:
    return false;
  }
  document->RunText();
  return true;
}

bool TPrintStart::RunSpreadsheetModel()
{
  bool loaded = false;
  const auto document = NewTextDocument(loaded);
  if (loaded) {
    document->stopRequested = stopRequested_;
    document->FillSpreadsheetModel();
  }
  return true;
}

bool TPrintStart::RunEditor()
{
  bool loaded = false;
  const auto document = NewTextDocument(loaded);
  if (loaded)
    ShowTextInEditor(*document);
  return true;
}

QString TPrintStart::GetText()
{
  bool loaded = false;
  const auto document = NewTextDocument(loaded);
  return loaded ? document->GetText() : QString();
}

QByteArray PagesToRtf(const QorPageDocument& pages)
{
  QTextDocument document;
  QTextCursor cursor(&document);
  bool firstLine = true;
  QorPageData buffer;
  for (int i = 0; i < pages.pageCount(); ++i) {
    const QorPageData& page = *pages.pageAt(i, buffer);
    bool pageStart = true;
    double y = 0;
    bool lineOpen = false;
    for (const QorPageOp& op : page.texts()) {
      // Neighbouring texts form a line only when their y is exactly equal: y of 20, 20 and 25
      // gives two paragraphs, the first holding two texts. lineOpen keeps a first text at y 0 from
      // being joined to the page before.
      if (lineOpen && op.y == y) {
        cursor.insertText(QStringLiteral(" ") + op.text);
        continue;
      }
      // A new document already contains one empty block, which takes the first line. Inserting a
      // block there would leave a blank paragraph on top.
      if (!firstLine) {
        QTextBlockFormat format;
        if (pageStart)
          format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        cursor.insertBlock(format);
      }
      cursor.insertText(op.text);
      firstLine = false;
      pageStart = false;
      lineOpen = true;
      y = op.y;
    }
  }
  return DocumentToRtf(document);
}

bool TPrintStart::SaveToPdf()
{
  const QString fileName = AskSaveFileName(QStringLiteral("Untitled.pdf"), OutputFileFilter(bsfPdf));
  if (fileName.isEmpty() || !GeneratePass(true))
    return false;
  // The name comes from the save dialog, so it is passed as a fixed path and without the warning
  // about an existing file.
  return SavePagesAsPdf(pages, fileName, true, false);
}

bool TPrintStart::SaveToRtf()
{
  const QString fileName = AskSaveFileName(QStringLiteral("Untitled.rtf"), OutputFileFilter(bsfRtf));
  if (fileName.isEmpty())
    return false;
  if (NeedsPageCount())
    GeneratePass(false);
  if (!GeneratePass(true))
    return false;
  WriteOutputFile(fileName, PagesToRtf(pages));
  return true;
}

bool StartPrintRun(DataSet* master, DataSet* params, const QString& description, const TNamedTables& tables,
                   const QString& addParams)
{
  try {
    int fileType = 0;
    bool perRow = false;
    try {
      bool isPrint = false;
      const auto root = ParsePrintRoot(description, &isPrint);
      // The defaults matter: a missing ActionType is not 2, but a missing MultiFile counts as
      // true.
      if (isPrint && TPrintData::AttrAsInteger(*root, QStringLiteral("ActionType"), -1) == 2 &&
          TPrintData::AttrAsBool(*root, QStringLiteral("MultiFile"), true)) {
        // Decided once for the whole call and handed to Execute, so the user is not asked again
        // for every row.
        fileType = GetBlankSaveFileType(*root);
        if (fileType == 0)
          return false;
        perRow = fileType == bsfPdf;
      }
    } catch (const std::exception&) {
      // An unreadable description falls through to the single run, whose Execute raises the error
      // again for the catch below to show.
      fileType = 0;
      perRow = false;
    }
    if (!perRow || !master) {
      TPrintStart run(master, params, tables, description, addParams);
      return run.Execute(fileType);
    }
    MemDataSet row;
    CopyFields(*master, row, true);
    bool result = true;
    // The first run that returns false ends the loop. An empty master returns true without
    // producing a file.
    for (master->first(); !master->eof() && result; master->next()) {
      CopyCurrentRow(*master, row);
      // A new run per row, so that pages, page count and file names of one row do not reach the
      // next.
      TPrintStart run(&row, params, tables, description, addParams);
      result = run.Execute(bsfPdf);
    }
    return result;
  } catch (const std::exception& e) {
    // Showing the message can itself throw, and that must not leave the function either.
    try {
      ShowErrorMsg(StartS("Възникнала е грешка при визуализация на бланка!"), QString::fromUtf8(e.what()));
    } catch (...) {
    }
  } catch (...) {
  }
  return false;
}

QString GetPrintTextRun(DataSet* master, DataSet* params, const QString& description, const TNamedTables& tables,
                        const QString& addParams)
{
  try {
    TPrintStart run(master, params, tables, description, addParams);
    return run.GetText();
  } catch (const std::exception& e) {
    try {
      ShowErrorMsg(StartS("Възникнала е грешка при попълване на данни!"), QString::fromUtf8(e.what()));
    } catch (...) {
    }
  } catch (...) {
  }
  // Callers see the same empty text for a failed run and for a description that did not load.
  return QString();
}
