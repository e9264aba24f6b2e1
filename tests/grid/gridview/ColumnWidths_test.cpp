/*
 * Checks how the grid works out column widths: sharing the client width, fitting to data or title,
 * hiding columns that hold nothing, and passing widths to a memory table as character counts. A
 * test wraps a small dataset in a GridWindow, calls the grid and compares the result with widths
 * it computes itself from proportions or font metrics. Questions the grid asks are answered from
 * the ScriptedAnswers queue, so an answer must be pushed before the call that asks.
 */
#include "../qordbgrid/GridFixture.h"
#include "ModalDriver.h"

#include <QHeaderView>

using namespace GridTest;

namespace {


GridColumn column(const QString& fieldName)
{
  GridColumn c;
  c.fieldName = fieldName;
  return c;
}

class ColumnWidths : public ::testing::Test {
protected:
  // Answers left unused by a test are dropped here, or they would answer a question in a later
  // one.
  void TearDown() override { ScriptedAnswers::clear(); }
  ModalDriver::PlatformLimitWarningsAllowed platform_;
};

struct FitCase {
  const char* name;
  std::vector<int> widths;
  bool indicator;
};

class FitToClient : public ::testing::TestWithParam<FitCase> {
protected:
  ModalDriver::PlatformLimitWarningsAllowed platform_;
};

TEST_P(FitToClient, KeepsProportionsAndTheLastColumnTakesTheRest)
{
  const FitCase& c = GetParam();
  auto ds = memTable(3);
  GridWindow w(ds.get());
  std::vector<GridColumn> cols;
  for (const char* name : {"ID", "A", "B", "C"})
    cols.push_back(column(QString::fromLatin1(name)));
  // Four fields are prepared and the case's widths decide how many stay: ZeroSum has two widths
  // and keeps ID and A.
  cols.resize(c.widths.size());
  w.grid->SetColumns(cols);
  auto opts = w.grid->QorOptions();
  w.grid->SetQorOptions(c.indicator ? opts | QorOpt(udgIndicator) : opts & ~QorOpt(udgIndicator));
  QCoreApplication::processEvents();
  int sum = 0;
  for (int i = 0; i < int(c.widths.size()); ++i) {
    w.grid->setColumnWidth(i, c.widths[std::size_t(i)]);
    sum += c.widths[std::size_t(i)];
  }
  const int n = int(c.widths.size());
  // The viewport doesn't include the vertical header, so its width is added back when the
  // indicator is on.
  const int client = w.grid->viewport()->width() + (c.indicator ? w.grid->verticalHeader()->width() : 0);
  // One pixel per column is set aside, and with the indicator also its width plus one. Three
  // columns with the indicator get client - 3 - (IndicatorColWidth() + 1) to share.
  const int room = client - n - (c.indicator ? w.grid->IndicatorColWidth() + 1 : 0);
  w.grid->FitColumnsToClientWidth();
  int total = 0;
  for (int i = 0; i < n; ++i)
    total += w.grid->columnWidth(i);
  // Nothing can be shared in proportion to a zero sum. The early return also keeps sum from being
  // a divisor below.
  if (sum == 0) {
    EXPECT_EQ(total, 0) << "a zero sum leaves the widths as they are";
    return;
  }
  EXPECT_EQ(total, room);
  // The last column is left out because it takes the rounding remainder. With 50, 100, 150 and a
  // room of 601, the first two should come near 100.17 and 200.33, within a pixel whichever way
  // they are rounded.
  for (int i = 0; i + 1 < n; ++i) {
    const double expected = double(c.widths[std::size_t(i)]) * room / sum;
    EXPECT_LE(std::abs(w.grid->columnWidth(i) - expected), 1.0) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FitToClient,
                         ::testing::Values(FitCase{"ThreeWithIndicator", {50, 100, 150}, true},
                                           FitCase{"ThreeWithoutIndicator", {50, 100, 150}, false},
                                           FitCase{"FourEqual", {10, 10, 10, 10}, true},
                                           FitCase{"ZeroSum", {0, 0}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GridDisplayFormat, MeasuresFloatsWithTheFormatsDecimals)
{
  struct Case {
    double value;
    const char* format;
    const char* text;
  };
  // The second case expects no thousands separator although its format has a comma, and an empty
  // format leaves the number's own decimals.
  for (const Case& c : {Case{1234.5, "0.00", "1234.50"}, Case{1234.5, "#,##0.000", "1234.500"},
                        Case{2.25, "", "2.25"}, Case{-0.5, "0.0", "-0.5"}}) {
    QString text;
    TQorDBGrid::LDisplayFormat(c.value, QString::fromLatin1(c.format), text);
    EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.format;
  }
}

TEST_F(ColumnWidths, BestFitsAddFivePixelsAndTheTitleFitTheSortRoom)
{
  auto ds = std::make_unique<MemDataSet>();
  ds->addField(QStringLiteral("Name"), FieldType::WideString, 40);
  Field* amount = ds->addField(QStringLiteral("Amount"), FieldType::Float);
  amount->displayFormat = QStringLiteral("0.000");
  ds->open();
  const QStringList names{QStringLiteral("Иван"), QStringLiteral("Мария Петрова"), QStringLiteral("Ана")};
  for (int i = 0; i < names.size(); ++i) {
    ds->append();
    ds->fieldByName(QStringLiteral("Name"))->setAsString(names[i]);
    amount->setAsFloat(i == 1 ? 1.5 : 12.25);
    ds->post();
  }
  // Starting on the middle row shows a real return: a scan that ended on the first or last row
  // would fail the recNo check below.
  ds->setRecNo(2);
  GridWindow w(ds.get());
  const QFontMetrics fm(w.grid->font());
  int widest = 1;
  for (const QString& n : names)
    widest = std::max(widest, fm.horizontalAdvance(n));
  EXPECT_EQ(w.grid->BestFitColumnData(0), widest + 5);
  EXPECT_EQ(w.grid->BestFitColumnData(1), std::max(fm.horizontalAdvance(QStringLiteral("1.500")),
                                                   fm.horizontalAdvance(QStringLiteral("12.250"))) + 5)
      << "a float is measured with the display format's three decimals";
  EXPECT_EQ(ds->recNo(), 2) << "the scan returns to the row it started on";
  // There are only columns 0 and 1, so an index past the end must give 0.
  EXPECT_EQ(w.grid->BestFitColumnData(7), 0);
  const QFontMetrics tm(w.grid->horizontalHeader()->font());
  EXPECT_EQ(w.grid->BestFitColumnTitle(1), tm.horizontalAdvance(QStringLiteral("Amount")) + 5);
  w.grid->AddSortColumn(QStringLiteral("Amount"), false);
  w.grid->ApplySort();
  // A sorted column's title needs the sort entry's Displace plus 17 pixels, in place of the 5 it
  // needed before sorting.
  EXPECT_EQ(w.grid->BestFitColumnTitle(1),
            tm.horizontalAdvance(QStringLiteral("Amount")) + w.grid->SortList().front().Displace + 17);
  // Kind 2 takes the larger; other kinds do nothing.
  w.grid->BestFitColumn(0, 2);
  EXPECT_EQ(w.grid->columnWidth(0), std::max(widest + 5, w.grid->BestFitColumnTitle(0)));
  // Kind 5 must leave this width alone, and the double click further down must then replace it.
  w.grid->setColumnWidth(0, 33);
  w.grid->BestFitColumn(0, 5);
  EXPECT_EQ(w.grid->columnWidth(0), 33);
  // A double click on a column's border fits it by data.
  emit w.grid->horizontalHeader()->sectionHandleDoubleClicked(0);
  EXPECT_EQ(w.grid->columnWidth(0), widest + 5);
}

// A table with one column of each kind of emptiness.
std::unique_ptr<MemDataSet> emptinessTable()
{
  auto ds = std::make_unique<MemDataSet>();
  ds->addField(QStringLiteral("ID"), FieldType::Integer);
  ds->addField(QStringLiteral("Blank"), FieldType::WideString, 10);
  ds->addField(QStringLiteral("Zero"), FieldType::Integer);
  ds->addField(QStringLiteral("NullFloat"), FieldType::Float);
  ds->addField(QStringLiteral("FalseFlag"), FieldType::Boolean);
  ds->addField(QStringLiteral("ZeroDate"), FieldType::Date);
  ds->addField(QStringLiteral("Text"), FieldType::String, 10);
  ds->open();
  for (int i = 1; i <= 3; ++i) {
    ds->append();
    ds->fieldByName(QStringLiteral("ID"))->setAsInteger(i);
    ds->fieldByName(QStringLiteral("Blank"))->setAsString(QStringLiteral("  "));
    ds->fieldByName(QStringLiteral("Zero"))->setAsInteger(0);
    ds->fieldByName(QStringLiteral("FalseFlag"))->setAsBoolean(false);
    ds->fieldByName(QStringLiteral("ZeroDate"))->setAsFloat(0);
    // Text is filled in the third row only, so a scan that looked at fewer rows would take the
    // column for empty. NullFloat isn't set in any row and stays null.
    ds->fieldByName(QStringLiteral("Text"))->setAsString(i == 3 ? QStringLiteral("x") : QString());
    ds->post();
  }
  ds->first();
  return ds;
}

TEST_F(ColumnWidths, HideEmptyColumnsKeepsValuesBooleansAndTheWidthsOfTheRest)
{
  auto ds = emptinessTable();
  GridWindow w(ds.get());
  // Text is column 6 here and column 2 once four columns are hidden, so the width has to follow
  // the field and not the position.
  w.grid->setColumnWidth(6, 61);
  ScriptedAnswers::push(mrYes);
  w.grid->HideEmptyColumns();
  EXPECT_EQ(ColumnFieldNames(*w.grid), (QStringList{"ID", "FalseFlag", "Text"}));
  EXPECT_EQ(w.grid->columnWidth(2), 61);
  EXPECT_EQ(ds->recNo(), 1);
}

TEST_F(ColumnWidths, HideEmptyColumnsKeepsOneColumnAndAsksNothingForOne)
{
  auto ds = emptinessTable();
  GridWindow w(ds.get());
  // All three columns count as empty by the test above, yet one has to remain.
  w.grid->SetColumns({column(QStringLiteral("Blank")), column(QStringLiteral("Zero")),
                      column(QStringLiteral("NullFloat"))});
  ScriptedAnswers::push(mrYes);
  w.grid->HideEmptyColumns();
  EXPECT_EQ(w.grid->ColumnCount(), 1);
  // One column: no question, nothing changes.
  ScriptedAnswers::push(mrYes);
  w.grid->HideEmptyColumns();
  // The answer pushed last is still in the queue, which shows that no question was asked.
  EXPECT_TRUE(ScriptedAnswers::hasAnswer());
  EXPECT_EQ(w.grid->ColumnCount(), 1);
}

TEST_F(ColumnWidths, MemoryTableWidthsFollowTheColumnWidthsInCharacters)
{
  auto ds = memTable(2);
  GridWindow w(ds.get());
  const int c = QFontMetrics(w.grid->font()).horizontalAdvance(QLatin1Char('0'));
  w.grid->setColumnWidth(1, 10 * c + 3); // A
  // With c = 7 this is 28 + 3 + 3 + 1 = 35 pixels. Less the 3 extra pixels that leaves 32, or 4.57
  // characters, which rounds to 5.
  w.grid->setColumnWidth(2, 4 * c + 3 + c / 2 + 1); // B: rounds up
  MemDataSet mem;
  mem.addField(QStringLiteral("A"), FieldType::String, 20);
  mem.addField(QStringLiteral("B"), FieldType::String, 20);
  // The grid has no column for this field, so its display width must stay 7.
  mem.addField(QStringLiteral("Other"), FieldType::String, 20)->setDisplayWidth(7);
  w.grid->CalcFieldWidthMemTable(mem);
  EXPECT_EQ(mem.fieldByName(QStringLiteral("A"))->displayWidth(), 10);
  EXPECT_EQ(mem.fieldByName(QStringLiteral("B"))->displayWidth(), 5);
  EXPECT_EQ(mem.fieldByName(QStringLiteral("Other"))->displayWidth(), 7);
}

} // namespace
