// The table result window, offscreen: its buttons, keys, roll-up colours,
// sorting, outputs and blanks reach the stand-in print library; reports run
// through the shared library's wrappers open it modally or leave it open.
#include "ReportFixture.h"

#include "DataSource.h"
#include "GridCellPixels.h"
#include "GlobalUMessages.h"
#include "ModalDriver.h"
#include "NomFormU.h"
#include "NomResultButtons.h"
#include "QStringPrint.h"
#include "QorDBGrid.h"
#include "QorDBGridFilterU.h"
#include "QorDockPanel.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "SprTableResult.h"
#include "StoreForm.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace SprTableResultTest {

using namespace ReportFixtureTest;

// Both texts go in through one two-argument arg() call, so a percent sign inside the attributes is
// not taken for a further placeholder. Without children the element still has a separate closing
// tag. OperationIdx and ID are fixed at 6, which is where the 6 in the state tags and grid keys
// checked below comes from; an attribute passed here must not repeat one of the three already
// written.
QString element(const QString& attributes, const QString& children = QString())
{
  return QStringLiteral("<TableResult OperationIdx=\"6\" DisplayName=\"Продажби по градове\" ID=\"6\" %1>%2"
                        "</TableResult>")
      .arg(attributes, children);
}

// P: Limit (integer) = 3, and the company's own name, which the window leaves out.
void makeParams(MemDataSet& p)
{
  // The row is posted, so the set is left in browse state on its single record. The 3 is what
  // identifies the parameters table in the print log, for instance in "ExportInExcelMultiTables 3;
  // ...", while the text of the second field must not turn up there.
  p.addField(QStringLiteral("Limit"), FieldType::Integer)->setDisplayLabel(QStringLiteral("Граница"));
  p.addField(QStringLiteral("DPName"), FieldType::WideString, 40)->setDisplayLabel(QStringLiteral("Предприятие - име"));
  p.open();
  p.append();
  p.field(0)->setAsInteger(3);
  p.field(1)->setAsString(QStringLiteral("Фирма"));
  p.post();
}

using TestSupport::gridCellColor;
using TestSupport::gridCellInk;

// Gives the field names in the grid's column order, so a test comparing lists checks the order as
// well as the visibility. A column for which the model returns no field is skipped.
QStringList visibleColumns(const TQorDBGrid& grid)
{
  QStringList names;
  for (int i = 0; i < grid.ColumnCount(); ++i)
    if (!grid.isColumnHidden(i))
      if (const Field* f = grid.Model()->fieldAt(i))
        names << f->fieldName();
  return names;
}

// Holds one result window at a time. form_ owns the window and obj_ is a borrowed pointer into it,
// so obj_ and whatever is reached through it (panes, grids, tables) go stale as soon as form_ is
// reset. source_ and params_ are declared before form_ and therefore outlive it even when the
// members are destroyed.
class SprTableResultWindow : public ReportTest {
protected:
  void SetUp() override
  {
    ReportTest::SetUp();
    makeSource(source_, fourTowns);
    makeParams(params_);
  }
  void TearDown() override
  {
    // The window goes first, while the surroundings set up by ReportTest still exist. From here on
    // obj_ points to a destroyed object.
    form_.reset();
    ReportTest::TearDown();
  }
  void open(const QString& xml, DataSet* table = nullptr, int sourceTag = 12)
  {
    // The new window is built before reset() deletes the previous one, so for a moment two exist.
    // A test may call open() repeatedly, but must fetch grids and tables again after each call.
    form_.reset(CreateTableResult(xml, table ? table : &source_, QStringLiteral("Резултат - Продажби"), sourceTag,
                                  &params_));
    obj_ = static_cast<TSprTableResult*>(form_->NomObject());
  }
  // An entry reads caption@left,top widthxheight, so one string comparison covers which buttons
  // are shown, their order and their place.
  QStringList buttons() const { return NomResultButtons(*form_); }
  TQorDBGrid* tableGrid() const { return obj_->TablePane->QorDBGrid1; }
  TQorDBGrid* paramsGrid() const { return obj_->ParamsPane->QorDBGrid1; }
  MemDataSet source_, params_;
  std::unique_ptr<TNomForm> form_;
  TSprTableResult* obj_ = nullptr;
  ModalDriver::PlatformLimitWarningsAllowed platform_;
};

