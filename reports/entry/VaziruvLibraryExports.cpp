// The exports: each opens the call's scope, sets the context values it owns
// and runs its work; nothing thrown leaves an export (an error is shown in an
// error box).
#include "VaziruvLibraryExports.h"

#include "BlankEntry.h"
#include "DefinitionMaintenance.h"
#include "GlobalUMessages.h"
#include "QorException.h"
#include "ReportCallContext.h"
#include "ReportEntry.h"
#include "ReportTextHelpers.h"
#include "ObjRefU.h"
#include "PagedText.h"
#include "QorIniFile.h"
#include "ReportRun.h"
#include "TExcelExp.h"
#include "TextFileLines.h"
#include "ReportProgressWindows.h"
#include "TextEditorU.h"
#include "TranslateU.h"
#include "TVouchForm.h"
#include "UdmM.h"

#include <QFile>
#include <QSqlDatabase>

namespace Internal::VaziruvLibraryExportsImpl {

// A null pointer becomes a null QString, so callers can pass optional texts without testing them
// first.
QString text(const char* utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }
// Also used for file names, such as the blank, the description file and the output file. It undoes
// QFile::encodeName, so these arguments must not go through text().
QString folder(const char* encoded) { return encoded ? QFile::decodeName(encoded) : QString(); }

// The editor's option "tempdir", or the system temp folder when it is empty.
QString tempDirOption(const QStringList& options)
{
  // The first matching line decides, even when its value is empty. Section 1 runs to the end of
  // the line, so "tempdir=/tmp/a=b" gives "/tmp/a=b"; a bare "tempdir" without the sign counts as
  // empty.
  for (const QString& line : options) {
    if (line.section(QLatin1Char('='), 0, 0).compare(QLatin1String("tempdir"), Qt::CaseInsensitive) == 0) {
      const QString folder = line.section(QLatin1Char('='), 1);
      return folder.isEmpty() ? GetTempDir() : folder;
    }
  }
  return GetTempDir();
}

// The value of the option "name=value" (name compared without regard to
// case); null when the option is missing.
QString optionValue(const QStringList* options, const QString& name)
{
  // Takes the first match, like tempDirOption: "FontSize=12" asked for as "fontsize" gives "12".
  // The callers here test with isEmpty, so a missing option and one with an empty value mean the
  // same to them.
  if (options)
    for (const QString& line : *options)
      if (line.section(QLatin1Char('='), 0, 0).compare(name, Qt::CaseInsensitive) == 0)
        return line.section(QLatin1Char('='), 1);
  return QString();
}

// The editor's options: file name, font name and size, plain-text mode.
void applyEditorOptions(TRE& editor, const QStringList* options)
{
  // Each setting is touched only when its option has a value, so the editor keeps its own defaults
  // for the rest.
  if (!options)
    return;
  const QString fileName = optionValue(options, QStringLiteral("filename"));
  if (!fileName.isEmpty())
    editor.SetFileName(fileName);
  const QString fontName = optionValue(options, QStringLiteral("fontname"));
  if (!fontName.isEmpty())
    editor.SetFontName(fontName);
  const QString fontSize = optionValue(options, QStringLiteral("fontsize"));
  if (!fontSize.isEmpty())
    editor.SetFontSize(fontSize.toInt());
  const QString plain = optionValue(options, QStringLiteral("plaintext"));
  // The value must be a number: "1" turns plain text on, while "true" fails in toInt, counts as 0
  // and turns it off.
  if (!plain.isEmpty())
    editor.SetPlainText(plain.toInt() != 0);
}

// Runs the work, showing what it raises.
template <typename Work>
void guarded(Work&& work)
{
  // EAbortQor ends the work silently, without an error box. The inner try is needed because
  // showing the message can itself throw, and the last handler takes what is not a std::exception,
  // also without a box. The caller learns nothing of the failure from here, so exports with a
  // result start it as false and set it inside the work.
  try {
    work();
  } catch (const EAbortQor&) {
  } catch (const std::exception& e) {
    try {
      ShowExceptionMsg(e);
    } catch (...) {
    }
  } catch (...) {
  }
}

// The payslips' text mode shows its lines in the library's text editor
// (Courier New, file name "Untitled", caret at the start).
[[maybe_unused]] const bool payslipTextViewerSet = [] {
  // Runs while the library loads and replaces whatever the hook held. The editor is a local shown
  // modally, so the description has to live only as long as the window is open.
  PayslipTextViewerHook() = [](QWidget* owner, const QStringList& lines, TSprDescription* description) {
    TRE editor(owner);
    editor.Description = description;
    editor.SetFontName(QStringLiteral("Courier New"));
    editor.SetLines(lines);
    editor.SetFileName(QStringLiteral("Untitled"));
    editor.ShowModal();
  };
  return true;
}();

} // namespace Internal::VaziruvLibraryExportsImpl

