// A running copy whose PostgreSQL host server stops and starts again: the
// first host operation that finds the connection gone asks "В момента няма
// връзка със сървъра ... Опит за свързване?", reconnects and is done, and
// the later ones work. The server is the test's own (OwnPostgresServer.h).

#include "DriftTreeHostLayer.h"
#include "GlobalDBU.h"
#include "GlobalULog.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "OwnPostgresServer.h"
#include "SqlDataSet.h"
#include "StoreForm.h"
#include "StoreFormDB.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace HostReconnectTest {

// The first value a query of the host's database gives.
QVariant scalar(const QString& sql, const QVariantList& values = {})
{
  QSqlQuery q(PackAdoConnection);
  q.prepare(sql);
  for (const QVariant& v : values)
    q.addBindValue(v);
  return q.exec() && q.next() ? q.value(0) : QVariant();
}

class HostReconnect : public ::testing::Test {
protected:
  void SetUp() override
  {
    QString why;
    const auto made = server_.createWithHostDatabase(TestSupport::runSharedFolder(), &why);
    if (made == OwnPostgres::Server::Made::Missing)
      GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(made, OwnPostgres::Server::Made::Running) << why.toStdString();
    QSqlDatabase db = connection(QStringLiteral("host"), QStringLiteral("harvane_host"));
    ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    ConfigureConnection(db);
    CreateHostTables(db);
    ASSERT_TRUE(CreateStoreFormTables(db));
    // As the program sets them: one host connection for both.
    PackAdoConnection = db;
    MainAdoConnection = db;
    OperatorID = 1;
    cmdLogAdd = MakeLogCommand(db, QStringLiteral("ZorvLogAdd"));
    LogStatusSet.set(LogKindErrors);
    // As the program's own end: the operation is unwound.
    SetProcessEndHook([this](int, const QString&) {
      ended_ = true;
      throw EAbortQor();
    });
  }
  void TearDown() override
  {
    SetProcessEndHook(nullptr);
    ScriptedAnswers::clear();
    if (PackAdoConnection.isValid())
      ClearPendingDbErrors(PackAdoConnection);
    ResetSessionVariables();
    QSqlDatabase::database(QStringLiteral("host"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("host"));
  }
  QSqlDatabase connection(const QString& name, const QString& database) const
  {
    return server_.connection(name, database);
  }
  // The server stops (and starts again unless told otherwise) while this
  // copy keeps its connection.
  void outage(const QString& mode, bool startAgain = true)
  {
    QString why;
    ASSERT_TRUE(server_.stop(&why, mode)) << why.toStdString();
    if (startAgain) {
      ASSERT_TRUE(server_.start(&why)) << why.toStdString();
    }
  }
  // Exactly one question was asked since the script was cleared: the
  // connection's restore.
  static void expectOneReconnectQuestion()
  {
    const QStringList asked = ScriptedAnswers::answered();
    ASSERT_EQ(asked.size(), 1) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("В момента няма връзка със сървъра")))
        << asked.first().toStdString();
    EXPECT_FALSE(ScriptedAnswers::hasAnswer());
  }
  OwnPostgres::Server server_;
  bool ended_ = false;
};

int logEntries(const QString& text)
{
  return scalar(QStringLiteral("SELECT COUNT(*) FROM \"Zorv_Log\" WHERE \"MsgText\" = ?"), {text}).toInt();
}

struct HostOperation {
  const char* name;
  // Runs the operation; true when it did its work.
  std::function<bool()> run;
};

