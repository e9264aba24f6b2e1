/*
 * Checks the conversion between the XML document and the comma-separated record in both
 * directions. Pril15ToDravo turns a document into 93 fields, and DravoToPril15 reads a line in
 * which 22 leading fields come before those 93. Expected records are assembled by field number
 * with the Record helper, so a test names just the fields it cares about and the comparison still
 * covers the whole line. NextField, which cuts fields off the front of a line, is checked
 * separately. The last test runs both directions in a row and compares the data read from the two
 * documents.
 */
#include "BraskoExports.h"
#include "Pril15Document.h"
#include "Pril15Fixture.h"
#include "Pril15Record.h"
#include "QStringPrint.h"
#include "QorXmlNode.h"

namespace {

// A record built from the field table: 93 fields, the quoted ones holding
// two double quotes until set.
struct Record {
  QStringList fields;
  Record()
  {
    for (int n = 1; n <= 93; ++n) {
      // The fields 4, 85 and 91 to 93 hold quoted text. An unset one is still written as a pair of
      // quotes, while the other fields are left with nothing between their commas.
      fields << ((n == 4 || n == 85 || n >= 91) ? QStringLiteral("\"\"") : QString());
    }
  }
  Record& set(int n, const QString& value)
  {
    // Field numbers count from 1 as in the record, the list from 0. Returning the record lets the
    // calls be chained.
    fields[n - 1] = value;
    return *this;
  }
  Record& quoted(int n, const QString& value) { return set(n, QLatin1Char('"') + value + QLatin1Char('"')); }
  // A date takes three fields from n on, day, month and year, written without leading zeros: 5
  // March 2014 gives 5,3,2014.
  Record& date(int n, int d, int m, int y)
  {
    return set(n, QString::number(d)).set(n + 1, QString::number(m)).set(n + 2, QString::number(y));
  }
  Record& group(int k, const QStringList& values)
  {
    // Group k fills the seven fields from 26 + 7 * (k - 1): group 1 takes 26 to 32 and group 8
    // takes 75 to 81, just before the date at 82. The list must hold seven values, with an empty
    // string for a blank one.
    for (int i = 0; i < 7; ++i) {
      set(26 + 7 * (k - 1) + i, values[i]);
    }
    return *this;
  }
  QString text() const { return fields.join(QLatin1Char(',')); }
};

QString recordOf(const QString& xml)
{
  // The line starts with old content, so a conversion that appended to it, or did not write it,
  // would show up in the comparison.
  QString line = QStringLiteral("стар ред");
  EXPECT_TRUE(Pril15ToDravo(xml, line)) << xml.toStdString();
  return line;
}

// 22 leading fields of a benefit row line: EIK, EGN, its kind and the number where they belong.
QString leading(const QString& egn, const QString& kind, const QString& number)
{
  // The fields a test does not set hold their own number, "L1" to "L22". If the reader got out of
  // step, such a text would land in an attribute and name the field it came from.
  QStringList f;
  for (int n = 1; n <= 22; ++n) {
    f << QStringLiteral("L%1").arg(n);
  }
  f[0] = QStringLiteral("121000015");
  f[3] = egn;
  f[4] = kind;
  f[10] = number;
  return f.join(QLatin1Char(','));
}

// Converts the line, parses the result and checks the root. The document made from a record
// carries version 2, unlike the version 3 input in this file. The caller must keep the returned
// pointer for as long as it uses nodes of the tree, since the root owns them.
std::unique_ptr<QorXmlNode> documentOf(const QString& line)
{
  QString xml;
  EXPECT_TRUE(DravoToPril15(line, xml));
  auto root = QorXmlNode::parse(xml);
  EXPECT_TRUE(root);
  EXPECT_EQ(root->name(), QStringLiteral("Prilojenie15"));
  EXPECT_EQ(root->attribute(QStringLiteral("Version")), QStringLiteral("2"));
  return root;
}

QString attr(const QorXmlNode& root, const char* section, const char* name)
{
  const QorXmlNode* s = root.firstChildElement(QString::fromLatin1(section));
  // An absent section gives a marker text, not an empty one. Otherwise a check that expects an
  // empty attribute would also pass when the whole section is not there.
  return s ? s->attribute(QString::fromLatin1(name)) : QStringLiteral("<no section>");
}

bool radios_equal(const TPril15Data& a, const TPril15Data& b)
{
  // Both buttons of a yes/no pair are compared because a question can be unanswered, with neither
  // of them on. One flag alone would not tell "no" from "no answer".
  return a.rbEGN == b.rbEGN && a.rbLN4 == b.rbLN4 && a.rb1a_yes == b.rb1a_yes && a.rb1a_no == b.rb1a_no &&
         a.rb1b_yes == b.rb1b_yes && a.rb1b_no == b.rb1b_no && a.rb1v_yes == b.rb1v_yes && a.rb1v_no == b.rb1v_no &&
         a.rb51 == b.rb51 && a.rb52 == b.rb52;
}

} // namespace

