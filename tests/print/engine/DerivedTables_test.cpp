/*
 * Checks that a print description can bring its own data: a master row turned into field and value
 * rows, a fixed table, a table filled by an outer report, and stored templates spliced in as
 * elements. The table cases load a description into a TPrintData and look up the result in a list
 * of named tables, which the document fills while loading and empties when it is destroyed. After
 * the master moves, they call RefreshDerivedTables before reading the rows again. The template
 * cases run against a database and put back the process-wide flags they set. The last cases
 * compare the XML of the designer's element classes with what the engine's classes read.
 */
#include "BlankTemplate.h"
#include "DerivedTables.h"
#include "GlobalDBU.h"
#include "GlobalURegionalSettings.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "LumenoModule.h"
#include "MemDataSet.h"
#include "PrintData.h"
#include "PrintEngineFixture.h"
#include "PrintTable.h"
#include "PrintTableAttributes.h"
#include "PrintTextBox.h"
#include "QStringPrint.h"
#include "QorException.h"
#include "TestLibBinding.h"
#include "TestSupport.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace DerivedTablesTest {

// Decodes the literals as UTF-8, which the Cyrillic names, labels and expected texts below depend
// on.
QString S(const char* text)
{
  return QString::fromUtf8(text);
}

QString Print(const QString& children)
{
  return S("<Print>") + children + S("</Print>");
}

// Five fields: Town (wide string 50), Count (integer), Rate (float "0.000"),
// Price (float "#,##0.0000"), Day (date "dd.mm.yyyy").
std::unique_ptr<MemDataSet> FiveFieldMaster()
{
  // The order of the addField calls fixes the indexes 0 to 4 that the cases use, such as field(1)
  // for Count and field(4) for Day.
  auto master = std::make_unique<MemDataSet>();
  master->addField(QStringLiteral("Town"), FieldType::WideString, 50)->setDisplayLabel(S("Град"));
  master->addField(QStringLiteral("Count"), FieldType::Integer)->setDisplayLabel(S("Брой"));
  Field* rate = master->addField(QStringLiteral("Rate"), FieldType::Float);
  rate->setDisplayLabel(S("Курс"));
  rate->displayFormat = QStringLiteral("0.000");
  Field* price = master->addField(QStringLiteral("Price"), FieldType::Float);
  price->setDisplayLabel(S("Цена"));
  price->displayFormat = QStringLiteral("#,##0.0000");
  master->addField(QStringLiteral("Day"), FieldType::Date)->displayFormat = QStringLiteral("dd.mm.yyyy");
  master->open();
  const struct {
    const char* town;
    int count;
    double rate;
  } rows[] = {{"Русе", 7, 1.5}, {"Варна", 15, 2}};
  // One count and one rate give three values of a row: Count 7 also makes Day 7 March 2023, and
  // Rate 1.5 makes Price 15. A count must therefore stay a valid day of March.
  for (const auto& row : rows) {
    master->append();
    master->field(0)->setAsString(S(row.town));
    master->field(1)->setAsInteger(row.count);
    master->field(2)->setAsFloat(row.rate);
    master->field(3)->setAsFloat(row.rate * 10);
    master->field(4)->setValue(QDate(2023, 3, row.count));
    master->post();
  }
  // The appends leave the cursor on the last row, so it goes back to the first one, which the
  // cases expect to be current.
  master->first();
  return master;
}

// Builds the element for one transposed row. As the cases below show, typeFields 0 takes fields of
// every kind, 1 integers, 2 floats, 3 strings and 4 dates.
QString Transpose(const char* category, int typeFields)
{
  return S("<TransposeRow ObjectTypeIdx=\"14\" TableName=\"Редове\" Category=\"%1\" TypeFields=\"%2\"/>")
      .arg(S(category))
      .arg(typeFields);
}

// Gives each case a fresh master standing on its first row and an empty table list. A document is
// local to a case, so it is destroyed before the master, params, tables and canvas it was given
// pointers to.
class DerivedTables : public TestLibBinding {
protected:
  void SetUp() override
  {
    TestLibBinding::SetUp();
    master = FiveFieldMaster();
  }
  // Returns the first table registered under the name, or null when there is none, so callers
  // assert the result before using it.
  DataSet* Table(const QString& name) const
  {
    for (const auto& [tableName, ds] : tables) {
      if (tableName == name)
        return ds;
    }
    return nullptr;
  }
  std::unique_ptr<MemDataSet> master;
  MemDataSet params;
  // Pairs of a name and a plain dataset pointer. The document adds and removes the entries, so a
  // pointer taken from here must not be used after that document is gone.
  TNamedTables tables;
  QorPageCanvas canvas;
};

