/*
 * Lets the user design a payslip layout on screen, preview it on the first record and print it, as
 * pages or as text lines. The layout lives in the TRepForm held in report_; the two grids are
 * views of its headerRows and body, and their cells carry the addresses of items that the report
 * owns. An edit therefore changes the report and then updates or refills the grid, since an
 * address left over from a removed item must not be used. Loading runs from the data set's fields
 * through the page options to the layout text, and saving turns the report back into text for a
 * callback or the definition record. Tag gates the output: below 1 nothing is previewed or printed
 * as pages.
 */
#include "TVouchForm.h"
#include "TextReportHost.h"

#include "DataSet.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "LegacyStoreForm.h"
#include "GlobalUText.h"
#include "ObjRefU.h"
#include "QorException.h"
#include "QorPageRender.h"
#include "ReportCallContext.h"
#include "ReportPreview.h"
#include "ReportProgress.h"
#include "ReportProgressWindows.h"
#include "ReportTextHelpers.h"
#include "SqlDataSet.h"
#include "TPrintPageOptions.h"
#include "TunesKeys.h"
#include "UdmM.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Internal::TVouchFormImpl {

const QString kLoadError = QStringLiteral("Грешка в зареждане на фиша!");
// In the grids this role holds the item's address as an integer; the field lists use Qt::UserRole
// itself for the field name.
constexpr int kItemRole = Qt::UserRole + 1;

// Gives null for a missing cell and also for a cell without the role, because an invalid QVariant
// converts to 0. The pointer is borrowed from the report and is good only until that item is
// erased.
TComplexDB* itemOf(const QTableWidgetItem* cell)
{
  return cell ? reinterpret_cast<TComplexDB*>(cell->data(kItemRole).value<quintptr>()) : nullptr;
}

// The grid takes ownership of the new cell and deletes the one it replaces, but the item stays the
// report's. A null item makes a blank cell that itemOf reads back as null.
void putItem(QTableWidget* grid, int row, int column, TComplexDB* item)
{
  auto* cell = new QTableWidgetItem(item ? item->GridText() : QString());
  cell->setData(kItemRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(item)));
  grid->setItem(row, column, cell);
}

// Accepts null. The kind is tested before the cast because fullWidth belongs to TComplexDBShape
// only.
bool isFullWidth(const TComplexDB* item)
{
  return item && item->kind == TComplexDB::LineKind && static_cast<const TComplexDBShape*>(item)->fullWidth;
}

// The position in the list is the penStyle number, 0 Solid to 5 Clear; a number outside the list
// gives an empty name.
QString penName(int style)
{
  static const QStringList names = {QStringLiteral("Solid"),   QStringLiteral("Dash"),
                                    QStringLiteral("Dot"),     QStringLiteral("DashDot"),
                                    QStringLiteral("DashDotDot"), QStringLiteral("Clear")};
  return names.value(style);
}

// The sections grid draws a line item as a line across the cell's middle in
// its pen style, a label bold in navy, and marks a text item that leaves out
// zero values with a light blue strip at the cell's left edge.
class SectionsDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const auto* item = reinterpret_cast<const TComplexDB*>(index.data(kItemRole).value<quintptr>());
    if (item && item->kind == TComplexDB::LineKind) {
      // A line item returns before the base class paints, so the selection background has to be
      // filled here or a selected line would not look selected.
      if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.highlight());
      QorPagePen pen;
      QorPageSetPenStyle(pen, static_cast<const TComplexDBShape*>(item)->penStyle);
      painter->save();
      painter->setPen(QPen(option.palette.text().color(), 1, pen.style));
      const int y = option.rect.center().y();
      painter->drawLine(option.rect.left() + 2, y, option.rect.right() - 2, y);
      painter->restore();
      return;
    }
    // The option comes in const, so the bold font, the colour and the centring go into a copy that
    // affects this cell alone.
    QStyleOptionViewItem o = option;
    if (item && item->kind == TComplexDB::LabelKind) {
      o.font.setBold(true);
      o.palette.setColor(QPalette::Text, QColor(0, 0, 128));
      o.displayAlignment = Qt::AlignCenter;
    }
    QStyledItemDelegate::paint(painter, o, index);
    // Drawn after the base class, whose background would otherwise cover the 3 pixel strip.
    if (item && item->kind == TComplexDB::TextKind && !item->zeros)
      painter->fillRect(QRect(option.rect.left(), option.rect.top(), 3, option.rect.height()), QColor(200, 200, 227));
  }
};

} // namespace Internal::TVouchFormImpl

using namespace Internal::TVouchFormImpl;

// Returns the one shared hook by reference, so a caller installs a viewer by assigning to the
// result. While it is empty, PrintText renders its lines but shows nothing.
PayslipTextViewer& PayslipTextViewerHook()
{
  static PayslipTextViewer viewer;
  return viewer;
}

// Shared and assignable in the same way; while it is empty, SaveLayout opens the standard file
// dialog.
PayslipFileChooser& PayslipFileChooserHook()
{
  static PayslipFileChooser chooser;
  return chooser;
}

// With a description passed in, the form works directly on that object's Tunes and lists, so it
// must outlive the form.
TVouchForm::TVouchForm(QWidget* owner, TSprDescription* description, DataSet* dataSet)
    : QDialog(owner), report_(std::make_unique<TRepForm>()), description_(description), dataSet_(dataSet)
{
  // Without a description the form makes its own, so the list pointers below and the later reads
  // of Tunes have something to refer to.
  if (!description_) {
    ownDescription_ = std::make_unique<TSprDescription>();
    description_ = ownDescription_.get();
  }
  layoutList_ = &description_->Tunes.BlancStr;
  pageList_ = &description_->Tunes.BlancStrPage;
  // 2 means there are records to show, 0 that the form can only edit the layout. Callers may
  // overwrite it before the form starts; 1 makes LoadLayout print as soon as the layout is read.
  Tag = dataSet_ && dataSet_->active() && dataSet_->recordCount() > 0 ? 2 : 0;
  build();
}

// Passes no description on, so the delegated constructor creates a private one and the two tunes
// set below change nothing outside the form. Lists given by the caller are written to on saving
// and must outlive the form; a null list leaves the private description's own in use.
TVouchForm::TVouchForm(QWidget* owner, SavedCallback saved, const QString& textLayout, bool textMode,
                       bool atOnce, QStringList* pageOptions, QStringList* layout, DataSet* dataSet)
    : TVouchForm(owner, nullptr, dataSet)
{
  byShowFish_ = true;
  saved_ = std::move(saved);
  printAtOnce = atOnce;
  if (layout)
    layoutList_ = layout;
  if (pageOptions)
    pageList_ = pageOptions;
  // Fish chooses between PrintText and PrintOrPreview for the print button and for printing at
  // once; FishE is the text layout that PrintText parses.
  description_->Tunes.SetValue(TunesKey::Fish, textMode ? 1 : 0);
  description_->Tunes.SetValue(TunesKey::FishE, textLayout);
}

TVouchForm::~TVouchForm() = default;

int TVouchForm::sectionCount() const { return sections_; }