// Shown buttons are packed without gaps from x=70 in steps of 25. HTML alone stands at 70, after
// the editor button at 95, and with five buttons at 70+4*25=170. The empty attribute string proves
// that an absent flag counts as set.
TEST_F(SprTableResultWindow, ShowsAButtonPerSetFlagFromTheLeft)
{
  const QString noButtons = QStringLiteral("ExpBlank=\"False\" ExpEditor=\"False\" ExpExcel=\"False\" "
                                           "ExpOpenOffice=\"False\" ExpHTML=\"False\"");
  struct Case {
    QString attributes;
    QStringList shown;
  };
  const Case cases[] = {
      {QStringLiteral("ExpBlank=\"False\" ExpExcel=\"False\" ExpOpenOffice=\"False\""),
       {QStringLiteral("Експорт в редактор@70,6 25x25"), QStringLiteral("Експорт в HTML@95,6 25x25")}},
      {noButtons, {}},
      {QStringLiteral("ExpBlank=\"False\" ExpEditor=\"False\" ExpExcel=\"False\" ExpOpenOffice=\"False\""),
       {QStringLiteral("Експорт в HTML@70,6 25x25")}},
      {QString(),
       {QStringLiteral("Експорт в бланка@70,6 25x25"), QStringLiteral("Експорт в редактор@95,6 25x25"),
        QStringLiteral("Експорт в Ексел@120,6 25x25"), QStringLiteral("Експорт в OpenOffice@145,6 25x25"),
        QStringLiteral("Експорт в HTML@170,6 25x25")}},
  };
  for (const Case& c : cases) {
    open(element(c.attributes));
    EXPECT_EQ(buttons(), c.shown) << c.attributes.toStdString();
  }
  // A click runs its command.
  open(element(QStringLiteral("ExpBlank=\"False\" ExpEditor=\"False\" ExpOpenOffice=\"False\" ExpHTML=\"False\"")));
  // The button is found by object name and clicked as a user would, which checks the wiring and
  // not just the export method. Only the start of the log line is compared; the filter and
  // settings parts have their own test below. The size is asserted first because at(0) on an empty
  // list would abort the run.
  form_->Panel1->findChild<QToolButton*>(QStringLiteral("sbExpExcel"))->click();
  ASSERT_EQ(lumeno()->size(), 1);
  EXPECT_TRUE(lumeno()->at(0).startsWith(QStringLiteral("ExportInExcelMultiTables 3; Русе,Варна,Русе,Бургас")));
}

// ShowTableResult has to raise on the unclosed element and also take back any window it had begun
// to build, which is why top-level widgets are counted before and after.
TEST_F(SprTableResultWindow, AnElementThatIsNoXmlRaisesAndLeavesNoWindow)
{
  const int before = int(QApplication::topLevelWidgets().size());
  EXPECT_THROW(ShowTableResult(QStringLiteral("<TableResult ID=\"1\""), &source_, QStringLiteral("Р"), 12, &params_),
               EQorException);
  // A widget released through deleteLater() stays in the top-level list until its deferred delete
  // is delivered. No event loop runs here, so the events are flushed by hand before counting.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(int(QApplication::topLevelWidgets().size()), before);
}

