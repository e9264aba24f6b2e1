/*
 * Tests SendDeclr1 against a company database: the rows it takes, the DOS text file it writes, the
 * batch number and date it stamps on them, and the ways a send can stop early. Rows go in through
 * row(), steps() supplies a fixed date and the protocol flag, and the results are read back from
 * the file, the DravoBasic columns and the recorded calls. Questions raised during a send take
 * their answers from ScriptedAnswers, so an answer has to be pushed before the send that asks for
 * it.
 */
#include "Declr1Batches.h"
#include "Declr1Line.h"
#include "Declr1Record.h"
#include "Declr1Writer.h"

#include "Declr1Fixture.h"

#include <QDir>

namespace Declr1SendTest {
// The user stops the progress window at the second row.
class StopAtSecond : public AgencyProgress {
public:
  void start(const QString&, int) override {}
  // True at positions 0 and 1, false from 2 on; the false makes the send end as
  // SendOutcome::Interrupted.
  bool step(int position) override { return position < 2; }
  void finish() override {}
};
} // namespace Declr1SendTest

class Declr1Send : public Declr1Company {
protected:
  // Hands back what addDravo returns, which the tests use as the row id at the front of the
  // batchColumns strings.
  static int row(int month, const QVariantMap& changes = {})
  {
    // The month is stored as two digits, so 4 becomes "04"; the protocol call expected below shows
    // it in that form.
    QVariantMap v = {{QStringLiteral("My"), QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'))},
                     {QStringLiteral("Gody"), 2004},
                     {QStringLiteral("EGN"), QStringLiteral("7501010010")},
                     {QStringLiteral("F__EGNxLNCH"), QStringLiteral("0")},
                     {QStringLiteral("Familija__po__pasport"), QStringLiteral("Иванова")},
                     {QStringLiteral("VOsiguren"), QStringLiteral("01")},
                     {QStringLiteral("Brutno__vqzny"), 500.0}};
    // Inserting a map replaces values under keys already present, so a test can override a default
    // such as VOsiguren "01".
    v.insert(changes);
    return addDravo(v);
  }
  Declr1SendSteps steps(bool protocol = false) const
  {
    Declr1SendSteps s;
    // The lambda holds this and reads date when it is called, so the steps must not outlive the
    // fixture.
    s.sendDate = [this] { return date; };
    s.printProtocol = protocol;
    return s;
  }
  QString file() const { return exportFile(QString::fromLatin1(kDeclr1FileName)); }
  void oldFile() const
  {
    QFile f(file());
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old\r\n");
  }
  // Counts rows with all three signs of an unsent row, so a half-marked row lowers the number too.
  static int current()
  {
    return scalar(QStringLiteral("select count(*) from \"DravoBasic\" where \"Status\" = 0 and \"ExportNo\" is null "
                                 "and \"DateIzp\" is null"))
        .toInt();
  }
  QDate date{2005, 2, 14};
};

TEST_F(Declr1Send, ThreeRowsMakeBatchOneWithTheChosenDate)
{
  const int a = row(1);
  const int b = row(2);
  const int c = row(3);
  const DeclrSendResult r = SendDeclr1(steps());
  ASSERT_EQ(r.outcome, SendOutcome::Sent);
  EXPECT_EQ(r.batchNo, 1);
  EXPECT_EQ(r.rows, 3);
  const QByteArray written = readFile(file());
  const QList<QByteArray> lines = written.split('\n');
  // Three lines that each end in a line feed split into four pieces, the last one empty.
  ASSERT_EQ(lines.size(), 4) << written.constData();
  EXPECT_TRUE(written.endsWith("\"121396123\"\r\n") || written.endsWith("\"\r\n"));
  // The file differs from the stored values: month "01" is written as 1 and the family name in
  // capitals.
  EXPECT_TRUE(decodeDos(lines[0]).startsWith(QStringLiteral("1,2004,\"123456786\",\"7501010010\",0,\"ИВАНОВА\"")));
  // A plain split on commas gives the field count only as long as no quoted value holds a comma.
  EXPECT_EQ(decodeDos(lines[0]).split(QLatin1Char(',')).size(), 80);
  // Each string reads id:status/batch number/date, so 1/1/2005-02-14 is a sent row of batch 1.
  EXPECT_EQ(batchColumns(QStringLiteral("DravoBasic")),
            (QStringList{QStringLiteral("%1:1/1/2005-02-14").arg(a), QStringLiteral("%1:1/1/2005-02-14").arg(b),
                         QStringLiteral("%1:1/1/2005-02-14").arg(c)}));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Empl2000.txt"))) << "the message names the file";
  EXPECT_TRUE(calls->isEmpty()) << "no protocol asked";

  // The next send takes the next number; the protocol takes the place of the message.
  row(4);
  QuietProcessingMessage.clear();
  ScriptedAnswers::push(mrYes); // over the first file
  const DeclrSendResult second = SendDeclr1(steps(true));
  EXPECT_EQ(second.batchNo, 2);
  // Only the April row was still unsent, so the first and last month are both 04 and the count is
  // 1, although the batch number is 2.
  EXPECT_EQ(calls->value(0), QStringLiteral("PrintProtocol ") + CompanyDataFolder() +
                                 QStringLiteral("|2004|04|04|1|||14.02.2005"));
  EXPECT_FALSE(QuietProcessingMessage.contains(QStringLiteral("Операцията завърши успешно!")));
}

TEST_F(Declr1Send, FailedOrRefusedWriteLeavesRowsAndOldFile)
{
  row(1);
  row(2);
  // The value "0x" in VOsiguren is what gets the send refused; the two good rows must stay unsent
  // with it.
  row(3, {{QStringLiteral("Gody"), 2004}, {QStringLiteral("VOsiguren"), QStringLiteral("0x")}});
  oldFile();
  ScriptedAnswers::push(mrYes); // overwrite
  EXPECT_EQ(SendDeclr1(steps(true)).outcome, SendOutcome::Refused);
  EXPECT_EQ(current(), 3);
  EXPECT_EQ(readFile(file()), QByteArray("old\r\n"));

  exec(QStringLiteral("update \"DravoBasic\" set \"VOsiguren\" = '01'"));
  // With the codes repaired, the next failure can come only from this injected write fault and not
  // from the data.
  SetAgencyWriteFaultAfter(1);
  ScriptedAnswers::push(mrYes);
  EXPECT_EQ(SendDeclr1(steps(true)).outcome, SendOutcome::Failed);
  EXPECT_EQ(current(), 3);
  EXPECT_EQ(readFile(file()), QByteArray("old\r\n"));
  EXPECT_TRUE(calls->isEmpty()) << "no protocol after a failed write";
  EXPECT_EQ(QDir(exportFolder).entryList(QDir::Files), QStringList{QStringLiteral("Empl2000.txt")})
      << "no temporary file is left";

  // The user interrupts the write: nothing changes either.
  SetAgencyWriteFaultAfter(-1);
  Declr1SendTest::StopAtSecond stop;
  Declr1SendSteps interrupted = steps(true);
  // The steps keep a plain pointer, so stop has to live until SendDeclr1 returns.
  interrupted.progress = &stop;
  ScriptedAnswers::push(mrYes);
  EXPECT_EQ(SendDeclr1(interrupted).outcome, SendOutcome::Interrupted);
  EXPECT_EQ(current(), 3);
  EXPECT_EQ(readFile(file()), QByteArray("old\r\n"));
  EXPECT_TRUE(calls->isEmpty());
  EXPECT_FALSE(QuietProcessingMessage.contains(QStringLiteral("Операцията завърши успешно!")));

  // No to the overwrite question stops before anything is written.
  SetAgencyWriteFaultAfter(-1);
  ScriptedAnswers::push(mrNo);
  EXPECT_EQ(SendDeclr1(steps()).outcome, SendOutcome::Stopped);
  EXPECT_EQ(current(), 3);
}

TEST_F(Declr1Send, ErrorsFoundAskAndNoStops)
{
  row(1);
  bool shown = false;
  Declr1SendSteps s = steps();
  // A false result means errors were found: showErrors runs and the user is asked whether to go
  // on.
  s.checkRows = [] { return false; };
  s.showErrors = [&shown] { shown = true; };
  ScriptedAnswers::push(mrNo);
  // No at this question gives Declined, while No at the overwrite question gives Stopped.
  EXPECT_EQ(SendDeclr1(s).outcome, SendOutcome::Declined);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Открити са грешки! Желаете ли да продължите операцията?")));
  EXPECT_EQ(current(), 1);
  EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(Declr1Send, BatchWrittenAgainKeepsStatusesAndReturnedRowsAreCurrent)
{
  const int a = row(1);
  ASSERT_EQ(SendDeclr1(steps()).outcome, SendOutcome::Sent);
  const QByteArray first = readFile(file());
  // With the file gone, the comparison below can match only what WriteDeclr1BatchFile writes, and
  // no overwrite answer is needed.
  QFile::remove(file());
  EXPECT_EQ(WriteDeclr1BatchFile(1), AgencyWriteResult::Written);
  EXPECT_EQ(readFile(file()), first);
  EXPECT_EQ(batchColumns(QStringLiteral("DravoBasic")), QStringList{QStringLiteral("%1:1/1/2005-02-14").arg(a)});
  ReturnDeclrBatchToCurrent(db(), Declr1::Record().batch, 1);
  EXPECT_EQ(batchColumns(QStringLiteral("DravoBasic")), QStringList{QStringLiteral("%1:0/null/null").arg(a)});
  // The batch list is built from sent rows, so it is empty once the only batch has been returned.
  EXPECT_TRUE(LoadDeclrBatches(db(), Declr1::Record().batch).isEmpty());
}
