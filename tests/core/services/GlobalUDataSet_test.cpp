/*
 * Tests free functions that work on a data set given to them: padding and cutting texts, summing
 * and distributing a number column, choosing rows, checking required fields and copying field
 * definitions. Most tests build a small Table, call one helper and compare the whole column or the
 * current record afterwards. The helpers that read a database take their connection from global
 * session variables, so that fixture fills them with an in-memory SQLite database and resets them
 * at the end. The quiet mode for messages is global as well and has to be switched back by the
 * test that uses it.
 */
#include "GlobalUDataSet.h"

#include "DataSource.h"
#include "GlobalVariablesU.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// One column table of the given values (Null for invalid variants), IDs 1..n.
struct Table {
  // The fields have to exist before the set is opened. IDs follow the order of insertion, so until
  // the table is sorted an ID equals its record number, which the row tests rely on. The set is
  // left on its first record.
  explicit Table(FieldType type, const QVariantList& values, int size = 20)
  {
    id = ds.addField(QStringLiteral("ID"), FieldType::Integer);
    v = ds.addField(QStringLiteral("V"), type, size);
    ds.open();
    int n = 0;
    for (const QVariant& x : values) {
      ds.append();
      id->setAsInteger(++n);
      v->setValue(x);
      ds.post();
    }
    ds.first();
  }
  // Reads by row index from 0 and leaves the current record where it was. The values come in the
  // current sort order, so a sorted table must be sorted by ID again before it is compared.
  QVariantList column()
  {
    QVariantList out;
    for (int r = 0; r < ds.recordCount(); ++r)
      out << ds.valueAt(r, v);
    return out;
  }
  // The two field pointers belong to fields of this set and are valid only as long as it lives.
  MemDataSet ds;
  Field* id;
  Field* v;
};

// The target width is that of the longest text in the column, not the field size of 20. "7" gets
// two zeros and "45" gets one. The result 2 counts changed rows, not the three added symbols.
TEST(SymbolHelpers, AddPadsShorterTextsAndCountsThem)
{
  Table t(FieldType::WideString, {QStringLiteral("7"), QStringLiteral("123"), QStringLiteral("45")});
  t.ds.setRecNo(2);
  int posts = 0;
  // The handler has to stay silent during the helper's own posts and be attached again afterwards.
  // A missing field or a null data set changes nothing and gives 0.
  t.ds.events.afterPost = [&](DataSet&) { ++posts; };
  EXPECT_EQ(AddSymbolsToFieldBeginning(&t.ds, QStringLiteral("V"), u'0'), 2);
  EXPECT_EQ(t.column(), (QVariantList{QStringLiteral("007"), QStringLiteral("123"), QStringLiteral("045")}));
  EXPECT_EQ(t.ds.recNo(), 2);
  EXPECT_EQ(posts, 0) << "post handlers are detached";
  EXPECT_TRUE(t.ds.events.afterPost);
  EXPECT_EQ(AddSymbolsToFieldBeginning(&t.ds, QStringLiteral("Missing"), u'0'), 0);
  EXPECT_EQ(AddSymbolsToFieldBeginning(nullptr, QStringLiteral("V"), u'0'), 0);
}

// Changing a value in a set sorted on that column can move the row while the helper walks through
// it, so this checks that no row is skipped. Only leading zeros go: "0a0" becomes "a0" and "000"
// becomes empty. "b" is unchanged, hence 3.
TEST(SymbolHelpers, CutRemovesAllLeadingSymbolsEvenWhenSortedOnTheColumn)
{
  Table t(FieldType::WideString, {QStringLiteral("000"), QStringLiteral("0a0"), QStringLiteral("b"), QStringLiteral("00c")});
  t.ds.sortBy(QStringLiteral("V:D"));
  EXPECT_EQ(CutSymbolsFromFieldBeginning(&t.ds, QStringLiteral("V"), u'0'), 3);
  t.ds.sortBy(QStringLiteral("ID"));
  EXPECT_EQ(t.column(), (QVariantList{QString(""), QStringLiteral("a0"), QStringLiteral("b"), QStringLiteral("c")}));
}

