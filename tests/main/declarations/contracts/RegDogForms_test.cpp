/*
 * Drives the RegDog data form and the form of sent batches against the test database: a test
 * stores rows, opens a form, works it through its commands, grid buttons or record editor, and
 * reads the table back with SQL. Callbacks and scripted answers take the place of the dialogs, so
 * they must be in place before the action that asks for them. The message text, the clock and the
 * layout folder are shared state outside the forms, which is why tests clear or reset them. Rows
 * changed by SQL reach an open form after a reload or requery.
 */
#include "RegDogDataForm.h"
#include "RegDogExpForm.h"

#include "DateFieldTabs.h"
#include "DeclrKindsFixture.h"
#include "GlobalUClock.h"
#include "DataSetTableModel.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "ModalDriver.h"
#include "QorDateTimePicker.h"
#include "QorException.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

class RegDogForms : public DeclrKindsCompany {
protected:
  // Stored layouts go to a folder of the test's own.
  void SetUp() override
  {
    DeclrKindsCompany::SetUp();
    Legacy::TStoreForm::SetProgramFolder(TestSupport::newTempFolder(QStringLiteral("store")));
  }
  void TearDown() override
  {
    // The folder is a static setting that would outlive the fixture, so it is taken back here,
    // before the base class cleans up.
    Legacy::TStoreForm::SetProgramFolder(QString());
    DeclrKindsCompany::TearDown();
  }
  // Reports an interruption from the given position on.
  struct Stop : AgencyProgress {
    explicit Stop(int at) : at(at) {}
    void start(const QString&, int) override {}
    // True means go on. With at = 2, positions 0 and 1 continue and position 2 interrupts.
    bool step(int position) override { return position < at; }
    void finish() override {}
    int at;
  };
};

TEST_F(RegDogForms, CheckFillsTheErrorListAndItsItem)
{
  // A type 3 row that lacks just its end date, so the check has exactly one finding to report.
  insert(QStringLiteral("RegDog"), {{QStringLiteral("CodCorrection"), 0}, {QStringLiteral("TipDoc"), 3},
                                    {QStringLiteral("EGN"), QStringLiteral("7501010010")}, {QStringLiteral("FlagCh"), 0},
                                    {QStringLiteral("OsnDog"), 1}, {QStringLiteral("DateSkl"), QStringLiteral("2022-01-01")},
                                    {QStringLiteral("EKATTE"), QStringLiteral("68134")}});
  std::unique_ptr<TDeclrKindData> form(MakeRegDogData());
  // A child widget counts as visible only while its window is shown, so the isVisible checks on
  // GroupBox1 below depend on this call.
  form->show();
  QStringList captions;
  for (QAction* a : form->PopupMenu1->actions())
    captions << a->text();
  // Compares the first three items in order; what follows them is left open, apart from the one
  // caption that must be absent.
  EXPECT_EQ(captions.mid(0, 3), (QStringList{QStringLiteral("Изпращане на данни"), QStringLiteral("Контрол на данни"),
                                             QStringLiteral("Покажи списъка с грешки")}));
  EXPECT_FALSE(captions.contains(QStringLiteral("Видими полета")));
  EXPECT_FALSE(form->CheckAll(true));
  // The assert protects errors()[0] on the next line from an empty list.
  ASSERT_EQ(form->GroupBox1->errors().size(), 1);
  EXPECT_EQ(form->GroupBox1->errors()[0].label, QStringLiteral("Дата на прекратяване"));
  EXPECT_TRUE(form->GroupBox1->isVisible());
  // The caption of the list action follows the list's visibility when the actions are updated;
  // with the list now open it must offer to hide it.
  form->UpdateActions();
  EXPECT_EQ(form->actErrorList->text(), QStringLiteral("Скрий списъка с грешки"));
  // This changes the table behind the form's back, so the second check sees the end date only
  // after Reload.
  exec(QStringLiteral("update \"RegDog\" set \"DatePrek\" = '2022-12-31'"));
  form->Reload();
  EXPECT_TRUE(form->CheckAll(true));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Няма открити грешки!")));
  // A check without findings also closes the list that the failed one opened.
  EXPECT_FALSE(form->GroupBox1->isVisible());
  form->close();
}

