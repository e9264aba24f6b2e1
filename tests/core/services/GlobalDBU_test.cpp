/*
 * Exercises the database helper functions against throwaway main and packet connections: running
 * commands and stored procedures, turning driver errors into classified exceptions, and restoring
 * a lost connection. Most cases provoke a failure with real SQL, catch the resulting EQorSqlError
 * and pass it to the CheckFor and GetErrorMessage helpers, which give the user's text. The helpers
 * share global state: the packet connection, the pending errors kept per connection, the
 * registered procedures, and the hooks and scripted answers that stand in for dialogs and program
 * exit. Order therefore matters: a test sets up connections, hooks and answers before the call,
 * and takes its handlers off afterwards.
 */
#include "HostDbFixture.h"

#include "GlobalUMessages.h"
#include "ModalDriver.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

// Gives the TEST_F cases that need no driver parameter a suite of their own over the HostDb
// fixture.
class DbHelpers : public HostDb {};
// The helpers that run the same on both drivers.
class HostHelpers : public HostDbOnBoth {};

// One family of unique indexes. The number closing the index name is the ID of the row in
// nameTable that holds the user's text, so "NomUnique12" goes with row 12 of "Zorv_StNomUniques".
struct UniqueCase {
  const char* name;
  const char* table;
  const char* index;
  const char* nameTable;
};

class UniqueIndexNames : public OnBothDriversWith<HostDb, UniqueCase> {};

// Builds a table with a unique index, stores a text for that index, then inserts the code 'A'
// twice. The second insert must yield the driver-independent error fields, and from them the
// stored text.
TEST_P(UniqueIndexNames, DuplicateKeyFindsTheRuleName)
{
  const UniqueCase c = param();
  const QString t = QString::fromLatin1(c.table);
  // The table name stays unquoted in each statement that uses it, so PostgreSQL folds it to lower
  // case the same way each time. The index name below is quoted because the test compares it with
  // its exact case.
  ExecutePackAdoCommand(QStringLiteral("CREATE TABLE %1 (\"ID\" INTEGER, \"Code\" TEXT)").arg(t));
  ExecutePackAdoCommand(QStringLiteral("CREATE UNIQUE INDEX \"%1\" ON %2 (\"Code\")").arg(QLatin1String(c.index), t));
  // ID 12 matches the number at the end of all three index names in the case list; a row with
  // another ID would leave the lookup without its text.
  ExecutePackAdoCommand(
      QStringLiteral("INSERT INTO \"%1\" (\"ID\", \"Name\") VALUES (12, ?)").arg(QLatin1String(c.nameTable)),
      {QStringLiteral("Уникален код")});
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO %1 VALUES (1, 'A')").arg(t));
  try {
    ExecutePackAdoCommand(QStringLiteral("INSERT INTO %1 VALUES (2, 'A')").arg(t));
    // FAIL returns from the test rather than throwing, so the catch block below cannot swallow it.
    FAIL() << "duplicate accepted";
  } catch (const EQorSqlError& e) {
    EXPECT_EQ(e.error().kind, TDbErrorKind::DuplicateKey);
    // The same number is expected from both drivers, so callers that test nativeError need not
    // know which one is in use.
    EXPECT_EQ(e.error().nativeError, 2601);
    EXPECT_EQ(e.error().indexName, QLatin1String(c.index));
    // Starts with a stale value to show that the helper replaces what the caller passed in.
    QString text = QStringLiteral("old");
    EXPECT_TRUE(CheckForUniqueIndexError(e, text));
    EXPECT_EQ(text, QStringLiteral("Уникален код"));
  }
}

// Combine runs each family on each driver, so a further UniqueCase line is enough to cover a new
// family on both.
INSTANTIATE_TEST_SUITE_P(
    Families, UniqueIndexNames,
    ::testing::Combine(HARVANE_HOST_DRIVERS,
                       ::testing::Values(UniqueCase{"Nomenclature", "N_Stoki", "NomUnique12", "Zorv_StNomUniques"},
                                         UniqueCase{"UserNom", "N_UserNom5", "Unique12", "D_UN_Unique"},
                                         UniqueCase{"UserStr", "N_UserStr2", "USUnique12", "D_US_Unique"})),
    HostDbCaseName<UniqueCase>);

// Recognising a duplicate and finding its text are separate results: for an error from the main
// connection the helper returns true but leaves the text empty.
TEST_F(DbHelpers, DuplicateOnMainConnectionHasNoText)
{
  ExecuteAdoCommand(mainDb(), QStringLiteral("CREATE TABLE N_Stoki (Code TEXT)"));
  ExecuteAdoCommand(mainDb(), QStringLiteral("CREATE UNIQUE INDEX NomUnique3 ON N_Stoki (Code)"));
  // The packet database does hold a row for index number 3, so the empty text expected below
  // cannot be put down to a missing row.
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO \"Zorv_StNomUniques\" VALUES (3, 'x')"));
  ExecuteAdoCommand(mainDb(), QStringLiteral("INSERT INTO N_Stoki VALUES ('A')"));
  try {
    ExecuteAdoCommand(mainDb(), QStringLiteral("INSERT INTO N_Stoki VALUES ('A')"));
    FAIL();
  } catch (const EQorSqlError& e) {
    QString text;
    EXPECT_TRUE(CheckForUniqueIndexError(e, text));
    EXPECT_TRUE(text.isEmpty());
  }
}

// Holds the display name stored for table Sklad and the fragment expected from it. The fragment
// begins with a space because the full message joins it directly to "Използва се".
struct RefCase {
  const char* name;
  const char* display;
  const char* text;
};

class RefOnDelete : public OnBothDriversWith<HostDb, RefCase> {};

