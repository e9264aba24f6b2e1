#include "CompensBatches.h"
#include "CompensHeadForm.h"
#include "CompensRecord.h"

#include "BoxesWhileLocked.h"
#include "CompensFixture.h"
#include "DataModules.h"
#include "GlobalUClock.h"
#include "GlobalUFiles.h"
#include "ModalDriver.h"
#include "ProgressMeanwhile.h"
#include "SendingCopy.h"
#include "SqlDataSet.h"
#include "SqlHelpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace CompensSendTest {

class CompensSend : public CompensCompany {
protected:
  void SetUp() override
  {
    CompensCompany::SetUp();
    SetQorNow(QDateTime(QDate(2023, 5, 17), QTime(9, 0)));
  }
  void TearDown() override
  {
    SetQorNow(QDateTime());
    CompensCompany::TearDown();
  }
  CompensSendSteps steps(bool coverLetter = false)
  {
    CompensSendSteps s;
    s.checkRows = [] { return true; };
    s.header = [this](CompensHeadData& head) {
      ++headerShown;
      head.sendDate = QDate(2023, 5, 20);
      return true;
    };
    s.coverLetter = coverLetter;
    return s;
  }
  QString file(const char* name) const { return exportFolder + QLatin1Char('/') + QLatin1String(name); }
  // The send with its boxes on the screen, while meanwhile runs as the files are written.
  CompensSendResult sendOnScreen(AgencyProgress& meanwhile)
  {
    CompensSendSteps s = steps();
    s.progress = &meanwhile;
    QuietProcessing = false;
    const CompensSendResult r = SendCompens(s);
    QuietProcessing = true;
    return r;
  }
  // Another copy stores a copy of the first row: a change the send must see
  // (storing a row's own values again changes nothing in the database).
  static void storeACopyOfTheFirstRow(const QSqlDatabase& other)
  {
    QStringList columns;
    QSqlQuery info = ExecSql(other, QStringLiteral("pragma table_info(\"Compens\")"));
    while (info.next()) {
      if (info.value(1).toString() != QLatin1String("Compens")) {
        columns << QuoteIdent(info.value(1).toString());
      }
    }
    ExecSql(other, QStringLiteral("insert into \"Compens\" (%1) select %1 from \"Compens\" order by \"Compens\" limit 1")
                       .arg(columns.join(QLatin1Char(','))));
  }
  QStringList files() const { return QDir(exportFolder).entryList(QDir::Files, QDir::Name); }
  int headerShown = 0;
};

TEST_F(CompensSend, CountersOfATypeTwoBatch)
{
  addCompens(sickLeave({{QStringLiteral("CountPrDoc"), 2}}));
  addCompens(sickLeave({{QStringLiteral("CountPrDoc"), 1}})); // the same sick-leave number
  addCompens(sickLeave({{QStringLiteral("MarkerDopPr"), QStringLiteral("A")}, {QStringLiteral("CountPrDoc"), 3}}));
  addCompens(sickLeave({{QStringLiteral("KindDoc"), 6}, {QStringLiteral("CountPrDoc"), 4}}));
  addCompens(sickLeave({{QStringLiteral("KindDoc"), 5}, {QStringLiteral("CountPrDoc"), 9}})); // counted nowhere
  SqlDataSet batch(db());
  OpenCompensCurrentBatch(batch, 2);
  const QStringList counters = CountCompensBatch(batch, 2);
  ASSERT_EQ(counters.size(), 24);
  EXPECT_EQ(counters.mid(0, 2), (QStringList{"1", "6"}));
  EXPECT_EQ(counters.mid(12, 2), (QStringList{"3", "3"}));
  EXPECT_EQ(counters.mid(8, 2), (QStringList{"1", "4"}));
  EXPECT_EQ(counters[20], QStringLiteral("4"));
  // Type 1 counts every sick-leave sheet, numbers alike or not.
  EXPECT_EQ(CountCompensBatch(batch, 1)[0], QStringLiteral("2"));
}

TEST_F(CompensSend, PrintLineOfARow)
{
  addCompens(sickLeave({{QStringLiteral("BeginBLDay"), QVariant()},
                        {QStringLiteral("BeginBLMonth"), QVariant()},
                        {QStringLiteral("BeginBLYear"), QVariant()}}));
  SqlDataSet batch(db());
  OpenCompensCurrentBatch(batch, 2);
  EXPECT_EQ(BuildCompensPrintLines(batch),
            QStringList{QStringLiteral("0,,1234567,Б,2023,Иван Петров Иванов,7501010010,..,10.4.2023,2,14;18;")});
}

