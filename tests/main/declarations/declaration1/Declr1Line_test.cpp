/*
 * Tests the comma-separated line that a DravoBasic row is written as, and the way back into the
 * table. MakeDeclr1Line builds the line in the DOS page from a memory row, and the year of the row
 * decides the number of fields and their formats. ParseDeclr1Line puts one line into an import
 * table, and ImportDeclr1File does so for a whole file. The employer and fund numbers come from
 * globals, not from the row, so they must be set before a line is made.
 */
#include "Declr1Line.h"

#include "Declr1Fixture.h"
#include "GlobalUText.h"
#include "ImportRun.h"
#include "ModalDriver.h"

namespace Declr1LineTest {

// The row of a person with social and health insurance in a month of Year.
QVariantMap person(int year)
{
  // The values are picked to be changed by the writing: codes with a leading zero, texts shorter
  // than their field, a base with more decimals than the line keeps, and an address with quote
  // marks and a comma.
  return {{QStringLiteral("My"), QStringLiteral("03")},
          {QStringLiteral("Gody"), year},
          {QStringLiteral("EGN"), QStringLiteral("7501010010")},
          {QStringLiteral("F__EGNxLNCH"), QStringLiteral("0")},
          {QStringLiteral("Familija__po__pasport"), QStringLiteral("Стоянова")},
          {QStringLiteral("IP"), QStringLiteral("ИС")},
          {QStringLiteral("PKod"), 5000},
          {QStringLiteral("Oblast"), QStringLiteral("Велико търново")},
          {QStringLiteral("Naseleno__mjasto"), QStringLiteral("Велико-Търново")},
          {QStringLiteral("Adres__po__mestozhiveene"), QStringLiteral("ул. \"Роза\" 5, ет.2")},
          {QStringLiteral("VOsiguren"), QStringLiteral("01")},
          {QStringLiteral("Prodqlzhavane"), QStringLiteral("1")},
          {QStringLiteral("Z1"), QStringLiteral("05")},
          {QStringLiteral("P1"), QStringLiteral("31")},
          {QStringLiteral("DStazh"), QStringLiteral("1220")},
          {QStringLiteral("OD"), 20},
          {QStringLiteral("Brutno__vqzny"), 850.0},
          {QStringLiteral("Q__DOO__R"), 18.5},
          {QStringLiteral("Q__DOO__RS"), 4.3},
          {QStringLiteral("VZOsiguren"), QStringLiteral("30")},
          {QStringLiteral("ZProdqlzhavane"), QStringLiteral("1")},
          {QStringLiteral("Osnova__ZOV"), 123456.78},
          {QStringLiteral("CHlysemy(broj)"), QStringLiteral("1")},
          {QStringLiteral("EGNxLNCH__1"), QStringLiteral("123")},
          {QStringLiteral("F__EGNxLNCH__1"), QStringLiteral("2")},
          {QStringLiteral("EcActNo"), 7},
          {QStringLiteral("KodNKID"), QStringLiteral("8411")},
          {QStringLiteral("ProfNo"), 4},
          {QStringLiteral("Pol"), 1},
          {QStringLiteral("Korekcija"), QStringLiteral("0")}};
}

} // namespace Declr1LineTest

class Declr1Line : public Declr1Company {
protected:
  void SetUp() override
  {
    Declr1Company::SetUp();
    // The blanks around the number are deliberate: the line must carry it without them.
    ExportEmployerBulstat = QStringLiteral(" 123456786 ");
    ExportFundBulstat = QStringLiteral("121396123");
  }
  static QStringList fields(const QVariantMap& values)
  {
    const auto row = memRow(values);
    // A plain split at commas is enough only because the writer leaves no comma inside a quoted
    // text; one left in the address would raise the field count.
    return decodeDos(MakeDeclr1Line(*row)).split(QLatin1Char(','));
  }
  static QVariantMap with(QVariantMap values, const QVariantMap& changes)
  {
    values.insert(changes);
    return values;
  }
};