using Pril15Record = Pril15Test;

TEST_F(Pril15Record, EmptyDocumentGivesTheEmptyRecord)
{
  // An empty text is accepted and gives a record without dates. That differs from "<root/>" in the
  // next test, where the dates of fields 1 and 5 are filled with today's date.
  const QString line = recordOf(QString());
  EXPECT_EQ(line, Record().text());
  EXPECT_EQ(line.count(QLatin1Char(',')), 92);
}

TEST_F(Pril15Record, RecordsBuiltFromTheFieldTable)
{
  // Nine rows are one more than the record has groups for. The expected record below fills groups
  // 1 to 8 and has no trace of month 9.
  QString nineRows;
  for (int k = 1; k <= 9; ++k) {
    nineRows += QStringLiteral("<Row Mesec=\"%1\" Godina=\"2024\" OtDen=\"1\" DoDen=\"2\" WorkDay=\"2\" WorkHour=\"16\" "
                               "DnRabVr=\"8\"/>")
                    .arg(k);
  }
  // These are the values of a document without data: 14 June 2024, the test's today, in both date
  // triples, and 99 in the fields 12 and 16 for questions with neither yes nor no chosen.
  Record nine = Record().date(1, 14, 6, 2024).date(5, 14, 6, 2024).set(12, QStringLiteral("99")).set(16, QStringLiteral("99"));
  for (int k = 1; k <= 8; ++k) {
    nine.group(k, {QString::number(k), QStringLiteral("2024"), QStringLiteral("1"), QStringLiteral("2"),
                   QStringLiteral("2"), QStringLiteral("16"), QStringLiteral("8")});
  }

  // The expected records show the coding: a yes gives 1 and a no gives 0 in the fields 12 and 16.
  // An unchecked date of item 1 b leaves 13 to 15 empty, yet the incoming date goes into 5 to 7
  // although its flag is False. A blank value inside a row keeps its place, as the hours of group
  // 2 show. The amount is copied as it stands, "45.50" as well as "3".
  const struct {
    const char* what;
    QString xml;
    QString record;
  } cases[] = {
      {"placeholder", QStringLiteral("<root/>"),
       Record().date(1, 14, 6, 2024).date(5, 14, 6, 2024).set(12, QStringLiteral("99")).set(16, QStringLiteral("99")).text()},
      {"nine rows give eight groups", QStringLiteral("<P><T4>") + nineRows + QStringLiteral("</T4></P>"), nine.text()},
      {"unchecked date of item 1 b",
       QStringLiteral("<P><BL FromDate=\"%1\" VhDate=\"%1\" VhDateChecked=\"False\"/><T1 bDateChecked=\"False\" "
                      "bDate=\"%1\" rb1b_yes=\"True\" rb1v_no=\"True\"/></P>")
           .arg(serial(2014, 3, 5)),
       Record().date(1, 5, 3, 2014).date(5, 5, 3, 2014).set(12, QStringLiteral("1")).set(16, QStringLiteral("0")).text()},
      {"complete version 3", fullVersion3(),
       Record()
           .date(1, 28, 10, 2019)
           .quoted(4, QStringLiteral("ВХ-77"))
           .date(5, 7, 11, 2019)
           .set(8, QStringLiteral("2"))
           .set(9, QStringLiteral("1"))
           .set(10, QStringLiteral("01"))
           .set(11, QStringLiteral("1"))
           .set(12, QStringLiteral("0"))
           .date(13, 1, 5, 2019)
           .set(16, QStringLiteral("99"))
           .date(20, 31, 12, 2019)
           .group(1, {"10", "2019", "28", "31", "4", "32", "8"})
           .group(2, {"11", "2019", "1", "7", "5", "", "8"})
           .group(3, {"12", "2019", "2", "3", "2", "16", "8"})
           .date(82, 20, 11, 2019)
           .quoted(85, QStringLiteral("З-15"))
           .date(86, 18, 11, 2019)
           .set(89, QStringLiteral("0"))
           .set(90, QStringLiteral("45.50"))
           .quoted(91, QStringLiteral("Мария"))
           .quoted(92, QStringLiteral("Петрова"))
           .quoted(93, QStringLiteral("Главен счетоводител"))
           .text()},
      {"hourly pay", QStringLiteral("<P><T5 Srednochasovo=\"True\" Vuzn=\"3\"/></P>"),
       Record().date(1, 14, 6, 2024).date(5, 14, 6, 2024).set(12, QStringLiteral("99")).set(16, QStringLiteral("99"))
           .set(89, QStringLiteral("1")).set(90, QStringLiteral("3")).text()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString line = recordOf(c.xml);
    EXPECT_EQ(line, c.record);
    EXPECT_EQ(line.count(QLatin1Char(',')), 92);
  }
}

TEST_F(Pril15Record, UnreadableDocumentGivesFalseAndNoHalfRecord)
{
  // The first two texts fail as XML, the third in its first section. The two "late" ones fail in
  // T5, when a converter working from front to back already has much of the record, and the result
  // must be empty all the same.
  const struct {
    const char* what;
    QString xml;
  } cases[] = {
      {"not XML", QStringLiteral("<P><BL>")},
      {"text only", QStringLiteral("ЕГН")},
      {"date of issue not a number", QStringLiteral("<P><BL FromDate=\"вчера\"/></P>")},
      {"late flag unreadable", QStringLiteral("<P><T5 Srednodnevno=\"може би\"/></P>")},
      {"late date unreadable", QStringLiteral("<P><T5 DateZapChecked=\"True\" DateZap=\"x\"/></P>")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Prefilled, so that the empty string expected below proves the converter clears the caller's
    // line on failure.
    QString line = QStringLiteral("стар ред");
    EXPECT_FALSE(Pril15ToDravo(c.xml, line));
    EXPECT_EQ(line, QString());
  }
}

TEST_F(Pril15Record, NextFieldTakesFieldsOffTheFront)
{
  // NextField returns the text up to the first comma without its surrounding quotes and shortens
  // the line by that piece and the comma. In the last case the piece before the comma is a quote
  // and one letter with no closing quote, and it comes back empty, while the rest keeps its stray
  // quote.
  const struct {
    QString line, field, rest;
  } cases[] = {
      {QStringLiteral("a,b,c"), QStringLiteral("a"), QStringLiteral("b,c")},
      {QStringLiteral(",b"), QString(), QStringLiteral("b")},
      {QStringLiteral("\"Иван\",b"), QStringLiteral("Иван"), QStringLiteral("b")},
      {QStringLiteral("\"\","), QString(), QString()},
      // The last field has no comma after it: it is the rest of the line.
      {QStringLiteral("Главен счетоводител"), QStringLiteral("Главен счетоводител"), QString()},
      {QStringLiteral("\"Главен\""), QStringLiteral("Главен"), QString()},
      {QString(), QString(), QString()},
      // A quoted value with a comma is split at the comma (the format does not escape).
      {QStringLiteral("\"а,б\",в"), QString(), QStringLiteral("б\",в")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    QString line = c.line;
    EXPECT_EQ(NextField(line), c.field);
    EXPECT_EQ(line, c.rest);
  }
}

TEST_F(Pril15Record, LeadingFieldsGiveIdentifierKindNumberAndEik)
{
  // The certificate number is split by position: one character of series, four of year, then the
  // remainder. "Ж2019000123" gives "Ж", "2019" and "000123", and the short "Ж20" gives the year
  // "20" and no number. Kind 0 sets the first flag, kind 1 the second, and an empty or other kind
  // sets neither.
  const struct {
    QString kind, number;
    const char *egn, *ln4, *seria, *godina, *no;
  } cases[] = {
      {QStringLiteral("0"), QStringLiteral("Ж2019000123"), "True", "False", "Ж", "2019", "000123"},
      {QStringLiteral("1"), QStringLiteral("Е20141234567"), "False", "True", "Е", "2014", "1234567"},
      {QString(), QStringLiteral("Ж20"), "False", "False", "Ж", "20", ""},
      {QStringLiteral("2"), QString(), "False", "False", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number.toStdString());
    const auto root = documentOf(leading(QStringLiteral("8001011234"), c.kind, c.number) + QLatin1Char(',') +
                                 Record().text());
    // The identifier goes into the same attribute whatever its kind is. Just the two flags tell
    // the kinds apart.
    EXPECT_EQ(attr(*root, "BL", "EGN"), QStringLiteral("8001011234"));
    EXPECT_EQ(attr(*root, "BL", "rbEGN"), QString::fromLatin1(c.egn));
    EXPECT_EQ(attr(*root, "BL", "rbLN4"), QString::fromLatin1(c.ln4));
    EXPECT_EQ(attr(*root, "BL", "Seria"), QString::fromUtf8(c.seria));
    EXPECT_EQ(attr(*root, "BL", "Godina"), QString::fromLatin1(c.godina));
    EXPECT_EQ(attr(*root, "BL", "No"), QString::fromLatin1(c.no));
    EXPECT_EQ(attr(*root, "DanniOt", "EIK"), QStringLiteral("121000015"));
  }
}

TEST_F(Pril15Record, InvalidDateIsLeftOutAndLaterFieldsStayInStep)
{
  // 30 February 2015, 31 February 2014 and a day "x" cannot be dates. Each still takes up its
  // three fields, so the fields 8, 9 and 16 that follow them must arrive in their own attributes.
  // The valid date at the front shows what a good one gives.
  const Record record = Record()
                            .date(1, 1, 2, 2015)
                            .quoted(4, QStringLiteral("вх"))
                            .date(5, 30, 2, 2015)
                            .set(8, QStringLiteral("2"))
                            .set(9, QStringLiteral("1"))
                            .date(13, 31, 2, 2014)
                            .set(16, QStringLiteral("1"))
                            .set(20, QStringLiteral("x"))
                            .set(21, QStringLiteral("3"))
                            .set(22, QStringLiteral("2015"));
  const auto root = documentOf(leading(QString(), QString(), QString()) + QLatin1Char(',') + record.text());
  const QorXmlNode* bl = root->firstChildElement(QStringLiteral("BL"));
  EXPECT_EQ(bl->attribute(QStringLiteral("FromDate")), serial(2015, 2, 1));
  // A date that cannot be built is not written, but its flag is, as False. A reader can then tell
  // an unchecked date from a document without the flag.
  EXPECT_FALSE(bl->hasAttribute(QStringLiteral("VhDate")));
  EXPECT_EQ(bl->attribute(QStringLiteral("VhDateChecked")), QStringLiteral("False"));
  EXPECT_EQ(bl->attribute(QStringLiteral("VhNo")), QStringLiteral("вх"));
  EXPECT_EQ(bl->attribute(QStringLiteral("BrPril")), QStringLiteral("2"));
  EXPECT_EQ(bl->attribute(QStringLiteral("PorNomer")), QStringLiteral("1"));
  const QorXmlNode* t1 = root->firstChildElement(QStringLiteral("T1"));
  EXPECT_FALSE(t1->hasAttribute(QStringLiteral("bDate")));
  EXPECT_EQ(t1->attribute(QStringLiteral("bDateChecked")), QStringLiteral("False"));
  EXPECT_EQ(t1->attribute(QStringLiteral("rb1v_yes")), QStringLiteral("True"));
  EXPECT_EQ(attr(*root, "T2", "DateChecked"), QStringLiteral("False"));
  // The attribute order of version 2.
  QStringList names;
  for (const auto& a : bl->attributes()) {
    names << a.first;
  }
  // VhDate does not appear in this list because its date was invalid here.
  EXPECT_EQ(names.join(QLatin1Char(' ')),
            QStringLiteral("EGN rbEGN rbLN4 No Godina Seria FromDate VhNo VhDateChecked BrPril PorNomer KodVO"));
}

TEST_F(Pril15Record, FilledGroupsBecomeRowsInOrderAndTheLastFieldNeedsNoComma)
{
  // One filled field is enough to make a group a row: group 2 has three and group 5 just its last.
  // The groups without a value leave no empty row behind. Field 93 ends the line, so its value has
  // to be found without a comma after it.
  const Record record = Record()
                            .group(2, {"3", "2015", "1", "", "", "", ""})
                            .group(5, {"", "", "", "", "", "", "8"})
                            .quoted(93, QStringLiteral("Главен счетоводител"));
  const auto root = documentOf(leading(QString(), QString(), QString()) + QLatin1Char(',') + record.text());
  const QList<QorXmlNode*> rows = root->firstChildElement(QStringLiteral("T4"))->childElements();
  ASSERT_EQ(rows.size(), 2);
  // The attributes are compared as a list, which checks their order and also that the blank fields
  // of the group give no attribute.
  EXPECT_EQ(rows[0]->attributes(),
            (QList<std::pair<QString, QString>>{{QStringLiteral("Mesec"), QStringLiteral("3")},
                                                {QStringLiteral("Godina"), QStringLiteral("2015")},
                                                {QStringLiteral("OtDen"), QStringLiteral("1")}}));
  EXPECT_EQ(rows[1]->attributes(),
            (QList<std::pair<QString, QString>>{{QStringLiteral("DnRabVr"), QStringLiteral("8")}}));
  EXPECT_EQ(attr(*root, "DlLice", "Position"), QStringLiteral("Главен счетоводител"));

  // A line that stops early: the missing fields read empty, dates unchecked.
  const auto shortLine = documentOf(QStringLiteral("121000015,,,8001011234,0"));
  EXPECT_EQ(attr(*shortLine, "BL", "VhDateChecked"), QStringLiteral("False"));
  EXPECT_EQ(attr(*shortLine, "DlLice", "Position"), QString());
  EXPECT_EQ(shortLine->firstChildElement(QStringLiteral("T4"))->childCount(), 0);
}

TEST_F(Pril15Record, VersionThreeToRecordAndBackKeepsWhatTheRecordCarries)
{
  const QString record = recordOf(fullVersion3());
  // The line is put together as the reader expects it: 22 leading fields, then the record. The
  // extra field at the end must not become part of field 93, which the comparison of
  // editDlLicePosition below checks.
  const QString line =
      leading(QStringLiteral("8001011234"), QStringLiteral("0"), QStringLiteral("Ж20190000123")) + QLatin1Char(',') +
      record + QStringLiteral(",HARVANE1");
  QString back;
  ASSERT_TRUE(DravoToPril15(line, back));

  TPril15Data before;
  // The two documents differ in version, 3 before and 2 after, so their texts cannot be compared.
  // Reading both into TPril15Data puts them into the same form.
  before.ReadPril15Xml(fullVersion3());
  TPril15Data after;
  after.ReadPril15Xml(back);

  // This number came back by way of the leading fields, split into series, year and number and
  // joined again on reading.
  EXPECT_EQ(after.editNo, before.editNo);
  EXPECT_EQ(after.dtpFromDate, before.dtpFromDate);
  EXPECT_EQ(after.editVhNo, before.editVhNo);
  EXPECT_EQ(after.dtpVhDate, before.dtpVhDate);
  EXPECT_EQ(after.editBrPril, before.editBrPril);
  EXPECT_EQ(after.editPorNomer, before.editPorNomer);
  EXPECT_EQ(after.rbEGN, before.rbEGN);
  EXPECT_EQ(after.rbLN4, before.rbLN4);
  EXPECT_EQ(after.editEGN, before.editEGN);
  EXPECT_EQ(after.editKodVO, before.editKodVO);
  EXPECT_EQ(after.editEIK, before.editEIK);
  EXPECT_TRUE(radios_equal(after, before));
  EXPECT_EQ(after.dtp1b, before.dtp1b);
  EXPECT_EQ(after.dtp2, before.dtp2);
  EXPECT_EQ(after.dtp51, before.dtp51);
  EXPECT_EQ(after.edit51, before.edit51);
  EXPECT_EQ(after.dtp52, before.dtp52);
  EXPECT_EQ(after.edit52, before.edit52);
  EXPECT_EQ(after.editDlLiceFirstName, before.editDlLiceFirstName);
  EXPECT_EQ(after.editDlLiceLastName, before.editDlLiceLastName);
  EXPECT_EQ(after.editDlLicePosition, before.editDlLicePosition);
  // Dates whose flag was off come back without a date (read as today, still off).
  EXPECT_EQ(after.dtp1v, (TPril15Date{QDate(2024, 6, 14), false}));
  EXPECT_EQ(after.dtp3, (TPril15Date{QDate(2024, 6, 14), false}));
  // The rows, compared through the record they give.
  EXPECT_EQ(recordOf(back), record);
}
