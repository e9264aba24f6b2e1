/*
 * Checks the user report windows, TVaziruv and TFiddor, by the calls they make to the reports
 * library. Most runs go to a test library that records what it is given: first a line with the
 * arguments of the run, then a line with the fields of the data set (or "closed"), then one line
 * for each row. A test holds that library, builds a window, sets group, period and person, runs,
 * and reads the recorded lines back. One test runs the real library instead and looks at the
 * tables it makes. The text of the period condition is checked apart from the windows, by a table
 * of cases.
 */
#include "UserReports.h"
#include "DateFieldTabs.h"
#include "OperatorReports.h"
#include "ProtocolBinding.h"

#include "../../core/ModalDriver.h"
#include "CompCN.h"
#include "DataSource.h"
#include "DeclrKindDataForm.h"
#include "DeclrKindsFixture.h"
#include "LegacyQorEdit.h"
#include "LibraryBindings.h"
#include "MemDataSet.h"
#include "QorDateTimePicker.h"
#include "QorException.h"
#include "RegDogDataForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <tuple>

namespace UserReportsTest {

// Googletest makes a new object of this class for each test, so its members start fresh. The
// globals set in SetUp (company name, operator name, work folder) outlive the object; each SetUp
// writes them anew.
class UserReports : public DeclrKindsCompany {
protected:
  // Operator 4, logged in, with one entry of report 4 in a group of his.
  void addOperatorEntryOfReport4()
  {
    // Report 4 is not among the reports that SetUp inserts. Its group, the last value, is 1, and
    // this is the group=1 that the recorded run of the entry shows.
    exec(QStringLiteral("insert into spr values (4, 'Първа справка', 1)"));
    LoggedOperator = 4;
    // The group goes in before the entry because the entry refers to it by the key that
    // lastInsertId returns.
    const int group =
        ExecSql(db(), QStringLiteral("insert into \"Fiddor\" (\"Op\", \"Name\") values (4, 'Мои')")).lastInsertId().toInt();
    // Nom holds the number of the report in spr. When report 4 is deleted from spr, this entry
    // stays but has nothing left to run.
    exec(QStringLiteral("insert into \"Fiddors\" (\"Fiddor\", \"Name\", \"Tip\", \"Nom\") values (?, 'Първа', 1, 4)"),
         {group});
  }