// Two tables refer to Items, but only Sklad refers to the row being deleted. The message must name
// the table that really blocks the delete, not just one that has a foreign key to Items.
TEST_P(RefOnDelete, NamesTheReferencingTable)
{
  ExecutePackAdoCommand(QStringLiteral("CREATE TABLE \"Items\" (\"ID\" INTEGER PRIMARY KEY)"));
  ExecutePackAdoCommand(
      QStringLiteral("CREATE TABLE \"Other\" (\"ID\" INTEGER, \"ItemID\" INTEGER REFERENCES \"Items\"(\"ID\"))"));
  ExecutePackAdoCommand(
      QStringLiteral("CREATE TABLE \"Sklad\" (\"ID\" INTEGER, \"ItemID\" INTEGER REFERENCES \"Items\"(\"ID\"))"));
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO \"Items\" VALUES (1)"));
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO \"Items\" VALUES (2)"));
  // Points at item 2, so Other has a foreign key to Items yet does not stand in the way of
  // deleting item 1.
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO \"Other\" VALUES (1, 2)"));
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO \"Sklad\" VALUES (1, 1)"));
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO \"Zorv_TableDisplayNames\" VALUES ('Sklad', ?)"),
                        {QString::fromUtf8(param().display)});
  try {
    ExecutePackAdoCommand(QStringLiteral("DELETE FROM \"Items\" WHERE \"ID\" = ?"), {1});
    FAIL() << "delete accepted";
  } catch (const EQorSqlError& e) {
    EXPECT_EQ(e.error().kind, TDbErrorKind::RefOnDelete);
    QString text;
    EXPECT_TRUE(CheckForRefOnDelError(e, text));
    EXPECT_EQ(text, QString::fromUtf8(param().text));
    // The flag only decides whether the message opens with a carriage return, for callers that
    // append it to other text; the rest is the same.
    EXPECT_EQ(GetErrorMessageOnRefDel(e, true), QStringLiteral("\rИзползва се") + text + QStringLiteral("!"));
    EXPECT_EQ(GetErrorMessageOnRefDel(e, false), QStringLiteral("Използва се") + text + QStringLiteral("!"));
  }
  // Both items must still be there, which shows that the refused delete changed nothing.
  EXPECT_EQ(scalar(pack(), QStringLiteral("SELECT COUNT(*) FROM \"Items\"")).toInt(), 2);
}

// The preposition follows the display name: "Вещи" begins with В and takes "във", while "Склад"
// takes "в".
INSTANTIATE_TEST_SUITE_P(DisplayNames, RefOnDelete,
                         ::testing::Combine(HARVANE_HOST_DRIVERS,
                                            ::testing::Values(RefCase{"StartsWithV", "Вещи",
                                                                      " в таблица \"Sklad\" във Вещи"},
                                                              RefCase{"Other", "Склад", " в таблица \"Sklad\" в Склад"},
                                                              RefCase{"None", "", " в таблица \"Sklad\""})),
                         HostDbCaseName<RefCase>);

// The exception's type is looked at before its words. A plain EQorException reading "Connection
// failure" is no connection loss, while an EQorDatabaseError with the same words is.
TEST_F(DbHelpers, OtherExceptionsAreNotDatabaseErrors)
{
  QString text = QStringLiteral("x");
  const EQorException plain(QStringLiteral("Connection failure"));
  EXPECT_FALSE(CheckForUniqueIndexError(plain, text));
  // The text is emptied even when the answer is false, so a caller cannot show a message left from
  // an earlier error.
  EXPECT_TRUE(text.isEmpty());
  EXPECT_FALSE(CheckForRefOnDelError(plain, text));
  EXPECT_FALSE(CheckForConnectionFall(plain));
  EXPECT_TRUE(CheckForConnectionFall(EQorDatabaseError(QStringLiteral("Connection failure"))));
  EXPECT_FALSE(CheckForConnectionFall(EQorDatabaseError(QStringLiteral("no such table"))));
  EXPECT_TRUE(GetErrorMessageOnRefDel(plain, true).isEmpty());
}

// Runs a command on a closed connection and expects the failure to be classified as a lost
// connection, not as an ordinary SQL error.
TEST_P(HostHelpers, LostConnectionIsRecognised)
{
  // A QSqlDatabase copy is a handle to the same connection, so closing it here closes the one the
  // pack helpers use.
  QSqlDatabase db = pack();
  db.close();
  try {
    ExecutePackAdoCommand(QStringLiteral("SELECT 1"));
    FAIL();
  } catch (const EQorSqlError& e) {
    EXPECT_EQ(e.error().kind, TDbErrorKind::ConnectionLost);
    EXPECT_TRUE(CheckForConnectionFall(e));
  }
}

// A pending error is raised once: the first check throws and removes it, so the second finds
// nothing. The main connection has its own pending errors and stays quiet throughout.
TEST_F(DbHelpers, CheckForAdoErrorsRaisesOnceAndClears)
{
  TDbError e;
  e.message = QStringLiteral("boom");
  SetPendingDbError(pack(), e);
  EXPECT_EQ(PendingDbErrorCount(pack()), 1);
  EXPECT_THROW(CheckForPackAdoErrors(), EQorSqlError);
  EXPECT_EQ(PendingDbErrorCount(pack()), 0);
  EXPECT_NO_THROW(CheckForPackAdoErrors());
  EXPECT_NO_THROW(CheckForMainAdoErrors());
}

