/*
 * Exercises the certificate's windows for current and sent periods together with the functions
 * that write, print, copy, return and read back a period. A period row with status 1 is the
 * current one, 2 is sent and 3 accepted; persons hang on a period and income rows on a person.
 * Most tests bind to a test library that records its calls and whose save result can be set, so
 * they check which call was made and what happened to the period afterwards. The last fixture
 * swaps in the built library and makes the whole round with a real file. Questions are answered by
 * quiet processing unless an answer is queued first.
 */
#include "Spr73_6DataForm.h"
#include "Spr73_6ExpForm.h"
#include "Spr73_6Periods.h"
#include "ImportClear.h"
#include "ImportRun.h"
#include "IncomeCertificateBindings.h"

#include "DataSetTableModel.h"
#include "DeclrKindsFixture.h"
#include "FindFirstNextAdv.h"
#include "GlobalUClock.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "UStatusBarMD.h"
#include "UserReports.h"
#include "ModalDriver.h"
#include "QorPagePreview.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

namespace Spr73_6FormsTest {

const QString kEgn1 = QStringLiteral("7501010010");
const QString kEgn2 = QStringLiteral("8001010005");

class Spr73_6Forms : public DeclrKindsCompany {
protected:
  void SetUp() override
  {
    DeclrKindsCompany::SetUp();
    // Pins the clock to March 2022. A period opened by the program takes the year before as its
    // tax year, hence the 2021 in the tests.
    SetQorNow(QDateTime(QDate(2022, 3, 10), QTime(9, 0)));
    setEmployer({{QStringLiteral("Upravitel"), QStringLiteral("Алфа ООД")},
                 {QStringLiteral("PredstName"), QStringLiteral("Петър Петров")},
                 {QStringLiteral("PredstEGN"), kEgn1}});
    // The fixture holds its own handle on the library the program binds to, to reach the two
    // helper functions and the list of recorded calls.
    quillon.setFileName(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR "/libQuillon.so"));
    // Ends the set-up if the library is not loaded; the calls below go through resolved addresses,
    // which would be null.
    ASSERT_TRUE(quillon.load());
    quillonCalls = reinterpret_cast<QStringList* (*)()>(quillon.resolve("TestLibCalls"))();
    // The list is reached through the library's own pointer, so it is emptied for each test and
    // must not be read after the library is unloaded.
    quillonCalls->clear();
    setSaveResult(true);
  }
  void TearDown() override
  {
    // Has to come before the unload, because the function that sets the result lives in the
    // library.
    setSaveResult(true);
    quillon.unload();
    SetQorNow(QDateTime());
    DeclrKindsCompany::TearDown();
  }
  void setSaveResult(bool result)
  {
    // Resolved anew on each call, so it still works after the library has been unloaded and loaded
    // again.
    reinterpret_cast<void (*)(bool)>(quillon.resolve("SetSaveSpr73_6Result"))(result);
  }
  // Inserts a period for tax year 2021 and returns its ID. The export date stays null unless
  // given, as suits a period not yet sent.
  static int addPeriod(int status, const QVariant& date = QVariant())
  {
    return ExecSql(db(),
                   QStringLiteral("insert into \"Spr73_6_Period\" (\"Status\", \"ExportDate\", \"TaxYear\", "
                                  "\"InsurerEIK\", \"InsurerName\") values (?, ?, 2021, '123456786', 'Алфа ООД')"),
                   {status, date})
        .lastInsertId()
        .toInt();
  }
  // A person of the period who passes every check, with one income row.
  static int addPerson(int period, const QString& ident, const QVariantMap& changes = {})
  {
    // Not a main employer, so the tax and the yearly base can be left out. Without reliefs both
    // remaining bases are the same 1000.
    QVariantMap v{{QStringLiteral("ID__Spr73_6_Period"), period}, {QStringLiteral("FlagChange"), 0},
                  {QStringLiteral("FirstName"), QStringLiteral("Иван")}, {QStringLiteral("LastName"), QStringLiteral("Иванов")},
                  {QStringLiteral("FlagEGN"), 0}, {QStringLiteral("IdentNo"), ident},
                  {QStringLiteral("IsMainEmployer"), 0}, {QStringLiteral("TaxBase49"), 1000.0},
                  {QStringLiteral("TaxBase491"), 1000.0}};
    // Replaces the defaults above for the same column and adds new columns.
    v.insert(changes);
    // The person goes in first, because the income row needs its ID.
    const int id = insertRow(QStringLiteral("Spr73_6"), v);
    insertRow(QStringLiteral("Spr73_6_Income"),
              {{QStringLiteral("ID__Spr73_6"), id}, {QStringLiteral("IncomeCode"), QStringLiteral("101")},
               {QStringLiteral("EmployerEIK"), QStringLiteral("123456786")},
               {QStringLiteral("EmployerName"), QStringLiteral("Алфа ООД")},
               {QStringLiteral("Income"), 1000.0}});
    return id;
  }
  // Inserts a row of a table without a Status column; its ID.
  static int insertRow(const QString& table, const QVariantMap& values)
  {
    QStringList cols;
    QStringList marks;
    QVariantList bound;
    // Names, marks and values are filled in the same pass, so the n-th mark always belongs to the
    // n-th column. The values are bound; only the names are put into the SQL text.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
      cols << QuoteIdent(it.key());
      marks << QStringLiteral("?");
      bound << it.value();
    }
    return ExecSql(db(), QStringLiteral("insert into %1 (%2) values (%3)")
                             .arg(QuoteIdent(table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                   bound)
        .lastInsertId()
        .toInt();
  }
  static int count(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toInt(); }
  std::unique_ptr<TSpr73_6Data> openForm()
  {
    // Builds the window with its two callbacks already set. Without them a send would stop at a
    // modal header dialog and take its date from outside the test.
    auto form = std::make_unique<TSpr73_6Data>();
    // The header shown before a send is closed without a change.
    form->runPeriodDialog = [](TSpr73_6Period&) { return int(QDialog::Rejected); };
    form->sendDate = [] { return QDate(2022, 3, 15); };
    return form;
  }
  QLibrary quillon;
  QStringList* quillonCalls = nullptr;
};

TEST_F(Spr73_6Forms, ACompanyWithoutPeriodsOpensACurrentPeriodFromTheEmployer)
{
  std::unique_ptr<TSpr73_6Data> form = openForm();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Текущи данни по Справка по чл.73, ал.6 от ЗДДФЛ"));
  QSqlQuery q = ExecSql(db(), QStringLiteral("select \"ID\", \"Status\", \"TaxYear\", \"InsurerEIK\", \"InsurerName\", "
                                             "\"ReprName\", \"ReprIdent\" from \"Spr73_6_Period\""));
  ASSERT_TRUE(q.next());
  // Building the window is enough to create the period when none is there; nothing has been
  // clicked yet.
  EXPECT_EQ(form->PeriodId, q.value(0).toInt());
  EXPECT_EQ(q.value(1).toInt(), 1);
  EXPECT_EQ(q.value(2).toInt(), 2021);
  EXPECT_EQ(q.value(3).toString(), QStringLiteral("123456786"));
  EXPECT_EQ(q.value(4).toString(), QStringLiteral("Алфа ООД"));
  EXPECT_EQ(q.value(5).toString(), QStringLiteral("Петър Петров"));
  EXPECT_EQ(q.value(6).toString(), kEgn1);
  // One period only: opening must not add a second.
  EXPECT_FALSE(q.next());
  EXPECT_EQ(form->SubmitterEIK, QStringLiteral("123456786"));
  // Its components.
  EXPECT_NE(form->findChild<Legacy::TQorDBGrid*>(QStringLiteral("QorDBGrid1")), nullptr);
  EXPECT_NE(form->findChild<Legacy::TQorDBGrid*>(QStringLiteral("QorDBGridIncome")), nullptr);
  EXPECT_NE(form->findChild<Legacy::TFindFirstNextAdv*>(QStringLiteral("FindFirstNextAdv1")), nullptr);
  EXPECT_NE(form->findChild<TUStatusBarMD*>(QStringLiteral("UStatusBarMD1")), nullptr);
  EXPECT_NE(form->StoreForm1, nullptr);
  QStringList captions;
  for (QAction* a : form->PopupMenu1->actions()) {
    captions << a->text();
  }
  EXPECT_EQ(captions, (QStringList{QStringLiteral("Изпращане на данни"), QStringLiteral("Контрол на данни"),
                                   QStringLiteral("Изтриване"), QStringLiteral("Визуализация на заглавни данни"),
                                   QStringLiteral("Редакция на заглавни данни"),
                                   QStringLiteral("Служебна бележка по чл. 45, ал. 1"), QStringLiteral("Справки"),
                                   QStringLiteral("Видими полета")}));
  // Called directly, so the enabled state does not depend on the event loop getting round to it.
  form->UpdateActions();
  EXPECT_FALSE(form->actSend->isEnabled()) << "no persons";
  EXPECT_EQ(form->model->headerData(form->columnOf(QStringLiteral("FlagChangeL")), Qt::Horizontal).toString(),
            QStringLiteral("Код корекция"));
}

TEST_F(Spr73_6Forms, ReportsOpenTheUserReportsOfGroupSixOverThePersons)
{
  const int period = addPeriod(1);
  addPerson(period, kEgn1);
  addPerson(period, kEgn2);
  std::unique_ptr<TSpr73_6Data> form = openForm();
  ASSERT_NE(form->actReports, nullptr);
  EXPECT_EQ(form->actReports->text(), QStringLiteral("Справки"));
  ModalDriver::PlatformLimitWarningsAllowed platform;
  bool shown = false;
  // Registered before the trigger, because the trigger does not return until the dialog is closed;
  // the callback closes it with reject().
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* reports = qobject_cast<TVaziruv*>(w);
    ASSERT_NE(reports, nullptr);
    // Set after the type check: a failed ASSERT leaves only the lambda, and the check of `shown`
    // at the end then fails as well.
    shown = true;
    EXPECT_EQ(reports->group(), 6);
    // The report window works on the form's own dataset, not on a second query.
    EXPECT_EQ(reports->source, &form->tblSpr73_6);
    EXPECT_EQ(reports->source->recordCount(), 2);
    reports->reject();
  });
  form->actReports->trigger();
  EXPECT_TRUE(shown);
}

