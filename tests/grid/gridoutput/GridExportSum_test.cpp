// The grid's exports through the test library standing in for Lumeno, and
// the sums of Ctrl+1 and Ctrl+2.
#include "OutputFixture.h"

#include "SumaU.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace GridTest;
using namespace OutputTest;

namespace GridExportSumTest {

// An empty subclass gives these tests their own suite name on the shared library setup.
class GridExport : public TestLibBinding {};

const QString kLumeno = QStringLiteral("Lumeno.dll");


// The folder is new and empty, so loading fails. The grid must name the library and must not be
// left in export mode.
TEST_F(GridExport, WithoutTheLibraryTheGridSaysSoAndExportsNothing)
{
  QTemporaryDir empty;
  SetLibraryFolder(empty.path());
  Items data(2);
  GridWindow w(&data.items);
  QuietProcessingMessage.clear();
  w.key(Qt::Key_F7, Qt::ControlModifier);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Не е открит \"Lumeno.dll\"!"));
  EXPECT_FALSE(w.grid->ExportMode);
}

TEST_F(GridExport, EveryExportGetsTheTableAndTheSettingsOfTheSumRow)
{
  // The recorded calls are checked by index below, so entries from earlier tests have to go first.
  clearCalls(kLumeno);
  Items data(2);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  // The order of the keys fixes the order of the recorded calls: 0 blank form, 1 clipboard, 2
  // editor, 3 Excel, 4 HTML.
  const auto exportAll = [&] {
    w.key(Qt::Key_F3, Qt::ControlModifier);
    w.key(Qt::Key_C, Qt::ControlModifier);
    w.key(Qt::Key_F2, Qt::ControlModifier);
    w.key(Qt::Key_F7, Qt::ControlModifier);
    w.key(Qt::Key_F4, Qt::ControlModifier);
  };
  exportAll();
  ASSERT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
  // The expected record of the table is the titles in brackets, then the rows separated by a
  // slash. Price is the row number divided by 3, and its text is made with QVariant so that all
  // the digits of the double agree.
  const QString table = QStringLiteral("[ID,Име,Брой,Сума,Цена,Град] 1,item1,1,1.5,%1,Пловдив/2,item2,2,3,%2,София")
                            .arg(QVariant(1 / 3.0).toString(), QVariant(2 / 3.0).toString());
  const QStringList first = calls(kLumeno);
  ASSERT_EQ(first.size(), 5);
  EXPECT_EQ(first[0], QStringLiteral("PrintTableToBlanka %1 '' ''").arg(table));
  EXPECT_EQ(first[1], QStringLiteral("CopyDataSetToClipBoard %1 no title").arg(table));
  EXPECT_EQ(first[2], QStringLiteral("PrintTableToEditor2 %1 '' ''").arg(table));
  EXPECT_EQ(first[3], QStringLiteral("ExportInExcel %1 0 0 ''").arg(table));
  EXPECT_EQ(first[4], QStringLiteral("PrintTableToHTML %1 '' ''").arg(table));
  // The library stayed loaded: a second round is recorded after the first.
  w.grid->SumRowOnExport = false;
  exportAll();
  const QStringList second = calls(kLumeno);
  ASSERT_EQ(second.size(), 10);
  // Calls 5 to 9 repeat the first round in the same order. Number 6 is the clipboard copy, which
  // carries "no title" in place of the settings text and is therefore checked apart.
  for (int i : {5, 7, 8, 9})
    EXPECT_TRUE(second[i].endsWith(QStringLiteral("'SumRowOnExport=0'"))) << second[i].toStdString();
  EXPECT_TRUE(second[6].endsWith(QStringLiteral("no title")));
  EXPECT_FALSE(w.grid->ExportMode);
  // Exporting must leave the grid's table with both of its records.
  EXPECT_EQ(w.grid->MemTable()->recordCount(), 2);
}

