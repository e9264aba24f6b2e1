/*
 * Exercises TPril15Data by reading XML of versions 1, 2 and 3 into its fields and writing it back
 * as version 3. Most tests preset some fields, call ReadPril15Xml and then compare fields, which
 * shows both what was replaced and what was kept. Two helpers flatten the row table and the radio
 * flags into values that compare in one expectation. All tests run under the pinned clock, which
 * the default dates depend on.
 */
#include "Pril15Document.h"
#include "Pril15Fixture.h"
#include "QStringPrint.h"
#include "QorException.h"
#include "QorXmlNode.h"


namespace {

// Moves the table's own cursor from the first row to the end, so it takes a non-const reference
// and leaves the cursor past the last row.
QStringList rowTexts(TPril15Data& d)
{
  QStringList out;
  for (d.memWorkDayHours.first(); !d.memWorkDayHours.eof(); d.memWorkDayHours.next()) {
    QStringList cells;
    for (const QString& name : Pril15RowFields()) {
      const Field* f = d.memWorkDayHours.fieldByName(name);
      // A null field prints as "-", which keeps a missing value apart from 0 or an empty text: the
      // row without hours gives "11 2019 1 7 5 - 8".
      cells << (f->isNull() ? QStringLiteral("-") : f->asString());
    }
    out << cells.join(QLatin1Char(' '));
  }
  return out;
}

// The member order is a contract: radios() and the expected values in the reading table fill this
// struct by position. All members are bool, so a swapped pair would still compile.
struct Radios {
  bool egn, ln4, a_yes, a_no, b_yes, b_no, v_yes, v_no, r51, r52;
  bool operator==(const Radios&) const = default;
};
Radios radios(const TPril15Data& d)
{
  return {d.rbEGN, d.rbLN4, d.rb1a_yes, d.rb1a_no, d.rb1b_yes, d.rb1b_no, d.rb1v_yes, d.rb1v_no, d.rb51, d.rb52};
}
// Lets GoogleTest print a failed comparison readably, pair by pair. The flags of the "version 1
// codes" case come out as "00 00 10 01 01".
std::ostream& operator<<(std::ostream& o, const Radios& r)
{
  return o << r.egn << r.ln4 << ' ' << r.a_yes << r.a_no << ' ' << r.b_yes << r.b_no << ' ' << r.v_yes << r.v_no
           << ' ' << r.r51 << r.r52;
}

} // namespace

using Pril15Document = Pril15Test;

// A root without a Version attribute is read as version 1, and the root's name does not matter.
TEST_F(Pril15Document, RootPlaceholderReadsAsAnEmptyVersionOne)
{
  TPril15Data d;
  // A leftover value, preset so that the later check proves the reading clears it and not merely
  // that it started empty.
  d.editEIK = QStringLiteral("стара стойност");
  d.ReadPril15Xml(QStringLiteral("<root/>"));
  // The number is joined from series, year and number. Here series and number are empty and the
  // missing year counts as 2011, so only "2011" remains.
  EXPECT_EQ(d.editNo, QStringLiteral("2011"));
  EXPECT_EQ(radios(d), Radios{});
  EXPECT_TRUE(d.memWorkDayHours.isEmpty());
  for (const TPril15Date* p : {&d.dtpVhDate, &d.dtp1b, &d.dtp1v, &d.dtp2, &d.dtp3, &d.dtp51, &d.dtp52}) {
    // An absent date becomes the current day, which is why this needs the fixture's clock.
    EXPECT_EQ(p->date, QDate(2024, 6, 14));
    EXPECT_FALSE(p->checked);
  }
  EXPECT_EQ(d.dtpFromDate.date, QDate(2024, 6, 14));
  EXPECT_EQ(d.editEIK, QString());
  EXPECT_EQ(d.editVhNo, QString());
  EXPECT_EQ(d.editDlLiceFirstName, QString());
}

