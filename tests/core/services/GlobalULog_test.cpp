/*
 * Checks the operation log, the debug text file and the functionality locks by calling the global
 * functions and reading the result back from the tables, the collected messages or the debug file.
 * Log tests build on OperationLog, which fills the status table before logging is initialized;
 * lock tests build on LocksBase, either on both drivers, with cases of their own, or on PostgreSQL
 * with several sessions. Much of the input travels through globals such as OperatorID, PacketID,
 * QuietProcessing and LogStatusSet, so a test sets these before the call it examines. A lock check
 * answers true when the caller must keep out and false when it may go on.
 */
#include "HostDbFixture.h"

#include "GlobalULog.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesUSetUp.h"
#include "QorException.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QProcess>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

#include <unistd.h>

class OperationLog : public HostDbOnBoth {
protected:
  void SetUp() override
  {
    HostDbOnBoth::SetUp();
    // A return inside the base SetUp leaves only that function, so a skip or a fatal failure there
    // has to be looked for here; otherwise the inserts would run without a usable database.
    if (IsSkipped() || HasFatalFailure())
      return;
    // One row for each way a status can read: 1 is on, 0 and NULL are off, and 300 is on but lies
    // beyond the range of kinds, for which LogAdd already refuses 256.
    for (const auto& [id, active] : std::initializer_list<std::pair<int, QVariant>>{
             {3, 1}, {40, 1}, {50, 0}, {20, QVariant()}, {300, 1}}) {
      ExecutePackAdoCommand(QStringLiteral("INSERT INTO \"Zorv_LogStatus\" VALUES (?, ?)"), {id, active});
    }
    // Comes after the inserts because the switched-on kinds are taken from the table into
    // LogStatusSet; rows added later would not show in the set.
    InitializeLoggingFunctionality(pack());
  }
  // Returns the entries oldest first. Tests address columns by their position in this SELECT: 0
  // operator, 1 kind, 2 code, 3 text, 4 details, 5 computer, 6 process, 7 version, 8 flag, 9 and
  // 10 packet. A new column belongs at the end, and the loop bound of 11 must grow with it.
  QList<QVariantList> logRows()
  {
    QSqlQuery q = RunSql(
        pack(),
        QStringLiteral("SELECT \"OperatorID\", \"LogKind\", \"MsgCode\", \"MsgText\", \"Details\", \"ComputerName\", "
                       "\"ProcessID\", \"AppVersion\", \"Flag\", \"PacketID\", \"PacketName\" FROM \"Zorv_Log\" "
                       "ORDER BY \"ID\""));
    QList<QVariantList> rows;
    while (q.next()) {
      QVariantList r;
      for (int i = 0; i < 11; ++i) {
        r << q.value(i);
      }
      rows << r;
    }
    return rows;
  }
};

TEST_P(OperationLog, OnlySwitchedOnKindsAreRead)
{
  EXPECT_TRUE(LogStatusSet.test(3));
  EXPECT_TRUE(LogStatusSet.test(40));
  EXPECT_FALSE(LogStatusSet.test(50));
  EXPECT_FALSE(LogStatusSet.test(20));
  // Of the five rows only 3 and 40 may count. Were 300 wrapped into the range instead of dropped,
  // for example to 300 - 256 = 44, the count would be 3.
  EXPECT_EQ(LogStatusSet.count(), 2u);
}

TEST_P(OperationLog, CatalogueTextAndNullOperator)
{
  ComputerName = QStringLiteral("pc1");
  ProcessID = 42;
  AppVersion = QStringLiteral("1.0.0");
  // The arguments are code, kind, details and text. Without a text, code 3 gets its catalogue
  // text, and since OperatorID has not been set yet the entry's operator is NULL.
  EXPECT_TRUE(LogAdd(3, 40, QStringLiteral("x")));
  OperatorID = 9;
  // A text given by the caller is stored as it stands, and the null details string arrives as NULL
  // rather than as an empty text.
  EXPECT_TRUE(LogAdd(2, 40, QString(), QStringLiteral("Грешка в полето")));
  const auto rows = logRows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_TRUE(rows[0][0].isNull());
  EXPECT_EQ(rows[0][3].toString(), QStringLiteral("Подтисната грешка"));
  EXPECT_EQ(rows[0][4].toString(), QStringLiteral("x"));
  EXPECT_EQ(rows[0][5].toString(), QStringLiteral("pc1"));
  EXPECT_EQ(rows[0][6].toInt(), 42);
  EXPECT_EQ(rows[0][7].toString(), QStringLiteral("1.0.0"));
  EXPECT_EQ(rows[0][8].toInt(), 1);
  EXPECT_EQ(rows[1][0].toInt(), 9);
  EXPECT_EQ(rows[1][3].toString(), QStringLiteral("Грешка в полето"));
  EXPECT_TRUE(rows[1][4].isNull());
}

