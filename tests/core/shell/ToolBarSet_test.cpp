#include "ToolBarFixture.h"

#include "ModalDriver.h"
#include "QorToolBarDocU.h"
#include "QorXmlNode.h"
#include "ToolBarBandSetU.h"
#include "ToolBarSetU.h"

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
      auto* a = new QAction(QStringLiteral("Действие ") + QString::fromLatin1(name).mid(3), &owner);
      a->setObjectName(QString::fromLatin1(name));
      a->setProperty("category", QString::fromUtf8(category));
      a->setVisible(QLatin1String(name) != QLatin1String("ActH"));
      actions << a;
    }
  }
  void TearDown() override { ScriptedAnswers::clear(); }
  QObject owner;
  QList<QAction*> actions;
};

TEST_F(Editor, WritesTheStartUpBarFirstAndTheBarsInTheirOrder)
{
  TToolBarTree tree(actions);
  tree.LoadByXML(QStringLiteral("<QorToolBar><x Name=\"A\"><ActA/><Separator/><ActGone/></x>"
                                "<y Name=\"B\" IconType=\"1\"/></QorToolBar>"));
  tree.startUp = false;
  const auto root = QorToolBarDoc::Parse(tree.PrepareXML());
  const QList<QorXmlNode*> children = root->childElements();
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
  EXPECT_EQ(children.at(2)->attributes().at(1).first, QStringLiteral("ColorPanel"));
}

TEST_F(Editor, AStoredStartUpBarComesFirstAndSetsItsCheckBox)
{
  TToolBarTree tree(actions);
  tree.LoadByXML(QStringLiteral("<QorToolBar><x Name=\"A\"/><x Name=\"%1\" StartUp=\"False\"><ActB/></x></QorToolBar>")
                     .arg(QorToolBarDoc::StartUpBarName()));
  ASSERT_EQ(tree.bars.size(), 2);
  EXPECT_EQ(tree.bars.at(0).name, QorToolBarDoc::StartUpBarName());
  EXPECT_EQ(tree.bars.at(0).items, QStringList{QStringLiteral("ActB")});
  EXPECT_FALSE(tree.startUp);
  TToolBarTree empty(actions);
  empty.LoadByXML(QString());
  ASSERT_EQ(empty.bars.size(), 1);
  EXPECT_EQ(empty.bars.at(0).name, QorToolBarDoc::StartUpBarName());
}

TEST_F(Editor, NamesMustBeNonEmptyAndUnique)
{
  TToolBarTree tree(actions);
  tree.LoadByXML(QStringLiteral("<QorToolBar><x Name=\"A\"/><x Name=\"B\"/></QorToolBar>"));
  EXPECT_EQ(tree.CheckName(QStringLiteral("  "), -1), QStringLiteral("Наименованието не може да е празно!"));
  EXPECT_EQ(tree.CheckName(QStringLiteral("B"), 1), QStringLiteral("Наименованието не може да се повтаря!"));
  EXPECT_EQ(tree.CheckName(QStringLiteral("A"), 1), QString()) << "its own name";
  EXPECT_EQ(tree.CheckName(QStringLiteral("C"), -1), QString());

  TToolBarSet editor(actions);
  editor.LoadByXML(QStringLiteral("<QorToolBar><x Name=\"A\"/><x Name=\"B\"/></QorToolBar>"));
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
  const auto listed = [&editor] {
    QStringList texts;
    for (int i = 0; i < editor.Actions->count(); ++i)
      texts << editor.Actions->item(i)->text();
    return texts;
  };
  EXPECT_EQ(listed(), (QStringList{QStringLiteral(" Разделител"), QStringLiteral(" Действие B")}));
  editor.Categories->setCurrentIndex(1);
  EXPECT_EQ(listed(), QStringList{QStringLiteral(" Разделител")});
  editor.HideSelected->setChecked(false);
  EXPECT_EQ(listed(), (QStringList{QStringLiteral(" Разделител"), QStringLiteral(" Действие A")}));

  // Adding the separator twice to bar A gives two separators after its action.
  editor.Tree->setCurrentItem(editor.Tree->topLevelItem(1));
  editor.Actions->setCurrentRow(0);
  editor.AddSelected();
  editor.Tree->setCurrentItem(editor.Tree->topLevelItem(1));
  editor.Actions->setCurrentRow(0);
  editor.AddSelected();
  EXPECT_EQ(editor.tree().bars.at(1).items,
            (QStringList{QStringLiteral("ActA"), QStringLiteral("Separator"), QStringLiteral("Separator")}));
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
  const TBandSet result = dialog.result();
  EXPECT_EQ(result.IconType, 0);
  EXPECT_EQ(result.IconSize, 2);
  EXPECT_TRUE(result.ShowDesk);
}

using EditorHost = ToolBarHost;

TEST_P(EditorHost, SavingTheEditorStoresItsDocumentForTheOperator)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  SaveToolBarDescription(-1, QStringLiteral("<QorToolBar><x Name=\"A\"><ActA/><ActGone/></x></QorToolBar>"));
  ModalDriver::onNextModal([](QWidget* w) {
    auto* editor = static_cast<TToolBarSet*>(w);
    EXPECT_EQ(editor->Tree->topLevelItemCount(), 2);
    editor->StartUp->setChecked(false);
    editor->accept();
  });
  EXPECT_TRUE(panel->EditQorToolBar(5, 1));
  EXPECT_FALSE(panel->StartUpAtAll);
  const auto root = QorToolBarDoc::Parse(stored(5));
  ASSERT_EQ(root->childElements().size(), 2);
  EXPECT_EQ(QorToolBarDoc::Items(*QorToolBarDoc::FindElement(*root, QStringLiteral("A"))),
            QStringList{QStringLiteral("ActA")});

  ModalDriver::onNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  const QString before = stored(5);
  EXPECT_FALSE(panel->EditQorToolBar(5, 1));
  EXPECT_EQ(stored(5), before);
}

INSTANTIATE_TEST_SUITE_P(Drivers, EditorHost, HARVANE_HOST_DRIVERS, HostDbDriverName);

} // namespace ToolBarSetTest
