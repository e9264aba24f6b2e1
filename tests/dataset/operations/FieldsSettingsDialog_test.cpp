// The settings dialog of the Fields operation, walked offscreen. The field
// pickers answer from the common chooser's stand-in (bin/testlibs), which
// takes the first row it is offered and records what it was given.
#include "EditFormulaForm.h"
#include "ExportFuncU.h"
#include "FieldsAddForm.h"
#include "FieldsSettingsDialog.h"
#include "GlobalUMessages.h"
#include "GravikExports.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QorException.h"
#include "QorListView.h"
#include "QorTranslatePanel.h"
#include "QorValueListEditor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace FieldsSettingsDialogTest {

// Two fields lack a label or format on purpose. Client carries a label, so lists show "Клиент";
// Price has none and shows under its own name. Client's size of 40 comes back as both DisplayWidth
// and Size when the field is saved unedited.
void makeSource(MemDataSet& s)
{
  s.addField(QStringLiteral("Client"), FieldType::String, 40)->setDisplayLabel(QStringLiteral("Клиент"));
  s.addField(QStringLiteral("Price"), FieldType::Float)->displayFormat = QStringLiteral("0.00");
  s.addField(QStringLiteral("Qty"), FieldType::Integer);
  s.addField(QStringLiteral("Born"), FieldType::Date);
  s.open();
}

// Rate has a label that differs from its name, which lets a test tell a translated formula from a
// raw one.
void makeParams(MemDataSet& p)
{
  p.addField(QStringLiteral("Rate"), FieldType::Float)->setDisplayLabel(QStringLiteral("Ставка"));
  p.addField(QStringLiteral("Town"), FieldType::String, 30);
  p.open();
}

// Row order matters to the tests that load this: entry 0 is the kept field Client, entry 1 the
// calculated field Gross. The width of 40, the float type and the 0.00 format are starting points
// that later tests change and compare with.
const QString twoEntries = QStringLiteral(
    "<Fields OperationIdx=\"1\" DisplayName=\"Полета\" Version=\"2\">"
    "<Client Kind=\"1\"><Propertys DisplayLabel=\"Фирма\" DisplayWidth=\"40\" Size=\"60\"/></Client>"
    "<Gross Kind=\"2\" Type=\"1\" DisplayLabel=\"Бруто\">"
    "<Propertys DisplayLabel=\"Бруто\" DisplayWidth=\"12\" DisplayFormat=\"0.00\"/>"
    "<Formula><Line0 Text=\"F.Price * F.Qty\"/></Formula></Gross></Fields>");

// The common chooser's stand-in stays loaded for the test, so its records last.
class FieldsSettingsDialog : public ::testing::Test {
protected:
  // A failed ASSERT here keeps the test body from running, so the tests can use calls_ without
  // checking it.
  void SetUp() override
  {
    // The folder must be set before the lookups below, because TearDown resets it after each test.
    SetLibraryFolder(QStringLiteral(HARVANE_TESTLIB_DIR));
    ASSERT_TRUE(FindDllFunction(QStringLiteral("Lindorm"), "TestLibCalls", calls_));
    // The characteristics' stand-in hands back a table whose texts live in
    // its own image: it stays loaded too.
    void* plenvar = nullptr;
    ASSERT_TRUE(FindDllFunction(QStringLiteral("Plenvar"), "TestLibCalls", plenvar));
    // The library outlives a single test, and its list of calls with it; without this, records of
    // an earlier test would spoil the exact comparisons of chooserCalls().
    calls_()->clear();
    ScriptedAnswers::clear();
  }
  // Runs even when SetUp failed. Clearing the answers keeps one that was pushed but not used from
  // reaching the next test.
  void TearDown() override
  {
    SetLibraryFolder(QString());
    ScriptedAnswers::clear();
  }
  // Gives a copy of the list held by the library, so a result already taken does not grow with
  // later calls.
  QStringList chooserCalls() const { return *calls_(); }

