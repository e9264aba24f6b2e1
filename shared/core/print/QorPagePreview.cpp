/*
 * Shows a paged document on screen and sends it to a printer or a PDF file. The dialog keeps a
 * 1-based current page and a zoom percentage; navigation ends in goToPage and updatePage, which
 * hand the page to the view, while zoom changes go through applyZoom, which resizes the view
 * inside the scroll area. Printing goes through the current print sink, either one set by the
 * program or the standard printer sink, and reports each page back to the dialog through a
 * callback in the job. The printer chooser, the PDF name chooser and the sink sit in process-wide
 * slots, which must be filled before the action that reads them. The stored window state is loaded
 * at the first show and saved when the dialog is done.
 */
#include "QorPagePreview.h"

#include "GlobalUFiles.h"
#include "QorWindowFit.h"
#include "GlobalUMessages.h"
#include "GlobalUXml.h"
#include "GlobalVariablesU.h"
#include "IndFormU.h"
#include "QorDialogs.h"
#include "QorInd.h"
#include "QorXmlNode.h"
#include "StoreForm.h"
#include "QorPageRender.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPrinterInfo>
#include <QStatusBar>
#include <QWheelEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::QorPagePreviewImpl {

constexpr double kMmPerInch = 25.4;

// A function-local static handed out by reference, so the slot is initialised at first use
// whatever the start-up order of the program. Null means that no sink is set and
// QorCurrentPrintSink falls back to the standard one.
QorPrintSink*& sinkSlot()
{
  static QorPrintSink* sink = nullptr;
  return sink;
}

// An empty chooser means that printJob uses choosePrinter; a set one replaces both the default
// printer lookup and the dialog.
QorPrinterChooser& printerChooserSlot()
{
  static QorPrinterChooser chooser;
  return chooser;
}

// The default printer without the dialog when asked and there is one, else
// the print dialog.
bool choosePrinter(QWidget* parent, QPrinter& printer, bool noDialog, int pageCount, int* fromPage, int* toPage)
{
  *fromPage = 0;
  *toPage = 0;
  if (noDialog) {
    const QPrinterInfo standard = QPrinterInfo::defaultPrinter();
    if (!standard.isNull()) {
      printer.setPrinterName(standard.printerName());
      return true;
    }
  }
  TQorPrintDialog dialog(&printer, parent);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
  // The range must start at 1 and not be empty, so a page count below 1 still gives 1 to 1.
  dialog.setMinMax(1, qMax(1, pageCount));
  dialog.setFromTo(1, qMax(1, pageCount));
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  // The dialog was preset with 1 to pageCount, so its numbers count only when the user picked a
  // page range. Otherwise both results stay 0, which printJob takes as no limit.
  if (printer.printRange() == QPrinter::PageRange) {
    *fromPage = printer.fromPage();
    *toPage = printer.toPage();
  }
  return true;
}

QorPdfNameChooser& chooserSlot()
{
  static QorPdfNameChooser chooser;
  return chooser;
}

// Returns an empty string when the user cancels, which SaveToPdf takes as nothing to do. The
// dialog itself asks before an existing file is replaced.
QString dialogPdfName(QWidget* parent, const QString& suggested)
{
  TQorSaveDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(QStringLiteral("PDF Files (*.pdf)"));
  dialog.setDefaultSuffix(QStringLiteral("pdf"));
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  dialog.selectFile(suggested);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return {};
  }
  return dialog.selectedFiles().first();
}