// Creates the widgets first and connects the signals last, so that adding tabs and sizing grids
// runs no handlers while members are still unset.
void TVouchForm::build()
{
  setObjectName(QStringLiteral("VouchForm"));
  setWindowTitle(QStringLiteral("Описание на фиш"));
  resize(900, 600);

  SaveButton = new QPushButton(QStringLiteral("Съхрани"), this);
  auto* saveMenu = new QMenu(SaveButton);
  SaveToFile = saveMenu->addAction(QStringLiteral("Запис на низовото описание на фиш и във файл"));
  SaveToFile->setCheckable(true);
  SaveButton->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(SaveButton, &QWidget::customContextMenuRequested, this,
          [this, saveMenu](const QPoint& at) { saveMenu->popup(SaveButton->mapToGlobal(at)); });
  CloseButton = new QPushButton(QStringLiteral("Изход"), this);
  auto* strip = new QHBoxLayout;
  strip->addWidget(SaveButton);
  strip->addWidget(CloseButton);
  strip->addStretch();

  PageControl1 = new QTabWidget(this);
  PageControl1->setTabPosition(QTabWidget::West);
  HeaderTab = new QWidget;
  BodyTab = new QWidget;
  ViewTab = new QWidget;
  PageControl1->addTab(HeaderTab, QStringLiteral("Заглавна част"));
  PageControl1->addTab(BodyTab, QStringLiteral("Секции"));
  PageControl1->addTab(ViewTab, QStringLiteral("Изглед и Печат"));

  // The field panel, moved to the header or sections page that is shown.
  fieldPanel_ = new QWidget;
  auto* panel = new QVBoxLayout(fieldPanel_);
  Edit4 = new QLineEdit(fieldPanel_);
  Edit4->setToolTip(QStringLiteral("Низ за търсене"));
  FirstMatch = new QPushButton(QStringLiteral("Първи отговарящ"), fieldPanel_);
  NextMatch = new QPushButton(QStringLiteral("Следващ отговарящ"), fieldPanel_);
  panel->addWidget(Edit4);
  auto* searchButtons = new QHBoxLayout;
  searchButtons->addWidget(FirstMatch);
  searchButtons->addWidget(NextMatch);
  panel->addLayout(searchButtons);
  auto* fields = new QGroupBox(QStringLiteral(" Полета "), fieldPanel_);
  auto* fieldsLayout = new QVBoxLayout(fields);
  ListBox1 = new QListWidget(fields);
  ListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* addAction = new QAction(QStringLiteral("Добави елемент към фиша"), ListBox1);
  ListBox1->addAction(addAction);
  fieldsLayout->addWidget(ListBox1);
  panel->addWidget(fields, 1);
  Properties = new QGroupBox(QStringLiteral(" Свойства "), fieldPanel_);
  auto* props = new QVBoxLayout(Properties);
  auto* hide = new QPushButton(QStringLiteral("x"), Properties);
  hide->setFixedWidth(24);
  props->addWidget(hide, 0, Qt::AlignRight);
  props->addWidget(new QLabel(QStringLiteral("Друго име за поле:"), Properties));
  Edit2 = new QLineEdit(Properties);
  props->addWidget(Edit2);
  props->addWidget(new QLabel(QStringLiteral("формат :"), Properties));
  E1 = new QLineEdit(Properties);
  props->addWidget(E1);
  Button3 = new QPushButton(QStringLiteral("Добави"), Properties);
  Button6 = new QPushButton(QStringLiteral("Промени"), Properties);
  auto* propButtons = new QHBoxLayout;
  propButtons->addWidget(Button3);
  propButtons->addWidget(Button6);
  props->addLayout(propButtons);
  ChB1 = new QCheckBox(QStringLiteral("Допълнителна инф."), Properties);
  props->addWidget(ChB1);
  SecondPanel = new QWidget(Properties);
  auto* second = new QVBoxLayout(SecondPanel);
  LB2 = new QListWidget(SecondPanel);
  second->addWidget(LB2);
  second->addWidget(new QLabel(QStringLiteral("Друго име за поле:"), SecondPanel));
  Edit3 = new QLineEdit(SecondPanel);
  second->addWidget(Edit3);
  SecondPanel->hide();
  props->addWidget(SecondPanel);
  panel->addWidget(Properties);
  Properties->hide();
  auto* labelRow = new QHBoxLayout;
  Button2 = new QPushButton(QStringLiteral("Етикет"), fieldPanel_);
  LabelCaption = new QLineEdit(fieldPanel_);
  // Being hidden is also the state that AddLabel tests: the first click shows this field, the
  // second adds the label.
  LabelCaption->hide();
  // What the layout string cannot carry is refused as it is typed.
  for (QLineEdit* edit : {Edit2, E1, Edit3, LabelCaption})
    connect(edit, &QLineEdit::textEdited, this, [edit](const QString& text) {
      const QString kept = TComplexDB::WithoutLayoutMarks(text);
      if (kept == text)
        return;
      // Moves the cursor back by the number of characters removed: after typing "ab|" it stands at
      // 3, one character is dropped, and it ends at 2. setText does not emit textEdited, so the
      // handler does not run again.
      const int at = edit->cursorPosition() - int(text.size() - kept.size());
      edit->setText(kept);
      edit->setCursorPosition(std::max(at, 0));
      MessageDlgQor(TComplexDB::LayoutMarksMessage(), mtError, mbOK, 0);
    });
  labelRow->addWidget(Button2);
  labelRow->addWidget(LabelCaption);
  panel->addLayout(labelRow);
  auto* lineRow = new QHBoxLayout;
  Button5 = new QPushButton(QStringLiteral("Линия"), fieldPanel_);
  LineRow = new QCheckBox(QStringLiteral("ред"), fieldPanel_);
  // The disabled state is what AddLine reads as "first click", so it must start out disabled.
  LineRow->setEnabled(false);
  LineRow->hide();
  lineRow->addWidget(Button5);
  lineRow->addWidget(LineRow);
  panel->addLayout(lineRow);

  StatusBar1 = new QStatusBar(this);
  // ShowItemProperties addresses these labels by index, 0 to 8, so their number and order must
  // match it.
  for (int i = 0; i < 9; ++i) {
    auto* label = new QLabel(StatusBar1);
    Panels << label;
    StatusBar1->addWidget(label);
  }
  Panels[2]->setAutoFillBackground(true);
  QPalette zerosPalette = Panels[2]->palette();
  zerosPalette.setColor(QPalette::Window, QColor(200, 200, 227));
  Panels[2]->setPalette(zerosPalette);

  // Gives the page a QHBoxLayout with the grid's group in it. moveFieldPanel relies on that exact
  // layout type when it puts the panel in front.
  const auto grid = [](QWidget* page, const QString& title, QTableWidget*& table) {
    auto* layout = new QHBoxLayout(page);
    auto* group = new QGroupBox(title, page);
    auto* inner = new QVBoxLayout(group);
    table = new QTableWidget(group);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    inner->addWidget(table);
    layout->addWidget(group, 1);
  };
  grid(HeaderTab, QStringLiteral(" Заглавна част "), StringGrid2);
  grid(BodyTab, QStringLiteral(" Секции "), StringGrid1);
  StringGrid2->setColumnCount(2);
  // Row 0 of the header grid is the firm line, so header row n of the report is shown in grid row
  // n + 1.
  StringGrid2->setRowCount(1);
  StringGrid1->setColumnCount(2);
  StringGrid1->setRowCount(1);
  // Needed for moving an item with the Ctrl key, which eventFilter handles.
  StringGrid1->installEventFilter(this);
  StringGrid1->setItemDelegate(new SectionsDelegate(StringGrid1));

  auto* view = new QVBoxLayout(ViewTab);
  auto* viewGroup = new QGroupBox(QStringLiteral(" Изглед "), ViewTab);
  auto* viewLayout = new QVBoxLayout(viewGroup);
  auto* scroll = new QScrollArea(viewGroup);
  Preview = new QLabel;
  scroll->setWidget(Preview);
  scroll->setWidgetResizable(true);
  viewLayout->addWidget(scroll);
  Button4 = new QPushButton(QStringLiteral("Печат"), viewGroup);
  Button4->setToolTip(QStringLiteral("Печат с визуализация"));
  viewLayout->addWidget(Button4, 0, Qt::AlignLeft);
  Preview->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Preview, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The menu is built anew at each request, so the check mark follows zoom_. Positive values are
    // percentages; -1 and -2 stand for fitting the width and the whole sheet.
    QMenu menu(this);
    QMenu* zoom = menu.addMenu(QStringLiteral("Мащаб на изгледа"));
    const QList<std::pair<QString, int>> zooms = {{QStringLiteral("25%"), 25},          {QStringLiteral("50%"), 50},
                                                  {QStringLiteral("75%"), 75},          {QStringLiteral("100%"), 100},
                                                  {QStringLiteral("по листа"), -2},     {QStringLiteral("по ширина на листа"), -1}};
    for (const auto& zoomItem : zooms) {
      const QString& caption = zoomItem.first;
      const int value = zoomItem.second;
      QAction* a = zoom->addAction(caption, this, [this, value] { SetPreviewZoom(value); });
      a->setCheckable(true);
      a->setChecked(zoom_ == value);
    }
    menu.addAction(QStringLiteral("Настройки на листа"), this, &TVouchForm::EditPageOptions);
    menu.exec(Preview->mapToGlobal(at));
  });
  view->addWidget(viewGroup);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(strip);
  layout->addWidget(PageControl1, 1);
  layout->addWidget(StatusBar1);
  moveFieldPanel(HeaderTab);

  // The window's place and size per operator under the call's form-state name.
  SF = new Legacy::TStoreForm(this);
  SF->SaveOptions = 1u << Legacy::soForm;
  SF->LoadByName(CallContext().OperatorNumber, FormStateName());

  PageOptions = new TPrintPageOptions(this);
  PageOptions->onSave = [this] {
    // A narrower page gives every section less room: when the layout's
    // sections would no longer fit (items without width, a layout that could
    // not be read again), the options are refused and nothing changes.
    const PayslipPageOptions previous = report_->pageOptions();
    PayslipPageOptions wanted = previous;
    wanted.Read(PageOptions->OptionsText());
    // MaxSections works from the page the report holds, so the wanted options are put in just long
    // enough to ask and the previous ones come back before anything is decided.
    report_->SetPageOptions(wanted);
    const int most = report_->MaxSections();
    report_->SetPageOptions(previous);
    if (sections_ > most) {
      MessageDlgQor(QStringLiteral("При тези настройки на листа се събират най-много %1 секции, а фишът има %2!")
                        .arg(most)
                        .arg(sections_),
                    mtError, mbOK, 0);
      // The options dialog still shows the refused values, so it is set back to those in force.
      PageOptions->SetOptions(previous);
      return;
    }
    // The order matters: the text is stored, then read into the report, and only then are the
    // section widths worked out, because they follow from the new band width. The preview comes
    // last and shows the result.
    SavePageOptions();
    LoadPageOptions(PageOptions->OptionsText());
    report_->SetBodyWidths(SectionWidth());
    refreshPreview();
  };
  // Goes back to the stored text; when none is stored, LoadPageOptions fills the dialog from the
  // report's current options.
  PageOptions->onCancel = [this] { LoadPageOptions(pageList_->join(QString())); };

  connect(SaveButton, &QPushButton::clicked, this, &TVouchForm::SaveLayout);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
  connect(Button3, &QPushButton::clicked, this, &TVouchForm::AddField);
  connect(addAction, &QAction::triggered, this, &TVouchForm::AddField);
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TVouchForm::AddField);
  connect(Button6, &QPushButton::clicked, this, &TVouchForm::ChangeItem);
  connect(Button2, &QPushButton::clicked, this, &TVouchForm::AddLabel);
  connect(Button5, &QPushButton::clicked, this, &TVouchForm::AddLine);
  Preview->installEventFilter(this);
  // The tune is read at each click, so a change of mode takes effect without rebuilding the form.
  connect(Button4, &QPushButton::clicked, this, [this] {
    if (description_->Tunes.GetBool(TunesKey::Fish))
      PrintText();
    else
      PrintOrPreview(false);
  });
  connect(hide, &QPushButton::clicked, Properties, &QWidget::hide);
  connect(ChB1, &QCheckBox::toggled, SecondPanel, &QWidget::setVisible);
  connect(FirstMatch, &QPushButton::clicked, this, [this] { Search(true); });
  connect(NextMatch, &QPushButton::clicked, this, [this] { Search(false); });
  // Picking another field clears both custom captions, or the next item would take the text typed
  // for the previous one. It also makes this the list that Search goes through.
  connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    Edit2->clear();
    Edit3->clear();
    searchList_ = ListBox1;
    ListBox1->setToolTip(item->text());
  });
  connect(LB2, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    searchList_ = LB2;
    LB2->setToolTip(item->text());
  });
  connect(StringGrid1, &QTableWidget::cellClicked, this, &TVouchForm::ShowItemProperties);
  connect(StringGrid2, &QTableWidget::cellClicked, this, &TVouchForm::ShowItemProperties);
  connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, &TVouchForm::DeleteBodyItem);
  connect(StringGrid2, &QTableWidget::cellDoubleClicked, this, &TVouchForm::DeleteHeaderItem);
  connect(StringGrid2, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { gridMenu(true, at); });
  connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { gridMenu(false, at); });
  // Index 2 is the view page, which has no field panel; the preview is drawn each time it is
  // opened. On the other two the panel moves over before the properties of that page's current
  // item are shown.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == 2) {
      refreshPreview();
      return;
    }
    moveFieldPanel(index == 0 ? HeaderTab : BodyTab);
    ShowItemProperties();
  });
}

