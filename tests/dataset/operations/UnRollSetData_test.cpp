// The Unroll operation: settings element, distinct values, headings and
// groups, generated columns and the placing of every row's values.
#include "MemDataSet.h"
#include "OperationTables.h"
#include "GlobalVariablesU.h"
#include "IndFormU.h"
#include "QorException.h"
#include "QorInd.h"
#include "QorXmlNode.h"
#include "UnRollSetData.h"

#include <gtest/gtest.h>

namespace UnRollSetDataTest {

using OperationTables::Col;
using OperationTables::expectRefusedBeforeTouching;
using OperationTables::makeTable;
using OperationTables::namesOf;

// The groups go in as ready XML, so a caller has to escape them itself. The element is called F
// here while SaveToXML writes Field_1; reading goes by position and attributes, not by that name.
QString field(const char* name, const QString& groups = {})
{
  return QStringLiteral("<F FieldName=\"%1\">%2</F>").arg(QString::fromUtf8(name), groups);
}

// Both parts are put in by one arg call, so a percent sign inside the first is not taken for a
// place marker. An empty second part gives an element without value fields.
QString unroll(const QString& unrollFields, const QString& valueFields)
{
  return QStringLiteral("<UnRoll DisplayName=\"Р\" OperationIdx=\"9\"><UnRollFields>%1</UnRollFields>"
                        "<ValueFields>%2</ValueFields></UnRoll>")
      .arg(unrollFields, valueFields);
}

// The generated cells of a row as "name=value" for the non-empty ones.
QStringList filledOf(DataSet& d, int row)
{
  // Only Null cells are skipped. A 0 or an empty text that was really stored would be listed.
  QStringList out;
  for (int i = 0; i < d.fieldCount(); ++i) {
    const Field* f = d.field(i);
    if (f->fieldName().startsWith(QLatin1String("F_")) && !d.valueAt(row, f).isNull())
      out << f->fieldName() + QLatin1Char('=') + d.valueAt(row, f).toString();
  }
  return out;
}

// Five rows with three distinct towns once case is folded: "Русе" in rows 0 and 4, "бургас" in
// rows 1 and 3, "Плевен" in row 2. Id is the row number plus 1, which lets a test check the row
// order.
class Towns : public ::testing::Test {
protected:
  void SetUp() override
  {
    makeTable(s, {{"Town", FieldType::WideString, "Град"}, {"Amount", FieldType::Float, "Сума", "0.00"}, {"Id", FieldType::Integer}},
              {{QStringLiteral("Русе"), 10.0, 1},
               {QStringLiteral("бургас"), 20.0, 2},
               {QStringLiteral("Плевен"), 30.0, 3},
               {QStringLiteral("Бургас"), 40.0, 4},
               {QStringLiteral("русе"), 5.0, 5}});
  }
  MemDataSet s, d;
};

TEST_F(Towns, DistinctValuesFoldCaseAndTheFirstSpellingNamesTheColumn)
{
  TUnRollSetData data(&s, &d);
  data.LoadFromXML(unroll(field("Town"), field("Amount")));
  data.Fill(nullptr, false);
  // The source columns are copied with a V before their names. The generated ones are F_, the
  // number of the value field, then the number of the heading in sorted order: "бургас" 1,
  // "Плевен" 2, "Русе" 3.
  EXPECT_EQ(namesOf(d), (QStringList{"VTown", "VAmount", "VId", "F_1_1", "F_1_2", "F_1_3"}));
  // The tag tells the role of a copied column: 1 for the unrolled field, -1 for the value field
  // and 0 for the rest.
  EXPECT_EQ(d.field(0)->tag, 1);
  EXPECT_EQ(d.field(1)->tag, -1);
  EXPECT_EQ(d.field(2)->tag, 0);
  EXPECT_EQ(d.field(0)->displayLabel(), QStringLiteral("Град"));
  // A generated column is labelled with the value field's label, " за " and the heading, and takes
  // its type and display format from the value field.
  EXPECT_EQ(d.field(3)->displayLabel(), QStringLiteral("Сума за бургас"));
  EXPECT_EQ(d.field(4)->displayLabel(), QStringLiteral("Сума за Плевен"));
  EXPECT_EQ(d.field(5)->displayLabel(), QStringLiteral("Сума за Русе"));
  EXPECT_EQ(d.field(5)->dataType(), FieldType::Float);
  EXPECT_EQ(d.field(5)->displayFormat, QStringLiteral("0.00"));
  ASSERT_EQ(d.recordCount(), 5);
  // Row 3 holds "Бургас" and still lands in F_1_1, the column named after "бургас" from row 1.
  const QList<QStringList> expected{{"F_1_3=10"}, {"F_1_1=20"}, {"F_1_2=30"}, {"F_1_1=40"}, {"F_1_3=5"}};
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(filledOf(d, r), expected[r]) << r;
    // Each source row gives one destination row in the same order; rows of the same town are not
    // merged.
    EXPECT_EQ(d.valueAt(r, d.field(2)).toInt(), r + 1);
  }
}