TEST_F(DerivedTables, ATransposedRowListsEveryFieldAsText)
{
  TPrintData document(master.get(), &params, &tables, &canvas);
  ASSERT_TRUE(document.LoadDescription(Print(Transpose("Всички", 0))));
  DataSet* rows = Table(S("Редове"));
  ASSERT_TRUE(rows);
  // With the category that stands for all fields there is no Code column; a named category puts
  // one in front, as a later case shows.
  EXPECT_EQ(rows->fieldNames(), (QStringList{QStringLiteral("Field"), QStringLiteral("Value")}));
  ASSERT_EQ(rows->recordCount(), 5);
  QStringList labels;
  for (rows->first(); !rows->eof(); rows->next())
    labels << rows->field(0)->asString() + QLatin1Char('=') + rows->field(1)->asString();
  // The label comes from the field's display label and not from its name, so the row reads "Град"
  // where the field is called Town.
  EXPECT_EQ(labels.at(0), S("Град=Русе"));
  EXPECT_EQ(labels.at(1), S("Брой=7"));
  EXPECT_EQ(labels.size(), 5);
  // Before the next master row the table follows it.
  master->next();
  document.RefreshDerivedTables();
  // The refresh works on the same dataset object, so the pointer taken before it still serves;
  // only the cursor has to be set again.
  rows->first();
  EXPECT_EQ(rows->field(1)->asString(), S("Варна"));
}

// The Value column takes its type, format and size from the fields of the chosen kind, where
// mixing all kinds would need text.
TEST_F(DerivedTables, TheValueFieldFollowsTheKindOfFieldsTakingPart)
{
  const struct {
    int typeFields;
    FieldType type;
    const char* format;
    // A negative size means that the size is not compared.
    int size;
    // How many of the five master fields are of the kind: kind 2 finds Rate and Price, and kind 7
    // finds none, which leaves a text column and an empty table. For kind 2 the expected format is
    // that of Price, "#,##0.0000", and not the "0.000" of Rate.
    int rows;
  } cases[] = {
      {1, FieldType::Integer, "", 0, 1},
      {2, FieldType::Float, "#,##0.0000", 0, 2},
      {3, FieldType::WideString, "", 50, 1},
      {4, FieldType::DateTime, "dd.mm.yyyy", 0, 1},
      {7, FieldType::WideString, "", -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typeFields);
    // Declared before the document so that it outlives it, because the document still takes its
    // entries out when it is destroyed. A new list for each pass also makes first() the table of
    // this pass.
    TNamedTables own;
    TPrintData document(master.get(), &params, &own, &canvas);
    ASSERT_TRUE(document.LoadDescription(Print(Transpose("Всички", c.typeFields))));
    DataSet* rows = own.first().second;
    const Field* value = rows->fieldByName(QStringLiteral("Value"));
    EXPECT_EQ(value->dataType(), c.type);
    EXPECT_EQ(value->displayFormat, S(c.format));
    if (c.size >= 0) {
      EXPECT_EQ(value->size(), c.size);
    }
    EXPECT_EQ(rows->recordCount(), c.rows);
  }
}

TEST_F(DerivedTables, ACategoryTakesItsFieldsWithTheirCodes)
{
  // The category asked for stands second, so it has to be found by name. It lists Missing, a field
  // the master does not have, between two that exist.
  const QString categories =
      S("<FieldCategories><Category Name=\"Друга\"><Town Code=\"X\"/></Category>"
        "<Category Name=\"Основни\"><Count Code=\"01\"/><Missing Code=\"02\"/><Town Code=\"03\"/></Category>"
        "</FieldCategories>");
  const struct {
    const char* category;
    int typeFields;
    // Expected rows as code, label and value. Code 02 drops out because its field does not exist,
    // and typeFields 3 then narrows the rest to the string field Town, leaving "03|Град|Русе".
    QStringList rows;
  } cases[] = {
      {"Основни", 0, {S("01|Брой|7"), S("03|Град|Русе")}},
      {"Основни", 3, {S("03|Град|Русе")}},
      {"Няма такава", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.category);
    TNamedTables own;
    TPrintData document(master.get(), &params, &own, &canvas, categories);
    ASSERT_TRUE(document.LoadDescription(Print(Transpose(c.category, c.typeFields))));
    DataSet* rows = own.first().second;
    // The Code column is there even for the unknown category, which gives a table with no rows and
    // not an error.
    EXPECT_EQ(rows->fieldNames().first(), QStringLiteral("Code"));
    QStringList got;
    for (rows->first(); !rows->eof(); rows->next())
      got << QStringList{rows->field(0)->asString(), rows->field(1)->asString(), rows->field(2)->asString()}.join(
          QLatin1Char('|'));
    EXPECT_EQ(got, c.rows);
  }
  TNamedTables own;
  // The categories text has no closing tag. Creating the document is expected to succeed, and the
  // error to come when a description that needs a category is loaded.
  TPrintData broken(master.get(), &params, &own, &canvas, S("<FieldCategories>"));
  EXPECT_THROW(broken.LoadDescription(Print(Transpose("Основни", 0))), EQorException);
}

