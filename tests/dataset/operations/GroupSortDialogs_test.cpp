// The grouping dialog and the sort dialog, driven offscreen, and the
// settings objects they wire.
#include "GlobalUMessages.h"
#include "GlobalUXml.h"
#include "QorException.h"
#include "GroupSetData.h"
#include "GroupSettingsDialog.h"
#include "MemDataSet.h"
#include "QorListView.h"
#include "SortFieldsDialog.h"
#include "ModalDriver.h"
#include "SortSetData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace GroupSortDialogsTest {

// Checks that the settings objects turn XML into field lists and back, and that the dialogs edit
// the same XML through their widgets. A test builds a small source with makeSource, loads settings
// into a dialog, drives it by clicks, keys or drops, and compares the lists or the written XML.
// Message boxes take their answers from ScriptedAnswers, which must be filled before the action
// that asks. Written settings start with this XML declaration and end with a line feed.
const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// Code (integer, hidden), Region, Name (texts), Amount (float).
void makeSource(MemDataSet& s)
{
  // Being hidden, Code gets no row in the dialogs, so row 0 is Region, row 1 is Name and row 2 is
  // Amount.
  s.addField(QStringLiteral("Code"), FieldType::Integer)->visible = false;
  // The label differs from the field name, which lets the tests tell the shown text from the name
  // written to the XML.
  s.addField(QStringLiteral("Region"), FieldType::String, 20)->setDisplayLabel(QStringLiteral("Район"));
  s.addField(QStringLiteral("Name"), FieldType::String, 30);
  s.addField(QStringLiteral("Amount"), FieldType::Float);
  s.open();
}

TEST(GroupSetData, WritesVersionThreeAndReadsItBack)
{
  // The third argument chooses the grouping with subtotals, written as OperationIdx 13.
  TGroupSetData data(nullptr, nullptr, true);
  // The ampersand and the quotes must be escaped in the attribute and come back unchanged.
  data.DisplayName = QStringLiteral("A & \"B\"");
  data.AutoAgrFunc = true;
  data.AutoAgrFuncSource = 2;
  data.Lines = {{QStringLiteral("Region"), QStringLiteral("Group By")}, {QStringLiteral("Amount"), QStringLiteral("Sum")}};
  const QString xml = data.SaveToXML();
  EXPECT_EQ(xml.toStdString(),
            (declaration + QStringLiteral("<GroupBy OperationIdx=\"13\" DisplayName=\"A &amp; &quot;B&quot;\" "
                                          "Version=\"3\" AutoAgrFunc=\"True\" AutoAgrFuncSource=\"2\">"
                                          "<GroupFields Region=\"Group By\" Amount=\"Sum\"/></GroupBy>\n"))
                .toStdString());
  TGroupSetData back(nullptr, nullptr);
  back.LoadFromXML(xml);
  EXPECT_EQ(back.Lines, data.Lines);
  EXPECT_EQ(back.DisplayName, data.DisplayName);
  EXPECT_TRUE(back.AutoAgrFunc);
  EXPECT_EQ(back.AutoAgrFuncSource, 2);
  // The field is found in any letter case, and Sum has number 2; a field without a line gives -1.
  EXPECT_EQ(back.FunctionOf(QStringLiteral("amount")), 2);
  EXPECT_EQ(back.FunctionOf(QStringLiteral("Name")), -1);
  // Settings of version 4 are not read, and the lines loaded before are cleared as well.
  back.LoadFromXML(QStringLiteral("<GroupBy Version=\"4\"><GroupFields A=\"Sum\"/></GroupBy>"));
  EXPECT_TRUE(back.Lines.isEmpty());
  EXPECT_THROW(back.LoadFromXML(QStringLiteral("<GroupBy>")), EQorException);
  // Function names match in any letter case. An unknown name gives 0, unlike the -1 of a field
  // that has no line.
  EXPECT_EQ(AggregateFuncNumber(QStringLiteral("avgnonulls")), 10);
  EXPECT_EQ(AggregateFuncNumber(QStringLiteral("Median")), 0);
}

