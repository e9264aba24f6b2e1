/*
 * Drives the employer data dialog TEmployer against the "Employer" table: a test sets the stored
 * row with SQL where it matters, builds a form over db(), works its editors and reads the row back
 * with scalar() after accept(). Editors are reached by column name, so the names in the tests are
 * those of the table. Refusals are read from QuietProcessingMessage, and questions are answered
 * from ScriptedAnswers. Both outlive a form, so they are cleared just before the step whose
 * outcome is checked.
 */
#include "EmployerForm.h"

#include "DateFieldTabs.h"
#include "Declr12015Fixture.h"
#include "GlobalUClock.h"
#include "GlobalUMessages.h"
#include "ModalDriver.h"
#include "QorDateTimePicker.h"
#include "ReferenceData.h"
#include "SqlHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

namespace {

class EmployerForm : public Declr12015Company {
protected:
  // The cast gives null when the column's editor is of another class, so changing an editor's type
  // breaks its callers here. The same holds for date() and combo(); tests that use date() assert
  // the pointer first.
  QLineEdit* edit(TEmployer& form, const char* field)
  {
    return qobject_cast<QLineEdit*>(form.editorOf(QString::fromLatin1(field)));
  }
  TQorDateTimePicker* date(TEmployer& form, const char* field)
  {
    return qobject_cast<TQorDateTimePicker*>(form.editorOf(QString::fromLatin1(field)));
  }
  // Types text into a date field as a user does, key by key.
  void type(TQorDateTimePicker* field, const char* text)
  {
    field->setFocus();
    QTest::keyClicks(field, QString::fromUtf8(text));
  }
  QComboBox* combo(TEmployer& form, const char* field)
  {
    return qobject_cast<QComboBox*>(form.editorOf(QString::fromLatin1(field)));
  }
};

TEST_F(EmployerForm, ShowsAndSavesTheEmployerRow)
{
  // Two of these values are stored in one form and shown in another: the ISO date 2019-11-02 must
  // appear as 02.11.2019, and code 2 as the label "ЛНЧ".
  exec(QStringLiteral("update \"Employer\" set \"Upravitel\" = 'Фирма ООД', \"EmpLKD\" = '2019-11-02', "
                      "\"PredstFlagEGN\" = 2"));
  TEmployer form(db());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Служебни данни"));
  EXPECT_EQ(edit(form, "Bulstat")->text(), QStringLiteral("123456786"));
  EXPECT_EQ(edit(form, "Upravitel")->text(), QStringLiteral("Фирма ООД"));
  ASSERT_NE(date(form, "EmpLKD"), nullptr) << "the one date editor";
  EXPECT_EQ(date(form, "EmpLKD")->Date(), QDate(2019, 11, 2));
  EXPECT_EQ(date(form, "EmpLKD")->text(), QStringLiteral("02.11.2019"));
  EXPECT_EQ(combo(form, "PredstFlagEGN")->currentText(), QStringLiteral("ЛНЧ"));
  EXPECT_EQ(combo(form, "TPnaDravo")->count(), 28);

  // Typed keys are added to the text already there, so without this the stored nine digits would
  // use up most of the length limit.
  edit(form, "Bulstat")->clear();
  // Fourteen digits are typed, and the last one, the 1, must be dropped. Real key clicks are
  // needed because this checks what the field accepts from the keyboard.
  QTest::keyClicks(edit(form, "Bulstat"), QStringLiteral("17500123000001"));
  EXPECT_EQ(edit(form, "Bulstat")->text(), QStringLiteral("1750012300000")); // 13 characters at most
  edit(form, "Bulstat")->setText(QStringLiteral("175001230"));
  // The item is found by its stored code, not its label or position, so the same 1 can be expected
  // back from GetEmployerFundMember() below.
  combo(form, "ChlOsKasa")->setCurrentIndex(combo(form, "ChlOsKasa")->findData(1));
  edit(form, "BulstatOsKasa")->setText(QStringLiteral("121000015"));
  edit(form, "TPDravoCode")->setText(QStringLiteral("22"));
  combo(form, "TPnaDravo")->setCurrentIndex(1);
  // Taken before saving, because the column keeps the text of the chosen item and is compared with
  // it below.
  const QString division = combo(form, "TPnaDravo")->currentText();
  form.accept();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // Still one row: saving changes the existing employer and does not add a second.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Employer\"")).toInt(), 1);
  EXPECT_EQ(GetEmployerBulstat(), QStringLiteral("175001230"));
  EXPECT_EQ(GetEmployerFundMember(), 1);
  EXPECT_EQ(GetFundBulstat(), QStringLiteral("121000015"));
  EXPECT_EQ(scalar(QStringLiteral("select \"EmpLKD\" from \"Employer\"")).toString(), QStringLiteral("2019-11-02"));
  EXPECT_EQ(scalar(QStringLiteral("select \"TPDravoCode\" from \"Employer\"")).toInt(), 22);
  EXPECT_EQ(scalar(QStringLiteral("select \"TPnaDravo\" from \"Employer\"")).toString(), division);
  // Neither this field nor "EmpLKD" was edited, so both must come through the save as they were
  // stored.
  EXPECT_EQ(scalar(QStringLiteral("select \"Upravitel\" from \"Employer\"")).toString(), QStringLiteral("Фирма ООД"));
}

// Enter in a typed field is "Запис": never "Избор на Код НКИД" or another
// chooser over what was typed; Enter on a button tabbed to ("Отказ", a
// chooser) presses that button.
TEST_F(EmployerForm, EnterSavesWhatWasTyped)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  TEmployer form(db());
  ModalDriver::expectEnterRule(form, QStringLiteral("btnOK"), {edit(form, "NKID"), edit(form, "Upravitel")});
  form.show();
  edit(form, "Upravitel")->setText(QStringLiteral("Нов Управител"));
  // The whole list is compared, so a chooser button pressed besides btnOK would fail the test too.
  EXPECT_EQ(ModalDriver::enterClicks(form, edit(form, "Upravitel")), QStringList{QStringLiteral("btnOK")});
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(scalar(QStringLiteral("select \"Upravitel\" from \"Employer\"")).toString(), QStringLiteral("Нов Управител"));
}

