/*
 * Checks the host layer that stands behind the nomenclature code: stored-procedure replacements,
 * table name checks, group paths, constraint messages and rights, run on real SQLite and
 * PostgreSQL tables. Each test starts from freshly made host tables on a connection that is also
 * the packet connection, which the functions called without a database argument depend on. Errors
 * that would be shown to the user go through a log hook into one shared list, so tests can count
 * and read them. The pick list test at the end needs no database and fills an in-memory data set.
 */
#include "NomCommonU.h"
#include "NomFieldsSettingsUNames.h"
#include "DriftJoinStrHostLayer.h"
#include "DriftTreeHostLayer.h"
#include "NomHostLayer.h"
#include "PomCompU.h"

#include "GlobalDBU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "SqlDataSet.h"
#include "SqlErrors.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace NomHostLayerTest {

// The error boxes shown while a test runs (quiet processing shows nothing).
struct ShownError {
  QString text;
  QString details;
};
// Filled by recordError and shared by all tests; SetUp empties it. Tests that expect several
// errors check the running total, so the order of their calls matters.
std::vector<ShownError>& shownErrors()
{
  static std::vector<ShownError> shown;
  return shown;
}
// The hook receives the details before the text, while ShownError holds the text first, so the two
// are swapped here. The two numbers are ignored.
void recordError(int, int, const QString& details, const QString& text) { shownErrors().push_back({text, details}); }

// The host database on SQLite, and on PostgreSQL when HARVANE_TEST_PGSQL
// names a server (the tables are dropped and made anew), as the packet
// connection.
class NomHostLayerTest : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    if (!TestDatabase::add(QLatin1String(GetParam()) == QLatin1String("PostgreSQL"), QStringLiteral("nomhost"), db_))
      GTEST_SKIP() << "HARVANE_TEST_PGSQL is not set: no PostgreSQL server to run on";
    ASSERT_TRUE(db_.open()) << db_.lastError().text().toStdString();
    // Each table is dropped under its plain and its quoted name. PostgreSQL folds an unquoted
    // N_Goods to n_goods, which is a different table from "N_Goods", and either kind may remain
    // from an earlier run.
    for (const char* table : {"N_StandartNom", "N_CommonFiles", "Zorv_CheckConstraints", "N_Goods", "N_UserNom5",
                              "N_UserStr31", "N_UserStr41", "T_Groups", "N_Groups", "Zorv_DocKindModelRights"}) {
      RunSql(db_, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
      RunSql(db_, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QuoteSqlIdentifier(db_, QLatin1String(table))));
    }
    RunSql(db_, QStringLiteral("DROP TABLE IF EXISTS \"D_US_Desc\""));
    ConfigureConnection(db_);
    CreateHostTables(db_);
    PackAdoConnection = db_;
    // With quiet processing on, errors reach the hook installed below and no box waits for a
    // click.
    QuietProcessing = true;
    shownErrors().clear();
    previousHook_ = SetErrorLogHook(&recordError);
  }
  void TearDown() override
  {
    // After a skipped SetUp there may be no valid connection and no hook was installed, so there
    // is nothing to put back.
    if (db_.isValid()) {
      SetErrorLogHook(previousHook_);
      ClearPendingDbErrors(db_);
      ResetSessionVariables();
      db_.close();
    }
    // The handle is emptied before the connection is removed, since Qt warns when a live copy
    // still refers to it.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("nomhost"));
  }
  // IDs follow the position in the list, starting at 1, and an empty QVariant stores a Null name.
  // The two names given for N_Goods become element 1 with a name and element 2 without one.
  void elementTable(const QString& table, const QVariantList& names)
  {
    CreateNomElementTable(db_, table);
    for (int i = 0; i < names.size(); ++i)
      RunSql(db_, QStringLiteral("INSERT INTO %1 (\"ID\", \"Name\") VALUES (?, ?)").arg(QuotedNomTableName(db_, table)),
             {i + 1, names.at(i)});
  }

  QSqlDatabase db_;
  TErrorLogHook previousHook_ = nullptr;
};

