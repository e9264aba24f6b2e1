// The exports other libraries bind by name, defined against the binder's own
// declarations (ExportSignatures.h) so that their signatures cannot drift.
// Nothing thrown leaves an export: an error is shown and the call ends.
#define HARVANE_EXPORTING_LIBRARY
#include "ExportSignatures.h"

#include "BlankAddParams.h"
#include "DescImportAndExport.h"
#include "DescPrintU.h"
#include "EditorExportU.h"
#include "ExcelExportU.h"
#include "PrintEditorUHtml.h"
#include "PrintEditorUBlank.h"
#include "GlobalUMessages.h"
#include "LumenoModule.h"
#include "PrintEditorU.h"
#include "PrintInWordsU.h"
#include "PrintStart.h"
#include "TemplateFunctionCalls.h"

namespace Internal::LumenoExportsImpl {
// Runs inside the catch blocks of the exports, where a second exception, thrown while the message
// is shown, would leave the export. It is therefore swallowed here.
void showFailure(const std::exception& e)
{
  try {
    ShowExceptionMsg(e);
  } catch (...) {
  }
}
} // namespace Internal::LumenoExportsImpl

using Internal::LumenoExportsImpl::showFailure;

void SetHaveConnection() { LumenoSetHaveConnection(); }

// Returns a null string on failure. A std::exception is shown first; anything else thrown is
// dropped silently, because it carries no message text to show. The other exports with this pair
// of catch blocks behave the same way.
QString PrepareBlankAddParams(const QString& blankName, const QString& extraXML, bool disablePrintAndSave)
{
  try {
    return PrepareBlankAddParamsText(blankName, extraXML, disablePrintAndSave);
  } catch (const std::exception& e) {
    showFailure(e);
  } catch (...) {
  }
  return QString();
}

// Changes addParamsXML in place and returns nothing, so a caller learns of a failure only through
// the message on the screen.
void AddBlankNameToExistingBlankAddParams(QString& addParamsXML, const QString& blankName)
{
  try {
    AddBlankNameToBlankAddParams(addParamsXML, blankName);
  } catch (const std::exception& e) {
    showFailure(e);
  } catch (...) {
  }
}

// Passes on the result of the replacement, which works on text in place. After an exception the
// result is false, so a caller cannot tell a failure from an ordinary false.
bool CheckForInWords(QString& text)
{
  try {
    return ReplaceInWordsCalls(text);
  } catch (const std::exception& e) {
    showFailure(e);
  } catch (...) {
  }
  return false;
}

// The dialog's answer goes back unchanged; an exception counts as false, as if nothing had been
// confirmed.
bool ShowPrintInWords(DataSet* master, DataSet* params, QString& callText)
{
  try {
    return ShowPrintInWordsDialog(master, params, callText);
  } catch (const std::exception& e) {
    showFailure(e);
  } catch (...) {
  }
  return false;
}

bool StartPrint(DataSet* master, DataSet* params, const QString& descriptionXML, const TNamedTables& namedTables,
                const QString& addParamsXML)
{
  return StartPrintRun(master, params, descriptionXML, namedTables, addParamsXML);
}

QString GetPrintText(DataSet* master, DataSet* params, const QString& descriptionXML, const TNamedTables& namedTables,
                     const QString& addParamsXML)
{
  return GetPrintTextRun(master, params, descriptionXML, namedTables, addParamsXML);
}

void PrintTablesToEditor(const TDSetWithDescriptionList& tables, const QStringList& preLines,
                         const QStringList& titleLines, const QStringList& closingLines, const QStringList& postLines,
                         bool titleFlag, bool closingFlag, const QString& linePrefix, const QString& lineSuffix,
                         const QString& exportSettings)
{
  try {
    // The four line lists go in as addresses, so the editor gets a non-null pointer even for an
    // empty list; PrintTableToEditor2 passes nullptr to say that there is no list at all. The
    // lists belong to the caller and are borrowed for the call.
    ShowTablesInEditor(tables, &preLines, &titleLines, &closingLines, &postLines, titleFlag, closingFlag, linePrefix,
                       lineSuffix, exportSettings);
  } catch (const std::exception& e) {
    showFailure(e);
  } catch (...) {
  }
}

// Wraps one table and its description in a list of one entry, so that a single table takes the
// same path as PrintTablesToEditor. The list owns the entry and frees it when the call ends, after
// the editor function has returned.
void PrintTableToEditor2(DataSet* table, const QString& description, const QString& exportSettings)
{
  try {
    TDSetWithDescriptionList tables;
    tables.push_back(std::make_unique<TDSetWithDescription>(table, description, false));
    ShowTablesInEditor(tables, nullptr, nullptr, nullptr, nullptr, false, false, QString(), QString(),
                       exportSettings);
  } catch (const std::exception& e) {
    showFailure(e);
  } catch (...) {
  }
}

void PrintFileToEditor(const QString& fileName, bool fromDos)
{
  try {
    ShowFileInEditor(fileName, fromDos);
  } catch (const std::exception& e) {
    showFailure(e);
  } catch (...) {
  }
}

void CopyDataSetToClipBoard(DataSet* table, bool withTitle)
{
  try {
    // Without a table nothing is copied and no message appears.
    if (table)
      CopyDataSetTextToClipboard(table, withTitle);
  } catch (const std::exception& e) {
    showFailure(e);
  } catch (...) {
  }
}

void DescribePrint(DataSet* master, DataSet* params, const QString& descriptionXML, const TNamedTables& namedTables,
                   const TQorSaveCallback& saveCallback, const QString& addParamsXML)
{
  try {
    // The false is isDetail: this export opens the designer on a whole description, whereas
    // TPrintDetail passes true for a nested one. The call returns when the window closes, so the
    // references handed in, saveCallback among them, need to stay valid until then.
    ShowDescriptionDesigner(master, params, descriptionXML, namedTables, saveCallback, false, addParamsXML);
  } catch (const std::exception& e) {
    showFailure(e);
  } catch (...) {
  }
}

