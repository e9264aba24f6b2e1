/*
 * Loads report descriptions from database tables and checks the object model built from them. The
 * fixture writes one detailed report, a small second one in the same group and a third in another
 * group, with keys and order numbers chosen to disagree. The parts of a description, such as
 * conditions, ordering and spreadsheet cells, point to the same field and column objects the
 * description holds, so the tests compare addresses. The database tests run on two backends, while
 * the last test covers the name=value settings without a database.
 */
#include "DefinitionTables.h"
#include "DefinitionsDatabase.h"
#include "ObjRefU.h"
#include "QorException.h"

namespace ObjRefUTest {

class DescriptionTables : public DefinitionsDatabase {
protected:
  // Returns void because ASSERT_TRUE can be used just in such functions. A test calls it first, as
  // the tables do not exist before.
  void fill()
  {
    ASSERT_TRUE(CreateOrUpgradeDefinitionTables(db_));
    // PAP is set in the Tools text while the Pap column is NULL, so the two sources disagree on
    // purpose. The "\n" sequences reach the database as real line breaks.
    exec(QStringLiteral("INSERT INTO \"spr\" (\"Spr\", \"N\", \"Name\", \"Tools\", \"Fix\", \"Pap\", \"directSp\", "
                        "\"Q\", \"H\", \"ExcelFile\", \"ExlKeyField\", \"ft\") VALUES (5, 1, 'Заплати', "
                        "'KIND=1\nPAP=9', 2, NULL, 8, 'select 1', 'Горе\nред 2', 'x.xlsx', 7, 1)"));
    exec(QStringLiteral("INSERT INTO \"spr\" (\"Spr\", \"N\", \"Name\") VALUES (6, 1, 'Друга')"));
    exec(QStringLiteral("INSERT INTO \"spr\" (\"Spr\", \"N\", \"Name\") VALUES (9, 2, 'Друга група')"));
    // Np 2 comes first by order, whatever the keys.
    const char* fields[] = {
        "(7, 5, 2, 2, 'Amount', 10, 'Сума', 12, '0.00', 2, 1, NULL)",
        "(8, 5, 3, 2, 'Odd', 3, 'Странно', 5, '', 1, 1, NULL)",
        "(9, 5, 4, 1, 'Calc', 10, 'Смятано', 8, '', 1, 2, '  ')",
        "(10, 5, 5, 2, 'Nr', 9, '№', 4, '', 1, 1, NULL)",
        "(11, 5, 1, 2, 'Fee', 10, 'Такса', 8, '', 1, 2, 'F.Fee.F+\nFB.Fee')",
        "(12, 6, 1, 2, 'Other', 10, 'Друго', 8, '', 1, 1, NULL)",
    };
    for (const char* row : fields)
      exec(QStringLiteral("INSERT INTO \"sprf\" (\"Sprf\", \"Spr\", \"Np\", \"V\", \"Fn\", \"Ft\", \"Dl\", \"Dw\", "
                          "\"Df\", \"Suma\", \"New\", \"Form\") VALUES ")
           + QString::fromUtf8(row));
    // The first column is based on field 7. The second has no field behind it and a type, 42, that
    // the loader does not know.
    exec(QStringLiteral("INSERT INTO \"sprgf\" (\"Sprgf\", \"Spr\", \"Np\", \"Sprf\", \"Tip\", \"Suma\", \"Dl\", \"Fn\") "
                        "VALUES (3, 5, 1, 7, 1, 2, 'Общо', 'SumAmount'), (4, 5, 2, 0, 42, 1, 'Без', 'Free')"));
    exec(QStringLiteral("INSERT INTO \"spro\" (\"Spr\", \"Sprf\", \"N\") VALUES (5, 7, 1), (5, 8, NULL)"));
    exec(QStringLiteral("INSERT INTO \"sprgo\" (\"Spr\", \"Sprgf\", \"N\", \"F\") VALUES (5, 3, 2, 0), (5, 7, 1, 1)"));
    exec(QStringLiteral("INSERT INTO \"sprgro\" (\"Spr\", \"Sprgf\", \"FromPos\", \"ToPos\", \"F\") VALUES (5, 3, 1, 4, 0)"));
    // The row with Np 2 is inserted first, so the test can tell loading by order number from
    // loading by insertion. It also has an unknown operator, 99, and no second field.
    exec(QStringLiteral("INSERT INTO \"spru\" (\"Spr\", \"Np\", \"Sprf\", \"Usl\", \"Niz\", \"Sprf1\") VALUES "
                        "(5, 2, 8, 99, NULL, 0), (5, 1, 7, 2, '100', 8)"));
    exec(QStringLiteral("INSERT INTO \"sprg\" (\"Spr\", \"Sprf\") VALUES (5, 8)"));
    exec(QStringLiteral("INSERT INTO \"sprp\" (\"Spr\", \"Sprf\", \"Usl\", \"UserName\") VALUES (5, 7, 3, 'До сума')"));
    exec(QStringLiteral("INSERT INTO \"sprxls\" (\"Spr\", \"KeyValue\", \"PaceInExcel\", \"SprFl\", \"F\") VALUES "
                        "(5, 'A', 'B2', 3, 0), (5, NULL, 'C3', 8, 1)"));
  }
};

TEST_P(DescriptionTables, FieldsLoadInOrderWithTheirTagsTypesAndFormulas)
{
  fill();
  TSprDescription d;
  d.LoadFromTables(db_, 5);
  EXPECT_EQ(d.Number, 5);
  EXPECT_EQ(d.Name, QStringLiteral("Заплати"));
  // Six field rows were inserted, one of them for report 6.
  ASSERT_EQ(d.Fields.Count(), 5) << "the other report's field stays out";
  EXPECT_EQ(d.Fields.At(0)->Name, QStringLiteral("Fee"));
  EXPECT_EQ(d.Fields.At(0)->Formula, (QStringList{QStringLiteral("F.Fee.F+"), QStringLiteral("FB.Fee")}));

  const TFieldRef* amount = d.Fields.At(1);
  EXPECT_EQ(amount->Tag, -7) << "a summed field's key is negated";
  EXPECT_TRUE(amount->Sum);
  EXPECT_TRUE(amount->Visible);
  EXPECT_EQ(amount->FieldType, 10);
  EXPECT_EQ(amount->DisplayLabel, QStringLiteral("Сума"));
  // The lookup ignores the sign, so callers can pass the key with or without the negation that
  // marks a summed field.
  EXPECT_EQ(d.FindByTag(7, false), amount);
  EXPECT_EQ(d.FindByTag(-7, false), amount);
  // Key 12 exists in the table but belongs to report 6.
  EXPECT_EQ(d.FindByTag(12, false), nullptr);
  EXPECT_EQ(d.Fields.At(2)->FieldType, 0) << "Ft 3 is no type of the reports";

  TDoublememTable* result = d.ResultTable();
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(result->active());
  // The hidden RecID comes first, followed by the five loaded fields.
  ASSERT_EQ(result->fieldCount(), 6);
  EXPECT_EQ(result->field(0)->fieldName(), QStringLiteral("RecID"));
  EXPECT_EQ(result->field(0)->dataType(), FieldType::AutoInc);
  EXPECT_FALSE(result->field(0)->visible);
  EXPECT_EQ(result->fieldByName(QStringLiteral("Amount"))->tag, -7);
  EXPECT_EQ(result->fieldByName(QStringLiteral("Amount"))->displayFormat, QStringLiteral("0.00"));
  EXPECT_EQ(result->fieldByName(QStringLiteral("Odd"))->dataType(), FieldType::String) << "the base field";
  EXPECT_FALSE(result->fieldByName(QStringLiteral("Odd"))->sizeLimited());
  // Calc is a calculated field, so its blank formula is stored as one space. Amount is not
  // calculated and has an empty text, which keeps the two cases apart.
  EXPECT_EQ(result->fieldByName(QStringLiteral("Calc"))->constraintMessage, QStringLiteral(" "))
      << "a blank formula means none";
  EXPECT_EQ(result->fieldByName(QStringLiteral("Fee"))->constraintMessage, QStringLiteral("F.Fee.F+\nFB.Fee"));
  EXPECT_TRUE(result->fieldByName(QStringLiteral("Amount"))->constraintMessage.isEmpty()) << "not calculated";
  const Field* nr = result->fieldByName(QStringLiteral("Nr"));
  EXPECT_EQ(nr->dataType(), FieldType::Integer);
  EXPECT_EQ(nr->attributeSet, QStringLiteral("1"));
}

TEST_P(DescriptionTables, PartsFindTheirFieldsAndTableColumns)
{
  fill();
  TSprDescription d;
  d.LoadFromTables(db_, 5);
  // Conditions, ordering and the other parts must point to these very objects, not to equal
  // copies.
  const TFieldRef* amount = d.FindByTag(7, false);
  const TFieldRef* odd = d.FindByTag(8, false);

  ASSERT_EQ(d.TableColumns.Count(), 2);
  const TSprTables* sum = d.TableColumns.At(0);
  // Its Suma is 2, the value that turns the key of field 7 into -7.
  EXPECT_EQ(sum->Tag, 3) << "a column's key is never negated";
  EXPECT_EQ(sum->Source(), amount);
  EXPECT_EQ(sum->Name, QStringLiteral("Amount"));
  EXPECT_EQ(sum->Kind, 1);
  EXPECT_EQ(sum->TableFieldNameForFmla, QStringLiteral("SumAmount"));
  const TSprTables* freeColumn = d.TableColumns.At(1);
  EXPECT_EQ(freeColumn->Source(), nullptr);
  // The unknown type 42 falls back to 9.
  EXPECT_EQ(freeColumn->Kind, 9);
  ASSERT_TRUE(freeColumn->Name.startsWith(QLatin1Char('F')));
  bool number = false;
  // Without a source field the column gets a made-up name, F followed by a number below 20000000.
  // The number varies, so the test checks its form and range.
  EXPECT_LT(freeColumn->Name.mid(1).toInt(&number), 20000000);
  EXPECT_TRUE(number) << freeColumn->Name.toStdString();

  ASSERT_EQ(d.Conditions.Count(), 2);
  EXPECT_EQ(d.Conditions.At(0)->Number, 1);
  EXPECT_EQ(d.Conditions.At(0)->GetField(), amount);
  EXPECT_EQ(d.Conditions.At(0)->SecondField(), odd);
  EXPECT_EQ(d.Conditions.At(0)->Operator, 2);
  EXPECT_EQ(d.Conditions.At(0)->Value, QVariant(QStringLiteral("100")));
  // The unknown operator 99 is read as 0.
  EXPECT_EQ(d.Conditions.At(1)->Operator, 0);
  EXPECT_TRUE(d.Conditions.At(1)->Value.isNull());
  EXPECT_EQ(d.Conditions.At(1)->SecondField(), nullptr);

  // The two rows of spro come first, then the two of sprgo. In sprgo the F column decides where
  // the key is looked up: 3 is found among the table columns and 7 among the field definitions.
  ASSERT_EQ(d.OrderBy.Count(), 4);
  EXPECT_FALSE(d.OrderBy.At(0)->Ascending) << "spro N 1 is descending";
  EXPECT_TRUE(d.OrderBy.At(1)->Ascending) << "spro N empty is ascending";
  EXPECT_EQ(d.OrderBy.At(2)->GetField(), sum) << "sprgo F 0 names a table column";
  EXPECT_EQ(d.OrderBy.At(2)->Tag, 3);
  EXPECT_TRUE(d.OrderBy.At(2)->Ascending);
  EXPECT_EQ(d.OrderBy.At(3)->GetField(), amount) << "sprgo F 1 names a field definition";
  EXPECT_EQ(d.OrderBy.At(3)->Tag, 0);

  ASSERT_EQ(d.MiddleResults.Count(), 1);
  EXPECT_EQ(d.MiddleResults.At(0)->GetField(), sum);
  EXPECT_EQ(d.MiddleResults.At(0)->ToPos, 4);
  ASSERT_EQ(d.GroupBy.Count(), 1);
  EXPECT_EQ(d.GroupBy.At(0)->GetField(), odd);
  ASSERT_EQ(d.Params.Count(), 1);
  EXPECT_EQ(d.Params.At(0)->UserName, QStringLiteral("До сума"));
  EXPECT_EQ(d.Params.At(0)->Operator, 3);

  EXPECT_EQ(d.Tunes.GetValue(QStringLiteral("kind")), QStringLiteral("1"));
  EXPECT_EQ(d.Tunes.GetValue(QStringLiteral("DirectSp")), QStringLiteral("8"));
  EXPECT_EQ(d.Tunes.GetValue(QStringLiteral("FIX")), QStringLiteral("2"));
  // The columns are applied after the Tools text, so the NULL in Pap takes out the line PAP=9 that
  // the text had brought in.
  EXPECT_FALSE(d.Tunes.HasValue(QStringLiteral("PAP"))) << "an empty column removes the key";
  EXPECT_EQ(d.Tunes.TopText, (QStringList{QStringLiteral("Горе"), QStringLiteral("ред 2")}));
  EXPECT_EQ(d.Tunes.SQL, QStringList{QStringLiteral("select 1")});
  EXPECT_EQ(d.Tunes.Excel.GetField(), amount) << "ft 1: the key is a field definition";
  EXPECT_EQ(d.Tunes.Excel.Path, QStringLiteral("x.xlsx"));
  ASSERT_EQ(d.Tunes.Excel.Fields.Count(), 2);
  // The same choice by F applies here: key 3 with F 0 is the table column and key 8 with F 1 the
  // field Odd.
  EXPECT_EQ(d.Tunes.Excel.Fields.At(0)->GetField(), sum);
  EXPECT_EQ(d.Tunes.Excel.Fields.At(0)->ExcelPath, QStringLiteral("B2"));
  EXPECT_EQ(d.Tunes.Excel.Fields.At(1)->GetField(), odd);
  EXPECT_TRUE(d.Tunes.Excel.Fields.At(1)->FieldValue.isNull());
}

TEST_P(DescriptionTables, AGroupLoadsItsReportsAndFindsThemByNumber)
{
  fill();
  TSprDescriptionList group;
  // Reports 5 and 6 belong to group 1; report 9 is in the database too, but in group 2.
  group.LoadGroup(db_, 1);
  ASSERT_EQ(group.Count(), 2);
  // Moves Current to the report found; an unknown number raises an error instead.
  group.FindByNumber(6);
  EXPECT_EQ(group.Current()->Name, QStringLiteral("Друга"));
  EXPECT_EQ(group.Current()->ResultTable()->fieldCount(), 2);
  try {
    group.FindByNumber(9);
    FAIL() << "a report of another group is not in the list";
  } catch (const EQorException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Справка номер \"9\" не е открита!"));
  }
  TSprDescription none;
  // Loading a number that does not exist raises no error and leaves the description without
  // fields.
  none.LoadFromTables(db_, 77);
  EXPECT_EQ(none.ResultTable(), nullptr) << "no fields, no result table";
}