// One way a send can end: whether the library is found, and the result its save function returns.
struct SendCase {
  const char* name;
  bool quillonPresent;
  bool written;
  const char* message; // expected in the messages
};

// The base is already a complete test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class Spr73_6Send : public Spr73_6Forms, public ::testing::WithParamInterface<SendCase> {};

TEST_P(Spr73_6Send, OnlyAWrittenFileMarksThePeriodSent)
{
  const SendCase& c = GetParam();
  const int period = addPeriod(1);
  addPerson(period, kEgn1);
  std::unique_ptr<TSpr73_6Data> form = openForm();
  // With a current period in the table the window takes that one over and creates none.
  ASSERT_EQ(form->PeriodId, period);
  setSaveResult(c.written);
  if (!c.quillonPresent) {
    // Moved only after the window is open, so just the send meets a folder without the library.
    SetLibraryFolder(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR "/bare"));
  }
  // Drops anything said while the window opened, leaving only the messages of the send.
  QuietProcessingMessage.clear();
  const bool sent = form->Send();
  EXPECT_EQ(sent, c.quillonPresent && c.written);
  EXPECT_TRUE(QuietProcessingMessage.contains(QString::fromUtf8(c.message))) << QuietProcessingMessage.toStdString();
  if (c.quillonPresent) {
    // One call with the target path, the name of the database connection and the period's ID: the
    // library gets the ID and reads the data itself.
    ASSERT_EQ(quillonCalls->size(), 1);
    EXPECT_EQ(quillonCalls->at(0), QStringLiteral("SaveSpr73_6DataToFile %1|%2|%3")
                                       .arg(exportFile(QStringLiteral("Spr73_6.xml")), db().connectionName())
                                       .arg(period));
  } else {
    EXPECT_TRUE(quillonCalls->isEmpty());
  }
  QSqlQuery q = ExecSql(db(), QStringLiteral("select \"Status\", \"ExportDate\" from \"Spr73_6_Period\" where \"ID\" = ?"),
                        {period});
  ASSERT_TRUE(q.next());
  if (sent) {
    EXPECT_EQ(q.value(0).toInt(), 2);
    // The date comes from the sendDate callback, 15 March, and not from the clock, which stands at
    // 10 March.
    EXPECT_EQ(q.value(1).toDate(), QDate(2022, 3, 15));
    // The window moves on to a fresh period after a send, so status 1 is again held by exactly one
    // row.
    EXPECT_NE(form->PeriodId, period);
    EXPECT_EQ(form->tblSpr73_6.recordCount(), 0) << "a new, empty current period";
    EXPECT_EQ(count(QStringLiteral("select count(*) from \"Spr73_6_Period\" where \"Status\" = 1")), 1);
  } else {
    // An unsuccessful save leaves status, date, period and persons as they were, so the send can
    // be tried again.
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_TRUE(q.value(1).isNull());
    EXPECT_EQ(form->PeriodId, period);
    EXPECT_EQ(form->tblSpr73_6.recordCount(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Spr73_6, Spr73_6Send,
                         ::testing::Values(SendCase{"written", true, true, "Spr73_6.xml"},
                                           SendCase{"not_written", true, false, ""},
                                           SendCase{"no_quillon", false, false, "Не е открит модулът \"Quillon.dll\"!"}),
                         [](const ::testing::TestParamInfo<SendCase>& info) { return std::string(info.param.name); });

TEST_F(Spr73_6Forms, AnExistingFileIsOverwrittenOnlyOnYes)
{
  const int period = addPeriod(1);
  QFile old(exportFile(QStringLiteral("Spr73_6.xml")));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.close();
  QuietProcessingMessage.clear();
  EXPECT_FALSE(WriteSpr73_6File(period)); // quiet processing answers No
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Файлът %1 съществува! Да се пише ли върху него?")
                                                  .arg(exportFile(QStringLiteral("Spr73_6.xml")))));
  // Declining ends the writing before the library is called at all.
  EXPECT_TRUE(quillonCalls->isEmpty());
  ScriptedAnswers::push(mrYes);
  EXPECT_TRUE(WriteSpr73_6File(period));
  EXPECT_EQ(quillonCalls->size(), 1);
}

