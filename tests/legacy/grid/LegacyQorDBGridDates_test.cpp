// Values typed into the grids and their columns: the legacy grid and the newer grid, each over a
// date column of a table on SQLite and on PostgreSQL (when the test server is
// given), store a typed date as a date; a typed text the field refuses stays
// in its cell to be corrected.
#include "BothGridsFixture.h"
#include "DataSource.h"
#include "GlobalVariablesU.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "GlobalUClock.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QorDateTimePicker.h"
#include "QorDBGrid.h"
#include "SqlDataSet.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace LegacyQorDBGridDatesTest {

using namespace BothGrids;

TEST(GridDates, ADateTypedIntoAnEmptyDateCellIsStoredAsADate)
{
  TestSupport::QtWarningsAllowed offscreen;
  QuietProcessing = true;
  for (const bool postgres : {false, true}) {
    SCOPED_TRACE(postgres ? "PostgreSQL" : "SQLite");
    const QString connection = QStringLiteral("grid_dates_%1").arg(postgres ? 1 : 0);
    {
      QSqlDatabase db;
      if (postgres) {
        db = TestSupport::addTestPostgres(connection);
        if (!db.isValid())
          continue; // no test server given
      } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(TestSupport::newTempFolder(QStringLiteral("dates")) + QStringLiteral("/data.sqlite"));
      }
      ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
      QSqlQuery q(db);
      q.exec(QStringLiteral("DROP TABLE IF EXISTS \"Periods\""));
      ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE \"Periods\" (\"ID\" INTEGER PRIMARY KEY, \"FromDate\" DATE, "
                                        "\"Comment\" VARCHAR(100))")))
          << q.lastError().text().toStdString();
      ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO \"Periods\" (\"ID\", \"Comment\") VALUES (1, 'а'), (2, 'б')")));
      for (const bool legacy : {true, false}) {
        SCOPED_TRACE(legacy ? "legacy grid" : "newer grid");
        SqlTableDataSet table(db);
        table.tableName = QStringLiteral("Periods");
        table.addField(QStringLiteral("ID"), FieldType::Integer);
        table.addField(QStringLiteral("FromDate"), FieldType::Date);
        table.addField(QStringLiteral("Comment"), FieldType::WideString, 100);
        table.open();
        GridWindow gridWindow(legacy, table);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&gridWindow.window));
        const AnyGrid& grid = gridWindow.grid;
        const int id = legacy ? 1 : 2;
        ASSERT_TRUE(table.locate(QStringLiteral("ID"), id));
        typeIntoCell(grid, table.recNo() - 1, QStringLiteral("FromDate"), QStringLiteral("01.01.2024"));
        table.checkBrowseMode();
        // Stored as a date: an ISO date on SQLite, a date on PostgreSQL.
        QSqlQuery stored(db);
        ASSERT_TRUE(stored.exec(QStringLiteral("SELECT \"FromDate\" FROM \"Periods\" WHERE \"ID\" = %1").arg(id)));
        ASSERT_TRUE(stored.next());
        EXPECT_EQ(stored.value(0).toString(), QStringLiteral("2024-01-01"));
        // Read again, the cell shows the date.
        table.requery();
        ASSERT_TRUE(table.locate(QStringLiteral("ID"), id));
        EXPECT_EQ(table.fieldByName(QStringLiteral("FromDate"))->asDateTime().date(), QDate(2024, 1, 1));
        EXPECT_EQ(grid.model->data(grid.model->index(table.recNo() - 1, columnOf(grid.model, QStringLiteral("FromDate"))))
                      .toString(),
                  QStringLiteral("01.01.2024"));
      }
      q.exec(QStringLiteral("DROP TABLE \"Periods\""));
      db.close();
    }
    QSqlDatabase::removeDatabase(connection);
  }
  ResetSessionVariables();
}

