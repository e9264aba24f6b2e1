/*
 * Runs reports over a small SQL table and checks that texts differing only in letter case stay
 * separate values in groups, parameter lists and subtotals, and that fixed-table functions see
 * just the 14 data rows. The fixture fills the table, opens a data set on it and prepares a
 * description. A test adds its own groups, parameters, sort orders or fixed-table parts to that
 * description before running the report.
 */
#include "QuietTest.h"
#include "ReportCallContext.h"
#include "ReportFixture.h"
#include "ReportGrouping.h"
#include "ReportParams.h"
#include "ReportRun.h"
#include "SqlDataSet.h"
#include "TestSupport.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace ReportLetterCaseTest {

using namespace ReportFixture;

// A host table of 14 rows whose names differ only in letter case (Иванов x3,
// ИВАНОВ x2, Петров x3, петров x2), in an order that mixes the two forms,
// read by a report through an SQL data set on SQLite and on PostgreSQL.
class LetterCase : public QuietTest, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override
  {
    QuietTest::SetUp();
    HARVANE_SKIP_WITHOUT_POSTGRES(GetParam());
    // These rows live in the call context, outside the fixture, so they are emptied here and again
    // in TearDown to keep one test's rows out of the next.
    CallContext().MiddleResultRows.clear();
    databases_ = std::make_unique<TestSupport::TestDatabases>(GetParam());
    db_ = databases_->open(QStringLiteral("reports_letter_case"));
    ASSERT_TRUE(db_.isOpen()) << db_.lastError().text().toStdString();
    // The quoted column names keep their capitals on PostgreSQL, which folds unquoted names to
    // lower case; the SELECT below has to quote them too.
    exec(QStringLiteral("CREATE TABLE decl3 (\"Name\" VARCHAR(20), \"Qty\" INTEGER)"));
    // The quantity is constant per spelling, so a merged or lost row shows in the sums: Иванов
    // gives 3 x 10 = 30, ИВАНОВ 2 x 20 = 40, Петров 3 x 5 = 15 and петров 2 x 7 = 14.
    const std::pair<const char*, int> rows[] = {
        {"Иванов", 10},  {"ИВАНОВ", 20}, {"Петров", 5},  {"Иванов", 10},   {"петров", 7},
        {"ИВАНОВ", 20},  {"Иванов", 10}, {"Петров", 5},  {"петров", 7},    {"Петров", 5},
        {"Стоянов", 1},  {"Стоянов", 1}, {"Георгиев", 3}, {"Георгиев", 3}};
    for (const auto& [name, qty] : rows) {
      QSqlQuery q(db_);
      q.prepare(QStringLiteral("INSERT INTO decl3 (\"Name\", \"Qty\") VALUES (?, ?)"));
      q.addBindValue(QString::fromUtf8(name));
      q.addBindValue(qty);
      ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    addDef(d_, QStringLiteral("Name"), 7);
    addDef(d_, QStringLiteral("Qty"), 4, true);
    source_ = std::make_unique<SqlDataSet>(db_);
    // Without an ORDER BY the database promises no row order, so the sorted results the tests
    // expect must come from the report.
    source_->commandText = QStringLiteral("SELECT \"Name\", \"Qty\" FROM decl3");
    source_->open();
    ASSERT_EQ(source_->recordCount(), 14);
    d_.RebuildResultTable();
  }
  void TearDown() override
  {
    // The data set was built on db_, and Qt wants users and copies of a connection gone before
    // removeDatabase, or it warns that the connection is still in use. The test databases go after
    // that.
    source_.reset();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("reports_letter_case"));
    databases_.reset();
    CallContext().MiddleResultRows.clear();
    QuietTest::TearDown();
  }
  void exec(const QString& sql)
  {
    QSqlQuery q(db_);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  }
  const TDoublememTable& run()
  {
    // EXPECT is used because a gtest ASSERT cannot return from a function that has a result.
    EXPECT_TRUE(TRepDog().RunDescription(d_, *source_));
    return *d_.ResultTable();
  }
  // Every distinct name once, in the order the report sorts them: texts
  // equal but for case next to each other, the capital first.
  static QVariantList names()
  {
    return {QStringLiteral("Георгиев"), QStringLiteral("ИВАНОВ"), QStringLiteral("Иванов"),
            QStringLiteral("Петров"),   QStringLiteral("петров"), QStringLiteral("Стоянов")};
  }

  std::unique_ptr<TestSupport::TestDatabases> databases_;
  QSqlDatabase db_;
  std::unique_ptr<SqlDataSet> source_;
  TSprDescription d_;
};

