/*
 * Follows a batch of RegDog rows from sending to what can be done with it later: copying it back,
 * deleting it, printing its cover letter and saving that as text. Sending gets its surroundings as
 * callbacks, and the fixture's versions record what was asked of them. Every test but the declined
 * one first sends its own rows, which then form batch 1. The later operations find the batch by
 * that number.
 */
#include "RegDogBatches.h"
#include "RegDogCoverLetter.h"
#include "RegDogRecord.h"

#include "DeclrKindsFixture.h"
#include "GlobalUText.h"
#include "ModalDriver.h"
#include "QorPageRender.h"
#include "ReportPreview.h"

#include <QFile>
#include <QProcess>

namespace {

class RegDogSend : public DeclrKindsCompany {
protected:
  // The correction code is the one thing that varies: the cover letter counts 0 as regular and 1
  // as a correction.
  static int row(int correction)
  {
    return insert(QStringLiteral("RegDog"), {{QStringLiteral("CodCorrection"), correction},
                                            {QStringLiteral("TipDoc"), 1},
                                            {QStringLiteral("EGN"), QStringLiteral("7501010010")},
                                            {QStringLiteral("FirstName"), QStringLiteral("Иван")},
                                            {QStringLiteral("OsnDog"), 2},
                                            {QStringLiteral("DateSkl"), QStringLiteral("2022-11-09")},
                                            {QStringLiteral("DateSklDS"), QStringLiteral("2022-12-01")},
                                            {QStringLiteral("EKATTE"), QStringLiteral("68134")}});
  }
  // The callbacks write into this fixture's lists, so they may be used only while the fixture
  // lives. With noErrors false the row check reports errors without any bad row being needed.
  RegDogSendSteps steps(bool noErrors = true)
  {
    RegDogSendSteps s;
    s.checkRows = [noErrors] { return noErrors; };
    s.showErrors = [this] { shown << QStringLiteral("show"); };
    s.hideErrors = [this] { shown << QStringLiteral("hide"); };
    // A fixed date keeps the sending independent of the day of the run.
    s.sendDate = [] { return QDate(2023, 1, 20); };
    s.coverLetter = [this](int batchNo) { letters << batchNo; };
    return s;
  }
  QStringList shown;
  QList<int> letters;
};

TEST_F(RegDogSend, ErrorsAndNoShowTheListAndWriteNothing)
{
  row(0);
  // Queued before sending, which asks whether to go on despite the errors.
  ScriptedAnswers::push(mrNo);
  EXPECT_EQ(SendRegDog(steps(false)).outcome, SendOutcome::Declined);
  EXPECT_EQ(shown, QStringList{QStringLiteral("show")});
  // Declining has to stop before the export file is created, not just before the rows are marked.
  EXPECT_FALSE(QFile::exists(exportFile(QStringLiteral("UTD62_2019.txt"))));
  EXPECT_TRUE(letters.isEmpty());
}

TEST_F(RegDogSend, ErrorsAndYesSendEveryRowThenTheLetter)
{
  row(0);
  row(1);
  ScriptedAnswers::push(mrYes);
  const DeclrSendResult r = SendRegDog(steps(false));
  ASSERT_EQ(r.outcome, SendOutcome::Sent);
  EXPECT_EQ(r.rows, 2);
  // The letter is asked for once, with the number of the batch just written.
  EXPECT_EQ(letters, QList<int>{1});
  // Both rows, the regular one and the correction, carry the batch number and the sent status.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"RegDog\" where \"ExportNo\" = 1 and \"Status\" = 1")).toInt(), 2);
}

TEST_F(RegDogSend, CopiedBatchKeepsEkatteAndDateSklDS)
{
  row(0);
  // Copying works on a sent batch, so the row has to be sent first.
  ASSERT_EQ(SendRegDog(steps()).outcome, SendOutcome::Sent);
  CopyDeclrBatchToCurrent(db(), RegDog::Record().batch, 1);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Данните са копирани!")));
  // The copy has Status 0 while the sent row keeps 1, so this condition picks the copy alone.
  QSqlQuery q = ExecSql(db(), QStringLiteral("select \"EKATTE\", \"DateSklDS\", \"ExportNo\", \"DateIzp\", \"Status\" "
                                             "from \"RegDog\" where \"Status\" = 0"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), QStringLiteral("68134"));
  EXPECT_EQ(q.value(1).toString(), QStringLiteral("2022-12-01"));
  // The contents are carried over, but the batch number and sending date stay empty, as the copy
  // has not been sent.
  EXPECT_TRUE(q.value(2).isNull());
  EXPECT_TRUE(q.value(3).isNull());
  // One sent row must give exactly one copy.
  EXPECT_FALSE(q.next());
}

TEST_F(RegDogSend, DeleteIsForTheServiceOperatorOnly)
{
  row(0);
  ASSERT_EQ(SendRegDog(steps()).outcome, SendOutcome::Sent);
  LoggedOperator = 1;
  EXPECT_FALSE(DeleteDeclrBatch(db(), RegDog::Record().batch, 1));
  LoggedOperator = kServiceOperator;
  // Queued after the refused attempt, so the answer is there for the confirmation of the service
  // operator's deletion.
  ScriptedAnswers::push(mrYes);
  EXPECT_TRUE(DeleteDeclrBatch(db(), RegDog::Record().batch, 1));
  // Deleting a batch removes its rows from the table; it does not turn them back into unsent ones.
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"RegDog\"")).toInt(), 0);
}