// A number or a text its field refuses, typed into a cell of either grid and
// ended with Enter or Tab, or left with an arrow key or a click on another
// row's cell, gives one message and stays in the cell: the cell is current
// again, its editor open with the typed text for correction; the stored row is
// unchanged. Esc then closes the editor.
TEST(GridCells, ATypedTextTheFieldRefusesStaysInTheCellForCorrection)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QuietProcessing = false; // the messages come up as boxes
  // The way the edit ends: a key, or (Qt::Key_unknown) a click on the other
  // row's cell of the same column.
  struct Case {
    const char* field;
    const char* typed;
    Qt::Key end;
    int row;
  };
  const Case cases[] = {
      {"Amount", "12x", Qt::Key_Return, 0}, {"Code", "601", Qt::Key_Return, 0},
      {"Amount", "1,2,3", Qt::Key_Tab, 0},  {"Code", "ABC", Qt::Key_Tab, 0},
      {"Amount", "7y", Qt::Key_Down, 0},    {"Code", "XYZ", Qt::Key_Up, 1},
      {"Amount", "5..", Qt::Key_unknown, 1}, {"Code", "QRS", Qt::Key_unknown, 0},
  };
  for (const bool legacy : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(QStringLiteral("%1 grid, %2 \"%3\" ended with key %4")
                       .arg(QLatin1String(legacy ? "legacy" : "newer"), QLatin1String(c.field),
                            QLatin1String(c.typed))
                       .arg(int(c.end))
                       .toStdString());
      MemDataSet table;
      table.addField(QStringLiteral("Amount"), FieldType::Integer);
      table.addField(QStringLiteral("Code"), FieldType::WideString, 2);
      table.open();
      for (int i = 1; i <= 2; ++i) {
        table.append();
        table.fieldByName(QStringLiteral("Amount"))->setAsInteger(i * 10);
        table.fieldByName(QStringLiteral("Code"))->setAsString(QStringLiteral("К%1").arg(i));
        table.post();
      }
      table.first();
      GridWindow gridWindow(legacy, table);
      ASSERT_TRUE(QTest::qWaitForWindowActive(&gridWindow.window));
      const AnyGrid& grid = gridWindow.grid;
      const QString field = QString::fromLatin1(c.field);
      table.setRecNo(c.row + 1);
      const QString stored = table.fieldByName(field)->asString();
      QStringList shown;
      ModalDriver::CloseEveryModal closer(
          [&shown](QWidget* w) { shown << QString::fromLatin1(w->metaObject()->className()); });
      const QModelIndex cell = grid.model->index(c.row, columnOf(grid.model, field));
      if (c.end == Qt::Key_unknown) {
        typeIntoCell(grid, c.row, field, QString::fromLatin1(c.typed), Qt::Key_End);
        const QModelIndex other = grid.model->index(1 - c.row, cell.column());
        QTest::mouseClick(grid.view->viewport(), Qt::LeftButton, {}, grid.view->visualRect(other).center());
      } else {
        typeIntoCell(grid, c.row, field, QString::fromLatin1(c.typed), c.end);
      }
      QApplication::processEvents();
      EXPECT_EQ(shown.size(), 1) << "one message: " << shown.join(QLatin1Char(' ')).toStdString();
      EXPECT_EQ(grid.view->currentIndex(), cell) << "the cell stays current";
      QLineEdit* editor = lineOf(grid.view->indexWidget(cell));
      ASSERT_NE(editor, nullptr) << "the editor stays open";
      EXPECT_EQ(editor->text(), QString::fromLatin1(c.typed));
      EXPECT_EQ(gridWindow.window.focusWidget(), editor) << "the typing goes on in the editor";
      EXPECT_EQ(table.recNo(), c.row + 1) << "the data set stays on the refused row";
      table.setRecNo(c.row + 1);
      EXPECT_EQ(table.fieldByName(field)->asString(), stored) << "the stored row is unchanged";
      QTest::keyClick(editor, Qt::Key_Escape);
      QApplication::processEvents();
      EXPECT_EQ(grid.view->indexWidget(cell), nullptr) << "Esc closes the editor";
      EXPECT_EQ(shown.size(), 1);
      table.setRecNo(c.row + 1);
      EXPECT_EQ(table.fieldByName(field)->asString(), stored);
    }
  }
  ResetSessionVariables();
}