using namespace Internal::VaziruvLibraryExportsImpl;

void Potrebitelski_vaziruv(unsigned char dosPrint, const char* definitionFolder, const char* tempFolder,
                           const char* /*unused*/, unsigned char indent, DataSet* source, int group, int* reportNo,
                           const char* firm, const char* operatorName, double fromDate, double toDate, int runAtOnce,
                           const Legacy::TMasVar* options)
{
  // The scope stands outside guarded, so it is still open while an error box is shown. The other
  // exports that use both keep the same order.
  ReportCallScope scope;
  guarded([&] {
    RunVaziruvEntry(dosPrint != 0, folder(definitionFolder), folder(tempFolder), indent, source, group, reportNo,
                    text(firm), text(operatorName), fromDate, toDate, runAtOnce != 0, options);
  });
}

void MakeFormatExit(DataSet* dataSet, const QStringList* topLines, const QStringList* bottomLines, QStringList* out,
                    int rowCount, int beginPagesAlign, int endPagesAlign, bool likeBegin, bool withTableNames,
                    bool beginSumRed, bool beginPages, bool beginFromPages, bool likeEnd, bool sumRed, bool endPages,
                    bool endFromPages)
{
  ReportCallScope scope;
  CallContext().EmployerDataSet = nullptr;
  // Without a data set or a list to fill there is nothing to do; this returns without a message.
  // Null top or bottom lines are allowed and become empty lists below.
  if (!dataSet || !out)
    return;
  guarded([&] {
    PagedTextSettings s;
    s.formatExit = true;
    s.rowCount = rowCount;
    s.beginPagesAlign = beginPagesAlign;
    s.endPagesAlign = endPagesAlign;
    s.likeBegin = likeBegin;
    s.withTableNames = withTableNames;
    s.beginSumRed = beginSumRed;
    s.beginPages = beginPages;
    s.beginFromPages = beginFromPages;
    s.likeEnd = likeEnd;
    s.sumRed = sumRed;
    s.endPages = endPages;
    s.endFromPages = endFromPages;
    // One switch covers both kinds of sums: beginSumRed alone is enough to turn the totals on,
    // even when sumRed is false.
    s.totals = sumRed || beginSumRed;
    // Read from the call context, not from an argument, so the caller cannot set it through this
    // export.
    s.quiet = CallContext().IsDirectOutput();
    Tind progress;
    MakeFormattedText(*out, *dataSet, topLines ? *topLines : QStringList(), bottomLines ? *bottomLines : QStringList(),
                      s, &progress);
  });
}

