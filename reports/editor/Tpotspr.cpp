/*
 * Runs the modal window in which user-defined reports are described: a list of reports above, and
 * below it a row of tabs over the tables that hold the current report's fields, conditions,
 * columns and orders. Activate opens the tables, adds the display columns, builds the tabs and
 * hooks the list, in that order, because each step uses what the one before made. Scrolling the
 * list leads to reportChanged, which drops what was cached for the previous report. Grid edits are
 * posted when the focus leaves the grid, and done posts what is left before closeWork drops the
 * work tables and closes the rest.
 */
#include "Tpotspr.h"
#include "QorWindowFit.h"

#include "DataSource.h"
#include "DefinitionEditRules.h"
#include "EditorPageHooks.h"
#include "FormulaDialogs.h"
#include "GlobalUMessages.h"
#include "FindFirstNextAdv.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "MemDataSet.h"
#include "ObjRefU.h"
#include "ParamChoise.h"
#include "QorDBNavigator.h"
#include "QorException.h"
#include "ReportCallContext.h"
#include "ReportParams.h"
#include "ReportResultRoad.h"
#include "SetChoise.h"
#include "SqlDataSet.h"
#include "TComplexDB.h"
#include "UStatusBarSec.h"
#include "UdmM.h"
#include "DefinitionCodes.h"
#include "GlobalUClock.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Internal::TpotsprImpl {

// The order is shared: tabCaptions, tabViews, the column table in buildTabs and tabs_ itself are
// indexed by these values, so a tab added or moved here must be moved in the others as well.
// TabCount only sizes the arrays.
enum TabIndex { Fields, Conditions, GroupBy, Tables, Params, Order, GroupOrder, Fixed, Middle, TabCount };

const char* const tabCaptions[TabCount] = {"Полета",     "Условия",   "Групиране",        "Таблици",
                                           "Параметри",  "Сортировка", "Сортировка групи", "Фиксирани таблици",
                                           "Междинни резултати"};
// Fixed has no view: its page comes from a hook, and buildTabs handles that tab before it would
// read this entry.
const char* const tabViews[TabCount] = {"sprf", "spru", "sprg", "sprgf", "sprp", "spro", "sprgo", nullptr, "sprgro"};

// Describes one grid column; a null title leaves the column's title as it was made.
GridColumn column(const char* field, const char* title = nullptr, int pixels = 0, bool ellipsis = false,
                  bool readOnly = false)
{
  GridColumn c;
  c.fieldName = QString::fromUtf8(field);
  if (title)
    c.title = QString::fromUtf8(title);
  // Pixels become the grid's own width units by dividing by 7, with 2 as the smallest result: 114
  // gives 16, 40 gives 5 and 8 gives 2. Zero stays 0 and sets no width.
  c.width = pixels > 0 ? std::max(2, pixels / 7) : 0;
  if (ellipsis)
    c.buttonStyle = GridColumn::ButtonStyle::Ellipsis;
  c.readOnly = readOnly;
  return c;
}

// Turns a list of codes into an open in-memory table, so that a lookup field can show the word for
// a code. Code is field 0 and Text is field 1, and the loop relies on that order. The lookups keep
// a plain pointer to the table, so the caller must hold it as long as the view uses it.
std::unique_ptr<MemDataSet> codeList(DefinitionCodeList list)
{
  auto ds = std::make_unique<MemDataSet>();
  ds->addField(QStringLiteral("Code"), FieldType::Integer);
  ds->addField(QStringLiteral("Text"), FieldType::String, 20);
  ds->open();
  for (const auto& [code, text] : DefinitionCodes(list)) {
    ds->append();
    ds->field(0)->setAsInteger(code);
    ds->field(1)->setAsString(text);
    ds->post();
  }
  return ds;
}

// Adds a column that shows the result field of the list row whose listKey equals this view's key.
// For example "vn" over V shows the Text of the yes/no row whose Code is the row's V. The column
// stores nothing itself, so a change goes to the key field. The list is not owned.
void addLookup(DataSet& view, const char* name, const char* key, DataSet* list, const char* listKey,
               const char* result, const char* label, int size = 20)
{
  Field* f = view.addField(QString::fromUtf8(name), FieldType::String, size, FieldKind::Lookup);
  f->lookupDataSet = list;
  f->keyFields = QString::fromUtf8(key);
  f->lookupKeyFields = QString::fromUtf8(listKey);
  f->lookupResultField = QString::fromUtf8(result);
  if (label)
    f->setDisplayLabel(QString::fromUtf8(label));
}

// The field has no value of its own: the view's onCalcFields handler must fill it for the row.
// Without a label the field keeps the one it was given on creation.
Field* addCalculated(DataSet& view, const char* name, const char* label, int size = 40)
{
  Field* f = view.addField(QString::fromUtf8(name), FieldType::String, size, FieldKind::Calculated);
  if (label)
    f->setDisplayLabel(QString::fromUtf8(label));
  return f;
}

// The width of the formula column's text: the formula on one line, cut there.
constexpr int kFormulaShown = 255;

// The formula column ("formn") shows the row's stored formula on one line.
void showFormula(DataSet& ds)
{
  // simplified() turns line breaks and runs of blanks into single blanks before the cut, so the
  // limit counts the text as shown. The stored formula in Form is not touched.
  ds.fieldByName(QStringLiteral("formn"))
      ->setAsString(ds.fieldByName(QStringLiteral("Form"))->asString().simplified().left(kFormulaShown));
}

// The label (or name) of a field or table column by the reference flag.
QString referenceText(TDmM& dm, int number, int flag, const char* column)
{
  // Flag 1 means the number is a Sprf in sprf1; any other flag means a Sprgf in sprgf1. The same
  // number can therefore name two different things, and a reference is complete only with its
  // flag.
  DataSet* whole = dm.table(flag == 1 ? QStringLiteral("sprf1") : QStringLiteral("sprgf1"));
  const QVariant v = whole->lookup(flag == 1 ? QStringLiteral("Sprf") : QStringLiteral("Sprgf"), {number},
                                   QString::fromUtf8(column));
  // A reference to a row that is not found shows as an empty cell.
  return v.isNull() ? QString() : v.toString();
}

// Does nothing unless a row is being edited or inserted, so callers need not check the state
// first. A refused row throws out of here, and the caller decides whether to show it.
void post(DataSet& ds)
{
  if (ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert)
    ds.post();
}

// Makes the current row writable. An edit or insert already under way is kept, and an empty view
// gets a new row, since it has none to edit.
void putInEdit(DataSet& ds)
{
  if (ds.state() == DataSetState::Browse) {
    if (ds.isEmpty())
      ds.append();
    else
      ds.edit();
  }
}

// The rows of a view as the multiple choice lists them, "key=caption"; with
// onlyVisible the rows whose V is 2.
QStringList choiceLines(DataSet& view, const char* key, const char* caption, bool onlyVisible = false)
{
  // Both the full list and the preselected lines for a choice are built here, so that the same row
  // gives the same text in both and can be matched.
  QStringList lines;
  DataSetWalk walk(view);
  for (view.first(); !view.eof(); view.next()) {
    // V holds 2 for a visible field, and any other value is left out.
    if (onlyVisible && view.fieldByName(QStringLiteral("V"))->asInteger() != 2)
      continue;
    lines << view.fieldByName(QLatin1String(key))->asString() + QLatin1Char('=')
                 + view.fieldByName(QLatin1String(caption))->asString();
  }
  return lines;
}

// The keys of chosen "key=caption" lines.
QList<int> chosenKeys(const QStringList& lines)
{
  // Only the text before the first "=" is read, so a caption may hold the sign itself: "12=A=B"
  // gives 12. A line that does not start with a number gives 0.
  QList<int> keys;
  for (const QString& line : lines)
    keys << line.section(QLatin1Char('='), 0, 0).toInt();
  return keys;
}

// Climbs the parents from the widget, which itself counts as inside. A cell editor is thus inside
// its grid. A null widget is inside of nothing.
bool insideOf(QWidget* widget, QWidget* parent)
{
  for (QWidget* w = widget; w; w = w->parentWidget())
    if (w == parent)
      return true;
  return false;
}

} // namespace Internal::TpotsprImpl

