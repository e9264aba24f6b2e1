/*
 * Checks the path from a condition typed in a grid cell to the rows it selects. A cell is split by
 * TCondition into relation, operands and a case mark, TCondFilter turns it into SQL for a dialect,
 * joins a row's cells with AND and the rows with OR, and keeps both rows and code in an XML
 * document. The first tests compare texts alone, including those the TCondFilterEdit dialog
 * builds. The database tests run the generated SQL on each configured driver and compare the
 * selected IDs, so that one cell means the same everywhere.
 */
#include "CondFilterU.h"

#include "CondFilterEditU.h"

#include "HostLayerU.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "QuietTest.h"
#include "SqlDataSet.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace CondFilterTest {

// Columns Name, Town, City, Street, Note, Addr (label "Улица"), Total (a number).
TCondFilter sampleFilter()
{
  TCondFilter f;
  // Name and label are equal for these five, so only references to Addr and Total show whether a
  // label was translated to a name. The last value is isText.
  for (const char* name : {"Name", "Town", "City", "Street", "Note"})
    f.Columns.append({QString::fromLatin1(name), QString::fromLatin1(name), true});
  f.Columns.append({QStringLiteral("Addr"), QStringLiteral("Улица"), true});
  f.Columns.append({QStringLiteral("Total"), QStringLiteral("Сума"), false});
  return f;
}

// Builds a row of full width, with an empty string for each column that is not mentioned. Cells
// are placed by column name, so the order of the pairs does not matter, but each name must be one
// of the filter's columns because the result is used as an index.
QStringList row(const TCondFilter& f, const QList<std::pair<QString, QString>>& cells)
{
  QStringList r;
  for (int i = 0; i < f.Columns.size(); ++i)
    r << QString();
  for (const auto& [name, cell] : cells)
    r[f.columnOfName(name)] = cell;
  return r;
}

using CondFilter = QuietTest;

TEST_F(CondFilter, CellsBecomeSqlServerConditionsWithQuotesDoubled)
{
  TCondFilter f = sampleFilter();
  // Между splits its operands at <,>, and A<>a after the bracket asks for a comparison that
  // respects case, here a COLLATE clause. Поле'...' refers to a column by label: Улица becomes
  // Addr, and joined to '%' it serves as a LIKE pattern. With these columns, which are given no
  // field type, a constant for Total stays quoted and an unknown reference is passed on as
  // written. A text that follows no condition form gives an empty string: Празно takes no operand,
  // Между needs two, and =(x lacks its bracket.
  const QList<std::tuple<QString, QString, QString>> cases = {
      {"Note", "Празно", "(Note IS NULL)"},
      {"Note", "Непразно", "(Note IS NOT NULL)"},
      {"Town", "ЗавършваНа(ово)", "(Town LIKE '%ово')"},
      {"City", "Между(A'x<,>B)", "(City BETWEEN 'A''x' AND 'B')"},
      {"Street", "ЗапочваСъс(St')", "(Street LIKE 'St''%')"},
      {"Name", "Съдържа(Iv)A<>a", "(Name LIKE '%Iv%' COLLATE Cyrillic_General_CS_AI)"},
      {"Name", ">=(M)", "(Name >= 'M')"},
      {"Town", "=(Поле'Улица')A<>a", "(Town = Addr COLLATE Cyrillic_General_CS_AI)"},
      {"Town", "ЗапочваСъс(Поле'Улица')", "(Town LIKE Addr + '%')"},
      {"Town", "ЗавършваНа(Поле'Улица')", "(Town LIKE '%' + Addr)"},
      {"Town", "Съдържа(Поле'Улица')", "(Town LIKE '%' + Addr + '%')"},
      {"Total", "Между(10<,>Поле'Сума')", "(Total BETWEEN '10' AND Total)"},
      {"Town", "=(Поле'Няма')", "(Town = Няма)"},
      {"Town", "Празно(x)", ""},
      {"Town", "abc", ""},
      {"Town", "Между(1)", ""},
      {"Town", "=(x", ""},
  };
  for (const auto& [column, cell, sql] : cases)
    EXPECT_EQ(f.ConvertFieldString(f.columnOfName(column), cell, TCondSqlDialect::SqlServer), sql)
        << cell.toStdString();
}

TEST_F(CondFilter, RowsJoinWithOrAndTheExampleIsExact)
{
  TCondFilter f = sampleFilter();
  // Three rows go in and two groups come out: the row without cells adds neither an empty group
  // nor a second OR.
  f.Rows.append(row(f, {{"Name", "ЗапочваСъс(Iv)"}, {"Town", "=(Поле'Улица')A<>a"}}));
  f.Rows.append(row(f, {}));
  f.Rows.append(row(f, {{"Total", "Между(10<,>20)"}}));
  EXPECT_EQ(f.GenerateSQLCode(TCondSqlDialect::SqlServer),
            QStringLiteral("((Name LIKE 'Iv%') AND (Town = Addr COLLATE Cyrillic_General_CS_AI)) OR\r\n"
                           "((Total BETWEEN '10' AND '20'))"));
  TCondFilter empty = sampleFilter();
  EXPECT_EQ(empty.GenerateSQLCode(TCondSqlDialect::SqlServer), QString());
  EXPECT_EQ(empty.GenerateXML(), QString());
  // Code made of blanks and line ends counts as no code, so no document is written for it.
  empty.Code = QStringLiteral("  \r\n ");
  EXPECT_EQ(empty.GenerateXML(), QString());
}

