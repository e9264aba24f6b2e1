// The Menu element, the menu path fields, the choice form and the menu
// dialog, offscreen; the report editor is the runner's stand-in (Wenlo).
#include "MenuChoiceForm.h"
#include "MenuSetData.h"
#include "MenuSettingsDialog.h"

#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QorException.h"
#include "QorListView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

namespace MenuSettingsTest {

// With HARVANE_SAMPLE_REPORTS_DIR set to a folder, a picture of the window
// is left there (under Xvfb with QT_QPA_PLATFORM=xcb, as a user sees it).
void leavePicture(QWidget& window, const QString& name)
{
  // An unset variable and an empty one both give an empty array, so an ordinary run returns here
  // without showing the window.
  const QByteArray dir = qgetenv("HARVANE_SAMPLE_REPORTS_DIR");
  if (dir.isEmpty())
    return;
  ModalDriver::PlatformLimitWarningsAllowed platform;
  window.show();
  // show() leaves events waiting that have to run before the grab. The window stays shown on
  // return, so callers check its geometry in that state.
  QApplication::processEvents();
  window.grab().save(QString::fromUtf8(dir) + QLatin1Char('/') + name);
}

TEST(MenuSetData, ReadsItemsUpToTheFirstOtherChildAndWritesThemBackInOrder)
{
  TMenuSetData data;
  // Reading stops at Note: the two Spravka before it become items, the one named Изгубен after it
  // does not, though it has the same tag.
  data.LoadFromXML(QStringLiteral("<Menu OperationIdx=\"10\" DisplayName=\"Справки\" Cycle=\"false\"><MenuItems>"
                                  "<Spravka Name=\"Персонал\"><Sort OperationIdx=\"15\"/></Spravka>"
                                  "<Spravka/><Note/><Spravka Name=\"Изгубен\"/></MenuItems></Menu>"));
  EXPECT_EQ(data.DisplayName, QStringLiteral("Справки"));
  EXPECT_FALSE(data.Cycle);
  ASSERT_EQ(data.Items.size(), 2);
  EXPECT_EQ(data.Items[0].caption, QStringLiteral("Персонал"));
  // An element without Name gets a default caption. It is for display only: the save below writes
  // the bare Spravka back without a Name.
  EXPECT_EQ(data.Items[1].caption, QStringLiteral("Елемент за избор"));
  data.DisplayName = QStringLiteral("Ново");
  data.Cycle = true;
  EXPECT_EQ(data.SaveToXML(), QStringLiteral("<Menu OperationIdx=\"10\" DisplayName=\"Ново\" Cycle=\"True\"><MenuItems>"
                                             "<Spravka Name=\"Персонал\"><Sort OperationIdx=\"15\"/></Spravka>"
                                             "<Spravka/></MenuItems></Menu>"));
  // another root or no text: no items, the defaults
  for (const QString& other : {QStringLiteral("<Sort/>"), QString()}) {
    // The same object is loaded again while it holds two items and the name Ново, so this shows
    // that a load drops the earlier contents instead of adding to them.
    data.LoadFromXML(other);
    EXPECT_TRUE(data.Items.isEmpty());
    EXPECT_TRUE(data.Cycle);
    EXPECT_TRUE(data.DisplayName.isEmpty());
  }
  EXPECT_THROW(data.LoadFromXML(QStringLiteral("<Menu")), EQorException);
}

TEST(MenuSetData, CycleIsReadWithoutLetterCaseOrAsANumber)
{
  // Of these values only the word false in capitals and the number 0 turn the cycle off. An empty
  // value, -1, the unknown word x and a missing attribute all leave it on.
  const QList<std::pair<QString, bool>> cases = {
      {QStringLiteral(" Cycle=\"FALSE\""), false}, {QStringLiteral(" Cycle=\"True\""), true},
      {QStringLiteral(" Cycle=\"0\""), false},     {QStringLiteral(" Cycle=\"-1\""), true},
      {QStringLiteral(" Cycle=\"\""), true},       {QString(), true},
      {QStringLiteral(" Cycle=\"x\""), true}};
  for (const auto& [attribute, cycle] : cases) {
    TMenuSetData data;
    data.LoadFromXML(QStringLiteral("<Menu OperationIdx=\"10\"%1/>").arg(attribute));
    EXPECT_EQ(data.Cycle, cycle) << attribute.toStdString();
  }
}

TEST(MenuSetData, PathFieldsAreSetOnlyOnAnOpenTableWithBothFields)
{
  MemDataSet params;
  params.addField(QStringLiteral("SprMenuFullPathName"), FieldType::WideString, 500);
  params.addField(QStringLiteral("SprMenuName"), FieldType::WideString, 100);
  // closed: untouched
  SetMenuPathFields(&params, QStringLiteral("А"));
  ClearMenuName(&params);
  EXPECT_FALSE(params.active());
  params.open();
  // The table is open but has no row. The first call makes one and the second reuses it, so the
  // count stays 1: the path grows from Персонал to Персонал\Отпуски, joined by a backslash, while
  // the name is replaced.
  SetMenuPathFields(&params, QStringLiteral("Персонал"));
  SetMenuPathFields(&params, QStringLiteral("Отпуски"));
  EXPECT_EQ(params.recordCount(), 1);
  EXPECT_EQ(params.field(0)->asString(), QStringLiteral("Персонал\\Отпуски"));
  EXPECT_EQ(params.field(1)->asString(), QStringLiteral("Отпуски"));
  ClearMenuName(&params);
  EXPECT_EQ(params.field(0)->asString(), QStringLiteral("Персонал\\Отпуски"));
  EXPECT_TRUE(params.field(1)->asString().isEmpty());

  // without the full path only the name is cleared; without fields nothing happens
  MemDataSet nameOnly;
  nameOnly.addField(QStringLiteral("SprMenuName"), FieldType::WideString, 100);
  nameOnly.open();
  nameOnly.append();
  nameOnly.field(0)->setAsString(QStringLiteral("Старо"));
  nameOnly.post();
  SetMenuPathFields(&nameOnly, QStringLiteral("А"));
  EXPECT_EQ(nameOnly.field(0)->asString(), QStringLiteral("Старо"));
  ClearMenuName(&nameOnly);
  EXPECT_TRUE(nameOnly.field(0)->asString().isEmpty());
  MemDataSet none;
  none.addField(QStringLiteral("N"), FieldType::Integer);
  none.open();
  SetMenuPathFields(&none, QStringLiteral("А"));
  ClearMenuName(&none);
  SetMenuPathFields(nullptr, QStringLiteral("А"));
  EXPECT_EQ(none.recordCount(), 0);
}

TEST(MenuSetData, TheEditorGetsTheItemMarkedAsAMenuItem)
{
  EXPECT_EQ(MenuItemForEditor({QStringLiteral("Нов"), QString()}),
            QStringLiteral("<Spravka Name=\"Нов\" DetailSprFromMenu=\"True\"/>"));
  EXPECT_EQ(MenuItemForEditor({QStringLiteral("А"), QStringLiteral("<Spravka Name=\"А\"><Sort/></Spravka>")}),
            QStringLiteral("<Spravka Name=\"А\" DetailSprFromMenu=\"True\"><Sort/></Spravka>"));
  EXPECT_EQ(MenuExitCaption(QString()), QStringLiteral("Изход от \"\""));
}

// Fixture for the form's tests. Its guard is made before each test body and lives until after it,
// so it covers the forms that the body shows.
class MenuChoiceForm : public ::testing::Test {
protected:
  ModalDriver::PlatformLimitWarningsAllowed allowed_;
};

TEST_F(MenuChoiceForm, SizesToItsChoicesAndPlacesTheButtonsAroundTheMiddle)
{
  TMenuChoiceForm form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Меню за избор"));
  for (const char* caption : {"Персонал", "Отпуски", "Изход"})
    form.AddChoice(QString::fromUtf8(caption));
  // Fitting comes after the last AddChoice, because the height and the width are worked out from
  // the choices present.
  form.FitToChoices(true);
  leavePicture(form, QStringLiteral("menu-choice.png"));
  EXPECT_EQ(form.height(), 40 + 3 * 20 + 50);
  EXPECT_EQ(form.width(), 321);
  EXPECT_TRUE(form.Buttons[0]->isChecked());
  // The third choice lies two rows of 20 below 10, so its top is 10 + 2 * 20 = 50.
  EXPECT_EQ(form.Buttons[2]->geometry().topLeft(), QPoint(10, 50));
  // 321 / 2 is 160 in whole numbers, so OK ends at 135 and Cancel starts at 185. QRect::right() is
  // one less than x plus width, hence the + 1.
  EXPECT_EQ(form.btnOK->geometry().right() + 1, 321 / 2 - 25);
  EXPECT_EQ(form.btnCancel->x(), 321 / 2 + 25);

  // a long caption widens the form to the choice + 25
  TMenuChoiceForm wide;
  QRadioButton* longChoice = wide.AddChoice(QString(80, QLatin1Char('W')));
  wide.FitToChoices(true);
  // Makes sure the caption really is wider than the designed 321; otherwise the next check would
  // say nothing about widening.
  EXPECT_GT(longChoice->width(), 321);
  EXPECT_EQ(wide.width(), longChoice->width() + 25);
  // the saved positions keep the designed width
  TMenuChoiceForm positions;
  // The width is handed over here instead of coming from the caption, so the same 80 letters now
  // give a choice of 321 - 35 = 286.
  positions.AddChoice(QString(80, QLatin1Char('W')), positions.PositionChoiceWidth());
  positions.FitToChoices(false);
  EXPECT_EQ(positions.width(), 321);
  EXPECT_EQ(positions.Buttons[0]->width(), 321 - 35);
}

TEST_F(MenuChoiceForm, ADoubleClickOnAChoiceConfirmsIt)
{
  TMenuChoiceForm form;
  for (const char* caption : {"А", "Б", "В"})
    form.AddChoice(QString::fromUtf8(caption));
  form.FitToChoices(true);
  ModalDriver::onNextModal([&form](QWidget*) {
    QRadioButton* b = form.Buttons[1];
    // A lone double click is sent with no press before it, so both the check mark and the
    // acceptance must come from handling this event. The point (3, 3) is inside the button and is
    // given in its own and in screen coordinates.
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(3, 3), b->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b, &click);
  });
  EXPECT_EQ(form.exec(), QDialog::Accepted);
  EXPECT_EQ(form.CheckedIndex(), 1);
}