  // Points to the library's function, not to the list itself; each use calls it to reach the
  // current records.
  QStringList* (*calls_)() = nullptr;
  // Being a member, it is built before SetUp and destroyed after TearDown, so it spans the whole
  // life of the dialogs a test creates.
  ModalDriver::PlatformLimitWarningsAllowed allowed_;
};

// Reads the first column from top to bottom. The order is part of what the tests check, since
// saving follows it.
QStringList rows(const TQorListView* list)
{
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    out << list->topLevelItem(i)->text(0);
  return out;
}

// Joins each row as name=value, so one comparison covers captions, values and row order. Both
// cells of a row must hold an item, as item() gives null for an unset cell.
QStringList shown(const TQorValueListEditor* values)
{
  QStringList out;
  for (int r = 0; r < values->rowCount(); ++r)
    out << values->item(r, 0)->text() + QLatin1Char('=') + values->item(r, 1)->text();
  return out;
}

// Gives -1 for no selection and for several rows alike, so an expected index also proves that
// exactly one row is selected.
int selectedRow(const TQorListView* list)
{
  const QList<QTreeWidgetItem*> selected = list->selectedItems();
  return selected.size() == 1 ? list->indexOfTopLevelItem(selected.first()) : -1;
}

// One dialog is carried through all the steps, and each step builds on the rows and the selection
// left by the one before. Moving or removing a step shifts the row numbers used further down.
TEST_F(FieldsSettingsDialog, WalkAddEditMoveDeleteAndConfirm)
{
  MemDataSet s, p;
  makeSource(s);
  makeParams(p);
  TFieldsSettings dialog(&s, &p, 0);
  dialog.LoadSettings(QString());
  dialog.show();
  EXPECT_FALSE(dialog.btnOK->isEnabled());

  // Two kept fields chosen at once; a second pick offers only the fields not
  // yet listed, and its cancel adds nothing.
  void (*scriptMultiChoice)(bool, const QList<int>&) = nullptr;
  // The lookup goes by name, so the pointer's parameter list has to match the library's function.
  ASSERT_TRUE(FindDllFunction(QStringLiteral("Lindorm"), "ScriptMultiChoice", scriptMultiChoice));
  // The numbers are positions among the offered rows: 0 is Client and 1 is Price.
  scriptMultiChoice(true, {0, 1});
  dialog.AddDataField();
  scriptMultiChoice(false, {});
  dialog.AddDataField();
  EXPECT_EQ(rows(dialog.FieldList), QStringList({QStringLiteral("Клиент"), QStringLiteral("Price")}));
  // The last number of each record is the count of rows offered: 4 source fields at first, then 2
  // once Client and Price are listed.
  EXPECT_EQ(chooserCalls(),
            QStringList({QStringLiteral("MultiChoiceCommonNom ReadOnly=True\r\nFreeDataSet=True\r\nAddTag1=0|"
                                        "Избор на полета|273|4"),
                         QStringLiteral("MultiChoiceCommonNom ReadOnly=True\r\nFreeDataSet=True\r\nAddTag1=0|"
                                        "Избор на полета|273|2")}));
  // The last added row is selected, and the cancelled second pick leaves that selection alone.
  EXPECT_EQ(selectedRow(dialog.FieldList), 1);
  EXPECT_TRUE(dialog.btnOK->isEnabled());

  // A calculated field: the name box refuses "1" first and "[" anywhere.
  ScriptedAnswers::push(mrOk);
  // One answer for each refused character, "1" and "[". They are queued beforehand because the
  // messages come up while the keys are being typed.
  ScriptedAnswers::push(mrOk);
  QString firstTry, secondTry;
  // Starts as true so that the later check fails if the handler never gets as far as setting it.
  bool saveEnabledEarly = true;
  // The handler must be in place before the form opens, because AddCalculatedField does not return
  // until the form is closed. For the same reason it can capture the locals by reference.
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* form = qobject_cast<TAddForm*>(w);
    // A failure here leaves only the handler, not the test around it.
    ASSERT_NE(form, nullptr);
    // Typed key by key, so the refusal works on single characters: "1" is dropped while "abc" goes
    // in, rather than the whole text being turned down.
    QTest::keyClicks(form->EditName, QStringLiteral("1abc"));
    firstTry = form->EditName->text();
    form->EditName->clear();
    QTest::keyClicks(form->EditName, QStringLiteral("a[b"));
    secondTry = form->EditName->text();
    form->EditName->clear();
    QTest::keyClicks(form->EditName, QStringLiteral("Gross"));
    form->EditLabel->setText(QStringLiteral("Бруто"));
    saveEnabledEarly = form->btnSave->isEnabled(); // no type yet
    // The enumerator serves as the row number, so the order of the combo box has to match the
    // order of the type constants.
    form->ComboType->setCurrentIndex(fctFloat);
    QTest::mouseClick(form->btnSave, Qt::LeftButton);
  });
  dialog.AddCalculatedField();
  EXPECT_EQ(firstTry, QStringLiteral("abc"));
  EXPECT_EQ(secondTry, QStringLiteral("ab"));
  EXPECT_FALSE(saveEnabledEarly);
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList({CalculatedNameCharsMessage(), CalculatedNameCharsMessage()}));
  // The list shows the label "Бруто"; the physical name Gross appears among the values instead.
  EXPECT_EQ(rows(dialog.FieldList),
            QStringList({QStringLiteral("Клиент"), QStringLiteral("Price"), QStringLiteral("Бруто")}));
  EXPECT_EQ(selectedRow(dialog.FieldList), 2);
  // The row numbers used below rest on this order: 3 is the formula, and 4 to 6 are the
  // information rows. The width starts at 10, while format and formula start empty.
  EXPECT_EQ(shown(dialog.ValueList),
            QStringList({QStringLiteral("Потребителско име=Бруто"), QStringLiteral("Ширина=10"),
                         QStringLiteral("Формат="), QStringLiteral("Формула="), QStringLiteral("Физическо име=Gross"),
                         QStringLiteral("Тип=Дробно число"), QStringLiteral("Вид=Изчислимо")}));
  // Information rows: red, the value on light brown, read-only.
  QTableWidgetItem* info = dialog.ValueList->item(6, 1);
  EXPECT_EQ(info->background().color(), QColor(250, 230, 170));
  EXPECT_EQ(info->foreground().color(), QColor(Qt::red));
  EXPECT_FALSE(info->flags() & Qt::ItemIsEditable);
  EXPECT_FALSE(dialog.ValueList->item(3, 1)->flags() & Qt::ItemIsEditable); // the formula row

  // The formula through the ellipsis of "Формула".
  QString translated;
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* form = qobject_cast<TEditFormula*>(w);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->btnOK->isEnabled());
    form->Memo->setPlainText(QStringLiteral("F.Price * P.Rate"));
    // Read while the form is still open, since the test has no hold on it after the click on OK.
    translated = form->TranslatedText();
    EXPECT_TRUE(form->btnOK->isEnabled());
    QTest::mouseClick(form->btnOK, Qt::LeftButton);
  });
  auto* ellipsis = dialog.ValueList->findChild<QToolButton*>(QStringLiteral("FormulaButton"));
  ASSERT_NE(ellipsis, nullptr);
  // Returns after the formula editor has closed, so the entry can be checked straight away.
  QTest::mouseClick(ellipsis, Qt::LeftButton);
  EXPECT_EQ(dialog.Data.entry(2)->formula, QStringList({QStringLiteral("F.Price * P.Rate")}));
  EXPECT_TRUE(translated.contains(QStringLiteral("Ставка"))) << translated.toStdString();

  // Dragged onto the first row: it becomes the first field.
  dialog.FieldList->DragDrop(dialog.FieldList, dialog.FieldList->topLevelItem(0));
  // The dragged row is the selected one, Gross at row 2, still selected since it was added. It
  // lands before the target and pushes the other two down.
  EXPECT_EQ(rows(dialog.FieldList),
            QStringList({QStringLiteral("Бруто"), QStringLiteral("Клиент"), QStringLiteral("Price")}));

  // Deleting the last row selects the new last row.
  dialog.FieldList->clearSelection();
  // Selecting a row adds to the selection, so it was cleared first; otherwise the delete would
  // take Gross as well as Price.
  dialog.FieldList->topLevelItem(2)->setSelected(true);
  // Also empties the record of answered questions, so the check below sees the delete question
  // alone and not the two earlier messages.
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrYes);
  dialog.DeleteSelected();
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Желаете ли да изтриете избраните полета?")});
  EXPECT_EQ(rows(dialog.FieldList), QStringList({QStringLiteral("Бруто"), QStringLiteral("Клиент")}));
  EXPECT_EQ(selectedRow(dialog.FieldList), 1);

  // OK writes the list in its order.
  dialog.EditName->setText(QStringLiteral("Стъпка"));
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Each kind of field writes its own properties: the float one has a DisplayFormat, written even
  // when empty, and no Size, while the text one has a Size and no format. Gross comes first
  // because of the drag.
  EXPECT_EQ(dialog.Settings.toStdString(),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                           "<Fields OperationIdx=\"1\" DisplayName=\"Стъпка\" Version=\"2\">"
                           "<Gross Kind=\"2\" Type=\"1\" DisplayLabel=\"Бруто\">"
                           "<Propertys DisplayLabel=\"Бруто\" DisplayWidth=\"10\" DisplayFormat=\"\"/>"
                           "<Formula><Line0 Text=\"F.Price * P.Rate\"/></Formula></Gross>"
                           "<Client Kind=\"1\"><Propertys DisplayLabel=\"Клиент\" DisplayWidth=\"40\" Size=\"40\"/>"
                           "</Client></Fields>\n")
                .toStdString());
}