// Covers the calling rules for registered procedures: the last argument selects one value from the
// returned list, -1 asks for none and gives a null variant, and names match regardless of case.
TEST_P(HostHelpers, StoredProceduresByName)
{
  // Begins non-empty so that an empty list after the first call proves the procedure ran and was
  // given no parameters.
  QVariantList received{QStringLiteral("untouched")};
  RegisterStoredProcedure(QStringLiteral("TestProc"), [&](const QSqlDatabase&, const QVariantList& p) {
    received = p;
    // For the argument 1 the list is {5, 1, "out"}, so index 0 gives 5 and index 2 gives "out" in
    // the calls below.
    return QVariantList{5, p.value(0), QStringLiteral("out")};
  });
  EXPECT_TRUE(ExecutePackStoredProcedure(QStringLiteral("TestProc"), {}, -1).isNull());
  EXPECT_TRUE(received.isEmpty());
  EXPECT_EQ(ExecutePackStoredProcedure(QStringLiteral("testproc"), {1}, 0).toInt(), 5);
  EXPECT_EQ(ExecutePackStoredProcedure(QStringLiteral("TestProc"), {1}, 2).toString(), QStringLiteral("out"));
  try {
    ExecutePackStoredProcedure(QStringLiteral("NoSuchProc"), {}, 0);
    FAIL();
  } catch (const EQorSqlError& e) {
    EXPECT_EQ(e.error().kind, TDbErrorKind::MissingProcedure);
  }
  // The missing procedure was reported by the exception alone; nothing stays pending to disturb a
  // later operation.
  EXPECT_EQ(PendingDbErrorCount(pack()), 0);
}

TEST_P(HostHelpers, ServerValues)
{
  // Month and day carry no leading zeros and the time of day is dropped: 5 March 2024 14:30
  // becomes "2024-3-5".
  EXPECT_EQ(DateToSQLDateString(QDateTime(QDate(2024, 3, 5), QTime(14, 30))), QStringLiteral("2024-3-5"));
  EXPECT_EQ(DateToSQLDateString(QDate(2024, 12, 25)), QStringLiteral("2024-12-25"));
  // Allows five seconds either way, since the two clocks are read at different moments and on
  // PostgreSQL may belong to different machines.
  EXPECT_LE(qAbs(GetServerDate().secsTo(QDateTime::currentDateTime())), 5);
  if (postgres()) {
    // The server's session: listed by the server, another for another connection.
    EXPECT_TRUE(
        scalar(pack(), QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = ?"), {GetServerSPID()}).isValid());
    EXPECT_NE(GetServerSPID(), GetServerSPID(mainDb()));
  } else {
    // SQLite runs inside the program and has no server session, so the process ID takes the place
    // of a session number.
    EXPECT_EQ(GetServerSPID(), int(QCoreApplication::applicationPid()));
  }
  // Before a row is put into "Zorv_MinDPDate" the answer is an invalid date, which callers must
  // check for before using it.
  EXPECT_FALSE(GetMinDPDate().isValid());
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO \"Zorv_MinDPDate\" VALUES (?)"),
                        {QDateTime(QDate(2010, 1, 1), QTime())});
  EXPECT_EQ(GetMinDPDate().date(), QDate(2010, 1, 1));
}

// "T" and "#T" name the same temporary table. The table is created as "#T" both times, and each
// pass looks it up and drops it under one of the two spellings.
TEST_P(HostHelpers, TempTablesWithAndWithoutHash)
{
  for (const QString& name : {QStringLiteral("T"), QStringLiteral("#T")}) {
    ExecutePackAdoCommand(QStringLiteral("CREATE TEMP TABLE \"#T\" (A INTEGER)"));
    EXPECT_TRUE(TempTableExists(name));
    // Must succeed before the next pass, whose CREATE would otherwise fail because "#T" still
    // exists.
    DropTempTable(name);
    EXPECT_FALSE(TempTableExists(QStringLiteral("T")));
  }
  // Another session's temporary table is not this session's.
  ExecuteAdoCommand(mainDb(), QStringLiteral("CREATE TEMP TABLE \"#T\" (A INTEGER)"));
  EXPECT_FALSE(TempTableExists(QStringLiteral("#T")));
  // A witness table: if a name below were pasted into the SQL as it stands, the DROP would remove
  // y and the count at the end would fail.
  ExecutePackAdoCommand(QStringLiteral("CREATE TABLE y (A INTEGER)"));
  EXPECT_THROW(DropTempTable(QStringLiteral("x; DROP TABLE y")), EQorException);
  // The lookup must refuse a malformed name as well, since a quote in it would otherwise end the
  // string literal early.
  EXPECT_THROW(TempTableExists(QStringLiteral("x')--")), EQorException);
  EXPECT_EQ(scalar(pack(), QStringLiteral("SELECT COUNT(*) FROM y")).toInt(), 0) << "the table stays";
}

// The name is compared as a value, so the second call looks for a view literally called "V_Test'
// OR '1'='1". Were it pasted into the query, the condition would hold for every row and some
// definition would come back.
TEST_P(HostHelpers, DefinitionLookUpBindsTheName)
{
  ExecutePackAdoCommand(QStringLiteral("CREATE VIEW \"V_Test\" AS SELECT 1 AS one"));
  EXPECT_TRUE(GetSPorFuncDefinition(QStringLiteral("V_Test")).contains(QStringLiteral("SELECT 1 AS one")));
  EXPECT_TRUE(GetSPorFuncDefinition(QStringLiteral("V_Test' OR '1'='1")).isEmpty());
}

