#include "HostDbFixture.h"

#include "GlobalUMessages.h"

#include <QCoreApplication>
#include <QSqlQuery>

class DbHelpers : public HostDb {};

struct UniqueCase {
  const char* name;
  const char* table;
  const char* index;
  const char* nameTable;
};

class UniqueIndexNames : public HostDb, public ::testing::WithParamInterface<UniqueCase> {};

TEST_P(UniqueIndexNames, DuplicateKeyFindsTheRuleName)
{
  const UniqueCase c = GetParam();
  const QString t = QString::fromLatin1(c.table);
  ExecutePackAdoCommand(QStringLiteral("CREATE TABLE %1 (ID INTEGER, Code TEXT)").arg(t));
  ExecutePackAdoCommand(QStringLiteral("CREATE UNIQUE INDEX \"%1\" ON %2 (Code)").arg(QLatin1String(c.index), t));
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO %1 (ID, Name) VALUES (12, ?)").arg(QLatin1String(c.nameTable)),
                        {QStringLiteral("Уникален код")});
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO %1 VALUES (1, 'A')").arg(t));
  try {
    ExecutePackAdoCommand(QStringLiteral("INSERT INTO %1 VALUES (2, 'A')").arg(t));
    FAIL() << "duplicate accepted";
  } catch (const EQorSqlError& e) {
    EXPECT_EQ(e.error().kind, TDbErrorKind::DuplicateKey);
    EXPECT_EQ(e.error().nativeError, 2601);
    EXPECT_EQ(e.error().indexName, QLatin1String(c.index));
    QString text = QStringLiteral("old");
    EXPECT_TRUE(CheckForUniqueIndexError(e, text));
    EXPECT_EQ(text, QStringLiteral("Уникален код"));
  }
}

std::string uniqueCaseName(const ::testing::TestParamInfo<UniqueCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Families, UniqueIndexNames,
                         ::testing::Values(UniqueCase{"Nomenclature", "N_Stoki", "NomUnique12", "Zorv_StNomUniques"},
                                           UniqueCase{"UserNom", "N_UserNom5", "Unique12", "D_UN_Unique"},
                                           UniqueCase{"UserStr", "N_UserStr2", "USUnique12", "D_US_Unique"}),
                         uniqueCaseName);

TEST_F(DbHelpers, DuplicateOnMainConnectionHasNoText)
{
  ExecuteAdoCommand(mainDb(), QStringLiteral("CREATE TABLE N_Stoki (Code TEXT)"));
  ExecuteAdoCommand(mainDb(), QStringLiteral("CREATE UNIQUE INDEX NomUnique3 ON N_Stoki (Code)"));
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO Zorv_StNomUniques VALUES (3, 'x')"));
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

struct RefCase {
  const char* name;
  const char* display;
  const char* text;
};

class RefOnDelete : public HostDb, public ::testing::WithParamInterface<RefCase> {};

TEST_P(RefOnDelete, NamesTheReferencingTable)
{
  ExecutePackAdoCommand(QStringLiteral("CREATE TABLE Items (ID INTEGER PRIMARY KEY)"));
  ExecutePackAdoCommand(QStringLiteral("CREATE TABLE Other (ID INTEGER, ItemID INTEGER REFERENCES Items(ID))"));
  ExecutePackAdoCommand(QStringLiteral("CREATE TABLE Sklad (ID INTEGER, ItemID INTEGER REFERENCES Items(ID))"));
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO Items VALUES (1)"));
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO Items VALUES (2)"));
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO Other VALUES (1, 2)"));
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO Sklad VALUES (1, 1)"));
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO Zorv_TableDisplayNames VALUES ('Sklad', ?)"),
                        {QString::fromUtf8(GetParam().display)});
  try {
    ExecutePackAdoCommand(QStringLiteral("DELETE FROM Items WHERE ID = ?"), {1});
    FAIL() << "delete accepted";
  } catch (const EQorSqlError& e) {
    EXPECT_EQ(e.error().kind, TDbErrorKind::RefOnDelete);
    QString text;
    EXPECT_TRUE(CheckForRefOnDelError(e, text));
    EXPECT_EQ(text, QString::fromUtf8(GetParam().text));
    EXPECT_EQ(GetErrorMessageOnRefDel(e, true), QStringLiteral("\rИзползва се") + text + QStringLiteral("!"));
    EXPECT_EQ(GetErrorMessageOnRefDel(e, false), QStringLiteral("Използва се") + text + QStringLiteral("!"));
  }
  EXPECT_EQ(scalar(pack(), QStringLiteral("SELECT COUNT(*) FROM Items")).toInt(), 2);
}

