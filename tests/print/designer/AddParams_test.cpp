/*
 * Checks the editing of additional parameters, first as a table alone and then in its window. XML
 * is loaded into the rows of memAddFields, changed there through the row setters, and written back
 * by SaveToXML or, when the window is confirmed, into AddParamsText. Dialogs and menus block their
 * caller, so a zero timer that answers them is started before the call that opens them. Message
 * boxes take their answers from the shared ScriptedAnswers queue, which therefore has to be filled
 * beforehand and left empty for the next test.
 */
#include "AddParamsU.h"
#include "AddParams.h"
#include "DateFormU.h"
#include "GlobalUMessages.h"
#include "ModalDriver.h"
#include "QStringPrint.h"
#include "QorDBGrid.h"
#include "QorException.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace AddParamsTest {

// Reads from the current row, so the result depends on where the last append, load or move left
// the table.
QString value(DataSet& ds, const char* name)
{
  return ds.fieldByName(QString::fromLatin1(name))->asString();
}

// Appends a row with a name and a type and posts it.
void addRow(TAddParamsTable& table, const QString& name, int type)
{
  // The type is set while the new row is still being edited. Posting comes last, because a row
  // without a name or a type is refused.
  table.memAddFields.append();
  table.memAddFields.fieldByName(QStringLiteral("Name"))->setAsString(name);
  table.SetRowType(type);
  table.memAddFields.post();
}

TEST(TAddParamsTable, NumbersContinueAfterTheHighestLoaded)
{
  TAddParamsTable table;
  // The higher number comes first on purpose: the next number follows the highest one, 9, and not
  // the last one read, 3.
  table.LoadFromXML(QStringLiteral("<AddParams><Param ID=\"9\" Name=\"Б\" Type=\"1\"/>"
                                   "<Param ID=\"3\" Name=\"А\" Type=\"3\" Init=\"01.01.2025\"/></AddParams>"));
  EXPECT_EQ(table.LastParamID, 9);
  EXPECT_FALSE(table.Modified);
  // Loading ends on the first row, and it does not count as a change.
  EXPECT_EQ(table.memAddFields.recNo(), 1);
  EXPECT_EQ(value(table.memAddFields, "TypeName"), QStringLiteral("Цяло число"));
  addRow(table, QStringLiteral("Нов"), 6);
  // The new row gets 9 + 1 = 10, along with a default length and format.
  EXPECT_EQ(value(table.memAddFields, "ID"), QStringLiteral("10"));
  EXPECT_EQ(value(table.memAddFields, "Length"), QStringLiteral("100"));
  EXPECT_EQ(value(table.memAddFields, "Format"), QStringLiteral("0.00"));
  EXPECT_TRUE(table.Modified);
  const QString text = table.SaveToXML();
  // Fields left empty are still written: the numbers as 0, the names and the initial value as
  // empty attributes.
  EXPECT_TRUE(text.endsWith(
      QStringLiteral("<Param ID=\"10\" Name=\"Нов\" Type=\"6\" NomID=\"0\" NomName=\"\" FilterID=\"0\" FilterName=\"\" "
                     "Format=\"0.00\" Length=\"100\" Req=\"False\" Init=\"\"/></AddParams>\r\n")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("<Param ID=\"3\" Name=\"А\" Type=\"3\" NomID=\"0\"")));
}