TEST_F(FieldsSettingsDialog, MenuEnablingAndSelection)
{
  MemDataSet s;
  makeSource(s);
  TFieldsSettings dialog(&s, nullptr, 0);
  dialog.LoadSettings(twoEntries);
  dialog.show();
  EXPECT_EQ(selectedRow(dialog.FieldList), 0); // the first row when shown
  // Called by hand before each look at the actions, so the checks do not depend on when the event
  // loop would refresh them.
  dialog.UpdateActions();
  EXPECT_FALSE(dialog.actEditCalc->isEnabled()); // a kept entry
  EXPECT_TRUE(dialog.actDelete->isEnabled());
  EXPECT_TRUE(dialog.actFind->isEnabled());
  EXPECT_EQ(dialog.actAddData->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Insert));
  EXPECT_EQ(dialog.actAddCalc->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
  EXPECT_EQ(dialog.actEditCalc->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
  EXPECT_EQ(dialog.actDelete->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
  EXPECT_EQ(dialog.actFindNext->shortcut(), QKeySequence(Qt::Key_F3));

  // Row 0 stays selected, so two rows are now chosen. Values belong to a single entry, hence the
  // empty value list and the disabled edit action.
  dialog.FieldList->topLevelItem(1)->setSelected(true); // two rows
  dialog.UpdateActions();
  EXPECT_EQ(dialog.ValueList->rowCount(), 0);
  EXPECT_FALSE(dialog.actEditCalc->isEnabled());

  // Leaves just row 1, the calculated Gross, which is the case where editing is allowed.
  dialog.FieldList->topLevelItem(0)->setSelected(false);
  dialog.UpdateActions();
  EXPECT_TRUE(dialog.actEditCalc->isEnabled());

  // A name a source field has: the clash message, nothing added.
  ScriptedAnswers::push(mrOk);
  ModalDriver::onNextModal([](QWidget* w) {
    auto* form = qobject_cast<TAddForm*>(w);
    // Typed in lower case while the source field is "Qty": the name check ignores case, and the
    // message quotes the name as typed.
    QTest::keyClicks(form->EditName, QStringLiteral("qty"));
    form->EditLabel->setText(QStringLiteral("Брой"));
    form->ComboType->setCurrentIndex(fctInteger);
    QTest::mouseClick(form->btnSave, Qt::LeftButton);
  });
  dialog.AddCalculatedField();
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Съшествува поле с физическо име \"qty\"!")});
  EXPECT_EQ(dialog.FieldList->topLevelItemCount(), 2);
  // A refused addition does not count as a change.
  EXPECT_FALSE(dialog.btnOK->isEnabled());
}