TEST_P(OperationLog, SwitchedOffAndOutOfRangeKindsWriteNothing)
{
  // With every kind switched on, the refusals of 256 and -1 below can only come from the range
  // check, not from a kind that is off.
  LogStatusSet.set();
  EXPECT_FALSE(LogAdd(3, 256));
  EXPECT_FALSE(LogAdd(3, -1));
  LogStatusSet.reset(50);
  EXPECT_FALSE(LogAdd(1, 50, QString(), QStringLiteral("e")));
  EXPECT_TRUE(logRows().isEmpty());
}

TEST_P(OperationLog, WithoutCommandsNothingIsWritten)
{
  // With neither command usable, LogAdd reports false instead of calling an empty function.
  cmdLogAdd = nullptr;
  EXPECT_FALSE(LogAdd(3, 40));
  // Once the main command exists, LogAdd writes through it and adds the packet from PacketID and
  // PacketName, here 7 and its name. LogAddMain gets its packet as arguments instead: 0 and a null
  // name end up as NULL in both columns, even though the globals still hold packet 7.
  cmdLogAddMain = MakeLogCommand(pack(), QStringLiteral("ZorvLogAddMain"));
  PacketID = 7;
  PacketName = QStringLiteral("Фирма");
  EXPECT_TRUE(LogAdd(5, 40));
  EXPECT_TRUE(LogAddMain(6, 99, 0, QString()));
  const auto rows = logRows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0][3].toString(), QStringLiteral("Вход в системата"));
  EXPECT_EQ(rows[0][9].toInt(), 7);
  EXPECT_EQ(rows[0][10].toString(), QStringLiteral("Фирма"));
  EXPECT_TRUE(rows[1][9].isNull());
  EXPECT_TRUE(rows[1][10].isNull());
}

TEST_P(OperationLog, FailingCommandIsSilent)
{
  // The exception must be caught inside LogAdd and turned into false. QuietProcessing gathers
  // messages in QuietProcessingMessage instead of showing them, so an empty string proves that a
  // failing log does not bother the user.
  cmdLogAdd = [](const QVariantList&) { throw EQorException(QStringLiteral("x")); };
  QuietProcessing = true;
  EXPECT_FALSE(LogAdd(3, 40));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
}

// The error and exception boxes log through LogAdd without any set-up of
// their own: a row for a kind that is switched on, none for one that is off.
TEST_P(OperationLog, ErrorBoxesWriteOnlySwitchedOnKinds)
{
  QuietProcessing = true;
  // SetUp switched on the kind for errors but not the one for exceptions, so of these two boxes
  // only the first leaves a row.
  ShowErrorMsg(QStringLiteral("Грешка при запис"), QStringLiteral("ред 3"));
  ShowExceptionMsg(EQorDatabaseError(QStringLiteral("duplicate key")));
  auto rows = logRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0][1].toInt(), LogKindErrors);
  EXPECT_EQ(rows[0][2].toInt(), 2);
  EXPECT_EQ(rows[0][3].toString(), QStringLiteral("Грешка при запис"));
  EXPECT_EQ(rows[0][4].toString(), QStringLiteral("ред 3"));

  // The switches are swapped, so now the exception box is the one that writes. Together with the
  // row from the first half that makes two, and the new one is rows[1], with the general database
  // text as its message and the driver's text as its details.
  LogStatusSet.reset(LogKindErrors);
  LogStatusSet.set(LogKindExceptions);
  ShowErrorMsg(QStringLiteral("Втора грешка"), QString());
  ShowExceptionMsg(EQorDatabaseError(QStringLiteral("duplicate key")));
  rows = logRows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[1][1].toInt(), LogKindExceptions);
  EXPECT_EQ(rows[1][2].toInt(), 1);
  EXPECT_EQ(rows[1][3].toString(), QStringLiteral("Възникнала е грешка при изпълнение на заявка към базата данни!"));
  EXPECT_EQ(rows[1][4].toString(), QStringLiteral("duplicate key"));
  // The boxes themselves still report every message.
  EXPECT_EQ(QuietProcessingMessage.count(QStringLiteral("\r\n")), 3);
}

