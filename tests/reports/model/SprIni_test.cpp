/*
 * Checks that a report description survives being written to its INI file and read back. A fixture
 * test points the shared call context at a fresh definitions folder and usually fills a
 * description in memory. The file is then looked at either section by section through TQorIniFile
 * or through a second description loaded from it. Two tests feed LoadFromIni hand-written text
 * instead, to reach missing keys and sizes that are too large. The last test leaves the fixture
 * aside and exercises the helpers that write and read single texts.
 */
#include "ObjRefU.h"
#include "QorException.h"
#include "QorIniFile.h"
#include "ReportCallContext.h"
#include "SprIniValues.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlRecord>

namespace SprIniTest {

// CallContext() hands out shared state that SetUp changes, so the whole context is copied first
// and put back in TearDown. Without that, whatever runs afterwards would go on using this test's
// temporary folder.
class DescriptionFile : public ::testing::Test {
protected:
  void SetUp() override
  {
    saved_ = CallContext();
    CallContext().DefinitionsFolder = TestSupport::newTempFolder(QStringLiteral("sprini"));
  }
  void TearDown() override { CallContext() = saved_; }
  ReportCallContext saved_;
  // A file that cannot be opened gives an empty array, the same result as an empty file.
  static QByteArray bytes(const QString& path)
  {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Number repeats the tag, and a formula is what makes a field IsNew: Amount and Kind get false,
  // Total gets true. The caller owns the result until it passes it on to a list or a column.
  static std::unique_ptr<TFieldRef> field(const QString& name, int type, int tag, const QStringList& formula = {})
  {
    auto f = std::make_unique<TFieldRef>();
    f->Name = name;
    f->FieldType = type;
    f->Tag = tag;
    f->Number = tag;
    f->Visible = true;
    f->DisplayLabel = QStringLiteral("Етикет ") + name;
    f->Width = 10;
    f->Format = QStringLiteral("0.00");
    f->IsNew = !formula.isEmpty();
    f->Formula = formula;
    return f;
  }
  // A description with every part filled.
  static void fill(TSprDescription& d)
  {
    // This number and the one the tests pass to SaveToIni are both 4, and the section names
    // expected below start there: three conditions give TCondition4 to TCondition6.
    d.Name = QStringLiteral("Справка с всичко");
    d.Number = 4;
    d.HasTotals = true;
    // Add takes over the unique_ptr and hands back a plain pointer. It is kept because the
    // conditions, the group, the parameter and the Excel mapping below must refer to this very
    // object in the list, not to a copy.
    TFieldRef* amount = d.Fields.Add(field(QStringLiteral("Amount"), 10, -7));
    amount->Sum = true;
    TFieldRef* kind = d.Fields.Add(field(QStringLiteral("Kind"), 4, 8));
    d.Fields.Add(field(QStringLiteral("Total"), 10, 9,
                       {QStringLiteral("IF F.Kind.F = 1 THEN"), QStringLiteral("Result := F.Amount.F"),
                        QStringLiteral("C:\\path\\x")}));
    d.RebuildResultTable();

    // Two kinds of column source are covered. This column borrows Amount from the description's
    // field list, while the next one owns a field that stands in no list, so the reader has to
    // match the first by name and rebuild the second from what was saved with the column.
    auto sum = std::make_unique<TSprTables>();
    sum->LoadFromDataSet(QSqlRecord(), amount);
    sum->Tag = 3;
    sum->Kind = 1;
    sum->TableFieldNameForFmla = QStringLiteral("SumAmount");
    TSprTables* sumColumn = d.TableColumns.Add(std::move(sum));
    auto own = std::make_unique<TSprTables>();
    own->SetOwnField(field(QStringLiteral("OwnSource"), 10, 0));
    own->Name = QStringLiteral("OwnSource");
    own->Tag = 4;
    own->Kind = 6;
    own->Formula = {QStringLiteral("SumAmount * 2")};
    d.TableColumns.Add(std::move(own));

    // The three conditions cover different shapes: Amount with a null value, Amount with the text
    // 15 and Kind as second field, and Kind with a value that has a blank inside it.
    const QVariant values[] = {QVariant(), QVariant(QStringLiteral("15")), QVariant(QStringLiteral("а б"))};
    for (int i = 0; i < 3; ++i) {
      auto c = std::make_unique<TCondition>();
      c->SetField(i == 2 ? kind : amount);
      c->SetSecondField(i == 1 ? kind : nullptr);
      c->Number = i + 1;
      c->Operator = i + 1;
      c->Value = values[i];
      d.Conditions.Add(std::move(c));
    }
    auto g = std::make_unique<TGroupBy>();
    g->SetField(kind);
    d.GroupBy.Add(std::move(g));
    auto p = std::make_unique<TParams>();
    p->SetField(amount);
    p->Operator = 14;
    p->UserName = QStringLiteral("Сума от");
    d.Params.Add(std::move(p));
    auto o1 = std::make_unique<TOrderBy>();
    o1->SetField(kind);
    o1->Ascending = false;
    d.OrderBy.Add(std::move(o1));
    auto o2 = std::make_unique<TOrderBy>();
    // This sort points at a table column instead of a field and carries the same tag, 3, as that
    // column. The reader therefore has to look for its target in another list than for the first
    // sort.
    o2->SetField(sumColumn);
    o2->Tag = 3;
    d.OrderBy.Add(std::move(o2));
    auto m = std::make_unique<TMiddleResults>();
    m->SetField(sumColumn);
    m->Tag = 3;
    m->FromPos = 1;
    m->ToPos = 3;
    d.MiddleResults.Add(std::move(m));

    d.Tunes.SetValue(QStringLiteral("Fonts"), 2);
    d.Tunes.SQL = {QStringLiteral("select *"), QStringLiteral("from x")};
    // The outer blanks matter: the round trip compares this list exactly, so a reader that trimmed
    // its values would fail.
    d.Tunes.TopText = {QStringLiteral("  Горен текст  ")};
    d.Tunes.BottomText = {QStringLiteral("Долу")};
    d.Tunes.BlancStr = {QStringLiteral("b1")};
    d.Tunes.BlancStrPage = {QStringLiteral("p1"), QStringLiteral("p2")};
    d.Tunes.Excel.SetField(kind);
    d.Tunes.Excel.Path = QStringLiteral("C:\\Modeli\\a.xlsx");
    auto map = std::make_unique<TModeliedExcelField>();
    map->SetField(amount);
    map->ExcelPath = QStringLiteral("B2");
    map->FieldValue = QStringLiteral("7");
    d.Tunes.Excel.Fields.Add(std::move(map));

    // Each object is built with a pointer to the list it is going to join, and AddUnique then
    // takes it over.
    auto object = std::make_unique<TSingleObject>(&d.FixedTable.Objects());
    object->SetText(QStringLiteral("S := SUM[Amount(Kind = 1)]"));
    d.FixedTable.Objects().AddUnique(std::move(object));
    auto expression = std::make_unique<TSingleObject>(&d.FixedTable.Objects());
    expression->IsExpression = true;
    // Two lines with the second one indented, so that comparing Text() after loading also covers
    // line breaks and leading blanks.
    expression->SetText(QStringList{QStringLiteral("R := S"), QStringLiteral("  * 2")});
    d.FixedTable.Objects().AddUnique(std::move(expression));
    d.FixedTable.Active = true;
    d.FixedTable.AddColumn(QStringLiteral("Text"), QStringLiteral("Текст"), 1, true, 40);
    d.FixedTable.AddColumn(QStringLiteral("Sum"), QStringLiteral("Сума"), 3, false, 10, QStringLiteral("0.00"), 12);
    d.FixedTable.Cells().open();
    d.FixedTable.Cells().append();
    d.FixedTable.Cells().field(0)->setAsString(QStringLiteral("Ред 1\r\nРед 2\r\n  Ред 3"));
    d.FixedTable.Cells().field(1)->setAsString(QStringLiteral("(S)"));
    d.FixedTable.Cells().post();
    // The second record is posted without setting a field. Its cells are empty, and the file must
    // hold keys for them all the same.
    d.FixedTable.Cells().append();
    d.FixedTable.Cells().post();
  }
};

// Two ways of numbering meet in one file: the fields and the single objects count from 0, the
// other numbered sections checked here from the description's 4.
TEST_F(DescriptionFile, ListsAreNumberedFromTheDescriptionsNumberAndFieldsFromZero)
{
  TSprDescription d;
  fill(d);
  d.SaveToIni(4);
  const QString path = TSprDescription::IniFileName(4);
  TQorIniFile ini(path);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("SprNumber"), QStringLiteral("Number"), 0), 4);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("TConditionsNavObjectList4"), QStringLiteral("Count"), 0), 3);
  // Mostly later members are named, so that a list starting at a wrong number or ending early
  // shows up: two sorts from 4 end at TOrderBy5, two objects from 0 at TSingleObject1.
  for (const char* s : {"TCondition4", "TCondition5", "TCondition6", "TFieldRef0", "TFieldRef2", "TFieldRef2Formula",
                        "TFieldRef2_Formula", "TSprTables4", "TSprTables5", "TOrderBy5", "TModeliedExcelField4",
                        "Tunes-BlancStrPage4", "TListOfObjects4", "TSingleObject1", "TFixedTable4"})
    EXPECT_TRUE(ini.SectionExists(QLatin1String(s))) << s;
  // One past the end of each list: three conditions from 4 end at 6, and three fields from 0 end
  // at 2.
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("TCondition7")));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("TFieldRef3")));
  // Lists compare in order, so this fixes the sequence of the keys as well as their names. The
  // byte comparison in the next test relies on that sequence being stable.
  EXPECT_EQ(ini.Keys(QStringLiteral("TFieldRef0")),
            (QStringList{"Name", "Number", "Visible", "DisplayLabel", "Width", "Format", "Sum", "IsNew", "FieldType", "Tag"}));
  EXPECT_EQ(ini.Keys(QStringLiteral("TCondition5")),
            (QStringList{"Tag", "FHaveOwnFields", "FieldName", "ConditionType", "Number", "Value", "SecondField"}));
  // The fallback "?" tells a key written empty from one that is absent: a null value still has to
  // leave its key in the file.
  EXPECT_EQ(ini.ReadString(QStringLiteral("TCondition4"), QStringLiteral("Value"), QStringLiteral("?")), QString());
  EXPECT_EQ(ini.ReadString(QStringLiteral("TFieldRef2_Formula"), QStringLiteral("2")), QStringLiteral("C:\\path\\x"))
      << "a value without line breaks is written as it is";
  // Just the first five keys are compared: the table's own three, then the names of both columns
  // before their other properties.
  EXPECT_EQ(ini.Keys(QStringLiteral("TFixedTable4")).mid(0, 5),
            (QStringList{"Width", "Active", "Height", "Fld_0_Name", "Fld_1_Name"}));
  // Text was added without a format, so it gets no format key at all, while Sum was added with one
  // and has it.
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("TFixedTable4"), QStringLiteral("Fld_Text_DisplayFormat")));
  EXPECT_EQ(ini.ReadString(QStringLiteral("TFixedTable4"), QStringLiteral("Fld_Sum_DisplayFormat")), QStringLiteral("0.00"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("TFixedTable4"), QStringLiteral("Fld_Sum_Type")), QStringLiteral("3"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("TFixedTable4"), QStringLiteral("Fld_Sum_Visible")), QStringLiteral("0"));
  EXPECT_TRUE(ini.ValueExists(QStringLiteral("TFixedTable4"), QStringLiteral("Cells_1_1"))) << "empty cells too";
  EXPECT_TRUE(bytes(path).contains(QByteArray("\xd1\xef\xf0\xe0\xe2\xea\xe0"))) << "\"Справка\" in Windows-1251";
}