// Two numbers travel through the window: the source tag 12 and the element's ID 6. The form stores
// them as AddTag1 and AddTag2, whereas a pane carries 12 as its Tag and 6 as AddTag1. Both grid
// keys end in 12.6 and differ in the third part, 1 for the table and 2 for the parameters, so the
// two grids cannot share a key. Changing any of these would separate users from settings stored
// under the old values.
TEST_F(SprTableResultWindow, KeepsItsStateUnderTheSourceTagAndTheElementNumber)
{
  open(element(QString()), nullptr, 12);
  EXPECT_EQ(form_->windowTitle(), QStringLiteral("Резултат - Продажби"));
  EXPECT_EQ(form_->property("Tag").toInt(), 101);
  EXPECT_EQ(form_->StoreForm1->AddTag1, 12);
  EXPECT_EQ(form_->StoreForm1->AddTag2, 6);
  for (TDriftSprPane* pane : {static_cast<TDriftSprPane*>(obj_->TablePane.get()),
                              static_cast<TDriftSprPane*>(obj_->ParamsPane.get())}) {
    EXPECT_EQ(pane->Form->property("Tag").toInt(), 12);
    EXPECT_EQ(pane->StoreForm1->AddTag1, 6);
  }
  EXPECT_EQ(obj_->TablePane->Form->objectName(), QStringLiteral("DriftSprTable"));
  EXPECT_EQ(obj_->TablePane->Form->windowTitle(), QStringLiteral("Продажби по градове"));
  EXPECT_EQ(obj_->ParamsPane->Form->objectName(), QStringLiteral("DriftSprParams"));
  EXPECT_EQ(obj_->ParamsPane->Form->windowTitle(), QStringLiteral("Параметри"));
  EXPECT_EQ(tableGrid()->UniqueKey, QStringLiteral("6.1.1.12.6"));
  EXPECT_EQ(paramsGrid()->UniqueKey, QStringLiteral("6.1.2.12.6"));
  EXPECT_TRUE(form_->LeftPanel->isHidden());
  EXPECT_TRUE(form_->StatusBar1->isHidden());
  EXPECT_TRUE(form_->sbViewSubDetails->isHidden());
  EXPECT_TRUE(form_->sbF2Edit->isHidden());
  EXPECT_FALSE(form_->NViewLeftPan->isVisible());

  // The shown tables are the window's own copies; the company's data stays out.
  EXPECT_NE(obj_->TablePane->Table(), &source_);
  EXPECT_EQ(rows(*obj_->TablePane->Table()), rows(source_));
  // Emptying the source after the window is open shows that the copy is a deep one: a view on
  // shared rows would drop to 0 here, the copy keeps its 4.
  source_.emptyTable();
  EXPECT_EQ(obj_->TablePane->Table()->recordCount(), 4);
  EXPECT_NE(obj_->ParamsPane->Table(), &params_);
  EXPECT_EQ(visibleColumns(*paramsGrid()), QStringList{QStringLiteral("Limit")});

  // The window shows with the table in the client panel and the parameters on a page.
  form_->IncomingInitialization();
  // IncomingInitialization() comes before show(), the order used throughout these tests; the page
  // index and the grid's visibility are checked only after both.
  form_->show();
  EXPECT_EQ(form_->PageControl->indexOf(obj_->ParamsPane->Form), 0);
  EXPECT_TRUE(obj_->TablePane->QorDBGrid1->isVisible());
  if (const QByteArray dir = qgetenv("HARVANE_SAMPLE_REPORTS_DIR"); !dir.isEmpty())
    form_->grab().save(QString::fromUtf8(dir) + QStringLiteral("/table-result-window.png"));
}

// A subtotal result: rows of Русе at the levels -1, 1, 5, -1 and 0, and a
// pivot column of level 2.
class SprTableResultRollUp : public SprTableResultWindow {
protected:
  // Quantity, pivot value and RollUpNumber all take the row's index n, which is raised only at the
  // last use. Grid rows 0 to 4 thus have the levels -1, 1, 5, -1, 0. The town is the same in each
  // row, so that differences in ink between cells come from the font and not from the text.
  void SetUp() override
  {
    SprTableResultWindow::SetUp();
    rollUp_.addField(QStringLiteral("Town"), FieldType::WideString, 20);
    rollUp_.addField(QStringLiteral("Qty"), FieldType::Integer);
    rollUp_.addField(QStringLiteral("RollUpField2PvtDrQty"), FieldType::Integer);
    rollUp_.addField(QStringLiteral("RollUpLevel"), FieldType::Integer);
    rollUp_.addField(QStringLiteral("RollUpNumber"), FieldType::Integer);
    rollUp_.open();
    int n = 0;
    for (int level : {-1, 1, 5, -1, 0}) {
      rollUp_.append();
      rollUp_.field(0)->setAsString(QStringLiteral("Русе"));
      rollUp_.field(1)->setAsInteger(n);
      rollUp_.field(2)->setAsInteger(n);
      rollUp_.field(3)->setAsInteger(level);
      rollUp_.field(4)->setAsInteger(n++);
      rollUp_.post();
    }
  }
  // Shows the window with the fourth row current.
  void show(const QString& attributes)
  {
    open(element(attributes), &rollUp_);
    form_->IncomingInitialization();
    form_->show();
    // Record numbers count from 1 and grid rows from 0, so record 4 is grid row 3. The colour
    // tests read rows 0, 1, 2 and 4, and keeping the current row out of them prevents its
    // highlight from hiding the roll-up colour.
    obj_->TablePane->Table()->setRecNo(4);
  }
  MemDataSet rollUp_;
};