TEST_F(DerivedTables, AFixedTableCellFollowsTheMasterRowAndAnEmptyExpansionIsNull)
{
  // The attributes f1 and f2 of a data row match the element names under Structure. The first cell
  // mixes plain text with a master field; the second names a variable that does not exist.
  const QString fixed =
      S("<FixTable ObjectTypeIdx=\"15\" ObjectName=\"Фикс\"><Structure>"
        "<f1 ID=\"1\" Name=\"Град\" Width=\"30\" Type=\"0\" Format=\"\" Visible=\"True\"/>"
        "<f2 ID=\"2\" Name=\"Бележка\" Width=\"30\" Type=\"0\" Format=\"\" Visible=\"True\"/></Structure>"
        "<Data><Row1 f1=\"гр. F.Town.F\" f2=\"V.Няма.V\"/></Data></FixTable>");
  TPrintData document(master.get(), &params, &tables, &canvas);
  ASSERT_TRUE(document.LoadDescription(Print(fixed)));
  DataSet* table = Table(S("Фикс"));
  ASSERT_TRUE(table);
  ASSERT_EQ(table->recordCount(), 1);
  table->first();
  EXPECT_EQ(table->field(0)->asString(), S("гр. Русе"));
  // The cell is null and not just an empty text, which asString alone could not tell apart.
  EXPECT_TRUE(table->field(1)->isNull());
  master->next();
  document.RefreshDerivedTables();
  table->first();
  EXPECT_EQ(table->field(0)->asString(), S("гр. Варна"));
}

TEST_F(DerivedTables, AnOuterDataTableHandsThePeriodToTheReportAndFollowsTheMaster)
{
  // The period is given as text in day, month, year order, so the case sets the application's date
  // format itself and does not depend on the machine's.
  SetApplicationRegionalFormat({QStringLiteral("dd.MM.yyyy"), QStringLiteral(".")});
  hold(QStringLiteral("Tarvesk"));
  clearCalls(QStringLiteral("Tarvesk"));
  // The stand-in report gives IDs 51 and 52; the link keeps the rows whose
  // ID equals the master's Count.
  master->first();
  // The changes to the master come before the load, because loading the description already runs
  // the report and applies the link.
  master->edit();
  master->field(1)->setAsInteger(52);
  master->post();
  const QString outer =
      S("<TableOuterData ObjectTypeIdx=\"16\" ObjectName=\"Справка\" SourceType=\"1\" SourceID=\"5\" "
        "SourceName=\"х\" FromDate=\"01.03.2023\" ToDate=\"F.Day.F\"><Fields>"
        "<Pair MasterField=\"Count\" DetailField=\"ID\"/></Fields></TableOuterData>");
  master->edit();
  // Day was 7 March in this row. It becomes the end of the period through the F.Day.F expression
  // in ToDate.
  master->field(4)->setValue(QDate(2023, 3, 31));
  master->post();
  {
    TPrintData document(master.get(), &params, &tables, &canvas);
    ASSERT_TRUE(document.LoadDescription(Print(outer)));
    // The report is asked once, with both dates as day numbers counted from 30 December 1899: 1
    // March 2023 is 44986, and 31 March, 30 days later, is 45016.
    EXPECT_EQ(calls(QStringLiteral("Tarvesk")),
              QStringList{S("SprGetTableResult 5 FromDate=44986\r\nToDate=45016")});
    DataSet* table = Table(S("Справка"));
    ASSERT_TRUE(table);
    // Of the rows 51 and 52 only the second matches Count 52 through the pair that links Count to
    // ID.
    EXPECT_EQ(table->recordCount(), 1);
    EXPECT_EQ(table->field(0)->asInteger(), 52);
  }
  // The document took its table out of the list when the block above ended.
  EXPECT_TRUE(tables.isEmpty());
  // A text that is no date leaves the period out, without a message.
  clearCalls(QStringLiteral("Tarvesk"));
  QuietProcessingMessage.clear();
  {
    TPrintData document(master.get(), &params, &tables, &canvas);
    ASSERT_TRUE(document.LoadDescription(Print(S("<TableOuterData ObjectTypeIdx=\"16\" SourceType=\"1\" "
                                                 "SourceID=\"6\" FromDate=\"вчера\" ToDate=\"31.03.2023\"/>"))));
    // ToDate is a valid date here, yet it is left out too: one unreadable end drops the whole
    // period, and the report still runs with an empty parameter text.
    EXPECT_EQ(calls(QStringLiteral("Tarvesk")), QStringList{S("SprGetTableResult 6 ")});
    EXPECT_EQ(tables.size(), 1);
    // The element has no ObjectName, so the table is registered under the default name.
    EXPECT_EQ(tables.first().first, S("Таблица (външен източник)"));
  }
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  ResetApplicationRegionalFormat();
}