TEST_F(CondFilter, DocumentKeepsNamesAndReadsBackLabels)
{
  TCondFilter f = sampleFilter();
  // Town is given before Name, yet the document lists Name first, because cells are written in the
  // order of the columns.
  f.Rows.append(row(f, {{"Town", "Между(Поле'Улица'<,>Поле'Сума')"}, {"Name", "=(x)"}}));
  // A row without cells is kept in the document as an empty element, unlike in the SQL, where it
  // disappears.
  f.Rows.append(row(f, {}));
  // GenerateXML takes no dialect, so the code it stores has to be built from the rows before it is
  // called.
  f.RowsChanged(TCondSqlDialect::SqlServer);
  const QString xml = f.GenerateXML();
  const auto root = QorXmlNode::parse(xml);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->attribute(QStringLiteral("Type")), QStringLiteral("QBE"));
  const QorXmlNode* qbe = root->firstChildElement(QStringLiteral("QBE"));
  ASSERT_TRUE(qbe);
  ASSERT_EQ(qbe->childCount(), 2);
  EXPECT_EQ(qbe->child(1)->childCount(), 0);
  const QorXmlNode* first = qbe->child(0);
  ASSERT_EQ(first->childCount(), 2);
  EXPECT_EQ(first->child(0)->attribute(QStringLiteral("FieldName")), QStringLiteral("Name"));
  EXPECT_EQ(first->child(1)->attribute(QStringLiteral("FieldName")), QStringLiteral("Town"));
  // Both operands of Между are translated from label to name: Улица to Addr and Сума to Total.
  EXPECT_EQ(first->child(1)->attribute(QStringLiteral("Value")), QStringLiteral("Между(Поле'Addr'<,>Поле'Total')"));
  EXPECT_EQ(root->firstChildElement(QStringLiteral("Code"))->childCount(), 1);

  TCondFilter back = sampleFilter();
  back.LoadFromXML(xml, TCondSqlDialect::SqlServer);
  // Reading puts the labels back and keeps the empty row, so the rows match those that were
  // written.
  EXPECT_EQ(back.Rows, f.Rows);
  EXPECT_TRUE(back.AutoCode);
  EXPECT_EQ(back.Code, QStringLiteral("((Name = 'x') AND (Town BETWEEN Addr AND Total))"));
}

TEST_F(CondFilter, CodeDocumentsKeepTheirLinesQbeDocumentsRebuildThem)
{
  // The rows and the code lines disagree here, so the result shows which of them a document type
  // trusts. Gone is not among the columns.
  const QString body = QStringLiteral("<QBE><Row><Field FieldName=\"Note\" Value=\"Празно\"/>"
                                      "<Field FieldName=\"Gone\" Value=\"=(1)\"/></Row></QBE>"
                                      "<Code><Row Value=\"Note IS NULL OR\"/><Row Value=\"  Total &gt; 5\"/></Code>");
  // A document without a Type attribute is read in the same way as one of type Code.
  for (const QString& type : {QStringLiteral(" Type=\"Code\""), QString()}) {
    TCondFilter f = sampleFilter();
    f.LoadFromXML(QStringLiteral("<ConditionForFilter%1>%2</ConditionForFilter>").arg(type, body),
                  TCondSqlDialect::SqlServer);
    EXPECT_FALSE(f.AutoCode);
    // Stored lines are joined with CR LF, and the blanks at the start of the second line survive.
    EXPECT_EQ(f.Code, QStringLiteral("Note IS NULL OR\r\n  Total > 5"));
    ASSERT_EQ(f.Rows.size(), 1);
    // The cell for Gone is dropped without an error, and the rest of its row is kept.
    EXPECT_EQ(f.Rows.at(0), row(f, {{"Note", "Празно"}}));
    // Written back as typed.
    const auto root = QorXmlNode::parse(f.GenerateXML());
    EXPECT_EQ(root->attribute(QStringLiteral("Type")), QStringLiteral("Code"));
    EXPECT_EQ(root->firstChildElement(QStringLiteral("Code"))->child(1)->attribute(QStringLiteral("Value")),
              QStringLiteral("  Total > 5"));
  }
  TCondFilter q = sampleFilter();
  q.LoadFromXML(QStringLiteral("<ConditionForFilter Type=\"QBE\">%1</ConditionForFilter>").arg(body),
                TCondSqlDialect::SqlServer);
  // For a QBE document the stored lines are ignored and the code is built anew from the rows,
  // which leaves only the condition on Note.
  EXPECT_TRUE(q.AutoCode);
  EXPECT_EQ(q.Code, QStringLiteral("((Note IS NULL))"));

  TCondFilter other = sampleFilter();
  // Well-formed XML with another root element is simply not read and leaves no rows, while text
  // that is not well-formed throws.
  other.LoadFromXML(QStringLiteral("<Other Type=\"QBE\"><QBE><Row/></QBE></Other>"), TCondSqlDialect::SqlServer);
  EXPECT_TRUE(other.Rows.isEmpty());
  EXPECT_THROW(other.LoadFromXML(QStringLiteral("<ConditionForFilter"), TCondSqlDialect::SqlServer), EQorException);
}

