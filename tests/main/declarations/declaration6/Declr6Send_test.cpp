/*
 * Checks the sending of Declaration 6 from table rows to export file, row marks and print call.
 * Rows are summed into groups, at most four groups go into one file, and the rows of the written
 * groups then get their status, batch number and date. Each test inserts rows, queues an answer if
 * it wants other than the quiet default, calls SendDeclr6 and looks at the outcome together with
 * the file and the rows, because a send that ends early has to leave both as they were.
 */
#include "Declr6Batches.h"
#include "Declr6Record.h"
#include "ProtocolBinding.h"

#include "DeclrKindsFixture.h"

namespace {

class Declr6Send : public DeclrKindsCompany {
protected:
  // A current row of one group with the DOO contribution given.
  static int row(int month, const QVariant& datePay, const QVariant& kind, const QVariant& flag, double doo = 10.0)
  {
    return insert(QStringLiteral("Declr6"), {{QStringLiteral("Mesec"), month},
                                            {QStringLiteral("Godina"), 2022},
                                            {QStringLiteral("DatePay"), datePay},
                                            {QStringLiteral("KindPay"), kind},
                                            {QStringLiteral("FlagChange"), flag},
                                            {QStringLiteral("VnDOO"), doo}});
  }
  Declr6SendSteps steps(bool protocol = false, bool form = false) const
  {
    Declr6SendSteps s;
    // Reads the fixture's `date` when the send asks for it, not when the steps are built; the
    // steps must not outlive the test object, since the lambda holds `this`.
    s.sendDate = [this] { return date; };
    s.printProtocol = protocol;
    s.printForm = form;
    return s;
  }
  QStringList statuses() const { return batchColumns(QStringLiteral("Declr6")); }
  QDate date{2023, 1, 20};
  // Status, batch number and send date as batchColumns joins them after the row's ID: a first
  // batch gives 1/1/2023-01-20, while a row left alone reads 0/null/null.
  const QString sent = QStringLiteral("1/1/2023-01-20");
};

TEST_F(Declr6Send, SixGroupsAskAndYesWritesFourMarkingOnlyTheirRows)
{
  const QString pay = QStringLiteral("2022-02-10");
  // Seven rows make six groups: the two January rows with a date share one, the January row
  // without a date stands apart, and February, March, May and June give one each.
  const int a = row(1, pay, 5, 0, 10.0);
  const int a2 = row(1, pay, 5, 0, 5.0);   // same group: summed
  const int noDate = row(1, QVariant(), 5, 0); // a group of its own, sorted first
  const int b = row(2, pay, 5, 0);
  const int c = row(3, pay, 5, 0);
  const int e = row(5, pay, QVariant(), QVariant()); // fifth and sixth groups stay
  const int f = row(6, pay, 5, 1);
  // The question comes up inside SendDeclr6, so its answer has to be queued beforehand.
  ScriptedAnswers::push(mrYes);
  const DeclrSendResult r = SendDeclr6(steps());
  ASSERT_EQ(r.outcome, SendOutcome::Sent);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral(
      "Групираните данни за изпращане съдържат повече от 4-ри записа.Ще бъдат изпратени първите 4-ри.")));
  // The list follows the order of insertion, the file the order of the groups. That is why the
  // undated row stands third here and first in the file.
  EXPECT_EQ(statuses(), (QStringList{QString::number(a) + QLatin1Char(':') + sent, QString::number(a2) + QLatin1Char(':') + sent,
                                     QString::number(noDate) + QLatin1Char(':') + sent,
                                     QString::number(b) + QLatin1Char(':') + sent,
                                     QString::number(c) + QLatin1Char(':') + sent,
                                     QStringLiteral("%1:0/null/null").arg(e),
                                     QStringLiteral("%1:0/null/null").arg(f)}));
  const QList<QByteArray> fields = readFile(exportFile(QStringLiteral("NRA62007.TXT"))).split(',');
  // Six header fields, four groups of 13 fields and one last piece after the final comma: 6 + 52 +
  // 1 = 59. Group n, counted from 0, therefore starts at 6 + 13 * n, and its month is the first of
  // its fields.
  ASSERT_EQ(fields.size(), 59);
  EXPECT_EQ(fields[6 + 2], "");             // the group without a payment date first
  EXPECT_EQ(fields[6 + 13 + 5], "15.00");   // the two rows of January with a date summed
  EXPECT_EQ(fields[6 + 39], "3");           // the fourth group is March
}

