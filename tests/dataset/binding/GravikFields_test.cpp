// The Fields operation of the real libGravik.so, bound by name from the
// program folder as the report runner binds it (the test does not link it).
#include "DataSet.h"
#include "ExportFuncU.h"
#include "GlobalDBU.h"
#include "GlobalVariablesU.h"
#include "GravikExports.h"
#include "IndFormU.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "QorInd.h"
#include "TestSupport.h"
#include "dxfExplorer.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <gtest/gtest.h>

#include <cmath>

namespace GravikFieldsTest {

// Looks the export up afresh on each call. A failed lookup is only recorded with EXPECT, because
// gtest's fatal assertions cannot be used in a function that returns a value, so the result may be
// null and the caller has to check it.
FillDataSetBySettingsProc* fillProc()
{
  FillDataSetBySettingsProc* proc = nullptr;
  EXPECT_TRUE(FindDllFunction(QStringLiteral("Gravik.dll"), "FillDataSetBySettings", proc));
  return proc;
}

// Runs the bound operation once. A failed ASSERT here leaves only this helper, not the test that
// called it, so the test goes on with an untouched destination. Exceptions of the library pass
// straight through, which the EXPECT_THROW checks around fill() rely on.
void fill(DataSet& source, DataSet* params, const QString& settings, DataSet& dest, TQorInd* ind = nullptr,
          bool structureOnly = false)
{
  FillDataSetBySettingsProc* proc = fillProc();
  ASSERT_NE(proc, nullptr);
  proc(&source, params, settings, &dest, ind, structureOnly);
}

// The cells are QVariants so that QVariant() can stand for a null cell. The tests fill the members
// by position, so their order has to stay that of fields 0 to 3 in makeSource().
struct Row {
  QVariant client, price, qty, born;
};

// S: Client (text 40, "Клиент"), Price (float "0.00"), Qty (integer), Born (date).
void makeSource(MemDataSet& s, const QList<Row>& rows)
{
  s.addField(QStringLiteral("Client"), FieldType::String, 40)->setDisplayLabel(QStringLiteral("Клиент"));
  s.addField(QStringLiteral("Price"), FieldType::Float)->displayFormat = QStringLiteral("0.00");
  s.addField(QStringLiteral("Qty"), FieldType::Integer);
  s.addField(QStringLiteral("Born"), FieldType::Date);
  // The fields are all defined before the table is opened. With an empty list the table stays open
  // without rows, which the tests that need just the structure, or add their own rows, make use
  // of.
  s.open();
  for (const Row& r : rows) {
    s.append();
    s.field(0)->setValue(r.client);
    s.field(1)->setValue(r.price);
    s.field(2)->setValue(r.qty);
    s.field(3)->setValue(r.born);
    s.post();
  }
}

// The first row has every cell filled, the second has a null price and a null date, so that one
// run takes the formulas over both ordinary and null operands.
const QList<Row> twoRows = {
    {QStringLiteral("Алфа"), 2.75, 4, QDate(1990, 7, 3)},
    {QStringLiteral("Бета"), QVariant(), 1, QVariant()},
};

// P: Rate (float) = 0.2, Town (text) = "Русе".
void makeParams(MemDataSet& p)
{
  // One posted row is enough, since P.<name> in a formula reads a single value. The rate of 0.2
  // makes the factor (1 + P.Rate) equal 1.2.
  p.addField(QStringLiteral("Rate"), FieldType::Float);
  p.addField(QStringLiteral("Town"), FieldType::String, 30);
  p.open();
  p.append();
  p.field(0)->setAsFloat(0.2);
  p.field(1)->setAsString(QStringLiteral("Русе"));
  p.post();
}

// Kind 1 keeps a source field and Kind 2 calculates a new one, with the element's name as the
// field's name. As the expected tables show, Type 0 gives an integer, 1 a float, 5 a text and 6
// the row's number, which takes no formula. Price, Qty and Born are not listed, so the result
// lacks them, yet formulas may still read them from the source.
const QString settingsV2 = QStringLiteral(
    "<Fields OperationIdx=\"1\" DisplayName=\"Полета\" Version=\"2\">"
    "<Client Kind=\"1\"><Propertys DisplayLabel=\"Фирма\" DisplayWidth=\"40\" Size=\"60\"/></Client>"
    "<Gross Kind=\"2\" Type=\"1\" DisplayLabel=\"Бруто\">"
    "<Propertys DisplayLabel=\"Бруто\" DisplayWidth=\"12\" DisplayFormat=\"0.00\"/>"
    "<Formula><Line0 Text=\"F.Price * F.Qty * (1 + P.Rate)\"/></Formula></Gross>"
    "<No Kind=\"2\" Type=\"6\" DisplayLabel=\"№\"><Propertys DisplayLabel=\"№\" DisplayWidth=\"5\"/></No>"
    "<Where Kind=\"2\" Type=\"5\" DisplayLabel=\"Къде\"><Propertys DisplayLabel=\"Къде\"/>"
    "<Formula><Line0 Text=\"F.Client.F / P.Town.P\"/></Formula></Where>"
    "<Month Kind=\"2\" Type=\"0\" DisplayLabel=\"Месец\"><Propertys DisplayLabel=\"Месец\" DisplayWidth=\"3\"/>"
    "<Formula><Line0 Text=\"MM(F.Born)\"/></Formula></Month>"
    "</Fields>");

// The same settings in the older format: properties and formulas as text.
const QString settingsV1 = QStringLiteral(
    "<Fields OperationIdx=\"1\" DisplayName=\"Полета\">"
    "<Client Kind=\"1\"><Propertys>DisplayLabel=Фирма\r\nDisplayWidth=40\r\nSize=60</Propertys></Client>"
    "<Gross Kind=\"2\" Type=\"1\" DisplayLabel=\"Бруто\">"
    "<Propertys>DisplayLabel=Бруто\r\nDisplayWidth=12\r\nDisplayFormat=0.00</Propertys>"
    "<Formula>F.Price * F.Qty * (1 + P.Rate)</Formula></Gross>"
    "<No Kind=\"2\" Type=\"6\" DisplayLabel=\"№\"><Propertys>DisplayLabel=№\r\nDisplayWidth=5</Propertys></No>"
    "<Where Kind=\"2\" Type=\"5\" DisplayLabel=\"Къде\"><Propertys>DisplayLabel=Къде</Propertys>"
    "<Formula>F.Client.F / P.Town.P</Formula></Where>"
    "<Month Kind=\"2\" Type=\"0\" DisplayLabel=\"Месец\"><Propertys>DisplayLabel=Месец\r\nDisplayWidth=3</Propertys>"
    "<Formula>MM(F.Born)</Formula></Month>"
    "</Fields>");

// Every field (name, type, label, size, width, format) and every row as text.
QStringList dump(DataSet& d)
{
  // Structure and rows go into one list, so a single comparison of two dumps covers both, and a
  // difference in either shows up in the same failure message.
  QStringList out;
  for (int i = 0; i < d.fieldCount(); ++i) {
    const Field* f = d.field(i);
    out << QStringLiteral("%1 %2 \"%3\" size %4 width %5 format \"%6\"")
               .arg(f->fieldName(), f->typeName(), f->displayLabel())
               .arg(f->size())
               .arg(f->displayWidth())
               .arg(f->displayFormat);
  }
  // A closed table has a structure but no rows to read, so the field lines are all there is.
  if (!d.active())
    return out;
  for (int r = 0; r < d.recordCount(); ++r) {
    // A null cell is spelled out as "null"; as a bare display text it could not be told from an
    // empty string.
    QStringList cells;
    for (int i = 0; i < d.fieldCount(); ++i)
      cells << (d.valueAt(r, d.field(i)).isNull() ? QStringLiteral("null") : d.displayTextAt(r, d.field(i)));
    out << cells.join(QStringLiteral(" | "));
  }
  return out;
}

// A calculated element of type and formula (Version 2).
QString calcElement(const QString& name, int type, const QString& formula)
{
  // The name is used as the tag as well as the label, so it must be a valid XML element name. The
  // formula is escaped because it stands inside a quoted attribute, and it is put in last so that
  // a percent sign followed by a digit in it is not taken for a placeholder by a later arg().
  return QStringLiteral("<%1 Kind=\"2\" Type=\"%2\" DisplayLabel=\"%1\"><Propertys DisplayLabel=\"%1\"/>"
                        "<Formula><Line0 Text=\"%3\"/></Formula></%1>")
      .arg(name)
      .arg(type)
      .arg(formula.toHtmlEscaped());
}

QString fieldsOf(const QString& children)
{
  // The children go in as they are, so they must already be well-formed. Version 2 matches the
  // form calcElement() writes: properties as attributes and the formula in Line elements.
  return QStringLiteral("<Fields OperationIdx=\"1\" Version=\"2\">%1</Fields>").arg(children);
}

TEST(GravikFields, TheExportsResolveByNameInTheProgramFolder)
{
  // The binding is asked for a name ending in .dll, which has to turn into lib<name>.so beside the
  // test program.
  EXPECT_EQ(LibraryFilePath(QStringLiteral("Gravik.dll")),
            QCoreApplication::applicationDirPath() + QStringLiteral("/libGravik.so"));
  EXPECT_NE(fillProc(), nullptr);
  DataSetFieldsSettingsProc* dialog = nullptr;
  ASSERT_TRUE(FindDllFunction(QStringLiteral("Gravik.dll"), "DataSetFieldsSettings", dialog));
  // A characteristics kind that is no number fails before the dialog opens;
  // the error reaches the caller through the binding.
  MemDataSet s;
  makeSource(s, {});
  QString settings = settingsV2;
  EXPECT_THROW(dialog(&s, nullptr, settings, QStringLiteral("FieldsAddCharacteristicsType=два")), EConvertError);
  // The dialog gets a local copy of the shared constant, and a failed call must leave that text
  // exactly as it was.
  EXPECT_EQ(settings, settingsV2);
}

TEST(GravikFields, KeptAndCalculatedFieldsInListOrder)
{
  MemDataSet s, p, d;
  makeSource(s, twoRows);
  makeParams(p);
  fill(s, &p, settingsV2, d);
  // Client takes size 60 from its properties, not the source's 40, while Where names neither size
  // nor width and gets 100 and 50. In the first row Gross is 2.75 * 4 * 1.2 = 13.20 and Month is
  // 7, from 3 July.
  const QStringList expected = {
      QStringLiteral("Client TStringField \"Фирма\" size 60 width 40 format \"\""),
      QStringLiteral("Gross TFloatField \"Бруто\" size 0 width 12 format \"0.00\""),
      QStringLiteral("No TIntegerField \"№\" size 0 width 5 format \"\""),
      QStringLiteral("Where TWideStringField \"Къде\" size 100 width 50 format \"\""),
      QStringLiteral("Month TIntegerField \"Месец\" size 0 width 3 format \"\""),
      QStringLiteral("Алфа | 13.20 | 1 | Алфа / Русе | 7"),
      // A null price counts 0, a null date is day 0 (30.12.1899).
      QStringLiteral("Бета | 0.00 | 2 | Бета / Русе | 12"),
  };
  EXPECT_EQ(dump(d), expected);
  // The dump holds only the text rounded to two decimals, so the stored value is checked
  // separately at full precision.
  EXPECT_DOUBLE_EQ(d.valueAt(0, d.field(1)).toDouble(), 2.75 * 4 * 1.2);
}

TEST(GravikFields, VersionOneGivesTheSameTable)
{
  // Each run has its own source, parameters and destination, so nothing left by the first run can
  // make the second look alike.
  MemDataSet s1, p1, d1, s2, p2, d2;
  makeSource(s1, twoRows);
  makeParams(p1);
  fill(s1, &p1, settingsV2, d1);
  makeSource(s2, twoRows);
  makeParams(p2);
  fill(s2, &p2, settingsV1, d2);
  EXPECT_EQ(dump(d2), dump(d1));
  // Two dumps without any rows would also be equal, so the number of rows is checked as well.
  EXPECT_EQ(d2.recordCount(), 2);
}

TEST(GravikFields, ClashingMissingAndIncompleteEntries)
{
  MemDataSet s, p, d;
  makeSource(s, twoRows);
  makeParams(p);
  // In quiet mode the operation's message ends up in QuietProcessingMessage. Both are globals: the
  // text is cleared first so that only this run's message is compared, and the flag is switched
  // off again right after the run for the tests that follow.
  QuietProcessing = true;
  QuietProcessingMessage.clear();
  const QString settings = fieldsOf(
      // No Size and no DisplayWidth: 100 and 50.
      QStringLiteral("<Client Kind=\"1\"><Propertys DisplayLabel=\"Фирма\"/></Client>") +
      // The source lacks it: dropped without a word.
      QStringLiteral("<Missing Kind=\"1\"><Propertys DisplayLabel=\"Няма\"/></Missing>") +
      // Without Propertys, of an unknown kind, of an unknown type: skipped.
      QStringLiteral("<Price Kind=\"1\"/>") + QStringLiteral("<Odd Kind=\"3\"><Propertys/></Odd>") +
      calcElement(QStringLiteral("Seven"), 7, QStringLiteral("1")) +
      calcElement(QStringLiteral("Minus"), -1, QStringLiteral("1")) +
      // A calculated name a source field has (any case): the message, skipped.
      calcElement(QStringLiteral("qty"), 0, QStringLiteral("1")) +
      calcElement(QStringLiteral("Twice"), 0, QStringLiteral("F.Qty * 2")));
  fill(s, &p, settings, d);
  QuietProcessing = false;
  // The text is compared whole, so it also shows that none of the other dropped entries added a
  // message of its own.
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Съшествува поле с физическо име \"qty\"!"));
  // Of the eight entries only two survive, and in the order of the list. Twice still reads Qty,
  // although that field was not kept: 4 * 2 = 8 and 1 * 2 = 2.
  EXPECT_EQ(d.fieldNames(), QStringList({QStringLiteral("Client"), QStringLiteral("Twice")}));
  EXPECT_EQ(d.field(0)->size(), 100);
  EXPECT_EQ(d.field(0)->displayWidth(), 50);
  EXPECT_EQ(d.field(1)->displayWidth(), 50);
  ASSERT_EQ(d.recordCount(), 2);
  EXPECT_EQ(d.valueAt(0, d.field(1)).toInt(), 8);
  EXPECT_EQ(d.valueAt(1, d.field(1)).toInt(), 2);
}

