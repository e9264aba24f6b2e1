/*
 * Checks how rows of operator rights switch menu actions on and off, on a database for each host
 * driver. The fixture builds a menu bar and registers its actions and two groups under numeric
 * IDs; a test then writes rights rows and calls SetActionVisible, which applies those of the
 * current OperatorID. A group's right reaches its actions through their category, a right on a
 * single action wins over it, and a menu left with nothing to show is hidden too.
 */
#include "ExportFuncU.h"
#include "HostDbFixture.h"
#include "QorActionAccessU.h"
#include "QorException.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "QStringPrint.h"

#include <gtest/gtest.h>

namespace {

// A main menu: "Документи" (doc1, doc2 of category "Docs"), "Справки" (rep1
// of "Reports", a separator, rep2 of "Reports"), "Помощ" (about, no category).
class ActionAccess : public HostDbOnBoth {
protected:
  void SetUp() override
  {
    HostDbOnBoth::SetUp();
    // A skip or fatal failure in the base set-up does not end this function by itself; gtest then
    // leaves out the test body, so the unset pointers are not used.
    if (IsSkipped() || HasFatalFailure())
      return;
    OperatorID = 5;
    docs = bar.addMenu(QStringLiteral("Документи"));
    doc1 = add(docs, QStringLiteral("Нов"), QStringLiteral("Docs"), 101);
    doc2 = add(docs, QStringLiteral("Отвори"), QStringLiteral("Docs"), 102);
    reports = bar.addMenu(QStringLiteral("Справки"));
    rep1 = add(reports, QStringLiteral("Справка 1"), QStringLiteral("Reports"), 201);
    reports->addSeparator();
    rep2 = add(reports, QStringLiteral("Справка 2"), QStringLiteral("Reports"), 202);
    help = bar.addMenu(QStringLiteral("Помощ"));
    about = add(help, QStringLiteral("Относно"), QString(), 301);
    access.AddOneGroup(10, QStringLiteral("Docs"));
    access.AddOneGroup(20, QStringLiteral("Reports"));
  }
  QAction* add(QMenu* menu, const QString& text, const QString& category, int id)
  {
    QAction* a = menu->addAction(text);
    // The category ties an action to a group: "Docs" belongs to group 10, and the empty category
    // of about matches neither group.
    a->setProperty(ActionCategoryProperty, category);
    access.AddOneAction(id, a);
    return a;
  }
  void right(int kind, int objectID, const QVariant& value, int operatorID = 5)
  {
    // Columns are filled by position: operator, kind, object, value. In these tests kind 701 goes
    // with group IDs and 702 with action IDs.
    RunSql(pack(), QStringLiteral("INSERT INTO \"Zorv_SecureRights\" VALUES (?, ?, ?, ?)"),
           {operatorID, kind, objectID, value});
  }
  static bool shown(const QAction* a) { return a->isVisible() && a->isEnabled(); }
  // Not the opposite of shown: an action that is visible but disabled satisfies neither, so both
  // flags have to change together.
  static bool hidden(const QAction* a) { return !a->isVisible() && !a->isEnabled(); }