  void SetUp() override
  {
    DeclrKindsCompany::SetUp();
    CompanyName = QStringLiteral("Алфа ООД");
    LoggedOperatorName = QStringLiteral("Мария");
    WorkFolder = TestSupport::newTempFolder(QStringLiteral("work"));
    // The report table of the reports library: two reports of group 6, one of group 4.
    exec(QStringLiteral("create table spr (spr integer, name text, n integer)"));
    // The tests rely on these numbers: group 6 must list two reports, 3 and 8, and the only report
    // of group 4 is 5, so a run in group 4 needs no search for its report.
    exec(QStringLiteral("insert into spr values (3, 'По месеци', 6), (8, 'Общо', 6), (5, 'Договори', 4)"));
    // The operators' catalogue, as the company data module makes it, and
    // the operators of the program folder.
    EnsureFiddorTables(db());
    // The program database has to be open before the operator goes in. The name stored for
    // operator 4 is the one the operator box of TFiddor shows.
    OpenProgramDatabase();
    ExecSql(ProgramDatabase(), QStringLiteral("insert into \"dosts\" (\"Op\", \"Opname\") values (4, 'Мария')"));
  }
  void TearDown() override
  {
    // The access flags are global, so a flag set by one test would give or take rights in the next
    // one.
    AccessFlags.reset();
    // The hold on the library ends before the base takes the company down, the reverse of the
    // order in which they were made.
    held.reset();
    DeclrKindsCompany::TearDown();
  }
  // The main window's hold of the reports library in the folder.
  QStringList* holdVaziruv(const QString& folder)
  {
    // The folder comes first: HeldLibrary is given a bare file name and has no other word of where
    // to look.
    SetLibraryFolder(folder);
    held = std::make_unique<HeldLibrary>(QStringLiteral("Vaziruv.dll"));
    // A second handle on the same file. The system loads a library once for the process, so the
    // list fetched through this handle is the one that the window's calls fill.
    vaziruv.setFileName(folder + QStringLiteral("/libVaziruv.so"));
    EXPECT_TRUE(vaziruv.load());
    // The list belongs to the library, and the pointer is good only while the library stays
    // loaded. QLibrary does not unload in its destructor, so lines of an earlier test can still be
    // there and are cleared.
    QStringList* recorded = reinterpret_cast<QStringList* (*)()>(vaziruv.resolve("TestLibCalls"))();
    recorded->clear();
    return recorded;
  }
  std::unique_ptr<HeldLibrary> held;
  QLibrary vaziruv;
};

// One case of the condition test: the filter as the window would fill it, then the expected SQL
// text and the values to bind. A limit that is off carries an invalid date, which must not reach
// the values.
struct FilterCase {
  const char* name;
  int group;
  bool fromOn;
  QDate from;
  bool toOn;
  QDate to;
  const char* text;
  // Stands in the order of the question marks in text, since binding goes by position.
  QVariantList values;
};

class ReportFilters : public ::testing::TestWithParam<FilterCase> {};

// Text and values are compared together: a value too many, or two in the wrong order, would bind a
// limit to the wrong comparison.
TEST_P(ReportFilters, AreBoundPeriodsOfYearTimesHundredPlusMonth)
{
  const FilterCase& c = GetParam();
  UserReportFilter f;
  f.fromOn = c.fromOn;
  f.from = c.from;
  f.toOn = c.toOn;
  f.to = c.to;
  const UserReportWhere where = UserReportCondition(c.group, f, false);
  EXPECT_EQ(where.text, QString::fromUtf8(c.text));
  EXPECT_EQ(where.values, c.values);
}

// A month is compared as one number, so 15 March 2019 gives 2019 * 100 + 3 = 201903 and its day is
// lost. January 2020 gives 202001, which is above 201912, so a period may run over the end of a
// year. Group 4 compares a whole date and keeps the day. The case names become part of the test
// names, where googletest takes only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Groups, ReportFilters,
    ::testing::Values(
        FilterCase{"none", 6, false, {}, false, {}, "", {}},
        FilterCase{"from_day_ignored", 6, true, QDate(2019, 3, 15), false, {}, "where (F2 * 100 + cast(F1 as integer)) >= ?",
                   {201903}},
        FilterCase{"both_joined", 1, true, QDate(2019, 3, 1), true, QDate(2020, 1, 31),
                   "where (Gody * 100 + cast(My as integer)) >= ? and (Gody * 100 + cast(My as integer)) <= ?",
                   {201903, 202001}},
        FilterCase{"send_date", 4, false, {}, true, QDate(2021, 2, 28), "where DateIzp <= ?", {QDate(2021, 2, 28)}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// The three rows have the periods 202102, 202012 and 202103, and the limit of 28 February 2021
// becomes 202102. The row of December shows that year and month are compared as one number: by the
// month alone, 12 would be above 2.
TEST_F(UserReports, MenuModeTakesThePeriodsUpToTheDate)
{
  QStringList* calls = holdVaziruv(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR));
  addRow({{QStringLiteral("F1"), 2}, {QStringLiteral("F2"), 2021}, {QStringLiteral("F4"), QStringLiteral("A")}});
  addRow({{QStringLiteral("F1"), 12}, {QStringLiteral("F2"), 2020}, {QStringLiteral("F4"), QStringLiteral("B")}});
  addRow({{QStringLiteral("F1"), 3}, {QStringLiteral("F2"), 2021}, {QStringLiteral("F4"), QStringLiteral("C")}});
  TVaziruv form(true);
  // The window is not shown in this test, and a child of an unshown window never counts as
  // visible. isHidden tells whether the box itself was hidden.
  EXPECT_FALSE(form.GroupBox1->isHidden());
  // Choosing the group cuts PomSpr down to the reports of that group, here 3 and 8, so the search
  // for report 8 has to come after it.
  form.SelectGroup(6);
  EXPECT_EQ(form.PomSpr.recordCount(), 2);
  form.CheckBoxTo->setChecked(true);
  form.DateTo->setDate(QDate(2021, 2, 28));
  // The run takes the current row of PomSpr. This is what puts report=8 into the recorded line.
  ASSERT_TRUE(form.PomSpr.locate(QStringLiteral("spr"), 8));
  form.RunReport(true);
  ASSERT_FALSE(calls->isEmpty());
  // The whole line is compared, so a changed, missing or swapped argument of the call fails the
  // test.
  EXPECT_EQ(calls->at(0), QStringLiteral("run 0|%1|%2|.|0|group=6|report=8|Алфа ООД|Мария|dates=0,0|once=1|txt=Справка")
                              .arg(ProgramFolder + QStringLiteral("/firm1"), WorkFolder));
  // (2, 2021) and (12, 2020) are taken, (3, 2021) is left.
  const QStringList rows = calls->mid(2);
  // Without the run line and the field line just the rows are left. Each is looked for by its
  // value between bars, so their order does not matter.
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows.filter(QStringLiteral("|A|")).size(), 1);
  EXPECT_EQ(rows.filter(QStringLiteral("|B|")).size(), 1);
  EXPECT_TRUE(rows.filter(QStringLiteral("|C|")).isEmpty());
  EXPECT_TRUE(calls->at(1).contains(QStringLiteral("F4:")));
  EXPECT_EQ(form.PomSpr.fieldByName(QStringLiteral("spr"))->asInteger(), 8) << "the run's report stays current";
}

TEST_F(UserReports, TheContractFormHandsItsRowsToGroupFour)
{
  QStringList* calls = holdVaziruv(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR));
  for (const char* egn : {"7501010010", "8001010005"}) {
    insert(QStringLiteral("RegDog"), {{QStringLiteral("CodCorrection"), 0}, {QStringLiteral("EGN"), QLatin1String(egn)},
                                      {QStringLiteral("FirstName"), QStringLiteral("Иван")}});
  }
  // The factory hands over ownership, and the form stays alive until the recorded lines are
  // compared with the fields of its table.
  std::unique_ptr<TDeclrKindData> form(MakeRegDogData());
  ModalDriver::PlatformLimitWarningsAllowed platform;
  // The checks inside the callback run only if a modal window opens. Without this flag the test
  // would pass when none does.
  bool shown = false;
  // Set before Reports is called, because Reports does not return until its modal window is
  // closed. The ASSERT in here leaves only the callback, not the test.
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* reports = qobject_cast<TVaziruv*>(w);
    ASSERT_NE(reports, nullptr);
    shown = true;
    EXPECT_TRUE(reports->GroupBox1->isHidden());
    EXPECT_TRUE(reports->GroupBox2->isHidden());
    // The box counts from 0, so index 3 is group 4.
    EXPECT_EQ(reports->ComboBox1->currentIndex(), 3);
    reports->SpeedButton3->click();
    reports->SpeedButton2->click();
  });
  form->Reports();
  EXPECT_TRUE(shown);
  // One line for the run, one for the fields, and one for each of the two contracts.
  ASSERT_EQ(calls->size(), 4);
  EXPECT_TRUE(calls->at(0).contains(QStringLiteral("|group=4|report=5|")));
  // The form's fields with their labels and visibility, and exactly its rows.
  EXPECT_TRUE(calls->at(1).contains(QStringLiteral("EGN:")));
  EXPECT_TRUE(calls->at(1).contains(QStringLiteral(":hidden")));
  // Each field of the form's table must be in the field line as name:label, the hidden ones too.
  for (int i = 0; i < form->table.fieldCount(); ++i) {
    const Field* f = form->table.field(i);
    EXPECT_TRUE(calls->at(1).contains(f->fieldName() + QLatin1Char(':') + f->displayLabel()))
        << f->fieldName().toStdString();
  }
  EXPECT_TRUE(calls->at(2).contains(QStringLiteral("7501010010")));
  EXPECT_TRUE(calls->at(3).contains(QStringLiteral("8001010005")));
}