// One page of PageControl1. The widgets belong to their Qt parents and the view to dm_; just the
// source is owned here. On the Fixed tab grid, view, navigator, status and source stay null, so
// code that walks the tabs must check before use.
struct Tpotspr::Tab {
  QWidget* page = nullptr;
  Legacy::TQorDBGrid* grid = nullptr;
  TQorDBNavigator* navigator = nullptr;
  TUStatusBarSec* status = nullptr;
  std::unique_ptr<DataSource> source;
  SqlTableDataSet* view = nullptr;
};

// Builds the window and restores its saved state, but opens no table: that waits for Activate. The
// state is loaded after buildWindow because StoreForm1 is made there.
Tpotspr::Tpotspr(TDmM& dm, QWidget* owner) : QDialog(owner), dm_(dm)
{
  setObjectName(QStringLiteral("potspr"));
  setWindowTitle(QStringLiteral("Описание на потребителски справки"));
  setMinimumHeight(292);
  buildWindow();
  if (!CallContext().IsDirectOutput()) {
    try {
      // A state that cannot be loaded must not keep the editor from opening, so the failure just
      // clears the store.
      StoreForm1->LoadByName(CallContext().OperatorNumber, FormStateName());
    } catch (...) {
      StoreForm1->ClearStore();
    }
  }
}

// The order matters: focus handling is cut first, then the tables are closed, then the widgets let
// go of their data.
Tpotspr::~Tpotspr()
{
  // Focus moves while the widgets go: the tabs are no longer there to post.
  disconnect(qApp, nullptr, this, nullptr);
  // Covers a window that goes without passing through done, for example when ShowModal stops
  // before exec. After done it returns at once because closed_ is set.
  closeWork();
  // The grids and navigators are Qt children and die in the base destructor, after the members,
  // and so the sources in tabs_, are gone. Their pointers are cleared here so that they hold none
  // to a destroyed source.
  for (auto& tab : tabs_) {
    if (tab->grid)
      tab->grid->SetDataSet(nullptr);
    if (tab->navigator)
      tab->navigator->SetDataSource(nullptr);
    if (tab->status)
      tab->status->SetDataSource(nullptr);
  }
  DBGrid1->SetDataSet(nullptr);
  DBNavigator1->SetDataSource(nullptr);
}

// Makes what needs no data: the list, its buttons, the empty tab control, the menus and the
// default dialogs. The grids of the tabs come later in buildTabs, and the list gets its data in
// Activate.
void Tpotspr::buildWindow()
{
  using namespace Internal::TpotsprImpl;
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont titleFont = Label1->font();
  titleFont.setPixelSize(15);
  Label1->setFont(titleFont);
  Label1->setStyleSheet(QStringLiteral("color: blue"));
  bitbtn1 = new QPushButton(QStringLiteral("Изход"), this);
  bitbtn1->setObjectName(QStringLiteral("bitbtn1"));
  connect(bitbtn1, &QPushButton::clicked, this, [this] {
    Legacy::TQorDBGrid* grid = nullptr;
    // The focus may be in a cell editor inside the grid, so the parents are climbed to the grid
    // around it. This must happen before the focus is moved, or the grid could no longer be found.
    for (QWidget* w = QApplication::focusWidget(); w && !grid; w = w->parentWidget())
      grid = qobject_cast<Legacy::TQorDBGrid*>(w);
    bitbtn1->setFocus(); // a pending grid edit is posted as its grid is left
    // A post that failed there has said why: the row stays for the user to mend.
    if (grid && grid->GetDataSet() && grid->GetDataSet()->active() &&
        grid->GetDataSet()->state() != DataSetState::Browse) {
      grid->setFocus();
      return;
    }
    accept();
  });
  auto* top = new QHBoxLayout;
  top->addWidget(Label1, 1);
  top->addWidget(bitbtn1);

  sprSource_ = std::make_unique<DataSource>();
  DBGrid1 = new Legacy::TQorDBGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->KeyOptions = 0;
  DBGrid1->installEventFilter(this);
  SprMenu = new QMenu(this);
  QAction* nastroiki = SprMenu->addAction(QStringLiteral("Допълнително описание"));
  connect(nastroiki, &QAction::triggered, this, &Tpotspr::OutputSettings);
  DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(DBGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { SprMenu->exec(DBGrid1->viewport()->mapToGlobal(at)); });

  DBNavigator1 = new TQorDBNavigator(this);
  DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
  DBNavigator1->SetHints({QStringLiteral("Първи запис"), QStringLiteral("Предишен запис"),
                          QStringLiteral("Следващ запис"), QStringLiteral("Последен запис"),
                          QStringLiteral("Добавяне запис"), QStringLiteral("Изтриване запис"),
                          QStringLiteral("Редакция запис"), QStringLiteral("Запис на диска"),
                          QStringLiteral("Отказ от корекциите"), QStringLiteral("Опресняване")});
  button3 = new QPushButton(QStringLiteral("   Визуализация    "), this);
  button3->setObjectName(QStringLiteral("button3"));
  button3->setFlat(true);
  QFont bold = button3->font();
  bold.setBold(true);
  bold.setPixelSize(16);
  button3->setFont(bold);
  connect(button3, &QPushButton::clicked, this, &Tpotspr::Preview);
  button1 = new QPushButton(QStringLiteral("Копиране на справка"), this);
  button1->setObjectName(QStringLiteral("button1"));
  button1->setFlat(true);
  connect(button1, &QPushButton::clicked, this, &Tpotspr::CopyCurrentReport);
  auto* right = new QVBoxLayout;
  right->addWidget(DBNavigator1);
  right->addWidget(button3);
  right->addWidget(button1);
  right->addStretch();
  auto* listRow = new QWidget(this);
  auto* listLayout = new QHBoxLayout(listRow);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->addWidget(DBGrid1, 1);
  listLayout->addLayout(right);

  // A child of the viewport, so that Activate can place it straight from the cell's rectangle. It
  // stays hidden until the settings column becomes current.
  SB = new QToolButton(DBGrid1->viewport());
  SB->setObjectName(QStringLiteral("SB"));
  SB->setText(QStringLiteral("Настройки"));
  SB->hide();
  connect(SB, &QToolButton::clicked, this, &Tpotspr::OutputSettings);

  Button6 = new QPushButton(QStringLiteral("Описание"), this);
  Button6->setObjectName(QStringLiteral("Button6"));
  Button6->setToolTip(QStringLiteral("Описание на справката"));
  connect(Button6, &QPushButton::clicked, this, &Tpotspr::ApplyDescription);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  auto* lower = new QWidget(this);
  auto* lowerLayout = new QVBoxLayout(lower);
  lowerLayout->setContentsMargins(0, 10, 0, 0);
  lowerLayout->addWidget(Button6, 0, Qt::AlignLeft | Qt::AlignTop);
  lowerLayout->addWidget(PageControl1, 1);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("Splitter1"));
  splitter->addWidget(listRow);
  splitter->addWidget(lower);
  splitter->setStretchFactor(1, 2);

  CBMRBorders = new QCheckBox(QStringLiteral("Подчертани"), this);
  CBMRBorders->setObjectName(QStringLiteral("CBMRBorders"));
  // clicked comes only from the user. When reportChanged ticks the box to show a report's tune,
  // this handler does not run and nothing is written back.
  connect(CBMRBorders, &QCheckBox::clicked, this, [this](bool on) {
    if (dm_.tablesOpen() && !dm_.spr()->isEmpty())
      dm_.SetTune(QStringLiteral("MRBorders"), on);
  });
  RefreshButton = new QToolButton(this);
  RefreshButton->setObjectName(QStringLiteral("Button"));
  RefreshButton->setText(QStringLiteral("Опресняване на полетата"));
  connect(RefreshButton, &QToolButton::clicked, this, &Tpotspr::RefreshFields);

  VisibleMenu = new QMenu(this);
  // In V the value 2 means visible and 1 hidden, while -1 asks SetAllVisible to invert. The view
  // is looked up when the item is triggered, because the tabs do not exist yet at this point.
  connect(VisibleMenu->addAction(QStringLiteral("Всички полета")), &QAction::triggered, this,
          [this] { SetAllVisible(*TabView(Fields), 2); });
  connect(VisibleMenu->addAction(QStringLiteral("Никое поле")), &QAction::triggered, this,
          [this] { SetAllVisible(*TabView(Fields), 1); });
  connect(VisibleMenu->addAction(QStringLiteral("Инвертирани")), &QAction::triggered, this,
          [this] { SetAllVisible(*TabView(Fields), -1); });
  connect(VisibleMenu->addAction(QStringLiteral("Избор")), &QAction::triggered, this, &Tpotspr::ChooseVisibleFields);
  // One menu serves both the group tab and the table tab. The context menu handler in buildTabs
  // stores the tab's index in the "tab" property just before showing it, and the action reads it
  // there.
  ChoisePM = new QMenu(this);
  QAction* n5 = ChoisePM->addAction(QStringLiteral("Избор"));
  connect(n5, &QAction::triggered, this, [this] {
    if (ChoisePM->property("tab").toInt() == GroupBy)
      ChooseGroupFields();
    else
      ChooseTableColumns();
  });

  // Enter belongs to the grids: no button of the window takes it.
  ButtonsTakeNoEnter(this);
  // "Изход" is pressed with the mouse only: the focus it takes to post a
  // grid's pending edit must not turn a typed blank or Enter into a close.
  bitbtn1->setFocusPolicy(Qt::NoFocus);
  // The focus policy stops clicks and Tab, but setFocus called from code still works and is how
  // pending edits get posted. The filter swallows the keys that arrive while the button holds that
  // focus.
  bitbtn1->installEventFilter(this);
  StoreForm1 = new Legacy::TStoreForm(this);
  // Each option is a bit number, so it is shifted into the mask. The mask is set here because the
  // constructor loads the saved state right after this method.
  StoreForm1->SaveOptions = (1u << Legacy::soForm) | (1u << Legacy::soCheckBoxses) |
                            (1u << Legacy::soPageControls) | (1u << Legacy::soFindFirstNextAdv) |
                            (1u << Legacy::soSplitters);

  auto* main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addWidget(splitter, 1);
  resize(900, 640);

  // The editor asks the user through these functions, so another answer can be put in place of a
  // window. They return false on cancel and then leave their output as it was. For a field the
  // answer is the row on which the list is left, which chooseFieldInto reads afterwards.
  Dialogs.chooseField = [this](MemDataSet& list) {
    Tchpols chooser(this, 0, 0);
    chooser.SetDataSet(&list);
    return chooser.exec() == QDialog::Accepted;
  };
  Dialogs.chooseDate = [this](QDateTime& value) { return ChooseDate(this, value); };
  Dialogs.chooseValue = [this](DataSet& values, QString& chosen) {
    Tchst chooser(this, &values);
    chooser.setWindowTitle(QStringLiteral("Избор на стойност"));
    if (chooser.exec() != QDialog::Accepted)
      return false;
    chosen = chooser.ChosenText();
    return true;
  };
  // chosen goes in as the preselection and comes out as the result. An empty caption keeps the one
  // the window already has.
  Dialogs.chooseSet = [this](const QString& caption, const QString& allCaption, const QString& chosenCaption,
                             const QStringList& all, QStringList& chosen) {
    TSetChoise set(this, all, chosen);
    if (!caption.isEmpty())
      set.setWindowTitle(caption);
    if (!allCaption.isEmpty())
      set.AllCaption->setText(allCaption);
    if (!chosenCaption.isEmpty())
      set.ChosenCaption->setText(chosenCaption);
    if (set.exec() != QDialog::Accepted)
      return false;
    chosen = set.ChosenLines();
    return true;
  };
  Dialogs.editFormula = [](Tmemof& window) { return window.exec() == QDialog::Accepted; };
}