TEST_F(RegDogForms, InterruptedCheckJudgesTheRowsSeen)
{
  // The first row passes every rule; the second has nothing but its type and would fail.
  insert(QStringLiteral("RegDog"), {{QStringLiteral("CodCorrection"), 0}, {QStringLiteral("TipDoc"), 3},
                                    {QStringLiteral("EGN"), QStringLiteral("7501010010")}, {QStringLiteral("FlagCh"), 0},
                                    {QStringLiteral("OsnDog"), 1}, {QStringLiteral("DateSkl"), QStringLiteral("2022-01-01")},
                                    {QStringLiteral("DatePrek"), QStringLiteral("2022-12-31")},
                                    {QStringLiteral("EKATTE"), QStringLiteral("68134")}});
  insert(QStringLiteral("RegDog"), {{QStringLiteral("TipDoc"), 1}});
  std::unique_ptr<TDeclrKindData> form(MakeRegDogData());
  // Interrupted at position 2, the check returns the verdict on the rows judged so far, which is
  // the good first row: true. An interruption is not itself a failure.
  Stop stop(2);
  EXPECT_TRUE(CheckRegDogRows(*form, false, &stop));
  // Position 100 is never reached with two rows, so the second row is judged as well and turns the
  // result to false. Form and data are the same, so the progress object alone makes the
  // difference.
  Stop none(100);
  EXPECT_FALSE(CheckRegDogRows(*form, false, &none));
}

TEST_F(RegDogForms, SentFormHasTheCoverLetterItem)
{
  // Status, ExportNo and DateIzp together make this row a sent batch, which the tree lists by its
  // date: 2023-01-20 is shown as 20.01.2023.
  insert(QStringLiteral("RegDog"), {{QStringLiteral("CodCorrection"), 0}, {QStringLiteral("Status"), 1},
                                    {QStringLiteral("ExportNo"), 1}, {QStringLiteral("DateIzp"), QStringLiteral("2023-01-20")}});
  std::unique_ptr<TDeclrKindExp> form = MakeRegDogExp();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Информация за изпратени данни"));
  EXPECT_TRUE(form->ownStoreNames);
  EXPECT_EQ(form->PopupMenu1->actions().last()->text(), QStringLiteral("Печат на придружително писмо"));
  // The assert keeps topLevelItem(0) from returning null to the next line.
  ASSERT_EQ(form->TreeView1->topLevelItemCount(), 1);
  EXPECT_EQ(form->TreeView1->topLevelItem(0)->text(0), QStringLiteral("20.01.2023"));
}

} // namespace

namespace {

TEST_F(RegDogForms, DateEllipsisStoresThePickedDateAndPosts)
{
  insert(QStringLiteral("RegDog"), {{QStringLiteral("TipDoc"), 1}});
  std::unique_ptr<TDeclrKindData> form(MakeRegDogData());
  QDate offered;
  // The callback gets the date to start from and may change it; its return value decides whether
  // the result is stored. On false the column must stay null.
  EXPECT_FALSE(RegDogPickDate(*form, QStringLiteral("Srok"), [&offered](QDate& d) {
    offered = d;
    return false; // closed without a choice
  }));
  // Srok is empty in the row, so today is offered in its place.
  EXPECT_EQ(offered, QorToday());
  EXPECT_TRUE(scalar(QStringLiteral("select \"Srok\" from \"RegDog\"")).isNull());
  EXPECT_TRUE(RegDogPickDate(*form, QStringLiteral("Srok"), [](QDate& d) {
    d = QDate(2023, 5, 1);
    return true;
  }));
  // Browse state shows that the picked date was posted and not left as a pending edit; the query
  // below confirms it in the table.
  EXPECT_EQ(form->table.state(), DataSetState::Browse);
  EXPECT_EQ(scalar(QStringLiteral("select \"Srok\" from \"RegDog\"")).toString(), QStringLiteral("2023-05-01"));
  // A row sent meanwhile from elsewhere is not changed.
  exec(QStringLiteral("update \"RegDog\" set \"Status\" = 1, \"ExportNo\" = 1"));
  // The form still holds the row as it was before the SQL update. The pick has to notice the row's
  // present state in the table and throw, leaving DatePrek null, because a sent row must keep the
  // values that were sent.
  EXPECT_THROW(RegDogPickDate(*form, QStringLiteral("DatePrek"), [](QDate& d) {
    d = QDate(2023, 6, 1);
    return true;
  }),
               EQorException);
  EXPECT_TRUE(scalar(QStringLiteral("select \"DatePrek\" from \"RegDog\"")).isNull());
}

} // namespace