// Empty keys are keys of their own group: each group's rows are marked by an
// exact match, an empty change flag included (the send no longer fails after
// the file), and nothing of another group is pulled in.
TEST_F(Declr6Send, EmptyKeysMarkOnlyTheirOwnGroup)
{
  const int empty = row(1, QVariant(), QVariant(), QVariant());
  const int dated = row(1, QStringLiteral("2022-02-10"), QVariant(), QVariant());
  const int kind = row(1, QStringLiteral("2022-02-10"), 5, QVariant());
  const DeclrSendResult r = SendDeclr6(steps());
  ASSERT_EQ(r.outcome, SendOutcome::Sent);
  EXPECT_EQ(statuses(), (QStringList{QString::number(empty) + QLatin1Char(':') + sent,
                                     QString::number(dated) + QLatin1Char(':') + sent,
                                     QString::number(kind) + QLatin1Char(':') + sent}));
  // The same groups are loaded back from batch 1, whose rows are no longer current. Marking them
  // as batch 2 has to report false instead of moving them to another batch.
  EXPECT_EQ(MarkDeclr6GroupsSent(db(), LoadDeclr6Groups(db(), QStringLiteral("\"ExportNo\" = :p0"), {1}), 2, date), false);
}

TEST_F(Declr6Send, NoToTheQuestionWritesNothing)
{
  // Five months make five groups, one more than a file takes, which is enough to bring up the
  // question.
  for (int m = 1; m <= 5; ++m) {
    row(m, QStringLiteral("2022-02-10"), 5, 0);
  }
  ScriptedAnswers::push(mrNo);
  EXPECT_EQ(SendDeclr6(steps()).outcome, SendOutcome::Declined);
  EXPECT_FALSE(QFile::exists(exportFile(QStringLiteral("NRA62007.TXT"))));
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr6\" where \"Status\" = 0")).toInt(), 5);
}

TEST_F(Declr6Send, NegativeSumInAFirstGroupStopsBeforeTheFile)
{
  row(1, QStringLiteral("2022-02-10"), 5, 0);
  row(2, QStringLiteral("2022-03-10"), 5, 0, 5.0);
  row(2, QStringLiteral("2022-03-10"), 5, 0, -7.5); // group sum -2.5
  // The sign is judged on the group sum, 5.0 - 7.5 = -2.5. One such group stops the whole send, so
  // the sound January group stays current too and all three rows keep status 0.
  EXPECT_EQ(SendDeclr6(steps()).outcome, SendOutcome::Declined);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Открити са отрицателни стойности. Процесът ще бъде прекъснат!")));
  EXPECT_FALSE(QFile::exists(exportFile(QStringLiteral("NRA62007.TXT"))));
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr6\" where \"Status\" = 0")).toInt(), 3);
}

TEST_F(Declr6Send, NegativeRowInAGroupWithAPositiveSumIsSent)
{
  // The counterpart of the test above: 10.0 - 4.0 = 6.0 is positive, so a negative row inside the
  // group is no obstacle.
  row(1, QStringLiteral("2022-02-10"), 5, 0, 10.0);
  row(1, QStringLiteral("2022-02-10"), 5, 0, -4.0);
  EXPECT_EQ(SendDeclr6(steps()).outcome, SendOutcome::Sent);
}

TEST_F(Declr6Send, RefusedOverwriteLeavesRowsAndTheOldFile)
{
  row(1, QStringLiteral("2022-02-10"), 5, 0);
  QFile old(exportFile(QStringLiteral("NRA62007.TXT")));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  ScriptedAnswers::push(mrNo);
  // Both prints are asked for so that the empty call list below proves something: a refused
  // overwrite ends the send before printing. The outcome is Stopped, unlike the Declined of the
  // earlier questions.
  EXPECT_EQ(SendDeclr6(steps(true, true)).outcome, SendOutcome::Stopped);
  EXPECT_EQ(readFile(exportFile(QStringLiteral("NRA62007.TXT"))), "old");
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr6\" where \"Status\" = 0")).toInt(), 1);
  EXPECT_TRUE(calls->isEmpty());
}