// There is a single panel, and inserting it into another page's layout changes its parent and so
// takes it off the former page. Qt hides a widget whose parent changes, hence the show().
void TVouchForm::moveFieldPanel(QWidget* page)
{
  auto* layout = static_cast<QHBoxLayout*>(page->layout());
  layout->insertWidget(0, fieldPanel_);
  fieldPanel_->show();
}

bool TVouchForm::onBodyPage() const { return PageControl1->currentWidget() == BodyTab; }

// Returns false, after two messages, when there is no data set and Tag is not 2. The fields and
// the layout are loaded by the first call only, so a later call does not discard edits.
bool TVouchForm::Start()
{
  if (Tag != 2 && !dataSet_) {
    MessageDlgQor(QStringLiteral("Not Assigned"), mtInformation, mbOK, 0);
    MessageDlgQor(kLoadError, mtError, mbOK, 0);
    return false;
  }
  if (!started_) {
    started_ = true;
    LoadFields();
  }
  return true;
}

// Fills both field lists from the visible fields, hands the data set to the report and reads the
// layout. An error is shown here and then thrown on, so the caller does not carry on with a form
// half filled.
void TVouchForm::LoadFields()
{
  try {
    ListBox1->clear();
    LB2->clear();
    if (dataSet_)
      for (int i = 0; i < dataSet_->fieldCount(); ++i) {
        const Field* f = dataSet_->field(i);
        if (!f->visible)
          continue;
        for (QListWidget* list : {ListBox1, LB2}) {
          // An item created with a list as its parent adds itself to that list and is owned by it.
          // The label is what the user sees and searches; the name in UserRole is what goes into
          // payslip items.
          auto* item = new QListWidgetItem(f->displayLabel(), list);
          item->setData(Qt::UserRole, f->fieldName());
        }
      }
    // Must come before LoadLayout, because the report builds the items it reads on its own data
    // set.
    report_->SetDataSet(dataSet_, CallContext().FirmName);
    PageControl1->setTabVisible(2, Tag > 0);
    Properties->hide();
    LoadLayout();
  } catch (const std::exception&) {
    MessageDlgQor(kLoadError, mtError, mbOK, 0);
    throw;
  }
}

// Reads the stored page options and layout into the report and shows them. A blank text, or one
// that raises an error while being read, gives the default layout instead, which counts as a
// change.
void TVouchForm::LoadLayout()
{
  const QString text = layoutList_->join(QLatin1Char('\n'));
  lastSaved_ = text;
  if (text.trimmed().isEmpty()) {
    NewLayout();
  } else {
    try {
      // The page options go first: the band width comes from the page, and the section widths
      // below come from the band width.
      LoadPageOptions(pageList_->join(QString()));
      // At least one section is kept, since FillSectionsGrid clamps columns to 0 .. sections_ - 1
      // and takes the maximum over the sections, both of which need one.
      sections_ = std::max(report_->LoadLayout(text), 1);
      FillHeaderGrid();
      FillSectionsGrid(SectionWidth());
    } catch (const std::exception&) {
      report_->ClearLayout();
      NewLayout();
    }
  }
  if (Tag == 2 && PageControl1->currentWidget() == ViewTab)
    refreshPreview();
  if (Tag == 1)
    PrintOrPreview(false);
}

// Starts a layout with two sections, each headed by a centred label, for earnings and deductions.
// It ends as modified, so closing the form asks whether to save it.
void TVouchForm::NewLayout()
{
  report_->ClearLayout();
  report_->firmShown = true;
  sections_ = 2;
  // Read after sections_ is set, since it depends on the count.
  const int w = SectionWidth();
  int section = 0;
  for (const QString& caption : {QStringLiteral("Начисления"), QStringLiteral("Удръжки")}) {
    PayslipItemSettings s;
    s.alignment = 2;
    s.width = w;
    s.top = 10;
    s.column = section++;
    s.zeros = true;
    auto item = report_->NewItem(TComplexDB::LabelKind, s);
    static_cast<TComplexDBLabel&>(*item).SetCaption(caption);
    item->Arrange(true);
    report_->body.push_back(std::move(item));
  }
  FillHeaderGrid();
  FillSectionsGrid(w);
  setModified();
}

// Example: a band of 700 pixels with 2 sections gives (700 - 2 * 20 + 20) / 2 = 340. The 100 is
// used only when there are no sections, which would otherwise mean a division by zero.
int TVouchForm::SectionWidth() const { return sections_ > 0 ? report_->SectionWidth(sections_) : 100; }