TEST_F(Towns, WithoutValueFieldsOrRowsOrInStructureOnly)
{
  {
    TUnRollSetData data(&s, &d);
    data.LoadFromXML(unroll(field("Town"), {}));
    data.Fill(nullptr, false);
    // Without value fields there is nothing to spread, so the result is a plain copy and the names
    // get no V.
    EXPECT_EQ(namesOf(d), (QStringList{"Town", "Amount", "Id"}));
    EXPECT_EQ(d.recordCount(), 5);
    // The copy keeps the row's own spelling, not the first one met.
    EXPECT_EQ(d.valueAt(3, d.field(0)).toString(), QStringLiteral("Бургас"));
  }
  {
    TUnRollSetData data(&s, &d);
    data.LoadFromXML(unroll(field("Town"), field("Amount")));
    data.Fill(nullptr, true);
    // Three copied and three generated columns: the values are scanned even when only the
    // structure is wanted, since the columns depend on them.
    EXPECT_EQ(d.fieldCount(), 6);
    EXPECT_EQ(d.recordCount(), 0);
  }
  // Comes last because the two blocks above need the rows.
  s.emptyTable();
  TUnRollSetData data(&s, &d);
  data.LoadFromXML(unroll(field("Town"), field("Amount")));
  data.Fill(nullptr, false);
  // No rows means no distinct values and so no generated columns, but the V names stay because a
  // value field is set.
  EXPECT_EQ(namesOf(d), (QStringList{"VTown", "VAmount", "VId"}));
  EXPECT_EQ(d.recordCount(), 0);
}

TEST_F(Towns, UnknownAndRepeatedFieldsAreDroppedAndTheElementRoundTrips)
{
  TUnRollSetData data(&s, &d);
  // "town" repeats "Town" in another case and "Nope" is not in the source. Town is dropped from
  // the value fields as well, because it is already being unrolled; a field stands in one list at
  // a time.
  data.LoadFromXML(unroll(field("Town") + field("Nope") + field("town"),
                          field("Town") + field("Amount", "<G Name=\"x\" Kind=\"Other\">zz</G>")));
  ASSERT_EQ(data.UnRollFields.size(), 1);
  ASSERT_EQ(data.ValueFields.size(), 1);
  EXPECT_EQ(data.ValueFields[0].SourceField->fieldName(), QStringLiteral("Amount"));
  // Only Id is left, as Town is unrolled and Amount is a value.
  EXPECT_EQ(data.AvailableFields.size(), 1);
  EXPECT_TRUE(data.IsAvailable(s.field(2)));
  // The name holds characters that XML reserves, so it survives only if writing escapes it and
  // reading restores it. The second group takes the rest, and its member must not be written.
  data.UnRollFields[0].Groups = {{QStringLiteral("Север & <юг>"), false, {QStringLiteral("Русе"), QStringLiteral("Плевен")}, 1},
                                 {QStringLiteral("Друго"), true, {QStringLiteral("dropped")}, 2}};
  const QString xml = data.SaveToXML();
  const auto root = QorXmlNode::parse(xml);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->attribute(QStringLiteral("OperationIdx")), QStringLiteral("9"));
  const QorXmlNode* f1 = root->firstChildElement(QStringLiteral("UnRollFields"))->firstChildElement();
  // Written elements are numbered from 1 within their parent, so the second group is Grupa_2.
  EXPECT_EQ(f1->name(), QStringLiteral("Field_1"));
  EXPECT_EQ(f1->childElements().at(1)->name(), QStringLiteral("Grupa_2"));
  EXPECT_EQ(f1->childElements().at(1)->text(), QString()); // Other groups keep no members

  // A separate object does the reading, so nothing kept in the first one can make the check pass.
  TUnRollSetData again(&s, &d);
  again.LoadFromXML(xml);
  ASSERT_EQ(again.UnRollFields.size(), 1);
  const QList<TGrupa>& groups = again.UnRollFields[0].Groups;
  ASSERT_EQ(groups.size(), 2);
  EXPECT_EQ(groups[0].Name, QStringLiteral("Север & <юг>"));
  EXPECT_EQ(groups[0].Members, (QStringList{"Русе", "Плевен"}));
  EXPECT_FALSE(groups[0].Other);
  EXPECT_TRUE(groups[1].Other);
  EXPECT_EQ(again.DisplayName, QStringLiteral("Р"));
}

