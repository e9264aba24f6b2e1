/*
 * Drives the group tree pane TDriftTree through its own handlers and compares the tree as text,
 * the database rows, the log entries and the recorded calls to other modules. A typical test loads
 * the tree, selects groups by ID, queues answers, calls a handler and then looks at the results.
 * Dialogs and message boxes are modal, so their answers must be queued before the handler that
 * opens them. The sample data has Храни (1) with Плодове (2) and Зеленчуци (3) below it, Ябълки
 * (4) below Плодове, and Напитки (5) beside Храни; ID 0 is the caption node.
 */
#include "DriftTreeFixture.h"
#include "DriftTreeU.h"
#include "EditGroupU.h"
#include "ModalDriver.h"
#include "NomFieldInitializeU.h"
#include "NomFormU.h"
#include "NomSimpleU.h"
#include "QorDockPanel.h"
#include "QorNumberInitFrU.h"
#include "QorNumberInitU.h"

#include "MemDataSet.h"
#include "QorValueListEditor.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace DriftTreeTest {

using DriftTreeFixture::HostTest;
using DriftTreeFixture::logged;
using DriftTreeFixture::shownErrors;

using DriftTreeFixture::TreeHostObj;

// Holds one form with its tree pane per test, plus helpers that turn the pane's state into strings
// and lists. Whole values are compared this way, so a failure prints the complete tree or log
// rather than one differing node.
class DriftTree : public HostTest {
protected:
  void SetUp() override
  {
    HostTest::SetUp();
    // A skip in the base SetUp doesn't leave this function by itself. Without the return the form
    // would be built on a host that isn't ready.
    if (IsSkipped())
      return;
    answerBoxesFromScript();
    // These numbers return in the expected calls: operator 3 as OpID="3", rights kind 7 at the
    // start of "GetRightValue 7 ..." and "ShowRights 7 2 0 0 0", and NomKind 0 with NomID 4 in
    // "DeleteGroupsFromFilters 0 4 2".
    OperatorID = 3;
    form_ = std::make_unique<TNomForm>(nullptr, NomObjectClass<TreeHostObj>());
    obj()->Caption = QStringLiteral("Стоки");
    obj()->NomKind = 0;
    obj()->NomID = 4;
    obj()->RightsObjKind = 7;
    // Grp and Items are the stems of the table names that the tests query directly as T_Grp, N_Grp
    // and N_Items.
    pane_ = new TDriftTree(form_.get(), QStringLiteral("Grp"), QStringLiteral("Items"));
  }
  void TearDown() override
  {
    // TearDown runs for a skipped test too, and then SetUp stopped before it made the form.
    if (!IsSkipped()) {
      // The form goes while the host of the base class still stands, so this must stay ahead of
      // HostTest::TearDown(). The scripted right is put back to 0 because some tests raise it to
      // 2.
      form_.reset();
      scriptInt("Zelmora", "ScriptRightValue", 0);
    }
    HostTest::TearDown();
  }
  TNomObject* obj() const { return form_->NomObject(); }

  // The tree as text: "name(children)" with children in order.
  static QString dump(const QTreeWidgetItem* node)
  {
    // Recurses into the children in their shown order, so sorting is checked along with nesting. A
    // leaf gives its bare name, without empty brackets.
    QStringList children;
    for (int i = 0; i < node->childCount(); ++i)
      children << dump(node->child(i));
    return node->text(0) + (children.isEmpty() ? QString() : QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')'));
  }
  QString tree() const
  {
    QStringList top;
    for (int i = 0; i < pane_->TreeView1->topLevelItemCount(); ++i)
      top << dump(pane_->TreeView1->topLevelItem(i));
    return top.join(QLatin1Char(';'));
  }
  // Selects by group ID, not by position; 0 selects the caption node and several IDs make a
  // multiple selection.
  void select(const QList<int>& ids) { DriftTreeFixture::selectGroups(*pane_, ids); }
  QStringList errors() const
  {
    QStringList out;
    // Text and details are joined by " | ", so an error without details ends in that separator, as
    // the expected strings for a refused paste do.
    for (const auto& e : shownErrors())
      out << e.text + QStringLiteral(" | ") + e.details;
    return out;
  }
  QStringList logsOf(int code) const
  {
    QStringList out;
    // An entry starts with its code and a space. mid(4) cuts exactly three digits and the space,
    // so "266 Стоки" becomes "Стоки"; a code of another length would be cut in the wrong place.
    for (const QString& entry : logged())
      if (entry.startsWith(QString::number(code) + QLatin1Char(' ')))
        out << entry.mid(4);
    return out;
  }
  void filter(const QString& name, const QList<int>& groups)
  {
    // The group rows below refer to filter ID 1, so this has to be the first filter inserted in
    // the test's database. Call it once per test.
    RunSql(db_, QStringLiteral("INSERT INTO Zorv_GF_Filters (Name, NomKind, NomID) VALUES (?, 0, 4)"), {name});
    for (int group : groups)
      RunSql(db_, QStringLiteral("INSERT INTO Zorv_GF_FilterGroups (ID__Zorv_GF_Filters, GroupID) VALUES (1, ?)"), {group});
  }
  // Fills the next group dialog with the name and accepts it; then runs next.
  static void answerGroupDialog(const QString& name, std::function<void(TEditGroup*)> check = {})
  {
    // The lambda runs only when a dialog opens, after this helper has returned, so name and check
    // are captured by copy. The check comes before setText and sees the dialog's initial content.
    // A failed ASSERT leaves only the lambda, not the test.
    ModalDriver::onNextModal([name, check](QWidget* w) {
      auto* dialog = qobject_cast<TEditGroup*>(w);
      ASSERT_NE(dialog, nullptr);
      if (check)
        check(dialog);
      dialog->EditName->setText(name);
      dialog->btnOk->click();
    });
  }

  // The popup's picture for the selected group.
  void pupTreeViewShown(const QString& folder)
  {
    // The handler is called first to set which items are shown and enabled; processEvents then
    // lets the menu paint before it is grabbed.
    pane_->pupTreeView1Popup();
    pane_->pupTreeView1->popup(pane_->mapToGlobal(QPoint(40, 40)));
    QCoreApplication::processEvents();
    pane_->pupTreeView1->grab().save(folder + QStringLiteral("/group-tree-popup.png"));
    pane_->pupTreeView1->hide();
  }

  std::unique_ptr<TNomForm> form_;
  // Created with the form as its first argument and not deleted here; don't use it once form_ has
  // been reset.
  TDriftTree* pane_ = nullptr;
};