// The benefits group from the main menu: a row whose application is stored
// as XML text (some thousands of characters; a column of a query has no
// declared length) goes to the report whole, with the row's other values.
TEST_F(UserReports, MenuModeOfTheBenefitsGroupTakesTheStoredApplication)
{
  QStringList* calls = holdVaziruv(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR));
  // Sixty elements of 32 characters and 81 characters around them make 2001, long enough to show a
  // value that is cut on its way to the report.
  const QString xml = QStringLiteral("<Pril9><Cert CodeOperation=\"0\"/><BaseData><BL Number=\"12345\"/>%1</BaseData></Pril9>")
                          .arg(QStringLiteral("<Otp Flag=\"False\" DocNumber=\"\"/>").repeated(60));
  ExecSql(db(),
          QStringLiteral("insert into \"Compens\" (\"PplEGN\", \"PplName1\", \"SendType\", \"KindDoc\", \"ExportNo\", "
                         "\"Pril15Info\") values (?, ?, 3, 0, 0, ?)"),
          {QStringLiteral("7501010010"), QStringLiteral("Иван"), xml});
  TVaziruv form(true);
  form.SelectGroup(5);
  form.RunReport(true);
  ASSERT_EQ(calls->size(), 3) << calls->join(QLatin1Char('\n')).toStdString();
  // The spr table has no report of group 5, so only the group is checked here and no report
  // number.
  EXPECT_TRUE(calls->at(0).contains(QStringLiteral("|group=5|")));
  EXPECT_TRUE(calls->at(2).contains(QStringLiteral("7501010010"))) << calls->at(2).toStdString();
  EXPECT_TRUE(calls->at(2).contains(xml)) << calls->at(2).toStdString();
}

