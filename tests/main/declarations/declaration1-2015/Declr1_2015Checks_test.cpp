/*
 * Feeds rows with known faults to CheckDeclr12015Row and compares the messages it gives, in their
 * order, with the expected ones. A table of named cases drives one parameterized test: the fixture
 * opens the code lists, defines the fields and opens an in-memory row set, addRow() posts a row,
 * and the check judges the row that is then current. Further tests cover what the table leaves
 * out: how an item points at its row and column, that the check leaves the row as it was, the
 * employer number, and the labels, formats and look-ups of the fields.
 */
#include "Declr1_2015Checks.h"

#include "Declr12015Record.h"
#include "MemDataSet.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Values = std::vector<std::pair<const char*, QVariant>>;

// A 2016 row that passes every rule.
const Values kValidRow = {
    {"ID", 7},        {"Status", 0}, {"ExportNo", 0}, {"F1", 3},   {"F2", 2016},    {"F4", "7501010010"}, {"F5", 0},
    {"F6", "ИВАНОВ"}, {"F7", "ИП"},  {"F8", 1},       {"F20", 22}, {"F36", 1000.0}, {"F37", 10.0},        {"F56", 0}};

// One named row and the complete list of messages it must give; an empty list means the row
// passes. name becomes part of the test's name, so it has to be unique and made of letters, digits
// and underscores, as googletest demands.
struct CheckCase {
  const char* name;
  // When false, the row starts with nothing but what values sets, so the rules on required fields
  // speak too.
  bool fromValidRow;
  Values values; // applied after the valid row (a null QVariant clears)
  QStringList expected;
};

// The messages are Cyrillic, so they are read as UTF-8; the ASCII field names go through
// fromLatin1 instead.
QString s(const char* text)
{
  return QString::fromUtf8(text);
}