TEST_P(DriftTree, LoadTreeSortsTheGroupsUnderTheCaptionAndStartsAtAGroup)
{
  pane_->LoadTree();
  EXPECT_EQ(tree(), QStringLiteral("Стоки(Напитки,Храни(Зеленчуци,Плодове(Ябълки)))"));
  EXPECT_EQ(pane_->TreeView1->topLevelItem(0)->data(0, TDriftTree::IDRole).toInt(), 0);
  EXPECT_TRUE(pane_->TreeView1->topLevelItem(0)->isExpanded());
  EXPECT_TRUE(calls(QStringLiteral("Zelmora")).contains(QStringLiteral("GetRightValue 7 0 0 0 0 1 3 0")));
  // No group has ID 99, so the tree is empty and has no caption node either. With a real start
  // group, that group itself becomes the top node in place of the caption.
  obj()->FromNodeID = 99;
  pane_->LoadTree();
  EXPECT_EQ(pane_->TreeView1->topLevelItemCount(), 0);
  obj()->FromNodeID = 2;
  pane_->LoadTree();
  EXPECT_EQ(tree(), QStringLiteral("Плодове(Ябълки)"));
  // -1 stands for no selection and differs from 0, which is the caption node.
  EXPECT_EQ(pane_->GetSelectedID(), -1);
}

TEST_P(DriftTree, AGroupOfRightTwoStaysOnlyForAVisibleSubGroup)
{
  // A right of 2 hides a group and 0 makes it take the right of its ancestors. Зеленчуци (2) goes
  // at once, while Плодове (2) stays as the way to Ябълки (1). When Ябълки drops to 0 it takes the
  // 2 of Плодове, and both disappear.
  setRight(3, 2);
  setRight(2, 2);
  setRight(4, 1);
  pane_->LoadTree();
  EXPECT_EQ(tree(), QStringLiteral("Стоки(Напитки,Храни(Плодове(Ябълки)))"));
  setRight(4, 0);
  pane_->LoadTree();
  EXPECT_EQ(tree(), QStringLiteral("Стоки(Напитки,Храни)"));
  // A root of right 2 without a visible group goes too.
  scriptInt("Zelmora", "ScriptRightValue", 2);
  // With each group at 0, all of them take the scripted right 2 of the root, so nothing visible is
  // left to hold the root.
  RunSql(db_, QStringLiteral("UPDATE T_Grp SET VisibleRight = 0"));
  pane_->LoadTree();
  EXPECT_EQ(pane_->TreeView1->topLevelItemCount(), 0);
}

