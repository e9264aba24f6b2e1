#pragma once
// The host database of the group-tree tests on SQLite, and on PostgreSQL when
// HARVANE_TEST_PGSQL names a server, as the packet connection; the stand-ins
// of the modules (numbers, rights, state and document windows) bound by name;
// the error boxes and log entries of a case recorded.
//
// The nomenclature "Items" keeps its groups in N_Grp / T_Grp:
//   1 "Храни"       2 "Плодове" (below 1)   4 "Ябълки" (below 2)
//                   3 "Зеленчуци" (below 1)
//   5 "Напитки"
// and its elements: 1 "Ябълка" in 4, 2 "Круша" in 2, 3 "Вода" in 5.

#include "DriftTreeHostLayer.h"
#include "DriftTreeU.h"
#include "NomSimpleU.h"
#include "TestLibBinding.h"

#include "ExportFuncU.h"
#include "GlobalDBU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "SqlDataSet.h"
#include "QorException.h"
#include "SqlErrors.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>

#include <vector>

namespace DriftTreeFixture {

// The nomenclature object of the window that holds the tree.
class TreeHostObj : public TNomSimpleObj {
public:
  using TNomSimpleObj::TNomSimpleObj;
  void BeforeInitialization() override {}
  void DuringInitialization() override {}
  void AdjustFocus() override {}
  // The pending edit of the window: refused while refuseBrowse is set.
  void CheckBrowseMode() override
  {
    if (refuseBrowse)
      throw EQorException(QStringLiteral("Незаписани промени"));
  }
  bool refuseBrowse = false;
};

// Opens the first group and selects the others beside it.
inline void selectGroups(TDriftTree& pane, const QList<int>& ids)
{
  pane.OpenGroup(ids.first());
  for (int id : ids.mid(1)) {
    QTreeWidgetItemIterator it(pane.TreeView1);
    for (; *it; ++it)
      if ((*it)->data(0, TDriftTree::IDRole).toInt() == id)
        (*it)->setSelected(true);
  }
}

struct ShownError {
  QString text;
  QString details;
};
inline std::vector<ShownError>& shownErrors()
{
  static std::vector<ShownError> shown;
  return shown;
}
inline void recordError(int, int, const QString& details, const QString& text)
{
  shownErrors().push_back({text, details});
}
// Log entries: code and details.
inline QStringList& logged()
{
  static QStringList entries;
  return entries;
}

class HostTest : public TestLibBinding, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override
  {
    TestLibBinding::SetUp();
    if (!TestDatabase::add(QLatin1String(GetParam()) == QLatin1String("PostgreSQL"), QStringLiteral("drifttree"), db_))
      GTEST_SKIP() << "HARVANE_TEST_PGSQL is not set: no PostgreSQL server to run on";
    ASSERT_TRUE(db_.open()) << db_.lastError().text().toStdString();
    for (const char* table : {"Uses", "N_Items", "\"N_Items\"", "T_Grp", "N_Grp", "N_AutoNom", "Zorv_GF_FilterGroups",
                              "Zorv_GF_Filters", "\"Zorv_FieldSettings\"", "Zorv_UserNomStrFields"})
      RunSql(db_, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
    ConfigureConnection(db_);
    CreateHostTables(db_);
    CreateNomGroupTables(db_, QStringLiteral("Grp"), QStringLiteral("Items"));
    PackAdoConnection = db_;
    for (const char* lib : {"Lindorm", "Zelmora", "Sovrint", "Pemrak"}) {
      hold(QString::fromLatin1(lib));
      clearCalls(QString::fromLatin1(lib));
    }
    shownErrors().clear();
    logged().clear();
    previousHook_ = SetErrorLogHook(&recordError);
    LogStatusSet.set(20);
    cmdLogAdd = [](const QVariantList& p) {
      logged() << QStringLiteral("%1 %2").arg(p.value(2).toInt()).arg(p.value(4).toString());
    };
    ScriptedAnswers::clear();
    addGroup(QStringLiteral("Храни"), 0);
    addGroup(QStringLiteral("Плодове"), 1);
    addGroup(QStringLiteral("Зеленчуци"), 1);
    addGroup(QStringLiteral("Ябълки"), 2);
    addGroup(QStringLiteral("Напитки"), 0);
    addElement(QStringLiteral("Ябълка"), 4);
    addElement(QStringLiteral("Круша"), 2);
    addElement(QStringLiteral("Вода"), 5);
  }
  void TearDown() override
  {
    if (scripted_) {
      EXPECT_FALSE(ScriptedAnswers::hasAnswer()) << "an expected box was not shown";
    }
    ScriptedAnswers::clear();
    cmdLogAdd = nullptr;
    if (db_.isValid()) {
      SetErrorLogHook(previousHook_);
      ClearPendingDbErrors(db_);
      db_.close();
    }
    TestLibBinding::TearDown();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("drifttree"));
  }