TEST_F(Spr73_6Forms, ALinkAtTheFileNameIsRefusedWithoutTheOverwriteQuestion)
{
  const int period = addPeriod(1);
  const QString name = exportFile(QStringLiteral("Spr73_6.xml"));
  // The target is never created, so the link points to nothing. QFile::exists() returns false for
  // such a link, so asking only whether the name exists would not notice it.
  ASSERT_TRUE(QFile::link(name + QStringLiteral(".target"), name));
  QuietProcessingMessage.clear();
  // A Yes is waiting, yet the write is refused: the refusal does not hang on an answer.
  ScriptedAnswers::push(mrYes);
  EXPECT_FALSE(WriteSpr73_6File(period));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("символна връзка"))) << QuietProcessingMessage.toStdString();
  EXPECT_FALSE(QuietProcessingMessage.contains(QStringLiteral("съществува")));
  EXPECT_TRUE(quillonCalls->isEmpty());
  // The Yes was not used up. Left in the queue, it would answer a question in a later test.
  ScriptedAnswers::clear();
}

TEST_F(Spr73_6Forms, APeriodWithErrorsIsNotSentWhenTheUserDeclines)
{
  const int period = addPeriod(1);
  // Four digits are no valid personal number, so the check before the send has something to
  // report.
  addPerson(period, QStringLiteral("1234"));
  std::unique_ptr<TSpr73_6Data> form = openForm();
  EXPECT_FALSE(form->Send());
  EXPECT_TRUE(quillonCalls->isEmpty());
  // The list of errors is opened for the user. isHidden() is asked because the window itself is
  // never shown, and isVisible() would be false in either case.
  EXPECT_FALSE(form->GroupBox1->isHidden());
  EXPECT_EQ(Spr73_6PeriodStatus(period), 1);
}