TEST_P(NomHostLayerTest, HostTablesHoldTheCommonFilesNomenclatureOnce)
{
  // SetUp has already made the host tables, so this is the second run, and the row of nomenclature
  // 263 must still be there just once.
  CreateHostTables(db_);
  QSqlQuery q = RunSql(db_, QStringLiteral("SELECT ID, Name, TableName FROM N_StandartNom"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 263);
  EXPECT_EQ(q.value(1).toString(), QStringLiteral("Файлове"));
  EXPECT_FALSE(q.next()) << "making the tables again adds no second row";
  EXPECT_EQ(ExecutePackStoredProcedure(QStringLiteral("ZorvGetStandartNomName"), {263}, 0).toString(),
            QStringLiteral("Файлове"));
  // An unknown nomenclature gives a Null value and raises no error.
  EXPECT_TRUE(ExecutePackStoredProcedure(QStringLiteral("ZorvGetStandartNomName"), {7}, 0).isNull());
}

TEST_P(NomHostLayerTest, ElementNamesComeFromTheTableOfEachKind)
{
  RunSql(db_, QStringLiteral("INSERT INTO N_StandartNom (ID, Name, TableName) VALUES (1, 'Стоки', 'N_Goods')"));
  RunSql(db_, QStringLiteral("INSERT INTO N_StandartNom (ID, Name, TableName) VALUES (2, 'Без таблица', NULL)"));
  elementTable(QStringLiteral("N_Goods"), {QStringLiteral("Брашно"), QVariant()});
  elementTable(QStringLiteral("N_UserNom5"), {QStringLiteral("Първи"), QStringLiteral("Втори")});
  elementTable(QStringLiteral("N_UserStr31"), {QStringLiteral("Ред")});
  RunSql(db_, QStringLiteral("INSERT INTO %1 (\"Name\") VALUES ('договор.pdf')")
                  .arg(QuotedNomTableName(db_, QStringLiteral("N_CommonFiles"))));
  // The kind selects how the table is found. Kind 0 reads TableName from N_StandartNom by number,
  // kind 1 uses N_UserNom plus the number, and kind 2 uses N_UserStr plus the number. So {1, 5, 2}
  // reads element 2 of N_UserNom5, "Втори". Kind 3 gives an empty name.
  struct Case {
    int kind, number, id;
    const char* name;
  };
  const Case cases[] = {
      {0, 1, 1, "Брашно"},      {0, 1, 2, ""} /* Null name */, {0, 1, 9, ""} /* no element */,
      {0, 2, 1, ""} /* no table */, {0, 77, 1, ""} /* no such nomenclature */, {0, 263, 1, "договор.pdf"},
      {1, 5, 2, "Втори"},       {2, 31, 1, "Ред"},           {3, 5, 1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetElementName(c.kind, c.number, c.id), QString::fromUtf8(c.name))
        << "kind " << c.kind << " number " << c.number << " element " << c.id;
  }
  EXPECT_TRUE(shownErrors().empty()) << "a missing name is no error";
  // The procedure itself: the return value, then its two parameters.
  const QVariantList all = ExecuteStoredProcedureAll(db_, QStringLiteral("StructUNCalcElement"), {5, 1});
  EXPECT_EQ(all, (QVariantList{QStringLiteral("Първи"), 5, 1}));
}

// The procedures run on the tables the host layers themselves make, with
// rows the data set writes back to them (it quotes its update table and
// columns as the layers name them).
TEST_P(NomHostLayerTest, ProceduresRunOnTheTablesTheLayersMake)
{
  // Adds a row the way a client data set does and returns its new ID. The condition 1 = 0 fetches
  // the columns without any rows. No ID is set here; it is read after post, when the database has
  // assigned it.
  auto addRow = [this](const QString& table, const QString& name) {
    SqlDataSet ds(db_);
    ds.commandText = QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(QuoteSqlIdentifier(db_, table));
    ds.updateTable = table;
    ds.keyFields = QStringLiteral("ID");
    ds.open();
    ds.append();
    ds.fieldByName(QStringLiteral("Name"))->setValue(name);
    ds.post();
    return ds.fieldByName(QStringLiteral("ID"))->value().toInt();
  };
  // The common files nomenclature that CreateHostTables made.
  const int file = addRow(QStringLiteral("N_CommonFiles"), QStringLiteral("договор.pdf"));
  ASSERT_GT(file, 0);
  // A rows procedure does not run by itself: it returns the SQL and its values, which the caller
  // then executes.
  const TRowsProcedureQuery sel = FindRowsProcedure(QStringLiteral("ZorvSelNom"))(db_, {0, 263, 0, file});
  QSqlQuery q = RunSql(db_, sel.sql, sel.values);
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.record().value(QStringLiteral("Name")).toString(), QStringLiteral("договор.pdf"));
  EXPECT_EQ(GetElementName(0, 263, file), QStringLiteral("договор.pdf"));
  // A user structure whose table the join-structure layer made.
  RunSql(db_, QStringLiteral("INSERT INTO \"D_US_Desc\" (\"ID\", \"ID__N_UserStr\", \"Type\", \"Name\", \"Length\") "
                             "VALUES (4101, 41, 2, 'Бележка', 40)"));
  CreateUserStructureTable(db_, 41, false);
  // The row is written through the quoted, mixed-case name, so the checks below also show that the
  // procedures reach the table under that same name on PostgreSQL.
  const int row = addRow(QStringLiteral("N_UserStr41"), QStringLiteral("Ред"));
  // The result list holds the return value first and then the two input parameters unchanged.
  EXPECT_EQ(ExecuteStoredProcedureAll(db_, QStringLiteral("StructUSCalcElement"), {41, row}),
            (QVariantList{QStringLiteral("Ред"), 41, row}));
  EXPECT_EQ(GetElementName(2, 41, row), QStringLiteral("Ред"));
  const TRowsProcedureQuery choice = FindRowsProcedure(QStringLiteral("StructUSSelNom"))(db_, {0, 263, 0, 1, 0, 0});
  QSqlQuery c = RunSql(db_, choice.sql, choice.values);
  ASSERT_TRUE(c.next());
  EXPECT_EQ(c.value(1).toString(), QStringLiteral("договор.pdf"));
  EXPECT_TRUE(shownErrors().empty());
}