// The page drawn at the preview's zoom, on a grey surround.
class PageView : public QWidget {
public:
  explicit PageView(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("PreviewPage")); }
  // Points either into the document's own pages or at loaded below, as QorPageDocument::pageAt
  // decides. It is null for an empty document, and then only the surround is painted.
  const QorPageData* page = nullptr;
  QorPageData loaded; // the shown page when it comes from a page file
  int zoom = 100;
  // At 96 dpi and 100 % this is 96 / 25.4, about 3.78 pixels per mm, so a page 210 mm wide becomes
  // 794 pixels. pageSize and the drawing both use it, so the sheet and its contents scale
  // together.
  double pixelsPerMm() const { return logicalDpiX() / kMmPerInch * zoom / 100.0; }
  QSize pageSize() const
  {
    if (!page) {
      return {};
    }
    return QSize(qRound(page->size.width() * pixelsPerMm()), qRound(page->size.height() * pixelsPerMm()));
  }
  // The 16 pixels are the 8 of surround on each side, matching the sheet's offset in paintEvent.
  // The size is fixed because the scroll area takes its scroll range from it.
  void relayout() { setFixedSize(pageSize() + QSize(16, 16)); }

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    if (!page) {
      return;
    }
    const QRect sheet(QPoint(8, 8), pageSize());
    painter.fillRect(sheet.translated(2, 2), Qt::darkGray);
    painter.fillRect(sheet, Qt::white);
    painter.translate(sheet.topLeft());
    // The clip is set after the translation, so it is in sheet coordinates; it keeps anything
    // drawn beyond the page edge off the grey surround.
    painter.setClipRect(QRect(QPoint(0, 0), sheet.size()));
    QorRenderPage(painter, *page, pixelsPerMm());
  }
};

// The position in this list is what the rest of the code works with: 0 is the page width, 1 to 10
// are 10 % to 100 %, 11 and 12 are 150 % and 200 %, 13 is the whole page. A change of order must
// be carried into the constructor, applyZoom and resizeEvent.
const QStringList& zoomItems()
{
  static const QStringList items = [] {
    QStringList l{QStringLiteral("Цялата ширина")};
    for (int i = 1; i <= 10; ++i) {
      l << QString::number(i * 10) + QStringLiteral(" %");
    }
    l << QStringLiteral("150 %") << QStringLiteral("200 %") << QStringLiteral("Цялата страница");
    return l;
  }();
  return items;
}

} // namespace Internal::QorPagePreviewImpl

QorPrintSink::~QorPrintSink() = default;

// The default for a sink that only handles pages: the job's title, duplex wish and page callback
// are dropped. A sink must override at least one of the two methods with real work, since
// QorPrinterSink::printPages calls in the opposite direction.
bool QorPrintSink::printJob(QWidget* parent, const QorPageDocument& document, const QorPrintJob&)
{
  return printPages(parent, document);
}

bool QorPrinterSink::printPages(QWidget* parent, const QorPageDocument& document)
{
  return printJob(parent, document, QorPrintJob());
}

// Returns false for an empty document, a cancelled choice or a refused overwrite; otherwise the
// result is that of QorPrintCopies. The printer is chosen first, because the output file, the
// duplex modes and the copy count are all read from the chosen one.
bool QorPrinterSink::printJob(QWidget* parent, const QorPageDocument& document, const QorPrintJob& job)
{
  using namespace Internal::QorPagePreviewImpl;
  if (document.pageCount() == 0) {
    return false;
  }
  QPrinter printer(QPrinter::HighResolution);
  if (!job.title.isEmpty()) {
    printer.setDocName(job.title);
  }
  int from = 0;
  int to = 0;
  const QorPrinterChooser& chooser = printerChooserSlot();
  const bool chosen = chooser ? chooser(parent, printer, job.noDialog, document.pageCount(), &from, &to)
                              : choosePrinter(parent, printer, job.noDialog, document.pageCount(), &from, &to);
  if (!chosen) {
    return false;
  }
  // Printing to a file replaces one that is there only after the user's Yes.
  const QString toFile = printer.outputFileName();
  if (!toFile.isEmpty() && QFileInfo::exists(toFile) &&
      MessageDlgQor(QStringLiteral("Файлът \"%1\" съществува! Да бъде ли презаписан?").arg(QDir::toNativeSeparators(toFile)),
                    mtConfirmation, mbYes | mbNo, 0, mbNo, mrNone) != mrYes) {
    return false;
  }
  // Two-sided only when asked and the printer offers it; otherwise one-sided.
  QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
  if (job.duplex) {
    // Asked of the printer as it stands after the choice, so the modes are those of the device
    // that will print. The automatic mode is preferred, and long-side binding is the second
    // choice.
    const QList<QPrinter::DuplexMode> modes = QPrinterInfo(printer).supportedDuplexModes();
    if (modes.contains(QPrinter::DuplexAuto)) {
      duplex = QPrinter::DuplexAuto;
    } else if (modes.contains(QPrinter::DuplexLongSide)) {
      duplex = QPrinter::DuplexLongSide;
    }
  }
  printer.setDuplex(duplex);
  // The copies are taken over from the printer and its own count is set back to 1, as
  // QorPrintCopies repeats the pages itself. Leaving the count in place would multiply the copies:
  // 3 asked for could come out as 9.
  const int copies = qMax(1, printer.copyCount());
  printer.setCopyCount(1);
  // These three values serve only the progress report. With 10 pages, a range of 3 to 5 gives 3
  // pages, a range of 8 to 20 is cut to 8 to 10 and also gives 3, and 0 to 0 gives all 10.
  const int first = from > 0 ? from : 1;
  const int last = to > 0 ? qMin(to, document.pageCount()) : document.pageCount();
  const int pages = qMax(0, last - first + 1);
  return QorPrintCopies(printer, document, from, to, copies, [&](int copy, int page) {
    if (job.onPage) {
      job.onPage(copy, copies, page, pages);
    }
  });
}