TEST_F(Spr73_6Forms, APeriodWithoutPersonsWritesNothingAndSaysSo)
{
  std::unique_ptr<TSpr73_6Data> form = openForm();
  QuietProcessingMessage.clear();
  // The new period has no persons; the send says so and returns before reaching the library.
  EXPECT_FALSE(form->Send());
  EXPECT_TRUE(quillonCalls->isEmpty());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Няма текущи данни за изпращане!")));
}

TEST_F(Spr73_6Forms, DuplicateIdentifiersAreFoundAndColoured)
{
  const int period = addPeriod(1);
  addPerson(period, kEgn1);
  addPerson(period, kEgn1);
  addPerson(period, kEgn2);
  std::unique_ptr<TSpr73_6Data> form = openForm();
  // The colour is asked for by row number. Both rows with the same identifier get it, the first as
  // well as the second, and the third gets an invalid colour, meaning none.
  EXPECT_EQ(form->IdentColorOfRow(0), kSpr73_6DuplicateColor);
  EXPECT_EQ(form->IdentColorOfRow(1), kSpr73_6DuplicateColor);
  EXPECT_FALSE(form->IdentColorOfRow(2).isValid());
  EXPECT_FALSE(form->CheckData(true, false));
  QStringList duplicates;
  for (const DeclrErrorItem& e : form->GroupBox1->errors()) {
    if (e.message == QStringLiteral("Дублиране на ЕГН/ЛНЧ/код/БУЛСТАТ!")) {
      duplicates << QString::number(e.id);
    }
  }
  // Each of the two persons has a finding of its own, so either can be reached from the list.
  EXPECT_EQ(duplicates.size(), 2);
  // Changing one identifier removes the colour of both.
  form->tblSpr73_6.first();
  // Only the first person is changed, but the second loses its colour too: the duplicates have to
  // be worked out again after a post, not just for the posted row.
  form->tblSpr73_6.edit();
  form->tblSpr73_6.fieldByName(QStringLiteral("IdentNo"))->setAsString(QStringLiteral("8501010002"));
  form->tblSpr73_6.post();
  EXPECT_FALSE(form->IdentColorOfRow(0).isValid());
  EXPECT_FALSE(form->IdentColorOfRow(1).isValid());
}