TEST_F(GridExport, OpenOfficeGoesThroughTheBindersWrapper)
{
  hold(kLumeno);
  clearCalls(kLumeno);
  Items data(2);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  w.grid->SumRowOnExport = false;
  // Ctrl+click marks row 2, and the export then takes the marked row alone: the expected table has
  // item2 and no item1.
  w.clickRow(2, Qt::ControlModifier);
  w.key(Qt::Key_F7, Qt::ControlModifier | Qt::ShiftModifier);
  const QStringList c = calls(kLumeno);
  ASSERT_EQ(c.size(), 1);
  EXPECT_EQ(c[0], QStringLiteral("ExportInOpenOffice [ID,Име,Брой,Сума,Цена,Град] 2,item2,2,3,%1,София 0 0 "
                                 "'SumRowOnExport=0'")
                      .arg(QVariant(2 / 3.0).toString()));
}

TEST_F(GridExport, AMissingExportIsNamed)
{
  Items data(1);
  GridWindow w(&data.items);
  void* handle = nullptr;
  void* proc = nullptr;
  // Starts as true so that the false checked below must have been written by FindDllFunction. The
  // library itself is found here, so the message names the function and not just the file.
  bool loaded = true;
  QuietProcessingMessage.clear();
  EXPECT_FALSE(w.grid->FindDllFunction(kLumeno, "NoSuchExport", handle, proc, loaded));
  EXPECT_FALSE(loaded);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Функцията \"NoSuchExport\" от \"Lumeno.dll\" не е открита!"));
}

// ---- sums ----

struct SumCase {
  // The field to sum, the display format given to it and the text expected in the sum window.
  const char* field;
  const char* format;
  const char* shown;
};

class GridSumWindow : public ::testing::TestWithParam<SumCase> {};

// The three records hold Amount as 1.5 times the row number and Price as a third of it, so the
// sums are 9 and 2 before formatting.
TEST_P(GridSumWindow, Ctrl1ShowsTheSumInTheFieldsDecimalsOrTheGeneralFormat)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  const SumCase& c = GetParam();
  Items data(3);
  // Set before the grid is built, so the grid meets the field with the format of this case.
  data.items.fieldByName(QString::fromLatin1(c.field))->displayFormat = QString::fromLatin1(c.format);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  w.clickRow(1, Qt::NoModifier, w.grid->FindColumnByName(QString::fromLatin1(c.field)));
  w.key(Qt::Key_1, Qt::ControlModifier);
  ASSERT_FALSE(Suma.isNull());
  EXPECT_EQ(Suma->Edit1->text(), QString::fromUtf8(c.shown));
  EXPECT_EQ(Suma->Label1->text(), QStringLiteral("Сума на ") +
                                      data.items.fieldByName(QString::fromLatin1(c.field))->displayLabel());
  // Suma is a global QPointer, so deleting the window also resets it to null. Other tests rely on
  // that when they check whether a sum has opened a window.
  delete Suma.data();
}

// The number of decimals comes from the format, and an empty format gives the shortest text, 9
// instead of 9.00. Qty shows a plain 6 even under "0.00".
INSTANTIATE_TEST_SUITE_P(Cases, GridSumWindow,
                         ::testing::Values(SumCase{"Amount", "#,##0.00", "9.00"}, // 1.5 + 3 + 4.5
                                           SumCase{"Amount", "0.0", "9.0"},
                                           SumCase{"Amount", "", "9"},
                                           SumCase{"Price", "0.00", "2.00"},    // 0.33 + 0.67 + 1.00
                                           SumCase{"Price", "", "2"},
                                           SumCase{"Qty", "0.00", "6"}));

