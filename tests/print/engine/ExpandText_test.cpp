/*
 * Expands codes in an element's text and compares the result with the expected string. A field,
 * parameter or variable code gives way to its value, after which functions of the whole text and
 * the transliteration work on what those codes produced. The fixture fills one print context with
 * four sources (master, parameters, variables, templates), and a short-lived element reads them
 * through it. Later cases call FieldText directly, or point the context at a table of their own,
 * to show that a code prints what the field itself prints.
 */
#include "DataSetFormat.h"
#include "GlobalUNumbers.h"
#include "LumenoModule.h"
#include "PrintEngineFixture.h"
#include "PrintObj.h"
#include "QStringPrint.h"
#include "TextTemplates.h"

#include <gtest/gtest.h>

#include <limits>

namespace ExpandTextTest {

// The literals hold Cyrillic as UTF-8 bytes, so they are decoded explicitly instead of through the
// local 8-bit encoding.
QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// An element that only expands.
class Element : public TPrintObj {
public:
  using TPrintObj::TPrintObj;
  // Both ways of printing do nothing, so a case sees only what ExpandText did to the string.
  void PrintToReport() override {}
  void PrintToText(TTextTarget) override {}
};

// The context keeps plain addresses of the members below. The elements are local to a helper or a
// case, so they are gone before the data they point to.
class ExpandText : public ::testing::Test {
protected:
  void SetUp() override
  {
    master = PrintEngineFixture::MakeMaster();
    // The label differs from the field name on purpose: PN.Sum.PN must give "Сума", while P.Sum.P
    // gives 1234.5.
    params.addField(QStringLiteral("Sum"), FieldType::Float)->setDisplayLabel(S("Сума"));
    params.addField(QStringLiteral("Whole"), FieldType::Integer);
    params.open();
    params.append();
    params.field(0)->setAsFloat(1234.5);
    params.field(1)->setAsInteger(1);
    params.post();
    AddTextTemplateFields(templates);
    templates.open();
    // Key "М" has two rows, the second being the placeholder TP1TP, which the caller's last
    // argument replaces.
    LoadTextTemplates(templates, S("<TextTemplates Version=\"2\"><TextTemplate Name=\"Пол\"><NoKey/>"
                                   "<Key Name=\"М\"><Row Text=\"мъж\"/><Row Text=\"TP1TP\"/></Key>"
                                   "</TextTemplate></TextTemplates>"));
    variables.setValue(S("PageCount"), S("10"));
    // Stored with a capital letter and asked for as V.име.V, which shows that the lookup of
    // variables ignores case.
    variables.setValue(S("Име"), S("Иван"));
    context.master = master.get();
    context.params = &params;
    context.variables = &variables;
    context.templates = &templates;
  }
  QString expand(const QString& text, bool blanksOnly = false)
  {
    // ExpandText edits its argument in place, hence the copy. A new element for each call keeps
    // settings of one expansion from reaching the next.
    Element element(context);
    QString out = text;
    element.ExpandText(out, blanksOnly);
    return out;
  }
  std::unique_ptr<MemDataSet> master;
  MemDataSet params;
  MemDataSet templates;
  TPrintVariables variables;
  TPrintContext context;
};

TEST_F(ExpandText, CodesFieldsLabelsAndVariables)
{
  // An unknown field or an unclosed code stays as written, but an unknown variable gives nothing.
  // PageCount is 10, so /3 gives 3 with the remainder dropped, and a negative divisor leaves the
  // code alone. Runs of blanks shrink to one and vanish at the ends, while a blank written as
  // #lsp, in either case of letters, survives even at the start.
  const std::pair<const char*, const char*> cases[] = {
      {"гр.F.Town.F,", "гр.Пловдив,"},
      {"FN.Town.FN:", "Град:"},
      {"F.Rate.F%", "2.500%"},
      {"F.Nope.F", "F.Nope.F"},
      {"V.Липсва.V", ""},
      {"V.PageCount/3.V", "3"},
      {"V.PageCount/-2.V", "V.PageCount/-2.V"},
      {"     ", ""},
      {"  Брой:   F.count.F  бр. ", "Брой: 4 бр."},
      {"P.Sum.P лв. PN.Sum.PN", "1234.5 лв. Сума"},
      {"Здравей, V.име.V!", "Здравей, Иван!"},
      {"F.Town", "F.Town"},
      {"#lspF.Town.F#LSPот", " Пловдив от"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(expand(S(text)), S(expected)) << text;
}

TEST_F(ExpandText, AFirstPieceThatGivesNothingAndIsGluedLeavesNoBlank)
{
  // The variable does not exist. Glued to the next code, it also costs the blank before "град";
  // with a blank between the two codes, that blank stays at the front of the result.
  EXPECT_EQ(expand(S("V.Липсва.VF.Town.F град")), S("Пловдивград"));
  EXPECT_EQ(expand(S("V.Липсва.V F.Town.F")), S(" Пловдив"));
}

TEST_F(ExpandText, TemplateFunctionsOfTheWholeText)
{
  // The value is the field's printed text; blanks of the unit words are written #lsp.
  EXPECT_EQ(expand(S("InWords(F.Rate.F,'лв.#lsp','#lspст.',2,0,0)")),
            InWords(S("2.500"), S("лв. "), S(" ст."), 2, false));
  EXPECT_EQ(expand(S("InWords(P.Sum.P,'','',2,1,1)")), InWordsEN(S("1234.5"), QString(), QString(), true));
  // The line above compares two runs of the same conversion and would also pass if both gave
  // nothing, which this check rules out.
  EXPECT_FALSE(expand(S("InWords(P.Sum.P,'','',2,1,1)")).isEmpty());
  // Every argument takes its value, the integer-only switch too.
  EXPECT_EQ(expand(S("InWords(P.Sum.P,'лв.','ст.',2,P.Whole.P,0)")), InWords(S("1234.5"), S("лв."), S("ст."), 2, true));
  EXPECT_EQ(expand(S("InWords(5,'','',2,0,7)")), QString()) << "an unknown language gives nothing";
  // The two rows of the key come out joined by #np, with "х" in place of TP1TP.
  EXPECT_EQ(expand(S("TextTemplate('Пол','М','/','х')")), S("мъж #np х"));
  EXPECT_EQ(expand(S("FormatDate('12.05.2010','dd/mm/yyyy','.','yyyy/mm/dd','-')")), S("2010-05-12"));
  // February has no 31st day; the result is empty and does not roll over into March.
  EXPECT_EQ(expand(S("FormatDate('31.02.2010','dd/mm/yyyy','.','yyyy/mm/dd','-')")), QString());
  // The field code and #lsp inside the argument are expanded first, so the function receives
  // "Пловдив град".
  EXPECT_EQ(expand(S("CyrToLatin('F.Town.F#lspград')")), S("Plovdiv grad"));
}

TEST_F(ExpandText, WorkPlaceCallStaysWithoutAConnection)
{
  // The flag belongs to the whole process, so the case means something only while nothing has set
  // it.
  if (LumenoHaveConnection())
    GTEST_SKIP() << "another case of this process announced a connection";
  EXPECT_EQ(expand(S("GetWPForBlank('31','Date','DocDayNo')")), S("GetWPForBlank('31','Date','DocDayNo')"));
}

TEST_F(ExpandText, TransliterationAndStringFunctionsComeLast)
{
  Element element(context);
  // The field's value is transliterated, not its code, so expansion has to come before this step.
  // "жк" passes through both the function and the transliteration and ends as ZHK.
  element.textTransformType = 1;
  QString text = S("F.Town.F StrFunc_UpperCase(жк^|^)");
  element.ExpandText(text, false);
  EXPECT_EQ(text, S("Plovdiv ZHK"));
}

TEST_F(ExpandText, FieldTextFormatsNullsAsZeroAndBreaksLines)
{
  MemDataSet table;
  Field* date = table.addField(QStringLiteral("Date"), FieldType::Date);
  Field* plain = table.addField(QStringLiteral("Plain"), FieldType::Date);
  Field* amount = table.addField(QStringLiteral("Amount"), FieldType::Float);
  Field* note = table.addField(QStringLiteral("Note"), FieldType::WideMemo);
  date->displayFormat = QStringLiteral("dd.mm.yyyy");
  amount->displayFormat = QStringLiteral("0.00");
  table.open();
  table.append();
  // The other three fields are left unset in this row, which makes them the nulls checked below.
  note->setAsString(S("ред 1\r\nред 2"));
  table.post();
  // Day number 0 is 30.12.1899, so a null date with a display format prints that day, while a null
  // date without one prints nothing. A null amount follows its format in the same way and gives
  // 0.00.
  EXPECT_EQ(TPrintObj::FieldText(*date), S("30.12.1899"));
  EXPECT_EQ(TPrintObj::FieldText(*plain), QString());
  EXPECT_EQ(TPrintObj::FieldText(*amount), S("0.00"));
  EXPECT_EQ(TPrintObj::FieldText(*note), S("ред 1 #np ред 2"));
}

// A date and time prints as the data holds it, as the grid shows it: also a
// wall-clock time the local clock skips (the tests run in Europe/Sofia, whose
// clocks went from 03:00 to 04:00 on 29.03.2026) and one it passes twice.
TEST_F(ExpandText, FieldTextPrintsTheStoredDateAndTime)
{
  MemDataSet table;
  Field* moment = table.addField(QStringLiteral("Moment"), FieldType::DateTime);
  Field* day = table.addField(QStringLiteral("Day"), FieldType::Date);
  // In field formats nn stands for minutes and mm for the month. Qt writes the month as MM, which
  // is why the expected day below uses another pattern.
  moment->displayFormat = QStringLiteral("dd.mm.yyyy hh:nn");
  day->displayFormat = QStringLiteral("dd.mm.yyyy");
  table.open();
  const struct {
    QDate date;
    QTime time;
    const char* expected;
  } cases[] = {
      {QDate(2026, 3, 29), QTime(3, 30), "29.03.2026 03:30"},
      {QDate(2026, 3, 29), QTime(3, 0), "29.03.2026 03:00"},
      {QDate(2026, 10, 25), QTime(3, 30), "25.10.2026 03:30"},
      {QDate(2026, 1, 15), QTime(23, 59), "15.01.2026 23:59"},
  };
  for (const auto& c : cases) {
    table.append();
    // By its day number: a QDateTime of a skipped local time is not that time.
    const double days = double(QDate(1899, 12, 30).daysTo(c.date));
    // The whole part counts days from 30.12.1899 and the fraction is the share of the day: 03:30
    // is 12600000 ms, and divided by 86400000 that gives about 0.1458.
    moment->setAsDayNumber(days + c.time.msecsSinceStartOfDay() / 86400000.0);
    day->setAsDayNumber(days);
    table.post();
    EXPECT_EQ(TPrintObj::FieldText(*moment), S(c.expected));
    EXPECT_EQ(TPrintObj::FieldText(*moment), FieldDisplayText(*moment));
    EXPECT_EQ(TPrintObj::FieldText(*day), c.date.toString(QStringLiteral("dd.MM.yyyy")));
  }
}

TEST_F(ExpandText, ACodePrintsItsFieldsPrintedText)
{
  MemDataSet table;
  struct Column {
    const char* name;
    FieldType type;
    const char* expected[2]; // on the row of values, on the row of nulls
  };
  // The integer columns hold the lowest or highest value of their type, to show that no digit or
  // sign is lost. A zero prints "0" and a null prints nothing, unless a display format applies:
  // the null in Formatted gives "0000".
  const Column columns[] = {
      {"Small", FieldType::SmallInt, {"-32768", ""}},
      {"Word", FieldType::Word, {"65535", ""}},
      {"Int", FieldType::Integer, {"-2147483648", ""}},
      {"Large", FieldType::LargeInt, {"-9223372036854775808", ""}},
      {"Auto", FieldType::AutoInc, {"0", ""}},
      {"Formatted", FieldType::Integer, {"0012", "0000"}},
      {"Text", FieldType::WideString, {"А и Б", ""}},
      {"Memo", FieldType::WideMemo, {"ред 1 #np ред 2", ""}},
      {"Shown", FieldType::Integer, {"№7", "№"}},
  };
  for (const Column& c : columns)
    table.addField(S(c.name), c.type, c.type == FieldType::WideString ? 20 : 0);
  table.fieldByName(S("Formatted"))->displayFormat = S("0000");
  // The handler is called for a null field too, so it tests isNull itself: 7 gives "№7" and a null
  // gives just "№".
  table.fieldByName(S("Shown"))->onGetText = [](Field& field, QString& text, bool) {
    text = QStringLiteral("№") + (field.isNull() ? QString() : QString::number(field.asInteger()));
  };
  table.open();
  table.append();
  table.fieldByName(S("Small"))->setAsInteger(-32768);
  table.fieldByName(S("Word"))->setAsInteger(65535);
  table.fieldByName(S("Int"))->setAsInteger(std::numeric_limits<int>::min());
  table.fieldByName(S("Large"))->setAsInteger(std::numeric_limits<qint64>::min());
  table.fieldByName(S("Auto"))->setAsInteger(0);
  table.fieldByName(S("Formatted"))->setAsInteger(12);
  table.fieldByName(S("Text"))->setAsString(S("А и Б"));
  table.fieldByName(S("Memo"))->setAsString(S("ред 1\r\nред 2"));
  table.fieldByName(S("Shown"))->setAsInteger(7);
  table.post();
  // Posted without setting a value, so each column is null in this second row.
  table.append();
  table.post();
  // From here on F codes read this table instead of the fixture's master.
  context.master = &table;
  Element element(context);
  int row = 0;
  // The counter follows the order of appending: 0 is the row of values, 1 the row of nulls,
  // matching the index into expected.
  for (table.first(); !table.eof(); table.next(), ++row) {
    for (const Column& c : columns) {
      const QString code = S("F.") + S(c.name) + S(".F");
      // The brackets make an empty value visible: a null Small has to give exactly "<>".
      QString text = S("<") + code + S(">");
      element.ExpandText(text, false);
      EXPECT_EQ(text, S("<") + S(c.expected[row]) + S(">")) << c.name << " row " << row;
      EXPECT_EQ(TPrintObj::FieldText(*table.fieldByName(S(c.name))), S(c.expected[row])) << c.name << " row " << row;
    }
  }
}

TEST_F(ExpandText, CopiesListedOrEvery)
{
  Element element(context);
  // An empty list, or one without a number such as "а,б", means every copy. With "2,x" the number
  // still counts and the rest is ignored, so copy 2 prints and copy 1 does not.
  const std::tuple<const char*, int, bool> cases[] = {{"1,3", 1, true}, {"1,3", 2, false}, {"1,3", 3, true},
                                                      {"", 2, true},    {"а,б", 5, true},  {"2,x", 2, true},
                                                      {"2,x", 1, false}};
  for (const auto& [text, copy, expected] : cases) {
    // The same element is used throughout, so each call has to replace the earlier list. Were
    // "1,3" kept, the last case would find copy 1 listed.
    element.SetCopies(S(text));
    EXPECT_EQ(element.InCopy(copy), expected) << text << " copy " << copy;
  }
}

} // namespace ExpandTextTest