TEST_F(Spr73_6Forms, DeletingPersonsRemovesTheirIncomes)
{
  const int period = addPeriod(1);
  const int a = addPerson(period, kEgn1);
  const int b = addPerson(period, kEgn2);
  const int kept = addPerson(period, QStringLiteral("8501010002"));
  std::unique_ptr<TSpr73_6Data> form = openForm();
  // The first two as a block of the grid.
  form->tblSpr73_6.first();
  // Dataset and grid are moved together, so the block covers rows 0 and 1 whichever of the two it
  // is taken from.
  form->QorDBGrid1->setCurrentIndex(form->model->index(0, form->columnOf(QStringLiteral("FirstName"))));
  form->QorDBGrid1->BlockStart();
  form->tblSpr73_6.next();
  form->QorDBGrid1->setCurrentIndex(form->model->index(1, form->columnOf(QStringLiteral("FirstName"))));
  form->QorDBGrid1->BlockEnd();
  QuietProcessingMessage.clear();
  form->QorDBGrid1->DeleteMarkedAndBlock();
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Да бъдат ли изтрити редовете на блока?")));
  EXPECT_FALSE(QuietProcessingMessage.contains(QStringLiteral("Желаете ли да изтриете записа?")))
      << "the grid's question replaces the person question";
  // Persons and incomes are counted separately, because an income row left behind would belong to
  // nobody and would not show in the window.
  EXPECT_EQ(count(QStringLiteral("select count(*) from \"Spr73_6\" where \"ID\" in (?, ?)"), {a, b}), 0);
  EXPECT_EQ(count(QStringLiteral("select count(*) from \"Spr73_6_Income\" where \"ID__Spr73_6\" in (?, ?)"), {a, b}), 0);
  EXPECT_EQ(count(QStringLiteral("select count(*) from \"Spr73_6_Income\" where \"ID__Spr73_6\" = ?"), {kept}), 1);
  // One person by the popup command asks its own question.
  QuietProcessingMessage.clear();
  // One person is left at this point. No answer is queued and the deletion still goes through,
  // unlike the overwrite question, which quiet processing answers with No.
  form->DeletePerson();
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Желаете ли да изтриете записа?")));
  EXPECT_EQ(count(QStringLiteral("select count(*) from \"Spr73_6_Income\"")), 0);
}

