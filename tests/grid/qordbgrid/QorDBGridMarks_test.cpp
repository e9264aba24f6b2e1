/*
 * Drives a grid with simulated clicks and keys, then checks which rows are marked, how the F7/F8
 * block behaves and what a multi-row delete removes. Results are compared as one-based row numbers
 * or as the IDs that remain. Row marks and the block exclude each other: marking a row drops the
 * block, and MarckBlock clears the marks. Shift ranges start from an anchor that outlives the
 * range, and linked grids share both marks and anchor.
 */
#include "GridFixture.h"

#include <QScrollBar>

using namespace GridTest;

namespace {

std::vector<int> marked(TQorDBGrid& grid, int rows)
{
  std::vector<int> out;
  for (int r = 1; r <= rows; ++r)
    if (grid.RowMarked(r))
      out.push_back(r);
  return out;
}

// Both ends are included: range(4, 10) holds seven numbers. With to below from the result is
// empty, which the Ctrl+A test needs for range(1, 0).
std::vector<int> range(int from, int to)
{
  std::vector<int> v;
  for (int i = from; i <= to; ++i)
    v.push_back(i);
  return v;
}

QList<int> ids(DataSet& ds)
{
  QList<int> out;
  for (int i = 0; i < ds.recordCount(); ++i)
    out << ds.valueAt(i, ds.fieldByName(QStringLiteral("ID"))).toInt();
  return out;
}

} // namespace

// F4 on row 10 sets mark and anchor. Shift+click on 4 marks 4 to 10; Shift+click on 12 then
// replaces that range with 10 to 12, so rows 4 to 9 lose their marks and three remain.
TEST(QorDBGridMarks, ShiftClickMarksFromTheAnchorAndTheAnchorStays)
{
  auto ds = memTable(14);
  GridWindow w(ds.get(), 720, 400);
  w.clickRow(10);
  w.key(Qt::Key_F4);
  EXPECT_EQ(marked(*w.grid, 14), std::vector<int>{10});
  w.clickRow(4, Qt::ShiftModifier);
  EXPECT_EQ(marked(*w.grid, 14), range(4, 10));
  EXPECT_EQ(ds->recNo(), 4) << "the clicked row stays current";
  w.clickRow(12, Qt::ShiftModifier);
  EXPECT_EQ(marked(*w.grid, 14), range(10, 12)) << "the second range starts at the same anchor";
  EXPECT_EQ(w.grid->MarkedCount(), 3);
}

TEST(QorDBGridMarks, CtrlClickTogglesAndShiftClickWithoutAnchorTogglesOneRow)
{
  auto ds = memTable(8);
  GridWindow w(ds.get());
  w.clickRow(5, Qt::ShiftModifier);
  EXPECT_EQ(marked(*w.grid, 8), std::vector<int>{5});
  w.clickRow(5, Qt::ControlModifier);
  EXPECT_TRUE(marked(*w.grid, 8).empty());
  EXPECT_TRUE(w.grid->Anchor().isEmpty()) << "unmarking empties the anchor";
  w.clickRow(2, Qt::ControlModifier);
  w.clickRow(7, Qt::ControlModifier);
  EXPECT_EQ(marked(*w.grid, 8), (std::vector<int>{2, 7}));
  // Marks already set survive the switch; only later clicks stop marking, so 2 and 7 are still
  // expected.
  w.grid->SetNewMultiSelect(false);
  w.clickRow(3, Qt::ControlModifier);
  EXPECT_EQ(marked(*w.grid, 8), (std::vector<int>{2, 7})) << "without NewMultiSelect clicks mark nothing";
}

TEST(QorDBGridMarks, CtrlDelInQuietModeDeletesExactlyTheMarkedRows)
{
  auto ds = memTable(8);
  GridWindow w(ds.get());
  int before = 0, after = 0;
  w.grid->BeforeDeleteMultiRow = [&](BookmarkList& rows) { before = rows.count(); };
  // The added 100 tells a call with an empty list (100) from no call at all (0).
  w.grid->AfterDeleteMultiRow = [&](BookmarkList& rows) { after = rows.count() + 100; };
  for (int r : {2, 5, 6})
    w.clickRow(r, Qt::ControlModifier);
  Quiet quiet;
  w.key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(ids(*ds), (QList<int>{1, 3, 4, 7, 8}));
  EXPECT_EQ(before, 3);
  EXPECT_EQ(after, 100) << "after the delete the list is empty";
  EXPECT_EQ(w.grid->MarkedCount(), 0);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Маркирани са 3 реда. Желаете ли да бъдат изтрити?")));
}