TEST_F(CondFilter, ColumnsAreTheNonBlobFieldsAndReferencesConvertBothWays)
{
  MemDataSet ds;
  ds.addField(QStringLiteral("ID"), FieldType::Integer);
  ds.addField(QStringLiteral("Pic"), FieldType::Blob);
  ds.addField(QStringLiteral("Name"), FieldType::WideString, 40)->setDisplayLabel(QStringLiteral("Име"));
  TCondFilter f;
  // The data set is never opened here: the columns come from its field definitions, not from its
  // records.
  f.SetColumns(&ds);
  ASSERT_EQ(f.Columns.size(), 2);
  EXPECT_EQ(f.Columns.at(0).name, QStringLiteral("ID"));
  EXPECT_FALSE(f.Columns.at(0).isText);
  EXPECT_EQ(f.Columns.at(1).label, QStringLiteral("Име"));
  EXPECT_TRUE(f.Columns.at(1).isText);
  // The last argument gives the direction: 1 turns labels into names, 2 turns names into labels.
  // The case mark after the bracket is kept, and a reference that fits no column, or a text that
  // is no condition, comes back unchanged.
  EXPECT_EQ(f.ReplaceDispNameFieldName(QStringLiteral("=(Поле'Име')A<>a"), 1), QStringLiteral("=(Поле'Name')A<>a"));
  EXPECT_EQ(f.ReplaceDispNameFieldName(QStringLiteral("=(Поле'Name')"), 2), QStringLiteral("=(Поле'Име')"));
  EXPECT_EQ(f.ReplaceDispNameFieldName(QStringLiteral("=(Поле'Няма')"), 2), QStringLiteral("=(Поле'Няма')"));
  EXPECT_EQ(f.ReplaceDispNameFieldName(QStringLiteral("свободен текст"), 1), QStringLiteral("свободен текст"));
}

TEST_F(CondFilter, ConditionTextsParseAndRebuild)
{
  // An operand may be empty, as in <>(). The last text ends in a bracket and not in A<>a, so the
  // A<>a in its middle belongs to the operand, and rebuilding gives the same text.
  for (const char* text : {"Празно", "=(a)", "Между(1<,>2)A<>a", "ЗапочваСъс(Поле'X')", "<>()", "=(a)A<>a)"}) {
    TCondition c;
    ASSERT_TRUE(TCondition::parse(QString::fromUtf8(text), &c)) << text;
    EXPECT_EQ(c.text(), QString::fromUtf8(text));
  }
  TCondition c;
  ASSERT_TRUE(TCondition::parse(QStringLiteral("=(a)A<>a"), &c));
  EXPECT_TRUE(c.caseSensitive);
  EXPECT_EQ(c.operand1, QStringLiteral("a"));
  // Relations are matched with their exact letters, so празно is no condition. The others lack
  // brackets, a second operand or part of the case mark, use an unknown relation, or give an
  // operand to Непразно.
  for (const char* text : {"", "празно", "Like(a)", "=a", "Между(a)", "=(a)A<>", "Непразно(a)"})
    EXPECT_FALSE(TCondition::parse(QString::fromUtf8(text), &c)) << text;
}

TEST_F(CondFilter, ConditionDialogLoadsAndBuildsCellTexts)
{
  const QStringList constants = {QStringLiteral("София"), QStringLiteral("Варна")};
  const QStringList fields = {QStringLiteral("Град"), QStringLiteral("Улица")};
  // GetCondition loads a cell's text into the controls and SetCondition builds the text from them,
  // so the pair must give back what went in.
  for (const char* cell : {"Празно", "Непразно", "=(София)", "Между(Поле'Град'<,>Варна)A<>a", "Съдържа(ов)A<>a",
                           "ЗапочваСъс(Поле'Улица')"}) {
    // A new dialog for each cell, so that no setting left by one can hide a fault in loading the
    // next.
    TCondFilterEdit dialog(nullptr, constants, fields);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Настройки на условие"));
    dialog.GetCondition(QString::fromUtf8(cell));
    EXPECT_EQ(dialog.SetCondition(), QString::fromUtf8(cell));
  }
  TCondFilterEdit dialog(nullptr, constants, fields);
  EXPECT_EQ(dialog.cbRelation->currentText(), QStringLiteral("="));
  EXPECT_EQ(dialog.cbRelation->count(), 12);
  EXPECT_TRUE(dialog.gbParam1->isEnabled());
  // The second operand belongs to Между. With the starting relation = its group is off, and
  // choosing Между below turns it on.
  EXPECT_FALSE(dialog.gbParam2->isEnabled());
  EXPECT_EQ(dialog.edParam1->itemText(1), QStringLiteral("Варна"));
  // Choosing a field instead of a constant swaps the list behind the box: entry 1 changes from
  // Варна to Улица.
  dialog.rbField1->setChecked(true);
  EXPECT_EQ(dialog.edParam1->itemText(1), QStringLiteral("Улица"));
  dialog.edParam1->setEditText(QStringLiteral("Град"));
  dialog.cbRelation->setCurrentText(QStringLiteral("Между"));
  EXPECT_TRUE(dialog.gbParam2->isEnabled());
  // The box accepts a text outside its list. The second operand is still a constant, so it is
  // written without Поле'...'.
  dialog.edParam2->setEditText(QStringLiteral("няма го в списъка"));
  EXPECT_EQ(dialog.SetCondition(), QStringLiteral("Между(Поле'Град'<,>няма го в списъка)"));
  // The case mark and both operands are still set when Празно is chosen, but that relation uses
  // none of them, so the text is the bare relation.
  dialog.chCaseSensitive->setChecked(true);
  dialog.cbRelation->setCurrentText(QStringLiteral("Празно"));
  EXPECT_FALSE(dialog.gbParam1->isEnabled());
  EXPECT_FALSE(dialog.chCaseSensitive->isEnabled());
  EXPECT_EQ(dialog.SetCondition(), QStringLiteral("Празно"));
}

