#include "DeclrCurrentParts.h"

#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "ModalDriver.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTest>
#include <QSplitter>
#include <QSqlDatabase>
#include <QWidget>

#include <gtest/gtest.h>

namespace DeclrCurrentPartsTest {

// "Желаете ли да изтриете записа?" of a current-data window comes up with No
// focused: Enter keeps the row, and Yes (tabbed to) deletes it.
TEST(DeclrCurrentParts, TheDeleteQuestionHasNoFocused)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  const bool quiet = QuietProcessing;
  QuietProcessing = false;
  MemDataSet table;
  table.addField(QStringLiteral("Name"), FieldType::WideString, 20);
  table.open();
  for (const char* name : {"Петров", "Иванов"}) {
    table.append();
    table.fieldByName(QStringLiteral("Name"))->setAsString(QString::fromUtf8(name));
    table.post();
  }
  for (const char* answerOn : {"", "Yes"}) {
    QString question, focused;
    ModalDriver::answerNextQuestionWithEnter(&question, &focused, answerOn);
    const int before = table.recordCount();
    DeleteDeclrRow(table);
    EXPECT_EQ(question, QStringLiteral("Желаете ли да изтриете записа?"));
    EXPECT_EQ(focused, QStringLiteral("No"));
    EXPECT_EQ(table.recordCount(), *answerOn ? before - 1 : before) << answerOn;
  }
  QuietProcessing = quiet;
}

TEST(DeclrCurrentParts, RefusedWritesReloadOnceAfterTheCommandAndAgainLater)
{
  QWidget form;
  TDeclrCurrentTable table(QSqlDatabase(), QStringLiteral("ID"), QStringLiteral("Status"), 0);
  int reloads = 0;
  ReloadWhenNotCurrent(table, &form, [&reloads] { ++reloads; });
  ASSERT_TRUE(table.onNotCurrent);
  // Several refusals within one command: nothing yet, then one reload.
  for (int i = 0; i < 3; ++i) {
    table.onNotCurrent();
  }
  EXPECT_EQ(reloads, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(reloads, 1);
  // A later refusal reloads again.
  table.onNotCurrent();
  QCoreApplication::processEvents();
  EXPECT_EQ(reloads, 2);
}

TEST(DeclrCurrentParts, TheErrorBoxTakesAThirdOfACollapsedPaneAndKeepsAUsersSize)
{
  QWidget form;
  auto* grid = new QWidget(&form);
  const DeclrErrorPane pane = DeclrErrorPane::make(&form, grid);
  ASSERT_NE(pane.box, nullptr);
  EXPECT_EQ(pane.splitter->widget(0), grid);
  EXPECT_EQ(pane.splitter->widget(1), pane.box);
  pane.splitter->resize(300, 600);
  form.show();
  EXPECT_FALSE(pane.box->isVisible());
  struct Case {
    QList<int> before; // the sizes when the box is shown again
    bool third;        // whether the box gets a third of the height
  };
  pane.show(true);
  for (const Case& c : {Case{{600, 0}, true}, Case{{350, 250}, false}, Case{{600, 0}, true}}) {
    pane.splitter->setSizes(c.before);
    const QList<int> given = pane.splitter->sizes();
    pane.show(true);
    EXPECT_TRUE(pane.box->isVisible());
    const QList<int> sizes = pane.splitter->sizes();
    ASSERT_EQ(sizes.size(), 2);
    const int total = sizes[0] + sizes[1];
    if (c.third) {
      EXPECT_NEAR(sizes[1], total / 3, 2) << c.before[1];
    } else {
      EXPECT_EQ(sizes, given) << c.before[1];
    }
  }
  pane.show(false);
  EXPECT_FALSE(pane.box->isVisible());
}

} // namespace DeclrCurrentPartsTest
