/*
 * Checks the non-visual side of the reference tables against SQLite files in temporary folders.
 * Tree building is tested on plain row lists, period copying and deleting on a small company
 * database, and the import on an installation folder with a program folder inside it. The import
 * cases replace the folder question and the chooser with callbacks, so control returns to the test
 * where a user would answer. These cases depend on shared session variables such as ProgramFolder
 * and CompanySubfolder, which must be set before the import is called and reset afterwards.
 */
#include "ReferenceTables.h"

#include "CompanyFixtures.h"

#include "CompanySchema.h"
#include "DataModules.h"
#include "GlobalVariablesU.h"
#include "SqlHelpers.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Ids are incremented before use, so the first code gets 101, the second 102 and so on. Tests can
// thus tell a row id from a list index.
QList<CodeTreeRow> rows(const QStringList& codes)
{
  QList<CodeTreeRow> list;
  int id = 100;
  for (const QString& c : codes) {
    list.append(CodeTreeRow{++id, c, QStringLiteral("Име ") + c});
  }
  return list;
}

// "child>parent" for every node but the root.
QStringList links(const QList<CodeTreeNode>& nodes)
{
  QStringList result;
  // Starts at 1 because the root at index 0 has no parent to print. The parent member is an index
  // into the same list, not a row id.
  for (int i = 1; i < nodes.size(); ++i) {
    result << nodes[i].code + QLatin1Char('>') + nodes[nodes[i].parent].code;
  }
  return result;
}

TEST(CodeTrees, EconomicActivitiesHangUnderTheCodeLessItsLastCharacter)
{
  // Six codes give seven nodes, since the root is added in front. "0111" is the third code, so it
  // has id 103 and sits at index 3.
  const QList<CodeTreeNode> tree = BuildEconomActivityTree(rows({"01", "011", "0111", "0112", "02", "021"}));
  ASSERT_EQ(tree.size(), 7);
  EXPECT_EQ(tree[0].text, QStringLiteral("Икономически дейности"));
  EXPECT_EQ(tree[0].code, QStringLiteral("0"));
  EXPECT_EQ(links(tree), QStringList({"01>0", "011>01", "0111>011", "0112>011", "02>0", "021>02"}));
  EXPECT_EQ(tree[3].text, QStringLiteral("0111   Име 0111"));
  EXPECT_EQ(tree[3].id, 103);
  // The search takes a row id and returns a list index, with -1 when no node has that id.
  EXPECT_EQ(FindCodeTreeNode(tree, 103), 3);
  EXPECT_EQ(FindCodeTreeNode(tree, 7), -1);
}

TEST(CodeTrees, ProfessionsHangUnderTheLongestPrefixOnThePath)
{
  // Codes may skip levels here. "24120001" has no six-digit ancestor and goes under "2412", "3433"
  // has no "34" and goes under "3", and "7777" matches nothing and goes under the root. "2412"
  // also follows a deeper branch, so the builder has to climb back to "24".
  const QList<CodeTreeNode> tree =
      BuildProfessionTree(rows({"2", "24", "2411", "241101", "2412", "24120001", "3", "3433", "7777"}));
  EXPECT_EQ(tree[0].text, QStringLiteral("Професии"));
  EXPECT_EQ(links(tree), QStringList({"2>0", "24>2", "2411>24", "241101>2411", "2412>24", "24120001>2412", "3>0", "3433>3",
                                      "7777>0"}));
}

TEST(CodeTrees, LoadedFromTheTableOfAPeriodInCodeOrder)
{
  ScopedSqlite company(DataFileOf(TestSupport::newTempFolder()));
  CreateCompanyTables(company.db());
  ExecSql(company.db(), QStringLiteral("insert into \"EconomActivity\" (\"PeriodMOD\", \"Code\", \"Name\") values "
                                       "(1, '011', 'б'), (1, '01', 'а'), (2, '02', 'в')"));
  // The rows were inserted with '011' before '01', so the expected order has to come from sorting
  // by code. The '02' row belongs to period 2 and must be left out.
  const QList<CodeTreeRow> loaded = LoadCodeTreeRows(company.db(), QStringLiteral("EconomActivity"), 1);
  ASSERT_EQ(loaded.size(), 2);
  EXPECT_EQ(loaded[0].code, QStringLiteral("01"));
  EXPECT_EQ(loaded[1].name, QStringLiteral("б"));
  EXPECT_TRUE(LoadCodeTreeRows(company.db(), QStringLiteral("Professions"), 1).isEmpty());
}