namespace RegDogPickersTest {

// Pickers that record what they were offered and answer as told.
struct FakePickers {
  QDate offeredDate;
  QString offeredCode;
  QDate offeredPeriod;
  QString chooser; // "profession" or "activity"
  QDate pickedDate = QDate(2023, 5, 1);
  QString pickedCode = QStringLiteral("2422");
  QString pickedName;
  // Read at the moment of the click, so a test can change it, like the picked values, after the
  // form was built.
  bool confirm = true;
  // The returned callbacks keep a pointer to this object. It must therefore outlive the form that
  // receives them and must not be moved; the test declares it before the form, so it is destroyed
  // after it.
  RegDogPickers pickers()
  {
    RegDogPickers p;
    p.pickDate = [this](QDate& d) {
      offeredDate = d;
      // The date is overwritten even when confirm is false, so a caller that ignored the return
      // value would be caught.
      d = pickedDate;
      return confirm;
    };
    // Builds both choosers from one body; the text given here is recorded on a call and tells
    // which of the two ran.
    const auto choose = [this](const char* which) {
      return [this, which](QString& code, QString& name, const QDate& date) {
        chooser = QString::fromLatin1(which);
        offeredCode = code;
        offeredPeriod = date;
        code = pickedCode;
        name = pickedName;
        return confirm;
      };
    };
    p.chooseProfession = choose("profession");
    p.chooseActivity = choose("activity");
    return p;
  }
};

} // namespace RegDogPickersTest

