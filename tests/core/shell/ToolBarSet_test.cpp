/*
 * Exercises the tool-bar editor at three levels: the tree of bars alone (loading a document,
 * checking names, moving, writing back), the dialogs built over it, and the whole path from a
 * stored text through the modal editor to the operator's own row. The Editor cases use no database
 * and share the actions made in SetUp; the tree takes these as the set of items that may stand on
 * a bar. The EditorHost cases get their window, panel and tables from the fixture and run once per
 * driver. There a handler has to be queued with ModalDriver::onNextModal before the call that
 * opens the editor, because that call comes back only after the dialog is closed.
 */
#include "ToolBarFixture.h"

#include "ModalDriver.h"
#include "QorDesktopSetU.h"
#include "QorToolBarDocU.h"
#include "QorXmlNode.h"
#include "StoreFormDB.h"
#include "ToolBarBandSetU.h"
#include "ToolBarSetU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace ToolBarSetTest {

// Three actions of two categories, the third hidden.
class Editor : public ::testing::Test {
protected:
  void SetUp() override
  {
    for (const auto& [name, category] : {std::pair{"ActA", "Файл"}, std::pair{"ActB", "Справки"},
                                         std::pair{"ActH", "Скрити"}}) {
      // mid(3) cuts the "Act" prefix, so "ActA" gets the text "Действие A".
      auto* a = new QAction(QStringLiteral("Действие ") + QString::fromLatin1(name).mid(3), &owner);
      a->setObjectName(QString::fromLatin1(name));
      a->setProperty("category", QString::fromUtf8(category));
      // The hidden action brings in a category of its own, "Скрити", so a list that wrongly took
      // in hidden actions would show both an extra action and an extra category.
      a->setVisible(QLatin1String(name) != QLatin1String("ActH"));
      actions << a;
    }
  }
  // A scripted answer that a test left unused must not answer a message box of the next test.
  void TearDown() override { ScriptedAnswers::clear(); }
  // Parent of the actions: it deletes them with the fixture, and the list below only points to
  // them.
  QObject owner;
  QList<QAction*> actions;
};

