// New rows and open cells in both grids: a new row that holds only what the
// program gave it is no edit (a close drops it, Esc ends it), what the user
// typed into it is stored on close, and a title drag writes the open cell
// before the columns move (or, refused, undoes the drag).
#include "BothGridsFixture.h"
#include "GlobalVariablesU.h"
#include "GridEditing.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "TestSupport.h"

#include <QHeaderView>
#include <QTableView>
#include <QWindow>

namespace GridNewRowsTest {

using namespace BothGrids;

// A table of one stored row; with defaults, a new row gets Kind 2 from the program.
struct Table {
  explicit Table(bool defaults)
  {
    table.addField(QStringLiteral("Amount"), FieldType::Integer);
    table.addField(QStringLiteral("Code"), FieldType::WideString, 4);
    table.addField(QStringLiteral("Kind"), FieldType::Integer);
    table.open();
    table.append();
    table.fieldByName(QStringLiteral("Amount"))->setAsInteger(10);
    table.fieldByName(QStringLiteral("Code"))->setAsString(QStringLiteral("К1"));
    table.fieldByName(QStringLiteral("Kind"))->setAsInteger(1);
    table.post();
    if (defaults)
      table.events.onNewRecord = [](DataSet& ds) { ds.fieldByName(QStringLiteral("Kind"))->setAsInteger(2); };
  }
  MemDataSet table;
};

// The grid's own key for a new row: Insert in the newer grid, F5 in the legacy one.
void pressNewRowKey(bool legacy, const AnyGrid& grid)
{
  grid.view->setFocus();
  QTest::keyClick(grid.view, legacy ? Qt::Key_F5 : Qt::Key_Insert);
  QApplication::processEvents();
}

QString label(bool legacy)
{
  return QLatin1String(legacy ? "legacy grid" : "newer grid");
}

// A grid window over a Table with a new row from the grid's key; every modal
// box shown meanwhile is closed and its class kept in shown.
struct NewRowWindow {
  NewRowWindow(bool legacy, bool defaults)
      : t(defaults), gridWindow(legacy, t.table),
        closer([this](QWidget* w) { shown << QString::fromLatin1(w->metaObject()->className()); })
  {
  }
  // True when the window is active and the table holds the new row.
  bool startNewRow(bool legacy)
  {
    if (!QTest::qWaitForWindowActive(&gridWindow.window))
      return false;
    pressNewRowKey(legacy, gridWindow.grid);
    return t.table.state() == DataSetState::Insert;
  }
  Table t;
  GridWindow gridWindow;
  QStringList shown;
  ModalDriver::CloseEveryModal closer;
};

// A new row from the grid's key, left alone or typed into (the text left in
// its open cell), then the window closed by its title bar or by the program:
// the untouched row is dropped, the typed one stored with the program's
// values; the window closes in every case.
TEST(GridNewRows, ACloseDropsANewRowNobodyTypedIntoAndStoresATypedOne)
{
  TestSupport::QtWarningsAllowed offscreen;
  QuietProcessing = false;
  struct Case {
    bool defaults;
    const char* typed; // nullptr: nothing typed
    bool titleBar;
  };
  const Case cases[] = {
      {false, nullptr, true}, {true, nullptr, false}, {true, nullptr, true}, {true, "N2", false}, {false, "N3", true},
  };
  for (const bool legacy : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(QStringLiteral("%1, defaults %2, typed \"%3\"%4")
                       .arg(label(legacy))
                       .arg(c.defaults)
                       .arg(QString::fromUtf8(c.typed ? c.typed : ""), QLatin1String(c.titleBar ? ", title bar" : ""))
                       .toStdString());
      [&] {
        NewRowWindow w(legacy, c.defaults);
        ASSERT_TRUE(w.startNewRow(legacy));
        Table& t = w.t;
        GridWindow& gridWindow = w.gridWindow;
        const AnyGrid& grid = gridWindow.grid;
        const QStringList& shown = w.shown;
        if (c.typed) {
          QLineEdit* line =
              openEditor(grid, grid.model->index(t.table.recNo() - 1, columnOf(grid.model, QStringLiteral("Code"))));
          ASSERT_NE(line, nullptr) << "the cell editor is open";
          QTest::keyClicks(line, QString::fromUtf8(c.typed));
        }
        if (c.titleBar)
          gridWindow.window.windowHandle()->close();
        else
          gridWindow.window.close();
        QApplication::processEvents();
        EXPECT_FALSE(gridWindow.window.isVisible());
        EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(t.table.state(), DataSetState::Browse);
        EXPECT_EQ(t.table.recordCount(), c.typed ? 2 : 1);
        if (c.typed) {
          EXPECT_TRUE(t.table.locate(QStringLiteral("Code"), QString::fromUtf8(c.typed)));
          EXPECT_TRUE(t.table.fieldByName(QStringLiteral("Amount"))->isNull());
          EXPECT_EQ(t.table.fieldByName(QStringLiteral("Kind"))->value(), c.defaults ? QVariant(2) : QVariant());
        }
      }();
    }
  }
  ResetSessionVariables();
}

