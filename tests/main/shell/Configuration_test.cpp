/*
 * Checks the company list, the dialog around it, the settings dialog and the working folders, on
 * real folders and SQLite files. A typical test loads the list, moves its copy to a company, acts,
 * and then looks at the globals, the firmi table and the disk. Quiet processing is on until a test
 * turns it off: messages are then collected as text, and no company is set up or deleted. Tests
 * that need a question answered turn it off and line up the answers before the call, since a
 * message box blocks.
 */
#include "ShellFixture.h"

#include "CompanyUpgrade.h"
#include "Configuration.h"
#include "ConfigurationForms.h"
#include "DataSet.h"
#include "FlatBtn.h"
#include "FindFirstNextAdv.h"
#include "LegacyQorDBGrid.h"

#include <QDir>
#include <QMessageBox>
#include <QScopeGuard>
#include <QFileInfo>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Company 3 has data in its folder and company 7 is only an entry in the list. Many tests use this
// pair to compare what happens with data and without.
class Configuration : public ShellFixture::Shell {
protected:
  void SetUp() override
  {
    Shell::SetUp();
    addCompany(3, QStringLiteral("Алфа ООД"), QStringLiteral("alfa"), true);
    addCompany(7, QStringLiteral("Бета"), QStringLiteral("beta"), false);
    addOperator(1, QStringLiteral("Админ"), QStringLiteral("adm"), (1 << 30) - 1, 3);
    LoginWithPassword(QStringLiteral("adm"));
    // Set after the login, so that these two values hold whatever the login made of them.
    IsAdministrator = true;
    CompanyNumber = 3;
  }
  DataSet& copy() { return list.copy(); }
  // Posts a new row of the copy; false when the post was refused.
  bool appendRow(const QString& name, const QString& subdir)
  {
    // Goes through the data set and not through SQL, so the checks made on posting a row apply.
    copy().append();
    copy().fieldByName(QStringLiteral("Name"))->setAsString(name);
    copy().fieldByName(QStringLiteral("Subdir"))->setAsString(subdir);
    try {
      copy().post();
      return true;
    } catch (const EQorException& e) {
      AddQuietProcessingLine(e.message());
      // A refused post leaves the new row still being edited. Cancelling drops it, so the copy can
      // be used again and its record count stays true. The reason is kept for messages().
      copy().cancel();
      return false;
    }
  }
  QString folder(const QString& subdir) const { return ProgramFolder + QLatin1Char('/') + subdir; }
  ModalDriver::PlatformLimitWarningsAllowed platform;
  CompanyList list;
};