// Row 0 has level -1 and serves as the plain reference for both background and ink. Level 1 brings
// colour and bold, level 0 its own grey, and level 5 bold without colour. The pivot column takes
// its colour from the level in its field name, so it is tinted even in the plain row 0. Levels 0
// and 1 are thus seen on rows and 2 on a column, while 3 is asked from RollUpColor directly;
// outside 0 to 3 the tested values 4 and -1 give an invalid colour.
TEST_F(SprTableResultRollUp, RowsOfALevelAreColouredAndBold)
{
  show(QStringLiteral("FieldsVisibilityGroupRollUp=\"False\""));
  TQorDBGrid* grid = tableGrid();
  EXPECT_EQ(visibleColumns(*grid),
            (QStringList{QStringLiteral("Town"), QStringLiteral("Qty"), QStringLiteral("RollUpField2PvtDrQty")}));
  const int town = grid->FindColumnByName(QStringLiteral("Town"));
  const int pivot = grid->FindColumnByName(QStringLiteral("RollUpField2PvtDrQty"));
  const QColor base = grid->GridColor();
  const int plainInk = gridCellInk(*grid, 0, town);
  EXPECT_EQ(gridCellColor(*grid, 1, town), QColor(254, 248, 226));
  EXPECT_GT(gridCellInk(*grid, 1, town), plainInk);
  EXPECT_EQ(gridCellColor(*grid, 4, town), QColor(223, 223, 223));
  EXPECT_EQ(gridCellColor(*grid, 2, town), base) << "level 5 has no colour";
  EXPECT_GT(gridCellInk(*grid, 2, town), plainInk) << "but is bold";
  EXPECT_EQ(gridCellColor(*grid, 0, town), base);
  EXPECT_EQ(gridCellColor(*grid, 0, pivot), QColor(213, 250, 211)) << "a pivot column of level 2";
  if (const QByteArray dir = qgetenv("HARVANE_SAMPLE_REPORTS_DIR"); !dir.isEmpty())
    form_->grab().save(QString::fromUtf8(dir) + QStringLiteral("/table-result-rollup.png"));
  EXPECT_EQ(TSprTableResult::RollUpColor(3), QColor(254, 222, 218));
  EXPECT_FALSE(TSprTableResult::RollUpColor(4).isValid());
  EXPECT_FALSE(TSprTableResult::RollUpColor(-1).isValid());
}

// The visibility attribute is absent in the first half and defaults to true, so RollUpLevel and
// RollUpNumber appear beside the data. With the colours off no draw handler is installed at all.
// The second half leaves the colours at their default of true, yet the handler is still missing
// because the source has no roll-up fields.
TEST_F(SprTableResultRollUp, TheServiceFieldsAndColoursFollowTheElement)
{
  show(QStringLiteral("RollUpColors=\"False\""));
  TQorDBGrid* grid = tableGrid();
  EXPECT_EQ(visibleColumns(*grid),
            (QStringList{QStringLiteral("Town"), QStringLiteral("Qty"), QStringLiteral("RollUpField2PvtDrQty"),
                         QStringLiteral("RollUpLevel"), QStringLiteral("RollUpNumber")}));
  EXPECT_FALSE(grid->OnDrawColumnCellEnd);
  EXPECT_EQ(gridCellColor(*grid, 1, 0), grid->GridColor());

  // Nothing to colour and nothing to hide in a table without subtotals.
  open(element(QStringLiteral("FieldsVisibilityGroupRollUp=\"False\"")));
  EXPECT_FALSE(tableGrid()->OnDrawColumnCellEnd);
  EXPECT_EQ(visibleColumns(*tableGrid()), (QStringList{QStringLiteral("Town"), QStringLiteral("Qty")}));
}