TEST(GroupSettingsDialog, DropsHiddenAndUnknownFunctionsOnOk)
{
  MemDataSet s;
  makeSource(s);
  for (bool rollUp : {false, true}) {
    TGroupSettings dialog(&s, rollUp, false);
    // Code is hidden, Median is no known function and Region's function is in lower case, so each
    // line meets a different rule.
    dialog.LoadSettings(QStringLiteral("<GroupBy Version=\"3\" DisplayName=\"Г\" AutoAgrFunc=\"True\" "
                                       "AutoAgrFuncSource=\"1\"><GroupFields Code=\"Sum\" Region=\"group by\" "
                                       "Name=\"Median\"/></GroupBy>"));
    ASSERT_EQ(dialog.Grid->rowCount(), 3) << "the hidden field has no row";
    EXPECT_EQ(dialog.Grid->item(0, 0)->text(), QStringLiteral("Район"));
    EXPECT_EQ(dialog.RowWord(0), QStringLiteral("Групиране"));
    EXPECT_EQ(dialog.RowWord(1), QString()) << "an unknown function shows empty";
    // The dialog is never shown, so the test asks whether the box would be visible if its dialog
    // were.
    EXPECT_FALSE(dialog.cbAutoAgrFunc->isVisibleTo(&dialog));
    // Loading does not count as a change, even though the unknown function was dropped on the way.
    EXPECT_FALSE(dialog.Changed());
    // Row 2 is Amount; this caption stands for AvgNoNulls in the XML.
    dialog.SetRowWord(2, QStringLiteral("Средно (изключващо NULL)"));
    EXPECT_TRUE(dialog.Changed());
    // Delete in the function column clears the row's function.
    dialog.SetRowWord(1, QStringLiteral("Първи"));
    // The key acts on the current cell, so the function column of row 1 is made current first.
    dialog.Grid->setCurrentCell(1, 1);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.Grid, &del);
    EXPECT_EQ(dialog.RowWord(1), QString());
    // OK puts the XML into Settings. Code is hidden and Name was cleared, so only Region and
    // Amount are written, and "group by" comes out as "Group By".
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The subtotal dialog keeps the automatic options it never shows; the
    // GroupBy dialog without its flag writes false and 0.
    EXPECT_EQ(dialog.Settings.toStdString(),
              (declaration + QStringLiteral("<GroupBy OperationIdx=\"%1\" DisplayName=\"Г\" Version=\"3\" "
                                            "AutoAgrFunc=\"%2\" AutoAgrFuncSource=\"%3\"><GroupFields "
                                            "Region=\"Group By\" Amount=\"AvgNoNulls\"/></GroupBy>\n")
                                 .arg(rollUp ? QStringLiteral("13") : QStringLiteral("2"),
                                      rollUp ? QStringLiteral("True") : QStringLiteral("False"),
                                      rollUp ? QStringLiteral("1") : QStringLiteral("0")))
                  .toStdString());
  }
}

TEST(GroupSettingsDialog, ShowsAndWritesTheAutomaticOptionsWithTheFlag)
{
  MemDataSet s;
  makeSource(s);
  TGroupSettings dialog(&s, false, true);
  // Empty settings are accepted and leave every row without a function, hence the empty
  // GroupFields element below.
  dialog.LoadSettings(QString());
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Настройка на групиране"));
  EXPECT_EQ(dialog.HelpContext, 201695305);
  EXPECT_TRUE(dialog.cbAutoAgrFunc->isVisibleTo(&dialog));
  dialog.cbAutoAgrFunc->click();
  // The index in the combo box is the number written, so index 2 gives AutoAgrFuncSource="2".
  dialog.cmbAutoAgrFuncSource->setCurrentIndex(2);
  EXPECT_TRUE(dialog.Changed());
  // SaveSettings does not reset the changed state: the reject below still asks its question.
  const QString xml = dialog.SaveSettings();
  EXPECT_TRUE(xml.contains(QStringLiteral("AutoAgrFunc=\"True\" AutoAgrFuncSource=\"2\"><GroupFields/>")))
      << xml.toStdString();
  // Cancel after a change asks; "No" discards.
  ScriptedAnswers::clear();
  // The answer is queued before reject, which asks while it runs.
  ScriptedAnswers::push(mrNo);
  dialog.reject();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(ScriptedAnswers::answered().size(), 1);
}

