/*
 * Tests how current rows are sent as numbered batches and what can later be done to a batch:
 * accept, return, copy, delete, write again, print its protocol. The first fixture loads a test
 * library that records print calls and builds the step callbacks that SendDeclr12015 uses; the
 * second adds two sent batches and one waiting row. Results are read back from the table, the
 * export folder, the recorded calls and QuietProcessingMessage. Answers are queued in
 * ScriptedAnswers before the call that asks, and a question that finds the queue empty counts as
 * No.
 */
#include "Declr12015Batches.h"
#include "QorException.h"

#include "Declr12015Fixture.h"
#include "ExportFuncU.h"
#include "ImportClear.h"

#include <QDir>
#include <QLibrary>

namespace {

// Statuses used below: 0 is current, 1 is sent, 2 is accepted. statusOf() gives a row as
// ID:Status/ExportNo/ExportDate, so 4:1/2/2020-03-09 is row 4, sent in batch 2 on 9 March 2020.
class Declr12015Send : public Declr12015Company {
protected:
  void SetUp() override
  {
    Declr12015Company::SetUp();
    SetLibraryFolder(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR));
    meridel.setFileName(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR "/libMeridel.so"));
    // A fatal failure here makes GoogleTest skip the test body, so no test runs with calls still
    // null. TearDown runs all the same.
    ASSERT_TRUE(meridel.load());
    // The list lives in the loaded library, so the pointer is good only until TearDown unloads it.
    calls = reinterpret_cast<QStringList* (*)()>(meridel.resolve("TestLibCalls"))();
    calls->clear();
  }
  void TearDown() override
  {
    meridel.unload();
    SetLibraryFolder(QString());
    Declr12015Company::TearDown();
  }
  // The callbacks hold this, so the steps must not outlive the fixture. sendDate reads the member
  // date when the send asks for it, which lets a test change date between sends.
  Declr12015SendSteps steps(bool noErrors = true, bool protocol = false)
  {
    Declr12015SendSteps s;
    s.checkRows = [noErrors] { return noErrors; };
    s.showErrors = [this] { shown << QStringLiteral("show"); };
    s.hideErrors = [this] { shown << QStringLiteral("hide"); };
    s.sendDate = [this] { return date; };
    s.printProtocol = protocol;
    return s;
  }
  QList<int> addRows(int n, int year = 2019)
  {
    QList<int> ids;
    for (int i = 0; i < n; ++i) {
      ids << addRow(richRow(year));
    }
    return ids;
  }
  QStringList current() const { return statusOf(QStringLiteral("\"Status\" = 0")); }
  QLibrary meridel;
  QStringList* calls = nullptr;
  QStringList shown;
  QDate date{2020, 2, 5};
};

TEST_F(Declr12015Send, ThreeRowsMakeBatchOneThenTwo)
{
  addRows(3);
  Declr12015SendResult r = SendDeclr12015(steps());
  EXPECT_EQ(r.outcome, SendOutcome::Sent);
  EXPECT_EQ(r.batchNo, 1);
  EXPECT_EQ(r.rows, 3);
  EXPECT_EQ(statusOf(), (QStringList{"1:1/1/2020-02-05", "2:1/1/2020-02-05", "3:1/1/2020-02-05"}));
  EXPECT_EQ(readFile(exportFile(QStringLiteral("EMPL2019.TXT"))).count("\r\n"), 3);
  EXPECT_EQ(shown, QStringList{QStringLiteral("hide")});

  addRows(1);
  date = QDate(2020, 3, 9);
  ScriptedAnswers::push(mrYes); // overwrite the first batch's file
  r = SendDeclr12015(steps());
  // The number is the highest stored ExportNo plus one, here 1 + 1. The file then has one line,
  // not four: an allowed overwrite replaces the earlier content.
  EXPECT_EQ(r.batchNo, 2);
  EXPECT_EQ(statusOf(QStringLiteral("\"ID\" = 4")), QStringList{"4:1/2/2020-03-09"});
  EXPECT_EQ(readFile(exportFile(QStringLiteral("EMPL2019.TXT"))).count("\r\n"), 1);
  EXPECT_TRUE(calls->isEmpty()); // no protocol asked
}

