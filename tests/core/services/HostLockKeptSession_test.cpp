// A copy whose network to its PostgreSQL host breaks the way a broken cable
// breaks it: the copy loses its connection, while the server, which hears no
// end, keeps the old session (and lists it) for hours. The copy's function
// locks taken on that session stay its own after the reconnection: a lock
// whose answer was lost, a lock held before the loss, and the unlock of its
// own locks. Another copy's lock still keeps this copy out. A transaction
// whose commit's answer the network lost is stored once, and the outcome of
// a keyed call whose commit's answer was lost is told as its old session
// left it. The server is the test's own (OwnPostgresServer.h), reached through a forwarder that
// breaks the network (UnixSocketProxy.h).

#include "DriftTreeHostLayer.h"
#include "GlobalDBU.h"
#include "GlobalULog.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "OwnPostgresServer.h"
#include "SqlDataSet.h"
#include "TestSupport.h"
#include "UnixSocketProxy.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace HostLockKeptSessionTest {

class KeptSession;

// What the copy does, whether the network breaks under it first, whether
// the copy holds the lock afterwards, and whether the copy was refused with
// the holder's warning.
struct LockCase {
  const char* name;
  std::function<void(KeptSession&)> before;
  std::function<bool(KeptSession&)> run;
  bool networkBreaks;
  bool heldByThisCopy;
  bool rowStays;
  bool refused;
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

const QString identifier = QStringLiteral("Изпращане");

// The copy's host connection through the proxy, and a look straight at the
// server; Case: a row of the test's table.
template <class Case> class HostThroughProxy : public ::testing::TestWithParam<Case> {
public:
  void SetUp() override
  {
    QString why;
    const auto made = server_.createWithHostDatabase(TestSupport::runSharedFolder(), &why);
    if (made == OwnPostgres::Server::Made::Missing)
      GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(made, OwnPostgres::Server::Made::Running) << why.toStdString();
    ASSERT_TRUE(proxy_.start(server_.socketFolder(), &why)) << why.toStdString();
    QSqlDatabase db = server_.connection(QStringLiteral("host"), QStringLiteral("harvane_host"));
    db.setHostName(proxy_.socketFolder());
    ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    ConfigureConnection(db);
    CreateHostTables(db);
    PackAdoConnection = db;
    MainAdoConnection = db;
    OperatorID = 1;
    SetProcessEndHook([this](int, const QString&) {
      ended_ = true;
      throw EAbortQor();
    });
    // Straight to the server, for the look at what it holds.
    look_ = server_.connection(QStringLiteral("look"), QStringLiteral("harvane_host"));
    ASSERT_TRUE(look_.open()) << look_.lastError().text().toStdString();
  }
  void TearDown() override
  {
    SetProcessEndHook(nullptr);
    ScriptedAnswers::clear();
    if (PackAdoConnection.isValid())
      ClearPendingDbErrors(PackAdoConnection);
    ResetSessionVariables();
    look_ = QSqlDatabase();
    for (const char* name : {"host", "look", "other"}) {
      QSqlDatabase::database(QLatin1String(name), false).close();
      QSqlDatabase::removeDatabase(QLatin1String(name));
    }
  }
  QVariant look(const QString& sql, const QVariantList& values = {}) const
  {
    QSqlQuery q(look_);
    q.prepare(sql);
    for (const QVariant& v : values)
      q.addBindValue(v);
    return q.exec() && q.next() ? q.value(0) : QVariant();
  }
  QVariant lockHolder() const
  {
    return look(QStringLiteral("SELECT \"SPID\" FROM \"Zorv_FuncLocks\" WHERE \"Identifier\" = ?"), {identifier});
  }
  // The lock taken by another copy, whose session stays: on another
  // computer by another operator, or (sessionName given) a copy of this
  // program on this computer by this operator, its session named so.
  void lockedByAnotherCopy(const QString& sessionName = QString())
  {
    QSqlDatabase other = server_.connection(QStringLiteral("other"), QStringLiteral("harvane_host"));
    ASSERT_TRUE(other.open()) << other.lastError().text().toStdString();
    QSqlQuery q(other);
    if (!sessionName.isEmpty()) {
      q.prepare(QStringLiteral("SELECT set_config('application_name', ?, false)"));
      q.addBindValue(sessionName);
      ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next());
    const int session = q.value(0).toInt();
    q.prepare(QStringLiteral("INSERT INTO \"Zorv_FuncLocks\" (\"Identifier\", \"SecondKey\", \"SPID\", \"OperatorID\", "
                             "\"LockTime\", \"ComputerName\") VALUES (?, 5, ?, ?, '2026-12-17T08:00:00', ?)"));
    q.addBindValue(identifier);
    q.addBindValue(session);
    q.addBindValue(sessionName.isEmpty() ? 2 : OperatorID);
    q.addBindValue(sessionName.isEmpty() ? QStringLiteral("друг") : QSysInfo::machineHostName());
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
  }
  // The lock's procedure breaks the network once its work is committed and
  // before its answer comes back.
  void answerLost()
  {
    const QString name = QStringLiteral("ZorvCheckAndLockFunctionality");
    const TStoredProcedure real = FindStoredProcedure(name);
    auto broke = std::make_shared<bool>(false);
    RegisterStoredProcedure(name, [this, real, broke](const QSqlDatabase& db, const QVariantList& p) {
      const QVariantList out = real(db, p);
      if (!*broke) {
        *broke = true;
        proxy_.loseClients();
        // The answer would come back with this statement's.
        RunSql(db, QStringLiteral("SELECT 1"));
      }
      return out;
    });
    restore_ = [name, real] { RegisterStoredProcedure(name, real); };
  }

  OwnPostgres::Server server_;
  UnixSocketProxy::Proxy proxy_;
  QSqlDatabase look_;
  std::function<void()> restore_;
  bool ended_ = false;
};

class KeptSession : public HostThroughProxy<LockCase> {};

bool lock() { return !CheckAndLockFunctionality(identifier, 5, QStringLiteral("Изпращане")); }

const LockCase cases[] = {
    {"ALockWhoseAnswerWasLost", [](KeptSession& t) { t.answerLost(); }, [](KeptSession&) { return lock(); }, true,
     true, true, false},
    {"ALockHeldBeforeTheLossIsCheckedAgain",
     [](KeptSession& t) {
       ASSERT_TRUE(lock());
       t.proxy_.loseClients();
     },
     [](KeptSession&) { return lock(); }, true, true, true, false},
    {"TheUnlockOfOwnLocksAfterTheLoss",
     [](KeptSession& t) {
       ASSERT_TRUE(lock());
       t.proxy_.loseClients();
     },
     [](KeptSession&) {
       UnLockFunctionality(identifier, 5);
       return true;
     },
     true, false, false, false},
    {"AnotherCopysLockKeepsThisCopyOut", [](KeptSession& t) { t.lockedByAnotherCopy(); },
     [](KeptSession&) { return !lock(); }, false, false, true, true},
    {"AnotherCopysLockStaysAtTheUnlockOfOwnLocks", [](KeptSession& t) { t.lockedByAnotherCopy(); },
     [](KeptSession&) {
       UnLockFunctionality(identifier, 5);
       return true;
     },
     false, false, true, false},
    // Another copy on this computer by this operator: its session's name is
    // its own key, even one that begins as this copy's does.
    {"AnotherCopyHereKeepsThisCopyOut",
     [](KeptSession& t) { t.lockedByAnotherCopy(QStringLiteral("Harvane ") + NewCallKey()); },
     [](KeptSession&) { return !lock(); }, false, false, true, true},
    {"AnotherCopyHereWhoseKeyBeginsAsThisCopysKeepsThisCopyOut",
     [](KeptSession& t) { t.lockedByAnotherCopy(HostSessionName(PackAdoConnection).chopped(1)); },
     [](KeptSession&) { return !lock(); }, false, false, true, true},
    {"AnotherCopyHereKeepsItsLockAtTheUnlockOfOwnLocks",
     [](KeptSession& t) { t.lockedByAnotherCopy(QStringLiteral("Harvane ") + NewCallKey()); },
     [](KeptSession&) {
       UnLockFunctionality(identifier, 5);
       return true;
     },
     false, false, true, false},
};

TEST_P(KeptSession, TheCopysLocksStayItsOwnAndAnotherCopysKeepItOut)
{
  const LockCase& c = GetParam();
  const int oldSession = GetServerSPID(PackAdoConnection);
  c.before(*this);
  const bool lost = c.networkBreaks;
  ScriptedAnswers::clear();
  if (lost)
    ScriptedAnswers::push(mrRetry);
  // Taken by a warning, were one shown.
  ScriptedAnswers::push(mrOk);
  EXPECT_TRUE(c.run(*this));
  if (restore_)
    restore_();
  QStringList asked = ScriptedAnswers::answered();
  if (lost) {
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.takeFirst().startsWith(QStringLiteral("В момента няма връзка със сървъра")));
    // The case is the one of a broken network: the server keeps the old
    // session, and the copy works on a new one.
    EXPECT_EQ(look(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {oldSession}).toInt(), 1);
    EXPECT_NE(GetServerSPID(PackAdoConnection), oldSession);
  }
  EXPECT_EQ(asked, c.refused ? QStringList{QStringLiteral("Изпращане")} : QStringList()) << asked.join(QLatin1Char('|')).toStdString();
  const QVariant holder = lockHolder();
  EXPECT_EQ(holder.isValid(), c.rowStays);
  if (c.heldByThisCopy) {
    EXPECT_EQ(holder.toInt(), GetServerSPID(PackAdoConnection));
  } else if (holder.isValid()) {
    EXPECT_NE(holder.toInt(), GetServerSPID(PackAdoConnection));
  }
  EXPECT_FALSE(ended_);
}