TEST_F(Declr6Send, NoCurrentRowsWriteNothingAndSaySo)
{
  EXPECT_EQ(SendDeclr6(steps()).outcome, SendOutcome::Empty);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Няма текущи данни за изпращане!")));
  EXPECT_FALSE(QFile::exists(exportFile(QStringLiteral("NRA62007.TXT"))));
}

TEST_F(Declr6Send, SuccessMessageNamesTheFile)
{
  row(1, QStringLiteral("2022-02-10"), 5, 0);
  EXPECT_EQ(SendDeclr6(steps()).outcome, SendOutcome::Sent);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("NRA62007.TXT")));
}

TEST_F(Declr6Send, AnnualGroupPrintsBlankMonthsAndTheSheet)
{
  setEmployer({{QStringLiteral("Upravitel"), QStringLiteral("Бор ООД")}, {QStringLiteral("Tel"), QStringLiteral("02")}});
  // Month 13 is the annual group. It stays 13 in the sheet line, but the protocol shows blanks in
  // both month places, |2022|  |  |, since there is no calendar month to print.
  row(13, QStringLiteral("2023-01-05"), 9, 0, 12.5);
  ASSERT_EQ(SendDeclr6(steps(true, true)).outcome, SendOutcome::Sent);
  ASSERT_EQ(calls->size(), 1);
  EXPECT_EQ(calls->at(0), QStringLiteral("PrintProtocolAndDeclr6 ") + CompanyDataFolder() +
                              QStringLiteral("|2022|  |  |||1|20.01.2023 # 123456786,Бор ООД,0,,02,/"
                                             "0,13,2022,9,12.50,0.00,0.00,0.00,0.00,0.00,0.00,0.00,05012023"));
}

TEST_F(Declr6Send, SheetOfSixGroupsListsEveryGroup)
{
  for (int m = 1; m <= 6; ++m) {
    // The payment falls in the following month: m = 1 gives 2022-02-10 and m = 6 gives 2022-07-10,
    // the width of 2 padding the month with a zero. March gets a null date.
    row(m, m == 3 ? QVariant() : QVariant(QStringLiteral("2022-%1-10").arg(m + 1, 2, 10, QLatin1Char('0'))), 5, 0);
  }
  // Every row in one batch, as a send of an earlier version could leave it.
  exec(QStringLiteral("update \"Declr6\" set \"Status\" = 1, \"ExportNo\" = 7, \"DateIzp\" = '2022-08-01'"));
  const QStringList sheet = MakeDeclr6SheetLines(7);
  // One header line and a line for each of the six groups, so index m is month m. The limit of
  // four applies to sending, not to printing a batch that already holds more.
  ASSERT_EQ(sheet.size(), 7);
  EXPECT_TRUE(sheet[1].startsWith(QStringLiteral("0,1,2022,5,10.00,")));
  EXPECT_TRUE(sheet[1].endsWith(QStringLiteral(",10022022")));
  EXPECT_TRUE(sheet[3].endsWith(QStringLiteral("0.00,"))); // March without a payment date
  // Protocol without the sheet. Its period runs from the lowest month to the highest, 01 to 06,
  // and its date is the batch's own DateIzp, not the fixture's date.
  ASSERT_TRUE(PrintDeclr6ProtocolAndForm(7, true, false));
  EXPECT_EQ(calls->at(0), QStringLiteral("PrintProtocolAndDeclr6 ") + CompanyDataFolder() +
                              QStringLiteral("|2022|01|06|||1|01.08.2022 # -"));
}

TEST_F(Declr6Send, MissingMeridelIsNamedAndRowsStaySent)
{
  // A folder without the print library. The rows are marked before the printing starts, so a
  // failed print changes neither the outcome nor their status.
  SetLibraryFolder(QStringLiteral(HARVANE_MAIN_TESTLIB_DIR "/bare"));
  row(1, QStringLiteral("2022-02-10"), 5, 0);
  EXPECT_EQ(SendDeclr6(steps(true, false)).outcome, SendOutcome::Sent);
  EXPECT_TRUE(QuietProcessingMessage.contains(
      QStringLiteral("Не е открита функцията \"PrintProtocolAndDeclr6\" в модулът \"Meridel.dll\"!")));
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr6\" where \"Status\" = 1")).toInt(), 1);
}

} // namespace
