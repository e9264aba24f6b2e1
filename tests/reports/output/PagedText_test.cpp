/*
 * Checks the cutting of a text report into pages with a fixed number of lines. MakeFormattedText
 * takes a data set, a top and a bottom text and PagedTextSettings, and fills a list of lines that
 * is compared with pages counted by hand; MakeFormatExit reaches the same result with the settings
 * as separate arguments. Without formatExit the result is the plain text table. The stop flag
 * behind SetReportStopped outlives a single report, so the fixture clears it before and after each
 * test. The page number line and the reading of the tunes are tested alone at the end.
 */
#include "MemDataSet.h"
#include "ObjRefU.h"
#include "PagedText.h"
#include "QorException.h"
#include "ReportProgress.h"
#include "ReportTextTable.h"
#include "VaziruvLibraryExports.h"

#include <gtest/gtest.h>

namespace PagedTextTest {

// One text field "N" (width 3, label "Н") and an optional float "S" (width
// 6, format "0.00", summed) over records 1..count; with totals the last
// record holds the totals.
class Paged : public ::testing::Test {
protected:
  void SetUp() override { SetReportStopped(false); }
  void TearDown() override { SetReportStopped(false); }
  // S is i × step + extra: with step 1 and extra 0.004, record 3 holds 3.004 and is shown as 3.00.
  // To be called once in a test, since it also adds the fields and opens the data set.
  void build(int count, bool withSum = false, double step = 1, double extra = 0)
  {
    Field* n = d_.addField(QStringLiteral("N"), FieldType::String, 10);
    n->setDisplayWidth(3);
    n->setDisplayLabel(QStringLiteral("Н"));
    if (withSum) {
      Field* s = d_.addField(QStringLiteral("S"), FieldType::Float);
      s->setDisplayWidth(6);
      s->displayFormat = QStringLiteral("0.00");
      s->tag = -1;
    }
    d_.open();
    for (int i = 1; i <= count; ++i) {
      d_.append();
      d_.field(0)->setAsString(QString::number(i));
      if (withSum)
        d_.field(1)->setAsFloat(i * step + extra);
      d_.post();
    }
  }
  static QString rec(int i) { return QStringLiteral("|%1|").arg(i, -3); }
  MemDataSet d_;
  QStringList lines_;
  PagedTextSettings s_;
};

TEST_F(Paged, CutsRecordsIntoPagesWithHeadsAndFeet)
{
  build(30);
  s_.formatExit = true;
  s_.rowCount = 20;
  SetReportStopped(true); // left from an earlier job
  // The stop flag set just before has to be cleared when the job starts, or the list would end
  // early instead of holding all 30 records.
  MakeFormattedText(lines_, d_, {}, {}, s_);
  const QString rule(5, QLatin1Char('-'));
  // Three lines of head, 16 records and a closing rule make the first 20 lines. The second page
  // opens with a rule alone, without repeating the column labels, and holds the other 14.
  QStringList expected{rule, QStringLiteral("|Н  |"), rule};
  for (int i = 1; i <= 16; ++i)
    expected << rec(i);
  expected << rule << rule;
  for (int i = 17; i <= 30; ++i)
    expected << rec(i);
  expected << rule;
  EXPECT_EQ(lines_, expected);
  // The data set is handed back on its first record and with its controls enabled again.
  EXPECT_EQ(d_.recNo(), 1);
  EXPECT_FALSE(d_.controlsDisabled());
}

TEST_F(Paged, MiddlePagesPageLinesAndRunningSums)
{
  // S = i + 0.004: each addition is rounded to 0.01, so the sums stay whole.
  build(12, true, 1, 0.004);
  s_.formatExit = true;
  s_.rowCount = 10;
  s_.sumRed = true;
  s_.beginSumRed = true;
  s_.totals = true; // record 12 is the totals line
  s_.endPages = true;
  s_.endFromPages = true;
  s_.endPagesAlign = 2;
  MakeFormattedText(lines_, d_, {}, {}, s_);
  const QString rule(12, QLatin1Char('-'));
  auto row = [](int i) { return QStringLiteral("|%1|%2|").arg(i, -3).arg(QStringLiteral("%1.00").arg(i), 6); };
  auto sum = [](const QString& v) { return QStringLiteral("     %1 ").arg(v, 6); };
  // Ten lines a page: head 3, records 4, then rule, sum and page line. The second page gives two
  // lines to the sum brought forward and its rule, which leaves room for five records. The sums
  // run on: 1 + 2 + 3 + 4 = 10, then 10 + 35 = 45.
  QStringList expected{rule, QStringLiteral("|Н  |S     |"), rule, row(1), row(2), row(3), row(4), rule,
                       sum(QStringLiteral("10.00")), QStringLiteral("стр. 1 от общо 3")};
  expected << sum(QStringLiteral("10.00")) << rule;
  for (int i = 5; i <= 9; ++i)
    expected << row(i);
  expected << rule << sum(QStringLiteral("45.00")) << QStringLiteral("стр. 2 от общо 3");
  // The last page closes with record 12 as the totals line. Its own stored value, 12.00, is
  // printed there, not a sum of the records before it.
  expected << sum(QStringLiteral("45.00")) << rule << row(10) << row(11) << rule << sum(QStringLiteral("12.00"))
           << QStringLiteral("стр. 3 от общо 3");
  EXPECT_EQ(lines_, expected) << lines_.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Paged, StopEndsThePagingAfterTheCurrentPage)
{
  build(40);
  s_.formatExit = true;
  s_.rowCount = 10;
  // Sets the flag from inside the job, at the first progress report. Setting it before the call
  // would have no effect, because the start of a job clears it.
  class StopAtOnce : public ReportProgress {
  public:
    void setPercent(int) override { SetReportStopped(true); }
  } stop;
  MakeFormattedText(lines_, d_, {}, {}, s_, &stop);
  // The first page (6 records) and the page the stop came in (8 records).
  ASSERT_EQ(lines_.size(), 20);
  EXPECT_EQ(lines_[10], QString(5, QLatin1Char('-')));
  EXPECT_EQ(lines_[18], rec(14));
  EXPECT_EQ(lines_[19], QString(5, QLatin1Char('-')));
}

TEST_F(Paged, TooFewLinesFailsWithAnEmptyList)
{
  build(2);
  s_.formatExit = true;
  // The head takes three lines and the closing rule one, so four lines leave no room for a record.
  s_.rowCount = 4;
  lines_ << QStringLiteral("old");
  try {
    MakeFormattedText(lines_, d_, {}, {}, s_);
    FAIL() << "no error";
  } catch (const EQorException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Няма достатъчно редове на страница за визуализиране на справката!"));
  }
  EXPECT_TRUE(lines_.isEmpty());
}

TEST_F(Paged, ShortReportIsTheTextTableWithPageLines)
{
  build(2);
  s_.formatExit = true;
  s_.rowCount = 60;
  s_.beginPages = true;
  s_.beginFromPages = true;
  s_.beginPagesAlign = 0;
  const QStringList top{QStringLiteral("ю начало")};
  // Two records fit on one page of 60 lines, so nothing is cut. The page line stands above the top
  // text and, being wider than the five-character table, is written in full.
  MakeFormattedText(lines_, d_, top, {}, s_);
  const QString rule(5, QLatin1Char('-'));
  EXPECT_EQ(lines_, (QStringList{QStringLiteral("стр. 1 от общо 1"), QStringLiteral("ю начало"), rule,
                                 QStringLiteral("|Н  |"), rule, rec(1), rec(2), rule}));
}

TEST_F(Paged, TopTextStartingWithTheOldMarkerLetterStaysText)
{
  build(30);
  s_.formatExit = true;
  s_.rowCount = 20;
  s_.likeBegin = true;
  s_.beginPages = true;
  const QStringList top{QStringLiteral("юли"), QStringLiteral("я")};
  MakeFormattedText(lines_, d_, top, {}, s_);
  EXPECT_EQ(lines_[0], PageText(0, 1, std::nullopt, 5));
  EXPECT_EQ(lines_[1], QStringLiteral("юли"));
  EXPECT_EQ(lines_[2], QStringLiteral("я"));
  EXPECT_EQ(lines_[20], PageText(0, 2, std::nullopt, 5));
  EXPECT_EQ(lines_[21], QStringLiteral("юли"));
}

TEST_F(Paged, WithoutFormatExitIsTheTextTable)
{
  build(3);
  // The same row count makes the paged form fail; here it is ignored. The old line is replaced,
  // and 3 lines of head, 3 records and a rule give 7.
  s_.rowCount = 4;
  lines_ << QStringLiteral("old");
  MakeFormattedText(lines_, d_, {}, {}, s_);
  QStringList table;
  RenderTextTable(table, d_, nullptr, nullptr, {});
  EXPECT_EQ(lines_, table);
  EXPECT_EQ(lines_.size(), 7);
}

TEST_F(Paged, TheExportMakesThePagedText)
{
  build(30);
  QStringList out;
  const QStringList top, bottom;
  // Just the last two switches are on, and they give the closing page line and its total. The 2
  // before the switches puts that line at the right.
  MakeFormatExit(&d_, &top, &bottom, &out, 20, 0, 2, false, false, false, false, false, false, false, true, true);
  // Pages of 20 lines ending with the page line: 15 records, then the other 15.
  ASSERT_EQ(out.size(), 38);
  EXPECT_EQ(out[17], rec(15));
  EXPECT_EQ(out[19], QStringLiteral("стр. 1 от общо 2"));
  EXPECT_EQ(out[21], rec(16));
  EXPECT_EQ(out[35], rec(30));
  EXPECT_EQ(out.last(), QStringLiteral("стр. 2 от общо 2"));
}

TEST(PageText, PlacesThePageNumber)
{
  // Alignment 0 is left, 1 centred and 2 right; 3 gives an empty line. A text longer than the
  // width is not cut. When centring, the spare width is halved and rounded down: 20 - 6 = 14 and
  // 21 - 6 = 15 both give 7 blanks on each side.
  struct Case {
    int align;
    int page;
    std::optional<int> total;
    int width;
    QString expected;
  } cases[] = {
      {2, 3, std::nullopt, 12, QStringLiteral("      стр. 3")},
      {2, 3, 5, 12, QStringLiteral("стр. 3 от общо 5")},
      {1, 3, std::nullopt, 20, QStringLiteral("       стр. 3       ")},
      {1, 3, std::nullopt, 21, QStringLiteral("       стр. 3       ")},
      {0, 3, std::nullopt, 8, QStringLiteral("стр. 3  ")},
      {3, 3, std::nullopt, 8, QString()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PageText(c.align, c.page, c.total, c.width), c.expected) << c.align << " " << c.width;
}

TEST(PagedTextSettings, ReadsTheTunes)
{
  TSprTunes tunes;
  tunes.SetValue(QStringLiteral("FormatExit"), 1);
  tunes.SetValue(QStringLiteral("RowCount"), 55);
  tunes.SetValue(QStringLiteral("EndPagesAlign"), 2);
  tunes.SetValue(QStringLiteral("SumRed"), 1);
  tunes.SetValue(QStringLiteral("MRBorders"), 1);
  // Settings without a tune keep their defaults, as likeBegin shows by staying false.
  PagedTextSettings s;
  s.readTunes(tunes);
  EXPECT_TRUE(s.formatExit);
  EXPECT_EQ(s.rowCount, 55);
  EXPECT_EQ(s.endPagesAlign, 2);
  EXPECT_TRUE(s.sumRed);
  EXPECT_TRUE(s.mrBorders);
  EXPECT_FALSE(s.likeBegin);
}

} // namespace PagedTextTest