// The same conditions select the same rows on SQLite and PostgreSQL.
class CondFilterDb : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    // This can leave SetUp before anything is opened, so TearDown asks whether db_ is valid and
    // the derived fixture asks whether the test was skipped.
    HARVANE_SKIP_WITHOUT_POSTGRES(GetParam());
    databases_ = std::make_unique<TestSupport::TestDatabases>(GetParam());
    db_ = databases_->open(QStringLiteral("condfilter"));
    ASSERT_TRUE(db_.isOpen()) << db_.lastError().text().toStdString();
    ConfigureConnection(db_);
    QSqlQuery q(db_);
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE Places (ID INTEGER, Town VARCHAR(40), Addr VARCHAR(40), "
                                      "Total INTEGER)")));
    // The towns mix capital and small Cyrillic letters, one holds an apostrophe, and a%b*c holds %
    // and *, which are wildcards of LIKE and of SQLite's GLOB. Each Addr is a piece of its own
    // Town, in row 2 only when case is ignored: ОВО and ов.
    const QList<std::tuple<int, QString, QString, int>> rows = {
        {1, "Орехово", "Оре", 10}, {2, "ОВО", "ов", 15},   {3, "Слово", "Сло", 25},
        {4, "Пловдив", "див", 20}, {5, "St'Ann", "St'", 5}, {6, "a%b*c", "b*", 30},
    };
    for (const auto& [id, town, addr, total] : rows) {
      q.prepare(QStringLiteral("INSERT INTO Places (ID, Town, Addr, Total) VALUES (?, ?, ?, ?)"));
      q.addBindValue(id);
      q.addBindValue(town);
      q.addBindValue(addr);
      q.addBindValue(total);
      ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // Row 7 has nothing but an ID. A comparison with NULL is never true, so among the cases below
    // only Празно selects it.
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Places (ID) VALUES (7)")));
  }
  // The order matters: the connection is closed, the last handle given up and the connection's
  // name removed before the object that provides the databases goes away.
  void TearDown() override
  {
    if (db_.isValid())
      db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("condfilter"));
    databases_.reset();
  }

  // The IDs of a table's rows (Places when none is named) that meet a condition.
  QList<int> select(const QString& where, const QString& table = QStringLiteral("Places"))
  {
    QSqlQuery q(db_);
    // The table name is inserted as it stands, so a mixed-case name has to arrive with its quotes.
    // Sorting by ID lets the result be compared as a list. A failing query is reported and gives
    // an empty list.
    const QString sql = QStringLiteral("SELECT ID FROM %1 WHERE ").arg(table) + where + QStringLiteral(" ORDER BY ID");
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << " " << q.lastError().text().toStdString();
    QList<int> ids;
    while (q.next())
      ids << q.value(0).toInt();
    return ids;
  }

  std::unique_ptr<TestSupport::TestDatabases> databases_;
  QSqlDatabase db_;
};

TEST_P(CondFilterDb, ConditionsSelectTheSameRowsOnEitherDatabase)
{
  TCondFilter f;
  f.Columns = {{QStringLiteral("Town"), QStringLiteral("Град"), true},
               {QStringLiteral("Addr"), QStringLiteral("Улица"), true},
               {QStringLiteral("Total"), QStringLiteral("Сума"), false}};
  // The dialect is derived from the open connection and checked, so a run cannot pass with SQL
  // meant for the other database.
  const TCondSqlDialect dialect = CondSqlDialectOf(db_);
  EXPECT_EQ(dialect, databases_->postgres() ? TCondSqlDialect::PostgreSQL : TCondSqlDialect::SQLite);
  // Each case is a column index, a cell and the IDs it selects. ЗавършваНа(ово) finds Орехово, ОВО
  // and Слово, and with A<>a it loses ОВО. Между(а<,>п) finds Орехово and ОВО once case is
  // ignored, since both fold to words below п; with case respected the capitals sort before а and
  // nothing is left. On the number column ЗапочваСъс(2) works on digits and finds 25 and 20.
  const QList<std::tuple<int, QString, QList<int>>> cases = {
      {0, "ЗавършваНа(ово)", {1, 2, 3}},
      {0, "ЗавършваНа(ово)A<>a", {1, 3}},
      {0, "=(ово)", {2}},
      {0, "=(ово)A<>a", {}},
      {0, "Съдържа(ЛОВ)", {3, 4}},
      {0, "ЗапочваСъс(St')", {5}},
      {0, "ЗапочваСъс(a%b*)A<>a", {6}},
      {0, "ЗапочваСъс(Поле'Улица')", {1, 2, 3, 5}},
      {0, "ЗапочваСъс(Поле'Улица')A<>a", {1, 3, 5}},
      {0, "ЗавършваНа(Поле'Улица')A<>a", {4}},
      {0, "ЗавършваНа(Поле'Улица')", {4}},
      {0, "Съдържа(Поле'Улица')A<>a", {1, 3, 4, 5, 6}},
      {0, "Непразно", {1, 2, 3, 4, 5, 6}},
      {0, "Празно", {7}},
      {2, "Между(10<,>20)", {1, 2, 4}},
      {2, ">(Поле'Сума')", {}},
      {2, "ЗапочваСъс(2)", {3, 4}},
      {0, "Между(а<,>п)", {1, 2}},
      {0, "Между(а<,>п)A<>a", {}},
      {0, "=(орехово)", {1}},
      {0, "ЗапочваСъс(ОРЕ)", {1}},
      {0, "Съдържа(ово)", {1, 2, 3}},
  };
  for (const auto& [column, cell, ids] : cases) {
    // A row needs a cell for each of the three columns; only the one under test is then filled.
    f.Rows = {QStringList{QString(), QString(), QString()}};
    f.Rows[0][column] = cell;
    const QString sql = f.GenerateSQLCode(dialect);
    ASSERT_FALSE(sql.isEmpty()) << cell.toStdString();
    EXPECT_EQ(select(sql), ids) << cell.toStdString() << ": " << sql.toStdString();
  }
  // Two rows joined by OR.
  f.Rows = {QStringList{QStringLiteral("=(Пловдив)"), QString(), QString()},
            QStringList{QString(), QString(), QStringLiteral("<(10)")}};
  // The first row selects Пловдив, ID 4, and the second a total below 10, ID 5.
  EXPECT_EQ(select(f.GenerateSQLCode(dialect)), (QList<int>{4, 5}));
}