// Opening the form on an empty table adds nothing by itself: the count is still 0 after the
// refused save and becomes 1 only after the corrected one.
TEST_F(EmployerForm, EmptyTableGetsItsRowAndAWrongDateIsRefused)
{
  exec(QStringLiteral("delete from \"Employer\""));
  TEmployer form(db());
  EXPECT_TRUE(edit(form, "Bulstat")->text().isEmpty());
  edit(form, "Bulstat")->setText(QStringLiteral("123456786"));
  ASSERT_NE(date(form, "PredstLKD"), nullptr) << "the one date editor";
  // Emptied so that the text compared below can only come from this accept().
  QuietProcessingMessage.clear();
  type(date(form, "PredstLKD"), "31.02.2020");
  form.accept();
  EXPECT_NE(form.result(), QDialog::Accepted);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Employer\"")).toInt(), 0);
  // The refusal names the field of the two "ЛК дата" that is wrong.
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("\"31.02.2020\" не е валидна дата за поле \"%1\".")
                                        .arg(date(form, "PredstLKD")->Caption()));
  EXPECT_TRUE(date(form, "PredstLKD")->Caption().contains(QStringLiteral("ЛК дата")));
  // Both captions may contain "ЛК дата", so they must differ in the rest for the message to tell
  // the user which date to correct.
  EXPECT_NE(date(form, "PredstLKD")->Caption(), date(form, "EmpLKD")->Caption());
  EXPECT_EQ(date(form, "PredstLKD")->text(), QStringLiteral("31.02.2020")) << "kept to be corrected";
  // type() does not clear the field, so the stored 2020-02-29 also shows that new keys replace the
  // refused text. 2020 is a leap year, which makes the 29th a real date. The same form is used
  // again: a refusal leaves it ready for another accept().
  type(date(form, "PredstLKD"), "29.02.2020");
  form.accept();
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Employer\"")).toInt(), 1);
  EXPECT_EQ(scalar(QStringLiteral("select \"PredstLKD\" from \"Employer\"")).toString(), QStringLiteral("2020-02-29"));
}