TEST_F(CompensSend, MoreThanFiftyAsksAndYesSendsTheFirstFiftyOfEachType)
{
  for (int i = 0; i < 55; ++i) {
    addCompens(sickLeave({{QStringLiteral("SendType"), 1}}));
  }
  for (int i = 0; i < 5; ++i) {
    addCompens(sickLeave());
  }
  exec(QStringLiteral("insert into \"CompensExp\" (\"CompensExp\", \"Status\") values (3, 2)"));
  ScriptedAnswers::push(mrYes);
  const CompensSendResult r = SendCompens(steps());
  ASSERT_EQ(r.outcome, SendOutcome::Sent) << QuietProcessingMessage.toStdString();
  EXPECT_TRUE(QuietProcessingMessage.contains(
      QStringLiteral("В таблицата има повече от 50 записа. Желаете ли да изпратите първите 50?")));
  EXPECT_EQ(r.batches, (QList<int>{4, 5}));
  const QList<int> nos = exportNos();
  EXPECT_EQ(nos.mid(0, 50), QList<int>(50, 4));
  EXPECT_EQ(nos.mid(50, 5), QList<int>(5, 0));
  EXPECT_EQ(nos.mid(55, 5), QList<int>(5, 5));
  EXPECT_EQ(batches(), (QStringList{"3:0/0/2", "4:5/2023/1", "5:5/2023/1"}));
  EXPECT_EQ(files(), (QStringList{"POPO2007.txt", "POPO2015.txt", "POPP2007.txt", "POPP2015.txt"}));
  EXPECT_EQ(readFile(file("POPO2007.txt")).count("\r\n"), 50);
  EXPECT_EQ(readFile(file("POPO2015.txt")).count("\r\n"), 5);
  // The header line ends with the counters of its batch and the identifier.
  EXPECT_TRUE(readFile(file("POPP2015.txt")).endsWith(",,,,,,,,,,1,10,0,0,0,0,0,0,0,0,0,0,\"121000015\"\r\n"));
  EXPECT_TRUE(QuietProcessingMessage.contains(QDir::toNativeSeparators(file("POPP2007.txt"))));
  EXPECT_EQ(headerShown, 1);
}

// The current-data windows hear of each sent batch as soon as it is marked,
// so the success message never stands over a grid that still shows its rows.
TEST_F(CompensSend, TheWindowsDropTheSentRowsBeforeTheSuccessMessage)
{
  addCompens(sickLeave({{QStringLiteral("SendType"), 1}}));
  addCompens(sickLeave());
  struct Heard {
    QString table;
    QList<int> exportNos;
    bool messageShown;
  };
  QList<Heard> heard;
  const QMetaObject::Connection c = QObject::connect(
      &DeclrCurrentRowsNotifier::instance(), &DeclrCurrentRowsNotifier::sent, [&](const QString& table) {
        heard << Heard{table, exportNos(), QuietProcessingMessage.contains(QStringLiteral("Операцията завърши успешно!"))};
      });
  const CompensSendResult r = SendCompens(steps());
  QObject::disconnect(c);
  ASSERT_EQ(r.outcome, SendOutcome::Sent) << QuietProcessingMessage.toStdString();
  ASSERT_EQ(heard.size(), 2);
  EXPECT_EQ(heard[0].table, QStringLiteral("Compens"));
  EXPECT_EQ(heard[0].exportNos, (QList<int>{1, 0}));
  EXPECT_EQ(heard[1].exportNos, (QList<int>{1, 2}));
  EXPECT_FALSE(heard[0].messageShown);
  EXPECT_FALSE(heard[1].messageShown);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Операцията завърши успешно!")));
}

