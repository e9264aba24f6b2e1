/*
 * Checks the helpers that create, describe, find, move and read data set fields, fill text
 * lookups, and carry rows between data sets and SQL tables. The field tests work on sets in
 * memory; the last ones run SQL through the pack connection of the host fixture. Where rows are
 * needed, the fields are laid out first, then the set is opened and rows are appended, because an
 * open set refuses newly created fields. Text lookups are computed by a handler placed on the
 * set's calculation event, which works from the lookup settings held by the field itself.
 */
#include "GlobalDBUFields.h"

#include "HostDbFixture.h"
#include "MemDataSet.h"
#include "QStringPrint.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

TEST(FieldHelpers, CreatedFieldsCarryTheirSettings)
{
  MemDataSet ds;
  // Size and display width are separate settings: up to 40 characters are stored, 25 are shown.
  Field* name = CreateWideStringField(&ds, QStringLiteral("Name"), 40, QStringLiteral("Име"), 25);
  Field* sum = CreateFloatField(&ds, QStringLiteral("Sum"), QStringLiteral("Сума"), QStringLiteral("0.00"));
  Field* when = CreateDateTimeField(&ds, QStringLiteral("When"), QString(), QStringLiteral("dd.mm.yyyy"));
  Field* id = CreateIntegerField(&ds, QStringLiteral("ID"), QString());
  ASSERT_EQ(ds.fieldNames(), (QStringList{"Name", "Sum", "When", "ID"}));
  EXPECT_EQ(name->dataType(), FieldType::WideString);
  EXPECT_EQ(name->size(), 40);
  EXPECT_EQ(name->displayWidth(), 25);
  EXPECT_EQ(name->displayLabel(), QStringLiteral("Име"));
  EXPECT_EQ(sum->dataType(), FieldType::Float);
  EXPECT_EQ(sum->displayFormat, QStringLiteral("0.00"));
  EXPECT_EQ(when->dataType(), FieldType::DateTime);
  EXPECT_EQ(when->displayLabel(), QStringLiteral("When")); // an empty label leaves the name
  EXPECT_EQ(when->displayFormat, QStringLiteral("dd.mm.yyyy"));
  EXPECT_EQ(id->dataType(), FieldType::Integer);
  // A width of 0 keeps the size as the width.
  EXPECT_EQ(CreateWideStringField(&ds, QStringLiteral("Code"), 12, QString())->displayWidth(), 12);
  // Without a data set there is nothing to add the field to, so the result is null and no
  // exception is thrown.
  EXPECT_EQ(CreateField(FieldType::Integer, nullptr, QStringLiteral("X"), QString()), nullptr);
  ds.open();
  // Once the set is open its field list is fixed: a late field is an exception, not a null result.
  EXPECT_THROW(CreateIntegerField(&ds, QStringLiteral("Late"), QString()), EQorException);
}

struct SettingsCase {
  const char* name;
  FieldType type;
  bool takesFormat;
};

// GoogleTest finds this by argument lookup and prints the case's name in failure messages instead
// of the struct's raw bytes. It has to stay in the namespace of SettingsCase to be found.
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class ApplySettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(ApplySettings, FormatOnlyOnFloatAndDateKinds)
{
  MemDataSet ds;
  Field* f = ds.addField(QStringLiteral("F"), GetParam().type, 10);
  // Hidden and given an odd width first, so that the checks below show which of the two settings
  // the helper touches.
  f->visible = false;
  f->setDisplayWidth(7);
  // The field is called "F"; finding it as "f" shows that the name is matched without regard to
  // case.
  ApplyFieldSettings(&ds, QStringLiteral("f"), QStringLiteral("Поле"), QStringLiteral("0.000"));
  EXPECT_TRUE(f->visible);
  EXPECT_EQ(f->displayLabel(), QStringLiteral("Поле"));
  EXPECT_EQ(f->displayWidth(), 7); // ApplyFieldSettings leaves the width
  // A format offered to any other kind is dropped without an error, and the field's own format
  // stays empty.
  EXPECT_EQ(f->displayFormat, GetParam().takesFormat ? QStringLiteral("0.000") : QString());
  ApplyFieldSettings2(&ds, QStringLiteral("F"), QStringLiteral("Поле"), QStringLiteral("0.000"), 15);
  EXPECT_EQ(f->displayWidth(), 15);
}