// Each driver runs the whole suite. googletest combines tests and parameters when the program
// starts, so the CondFilterDb test further down is included too.
INSTANTIATE_TEST_SUITE_P(Drivers, CondFilterDb, HARVANE_HOST_DRIVERS_AND_CTYPE_C);

// A table with a mixed-case text column and date and date-time columns,
// filled through bound values the way the data set writes them.
class CondFilterTypedDb : public CondFilterDb {
protected:
  void SetUp() override
  {
    CondFilterDb::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function only, so it is
    // checked here before the connection is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    QSqlQuery q(db_);
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE \"Visits\" (\"ID\" INTEGER, \"Name\" VARCHAR(40), "
                                      "\"Day\" DATE, \"Seen\" TIMESTAMP)")))
        << q.lastError().text().toStdString();
    // Row 1 has the day 5 March and row 2 has 3 May, so a mix-up of day and month selects the
    // wrong one. Rows 4 and 5 differ only in the character between a and b, a backslash or an
    // underscore. Missing dates are invalid values, stored as NULL.
    const QList<std::tuple<int, QString, QDate, QDateTime>> rows = {
        {1, "Иван", QDate(2024, 3, 5), QDateTime(QDate(2024, 3, 5), QTime(10, 0))},
        {2, "ИВАНОВ", QDate(2024, 5, 3), QDateTime(QDate(2024, 3, 5), QTime(14, 30))},
        {3, "Петрова", QDate(2024, 3, 31), QDateTime(QDate(2024, 3, 31), QTime(23, 59))},
        {4, "a\\b", QDate(2024, 1, 1), QDateTime()},
        {5, "a_b", QDate(2023, 12, 31), QDateTime()},
        {6, "ОВОЩАР", QDate(), QDateTime()},
    };
    for (const auto& [id, name, day, seen] : rows) {
      q.prepare(QStringLiteral("INSERT INTO \"Visits\" (\"ID\", \"Name\", \"Day\", \"Seen\") VALUES (?, ?, ?, ?)"));
      q.addBindValue(id);
      q.addBindValue(name);
      // A missing day is bound as a null that still has the type QDate, so the parameter does not
      // lose its type.
      q.addBindValue(day.isValid() ? QVariant(day) : QVariant(QMetaType(QMetaType::QDate)));
      // As the program binds a stored date-time: its wall clock, no zone.
      q.addBindValue(SqlParameterValue(QVariant(WallClockOf(seen))));
      ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
  }

  // Differs from select() in quoting ID: this table was created with quoted names, and PostgreSQL
  // folds an unquoted name to small letters.
  QList<int> selectVisits(const QString& where)
  {
    QSqlQuery q(db_);
    const QString sql =
        QStringLiteral("SELECT \"ID\" FROM \"Visits\" WHERE ") + where + QStringLiteral(" ORDER BY \"ID\"");
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << " " << q.lastError().text().toStdString();
    QList<int> ids;
    while (q.next())
      ids << q.value(0).toInt();
    return ids;
  }
};