// An entry written by the log procedure carries a key of its own after its
// positions: a write run again with the same key (an operation repeated after
// its answer was lost) finds its entry and adds none. Other keys, and entries
// without a key (a host's own command), are all kept, and every call of the
// log command is an entry of its own.
TEST_P(OperationLog, AWriteRunAgainWithItsKeyIsStoredOnce)
{
  // Keys are held as lists so that a key left out, {}, stays different from a key passed as NULL,
  // {QVariant()}; appending the list to the positions gives a call with or without the extra
  // parameter.
  struct Case {
    const char* name;
    QVariantList firstKey;
    QVariantList secondKey;
    int entries;
  };
  const QUuid key = QUuid::createUuid();
  const Case cases[] = {
      {"same key", {key.toString(QUuid::WithoutBraces)}, {key.toString(QUuid::WithoutBraces)}, 1},
      {"other keys", {QUuid::createUuid().toString(QUuid::WithoutBraces)}, {QUuid::createUuid().toString(QUuid::WithoutBraces)}, 2},
      {"empty key", {QVariant()}, {QVariant()}, 2},
      {"no key", {}, {}, 2},
  };
  const auto entries = [&](const QString& text) {
    return scalar(pack(), QStringLiteral("SELECT COUNT(*) FROM \"Zorv_Log\" WHERE \"MsgText\" = ?"), {text}).toInt();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name doubles as the message text, so each case counts just its own entries although
    // all of them share one table.
    const QString text = QString::fromLatin1(c.name);
    // Nine positions: operator, kind, code, text, details, computer, process, version and flag. An
    // appended key is therefore the tenth parameter.
    const QVariantList positions{QVariant(), 40, 2, text, QVariant(), QStringLiteral("pc"), 1, QStringLiteral("1.0"), true};
    ZorvLogAdd(pack(), positions + c.firstKey);
    ZorvLogAdd(pack(), positions + c.secondKey);
    EXPECT_EQ(entries(text), c.entries);
    // The same for the procedure with the packet, whose key follows its ten positions.
    const QString main = text + QStringLiteral(" main");
    const QVariantList mainPositions{QVariant(), 40, 2, main, QVariant(), QStringLiteral("pc"), 1, QStringLiteral("1.0"),
                                     7, QStringLiteral("Фирма")};
    // Keys of their own: each key names one entry, whichever procedure wrote it.
    const auto ownKey = [](QVariantList key) {
      // Only a real key gets the suffix. Adding it to a NULL key would produce the key "-main" for
      // both writes, and the "empty key" case would then store one entry instead of two.
      if (!key.isEmpty() && !key.first().isNull())
        key.first() = key.first().toString() + QStringLiteral("-main");
      return key;
    };
    ZorvLogAddMain(pack(), mainPositions + ownKey(c.firstKey));
    ZorvLogAddMain(pack(), mainPositions + ownKey(c.secondKey));
    EXPECT_EQ(entries(main), c.entries);
  }
  EXPECT_TRUE(LogAdd(2, 40, QString(), QStringLiteral("два пъти")));
  EXPECT_TRUE(LogAdd(2, 40, QString(), QStringLiteral("два пъти")));
  EXPECT_EQ(entries(QStringLiteral("два пъти")), 2);
}