TEST_F(FieldsSettingsDialog, DeletingSeveralRowsAsksFirst)
{
  MemDataSet s;
  makeSource(s);
  // Each answer gets a dialog of its own, because a confirmed delete would leave nothing for
  // another round.
  for (const int answer : {int(mrNo), int(mrYes)}) {
    TFieldsSettings dialog(&s, nullptr, 0);
    dialog.LoadSettings(twoEntries);
    dialog.show();
    dialog.FieldList->selectAll();
    ScriptedAnswers::push(answer);
    dialog.DeleteSelected();
    const int left = answer == mrYes ? 0 : 2;
    EXPECT_EQ(dialog.FieldList->topLevelItemCount(), left) << answer;
    EXPECT_EQ(dialog.Data.count(), left) << answer;
    // After Yes the list is empty and OK is enabled all the same: it follows the change, not the
    // number of entries.
    EXPECT_EQ(dialog.btnOK->isEnabled(), answer == mrYes) << answer;
    if (answer == mrYes) {
      EXPECT_EQ(dialog.ValueList->rowCount(), 0);
      // The deleted calculated field's name is free again.
      EXPECT_FALSE(dialog.Data.NameIsTaken(QStringLiteral("Gross")));
    }
  }
}

TEST_F(FieldsSettingsDialog, AValueChangedAndChangedBackIsNoChange)
{
  MemDataSet s;
  makeSource(s);
  TFieldsSettings dialog(&s, nullptr, 0);
  dialog.LoadSettings(twoEntries);
  dialog.show();
  // Fatal on purpose, as the steps below write to row 1 and mean something only if that is the
  // width.
  ASSERT_EQ(dialog.ValueList->item(1, 0)->text(), QStringLiteral("Ширина"));
  dialog.ValueList->item(1, 1)->setText(QStringLiteral("41"));
  EXPECT_TRUE(dialog.btnOK->isEnabled());
  // The width goes 40, 41, 40. OK is disabled again because the state is compared with what was
  // loaded, not merely marked as touched.
  dialog.ValueList->item(1, 1)->setText(QStringLiteral("40"));
  EXPECT_FALSE(dialog.btnOK->isEnabled());

  // A value changed in an entry that is then left stays a change.
  dialog.ValueList->item(1, 1)->setText(QStringLiteral("44"));
  dialog.FieldList->clearSelection();
  dialog.FieldList->topLevelItem(1)->setSelected(true);
  EXPECT_TRUE(dialog.btnOK->isEnabled());
  // The 44 was stored in entry 0, so it survives after the value list has moved on to entry 1.
  EXPECT_EQ(dialog.Data.entry(0)->property(FieldsCaptions::Width), QStringLiteral("44"));
}

