/*
 * Checks how values get into a print and how definitions of user tables are kept. ReplaceCodes
 * fills field, parameter and variable codes in a text; a NewValue element uses such codes to
 * compute variables that its later lines can read. The user table tests load and save the
 * element's XML, build a one-row source table from the parameters and the master, and look up a
 * model table by name.
 */
#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "PrintEngineFixture.h"
#include "PrintValues.h"
#include "QStringPrint.h"
#include "QorException.h"

#include <gtest/gtest.h>

namespace PrintValuesTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// Names match by exact case, so F.town.F stays as written; FN and PN give display labels. Rate
// prints as 2.5 without its display format. Variables are filled after parameters: the parameter's
// own text "V.Име.V" ends as "Иван".
TEST(ReplaceCodes, ExactNamesInOrderWithoutFormats)
{
  auto master = PrintEngineFixture::MakeMaster();
  MemDataSet params;
  params.addField(QStringLiteral("Kind"), FieldType::WideString, 10)->setDisplayLabel(S("Вид"));
  params.open();
  params.append();
  params.field(0)->setAsString(S("V.Име.V"));
  params.post();
  TPrintVariables variables;
  variables.setValue(S("Име"), S("Иван"));
  EXPECT_EQ(ReplaceCodes(S("F.town.F|F.Town.F|FN.Town.FN|F.Rate.F|P.Kind.P|PN.Kind.PN|V.Име.V"), master.get(), &params,
                         &variables),
            S("F.town.F|Пловдив|Град|2.5|Иван|Вид|Иван"));
  // Without variables their codes stay in the text, including the one the parameter brought in.
  EXPECT_EQ(ReplaceCodes(S("P.Kind.P V.Име.V"), nullptr, &params, nullptr), S("V.Име.V V.Име.V"));
}

class NewValue : public ::testing::Test {
protected:
  void SetUp() override
  {
    master = PrintEngineFixture::MakeMaster();
    context.master = master.get();
    context.variables = &variables;
    variables.setValue(S("PageCount"), S("10"));
  }
  // A new element for each call, so the variables are all that carries over.
  void run(const QStringList& lines)
  {
    TNewValue element(context);
    element.lines = lines;
    element.PrintToReport();
  }
  std::unique_ptr<MemDataSet> master;
  TPrintVariables variables;
  TPrintContext context;
};

TEST_F(NewValue, EachLineSeesTheLinesAbove)
{
  // Blanks around the name and the value are dropped, and the second line reads the variable set
  // by the first. The last three lines have no usable name and must not stop the run.
  run({S("Град = F.Town.F"), S("Адрес=гр.V.Град.V, F.Count.F"), S("без равно"), S("   "), S("=5")});
  EXPECT_EQ(variables.value(S("Град")), S("Пловдив"));
  EXPECT_EQ(variables.value(S("Адрес")), S("гр.Пловдив, 4"));
}

TEST_F(NewValue, RunVariablesAreNeverOverwrittenWhateverTheLetterCase)
{
  // CopyNumber is refused although it has no value yet, so the check goes by name and not by what
  // is already set.
  run({S("PageCount=5"), S("pagecount=5"), S("COPYNUMBER=3"), S("Свой=1")});
  EXPECT_EQ(variables.value(S("PageCount")), S("10"));
  EXPECT_FALSE(variables.contains(S("CopyNumber")));
  EXPECT_EQ(variables.value(S("Свой")), S("1"));
}

TEST_F(NewValue, AnEmptyExpansionRemovesTheVariable)
{
  variables.setValue(S("Стара"), S("x"));
  // An unknown variable expands to nothing, and an empty result deletes the name instead of
  // storing an empty text.
  run({S("Стара=V.Липсва.V")});
  EXPECT_FALSE(variables.contains(S("Стара")));
}

TEST(UserTable, ElementFormatRoundTrips)
{
  TUserTable table;
  // An empty ObjectName gets the default title, which is then saved. The inner XML is kept as text
  // and written back unchanged; when it is empty the element closes itself.
  table.LoadFromXML(S("<UserTable ObjectTypeIdx=\"11\" ObjectName=\"\" TableName=\"Сбор\" ModelTable=\"Редове\">"
                      "<Spravka Name=\"x\"/></UserTable>"));
  EXPECT_EQ(table.objectName, S("Дефиниция на таблица"));
  EXPECT_EQ(table.tableName, S("Сбор"));
  EXPECT_EQ(table.modelTable, S("Редове"));
  EXPECT_EQ(table.report, S("<Spravka Name=\"x\"/>"));
  EXPECT_EQ(table.SaveToXML(), S("<UserTable ObjectTypeIdx=\"11\" ObjectName=\"Дефиниция на таблица\" "
                                 "TableName=\"Сбор\" ModelTable=\"Редове\"><Spravka Name=\"x\"/></UserTable>"));
  table.report.clear();
  EXPECT_EQ(table.SaveToXML(), S("<UserTable ObjectTypeIdx=\"11\" ObjectName=\"Дефиниция на таблица\" "
                                 "TableName=\"Сбор\" ModelTable=\"Редове\"/>"));
  TUserTable missing;
  EXPECT_THROW(missing.LoadFromXML(S("<UserTable TableName=\"Т\"/>")), EConvertError);
}

TEST(UserTable, SourceTableHoldsParametersThenTheMasterRow)
{
  auto master = PrintEngineFixture::MakeMaster();
  MemDataSet params;
  params.addField(QStringLiteral("Town"), FieldType::WideString, 20)->setDisplayLabel(S("Параметър"));
  params.open();
  params.append();
  params.field(0)->setAsString(S("София"));
  params.post();
  TUserTable table;
  const auto source = table.BuildSourceTable(master.get(), &params);
  // Both sources have a Town field, so the prefixes P and F keep the names apart. Labels and
  // display formats come along, and without parameters the three master fields remain.
  EXPECT_EQ(source->fieldNames(), (QStringList{S("PTown"), S("FTown"), S("FCount"), S("FRate")}));
  ASSERT_EQ(source->recordCount(), 1);
  EXPECT_EQ(source->fieldByName(S("PTown"))->asString(), S("София"));
  EXPECT_EQ(source->fieldByName(S("FTown"))->asString(), S("Пловдив"));
  EXPECT_EQ(source->fieldByName(S("PTown"))->displayLabel(), S("Параметър"));
  EXPECT_EQ(source->fieldByName(S("FRate"))->displayFormat, S("0.000"));
  EXPECT_EQ(table.BuildSourceTable(master.get(), nullptr)->fieldCount(), 3);
}

TEST(UserTable, ModelMustBeANamedTable)
{
  TUserTable table;
  table.modelTable = S("Липсва");
  try {
    // With no tables given, any model name is unknown, and the message quotes it.
    table.FindModel({});
    FAIL() << "no error";
  } catch (const EQorException& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), S("Не е намерена таблица \"Липсва\"!"));
  }
}

} // namespace PrintValuesTest