// Dates in the program's form, a mixed-case column, letters beyond ASCII and
// LIKE's own characters select the same rows on every database.
TEST_P(CondFilterTypedDb, TypedAndMixedCaseConditionsSelectTheSameRows)
{
  TCondFilter f;
  f.Columns = {{QStringLiteral("Name"), QStringLiteral("Име"), true},
               {QStringLiteral("Day"), QStringLiteral("Ден"), false, FieldType::Date},
               {QStringLiteral("Seen"), QStringLiteral("Видян"), false, FieldType::DateTime}};
  // A date without a time means its midnight, so on Seen the range up to 31.03.2024 leaves out row
  // 3, seen at 23:59 that day. <(05.03.2024 12:00) takes 10:00 and leaves 14:30. Row 6 has no day,
  // so even <> does not select it. ЗапочваСъс(a_) finds a_b but not a\b, which an underscore
  // working as a wildcard would also match. >=(и) leaves out the two Latin names, which sort
  // before Cyrillic letters.
  const QList<std::tuple<int, QString, QList<int>>> cases = {
      {1, "=(05.03.2024)", {1}},
      {1, "Празно", {6}},
      {2, "Непразно", {1, 2, 3}},
      {1, "<>(05.03.2024)", {2, 3, 4, 5}},
      {1, "Между(01.01.2024<,>31.03.2024)", {1, 3, 4}},
      {1, ">=(03.05.2024)", {2}},
      {1, "<(1.1.2024)", {5}},
      {2, "<(05.03.2024 12:00)", {1}},
      {2, "Между(05.03.2024<,>31.03.2024)", {1, 2}},
      {0, "=(иван)", {1}},
      {0, "ЗапочваСъс(ИВАН)", {1, 2}},
      {0, "Съдържа(ово)", {6}},
      {0, ">=(и)", {1, 2, 3, 6}},
      {0, "Съдържа(a\\b)", {4}},
      {0, "ЗапочваСъс(a_)", {5}},
      {0, "ЗавършваНа(\\b)A<>a", {4}},
      {0, "Съдържа(%)", {}},
      {0, "Съдържа(!)", {}},
      {0, "=(Поле'Име')", {1, 2, 3, 4, 5, 6}},
      {0, "ЗапочваСъс(Поле'Име')A<>a", {1, 2, 3, 4, 5, 6}},
  };
  for (const auto& [column, cell, ids] : cases) {
    f.Rows = {QStringList{QString(), QString(), QString()}};
    f.Rows[0][column] = cell;
    const QString sql = f.GenerateSQLCode(TCondSqlTarget(db_));
    ASSERT_FALSE(sql.isEmpty()) << cell.toStdString();
    EXPECT_EQ(selectVisits(sql), ids) << cell.toStdString() << ": " << sql.toStdString();
  }
  // A field's own LIKE characters are no wildcards when it is the pattern.
  QSqlQuery q(db_);
  ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE \"Pairs\" (\"ID\" INTEGER, \"Town\" VARCHAR(40), \"Addr\" VARCHAR(40))")));
  // Read as a pattern, _y% would match xyz, so row 1 shows a wildcard left active. Read as plain
  // text, _y is found in a_yb and ! in a!b, which leaves rows 2 and 3.
  ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO \"Pairs\" VALUES (1, 'xyz', '_y%'), (2, 'a_yb', '_y'), (3, 'a!b', '!')")));
  TCondFilter pairs;
  pairs.Columns = {{QStringLiteral("Town"), QStringLiteral("Град"), true},
                   {QStringLiteral("Addr"), QStringLiteral("Улица"), true}};
  for (const char* cell : {"Съдържа(Поле'Улица')", "Съдържа(Поле'Улица')A<>a"}) {
    pairs.Rows = {QStringList{QString::fromUtf8(cell), QString()}};
    const QString sql = pairs.GenerateSQLCode(TCondSqlTarget(db_));
    // A query that fails leaves the list empty, so the comparison below reports it together with
    // the database's message.
    q.exec(QStringLiteral("SELECT \"ID\" FROM \"Pairs\" WHERE ") + sql + QStringLiteral(" ORDER BY \"ID\""));
    QList<int> ids;
    while (q.next())
      ids << q.value(0).toInt();
    EXPECT_EQ(ids, (QList<int>{2, 3})) << cell << ": " << sql.toStdString() << " " << q.lastError().text().toStdString();
  }
  // A constant of a date column that is no date makes no condition.
  for (const char* bad : {"=(5 март)", "Между(01.01.2024<,>32.01.2024)", "<(2024)"}) {
    const QString cell = QString::fromUtf8(bad);
    // 32.01.2024 has the right shape but is no day, and one bad bound is enough to refuse the
    // range; 2024 alone is no date either. The check at entry and the SQL must agree, so a refused
    // cell also converts to an empty string.
    EXPECT_FALSE(f.CellIsValid(1, cell)) << bad;
    EXPECT_EQ(f.ConvertFieldString(1, cell, TCondSqlTarget(db_)), QString()) << bad;
  }
  EXPECT_TRUE(f.CellIsValid(1, QStringLiteral("=(05.03.2024)")));
  EXPECT_TRUE(f.CellIsValid(1, QStringLiteral("ЗапочваСъс(2024)"))) << "a LIKE pattern is text";
  EXPECT_FALSE(f.CellIsValid(0, QStringLiteral("abc")));
}

INSTANTIATE_TEST_SUITE_P(Drivers, CondFilterTypedDb, HARVANE_HOST_DRIVERS_AND_CTYPE_C);

// Days and hours a time zone skips or repeats (Sofia, São Paulo, Apia,
// Kiritimati) are stored as their wall clocks and selected as written,
// whatever the zone the program runs in.
TEST_P(CondFilterTypedDb, DaysAndHoursAZoneSkipsAreSelectedAsWritten)
{
  QSqlQuery q(db_);
  ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE \"Zones\" (\"ID\" INTEGER, \"Day\" DATE, \"Seen\" TIMESTAMP)")))
      << q.lastError().text().toStdString();
  // In order: the hour from 3 to 4 that Sofia skips in spring, the midnight São Paulo skipped when
  // summer time began, and the whole days Apia and Kiritimati left out when they moved across the
  // date line.
  const QList<std::tuple<int, QDate, QTime>> rows = {
      {1, QDate(2026, 3, 29), QTime(3, 30)},
      {2, QDate(2018, 11, 4), QTime(0, 0)},
      {3, QDate(2011, 12, 30), QTime(12, 0)},
      {4, QDate(1994, 12, 31), QTime(0, 0)},
  };
  for (const auto& [id, day, time] : rows) {
    q.prepare(QStringLiteral("INSERT INTO \"Zones\" (\"ID\", \"Day\", \"Seen\") VALUES (?, ?, ?)"));
    q.addBindValue(id);
    q.addBindValue(SqlParameterValue(QVariant(day)));
    // A local date-time cannot hold a skipped hour as written, so day and time are combined as a
    // plain wall clock before they are bound.
    q.addBindValue(SqlParameterValue(QVariant(WallClockDateTime(day, time))));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
  }
  TCondFilter f;
  f.Columns = {{QStringLiteral("Day"), QStringLiteral("Ден"), false, FieldType::Date},
               {QStringLiteral("Seen"), QStringLiteral("Видян"), false, FieldType::DateTime}};
  // Each stored value must be found under the text a user would type for it. A bound without a
  // time is midnight, so the range that begins at 30.12.2011 includes that day's noon.
  // <(04.11.2018 00:01) takes the midnight of row 2 and the two older rows; a shift of an hour
  // would lose row 2.
  const QList<std::tuple<int, QString, QList<int>>> cases = {
      {0, "=(29.03.2026)", {1}},
      {1, "=(29.03.2026 03:30)", {1}},
      {1, "Между(29.03.2026 03:00<,>29.03.2026 03:59)", {1}},
      {0, "=(04.11.2018)", {2}},
      {1, "=(04.11.2018 00:00)", {2}},
      {1, "<(04.11.2018 00:01)", {2, 3, 4}},
      {0, "=(30.12.2011)", {3}},
      {1, "Между(30.12.2011<,>30.12.2011 23:59)", {3}},
      {0, "=(31.12.1994)", {4}},
      {1, "<(01.01.1995)", {4}},
  };
  for (const auto& [column, cell, ids] : cases) {
    f.Rows = {QStringList{QString(), QString()}};
    f.Rows[0][column] = cell;
    const QString sql = f.GenerateSQLCode(TCondSqlTarget(db_));
    ASSERT_FALSE(sql.isEmpty()) << cell.toStdString();
    ASSERT_TRUE(
        q.exec(QStringLiteral("SELECT \"ID\" FROM \"Zones\" WHERE ") + sql + QStringLiteral(" ORDER BY \"ID\"")))
        << sql.toStdString() << " " << q.lastError().text().toStdString();
    QList<int> selected;
    while (q.next())
      selected << q.value(0).toInt();
    EXPECT_EQ(selected, ids) << cell.toStdString() << ": " << sql.toStdString();
  }
}

