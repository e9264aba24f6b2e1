// Work stored whole in one transaction on a PostgreSQL host whose server
// stops and starts again half-way, after its first step: the whole work is
// done once after the one reconnect question (or, under quiet processing,
// the one attempt), or, when the server does not come back, none of it with
// a message. The server is the test's own (OwnPostgresServer.h).
//
// The callers that run host operations inside a transaction of their own on
// the host connection (RunHostTransaction), each a row of the table below:
//   TDriftTree::ppPaste1Click, paste mode 2 (CopyTreeEl): GroupCopyNode and
//     a log entry for each group;
//   TDriftTree::ppPaste1Click, paste mode 1 (MoveTreeEl): GroupMoveNode and a
//     log entry for each group;
//   TDriftTree::ppDelete1Click: the group's filters, GroupDeleteNode, a log
//     entry;
//   AddViewOfUse with a transaction: ZorvAddViewOfUse;
//   DelViewOfUse: ZorvDelViewOfUse.
// The view's load (TNomViewOfUse::GetViewOfUse, ZorvGetViewOfUse) runs in the
// same helper and only reads. DoneOnceByCallKey joins whichever of these is
// open. Every other transaction of the program is on another connection (a
// company's tables, the program's own tables, the report definitions, the
// form store of the older library), which no restore runs again.

#include "DriftTreeFixture.h"
#include "NomFormU.h"
#include "NomViewOfUseU.h"
#include "OwnPostgresServer.h"
#include "TestLibBinding.h"
#include "TestSupport.h"

#include "GlobalDBU.h"
#include "GlobalULog.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "SqlDataSet.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace DriftTreeOutageTest {

QStringList& shownErrors()
{
  static QStringList shown;
  return shown;
}

void recordError(int, int, const QString& details, const QString& text)
{
  shownErrors() << text + QStringLiteral(" | ") + details;
}

using DriftTreeFixture::TreeHostObj;

// How the outage goes: answered by a question or by quiet processing's one
// attempt, and whether the server is back by then.
struct OutageKind {
  const char* name;
  bool quiet;
  bool serverBack;
};

void PrintTo(const OutageKind& outage, std::ostream* os) { *os << outage.name; }

class TreeOutage;

// One caller of the host operations that runs them in a transaction of its
// own, the procedure after whose first run the server stops, and what the
// database holds when the whole work is done and when none of it is.
struct TransactionCaller {
  const char* name;
  const char* procedure;
  std::function<void(TreeOutage&)> run;
  std::function<QString(TreeOutage&)> state;
  const char* whole;
  const char* none;
  // The caller asks before it starts (answered Yes): never under quiet
  // processing.
  bool asksFirst = false;
  // What the case needs before the server stops.
  std::function<void()> prepare = {};
};

void PrintTo(const TransactionCaller& caller, std::ostream* os) { *os << caller.name; }