TEST_F(CompensSend, NoToTheFiftyQuestionOrToTheOverwriteWritesNothing)
{
  for (int i = 0; i < 51; ++i) {
    addCompens(sickLeave());
  }
  ScriptedAnswers::push(mrNo);
  EXPECT_EQ(SendCompens(steps()).outcome, SendOutcome::Declined);
  EXPECT_EQ(headerShown, 0);

  exec(QStringLiteral("delete from \"Compens\" where \"Compens\" > 1"));
  QFile old(file("POPP2015.txt"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  QuietProcessingMessage.clear();
  ScriptedAnswers::push(mrNo);
  EXPECT_EQ(SendCompens(steps()).outcome, SendOutcome::Declined);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("съшествуват данни. Да се презапише ли върху тях?")));
  EXPECT_EQ(files(), QStringList{"POPP2015.txt"});
  EXPECT_EQ(readFile(file("POPP2015.txt")), QByteArray("old"));
  EXPECT_EQ(exportNos(), QList<int>{0});
  EXPECT_TRUE(batches().isEmpty());
}

TEST_F(CompensSend, WithoutBraskoOneMessageNoFileNoBatch)
{
  addCompens(sickLeave());
  addCompens(sickLeave({{QStringLiteral("SendType"), 1}}));
  brasko.unload();
  SetLibraryFolder(TestSupport::newTempFolder(QStringLiteral("nolibs")));
  EXPECT_EQ(SendCompens(steps()).outcome, SendOutcome::Refused);
  EXPECT_EQ(QuietProcessingMessage.count(QStringLiteral("Не е открит \"Brasko.dll\"!")), 1);
  EXPECT_TRUE(files().isEmpty());
  EXPECT_EQ(exportNos(), (QList<int>{0, 0}));
  EXPECT_TRUE(batches().isEmpty());
}

TEST_F(CompensSend, AFailedFileRegistersNothingAndPrintsNothing)
{
  addCompens(sickLeave());
  SetAgencyWriteFaultAfter(0);
  EXPECT_EQ(SendCompens(steps(true)).outcome, SendOutcome::Failed);
  SetAgencyWriteFaultAfter(-1);
  EXPECT_EQ(exportNos(), QList<int>{0});
  EXPECT_TRUE(batches().isEmpty());
  EXPECT_TRUE(files().isEmpty());
  EXPECT_TRUE(meridelCalls->isEmpty());
}

// Yes to the overwrite question gives the folder's benefit files up only to
// a send that is done: one that fails or is refused leaves every old file as
// it was; a done one writes its own files over theirs and removes those of
// the other type.
TEST_F(CompensSend, OldFilesGoOnlyWhenTheSendIsDone)
{
  addCompens(sickLeave());
  const auto plant = [this] {
    for (const char* name : {"POPP2015.txt", "POPO2015.txt", "POPP2007.txt"}) {
      QFile old(file(name));
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write(QByteArray("old ") + name);
    }
  };
  plant();
  const QStringList planted{"POPO2015.txt", "POPP2007.txt", "POPP2015.txt"};
  for (const int failure : {0, 1}) {
    SCOPED_TRACE(failure);
    ScriptedAnswers::push(mrYes);
    if (failure == 0) {
      SetAgencyWriteFaultAfter(0);
      EXPECT_EQ(SendCompens(steps()).outcome, SendOutcome::Failed);
      SetAgencyWriteFaultAfter(-1);
    } else {
      brasko.unload();
      SetLibraryFolder(TestSupport::newTempFolder(QStringLiteral("nolibs")));
      EXPECT_EQ(SendCompens(steps()).outcome, SendOutcome::Refused);
      SetLibraryFolder(QCoreApplication::applicationDirPath());
    }
    EXPECT_EQ(files(), planted);
    for (const QString& name : planted)
      EXPECT_EQ(readFile(file(qPrintable(name))), "old " + name.toLatin1());
    EXPECT_EQ(exportNos(), QList<int>{0});
  }
}