// Returns the table by reference; it is built on the first call and serves both the parameterized
// test and the size test. Because a case states its whole result, a change to kValidRow can alter
// many expectations at once. Its EGN, for instance, ends in the right check digit: the weighted
// sum of 7501010010 is 14 + 20 + 5 + 9 + 6 = 54, 54 mod 11 is 10, and 10 counts as 0. WrongEgn
// ends in 1 and fails.
const std::vector<CheckCase>& cases()
{
  // The cases on F19 hang together with the days in F20 = 22. In 2016 the code has five digits: in
  // "12288" the 22 after the first digit matches the days, and the last 8 gives 22 * 8 = 176
  // hours, so F25 = 176 passes and 150 does not. In 2017 four digits are asked for, and in 2019
  // the 24 of "2488" needs 22 days plus DniNeplOtpOsigStaj = 2. Other cases sit at a limit: 100.01
  // exceeds 10% of 1000.0 in 2018 but passes in 2019, and 1e16 has 17 digits where 15 fit.
  static const std::vector<CheckCase> list = {
      {"ValidRowPasses", true, {}, {}},
      {"OnlyMonthAndYearFilled",
       false,
       {{"F1", 3}, {"F2", 2016}},
       {s("Полето ЕГН/ ЛНЧ / Служебен номер от НАП(5) е задължително!"),
        s("Полето Код за ЕГН/ ЛНЧ / Служебен номер от НАП(5.1) е задължително!"),
        s("Полето Фамилия (6) е задължително!"), s("Полето Инициали (7) е задължително!"),
        s("Полето Вид осигурен (12) е задължително!"), s("Полето Корекция (1) е задължително!")}},
      {"ZeroCodesCountAsFilled",
       false,
       {{"F1", 3}, {"F2", 2016}, {"F5", 0}, {"F56", 0}},
       {s("Полето ЕГН/ ЛНЧ / Служебен номер от НАП(5) е задължително!"), s("Полето Фамилия (6) е задължително!"),
        s("Полето Инициали (7) е задължително!"), s("Полето Вид осигурен (12) е задължително!")}},
      {"Kind85WithGrossPay",
       true,
       {{"F8", 85}, {"F37", QVariant()}},
       {s("За Вид осигурен 85 полето Брутно възн. (21) не се попълва!")}},
      {"Kind28NeedsSocialGrossAndBase",
       true,
       {{"F8", 28}, {"F36", QVariant()}, {"F37", QVariant()}},
       {s("За Вид осигурен 28 полето Социални (19) е задължително!"),
        s("За Вид осигурен 28 полето Брутно възн. (21) е задължително!"),
        s("За Вид осигурен 28 полето НО Основа (27) е задължително!")}},
      {"SocialIn2018IsForbidden",
       true,
       {{"F2", 2018}, {"F33", 5.0}},
       {s("От 2017г. полето Социални (19) не се попълва!")}},
      {"FundFieldAlwaysForbidden", true, {{"F49", 1.0}, {"F48", 100.0}}, {s("Полето %ФГВРС (30) не се попълва!")}},
      {"TerminationCodeForbiddenForListD",
       true,
       {{"F2", 2017}, {"F8", 12}, {"KodPrekOsig", 2}, {"F10", 15}},
       {s("За Вид осигурен 09, 12, 13, 14, 18, 19, 22, 25, 27, 28, 72, 86, 87, 90, 91, 94, 96, 97 полето Код за "
          "прекр. на осиг. (15.1) не се попълва!")}},
      {"CyrillicSurnameWithHyphenPasses", true, {{"F6", "Иванова-Петрова"}}, {}},
      {"LatinSurnameReportsFirstLetter",
       true,
       {{"F6", "ivanov"}},
       {s("Полето Фамилия (6) съдържа забранен символ: \"I\"!")}},
      {"InitialsOneLetter", true, {{"F7", "И"}}, {s("Полето Инициали (7) трябва да съдържа точно 2 символа!")}},
      {"ActivityCodeWithLetter",
       true,
       {{"F28", "12А4"}},
       {s("Полето Код НКИД (12.2) съдържа забранен символ: \"А\"!")}},
      {"NegativeDays", true, {{"F20", -1}}, {s("Полето ОД (16.1) трябва да съдържа положителна стойност!")}},
      {"ForeignerNumberTooShort",
       true,
       {{"F5", 2}, {"F4", "123"}},
       {s("Полето ЕГН/ ЛНЧ / Служебен номер от НАП(5) трябва да съдържа 10 символа!")}},
      {"WrongEgn",
       true,
       {{"F4", "7501010011"}},
       {s("Полето ЕГН/ ЛНЧ / Служебен номер от НАП(5) не е попълнено коректно!")}},
      {"PensionRatesWithoutGrossPay2017",
       true,
       {{"F2", 2017}, {"F36", QVariant()}, {"F37", QVariant()}, {"F43", 5.0}},
       {s("Когато сумата на полетата: %ПДЗПО Р (25 а), %ДЗПО Р (26 а), %ДЗПО РС (26 б) различна от 0, трябва "
          "стойността на полето Брутно възн. (21) да е различна от 0!")}},
      {"PensionRatesWithoutGrossPay2016",
       true,
       {{"F36", QVariant()}, {"F37", QVariant()}, {"F43", 5.0}},
       {s("Когато сумата на полетата: %ПДЗПО Р (25 а), %ДЗПО Р (26 а), %ДЗПО РС (26 б) различна от 0, трябва "
          "сумата на полетата: Социални (19), Брутно възн. (21) да е различна от 0!")}},
      {"HealthBaseWithoutRate",
       true,
       {{"F32", 10.0}},
       {s("Когато стойността на полето ЗОВБ Р (18) е различна от 0, трябва стойността на полето Доход, върху който се "
          "дължат здравноосигурителни вноски за лицата по чл.40 ал.1, т.5 от ЗЗО (17) да е различна от 0!")}},
      {"StartDay31InFebruary", true, {{"F1", 2}, {"F9", 31}}, {s("Полето З1 (14.1) не е попълнено коректно!")}},
      {"StopDay31InFebruary", true, {{"F1", 2}, {"F10", 31}}, {s("Полето П1 (15.1) не е попълнено коректно!")}},
      {"SecondStartEqualsFirstStop",
       true,
       {{"F9", 1}, {"F10", 10}, {"F11", 10}},
       {s("Полето П1 (15.1) не трябва да е по-голямо или равно на полето З2 (14.2)!")}},
      {"EqualStartAndStopOfOnePairPass", true, {{"F9", 1}, {"F10", 10}, {"F11", 11}, {"F12", 11}}, {}},
      {"StopBeforeStart",
       true,
       {{"F9", 10}, {"F10", 5}},
       {s("Полето З1 (14.1) не трябва да е по-голямо от полето П1 (15.1) !")}},
      {"SecondStartWithoutFirstStop",
       true,
       {{"F9", 1}, {"F11", 12}},
       {s("Полето З2 (14.2) не трябва да е попълнено!")}},
      {"ServiceOf2016Passes", true, {{"F19", "12288"}}, {}},
      {"HoursMatchService", true, {{"F19", "12288"}, {"F25", 176}}, {}},
      {"HoursDoNotMatchService",
       true,
       {{"F19", "12288"}, {"F25", 150}},
       {s("Полето Отработени часове (16.7) намалено с Часове ИТ (16.8) трябва да е равно на произведението на дните за "
          "осигуряване със стойността на 5-та позиция на полето ДСтаж!")}},
      {"ServiceHoursZero", true, {{"F19", "12208"}}, {s("Позиции 4 и 5, на полето ДСтаж, трябва да са между 1 и 8!")}},
      {"ServiceDaysDoNotAddUp",
       true,
       {{"F19", "12188"}},
       {s("Позиции 2 и 3, на полето ДСтаж, трябва да съответстват на сумата от полетата от 16.1 до 16.4 и 16.А!")}},
      {"ServiceFirstPosition", true, {{"F19", "22288"}}, {s("Позиция 1, на полето ДСтаж, трябва да е 0 или 1!")}},
      {"ServiceOfFiveIn2017", true, {{"F2", 2017}, {"F19", "12288"}}, {s("Полето ДСтаж трябва да съдържа 4 символа!")}},
      {"ServiceIn2019CountsUnpaidLeave",
       true,
       {{"F2", 2019}, {"F19", "2488"}},
       {s("Позиции 1 и 2, на полето ДСтаж, трябва да съответстват на сумата от полетата от 16.1 до 16.5 и 16.А!")}},
      {"ServiceIn2019WithUnpaidLeave", true, {{"F2", 2019}, {"F19", "2488"}, {"DniNeplOtpOsigStaj", 2}}, {}},
      {"ServiceForKind85",
       true,
       {{"F8", 85}, {"F36", QVariant()}, {"F37", QVariant()}, {"F19", "12288"}},
       {s("За Вид осигурен - 85 и 90, полето ДСтаж не се попълва!")}},
      {"VoluntaryPensionOverTenPercent2018",
       true,
       {{"F2", 2018}, {"F50", 1000.0}, {"F52", 100.01}},
       {s("Полето Доброволно пенс. осиг. (32) може да е до 10% от стойността на полето Облагаем доход по ЗДДФЛ (31)! "
          "(ст. 100)")}},
      {"VoluntaryPensionOverTenPercent2019Passes", true, {{"F2", 2019}, {"F50", 1000.0}, {"F52", 100.01}}, {}},
      {"YearBefore2015", true, {{"F2", 2014}}, {s("Полето Година (3) трябва да е по-голямо от 2014")}},
      {"Kind11", true, {{"F8", 11}}, {s("Код за вид осигурен 11 е невалиден")}},
      {"Kind16SummedTimeBelowTen",
       true,
       {{"F8", 16}, {"F30", 7}},
       {s("Некоректна стойност в поле Код за сумирано изчисляване на работното време (13)")}},
      {"Kind16SummedTimeRising",
       true,
       {{"F8", 16}, {"F30", 34}},
       {s("Некоректна стойност в поле Код за сумирано изчисляване на работното време (13)")}},
      {"Kind16SummedTimeEqualDigits",
       true,
       {{"F8", 16}, {"F30", 33}, {"F9", 1}},
       {s("Некоректна стойност в поле Вид осигурен (12)")}},
      {"TerminationWithoutStop",
       true,
       {{"F2", 2017}, {"KodPrekOsig", 1}},
       {s("Некоректна стойност в поле Код за прекр. на осиг. (15.1) - осигуряването не е прекратено")}},
      {"TerminationWithStop", true, {{"F2", 2017}, {"KodPrekOsig", 1}, {"F10", 15}}, {}},
      {"AmountWiderThanItsField",
       true,
       {{"F40", 1e16}},
       {s("Сумата 10000000000000000.00 не се побира в полето (до 15 цифри преди точката, 2 след нея)")}},
  };
  return list;
}