void SetQorPrinterChooser(QorPrinterChooser chooser)
{
  Internal::QorPagePreviewImpl::printerChooserSlot() = std::move(chooser);
}

// Returns the sink that was set before, so a caller can put it back afterwards. Nothing here
// deletes a sink: the caller keeps it alive for as long as it is set, and passes null to return to
// the standard printer.
QorPrintSink* SetQorPrintSink(QorPrintSink* sink)
{
  QorPrintSink* previous = Internal::QorPagePreviewImpl::sinkSlot();
  Internal::QorPagePreviewImpl::sinkSlot() = sink;
  return previous;
}

QorPrintSink& QorCurrentPrintSink()
{
  static QorPrinterSink standard;
  QorPrintSink* sink = Internal::QorPagePreviewImpl::sinkSlot();
  return sink ? *sink : standard;
}

void SetQorPdfNameChooser(QorPdfNameChooser chooser) { Internal::QorPagePreviewImpl::chooserSlot() = std::move(chooser); }

// Builds the controls first, then the stored state, the event filters, the connections and last
// the zoom and the first page. The filters go in after the controls are made, because findChildren
// sees only the widgets that exist by then.
TQorPagePreview::TQorPagePreview(const QorPageDocument& document, const QorPreviewOptions& options, QWidget* parent)
    : QDialog(parent), document_(document), options_(options)
{
  using namespace Internal::QorPagePreviewImpl;
  setObjectName(QStringLiteral("FormMyPreview"));
  setWindowTitle(options.caption);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setWindowFlag(Qt::WindowMinimizeButtonHint, true);
  setMinimumSize(650, 548);
  // At most the screen's free area, the window frame included: a page larger
  // than the screen scrolls, the status bar stays on the screen.
  QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  // This window has no frame yet, so the margins are taken from the parent's window or, without a
  // parent, from the active one. showEvent fits the window again later.
  const QMargins frame = WindowFrameMargins(parent ? parent->window() : QApplication::activeWindow());
  resize(screen ? options.size.boundedTo(screen->availableGeometry().marginsRemoved(frame).size()) : options.size);

  const auto toolButton = [this](const QString& name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    return b;
  };
  btnFirst_ = toolButton(QStringLiteral("btnFirst"), QStringLiteral("|<"), QStringLiteral("Първа страница"));
  btnPrior_ = toolButton(QStringLiteral("btnPrior"), QStringLiteral("<"), QStringLiteral("Предишна страница"));
  btnNext_ = toolButton(QStringLiteral("btnNext"), QStringLiteral(">"), QStringLiteral("Следваща страница"));
  btnLast_ = toolButton(QStringLiteral("btnLast"), QStringLiteral(">|"), QStringLiteral("Последна страница"));
  auto* labelPage = new QLabel(QStringLiteral("Страница"), this);
  editPage_ = new QLineEdit(QStringLiteral("1"), this);
  editPage_->setObjectName(QStringLiteral("editPage"));
  editPage_->setMaximumWidth(50);
  labelCount_ = new QLabel(this);
  labelCount_->setObjectName(QStringLiteral("labelPageCount"));
  cbZoom_ = new QComboBox(this);
  cbZoom_->setObjectName(QStringLiteral("cbZoom"));
  cbZoom_->setToolTip(QStringLiteral("Процент за визуализация"));
  cbZoom_->addItems(zoomItems());
  btnPrint_ = new QPushButton(QStringLiteral("Печат"), this);
  btnPrint_->setObjectName(QStringLiteral("btnPrint"));
  btnPrint_->setToolTip(QStringLiteral("Печат на принтер"));
  btnPdf_ = new QPushButton(QStringLiteral("Запис в PDF"), this);
  btnPdf_->setObjectName(QStringLiteral("btnPDFSave"));
  btnExit_ = new QPushButton(QStringLiteral("Изход"), this);
  btnExit_->setObjectName(QStringLiteral("btnExit"));
  // A push button in a dialog is otherwise auto-default, and Enter in the page box would press one
  // of them, for example start printing, instead of just ending the edit.
  btnPrint_->setAutoDefault(false);
  btnPdf_->setAutoDefault(false);
  btnExit_->setAutoDefault(false);

  auto* top = new QHBoxLayout();
  for (QWidget* w : {static_cast<QWidget*>(btnFirst_), static_cast<QWidget*>(btnPrior_),
                     static_cast<QWidget*>(btnNext_), static_cast<QWidget*>(btnLast_), static_cast<QWidget*>(labelPage),
                     static_cast<QWidget*>(editPage_), static_cast<QWidget*>(labelCount_),
                     static_cast<QWidget*>(cbZoom_), static_cast<QWidget*>(btnPrint_),
                     static_cast<QWidget*>(btnPdf_)}) {
    top->addWidget(w);
  }
  top->addStretch(1);
  top->addWidget(btnExit_);

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("ScrollBox"));
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  auto* view = new PageView(scroll_);
  view_ = view;
  scroll_->setWidget(view_);
  // With resizing off the view keeps the size that relayout gives it, and a page larger than the
  // viewport gets scroll bars.
  scroll_->setWidgetResizable(false);

  status_ = new QStatusBar(this);
  status_->setObjectName(QStringLiteral("StatusBar"));
  status_->setSizeGripEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(scroll_, 1);
  layout->addWidget(status_);
  FitMinimumToToolBar();

  // The print button's popup item: two-sided printing, kept in the state.
  duplex_ = new QAction(QStringLiteral("Автоматичен двустранен печат (при техническа възможност на принтера)"), this);
  duplex_->setObjectName(QStringLiteral("DuplexMode"));
  duplex_->setCheckable(true);
  btnPrint_->setContextMenuPolicy(Qt::ActionsContextMenu);
  btnPrint_->addAction(duplex_);
  // Without stored state store_ is not created, and showEvent and done skip loading and saving.
  if (options.useStoredState) {
    store_ = new TStoreForm(this);
    store_->AddTag1 = options.addTag1;
    store_->AddTag2 = options.addTag2;
    store_->AddTag3 = options.addTag3;
    store_->DefaultFormWidth = 900;
    store_->DefaultFormHeight = 800;
    // Adds one line to the saved form state, such as DuplexMode=1. OnLoad below looks for the same
    // prefix, whose length is the 11 it skips, and passes over lines that start otherwise.
    store_->OnSave = [this](QStringList& lines) {
      lines << QStringLiteral("DuplexMode=") + (duplex_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    };
    store_->OnLoad = [this](QStringList& lines) {
      for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("DuplexMode="))) {
          duplex_->setChecked(line.mid(11).trimmed() == QLatin1String("1"));
        }
      }
    };
  }
  // The form sees the keys before its controls do.
  for (QWidget* child : findChildren<QWidget*>()) {
    child->installEventFilter(this);
  }
  // eventFilter takes wheel turns from the viewport alone, so the viewport must have the filter.
  scroll_->viewport()->installEventFilter(this);

  labelCount_->setText(QStringLiteral("от ") + QString::number(pageCount()));
  // The options set the visibility first; the extra parameters read after them can only hide the
  // two buttons, not bring them back.
  btnPrint_->setVisible(!options.disablePrintAndSave);
  btnPdf_->setVisible(!options.disablePrintAndSave);
  applyBlankAddParams();

  connect(btnFirst_, &QToolButton::clicked, this, [this] { goToPage(1); });
  connect(btnPrior_, &QToolButton::clicked, this, [this] { goToPage(page_ - 1); });
  connect(btnNext_, &QToolButton::clicked, this, [this] { goToPage(page_ + 1); });
  connect(btnLast_, &QToolButton::clicked, this, [this] { goToPage(pageCount()); });
  // Text that is not a number goes back to the current page, and goToPage rewrites the box either
  // way. In a document of 5 pages, 99 leads to page 5.
  connect(editPage_, &QLineEdit::editingFinished, this, [this] {
    bool ok = false;
    const int n = editPage_->text().trimmed().toInt(&ok);
    goToPage(ok ? n : page_);
  });
  connect(cbZoom_, &QComboBox::currentIndexChanged, this, [this](int) { applyZoom(); });
  connect(btnPrint_, &QPushButton::clicked, this, [this] { PrintReport(); });
  connect(btnPdf_, &QPushButton::clicked, this, [this] { SaveToPdf(); });
  // reject ends in done, so leaving by this button saves the stored state too.
  connect(btnExit_, &QPushButton::clicked, this, &QDialog::reject);

  // Turns the asked zoom into a position in zoomItems: 70 gives item 7, 150 gives item 11. A value
  // without an item of its own, such as 75, stays at item 10 and is set directly further down.
  int item = 10; // 100 %
  if (options.zoom == QorPreviewOptions::kZoomPageWidth) {
    item = 0;
  } else if (options.zoom == QorPreviewOptions::kZoomWholePage) {
    item = 13;
  } else if (options.zoom == 150) {
    item = 11;
  } else if (options.zoom == 200) {
    item = 12;
  } else if (options.zoom >= 10 && options.zoom <= 100 && options.zoom % 10 == 0) {
    item = options.zoom / 10;
  }
  {
    // The change signal is already connected; it is blocked so that the zoom is worked out once,
    // by the call below, even when the index does not change.
    const QSignalBlocker block(cbZoom_);
    cbZoom_->setCurrentIndex(item);
  }
  applyZoom();
  // This must follow applyZoom, which has just set 100 from the list. The value then survives
  // resizing, since resizeEvent recalculates only the two fitting items, and lasts until another
  // zoom is chosen.
  if (item == 10 && options.zoom > 0 && options.zoom != 100) {
    // A percentage the list does not hold is kept as given.
    zoom_ = options.zoom;
    view->zoom = zoom_;
    view->relayout();
  }
  updatePage();
}