// Copies rows into a new table described by a field list. Without a date field the columns follow
// the list; with one, the date column is left out and the remaining values must still land under
// their own names.
TEST_P(HostHelpers, DataSetToTableByPositionAndByName)
{
  const QList<TTableField> all = {{QStringLiteral("Name"), TTableFieldType::WideString, 20},
                                  {QStringLiteral("Qty"), TTableFieldType::Integer, 0},
                                  {QStringLiteral("Price"), TTableFieldType::Float, 0}};
  DataSetToTable(pack(), all, {{QStringLiteral("Ябълки"), 3, 1.5}}, QStringLiteral("Copy1"));
  // Joining the columns checks their values in a single comparison; the row must read back as
  // "Ябълки|3|1.5".
  EXPECT_EQ(
      scalar(pack(), QStringLiteral("SELECT \"Name\" || '|' || \"Qty\" || '|' || \"Price\" FROM \"Copy1\"")).toString(),
      QStringLiteral("Ябълки|3|1.5"));
  const QList<TTableField> withDate = {{QStringLiteral("Name"), TTableFieldType::WideString, 20},
                                       {QStringLiteral("Day"), TTableFieldType::Date, 0},
                                       {QStringLiteral("Qty"), TTableFieldType::Integer, 0}};
  DataSetToTable(pack(), withDate, {{QStringLiteral("Круши"), QDate(2024, 1, 1), 4}}, QStringLiteral("Copy2"));
  // The row holds name, date and 4. Were values matched only by position after Day is dropped, Qty
  // would receive the date instead of 4.
  EXPECT_EQ(scalar(pack(), QStringLiteral("SELECT \"Name\" || '|' || \"Qty\" FROM \"Copy2\"")).toString(),
            QStringLiteral("Круши|4"));
  // indexOf returns -1 for an unknown column, which confirms that Day was not created at all.
  EXPECT_EQ(RunSql(pack(), QStringLiteral("SELECT * FROM \"Copy2\"")).record().indexOf(QStringLiteral("Day")), -1);
  // The table name is checked too: one that carries further SQL is refused with an exception.
  EXPECT_THROW(DataSetToTable(pack(), all, {}, QStringLiteral("X(A int); DROP TABLE Copy1; --")), EQorException);
  // A field name is one column whatever it holds: quotes and blanks cannot split it.
  DataSetToTable(pack(), {{QStringLiteral("a\" int, b"), TTableFieldType::Integer, 0}}, {{7}}, QStringLiteral("Copy3"));
  const QSqlRecord odd = RunSql(pack(), QStringLiteral("SELECT * FROM \"Copy3\"")).record();
  // If the quote inside the name ended the identifier, the definition would read as two columns, a
  // and b, and the count would be 2.
  ASSERT_EQ(odd.count(), 1);
  // (Qt's SQLite driver drops quotes from the names it reports: the select by the exact name shows it)
  EXPECT_EQ(scalar(pack(), QStringLiteral("SELECT \"a\"\" int, b\" FROM \"Copy3\"")).toInt(), 7);
  // no name, a line break or more than 128 characters: refused before anything is made
  for (const QString& bad : {QString(), QStringLiteral(" "), QStringLiteral("a\nb"), QString(129, QLatin1Char('x'))})
    EXPECT_THROW(DataSetToTable(pack(), {{bad, TTableFieldType::Integer, 0}}, {}, QStringLiteral("Copy4")),
                 EQorException);
}

// Pairs an error code with the whole question shown to the user.
struct ReasonCase {
  const char* name;
  int code;
  const char* text;
};

// Needs no database, because the question text is built from its three arguments alone.
class ReconnectReasons : public ::testing::TestWithParam<ReasonCase> {};

// The name and the last error are passed in each case, but only some codes use them: 4060 puts
// "Firma" in the text, 0 uses the last error, and the unlisted 999 shows its number.
TEST_P(ReconnectReasons, QuestionText)
{
  EXPECT_EQ(ReconnectQuestionText(GetParam().code, QStringLiteral("Firma"), QStringLiteral("последна грешка")),
            QString::fromUtf8(GetParam().text));
}

// GoogleTest accepts only letters, digits and underscores here and needs each name to be unique,
// which is why the cases are called, for example, "Database4060".
std::string reasonName(const ::testing::TestParamInfo<ReasonCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Codes, ReconnectReasons,
    ::testing::Values(
        ReasonCase{"Database4060", 4060,
                   "В момента няма връзка със сървъра (Базата \"Firma\" не съществува или достъпът е отказан!). Опит за свързване?"},
        ReasonCase{"Lost11", 11, "В момента няма връзка със сървъра (Не може да се осъществи връзка със сървъра!). Опит за свързване?"},
        ReasonCase{"Server17", 17, "В момента няма връзка със сървъра (Сървърът не съществува или достъпът е отказан!). Опит за свързване?"},
        ReasonCase{"Login18456", 18456, "В момента няма връзка със сървъра (Грешно потребителско име или парола!). Опит за свързване?"},
        ReasonCase{"Other", 999, "В момента няма връзка със сървъра (Грешка [999]). Опит за свързване?"},
        ReasonCase{"LastAttempt", 0, "В момента няма връзка със сървъра (последна грешка). Опит за свързване?"}),
    reasonName);

// With code 0 and no last error there is no reason to give, and the parentheses go with it.
TEST(ReconnectReasonsEmpty, NoReasonNoParentheses)
{
  EXPECT_EQ(ReconnectQuestionText(0, QString(), QString()),
            QStringLiteral("В момента няма връзка със сървъра. Опит за свързване?"));
}

// Lets the reconnect logic run to the end of the program without ending the test process: a hook
// records each exit code instead.
class Reconnect : public HostDb {
protected:
  void SetUp() override
  {
    HostDb::SetUp();
    // The hook captures this, so it must be taken off before the fixture object is destroyed;
    // TearDown does so first.
    SetProcessEndHook([this](int code, const QString&) { endCodes << code; });
  }
  void TearDown() override
  {
    SetProcessEndHook(nullptr);
    // Drops answers a test left unused, which would otherwise reply to a question in a later test.
    ScriptedAnswers::clear();
    HostDb::TearDown();
  }
  // Simulates a loss by recording a pending error only; the connection itself stays open. Native
  // error 11 selects the "Не може да се осъществи връзка" reason in the question.
  void loseConnection()
  {
    TDbError e;
    e.kind = TDbErrorKind::ConnectionLost;
    e.nativeError = 11;
    SetPendingDbError(pack(), e);
  }
  // Exit codes in the order the hook received them; empty means the program was not asked to end.
  QList<int> endCodes;
};