std::string refCaseName(const ::testing::TestParamInfo<RefCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(DisplayNames, RefOnDelete,
                         ::testing::Values(RefCase{"StartsWithV", "Вещи", " в таблица \"Sklad\" във Вещи"},
                                           RefCase{"Other", "Склад", " в таблица \"Sklad\" в Склад"},
                                           RefCase{"None", "", " в таблица \"Sklad\""}),
                         refCaseName);

TEST_F(DbHelpers, OtherExceptionsAreNotDatabaseErrors)
{
  QString text = QStringLiteral("x");
  const EQorException plain(QStringLiteral("Connection failure"));
  EXPECT_FALSE(CheckForUniqueIndexError(plain, text));
  EXPECT_TRUE(text.isEmpty());
  EXPECT_FALSE(CheckForRefOnDelError(plain, text));
  EXPECT_FALSE(CheckForConnectionFall(plain));
  EXPECT_TRUE(CheckForConnectionFall(EQorDatabaseError(QStringLiteral("Connection failure"))));
  EXPECT_FALSE(CheckForConnectionFall(EQorDatabaseError(QStringLiteral("no such table"))));
  EXPECT_TRUE(GetErrorMessageOnRefDel(plain, true).isEmpty());
}

TEST_F(DbHelpers, LostConnectionIsRecognised)
{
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

TEST_F(DbHelpers, StoredProceduresByName)
{
  QVariantList received{QStringLiteral("untouched")};
  RegisterStoredProcedure(QStringLiteral("TestProc"), [&](const QSqlDatabase&, const QVariantList& p) {
    received = p;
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
  EXPECT_EQ(PendingDbErrorCount(pack()), 0);
}

TEST_F(DbHelpers, ServerValues)
{
  EXPECT_EQ(DateToSQLDateString(QDateTime(QDate(2024, 3, 5), QTime(14, 30))), QStringLiteral("2024-3-5"));
  EXPECT_EQ(DateToSQLDateString(QDate(2024, 12, 25)), QStringLiteral("2024-12-25"));
  EXPECT_LE(qAbs(GetServerDate().secsTo(QDateTime::currentDateTime())), 5);
  EXPECT_EQ(GetServerSPID(), int(QCoreApplication::applicationPid()));
  EXPECT_FALSE(GetMinDPDate().isValid());
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO Zorv_MinDPDate VALUES (?)"), {QDateTime(QDate(2010, 1, 1), QTime())});
  EXPECT_EQ(GetMinDPDate().date(), QDate(2010, 1, 1));
}

TEST_F(DbHelpers, TempTablesWithAndWithoutHash)
{
  for (const QString& name : {QStringLiteral("T"), QStringLiteral("#T")}) {
    ExecutePackAdoCommand(QStringLiteral("CREATE TEMP TABLE \"#T\" (A INTEGER)"));
    EXPECT_TRUE(TempTableExists(name));
    DropTempTable(name);
    EXPECT_FALSE(TempTableExists(QStringLiteral("T")));
  }
  ExecutePackAdoCommand(QStringLiteral("CREATE TABLE y (A INTEGER)"));
  EXPECT_THROW(DropTempTable(QStringLiteral("x; DROP TABLE y")), EQorException);
  EXPECT_THROW(TempTableExists(QStringLiteral("x')--")), EQorException);
  EXPECT_EQ(scalar(pack(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'y'")).toInt(), 1);
}

TEST_F(DbHelpers, DefinitionLookUpBindsTheName)
{
  ExecutePackAdoCommand(QStringLiteral("CREATE VIEW V_Test AS SELECT 1 AS A"));
  EXPECT_TRUE(GetSPorFuncDefinition(QStringLiteral("V_Test")).contains(QStringLiteral("SELECT 1 AS A")));
  EXPECT_TRUE(GetSPorFuncDefinition(QStringLiteral("V_Test' OR '1'='1")).isEmpty());
}

TEST_F(DbHelpers, DataSetToTableByPositionAndByName)
{
  const QList<TTableField> all = {{QStringLiteral("Name"), TTableFieldType::WideString, 20},
                                  {QStringLiteral("Qty"), TTableFieldType::Integer, 0},
                                  {QStringLiteral("Price"), TTableFieldType::Float, 0}};
  DataSetToTable(pack(), all, {{QStringLiteral("Ябълки"), 3, 1.5}}, QStringLiteral("Copy1"));
  EXPECT_EQ(scalar(pack(), QStringLiteral("SELECT Name || '|' || Qty || '|' || Price FROM Copy1")).toString(),
            QStringLiteral("Ябълки|3|1.5"));
  const QList<TTableField> withDate = {{QStringLiteral("Name"), TTableFieldType::WideString, 20},
                                       {QStringLiteral("Day"), TTableFieldType::Date, 0},
                                       {QStringLiteral("Qty"), TTableFieldType::Integer, 0}};
  DataSetToTable(pack(), withDate, {{QStringLiteral("Круши"), QDate(2024, 1, 1), 4}}, QStringLiteral("Copy2"));
  EXPECT_EQ(scalar(pack(), QStringLiteral("SELECT Name || '|' || Qty FROM Copy2")).toString(), QStringLiteral("Круши|4"));
  EXPECT_FALSE(scalar(pack(), QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Copy2'"))
                   .toString()
                   .contains(QStringLiteral("Day")));
  EXPECT_THROW(DataSetToTable(pack(), all, {}, QStringLiteral("X(A int); DROP TABLE Copy1; --")), EQorException);
  EXPECT_THROW(DataSetToTable(pack(), {{QStringLiteral("a\" int, b"), TTableFieldType::Integer, 0}}, {},
                              QStringLiteral("Copy3")),
               EQorException);
}

struct ReasonCase {
  const char* name;
  int code;
  const char* text;
};

class ReconnectReasons : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(ReconnectReasons, QuestionText)
{
  EXPECT_EQ(ReconnectQuestionText(GetParam().code, QStringLiteral("Firma"), QStringLiteral("последна грешка")),
            QString::fromUtf8(GetParam().text));
}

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

TEST(ReconnectReasonsEmpty, NoReasonNoParentheses)
{
  EXPECT_EQ(ReconnectQuestionText(0, QString(), QString()),
            QStringLiteral("В момента няма връзка със сървъра. Опит за свързване?"));
}

class Reconnect : public HostDb {
protected:
  void SetUp() override
  {
    HostDb::SetUp();
    SetProcessEndHook([this](int code, const QString&) { endCodes << code; });
  }
  void TearDown() override
  {
    SetProcessEndHook(nullptr);
    ScriptedAnswers::clear();
    HostDb::TearDown();
  }
  void loseConnection()
  {
    TDbError e;
    e.kind = TDbErrorKind::ConnectionLost;
    e.nativeError = 11;
    SetPendingDbError(pack(), e);
  }
  QList<int> endCodes;
};

TEST_F(Reconnect, RetryReopensAndReadersFollow)
{
  loseConnection();
  QStringList seen;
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
  EXPECT_FALSE(ScriptedAnswers::hasAnswer());
}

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
  ASSERT_EQ(endCodes.size(), 1);
  EXPECT_NE(endCodes.first(), 0);
}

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
  QuietProcessing = true;
  PacketModificationControl();
  EXPECT_EQ(endCodes, QList<int>{ProcessEndExitCode});
  EXPECT_EQ(QuietProcessingMessage,
            QStringLiteral("Възникнала е промяна в базата данни (пакет с данни Firma).\r\nПрограмата ще бъде спряна!"));
}

TEST(CompanyDataFields, NameAndLabel)
{
  EXPECT_TRUE(FieldIsDPField(QStringLiteral("DPName"), QStringLiteral("Предприятие - наименование")));
  EXPECT_TRUE(FieldIsDPField(QStringLiteral("DPRep"), QStringLiteral("Представляващ предприятието")));
  EXPECT_TRUE(FieldIsDPField(QStringLiteral("DPCarrier"), QStringLiteral("Преносител на данни - ЕИК")));
  EXPECT_FALSE(FieldIsDPField(QStringLiteral("dpName"), QStringLiteral("Предприятие")));
  EXPECT_FALSE(FieldIsDPField(QStringLiteral("DPName"), QStringLiteral("Име на предприятие")));
}