// A host transaction whose commit's answer the broken network lost: the
// commit reached the server at once, late (a delayed packet: the copy is on
// its new session before the old one commits) or never (the old session
// waits on inside its transaction, holding what it wrote). After the one
// question the copy waits for the old session's transaction to end and
// ends it when it does not: the key committed with the work then tells
// whether it is stored, and the work is stored once. So too the same work
// done as keyed procedures each on its own (RunHostOperation), the first of
// which loses its commit's answer: its repeat finds its key. The copy reaches the
// host as its owner or as an office user's role; a role that may not end a
// session is refused, unless the old session ended its transaction by
// itself. Beside it, or not, a data set of the connection over a procedure
// returning rows, open as a window's are: the rollback that unwinds the lost
// commit must not read it again on the session that is gone.
class BrokenNetwork;

enum class HostRole { Owner, OfficeRole, OfficeRoleThatMayNotEndASession };

struct LostCommit {
  const char* name;
  // The work in one host transaction, or each procedure on its own.
  bool inTransaction;
  int commitHeldMs;
  bool dataSetOpen;
  HostRole role;
  // How many times the work ran and whether it is stored (once) in the end.
  int runs;
  bool stored;
  bool refused;
};

void PrintTo(const LostCommit& c, std::ostream* os) { *os << c.name; }