// One period with two income rows, three activities split 2 to 1 between them, and one profession.
// The split lets the tests see whether activities stay with the right income row.
class Periods : public ::testing::Test {
protected:
  void SetUp() override
  {
    company = std::make_unique<ScopedSqlite>(DataFileOf(TestSupport::newTempFolder()));
    CreateCompanyTables(db());
    exec(QStringLiteral("insert into \"PeriodMOD\" (\"FromDate\", \"Comment\") values ('2015-01-01', 'Основен')"));
    // No MinOsigDoh key is given, so the fresh table numbers the rows 1 and 2. The activities
    // inserted next refer to those keys.
    exec(QStringLiteral("insert into \"MinOsigDoh\" (\"Nom\", \"PeriodMOD\", \"Name\", \"P1\", \"P9\") values "
                        "(1, 1, 'Първа', 380, 900), (2, 1, 'Втора', 400, 950)"));
    exec(QStringLiteral("insert into \"EconomActivity\" (\"MinOsigDoh\", \"PeriodMOD\", \"Code\", \"Name\") values "
                        "(1, 1, '0111', 'а'), (1, 1, '0112', 'б'), (2, 1, '0210', 'в')"));
    exec(QStringLiteral("insert into \"Professions\" (\"PeriodMOD\", \"Code\", \"Name\") values (1, '2411', 'Счетоводител')"));
  }
  QSqlDatabase& db() { return company->db(); }
  void exec(const QString& sql) { ExecSql(db(), sql); }
  QStringList column(const QString& sql) { return Fixtures::column(db(), sql); }
  // Empty until SetUp() has run, so db(), exec() and column() must not be used before that.
  std::unique_ptr<ScopedSqlite> company;
};

TEST_F(Periods, ACopyTakesEveryRowOfThePeriod)
{
  // The return value is the key of the new period. Copying period 1 twice gives 2 and then 3, so a
  // second copy is neither refused nor merged with the first.
  EXPECT_EQ(CopyMinOsigDohPeriod(db(), 1), 2);
  EXPECT_EQ(CopyMinOsigDohPeriod(db(), 1), 3);
  EXPECT_EQ(column(QStringLiteral("select \"FromDate\" || '|' || \"Comment\" from \"PeriodMOD\" order by 1")),
            QStringList({"2015-01-01|Копие на 01.01.2015", "2015-01-01|Копие на 01.01.2015", "2015-01-01|Основен"}));
  // The copied income rows get new keys, 3 and 4, because 1 and 2 stay with the source period. Nom
  // and the amounts are carried over unchanged.
  EXPECT_EQ(column(QStringLiteral("select \"MinOsigDoh\" || ':' || \"Nom\" || ':' || \"Name\" || ':' || \"P1\" || ':' || \"P9\" "
                                  "from \"MinOsigDoh\" where \"PeriodMOD\" = 2 order by 1")),
            QStringList({"3:1:Първа:380.0:900.0", "4:2:Втора:400.0:950.0"}));
  // Activities follow their own income row in the copy.
  EXPECT_EQ(column(QStringLiteral("select \"MinOsigDoh\" || ':' || \"Code\" || ':' || \"Name\" from \"EconomActivity\" "
                                  "where \"PeriodMOD\" = 2 order by \"Code\"")),
            QStringList({"3:0111:а", "3:0112:б", "4:0210:в"}));
  EXPECT_EQ(column(QStringLiteral("select \"Code\" from \"Professions\" where \"PeriodMOD\" = 3")), QStringList({"2411"}));
}

TEST_F(Periods, DeletingAPeriodOrAnIncomeRowTakesItsRows)
{
  // The copy, period 2, is the control: it must survive both deletions below untouched.
  CopyMinOsigDohPeriod(db(), 1);
  // Income row 1 owns 0111 and 0112, so just 0210, which belongs to row 2, remains in period 1.
  DeleteMinOsigDohRow(db(), 1);
  EXPECT_EQ(column(QStringLiteral("select \"Code\" from \"EconomActivity\" where \"PeriodMOD\" = 1")), QStringList({"0210"}));
  DeleteMinOsigDohPeriod(db(), 1);
  EXPECT_EQ(column(QStringLiteral("select distinct \"PeriodMOD\" from \"MinOsigDoh\"")), QStringList({"2"}));
  EXPECT_EQ(column(QStringLiteral("select distinct \"PeriodMOD\" from \"EconomActivity\"")), QStringList({"2"}));
  EXPECT_EQ(column(QStringLiteral("select distinct \"PeriodMOD\" from \"Professions\"")), QStringList({"2"}));
  EXPECT_EQ(column(QStringLiteral("select \"PeriodMOD\" from \"PeriodMOD\"")), QStringList({"2"}));
}

} // namespace