// References are compared with objects inside back, never with those of d: a loaded condition,
// column or sort has to point into its own description, or it would dangle once the other one is
// gone.
TEST_F(DescriptionFile, ADescriptionReadsBackEqual)
{
  TSprDescription d;
  fill(d);
  d.SaveToIni(4);
  TSprDescription back;
  back.LoadFromIni(4);

  EXPECT_EQ(back.Name, d.Name);
  EXPECT_EQ(back.Number, 4);
  EXPECT_TRUE(back.HasTotals);
  ASSERT_EQ(back.Fields.Count(), 3);
  EXPECT_EQ(back.Fields.At(2)->Formula, d.Fields.At(2)->Formula);
  EXPECT_EQ(back.Fields.At(0)->Tag, -7);
  // RebuildResultTable is not called here. Loading by itself has to leave the result table built
  // and open.
  ASSERT_NE(back.ResultTable(), nullptr);
  EXPECT_TRUE(back.ResultTable()->active());
  ASSERT_EQ(back.Conditions.Count(), 3);
  // The file holds an empty text for this value, and it must come back as null rather than as an
  // empty string.
  EXPECT_TRUE(back.Conditions.At(0)->Value.isNull());
  EXPECT_EQ(back.Conditions.At(1)->Value, QVariant(QStringLiteral("15")));
  EXPECT_EQ(back.Conditions.At(1)->SecondField(), back.Fields.At(1));
  EXPECT_EQ(back.Conditions.At(2)->GetField(), back.Fields.At(1));
  ASSERT_EQ(back.TableColumns.Count(), 2);
  EXPECT_EQ(back.TableColumns.At(0)->Source(), back.Fields.At(0)) << "a shared source is found by name";
  EXPECT_TRUE(back.TableColumns.At(1)->HaveOwnFields);
  ASSERT_NE(back.TableColumns.At(1)->Source(), nullptr) << "an owned source reads back";
  EXPECT_EQ(back.TableColumns.At(1)->Source()->Name, QStringLiteral("OwnSource"));
  EXPECT_EQ(back.TableColumns.At(1)->Kind, 6);
  ASSERT_EQ(back.OrderBy.Count(), 2);
  EXPECT_FALSE(back.OrderBy.At(0)->Ascending);
  EXPECT_EQ(back.OrderBy.At(1)->GetField(), back.TableColumns.At(0)) << "a table column by its key";
  EXPECT_EQ(back.MiddleResults.At(0)->ToPos, 3);
  EXPECT_EQ(back.Params.At(0)->UserName, QStringLiteral("Сума от"));
  EXPECT_EQ(back.Tunes.Tunes, d.Tunes.Tunes);
  EXPECT_EQ(back.Tunes.TopText, d.Tunes.TopText);
  EXPECT_EQ(back.Tunes.BlancStrPage, d.Tunes.BlancStrPage) << "each list read once";
  EXPECT_EQ(back.Tunes.Excel.Path, d.Tunes.Excel.Path);
  ASSERT_EQ(back.Tunes.Excel.Fields.Count(), 1);
  EXPECT_EQ(back.Tunes.Excel.Fields.At(0)->FieldValue, QVariant(QStringLiteral("7")));
  ASSERT_EQ(back.FixedTable.Objects().Count(), 2);
  EXPECT_EQ(back.FixedTable.Objects().At(1)->Text(), d.FixedTable.Objects().At(1)->Text());
  EXPECT_TRUE(back.FixedTable.Active);
  TDoublememTable& cells = back.FixedTable.Cells();
  ASSERT_EQ(cells.recordCount(), 2);
  EXPECT_EQ(cells.field(0)->asString(), QStringLiteral("Ред 1\r\nРед 2\r\n  Ред 3"));
  // For display, a text of several lines is cut to its first line followed by " ...", while
  // asString keeps all three with their breaks and blanks.
  EXPECT_EQ(cells.field(0)->displayText(), QStringLiteral("Ред 1 ..."));
  // Sum was added with type 3 and not visible, and its loaded column carries the tag -3.
  EXPECT_EQ(cells.field(1)->tag, -3);

  // Written again, the description read back gives the same file.
  const QByteArray written = bytes(TSprDescription::IniFileName(4));
  // The first file's bytes are taken before the folder changes, because IniFileName follows the
  // current definitions folder. Saving into a new folder also makes sure that the second file is
  // compared, not the first one again.
  CallContext().DefinitionsFolder = TestSupport::newTempFolder(QStringLiteral("sprini2"));
  back.SaveToIni(4);
  EXPECT_EQ(bytes(TSprDescription::IniFileName(4)), written);
}