TEST(SortSetData, ReadsFieldsOfTheTableInOrderAndWritesThemBack)
{
  MemDataSet s;
  makeSource(s);
  TSortSetData data(&s);
  // The name of the root element does not matter. Gone is skipped because the table has no such
  // field, and "region" is matched in any letter case but keeps its spelling.
  data.LoadFromXML(QStringLiteral("<Anything DisplayName=\"x\"><Name Descending=\"TRUE\"/><Gone/>"
                                  "<region Descending=\"false\"/></Anything>"));
  EXPECT_EQ(data.Fields, (QList<TSortField>{{QStringLiteral("Name"), true}, {QStringLiteral("region"), false}}));
  // A descending field gets ":D" and the fields are joined by semicolons, the form sortBy takes.
  EXPECT_EQ(data.SortText(), QStringLiteral("Name:D;region"));
  data.DisplayName = QStringLiteral("С");
  // An ascending field is written without the Descending attribute.
  EXPECT_EQ(data.SaveToXML().toStdString(),
            (declaration + QStringLiteral("<Sort OperationIdx=\"15\" DisplayName=\"С\"><Name Descending=\"True\"/>"
                                          "<region/></Sort>\n"))
                .toStdString());
  // A text the settings store prepared for the parser reads the same.
  data.LoadFromXML(PrepareTextForXML(QStringLiteral("<Sort DisplayName=\"Имена\"><Amount Descending=\"True\"/></Sort>")));
  EXPECT_EQ(data.DisplayName, QStringLiteral("Имена"));
  // A second load replaces the fields of the first instead of adding to them.
  EXPECT_EQ(data.SortText(), QStringLiteral("Amount:D"));
}

// The labels of "Видими полета" and their check boxes.
QStringList sortItems(const TSortFieldsSettings& dialog)
{
  QStringList out;
  for (int i = 0; i < dialog.SortFields->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = dialog.SortFields->topLevelItem(i);
    // Column 0 holds the display label, so Region is listed as "Район"; column 1 holds the text
    // "True" when descending is ticked.
    out << item->text(0) + (item->text(1) == QLatin1String("True") ? QStringLiteral(" D") : QString());
  }
  return out;
}

// Makes the selection exactly the given rows. They are positions in the present order of the list,
// so a row number means another field after a move.
void selectSortRows(TSortFieldsSettings& dialog, const QList<int>& rows)
{
  dialog.SortFields->clearSelection();
  for (int r : rows)
    dialog.SortFields->topLevelItem(r)->setSelected(true);
}

