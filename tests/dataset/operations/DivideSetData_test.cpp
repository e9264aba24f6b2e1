// The Divide operation without a window: its element, the result tables, the
// split and the apply function's print (through the stand-in print library).
#include "DivideSetData.h"

#include "GravikExports.h"
#include "GroupSetData.h"
#include "IndFormU.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "QorInd.h"
#include "TestLibBinding.h"

#include <gtest/gtest.h>

#include <functional>

namespace DivideSetDataTest {

// One source record. The cells are QVariant so that a test can leave one empty with QVariant(), as
// the empty groups and the averages need.
struct Row {
  QVariant store, item, qty, price;
};

// Builds and opens a source whose first four fields keep the positions 0 to 3 that the tests index
// by. The names in extra come after them and get no values; they serve to occupy link field names.
// The label on Store and the format on Price are there to be found again on the result tables.
void makeSource(MemDataSet& s, const QList<Row>& rows, const QStringList& extra = {})
{
  s.addField(QStringLiteral("Store"), FieldType::WideString, 30)->setDisplayLabel(QStringLiteral("Обект"));
  s.addField(QStringLiteral("Item"), FieldType::WideString, 30);
  s.addField(QStringLiteral("Qty"), FieldType::Integer);
  s.addField(QStringLiteral("Price"), FieldType::Float)->displayFormat = QStringLiteral("0.00");
  for (const QString& name : extra)
    s.addField(name, FieldType::Integer);
  s.open();
  for (const Row& r : rows) {
    s.append();
    s.field(0)->setValue(r.store);
    s.field(1)->setValue(r.item);
    s.field(2)->setValue(r.qty);
    s.field(3)->setValue(r.price);
    s.post();
  }
}

// Варна stands in rows 0 and 2 with Русе between them, so the split has to bring its rows
// together: quantity 3 + 2 = 5, greatest price 3.10.
QList<Row> fruit()
{
  return {{QStringLiteral("Варна"), QStringLiteral("ябълки"), 3, 1.20},
          {QStringLiteral("Русе"), QStringLiteral("круши"), 1, 2.00},
          {QStringLiteral("Варна"), QStringLiteral("сливи"), 2, 3.10}};
}

// Builds a version 2 element from master lines and detail tables. Texts go in without escaping, so
// they must hold no quotes, ampersands or angle brackets, and attributes must not repeat one
// already written here, since XML allows each name only once in an element.
QString element(const QStringList& lines, const QList<TDivideDetail>& details, const QString& attributes = {})
{
  QString text = QStringLiteral("<Divide OperationIdx=\"5\" DisplayName=\"Продажби\" ID=\"3\" Version=\"2\" %1>"
                                "<MasterTable>").arg(attributes);
  for (int i = 0; i < lines.size(); ++i)
    text += QStringLiteral("<Line%1 Text=\"%2\"/>").arg(i).arg(lines[i]);
  text += QStringLiteral("</MasterTable><DetailTables>");
  for (const TDivideDetail& d : details)
    text += QStringLiteral("<Table DisplayName=\"%1\"><Line0 Text=\"%2\"/></Table>").arg(d.Title, d.Fields);
  return text + QStringLiteral("</DetailTables><BLANKA_TEXT TypeExit=\"BLANKAEXIT\">&lt;Print/&gt;</BLANKA_TEXT>"
                               "</Divide>");
}

// Each line pairs a field with its function, and the order of the lines becomes the order of the
// master's columns after the link field.
const QStringList fruitLines{QStringLiteral("Store=Group By"), QStringLiteral("Qty=Sum"), QStringLiteral("Price=Max"),
                             QStringLiteral("Item=Top")};
const QList<TDivideDetail> articles{{QStringLiteral("Артикули"), QStringLiteral("Item, Qty")}};

// Every visible row of a table, values joined by "|".
QStringList rowsOf(const DataSet& ds)
{
  QStringList rows;
  // Rows are read by number, so the table's current record plays no part, and an empty value
  // leaves nothing between its two bars.
  for (int r = 0; r < ds.recordCount(); ++r) {
    QStringList values;
    for (int i = 0; i < ds.fieldCount(); ++i)
      values << ds.valueAt(r, ds.field(i)).toString();
    rows << values.join(QLatin1Char('|'));
  }
  return rows;
}

// A division whose result tables a test may prepare (events that fail or stop).
class HookedDivide : public TDivideSetData {
public:
  using TDivideSetData::TDivideSetData;
  // Called with each table as it is made, before the division gets it; number 0 is the master and
  // 1 the first detail.
  std::function<void(MemDataSet&, int number)> onTable;

protected:
  std::unique_ptr<MemDataSet> newTable() override
  {
    auto table = std::make_unique<MemDataSet>();
    // made_ advances only while a hook is set, so onTable has to be assigned before FillTables for
    // the numbers to match the positions in the table list.
    if (onTable)
      onTable(*table, made_++);
    return table;
  }

private:
  int made_ = 0;
};

TEST(DivideSetData, SplitsIntoGroupsWithTheirDetailRows)
{
  MemDataSet s;
  makeSource(s, fruit());
  TDivideTables tables;
  TDivideSetData data(&s, &tables);
  data.LoadFromXML(element(fruitLines, articles));
  data.FillTables(nullptr);
  ASSERT_EQ(tables.size(), 2u);
  MemDataSet& master = *tables[0];
  MemDataSet& detail = *tables[1];
  EXPECT_EQ(master.name, QStringLiteral("DIVIDETable_0"));
  EXPECT_EQ(detail.name, QStringLiteral("DIVIDETable_1"));
  EXPECT_EQ(master.fieldNames(), (QStringList{QStringLiteral("ID_DIVIDE"), QStringLiteral("Store"),
                                              QStringLiteral("Qty"), QStringLiteral("Price"), QStringLiteral("Item")}));
  EXPECT_EQ(detail.fieldNames(),
            (QStringList{QStringLiteral("ID_DIVIDE"), QStringLiteral("Item"), QStringLiteral("Qty")}));
  for (const MemDataSet* t : {&master, &detail}) {
    EXPECT_FALSE(t->field(0)->visible);
    EXPECT_EQ(t->field(0)->tag, -1);
    EXPECT_EQ(t->field(0)->dataType(), FieldType::Integer);
  }
  EXPECT_EQ(master.field(1)->displayLabel(), QStringLiteral("Обект"));
  EXPECT_EQ(master.field(3)->displayFormat, QStringLiteral("0.00"));
  EXPECT_EQ((QList<int>{master.field(1)->tag, master.field(2)->tag, master.field(3)->tag, master.field(4)->tag}),
            (QList<int>{agfGroupBy, agfSum, agfMax, agfTop}));
  // Варна sorts before Русе and gets number 1: 3 + 2 = 5, the greater of 1.20 and 3.10, and ябълки
  // from its first row as Top. The detail rows repeat that number.
  EXPECT_EQ(rowsOf(master), (QStringList{QStringLiteral("1|Варна|5|3.1|ябълки"), QStringLiteral("2|Русе|1|2|круши")}));
  EXPECT_EQ(rowsOf(detail),
            (QStringList{QStringLiteral("1|ябълки|3"), QStringLiteral("1|сливи|2"), QStringLiteral("2|круши|1")}));
  // The detail follows the master on the link field.
  detail.setMaster(&master, data.LinkField(), data.LinkField());
  // On master row 1 the detail shows the two rows numbered 1; moving to row 2 leaves the one
  // numbered 2, without filling the table again.
  master.first();
  EXPECT_EQ(rowsOf(detail), (QStringList{QStringLiteral("1|ябълки|3"), QStringLiteral("1|сливи|2")}));
  master.next();
  EXPECT_EQ(rowsOf(detail), (QStringList{QStringLiteral("2|круши|1")}));
  // The source is left unsorted, in its order of insertion.
  EXPECT_TRUE(s.sortText().isEmpty());
  EXPECT_EQ(s.valueAt(1, s.field(0)).toString(), QStringLiteral("Русе"));
}

TEST(DivideSetData, TheSplitLeavesTheSourceInTheOrderItFoundIt)
{
  // Store descending puts both Варна rows last, in the order the item sort gave them.
  for (const QStringList& sorts : {QStringList{QStringLiteral("Store:D")},
                                   QStringList{QStringLiteral("Item"), QStringLiteral("Store:D")}, QStringList{}}) {
    SCOPED_TRACE(sorts.join(u'+').toStdString());
    MemDataSet s;
    makeSource(s, fruit());
    // With Item and then Store:D, the second sort keeps the item order among equal stores: Русе
    // круши, Варна сливи, Варна ябълки. Store:D alone gives ябълки before сливи, which is why the
    // rows are compared as well as the sort text.
    for (const QString& text : sorts)
      s.sortBy(text);
    const QStringList before = rowsOf(s);
    const QString sortText = s.sortText();
    TDivideTables tables;
    TDivideSetData data(&s, &tables);
    data.LoadFromXML(element(fruitLines, articles));
    data.FillTables(nullptr);
    EXPECT_EQ(rowsOf(s), before);
    EXPECT_EQ(s.sortText(), sortText);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0]->recordCount(), 2);
  }
}