TEST_F(Declr1Line, GoldenLineOfNineteenNinetyNine)
{
  const QStringList f = fields(Declr1LineTest::person(1999));
  ASSERT_EQ(f.size(), 72);
  // Codes lose the leading zero (03 becomes 3), 1220 is padded to five characters and 123 to ten,
  // and 123456.78 is rounded to 123456.8. Quote marks and the comma of the address turn into
  // spaces, hence the double gaps. Members without data still take their places, as ten blanks and
  // an empty code.
  const QString expected = QStringLiteral(
      "3,1999,\"123456786\",\"7501010010\",0,\"СТОЯНОВА\",\"ИС\",5000,\"ВЕЛИКО ТЪРНОВО\",\"ВЕЛИКО-ТЪРНОВО\","
      "\"УЛ.  РОЗА  5  ЕТ.2\",1,1,5,31,0,0,0,0,0,0,0,0,\"1220 \",20,0,0,0,0,0.0,0.0,0.0,0.0,0.0,0.0,850.0,18.5,4.3,"
      "0.0,0.0,0.0,0,0.0,0,0.0,0.0,30,1,0,0,123456.8,0.0,0.0,0.0,0.0,0.0,0.0,1,\"123       \",2,"
      "\"          \",,\"          \",,\"          \",,\"          \",,\"          \",,0,\"121396123\"");
  EXPECT_EQ(f.join(QLatin1Char(',')), expected);
}

TEST_F(Declr1Line, FieldsAndFormatsByYear)
{
  struct Case {
    int year;
    QVariantMap changes;
    int count;
    int position; // 1-based
    QString value;
  };
  // Position 47 is the health code. In 2004 it also depends on the social code: with health code
  // 32, social code 03 gives 3 and 27 gives 0, while an empty social code leaves 30 as it is. In
  // 2001 the stored code is written. Position 51 shows rounding apart from formatting: 123456.78
  // becomes 123456.8 and is then written with two decimals as 123456.80.
  const Case cases[] = {
      {1999, {}, 72, 36, QStringLiteral("850.0")},
      {2004, {{QStringLiteral("Q__DOO__R"), 23.1}}, 80, 37, QStringLiteral("23.10")},
      {2004, {{QStringLiteral("VOsiguren"), QStringLiteral("03")}, {QStringLiteral("VZOsiguren"), QStringLiteral("32")}},
       80, 47, QStringLiteral("3")},
      {2004, {{QStringLiteral("VOsiguren"), QStringLiteral("27")}, {QStringLiteral("VZOsiguren"), QStringLiteral("32")}},
       80, 47, QStringLiteral("0")},
      {2004, {{QStringLiteral("VZOsiguren"), QVariant()}}, 80, 47, QStringLiteral("0")},
      {2004, {{QStringLiteral("VOsiguren"), QVariant()}}, 80, 47, QStringLiteral("30")},
      {2001, {}, 72, 47, QStringLiteral("30")},
      {2002, {{QStringLiteral("Brutno__vqzny"), 1234.5}}, 72, 36, QStringLiteral("1234.50")},
      {2004, {}, 80, 51, QStringLiteral("123456.80")},
      {2005, {}, 95, 95, QStringLiteral("\"121396123\"")},
      {2006, {}, 95, 37, QStringLiteral("18.500")},
      {2008, {}, 97, 37, QStringLiteral("18.500")},
      {2008, {}, 97, 24, QStringLiteral("\"1220 \"")},
      {2008, {}, 97, 77, QStringLiteral("\"1\"")},
      {2008, {}, 97, 14, QStringLiteral("5")},
  };
  for (const Case& c : cases) {
    const QStringList f = fields(with(Declr1LineTest::person(c.year), c.changes));
    EXPECT_EQ(f.size(), c.count) << c.year;
    // Positions count from 1 and the list from 0. For a line that is too short, value() returns an
    // empty text, so the case fails instead of reading past the end.
    EXPECT_EQ(f.value(c.position - 1), c.value) << c.year << " position " << c.position;
  }
}

TEST_F(Declr1Line, NamesAreUpperCaseInTheDosPage)
{
  const auto row = memRow(Declr1LineTest::person(2008));
  const QByteArray line = MakeDeclr1Line(*row);
  QByteArray name = WideStringToString(QStringLiteral("\"СТОЯНОВА\""), 1251);
  WinToDos(name);
  EXPECT_TRUE(line.contains("," + name + ",")) << line.toHex().constData();
  // In Windows-1251 the Cyrillic letters А to я take the bytes 192 to 255, so one of them here
  // would mean a text that missed the conversion. The cast is needed because char may be signed
  // and such bytes would then compare as negative.
  for (const char c : line) {
    EXPECT_FALSE(uchar(c) >= 192) << "no byte of the Windows letters is left";
  }
}

