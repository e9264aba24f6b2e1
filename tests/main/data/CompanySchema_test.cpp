/*
 * Checks, on fresh SQLite files in temporary folders, which tables, columns, keys and starting
 * rows the schema functions leave behind. The NewCompany cases share a fixture that opens a
 * company file and runs CreateCompanyTables on it before each test. The remaining cases open a
 * bare file themselves and call the function under test more than once, since it has to cope with
 * tables that are already there. The expected column lists come from the shared fixtures, while
 * the table count and the version number are written out here, so a schema change touches both
 * places.
 */
#include "CompanyFixtures.h"
#include "CompanySchema.h"
#include "CompanyUpgrade.h"
#include "SqlHelpers.h"
#include "TestSupport.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

class NewCompany : public ::testing::Test {
protected:
  void SetUp() override
  {
    folder = TestSupport::newTempFolder(QStringLiteral("company"));
    // The file is opened here because its path is known only once the folder exists. The
    // unique_ptr closes it when the test's fixture object goes.
    company = std::make_unique<ScopedSqlite>(DataFileOf(folder));
    ASSERT_TRUE(company->isOpen());
    CreateCompanyTables(company->db());
  }
  QSqlDatabase& db() { return company->db(); }
  QString folder;
  std::unique_ptr<ScopedSqlite> company;
};

TEST_F(NewCompany, HoldsEveryTableWithItsColumnsInOrder)
{
  // Pins the size of the list itself: the loop below would also pass on a list that had lost
  // entries.
  ASSERT_EQ(Fixtures::expectedColumns().size(), 28);
  for (const auto& [table, names] : Fixtures::expectedColumns()) {
    SCOPED_TRACE(table.toStdString());
    ASSERT_TRUE(TableExists(db(), table));
    EXPECT_EQ(TableColumns(db(), table), names.split(QLatin1Char(' ')));
  }
  // Nothing else but the key counter of the auto-increment tables.
  QStringList expected;
  for (const auto& entry : Fixtures::expectedColumns()) {
    expected << entry.first;
  }
  // The counter table is added to both sides and duplicates are then removed from the actual list,
  // so the comparison holds whether or not tablesOf reports it.
  expected << QStringLiteral("sqlite_sequence");
  QStringList actual = Fixtures::tablesOf(db());
  actual << QStringLiteral("sqlite_sequence");
  actual.removeDuplicates();
  // Both lists are sorted because the order in which the tables were made does not matter here.
  expected.sort(Qt::CaseInsensitive);
  actual.sort(Qt::CaseInsensitive);
  EXPECT_EQ(actual, expected);
}

TEST_F(NewCompany, StartsAtVersion26WithTheTerritorialDivisions)
{
  EXPECT_EQ(CompanySchemaVersion(db()), 26);
  EXPECT_EQ(Fixtures::count(db(), QStringLiteral("ver")), 1);
  EXPECT_EQ(Fixtures::count(db(), QStringLiteral("TPDravo")), 28);
  QSqlQuery q = ExecSql(db(), QStringLiteral("select \"TPDravo\", \"Kod\", \"Name\" from \"TPDravo\" order by \"TPDravo\""));
  QStringList rows;
  while (q.next()) {
    rows << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString() + QLatin1Char(':') + q.value(2).toString();
  }
  // Ends the select, so that no read statement is still open on the connection when the upgrade
  // runs on it below.
  q.finish();
  ASSERT_EQ(rows.size(), 28);
  EXPECT_EQ(rows.first(), QStringLiteral("1:1:Благоевград"));
  EXPECT_EQ(rows[21], QStringLiteral("22:22:София област"));
  EXPECT_EQ(rows[22], QStringLiteral("23:23:Ст.Загора"));
  EXPECT_EQ(rows.last(), QStringLiteral("28:28:Ямбол"));
  // A company at the current version is left alone.
  EXPECT_TRUE(UpgradeCompanySchema(db()));
  EXPECT_EQ(Fixtures::count(db(), QStringLiteral("TPDravo")), 28);
}