// A log table made before entries had keys gets the column and keeps its
// entries; keyed writes then find their entry there too.
TEST_P(OperationLog, OlderLogTableGetsTheEntryKey)
{
  // The table from the set-up has the key column already, so it is replaced by one in the older
  // layout, with a row in it that must survive the change.
  ExecutePackAdoCommand(QStringLiteral("DROP TABLE \"Zorv_Log\""));
  ExecutePackAdoCommand(
      QStringLiteral("CREATE TABLE \"Zorv_Log\" (%1, \"OperatorID\" INTEGER, \"LogKind\" INTEGER, \"MsgCode\" INTEGER, "
                     "\"MsgText\" VARCHAR(255), \"Details\" TEXT, \"ComputerName\" VARCHAR(255), \"ProcessID\" INTEGER, "
                     "\"AppVersion\" VARCHAR(50), \"Flag\" INTEGER, \"PacketID\" INTEGER, \"PacketName\" VARCHAR(255), "
                     "\"LogTime\" TIMESTAMP)")
          .arg(HostQuotedIdColumn(pack())));
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO \"Zorv_Log\" (\"LogKind\", \"MsgCode\", \"MsgText\") VALUES (40, 2, 'стар')"));
  // The first call adds the column; the second must cope with finding it there, since the tables
  // are created anew on each call without losing what they hold.
  CreateHostTables(pack());
  CreateHostTables(pack());
  const QVariantList positions{QVariant(), 40, 2, QStringLiteral("нов"), QVariant(), QStringLiteral("pc"), 1,
                               QStringLiteral("1.0"), true, QStringLiteral("ключ")};
  // The key follows the nine positions, so the second write finds the first one's entry. With the
  // old row that leaves two rows, not three.
  ZorvLogAdd(pack(), positions);
  ZorvLogAdd(pack(), positions);
  const auto rows = logRows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0][3].toString(), QStringLiteral("стар"));
  EXPECT_EQ(rows[1][3].toString(), QStringLiteral("нов"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, OperationLog, HARVANE_HOST_DRIVERS, HostDbDriverName);

// Needs no database, as the texts are looked up by code alone. Codes 1 and 299 lie outside the
// catalogue, and 92 is a gap within it.
TEST(LogCatalogue, Texts)
{
  EXPECT_EQ(LogMessageText(53), QStringLiteral("Автоматично заключване на отключена лента или страница с инструменти"));
  EXPECT_EQ(LogMessageText(270), QStringLiteral("Редакция на Автоматична инициализация на полета на група"));
  EXPECT_EQ(LogMessageText(235), QStringLiteral("Промяна на Сигурност\\Общи настройки"));
  EXPECT_TRUE(LogMessageText(92).isEmpty());
  EXPECT_TRUE(LogMessageText(1).isEmpty());
  EXPECT_TRUE(LogMessageText(299).isEmpty());
  // Walks the range 3 to 298 and accepts an empty text at 92 only, so a text lost or added
  // elsewhere fails with its code printed.
  for (int code = 3; code <= 298; ++code) {
    EXPECT_EQ(LogMessageText(code).isEmpty(), code == 92) << code;
  }
}

TEST(DebugFile, AppendsLines)
{
  // The file is appended to and may remain from an earlier run; the comparison with its whole
  // content below needs an empty start.
  QFile::remove(DebugLogFileName());
  AddToLogFile(QStringLiteral("първи"));
  AddToLogFile(QStringLiteral("втори"));
  QFile f(DebugLogFileName());
  // Opened without text mode, so the bytes are compared as written: UTF-8 with \r\n after every
  // line.
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("първи\r\nвтори\r\n"));
  f.close();
  // The file lives in the program's own folder, which only its owner may
  // enter, never in the shared temporary folder.
  const QFileInfo folder(QFileInfo(DebugLogFileName()).absolutePath());
  EXPECT_FALSE(DebugLogFileName().startsWith(QDir::tempPath() + QLatin1Char('/')));
  EXPECT_EQ(folder.absoluteFilePath(),
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).absolutePath());
  EXPECT_EQ(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
            QFileDevice::Permissions());
  // A link at its name is never written through, to a file or dangling.
  const TestSupport::PlantedLinkTargets links;
  for (const QString& target : links.targets()) {
    ASSERT_TRUE(links.plant(target, DebugLogFileName()));
    AddToLogFile(QStringLiteral("трети"));
    // The link must still be there after the call: the line is given up, neither sent through the
    // link nor written to a new file put in its place.
    EXPECT_TRUE(QFileInfo(DebugLogFileName()).isSymLink());
  }
  EXPECT_TRUE(links.intact());
  // Removes the link itself, not its target, so that later tests can write to the debug file under
  // this name.
  QFile::remove(DebugLogFileName());
}

// The locks on SQLite; Locks runs its cases on both drivers.
class LocksBase : public HostDb {
protected:
  // LockRefusals replaces this procedure with a stub, and the registration is not tied to a
  // connection, so the real one is put back after every lock test. The answer is a list: the
  // result code first, then the five parameters in order, with holder, operator and time filled
  // in.
  void TearDown() override
  {
    RegisterStoredProcedure(QStringLiteral("ZorvCheckAndLockFunctionality"),
                            [](const QSqlDatabase& db, const QVariantList& p) {
                              QVariant s, o, t;
                              const int r = ZorvCheckAndLockFunctionality(db, p.value(0).toString(), p.value(1).toInt(),
                                                                          s, o, t);
                              return QVariantList{r, p.value(0), p.value(1), s, o, t};
                            });
    HostDb::TearDown();
  }
  int lockRows() { return scalar(pack(), QStringLiteral("SELECT COUNT(*) FROM \"Zorv_FuncLocks\"")).toInt(); }
};