// The table of the date cells: one row dated 01.01.2026.
void openOneDateRow(MemDataSet& table)
{
  table.addField(QStringLiteral("FromDate"), FieldType::Date);
  table.addField(QStringLiteral("Comment"), FieldType::WideString, 20);
  table.open();
  table.append();
  table.fieldByName(QStringLiteral("FromDate"))->setValue(QDate(2026, 1, 1));
  table.post();
}

// A stored date in a cell of either grid: the editor shows it as the grid
// does (dd.MM.yyyy), a typed date ended with Tab or Enter is stored as typed,
// and a text that is no date gives one message and stays in the cell, the
// stored date unchanged.
TEST(GridDates, ADateTypedOverAStoredDateIsStoredAsTypedOrRefused)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QuietProcessing = false;
  struct Case {
    const char* typed;
    Qt::Key end;
    QDate stored; // invalid: refused
  };
  const Case cases[] = {
      {"15.02.2026", Qt::Key_Tab, QDate(2026, 2, 15)},
      {"28.12.2025", Qt::Key_Return, QDate(2025, 12, 28)},
      {"31.02.2026", Qt::Key_Tab, QDate()},
      {"15.13.2026", Qt::Key_Return, QDate()},
  };
  for (const bool legacy : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(QStringLiteral("%1 grid, \"%2\"").arg(QLatin1String(legacy ? "legacy" : "newer"),
                                                         QLatin1String(c.typed))
                       .toStdString());
      MemDataSet table;
      openOneDateRow(table);
      GridWindow gridWindow(legacy, table);
      ASSERT_TRUE(QTest::qWaitForWindowActive(&gridWindow.window));
      const AnyGrid& grid = gridWindow.grid;
      const QModelIndex cell = grid.model->index(0, columnOf(grid.model, QStringLiteral("FromDate")));
      QLineEdit* line = openEditor(grid, cell);
      ASSERT_NE(line, nullptr) << "a text editor is open";
      EXPECT_EQ(line->displayText(), QStringLiteral("01.01.2026")) << "shown as the grid shows it";
      QStringList shown;
      ModalDriver::CloseEveryModal closer(
          [&shown](QWidget* w) { shown << QString::fromLatin1(w->metaObject()->className()); });
      line->selectAll();
      QTest::keyClicks(line, QString::fromLatin1(c.typed));
      QTest::keyClick(line, c.end);
      QApplication::processEvents();
      table.checkBrowseMode();
      EXPECT_EQ(table.fieldByName(QStringLiteral("FromDate"))->asDateTime().date(),
                c.stored.isValid() ? c.stored : QDate(2026, 1, 1));
      EXPECT_EQ(shown.size(), c.stored.isValid() ? 0 : 1) << shown.join(QLatin1Char(' ')).toStdString();
      if (!c.stored.isValid()) {
        QLineEdit* kept = lineOf(grid.view->indexWidget(cell));
        ASSERT_NE(kept, nullptr) << "the editor stays open";
        EXPECT_EQ(kept->displayText(), QString::fromLatin1(c.typed));
        QTest::keyClick(kept, Qt::Key_Escape);
        QApplication::processEvents();
      }
    }
  }
  ResetSessionVariables();
}