TEST_F(DerivedTables, AnOuterDataTableWithoutASourceIsNeverRegisteredAndNotPrinted)
{
  // Describes a printed table that refers to the outer table by name, to show what becomes of it
  // when that name is never registered.
  TPrintTableAttributes table(nullptr);
  table.TableName = S("Външна");
  table.Font.Name = QStringLiteral("Courier New");
  table.PrintKind = pkData;
  table.Header.Print_Antetka = true;
  TPrintData document(master.get(), &params, &tables, &canvas);
  ASSERT_TRUE(document.LoadDescription(
      Print(S("<TableOuterData ObjectTypeIdx=\"16\" ObjectName=\"Външна\" SourceType=\"0\" SourceID=\"3\"/>") +
            table.SaveToXML())));
  EXPECT_TRUE(tables.isEmpty());
  // SourceType 0 stops the outer table although SourceID is 3, and the printed table that depends
  // on it is dropped without failing the load.
  EXPECT_TRUE(document.derivedTables.empty());
  EXPECT_TRUE(document.elements.empty());
  // The report module is not even loaded, let alone called.
  EXPECT_EQ(calls(QStringLiteral("Tarvesk")), QStringList{QStringLiteral("<not loaded>")});
}

TEST(DerivedTablesElements, TheElementsAreWrittenInTheirOrderAndReadWithDefaults)
{
  TTransposeRow transpose;
  transpose.element.tableName = S("Т");
  transpose.element.category = S("Всички");
  transpose.element.typeFields = 2;
  // The object name was never set, so this also pins the default that a new element writes.
  EXPECT_EQ(transpose.SaveToXML(), S("<TransposeRow ObjectTypeIdx=\"14\" ObjectName=\"Транспониране на реда\" "
                                     "TableName=\"Т\" Category=\"Всички\" TypeFields=\"2\"/>"));
  TTransposeRow read;
  read.LoadFromXML(transpose.SaveToXML());
  EXPECT_EQ(read.SaveToXML(), transpose.SaveToXML());
  EXPECT_TRUE(read.IsAllCategories());
  read.LoadFromXML(S("<Other TableName=\"Х\"/>"));
  EXPECT_EQ(read.element.tableName, S("Т")) << "another root is not read";
  // TypeFields is missing here. Under the right root a missing value raises, while a foreign root
  // is passed over and leaves the earlier values in place.
  EXPECT_THROW(read.LoadFromXML(S("<TransposeRow TableName=\"Т\" Category=\"x\"/>")), EConvertError);

  TBlankTemplate blank;
  blank.LoadFromXML(S("<BlankTemplate ObjectTypeIdx=\"17\"/>"));
  EXPECT_EQ(blank.element.objectName, S("Макет"));
  EXPECT_EQ(blank.element.blankTemplateID, 0);
  blank.element.blankTemplateID = 4;
  EXPECT_EQ(blank.SaveToXML(), S("<BlankTemplate ObjectTypeIdx=\"17\" ObjectName=\"Макет\" BlankTemplateID=\"4\"/>"));
}