  // Questions and boxes take scripted answers from here on; none is shown,
  // and every answer must be taken by the end of the case.
  void answerBoxesFromScript()
  {
    QuietProcessing = false;
    scripted_ = true;
  }

  int addGroup(const QString& name, int parent)
  {
    const QVariantList out = ExecuteStoredProcedureAll(
        db_, QStringLiteral("GroupAppendNode"), {QStringLiteral("N_Grp"), QStringLiteral("T_Grp"), name, parent, 0, QVariant()});
    EXPECT_EQ(out.value(0).toInt(), 0) << name.toStdString();
    return out.value(5).toInt();
  }
  // Through the data set, as the nomenclature window writes an element.
  void addElement(const QString& name, int group)
  {
    SqlDataSet ds(db_);
    ds.commandText = QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(QuoteSqlIdentifier(db_, QStringLiteral("N_Items")));
    ds.updateTable = QStringLiteral("N_Items");
    ds.keyFields = QStringLiteral("ID");
    ds.open();
    ds.append();
    ds.fieldByName(QStringLiteral("Name"))->setValue(name);
    ds.fieldByName(QStringLiteral("ID__N_Grp"))->setValue(group);
    ds.post();
  }
  void setRight(int group, int right)
  {
    RunSql(db_, QStringLiteral("UPDATE T_Grp SET VisibleRight = ? WHERE ID__N_Grp = ?"), {right, group});
  }
  // "name<parent" of every group, by ID.
  QStringList groups()
  {
    QStringList out;
    QSqlQuery q = RunSql(db_, QStringLiteral("SELECT g.Name, s.ID__N_Grp__P FROM N_Grp g JOIN T_Grp s ON "
                                             "s.ID__N_Grp = g.ID ORDER BY g.ID"));
    while (q.next())
      out << q.value(0).toString() + QLatin1Char('<') + q.value(1).toString();
    return out;
  }
  // "name@group" of every element, by ID.
  QStringList elements()
  {
    QStringList out;
    QSqlQuery q = RunSql(db_, QStringLiteral("SELECT \"Name\", \"ID__N_Grp\" FROM \"N_Items\" ORDER BY \"ID\""));
    while (q.next())
      out << q.value(0).toString() + QLatin1Char('@') + q.value(1).toString();
    return out;
  }
  static void script(const char* library, const char* exportName, qint64 value)
  {
    auto* f = reinterpret_cast<void (*)(qint64)>(FindLoadedDllFunction(QString::fromLatin1(library), exportName));
    ASSERT_NE(f, nullptr) << exportName;
    f(value);
  }
  static void scriptInt(const char* library, const char* exportName, int value)
  {
    auto* f = reinterpret_cast<void (*)(int)>(FindLoadedDllFunction(QString::fromLatin1(library), exportName));
    ASSERT_NE(f, nullptr) << exportName;
    f(value);
  }
  QSqlDatabase db_;
  TErrorLogHook previousHook_ = nullptr;
  bool scripted_ = false;
};

} // namespace DriftTreeFixture