// Rows 2 and 4 hold quantities 2 and 4, so the marked sum is 6, where all four rows would give 10.
TEST(GridSum, MarkedRowsAreSummedAloneAndATextColumnIsRefused)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Items data(4);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  const int qty = w.grid->FindColumnByName(QStringLiteral("Qty"));
  w.clickRow(2, Qt::ControlModifier, qty);
  w.clickRow(4, Qt::ControlModifier, qty);
  w.key(Qt::Key_1, Qt::ControlModifier);
  ASSERT_FALSE(Suma.isNull());
  EXPECT_EQ(Suma->Edit1->text(), QStringLiteral("6"));
  delete Suma.data();
  Quiet quiet;
  w.clickRow(1, Qt::NoModifier, w.grid->FindColumnByName(QStringLiteral("Name")));
  w.grid->Sum();
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Полето не подлежи на сумиране!"));
}

// The filter leaves quantities 2, 3 and 4. The refusal depends on the selected column: Qty lies in
// the block and is refused, while ID lies outside it and is summed over the filtered rows. With
// the filter off, the same block gives 1 + 2 = 3.
TEST(GridSum, ABlockIsRefusedWhileFilteredButAColumnOutsideItIsSummed)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Items data(4);
  data.items.setFilterText(QStringLiteral("Qty > 1"));
  data.items.setFiltered(true);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  const int qty = w.grid->FindColumnByName(QStringLiteral("Qty"));
  w.grid->MarckBlock(qty, 1, qty, 2);
  Quiet quiet;
  w.grid->SetSelectedColumn(qty);
  w.grid->Sum();
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Не е възможно сумиране при наложен филтър и маркиран блок!"));
  // A refusal gives the message alone and opens no sum window.
  EXPECT_TRUE(Suma.isNull());
  w.grid->SetSelectedColumn(w.grid->FindColumnByName(QStringLiteral("ID")));
  w.grid->Sum();
  ASSERT_FALSE(Suma.isNull());
  EXPECT_EQ(Suma->Edit1->text(), QStringLiteral("9")) << "2 + 3 + 4, the filtered rows";
  delete Suma.data();
  data.items.setFiltered(false);
  w.grid->SetSelectedColumn(qty);
  w.grid->Sum();
  ASSERT_FALSE(Suma.isNull());
  EXPECT_EQ(Suma->Edit1->text(), QStringLiteral("3")) << "rows 1 and 2 of the block";
  delete Suma.data();
}

