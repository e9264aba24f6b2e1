/*
 * The editor window for blanks: it loads a rich-text blank, inserts placeholders for fields,
 * tables and fixed values at the caret, and fills the edited text for the records. The
 * constructors that take a description or tables first build the widgets, then store their source
 * and call Initialize, which picks and loads the file. The parameter list carries a kind and a
 * name on its items; the insert methods read its selection and write through insertTexts.
 * BlankaLastClick gives the editor's present text, saved or not, to TBlankRun and then saves or
 * shows the result. Settings come from the description's Tunes and the call context.
 */
#include "ReForm.h"

#include "BlankRun.h"
#include "DataSet.h"
#include "DosView.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "GlobalUText.h"
#include "LegacyStoreForm.h"
#include "ObjRefU.h"
#include "QorException.h"
#include "QorPagePreview.h"
#include "ReportCallContext.h"
#include "ReportProgress.h"
#include "ReportTextHelpers.h"
#include "RtfText.h"
#include "TunesKeys.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::ReFormImpl {

// Empty until SetBlankFileChooser installs a function; chooseFile tests it on each use.
BlankFileChooser& chooser()
{
  static BlankFileChooser c;
  return c;
}

// Also the mark of a text that has no file yet: FileSave compares fileName_ with it and then asks
// for a name.
const QString kUntitled = QStringLiteral("Untitled");
const QString kOpenFilters = QStringLiteral("Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt);;All Files (*)");
const QString kSaveFilters = QStringLiteral("Rich Text Files (*.RTF *.rtf)");
const QString kSprFilters = QStringLiteral("SPR Files (*.SPR *.spr);;All Files (*)");

// An installed chooser stands in for both system dialogs and gets the same title, filters and
// folder. An empty result means that no file was chosen.
QString chooseFile(QWidget* parent, bool save, const QString& title, const QString& filters, const QString& folder)
{
  if (chooser())
    return chooser()(parent, save, title, filters, folder);
  return save ? QFileDialog::getSaveFileName(parent, title, folder, filters)
              : QFileDialog::getOpenFileName(parent, title, folder, filters);
}

// The kind of a parameter: 3 table, 2 date or date-time field, 1 numeric
// field, 0 other.
enum ParamKind { pkOther = 0, pkNumber = 1, pkDate = 2, pkTable = 3 };
// Data kept on each item of the parameter list: the kind decides which placeholders fit, and the
// name is what goes into them. The item's text is only a label and may differ from the name.
constexpr int kKindRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;

// The number kind covers the field types that a WRD placeholder accepts, the date kind those of
// the day, month, year and pattern placeholders.
int fieldKind(const Field& field)
{
  const FieldType t = field.dataType();
  if (t == FieldType::Date || t == FieldType::DateTime)
    return pkDate;
  if (t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::Float)
    return pkNumber;
  return pkOther;
}

// The style a Ctrl key toggles by its key code (the letters B, I, U and the
// Cyrillic letters on the same keys in Windows-1251): 1 bold, 2 italic, 3
// underline, 0 none.
int styleOfKey(const QKeyEvent& event)
{
  int code = event.key();
  // With a Cyrillic layout the key code is the letter's Unicode value, so it is turned into its
  // Windows-1251 byte first: U+0424 (1060) becomes 212 and counts as bold. A result that is not
  // exactly one byte becomes 0, which matches no style.
  if (code >= 128) {
    const QByteArray b = WideStringToString(QString(QChar(char16_t(code))), 1251);
    code = b.size() == 1 ? uchar(b.at(0)) : 0;
  }
  for (int c : {66, 98, 212, 244})
    if (code == c)
      return 1;
  for (int c : {73, 105, 209, 241})
    if (code == c)
      return 2;
  for (int c : {85, 117, 202, 234})
    if (code == c)
      return 3;
  return 0;
}

} // namespace Internal::ReFormImpl

// An empty function brings the system file dialogs back.
void SetBlankFileChooser(BlankFileChooser c)
{
  Internal::ReFormImpl::chooser() = std::move(c);
}