TEST_F(CompensSend, ADoneSendReplacesTheOldFilesAndRemovesTheOtherTypes)
{
  addCompens(sickLeave());
  for (const char* name : {"POPP2015.txt", "POPP2007.txt", "POPO2007.txt"}) {
    QFile old(file(name));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  ScriptedAnswers::push(mrYes);
  ASSERT_EQ(SendCompens(steps()).outcome, SendOutcome::Sent) << QuietProcessingMessage.toStdString();
  EXPECT_EQ(files(), (QStringList{"POPO2015.txt", "POPP2015.txt"}));
  EXPECT_NE(readFile(file("POPP2015.txt")), QByteArray("old"));
  EXPECT_EQ(exportNos(), QList<int>{1});
}

TEST_F(CompensSend, ZeroRowsWriteNothingAndSaySo)
{
  EXPECT_EQ(SendCompens(steps()).outcome, SendOutcome::Empty);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Няма текущи данни за изпращане!")));
  EXPECT_EQ(headerShown, 0);
}

TEST_F(CompensSend, ApplicationsGoToQuillonAndAreRegisteredAfterwardsWithoutAFolder)
{
  TDM::SetSetting(0, QStringLiteral("path"), QString());
  addCompens(sickLeave({{QStringLiteral("SendType"), 3}, {QStringLiteral("Pril15Info"), QStringLiteral("<A/>")}}));
  const CompensSendResult r = SendCompens(steps());
  ASSERT_EQ(r.outcome, SendOutcome::Sent);
  ASSERT_EQ(quillonCalls->size(), 1);
  EXPECT_TRUE(quillonCalls->first().startsWith(QStringLiteral("SendApplicationsLegacy Kind=Show\r\nDir=#<HeadInfo ")));
  EXPECT_TRUE(quillonCalls->first().endsWith(QStringLiteral("\r\n<A/>@@@@@#####$$$$$%%%%%|icon")));
  EXPECT_EQ(exportNos(), QList<int>{1});
  EXPECT_TRUE(braskoCalls->isEmpty());
}

TEST_F(CompensSend, CoverLetterOfTheSendGivesMeridelTheBatchAndTheType)
{
  addCompens(sickLeave());
  ASSERT_EQ(SendCompens(steps(true)).outcome, SendOutcome::Sent);
  ASSERT_EQ(meridelCalls->size(), 1);
  EXPECT_TRUE(meridelCalls->first().startsWith(QStringLiteral("PrintCompens 1|2|")));
  EXPECT_TRUE(meridelCalls->first().endsWith(QStringLiteral(" # 2")));
}

TEST_F(CompensSend, ReturningBatchSevenThenFourLeavesRowZeroToFourAndTheNextSendRemovesIt)
{
  for (int n : {4, 7}) {
    exec(QStringLiteral("insert into \"CompensExp\" (\"CompensExp\", \"IzplVuznMesec\", \"IzplVuznGodina\", "
                        "\"Status\") values (?, ?, 2022, 1)"),
         {n, n});
    addCompens(sickLeave({{QStringLiteral("ExportNo"), n}}));
  }
  const DeclrBatchKind& kind = Compens::Record().batch;
  ReturnDeclrBatchToCurrent(db(), kind, 7);
  EXPECT_EQ(batches(), (QStringList{"0:7/2022/1", "4:4/2022/1"}));
  ReturnDeclrBatchToCurrent(db(), kind, 4);
  EXPECT_EQ(batches(), (QStringList{"0:4/2022/1"}));
  EXPECT_EQ(exportNos(), (QList<int>{0, 0}));
  ASSERT_EQ(SendCompens(steps()).outcome, SendOutcome::Sent);
  EXPECT_EQ(batches(), (QStringList{"1:5/2023/1"}));
  EXPECT_EQ(exportNos(), (QList<int>{1, 1}));
}

TEST_F(CompensSend, MarkingReturningAndDeletingASentBatch)
{
  exec(QStringLiteral("insert into \"CompensExp\" (\"CompensExp\", \"IzplVuznMesec\", \"IzplVuznGodina\", "
                      "\"Status\") values (2, 3, 2023, 1)"));
  addCompens(sickLeave({{QStringLiteral("ExportNo"), 2}}));
  addCompens(sickLeave({{QStringLiteral("ExportNo"), 2}}));
  const DeclrBatchKind& kind = Compens::Record().batch;
  const QList<DeclrBatch> tree = LoadDeclrBatches(db(), kind);
  ASSERT_EQ(tree.size(), 1);
  EXPECT_EQ(tree[0].exportNo, 2);
  // The month named in Bulgarian by the program's formatter, whatever the system's locale.
  EXPECT_EQ(tree[0].caption, QStringLiteral("Март,2023"));
  EXPECT_EQ(ToggleDeclrBatchAccepted(db(), kind, 2, 1), 2);
  // An accepted batch keeps its rows.
  ReturnDeclrRowsToCurrent(db(), kind, {1});
  EXPECT_EQ(exportNos(), (QList<int>{2, 2}));
  EXPECT_EQ(ToggleDeclrBatchAccepted(db(), kind, 2, 2), 1);
  ReturnDeclrRowsToCurrent(db(), kind, {1});
  EXPECT_EQ(exportNos(), (QList<int>{0, 2}));
  // A stale window's mark is refused.
  EXPECT_THROW(ToggleDeclrBatchAccepted(db(), kind, 2, 2), EQorException);
  CopyDeclrBatchToCurrent(db(), kind, 2);
  EXPECT_EQ(exportNos(), (QList<int>{0, 2, 0}));
  EXPECT_EQ(scalar(QStringLiteral("select \"Pril15Info\" || '/' || \"SendType\" from \"Compens\" where \"Compens\" = 3"))
                .toString(),
            QStringLiteral("<P15/>/2"));
  LoggedOperator = 5;
  EXPECT_FALSE(DeleteDeclrBatch(db(), kind, 2));
  LoggedOperator = kServiceOperator;
  ScriptedAnswers::push(mrYes);
  EXPECT_TRUE(DeleteDeclrBatch(db(), kind, 2));
  EXPECT_EQ(exportNos(), (QList<int>{0, 0}));
  EXPECT_TRUE(batches().isEmpty());
}

TEST_F(CompensSend, CoverLetterOfASentBatchHas48ParametersWithTheChosenDate)
{
  exec(QStringLiteral("insert into \"CompensExp\" (\"CompensExp\", \"Status\") values (1, 1)"));
  addCompens(sickLeave({{QStringLiteral("ExportNo"), 1}, {QStringLiteral("SendType"), 1}}));
  setEmployer({{QStringLiteral("TPnaDravo"), QStringLiteral("София-град")}});
  PrintCompensBatchLetter(1, QDate(2023, 6, 9));
  ASSERT_EQ(meridelCalls->size(), 1);
  const QString call = meridelCalls->first();
  const QStringList parts = call.mid(QStringLiteral("PrintCompens ").size()).split(QStringLiteral(" # "));
  ASSERT_EQ(parts.size(), 3);
  const QStringList params = parts[0].split(QLatin1Char('|'));
  ASSERT_EQ(params.size(), 48);
  EXPECT_EQ(params[0], QStringLiteral("1"));
  EXPECT_EQ(params[24], QStringLiteral("София-град"));
  EXPECT_EQ(params[39], QStringLiteral("09.06.2023"));
  EXPECT_EQ(parts[1], QStringLiteral("0,,1234567,Б,2023,Иван Петров Иванов,7501010010,3.4.2023,10.4.2023,2,14;18;"));
  EXPECT_EQ(parts[2], QStringLiteral("1"));
}

TEST_F(CompensSend, WriteAgainWritesTheBatchFilesAndChangesNothing)
{
  exec(QStringLiteral("insert into \"CompensExp\" (\"CompensExp\", \"Status\") values (1, 2)"));
  addCompens(sickLeave({{QStringLiteral("ExportNo"), 1}}));
  EXPECT_EQ(WriteCompensBatchAgain(1), AgencyWriteResult::Written);
  EXPECT_EQ(files(), (QStringList{"POPO2015.txt", "POPP2015.txt"}));
  EXPECT_EQ(exportNos(), QList<int>{1});
  EXPECT_EQ(batches(), QStringList{"1:0/0/2"});
}

TEST_F(CompensSend, AQuoteInTheHeaderIsRefusedBeforeAnyFileOrBatch)
{
  addCompens(sickLeave());
  addCompens(sickLeave({{QStringLiteral("SendType"), 1}}));
  CompensSendSteps s = steps();
  s.header = [](CompensHeadData& head) {
    head.PredstKach = QStringLiteral("управител \"ТРЗ\"");
    return true;
  };
  EXPECT_EQ(SendCompens(s).outcome, SendOutcome::Refused);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Ред No1: Полето PredstKach съдържа забранен символ: \"\"\"!")))
      << QuietProcessingMessage.toStdString();
  EXPECT_TRUE(files().isEmpty());
  EXPECT_EQ(exportNos(), (QList<int>{0, 0}));
  EXPECT_TRUE(batches().isEmpty());

  // Writing a sent batch again takes the stored Employer row: refused alike.
  exec(QStringLiteral("insert into \"CompensExp\" (\"CompensExp\", \"Status\") values (1, 2)"));
  addCompens(sickLeave({{QStringLiteral("ExportNo"), 1}}));
  setEmployer({{QStringLiteral("EmpLKI"), QStringLiteral("МВР\r\nСофия")}});
  EXPECT_EQ(WriteCompensBatchAgain(1), AgencyWriteResult::Refused);
  EXPECT_TRUE(files().isEmpty());
}

