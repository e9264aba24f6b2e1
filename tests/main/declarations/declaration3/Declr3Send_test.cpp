/*
 * Tests SendDeclr3 and the work on batches already sent: returning a batch, toggling its accepted
 * status and writing its file again. Each test inserts Declr3 rows with row(), sends them with the
 * fixed date from steps(), and checks the row columns, the BUDJ2000.txt file and the recorded
 * protocol call. A send or return that raises a question needs its answer pushed beforehand.
 */
#include "Declr3Batches.h"
#include "Declr3Record.h"
#include "Declr3Writer.h"
#include "ProtocolBinding.h"

#include "DeclrKindsFixture.h"

namespace {

class Declr3Send : public DeclrKindsCompany {
protected:
  static int row(int month, int year = 2022)
  {
    return insert(QStringLiteral("Declr3"), {{QStringLiteral("Mesec"), month},
                                            {QStringLiteral("Godina"), year},
                                            {QStringLiteral("EGN"), QStringLiteral("7501010010")},
                                            {QStringLiteral("Family"), QStringLiteral("Иванов")},
                                            {QStringLiteral("Dohod"), 100.0}});
  }
  Declr3SendSteps steps(bool protocol = false) const
  {
    Declr3SendSteps s;
    // Reads the fixture's date when called, so the steps are valid only while the fixture lives.
    s.sendDate = [this] { return date; };
    s.printProtocol = protocol;
    return s;
  }
  QDate date{2023, 1, 20};
};

TEST_F(Declr3Send, BatchOfFourRowsPrintsItsProtocol)
{
  row(10);
  row(11);
  row(12);
  row(12);
  const DeclrSendResult r = SendDeclr3(steps(true));
  ASSERT_EQ(r.outcome, SendOutcome::Sent);
  EXPECT_EQ(r.batchNo, 1);
  EXPECT_EQ(r.rows, 4);
  // The protocol gets the first and last month of the batch and its row count: months 10, 11, 12
  // and 12 give 10, 12 and 4.
  EXPECT_EQ(calls->value(0), QStringLiteral("PrintProtocol ") + CompanyDataFolder() +
                                 QStringLiteral("|2022|10|12||4||20.01.2023"));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("BUDJ2000.txt")));
  EXPECT_EQ(readFile(exportFile(QStringLiteral("BUDJ2000.txt"))).count("\r\n"), 4);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr3\" where \"Status\" = 1 and \"ExportNo\" = 1 and "
                                  "\"DateIzp\" = '2023-01-20'"))
                .toInt(),
            4);
}

TEST_F(Declr3Send, FailedWriteChangesNoRowAndPrintsNothing)
{
  row(1);
  // The injected fault makes the write fail, so the row must keep status 0 with no number, and no
  // file may appear.
  SetAgencyWriteFaultAfter(0);
  EXPECT_EQ(SendDeclr3(steps(true)).outcome, SendOutcome::Failed);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr3\" where \"Status\" = 0 and \"ExportNo\" is null")).toInt(), 1);
  EXPECT_TRUE(calls->isEmpty());
  EXPECT_FALSE(QFile::exists(exportFile(QStringLiteral("BUDJ2000.txt"))));
}

TEST_F(Declr3Send, ReturnedBatchHasNullNumberAndDate)
{
  const int a = row(1);
  const int b = row(2);
  ASSERT_EQ(SendDeclr3(steps()).outcome, SendOutcome::Sent);
  row(3); // waits: the question to clear it is answered No
  ScriptedAnswers::push(mrNo);
  ReturnDeclrBatchToCurrent(db(), Declr3::Record().batch, 1);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Да се изтрият ли текущите данни?")));
  const QStringList rows = batchColumns(QStringLiteral("Declr3"));
  EXPECT_EQ(rows.value(0), QStringLiteral("%1:0/null/null").arg(a));
  EXPECT_EQ(rows.value(1), QStringLiteral("%1:0/null/null").arg(b));
  // The size of 3 shows that the No kept the waiting row; the two returned ones stand before it.
  EXPECT_EQ(rows.size(), 3);
  // The next send takes them together with the waiting row, under number 1 again.
  ScriptedAnswers::push(mrYes); // over the file of the first send
  const DeclrSendResult again = SendDeclr3(steps());
  // No row carries a number after the return, so numbering starts from 1 again.
  EXPECT_EQ(again.batchNo, 1);
  EXPECT_EQ(again.rows, 3);
}

TEST_F(Declr3Send, SentBatchTreeAndWriteAgainKeepStatuses)
{
  row(1);
  ASSERT_EQ(SendDeclr3(steps()).outcome, SendOutcome::Sent);
  const QList<DeclrBatch> tree = LoadDeclrBatches(db(), Declr3::Record().batch);
  ASSERT_EQ(tree.size(), 1);
  EXPECT_EQ(tree[0].exportNo, 1);
  EXPECT_EQ(tree[0].exportDate, date);
  // The status goes from 1 to 2, and the call returns the new value.
  EXPECT_EQ(ToggleDeclrBatchAccepted(db(), Declr3::Record().batch, 1, 1), 2);
  // Removing the file shows that the next call really creates it.
  QFile::remove(exportFile(QStringLiteral("BUDJ2000.txt")));
  EXPECT_EQ(WriteDeclr3File(1), AgencyWriteResult::Written);
  EXPECT_TRUE(QFile::exists(exportFile(QStringLiteral("BUDJ2000.txt"))));
  // Still 2: writing the file again must not set an accepted batch back to merely sent.
  EXPECT_EQ(scalar(QStringLiteral("select \"Status\" from \"Declr3\"")).toInt(), 2);
}

} // namespace