TEST_F(Towns, TheScanKeepsTheFirstSpellingInTheOrderMetAndLeavesTheCursor)
{
  // The scan walks the whole table, so a cursor away from both ends shows whether its place is
  // restored.
  s.setRecNo(4);
  TQorInd ind;
  ind.Start(QStringLiteral("t"), QStringLiteral("s"), 0, 100, false);
  TUnRollSetData data(&s, &d);
  data.LoadFromXML(unroll(field("Town"), field("Amount")));
  data.CollectValues(false, &ind);
  ind.Stop();
  // Values stays in the order met; the sorting is applied to the headings, not to this list.
  EXPECT_EQ(data.UnRollFields[0].Values, (QStringList{"Русе", "бургас", "Плевен"}));
  EXPECT_TRUE(data.ValuesCollected);
  EXPECT_EQ(s.recNo(), 4);
}

TEST(UnRollGroups, FirstSelectedGroupWinsOtherTakesTheRestNoGroupLeavesCellsEmpty)
{
  MemDataSet s;
  makeTable(s, {{"Month", FieldType::Integer}, {"Amount", FieldType::Float, "Сума"}}, {{7, 1.0}, {1, 2.0}, {8, 3.0}});
  // Members are separated by line feeds. The second group has no Kind and counts as a selected
  // one: if it took the rest, month 1 would land in it in the second run below.
  const QString selected = QStringLiteral("<G Name=\"Лято\" Kind=\"Selected\">6\n7\n8</G><G Name=\"Юли\">7</G>");
  // The group for the rest is put first on purpose: it still gets only months that no selected
  // group names, so 7 and 8 pass it by.
  const QString groups = QStringLiteral("<G Name=\"Друго\" Kind=\"Other\"/>") + selected;
  MemDataSet d;
  TUnRollSetData data(&s, &d);
  data.LoadFromXML(unroll(field("Month", groups), field("Amount")));
  data.Fill(nullptr, false);
  // There is one column per group. "Юли" has its column although no row fills it.
  EXPECT_EQ(namesOf(d).mid(2), (QStringList{"F_1_1", "F_1_2", "F_1_3"}));
  EXPECT_EQ(d.field(2)->displayLabel(), QStringLiteral("Сума за Друго"));
  EXPECT_EQ(d.field(3)->displayLabel(), QStringLiteral("Сума за Лято"));
  EXPECT_EQ(d.field(4)->displayLabel(), QStringLiteral("Сума за Юли"));
  // Month 7 is a member of both "Лято" and "Юли", and the earlier group gets the value.
  EXPECT_EQ(filledOf(d, 0), QStringList{"F_1_2=1"});
  EXPECT_EQ(filledOf(d, 1), QStringList{"F_1_1=2"});
  EXPECT_EQ(filledOf(d, 2), QStringList{"F_1_2=3"});

  MemDataSet d2;
  TUnRollSetData without(&s, &d2);
  without.LoadFromXML(unroll(field("Month", selected), field("Amount")));
  without.Fill(nullptr, false);
  ASSERT_EQ(d2.recordCount(), 3);
  // Month 1 belongs to no group now. Its row is kept with its source values, but none of its
  // generated cells is filled.
  EXPECT_EQ(filledOf(d2, 1), QStringList());
  EXPECT_EQ(d2.valueAt(1, d2.field(0)).toInt(), 1);
  // Without the group for the rest, "Лято" is the first group, and its column number drops from 2
  // to 1.
  EXPECT_EQ(filledOf(d2, 0), QStringList{"F_1_1=1"});
}

