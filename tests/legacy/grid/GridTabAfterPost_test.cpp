// Typing along a row in either grid over a sorted table: a name typed into a
// cell, Tab, a second text, Enter. The name stays where it was typed, the
// second text goes into the next column of the same row, and the grid's
// current cell stays on that row, wherever the row's sort keys put it.
#include "BothGridsFixture.h"
#include "GlobalVariablesU.h"
#include "GridEditing.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "TestSupport.h"

#include <QTableView>

namespace GridTabAfterPostTest {

using namespace BothGrids;

struct TabCase {
  const char* label;
  const char* sort; // the table's sort ("" none)
  int row;          // the row typed into (from 0)
  const char* name; // typed into Name
  std::vector<int> order; // the ids afterwards
};

// Ана 1, Борис 2, Вера 3; Kind 0 in every row.
const TabCase kTabCases[] = {
    {"SortedByAFieldEveryRowShares", "Kind", 0, "Петров", {1, 2, 3}},
    {"SortedByAFieldEveryRowSharesMiddleRow", "Kind", 1, "Петров", {1, 2, 3}},
    {"NotSorted", "", 0, "Петров", {1, 2, 3}},
    {"SortedByTheTypedColumnTheRowStays", "Name", 1, "Бета", {1, 2, 3}},
    {"SortedByTheTypedColumnTheRowGoesLast", "Name", 0, "Яна", {2, 3, 1}},
    {"SortedByTheTypedColumnTheRowGoesFirst", "Name", 2, "Аба", {3, 1, 2}},
    {"SortedDescendingByTheTypedColumnTheRowGoesFirst", "Name:D", 2, "Яна", {1, 3, 2}},
};

// Ана 1, Борис 2, Вера 3 in ID, Name, Note (Null), Kind (0), sorted.
struct Rows {
  explicit Rows(const char* sort)
  {
    id = table.addField(QStringLiteral("ID"), FieldType::Integer);
    name = table.addField(QStringLiteral("Name"), FieldType::WideString, 20);
    note = table.addField(QStringLiteral("Note"), FieldType::WideString, 10);
    table.addField(QStringLiteral("Kind"), FieldType::Integer);
    table.open();
    for (int i = 0; i < names.size(); ++i) {
      table.append();
      id->setAsInteger(i + 1);
      name->setAsString(names[i]);
      table.fieldByName(QStringLiteral("Kind"))->setAsInteger(0);
      table.post();
    }
    sorted = table.sortBy(QLatin1String(sort));
  }
  const QStringList names{QStringLiteral("Ана"), QStringLiteral("Борис"), QStringLiteral("Вера")};
  MemDataSet table;
  Field* id = nullptr;
  Field* name = nullptr;
  Field* note = nullptr;
  bool sorted = false;
};

TEST(GridTabAfterPost, TheNextKeysGoToTheNextCellOfTheSameRow)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QuietProcessing = false;
  for (const bool legacy : {true, false}) {
    for (const TabCase& c : kTabCases) {
      SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(legacy ? "legacy grid" : "newer grid"),
                                                 QLatin1String(c.label))
                       .toStdString());
      [&] {
        Rows rows(c.sort);
        ASSERT_TRUE(rows.sorted);
        MemDataSet& table = rows.table;
        Field* id = rows.id;
        Field* name = rows.name;
        Field* note = rows.note;
        const QStringList& names = rows.names;
        const int typedId = table.valueAt(c.row, id).toInt();
        GridWindow gridWindow(legacy, table);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&gridWindow.window));
        const AnyGrid& grid = gridWindow.grid;
        const int nameColumn = columnOf(grid.model, QStringLiteral("Name"));
        const int noteColumn = columnOf(grid.model, QStringLiteral("Note"));
        ASSERT_EQ(noteColumn, nameColumn + 1);
        grid.view->setFocus();
        grid.view->setCurrentIndex(grid.model->index(c.row, nameColumn));
        QStringList shown;
        ModalDriver::CloseEveryModal closer(
            [&shown](QWidget* w) { shown << QString::fromLatin1(w->metaObject()->className()); });
        TestSupport::typeKeys(QString::fromUtf8(c.name));
        TestSupport::pressKey(Qt::Key_Tab);
        EXPECT_EQ(grid.view->currentIndex().column(), noteColumn) << "Tab goes to the next cell";
        TestSupport::typeKeys(QStringLiteral("abc"));
        TestSupport::pressKey(Qt::Key_Return);
        EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char(' ')).toStdString();
        if (table.state() != DataSetState::Browse)
          table.post();
        std::vector<int> order;
        for (int r = 0; r < table.recordCount(); ++r)
          order.push_back(table.valueAt(r, id).toInt());
        EXPECT_EQ(order, c.order);
        const int at = int(std::find(c.order.begin(), c.order.end(), typedId) - c.order.begin());
        EXPECT_EQ(grid.view->currentIndex().row(), at) << "the grid's cell is on the typed row";
        EXPECT_EQ(grid.view->currentIndex().column(), noteColumn);
        EXPECT_EQ(id->asInteger(), typedId) << "the table's cursor is on the typed row";
        ASSERT_TRUE(table.locate(QStringLiteral("ID"), typedId));
        EXPECT_EQ(name->asString(), QString::fromUtf8(c.name)) << "the name stays";
        EXPECT_EQ(note->asString(), QStringLiteral("abc")) << "the second text is in the next column of the row";
        for (int r = 0; r < table.recordCount(); ++r)
          if (table.valueAt(r, id).toInt() != typedId) {
            EXPECT_EQ(table.valueAt(r, name).toString(), names[table.valueAt(r, id).toInt() - 1]);
            EXPECT_TRUE(table.valueAt(r, note).isNull());
          }
      }();
    }
  }
  ResetSessionVariables();
}