TQorPagePreview::~TQorPagePreview()
{
  // Hiding the dialog in its base destructor takes the focus from the page
  // box, which would report a finished edit to this already destroyed part.
  disconnect(editPage_, nullptr, this, nullptr);
  disconnect(cbZoom_, nullptr, this, nullptr);
}

// Any number is accepted and brought into range, so callers may pass page_ - 1 or page_ + 1
// unchecked. An empty document stays at page 1.
void TQorPagePreview::goToPage(int page)
{
  const int n = qBound(1, page, qMax(1, pageCount()));
  page_ = n;
  updatePage();
}

void TQorPagePreview::setZoomItem(int index) { cbZoom_->setCurrentIndex(index); }

void TQorPagePreview::updatePage()
{
  auto* view = static_cast<Internal::QorPagePreviewImpl::PageView*>(view_);
  // page_ counts from 1 and pageAt from 0. For an empty document the result is null, which the
  // view accepts.
  view->page = document_.pageAt(page_ - 1, view->loaded); // a page of a page file is read into the view
  editPage_->setText(QString::number(page_));
  btnFirst_->setEnabled(page_ > 1);
  btnPrior_->setEnabled(page_ > 1);
  btnNext_->setEnabled(page_ < pageCount());
  btnLast_->setEnabled(page_ < pageCount());
  // Pages may differ in size, so the view is resized at each change of page before it is redrawn.
  view->relayout();
  view->update();
}