TEST(DivideSetData, TheLinkFieldTakesTheFirstFreeName)
{
  const struct {
    QStringList taken;
    const char* link;
  } cases[] = {
      {{}, "ID_DIVIDE"},
      {{QStringLiteral("ID_DIVIDE")}, "ID_DIVIDE_1"},
      {{QStringLiteral("id_divide"), QStringLiteral("Id_Divide_1")}, "ID_DIVIDE_2"},
      {{QStringLiteral("ID_DIVIDE"), QStringLiteral("ID_DIVIDE_1"), QStringLiteral("ID_DIVIDE_2"),
        QStringLiteral("ID_DIVIDE_4")},
       "ID_DIVIDE_3"},
  };
  for (const auto& c : cases) {
    MemDataSet s;
    makeSource(s, {}, c.taken);
    // The search ignores case and stops at the first gap: with the plain name, 1, 2 and 4 taken it
    // gives 3. The name is known without loading an element or filling, and no table list is
    // needed for it.
    TDivideSetData data(&s, nullptr);
    EXPECT_EQ(data.LinkField(), QLatin1String(c.link)) << c.taken.join(QLatin1Char(',')).toStdString();
  }
}

TEST(DivideSetData, EmptyGroupValuesFormTheFirstMasterRowFromTheirFirstRow)
{
  MemDataSet s;
  makeSource(s,
             {{QStringLiteral("Варна"), QStringLiteral("ябълки"), 3, 1.20},
              {QVariant(), QStringLiteral("праскови"), 4, 0.55},
              {QVariant(), QStringLiteral("дини"), 6, 0.75},
              {QStringLiteral("Русе"), QStringLiteral("круши"), 1, 2.00}},
             {QStringLiteral("ID_DIVIDE")});
  TDivideTables tables;
  TDivideSetData data(&s, &tables);
  data.LoadFromXML(element({QStringLiteral("Store=Group By"), QStringLiteral("Item=Top"), QStringLiteral("Price=Min"),
                            QStringLiteral("Qty=Count")},
                           articles));
  // The two rows without a store make group 1: Top takes праскови, Min gives 0.55 rather than an
  // empty value, and Count gives 2 rows, not the quantity 10.
  data.FillTables(nullptr);
  EXPECT_EQ(data.LinkField(), QStringLiteral("ID_DIVIDE_1"));
  // The empty group is first and keeps its first row's Top and its real minimum.
  EXPECT_EQ(rowsOf(*tables[0]), (QStringList{QStringLiteral("1||праскови|0.55|2"), QStringLiteral("2|Варна|ябълки|1.2|1"),
                                             QStringLiteral("3|Русе|круши|2|1")}));
  EXPECT_EQ(rowsOf(*tables[1]).first(), QStringLiteral("1|праскови|4"));

  // Without any group field the whole source is one group copied from its first row.
  TDivideTables one;
  // Uses the same source again, which is back in its insertion order after the first split, so its
  // first row is still ябълки.
  TDivideSetData whole(&s, &one);
  whole.LoadFromXML(element({QStringLiteral("Item=Top"), QStringLiteral("Price=Min"), QStringLiteral("Qty=Sum")},
                            articles));
  whole.FillTables(nullptr);
  // The smallest price is 0.55 and the quantities add up to 3 + 4 + 6 + 1 = 14; all four source
  // rows go to the detail.
  EXPECT_EQ(rowsOf(*one[0]), (QStringList{QStringLiteral("1|ябълки|0.55|14")}));
  EXPECT_EQ(one[1]->recordCount(), 4);
}