TEST(GravikFields, EmptyOtherOrMalformedSettings)
{
  // A null text, a text of blanks and the well-formed settings of another operation all give a
  // destination without fields and raise no error, unlike the broken XML further down.
  for (const QString& settings : {QString(), QStringLiteral("  "), QStringLiteral("<GroupBy><Client Kind=\"1\"/></GroupBy>")}) {
    MemDataSet s, d;
    makeSource(s, twoRows);
    fill(s, nullptr, settings, d);
    EXPECT_EQ(d.fieldCount(), 0) << settings.toStdString();
  }
  MemDataSet s, d;
  makeSource(s, twoRows);
  EXPECT_THROW(fill(s, nullptr, QStringLiteral("<Fields><Client Kind=\"1\">"), d), EQorException);
  EXPECT_EQ(d.fieldCount(), 0);
}

TEST(GravikFields, StructureOnlyGivesEveryFieldNoRowsAndAClosedDestination)
{
  MemDataSet s, p, d;
  makeSource(s, twoRows);
  makeParams(p);
  fill(s, &p, settingsV2, d, nullptr, true);
  EXPECT_EQ(d.fieldNames(), QStringList({QStringLiteral("Client"), QStringLiteral("Gross"), QStringLiteral("No"),
                                         QStringLiteral("Where"), QStringLiteral("Month")}));
  // The fields are there but the destination is not opened, so a caller must not try to read rows
  // after such a run.
  EXPECT_FALSE(d.active());
}