TEST_F(UserReports, WithoutTheExportTheRunFailsWithItsMessages)
{
  // The library in this folder loads and has the call list but lacks the function that runs a
  // report, so the failure comes at the binding and not at the loading.
  holdVaziruv(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR "/bare"));
  TVaziruv form(true);
  form.SelectGroup(6);
  QuietProcessingMessage.clear();
  try {
    form.RunReport(true);
    ADD_FAILURE() << "the run must fail";
  } catch (const EQorException& e) {
    // The failure is told twice: the exception names the missing function to the caller, and the
    // quiet processing text gets the general heading. Both are checked, as either could be lost
    // alone.
    EXPECT_EQ(e.message(), QStringLiteral("DLL Функцията \"Potrebitelski_vaziruv\" не е намерена!"));
  }
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Грешка в справките!!!")));
}

// The real library of the program folder, as the main window holds it: the
// window's run reaches it without a binding error; the library makes its
// tables in the company folder's database and, the group there holding no
// report of that number, shows nothing and returns normally.
TEST_F(UserReports, TheRealLibraryAnswersTheWindowsRun)
{
  // The real library lies beside the test program. It is held directly, because holdVaziruv would
  // ask it for the call list of the test library.
  SetLibraryFolder(QCoreApplication::applicationDirPath());
  held = std::make_unique<HeldLibrary>(QStringLiteral("Vaziruv.dll"));
  ASSERT_TRUE(held->loaded());
  // SQLite creates a missing database file but not a missing folder.
  ASSERT_TRUE(QDir().mkpath(CompanyDataFolder()));
  TVaziruv form(true);
  form.SelectGroup(6);
  ASSERT_TRUE(form.PomSpr.locate(QStringLiteral("spr"), 8));
  QuietProcessingMessage.clear();
  form.RunReport(true);
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
  EXPECT_EQ(form.PomSpr.fieldByName(QStringLiteral("spr"))->asInteger(), 8) << "the report stays current";
  {
    // A connection under its own name leaves the default one alone. The block ends before
    // removeDatabase because Qt wants no QSqlDatabase object of a connection left when it is
    // removed.
    QSqlDatabase defs = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("vaziruv_defs"));
    defs.setDatabaseName(CompanyDataFolder() + QStringLiteral("/data.sqlite"));
    ASSERT_TRUE(defs.open());
    const QStringList tables = defs.tables();
    // An empty message alone could also mean that the library was never reached. The tables show
    // that it ran.
    for (const char* t : {"spr", "sprf", "sprg", "sprgf", "sprgo", "sprgro", "spro", "sprp", "spru", "sprxls"})
      EXPECT_TRUE(tables.contains(QLatin1String(t))) << t;
    defs.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("vaziruv_defs"));
}

// Group 3 must take the check mark away as well as disable the box; a mark left in a disabled box
// could not be cleared by the user. Another group enables the box again.
TEST_F(UserReports, GroupThreeHasNoPersonFilter)
{
  TVaziruv form(true);
  form.CheckBoxPerson->setChecked(true);
  form.SelectGroup(3);
  EXPECT_FALSE(form.CheckBoxPerson->isChecked());
  EXPECT_FALSE(form.CheckBoxPerson->isEnabled());
  form.SelectGroup(2);
  EXPECT_TRUE(form.CheckBoxPerson->isEnabled());
}