class TreeOutage : public TestLibBinding, public ::testing::WithParamInterface<std::tuple<TransactionCaller, OutageKind>> {
public:
  void SetUp() override
  {
    TestLibBinding::SetUp();
    QString why;
    const auto made = server_.createWithHostDatabase(TestSupport::runSharedFolder(), &why);
    if (made == OwnPostgres::Server::Made::Missing)
      GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(made, OwnPostgres::Server::Made::Running) << why.toStdString();
    QSqlDatabase db = server_.connection(QStringLiteral("host"), QStringLiteral("harvane_host"));
    ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    ConfigureConnection(db);
    CreateHostTables(db);
    CreateNomGroupTables(db, QStringLiteral("Grp"), QStringLiteral("Items"));
    PackAdoConnection = db;
    MainAdoConnection = db;
    OperatorID = 3;
    for (const char* lib : {"Lindorm", "Zelmora", "Sovrint", "Pemrak"})
      hold(QString::fromLatin1(lib));
    cmdLogAdd = MakeLogCommand(db, QStringLiteral("ZorvLogAdd"));
    LogStatusSet.set(LogKindNomGroups);
    shownErrors().clear();
    previousHook_ = SetErrorLogHook(&recordError);
    SetProcessEndHook([this](int, const QString&) {
      ended_ = true;
      throw EAbortQor();
    });
    for (const auto& [name, parent] : {std::pair{"Храни", 0}, {"Плодове", 1}, {"Зеленчуци", 1}, {"Ябълки", 2},
                                      {"Напитки", 0}})
      ExecuteStoredProcedureAll(db, QStringLiteral("GroupAppendNode"),
                                {QStringLiteral("N_Grp"), QStringLiteral("T_Grp"), QString::fromUtf8(name), parent, 0,
                                 QVariant()});
    form_ = std::make_unique<TNomForm>(nullptr, NomObjectClass<TreeHostObj>());
    form_->NomObject()->Caption = QStringLiteral("Стоки");
    form_->NomObject()->NomKind = 0;
    form_->NomObject()->NomID = 4;
    form_->NomObject()->RightsObjKind = 7;
    pane_ = new TDriftTree(form_.get(), QStringLiteral("Grp"), QStringLiteral("Items"));
    pane_->LoadTree();
  }
  void TearDown() override
  {
    form_.reset();
    SetProcessEndHook(nullptr);
    if (previousHook_)
      SetErrorLogHook(previousHook_);
    ScriptedAnswers::clear();
    cmdLogAdd = nullptr;
    if (PackAdoConnection.isValid())
      ClearPendingDbErrors(PackAdoConnection);
    TestLibBinding::TearDown();
    QSqlDatabase::database(QStringLiteral("host"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("host"));
  }

  // The first value a query of the host's database gives.
  static QVariant scalar(const QString& sql, const QVariantList& values = {})
  {
    QSqlQuery q(PackAdoConnection);
    q.prepare(sql);
    for (const QVariant& v : values)
      q.addBindValue(v);
    return q.exec() && q.next() ? q.value(0) : QVariant();
  }
  // "name<parent" of every group, by name and parent.
  static QString groups()
  {
    QStringList out;
    QSqlQuery q(PackAdoConnection);
    q.exec(QStringLiteral("SELECT g.Name, p.Name FROM N_Grp g JOIN T_Grp s ON s.ID__N_Grp = g.ID "
                          "LEFT JOIN N_Grp p ON p.ID = s.ID__N_Grp__P ORDER BY g.Name, p.Name"));
    while (q.next())
      out << q.value(0).toString() + QLatin1Char('<') + q.value(1).toString();
    return out.join(QLatin1Char(','));
  }
  static int logEntries(int code)
  {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM \"Zorv_Log\" WHERE \"MsgCode\" = ?"), {code}).toInt();
  }
  void select(const QList<int>& ids) { DriftTreeFixture::selectGroups(*pane_, ids); }
  // Groups 2 and 3 cut (or copied) and pasted into group 5.
  void pasteTwoGroups(bool cut)
  {
    select({2, 3});
    pane_->ppCut1Click(cut ? pane_->ppCut1 : pane_->ppCopy1);
    select({5});
    pane_->ppPaste1Click();
  }
  static QString groupsAndLog(int code) { return groups() + QStringLiteral(" log %1").arg(logEntries(code)); }
  // The server stops after the first run of the procedure (its work done,
  // its answer back) and starts again when the outage's kind says so.
  void stopAfterFirstRun(const char* procedure, bool startAgain)
  {
    const TStoredProcedure real = FindStoredProcedure(QLatin1String(procedure));
    auto runs = std::make_shared<int>(0);
    RegisterStoredProcedure(QLatin1String(procedure), [this, real, runs, startAgain](const QSqlDatabase& db,
                                                                                    const QVariantList& p) {
      const QVariantList out = real(db, p);
      if ((*runs)++ == 0) {
        QString why;
        EXPECT_TRUE(server_.stop(&why)) << why.toStdString();
        if (startAgain) {
          EXPECT_TRUE(server_.start(&why)) << why.toStdString();
        }
      }
      return out;
    });
    restore_ = [procedure, real] { RegisterStoredProcedure(QLatin1String(procedure), real); };
  }

  OwnPostgres::Server server_;
  std::unique_ptr<TNomForm> form_;
  TDriftTree* pane_ = nullptr;
  TErrorLogHook previousHook_ = nullptr;
  std::function<void()> restore_;
  bool ended_ = false;
};

QString viewsNamedView(TreeOutage&)
{
  return QStringLiteral("views %1").arg(
      TreeOutage::scalar(QStringLiteral("SELECT COUNT(*) FROM Zorv_SNViewsOfUse WHERE Name = ?"), {QStringLiteral("Изглед")})
          .toInt());
}

// Groups: 1 "Храни", 2 "Плодове" and 3 "Зеленчуци" below it, 4 "Ябълки"
// below 2, 5 "Напитки".
const TransactionCaller callers[] = {
    {"PasteOfTwoCopiedGroups", "GroupCopyNode",
     [](TreeOutage& t) { t.pasteTwoGroups(false); },
     [](TreeOutage&) { return TreeOutage::groupsAndLog(268); },
     "Зеленчуци<Напитки,Зеленчуци<Храни,Напитки<,Плодове<Напитки,Плодове<Храни,Храни<,Ябълки<Плодове,Ябълки<Плодове "
     "log 2",
     "Зеленчуци<Храни,Напитки<,Плодове<Храни,Храни<,Ябълки<Плодове log 0"},
    {"PasteOfTwoCutGroups", "GroupMoveNode",
     [](TreeOutage& t) { t.pasteTwoGroups(true); },
     [](TreeOutage&) { return TreeOutage::groupsAndLog(269); },
     "Зеленчуци<Напитки,Напитки<,Плодове<Напитки,Храни<,Ябълки<Плодове log 2",
     "Зеленчуци<Храни,Напитки<,Плодове<Храни,Храни<,Ябълки<Плодове log 0"},
    {"GroupDelete", "GroupDeleteNode",
     [](TreeOutage& t) {
       t.select({3});
       t.pane_->ppDelete1Click();
     },
     [](TreeOutage&) { return TreeOutage::groupsAndLog(267); },
     "Напитки<,Плодове<Храни,Храни<,Ябълки<Плодове log 1",
     "Зеленчуци<Храни,Напитки<,Плодове<Храни,Храни<,Ябълки<Плодове log 0", true},
    {"ViewOfUseAdd", "ZorvAddViewOfUse",
     [](TreeOutage&) {
       QString name = QStringLiteral("Изглед");
       QString xml = QStringLiteral("<ViewOfUse/>");
       AddViewOfUse(true, 0, 4, 0, name, xml);
     },
     viewsNamedView,
     "views 1", "views 0"},
    {"ViewOfUseDelete", "ZorvDelViewOfUse", [](TreeOutage&) { DelViewOfUse(0, 1); }, viewsNamedView, "views 0",
     "views 1", false,
     [] {
       QString name = QStringLiteral("Изглед");
       QString xml = QStringLiteral("<ViewOfUse/>");
       ASSERT_EQ(AddViewOfUse(false, 0, 4, 0, name, xml), 1);
     }},
};