const QString undecided = QStringLiteral("Не може да се установи дали операцията, прекъсната при загубата на "
                                         "връзката, е изпълнена: проверете данните, преди да я изпълните отново.");

constexpr int never = UnixSocketProxy::Proxy::never;

const LostCommit lostCommits[] = {
    {"DeliveredAtOnce", true, 0, false, HostRole::Owner, 1, true, false},
    {"DeliveredAtOnceBesideAProceduresDataSet", true, 0, true, HostRole::Owner, 1, true, false},
    {"DeliveredLate", true, 600, false, HostRole::Owner, 1, true, false},
    {"DeliveredLateBesideAProceduresDataSet", true, 600, true, HostRole::Owner, 1, true, false},
    {"NeverDelivered", true, never, false, HostRole::Owner, 2, true, false},
    {"NeverDeliveredBesideAProceduresDataSet", true, never, true, HostRole::Owner, 2, true, false},
    {"DeliveredLateToAnOfficeRole", true, 600, false, HostRole::OfficeRole, 1, true, false},
    {"NeverDeliveredToAnOfficeRole", true, never, false, HostRole::OfficeRole, 2, true, false},
    {"DeliveredAtOnceToARoleThatMayNotEndASession", true, 0, false, HostRole::OfficeRoleThatMayNotEndASession, 1,
     true, false},
    {"NeverDeliveredToARoleThatMayNotEndASession", true, never, false, HostRole::OfficeRoleThatMayNotEndASession, 1,
     false, true},
    {"AProceduresCallDeliveredAtOnce", false, 0, false, HostRole::Owner, 1, true, false},
    {"AProceduresCallDeliveredLate", false, 600, false, HostRole::Owner, 1, true, false},
    {"AProceduresCallNeverDelivered", false, never, false, HostRole::Owner, 1, true, false},
};