TEST_F(HostReconnect, AnOperationThatFindsTheServerGoneReconnectsAndIsDone)
{
  int round = 0;
  const auto logWrite = [&] {
    const QString text = QStringLiteral("запис %1").arg(round);
    return LogAdd(7, LogKindErrors, QString(), text) &&
           scalar(QStringLiteral("SELECT COUNT(*) FROM \"Zorv_Log\" WHERE \"MsgText\" = ?"), {text}).toInt() == 1;
  };
  const auto functionLock = [&] {
    const QString identifier = QStringLiteral("Изпращане %1").arg(round);
    // False: locked for this copy.
    return !CheckAndLockFunctionality(identifier, 5, QStringLiteral("Изпращане")) &&
           scalar(QStringLiteral("SELECT \"SPID\" FROM \"Zorv_FuncLocks\" WHERE \"Identifier\" = ?"), {identifier})
                   .toInt() == GetServerSPID(PackAdoConnection);
  };
  const auto formSettings = [&] {
    QWidget form;
    form.setProperty("FormClassName", QStringLiteral("ReconnectForm"));
    const QStringList lines{QStringLiteral("ред %1").arg(round)};
    TStoreForm save(&form);
    save.SaveOptions = {soOther};
    save.OnSave = [&](QStringList& out) { out = lines; };
    if (!save.Save(1))
      return false;
    TStoreForm load(&form);
    load.SaveOptions = {soOther};
    QStringList read;
    load.OnLoad = [&](QStringList& in) { read = in; };
    return load.Load(1) && read == lines;
  };
  const HostOperation operations[] = {
      {"log write", logWrite}, {"function lock", functionLock}, {"form settings", formSettings}};
  for (const HostOperation& op : operations) {
    SCOPED_TRACE(op.name);
    ++round;
    ASSERT_TRUE(op.run()) << "before the server stops";
    QString why;
    ASSERT_TRUE(server_.stop(&why)) << why.toStdString();
    ASSERT_TRUE(server_.start(&why)) << why.toStdString();
    ScriptedAnswers::clear();
    ScriptedAnswers::push(mrRetry);
    ++round;
    EXPECT_TRUE(op.run()) << "the first operation after the server came back";
    const QStringList asked = ScriptedAnswers::answered();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("В момента няма връзка със сървъра")))
        << asked.first().toStdString();
    EXPECT_TRUE(asked.first().endsWith(QStringLiteral(". Опит за свързване?"))) << asked.first().toStdString();
    EXPECT_FALSE(ScriptedAnswers::hasAnswer());
    ++round;
    EXPECT_TRUE(op.run()) << "a later operation";
    EXPECT_EQ(ScriptedAnswers::answered().size(), 1);
  }
  EXPECT_FALSE(ended_);
}

// Refusing to reconnect ends the program in order: the operation does not
// run on, and nothing asks again.
TEST_F(HostReconnect, RefusingTheReconnectionEndsTheProgram)
{
  QString why;
  ASSERT_TRUE(server_.stop(&why)) << why.toStdString();
  ASSERT_TRUE(server_.start(&why)) << why.toStdString();
  ScriptedAnswers::push(mrCancel);
  ScriptedAnswers::push(mrNo);
  EXPECT_FALSE(LogAdd(7, LogKindErrors, QString(), QStringLiteral("отказ")));
  EXPECT_TRUE(ended_);
  EXPECT_FALSE(ScriptedAnswers::hasAnswer());
}

// A statement kept from before the outage meets the dead server when it is
// freed: the driver then counts the connection closed, before any host
// operation runs. The next log write still asks once and reconnects, and the
// lock after it needs no question.
TEST_F(HostReconnect, AConnectionTheDriverClosedByItselfIsRestoredByTheNextOperation)
{
  auto kept = std::make_unique<QSqlQuery>(PackAdoConnection);
  ASSERT_TRUE(kept->prepare(QStringLiteral("SELECT \"ID\" FROM \"Zorv_Log\" WHERE \"LogKind\" = ?")));
  kept->addBindValue(LogKindErrors);
  ASSERT_TRUE(kept->exec());
  outage(QStringLiteral("fast"));
  {
    TestSupport::QtWarningsAllowed freeingFails;
    kept.reset();
  }
  ASSERT_FALSE(PackAdoConnection.isOpen()) << "the driver did not notice the server gone";
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrRetry);
  EXPECT_TRUE(LogAdd(7, LogKindErrors, QString(), QStringLiteral("след прекъсването")));
  EXPECT_FALSE(CheckAndLockFunctionality(QStringLiteral("Изпращане"), 5, QStringLiteral("Изпращане")));
  expectOneReconnectQuestion();
  EXPECT_EQ(logEntries(QStringLiteral("след прекъсването")), 1);
  EXPECT_EQ(scalar(QStringLiteral("SELECT \"SPID\" FROM \"Zorv_FuncLocks\" WHERE \"Identifier\" = ?"),
                   {QStringLiteral("Изпращане")})
                .toInt(),
            GetServerSPID(PackAdoConnection));
  EXPECT_FALSE(ended_);
}