// Builds the widgets and their connections only; no file is loaded here. The other two
// constructors delegate to this one, so Initialize can rely on every widget being there.
TReForm::TReForm(QWidget* owner) : QDialog(owner)
{
  setObjectName(QStringLiteral("ReForm"));
  setWindowTitle(QStringLiteral("Редактор"));
  setWindowState(windowState() | Qt::WindowMaximized);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* menus = new QMenuBar(this);
  layout->setMenuBar(menus);

  // The dialog owns the action; an empty key sequence leaves it without a shortcut.
  const auto action = [this](const QString& text, const QKeySequence& keys, auto slot) {
    auto* a = new QAction(text, this);
    if (!keys.isEmpty())
      a->setShortcut(keys);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  QAction* newA = action(QStringLiteral("Нов"), QKeySequence(QStringLiteral("Ctrl+N")), [this] { FileNew(); });
  QAction* openA = action(QStringLiteral("Отваря"), QKeySequence(QStringLiteral("Ctrl+O")), [this] { FileOpen(); });
  QAction* saveA = action(QStringLiteral("Запис"), QKeySequence(QStringLiteral("Ctrl+S")), [this] { FileSave(); });
  QAction* saveAsA = action(QStringLiteral("Запис като"), QKeySequence(), [this] { FileSaveAs(); });
  DosAction =
      action(QStringLiteral("Визуализация в DOS"), QKeySequence(QStringLiteral("Ctrl+D")), [this] { DosView(); });
  DosAction->setVisible(false);
  addAction(DosAction);
  QAction* printA = action(QStringLiteral("Печат"), QKeySequence(QStringLiteral("Ctrl+P")), [this] { FilePrint(); });
  QAction* exitA = action(QStringLiteral("Изход"), QKeySequence(), [this] { close(); });
  QAction* undoA =
      action(QStringLiteral("Възстановява"), QKeySequence(QStringLiteral("Ctrl+Z")), [this] { Editor->undo(); });
  QAction* cutA = action(QStringLiteral("Отрязва"), QKeySequence(QStringLiteral("Ctrl+X")), [this] { Editor->cut(); });
  QAction* copyA = action(QStringLiteral("Копира"), QKeySequence(QStringLiteral("Ctrl+C")), [this] { Editor->copy(); });
  QAction* pasteA =
      action(QStringLiteral("Вмъква"), QKeySequence(QStringLiteral("Ctrl+V")), [this] { Editor->paste(); });
  QAction* findA = action(QStringLiteral("Търсене"), QKeySequence(QStringLiteral("Ctrl+F")), [this] {
    QString text;
    if (InputQueryQor(QStringLiteral("Търсене"), QStringLiteral("Търсене"), text) && !text.isEmpty())
      FindNext(text);
  });
  FBold = new QAction(QStringLiteral("Добавяй полетата \"Bold\"  "), this);
  FBold->setCheckable(true);
  connect(FBold, &QAction::triggered, this, [this] { ToggleFieldBold(); });
  // The editor reports copyAvailable only when the state changes, so both actions have to start
  // disabled to agree with an empty selection.
  for (QAction* a : {cutA, copyA})
    a->setEnabled(false);

  QMenu* fileMenu = menus->addMenu(QStringLiteral("Файл"));
  fileMenu->addActions({newA, openA, saveA, saveAsA, DosAction, printA});
  QMenu* editMenu = menus->addMenu(QStringLiteral("Редакция"));
  editMenu->addActions({undoA, cutA, copyA, pasteA, findA});
  QMenu* settings = editMenu->addMenu(QStringLiteral("Настройки"));
  settings->addAction(FBold);
  menus->addAction(exitA);

  auto* bar = new QToolBar(this);
  bar->addActions({newA, openA, saveA, printA, findA, undoA, cutA, copyA, pasteA});
  Blanka = new QToolButton(this);
  Blanka->setText(QStringLiteral("Печат на бланка"));
  // For the right click, which switches between printing and editing in eventFilter.
  Blanka->installEventFilter(this);
  DropDown = new QToolButton(this);
  DropDown->setArrowType(Qt::DownArrow);
  PMDropDown = new QMenu(this);
  DDP = PMDropDown->addAction(QStringLiteral("Печат"));
  DDR = PMDropDown->addAction(QStringLiteral("Редакция"));
  DDP->setCheckable(true);
  DDR->setCheckable(true);
  connect(DDP, &QAction::triggered, this, [this] { SetPrintMode(true); });
  connect(DDR, &QAction::triggered, this, [this] { SetPrintMode(false); });
  connect(DropDown, &QToolButton::clicked, this,
          [this] { PMDropDown->popup(DropDown->mapToGlobal(QPoint(0, DropDown->height()))); });
  connect(Blanka, &QToolButton::clicked, this, [this] {
    // A fill can raise, for instance EConvertError for a bad RowsInPage number. Qt does not
    // support exceptions that leave a slot, so they are shown here.
    try {
      BlankaLastClick();
    } catch (const std::exception& e) {
      ShowExceptionMsg(e);
    }
  });
  bar->addWidget(Blanka);
  bar->addWidget(DropDown);
  bar->addAction(exitA);
  layout->addWidget(bar);

  auto* fontBar = new QToolBar(this);
  FCB = new QFontComboBox(this);
  FCB->setToolTip(QStringLiteral("Избор на шрифт"));
  CFS = new QComboBox(this);
  CFS->setEditable(true);
  CFS->setToolTip(QStringLiteral("Избор на размер на шрифта"));
  for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    CFS->addItem(QString::number(size));
  CFS->setCurrentText(QStringLiteral("12"));
  const auto styleButton = [this](const QString& text, const QString& hint) {
    auto* b = new QToolButton(this);
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(true);
    return b;
  };
  BoldButton = styleButton(QStringLiteral("B"), QStringLiteral("Удебелен"));
  ItalicButton = styleButton(QStringLiteral("I"), QStringLiteral("Наклонен"));
  UnderlineButton = styleButton(QStringLiteral("U"), QStringLiteral("Подчертан"));
  LeftAl = styleButton(QStringLiteral("Ляво"), QStringLiteral("Ляво"));
  CenterAl = styleButton(QStringLiteral("Център"), QStringLiteral("Център"));
  RightAl = styleButton(QStringLiteral("Дясно"), QStringLiteral("Дясно"));
  for (QWidget* w :
       std::initializer_list<QWidget*>{FCB, CFS, BoldButton, ItalicButton, UnderlineButton, LeftAl, CenterAl, RightAl})
    fontBar->addWidget(w);
  layout->addWidget(fontBar);
  // Connected to clicked, not toggled: updateFromSelection sets the check marks to mirror the
  // text, and that must not format the text again.
  connect(BoldButton, &QToolButton::clicked, this, [this](bool on) { SetBold(on); });
  connect(ItalicButton, &QToolButton::clicked, this, [this](bool on) { SetItalic(on); });
  connect(UnderlineButton, &QToolButton::clicked, this, [this](bool on) { SetUnderline(on); });
  connect(LeftAl, &QToolButton::clicked, this, [this] { SetAlignment(Qt::AlignLeft); });
  connect(CenterAl, &QToolButton::clicked, this, [this] { SetAlignment(Qt::AlignHCenter); });
  connect(RightAl, &QToolButton::clicked, this, [this] { SetAlignment(Qt::AlignRight); });
  connect(FCB, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
    if (updating_)
      return;
    QTextCharFormat f;
    f.setFontFamilies({font.family()});
    mergeFormat(f);
  });
  connect(CFS, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    // The box is editable, so this runs on every keystroke: typing 12 applies size 1 and then size
    // 12. Text that is no number, zero and negative sizes are ignored. The updating_ test keeps
    // the size shown by updateFromSelection from being written back into the text.
    bool ok = false;
    const double size = text.toDouble(&ok);
    if (updating_ || !ok || size <= 0)
      return;
    QTextCharFormat f;
    f.setFontPointSize(size);
    mergeFormat(f);
  });

  Editor = new QTextEdit(this);
  Editor->setAcceptRichText(true);
  Editor->setTabChangesFocus(false);
  Editor->setLineWrapMode(QTextEdit::NoWrap);
  Editor->setPlainText(QStringLiteral("Създайте нова бланка, като впишете общите текстове, \n"
                                      "а специфичните за всеки запис добавите като параметри."));
  // Mouse events of a scroll area arrive at its viewport, key events at the editor itself, so the
  // filter is needed on both.
  Editor->viewport()->installEventFilter(this);
  Editor->installEventFilter(this);
  Editor->setContextMenuPolicy(Qt::CustomContextMenu);
  ParamsPopup = new QMenu(this);
  connect(Editor, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ParamsPopup->popup(Editor->mapToGlobal(at)); });
  // This and the modificationChanged connection below write to status labels that are created
  // further down, so the constructor must not move the caret or edit the text between here and
  // there.
  connect(Editor, &QTextEdit::cursorPositionChanged, this, [this] { updateFromSelection(); });
  connect(Editor, &QTextEdit::copyAvailable, cutA, &QAction::setEnabled);
  connect(Editor, &QTextEdit::copyAvailable, copyA, &QAction::setEnabled);
  // Connected to the document object once. LoadBlank and FileNew refill this same document, so the
  // connection holds for later files too.
  connect(Editor->document(), &QTextDocument::modificationChanged, this,
          [this](bool on) { StatusModified->setText(on ? QStringLiteral("Модифициран") : QString()); });
  layout->addWidget(Editor, 1);

  auto* params = new QGroupBox(QStringLiteral("Параметри :"), this);
  auto* paramsLayout = new QHBoxLayout(params);
  ParmList = new QListWidget(params);
  ParmList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ParmList->setContextMenuPolicy(Qt::CustomContextMenu);
  paramsLayout->addWidget(ParmList, 1);
  auto* buttons = new QVBoxLayout;
  SpeedButton11 = new QPushButton(QStringLiteral("Добави име"), params);
  addBtn = new QPushButton(QStringLiteral("Добави стойност"), params);
  SpeedButton12 = new QPushButton(QStringLiteral("Добави име и стойност"), params);
  for (QPushButton* b : {SpeedButton11, addBtn, SpeedButton12}) {
    b->setToolTip(QStringLiteral("Добави параметър"));
    buttons->addWidget(b);
  }
  connect(SpeedButton11, &QPushButton::clicked, this, [this] { AddName(); });
  connect(addBtn, &QPushButton::clicked, this, [this] { AddValue(); });
  connect(SpeedButton12, &QPushButton::clicked, this, [this] { AddNameAndValue(); });
  connect(ParmList, &QListWidget::itemDoubleClicked, this, [this] { AddValue(); });
  paramsLayout->addLayout(buttons);
  auto* format = new QGroupBox(QStringLiteral(" Форматиране "), params);
  auto* formatLayout = new QVBoxLayout(format);
  formatLayout->addWidget(new QLabel(QStringLiteral("Фиксирана ширина"), format));
  WidthEdit = new QLineEdit(format);
  // Lets only digits or an empty field through; widthArg still has to deal with an empty text and
  // a number too large for int.
  WidthEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), WidthEdit));
  formatLayout->addWidget(WidthEdit);
  LeftRB = new QRadioButton(QStringLiteral("Ляво"), format);
  CenterRB = new QRadioButton(QStringLiteral("Център"), format);
  RightRB = new QRadioButton(QStringLiteral("Дясно"), format);
  RadioButton1 = new QRadioButton(QStringLiteral("Без подравняване"), format);
  RadioButton1->setChecked(true);
  for (QRadioButton* r : {LeftRB, CenterRB, RightRB, RadioButton1})
    formatLayout->addWidget(r);
  paramsLayout->addWidget(format);
  layout->addWidget(params);

  PopupMenu1 = new QMenu(this);
  QMenu* dateMenu = new QMenu(QStringLiteral("Дата"), PopupMenu1);
  DayItem = dateMenu->addAction(QStringLiteral("Ден"));
  QMenu* monthMenu = dateMenu->addMenu(QStringLiteral("Месец"));
  MonthWordsItem = monthMenu->addAction(QStringLiteral("-> словом"));
  MonthNumberItem = monthMenu->addAction(QStringLiteral("-> цифра"));
  YearItem = dateMenu->addAction(QStringLiteral("Година"));
  FormatItem = dateMenu->addAction(QStringLiteral("Формат"));
  QMenu* numberMenu = new QMenu(QStringLiteral("Число"), PopupMenu1);
  WordsItem = numberMenu->addAction(QStringLiteral("-> Словом"));
  QMenu* tableMenu = new QMenu(QStringLiteral("Таблица"), PopupMenu1);
  LoadReportItem = tableMenu->addAction(QStringLiteral(" -> Зареди справка към таблицата от фаил"));
  DateItem = PopupMenu1->addMenu(dateMenu);
  NumberItem = PopupMenu1->addMenu(numberMenu);
  TableItem = PopupMenu1->addMenu(tableMenu);
  // Each item passes itself to AddValue, which picks the placeholder prefix by comparing the
  // pointer.
  for (QAction* a : {DayItem, MonthWordsItem, MonthNumberItem, YearItem, FormatItem, WordsItem})
    connect(a, &QAction::triggered, this, [this, a] { AddValue(a); });
  connect(LoadReportItem, &QAction::triggered, this, [this] {
    const QString file = Internal::ReFormImpl::chooseFile(this, false, QString(), Internal::ReFormImpl::kSprFilters,
                                                          CallContext().DefinitionsFolder);
    if (!file.isEmpty())
      InsertTableWithReport(file);
  });
  // The menu is shown only when the selection has one usable kind; PreparePopupMenu1 also decides
  // which submenu is visible.
  connect(ParmList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (PreparePopupMenu1())
      PopupMenu1->popup(ParmList->viewport()->mapToGlobal(at));
  });

  auto* status = new QStatusBar(this);
  StatusPos = new QLabel(this);
  StatusModified = new QLabel(this);
  status->addWidget(StatusPos);
  status->addWidget(StatusModified);
  layout->addWidget(status);

  SF = new Legacy::TStoreForm(this);
  // A mask with one bit set, that of soForm, so no other save option is on.
  SF->SaveOptions = 1u << Legacy::soForm;
}