namespace Internal::LumenoExportsImpl {
// Common body of the four spreadsheet exports below, which differ only in the table list,
// sheetPerTable and the target; the error handling is kept here once. The braces fill the request
// by position, so their order has to follow the order of its fields.
void exportToSpreadsheet(const QList<DataSet*>& tables, const QStringList& linesBefore, const QStringList& linesAfter,
                         bool sheetPerTable, const QString& exportSettings, SpreadsheetTarget target)
{
  try {
    ExportTablesToSpreadsheet({tables, linesBefore, linesAfter, sheetPerTable, exportSettings, target});
  } catch (const std::exception& e) {
    showFailure(e);
  } catch (...) {
  }
}
} // namespace Internal::LumenoExportsImpl

using Internal::LumenoExportsImpl::exportToSpreadsheet;

// A single table travels as a list of one, and sheetPerTable is false because there are no further
// tables to separate. ExportInOpenOffice does the same with Calc as the target.
void ExportInExcel(DataSet* table, const QStringList& linesBefore, const QStringList& linesAfter,
                   const QString& exportSettings)
{
  exportToSpreadsheet({table}, linesBefore, linesAfter, false, exportSettings, SpreadsheetTarget::Excel);
}

void ExportInOpenOffice(DataSet* dataSet, const QStringList& linesBefore, const QStringList& linesAfter,
                        const QString& exportSettings)
{
  exportToSpreadsheet({dataSet}, linesBefore, linesAfter, false, exportSettings, SpreadsheetTarget::Calc);
}

// Takes the caller's table list and sheetPerTable as they are; ExportInOpenOfficeMultiTables
// differs only in the target.
void ExportInExcelMultiTables(const QList<DataSet*>& tables, const QStringList& linesBefore,
                              const QStringList& linesAfter, bool sheetPerTable, const QString& exportSettings)
{
  exportToSpreadsheet(tables, linesBefore, linesAfter, sheetPerTable, exportSettings, SpreadsheetTarget::Excel);
}

void ExportInOpenOfficeMultiTables(const QList<DataSet*>& tables, const QStringList& linesBefore,
                                   const QStringList& linesAfter, bool sheetPerTable, const QString& exportSettings)
{
  exportToSpreadsheet(tables, linesBefore, linesAfter, sheetPerTable, exportSettings, SpreadsheetTarget::Calc);
}

void PrintTablesToHTML(const TDSetWithDescriptionList& tables, const QStringList& linesBefore,
                       const QStringList& linesAfter, const QString& exportSettings)
{
  try {
    ShowTablesAsHtml(tables, &linesBefore, &linesAfter, exportSettings);
  } catch (const std::exception& e) {
    showFailure(e);
  } catch (...) {
  }
}

// Uses the same one-entry list as PrintTableToEditor2, with nullptr for the lines before and
// after, where PrintTablesToHTML passes the addresses of the caller's lists.
void PrintTableToHTML(DataSet* table, const QString& description, const QString& exportSettings)
{
  try {
    TDSetWithDescriptionList tables;
    tables.push_back(std::make_unique<TDSetWithDescription>(table, description, false));
    ShowTablesAsHtml(tables, nullptr, nullptr, exportSettings);
  } catch (const std::exception& e) {
    showFailure(e);
  } catch (...) {
  }
}

// Builds a converter for this one call and discards it afterwards, so nothing carries over between
// calls. A failure is shown and gives a null string.
QString GetDescForExport(DataSet* master, DataSet* params, const QString& descriptionXML,
                         const TNamedTables& namedTables)
{
  try {
    return TDescImportAndExport(master, params, descriptionXML, namedTables).GetDescForExport();
  } catch (const std::exception& e) {
    showFailure(e);
  } catch (...) {
  }
  return QString();
}

// The reverse direction through the same class: the third constructor argument is here the
// transfer text, where GetDescForExport passes a description.
QString GetDescForImport(DataSet* master, DataSet* params, const QString& transferXML, const TNamedTables& namedTables)
{
  try {
    return TDescImportAndExport(master, params, transferXML, namedTables).GetDescForImport();
  } catch (const std::exception& e) {
    showFailure(e);
  } catch (...) {
  }
  return QString();
}

void PrintTablesToBlank(const TDSetWithDescriptionList& tables, const QStringList& linesBefore,
                        const QStringList& linesAfter, const QString& printStartTag, const QString& exportSettings)
{
  try {
    // An empty list is turned into nullptr, so that the run sees no list instead of one without
    // lines. With linesBefore empty and two lines in linesAfter, it gets nullptr and the address
    // of linesAfter.
    PrintTablesToBlankRun(tables, linesBefore.isEmpty() ? nullptr : &linesBefore,
                          linesAfter.isEmpty() ? nullptr : &linesAfter, printStartTag, exportSettings);
  } catch (const std::exception& e) {
    showFailure(e);
  } catch (...) {
  }
}

// A grid's table, always with the default table definition.
void PrintTableToBlanka(DataSet* table, const QString&, const QString& exportSettings)
{
  try {
    TDSetWithDescriptionList tables;
    // The empty text stands in place of the caller's description, whose parameter is left unnamed
    // above. That parameter has to stay, because the signature must agree with the declaration in
    // ExportSignatures.h.
    tables.push_back(std::make_unique<TDSetWithDescription>(table, QString(), false));
    PrintTablesToBlankRun(tables, nullptr, nullptr, QString(), exportSettings);
  } catch (const std::exception& e) {
    showFailure(e);
  } catch (...) {
  }
}