// The server goes away half-way through a form's save, after one kind is
// written: the save reconnects after one question, is done whole, and each
// kind is stored once.
TEST_F(HostReconnect, AnOutageInTheMiddleOfAFormSaveIsRestoredAndEachKindStoredOnce)
{
  QWidget form;
  form.setProperty("FormClassName", QStringLiteral("OutageForm"));
  auto* flag = new QCheckBox(&form);
  flag->setObjectName(QStringLiteral("cbFlag"));
  flag->setChecked(true);
  int saves = 0;
  TStoreForm save(&form);
  save.SaveOptions = {soCheckBoxes, soOther};
  save.OnSave = [&](QStringList& out) {
    // The check box's kind is written by now.
    if (saves++ == 0)
      outage(QStringLiteral("fast"));
    out = QStringList{QStringLiteral("ред")};
  };
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrRetry);
  EXPECT_TRUE(save.Save(1));
  expectOneReconnectQuestion();
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"OpSet_StoreForm\" WHERE \"FormClassN\" = ?"),
                   {QStringLiteral("OutageForm")})
                .toInt(),
            1);
  const QVariant master =
      scalar(QStringLiteral("SELECT \"ID\" FROM \"OpSet_StoreForm\" WHERE \"FormClassN\" = ?"), {QStringLiteral("OutageForm")});
  for (const TSaveOption kind : {soCheckBoxes, soOther})
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"OpSet_StoreFormDet\" WHERE \"ID__OpSet_StoreForm\" = ? "
                                    "AND \"Kind\" = ?"),
                     {master, int(kind)})
                  .toInt(),
              1)
        << "kind " << int(kind);
  flag->setChecked(false);
  TStoreForm load(&form);
  load.SaveOptions = {soCheckBoxes, soOther};
  QStringList read;
  load.OnLoad = [&](QStringList& in) { read = in; };
  EXPECT_TRUE(load.Load(1));
  EXPECT_TRUE(flag->isChecked());
  EXPECT_EQ(read, QStringList{QStringLiteral("ред")});
  EXPECT_EQ(ScriptedAnswers::answered().size(), 1);
  EXPECT_FALSE(ended_);
}

// The save run again after the reconnection hands OnSave the lines it had
// before the first run, so that a handler that adds its line to them (as the
// print preview's does) stores it once.
TEST_F(HostReconnect, TheRepeatOfAFormSaveHandsOnSaveTheLinesOfTheFirstRun)
{
  QWidget form;
  form.setProperty("FormClassName", QStringLiteral("AddingForm"));
  int saves = 0;
  TStoreForm save(&form);
  save.SaveOptions = {soOther};
  save.OtherSettings = QStringList{QStringLiteral("Стар=1")};
  save.OnSave = [&](QStringList& lines) {
    if (saves++ == 0)
      outage(QStringLiteral("fast"));
    lines << QStringLiteral("DuplexMode=1");
  };
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrRetry);
  EXPECT_TRUE(save.Save(1));
  expectOneReconnectQuestion();
  EXPECT_EQ(saves, 2);
  TStoreForm load(&form);
  load.SaveOptions = {soOther};
  QStringList read;
  load.OnLoad = [&](QStringList& in) { read = in; };
  EXPECT_TRUE(load.Load(1));
  EXPECT_EQ(read, (QStringList{QStringLiteral("Стар=1"), QStringLiteral("DuplexMode=1")}));
  EXPECT_FALSE(ended_);
}

// A server stopped at once leaves the connection looking open: the first
// statement learns only that the server closed it, with no code. The write
// asks once, reconnects and is stored once.
TEST_F(HostReconnect, TheFirstWriteAfterAnImmediateStopReconnects)
{
  outage(QStringLiteral("immediate"));
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrRetry);
  EXPECT_TRUE(LogAdd(7, LogKindErrors, QString(), QStringLiteral("първи запис")));
  expectOneReconnectQuestion();
  EXPECT_EQ(logEntries(QStringLiteral("първи запис")), 1);
  EXPECT_TRUE(LogAdd(7, LogKindErrors, QString(), QStringLiteral("втори запис")));
  EXPECT_EQ(logEntries(QStringLiteral("втори запис")), 1);
  EXPECT_EQ(ScriptedAnswers::answered().size(), 1);
  EXPECT_FALSE(ended_);
}