// Rebuilds the header grid from headerRows, with as many columns as the longest row and at least
// two. Columns added by hand that hold no item disappear here.
void TVouchForm::FillHeaderGrid()
{
  int columns = 2;
  for (const auto& row : report_->headerRows)
    columns = std::max(columns, int(row.size()));
  StringGrid2->clear();
  StringGrid2->setRowCount(int(report_->headerRows.size()) + 1);
  StringGrid2->setColumnCount(columns);
  auto* firm = new QTableWidgetItem(report_->firmName);
  firm->setBackground(QColor(240, 240, 240));
  // The firm's name stays in the grid whether or not it is printed; dark red marks that it is.
  if (report_->firmShown)
    firm->setForeground(QColor(128, 0, 0));
  StringGrid2->setItem(0, 0, firm);
  // Rows shorter than the grid leave cells without an item, which HeaderCellItem reports as null.
  for (int r = 0; r < int(report_->headerRows.size()); ++r)
    for (int i = 0; i < int(report_->headerRows[std::size_t(r)].size()); ++i)
      putItem(StringGrid2, r + 1, i, report_->headerRows[std::size_t(r)][std::size_t(i)].get());
}

// Lays the flat body out as a grid and sets the item widths from the section width w. The items of
// a block must stand next to each other in the body, because a block ends where the row value
// changes. Example with 2 sections: a block with 3 items in the first and 1 in the second takes
// grid rows 0 to 2, its full-width line row 3, and the next block starts at row 4.
void TVouchForm::FillSectionsGrid(int w)
{
  StringGrid1->clear();
  StringGrid1->setColumnCount(sections_);
  QStringList titles;
  for (int s = 0; s < sections_; ++s)
    titles << QStringLiteral("Секция %1").arg(s + 1);
  StringGrid1->setHorizontalHeaderLabels(titles);
  StringGrid1->setRowCount(0);
  auto& body = report_->body;
  int start = 0;
  std::size_t i = 0;
  while (i < body.size()) {
    const int block = body[i]->row;
    std::vector<int> depth(std::size_t(sections_), 0);
    std::vector<TComplexDB*> lines;
    for (; i < body.size() && body[i]->row == block; ++i) {
      TComplexDB* item = body[i].get();
      // Full-width lines wait until the whole block has been read, as only then is it known how
      // many grid rows its deepest section takes.
      if (isFullWidth(item)) {
        item->width = report_->BandWidth();
        lines.push_back(item);
        continue;
      }
      // An item whose column lies outside the sections is shown in the nearest one; its own column
      // value is left as it is.
      const int s = std::clamp(item->column, 0, sections_ - 1);
      // The last section is wider than the others: with w = 340 and 2 sections, an item gets 335
      // in the first and 350 in the last. A label gets w itself, 340, in either.
      item->width = s == sections_ - 1 ? w + 10 : w - 5;
      if (item->kind == TComplexDB::LabelKind)
        item->width = w;
      // depth counts the items already placed per section, so each new one goes right under the
      // previous one of its section.
      const int r = start + depth[std::size_t(s)]++;
      if (StringGrid1->rowCount() <= r)
        StringGrid1->setRowCount(r + 1);
      putItem(StringGrid1, r, s, item);
    }
    start += *std::max_element(depth.begin(), depth.end());
    for (TComplexDB* line : lines) {
      StringGrid1->setRowCount(start + 1);
      // The same address goes into each column of the row, so a click anywhere on it finds the
      // line, and DeleteBodyItem needs to look at column 0 only.
      for (int s = 0; s < sections_; ++s)
        putItem(StringGrid1, start, s, line);
      ++start;
    }
  }
  // One empty row stays at the bottom, giving the cursor a place below the last item.
  StringGrid1->setRowCount(start + 1);
  // Columns widen to their texts (labels are drawn bold).
  StringGrid1->resizeColumnsToContents();
  for (int s = 0; s < sections_; ++s)
    StringGrid1->setColumnWidth(s, std::max(StringGrid1->columnWidth(s) + 24, 120));
}

// A refill replaces the cells, so callers use this to put the cursor back on the item they
// handled. The first cell found wins, which for a full-width line is column 0; an item not in the
// grid leaves the cursor alone.
void TVouchForm::selectBodyItem(const TComplexDB* item)
{
  for (int r = 0; r < StringGrid1->rowCount(); ++r)
    for (int c = 0; c < StringGrid1->columnCount(); ++c)
      if (BodyCellItem(r, c) == item) {
        StringGrid1->setCurrentCell(r, c);
        return;
      }
}

TComplexDB* TVouchForm::HeaderCellItem(int row, int column) const { return itemOf(StringGrid2->item(row, column)); }

TComplexDB* TVouchForm::BodyCellItem(int row, int column) const { return itemOf(StringGrid1->item(row, column)); }

// The page shown decides which grid counts; on the view page it is the header grid. Row 0 there is
// the firm line, which is no item.
TComplexDB* TVouchForm::CurrentItem() const
{
  if (onBodyPage())
    return BodyCellItem(StringGrid1->currentRow(), StringGrid1->currentColumn());
  if (StringGrid2->currentRow() < 1)
    return nullptr;
  return HeaderCellItem(StringGrid2->currentRow(), StringGrid2->currentColumn());
}

// Being current is not enough: the list row must also be selected, otherwise the field name is
// empty.
QString TVouchForm::fieldOf(const QListWidget* list) const
{
  const QListWidgetItem* item = list->currentItem();
  return item && item->isSelected() ? item->data(Qt::UserRole).toString() : QString();
}

// A field's display label taken as a caption: the layout text cannot hold
// "|", "†" or "‡", which a label made elsewhere (the definition editor
// refuses them) may still carry; they are left out as typed ones are.
QString TVouchForm::labelCaption(const QListWidgetItem* item)
{
  return item ? TComplexDB::WithoutLayoutMarks(item->text()) : QString();
}

// Builds a text item from what the panel holds. A typed caption wins over the field's label and
// sets the matching custom flag. The caller supplies the place and the width and must insert the
// result into the report.
std::unique_ptr<TComplexDB> TVouchForm::newTextItem(int width, int column, int row)
{
  PayslipItemSettings s;
  s.second = ChB1->isChecked();
  s.zeros = true;
  s.style = true;
  s.customCaption = !Edit2->text().isEmpty();
  s.customSecondCaption = !Edit3->text().isEmpty();
  s.width = width;
  s.column = column;
  s.row = row;
  s.top = onBodyPage() ? 10 : 0;
  auto item = report_->NewItem(TComplexDB::TextKind, s);
  auto& text = static_cast<TComplexDBText&>(*item);
  const QListWidgetItem* main = ListBox1->currentItem();
  // The detail field counts only when its row is selected; a row that is merely current is
  // ignored.
  const QListWidgetItem* detail = LB2->currentItem() && LB2->currentItem()->isSelected() ? LB2->currentItem() : nullptr;
  const QString caption = s.customCaption ? Edit2->text() : labelCaption(main);
  const QString secondCaption = s.customSecondCaption ? Edit3->text() : labelCaption(detail);
  // The data set is handed over only when Tag is above 0; otherwise the item is set up with names
  // and captions alone.
  text.Setup(caption, secondCaption, Tag > 0 ? dataSet_ : nullptr, fieldOf(ListBox1), E1->text(),
             detail ? detail->data(Qt::UserRole).toString() : QString());
  return item;
}

// Needs a current row in the main field list, since newTextItem takes the field and its label from
// there.
void TVouchForm::AddField()
{
  if (!ListBox1->currentItem())
    return;
  if (onBodyPage())
    AddBodyField();
  else
    AddHeaderField();
  ShowItemProperties();
  Button6->setVisible(true);
  setModified();
}

// Adds the first header row to the grid and to the report together, keeping the grid one row
// longer than headerRows, and moves the cursor off the firm line.
void TVouchForm::ensureHeaderRow()
{
  if (StringGrid2->rowCount() < 2) {
    StringGrid2->setRowCount(2);
    report_->headerRows.emplace_back();
  }
  if (StringGrid2->currentRow() < 1)
    StringGrid2->setCurrentCell(1, std::max(StringGrid2->currentColumn(), 0));
}