TEST_F(FieldsSettingsDialog, CloseQuestionAfterAChange)
{
  MemDataSet s;
  makeSource(s);
  struct Case {
    int answer;
    bool visibleAfter;
    int result;
  };
  for (const Case c : {Case{mrCancel, true, QDialog::Rejected}, Case{mrNo, false, QDialog::Rejected},
                       Case{mrYes, false, QDialog::Accepted}}) {
    TFieldsSettings dialog(&s, nullptr, 0);
    dialog.LoadSettings(twoEntries);
    dialog.show();
    // Adds to the loaded name "Полета", giving the "Полета!" looked for in the saved text.
    QTest::keyClicks(dialog.EditName, QStringLiteral("!"));
    ScriptedAnswers::clear();
    ScriptedAnswers::push(c.answer);
    // A value that is neither Rejected nor Accepted. A new dialog already reports Rejected, so
    // without this the No case would pass even if closing set no result.
    dialog.setResult(-1);
    dialog.reject();
    EXPECT_EQ(ScriptedAnswers::answered(),
              QStringList{QStringLiteral("Желаете ли да потвърдите направените промени?")});
    EXPECT_EQ(dialog.isVisible(), c.visibleAfter) << c.answer;
    // After Cancel the dialog stays open and has no final result, so that row's expected result is
    // not compared.
    if (!c.visibleAfter) {
      EXPECT_EQ(dialog.result(), c.result) << c.answer;
    }
    // Yes must also save, not just close with Accepted.
    if (c.answer == mrYes) {
      EXPECT_TRUE(dialog.Settings.contains(QStringLiteral("DisplayName=\"Полета!\""))) << dialog.Settings.toStdString();
    }
  }
}