// The words of the codes and the labels of the references, as columns of the views.
void Tpotspr::addDisplayFields()
{
  using namespace Internal::TpotsprImpl;
  // The code lists are made before the views are reopened, since the lookup fields point into
  // them. They are members so that they last as long as the views that use them.
  yesNo_ = codeList(DefinitionCodeList::YesNo);
  fieldTypes_ = codeList(DefinitionCodeList::FieldType);
  columnKinds_ = codeList(DefinitionCodeList::ColumnKind);
  conditions_ = codeList(DefinitionCodeList::Condition);
  DataSet* sprf1 = dm_.table(QStringLiteral("sprf1"));
  // The columns are added while the view is closed and take part from the next open. Pointers to
  // rows or positions from before are not to be relied on after this.
  auto reopen = [](DataSet* view, const std::function<void(DataSet&)>& add) {
    view->close();
    add(*view);
    view->open();
  };
  reopen(dm_.table(QStringLiteral("sprf")), [&](DataSet& v) {
    addLookup(v, "vn", "V", yesNo_.get(), "Code", "Text", "Видимо");
    addLookup(v, "suman", "Suma", yesNo_.get(), "Code", "Text", "Сума");
    addLookup(v, "newn", "New", yesNo_.get(), "Code", "Text", "Ново");
    addLookup(v, "typ", "Ft", fieldTypes_.get(), "Code", "Text", "Тип на полето");
    addCalculated(v, "tn", "Истинско име");
    addCalculated(v, "formn", "Формула", kFormulaShown);
    // "tn" is the label that the source data gives to the field named in Fn. With no source, no
    // such field or an exception the cell stays empty, and the formula column is still filled.
    v.events.onCalcFields = [](DataSet& ds) {
      QString label;
      try {
        if (DataSet* source = CallContext().SourceDataSet)
          if (const Field* f = source->findField(ds.fieldByName(QStringLiteral("Fn"))->asString().trimmed()))
            label = f->displayLabel();
      } catch (...) {
      }
      ds.fieldByName(QStringLiteral("tn"))->setAsString(label);
      showFormula(ds);
    };
    // Cached calculated values go with any change of a field row.
    v.events.afterPost = [this, rule = v.events.afterPost](DataSet& ds) {
      // The handler that was on the view before is captured as rule and still runs, after the
      // cache is dropped. The same chaining is used for the insert and cancel handlers below.
      calculated_.reset();
      if (rule)
        rule(ds);
    };
    // The type of a source field's row is not the user's to change; a new
    // row (a calculated field) has its type editable at once, and a row
    // given up goes back to the rule of the row shown.
    const DataSetNotify typeFollowsRow = [](DataSet& ds) {
      // New equal to 2 marks a calculated field, and just then may the type be changed. On an
      // empty view the column is read-only too.
      if (Field* typ = ds.findField(QStringLiteral("typ")))
        typ->readOnly = ds.isEmpty() || ds.fieldByName(QStringLiteral("New"))->asInteger() != 2;
    };
    v.events.afterScroll = typeFollowsRow;
    v.events.afterInsert = [typeFollowsRow, rule = v.events.afterInsert](DataSet& ds) {
      typeFollowsRow(ds);
      if (rule)
        rule(ds);
    };
    v.events.afterCancel = [typeFollowsRow, rule = v.events.afterCancel](DataSet& ds) {
      typeFollowsRow(ds);
      if (rule)
        rule(ds);
    };
  });
  reopen(dm_.table(QStringLiteral("spru")), [&](DataSet& v) {
    addLookup(v, "sprfn", "Sprf", sprf1, "Sprf", "Dl", "Поле", 40);
    addLookup(v, "usln", "Usl", conditions_.get(), "Code", "Text", "Условие");
    addLookup(v, "sprfn1", "Sprf1", sprf1, "Sprf", "Dl", "Поле", 40);
  });
  // The three views share the field column, and the other two are added where the stored field
  // exists. The grids of sprp show "usln" and those of spro show "nn".
  for (const char* name : {"sprg", "sprp", "spro"}) {
    reopen(dm_.table(QLatin1String(name)), [&](DataSet& v) {
      addLookup(v, "sprfn", "Sprf", sprf1, "Sprf", "Dl", "Поле", 40);
      if (v.findField(QStringLiteral("Usl")))
        addLookup(v, "usln", "Usl", conditions_.get(), "Code", "Text", "Условие");
      if (v.findField(QStringLiteral("N")))
        addLookup(v, "nn", "N", yesNo_.get(), "Code", "Text", "Възходящ");
    });
  }
  reopen(dm_.table(QStringLiteral("sprgf")), [&](DataSet& v) {
    addLookup(v, "sprfn", "Sprf", sprf1, "Sprf", "Dl", "Поле", 40);
    addLookup(v, "tipn", "Tip", columnKinds_.get(), "Code", "Text", "Тип");
    addLookup(v, "suman", "Suma", yesNo_.get(), "Code", "Text", "Сума");
    addCalculated(v, "formn", "Формула", kFormulaShown);
    v.events.onCalcFields = showFormula;
  });
  reopen(dm_.table(QStringLiteral("sprgo")), [&](DataSet& v) {
    addCalculated(v, "sprgfn", "Поле");
    addLookup(v, "nn", "N", yesNo_.get(), "Code", "Text", "Възходящ");
    // A plain lookup cannot serve here, because Sprgf points into one of two tables depending on
    // F. The label is therefore worked out row by row through referenceText.
    v.events.onCalcFields = [this](DataSet& ds) {
      ds.fieldByName(QStringLiteral("sprgfn"))
          ->setAsString(referenceText(dm_, ds.fieldByName(QStringLiteral("Sprgf"))->asInteger(),
                                      ds.fieldByName(QStringLiteral("F"))->asInteger(), "Dl"));
    };
  });
  reopen(dm_.table(QStringLiteral("sprgro")), [&](DataSet& v) {
    addCalculated(v, "Sprgfn", "Име");
    addCalculated(v, "Sprgfdl", "Поле");
    // Both columns follow the same reference: "Sprgfn" shows its Fn and "Sprgfdl" its Dl. The grid
    // of this tab shows the second.
    v.events.onCalcFields = [this](DataSet& ds) {
      const int number = ds.fieldByName(QStringLiteral("Sprgf"))->asInteger();
      const int flag = ds.fieldByName(QStringLiteral("F"))->asInteger();
      ds.fieldByName(QStringLiteral("Sprgfn"))->setAsString(referenceText(dm_, number, flag, "Fn"));
      ds.fieldByName(QStringLiteral("Sprgfdl"))->setAsString(referenceText(dm_, number, flag, "Dl"));
    };
  });
  // The report list: the "Настройки" column.
  reopen(dm_.spr(), [&](DataSet& v) { addCalculated(v, "set", "Настройки", 1); });
  DataSet* sprf = dm_.table(QStringLiteral("sprf"));
  const std::pair<const char*, const char*> labels[] = {
      {"Np", "НП"}, {"Dl", "Име"}, {"Dw", "Ширина"}, {"Df", "Формат"}};
  for (const auto& [name, label] : labels)
    sprf->fieldByName(QLatin1String(name))->setDisplayLabel(QString::fromUtf8(label));
  // A field label becomes a payslip caption, whose layout text cannot hold
  // "|", "†" or "‡": written into a label (typed into its cell, or taken
  // from a source field's label) they are refused with the payslip
  // designer's message, and the rest of the text is kept.
  for (const char* view : {"sprf", "sprgf"}) {
    Field* label = dm_.table(QLatin1String(view))->fieldByName(QStringLiteral("Dl"));
    label->onChange = [rule = label->onChange](Field& f) {
      const QString text = f.asString();
      const QString kept = TComplexDB::WithoutLayoutMarks(text);
      // Writing the kept text calls this handler again. That inner call finds nothing to remove
      // and runs the earlier rule, so the outer one returns without running it a second time.
      if (kept != text) {
        MessageDlgQor(TComplexDB::LayoutMarksMessage(), mtError, mbOK, 0);
        f.setAsString(kept); // comes back here once, with nothing to refuse
        return;
      }
      if (rule)
        rule(f);
    };
  }
  dm_.table(QStringLiteral("spru"))->fieldByName(QStringLiteral("Niz"))->setDisplayLabel(QStringLiteral("Какво"));
  dm_.table(QStringLiteral("sprp"))
      ->fieldByName(QStringLiteral("UserName"))
      ->setDisplayLabel(QStringLiteral("Потребителско име"));
  DataSet* sprgro = dm_.table(QStringLiteral("sprgro"));
  sprgro->fieldByName(QStringLiteral("FromPos"))->setDisplayLabel(QStringLiteral("От позиция"));
  sprgro->fieldByName(QStringLiteral("ToPos"))->setDisplayLabel(QStringLiteral("До позиция"));
  dm_.spr()->fieldByName(QStringLiteral("Name"))->setDisplayLabel(QStringLiteral("Име"));
}