// Covers how the number is built and how the flags are decoded. Version 1 stores one code per
// item: 0 sets neither button, 1 the first and 2 the second, so b="1" v="2" gives b_yes and v_no.
// Version 3 stores a flag per button and accepts "True", "true", "TRUE" and "1". From version 3
// on, No is the whole number and Seria and Godina are ignored.
TEST_F(Pril15Document, ReadingTable)
{
  const struct {
    const char* what;
    QString xml;
    QString editNo;
    Radios radios;
  } cases[] = {
      {"version 2 number in three parts",
       QStringLiteral("<Prilojenie15 Version=\"2\"><BL Seria=\"Б\" Godina=\"2016\" No=\"0042\"/></Prilojenie15>"),
       QStringLiteral("Б20160042"),
       {}},
      {"version 2 without a year", QStringLiteral("<P Version=\"2\"><BL Seria=\"Е\" No=\"77\"/></P>"),
       QStringLiteral("Е201177"),
       {}},
      {"version 3 number whole",
       QStringLiteral("<P Version=\"3\"><BL No=\"Е20141234567\" Seria=\"Х\" Godina=\"1999\"/></P>"),
       QStringLiteral("Е20141234567"),
       {}},
      {"version 1 codes", QStringLiteral("<P><T1 a=\"0\" b=\"1\" v=\"2\"/><T6 VuznType=\"2\"/></P>"),
       QStringLiteral("2011"),
       {false, false, false, false, true, false, false, true, false, true}},
      {"version 1 code 2 of item a", QStringLiteral("<P Version=\"1\"><T1 a=\"2\"/></P>"), QStringLiteral("2011"),
       {false, false, false, true, false, false, false, false, false, false}},
      {"both of a pair true: the second wins",
       QStringLiteral("<P Version=\"3\"><BL rbEGN=\"True\" rbLN4=\"true\"/><T1 rb1a_yes=\"1\" rb1a_no=\"1\" "
                      "rb1b_yes=\"TRUE\"/><T5 Srednodnevno=\"True\" Srednochasovo=\"True\"/></P>"),
       QString(),
       {false, true, false, true, true, false, false, false, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new object for each case, so that no flag carries over from the previous one.
    TPril15Data d;
    d.ReadPril15Xml(c.xml);
    EXPECT_EQ(d.editNo, c.editNo);
    EXPECT_EQ(radios(d), c.radios);
  }
}

// The parts "Б", "2016" and "0042" are joined as text, which keeps the leading zeros, and must
// come back in No alone.
TEST_F(Pril15Document, VersionTwoIsWrittenBackAsVersionThreeWithTheWholeNumber)
{
  TPril15Data d;
  d.ReadPril15Xml(QStringLiteral("<Prilojenie15 Version=\"2\"><BL Seria=\"Б\" Godina=\"2016\" No=\"0042\" "
                                 "BrPril=\"3\"/></Prilojenie15>"));
  const auto root = QorXmlNode::parse(d.WritePril15Xml());
  // Stops the test here when the output does not parse, since the next lines dereference root.
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name(), QStringLiteral("Prilojenie15"));
  EXPECT_EQ(root->attribute(QStringLiteral("Version")), QStringLiteral("3"));
  const QorXmlNode* bl = root->firstChildElement(QStringLiteral("BL"));
  ASSERT_NE(bl, nullptr);
  EXPECT_EQ(bl->attribute(QStringLiteral("No")), QStringLiteral("Б20160042"));
  EXPECT_FALSE(bl->hasAttribute(QStringLiteral("Seria")));
  EXPECT_FALSE(bl->hasAttribute(QStringLiteral("Godina")));
  EXPECT_EQ(bl->attribute(QStringLiteral("BrPril")), QStringLiteral("3"));
  // Absent counters read as "1".
  EXPECT_EQ(bl->attribute(QStringLiteral("PorNomer")), QStringLiteral("1"));
}

// The document carries a number and an empty T4, so reading it as a known version would change the
// preset number or empty the preset row table.
TEST_F(Pril15Document, UnknownVersionLoadsNothingAndRaisesNothing)
{
  TPril15Data d;
  d.editNo = QStringLiteral("ЖЖ");
  d.rb51 = true;
  d.memWorkDayHours.append();
  d.memWorkDayHours.fieldByName(QStringLiteral("Mesec"))->setAsInteger(3);
  d.memWorkDayHours.post();
  EXPECT_NO_THROW(d.ReadPril15Xml(QStringLiteral("<Prilojenie15 Version=\"7\"><BL No=\"1\"/><T4/></Prilojenie15>")));
  EXPECT_EQ(d.editNo, QStringLiteral("ЖЖ"));
  EXPECT_TRUE(d.rb51);
  EXPECT_EQ(d.memWorkDayHours.recordCount(), 1);
}

// The first comparison ties the writer to the fixture's exact text; the second shows that reading
// the output again loses nothing. An unchecked date still keeps its day, as dtp1v does with
// 1.1.2020.
TEST_F(Pril15Document, VersionThreeWrittenReadAndWrittenGivesTheSameText)
{
  TPril15Data first;
  first.ReadPril15Xml(fullVersion3());
  const QString written = first.WritePril15Xml();
  EXPECT_EQ(written, fullVersion3());

  TPril15Data second;
  second.ReadPril15Xml(written);
  EXPECT_EQ(second.WritePril15Xml(), written);
  EXPECT_EQ(second.dtpVhDate, (TPril15Date{QDate(2019, 11, 7), true}));
  EXPECT_EQ(second.dtp1v, (TPril15Date{QDate(2020, 1, 1), false}));
  EXPECT_EQ(rowTexts(second), (QStringList{QStringLiteral("10 2019 28 31 4 32 8"),
                                           QStringLiteral("11 2019 1 7 5 - 8"), QStringLiteral("12 2019 2 3 2 16 8")}));
}

// In version 1 the incoming number and date stand in T9, the data of item 5 in T6 and the person's
// first name in DlLice Name. The two preset fields show what such a document leaves alone.
TEST_F(Pril15Document, VersionOneFieldsComeFromTheirOldPlaces)
{
  TPril15Data d;
  d.editBrPril = QStringLiteral("4");
  d.editDlLiceLastName = QStringLiteral("Стоянова");
  d.ReadPril15Xml(QStringLiteral("<P><BL Seria=\"Е\" Godina=\"2013\" No=\"55\" FromDate=\"%1\"/>"
                                 "<T6 Date=\"%2\" DateChecked=\"True\" ZapNo=\"12\" VuznType=\"1\" Vuzn=\"10\"/>"
                                 "<T9 No=\"вх1\" Date=\"%1\" DateChecked=\"1\"/><DlLice Name=\"Иван\"/></P>")
                      .arg(serial(2013, 3, 4), serial(2013, 4, 1)));
  EXPECT_EQ(d.editNo, QStringLiteral("Е201355"));
  EXPECT_EQ(d.dtpFromDate.date, QDate(2013, 3, 4));
  EXPECT_EQ(d.editVhNo, QStringLiteral("вх1"));
  EXPECT_EQ(d.dtpVhDate, (TPril15Date{QDate(2013, 3, 4), true}));
  EXPECT_EQ(d.dtp51, (TPril15Date{QDate(2013, 4, 1), true}));
  EXPECT_EQ(d.edit51, QStringLiteral("12"));
  EXPECT_TRUE(d.rb51);
  EXPECT_EQ(d.edit52, QStringLiteral("10"));
  EXPECT_EQ(d.editDlLiceFirstName, QStringLiteral("Иван"));
  // Fields version 1 does not carry keep what they held.
  EXPECT_EQ(d.editBrPril, QStringLiteral("4"));
  EXPECT_EQ(d.editDlLiceLastName, QStringLiteral("Стоянова"));
}

// Fields are filled while the document is being read and are not rolled back on an exception. The
// two flags of each case tell how far the reading got: a bad T1 date comes after the number but
// before item 2, while a bad row comes after both.
TEST_F(Pril15Document, AFaultStopsTheReadingWhereItStands)
{
  const struct {
    const char* what;
    QString xml;
    bool editNoRead;
    bool item2Read;
  } cases[] = {
      {"not XML", QStringLiteral("<Prilojenie15 Version=\"3\"><BL No=\"1\">"), false, false},
      {"version not a number", QStringLiteral("<P Version=\"x\"><BL No=\"1\"/></P>"), false, false},
      {"date not a number", QStringLiteral("<P Version=\"3\"><BL No=\"1\"/><T1 bDate=\"abc\"/></P>"), true, false},
      {"flag not a flag", QStringLiteral("<P Version=\"3\"><BL No=\"1\"/><T1 rb1a_yes=\"да\"/></P>"), true, false},
      {"row value not a number", QStringLiteral("<P Version=\"3\"><BL No=\"1\"/><T4><Row Mesec=\"x\"/></T4></P>"),
       true, true},
      {"version 1 code not a number", QStringLiteral("<P><BL Seria=\"А\" Godina=\"2\" No=\"3\"/><T1 a=\"б\"/></P>"),
       true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TPril15Data d;
    d.editNo = QStringLiteral("преди");
    // Differs from anything the cases can load. The row case has no T2, yet item 2 still counts as
    // read, because reading an absent date replaces this value too.
    d.dtp2 = {QDate(2001, 2, 3), true};
    d.editDlLiceFirstName = QStringLiteral("преди");
    EXPECT_THROW(d.ReadPril15Xml(c.xml), EQorException);
    EXPECT_EQ(d.editNo != QStringLiteral("преди"), c.editNoRead);
    // Values after the fault keep their old contents.
    EXPECT_EQ(d.dtp2 != (TPril15Date{QDate(2001, 2, 3), true}), c.item2Read);
    EXPECT_EQ(d.editDlLiceFirstName, QStringLiteral("преди"));
  }
}

// With Synchronizing set, a version 3 reading refreshes the rest of the form but leaves the user's
// counters and items 2, 3 and 5 as they are. Each preset differs from the fixture's value, so a
// kept field and a reloaded one cannot be confused.
TEST_F(Pril15Document, SynchronisingKeepsCountersAndItemsTwoThreeAndFive)
{
  TPril15Data d;
  d.ReadPril15Xml(fullVersion3());
  d.editBrPril = QStringLiteral("9");
  d.editPorNomer = QStringLiteral("8");
  d.dtp2 = {QDate(2024, 1, 2), false};
  d.dtp3 = {QDate(2024, 1, 3), true};
  d.dtp51 = {QDate(2024, 1, 5), false};
  d.edit51 = QStringLiteral("моя");
  d.rb51 = false;
  d.rb52 = true;
  d.edit52 = QStringLiteral("1,5");
  d.editNo = QStringLiteral("изтрий");
  d.editDlLicePosition = QStringLiteral("изтрий");
  // Emptied so that the count of 3 further down can only come from the second reading.
  d.memWorkDayHours.emptyTable();

  // The flag is read during the call, so it is set just before and reset right after it.
  d.Synchronizing = true;
  d.ReadPril15Xml(fullVersion3());
  d.Synchronizing = false;

  EXPECT_EQ(d.editBrPril, QStringLiteral("9"));
  EXPECT_EQ(d.editPorNomer, QStringLiteral("8"));
  EXPECT_EQ(d.dtp2, (TPril15Date{QDate(2024, 1, 2), false}));
  EXPECT_EQ(d.dtp3, (TPril15Date{QDate(2024, 1, 3), true}));
  EXPECT_EQ(d.dtp51, (TPril15Date{QDate(2024, 1, 5), false}));
  EXPECT_EQ(d.edit51, QStringLiteral("моя"));
  EXPECT_TRUE(d.rb52);
  EXPECT_EQ(d.edit52, QStringLiteral("1,5"));
  EXPECT_EQ(d.editNo, QStringLiteral("Ж20190000123"));
  EXPECT_EQ(d.editDlLicePosition, QStringLiteral("Главен счетоводител"));
  EXPECT_EQ(d.memWorkDayHours.recordCount(), 3);

  // A version 1 base replaces every field it carries, item 5 too.
  d.Synchronizing = true;
  d.ReadPril15Xml(QStringLiteral("<P><T6 ZapNo=\"стара\"/></P>"));
  d.Synchronizing = false;
  EXPECT_EQ(d.edit51, QStringLiteral("стара"));
  EXPECT_FALSE(d.dtp2.checked);
}

// Null fields are left out of the written row and not written as empty or 0, so the first row has
// just its two attributes. A child of T4 is taken as a row whatever its name: Item is read like
// Row and written back as Row.
TEST_F(Pril15Document, RowWithoutWorkHoursIsWrittenWithoutIt)
{
  TPril15Data d;
  d.ReadPril15Xml(QStringLiteral("<P Version=\"3\"><T4><Row Mesec=\"3\" Godina=\"2024\"/><Item DnRabVr=\"6\"/></T4></P>"));
  EXPECT_EQ(rowTexts(d), (QStringList{QStringLiteral("3 2024 - - - - -"), QStringLiteral("- - - - - - 6")}));
  const auto root = QorXmlNode::parse(d.WritePril15Xml());
  const QList<QorXmlNode*> rows = root->firstChildElement(QStringLiteral("T4"))->childElements();
  // Must hold before the rows are indexed, so a wrong count ends the test here.
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0]->name(), QStringLiteral("Row"));
  EXPECT_EQ(rows[0]->attributes().size(), 2);
  EXPECT_FALSE(rows[0]->hasAttribute(QStringLiteral("WorkHour")));
  EXPECT_EQ(rows[1]->name(), QStringLiteral("Row"));
  EXPECT_EQ(rows[1]->attribute(QStringLiteral("DnRabVr")), QStringLiteral("6"));
}