// The host's procedure is done and committed, then the session ends before
// its answer comes back (the server ends it while this copy waits): the
// operation is run again on the new connection and finds its own work.
struct LostAnswerCase {
  const char* name;
  const char* procedure;
  // Runs the operation; true when it says it did its work.
  std::function<bool()> run;
  // How many rows the operation left.
  std::function<int()> rows;
};

TEST_F(HostReconnect, AnOperationWhoseAnswerWasLostIsNotDoneTwice)
{
  const LostAnswerCase cases[] = {
      {"log write", "ZorvLogAdd", [] { return LogAdd(7, LogKindErrors, QString(), QStringLiteral("без отговор")); },
       [] { return logEntries(QStringLiteral("без отговор")); }},
      {"function lock", "ZorvCheckAndLockFunctionality",
       [] { return !CheckAndLockFunctionality(QStringLiteral("Без отговор"), 3, QStringLiteral("Без отговор")); },
       [] {
         return scalar(QStringLiteral("SELECT COUNT(*) FROM \"Zorv_FuncLocks\" WHERE \"Identifier\" = ?"),
                       {QStringLiteral("Без отговор")})
             .toInt();
       }},
  };
  QSqlDatabase admin = connection(QStringLiteral("reconnect_admin"), QStringLiteral("harvane_host"));
  ASSERT_TRUE(admin.open()) << admin.lastError().text().toStdString();
  // The procedures that add rows: a group (and a copy of one) in a tree, a
  // view of a nomenclature.
  CreateNomGroupTables(PackAdoConnection, QStringLiteral("Grp"), QStringLiteral("Items"));
  const auto procedure = [](const char* name, const QVariantList& params) {
    return ExecuteStoredProcedureAll(PackAdoConnection, QLatin1String(name), params);
  };
  const auto groupsNamed = [](const QString& name) {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM N_Grp WHERE Name = ?"), {name}).toInt();
  };
  const QString grp = QStringLiteral("N_Grp");
  const QString tree = QStringLiteral("T_Grp");
  const int taken = procedure("GroupAppendNode", {grp, tree, QStringLiteral("Копие"), 0, 0, QVariant()}).value(5).toInt();
  const int target = procedure("GroupAppendNode", {grp, tree, QStringLiteral("Цел"), 0, 0, QVariant()}).value(5).toInt();
  ASSERT_GT(taken, 0);
  ASSERT_GT(target, 0);
  const LostAnswerCase adding[] = {
      {"group append", "GroupAppendNode",
       [&] {
         const QVariantList out = procedure("GroupAppendNode", {grp, tree, QStringLiteral("Без отговор"), 0, 0, QVariant()});
         return out.value(0).toInt() == 0 && out.value(5).toInt() > 0;
       },
       [&] { return groupsNamed(QStringLiteral("Без отговор")); }},
      {"group copy", "GroupCopyNode",
       [&] {
         return procedure("GroupCopyNode", {grp, tree, QStringLiteral("N_Items"), QStringLiteral("Items"), taken, target})
                    .value(0)
                    .toInt() == 0;
       },
       // The group itself and its copies.
       [&] { return groupsNamed(QStringLiteral("Копие")) - 1; }},
      {"view of use", "ZorvAddViewOfUse",
       [&] {
         return procedure("ZorvAddViewOfUse", {0, 1, 0, QStringLiteral("Без отговор"), QStringLiteral("<v/>"),
                                               QStringLiteral("a"), 0})
                    .value(7)
                    .toInt() > 0;
       },
       [] {
         return scalar(QStringLiteral("SELECT COUNT(*) FROM Zorv_SNViewsOfUse WHERE Name = ?"),
                       {QStringLiteral("Без отговор")})
             .toInt();
       }},
  };
  std::vector<LostAnswerCase> all(std::begin(cases), std::end(cases));
  all.insert(all.end(), std::begin(adding), std::end(adding));
  for (const LostAnswerCase& c : all) {
    SCOPED_TRACE(c.name);
    const TStoredProcedure real = FindStoredProcedure(QLatin1String(c.procedure));
    bool answered = false;
    RegisterStoredProcedure(QLatin1String(c.procedure), [&](const QSqlDatabase& db, const QVariantList& p) {
      const QVariantList out = real(db, p);
      if (!answered) {
        answered = true;
        QSqlQuery end(admin);
        end.prepare(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"));
        end.addBindValue(GetServerSPID(db));
        EXPECT_TRUE(end.exec() && end.next() && end.value(0).toBool()) << end.lastError().text().toStdString();
        // The answer would come back with this statement's.
        RunSql(db, QStringLiteral("SELECT 1"));
      }
      return out;
    });
    ScriptedAnswers::clear();
    ScriptedAnswers::push(mrRetry);
    EXPECT_TRUE(c.run());
    RegisterStoredProcedure(QLatin1String(c.procedure), real);
    expectOneReconnectQuestion();
    EXPECT_TRUE(answered);
    EXPECT_EQ(c.rows(), 1);
  }
  admin.close();
  admin = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("reconnect_admin"));
  EXPECT_FALSE(ended_);
}