void ShowFish(DataSet* dataSet, QStringList* layout, QStringList* pageOptions, bool printAtOnce, bool textMode,
              const char* textLayout, const char* firmName, int operatorNumber, QWidget* hostWindow,
              ShowFishSavedProc saved, void* savedContext)
{
  ReportCallScope scope;
  ReportCallContext& context = CallContext();
  context.EmployerDataSet = nullptr;
  guarded([&] {
    // The designer is made under the operator the context holds before the
    // arguments are taken.
    TVouchForm form(
        hostWindow,
        [saved, savedContext](int kind, QStringList* list) {
          // The callback is optional; without one the designer's save is simply not reported. The
          // pointers are captured by value, and the form is gone before the export returns, so
          // savedContext need not outlive the call.
          if (saved)
            saved(savedContext, kind, list);
        },
        text(textLayout), textMode, printAtOnce, pageOptions, layout, dataSet);
    context.OperatorNumber = operatorNumber;
    context.FirmName = text(firmName);
    form.ShowModal();
  });
}

void dictionary(const char* dictionaryFolder, QWidget* owner, QTextEdit* richEdit)
{
  ReportCallScope scope;
  // The translator works on the text of the rich edit, so without one the call ends before any
  // window is made.
  if (!richEdit)
    return;
  guarded([&] { ShowTranslator(richEdit, folder(dictionaryFolder), owner); });
}

void ShowRedactor(QStringList* lines, const QStringList* options)
{
  ReportCallScope scope;
  CallContext().EmployerDataSet = nullptr;
  // Without options the context keeps the temp folder it has. With options it is always replaced,
  // by the system temp folder when "tempdir" is missing.
  if (options) {
    CallContext().TempFolder = tempDirOption(*options);
  }
  guarded([&] {
    TRE editor;
    // Null lines are allowed: the editor then opens without any being set.
    if (lines)
      editor.SetLines(*lines);
    applyEditorOptions(editor, options);
    editor.ShowModal();
  });
}

void ShowRedactor2(const QStringList* options)
{
  ReportCallScope scope;
  CallContext().EmployerDataSet = nullptr;
  if (options) {
    CallContext().TempFolder = tempDirOption(*options);
  }
  guarded([&] {
    TRE editor;
    applyEditorOptions(editor, options);
    const QString wrap = optionValue(options, QStringLiteral("wordwrap"));
    // ToggleWordWrap flips the present state, so it is called once at most, and only for a
    // non-zero number. "wordwrap=0" does not switch wrapping off; it leaves the editor as it
    // starts.
    if (!wrap.isEmpty() && wrap.toInt() != 0)
      editor.ToggleWordWrap();
    // The same option is read twice: applyEditorOptions has only set the name, and the content is
    // loaded here, after the font, plain-text mode and wrapping are in place. Without a name the
    // editor opens with no file.
    const QString fileName = optionValue(options, QStringLiteral("filename"));
    if (!fileName.isEmpty())
      editor.LoadFile(fileName);
    editor.ShowModal();
  });
}

void ForAccount(DataSet* dataSet, const char* descriptionFile, QStringList* out)
{
  ReportCallScope scope;
  CallContext().EmployerDataSet = nullptr;
  if (!dataSet || !out)
    return;
  guarded([&] {
    const TQorIniFile ini(folder(descriptionFile));
    // The default -1 marks a file without the number, and the call then ends with out untouched.
    // Zero is accepted as a report number.
    const int number = ini.ReadInteger(QStringLiteral("SprNumber"), QStringLiteral("Number"), -1);
    if (number < 0)
      return;
    TSprDescription description;
    description.LoadFromIni(number, &ini);
    if (!dataSet->active())
      dataSet->open();
    // The run leaves its result in the description, which outlives the temporary TRepDog, so the
    // table can still be read below. When there is no result table, out gets no lines.
    TRepDog().RunDescription(description, *dataSet);
    if (description.ResultTable())
      BuildTextFileLines(*description.ResultTable(), description, *out);
  });
}