// The period boxes of both windows narrow the person chooser's list.
TEST_F(UserReports, PersonChoosersListThePersonsOfThePeriod)
{
  // One person belongs to February 2021 and the other to March, and both are put in two tables for
  // the same months, so both windows can be checked with the same two persons.
  for (const auto& [month, egn, name] : {std::tuple{2, "7501010010", "Иванов"}, std::tuple{3, "8001010005", "Петров"}}) {
    addRow({{QStringLiteral("F1"), month},
            {QStringLiteral("F2"), 2021},
            {QStringLiteral("F4"), QLatin1String(egn)},
            {QStringLiteral("F6"), QString::fromUtf8(name)}});
    insert(QStringLiteral("DravoBasic"), {{QStringLiteral("My"), month},
                                          {QStringLiteral("Gody"), 2021},
                                          {QStringLiteral("EGN"), QLatin1String(egn)},
                                          {QStringLiteral("Familija__po__pasport"), QString::fromUtf8(name)}});
  }
  // Reads the whole list from its first record and joins the number and the name, so that one
  // comparison covers which persons are listed and what the second column holds.
  const auto persons = [](DataSet& ds) {
    QStringList ids;
    for (ds.first(); !ds.eof(); ds.next()) {
      ids << ds.field(0)->asString() + QLatin1Char(' ') + ds.field(1)->asString();
    }
    return ids;
  };

  TVaziruv reports(true);
  EXPECT_EQ(reports.QorEdit1->GetDataSource()->dataSet(), &reports.qryPpl);
  reports.SelectGroup(6);
  EXPECT_FALSE(reports.DateFrom->isEnabled());
  reports.CheckBoxFrom->setChecked(true);
  EXPECT_TRUE(reports.DateFrom->isEnabled());
  EXPECT_FALSE(reports.DateTo->isEnabled());
  reports.DateFrom->setDate(QDate(2021, 3, 1));
  reports.CheckBoxPerson->setChecked(true);
  // The lower limit is 202103, so the person of 202102 drops out.
  EXPECT_EQ(persons(reports.qryPpl), QStringList{QStringLiteral("8001010005 Петров")});
  EXPECT_EQ(reports.qryPpl.field(1)->displayLabel(), QStringLiteral("Фамилия"));
  reports.CheckBoxFrom->setChecked(false);
  EXPECT_FALSE(reports.DateFrom->isEnabled());
  // With the limit off, the list is refreshed by a direct call before it is counted, and both
  // persons are back.
  reports.RefreshPersons();
  EXPECT_EQ(persons(reports.qryPpl).size(), 2);

  TFiddor operatorReports;
  EXPECT_EQ(operatorReports.QorEdit1->GetDataSource()->dataSet(), &operatorReports.qryPpl);
  EXPECT_EQ(persons(operatorReports.qryPpl).size(), 2);
  EXPECT_FALSE(operatorReports.DateTo->isEnabled());
  operatorReports.CheckBoxTo->setChecked(true);
  EXPECT_TRUE(operatorReports.DateTo->isEnabled());
  operatorReports.DateTo->setDate(QDate(2021, 2, 28));
  // The upper limit is 202102, which leaves out the person of 202103. Setting the date is enough
  // here; no refresh is called.
  EXPECT_EQ(persons(operatorReports.qryPpl), QStringList{QStringLiteral("7501010010 Иванов")});
  EXPECT_EQ(operatorReports.qryPpl.field(1)->displayLabel(), QStringLiteral("Фамилия"));
}

TEST_F(UserReports, OperatorReportsFollowFlagSix)
{
  holdVaziruv(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR));
  LoggedOperator = 4;
  const int group =
      ExecSql(db(), QStringLiteral("insert into \"Fiddor\" (\"Op\", \"Name\") values (4, 'Мои')")).lastInsertId().toInt();
  exec(QStringLiteral("insert into \"Fiddors\" (\"Fiddor\", \"Name\", \"Tip\", \"Nom\") values (?, 'Първа', 1, 3)"),
       {group});
  // The round without the right must come first: it leaves the single entry untouched, and the
  // second round again expects to start with one.
  struct Rights {
    bool flag;
    int entriesAfter; // after add, copy and delete were tried
  };
  for (const Rights r : {Rights{false, 1}, Rights{true, 2}}) {
    AccessFlags.reset();
    // The flags count from 0, so index 5 is the sixth. It is set before the form is made, and the
    // form is expected to show it at once.
    AccessFlags[5] = r.flag;
    TFiddor form;
    EXPECT_EQ(form.canEdit(), r.flag);
    EXPECT_EQ(form.ComboOperator->isEnabled(), r.flag);
    EXPECT_EQ(form.ComboOperator->currentText(), QStringLiteral("Мария"));
    EXPECT_EQ(form.tblFiddor.recordCount(), 1);
    EXPECT_EQ(form.tblFiddors.recordCount(), 1);
    int dialogs = 0;
    // Takes the place of showing the dialog, so nothing waits for a user. The counter shows
    // whether copying and editing opened a dialog at all.
    form.runDialog = [&](TFiddors& d) {
      ++dialogs;
      d.EditName->setText(QStringLiteral("Копие"));
      d.accept();
      return d.result();
    };
    form.CopyEntry();
    form.EditEntry();
    // With the right there is one dialog for the copy and one for the edit. Only the copy adds a
    // row, so the count goes from 1 to 2, and the deletion below brings it back to 1.
    EXPECT_EQ(dialogs, r.flag ? 2 : 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Fiddors\"")).toInt(), r.entriesAfter);
    form.tblFiddors.first();
    form.DeleteEntry(); // quiet processing answers Yes
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Fiddors\"")).toInt(), r.entriesAfter - (r.flag ? 1 : 0));
  }
}