TEST(DivideSetData, FunctionsFoldAsInTheGrouping)
{
  MemDataSet s;
  makeSource(s, {{QStringLiteral("Б"), QStringLiteral("b"), 1, 0.125},
                 {QStringLiteral("Б"), QStringLiteral("c"), QVariant(), 0.125},
                 {QStringLiteral("Б"), QStringLiteral("a"), 2, 0.0}});
  TDivideTables tables;
  TDivideSetData data(&s, &tables);
  // An unknown name sums numbers (rounded to the field's format from the
  // second row on) and keeps the greatest text; an integer average is whole.
  data.LoadFromXML(element({QStringLiteral("Store=Group By"), QStringLiteral("Item=Whatever"),
                            QStringLiteral("Price=Nonsense"), QStringLiteral("Qty=AvgNoNulls")},
                           {}));
  data.FillTables(nullptr);
  EXPECT_EQ(tables.size(), 1u);
  // Of b, c and a the greatest is c, the prices give 0.125 + 0.125 + 0 = 0.25, and the quantity
  // skips the empty row: (1 + 2) / 2 = 1.5, rounded to 2.
  EXPECT_EQ(rowsOf(*tables[0]), (QStringList{QStringLiteral("1|Б|c|0.25|2")}));

  TDivideTables avg;
  TDivideSetData averages(&s, &avg);
  averages.LoadFromXML(element({QStringLiteral("Store=Group By"), QStringLiteral("Qty=Avg"),
                                QStringLiteral("Price=AvgNoNullsAndZeros"), QStringLiteral("Item=Bottom")},
                               {}));
  averages.FillTables(nullptr);
  // Avg counts the empty row too: 3 / 3 = 1. The price leaves out the zero: 0.25 / 2 = 0.125,
  // which the format 0.00 turns into 0.13. Bottom takes the last row's item, a.
  EXPECT_EQ(rowsOf(*avg[0]), (QStringList{QStringLiteral("1|Б|1|0.13|a")}));
}