TEST_F(Editor, WritesTheStartUpBarFirstAndTheBarsInTheirOrder)
{
  TToolBarTree tree(actions);
  // A bar is known by its Name attribute; the element names x and y are free, and writing replaces
  // them with ToolBar1, ToolBar2 and so on. No action is called ActGone.
  tree.LoadByXML(QStringLiteral("<QorToolBar><x Name=\"A\"><ActA/><Separator/><ActGone/></x>"
                                "<y Name=\"B\" IconType=\"1\"/></QorToolBar>"));
  // The document has no start-up bar, so the tree supplies one; this flag ends up as its StartUp
  // attribute.
  tree.startUp = false;
  const auto root = QorToolBarDoc::Parse(tree.PrepareXML());
  const QList<QorXmlNode*> children = root->childElements();
  // Two loaded bars plus the start-up bar. This is an ASSERT because at(i) below must not run past
  // the end.
  ASSERT_EQ(children.size(), 3);
  EXPECT_EQ(root->name(), QStringLiteral("QorToolBar"));
  const QStringList expected[] = {{"ToolBar1", QorToolBarDoc::StartUpBarName()}, {"ToolBar2", "A"}, {"ToolBar3", "B"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(children.at(i)->name(), expected[i].at(0));
    EXPECT_EQ(children.at(i)->attribute(QStringLiteral("Name")), expected[i].at(1));
  }
  EXPECT_EQ(children.at(0)->attribute(QStringLiteral("StartUp")), QStringLiteral("False"));
  EXPECT_FALSE(children.at(1)->hasAttribute(QStringLiteral("StartUp")));
  // The action the host lacks is dropped; the band attributes follow Name.
  EXPECT_EQ(QorToolBarDoc::Items(*children.at(1)), (QStringList{QStringLiteral("ActA"), QStringLiteral("Separator")}));
  EXPECT_EQ(children.at(2)->attribute(QStringLiteral("IconType")), QStringLiteral("1"));
  // Index 0 is Name, so index 1 is the first of the band attributes.
  EXPECT_EQ(children.at(2)->attributes().at(1).first, QStringLiteral("ColorPanel"));
}

TEST_F(Editor, AStoredStartUpBarComesFirstAndSetsItsCheckBox)
{
  TToolBarTree tree(actions);
  // The start-up bar stands second in the text, so finding it at index 0 shows that loading moves
  // it to the front.
  tree.LoadByXML(QStringLiteral("<QorToolBar><x Name=\"A\"/><x Name=\"%1\" StartUp=\"False\"><ActB/></x></QorToolBar>")
                     .arg(QorToolBarDoc::StartUpBarName()));
  ASSERT_EQ(tree.bars.size(), 2);
  EXPECT_EQ(tree.bars.at(0).name, QorToolBarDoc::StartUpBarName());
  EXPECT_EQ(tree.bars.at(0).items, QStringList{QStringLiteral("ActB")});
  EXPECT_FALSE(tree.startUp);
  TToolBarTree empty(actions);
  // An empty text is valid input and still yields the start-up bar, so the list of bars does not
  // come out empty.
  empty.LoadByXML(QString());
  ASSERT_EQ(empty.bars.size(), 1);
  EXPECT_EQ(empty.bars.at(0).name, QorToolBarDoc::StartUpBarName());
}

TEST_F(Editor, NamesMustBeNonEmptyAndUnique)
{
  TToolBarTree tree(actions);
  tree.LoadByXML(QStringLiteral("<QorToolBar><x Name=\"A\"/><x Name=\"B\"/></QorToolBar>"));
  // CheckName returns the message to show, or an empty string when the name is accepted. The
  // second argument is the index of the bar being renamed, which is left out of the search for
  // duplicates; -1 means no bar is left out. A name of blanks counts as empty.
  EXPECT_EQ(tree.CheckName(QStringLiteral("  "), -1), QStringLiteral("Наименованието не може да е празно!"));
  // Index 0 is the start-up bar, so 1 is A and 2 is B: A may not take the name of bar 2, but may
  // keep its own.
  EXPECT_EQ(tree.CheckName(QStringLiteral("B"), 1), QStringLiteral("Наименованието не може да се повтаря!"));
  EXPECT_EQ(tree.CheckName(QStringLiteral("A"), 1), QString()) << "its own name";
  EXPECT_EQ(tree.CheckName(QStringLiteral("C"), -1), QString());

  TToolBarSet editor(actions);
  editor.LoadByXML(QStringLiteral("<QorToolBar><x Name=\"A\"/><x Name=\"B\"/></QorToolBar>"));
  // A refused name is reported in a message box, so its answer has to be queued before RenameBar
  // runs.
  ScriptedAnswers::push(mrOk);
  EXPECT_FALSE(editor.RenameBar(2, QStringLiteral("A")));
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Наименованието не може да се повтаря!")});
  EXPECT_EQ(editor.tree().bars.at(2).name, QStringLiteral("B"));
  EXPECT_FALSE(editor.RenameBar(0, QStringLiteral("X"))) << "the start-up bar keeps its name";
  EXPECT_TRUE(editor.RenameBar(2, QStringLiteral("C")));
}

TEST_F(Editor, ActionListHidesPlacedActionsInEveryCategory)
{
  TToolBarSet editor(actions);
  editor.LoadByXML(QStringLiteral("<QorToolBar><x Name=\"A\"><ActA/></x></QorToolBar>"));
  EXPECT_EQ(editor.tree().Categories(),
            (QStringList{QStringLiteral("Всички"), QStringLiteral("Файл"), QStringLiteral("Справки")}));
  // Reads the list widget anew on each call, since every change of category or check box changes
  // its rows.
  const auto listed = [&editor] {
    QStringList texts;
    for (int i = 0; i < editor.Actions->count(); ++i)
      texts << editor.Actions->item(i)->text();
    return texts;
  };
  // ActA is missing because bar A holds it, ActH because it is hidden. The separator is offered
  // regardless of what is placed.
  EXPECT_EQ(listed(), (QStringList{QStringLiteral(" Разделител"), QStringLiteral(" Действие B")}));
  // Index 1 is "Файл". Its one action is already placed, so only the separator remains until
  // HideSelected is switched off.
  editor.Categories->setCurrentIndex(1);
  EXPECT_EQ(listed(), QStringList{QStringLiteral(" Разделител")});
  editor.HideSelected->setChecked(false);
  EXPECT_EQ(listed(), (QStringList{QStringLiteral(" Разделител"), QStringLiteral(" Действие A")}));

  // Adding the separator twice to bar A gives two separators after its action.
  editor.Tree->setCurrentItem(editor.Tree->topLevelItem(1));
  // Row 0 is the separator; top-level item 1 is bar A, after the start-up bar.
  editor.Actions->setCurrentRow(0);
  editor.AddSelected();
  // Both selections are made again, so the second add does not depend on what the first one left
  // selected.
  editor.Tree->setCurrentItem(editor.Tree->topLevelItem(1));
  editor.Actions->setCurrentRow(0);
  editor.AddSelected();
  EXPECT_EQ(editor.tree().bars.at(1).items,
            (QStringList{QStringLiteral("ActA"), QStringLiteral("Separator"), QStringLiteral("Separator")}));
}

TEST_F(Editor, DraggingInTheTreeFollowsTheEditorsRules)
{
  // Positions are indexes into the loaded tree: bar 0 is the start-up bar, 1 is A, 2 is B. An item
  // of -1 means the bar itself, either as the thing dragged or as the place it is dropped on.
  struct Case {
    const char* name;
    int fromBar, fromItem, toBar, toItem;
    bool moved;
    const char* result; // bars with their items
  };
  // A dropped item goes before the target item, or to the end when the target is a bar. For
  // example, moving item 0 of B onto item 1 of A puts ActB between ActA and the separator and
  // leaves B empty but present. A bar moves before a bar above it, while the forward move from 1
  // to 2 is refused, and nothing may pass or enter the start-up bar.
  const Case cases[] = {
      {"bar before bar", 2, -1, 1, -1, true, "S:|B:ActB|A:ActA,Separator"},
      {"bar forward", 1, -1, 2, -1, false, "S:|A:ActA,Separator|B:ActB"},
      {"bar onto the start-up bar", 2, -1, 0, -1, false, "S:|A:ActA,Separator|B:ActB"},
      {"the start-up bar itself", 0, -1, 2, -1, false, "S:|A:ActA,Separator|B:ActB"},
      {"bar onto an item", 2, -1, 1, 0, false, "S:|A:ActA,Separator|B:ActB"},
      {"item before item", 1, 1, 1, 0, true, "S:|A:Separator,ActA|B:ActB"},
      {"item onto another bar", 1, 0, 2, -1, true, "S:|A:Separator|B:ActB,ActA"},
      {"item before another bar's item", 2, 0, 1, 1, true, "S:|A:ActA,ActB,Separator|B:"},
      {"item onto the start-up bar", 1, 0, 0, -1, false, "S:|A:ActA,Separator|B:ActB"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh tree, so moves do not add up from case to case.
    TToolBarTree tree(actions);
    tree.LoadByXML(QStringLiteral("<QorToolBar><x Name=\"A\"><ActA/><Separator/></x><x Name=\"B\"><ActB/></x>"
                                  "</QorToolBar>"));
    EXPECT_EQ(tree.Move(c.fromBar, c.fromItem, c.toBar, c.toItem), c.moved) << c.name;
    QStringList shown;
    for (const TToolBarTreeBar& bar : tree.bars)
      shown << (TToolBarTree::IsStartUp(bar) ? QStringLiteral("S") : bar.name) + QLatin1Char(':') +
                   bar.items.join(QLatin1Char(','));
    // The whole layout is compared, so a refused move must also leave every bar and item where it
    // was.
    EXPECT_EQ(shown.join(QLatin1Char('|')), QString::fromLatin1(c.result)) << c.name;
  }
}

// Enter in the shell's settings dialogs is their "Запис", never a side
// command (a file, a colour, a font, a bar added or removed); Enter on a
// button tabbed to presses that button.
TEST_F(Editor, EnterInTheSettingsDialogsPressesOnlyTheirSaveButton)
{
  // Declared before the dialogs, so it is destroyed after them and covers their whole life.
  ModalDriver::PlatformLimitWarningsAllowed platform;
  TToolBarSet bars(actions);
  bars.LoadByXML(QStringLiteral("<QorToolBar><x Name=\"A\"><ActA/></x></QorToolBar>"));
  TBandSet band;
  band.LoadByXMLNode(*QorXmlNode::parse(QStringLiteral("<ToolBar1 Name=\"A\"/>")));
  TToolBarBandSet bandDialog(band);
  TQorDesktopSet desktop;
  // The three dialogs have different types; the casts give the list the single element type it
  // needs.
  for (QDialog* dialog : {static_cast<QDialog*>(&bars), static_cast<QDialog*>(&bandDialog),
                          static_cast<QDialog*>(&desktop)}) {
    ModalDriver::expectEnterRule(*dialog, QStringLiteral("Запис"));
    // Hidden before the next turn, so that a dialog already checked does not compete for the
    // keyboard focus.
    dialog->hide();
  }
}

TEST(ToolBarBandSet, WithoutIconTypeTheDialogShowsDetailsAndSavesWhatIsChosen)
{
  TBandSet band;
  band.LoadByXMLNode(*QorXmlNode::parse(QStringLiteral("<ToolBar1 Name=\"A\"/>")));
  TToolBarBandSet dialog(band);
  EXPECT_EQ(dialog.IconType->currentText(), QStringLiteral("Детайли"));
  dialog.IconType->setCurrentIndex(0);
  dialog.IconSize->setCurrentIndex(2);
  dialog.ShowDesk->setChecked(true);
  // The dialog is never accepted here: result() reflects what the controls hold now, with the two
  // combo boxes given as their indexes.
  const TBandSet result = dialog.result();
  EXPECT_EQ(result.IconType, 0);
  EXPECT_EQ(result.IconSize, 2);
  EXPECT_TRUE(result.ShowDesk);
}

using EditorHost = ToolBarHost;

TEST_P(EditorHost, SavingTheEditorStoresItsDocumentForTheOperator)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  // The editor's check boxes are kept in the store-form tables, so these must exist before it is
  // first opened.
  ASSERT_TRUE(CreateStoreFormTables(pack()));
  // The text is saved under key -1 while the editor is opened for operator 5, who is given no text
  // here: the editor has to start from this one.
  SaveToolBarDescription(-1, QStringLiteral("<QorToolBar><x Name=\"A\"><ActA/><ActGone/></x></QorToolBar>"));
  ModalDriver::onNextModal([](QWidget* w) {
    auto* editor = static_cast<TToolBarSet*>(w);
    // The start-up bar and A.
    EXPECT_EQ(editor->Tree->topLevelItemCount(), 2);
    editor->StartUp->setChecked(false);
    // This choice belongs to the window's saved state, not to the tool-bar document; the second
    // opening below checks that it was kept.
    editor->HideSelected->setChecked(false);
    editor->accept();
  });
  EXPECT_TRUE(panel->EditQorToolBar(5, 1));
  EXPECT_FALSE(panel->StartUpAtAll);
  // Saving writes under operator 5, not back under -1, and leaves out ActGone, which no action of
  // the window matches.
  const auto root = QorToolBarDoc::Parse(stored(5));
  ASSERT_EQ(root->childElements().size(), 2);
  EXPECT_EQ(QorToolBarDoc::Items(*QorToolBarDoc::FindElement(*root, QStringLiteral("A"))),
            QStringList{QStringLiteral("ActA")});

  // The window keeps its check boxes for the operator.
  ModalDriver::onNextModal([](QWidget* w) {
    EXPECT_FALSE(static_cast<TToolBarSet*>(w)->HideSelected->isChecked());
    static_cast<QDialog*>(w)->reject();
  });
  // Taken before the second run: a cancelled editor returns false and must leave the stored text
  // unchanged.
  const QString before = stored(5);
  EXPECT_FALSE(panel->EditQorToolBar(5, 1));
  EXPECT_EQ(stored(5), before);
}

// The instantiation goes by the suite name written in TEST_P, so it must use the alias EditorHost
// and not ToolBarHost.
INSTANTIATE_TEST_SUITE_P(Drivers, EditorHost, HARVANE_HOST_DRIVERS, HostDbDriverName);

} // namespace ToolBarSetTest