// Esc on a new row, from its open cell editor or from the grid itself, ends
// the row when nothing typed is in it; a value typed and confirmed in one of
// its cells keeps the row (Esc takes back only the open editor's text), and
// the close then stores it.
TEST(GridNewRows, EscEndsANewRowNobodyTypedInto)
{
  TestSupport::QtWarningsAllowed offscreen;
  QuietProcessing = false;
  struct Case {
    bool defaults;
    bool editorOpen;       // Esc goes to an open cell editor, else to the grid
    const char* confirmed; // typed into Amount and confirmed with Enter first
    const char* pending;   // typed into the open editor and not confirmed
  };
  const Case cases[] = {
      {true, true, nullptr, nullptr},   {false, true, nullptr, "N9"}, {true, false, nullptr, nullptr},
      {false, false, nullptr, nullptr}, {true, true, "55", "N8"},     {true, false, "56", nullptr},
  };
  for (const bool legacy : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(QStringLiteral("%1, defaults %2, Esc to the %3, confirmed \"%4\", pending \"%5\"")
                       .arg(label(legacy))
                       .arg(c.defaults)
                       .arg(QLatin1String(c.editorOpen ? "editor" : "grid"),
                            QLatin1String(c.confirmed ? c.confirmed : ""),
                            QString::fromUtf8(c.pending ? c.pending : ""))
                       .toStdString());
      [&] {
        NewRowWindow w(legacy, c.defaults);
        ASSERT_TRUE(w.startNewRow(legacy));
        Table& t = w.t;
        GridWindow& gridWindow = w.gridWindow;
        const AnyGrid& grid = gridWindow.grid;
        const QStringList& shown = w.shown;
        const int row = t.table.recNo() - 1;
        if (c.confirmed)
          typeIntoCell(grid, row, QStringLiteral("Amount"), QString::fromLatin1(c.confirmed));
        QWidget* target = grid.view;
        if (c.editorOpen) {
          QLineEdit* line = openEditor(grid, grid.model->index(row, columnOf(grid.model, QStringLiteral("Code"))));
          ASSERT_NE(line, nullptr) << "the cell editor is open";
          if (c.pending)
            QTest::keyClicks(line, QString::fromUtf8(c.pending));
          target = line;
        } else {
          grid.view->setFocus();
          ASSERT_EQ(grid.view->indexWidget(grid.view->currentIndex()), nullptr) << "no editor is open";
        }
        QTest::keyClick(target, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(grid.view->indexWidget(grid.view->currentIndex()), nullptr) << "no editor is left open";
        if (c.confirmed) {
          EXPECT_EQ(t.table.state(), DataSetState::Insert) << "the typed row stays";
          EXPECT_EQ(t.table.recordCount(), 2);
          gridWindow.window.close();
          QApplication::processEvents();
          EXPECT_FALSE(gridWindow.window.isVisible());
          ASSERT_TRUE(t.table.locate(QStringLiteral("Amount"), QString::fromLatin1(c.confirmed).toInt()));
          EXPECT_TRUE(t.table.fieldByName(QStringLiteral("Code"))->isNull()) << "the text Esc took back is not stored";
        } else {
          EXPECT_EQ(t.table.state(), DataSetState::Browse) << "the row is ended";
          EXPECT_EQ(t.table.recordCount(), 1);
          EXPECT_EQ(t.table.fieldByName(QStringLiteral("Code"))->asString(), QStringLiteral("К1"));
        }
        EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char(' ')).toStdString();
      }();
    }
  }
  ResetSessionVariables();
}