TEST(GravikFields, AStopAtTheSecondRowKeepsTwoRowsWithoutError)
{
  MemDataSet s, d;
  // Only the structure is taken from makeSource(); the loop sets Qty alone, to 1 through 5, so the
  // value in a result row tells which source row it came from.
  makeSource(s, {});
  for (int i = 1; i <= 5; ++i) {
    s.append();
    s.field(2)->setAsInteger(i);
    s.post();
  }
  TQorInd ind;
  QuietProcessing = true; // no window
  ind.Start(QStringLiteral("Полета"), QString(), 0, 100, false);
  // The stop button is pressed while the second row is in hand.
  s.events.afterScroll = [&ind](DataSet& ds) {
    if (ds.recNo() == 2)
      ind.StopProcess();
  };
  fill(s, nullptr, fieldsOf(QStringLiteral("<Qty Kind=\"1\"><Propertys/></Qty>") +
                            calcElement(QStringLiteral("N"), 6, QString())),
       d, &ind);
  ind.Stop();
  QuietProcessing = false;
  // The stop takes effect after the row in hand is finished, so the second row is kept whole, with
  // Qty 2 and number 2, and the destination is not left in the middle of an edit.
  ASSERT_EQ(d.recordCount(), 2);
  EXPECT_EQ(d.valueAt(1, d.field(0)).toInt(), 2);
  EXPECT_EQ(d.valueAt(1, d.field(1)).toInt(), 2);
  EXPECT_EQ(d.state(), DataSetState::Browse);

  // Without an indicator the scan runs to the end.
  MemDataSet d2;
  // The handler is taken off first, so the second run over the same source scans it without
  // touching the stopped indicator.
  s.events.afterScroll = nullptr;
  fill(s, nullptr, fieldsOf(QStringLiteral("<Qty Kind=\"1\"><Propertys/></Qty>")), d2);
  EXPECT_EQ(d2.recordCount(), 5);
}