TEST_F(FieldsSettingsDialog, AFloatFieldEditedIntoATextOne)
{
  MemDataSet s, d;
  makeSource(s);
  TFieldsSettings dialog(&s, nullptr, 0);
  dialog.LoadSettings(twoEntries);
  dialog.show();
  dialog.FieldList->clearSelection();
  dialog.FieldList->topLevelItem(1)->setSelected(true);
  ModalDriver::onNextModal([](QWidget* w) {
    auto* form = qobject_cast<TAddForm*>(w);
    EXPECT_EQ(form->EditName->text(), QStringLiteral("Gross"));
    EXPECT_EQ(form->EditLabel->text(), QStringLiteral("Бруто"));
    EXPECT_EQ(form->ComboType->currentIndex(), int(fctFloat));
    form->ComboType->setCurrentIndex(fctText);
    QTest::mouseClick(form->btnSave, Qt::LeftButton);
  });
  dialog.EditCalculatedField();
  EXPECT_EQ(selectedRow(dialog.FieldList), 1);
  // Changing the type swaps the Формат row for an empty Размер row, while the label, the width of
  // 12 and the formula are kept.
  EXPECT_EQ(shown(dialog.ValueList),
            QStringList({QStringLiteral("Потребителско име=Бруто"), QStringLiteral("Ширина=12"),
                         QStringLiteral("Размер="), QStringLiteral("Формула="), QStringLiteral("Физическо име=Gross"),
                         QStringLiteral("Тип=Текст"), QStringLiteral("Вид=Изчислимо")}));
  EXPECT_EQ(dialog.Data.entry(1)->formula, QStringList{QStringLiteral("F.Price * F.Qty")});
  EXPECT_TRUE(dialog.btnOK->isEnabled());
  const QString settings = dialog.SaveSettings();
  // Builds the fields of d from the saved text, which shows what the edited entry means to the
  // operation itself and not just to the dialog.
  FillDataSetBySettings(&s, nullptr, settings, &d, nullptr, true);
  ASSERT_EQ(d.fieldCount(), 2);
  EXPECT_EQ(d.field(1)->dataType(), FieldType::WideString);
  // The size was left empty in the dialog, and the text field then gets 100.
  EXPECT_EQ(d.field(1)->size(), 100);
  EXPECT_EQ(d.field(1)->displayWidth(), 12);
  // The 0.00 of the former float field must not linger after the change of type.
  EXPECT_EQ(d.field(1)->displayFormat, QString());
}

TEST_F(FieldsSettingsDialog, TheExportReturnsFalseAtOnceWithoutChanges)
{
  MemDataSet s;
  makeSource(s);
  QString settings = twoEntries;
  // The function creates the dialog itself, so the test reaches it through the handler and finds
  // its controls by object name.
  ModalDriver::onNextModal([](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Настройка на полета"));
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
  });
  EXPECT_FALSE(DataSetFieldsSettings(&s, nullptr, settings, QStringLiteral("Caption=x")));
  EXPECT_EQ(settings, twoEntries);
  // Cancelling an unchanged dialog closes it without the confirmation question.
  EXPECT_TRUE(ScriptedAnswers::answered().isEmpty());

  // An empty text: OK after typing a name writes a complete element.
  QString empty;
  ModalDriver::onNextModal([](QWidget* w) {
    QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("EditName")), QStringLiteral("Step 1"));
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
  });
  // A name alone is enough to enable OK, and with no entries the element is written with no
  // children.
  EXPECT_TRUE(DataSetFieldsSettings(&s, nullptr, empty, QString()));
  EXPECT_EQ(empty, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                  "<Fields OperationIdx=\"1\" DisplayName=\"Step 1\" Version=\"2\"/>\n"));

  // The characteristics kind must be a number: no dialog opens.
  EXPECT_THROW(DataSetFieldsSettings(&s, nullptr, settings, QStringLiteral("FieldsAddCharacteristicsType=x")),
               EConvertError);
  // The exception leaves the caller's text as it was.
  EXPECT_EQ(settings, twoEntries);
}

} // namespace FieldsSettingsDialogTest