// Called once from Activate, after addDisplayFields, since the columns name fields made there. A
// Tab is pushed for every index, the Fixed one included, so that tabs_ can be indexed by TabIndex.
void Tpotspr::buildTabs()
{
  using namespace Internal::TpotsprImpl;
  using Columns = std::vector<GridColumn>;
  // Indexed by TabIndex, with an empty entry for Fixed. Columns with the ellipsis flag are changed
  // through EditButton. The words in "vn", "suman" and "nn" are read-only because FlipYesNo and
  // YesNoKey write the code behind them instead.
  const Columns columns[TabCount] = {
      {column("Np", nullptr, 40), column("vn", "Видимо", 56, false, true), column("Dl", "Име", 114),
       column("Dw", nullptr, 56), column("Df", "Формат", 90), column("suman", "Сума", 49, false, true),
       column("newn", "Ново", 49, false, true), column("tn", "Истинско име", 81, false, true),
       column("typ", nullptr, 105), column("formn", "Формула", 56, true)},
      {column("Np", nullptr, 46), column("sprfn", "Поле", 160, true), column("usln", "Условие", 70),
       column("Niz", "Какво", 160, true), column("sprfn1", "Поле", 160, true)},
      {column("sprfn", "Поле", 240, true)},
      {column("Np", nullptr, 50), column("sprfn", "Поле", 160, true), column("tipn", "Тип", 94),
       column("suman", "Сума", 56, false, true), column("Dl", nullptr, 160), column("Dw", nullptr, 56),
       column("Df", nullptr, 90), column("Fn", nullptr, 0, false, true), column("formn", "Формула", 56, true)},
      {column("UserName", "Потребителско име", 186), column("sprfn", "Поле", 160, true),
       column("usln", "Условие", 70)},
      {column("sprfn", "Поле", 240, true), column("nn", "Възходящ", 70, false, true)},
      {column("sprgfn", "Поле", 240, true), column("nn", "Възходящ", 70, false, true)},
      {},
      {column("Sprgfdl", "Поле", 240, true), column("FromPos", "От позиция", 82), column("ToPos", "Брой символи", 82)},
  };
  for (int i = 0; i < TabCount; ++i) {
    auto tab = std::make_unique<Tab>();
    tab->page = new QWidget;
    auto* layout = new QVBoxLayout(tab->page);
    // The page is supplied by a hook. If there is no hook, or it returns nothing, the tab is still
    // added but stays empty, and fixedPage_ stays null for the checks elsewhere.
    if (i == Fixed) {
      if (ReportEditorPageHooks().fixedTablesPage) {
        fixedPage_ = ReportEditorPageHooks().fixedTablesPage(dm_, tab->page);
        if (fixedPage_)
          layout->addWidget(fixedPage_->Widget());
      }
      PageControl1->addTab(tab->page, QString::fromUtf8(tabCaptions[i]));
      tabs_.push_back(std::move(tab));
      continue;
    }
    tab->view = dm_.table(QLatin1String(tabViews[i]));
    tab->source = std::make_unique<DataSource>(tab->view);
    tab->grid = new Legacy::TQorDBGrid(tab->page);
    // DBGrid1 is the report list, so the tabs are numbered from 2: Fields is DBGrid2 and Middle is
    // DBGrid10. The Fixed tab's number, 9, is skipped.
    tab->grid->setObjectName(QStringLiteral("DBGrid%1").arg(i + 2));
    tab->grid->KeyOptions = 0;
    tab->grid->SetDataSet(tab->view);
    Columns cols = columns[i];
    // Index 7 is the "Fn" column in the list above; it moves if a column is put in before it.
    if (i == Tables)
      cols[7].visible = false;
    tab->grid->SetColumns(cols);
    for (const GridColumn& c : cols)
      if (c.buttonStyle == GridColumn::ButtonStyle::Ellipsis)
        tab->grid->SetEllipsisButton(c.fieldName);
    tab->grid->installEventFilter(this);
    connect(tab->grid, &Legacy::TQorDBGrid::EditButtonClick, this, [this, i] {
      // No exception may pass out of a slot into Qt. EAbortQor is dropped silently because the
      // refusal has already shown its message, while others are shown here.
      try {
        EditButton(i);
      } catch (const EAbortQor&) {
      } catch (const std::exception& e) {
        ShowExceptionMsg(e);
      }
    });
    connect(tab->grid, &QAbstractItemView::doubleClicked, this, [this, i] {
      try {
        FlipYesNo(i);
      } catch (const std::exception& e) {
        ShowExceptionMsg(e);
      }
    });
    tab->navigator = new TQorDBNavigator(tab->page);
    tab->navigator->SetDataSource(tab->source.get());
    auto* bar = new QHBoxLayout;
    bar->addWidget(tab->navigator);
    if (i == Fields || i == Tables) {
      auto* find = new Legacy::TFindFirstNextAdv(tab->page);
      find->setObjectName(QStringLiteral("FindFirstNextAdv%1").arg(i + 2));
      find->SetDbGrid(tab->grid);
      bar->addWidget(find, 1);
    } else {
      bar->addStretch();
    }
    if (i == Fields) {
      tab->navigator->SetVisibleButtons(0x1FFu); // no refresh
      RefreshButton->setParent(tab->page);
      bar->addWidget(RefreshButton);
    }
    if (i == Middle) {
      CBMRBorders->setParent(tab->page);
      bar->addWidget(CBMRBorders);
    }
    layout->addLayout(bar);
    layout->addWidget(tab->grid, 1);
    if (i == Fields) {
      tab->status = new TUStatusBarSec(tab->page);
      tab->status->SetDataSource(tab->source.get());
      layout->addWidget(tab->status);
    }
    if (i == Fields || i == GroupBy || i == Tables) {
      tab->grid->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(tab->grid, &QWidget::customContextMenuRequested, this, [this, i](const QPoint& at) {
        Legacy::TQorDBGrid* grid = tabs_[std::size_t(i)]->grid;
        if (i == Fields) {
          // The visibility menu opens only when "vn" is the selected column; elsewhere on the
          // Fields tab a right click does nothing.
          const Field* f = grid->SelectedField();
          if (f && f->fieldName() == QLatin1String("vn"))
            VisibleMenu->exec(grid->viewport()->mapToGlobal(at));
          return;
        }
        // Must be set before exec, because the menu's action reads it to tell which of the two
        // tabs it was opened for.
        ChoisePM->setProperty("tab", i);
        ChoisePM->exec(grid->viewport()->mapToGlobal(at));
      });
    }
    PageControl1->addTab(tab->page, QString::fromUtf8(tabCaptions[i]));
    tabs_.push_back(std::move(tab));
  }
  // Leaving a grid posts its view's pending edit. A message the post itself
  // shows (a refused row) takes the focus too: that is no leaving, or the
  // refused post would be tried, and its message shown, once more.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // (The focus leaves for nothing first while the message's window
    // becomes the active one.)
    if (IsMessageWindow(now ? now->window() : QApplication::activeWindow()) ||
        IsMessageWindow(QApplication::activeModalWidget()))
      return;
    for (auto& tab : tabs_) {
      // Moving between a grid and its own cell editor is not leaving. A null now does count as
      // leaving, so an edit is also posted when the focus goes out of the application.
      if (tab->grid && old && insideOf(old, tab->grid) && !(now && insideOf(now, tab->grid))) {
        try {
          post(*tab->view);
        } catch (const EAbortQor&) {
          // refused with its own message
        } catch (const std::exception& e) {
          ShowExceptionMsg(e);
        }
      }
    }
    // The report list follows the same rule but is not one of the tabs. The check on open tables
    // comes first because dm_.spr() is then about to be posted.
    if (old && insideOf(old, DBGrid1) && !(now && insideOf(now, DBGrid1)) && dm_.tablesOpen()) {
      try {
        post(*dm_.spr());
      } catch (const EAbortQor&) {
        // refused with its own message
      } catch (const std::exception& e) {
        ShowExceptionMsg(e);
      }
    }
  });
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
    static_cast<void>(index);
    // This runs on a change between two other tabs as well, so Leave can be called when the fixed
    // page was not the one being left.
    if (fixedPage_ && index != Fixed)
      fixedPage_->Leave();
  });
}