TEST_F(Configuration, LoadsTheListOnTheOpenCompany)
{
  // The argument decides whether the copy can be edited: true leaves it open for changes, false
  // makes it read-only.
  list.load(true);
  EXPECT_EQ(copy().recordCount(), 2);
  EXPECT_EQ(copy().fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Алфа ООД"));
  EXPECT_FALSE(list.changed());
  EXPECT_FALSE(copy().readOnly);
  list.load(false);
  EXPECT_TRUE(copy().readOnly);
}

TEST_F(Configuration, AnEmptySubfolderBecomesDAndTheNumber)
{
  list.load(true);
  ASSERT_TRUE(appendRow(QStringLiteral("Нова"), QStringLiteral("  ")));
  // A subfolder of blanks counts as empty. The new company gets the number 8, one above the
  // highest, 7; the gaps below are not filled. Its folder is therefore d8.
  EXPECT_EQ(copy().fieldByName(QStringLiteral("Subdir"))->asString(), QStringLiteral("d8"));
  EXPECT_TRUE(list.changed());
  list.saveList();
  EXPECT_EQ(value(QStringLiteral("select \"Subdir\" from \"firmi\" where \"Fir\" = 8")).toString(), QStringLiteral("d8"));
  // The numbers survive the save: the companies keep theirs.
  EXPECT_EQ(value(QStringLiteral("select \"Name\" from \"firmi\" where \"Fir\" = 7")).toString(), QStringLiteral("Бета"));
  EXPECT_FALSE(list.changed());
}

TEST_F(Configuration, SubfoldersAreUniqueInAnyLetterCaseAndPlainNames)
{
  list.load(true);
  // The folder alfa is already taken by company 3, and ALFA counts as the same name.
  EXPECT_FALSE(appendRow(QStringLiteral("Копие"), QStringLiteral("ALFA")));
  EXPECT_EQ(messages(), QStringLiteral("Вече съществува такава поддиректория!"));
  // Each of these would lead out of the program folder or below another folder. The messages are
  // cleared on each pass, so that every name has to earn its own refusal.
  for (const char* bad : {"../alfa", "a/b", "/tmp", ".."}) {
    clearMessages();
    EXPECT_FALSE(appendRow(QStringLiteral("Извън"), QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(messages(), QStringLiteral("Поддиректорията трябва да е само име на папка!")) << bad;
  }
  // The five refused rows left nothing behind in the copy.
  EXPECT_EQ(copy().recordCount(), 2);
}

TEST_F(Configuration, EmptyDataSetsUpANewCompany)
{
  list.load(true);
  ASSERT_TRUE(appendRow(QStringLiteral("Гама"), QStringLiteral("gama")));
  QuietProcessing = false;
  QStringList shown;
  ShellFixture::answerMessageBoxes({QStringLiteral("Yes")}, &shown);
  EXPECT_TRUE(list.newEmptyData());
  EXPECT_EQ(shown, QStringList{QStringLiteral("Сигурни ли сте?")});
  EXPECT_TRUE(IsCompanyFolder(folder(QStringLiteral("gama"))));
  // Setting up the data also saves the list; the test does not call saveList.
  EXPECT_EQ(value(QStringLiteral("select \"Name\" from \"firmi\" where \"Subdir\" = 'gama'")).toString(), QStringLiteral("Гама"));
  {
    // The block closes this connection to the new company's file before the test goes on.
    ScopedSqlite company(DataFileOf(folder(QStringLiteral("gama"))));
    EXPECT_EQ(CompanySchemaVersion(company.db()), 26);
  }
  // A folder that holds data already gets nothing new.
  ShellFixture::answerMessageBoxes({QStringLiteral("Yes")}, &shown);
  // The question is answered with Yes again, so the refusal comes from the data found in the
  // folder and not from the answer.
  EXPECT_FALSE(list.newEmptyData());
  // No means nothing is done.
  ASSERT_TRUE(appendRow(QStringLiteral("Делта"), QStringLiteral("delta")));
  ShellFixture::answerMessageBoxes({QStringLiteral("No")}, &shown);
  EXPECT_FALSE(list.newEmptyData());
  EXPECT_FALSE(QFileInfo::exists(folder(QStringLiteral("delta"))));
  // Three calls, one question each. A further box, such as an error, would raise the count.
  EXPECT_EQ(shown.size(), 3);
}

TEST_F(Configuration, EmptyDataInAFolderThatCannotBeMade)
{
  // A plain file with the name of the folder makes creating it fail for any user, which taking
  // away permissions would not do for root.
  QFile blocker(folder(QStringLiteral("blocked")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  list.load(true);
  ASSERT_TRUE(appendRow(QStringLiteral("Блок"), QStringLiteral("blocked")));
  QuietProcessing = false;
  QStringList shown;
  ShellFixture::answerMessageBoxes({QStringLiteral("Yes"), QStringLiteral("OK")}, &shown);
  EXPECT_FALSE(list.newEmptyData());
  // The first box is the question, so the failure is the second one. Both need an answer ready.
  EXPECT_EQ(shown.value(1), QStringLiteral("Директорията не може да се създаде!"));
}

TEST_F(Configuration, InQuietProcessingNothingIsSetUpOrDeleted)
{
  list.load(true);
  ASSERT_TRUE(appendRow(QStringLiteral("Гама"), QStringLiteral("gama")));
  EXPECT_FALSE(list.newEmptyData());
  ASSERT_TRUE(copy().locate(QStringLiteral("Fir"), 3));
  // Company 3 has data, and with nobody there to confirm, the deletion must stop by an exception
  // and leave the folder as it is.
  EXPECT_THROW(copy().deleteRecord(), EAbortQor);
  EXPECT_TRUE(IsCompanyFolder(folder(QStringLiteral("alfa"))));
}

TEST_F(Configuration, ChoosingOpensTheCompanyAndKeepsItForTheOperator)
{
  // Set to true beforehand, so that the false expected below can come only from opening the
  // company.
  NoCompanyData = true;
  list.load(true);
  ASSERT_TRUE(copy().locate(QStringLiteral("Fir"), 3));
  EXPECT_TRUE(list.chooseCompany());
  EXPECT_EQ(CompanyNumber, 3);
  EXPECT_EQ(CompanyName, QStringLiteral("Алфа ООД"));
  EXPECT_EQ(CompanySubfolder, QStringLiteral("alfa"));
  EXPECT_FALSE(NoCompanyData);
  EXPECT_EQ(CompanyDatabase().databaseName(), DataFileOf(folder(QStringLiteral("alfa"))));
  ASSERT_TRUE(copy().locate(QStringLiteral("Fir"), 7));
  // Company 7 has no data. The failed choice must leave the open company as it was, both in the
  // globals and in the operator's row of dosts.
  EXPECT_FALSE(list.chooseCompany());
  EXPECT_EQ(messages(), QStringLiteral("Данните не съществуват!"));
  EXPECT_EQ(CompanyNumber, 3);
  EXPECT_EQ(value(QStringLiteral("select \"Firma\" from \"dosts\" where \"Op\" = 1")).toInt(), 3);
}

TEST_F(Configuration, DeletingACompanyWithDataAsksAndRemovesItsFolder)
{
  list.load(true);
  ASSERT_TRUE(copy().locate(QStringLiteral("Fir"), 3));
  QuietProcessing = false;
  QStringList shown;
  ShellFixture::answerMessageBoxes({QStringLiteral("No")}, &shown);
  // The answer No ends the deletion by an exception, so the copy keeps both rows and the folder
  // stays.
  EXPECT_THROW(copy().deleteRecord(), EAbortQor);
  EXPECT_EQ(copy().recordCount(), 2);
  EXPECT_TRUE(IsCompanyFolder(folder(QStringLiteral("alfa"))));
  // Yes: the folder goes; the list is saved and the next company chosen.
  ShellFixture::answerMessageBoxes({QStringLiteral("Yes"), QStringLiteral("OK")}, &shown);
  copy().deleteRecord();
  EXPECT_FALSE(QFileInfo::exists(folder(QStringLiteral("alfa"))));
  EXPECT_EQ(value(QStringLiteral("select count(*) from \"firmi\"")).toInt(), 1);
  // The same question twice, for the No and for the Yes. The third message comes from choosing the
  // next company: only company 7 is left, and it has no data.
  EXPECT_EQ(shown, (QStringList{QStringLiteral("Данните съществуват. Процеса е невзъвратим!!! Желаете ли да изтриете данните?"),
                                QStringLiteral("Данните съществуват. Процеса е невзъвратим!!! Желаете ли да изтриете данните?"),
                                QStringLiteral("Данните не съществуват!")}));
}

TEST_F(Configuration, DeletingTheOpenCompanyClosesItFirst)
{
  LoggedOperator = 1;
  OpenCompany();
  // The company must really be open here, or the test would not show that deleting closes it.
  ASSERT_FALSE(NoCompanyData);
  list.load(true);
  ASSERT_TRUE(copy().locate(QStringLiteral("Fir"), 3));
  QuietProcessing = false;
  QStringList shown;
  ShellFixture::answerMessageBoxes({QStringLiteral("Yes"), QStringLiteral("OK")}, &shown);
  copy().deleteRecord();
  EXPECT_FALSE(QFileInfo::exists(folder(QStringLiteral("alfa"))));
  EXPECT_TRUE(NoCompanyData);
  // The connection has to be closed as well as the folder removed: on Linux an open database file
  // can be deleted, and work would go on in a file that no longer has a name.
  EXPECT_FALSE(CompanyDatabase().isOpen());
}

TEST_F(Configuration, DeletingAnEntryWithoutDataOnlyConfirms)
{
  list.load(true);
  ASSERT_TRUE(copy().locate(QStringLiteral("Fir"), 7));
  QuietProcessing = false;
  QStringList shown;
  ShellFixture::answerMessageBoxes({QStringLiteral("Yes")}, &shown);
  copy().deleteRecord();
  // Without data the milder question is asked and no second box follows. The row is gone from
  // firmi at once, with no call of saveList, and company 3 stays the open one.
  EXPECT_EQ(shown, QStringList{QStringLiteral("Желаете ли да изтриете записа?")});
  EXPECT_EQ(value(QStringLiteral("select count(*) from \"firmi\" where \"Fir\" = 7")).toInt(), 0);
  EXPECT_EQ(CompanyNumber, 3);
}

TEST_F(Configuration, DeletingNeverReachesAFolderOutsideTheProgramFolder)
{
  // An entry written by an older version with a path for a subfolder.
  const QString outside = TestSupport::newTempFolder(QStringLiteral("outside"));
  {
    ScopedSqlite data(DataFileOf(outside));
    CreateCompanyTables(data.db());
  }
  // Written straight to the table, because posting such a path through the copy would be refused.
  // The relative path climbs out of the program folder to a folder that does hold company data.
  ExecSql(exe(), QStringLiteral("insert into \"firmi\" (\"Fir\", \"Name\", \"Subdir\") values (9, 'Извън', ?)"),
          {QDir(ProgramFolder).relativeFilePath(outside)});
  list.load(true);
  ASSERT_TRUE(copy().locate(QStringLiteral("Fir"), 9));
  QuietProcessing = false;
  QStringList shown;
  ShellFixture::answerMessageBoxes({QStringLiteral("Yes"), QStringLiteral("OK")}, &shown);
  copy().deleteRecord();
  EXPECT_TRUE(IsCompanyFolder(outside));
  // The entry is treated as one without data, although its path leads to some. The row may go, but
  // the folder must stay.
  EXPECT_EQ(shown.value(0), QStringLiteral("Желаете ли да изтриете записа?"));
}

// A company folder that is a link, or holds links, loses only its own
// entries: nothing outside the program folder is deleted.
TEST_F(Configuration, DeletingACompanyNeverFollowsLinks)
{
  const QString outside = TestSupport::newTempFolder(QStringLiteral("outside"));
  {
    ScopedSqlite data(DataFileOf(outside));
    CreateCompanyTables(data.db());
  }
  // A file beside the database shows whether anything outside was emptied, even where the folder
  // itself is left standing.
  QFile keep(outside + QStringLiteral("/keep.txt"));
  ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
  keep.write("keep");
  keep.close();
  // In one case the company folder itself is a link to the folder outside. In the other it is a
  // real folder that holds a link to a file and a link to a folder.
  struct Case {
    const char* name;
    bool folderIsLink;
  };
  for (const Case c : {Case{"linked folder", true}, Case{"links inside", false}}) {
    SCOPED_TRACE(c.name);
    const QString company = folder(QStringLiteral("gama"));
    if (c.folderIsLink) {
      ASSERT_TRUE(QFile::link(outside, company));
    } else {
      ASSERT_TRUE(QDir().mkdir(company));
      {
        ScopedSqlite data(DataFileOf(company));
        CreateCompanyTables(data.db());
      }
      ASSERT_TRUE(QFile::link(outside + QStringLiteral("/keep.txt"), company + QStringLiteral("/keep.txt")));
      ASSERT_TRUE(QFile::link(outside, company + QStringLiteral("/sub")));
    }
    ExecSql(exe(), QStringLiteral("insert into \"firmi\" (\"Fir\", \"Name\", \"Subdir\") values (11, 'Гама', 'gama')"));
    list.load(true);
    ASSERT_TRUE(copy().locate(QStringLiteral("Fir"), 11));
    QuietProcessing = false;
    QStringList shown;
    ShellFixture::answerMessageBoxes({QStringLiteral("Yes"), QStringLiteral("OK")}, &shown);
    copy().deleteRecord();
    // Turned on again so that the next round starts as the first one did.
    QuietProcessing = true;
    // Asked apart from exists, which looks at the target of a link: a link left behind with its
    // target gone would look like nothing there.
    EXPECT_FALSE(QFileInfo(company).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(company));
    EXPECT_TRUE(IsCompanyFolder(outside));
    QFile kept(outside + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
    // Takes away whatever the deletion left, so that the next round can insert number 11 again.
    ExecSql(exe(), QStringLiteral("delete from \"firmi\" where \"Fir\" = 11"));
  }
}

// A failed schema upgrade leaves the company closed, at start and when it is
// chosen, with the message.
TEST_F(Configuration, AFailedUpgradeKeepsTheCompanyClosed)
{
  {
    ScopedSqlite data(DataFileOf(folder(QStringLiteral("alfa"))));
    ExecSql(data.db(), QStringLiteral("update \"ver\" set \"Ver\" = 0")); // no step 0: fails at once
  }
  LoggedOperator = 1;
  // The first round opens the company as the start of the program does, the second by choosing it
  // from the list. Both must end the same way.
  for (const bool chosen : {false, true}) {
    SCOPED_TRACE(chosen);
    QuietProcessingMessage.clear();
    // Set to false before each round, so that the true expected below is the work of this call and
    // not left from the round before.
    NoCompanyData = false;
    if (chosen) {
      list.load(true);
      ASSERT_TRUE(copy().locate(QStringLiteral("Fir"), 3));
      EXPECT_FALSE(list.chooseCompany());
    } else {
      OpenCompany();
    }
    EXPECT_TRUE(NoCompanyData);
    EXPECT_FALSE(CompanyDatabase().isOpen());
    EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Модификацията на версията не е извършена успешно!")))
        << QuietProcessingMessage.toStdString();
  }
}

TEST_F(Configuration, SortingToggles)
{
  list.load(true);
  // The first sort by a column goes up, the second by the same column goes down, and another
  // column starts going up again.
  list.sortByColumn(QStringLiteral("Name"));
  copy().first();
  EXPECT_EQ(copy().fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Алфа ООД"));
  list.sortByColumn(QStringLiteral("Name"));
  copy().first();
  EXPECT_EQ(copy().fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Бета"));
  list.sortByColumn(QStringLiteral("Subdir"));
  copy().first();
  EXPECT_EQ(copy().fieldByName(QStringLiteral("Subdir"))->asString(), QStringLiteral("alfa"));
}

TEST_F(Configuration, StandardFoldersAreWrittenAndAnEmptyEditDeletesItsKey)
{
  list.load(true);
  ASSERT_TRUE(copy().locate(QStringLiteral("Fir"), 3));
  const QStringList standard = StandardWorkFolders();
  ASSERT_EQ(standard.size(), 5);
  EXPECT_TRUE(standard[0].endsWith(QStringLiteral("temp1")));
  EXPECT_TRUE(list.choose(&standard));
  EXPECT_EQ(LoadWorkFolders(), standard);
  QStringList changed = standard;
  // Blanks alone count as empty, so the key temp2 is expected to read as empty; the path in the
  // next position is stored without the spaces around it.
  changed[2] = QStringLiteral("   ");
  changed[3] = QStringLiteral("  /x/y  ");
  SaveWorkFolders(changed);
  EXPECT_EQ(ReadIniString(HarvaneIniPath(), QStringLiteral("dirs"), QStringLiteral("temp2")), QString());
  EXPECT_EQ(ReadIniString(HarvaneIniPath(), QStringLiteral("dirs"), QStringLiteral("temp3")), QStringLiteral("/x/y"));
}

TEST_F(Configuration, SavingFoldersClaimsOneWhenNoneWasClaimed)
{
  NoWorkFolder = true;
  // With no folder claimed yet, saving must also claim one, and the first of the list is taken.
  // The paths are compared in cleaned form, since the same folder can be written in more than one
  // way.
  SaveWorkFolders(StandardWorkFolders());
  EXPECT_FALSE(NoWorkFolder);
  EXPECT_EQ(WorkFolder, QDir::cleanPath(StandardWorkFolders()[0]));
}

TEST_F(Configuration, TheDialogShowsTheFolderPageOnlyToTheAdministrator)
{
  for (bool admin : {true, false}) {
    IsAdministrator = admin;
    // Made anew in each round, after the global is set, so each dialog is built for that kind of
    // user.
    Tkonf dlg;
    dlg.show();
    EXPECT_EQ(dlg.PageControl1->isTabVisible(1), admin);
    EXPECT_EQ(dlg.EmptyDataButton->isVisibleTo(&dlg), admin);
    // Others than the administrator can still look through the companies, but not change the list.
    EXPECT_EQ(dlg.list().copy().readOnly, !admin);
    EXPECT_EQ(dlg.PageControl1->tabText(0), QStringLiteral("Данни"));
    EXPECT_EQ(dlg.PageControl1->tabText(1), QStringLiteral("Временни папки"));
  }
}

TEST_F(Configuration, ChooseInTheDialogClosesItOnlyWhenChosen)
{
  Tkonf dlg;
  dlg.show();
  ASSERT_TRUE(dlg.list().copy().locate(QStringLiteral("Fir"), 7));
  // Company 7 has no data, so the choice fails and the dialog must stay open with its message. The
  // same dialog then takes company 3, which shows that the failed try did it no harm.
  QTest::mouseClick(dlg.ChooseButton->innerButton(), Qt::LeftButton);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(messages(), QStringLiteral("Данните не съществуват!"));
  ASSERT_TRUE(dlg.list().copy().locate(QStringLiteral("Fir"), 3));
  QTest::mouseClick(dlg.ChooseButton->innerButton(), Qt::LeftButton);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(Configuration, SettingsAreStoredPerCompanyAndOperator)
{
  // The settings are kept with the company, so its database must be pointed to before they are
  // stored.
  PointCompanyDatabase(folder(QStringLiteral("alfa")));
  StoreOperatorSettings(QStringLiteral("/export"), true);
  // The path was stored without a slash at the end and is handed out with one.
  EXPECT_EQ(GetExportFolder(false), QStringLiteral("/export/"));
  EXPECT_EQ(TDM::GetSetting(1, QStringLiteral("CtrlCheck")), QStringLiteral("1"));
  // Storing alone is not enough: ApplySettings is called after each change, before
  // UseControlTables is read. The second round shows that it also turns the value off.
  ApplySettings();
  EXPECT_TRUE(UseControlTables);
  StoreOperatorSettings(QStringLiteral("/export"), false);
  ApplySettings();
  EXPECT_FALSE(UseControlTables);
}

} // namespace

namespace {

TEST_F(Configuration, SettingsDialogStoresAndChooses)
{
  PointCompanyDatabase(folder(QStringLiteral("alfa")));
  Tnast dlg;
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Настройки"));
  EXPECT_EQ(dlg.PathEdit->text(), QString());
  EXPECT_FALSE(dlg.ControlTablesBox->isChecked());
  dlg.PathEdit->setText(QStringLiteral("/izhod"));
  dlg.ControlTablesBox->setChecked(true);
  QTest::mouseClick(dlg.ChooseButton->innerButton(), Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // The stored value is the path as it was typed. The dialog opened after ApplySettings shows it
  // with a slash at the end.
  EXPECT_EQ(TDM::GetSetting(0, QStringLiteral("path")), QStringLiteral("/izhod"));
  EXPECT_EQ(TDM::GetSettingInt(1, QStringLiteral("CtrlCheck")), 1);
  ApplySettings();
  Tnast again;
  again.show();
  EXPECT_EQ(again.PathEdit->text(), QStringLiteral("/izhod/"));
  EXPECT_TRUE(again.ControlTablesBox->isChecked());
}

TEST_F(Configuration, WorkFolderEditsHoldWholePathsAndChooseWritesThemWhole)
{
  IsAdministrator = true;
  Tkonf dlg;
  dlg.show();
  ASSERT_TRUE(dlg.list().copy().locate(QStringLiteral("Fir"), 3));
  // The standard folders lie in the program folder, whatever its length.
  QTest::mouseClick(dlg.StandardFoldersButton->innerButton(), Qt::LeftButton);
  const QString deep = ProgramFolder + QStringLiteral("/a-rather-long-folder-name/of-the-working-copies");
  // Guards the point of the test: with a short path, an edit that limits its length would pass
  // unnoticed. QLineEdit cuts text that is longer than its limit without any error.
  ASSERT_GT(deep.size(), 60);
  dlg.FolderEdits[1]->setText(deep);
  EXPECT_EQ(dlg.FolderEdits[1]->text(), deep) << "the edit holds the whole path";
  QTest::mouseClick(dlg.ChooseButton->innerButton(), Qt::LeftButton);
  ASSERT_EQ(dlg.result(), QDialog::Accepted);
  const QStringList written = LoadWorkFolders();
  EXPECT_EQ(written[0], StandardWorkFolders()[0]);
  EXPECT_EQ(written[1], deep);
  for (const QString& folder : written) {
    EXPECT_NE(QDir::cleanPath(folder), QDir::cleanPath(ProgramFolder)) << "never the program folder itself";
  }
}

// Working folders that cannot be saved (here a folder stands where
// Harvane.ini is replaced) are said to be unsaved, and the dialog stays
// open with them.
TEST_F(Configuration, WorkFoldersThatCannotBeSavedKeepTheDialogOpen)
{
  IsAdministrator = true;
  // The file has to go first, since no folder can be made where a file of the same name stands.
  QFile::remove(HarvaneIniPath());
  // The folder goes again however the case ends: a later case writes the file.
  const auto restore = qScopeGuard([] { QDir().rmdir(HarvaneIniPath()); });
  ASSERT_TRUE(QDir().mkpath(HarvaneIniPath()));
  Tkonf dlg;
  dlg.show();
  // Company 3 has data and can be chosen, so only the saving of the folders can keep the dialog
  // open.
  ASSERT_TRUE(dlg.list().copy().locate(QStringLiteral("Fir"), 3));
  QTest::mouseClick(dlg.StandardFoldersButton->innerButton(), Qt::LeftButton);
  QTest::mouseClick(dlg.ChooseButton->innerButton(), Qt::LeftButton);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(messages().contains(QStringLiteral("Работните папки не са записани"))) << messages().toStdString();
  // The edits still hold the folders, so the user can try again without typing them anew.
  EXPECT_EQ(dlg.FolderEdits[0]->text(), StandardWorkFolders()[0]);
}

TEST_F(Configuration, TheListIsTheLegacyGridWithItsFindBarAndStoredLayout)
{
  IsAdministrator = true;
  LoggedOperator = 1;
  {
    Tkonf dlg;
    dlg.show();
    EXPECT_EQ(dlg.FindFirstNextAdv1->DbGrid(), dlg.QorDBGrid1);
    EXPECT_EQ(dlg.QorDBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Данни"));
    dlg.QorDBGrid1->setColumnWidth(1, 155);
    dlg.FindFirstNextAdv1->Edit()->setText(QStringLiteral("Бета"));
    // The width and the search text are stored even when the dialog is cancelled, and the next
    // dialog of the same operator starts with them.
    dlg.reject();
  }
  Tkonf dlg;
  dlg.show();
  EXPECT_EQ(dlg.QorDBGrid1->columnWidth(1), 155);
  EXPECT_EQ(dlg.FindFirstNextAdv1->Edit()->text(), QStringLiteral("Бета"));
  // A title click sorts the list by that column.
  dlg.QorDBGrid1->SortByColumn(0);
  dlg.list().copy().first();
  EXPECT_EQ(dlg.list().copy().fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Алфа ООД"));
  // State 1 is the first sort by a column, with Алфа before Бета; state 2 follows when the same
  // column is sorted again.
  EXPECT_EQ(dlg.QorDBGrid1->SortState(), 1);
  dlg.QorDBGrid1->SortByColumn(0);
  EXPECT_EQ(dlg.QorDBGrid1->SortState(), 2);
  dlg.reject();
}

} // namespace