// The data sets a restore opens again on the new session, while a host
// transaction whose session was lost is still open: each kind of the
// connection's data sets (a select of its own, a procedure returning rows).
// Their reopening is the restore's own reading, no step of the lost
// transaction: the restore succeeds at the one question and the transaction's
// whole work runs again.
struct DataSetBeside {
  const char* name;
  std::function<std::unique_ptr<SqlDataSet>()> make;
};

TEST_F(HostReconnect, AHostTransactionLostBesideAnOpenDataSetIsDoneWholeAfterOneQuestion)
{
  RegisterRowsProcedure(QStringLiteral("TestLogRows"), [](const QSqlDatabase&, const QVariantList&) {
    return TRowsProcedureQuery{QStringLiteral("SELECT \"ID\", \"MsgText\" FROM \"Zorv_Log\" ORDER BY \"ID\""), {}};
  });
  const DataSetBeside kinds[] = {
      {"select", [] {
         auto ds = std::make_unique<SqlDataSet>(PackAdoConnection);
         ds->commandText = QStringLiteral("SELECT \"ID\", \"MsgText\" FROM \"Zorv_Log\" ORDER BY \"ID\"");
         return ds;
       }},
      {"procedure returning rows", [] {
         auto ds = std::make_unique<TQorStoredProcDataSet>(PackAdoConnection);
         ds->procedureName = QStringLiteral("TestLogRows");
         return std::unique_ptr<SqlDataSet>(std::move(ds));
       }},
  };
  CreateNomGroupTables(PackAdoConnection, QStringLiteral("Grp"), QStringLiteral("Items"));
  const auto groupsNamed = [](const QString& name) {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM N_Grp WHERE Name = ?"), {name}).toInt();
  };
  const auto append = [](const QString& name) {
    ExecuteStoredProcedureAll(PackAdoConnection, QStringLiteral("GroupAppendNode"),
                              {QStringLiteral("N_Grp"), QStringLiteral("T_Grp"), name, 0, 0, QVariant()});
  };
  for (const DataSetBeside& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const QString first = QStringLiteral("първа ") + QLatin1String(kind.name);
    const QString second = QStringLiteral("втора ") + QLatin1String(kind.name);
    ASSERT_TRUE(LogAdd(7, LogKindErrors, QString(), first));
    const std::unique_ptr<SqlDataSet> ds = kind.make();
    ds->open();
    ASSERT_TRUE(ds->active());
    ScriptedAnswers::clear();
    ScriptedAnswers::push(mrRetry);
    // Were the restore to fail: the question again, refused, and the end.
    ScriptedAnswers::push(mrCancel);
    ScriptedAnswers::push(mrNo);
    int runs = 0;
    QString failure;
    try {
      RunHostTransaction(PackAdoConnection, [&] {
        ++runs;
        append(first);
        if (runs == 1)
          outage(QStringLiteral("fast"));
        append(second);
      });
    } catch (const EQorException& e) {
      failure = e.message();
    } catch (...) {
      failure = QStringLiteral("the program ended");
    }
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(runs, 2);
    const QStringList asked = ScriptedAnswers::answered();
    ASSERT_EQ(asked.size(), 1) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("В момента няма връзка със сървъра")));
    ScriptedAnswers::clear();
    ClearPendingDbErrors(PackAdoConnection);
    EXPECT_EQ(groupsNamed(first), 1);
    EXPECT_EQ(groupsNamed(second), 1);
    EXPECT_TRUE(ds->active()) << "the data set stays closed after the reconnection";
    EXPECT_FALSE(SqlTransactionOpen(PackAdoConnection));
  }
  EXPECT_FALSE(ended_);
}

