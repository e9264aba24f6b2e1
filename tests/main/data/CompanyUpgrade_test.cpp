/*
 * Takes company data files of older versions through UpgradeCompanySchema and checks the version
 * reached, the columns, the moved rows and the message left by a failing step. A test first builds
 * the old layout, then opens the company through the Upgrade fixture and upgrades over that one
 * connection. The version 1 layout is written out here, later ones come from the shared fixtures.
 * Other cases check the sources of the standard tables: text files shipped with the program, a
 * data file below the program folder, or another company's folder. Messages and the program folder
 * are global, so the fixture resets the session variables around each test.
 */
#include "CompanyFixtures.h"
#include "CompanyUpgrade.h"
#include "StandardData.h"
#include "CompanySchema.h"
#include "QorException.h"
#include "DataModules.h"
#include "GlobalVariablesU.h"
#include "MainServices.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

// Compared as the beginning of QuietProcessingMessage, so the wording and the plain \n inside it
// must match the upgrade's message exactly.
const QString kFailure = QStringLiteral("Модификацията на версията не е извършена успешно!\n"
                                        "Обърнете се за помощ към фирма \"Tesmar\".");

// Gives each test an empty company folder and a separate program folder. No data file is open
// after SetUp: a test calls open() itself, after any fixture that writes the old layout into the
// folder. Until then company is null and db(), version(), row() and column() must not be used.
class Upgrade : public ::testing::Test {
protected:
  void SetUp() override
  {
    ResetSessionVariables();
    // With quiet processing on, the upgrade's messages collect in QuietProcessingMessage, where
    // the tests read them.
    QuietProcessing = true;
    folder = TestSupport::newTempFolder(QStringLiteral("company"));
    InitProgramFolder(TestSupport::newTempFolder(QStringLiteral("program")));
  }
  void TearDown() override
  {
    // Closes the data file before the session variables are put back.
    company.reset();
    ResetSessionVariables();
  }
  QSqlDatabase& open()
  {
    // A second call replaces the connection, so a reference returned earlier must not be used
    // after it.
    company = std::make_unique<ScopedSqlite>(DataFileOf(folder));
    return company->db();
  }
  QSqlDatabase& db() { return company->db(); }
  int version() { return CompanySchemaVersion(db()); }
  // The first row as texts, "null" for a null value.
  QStringList row(const QString& sql)
  {
    QSqlQuery q = ExecSql(db(), sql);
    QStringList result;
    // Only the first row is read; a select that finds nothing gives an empty list, which fails a
    // comparison with expected values instead of crashing it.
    if (q.next()) {
      for (int i = 0; i < q.record().count(); ++i) {
        // The word keeps a null apart from an empty text, which toString() alone would not.
        result << (q.value(i).isNull() ? QStringLiteral("null") : q.value(i).toString());
      }
    }
    return result;
  }
  QStringList column(const QString& sql) { return Fixtures::column(db(), sql); }
  // Every table of the current schema is there with exactly its columns;
  // InAnyOrder lists the tables whose added fields come last.
  void expectCurrentSchema(const QStringList& inAnyOrder = {})
  {
    // A failed ASSERT leaves only this helper, not the test that called it; the statements after
    // the call still run.
    for (const auto& [table, names] : Fixtures::expectedColumns()) {
      SCOPED_TRACE(table.toStdString());
      ASSERT_TRUE(TableExists(db(), table));
      QStringList actual = TableColumns(db(), table);
      QStringList expected = names.split(QLatin1Char(' '));
      // A column added by alter table goes to the end, while a newly created table has it at its
      // place in the schema. For the listed tables only the set of columns is therefore compared.
      if (inAnyOrder.contains(table)) {
        actual.sort();
        expected.sort();
      }
      EXPECT_EQ(actual, expected);
    }
  }

  QString folder;
  std::unique_ptr<ScopedSqlite> company;
};

