#include "QorPagePreview.h"

#include "QorDialogs.h"
#include "QorPageRender.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::QorPagePreviewImpl {

constexpr double kMmPerInch = 25.4;

QorPrintSink*& sinkSlot()
{
  static QorPrintSink* sink = nullptr;
  return sink;
}

QorPdfNameChooser& chooserSlot()
{
  static QorPdfNameChooser chooser;
  return chooser;
}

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
  const QorPageData* page = nullptr;
  int zoom = 100;
  double pixelsPerMm() const { return logicalDpiX() / kMmPerInch * zoom / 100.0; }
  QSize pageSize() const
  {
    if (!page) {
      return {};
    }
    return QSize(qRound(page->size.width() * pixelsPerMm()), qRound(page->size.height() * pixelsPerMm()));
  }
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
    painter.setClipRect(QRect(QPoint(0, 0), sheet.size()));
    QorRenderPage(painter, *page, pixelsPerMm());
  }
};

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

bool QorPrinterSink::printPages(QWidget* parent, const QorPageDocument& document)
{
  if (document.pages.isEmpty()) {
    return false;
  }
  QPrinter printer(QPrinter::HighResolution);
  TQorPrintDialog dialog(&printer, parent);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
  dialog.setMinMax(1, document.pageCount());
  dialog.setFromTo(1, document.pageCount());
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  int from = 0;
  int to = 0;
  if (printer.printRange() == QPrinter::PageRange) {
    from = printer.fromPage();
    to = printer.toPage();
  }
  return QorPrintPages(printer, document, from, to);
}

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

TQorPagePreview::TQorPagePreview(const QorPageDocument& document, const QorPreviewOptions& options, QWidget* parent)
    : QDialog(parent), document_(document), options_(options)
{
  using namespace Internal::QorPagePreviewImpl;
  setObjectName(QStringLiteral("FormMyPreview"));
  setWindowTitle(options.caption);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setWindowFlag(Qt::WindowMinimizeButtonHint, true);
  setMinimumSize(650, 548);
  resize(options.size);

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
  scroll_->setWidgetResizable(false);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(scroll_, 1);

  labelCount_->setText(QStringLiteral("от ") + QString::number(pageCount()));
  btnPrint_->setVisible(!options.disablePrintAndSave);
  btnPdf_->setVisible(!options.disablePrintAndSave);

  connect(btnFirst_, &QToolButton::clicked, this, [this] { goToPage(1); });
  connect(btnPrior_, &QToolButton::clicked, this, [this] { goToPage(page_ - 1); });
  connect(btnNext_, &QToolButton::clicked, this, [this] { goToPage(page_ + 1); });
  connect(btnLast_, &QToolButton::clicked, this, [this] { goToPage(pageCount()); });
  connect(editPage_, &QLineEdit::editingFinished, this, [this] {
    bool ok = false;
    const int n = editPage_->text().trimmed().toInt(&ok);
    goToPage(ok ? n : page_);
  });
  connect(cbZoom_, &QComboBox::currentIndexChanged, this, [this](int) { applyZoom(); });
  connect(btnPrint_, &QPushButton::clicked, this, [this] { PrintReport(); });
  connect(btnPdf_, &QPushButton::clicked, this, [this] { SaveToPdf(); });
  connect(btnExit_, &QPushButton::clicked, this, &QDialog::reject);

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
    const QSignalBlocker block(cbZoom_);
    cbZoom_->setCurrentIndex(item);
  }
  applyZoom();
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
  view->page = document_.pages.isEmpty() ? nullptr : &document_.pages.at(page_ - 1);
  editPage_->setText(QString::number(page_));
  btnFirst_->setEnabled(page_ > 1);
  btnPrior_->setEnabled(page_ > 1);
  btnNext_->setEnabled(page_ < pageCount());
  btnLast_->setEnabled(page_ < pageCount());
  view->relayout();
  view->update();
}

void TQorPagePreview::applyZoom()
{
  using namespace Internal::QorPagePreviewImpl;
  auto* view = static_cast<PageView*>(view_);
  const int item = cbZoom_->currentIndex();
  const QSizeF pageMm = document_.pages.isEmpty() ? QSizeF(210, 297) : document_.pages.at(page_ - 1).size;
  const double dpi = logicalDpiX();
  if (item == 0) {
    const int divisor = qRound(dpi * pageMm.width() / kMmPerInch);
    zoom_ = divisor == 0 ? 100 : 100 * (scroll_->width() - 22) / divisor;
  } else if (item >= 1 && item <= 10) {
    zoom_ = item * 10;
  } else if (item == 11) {
    zoom_ = 150;
  } else if (item == 12) {
    zoom_ = 200;
  } else {
    const int divisor = qRound(dpi * pageMm.height() / kMmPerInch);
    zoom_ = divisor == 0 ? 100 : 100 * scroll_->height() / divisor;
  }
  zoom_ = qMax(1, zoom_);
  view->zoom = zoom_;
  view->relayout();
  view->update();
}

void TQorPagePreview::resizeEvent(QResizeEvent* event)
{
  QDialog::resizeEvent(event);
  const int item = cbZoom_->currentIndex();
  if (item == 0 || item == 13) {
    applyZoom();
  }
}

bool TQorPagePreview::PrintReport() { return QorCurrentPrintSink().printPages(this, document_); }

bool TQorPagePreview::SaveToPdf()
{
  const QorPdfNameChooser& chooser = Internal::QorPagePreviewImpl::chooserSlot();
  const QString suggested =
      options_.pdfDefaultName.isEmpty() ? QStringLiteral("Untitled.pdf") : options_.pdfDefaultName;
  const QString name =
      chooser ? chooser(this, suggested) : Internal::QorPagePreviewImpl::dialogPdfName(this, suggested);
  if (name.isEmpty()) {
    return false;
  }
  return QorWritePdf(document_, name);
}

void ShowQorPagePreview(const QorPageDocument& document, const QorPreviewOptions& options, QWidget* parent)
{
  auto* preview = new TQorPagePreview(document, options, parent);
  if (options.modal) {
    preview->setModal(true);
    if (options.maximised) {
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