// Answering Retry once must close and reopen the packet connection, tell the handlers at both
// steps, and clear the pending error without ending the program.
TEST_F(Reconnect, RetryReopensAndReadersFollow)
{
  loseConnection();
  QStringList seen;
  // The handler is told twice, before and after reopening, so that readers can let go of the
  // connection and then read again. It captures a local list and is therefore removed by its id
  // within the test.
  const int id = AddReconnectHandler([&](const QSqlDatabase& db, bool reopened) {
    seen << db.connectionName() + (reopened ? QStringLiteral(" open") : QStringLiteral(" close"));
  });
  ScriptedAnswers::push(mrRetry);
  TryToRestoreConnections();
  RemoveReconnectHandler(id);
  EXPECT_EQ(seen, (QStringList{QStringLiteral("pack close"), QStringLiteral("pack open")}));
  EXPECT_TRUE(pack().isOpen());
  EXPECT_EQ(PendingDbErrorCount(pack()), 0);
  EXPECT_TRUE(endCodes.isEmpty());
  // The single answer was used up, so the question really was asked.
  EXPECT_FALSE(ScriptedAnswers::hasAnswer());
}

// Declining takes two answers, Cancel and then No. After that the handlers registered for the end
// of the program must run, and the process must end with a non-zero code.
TEST_F(Reconnect, RefusingEndsInOrderWithNonZeroCode)
{
  loseConnection();
  bool saved = false;
  const int id = AddBeforeProcessEndHandler([&] { saved = true; });
  ScriptedAnswers::push(mrCancel);
  ScriptedAnswers::push(mrNo);
  TryToRestoreConnections();
  RemoveBeforeProcessEndHandler(id);
  EXPECT_TRUE(saved);
  // Stops the test if nothing was recorded, because first() may not be called on an empty list.
  ASSERT_EQ(endCodes.size(), 1);
  EXPECT_NE(endCodes.first(), 0);
}

// Compares the modification time remembered when the packet was opened with the one in the main
// database. Both at 10:00 means nothing happens; 10:05 in the database against 10:00 in memory
// ends the program.
TEST_F(Reconnect, ChangedPacketEndsTheProgram)
{
  PacketID = 4;
  PacketName = QStringLiteral("Firma");
  PacketDateLastModified = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
  ExecuteAdoCommand(mainDb(), QStringLiteral("INSERT INTO Packets VALUES (4, 'Firma', ?)"),
                    {QDateTime(QDate(2024, 5, 1), QTime(10, 0))});
  PacketModificationControl();
  EXPECT_TRUE(endCodes.isEmpty());
  ExecuteAdoCommand(mainDb(), QStringLiteral("UPDATE Packets SET DateLastModified = ?"),
                    {QDateTime(QDate(2024, 5, 1), QTime(10, 5))});
  // In quiet mode the notice is left in QuietProcessingMessage, where the test reads it.
  QuietProcessing = true;
  PacketModificationControl();
  EXPECT_EQ(endCodes, QList<int>{ProcessEndExitCode});
  EXPECT_EQ(QuietProcessingMessage,
            QStringLiteral("Възникнала е промяна в базата данни (пакет с данни Firma).\r\nПрограмата ще бъде спряна!"));
}

// Both arguments must fit. "dpName" fails on case alone, and "Име на предприятие" fails because
// the expected word does not open the label.
TEST(CompanyDataFields, NameAndLabel)
{
  EXPECT_TRUE(FieldIsDPField(QStringLiteral("DPName"), QStringLiteral("Предприятие - наименование")));
  EXPECT_TRUE(FieldIsDPField(QStringLiteral("DPRep"), QStringLiteral("Представляващ предприятието")));
  EXPECT_TRUE(FieldIsDPField(QStringLiteral("DPCarrier"), QStringLiteral("Преносител на данни - ЕИК")));
  EXPECT_FALSE(FieldIsDPField(QStringLiteral("dpName"), QStringLiteral("Предприятие")));
  EXPECT_FALSE(FieldIsDPField(QStringLiteral("DPName"), QStringLiteral("Име на предприятие")));
}

// ---- a connection's errors are its last operation's --------------------------

TEST_P(HostHelpers, FailedStatementDoesNotFailTheNextCommand)
{
  // A failed statement throws and also stays pending. Each following operation must start afresh,
  // or it would report this old error as its own.
  EXPECT_THROW(RunSql(pack(), QStringLiteral("SELECT * FROM NoSuchTable")), EQorSqlError);
  EXPECT_EQ(PendingDbErrorCount(pack()), 1);
  EXPECT_NO_THROW(ExecutePackAdoCommand(QStringLiteral("CREATE TABLE Fresh (A INTEGER)")));
  EXPECT_EQ(scalar(pack(), QStringLiteral("SELECT COUNT(*) FROM Fresh")).toInt(), 0);
  // Leaves a new pending error so that the stored procedure call is put to the same test as the
  // command above; the third failure does so for the data set.
  EXPECT_THROW(RunSql(pack(), QStringLiteral("SELECT * FROM NoSuchTable")), EQorSqlError);
  RegisterStoredProcedure(QStringLiteral("Quiet"), [](const QSqlDatabase&, const QVariantList&) {
    return QVariantList{7};
  });
  EXPECT_EQ(ExecutePackStoredProcedure(QStringLiteral("Quiet"), {}, 0).toInt(), 7);
  EXPECT_THROW(RunSql(pack(), QStringLiteral("SELECT * FROM NoSuchTable")), EQorSqlError);
  EXPECT_NO_THROW(CreatePackAdoDataSetByCommand(QStringLiteral("SELECT 1 AS One")));
  EXPECT_EQ(PendingDbErrorCount(pack()), 0);
}