// Sorting can be reached by the F6 key, the menu item and a click on a column title, so DenySort
// has to close each way on the table grid. The parameters grid is checked in the same window to
// show that the switch does not spread to it.
TEST_F(SprTableResultWindow, DenySortTakesSortingFromTheTableGridOnly)
{
  open(element(QStringLiteral("DenySort=\"True\"")));
  TQorDBGrid* table = tableGrid();
  TQorDBGrid* params = paramsGrid();
  EXPECT_FALSE(table->KeyOptions() & KeyOpt(dgkF6));
  // The popup handler is what brings the items' visibility up to date, so it is called by hand
  // before an item is looked at; without it the check could see a state from before the menu was
  // opened.
  table->FGridPopupMenuPopup();
  EXPECT_FALSE(table->MenuItem(gcF6)->isVisible());
  table->TitleClick(0, Qt::NoModifier);
  EXPECT_TRUE(table->SortList().empty());
  EXPECT_EQ(rows(*obj_->TablePane->Table()), rows(source_));

  params->FGridPopupMenuPopup();
  EXPECT_TRUE(params->MenuItem(gcF6)->isVisible());
  params->TitleClick(0, Qt::NoModifier);
  EXPECT_EQ(params->SortList().size(), 1u);

  open(element(QStringLiteral("DenySort=\"False\"")));
  // The contrast case: with sorting allowed, one title click on Town moves Бургас, the fourth row
  // of the source, to the top.
  tableGrid()->TitleClick(tableGrid()->FindColumnByName(QStringLiteral("Town")), Qt::NoModifier);
  EXPECT_EQ(rows(*obj_->TablePane->Table()).value(0), QStringLiteral("Бургас|7"));
}

// SumRowOnExport acts in two places. It sets the table grid's own flag, and when false it also
// adds "SumRowOnExport=0" to the settings sent along; when true the settings stay empty. The
// parameters grid keeps the flag off in both cases. The filter text Русе leaves two of the four
// rows, so the log shows "3; Русе,Русе": the parameters first, then the rows that pass the filter.
TEST_F(SprTableResultWindow, OutputsSendTheParametersThenTheTableWithTheFilterLines)
{
  struct Case {
    QString sumRow;
    QString settings;
    bool tableSums;
  };
  const Case cases[] = {{QStringLiteral("False"), QStringLiteral("SumRowOnExport=0"), false},
                        {QStringLiteral("True"), QString(), true}};
  for (const Case& c : cases) {
    // The log keeps growing across exports, so it is emptied for each case; otherwise the
    // comparison of the whole list would see the lines of the previous one.
    lumeno()->clear();
    open(element(QStringLiteral("SumRowOnExport=\"%1\"").arg(c.sumRow)));
    EXPECT_EQ(tableGrid()->SumRowOnExport, c.tableSums);
    EXPECT_FALSE(paramsGrid()->SumRowOnExport);
    TQorDBGridFilters* filters = InstallQorDBGridFilters(tableGrid());
    filters->QorFilter.FilterOn = true;
    filters->QorFilter.SetFilter(QStringLiteral("Русе"));
    obj_->ExportToExcel();
    obj_->ExportToOpenOffice();
    obj_->ExportToBlank();
    obj_->ExportToEditor();
    obj_->ExportToHTML();
    const QString tail = QStringLiteral(" | Основен филтър: \"Русе\"/ | ") + c.settings;
    EXPECT_EQ(*lumeno(),
              (QStringList{QStringLiteral("ExportInExcelMultiTables 3; Русе,Русе one sheet") + tail,
                           QStringLiteral("ExportInOpenOfficeMultiTables 3; Русе,Русе one sheet") + tail,
                           QStringLiteral("PrintTablesToBlank 1:3; 2:Русе,Русе '' '%1' | Основен филтър: \"Русе\"/ | ")
                               .arg(c.settings),
                           QStringLiteral("PrintTablesToEditor 1:3; 2:Русе,Русе") + tail,
                           QStringLiteral("PrintTablesToHTML 1 rows ''; 2 rows '' | Основен филтър: \"Русе\"/ |  | ") +
                               c.settings}))
        << c.sumRow.toStdString();
  }
  // Without a filter there are no lines before the tables.
  lumeno()->clear();
  // A fresh window has no filter, so the four rows go out and the log line ends after the tables,
  // with neither a filter part nor a settings part.
  open(element(QString()));
  obj_->ExportToExcel();
  EXPECT_EQ(*lumeno(), QStringList{QStringLiteral("ExportInExcelMultiTables 3; Русе,Варна,Русе,Бургас one sheet")});
}

