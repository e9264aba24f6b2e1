#include "DataSetTableModel.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ModelFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    id = ds.addField(QStringLiteral("ID"), FieldType::Integer);
    nm = ds.addField(QStringLiteral("Name"), FieldType::WideString, 30);
    nm->setDisplayLabel(QStringLiteral("Име"));
    amount = ds.addField(QStringLiteral("Amount"), FieldType::Float);
    amount->displayFormat = QStringLiteral("0.00");
    flag = ds.addField(QStringLiteral("Flag"), FieldType::Boolean);
    ds.open();
    for (int i = 1; i <= 4; ++i) {
      ds.append();
      id->setAsInteger(i);
      nm->setAsString(QStringLiteral("n%1").arg(i));
      amount->setAsFloat(i * 1.5);
      flag->setAsBoolean(i % 2 == 0);
      ds.post();
    }
    ds.first();
  }
  // The view over the model, shown, its current cell bound to the cursor.
  static void show(QTableView& view, DataSetTableModel& model)
  {
    view.setModel(&model);
    model.bindSelectionModel(view.selectionModel());
    view.resize(500, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
  // A filter that hides the rows whose Name is "x".
  void hideRowsNamedX()
  {
    ds.events.onFilterRecord = [this](DataSet&) { return nm->asString() != u"x"; };
    ds.setFiltered(true);
  }
  MemDataSet ds;
  Field *id, *nm, *amount, *flag;
};

TEST_F(ModelFixture, ShowsFieldsColumnsAndCheckBoxes)
{
  DataSetTableModel model(&ds);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(model.rowCount(), 4);
  EXPECT_EQ(model.columnCount(), 4);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Име"));
  EXPECT_EQ(model.data(model.index(2, 2)).toString(), QStringLiteral("4.50"));
  EXPECT_FALSE(model.data(model.index(1, 3)).isValid()) << "no text for a check box";
  EXPECT_EQ(model.data(model.index(1, 3), Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_TRUE(model.flags(model.index(1, 3)) & Qt::ItemIsUserCheckable);
  EXPECT_TRUE(model.setData(model.index(1, 3), Qt::Unchecked, Qt::CheckStateRole));
  ds.setRecNo(2);
  EXPECT_FALSE(flag->asBoolean());

  GridColumn a;
  a.fieldName = QStringLiteral("Name");
  a.title = QStringLiteral("Наименование");
  a.color = Qt::yellow;
  a.readOnly = true;
  GridColumn hidden;
  hidden.fieldName = QStringLiteral("ID");
  hidden.visible = false;
  GridColumn b;
  b.fieldName = QStringLiteral("Amount");
  b.width = 12;
  b.buttonStyle = GridColumn::ButtonStyle::Ellipsis;
  model.setColumns({a, hidden, b});
  EXPECT_EQ(model.columnCount(), 2);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Наименование"));
  EXPECT_EQ(model.data(model.index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
  EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_EQ(model.data(model.index(0, 1), DataSetTableModel::WidthRole).toInt(), 12);
  EXPECT_EQ(model.data(model.index(0, 1), DataSetTableModel::ButtonStyleRole).toInt(),
            int(GridColumn::ButtonStyle::Ellipsis));

  // Changes of the data set under the tester.
  ds.append();
  id->setAsInteger(5);
  ds.post();
  ds.sortBy(QStringLiteral("ID:D"));
  ds.events.onFilterRecord = [this](DataSet&) { return id->asInteger() > 2; };
  ds.setFiltered(true);
  EXPECT_EQ(model.rowCount(), 3);
  ds.first();
  ds.deleteRecord();
  EXPECT_EQ(model.rowCount(), 2);
  ds.close();
  EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ModelFixture, OneResetAfterEnableControls)
{
  DataSetTableModel model(&ds);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
  ds.disableControls();
  for (int i = 0; i < 10; ++i) {
    ds.append();
    id->setAsInteger(100 + i);
    ds.post();
  }
  ds.first();
  ds.edit();
  nm->setAsString(QStringLiteral("changed"));
  ds.post();
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(model.rowCount(), 4) << "the model keeps its rows while controls are disabled";
  ds.enableControls();
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(model.rowCount(), 14);
}

TEST_F(ModelFixture, CursorAndCurrentRowStayInSync)
{
  DataSetTableModel model(&ds);
  QItemSelectionModel sel(&model);
  model.bindSelectionModel(&sel);
  QSignalSpy rowSpy(&model, &DataSetTableModel::currentRowChanged);
  ds.setRecNo(3);
  EXPECT_EQ(sel.currentIndex().row(), 2);
  sel.setCurrentIndex(model.index(1, 1), QItemSelectionModel::NoUpdate);
  EXPECT_EQ(ds.recNo(), 2);
  EXPECT_EQ(id->asInteger(), 2);
  EXPECT_GE(rowSpy.count(), 2);
  // While controls are disabled the view does not follow; it does once enabled.
  ds.disableControls();
  ds.last();
  EXPECT_EQ(sel.currentIndex().row(), 1);
  ds.enableControls();
  EXPECT_EQ(sel.currentIndex().row(), 3);
}

TEST_F(ModelFixture, TableViewShowsAndEditsTheDataSet)
{
  DataSetTableModel model(&ds);
  QTableView view;
  show(view, model);
  if (HasFatalFailure())
    return;
  const QModelIndex cell = model.index(2, 1);
  view.setCurrentIndex(cell);
  EXPECT_EQ(ds.recNo(), 3);
  view.edit(cell);
  auto* editor = view.findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("Edited"));
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(ds.state(), DataSetState::Browse);
  ds.setRecNo(3);
  EXPECT_EQ(nm->asString(), QStringLiteral("Edited"));
  EXPECT_EQ(model.data(cell).toString(), QStringLiteral("Edited"));
  // The view follows a cursor move of the data set.
  ds.first();
  EXPECT_EQ(view.currentIndex().row(), 0);
}

TEST_F(ModelFixture, RejectedEditShowsTheErrorAndKeepsTheValue)
{
  DataSetTableModel model(&ds);
  QuietProcessing = true;
  EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("abc")));
  QuietProcessing = false;
  EXPECT_EQ(ds.state(), DataSetState::Browse);
  ds.first();
  EXPECT_EQ(id->asInteger(), 1);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("abc")));
  QuietProcessingMessage.clear();
}

} // namespace