// A past loss must not colour later errors: once the connection is reopened and has run a
// statement, an unrelated database error is no longer taken for a connection fall.
TEST_P(HostHelpers, OldLostConnectionIsNoFall)
{
  QSqlDatabase db = pack();
  db.close();
  EXPECT_THROW(RunSql(db, QStringLiteral("SELECT 1")), EQorSqlError);
  // Confirms that the loss really was recorded, otherwise the checks after reopening would prove
  // nothing.
  ASSERT_EQ(PendingDbError(db).nativeError, 11);
  ASSERT_TRUE(db.open());
  EXPECT_NO_THROW(RunSql(db, QStringLiteral("SELECT 1")));
  EXPECT_FALSE(CheckForConnectionFall(EQorDatabaseError(QStringLiteral("no such table"))));
  // A lost main connection says nothing about a classified error of the packet.
  QSqlDatabase m = mainDb();
  m.close();
  EXPECT_THROW(RunSql(m, QStringLiteral("SELECT 1")), EQorSqlError);
  try {
    RunSql(db, QStringLiteral("SELECT * FROM NoSuchTable"));
    FAIL();
  } catch (const EQorSqlError& e) {
    EXPECT_FALSE(CheckForConnectionFall(e));
  }
}

// One helper call to make while no connection is set, kept as a function so that it runs inside
// the test body.
struct UnsetCase {
  const char* name;
  std::function<void()> call;
};

// Takes its parameter through WithParamInterface because HostDb already supplies the GoogleTest
// base class; the cases are not multiplied by driver.
class UnsetConnection : public HostDb, public ::testing::WithParamInterface<UnsetCase> {};

TEST_P(UnsetConnection, RaisesAClearError)
{
  // A default-constructed QSqlDatabase is invalid, which is the state of a program that has not
  // assigned its packet connection yet.
  PackAdoConnection = QSqlDatabase();
  // The procedure exists, so the PackProcedure case can only fail for want of a connection and not
  // as a missing procedure.
  RegisterStoredProcedure(QStringLiteral("Quiet"), [](const QSqlDatabase&, const QVariantList&) {
    return QVariantList{7};
  });
  try {
    GetParam().call();
    FAIL() << "no error";
  } catch (const EQorSqlError& e) {
    EXPECT_EQ(e.error().kind, TDbErrorKind::NoConnection);
    EXPECT_EQ(e.message(), QStringLiteral("Няма връзка с базата данни: връзката не е зададена."));
    // A connection that was never set is kept apart from one that fell, so this error must not be
    // treated as a loss.
    EXPECT_FALSE(CheckForConnectionFall(e));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Helpers, UnsetConnection,
    ::testing::Values(
        UnsetCase{"PackCommand", [] { ExecutePackAdoCommand(QStringLiteral("CREATE TABLE T (A INTEGER)")); }},
        UnsetCase{"Command", [] { ExecuteAdoCommand(QSqlDatabase(), QStringLiteral("SELECT 1")); }},
        UnsetCase{"RunSql", [] { RunSql(QSqlDatabase(), QStringLiteral("SELECT 1")); }},
        UnsetCase{"PackProcedure", [] { ExecutePackStoredProcedure(QStringLiteral("Quiet"), {}, 0); }},
        UnsetCase{"DataSet", [] { CreatePackAdoDataSetByCommand(QStringLiteral("SELECT 1")); }},
        UnsetCase{"TempTable", [] { DropTempTable(QStringLiteral("T")); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the data sets' write errors are classified --------------------------------

TEST_P(HostHelpers, DataSetWriteErrorsAreClassified)
{
  // One item, referred to by Sklad and carrying the code 'A', serves both failures: deleting it
  // breaks the foreign key, and adding another 'A' breaks the unique index.
  ExecutePackAdoCommand(QStringLiteral("CREATE TABLE \"Items\" (\"ID\" INTEGER PRIMARY KEY, \"Code\" TEXT)"));
  ExecutePackAdoCommand(QStringLiteral("CREATE UNIQUE INDEX \"NomUnique12\" ON \"Items\" (\"Code\")"));
  ExecutePackAdoCommand(
      QStringLiteral("CREATE TABLE \"Sklad\" (\"ID\" INTEGER, \"ItemID\" INTEGER REFERENCES \"Items\"(\"ID\"))"));
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO \"Items\" VALUES (1, 'A')"));
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO \"Sklad\" VALUES (1, 1)"));
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO \"Zorv_TableDisplayNames\" VALUES ('Sklad', 'Вещи')"));
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO \"Zorv_StNomUniques\" VALUES (12, 'Уникален код')"));
  SqlDataSet ds(pack());
  ds.commandText = QStringLiteral("SELECT \"ID\", \"Code\" FROM \"Items\"");
  // The select alone does not say where changes go; the data set writes to this table and finds
  // the row by keyFields.
  ds.updateTable = QStringLiteral("Items");
  ds.keyFields = QStringLiteral("ID");
  ds.open();
  try {
    ds.deleteRecord();
    FAIL() << "delete accepted";
  } catch (const EQorSqlError& e) {
    EXPECT_EQ(e.error().kind, TDbErrorKind::RefOnDelete);
    // The exception carries only a general message. The detail for the user, naming Sklad, comes
    // from passing the exception to GetErrorMessageOnRefDel.
    EXPECT_EQ(e.message(), QStringLiteral("Грешка при изтриване от базата данни."));
    EXPECT_EQ(GetErrorMessageOnRefDel(e, false), QStringLiteral("Използва се в таблица \"Sklad\" във Вещи!"));
  }
  // Appending right after the refused delete also shows that the data set remains usable. The new
  // ID 2 is free, so only the code can collide.
  ds.append();
  ds.fieldByName(QStringLiteral("ID"))->setValue(2);
  ds.fieldByName(QStringLiteral("Code"))->setValue(QStringLiteral("A"));
  try {
    ds.post();
    FAIL() << "duplicate accepted";
  } catch (const EQorSqlError& e) {
    EXPECT_EQ(e.error().kind, TDbErrorKind::DuplicateKey);
    EXPECT_EQ(e.error().indexName, QStringLiteral("NomUnique12"));
    EXPECT_EQ(e.message(), QStringLiteral("Грешка при запис в базата данни."));
    QString text;
    EXPECT_TRUE(CheckForUniqueIndexError(e, text));
    EXPECT_EQ(text, QStringLiteral("Уникален код"));
  }
  // One row left means that neither the delete nor the insert reached the table.
  EXPECT_EQ(scalar(pack(), QStringLiteral("SELECT COUNT(*) FROM \"Items\"")).toInt(), 1);
}

