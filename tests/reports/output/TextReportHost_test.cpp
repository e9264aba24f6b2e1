/*
 * Checks how the lines of a text report become pages, a PDF, a saved text file and a DOS print
 * job. ReportPageSetup supplies font, paper and margins, Tps1t lays its lines out on pages with
 * it, and MakePreview() wraps the result in a window that can save or print. The fixture swaps the
 * command runner for one that records, so nothing is sent to a printer. Runner, name chooser,
 * DosPrint and quiet mode are global state, set before the preview acts and put back afterwards.
 */
#include "DosView.h"
#include "GlobalUFiles.h"
#include "GlobalUText.h"
#include "GlobalVariablesU.h"
#include "ObjRefU.h"
#include "QorPageRender.h"
#include "ReportCallContext.h"
#include "ReportPreview.h"
#include "ReportTextHelpers.h"
#include "TestSupport.h"
#include "TextReportHost.h"

#include <QFile>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

namespace TextReportHostTest {

TEST(ReportPageSetup, DefaultsAndLimitsFromTheTunes)
{
  // The margins that stand in for missing or refused values depend on the orientation: with 1 they
  // are top 8, bottom 20, left 10, right 10, and with 2 top 10, bottom 10, left 8, right 20. A
  // bottom of 60 is accepted and 61 is not; 51 is too much for top and left. Orientation 5 and
  // paper 4 fall back to 2.
  struct Case {
    QList<std::pair<QString, int>> keys;
    ReportPageSetup expected;
  } cases[] = {
      {{}, {8, 2, 2, 10, 10, 8, 20}},
      {{{QStringLiteral("or"), 1}, {QStringLiteral("b"), 61}}, {8, 1, 2, 8, 20, 10, 10}},
      {{{QStringLiteral("or"), 1}, {QStringLiteral("b"), 60}, {QStringLiteral("t"), 51}}, {8, 1, 2, 8, 60, 10, 10}},
      {{{QStringLiteral("r"), 60}, {QStringLiteral("l"), 51}, {QStringLiteral("pap"), 3}}, {8, 2, 3, 10, 10, 8, 60}},
      {{{QStringLiteral("pap"), 4}, {QStringLiteral("or"), 5}, {QStringLiteral("fonts"), 10}}, {10, 2, 2, 10, 10, 8, 20}},
      {{{QStringLiteral("t"), -5}}, {8, 2, 2, 10, 10, 8, 20}},
  };
  for (const Case& c : cases) {
    TSprTunes tunes;
    for (const auto& [key, value] : c.keys)
      tunes.SetValue(key, value);
    const ReportPageSetup s = ReportPageSetup::FromTunes(tunes);
    // Spells out the order of the numbers in the lists, so that a failure prints them in a
    // readable form.
    const auto values = [](const ReportPageSetup& p) {
      return QList<int>{p.fontSize, p.orientation, p.paper, p.top, p.bottom, p.left, p.right};
    };
    EXPECT_EQ(values(s), values(c.expected)) << tunes.Tunes.join(QLatin1Char(' ')).toStdString();
  }
  // The definition's setup: a font of 6 or less is 8, zeros stay, limits by orientation.
  const ReportPageSetup d = ReportPageSetup::FromDefinition(6, 1, 0, 0, 61, 51, 5);
  EXPECT_EQ((QList<int>{d.fontSize, d.orientation, d.paper, d.top, d.bottom, d.left, d.right}),
            (QList<int>{8, 1, 2, 0, 20, 10, 5}));
}

TEST(ReportPageSetup, LineHeightAtNinetySixPixelsPerInch)
{
  // The height is 2.125 pixels for each point of the font: 8 points give 17 pixels, which is 17 *
  // 25.4 / 96 = 4.5 mm.
  ReportPageSetup s;
  EXPECT_EQ(s.lineHeightPixels(), 17);
  EXPECT_NEAR(s.lineHeightMm(), 4.5, 0.01);
  s.fontSize = 10;
  EXPECT_EQ(s.lineHeightPixels(), 21); // 21.25
}

class PrintedReport : public ::testing::Test {
protected:
  void SetUp() override
  {
    folder_ = TestSupport::newTempFolder(QStringLiteral("printed"));
    // The runner notes the command line and returns result as it is at the time of the call, so a
    // test can turn to failure halfway through.
    SetCommandRunner([this](const QString& program, const QStringList& args) {
      runs << program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
      return result;
    });
    SetDosPrintCommandSetting(QString());
    // In quiet mode the text of a failure can be read from QuietProcessingMessage, with no window
    // to answer.
    QuietProcessing = true;
    QuietProcessingMessage.clear();
  }
  void TearDown() override
  {
    // The runner captures this fixture and must not be called after it is gone.
    SetCommandRunner({});
    SetReportTextNameChooser({});
    CallContext().DosPrint = false;
    QuietProcessing = false;
    QuietProcessingMessage.clear();
  }
  // A file that cannot be opened reads as empty, so a missing file shows up as a failed
  // comparison.
  static QByteArray read(const QString& path)
  {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Gives count rows plus four lines of frame and title. The remainders and the padding keep a row
  // at 10 characters, like the rules: row 5 is "|AB05|  5|".
  Tps1t host(int count) const
  {
    Tps1t h;
    h.Caption = QStringLiteral("Справка за персонала");
    h.Lines << QStringLiteral("----------") << QStringLiteral("|Код |Бр |") << QStringLiteral("----------");
    for (int i = 0; i < count; ++i)
      h.Lines << QStringLiteral("|AB%1|%2|").arg(i % 100, 2, 10, QLatin1Char('0')).arg(i % 1000, 3);
    h.Lines << QStringLiteral("----------");
    return h;
  }
  QString folder_;
  QStringList runs;
  int result = 0;
};

TEST_F(PrintedReport, PagesInCourierWithTheSetupsMarginsAndLineHeight)
{
  // 104 lines at 42 to a page make three pages, of 42, 42 and 20 lines.
  const Tps1t h = host(100);
  const QorPageDocument doc = h.Pages();
  ASSERT_GE(doc.pageCount(), 2);
  const QorPageData& first = doc.pages[0];
  EXPECT_NEAR(first.size.width(), 297, 0.5); // A4 landscape
  EXPECT_NEAR(first.size.height(), 210, 0.5);
  // QMarginsF takes left, top, right and bottom, in that order.
  EXPECT_EQ(first.margins, QMarginsF(8, 10, 20, 10));
  const QList<QorPageOp> texts = first.texts();
  ASSERT_GE(texts.size(), 3);
  EXPECT_EQ(texts[0].text, QStringLiteral("----------"));
  EXPECT_EQ(texts[0].font().family, QStringLiteral("Courier New"));
  EXPECT_EQ(texts[0].font().size, 8);
  EXPECT_DOUBLE_EQ(texts[0].x, 8);
  // The step between lines is the rounded pixel height turned into millimetres, not the font size.
  EXPECT_NEAR(texts[1].y - texts[0].y, 17 * 25.4 / 96, 1e-9);
  // 190 mm between the margins hold 42 lines of 4.5 mm.
  EXPECT_EQ(texts.size(), 42);
  // A line is one text on its page, so equal totals show that the page breaks lose and repeat
  // nothing.
  int lines = 0;
  for (const QorPageData& p : doc.pages)
    lines += int(p.texts().size());
  EXPECT_EQ(lines, h.Lines.size());
  // An empty report is still one page.
  EXPECT_EQ(Tps1t().Pages().pageCount(), 1);
}

TEST_F(PrintedReport, PdfHoldsTheTableLines)
{
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (pdftotext.isEmpty())
    GTEST_SKIP() << "pdftotext is not installed";
  const Tps1t h = host(3);
  const QString pdf = folder_ + QStringLiteral("/report.pdf");
  ASSERT_TRUE(QorWritePdf(h.Pages(), pdf));
  QProcess p;
  p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(30000));
  // The layout mode guesses the blanks between glyphs: compare with runs of blanks made one.
  QStringList printed = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
  for (QString& line : printed)
    line = line.simplified();
  printed.removeAll(QString());
  QStringList expected = h.Lines;
  for (QString& line : expected)
    line = line.simplified();
  // The comparison stops at the expected number of lines, so output after them does not matter.
  EXPECT_EQ(printed.mid(0, expected.size()), expected);
}

// A table wider than the page (57 columns, 700 characters a line, as a
// declaration grid gives) loses no column: the columns go on in strips on
// the following pages, every value is printed once, no text runs past the
// right margin, and the preview says so.
TEST_F(PrintedReport, WideLinesGoOnOnTheFollowingPagesAndThePreviewSaysSo)
{
  Tps1t h;
  h.Caption = QStringLiteral("Декларация 1");
  // A column takes 11 characters, ten and a bar, in the title as in the rows, so the bars stand
  // under each other. The whole line has 57 * 11 + 1 = 628 characters.
  const int columns = 57;
  const int rows = 60;
  QString title = QStringLiteral("|");
  for (int c = 1; c <= columns; ++c)
    title += QStringLiteral("Колона%1 |").arg(c, 3, 10, QLatin1Char('0'));
  const QString rule(title.size(), QLatin1Char('-'));
  h.Lines << QStringLiteral("Фирма Алфа ООД") << rule << title << rule;
  for (int r = 1; r <= rows; ++r) {
    QString line = QStringLiteral("|");
    // The column number has two digits so that values stay distinct: 1.01 and 1.10 belong to
    // columns 1 and 10.
    for (int c = 1; c <= columns; ++c)
      line += QStringLiteral("%1|").arg(QStringLiteral("%1.%2").arg(r).arg(c, 2, 10, QLatin1Char('0')), 10);
    h.Lines << line;
  }
  h.Lines << rule;
  ASSERT_GT(title.size(), 600);

  int across = 0;
  const QorPageDocument doc = PrintTextReport(h.Lines, h.Setup, &across);
  // 269 mm between the margins hold 158 characters of Courier New 8 pt.
  EXPECT_EQ(across, 5);
  // The number of lines divided by 42 and rounded up: 65 lines give 2 bands, and with 5 strips 10
  // pages.
  const int bands = (h.Lines.size() + 41) / 42;
  EXPECT_EQ(doc.pageCount(), bands * across);
  // Counts how often a cell's text is printed. The rules are left out by their dashes, and a cell
  // cut in two would be missing under its full value.
  QMap<QString, int> printed;
  for (const QorPageData& page : doc.pages)
    for (const QorPageOp& t : page.texts()) {
      // The small allowance covers rounding in the sum of position and measured width.
      EXPECT_LE(t.x + QorPageMetrics::textWidth(t.font(), t.text), page.size.width() - page.margins.right() + 1e-6)
          << t.text.toStdString();
      for (const QString& cell : t.text.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        if (!cell.trimmed().isEmpty() && !cell.contains(QLatin1Char('-')))
          printed[cell.trimmed()] += 1;
    }
  // Every cell whole and once: no cell is split between two strips.
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= columns; ++c) {
      const QString value = QStringLiteral("%1.%2").arg(r).arg(c, 2, 10, QLatin1Char('0'));
      EXPECT_EQ(printed.value(value), 1) << value.toStdString();
    }
  for (int c = 1; c <= columns; ++c)
    EXPECT_EQ(printed.value(QStringLiteral("Колона%1").arg(c, 3, 10, QLatin1Char('0'))), 1) << c;
  // The second page goes on with the columns of the first page's lines.
  EXPECT_EQ(doc.pages[1].texts().size(), doc.pages[0].texts().size() - 1) << "the firm line fits on the first strip";

  auto preview = h.MakePreview();
  EXPECT_EQ(preview->pageCount(), doc.pageCount());
  auto* note = preview->findChild<QLabel*>(QStringLiteral("WideLinesNote"));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text(), WideLinesNote(5));
  EXPECT_TRUE(note->text().contains(QStringLiteral("5 страници по ширина")));