// A failed check calls showErrors and asks whether to go on. After No, both rows keep status 0 and
// the export folder stays empty.
TEST_F(Declr12015Send, ErrorsAndNoLeaveEveryRowCurrent)
{
  addRows(2);
  ScriptedAnswers::push(mrNo);
  EXPECT_EQ(SendDeclr12015(steps(false)).outcome, SendOutcome::Declined);
  EXPECT_TRUE(
      QuietProcessingMessage.contains(QStringLiteral("Открити са грешки! Желаете ли да продължите операцията?")));
  EXPECT_EQ(shown, QStringList{QStringLiteral("show")});
  EXPECT_EQ(current().size(), 2);
  EXPECT_TRUE(QDir(exportFolder).isEmpty());
}

TEST_F(Declr12015Send, ErrorsAndYesSendEveryRow)
{
  addRows(2);
  ScriptedAnswers::push(mrYes);
  EXPECT_EQ(SendDeclr12015(steps(false)).outcome, SendOutcome::Sent);
  EXPECT_TRUE(current().isEmpty());
}

TEST_F(Declr12015Send, QuietErrorsStopTheSend)
{
  addRows(1);
  EXPECT_EQ(SendDeclr12015(steps(false)).outcome, SendOutcome::Declined);
  EXPECT_EQ(current().size(), 1);
}

// Four sends fail in different ways against the same three rows and the same old file. The rows,
// the file's bytes and the recorded calls are compared at the end, so damage done by one of the
// four shows there.
TEST_F(Declr12015Send, FailedWritesChangeNoRowAndPrintNothing)
{
  QFile old(exportFile(QStringLiteral("EMPL2019.TXT")));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("batch 0\r\n");
  old.close();
  addRows(3);
  const QStringList before = statusOf();

  ScriptedAnswers::push(mrNo); // overwrite refused
  EXPECT_EQ(SendDeclr12015(steps(true, true)).outcome, SendOutcome::Stopped);

  ScriptedAnswers::push(mrYes);
  SetAgencyWriteFaultAfter(2); // the disk fails during the write
  EXPECT_EQ(SendDeclr12015(steps(true, true)).outcome, SendOutcome::Failed);
  // Switches the fault off; left on, it would get in the way of the interruption tested next.
  SetAgencyWriteFaultAfter(-1);

  ScriptedAnswers::push(mrYes);
  // The steps keep a pointer to stop, so it must live until the send returns.
  InterruptAt stop(2);
  Declr12015SendSteps interrupted = steps(true, true);
  interrupted.progress = &stop;
  EXPECT_EQ(SendDeclr12015(interrupted).outcome, SendOutcome::Interrupted);

  // EMPL2019.TXT is a plain file, so a path below it cannot be a folder.
  TDM::SetSetting(0, QStringLiteral("path"), exportFile(QStringLiteral("EMPL2019.TXT")) + QStringLiteral("/sub"));
  EXPECT_EQ(SendDeclr12015(steps(true, true)).outcome, SendOutcome::Stopped);

  EXPECT_EQ(statusOf(), before);
  EXPECT_EQ(readFile(exportFile(QStringLiteral("EMPL2019.TXT"))), QByteArray("batch 0\r\n"));
  EXPECT_TRUE(calls->isEmpty());
  EXPECT_FALSE(QuietProcessingMessage.contains(QStringLiteral("Операцията завърши успешно!")));
}

// The three waiting rows span December 2015 to January 2016. The protocol gets year 2015 and the
// months 12 and 01 in the order of the periods, where sorting the month numbers alone would give
// 01 and 12. The fourth row, already sent as batch 7, makes the new number 8 but stays out of the
// count of 3.
TEST_F(Declr12015Send, ProtocolGetsFolderYearMonthsCountAndDate)
{
  addRow(with(richRow(2015), {{QStringLiteral("F1"), 12}}));
  addRow(with(richRow(2016), {{QStringLiteral("F1"), 1}}));
  addRow(with(richRow(2015), {{QStringLiteral("F1"), 12}}));
  addRow(
      with(richRow(2016), {{QStringLiteral("F1"), 3}, {QStringLiteral("Status"), 1}, {QStringLiteral("ExportNo"), 7}}));
  EXPECT_EQ(SendDeclr12015(steps(true, true)).batchNo, 8);
  ASSERT_EQ(calls->size(), 1);
  EXPECT_EQ(calls->first(),
            QStringLiteral("PrintProtocol ") + ProgramFolder + QStringLiteral("/firm1|2015|12|01|3|||05.02.2020"));
}