TEST_P(DriftTree, UnderAGroupFilterATopGroupTakesTheRightOfItsRealAncestors)
{
  // The filter leaves out Храни and Плодове, so the chosen groups all stand directly under the
  // filter's name, which replaces the caption.
  filter(QStringLiteral("Избрани"), {4, 3, 5});
  obj()->GroupFilterID = 1;
  setRight(2, 2);
  setRight(1, 1);
  pane_->LoadTree();
  // Ябълки sits below Плодове (right 2) in the full tree; Зеленчуци below Храни (1).
  EXPECT_EQ(tree(), QStringLiteral("Избрани(Зеленчуци,Напитки)"));
  // Плодове at 0 passes the question on to Храни, whose right is 1, so Ябълки comes back.
  setRight(2, 0);
  pane_->LoadTree();
  EXPECT_EQ(tree(), QStringLiteral("Избрани(Зеленчуци,Напитки,Ябълки)"));
  // Groups at the top of the full tree take the root's right.
  scriptInt("Zelmora", "ScriptRightValue", 2);
  pane_->LoadTree();
  // Only Напитки has no ancestor group and falls to the root's 2. The other two still find the 1
  // of Храни, and the top node stays because they are visible.
  EXPECT_EQ(tree(), QStringLiteral("Избрани(Зеленчуци,Ябълки)"));
}

TEST_P(DriftTree, PopupItemsFollowTheStateOfTheTree)
{
  // Makes the state item visible. UseInDocsProcName isn't set in this test, and the fifth
  // character of visible is 0 in each row.
  obj()->StateProcName = QStringLiteral("ShowCurrentNal");
  pane_->LoadTree();
  // One row is a change of state, a selection and the expected look of the menu. The two strings
  // list the actions in different orders: visible starts with copy, cut, but enabled has cut
  // before copy. In "1111101-0" the sixth character says paste is disabled, as nothing was copied,
  // and the eighth that field initialisation is hidden.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    QList<int> selection;
    // Visible: copy, cut, paste, state, use in docs, rights, field init.
    const char* visible;
    // Enabled ("-" hidden): append, rename, delete, cut, copy, paste, state,
    // field init, find next.
    const char* enabled;
  } cases[] = {
      {"one group", [] {}, {2}, "1111000", "1111101-0"},
      {"the root", [] {}, {0}, "1111000", "1000001-0"},
      {"view only", [this] { pane_->ViewOnly = true; }, {2}, "0001000", "000---1-0"},
      {"several siblings", [] {}, {3, 2}, "1111000", "0001100-0"},
      {"a clipboard", [this] { pane_->CopiedGroups = {5}; }, {2}, "1111000", "1111111-0"},
      {"no copy", [this] { pane_->AllowCopy = false; }, {2}, "0111000", "1111-01-0"},
      {"a filter", [this] { obj()->GroupFilterID = 1; }, {2}, "0001000", "111---1-0"},
      {"a filter, no sub-groups", [this] { obj()->GroupFilterID = 1; }, {4}, "0001000", "010---1-0"},
      {"rights for an administrator", [] { OperatorIsSysAdmin = true; }, {2}, "1111010", "1111101-0"},
      {"rights under a filter at the root", [this] { OperatorIsSysAdmin = true; obj()->GroupFilterID = 1; }, {0},
       "0001000", "000---1-0"},
      {"field initialisation", [this] { pane_->NoFieldInitialize = false; }, {2}, "1111001", "111110110"},
      {"a search text", [this] { pane_->FindText = QStringLiteral("a"); }, {2}, "1111000", "1111101-1"},
      {"no right on the group", [this] { setRight(2, 2); setRight(4, 1); }, {2}, "1111000", "0000001-0"},
  };
  for (const Case& c : cases) {
    // The rows share one pane and one database, so everything an arrange step can change is put
    // back first; a new row that touches other state needs its reset here. The tree isn't loaded
    // again, so rights and filter changes reach the menu only through the popup handler.
    pane_->ViewOnly = false;
    pane_->AllowCopy = true;
    pane_->NoFieldInitialize = true;
    pane_->CopiedGroups.clear();
    pane_->FindText.clear();
    obj()->GroupFilterID = 0;
    OperatorIsSysAdmin = false;
    RunSql(db_, QStringLiteral("UPDATE T_Grp SET VisibleRight = 0"));
    c.arrange();
    select(c.selection);
    pane_->pupTreeView1Popup();
    QString visible, enabled;
    for (QAction* a : {pane_->ppCopy1, pane_->ppCut1, pane_->ppPaste1, pane_->ppState, pane_->ppUseInDocs,
                       pane_->ppRights, pane_->ppFieldInitialize})
      visible += a->isVisible() ? QLatin1Char('1') : QLatin1Char('0');
    // A hidden action gives "-" whatever its enabled state, so the order of the two tests matters.
    for (QAction* a : {pane_->ppAppend1, pane_->ppRename1, pane_->ppDelete1, pane_->ppCut1, pane_->ppCopy1,
                       pane_->ppPaste1, pane_->ppState, pane_->ppFieldInitialize, pane_->ppFindNext})
      enabled += !a->isVisible() ? QLatin1Char('-') : a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    EXPECT_EQ(visible.toStdString(), c.visible) << c.name;
    EXPECT_EQ(enabled.toStdString(), c.enabled) << c.name;
    EXPECT_TRUE(pane_->ppFind->isEnabled());
  }
  EXPECT_EQ(pane_->pupTreeView1->actions().size(), 19);
  EXPECT_EQ(pane_->ppFind->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
  EXPECT_EQ(pane_->ppFindNext->shortcut(), QKeySequence(Qt::Key_F3));
}