// The full save comes first so that there is something to remove: fields, conditions and tunes
// must be gone after SaveFixedTable, not merely left unchanged beside the table.
TEST_F(DescriptionFile, SavingTheFixedTableLeavesOnlyItInTheFile)
{
  TSprDescription d;
  fill(d);
  d.SaveToIni(4);
  d.SaveFixedTable(4);
  TQorIniFile ini(TSprDescription::IniFileName(4));
  EXPECT_EQ(ini.Sections(),
            (QStringList{"SprNumber", "TListOfObjects4", "TSingleObject0", "TSingleObject1", "TFixedTable4"}));
  // Loading into an empty description shows that the table and its objects can be read without the
  // sections that were dropped.
  TSprDescription fixedOnly;
  fixedOnly.LoadFixedTable(4);
  EXPECT_EQ(fixedOnly.FixedTable.Cells().recordCount(), 2);
  EXPECT_EQ(fixedOnly.FixedTable.Objects().Count(), 2);
}

TEST_F(DescriptionFile, MissingKeysTakeTheirDefaults)
{
  TQorIniFile ini;
  ini.LoadFromBytes(QByteArray("[TFieldNavObjectList3]\nCount=1\n[TFieldRef0]\nFieldType=12\n"
                               "[TSprTablesNavObjectList3]\nCount=1\n[TSprTables3]\nTableFieldType=15\n"
                               "[TOrderByNavObjectList3]\nCount=2\n[TOrderBy3]\n[TOrderBy4]\nOrderDestination=0\n"
                               "[TFixedTable3]\nWidth=1\nHeight=1\n"
                               "[Tunes-SQL3]\nCount=2000000000\n0=select\n"
                               "[TConditionsNavObjectList3]\nCount=1000000000\n"));
  TSprDescription d;
  // With an ini passed in, the description is read from it instead of from the numbered file. The
  // 3 still selects the sections, such as TOrderBy3 and TOrderBy4 for the two sorts.
  d.LoadFromIni(3, &ini);
  ASSERT_EQ(d.Fields.Count(), 1);
  EXPECT_EQ(d.Fields.At(0)->Name, QStringLiteral("ErrorReadingIniFile"));
  EXPECT_EQ(d.Fields.At(0)->DisplayLabel, QStringLiteral("ErrorReadingIniFile"));
  // The text does state a FieldType, 12, and still 0 is expected, so this checks a replaced value
  // and not an absent key.
  EXPECT_EQ(d.Fields.At(0)->FieldType, 0);
  EXPECT_EQ(d.TableColumns.At(0)->Kind, 9);
  // The first sort has no OrderDestination and comes out ascending; the second states 0 and comes
  // out descending.
  EXPECT_TRUE(d.OrderBy.At(0)->Ascending);
  EXPECT_FALSE(d.OrderBy.At(1)->Ascending);
  // Ten is the number of section headers in the text above, so the limit has to follow when a
  // section is added there.
  EXPECT_LE(d.Conditions.Count(), 10) << "a damaged count builds no more items than the file has sections";
  // The list claims two billion lines and holds one. Reading must end with that single line,
  // without empty lines added to reach the count.
  EXPECT_EQ(d.Tunes.SQL, QStringList{QStringLiteral("select")});
  EXPECT_TRUE(d.FixedTable.Active);
  // The table states nothing but its size, 1 by 1. Its column gets a generated name, a tag and a
  // width, and its one record exists although the text has no cell key.
  const Field* column = d.FixedTable.Cells().field(0);
  EXPECT_EQ(column->fieldName(), QStringLiteral("f0"));
  EXPECT_EQ(column->tag, 1);
  EXPECT_EQ(column->displayWidth(), 10);
  EXPECT_EQ(d.FixedTable.Cells().recordCount(), 1);
}