// Of the four blanks the one without a Print child gets no menu item, so actions 0, 1 and 2 stand
// for Фиш, Списък and Пети. A master blank (type 1) prints the marked rows, or the current row
// when none is marked. A detail blank (type 2) sends the rows as the detail Данни: the marked
// ones, or the whole table when none is marked.
TEST_F(SprTableResultWindow, BlanksPrintTheCurrentRowTheMarkedRowsOrAllUnderPom)
{
  open(element(QString(),
               QStringLiteral("<BlankList><Blank Name=\"Фиш\" TypeID=\"1\"><Print Kind=\"M\"/></Blank>"
                              "<Blank Name=\"Празна\"/><Blank Name=\"Списък\" TypeID=\"2\"><Print Kind=\"D\"/></Blank>"
                              "<Blank Name=\"Пети\" TypeID=\"5\"><Print Kind=\"X\"/></Blank></BlankList>")));
  QStringList items;
  for (QAction* a : obj_->TablePane->PopupMenu1()->actions())
    items << a->text();
  EXPECT_EQ(items, (QStringList{QStringLiteral("Фиш"), QStringLiteral("Списък"), QStringLiteral("Пети")}));
  EXPECT_EQ(tableGrid()->PopupMenu, obj_->TablePane->PopupMenu1());
  QList<QAction*> actions = obj_->TablePane->PopupMenu1()->actions();

  MemDataSet* table = obj_->TablePane->Table();
  const QString fish = QStringLiteral(" <BlankAddParams BlankName=\"Фиш\"/>");
  table->setRecNo(2);
  actions[0]->trigger();
  // setCurrentRowSelected() works on the current record, hence the move before each mark. The rows
  // are marked as 4, 1, 3 and printed as Бургас,Русе,Русе, that is in the order of marking; table
  // order would put Бургас last.
  BookmarkList* marks = tableGrid()->SelectedRows();
  for (int recNo : {4, 1, 3}) {
    table->setRecNo(recNo);
    marks->setCurrentRowSelected(true);
  }
  // Moves off the marked rows, to an unmarked one, so the next print shows that marks win over the
  // current row, and the check after it shows that walking through the marks restored the
  // position.
  table->setRecNo(2);
  actions[0]->trigger();
  EXPECT_EQ(table->recNo(), 2) << "the table stays where it was";
  actions[1]->trigger();
  marks->clear();
  actions[1]->trigger();
  actions[2]->trigger(); // an unknown type prints as a master blank
  EXPECT_EQ(*lumeno(), (QStringList{QStringLiteral("PrepareBlankAddParams Фиш  false"),
                                    QStringLiteral("StartPrint Варна 3 <Print Kind=\"M\"/> []") + fish,
                                    QStringLiteral("PrepareBlankAddParams Фиш  false"),
                                    QStringLiteral("StartPrint Бургас,Русе,Русе 3 <Print Kind=\"M\"/> []") + fish,
                                    QStringLiteral("PrepareBlankAddParams Списък  false"),
                                    QStringLiteral("StartPrint 1 3 <Print Kind=\"D\"/> [Данни=3] "
                                                   "<BlankAddParams BlankName=\"Списък\"/>"),
                                    QStringLiteral("PrepareBlankAddParams Списък  false"),
                                    QStringLiteral("StartPrint 1 3 <Print Kind=\"D\"/> [Данни=4] "
                                                   "<BlankAddParams BlankName=\"Списък\"/>"),
                                    QStringLiteral("PrepareBlankAddParams Пети  false"),
                                    QStringLiteral("StartPrint Варна 3 <Print Kind=\"X\"/> [] "
                                                   "<BlankAddParams BlankName=\"Пети\"/>")}));
  // An index beyond the four blanks must do nothing. The five triggers above wrote two lines each,
  // so the log stays at 10.
  obj_->PrintBlank(7);
  EXPECT_EQ(lumeno()->size(), 10);
}