TEST(GravikFields, DivisionByZeroReachesTheCallerAndEarlierRowsStay)
{
  MemDataSet s, d;
  // The first row gives 3.0 / 2 = 1.5, the second divides by zero, and the third could be
  // calculated but must never be reached.
  makeSource(s, {{QStringLiteral("А"), 3.0, 2, QVariant()}, {QStringLiteral("Б"), 1.0, 0, QVariant()},
                 {QStringLiteral("В"), 1.0, 1, QVariant()}});
  EXPECT_THROW(fill(s, nullptr, fieldsOf(calcElement(QStringLiteral("Unit"), 1, QStringLiteral("F.Price / F.Qty"))),
                    d),
               EFormulaZeroDivide);
  ASSERT_EQ(d.recordCount(), 1);
  EXPECT_DOUBLE_EQ(d.valueAt(0, d.field(0)).toDouble(), 1.5);
  // The row being built when the error came is neither kept nor left open: one record remains and
  // the destination is back in Browse.
  EXPECT_EQ(d.state(), DataSetState::Browse);
}

TEST(GravikFields, NumericFormulaWordsAndFunctions)
{
  MemDataSet s, p;
  makeSource(s, {{QStringLiteral("12.5"), -2.5, 3, QDate(2024, 2, 29)}});
  // Fields are added while the table is closed. After the reopening all six cells are written
  // again, so the row does not depend on what the reopening kept.
  s.close();
  s.addField(QStringLiteral("Flag"), FieldType::Boolean);
  s.addField(QStringLiteral("Name"), FieldType::String, 10);
  s.open();
  s.edit();
  s.field(0)->setAsString(QStringLiteral("12.5"));
  s.field(1)->setAsFloat(-2.5);
  s.field(2)->setAsInteger(3);
  s.field(3)->setAsDateTime(QDateTime(QDate(2024, 2, 29), QTime()));
  s.field(4)->setAsBoolean(true);
  s.field(5)->setAsString(QStringLiteral("абв"));
  s.post();
  makeParams(p);
  struct Case {
    int type;
    const char* formula;
    QVariant expected;
  };
  // Some results worked out: Round(-2.5) is -3; 29 + 2 * 100 + 2024 * 10000 is 20240229; the day
  // after 29 February 2024 is 1 March; 3 * 0.2 * 10 is 6; and with x set to 4, x * F.Qty is 4 * 3
  // = 12.
  const Case cases[] = {
      {1, "F.Client * 2", 25.0},         // a text read as a number
      {1, "F.Name + 1", 1.0},            // a text that is no number counts 0
      {1, "F.Nowhere * 2 + P.Nowhere", 0.0}, // missing fields count 0
      {0, "Round(F.Price)", -3},         // halves away from zero
      {1, "Abs(F.Price)", 2.5},
      {0, "DD(F.Born) + MM(F.Born) * 100 + YY(F.Born) * 10000", 20240229},
      {0, "YY(99999999)", 0},            // not a date
      {2, "F.Born + 1", QDate(2024, 3, 1)},
      {0, "F.Qty * P.Rate * 10", 6},
      {1, "", QVariant()},               // an empty formula leaves the value null
      {0, "x := 4 Result := x * F.Qty", 12},
  };
  for (const Case& c : cases) {
    MemDataSet d;
    fill(s, &p, fieldsOf(calcElement(QStringLiteral("V"), c.type, QString::fromUtf8(c.formula))), d);
    ASSERT_EQ(d.recordCount(), 1) << c.formula;
    QVariant v = d.valueAt(0, d.field(0));
    // A date field's value is reduced to its date, to compare with the QDate expected. An invalid
    // value is left alone, so a missing result still fails as such.
    if (c.type == 2 && v.isValid())
      v = v.toDateTime().date();
    EXPECT_EQ(v, c.expected) << c.formula;
  }
  // A Boolean's text "True" is no number.
  MemDataSet d;
  // Unlike the text in Name, which counts as 0, the Boolean raises an error that reaches the
  // caller.
  EXPECT_THROW(fill(s, &p, fieldsOf(calcElement(QStringLiteral("V"), 1, QStringLiteral("F.Flag + 1"))), d),
               EQorException);
}