class Locks : public OnBothDrivers<LocksBase> {};

TEST_P(Locks, LockHoldAndRelease)
{
  QuietProcessing = true;
  OperatorID = 5;
  // False means the lock was obtained. The second call comes from the same session, so it passes
  // too and must reuse the row instead of adding another.
  EXPECT_FALSE(CheckAndLockFunctionality(QStringLiteral("Payroll"), 1, QStringLiteral("Заето")));
  EXPECT_FALSE(CheckAndLockFunctionality(QStringLiteral("Payroll"), 1, QStringLiteral("Заето")));
  EXPECT_EQ(lockRows(), 1);
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  UnLockFunctionality(QStringLiteral("Payroll"), 1);
  EXPECT_EQ(lockRows(), 0);
}

TEST_P(Locks, HeldByAnotherSessionShowsHolder)
{
  QuietProcessing = true;
  // Session -7 is not the test's own, so the row counts as held by someone else. It names no
  // computer, and the lock is kept although no such process runs.
  ExecutePackAdoCommand(
      QStringLiteral(
          "INSERT INTO \"Zorv_FuncLocks\" (\"Identifier\", \"SecondKey\", \"SPID\", \"OperatorID\", \"LockTime\") "
          "VALUES ('Payroll', 2, -7, 11, ?)"),
      {QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7))});
  EXPECT_TRUE(CheckAndLockFunctionality(QStringLiteral("Payroll"), 2, QStringLiteral("Ведомостта е заета")));
  // The message joins the caller's text with the identifier, then session, operator and time on
  // lines of their own; 5 March 2024, 9:08:07 is written with leading zeros as 05.03.2024
  // 09:08:07.
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Ведомостта е заета - Заключен идентификатор - Payroll\r\n"
                                                   "SQL Сесия ID - -7\r\nОператор - 11\r\n"
                                                   "Време на заключване - 05.03.2024 09:08:07"));
  UnLockFunctionality(QStringLiteral("Payroll"), 2);
  EXPECT_EQ(lockRows(), 1) << "another session's lock stays";
}

// A lock table made before locks named their computer gets the column.
TEST_P(Locks, OlderLockTableGetsTheComputerColumn)
{
  ExecutePackAdoCommand(QStringLiteral("DROP TABLE \"Zorv_FuncLocks\""));
  ExecutePackAdoCommand(QStringLiteral("CREATE TABLE \"Zorv_FuncLocks\" (\"Identifier\" VARCHAR(255) NOT NULL, "
                                       "\"SecondKey\" INTEGER NOT NULL, \"SPID\" INTEGER, \"OperatorID\" INTEGER, "
                                       "\"LockTime\" TIMESTAMP, PRIMARY KEY (\"Identifier\", \"SecondKey\"))"));
  // Run twice for the same reason as with the log table: the added column must not upset a later
  // call.
  CreateHostTables(pack());
  CreateHostTables(pack());
  QuietProcessing = true;
  EXPECT_FALSE(CheckAndLockFunctionality(QStringLiteral("Payroll"), 1, QStringLiteral("Заето")));
  EXPECT_EQ(scalar(pack(), QStringLiteral("SELECT \"ComputerName\" FROM \"Zorv_FuncLocks\"")).toString(),
            QSysInfo::machineHostName());
}

INSTANTIATE_TEST_SUITE_P(Drivers, Locks, HARVANE_HOST_DRIVERS, HostDbDriverName);

// One holder of a lock. Only a process that has ended and ran on this computer may lose it: for a
// process elsewhere, its id says nothing about whether it still runs.
struct StaleCase {
  const char* name;
  bool endedHolder; // else the holder still runs (the test's parent process)
  bool thisComputer;
  bool takenOver;
};