const OutageKind outages[] = {
    {"Question", false, true},
    {"Quiet", true, true},
    {"QuietServerStaysAway", true, false},
};

TEST_P(TreeOutage, TheWorkIsDoneWholeOnceOrNotAtAllWithAMessage)
{
  const auto& [caller, outage] = GetParam();
  if (caller.prepare)
    caller.prepare();
  ASSERT_EQ(caller.state(*this).toStdString(), std::string(caller.none)) << "before";
  QuietProcessing = outage.quiet;
  QuietProcessingMessage.clear();
  ScriptedAnswers::clear();
  if (!outage.quiet) {
    if (caller.asksFirst)
      ScriptedAnswers::push(mrYes);
    ScriptedAnswers::push(mrRetry);
    // Taken by an error box, were one shown.
    ScriptedAnswers::push(mrOk);
  }
  stopAfterFirstRun(caller.procedure, outage.serverBack);
  caller.run(*this);
  restore_();
  const QStringList quietLines = QuietProcessingMessage.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  if (!outage.serverBack) {
    QString why;
    ASSERT_TRUE(server_.start(&why)) << why.toStdString();
  }
  ClearPendingDbErrors(PackAdoConnection);
  if (!PackAdoConnection.isOpen()) {
    ASSERT_TRUE(PackAdoConnection.open()) << PackAdoConnection.lastError().text().toStdString();
  }
  QSqlQuery check(PackAdoConnection);
  if (!check.exec(QStringLiteral("SELECT 1"))) {
    PackAdoConnection.close();
    ASSERT_TRUE(PackAdoConnection.open()) << PackAdoConnection.lastError().text().toStdString();
  }
  if (outage.serverBack) {
    EXPECT_EQ(caller.state(*this).toStdString(), std::string(caller.whole));
    EXPECT_TRUE(shownErrors().isEmpty()) << shownErrors().join(QLatin1Char('\n')).toStdString();
    if (outage.quiet) {
      ASSERT_EQ(quietLines.size(), 2) << QuietProcessingMessage.toStdString();
      EXPECT_TRUE(quietLines.at(0).startsWith(QStringLiteral("В момента няма връзка със сървъра")));
      EXPECT_EQ(quietLines.at(1), QStringLiteral("Връзката със сървъра е възстановена."));
    } else {
      const QStringList asked = ScriptedAnswers::answered();
      ASSERT_EQ(asked.size(), caller.asksFirst ? 2 : 1) << asked.join(QLatin1Char('|')).toStdString();
      EXPECT_TRUE(asked.last().startsWith(QStringLiteral("В момента няма връзка със сървъра")))
          << asked.last().toStdString();
    }
  } else {
    EXPECT_EQ(caller.state(*this).toStdString(), std::string(caller.none));
    ASSERT_EQ(shownErrors().size(), 1);
    EXPECT_TRUE(shownErrors().first().startsWith(QStringLiteral("Възникнала е грешка"))) << shownErrors().first().toStdString();
    EXPECT_TRUE(quietLines.contains(QStringLiteral("Връзката със сървъра не е възстановена: операцията не е изпълнена.")))
        << QuietProcessingMessage.toStdString();
  }
  EXPECT_FALSE(ended_);
}

// Every caller under a question; those that ask nothing first under quiet
// processing too.
std::vector<std::tuple<TransactionCaller, OutageKind>> outageCases()
{
  std::vector<std::tuple<TransactionCaller, OutageKind>> cases;
  for (const TransactionCaller& caller : callers)
    for (const OutageKind& outage : outages)
      if (!(outage.quiet && caller.asksFirst))
        cases.emplace_back(caller, outage);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Callers, TreeOutage, ::testing::ValuesIn(outageCases()),
                         [](const ::testing::TestParamInfo<TreeOutage::ParamType>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

} // namespace DriftTreeOutageTest