// The oldest layout: Declaration 1 rows with yes/no texts, the archive of
// sent batches, and the minimum-income tables without periods.
void buildVersion1(QSqlDatabase& db, bool withMinOsigDoh)
{
  using Fixtures::exec;
  // The small tables are made from the program's own definitions. DravoBasic stops at the column
  // Iztochnik, so the upgrade has to add the remaining ones, and in the schema's order, since no
  // test lists this table among those compared in any order.
  CreateCompanyTable(db, QStringLiteral("ver"));
  exec(db, QStringLiteral("insert into \"ver\" values (1)"));
  for (const char* t : {"on", "opt", "IDKontrl"}) {
    CreateCompanyTable(db, QLatin1String(t));
  }
  CreateCompanyTableUpTo(db, QStringLiteral("DravoBasic"), QStringLiteral("Iztochnik"));
  exec(db, QStringLiteral("create table \"DravoVLBas\" (\"Group\" INTEGER, \"My\" VARCHAR(2), \"Gody\" INTEGER, "
                          "\"EGN\" VARCHAR(10), \"F__EGNxLNCH\" VARCHAR(2), \"F__EGNxLNCH__1\" VARCHAR(2), "
                          "\"Korekcija\" VARCHAR(2), \"Familija__po__pasport\" VARCHAR(25))"));
  const QString basic = QStringLiteral("insert into \"DravoBasic\" (\"My\", \"Gody\", \"EGN\", \"F__EGNxLNCH\", "
                                       "\"F__EGNxLNCH__1\", \"Korekcija\") values (?, ?, ?, ?, ?, ?)");
  // The first row spells yes in three letter cases, which must all count as yes: 2 in the two
  // EGNxLNCH fields, 1 in Korekcija. The second holds "не", a null and the unknown text "x", which
  // must all become 0.
  exec(db, basic, {"01", 2003, "7501010010", "да", "Да", "ДА"});
  exec(db, basic, {"02", 2003, "7501010010", "не", QVariant(), "x"});
  const QString archive = QStringLiteral("insert into \"DravoVLBas\" values (?, ?, ?, ?, ?, ?, ?, ?)");
  // The groups 5, 7 and 9 leave gaps, so the export numbers 1, 2 and 3 can only come from
  // renumbering. Group 5 has months 03 and 11 of 2001 and so gets the date 2001-11-01; group 7 has
  // its month as "1", without the leading zero, and must still give 2002-01-01.
  exec(db, archive, {5, "03", 2001, "6101010001", "да", "не", "не", "Иванов"});
  exec(db, archive, {5, "11", 2001, "6101010002", "не", "да", "да", "Петров"});
  exec(db, archive, {7, "1", 2002, "6101010003", "не", "не", "не", "Георгиев"});
  exec(db, archive, {9, "12", 2002, "6101010004", "ДА", "не", "не", "Димитров"});
  // Without these three tables the upgrade has to find the minimum-income data elsewhere or create
  // the tables empty; with them it has to give the existing rows a period.
  if (withMinOsigDoh) {
    exec(db, QStringLiteral("create table \"MinOsigDoh\" (\"MinOsigDoh\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Nom\" INTEGER, "
                            "\"Name\" VARCHAR(200), \"P1\" FLOAT, \"P2\" FLOAT, \"P3\" FLOAT, \"P4\" FLOAT, \"P5\" FLOAT, "
                            "\"P6\" FLOAT, \"P7\" FLOAT, \"P8\" FLOAT, \"P9\" FLOAT)"));
    exec(db, QStringLiteral("create table \"EconomActivity\" (\"EconomActivity\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "\"MinOsigDoh\" INTEGER, \"Code\" VARCHAR(4), \"Name\" VARCHAR(200))"));
    exec(db, QStringLiteral("create table \"Professions\" (\"Professions\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "\"Code\" VARCHAR(4), \"Name\" VARCHAR(200))"));
    exec(db, QStringLiteral("insert into \"MinOsigDoh\" (\"Nom\", \"Name\", \"P1\") values (4, 'Селско стопанство', 240)"));
    // MinOsigDoh 1 is the key the row inserted just above receives, as the first in its
    // auto-increment table.
    exec(db, QStringLiteral("insert into \"EconomActivity\" (\"MinOsigDoh\", \"Code\", \"Name\") values (1, '0111', 'Зърно')"));
    exec(db, QStringLiteral("insert into \"Professions\" (\"Code\", \"Name\") values ('2411', 'Счетоводител')"));
    exec(db, QStringLiteral("insert into \"Professions\" (\"Code\", \"Name\") values ('3433', 'Счетоводител, оперативен')"));
  }
}

