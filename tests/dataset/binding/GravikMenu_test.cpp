// The Menu step of the real libGravik.so, bound by name as the report runner
// binds it; the chosen reports run in the runner's stand-in (Wenlo), which
// runs nested Menu steps through Gravik again.
#include "GravikExports.h"
#include "MemDataSet.h"
#include "MenuChoiceScript.h"
#include "ModalDriver.h"
#include "QorException.h"
#include "IndFormU.h"
#include "QorInd.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace GravikMenuTest {

using MenuChoiceScriptTest::ChoiceScript;
using MenuChoiceScriptTest::MenuLibraries;

// The runner's work tables before a Menu step: the parameter table carries
// the menu fields and the mark 1.
struct Tables {
  Tables()
  {
    source.addField(QStringLiteral("Name"), FieldType::WideString, 40);
    source.open();
    for (const char* name : {"Иванов", "Петров"}) {
      source.append();
      source.field(0)->setAsString(QString::fromUtf8(name));
      source.post();
    }
    params.addField(QStringLiteral("N"), FieldType::Integer);
    params.addField(QStringLiteral("SprMenuFullPathName"), FieldType::WideString, 500);
    params.addField(QStringLiteral("SprMenuName"), FieldType::WideString, 100);
    params.open();
    params.append();
    params.field(0)->setAsInteger(1);
    params.post();
    params.tag = 1;
  }
  QStringList names()
  {
    QStringList out;
    for (source.first(); !source.eof(); source.next())
      out << source.field(0)->asString();
    return out;
  }
  QString path() { return params.fieldByName(QStringLiteral("SprMenuFullPathName"))->asString(); }
  QString item() { return params.fieldByName(QStringLiteral("SprMenuName"))->asString(); }
  MemDataSet source, params;
};

QString report(const QString& name, const QString& steps = {})
{
  return QStringLiteral("<Spravka Name=\"%1\">%2</Spravka>").arg(name, steps);
}

QString menu(const QString& name, const QString& cycle, const QStringList& items)
{
  const QString nameAttribute = name.isNull() ? QString() : QStringLiteral(" DisplayName=\"%1\"").arg(name);
  const QString cycleAttribute = cycle.isNull() ? QString() : QStringLiteral(" Cycle=\"%1\"").arg(cycle);
  return QStringLiteral("<Menu OperationIdx=\"10\"%1%2><MenuItems>%3</MenuItems></Menu>")
      .arg(nameAttribute, cycleAttribute, items.join(QString()));
}

QString row(const QString& text) { return QStringLiteral("<TestRow Text=\"%1\"/>").arg(text); }

class GravikMenu : public ::testing::Test {
protected:
  void run(const QString& settings, const QString& addParams = QStringLiteral("K=1"))
  {
    auto* proc = libs.gravik<FillDataSetByMenuSettingsProc>("FillDataSetByMenuSettings");
    ASSERT_NE(proc, nullptr);
    proc(&t.source, &t.params, settings, addParams, &indicator);
  }
  MenuLibraries libs;
  Tables t;
  TQorInd indicator;
};

TEST_F(GravikMenu, WithoutItemsNothingIsShownAndNothingChanges)
{
  ChoiceScript script;
  for (const QString& settings :
       {menu(QStringLiteral("Избор"), QString(), {}), QStringLiteral("<Menu OperationIdx=\"10\"/>"),
        // the list ends at the first child that is no report
        menu(QStringLiteral("Избор"), QString(), {QStringLiteral("<Note/>"), report(QStringLiteral("A"))}),
        QString()}) {
    run(settings);
  }
  EXPECT_TRUE(script.shown.isEmpty());
  EXPECT_TRUE(libs.calls().isEmpty());
  EXPECT_EQ(t.names(), (QStringList{QStringLiteral("Иванов"), QStringLiteral("Петров")}));
  EXPECT_FALSE(indicator.Stopped);
}

TEST_F(GravikMenu, WithoutCycleTheChosenReportRunsOverTheStepTablesAndItsTablesComeBack)
{
  ChoiceScript script({QStringLiteral("Персонал")});
  run(menu(QStringLiteral("Справки"), QStringLiteral("false"),
           {report(QStringLiteral("Персонал"), row(QStringLiteral("нов"))), report(QString(), row(QStringLiteral("x"))),
            QStringLiteral("<Note/>"), report(QStringLiteral("Изгубен"))}));
  // no exit item; an item without a name takes the default caption; the list ends at <Note/>
  EXPECT_EQ(script.shown, (QStringList{QStringLiteral("Справки: Персонал | Елемент за избор")}));
  EXPECT_EQ(libs.calls(), (QStringList{QStringLiteral("StartSpr Персонал path=Персонал item=Персонал rows=2 add=K=1")}));
  EXPECT_EQ(t.names(), (QStringList{QStringLiteral("Иванов"), QStringLiteral("Петров"), QStringLiteral("нов")}));
  EXPECT_EQ(t.path(), QStringLiteral("Персонал"));
  EXPECT_EQ(t.item(), QString());
  EXPECT_FALSE(indicator.Stopped);
}

TEST_F(GravikMenu, NestedMenusGrowThePathAndLeaveTheItemNameEmpty)
{
  const QString inner = menu(QStringLiteral("Персонал"), QStringLiteral("False"),
                             {report(QStringLiteral("Отпуски"), row(QStringLiteral("отпуск")))});
  ChoiceScript script({QStringLiteral("Персонал"), QStringLiteral("Отпуски")});
  run(menu(QStringLiteral("Главно"), QStringLiteral("False"), {report(QStringLiteral("Персонал"), inner)}));
  EXPECT_EQ(script.shown, (QStringList{QStringLiteral("Главно: Персонал"), QStringLiteral("Персонал: Отпуски")}));
  EXPECT_EQ(libs.calls(),
            (QStringList{QStringLiteral("StartSpr Персонал path=Персонал item=Персонал rows=2 add=K=1"),
                         QStringLiteral("StartSpr Отпуски path=Персонал\\Отпуски item=Отпуски rows=2 add=K=1")}));
  EXPECT_EQ(t.path(), QStringLiteral("Персонал\\Отпуски"));
  EXPECT_EQ(t.item(), QString());
  EXPECT_EQ(t.names().last(), QStringLiteral("отпуск"));
}

