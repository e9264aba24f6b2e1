#pragma once
// A print description loaded for one run: its root options, the variables
// of the run, the text templates, the elements in document order and the
// derived tables it added to the run's named tables. It prints itself on
// the page canvas through the canvas's new-page, page-header and
// page-footer events.
//
// Root options read here: the default font, PaperName, Orientation,
// PageHeaderHeight, PageFooterHeight, PageHeaderOnFirstPage,
// PageFooterOnLastPage, MarginLeftNew (also added to the elements'
// horizontal positions), MarginTop, MarginBottom, CopyType (0 the whole
// document per copy, 1 each master row per copy), NumberOfCopies,
// SinglyPages (every master row and copy a blank of its own, with its own
// page numbering) and TextTransformType.
//
// A text run (PrintToText) appends every element's text to a target (a list
// of lines, or a rich document that keeps the elements' fonts, indents and
// alignment), master row by master row and copy by copy, and hands the text to the
// document's output: a file, the documents module, the fiscal device or a
// host action; per master row and copy when ActMulti (documents, device,
// action) or MultiFile (file) asks for it, else once at the end.
//
// Elements by ObjectTypeIdx: 1 text box, 2 tabulated text, 3 table,
// 4 new line, 5 new page, 6 picture, 7 new position, 8 page mark, 9 shape,
// 10 computed values, 11 user table, 12 detail blank, 13 file operation,
// 14 transposed master row, 15 fixed table, 16 outer-data table, 17 blank
// template (only with a database connection; its stored elements are read
// in its place, a template already being inserted is not inserted into
// itself again and the run warns once). File operations run in a report
// only while fileOperations is set (a run laid out twice sets it for its
// final pass), in a text run whenever reached.

#include "ExportSignatures.h"
#include "PrintObj.h"
#include "PrintValues.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class MemDataSet;
class QorXmlNode;

// The output of a text run; at most one.
enum TTextOutput : int { toNone = 0, toFile, toDocument, toDocuments, toFiscal, toHostAction };

// The root options of the outputs, with their defaults.
struct TPrintOutputOptions {
  bool actMulti = true;
  bool multiFile = true;
  int blankSaveFileType = 0;
  bool fixedPath = false;
  bool existWarn = false;
  bool hideError = false;
  bool dosFormat = false;
  bool unicode = false;
  bool saveMsg = false;
  bool enableCmd = false;
  QString command;
  bool questionMsg = false;
  QString textMsg;
  int docKind = -1;
  int docInitKind = -1;
  QString creatorName = QStringLiteral("Бланка");
  bool notModal = false;
  bool directPrint = false;
  bool directPrintNoDialog = false;
  QString pdfDefaultFileName;
  // The spreadsheet model fill (ActionType 3).
  bool excelModelFromFile = true;
  bool excelFixedSourcePath = true;
  bool excelModelFromNomFiles = false;
  int excelModelNomID = 0;
  QString sheetName;
  int elTableKind = 0;
  QString savePath;
  bool saveInTempExcel = true;
  bool fixedPathExcel = false;
  bool existWarnExcel = true;
  bool viewAfterSave = false;
};

class LUMENO_EXPORT TPrintData {
public:
  // tables: the run's named tables; the document appends its derived tables
  // to them while it lives. The canvas may be null (text runs).
  TPrintData(DataSet* master, DataSet* params, TNamedTables* tables, QorPageCanvas* canvas,
             const QString& fieldCategories = QString());
  ~TPrintData();
  TPrintData(const TPrintData&) = delete;
  TPrintData& operator=(const TPrintData&) = delete;

  // False only when the user cancelled the additional parameters' values.
  // A text that is not XML raises EQorException with the parser's text.
  bool LoadDescription(const QString& description);
  // The most a stored blob of an element is inflated to (MaxInflatedSize
  // unless a caller sets less before LoadDescription).
  qint64 inflatedBound = MaxInflatedSize;

  // The report body: rows and copies in the order CopyType gives.
  void PrintToReport();
  // Canvas events.
  void ReportNewPage();
  void ReportPrintHeader();
  void ReportPrintFooter();
  // Fills the derived tables again from the master's current row.
  void RefreshDerivedTables();
  // The spreadsheet model fill (ActionType 3): finds the model (a file
  // named by Path, asked unless fixed, or a stored common file copied into
  // a temporary folder removed afterwards), the result name (SavePath, asked
  // unless fixed, or a free name in the export folder with SaveInTempExcel),
  // the sheet (SheetName, else the user's pick of the model's sheets), fills
  // it (TExcelExport2, ExcelExport2U.h) and opens the result when asked.
  void FillSpreadsheetModel();