TEST_P(DriftTree, AppendRefusesASiblingsNameAndAddsTheNextOneUnderTheSelectedGroup)
{
  // A named local lives to the end of the test; as an unnamed temporary it would be gone after
  // this statement.
  const ModalDriver::PlatformLimitWarningsAllowed platformLimits;
  pane_->LoadTree();
  select({1});
  // Child 1 is Храни, since Напитки sorts before it. Collapsing it lets the test see that adding a
  // group opens its parent again.
  pane_->TreeView1->topLevelItem(0)->child(1)->setExpanded(false);
  ScriptedAnswers::push(mrOk);
  ModalDriver::onNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TEditGroup*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Добавяне на група"));
    // Differs from the existing Плодове only in case, so the clash has to be found without regard
    // to case.
    dialog->EditName->setText(QStringLiteral("плодове"));
    // The answer for the second dialog is queued before OK is clicked in the first, because the
    // second opens with no chance for the test to step in between. It starts empty: the refused
    // name isn't carried over.
    answerGroupDialog(QStringLiteral("Гъби"), [](TEditGroup* again) {
      EXPECT_TRUE(again->EditName->text().isEmpty());
      again->MemoInfo->setPlainText(QStringLiteral("горски"));
    });
    dialog->btnOk->click();
  });
  pane_->ppAppend1Click();
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Вече съществува група с това име!")});
  EXPECT_EQ(tree(), QStringLiteral("Стоки(Напитки,Храни(Гъби,Зеленчуци,Плодове(Ябълки)))"));
  EXPECT_TRUE(pane_->TreeView1->topLevelItem(0)->child(1)->isExpanded());
  // Two dialogs give two entries: the refused name with ID 0 and an empty path, then the new group
  // with ID 6, the next after the five sample groups.
  EXPECT_EQ(logsOf(265), (QStringList{QStringLiteral("Стоки - (ID 0) \"\""),
                                      QStringLiteral("Стоки - (ID 6) \"Храни / Гъби\"")}));
  QSqlQuery q = RunSql(db_, QStringLiteral("SELECT Info FROM N_Grp WHERE ID = 6"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), QStringLiteral("горски"));
  ASSERT_TRUE(pane_->InfoDataSet);
  EXPECT_EQ(pane_->InfoDataSet->recordCount(), 1);
}

TEST_P(DriftTree, EditRenamesTheGroupAndLogsIt)
{
  const ModalDriver::PlatformLimitWarningsAllowed platformLimits;
  pane_->LoadTree();
  select({3});
  // The check sees the old name in the edit field before the helper replaces it. The log
  // afterwards carries the path with the new name.
  answerGroupDialog(QStringLiteral("Зеленчуци и гъби"), [](TEditGroup* dialog) {
    EXPECT_EQ(dialog->EditName->text(), QStringLiteral("Зеленчуци"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Редакция на група"));
  });
  pane_->ppRename1Click();
  EXPECT_EQ(tree(), QStringLiteral("Стоки(Напитки,Храни(Зеленчуци и гъби,Плодове(Ябълки)))"));
  EXPECT_EQ(logsOf(266), QStringList{QStringLiteral("Стоки - (ID 3) \"Храни / Зеленчуци и гъби\"")});
}

TEST_P(DriftTree, DeleteAsksAboutElementsAndRollsBackARefusedDelete)
{
  // The foreign key makes the database refuse to delete element 1. That element lies in Ябълки,
  // below the selected Плодове, so the refusal comes from a sub-group.
  RunSql(db_, QStringLiteral("CREATE TABLE Uses (ID INTEGER PRIMARY KEY, ItemID INTEGER REFERENCES \"N_Items\" (\"ID\"))"));
  RunSql(db_, QStringLiteral("INSERT INTO Uses (ID, ItemID) VALUES (1, 1)"));
  pane_->LoadTree();
  const QString before = tree();
  select({2});
  // Two boxes are expected in this order: Yes to the question about elements, then OK to the error
  // message.
  ScriptedAnswers::push(mrYes);
  ScriptedAnswers::push(mrOk);
  pane_->ppDelete1Click();
  EXPECT_EQ(ScriptedAnswers::answered().value(0),
            QStringLiteral("Към групата има детайлни елементи! Желаете ли да я изтриете?"));
  ASSERT_EQ(shownErrors().size(), 1u);
  EXPECT_TRUE(shownErrors()[0].text.startsWith(QStringLiteral("Възникнала е грешка при изтриване на група!\rИзползва се")))
      << shownErrors()[0].text.toStdString();
  EXPECT_TRUE(shownErrors()[0].text.contains(QStringLiteral("Uses"), Qt::CaseInsensitive));
  // Tree, groups and elements must all be as before and no entry 267 written, which shows that a
  // refused delete leaves nothing half done.
  EXPECT_EQ(tree(), before);
  EXPECT_EQ(groups().size(), 5);
  EXPECT_EQ(elements().size(), 3);
  EXPECT_TRUE(logsOf(267).isEmpty());

  RunSql(db_, QStringLiteral("DELETE FROM Uses"));
  // Calls and answers from the refused attempt are dropped, so what follows can come only from the
  // second one. Плодове is still selected.
  clearCalls(QStringLiteral("Lindorm"));
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrYes);
  pane_->ppDelete1Click();
  EXPECT_EQ(tree(), QStringLiteral("Стоки(Напитки,Храни(Зеленчуци))"));
  EXPECT_EQ(logsOf(267), QStringList{QStringLiteral("Стоки - (ID 2) \"Храни / Плодове\"")});
  EXPECT_TRUE(calls(QStringLiteral("Lindorm")).contains(QStringLiteral("DeleteGroupsFromFilters 0 4 2")));
  // A group without elements gets the plain question; No keeps it.
  select({3});
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrNo);
  pane_->ppDelete1Click();
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Желаете ли да изтриете групата?")});
  ASSERT_FALSE(ScriptedAnswers::asked().isEmpty());
  EXPECT_EQ(ScriptedAnswers::asked().last().defaultButton, mbNo) << "Enter keeps what would be deleted";
  // Five groups less Плодове and its sub-group Ябълки; answering No removed nothing more.
  EXPECT_EQ(groups().size(), 3);
}