// Enlarges the grid first so that the target cell exists, then makes it the current one, so that
// the properties shown next are those of this item.
void TVouchForm::putHeaderItem(TComplexDB* item, int gridRow, int gridColumn)
{
  if (gridColumn >= StringGrid2->columnCount())
    StringGrid2->setColumnCount(gridColumn + 1);
  if (gridRow >= StringGrid2->rowCount())
    StringGrid2->setRowCount(gridRow + 1);
  putItem(StringGrid2, gridRow, gridColumn, item);
  StringGrid2->setCurrentCell(gridRow, gridColumn);
}

// Adds the chosen field at the end of the current header row, as left-aligned text. The report
// decides whether the row can take it; a position of -1 means it cannot, and nothing changes.
void TVouchForm::AddHeaderField()
{
  ensureHeaderRow();
  const auto [position, row] = report_->HeaderInsertPosition(report_->firmShown, 0, StringGrid2->currentRow() + 1);
  if (position < 0) {
    MessageDlgQor(QStringLiteral("Не можете да добавите текст с ") + QStringLiteral("ляво") +
                      QStringLiteral(" подравняване."),
                  mtError, mbOK, 0);
    return;
  }
  // The report may name a row past the last one, so empty rows are added until that index exists.
  while (int(report_->headerRows.size()) <= row)
    report_->headerRows.emplace_back();
  // The width is an equal share for one column more than the grid has: a band of 700 with 2
  // columns gives 700 / 3, cut to 233.
  const int width = int(std::trunc(double(report_->BandWidth()) / (StringGrid2->columnCount() + 1)));
  // In header items the column value holds the index of the header row, while in the body it holds
  // the section.
  auto item = newTextItem(width, row, 0);
  // Keeps the address for the grid, because the owning pointer is emptied by the move into the
  // row.
  TComplexDB* raw = item.get();
  auto& items = report_->headerRows[std::size_t(row)];
  items.insert(items.begin() + position, std::move(item));
  putHeaderItem(raw, row + 1, position);
}

void TVouchForm::AddBodyField()
{
  // With no current cell the column is -1, which is taken as the first section.
  const int section = std::max(StringGrid1->currentColumn(), 0);
  const auto [position, block] = report_->BodyInsertPosition(section);
  const int w = SectionWidth();
  auto item = newTextItem(section == sections_ - 1 ? w + 10 : w - 5, section, block);
  TComplexDB* raw = item.get();
  report_->body.insert(report_->body.begin() + position, std::move(item));
  FillSectionsGrid(w);
  selectBodyItem(raw);
}

// Works in two clicks: the first only shows the caption field, the second adds the label with the
// text typed there. isHidden() tells whether the field itself was hidden, whatever the state of
// the page around it.
void TVouchForm::AddLabel()
{
  if (LabelCaption->isHidden()) {
    LabelCaption->show();
    Button2->setText(QStringLiteral("Добави етикет!"));
    return;
  }
  const QString caption = LabelCaption->text();
  LabelCaption->hide();
  Button2->setText(QStringLiteral("Етикет"));
  PayslipItemSettings s;
  s.top = 0;
  if (onBodyPage()) {
    const int section = std::max(StringGrid1->currentColumn(), 0);
    const auto [position, block] = report_->BodyInsertPosition(section);
    s.alignment = 2;
    s.width = SectionWidth();
    s.column = section;
    s.row = block;
    auto item = report_->NewItem(TComplexDB::LabelKind, s);
    static_cast<TComplexDBLabel&>(*item).SetCaption(caption);
    item->Arrange(true);
    report_->body.insert(report_->body.begin() + position, std::move(item));
    FillSectionsGrid(SectionWidth());
    setModified();
    return;
  }
  ensureHeaderRow();
  // Asks for a centred place first and, after the message, for a right-aligned one; if that is
  // refused too, no label is added.
  auto [position, row] = report_->HeaderInsertPosition(report_->firmShown, 2, StringGrid2->currentRow() + 1);
  if (position < 0) {
    MessageDlgQor(QStringLiteral("Не можете да добавите текст с ") + QStringLiteral("центрирано") +
                      QStringLiteral(" подравняване."),
                  mtError, mbOK, 0);
    std::tie(position, row) = report_->HeaderInsertPosition(report_->firmShown, 1, StringGrid2->currentRow() + 1);
  }
  if (position < 0)
    return;
  while (int(report_->headerRows.size()) <= row)
    report_->headerRows.emplace_back();
  auto& items = report_->headerRows[std::size_t(row)];
  s.alignment = 1;
  s.column = row;
  // An equal share for the row with the new label counted in: 2 items already there and a band of
  // 700 give 233.
  s.width = report_->BandWidth() / (int(items.size()) + 1);
  auto item = report_->NewItem(TComplexDB::LabelKind, s);
  static_cast<TComplexDBLabel&>(*item).SetCaption(caption);
  TComplexDB* raw = item.get();
  items.push_back(std::move(item));
  putHeaderItem(raw, row + 1, int(items.size()) - 1);
  setModified();
}

// Two clicks here as well: the first enables the check box that chooses a line across all
// sections, the second adds the line of the chosen sort.
void TVouchForm::AddLine()
{
  if (!LineRow->isEnabled()) {
    LineRow->setEnabled(true);
    LineRow->show();
    Button5->setText(QStringLiteral("Добави линия"));
    return;
  }
  PayslipItemSettings s;
  s.top = 10;
  s.zeros = false;
  s.style = false;
  int position = 0;
  // A line across all sections closes the last block: it goes to the end of the body with that
  // block's row number, or block 0 in an empty body.
  if (LineRow->isChecked()) {
    s.fullWidth = true;
    s.column = sections_ - 1;
    s.width = report_->BandWidth();
    s.row = report_->body.empty() ? 0 : report_->body.back()->row;
    position = int(report_->body.size());
  } else {
    const int section = std::max(StringGrid1->currentColumn(), 0);
    int block = 0;
    std::tie(position, block) = report_->BodyInsertPosition(section);
    s.column = section;
    s.row = block;
    s.width = SectionWidth();
  }
  auto item = report_->NewItem(TComplexDB::LineKind, s);
  item->Arrange(true);
  report_->body.insert(report_->body.begin() + position, std::move(item));
  FillSectionsGrid(SectionWidth());
  // Disabling the box again makes the next click a first click.
  LineRow->setEnabled(false);
  Button5->setText(QStringLiteral("Линия"));
  setModified();
}

// Puts the panel's values into the current item without replacing the object, so its address in
// the grid stays good. For a label only the caption changes; a line has nothing to take over here.
void TVouchForm::ChangeItem()
{
  TComplexDB* item = CurrentItem();
  if (!item)
    return;
  if (item->kind == TComplexDB::TextKind) {
    auto& text = static_cast<TComplexDBText&>(*item);
    const QListWidgetItem* detail = LB2->currentItem() && LB2->currentItem()->isSelected() ? LB2->currentItem() : nullptr;
    // Turning an item into one with a detail part needs a selected detail field. An item that
    // already has one may keep it without a new choice.
    if (ChB1->isChecked() && !text.second && !detail) {
      MessageDlgQor(QStringLiteral("Избери детайлна част!"), mtError, mbOK, 0);
      return;
    }
    // With the box unticked the detail part is left as it was; this branch does not remove it.
    if (ChB1->isChecked()) {
      text.SetSecondValue(true, text.style);
      text.secondField = detail ? detail->data(Qt::UserRole).toString() : text.secondField;
      text.secondCaption.text = !Edit3->text().isEmpty() ? Edit3->text() : (detail ? labelCaption(detail) : text.secondCaption.text);
      text.customSecondCaption = !Edit3->text().isEmpty();
    }
    const QListWidgetItem* main = ListBox1->currentItem();
    // The typed caption comes first, then the label of the current field, and failing both the
    // caption the item already has. Only a typed one sets the custom flag.
    text.mainCaption.text = !Edit2->text().isEmpty() ? Edit2->text() : (main ? labelCaption(main) : text.mainCaption.text);
    text.customCaption = !Edit2->text().isEmpty();
    if (main)
      text.mainField = main->data(Qt::UserRole).toString();
    text.mainMask = E1->text();
  } else if (item->kind == TComplexDB::LabelKind) {
    static_cast<TComplexDBLabel&>(*item).SetCaption(LabelCaption->text());
  }
  QTableWidget* grid = onBodyPage() ? StringGrid1 : StringGrid2;
  if (QTableWidgetItem* cell = grid->currentItem())
    cell->setText(item->GridText());
  if (onBodyPage()) {
    // The refill makes new cells and loses the cursor, so the item is looked up again afterwards.
    FillSectionsGrid(SectionWidth());
    selectBodyItem(item);
  }
  ShowItemProperties();
  setModified();
}