TEST_P(LetterCase, GroupingMakesOneGroupPerValueAndTheColumnsCountEachRowOnce)
{
  auto g = std::make_unique<TGroupBy>();
  g->SetField(d_.Fields.FindByFieldName(QStringLiteral("Name")));
  d_.GroupBy.Add(std::move(g));
  for (const auto& [kind, name] : {std::pair{1, "Sum"}, std::pair{3, "Count"}}) {
    auto c = std::make_unique<TSprTables>();
    c->Kind = kind;
    c->TableFieldNameForFmla = QString::fromLatin1(name);
    // Count() grows with each Add, so the two columns get the distinct tags 100 and 101.
    c->Tag = d_.TableColumns.Count() + 100;
    c->SetField(d_.Fields.FindByFieldName(QStringLiteral("Qty")));
    d_.TableColumns.Add(std::move(c));
  }
  const TDoublememTable& r = run();
  EXPECT_EQ(column(r, QStringLiteral("Name")), names());
  EXPECT_EQ(column(r, QStringLiteral("Sum")), (QVariantList{6.0, 40.0, 30.0, 15.0, 14.0, 2.0}));
  EXPECT_EQ(column(r, QStringLiteral("Count")), (QVariantList{2.0, 2.0, 3.0, 3.0, 2.0, 2.0}));
}

TEST_P(LetterCase, TheParameterValueListOffersEachGroupOnce)
{
  auto p = std::make_unique<TParams>();
  p->SetField(d_.Fields.FindByFieldName(QStringLiteral("Name")));
  p->Operator = 1;
  d_.Params.Add(std::move(p));
  std::vector<TParamPromptRow> shown;
  ParamPromptHook() = [&shown](std::vector<TParamPromptRow>& rows) {
    shown = rows;
    return false;
  };
  // Conditions come first because the prompt collects its values from the result table. The hook
  // only records the rows and returns false, which cancels the prompt.
  TSprRunSteps::ApplyConditions(d_, *source_);
  TParamsNavObjectList::PromptParams(d_, *d_.ResultTable());
  // The hook refers to a local variable, so it is removed before the ASSERT, which may leave the
  // test early.
  ParamPromptHook() = nullptr;
  ASSERT_EQ(shown.size(), 1u);
  QVariantList offered;
  for (const QString& v : shown[0].values)
    offered << v;
  EXPECT_EQ(offered, names());
}

TEST_P(LetterCase, OrderAndSubtotalsCloseEachValueOnce)
{
  auto order = std::make_unique<TOrderBy>();
  order->SetField(d_.Fields.FindByFieldName(QStringLiteral("Name")));
  order->Ascending = true;
  d_.OrderBy.Add(std::move(order));
  auto level = std::make_unique<TMiddleResults>();
  level->SetField(d_.Fields.FindByFieldName(QStringLiteral("Name")));
  d_.MiddleResults.Add(std::move(level));
  const TDoublememTable& r = run();
  QVariantList closed, sums;
  for (int i = 0; i < r.recordCount(); ++i) {
    const QString name = r.valueAt(i, r.fieldByName(QStringLiteral("Name"))).toString();
    if (name.startsWith(QStringLiteral("Общо за "))) {
      // The prefix "Общо за " is 8 characters long, so mid(8) leaves the bare name.
      closed << name.mid(8);
      sums << r.valueAt(i, r.fieldByName(QStringLiteral("Qty")));
    }
  }
  EXPECT_EQ(closed, names());
  EXPECT_EQ(sums, (QVariantList{6, 40, 30, 15, 14, 2}));
  EXPECT_EQ(r.recordCount(), 14 + 6 + 1) << "the rows, a subtotal per name and the totals row";
}

TEST_P(LetterCase, FixedTableObjectsWalkTheDataRowsNotTheTotalsRow)
{
  d_.FixedTable.Active = true;
  for (const char* text : {"S := SUM[Qty]", "N := COUNT[Qty]", "M := MAX[Qty]", "A := AVG[Qty]"}) {
    auto o = std::make_unique<TSingleObject>(&d_.FixedTable.Objects());
    o->SetText(QString::fromUtf8(text));
    d_.FixedTable.Objects().AddUnique(std::move(o));
  }
  d_.FixedTable.AddColumn(QStringLiteral("Sum"), QStringLiteral("Сума"), 3, true);
  d_.FixedTable.AddColumn(QStringLiteral("Count"), QStringLiteral("Брой"), 3, true);
  d_.FixedTable.AddColumn(QStringLiteral("Max"), QStringLiteral("Макс."), 3, true);
  d_.FixedTable.AddColumn(QStringLiteral("Avg"), QStringLiteral("Средно"), 3, true);
  d_.FixedTable.Cells().open();
  d_.FixedTable.Cells().append();
  // Cell i gets the object for column i, so the order of the AddColumn calls and of this list must
  // match.
  for (int i = 0; i < 4; ++i)
    d_.FixedTable.Cells().field(i)->setAsString(QStringList{"(S)", "(N)", "(M)", "(A)"}.at(i));
  d_.FixedTable.Cells().post();
  const TDoublememTable& r = run();
  ASSERT_EQ(r.recordCount(), 1);
  EXPECT_EQ(column(r, QStringLiteral("Sum")), QVariantList{107.0});
  EXPECT_EQ(column(r, QStringLiteral("Count")), QVariantList{14.0});
  EXPECT_EQ(column(r, QStringLiteral("Max")), QVariantList{20.0});
  // 107 / 14 is about 7.64 and has no exact double, hence the comparison with a tolerance.
  EXPECT_DOUBLE_EQ(column(r, QStringLiteral("Avg")).value(0).toDouble(), 107.0 / 14);
}

INSTANTIATE_TEST_SUITE_P(Backends, LetterCase, HARVANE_HOST_DRIVERS);

} // namespace ReportLetterCaseTest