TEST(UnRollCombinations, LastUnrollFieldVariesFastestAndValueFieldSlowest)
{
  MemDataSet s;
  makeTable(s,
            {{"Year", FieldType::Integer}, {"Kind", FieldType::WideString}, {"Half", FieldType::Integer},
             {"Amount", FieldType::Float, "Сума"}, {"Qty", FieldType::Integer, "Брой"}},
            {{2021, QStringLiteral("А"), 1, 1.5, 1}, {2022, QStringLiteral("А"), 2, 2.5, 2}, {2022, QStringLiteral("А"), 1, 3.5, 3}});
  MemDataSet d;
  TUnRollSetData data(&s, &d);
  data.LoadFromXML(unroll(field("Year") + field("Kind") + field("Half"), field("Amount") + field("Qty")));
  data.Fill(nullptr, false);
  // Two years, one kind and two halves make 4 combinations, and two value fields make 8 columns.
  // The first number is the value field, then follow year, kind and half. Columns come from
  // combinations of the values, so F_1_1_1_2 exists though no row has 2021 with half 2.
  EXPECT_EQ(namesOf(d).mid(5), (QStringList{"F_1_1_1_1", "F_1_1_1_2", "F_1_2_1_1", "F_1_2_1_2", "F_2_1_1_1",
                                            "F_2_1_1_2", "F_2_2_1_1", "F_2_2_1_2"}));
  // Read from the left: Qty, the second year, the only kind, the second half.
  EXPECT_EQ(d.fieldByName(QStringLiteral("F_2_2_1_2"))->displayLabel(), QStringLiteral("Брой за 2022, А, 2"));
  EXPECT_EQ(d.fieldByName(QStringLiteral("F_2_2_1_2"))->dataType(), FieldType::Integer);
  // A row fills one cell per value field, both at the same combination.
  EXPECT_EQ(filledOf(d, 1), (QStringList{"F_1_2_1_2=2.5", "F_2_2_1_2=2"}));
  EXPECT_EQ(filledOf(d, 2), (QStringList{"F_1_2_1_1=3.5", "F_2_2_1_1=3"}));
  // Reordering the unroll fields renames the generated columns.
  data.UnRollFields[0].Order = 3;
  data.UnRollFields[2].Order = 1;
  data.Fill(nullptr, false);
  EXPECT_EQ(d.fieldByName(QStringLiteral("F_2_2_1_2"))->displayLabel(), QStringLiteral("Брой за 2, А, 2022"));
  // Row 2 is 2022, "А", half 1. With half first and year last its numbers become 1, 1, 2, so 3.5
  // moves from F_1_2_1_1 to F_1_1_1_2.
  EXPECT_EQ(filledOf(d, 2), (QStringList{"F_1_1_1_2=3.5", "F_2_1_1_2=3"}));
}

TEST(UnRollHeadings, SortedCaseInsensitivelyWithTheFirstSpelling)
{
  MemDataSet s;
  makeTable(s, {{"Code", FieldType::WideString}, {"N", FieldType::Integer}},
            {{QStringLiteral("b"), 1}, {QStringLiteral("A"), 2}, {QStringLiteral("a"), 3}, {QStringLiteral("c"), 4}});
  MemDataSet d;
  TUnRollSetData data(&s, &d);
  data.LoadFromXML(unroll(field("Code"), field("N")));
  data.Fill(nullptr, false);
  // "A" and "a" are one heading, spelled as in row 1, where it was met first. It sorts before "b"
  // although "b" was met earlier.
  EXPECT_EQ(data.UnRollFields[0].Headings(), (QStringList{"A", "b", "c"}));
  // Row 2 holds "a" and finds the column through the folded value.
  EXPECT_EQ(filledOf(d, 2), QStringList{"F_1_1=3"});
}