TEST_F(Spr73_6Forms, AStaleWindowCannotChangeASentPeriod)
{
  const int period = addPeriod(1);
  addPerson(period, kEgn1);
  std::unique_ptr<TSpr73_6Data> form = openForm();
  // Changes the status behind the window's back, as another window would by sending the period.
  // The dataset still believes its period is current.
  exec(QStringLiteral("update \"Spr73_6_Period\" set \"Status\" = 2"));
  form->tblSpr73_6.edit();
  form->tblSpr73_6.fieldByName(QStringLiteral("FirstName"))->setAsString(QStringLiteral("Петър"));
  // The status is looked at again on post, so the edit can be opened but not stored.
  EXPECT_THROW(form->tblSpr73_6.post(), EQorException);
  // Leaves the edit, so that the deletion below starts from a dataset that is only browsing.
  form->tblSpr73_6.cancel();
  EXPECT_EQ(scalar(QStringLiteral("select \"FirstName\" from \"Spr73_6\"")).toString(), QStringLiteral("Иван"));
  EXPECT_THROW(form->tblSpr73_6.deleteRecord(), EQorException);
  // The refusal has to come before the incomes are removed; otherwise the person would stay
  // without its row.
  EXPECT_EQ(count(QStringLiteral("select count(*) from \"Spr73_6_Income\"")), 1);
}

TEST_F(Spr73_6Forms, NewRowsBelongToThePeriodAndThePerson)
{
  std::unique_ptr<TSpr73_6Data> form = openForm();
  // No keys are set by hand here. The window supplies the period and a FlagChange of 0.
  form->tblSpr73_6.append();
  form->tblSpr73_6.fieldByName(QStringLiteral("FirstName"))->setAsString(QStringLiteral("Иван"));
  form->tblSpr73_6.post();
  // The person was posted before this, because the income row takes its ID.
  form->tblSpr73_6_Income.append();
  form->tblSpr73_6_Income.fieldByName(QStringLiteral("IncomeCode"))->setAsString(QStringLiteral("102"));
  form->tblSpr73_6_Income.post();
  QSqlQuery q = ExecSql(db(), QStringLiteral("select p.\"ID__Spr73_6_Period\", p.\"FlagChange\", i.\"IncomeCode\" "
                                             "from \"Spr73_6\" p join \"Spr73_6_Income\" i on i.\"ID__Spr73_6\" = p.\"ID\""));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), form->PeriodId);
  EXPECT_EQ(q.value(1).toInt(), 0);
  EXPECT_EQ(q.value(2).toString(), QStringLiteral("102"));
}

TEST_F(Spr73_6Forms, MarkedPersonsPrintInTheOrderOfMarking)
{
  const int period = addPeriod(1);
  for (int id : {5, 9, 12}) {
    // The IDs are given explicitly, so the expected lists can be written out.
    insertRow(QStringLiteral("Spr73_6"), {{QStringLiteral("ID"), id}, {QStringLiteral("ID__Spr73_6_Period"), period}});
  }
  std::unique_ptr<TSpr73_6Data> form = openForm();
  // Marked in the order 12, 5, 9, which is neither the order of the IDs nor its reverse, so a
  // sorted list could not pass by chance.
  for (int id : {12, 5, 9}) {
    ASSERT_TRUE(form->tblSpr73_6.locate(QStringLiteral("ID"), id));
    // Marks the row the dataset stands on, which is why locate comes first.
    form->QorDBGrid1->SelectedRows().setCurrentRowSelected(true);
  }
  form->PrintBlanks();
  ASSERT_EQ(quillonCalls->size(), 1);
  EXPECT_EQ(quillonCalls->at(0), QStringLiteral("PrintSpr73_6Blank %1|12,5,9").arg(db().connectionName()));
  // Without marks: the current person alone.
  form->QorDBGrid1->SelectedRows().clear();
  ASSERT_TRUE(form->tblSpr73_6.locate(QStringLiteral("ID"), 9));
  EXPECT_EQ(form->BlankIdList(), QStringLiteral("9"));
}