// Being a number is not enough to take a format: Integer and BCD are refused just as text is.
const SettingsCase settingsCases[] = {
    {"Float", FieldType::Float, true},       {"Currency", FieldType::Currency, true},
    {"Date", FieldType::Date, true},         {"Time", FieldType::Time, true},
    {"DateTime", FieldType::DateTime, true}, {"Integer", FieldType::Integer, false},
    {"BCD", FieldType::BCD, false},          {"WideString", FieldType::WideString, false},
};

// The case name becomes part of the test name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, ApplySettings, ::testing::ValuesIn(settingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FieldHelpers, MissingFieldsAreIgnored)
{
  MemDataSet ds;
  Field* a = ds.addField(QStringLiteral("A"), FieldType::Integer);
  Field* b = ds.addField(QStringLiteral("B"), FieldType::Integer);
  // A missing field or a null data set makes these calls do nothing, so callers need not check
  // first.
  ApplyFieldSettings2(&ds, QStringLiteral("Missing"), QStringLiteral("x"), QString(), 3);
  ApplyFieldSettings2(nullptr, QStringLiteral("A"), QStringLiteral("x"), QString(), 3);
  HideField(&ds, QStringLiteral("Missing"));
  MoveField(nullptr, QStringLiteral("A"), 1);
  EXPECT_EQ(a->displayLabel(), QStringLiteral("A"));
  HideField(&ds, QStringLiteral("B"));
  EXPECT_FALSE(b->visible);
  // Positions count from 0: B goes to the front and A moves to 1.
  MoveField(&ds, QStringLiteral("B"), 0);
  EXPECT_EQ(ds.fieldNames(), (QStringList{"B", "A"}));
  // The names are tried in order: the second counts only when the first is missing, and null comes
  // back when neither is there.
  EXPECT_EQ(FindFdInDataSet(&ds, QStringLiteral("C"), QStringLiteral("A")), a);
  EXPECT_EQ(FindFdInDataSet(&ds, QStringLiteral("B"), QStringLiteral("A")), b);
  EXPECT_EQ(FindFdInDataSet(&ds, QStringLiteral("C"), QStringLiteral("D")), nullptr);
}

class FieldValues : public ::testing::Test {
protected:
  void SetUp() override
  {
    sum_ = ds_.addField(QStringLiteral("Sum"), FieldType::Float);
    sum_->displayFormat = QStringLiteral("0.00");
    count_ = ds_.addField(QStringLiteral("Count"), FieldType::Integer);
    text_ = ds_.addField(QStringLiteral("Text"), FieldType::WideString, 10);
    ds_.open();
    // The appended record is not posted; it stays open for writing, and its fields start out null.
    ds_.append();
  }
  MemDataSet ds_;
  Field* sum_ = nullptr;
  Field* count_ = nullptr;
  Field* text_ = nullptr;
};

TEST_F(FieldValues, SetValueIfNotNullKeepsOldOnNullAndClearsOnRefusal)
{
  count_->setAsInteger(5);
  SetValueIfNotNull(count_, QVariant());
  EXPECT_EQ(count_->asInteger(), 5);
  SetValueIfNotNull(count_, QStringLiteral("12"));
  EXPECT_EQ(count_->asInteger(), 12);
  // Text that is no number clears the field; the earlier 12 is not kept. Only a null value leaves
  // the old one standing.
  SetValueIfNotNull(count_, QStringLiteral("дванадесет"));
  EXPECT_TRUE(count_->isNull());
  SetValueIfNotNull(nullptr, 3);
}

TEST_F(FieldValues, FloatValueRoundedToFormatOrStep)
{
  // A null field gives an invalid variant rather than 0, so a caller can tell "no value" from
  // zero, with a step or without.
  EXPECT_FALSE(GetFloatFdValue(sum_).isValid());
  EXPECT_FALSE(GetFloatFdValue(sum_, 0.05).isValid());
  // The double nearest to 2.675 lies slightly below it, so plain binary rounding would give 2.67;
  // the helper must round the half up to 2.68. With a step of 0.05 the value is 53.5 steps, which
  // becomes 54, or 2.7.
  sum_->setAsFloat(2.675);
  EXPECT_DOUBLE_EQ(GetFloatFdValue(sum_).toDouble(), 2.68);
  EXPECT_DOUBLE_EQ(GetFloatFdValue(sum_, 0.05).toDouble(), 2.7);
  // With neither a format nor a step there is nothing to round to, and the value comes back as
  // stored.
  sum_->displayFormat.clear();
  EXPECT_DOUBLE_EQ(GetFloatFdValue(sum_).toDouble(), 2.675);
}