TEST(UnRollMoves, MovingAFieldKeepsItsGroupsAndOrderFollowsTheTarget)
{
  MemDataSet s;
  makeTable(s, {{"A", FieldType::Integer}, {"B", FieldType::Integer}, {"C", FieldType::Integer}}, {});
  // Moving fields between the lists needs only the source, so no destination is given.
  TUnRollSetData data(&s, nullptr);
  ASSERT_TRUE(data.MoveField(s.field(1), TUnRollSetData::Available, TUnRollSetData::UnRollList));
  ASSERT_TRUE(data.MoveField(s.field(0), TUnRollSetData::Available, TUnRollSetData::UnRollList));
  // B was moved first and A second, so A is at index 1 with order 2.
  EXPECT_EQ(data.UnRollFields[1].Order, 2);
  data.UnRollFields[0].Groups << TGrupa{QStringLiteral("g"), false, {QStringLiteral("1")}, 1};
  ASSERT_TRUE(data.MoveField(s.field(1), TUnRollSetData::UnRollList, TUnRollSetData::Available));
  // B is among the available fields by now. A move that names a list the field is not in is
  // refused and changes nothing, so the next move still finds it.
  EXPECT_FALSE(data.MoveField(s.field(1), TUnRollSetData::UnRollList, TUnRollSetData::ValueList));
  ASSERT_TRUE(data.MoveField(s.field(1), TUnRollSetData::Available, TUnRollSetData::UnRollList));
  // B returns behind A, not to its old first place, and its group returns with it.
  EXPECT_EQ(data.FieldIndex(s.field(1), TUnRollSetData::UnRollList), 1);
  EXPECT_EQ(data.UnRollFields[1].Groups.size(), 1);
  EXPECT_FALSE(data.IsAvailable(s.field(1)));
}