// A number that is not one is refused naming its field, which keeps the
// text and takes the focus with it selected; nothing is saved.
TEST_F(EmployerForm, AWrongNumberIsRefusedNamingItsField)
{
  TEmployer form(db());
  form.show();
  form.activateWindow();
  // QApplication::focusWidget() answers only for the active window, so the focus check below needs
  // the form to be active first.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // Read beforehand so that the test depends on no particular starting value. An empty column
  // reads as 0 both times.
  const int stored = scalar(QStringLiteral("select \"TPDravoCode\" from \"Employer\"")).toInt();
  // A valid edit next to the wrong one: it must not reach the table either, which shows that the
  // row is saved whole or not at all.
  edit(form, "Upravitel")->setText(QStringLiteral("Друг"));
  edit(form, "TPDravoCode")->setText(QStringLiteral("22a"));
  // The focus is put on another field, so finding it on "TPDravoCode" afterwards proves that
  // accept() moved it.
  edit(form, "Upravitel")->setFocus();
  QuietProcessingMessage.clear();
  form.accept();
  EXPECT_NE(form.result(), QDialog::Accepted);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("\"22a\" не е валидно число за поле \"ТП на Dravo, Код\"."));
  EXPECT_EQ(edit(form, "TPDravoCode")->text(), QStringLiteral("22a"));
  EXPECT_EQ(QApplication::focusWidget(), edit(form, "TPDravoCode"));
  EXPECT_EQ(edit(form, "TPDravoCode")->selectedText(), QStringLiteral("22a"));
  EXPECT_EQ(scalar(QStringLiteral("select \"TPDravoCode\" from \"Employer\"")).toInt(), stored);
  EXPECT_NE(scalar(QStringLiteral("select \"Upravitel\" from \"Employer\"")).toString(), QStringLiteral("Друг"));
}

// A whole number is taken as the data set takes a typed one: blanks around
// it and between groups of three digits do not make it another number.
TEST_F(EmployerForm, AWholeNumberIsTakenAsTyped)
{
  // " 22 " loses its outer blanks, "2 200" is joined to 2200 and "-5" keeps its sign. Each round
  // builds a new form, which starts from the number the round before has saved.
  for (const auto& [typed, stored] : {std::pair{" 22 ", 22}, std::pair{"2 200", 2200}, std::pair{"-5", -5}}) {
    TEmployer form(db());
    edit(form, "TPDravoCode")->setText(QString::fromUtf8(typed));
    QuietProcessingMessage.clear();
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Accepted) << typed;
    EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << typed;
    EXPECT_EQ(scalar(QStringLiteral("select \"TPDravoCode\" from \"Employer\"")).toInt(), stored) << typed;
  }
}