// Works out zoom_ from the chosen list item and resizes the view to it. The two fitting items
// divide the room in the scroll area by the page's size in pixels at 100 %.
void TQorPagePreview::applyZoom()
{
  using namespace Internal::QorPagePreviewImpl;
  auto* view = static_cast<PageView*>(view_);
  const int item = cbZoom_->currentIndex();
  // An empty document has no page to measure, and pageSize does not check its index, so an A4
  // sheet stands in.
  const QSizeF pageMm = document_.pageCount() == 0 ? QSizeF(210, 297) : document_.pageSize(page_ - 1);
  const double dpi = logicalDpiX();
  if (item == 0) {
    const int divisor = qRound(dpi * pageMm.width() / kMmPerInch);
    // For a scroll area 900 pixels wide and a page of 794, this is 100 * 878 / 794, cut to 110 %.
    // The page is then 873 pixels wide, 889 with its surround, and still fits.
    zoom_ = divisor == 0 ? 100 : 100 * (scroll_->width() - 22) / divisor;
  } else if (item >= 1 && item <= 10) {
    zoom_ = item * 10;
  } else if (item == 11) {
    zoom_ = 150;
  } else if (item == 12) {
    zoom_ = 200;
  } else {
    // The whole page with its grey surround, in both directions.
    const int high = qRound(dpi * pageMm.height() / kMmPerInch);
    const int wide = qRound(dpi * pageMm.width() / kMmPerInch);
    // The tighter direction decides. With an area of 900 by 700 and a page of 794 by 1123, the
    // width would allow 110 % but the height only 60 %, so 60 is taken.
    zoom_ = high == 0 || wide == 0 ? 100 : qMin(100 * (scroll_->height() - 22) / high, 100 * (scroll_->width() - 22) / wide);
  }
  // A scroll area smaller than the 22 pixels held back would give a zero or negative zoom, so 1 %
  // is the floor.
  zoom_ = qMax(1, zoom_);
  view->zoom = zoom_;
  view->relayout();
  view->update();
}