// Sets a distinct colour on each grid, saves, and then loads XML whose root belongs to another
// kind of result. That must reset both grids instead of leaving the colours as they were. Loading
// the saved text afterwards proves that it held the colours of both panes.
TEST_F(SprTableResultWindow, AnotherRootOfVisualSettingsGivesTheDefaults)
{
  open(element(QString()));
  tableGrid()->SetGridColor(QColor(200, 10, 10));
  paramsGrid()->SetGridColor(QColor(10, 200, 10));
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(obj_->VisualSettingsToXML());
  ASSERT_TRUE(root);
  QStringList children;
  for (const QorXmlNode* child : root->childElements())
    children << child->name();
  EXPECT_EQ(root->name(), QStringLiteral("SprTableResultVisualSettings"));
  EXPECT_EQ(children, (QStringList{QStringLiteral("Common"), QStringLiteral("TableDrift"), QStringLiteral("ParamsDrift")}));
  // Taken before the foreign XML is loaded, since that call overwrites the state to be restored
  // later.
  const QString saved = obj_->VisualSettingsToXML();

  obj_->LoadVisualSettingsFromXML(QStringLiteral("<SprDivideResultVisualSettings/>"));
  EXPECT_NE(tableGrid()->GridColor(), QColor(200, 10, 10));
  EXPECT_NE(paramsGrid()->GridColor(), QColor(10, 200, 10));
  obj_->LoadVisualSettingsFromXML(saved);
  EXPECT_EQ(tableGrid()->GridColor(), QColor(200, 10, 10));
  EXPECT_EQ(paramsGrid()->GridColor(), QColor(10, 200, 10));
}

// The order of the three windows matters: the first is created before the module's library is
// linked into the library folder, the other two after it. Kind 1 without the library, kind 0 with
// it, and kind 1 with it are thus told apart.
TEST_F(SprTableResultWindow, PayrollCharacteristicsJoinTheFieldChooserOnlyForKindOne)
{
  form_.reset(CreateTableResult(element(QString()), &source_, QStringLiteral("Р"), 12, &params_, 1));
  // These windows bypass open() to pass the kind, so obj_ has to be renewed by hand after each
  // reset; the old pointer refers to the window just deleted.
  obj_ = static_cast<TSprTableResult*>(form_->NomObject());
  // Without the payroll module nothing is added and nothing is said.
  MemDataSet none;
  none.addField(QStringLiteral("FieldName"), FieldType::WideString, 100);
  // With kind 1 the handler is there even without the module. It has to leave the set with its
  // single field, and no message may have been answered.
  tableGrid()->OnGetFieldsAddCharact(none);
  EXPECT_EQ(none.fieldCount(), 1);
  EXPECT_TRUE(ScriptedAnswers::answered().isEmpty());

  ASSERT_TRUE(QFile::link(QStringLiteral(HARVANE_TESTLIB_DIR "/libPlenvar.so"),
                          LibraryFolder() + QStringLiteral("/libPlenvar.so")));
  form_.reset(CreateTableResult(element(QString()), &source_, QStringLiteral("Р"), 12, &params_, 0));
  obj_ = static_cast<TSprTableResult*>(form_->NomObject());
  EXPECT_FALSE(tableGrid()->OnGetFieldsAddCharact);

  form_.reset(CreateTableResult(element(QString()), &source_, QStringLiteral("Р"), 12, &params_, 1));
  obj_ = static_cast<TSprTableResult*>(form_->NomObject());
  EXPECT_EQ(obj_->TablePane->FieldsAddCharacteristicsType, 1);
  ASSERT_TRUE(tableGrid()->OnGetFieldsAddCharact);
  EXPECT_FALSE(paramsGrid()->OnGetFieldsAddCharact);
  MemDataSet chars;
  chars.addField(QStringLiteral("FieldName"), FieldType::WideString, 100);
  // The handler adds its own fields to the set it is given, with labels and a display format, and
  // fills the rows. A set with just FieldName comes back with AddChar_Group and AddChar_Rate after
  // it, keyed by field name as in Amount|Основни|1.5.
  tableGrid()->OnGetFieldsAddCharact(chars);
  QStringList fields;
  for (int i = 0; i < chars.fieldCount(); ++i)
    fields << chars.field(i)->fieldName() + QLatin1Char('/') + chars.field(i)->displayLabel() + QLatin1Char('/') +
                  chars.field(i)->displayFormat;
  EXPECT_EQ(fields, (QStringList{QStringLiteral("FieldName/FieldName/"), QStringLiteral("AddChar_Group/Група/"),
                                 QStringLiteral("AddChar_Rate/Ставка/0.00")}));
  EXPECT_EQ(rows(chars), QStringList{QStringLiteral("Amount|Основни|1.5")});
}

// Reports run through the shared library's wrappers.
class SprTableResultRun : public ReportTest {
protected:
  ModalDriver::PlatformLimitWarningsAllowed platform_;
};