class StaleLocks : public LocksBase, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StaleLocks, OnlyAnEndedProcessOfThisComputerLosesItsLock)
{
  QuietProcessing = true;
  OperatorID = 5;
  const StaleCase& c = GetParam();
  // The parent process outlives the test and is not the test itself, which makes it a running
  // foreign holder.
  qint64 holder = c.endedHolder ? 0 : qint64(getppid());
  if (c.endedHolder) {
    QProcess p;
    // Yields the id of a process that has truly ended. The id is read while the process still
    // runs, because QProcess reports 0 afterwards, and waitForFinished also collects the ended
    // child so that it no longer appears as a process.
    p.start(QStringLiteral("sleep"), QStringList{QStringLiteral("0.2")});
    ASSERT_TRUE(p.waitForStarted());
    holder = p.processId();
    ASSERT_TRUE(p.waitForFinished());
  }
  ASSERT_GT(holder, 0);
  const QString computer = c.thisComputer ? QSysInfo::machineHostName() : QStringLiteral("other-computer");
  ExecutePackAdoCommand(
      QStringLiteral(
          "INSERT INTO \"Zorv_FuncLocks\" (\"Identifier\", \"SecondKey\", \"SPID\", \"OperatorID\", \"LockTime\", "
          "\"ComputerName\") VALUES ('Payroll', 1, ?, 11, ?, ?)"),
      {holder, QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7)), computer});
  // Clears old lines, so that a takeover found in the file below was logged by this call.
  QFile::remove(DebugLogFileName());
  // The check answers true when the caller is kept out, hence the negation. Either way one row
  // remains, as a takeover changes the holder and adds no second lock.
  EXPECT_EQ(CheckAndLockFunctionality(QStringLiteral("Payroll"), 1, QStringLiteral("Заето")), !c.takenOver);
  EXPECT_EQ(lockRows(), 1);
  const qint64 spid = scalar(pack(), QStringLiteral("SELECT \"SPID\" FROM \"Zorv_FuncLocks\"")).toLongLong();
  QFile log(DebugLogFileName());
  // The file may not exist when nothing was logged; that reads as an empty text and suits the
  // cases where the lock is kept.
  const QString logged = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
  if (c.takenOver) {
    // On SQLite the process id stands for the session, so the new holder is this program.
    EXPECT_EQ(spid, QCoreApplication::applicationPid());
    EXPECT_EQ(scalar(pack(), QStringLiteral("SELECT \"OperatorID\" FROM \"Zorv_FuncLocks\"")).toInt(), 5);
    EXPECT_TRUE(QuietProcessingMessage.isEmpty());
    EXPECT_TRUE(logged.contains(QStringLiteral("Заключването на \"Payroll\" (1) на спрял процес %1 е поето").arg(holder)))
        << logged.toStdString();
    UnLockFunctionality(QStringLiteral("Payroll"), 1);
    EXPECT_EQ(lockRows(), 0);
  } else {
    EXPECT_EQ(spid, holder);
    EXPECT_TRUE(QuietProcessingMessage.startsWith(QStringLiteral("Заето - Заключен идентификатор - Payroll")));
    EXPECT_FALSE(logged.contains(QStringLiteral("поето")));
  }
}