// Only the page width and whole page items depend on the window's size; a fixed percentage is left
// as it is.
void TQorPagePreview::resizeEvent(QResizeEvent* event)
{
  QDialog::resizeEvent(event);
  const int item = cbZoom_->currentIndex();
  if (item == 0 || item == 13) {
    applyZoom();
  }
}

// Reads the extra parameters as XML and hides the print and PDF buttons when DisablePrintAndSave
// is true in any letter case or a number other than 0. A different root element is passed over in
// silence, while unreadable text gives a warning and the preview still opens.
void TQorPagePreview::applyBlankAddParams()
{
  if (options_.addParams.trimmed().isEmpty()) {
    return;
  }
  try {
    QString error;
    const auto root = QorXmlNode::parse(TextFromPreparedXML(options_.addParams), &error);
    if (!root) {
      // Thrown so that a parse error reaches the same warning as an exception from the calls
      // above. The text travels as UTF-8 and is read back as such in the handler.
      throw std::runtime_error(error.toStdString());
    }
    if (root->name().compare(QLatin1String("BlankAddParams"), Qt::CaseInsensitive) != 0) {
      return;
    }
    const QString value = root->attribute(QStringLiteral("DisablePrintAndSave")).trimmed();
    bool number = false;
    const double n = value.toDouble(&number);
    if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || (number && n != 0)) {
      btnPrint_->setVisible(false);
      btnPdf_->setVisible(false);
    }
  } catch (const std::exception& e) {
    ShowWarningMsg(QStringLiteral("Възникнала е грешка при зареждане на допълнителни параметри!"),
                   QString::fromUtf8(e.what()));
  }
}

void TQorPagePreview::FitMinimumToToolBar()
{
  // Never narrower than the tool bar needs, so no caption is cut.
  if (layout())
    setMinimumSize(QSize(650, 548).expandedTo(layout()->minimumSize()));
}

void TQorPagePreview::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // The frame is known once the window manager has framed the window.
  for (int wait : {0, 250})
    QTimer::singleShot(wait, this, [this] { FitWindowToScreen(this, parentWidget()); });
  // A window can be shown more than once. Loading again would overwrite what the user has changed
  // since, so the flag allows it only the first time.
  if (store_ && !stateLoaded_) {
    stateLoaded_ = true;
    store_->Load(OperatorID);
  }
}

// The common end of closing, rejecting and the exit button. The state is saved only if it was
// loaded, so a preview that was never shown does not replace the stored settings with its
// defaults.
void TQorPagePreview::done(int result)
{
  if (store_ && stateLoaded_) {
    store_->Save(OperatorID);
  }
  QDialog::done(result);
}