// A text typed into a cell and left open, then a column title dragged with
// the mouse in either grid: the text is stored before the columns move and
// the cell shows it; a text the field refuses gives one message, the columns
// stay where they were and the editor keeps the text. Both on a stored row
// and on a new one.
TEST(GridNewRows, ATitleDragWritesTheOpenCellFirst)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QuietProcessing = false;
  struct Case {
    const char* field;
    const char* typed;
    bool newRow;
    bool refused;
    bool mouse; // dragged with the mouse, else moved by the header itself
  };
  const Case cases[] = {
      {"Code", "N5", false, false, true},   {"Amount", "77", true, false, false},
      {"Code", "N6", true, false, true},    {"Amount", "78", false, false, false},
      {"Amount", "12x", false, true, true}, {"Code", "LONGER", true, true, false},
      {"Code", "LONGER", true, true, true}, {"Amount", "13x", false, true, false},
  };
  for (const bool legacy : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(QStringLiteral("%1, %2 \"%3\"%4%5")
                       .arg(label(legacy), QLatin1String(c.field), QString::fromUtf8(c.typed),
                            QLatin1String(c.newRow ? " in a new row" : ""), QLatin1String(c.mouse ? ", mouse" : ""))
                       .toStdString());
      [&] {
        Table t(true);
        GridWindow gridWindow(legacy, t.table);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&gridWindow.window));
        const AnyGrid& grid = gridWindow.grid;
        auto* view = static_cast<QTableView*>(grid.view);
        if (c.newRow)
          pressNewRowKey(legacy, grid);
        const int row = t.table.recNo() - 1;
        const QString field = QString::fromLatin1(c.field);
        const QString typed = QString::fromUtf8(c.typed);
        const QString before = t.table.fieldByName(field)->asString();
        QLineEdit* line = openEditor(grid, grid.model->index(row, columnOf(grid.model, field)));
        ASSERT_NE(line, nullptr) << "the cell editor is open";
        line->selectAll();
        QTest::keyClicks(line, typed);
        QStringList shown;
        ModalDriver::CloseEveryModal closer(
            [&shown](QWidget* w) { shown << QString::fromLatin1(w->metaObject()->className()); });
        const QStringList order{QStringLiteral("Amount"), QStringLiteral("Code"), QStringLiteral("Kind")};
        if (c.mouse)
          TestSupport::dragTitle(*view->horizontalHeader(), 0, 2);
        else
          view->horizontalHeader()->moveSection(0, 2); // how the header ends a drag
        QStringList columns;
        for (int col = 0; col < grid.model->columnCount(); ++col)
          columns << grid.model->fieldAt(col)->fieldName();
        EXPECT_EQ(shown.size(), c.refused ? 1 : 0) << shown.join(QLatin1Char(' ')).toStdString();
        if (c.refused) {
          EXPECT_EQ(columns, order) << "the drag is undone";
          for (int col = 0; col < grid.model->columnCount(); ++col)
            EXPECT_EQ(view->horizontalHeader()->logicalIndex(col), col);
          QLineEdit* kept = lineOf(view->indexWidget(grid.model->index(row, columnOf(grid.model, field))));
          ASSERT_NE(kept, nullptr) << "the editor stays open";
          EXPECT_EQ(kept->text(), typed);
          EXPECT_EQ(t.table.fieldByName(field)->asString(), before);
          QTest::keyClick(kept, Qt::Key_Escape);
          QApplication::processEvents();
        } else {
          EXPECT_EQ(columns, (QStringList{QStringLiteral("Code"), QStringLiteral("Kind"), QStringLiteral("Amount")}));
          EXPECT_EQ(t.table.fieldByName(field)->asString(), typed);
          EXPECT_EQ(grid.model->data(grid.model->index(row, columnOf(grid.model, field))).toString(), typed)
              << "the cell shows the typed text";
          t.table.checkBrowseMode();
          EXPECT_EQ(t.table.recordCount(), c.newRow ? 2 : 1);
        }
      }();
    }
  }
  ResetSessionVariables();
}

} // namespace GridNewRowsTest
