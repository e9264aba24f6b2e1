/*
 * Checks that title clicks build a list of sort columns and that the list reaches the data set in
 * the form its kind expects. Kind 1, the memory table, gets names joined by semicolons with :D for
 * descending; kind 2, SQL, gets commas and DESC; kind 3 hands a string to the form through OnSort.
 * A plain click starts a new list or reverses the column already sorted, and Ctrl+click extends
 * the list or reverses one entry.
 */
#include "GridFixture.h"

using namespace GridTest;

namespace {

// Reads the display texts in the current sort order by zero-based index. Callers take first() of
// the result, so the table must hold at least one record.
QStringList column(DataSet& ds, const QString& field)
{
  QStringList out;
  for (int i = 0; i < ds.recordCount(); ++i)
    out << ds.displayTextAt(i, ds.fieldByName(field));
  return out;
}

} // namespace

TEST(QorDBGridSort, TitleClicksSortAscendingThenDescendingOnBothKinds)
{
  SqliteDb db(6);
  auto mem = memTable(6);
  auto sql = db.dataSet();
  struct Case {
    DataSet* ds;
    int kind;
    const char* asc;
    const char* desc;
  };
  // Both kinds go through the same clicks; only the expected sort text differs. C holds
  // zero-padded numbers, so text order equals number order: 01 comes first ascending and 06 first
  // descending.
  for (const Case& c : {Case{mem.get(), 1, "C", "C:D"}, Case{sql.get(), 2, "C", "C DESC"}}) {
    GridWindow w(c.ds);
    EXPECT_EQ(w.grid->GetDataSetSortKind(), c.kind);
    w.clickTitle(3);
    EXPECT_EQ(c.ds->sortText(), QString::fromLatin1(c.asc));
    EXPECT_EQ(column(*c.ds, QStringLiteral("C")).first(), QStringLiteral("01"));
    w.clickTitle(3);
    EXPECT_EQ(c.ds->sortText(), QString::fromLatin1(c.desc));
    EXPECT_EQ(column(*c.ds, QStringLiteral("C")).first(), QStringLiteral("06"));
    ASSERT_EQ(w.grid->SortList().size(), 1u);
    EXPECT_TRUE(w.grid->SortList()[0].Descending);
    w.clickTitle(1);
    ASSERT_EQ(w.grid->SortList().size(), 1u) << "a plain click on another column starts a new sort";
    EXPECT_EQ(w.grid->SortList()[0].FieldName, QStringLiteral("A"));
    EXPECT_FALSE(w.grid->SortList()[0].Descending);
  }
}

TEST(QorDBGridSort, CtrlClicksOnThreeColumnsNumberTheEntriesAndJoinByKind)
{
  SqliteDb db(6);
  auto mem = memTable(6);
  auto sql = db.dataSet();
  struct Case {
    DataSet* ds;
    const char* joined;
  };
  for (const Case& c : {Case{mem.get(), "A;B;C"}, Case{sql.get(), "A,B,C"}}) {
    GridWindow w(c.ds);
    w.clickTitle(1, Qt::ControlModifier);
    w.clickTitle(2, Qt::ControlModifier);
    w.clickTitle(3, Qt::ControlModifier);
    ASSERT_EQ(w.grid->SortList().size(), 3u);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(w.grid->SortList()[std::size_t(i)].No, i + 1);
    EXPECT_EQ(c.ds->sortText(), QString::fromLatin1(c.joined));
    w.clickTitle(2, Qt::ControlModifier);
    EXPECT_TRUE(w.grid->SortList()[1].Descending) << "Ctrl+click on a sorted column reverses that key only";
    EXPECT_FALSE(w.grid->SortList()[0].Descending);
  }
}

TEST(QorDBGridSort, ACalculatedFieldSortsInMemoryAndIsRefusedOnTheSqlKind)
{
  SqliteDb db(5);
  auto sql = db.dataSet();
  {
    GridWindow w(sql.get());
    Quiet quiet;
    w.clickTitle(3);
    w.clickTitle(5); // Calc
    EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("По избраното поле не може да бъде извършена сортировка!")));
    EXPECT_EQ(sql->sortText(), QStringLiteral("C")) << "the sort is kept";
    ASSERT_EQ(w.grid->SortList().size(), 1u);
    EXPECT_EQ(w.grid->SortList()[0].FieldName, QStringLiteral("C"));
  }
  auto mem = memTable(5);
  GridWindow w(mem.get());
  w.clickTitle(5);
  EXPECT_EQ(mem->sortText(), QStringLiteral("Calc"));
  // Calc gives its lowest value to the last record, so ID 5 leads.
  EXPECT_EQ(column(*mem, QStringLiteral("ID")).first(), QStringLiteral("5"));
}

