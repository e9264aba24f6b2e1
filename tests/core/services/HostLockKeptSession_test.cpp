// A copy whose network to its PostgreSQL host breaks the way a broken cable
// breaks it: the copy loses its connection, while the server, which hears no
// end, keeps the old session (and lists it) for hours. The copy's function
// locks taken on that session stay its own after the reconnection: a lock
// whose answer was lost, a lock held before the loss, and the unlock of its
// own locks. Another copy's lock still keeps this copy out. A transaction
// whose commit's answer the network lost is stored once. The server is
// the test's own (OwnPostgresServer.h), reached through a forwarder that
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

class KeptSession : public ::testing::TestWithParam<LockCase> {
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

// A host transaction whose commit reached the server and whose answer the
// broken network lost: after the one question the key committed with the
// work shows it stored, and the work does not run again. Beside it, or not,
// a data set of the connection over a procedure returning rows, open as a
// window's are: the rollback that unwinds the lost commit must not read it
// again on the session that is gone.
class BrokenNetwork : public KeptSession {};

struct CommitBeside {
  const char* name;
  bool dataSetOpen;
};

TEST_F(BrokenNetwork, ATransactionWhoseCommitsAnswerWasLostIsStoredOnce)
{
  CreateNomGroupTables(PackAdoConnection, QStringLiteral("Grp"), QStringLiteral("Items"));
  cmdLogAdd = MakeLogCommand(PackAdoConnection, QStringLiteral("ZorvLogAdd"));
  LogStatusSet.set(LogKindErrors);
  RegisterRowsProcedure(QStringLiteral("TestGroupRows"), [](const QSqlDatabase&, const QVariantList&) {
    return TRowsProcedureQuery{QStringLiteral("SELECT ID, Name FROM N_Grp ORDER BY ID"), {}};
  });
  const CommitBeside cases[] = {{"alone", false}, {"beside a procedure's data set", true}};
  for (const CommitBeside& c : cases) {
    SCOPED_TRACE(c.name);
    const QString tag = QLatin1String(c.name);
    const QStringList names{QStringLiteral("Първа ") + tag, QStringLiteral("Втора ") + tag};
    const QString logged = QStringLiteral("две групи ") + tag;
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
    proxy_.loseClientsAfter("COMMIT");
    QString failure;
    try {
      RunHostTransaction(PackAdoConnection, [&] {
        ++runs;
        for (const QString& name : names)
          ExecuteStoredProcedureAll(PackAdoConnection, QStringLiteral("GroupAppendNode"),
                                    {QStringLiteral("N_Grp"), QStringLiteral("T_Grp"), name, 0, 0, QVariant()});
        EXPECT_TRUE(LogAdd(7, LogKindErrors, QString(), logged));
      });
    } catch (const EQorException& e) {
      failure = e.message();
    }
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(runs, 1);
    const QStringList asked = ScriptedAnswers::answered();
    ASSERT_EQ(asked.size(), 1) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("В момента няма връзка със сървъра")));
    ScriptedAnswers::clear();
    EXPECT_NE(GetServerSPID(PackAdoConnection), oldSession);
    for (const QString& name : names)
      EXPECT_EQ(look(QStringLiteral("SELECT COUNT(*) FROM N_Grp WHERE Name = ?"), {name}).toInt(), 1)
          << name.toStdString();
    EXPECT_EQ(look(QStringLiteral("SELECT COUNT(*) FROM \"Zorv_Log\" WHERE \"MsgText\" = ?"), {logged}).toInt(), 1);
    EXPECT_EQ(groups.active(), c.dataSetOpen);
  }
  cmdLogAdd = nullptr;
  EXPECT_FALSE(ended_);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptSession, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

} // namespace HostLockKeptSessionTest
