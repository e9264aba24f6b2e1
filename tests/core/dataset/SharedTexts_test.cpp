// A copied text refers to the characters of the table it was copied from:
// whatever either table does afterwards (edit, rewrite until its texts are
// compacted, sort, empty, close, grow, be freed), the other keeps its texts.
#include "MemDataSet.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <memory>

namespace {

// Texts at the bounds of a block of the store (65 536 code units), each
// after short texts: exactly a block; a text of one code unit that starts a
// block, then one of 65 535 (together they would fill a block); one longer
// than a block; one of 65 534 and then one of 2 that fill a block exactly.
const std::map<int, QString>& boundaryTexts()
{
  static const std::map<int, QString> texts{
      {7, QString(65536, QChar(u'д'))},          {8, QStringLiteral("x")},
      {9, QString(65535, QChar(u'ю'))},          {1001, QString(70001, QLatin1Char('e'))},
      {1003, QString(65534, QChar(u'ж'))},       {1004, QStringLiteral("ab")}};
  return texts;
}

// The text of row id: Null, empty, texts of both cases in many lengths, and
// the texts at the bounds of a block, so the source's texts fill several
// blocks and cross their boundaries.
QVariant textOf(int id)
{
  const auto b = boundaryTexts().find(id);
  if (b != boundaryTexts().end())
    return b->second;
  if (id % 11 == 3)
    return QVariant();
  if (id % 11 == 5)
    return QString(QLatin1String(""));
  const QString base = id % 2 ? QStringLiteral("РЕД %1 ").arg(id) : QStringLiteral("ред %1 ").arg(id);
  return base.repeated(1 + id % 9);
}

class SharedTexts : public ::testing::Test {
protected:
  static constexpr int Rows = 6000;

  void SetUp() override { fill(src, 0, Rows); }

  static void fill(MemDataSet& t, int from, int to)
  {
    if (t.fieldCount() == 0) {
      t.addField(QStringLiteral("ID"), FieldType::Integer);
      t.addField(QStringLiteral("T"), FieldType::WideString, 0);
    }
    if (!t.active())
      t.open();
    for (int id = from; id < to; ++id) {
      t.append();
      t.field(0)->setAsInteger(id);
      t.field(1)->setValue(textOf(id));
      t.post();
    }
  }

  // Every visible row's text against the one expected for its ID (textOf
  // unless changed names another); Null and empty text told apart.
  static void expectTexts(DataSet& t, const std::map<int, QVariant>& changed, int rows, const char* what)
  {
    ASSERT_EQ(t.recordCount(), rows) << what;
    const Field* id = t.field(0);
    const Field* text = t.field(1);
    for (int r = 0; r < t.recordCount(); ++r) {
      const int key = t.valueAt(r, id).toInt();
      const auto c = changed.find(key);
      const QVariant want = c != changed.end() ? c->second : textOf(key);
      const QVariant got = t.valueAt(r, text);
      ASSERT_EQ(got.isNull(), want.isNull()) << what << ": row of ID " << key;
      ASSERT_EQ(got.toString(), want.toString()) << what << ": row of ID " << key;
    }
  }

  static void setText(DataSet& t, int recIndex, const QVariant& text)
  {
    t.setRecNo(recIndex + 1);
    t.edit();
    t.field(1)->setValue(text);
    t.post();
  }

  // Rewrites one row until the table's texts are compacted more than once.
  static QString rewriteMany(DataSet& t, int recIndex)
  {
    QString last;
    for (int i = 0; i < 700; ++i) {
      last = QString(500 + i % 13, QChar(u'a' + i % 26));
      setText(t, recIndex, last);
    }
    return last;
  }