namespace {

TEST_F(RegDogForms, GridEllipsisButtonsRunTheirPickers)
{
  using RegDogPickersTest::FakePickers;
  // The two dates differ on purpose: the period handed to a chooser then reveals which of them was
  // used.
  insert(QStringLiteral("RegDog"), {{QStringLiteral("TipDoc"), 3},
                                    {QStringLiteral("KodNKP"), QStringLiteral("1111")},
                                    {QStringLiteral("KodNKID"), QStringLiteral("0101")},
                                    {QStringLiteral("DateSkl"), QStringLiteral("2022-01-01")},
                                    {QStringLiteral("DatePrek"), QStringLiteral("2022-12-31")}});
  FakePickers fake;
  fake.pickedName = QString(70, QChar(0x0410)); // longer than the job title field
  std::unique_ptr<TDeclrKindData> form(MakeRegDogData(nullptr, fake.pickers()));
  form->show();
  Legacy::TQorDBGrid* grid = form->QorDBGrid1;
  // Makes the field's cell in the first row current, since the edit button and the key act on the
  // current cell. The column is looked up by name and does not depend on the layout.
  const auto focus = [&](const char* field) {
    grid->setCurrentIndex(form->model->index(0, form->columnOf(QString::fromLatin1(field))));
  };
  for (const char* field : {"DateSkl", "DateSklDS", "Srok", "KodNKP", "KodNKID", "DatePrek"})
    EXPECT_TRUE(grid->ColumnHasEllipsis(form->columnOf(QString::fromLatin1(field)))) << field;
  EXPECT_FALSE(grid->ColumnHasEllipsis(form->columnOf(QStringLiteral("EGN"))));

  // A termination chooses its profession in the period of its end date;
  // Yes to the question fills the job title, cut to the field's size.
  focus("KodNKP");
  // The answer must be queued before the click, because the question is asked while the click is
  // still being handled.
  ScriptedAnswers::push(mrYes);
  EXPECT_TRUE(grid->ClickEditButton());
  EXPECT_EQ(fake.chooser, QStringLiteral("profession"));
  EXPECT_EQ(fake.offeredCode, QStringLiteral("1111"));
  EXPECT_EQ(fake.offeredPeriod, QDate(2022, 12, 31));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Да се попълни ли полето \"Длъжностно наименование\"?")));
  EXPECT_EQ(form->table.state(), DataSetState::Browse);
  // Code and title length are read in one value: the 70 letters offered were cut to 60.
  EXPECT_EQ(scalar(QStringLiteral("select \"KodNKP\" || '/' || length(\"Dlujnost\") from \"RegDog\"")).toString(),
            QStringLiteral("2422/60"));

  // The activity: the period of the conclusion date; No keeps the name.
  focus("KodNKID");
  fake.pickedCode = QStringLiteral("6920");
  fake.pickedName = QStringLiteral("Счетоводни дейности");
  ScriptedAnswers::push(mrNo);
  EXPECT_TRUE(grid->ClickEditButton());
  EXPECT_EQ(fake.chooser, QStringLiteral("activity"));
  EXPECT_EQ(fake.offeredCode, QStringLiteral("0101"));
  EXPECT_EQ(fake.offeredPeriod, QDate(2022, 1, 1));
  // Joining a null with || gives null, so coalesce is needed to show the untouched EcAct as "-".
  EXPECT_EQ(scalar(QStringLiteral("select \"KodNKID\" || '/' || coalesce(\"EcAct\", '-') from \"RegDog\"")).toString(),
            QStringLiteral("6920/-"));

  // Another type chooses its profession in the period of the conclusion date;
  // a closed chooser changes nothing.
  exec(QStringLiteral("update \"RegDog\" set \"TipDoc\" = 1"));
  // The type was changed by SQL, so without the reload the form would still treat the row as a
  // termination.
  form->Reload();
  focus("KodNKP");
  fake.confirm = false;
  EXPECT_TRUE(grid->ClickEditButton());
  EXPECT_EQ(fake.offeredPeriod, QDate(2022, 1, 1));
  // The closed chooser had already put 6920 into its code argument; the column keeping 2422 shows
  // that the value was dropped.
  EXPECT_EQ(scalar(QStringLiteral("select \"KodNKP\" from \"RegDog\"")).toString(), QStringLiteral("2422"));

  // Ctrl+Enter on a date column is the grid's own key of its button.
  fake.confirm = true;
  focus("Srok");
  QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(fake.offeredDate, QorToday());
  EXPECT_EQ(scalar(QStringLiteral("select \"Srok\" from \"RegDog\"")).toString(), QStringLiteral("2023-05-01"));
  // On a column without the button the key opens nothing.
  fake.offeredDate = QDate();
  // The recorded date was cleared just before, so a valid date after the key press could come only
  // from a picker that had run.
  focus("EGN");
  QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_FALSE(fake.offeredDate.isValid());
  form->close();
}

