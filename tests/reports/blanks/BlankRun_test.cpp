/*
 * Fills a blank from a small in-memory data set and checks what comes out: the joined document,
 * the laid-out pages, the written file and the values shared by the copies. The fixture builds
 * records, blank and folder anew for each test. A filling test constructs a TBlankRun from them,
 * calls Run, and only then reads FilledCount, Merged or Pages; the merged document may go on to
 * DocumentToRtf or WriteFilledBlank. Questions are answered from the shared ScriptedAnswers queue,
 * which has to be loaded before the call that asks.
 */
#include "BlankRun.h"
#include "GlobalUMessages.h"
#include "GlobalUText.h"
#include "ModalDriver.h"
#include "QorPage.h"
#include "ReportPreview.h"
#include "MemDataSet.h"
#include "ReportCallContext.h"
#include "RtfText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <ctime>

namespace BlankRunTest {

// Two records, Name "Ана" and "Борис"; the blank "Уважаема {Name}," in bold
// on its first line and "Поздрави" on its second.
class BlankRun : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The call context and the answer queue outlive a test, so both are reset here and again in
    // TearDown; otherwise one test's leftovers would steer the next.
    CallContext() = ReportCallContext();
    ScriptedAnswers::clear();
    records.addField(QStringLiteral("RecID"), FieldType::Integer);
    records.addField(QStringLiteral("Name"), FieldType::String, 20);
    records.open();
    for (const char* name : {"Ана", "Борис"}) {
      records.append();
      // Field 1 is Name, the second one added; RecID stays unset because the blank does not use
      // it.
      records.field(1)->setAsString(QString::fromUtf8(name));
      records.post();
    }
    QTextCursor cursor(&blank);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(14);
    cursor.insertText(QStringLiteral("Уважаема {Name},"), bold);
    cursor.insertBlock();
    // insertBlock carries the current character format over to the new line, so the plain format
    // is given explicitly to keep the second line from turning bold.
    cursor.insertText(QStringLiteral("Поздрави"), QTextCharFormat());
    folder = TestSupport::newTempFolder(QStringLiteral("blank-run"));
  }
  void TearDown() override
  {
    ScriptedAnswers::clear();
    CallContext() = ReportCallContext();
  }
  // Gives an empty array both for an empty file and for one that cannot be opened, so compare the
  // result with non-empty content.
  QByteArray read(const QString& file)
  {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  MemDataSet records;
  QTextDocument blank;
  QString folder;
  // The period is given as day counts from 30.12.1899: 45000 is 15.03.2023 and 45030 is
  // 14.04.2023.
  const QStringList fixed = BlankFixedValues(QStringLiteral("Алфа"), 45000, 45030, QString());
};

