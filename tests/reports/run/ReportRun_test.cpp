/*
 * Runs report descriptions over small in-memory sources and checks the rows, keys, totals and
 * order that reach the result table. Fixed tables of expected values cover the filter text, totals
 * row, row numbers and calculated fields. Seeded random data then compares a fast path with a
 * slower path that must give equal cells. The usual order is to add field definitions, make and
 * fill the source, add conditions, order or groups, rebuild the result table, and run. Helpers
 * from ReportFixture build the definitions and rows, and expectSameRows does most of the cell
 * comparisons between two tables.
 */
#include "QuietTest.h"
#include "ReportFixture.h"
#include "ReportRun.h"

#include <gtest/gtest.h>

#include <random>

namespace ReportRunTest {

using namespace ReportFixture;

// Kind (text), Qty (integer), Price (float), Name (text) over four rows.
class Conditions : public QuietTest {
public:
  // The rows are picked so that conditions split them: Qty equals Price in rows A and C (12 and
  // 12.0, 3 and 3.0) but not in B and b. Kind and Town each hold a value in two letter cases, and
  // two names contain a quote. RebuildResultTable comes last, when the definitions are complete.
  void SetUp() override
  {
    QuietTest::SetUp();
    addDef(d_, QStringLiteral("Kind"), 7);
    addDef(d_, QStringLiteral("Qty"), 4);
    addDef(d_, QStringLiteral("Price"), 10);
    addDef(d_, QStringLiteral("Name"), 7);
    addDef(d_, QStringLiteral("Town"), 7);
    makeSource(source_, d_);
    addDef(d_, QStringLiteral("Missing"), 7); // a definition the source lacks
    addRow(source_, {QStringLiteral("A"), 12, 12.0, QStringLiteral("o'kay"), QStringLiteral("Варна")});
    addRow(source_, {QStringLiteral("B"), 15, 1.5, QStringLiteral("ok"), QStringLiteral("Русе")});
    addRow(source_, {QStringLiteral("C"), 3, 3.0, QStringLiteral("Zab"), QStringLiteral("Шумен")});
    addRow(source_, {QStringLiteral("b"), 20, 2.0, QStringLiteral("O'K."), QStringLiteral("русе")});
    d_.RebuildResultTable();
  }
  // Adds one piece of the condition list. An empty field name leaves the condition with an
  // operator alone, which is how brackets, "not" and "or" are written. A second field name makes
  // it a comparison of two fields. The order of calls is the order of the pieces in the filter
  // text.
  void condition(const QString& field, int op, const QVariant& value = QVariant(), const QString& second = QString())
  {
    auto c = std::make_unique<TCondition>();
    c->Operator = op;
    if (!field.isEmpty())
      c->SetField(d_.Fields.FindByFieldName(field));
    c->Value = value;
    if (!second.isEmpty())
      c->SetSecondField(d_.Fields.FindByFieldName(second));
    d_.Conditions.Add(std::move(c));
  }
protected:
  QString filterText() { return TConditionsNavObjectList::BuildFilterText(d_, source_); }
  // Runs only the condition step, not the whole report, and names the surviving rows by their
  // Kind, which differs in each of the four source rows.
  QVariantList apply()
  {
    TSprRunSteps::ApplyConditions(d_, source_);
    return column(*d_.ResultTable(), QStringLiteral("Kind"));
  }
  TSprDescription d_;
  MemDataSet source_;
};

TEST_F(Conditions, PiecesJoinIntoTheFilterTextAndSelectTheRows)
{
  // One case holds a function that adds conditions to the fixture, the exact filter text they must
  // give, and the Kind of each row that must pass, in source order.
  struct Case {
    const char* name;
    std::function<void(Conditions&)> build;
    QString text;
    QStringList kinds;
  };
  const QString a = QStringLiteral("A"), b = QStringLiteral("B"), c = QStringLiteral("C"), lb = QStringLiteral("b");
  // Text comparison ignores letter case, so several cases expect a row whose case differs from the
  // value. Name like 'O''K*' takes both "o'kay" and "O'K.", and the list 'Варна','Русе' also takes
  // the town "русе". The comma at the end of the list value adds no empty item to the text.
  const Case cases[] = {
      {"or of a text and an integer",
       [](Conditions& t) {
         // Operator 1 is "=", 8 is "or" and 3 is "<". Kind = 'B' takes rows B and b, and Qty < 10
         // takes C with its 3. Row A, with 12, fails both parts.
         t.condition(QStringLiteral("Kind"), 1, QStringLiteral("B"));
         t.condition(QString(), 8);
         t.condition(QStringLiteral("Qty"), 3, QStringLiteral("10"));
       },
       QStringLiteral("Kind = 'B' or Qty < 10"),
       {b, c, lb}},
      {"like doubles quotes and turns % into *",
       [](Conditions& t) { t.condition(QStringLiteral("Name"), 12, QStringLiteral("O'K%")); },
       QStringLiteral("Name like 'O''K*'"),
       {a, lb}},
      {"has", [](Conditions& t) { t.condition(QStringLiteral("Name"), 5, QStringLiteral("ab")); },
       QStringLiteral("Name like '*ab*'"), {c}},
      {"in splits at commas",
       [](Conditions& t) { t.condition(QStringLiteral("Town"), 13, QStringLiteral("Варна,Русе,")); },
       QStringLiteral("Town in  ('Варна','Русе') "),
       {a, b, lb}},
      {"brackets, not and >=",
       [](Conditions& t) {
         // Operator 9 writes "not", 10 and 11 the brackets, and 14 ">=". Qty >= 15 holds for B
         // (15) and b (20), so its negation leaves A (12) and C (3). The value 15 itself shows
         // that the bound is included.
         t.condition(QString(), 9);
         t.condition(QString(), 10);
         t.condition(QStringLiteral("Qty"), 14, QStringLiteral("15"));
         t.condition(QString(), 11);
       },
       QStringLiteral(" not  ( Qty >= 15 ) "),
       {a, c}},
      {"field to field of two numbers",
       [](Conditions& t) { t.condition(QStringLiteral("Qty"), 4, QVariant(), QStringLiteral("Price")); },
       QStringLiteral("Qty<>Price"),
       {b, lb}},
      {"field to field of a text and a number",
       [](Conditions& t) { t.condition(QStringLiteral("Name"), 1, QVariant(), QStringLiteral("Qty")); }, QString(),
       {a, b, c, lb}},
      {"a field the source lacks, no operator, like on a number",
       [](Conditions& t) {
         // Each of these four conditions must add nothing to the text: an unknown field, operator
         // 0, "like" on an integer, and "in" without a value. With the text empty there is no
         // filter, so the four rows pass.
         t.condition(QStringLiteral("Missing"), 1, QStringLiteral("x"));
         t.condition(QStringLiteral("Kind"), 0, QStringLiteral("x"));
         t.condition(QStringLiteral("Qty"), 12, QStringLiteral("1%"));
         t.condition(QStringLiteral("Kind"), 13);
       },
       QString(),
       {a, b, c, lb}},
      {"empty", [](Conditions& t) { t.condition(QStringLiteral("Kind"), 6); }, QStringLiteral("Kind is null "), {}},
      {"a star is no prefix", [](Conditions& t) { t.condition(QStringLiteral("Kind"), 1, QStringLiteral("A*")); },
       QStringLiteral("Kind = 'A*'"), {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The fixture is set up once for the whole loop, so the pieces of the previous case have to go
    // before the next case adds its own. Otherwise the filter text would grow from case to case.
    d_.Conditions.Clear();
    d_.RebuildResultTable();
    k.build(*this);
    EXPECT_EQ(filterText(), k.text);
    QVariantList expected;
    for (const QString& s : k.kinds)
      expected << s;
    EXPECT_EQ(apply(), expected);
    // RecID counts the rows that passed, not their place in the source. For "Qty<>Price" the rows
    // B and b stand second and fourth in the source but get the keys 1 and 2. When no row passes,
    // the loop has nothing to check.
    const QVariantList keys = column(*d_.ResultTable(), QStringLiteral("RecID"));
    for (int i = 0; i < keys.size(); ++i)
      EXPECT_EQ(keys.at(i).toInt(), i + 1) << "passing rows are numbered in input order";
  }
}

TEST_F(Conditions, TwoComparisonsWithoutALogicalOperatorLeaveTheReportEmpty)
{
  // Row A satisfies both comparisons, so the empty result can't come from a filter that simply
  // matches nothing. It comes from the joined text, which has no operator between its parts and
  // doesn't parse. The step then reports a message and leaves no rows, instead of letting the
  // source through unfiltered.
  condition(QStringLiteral("Qty"), 2, QStringLiteral("10"));
  condition(QStringLiteral("Kind"), 1, QStringLiteral("A"));
  EXPECT_EQ(filterText(), QStringLiteral("Qty > 10Kind = 'A'"));
  EXPECT_TRUE(apply().isEmpty());
  EXPECT_TRUE(QuietProcessingMessage.startsWith(QStringLiteral("Неправилно съставено условие :\r")))
      << QuietProcessingMessage.toStdString();
}

TEST(ReportCopy, TextsTakeTheDefinitionsWidthLoseTrailingBlanksAndCalculatedFieldsBecomeData)
{
  TSprDescription d;
  // Only Name has a definition, so the copy gives it width 5 in place of the source's 30, while
  // Code keeps its own 8. The stored texts fit either width, so what they lose is only their
  // trailing blanks.
  addDef(d, QStringLiteral("Name"), 7)->Width = 5;
  MemDataSet source;
  source.addField(QStringLiteral("Name"), FieldType::String, 30);
  source.addField(QStringLiteral("Code"), FieldType::String, 8);
  Field* twice = source.addField(QStringLiteral("Twice"), FieldType::Integer, 0, FieldKind::Calculated);
  source.events.onCalcFields = [](DataSet& t) { t.fieldByName(QStringLiteral("Twice"))->setAsInteger(42); };
  source.open();
  addRow(source, {QStringLiteral("Ив  "), QStringLiteral("X1 ")});
  source.first();
  // Checks that the source computes 42 before the copy is made, so that a wrong value in the copy
  // further down points at the copy and not at the calculation.
  ASSERT_EQ(twice->asInteger(), 42);
  auto copy = TSprRunSteps::CopyDataSetToMemTable(source, d);
  EXPECT_EQ(copy->fieldByName(QStringLiteral("Name"))->size(), 5);
  EXPECT_EQ(copy->fieldByName(QStringLiteral("Code"))->size(), 8);
  EXPECT_EQ(copy->fieldByName(QStringLiteral("Twice"))->kind, FieldKind::Data);
  EXPECT_EQ(column(*copy, QStringLiteral("Name")), (QVariantList{QStringLiteral("Ив")}));
  EXPECT_EQ(column(*copy, QStringLiteral("Code")), (QVariantList{QStringLiteral("X1")}));
  EXPECT_EQ(column(*copy, QStringLiteral("Twice")), (QVariantList{42}));
}

// Random texts for the copies: Cyrillic and Latin, longer than a width,
// with trailing and leading blanks, empty, only blanks; nulls among them.
QVariant randomText(std::mt19937& gen)
{
  static const QString pieces[] = {QStringLiteral("Иван"), QStringLiteral("ab"), QStringLiteral(" "),
                                   QStringLiteral("Щ"), QStringLiteral("x y"), QStringLiteral("  ")};
  // About one draw in seven gives a null. Otherwise up to five pieces of at most four characters
  // are joined, so a text has 20 characters at most. The number of draws from the generator
  // depends on the path taken, so a change here alters the data that follows for a given seed.
  if (gen() % 7 == 0)
    return QVariant();
  if (gen() % 11 == 0)
    return QStringLiteral(""); // empty, not null
  QString text;
  for (int n = int(gen() % 6); n > 0; --n)
    text += pieces[gen() % std::size(pieces)];
  return text;
}

// Each cell of two tables alike: null or not, type and value.
void expectSameRows(const DataSet& a, const DataSet& b, int seed)
{
  // The ASSERT macros return from this function only, not from the test that called it. Callers
  // therefore look at HasFatalFailure afterwards and stop, or they would go on with tables already
  // known to differ. Names, types and sizes are compared before a field's cells, so a difference
  // in structure shows up first.
  ASSERT_EQ(a.fieldCount(), b.fieldCount());
  ASSERT_EQ(a.recordCount(), b.recordCount()) << "seed " << seed;
  for (int i = 0; i < a.fieldCount(); ++i) {
    const Field* fa = a.field(i);
    const Field* fb = b.field(i);
    ASSERT_EQ(fa->fieldName(), fb->fieldName());
    ASSERT_EQ(fa->dataType(), fb->dataType());
    ASSERT_EQ(fa->size(), fb->size());
    for (int r = 0; r < a.recordCount(); ++r) {
      const QVariant va = a.valueAt(r, fa);
      const QVariant vb = b.valueAt(r, fb);
      // Nullness is compared apart from the value, so a null that turned into an empty text, or
      // the reverse, is reported as just that.
      ASSERT_EQ(va.isNull(), vb.isNull()) << "seed " << seed << " field " << i << " row " << r;
      ASSERT_EQ(va, vb) << "seed " << seed << " field " << i << " row " << r;
    }
  }
}

// The copy a column at a time against the copy cell by cell, over random
// rows of plain data fields (some filtered out), texts narrowed by the
// description or not.
TEST(ReportCopy, ColumnCopyGivesWhatTheCellByCellCopyGives)
{
  for (int seed = 1; seed <= 60; ++seed) {
    // The generator depends on the seed alone, so a seed printed in a failure message gives the
    // same rows again.
    std::mt19937 gen{std::uint32_t(seed)};
    TSprDescription d;
    // Widths 3 and 4 cut many of the random texts. Town's 255 is far above the 20 characters a
    // random text can have, so that column is copied without cutting.
    addDef(d, QStringLiteral("Name"), 7)->Width = 3;
    addDef(d, QStringLiteral("Town"), 7)->Width = 255;
    addDef(d, QStringLiteral("Note"), 7)->Width = 4;
    MemDataSet source;
    source.addField(QStringLiteral("Key"), FieldType::AutoInc);
    source.addField(QStringLiteral("Name"), FieldType::String, 40);
    source.addField(QStringLiteral("Town"), FieldType::WideString, 255);
    source.addField(QStringLiteral("Note"), FieldType::WideString, 60);
    source.addField(QStringLiteral("Qty"), FieldType::Integer);
    source.addField(QStringLiteral("Big"), FieldType::LargeInt);
    source.addField(QStringLiteral("Price"), FieldType::Float);
    source.addField(QStringLiteral("Day"), FieldType::Date);
    source.addField(QStringLiteral("Done"), FieldType::Boolean);
    source.open();
    const int rows = int(gen() % 40);
    for (int r = 0; r < rows; ++r) {
      // One draw decides for the whole row: Qty, Big, Day and Done are null together, while the
      // key and Price always have a value. The values stand in a braced list, which C++ evaluates
      // from left to right, so the draws come in a fixed order.
      const bool null = gen() % 5 == 0;
      addRow(source, {int(gen() % 1000) + 1, randomText(gen), randomText(gen), randomText(gen),
                      null ? QVariant() : QVariant(int(gen() % 200) - 100),
                      null ? QVariant() : QVariant(qlonglong(gen()) << 20), double(gen() % 100000) / 100.0,
                      null ? QVariant() : QVariant(QDate(2020, 1, 1).addDays(int(gen() % 2000))),
                      null ? QVariant() : QVariant(gen() % 2 == 0)});
    }
    // Every third seed hides the rows whose Qty is zero or negative and keeps those where it is
    // null. The copies must skip the hidden rows.
    if (seed % 3 == 0) {
      source.events.onFilterRecord = [](DataSet& t) {
        const Field* qty = t.fieldByName(QStringLiteral("Qty"));
        return qty->isNull() || qty->asInteger() > 0;
      };
      source.setFiltered(true);
    }
    // A sorted source, and a cursor left anywhere: both copies take the rows
    // in the order the source shows them and leave its cursor where it was.
    if (seed % 4 == 1) {
      // ":D" marks a descending key. Seeds 1, 9, 17 and so on sort by Name and then falling Qty;
      // seeds 5, 13, 21 and so on by falling Town and then Key. Seed 9 is also divisible by three,
      // so it has both a filter and an order.
      ASSERT_TRUE(source.sortBy(seed % 8 == 1 ? QStringLiteral("Name;Qty:D") : QStringLiteral("Town:D;Key")));
    }
    source.first();
    // The check for an empty source keeps the modulo from dividing by zero, since the random
    // number of rows can be 0 and the filter can hide rows.
    if (source.recordCount() > 0)
      source.moveBy(int(gen() % std::uint32_t(source.recordCount())));
    const int recNo = source.recNo();
    // The same source goes through both copies, one after the other. The cursor is checked after
    // each, because a cursor moved by the first copy would change where the second one starts.
    auto columns = TSprRunSteps::CopyDataSetToMemTable(source, d);
    EXPECT_EQ(source.recNo(), recNo) << "seed " << seed;
    auto cells = TSprRunSteps::CopyDataSetCellByCell(source, d);
    EXPECT_EQ(source.recNo(), recNo) << "seed " << seed;
    expectSameRows(*columns, *cells, seed);
    if (::testing::Test::HasFatalFailure())
      return;
    // A row appended afterwards is numbered on from the same key.
    for (TDoublememTable* t : {columns.get(), cells.get()}) {
      t->append();
      t->post();
    }
    expectSameRows(*columns, *cells, seed);
    if (::testing::Test::HasFatalFailure())
      return;
  }
}

// Texts copied between a wide-string and a string column a column at a time
// against the same cells stored value by value, texts longer than the
// target's size among them.
TEST(ReportCopy, TextColumnsOfEitherTextTypeCopyAsTheirValues)
{
  for (int seed = 1; seed <= 40; ++seed) {
    std::mt19937 gen{std::uint32_t(seed)};
    // Even seeds copy from a wide-string column into a string column, odd seeds the other way, so
    // both directions are covered.
    const bool wideSource = seed % 2 == 0;
    MemDataSet source;
    source.addField(QStringLiteral("T"), wideSource ? FieldType::WideString : FieldType::String, 255);
    source.open();
    const int rows = 1 + int(gen() % 50);
    for (int r = 0; r < rows; ++r)
      addRow(source, {randomText(gen)});
    // A list of source row numbers that may repeat, skip rows, run in any order or be empty. With
    // picks 4, 4, 0 the target's rows 0 and 1 both take source row 4, and its row 2 takes source
    // row 0.
    std::vector<int> picks;
    for (int r = 0; r < rows; ++r)
      if (gen() % 3 != 0)
        picks.push_back(int(gen() % std::uint32_t(rows)));
    // A target size of 1 to 12 is often shorter than the random texts, which can reach 20
    // characters, so cutting is tested as well.
    const int size = 1 + int(gen() % 12);
    const FieldType targetType = wideSource ? FieldType::String : FieldType::WideString;
    TDoublememTable byColumn;
    TDoublememTable byValue;
    for (TDoublememTable* t : {&byColumn, &byValue}) {
      t->addField(QStringLiteral("T"), targetType, size);
      t->open();
      // The raw stores write into rows that already exist, so as many null rows as there are picks
      // are appended first. finishRawRows is called on each table after its last raw store and
      // before the tables are read.
      t->appendRawNulls(picks.size());
    }
    const Field* from = source.field(0);
    // Fills target rows from 0 on in a single call, taking source row picks[i] for target row i.
    // The loop below does the same cell by cell and serves as the reference.
    byColumn.storeRawColumnFrom(0, byColumn.field(0), source, picks.data(), picks.size(), from);
    for (std::size_t i = 0; i < picks.size(); ++i)
      byValue.storeRawValue(i, byValue.field(0), source.valueAt(picks[i], from));
    byColumn.finishRawRows(0);
    byValue.finishRawRows(0);
    expectSameRows(byColumn, byValue, seed);
    if (::testing::Test::HasFatalFailure())
      return;
  }
}

// Date, Name, Qty (summed), Note (hidden) with a row-number field.
class Pipeline : public ::testing::Test {
protected:
  // The input order is Б, В, А, so neither the dates nor the names are already sorted, and two
  // rows share a date to make the second sort key count. The null Qty in row В tests how the sum
  // treats nulls. The rows give no value for Nr, whose numbers come from the run.
  void SetUp() override
  {
    addDef(d_, QStringLiteral("Date"), 5);
    addDef(d_, QStringLiteral("Name"), 7);
    addDef(d_, QStringLiteral("Qty"), 4, true);
    addDef(d_, QStringLiteral("Note"), 7)->Visible = false;
    addDef(d_, QStringLiteral("Nr"), 9);
    makeSource(source_, d_);
    addRow(source_, {day(2024, 1, 2), QStringLiteral("Б"), 4, QStringLiteral("x")});
    addRow(source_, {day(2024, 1, 3), QStringLiteral("В"), QVariant(), QStringLiteral("y")});
    addRow(source_, {day(2024, 1, 2), QStringLiteral("А"), 6, QStringLiteral("z")});
    d_.RebuildResultTable();
  }
  // The first call gives the main sort key, and later calls only decide between rows that are
  // equal so far.
  void order(const QString& field, bool ascending)
  {
    auto o = std::make_unique<TOrderBy>();
    o->SetField(d_.Fields.FindByFieldName(field));
    o->Ascending = ascending;
    d_.OrderBy.Add(std::move(o));
  }
  TSprDescription d_;
  MemDataSet source_;
};

TEST_F(Pipeline, OrderTotalsHidingAndRowNumbers)
{
  order(QStringLiteral("Date"), false);
  order(QStringLiteral("Name"), true);
  // Each key ends with a semicolon, and a descending one has ":D" before it.
  EXPECT_EQ(TSprRunSteps::OrderSortText(d_), QStringLiteral("Date:D;Name;"));
  ASSERT_TRUE(TRepDog().RunDescription(d_, source_));
  const TDoublememTable& r = *d_.ResultTable();
  // In this ordered run the key field is called RecID1, while the run without an order in the next
  // test finds it as RecID. It is the first field and hidden, and its numbers follow the sorted
  // rows, with 4 for the totals row.
  EXPECT_EQ(r.field(0)->fieldName(), QStringLiteral("RecID1"));
  EXPECT_FALSE(r.field(0)->visible);
  EXPECT_EQ(column(r, QStringLiteral("RecID1")), (QVariantList{1, 2, 3, 4}));
  // The latest date puts В first; А and Б share 2 January and go by name. The fourth row holds the
  // totals: its Name is null and its Qty is 10, the sum of 6 and 4 with the null left out.
  EXPECT_EQ(column(r, QStringLiteral("Name")), (QVariantList{QStringLiteral("В"), QStringLiteral("А"), QStringLiteral("Б"), QVariant()}));
  EXPECT_EQ(column(r, QStringLiteral("Qty")), (QVariantList{QVariant(), 6, 4, 10}));
  EXPECT_TRUE(d_.HasTotals);
  EXPECT_EQ(r.fieldByName(QStringLiteral("Qty"))->tag, -3) << "the order keeps the Tags";
  EXPECT_FALSE(r.fieldByName(QStringLiteral("Note"))->visible);
  EXPECT_TRUE(r.fieldByName(QStringLiteral("Name"))->visible);
  EXPECT_EQ(column(r, QStringLiteral("Nr")), (QVariantList{1, 2, 3, QVariant()})) << "the totals row has no number";
}

TEST_F(Pipeline, NoSummedNumberGivesNoTotalsRow)
{
  // Turns off the sum for Qty, so no field is left to total, and the run must add no fourth row.
  // The result table was already built in SetUp from the old definition, so it is rebuilt. With no
  // order given, the rows stay in input order.
  d_.Fields.FindByFieldName(QStringLiteral("Qty"))->Tag = 3;
  d_.RebuildResultTable();
  ASSERT_TRUE(TRepDog().RunDescription(d_, source_));
  EXPECT_FALSE(d_.HasTotals);
  EXPECT_EQ(column(*d_.ResultTable(), QStringLiteral("RecID")), (QVariantList{1, 2, 3}));
  EXPECT_EQ(column(*d_.ResultTable(), QStringLiteral("Nr")), (QVariantList{1, 2, 3}));
}

TEST_F(Pipeline, AStepThatRaisesEndsTheRunWithFalse)
{
  auto g = std::make_unique<TGroupBy>();
  // The group owns this field reference itself, since the description's field list has no such
  // name. The run must turn the failure into a false return; an exception that escaped would fail
  // the test.
  auto missing = std::make_unique<TFieldRef>();
  missing->Name = QStringLiteral("Nowhere");
  g->SetOwnField(std::move(missing));
  d_.GroupBy.Add(std::move(g));
  EXPECT_FALSE(TRepDog().RunDescription(d_, source_));
}

TEST_F(Pipeline, ACalculatedFieldIsComputedBeforeTheConditions)
{
  // Twice isn't in the source: IsNew and the formula make the run compute it from Qty. It gives 8
  // for Б, 12 for А and nothing for В, so the condition "greater than 9" keeps А alone. The
  // definition is added after SetUp, which is why the result table is rebuilt before the run.
  TFieldRef* twice = addDef(d_, QStringLiteral("Twice"), 4);
  twice->IsNew = true;
  twice->Formula = QStringList{QStringLiteral("F.Qty.F*2")};
  auto c = std::make_unique<TCondition>();
  c->SetField(twice);
  c->Operator = 2;
  c->Value = QStringLiteral("9");
  d_.Conditions.Add(std::move(c));
  d_.RebuildResultTable();
  ASSERT_TRUE(TRepDog().RunDescription(d_, source_));
  // The second, null entry in both lists belongs to the totals row, which is there because Qty is
  // summed while Twice and Name are not.
  EXPECT_EQ(column(*d_.ResultTable(), QStringLiteral("Twice")), (QVariantList{12, QVariant()}));
  EXPECT_EQ(column(*d_.ResultTable(), QStringLiteral("Name")), (QVariantList{QStringLiteral("А"), QVariant()}));
}

// The definition editor keeps the calculated fields' table across its test
// runs: a run given a filled cache reads it instead of computing again, and
// an emptied cache is filled by the next run.
TEST_F(Pipeline, ACalculatedFieldsCacheIsReadWhileItHoldsATable)
{
  TFieldRef* twice = addDef(d_, QStringLiteral("Twice"), 4);
  twice->IsNew = true;
  twice->Formula = QStringList{QStringLiteral("F.Qty.F*2")};
  d_.RebuildResultTable();
  // The test owns the cache and passes its address, so a run can both read the table and put a new
  // one there. The first source row has Qty 4, which gives the 8 expected below.
  std::unique_ptr<DataSet> cache;
  ASSERT_TRUE(TRepDog().RunDescription(d_, source_, &cache));
  ASSERT_NE(cache, nullptr) << "the run keeps the table it made";
  const QVariantList first = column(*d_.ResultTable(), QStringLiteral("Twice"));
  EXPECT_EQ(first.value(0), QVariant(8));

  // Changing Qty from 4 to 10 makes the two paths tell themselves apart: a fresh calculation gives
  // 20, a cached one still 8. The cache doesn't notice changes in the source, so whoever keeps it
  // must empty it to get new values.
  source_.first();
  source_.edit();
  source_.fieldByName(QStringLiteral("Qty"))->setAsInteger(10);
  source_.post();
  ASSERT_TRUE(TRepDog().RunDescription(d_, source_, &cache));
  EXPECT_EQ(column(*d_.ResultTable(), QStringLiteral("Twice")), first) << "read from the cache";

  ASSERT_TRUE(TRepDog().RunDescription(d_, source_));
  EXPECT_EQ(column(*d_.ResultTable(), QStringLiteral("Twice")).value(0), QVariant(20)) << "no cache: computed";

  cache.reset();
  ASSERT_TRUE(TRepDog().RunDescription(d_, source_, &cache));
  EXPECT_EQ(column(*d_.ResultTable(), QStringLiteral("Twice")).value(0), QVariant(20));
  EXPECT_NE(cache, nullptr);
}

// The conditions and the order copy their rows a column at a time, the texts
// referring to the source's characters: the result must hold what a copy row
// by row gives (Null and empty texts, both cases, Null numbers; no row, one
// row, texts over more than one block of the store), and it stays apart from
// the source when either is edited afterwards.
TEST(ReportRunCopies, ColumnCopiesGiveTheRowsOfACopyRowByRow)
{
  for (const int rows : {0, 1, 7000}) {
    SCOPED_TRACE(rows);
    TSprDescription d;
    addDef(d, QStringLiteral("Name"), 7);
    addDef(d, QStringLiteral("Qty"), 4, true);
    addDef(d, QStringLiteral("Price"), 10);
    addDef(d, QStringLiteral("Day"), 5);
    MemDataSet source;
    makeSource(source, d);
    for (int i = 0; i < rows; ++i) {
      // Odd rows start with a capital and even ones with a small letter, and the number starts
      // again after 500 rows, so names repeat. Row 1 gets "Име 1 Име 1 " with a blank at its end.
      const QString name = (i % 2 ? QStringLiteral("Име %1 ") : QStringLiteral("име %1 ")).arg(i % 500).repeated(2);
      // Qty is null in every seventh row and otherwise lies between 5 and 44, so the condition Qty
      // > 10 drops some rows and keeps others. Row 0 gets 5 + 6 = 11 and passes, so the run with a
      // single row does have a row to copy.
      addRow(source, {i % 13 == 4 ? QVariant() : i % 13 == 6 ? QVariant(QString(QLatin1String(""))) : QVariant(name),
                      i % 7 == 2 ? QVariant() : QVariant(5 + (i * 7 + 6) % 40), i % 11 == 1 ? QVariant() : QVariant(i * 0.25),
                      day(2024, 1, 1 + i % 28)});
    }
    auto c = std::make_unique<TCondition>();
    c->SetField(d.Fields.FindByFieldName(QStringLiteral("Qty")));
    c->Operator = 2;
    c->Value = QStringLiteral("10");
    d.Conditions.Add(std::move(c));
    for (const char* name : {"Name", "Day"}) {
      auto o = std::make_unique<TOrderBy>();
      o->SetField(d.Fields.FindByFieldName(QLatin1String(name)));
      // True for Day only, so Name sorts descending and Day ascending. This has to agree with the
      // sort text given to the expected table below.
      o->Ascending = name[0] == 'D';
      d.OrderBy.Add(std::move(o));
    }
    d.RebuildResultTable();

    // The same rows copied one by one through the fields, in the same order.
    MemDataSet expected;
    expected.copyStructure(source);
    expected.open();
    const Field* qty = source.fieldByName(QStringLiteral("Qty"));
    qint64 sum = 0;
    for (int r = 0; r < source.recordCount(); ++r) {
      const QVariant q = source.valueAt(r, qty);
      // Repeats the report's condition by hand: a null Qty or one up to 10 drops the row. The sum
      // is taken over the kept rows only, as the totals row must show it.
      if (!q.isValid() || q.toInt() <= 10)
        continue;
      sum += q.toInt();
      expected.append();
      for (int f = 0; f < source.fieldCount(); ++f)
        expected.field(f)->setValue(source.valueAt(r, source.field(f)));
      expected.post();
    }
    // The keys leave ties: rows 0 and 3500 have the same name and day but Qty 11 and 31. The
    // comparison by position therefore also needs both sorts to leave equal rows in the same
    // order.
    expected.sortBy(QStringLiteral("Name:D;Day;"));

    ASSERT_TRUE(TRepDog().RunDescription(d, source));
    TDoublememTable& result = *d.ResultTable();
    auto same = [&](const char* when) {
      // Compares the result with the expected rows by position. The result has a key as its first
      // field, which the expected table lacks, so the other fields are looked up by name. With no
      // source rows there is still a totals row, and its Qty is 0.
      ASSERT_EQ(result.recordCount(), expected.recordCount() + 1) << when << ": the rows and the totals row";
      for (int r = 0; r < expected.recordCount(); ++r) {
        ASSERT_EQ(result.valueAt(r, result.field(0)), QVariant(r + 1)) << when;
        for (int f = 0; f < expected.fieldCount(); ++f) {
          const QVariant want = expected.valueAt(r, expected.field(f));
          const QVariant got = result.valueAt(r, result.fieldByName(expected.field(f)->fieldName()));
          ASSERT_EQ(got.isValid(), want.isValid()) << when << ": row " << r << " field " << f;
          ASSERT_EQ(got, want) << when << ": row " << r << " field " << f;
        }
      }
      EXPECT_EQ(result.valueAt(expected.recordCount(), result.fieldByName(QStringLiteral("Qty"))), QVariant(sum));
    };
    same("after the run");
    if (rows == 0)
      continue;
    // An edit of the source's first text leaves the result alone, and the
    // other way round.
    const Field* name = source.fieldByName(QStringLiteral("Name"));
    // The first source row passes the condition, so its text is in the result too. If the two
    // tables shared characters that an edit overwrites, the result would show the new name.
    source.first();
    source.edit();
    source.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("правка"));
    source.post();
    same("after an edit of the source");
    const QVariantList names = column(source, QStringLiteral("Name"));
    result.first();
    result.edit();
    result.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("друго"));
    result.post();
    EXPECT_EQ(column(source, QStringLiteral("Name")), names) << "the source after an edit of the result";
    EXPECT_EQ(source.valueAt(0, name), QVariant(QStringLiteral("правка")));
  }
}


// A report over a source whose texts the description gives other widths:
// the run over the source itself against the run over the copy it made
// before its conditions (CopyDataSetCellByCell, texts without trailing
// blanks), over random rows, conditions on the texts and numbers, grouped
// or ordered. The run reads the texts where they are when none ends in a
// blank (odd seeds keep a blank in some); every result cell alike.
TEST(ReportRunCopies, ARunOverTextsOfOtherWidthsGivesWhatItGivesOverTheirCopy)
{
  // The first four operators are plain comparisons, and the number condition further down draws
  // from those four alone. The order of this list therefore matters.
  const int ops[] = {1, 2, 3, 4, 5, 6, 12, 13, 14, 15};
  const char* const values[] = {"Иван", "ab", "Щ", "x y", "Иванab", "ab*", "И%", "Иван,ab"};
  for (int seed = 1; seed <= 200; ++seed) {
    std::mt19937 gen{std::uint32_t(seed)};
    MemDataSet source;
    source.addField(QStringLiteral("Name"), FieldType::WideString, 255);
    source.addField(QStringLiteral("Town"), FieldType::String, 30);
    source.addField(QStringLiteral("Qty"), FieldType::Integer);
    source.addField(QStringLiteral("Price"), FieldType::Float);
    source.open();
    const bool blanks = seed % 2 == 1;
    const int rows = int(gen() % 50);
    for (int r = 0; r < rows; ++r) {
      QVariantList row;
      for (int t = 0; t < 2; ++t) {
        QVariant text = randomText(gen);
        // Even seeds strip the trailing blanks from each text, and odd seeds keep those that the
        // random text happens to have. Nulls are left as they are.
        if (!blanks && text.isValid()) {
          QString v = text.toString();
          while (v.endsWith(u' '))
            v.chop(1);
          text = v;
        }
        row << text;
      }
      row << (gen() % 6 == 0 ? QVariant() : QVariant(int(gen() % 40) - 10))
          << (gen() % 6 == 0 ? QVariant() : QVariant(double(gen() % 1000) / 8));
      addRow(source, row);
    }
    if (seed % 5 == 0)
      source.sortBy(QStringLiteral("Town;Price:D"));
    const QString textField = gen() % 2 == 0 ? QStringLiteral("Name") : QStringLiteral("Town");
    const int textOp = ops[gen() % std::size(ops)];
    const QString textValue = QString::fromUtf8(values[gen() % std::size(values)]);
    // Zero means the text condition stands alone. Otherwise 7 or 8 goes in as a condition without
    // a field, joining the text condition to the one on Qty.
    const int joint = gen() % 3 == 0 ? 0 : (gen() % 2 == 0 ? 7 : 8);
    const int numberOp = ops[gen() % 4];
    const QString numberValue = QString::number(int(gen() % 20));
    const bool grouped = gen() % 2 == 0;
    // The description, made alike for both runs.
    auto describe = [&](TSprDescription& d) {
      // Both widths differ from the source's: 3 narrows Name from 255, and 40 widens Town from 30.
      addDef(d, QStringLiteral("Name"), 7)->Width = 3;
      addDef(d, QStringLiteral("Town"), 7)->Width = 40;
      addDef(d, QStringLiteral("Qty"), 4, true);
      addDef(d, QStringLiteral("Price"), 10);
      addCondition(d, textField, textOp, textValue);
      if (joint != 0) {
        addCondition(d, QString(), joint, QVariant());
        addCondition(d, QStringLiteral("Qty"), numberOp, numberValue);
      }
      if (grouped) {
        auto g = std::make_unique<TGroupBy>();
        g->SetField(d.Fields.FindByFieldName(textField));
        d.GroupBy.Add(std::move(g));
        for (int kind : {1, 3, 4, 11}) {
          auto t = std::make_unique<TSprTables>();
          t->Kind = kind;
          t->TableFieldNameForFmla = QStringLiteral("C%1").arg(kind);
          // The count is read before the column is added, so the four columns get the tags 100 to
          // 103. Their names carry the kind instead: C1, C3, C4 and C11.
          t->Tag = d.TableColumns.Count() + 100;
          t->SetField(d.Fields.FindByFieldName(kind == 4 ? QStringLiteral("Price") : QStringLiteral("Qty")));
          d.TableColumns.Add(std::move(t));
        }
      } else {
        auto o = std::make_unique<TOrderBy>();
        o->SetField(d.Fields.FindByFieldName(textField));
        d.OrderBy.Add(std::move(o));
      }
      d.RebuildResultTable();
    };
    // Each run writes into the result table of its own description, so the two results can exist
    // side by side for the comparison.
    TSprDescription overSource, overCopy;
    describe(overSource);
    describe(overCopy);
    auto copy = TSprRunSteps::CopyDataSetCellByCell(source, overCopy);
    TRepDog a, b;
    const bool ranOverSource = a.RunDescription(overSource, source);
    // A random condition may make the run fail. Both runs must then fail, and with the same error
    // text, before the seed is passed over.
    ASSERT_EQ(ranOverSource, b.RunDescription(overCopy, *copy)) << "seed " << seed;
    ASSERT_EQ(a.ErrorText(), b.ErrorText()) << "seed " << seed;
    if (!ranOverSource)
      continue; // the same error either way
    ASSERT_TRUE(overSource.ResultTable() && overCopy.ResultTable()) << "seed " << seed;
    expectSameRows(*overSource.ResultTable(), *overCopy.ResultTable(), seed);
    if (::testing::Test::HasFatalFailure())
      return;
  }
}

// The run over a source of every field kind a report source carries, its
// texts given other widths by the description (so the run copied it before
// its conditions), against the run over that copy: the source with a record
// filter, as the detail of a master, sorted, or plain; trailing blanks kept
// in any of the texts (the copy is still made then) or in none (the source
// read in place), conditions on each text field, grouped by a field of any
// kind or ordered. The source keeps its rows, values, cursor, state, order
// and filter.
TEST(ReportRunCopies, ARunOverASourceOfEveryFieldKindGivesWhatItGivesOverItsCopyAndLeavesIt)
{
  const int ops[] = {1, 2, 3, 4, 5, 6, 12, 13, 14, 15};
  const char* const values[] = {"Иван", "ab", "Щ", "x y", "Иванab", "ab*", "И%", "Иван,ab"};
  const char* const texts[] = {"Name", "Town", "Note"};
  const char* const groupFields[] = {"Name", "Town", "Note", "Qty", "Big", "Small", "Flag",
                                     "Price", "Cur", "Bcd", "Day", "Tm", "At"};
  int compared = 0;
  for (int seed = 1; seed <= 240; ++seed) {
    std::mt19937 gen{std::uint32_t(seed)};
    MemDataSet master;
    master.addField(QStringLiteral("Id"), FieldType::Integer);
    master.open();
    // The master has the keys 0, 1 and 2, and each source row gets one of them, never null. Linked
    // as a detail, the source shows only the rows that belong to the master's current row.
    for (int id = 0; id < 3; ++id)
      addRow(master, {id});
    MemDataSet source;
    source.addField(QStringLiteral("Name"), FieldType::WideString, 255);
    source.addField(QStringLiteral("Town"), FieldType::String, 30);
    source.addField(QStringLiteral("Note"), FieldType::Memo);
    source.addField(QStringLiteral("Qty"), FieldType::Integer);
    source.addField(QStringLiteral("Big"), FieldType::LargeInt);
    source.addField(QStringLiteral("Small"), FieldType::SmallInt);
    source.addField(QStringLiteral("Flag"), FieldType::Boolean);
    source.addField(QStringLiteral("Price"), FieldType::Float);
    source.addField(QStringLiteral("Cur"), FieldType::Currency);
    source.addField(QStringLiteral("Bcd"), FieldType::BCD);
    source.addField(QStringLiteral("Day"), FieldType::Date);
    source.addField(QStringLiteral("Tm"), FieldType::Time);
    source.addField(QStringLiteral("At"), FieldType::DateTime);
    source.addField(QStringLiteral("Master"), FieldType::Integer);
    source.open();
    // One bit for each text, starting with Name: the value 5 keeps the blanks in Name and Note and
    // strips them from Town.
    const std::uint32_t blanks = gen() % 8; // which of the three texts keep their trailing blanks
    const int rows = int(gen() % 50);
    for (int r = 0; r < rows; ++r) {
      // The value is drawn as the argument, before the draw that may replace it with a null. A
      // null therefore uses up as many random numbers as a value does.
      auto maybe = [&](const QVariant& v) { return gen() % 6 == 0 ? QVariant() : v; };
      QVariantList row;
      for (int t = 0; t < 3; ++t) {
        QVariant text = randomText(gen);
        if (!(blanks & (1u << t)) && text.isValid()) {
          QString v = text.toString();
          while (v.endsWith(u' '))
            v.chop(1);
          text = v;
        }
        row << text;
      }
      // The ranges are small on purpose of grouping: Day has four values and Tm three, so a group
      // usually gathers several rows.
      row << maybe(int(gen() % 20) - 5) << maybe(qlonglong(gen() % 5) << 20) << maybe(int(gen() % 7) - 3)
          << maybe(gen() % 2 == 0) << maybe(double(int(gen() % 200) - 50) / 8) << maybe(double(gen() % 40) / 4)
          << maybe(double(gen() % 300) / 100) << maybe(QDate(2024, 1, 1).addDays(int(gen() % 4)))
          << maybe(QTime(int(gen() % 3), 30)) << maybe(QDateTime(QDate(2024, 1, 2), QTime(int(gen() % 3), 0), Qt::UTC))
          << int(gen() % 3);
      addRow(source, row);
    }
    // Seeds with remainder 1 filter the source, 2 makes it a detail, 3 sorts it, and 0 leaves it
    // plain.
    switch (seed % 4) {
    case 1:
      source.events.onFilterRecord = [](DataSet& t) {
        const Field* qty = t.fieldByName(QStringLiteral("Qty"));
        return qty->isNull() || qty->asInteger() > 0;
      };
      source.setFiltered(true);
      break;
    case 2:
      source.setMaster(&master, QStringLiteral("Id"), QStringLiteral("Master"));
      master.first();
      master.moveBy(int(gen() % 3));
      break;
    case 3: ASSERT_TRUE(source.sortBy(QStringLiteral("Town;Price:D"))); break;
    default: break;
    }
    source.first();
    if (source.recordCount() > 0)
      source.moveBy(int(gen() % std::uint32_t(source.recordCount())));
    const QString textField = QString::fromLatin1(texts[gen() % std::size(texts)]);
    const int textOp = ops[gen() % std::size(ops)];
    const QString textValue = QString::fromUtf8(values[gen() % std::size(values)]);
    const int joint = gen() % 3 == 0 ? 0 : (gen() % 2 == 0 ? 7 : 8);
    const int numberOp = ops[gen() % 4];
    const QString numberValue = QString::number(int(gen() % 20) - 5);
    const QString groupField = gen() % 3 == 0 ? QString() : QString::fromLatin1(groupFields[gen() % std::size(groupFields)]);
    auto describe = [&](TSprDescription& d) {
      addDef(d, QStringLiteral("Name"), 7)->Width = 3;
      addDef(d, QStringLiteral("Town"), 7)->Width = 40;
      addDef(d, QStringLiteral("Note"), 7)->Width = 20;
      addDef(d, QStringLiteral("Qty"), 4, true);
      addDef(d, QStringLiteral("Big"), 10);
      addDef(d, QStringLiteral("Small"), 4);
      addDef(d, QStringLiteral("Flag"), 4);
      addDef(d, QStringLiteral("Price"), 10, true);
      addDef(d, QStringLiteral("Cur"), 10);
      addDef(d, QStringLiteral("Bcd"), 10);
      addDef(d, QStringLiteral("Day"), 5);
      addDef(d, QStringLiteral("Tm"), 5);
      addDef(d, QStringLiteral("At"), 5);
      addCondition(d, textField, textOp, textValue);
      if (joint != 0) {
        addCondition(d, QString(), joint, QVariant());
        addCondition(d, QStringLiteral("Qty"), numberOp, numberValue);
      }
      groupOrOrder(d, groupField, {1, 2, 3, 4, 5, 10, 11}, {"Cur", "Qty", "Note", "Day"}, QStringLiteral("0.00"),
                   textField);
      d.RebuildResultTable();
    };
    // Taken before the copy and the run, so the checks below cover what either of them does to the
    // source.
    const QList<QVariantList> before = visibleRows(source);
    const int recNo = source.recNo();
    const QString sortText = source.sortText();
    TSprDescription overSource, overCopy;
    describe(overSource);
    describe(overCopy);
    auto copy = TSprRunSteps::CopyDataSetCellByCell(source, overCopy);
    TRepDog a, b;
    const bool ranOverSource = a.RunDescription(overSource, source);
    // These checks come before the seeds with a failed run are skipped, so a run that ends in an
    // error has to leave the source as it was too. They are EXPECTs, so one failure still lets the
    // others report.
    EXPECT_EQ(visibleRows(source), before) << "seed " << seed;
    EXPECT_EQ(source.recNo(), recNo) << "seed " << seed;
    EXPECT_EQ(source.state(), DataSetState::Browse) << "seed " << seed;
    EXPECT_EQ(source.sortText(), sortText) << "seed " << seed;
    EXPECT_EQ(source.filtered(), seed % 4 == 1) << "seed " << seed;
    ASSERT_EQ(ranOverSource, b.RunDescription(overCopy, *copy)) << "seed " << seed;
    ASSERT_EQ(a.ErrorText(), b.ErrorText()) << "seed " << seed;
    if (!ranOverSource)
      continue; // the same error either way
    ASSERT_TRUE(overSource.ResultTable() && overCopy.ResultTable()) << "seed " << seed;
    expectSameRows(*overSource.ResultTable(), *overCopy.ResultTable(), seed);
    if (::testing::Test::HasFatalFailure())
      return;
    ++compared;
  }
  EXPECT_GT(compared, 150); // most runs give a result: the check compares something
}

} // namespace ReportRunTest