// Each TEST_P above runs once per name, so its expectations have to hold on both databases.
INSTANTIATE_TEST_SUITE_P(Backends, DescriptionTables, ::testing::Values("SQLite", "PostgreSQL"));

TEST(SprTunes, ValuesByNameInAnyCase)
{
  TSprTunes t;
  // Names are stored in upper case, so any spelling reaches the same line and setting a value
  // again does not add a second one.
  t.SetValue(QStringLiteral("directSp"), 8);
  EXPECT_EQ(t.GetValue(QStringLiteral("DIRECTSP")), QStringLiteral("8"));
  EXPECT_EQ(t.Tunes, QStringList{QStringLiteral("DIRECTSP=8")});
  t.SetValue(QStringLiteral("DirectSP"), 5);
  EXPECT_EQ(t.Tunes, QStringList{QStringLiteral("DIRECTSP=5")}) << "the line is replaced";
  struct Case {
    const char* value;
    int asInt;
    bool asBool;
  };
  // Text that is no number reads as 0 and false. GetBool is not a plain test for nonzero: -1 and 1
  // are true, but 256 is false although GetInt returns 256.
  for (const Case& c : {Case{"abc", 0, false}, Case{"-1", -1, true}, Case{"1", 1, true}, Case{"0", 0, false},
                        Case{"256", 256, false}}) {
    t.SetValue(QStringLiteral("X"), QString::fromLatin1(c.value));
    EXPECT_EQ(t.GetInt(QStringLiteral("x")), c.asInt) << c.value;
    EXPECT_EQ(t.GetBool(QStringLiteral("x")), c.asBool) << c.value;
  }
  // A null value removes the line, and a missing name then reads as 0 or false.
  t.SetValue(QStringLiteral("x"), QVariant());
  EXPECT_FALSE(t.HasValue(QStringLiteral("X")));
  EXPECT_EQ(t.GetInt(QStringLiteral("X")), 0);
  EXPECT_FALSE(t.GetBool(QStringLiteral("missing")));
}

} // namespace ObjRefUTest