// Every cell of an unroll of Month over a float, an integer and a text
// value field checked against its source row: Null kept apart from 0 and
// from an empty text, a generated column no row fills (month 4's values are
// all Null), the first and the last row, row counts around the 64 rows of a
// word of null bits, a sorted source, one row and an empty source.
TEST(UnRollCells, EveryCellIsItsSourceRowsValueOrNull)
{
  for (const int rows : {0, 1, 63, 64, 65, 130}) {
    for (const bool sorted : {false, true}) {
      SCOPED_TRACE(testing::Message() << rows << " rows" << (sorted ? ", sorted" : ""));
      MemDataSet s;
      QList<QVariantList> data;
      for (int i = 0; i < rows; ++i) {
        // The last row is the only one of month 4 and has Null in its three value fields. A single
        // row is exempt, so that case keeps an ordinary month 1.
        const bool last = rows > 1 && i == rows - 1;
        const QVariant month = last ? QVariant(4) : QVariant(1 + i % 3);
        // Null and 0 fall on different cycles: row 0 has 0.0, row 1 Null, row 2 has 2.5 and row 7
        // again 0.0. Where both would apply, as in row 21, Null wins.
        const QVariant amount = last || i % 5 == 1 ? QVariant() : QVariant(i % 7 == 0 ? 0.0 : i * 1.25);
        // The cycles differ from those of the amount, so a row can have one value and lack the
        // other: row 2 has an amount but no quantity.
        const QVariant qty = last || i % 4 == 2 ? QVariant() : QVariant(i % 6 == 0 ? 0 : i);
        // Row 1 has an empty text, row 2 has "n2" and row 3 is Null, so the three states stand
        // next to each other.
        const QVariant note = last || i % 3 == 0 ? QVariant() : QVariant(i % 2 ? QStringLiteral("") : QStringLiteral("n%1").arg(i));
        data << QVariantList{i, month, amount, qty, note};
      }
      makeTable(s,
                {{"Id", FieldType::Integer}, {"Month", FieldType::Integer}, {"Amount", FieldType::Float, "Сума"},
                 {"Qty", FieldType::Integer, "Брой"}, {"Note", FieldType::WideString, "Бел"}},
                data);
      // The sort comes before Fill, and both sets are then read by row number, so the result has
      // to follow the sorted order and not the order of appending.
      if (sorted)
        s.sortBy(QStringLiteral("Id:D"));
      MemDataSet d;
      TUnRollSetData op(&s, &d);
      op.LoadFromXML(unroll(field("Month"), field("Amount") + field("Qty") + field("Note")));
      op.Fill(nullptr, false);
      // The rows before the last cycle through at most three months, and the last adds month 4: 63
      // rows give min(62, 3) + 1 = 4.
      const int distinct = rows == 0 ? 0 : rows == 1 ? 1 : std::min(rows - 1, 3) + 1;
      // Five copied columns plus one per value field and month: 17 for four months, 8 for one row,
      // 5 for an empty source.
      ASSERT_EQ(d.fieldCount(), 5 + 3 * distinct);
      ASSERT_EQ(d.recordCount(), rows);
      if (rows > 1)
        for (const char* name : {"F_1_4", "F_2_4", "F_3_4"}) { // month 4: only Nulls
          ASSERT_TRUE(d.findField(QString::fromLatin1(name)));
          EXPECT_TRUE(d.findField(QString::fromLatin1(name))->displayLabel().endsWith(QStringLiteral(" за 4")));
        }
      for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < 5; ++i) {
          const QVariant want = s.valueAt(r, s.field(i)), got = d.valueAt(r, d.field(i));
          // The Null state is compared on its own, so a Null that reads as 0 or as an empty text
          // cannot pass as equal.
          ASSERT_EQ(got.isNull(), want.isNull()) << "row " << r << " field " << i;
          ASSERT_EQ(got, want) << "row " << r << " field " << i;
        }
        const QString month = s.valueAt(r, s.field(1)).toString();
        for (int f = 5; f < d.fieldCount(); ++f) {
          const Field* g = d.field(f);
          // The columns of one value field stand together, as many as there are months. With four
          // months, columns 5 to 8 belong to field 2, 9 to 12 to field 3 and 13 to 16 to field 4.
          // An empty source never gets here, so the divisor is not 0.
          const int value = 2 + (f - 5) / distinct; // the value field it spreads
          const QVariant got = d.valueAt(r, g);
          // The label, not the column number, decides where a value belongs, so the check does not
          // repeat the numbering of the operation.
          if (g->displayLabel() == s.field(value)->displayLabel() + QStringLiteral(" за ") + month) {
            const QVariant want = s.valueAt(r, s.field(value));
            ASSERT_EQ(got.isNull(), want.isNull()) << "row " << r << ' ' << g->fieldName().toStdString();
            ASSERT_EQ(got, want) << "row " << r << ' ' << g->fieldName().toStdString();
          } else {
            // The columns of the other months have to stay empty in this row.
            ASSERT_TRUE(got.isNull()) << "row " << r << ' ' << g->fieldName().toStdString();
          }
        }
      }
    }
  }
}

} // namespace UnRollSetDataTest

namespace UnRollSetDataTest {

TEST(UnRollColumns, MoreGeneratedColumnsThanATableHoldsIsAnErrorNotAWrappedCount)
{
  // Two unroll fields of 65 536 distinct values each make 2^32 combinations,
  // a count an int wraps to 0 (every value then silently lost).
  MemDataSet s, d;
  Field* a = s.addField(QStringLiteral("A"), FieldType::Integer);
  Field* b = s.addField(QStringLiteral("B"), FieldType::Integer);
  Field* v = s.addField(QStringLiteral("V"), FieldType::Integer);
  s.open();
  constexpr int rows = 65536;
  // Both A and B take the row number, so 65 536 rows are enough for that many distinct values in
  // each.
  s.appendRows(rows, [&](MemDataSet::RowWriter& w) {
    for (int k = 0; k < rows; ++k) {
      const std::size_t row = w.append();
      w.setValue(row, a, k);
      w.setValue(row, b, k);
      w.setValue(row, v, 1);
    }
  });
  // The structure alone needs the same columns, so it has to be refused too.
  for (const bool structureOnly : {true, false}) {
    TUnRollSetData data(&s, &d);
    data.LoadFromXML(unroll(field("A") + field("B"), field("V")));
    try {
      data.Fill(nullptr, structureOnly);
      // Reached only if Fill did not throw.
      ADD_FAILURE() << "no error; generated fields: " << d.fieldCount();
    } catch (const EQorException& e) {
      // The message has to give 65 536 times 65 536 in full, which shows that the product was not
      // computed in 32 bits.
      EXPECT_TRUE(e.message().contains(QStringLiteral("4294967296"))) << e.message().toStdString();
    }
  }
}

} // namespace UnRollSetDataTest