TEST_F(Declr1Line, SocialCodeThatIsNoNumberRefusesTheRowFrom2003)
{
  // The row of 2004 needs the social code as a number and is refused, while the same code in 2002
  // passes.
  const auto row = memRow(with(Declr1LineTest::person(2004), {{QStringLiteral("VOsiguren"), QStringLiteral("0a")}}));
  EXPECT_THROW(MakeDeclr1Line(*row), AgencyValueRefused);
  const auto old = memRow(with(Declr1LineTest::person(2002), {{QStringLiteral("VOsiguren"), QStringLiteral("0a")}}));
  EXPECT_NO_THROW(MakeDeclr1Line(*old));
}

TEST_F(Declr1Line, CapitalsOfNamesAndPlaces)
{
  struct Case {
    const char* text;
    bool dash;
    const char* expected;
  };
  // The flag decides whether a dash starts a new word, as in double family names. A space starts
  // one in either case, an apostrophe doesn't, and letters inside a word are lowered.
  for (const Case& c : {Case{"ГЕОРГИЕВА-ИВАНОВА", true, "Георгиева-Иванова"},
                        Case{"ВЕЛИКО-ТЪРНОВО", false, "Велико-търново"},
                        Case{"ВЕЛИКО-ТЪРНОВО", true, "Велико-Търново"},
                        Case{"СТАРА ЗАГОРА", false, "Стара Загора"}, Case{"d'ARC 5", true, "D'arc 5"}}) {
    EXPECT_EQ(CapitaliseDeclr1Words(QString::fromUtf8(c.text), c.dash), QString::fromUtf8(c.expected)) << c.text;
  }
}

TEST_F(Declr1Line, ParsedLineRestoresTheRow)
{
  const QString line = QStringLiteral(
      "3,2001,\" 831234567 \",\"7501010010\",0,\"ГЕОРГИЕВА-ИВАНОВА\",\"ГИ\",5000,\"ВЕЛИКО-ТЪРНОВО\",\"ВЕЛИКО-ТЪРНОВО\","
      "\"УЛ. РОЗА 5\",1,1,7,0,0,0,0,0,0,0,0,0,\"01500\",15,0,0,0,0,0.00,0.0,0.0,300.00,23.2,5.8,850.0,18.5,4.3,"
      "0.0,0.0,0.0,0,0.0,0,0.0,0.0,30,1,0,0,850.0,4.8,1.2,0.00,6.0,12.50,6.0,1,\"123       \",2,"
      "\"7501010010\",0,\"          \",,\"          \",,\"          \",,\"          \",,0,\"121396123\"");
  {
    // The block ends the import table before the select, so the checks see what has reached the
    // database.
    ImportTable table(db(), QStringLiteral("DravoBasic"), {{QStringLiteral("Status"), 0}});
    ParseDeclr1Line(line, table);
  }
  QSqlQuery q = ExecSql(db(), QStringLiteral("select * from \"DravoBasic\""));
  ASSERT_TRUE(q.next());
  const auto v = [&q](const char* name) { return q.value(QLatin1String(name)); };
  EXPECT_EQ(v("My").toString(), QStringLiteral("03"));
  EXPECT_EQ(v("Gody").toInt(), 2001);
  EXPECT_EQ(v("BULSTAT").toString(), QStringLiteral("831234567"));
  EXPECT_EQ(v("Familija__po__pasport").toString(), QStringLiteral("Георгиева-Иванова"));
  // The same text comes back differently in two columns: the region keeps a small letter after the
  // dash, the town gets a capital. The address isn't recased at all.
  EXPECT_EQ(v("Oblast").toString(), QStringLiteral("Велико-търново"));
  EXPECT_EQ(v("Naseleno__mjasto").toString(), QStringLiteral("Велико-Търново"));
  EXPECT_EQ(v("Adres__po__mestozhiveene").toString(), QStringLiteral("УЛ. РОЗА 5"));
  // One-digit codes are filled to two characters with a blank in front, and a zero code becomes
  // two blanks instead of null.
  EXPECT_EQ(v("Z1").toString(), QStringLiteral(" 7"));
  EXPECT_EQ(v("P1").toString(), QStringLiteral("  "));
  EXPECT_EQ(v("OD").toInt(), 15);
  EXPECT_TRUE(v("BD").isNull()) << "a zero day count is an empty field";
  EXPECT_TRUE(v("Osnova__bolnichni").isNull());
  EXPECT_TRUE(v("Q__BOLN__R").isNull());
  EXPECT_DOUBLE_EQ(v("Socialni").toDouble(), 300.0);
  EXPECT_DOUBLE_EQ(v("Q__DOO__R").toDouble(), 18.5);
  EXPECT_TRUE(v("DZPO__kod").isNull());
  EXPECT_EQ(v("VZOsiguren").toString(), QStringLiteral("30"));
  EXPECT_TRUE(v("ZyBolnyOsnova").isNull());
  EXPECT_TRUE(v("ZOVB__R").isNull()) << "a zero base empties its rate whatever the rate";
  EXPECT_DOUBLE_EQ(v("NO__Osnova").toDouble(), 12.5);
  EXPECT_DOUBLE_EQ(v("Q__NO__R").toDouble(), 6.0);
  EXPECT_EQ(v("CHlysemy(broj)").toString(), QStringLiteral("1"));
  EXPECT_EQ(v("EGNxLNCH__1").toString(), QStringLiteral("123"));
  EXPECT_EQ(v("F__EGNxLNCH__1").toString(), QStringLiteral("2"));
  // The line does carry 7501010010 and 0 for member 2, but the count before the members is 1, so
  // they are ignored.
  EXPECT_TRUE(v("EGNxLNCH__2").isNull()) << "member 2 is beyond the count";
  EXPECT_TRUE(v("F__EGNxLNCH__2").isNull());
  EXPECT_TRUE(v("EcActNo").isNull()) << "no activity block before 2003";
  // Zero is a real value here, unlike the day counts and amounts above, which turn into null.
  EXPECT_EQ(v("Korekcija").toString(), QStringLiteral("0"));
  EXPECT_EQ(v("Status").toInt(), 0);
}

