#pragma once
// The exports of Vaziruv ("Vaziruv.dll": libVaziruv.so in the program
// folder), bound by name by the main program and the legacy grids. This one
// header is included by the library and by the tests that bind it; the two
// exports the grid and the main program bind take the types of
// VaziruvExports.h of the legacy grid, so a signature that differs fails to
// compile.
//
// Texts arrive as UTF-8 zero-terminated strings (folders as QFile::encodeName
// gives them), dates as day numbers since 30.12.1899, flags as bool. The
// caller owns everything it passes; a null pointer stands for "none". No
// exception leaves an export: an error is shown in an error box.
//
// Built so far: the entry (its editor and result windows are reached through
// ReportRoadHooks, ReportEntry.h), CreateTables, the table repair,
// InitializeFPNames, the text table, translator and text editor, the
// description file's text-file lines (ForAccount), the spreadsheet exports
// (TExcelExp.h), ShowFish and the blank exports.

#include "vaziruv_global.h"
#include "VaziruvExports.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class DataSet;
class QSqlDatabase;
class QTextEdit;
class QWidget;

extern "C" {

// Progress of the table repair: called with the index of the table about to
// be repaired (0, 1, ...) and once more with the count at the end; true asks
// the repair to stop. context is the caller's own pointer, handed back.
using PreIndProgressProc = bool (*)(void* context, int index);

// Runs or edits the user-defined reports of a group over the source data set
// (the run-at-once flag runs reportNo at once); reportNo comes back as the
// report the call ended on. Options: see ReportCallContext.h.
VAZIRUV_EXPORT Legacy::PotrebitelskiVaziruvProc Potrebitelski_vaziruv;

// The page-formatted text table of the data set into out.
VAZIRUV_EXPORT void MakeFormatExit(DataSet* dataSet, const QStringList* topLines, const QStringList* bottomLines,
                                   QStringList* out, int rowCount, int beginPagesAlign, int endPagesAlign,
                                   bool likeBegin, bool withTableNames, bool beginSumRed, bool beginPages,
                                   bool beginFromPages, bool likeEnd, bool sumRed, bool endPages, bool endFromPages);
// What the payslip designer hands back when it saves: kind 0 the layout
// list, kind 1 the page-options list (the caller's own lists, filled);
// context is the caller's own pointer, handed back.
using ShowFishSavedProc = void (*)(void* context, int kind, QStringList* list);
// The payslip designer over the caller's layout and page-option lists, or
// printing at once (text mode: the text layout "width;lines;separator;indent;").
VAZIRUV_EXPORT void ShowFish(DataSet* dataSet, QStringList* layout, QStringList* pageOptions, bool printAtOnce,
                             bool textMode, const char* textLayout, const char* firmName, int operatorNumber,
                             QWidget* hostWindow, ShowFishSavedProc saved, void* savedContext);
// The word-by-word translator over the rich edit's text, modal.
VAZIRUV_EXPORT void dictionary(const char* dictionaryFolder, QWidget* owner, QTextEdit* richEdit);
// The text editor on the lines (options: name=value lines, may be null), modal.
VAZIRUV_EXPORT void ShowRedactor(QStringList* lines, const QStringList* options);
// The text editor on a file, modal.
VAZIRUV_EXPORT void ShowRedactor2(const QStringList* options);
// Runs the description stored in the file over the data set into the text-file lines.
VAZIRUV_EXPORT void ForAccount(DataSet* dataSet, const char* descriptionFile, QStringList* out);
// Creates the missing definition tables of the folder and adds missing columns.
VAZIRUV_EXPORT bool CreateTables(const char* definitionsFolder);
// The RTF blank editor over the data set (mode 0), or filling it in print
// mode (1) or edit mode (2); any other mode creates and frees the editor.
// The parameters of the Ex forms are named tables (name, data set), in order.
VAZIRUV_EXPORT void ShowBlanka(DataSet* dataSet, const char* blankFile, int mode, double fromDate, double toDate,
                               const char* firmName);
VAZIRUV_EXPORT void ShowBlankaEx(DataSet* dataSet, const char* blankFile, int mode, double fromDate, double toDate,
                                 const char* firmName, const QList<std::pair<QString, DataSet*>>* parameters);
// Fills the blank from the table and writes the result to the output file
// (RTF for ".rtf" in any letter case, else plain text) without a question.
VAZIRUV_EXPORT void SaveBlankaEx(DataSet* table, const char* blankFile, const char* firmName, double fromDate,
                                 double toDate, const QList<std::pair<QString, DataSet*>>* parameters,
                                 const char* outputFile);
// The data set into a new spreadsheet (header and footer lines may be null).
VAZIRUV_EXPORT Legacy::ExportInSpreadsheetProc ExportInExcel;
VAZIRUV_EXPORT Legacy::ExportInSpreadsheetProc ExportInOpenOffice;
// Repairs the definition tables of the connection; true when every table was
// repaired. The log receives a line per failure; progress may be null. The
// tables folder is kept for the callers: the tables are reached through the
// connection.
VAZIRUV_EXPORT bool PreInd_TBL(const QSqlDatabase* database, const char* tablesFolder, QStringList* log,
                               PreIndProgressProc progress, void* progressContext);
// The number of tables PreInd_TBL repairs.
VAZIRUV_EXPORT int GetCount_PreInd_TBL(const QSqlDatabase* database);
// The name under which the library's forms keep their stored positions, for the calls that follow.
VAZIRUV_EXPORT void InitializeFPNames(const char* name);
}

using MakeFormatExitProc = decltype(MakeFormatExit);
using ShowFishProc = decltype(ShowFish);
using DictionaryProc = decltype(dictionary);
using ShowRedactorProc = decltype(ShowRedactor);
using ShowRedactor2Proc = decltype(ShowRedactor2);
using ForAccountProc = decltype(ForAccount);
using CreateTablesProc = decltype(CreateTables);
using ShowBlankaProc = decltype(ShowBlanka);
using ShowBlankaExProc = decltype(ShowBlankaEx);
using SaveBlankaExProc = decltype(SaveBlankaEx);
using PreIndTBLProc = decltype(PreInd_TBL);
using GetCountPreIndTBLProc = decltype(GetCount_PreInd_TBL);
using InitializeFPNamesProc = decltype(InitializeFPNames);
