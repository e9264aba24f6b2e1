#pragma once
// The memory master of the engine's tests: Town (wide string "Град"), Count
// (integer "Брой") and Rate (float "Курс", display format "0.000"), standing
// on its first row.

#include "GlobalDBU.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "PrintData.h"
#include "TestSupport.h"

#include <QSqlDatabase>
#include <QSqlError>

#include <QString>

#include <memory>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace PrintEngineFixture {

inline std::unique_ptr<MemDataSet> MakeMaster(const std::vector<std::tuple<QString, int, double>>& rows)
{
  auto master = std::make_unique<MemDataSet>();
  master->addField(QStringLiteral("Town"), FieldType::WideString, 50)->setDisplayLabel(QStringLiteral("Град"));
  master->addField(QStringLiteral("Count"), FieldType::Integer)->setDisplayLabel(QStringLiteral("Брой"));
  Field* rate = master->addField(QStringLiteral("Rate"), FieldType::Float);
  rate->setDisplayLabel(QStringLiteral("Курс"));
  rate->displayFormat = QStringLiteral("0.000");
  master->open();
  for (const auto& [town, count, value] : rows) {
    master->append();
    master->field(0)->setAsString(town);
    master->field(1)->setAsInteger(count);
    master->field(2)->setAsFloat(value);
    master->post();
  }
  master->first();
  return master;
}

inline std::unique_ptr<MemDataSet> MakeMaster()
{
  return MakeMaster({{QStringLiteral("Пловдив"), 4, 2.5}});
}

// Loads the description over the master and runs it on the canvas as a
// report run does, its stored blobs inflated within inflatedBound; the
// document is kept by the caller.
inline std::unique_ptr<TPrintData> RunReport(DataSet* master, DataSet* params, TNamedTables* tables,
                                             QorPageCanvas& canvas, const QString& description,
                                             qint64 inflatedBound = MaxInflatedSize)
{
  auto document = std::make_unique<TPrintData>(master, params, tables, &canvas);
  document->inflatedBound = inflatedBound;
  if (!document->LoadDescription(description))
    return document;
  canvas.beginPages();
  document->PrintToReport();
  canvas.endPages();
  return document;
}

// The packet connection on SQLite, or on PostgreSQL when the parameter says
// so and HARVANE_TEST_PGSQL names a server (else the case is skipped), under
// the connection name given; restored and removed at the end.
class HostConnection : public ::testing::TestWithParam<const char*> {
protected:
  explicit HostConnection(const QString& name) : name_(name) {}
  void SetUp() override
  {
    if (QLatin1String(GetParam()) == QLatin1String("PostgreSQL")) {
      db_ = TestSupport::addTestPostgres(name_);
      if (!db_.isValid())
        GTEST_SKIP() << "HARVANE_TEST_PGSQL is not set: no PostgreSQL server to run on";
    } else {
      db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
      db_.setDatabaseName(TestSupport::newTempFolder() + QStringLiteral("/data.sqlite"));
    }
    ASSERT_TRUE(db_.open()) << db_.lastError().text().toStdString();
    previous_ = PackAdoConnection;
    PackAdoConnection = db_;
  }
  void TearDown() override
  {
    PackAdoConnection = previous_;
    if (db_.isValid())
      db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
  }
  QSqlDatabase db_;

private:
  QString name_;
  QSqlDatabase previous_;
};

} // namespace PrintEngineFixture