  // A report that fits has one page across and no note.
  auto narrow = host(3).MakePreview();
  EXPECT_EQ(narrow->findChild<QLabel*>(QStringLiteral("WideLinesNote")), nullptr);
}

// The PDF of a wide report holds every column's values (as pdftotext reads them).
TEST_F(PrintedReport, PdfOfAWideReportHoldsEveryColumn)
{
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (pdftotext.isEmpty())
    GTEST_SKIP() << "pdftotext is not installed";
  QStringList lines;
  QString line = QStringLiteral("|");
  for (int c = 1; c <= 57; ++c)
    line += QStringLiteral("%1|").arg(QStringLiteral("S%1").arg(c * 111), 11);
  lines << line;
  const QString pdf = folder_ + QStringLiteral("/wide.pdf");
  // The count of pages across may be left out when the caller does not need it.
  ASSERT_TRUE(QorWritePdf(PrintTextReport(lines, ReportPageSetup()), pdf));
  QProcess p;
  p.start(pdftotext, {pdf, QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  for (int c = 1; c <= 57; ++c)
    EXPECT_TRUE(text.contains(QStringLiteral("S%1").arg(c * 111))) << c;
}

TEST_F(PrintedReport, SavedTextIsExactlyTheLines)
{
  const Tps1t h = host(3);
  auto preview = h.MakePreview();
  EXPECT_EQ(preview->windowTitle(), QStringLiteral("Подготовка на документ за печат"));
  const QString saved = folder_ + QStringLiteral("/saved.txt");
  SetReportTextNameChooser([&saved](QWidget*, const QString&) { return saved; });
  ASSERT_TRUE(preview->SaveAsText());
  // The last line ends with a line break too, and the letters are in Windows-1251.
  EXPECT_EQ(read(saved), WideStringToString(h.Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), 1251));
  // Spelling out the bytes checks the encoding without the conversion function used above.
  EXPECT_TRUE(read(saved).contains("|\xca\xee\xe4 |\xc1\xf0 |\r\n")); // "|Код |Бр |" in Windows-1251
}

TEST_F(PrintedReport, DosPrintClosesThePreviewByItself)
{
  // Set before the preview is made, so that the preview starts out as a DOS print.
  CallContext().DosPrint = true;
  const Tps1t h = host(3);
  auto preview = h.MakePreview();
  // A short interval keeps the test from waiting for the usual delay before the window acts.
  preview->Timer1->setInterval(10);
  // The zero timer fires once exec() runs its event loop. exec() then has to return by itself,
  // since nothing here closes the window.
  QTimer::singleShot(0, preview.get(), [&preview] { preview->show(); });
  EXPECT_EQ(preview->exec(), int(QDialog::Rejected));
  const QString dos = DosPrintFolder() + QStringLiteral("/dos.txt");
  // The whole list is compared, so a second print of the same report would fail here.
  EXPECT_EQ(runs, QStringList{QStringLiteral("lp ") + dos});
  EXPECT_EQ(read(dos), WinToDosLetters(h.Text()));

  // A command that cannot start is reported.
  result = -1;
  auto again = h.MakePreview();
  EXPECT_FALSE(again->DosView());
  EXPECT_TRUE(QuietProcessingMessage.contains(
      QStringLiteral("Командата за печат в DOS режим \"lp\" не може да бъде стартирана!")));
}

} // namespace TextReportHostTest