INSTANTIATE_TEST_SUITE_P(Holders, StaleLocks,
                         ::testing::Values(StaleCase{"EndedHereTakenOver", true, true, true},
                                           StaleCase{"RunningHereKept", false, true, false},
                                           StaleCase{"EndedElsewhereKept", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocksBase, ReadOnlyOperatorPassesWithoutDatabase)
{
  OperatorPacketAccessLevel = 1;
  // An invalid connection cannot run a query, so passing here shows that access level 1 returns
  // before the database is touched.
  PackAdoConnection = QSqlDatabase();
  EXPECT_FALSE(CheckAndLockFunctionality(QStringLiteral("Payroll"), 1, QStringLiteral("x")));
}

struct RefusalCase {
  const char* name;
  int result;
  const char* message;
};

class LockRefusals : public LocksBase, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LockRefusals, KeepOutWithMessage)
{
  const int r = GetParam().result;
  // The stub returns the chosen code followed by the parameters unchanged, the same layout as the
  // real procedure. The code is captured by value because the registered function outlives this
  // test body.
  RegisterStoredProcedure(QStringLiteral("ZorvCheckAndLockFunctionality"),
                          [r](const QSqlDatabase&, const QVariantList& p) { return QVariantList{r} + p; });
  QuietProcessing = true;
  EXPECT_TRUE(CheckAndLockFunctionality(QStringLiteral("X"), 0, QStringLiteral("c")));
  EXPECT_EQ(QuietProcessingMessage, QString::fromUtf8(GetParam().message));
}

std::string refusalName(const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; }

// Result 3 has a message of its own, while a code without one, such as 5, gets the general text
// with the number in it. Results 1 and 2, lock obtained and lock held by another, are covered by
// the tests with sessions.
INSTANTIATE_TEST_SUITE_P(Results, LockRefusals,
                         ::testing::Values(RefusalCase{"Error3", 3, "Възникнала е грешка при проверка за заключване на функционалност!"},
                                           RefusalCase{"Other5", 5, "Функционалността не може да бъде заключена (код 5)!"}),
                         refusalName);

// ---- locks between sessions of a PostgreSQL server -------------------------

class ServerLocks : public LocksBase {
protected:
  const char* driver() const override { return TestSupport::kPostgres; }
  // The server's id of the session of the connection.
  static int session(const QSqlDatabase& db) { return GetServerSPID(db); }
  // Waits until the server no longer lists the session (it ends a session
  // shortly after its connection closed).
  bool waitUntilGone(int pid)
  {
    // The limit of 20 seconds turns a session that never ends into a failed assertion instead of a
    // test that hangs.
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
      // A query without a row gives an invalid value, which here means that the session is gone.
      if (!scalar(pack(), QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = ?"), {pid}).isValid())
        return true;
      QThread::msleep(20);
    }
    return false;
  }
  // Meant for a table with a single lock, as it reads the one SPID without a condition.
  QString lockHolder() { return scalar(pack(), QStringLiteral("SELECT \"SPID\" FROM \"Zorv_FuncLocks\"")).toString(); }
};

TEST_F(ServerLocks, TwoSessionsContendingExactlyOneWins)
{
  QSqlDatabase second = openAnother(QStringLiteral("second"));
  ASSERT_TRUE(second.isOpen()) << second.lastError().text().toStdString();
  // Both connections belong to this one process, so only the server's session ids can tell the two
  // contenders apart.
  ASSERT_NE(session(pack()), session(second));
  OperatorID = 5;
  QVariant holder, op, time;
  EXPECT_EQ(ZorvCheckAndLockFunctionality(pack(), QStringLiteral("Payroll"), 1, holder, op, time), 1);
  // Result 2 fills in the holder, the operator and the time. The operator was not passed to the
  // first call; the 5 comes from the global OperatorID.
  EXPECT_EQ(ZorvCheckAndLockFunctionality(second, QStringLiteral("Payroll"), 1, holder, op, time), 2);
  EXPECT_EQ(holder.toInt(), session(pack()));
  EXPECT_EQ(op.toInt(), 5);
  EXPECT_EQ(ZorvCheckAndLockFunctionality(pack(), QStringLiteral("Payroll"), 1, holder, op, time), 1)
      << "the holder may lock again";
  EXPECT_EQ(lockRows(), 1);
  // Releasing only one's own leaves another session's lock.
  ZorvUnLockFunctionality(second, QStringLiteral("Payroll"), 1, true);
  EXPECT_EQ(lockRows(), 1);
  // The same call as before, now from the holder, removes the row, and the other session can then
  // lock with result 1.
  ZorvUnLockFunctionality(pack(), QStringLiteral("Payroll"), 1, true);
  EXPECT_EQ(ZorvCheckAndLockFunctionality(second, QStringLiteral("Payroll"), 1, holder, op, time), 1);
  EXPECT_EQ(lockHolder().toInt(), session(second));
}

TEST_F(ServerLocks, RunningSessionKeepsItsLock)
{
  QSqlDatabase second = openAnother(QStringLiteral("second"));
  ASSERT_TRUE(second.isOpen()) << second.lastError().text().toStdString();
  QVariant holder, op, time;
  // The lock is taken by calling the procedure on the second connection, since
  // CheckAndLockFunctionality works on the pack connection and would make the test its own rival.
  ASSERT_EQ(ZorvCheckAndLockFunctionality(second, QStringLiteral("Payroll"), 1, holder, op, time), 1);
  QuietProcessing = true;
  EXPECT_TRUE(CheckAndLockFunctionality(QStringLiteral("Payroll"), 1, QStringLiteral("Заето")));
  EXPECT_TRUE(QuietProcessingMessage.startsWith(
      QStringLiteral("Заето - Заключен идентификатор - Payroll\r\nSQL Сесия ID - %1\r\n").arg(session(second))))
      << QuietProcessingMessage.toStdString();
  EXPECT_EQ(lockHolder().toInt(), session(second));
}

// A lock whose session the server no longer lists is taken over, by exactly
// one of the sessions that ask for it.
TEST_F(ServerLocks, EndedSessionLosesItsLockToTheFirstWhoAsks)
{
  // Declared outside the block because the id is needed after the connection, along with its
  // handle, is gone. The session closes without unlocking, so its row stays behind.
  int ended = 0;
  {
    QSqlDatabase second = openAnother(QStringLiteral("second"));
    ASSERT_TRUE(second.isOpen()) << second.lastError().text().toStdString();
    ended = session(second);
    QVariant holder, op, time;
    ASSERT_EQ(ZorvCheckAndLockFunctionality(second, QStringLiteral("Payroll"), 1, holder, op, time), 1);
    second.close();
  }
  // Until the server drops the session from its list the holder counts as running, and the check
  // below would be refused.
  ASSERT_TRUE(waitUntilGone(ended));
  QSqlDatabase third = openAnother(QStringLiteral("third"));
  ASSERT_TRUE(third.isOpen()) << third.lastError().text().toStdString();
  QuietProcessing = true;
  OperatorID = 5;
  QFile::remove(DebugLogFileName());
  EXPECT_FALSE(CheckAndLockFunctionality(QStringLiteral("Payroll"), 1, QStringLiteral("Заето")));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
  EXPECT_EQ(lockHolder().toInt(), session(pack()));
  EXPECT_EQ(scalar(pack(), QStringLiteral("SELECT \"OperatorID\" FROM \"Zorv_FuncLocks\"")).toInt(), 5);
  QFile log(DebugLogFileName());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(log.readAll())
                  .contains(QStringLiteral("Заключването на \"Payroll\" (1) на спрял процес %1 е поето").arg(ended)));
  QVariant holder, op, time;
  // The lock is free to take over only once: the third session now meets a living holder and gets
  // result 2.
  EXPECT_EQ(ZorvCheckAndLockFunctionality(third, QStringLiteral("Payroll"), 1, holder, op, time), 2);
  EXPECT_EQ(holder.toInt(), session(pack()));
  EXPECT_EQ(lockRows(), 1);
}

// Two programs against one server: the second is told who holds the lock;
// once the first is killed, its session ends and the second takes the lock.
TEST_F(ServerLocks, KilledProgramLosesItsLockToTheOther)
{
  const QSqlDatabase db = pack();
  QProcess first;
  first.start(QStringLiteral(HARVANE_LOCK_HELPER),
              {db.hostName(), QString::number(db.port()), db.userName(), db.databaseName(), db.connectOptions()});
  ASSERT_TRUE(first.waitForStarted());
  QByteArray answer;
  QDeadlineTimer deadline(30000);
  // A busy machine may start the helper slowly: wait to the deadline, not
  // for the first second without output.
  while (!answer.contains('\n') && !deadline.hasExpired() && first.state() != QProcess::NotRunning) {
    first.waitForReadyRead(1000);
    answer += first.readAllStandardOutput();
  }
  answer += first.readAllStandardOutput();
  // The helper's answer is the signal that its lock is in the table; reading the holder any
  // earlier could find no row. On a mismatch its error output is shown.
  ASSERT_EQ(answer.trimmed(), QByteArray("locked")) << first.readAllStandardError().toStdString();
  const int holder = lockHolder().toInt();
  ASSERT_GT(holder, 0);
  QuietProcessing = true;
  OperatorID = 5;
  EXPECT_TRUE(CheckAndLockFunctionality(QStringLiteral("Payroll"), 1, QStringLiteral("Заето")));
  EXPECT_TRUE(QuietProcessingMessage.startsWith(
      QStringLiteral("Заето - Заключен идентификатор - Payroll\r\nSQL Сесия ID - %1\r\nОператор - 7\r\n").arg(holder)))
      << QuietProcessingMessage.toStdString();
  // Killing leaves the helper no chance to unlock, so the row still names its session when the
  // second check runs.
  first.kill();
  ASSERT_TRUE(first.waitForFinished());
  ASSERT_TRUE(waitUntilGone(holder));
  // The refusal above left its text here; without clearing it the test for an empty message after
  // the takeover would fail.
  QuietProcessingMessage.clear();
  EXPECT_FALSE(CheckAndLockFunctionality(QStringLiteral("Payroll"), 1, QStringLiteral("Заето")));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
  EXPECT_EQ(lockHolder().toInt(), session(pack()));
  EXPECT_EQ(lockRows(), 1);
}
