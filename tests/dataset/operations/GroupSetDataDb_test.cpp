// Automatic functions from the payroll field definitions, read on the
// packet connection, on SQLite and on PostgreSQL (cases skip when
// HARVANE_TEST_PGSQL is unset).
#include "GlobalVariablesU.h"
#include "GroupSetData.h"
#include "HostLayerU.h"
#include "MemDataSet.h"
#include "NomFieldsSettingsHostLayer.h"
#include "QorException.h"
#include "SqlErrors.h"
#include "TestDatabase.h"

#include <QSqlError>

#include <gtest/gtest.h>

namespace GroupSetDataDbTest {

// Gives each test a fresh "Wemb_FieldDefs" table and runs it once per driver name. SetUp opens the
// database and puts it in the global PackAdoConnection, and TearDown puts the saved connection
// back. A test inserts its definitions first and then calls CreateFields, which looks up the
// functions of the fields the settings leave out.
class GroupPayrollDefaults : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    if (!TestDatabase::add(QLatin1String(GetParam()) == QLatin1String("PostgreSQL"), QStringLiteral("grouppayroll"), db_))
      GTEST_SKIP() << "HARVANE_TEST_PGSQL is not set: no PostgreSQL server to run on";
    ASSERT_TRUE(db_.open()) << db_.lastError().text().toStdString();
    // A server keeps its tables between runs, so an old table goes first; its rows would otherwise
    // mix with those the test inserts.
    RunSql(db_, QStringLiteral("DROP TABLE IF EXISTS \"Wemb_FieldDefs\""));
    ConfigureConnection(db_);
    CreateNomFieldsSettingsHostTables(db_);
    saved_ = PackAdoConnection;
    PackAdoConnection = db_;
  }
  void TearDown() override
  {
    PackAdoConnection = saved_;
    if (db_.isValid())
      db_.close();
    // Qt wants no live handle of a connection when it is removed, so the member is emptied before
    // removeDatabase.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("grouppayroll"));
  }
  // The values are bound, so a null variant for function is stored as SQL NULL.
  void definition(int id, const QString& name, int type, const QVariant& function)
  {
    RunSql(db_,
           QStringLiteral("INSERT INTO \"Wemb_FieldDefs\" (\"ID\", \"Name\", \"ID__Wemb_FieldTypes\", "
                          "\"ID__Zorv_AggregateFunc\") VALUES (?, ?, ?, ?)"),
           {id, name, type, function});
  }
  QSqlDatabase db_;
  QSqlDatabase saved_;
};

TEST_P(GroupPayrollDefaults, TheDefinitionOfTheExactNameGivesTheFunction)
{
  definition(1, QStringLiteral("Bonus"), 5, 4); // read as Name_Bonus
  definition(2, QStringLiteral("Hours"), 1, 5);
  definition(3, QStringLiteral("Days"), 1, QVariant(QMetaType(QMetaType::Int))); // no function: not read
  definition(4, QStringLiteral("note"), 1, 8); // another letter case: no match
  MemDataSet s, d;
  for (const char* name : {"Region", "Name_Bonus", "Bonus", "Hours", "Days"})
    s.addField(QString::fromLatin1(name), name[0] == 'R' ? FieldType::String : FieldType::Float, name[0] == 'R' ? 20 : 0);
  s.addField(QStringLiteral("Note"), FieldType::String, 20);
  s.open();
  TGroupSetData data(&s, &d);
  // Only Region is named here; AutoAgrFuncSource 1 sends the other fields to the definitions.
  data.LoadFromXML(QStringLiteral("<GroupBy Version=\"3\" AutoAgrFunc=\"True\" AutoAgrFuncSource=\"1\">"
                                  "<GroupFields Region=\"Group By\"/></GroupBy>"));
  data.CreateFields();
  QList<int> tags;
  // The tag of a created field holds its function number, in the order of the source fields.
  for (int i = 0; i < d.fieldCount(); ++i)
    tags << d.field(i)->tag;
  // Region named; Name_Bonus Max; Bonus (type 5 reads as Name_Bonus) and
  // Days fall back to Sum; Hours Avg; Note (text, no exact match) Empty.
  EXPECT_EQ(tags, (QList<int>{1, 4, 2, 5, 2, 9}));
}

TEST_P(GroupPayrollDefaults, ADatabaseErrorReachesTheCaller)
{
  // With the table gone the lookup for Amount fails inside CreateFields, and the error must come
  // out as EQorException.
  RunSql(db_, QStringLiteral("DROP TABLE \"Wemb_FieldDefs\""));
  MemDataSet s, d;
  s.addField(QStringLiteral("Amount"), FieldType::Float);
  s.open();
  TGroupSetData data(&s, &d);
  data.AutoAgrFunc = true;
  data.AutoAgrFuncSource = 1;
  EXPECT_THROW(data.CreateFields(), EQorException);
}

// The driver name becomes the suffix of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Drivers, GroupPayrollDefaults, HARVANE_HOST_DRIVERS,
                         [](const auto& info) { return std::string(info.param); });

} // namespace GroupSetDataDbTest