TEST_P(DriftTree, CutNeedsTheRightOnEverySubGroupAndPasteRefusesAPlaceInsideTheTaken)
{
  pane_->LoadTree();
  // The right changes after the tree was loaded, so Ябълки still has its node. Cutting Храни must
  // look at the whole branch and name the group two levels down that forbids it.
  setRight(4, 2);
  select({1});
  ScriptedAnswers::push(mrOk);
  pane_->ppCut1Click(pane_->ppCut1);
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{QStringLiteral("Нямате права за редакция на група \"Храни / Плодове / Ябълки\"!")});
  EXPECT_TRUE(pane_->CopiedGroups.isEmpty());
  EXPECT_EQ(pane_->PasteMode, 0);

  setRight(4, 0);
  select({3, 2});
  // Cut and copy share one handler and the action passed in decides: ppCut1 sets PasteMode to 1,
  // ppCopy1 sets it to 2.
  pane_->ppCut1Click(pane_->ppCut1);
  EXPECT_EQ(pane_->PasteMode, 1);
  ASSERT_EQ(pane_->CopiedGroups.size(), 2);
  // Group 2 is itself taken and 4 lies below it; moving there would hang the branch under itself.
  // Both refusals keep the clipboard, so the paste into 5 still works.
  for (int target : {2, 4}) {
    select({target});
    ScriptedAnswers::push(mrOk);
    pane_->ppPaste1Click();
  }
  EXPECT_EQ(errors(), (QStringList{QStringLiteral("Не може да поставите елемента на избраното място! | "),
                                   QStringLiteral("Не може да поставите елемента на избраното място! | ")}));
  select({5});
  pane_->ppPaste1Click();
  EXPECT_EQ(tree(), QStringLiteral("Стоки(Напитки(Зеленчуци,Плодове(Ябълки)),Храни)"));
  // A finished move empties the clipboard, unlike a copy. The log names the path the group had
  // before the move.
  EXPECT_TRUE(pane_->CopiedGroups.isEmpty());
  EXPECT_EQ(logsOf(269).size(), 2);
  EXPECT_TRUE(logsOf(269).contains(QStringLiteral("Стоки - (ID 3) \"Храни / Зеленчуци\" в (ID 5) \"Напитки\"")));
  EXPECT_EQ(pane_->GetSelectedID(), 5);
}