TReForm::TReForm(QWidget* owner, TSprDescription* description) : TReForm(owner)
{
  // Must be set before Initialize, which reads the file name and the window's settings from it.
  description_ = description;
  Initialize();
  outputFile_.clear();
}

TReForm::TReForm(QWidget* owner, const BlankTables* tables, const QString& blankFile) : TReForm(owner)
{
  // These three come before Initialize because ChooseBlankFile takes blankFile_ only when
  // forBlank_ is set.
  blankFile_ = blankFile;
  forBlank_ = true;
  tables_ = tables;
  Initialize();
  outputFile_.clear();
}

TReForm::~TReForm() = default;

// Picks and loads the blank, then sets up the menus, the period and the mode. An existing file is
// loaded; a name without a file leaves the editor empty but keeps the name, so that FileSave
// creates it; no name at all gives an untitled text.
void TReForm::Initialize()
{
  QString caption = Internal::ReFormImpl::kUntitled;
  if (description_ && !description_->Tunes.GetValue(QLatin1String(TunesKey::RTFs)).isEmpty())
    caption = description_->Tunes.GetValue(QLatin1String(TunesKey::RTFs));
  SetFileName(caption);
  Editor->document()->setModified(false);
  if (tag_ == 0 || tag_ == 1) {
    const QString name = ChooseBlankFile();
    if (!name.isEmpty() && QFileInfo(name).isFile()) {
      LoadBlank(name);
    } else {
      SetFileName(name.isEmpty() ? Internal::ReFormImpl::kUntitled : name);
      Editor->clear();
      Editor->document()->setModified(false);
      tag_ = -1;
    }
  }
  BuildParamsPopup();
  const ReportCallContext& call = CallContext();
  fromDate_ = call.FromDate;
  toDate_ = call.ToDate;
  // The window's settings of a description and its mode (edit at the start).
  if (description_) {
    FCB->setCurrentFont(QFont(QStringLiteral("MS Sans Serif")));
    FBold->setChecked(description_->Tunes.GetBool(QLatin1String(TunesKey::FieldBold)));
  }
  SetPrintMode(false);
  // Output to an RTF file has no choice between printing and editing, so the arrow with that
  // choice goes away. This comes after SetPrintMode, which leaves the mode on editing.
  if (description_ && description_->Tunes.GetBool(QLatin1String(TunesKey::RTFFormat))) {
    DropDown->hide();
    Blanka->setText(QStringLiteral("RTF файл"));
  }
  skipCaret_ = false;
  Editor->moveCursor(QTextCursor::Start);
  restoreState();
}

