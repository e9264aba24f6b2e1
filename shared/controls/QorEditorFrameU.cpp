/*
 * Runs a rich-text editor panel: a tool bar, an indent ruler, the text edit and a status bar
 * around one QTextDocument, which is loaded from and saved to a data set or a file. Buttons and
 * shortcuts change the document; its signals lead to refreshFromSelection, which writes caret
 * formatting back into the controls while updating_ keeps their handlers quiet. SetVisOptions
 * decides what is shown, then applyControlStates adds the read-only rules and tidies the
 * separators. Zoom alters the resolution the layout measures with, not the stored font sizes.
 * Saving tries the data set first and falls back to the file.
 */
#include "QorEditorFrameU.h"
#include "GlobalUFiles.h"

#include "DataSet.h"
#include "DosView.h"
#include "ExportFuncWrappers.h"
#include "GlobalUMessages.h"
#include "QorException.h"
#include "QorPagePreview.h"
#include "RtfText.h"

#include <QAbstractTextDocumentLayout>
#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::QorEditorFrameUImpl {

// Line ends become CRLF before encoding, so "a\nb" gives the four bytes 61 0D 0A 62. The replace
// works on a copy, so the caller's string keeps its single line feeds.
QByteArray windowsBytes(const QString& text)
{
  QStringEncoder encoder("windows-1251");
  return encoder.encode(QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

// The reverse of windowsBytes: decodes first, then folds each CRLF into the single line feed used
// inside the editor.
QString windowsText(const QByteArray& bytes)
{
  QStringDecoder decoder("windows-1251");
  return QString(decoder.decode(bytes)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Plain text kept in a blob: UTF-8 when it is valid UTF-8, else Windows-1251.
QString blobText(const QByteArray& bytes)
{
  // Stateless makes a sequence cut off at the end of the bytes count as an error instead of being
  // held for a next call. For example CF F0 is no valid UTF-8, so hasError sends it to the
  // Windows-1251 branch, which reads it as "Пр".
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  return utf8.hasError() ? windowsText(bytes) : text;
}

// Judges by the part after the last dot, in either case: "a.b.RTF" counts, a bare "rtf" has no
// suffix and does not.
bool isRtfName(const QString& name) { return QFileInfo(name).suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0; }

// No backward flag is ever set here, so searches built on these flags run towards the end of the
// document.
QTextDocument::FindFlags findFlags(const TQorEditorFrame::FindOptions& o)
{
  QTextDocument::FindFlags f;
  if (o.matchCase)
    f |= QTextDocument::FindCaseSensitively;
  if (o.wholeWord)
    f |= QTextDocument::FindWholeWords;
  return f;
}

// The percentages offered in ZoomBox. 100 has to stay in the list, because buildToolBar selects
// "100%" by its text and a text that is absent would leave another entry selected.
const int kZoomSteps[] = {500, 200, 150, 100, 75, 50, 25, 10};

// A device that only reports a resolution: the editor's layout measures
// every font, of explicit size or not, against it.
class ZoomDevice : public QPaintDevice {
public:
  // Pixels per inch reported to the layout. It must stay above zero, since metric divides by it;
  // SetZoom keeps it at 1 or more.
  int dpi = 96;
  // With no paint engine the device can be measured against but not painted on.
  QPaintEngine* paintEngine() const override { return nullptr; }

protected:
  int metric(PaintDeviceMetric metric) const override
  {
    switch (metric) {
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return dpi;
    case PdmWidth:
    case PdmHeight:
      return 1000;
    case PdmWidthMM:
    case PdmHeightMM:
      // Keeps the size in millimetres in step with the 1000 pixels and the dpi: at 96 dpi, 254000
      // / 960 gives 264 mm in whole numbers.
      return 1000 * 254 / (dpi * 10);
    case PdmNumColors:
      return 256;
    case PdmDepth:
      return 32;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      // Qt asks for the ratio as a fixed-point number here, so a ratio of 1 is returned as the
      // scale factor itself.
      return int(QPaintDevice::devicePixelRatioFScale());
    default:
      return 0;
    }
  }
};

// The pages of a document drawn as pictures on A4 pages of the page layer.
QorPageDocument pagesOf(const QTextDocument& source)
{
  constexpr double dpi = 150.0;
  constexpr double widthMm = 210.0, heightMm = 297.0, marginMm = 15.0;
  const auto px = [](double mm) { return mm / 25.4 * dpi; };
  // Works on a clone, because the page size and paint device set below would otherwise repaginate
  // the text the user is editing.
  std::unique_ptr<QTextDocument> doc(source.clone());
  // Without a paint device the layout does not measure against a ZoomDevice, so the editor's zoom
  // has no influence on the pages.
  doc->documentLayout()->setPaintDevice(nullptr);
  // The printable area in pixels: 210 - 2 * 15 = 180 mm by 267 mm, at 150 dpi about 1063 by 1577.
  // Setting it as the page size makes the document break its pages at exactly the height copied
  // below.
  const QSizeF body(px(widthMm - 2 * marginMm), px(heightMm - 2 * marginMm));
  doc->setPageSize(body);
  QorPageCanvas canvas;
  canvas.setPageSize(widthMm, heightMm);
  const int pages = std::max(1, doc->pageCount());
  for (int p = 0; p < pages; ++p) {
    if (p > 0)
      canvas.newPage();
    QImage image(body.toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The document is one tall strip with page p starting at p * body.height(). Shifting the
    // painter up by that amount brings the page to the top of the image, and the rectangle given
    // to drawContents, in document coordinates, clips away its neighbours.
    painter.translate(0, -p * body.height());
    doc->drawContents(&painter, QRectF(QPointF(0, p * body.height()), body));
    // The painter has to let go of the image before the image is handed to the canvas.
    painter.end();
    canvas.stretchDraw(image, QRectF(marginMm, marginMm, widthMm - 2 * marginMm, heightMm - 2 * marginMm));
  }
  return canvas.document();
}

} // namespace Internal::QorEditorFrameUImpl

using namespace Internal::QorEditorFrameUImpl;

// Takes (separator, visible) pairs in tool bar order and returns which items to show. A
// separator's own visible flag is ignored, so one hidden by an earlier call can come back once its
// neighbours do. Example: hidden button, separator, shown button, separator, hidden button,
// separator. The first pass drops the middle separator, the start pass the first and the end pass
// the last, leaving just the shown button.
std::vector<bool> TidyToolBarSeparators(const std::vector<std::pair<bool, bool>>& items)
{
  std::vector<bool> shown;
  for (const auto& [separator, visible] : items)
    shown.push_back(separator || visible);
  // A separator followed by another shown separator with only hidden items between.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].first)
      continue;
    // Looks for the next item still shown, skipping hidden buttons, so two separators with nothing
    // visible between them count as adjacent.
    std::size_t j = i + 1;
    while (j < items.size() && !shown[j])
      ++j;
    // The earlier of two adjacent separators goes, so the last one of a run survives this pass.
    if (j < items.size() && items[j].first)
      shown[i] = false;
  }
  // At the very start or end.
  for (std::size_t i = 0; i < items.size() && (items[i].first || !shown[i]); ++i)
    if (items[i].first)
      shown[i] = false;
  // The decrement happens inside the test, so the body sees indexes from size - 1 down to 0 and an
  // empty list is not entered, although the index is unsigned.
  for (std::size_t i = items.size(); i-- > 0 && (items[i].first || !shown[i]);)
    if (items[i].first)
      shown[i] = false;
  return shown;
}

// The order matters: the status labels and tool bar must exist before the editor's signals are
// connected, because refreshFromSelection and updateState use them without a null check.
// SetVisOptions comes last but for the refreshes, as it needs DosPrintAvailable and every option's
// action.
TQorEditorFrame::TQorEditorFrame(QWidget* parent) : QFrame(parent)
{
  setObjectName(QStringLiteral("QorEditorFrame"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  ToolBar = new QToolBar(this);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  layout->addWidget(ToolBar);
  Ruler = new TQorEditorRuler(this);
  Ruler->setObjectName(QStringLiteral("Ruler"));
  layout->addWidget(Ruler);
  RichEdit = new QTextEdit(this);
  RichEdit->setObjectName(QStringLiteral("RichEdit"));
  RichEdit->setAcceptRichText(true);
  RichEdit->document()->setDocumentMargin(6);
  RichEdit->installEventFilter(this);
  layout->addWidget(RichEdit, 1);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  for (std::size_t i = 0; i < StatusPanels.size(); ++i) {
    StatusPanels[i] = new QLabel(StatusBar);
    StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
    // The third label, the file name, gets the stretch and takes the width the other two leave.
    StatusBar->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
  }
  layout->addWidget(StatusBar);

  // The default file prompt. An empty result means the user cancelled, which Open and SaveAs test
  // for.
  AskFileName = [](QWidget* owner, bool save, const QString& current, bool* readOnly) {
    QFileDialog dialog(owner);
    dialog.setNameFilters({QStringLiteral("Rich Text Files (*.rtf)"), QStringLiteral("Text Files (*.txt)"),
                           QStringLiteral("All (*.*)")});
    dialog.setDirectory(QCoreApplication::applicationDirPath());
    if (save) {
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.selectFile(SaveDialogPath(current));
      // Filter 0 is RTF and filter 1 plain text, in the order of setNameFilters above; the suffix
      // of the current name picks between them.
      dialog.selectNameFilter(dialog.nameFilters().at(isRtfName(current) ? 0 : 1));
    } else {
      dialog.setFileMode(QFileDialog::ExistingFile);
      dialog.selectNameFilter(dialog.nameFilters().at(2));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return QString();
    // SaveAs passes a null pointer here, Open a real one. This prompt offers no read-only choice,
    // so it reports false.
    if (readOnly)
      *readOnly = false;
    return dialog.selectedFiles().first();
  };
  DosPrintAvailable = [] { return DosPrintCommandFound(); };

  buildToolBar();
  // The ruler works in points, the block format in pixels at 96 per inch, hence 4/3. The left
  // margin is where wrapped lines start, and the text indent shifts the first line relative to it.
  // With first = 36 and left = -18 the margin is 18 * 4/3 = 24 and the indent 24, so the first
  // line starts at 48 pixels, or 36 points.
  Ruler->OnIndentsChanged = [this](double first, double left) {
    QTextBlockFormat f;
    f.setLeftMargin((first + left) * 4.0 / 3.0);
    f.setTextIndent(-left * 4.0 / 3.0);
    QTextCursor c = RichEdit->textCursor();
    // Merging changes these two properties in each selected paragraph and leaves alignment and the
    // rest as they were.
    c.mergeBlockFormat(f);
    RichEdit->setFocus();
  };
  Ruler->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Ruler, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    QAction* line = menu.addAction(Ruler->ShowLine ? QStringLiteral("Скрий линията") : QStringLiteral("Покажи линията"));
    connect(line, &QAction::triggered, this, [this] {
      Ruler->ShowLine = !Ruler->ShowLine;
      Ruler->update();
    });
    menu.exec(Ruler->mapToGlobal(at));
  });

  connect(RichEdit, &QTextEdit::cursorPositionChanged, this, &TQorEditorFrame::refreshFromSelection);
  connect(RichEdit, &QTextEdit::currentCharFormatChanged, this, &TQorEditorFrame::refreshFromSelection);
  // Connected to the document itself, not the editor. It keeps working because loading fills the
  // existing document; giving RichEdit another document would lose this connection.
  connect(RichEdit->document(), &QTextDocument::modificationChanged, this, &TQorEditorFrame::updateState);

  // Must be set before any zoom is applied, since SetZoom puts baseFont_ back on the editor.
  baseFont_ = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  RichEdit->setFont(baseFont_);
  setFileName(QString::fromUtf8(Untitled));
  SetVisOptions(AllQorEditorVisOptions);
  refreshFromSelection();
  updateState();
}

// Members are destroyed before the QWidget base deletes its children, so the editor and its layout
// are still alive when zoomDevice_ goes.
TQorEditorFrame::~TQorEditorFrame()
{
  // The layout outlives the zoom device (the document goes with the widgets).
  RichEdit->document()->documentLayout()->setPaintDevice(nullptr);
  // Deleting the dialog takes it off the frame's child list, so the base destructor does not
  // delete it a second time.
  if (findDialog_)
    delete findDialog_;
}

// Creates the action and files it in OptionActions under its option, where the visibility and
// read-only code finds it. For a checkable button the check mark has already flipped when run is
// called, so handlers read the new state with isChecked.
QAction* TQorEditorFrame::addButton(TQorEditorVisOption option, const QString& hint, const std::function<void()>& run,
                                    bool checkable)
{
  QAction* a = ToolBar->addAction(hint);
  a->setToolTip(hint);
  a->setCheckable(checkable);
  a->setObjectName(QStringLiteral("Option%1").arg(int(option)));
  // triggered comes from a click or a trigger call, not from setChecked, so refreshing the check
  // marks does not run the commands.
  connect(a, &QAction::triggered, this, [this, run] {
    if (!updating_)
      run();
  });
  OptionActions[std::size_t(option)] = a;
  return a;
}

// The order of the calls is the order on the bar. SetVisOptions indexes every option from
// uevoNewFile upwards, so a new option needs an action here or its slot will be dereferenced
// empty.
void TQorEditorFrame::buildToolBar()
{
  const auto separator = [this] { separators_.push_back(ToolBar->addSeparator()); };
  addButton(uevoNewFile, QStringLiteral("Създаване на нов файл"), [this] { New(); });
  addButton(uevoOpenFile, QStringLiteral("Отваряне на съществуващ файл"), [this] { Open(); });
  QAction* save = addButton(uevoSaveFile, QStringLiteral("Запис на файл"), [this] { Save(); });
  auto* saveMenu = new QMenu(this);
  SaveAsAction = saveMenu->addAction(QStringLiteral("Запис на файл като..."));
  connect(SaveAsAction, &QAction::triggered, this, [this] { SaveAs(); });
  save->setMenu(saveMenu);
  addButton(uevoPrintFile, QStringLiteral("Печат на файл"), [this] { Print(); });
  addButton(uevoPrintDosFile, QStringLiteral("Визуализация в DOS формат"), [this] { DosPrint(); });
  addButton(uevoPrintPreview, QStringLiteral("Преглед на печат"), [this] { PrintPreview(); });
  separator();
  addButton(uevoCut, QStringLiteral("Изрязване"), [this] { RichEdit->cut(); });
  addButton(uevoCopy, QStringLiteral("Копиране"), [this] { RichEdit->copy(); });
  addButton(uevoPaste, QStringLiteral("Поставяне"), [this] { RichEdit->paste(); });
  separator();
  addButton(uevoFind, QStringLiteral("Търсене/Заместване"), [this] { ShowFindDialog(); });
  separator();
  addButton(uevoUndo, QStringLiteral("Стъпка назад"), [this] { RichEdit->undo(); });
  addButton(uevoRedo, QStringLiteral("Стъпка напред"), [this] { RichEdit->redo(); });
  separator();
  ZoomBox = new QComboBox(ToolBar);
  ZoomBox->setObjectName(QStringLiteral("ZoomBox"));
  ZoomBox->setToolTip(QStringLiteral("Мащаб"));
  for (int z : kZoomSteps)
    ZoomBox->addItem(QStringLiteral("%1%").arg(z));
  ZoomBox->setCurrentText(QStringLiteral("100%"));
  connect(ZoomBox, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    // currentTextChanged also fires when code changes the box. SetZoom writes the box back under
    // updating_, which keeps it from calling itself again. The last character is the percent sign,
    // so "150%" yields 150.
    if (!updating_)
      SetZoom(text.left(text.size() - 1).toInt());
  });
  // A widget on a tool bar is shown and hidden through the action addWidget returns, which is why
  // that action is stored rather than the box.
  OptionActions[uevoZoom] = ToolBar->addWidget(ZoomBox);
  separator();
  addButton(uevoFontButton, QStringLiteral("Настройка на шрифт"), [this] {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, RichEdit->currentFont(), this);
    if (ok)
      mergeFormat([&](QTextCharFormat& f) { f.setFont(font); });
  });
  FontNameBox = new QComboBox(ToolBar);
  FontNameBox->setObjectName(QStringLiteral("FontNameBox"));
  FontNameBox->setToolTip(QStringLiteral("Име на шрифт"));
  QStringList families = QFontDatabase::families();
  families.sort(Qt::CaseInsensitive);
  FontNameBox->addItems(families);
  connect(FontNameBox, &QComboBox::textActivated, this, [this](const QString& family) {
    if (!updating_)
      mergeFormat([&](QTextCharFormat& f) { f.setFontFamilies({family}); });
  });
  OptionActions[uevoFontName] = ToolBar->addWidget(FontNameBox);
  FontSizeBox = new QSpinBox(ToolBar);
  FontSizeBox->setObjectName(QStringLiteral("FontSizeBox"));
  FontSizeBox->setToolTip(QStringLiteral("Размер на шрифт"));
  FontSizeBox->setRange(0, 72);
  connect(FontSizeBox, &QSpinBox::valueChanged, this, [this](int size) {
    // valueChanged fires for setValue too. Without this guard, moving the caret would write the
    // displayed size into the text.
    if (updating_)
      return;
    // Zero, the bottom of the range, is not applied as a size; the refresh puts the real size of
    // the selection back in the box.
    if (size <= 0) {
      refreshFromSelection();
      return;
    }
    mergeFormat([&](QTextCharFormat& f) { f.setFontPointSize(size); });
  });
  OptionActions[uevoFontSize] = ToolBar->addWidget(FontSizeBox);
  FontColorBox = new QComboBox(ToolBar);
  FontColorBox->setObjectName(QStringLiteral("FontColorBox"));
  FontColorBox->setToolTip(QStringLiteral("Цвят на шрифт"));
  for (const QString& name : QColor::colorNames())
    FontColorBox->addItem(name, QColor::fromString(name));
  connect(FontColorBox, &QComboBox::activated, this, [this](int index) {
    const QColor color = FontColorBox->itemData(index).value<QColor>();
    mergeFormat([&](QTextCharFormat& f) { f.setForeground(color); });
  });
  OptionActions[uevoFontColor] = ToolBar->addWidget(FontColorBox);
  QAction* background = addButton(uevoBckgrndClr, QStringLiteral("Цвят на фона"), [this] {
    const QColor color = QColorDialog::getColor(Qt::white, this);
    if (color.isValid())
      mergeFormat([&](QTextCharFormat& f) { f.setBackground(color); });
  });
  auto* backgroundMenu = new QMenu(this);
  ClearBackgroundAction = backgroundMenu->addAction(QStringLiteral("Изчисти избрания цвят"));
  // A merge can overwrite a property but not remove one, so the colour is cleared by laying an
  // empty brush over it.
  connect(ClearBackgroundAction, &QAction::triggered, this,
          [this] { mergeFormat([](QTextCharFormat& f) { f.setBackground(Qt::NoBrush); }); });
  background->setMenu(backgroundMenu);
  separator();
  addButton(uevoBold, QStringLiteral("Удебелено"), [this] {
    const bool on = OptionActions[uevoBold]->isChecked();
    mergeFormat([on](QTextCharFormat& f) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
  }, true);
  addButton(uevoItalic, QStringLiteral("Наклонено"), [this] {
    const bool on = OptionActions[uevoItalic]->isChecked();
    mergeFormat([on](QTextCharFormat& f) { f.setFontItalic(on); });
  }, true);
  addButton(uevoUnderline, QStringLiteral("Подчертано"), [this] {
    const bool on = OptionActions[uevoUnderline]->isChecked();
    mergeFormat([on](QTextCharFormat& f) { f.setFontUnderline(on); });
  }, true);
  separator();
  // The three buttons are independent check boxes, so clicking the active one would uncheck it. An
  // alignment change need not move the caret, so the refresh is called by hand to mark the button
  // that matches the paragraph.
  const auto align = [this](Qt::Alignment a) {
    RichEdit->setAlignment(a);
    RichEdit->setFocus();
    refreshFromSelection();
  };
  addButton(uevoLeft, QStringLiteral("Ляво подравнено"), [align] { align(Qt::AlignLeft); }, true);
  addButton(uevoCenter, QStringLiteral("Центрирано"), [align] { align(Qt::AlignHCenter); }, true);
  addButton(uevoRight, QStringLiteral("Дясно подравнено"), [align] { align(Qt::AlignRight); }, true);
  separator();
  addButton(uevoBullets, QStringLiteral("Точки"), [this] {
    QTextCursor c = RichEdit->textCursor();
    if (QTextList* list = c.currentList()) {
      // The format is saved first because QTextList::remove adds the list's indent to the
      // paragraph. Writing back the saved copy, with its list link cut by the index -1, restores
      // the old indent.
      QTextBlockFormat f = c.blockFormat();
      f.setObjectIndex(-1);
      list->remove(c.block());
      c.setBlockFormat(f);
    } else {
      c.createList(QTextListFormat::ListDisc);
    }
    RichEdit->setFocus();
  }, true);
  separator();
  addButton(uevoWordWrap, QStringLiteral("WordWrap"), [this] { SetWordWrap(OptionActions[uevoWordWrap]->isChecked()); },
            true);
  // Matches QTextEdit's own starting mode, which wraps at the widget's width.
  OptionActions[uevoWordWrap]->setChecked(true);
}

// The change fills an empty format, so just the properties it sets reach the text: making a mixed
// selection bold keeps its various fonts and colours. With no selection the format applies to what
// is typed next. Focus returns to the editor so typing can go on.
void TQorEditorFrame::mergeFormat(const std::function<void(QTextCharFormat&)>& change)
{
  QTextCharFormat f;
  change(f);
  RichEdit->mergeCurrentCharFormat(f);
  RichEdit->setFocus();
}

// Copies the formatting at the caret into the tool bar and ruler. updating_ is held throughout
// because some of these setters emit the same signals as a user's change, and would then write the
// values back into the text.
void TQorEditorFrame::refreshFromSelection()
{
  updating_ = true;
  const QTextCharFormat f = RichEdit->currentCharFormat();
  const QTextCursor c = RichEdit->textCursor();
  OptionActions[uevoBold]->setChecked(f.fontWeight() >= QFont::Bold);
  OptionActions[uevoItalic]->setChecked(f.fontItalic());
  OptionActions[uevoUnderline]->setChecked(f.fontUnderline());
  OptionActions[uevoBullets]->setChecked(c.currentList() != nullptr);
  const QFont font = RichEdit->currentFont();
  // A font sized in pixels reports a point size of -1; the base font's size is shown for it. The
  // box holds whole numbers, so 10.5 shows as 10.
  FontSizeBox->setValue(int(font.pointSizeF() > 0 ? font.pointSizeF() : baseFont_.pointSizeF()));
  FontNameBox->setCurrentText(font.family());
  const Qt::Alignment a = RichEdit->alignment();
  // Left is whatever is neither centred nor right, so a justified paragraph also marks this
  // button.
  OptionActions[uevoLeft]->setChecked(!(a & (Qt::AlignHCenter | Qt::AlignRight)));
  OptionActions[uevoCenter]->setChecked(a & Qt::AlignHCenter);
  OptionActions[uevoRight]->setChecked(a & Qt::AlignRight);
  const QTextBlockFormat b = c.blockFormat();
  // The inverse of the conversion in OnIndentsChanged: margin 24 and indent 24 give 48 * 3/4 = 36
  // for the first line and -18 for the rest.
  const double first = (b.leftMargin() + b.textIndent()) * 3.0 / 4.0;
  Ruler->SetIndents(first, -b.textIndent() * 3.0 / 4.0);
  updating_ = false;
  updateCaret();
}

// Counts lines as they appear on screen, wrapped ones included. If the first paragraph takes 3
// lines and the caret is on the second line of the next, line is 3 + 1 = 4 and the panel shows 5.
// It walks the paragraphs before the caret on each move, so its cost grows with the document.
void TQorEditorFrame::updateCaret()
{
  const QTextCursor c = RichEdit->textCursor();
  const QTextBlock block = c.block();
  int line = 0;
  // A paragraph not laid out yet has no lines; it still counts as one.
  for (QTextBlock b = RichEdit->document()->begin(); b.isValid() && b != block; b = b.next())
    line += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
  int column = c.positionInBlock();
  if (block.layout()) {
    const QTextLine textLine = block.layout()->lineForTextPosition(c.positionInBlock());
    if (textLine.isValid()) {
      line += textLine.lineNumber();
      // Turns the position in the paragraph into one in the wrapped line: position 50 in a line
      // starting at 42 gives 8, shown as column 9.
      column -= textLine.textStart();
    }
  }
  StatusPanels[0]->setText(QString::asprintf("Линия: %4d    Колона: %3d", line + 1, column + 1));
}

// Read-only takes precedence over modified when both hold.
void TQorEditorFrame::updateState()
{
  StatusPanels[1]->setText(ReadOnly()    ? QStringLiteral("Само за четене")
                           : Modified()  ? QStringLiteral("Модифициран")
                                         : QString());
}

void TQorEditorFrame::updateFileName()
{
  // The file name is left blank while a data set is attached, because Save then writes to the
  // fields and not to a file.
  StatusPanels[2]->setText(DataSetAttached() ? QString() : QStringLiteral("Файл: ") + fileName_);
}

void TQorEditorFrame::setFileName(const QString& name)
{
  fileName_ = name;
  updateFileName();
}

// Stores the binding and loads nothing; LoadFromDataFieldRTF brings the text in.
void TQorEditorFrame::SetDataSet(DataSet* dataSet, const QString& dataField, const QString& dataFieldRTF)
{
  dataSet_ = dataSet;
  dataField_ = dataField;
  dataFieldRTF_ = dataFieldRTF;
  updateFileName();
}

// One of the two fields existing in an active data set is enough. SaveChangesToDB uses this to
// choose between data set and file.
bool TQorEditorFrame::DataSetAttached() const
{
  return dataSet_ && dataSet_->active() &&
         ((!dataField_.isEmpty() && dataSet_->findField(dataField_)) ||
          (!dataFieldRTF_.isEmpty() && dataSet_->findField(dataFieldRTF_)));
}

void TQorEditorFrame::SetVisOptions(TQorEditorVisOptions options)
{
  visOptions_ = options;
  ToolBar->setVisible(options & VisOpt(uevoToolBar));
  Ruler->setVisible(options & VisOpt(uevoRuler));
  // The tool bar and ruler are widgets of their own and were handled above; from uevoNewFile on,
  // each option's number is both its bit and its index in OptionActions.
  for (int o = uevoNewFile; o < QorEditorVisOptionCount; ++o) {
    bool show = options & (1u << o);
    // This button also needs DosPrintAvailable to be set and to answer true, whatever the options
    // say.
    if (o == uevoPrintDosFile)
      show = show && DosPrintAvailable && DosPrintAvailable();
    OptionActions[std::size_t(o)]->setVisible(show);
  }
  // Comes last because it may hide more buttons, and the separators depend on the final result.
  applyControlStates();
}

// The commands that change the text or replace it. Copy, find, save, printing, zoom and word wrap
// are left out, so they stay usable in read-only mode.
std::vector<QAction*> TQorEditorFrame::editingControls() const
{
  std::vector<QAction*> out;
  for (TQorEditorVisOption o : {uevoNewFile, uevoOpenFile, uevoCut, uevoPaste, uevoUndo, uevoRedo, uevoFontButton,
                                uevoFontName, uevoFontSize, uevoFontColor, uevoBckgrndClr, uevoBold, uevoItalic,
                                uevoUnderline, uevoLeft, uevoCenter, uevoRight, uevoBullets})
    out.push_back(OptionActions[std::size_t(o)]);
  return out;
}

void TQorEditorFrame::applyControlStates()
{
  const bool readOnly = ReadOnly();
  for (QAction* a : editingControls()) {
    a->setEnabled(!readOnly);
    if (readOnly && hideDisabled_)
      a->setVisible(false);
  }
  Ruler->setEnabled(!readOnly);
  if (readOnly && hideDisabled_)
    Ruler->setVisible(false);
  std::vector<std::pair<bool, bool>> items;
  const QList<QAction*> actions = ToolBar->actions();
  // isVisible on an action reports its own flag, not whether it is on screen, so this works before
  // the frame is first shown.
  for (QAction* a : actions)
    items.emplace_back(a->isSeparator(), a->isVisible());
  // Must run after the hiding above. The result has one entry per action in the same order, which
  // lets the loop below share the index.
  const std::vector<bool> shown = TidyToolBarSeparators(items);
  for (qsizetype i = 0; i < actions.size(); ++i)
    if (actions[i]->isSeparator())
      actions[i]->setVisible(shown[std::size_t(i)]);
  updateState();
}

bool TQorEditorFrame::ReadOnly() const { return RichEdit->isReadOnly(); }

void TQorEditorFrame::SetReadOnly(bool readOnly)
{
  RichEdit->setReadOnly(readOnly);
  applyControlStates();
}

void TQorEditorFrame::SetHideDisabledControls(bool hide)
{
  hideDisabled_ = hide;
  applyControlStates();
}

bool TQorEditorFrame::WordWrap() const { return RichEdit->lineWrapMode() != QTextEdit::NoWrap; }

// Reached from the button and from code alike, so the check mark is set here to agree in both
// cases.
void TQorEditorFrame::SetWordWrap(bool on)
{
  RichEdit->setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  updating_ = true;
  OptionActions[uevoWordWrap]->setChecked(on);
  updating_ = false;
  ApplyZoom();
}

// Scales the view by changing the dpi the layout measures with; font sizes in the document stay as
// they are and are saved unscaled. At 96 dpi and 150 percent the device reports 144, so a 12 point
// font is laid out at 24 pixels instead of 16. Zero or less means 100.
void TQorEditorFrame::SetZoom(int percent)
{
  zoom_ = percent <= 0 ? 100 : percent;
  RichEdit->setFont(baseFont_);
  // One device is kept and its dpi altered, so the pointer held by the layout stays valid from one
  // zoom to the next.
  if (!zoomDevice_)
    zoomDevice_ = std::make_unique<ZoomDevice>();
  auto* device = static_cast<ZoomDevice*>(zoomDevice_.get());
  device->dpi = std::max(1, qRound(RichEdit->logicalDpiY() * zoom_ / 100.0));
  QTextDocument* document = RichEdit->document();
  document->documentLayout()->setPaintDevice(device);
  // Changing a number inside the device tells the layout nothing, so the whole text is marked
  // dirty to have it measured again.
  document->markContentsDirty(0, document->characterCount());
  updating_ = true;
  // Selects by text, so a percentage outside kZoomSteps is applied while the box keeps its
  // previous entry.
  ZoomBox->setCurrentText(QStringLiteral("%1%").arg(zoom_));
  updating_ = false;
}

void TQorEditorFrame::SetEditorFont(const QFont& font)
{
  baseFont_ = font;
  ApplyZoom();
  QTextCharFormat f;
  f.setFont(font);
  RichEdit->mergeCurrentCharFormat(f);
}

bool TQorEditorFrame::Modified() const { return RichEdit->document()->isModified(); }

// modificationChanged fires just when the flag flips, so the panel is refreshed directly as well.
void TQorEditorFrame::SetModified(bool modified)
{
  RichEdit->document()->setModified(modified);
  updateState();
}

// Accepts RTF source or plain text. RTF that cannot be read falls through to setPlainText, so its
// source appears as text. The modified flag is not cleared here; LoadFromDataFieldRTF does that
// after its call.
void TQorEditorFrame::SetText(const QString& text)
{
  if (text.isEmpty())
    RichEdit->clear();
  else if (!(LooksLikeRtf(text.toLatin1()) && RtfToDocument(windowsBytes(text), *RichEdit->document())))
    RichEdit->setPlainText(text);
  // The handler sees the new content, but the right margins are cleared and the caret moved to the
  // start afterwards, so a caret position it sets is lost.
  if (OnSetText)
    OnSetText();
  ApplyZoom();
  QTextCursor all(RichEdit->document());
  all.select(QTextCursor::Document);
  QTextBlockFormat f;
  f.setRightMargin(0);
  all.mergeBlockFormat(f);
  QTextCursor start(RichEdit->document());
  RichEdit->setTextCursor(start);
  RichEdit->ensureCursorVisible();
}

QString TQorEditorFrame::Text() const { return RichEdit->toPlainText(); }

void TQorEditorFrame::LoadFromDataFieldRTF()
{
  if (dataSet_ && dataSet_->active() && !dataFieldRTF_.isEmpty())
    if (Field* f = dataSet_->findField(dataFieldRTF_)) {
      // A blob is taken byte for byte, a string field as UTF-8, so that one prefix test serves
      // both. Content without the RTF prefix goes through SetText, blobs after blobText has
      // settled their encoding.
      const QByteArray blob = isBlobType(f->dataType()) ? f->asBytes() : f->asString().toUtf8();
      if (!blob.startsWith("{\\rtf"))
        SetText(isBlobType(f->dataType()) ? blobText(blob) : f->asString());
      else if (RtfToDocument(blob, *RichEdit->document()))
        ApplyZoom();
    }
  // Loading edits the document and would leave it marked as changed. The flag is cleared even when
  // there was no field to read.
  SetModified(false);
}

// True means the data set is responsible, even if nothing needed writing; false means none is
// attached, and Save goes on to the file.
bool TQorEditorFrame::SaveChangesToDB()
{
  if (!DataSetAttached())
    return false;
  if (dataSet_->isEmpty() || ReadOnly() || !Modified())
    return true;
  // A data set already being edited or filled with a new record is left in that state.
  if (dataSet_->state() == DataSetState::Browse)
    dataSet_->edit();
  if (Field* rtf = dataFieldRTF_.isEmpty() ? nullptr : dataSet_->findField(dataFieldRTF_)) {
    const QByteArray bytes = DocumentToRtf(*RichEdit->document());
    if (isBlobType(rtf->dataType()))
      rtf->setAsBytes(bytes);
    else
      rtf->setAsString(QString::fromLatin1(bytes));
  }
  // Not an alternative to the field above: when both exist, both are written, so the plain copy
  // follows the rich one.
  if (Field* text = dataField_.isEmpty() ? nullptr : dataSet_->findField(dataField_))
    text->setAsString(Text());
  dataSet_->post();
  // Comes after post, so if post throws, the text still counts as modified.
  SetModified(false);
  return true;
}

// The keyboard shortcuts call New, Open and Save directly; this test makes a hidden or disabled
// button block its shortcut too.
bool TQorEditorFrame::commandAllowed(TQorEditorVisOption option) const
{
  const QAction* a = OptionActions[std::size_t(option)];
  return a->isVisible() && a->isEnabled();
}

void TQorEditorFrame::New()
{
  if (!commandAllowed(uevoNewFile))
    return;
  setFileName(QString::fromUtf8(Untitled));
  RichEdit->clear();
  SetModified(false);
}

void TQorEditorFrame::Open()
{
  // The permission is tested first, so no question about unsaved text appears when opening is not
  // allowed.
  if (!commandAllowed(uevoOpenFile) || !CheckFileSave())
    return;
  bool readOnly = false;
  const QString name = AskFileName(this, false, fileName_, &readOnly);
  if (name.isEmpty())
    return;
  if (LoadFile(name)) {
    RichEdit->setFocus();
    if (readOnly)
      SetReadOnly(true);
  }
}

bool TQorEditorFrame::LoadFile(const QString& fileName)
{
  QFile file(fileName);
  // Fails before the document is touched, so the present text and file name survive.
  if (!file.open(QIODevice::ReadOnly)) {
    MessageDlgQor(QStringLiteral("Файлът \"%1\" не може да бъде отворен!").arg(fileName), mtError, mbOK, 0, mrOk);
    return false;
  }
  const QByteArray bytes = file.readAll();
  if (!(LooksLikeRtf(bytes) && RtfToDocument(bytes, *RichEdit->document())))
    RichEdit->setPlainText(windowsText(bytes));
  ApplyZoom();
  // An absolute path keeps a later Save on the same file even if the working directory changes.
  setFileName(QFileInfo(fileName).absoluteFilePath());
  SetModified(false);
  return true;
}

// The suffix alone picks the format: "notes.RTF" gets RTF, while "notes.txt" or "notes" gets plain
// Windows-1251 text without formatting. A failure is thrown, so the callers do not reach the steps
// that clear the modified flag or take over the new name.
void TQorEditorFrame::WriteFile(const QString& fileName)
{
  const QByteArray bytes = isRtfName(fileName) ? DocumentToRtf(*RichEdit->document()) : windowsBytes(Text());
  if (!WriteWholeFile(fileName, bytes))
    throw EQorException(QStringLiteral("Файлът \"%1\" не може да бъде записан!").arg(fileName));
}

// Tries the data set, then asks for a name if the text has none, then writes the known file. False
// means nothing was saved, which CheckFileSave passes on.
bool TQorEditorFrame::Save()
{
  if (!commandAllowed(uevoSaveFile))
    return false;
  if (SaveChangesToDB())
    return true;
  if (fileName_ == QString::fromUtf8(Untitled))
    return SaveAs();
  WriteFile(fileName_);
  SetModified(false);
  return true;
}

bool TQorEditorFrame::SaveAs()
{
  const QString name = AskFileName(this, true, fileName_, nullptr);
  if (name.isEmpty())
    return false;
  if (QFileInfo::exists(name) &&
      MessageDlgQor(QStringLiteral("Да се презапише ли %1 ?").arg(name), mtConfirmation, mbYes | mbNo | mbCancel, 0, mbNo,
                    mrYes) != mrYes)
    return false;
  WriteFile(name);
  setFileName(QFileInfo(name).absoluteFilePath());
  SetModified(false);
  return true;
}

// True means the caller may discard the text. After Yes the answer is Save's own, so cancelling
// the file prompt there stops Open as well.
bool TQorEditorFrame::CheckFileSave()
{
  if (!Modified())
    return true;
  switch (MessageDlgQor(QStringLiteral("Запис на промените в %1?").arg(fileName_), mtConfirmation,
                        mbYes | mbNo | mbCancel, 0, mrNo)) {
  case mrYes:
    return Save();
  case mrNo:
    return true;
  default:
    return false;
  }
}

void TQorEditorFrame::Print()
{
  // The job titled with the file's name (the printer's queue shows it, a
  // print to a file proposes it).
  QorPrintJob job;
  job.title = QFileInfo(fileName_).fileName();
  QorCurrentPrintSink().printJob(this, pagesOf(*RichEdit->document()), job);
}

void TQorEditorFrame::PrintPreview()
{
  // The base colour is made white for the preview and put back once ShowPrintPreview returns.
  const QPalette old = RichEdit->palette();
  QPalette white = old;
  white.setColor(QPalette::Base, Qt::white);
  RichEdit->setPalette(white);
  ShowPrintPreview(RichEdit);
  RichEdit->setPalette(old);
}

// Sends the plain text with CRLF line ends; fonts, colours and alignment do not go along.
void TQorEditorFrame::DosPrint()
{
  QString error;
  if (!StartDosPrint(windowsBytes(Text()), &error))
    MessageDlgQor(error, mtError, mbOK, 0, mrOk);
}

// Applies when a data set is attached: reloading the field is what drops the edits. For a file the
// call does nothing.
void TQorEditorFrame::CancelChanges()
{
  if (DataSetAttached() && Modified() &&
      MessageDlgQor(QStringLiteral("Сигурни ли сте, че желаете да откажете направените промени?"), mtConfirmation,
                    mbYes | mbNo, 0, mbNo, mrYes) == mrYes)
    LoadFromDataFieldRTF();
}

bool TQorEditorFrame::FindNext(const QString& text, FindOptions options, bool userStarted)
{
  if (text.isEmpty())
    return false;
  QTextCursor from = RichEdit->textCursor();
  // QTextDocument::find starts behind a selection. Collapsing the cursor to the selection's start
  // lets the current hit match again: in "ab ab" with the first "ab" selected, this finds 0 to 2
  // again, while a user's search goes on to 3 to 5.
  if (!userStarted)
    from.setPosition(from.selectionStart());
  const QTextCursor hit = RichEdit->document()->find(text, from, findFlags(options));
  if (hit.isNull()) {
    // Only a search the user asked for reports a miss. It ends at the end of the document and does
    // not wrap round.
    if (userStarted)
      MessageDlgQor(QStringLiteral("\"%1\" не е намерен").arg(text), mtInformation, mbOK, 0, mrOk);
    return false;
  }
  RichEdit->setTextCursor(hit);
  RichEdit->setFocus();
  return true;
}

void TQorEditorFrame::Replace(const QString& text, const QString& replacement, FindOptions options)
{
  if (ReadOnly()) {
    MessageDlgQor(QStringLiteral("Има ограничение \"Само за четене\"!"), mtWarning, mbOK, 0, mrOk);
    return;
  }
  QTextCursor c = RichEdit->textCursor();
  // Replaces just when the selection is the searched text, so the first press usually finds a hit
  // and the next one replaces it and moves on.
  if (c.hasSelection() && c.selectedText().compare(text, Qt::CaseInsensitive) == 0) {
    c.insertText(replacement);
    // The cursor now stands behind the replacement, so FindNext does not look inside the inserted
    // text.
    RichEdit->setTextCursor(c);
  }
  FindNext(text, options, true);
}

// Returns -1 when nothing was attempted (read-only, empty text or refused), otherwise the number
// of replacements, which may be 0.
int TQorEditorFrame::ReplaceAll(const QString& text, const QString& replacement, FindOptions options)
{
  if (ReadOnly()) {
    MessageDlgQor(QStringLiteral("Има ограничение \"Само за четене\"!"), mtWarning, mbOK, 0, mrOk);
    return -1;
  }
  if (text.isEmpty() ||
      MessageDlgQor(QStringLiteral("Сигурни ли сте, че желаете да заместите \"%1\" с \"%2\"?").arg(text, replacement),
                    mtConfirmation, mbYes | mbNo, 0, mbNo, mrYes) != mrYes)
    return -1;
  const QTextCursor before = RichEdit->textCursor();
  const int anchor = before.anchor(), position = before.position();
  int count = 0;
  QTextCursor edit(RichEdit->document());
  // Groups the replacements into one undo step.
  edit.beginEditBlock();
  QTextCursor hit = RichEdit->document()->find(text, 0, findFlags(options));
  while (!hit.isNull() && hit.selectedText().compare(text, Qt::CaseInsensitive) == 0) {
    hit.insertText(replacement);
    ++count;
    // The search continues behind the inserted text, so replacing "a" with "aa" ends: "aba"
    // becomes "aabaa" with a count of 2.
    hit = RichEdit->document()->find(text, hit, findFlags(options));
  }
  edit.endEditBlock();
  QTextCursor restored(RichEdit->document());
  // characterCount includes the closing paragraph mark, so the last valid position is one less: 3
  // for "abc". The old positions are capped to it because the text may have become shorter.
  const int end = RichEdit->document()->characterCount() - 1;
  restored.setPosition(std::min(anchor, end));
  restored.setPosition(std::min(position, end), QTextCursor::KeepAnchor);
  RichEdit->setTextCursor(restored);
  MessageDlgQor(QStringLiteral("Заместени са %1 съвпадения.").arg(count), mtInformation, mbOK, 0, mrOk);
  return count;
}

// The dialog is built on first use and then kept, so the replacement text and check boxes survive
// closing it. It is not modal, and the search text is refilled from the selection at each call.
void TQorEditorFrame::ShowFindDialog()
{
  if (!findDialog_) {
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("FindDialog"));
    dialog->setWindowTitle(QStringLiteral("Търсене/Заместване"));
    auto* grid = new QGridLayout(dialog);
    findText_ = new QLineEdit(dialog);
    findText_->setObjectName(QStringLiteral("FindText"));
    replaceText_ = new QLineEdit(dialog);
    replaceText_->setObjectName(QStringLiteral("ReplaceText"));
    matchCase_ = new QCheckBox(QStringLiteral("Главни/малки букви"), dialog);
    matchCase_->setObjectName(QStringLiteral("MatchCase"));
    wholeWord_ = new QCheckBox(QStringLiteral("Цели думи"), dialog);
    wholeWord_->setObjectName(QStringLiteral("WholeWord"));
    grid->addWidget(new QLabel(QStringLiteral("Търси:"), dialog), 0, 0);
    grid->addWidget(findText_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Замести с:"), dialog), 1, 0);
    grid->addWidget(replaceText_, 1, 1);
    grid->addWidget(matchCase_, 2, 1);
    grid->addWidget(wholeWord_, 3, 1);
    auto* buttons = new QVBoxLayout;
    const auto button = [&](const char* name, const QString& caption, const std::function<void()>& run) {
      auto* b = new QPushButton(caption, dialog);
      b->setObjectName(QLatin1String(name));
      // Otherwise Enter in one of the text fields would press a button.
      b->setAutoDefault(false);
      connect(b, &QPushButton::clicked, this, run);
      buttons->addWidget(b);
    };
    // Read at each click, so changes to the check boxes take effect at once.
    const auto options = [this] { return FindOptions{matchCase_->isChecked(), wholeWord_->isChecked()}; };
    button("BtnFindNext", QStringLiteral("Търси следващ"), [=, this] { FindNext(findText_->text(), options(), true); });
    button("BtnReplace", QStringLiteral("Замести"),
           [=, this] { Replace(findText_->text(), replaceText_->text(), options()); });
    button("BtnReplaceAll", QStringLiteral("Замести всички"),
           [=, this] { ReplaceAll(findText_->text(), replaceText_->text(), options()); });
    button("BtnClose", QStringLiteral("Затвори"), [dialog] { dialog->close(); });
    grid->addLayout(buttons, 0, 2, 4, 1);
    findDialog_ = dialog;
  }
  findText_->setText(RichEdit->textCursor().selectedText());
  findDialog_->show();
  findDialog_->raise();
}

// A message covers the normal status labels until it is cleared, so an empty hint brings them
// back.
void TQorEditorFrame::ShowHint(const QString& hint)
{
  if (hint.isEmpty()) {
    StatusBar->clearMessage();
    return;
  }
  StatusBar->showMessage(hint);
}

// Sees RichEdit's key presses before the editor does. Returning true consumes the key, so the
// editor does not act on it a second time.
bool TQorEditorFrame::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == RichEdit && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Drops other flags, such as the keypad one, so that the exact comparisons below hold.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
      CancelChanges();
      return true;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key->key() == Qt::Key_Z) {
      RichEdit->redo();
      return true;
    }
    if (mods == Qt::ControlModifier) {
      switch (key->key()) {
      case Qt::Key_C:
        RichEdit->copy();
        return true;
      case Qt::Key_X:
        RichEdit->cut();
        return true;
      case Qt::Key_V:
        RichEdit->paste();
        return true;
      case Qt::Key_F:
        ShowFindDialog();
        return true;
      case Qt::Key_N:
        New();
        return true;
      case Qt::Key_O:
        Open();
        return true;
      case Qt::Key_P:
        Print();
        return true;
      case Qt::Key_S:
        Save();
        return true;
      // Other Ctrl keys go on to the editor's own handling.
      default:
        break;
      }
    }
  }
  return QFrame::eventFilter(watched, event);
}