TEST(TAddParamsTable, ANewTypeClearsNomenclatureFilterAndInitialValue)
{
  TAddParamsTable table;
  table.LoadFromXML(
      QStringLiteral("<AddParams><Param ID=\"1\" Name=\"Склад\" Type=\"8\" NomID=\"4\" NomName=\"Складове\" "
                     "FilterID=\"2\" FilterName=\"Активни\" Init=\"Склад 1\"/></AddParams>"));
  EXPECT_EQ(value(table.memAddFields, "TypeID1"), QStringLiteral("4")) << "loading keeps what it reads";
  EXPECT_EQ(value(table.memAddFields, "Init"), QStringLiteral("Склад 1"));
  // A filter and an initial value belong to one nomenclature, so choosing another clears both.
  table.SetRowNomenclature(5, QStringLiteral("Обекти"));
  EXPECT_TRUE(value(table.memAddFields, "TypeID2").isEmpty()) << "a new nomenclature clears the filter";
  EXPECT_TRUE(value(table.memAddFields, "Init").isEmpty());
  table.SetRowFilter(3, QStringLiteral("Всички"));
  table.memAddFields.fieldByName(QStringLiteral("Init"))->setAsString(QStringLiteral("Обект 2"));
  // Changing the type goes further and clears the nomenclature too. The filter and initial value
  // set just above make sure there is something to clear.
  table.SetRowType(9);
  for (const char* name : {"TypeID1", "TypeName1", "TypeID2", "TypeName2", "Init"})
    EXPECT_TRUE(value(table.memAddFields, name).isEmpty()) << name;
  EXPECT_EQ(value(table.memAddFields, "TypeName"), QStringLiteral("Потребителска структура"));
  table.memAddFields.post();
  // Called on a row that was just posted: the setter has to put the row back into editing by
  // itself.
  table.SetRowFilter(3, QStringLiteral("Всички"));
  table.memAddFields.post();
  table.ClearRowFilter();
  EXPECT_TRUE(value(table.memAddFields, "TypeName2").isEmpty());
}

TEST(TAddParamsTable, AnEmptiedEditorWritesTheElementWithoutChildren)
{
  TAddParamsTable table;
  table.LoadFromXML(QStringLiteral("<AddParams><Param ID=\"2\" Name=\"А\" Type=\"1\"/></AddParams>"));
  // Deleting counts as a change although no row is left to post.
  table.memAddFields.deleteRecord();
  EXPECT_TRUE(table.Modified);
  EXPECT_EQ(table.SaveToXML(), QStringLiteral("<AddParams/>\r\n"));
}

TEST(TAddParamsTable, AParameterWithoutNameOrWithAnUnknownTypeStopsTheLoading)
{
  // The first parameter is valid in both texts and the second is not: one lacks a name, the other
  // has type 14 where the types end at 13.
  for (const char* text : {"<AddParams><Param ID=\"1\" Name=\"А\" Type=\"1\"/><Param ID=\"2\" Type=\"1\"/></AddParams>",
                           "<AddParams><Param ID=\"1\" Name=\"А\" Type=\"1\"/><Param ID=\"2\" Name=\"Б\" Type=\"14\"/>"
                           "</AddParams>"}) {
    TAddParamsTable table;
    ScriptedAnswers::push(mrOk); // the required-fields message
    EXPECT_THROW(table.LoadFromXML(QString::fromUtf8(text)), EAbortQor) << text;
    EXPECT_FALSE(ScriptedAnswers::hasAnswer()) << "the message was shown";
    // The valid first row stays and the refused second one is dropped. The table is back in
    // browsing, not stuck in an unfinished edit.
    EXPECT_EQ(table.memAddFields.recordCount(), 1);
    EXPECT_EQ(table.memAddFields.state(), DataSetState::Browse);
  }
  ScriptedAnswers::clear();
}

// Answers the next date dialog with 05.11.2025.
void answerDate()
{
  // The zero timer fires once the dialog runs its own event loop, which is when it is the active
  // modal widget.
  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<TDateForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->MC->setSelectedDate(QDate(2025, 11, 5));
    form->btnOKClick();
  });
}

