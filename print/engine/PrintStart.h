#pragma once
// One print run: a print description over a master data set, a parameter
// data set and named tables, with the run parameters (BlankAddParams),
// producing what the description's ActionType asks for:
//
//   0 (or none)  report: the preview, a direct print, or nothing shown
//   1            the text in the editor window
//   2            a file: type 1 text, 2 RTF, 4 XML (text run), 3 PDF (report)
//   3            a spreadsheet model filled (ExcelExport2U.h)
//   4, 7         one document / a list of documents of the documents module
//   5            a fiscal-device job
//   6            a host action
//
// A report is recorded on the page layer (QorPage.h), twice when the
// description uses V.PageCount (the first pass counts the pages), and shown
// in the one preview (QorPagePreview.h). StartPrintRun and GetPrintTextRun
// are the bodies of the library's exports StartPrint and GetPrintText;
// nothing thrown leaves them.

#include "ExportSignatures.h"
#include "PrintData.h"
#include "QorPage.h"
#include "lumeno_global.h"

#include <QString>

#include <functional>

class QorXmlNode;
struct QorPreviewOptions;

// The file type of an ActionType 2 description: BlankSaveFileType, else the
// extension of Path (.txt 1, .rtf 2, .pdf 3, .xml 4), else the user's choice
// in the common chooser "Избор на тип на файл за запис"; 0 when none.
LUMENO_EXPORT int GetBlankSaveFileType(const QorXmlNode& root);

// The pages' texts as RTF: a paragraph per line (texts on one baseline joined
// by a blank), "\page" before each page's first line.
LUMENO_EXPORT QByteArray PagesToRtf(const QorPageDocument& pages);

class LUMENO_EXPORT TPrintStart {
public:
  TPrintStart(DataSet* master, DataSet* params, const TNamedTables& tables, const QString& description,
              const QString& addParams);
  TPrintStart(const TPrintStart&) = delete;
  TPrintStart& operator=(const TPrintStart&) = delete;

  // The dispatch by ActionType; fileType: a file type the caller chose (0 none).
  bool Execute(int fileType);
  bool RunReport(bool showInd, bool fromDesigner);
  // kind 0 file, 1 fiscal device, 2 host action, 3 document, 4 list of documents.
  bool RunTextAction(int kind, int fileType);
  bool RunEditor();
  // The model sheet fill of an ActionType 3 description.
  bool RunSpreadsheetModel();
  // The text run's text; empty when the description does not load.
  QString GetText();
  // The designer's saves into a file named in the save dialog: the report as
  // PDF (one pass, V.PageCount is 0), or as RTF (each page's texts as
  // paragraphs in their order, a page break between pages, positions not
  // kept). False when cancelled or not loaded.
  bool SaveToPdf();
  bool SaveToRtf();

  // True when the description asks for the page count (V.PageCount in any case).
  bool NeedsPageCount() const;
  // The report's title: "Печат на бланка" with the blank's name.
  QString Title() const;

  // Asks the additional parameters' values; by default the dialog.
  std::function<bool(DataSet* params, const QString& addParams)> askAddParamValues;

  QString blankName;
  bool disablePrintAndSave = false;
  QString fieldCategories;
  int actionType = 0;
  int orientation = 2; // 1 landscape, 2 portrait
  int pageWidth = 0;   // mm, whole
  int pageHeight = 0;
  int pageCount = 0;   // of the last pass
  // The pages of the last final pass.
  QorPageDocument pages;

private:
  void ReadBlankAddParams(const QString& addParams);
  // One pass on a fresh canvas; false when the description did not load
  // (the additional parameters were cancelled).
  bool GeneratePass(bool finalPass);
  void ShowOutput();
  std::unique_ptr<TPrintData> NewTextDocument(bool& loaded);

  DataSet* master_ = nullptr;
  DataSet* params_ = nullptr;
  TNamedTables tables_;
  QString description_;
  QString addParams_;
  bool fromDesigner_ = false;
  bool addParamsAsked_ = false;
  bool loadFailed_ = false;
  bool pdfFile_ = false;
  TPrintOutputOptions output_;
  QString path_;
  QString pdfDefaultName_;
  QStringList commandWords_;
  std::function<bool()> stopRequested_;
};

// The export StartPrint: false when nothing was done or the run failed (an
// error is shown as "Възникнала е грешка при визуализация на бланка!").
LUMENO_EXPORT bool StartPrintRun(DataSet* master, DataSet* params, const QString& description,
                                 const TNamedTables& tables, const QString& addParams);
// The export GetPrintText.
LUMENO_EXPORT QString GetPrintTextRun(DataSet* master, DataSet* params, const QString& description,
                                      const TNamedTables& tables, const QString& addParams);