TEST_P(NomHostLayerTest, AFailingNamingProcedureIsShownAndGivesNothing)
{
  // The name is bound as a value, so the whole text, semicolon included, is stored as the table
  // name of nomenclature 3.
  RunSql(db_, QStringLiteral("INSERT INTO N_StandartNom (ID, Name, TableName) VALUES (3, 'Лошо', ?)"),
         {QStringLiteral("N_Goods; DELETE FROM N_StandartNom")});
  EXPECT_EQ(GetElementName(0, 3, 1), QString());
  ASSERT_EQ(shownErrors().size(), 1u);
  EXPECT_EQ(shownErrors()[0].text, QStringLiteral("Възникнала е грешка при генериране на име на елемент!"));
  // The name is refused by the identifier check, so the details carry that message and not a
  // database error.
  EXPECT_EQ(shownErrors()[0].details, QStringLiteral("Невалидно име на таблица \"N_Goods; DELETE FROM N_StandartNom\"!"));
  // A user nomenclature whose table is missing: the database error is shown.
  EXPECT_EQ(GetElementName(1, 404, 1), QString());
  ASSERT_EQ(shownErrors().size(), 2u);
  EXPECT_FALSE(shownErrors()[1].details.isEmpty());
  EXPECT_NO_THROW(CheckForPackAdoErrors()) << "the shown error is not left pending";
  // Nomenclature 3 can still be read, so the DELETE inside the table name was not executed.
  EXPECT_EQ(ZorvGetStandartNomName(db_, 3).toString(), QStringLiteral("Лошо")) << "nothing ran from the name";
}

TEST_P(NomHostLayerTest, TableNamesMustBePlainIdentifiers)
{
  for (const char* good : {"N_UserNom5", "T_Groups", "_x1"})
    EXPECT_EQ(CheckedNomTableName(QString::fromLatin1(good)), QString::fromLatin1(good));
  // Covers a leading digit, a quote, a space, a hash sign, a semicolon and a dot. The dot means
  // that a name with a schema in front is refused too.
  for (const char* bad : {"", "5N", "N_X\"", "N X", "#tmp", "N_Stoki;--", "N.Stoki"}) {
    try {
      CheckedNomTableName(QString::fromLatin1(bad));
      // Reached only if the check let the name through; otherwise the exception has already left
      // the try block.
      ADD_FAILURE() << bad << " passed";
    } catch (const EQorException& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Невалидно име на таблица \"%1\"!").arg(QString::fromLatin1(bad)));
    }
  }
}