TEST(QorDBGridMarks, ARefusedQuestionDeletesNothing)
{
  auto ds = memTable(4);
  GridWindow w(ds.get());
  w.clickRow(2, Qt::ControlModifier);
  ScriptedAnswers::push(mrNo);
  w.key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(ds->recordCount(), 4);
  EXPECT_EQ(w.grid->MarkedCount(), 1);
  // Without marks the same key is about the current row, so the refusal is checked on that path
  // too.
  w.grid->UnSelect();
  ScriptedAnswers::push(mrNo);
  w.key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(ds->recordCount(), 4);
  ScriptedAnswers::clear();
}

TEST(QorDBGridMarks, WithoutNewMultiSelectCtrlDelDeletesTheCurrentRowOnly)
{
  auto ds = memTable(5);
  GridWindow w(ds.get());
  w.clickRow(1, Qt::ControlModifier);
  w.clickRow(2, Qt::ControlModifier);
  // The marks on 1 and 2 were made earlier and must not steer the delete: only row 4, made current
  // by the plain click, goes.
  w.grid->SetNewMultiSelect(false);
  w.clickRow(4);
  Quiet quiet;
  w.key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(ids(*ds), (QList<int>{1, 2, 3, 5}));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Желаете ли да изтриете текущия ред?")));
}

TEST(QorDBGridMarks, DeletingInsideTheBlockShrinksItOutsideLeavesIt)
{
  auto ds = memTable(10);
  GridWindow w(ds.get());
  Quiet quiet;
  // F7 fixes the top left corner at row 3, column 1 and F8 the bottom right at row 6, column 2.
  // That is four rows and the columns A and B; deleting row 9 leaves four, deleting row 4 leaves
  // three.
  w.clickRow(3, Qt::NoModifier, 1);
  w.key(Qt::Key_F7);
  w.clickRow(6, Qt::NoModifier, 2);
  w.key(Qt::Key_F8);
  ASSERT_TRUE(w.grid->Block().Marked);
  EXPECT_EQ(w.grid->GetSelectedBlockRowCount(), 4);
  EXPECT_TRUE(w.grid->CheckColumnInBlock(QStringLiteral("A")));
  EXPECT_TRUE(w.grid->CheckColumnInBlock(QStringLiteral("B")));
  EXPECT_FALSE(w.grid->CheckColumnInBlock(QStringLiteral("C")));
  w.clickRow(9);
  w.key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(w.grid->GetSelectedBlockRowCount(), 4);
  w.clickRow(4);
  w.key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(w.grid->GetSelectedBlockRowCount(), 3);
  EXPECT_EQ(ds->recordCount(), 8);
}

// The block keeps its corners as they were set, here top 6 and bottom 3, but such a reversed block
// counts as unmarked and has zero rows.
TEST(QorDBGridMarks, ABlockSetInTheWrongOrderIsNotMarked)
{
  auto ds = memTable(10);
  GridWindow w(ds.get());
  w.clickRow(3);
  w.key(Qt::Key_F8);
  w.clickRow(6);
  w.key(Qt::Key_F7);
  EXPECT_FALSE(w.grid->Block().Marked);
  EXPECT_EQ(w.grid->Block().TopRow, 6);
  EXPECT_EQ(w.grid->Block().BottomRow, 3);
  EXPECT_EQ(w.grid->GetSelectedBlockRowCount(), 0);
  w.grid->FGridPopupMenuPopup();
  EXPECT_FALSE(w.grid->MenuItem(gcAltF7)->isEnabled());
  w.grid->MarckBlock(0, 2, 1, 5);
  EXPECT_TRUE(w.grid->Block().Marked);
  EXPECT_EQ(w.grid->Block().LeftCol, 1);
  EXPECT_EQ(w.grid->Block().RightCol, 2);
  w.key(Qt::Key_F4);
  EXPECT_FALSE(w.grid->Block().Marked) << "marking a row removes the block";
  w.grid->MarckBlock(0, 2, 1, 5);
  w.grid->SetNewMultiSelect(true);
  EXPECT_FALSE(w.grid->Block().Marked) << "switching NewMultiSelect on removes the block";
  EXPECT_EQ(w.grid->MarkedCount(), 0) << "MarckBlock clears the row marks";
}