class BrokenNetwork : public HostThroughProxy<LostCommit> {
public:
  // The host connection opened again, through the proxy, as the office
  // user's role "clerk": every right on the tables, which stay the owner's.
  void reachAsOfficeRole(bool mayEndASession)
  {
    for (const char* sql : {"CREATE ROLE clerk LOGIN", "GRANT ALL ON ALL TABLES IN SCHEMA public TO clerk",
                            "GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO clerk"}) {
      ASSERT_TRUE(run(QLatin1String(sql)));
    }
    if (!mayEndASession) {
      ASSERT_TRUE(run(QStringLiteral("REVOKE EXECUTE ON FUNCTION pg_terminate_backend(integer, bigint) FROM PUBLIC")));
    }
    PackAdoConnection.close();
    PackAdoConnection.setUserName(QStringLiteral("clerk"));
    ASSERT_TRUE(PackAdoConnection.open()) << PackAdoConnection.lastError().text().toStdString();
    ConfigureConnection(PackAdoConnection);
    MainAdoConnection = PackAdoConnection;
  }
  bool run(const QString& sql)
  {
    QSqlQuery q(look_);
    const bool ok = q.exec(sql);
    EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return ok;
  }
  // Waits for the session to end its transaction (gone or idle), looking
  // the given number of times a tenth of a second apart; false when it
  // still holds one.
  bool transactionEnded(int session, int looks = 100) const
  {
    for (int i = 0; i < looks; ++i) {
      if (i > 0)
        QThread::msleep(100);
      if (look(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ? AND state <> 'idle'"), {session})
              .toInt() == 0)
        return true;
    }
    return false;
  }
};

TEST_P(BrokenNetwork, ATransactionWhoseCommitsAnswerWasLostIsStoredOnce)
{
  const LostCommit& c = GetParam();
  CreateNomGroupTables(PackAdoConnection, QStringLiteral("Grp"), QStringLiteral("Items"));
  if (c.role != HostRole::Owner) {
    ASSERT_NO_FATAL_FAILURE(reachAsOfficeRole(c.role == HostRole::OfficeRole));
  }
  cmdLogAdd = MakeLogCommand(PackAdoConnection, QStringLiteral("ZorvLogAdd"));
  LogStatusSet.set(LogKindErrors);
  RegisterRowsProcedure(QStringLiteral("TestGroupRows"), [](const QSqlDatabase&, const QVariantList&) {
    return TRowsProcedureQuery{QStringLiteral("SELECT ID, Name FROM N_Grp ORDER BY ID"), {}};
  });
  const QStringList names{QStringLiteral("Първа"), QStringLiteral("Втора")};
  const QString logged = QStringLiteral("две групи");
  TQorStoredProcDataSet groups(PackAdoConnection);
  groups.procedureName = QStringLiteral("TestGroupRows");
  groups.keyFields = QStringLiteral("ID");
  if (c.dataSetOpen)
    groups.open();
  const int oldSession = GetServerSPID(PackAdoConnection);
  int runs = 0;
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrRetry);
  // Were a second question asked, or an error shown.
  ScriptedAnswers::push(mrRetry);
  ScriptedAnswers::push(mrOk);
  proxy_.loseClientsAfter("COMMIT", c.commitHeldMs);
  QString failure;
  const auto work = [&] {
    ++runs;
    for (const QString& name : names)
      ExecuteStoredProcedureAll(PackAdoConnection, QStringLiteral("GroupAppendNode"),
                                {QStringLiteral("N_Grp"), QStringLiteral("T_Grp"), name, 0, 0, QVariant()});
    EXPECT_TRUE(LogAdd(7, LogKindErrors, QString(), logged));
  };
  try {
    if (c.inTransaction)
      RunHostTransaction(PackAdoConnection, work);
    else
      work();
  } catch (const EQorException& e) {
    failure = e.message();
  }
  EXPECT_EQ(failure, c.refused ? undecided : QString());
  EXPECT_EQ(runs, c.runs);
  const QStringList asked = ScriptedAnswers::answered();
  ASSERT_EQ(asked.size(), 1) << asked.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(asked.first().startsWith(QStringLiteral("В момента няма връзка със сървъра")));
  ScriptedAnswers::clear();
  EXPECT_NE(GetServerSPID(PackAdoConnection), oldSession);
  // What the server does with a commit that comes late, or never: the old
  // session holds no transaction once the copy is done, but for the refused
  // copy's, which stays inside it (and is ended here, as its server's
  // administrator would).
  proxy_.waitForHeld();
  // The refused copy is done: one look tells.
  EXPECT_NE(transactionEnded(oldSession, c.refused ? 1 : 100), c.refused);
  if (c.refused)
    look(QStringLiteral("SELECT pg_terminate_backend(?)"), {oldSession});
  ASSERT_TRUE(transactionEnded(oldSession));
  for (const QString& name : names)
    EXPECT_EQ(look(QStringLiteral("SELECT COUNT(*) FROM N_Grp WHERE Name = ?"), {name}).toInt(), c.stored ? 1 : 0)
        << name.toStdString();
  EXPECT_EQ(look(QStringLiteral("SELECT COUNT(*) FROM \"Zorv_Log\" WHERE \"MsgText\" = ?"), {logged}).toInt(),
            c.stored ? 1 : 0);
  EXPECT_EQ(groups.active(), c.dataSetOpen);
  cmdLogAdd = nullptr;
  EXPECT_FALSE(ended_);
}