// Does its work once; later calls return true. When the tables cannot be opened it returns false
// with opened_ still unset, so it may be tried again.
bool Tpotspr::Activate()
{
  if (opened_)
    return true;
  Label1->setText(CallContext().ReportTitle);
  if (!dm_.OpenTables(false))
    return false;
  // Set as soon as the tables are open, so that closeWork will close them even if a later step
  // here throws.
  opened_ = true;
  addDisplayFields();
  sprSource_->setDataSet(dm_.spr());
  DBGrid1->SetDataSet(dm_.spr());
  DBGrid1->SetColumns({Internal::TpotsprImpl::column("Name", "Име", 295),
                       Internal::TpotsprImpl::column("set", "Настройки", 70, false, true)});
  DBNavigator1->SetDataSource(sprSource_.get());
  buildTabs();
  // The list starts on the report the caller named. The scroll handler is hooked further down, so
  // this move does not reach reportChanged; it is called explicitly at the end.
  dm_.spr()->locate(QStringLiteral("Spr"), CallContext().ReportNumber);
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            // The settings column is recognised by its header text, so the caption here and the
            // one given to SetColumns above must stay the same.
            const bool settings = current.isValid() &&
                                  DBGrid1->model()->headerData(current.column(), Qt::Horizontal).toString() ==
                                      QStringLiteral("Настройки");
            if (settings) {
              const QRect cell = DBGrid1->visualRect(current);
              // Left and top move in by 2 pixels while right and bottom stay, so a cell of 70 by
              // 20 gives a button of 68 by 18.
              SB->setGeometry(cell.adjusted(2, 2, 0, 0));
            }
            SB->setVisible(settings);
          });
  // The handlers already on the list are kept and run first, here and in the two hooks below.
  auto previousScroll = dm_.spr()->events.afterScroll;
  dm_.spr()->events.afterScroll = [this, previousScroll](DataSet& ds) {
    if (previousScroll)
      previousScroll(ds);
    reportChanged();
  };
  // A new report is named first: the keys go to its name.
  auto previousInsert = dm_.spr()->events.afterInsert;
  dm_.spr()->events.afterInsert = [this, previousInsert](DataSet& ds) {
    if (previousInsert)
      previousInsert(ds);
    // Queued, so that the focus moves after the insert has finished and not from inside the
    // dataset's own handler. If the window is destroyed first, the call is dropped with it.
    QMetaObject::invokeMethod(this, &Tpotspr::focusReportName, Qt::QueuedConnection);
  };
  // A report without a name would stand in the list as an empty line.
  auto previousPost = dm_.spr()->events.beforePost;
  dm_.spr()->events.beforePost = [previousPost](DataSet& ds) {
    // A name of blanks counts as no name. Throwing here stops the post, and the focus handler and
    // done catch EAbortQor without a second message.
    if (ds.fieldByName(QStringLiteral("Name"))->asString().trimmed().isEmpty()) {
      MessageDlgQor(QStringLiteral("Справката няма име! Въведете име или откажете новия ред с Esc."), mtError, mbOK, 0);
      throw EAbortQor(); // the row stays in its edit
    }
    if (previousPost)
      previousPost(ds);
  };
  reportChanged();
  ApplyDescription();
  focusReportName();
  return true;
}