TEST_P(DriftTree, CopyKeepsTheClipboardAndCopiesIntoItsOwnSubGroupOnce)
{
  pane_->LoadTree();
  select({2});
  pane_->ppCut1Click(pane_->ppCopy1);
  EXPECT_EQ(pane_->PasteMode, 2);
  select({5});
  pane_->ppPaste1Click();
  select({3});
  pane_->ppPaste1Click();
  // Ябълки is inside the copied branch. The copy holds Плодове(Ябълки) as it was before the paste
  // and doesn't go on to copy itself.
  select({4});
  pane_->ppPaste1Click();
  EXPECT_EQ(pane_->CopiedGroups, QList<int>{2});
  EXPECT_EQ(tree(), QStringLiteral("Стоки(Напитки(Плодове(Ябълки)),Храни(Зеленчуци(Плодове(Ябълки)),"
                                   "Плодове(Ябълки(Плодове(Ябълки)))))"));
  EXPECT_EQ(logsOf(268).size(), 3);
  EXPECT_EQ(logsOf(268).first(), QStringLiteral("Стоки - (ID 2) \"Храни / Плодове\" в (ID 5) \"Напитки\""));
  // Each of the three pastes adds two groups and two elements: 3 + 3 * 2 = 9 elements here, and 5
  // + 3 * 2 = 11 groups below.
  EXPECT_EQ(elements().size(), 9);

  // A second copy into the same place clashes; so does a move.
  select({5});
  ScriptedAnswers::push(mrOk);
  pane_->ppPaste1Click();
  // Turns the kept clipboard into a move without a new cut, so the same name clash is met on the
  // other path. It fails too, and neither the groups nor the clipboard change.
  pane_->PasteMode = 1;
  ScriptedAnswers::push(mrOk);
  pane_->ppPaste1Click();
  EXPECT_EQ(errors(), (QStringList{QStringLiteral("Възникнала е грешка при копиране на група! | Вече съществува група с това име!"),
                                   QStringLiteral("Възникнала е грешка при преместване на група! | Вече съществува група с това име!")}));
  EXPECT_EQ(groups().size(), 11);
  EXPECT_EQ(pane_->CopiedGroups, QList<int>{2});
}

TEST_P(DriftTree, StateAndDocumentRequestsNameTheGroupWithOrWithoutSubGroups)
{
  obj()->StateProcName = QStringLiteral("ShowCurrentNal");
  obj()->UseInDocsProcName = QStringLiteral("ShowDocReView");
  pane_->LoadTree();
  select({2});
  // With sub-groups the ID goes into GALL and the caption ends in "с подвъзли"; without them it
  // goes into G. The document request below is made with the flag off and so uses G.
  obj()->ViewSubDetails = true;
  pane_->ppStateClick();
  obj()->ViewSubDetails = false;
  pane_->ppStateClick();
  pane_->ppUseInDocsClick();
  EXPECT_EQ(calls(QStringLiteral("Sovrint")),
            (QStringList{QStringLiteral("ShowCurrentNal <ROOT><FormCaption Cap=\"Състояние на елементи от възел &quot;Плодове&quot; "
                                        "с подвъзли\"/><Common OpID=\"3\"/><Items><GALL><V ID=\"2\"/></GALL></Items></ROOT>"),
                         QStringLiteral("ShowCurrentNal <ROOT><FormCaption Cap=\"Състояние на елементи от възел &quot;Плодове&quot;\"/>"
                                        "<Common OpID=\"3\"/><Items><G><V ID=\"2\"/></G></Items></ROOT>")}));
  EXPECT_EQ(calls(QStringLiteral("Pemrak")),
            QStringList{QStringLiteral("ShowDocReView <ROOT><DocView ID=\"-1\"/><FormCaption Cap=\"Оглед на документи съдържащи "
                                       "елементи от възел &quot;Плодове&quot;\"/><DocFilter><Items><G><V ID=\"2\"/></G>"
                                       "</Items></DocFilter></ROOT>")});
  pane_->ppRightsClick();
  EXPECT_TRUE(calls(QStringLiteral("Zelmora")).contains(QStringLiteral("ShowRights 7 2 0 0 0")));
}