TEST(ColumnSum, RoundsTheRunningSumToTheFieldFormat)
{
  Table t(FieldType::Float, {1.004, 1.004, 1.004, QVariant()});
  EXPECT_NEAR(GetColumnSum(&t.ds, QStringLiteral("V")), 3.012, 1e-9);
  t.v->displayFormat = QStringLiteral("0.00");
  EXPECT_NEAR(GetColumnSum(&t.ds, QStringLiteral("V"), QStringLiteral("ignored")), 3.0, 1e-9);
  Table s(FieldType::WideString, {QStringLiteral("1")});
  EXPECT_EQ(GetColumnSum(&s.ds, QStringLiteral("V")), 0) << "not numeric";
}

struct DistCase {
  // Also used as the name of the generated test, so it must be unique and consist of letters,
  // digits and underscores.
  const char* name;
  double total;
  QVariantList values;
  double step;
  double factor;
  QVariantList expected;
};

class Distribution : public ::testing::TestWithParam<DistCase> {};

TEST_P(Distribution, SharesAddUpToTheRoundedTotal)
{
  const DistCase& c = GetParam();
  Table t(FieldType::Float, c.values);
  ProportionalDistribution(c.total, &t.ds, QStringLiteral("V"), c.step, c.factor);
  const QVariantList got = t.column();
  ASSERT_EQ(got.size(), c.expected.size());
  for (qsizetype i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i].toDouble(), c.expected[i].toDouble(), 1e-9) << i;
}