TQorEditorRuler::TQorEditorRuler(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent, false); }

QSize TQorEditorRuler::sizeHint() const { return {200, 22}; }

// Converts points to slider positions, 4/3 pixel per point plus an offset of 2. leftIndent is
// relative to the first line: 36 and -18 put the sliders at 48 + 2 = 50 and 24 + 2 = 26.
void TQorEditorRuler::SetIndents(double firstIndent, double leftIndent)
{
  first_ = int(firstIndent * 4.0 / 3.0) + 2;
  left_ = int((firstIndent + leftIndent) * 4.0 / 3.0) + 2;
  update();
}

// Measures from x = 6, where paintEvent starts the line, to the middle of the slider, in whole
// points: a middle at 54 gives 48 / (4/3) = 36.
double TQorEditorRuler::FirstIndent() const { return int((first_ + SliderWidth / 2 - 6) / (4.0 / 3.0)); }

// The same measure for the lower slider, less the first indent; with middles at 54 and 30 it is 18
// - 36 = -18.
double TQorEditorRuler::LeftIndent() const
{
  return int((left_ + SliderWidth / 2 - 6) / (4.0 / 3.0)) - FirstIndent();
}

// Sliders stop at the left edge; there is no limit on the right.
void TQorEditorRuler::MoveSliders(int firstLeft, int leftLeft)
{
  first_ = std::max(0, firstLeft);
  left_ = std::max(0, leftLeft);
  update();
}

