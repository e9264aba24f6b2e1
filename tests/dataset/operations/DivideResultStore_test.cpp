// The result window keeps its state per operator, source tag and result ID,
// in the form-state tables on SQLite and on PostgreSQL (cases skip when
// HARVANE_TEST_PGSQL is unset).
#include "DivideResultForm.h"

#include "DivideSetData.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "NomFormU.h"
#include "QorDBGrid.h"
#include "StoreFormDB.h"
#include "TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace DivideResultStoreTest {

// Runs each test once per driver name. Every open() builds its own result tables and form over the
// shared source and database, so a colour that a later window shows has not come from an earlier
// form object. Within one call the stored state is read first, the test's change comes next and
// saving is last.
class DivideResultStore : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    ResetSessionVariables();
    if (!TestDatabase::add(QLatin1String(GetParam()) == QLatin1String("PostgreSQL"), QStringLiteral("divstore"), db_))
      GTEST_SKIP() << "HARVANE_TEST_PGSQL is not set: no PostgreSQL server to run on";
    ASSERT_TRUE(db_.open()) << db_.lastError().text().toStdString();
    ASSERT_TRUE(CreateStoreFormTables(db_));
    QSqlQuery q(db_);
    // Clears rows an earlier run may have left on the server; a leftover colour for result 6 or 7
    // would spoil the comparison with the plain one.
    for (const char* table : {"OpSet_StoreFormDock", "OpSet_StoreFormDet", "OpSet_StoreForm"})
      q.exec(QStringLiteral("DELETE FROM \"%1\"").arg(QLatin1String(table)));
    PackAdoConnection = db_;
    ::OperatorID = 3;
    source_.addField(QStringLiteral("Store"), FieldType::WideString, 30);
    source_.addField(QStringLiteral("Qty"), FieldType::Integer);
    source_.open();
    for (int i = 0; i < 4; ++i) {
      source_.append();
      // Rows 0 and 2 go to Русе and 1 and 3 to Варна, so the master gets two groups, with the sums
      // 2 and 4.
      source_.field(0)->setAsString(i % 2 ? QStringLiteral("Варна") : QStringLiteral("Русе"));
      source_.field(1)->setAsInteger(i);
      source_.post();
    }
  }
  void TearDown() override
  {
    ResetSessionVariables();
    // TearDown also runs after a skip or a failed assertion in SetUp, when there may be no
    // connection to close.
    if (db_.isValid()) {
      db_.close();
      // Qt wants no handle left on a connection when it is removed, so the member is emptied
      // first.
      db_ = QSqlDatabase();
      QSqlDatabase::removeDatabase(QStringLiteral("divstore"));
    }
  }
  // Opens the window of result id, lets change act on it and closes it.
  QColor open(int id, const std::function<void(TNomDivideResult&)>& change = {})
  {
    TDivideTables tables;
    TDivideSetData data(&source_, &tables);
    data.LoadFromXML(QStringLiteral("<Divide TypeExit=\"0\" Version=\"2\"><MasterTable><Line0 Text=\"Store=Group By\"/>"
                                    "<Line1 Text=\"Qty=Sum\"/></MasterTable><DetailTables><Table DisplayName=\"Р\">"
                                    "<Line0 Text=\"Qty\"/></Table></DetailTables></Divide>"));
    data.FillTables(nullptr);
    for (const auto& [title, table] : data.NamedTables())
      table->setMaster(data.Master(), data.LinkField(), data.LinkField());
    std::unique_ptr<TNomForm> form(CreateDivideResult(data, data.Master(), nullptr, data.NamedTables(), 21, id,
                                                      QStringLiteral("Резултат"), QString()));
    form->IncomingInitialization();
    auto* obj = static_cast<TNomDivideResult*>(form->NomObject());
    // Read after the state has been loaded and before change runs, so the caller gets the stored
    // colour and not the one it is about to set.
    const QColor seen = obj->MasterPane()->Grid->GridColor();
    if (change)
      change(*obj);
    form->OutgoingPreservation();
    return seen;
  }
  QSqlDatabase db_;
  MemDataSet source_;
  ModalDriver::PlatformLimitWarningsAllowed platform_;
};

TEST_P(DivideResultStore, EachResultIDKeepsItsOwnSettings)
{
  const QColor plain = open(6, [](TNomDivideResult& obj) { obj.MasterPane()->Grid->SetGridColor(QColor(200, 10, 10)); });
  // Result 7 has nothing stored yet and must open with the plain colour although result 6 has just
  // saved red.
  EXPECT_EQ(open(7, [](TNomDivideResult& obj) { obj.MasterPane()->Grid->SetGridColor(QColor(10, 200, 10)); }), plain);
  EXPECT_EQ(open(6), QColor(200, 10, 10));
  EXPECT_EQ(open(7), QColor(10, 200, 10));
}

INSTANTIATE_TEST_SUITE_P(Drivers, DivideResultStore, ::testing::Values("SQLite", "PostgreSQL"));

} // namespace DivideResultStoreTest