// The description's RTFs setting goes before blankFile_. A name that is not a folder is returned
// without a dialog, even when the file does not exist, and its folder is made so that a later save
// finds it. With no name, or with a folder, the user is asked, starting from that folder, and the
// choice is stored in the description.
QString TReForm::ChooseBlankFile()
{
  QString name = forBlank_ ? blankFile_ : QString();
  if (description_ && !description_->Tunes.GetValue(QLatin1String(TunesKey::RTFs)).isEmpty())
    name = description_->Tunes.GetValue(QLatin1String(TunesKey::RTFs));
  if (!name.isEmpty() && !QFileInfo(name).isDir()) {
    const QFileInfo info(name);
    if (!QDir().mkpath(info.absolutePath()))
      throw EQorException(QStringLiteral("Директорията \"%1\" не може да бъде създадена!").arg(name));
    return name;
  }
  const QString chosen = Internal::ReFormImpl::chooseFile(this, false, QStringLiteral("Избор на входен файл"),
                                                          Internal::ReFormImpl::kOpenFilters, name);
  if (!chosen.isEmpty() && description_)
    description_->Tunes.SetValue(QLatin1String(TunesKey::RTFs), chosen);
  return chosen;
}

// The title shows only the file's last part, while fileName_ keeps the whole path for saving.
void TReForm::SetFileName(const QString& name)
{
  fileName_ = name;
  const QString title = QGuiApplication::applicationDisplayName();
  setWindowTitle(QStringLiteral("%1 - %2").arg(QFileInfo(name).fileName(), title));
}

// Fields before index first are not listed. The data set is kept as a pointer and read again each
// time the list is filled, so it must outlive its use here.
void TReForm::SetFieldsDataSet(DataSet* dataSet, int first)
{
  fields_ = dataSet;
  firstField_ = first;
  FillParamList();
}

// Replaces the period that Initialize took from the call context, so it has an effect only when
// called after construction.
void TReForm::SetPeriod(double fromDate, double toDate)
{
  fromDate_ = fromDate;
  toDate_ = toDate;
}

// The check mark of DDP is itself the stored mode, which PrintMode reads back; the two marks are
// always set as opposites. With RTF output the caption stays the same in either mode.
void TReForm::SetPrintMode(bool print)
{
  DDP->setChecked(print);
  DDR->setChecked(!print);
  Blanka->setText(print ? QStringLiteral("Печат на бланка") : QStringLiteral("Редакция на бланка"));
  if (description_ && description_->Tunes.GetBool(QLatin1String(TunesKey::RTFFormat)))
    Blanka->setText(QStringLiteral("RTF файл"));
}

bool TReForm::PrintMode() const
{
  return DDP->isChecked();
}

// Rebuilds the list from nothing, tables first and then the visible fields, so repeated calls make
// no duplicates but lose the selection. A negative first field counts as 0.
void TReForm::FillParamList()
{
  ParmList->clear();
  if (tables_) {
    for (const auto& [name, table] : *tables_) {
      auto* item = new QListWidgetItem(QStringLiteral("Таблица - \"%1\"").arg(name), ParmList);
      item->setData(Internal::ReFormImpl::kKindRole, int(Internal::ReFormImpl::pkTable));
      item->setData(Internal::ReFormImpl::kNameRole, name);
    }
  }
  if (!fields_)
    return;
  for (int i = std::max(firstField_, 0); i < fields_->fieldCount(); ++i) {
    const Field& field = *fields_->field(i);
    if (!field.visible)
      continue;
    auto* item = new QListWidgetItem(field.displayLabel(), ParmList);
    item->setData(Internal::ReFormImpl::kKindRole, Internal::ReFormImpl::fieldKind(field));
    item->setData(Internal::ReFormImpl::kNameRole, field.fieldName());
  }
}

void TReForm::BuildParamsPopup()
{
  ParamsPopup->clear();
  ParamsPopup->addSeparator();
  // The position of a caption is the index given to InsertFixedPlaceholder, so both lists must
  // keep the same order; index 4 is the number of rows on a page.
  const QString captions[] = {
      QStringLiteral("Име на фирмата"), QStringLiteral("Системна дата"),      QStringLiteral("От дата"),
      QStringLiteral("До дата"),        QStringLiteral("Редове на страница"), QStringLiteral("Параметри")};
  for (int i = 0; i < 6; ++i)
    connect(ParamsPopup->addAction(captions[i]), &QAction::triggered, this, [this, i] { InsertFixedPlaceholder(i); });
  if (DataSet* employer = CallContext().EmployerDataSet) {
    QMenu* sub = ParamsPopup->addMenu(QStringLiteral("Данни за предприятието"));
    for (int i = 0; i < employer->fieldCount(); ++i) {
      const Field& field = *employer->field(i);
      if (!field.visible)
        continue;
      // The name is copied into the connection, since the menu item may be used long after this
      // loop has ended.
      const QString name = field.fieldName();
      connect(sub->addAction(field.displayLabel()), &QAction::triggered, this,
              [this, name] { InsertEmployerField(name); });
    }
  }
}