TEST(DivideSetData, AutomaticFunctionsTakeEverySourceField)
{
  MemDataSet s;
  makeSource(s, fruit());
  TDivideTables tables;
  TDivideSetData data(&s, &tables);
  // One line is given, in lower case, and still matches Store; the other columns come from the
  // source in its own order. The numbers are summed (3 + 2 = 5, 1.2 + 3.1 = 4.3), while the text
  // column Item stays empty.
  data.LoadFromXML(element({QStringLiteral("store=Group By")}, articles, QStringLiteral("AutoAgrFunc=\"true\"")));
  data.FillTables(nullptr);
  EXPECT_EQ(rowsOf(*tables[0]), (QStringList{QStringLiteral("1|Варна||5|4.3"), QStringLiteral("2|Русе||1|2")}));
}

TEST(DivideSetData, AStopEndsTheScanAfterTheRowInHand)
{
  MemDataSet s;
  makeSource(s, fruit());
  TQorInd ind;
  // A global flag, set before Start and put back at the end, because the tests that follow in the
  // same process share it.
  QuietProcessing = true; // no window
  ind.Start(QStringLiteral("Разделяне"), QString(), 0, 100, false);
  TDivideTables tables;
  HookedDivide data(&s, &tables);
  int copied = 0;
  data.onTable = [&ind, &copied](MemDataSet& table, int number) {
    // Number 1 is the detail table, and a new record there means that a source row is being
    // copied, so the hook can ask for the stop at a known row.
    if (number == 1)
      table.events.onNewRecord = [&ind, &copied](DataSet&) {
        if (++copied == 1) // pressed while the first row is copied: seen at the second
          ind.StopProcess();
      };
  };
  data.LoadFromXML(element(fruitLines, articles));
  data.FillTables(&ind);
  ind.Stop();
  QuietProcessing = false;
  // Sorted: Варна ябълки, Варна сливи, Русе круши; the scan stopped after the second.
  EXPECT_EQ(rowsOf(*tables[0]), (QStringList{QStringLiteral("1|Варна|5|3.1|ябълки")}));
  // Both Варна rows are complete in master and detail, while Русе is in neither; the temporary
  // sort of the source is undone after a stop too.
  EXPECT_EQ(tables[1]->recordCount(), 2);
  EXPECT_TRUE(s.sortText().isEmpty());
}