// A cell typed into and left open is posted when its window closes, by its
// title bar or by the program's own close; a text the field refuses keeps the
// window open with the text in its cell, after one message.
TEST(GridCells, ACellLeftOpenIsPostedWhenItsWindowCloses)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QuietProcessing = false;
  struct Case {
    const char* field;
    const char* typed;
    bool titleBar; // the window system's close, else the program's close()
    bool refused;
  };
  const Case cases[] = {
      {"Code", "Н1", true, false},
      {"Amount", "77", false, false},
      {"Amount", "12x", true, true},
      {"Code", "ДЪЛГО", false, true},
  };
  for (const bool legacy : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(QStringLiteral("%1 grid, %2 \"%3\"%4")
                       .arg(QLatin1String(legacy ? "legacy" : "newer"), QLatin1String(c.field),
                            QString::fromUtf8(c.typed), QLatin1String(c.titleBar ? " by the title bar" : ""))
                       .toStdString());
      MemDataSet table;
      table.addField(QStringLiteral("Amount"), FieldType::Integer);
      table.addField(QStringLiteral("Code"), FieldType::WideString, 2);
      table.open();
      table.append();
      table.fieldByName(QStringLiteral("Amount"))->setAsInteger(10);
      table.fieldByName(QStringLiteral("Code"))->setAsString(QStringLiteral("К1"));
      table.post();
      GridWindow gridWindow(legacy, table);
      ASSERT_TRUE(QTest::qWaitForWindowActive(&gridWindow.window));
      const AnyGrid& grid = gridWindow.grid;
      const QString field = QString::fromLatin1(c.field);
      const QString stored = table.fieldByName(field)->asString();
      const QString typed = QString::fromUtf8(c.typed);
      const QModelIndex cell = grid.model->index(0, columnOf(grid.model, field));
      QLineEdit* line = openEditor(grid, cell);
      ASSERT_NE(line, nullptr) << "the cell editor is open";
      line->selectAll();
      line->insert(typed);
      QStringList shown;
      ModalDriver::CloseEveryModal closer(
          [&shown](QWidget* w) { shown << QString::fromLatin1(w->metaObject()->className()); });
      if (c.titleBar)
        gridWindow.window.windowHandle()->close();
      else
        gridWindow.window.close();
      QApplication::processEvents();
      EXPECT_EQ(gridWindow.window.isVisible(), c.refused);
      EXPECT_EQ(shown.size(), c.refused ? 1 : 0) << shown.join(QLatin1Char(' ')).toStdString();
      EXPECT_EQ(table.state(), DataSetState::Browse);
      EXPECT_EQ(table.fieldByName(field)->asString(), c.refused ? stored : typed);
      if (c.refused) {
        QLineEdit* kept = lineOf(grid.view->indexWidget(cell));
        ASSERT_NE(kept, nullptr) << "the editor stays open";
        EXPECT_EQ(kept->text(), typed);
        QTest::keyClick(kept, Qt::Key_Escape);
        QApplication::processEvents();
        gridWindow.window.close();
        EXPECT_FALSE(gridWindow.window.isVisible()) << "the given-up text holds nothing back";
      }
    }
  }
  ResetSessionVariables();
}

// A column title dragged to another place in either grid moves the column
// itself: the model's columns (which the stored layout, the field chooser,
// the find and the blocks read) take the order on screen, the header keeps no
// order of its own, and the dragged column keeps its width.
TEST(GridColumns, ATitleDragMovesTheColumnItself)
{
  TestSupport::QtWarningsAllowed offscreen;
  struct Case {
    int from, to;
    QStringList order;
  };
  const Case cases[] = {{0, 2, {"Code", "Comment", "Amount"}}, {2, 0, {"Comment", "Amount", "Code"}}};
  for (const bool legacy : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(QStringLiteral("%1 grid, %2 to %3").arg(QLatin1String(legacy ? "legacy" : "newer")).arg(c.from).arg(c.to).toStdString());
      MemDataSet table;
      table.addField(QStringLiteral("Amount"), FieldType::Integer);
      table.addField(QStringLiteral("Hidden"), FieldType::Integer)->visible = false;
      table.addField(QStringLiteral("Code"), FieldType::WideString, 2);
      table.addField(QStringLiteral("Comment"), FieldType::WideString, 20);
      table.open();
      table.append();
      table.post();
      GridWindow gridWindow(legacy, table);
      const AnyGrid& grid = gridWindow.grid;
      auto* view = static_cast<QTableView*>(grid.view);
      const QString dragged = grid.model->fieldAt(c.from)->fieldName();
      view->setColumnWidth(c.from, 123);
      view->horizontalHeader()->moveSection(c.from, c.to); // what a title drag ends with
      QApplication::processEvents();
      QStringList shown;
      for (int col = 0; col < grid.model->columnCount(); ++col) {
        shown << grid.model->fieldAt(col)->fieldName();
        EXPECT_EQ(view->horizontalHeader()->logicalIndex(col), col) << "the header keeps no order of its own";
      }
      EXPECT_EQ(shown, c.order);
      EXPECT_EQ(view->columnWidth(columnOf(grid.model, dragged)), 123) << "the width goes with the column";
      QStringList kept;
      if (legacy) {
        for (const Legacy::TStoredColumn& stored : static_cast<Legacy::TQorDBGrid*>(view)->StoredColumns())
          kept << stored.FieldName;
      } else {
        for (const GridColumn& column : static_cast<TQorDBGrid*>(view)->Columns())
          if (column.visible && column.fieldName != QLatin1String("Hidden"))
            kept << column.fieldName;
      }
      EXPECT_EQ(kept, c.order) << "the layout kept is the order on screen";
    }
  }
}