bool CreateTables(const char* definitionsFolder)
{
  ReportCallScope scope;
  bool result = false;
  guarded([&] {
    ReportCallContext& context = CallContext();
    context.DefinitionsFolder = folder(definitionsFolder);
    TDmM dm;
    context.DataModule = &dm;
    // Declared after dm, so it is destroyed first: the context drops its pointer before the module
    // it points to goes away, also when the table work throws.
    struct Release {
      ~Release() { CallContext().DataModule = nullptr; }
    } release;
    dm.setDefinitionsFolder(context.DefinitionsFolder);
    // Stays false when anything above throws, so the caller sees an error and a failed upgrade
    // alike.
    result = dm.CreateOrUpgradeTables();
  });
  return result;
}

void ShowBlanka(DataSet* dataSet, const char* blankFile, int mode, double fromDate, double toDate, const char* firmName)
{
  // Opens no scope of its own, since ShowBlankaEx does. The null stands for "no named tables".
  ShowBlankaEx(dataSet, blankFile, mode, fromDate, toDate, firmName, nullptr);
}

void ShowBlankaEx(DataSet* dataSet, const char* blankFile, int mode, double fromDate, double toDate,
                  const char* firmName, const QList<std::pair<QString, DataSet*>>* parameters)
{
  ReportCallScope scope;
  ReportCallContext& context = CallContext();
  context.EmployerDataSet = nullptr;
  context.FirmName = text(firmName);
  context.TempFolder = GetTempDir();
  // The empty last argument means there is no output file; SaveBlankaEx passes one through the
  // same function.
  guarded([&] { RunBlankFile(dataSet, folder(blankFile), mode, fromDate, toDate, parameters, QString()); });
}

void SaveBlankaEx(DataSet* table, const char* blankFile, const char* firmName, double fromDate, double toDate,
                  const QList<std::pair<QString, DataSet*>>* parameters, const char* outputFile)
{
  ReportCallScope scope;
  ReportCallContext& context = CallContext();
  context.EmployerDataSet = nullptr;
  context.FirmName = text(firmName);
  context.TempFolder = GetTempDir();
  // The mode is fixed at 2, the edit mode of ShowBlankaEx; what differs is the output file given
  // as the last argument.
  guarded([&] { RunBlankFile(table, folder(blankFile), 2, fromDate, toDate, parameters, folder(outputFile)); });
}

void ExportInExcel(DataSet* dataSet, const QStringList* header, const QStringList* footer)
{
  ReportCallScope scope;
  // The two spreadsheet exports differ only in the target given to TExcelExp. The exporter is a
  // temporary that lives until Execute returns.
  guarded([&] { TExcelExp(dataSet, header, footer, TExcelExp::Excel).Execute(); });
}

void ExportInOpenOffice(DataSet* dataSet, const QStringList* header, const QStringList* footer)
{
  ReportCallScope scope;
  guarded([&] { TExcelExp(dataSet, header, footer, TExcelExp::Calc).Execute(); });
}

bool PreInd_TBL(const QSqlDatabase* database, const char* /*tablesFolder*/, QStringList* log,
                PreIndProgressProc progress, void* progressContext)
{
  ReportCallScope scope;
  bool result = false;
  guarded([&] {
    if (!database) {
      // Thrown inside guarded, so a null database ends as an error box and a false result.
      throw EQorException(QStringLiteral("Не е зададена база данни на справките!"));
    }
    QStringList ownLog;
    // The repair needs a list to write to, so a local one takes the lines when the caller gave
    // none. Without a progress callback the answer is false, which lets the repair go on to the
    // end.
    result = RepairDefinitionTables(*database, log ? *log : ownLog, [&](int index) {
      return progress ? progress(progressContext, index) : false;
    });
  });
  return result;
}

int GetCount_PreInd_TBL(const QSqlDatabase* /*database*/)
{
  ReportCallScope scope;
  // The connection is not looked at, so the count can be asked for before a database is open, for
  // example to size a progress bar.
  return RepairedDefinitionTableCount();
}

void InitializeFPNames(const char* name)
{
  ReportCallScope scope;
  // A null name stores an empty text, and RunVaziruvEntry puts DefaultFormPositionsName() in place
  // of an empty one.
  CallContext().FormPositionsName = text(name);
}