  MemDataSet src;
};

TEST_F(SharedTexts, EditsCompactionsSortAndEmptyingOfOneTableLeaveTheOtherAlone)
{
  MemDataSet copy;
  copy.loadFromDataSet(src, MemDataSet::LoadStructure | MemDataSet::LoadRecords);
  expectTexts(copy, {}, Rows, "the copy");

  std::map<int, QVariant> copyChanged, srcChanged;
  // Short texts made long, long ones short, empty or Null, in either table.
  const struct {
    bool inCopy;
    int id;
    QVariant text;
  } edits[] = {{true, 10, QStringLiteral("правка")},
               {false, 20, QStringLiteral("друго")},
               {true, 9, QStringLiteral("кратко")},
               {true, 11, QString(65535, QChar(u'я'))},
               {true, 1003, QVariant()},
               {false, 7, QString(QLatin1String(""))},
               {false, 12, QString(65534, QChar(u'ц'))},
               {false, 13, QString(70001, QChar(u'щ'))},
               {false, 1001, QStringLiteral("е")}};
  for (const auto& e : edits) {
    setText(e.inCopy ? copy : src, e.id, e.text);
    (e.inCopy ? copyChanged : srcChanged)[e.id] = e.text;
  }
  expectTexts(src, srcChanged, Rows, "the source after editing the copy");
  expectTexts(copy, copyChanged, Rows, "the copy after editing the source");

  copyChanged[30] = rewriteMany(copy, 30);
  expectTexts(copy, copyChanged, Rows, "the copy after its compaction");
  expectTexts(src, srcChanged, Rows, "the source after the copy's compaction");
  srcChanged[40] = rewriteMany(src, 40);
  expectTexts(src, srcChanged, Rows, "the source after its compaction");
  expectTexts(copy, copyChanged, Rows, "the copy after the source's compaction");

  ASSERT_TRUE(copy.sortBy(QStringLiteral("T:D;ID")));
  expectTexts(copy, copyChanged, Rows, "the sorted copy");

  // A copy of the sorted copy, then the copy and the source emptied, closed
  // and refilled: the copy's copy keeps every text.
  MemDataSet second;
  second.loadFromDataSet(copy, MemDataSet::LoadStructure | MemDataSet::LoadRecords);
  copy.emptyTable();
  src.close();
  src.open();
  fill(src, 0, 100);
  expectTexts(src, {}, 100, "the refilled source");
  expectTexts(second, copyChanged, Rows, "the copy of the copy");
}

TEST_F(SharedTexts, ASourceGrowingAfterTheCopyWritesPastTheSharedTexts)
{
  // The squeeze gives the spare room of the source's last block back; a
  // text written into it afterwards must not move the characters the copy
  // refers to.
  src.squeeze();
  MemDataSet copy;
  copy.loadFromDataSet(src, MemDataSet::LoadStructure | MemDataSet::LoadRecords);
  fill(src, Rows, Rows + 3000);
  fill(copy, Rows + 3000, Rows + 4000);
  expectTexts(src, {}, Rows + 3000, "the grown source");
  std::map<int, QVariant> none;
  ASSERT_EQ(copy.recordCount(), Rows + 1000);
  expectTexts(copy, none, Rows + 1000, "the grown copy");
}

TEST_F(SharedTexts, ACopyOfAFewRowsDoesNotKeepTheSourcesTextsAlive)
{
  auto big = std::make_unique<MemDataSet>();
  fill(*big, 0, 20000);
  big->setFilterText(QStringLiteral("ID >= 10 and ID < 210"));
  big->setFiltered(true);
  MemDataSet few;
  few.loadFromDataSet(*big, MemDataSet::LoadStructure | MemDataSet::LoadRecords);
  big->setFiltered(false);
  // Referring to the source's block would count a good part of 64K code
  // units; the 200 texts' own copies take about 8K.
  EXPECT_LT(few.storeBytes() * 40, big->storeBytes());
  big.reset();
  ASSERT_EQ(few.recordCount(), 200);
  EXPECT_EQ(few.valueAt(0, few.field(0)).toInt(), 10);
  expectTexts(few, {}, 200, "the few rows after the source is freed");
}

TEST_F(SharedTexts, RowsCopiedWithinOneTableStayApartFromTheirOriginals)
{
  MemDataSet::CopyPairs pairs{{src.field(0), src.field(0)}, {src.field(1), src.field(1)}};
  src.appendRecords(src, pairs);
  ASSERT_EQ(src.recordCount(), 2 * Rows);
  setText(src, 2, QStringLiteral("първо"));
  setText(src, Rows + 4, QStringLiteral("второ"));
  for (int r = 0; r < 2 * Rows; ++r) {
    const int id = r % Rows;
    const QVariant got = src.valueAt(r, src.field(1));
    const QVariant want = r == 2 ? QVariant(QStringLiteral("първо"))
                        : r == Rows + 4 ? QVariant(QStringLiteral("второ"))
                                        : textOf(id);
    ASSERT_EQ(got.isNull(), want.isNull()) << r;
    ASSERT_EQ(got.toString(), want.toString()) << r;
  }
}

TEST_F(SharedTexts, CopiesFromManySourcesInTurnKeepEveryText)
{
  // Two sources whose block numbers coincide, copied row by row in turn:
  // the table finds each source's block anew instead of mixing them up.
  MemDataSet other;
  other.addField(QStringLiteral("ID"), FieldType::Integer);
  other.addField(QStringLiteral("T"), FieldType::WideString, 0);
  other.open();
  for (int id = 0; id < Rows; ++id) {
    other.append();
    other.field(0)->setAsInteger(id + Rows);
    other.field(1)->setValue(textOf(id + Rows));
    other.post();
  }
  MemDataSet mixed;
  mixed.copyStructure(src);
  mixed.open();
  // Then the texts at the bounds of a block, each alone (the squeeze after
  // each copy gives a few texts blocks of their own, long texts included).
  std::vector<std::pair<MemDataSet*, int>> picks;
  for (int r = 0; r < 400; ++r)
    picks.emplace_back(r % 2 ? &other : &src, r % 2 ? Rows + r * 13 : r * 13);
  for (const auto& b : boundaryTexts())
    picks.emplace_back(&src, b.first);
  for (const auto& [from, id] : picks) {
    from->setFilterText(QStringLiteral("ID = %1").arg(id));
    from->setFiltered(true);
    mixed.loadFromDataSet(*from, MemDataSet::LoadRecords);
  }
  ASSERT_EQ(mixed.recordCount(), int(picks.size()));
  expectTexts(mixed, {}, int(picks.size()), "the rows copied in turn");
}

TEST_F(SharedTexts, RowByRowCopiesKeepEveryTextAndItsLength)
{
  // Each row through the writer's copy (a text shared one at a time).
  MemDataSet rows;
  rows.copyStructure(src);
  rows.appendRows(Rows, [&](MemDataSet::RowWriter& w) {
    for (int r = 0; r < Rows; ++r) {
      const std::size_t row = w.append();
      w.copy(row, rows.field(0), src, r, src.field(0));
      w.copy(row, rows.field(1), src, r, src.field(1));
    }
  });
  expectTexts(rows, {}, Rows, "the rows copied one by one");

  // A text field limited to 65 535 code units takes the text of exactly
  // that length and refuses the longer ones.
  const struct {
    int id;
    bool fits;
  } cases[] = {{1003, true}, {9, true}, {7, false}, {1001, false}, {1004, true}};
  for (const auto& c : cases) {
    MemDataSet limited;
    limited.addField(QStringLiteral("ID"), FieldType::Integer);
    limited.addField(QStringLiteral("T"), FieldType::WideString, 65535);
    limited.open();
    auto copyRow = [&] {
      limited.appendRows(1, [&](MemDataSet::RowWriter& w) { w.copy(w.append(), limited.field(1), src, c.id, src.field(1)); });
    };
    if (c.fits) {
      copyRow();
      EXPECT_EQ(limited.valueAt(0, limited.field(1)).toString(), textOf(c.id).toString()) << c.id;
    } else {
      EXPECT_THROW(copyRow(), EConvertError) << c.id;
    }
  }
}

// A column of few distinct values keeps each once: every row of a value
// refers to the same characters. Edits, Nulls, empties, long and distinct
// texts, compactions, a sort and a squeeze keep every row's own value.
TEST(RepeatedTexts, ShareOnePlaceAndEachRowStillChangesAlone)
{
  constexpr int Rows = 30000;
  auto initial = [](int id) -> QVariant {
    if (id % 97 == 3)
      return QVariant();
    if (id % 89 == 5)
      return QString(QLatin1String(""));
    if (id % 50 == 7)
      return QStringLiteral("единствен %1").arg(id);
    return QStringLiteral("Отдел %1").arg(id % 40);
  };
  MemDataSet t;
  t.addField(QStringLiteral("ID"), FieldType::Integer);
  t.addField(QStringLiteral("T"), FieldType::WideString, 0);
  t.open();
  std::vector<QVariant> want(Rows);
  for (int id = 0; id < Rows; ++id) {
    want[std::size_t(id)] = initial(id);
    t.append();
    t.field(0)->setAsInteger(id);
    t.field(1)->setValue(want[std::size_t(id)]);
    t.post();
  }
  auto expectRows = [&](const char* what) {
    ASSERT_EQ(t.recordCount(), Rows) << what;
    for (int r = 0; r < Rows; ++r) {
      const int id = t.valueAt(r, t.field(0)).toInt();
      const QVariant got = t.valueAt(r, t.field(1));
      const QVariant& w = want[std::size_t(id)];
      ASSERT_EQ(got.isNull(), w.isNull()) << what << ": ID " << id;
      ASSERT_EQ(got.toString(), w.toString()) << what << ": ID " << id;
    }
  };
  // The rows of each department's text, at one place; returns how many texts.
  auto expectShared = [&](const char* what) {
    std::map<QString, const char16_t*> place;
    const Field::Column& c = t.field(1)->column();
    for (std::size_t row = 0; row < std::size_t(Rows); ++row) {
      const QStringView v = c.textAt(row);
      if (c.isNull(row) || !v.startsWith(u"Отдел"))
        continue;
      const auto [it, fresh] = place.emplace(v.toString(), v.utf16());
      ASSERT_EQ(it->second, v.utf16()) << what << ": row " << row << " " << v.toString().toStdString();
    }
    EXPECT_EQ(place.size(), 40u) << what;
  };
  expectRows("filled");
  expectShared("filled");

  // Rows holding a shared text get another shared one, a new department, a
  // long text, Null or an empty text, until the column was compacted.
  for (int i = 0; i < 30000; ++i) {
    const int id = int((std::int64_t(i) * 7919) % Rows);
    QVariant v;
    switch (i % 6) {
    case 0: v = QStringLiteral("Отдел %1").arg((i / 6) % 40); break;
    case 1: v = QStringLiteral("Отдел %1").arg(40 + (i / 6) % 3); break;
    case 2: v = QString(120 + i % 7, QChar(u'а' + i % 20)); break;
    case 3: v = QVariant(); break;
    case 4: v = QString(QLatin1String("")); break;
    default: v = QStringLiteral("Отдел %1").arg(i % 40);
    }
    t.setRecNo(id + 1);
    t.edit();
    t.field(1)->setValue(v);
    t.post();
    want[std::size_t(id)] = v;
  }
  expectRows("after the edits");
  ASSERT_TRUE(t.sortBy(QStringLiteral("T;ID:D")));
  expectRows("sorted");
  t.squeeze();
  expectRows("squeezed");
  ASSERT_TRUE(t.sortBy(QString()));
  // 43 departments now; their rows still share one place each, as far as
  // the texts written since the last compaction go.
  std::map<QString, std::set<const char16_t*>> places;
  const Field::Column& c = t.field(1)->column();
  for (std::size_t row = 0; row < std::size_t(Rows); ++row)
    if (!c.isNull(row) && c.textAt(row).startsWith(u"Отдел"))
      places[c.textAt(row).toString()].insert(c.textAt(row).utf16());
  EXPECT_EQ(places.size(), 43u);
  std::size_t held = 0;
  for (const auto& [text, at] : places)
    held += at.size();
  EXPECT_LT(held, 43u * 4) << "department texts are copied again and again";
}

} // namespace
