/*
 * Drives the frame and dialogs around the table editor as a user would, through actions, modal
 * windows and confirmation questions. Each dialog handler or answer is queued before the action
 * that needs it, because a modal dialog blocks inside trigger(). The long test is one continuous
 * session: every step builds on the columns left by the step before, up to saving the table and
 * loading it into a second frame. Shorter tests cover the format key rule, the default format and
 * the grid's column buttons.
 */
#include "FrFixTableU.h"

#include "GlobalUMessages.h"
#include "ModalDriver.h"
#include "QorDBGrid.h"
#include "TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace FrFixTableTest {

template <typename T> T* child(QWidget* w, const char* name) { return w->findChild<T*>(QLatin1String(name)); }

TEST(FixTField, FormatKeysFollowTheirRules)
{
  // The text is what the edit holds before the key. A zero is refused only when the text starts
  // with "0" and has no point yet; a point needs some text before it and may occur once; backspace
  // always passes in these cases.
  const struct {
    const char* text;
    char key;
    bool accepted;
  } cases[] = {
      {"", '0', true},      // no "0" yet
      {"#", '0', true},     // the first "0" will not be the first character
      {"0", '0', false},    // no "." and the text starts with "0"
      {"0.", '0', true},    {"0.0", '0', true},  {"0", '.', true}, {"", '.', false}, {"0.0", '.', false},
      {"0.00", '\b', true}, {"0", '1', false},   {"0", 'a', false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TFixTField::FormatKeyAccepted(QLatin1String(c.text), QLatin1Char(c.key)), c.accepted)
        << c.text << " + " << c.key;
}

TEST(FixTField, ARealTypeWithoutFormatTakesTwoDecimals)
{
  TFixTField dialog(nullptr, false);
  dialog.SetValues({});
  // The combo index equals the column type value, so the enumerator selects the entry directly.
  dialog.Type->setCurrentIndex(fctReal);
  EXPECT_EQ(dialog.Format->text(), "0.00");
  dialog.Format->setText(QStringLiteral("0.0"));
  // Leaving the real type and coming back must not overwrite a format already entered; "0.00" is
  // filled in only when the format is empty.
  dialog.Type->setCurrentIndex(fctText);
  dialog.Type->setCurrentIndex(fctReal);
  EXPECT_EQ(dialog.Format->text(), "0.0");
  // The dialog was created with false, the mode without a choice of place. isHidden() tells an
  // explicit hide even though the dialog is never shown, where isVisible() would be false in any
  // case.
  EXPECT_TRUE(dialog.PlaceList->isHidden());
}

TEST(FrFixTable, AWalkThroughTheToolBar)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  TFrFixTable frame;
  frame.resize(600, 400);
  frame.show();
  EXPECT_FALSE(frame.Grid->KeyOptions() & KeyOpt(dgkF10));
  std::vector<bool> modified;
  frame.OnModify = [&](bool on) { modified.push_back(on); };

  // Commands on a closed table do nothing.
  frame.ActAddField->trigger();
  frame.ActSave->trigger();
  EXPECT_FALSE(frame.Editor.IsOpen());

  // Registered before the trigger, which returns only after the dialog closes. A failed ASSERT
  // inside the handler leaves just the handler, not the test.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TFixTNew*>(w);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->ColumnCount->value(), 4);
    dialog->ColumnCount->setValue(3);
    dialog->RowCount->setValue(2);
    dialog->accept();
  });
  frame.ActNew->trigger();
  ASSERT_EQ(frame.Editor.Data.fieldNames(), (QStringList{"f1", "f2", "f3"}));
  EXPECT_EQ(frame.Editor.Data.recordCount(), 2);
  // The grid follows the editor's data set, so its columns appear without a separate call from the
  // test.
  EXPECT_EQ(frame.Grid->ColumnCount(), 3);
  ASSERT_FALSE(modified.empty());
  EXPECT_TRUE(modified.back());

  // A column before the second one.
  frame.Grid->SetSelectedColumn(frame.Grid->FindColumnByName(QStringLiteral("f2")));
  ModalDriver::onNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TFixTField*>(w);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Добавяне на поле");
    EXPECT_EQ(dialog->FieldName->text(), "f4");
    EXPECT_TRUE(dialog->FieldName->isReadOnly());
    EXPECT_EQ(dialog->PlaceList->currentText(), "В края на таблицата");
    dialog->Caption->setText(QStringLiteral("Сума"));
    dialog->Type->setCurrentIndex(fctReal);
    // Before the current column means before f2, selected above, so f4 lands at index 1.
    dialog->PlaceList->setCurrentIndex(TFixTField::BeforeCurrent);
    dialog->accept();
  });
  frame.ActAddField->trigger();
  EXPECT_EQ(frame.Editor.Data.fieldNames(), (QStringList{"f1", "f4", "f2", "f3"}));
  EXPECT_EQ(frame.Grid->ColumnCount(), 4);

  // Its settings.
  frame.Grid->SetSelectedColumn(frame.Grid->FindColumnByName(QStringLiteral("f4")));
  ModalDriver::onNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TFixTField*>(w);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Настройка на поле");
    EXPECT_EQ(dialog->Caption->text(), "Сума");
    // This format was never typed: choosing the real type in the previous dialog filled it in, and
    // it was stored with the column.
    EXPECT_EQ(dialog->Format->text(), "0.00");
    dialog->Caption->setText(QStringLiteral("Цена"));
    dialog->accept();
  });
  frame.ActFieldSettings->trigger();
  EXPECT_EQ(frame.Editor.Data.findField(QStringLiteral("f4"))->displayLabel(), "Цена");

  // Delete the third column after the confirmation; "No" keeps it.
  frame.Grid->SetSelectedColumn(frame.Grid->FindColumnByName(QStringLiteral("f3")));
  // The answer is queued for the confirmation that the delete action asks.
  ScriptedAnswers::push(mrNo);
  frame.ActDeleteField->trigger();
  EXPECT_EQ(frame.Editor.Data.fieldCount(), 4);
  // Selects f3 again, so the second attempt does not depend on what the refused one left selected.
  frame.Grid->SetSelectedColumn(frame.Grid->FindColumnByName(QStringLiteral("f3")));
  ScriptedAnswers::push(mrYes);
  frame.ActDeleteField->trigger();
  EXPECT_EQ(frame.Editor.Data.fieldNames(), (QStringList{"f1", "f4", "f2"}));

  frame.Editor.Data.first();
  frame.Editor.Data.edit();
  frame.Editor.Data.fieldByName(QStringLiteral("f4"))->setAsString(QStringLiteral("1.5"));
  frame.Editor.Data.post();

  const QString file = TestSupport::newTempFolder() + QStringLiteral("/fixed.xml");
  // Replaces the file dialog, so the save here and the load below meet at the same path.
  frame.AskFileName = [&](QWidget*, bool) { return file; };
  frame.ActSave->trigger();

  // A new frame has no open table, so its first load needs no confirmation.
  TFrFixTable other;
  other.AskFileName = [&](QWidget*, bool) { return file; };
  other.ActLoad->trigger();
  EXPECT_EQ(other.Editor.Data.fieldNames(), (QStringList{"f1", "f4", "f2"}));
  EXPECT_EQ(other.Editor.Data.findField(QStringLiteral("f4"))->displayLabel(), "Цена");
  EXPECT_EQ(other.Editor.Data.findField(QStringLiteral("f4"))->asString(), "1.5");
  // f3 is gone and f4 is now the highest, so the number stays 4 although only three columns
  // remain.
  EXPECT_EQ(other.Editor.LastColumnID, 4);
  EXPECT_EQ(other.Grid->ColumnCount(), 3);

  // Loading over an open table asks first; "No" keeps the table.
  ScriptedAnswers::push(mrNo);
  other.AskFileName = [](QWidget*, bool) -> QString {
    // ADD_FAILURE is used because the lambda returns a string; the fatal gtest macros need a void
    // function.
    ADD_FAILURE() << "no file dialog after No";
    return QString();
  };
  other.ActLoad->trigger();
  EXPECT_EQ(other.Editor.Data.fieldCount(), 3);
  // An empty queue proves that the question was asked and took the "No".
  EXPECT_FALSE(ScriptedAnswers::hasAnswer());
}

TEST(FrFixTable, ColumnEditButtonsGiveEveryColumnAnEllipsis)
{
  TFrFixTable frame;
  frame.Editor.NewTable(2, 1);
  frame.SetColumnEditButtons(true);
  for (const GridColumn& c : frame.Grid->Columns())
    EXPECT_EQ(c.buttonStyle, GridColumn::ButtonStyle::Ellipsis);
  // The setting has to outlast a change of structure: a column added after the buttons were
  // switched on gets one too.
  frame.Editor.AddNewField(frame.Editor.NewFieldValues(), -1);
  // Stops the test before back() is read if the new column did not reach the grid.
  ASSERT_EQ(frame.Grid->Columns().size(), 3u);
  EXPECT_EQ(frame.Grid->Columns().back().buttonStyle, GridColumn::ButtonStyle::Ellipsis);
}

} // namespace FrFixTableTest