TEST(TAddParams, WalkAddRowsChooseADateAndConfirm)
{
  TAddParams editor;
  EXPECT_EQ(editor.windowTitle(), QStringLiteral("Допълнителни параметри"));
  // An empty text is accepted and gives an editor without rows, so the numbering starts at 1.
  editor.LoadFromXML(QString());
  editor.show();
  addRow(editor.params, QStringLiteral("Брой"), 1);
  addRow(editor.params, QStringLiteral("От дата"), 3);
  // Has to come before the button click, which blocks until the date dialog is closed.
  answerDate();
  editor.InitButtonClick();
  EXPECT_EQ(value(editor.params.memAddFields, "Init"), QStringLiteral("05.11.2025"));
  // Leaves the date row for the integer row. The date just chosen has to survive the move, as the
  // saved text below shows.
  editor.params.memAddFields.first();
  editor.InitButtonClick(); // an integer has no chooser: no dialog
  EXPECT_TRUE(value(editor.params.memAddFields, "Init").isEmpty());
  editor.btnOK->click();
  EXPECT_EQ(editor.result(), QDialog::Accepted);
  EXPECT_TRUE(editor.AddParamsText.startsWith(QStringLiteral("<AddParams><Param ID=\"1\" Name=\"Брой\" Type=\"1\"")));
  EXPECT_TRUE(editor.AddParamsText.contains(
      QStringLiteral("<Param ID=\"2\" Name=\"От дата\" Type=\"3\" NomID=\"0\" NomName=\"\" FilterID=\"0\" "
                     "FilterName=\"\" Format=\"0.00\" Length=\"100\" Req=\"False\" Init=\"05.11.2025\"/>")));
}

// Picks the item with the caption from the type list once it is open, and
// records the items it offered (a checked one marked "*").
void pickType(const QString& caption, QStringList* offered)
{
  // The caption is captured by value because the timer fires after this function has returned. The
  // list behind the pointer must live until the menu is closed.
  QTimer::singleShot(0, [caption, offered] {
    auto* list = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), QStringLiteral("TypeList"));
    QAction* pick = nullptr;
    for (QAction* a : list->actions()) {
      *offered << a->text() + (a->isChecked() ? QStringLiteral("*") : QString());
      if (a->text() == caption)
        pick = a;
    }
    // An empty caption matches no item, which stands for closing the list without a choice.
    if (pick)
      pick->trigger();
    // Closes the menu in both cases, so that the call waiting on it can return.
    list->close();
  });
}

TEST(TAddParams, TheTypeIsChosenFromTheListInItsCell)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed; // the offscreen platform's popup calls
  TAddParams editor;
  editor.LoadFromXML(QStringLiteral("<AddParams><Param ID=\"1\" Name=\"Курс\" Type=\"2\"/></AddParams>"));
  editor.show();
  TQorDBGrid* grid = editor.grid;
  grid->SetSelectedColumn(1);
  ASSERT_EQ(grid->SelectedField()->fieldName(), QStringLiteral("TypeName"));
  bool dropDown = false, push = false;
  // Asks which buttons the cell offers: the type cell has a drop-down and no push button.
  grid->StateHooks.editorChoiceButtons(dropDown, push);
  EXPECT_TRUE(dropDown);
  EXPECT_FALSE(push);
  QLineEdit cell;
  EXPECT_TRUE(grid->StateHooks.editorChoiceKey(cell, Qt::Key_A, QStringLiteral("a"))) << "the type is never typed";

  // The list of the 13 types, the row's own checked; the choice sets both.
  editor.params.memTypes.emptyTable();
  QStringList offered;
  pickType(QStringLiteral("Дата"), &offered);
  grid->StateHooks.editorDropDown();
  ASSERT_EQ(offered.size(), 13) << "the list is filled again when it opens";
  // The items stand in the order of the types, so type 2 of the loaded row is at index 1 and is
  // the checked one.
  EXPECT_EQ(offered.at(1), AddParamTypeCaption(2) + QStringLiteral("*"));
  EXPECT_EQ(value(editor.params.memAddFields, "Type"), QStringLiteral("3"));
  EXPECT_EQ(value(editor.params.memAddFields, "TypeName"), QStringLiteral("Дата"));

  // Alt+Down opens it too; closing it unchosen changes nothing.
  offered.clear();
  pickType(QString(), &offered);
  EXPECT_TRUE(grid->StateHooks.doAltArrowDownIfQorChoice());
  // Type 3, chosen a moment ago, is now the checked item at index 2.
  EXPECT_EQ(offered.at(2), QStringLiteral("Дата*"));
  EXPECT_EQ(value(editor.params.memAddFields, "Type"), QStringLiteral("3"));

  // The name column is the counterexample: no button, no list on Alt+Down, and typed keys are left
  // to the cell.
  grid->SetSelectedColumn(0);
  grid->StateHooks.editorChoiceButtons(dropDown, push);
  EXPECT_FALSE(dropDown);
  EXPECT_FALSE(grid->StateHooks.doAltArrowDownIfQorChoice());
  EXPECT_FALSE(grid->StateHooks.editorChoiceKey(cell, Qt::Key_A, QStringLiteral("a")));
  editor.params.memAddFields.post();
  // The type was changed, so leaving asks a question. No discards the change and lets the window
  // close.
  ScriptedAnswers::push(mrNo);
  editor.reject();
  ScriptedAnswers::clear();
}