// One reading of a typed date for a form's date field (the one date editor)
// and for a date cell of either grid: each spelling is taken as the same date
// by all three, or refused by all three with one message.
struct DateSpelling {
  const char* name;
  const char* typed;
  QDate date; // invalid: refused
};

inline void PrintTo(const DateSpelling& c, std::ostream* os) { *os << c.name; }

class TypedDateSpellings : public ::testing::TestWithParam<DateSpelling> {
protected:
  ModalDriver::PlatformLimitWarningsAllowed platform_;
  void SetUp() override
  {
    QuietProcessing = false; // a refusal comes up as a box
    SetQorNow(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
  }
  void TearDown() override
  {
    SetQorNow(QDateTime());
    ResetSessionVariables();
  }
};

// The date a form's date field holds after the text typed into it and Tab,
// and the boxes shown meanwhile.
QDate typedIntoField(const QString& typed, int* boxes)
{
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* picker = new TQorDateTimePicker(QDate(2026, 1, 1), &dialog);
  picker->SetCaption(QStringLiteral("От дата"));
  auto* next = new QLineEdit(&dialog);
  layout->addWidget(picker);
  layout->addWidget(next);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
  picker->setFocus(Qt::TabFocusReason);
  ModalDriver::CloseEveryModal closer([boxes](QWidget*) { ++*boxes; });
  QTest::keyClicks(picker, typed);
  QTest::keyClick(picker, Qt::Key_Return);
  QApplication::processEvents();
  const QDate date = picker->Date();
  // A refused text stays to be corrected; Esc gives it up.
  QTest::keyClick(picker, Qt::Key_Escape);
  dialog.hide();
  QApplication::processEvents();
  return date;
}

// The date a grid's date cell holds after the text typed into it and Tab,
// and the boxes shown meanwhile.
QDate typedIntoCell(bool legacy, const QString& typed, int* boxes)
{
  MemDataSet table;
  openOneDateRow(table);
  GridWindow gridWindow(legacy, table);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&gridWindow.window));
  const AnyGrid& grid = gridWindow.grid;
  const QModelIndex cell = grid.model->index(0, columnOf(grid.model, QStringLiteral("FromDate")));
  QLineEdit* line = openEditor(grid, cell);
  EXPECT_NE(line, nullptr) << "a text editor is open";
  if (!line)
    return QDate();
  ModalDriver::CloseEveryModal closer([boxes](QWidget*) { ++*boxes; });
  line->selectAll();
  QTest::keyClicks(line, typed);
  QTest::keyClick(line, Qt::Key_Tab);
  QApplication::processEvents();
  if (QLineEdit* kept = lineOf(grid.view->indexWidget(cell))) {
    QTest::keyClick(kept, Qt::Key_Escape);
    QApplication::processEvents();
  }
  table.checkBrowseMode();
  return table.fieldByName(QStringLiteral("FromDate"))->asDateTime().date();
}