TEST_F(RegDogForms, StoredLayoutKeepsTheEllipsisButtons)
{
  insert(QStringLiteral("RegDog"), {{QStringLiteral("TipDoc"), 1}});
  // The form is a plain pointer here because it deletes itself after closing; it must not be used
  // once the deferred deletion has run.
  TDeclrKindData* form = ShowRegDogData();
  EXPECT_EQ(form->windowModality(), Qt::NonModal);
  // A layout stored without the buttons (as before they existed).
  std::vector<GridColumn> columns = form->QorDBGrid1->Columns();
  for (GridColumn& c : columns)
    c.buttonStyle = GridColumn::ButtonStyle::Auto;
  // Puts the columns without buttons into the model, so that closing the form stores such a
  // layout.
  form->model->setColumns(columns);
  const int egn = form->columnOf(QStringLiteral("EGN"));
  // An unusual width serves as a marker: finding it again in the second form proves that the
  // stored layout was read, without which the button checks would show nothing.
  form->QorDBGrid1->setColumnWidth(egn, 217);
  form->close();
  // Close merely schedules the deletion, and no event loop runs here to carry it out. Sending the
  // event now destroys the first form before the second is opened.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  form = ShowRegDogData();
  EXPECT_EQ(form->QorDBGrid1->columnWidth(form->columnOf(QStringLiteral("EGN"))), 217); // the layout was restored
  // The width came from the stored layout but the buttons did not: the form must put them back
  // after restoring.
  EXPECT_TRUE(form->QorDBGrid1->ColumnHasEllipsis(form->columnOf(QStringLiteral("KodNKP"))));
  EXPECT_TRUE(form->QorDBGrid1->ColumnHasEllipsis(form->columnOf(QStringLiteral("DatePrek"))));
  form->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(RegDogForms, EditorButtonsFillTheEditsAndKeepTheirTicks)
{
  insert(QStringLiteral("RegDog"), {{QStringLiteral("TipDoc"), 3},
                                    {QStringLiteral("KodNKP"), QStringLiteral("1111")},
                                    {QStringLiteral("Dlujnost"), QStringLiteral("стара")},
                                    {QStringLiteral("EcAct"), QStringLiteral("стара дейност")},
                                    {QStringLiteral("DateSkl"), QStringLiteral("2022-01-01")},
                                    {QStringLiteral("DatePrek"), QStringLiteral("2022-12-31")}});
  std::unique_ptr<TDeclrKindData> form(MakeRegDogData());
  QString offeredCode;
  QDate offeredPeriod;
  QDate offeredDate;
  // Makes a chooser that answers with the given code and name. These two are captured by copy
  // because they are parameters that end with this call; the recording variables are captured by
  // reference and live as long as the test.
  const auto chooser = [&](const QString& code, const QString& name) {
    return [&, code, name](QString& c, QString& n, const QDate& date) {
      offeredCode = c;
      offeredPeriod = date;
      c = code;
      n = name;
      return true;
    };
  };
  // Runs in place of the modal editor: it receives the finished editor, works its controls and
  // returns its result to EditRow.
  form->runEditor = [&](TDeclrRecordEdit& editor) {
    for (const char* field : {"DateSkl", "DateSklDS", "Srok", "DatePrek"}) {
      EXPECT_TRUE(editor.button(QString::fromLatin1(field))) << field;
      EXPECT_EQ(editor.button(QString::fromLatin1(field))->toolTip(), QStringLiteral("Избор на дата"));
    }
    EXPECT_EQ(editor.button(QStringLiteral("KodNKP"))->toolTip(), QStringLiteral("Избор на код НКП"));
    EXPECT_EQ(editor.button(QStringLiteral("KodNKID"))->toolTip(), QStringLiteral("Избор на код НКИД"));
    EXPECT_FALSE(editor.button(QStringLiteral("EGN")));
    editor.pickDate = [&](QDate& d) {
      offeredDate = d;
      d = QDate(2023, 5, 1);
      return true;
    };
    editor.chooseProfession = chooser(QStringLiteral("2422"), QStringLiteral("Счетоводител"));
    editor.chooseActivity = chooser(QStringLiteral("6920"), QStringLiteral("Счетоводни дейности"));
    // Ticked: the name follows the code; the period of a termination is its end.
    editor.fillBox(QStringLiteral("KodNKP"))->setChecked(true);
    editor.button(QStringLiteral("KodNKP"))->click();
    EXPECT_EQ(offeredCode, QStringLiteral("1111"));
    // The end date, not the conclusion date 2022-01-01, as the row is of type 3.
    EXPECT_EQ(offeredPeriod, QDate(2022, 12, 31));
    EXPECT_EQ(editor.edit(QStringLiteral("KodNKP"))->text(), QStringLiteral("2422"));
    EXPECT_EQ(editor.edit(QStringLiteral("Dlujnost"))->text(), QStringLiteral("Счетоводител"));
    // Not ticked: only the code; the activity's period is the conclusion date.
    editor.fillBox(QStringLiteral("KodNKID"))->setChecked(false);
    editor.button(QStringLiteral("KodNKID"))->click();
    EXPECT_EQ(offeredPeriod, QDate(2022, 1, 1));
    EXPECT_EQ(editor.edit(QStringLiteral("KodNKID"))->text(), QStringLiteral("6920"));
    // The chooser did supply a new name, but without the tick the old text has to stay.
    EXPECT_EQ(editor.edit(QStringLiteral("EcAct"))->text(), QStringLiteral("стара дейност"));
    // An empty date is offered as today.
    editor.button(QStringLiteral("DateSklDS"))->click();
    // DateSklDS was left out of the inserted row, so its field starts empty.
    EXPECT_EQ(offeredDate, QorToday());
    EXPECT_EQ(editor.date(QStringLiteral("DateSklDS"))->Date(), QDate(2023, 5, 1));
    // Nothing is written before "Запис".
    EXPECT_EQ(scalar(QStringLiteral("select \"KodNKP\" from \"RegDog\"")).toString(), QStringLiteral("1111"));
    // Accepting is the step that lets the edits reach the table; the check just above still found
    // the old code there.
    editor.accept();
    return editor.result();
  };
  RunFormCommand([&] { form->EditRow(); });
  // All five values are joined into one, and a null in any of them would make the whole result
  // null, so this also proves that every one was stored.
  EXPECT_EQ(scalar(QStringLiteral("select \"KodNKP\" || '/' || \"Dlujnost\" || '/' || \"KodNKID\" || '/' || "
                                  "\"EcAct\" || '/' || \"DateSklDS\" from \"RegDog\""))
                .toString(),
            QStringLiteral("2422/Счетоводител/6920/стара дейност/2023-05-01"));

  // The next editor starts with the ticks the last one closed with.
  bool professionTicked = false;
  // Both variables start with the opposite of what is expected, so the test fails if the editor
  // callback never runs.
  bool activityTicked = true;
  form->runEditor = [&](TDeclrRecordEdit& editor) {
    professionTicked = editor.fillBox(QStringLiteral("KodNKP"))->isChecked();
    activityTicked = editor.fillBox(QStringLiteral("KodNKID"))->isChecked();
    editor.reject();
    return editor.result();
  };
  RunFormCommand([&] { form->EditRow(); });
  EXPECT_TRUE(professionTicked);
  EXPECT_FALSE(activityTicked);
}

// A date typed into a date field of the record editor is read as every date
// field and date cell of the program reads it (with or without dots, a year
// of two digits); a text that is no date keeps the editor open, the stored
// date unchanged, and the refusal names the field.
TEST_F(RegDogForms, EditorDateFieldsReadATypedDateAsEveryDateField)
{
  // Today is pinned so that the reading of a two-digit year does not depend on the day the test is
  // run: "1.3.26" has to become 2026-03-01.
  SetQorNow(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
  // Covers dates with and without dots, one-digit days and months, a day that February does not
  // have and a year of three digits. The order is day, month, year.
  const struct {
    const char* typed;
    const char* stored; // nullptr: refused
  } cases[] = {{"15.02.2026", "2026-02-15"}, {"15022026", "2026-02-15"}, {"1.3.26", "2026-03-01"},
               {"5.2.2026", "2026-02-05"},   {"31.02.2026", nullptr},      {"15.02.026", nullptr}};
  // The date field starts filled, so a refused text can be seen to leave the old date alone.
  insert(QStringLiteral("RegDog"), {{QStringLiteral("TipDoc"), 3}, {QStringLiteral("DateSklDS"), QStringLiteral("2022-01-01")}});
  std::unique_ptr<TDeclrKindData> form(MakeRegDogData());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Without this a refusal message from an earlier case could satisfy the check of a later one.
    QuietProcessingMessage.clear();
    // -1 is neither Accepted nor Rejected, so an accepted case fails if the editor never ran.
    int result = -1;
    form->runEditor = [&](TDeclrRecordEdit& editor) {
      QTest::keyClicks(editor.date(QStringLiteral("DateSklDS")), QString::fromLatin1(c.typed));
      editor.accept();
      // Copied out for the checks that follow RunFormCommand, when the editor is no longer at
      // hand.
      result = editor.result();
      return editor.result();
    };
    RunFormCommand([&] { form->EditRow(); });
    const QString stored = scalar(QStringLiteral("select \"DateSklDS\" from \"RegDog\"")).toString();
    if (c.stored) {
      EXPECT_EQ(result, int(QDialog::Accepted));
      EXPECT_EQ(stored, QLatin1String(c.stored));
      // Puts the starting date back for the next case, since the cases share one row.
      exec(QStringLiteral("update \"RegDog\" set \"DateSklDS\" = '2022-01-01'"));
      // The dataset still holds the date just accepted, so it has to read the row again after the
      // SQL update.
      form->table.requery();
    } else {
      EXPECT_NE(result, int(QDialog::Accepted));
      EXPECT_EQ(stored, QStringLiteral("2022-01-01"));
      EXPECT_TRUE(QuietProcessingMessage.contains(
          QStringLiteral("\"%1\" не е валидна дата за поле \"Дата на скл. ДС\".").arg(QString::fromLatin1(c.typed))))
          << QuietProcessingMessage.toStdString();
    }
  }
  // The clock is shared by the whole program, so the fixed time must not reach the tests that
  // follow.
  SetQorNow(QDateTime());
}

// The record editor's date fields are the one date editor: empty for no
// date, a typed date and Tab leave each at once, a refused text named by its
// own caption; a date picked with its button lands in it.
TEST_F(RegDogForms, EditorDateFieldsAreTheOneDateEditor)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  SetQorNow(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
  // Nothing but the type is stored, which leaves all four date fields empty, as the Tab check
  // below needs them.
  insert(QStringLiteral("RegDog"), {{QStringLiteral("TipDoc"), 3}});
  std::unique_ptr<TDeclrKindData> form(MakeRegDogData());
  form->runEditor = [&](TDeclrRecordEdit& editor) {
    const struct {
      const char* field;
      const char* caption;
    } dates[] = {{"DateSkl", "Дата на скл. ТД"}, {"DateSklDS", "Дата на скл. ДС"}, {"Srok", "Срок"},
                 {"DatePrek", "Дата на прекр."}};
    for (const auto& d : dates) {
      SCOPED_TRACE(d.field);
      TQorDateTimePicker* date = editor.date(QString::fromLatin1(d.field));
      // An ASSERT would not compile here: it returns without a value, and this lambda returns the
      // editor's result. Hence EXPECT with a null test after it.
      EXPECT_NE(date, nullptr);
      if (date) {
        EXPECT_EQ(date->Caption(), QString::fromUtf8(d.caption));
      }
    }
    // Must come before the button is used, because it expects every date field to be empty.
    DateFieldTabs::expectTabLeavesEachEmptyDateField(editor);
    editor.pickDate = [](QDate& d) {
      d = QDate(2023, 5, 1);
      return true;
    };
    editor.button(QStringLiteral("Srok"))->click();
    if (TQorDateTimePicker* srok = editor.date(QStringLiteral("Srok"))) {
      EXPECT_EQ(srok->Date(), QDate(2023, 5, 1));
    }
    editor.accept();
    return editor.result();
  };
  RunFormCommand([&] { form->EditRow(); });
  // The date read from the table shows that the picked value went through the field and was saved
  // on accept.
  EXPECT_EQ(scalar(QStringLiteral("select \"Srok\" from \"RegDog\"")).toString(), QStringLiteral("2023-05-01"));
  SetQorNow(QDateTime());
}

} // namespace
