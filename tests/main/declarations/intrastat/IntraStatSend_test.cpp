/*
 * Checks a send of an IntraStat declaration from its preset head values to its lasting effects:
 * the header table, the ExportNo of the data rows, the export folder and the messages shown. The
 * fixture fixes the clock and supplies a helper whose callback stands in for the user at the head
 * dialog, so sends run unattended. Tests fill headers and rows first, queue an answer where a
 * question is expected, then send and compare the tables as strings. ExportNo 0 marks current
 * data, and a successful send moves it to a new batch number.
 */
#include "IntraStatSend.h"

#include "GlobalUClock.h"
#include "IntraStatFixture.h"
#include "IntraStatWorkbook.h"

#include <QComboBox>
#include <QSpinBox>

namespace IntraStatSendTest {

class IntraStatSend : public IntraStatCompany {
protected:
  void SetUp() override
  {
    IntraStatCompany::SetUp();
    headData(QVariant());
    chooseProposed();
    // With the clock held at 5 December 2024, a preset that falls back on today gives 2024/12 on
    // whatever day the tests run.
    SetQorNow(QDateTime(QDate(2024, 12, 5), QTime(9, 0)));
  }
  void TearDown() override
  {
    // The clock and the data folder are set through free functions, not fixture members, so they
    // are cleared here lest one test's values reach the next.
    SetQorNow(QDateTime());
    SetIntraStatDataFolder(QString());
    IntraStatCompany::TearDown();
  }
  // Sends with the dialog's values as preset (changed by Adjust), remembering them.
  DeclrSendResult send(const IntraStatDescription& kind, const std::function<void(TIntraStatHead&)>& adjust = {},
                       AgencyProgress* progress = nullptr, bool workbook = false)
  {
    IntraStatSendSteps steps;
    steps.progress = progress;
    steps.fillWorkbook = workbook;
    steps.runHead = [this, adjust](TIntraStatHead& head) {
      headRuns++;
      if (adjust) {
        adjust(head);
      }
      shown = head.values();
      return true;
    };
    return SendIntraStat(kind, steps);
  }
  // Still 0 after a send that ended before reaching the dialog.
  int headRuns = 0;
  IntraStatDeclaration shown;
};

// The next number is one above the highest accepted number of the same year, month and type. It is
// not a count: October holds a single header, numbered 7, and gives 8.
TEST_F(IntraStatSend, TheSequenceNumberFollowsTheAcceptedDeclarations)
{
  const QString h = QStringLiteral("IntraStatRExp");
  // After the table name come ExportNo, year, month, sequence number, type and state, where 2 is
  // accepted and 1 only sent.
  header(h, 1, 2023, 11, 1, 0, 2);
  header(h, 2, 2023, 11, 2, 0, 2);
  header(h, 3, 2023, 11, 3, 0, 2);
  header(h, 4, 2023, 11, 4, 0, 1); // sent, not accepted: does not count
  header(h, 5, 2023, 10, 7, 0, 2); // another month
  struct Case {
    int mesec;
    int tip;
    int expected;
  };
  for (const Case& c : {Case{11, 0, 4}, Case{11, 1, 1}, Case{10, 0, 8}, Case{12, 0, 1}}) {
    EXPECT_EQ(IntraStatNextPorNomer(db(), IntraStatArrivals(), 2023, c.mesec, c.tip), c.expected) << c.mesec << c.tip;
  }
  // The dialog recomputes it when the type or the month changes.
  TIntraStatHead dialog(IntraStatArrivals(), QStringLiteral("x"), {2023, 11, 99, 0});
  // The 99 handed to the constructor does not survive: numbers 1 to 3 are accepted for November,
  // so 4 is shown.
  EXPECT_EQ(dialog.edPorNomer->value(), 4);
  dialog.cbType->setCurrentIndex(1);
  EXPECT_EQ(dialog.edPorNomer->value(), 1);
  dialog.cbType->setCurrentIndex(0);
  // The month list counts from 0, so index 9 is October.
  dialog.cbMonth->setCurrentIndex(9);
  EXPECT_EQ(dialog.edPorNomer->value(), 8);
}

// A header with ExportNo 0 comes first, then the latest DocDate among rows not yet sent, then
// today.
TEST_F(IntraStatSend, PresetsComeFromTheCurrentHeaderTheLatestDocumentOrToday)
{
  const IntraStatKind& kind = IntraStatDispatches();
  header(QStringLiteral("IntraStatSExp"), 1, 2023, 5, 2, 1, 2);
  IntraStatDeclaration d = IntraStatHeadPresets(db(), kind);
  // The one header belongs to batch 1, so it is not current, and there are no rows yet.
  EXPECT_EQ(QList<int>({d.godina, d.mesec, d.tip, d.porNomer}), QList<int>({2024, 12, 0, 1})); // today
  dispatch(QStringLiteral("1"), 1, {{QStringLiteral("DocDate"), QStringLiteral("2024-02-10")}});
  dispatch(QStringLiteral("1"), 1, {{QStringLiteral("DocDate"), QStringLiteral("2024-03-05")}});
  // The latest date of the three, but this row is already in batch 1, so March 2024 wins.
  dispatch(QStringLiteral("1"), 1, {{QStringLiteral("DocDate"), QStringLiteral("2024-09-01")}, {QStringLiteral("ExportNo"), 1}});
  d = IntraStatHeadPresets(db(), kind);
  EXPECT_EQ(QList<int>({d.godina, d.mesec, d.tip, d.porNomer}), QList<int>({2024, 3, 0, 1}));
  header(QStringLiteral("IntraStatSExp"), 0, 2023, 5, 9, 1, 0);
  d = IntraStatHeadPresets(db(), kind);
  // Year, month and type come from the current header, but its stored 9 is dropped: number 2 is
  // accepted for May 2023, type 1, so the preset is 3.
  EXPECT_EQ(QList<int>({d.godina, d.mesec, d.tip, d.porNomer}), QList<int>({2023, 5, 1, 3}));
}

TEST_F(IntraStatSend, ASendMakesTheDeclarationInOneStep)
{
  const int a = arrival(QStringLiteral("0401"), 10);
  const int b = arrival(QStringLiteral("0401"), 20, {{QStringLiteral("DocNomer"), QStringLiteral("7")}});
  const int old = arrival(QStringLiteral("0402"), 5, {{QStringLiteral("ExportNo"), 6}});
  header(QStringLiteral("IntraStatRExp"), 6, 2024, 10, 1, 0, 2);
  // Numbering from the rows alone would give 7, after batch 6; this header without rows pushes the
  // new batch to 10.
  header(QStringLiteral("IntraStatRExp"), 9, 2020, 1, 1, 0, 1); // rows all returned singly
  header(QStringLiteral("IntraStatRExp"), 0, 2024, 11, 1, 0, 0);
  const DeclrSendResult result = send(IntraStatArrivalsDescription(), [](TIntraStatHead& h) { h.edPorNomer->setValue(4); });
  ASSERT_EQ(result.outcome, SendOutcome::Sent);
  EXPECT_EQ(result.batchNo, 10);
  // The current header itself becomes batch 10 with the number chosen in the dialog and state 1,
  // so no header with ExportNo 0 remains.
  EXPECT_EQ(headers(QStringLiteral("IntraStatRExp")),
            QStringList({"6:2024/10/1/0/2", "9:2020/1/1/0/1", "10:2024/11/4/0/1"}));
  EXPECT_EQ(exportNos(QStringLiteral("IntraStatR")),
            QStringList({QStringLiteral("%1:10").arg(a), QStringLiteral("%1:10").arg(b), QStringLiteral("%1:6").arg(old)}));
  EXPECT_EQ(proposedName, QStringLiteral("831234567_2024_11_4OR.txt"));
  const QByteArray bytes = readFile(exportFile(proposedName));
  // The 30 is 10 + 20 from the two open rows; the 5 of the row in batch 6 is not added.
  EXPECT_TRUE(bytes.startsWith("831234567\t0\t\t\t2024\t11\t4OR\t1\t30\t40\t")) << bytes.constData();
  EXPECT_TRUE(QuietProcessingMessage.contains(exportFile(proposedName)));
}

TEST_F(IntraStatSend, NothingChangesWithoutACompleteFile)
{
  arrival(QStringLiteral("0401"), 10);
  arrival(QStringLiteral("0402"), 10);
  arrival(QStringLiteral("0403"), 10);
  header(QStringLiteral("IntraStatRExp"), 0, 2024, 11, 1, 0, 0);
  // Taken once, before the first attempt, so every failed send below is held against the same
  // state.
  const QStringList headersBefore = headers(QStringLiteral("IntraStatRExp"));
  const QStringList rowsBefore = exportNos(QStringLiteral("IntraStatR"));
  const auto unchanged = [&](const char* what) {
    EXPECT_EQ(headers(QStringLiteral("IntraStatRExp")), headersBefore) << what;
    EXPECT_EQ(exportNos(QStringLiteral("IntraStatR")), rowsBefore) << what;
  };
  // The overwrite refused: the old file stays.
  const QString path = exportFile(QStringLiteral("831234567_2024_11_1OR.txt"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  ScriptedAnswers::push(mrNo);
  EXPECT_EQ(send(IntraStatArrivalsDescription()).outcome, SendOutcome::Stopped);
  unchanged("refused");
  EXPECT_EQ(readFile(path), QByteArray("old"));
  // Removed so that the next send meets no overwrite question and the folder can be checked for
  // being empty.
  QFile::remove(path);
  // Interrupted at the third line: no file carries a count it does not hold.
  InterruptAt stop(3);
  EXPECT_EQ(send(IntraStatArrivalsDescription(), {}, &stop).outcome, SendOutcome::Interrupted);
  unchanged("interrupted");
  // Hidden files are listed too, so a temporary file left behind would be noticed.
  EXPECT_TRUE(QDir(exportFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
  // The dialog or the file choice cancelled.
  IntraStatSendSteps cancelled;
  cancelled.runHead = [](TIntraStatHead&) { return false; };
  EXPECT_EQ(SendIntraStat(IntraStatArrivalsDescription(), cancelled).outcome, SendOutcome::Declined);
  SetIntraStatFileChooser([](const QString&, const QString&, QString&) { return false; });
  EXPECT_EQ(send(IntraStatArrivalsDescription()).outcome, SendOutcome::Declined);
  unchanged("cancelled");
}

TEST_F(IntraStatSend, NoCurrentRowsIsToldBeforeTheDialog)
{
  // The only row is already in batch 1, which leaves nothing to send.
  dispatch(QStringLiteral("0401"), 10, {{QStringLiteral("ExportNo"), 1}});
  EXPECT_EQ(send(IntraStatDispatchesDescription()).outcome, SendOutcome::Empty);
  EXPECT_EQ(headRuns, 0);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Няма текущи данни за изпращане!")));
  EXPECT_TRUE(QDir(exportFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(IntraStatSend, AFailedWorkbookLeavesTheDeclarationSent)
{
  dispatch(QStringLiteral("0401"), 10);
  // The new folder holds no template, so filling the workbook must fail.
  SetIntraStatDataFolder(TestSupport::newTempFolder(QStringLiteral("empty")));
  EXPECT_EQ(send(IntraStatDispatchesDescription(), {}, nullptr, true).outcome, SendOutcome::Sent);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Липсва шаблонът"))) << QuietProcessingMessage.toStdString();
  // No header existed before; the send made one for batch 1, and the later workbook failure does
  // not take it back.
  EXPECT_EQ(headers(QStringLiteral("IntraStatSExp")), QStringList({"1:2024/12/1/0/1"}));
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"IntraStatS\" where \"ExportNo\" = 1")).toInt(), 1);
}

} // namespace IntraStatSendTest