// The report editor's stand-in stays loaded for the test, so its records last.
class MenuSettingsDialog : public ::testing::Test {
protected:
  // The folder must be set before the lookups, which search it for Wenlo. A failed ASSERT here
  // skips the test body, so the bodies can call both pointers without checking them.
  void SetUp() override
  {
    SetLibraryFolder(QStringLiteral(HARVANE_TESTLIB_DIR));
    ASSERT_TRUE(FindDllFunction(QStringLiteral("Wenlo"), "TestLibCalls", calls_));
    ASSERT_TRUE(FindDllFunction(QStringLiteral("Wenlo"), "TestWenloEditorAnswer", answer_));
    // Calls left by an earlier test would break the checks that compare the whole list or its
    // first entry.
    calls_()->clear();
    answer_(QString());
    ScriptedAnswers::clear();
    source_.addField(QStringLiteral("Name"), FieldType::WideString, 20);
    source_.open();
    params_.addField(QStringLiteral("N"), FieldType::Integer);
    params_.open();
  }
  void TearDown() override
  {
    answer_(QString());
    SetLibraryFolder(QString());
    ScriptedAnswers::clear();
  }
  static QStringList captions(const TQorListView* list)
  {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      out << list->topLevelItem(i)->text(0);
    return out;
  }
  // Makes rows the whole selection; an empty list just clears it. Each row must exist, because
  // topLevelItem gives null outside the list.
  static void select(TQorListView* list, const QList<int>& rows)
  {
    list->clearSelection();
    for (int r : rows)
      list->topLevelItem(r)->setSelected(true);
  }