// Under quiet processing a keyed procedure's commit loses its answer and the
// one attempt to reconnect fails: whether the call is stored is told by the
// restore that reconnects, at the next host operation, once the old session
// is done with it. Its commit comes late (after the new session is there)
// or never.
struct ToldOutcome {
  const char* name;
  int commitHeldMs;
  bool stored;
};

void PrintTo(const ToldOutcome& c, std::ostream* os) { *os << c.name; }

const ToldOutcome toldOutcomes[] = {
    {"CommitDeliveredLate", 600, true},
    {"CommitNeverDelivered", never, false},
};

class QuietRestore : public HostThroughProxy<ToldOutcome> {};

TEST_P(QuietRestore, TheOutcomeOfAKeyedCallIsToldAsTheOldSessionLeftIt)
{
  const ToldOutcome& c = GetParam();
  CreateNomGroupTables(PackAdoConnection, QStringLiteral("Grp"), QStringLiteral("Items"));
  const int oldSession = GetServerSPID(PackAdoConnection);
  QuietProcessing = true;
  QuietProcessingMessage.clear();
  proxy_.loseClientsAfter("COMMIT", c.commitHeldMs);
  proxy_.refuseClients(true);
  const QString name = QStringLiteral("Първа");
  EXPECT_THROW(ExecuteStoredProcedureAll(PackAdoConnection, QStringLiteral("GroupAppendNode"),
                                         {QStringLiteral("N_Grp"), QStringLiteral("T_Grp"), name, 0, 0, QVariant()}),
               EQorException);
  QStringList lines = QuietProcessingMessage.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 2) << QuietProcessingMessage.toStdString();
  EXPECT_EQ(lines.at(1), QStringLiteral("Връзката със сървъра не е възстановена: дали операцията е изпълнена, ще се "
                                        "провери при възстановяването на връзката."));
  proxy_.refuseClients(false);
  QuietProcessingMessage.clear();
  // The next host operation reconnects and tells.
  ExecuteStoredProcedureAll(PackAdoConnection, QStringLiteral("ZorvGetTableDisplayName"), {QStringLiteral("N_Grp")});
  EXPECT_NE(GetServerSPID(PackAdoConnection), oldSession);
  lines = QuietProcessingMessage.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 3) << QuietProcessingMessage.toStdString();
  EXPECT_EQ(lines.at(1), QStringLiteral("Връзката със сървъра е възстановена."));
  EXPECT_EQ(lines.at(2), c.stored ? QStringLiteral("Операцията, прекъсната при загубата на връзката, е изпълнена.")
                                  : QStringLiteral("Операцията, прекъсната при загубата на връзката, не е изпълнена."));
  proxy_.waitForHeld();
  EXPECT_EQ(look(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ? AND state <> 'idle'"),
                 {oldSession})
                .toInt(),
            0);
  EXPECT_EQ(look(QStringLiteral("SELECT COUNT(*) FROM N_Grp WHERE Name = ?"), {name}).toInt(), c.stored ? 1 : 0);
  EXPECT_TRUE(ScriptedAnswers::answered().isEmpty());
  EXPECT_FALSE(ended_);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuietRestore, ::testing::ValuesIn(toldOutcomes),
                         [](const ::testing::TestParamInfo<ToldOutcome>& info) { return std::string(info.param.name); });