// The rows stay marked even when the print library cannot be found: the protocol is lost with a
// message, and the outcome is still Sent. A library that lacks the function gets a message of its
// own.
TEST_F(Declr12015Send, MissingMeridelIsReportedAndRowsStaySent)
{
  SetLibraryFolder(TestSupport::newTempFolder(QStringLiteral("nolibs")));
  addRows(1);
  EXPECT_EQ(SendDeclr12015(steps(true, true)).outcome, SendOutcome::Sent);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Не е открит модулът \"Meridel.dll\"!")));
  EXPECT_TRUE(current().isEmpty());

  SetLibraryFolder(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR "/bare"));
  EXPECT_FALSE(CallPrintProtocol({QStringLiteral("x")}));
  EXPECT_TRUE(QuietProcessingMessage.contains(
      QStringLiteral("Не е открита функцията \"PrintProtocol\" в модулът \"Meridel.dll\"!")));
  EXPECT_TRUE(calls->isEmpty());
}

// The next number comes from the highest ExportNo still in the table. With batch 2 deleted the
// highest is 1, so the next send is batch 2 again.
TEST_F(Declr12015Send, DeletedHighestBatchNumberIsReused)
{
  LoggedOperator = kServiceOperator;
  addRows(1);
  SendDeclr12015(steps());
  addRows(1);
  // The earlier send left EMPL2019.TXT behind, so this one needs a Yes to overwrite it; the Yes
  // before the deletion answers that command's own confirmation.
  ScriptedAnswers::push(mrYes);
  EXPECT_EQ(SendDeclr12015(steps()).batchNo, 2);
  ScriptedAnswers::push(mrYes);
  EXPECT_TRUE(DeleteDeclr12015Batch(db(), 2));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Потвърдете операцията!")));
  addRows(1);
  ScriptedAnswers::push(mrYes);
  EXPECT_EQ(SendDeclr12015(steps()).batchNo, 2);
}

// Starting state: rows 1 and 2 are batch 1 of 5 February, rows 3 to 5 are batch 2 of 1 March, and
// row 6 waits with status 0. The years differ so that the two sends write different files (rows of
// 2018 go to Empl2017.txt); with the same file the second send would ask about overwriting and,
// with no answer queued, stop.
class SentBatches : public Declr12015Send {
protected:
  void SetUp() override
  {
    Declr12015Send::SetUp();
    batch1 = addRows(2, 2018);
    SendDeclr12015(steps());
    date = QDate(2020, 3, 1);
    batch2 = addRows(3, 2019);
    SendDeclr12015(steps());
    waiting = addRow(richRow(2019));
    QuietProcessingMessage.clear();
  }
  QList<int> batch1, batch2;
  int waiting = 0;
};

TEST_F(SentBatches, TreeListsNewestFirst)
{
  const QList<Declr12015Batch> tree = LoadDeclr12015Batches(db());
  ASSERT_EQ(tree.size(), 2);
  EXPECT_EQ(tree[0].exportNo, 2);
  EXPECT_EQ(tree[0].exportDate, QDate(2020, 3, 1));
  EXPECT_EQ(tree[1].exportNo, 1);
  EXPECT_EQ(tree[1].status, 1);
}

// The last argument is the status the caller saw and the result is the new one: 1 gives 2, and 2
// gives 1.
TEST_F(SentBatches, MarkAcceptedAndBackToSent)
{
  EXPECT_EQ(ToggleDeclr12015BatchAccepted(db(), 1, 1), 2);
  EXPECT_EQ(statusOf(QStringLiteral("\"ExportNo\" = 1")), (QStringList{"1:2/1/2020-02-05", "2:2/1/2020-02-05"}));
  EXPECT_EQ(statusOf(QStringLiteral("\"ExportNo\" = 2")).filter(QStringLiteral(":2/")).size(), 0);
  EXPECT_EQ(ToggleDeclr12015BatchAccepted(db(), 1, 2), 1);
  EXPECT_EQ(statusOf(QStringLiteral("\"ExportNo\" = 1")), (QStringList{"1:1/1/2020-02-05", "2:1/1/2020-02-05"}));
}