// Puts the keys on the name cell of the current report, in column 0 of the list.
void Tpotspr::focusReportName()
{
  // The call may come from the event queue after the window has been closed, when the list must no
  // longer be touched.
  if (closed_ || !DBGrid1->model())
    return;
  DBGrid1->setFocus();
  const int rows = DBGrid1->model()->rowCount();
  if (rows == 0)
    return;
  const QModelIndex current = DBGrid1->currentIndex();
  // Without a current cell the row comes from the record number, which counts from 1: record 3 is
  // row 2. The clamp turns a record number of 0 into row 0, and its bounds are valid because an
  // empty list has returned above.
  const int row = current.isValid() ? current.row() : std::clamp(dm_.spr()->recNo() - 1, 0, rows - 1);
  DBGrid1->setCurrentIndex(DBGrid1->model()->index(row, 0));
}

// Called on each scroll of the list and also directly, so it compares numbers first and works only
// when the report is really another one.
void Tpotspr::reportChanged()
{
  const int report = CurrentReport();
  if (report == lastReport_)
    return;
  lastReport_ = report;
  // Both caches were made for the previous report and must not be used for this one.
  calculated_.reset();
  description_.reset();
  if (report != 0) {
    // A report that has no such tune yet gets it written as off. Number 0 means there is no saved
    // report to hold a tune, so it is skipped.
    if (!dm_.HasTune(QStringLiteral("MRBorders")))
      dm_.SetTune(QStringLiteral("MRBorders"), false);
    const QVariant borders = dm_.GetTune(QStringLiteral("MRBorders"));
    CBMRBorders->setChecked(borders.isValid() && borders.toInt() != 0);
  }
  // The page is told of 0 as well, so that it does not go on showing the previous report.
  if (fixedPage_)
    fixedPage_->SetReport(report);
}

// Returns Rejected without showing the window when the tables cannot be opened or are not ready.
// In the second case they are already open, and the destructor closes them.
int Tpotspr::ShowModal()
{
  const bool opened = Activate();
  if (!opened)
    return QDialog::Rejected;
  if (!CallContext().TablesReady) {
    MessageDlgQor(QStringLiteral("Не могат да бъдат създадени таблиците по справките!\nИзпълението не може да продължи!"),
                  mtError, mbOK, 0);
    return QDialog::Rejected;
  }
  return exec();
}

// Gives 0 for "no report": the tables are closed, the list is empty, or the row is new and not yet
// posted. The commands take 0 as a reason to do nothing.
int Tpotspr::CurrentReport() const
{
  if (!dm_.tablesOpen() || dm_.spr()->isEmpty() || dm_.spr()->state() == DataSetState::Insert)
    return 0;
  return dm_.spr()->fieldByName(QStringLiteral("Spr"))->asInteger();
}

// Null for an index out of range, for any tab before buildTabs has run, and for Fixed. TabView
// below follows the same rule.
Legacy::TQorDBGrid* Tpotspr::TabGrid(int tab) const
{
  return tab >= 0 && tab < int(tabs_.size()) ? tabs_[std::size_t(tab)]->grid : nullptr;
}

DataSet* Tpotspr::TabView(int tab) const
{
  return tab >= 0 && tab < int(tabs_.size()) ? tabs_[std::size_t(tab)]->view : nullptr;
}

// The tabs are shown only when the list has a row; otherwise the "Описание" button stands in their
// place. Pressing that button looks again, so it brings up the tabs once a first report has been
// added.
void Tpotspr::ApplyDescription()
{
  const bool any = dm_.tablesOpen() && !dm_.spr()->isEmpty();
  PageControl1->setVisible(any);
  Button6->setVisible(!any);
}

// ---- commands

void Tpotspr::Preview()
{
  // Leaving the grid posts its pending edit; the keys go back to it after the run.
  const QPointer<QWidget> had = QApplication::focusWidget();
  // The widget that had the focus may be a cell editor that is gone by the end of the run. The
  // QPointer is then null and the keys go to the report list. The guard covers the early returns
  // below too.
  const auto back = qScopeGuard([this, had] {
    if (closed_)
      return;
    if (had && had != bitbtn1 && isAncestorOf(had))
      had->setFocus();
    else
      DBGrid1->setFocus();
  });
  bitbtn1->setFocus();
  // A new report whose post was refused is still in its insert, so CurrentReport gives 0 and
  // nothing is run.
  if (!dm_.tablesOpen() || CurrentReport() == 0)
    return;
  Internal::TpotsprImpl::post(*dm_.spr());
  // The fixed table being edited is saved before each load; the run applies
  // it only while its tab says "Активна". The calculated fields' table is
  // kept across runs until a field row changes or another report is current.
  PreviewCurrentReport(dm_, this, [this](TSprDescription* loaded) {
    if (!fixedPage_)
      return;
    // A null description means a load is about to start, so the page saves what is being edited.
    // Otherwise the description has just been loaded and takes over the page's active state.
    if (!loaded)
      fixedPage_->Leave();
    else
      loaded->FixedTable.Active = fixedPage_->Active();
  }, &calculated_);
}

// Copies the current report under a new number after the user confirms, and makes the copy the
// current one.
void Tpotspr::CopyCurrentReport()
{
  if (!dm_.tablesOpen() || dm_.spr()->isEmpty())
    return;
  if (MessageDlgQor(QStringLiteral("Сигурни ли сте?"), mtConfirmation, mbYes | mbNo, 0) != mrYes)
    return;
  // The list row and the fixed table are saved first, so that the copy is taken from what the user
  // sees.
  Internal::TpotsprImpl::post(*dm_.spr());
  if (fixedPage_)
    fixedPage_->Leave();
  const int copy = CopyReport(dm_, CurrentReport());
  dm_.spr()->locate(QStringLiteral("Spr"), copy);
  // The locate may already have led here through the scroll hook; the second call then finds the
  // same number and returns.
  reportChanged();
  ApplyDescription();
}

// Reached from the list's menu and from the button in the settings cell. It does nothing for an
// unsaved report or when no hook is set.
void Tpotspr::OutputSettings()
{
  const int report = CurrentReport();
  if (report == 0 || !ReportEditorPageHooks().outputSettings)
    return;
  ReportEditorPageHooks().outputSettings(dm_, report, this);
}

void Tpotspr::RefreshFields()
{
  DataSet* source = CallContext().SourceDataSet;
  const int report = CurrentReport();
  if (!source || report == 0)
    return;
  RefreshReportFields(dm_, report, *source);
  // The field rows may have changed, so the calculated values kept from earlier runs no longer
  // count.
  calculated_.reset();
}

// The pending edit is posted first, so that the lists are read from finished rows. A cancelled
// choice changes nothing.
void Tpotspr::ChooseVisibleFields()
{
  using namespace Internal::TpotsprImpl;
  DataSet& fields = *TabView(Fields);
  post(fields);
  const QStringList all = choiceLines(fields, "Sprf", "Dl");
  QStringList chosen = choiceLines(fields, "Sprf", "Dl", true);
  if (Dialogs.chooseSet(QStringLiteral("Селекция на видими полета"), QString(), QString(), all, chosen))
    ApplyVisibleFieldChoice(fields, chosenKeys(chosen));
}

void Tpotspr::ChooseGroupFields()
{
  using namespace Internal::TpotsprImpl;
  DataSet& group = *TabView(GroupBy);
  post(group);
  const QStringList all = choiceLines(*TabView(Fields), "Sprf", "Dl");
  // "sprfn" is a lookup of the field's Dl, so a grouped field gives the same "key=caption" line as
  // in the full list and shows up as already chosen.
  QStringList chosen = choiceLines(group, "Sprf", "sprfn");
  if (!Dialogs.chooseSet(QStringLiteral("Избор на полета по които ще се групира"), QString(),
                         QStringLiteral("Полета за групиранe"), all, chosen))
    return;
  // The old grouping is replaced as a whole: all rows go, then the chosen fields are added in the
  // order they were returned. A cancel has returned before this point, so nothing is lost by it.
  while (!group.isEmpty()) {
    group.first();
    group.deleteRecord();
  }
  for (int key : chosenKeys(chosen)) {
    group.append();
    group.fieldByName(QStringLiteral("Sprf"))->setAsInteger(key);
    group.post();
  }
}