// ---- commands with parameters and owned connections -----------------------------

TEST_F(DbHelpers, ParametersAndCommands)
{
  // Follows one parameter list from its building, through the choice of connection, to the values
  // written back after the call.
  TQorParameters params;
  TQorParameter& ret = AddParameter_DefReturnValue(params);
  EXPECT_EQ(ret.name, QStringLiteral("@RETURN_VALUE"));
  EXPECT_EQ(ret.dataType, QMetaType::Int);
  EXPECT_EQ(ret.value, QVariant(0));
  EXPECT_EQ(ret.direction, TParameterDirection::ReturnValue);
  EXPECT_EQ(ret.size, 0);
  EXPECT_TRUE(ret.nullable);
  // Keeps a reference into the list while two more parameters are added. The list must not move
  // its elements as it grows, or in and ret would dangle.
  TQorParameter& in = AddParameter(params, QStringLiteral("@Name"), QMetaType::QString, QStringLiteral("Иван"),
                                   TParameterDirection::Input, 50);
  // The starting value 99 is there to show that an output parameter's value is not handed to the
  // procedure.
  AddParameter(params, QStringLiteral("@Out"), QMetaType::Int, 99, TParameterDirection::Output, 0);
  AddParameter(params, QStringLiteral("@Both"), QMetaType::Int, 3, TParameterDirection::InputOutput, 0);
  // The first references still stand after the list grew.
  EXPECT_EQ(in.size, 50);
  EXPECT_EQ(ret.name, QStringLiteral("@RETURN_VALUE"));

  QVariantList received;
  RegisterStoredProcedure(QStringLiteral("Calc"), [&](const QSqlDatabase&, const QVariantList& p) {
    received = p;
    // The first value answers the return parameter and the others answer the remaining parameters
    // in order. With "Иван", null and 3 received, this returns {1, "Иван", 42, 6}.
    return QVariantList{1, p.value(0), 42, p.value(2).toInt() * 2};
  });
  QObject owner;
  auto* command = new TQorCommand(&owner);
  command->procedureName = QStringLiteral("Calc");
  command->parameters = params;
  // Declared after owner, so it is destroyed first and detaches itself; in the other order owner
  // would try to delete an object on the stack.
  QObject child(&owner);
  auto* deeper = new TQorCommand(&child);
  SqlDataSet owned(mainDb());
  owned.setOwner(&owner);
  SqlDataSet other(mainDb());
  // Reaches commands and data sets owned directly by the given object. The command under child
  // keeps its invalid connection, and the data set without an owner stays on main.
  SetConnections(&owner);
  EXPECT_EQ(command->connection.connectionName(), QStringLiteral("pack"));
  EXPECT_EQ(owned.connection().connectionName(), QStringLiteral("pack"));
  EXPECT_EQ(other.connection().connectionName(), QStringLiteral("main"));
  EXPECT_FALSE(deeper->connection.isValid());
  SetConnections(&owner, mainDb());
  EXPECT_EQ(command->connection.connectionName(), QStringLiteral("main"));
  EXPECT_EQ(owned.connection().connectionName(), QStringLiteral("main"));

  command->execute();
  // The procedure sees three values, not four: the return parameter is left out, and the output
  // parameter arrives as a null variant in its own place.
  EXPECT_EQ(received, (QVariantList{QStringLiteral("Иван"), QVariant(), 3}));
  EXPECT_EQ(command->parameters.at(0).value.toInt(), 1);
  EXPECT_EQ(command->parameters.at(1).value.toString(), QStringLiteral("Иван"));
  EXPECT_EQ(command->parameters.at(2).value.toInt(), 42);
  EXPECT_EQ(command->parameters.at(3).value.toInt(), 6);
}

// ---- reconnecting ---------------------------------------------------------------

TEST_F(Reconnect, QuestionHasItsCaption)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  loseConnection();
  QString caption;
  QString text;
  // Must be set up before the restore call, which does not return until the dialog is answered.
  ModalDriver::onNextModal([&](QWidget* w) {
    caption = w->windowTitle();
    auto* box = qobject_cast<QMessageBox*>(w);
    text = box ? box->text() : QString();
    auto* retry = w->findChild<QAbstractButton*>(QStringLiteral("Retry"));
    ASSERT_TRUE(retry);
    retry->click();
  });
  TryToRestoreConnections();
  EXPECT_EQ(caption, QStringLiteral("Грешка при свързване"));
  EXPECT_EQ(text, QStringLiteral("В момента няма връзка със сървъра (Не може да се осъществи връзка със сървъра!). "
                                 "Опит за свързване?"));
  EXPECT_TRUE(pack().isOpen());
}