// Applies to text items of the header only. The numbers are those of the menu: 0 left, 1 right, 2
// centred.
void TVouchForm::SetAlignment(int alignment)
{
  TComplexDB* item = CurrentItem();
  if (!item || onBodyPage() || item->kind != TComplexDB::TextKind)
    return;
  item->alignment = quint8(alignment);
  ShowItemProperties();
  setModified();
}

void TVouchForm::ToggleZeros()
{
  TComplexDB* item = CurrentItem();
  if (!item || item->kind != TComplexDB::TextKind)
    return;
  item->zeros = !item->zeros;
  // The strip for left-out zeros is drawn by the delegate from the item itself, so no cell changes
  // and the repaint has to be asked for.
  StringGrid1->viewport()->update();
  ShowItemProperties();
  setModified();
}

void TVouchForm::SetStyle(bool nameAndValue)
{
  TComplexDB* item = CurrentItem();
  if (!item || item->kind != TComplexDB::TextKind)
    return;
  // The detail part is passed on along with the style, so choosing a style keeps it; a ticked box
  // switches it on.
  static_cast<TComplexDBText&>(*item).SetSecondValue(ChB1->isChecked() || item->second, nameAndValue);
  ShowItemProperties();
  setModified();
}

void TVouchForm::SetPenStyle(int style)
{
  TComplexDB* item = CurrentItem();
  if (!item || item->kind != TComplexDB::LineKind)
    return;
  static_cast<TComplexDBShape&>(*item).penStyle = style;
  ShowItemProperties();
  setModified();
}

void TVouchForm::ToggleFirmLine()
{
  report_->firmShown = !report_->firmShown;
  FillHeaderGrid();
  setModified();
}

// The empty row is added to the report and the grid alike, so their row numbers still correspond.
void TVouchForm::NewHeaderRow()
{
  report_->headerRows.emplace_back();
  StringGrid2->setRowCount(StringGrid2->rowCount() + 1);
  setModified();
}

// Widens the grid only; the report knows no columns. The added column does make the next header
// field narrower, as AddHeaderField divides by the column count.
void TVouchForm::NewHeaderColumn()
{
  StringGrid2->setColumnCount(StringGrid2->columnCount() + 1);
  setModified();
}

void TVouchForm::DeleteHeaderRow()
{
  if (report_->DeleteHeaderRow(StringGrid2->currentRow() - 1)) {
    FillHeaderGrid();
    setModified();
  }
}

// Only the last column can go, and never the first. Rows that reach that far lose their items from
// it on; shorter rows are untouched.
void TVouchForm::DeleteHeaderColumn()
{
  const int column = StringGrid2->currentColumn();
  if (column != StringGrid2->columnCount() - 1 || column < 1)
    return;
  for (auto& row : report_->headerRows)
    if (int(row.size()) > column)
      row.erase(row.begin() + column, row.end());
  StringGrid2->setColumnCount(column);
  FillHeaderGrid();
  setModified();
}

void TVouchForm::InsertHeaderRow()
{
  // Grid row 0 is the firm line, so it gives -1 and no row can be inserted above it.
  const int at = StringGrid2->currentRow() - 1;
  if (at < 0)
    return;
  report_->InsertHeaderRow(at, {});
  FillHeaderGrid();
  setModified();
}

void TVouchForm::DeleteHeaderItem()
{
  const int row = StringGrid2->currentRow() - 1;
  const int column = StringGrid2->currentColumn();
  PayslipItems* items = report_->HeaderRow(row);
  if (!items || column < 0 || column >= int(items->size()))
    return;
  // Erasing destroys the item, so the grid is refilled at once: until then its cells still hold
  // the old address.
  items->erase(items->begin() + column);
  FillHeaderGrid();
  setModified();
}

void TVouchForm::AddSection()
{
  if (report_->HasFullWidthLine()) {
    MessageDlgQor(QStringLiteral("Не можете да добавите секция, ако имате линия към ред!"), mtInformation, mbOK, 0);
    return;
  }
  // Past this the items would get no width (or the reader no layout): such a
  // layout could not be opened again.
  if (sections_ >= report_->MaxSections()) {
    MessageDlgQor(QStringLiteral("Не можете да добавите повече от %1 секции!").arg(report_->MaxSections()),
                  mtInformation, mbOK, 0);
    return;
  }
  ++sections_;
  // Existing items stay in their sections; the refill only gives them the new, narrower widths.
  FillSectionsGrid(SectionWidth());
  setModified();
}

void TVouchForm::DeleteSection()
{
  if (report_->HasFullWidthLine()) {
    MessageDlgQor(QStringLiteral("Не можете да изтриете секция, ако имате линия към ред!"), mtInformation, mbOK, 0);
    return;
  }
  if (sections_ <= 1)
    return;
  const int section = std::max(StringGrid1->currentColumn(), 0);
  auto& body = report_->body;
  // The items of the section are destroyed here, and nothing may read the grid's addresses before
  // the refill below.
  body.erase(std::remove_if(body.begin(), body.end(), [section](const auto& item) { return item->column == section; }),
             body.end());
  // The sections to the right move one place left.
  for (auto& item : body)
    if (item->column > section)
      --item->column;
  --sections_;
  FillSectionsGrid(SectionWidth());
  setModified();
}

// Full-width lines can be removed from the bottom up only, and any other item only when no such
// line stands below it. This keeps the blocks that the lines close intact.
void TVouchForm::DeleteBodyItem()
{
  const int gridRow = StringGrid1->currentRow();
  TComplexDB* item = BodyCellItem(gridRow, StringGrid1->currentColumn());
  if (!item)
    return;
  if (isFullWidth(item)) {
    if (!report_->IsLastBodyItem(item)) {
      MessageDlgQor(QStringLiteral("Трябва да е последна"), mtInformation, mbOK, 0);
      return;
    }
  } else {
    // Column 0 is enough to look at, since a full-width line fills each column of its row.
    for (int r = gridRow; r < StringGrid1->rowCount(); ++r)
      if (isFullWidth(BodyCellItem(r, 0))) {
        MessageDlgQor(QStringLiteral("Премахнете линиите към реда,намиращи се под този запис!"), mtInformation, mbOK,
                      0);
        return;
      }
  }
  auto& body = report_->body;
  // The search result is used unchecked: the item came from the grid, which mirrors the body.
  body.erase(std::find_if(body.begin(), body.end(), [item](const auto& p) { return p.get() == item; }));
  FillSectionsGrid(SectionWidth());
  setModified();
}

// Moves an item to the cursor's cell, in front of the item found there or further down, and into
// that item's block. The grid still shows the state before the move, which is what the cursor
// refers to, so it is read before the body changes. Full-width lines and items no longer in the
// body are not moved.
void TVouchForm::MoveBodyItem(TComplexDB* item, int gridRow, int section)
{
  auto& body = report_->body;
  auto at = std::find_if(body.begin(), body.end(), [item](const auto& p) { return p.get() == item; });
  if (!item || at == body.end() || isFullWidth(item))
    return;
  // The first item at or below the cursor in that column (not the moved one).
  TComplexDB* below = nullptr;
  for (int r = gridRow; r < StringGrid1->rowCount() && !below; ++r) {
    TComplexDB* candidate = BodyCellItem(r, section);
    if (candidate && candidate != item)
      below = candidate;
  }
  // Ownership is taken out before the erase, so only an emptied pointer is removed. The item keeps
  // its address, and selectBodyItem can still find it at the end.
  std::unique_ptr<TComplexDB> moving = std::move(*at);
  body.erase(at);
  moving->column = section;
  // Called only after the erase, so the indexes already fit the body without the moved item.
  const auto indexOf = [&body](const TComplexDB* p) {
    return int(std::find_if(body.begin(), body.end(), [p](const auto& q) { return q.get() == p; }) - body.begin());
  };
  int position = 0;
  // Nothing but the closing line is left below, so the item becomes the last of its section in
  // that block: before the first item of a later section, or before the line itself. Example: with
  // A in section 0, B in section 1 and then the line, an item dropped in section 0 lands between A
  // and B.
  if (below && isFullWidth(below)) {
    moving->row = below->row;
    position = indexOf(below);
    for (int i = 0; i < int(body.size()); ++i)
      if (body[std::size_t(i)]->row == below->row && body[std::size_t(i)]->column > section &&
          !isFullWidth(body[std::size_t(i)].get())) {
        position = i;
        break;
      }
  } else if (below) {
    // Takes the place of the item below, which moves one row down within the same block.
    moving->row = below->row;
    position = indexOf(below);
  } else {
    // With nothing below the cursor, the report gives the place and block for the end of the
    // section.
    std::tie(position, moving->row) = report_->BodyInsertPosition(section);
  }
  body.insert(body.begin() + position, std::move(moving));
  FillSectionsGrid(SectionWidth());
  selectBodyItem(item);
  setModified();
}

