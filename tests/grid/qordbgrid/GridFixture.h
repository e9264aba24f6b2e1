#pragma once
// Small fixtures for the grid tests: a memory table and an SQLite data set
// with the same rows (ID 1..n, A, B, C texts, Flag, a calculated Calc), a grid
// shown offscreen over either, and helpers to click rows and titles.

#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "QorDBGrid.h"
#include "SqlDataSet.h"

#include <QApplication>
#include <QHeaderView>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace GridTest {

inline void addFields(DataSet& ds)
{
  ds.addField(QStringLiteral("ID"), FieldType::Integer);
  ds.addField(QStringLiteral("A"), FieldType::String, 20);
  ds.addField(QStringLiteral("B"), FieldType::String, 20);
  ds.addField(QStringLiteral("C"), FieldType::String, 20);
  ds.addField(QStringLiteral("Flag"), FieldType::Boolean);
  Field* calc = ds.addField(QStringLiteral("Calc"), FieldType::Integer, 0, FieldKind::Calculated);
  ds.events.onCalcFields = [calc](DataSet& d) { calc->setAsInteger(-d.fieldByName(QStringLiteral("ID"))->asInteger()); };
}

// Row i (1-based): A = letter from the end ("t" for row 1 ...), B = i % 3, C = i.
inline QString aText(int i) { return QString(QChar(u'a' + (20 - i) % 26)); }

inline std::unique_ptr<MemDataSet> memTable(int rows)
{
  auto ds = std::make_unique<MemDataSet>();
  addFields(*ds);
  ds->open();
  for (int i = 1; i <= rows; ++i) {
    ds->append();
    ds->fieldByName(QStringLiteral("ID"))->setAsInteger(i);
    ds->fieldByName(QStringLiteral("A"))->setAsString(aText(i));
    ds->fieldByName(QStringLiteral("B"))->setAsString(QString::number(i % 3));
    ds->fieldByName(QStringLiteral("C"))->setAsString(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    ds->fieldByName(QStringLiteral("Flag"))->setAsBoolean(i % 2 == 0);
    ds->post();
  }
  ds->first();
  return ds;
}

class SqliteDb {
public:
  explicit SqliteDb(int rows, const QString& name = QStringLiteral("grid_test"))
      : name_(name)
  {
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QStringLiteral(":memory:"));
    EXPECT_TRUE(db.open());
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral(
        "CREATE TABLE Items (ID INTEGER PRIMARY KEY, A VARCHAR(20), B VARCHAR(20), C VARCHAR(20), Flag INTEGER)")));
    for (int i = 1; i <= rows; ++i) {
      q.prepare(QStringLiteral("INSERT INTO Items VALUES (?, ?, ?, ?, ?)"));
      q.addBindValue(i);
      q.addBindValue(aText(i));
      q.addBindValue(QString::number(i % 3));
      q.addBindValue(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
      q.addBindValue(i % 2 == 0 ? 1 : 0);
      EXPECT_TRUE(q.exec());
    }
  }
  ~SqliteDb()
  {
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
  }
  std::unique_ptr<SqlDataSet> dataSet()
  {
    auto ds = std::make_unique<SqlDataSet>(db);
    addFields(*ds);
    ds->commandText = QStringLiteral("SELECT ID, A, B, C, Flag FROM Items ORDER BY ID");
    ds->updateTable = QStringLiteral("Items");
    ds->keyFields = QStringLiteral("ID");
    ds->open();
    return ds;
  }
  QSqlDatabase db;

private:
  QString name_;
};

// A grid over a data set in a shown window.
struct GridWindow {
  explicit GridWindow(DataSet* ds, int width = 720, int height = 330)
  {
    window = std::make_unique<QWidget>();
    window->resize(width, height);
    source = std::make_unique<DataSource>(ds);
    grid = new TQorDBGrid(window.get());
    grid->setGeometry(0, 0, width, height);
    grid->SetDataSource(source.get());
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  ~GridWindow() { window.reset(); }
  // Clicks the cell of a record number (from 1) in a model column.
  void clickRow(int recNo, Qt::KeyboardModifiers mods = Qt::NoModifier, int column = 1)
  {
    const QModelIndex idx = grid->Model()->index(recNo - 1, column);
    grid->scrollTo(idx);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, grid->visualRect(idx).center());
  }
  void clickTitle(int column, Qt::KeyboardModifiers mods = Qt::NoModifier)
  {
    QHeaderView* h = grid->horizontalHeader();
    const int x = h->sectionViewportPosition(column) + h->sectionSize(column) / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, QPoint(x, h->height() / 2));
  }
  void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(grid, Qt::Key(k), mods); }
  std::unique_ptr<QWidget> window;
  std::unique_ptr<DataSource> source;
  TQorDBGrid* grid = nullptr;
};

// Quiet processing for the duration of a test: questions take their preset answer.
struct Quiet {
  Quiet()
  {
    QuietProcessing = true;
    QuietProcessingMessage.clear();
  }
  ~Quiet()
  {
    QuietProcessing = false;
    QuietProcessingMessage.clear();
  }
};

// The field names of the grid's columns, left to right.
inline QStringList ColumnFieldNames(const TQorDBGrid& g)
{
  QStringList out;
  for (int c = 0; c < g.ColumnCount(); ++c)
    out << g.Model()->columnAt(c)->fieldName;
  return out;
}

} // namespace GridTest