// A fixed table's size is what the table editor allows (TFixedTable::MaxColumns
// columns, TFixedTable::MaxRows rows); a file stating more, with keys enough to
// pass for it, is refused with the reader's error before any cell is read.
TEST_F(DescriptionFile, AFixedTableBeyondTheEditorsLimitsIsRefused)
{
  // The first two cases step over one limit by exactly one while the other side stays at 1, so
  // each limit is tested by itself.
  const struct {
    int width, height;
  } cases[] = {{TFixedTable::MaxColumns + 1, 1}, {1, TFixedTable::MaxRows + 1}, {300, 300}};
  for (const auto& c : cases) {
    QByteArray text = "[TFixedTable3]\nWidth=" + QByteArray::number(c.width) + "\nHeight=" + QByteArray::number(c.height) + "\n";
    // The longer side sets the number of keys: 300 for the 300 by 300 table, not 90000.
    for (int i = 0; i < std::max(c.width, c.height); ++i)
      text += "Cells_0_" + QByteArray::number(i) + "=x\n";
    TQorIniFile ini;
    ini.LoadFromBytes(text);
    TSprDescription d;
    // A try block is used instead of EXPECT_THROW because the message is compared too, including
    // the stated and the permitted sizes. ADD_FAILURE lets the loop go on to the next case.
    try {
      d.LoadFromIni(3, &ini);
      ADD_FAILURE() << c.width << " x " << c.height << " was read";
    } catch (const EQorException& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()),
                QStringLiteral("Фиксираната таблица в описанието е с %1 колони и %2 реда, а са допустими до %3 колони и %4 реда!")
                    .arg(c.width)
                    .arg(c.height)
                    .arg(TFixedTable::MaxColumns)
                    .arg(TFixedTable::MaxRows));
    }
  }
}