// The first text replaces the editor's selection, if there is one; the others follow it in order.
// The work is done on a copy of the cursor, so it has to be set back for the caret to end up
// behind the last text. Focus returns to the editor so that typing can go on.
void TReForm::insertTexts(const QStringList& texts)
{
  QTextCursor cursor = Editor->textCursor();
  for (const QString& text : texts)
    cursor.insertText(text);
  Editor->setTextCursor(cursor);
  Editor->setFocus();
}

// The texts must match the placeholders that TRepDogBlank searches for, letter for letter. Index 4
// has no fixed text because its number is asked for first; an index outside 0 to 5 does nothing.
void TReForm::InsertFixedPlaceholder(int index)
{
  static const char* const texts[] = {"{FirmaName}", "{$y$temDate}", "{Period_Date_From}", "{Period_Date_To}", "",
                                      "{Parameters}"};
  if (index < 0 || index > 5)
    return;
  if (index != 4) {
    insertTexts({QLatin1String(texts[index])});
    return;
  }
  QString text;
  if (!InputQueryQor(QStringLiteral("Брой редове на страница"), QStringLiteral("Брой"), text))
    return;
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  // The number is written back from its int form, so " 060 " gives {RowsInPage.60}. An input that
  // is no whole number inserts nothing, which keeps FillRowsInPage from raising on it.
  if (ok)
    insertTexts({QStringLiteral("{RowsInPage.%1}").arg(n)});
}

void TReForm::InsertEmployerField(const QString& fieldName)
{
  insertTexts({QLatin1Char('{') + fieldName + QLatin1Char('}')});
}

// Inserts the labels as plain text with a blank on each side; nothing in them is filled later.
void TReForm::AddName()
{
  QStringList texts;
  for (int i = 0; i < ParmList->count(); ++i)
    if (ParmList->item(i)->isSelected())
      texts << QLatin1Char(' ') + ParmList->item(i)->text() + QLatin1Char(' ');
  if (!texts.isEmpty())
    insertTexts(texts);
}

// Each selected item starts a new paragraph: a field F labelled Sum gives " Sum : {F} ", a table
// gets the T. prefix. Width and alignment are not used here. Both parts go into one arg call, so a
// percent sign with a digit inside a label is not taken for a place to fill.
void TReForm::AddNameAndValue()
{
  QStringList texts;
  for (int i = 0; i < ParmList->count(); ++i) {
    const QListWidgetItem* item = ParmList->item(i);
    if (!item->isSelected())
      continue;
    const QString name = item->data(Internal::ReFormImpl::kNameRole).toString();
    if (item->data(Internal::ReFormImpl::kKindRole).toInt() == Internal::ReFormImpl::pkTable)
      texts << QStringLiteral("\n %1 : {T.%2} ").arg(item->text(), name);
    else
      texts << QStringLiteral("\n %1 : {%2} ").arg(item->text(), name);
  }
  if (!texts.isEmpty())
    insertTexts(texts);
}

// Returns the text as typed when it is an int, else an empty string, so 99999999999 counts as no
// width.
QString TReForm::widthArg() const
{
  bool ok = false;
  WidthEdit->text().toInt(&ok);
  return ok ? WidthEdit->text() : QString();
}

// The digits are those AlignToWidth reads; the empty string stands for no alignment.
QString TReForm::alignmentArg() const
{
  if (LeftRB->isChecked())
    return QStringLiteral("0");
  if (CenterRB->isChecked())
    return QStringLiteral("1");
  if (RightRB->isChecked())
    return QStringLiteral("2");
  return QString();
}

void TReForm::AddValue(QAction* sender)
{
  const QString width = widthArg();
  const QString alignment = alignmentArg();
  QString args;
  // Width 20 with centring gives [20;1], width 20 alone gives [20;], and centring alone gives
  // [0;1], where width 0 stands for the value's own length. With neither, the placeholder has no
  // brackets.
  if (!width.isEmpty())
    args = QStringLiteral("[%1;%2]").arg(width, alignment);
  else if (!alignment.isEmpty())
    args = QStringLiteral("[0;%1]").arg(alignment);
  QStringList texts;
  for (int i = 0; i < ParmList->count(); ++i) {
    const QListWidgetItem* item = ParmList->item(i);
    if (!item->isSelected())
      continue;
    const int kind = item->data(Internal::ReFormImpl::kKindRole).toInt();
    const QString name = item->data(Internal::ReFormImpl::kNameRole).toString();
    if (kind == Internal::ReFormImpl::pkTable) {
      // A table is filled in as text whose columns line up only in a fixed-pitch font. The font is
      // merged before the insertion below, because inserted text takes the format at the cursor
      // and the filled value later takes that of the placeholder.
      QTextCharFormat courier;
      courier.setFontFamilies({QStringLiteral("Courier New Cyr")});
      mergeFormat(courier);
      texts << QStringLiteral("{T.") + name + QStringLiteral("} ");
      continue;
    }
    // A menu item that does not fit the field's kind, and any other call, keeps this plain form.
    // With the day item a date field F gives " {DD.F} ".
    QString prefix = QStringLiteral(" {");
    if (sender == WordsItem && kind == Internal::ReFormImpl::pkNumber)
      prefix = QStringLiteral(" {WRD.");
    else if (kind == Internal::ReFormImpl::pkDate) {
      if (sender == DayItem)
        prefix = QStringLiteral(" {DD.");
      else if (sender == MonthNumberItem)
        prefix = QStringLiteral(" {DM.");
      else if (sender == MonthWordsItem)
        prefix = QStringLiteral(" {DML.");
      else if (sender == YearItem)
        prefix = QStringLiteral(" {DY.");
      else if (sender == FormatItem)
        prefix = QStringLiteral(" {DF.");
    }
    texts << prefix + name + args + QStringLiteral("} ");
  }
  if (!texts.isEmpty())
    insertTexts(texts);
}

