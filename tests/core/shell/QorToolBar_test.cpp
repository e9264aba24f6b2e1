/*
 * Runs the toolbar panel against a database, once per host driver, and checks what it shows and
 * what it stores. A test saves a document in an operator's row, calls RefreshBars to build the
 * bars, acts on the panel and then compares the stored text, the bars or the log of run actions.
 * Row -1 holds the common bars, seen by an operator without a row of his own. Prompts and dialogs
 * are answered by a script, so an answer must be queued before the call that asks.
 */
#include "ToolBarFixture.h"

#include "ModalDriver.h"
#include "QorToolBarDocU.h"
#include "QorXmlNode.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QToolBar>

#include <gtest/gtest.h>

namespace QorToolBarTest {

using Bars = ToolBarHost;

// Must be called before the code that opens the dialog, because that code does not return until
// the dialog closes. The cast is unchecked, so the next modal window has to be a QDialog.
void acceptNextDialog()
{
  ModalDriver::onNextModal([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
}

TEST_P(Bars, FirstLoginWithoutRowsStoresTheEmptyDefaultAndShowsNoBars)
{
  // With neither an own row nor a common one, the login creates row 5 with an empty text, so
  // hasRow is true although there are no bars.
  panel->RefreshBars(5, 1);
  EXPECT_TRUE(hasRow(5));
  EXPECT_EQ(stored(5), QString());
  EXPECT_TRUE(panel->bars().isEmpty());
  // Every further change finds an empty document and stores nothing.
  panel->AddSeparator(QStringLiteral("A"));
  EXPECT_EQ(stored(5), QString());
}

TEST_P(Bars, AnOperatorWithoutARowSeesTheCommonBarsAndHisFirstChangeIsHisOwn)
{
  const QString common = doc({bar(QStringLiteral("Каса"), {QStringLiteral("ActA"), QStringLiteral("ActB")})});
  SaveToolBarDescription(-1, common);
  panel->RefreshBars(5, 1);
  // Looking at the common bars creates no row. The first change stores them together with the
  // change in row 5, giving ActA, ActB and the new Separator, and row -1 keeps its text.
  EXPECT_FALSE(hasRow(5));
  ASSERT_EQ(barCaptions(), QStringList{QStringLiteral("Каса")});
  EXPECT_EQ(panel->bars().first()->actions().size(), 2);

  panel->AddSeparator(QStringLiteral("Каса"));
  EXPECT_EQ(itemsOf(stored(5), QStringLiteral("Каса")),
            (QStringList{QStringLiteral("ActA"), QStringLiteral("ActB"), QStringLiteral("Separator")}));
  EXPECT_EQ(stored(-1), common);
  EXPECT_EQ(panel->bars().first()->actions().size(), 3);
}

// Changes go to the row of the logged in operator unless another one is simulated: 5 with 7
// simulated uses row 7. Operator 0 keeps row 0 even while 7 is set.
struct KeyCase {
  const char* name;
  int loggedIn;
  int simulated;
  int expectedRow;
};

class BarsKey : public OnBothDriversWith<ToolBarHostBase, KeyCase> {};

TEST_P(BarsKey, ChangesGoToTheRowOfTheStorageKey)
{
  const KeyCase& c = param();
  SaveToolBarDescription(-1, doc({bar(QStringLiteral("A"), {QStringLiteral("ActA")})}));
  OperatorIDForVisualSettings = c.simulated;
  panel->RefreshBars(c.loggedIn, 1);
  EXPECT_EQ(panel->GetOperatorID(), c.expectedRow);
  panel->AddSeparator(QStringLiteral("A"));
  EXPECT_EQ(itemsOf(stored(c.expectedRow), QStringLiteral("A")),
            (QStringList{QStringLiteral("ActA"), QStringLiteral("Separator")}));
  // The other candidate rows must stay absent, so a change stored under two keys fails as well.
  for (int other : {5, 7, 0}) {
    if (other != c.expectedRow) {
      EXPECT_FALSE(hasRow(other)) << other;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, BarsKey,
                         ::testing::Combine(HARVANE_HOST_DRIVERS,
                                            ::testing::Values(KeyCase{"own", 5, 0, 5}, KeyCase{"simulated", 5, 7, 7},
                                                              KeyCase{"shared", 0, 7, 0})),
                         HostDbCaseName<KeyCase>);

TEST_P(Bars, StartUpRunsOnceInOrderWithoutTheExcludedActionsAndStaysHidden)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  SaveToolBarDescription(5, doc({bar(QorToolBarDoc::StartUpBarName(),
                                     {QStringLiteral("ActC"), QStringLiteral("ActClose"), QStringLiteral("-"),
                                      QStringLiteral("ActA")}),
                                 bar(QStringLiteral("A"), {QStringLiteral("ActB")})}));
  // In Qt isVisible is false for a child of a hidden window, so without this the check on the
  // hidden start-up bar would prove nothing.
  window->show();
  panel->RefreshBars(5, 1);
  ASSERT_EQ(panel->bars().size(), 2);
  EXPECT_FALSE(panel->findBar(QorToolBarDoc::StartUpBarName())->isVisible());
  EXPECT_TRUE(panel->findBar(QStringLiteral("A"))->isVisible());
  panel->StartUp = true;
  panel->ExecuteStartUp();
  // ActClose and the separator are passed over and the rest run in document order. The second call
  // below leaves the log at two entries.
  EXPECT_EQ(ran, (QStringList{QStringLiteral("ActC"), QStringLiteral("ActA")}));
  panel->ExecuteStartUp();
  EXPECT_EQ(ran.size(), 2);
}

TEST_P(Bars, StartUpSwitchedOffOnItsElementRunsNothing)
{
  SaveToolBarDescription(5, doc({bar(QorToolBarDoc::StartUpBarName(), {QStringLiteral("ActC")},
                                     QStringLiteral("StartUp=\"False\""))}));
  panel->RefreshBars(5, 1);
  // The attribute on the start-up element clears StartUpAtAll, which wins over the StartUp flag
  // set afterwards.
  EXPECT_FALSE(panel->StartUpAtAll);
  panel->StartUp = true;
  panel->ExecuteStartUp();
  EXPECT_TRUE(ran.isEmpty());
}

TEST_P(Bars, UnlockMoveAndLockWritesTheOrderAndPostsBothNotifications)
{
  SaveToolBarDescription(5, doc({bar(QStringLiteral("A"), {QStringLiteral("ActA"), QStringLiteral("-"),
                                                           QStringLiteral("ActC"), QStringLiteral("ActMissing")})}));
  panel->RefreshBars(5, 1);
  QSignalSpy unlocked(panel, &TQorToolBar::barOrPageUnlocked);
  QSignalSpy locked(panel, &TQorToolBar::barOrPageLocked);
  QStringList order;
  QObject::connect(panel, &TQorToolBar::barOrPageUnlocked, panel, [&order] { order << QStringLiteral("1025"); });
  QObject::connect(panel, &TQorToolBar::barOrPageLocked, panel, [&order] { order << QStringLiteral("1026"); });
  QToolBar* a = panel->findBar(QStringLiteral("A"));
  panel->LockOrUnLockToolBar(a, false, true);
  EXPECT_TRUE(panel->isUnlocked(a));
  // The signals travel through the event queue, so the count is still 0 here, and processEvents
  // later delivers both in the order of posting.
  EXPECT_EQ(unlocked.count(), 0) << "posted, not sent";
  // An unlocked bar runs nothing when its button is pressed.
  panel->moveBarItem(a, 2, 0);
  panel->LockOrUnLockToolBar(a, true, true);
  QCoreApplication::processEvents();
  EXPECT_EQ(order, (QStringList{QStringLiteral("1025"), QStringLiteral("1026")}));
  // Moving index 2 to 0 turns ActA, separator, ActC into ActC, ActA, separator, and the lock
  // stores that. ActMissing, listed in the first document, is not written back.
  EXPECT_EQ(itemsOf(stored(5), QStringLiteral("A")),
            (QStringList{QStringLiteral("ActC"), QStringLiteral("ActA"), QStringLiteral("Separator")}));
  EXPECT_FALSE(panel->isUnlocked(panel->findBar(QStringLiteral("A"))));
}

TEST_P(Bars, ADroppedOutButtonIsRemovedWhenTheBarIsLocked)
{
  SaveToolBarDescription(5, doc({bar(QStringLiteral("A"), {QStringLiteral("ActA"), QStringLiteral("ActB")})}));
  panel->RefreshBars(5, 1);
  QToolBar* a = panel->findBar(QStringLiteral("A"));
  panel->LockOrUnLockToolBar(a, false, true);
  // The removal reaches the stored list through the lock, here by the call that locks whichever
  // bars are open.
  panel->removeBarItem(a, 0);
  panel->LockUnlockedToolBarsOrPages(true);
  EXPECT_EQ(itemsOf(stored(5), QStringLiteral("A")), QStringList{QStringLiteral("ActB")});
  EXPECT_EQ(panel->rememberedName(), QStringLiteral("A"));
}

TEST_P(Bars, SavingABarToAFileLeavesAnotherUnlockedBarLocked)
{
  SaveToolBarDescription(5, doc({bar(QStringLiteral("A"), {QStringLiteral("ActA"), QStringLiteral("ActB")}),
                                 bar(QStringLiteral("B"), {QStringLiteral("ActC")})}));
  panel->RefreshBars(5, 1);
  panel->LockOrUnLockToolBar(panel->findBar(QStringLiteral("A")), false, true);
  panel->moveBarItem(panel->findBar(QStringLiteral("A")), 1, 0);
  const QString file = TestSupport::newTempFolder() + QStringLiteral("/b.xml");
  ScriptedAnswers::pushText(file);
  // Saving B also locks A and stores its swapped order ActB, ActA, so the move under way is not
  // lost.
  panel->SavePageOrToolBarToFile(QStringLiteral("B"));
  EXPECT_FALSE(panel->isUnlocked(panel->findBar(QStringLiteral("A"))));
  EXPECT_EQ(itemsOf(stored(5), QStringLiteral("A")), (QStringList{QStringLiteral("ActB"), QStringLiteral("ActA")}));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The file holds the element of the bar alone, without a QorToolBar root, so Name is read
  // straight from the parsed node.
  const auto saved = QorXmlNode::parse(f.readAll());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->attribute(QStringLiteral("Name")), QStringLiteral("B"));
  EXPECT_EQ(QorToolBarDoc::Items(*saved), QStringList{QStringLiteral("ActC")});

  // Loading it back adds it under a free name.
  ScriptedAnswers::pushText(file);
  panel->LoadPageOrToolBarFromFile();
  EXPECT_EQ(barCaptions(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("B (2)")}));
}

TEST_P(Bars, AddingABarWithATakenNameNumbersIt)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  SaveToolBarDescription(5, doc({bar(QStringLiteral("Каса"), {QStringLiteral("ActA")})}));
  panel->RefreshBars(5, 1);
  ScriptedAnswers::pushText(QStringLiteral("Каса"));
  acceptNextDialog();
  panel->AddPageOrToolBar(1);
  EXPECT_EQ(barCaptions(), (QStringList{QStringLiteral("Каса"), QStringLiteral("Каса (2)")}));
  const auto root = QorToolBarDoc::Parse(stored(5));
  // The tag number follows the place of the element, while the caption is numbered by its own
  // rule. ShowDesk False makes the new element a bar that is not a page.
  EXPECT_EQ(root->childElements().at(1)->name(), QStringLiteral("ToolBar2"));
  EXPECT_EQ(root->childElements().at(1)->attribute(QStringLiteral("ShowDesk")), QStringLiteral("False"));

  // A cancelled name stores nothing.
  const QString before = stored(5);
  ScriptedAnswers::push(mrCancel);
  panel->AddPageOrToolBar(1);
  EXPECT_EQ(stored(5), before);
}

TEST_P(Bars, RemovingItemsNeedsAYesAndTakesTheRightOne)
{
  SaveToolBarDescription(5, doc({bar(QStringLiteral("A"), {QStringLiteral("ActA"), QStringLiteral("-"),
                                                           QStringLiteral("ActB"), QStringLiteral("-"),
                                                           QStringLiteral("ActA"), QStringLiteral("-")})}));
  panel->RefreshBars(5, 1);
  ScriptedAnswers::push(mrNo);
  // Here -3 is the third separator, the last of six items. After No all six remain. After Yes it
  // goes, and removing ActA then takes the first one, leaving Separator, ActB, Separator, ActA.
  panel->RemoveActionFromPageOrToolBar(QStringLiteral("A"), QStringLiteral("-3"));
  EXPECT_EQ(itemsOf(stored(5), QStringLiteral("A")).size(), 6);
  ScriptedAnswers::push(mrYes);
  panel->RemoveActionFromPageOrToolBar(QStringLiteral("A"), QStringLiteral("-3"));
  ScriptedAnswers::push(mrYes);
  panel->RemoveActionFromPageOrToolBar(QStringLiteral("A"), QStringLiteral("ActA"));
  EXPECT_EQ(itemsOf(stored(5), QStringLiteral("A")),
            (QStringList{QStringLiteral("Separator"), QStringLiteral("ActB"), QStringLiteral("Separator"),
                         QStringLiteral("ActA")}));
  ScriptedAnswers::push(mrYes);
  panel->RemovePageOrToolBar(QStringLiteral("A"));
  EXPECT_TRUE(panel->bars().isEmpty());
  EXPECT_EQ(ScriptedAnswers::answered().last(), QStringLiteral("Сигурни ли сте, че желаете да премахнете \"A\"?"));
  ASSERT_FALSE(ScriptedAnswers::asked().isEmpty());
  EXPECT_EQ(ScriptedAnswers::asked().last().defaultButton, mbNo) << "Enter keeps what would be deleted";
}

TEST_P(Bars, PopupMenuNamesTheButtonUnderTheMouseAndTheLockState)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  SaveToolBarDescription(5, doc({bar(QStringLiteral("A"), {QStringLiteral("ActA"), QStringLiteral("-")},
                                     QStringLiteral("ShowCaptions=\"True\""))}));
  // The positions read below depend on the layout of the bar, so the window is shown first.
  window->show();
  panel->RefreshBars(5, 1);
  QToolBar* a = panel->findBar(QStringLiteral("A"));
  const QList<QAction*> items = a->actions();
  const QRect button = a->actionGeometry(items.at(0));
  const QRect separator = a->actionGeometry(items.at(1));
  QMenu* menu = panel->preparePopupMenu(a, button.center());
  QStringList visible;
  for (QAction* m : menu->actions())
    if (m->isVisible() && !m->isSeparator())
      visible << m->text();
  EXPECT_EQ(visible.first(), QStringLiteral("Премахни \"%1\"").arg(action("ActA")->text()));
  EXPECT_EQ(visible.last(), QStringLiteral("Отключи лентата"));
  // The same menu object is updated, which is why the old pointer is checked again. The tooltip
  // carries the item key: -1 is the first separator, in the form RemoveActionFromPageOrToolBar
  // takes.
  panel->preparePopupMenu(a, separator.center());
  EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Премахни \"Сепаратор\""));
  EXPECT_EQ(menu->actions().first()->toolTip(), QStringLiteral("-1"));
  panel->LockOrUnLockToolBar(a, false, true);
  // A point outside the bar hits no item, so the remove entry is hidden, and the last entry now
  // offers to lock.
  panel->preparePopupMenu(a, QPoint(-5, -5));
  EXPECT_FALSE(menu->actions().first()->isVisible());
  EXPECT_EQ(menu->actions().last()->text(), QStringLiteral("Заключи лентата"));
}

TEST_P(Bars, ABrokenStoredDocumentIsReportedAndKeepsTheRow)
{
  SaveToolBarDescription(5, QStringLiteral("<QorToolBar><ToolBar1"));
  // The error must come out with the row untouched: storing an empty default over the broken text
  // would lose the operator's bars.
  EXPECT_THROW(panel->RefreshBars(5, 1), EQorException);
  EXPECT_EQ(stored(5), QStringLiteral("<QorToolBar><ToolBar1"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, Bars, HARVANE_HOST_DRIVERS, HostDbDriverName);

} // namespace QorToolBarTest