// Shows the current item's settings in the status panels and copies them into the edit fields,
// from which ChangeItem reads them back. Labels and lines can be added on the sections page only,
// so their buttons are hidden elsewhere.
void TVouchForm::ShowItemProperties()
{
  for (QLabel* panel : Panels)
    panel->clear();
  const bool body = onBodyPage();
  Button2->setVisible(body);
  Button5->setVisible(body);
  TComplexDB* item = CurrentItem();
  Button6->setVisible(item != nullptr);
  if (!item)
    return;
  static const QStringList alignments = {QStringLiteral("ляво"), QStringLiteral("дясно"), QStringLiteral("централно")};
  if (item->kind == TComplexDB::TextKind) {
    const auto& text = static_cast<const TComplexDBText&>(*item);
    Properties->show();
    // Selecting the row from code does not emit itemClicked, so the handler that clears the custom
    // captions does not run.
    for (int i = 0; i < ListBox1->count(); ++i)
      if (ListBox1->item(i)->data(Qt::UserRole).toString() == text.mainField)
        ListBox1->setCurrentRow(i);
    Panels[0]->setText(alignments.value(item->alignment));
    if (item->customCaption) {
      Panels[1]->setText(text.mainCaption.text);
      Edit2->setText(text.mainCaption.text);
    }
    Panels[2]->setText(item->zeros ? QStringLiteral("нулеви") : QStringLiteral("<>0"));
    Panels[3]->setText(text.mainMask);
    E1->setText(text.mainMask);
    Panels[4]->setText(item->style ? QStringLiteral("име + стойност") : QStringLiteral("стойност"));
    Panels[5]->setText(item->second ? QStringLiteral("детайлна") : QStringLiteral(" - "));
    // The box's toggled signal also shows or hides the panel with the detail fields.
    ChB1->setChecked(item->second);
    if (item->second)
      for (int i = 0; i < LB2->count(); ++i)
        if (LB2->item(i)->data(Qt::UserRole).toString() == text.secondField)
          LB2->setCurrentRow(i);
    if (text.customSecondCaption)
      Edit3->setText(text.secondCaption.text);
  } else if (item->kind == TComplexDB::LineKind) {
    const auto& line = static_cast<const TComplexDBShape&>(*item);
    Panels[7]->setText(penName(line.penStyle));
    if (line.fullWidth)
      Panels[8]->setText(QStringLiteral("ред"));
    LineRow->setChecked(line.fullWidth);
  } else {
    const QString caption = static_cast<const TComplexDBLabel&>(*item).caption();
    Panels[6]->setText(caption);
    LabelCaption->setText(caption);
  }
}

// Goes through the list clicked last, or the main one at first, ignoring case. "Next" starts below
// the current row, or at the top when there is none, and does not wrap round at the end.
void TVouchForm::Search(bool fromTop)
{
  QListWidget* list = searchList_ ? searchList_ : ListBox1;
  const QString wanted = Edit4->text();
  const int start = fromTop ? 0 : list->currentRow() + 1;
  for (int i = std::max(start, 0); i < list->count(); ++i)
    if (list->item(i)->text().contains(wanted, Qt::CaseInsensitive)) {
      list->setCurrentRow(i);
      return;
    }
  MessageDlgQor(QStringLiteral("Няма повече!"), mtInformation, mbOK, 0);
}

// Writes to the current record of the definition data set, the lines joined with CR LF. Without a
// data module, an active data set or a record it does nothing and gives no message.
void TVouchForm::writeDefinitionColumn(const QString& column, const QStringList& lines)
{
  TDmM* dm = CallContext().DataModule;
  SqlTableDataSet* spr = dm ? dm->spr() : nullptr;
  if (!spr || !spr->active() || spr->recordCount() == 0)
    return;
  spr->edit();
  spr->fieldByName(column)->setAsString(lines.join(QStringLiteral("\r\n")));
  spr->post();
}

// Replaces the caller's or the description's list with the whole text as one entry, then passes it
// on. The callback gets 0 for the layout and 1 for the page options; without that mode the text
// goes to the definition record.
void TVouchForm::saveLayoutText(const QString& text)
{
  *layoutList_ = QStringList{text};
  if (byShowFish_) {
    if (saved_)
      saved_(0, layoutList_);
  } else {
    writeDefinitionColumn(QStringLiteral("BlancStr"), *layoutList_);
  }
}

void TVouchForm::SaveLayout()
{
  setEnabled(false);
  // Enables the form again on leaving the function by any path, an exception included; otherwise
  // it would stay locked.
  struct Enable {
    QWidget* w;
    ~Enable() { w->setEnabled(true); }
  } enable{this};
  // The layout text stores the number of sections less one.
  const QString text = report_->LayoutText(sections_ - 1);
  saveLayoutText(text);
  lastSaved_ = text;
  if (SaveToFile->isChecked()) {
    const QString name = PayslipFileChooserHook()
                             ? PayslipFileChooserHook()(this, QStringLiteral("voucher.txt"))
                             : QFileDialog::getSaveFileName(this, QStringLiteral("Запис на фиш във файл"),
                                                            SaveDialogPath(QStringLiteral("voucher.txt")),
                                                            QStringLiteral("Text files (*.txt)"));
    if (!name.isEmpty()) {
      // A non-empty result means the file was not written. By then the layout itself has already
      // been saved, so the message concerns the file only. The text is written in code page 1251.
      if (!WriteFileReplacing(name, WideStringToString(text, 1251)).isEmpty())
        MessageDlgQor(QStringLiteral("Файлът \"%1\" не може да бъде записан!").arg(name), mtError, mbOK, 0);
    }
    // The choice holds for one save; the next one writes no file unless it is ticked again.
    SaveToFile->setChecked(false);
  }
  modified_ = false;
}

// An empty text changes nothing in the report and only brings the dialog in line with it. With an
// unreadable text the values before the bad one are used, the rest keep their former setting, and
// the stored text is dropped.
void TVouchForm::LoadPageOptions(const QString& text)
{
  if (text.isEmpty()) {
    PageOptions->SetOptions(report_->pageOptions());
    return;
  }
  PayslipPageOptions options = report_->pageOptions();
  const bool ok = options.Read(text);
  report_->SetPageOptions(options);
  PageOptions->SetOptions(options);
  if (!ok)
    pageList_->clear();
}

// Takes the text from the options dialog, not from the report, so the caller has to load it into
// the report afterwards.
void TVouchForm::SavePageOptions()
{
  *pageList_ = QStringList{PageOptions->OptionsText()};
  if (byShowFish_) {
    if (saved_)
      saved_(1, pageList_);
  } else {
    writeDefinitionColumn(QStringLiteral("BlancStrPage"), *pageList_);
  }
}

void TVouchForm::EditPageOptions() { PageOptions->exec(); }

void TVouchForm::SetPreviewZoom(int zoom)
{
  zoom_ = zoom;
  refreshPreview();
}

void TVouchForm::refreshPreview()
{
  if (Tag < 1)
    return;
  PrintOrPreview(true);
}