  // The text run into the target, then the output action (per record or
  // once). An error of a main document is shown ("Възникнала е грешка при
  // попълване на данни!") and ends the run; a nested one raises.
  void PrintToText(TTextTarget target);
  // The output action on the target's text; per record it clears the target.
  void RunOutputAction(TTextTarget target);
  // The text run into a rich document without output: its lines joined by
  // CR LF.
  QString GetText();
  // The target of the run's output: a rich document for the RTF file, a
  // list of lines for every other output.
  bool RichOutput() const;
  // The text run into the target of its output (RichOutput), then the
  // output action.
  void RunText();
  // The text with F., P. and V. codes replaced over the current rows.
  QString WithCodes(const QString& text) const;
  // A path with its codes replaced segment by segment: a segment that takes
  // values stays one plain name ("/", "\\" and NUL become "_", a segment that
  // comes out "", "." or ".." becomes "_", "_" or "__"), so values can neither
  // add a folder level nor climb out of the folder the text itself names.
  // fixed: the path is used as it comes, without the user's save dialog; a
  // value that would name its folder is then refused with an error.
  QString FileNameWithCodes(const QString& path, bool fixed) const;
  // The words of a command line with codes replaced inside each word (split
  // first, then filled: a value never adds or joins arguments).
  QStringList CommandWithCodes(const QString& commandLine) const;
  bool PerRecordOutput() const;

  void SetVariable(const QString& name, const QString& value) { vars_->setValue(name, value); }
  // The run uses the parent's variables instead of its own (a nested run:
  // what it sets stays visible to the parent); the parent's list outlives it.
  void ShareVariables(TPrintVariables& parent) { vars_ = &parent; }
  // The run reads the parent's text templates.
  void ShareTemplates(DataSet* parent) { sharedTemplates_ = parent; }
  // The CopyNumber variable; 1 when it is not a number.
  int CurrentCopyNumber() const;
  // Raises "Процесът е прекъснат от потребителя!" when a stop was asked.
  void CheckAbort() const;

  // Attribute readers: missing attributes give the default.
  static QString AttrOrDefault(const QorXmlNode& node, const QString& name, const QString& defaultValue);
  static double AttrAsReal(const QorXmlNode& node, const QString& name, double defaultValue = 0);
  static int AttrAsInteger(const QorXmlNode& node, const QString& name, int defaultValue = 0);
  // "True"/"False" in any letter case, or a number (0 false).
  static bool AttrAsBool(const QorXmlNode& node, const QString& name, bool defaultValue);
  static QorPageFont ReadElementFont(const QorXmlNode& node, const QorPageFont& defaults);
  static int StrToAlign(const QString& text);
  static int StrToPrintKind(const QString& text);
  static QString PrintKindToStr(int kind);

  // The stop flag of the progress window; none: never stopped.
  std::function<bool()> stopRequested;
  // Asks the additional parameters' values (params holds their fields);
  // false when the user cancelled. Until the dialog exists it confirms.
  std::function<bool(DataSet* params, const QString& addParams)> askAddParamValues;

  TPrintVariables variables;
  QStringList marks;
  std::vector<std::unique_ptr<TPrintObj>> elements;
  std::vector<std::unique_ptr<TAddTable>> derivedTables;
  std::unique_ptr<MemDataSet> templates;

  bool mainDocument = true;
  bool fileOperations = true;
  bool addParamsAsked = false;
  QString addParams;
  int copyType = 0;
  int numberOfCopies = 1;
  // The most copies a description may ask for (LoadDescription raises above it).
  static constexpr int MaxCopies = 100;
  bool singlyPages = false;
  int pageHeaderHeight = 0;
  int pageFooterHeight = 0;
  bool pageHeaderOnFirstPage = true;
  bool pageFooterOnLastPage = true;
  double marginLeft = 0;
  int rootTextTransformType = 0;
  QString path;
  bool showInd = false;
  TPrintOutputOptions output;
  // The description's font (the root's font attributes).
  QorPageFont font;
  int textOutput = toNone;
  int pageCounter = 0;

private:
  void CreateVariables();
  void LoadElement(QorXmlNode& node, const QorPageFont& rootFont);
  void PrintKind(int kind, int copy);
  void TextKind(int kind, int copy, TTextTarget target);
  // BlankCount and CopiesCount of a main document; its CopyNumber.
  void BeginCopies();
  void SetCopyNumber(int copy);
  void CreateDocuments(const QString& text);
  TPrintContext Context() const;

  DataSet* master_ = nullptr;
  DataSet* params_ = nullptr;
  TPrintVariables* vars_ = &variables;
  DataSet* sharedTemplates_ = nullptr;
  TNamedTables* tables_ = nullptr;
  QorPageCanvas* canvas_ = nullptr;
  QString fieldCategories_;
  std::vector<std::unique_ptr<MemDataSet>> derivedData_;
  bool ownsNewPage_ = false;
  bool ownsHeader_ = false;
  bool ownsFooter_ = false;
  bool inPageEvent_ = false;
  bool restartMark_ = false;
  bool nextCopyMark_ = false;
  bool copyOneMark_ = false;
  bool footerSkipMark_ = false;
  // While a description is read: the templates each inserted element came
  // from, outermost first, and whether the self-insertion warning was shown.
  QHash<const QorXmlNode*, QList<int>> templatePaths_;
  bool templateWarned_ = false;
};
