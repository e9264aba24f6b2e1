// A column counts its Null rows, and answers "not Null" without reading a
// row's bit while the count is 0: the count must follow every change of the
// bits, or a Null row would read as a value.
#include "MemDataSet.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <vector>

namespace NullRowsTest {

using Internal::DataSetStore::FieldColumn;

// The column against the rows expected Null: every row's answer, the count
// against the bits set, and no bit past the last row.
void expectNulls(const FieldColumn& c, const std::vector<bool>& want, const char* step)
{
  ASSERT_EQ(c.rows(), want.size()) << step;
  std::size_t bits = 0;
  for (std::size_t w = 0; w < c.nulls.size(); ++w)
    bits += std::size_t(std::popcount(c.nulls[w]));
  std::size_t nulls = 0;
  for (std::size_t r = 0; r < want.size(); ++r) {
    ASSERT_EQ(c.isNull(r), bool(want[r])) << step << ": row " << r;
    nulls += want[r] ? 1 : 0;
  }
  EXPECT_EQ(bits, nulls) << step << ": bits set past the last row";
  EXPECT_EQ(c.nullRows, nulls) << step;
}

struct Step {
  const char* name;
  std::function<void(FieldColumn&, std::vector<bool>&)> apply;
};

// A value written into a row (the way the loaders write one).
void write(FieldColumn& c, std::vector<bool>& want, std::size_t row)
{
  if (c.kind == FieldColumn::Kind::Str) {
    c.setText(row, u"текст");
  } else {
    c.i32[row] = int(row) + 1;
    c.clearNullBit(row);
  }
  want[row] = false;
}

TEST(DataSetNullRows, TheCountFollowsEveryChangeOfTheBits)
{
  // A second column with Null and filled rows, copied from below.
  FieldColumn from;
  const std::vector<std::uint32_t> fromRows = {4, 0, 3, 1, 2};
  const std::vector<bool> fromNull = {false, true, false, true, true};
  const std::vector<Step> steps = {
      {"70 Null rows", [](FieldColumn& c, std::vector<bool>& w) { c.appendNullRows(70), w.resize(70, true); }},
      {"every row written",
       [](FieldColumn& c, std::vector<bool>& w) {
         for (std::size_t r = 0; r < w.size(); ++r)
           write(c, w, r);
       }},
      {"a value written twice", [](FieldColumn& c, std::vector<bool>& w) { write(c, w, 5), write(c, w, 5); }},
      {"rows 3 and 66 Null, 3 twice",
       [](FieldColumn& c, std::vector<bool>& w) {
         c.setNull(3, true), c.setNull(3, true), c.setNull(66, true);
         w[3] = w[66] = true;
       }},
      {"row 66 not Null again", [](FieldColumn& c, std::vector<bool>& w) { c.setNull(66, false), w[66] = false; }},
      {"one Null row appended", [](FieldColumn& c, std::vector<bool>& w) { c.appendNullRow(), w.push_back(true); }},
      {"130 more Null rows", [](FieldColumn& c, std::vector<bool>& w) { c.appendNullRows(130), w.resize(201, true); }},
      {"rows 120 on dropped",
       [](FieldColumn& c, std::vector<bool>& w) { c.truncateRows(120), w.resize(120); }},
      {"rows 60 on dropped, row 3 among the Null rows kept",
       [](FieldColumn& c, std::vector<bool>& w) { c.truncateRows(60), w.resize(60); }},
      {"five rows copied from another column over Null and filled rows",
       [&](FieldColumn& c, std::vector<bool>& w) {
         c.copyRows(1, from, fromRows.data(), fromRows.size());
         for (std::size_t i = 0; i < fromRows.size(); ++i)
           w[1 + i] = fromNull[fromRows[i]];
       }},
      {"rows cleared", [](FieldColumn& c, std::vector<bool>& w) { c.clearRows(), w.clear(); }},
      {"three Null rows after the clearing",
       [](FieldColumn& c, std::vector<bool>& w) { c.appendNullRows(3), w.assign(3, true); }},
  };
  for (FieldType type : {FieldType::Integer, FieldType::WideString}) {
    from.reset(type);
    from.appendNullRows(fromNull.size());
    for (std::size_t r = 0; r < fromNull.size(); ++r)
      if (!fromNull[r]) {
        std::vector<bool> ignored(fromNull.size());
        write(from, ignored, r);
      }
    FieldColumn c;
    c.reset(type);
    std::vector<bool> want;
    for (const Step& s : steps) {
      s.apply(c, want);
      SCOPED_TRACE(fieldTypeName(type).toStdString());
      expectNulls(c, want, s.name);
      if (HasFatalFailure())
        return;
    }
  }
}

// The same through a table: assignments, clearing, a cancelled insert, a
// copy of rows with Nulls and the table emptied.
TEST(DataSetNullRows, ATableReadsItsNullRowsAfterEveryKindOfWrite)
{
  MemDataSet t;
  Field* n = t.addField(QStringLiteral("N"), FieldType::Integer);
  Field* s = t.addField(QStringLiteral("S"), FieldType::WideString, 10);
  t.open();
  for (int i = 0; i < 100; ++i) {
    t.append();
    n->setAsInteger(i);
    s->setAsString(QStringLiteral("ред %1").arg(i));
    t.post();
  }
  auto nullsRead = [&](Field* f) {
    std::vector<int> rows;
    for (t.first(); !t.eof(); t.next())
      if (f->isNull())
        rows.push_back(t.recNo());
    return rows;
  };
  EXPECT_EQ(nullsRead(n), std::vector<int>{});
  EXPECT_EQ(n->column().nullRows, 0u);

  t.setRecNo(70);
  t.edit();
  n->clear();
  s->setValue(QVariant());
  t.post();
  EXPECT_EQ(nullsRead(n), std::vector<int>{70});
  EXPECT_EQ(nullsRead(s), std::vector<int>{70});

  t.append();
  n->setAsInteger(7);
  t.cancel();
  t.append(); // a new row stays Null in the field not written
  s->setAsString(QStringLiteral("нов"));
  t.post();
  EXPECT_EQ(nullsRead(n), (std::vector<int>{70, 101}));
  EXPECT_EQ(nullsRead(s), std::vector<int>{70});

  MemDataSet copy;
  copy.loadFromDataSet(t, MemDataSet::LoadStructure | MemDataSet::LoadRecords);
  std::vector<int> copied;
  for (copy.first(); !copy.eof(); copy.next())
    if (copy.field(0)->isNull())
      copied.push_back(copy.recNo());
  EXPECT_EQ(copied, (std::vector<int>{70, 101}));

  t.emptyTable();
  EXPECT_EQ(n->column().nullRows, 0u);
  t.append();
  t.post();
  EXPECT_EQ(nullsRead(n), std::vector<int>{1});
}

} // namespace NullRowsTest