TEST_F(RegDogSend, CoverLetterCountsReadUnderPdftotext)
{
  row(0);
  row(0);
  row(1);
  ASSERT_EQ(SendRegDog(steps()).outcome, SendOutcome::Sent);
  const RegDogLetterData data = LoadRegDogLetterData(1);
  EXPECT_EQ(data.regular, 2);
  EXPECT_EQ(data.corrections, 1);
  EXPECT_EQ(data.deletions, 0);
  const QString pdf = TestSupport::newTempFolder(QStringLiteral("letter")) + QStringLiteral("/letter.pdf");
  ASSERT_TRUE(QorWritePdf(MakeRegDogCoverLetter(data), pdf));
  QProcess text;
  // The -layout option keeps a count on the same line as its caption, which countBefore relies on;
  // the final "-" sends the text to standard output. The tool must be installed, or the wait below
  // fails.
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(30000));
  const QString out = QString::fromUtf8(text.readAllStandardOutput());
  // Finds the first line with the caption and returns the last word to the left of it: from "  2
  // Брой …" it gets "2".
  const auto countBefore = [&out](const QString& caption) {
    for (const QString& line : out.split(QLatin1Char('\n'))) {
      if (line.contains(caption)) {
        return line.left(line.indexOf(caption)).simplified().section(QLatin1Char(' '), -1);
      }
    }
    // A missing caption gives a text that no count can equal, so the failure message shows the
    // cause.
    return QStringLiteral("<none>");
  };
  EXPECT_EQ(countBefore(QStringLiteral("Брой уведомления (записи) - редовни")), QStringLiteral("2"));
  EXPECT_EQ(countBefore(QStringLiteral("Брой уведомления (записи) - корекции")), QStringLiteral("1"));
  EXPECT_EQ(countBefore(QStringLiteral("Брой уведомления (записи) - заличаване")), QStringLiteral("0"));
  EXPECT_EQ(countBefore(QStringLiteral("Брой уведомления по приложение № 5 за брой лица")), QStringLiteral("0"));
  EXPECT_TRUE(out.contains(QStringLiteral("ПРИДРУЖИТЕЛНО ПИСМО")));
}

// The cover letter's preview saves its text as every preview does, in
// Windows-1251.
TEST_F(RegDogSend, CoverLetterPreviewSavesItsTextInWindows1251)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  row(0);
  ASSERT_EQ(SendRegDog(steps()).outcome, SendOutcome::Sent);
  const QString saved = TestSupport::newTempFolder(QStringLiteral("letter")) + QStringLiteral("/letter.txt");
  SetReportTextNameChooser([&saved](QWidget*, const QString&) { return saved; });
  const bool quiet = QuietProcessing;
  // The preview has to open as a real modal window here, so quiet mode is switched off for this
  // one call.
  QuietProcessing = false;
  bool written = false;
  // Registered before printing, because the print call does not return until the preview is
  // closed; reject closes it.
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* preview = qobject_cast<TReportPreview*>(w);
    ASSERT_NE(preview, nullptr) << w->metaObject()->className();
    written = preview->SaveAsText();
    preview->reject();
  });
  PrintRegDogCoverLetter(1);
  // Both global settings are put back before the asserts, which would leave the test early.
  QuietProcessing = quiet;
  SetReportTextNameChooser({});
  ASSERT_TRUE(written);
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const QString text = ReportPagesAsText(MakeRegDogCoverLetter(LoadRegDogLetterData(1)));
  EXPECT_TRUE(text.contains(QStringLiteral("ПРИДРУЖИТЕЛНО ПИСМО")));
  // Comparing bytes tests the encoding itself: Windows-1251 uses one byte for a Cyrillic letter,
  // UTF-8 two.
  EXPECT_EQ(bytes, WideStringToString(text, 1251));
}

} // namespace