// Another copy's benefit send writes its files without holding the
// company's data: a row stored meanwhile is stored at once, and the send,
// finding the data changed, writes its files again with that row.
TEST_F(CompensSend, ARowStoredWhileAnotherCopyWritesItsFilesIsNotKeptWaiting)
{
  addCompens(sickLeave());
  addCompens(sickLeave());
  SlowSendingCopy other(QFileInfo(db().databaseName()).absolutePath(), exportFolder, 3000, 0,
                        QStringLiteral(HARVANE_MAIN_TESTLIB_DIR));
  ASSERT_TRUE(other.waitFor(QStringLiteral("writing"))) << other.said().toStdString();
  EXPECT_NO_THROW(addCompens(sickLeave()));
  // Stored while the other copy's rows were still current.
  EXPECT_EQ(exportNos(), (QList<int>{0, 0, 0})) << "the store waited for the whole send";
  other.release();
  EXPECT_TRUE(other.finish().contains(QStringLiteral("sent 1"))) << other.said().toStdString();
  EXPECT_EQ(exportNos(), (QList<int>{1, 1, 1}));
  EXPECT_EQ(readFile(file("POPO2015.txt")).count("\r\n"), 3);
}

// Another copy's benefit send is killed after both files of its batch took
// their names and before the batch was registered: the names hold rows the
// database shows as current.
class KilledCompensSend : public CompensSend {
protected:
  void SetUp() override
  {
    CompensSend::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    addCompens(sickLeave());
    addCompens(sickLeave());
    SlowSendingCopy other(companyFolder(), exportFolder, 0, -2, QStringLiteral(HARVANE_MAIN_TESTLIB_DIR));
    other.finish();
    ASSERT_EQ(files(), (QStringList{"POPO2015.txt", "POPP2015.txt"})) << "killed before the files took their names";
    ASSERT_EQ(exportNos(), (QList<int>{0, 0}));
  }
  QString companyFolder() const { return QFileInfo(db().databaseName()).absolutePath(); }
  // What the killed send left beside the files: hidden copies, journals.
  QStringList leftBehind() const
  {
    QStringList left = QDir(exportFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.removeAll(QStringLiteral("POPO2015.txt"));
    left.removeAll(QStringLiteral("POPP2015.txt"));
    for (const QString& name : QDir(companyFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System))
      if (name.startsWith(QLatin1Char('.')))
        left << name;
    return left;
  }
};

// The company's next opening removes the files of the batch that was never
// registered: the names and the database agree again.
TEST_F(KilledCompensSend, TheCompanysNextOpeningPutsItRight)
{
  CompanyOpened();
  EXPECT_TRUE(files().isEmpty()) << files().join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(exportNos(), (QList<int>{0, 0}));
  EXPECT_TRUE(batches().isEmpty());
  EXPECT_TRUE(leftBehind().isEmpty()) << leftBehind().join(QLatin1Char(' ')).toStdString();
}

// The next send puts it right first, then sends the rows as every send does.
TEST_F(KilledCompensSend, TheNextSendPutsItRightAndSends)
{
  ScriptedAnswers::push(mrYes); // the killed send's files are in the folder
  const CompensSendResult r = SendCompens(steps());
  ASSERT_EQ(r.outcome, SendOutcome::Sent) << QuietProcessingMessage.toStdString();
  EXPECT_EQ(r.batches, QList<int>{1});
  EXPECT_EQ(exportNos(), (QList<int>{1, 1}));
  EXPECT_EQ(readFile(file("POPO2015.txt")).count("\r\n"), 2);
  EXPECT_TRUE(leftBehind().isEmpty()) << leftBehind().join(QLatin1Char(' ')).toStdString();
}

// A benefit file that another copy's send writes while this send writes its
// own: the files are made again under the lock when the company's data changed
// meanwhile, or installed there (the header file first) when they did not;
// no question may wait under the lock, so the send gives the lock up and asks
// the folder's question; only a Yes writes over the other file, and a No
// leaves the header file that was there before as it was. Another copy can
// write while a question waits.
TEST_F(CompensSend, AFileThatAppearsUnderTheLockIsAskedAfterIt)
{
  struct Case {
    const char* what;
    bool changed;  // another copy changes the company's data while the files are written
    bool oldPopp;  // the header file is there before the send (its question answered Yes)
    int answer;    // to the question asked after the lock
  };
  const Case cases[] = {
      {"data changed, Yes", true, false, mrYes},
      {"data changed, No", true, false, mrNo},
      {"nothing changed, Yes", false, false, mrYes},
      {"nothing changed, No", false, false, mrNo},
      {"nothing changed, an old header file, No", false, true, mrNo},
      {"data changed, an old header file, Yes", true, true, mrYes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    addCompens(sickLeave());
    if (c.oldPopp) {
      QFile old(file("POPP2015.txt"));
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("old header\r\n");
    }
    ScopedSqlite other(db().databaseName());
    ASSERT_TRUE(other.isOpen());
    ProgressMeanwhile meanwhile;
    meanwhile.once = [&] {
      QFile appeared(file("POPO2015.txt"));
      ASSERT_TRUE(appeared.open(QIODevice::WriteOnly));
      appeared.write("another copy\r\n");
      appeared.close();
      if (c.changed) {
        storeACopyOfTheFirstRow(other.db());
      }
    };
    // The questions on the screen as a user meets them: while one waits,
    // another copy can take the company's write lock.
    const BoxesWhileLocked user(other.db(), c.oldPopp ? QList<int>{mrYes, c.answer} : QList<int>{c.answer});
    const CompensSendResult r = sendOnScreen(meanwhile);
    const std::string shown = user.shown().join(QLatin1Char('\n')).toStdString();
    const QStringList questions = user.shown().filter(QStringLiteral("съшествуват данни. Да се презапише ли върху тях?"));
    EXPECT_EQ(questions.size(), c.oldPopp ? 2 : 1) << shown;
    EXPECT_EQ(questions.filter(QStringLiteral(" [free]")), questions) << shown;
    if (c.answer == mrYes) {
      EXPECT_EQ(r.outcome, SendOutcome::Sent) << shown;
      EXPECT_EQ(r.batches, QList<int>{1});
      // Made again from the rows as the other copy left them.
      EXPECT_EQ(exportNos(), QList<int>(c.changed ? 2 : 1, 1));
      EXPECT_EQ(readFile(file("POPO2015.txt")).count("\r\n"), c.changed ? 2 : 1);
      EXPECT_NE(readFile(file("POPP2015.txt")), QByteArray("old header\r\n"));
      EXPECT_EQ(QDir(exportFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
                (QStringList{"POPO2015.txt", "POPP2015.txt"}));
    } else {
      EXPECT_EQ(r.outcome, SendOutcome::Declined);
      EXPECT_EQ(exportNos(), QList<int>(c.changed ? 2 : 1, 0));
      EXPECT_TRUE(batches().isEmpty());
      EXPECT_EQ(readFile(file("POPO2015.txt")), QByteArray("another copy\r\n"));
      QStringList expected{"POPO2015.txt"};
      if (c.oldPopp) {
        expected << "POPP2015.txt";
        EXPECT_EQ(readFile(file("POPP2015.txt")), QByteArray("old header\r\n"));
      }
      EXPECT_EQ(QDir(exportFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), expected);
    }
  }
}

// What the send has to say while it holds the company's data (a link took a
// file's name while the files were written) is shown once the send has let
// the data go: no other copy's save waits while the box is read.
TEST_F(CompensSend, TheSendsMessagesWaitUntilTheLockIsGivenUp)
{
  addCompens(sickLeave());
  ScopedSqlite other(db().databaseName());
  ASSERT_TRUE(other.isOpen());
  const QString elsewhere = file("elsewhere.txt");
  ProgressMeanwhile meanwhile;
  meanwhile.once = [&] {
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(file("POPO2015.txt")).constData()),
              0);
  };
  const BoxesWhileLocked user(other.db());
  const CompensSendResult r = sendOnScreen(meanwhile);
  const std::string shown = user.shown().join(QLatin1Char('\n')).toStdString();
  EXPECT_NE(r.outcome, SendOutcome::Sent) << shown;
  EXPECT_TRUE(user.shown().contains(SymLinkRefusedMessage(file("POPO2015.txt")) + QStringLiteral(" [free]"))) << shown;
  EXPECT_EQ(user.shown().filter(QStringLiteral(" [free]")), user.shown()) << shown;
  EXPECT_TRUE(batches().isEmpty());
}

// The representative's identity-card date typed into the header dialog
// "Заглавни данни" in each spelling, then "Изпращане": the date the field
// takes is the date in POPP2015.txt (day, month, year), and a date the field
// refuses keeps the dialog open with a message naming the field, so that no
// typed date becomes the file's "no date" (30,12,1899).
struct HeadDateCase {
  const char* name;
  const char* typed;
  const char* written; // the date's fields in the header line; nullptr: refused
};

inline void PrintTo(const HeadDateCase& c, std::ostream* os) { *os << c.name; }

class CompensHeadDate : public CompensSend, public ::testing::WithParamInterface<HeadDateCase> {};

TEST_P(CompensHeadDate, ReachesThePoppFileAsTypedOrIsRefusedNamingTheField)
{
  const HeadDateCase& c = GetParam();
  ModalDriver::PlatformLimitWarningsAllowed platform;
  addCompens(sickLeave());
  CompensSendSteps s = steps();
  bool stayedOpen = false;
  QStringList refusals;
  s.header = [&](CompensHeadData& head) {
    // The dialog's refusals come up as boxes; the send says the rest quietly.
    QuietProcessing = false;
    struct QuietAgain {
      ~QuietAgain() { QuietProcessing = true; }
    } quietAgain;
    TCompensHead dialog;
    dialog.setData(head);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.edit(QStringLiteral("PredstLKN"))->setText(QStringLiteral("645123987"));
    auto* date = dialog.findChild<QWidget*>(QStringLiteral("edPredstLKD"));
    EXPECT_NE(date, nullptr);
    if (!date)
      return false;
    date->setFocus(Qt::TabFocusReason);
    {
      ModalDriver::CloseEveryModal closer([&refusals](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w))
          refusals << box->text();
      });
      QTest::keyClicks(date, QString::fromLatin1(c.typed));
      QTest::mouseClick(dialog.btnSend, Qt::LeftButton);
      for (int i = 0; i < 20 && dialog.isVisible() && refusals.isEmpty(); ++i)
        QTest::qWait(10);
      stayedOpen = dialog.isVisible();
      if (stayedOpen) {
        // Leaving the field for Cancel says its refusal once more, after the
        // dialog is gone: it is answered here, not left for a later test.
        const qsizetype said = refusals.size();
        QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
        for (int i = 0; i < 100 && refusals.size() == said; ++i)
          QTest::qWait(10);
      }
    }
    if (stayedOpen)
      return false;
    head = dialog.data();
    return dialog.result() == QDialog::Accepted;
  };
  const CompensSendResult r = SendCompens(s);
  if (c.written) {
    ASSERT_EQ(r.outcome, SendOutcome::Sent) << refusals.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(stayedOpen);
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join(QLatin1Char(' ')).toStdString();
    const QByteArray header = readFile(file("POPP2015.txt"));
    EXPECT_TRUE(header.contains(QByteArray("\"645123987\",") + c.written + ",")) << header.toStdString();
  } else {
    EXPECT_TRUE(stayedOpen) << "the dialog stays open over the refused date";
    // Said when Send is clicked, and again when the field is left for Cancel.
    const QString refusal = QStringLiteral("\"%1\" не е валидна дата за поле \"Представляващ, ЛК дата\".")
                                .arg(QString::fromLatin1(c.typed));
    EXPECT_EQ(refusals, (QStringList{refusal, refusal}));
    EXPECT_EQ(r.outcome, SendOutcome::Declined);
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(exportNos(), QList<int>{0});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, CompensHeadDate,
    ::testing::Values(HeadDateCase{"Dotted", "15.02.2026", "15,2,2026"},
                      HeadDateCase{"EightDigits", "15022026", "15,2,2026"},
                      HeadDateCase{"ShortDayMonthYear", "1.3.26", "1,3,2026"},
                      HeadDateCase{"LeadingZeros", "01.03.2026", "1,3,2026"},
                      HeadDateCase{"Iso", "2026-03-01", "1,3,2026"},
                      HeadDateCase{"NothingTyped", "", "30,12,1899"},
                      HeadDateCase{"DayTheMonthLacks", "31.02.2026", nullptr},
                      HeadDateCase{"ThreeDigitYear", "15.02.026", nullptr},
                      HeadDateCase{"NoYear", "1.3.", nullptr}),
    [](const ::testing::TestParamInfo<HeadDateCase>& info) { return std::string(info.param.name); });

} // namespace CompensSendTest