void TQorPagePreview::scrollTo(int value)
{
  QScrollBar* bar = scroll_->verticalScrollBar();
  bar->setValue(qBound(bar->minimum(), value, bar->maximum()));
}

void TQorPagePreview::scrollAcrossPages(int delta)
{
  // Past the top of a page goes to the bottom of the one before, past the
  // bottom to the top of the next.
  QScrollBar* bar = scroll_->verticalScrollBar();
  // The page turns only when the bar already stands at its end. From 300 with a maximum of 500, a
  // step of 600 first stops at 500, and the next one goes to the following page. A page that fits
  // entirely has no range, so each step turns a page.
  if (delta < 0 && bar->value() <= bar->minimum() && page_ > 1) {
    goToPage(page_ - 1);
    // The maximum is read after goToPage has resized the view, so it is that of the new page.
    scrollTo(bar->maximum());
  } else if (delta > 0 && bar->value() >= bar->maximum() && page_ < pageCount()) {
    goToPage(page_ + 1);
    scrollTo(bar->minimum());
  } else {
    scrollTo(bar->value() + delta);
  }
}

// Handles the scrolling keys; true means the key is used up and the focused control does not get
// it. So Up and Down scroll the page even while the zoom box has the focus.
bool TQorPagePreview::handleKey(QKeyEvent* event)
{
  QScrollBar* bar = scroll_->verticalScrollBar();
  QScrollBar* across = scroll_->horizontalScrollBar();
  // Other modifiers, such as the one marking keypad keys, are masked out, so the arrows of the
  // keypad work like the rest.
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool plain = mods == Qt::NoModifier || mods == Qt::ControlModifier;
  const int height = scroll_->viewport()->height();
  switch (event->key()) {
  case Qt::Key_PageUp:
  case Qt::Key_PageDown:
  case Qt::Key_Up:
  case Qt::Key_Down: {
    if (!plain) {
      return false;
    }
    const int step = event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown ? height : bar->singleStep();
    scrollAcrossPages(event->key() == Qt::Key_PageUp || event->key() == Qt::Key_Up ? -step : step);
    return true;
  }
  case Qt::Key_Home:
  case Qt::Key_End:
    if (!plain) {
      return false;
    }
    scrollTo(event->key() == Qt::Key_Home ? bar->minimum() : bar->maximum());
    return true;
  case Qt::Key_Left:
  case Qt::Key_Right: {
    // Without Ctrl these keys are left to the focused control, where they move the cursor in the
    // page box. Ctrl moves by a small step, and Ctrl with Shift by the width of the viewport.
    if (!(mods & Qt::ControlModifier) || (mods & Qt::AltModifier)) {
      return false;
    }
    const int step = (mods & Qt::ShiftModifier) ? scroll_->viewport()->width() : across->singleStep();
    across->setValue(across->value() + (event->key() == Qt::Key_Left ? -step : step));
    return true;
  }
  default:
    return false;
  }
}

// Runs only for keys that handleKey has left. True uses the key up, false lets it through to the
// focused control.
bool TQorPagePreview::handleCharacter(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape) {
    reject();
    return true;
  }
  const QString text = event->text();
  // Keys without a single character of text, and combinations with Ctrl or Alt such as copy and
  // paste, go to the control untouched.
  if (text.size() != 1 || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
    return false;
  }
  const QChar c = text.at(0);
  if (c == QLatin1Char('x')) {
    reject();
    return true;
  }
  if (c == QLatin1Char('e') || c == QLatin1Char('E')) {
    goToPage(pageCount());
    return true;
  }
  if (c == QLatin1Char('n') || c == QLatin1Char('N')) {
    // On the last page the key is still used up, but the page is not loaded and laid out again.
    if (page_ < pageCount()) {
      goToPage(page_ + 1);
    }
    return true;
  }
  if (c == QLatin1Char('p') || c == QLatin1Char('P')) {
    if (page_ > 1) {
      goToPage(page_ - 1);
    }
    return true;
  }
  // Only these reach the focused control; the other characters are swallowed.
  static const QString allowed = QStringLiteral("eEwWfFnNpP+-01234567890.\r\b");
  // A digit passes and can be typed into the page box, while a letter such as k is stopped. Tab,
  // Enter and Backspace are not printable and pass in any case.
  return c.isPrint() && !allowed.contains(c);
}