// Under quiet processing nobody can be asked: a host operation tries the
// connection once and goes on; the collected messages say that the
// connection was lost and whether it came back, and the program runs on.
TEST_F(HostReconnect, QuietProcessingTriesOnceCollectsTheOutcomeAndNeverEndsTheProgram)
{
  QuietProcessing = true;
  outage(QStringLiteral("fast"), false);
  EXPECT_FALSE(LogAdd(7, LogKindErrors, QString(), QStringLiteral("без сървър")));
  QStringList lines = QuietProcessingMessage.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 2) << QuietProcessingMessage.toStdString();
  EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("В момента няма връзка със сървъра"))) << lines.at(0).toStdString();
  // The write ran into the loss: whether it reached the database is told
  // once the connection is back.
  EXPECT_EQ(lines.at(1), QStringLiteral("Връзката със сървъра не е възстановена: дали операцията е изпълнена, ще се "
                                        "провери при възстановяването на връзката."));
  EXPECT_FALSE(ended_);

  QString why;
  ASSERT_TRUE(server_.start(&why)) << why.toStdString();
  QuietProcessingMessage.clear();
  EXPECT_TRUE(LogAdd(7, LogKindErrors, QString(), QStringLiteral("със сървър")));
  lines = QuietProcessingMessage.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 3) << QuietProcessingMessage.toStdString();
  EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("В момента няма връзка със сървъра"))) << lines.at(0).toStdString();
  EXPECT_EQ(lines.at(1), QStringLiteral("Връзката със сървъра е възстановена."));
  EXPECT_EQ(lines.at(2), QStringLiteral("Операцията, прекъсната при загубата на връзката, не е изпълнена."));
  EXPECT_EQ(logEntries(QStringLiteral("със сървър")), 1);
  EXPECT_EQ(logEntries(QStringLiteral("без сървър")), 0);
  EXPECT_TRUE(ScriptedAnswers::answered().isEmpty());
  EXPECT_FALSE(ended_);
}

// Under quiet processing a restore that cannot reconnect does not know
// whether a group append whose answer was lost was stored: the collected
// messages say what the database holds once the connection is back (the
// next operation's restore looks the call's key up). An append that met the
// connection lost before it ran is not done, and they say so at once.
struct QuietOutcomeCase {
  const char* name;
  // The server stops after the append's work (its answer lost), or before
  // the append, which finds the connection lost (a statement before it met
  // the dead server).
  bool afterTheWork;
  int groupsStored;
  QStringList linesWhileAway;
  QStringList linesWhenBack;
};

