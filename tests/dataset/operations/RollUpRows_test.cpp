// The grouping with subtotals copies every visible source row, in the order
// of the groups, with each of its cells (texts, numbers, Nulls) as it is; rows
// a filter hides stay out, also when the source was sorted before. The sums
// add the rows' amounts in that order (a Null adds 0), bit for bit.
#include "GravikExports.h"
#include "MemDataSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace RollUpRowsTest {

struct Row {
  int id;
  QString dept;
  int year;
  QVariant note; // Null in some rows
  double amount;
};

TEST(RollUpRows, EveryVisibleRowIsCopiedWholeInTheOrderOfItsGroup)
{
  std::vector<Row> rows;
  // Enough rows for the sums to span many thousands of sorted rows.
  for (int i = 0; i < 9000; ++i)
    rows.push_back({i + 1, QStringLiteral("Отдел %1").arg(char16_t(u'A' + (i * 7) % 5)), 2024 + (i * 11) % 3,
                    i % 4 == 0 ? QVariant() : QVariant(QStringLiteral("бележка %1").arg(i)),
                    i % 13 == 0 ? -1 : double((i * 37) % 1001) / 7});
  MemDataSet s, d;
  Field* id = s.addField(QStringLiteral("ID"), FieldType::Integer);
  Field* dept = s.addField(QStringLiteral("Dept"), FieldType::WideString, 20);
  Field* year = s.addField(QStringLiteral("Year"), FieldType::Integer);
  Field* note = s.addField(QStringLiteral("Note"), FieldType::WideString, 20);
  Field* amount = s.addField(QStringLiteral("Amount"), FieldType::Float);
  s.open();
  for (const Row& r : rows) {
    s.append();
    id->setAsInteger(r.id);
    dept->setAsString(r.dept);
    year->setAsInteger(r.year);
    note->setValue(r.note);
    if (r.amount >= 0)
      amount->setAsFloat(r.amount);
    s.post();
  }
  // Sorted by Amount descending before, every third row hidden.
  s.sortBy(QStringLiteral("Amount:D"));
  s.events.onFilterRecord = [id](DataSet&) { return id->asInteger() % 3 != 0; };
  s.setFiltered(true);

  FillDataSetByGroupWithRollUpSettings(
      &s, QStringLiteral("<GroupBy Version=\"3\"><GroupFields Dept=\"Group By\" Year=\"Group By\" Amount=\"Sum\"/></GroupBy>"),
      &d, nullptr);

  // The groups in order, the earlier sort inside a group, a stable sort.
  std::vector<Row> want;
  for (const Row& r : rows)
    if (r.id % 3 != 0)
      want.push_back(r);
  std::stable_sort(want.begin(), want.end(), [](const Row& a, const Row& b) {
    return std::tie(a.dept, a.year, b.amount) < std::tie(b.dept, b.year, a.amount);
  });
  std::vector<Row> got;
  const Field* level = d.fieldByName(QStringLiteral("RollUpLevel"));
  for (int r = 0; r < d.recordCount(); ++r)
    if (d.valueAt(r, level).toInt() == -1)
      got.push_back({d.valueAt(r, d.fieldByName(QStringLiteral("ID"))).toInt(),
                     d.valueAt(r, d.fieldByName(QStringLiteral("Dept"))).toString(),
                     d.valueAt(r, d.fieldByName(QStringLiteral("Year"))).toInt(),
                     d.valueAt(r, d.fieldByName(QStringLiteral("Note"))),
                     d.valueAt(r, d.fieldByName(QStringLiteral("Amount"))).isNull()
                         ? -1
                         : d.valueAt(r, d.fieldByName(QStringLiteral("Amount"))).toDouble()});
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].id, want[i].id);
    EXPECT_EQ(got[i].dept, want[i].dept);
    EXPECT_EQ(got[i].year, want[i].year);
    EXPECT_EQ(got[i].note.isNull(), want[i].note.isNull());
    EXPECT_EQ(got[i].note.toString(), want[i].note.toString());
    EXPECT_EQ(got[i].amount, want[i].amount);
  }

  // The subtotals of each year of a department, of each department, the total.
  std::vector<double> yearSums, deptSums, wantYears, wantDepts;
  double yearSum = 0, deptSum = 0, total = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const double a = want[i].amount < 0 ? 0 : want[i].amount;
    yearSum += a, deptSum += a, total += a;
    const bool lastOfDept = i + 1 == want.size() || want[i + 1].dept != want[i].dept;
    if (lastOfDept || want[i + 1].year != want[i].year)
      wantYears.push_back(yearSum), yearSum = 0;
    if (lastOfDept)
      wantDepts.push_back(deptSum), deptSum = 0;
  }
  double gotTotal = -1;
  for (int r = 0; r < d.recordCount(); ++r) {
    const double a = d.valueAt(r, d.fieldByName(QStringLiteral("Amount"))).toDouble();
    switch (d.valueAt(r, level).toInt()) {
    case 2: yearSums.push_back(a); break;
    case 1: deptSums.push_back(a); break;
    case 0: gotTotal = a; break;
    default: break;
    }
  }
  EXPECT_EQ(yearSums, wantYears);
  EXPECT_EQ(deptSums, wantDepts);
  EXPECT_EQ(gotTotal, total);
}

} // namespace RollUpRowsTest