TEST_P(TypedDateSpellings, AFieldAndTheCellsOfBothGridsTakeOrRefuseItAlike)
{
  const DateSpelling& c = GetParam();
  const QString typed = QString::fromUtf8(c.typed);
  const QDate before(2026, 1, 1);
  const QDate expected = c.date.isValid() ? c.date : before;
  const int expectedBoxes = c.date.isValid() ? 0 : 1;
  int boxes = 0;
  EXPECT_EQ(typedIntoField(typed, &boxes), expected) << "a form's date field";
  EXPECT_EQ(boxes, expectedBoxes) << "a form's date field";
  for (const bool legacy : {true, false}) {
    SCOPED_TRACE(legacy ? "the legacy grid's date cell" : "the newer grid's date cell");
    boxes = 0;
    EXPECT_EQ(typedIntoCell(legacy, typed, &boxes), expected);
    EXPECT_EQ(boxes, expectedBoxes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, TypedDateSpellings,
    ::testing::Values(DateSpelling{"Dotted", "15.02.2026", QDate(2026, 2, 15)},
                      DateSpelling{"DottedShort", "5.2.2026", QDate(2026, 2, 5)},
                      DateSpelling{"EightDigits", "15022026", QDate(2026, 2, 15)},
                      DateSpelling{"EightDigitsLeapDay", "29022028", QDate(2028, 2, 29)},
                      DateSpelling{"TwoDigitYear", "1.3.26", QDate(2026, 3, 1)},
                      DateSpelling{"TwoDigitYearLastCentury", "1.3.80", QDate(1980, 3, 1)},
                      DateSpelling{"OneDigitYear", "1.3.6", QDate(2006, 3, 1)},
                      DateSpelling{"IsoDate", "2026-02-15", QDate(2026, 2, 15)},
                      DateSpelling{"ThreeDigitYear", "15.02.026", QDate()},
                      DateSpelling{"DayTheMonthLacks", "31.02.2026", QDate()},
                      DateSpelling{"EightDigitsNoDay", "31022026", QDate()},
                      DateSpelling{"MonthThirteen", "15.13.2026", QDate()},
                      DateSpelling{"SevenDigits", "1502202", QDate()},
                      DateSpelling{"SixDigits", "150226", QDate()},
                      DateSpelling{"Dashes", "15-02-2026", QDate()},
                      DateSpelling{"Letters", "abc", QDate()}),
    [](const ::testing::TestParamInfo<DateSpelling>& info) { return std::string(info.param.name); });

// The question that deletes the current row in either grid comes up with No
// focused: Enter keeps the row, Yes tabbed to and Enter deletes it.
TEST(GridRows, TheDeleteQuestionOfEitherGridHasNoFocused)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QuietProcessing = false;
  for (const bool legacy : {true, false}) {
    SCOPED_TRACE(legacy ? "legacy grid" : "newer grid");
    MemDataSet table;
    openOneDateRow(table);
    table.append();
    table.post();
    GridWindow gridWindow(legacy, table);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&gridWindow.window));
    for (const char* answerOn : {"", "Yes"}) {
      QString question, focused;
      ModalDriver::answerNextQuestionWithEnter(&question, &focused, answerOn);
      const int before = table.recordCount();
      if (legacy)
        static_cast<Legacy::TQorDBGrid*>(gridWindow.grid.view)->DeleteCurrent();
      else
        static_cast<TQorDBGrid*>(gridWindow.grid.view)->DelRow();
      EXPECT_EQ(question, legacy ? QStringLiteral("Да бъде ли изтрит текущия запис?")
                                 : QStringLiteral("Желаете ли да изтриете текущия ред?"));
      EXPECT_EQ(focused, QStringLiteral("No"));
      EXPECT_EQ(table.recordCount(), *answerOn ? before - 1 : before) << answerOn;
    }
  }
  ResetSessionVariables();
}

} // namespace LegacyQorDBGridDatesTest