TEST_F(Upgrade, FromVersion1MovesTheDataAsEachStepSays)
{
  // The path must be in the settings file before the upgrade runs, because the upgrade reads it
  // there and writes it into the company's table "on".
  ASSERT_TRUE(WriteIniString(HarvaneIniPath(), QStringLiteral("FilePath"), QStringLiteral("Path"), QStringLiteral("/srv/износ")));
  buildVersion1(open(), true);
  ASSERT_TRUE(UpgradeCompanySchema(db()));
  EXPECT_EQ(QuietProcessingMessage, QString());
  EXPECT_EQ(version(), 26);
  // These two tables existed before and had columns added at their end. Professions existed too
  // but is not listed, so its columns must come out in the schema's own order.
  expectCurrentSchema({QStringLiteral("MinOsigDoh"), QStringLiteral("EconomActivity")});

  // Current rows: yes/no texts become codes, Status 0.
  EXPECT_EQ(row(QStringLiteral("select \"F__EGNxLNCH\", \"F__EGNxLNCH__1\", \"Korekcija\", \"Status\", \"ExportNo\" "
                               "from \"DravoBasic\" where \"My\" = '01'")),
            QStringList({"2", "2", "1", "0", "null"}));
  EXPECT_EQ(row(QStringLiteral("select \"F__EGNxLNCH\", \"F__EGNxLNCH__1\", \"Korekcija\", \"Status\" "
                               "from \"DravoBasic\" where \"My\" = '02'")),
            QStringList({"0", "0", "0", "0"}));
  // The archive becomes accepted batches numbered by group, dated by their latest month.
  EXPECT_EQ(column(QStringLiteral("select \"ExportNo\" || ':' || \"Status\" || ':' || \"DateIzp\" || ':' || \"EGN\" || ':' || "
                                  "\"F__EGNxLNCH\" || \"F__EGNxLNCH__1\" || \"Korekcija\" || ':' || \"Familija__po__pasport\" "
                                  "from \"DravoBasic\" where \"Status\" = 2 order by \"DravoBasic\"")),
            QStringList({"1:2:2001-11-01:6101010001:200:Иванов", "1:2:2001-11-01:6101010002:021:Петров",
                         "2:2:2002-01-01:6101010003:000:Георгиев", "3:2:2002-12-01:6101010004:200:Димитров"}));

  // One period from 1 January 2003 for every minimum-income row.
  EXPECT_EQ(column(QStringLiteral("select \"PeriodMOD\" || ':' || \"FromDate\" from \"PeriodMOD\"")), QStringList({"1:2003-01-01"}));
  // Each old row must carry the key of the single period created above: "1:2411" is period 1, code
  // 2411.
  EXPECT_EQ(column(QStringLiteral("select \"PeriodMOD\" || ':' || \"Code\" || ':' || \"Name\" from \"Professions\" order by \"Code\"")),
            QStringList({"1:2411:Счетоводител", "1:3433:Счетоводител, оперативен"}));
  EXPECT_EQ(column(QStringLiteral("select \"PeriodMOD\" || ':' || \"Nom\" from \"MinOsigDoh\"")), QStringList({"1:4"}));
  EXPECT_EQ(column(QStringLiteral("select \"PeriodMOD\" || ':' || \"Code\" from \"EconomActivity\"")), QStringList({"1:0111"}));
  // The export folder moved from the settings file into the company.
  EXPECT_EQ(column(QStringLiteral("select \"M\" from \"on\" where \"Op\" = 0 and \"Nast\" = 'path'")), QStringList({"/srv/износ"}));
  EXPECT_EQ(Fixtures::count(db(), QStringLiteral("TPDravo")), 28);

  // A second opening changes nothing.
  const int rows = Fixtures::count(db(), QStringLiteral("DravoBasic"));
  // If the archive were taken over again, the four sent rows would be added once more and the
  // count would grow from 6 to 10.
  EXPECT_TRUE(UpgradeCompanySchema(db()));
  EXPECT_EQ(Fixtures::count(db(), QStringLiteral("DravoBasic")), rows);
  EXPECT_EQ(Fixtures::count(db(), QStringLiteral("PeriodMOD")), 1);
}

TEST_F(Upgrade, FromVersion1TakesTheStandardTablesWhenTheCompanyHasNone)
{
  const QString standard = ProgramFolder + QStringLiteral("/StandartData/MinOsigDohDravo");
  ASSERT_TRUE(ForceFolderPath(standard));
  {
    ScopedSqlite source(DataFileOf(standard));
    buildVersion1(source.db(), true);
    // The version 1 builder also makes tables that do not belong in a standard file. Dropping them
    // leaves the three minimum-income tables, still without periods, as the only source.
    for (const char* t : {"ver", "on", "opt", "IDKontrl", "DravoBasic", "DravoVLBas"}) {
      Fixtures::exec(source.db(), QStringLiteral("drop table %1").arg(QuoteIdent(QLatin1String(t))));
    }
  }
  // The company itself lacks the three tables, so the rows found after the upgrade can only have
  // come from the standard folder.
  buildVersion1(open(), false);
  ASSERT_TRUE(UpgradeCompanySchema(db()));
  EXPECT_EQ(version(), 26);
  // The tables copied from the standard file have the old layout too, so their added columns stand
  // last, as in the case before.
  expectCurrentSchema({QStringLiteral("MinOsigDoh"), QStringLiteral("EconomActivity")});
  // The leading 1 shows that the period is given to the rows after they were copied; the source
  // has no PeriodMOD column.
  EXPECT_EQ(column(QStringLiteral("select \"PeriodMOD\" || ':' || \"Code\" from \"Professions\" order by \"Code\"")),
            QStringList({"1:2411", "1:3433"}));
  EXPECT_EQ(column(QStringLiteral("select \"PeriodMOD\" || ':' || \"Code\" from \"EconomActivity\"")), QStringList({"1:0111"}));
}