// The common kind of the selected items. Two number fields give the number kind, while a number
// with a date, two tables, or no selection at all give pkOther.
int TReForm::SelectionKind() const
{
  int kind = -1;
  for (int i = 0; i < ParmList->count(); ++i) {
    const QListWidgetItem* item = ParmList->item(i);
    if (!item->isSelected())
      continue;
    const int k = item->data(Internal::ReFormImpl::kKindRole).toInt();
    if (kind < 0)
      kind = k;
    else if (k != kind || k == Internal::ReFormImpl::pkTable)
      return Internal::ReFormImpl::pkOther;
  }
  return kind < 0 ? Internal::ReFormImpl::pkOther : kind;
}

// Shows only the submenu for the selected kind; false tells the caller not to open the menu, as it
// would have nothing to offer.
bool TReForm::PreparePopupMenu1()
{
  const int kind = SelectionKind();
  NumberItem->setVisible(kind == Internal::ReFormImpl::pkNumber);
  DateItem->setVisible(kind == Internal::ReFormImpl::pkDate);
  TableItem->setVisible(kind == Internal::ReFormImpl::pkTable);
  return kind != Internal::ReFormImpl::pkOther;
}

// Works on the first selected item only and does nothing when that is not a table. The brackets
// hold the report description that is run over the table when the blank is filled.
void TReForm::InsertTableWithReport(const QString& file)
{
  for (int i = 0; i < ParmList->count(); ++i) {
    const QListWidgetItem* item = ParmList->item(i);
    if (!item->isSelected())
      continue;
    if (item->data(Internal::ReFormImpl::kKindRole).toInt() != Internal::ReFormImpl::pkTable)
      return;
    QTextCharFormat courier;
    courier.setFontFamilies({QStringLiteral("Courier New Cyr")});
    mergeFormat(courier);
    insertTexts({QStringLiteral("{T.%1[%2]}")
                     .arg(item->data(Internal::ReFormImpl::kNameRole).toString(), PathToAppFolder(file))});
    QTextCursor cursor = Editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
    Editor->setTextCursor(cursor);
    return;
  }
}

// The name must be equal, letter case included, so {WRD.F} or {F[10;0]} is not recognised as field
// F. Every field of fields_ is searched, also hidden ones and those before firstField_.
bool TReForm::isOfferedField(const QString& name) const
{
  if (!fields_ || name.isEmpty())
    return false;
  for (int i = 0; i < fields_->fieldCount(); ++i)
    if (fields_->field(i)->fieldName() == name)
      return true;
  return false;
}

// Sets the state of every item, so an earlier selection goes away. Tables are left out because a
// table may bear the same name as a field.
void TReForm::selectFieldInList(const QString& name)
{
  for (int i = 0; i < ParmList->count(); ++i) {
    QListWidgetItem* item = ParmList->item(i);
    item->setSelected(item->data(Internal::ReFormImpl::kKindRole).toInt() != Internal::ReFormImpl::pkTable &&
                      item->data(Internal::ReFormImpl::kNameRole).toString() == name);
  }
}

// Selects the whole placeholder around a clicked position, so that it can be replaced or deleted
// as one, and marks its field in the list. In "ab{Sum}c" the positions 4 to 7 select characters 2
// to 6. Returns false when text is already selected, as after dragging, or when no field
// placeholder is found.
bool TReForm::SelectPlaceholderAt(int position)
{
  if (Editor->textCursor().hasSelection())
    return false;
  const QString text = Editor->toPlainText();
  // One character back, so that a caret directly behind the closing brace still finds it.
  const int from = std::max(position - 1, 0);
  const int close = int(text.indexOf(QLatin1Char('}'), from));
  const int open = int(text.indexOf(QLatin1Char('{'), from));
  // An opening brace before the next closing one means that the position lies outside a
  // placeholder.
  if (close < 0 || (open >= 0 && open < close))
    return false;
  const int start = int(text.lastIndexOf(QLatin1Char('{'), close));
  if (start < 0)
    return false;
  const QString name = text.mid(start + 1, close - start - 1);
  if (!isOfferedField(name))
    return false;
  QTextCursor cursor = Editor->textCursor();
  cursor.setPosition(start);
  cursor.setPosition(close + 1, QTextCursor::KeepAnchor);
  Editor->setTextCursor(cursor);
  selectFieldInList(name);
  return true;
}

// The same for a caret moved with an arrow key, but only when it stands directly behind a brace:
// in "ab{Sum}c" the positions 3 and 7 select characters 2 to 6, the ones between do not.
void TReForm::SelectPlaceholderAtCaret()
{
  QTextCursor cursor = Editor->textCursor();
  if (cursor.hasSelection())
    return;
  // The mark works once. Leaving a selected placeholder to the right puts the caret behind its
  // closing brace, and without the mark it would be selected again at once.
  const bool skip = skipCaret_;
  skipCaret_ = false;
  if (skip)
    return;
  const QString text = Editor->toPlainText();
  const int at = cursor.position();
  if (at <= 0 || at > text.size())
    return;
  int start = -1, close = -1;
  // Behind an opening brace the partner is searched forwards, behind a closing one backwards.
  if (text.at(at - 1) == QLatin1Char('{')) {
    start = at - 1;
    close = int(text.indexOf(QLatin1Char('}'), at));
  } else if (text.at(at - 1) == QLatin1Char('}')) {
    close = at - 1;
    start = int(text.lastIndexOf(QLatin1Char('{'), close));
  }
  if (start < 0 || close < 0)
    return;
  const QString name = text.mid(start + 1, close - start - 1);
  if (!isOfferedField(name))
    return;
  cursor.setPosition(start);
  cursor.setPosition(close + 1, QTextCursor::KeepAnchor);
  Editor->setTextCursor(cursor);
  selectFieldInList(name);
}

// Changes only the properties set in format; the others keep their values. With a selection its
// text is changed, and in either case the format for the text typed next.
void TReForm::mergeFormat(const QTextCharFormat& format)
{
  QTextCursor cursor = Editor->textCursor();
  if (cursor.hasSelection())
    cursor.mergeCharFormat(format);
  Editor->mergeCurrentCharFormat(format);
}

void TReForm::SetBold(bool on)
{
  QTextCharFormat f;
  f.setFontWeight(on ? QFont::Bold : QFont::Normal);
  mergeFormat(f);
  // The button follows here because the call may come from a Ctrl key instead of a click.
  BoldButton->setChecked(on);
}