TEST(DivideSetData, AFailingSplitReachesTheCallerAndLeavesTheSourcesOrder)
{
  MemDataSet s;
  makeSource(s, fruit());
  // A sort of its own, so that the checks below tell putting the order back from merely clearing
  // the sort.
  s.sortBy(QStringLiteral("Item"));
  TDivideTables tables;
  HookedDivide data(&s, &tables);
  int copied = 0;
  data.onTable = [&copied](MemDataSet& table, int number) {
    if (number == 1)
      table.events.onNewRecord = [&copied](DataSet&) {
        if (++copied == 2)
          throw EQorException(QStringLiteral("Няма място"));
      };
  };
  data.LoadFromXML(element(fruitLines, articles));
  EXPECT_THROW(data.FillTables(nullptr), EQorException);
  // the source keeps the order it had
  EXPECT_EQ(s.sortText(), QStringLiteral("Item"));
  EXPECT_EQ(s.valueAt(0, s.field(1)).toString(), QStringLiteral("круши"));
  // The exception breaks off an append to the detail. No table may be left in its insert state, so
  // a caller that catches the exception gets tables with no edit pending.
  for (const auto& t : tables)
    EXPECT_EQ(t->state(), DataSetState::Browse);

  // An element that is not XML reaches the caller of the apply function.
  EXPECT_THROW(FillDataSetByDivideSettings(&s, nullptr, QStringLiteral("<Divide"), nullptr, nullptr, false,
                                           QString(), 0),
               EQorException);
}

TEST(DivideSetData, AnEmptySourceGivesEmptyTablesWithTheirFields)
{
  MemDataSet s;
  makeSource(s, {});
  TDivideTables tables;
  TDivideSetData data(&s, &tables);
  data.LoadFromXML(element(fruitLines, articles));
  data.FillTables(nullptr);
  ASSERT_EQ(tables.size(), 2u);
  // The link field and the four lines of fruitLines make 5 fields, although there was no row to
  // copy.
  EXPECT_EQ(tables[0]->fieldCount(), 5);
  EXPECT_EQ(tables[0]->recordCount(), 0);
  EXPECT_EQ(tables[1]->recordCount(), 0);
}