// Either draws the first page into the preview label or lays out the payslips of the records and
// opens the preview window with them.
void TVouchForm::PrintOrPreview(bool preview)
{
  if (Tag < 1)
    return;
  Button4->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Undoes the three settings on each way out, exceptions included. If the first-page-only mode
  // stayed on, a later print would hold one record; the override cursors form a stack, so the one
  // set above has to be taken off.
  struct Restore {
    TVouchForm* f;
    ~Restore()
    {
      f->report().SetFirstPageOnly(false);
      f->Button4->setEnabled(true);
      QApplication::restoreOverrideCursor();
    }
  } restore{this};
  if (preview) {
    report_->SetFirstPageOnly(true);
    previewPages_ = report_->Pages();
    // With no pages the previous picture stays in the label.
    if (previewPages_.pageCount() > 0) {
      const QorPageData& page = previewPages_.pages[0];
      const QSize room = Preview->parentWidget() ? Preview->parentWidget()->size() : QSize(600, 800);
      // 100% is 96 dots per inch, so 50% gives 48. The max() only keeps the negative fit values in
      // range; they are worked out below.
      double dpi = 96.0 * std::max(zoom_, 1) / 100.0;
      if (zoom_ == -1)
        dpi = room.width() * 25.4 / page.size.width();
      else if (zoom_ == -2)
        dpi = std::min(room.width() * 25.4 / page.size.width(), room.height() * 25.4 / page.size.height());
      Preview->setPixmap(QPixmap::fromImage(QorRenderPageImage(page, std::max(dpi, 10.0))));
    }
    return;
  }
  QorPageDocument pages;
  {
    // The inner scope ends the progress object before the preview window opens.
    Tindf progress(report_->title, QString(), this);
    pages = report_->Pages(&progress);
  }
  if (ReportStopped())
    return;
  TReportPreview window(pages, QStringLiteral("Печат на фишове"), isVisible() ? this : parentWidget());
  // The wait cursor is lifted while the user works in the window and set again after it, so that
  // Restore has one to take off.
  QApplication::restoreOverrideCursor();
  window.exec();
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

// Renders the payslips as lines by the stored text layout, indents the result by the left border,
// and hands it to the installed viewer. This path does not look at Tag.
void TVouchForm::PrintText()
{
  const PayslipTextLayout t = PayslipTextLayout::Parse(description_->Tunes.GetValue(TunesKey::FishE));
  QStringList lines;
  {
    Tindf progress(QStringLiteral("Попълване на фишове"), QString(), this);
    report_->RenderText(lines, t.lines, t.separator, t.indent, t.width, &progress);
  }
  IndentLines(lines, description_->Tunes.GetInt(TunesKey::LeftBorder));
  if (PayslipTextViewerHook())
    PayslipTextViewerHook()(isVisible() ? this : parentWidget(), lines, description_);
}

// Printing at once loads the fields and layout and prints without showing this form. Otherwise
// Start must succeed before the dialog runs. The result is 0 unless the dialog was run.
int TVouchForm::ShowModal()
{
  if (printAtOnce) {
    LoadFields();
    if (description_->Tunes.GetBool(TunesKey::Fish))
      PrintText();
    else
      PrintOrPreview(false);
    return 0;
  }
  if (!Start())
    return 0;
  return exec();
}

// Cancel keeps the window open with its changes, No drops them, Yes saves first. A close that goes
// through also empties the field lists and sets Tag to 0, which turns page printing off.
void TVouchForm::closeEvent(QCloseEvent* event)
{
  if (modified_) {
    const int answer = MessageDlgQor(QStringLiteral("Да бъдат ли записани промените по фиша?"), mtConfirmation,
                                     mbYes | mbNo | mbCancel, 0);
    if (answer == mrCancel) {
      event->ignore();
      return;
    }
    if (answer == mrYes)
      SaveLayout();
  }
  modified_ = false;
  ListBox1->clear();
  LB2->clear();
  Tag = 0;
  SF->SaveByName(CallContext().OperatorNumber, FormStateName());
  QDialog::closeEvent(event);
}

// A double click on the preview acts as the print button. In the sections grid, pressing Ctrl
// picks the current item up, the cursor can then be moved while the key is held, and releasing it
// drops the item at the cursor.
bool TVouchForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == Preview && event->type() == QEvent::MouseButtonDblClick) {
    Button4->click();
    return true;
  }
  if (watched == StringGrid1 && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    auto* key = static_cast<QKeyEvent*>(event);
    // A held key sends repeated press and release events; without this test the first of them
    // would drop the item at once.
    if (key->key() == Qt::Key_Control && !key->isAutoRepeat()) {
      if (event->type() == QEvent::KeyPress) {
        TComplexDB* item = BodyCellItem(StringGrid1->currentRow(), StringGrid1->currentColumn());
        // A full-width line cannot be picked up, and an empty cell gives null as well, so
        // releasing the key then moves nothing.
        moving_ = isFullWidth(item) ? nullptr : item;
        if (QTableWidgetItem* cell = StringGrid1->currentItem(); cell && moving_)
          cell->setForeground(Qt::red);
      } else if (moving_) {
        TComplexDB* item = moving_;
        // Cleared before the move, so no address of a picked-up item is left behind once the grid
        // is rebuilt.
        moving_ = nullptr;
        MoveBodyItem(item, StringGrid1->currentRow(), StringGrid1->currentColumn());
      }
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Builds the menu for the grid at each request, so the check marks show the current item's
// settings. The text flag comes first in each condition and also guards against there being no
// item.
void TVouchForm::gridMenu(bool header, const QPoint& at)
{
  QMenu menu(this);
  TComplexDB* item = CurrentItem();
  const bool text = item && item->kind == TComplexDB::TextKind;
  const auto check = [](QAction* a, bool on) {
    a->setCheckable(true);
    a->setChecked(on);
  };
  if (header) {
    QMenu* align = menu.addMenu(QStringLiteral("Подравняване"));
    int index = 0;
    for (const QString& name : {QStringLiteral("ляво"), QStringLiteral("дясно"), QStringLiteral("центрирано")}) {
      QAction* a = align->addAction(name, this, [this, index] { SetAlignment(index); });
      check(a, text && item->alignment == index);
      ++index;
    }
  }
  check(menu.addAction(QStringLiteral("нулеви стойности"), this, &TVouchForm::ToggleZeros), text && item->zeros);
  QMenu* style = menu.addMenu(QStringLiteral("Стил"));
  check(style->addAction(QStringLiteral("стойност"), this, [this] { SetStyle(false); }), text && !item->style);
  check(style->addAction(QStringLiteral("име на поле + стойност"), this, [this] { SetStyle(true); }),
        text && item->style);
  if (header) {
    check(menu.addAction(QStringLiteral("Фирма и ведомост"), this, &TVouchForm::ToggleFirmLine), report_->firmShown);
    QMenu* add = menu.addMenu(QStringLiteral("нов"));
    add->addAction(QStringLiteral("ред"), this, &TVouchForm::NewHeaderRow);
    add->addAction(QStringLiteral("колона"), this, &TVouchForm::NewHeaderColumn);
    add->addAction(QStringLiteral("елемент"));
    QMenu* remove = menu.addMenu(QStringLiteral("изтрий"));
    remove->addAction(QStringLiteral("елемент"), this, &TVouchForm::DeleteHeaderItem);
    remove->addAction(QStringLiteral("ред"), this, &TVouchForm::DeleteHeaderRow);
    // Offered on the last column only, which is the one DeleteHeaderColumn accepts.
    remove->addAction(QStringLiteral("колона"), this, &TVouchForm::DeleteHeaderColumn)
        ->setVisible(StringGrid2->currentColumn() == StringGrid2->columnCount() - 1);
    QMenu* insert = menu.addMenu(QStringLiteral("вмъкни"));
    insert->addAction(QStringLiteral("елемент"));
    insert->addAction(QStringLiteral("ред"), this, &TVouchForm::InsertHeaderRow);
    insert->addAction(QStringLiteral("колона"));
  } else {
    QMenu* line = menu.addMenu(QStringLiteral("Линия"));
    // -1 matches none of the six styles, so nothing is ticked unless the current item is a line.
    const int pen = item && item->kind == TComplexDB::LineKind ? static_cast<TComplexDBShape*>(item)->penStyle : -1;
    for (int s = 0; s < 6; ++s)
      check(line->addAction(penName(s), this, [this, s] { SetPenStyle(s); }), pen == s);
    menu.addAction(QStringLiteral("Добави секция"), this, &TVouchForm::AddSection);
    menu.addAction(QStringLiteral("Изтрий секция"), this, &TVouchForm::DeleteSection);
  }
  menu.addAction(QStringLiteral("Своиства"), Properties, &QWidget::show);
  // Qt reports the position for scrollable widgets such as these grids in coordinates of the
  // viewport, so it has to be mapped from there.
  menu.exec((header ? StringGrid2 : StringGrid1)->viewport()->mapToGlobal(at));
}

// Prints by the given description without showing the designer. Tag is set to 2 so that printing
// is allowed whatever the constructor found in the data set.
void PrintPayslips(TSprDescription& description, DataSet& dataSet, QWidget* owner)
{
  TVouchForm form(owner, &description, &dataSet);
  form.Tag = 2;
  form.printAtOnce = true;
  form.ShowModal();
}