void TReForm::SetItalic(bool on)
{
  QTextCharFormat f;
  f.setFontItalic(on);
  mergeFormat(f);
  ItalicButton->setChecked(on);
}

void TReForm::SetUnderline(bool on)
{
  QTextCharFormat f;
  f.setFontUnderline(on);
  mergeFormat(f);
  UnderlineButton->setChecked(on);
}

void TReForm::SetAlignment(Qt::Alignment alignment)
{
  Editor->setAlignment(alignment);
  // A click flips only the button clicked, and a second click on the active one would leave all
  // three off; reading the alignment back makes them act as one group.
  updateFromSelection();
}

// Brings the style buttons, alignment buttons and size box in line with the text at the caret.
// While updating_ is set, the font and size boxes do not format the text.
void TReForm::updateFromSelection()
{
  updating_ = true;
  const QTextCharFormat f = Editor->currentCharFormat();
  BoldButton->setChecked(f.fontWeight() >= QFont::Bold);
  ItalicButton->setChecked(f.fontItalic());
  UnderlineButton->setChecked(f.fontUnderline());
  const Qt::Alignment a = Editor->alignment();
  // Left is what remains when the text is neither right-aligned nor centred, so justified text
  // shows as left too.
  LeftAl->setChecked(!(a & (Qt::AlignRight | Qt::AlignHCenter)));
  RightAl->setChecked(bool(a & Qt::AlignRight));
  CenterAl->setChecked(bool(a & Qt::AlignHCenter));
  // A format without a size of its own reports 0; the box then keeps its last value.
  if (f.fontPointSize() > 0)
    CFS->setCurrentText(QString::number(f.fontPointSize()));
  updating_ = false;
  updateCaretPosition();
}

void TReForm::updateCaretPosition()
{
  const QTextCursor cursor = Editor->textCursor();
  // Qt counts blocks and positions from 0, the status line from 1. A line here is a paragraph.
  StatusPos->setText(
      QString::asprintf("Линия: %3d   Колона: %3d", cursor.blockNumber() + 1, cursor.positionInBlock() + 1));
}

void TReForm::FileNew()
{
  if (!CheckFileSave())
    return;
  SetFileName(Internal::ReFormImpl::kUntitled);
  Editor->clear();
  // Clearing the text must not count as a change by the user, or CheckFileSave would ask about an
  // empty text.
  Editor->document()->setModified(false);
}

// The content decides the format, not the file's extension. What does not look like RTF, or cannot
// be read as such, is taken as Windows-1251 text. When the file cannot be opened, false is
// returned and both text and file name stay as they were.
bool TReForm::LoadBlank(const QString& file)
{
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    return false;
  const QByteArray bytes = f.readAll();
  QTextDocument* document = Editor->document();
  if (!LooksLikeRtf(bytes) || !RtfToDocument(bytes, *document)) {
    QStringDecoder decoder("windows-1251");
    QString text = decoder.decode(bytes);
    text.remove(QLatin1Char('\r'));
    Editor->setPlainText(text);
  }
  SetFileName(file);
  document->setModified(false);
  return true;
}

bool TReForm::FileOpen()
{
  if (!CheckFileSave())
    return false;
  const QString file =
      Internal::ReFormImpl::chooseFile(this, false, QString(), Internal::ReFormImpl::kOpenFilters, QString());
  if (file.isEmpty() || !LoadBlank(file))
    return false;
  // The description remembers the blank, so the next window for it opens this file without asking.
  if (description_)
    description_->Tunes.SetValue(QLatin1String(TunesKey::RTFs), file);
  return true;
}

// Writes RTF whatever the extension is. The modified mark goes only after a successful write, so
// after a failure CheckFileSave still asks.
bool TReForm::writeBlank(const QString& file)
{
  if (!WriteWholeFile(file, DocumentToRtf(*Editor->document()))) {
    ShowErrorMsg(QStringLiteral("Възникнала грешка при запис на фаил :\r\"%1\"").arg(file));
    return false;
  }
  Editor->document()->setModified(false);
  return true;
}

bool TReForm::FileSave()
{
  if (fileName_ == Internal::ReFormImpl::kUntitled)
    return FileSaveAs();
  return writeBlank(fileName_);
}