TEST_P(NomHostLayerTest, FullGroupNameFollowsTheTreeToTheTop)
{
  CreateGroupTables(db_, QStringLiteral("Groups"));
  // No IDs are given, and the tree rows below count on 1 to 4 being assigned in insertion order.
  // NormName holds the lower-case form of the name.
  for (const char* name : {"Храни", "Млечни", "Сирене", "Напитки"})
    RunSql(db_, QStringLiteral("INSERT INTO N_Groups (Name, NormName) VALUES (?, ?)"),
           {QString::fromUtf8(name), QString::fromUtf8(name).toLower()});
  // Pairs of child and parent, where parent 0 means the top. From group 3 the path goes 3, 2, 1
  // and stops at 0, and the names are joined from the top down: "Храни / Млечни / Сирене".
  for (const auto& [child, parent] : std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {3, 2}, {4, 0}})
    RunSql(db_, QStringLiteral("INSERT INTO T_Groups (ID__N_Groups, ID__N_Groups__P) VALUES (?, ?)"), {child, parent});
  const QString groups = QStringLiteral("N_Groups");
  const QString tree = QStringLiteral("T_Groups");
  EXPECT_EQ(GetFullGroupName(groups, tree, 3), QStringLiteral("Храни / Млечни / Сирене"));
  EXPECT_EQ(GetFullGroupName(groups, tree, 4), QStringLiteral("Напитки"));
  EXPECT_EQ(GetFullGroupName(groups, tree, 99), QString());
  // A tree whose parents form a loop ends instead of running forever.
  RunSql(db_, QStringLiteral("UPDATE T_Groups SET ID__N_Groups__P = 3 WHERE ID__N_Groups = 1"));
  EXPECT_TRUE(GetFullGroupName(groups, tree, 3).endsWith(QStringLiteral("Храни / Млечни / Сирене")));
  EXPECT_THROW(GetFullGroupName(QStringLiteral("N_Groups x"), tree, 3), EQorException);
}

// A database error is matched to a check by the number after CK_NOMCONSTRAINT, in either letter
// case, and by the nomenclature's kind and ID. A match shows the check's name and sets the action
// to daAbort.
TEST_P(NomHostLayerTest, ConstraintErrorNamesTheCheckWithoutAMatchOnAPrefix)
{
  // IDs 1 and 12 are chosen because one is the start of the other: a search for the name with 1
  // would also hit the text with 12. ID 14 belongs to kind 2.
  RunSql(db_, QStringLiteral("INSERT INTO Zorv_CheckConstraints (ID, Name, Description, NomKind, NomID) VALUES "
                             "(1, 'Първа', 'Описание 1', 1, 5), (12, 'Цена над нула', 'Цената трябва да е положителна', 1, 5), "
                             "(13, 'Без описание', NULL, 1, 5), (14, 'Чужда', 'Друга', 2, 5)"));
  const QString error = QStringLiteral("new row violates check constraint \"ck_nomconstraint12\"");
  TDataAction action = daFail;
  CheckForConstraintProblem(error, 1, 5, action);
  EXPECT_EQ(action, daAbort);
  ASSERT_EQ(shownErrors().size(), 1u);
  EXPECT_EQ(shownErrors()[0].text, QStringLiteral("Нарушено е ограничение \"Цена над нула\"!"));
  // The description comes first, then an empty line, then the raw database error. A Null
  // description leaves the error alone, as the next case shows.
  EXPECT_EQ(shownErrors()[0].details, QStringLiteral("Цената трябва да е положителна\r\n\r\n") + error);

  const QString bare = QStringLiteral("CHECK constraint failed: CK_NOMCONSTRAINT13");
  action = daFail;
  CheckForConstraintProblem(bare, 1, 5, action);
  EXPECT_EQ(action, daAbort);
  ASSERT_EQ(shownErrors().size(), 2u);
  EXPECT_EQ(shownErrors()[1].details, bare) << "without a description the error alone";

  struct Case {
    const char* text;
    int kind, id;
  };
  const Case unmatched[] = {
      {"CHECK constraint failed: CK_NOMCONSTRAINT14", 1, 5}, // another kind's check
      {"CHECK constraint failed: CK_NOMCONSTRAINT120", 1, 5}, // neither 1 nor 12
      {"UNIQUE constraint failed: N_UserNom5.Name", 1, 5},
  };
  for (const Case& c : unmatched) {
    // Starts from daRetry, a value the function does not set in the matching cases, so an
    // unchanged action proves that it was left alone.
    action = daRetry;
    CheckForConstraintProblem(QString::fromLatin1(c.text), c.kind, c.id, action);
    EXPECT_EQ(action, daRetry) << c.text;
  }
  EXPECT_EQ(shownErrors().size(), 2u);
}