// A host transaction whose work changes a row the table holds loses its
// connection in the middle, after the change reached the server: the old
// session waits on inside its transaction, holding the row, while the copy
// runs the whole work again on its new session. No commit was sent, so
// nothing of the first run can be stored: the copy ends the old session at
// once, and the work again changes the row (instead of waiting for ever on
// the lock the old session holds).
struct MidWorkLoss {
  const char* name;
  const char* statement;
  // The row's name afterwards (none: the row is gone).
  const char* nameAfter;
};

void PrintTo(const MidWorkLoss& c, std::ostream* os) { *os << c.name; }

const MidWorkLoss midWorkLosses[] = {
    {"AnUpdatedRow", "UPDATE \"N_Items\" SET \"Name\" = 'Втора' WHERE \"Name\" = 'Първа'", "Втора"},
    {"ADeletedRow", "DELETE FROM \"N_Items\" WHERE \"Name\" = 'Първа'", nullptr},
};

class LostMidWork : public HostThroughProxy<MidWorkLoss> {};

TEST_P(LostMidWork, TheWorkRunsAgainPastTheRowsTheOldSessionHeld)
{
  const MidWorkLoss& c = GetParam();
  CreateNomGroupTables(PackAdoConnection, QStringLiteral("Grp"), QStringLiteral("Items"));
  ASSERT_TRUE(look(QStringLiteral("INSERT INTO \"N_Items\" (\"Name\") VALUES ('Първа') RETURNING 1")).isValid());
  const int oldSession = GetServerSPID(PackAdoConnection);
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrRetry);
  // Were a second question asked, or an error shown.
  ScriptedAnswers::push(mrRetry);
  ScriptedAnswers::push(mrOk);
  const QString statement = QString::fromUtf8(c.statement);
  proxy_.loseClientsAfter(statement.left(statement.indexOf(QLatin1Char(' '))).toUtf8());
  int runs = 0;
  QString failure;
  try {
    RunHostTransaction(PackAdoConnection, [&] {
      ++runs;
      RunSql(PackAdoConnection, statement);
    });
  } catch (const EQorException& e) {
    failure = e.message();
  }
  EXPECT_EQ(failure, QString());
  EXPECT_EQ(runs, 2);
  const QStringList asked = ScriptedAnswers::answered();
  ASSERT_EQ(asked.size(), 1) << asked.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(asked.first().startsWith(QStringLiteral("В момента няма връзка със сървъра")));
  EXPECT_NE(GetServerSPID(PackAdoConnection), oldSession);
  EXPECT_EQ(look(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ? AND state <> 'idle'"),
                 {oldSession})
                .toInt(),
            0);
  const QString count = QStringLiteral("SELECT COUNT(*) FROM \"N_Items\" WHERE \"Name\" = ?");
  EXPECT_EQ(look(count, {QStringLiteral("Първа")}).toInt(), 0);
  if (c.nameAfter) {
    EXPECT_EQ(look(count, {QString::fromUtf8(c.nameAfter)}).toInt(), 1);
  }
  EXPECT_FALSE(ended_);
}