namespace FieldsSettingsDialogTest {

// Lists the top level only, so a submenu counts as one entry under its title. Separators are left
// out because they carry no text to compare.
QStringList menuTexts(const QMenu* menu)
{
  QStringList out;
  for (const QAction* a : menu->actions())
    if (!a->isSeparator())
      out << a->text();
  return out;
}

TEST_F(FieldsSettingsDialog, FormulaEditorMenuAndCodes)
{
  MemDataSet s, p;
  makeSource(s);
  makeParams(p);
  p.field(1)->visible = false; // only visible parameters are offered

  TEditFormula numeric(&s, &p, 1, false);
  EXPECT_EQ(numeric.windowTitle(), QStringLiteral("Редакция на формула"));
  EXPECT_EQ(menuTexts(numeric.PopupMenu),
            QStringList({QStringLiteral("Служебни думи"), QStringLiteral("Полета"), QStringLiteral("Параметри"),
                         QStringLiteral("Словом")}));
  numeric.SetFormula(QStringLiteral("1 + "));
  EXPECT_FALSE(numeric.btnOK->isEnabled());
  // Chosen codes go in at the cursor, so it is moved behind "1 + " first.
  numeric.Memo->moveCursor(QTextCursor::End);
  numeric.ChooseField();
  numeric.Memo->insertPlainText(QStringLiteral(" * "));
  numeric.ChooseParam();
  EXPECT_EQ(numeric.Formula(), QStringLiteral("1 + F.Client * P.Rate"));
  EXPECT_TRUE(numeric.btnOK->isEnabled());
  EXPECT_EQ(chooserCalls(),
            QStringList({QStringLiteral("OneChoiceCommonNom -1|ReadOnly=True\r\nFreeDataSet=True\r\nAddTag1=1|"
                                        "Избор на поле|273|4"),
                         QStringLiteral("OneChoiceCommonNom -1|ReadOnly=True\r\nFreeDataSet=True|"
                                        "Избор на параметри|273|1")}));

  // A text formula: the string functions too, and the codes are closed.
  TEditFormula text(&s, &p, 0, true);
  EXPECT_EQ(menuTexts(text.PopupMenu),
            QStringList({QStringLiteral("Служебни думи"), QStringLiteral("Обработка на низове"),
                         QStringLiteral("Полета"), QStringLiteral("Параметри"), QStringLiteral("Словом")}));
  text.ChooseField();
  text.Memo->insertPlainText(QStringLiteral(" / "));
  text.ChooseParam();
  // The same two picks as in the numeric editor, but here each code also ends with its own letter,
  // F for fields and P for parameters.
  EXPECT_EQ(text.Formula(), QStringLiteral("F.Client.F / P.Rate.P"));
  // The pairs show what the translation draws on: the label where there is one, otherwise the
  // name, as with Price. Town is missing because it was hidden above.
  EXPECT_EQ(text.TranslatedText(), TranslateFormula(text.Formula(), {QStringLiteral("F.Client.F=Клиент"),
                                                                     QStringLiteral("F.Price.F=Price"),
                                                                     QStringLiteral("F.Qty.F=Qty"),
                                                                     QStringLiteral("F.Born.F=Born"),
                                                                     QStringLiteral("P.Rate.P=Ставка")}));

  // Closing after a change asks; No discards.
  ScriptedAnswers::push(mrNo);
  text.show();
  text.reject();
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Желаете ли да потвърдите направените промени?")});
  EXPECT_EQ(text.result(), QDialog::Rejected);
}

} // namespace FieldsSettingsDialogTest