TEST_F(FieldValues, IncByFieldValueRoundsFloatsOnly)
{
  double total = 0.004;
  // By the format "0.00" the field gives 1.01; adding 0.004 makes 1.014, and the total is rounded
  // again to 1.01.
  sum_->setAsFloat(1.005);
  IncByFieldValue(total, sum_);
  EXPECT_DOUBLE_EQ(total, 1.01); // round(round(1.005) + 0.004)
  count_->setAsInteger(3);
  // An integer is added as it is and the total is not rounded, so the 0.004 survives.
  total = 0.004;
  IncByFieldValue(total, count_);
  EXPECT_DOUBLE_EQ(total, 3.004);
  // Text is not summed even when it reads as a number; a null field and a null pointer add nothing
  // either.
  text_->setAsString(QStringLiteral("7"));
  IncByFieldValue(total, text_);
  count_->clear();
  IncByFieldValue(total, count_);
  IncByFieldValue(total, nullptr);
  EXPECT_DOUBLE_EQ(total, 3.004);
}

TEST(FieldHelpers, DPFieldsByNameAndLabel)
{
  MemDataSet ds, lower;
  Field* dp = ds.addField(QStringLiteral("DPName"), FieldType::WideString);
  dp->setDisplayLabel(QStringLiteral("Предприятие - име"));
  Field* other = lower.addField(QStringLiteral("dpName"), FieldType::WideString);
  // Both fields carry the same label, so only the name can tell them apart, and there the case of
  // "DP" counts.
  other->setDisplayLabel(QStringLiteral("Предприятие - име"));
  EXPECT_TRUE(FieldIsDPField(dp));
  EXPECT_FALSE(FieldIsDPField(other));
  EXPECT_FALSE(FieldIsDPField(static_cast<const Field*>(nullptr)));
}

// A field of people looking up result in towns by TownID = ID.
Field* townField(DataSet& people, FieldType type, FieldKind kind, DataSet& towns, const QString& result)
{
  // The field count keeps the names distinct: after TownID the first is Town1, the next Town2.
  Field* f = people.addField(QStringLiteral("Town") + QString::number(people.fieldCount()), type, 20, kind);
  // The field keeps only the address of the set, so towns must outlive people; the tests declare
  // it first for that reason.
  f->lookupDataSet = &towns;
  f->keyFields = QStringLiteral("TownID");
  f->lookupKeyFields = QStringLiteral("ID");
  f->lookupResultField = result;
  return f;
}

TEST(LookupFields, WideStringLookupsFilledByTheCalculation)
{
  MemDataSet towns;
  towns.addField(QStringLiteral("ID"), FieldType::Integer);
  towns.addField(QStringLiteral("Name"), FieldType::WideString);
  towns.open();
  for (const auto& [id, name] : {std::pair{1, "София"}, std::pair{2, "Русе"}}) {
    towns.append();
    towns.field(0)->setAsInteger(id);
    towns.field(1)->setAsString(QString::fromUtf8(name));
    towns.post();
  }

  MemDataSet people;
  people.addField(QStringLiteral("TownID"), FieldType::Integer);
  Field* town = townField(people, FieldType::WideString, FieldKind::Lookup, towns, QStringLiteral("Name"));
  Field* code = townField(people, FieldType::Integer, FieldKind::Lookup, towns, QStringLiteral("ID"));
  // Only wide string lookups turn into calculated fields; the integer lookup keeps its kind. Done
  // before the set is opened.
  MakeWideStrLookupToCalculated(&people);
  EXPECT_EQ(town->kind, FieldKind::Calculated);
  EXPECT_EQ(code->kind, FieldKind::Lookup);
  people.events.onCalcFields = [](DataSet& ds) { CalcWideStrFieldsByLookup(&ds); };
  people.open();
  // Town 2 exists and 9 does not, which covers both a match and a miss.
  for (int id : {2, 9}) {
    people.append();
    people.field(0)->setAsInteger(id);
    people.post();
  }
  people.first();
  EXPECT_EQ(town->asString(), QStringLiteral("Русе"));
  people.next();
  EXPECT_TRUE(town->asString().isEmpty());
  EXPECT_FALSE(town->isNull()); // not found gives an empty text
}

class DataSetToDbTable : public HostDb {};

