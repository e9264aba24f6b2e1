/*
 * Checks that data sets pass correctly through the Exp wrappers into the test libraries and back.
 * Each test builds small in-memory tables, calls a wrapper, and compares its result with the line
 * of text the library recorded for the call. The recorded lines show row values, row counts or
 * "nil", which proves what arrived on the other side. Problems such as a missing module or
 * procedure collect in QuietProcessingMessage.
 */
#include "IndFormU.h"
#include "MemDataSet.h"
#include "QStringPrint.h"
#include "QorInd.h"
#include "TestLibBinding.h"

namespace {

// Keeps three of the test libraries loaded for the length of each test, so that their recorded
// calls can be read after a wrapper returns.
class DataSetBinding : public TestLibBinding {
protected:
  void SetUp() override
  {
    TestLibBinding::SetUp();
    for (const char* lib : {"Lumeno.dll", "Gravik.dll", "Wenlo.dll"})
      hold(QString::fromLatin1(lib));
  }
  // A table of one text column "Code" with the given values.
  static std::unique_ptr<MemDataSet> codes(const QStringList& values)
  {
    auto ds = std::make_unique<MemDataSet>();
    ds->addField(QStringLiteral("Code"), FieldType::WideString, 10);
    // Left unset by the rows added here; the grouping test uses this column to receive its counts.
    ds->addField(QStringLiteral("Count"), FieldType::Integer);
    ds->open();
    for (const QString& v : values) {
      ds->append();
      ds->field(0)->setAsString(v);
      ds->post();
    }
    return ds;
  }
};

TEST_F(DataSetBinding, StartPrintAndPrintTextReadTheDataSets)
{
  auto master = codes({"a", "b"});
  auto params = codes({"p"});
  auto detail = codes({"x", "y", "z"});
  // The table list holds a plain pointer, so the detail set must outlive the calls that use it.
  const TNamedTables named{{QStringLiteral("Detail"), detail.get()}};
  clearCalls(QStringLiteral("Lumeno.dll"));
  EXPECT_TRUE(ExpStartPrint(master.get(), params.get(), QStringLiteral("<Print/>"), named, QString()));
  // The record lists the master values, the parameter value, the print text and the detail's row
  // count; the trailing space comes before the empty last argument.
  EXPECT_EQ(calls(QStringLiteral("Lumeno.dll")), QStringList{QStringLiteral("StartPrint a,b p <Print/> [Detail=3] ")});
  auto empty = codes({});
  EXPECT_FALSE(ExpStartPrint(empty.get(), nullptr, QString(), {}, QString())); // the procedure's own result
  EXPECT_EQ(ExpGetPrintText(master.get(), nullptr, QStringLiteral("d"), named, QString()), QStringLiteral("d:a,b"));
  // No message means the procedures were found, so the false for the empty table really came from
  // the library.
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
}

TEST_F(DataSetBinding, TablesWithDescriptionCrossInOrder)
{
  TDSetWithDescriptionList tables;
  auto kept = codes({"k"});
  // The last argument decides ownership: false leaves the set with this test, true hands it to the
  // description. That is why the next line passes a released pointer.
  tables.push_back(std::make_unique<TDSetWithDescription>(kept.get(), QStringLiteral("<Table/>"), false));
  tables.push_back(std::make_unique<TDSetWithDescription>(codes({"a", "b"}).release(), QString(), true));
  clearCalls(QStringLiteral("Lumeno.dll"));
  EXPECT_TRUE(ExpPrintTablesToHTML(tables, {QStringLiteral("Горе")}, {QStringLiteral("Долу")},
                                   QStringLiteral("SumRowOnExport=0")));
  EXPECT_EQ(calls(QStringLiteral("Lumeno.dll")),
            QStringList{QStringLiteral("PrintTablesToHTML 1 rows '<Table/>'; 2 rows '' | Горе | Долу | SumRowOnExport=0")});
  tables.clear(); // frees the owned data set only
  EXPECT_EQ(kept->recordCount(), 1);

  clearCalls(QStringLiteral("Lumeno.dll"));
  auto second = codes({"c"});
  // Passes the sets in list order; the true flag appears in the record as "sheets".
  EXPECT_TRUE(ExpExportInExcelMultiTables({kept.get(), second.get()}, {}, {}, true, QString()));
  EXPECT_EQ(calls(QStringLiteral("Lumeno.dll")), QStringList{QStringLiteral("ExportInExcelMultiTables k; c sheets")});
}

TEST_F(DataSetBinding, GroupingFillsTheDestinationTable)
{
  auto source = codes({"b", "a", "b", "b"});
  QString xml = QStringLiteral("<old/>");
  // The settings text goes both ways: the library records the old value and the wrapper brings the
  // new one back in the same variable.
  EXPECT_TRUE(ExpDataSetGroupSettings(source.get(), xml, true));
  EXPECT_EQ(xml, QStringLiteral("<GroupBy/>"));
  auto destination = codes({});
  TQorInd indicator;
  ExpFillDataSetByGroupSettings(source.get(), xml, destination.get(), &indicator);
  EXPECT_EQ(calls(QStringLiteral("Gravik.dll")),
            (QStringList{QStringLiteral("DataSetGroupSettings 4 <old/> aggregates"),
                         QStringLiteral("FillDataSetByGroupSettings 4 <GroupBy/> indicator")}));
  // The values b, a, b, b form two groups: a with a count of 1 and b with 3, which are read back
  // below in that order.
  ASSERT_EQ(destination->recordCount(), 2);
  EXPECT_EQ(source->sortText(), QStringLiteral("Code")); // sorted in place by the library
  destination->first();
  EXPECT_EQ(destination->field(0)->asString(), QStringLiteral("a"));
  destination->next();
  EXPECT_EQ(destination->field(1)->asInteger(), 3);
}

TEST_F(DataSetBinding, ReportOutputComesBackInTheMemoryTable)
{
  auto source = codes({"r1", "r2"});
  // No fields are defined here, yet Code can be read afterwards, so the call fills in the
  // structure as well as the rows.
  MemDataSet output;
  EXPECT_TRUE(ExpFillSprForOutDataSet(source.get(), nullptr, &output, QStringLiteral("<Spravka/>")));
  EXPECT_EQ(calls(QStringLiteral("Wenlo.dll")).last(), QStringLiteral("FillSprForOutDataSet 2 nil <Spravka/>"));
  ASSERT_EQ(output.recordCount(), 2);
  output.last();
  EXPECT_EQ(output.fieldByName(QStringLiteral("Code"))->asString(), QStringLiteral("r2"));
}

// The first four calls reach a module that lacks the procedure, the last one names a module that
// is not there. Each returns its own missing value, false or an empty text, and adds one line to
// the message in call order.
TEST_F(DataSetBinding, MissingProceduresGiveTheirMissingValues)
{
  auto ds = codes({"a"});
  EXPECT_FALSE(ExpDescribeSpr2(ds.get(), nullptr, QString(), {}, QString()));
  EXPECT_EQ(ExpBlankGetDescForExport(ds.get(), nullptr, QStringLiteral("<Print/>"), {}), QString());
  EXPECT_FALSE(ExpFillDec6SelfInsured());
  EXPECT_FALSE(ExpDescOrPrintBlank(nullptr, ds.get(), nullptr, nullptr, 0, 0, 0, QString(), QString(), false,
                                   QString()));
  EXPECT_FALSE(ExpShowDADocuments(QStringLiteral("x")));
  EXPECT_EQ(QuietProcessingMessage,
            QStringLiteral("Не е открита процедурата \"DescribeSpr2\" в модул \"Wenlo.dll\"!\r\n"
                           "Не е открита процедурата \"GetDescForExport\" в модул \"Lumeno.dll\"!\r\n"
                           "Не е открита процедурата \"FillDec6SelfInsured\" в модул \"Plenvar.dll\"!\r\n"
                           "Не е открита процедурата \"DescOrPrintBlank\" в модул \"Lindorm.dll\"!\r\n"
                           "Не е открит модулът \"QorAssets.dll\"!"));
  // With a folder that does not exist the module cannot be found, and a wrapper that returns a
  // data set answers with a null pointer.
  SetLibraryFolder(QStringLiteral("/nonexistent-folder"));
  EXPECT_EQ(ExpGetPlenvarFieldsAddCharacteristicsInMem(ds.get()), nullptr);
}

} // namespace
