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

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

// Where "Печат" sends the pages.
class CORVEX_EXPORT QorPrintSink {
public:
  virtual ~QorPrintSink();
  // Prints the document; false when nothing was printed (cancelled, failed).
  virtual bool printPages(QWidget* parent, const QorPageDocument& document) = 0;
};

// The default sink: the print dialog (copies, page range) over a QPrinter.
class CORVEX_EXPORT QorPrinterSink : public QorPrintSink {
public:
  bool printPages(QWidget* parent, const QorPageDocument& document) override;
};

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

  QString caption;
  QSize size{850, 1000};
  bool maximised = false;
  int zoom = 100; // percent, or kZoomPageWidth / kZoomWholePage
  bool modal = true;
  bool disablePrintAndSave = false; // hides "Печат" and "Запис в PDF"
  QString pdfDefaultName;            // the name "Запис в PDF" offers; "Untitled.pdf" when empty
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

  // "Печат": the pages to the print sink.
  bool PrintReport();
  // "Запис в PDF": the name through the chooser, then the PDF; true when written.
  bool SaveToPdf();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void updatePage();
  void applyZoom();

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
};

// Shows the pages in the preview with the caller's caption, size, zoom and
// modality. Modal: returns when the preview closes. Modeless: the preview
// keeps its own copy of the pages and frees itself when closed.
CORVEX_EXPORT void ShowQorPagePreview(const QorPageDocument& document, const QorPreviewOptions& options,
                                      QWidget* parent = nullptr);