TEST(GravikFields, TextFormulas)
{
  MemDataSet s, p;
  makeSource(s, {{QStringLiteral("Алфа"), 2.0, 1, QVariant()}});
  p.addField(QStringLiteral("Note"), FieldType::String, 10);
  p.addField(QStringLiteral("Count"), FieldType::Integer);
  p.addField(QStringLiteral("Day"), FieldType::Date);
  p.addField(QStringLiteral("At"), FieldType::Time);
  p.open();
  // The row is posted without setting a cell, so every parameter is null. In a text formula a null
  // text then gives nothing, a null integer 0, a null date 30.12.1899 and a null time 00:00:00.
  p.append();
  p.post();
  struct Case {
    const char* formula;
    const char* expected;
  };
  // In the first case the blanks after the last placeholder are dropped, but the one before the
  // empty note stays, so the formula is trimmed and not the result. A field that does not exist
  // gives its bare name, and a placeholder without its closing .F is left as written.
  const Case cases[] = {
      {"F.Client.F - P.Note.P   ", "Алфа - "},
      {"P.Count.P/P.Day.P/P.At.P", "0/30.12.1899/00:00:00"},
      {"F.Client.F, F.Client.F; F.Nobody.F", "Алфа, Алфа; Nobody"},
      {"F.Qty.F F.unclosed", "1 F.unclosed"},
      // The text a replacement puts in is not searched again.
      {"P.Note.P F.Client.F", " Алфа"},
  };
  for (const Case& c : cases) {
    MemDataSet d;
    fill(s, &p, fieldsOf(calcElement(QStringLiteral("T"), 5, QString::fromUtf8(c.formula))), d);
    EXPECT_EQ(d.valueAt(0, d.field(0)).toString(), QString::fromUtf8(c.expected)) << c.formula;
  }
  // A source text that looks like a source placeholder is not replaced again.
  MemDataSet s2, d2;
  // Searching the inserted text again would turn it into the quantity, 1, instead of the expected
  // F.Qty.F.
  makeSource(s2, {{QStringLiteral("F.Qty.F"), 1.0, 1, QVariant()}});
  fill(s2, &p, fieldsOf(calcElement(QStringLiteral("T"), 5, QStringLiteral("F.Client.F"))), d2);
  EXPECT_EQ(d2.valueAt(0, d2.field(0)).toString(), QStringLiteral("F.Qty.F"));
}

