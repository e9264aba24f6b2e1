#pragma once
// The one preview of printed pages: page navigation ("Страница" N "от " M,
// first, previous, next, last), the zoom list, "Печат" through the print
// sink, "Запис в PDF" (a vector PDF of the pages) and "Изход".
//
// Printing goes through a replaceable print sink (by default the print
// dialog over a QPrinter); the PDF file name comes through a replaceable
// save-name function (by default the save dialog). Tests replace both.

#include "corvex_global.h"

#include "QorPage.h"

#include <QDialog>
#include <QSize>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QPrinter;
class QStatusBar;
class TStoreForm;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

// How one print is made: without the print dialog (the default printer,
// else the dialog after all), two-sided when the printer offers it, the
// job's title (the document's name the printer's queue shows and a PDF
// keeps as its title; none when empty), and a call before each page of each
// copy (copy, copies, page, pages per copy).
struct CORVEX_EXPORT QorPrintJob {
  bool noDialog = false;
  bool duplex = false;
  QString title;
  std::function<void(int copy, int copies, int page, int pages)> onPage;
};

// Where "Печат" sends the pages.
class CORVEX_EXPORT QorPrintSink {
public:
  virtual ~QorPrintSink();
  // Prints the document; false when nothing was printed (cancelled, failed).
  virtual bool printPages(QWidget* parent, const QorPageDocument& document) = 0;
  // Prints the document as the job says; a sink that knows no jobs prints
  // its pages as printPages does.
  virtual bool printJob(QWidget* parent, const QorPageDocument& document, const QorPrintJob& job);
};

// The default sink: the print dialog (copies, page range) over a QPrinter;
// the copies are printed one after another with the job's page calls.
class CORVEX_EXPORT QorPrinterSink : public QorPrintSink {
public:
  bool printPages(QWidget* parent, const QorPageDocument& document) override;
  bool printJob(QWidget* parent, const QorPageDocument& document, const QorPrintJob& job) override;
};

// Prepares the printer of QorPrinterSink: (parent, printer, noDialog, page
// count, *fromPage, *toPage) -> false when cancelled. The default takes the
// system's default printer when noDialog and there is one, else the print
// dialog (its page range into fromPage and toPage, 0 for all). Tests put a
// PDF printer in its place. An empty function restores the default.
using QorPrinterChooser =
    std::function<bool(QWidget* parent, QPrinter& printer, bool noDialog, int pageCount, int* fromPage, int* toPage)>;
CORVEX_EXPORT void SetQorPrinterChooser(QorPrinterChooser chooser);

// The sink "Печат" uses; nullptr restores the default. Returns the previous
// one (nullptr for the default). The caller keeps ownership.
CORVEX_EXPORT QorPrintSink* SetQorPrintSink(QorPrintSink* sink);
CORVEX_EXPORT QorPrintSink& QorCurrentPrintSink();

// The PDF file name for "Запис в PDF": (parent, suggested name) -> the chosen
// name, empty when cancelled. An empty function restores the save dialog.
using QorPdfNameChooser = std::function<QString(QWidget* parent, const QString& suggested)>;
CORVEX_EXPORT void SetQorPdfNameChooser(QorPdfNameChooser chooser);

struct CORVEX_EXPORT QorPreviewOptions {
  // Zoom values besides percentages.
  static constexpr int kZoomPageWidth = -1;
  static constexpr int kZoomWholePage = -2;

  QString caption = QStringLiteral("Преглед на печат");
  QSize size{850, 1000};
  bool maximised = false;
  int zoom = 100; // percent, or kZoomPageWidth / kZoomWholePage
  bool modal = true;
  bool disablePrintAndSave = false; // hides "Печат" and "Запис в PDF"
  QString pdfDefaultName;            // the name "Запис в PDF" offers; "Неозаглавен.pdf" when empty
  // The run parameters (BlankAddParams): DisablePrintAndSave "True" hides
  // "Печат" and "Запис в PDF" too.
  QString addParams;
  // The window's state (size, position, DuplexMode) kept per operator and
  // these tags (orientation code, page width and height).
  bool useStoredState = false;
  int addTag1 = 0;
  int addTag2 = 0;
  int addTag3 = 0;
};

class CORVEX_EXPORT TQorPagePreview : public QDialog {
  Q_OBJECT
public:
  TQorPagePreview(const QorPageDocument& document, const QorPreviewOptions& options, QWidget* parent = nullptr);
  ~TQorPagePreview() override;

  const QorPageDocument& document() const { return document_; }
  int currentPage() const { return page_; } // 1-based
  int pageCount() const { return document_.pageCount(); }
  int zoom() const { return zoom_; } // the effective percentage
  void goToPage(int page);           // limited to 1 .. pageCount
  // The zoom list's items: "Цялата ширина", "10 %" .. "100 %", "150 %", "200 %", "Цялата страница".
  void setZoomItem(int index);

  // "Печат": the pages to the print sink (noDialog: the default printer),
  // two-sided when the popup item is checked, with the progress "Копие n от
  // m - Страница k от p" (without the copy part for one copy).
  bool PrintReport(bool noDialog = false);
  QAction* duplexAction() const { return duplex_; }
  QStatusBar* statusBar() const { return status_; }
  // "Запис в PDF": the name through the chooser, then the PDF; true when written.
  bool SaveToPdf();

signals:
  // The progress text of a print, as each page starts.
  void printProgress(const QString& text);

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Raises the window's minimum size to what its tool bar needs; called
  // again by a subclass that adds buttons to the bar.
  void FitMinimumToToolBar();
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void updatePage();
  void applyZoom();
  void applyBlankAddParams();
  bool handleKey(QKeyEvent* event);
  bool handleCharacter(QKeyEvent* event);
  void scrollTo(int value);
  void scrollAcrossPages(int delta);

  QorPageDocument document_;
  QorPreviewOptions options_;
  int page_ = 1;
  int zoom_ = 100;
  QToolButton* btnFirst_;
  QToolButton* btnPrior_;
  QToolButton* btnNext_;
  QToolButton* btnLast_;
  QLineEdit* editPage_;
  QLabel* labelCount_;
  QComboBox* cbZoom_;
  QPushButton* btnPrint_;
  QPushButton* btnPdf_;
  QPushButton* btnExit_;
  QScrollArea* scroll_;
  QWidget* view_;
  QAction* duplex_;
  QStatusBar* status_;
  TStoreForm* store_ = nullptr;
  bool stateLoaded_ = false;
};

// Shows the pages in the preview with the caller's caption, size, zoom and
// modality. Modal: returns when the preview closes. Modeless: the preview
// keeps its own copy of the pages and frees itself when closed.
CORVEX_EXPORT void ShowQorPagePreview(const QorPageDocument& document, const QorPreviewOptions& options,
                                      QWidget* parent = nullptr);