// Holds the code lists and the row set, new for each test. It is a TestWithParam, yet the TEST_F
// tests below use it as well; those have no parameter, so GetParam() must not be called from
// SetUp() or addRow().
class Declr12015Check : public ::testing::TestWithParam<CheckCase> {
protected:
  void SetUp() override
  {
    lists.open();
    // The look-up fields are defined only because the pointer is not null. The lists are open by
    // now, and the row set is still closed.
    Declr12015::DefineFields(rows, &lists);
    rows.open();
  }
  // Adds one row and leaves it current for the check; a second call adds a second row after the
  // first.
  void addRow(const CheckCase& c)
  {
    rows.append();
    if (c.fromValidRow) {
      for (const auto& [name, value] : kValidRow) {
        rows.fieldByName(QString::fromLatin1(name))->setValue(value);
      }
    }
    // Comes after the valid row so that a case's value wins over the one from kValidRow.
    for (const auto& [name, value] : c.values) {
      rows.fieldByName(QString::fromLatin1(name))->setValue(value);
    }
    // Ends the edit, so the check starts from a posted row; JudgesWithoutChangingTheRow relies on
    // this when it expects the Browse state afterwards.
    rows.post();
  }
  // Declared before rows and so destroyed after it, because DefineFields gives rows a pointer to
  // the lists.
  Declr12015::CodeLists lists;
  MemDataSet rows;
};