// Unlike the group choice, this starts from an empty selection and adds to the columns already
// there; none is removed.
void Tpotspr::ChooseTableColumns()
{
  using namespace Internal::TpotsprImpl;
  DataSet& columns = *TabView(Tables);
  post(columns);
  const QStringList all = choiceLines(*TabView(Fields), "Sprf", "Dl");
  QStringList chosen;
  if (!Dialogs.chooseSet(QStringLiteral("Избор на полета които ще участват в таблиците"), QString(),
                         QStringLiteral("Полета за таблиците"), all, chosen))
    return;
  DataSet* sprf1 = dm_.table(QStringLiteral("sprf1"));
  for (int number : chosenKeys(chosen)) {
    // The field's row must be current in sprf1 before its values are read below. A number not
    // found there is skipped.
    if (!sprf1->locate(QStringLiteral("Sprf"), number))
      continue;
    columns.append();
    columns.fieldByName(QStringLiteral("Sprf"))->setAsInteger(number);
    columns.fieldByName(QStringLiteral("Tip"))
        ->setAsInteger(ColumnKindForFieldType(sprf1->fieldByName(QStringLiteral("Ft"))->asInteger(), 0));
    // The label, width and format are copied, so the column can later be changed apart from the
    // field it came from.
    for (const char* name : {"Dl", "Dw", "Df"})
      columns.fieldByName(QLatin1String(name))->setValue(sprf1->fieldByName(QLatin1String(name))->value());
    columns.post();
  }
}

// Gives the stored code field behind the selected yes/no column: V for "vn", Suma for "suman", N
// for "nn". It is empty for other columns, including "newn", which shows the same words but may
// not be changed this way.
QString Tpotspr::yesNoField(int tab) const
{
  using namespace Internal::TpotsprImpl;
  Legacy::TQorDBGrid* grid = TabGrid(tab);
  const Field* f = grid ? grid->SelectedField() : nullptr;
  if (!f)
    return QString();
  const QString name = f->fieldName();
  if ((tab == Fields && (name == QLatin1String("vn") || name == QLatin1String("suman")))
      || (tab == Tables && name == QLatin1String("suman"))
      || ((tab == Order || tab == GroupOrder) && name == QLatin1String("nn")))
    return f->keyFields;
  return QString();
}

// Answers a double click. The row is left in edit and is posted when the grid loses the focus.
void Tpotspr::FlipYesNo(int tab)
{
  const QString field = yesNoField(tab);
  DataSet* view = TabView(tab);
  if (field.isEmpty() || !view || view->isEmpty())
    return;
  Internal::TpotsprImpl::putInEdit(*view);
  Field* code = view->fieldByName(field);
  code->setAsInteger(YesNoFlipped(field, code->asInteger()));
}

// True means the key is used up. In a yes/no column that includes keys with no meaning there, so
// they do not reach the grid; false hands the key on to it.
bool Tpotspr::YesNoKey(int tab, QChar key)
{
  const QString field = yesNoField(tab);
  DataSet* view = TabView(tab);
  if (field.isEmpty() || !view || view->isEmpty())
    return false;
  const std::optional<int> code = YesNoForKey(key);
  if (code) {
    Internal::TpotsprImpl::putInEdit(*view);
    view->fieldByName(field)->setAsInteger(*code);
  }
  return true;
}

// The column's name decides which dialog opens. The last argument of chooseFieldInto picks the
// kind of list that FillChooserList makes.
void Tpotspr::EditButton(int tab)
{
  using namespace Internal::TpotsprImpl;
  Legacy::TQorDBGrid* grid = TabGrid(tab);
  const Field* f = grid ? grid->SelectedField() : nullptr;
  if (!f)
    return;
  const QString name = f->fieldName();
  if (name == QLatin1String("formn")) {
    editFormula(tab);
  } else if (name == QLatin1String("Niz")) {
    editConditionValue();
  } else if (name == QLatin1String("sprfn1")) {
    chooseFieldInto(tab, QStringLiteral("Sprf1"), 0);
  } else if (name == QLatin1String("sprfn")) {
    chooseFieldInto(tab, QStringLiteral("Sprf"), 0);
  } else if (name == QLatin1String("sprgfn")) {
    chooseFieldInto(tab, QStringLiteral("Sprgf"), 3);
  } else if (name == QLatin1String("Sprgfdl")) {
    // Once the report has table columns or group fields, a middle result is chosen from list kind
    // 3, whose rows carry their own flag. Otherwise it is kind 4, and chooseFieldInto stores flag
    // 1.
    const bool grouped = !TabView(Tables)->isEmpty() || !TabView(GroupBy)->isEmpty();
    chooseFieldInto(tab, QStringLiteral("Sprgf"), grouped ? 3 : 4);
  }
}

// Lets the user pick a field and writes its number into the given column of the tab's row,
// together with what that tab keeps beside it.
void Tpotspr::chooseFieldInto(int tab, const QString& column, int kind)
{
  using namespace Internal::TpotsprImpl;
  DataSet* view = TabView(tab);
  const int report = CurrentReport();
  if (!view || report == 0)
    return;
  MemDataSet list;
  FillChooserList(dm_, report, kind, list);
  if (!Dialogs.chooseField(list))
    return;
  // The dialog leaves the list on the chosen row, so number and flag are read from its current
  // record.
  const int number = list.fieldByName(QStringLiteral("sprf"))->asInteger();
  const int flag = list.fieldByName(QStringLiteral("f"))->asInteger();
  // The row is opened for change only after the choice, so a cancel leaves it alone and no
  // half-made edit is posted when the dialog takes the focus.
  putInEdit(*view);
  view->fieldByName(column)->setAsInteger(number);
  if (tab == Tables) {
    DataSet* sprf1 = dm_.table(QStringLiteral("sprf1"));
    // A table column takes over the label, width and format of its new field. The present kind is
    // passed along with the field type, while a new column in ChooseTableColumns passes 0.
    if (sprf1->locate(QStringLiteral("Sprf"), number)) {
      for (const char* name : {"Dl", "Dw", "Df"})
        view->fieldByName(QLatin1String(name))->setValue(sprf1->fieldByName(QLatin1String(name))->value());
      Field* tip = view->fieldByName(QStringLiteral("Tip"));
      tip->setAsInteger(ColumnKindForFieldType(sprf1->fieldByName(QStringLiteral("Ft"))->asInteger(), tip->asInteger()));
    }
  } else if (tab == GroupOrder) {
    view->fieldByName(QStringLiteral("F"))->setAsInteger(flag);
  } else if (tab == Middle) {
    // The flag tells referenceText where to look the number up, so it must be stored together with
    // it. With 1 the number is read as a row of sprf1.
    view->fieldByName(QStringLiteral("F"))->setAsInteger(kind == 3 ? flag : 1);
  }
  view->post();
}

// Opens the formula window for a calculated field or a formula column, and returns quietly for
// rows that take no formula.
void Tpotspr::editFormula(int tab)
{
  using namespace Internal::TpotsprImpl;
  DataSet* view = TabView(tab);
  const int report = CurrentReport();
  if (!view || view->isEmpty() || report == 0)
    return;
  bool textMode = false;
  int tag = 0;
  if (tab == Fields) {
    const int ft = view->fieldByName(QStringLiteral("Ft"))->asInteger();
    // On the Fields tab a formula belongs to rows with New equal to 2, except those of type 9.
    // Type 7 is edited in text mode.
    if (view->fieldByName(QStringLiteral("New"))->asInteger() != 2 || ft == 9)
      return;
    textMode = ft == 7;
    tag = 4;
  } else if (tab == Tables) {
    // On the Tables tab just the columns of kind 6 have a formula.
    if (view->fieldByName(QStringLiteral("Tip"))->asInteger() != 6)
      return;
    tag = -1;
  } else {
    return;
  }
  Tmemof window(this);
  window.setWindowTitle(QStringLiteral("Формула за изчисление"));
  window.Tag = tag;
  window.TextMode = textMode;
  window.ChooserList = [this, report, textMode, tag](int kind, MemDataSet& list) {
    // In text mode the list is kind 4 whatever is asked. Otherwise a request for 0 means the tab's
    // default, 4 on Fields and -1 on Tables, and another kind is used as given: on Tables, 0
    // becomes -1 and 3 stays 3.
    FillChooserList(dm_, report, textMode ? 4 : (kind == 0 ? tag : kind), list);
  };
  window.FillDictionary = [this, report](TFormulaTranslator& translator) {
    translator.FillDictionary(dm_.definitions(), report);
  };
  window.SetText(view->fieldByName(QStringLiteral("Form"))->asString());
  // The row goes into edit only after the window: the grid posts its edit
  // when the window takes the focus.
  if (Dialogs.editFormula(window)) {
    putInEdit(*view);
    view->fieldByName(QStringLiteral("Form"))->setAsString(window.Text());
    view->post();
    // The post hook that drops this cache sits on the field view, so a formula changed on the
    // Tables tab needs the reset here.
    calculated_.reset();
  }
}