  QStringList* (*calls_)() = nullptr;
  void (*answer_)(const QString&) = nullptr;
  MemDataSet source_, params_;
  ModalDriver::PlatformLimitWarningsAllowed allowed_;
};

TEST_F(MenuSettingsDialog, AddingAsksANameAndOpensTheEditorAtOnce)
{
  TMenuSettings dialog(&source_, &params_);
  dialog.LoadSettings(QString());
  EXPECT_TRUE(dialog.cbCycle->isChecked());
  EXPECT_FALSE(dialog.Modified());
  EXPECT_TRUE(dialog.ListItems->isHeaderHidden());
  EXPECT_EQ(dialog.ListItems->selectionMode(), QAbstractItemView::ExtendedSelection);
  // Set in advance, because AddItem goes from the name prompt straight into the editor.
  answer_(QStringLiteral("<Spravka Name=\"Персонал\"><Sort OperationIdx=\"15\"/></Spravka>"));
  QString caption, prompt;
  ModalDriver::onNextModal([&](QWidget* w) {
    caption = w->windowTitle();
    prompt = w->findChild<QLabel*>(QStringLiteral("Prompt"))->text();
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("Edit"))->text(), QStringLiteral("Елемент за избор"));
    w->findChild<QLineEdit*>(QStringLiteral("Edit"))->setText(QStringLiteral("Персонал"));
    w->findChild<QPushButton*>(QStringLiteral("OK"))->click();
  });
  dialog.AddItem();
  EXPECT_EQ(caption, QStringLiteral("Добавяне \"Елемент за избор\""));
  EXPECT_EQ(prompt, QStringLiteral("Наименование"));
  EXPECT_EQ(*calls_(), (QStringList{QStringLiteral("DescribeSpr 0 0 <Spravka Name=\"Персонал\" DetailSprFromMenu=\"True\"/>"),
                                    QStringLiteral("saved true")}));
  EXPECT_TRUE(dialog.Modified());
  EXPECT_EQ(TMenuSettings::Definition(dialog.ListItems->topLevelItem(0)),
            QStringLiteral("<Spravka Name=\"Персонал\"><Sort OperationIdx=\"15\"/></Spravka>"));
  EXPECT_TRUE(dialog.ListItems->topLevelItem(0)->isSelected());

  // a cancelled editor keeps the new item with its bare definition
  answer_(QString());
  ScriptedAnswers::pushText(QStringLiteral("Отпуски"));
  dialog.AddItem();
  EXPECT_EQ(captions(dialog.ListItems), (QStringList{QStringLiteral("Персонал"), QStringLiteral("Отпуски")}));
  // The mark sent to the editor is not kept: the stored definition has Name only.
  EXPECT_EQ(TMenuSettings::Definition(dialog.ListItems->topLevelItem(1)), QStringLiteral("<Spravka Name=\"Отпуски\"/>"));
  // a cancelled name adds nothing
  ScriptedAnswers::push(mrCancel);
  dialog.AddItem();
  EXPECT_EQ(dialog.ListItems->topLevelItemCount(), 2);
}