bool TReForm::FileSaveAs()
{
  const QString file = Internal::ReFormImpl::chooseFile(
      this, true, QString(), Internal::ReFormImpl::kSaveFilters,
      SaveDialogPath(fileName_ == Internal::ReFormImpl::kUntitled ? QString() : fileName_));
  if (file.isEmpty())
    return false;
  if (QFileInfo::exists(file) &&
      MessageDlgQor(QStringLiteral("Да се презапише ли %1").arg(file), mtConfirmation, mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return false;
  if (!writeBlank(file))
    return false;
  // The new name is taken over, here and in the description, only once the file has been written;
  // a failed or refused save keeps the old one.
  if (description_)
    description_->Tunes.SetValue(QLatin1String(TunesKey::RTFs), file);
  SetFileName(file);
  return true;
}

// Prints the blank as it stands, placeholders included. The text width 190 is an A4 width of 210
// less the two margins of 10.
void TReForm::FilePrint()
{
  QorPageCanvas canvas;
  canvas.setMargins(10, 10, 10, 10);
  canvas.gotoXY(10, 10);
  canvas.printRichText(*Editor->document(), 190);
  QorPrintJob job;
  job.title = QFileInfo(fileName_).fileName();
  QorCurrentPrintSink().printJob(this, canvas.document(), job);
}

// True means that the caller may drop the text. Yes gives true only if the save succeeds, so
// cancelling the file dialog also stops the caller; No gives up the changes.
bool TReForm::CheckFileSave()
{
  if (!Editor->document()->isModified())
    return true;
  const int answer = MessageDlgQor(QStringLiteral("Запис на промените в %1?").arg(fileName_), mtConfirmation,
                                   mbYes | mbNo | mbCancel, 0);
  if (answer == mrYes)
    return FileSave();
  return answer != mrCancel;
}

bool TReForm::FindNext(const QString& text)
{
  QTextCursor cursor = Editor->textCursor();
  // A hit is left selected, so searching again goes on behind it. Without a selection the search
  // starts at the beginning of the text, not at the caret, and it does not wrap at the end.
  const int from = cursor.hasSelection() ? cursor.selectionEnd() : 0;
  const QTextCursor found = Editor->document()->find(text, from, QTextDocument::FindCaseSensitively);
  if (found.isNull())
    return false;
  Editor->setTextCursor(found);
  Editor->setFocus();
  return true;
}

bool TReForm::DosView()
{
  QString text = Editor->toPlainText();
  // The plain text has single line feeds between paragraphs; they become CR LF before the letters
  // are converted for DOS.
  text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  QString error;
  if (StartDosPrint(WinToDosLetters(text), &error))
    return true;
  ShowErrorMsg(error);
  return false;
}

void TReForm::ToggleFieldBold()
{
  // When the menu item itself is the sender, Qt has already flipped its mark; for any other call
  // it is flipped here. Either way the mark is right before it is stored.
  if (sender() != FBold)
    FBold->setChecked(!FBold->isChecked());
  if (description_)
    description_->Tunes.SetValue(QLatin1String(TunesKey::FieldBold), FBold->isChecked() ? -1 : 0);
}

// Fills the text in the editor for all records and delivers it: to the output file, to the file
// named in the description, or to a window. Does nothing without a record data set. A new
// TBlankRun for each click means that no copies of an earlier run are left in the merged document.
void TReForm::BlankaLastClick()
{
  if (!records_)
    return;
  const QString parameters = description_ ? description_->ParamsChoiceText : QString();
  const QStringList fixed = BlankFixedValues(CallContext().FirmName, fromDate_, toDate_, parameters);
  bool collect = false;
  if (description_) {
    // Both settings ask for the merged document even in print mode; the RTF output below is
    // written from it.
    collect = description_->Tunes.GetBool(QLatin1String(TunesKey::RTFFormat)) ||
              description_->Tunes.GetBool(QLatin1String(TunesKey::ViewKind));
  }
  const bool print = PrintMode();
  // Editing shows the merged document, so the copies have to be collected.
  if (!print)
    collect = true;
  TBlankRun run(*Editor->document(), *records_, tables_, fixed);
  run.SetEmployer(CallContext().EmployerDataSet);
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Its destructor also runs when the fill raises, so the wait cursor cannot stay on. The
    // enclosing block ends before a message or result window opens, which then has the normal
    // cursor.
    struct Restore {
      ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    run.Run(print, collect, true);
  }
  QTextCursor cursor = Editor->textCursor();
  cursor.clearSelection();
  Editor->setTextCursor(cursor);
  if (forBlank_) {
    if (!outputFile_.isEmpty()) {
      // With a file set in advance there is no question about overwriting and no window.
      WriteFilledBlank(run.Merged(), outputFile_, false);
      return;
    }
  } else if (description_ && description_->Tunes.GetBool(QLatin1String(TunesKey::RTFFormat))) {
    saveFilledBlank(run.Merged());
    return;
  }
  // In edit mode a stopped run still shows the copies it filled; in print mode its pages are not
  // shown.
  if (!print)
    ShowFilledBlank(&run.Merged(), nullptr, this);
  else if (!run.Stopped() && !ReportStopped())
    ShowFilledBlank(nullptr, &run.Pages(), this);
}

// The file set by the caller goes before the description's RTFOut setting; with neither, nothing
// is written. An existing file is replaced only after a question, and the success message comes
// only when the file was really written.
void TReForm::saveFilledBlank(const QTextDocument& merged)
{
  QString file = outputFile_;
  if (file.isEmpty() && description_)
    file = description_->Tunes.GetValue(QLatin1String(TunesKey::RTFOut));
  if (file.isEmpty())
    return;
  if (WriteFilledBlank(merged, file, true))
    MessageDlgQor(QStringLiteral("Файлът \"%1\" бе успешно записан!").arg(file), mtInformation, mbOK, 0);
}

void TReForm::restoreState()
{
  const ReportCallContext& call = CallContext();
  if (call.OperatorNumber <= 0)
    return;
  // The name must be the same as in saveState, or the stored position is not found. Without a
  // positive operator number nothing is loaded or saved.
  if (!SF->LoadByName(call.OperatorNumber, QStringLiteral("FormPos?FormPos1")))
    SF->ClearStore();
}

void TReForm::saveState()
{
  const ReportCallContext& call = CallContext();
  if (call.OperatorNumber <= 0)
    return;
  if (!SF->SaveByName(call.OperatorNumber, QStringLiteral("FormPos?FormPos1")))
    SF->ClearStore();
}

void TReForm::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // Needed for a window that has only tables: Initialize does not fill the list, and
  // SetFieldsDataSet may never be called.
  FillParamList();
  updateFromSelection();
  Editor->setFocus();
}

void TReForm::closeEvent(QCloseEvent* event)
{
  // Cancel, or a save that fails, keeps the window open; its position is stored only when it
  // really closes.
  if (!CheckFileSave()) {
    event->ignore();
    return;
  }
  saveState();
  QDialog::closeEvent(event);
}

bool TReForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == Blanka && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    // Right click flips the mode; the event goes no further, so the button does not react to it.
    SetPrintMode(!PrintMode());
    return true;
  }
  // The filter is installed on Blanka before the editor is created, so events can arrive while
  // there is no editor yet.
  if (!Editor)
    return QDialog::eventFilter(watched, event);
  if (watched == Editor->viewport() && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // The press has already placed the caret. Returning false lets the editor handle the release
    // as usual.
    SelectPlaceholderAt(Editor->textCursor().position());
    return false;
  }
  if (watched == Editor && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & Qt::ControlModifier) {
      // Returning true keeps the editor from acting on the same key as well.
      switch (Internal::ReFormImpl::styleOfKey(*key)) {
      case 1:
        SetBold(!BoldButton->isChecked());
        return true;
      case 2:
        SetItalic(!ItalicButton->isChecked());
        return true;
      case 3:
        SetUnderline(!UnderlineButton->isChecked());
        return true;
      default:
        break;
      }
    }
    // Noted before the editor handles the key, since an arrow would drop the selection.
    // SelectPlaceholderAtCaret uses it up.
    if (Editor->textCursor().hasSelection())
      skipCaret_ = true;
  }
  if (watched == Editor && event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    const int k = key->key();
    const bool arrow = k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down;
    // Done on release, when the caret has already moved. Arrows with Shift, Ctrl or Alt are left
    // out, so extending a selection or jumping by words is not disturbed.
    if (arrow && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
      SelectPlaceholderAtCaret();
  }
  return QDialog::eventFilter(watched, event);
}