// One table of cases for every database: the same rows, or the same refusal
// at entry (nullopt) with no SQL made from the cell.
// A table of columns that are not text: an amount, a count, a date, a
// date-time and a yes/no, with Greek names whose last letter is a sigma.
TEST_P(CondFilterDb, ColumnsOfEveryTypeSelectTheSameRowsOrAreRefusedAlike)
{
  QSqlQuery q(db_);
  ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE \"Goods\" (ID INTEGER, \"Name\" VARCHAR(40), "
                                    "\"Price\" NUMERIC(12, 2), \"Qty\" INTEGER, \"Day\" DATE, \"Seen\" TIMESTAMP, "
                                    "\"Paid\" BOOLEAN)")))
      << q.lastError().text().toStdString();
  // Prices 10.5, 10.05 and 105 share their digits and differ in the point, so a misread separator
  // selects another row. The names come in pairs of capital and small letters, one pair ending in
  // a sigma, whose small form at the end of a word is ς and elsewhere σ. Row 3 has the same day in
  // both date columns, at midnight.
  const QList<std::tuple<int, QString, double, int, QDate, QDateTime, bool>> goods = {
      {1, "ΟΔΟΣ", 10.5, 3, QDate(2024, 3, 5), QDateTime(QDate(2024, 3, 5), QTime(10, 0)), true},
      {2, "οδος", 10.05, 10, QDate(2024, 5, 3), QDateTime(QDate(2024, 3, 5), QTime(0, 0)), false},
      {3, "ΣΟΦΙΑ", 105, 0, QDate(2023, 3, 31), QDateTime(QDate(2023, 3, 31), QTime(0, 0)), false},
      {4, "σοφια", -0.5, -2, QDate(2024, 3, 31), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), true},
  };
  for (const auto& [id, name, price, qty, day, seen, paid] : goods) {
    // The INSERT names no columns, so the values have to be bound in the order of the CREATE TABLE
    // above.
    q.prepare(QStringLiteral("INSERT INTO \"Goods\" VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant& v : {QVariant(id), QVariant(name), QVariant(price), QVariant(qty), QVariant(day),
                              SqlParameterValue(QVariant(WallClockOf(seen))), QVariant(paid)})
      q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
  }
  // Row 5 is NULL in everything but its ID and appears in none of the expected lists.
  ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO \"Goods\" (ID) VALUES (5)")));
  TCondFilter f;
  // Unlike the columns of the earlier tests, these carry field types, which decide how a constant
  // is read and which cells are refused.
  f.Columns = {{QStringLiteral("Name"), QStringLiteral("Име"), true},
               {QStringLiteral("Price"), QStringLiteral("Цена"), false, FieldType::BCD},
               {QStringLiteral("Qty"), QStringLiteral("Брой"), false, FieldType::Integer},
               {QStringLiteral("Day"), QStringLiteral("Ден"), false, FieldType::Date},
               {QStringLiteral("Seen"), QStringLiteral("Видян"), false, FieldType::DateTime},
               {QStringLiteral("Paid"), QStringLiteral("Платено"), false, FieldType::Boolean}};
  // The names double as column indexes, so they must stay in the order of f.Columns.
  enum { Name, Price, Qty, Day, Seen, Paid };
  using Rows = std::optional<QList<int>>;
  // An empty optional means the cell is refused; an optional holding an empty list means a valid
  // cell that matches nothing.
  const Rows refused;
  // Price >(Поле'Брой') compares two numbers, so 10.5 is above 3, which as texts it would not be.
  // Съдържа(0,0) looks for 0.0 and finds it in 10.05. ЗавършваНа(0) finds nothing although the
  // column keeps two decimals, because 10.50 is compared as 10.5. Qty <(0.01) takes 0 and -2, so
  // the constant is not cut to a whole number. Seen ЗавършваНа(2024) finds row 2, since a midnight
  // is written without its time. ЗапочваСъс(Поле'Name') shows that a reference by name is accepted
  // beside one by label.
  const QList<std::tuple<int, QString, Rows>> cases = {
      // One folding of letters on every database, a final sigma included.
      {Name, "=(οδος)", QList<int>{1, 2}},
      {Name, "=(ΟΔΟΣ)", QList<int>{1, 2}},
      {Name, "=(οδοσ)", QList<int>{1, 2}},
      {Name, "ЗавършваНа(ς)", QList<int>{1, 2}},
      {Name, "Съдържа(ΣΟΦ)", QList<int>{3, 4}},
      {Name, "Между(οδος<,>σοφια)", QList<int>{1, 2, 3, 4}},
      {Name, "=(οδος)A<>a", QList<int>{2}},
      // Numbers as the accountant types them, compared as numbers.
      {Price, "<(10,5)", QList<int>{2, 4}},
      {Price, "=(10.50)", QList<int>{1}},
      {Price, "Между(-1<,>10,05)", QList<int>{2, 4}},
      {Price, ">=(1 234,50)", QList<int>{}},
      {Price, "<>(105)", QList<int>{1, 2, 4}},
      {Qty, "<(0.01)", QList<int>{3, 4}},
      {Qty, ">(2,5)", QList<int>{1, 2}},
      {Qty, "=(Поле'Брой')", QList<int>{1, 2, 3, 4}},
      {Price, "<(abc)", refused},
      {Price, "=(10,5,0)", refused},
      {Qty, "Между(1<,>дузина)", refused},
      // LIKE on numbers compares one text on every database: no trailing
      // zeros, "." as the decimal point.
      {Price, "ЗапочваСъс(10)", QList<int>{1, 2, 3}},
      {Price, "ЗавършваНа(.5)", QList<int>{1, 4}},
      {Price, "ЗавършваНа(0)", QList<int>{}},
      {Price, "Съдържа(0,0)", QList<int>{2}},
      {Qty, "Съдържа(-)", QList<int>{4}},
      {Qty, "ЗапочваСъс(1)", QList<int>{2}},
      {Price, "ЗапочваСъс(Поле'Брой')", QList<int>{2}},
      {Name, "Съдържа(Поле'Брой')", QList<int>{}},
      {Price, "Съдържа(x)", refused},
      // A field reference must name a column.
      {Name, "=(Поле'Няма')", refused},
      {Name, "=(Поле'a;b')", refused},
      {Qty, "Между(Поле'Брой'<,>Поле'x) OR (1=1')", refused},
      {Name, "ЗапочваСъс(Поле'Name')", QList<int>{1, 2, 3, 4}},
      // A field of another kind of value is compared by the texts of both.
      {Name, "=(Поле'Брой')", QList<int>{}},
      {Qty, "<(Поле'Име')", QList<int>{1, 2, 3, 4}},
      {Price, ">(Поле'Брой')", QList<int>{1, 2, 3, 4}},
      // A date against a date-time: the date is its midnight.
      {Day, "=(Поле'Видян')", QList<int>{3}},
      {Day, "<(Поле'Видян')", QList<int>{1}},
      // LIKE on dates compares the date as the program writes it.
      {Day, "Съдържа(03.2024)", QList<int>{1, 4}},
      {Day, "ЗапочваСъс(31.03)", QList<int>{3, 4}},
      {Day, "ЗавършваНа(2023)", QList<int>{3}},
      {Seen, "ЗапочваСъс(05.03.2024 10)", QList<int>{1}},
      {Seen, "ЗавършваНа(2024)", QList<int>{2}},
      {Seen, "Съдържа(:04:)", QList<int>{4}},
      {Seen, "ЗавършваНа(03:04:05)", QList<int>{4}},
      // Yes/no: its own values only, no LIKE.
      {Paid, "=(1)", QList<int>{1, 4}},
      {Paid, "<>(true)", QList<int>{2, 3}},
      {Paid, "=(да)", refused},
      {Paid, "Съдържа(1)", refused},
  };
  for (const auto& [column, cell, ids] : cases) {
    SCOPED_TRACE(cell.toStdString());
    // The check at entry takes no database, so its answer is the same for each driver and has to
    // fit the SQL made below.
    EXPECT_EQ(f.CellIsValid(column, cell), ids.has_value());
    // Starts again with a single row, which also removes the second row a refused case adds.
    f.Rows = {QStringList(f.Columns.size(), QString())};
    f.Rows[0][column] = cell;
    const QString sql = f.GenerateSQLCode(TCondSqlTarget(db_));
    if (!ids) {
      // The single cell converts to an empty string, but the whole filter must not: an empty
      // filter would stand for no condition at all.
      EXPECT_EQ(f.ConvertFieldString(column, cell, TCondSqlTarget(db_)), QString());
      // A refused cell never widens the filter: its row selects nothing, also
      // beside a cell that holds, and another row still selects its own rows.
      ASSERT_FALSE(sql.isEmpty());
      EXPECT_EQ(select(sql, QStringLiteral("\"Goods\"")), QList<int>{}) << sql.toStdString();
      // Picks a column other than the refused one, so the cell added next stands beside it and
      // does not replace it.
      const int other = column == Name ? Qty : Name;
      f.Rows[0][other] = QStringLiteral("Непразно");
      f.Rows.append(QStringList(f.Columns.size(), QString()));
      f.Rows[1][Name] = QStringLiteral("=(σοφια)");
      const QString rows = f.GenerateSQLCode(TCondSqlTarget(db_));
      // Непразно alone would select rows 1 to 4. The refused cell beside it blocks its whole row,
      // so only the second row counts, and =(σοφια) finds ΣΟΦΙΑ and σοφια, IDs 3 and 4.
      EXPECT_EQ(select(rows, QStringLiteral("\"Goods\"")), (QList<int>{3, 4})) << rows.toStdString();
      // A refused case has no list of IDs, so it must not reach the comparison below, which reads
      // the optional's value.
      continue;
    }
    ASSERT_FALSE(sql.isEmpty());
    EXPECT_EQ(select(sql, QStringLiteral("\"Goods\"")), *ids) << sql.toStdString();
  }
}

} // namespace CondFilterTest
