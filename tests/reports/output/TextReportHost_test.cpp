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
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

namespace TextReportHostTest {

TEST(ReportPageSetup, DefaultsAndLimitsFromTheTunes)
{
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
    SetCommandRunner([this](const QString& program, const QStringList& args) {
      runs << program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
      return result;
    });
    SetDosPrintCommandSetting(QString());
    QuietProcessing = true;
    QuietProcessingMessage.clear();
  }
  void TearDown() override
  {
    SetCommandRunner({});
    SetReportTextNameChooser({});
    CallContext().DosPrint = false;
    QuietProcessing = false;
    QuietProcessingMessage.clear();
  }
  static QByteArray read(const QString& path)
  {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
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
  const Tps1t h = host(100);
  const QorPageDocument doc = h.Pages();
  ASSERT_GE(doc.pageCount(), 2);
  const QorPageData& first = doc.pages[0];
  EXPECT_NEAR(first.size.width(), 297, 0.5); // A4 landscape
  EXPECT_NEAR(first.size.height(), 210, 0.5);
  EXPECT_EQ(first.margins, QMarginsF(8, 10, 20, 10));
  const QList<QorPageOp> texts = first.texts();
  ASSERT_GE(texts.size(), 3);
  EXPECT_EQ(texts[0].text, QStringLiteral("----------"));
  EXPECT_EQ(texts[0].font.family, QStringLiteral("Courier New"));
  EXPECT_EQ(texts[0].font.size, 8);
  EXPECT_DOUBLE_EQ(texts[0].x, 8);
  EXPECT_NEAR(texts[1].y - texts[0].y, 17 * 25.4 / 96, 1e-9);
  // 190 mm between the margins hold 42 lines of 4.5 mm.
  EXPECT_EQ(texts.size(), 42);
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
  EXPECT_EQ(printed.mid(0, expected.size()), expected);
}

TEST_F(PrintedReport, SavedTextIsExactlyTheLines)
{
  const Tps1t h = host(3);
  auto preview = h.MakePreview();
  EXPECT_EQ(preview->windowTitle(), QStringLiteral("Подготовка на документ за печат"));
  const QString saved = folder_ + QStringLiteral("/saved.txt");
  SetReportTextNameChooser([&saved](QWidget*, const QString&) { return saved; });
  ASSERT_TRUE(preview->SaveAsText());
  EXPECT_EQ(read(saved), WideStringToString(h.Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), 1251));
  EXPECT_TRUE(read(saved).contains("|\xca\xee\xe4 |\xc1\xf0 |\r\n")); // "|Код |Бр |" in Windows-1251
}

TEST_F(PrintedReport, DosPrintClosesThePreviewByItself)
{
  CallContext().DosPrint = true;
  const Tps1t h = host(3);
  auto preview = h.MakePreview();
  preview->Timer1->setInterval(10);
  QTimer::singleShot(0, preview.get(), [&preview] { preview->show(); });
  EXPECT_EQ(preview->exec(), int(QDialog::Rejected));
  const QString dos = DosPrintFolder() + QStringLiteral("/dos.txt");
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