TEST_P(DriftTree, FieldInitialisationNumbersNewElementsAndGivesTheNumbersBack)
{
  const ModalDriver::PlatformLimitWarningsAllowed platformLimits;
  RunSql(db_, QStringLiteral("INSERT INTO N_AutoNom (ID, Name) VALUES (8, ?), (9, ?)"),
         {QStringLiteral("Шифри"), QStringLiteral("Резервни")});
  pane_->NoFieldInitialize = false;
  pane_->LoadTree();
  select({2});
  // Scripts which numbering the next edit button picks. It is set to 8 before the button of row 0
  // and changed to 9 before that of row 1.
  scriptInt("Lindorm", "ScriptAutoNomChoice", 8);
  ModalDriver::onNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TNomFieldInitialize*>(w);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->LineCount(), 2);
    dialog->ValueListEditor2EditButtonClick(0);
    scriptInt("Lindorm", "ScriptAutoNomChoice", 9);
    dialog->ValueListEditor2EditButtonClick(1);
    EXPECT_EQ(dialog->LineValue(1), QStringLiteral("Резервни"));
    dialog->accept();
  });
  pane_->ppFieldInitializeClick();
  EXPECT_EQ(logsOf(270), QStringList{QStringLiteral("Стоки - (ID 2) \"Храни / Плодове\"")});
  ASSERT_EQ(pane_->memAutoNomFields.size(), 2u);

  // A new element: Shif is numbered, a filled Shif2 stays; a number too long
  // for its field is given back and reported, and the rest goes on.
  MemDataSet element;
  element.addField(QStringLiteral("Shif"), FieldType::String, 20);
  // The size of 3 is the point: the second number reads "N-501", five characters, and can't fit,
  // while "N-500" fits the 20 of Shif.
  element.addField(QStringLiteral("Shif2"), FieldType::String, 3)->setDisplayLabel(QStringLiteral("Шифър 2"));
  element.open();
  element.append();
  script("Lindorm", "ScriptNextNumber", 500);
  script("Lindorm", "ScriptNumberStep", 1);
  clearCalls(QStringLiteral("Lindorm"));
  ScriptedAnswers::push(mrOk);
  pane_->FillAutoNomValues(&element, 2);
  EXPECT_EQ(element.fieldByName(QStringLiteral("Shif"))->asString(), QStringLiteral("N-500"));
  EXPECT_TRUE(element.fieldByName(QStringLiteral("Shif2"))->asString().isEmpty());
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{QStringLiteral("Възникнала е грешка при опит за попълване на автоматична номерация\rза поле: 'Шифър 2'!")});
  EXPECT_EQ(calls(QStringLiteral("Lindorm")), (QStringList{QStringLiteral("GetNextNom 8 0"), QStringLiteral("GetNextNom 9 0"),
                                                           QStringLiteral("CancelNom 9 501")}));
  // A filled field stays; a group without settings changes nothing.
  element.fieldByName(QStringLiteral("Shif"))->setAsString(QStringLiteral("X"));
  element.fieldByName(QStringLiteral("Shif2"))->setAsString(QStringLiteral("Y"));
  clearCalls(QStringLiteral("Lindorm"));
  // Group 3 has no settings. The list of numbers to give back is empty after this call, so nothing
  // from the earlier fill stays in it.
  pane_->FillAutoNomValues(&element, 3);
  EXPECT_TRUE(pane_->memAutoNomValues.empty());
  pane_->FillAutoNomValues(&element, 2);
  EXPECT_EQ(element.fieldByName(QStringLiteral("Shif"))->asString(), QStringLiteral("X"));
  EXPECT_TRUE(calls(QStringLiteral("Lindorm")).isEmpty());

  // Abandoning the element gives the numbers back, the last first, and clears the fields.
  MemDataSet other;
  other.addField(QStringLiteral("Shif"), FieldType::String, 20);
  other.addField(QStringLiteral("Shif2"), FieldType::String, 20);
  other.open();
  other.append();
  // The counter went on past the returned 501, so Shif gets 502 and Shif2 gets 503. Both fields
  // are wide enough this time, which leaves two numbers to cancel.
  pane_->FillAutoNomValues(&other, 2);
  clearCalls(QStringLiteral("Lindorm"));
  pane_->CancelAutoNomValues(&other);
  EXPECT_EQ(calls(QStringLiteral("Lindorm")), (QStringList{QStringLiteral("CancelNom 9 503"), QStringLiteral("CancelNom 8 502")}));
  EXPECT_TRUE(other.fieldByName(QStringLiteral("Shif"))->asString().isEmpty());
  EXPECT_TRUE(other.fieldByName(QStringLiteral("Shif2"))->asString().isEmpty());
  EXPECT_TRUE(pane_->memAutoNomValues.empty());
}

TEST_P(DriftTree, TheStoredGroupIsOpenedAgain)
{
  pane_->LoadTree();
  select({4});
  QStringList lines;
  pane_->StoreForm1Save(lines);
  EXPECT_EQ(lines, QStringList{QStringLiteral("TreeID=4")});
  pane_->TreeView1->collapseAll();
  pane_->StoreForm1Load(lines);
  EXPECT_EQ(pane_->GetSelectedID(), 4);
  // A value that isn't a number selects the caption node rather than keeping the old group. This
  // also moves the selection off 4, so the next step has to find it anew.
  QStringList broken{QStringLiteral("TreeID=x")};
  pane_->StoreForm1Load(broken);
  EXPECT_EQ(pane_->GetSelectedID(), 0);
  // Takes the ID of an element, not of a group: element 1 lies in group 4. An unknown element
  // gives false.
  EXPECT_TRUE(pane_->OpenGroupByNomID(1));
  EXPECT_EQ(pane_->GetSelectedID(), 4);
  EXPECT_FALSE(pane_->OpenGroupByNomID(99));
}

TEST_P(DriftTree, ARefusedPendingEditKeepsTheSelection)
{
  pane_->LoadTree();
  select({2});
  // The cast holds because SetUp builds the form with NomObjectClass<TreeHostObj>. While the flag
  // is set, the pane goes back to group 2; clearing it shows that a refusal doesn't block later
  // changes.
  static_cast<TreeHostObj*>(obj())->refuseBrowse = true;
  select({5});
  EXPECT_EQ(pane_->GetSelectedID(), 2);
  static_cast<TreeHostObj*>(obj())->refuseBrowse = false;
  select({5});
  EXPECT_EQ(pane_->GetSelectedID(), 5);
}