TEST(GravikFields, NowReadsTheServerDateOncePerRun)
{
  MemDataSet s, d;
  makeSource(s, twoRows);
  const QString name = QStringLiteral("gravik-now-%1").arg(QCoreApplication::applicationPid());
  {
    // Qt wants no QSqlDatabase copies left when a connection is removed. The inner block ends the
    // life of db, and the copy in PackAdoConnection is replaced by an empty one before that, so
    // removeDatabase() can follow.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.open());
    PackAdoConnection = db;
    fill(s, nullptr, fieldsOf(calcElement(QStringLiteral("Today"), 2, QStringLiteral("Now(1)")) +
                              calcElement(QStringLiteral("Part"), 1, QStringLiteral("Now(2)"))),
         d);
    PackAdoConnection = QSqlDatabase();
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  ASSERT_EQ(d.recordCount(), 2);
  const QDate today = QDate::currentDate();
  const QDate first = d.valueAt(0, d.field(0)).toDateTime().date();
  EXPECT_EQ(d.valueAt(1, d.field(0)).toDateTime().date(), first);
  // One day of difference is allowed, since midnight may pass between the run and this reading, or
  // the database may use another time zone. The date must still be the same in both rows.
  EXPECT_LE(std::abs(first.daysTo(today)), 1);
  const double part = d.valueAt(0, d.field(1)).toDouble();
  // Now(2) gives the time as a fraction of a day, so it lies from 0 up to but not including 1.
  EXPECT_TRUE(part >= 0 && part < 1) << part;

  // Without a connection the query fails: 0.
  TestSupport::QtWarningsAllowed allowed;
  MemDataSet d2;
  // PackAdoConnection was emptied above, so the query cannot run; the formula then yields 0 and
  // the run does not fail.
  fill(s, nullptr, fieldsOf(calcElement(QStringLiteral("Stamp"), 1, QStringLiteral("Now(0)"))), d2);
  EXPECT_EQ(d2.valueAt(0, d2.field(0)).toDouble(), 0.0);
}

} // namespace GravikFieldsTest