TEST_F(Spr73_6Forms, HeaderDialogReadOnlyAndSave)
{
  const int period = addPeriod(1);
  {
    // The second argument opens the dialog for viewing only. It has its own block, so it is gone
    // before the editable one loads the same period.
    TSpr73_6Period view(period, true);
    ASSERT_TRUE(view.Load());
    EXPECT_TRUE(view.PanelButtons->isHidden());
    EXPECT_TRUE(view.EditEik->isReadOnly());
    EXPECT_FALSE(view.CheckTermination->isEnabled());
    EXPECT_EQ(view.EditTaxYear->text(), QStringLiteral("2021"));
  }
  TSpr73_6Period edit(period, false);
  ASSERT_TRUE(edit.Load());
  // The year is free text, so Save() has to refuse what is not a number. It returns false and
  // leaves the dialog usable, and the same object is then corrected and saved.
  edit.EditTaxYear->setText(QStringLiteral("20x1"));
  QuietProcessingMessage.clear();
  EXPECT_FALSE(edit.Save());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Некоректна стойност в поле Данъчна година")));
  edit.EditTaxYear->setText(QStringLiteral("2022"));
  edit.EditEik->setText(QStringLiteral("7501010010"));
  edit.CheckTermination->setChecked(true);
  EXPECT_TRUE(edit.Save());
  Spr73_6Header h;
  // Read back from the table and not from the dialog, which shows that the values were stored.
  ASSERT_TRUE(LoadSpr73_6Header(period, h));
  EXPECT_EQ(h.taxYear.toInt(), 2022);
  EXPECT_EQ(h.insurerEik, QStringLiteral("7501010010"));
  EXPECT_TRUE(h.termination);
  // A missing period row shows its message instead of the dialog.
  QuietProcessingMessage.clear();
  // No period has this ID. The callback stands in for running the dialog, and reaching it counts
  // as a failure.
  EditSpr73_6Period(period + 100, false, [](TSpr73_6Period&) {
    ADD_FAILURE() << "no dialog for a missing period";
    return 0;
  });
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Не са открити заглавни данни.")));
}

TEST_F(Spr73_6Forms, CopyingASentPeriodTwiceDoublesItsPersonsWithTheirOwnIncomes)
{
  const int sent = addPeriod(2, QDate(2022, 2, 1));
  addPerson(sent, kEgn1);
  addPerson(sent, kEgn2);
  TSpr73_6Exp form;
  form.LoadTree();
  ASSERT_EQ(form.TreeView1->topLevelItemCount(), 1);
  // Choosing a date in the tree fills the person query; the copy works on the period chosen this
  // way.
  form.TreeView1->setCurrentItem(form.TreeView1->topLevelItem(0));
  EXPECT_EQ(form.qryExpInfo.recordCount(), 2);
  form.CopyToCurrent(true);
  form.CopyToCurrent(true);
  // There was no current period before, so the first copy created one and the second added to it.
  const int current = GetCurrentSpr73_6Period(false);
  ASSERT_NE(current, 0);
  // Two persons copied twice make four, with repeated identifiers: copying does not look for
  // persons already there.
  EXPECT_EQ(count(QStringLiteral("select count(*) from \"Spr73_6\" where \"ID__Spr73_6_Period\" = ?"), {current}), 4);
  // Every copy has its own income row; the sent period keeps its own.
  EXPECT_EQ(count(QStringLiteral("select count(distinct i.\"ID__Spr73_6\") from \"Spr73_6_Income\" i join \"Spr73_6\" p "
                                 "on p.\"ID\" = i.\"ID__Spr73_6\" where p.\"ID__Spr73_6_Period\" = ?"),
                  {current}),
            4);
  // Two original rows and four copied ones.
  EXPECT_EQ(count(QStringLiteral("select count(*) from \"Spr73_6_Income\"")), 6);
  EXPECT_EQ(Spr73_6PersonIds(sent).size(), 2);
}