TEST_P(DriftTree, VisualSettingsTravelThroughTheHostsNode)
{
  QFont font = pane_->TreeView1->font();
  font.setFamily(QStringLiteral("DejaVu Serif"));
  font.setPointSize(13);
  // Italic and underline stay off, so the flags are seen to travel one by one. QFont returns the
  // requested family name even where that font isn't installed.
  font.setBold(true);
  font.setStrikeOut(true);
  pane_->TreeView1->setFont(font);
  QorXmlNode node(QStringLiteral("Tree"));
  pane_->PrepareVisualSettings(&node);
  QStringList names;
  for (const auto& [name, value] : node.attributes())
    names << name;
  EXPECT_EQ(names, (QStringList{QStringLiteral("FontName"), QStringLiteral("FontSize"), QStringLiteral("FontBold"),
                                QStringLiteral("FontItalic"), QStringLiteral("FontUnderline"),
                                QStringLiteral("FontStrikeOut"), QStringLiteral("FontColor"),
                                QStringLiteral("FontCharset"), QStringLiteral("Color")}));
  // The tree's font is replaced before loading, so the values checked below can come only from the
  // node.
  pane_->DefaultVisualSettings();
  pane_->TreeView1->setFont(QFont());
  pane_->LoadVisualSettings(&node);
  EXPECT_EQ(pane_->TreeView1->font().family(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(pane_->TreeView1->font().pointSize(), 13);
  EXPECT_TRUE(pane_->TreeView1->font().bold());
  EXPECT_FALSE(pane_->TreeView1->font().italic());
  EXPECT_TRUE(pane_->TreeView1->font().strikeOut());
  EXPECT_EQ(pane_->TreeView1->palette().color(QPalette::Base), QColor(0xF5, 0xF5, 0xF5));
  // A null node must leave the current settings alone rather than fall back to defaults.
  pane_->LoadVisualSettings(nullptr);
  EXPECT_EQ(pane_->TreeView1->font().pointSize(), 13);
}

TEST_P(DriftTree, FindWalksTheTreeByText)
{
  pane_->LoadTree();
  select({0});
  // Lower-case "пл" has to match Плодове. None of the nodes before it in the tree, Напитки, Храни
  // and Зеленчуци, contains it. The text is kept in FindText, which also enables the find next
  // item.
  ScriptedAnswers::pushText(QStringLiteral("пл"));
  pane_->ppFindClick();
  EXPECT_EQ(pane_->GetSelectedID(), 2);
  EXPECT_EQ(pane_->FindText, QStringLiteral("пл"));
}

// The pane docked in its window with the dialogs it opens; with
// HARVANE_SAMPLE_PNG_DIR set their pictures are kept there to look at.
TEST_P(DriftTree, ThePaneDocksInTheWindowBesideItsDialogs)
{
  const ModalDriver::PlatformLimitWarningsAllowed platformLimits;
  QDockWidget* dock = form_->LeftPanel->DockControl(pane_, Qt::LeftDockWidgetArea);
  ASSERT_NE(dock, nullptr);
  form_->resize(700, 420);
  form_->show();
  pane_->LoadTree();
  pane_->OpenGroup(4);
  QCoreApplication::processEvents();
  EXPECT_TRUE(pane_->isVisible());
  EXPECT_EQ(pane_->window(), form_.get());
  EXPECT_EQ(pane_->TreeView1->palette().color(QPalette::Base), QColor(0xF5, 0xF5, 0xF5));
  // A stack object with the form as parent: it is destroyed at the end of the test body, before
  // TearDown deletes the form, so the form doesn't try to delete it.
  TNomFieldInitialize fields(form_.get());
  fields.NomKind = 0;
  fields.NomID = 4;
  fields.NodeID = 2;
  fields.show();
  EXPECT_EQ(fields.LineCount(), 2);
  TQorNumberInit numbering;
  numbering.show();
  EXPECT_EQ(numbering.Frame->width(), 220);
  const QString folder = qEnvironmentVariable("HARVANE_SAMPLE_PNG_DIR");
  // The test runs once per backend, and the pictures are written for one only so the second run
  // doesn't overwrite them. GetParam() is a C string; the wrappers compare its text, not its
  // address.
  if (!folder.isEmpty() && QLatin1String(GetParam()) == QLatin1String("SQLite")) {
    pupTreeViewShown(folder);
    form_->grab().save(folder + QStringLiteral("/group-tree.png"));
    fields.grab().save(folder + QStringLiteral("/field-initialisation.png"));
    numbering.grab().save(folder + QStringLiteral("/numbering-panel.png"));
  }
}

// Runs each test once with each backend name, so expected texts, IDs and sort orders must hold on
// both databases.
INSTANTIATE_TEST_SUITE_P(Backends, DriftTree, ::testing::Values("SQLite", "PostgreSQL"));

} // namespace DriftTreeTest