TEST(QorDBGridSort, SortingAnSqlDataSetKeepsTheRowWithTheSameId)
{
  SqliteDb db(8);
  auto sql = db.dataSet();
  GridWindow w(sql.get());
  sql->setRecNo(3);
  w.clickTitle(1); // A runs backwards to ID
  EXPECT_EQ(sql->fieldByName(QStringLiteral("ID"))->asInteger(), 3);
  // Among eight rows in reverse order, ID 3 stands at 8 - 3 + 1 = 6.
  EXPECT_EQ(sql->recNo(), 6);
}

// With auto-sort off and no OnSort there is no sort kind, so a title click only raises
// OnTitleClick and the old sort on C stays. Once OnSort is set, the kind is 3: a plain click on B
// starts a new list, and two Ctrl+clicks on A add it and then reverse it, which gives B;A:D.
TEST(QorDBGridSort, WithoutAutoSortTheFormSortsThroughOnSort)
{
  auto mem = memTable(4);
  GridWindow w(mem.get());
  int titleClicks = 0;
  w.grid->OnTitleClick = [&](int) { ++titleClicks; };
  w.clickTitle(3);
  ASSERT_EQ(w.grid->SortList().size(), 1u);
  w.grid->SetAutoSort(false);
  EXPECT_EQ(w.grid->SortList().size(), 1u) << "without OnSort there is no sort kind to clear";
  w.clickTitle(2);
  EXPECT_EQ(mem->sortText(), QStringLiteral("C")) << "no sort kind: titles only fire OnTitleClick";
  EXPECT_EQ(titleClicks, 2);
  w.grid->FGridPopupMenuPopup();
  EXPECT_FALSE(w.grid->MenuItem(gcF6)->isEnabled());
  QString order;
  w.grid->OnSort = [&](const QString& s) { order = s; };
  EXPECT_EQ(w.grid->GetDataSetSortKind(), 3);
  w.clickTitle(2);
  w.clickTitle(1, Qt::ControlModifier);
  w.clickTitle(1, Qt::ControlModifier);
  EXPECT_EQ(order, QStringLiteral("B;A:D")) << "a memory table gets the memory string";
}

TEST(QorDBGridSort, RemovingTheSortIsOffWhileTheSortIsLocked)
{
  auto mem = memTable(4);
  GridWindow w(mem.get());
  w.clickTitle(3);
  w.grid->SortLocked = true;
  w.key(Qt::Key_F6, Qt::AltModifier);
  EXPECT_EQ(w.grid->SortList().size(), 1u);
  w.clickTitle(2);
  EXPECT_EQ(w.grid->SortList()[0].FieldName, QStringLiteral("C")) << "a locked sort ignores titles";
  w.grid->SortLocked = false;
  // Attached only now, so the count covers the removal alone.
  int modified = 0;
  w.grid->OnSettingsModified = [&](TQorDBGrid&) { ++modified; };
  w.key(Qt::Key_F6, Qt::AltModifier);
  EXPECT_TRUE(w.grid->SortList().empty());
  EXPECT_EQ(mem->sortText(), QString());
  EXPECT_EQ(modified, 1);
}

// The marks meant here are sort entries, not marked rows. Both grids show one data set, which has
// one sort, so the grid sorted last owns the entry.
TEST(QorDBGridSort, SortingOneGridClearsTheMarksOfItsLinkedGrid)
{
  auto mem = memTable(4);
  GridWindow left(mem.get());
  GridWindow right(mem.get());
  right.grid->SetLeftQorDBGrid(left.grid);
  left.clickTitle(1);
  ASSERT_EQ(left.grid->SortList().size(), 1u);
  right.clickTitle(2);
  EXPECT_TRUE(left.grid->SortList().empty());
  EXPECT_EQ(right.grid->SortList().size(), 1u);
}

TEST(QorDBGridSort, SortStringsSkipNothingAndMarkDescending)
{
  TQorDBGrid grid;
  grid.AddSortColumn(QStringLiteral("Name"), false);
  grid.AddSortColumn(QStringLiteral("Date"), true);
  QString ado, mem;
  grid.PrepareSortForAdo(ado);
  grid.PrepareSortForMem(mem);
  EXPECT_EQ(ado, QStringLiteral("Name,Date DESC"));
  EXPECT_EQ(mem, QStringLiteral("Name;Date:D"));
  // The sort is appended to what the string already holds, with a separator in between. Pass an
  // empty string to get the bare sort.
  QString prefixed = QStringLiteral("X");
  grid.PrepareSortForMem(prefixed);
  EXPECT_EQ(prefixed, QStringLiteral("X;Name;Date:D"));
}

// The row click selects column 3; the click on title 1 must sort without moving that selection to
// column 1.
TEST(QorDBGridSort, SortingKeepsTheSelectedColumn)
{
  auto mem = memTable(5);
  GridWindow w(mem.get());
  w.clickRow(2, Qt::NoModifier, 3);
  w.clickTitle(1);
  EXPECT_EQ(w.grid->SelectedColumn(), 3);
  EXPECT_EQ(w.grid->SelectedField()->fieldName(), QStringLiteral("C"));
}