TEST(DerivedTablesElements, WithoutAConnectionNoTemplateIsInserted)
{
  // The connection flag belongs to the whole process, so this case can only run while nothing has
  // set it.
  if (LumenoHaveConnection())
    GTEST_SKIP() << "an earlier case of this process told the module of a connection";
  auto master = PrintEngineFixture::MakeMaster();
  MemDataSet params;
  TNamedTables tables;
  QorPageCanvas canvas;
  TPrintData document(master.get(), &params, &tables, &canvas);
  ASSERT_TRUE(document.LoadDescription(
      Print(S("<BlankTemplate ObjectTypeIdx=\"17\" BlankTemplateID=\"1\"/><TextBox ObjectTypeIdx=\"1\">а</TextBox>"))));
  // Only the text box remains: the template adds no element and does not make the load fail.
  EXPECT_EQ(document.elements.size(), 1u);
}

// The templates of Zorv_Blanks, on SQLite and on PostgreSQL when
// HARVANE_TEST_PGSQL names a server.
class BlankTemplates : public PrintEngineFixture::HostConnection {
protected:
  BlankTemplates() : HostConnection(QStringLiteral("engineblanks")) {}
  void SetUp() override
  {
    HostConnection::SetUp();
    // A skip or a fatal failure in the base SetUp returns only from that function, so it has to be
    // asked for here before the database is touched.
    if (IsSkipped() || HasFatalFailure())
      return;
    QSqlQuery q(db_);
    // A server keeps its tables between runs, so the old one is dropped to start each case without
    // templates from earlier ones.
    ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE IF EXISTS Zorv_Blanks")));
    EnsureBlanksTable(db_);
    EnsureBlanksTable(db_); // a second call finds the table
    CreatePrintDesignerHostTables(db_); // the run reads the variables too
    // Without this flag the templates would not be inserted, as the case without a connection
    // shows.
    LumenoSetHaveConnection();
    QuietProcessing = true;
    QuietProcessingMessage.clear();
  }
  // googletest calls this even when SetUp skipped or failed, so it relies on nothing that SetUp
  // creates itself.
  void TearDown() override
  {
    QuietProcessing = false;
    LumenoSetHaveConnection(hadConnection_);
    HostConnection::TearDown();
  }
  // Read when the fixture is constructed, which is before SetUp turns the flag on, so TearDown can
  // put back the value from before the case.
  const bool hadConnection_ = LumenoHaveConnection();
  // Stores a template and returns its ID, which it finds by selecting on the name. Names must
  // therefore differ within a case, or the ID of another template could come back. If no row is
  // found the result is 0.
  int AddTemplate(const QString& name, const QString& description)
  {
    ExecuteAdoCommand(db_, QStringLiteral("INSERT INTO Zorv_Blanks (Name, NomKind, Description) VALUES (?, 20, ?)"),
                      {name, description});
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("SELECT ID FROM Zorv_Blanks WHERE Name = ?"));
    q.addBindValue(name);
    q.exec();
    q.next();
    return q.value(0).toInt();
  }
  // Collects the first text of each text box in document order and passes over elements of other
  // types, so one list shows both which boxes went in and where.
  QStringList BoxTexts(const TPrintData& document) const
  {
    QStringList texts;
    for (const auto& element : document.elements) {
      if (const auto* box = dynamic_cast<const TPrintTextBox*>(element.get()))
        texts << box->parsedItems().first().text;
    }
    return texts;
  }
};

QString Box(const QString& text)
{
  return S("<TextBox ObjectTypeIdx=\"1\" BeginX=\"10\" EndX=\"100\">") + text + S("</TextBox>");
}