// Runs action on the result window once it shows modally (the progress
// window of the run is modal too). The action must close it. The chain of a
// finished case stops instead of driving a later case's window.
void onResultWindow(const std::function<void(TNomForm*)>& action, int attempts = 500,
                    const ::testing::TestInfo* owner = ModalDriver::currentTest())
{
  // Looks every 10 ms, 501 times at most with the default, so about five seconds; after that it
  // gives up quietly and the modal window stays open. The arguments are captured by value because
  // the calling function has long returned when the timer fires.
  QTimer::singleShot(10, [action, attempts, owner] {
    // This check comes before anything else because an action usually refers to local variables of
    // its test, which are gone once that case has ended. The owner is handed on with each retry,
    // so the chain stays tied to the case that started it.
    if (ModalDriver::currentTest() != owner)
      return;
    if (auto* form = qobject_cast<TNomForm*>(QApplication::activeModalWidget()); form && form->isVisible()) {
      action(form);
      return;
    }
    if (attempts > 0)
      onResultWindow(action, attempts - 1, owner);
  });
}

// Returns null when no result window is visible. With several open, the last one in Qt's list
// wins, so a test should have at most one.
TNomForm* openResultWindow()
{
  TNomForm* open = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<TNomForm*>(w); form && form->isVisible())
      open = form;
  return open;
}

// The element stands between two sorts. The window must show the rows as the first sort left them,
// 1, 2, 4, 7 by quantity, before the second has run.
TEST_F(SprTableResultRun, AModalWindowShowsTheWorkTableOfItsStep)
{
  MemDataSet s;
  makeSource(s, fourTowns);
  QString caption;
  QStringList shown;
  int kind = -1;
  // Armed before the run starts, because ExpStartSpr does not return while the modal window is
  // open. The action copies what it needs into locals, as the window and its table cannot be
  // relied on after close().
  onResultWindow([&](TNomForm* form) {
    caption = form->windowTitle();
    auto* obj = static_cast<TSprTableResult*>(form->NomObject());
    shown = rows(*obj->TablePane->Table());
    kind = obj->TablePane->FieldsAddCharacteristicsType;
    form->close();
  });
  ASSERT_TRUE(ExpStartSpr(&s, nullptr,
                          report(sort(QStringLiteral("Qty"), false) + element(QString()) +
                                     sort(QStringLiteral("Qty"), true),
                                 QStringLiteral("Продажби")),
                          QStringLiteral("FieldsAddCharacteristicsType=1")));
  EXPECT_EQ(caption, QStringLiteral("Резултат - Продажби"));
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(shown, (QStringList{QStringLiteral("Варна|1"), QStringLiteral("Русе|2"), QStringLiteral("Русе|4"),
                                QStringLiteral("Бургас|7")}));
  EXPECT_EQ(openResultWindow(), nullptr);

  // Quiet processing skips the window.
  QuietProcessing = true;
  // No action is armed for this run, so a modal window would have nobody to close it; that the
  // call returns is part of the check.
  ASSERT_TRUE(ExpStartSpr(&s, nullptr, report(element(QString())), QString()));
  EXPECT_EQ(openResultWindow(), nullptr);
}

// The filter after the element would leave two of the four rows, those with 4 and 7. The window
// still shows four, so it holds its own table and not the one the run goes on changing. It must
// also keep working after ExpStartSpr has returned, which the export checks.
TEST_F(SprTableResultRun, ANotModalWindowOutlivesTheRunAndFreesItselfWhenClosed)
{
  MemDataSet s;
  makeSource(s, fourTowns);
  ASSERT_TRUE(ExpStartSpr(&s, nullptr,
                          report(element(QStringLiteral("NotModal=\"True\"")) + filter(QStringLiteral("F.Qty.F > 3")),
                                 QStringLiteral("Продажби")),
                          QString()));
  // A QPointer turns null when its object is destroyed, which lets the test see the window free
  // itself. The deferred delete has to be delivered by hand further down, as no event loop is
  // running.
  QPointer<TNomForm> open = openResultWindow();
  ASSERT_FALSE(open.isNull());
  EXPECT_EQ(open->windowTitle(), QStringLiteral("Резултат - Продажби"));
  auto* obj = static_cast<TSprTableResult*>(open->NomObject());
  EXPECT_EQ(rows(*obj->TablePane->Table()).size(), 4) << "the table as it was at the step";
  obj->ExportToHTML();
  EXPECT_EQ(lumeno()->size(), 1);
  open->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(open.isNull());
}

} // namespace SprTableResultTest