INSTANTIATE_TEST_SUITE_P(Cases, LostMidWork, ::testing::ValuesIn(midWorkLosses),
                         [](const ::testing::TestParamInfo<MidWorkLoss>& info) { return std::string(info.param.name); });

// The ordinary runs the wait for a lost session lets through unchanged,
// none of which asks the server about its sessions: the session a run may
// lose is read from the driver, and only a loss looks it up. The callers
// that store work with a key:
//   RunHostTransaction, the work and its key in one transaction:
//     TDriftTree::ppPaste1Click (GroupCopyNode or GroupMoveNode and a log
//     entry for each group), TDriftTree::ppDelete1Click (the group's
//     filters, GroupDeleteNode, a log entry), AddViewOfUse and DelViewOfUse
//     (inPackTransaction); one called inside an open transaction runs as a
//     step of it;
//   RunHostOperation with a key (ExecuteStoredProcedureAll of a keyed
//     procedure): GroupAppendNode, GroupCopyNode, ZorvAddViewOfUse (each its
//     work and key in a transaction of its own, DoneOnceByCallKey), ZorvLogAdd
//     and ZorvLogAddMain (one statement that stores a repeat once). Inside a
//     caller's transaction such a step lost keeps raising ETransactionLost,
//     and the owner runs the whole work again (HostReconnect, DriftTreeOutage).
// Every other host operation has no key, and no work in doubt.
struct OrdinaryRun {
  const char* name;
  std::function<void(const std::function<void()>& work)> run;
};

void PrintTo(const OrdinaryRun& c, std::ostream* os) { *os << c.name; }

const OrdinaryRun ordinaryRuns[] = {
    {"AHostTransaction", [](const std::function<void()>& work) { RunHostTransaction(PackAdoConnection, work); }},
    {"KeyedProceduresEachOnItsOwn", [](const std::function<void()>& work) { work(); }},
    {"AHostTransactionInsideAnOpenOne",
     [](const std::function<void()>& work) {
       SqlTransaction outer(PackAdoConnection);
       RunHostTransaction(PackAdoConnection, work);
       outer.commit();
     }},
};

class NoLoss : public HostThroughProxy<OrdinaryRun> {};

TEST_P(NoLoss, TheWorkIsStoredOnceAndNoSessionIsLookedUp)
{
  CreateNomGroupTables(PackAdoConnection, QStringLiteral("Grp"), QStringLiteral("Items"));
  cmdLogAdd = MakeLogCommand(PackAdoConnection, QStringLiteral("ZorvLogAdd"));
  LogStatusSet.set(LogKindErrors);
  const QString logged = QStringLiteral("група");
  int runs = 0;
  const QByteArray sentBefore = proxy_.sentByClients();
  GetParam().run([&] {
    ++runs;
    ExecuteStoredProcedureAll(PackAdoConnection, QStringLiteral("GroupAppendNode"),
                              {QStringLiteral("N_Grp"), QStringLiteral("T_Grp"), QStringLiteral("Първа"), 0, 0,
                               QVariant()});
    EXPECT_TRUE(LogAdd(7, LogKindErrors, QString(), logged));
  });
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(proxy_.sentByClients().mid(sentBefore.size()).contains("pg_stat_activity"));
  EXPECT_EQ(look(QStringLiteral("SELECT COUNT(*) FROM N_Grp WHERE Name = ?"), {QStringLiteral("Първа")}).toInt(), 1);
  EXPECT_EQ(look(QStringLiteral("SELECT COUNT(*) FROM \"Zorv_Log\" WHERE \"MsgText\" = ?"), {logged}).toInt(), 1);
  EXPECT_TRUE(ScriptedAnswers::answered().isEmpty());
  cmdLogAdd = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Cases, NoLoss, ::testing::ValuesIn(ordinaryRuns),
                         [](const ::testing::TestParamInfo<OrdinaryRun>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Cases, BrokenNetwork, ::testing::ValuesIn(lostCommits),
                         [](const ::testing::TestParamInfo<LostCommit>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Cases, KeptSession, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

} // namespace HostLockKeptSessionTest