TEST_P(Declr12015Check, GivesTheMessagesOfTheRules)
{
  addRow(GetParam());
  DeclrErrorList errors;
  CheckDeclr12015Row(rows, errors);
  // Only the texts are compared here; id, field, location and label are looked at in
  // ItemAddressesRowAndLookupColumn.
  QStringList messages;
  for (const DeclrErrorItem& e : errors) {
    messages << e.message;
  }
  // Comparing whole lists makes a missing, an extra or a reordered message fail alike.
  EXPECT_EQ(messages, GetParam().expected);
}

// The lambda names each test after its case, so a failure shows as, say,
// Rules/Declr12015Check.GivesTheMessagesOfTheRules/WrongEgn.
INSTANTIATE_TEST_SUITE_P(Rules, Declr12015Check, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Fails when the table shrinks to 30 cases or fewer; the parameterized test alone would not notice
// lost cases.
TEST(Declr12015CheckTable, IsNotEmpty)
{
  EXPECT_GT(cases().size(), 30u);
}

// The second row fills the same fields as OnlyMonthAndYearFilled and so gives six findings as
// well, but it has an ID of 12 and a row before it. The item must carry that ID and the row number
// 2.
TEST_F(Declr12015Check, ItemAddressesRowAndLookupColumn)
{
  addRow({"first", true, {}, {}});
  addRow({"second", false, {{"ID", 12}, {"F1", 3}, {"F2", 2016}}, {}});
  DeclrErrorList errors;
  CheckDeclr12015Row(rows, errors);
  // Stops here on a different count, since errors[0] and errors[1] are read next.
  ASSERT_EQ(errors.size(), 6);
  const DeclrErrorItem& code = errors[1];
  EXPECT_EQ(code.id, 12);
  // A missing code is reported on the look-up column F5L, not on F5 where the value is stored,
  // while the missing number in errors[0] names F4 itself.
  EXPECT_EQ(code.fieldName, QStringLiteral("F5L"));
  EXPECT_EQ(code.location, QStringLiteral("Ред No2"));
  EXPECT_EQ(code.label, s("Код за ЕГН/ ЛНЧ / Служебен номер от НАП(5.1)"));
  EXPECT_EQ(errors[0].fieldName, QStringLiteral("F4"));
}

// The check reports the first letter of "ivanov" as a capital "I", yet the field must keep its
// small letters and the row must not be left in an edit state.
TEST_F(Declr12015Check, JudgesWithoutChangingTheRow)
{
  addRow({"row", true, {{"F6", "ivanov"}, {"F19", "12208"}}, {}});
  const QString before = rows.fieldByName(QStringLiteral("F6"))->asString();
  DeclrErrorList errors;
  CheckDeclr12015Row(rows, errors);
  // One finding is for the Latin letter in F6, the other for the 0 in the fourth position of F19.
  EXPECT_EQ(errors.size(), 2);
  EXPECT_EQ(rows.fieldByName(QStringLiteral("F6"))->asString(), before);
  EXPECT_EQ(rows.state(), DataSetState::Browse);
}

TEST(Declr12015Employer, WrongBulstatIsTheEmployerItem)
{
  DeclrErrorList errors;
  // The ninth digit checks the first eight: 1*1 + 2*2 and so on up to 8*8 is 204, and 204 mod 11
  // is 6, so the number ending in 6 is accepted and the one ending in 9 is not. A good number
  // returns true and adds no item.
  EXPECT_TRUE(CheckDeclr12015Employer(QStringLiteral("123456786"), errors));
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_FALSE(CheckDeclr12015Employer(QStringLiteral("123456789"), errors));
  ASSERT_EQ(errors.size(), 1);
  // This item belongs to no row, so it carries a fixed id and an empty field name.
  EXPECT_EQ(errors[0].id, kEmployerErrorId);
  EXPECT_EQ(errors[0].location, s("Служебни данни"));
  EXPECT_EQ(errors[0].message, s("Некоректен БУЛСТАТ"));
  EXPECT_TRUE(errors[0].fieldName.isEmpty());
}

TEST(Declr12015Record, FieldsCarryTheirLabelsFormatsAndLookupTexts)
{
  // The text of a code in a reference list, as the list itself gives it.
  const auto textOf = [](void (*filler)(CodeList&), int code) {
    CodeList list;
    filler(list);
    for (const CodeListRow& row : list) {
      if (row.code.toInt() == code) {
        return row.text;
      }
    }
    return QString();
  };
  // The label of a visible field must be the same on the field and from Declr12015::Label(); for a
  // hidden one, such as ID, Label() returns the name itself.
  struct FieldCase {
    const char* name;
    bool visible;
    const char* label;
    const char* format;
  };
  const FieldCase cases[] = {
      {"ID", false, "", ""},
      {"KodPrekOsig", false, "", ""},
      {"F1", true, "Месец (2)", ""},
      {"F4", true, "ЕГН/ ЛНЧ / Служебен номер от НАП(5)", ""},
      {"F36", true, "Брутно възн. (21)", "0.00"},
      {"F54", true, "Нетно възнаграждение (34)", "0.00"},
      {"F5L", true, "Код за ЕГН/ ЛНЧ / Служебен номер от НАП(5.1)", ""},
      {"KodPrekOsigL", true, "Код за прекр. на осиг. (15.1)", ""},
  };
  Declr12015::CodeLists lists;
  lists.open();
  MemDataSet rows;
  Declr12015::DefineFields(rows, &lists);
  rows.open();
  for (const FieldCase& c : cases) {
    const Field* f = rows.fieldByName(QString::fromLatin1(c.name));
    // f is dereferenced below, so a missing field has to end the test.
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(f->visible, c.visible) << c.name;
    if (c.visible) {
      EXPECT_EQ(f->displayLabel(), QString::fromUtf8(c.label)) << c.name;
      EXPECT_EQ(Declr12015::Label(QString::fromLatin1(c.name)), QString::fromUtf8(c.label)) << c.name;
    } else {
      EXPECT_EQ(Declr12015::Label(QString::fromLatin1(c.name)), QString::fromLatin1(c.name)) << c.name;
    }
    EXPECT_EQ(f->displayFormat, QString::fromLatin1(c.format)) << c.name;
  }
  EXPECT_EQ(rows.fieldByName(QStringLiteral("KodPrekOsigL"))->displayWidth(), 30);
  EXPECT_EQ(rows.fieldByName(QStringLiteral("F4"))->displayWidth(), 13);
  // Each look-up shows the text its own list gives the stored code.
  rows.append();
  // These three codes must stay equal to the ones in lookups below.
  rows.fieldByName(QStringLiteral("F5"))->setAsInteger(2);
  rows.fieldByName(QStringLiteral("F56"))->setAsInteger(8);
  rows.fieldByName(QStringLiteral("KodPrekOsig"))->setAsInteger(1);
  rows.post();
  const struct {
    const char* lookup;
    void (*filler)(CodeList&);
    int code;
  } lookups[] = {{"F5L", &FillEgnLnchKinds, 2}, {"F56L", &FillCorrectionCodes018, 8}, {"KodPrekOsigL", &FillArt54bKinds, 1}};
  for (const auto& l : lookups) {
    const QString expected = textOf(l.filler, l.code);
    // textOf() gives an empty string for a code its list lacks, and a look-up that finds nothing
    // could then match it; this line rules that out.
    EXPECT_FALSE(expected.isEmpty()) << l.lookup;
    EXPECT_EQ(rows.fieldByName(QString::fromLatin1(l.lookup))->asString(), expected) << l.lookup;
  }
  // Without the lists there are no look-up fields.
  MemDataSet bare;
  Declr12015::DefineFields(bare, nullptr);
  // The plain fields are defined even so.
  EXPECT_NE(bare.findField(QStringLiteral("F36")), nullptr);
  EXPECT_EQ(bare.findField(QStringLiteral("F5L")), nullptr);
  lists.close();
}

} // namespace