// In the first case 10 / 3 rounds to 3 for each row, which adds up to 9, so the second row takes
// the missing 1. With a total of 0 and mixed signs the values are multiplied by the factor: 5 *
// 1.5 = 7.5 becomes 8 and -7.5 becomes -8. In the last case the first share, 9.998, already rounds
// to 10 and leaves 0 for the others.
const DistCase kDistCases[] = {
    {"ThreeOnes", 10, {1, 1, 1}, 1, 1, {3, 4, 3}},
    {"ZeroTotalBothSigns", 0, {5, -5}, 1, 1.5, {8, -8}},
    {"ZeroTotalOneSign", 0, {5, 6}, 1, 2, {0, 0}},
    {"ZeroColumnUsesFactor", 9, {0, 0, 0}, 1, 1, {0, 0, 0}},
    {"Weighted", 100, {1, 2, 1}, 0.01, 1, {25, 50, 25}},
    {"TotalReachedEarly", 10, {10, 0.001, 0.001}, 1, 1, {10, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Helpers, Distribution, ::testing::ValuesIn(kDistCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The wanted row is the nearest one that will survive the delete, the next before the previous.
// With 4 and 2 selected and the cursor on 2, that is 3. Once every row is selected nothing
// survives and the result is 0.
TEST(SelectedRows, IdAfterDeleteAndIdList)
{
  Table t(FieldType::Integer, {10, 20, 30, 40});
  BookmarkList sel(&t.ds);
  t.ds.last();
  EXPECT_EQ(GetIDToLocateAfterDelete(&sel, &t.ds, QStringLiteral("ID")), 3) << "no next row: the previous";
  t.ds.setRecNo(2);
  EXPECT_EQ(GetIDToLocateAfterDelete(&sel, &t.ds, QStringLiteral("ID")), 3);
  t.ds.last();
  sel.setCurrentRowSelected(true);
  EXPECT_EQ(GetIDToLocateAfterDelete(&sel, &t.ds, QStringLiteral("ID")), 3);
  t.ds.setRecNo(2);
  sel.setCurrentRowSelected(true);
  t.ds.setRecNo(2);
  EXPECT_EQ(GetIDToLocateAfterDelete(&sel, &t.ds, QStringLiteral("ID")), 3);
  for (int r : {1, 3}) {
    t.ds.setRecNo(r);
    sel.setCurrentRowSelected(true);
  }
  EXPECT_EQ(GetIDToLocateAfterDelete(&sel, &t.ds, QStringLiteral("ID")), 0) << "all rows selected";

  // The list keeps the order of selection, 4, 1, 2, and not the order of the rows, and the current
  // record is restored. With nothing selected the current row stands in for the selection.
  BookmarkList ids(&t.ds);
  for (int r : {4, 1, 2}) {
    t.ds.setRecNo(r);
    ids.setCurrentRowSelected(true);
  }
  t.ds.setRecNo(3);
  EXPECT_EQ(PrepareIDList(&ids, &t.ds, QStringLiteral("ID")), QStringLiteral("4,1,2"));
  EXPECT_EQ(t.ds.recNo(), 3);
  ids.clear();
  EXPECT_EQ(PrepareIDList(&ids, &t.ds, QStringLiteral("ID")), QStringLiteral("3"));
}

// A text of blanks and a number never set both count as missing, while a number set to 0 counts as
// filled. The message names every missing field by its label, but only the first one gets the
// focus.
TEST(RequiredFields, ListsBlankOnesAndAbortsSilently)
{
  MemDataSet ds;
  Field* a = ds.addField(QStringLiteral("A"), FieldType::WideString, 10);
  Field* b = ds.addField(QStringLiteral("B"), FieldType::Integer);
  Field* c = ds.addField(QStringLiteral("C"), FieldType::Integer);
  a->required = b->required = true;
  a->setDisplayLabel(QStringLiteral("Име"));
  b->setDisplayLabel(QStringLiteral("Номер"));
  ds.open();
  ds.append();
  a->setAsString(QStringLiteral("   "));
  c->setAsInteger(1);
  QuietProcessing = true;
  Field* focused = nullptr;
  EXPECT_THROW(CheckReqFields(&ds, [&](Field* f) { focused = f; }), EAbortQor);
  // EXPECT_THROW catches the exception, so this line is reached and the quiet mode does not leak
  // into later tests.
  QuietProcessing = false;
  EXPECT_EQ(focused, a);
  EXPECT_TRUE(QuietProcessingMessage.contains(
      QStringLiteral("Моля попълнете следните задължителни полета:\r\n  - Име\r\n  - Номер")));
  QuietProcessingMessage.clear();
  a->setAsString(QStringLiteral("x"));
  b->setAsInteger(0);
  EXPECT_NO_THROW(CheckReqFields(&ds));
}

// The false flag leaves the hidden field out of the copy and the prefix goes on the field names
// only, not on the labels. With true all four fields are copied, the hidden one still hidden.
TEST(FieldHelpers, CopyFieldsAndDescriptionTable)
{
  MemDataSet src;
  Field* a = src.addField(QStringLiteral("Amount"), FieldType::Currency);
  a->displayFormat = QStringLiteral("0.00");
  a->setDisplayLabel(QStringLiteral("Сума"));
  Field* h = src.addField(QStringLiteral("Hidden"), FieldType::WideString, 12);
  h->visible = false;
  h->readOnly = true;
  src.addField(QStringLiteral("When"), FieldType::DateTime);
  src.addField(QStringLiteral("Big"), FieldType::LargeInt);
  MemDataSet dst;
  CopyFields2(src, dst, false, QStringLiteral("P_"));
  EXPECT_EQ(dst.fieldNames(), (QStringList{QStringLiteral("P_Amount"), QStringLiteral("P_When"), QStringLiteral("P_Big")}));
  EXPECT_EQ(dst.field(0)->displayFormat, QStringLiteral("0.00"));
  EXPECT_EQ(dst.field(0)->displayLabel(), QStringLiteral("Сума"));
  MemDataSet all;
  CopyFields(src, all, true);
  EXPECT_EQ(all.fieldCount(), 4);
  EXPECT_FALSE(all.fieldByName(QStringLiteral("Hidden"))->visible);

  // The filter drops "When", which leaves three rows, one per field. IDs count from 0, so the
  // second row has ID 1.
  auto t = GetDSetFieldsDescriptionInMemTable(&src, [](const Field* f) { return f->fieldName() != QLatin1String("When"); });
  ASSERT_TRUE(t);
  ASSERT_EQ(t->recordCount(), 3);
  EXPECT_EQ(t->recNo(), 1);
  EXPECT_EQ(t->fieldByName(QStringLiteral("Type"))->asString(), QStringLiteral("Реално число"));
  t->next();
  EXPECT_EQ(t->fieldByName(QStringLiteral("ID"))->asInteger(), 1);
  EXPECT_EQ(t->fieldByName(QStringLiteral("Type"))->asString(), QStringLiteral("Текст (12)"));
  EXPECT_EQ(t->fieldByName(QStringLiteral("Visible"))->asString(), QStringLiteral("Не"));
  EXPECT_EQ(t->fieldByName(QStringLiteral("Readonly"))->asString(), QStringLiteral("Да"));
  t->next();
  EXPECT_EQ(t->fieldByName(QStringLiteral("Type"))->asString(), QStringLiteral("TLargeintField"));
  EXPECT_EQ(t->fieldByName(QStringLiteral("FieldName"))->displayLabel(), QStringLiteral("Системно име"));
  EXPECT_EQ(GetDSetFieldsDescriptionInMemTable(nullptr), nullptr);
}

class DatabaseHelpers : public ::testing::Test {
protected:
  void SetUp() override
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("helpers_test"));
    // Such a database lives only as long as its connection, so each test starts with fresh tables.
    db.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE Operators (ID INTEGER, Name VARCHAR(50))")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Operators VALUES (1, 'Мария'), (2, 'Иван'), (3, 'Петя')")));
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE Admin_Imports (ID INTEGER, Name VARCHAR(50))")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Admin_Imports VALUES (4, 'Заплати')")));
    MainAdoConnection = db;
    PackAdoConnection = db;
  }
  void TearDown() override
  {
    // Qt wants no handle of a connection in use when it is removed, so the global ones are reset
    // first.
    ResetSessionVariables();
    QSqlDatabase::database(QStringLiteral("helpers_test")).close();
    QSqlDatabase::removeDatabase(QStringLiteral("helpers_test"));
  }
};