TEST_P(BlankTemplates, TemplatesInsertTheirElementsInPlaceAndASelfReferenceOnce)
{
  // The inner template is stored first because the outer one needs its ID in its own description.
  const int inner = AddTemplate(S("вътрешен"), Print(Box(S("в1")) + Box(S("в2"))));
  const int outer = AddTemplate(
      S("външен"), Print(Box(S("н1")) + S("<BlankTemplate ObjectTypeIdx=\"17\" BlankTemplateID=\"%1\"/>").arg(inner)));
  auto master = PrintEngineFixture::MakeMaster();
  MemDataSet params;
  TNamedTables tables;
  QorPageCanvas canvas;
  {
    TPrintData document(master.get(), &params, &tables, &canvas);
    ASSERT_TRUE(document.LoadDescription(Print(Box(S("преди")) +
                                               S("<BlankTemplate ObjectTypeIdx=\"17\" BlankTemplateID=\"%1\"/>").arg(outer) +
                                               S("<BlankTemplate ObjectTypeIdx=\"17\" BlankTemplateID=\"999\"/>") +
                                               Box(S("след")))));
    // The outer template expands to н1 and the inner one, which expands to в1 and в2, all between
    // the two boxes of the document. ID 999 does not exist and adds neither an element nor a
    // message.
    EXPECT_EQ(BoxTexts(document), (QStringList{S("преди"), S("н1"), S("в1"), S("в2"), S("след")}));
    EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  }
  // A template that names itself, directly or through another, goes in once
  // and the run warns once.
  const int self = AddTemplate(S("сам"), QString());
  ExecuteAdoCommand(db_, QStringLiteral("UPDATE Zorv_Blanks SET Description = ? WHERE ID = ?"),
                    {Print(Box(S("с")) + S("<BlankTemplate ObjectTypeIdx=\"17\" BlankTemplateID=\"%1\"/>").arg(self) +
                           S("<BlankTemplate ObjectTypeIdx=\"17\" BlankTemplateID=\"%1\"/>").arg(self)),
                     self});
  TPrintData document(master.get(), &params, &tables, &canvas);
  ASSERT_TRUE(document.LoadDescription(
      Print(S("<BlankTemplate ObjectTypeIdx=\"17\" BlankTemplateID=\"%1\"/>").arg(self) + Box(S("край")))));
  // The stored description holds its box and two references to itself. The box goes in once, both
  // references are refused, and loading goes on with the box that follows the template.
  EXPECT_EQ(BoxTexts(document), (QStringList{S("с"), S("край")}));
  EXPECT_TRUE(QuietProcessingMessage.startsWith(BlankTemplateSelfWarning(self))) << QuietProcessingMessage.toStdString();
  // Counts the first word of the warning: two refused references still give a single message.
  EXPECT_EQ(QuietProcessingMessage.count(S("Макетът")), 1);
  EXPECT_EQ(BlankTemplateSelfWarning(7), S("Макетът с ID 7 се съдържа сам в себе си и не е вмъкнат повторно."));
}

TEST_P(BlankTemplates, AStoredDescriptionThatIsNoXmlFailsTheRead)
{
  // Neither of the two tags is closed, so the text can be stored but not parsed.
  const int broken = AddTemplate(S("счупен"), S("<Print><TextBox>"));
  auto master = PrintEngineFixture::MakeMaster();
  MemDataSet params;
  TNamedTables tables;
  QorPageCanvas canvas;
  TPrintData document(master.get(), &params, &tables, &canvas);
  EXPECT_THROW(
      document.LoadDescription(Print(S("<BlankTemplate ObjectTypeIdx=\"17\" BlankTemplateID=\"%1\"/>").arg(broken))),
      EQorException);
  TBlankTemplate blank;
  blank.element.blankTemplateID = broken;
  // The element's own LoadDescription returns the stored text unparsed; the error above arises
  // only when the document reads that text as XML.
  EXPECT_EQ(blank.LoadDescription(), S("<Print><TextBox>"));
  blank.element.blankTemplateID = broken + 100;
  // An ID with no row gives an empty text. Comparing with QString() does not tell a null string
  // from an empty one.
  EXPECT_EQ(blank.LoadDescription(), QString());
}

// Runs each BlankTemplates case once per database and ends the test names with the database, for
// example "/SQLite" in place of "/0".
INSTANTIATE_TEST_SUITE_P(Hosts, BlankTemplates, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return std::string(info.param); });