TEST_F(Spr73_6Forms, SentFormReturnsMarksAndWritesAgain)
{
  // Stands ready to receive the persons when the sent period is returned.
  const int current = addPeriod(1);
  const int sent = addPeriod(2, QDate(2022, 2, 1));
  addPerson(sent, kEgn1);
  TSpr73_6Exp form;
  form.LoadTree();
  form.TreeView1->setCurrentItem(form.TreeView1->topLevelItem(0));
  EXPECT_EQ(form.TreeView1->topLevelItem(0)->text(0), QStringLiteral("01.02.2022"));
  // A switch between sent and accepted: the first call takes 2 to 3, the second takes 3 back to 2.
  form.MarkPeriod();
  EXPECT_EQ(Spr73_6PeriodStatus(sent), 3);
  form.UpdateActions();
  EXPECT_FALSE(form.actReturn->isEnabled()) << "an accepted period is not returned";
  form.MarkPeriod();
  EXPECT_EQ(Spr73_6PeriodStatus(sent), 2);
  form.WriteAgain();
  ASSERT_EQ(quillonCalls->size(), 1);
  // The call ends with the ID of the chosen period, not with that of the current one. Writing
  // again leaves the status alone.
  EXPECT_TRUE(quillonCalls->at(0).endsWith(QStringLiteral("|%1").arg(sent)));
  EXPECT_EQ(Spr73_6PeriodStatus(sent), 2);
  // Its person moves to the current period and the period row is deleted; the status function then
  // gives 0.
  form.ReturnPeriod();
  EXPECT_EQ(Spr73_6PeriodStatus(sent), 0) << "the period row goes";
  EXPECT_EQ(Spr73_6PersonIds(current).size(), 1);
  EXPECT_EQ(form.TreeView1->topLevelItemCount(), 0);
  // The tree is empty afterwards, so the person query is closed and does not keep showing the
  // returned period.
  EXPECT_FALSE(form.qryExpInfo.active());
}

// The built applications library of the program folder in place of the
// stand-in, bound through the program's own bindings.
class Spr73_6WithQuillon : public Spr73_6Forms {
protected:
  void SetUp() override
  {
    Spr73_6Forms::SetUp();
    // The base set-up needs the test library for its helper functions. After that it is let go,
    // and the library folder is pointed at the program's own.
    quillon.unload();
    SetLibraryFolder(QCoreApplication::applicationDirPath());
  }
  void TearDown() override
  {
    SetLibraryFolder(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR));
    // Loaded once more, because the base tear-down calls setSaveResult, which looks up its
    // function in this library.
    ASSERT_TRUE(quillon.load());
    Spr73_6Forms::TearDown();
  }
  ModalDriver::PlatformLimitWarningsAllowed platform;
};

// The period written to its file, the file read back into the current
// period, and a person printed: each through the program's binding of the
// library's export.
TEST_F(Spr73_6WithQuillon, TheFileIsWrittenReadBackAndPrinted)
{
  const int period = addPeriod(1);
  const int person = addPerson(period, kEgn1);
  ASSERT_TRUE(WriteSpr73_6File(period)) << QuietProcessingMessage.toStdString();
  const QString file = exportFile(QStringLiteral("Spr73_6.xml"));
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // Looks only for the identifier; that the rest is well formed is shown by reading the file back.
  EXPECT_TRUE(written.readAll().contains(kEgn1.toUtf8()));
  // Closed before the import opens the same file.
  written.close();

  // Read back into the same current period (its persons kept: the quiet
  // question answers No): the person stands there twice.
  ASSERT_TRUE(ImportSpr73_6File(file)) << QuietProcessingMessage.toStdString();
  EXPECT_EQ(count(QStringLiteral("select count(*) from \"Spr73_6\" where \"ID__Spr73_6_Period\" = ? and \"IdentNo\" = ?"),
                  {period, kEgn1}),
            2);
  // The income row has come along too: one original and one imported.
  EXPECT_EQ(count(QStringLiteral("select count(*) from \"Spr73_6_Income\" where \"IncomeCode\" = '101'")), 2);

  // The print asks its additional parameter, then shows the preview.
  bool asked = false;
  int pages = 0;
  // Set up before the print, which blocks while its dialogs are open. It answers the parameter
  // question first and then passes the preview to the lambda.
  ModalDriver::answerPrintParameter(QStringLiteral("15.01.2022"), &asked, [&](QWidget* shown) {
    auto* preview = qobject_cast<TQorPagePreview*>(shown);
    ASSERT_NE(preview, nullptr) << shown->metaObject()->className();
    // Stays 0 if the type check above fails, since that only leaves the lambda; the page count at
    // the end then reports it.
    pages = preview->pageCount();
    preview->close();
  });
  EXPECT_TRUE(CallPrintSpr73_6Blank(QString::number(person)));
  EXPECT_TRUE(asked);
  EXPECT_GE(pages, 1);
}

} // namespace Spr73_6FormsTest