TEST_F(BlankRun, EditModeJoinsTheCopiesInRecordOrderWithTheFontsOnce)
{
  TBlankRun run(blank, records, nullptr, fixed);
  // With only the second flag set the copies are joined into one document and no pages are laid
  // out.
  run.Run(false, true, false);
  EXPECT_EQ(run.FilledCount(), 2);
  EXPECT_FALSE(run.HasPages());
  const QString expected = QStringLiteral("Уважаема Ана,\nПоздрави\n\nУважаема Борис,\nПоздрави\n");
  EXPECT_EQ(run.Merged().toPlainText(), expected);
  const QByteArray rtf = DocumentToRtf(run.Merged());
  // A single header and a single font table show that the copies form one RTF document, not two
  // complete ones placed end to end.
  EXPECT_EQ(rtf.count("\\fonttbl"), 1);
  EXPECT_EQ(rtf.count("\\rtf1"), 1);
  QTextDocument back;
  ASSERT_TRUE(RtfToDocument(rtf, back));
  EXPECT_EQ(back.toPlainText(), expected);
  // Blocks 0 to 2 are the first copy's two lines and the empty line after them, so block 3 is the
  // second copy's greeting.
  QTextCursor second(back.findBlockByNumber(3));
  // charFormat describes the character before the cursor, so the cursor first steps over one
  // letter.
  second.movePosition(QTextCursor::Right);
  EXPECT_EQ(second.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(BlankRun, PrintModeLaysEveryCopyOnAPageOfItsOwn)
{
  TBlankRun run(blank, records, nullptr, fixed);
  run.Run(true, false, false);
  ASSERT_TRUE(run.HasPages());
  ASSERT_EQ(run.Pages().pageCount(), 2);
  EXPECT_TRUE(run.Merged().isEmpty());
  for (int page = 0; page < 2; ++page) {
    QStringList texts;
    bool boldName = false;
    for (const QorPageOp& op : run.Pages().pages[page].texts()) {
      texts << op.text;
      // Page 0 belongs to Ана and page 1 to Борис. The value put in for {Name} has to keep the
      // bold 14 point format of the placeholder it replaces.
      if (op.text.contains(page == 0 ? QStringLiteral("Ана") : QStringLiteral("Борис")))
        boldName = op.font().bold && op.font().size == 14;
      EXPECT_GE(op.x, 5.0);
    }
    EXPECT_TRUE(boldName) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.join(QLatin1Char(' ')).contains(QStringLiteral("Поздрави")));
  }
}

TEST_F(BlankRun, OneRecordIsFilledOnceAndAnEmptyDataSetNotAtAll)
{
  // Removes Борис, which leaves one record; the second deletion below empties the data set.
  records.last();
  records.deleteRecord();
  TBlankRun run(blank, records, nullptr, fixed);
  run.Run(false, true, false);
  EXPECT_EQ(run.FilledCount(), 1);
  EXPECT_EQ(run.Merged().toPlainText(), QStringLiteral("Уважаема Ана,\nПоздрави\n"));
  records.first();
  records.deleteRecord();
  // A new run is built for the empty data set. Its merged document has to be empty, not one copy
  // of the blank with the placeholder left in.
  TBlankRun none(blank, records, nullptr, fixed);
  none.Run(false, true, false);
  EXPECT_EQ(none.FilledCount(), 0);
  EXPECT_TRUE(none.Merged().isEmpty());
}

TEST_F(BlankRun, TheOutputFileIsRtfOrTrimmedPlainTextByItsExtension)
{
  TBlankRun run(blank, records, nullptr, fixed);
  run.Run(false, true, false);
  // The folders a and b are not created here, so the write has to make them. The second name shows
  // that the case of the extension does not matter.
  for (const char* name : {"/a/out.rtf", "/b/OUT.Rtf"}) {
    const QString file = folder + QString::fromUtf8(name);
    ASSERT_TRUE(WriteFilledBlank(run.Merged(), file, false)) << name;
    const QByteArray bytes = read(file);
    EXPECT_TRUE(LooksLikeRtf(bytes)) << name;
    QTextDocument back;
    ASSERT_TRUE(RtfToDocument(bytes, back));
    EXPECT_EQ(back.firstBlock().text(), QStringLiteral("Уважаема Ана,")) << name;
  }
  const QString text = folder + QStringLiteral("/out.txt");
  ASSERT_TRUE(WriteFilledBlank(run.Merged(), text, false));
  // Plain text gets CRLF line ends and Windows-1251 bytes, and the line break that ends the merged
  // text is trimmed.
  EXPECT_EQ(read(text),
            WideStringToString(QStringLiteral("Уважаема Ана,\r\nПоздрави\r\n\r\nУважаема Борис,\r\nПоздрави"), 1251));
}

TEST_F(BlankRun, AnExistingFileIsReplacedOnlyAfterYes)
{
  TBlankRun run(blank, records, nullptr, fixed);
  run.Run(false, true, false);
  const QString file = folder + QStringLiteral("/kept.txt");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  // The answer has to be waiting before the call, since the question is asked inside it. After No
  // the old content stays and the result is false.
  ScriptedAnswers::push(mrNo);
  EXPECT_FALSE(WriteFilledBlank(run.Merged(), file, true));
  EXPECT_EQ(read(file), QByteArray("old"));
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{QStringLiteral("Файлът \"%1\" съществува! Да бъде ли презаписан?").arg(file)});
  ScriptedAnswers::push(mrYes);
  EXPECT_TRUE(WriteFilledBlank(run.Merged(), file, true));
  EXPECT_TRUE(read(file).startsWith(WideStringToString(QStringLiteral("Уважаема Ана,\r\n"), 1251)));
}