TEST_F(SentBatches, BatchCommandsFromAStaleTreeAreRefused)
{
  // The tree shows batch 1 as sent, but it was accepted meanwhile elsewhere.
  ExecSql(db(), QStringLiteral("update \"Declr1_2015\" set \"Status\" = 2 where \"ExportNo\" = 1"));
  // The caller passes 1 while the rows hold 2. A plain toggle would turn the accepted batch back
  // to sent; the mismatch throws instead.
  EXPECT_THROW(ToggleDeclr12015BatchAccepted(db(), 1, 1), EQorException);
  EXPECT_EQ(statusOf(QStringLiteral("\"ExportNo\" = 1")), (QStringList{"1:2/1/2020-02-05", "2:2/1/2020-02-05"}));

  // Batch 2 was returned to the current data meanwhile: deleting "batch 2" deletes no current row.
  ExecSql(db(), QStringLiteral("update \"Declr1_2015\" set \"Status\" = 0, \"ExportDate\" = null where \"ExportNo\" = 2"));
  const int before = int(statusOf().size());
  LoggedOperator = kServiceOperator;
  // The operator is allowed and the answer is Yes, so the exception comes from the batch no longer
  // being there.
  ScriptedAnswers::push(mrYes);
  EXPECT_THROW(DeleteDeclr12015Batch(db(), 2), EQorException);
  EXPECT_EQ(int(statusOf().size()), before);
}

TEST_F(SentBatches, ReturnToCurrentOffersToClearFirst)
{
  ScriptedAnswers::push(mrNo); // keep the row already waiting
  ReturnDeclr12015BatchToCurrent(db(), 2);
  EXPECT_TRUE(QuietProcessingMessage.contains(
      QStringLiteral("Да се изтрият ли наличните текущи данни за Декларация 1 - 2015?")));
  EXPECT_EQ(current(), (QStringList{"3:0/0/null", "4:0/0/null", "5:0/0/null", "6:0/0/null"}));
  EXPECT_EQ(LoadDeclr12015Batches(db()).size(), 1);

  ScriptedAnswers::push(mrYes); // clear the four current rows
  // Single rows can leave a batch: row 2 goes back while row 1 stays in batch 1. The Yes clears
  // the four current rows first, so row 2 is alone.
  ReturnDeclr12015RowsToCurrent(db(), {batch1[1]});
  EXPECT_EQ(current(), QStringList{"2:0/0/null"});
  EXPECT_EQ(statusOf(QStringLiteral("\"ID\" = 1")), QStringList{"1:1/1/2020-02-05"});
}

TEST_F(SentBatches, AcceptedRowsAreNotReturned)
{
  ToggleDeclr12015BatchAccepted(db(), 1, 1);
  ScriptedAnswers::push(mrNo);
  ReturnDeclr12015BatchToCurrent(db(), 1);
  ScriptedAnswers::push(mrNo);
  ReturnDeclr12015RowsToCurrent(db(), batch1);
  EXPECT_EQ(current().size(), 1);
  EXPECT_EQ(statusOf(QStringLiteral("\"ExportNo\" = 1")).size(), 2);
}

TEST_F(SentBatches, CopyTwiceGivesTwoCopiesUnlessCleared)
{
  ScriptedAnswers::push(mrYes); // drop the waiting row
  CopyDeclr12015BatchToCurrent(db(), 1);
  // Yes to the first copy removed row 6 and left two copies; No here adds two more, so 2 + 2 = 4.
  ScriptedAnswers::push(mrNo);
  CopyDeclr12015BatchToCurrent(db(), 1);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Данните са копирани!")));
  EXPECT_EQ(current().size(), 4);
  // The copies carry every declaration column of the batch rows.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr1_2015\" a join \"Declr1_2015\" b on "
                                  "a.\"F2\" = b.\"F2\" and a.\"F6\" = b.\"F6\" and a.\"F54\" = b.\"F54\" and "
                                  "a.\"KodPrekOsig\" = b.\"KodPrekOsig\" and a.\"DniNeplOtpOsigStaj\" = "
                                  "b.\"DniNeplOtpOsigStaj\" where a.\"Status\" = 0 and b.\"ID\" = ?"),
                   {batch1[0]})
                .toInt(),
            4);
  EXPECT_EQ(statusOf(QStringLiteral("\"ExportNo\" = 1")).size(), 2); // the batch is unchanged

  ScriptedAnswers::push(mrYes);
  CopyDeclr12015RowsToCurrent(db(), {batch2[0], batch2[2]});
  EXPECT_EQ(current().size(), 2);
}