// The dialog is made with 0 for its group. Save must refuse with its message and leave the table
// as empty as SetUp left it.
TEST_F(UserReports, AnEntryWithoutAGroupIsNotSaved)
{
  TFiddors dialog(TFiddors::Mode::Add, 0, 0);
  QuietProcessingMessage.clear();
  EXPECT_FALSE(dialog.Save());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Операторът няма групи!")));
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Fiddors\"")).toInt(), 0);
}

TEST_F(UserReports, OperatorReportRunsItsEntryOverAnEmptyClosedDataSet)
{
  QStringList* calls = holdVaziruv(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR));
  addOperatorEntryOfReport4();
  TFiddor form;
  form.RunEntry();
  ASSERT_EQ(calls->size(), 2);
  EXPECT_TRUE(calls->at(0).contains(QStringLiteral("|group=1|report=4|")));
  // Takes the place of the field line: the data set was not open, so there are no fields and no
  // rows to record.
  EXPECT_EQ(calls->at(1), QStringLiteral("closed"));
  // An entry whose report no longer exists does nothing.
  calls->clear();
  // The report goes while the window is open, so the entry is still listed and RunEntry itself has
  // to notice that its report is gone.
  exec(QStringLiteral("delete from spr where spr = 4"));
  form.RunEntry();
  EXPECT_TRUE(calls->isEmpty());
}

// A date typed into the period and not yet taken (the report started by a
// click that leaves the focus in the field) is the period the report gets.
TEST_F(UserReports, OperatorReportGetsThePeriodAsTyped)
{
  holdVaziruv(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR));
  addOperatorEntryOfReport4();
  TFiddor form;
  form.CheckBoxFrom->setChecked(true);
  form.CheckBoxTo->setChecked(true);
  // Both fields first get other valid dates. If the typed text were ignored, the run would get 1
  // January and 31 December and the test would fail.
  form.DateFrom->setDate(QDate(2026, 1, 1));
  form.DateTo->setDate(QDate(2026, 12, 31));
  QTest::keyClicks(form.DateFrom, QStringLiteral("15.02.2026"));
  // Typed without dots, 31032026 has to be read as 31 March 2026; the other field gets its date
  // with dots.
  QTest::keyClicks(form.DateTo, QStringLiteral("31032026"));
  // Makes sure that the text is still being typed. Had the fields taken it already, the test would
  // prove nothing.
  ASSERT_TRUE(form.DateFrom->IsTyping());
  ASSERT_TRUE(form.DateTo->IsTyping());
  QDate from, to;
  form.beforeRun = [&](TVaziruv& reports) {
    from = reports.DateFrom->Date();
    to = reports.DateTo->Date();
  };
  // A click from code does not move the focus, so no field takes its text by losing it; the run
  // itself must do so.
  form.btnReport->click();
  EXPECT_EQ(from, QDate(2026, 2, 15));
  EXPECT_EQ(to, QDate(2026, 3, 31));
}

// The period's date fields refuse a typed date naming their own caption.
TEST_F(UserReports, PeriodDatesRefuseATypedDateNamingTheirField)
{
  TVaziruv reports(true);
  DateFieldTabs::expectRefusalNamesField(reports.DateFrom, QStringLiteral("От дата"));
  DateFieldTabs::expectRefusalNamesField(reports.DateTo, QStringLiteral("До дата"));
}

} // namespace UserReportsTest