TEST_F(BlankRun, AFolderThatCannotBeMadeStopsTheWrite)
{
  // A plain file stands where a folder is needed, so no folder can be made below it.
  const QString blocker = folder + QStringLiteral("/file");
  {
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  TBlankRun run(blank, records, nullptr, fixed);
  run.Run(false, true, false);
  try {
    WriteFilledBlank(run.Merged(), blocker + QStringLiteral("/sub/out.rtf"), false);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Директорията \""))) << e.what();
  }
}

TEST_F(BlankRun, TheFixedValuesAreTheFirmTodayAndThePeriod)
{
  // The order matches the indexes of InsertFixedPlaceholder in the editor: firm, today, period
  // start, period end, rows per page, parameters. Index 4 has no value of its own and stays empty;
  // index 1 is not compared because it changes with the day.
  const QStringList values = BlankFixedValues(QStringLiteral("Алфа"), 45000, 45030, QStringLiteral("П"));
  ASSERT_EQ(values.size(), 6);
  EXPECT_EQ(values[0], QStringLiteral("Алфа"));
  EXPECT_EQ(values[2], QStringLiteral("15.03.2023"));
  EXPECT_EQ(values[3], QStringLiteral("14.04.2023"));
  EXPECT_TRUE(values[4].isEmpty());
  EXPECT_EQ(values[5], QStringLiteral("П"));
}

// "Запис в текстов файл" of the blank's preview writes the same bytes as
// the printed report's preview: Windows-1251, the report library's one rule.
TEST_F(BlankRun, TheBlanksPreviewSavesItsTextInWindows1251)
{
  QorPageCanvas canvas;
  canvas.setY(20);
  canvas.printLeft(QStringLiteral("Уважаема Ана,"), 20);
  const QorPageDocument pages = canvas.document();
  const QString saved = TestSupport::newTempFolder(QStringLiteral("blankpreview")) + QStringLiteral("/blank.txt");
  // Supplies the file name in place of the chooser. The lambda refers to a local variable, so it
  // has to be taken out again before this test returns.
  SetReportTextNameChooser([&saved](QWidget*, const QString&) { return saved; });
  bool written = false;
  ModalDriver::PlatformLimitWarningsAllowed platform;
  // Registered before the pages are shown, because that call returns only after the preview is
  // closed. A failed ASSERT in here leaves just the lambda, so the test itself checks written
  // afterwards.
  ModalDriver::onNextModal([&](QWidget* w) {
    QPointer<TReportPreview> preview = qobject_cast<TReportPreview*>(w);
    ASSERT_FALSE(preview.isNull());
    written = preview->SaveAsText();
    preview->reject();
  });
  ShowFilledBlankPages(pages, nullptr);
  SetReportTextNameChooser({});
  ASSERT_TRUE(written);
  QFile f(saved);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_EQ(bytes, WideStringToString(ReportPagesAsText(pages), 1251));
  EXPECT_TRUE(bytes.contains("\xd3\xe2\xe0\xe6\xe0\xe5\xec\xe0")); // "Уважаема" in Windows-1251
}

// The period's dates are the days as stored, in any local zone: also a day
// the local clock skips whole (Samoa went from 29.12.2011 to 31.12.2011).
TEST(BlankPeriod, ThePeriodIsTheStoredDays)
{
  // Remembers whether TZ was set at all, since qgetenv alone cannot tell an unset variable from an
  // empty one.
  const bool had = qEnvironmentVariableIsSet("TZ");
  const QByteArray saved = qgetenv("TZ");
  qputenv("TZ", "Pacific/Apia");
  tzset();
  // Counts days between calendar dates without any clock time, which gives 40907 for 30.12.2011.
  const double skipped = double(QDate(1899, 12, 30).daysTo(QDate(2011, 12, 30)));
  const QStringList values = BlankFixedValues(QStringLiteral("Алфа"), skipped, skipped + 1, QString());
  // The zone is restored before the checks, so a failing ASSERT cannot leave the later tests in
  // the Apia zone.
  if (had)
    qputenv("TZ", saved);
  else
    qunsetenv("TZ");
  tzset();
  ASSERT_EQ(values.size(), 6);
  EXPECT_EQ(values.at(2), QStringLiteral("30.12.2011"));
  EXPECT_EQ(values.at(3), QStringLiteral("31.12.2011"));
}

} // namespace BlankRunTest