namespace {

// A Tolven installation above the program folder with two companies, and the
// open company under the program folder.
class TolvenCopy : public ::testing::Test {
protected:
  // Builds the sibling folders "program" and "t1" under one install folder. The import looks for
  // an installation above the program folder, so this layout is what lets it find "t1".
  void SetUp() override
  {
    ResetSessionVariables();
    QuietProcessing = true;
    install = TestSupport::newTempFolder(QStringLiteral("install"));
    InitProgramFolder(install + QStringLiteral("/program"));
    CompanySubfolder = QStringLiteral("firm1");
    ASSERT_TRUE(QDir().mkpath(ProgramFolder + QStringLiteral("/firm1")));
    {
      // The inner block ends this ScopedSqlite as soon as the tables exist, before the code under
      // test works with the same file.
      ScopedSqlite company(DataFileOf(ProgramFolder + QStringLiteral("/firm1")));
      CreateCompanyTables(company.db());
    }
    ASSERT_TRUE(QDir().mkpath(install + QStringLiteral("/t1")));
    {
      ScopedSqlite source(DataFileOf(install + QStringLiteral("/t1")));
      CreateCompanyTables(source.db());
      ExecSql(source.db(), QStringLiteral("insert into \"Professions\" (\"PeriodMOD\", \"Code\", \"Name\") values (1, "
                                          "'2411', 'Счетоводител')"));
    }
  }
  void TearDown() override
  {
    CloseAllDatabases();
    ResetSessionVariables();
  }
  // An installation: its data.sqlite holds the company list Firmi.
  void markInstallation()
  {
    // Until this has run, the install folder has no company list and does not count as an
    // installation. Of the three rows just 't1' passes both filters: '../x' is not a plain folder
    // name and 't9' has tinst 1.
    ScopedSqlite tolven(DataFileOf(install));
    ExecSql(tolven.db(), QStringLiteral("create table \"Firmi\" (\"Name\" text, \"Subdir\" text, \"tinst\" int)"));
    ExecSql(tolven.db(), QStringLiteral("insert into \"Firmi\" values ('Фирма 1', 't1', 0), ('Чужда', '../x', 0), "
                                        "('Скрита', 't9', 1)"));
  }
  // Counts the source company's profession in the open company. It gives 1 after a successful
  // import and 0 when nothing was copied.
  int professions()
  {
    ScopedSqlite company(DataFileOf(ProgramFolder + QStringLiteral("/firm1")), true);
    return SqlScalar(company.db(), QStringLiteral("select count(*) from \"Professions\" where \"Code\" = '2411'")).toInt();
  }
  QString install;
};

TEST_F(TolvenCopy, ChosenCompanyGivesItsBasicTables)
{
  markInstallation();
  TolvenCopySeams seams;
  seams.askFolder = [] {
    ADD_FAILURE() << "the folder above the program is an installation";
    return QString();
  };
  QStringList listed;
  seams.runChooser = [&](TKrnDCh& chooser) {
    EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Tolven 2 - данни"));
    EXPECT_NE(chooser.DBNavigator1, nullptr);
    EXPECT_NE(chooser.UStatusBarSec1, nullptr);
    for (chooser.Firms.first(); !chooser.Firms.eof(); chooser.Firms.next()) {
      listed << chooser.Firms.fieldByName(QStringLiteral("Name"))->asString() + QLatin1Char('|') +
                    chooser.Firms.fieldByName(QStringLiteral("Subdir"))->asString();
    }
    // The loop leaves the dataset past its last row. Going back makes "Фирма 1" current again, and
    // the current row at acceptance decides which company is copied.
    chooser.Firms.first();
    return int(QDialog::Accepted);
  };
  EXPECT_TRUE(CopyBasicTablesFromTolven(seams));
  // Only tinst = 0, and never a company folder that is no plain folder name ("../x").
  EXPECT_EQ(listed, QStringList({QStringLiteral("Фирма 1|t1")}));
  EXPECT_EQ(professions(), 1);
}

TEST_F(TolvenCopy, NothingIsCopiedWithoutAnInstallationAChoiceOrAPlainFolder)
{
  TolvenCopySeams seams;
  // markInstallation() has not run yet, so the folder has to be asked for. The first answer is not
  // an installation and leads to a second question; the empty second answer cancels.
  int asked = 0;
  seams.askFolder = [&] {
    ++asked;
    return asked == 1 ? QStringLiteral("/no/such/folder") : QString();
  };
  // Accepts at once, so the false result below must come from the folder question and not from the
  // chooser.
  seams.runChooser = [](TKrnDCh&) { return int(QDialog::Accepted); };
  EXPECT_FALSE(CopyBasicTablesFromTolven(seams)); // asked again for a folder that is no installation, then cancelled
  EXPECT_EQ(asked, 2);

  markInstallation();
  seams.runChooser = [](TKrnDCh&) { return int(QDialog::Rejected); };
  EXPECT_FALSE(CopyBasicTablesFromTolven(seams));
  seams.runChooser = [](TKrnDCh& chooser) {
    EXPECT_EQ(chooser.Firms.recordCount(), 1) << "\"../x\" is not offered";
    // The list is read-only, so this is lifted before the current row is edited. Putting "../x" in
    // after the list was filtered shows that the folder name is checked again once the chooser is
    // accepted.
    chooser.Firms.readOnly = false;
    chooser.Firms.last();
    chooser.Firms.edit();
    chooser.Firms.fieldByName(QStringLiteral("Subdir"))->setAsString(QStringLiteral("../x"));
    chooser.Firms.post();
    return int(QDialog::Accepted);
  };
  EXPECT_FALSE(CopyBasicTablesFromTolven(seams)) << "a folder name that is no plain subfolder is refused";
  // Counted once at the end, so it covers the cancelled question, the rejected chooser and the
  // refused folder together.
  EXPECT_EQ(professions(), 0);
}

} // namespace