// The steps build on each other, so a new one must fit the list left by the one before: А, Б, В
// becomes Първо, Б, В, Копие на Първо, then loses its middle two, then swaps the remaining pair.
TEST_F(MenuSettingsDialog, RenamesCopiesEditsDeletesAndReordersItemsAndWritesTheElement)
{
  TMenuSettings dialog(&source_, &params_);
  dialog.LoadSettings(QStringLiteral("<Menu OperationIdx=\"10\" DisplayName=\"Меню\" Cycle=\"False\"><MenuItems>"
                                     "<Spravka Name=\"А\"><Sort/></Spravka><Spravka Name=\"Б\"/><Spravka Name=\"В\"/>"
                                     "</MenuItems></Menu>"));
  EXPECT_EQ(dialog.EditName->text(), QStringLiteral("Меню"));
  EXPECT_FALSE(dialog.cbCycle->isChecked());
  EXPECT_TRUE(dialog.btnOK->isEnabled());
  leavePicture(dialog, QStringLiteral("menu-settings.png"));

  // the menu's entries follow the selection
  select(dialog.ListItems, {});
  dialog.UpdateActions();
  EXPECT_FALSE(dialog.actDelete->isEnabled());
  EXPECT_FALSE(dialog.actEdit->isEnabled());
  EXPECT_TRUE(dialog.actAdd->isEnabled());
  // No update is called here: changing the selection has to refresh the actions itself. Two rows
  // allow deleting but not renaming or copying, which take a single item.
  select(dialog.ListItems, {0, 1});
  EXPECT_TRUE(dialog.actDelete->isEnabled());
  EXPECT_FALSE(dialog.actRename->isEnabled());
  EXPECT_FALSE(dialog.actCopy->isEnabled());
  EXPECT_EQ(dialog.actDelete->shortcut(), QKeySequence(Qt::Key_Delete));
  ASSERT_TRUE(dialog.ListItems->ExecuteShortKeys(Qt::Key_A, Qt::ControlModifier));
  EXPECT_EQ(dialog.ListItems->SelectedInOrder().size(), 3);

  select(dialog.ListItems, {0});
  // The rename asks for a name, the copy asks nothing, so one queued answer serves both. The copy
  // goes to the end and differs from its source only in Name.
  ScriptedAnswers::pushText(QStringLiteral("Първо"));
  dialog.RenameItem();
  dialog.CopyItem();
  EXPECT_EQ(captions(dialog.ListItems), (QStringList{QStringLiteral("Първо"), QStringLiteral("Б"), QStringLiteral("В"),
                                                     QStringLiteral("Копие на Първо")}));
  EXPECT_EQ(TMenuSettings::Definition(dialog.ListItems->topLevelItem(3)),
            QStringLiteral("<Spravka Name=\"Копие на Първо\"><Sort/></Spravka>"));
  // the editor opens the selected item marked, its answer replaces the definition
  answer_(QStringLiteral("<Spravka Name=\"Първо\"><Filter/></Spravka>"));
  // Copying left Първо selected, so the editor opens the original and not the copy.
  dialog.EditItem();
  EXPECT_EQ(calls_()->value(0),
            QStringLiteral("DescribeSpr 0 0 <Spravka Name=\"Първо\" DetailSprFromMenu=\"True\"><Sort/></Spravka>"));

  // delete after the question: No keeps, Yes removes
  select(dialog.ListItems, {1, 2});
  ScriptedAnswers::push(mrNo);
  dialog.DeleteItems();
  EXPECT_EQ(dialog.ListItems->topLevelItemCount(), 4);
  ScriptedAnswers::push(mrYes);
  dialog.DeleteItems();
  EXPECT_EQ(ScriptedAnswers::answered().value(1),
            QStringLiteral("Сигурни ли сте, че желаете да изтриете маркираните елементи?"));
  EXPECT_EQ(captions(dialog.ListItems), (QStringList{QStringLiteral("Първо"), QStringLiteral("Копие на Първо")}));

  // drag the copy before the first
  select(dialog.ListItems, {1});
  // Dropping on a row inserts the dragged item before it, so row 1 lands in front of row 0.
  dialog.ListItems->DragDrop(dialog.ListItems, dialog.ListItems->topLevelItem(0));
  EXPECT_EQ(captions(dialog.ListItems), (QStringList{QStringLiteral("Копие на Първо"), QStringLiteral("Първо")}));

  dialog.EditName->setText(QStringLiteral("Избор"));
  dialog.cbCycle->setChecked(true);
  EXPECT_EQ(dialog.SaveSettings(),
            QStringLiteral("<Menu OperationIdx=\"10\" DisplayName=\"Избор\" Cycle=\"True\"><MenuItems>"
                           "<Spravka Name=\"Копие на Първо\"><Sort/></Spravka>"
                           "<Spravka Name=\"Първо\"><Filter/></Spravka></MenuItems></Menu>"));
}