TEST_F(Declr1Line, WrittenRowsReadBackThroughTheImportOfKindOne)
{
  ModalDriver::PlatformLimitWarningsAllowed platform; // the progress window
  const auto row = memRow(Declr1LineTest::person(2008));
  ExportEmployerBulstat = QStringLiteral("123456786");
  QByteArray file = MakeDeclr1Line(*row) + "\r\n";
  // The same row is written again as 2001, so one file holds a line of 97 fields and one of 72.
  // The reader must choose the layout for each line by its own year.
  row->edit();
  row->fieldByName(QStringLiteral("Gody"))->setAsInteger(2001);
  row->post();
  file += MakeDeclr1Line(*row) + "\r\n";
  const QString path = exportFile(QStringLiteral("in.txt"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(file);
  f.close();
  ScriptedAnswers::push(mrYes); // no current rows: nothing to clear, the answer stays unused
  EXPECT_TRUE(ImportDeclr1File(path, kImportDos));
  // An answer left in the queue would be taken by the next question of a later test.
  ScriptedAnswers::clear();
  QSqlQuery q = ExecSql(db(), QStringLiteral("select \"Gody\", \"Familija__po__pasport\", \"Naseleno__mjasto\", "
                                             "\"Z1\", \"DStazh\", \"Q__DOO__R\", \"Osnova__ZOV\", \"ProfNo\", "
                                             "\"EcActNo\", \"Status\", \"BULSTAT\" from \"DravoBasic\" order by 1"));
  QStringList rows;
  while (q.next()) {
    QStringList values;
    for (int i = 0; i < 11; ++i) {
      values << q.value(i).toString();
    }
    rows << values.join(QLatin1Char('|'));
  }
  // Sorted by year, so the line written second comes first. The row of 2001 has no ProfNo and
  // EcActNo, as its line has no place for them, and the base comes back as 123456.8 because the
  // writing rounded it.
  EXPECT_EQ(rows, (QStringList{QStringLiteral("2001|Стоянова|Велико-Търново| 5|1220 |18.5|123456.8|||0|123456786"),
                               QStringLiteral("2008|Стоянова|Велико-Търново| 5|1220 |18.5|123456.8|4|7|0|123456786")}));
}

TEST_F(Declr1Line, LineWithAnAmountThatIsNoNumberIsRefused)
{
  ImportTable table(db(), QStringLiteral("DravoBasic"));
  EXPECT_ANY_THROW(ParseDeclr1Line(QStringLiteral("3,,\"1\""), table)) << "an empty year";
  // Drops whatever the failed line left in the table's current row, so the next line starts from a
  // clean one.
  table.cancel();
  // The line is well formed up to its 36th field, the place of Brutno__vqzny, so the refusal comes
  // after many values have already been taken. Even then no row may be stored.
  EXPECT_ANY_THROW(ParseDeclr1Line(
      QStringLiteral("3,2001,\"1\",\"2\",0,\"А\",\"ИП\",,\"\",\"\",\"\",1,0,0,0,0,0,0,0,0,0,0,0,\"\",0,0,0,0,0,0.00,0.0,"
                     "0.0,0.00,0.0,0.0,abc"),
      table));
  table.cancel();
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"DravoBasic\"")).toInt(), 0);
}