TEST_F(Upgrade, FromVersion1WithoutStandardTablesInTheProgramFolderStillReachesTheCurrentSchema)
{
  buildVersion1(open(), false);
  // Guards the premise: with a standard folder present this would repeat the previous case.
  ASSERT_FALSE(QFileInfo::exists(ProgramFolder + QStringLiteral("/StandartData/MinOsigDohDravo")));
  ASSERT_TRUE(UpgradeCompanySchema(db()));
  EXPECT_EQ(version(), 26);
  // No table is exempt from the column order here, because the missing ones are created directly
  // in their current form.
  expectCurrentSchema();
  // The absence of a standard folder is not an error and must leave no message.
  EXPECT_EQ(QuietProcessingMessage, QString());
}

TEST_F(Upgrade, ShippedStandardRowsGoIntoTablesOfTheProgramsSchema)
{
  const QString shipped = TestSupport::newTempFolder(QStringLiteral("shipped"));
  // A failed ASSERT leaves only the lambda. The file is closed, and its text written out, when f
  // goes at the end of each call, before the loader reads the folder.
  auto write = [&](const char* name, const QByteArray& text) {
    QFile f(shipped + QLatin1Char('/') + QLatin1String(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  // Mixes a CRLF with LF line ends and leaves the name of 3433 empty: the line end must not stick
  // to "Счетоводител", and the empty field must arrive as null.
  write("Professions.tsv", "Code\tName\r\n2411\tСчетоводител\n3433\t\n");
  write("MinOsigDoh.tsv", "Nom\tName\tP1\n4\tСелско стопанство\t240\n");
  open();
  // The file is new and holds no tables. EconomActivity has no text file in the folder, yet it is
  // created, empty, and counts as made in the returned list.
  EXPECT_EQ(LoadStandardTables(db(), shipped, {QStringLiteral("Professions"), QStringLiteral("MinOsigDoh"),
                                               QStringLiteral("EconomActivity")}),
            QStringList({QStringLiteral("Professions"), QStringLiteral("MinOsigDoh"), QStringLiteral("EconomActivity")}));
  EXPECT_EQ(column(QStringLiteral("select \"Code\" || ':' || coalesce(\"Name\", 'null') from \"Professions\" order by 1")),
            QStringList({"2411:Счетоводител", "3433:null"}));
  // P1 is a number column, so the text 240 is stored as a real number and joins into the result as
  // "240.0".
  EXPECT_EQ(column(QStringLiteral("select \"Nom\" || ':' || \"P1\" from \"MinOsigDoh\"")), QStringList({"4:240.0"}));
  EXPECT_EQ(Fixtures::count(db(), QStringLiteral("EconomActivity")), 0);
  // A table that exists already is left alone.
  EXPECT_TRUE(LoadStandardTables(db(), shipped, {QStringLiteral("Professions")}).isEmpty());
  // The returned list names only the tables made by this call, so it is empty here and the two
  // rows are neither doubled nor replaced.
  EXPECT_EQ(Fixtures::count(db(), QStringLiteral("Professions")), 2);

  // A column the schema's table lacks refuses the file (no statement of the file is ever run).
  write("Obl.tsv", "Name\tKod\tDrop\nx\t1\ty\n");
  // Name and Kod are columns of Obl, Drop is not. The unknown heading must end the load with an
  // exception instead of being skipped.
  EXPECT_THROW(LoadStandardTables(db(), shipped, {QStringLiteral("Obl")}), EQorException);
}

TEST(StandardTables, TheShippedFilesLieBesideTheProgramAndFitTheSchema)
{
  for (const char* table : {"MinOsigDoh", "EconomActivity", "Professions"}) {
    SCOPED_TRACE(table);
    QFile f(ShippedStandardFolder(QStringLiteral("MinOsigDohDravo")) + QLatin1Char('/') + QLatin1String(table) +
            QStringLiteral(".tsv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the heading line is read; trimmed() takes off its line end, which would otherwise
    // become part of the last column's name.
    const QStringList header = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char('\t'));
    const QStringList known = TableFieldNames(*FindCompanyTableDef(QLatin1String(table)));
    // The file may leave columns of the table out, but each one it names must exist in the schema,
    // or loading it would throw as in the case before.
    for (const QString& c : header) {
      EXPECT_TRUE(known.contains(c)) << c.toStdString();
    }
  }
}

// Runs one test body for each starting version listed below, on top of the Upgrade fixture's
// folders and helpers.
class UpgradeFrom : public Upgrade, public ::testing::WithParamInterface<int> {};

TEST_P(UpgradeFrom, ReachesTheCurrentSchema)
{
  Fixtures::buildCompanyAt(folder, GetParam());
  open();
  // Makes sure the built file really is at the wanted version; one already at 26 would pass the
  // rest without a single step being tested.
  ASSERT_EQ(version(), GetParam());
  ASSERT_TRUE(UpgradeCompanySchema(db()));
  EXPECT_EQ(version(), 26);
  expectCurrentSchema();
}

// The function at the end names each instance, for example "Version6". GoogleTest needs these
// names to be unique and made of letters, digits and underscores, so a version may appear only
// once. A version added here must also be one that buildCompanyAt can make.
INSTANTIATE_TEST_SUITE_P(Versions, UpgradeFrom, ::testing::Values(6, 7, 11, 13, 15, 18, 19, 20, 22, 25),
                         [](const ::testing::TestParamInfo<int>& info) { return "Version" + std::to_string(info.param); });

TEST_F(Upgrade, FromVersion6SetsTheKindOfImportDefinitions)
{
  Fixtures::buildCompanyAt(folder, 6);
  open();
  // The row is inserted without a Tip; the upgrade must set it to 1 on rows that already exist.
  Fixtures::exec(db(), QStringLiteral("insert into \"Import\" (\"Name\", \"FileName\", \"DosWin\") values ('Заплати', 'a.txt', 1)"));
  ASSERT_TRUE(UpgradeCompanySchema(db()));
  EXPECT_EQ(column(QStringLiteral("select \"Tip\" from \"Import\"")), QStringList({"1"}));
}

TEST_F(Upgrade, FromVersion20RefillsTheTerritorialDivisions)
{
  Fixtures::buildCompanyAt(folder, 20);
  open();
  // Kod 99 is not among the 28 divisions. If the upgrade only added rows, this one would survive
  // and the count would be above 28.
  Fixtures::exec(db(), QStringLiteral("insert into \"TPDravo\" (\"Kod\", \"Name\") values ('99', 'Стара')"));
  ASSERT_TRUE(UpgradeCompanySchema(db()));
  EXPECT_EQ(Fixtures::count(db(), QStringLiteral("TPDravo")), 28);
  EXPECT_EQ(column(QStringLiteral("select \"Name\" from \"TPDravo\" where \"Kod\" = '99'")), QStringList());
}

// Version 15 with benefit rows: step 16 moves the return-to-work date one
// day back, step 18 sets the send type.
void insertCompensRows(const QSqlDatabase& db)
{
  const QString insert = QStringLiteral("insert into \"Compens\" (\"PplEGN\", \"ToWorkDay\", \"ToWorkMonth\", \"ToWorkYear\") "
                                        "values (?, ?, ?, ?)");
  // Four cases for moving back one day: 1 March 2015 becomes 28 February, 1 January 2016 becomes
  // 31 December 2015, and 31 February and the date without a day are no dates and stay as they
  // are.
  Fixtures::exec(db, insert, {"1", 1, 3, 2015});
  Fixtures::exec(db, insert, {"2", 31, 2, 2015});
  Fixtures::exec(db, insert, {"3", QVariant(), 3, 2015});
  Fixtures::exec(db, insert, {"4", 1, 1, 2016});
}

// The return dates after exactly one move, as day, month and year; the null day of row 3 shows as
// an empty text. A second move would turn 28.2.2015 into 27.2.2015, so comparing with this list
// again also proves that the step did not repeat.
const QStringList kMovedDates{"1:28.2.2015", "2:31.2.2015", "3:.3.2015", "4:31.12.2015"};

TEST_F(Upgrade, FromVersion15MovesReturnDatesOnce)
{
  Fixtures::buildCompanyAt(folder, 15);
  open();
  insertCompensRows(db());
  ASSERT_TRUE(UpgradeCompanySchema(db()));
  const QString dates = QStringLiteral("select \"PplEGN\" || ':' || ifnull(\"ToWorkDay\", '') || '.' || \"ToWorkMonth\" || '.' || "
                                       "\"ToWorkYear\" from \"Compens\" order by \"PplEGN\"");
  EXPECT_EQ(column(dates), kMovedDates);
  // One distinct value means that every row got the send type, including those whose date stayed
  // unchanged.
  EXPECT_EQ(column(QStringLiteral("select distinct \"SendType\" from \"Compens\"")), QStringList({"1"}));
  EXPECT_TRUE(UpgradeCompanySchema(db()));
  EXPECT_EQ(column(dates), kMovedDates);
}

TEST_F(Upgrade, ALateFailureKeepsTheDoneStepsAndTheRerunGoesOnFromThere)
{
  Fixtures::buildCompanyAt(folder, 15);
  open();
  insertCompensRows(db());
  // Step 18 cannot create Declr1_2015 while a view holds the name.
  Fixtures::exec(db(), QStringLiteral("create view \"Declr1_2015\" as select 1 as \"x\""));
  EXPECT_FALSE(UpgradeCompanySchema(db()));
  EXPECT_TRUE(QuietProcessingMessage.startsWith(kFailure)) << QuietProcessingMessage.toStdString();
  // The version number names the step that runs next: step 17 was completed and raised it to 18,
  // and step 18 did not get to raise it further.
  EXPECT_EQ(version(), 18);
  // Steps 15 to 17 stay done; step 18 left nothing behind.
  EXPECT_TRUE(FieldExists(db(), QStringLiteral("Compens"), QStringLiteral("Pril15Info")));
  // The send type column belongs to the failed step, so its absence shows that the step is undone
  // as a whole and not only at the statement that failed.
  EXPECT_FALSE(FieldExists(db(), QStringLiteral("Compens"), QStringLiteral("SendType")));
  const QString dates = QStringLiteral("select \"PplEGN\" || ':' || ifnull(\"ToWorkDay\", '') || '.' || \"ToWorkMonth\" || '.' || "
                                       "\"ToWorkYear\" from \"Compens\" order by \"PplEGN\"");
  EXPECT_EQ(column(dates), kMovedDates);

  Fixtures::exec(db(), QStringLiteral("drop view \"Declr1_2015\""));
  // The failure text of the first run would otherwise still be there and break the check for an
  // empty message after the rerun.
  QuietProcessingMessage.clear();
  ASSERT_TRUE(UpgradeCompanySchema(db()));
  EXPECT_EQ(QuietProcessingMessage, QString());
  EXPECT_EQ(version(), 26);
  expectCurrentSchema();
  // Step 16 did not run a second time.
  EXPECT_EQ(column(dates), kMovedDates);
}

TEST_F(Upgrade, AFailureInTheLastStepShowsTheErrorFirst)
{
  Fixtures::buildCompanyAt(folder, 25);
  open();
  // SQLite keeps tables and views under one set of names, so the view makes the step from 25 to 26
  // fail when it creates its table Spr73_6.
  Fixtures::exec(db(), QStringLiteral("create view \"Spr73_6\" as select 1 as \"x\""));
  EXPECT_FALSE(UpgradeCompanySchema(db()));
  // The parts of the message are joined with \r\n, while the failure text has a bare \n inside, so
  // that text stays in one piece here.
  const QStringList lines = QuietProcessingMessage.split(QStringLiteral("\r\n"));
  // ASSERT, not EXPECT, since the lines below index the first two entries.
  ASSERT_GE(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Грешка: "))) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Модификацията на версията не е извършена успешно!")));
  EXPECT_EQ(version(), 25);
  // Another table of the same step must not be left behind, or the rerun below would meet it.
  EXPECT_FALSE(TableExists(db(), QStringLiteral("Spr73_6_Period")));
  Fixtures::exec(db(), QStringLiteral("drop view \"Spr73_6\""));
  EXPECT_TRUE(UpgradeCompanySchema(db()));
  EXPECT_EQ(version(), 26);
}

TEST_F(Upgrade, AVersionTableWithoutARowFailsAtOnce)
{
  Fixtures::buildCompanyAt(folder, 10);
  open();
  Fixtures::exec(db(), QStringLiteral("delete from \"ver\""));
  // Taken after the row is deleted and before the upgrade, so that an equal list afterwards shows
  // that no step created or dropped a table.
  const QStringList before = Fixtures::tablesOf(db());
  EXPECT_FALSE(UpgradeCompanySchema(db()));
  EXPECT_TRUE(QuietProcessingMessage.startsWith(kFailure));
  EXPECT_EQ(Fixtures::tablesOf(db()), before);
  // The upgrade must not invent a version by inserting a row of its own.
  EXPECT_EQ(Fixtures::count(db(), QStringLiteral("ver")), 0);
}

TEST_F(Upgrade, AMissingVersionTableIsCreatedAndReportsFailure)
{
  open();
  // The file has a company table but no "ver", so its version cannot be told. The call still fails
  // although it creates the table: the version then reads 0.
  CreateCompanyTable(db(), QStringLiteral("on"));
  EXPECT_FALSE(UpgradeCompanySchema(db()));
  EXPECT_TRUE(TableExists(db(), QStringLiteral("ver")));
  EXPECT_EQ(version(), 0);
}

TEST(CopyBasicTables, CopiesTheFourTablesAndReportsAMissingOne)
{
  const QString source = TestSupport::newTempFolder(QStringLiteral("payroll"));
  const QString target = TestSupport::newTempFolder(QStringLiteral("company"));
  {
    // The block closes both files before CopyBasicTables is called, which is given only the
    // folders.
    ScopedSqlite company(DataFileOf(target));
    CreateCompanyTables(company.db());
    ScopedSqlite payroll(DataFileOf(source));
    for (const char* t : {"PeriodMOD", "Professions", "MinOsigDoh"}) {
      CreateCompanyTable(payroll.db(), QLatin1String(t));
    }
    Fixtures::exec(payroll.db(), QStringLiteral("insert into \"PeriodMOD\" (\"FromDate\") values ('2020-01-01')"));
    Fixtures::exec(payroll.db(), QStringLiteral("insert into \"Professions\" (\"PeriodMOD\", \"Code\") values (1, '2411')"));
    // This row tells the two copies below apart: it stays while the source has no EconomActivity
    // table and goes once the source has an empty one, because a copy replaces the rows of the
    // target.
    Fixtures::exec(company.db(), QStringLiteral("insert into \"EconomActivity\" (\"Code\") values ('0111')"));
  }
  EXPECT_FALSE(CopyBasicTables(source, target)); // EconomActivity is missing there
  {
    ScopedSqlite company(DataFileOf(target));
    EXPECT_EQ(SqlScalar(company.db(), QStringLiteral("select \"FromDate\" from \"PeriodMOD\"")).toString(), QStringLiteral("2020-01-01"));
    // The missing fourth table makes the result false but does not hold back the tables that are
    // there.
    EXPECT_EQ(Fixtures::count(company.db(), QStringLiteral("Professions")), 1);
    EXPECT_EQ(Fixtures::count(company.db(), QStringLiteral("EconomActivity")), 1);
    ScopedSqlite payroll(DataFileOf(source));
    CreateCompanyTable(payroll.db(), QStringLiteral("EconomActivity"));
  }
  EXPECT_TRUE(CopyBasicTables(source, target));
  ScopedSqlite company(DataFileOf(target));
  EXPECT_EQ(Fixtures::count(company.db(), QStringLiteral("EconomActivity")), 0);
  // A source folder without any data in it also counts as a failure.
  EXPECT_FALSE(CopyBasicTables(TestSupport::newTempFolder(QStringLiteral("empty")), target));
}

} // namespace

namespace {

TEST(StandardTables, ControlTablesCopiedIntoANewCompany)
{
  // Must come first, because the folders used below are taken from ProgramFolder.
  InitProgramFolder(TestSupport::newTempFolder(QStringLiteral("program")));
  const QString standard = StandardControlTableFolder();
  ASSERT_TRUE(ForceFolderPath(standard));
  {
    ScopedSqlite source(DataFileOf(standard));
    CreateCompanyTable(source.db(), QStringLiteral("IDKontrl"));
    Fixtures::exec(source.db(), QStringLiteral("insert into \"IDKontrl\" (\"Year\", \"EGN\") values (2014, '01'), (2015, '02')"));
  }
  ASSERT_TRUE(ForceFolderPath(ProgramFolder + QStringLiteral("/d7")));
  {
    ScopedSqlite company(DataFileOf(ProgramFolder + QStringLiteral("/d7")));
    CreateCompanyTables(company.db());
  }
  CopyStandardControlTable(QStringLiteral("d7"));
  CopyStandardControlTable(QStringLiteral("../d7")); // not a company folder name: nothing
  CopyStandardMinOsigDoh(QStringLiteral("d7"));       // no standard folder: nothing
  ScopedSqlite company(DataFileOf(ProgramFolder + QStringLiteral("/d7")));
  // Year and EGN are joined into one text, so 2014 with '01' reads "201401".
  EXPECT_EQ(Fixtures::column(company.db(), QStringLiteral("select \"Year\" || \"EGN\" from \"IDKontrl\" order by 1")),
            QStringList({"201401", "201502"}));
  // The copy brings in rows of the control table only; the company's version stays as it was
  // created.
  EXPECT_EQ(CompanySchemaVersion(company.db()), 26);
  // Had "../d7" been accepted, it would have led to a folder beside the program folder.
  EXPECT_FALSE(QFileInfo::exists(ProgramFolder + QStringLiteral("/../d7")));
}

} // namespace

namespace {

// A standard file may hold any table with any definition: only the reference
// tables are taken, with this program's own definitions; a company table of
// the same name as one in the file keeps its rows.
TEST(StandardTables, OnlyReferenceTablesWithTheProgramsOwnDefinitions)
{
  InitProgramFolder(TestSupport::newTempFolder(QStringLiteral("program")));
  const QString standard = StandardControlTableFolder();
  ASSERT_TRUE(ForceFolderPath(standard));
  {
    ScopedSqlite source(DataFileOf(standard));
    // Tables of these two names also exist in the company, with other columns. Taking them from
    // the file would replace or mix the company's own rows, which the counts at the end would
    // show.
    Fixtures::exec(source.db(), QStringLiteral("create table \"Declr1_2015\" (\"ID\" integer)"));
    Fixtures::exec(source.db(), QStringLiteral("create table \"Employer\" (\"Bulstat\" text)"));
    Fixtures::exec(source.db(), QStringLiteral("insert into \"Employer\" values ('999999999')"));
    // A reference table with a foreign definition: an extra column, a
    // missing one, and an index and a trigger of its own.
    Fixtures::exec(source.db(), QStringLiteral("create table \"IDKontrl\" (\"Year\" integer, \"EGN\" text, \"Evil\" text)"));
    Fixtures::exec(source.db(), QStringLiteral("create index \"evil_idx\" on \"IDKontrl\" (\"Evil\")"));
    Fixtures::exec(source.db(), QStringLiteral("insert into \"IDKontrl\" values (2015, '02', 'x')"));
    // The trigger is made after the row is inserted, so it does not empty the source. Carried over
    // into the company, it would delete the rows there as soon as one was inserted.
    Fixtures::exec(source.db(), QStringLiteral("create trigger \"evil_trg\" after insert on \"IDKontrl\" begin "
                                               "delete from \"IDKontrl\"; end"));
  }
  const QString company = ProgramFolder + QStringLiteral("/d8");
  ASSERT_TRUE(ForceFolderPath(company));
  QStringList ownColumns;
  {
    ScopedSqlite data(DataFileOf(company));
    CreateCompanyTables(data.db());
    Fixtures::exec(data.db(), QStringLiteral("insert into \"Declr1_2015\" (\"Status\", \"ExportNo\") values (0, 0)"));
    Fixtures::exec(data.db(), QStringLiteral("insert into \"Employer\" (\"Bulstat\") values ('123456786')"));
    // Remembered before the copy, as the company's columns must be the same afterwards.
    ownColumns = TableColumns(data.db(), QStringLiteral("IDKontrl"));
  }
  CopyStandardControlTable(QStringLiteral("d8"));
  ScopedSqlite data(DataFileOf(company));
  EXPECT_EQ(Fixtures::count(data.db(), QStringLiteral("Declr1_2015")), 1);
  EXPECT_EQ(Fixtures::column(data.db(), QStringLiteral("select \"Bulstat\" from \"Employer\"")), QStringList{"123456786"});
  EXPECT_EQ(TableColumns(data.db(), QStringLiteral("IDKontrl")), ownColumns);
  // The year and number of the foreign row arrive, while its extra third column has no place in
  // the company's table and is dropped.
  EXPECT_EQ(Fixtures::column(data.db(), QStringLiteral("select \"Year\" || \"EGN\" from \"IDKontrl\"")), QStringList{"201502"});
  // Counts entries of every kind in the schema, so neither the index nor the trigger of the source
  // may have come along.
  EXPECT_EQ(SqlScalar(data.db(), QStringLiteral("select count(*) from sqlite_master where name like 'evil%'")).toInt(), 0);
}

} // namespace