// Loads the description when it is first needed and keeps it for that report number. The reference
// stays good until another report is loaded here or reportChanged drops it.
TSprDescription& Tpotspr::description()
{
  const int report = CurrentReport();
  if (!description_ || descriptionReport_ != report) {
    description_ = LoadReportDescription(dm_, report);
    descriptionReport_ = report;
  }
  return *description_;
}

// Fills in what a condition compares with, in one of three ways: a date for fields of type 5,
// several values when Usl is 13, and a single value for the rest. A condition whose field is not
// found in sprf1 is left as it is.
void Tpotspr::editConditionValue()
{
  using namespace Internal::TpotsprImpl;
  DataSet* view = TabView(Conditions);
  DataSet* source = CallContext().SourceDataSet;
  if (!view || view->isEmpty() || !source)
    return;
  DataSet* sprf1 = dm_.table(QStringLiteral("sprf1"));
  if (!sprf1->locate(QStringLiteral("Sprf"), view->fieldByName(QStringLiteral("Sprf"))->asInteger()))
    return;
  const int ft = sprf1->fieldByName(QStringLiteral("Ft"))->asInteger();
  const QString name = sprf1->fieldByName(QStringLiteral("Fn"))->asString().trimmed();
  Field* niz = view->fieldByName(QStringLiteral("Niz"));
  // Dates are settled before the value list is built, since they do not need it. The calendar
  // starts at today, and day and month are stored with two digits.
  if (ft == 5) {
    QDateTime day = WallClockDateTime(QorToday());
    if (Dialogs.chooseDate(day)) {
      putInEdit(*view);
      niz->setAsString(day.date().toString(QStringLiteral("dd.MM.yyyy")));
      view->post();
    }
    return;
  }
  std::unique_ptr<MemDataSet> values = BuildValueList(name, description(), *source, calculated_, true);
  // A list that could not be opened is treated like an empty one: the user is told and the
  // condition keeps its value.
  if (!values->active() || values->isEmpty()) {
    MessageDlgQor(QStringLiteral("Резултатното множество е празно!"), mtInformation, mbOK, 0);
    return;
  }
  if (view->fieldByName(QStringLiteral("Usl"))->asInteger() == 13) {
    // Settles a pending edit before the choice window opens and before the stored values are read.
    post(*view);
    QStringList all;
    QStringList texts;
    int number = 0;
    for (values->first(); !values->eof(); values->next()) {
      const QString text = values->field(0)->asString();
      texts << text;
      // The lines are numbered from 1 to get the "key=caption" form. The values A and B give "1=A"
      // and "2=B", and texts keeps the bare value at the same index.
      all << QStringLiteral("%1=%2").arg(++number).arg(text);
    }
    QStringList chosen;
    for (const QString& pre : SplitSetValues(niz->asString())) {
      // The stored values are matched by exact text. With A and B in the list, a stored B
      // preselects "2=B". A stored value that is not in the list is not preselected, and so is
      // dropped if the choice is accepted.
      const int at = int(texts.indexOf(pre));
      if (at >= 0)
        chosen << all.at(at);
    }
    if (!Dialogs.chooseSet(QStringLiteral("Избор на стойности"), QStringLiteral("Всички стойности"),
                           QStringLiteral("Избрани стойности"), all, chosen))
      return;
    QStringList picked;
    // Everything after the first "=" is taken, so a value may contain the sign: "3=a=b" gives
    // "a=b".
    for (const QString& line : chosen)
      picked << line.section(QLatin1Char('='), 1);
    putInEdit(*view);
    niz->setAsString(JoinSetValues(picked));
    view->post();
    return;
  }
  QString chosen;
  if (Dialogs.chooseValue(*values, chosen)) {
    putInEdit(*view);
    niz->setAsString(chosen);
    view->post();
  }
}

// Does two things: keeps typed keys away from "Изход", and sends printable keys typed in a tab's
// grid to YesNoKey before the grid sees them.
bool Tpotspr::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == bitbtn1 && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
    return true; // typed keys never press "Изход"
  if (event->type() == QEvent::KeyPress) {
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
      if (tabs_[i]->grid != watched)
        continue;
      const auto* key = static_cast<QKeyEvent*>(event);
      // Shortcuts with Ctrl or Alt and keys without printable text, such as the arrows, stay with
      // the grid. Shift is let through, so capital letters count.
      if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier) || key->text().isEmpty()
          || !key->text().at(0).isPrint())
        break;
      try {
        if (YesNoKey(int(i), key->text().at(0)))
          return true;
      } catch (const std::exception& e) {
        ShowExceptionMsg(e);
        // The key is used up after a failure as well, so the grid does not go on to treat it as
        // typing.
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Saves the fixed table, hands the current report back to the caller, drops the reports' work
// tables and closes the data. Calls from both done and the destructor are expected; only the first
// one after Activate does the work.
void Tpotspr::closeWork()
{
  if (closed_ || !opened_)
    return;
  // Set before anything else, so that a repeated call returns and a queued focusReportName or the
  // end of a Preview no longer touches the list.
  closed_ = true;
  try {
    if (fixedPage_)
      fixedPage_->Leave();
    // Must come before the walk below, which moves the list off the user's report. It is 0 when
    // there is none.
    CallContext().ReportNumber = CurrentReport();
    SqlTableDataSet* spr = dm_.spr();
    const DataSetEvents events = spr->events;
    // Without this the walk would call reportChanged for each report it passes. The copy of the
    // events is put back only after the walk's scope has ended.
    spr->events.afterScroll = nullptr;
    QList<int> reports;
    {
      DataSetWalk walk(*spr);
      for (spr->first(); !spr->eof(); spr->next())
        reports << spr->fieldByName(QStringLiteral("Spr"))->asInteger();
    }
    spr->events = events;
    // The numbers were gathered first, so the list is no longer being walked while the work tables
    // are dropped.
    for (int report : reports)
      dm_.DropWorkTable(report);
  } catch (...) {
  }
  // The views carry this window's columns and handlers: they close with it.
  try {
    // Has its own try, so that the tables are closed even when a step above has failed.
    dm_.CloseTables();
  } catch (...) {
  }
}

// QDialog brings accept, reject and Esc through here, so this is where pending edits can still
// hold the window open. Returning before the base call keeps it on screen.
void Tpotspr::done(int result)
{
  if (opened_ && !closed_) {
    try {
      if (dm_.tablesOpen()) {
        // The tabs' rows are posted before the report's own. The first refusal ends the closing,
        // and rows already posted stay posted.
        for (auto& tab : tabs_)
          if (tab->view)
            Internal::TpotsprImpl::post(*tab->view);
        Internal::TpotsprImpl::post(*dm_.spr());
      }
    } catch (const EAbortQor&) {
      return; // refused with its own message; the edit stays
    } catch (const std::exception& e) {
      ShowExceptionMsg(e);
      return; // the edit stays for the user to mend
    }
  }
  closeWork();
  if (!CallContext().IsDirectOutput()) {
    try {
      // Saved under the same operator and name that the constructor loads from. A failure here
      // must not stop the window from closing.
      StoreForm1->SaveByName(CallContext().OperatorNumber, FormStateName());
    } catch (...) {
      StoreForm1->ClearStore();
    }
  }
  QDialog::done(result);
}

// Runs the editor to its end for a caller that needs no result. The window lives on the stack, so
// its destructor has closed the tables by the time this returns, even if the window was never
// shown.
void ShowReportEditor(TDmM& dm)
{
  Tpotspr editor(dm);
  editor.ShowModal();
}