TEST(SortFieldsDialog, OpensWithTheSettingsAndWritesInListOrder)
{
  MemDataSet s;
  makeSource(s);
  TSortFieldsSettings dialog(&s);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Селекция на видими полета"));
  ASSERT_EQ(dialog.AllFields->topLevelItemCount(), 3) << "hidden fields are not offered";
  // A hidden field named in the settings is shown; no DisplayName gives "Сортиране".
  dialog.LoadSettings(QStringLiteral("<Sort><Code Descending=\"True\"/></Sort>"));
  EXPECT_EQ(dialog.EditName->text(), QStringLiteral("Сортиране"));
  EXPECT_EQ(sortItems(dialog), QStringList{QStringLiteral("Code D")});
  // Empty settings clear the name and the list, whereas a Sort element without DisplayName gets
  // the default name.
  dialog.LoadSettings(QString());
  EXPECT_EQ(dialog.EditName->text(), QString());
  EXPECT_TRUE(sortItems(dialog).isEmpty());

  dialog.AllFields->topLevelItem(0)->setSelected(true);
  dialog.AllFields->topLevelItem(2)->setSelected(true);
  QTest::mouseClick(dialog.btnAdd, Qt::LeftButton);
  QTest::mouseClick(dialog.btnAdd, Qt::LeftButton); // chosen once
  EXPECT_EQ(sortItems(dialog), (QStringList{QStringLiteral("Район"), QStringLiteral("Amount")}));
  // Adds only the fields not chosen yet, at the end, so Name comes third although it is second
  // among all fields.
  QTest::mouseClick(dialog.btnAddAll, Qt::LeftButton);
  EXPECT_EQ(sortItems(dialog), (QStringList{QStringLiteral("Район"), QStringLiteral("Amount"), QStringLiteral("Name")}));
  // A block of two moves up together, keeping its order and selection.
  selectSortRows(dialog, {1, 2});
  QTest::mouseClick(dialog.btnUp, Qt::LeftButton);
  EXPECT_EQ(sortItems(dialog), (QStringList{QStringLiteral("Amount"), QStringLiteral("Name"), QStringLiteral("Район")}));
  EXPECT_EQ(dialog.SortFields->SelectedInOrder().size(), 2);
  QTest::mouseClick(dialog.btnUp, Qt::LeftButton); // already first: nothing
  EXPECT_EQ(sortItems(dialog).first(), QStringLiteral("Amount"));
  // A selection with a gap is refused with the message.
  selectSortRows(dialog, {0, 2});
  // Cleared first, so that the list of answered messages holds only the one this click raises.
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrOk);
  // Rows 0 and 2 are selected with Name between them, so nothing moves.
  QTest::mouseClick(dialog.btnDown, Qt::LeftButton);
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Изберете последователни полета")});
  EXPECT_EQ(sortItems(dialog), (QStringList{QStringLiteral("Amount"), QStringLiteral("Name"), QStringLiteral("Район")}));
  // Tick descending, remove one, write.
  dialog.SortFields->topLevelItem(2)->setText(1, QStringLiteral("True"));
  selectSortRows(dialog, {1});
  QTest::mouseClick(dialog.btnRemove, Qt::LeftButton);
  // After Name is removed, "Район" slides up into row 1 and becomes the current item.
  EXPECT_EQ(dialog.SortFields->currentItem(), dialog.SortFields->topLevelItem(1));
  dialog.EditName->setText(QStringLiteral("Ред"));
  // The XML holds the field name Region, not its label, and follows the order of the list.
  EXPECT_EQ(dialog.SaveSettings().toStdString(),
            (declaration + QStringLiteral("<Sort OperationIdx=\"15\" DisplayName=\"Ред\"><Amount/>"
                                          "<Region Descending=\"True\"/></Sort>\n"))
                .toStdString());
  QTest::mouseClick(dialog.btnRemoveAll, Qt::LeftButton);
  EXPECT_TRUE(sortItems(dialog).isEmpty());
}

TEST(SortFieldsDialog, TheDescendingBoxTickedWithTheMouseReachesTheSettings)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  MemDataSet s;
  makeSource(s);
  TSortFieldsSettings dialog(&s);
  // A mouse click needs real geometry, so the dialog is sized, shown and exposed before the box is
  // looked up.
  dialog.resize(640, 420);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Two columns: the field and its "Низходящо" box.
  ASSERT_EQ(dialog.SortFields->columnCount(), 2);
  EXPECT_EQ(dialog.SortFields->headerItem()->text(1), QStringLiteral("Низходящо"));
  dialog.LoadSettings(QStringLiteral("<Sort><Amount/></Sort>"));
  QTreeWidgetItem* item = dialog.SortFields->topLevelItem(0);
  const QRect box = dialog.SortFields->CheckBoxRect(item, 1);
  ASSERT_TRUE(box.isValid());
  // Item views get their mouse events on the viewport, so the click is sent there and not to the
  // list itself.
  QTest::mouseClick(dialog.SortFields->viewport(), Qt::LeftButton, {}, box.center());
  EXPECT_TRUE(dialog.SaveSettings().contains(QStringLiteral("<Amount Descending=\"True\"/>")))
      << dialog.SaveSettings().toStdString();
}