TEST_P(NomHostLayerTest, ConstraintNamedOnBothBackendsIsRecognised)
{
  // A check made under the name the host gives it, violated for real.
  RunSql(db_, QStringLiteral("INSERT INTO Zorv_CheckConstraints (ID, Name, Description, NomKind, NomID) VALUES "
                             "(7, 'Положително количество', '', 1, 6)"));
  // N_UserNom6 is not among the tables SetUp drops, so this test removes it before use and again
  // at the end.
  RunSql(db_, QStringLiteral("DROP TABLE IF EXISTS N_UserNom6"));
  // The constraint name is unquoted, so PostgreSQL reports it in lower case while SQLite keeps it
  // as written. Recognition has to work with both.
  RunSql(db_, QStringLiteral("CREATE TABLE N_UserNom6 (ID INTEGER PRIMARY KEY, Qty INTEGER, "
                             "CONSTRAINT CK_NOMCONSTRAINT7 CHECK (Qty > 0))"));
  QString error;
  try {
    RunSql(db_, QStringLiteral("INSERT INTO N_UserNom6 (ID, Qty) VALUES (1, -2)"));
  } catch (const EQorException& e) {
    // Message and details are joined, so the constraint name is found whichever of the two holds
    // it.
    error = e.message() + QLatin1Char(' ') + e.details();
  }
  // The failure was caused on purpose and is dealt with here, so it must not stay pending on the
  // connection.
  ClearPendingDbErrors(db_);
  ASSERT_FALSE(error.isEmpty());
  TDataAction action = daFail;
  CheckForConstraintProblem(error, 1, 6, action);
  EXPECT_EQ(action, daAbort) << error.toStdString();
  RunSql(db_, QStringLiteral("DROP TABLE N_UserNom6"));
}

TEST_P(NomHostLayerTest, ModelRightIsTheProceduresOutputForTheLoggedInOperator)
{
  RunSql(db_, QStringLiteral("INSERT INTO Zorv_DocKindModelRights (DocKindID, OperatorID) VALUES (7, 2), (8, 3)"));
  // CheckForModelRight takes only the document kind; the operator comes from the global
  // OperatorID, so switching it changes the answer for the same kind.
  OperatorID = 2;
  EXPECT_TRUE(CheckForModelRight(7));
  EXPECT_FALSE(CheckForModelRight(8)) << "another operator's right";
  OperatorID = 3;
  EXPECT_TRUE(CheckForModelRight(8));
  EXPECT_FALSE(CheckForModelRight(7));
  const QVariantList all = ExecuteStoredProcedureAll(db_, QStringLiteral("DocKindHaveModelRight"), {8, 3, false});
  // Four values: the return value and then the three parameters. The third is passed in as false
  // and comes back as true at index 3, because operator 3 has the right for kind 8.
  ASSERT_EQ(all.size(), 4);
  EXPECT_TRUE(all.at(3).toBool()) << "the right is the third parameter, an output";
}

INSTANTIATE_TEST_SUITE_P(Drivers, NomHostLayerTest, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return std::string(info.param); });

TEST(NomPickLists, EachListAppendsItsRowsInOrder)
{
  // The texts are listed in code order: the position in the list is the expected code, starting at
  // 0. For FillYesNo that means 0 for "НЕ" and 1 for "ДА".
  struct Case {
    void (*fill)(DataSet*);
    QStringList texts;
  };
  const Case cases[] = {
      {&FillStokiKind, {QStringLiteral("Стока"), QStringLiteral("Услуга")}},
      {&FillYesNo, {QStringLiteral("НЕ"), QStringLiteral("ДА")}},
      {&FillSex, {QStringLiteral("мъж"), QStringLiteral("жена")}},
      {&FillFlagEGN, {QStringLiteral("ЕГН"), QStringLiteral("ЛНЧ"), QStringLiteral("СЛУЖЕБЕН")}},
  };
  for (const Case& c : cases) {
    MemDataSet ds;
    // The checks below read the fields by position, so the code has to be the first field and the
    // text the second.
    ds.addField(QStringLiteral("Code"), FieldType::Integer);
    ds.addField(QStringLiteral("Text"), FieldType::WideString, 50);
    ds.open();
    c.fill(&ds);
    ASSERT_EQ(ds.recordCount(), c.texts.size());
    int i = 0;
    for (ds.first(); !ds.eof(); ds.next(), ++i) {
      EXPECT_EQ(ds.field(0)->asInteger(), i);
      EXPECT_EQ(ds.field(1)->asString(), c.texts.at(i));
    }
  }
}

} // namespace NomHostLayerTest