namespace {

TEST_F(ModelFixture, FieldsReplacedUnderTheModelAreLookedUpAgain)
{
  DataSetTableModel model(&ds);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  GridColumn c;
  c.fieldName = QStringLiteral("Name");
  model.setColumns({c});
  ds.close();
  ds.clearFields();
  EXPECT_EQ(model.fieldAt(0), nullptr);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
  Field* n = ds.addField(QStringLiteral("Name"), FieldType::WideString, 10);
  n->setDisplayLabel(QStringLiteral("Ново"));
  ds.open();
  ds.append();
  n->setAsString(QStringLiteral("x"));
  ds.post();
  EXPECT_EQ(model.fieldAt(0), n);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Ново"));
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("x"));
}

} // namespace

namespace {

// A post as the model hears it: a row whose place changed moves (its place
// before and after), one a filter hides goes, any other keeps its place; the
// model is never reset by a post, so a view keeps its current cell and its
// open editors on the row, wherever the row went.
struct PostCase {
  const char* label;
  const char* sort;   // "" none
  bool filtered;      // rows whose Name is "x" are hidden
  int row;            // the row edited (from 0); -1: a new row appended
  const char* name;   // the new Name
  bool throughModel;  // written through the model (which posts), else edit and post
  int to;             // the row's place afterwards (-1: hidden)
};

const PostCase kPostCases[] = {
    {"KeysUnchanged", "Name", false, 1, "n2", false, 1},
    {"NotSorted", "", false, 0, "n9", false, 0},
    {"SortedByAnotherField", "Flag", false, 0, "n9", false, 0},
    {"MovesDown", "Name", false, 0, "n9", false, 3},
    {"MovesUp", "Name", false, 3, "a", false, 0},
    {"MovesOneDown", "Name", false, 1, "n35", false, 2},
    {"MovesThroughTheModel", "Name", false, 0, "n9", true, 3},
    {"DescendingMovesUp", "Name:D", false, 3, "n9", true, 0},
    {"FilterHidesIt", "Name", true, 1, "x", false, -1},
    {"FilterHidesItThroughTheModel", "", true, 2, "x", true, -1},
    {"NewRowTakesItsPlace", "Name", false, -1, "n25", false, 2},
    {"NewRowAmongFilteredRows", "Name", true, -1, "a", false, 0},
};

void PrintTo(const PostCase& c, std::ostream* out) { *out << c.label; }

class ModelPosts : public ModelFixture, public ::testing::WithParamInterface<PostCase> {};

TEST_P(ModelPosts, MoveTheRowAndKeepTheViewsCellAndEditorOnIt)
{
  const PostCase& c = GetParam();
  if (c.filtered)
    hideRowsNamedX();
  ASSERT_TRUE(ds.sortBy(QLatin1String(c.sort)));
  DataSetTableModel model(&ds);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QTableView view;
  show(view, model);
  if (HasFatalFailure())
    return;
  if (c.row < 0) {
    ds.append();
    id->setAsInteger(5);
  }
  const int from = c.row < 0 ? ds.recNo() - 1 : c.row;
  const int postedId = c.row < 0 ? 5 : model.data(model.index(from, 0)).toInt();
  const QModelIndex amountCell = model.index(from, 2);
  view.setCurrentIndex(amountCell);
  view.openPersistentEditor(amountCell);
  QWidget* editor = view.indexWidget(amountCell);
  ASSERT_NE(editor, nullptr);
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
  QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
  if (c.throughModel) {
    ASSERT_TRUE(model.setData(model.index(from, 1), QString::fromUtf8(c.name)));
  } else {
    ds.edit();
    nm->setAsString(QString::fromUtf8(c.name));
    ds.post();
  }
  EXPECT_EQ(ds.state(), DataSetState::Browse);
  EXPECT_EQ(resets.count(), 0) << "a post resets no view";
  EXPECT_EQ(moves.count(), c.to >= 0 && c.to != from ? 1 : 0);
  EXPECT_EQ(removes.count(), c.to < 0 ? 1 : 0);
  EXPECT_EQ(model.rowCount(), ds.recordCount());
  if (c.to < 0)
    return;
  EXPECT_EQ(ds.recNo(), c.to + 1);
  EXPECT_EQ(id->asInteger(), postedId) << "the cursor is on the posted row";
  EXPECT_EQ(model.data(model.index(c.to, 0)).toInt(), postedId);
  EXPECT_EQ(view.currentIndex(), model.index(c.to, 2)) << "the view's cell is on the row";
  EXPECT_EQ(view.indexWidget(model.index(c.to, 2)), editor) << "the open editor went with the row";
  for (int r = 0; r < model.rowCount(); ++r)
    EXPECT_EQ(model.data(model.index(r, 0)).toInt(), ds.valueAt(r, id).toInt()) << "row " << r;
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelPosts, ::testing::ValuesIn(kPostCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace

namespace {

// A model over a data set, checked as it changes, and a view of a selection
// kind over it.
struct CheckedView {
  CheckedView(DataSet& ds, QAbstractItemView::SelectionMode mode) : model(&ds)
  {
    view.setSelectionMode(mode);
  }
  DataSetTableModel model;
  QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
  QTableView view;
};

// A post whose row a filter hides, as the views over the model take it: the
// row goes from the views, and the data set's cursor stays on the row it
// moved to (the one that followed, or the one before when the row was the
// last), whatever the view's selection kind makes of its current cell.
struct HiddenPostCase {
  const char* label;
  QAbstractItemView::SelectionMode mode;
  const char* sort; // "" none
  int row;          // the row edited (from 0)
  bool throughModel;
  int cursorId; // the ID under the cursor afterwards
};

const HiddenPostCase kHiddenPostCases[] = {
    {"SingleSelection", QAbstractItemView::SingleSelection, "", 1, false, 3},
    {"SingleSelectionThroughTheModel", QAbstractItemView::SingleSelection, "", 1, true, 3},
    {"ExtendedSelection", QAbstractItemView::ExtendedSelection, "", 1, false, 3},
    {"NoSelectionThroughTheModel", QAbstractItemView::NoSelection, "", 1, true, 3},
    {"FirstRow", QAbstractItemView::SingleSelection, "", 0, false, 2},
    {"LastRow", QAbstractItemView::SingleSelection, "", 3, true, 3},
    {"LastRowExtended", QAbstractItemView::ExtendedSelection, "", 3, false, 3},
    {"SortedDescending", QAbstractItemView::SingleSelection, "ID:D", 1, true, 2},
    {"SortedDescendingNoSelection", QAbstractItemView::NoSelection, "ID:D", 1, false, 2},
};

void PrintTo(const HiddenPostCase& c, std::ostream* out) { *out << c.label; }

class ModelHidesPostedRow : public ModelFixture, public ::testing::WithParamInterface<HiddenPostCase> {};

TEST_P(ModelHidesPostedRow, LeavesTheCursorWhereTheDataSetPutsIt)
{
  const HiddenPostCase& c = GetParam();
  hideRowsNamedX();
  ASSERT_TRUE(ds.sortBy(QLatin1String(c.sort)));
  CheckedView checked(ds, c.mode);
  DataSetTableModel& model = checked.model;
  QTableView& view = checked.view;
  show(view, model);
  if (HasFatalFailure())
    return;
  view.setCurrentIndex(model.index(c.row, 1));
  ASSERT_EQ(ds.recNo(), c.row + 1);
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  if (c.throughModel) {
    ASSERT_TRUE(model.setData(model.index(c.row, 1), QStringLiteral("x")));
  } else {
    ds.edit();
    nm->setAsString(QStringLiteral("x"));
    ds.post();
  }
  QApplication::processEvents();
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(id->asInteger(), c.cursorId) << "the cursor on the row the data set moved it to";
  EXPECT_EQ(view.currentIndex().row(), ds.recNo() - 1) << "the view's cell on the cursor's row";
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelHidesPostedRow, ::testing::ValuesIn(kHiddenPostCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace

namespace {

// A click on another row while a row is in edit: the row is posted (or, new
// and untouched, dropped) and the cursor goes to the row clicked, wherever
// the post moved the rows.
struct ClickCase {
  const char* label;
  const char* sort; // "" none
  bool filtered;    // rows whose Name is "x" are hidden
  int row;          // the row in edit (from 0); -1: a new row inserted before row 1
  const char* name; // typed into Name (nullptr: nothing typed)
  int clicked;      // the row clicked (from 0), as shown before the click
};

const ClickCase kClickCases[] = {
    {"EditedRowMovesPastTheClickedRow", "Name", false, 0, "n9", 2},
    {"EditedRowMovesBeforeTheClickedRow", "Name", false, 3, "a", 1},
    {"EditedRowKeepsItsPlace", "Name", false, 1, "n2", 3},
    {"NotSorted", "", false, 0, "n9", 2},
    {"DescendingEditedRowMovesPastTheClickedRow", "Name:D", false, 0, "a", 2},
    {"FilterHidesTheEditedRow", "", true, 0, "x", 2},
    {"FilterHidesTheEditedRowSorted", "Name", true, 1, "x", 3},
    {"NewRowPostedBeforeTheClickedRow", "", false, -1, "n7", 3},
    {"NewRowSortedAfterTheClickedRow", "Name", false, -1, "n9", 3},
    {"NewRowUntypedDropped", "", false, -1, nullptr, 3},
    {"NewRowUntypedDroppedSorted", "Name", false, -1, nullptr, 2},
};

void PrintTo(const ClickCase& c, std::ostream* out) { *out << c.label; }

using ClickParam = std::tuple<ClickCase, QAbstractItemView::SelectionMode>;

class ModelClickAnotherRow : public ModelFixture, public ::testing::WithParamInterface<ClickParam> {};

TEST_P(ModelClickAnotherRow, PutsTheCursorOnTheRowClicked)
{
  const auto& [c, mode] = GetParam();
  if (c.filtered)
    hideRowsNamedX();
  ASSERT_TRUE(ds.sortBy(QLatin1String(c.sort)));
  CheckedView checked(ds, mode);
  DataSetTableModel& model = checked.model;
  QTableView& view = checked.view;
  show(view, model);
  if (HasFatalFailure())
    return;
  view.setCurrentIndex(model.index(std::max(c.row, 1), 1));
  if (c.row < 0) {
    ds.insert();
    if (c.name)
      id->setAsInteger(7);
  } else {
    ds.edit();
  }
  if (c.name)
    nm->setAsString(QString::fromUtf8(c.name));
  const int clickedId = model.data(model.index(c.clicked, 0)).toInt();
  view.setCurrentIndex(model.index(c.clicked, 1));
  EXPECT_EQ(ds.state(), DataSetState::Browse);
  EXPECT_EQ(id->asInteger(), clickedId) << "the cursor on the row clicked";
  EXPECT_EQ(view.currentIndex().row(), ds.recNo() - 1) << "the view's cell on the cursor's row";
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelClickAnotherRow,
                         ::testing::Combine(::testing::ValuesIn(kClickCases),
                                            ::testing::Values(QAbstractItemView::SingleSelection,
                                                              QAbstractItemView::NoSelection)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).label) +
                                  (std::get<1>(info.param) == QAbstractItemView::NoSelection ? "NoSelection"
                                                                                             : "SingleSelection");
                         });

} // namespace
namespace {

// New columns reset the model: the views' current cell comes back to the
// cursor's row (in the column it was in, or the last there is), with or
// without an open editor, so that the next key moves from the cursor's row.
struct ColumnsCase {
  const char* label;
  int column;  // the current column before (from 0)
  bool editor; // an open, focused editor in the current cell
  int columns; // how many columns the new set shows (ID, Name, Amount, ...)
};

const ColumnsCase kColumnsCases[] = {
    {"FirstColumn", 0, false, 2},
    {"SecondColumn", 1, false, 2},
    {"OpenEditor", 1, true, 2},
    {"OpenEditorInTheFirstColumn", 0, true, 3},
    {"ColumnGoneTakesTheLast", 2, false, 2},
    {"OpenEditorColumnGone", 2, true, 1},
};

void PrintTo(const ColumnsCase& c, std::ostream* out) { *out << c.label; }

class ModelNewColumns : public ModelFixture, public ::testing::WithParamInterface<ColumnsCase> {};

TEST_P(ModelNewColumns, LeaveTheViewsCellOnTheCursorsRow)
{
  const ColumnsCase& c = GetParam();
  CheckedView checked(ds, QAbstractItemView::SingleSelection);
  DataSetTableModel& model = checked.model;
  QTableView& view = checked.view;
  show(view, model);
  if (HasFatalFailure())
    return;
  view.setFocus();
  const QModelIndex cell = model.index(2, c.column);
  view.setCurrentIndex(cell);
  ASSERT_EQ(ds.recNo(), 3);
  if (c.editor) {
    view.edit(cell);
    ASSERT_NE(view.indexWidget(cell), nullptr);
    view.indexWidget(cell)->setFocus();
  }
  const QStringList names{QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Amount")};
  std::vector<GridColumn> columns(std::size_t(c.columns));
  for (int i = 0; i < c.columns; ++i)
    columns[std::size_t(i)].fieldName = names[i];
  model.setColumns(columns);
  QApplication::processEvents();
  EXPECT_EQ(ds.recNo(), 3) << "the cursor stays";
  EXPECT_EQ(view.currentIndex().row(), ds.recNo() - 1) << "the view's cell on the cursor's row";
  EXPECT_EQ(view.currentIndex().column(), std::min(c.column, c.columns - 1));
  view.setFocus();
  QTest::keyClick(&view, Qt::Key_Down);
  EXPECT_EQ(ds.recNo(), 4) << "Down goes to the row after the cursor's";
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelNewColumns, ::testing::ValuesIn(kColumnsCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