TEST(GridSum, TheMultiSumTableTakesTheLongestNumberFormatAndRoundsTheTotalAfterEachAddition)
{
  MemDataSet ds;
  Field* a = ds.addField(QStringLiteral("A"), FieldType::Float);
  a->displayFormat = QStringLiteral("0.00");
  Field* b = ds.addField(QStringLiteral("B"), FieldType::Float);
  b->displayFormat = QStringLiteral("0.000");
  Field* c = ds.addField(QStringLiteral("C"), FieldType::Float);
  c->displayFormat = QStringLiteral("#,##0.0000");
  TQorDBGrid::TFieldForSumList list;
  for (Field* f : {a, b, c})
    list.push_back(std::make_unique<TFieldForSum>(f));
  // "#,##0.0000" is the longest string but is passed over because of its grouping part, so "0.000"
  // wins over "0.00".
  EXPECT_EQ(TQorDBGrid::MultiSumDisplayFormat(list), QStringLiteral("0.000"));
  // Every step is rounded to three decimals: 0 + 0.0004 goes back to 0 three times over. Rounding
  // once at the end would turn 0.0012 into 0.001 instead.
  list[0]->Sum = 0.0004;
  list[1]->Sum = 0.0004;
  list[2]->Sum = 0.0004;
  auto table = TQorDBGrid::MakeMultiSumTable(list, QStringLiteral("0.000"));
  Field* value = table->fieldByName(QStringLiteral("Value"));
  EXPECT_EQ(value->displayFormat, QStringLiteral("0.000"));
  // One record for each of the three fields, plus the total, which comes last.
  ASSERT_EQ(table->recordCount(), 4);
  table->last();
  EXPECT_EQ(table->fieldByName(QStringLiteral("ID"))->asInteger(), 4);
  EXPECT_EQ(table->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Сума на множество полета - общо"));
  EXPECT_DOUBLE_EQ(value->asFloat(), 0.0) << "each addition is rounded to three decimals";
  table->first();
  EXPECT_EQ(table->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("A"));
  EXPECT_EQ(value->displayText(), QStringLiteral("0.000"));
  EXPECT_FALSE(table->fieldByName(QStringLiteral("ID"))->visible);
}

class GridMultiSum : public TestLibBinding {};

TEST_F(GridMultiSum, Ctrl2ShowsTheNumericColumnsOfTheBlockInTheViewer)
{
  hold(QStringLiteral("Lindorm.dll"));
  clearCalls(QStringLiteral("Lindorm.dll"));
  Items data(4);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  // With no block the sums cover ID, Qty, Amount and Price, and the total makes 5 records, the
  // last number in the recorded call. The block on columns 2 to 3, counted from 0, leaves two
  // fields and the total, so 3.
  w.key(Qt::Key_2, Qt::ControlModifier);
  w.grid->MarckBlock(2, 1, 3, 2); // Qty and Amount
  w.key(Qt::Key_2, Qt::ControlModifier);
  const QStringList c = calls(QStringLiteral("Lindorm.dll"));
  ASSERT_EQ(c.size(), 2);
  EXPECT_EQ(c[0], QStringLiteral("ShowCommonNom ReadOnly=True;FreeDataSet=True|Сума на множество полета|312|5"));
  EXPECT_EQ(c[1], QStringLiteral("ShowCommonNom ReadOnly=True;FreeDataSet=True|Сума на множество полета|312|3"));
  // With the block removed, the refusal below depends on the column set alone, which then holds
  // nothing but a text column.
  w.grid->UnMark();
  w.grid->SetColumns({GridColumn{QStringLiteral("Name")}});
  QuietProcessingMessage.clear();
  w.key(Qt::Key_2, Qt::ControlModifier);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Полетата не подлежат на сумиране!"));
}

// The sum window writes the sum fixed-point, without groups, with as many
// decimals as the float field's format has characters after its first ".",
// when they read as a number; otherwise as the general text.
TEST(GridSum, ManySmallValuesAddUpWithoutDriftAndShowInTheFieldsFormat)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  struct Case {
    const char* format;
    double value;
    int rows;
    const char* shown;
  };
  // Adding 0.1 a hundred thousand times in plain doubles drifts to about 10000.0000000188, which
  // the format with ten decimals would show. In the last row the characters after the "." include
  // the quoted unit and do not read as a number, so the general text 10000 appears.
  for (const Case& c : {Case{"", 0.1, 100000, "10000"}, Case{"#,##0.00", 0.1, 100000, "10000.00"},
                        Case{"0.0000000000", 0.1, 100000, "10000.0000000000"}, Case{"#,##0", 1234567, 1, "1234567"},
                        Case{"#,##0.00", -1234567.891, 1, "-1234567.89"}, Case{"0.00 'лв.'", 0.1, 100000, "10000"}}) {
    SCOPED_TRACE(c.format);
    MemDataSet ds;
    Field* v = ds.addField(QStringLiteral("V"), FieldType::Float);
    v->displayFormat = QString::fromUtf8(c.format);
    ds.open();
    for (int i = 0; i < c.rows; ++i) {
      ds.append();
      v->setAsFloat(c.value);
      ds.post();
    }
    // The appends leave the cursor at the end, so it goes back to the start before the grid is
    // built.
    ds.first();
    GridWindow w(&ds);
    w.clickRow(1, Qt::NoModifier, 0);
    w.key(Qt::Key_1, Qt::ControlModifier);
    ASSERT_FALSE(Suma.isNull());
    EXPECT_EQ(Suma->Edit1->text(), QString::fromUtf8(c.shown));
    // Deleted within the loop, so that the null check of the next case proves a new window has
    // opened.
    delete Suma.data();
  }
}

} // namespace GridExportSumTest
