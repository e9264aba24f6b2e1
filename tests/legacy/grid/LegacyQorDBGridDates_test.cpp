// Dates typed into the grids: the legacy grid and the newer grid, each over a
// date column of a table on SQLite and on PostgreSQL (when the test server is
// given), store a typed date as a date.
#include "DataSource.h"
#include "GlobalVariablesU.h"
#include "LegacyQorDBGrid.h"
#include "QorDBGrid.h"
#include "SqlDataSet.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace LegacyQorDBGridDatesTest {

// The grid's view and model, whichever grid it is.
struct AnyGrid {
  QAbstractItemView* view = nullptr;
  DataSetTableModel* model = nullptr;
};

int columnOf(DataSetTableModel* model, const QString& fieldName)
{
  for (int c = 0; c < model->columnCount(); ++c)
    if (Field* f = model->fieldAt(c); f && f->fieldName() == fieldName)
      return c;
  return -1;
}

// Opens the cell's editor, types the text and ends the edit with Enter.
void typeIntoCell(const AnyGrid& grid, int row, const QString& fieldName, const QString& text)
{
  const QModelIndex idx = grid.model->index(row, columnOf(grid.model, fieldName));
  ASSERT_TRUE(idx.isValid()) << fieldName.toStdString();
  grid.view->setFocus();
  grid.view->setCurrentIndex(idx);
  grid.view->edit(idx);
  QApplication::processEvents();
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(editor, grid.view) << "the cell editor is open";
  if (auto* line = qobject_cast<QLineEdit*>(editor))
    line->selectAll();
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
}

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
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        DataSource source(&table);
        AnyGrid grid;
        if (legacy) {
          auto* g = new Legacy::TQorDBGrid(&window);
          g->SetDataSet(&table);
          grid = {g, g->Model()};
        } else {
          auto* g = new TQorDBGrid(&window);
          g->SetDataSource(&source);
          grid = {g, g->Model()};
        }
        layout->addWidget(grid.view);
        window.resize(600, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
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
        if (legacy)
          static_cast<Legacy::TQorDBGrid*>(grid.view)->SetDataSet(nullptr);
        else
          static_cast<TQorDBGrid*>(grid.view)->SetDataSource(nullptr);
      }
      q.exec(QStringLiteral("DROP TABLE \"Periods\""));
      db.close();
    }
    QSqlDatabase::removeDatabase(connection);
  }
  ResetSessionVariables();
}

} // namespace LegacyQorDBGridDatesTest