TEST(QorDBGridMarks, CtrlAMarksEveryRowAndCallsAfterScrollOnce)
{
  // An empty table is run as well: nothing gets marked, yet afterScroll still fires exactly once.
  for (int rows : {0, 6}) {
    auto ds = memTable(rows);
    GridWindow w(ds.get());
    int afterScroll = 0;
    ds->events.afterScroll = [&](DataSet&) { ++afterScroll; };
    w.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w.grid->MarkedCount(), rows);
    EXPECT_EQ(marked(*w.grid, rows), range(1, rows));
    EXPECT_EQ(afterScroll, 1);
    EXPECT_TRUE(bool(ds->events.afterScroll)) << "the event comes back";
    w.key(Qt::Key_F7, Qt::AltModifier);
    EXPECT_EQ(w.grid->MarkedCount(), 0);
  }
}

TEST(QorDBGridMarks, AFailedDeleteNamesTheRowAndKeepsTheRestMarked)
{
  auto ds = memTable(6);
  GridWindow w(ds.get());
  for (int r : {1, 3, 5})
    w.clickRow(r, Qt::ControlModifier);
  // Matches on the ID, since row numbers shift: once row 1 is gone, ID 3 sits in row 2. The throw
  // stops the run there, so IDs 3 and 5 survive, still marked in rows 2 and 4, and the message
  // names row 2.
  ds->events.beforeDelete = [](DataSet& d) {
    if (d.fieldByName(QStringLiteral("ID"))->asInteger() == 3)
      throw EQorException(QStringLiteral("заключен"));
  };
  Quiet quiet;
  w.grid->Delete();
  EXPECT_EQ(ids(*ds), (QList<int>{2, 3, 4, 5, 6}));
  EXPECT_EQ(marked(*w.grid, 5), (std::vector<int>{2, 4})) << "rows 3 and 5 (now 2 and 4) stay marked";
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("ред 2"))) << QuietProcessingMessage.toStdString();
}

// A runs opposite to ID, so sorting moves the marked record from row 1 to row 6, and deleting the
// first record moves it to 5. A mark therefore has to belong to the record, not to its position.
TEST(QorDBGridMarks, MarksFollowTheirRowsThroughSortAndDelete)
{
  auto ds = memTable(6);
  GridWindow w(ds.get());
  w.clickRow(1, Qt::ControlModifier); // A = "t", last after sorting by A
  w.clickTitle(1);
  EXPECT_EQ(marked(*w.grid, 6), std::vector<int>{6});
  ds->first();
  ds->deleteRecord();
  EXPECT_EQ(marked(*w.grid, 5), std::vector<int>{5});
}

TEST(QorDBGridMarks, LinkedGridsShareMarksAndAnchor)
{
  auto ds = memTable(6);
  GridWindow left(ds.get());
  GridWindow right(ds.get());
  right.grid->SetLeftQorDBGrid(left.grid);
  left.clickRow(2, Qt::ControlModifier);
  EXPECT_TRUE(right.grid->RowMarked(2));
  EXPECT_EQ(right.grid->Anchor(), left.grid->Anchor());
  // The anchor at row 2 was set in the left grid, yet the range clicked in the right one starts
  // there.
  right.clickRow(4, Qt::ShiftModifier);
  EXPECT_EQ(marked(*left.grid, 6), range(2, 4));
  left.grid->UnSelect();
  EXPECT_TRUE(marked(*right.grid, 6).empty());
}

TEST(QorDBGridMarks, MarkerPositionReturnsToTheRowAndColumn)
{
  auto ds = memTable(40);
  GridWindow w(ds.get(), 720, 200);
  w.clickRow(20, Qt::NoModifier, 2);
  const int scroll = w.grid->verticalScrollBar()->value();
  // Saving also disables the data set's controls and loading enables them again, so the two calls
  // must come as a pair.
  w.grid->SaveMarkerPosition();
  EXPECT_TRUE(ds->controlsDisabled());
  ds->first();
  w.grid->SetSelectedColumn(0);
  w.grid->LoadMarkerPosition();
  EXPECT_FALSE(ds->controlsDisabled());
  EXPECT_EQ(ds->recNo(), 20);
  EXPECT_EQ(w.grid->SelectedColumn(), 2);
  EXPECT_EQ(w.grid->verticalScrollBar()->value(), scroll);
}