TEST(DivideSetData, ReadsDefaultsAndBothVersions)
{
  TDivideSetData data(nullptr, nullptr);
  data.LoadFromXML(QStringLiteral("<Divide OperationIdx=\"5\" DisplayName=\"Стъпка\"/>"));
  EXPECT_EQ(data.DisplayName, QStringLiteral("Стъпка"));
  EXPECT_EQ(data.ID, 1);
  EXPECT_EQ(data.TypeExit, 1);
  EXPECT_TRUE(data.ExpBlank && data.ExpEditor && data.ExpExcel && data.ExpOpenOffice && data.ExpHTML);
  EXPECT_FALSE(data.NotModal || data.DenySort || data.AutoAgrFunc);
  EXPECT_TRUE(data.Details.isEmpty());

  // With no Version attribute the lines are plain text inside the elements: each is trimmed and
  // blank ones are dropped.
  data.LoadFromXML(QStringLiteral("<Divide TypeExit=\"x\" ExpHTML=\"false\"><MasterTable>\n  A=Sum\n  B=Group By\n"
                                  "</MasterTable><DetailTables><Table DisplayName=\"Т1\">\n C,D\n E\n</Table>"
                                  "</DetailTables><Other/><BlankList><Blank Name=\"Б\"/></BlankList></Divide>"));
  // A missing TypeExit gives 1, as above, but one that is no number gives 0.
  EXPECT_EQ(data.TypeExit, 0);
  EXPECT_FALSE(data.ExpHTML);
  EXPECT_EQ(data.MasterLines, (QStringList{QStringLiteral("A=Sum"), QStringLiteral("B=Group By")}));
  ASSERT_EQ(data.Details.size(), 1);
  EXPECT_EQ(data.Details[0].Title, QStringLiteral("Т1"));
  // Just the first line with text counts for a detail table; E is not taken.
  EXPECT_EQ(data.Details[0].Fields, QStringLiteral("C,D"));
  EXPECT_TRUE(data.BlankaText.isEmpty()); // the third child is not BLANKA_TEXT
  EXPECT_TRUE(data.BlankListXML.contains(QStringLiteral("<Blank Name=\"Б\"/>")));

  // Elements out of their place are not read; another root reads nothing.
  data.LoadFromXML(QStringLiteral("<Divide Version=\"2\"><DetailTables/><MasterTable><Line0 Text=\"A=Sum\"/>"
                                  "</MasterTable></Divide>"));
  // MasterTable is expected as the first child, and here it is second. The object had lines from
  // the load before, so the empty list also shows that loading clears the old ones.
  EXPECT_TRUE(data.MasterLines.isEmpty());
  // A marker value: a load that changed the object before looking at the root's name would
  // overwrite it.
  data.DisplayName = QStringLiteral("остава");
  data.LoadFromXML(QStringLiteral("<GroupBy DisplayName=\"друго\"/>"));
  EXPECT_EQ(data.DisplayName, QStringLiteral("остава"));
}