namespace UnRollSetDataTest {

// Generated columns past the stated number, or their cells past the stated
// number, are refused with a message once the values are known, before the
// destination is touched: two unroll fields of 300 values each would make
// 90 000 columns.
TEST(UnRollColumns, AResultPastTheStatedSizeIsRefusedAtOnce)
{
  // The first case multiplies two fields, 300 by 300. The second is a single field one column over
  // the limit. In the third the 10000 columns are allowed, and it is 10001 rows times 10000
  // columns that exceeds the cells.
  const struct {
    const char* what;
    // Column A holds the row number modulo aValues, and B the same with bValues. In the last case
    // row 10000 repeats the value 0, which adds a row without adding a column.
    int rows, aValues, bValues;
    // When false, B stays an ordinary copied column and does not multiply the combinations.
    bool unrollB;
    const char* message;
  } cases[] = {
      {"two fields of 300 values", 300, 300, 300, true,
       "Операцията би създала 90000 колони, а позволените са най-много 16384."},
      {"one field past the columns", 16385, 16385, 1, false,
       "Операцията би създала 16385 колони, а позволените са най-много 16384."},
      {"the cells", 10001, 10000, 1, false,
       "Операцията би създала 100010000 клетки (10001 реда по 10000 колони), а позволените са най-много 100000000."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemDataSet s, d;
    makeTable(s, {{"A", FieldType::Integer}, {"B", FieldType::Integer}, {"V", FieldType::Integer}}, c.rows,
              [&c](int k) { return QVariantList{k % c.aValues, k % c.bValues, k}; });
    TUnRollSetData data(&s, &d);
    data.LoadFromXML(unroll(field("A") + (c.unrollB ? field("B") : QString()), field("V")));
    // The whole message is compared, so the counts and limits in it are checked along with the
    // refusal.
    expectRefusedBeforeTouching(d, [&data] { data.Fill(nullptr, false); }, QString::fromUtf8(c.message));
  }
}

// The filling shows its progress on the indicator and ends after the row in
// hand when the indicator's stop flag is set; the rows filled so far stay,
// as the other operations keep theirs.
TEST_F(Towns, AStopEndsTheFillingAfterTheRowInHand)
{
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "to the end");
    TQorInd ind;
    // A global, set before Start and put back below ahead of the assertions, so a failed one
    // cannot leave it on for later tests.
    QuietProcessing = true; // no window
    ind.Start(QStringLiteral("Разгъване"), QString(), 0, 100, false);
    ind.Stopped = stop; // pressed before the first row: seen after it
    MemDataSet out;
    TUnRollSetData data(&s, &out);
    data.LoadFromXML(unroll(field("Town"), field("Amount")));
    data.Fill(&ind, false);
    ind.Stop();
    QuietProcessing = false;
    // The flag is looked at after a row is done, so a stop set in advance still lets one row
    // through.
    ASSERT_EQ(out.recordCount(), stop ? 1 : 5);
    // Holds for both runs, so the row in hand is completed. The number 3 also shows that the three
    // headings were gathered in spite of the flag: with "Русе" alone the column would be F_1_1.
    EXPECT_EQ(filledOf(out, 0), QStringList{QStringLiteral("F_1_3=10")});
  }
}

} // namespace UnRollSetDataTest