TEST_F(NewCompany, KeysAndIndexesHold)
{
  // Auto-increment keys count from 1; the unique key of MinOsigDoh holds.
  Fixtures::exec(db(), QStringLiteral("insert into \"MinOsigDoh\" (\"Nom\", \"PeriodMOD\") values (1, 1)"));
  EXPECT_EQ(SqlScalar(db(), QStringLiteral("select \"MinOsigDoh\" from \"MinOsigDoh\"")).toInt(), 1);
  EXPECT_THROW(Fixtures::exec(db(), QStringLiteral("insert into \"MinOsigDoh\" (\"Nom\", \"PeriodMOD\") values (1, 1)")),
               EQorDatabaseError);
  Fixtures::exec(db(), QStringLiteral("insert into \"on\" (\"Op\", \"Nast\", \"M\") values (0, 'path', 'x')"));
  // M differs between the two rows, so it is the repeated Op and Nast that get the second one
  // refused.
  EXPECT_THROW(Fixtures::exec(db(), QStringLiteral("insert into \"on\" (\"Op\", \"Nast\", \"M\") values (0, 'path', 'y')")),
               EQorDatabaseError);
  QStringList indexes;
  // SQLite keeps the indexes it makes itself for primary and unique keys with a null sql; the
  // condition leaves only those made by a create index statement.
  QSqlQuery q = ExecSql(db(), QStringLiteral("select name from sqlite_master where type = 'index' and sql is not null order by name"));
  while (q.next()) {
    indexes << q.value(0).toString();
  }
  for (const char* name : {"DravoBasic_i1", "EconomActivity_uniq", "EconomActivity_fk1", "EconomActivity_fk2",
                           "Professions_uniq", "Spr73_6_i1", "Spr73_6_Income_i1", "Declr1_2015_i1", "IntraStatS_i1"}) {
    EXPECT_TRUE(indexes.contains(QLatin1String(name))) << name;
  }
}

TEST(ProgramTables, CaseInsensitiveKeysOnCyrillicText)
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("program"));
  ScopedSqlite program(DataFileOf(folder));
  CreateProgramTables(program.db());
  CreateProgramTables(program.db()); // a second call keeps what is there
  EXPECT_EQ(TableColumns(program.db(), QStringLiteral("dosts")),
            QStringList({"Op", "Opname", "Cod", "Dost", "Firma", "CodKey"}));
  EXPECT_EQ(TableColumns(program.db(), QStringLiteral("firmi")), QStringList({"Fir", "Name", "Subdir", "SubdirKey"}));
  EXPECT_EQ(TableColumns(program.db(), QStringLiteral("par")), QStringList({"Firma", "Drugi"}));
  const QString insert = QStringLiteral("insert into \"firmi\" (\"Name\", \"Subdir\", \"SubdirKey\") values (?, ?, ?)");
  // The two companies differ in Name, and their Subdir texts differ in letter case. SQLite's
  // built-in NOCASE folds ASCII letters only, so the clash on Cyrillic has to come from
  // NormalisedKey giving "Данни" and "ДАННИ" one key.
  Fixtures::exec(program.db(), insert, {QStringLiteral("Фирма"), QStringLiteral("Данни"), NormalisedKey(QStringLiteral("Данни"))});
  EXPECT_THROW(Fixtures::exec(program.db(), insert,
                              {QStringLiteral("Друга"), QStringLiteral("ДАННИ"), NormalisedKey(QStringLiteral("ДАННИ"))}),
               EQorDatabaseError);
  // SQLite counts nulls in a unique key as different from each other, so a null key does not make
  // rows without a subfolder collide.
  EXPECT_TRUE(NormalisedKey(QString()).isNull());
}

// The program's tables are made together: when one of them cannot be made
// (a view holds the last table's name), none is left behind.
TEST(ProgramTables, AFailureHalfWayLeavesNoTable)
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("program"));
  ScopedSqlite program(DataFileOf(folder));
  Fixtures::exec(program.db(), QStringLiteral("create view \"par\" as select 1 as \"x\""));
  EXPECT_THROW(CreateProgramTables(program.db()), EQorDatabaseError);
  EXPECT_FALSE(TableExists(program.db(), QStringLiteral("dosts")));
  EXPECT_FALSE(TableExists(program.db(), QStringLiteral("firmi")));
  // With the view gone the same connection is used again, which also shows that the failed call
  // left it fit for a new attempt.
  Fixtures::exec(program.db(), QStringLiteral("drop view \"par\""));
  CreateProgramTables(program.db());
  for (const char* table : {"dosts", "firmi", "par"}) {
    EXPECT_TRUE(TableExists(program.db(), QLatin1String(table))) << table;
  }
}

TEST(Fiddor, CreatedWhenMissing)
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("fiddor"));
  ScopedSqlite company(DataFileOf(folder));
  EnsureFiddorTables(company.db());
  EXPECT_EQ(TableColumns(company.db(), QStringLiteral("Fiddor")), QStringList({"Fiddor", "Op", "Name"}));
  EXPECT_EQ(TableColumns(company.db(), QStringLiteral("Fiddors")),
            QStringList({"Fiddors", "Fiddor", "Name", "Tip", "Nom", "Smset", "Rs", "Nr"}));
  Fixtures::exec(company.db(), QStringLiteral("insert into \"Fiddor\" (\"Op\", \"Name\") values (1, 'a')"));
  // The second call must keep the row inserted above; a table made anew would count 0.
  EnsureFiddorTables(company.db());
  EXPECT_EQ(Fixtures::count(company.db(), QStringLiteral("Fiddor")), 1);
}

} // namespace