TEST(TAddParams, OkWithAnIncompleteRowKeepsTheWindowOpen)
{
  TAddParams editor;
  editor.show();
  editor.params.memAddFields.append();
  editor.params.memAddFields.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Без тип"));
  // The row has a name but no type, so OK cannot post it. The message uses up this answer and the
  // window stays open with the row still being edited.
  ScriptedAnswers::push(mrOk); // the required-fields message
  editor.btnOK->click();
  EXPECT_FALSE(ScriptedAnswers::hasAnswer());
  EXPECT_TRUE(editor.isVisible());
  // Supplies the missing type on the same unfinished row, after which the second OK succeeds.
  editor.params.SetRowType(6);
  editor.btnOK->click();
  EXPECT_FALSE(editor.isVisible());
  EXPECT_TRUE(editor.AddParamsText.contains(QStringLiteral("Name=\"Без тип\" Type=\"6\"")));
  ScriptedAnswers::clear();
}

TEST(TAddParams, CancelAfterAChangeAsks)
{
  TAddParams editor;
  editor.LoadFromXML(QStringLiteral("<AddParams><Param ID=\"1\" Name=\"А\" Type=\"1\"/></AddParams>"));
  editor.show();
  // No answer is queued for this click, because an unchanged editor closes without a question.
  editor.btnCancel->click();
  EXPECT_FALSE(editor.isVisible()) << "nothing changed: no question";

  editor.show();
  addRow(editor.params, QStringLiteral("Б"), 6);
  ScriptedAnswers::push(mrCancel);
  editor.btnCancel->click();
  EXPECT_TRUE(editor.isVisible()) << "Cancel keeps the window";
  // The same change is still there after Cancel, so the question is asked again. No closes the
  // window as rejected and leaves the result text empty.
  ScriptedAnswers::push(mrNo);
  editor.btnCancel->click();
  EXPECT_FALSE(editor.isVisible());
  EXPECT_EQ(editor.result(), QDialog::Rejected);
  EXPECT_TRUE(editor.AddParamsText.isEmpty());

  // Showing the window again does not load anew: the added row is still in the table, so the
  // question returns and Yes can save it.
  editor.show();
  ScriptedAnswers::push(mrYes);
  editor.btnCancel->click();
  EXPECT_EQ(editor.result(), QDialog::Accepted) << "Yes saves and closes with OK";
  EXPECT_TRUE(editor.AddParamsText.contains(QStringLiteral("Name=\"Б\"")));
  EXPECT_FALSE(ScriptedAnswers::hasAnswer());
  ScriptedAnswers::clear();
}

} // namespace AddParamsTest