TEST(DivideSetData, WritesVersionTwoWithItsBlanks)
{
  const auto blankTable = [] {
    auto t = std::make_unique<MemDataSet>();
    t->addField(QStringLiteral("Name"), FieldType::WideString, 50);
    t->addField(QStringLiteral("TypeID"), FieldType::Integer);
    t->addField(QStringLiteral("TableName"), FieldType::WideString, 50);
    t->addField(QStringLiteral("Description"), FieldType::WideMemo);
    t->open();
    return t;
  };
  // Follows the attribute order, the True and False spelling and the closing line break of
  // SaveToXML, because the result is compared character by character.
  const QString text = QStringLiteral(
      "<Divide OperationIdx=\"5\" DisplayName=\"Д &amp; М\" ID=\"7\" ExpBlank=\"False\" ExpEditor=\"True\" "
      "ExpExcel=\"True\" ExpOpenOffice=\"False\" ExpHTML=\"True\" TypeExit=\"0\" NotModal=\"True\" "
      "DenySort=\"False\" AutoAgrFunc=\"False\" AutoAgrFuncSource=\"2\" Version=\"2\">"
      "<MasterTable><Line0 Text=\"Store=Group By\"/><Line1 Text=\"Qty=Sum\"/></MasterTable>"
      "<DetailTables><Table DisplayName=\"Артикули\"><Line0 Text=\"Item,Qty\"/></Table>"
      "<Table DisplayName=\"Цени\"><Line0 Text=\"Price\"/></Table></DetailTables>"
      "<BLANKA_TEXT TypeExit=\"BLANKAEXIT\">&lt;Print/&gt;</BLANKA_TEXT>"
      "<BlankList><Blank Name=\"Общо\" TypeID=\"1\" TableName=\"Групирана\"><Print Version=\"3\"><Page/></Print></Blank>"
      "<Blank Name=\"Празна\" TypeID=\"2\" TableName=\"Цени\"/></BlankList></Divide>\n");
  auto blanks = blankTable();
  TDivideSetData data(nullptr, nullptr);
  data.LoadFromXML(text, blanks.get());
  // The content of a Blank is kept in Description as XML text; a Blank without content gives an
  // empty text and is written back as an empty element.
  EXPECT_EQ(rowsOf(*blanks),
            (QStringList{QStringLiteral("Общо|1|Групирана|<Print Version=\"3\"><Page/></Print>"),
                         QStringLiteral("Празна|2|Цени|")}));
  EXPECT_EQ(blanks->recNo(), 1);
  // Loading leaves the first row current. Moving to row 2 before saving lets the check after it
  // show that SaveToXML, which writes both rows, returns to where it was.
  blanks->last();
  const QString written = data.SaveToXML(blanks.get());
  EXPECT_EQ(written.toStdString(),
            (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + text).toStdString());
  EXPECT_EQ(blanks->recNo(), 2);
  // Without blank rows there is no BlankList.
  EXPECT_FALSE(data.SaveToXML(blankTable().get()).contains(QStringLiteral("BlankList")));
}

class DividePrint : public TestLibBinding {};

TEST_F(DividePrint, ABlankResultPrintsAtOnceAlsoInQuietProcessing)
{
  hold(QStringLiteral("Lumeno"));
  // The list of calls is emptied before each of the two runs, so each comparison sees just the
  // calls of its own run.
  clearCalls(QStringLiteral("Lumeno"));
  MemDataSet s, params;
  makeSource(s, fruit());
  params.addField(QStringLiteral("Period"), FieldType::WideString, 20);
  params.open();
  params.append();
  params.field(0)->setAsString(QStringLiteral("май"));
  params.post();
  FillDataSetByDivideSettings(&s, &params, element(fruitLines, articles, QStringLiteral("TypeExit=\"1\"")), nullptr,
                              nullptr, false, QStringLiteral("Справка"), 4);
  // The detail counts 2 rows, those of the first group Варна, out of the 3 it holds; май is the
  // value of the Period parameter, and Продажби is the DisplayName of the element.
  EXPECT_EQ(calls(QStringLiteral("Lumeno")),
            (QStringList{QStringLiteral("PrepareBlankAddParams Продажби  false"),
                         QStringLiteral("StartPrint 1,2 май <Print/> [Артикули=2] <BlankAddParams BlankName=\"Продажби\"/>")}));
  EXPECT_TRUE(s.sortText().isEmpty());

  // A result window in quiet processing shows and prints nothing.
  clearCalls(QStringLiteral("Lumeno"));
  FillDataSetByDivideSettings(&s, &params, element(fruitLines, articles, QStringLiteral("TypeExit=\"0\"")), nullptr,
                              nullptr, false, QStringLiteral("Справка"), 4);
  EXPECT_TRUE(calls(QStringLiteral("Lumeno")).isEmpty());
}

} // namespace DivideSetDataTest