TEST(SortFieldsDialog, KeysOfTheListsAddRemoveMoveAndClose)
{
  MemDataSet s;
  makeSource(s);
  TSortFieldsSettings dialog(&s);
  // Right adds the field of the current row, here Name.
  dialog.AllFields->setCurrentItem(dialog.AllFields->topLevelItem(1));
  QTest::keyClick(dialog.AllFields, Qt::Key_Right);
  EXPECT_EQ(sortItems(dialog), QStringList{QStringLiteral("Name")});
  // With Ctrl, Right adds all the remaining fields after Name, in the order of the table.
  QTest::keyClick(dialog.AllFields, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(sortItems(dialog), (QStringList{QStringLiteral("Name"), QStringLiteral("Район"), QStringLiteral("Amount")}));
  selectSortRows(dialog, {2});
  // Amount moves from row 2 to row 1, past "Район".
  QTest::keyClick(dialog.SortFields, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(sortItems(dialog), (QStringList{QStringLiteral("Name"), QStringLiteral("Amount"), QStringLiteral("Район")}));
  // Left in "Всички полета" removes the entry of its current field.
  QTest::keyClick(dialog.AllFields, Qt::Key_Left);
  // Name is still the current field on the left, so its entry goes although the focus is not on
  // the chosen list.
  EXPECT_EQ(sortItems(dialog), (QStringList{QStringLiteral("Amount"), QStringLiteral("Район")}));
  QTest::keyClick(dialog.SortFields, Qt::Key_Left, Qt::ControlModifier);
  EXPECT_TRUE(sortItems(dialog).isEmpty());
  // Return in the list accepts the dialog, even with no field chosen.
  QTest::keyClick(dialog.SortFields, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(SortFieldsDialog, DropsInsertBeforeTheTargetAndRemoveFromTheChosen)
{
  MemDataSet s;
  makeSource(s);
  TSortFieldsSettings dialog(&s);
  // The list of all fields takes drops from the chosen list but not from itself.
  EXPECT_FALSE(dialog.AllFields->AcceptsDrag(dialog.AllFields));
  EXPECT_TRUE(dialog.AllFields->AcceptsDrag(dialog.SortFields));
  EXPECT_TRUE(dialog.SortFields->AcceptsDrag(dialog.AllFields));
  dialog.AllFields->topLevelItem(2)->setSelected(true);
  // DragDrop is called directly with the source list and the target item; a null target means
  // below the last item.
  dialog.SortFields->DragDrop(dialog.AllFields, nullptr);
  EXPECT_EQ(sortItems(dialog), QStringList{QStringLiteral("Amount")});
  dialog.AllFields->clearSelection();
  dialog.AllFields->topLevelItem(0)->setSelected(true);
  dialog.AllFields->topLevelItem(2)->setSelected(true); // already chosen: skipped
  // "Район" goes in before the target in row 0, and Amount keeps its single entry.
  dialog.SortFields->DragDrop(dialog.AllFields, dialog.SortFields->topLevelItem(0));
  EXPECT_EQ(sortItems(dialog), (QStringList{QStringLiteral("Район"), QStringLiteral("Amount")}));
  selectSortRows(dialog, {0});
  dialog.SortFields->DragDrop(dialog.SortFields, nullptr); // below the last: to the end
  EXPECT_EQ(sortItems(dialog), (QStringList{QStringLiteral("Amount"), QStringLiteral("Район")}));
  selectSortRows(dialog, {1});
  // A drop on the list of all fields removes the selected entry from the chosen list, here "Район"
  // in row 1.
  dialog.AllFields->DragDrop(dialog.SortFields, dialog.AllFields->topLevelItem(0));
  EXPECT_EQ(sortItems(dialog), QStringList{QStringLiteral("Amount")});
}

} // namespace GroupSortDialogsTest