TEST_F(HostReconnect, UnderQuietProcessingTheCollectedOutcomeSaysWhatTheDatabaseHolds)
{
  const QString lostLine = QStringLiteral("Връзката със сървъра не е възстановена: операцията не е изпълнена.");
  const QString doubtLine = QStringLiteral(
      "Връзката със сървъра не е възстановена: дали операцията е изпълнена, ще се провери при възстановяването на "
      "връзката.");
  const QString backLine = QStringLiteral("Връзката със сървъра е възстановена.");
  const QuietOutcomeCase cases[] = {
      {"answer lost", true, 1, {doubtLine},
       {backLine, QStringLiteral("Операцията, прекъсната при загубата на връзката, е изпълнена.")}},
      {"lost before the append", false, 0, {lostLine}, {backLine}},
  };
  CreateNomGroupTables(PackAdoConnection, QStringLiteral("Grp"), QStringLiteral("Items"));
  const TStoredProcedure real = FindStoredProcedure(QStringLiteral("GroupAppendNode"));
  QuietProcessing = true;
  for (const QuietOutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromUtf8(c.name);
    if (c.afterTheWork) {
      RegisterStoredProcedure(QStringLiteral("GroupAppendNode"), [&](const QSqlDatabase& db, const QVariantList& p) {
        const QVariantList out = real(db, p);
        outage(QStringLiteral("fast"), false);
        RunSql(db, QStringLiteral("SELECT 1"));
        return out;
      });
    } else {
      outage(QStringLiteral("fast"), false);
      TestSupport::QtWarningsAllowed freeingFails;
      EXPECT_THROW(RunSql(PackAdoConnection, QStringLiteral("SELECT 1")), EQorSqlError);
      ASSERT_TRUE(HostConnectionLost(PackAdoConnection));
    }
    QuietProcessingMessage.clear();
    EXPECT_THROW(ExecuteStoredProcedureAll(PackAdoConnection, QStringLiteral("GroupAppendNode"),
                                           {QStringLiteral("N_Grp"), QStringLiteral("T_Grp"), name, 0, 0, QVariant()}),
                 EQorSqlError);
    RegisterStoredProcedure(QStringLiteral("GroupAppendNode"), real);
    QStringList lines = QuietProcessingMessage.split(QStringLiteral("\r\n"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.takeFirst().startsWith(QStringLiteral("В момента няма връзка със сървъра")));
    EXPECT_EQ(lines, c.linesWhileAway);

    QString why;
    ASSERT_TRUE(server_.start(&why)) << why.toStdString();
    QuietProcessingMessage.clear();
    EXPECT_TRUE(LogAdd(7, LogKindErrors, QString(), QStringLiteral("след ") + name));
    lines = QuietProcessingMessage.split(QStringLiteral("\r\n"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.takeFirst().startsWith(QStringLiteral("В момента няма връзка със сървъра")));
    EXPECT_EQ(lines, c.linesWhenBack);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM N_Grp WHERE Name = ?"), {name}).toInt(), c.groupsStored);
  }
  EXPECT_FALSE(ended_);
}

// Under quiet processing a restore that cannot reconnect has closed the
// connection's data sets already: the later restore that reconnects opens
// them again, on the row they stood on, as a restore that reconnects at once
// does.
TEST_F(HostReconnect, UnderQuietProcessingTheDataSetsOfAFailedRestoreOpenWithTheLaterOne)
{
  ASSERT_TRUE(LogAdd(7, LogKindErrors, QString(), QStringLiteral("първи")));
  ASSERT_TRUE(LogAdd(7, LogKindErrors, QString(), QStringLiteral("втори")));
  ASSERT_TRUE(LogAdd(7, LogKindErrors, QString(), QStringLiteral("трети")));
  SqlDataSet ds(PackAdoConnection);
  ds.commandText = QStringLiteral("SELECT \"ID\", \"MsgText\" FROM \"Zorv_Log\" ORDER BY \"ID\"");
  ds.keyFields = QStringLiteral("ID");
  ds.open();
  ds.first();
  ds.next();
  ASSERT_EQ(ds.fieldByName(QStringLiteral("MsgText"))->value().toString(), QStringLiteral("втори"));
  QuietProcessing = true;
  outage(QStringLiteral("fast"), false);
  EXPECT_FALSE(LogAdd(7, LogKindErrors, QString(), QStringLiteral("без сървър")));
  EXPECT_FALSE(ds.active());

  QString why;
  ASSERT_TRUE(server_.start(&why)) << why.toStdString();
  EXPECT_TRUE(LogAdd(7, LogKindErrors, QString(), QStringLiteral("със сървър")));
  ASSERT_TRUE(ds.active()) << "the data set stays closed after the reconnection";
  EXPECT_EQ(ds.fieldByName(QStringLiteral("MsgText"))->value().toString(), QStringLiteral("втори"));
  EXPECT_FALSE(ended_);
}

} // namespace HostReconnectTest
