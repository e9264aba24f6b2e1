// Assignments keep values within their fields: declared text sizes and the
// ranges of small-integer, word and integer fields; loaders are not checked.
#include "MemDataSet.h"
#include "SqlDataSet.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// One row of the table below: a field of the given type and size receives a value, and the
// assignment is either kept or refused.
struct LimitCase {
  FieldType type;
  int size;
  QVariant value;
  bool viaText; // setAsString of the value's text instead of setValue
  bool refused;
};

class FieldLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(FieldLimits, AnAssignmentOutsideTheFieldRaisesAndKeepsTheOldValue)
{
  const LimitCase& c = GetParam();
  MemDataSet ds;
  Field* f = ds.addField(QStringLiteral("F"), c.type, c.size);
  ds.open();
  ds.append();
  // The starting value fits each row of the table: five letters under a size of 10, and 7 within
  // the numeric ranges. What throws later is thus the tested assignment.
  f->setValue(c.type == FieldType::String || c.type == FieldType::WideString ? QVariant(QStringLiteral("старо"))
                                                                               : QVariant(7));
  const QVariant before = f->value();
  const auto assign = [&] { c.viaText ? f->setAsString(c.value.toString()) : f->setValue(c.value); };
  if (c.refused) {
    EXPECT_THROW(assign(), EConvertError);
    EXPECT_EQ(f->value(), before);
  } else {
    EXPECT_NO_THROW(assign());
    // Comparing as text lets one check serve text and number fields alike.
    EXPECT_EQ(f->asString(), c.value.toString());
  }
}

// The rows sit on both sides of a limit where they can. Ten Cyrillic letters fit a size of 10 and
// eleven do not, so the size counts characters, not UTF-8 bytes. 32768.0 is a double one past the
// SmallInt maximum, and 3000000000 exceeds Integer but fits LargeInt.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldLimits,
    ::testing::Values(LimitCase{FieldType::String, 10, QStringLiteral("123456789012"), true, true},
                      LimitCase{FieldType::WideString, 10, QStringLiteral("абвгдежзий"), false, false},
                      LimitCase{FieldType::WideString, 10, QStringLiteral("абвгдежзийк"), false, true},
                      LimitCase{FieldType::SmallInt, 0, 70000, true, true},
                      LimitCase{FieldType::SmallInt, 0, 70000, false, true},
                      LimitCase{FieldType::SmallInt, 0, -32768, false, false},
                      LimitCase{FieldType::SmallInt, 0, 32768.0, false, true},
                      LimitCase{FieldType::Word, 0, 65535, false, false},
                      LimitCase{FieldType::Word, 0, -1, true, true},
                      LimitCase{FieldType::Integer, 0, qlonglong(3000000000LL), false, true},
                      LimitCase{FieldType::Integer, 0, QStringLiteral("3000000000"), true, true},
                      LimitCase{FieldType::LargeInt, 0, qlonglong(3000000000LL), false, false}));

TEST(FieldLimits, TheDefaultSizeAndAnSqlResultsTextsAreNoLimits)
{
  MemDataSet ds;
  // No size is passed here. The field still reports 20, yet must take 300 characters: the reported
  // default does not act as a declared limit.
  Field* plain = ds.addField(QStringLiteral("Plain"), FieldType::WideString);
  ds.open();
  ds.append();
  const QString longText(300, QLatin1Char('x'));
  EXPECT_NO_THROW(plain->setAsString(longText));
  EXPECT_EQ(plain->size(), 20);

  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("field_limits"));
  db.setDatabaseName(QStringLiteral(":memory:"));
  ASSERT_TRUE(db.open());
  {
    // The query and both data sets live in this inner block so that they are destroyed before the
    // connection is closed and removed.
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, Note TEXT)")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO T VALUES (1, 'a')")));
    SqlDataSet sql(db);
    sql.commandText = QStringLiteral("SELECT ID, Note FROM T");
    sql.updateTable = QStringLiteral("T");
    sql.keyFields = QStringLiteral("ID");
    sql.open();
    sql.edit();
    EXPECT_NO_THROW(sql.fieldByName(QStringLiteral("Note"))->setAsString(longText));
    sql.post();
    // A copy keeps the source's (absent) limit.
    MemDataSet copy;
    copy.loadFromDataSet(sql, MemDataSet::LoadStructure | MemDataSet::LoadRecords);
    copy.edit();
    EXPECT_NO_THROW(copy.fieldByName(QStringLiteral("Note"))->setAsString(longText + longText));
  }
  db.close();
  // Qt expects no QSqlDatabase handle to refer to a connection when it is removed, so the local
  // one is emptied first.
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("field_limits"));
}

TEST(FieldLimits, ADeclaredSizeTravelsWithACopyOfTheStructure)
{
  MemDataSet ds;
  ds.addField(QStringLiteral("Name"), FieldType::String, 5);
  MemDataSet copy;
  copy.copyStructure(ds);
  copy.open();
  copy.append();
  EXPECT_THROW(copy.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("123456")), EConvertError);
  MemDataSet byDefinition;
  // The second way to copy a definition, one field under a new name. Six characters must fail
  // against the size of 5 here too, this time through setValue.
  CopyFieldDefinition(byDefinition, *ds.field(0), QStringLiteral("N2"));
  byDefinition.open();
  byDefinition.append();
  EXPECT_THROW(byDefinition.field(0)->setValue(QStringLiteral("123456")), EConvertError);
}

} // namespace