bool TQorPagePreview::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::Wheel && watched == scroll_->viewport()) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    // A turn of the wheel moves by 25 pixels whatever its size and stops at the ends of the page;
    // unlike the keys, it does not go on to the next page.
    scrollTo(scroll_->verticalScrollBar()->value() + (wheel->angleDelta().y() <= 0 ? 25 : -25));
    return true;
  }
  // isAncestorOf is false for objects that are not widgets and for widgets in a window of their
  // own, so their keys are not taken here.
  if (event->type() == QEvent::KeyPress && isAncestorOf(qobject_cast<QWidget*>(watched))) {
    auto* key = static_cast<QKeyEvent*>(event);
    return handleKey(key) || handleCharacter(key);
  }
  return QDialog::eventFilter(watched, event);
}

bool TQorPagePreview::PrintReport(bool noDialog)
{
  QorPrintJob job;
  job.noDialog = noDialog;
  job.duplex = duplex_->isChecked();
  std::unique_ptr<TQorInd> progress;
  // The indicator is made at the first page reported, after the printer has been chosen, so a
  // cancelled job shows none. The callback holds references to local variables and is valid only
  // while printJob runs.
  job.onPage = [&](int copy, int copies, int page, int pages) {
    if (!progress) {
      progress = std::make_unique<TQorInd>();
      progress->Start(QStringLiteral("Печат"), QString(), 0, pages, false);
      progress->Show();
    }
    const QString prefix = copies > 1 ? QStringLiteral("Копие %1 от %2 - ").arg(copy).arg(copies) : QString();
    const QString text = prefix + QStringLiteral("Страница %1 от %2").arg(page).arg(pages);
    progress->SetProgress(page);
    progress->SetAdditionalText(text);
    status_->showMessage(text);
    emit printProgress(text);
  };
  const bool printed = QorCurrentPrintSink().printJob(this, document_, job);
  // There is no indicator when no page was reported, as with a sink that uses the default
  // printJob.
  if (progress) {
    progress->Stop();
  }
  status_->clearMessage();
  return printed;
}

// True only when the file has been written. A cancelled name gives false without a message; a
// failure gives false after the message with its cause.
bool TQorPagePreview::SaveToPdf()
{
  const QorPdfNameChooser& chooser = Internal::QorPagePreviewImpl::chooserSlot();
  const QString suggested =
      options_.pdfDefaultName.isEmpty() ? QStringLiteral("Неозаглавен.pdf") : options_.pdfDefaultName;
  const QString name =
      chooser ? chooser(this, suggested) : Internal::QorPagePreviewImpl::dialogPdfName(this, suggested);
  if (name.isEmpty()) {
    return false;
  }
  // The file's folder is made when missing; a file that cannot be written is
  // reported, never left unsaid.
  const QString folder = QFileInfo(name).absolutePath();
  QString error;
  // mkpath also succeeds when the folder is already there, so an existing one goes straight on to
  // the writing.
  if (!QDir().mkpath(folder)) {
    error = QStringLiteral("Папката \"%1\" не може да бъде създадена.").arg(QDir::toNativeSeparators(folder));
  } else if (QorWritePdf(document_, name, &error)) {
    return true;
  }
  ShowErrorMsg(QStringLiteral("Файлът \"%1\" не е записан!").arg(QDir::toNativeSeparators(name)), error);
  return false;
}

// A modal preview blocks here until it is closed and is then deleted by this function. A modeless
// one returns at once and deletes itself on closing, so no pointer to it is given out.
void ShowQorPagePreview(const QorPageDocument& document, const QorPreviewOptions& options, QWidget* parent)
{
  auto* preview = new TQorPagePreview(document, options, parent);
  if (options.modal) {
    preview->setModal(true);
    if (options.maximised) {
      // The state is set before exec, since exec shows the window itself and returns only after it
      // has closed.
      preview->setWindowState(preview->windowState() | Qt::WindowMaximized);
    }
    preview->exec();
    delete preview;
    return;
  }
  preview->setAttribute(Qt::WA_DeleteOnClose);
  preview->setModal(false);
  if (options.maximised) {
    preview->showMaximized();
  } else {
    preview->show();
  }
}