TEST_F(DataSetToDbTable, CopiesByNameWhenAFieldHasNoColumn)
{
  MemDataSet ds;
  ds.addField(QStringLiteral("ID"), FieldType::Integer);
  ds.addField(QStringLiteral("Born"), FieldType::Date);
  ds.addField(QStringLiteral("Name"), FieldType::WideString, 20);
  ds.open();
  for (int i = 1; i <= 3; ++i) {
    ds.append();
    ds.field(0)->setAsInteger(i);
    ds.field(1)->setAsDateTime(QDateTime(QDate(2024, 1, i), QTime()));
    ds.field(2)->setAsString(QStringLiteral("Име %1").arg(i));
    ds.post();
  }
  // The copy starts from the first row and leaves the set at its end, so a caller who needs the
  // current row must find it again.
  ds.first();
  DataSetToTable(pack(), ds, QStringLiteral("Copied"));
  EXPECT_TRUE(ds.eof());
  QSqlQuery q = RunSql(pack(), QStringLiteral("SELECT * FROM Copied ORDER BY ID"));
  ASSERT_EQ(q.record().count(), 2); // the date field has no column
  QStringList rows;
  while (q.next())
    rows << q.value(QStringLiteral("ID")).toString() + QLatin1Char(':') + q.value(QStringLiteral("Name")).toString();
  EXPECT_EQ(rows, (QStringList{"1:Име 1", "2:Име 2", "3:Име 3"}));
  // A table name cannot be bound as a value, so one that is not a plain name is refused with an
  // exception.
  EXPECT_THROW(DataSetToTable(pack(), ds, QStringLiteral("Bad name; DROP TABLE Copied")), EQorException);
}

TEST_F(DataSetToDbTable, CommandDataSetBindsValues)
{
  ExecutePackAdoCommand(QStringLiteral("CREATE TABLE T (ID INTEGER, Name VARCHAR(20))"));
  for (int i = 1; i <= 4; ++i)
    ExecutePackAdoCommand(QStringLiteral("INSERT INTO T VALUES (?, ?)"), {i, QStringLiteral("ред %1").arg(i)});
  // Pasted into the SQL, this text would make the condition true for all four rows; bound as one
  // value it matches none.
  const auto ds = CreatePackAdoDataSetByCommand(QStringLiteral("SELECT ID, Name FROM T WHERE ID > ? ORDER BY ID"),
                                                {QStringLiteral("2 OR 1=1")});
  ASSERT_TRUE(ds->active());
  EXPECT_EQ(ds->recordCount(), 0); // the value is a value, never SQL text
  const auto two = CreateAdoDataSetByCommand(pack(), QStringLiteral("SELECT ID, Name FROM T WHERE ID > ? ORDER BY ID"), {2});
  ASSERT_EQ(two->recordCount(), 2);
  // The set comes back already open on its first row, here ID 3.
  EXPECT_EQ(two->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("ред 3"));
  two->requery(); // a re-read binds the values again
  EXPECT_EQ(two->recordCount(), 2);
  // The query runs when the set is created, so a bad one fails here and not at the first read.
  EXPECT_THROW(CreatePackAdoDataSetByCommand(QStringLiteral("SELECT * FROM Missing")), EQorDatabaseError);
}

TEST_F(DataSetToDbTable, ClosedLookupSetIsOpenedByTheCalculation)
{
  ExecutePackAdoCommand(QStringLiteral("CREATE TABLE Towns (ID INTEGER, Name VARCHAR(20))"));
  ExecutePackAdoCommand(QStringLiteral("INSERT INTO Towns VALUES (4, ?)"), {QStringLiteral("Плевен")});
  SqlDataSet towns(pack());
  // The lookup set has its query but is left closed; the calculation opens it when it needs the
  // town's name.
  towns.commandText = QStringLiteral("SELECT ID, Name FROM Towns");
  MemDataSet people;
  people.addField(QStringLiteral("TownID"), FieldType::Integer);
  // Calculated from the start, so the conversion of lookup fields is not needed here.
  Field* town = townField(people, FieldType::WideString, FieldKind::Calculated, towns, QStringLiteral("Name"));
  people.events.onCalcFields = [](DataSet& ds) { CalcWideStrFieldsByLookup(&ds); };
  people.open();
  people.append();
  people.field(0)->setAsInteger(4);
  people.post();
  EXPECT_TRUE(towns.active());
  EXPECT_EQ(town->asString(), QStringLiteral("Плевен"));
}