// After a reconnect the open data sets hold fresh rows and stand where they stood: by key when
// keyFields is set, otherwise by record number. A closed data set stays closed.
TEST_F(Reconnect, OpenDataSetsAreReadAgainWhereTheyStood)
{
  ExecutePackAdoCommand(QStringLiteral("CREATE TABLE Names (ID INTEGER PRIMARY KEY, Name TEXT)"));
  for (int i = 1; i <= 4; ++i)
    ExecutePackAdoCommand(QStringLiteral("INSERT INTO Names VALUES (?, ?)"), {i, QStringLiteral("n%1").arg(i)});
  SqlDataSet keyed(pack());
  keyed.commandText = QStringLiteral("SELECT ID, Name FROM Names");
  keyed.keyFields = QStringLiteral("ID");
  keyed.open();
  // Sorted by descending name, ID 2 stands third: n4, n3, n2, n1. The position and the sort must
  // both survive the restore.
  ASSERT_TRUE(keyed.sortBy(QStringLiteral("Name:D")));
  ASSERT_TRUE(keyed.locate(QStringLiteral("ID"), 2));
  SqlDataSet plain(pack());
  plain.commandText = QStringLiteral("SELECT ID, Name FROM Names ORDER BY ID");
  plain.open();
  // This data set has no keyFields, so the record number is all there is to return to.
  plain.setRecNo(3);
  SqlDataSet closedOne(pack());
  closedOne.commandText = QStringLiteral("SELECT ID FROM Names");
  SqlDataSet onMain(mainDb());
  onMain.commandText = QStringLiteral("SELECT 1 AS One");
  onMain.open();

  loseConnection();
  // Meanwhile another program changed the table.
  {
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
    other.setDatabaseName(pack().databaseName());
    ASSERT_TRUE(other.open());
    QSqlQuery(other).exec(QStringLiteral("UPDATE Names SET Name = 'changed' WHERE ID = 2"));
    QSqlQuery(other).exec(QStringLiteral("INSERT INTO Names VALUES (5, 'n5')"));
    other.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("other"));
  ScriptedAnswers::push(mrRetry);
  TryToRestoreConnections();

  ASSERT_TRUE(keyed.active());
  EXPECT_EQ(keyed.recordCount(), 5);
  EXPECT_EQ(keyed.sortText(), QStringLiteral("Name:D"));
  // The rows now sort as n5, n4, n3, n1, changed, so ID 2 has moved from third to fifth place.
  // Standing on it shows that the key was followed and not the old position.
  EXPECT_EQ(keyed.fieldByName(QStringLiteral("ID"))->asInteger(), 2);
  EXPECT_EQ(keyed.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("changed"));
  // Updates to attached controls must be switched back on once the rows have been read again.
  EXPECT_FALSE(keyed.controlsDisabled());
  ASSERT_TRUE(plain.active());
  EXPECT_EQ(plain.recNo(), 3);
  EXPECT_EQ(plain.recordCount(), 5);
  EXPECT_FALSE(closedOne.active());
  EXPECT_TRUE(onMain.active());
  EXPECT_TRUE(endCodes.isEmpty());
}

// Only a connection the driver dropped by itself counts as lost: a host
// operation on one the program never opened, closed itself or could not open
// fails at once, with no question and no restore.
TEST_P(HostHelpers, AConnectionNotDroppedByTheDriverIsNotRestored)
{
  struct Case {
    const char* name;
    // Makes the connection only when the loop reaches the case, because the later cases alter the
    // same packet connection.
    std::function<QSqlDatabase()> make;
  };
  const Case cases[] = {
      {"never opened", [] { return QSqlDatabase::cloneDatabase(pack(), QStringLiteral("never")); }},
      {"closed by the program",
       [] {
         QSqlDatabase db = pack();
         db.close();
         return db;
       }},
      {"opening failed",
       [] {
         QSqlDatabase db = pack();
         db.close();
         // A new database name takes effect only at the next open, so the connection is closed
         // first. The name must be one the driver in use cannot open.
         db.setDatabaseName(db.driverName() == QLatin1String("QSQLITE") ? QStringLiteral("/no such folder/host.sqlite")
                                                                         : QStringLiteral("no_such_database"));
         EXPECT_FALSE(db.open());
         return db;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QSqlDatabase db = c.make();
    PackAdoConnection = db;
    ScriptedAnswers::clear();
    // Keeps an answer ready, so a question asked by mistake would be answered and show up in
    // answered() instead of waiting for a user.
    ScriptedAnswers::push(mrRetry);
    EXPECT_FALSE(ConnectionDropped(db));
    EXPECT_FALSE(HostConnectionLost(db));
    EXPECT_THROW(ExecutePackStoredProcedure(QStringLiteral("ZorvGetMinDPDate"), {}, 1), EQorSqlError);
    EXPECT_TRUE(ScriptedAnswers::answered().isEmpty());
    EXPECT_FALSE(db.isOpen());
    // Two of the cases use the same packet connection, so an error left here would carry over into
    // the next one.
    ClearPendingDbErrors(db);
  }
  ScriptedAnswers::clear();
  PackAdoConnection = QSqlDatabase();
  // Done after the loop, when its local db handles are gone and the global one has been reset.
  QSqlDatabase::removeDatabase(QStringLiteral("never"));
}

// Covers each HostHelpers test above, so a new TEST_P in that suite runs on the listed drivers
// without being registered again.
INSTANTIATE_TEST_SUITE_P(Drivers, HostHelpers, HARVANE_HOST_DRIVERS, HostDbDriverName);