// Operator 5 gets false and no exception, and the service operator still has to confirm. Deleting
// batch 1 takes 2 of the 6 rows.
TEST_F(SentBatches, DeleteIsForTheServiceOperatorOnly)
{
  LoggedOperator = 5;
  EXPECT_FALSE(DeleteDeclr12015Batch(db(), 1));
  LoggedOperator = kServiceOperator;
  ScriptedAnswers::push(mrNo);
  EXPECT_FALSE(DeleteDeclr12015Batch(db(), 1));
  EXPECT_EQ(statusOf(QStringLiteral("\"ExportNo\" = 1")).size(), 2);
  ScriptedAnswers::push(mrYes);
  EXPECT_TRUE(DeleteDeclr12015Batch(db(), 1));
  EXPECT_TRUE(statusOf(QStringLiteral("\"ExportNo\" = 1")).isEmpty());
  EXPECT_EQ(statusOf().size(), 4);
}

TEST_F(SentBatches, WriteAgainKeepsStatusesAndDates)
{
  const QStringList before = statusOf();
  // With the file gone there is nothing to overwrite and no question. The second write finds the
  // new file, asks, and stops on No.
  ASSERT_TRUE(QFile::remove(exportFile(QStringLiteral("Empl2017.txt"))));
  EXPECT_EQ(WriteDeclr12015BatchAgain(1), AgencyWriteResult::Written);
  EXPECT_EQ(readFile(exportFile(QStringLiteral("Empl2017.txt"))).count("\r\n"), 2);
  ScriptedAnswers::push(mrNo);
  EXPECT_EQ(WriteDeclr12015BatchAgain(1), AgencyWriteResult::Stopped);
  EXPECT_EQ(statusOf(), before);
}

TEST_F(SentBatches, BatchProtocolTakesTheBatchDate)
{
  EXPECT_TRUE(PrintDeclr12015BatchProtocol(db(), 2));
  ASSERT_EQ(calls->size(), 1);
  EXPECT_EQ(calls->first(),
            QStringLiteral("PrintProtocol ") + ProgramFolder + QStringLiteral("/firm1|2019|01|01|3|||01.03.2020"));
}

// With no current rows the answer is false without a question, proved by the queued Yes still
// being there. That Yes has to be cleared, or the later quiet call would take it.
TEST_F(Declr12015Company, ClearCurrentAsksOnlyWhenRowsWait)
{
  ScriptedAnswers::push(mrYes);
  EXPECT_FALSE(ClearCurrentDeclr12015());
  EXPECT_TRUE(ScriptedAnswers::hasAnswer()); // nothing was asked
  ScriptedAnswers::clear();
  addRow(richRow(2019));
  addRow(with(richRow(2019), {{QStringLiteral("Status"), 1}, {QStringLiteral("ExportNo"), 1}}));
  EXPECT_FALSE(ClearCurrentDeclr12015()); // quiet: No
  EXPECT_EQ(statusOf().size(), 2);
  ScriptedAnswers::push(mrYes);
  EXPECT_TRUE(ClearCurrentDeclr12015());
  EXPECT_EQ(statusOf(), QStringList{"2:1/1/null"});
}

// SQL max over no rows is null, which has to come out as 0 so that the first batch gets number 1.
// Accepted rows count too, as the 6 shows.
TEST_F(Declr12015Company, MaxExportNoOfAnEmptyTableIsZero)
{
  EXPECT_EQ(GetDeclr12015MaxExportNo(db()), 0);
  addRow(with(richRow(2019), {{QStringLiteral("Status"), 2}, {QStringLiteral("ExportNo"), 6}}));
  EXPECT_EQ(GetDeclr12015MaxExportNo(db()), 6);
}

} // namespace