// After Tab the next cell's editor is open on the saved row; the grid's own
// key for a new row then gives a new row that stays, the grid's cell and the
// table's cursor on it (the editor the new rows close does not hand its
// focus on as a Tab that moves the cursor and drops the new row).
TEST(GridTabAfterPost, ANewRowFromAnOpenCellStaysWithTheCursorOnIt)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QuietProcessing = false;
  for (const bool legacy : {true, false}) {
    for (const char* sort : {"", "Kind", "Name"}) {
      SCOPED_TRACE(QStringLiteral("%1, sorted by \"%2\"")
                       .arg(QLatin1String(legacy ? "legacy grid" : "newer grid"), QLatin1String(sort))
                       .toStdString());
      [&] {
        Rows rows(sort);
        ASSERT_TRUE(rows.sorted);
        MemDataSet& table = rows.table;
        Field* id = rows.id;
        Field* name = rows.name;
        Field* note = rows.note;
        GridWindow gridWindow(legacy, table);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&gridWindow.window));
        const AnyGrid& grid = gridWindow.grid;
        const int nameColumn = columnOf(grid.model, QStringLiteral("Name"));
        grid.view->setFocus();
        grid.view->setCurrentIndex(grid.model->index(1, nameColumn));
        QStringList shown;
        ModalDriver::CloseEveryModal closer(
            [&shown](QWidget* w) { shown << QString::fromLatin1(w->metaObject()->className()); });
        TestSupport::typeKeys(QStringLiteral("Бета"));
        TestSupport::pressKey(Qt::Key_Tab);
        ASSERT_NE(grid.view->indexWidget(grid.view->currentIndex()), nullptr) << "the next cell's editor is open";
        TestSupport::pressKey(legacy ? Qt::Key_F5 : Qt::Key_Insert);
        EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(table.state(), DataSetState::Insert) << "the new row stays";
        EXPECT_EQ(table.recordCount(), 4);
        EXPECT_TRUE(id->isNull()) << "the cursor is on the new row";
        EXPECT_EQ(grid.view->currentIndex().row(), table.recNo() - 1) << "the grid's cell is on the new row";
        table.cancel();
        ASSERT_TRUE(table.locate(QStringLiteral("ID"), 2));
        EXPECT_EQ(name->asString(), QStringLiteral("Бета"));
        EXPECT_TRUE(note->isNull());
      }();
    }
  }
  ResetSessionVariables();
}

} // namespace GridTabAfterPostTest