TEST_F(GravikMenu, WithCycleEachReportStartsFromTheInputAndTheExitKeepsTheLastResult)
{
  struct Case {
    QStringList answers;
    QStringList names;
    QString path;
    int runs;
  };
  const QString exit = QStringLiteral("Изход от \"Цикъл\"");
  const QList<Case> cases = {
      {{QStringLiteral("X"), QStringLiteral("Y"), exit},
       {QStringLiteral("Иванов"), QStringLiteral("Петров"), QStringLiteral("y")},
       QStringLiteral("Y"),
       2},
      {{exit}, {QStringLiteral("Иванов"), QStringLiteral("Петров")}, QString(), 0},
      {{QStringLiteral("X"), QStringLiteral("X"), exit},
       {QStringLiteral("Иванов"), QStringLiteral("Петров"), QStringLiteral("x")},
       QStringLiteral("X"),
       2},
  };
  for (const Case& c : cases) {
    Tables tables;
    const int before = int(libs.calls().size());
    {
      ChoiceScript script(c.answers);
      auto* proc = libs.gravik<FillDataSetByMenuSettingsProc>("FillDataSetByMenuSettings");
      ASSERT_NE(proc, nullptr);
      // Cycle missing: on
      proc(&tables.source, &tables.params,
           menu(QStringLiteral("Цикъл"), QString(),
                {report(QStringLiteral("X"), row(QStringLiteral("x"))), report(QStringLiteral("Y"), row(QStringLiteral("y")))}),
           QString(), &indicator);
      EXPECT_EQ(script.shown.size(), c.answers.size());
      EXPECT_EQ(script.shown.value(0), QStringLiteral("Цикъл: X | Y | ") + exit);
    }
    EXPECT_EQ(tables.names(), c.names) << c.answers.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(tables.path(), c.path);
    EXPECT_EQ(tables.item(), QString());
    EXPECT_EQ(int(libs.calls().size()) - before, c.runs);
    EXPECT_FALSE(indicator.Stopped);
  }
}

TEST_F(GravikMenu, CancelStopsTheReportAndAnUnnamedMenuExitsFromEmptyQuotes)
{
  ChoiceScript script({QString()});
  run(menu(QString(), QStringLiteral("1"), {report(QStringLiteral("A"), row(QStringLiteral("a")))}));
  EXPECT_EQ(script.shown, (QStringList{QStringLiteral(": A | Изход от \"\"")}));
  EXPECT_TRUE(indicator.Stopped);
  EXPECT_TRUE(libs.calls().isEmpty());
  EXPECT_EQ(t.names(), (QStringList{QStringLiteral("Иванов"), QStringLiteral("Петров")}));
}

TEST_F(GravikMenu, AFailingReportClearsTheItemNameAndItsErrorReachesTheCaller)
{
  for (const QString& cycle : {QStringLiteral("False"), QStringLiteral("True")}) {
    Tables tables;
    ChoiceScript script({QStringLiteral("Провал")});
    auto* proc = libs.gravik<FillDataSetByMenuSettingsProc>("FillDataSetByMenuSettings");
    ASSERT_NE(proc, nullptr);
    try {
      proc(&tables.source, &tables.params,
           menu(QStringLiteral("М"), cycle,
                {report(QStringLiteral("Провал"), row(QStringLiteral("a")) + QStringLiteral("<TestFail Text=\"Няма данни\"/>"))}),
           QString(), &indicator);
      ADD_FAILURE() << "no error";
    } catch (const EQorException& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Няма данни"));
    }
    EXPECT_EQ(tables.item(), QString()) << cycle.toStdString();
    // without Cycle the step's own table carries the path; with Cycle only its copy did
    EXPECT_EQ(tables.path(), cycle == QLatin1String("False") ? QStringLiteral("Провал") : QString());
    EXPECT_EQ(tables.names().size(), 2);
  }
}

TEST_F(GravikMenu, TheDialogExportWritesTheElementOnlyOnConfirm)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  auto* dialog = libs.gravik<DataSetMenuSettingsProc>("DataSetMenuSettings");
  ASSERT_NE(dialog, nullptr);
  const QString original = menu(QStringLiteral("Справки"), QStringLiteral("True"), {report(QStringLiteral("А"))});
  QString settings = original;
  ModalDriver::onNextModal([](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Настройка на меню за избор"));
    w->findChild<QLineEdit*>(QStringLiteral("EditName"))->setText(QStringLiteral("Избор"));
    w->findChild<QCheckBox*>(QStringLiteral("cbCycle"))->setChecked(false);
    w->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
  });
  ASSERT_TRUE(dialog(&t.source, &t.params, settings));
  EXPECT_EQ(settings, QStringLiteral("<Menu OperationIdx=\"10\" DisplayName=\"Избор\" Cycle=\"False\"><MenuItems>"
                                     "<Spravka Name=\"А\"/></MenuItems></Menu>"));
  // cancelled without a change: false, the text kept
  settings = original;
  ModalDriver::onNextModal([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click(); });
  EXPECT_FALSE(dialog(&t.source, &t.params, settings));
  EXPECT_EQ(settings, original);
}

} // namespace GravikMenuTest