  QMenuBar bar;
  QMenu *docs, *reports, *help;
  QAction *doc1, *doc2, *rep1, *rep2, *about;
  // Declared after bar and so destroyed before it, while the menu actions registered here still
  // exist.
  TQorActionAccess access;
};

TEST_P(ActionAccess, RightValueNullZeroAndOneAllowTwoAndAboveDeny)
{
  // A null that still has the type int, so the row holds SQL NULL rather than a number.
  const QVariant null = QVariant(QMetaType::fromType<int>());
  right(702, 101, null);
  right(702, 102, 0);
  right(702, 201, 1);
  right(702, 202, 2);
  right(702, 301, 3);
  right(702, 301, 2, 6); // another operator's right is not read
  access.SetActionVisible(&bar);
  EXPECT_TRUE(shown(doc1));
  EXPECT_TRUE(shown(doc2));
  EXPECT_TRUE(shown(rep1));
  EXPECT_TRUE(hidden(rep2));
  EXPECT_TRUE(hidden(about));
  // The help menu has nothing visible left; the reports menu still has rep1.
  EXPECT_FALSE(help->menuAction()->isVisible());
  EXPECT_TRUE(reports->menuAction()->isVisible());
}

TEST_P(ActionAccess, DeniedGroupHidesItsActionsExceptThoseActionRightsAllow)
{
  right(701, 10, 2);
  // Group 10 is denied, yet the value 1 for action 102 brings it back; doc1 has no row of its own
  // and follows the group.
  right(702, 102, 1);
  access.SetActionVisible(&bar);
  EXPECT_TRUE(hidden(doc1));
  EXPECT_TRUE(shown(doc2));
  EXPECT_TRUE(shown(rep1));
  EXPECT_TRUE(docs->menuAction()->isVisible());
  // A second run starts again from every action visible.
  RunSql(pack(), QStringLiteral("DELETE FROM \"Zorv_SecureRights\""));
  right(701, 20, 5);
  access.SetActionVisible(&bar);
  EXPECT_TRUE(shown(doc1));
  EXPECT_TRUE(hidden(rep1));
  EXPECT_TRUE(hidden(rep2));
  // Only the separator is left in the reports menu: it is hidden.
  EXPECT_FALSE(reports->menuAction()->isVisible());
  EXPECT_TRUE(docs->menuAction()->isVisible());
}

TEST_P(ActionAccess, TwoActionsOfOneIDAreBothSetByOneRow)
{
  // Registered under 101 a second time and without a category, so only the row for that ID can
  // hide it.
  QAction* twin = docs->addAction(QStringLiteral("Нов (бутон)"));
  access.AddOneAction(101, twin);
  right(702, 101, 2);
  access.SetActionVisible(&bar);
  EXPECT_TRUE(hidden(doc1));
  EXPECT_TRUE(hidden(twin));
}

TEST_P(ActionAccess, RemovingEntriesThatAreNotRegisteredChangesNothing)
{
  access.RemoveOneAction(999);
  access.RemoveOneGroup(999);
  EXPECT_EQ(access.Actions.size(), 5u);
  EXPECT_EQ(access.Groups.size(), 2u);
  access.RemoveOneAction(202);
  right(702, 202, 2);
  access.SetActionVisible(&bar);
  EXPECT_TRUE(shown(rep2)); // no longer registered
  access.ClearLists();
  EXPECT_TRUE(access.Actions.empty());
  EXPECT_TRUE(access.Groups.empty());
}

TEST_P(ActionAccess, FailingRightsReadLeavesEveryRegisteredActionHiddenAndTheErrorReachesTheCaller)
{
  RunSql(pack(), QStringLiteral("DROP TABLE \"Zorv_SecureRights\""));
  EXPECT_THROW(access.SetActionVisible(&bar), EQorDatabaseError);
  // With the rights unreadable, all five actions end up off instead of falling back to visible.
  for (QAction* a : {doc1, doc2, rep1, rep2, about}) {
    EXPECT_TRUE(hidden(a)) << a->text().toStdString();
  }
  // Each step alone fails closed as well.
  access.SetAllActionVisible();
  EXPECT_THROW(access.SetAccessActions(), EQorDatabaseError);
  EXPECT_TRUE(hidden(doc1));
}

TEST_P(ActionAccess, SubmenuVisibilityFollowsItsEntries)
{
  // A nested submenu whose entries are all hidden is hidden, and so is its
  // parent when nothing else is left; an item without sub-items keeps its state.
  QMenu* more = docs->addMenu(QStringLiteral("Още"));
  QAction* deep = more->addAction(QStringLiteral("Дълбоко"));
  // An entry whose text is "-" does not count as content, or the submenu could not be hidden
  // below.
  more->addAction(QStringLiteral("-"));
  access.AddOneAction(103, deep);
  right(702, 101, 2);
  right(702, 102, 2);
  right(702, 103, 2);
  QMenu* empty = bar.addMenu(QStringLiteral("Празно"));
  access.SetActionVisible(&bar);
  EXPECT_FALSE(more->menuAction()->isVisible());
  EXPECT_FALSE(docs->menuAction()->isVisible());
  EXPECT_TRUE(empty->menuAction()->isVisible());
}

TEST_P(ActionAccess, ModuleTreeGivesObjectsTheirKind)
{
  auto modul = std::make_unique<TModul>(QStringLiteral("Главен"), QStringLiteral("Main"));
  TTypeObekt* kind = modul->AddOneTipObekt(702, QStringLiteral("Действия"));
  TObekt* obj = kind->AddOneObekt(101, QStringLiteral("Нов"));
  // AddOneObekt is given no kind; the object takes 702 from the TTypeObekt it is added to.
  EXPECT_EQ(obj->TypeID, 702);
  EXPECT_EQ(kind->Objects.size(), 1u);
  // The module's ownership moves into access and modul is null afterwards; ClearLists then leaves
  // Modules alone.
  access.Modules.push_back(std::move(modul));
  access.ClearLists();
  EXPECT_EQ(access.Modules.size(), 1u);
}

} // namespace

// Runs each ActionAccess test once per entry of the driver list, with HostDbDriverName supplying
// the name suffix.
INSTANTIATE_TEST_SUITE_P(Drivers, ActionAccess, HARVANE_HOST_DRIVERS, HostDbDriverName);