TEST_F(DatabaseHelpers, OperatorListAndSourceNames)
{
  // Three rows again: the three operators without number 2, plus the extra row with ID -1 in
  // front. Without that row and with nobody to leave out, the count is 3 as well.
  auto t = GetOperatorListInMemTable(true, 2);
  ASSERT_EQ(t->recordCount(), 3);
  EXPECT_EQ(t->fieldByName(QStringLiteral("ID"))->asInteger(), -1);
  EXPECT_EQ(t->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Инициализиращ оператор (за визуални настройки)"));
  EXPECT_FALSE(t->fieldByName(QStringLiteral("ID"))->visible);
  EXPECT_EQ(t->fieldByName(QStringLiteral("Name"))->displayLabel(), QStringLiteral("Оператор"));
  EXPECT_FALSE(t->locate(QStringLiteral("ID"), 2));
  EXPECT_EQ(GetOperatorListInMemTable(false, 0)->recordCount(), 3);

  // Kind 2 is looked up in Admin_Imports. An unknown ID and an unknown kind both give an empty
  // text instead of an error.
  EXPECT_EQ(OuterDataGetSourceName(2, 4), QStringLiteral("Заплати"));
  EXPECT_EQ(OuterDataGetSourceName(2, 5), QString());
  EXPECT_EQ(OuterDataGetSourceName(7, 4), QString());

  MemDataSet kinds;
  kinds.addField(QStringLiteral("ID"), FieldType::Integer);
  kinds.addField(QStringLiteral("Name"), FieldType::WideString, 20);
  OuterDataFillSourceTypesInMemTable(kinds);
  ASSERT_EQ(kinds.recordCount(), 2);
  kinds.last();
  EXPECT_EQ(kinds.field(1)->asString(), QStringLiteral("Импорт"));
}

} // namespace