// The transposed row the designer writes is the one the engine runs; the
// readings part where a value is missing or empty, each keeping its way.
TEST(DerivedTablesElements, TheEngineRunsTheTransposedRowTheDesignerWrites)
{
  TTransposeRowElement edited;
  // The angle brackets have to be escaped in the attribute, so the comparison below also covers
  // escaping on both sides.
  edited.objectName = S("Полета <основни>");
  edited.tableName = S("Основни");
  edited.category = S("Заплата");
  edited.typeFields = 4;
  TTransposeRow run;
  run.LoadFromXML(edited.ToXML());
  EXPECT_EQ(run.SaveToXML(), edited.ToXML());
  // For a transposed row the name is the table name, not the object name.
  EXPECT_EQ(run.Name(), S("Основни"));
  EXPECT_FALSE(run.IsAllCategories());

  // New: the designer offers the default table name and "Всички", the
  // engine has neither until it reads them.
  EXPECT_EQ(TTransposeRowElement().tableName, TTransposeRowElement::DefaultName());
  EXPECT_EQ(TTransposeRowElement().category, TTransposeRow::AllCategories());
  EXPECT_TRUE(TTransposeRow().element.tableName.isEmpty());
  EXPECT_TRUE(TTransposeRow().element.category.isEmpty());

  // An empty name: the designer reads the default name, the engine keeps it
  // empty; a missing category: the designer reads it empty, the engine raises.
  TTransposeRowElement read;
  ASSERT_TRUE(read.LoadFromXML(S("<TransposeRow ObjectName=\"\" TableName=\"Т\" Category=\"Всички\" TypeFields=\"1\"/>")));
  EXPECT_EQ(read.objectName, TTransposeRowElement::DefaultName());
  run.LoadFromXML(S("<TransposeRow ObjectName=\"\" TableName=\"Т\" Category=\"Всички\" TypeFields=\"1\"/>"));
  EXPECT_TRUE(run.element.objectName.isEmpty());
  EXPECT_EQ(run.element.typeFields, 1);
  // TypeFields is given, so the missing category is the only difference that can make the engine
  // raise below.
  ASSERT_TRUE(read.LoadFromXML(S("<TransposeRow TableName=\"Т\" TypeFields=\"1\"/>")));
  EXPECT_TRUE(read.category.isEmpty());
  EXPECT_THROW(run.LoadFromXML(S("<TransposeRow TableName=\"Т\" TypeFields=\"1\"/>")), EConvertError);
}

// The outer-data and fixed tables and the blank template the designer
// writes are the ones the engine reads; a source number that is not one is 0 to the engine
// where the designer refuses it.
TEST(DerivedTablesElements, TheEngineReadsTheTablesAndTemplateTheDesignerWrites)
{
  TTableOuterDataElement outer;
  outer.objectName = S("Заплати & бонуси");
  outer.sourceType = 1;
  outer.sourceID = 12;
  outer.sourceName = S("Заплати");
  outer.fromDate = S("01.01.2026");
  // The expression must come through as written: reading the element does not expand it, or the
  // texts compared below would differ.
  outer.toDate = S("V.ToDate.V");
  outer.pairs = {{S("ID"), S("EmpID")}, {S("Dept"), S("DeptID")}};
  TPrintContext context;
  TTableOuterData run(context);
  run.LoadFromXML(outer.ToXML());
  EXPECT_EQ(run.element.ToXML(), outer.ToXML());
  // Here the name is the object name, unlike the transposed row, whose name is its table name.
  EXPECT_EQ(run.Name(), outer.objectName);

  const QString malformed = S("<TableOuterData ObjectTypeIdx=\"16\" SourceType=\"отчет\" SourceID=\"3\"/>");
  run.LoadFromXML(malformed);
  // Type 0 is the value with which an earlier case registers no outer table, so such an element
  // loads but brings no table.
  EXPECT_EQ(run.element.sourceType, 0);
  EXPECT_EQ(run.element.sourceID, 3);
  EXPECT_THROW(TTableOuterDataElement().LoadFromXML(malformed), EQorException);

  // The fixed table: named as the designer wrote it, or by default.
  for (const QString& name : {S("Ставки"), QString()}) {
    TFixTable fixed(context);
    // The name is put into the element's text, and the engine's object must then agree with what
    // FixTableElementName reads back from that text. The second pass has no name, so both have to
    // arrive at the default.
    fixed.LoadFromXML(FixTableElementText(S("<FixTable/>"), name));
    EXPECT_EQ(fixed.ObjectName, name.isEmpty() ? FixTableDefaultName() : name);
    EXPECT_EQ(fixed.ObjectName, FixTableElementName(fixed.elementText));
  }

  TBlankTemplateElement blank;
  blank.objectName = S("Заглавие");
  blank.blankTemplateID = 9;
  TBlankTemplate runBlank;
  runBlank.LoadFromXML(blank.ToXML());
  // The designer's text and the engine's must match character for character, so a change of
  // attribute order or default on one side alone fails here.
  EXPECT_EQ(runBlank.SaveToXML(), blank.ToXML());
}

} // namespace DerivedTablesTest