// Both ways of saving are tried, since each writes the file and must report failure by throwing
// instead of returning quietly.
TEST_F(DescriptionFile, AFileThatCannotBeWrittenRaises)
{
  TSprDescription d;
  fill(d);
  // The definitions folder is a file: nothing can be written below it.
  const QString notAFolder = CallContext().DefinitionsFolder + QStringLiteral("/file");
  QFile file(notAFolder);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  CallContext().DefinitionsFolder = notAFolder;
  EXPECT_THROW(d.SaveToIni(4), EQorException);
  EXPECT_THROW(d.SaveFixedTable(4), EQorException);
}

TEST(SprIniValues, TextsWithBreaksOrOuterBlanksReadBackUnchanged)
{
  // "a\r\nb\\n" holds a real line break and also a backslash followed by the letter n, which must
  // not be confused on reading. The texts containing #ML# must likewise come back literally.
  for (const char* text : {"", "plain", "C:\\a\\b", "a\nb", "a\r\nb\\n", " lead", "trail ", "#ML#x#", "\n", "#ML#"}) {
    const QString t = QString::fromUtf8(text);
    TQorIniFile ini;
    WriteSprIniText(ini, QStringLiteral("S"), QStringLiteral("K"), t);
    TQorIniFile back;
    // Going through bytes into a second object makes the parser read the text again. Asking the
    // first object would only show what it still holds in memory.
    back.LoadFromBytes(ini.ToBytes());
    EXPECT_EQ(ReadSprIniText(back, QStringLiteral("S"), QStringLiteral("K")), t) << text;
  }
  // The round trip would also pass if each text were encoded. This pins down that a path without
  // breaks or outer blanks is written as it is.
  EXPECT_EQ(EncodeSprIniText(QStringLiteral("C:\\a")), QStringLiteral("C:\\a"));
}

} // namespace SprIniTest