// A date field takes a whole date typed as every date field of the program
// does: with or without dots, a short year read as the data-set model reads it.
TEST_F(EmployerForm, ADateIsTakenAsTypedWithOrWithoutDots)
{
  // The clock is fixed so that reading a two-digit year does not depend on the day the test runs:
  // with the present in 2026, "5.02.26" is stored as 2026-02-05.
  SetQorNow(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
  // The guard also runs when an ASSERT leaves the test early, so the fixed time cannot reach later
  // tests.
  auto restore = qScopeGuard([] { SetQorNow(QDateTime()); });
  // Without dots, "15022026" is read as day 15, month 02, year 2026. The others cover a one-digit
  // month, a one-digit day with a short year, and blanks around the date.
  for (const auto& [typed, stored] : {std::pair("15022026", "2026-02-15"), std::pair("15.2.2026", "2026-02-15"),
                                      std::pair("5.02.26", "2026-02-05"), std::pair(" 01.12.2025 ", "2025-12-01")}) {
    SCOPED_TRACE(typed);
    TEmployer form(db());
    ASSERT_NE(date(form, "EmpLKD"), nullptr) << "the one date editor";
    type(date(form, "EmpLKD"), typed);
    form.accept();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(scalar(QStringLiteral("select \"EmpLKD\" from \"Employer\"")).toString(), QString::fromUtf8(stored));
  }
}

// Open and saved with no edit, each identity-card date gives back the text it
// holds, whatever it is: a date, a date with a time, a text the field cannot
// show, a date before the field's range, none.
TEST_F(EmployerForm, StoredCardDatesComeBackUnchangedWhenNotEdited)
{
  // The value is a QVariant so that a missing date can stand in the same table as the texts.
  const struct {
    const char* name;
    QVariant stored;
  } cases[] = {{"iso", QStringLiteral("2019-11-02")},
               {"with a time", QStringLiteral("2019-11-02 00:00:00")},
               {"dotted text", QStringLiteral("02.11.2019")},
               {"before the range", QStringLiteral("1700-01-01")},
               {"none", QVariant()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both columns get the same value, so either editor changing it on save is noticed. Binding it
    // lets the empty QVariant arrive as a database null.
    exec(QStringLiteral("update \"Employer\" set \"EmpLKD\" = ?, \"PredstLKD\" = ?"), {c.stored, c.stored});
    TEmployer form(db());
    form.accept();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    for (const char* field : {"EmpLKD", "PredstLKD"}) {
      SCOPED_TRACE(field);
      // A column name cannot be bound as a parameter, so it is quoted and placed in the statement
      // itself.
      const QVariant back = scalar(QStringLiteral("select %1 from \"Employer\"").arg(QuoteIdent(QString::fromLatin1(field))));
      // Checked apart from the text, because a null and an empty string both give an empty
      // toString(): a null saved as "" would pass the next line.
      EXPECT_EQ(back.isNull(), c.stored.isNull());
      EXPECT_EQ(back.toString(), c.stored.toString());
    }
  }
}

// Each empty identity-card date, a date typed and Tab: the field is left at
// once, a refused text named by its own field.
TEST_F(EmployerForm, TabLeavesEachEmptyCardDate)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  SetQorNow(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
  auto restore = qScopeGuard([] { SetQorNow(QDateTime()); });
  exec(QStringLiteral("update \"Employer\" set \"EmpLKD\" = null, \"PredstLKD\" = null"));
  TEmployer form(db());
  DateFieldTabs::expectTabLeavesEachEmptyDateField(form);
  // Confirms that the form has exactly the two date fields this test emptied. A third one would
  // also have to be set to null above.
  EXPECT_EQ(form.findChildren<TQorDateTimePicker*>().size(), 2);
  form.hide();
}

TEST_F(EmployerForm, EscOrCloseWithUnsavedChangesAsksWhetherToSave)
{
  // The answer given to the question, whether the form is still visible afterwards, and the
  // "Bulstat" the table must then hold.
  struct Case {
    int answer;
    bool staysOpen;
    const char* stored;
  };
  // Yes saves, No leaves the row as it was, Cancel keeps the form open.
  const Case cases[] = {{mrYes, false, "175001230"}, {mrNo, false, "123456786"}, {mrCancel, true, "123456786"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // The row is put back each round because the Yes round leaves 175001230 in it. Without this,
    // the No and Cancel rounds could not show that the old number was kept.
    exec(QStringLiteral("update \"Employer\" set \"Bulstat\" = '123456786'"));
    QuietProcessing = false;
    TEmployer form(db());
    form.show();
    edit(form, "Bulstat")->setText(QStringLiteral("175001230"));
    ScriptedAnswers::clear();
    // The answer must be waiting before Escape is sent, since the question is asked and answered
    // while that key is being handled.
    ScriptedAnswers::push(c.answer);
    QTest::keyClick(&form, Qt::Key_Escape);
    // Comparing the whole list also proves that the question was asked just once.
    EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Да се запишат ли промените?")});
    EXPECT_EQ(form.isVisible(), c.staysOpen);
    EXPECT_EQ(GetEmployerBulstat(), QString::fromLatin1(c.stored));
  }
}

// The counterpart of the test above: no answer is prepared, because no question may come, and
// closing counts as a rejection.
TEST_F(EmployerForm, EscWithoutChangesClosesWithoutAQuestion)
{
  QuietProcessing = false;
  TEmployer form(db());
  form.show();
  ScriptedAnswers::clear();
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_TRUE(ScriptedAnswers::answered().isEmpty());
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Rejected);
}

// A code without an item in its list is shown as its own digits. Saving must write that code back,
// not an empty value or the nearest item.
TEST_F(EmployerForm, StoredCodesTheListsLackAreShownAndKept)
{
  exec(QStringLiteral("update \"Employer\" set \"PredstFlagEGN\" = 1, \"EmpFlagEGN\" = 5, \"ChlOsKasa\" = 3, "
                      "\"FlagDelegated\" = 7"));
  TEmployer form(db());
  struct Case {
    const char* field;
    const char* shown;
    int stored;
  };
  const Case cases[] = {{"PredstFlagEGN", "1", 1}, {"EmpFlagEGN", "5", 5}, {"ChlOsKasa", "3", 3}, {"FlagDelegated", "7", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(combo(form, c.field)->currentText(), QString::fromLatin1(c.shown));
  }
  // An edit in another field gives the save something to write, so the codes are kept through a
  // real change of the row.
  edit(form, "Upravitel")->setText(QStringLiteral("Друга фирма"));
  form.accept();
  ASSERT_EQ(form.result(), QDialog::Accepted);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(scalar(QStringLiteral("select %1 from \"Employer\"").arg(QuoteIdent(QString::fromLatin1(c.field)))).toInt(),
              c.stored);
  }
  // Another pick replaces it.
  TEmployer again(db());
  // The form opens with the unlisted 5 in place. Choosing "ЛНЧ" must store that item's code, 2.
  combo(again, "EmpFlagEGN")->setCurrentIndex(combo(again, "EmpFlagEGN")->findText(QStringLiteral("ЛНЧ")));
  again.accept();
  EXPECT_EQ(scalar(QStringLiteral("select \"EmpFlagEGN\" from \"Employer\"")).toInt(), 2);
}

TEST_F(EmployerForm, DivisionsAreInNumericOrderAndTheFormFitsTheScreen)
{
  TEmployer form(db());
  QComboBox* divisions = combo(form, "TPnaDravo");
  ASSERT_EQ(divisions->count(), 28);
  for (int i = 0; i < divisions->count(); ++i) {
    // Item 0 must start with "1 " and item 9 with "10 ". The blank keeps "1" from matching "10",
    // and an alphabetical order, with 10 right after 1, would already fail at item 1.
    EXPECT_TRUE(divisions->itemText(i).startsWith(QString::number(i + 1) + QLatin1Char(' '))) << i;
  }
  EXPECT_LE(form.width(), 1366);
  EXPECT_LE(form.height(), 768);
  // The buttons are found by object name, so renaming one in the form has to be repeated here.
  for (const char* name : {"btnChooseNKID", "btnChooseTPnaDravo", "btnChooseTPDravo", "btnDateEmpLKD", "btnDatePredstLKD"}) {
    EXPECT_NE(form.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
  }
}

} // namespace