TEST_F(MenuSettingsDialog, ClosingAfterAChangeAsksWhetherToSave)
{
  // result is -1 where the dialog stays open: it has no outcome to compare then, and the check
  // below is passed over.
  struct Case {
    int answer;
    bool visible;
    int result;
  };
  for (const Case& c : {Case{mrYes, false, QDialog::Accepted}, Case{mrNo, false, QDialog::Rejected},
                        Case{mrCancel, true, -1}}) {
    TMenuSettings dialog(&source_, &params_);
    dialog.LoadSettings(QString());
    dialog.show();
    ScriptedAnswers::clear();
    dialog.cbCycle->click();
    // Queued before the click, since the question is asked and answered inside it.
    ScriptedAnswers::push(c.answer);
    dialog.btnCancel->click();
    EXPECT_EQ(ScriptedAnswers::answered(), (QStringList{QStringLiteral("Желаете ли да запишете направените промени?")}));
    EXPECT_EQ(dialog.isVisible(), c.visible);
    if (c.result >= 0) {
      EXPECT_EQ(dialog.result(), c.result);
    }
  }
  // unchanged: closes without asking
  TMenuSettings quiet(&source_, &params_);
  quiet.LoadSettings(QString());
  quiet.show();
  ScriptedAnswers::clear();
  quiet.btnCancel->click();
  // No answer is queued, and the empty list proves that no question came up.
  EXPECT_TRUE(ScriptedAnswers::answered().isEmpty());
  EXPECT_FALSE(quiet.isVisible());
}

} // namespace MenuSettingsTest