void TQorEditorRuler::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  p.setPen(palette().color(QPalette::Mid));
  const int y = height() / 2;
  if (ShowLine)
    p.drawLine(6, y, width() - 6, y);
  p.setBrush(isEnabled() ? palette().color(QPalette::Button) : palette().color(QPalette::Window));
  p.setPen(palette().color(QPalette::WindowText));
  // The upper triangle points down and marks the first line; the lower one points up and marks the
  // other lines. Both tips meet at half height.
  p.drawPolygon(QPolygon({QPoint(first_, 1), QPoint(first_ + SliderWidth, 1), QPoint(first_ + SliderWidth / 2, y)}));
  p.drawPolygon(QPolygon(
      {QPoint(left_, height() - 1), QPoint(left_ + SliderWidth, height() - 1), QPoint(left_ + SliderWidth / 2, y)}));
}

void TQorEditorRuler::mousePressEvent(QMouseEvent* event)
{
  const int x = int(event->position().x());
  // The halves of the ruler tell the sliders apart when they stand above one another.
  const bool top = event->position().y() < height() / 2;
  if (event->button() != Qt::LeftButton)
    return QWidget::mousePressEvent(event);
  if (top && x >= first_ && x <= first_ + SliderWidth)
    dragging_ = 1;
  else if (!top && x >= left_ && x <= left_ + SliderWidth)
    dragging_ = 2;
}

void TQorEditorRuler::mouseMoveEvent(QMouseEvent* event)
{
  // Keeps the middle of the slider under the mouse.
  const int x = std::max(0, int(event->position().x()) - SliderWidth / 2);
  if (dragging_ == 1)
    MoveSliders(x, left_);
  else if (dragging_ == 2)
    MoveSliders(first_, x);
}

void TQorEditorRuler::mouseReleaseEvent(QMouseEvent* event)
{
  // The text is changed once, on release; while dragging, just the ruler repaints.
  if (dragging_ && OnIndentsChanged)
    OnIndentsChanged(FirstIndent(), LeftIndent());
  dragging_ = 0;
  QWidget::mouseReleaseEvent(event);
}
