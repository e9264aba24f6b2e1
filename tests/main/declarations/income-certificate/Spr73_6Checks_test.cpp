/*
 * Checks the rules for the certificate's persons, income rows and header on plain value maps, with
 * no database or window. Each parameterised case starts from a set of values that passes every
 * rule, overwrites a few of them, and compares the complete list of findings, so an additional
 * finding fails a case just as an absent one does. Because of that, a case that changes one amount
 * often has to change a second one to keep the other rules satisfied. Separate tests cover what
 * the flattened findings leave out, namely place, label and IDs, and the letters allowed in names.
 */
#include "Spr73_6Checks.h"

#include <gtest/gtest.h>

namespace Spr73_6ChecksTest {

// A valid personal number and BULSTAT; a main-employer person with one income
// row that passes every rule.
const QString kEgn = QStringLiteral("7501010010");
// The last digit is the control digit: the first eight digits times 1 to 8 add up to 204, and 204
// mod 11 is 6. Cases that need a wrong BULSTAT change only this digit.
const QString kBulstat = QStringLiteral("123456786");

// The amounts agree with one another: no reliefs, so the base after reliefs equals the base of
// 2400, and the tax is 10 per cent of it, 240. Changing one of them alone can break a rule that
// the case is not about.
Spr73_6Values goodPerson()
{
  return {{QStringLiteral("ID"), 7},
          {QStringLiteral("FlagChange"), 0},
          {QStringLiteral("FirstName"), QStringLiteral("Иван")},
          {QStringLiteral("MiddleName"), QStringLiteral("Петров")},
          {QStringLiteral("LastName"), QStringLiteral("Стоянов-Иванов")},
          {QStringLiteral("FlagEGN"), 0},
          {QStringLiteral("IdentNo"), kEgn},
          {QStringLiteral("IsMainEmployer"), 1},
          {QStringLiteral("TaxBase251"), 2400.0},
          {QStringLiteral("TaxBase49"), 2400.0},
          {QStringLiteral("TaxBase491"), 2400.0},
          {QStringLiteral("Tax"), 240.0},
          {QStringLiteral("Diff18"), 0.0}};
}

// Income and advance tax match the person's base and tax, which fits the difference of 0.0 in
// Diff18.
Spr73_6Values goodIncome()
{
  return {{QStringLiteral("ID"), 70},
          {QStringLiteral("IncomeCode"), QStringLiteral("101")},
          {QStringLiteral("EmployerEIK"), kBulstat},
          {QStringLiteral("EmployerName"), QStringLiteral("Алфа ООД")},
          {QStringLiteral("Income"), 2400.0},
          {QStringLiteral("AdvanceTax"), 240.0}};
}

// Flattens the findings to text in the order they were added, so comparing with a list pins the
// order as well as the wording. Location, label and IDs are dropped here.
QStringList findings(const DeclrErrorList& errors)
{
  QStringList out;
  for (const DeclrErrorItem& e : errors) {
    out << e.fieldName + QStringLiteral(": ") + e.message;
  }
  return out;
}

// One row of the table below. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores and must be unique in the suite.
struct PersonCase {
  const char* name;
  Spr73_6Values person; // changes to the good person
  Spr73_6Values income; // changes to the good income row
  QStringList expected; // "Field: message"; empty: no finding
};

class PersonRules : public ::testing::TestWithParam<PersonCase> {};

TEST_P(PersonRules, GiveTheirFindings)
{
  Spr73_6Values person = goodPerson();
  // Inserting a whole map replaces the values of keys already there. A case clears a field by
  // giving it an empty QVariant; the key stays in the map.
  person.insert(GetParam().person);
  Spr73_6Values income = goodIncome();
  income.insert(GetParam().income);
  DeclrErrorList errors;
  // The flag says the identifier is not a duplicate. The submitter is 123456780, which has a wrong
  // control digit on purpose: if the transform_is_submitter case also ran the BULSTAT rules, a
  // second finding would show up.
  CheckSpr73_6Person(person, {income}, false, kBulstat.left(8) + QLatin1Char('0'), errors);
  EXPECT_EQ(findings(errors), GetParam().expected);
}

// The limit in the text is worked out from the base: 10 per cent of 2400.00 is 240.00.
const QString kLimit10 =
    QStringLiteral("TaxReductionIns: Не може да превишава 240.00 (10 на сто от сумата в поле Годишна данъчна основа)!");
// Expected when base, reliefs and base after reliefs do not add up. With reliefs of 30 + 20 the
// result is 2400 - 50 = 2350 and passes; with 30 + 19.98 it would be 2350.02, and the stored 2350
// is reported.
const QString kA2 = QStringLiteral("TaxBase491: Не може да се различава от стойността в поле Годишна данъчна основа "
                                   "минус сборът от сумите в полета от 8 до 16 (Данъчни облекчения)");

// The ins_ cases lower TaxBase491 by the relief, 2400 - 240.02 = 2159.98, so that only the 10 per
// cent limit can fail. The children_limit case does the same with 600.01 and 1799.99. In
// refund_over_diff the difference is -10 and the refund 10.5, so the refund is held against the
// amount without its sign. In not_main_employer a relief of 500 passes although 10 per cent is
// 240, while 2400 - 500 = 1900 still satisfies the base rule. An identifier of eight characters
// gives two findings, since the number check does not end the length check.
INSTANTIATE_TEST_SUITE_P(
    Spr73_6, PersonRules,
    ::testing::Values(
        PersonCase{"good", {}, {}, {}},
        // The relief of 240.009 is within the tolerance of the 10 per cent limit; 240.02 is not.
        PersonCase{"ins_within",
                   {{QStringLiteral("TaxReductionIns"), 240.009}, {QStringLiteral("TaxBase491"), 2159.991}},
                   {},
                   {}},
        PersonCase{"ins_over",
                   {{QStringLiteral("TaxReductionIns"), 240.02}, {QStringLiteral("TaxBase491"), 2159.98}},
                   {},
                   {kLimit10}},
        // The base after reliefs must equal the base minus the reliefs.
        PersonCase{"a2_equal",
                   {{QStringLiteral("TaxBase491"), 2350.0},
                    {QStringLiteral("TaxReductionRetire"), 30.0},
                    {QStringLiteral("TaxReductionChildren"), 20.0}},
                   {},
                   {}},
        PersonCase{"a2_off",
                   {{QStringLiteral("TaxBase491"), 2350.0},
                    {QStringLiteral("TaxReductionRetire"), 30.0},
                    {QStringLiteral("TaxReductionChildren"), 19.98}},
                   {},
                   {kA2}},
        PersonCase{"income_code", {}, {{QStringLiteral("IncomeCode"), QStringLiteral("104")}},
                   {QStringLiteral("IncomeCode: Допустими стойности: 101, 102, 103!")}},
        PersonCase{"income_code_missing", {}, {{QStringLiteral("IncomeCode"), QVariant()}},
                   {QStringLiteral("IncomeCode: Задължително поле!")}},
        PersonCase{"employer_length", {}, {{QStringLiteral("EmployerEIK"), QStringLiteral("12345678901")}},
                   {QStringLiteral("EmployerEIK: Некоректна дължина! Допустима дължина на полето 9 - 10 символа.")}},
        PersonCase{"employer_bulstat", {}, {{QStringLiteral("EmployerEIK"), QStringLiteral("123456789")}},
                   {QStringLiteral("EmployerEIK: Некоректен БУЛСТАТ!")}},
        // Equal to the submitter: only the equality finding, not the BULSTAT rules.
        PersonCase{"transform_is_submitter", {}, {{QStringLiteral("EIKTransfrom"), QStringLiteral("123456780")}},
                   {QStringLiteral("EIKTransfrom: Идентификаторът не може да бъде равен на идентификатора, посочен в "
                                   "поле подател на справката!")}},
        PersonCase{"transform_other", {}, {{QStringLiteral("EIKTransfrom"), QStringLiteral("12345")}},
                   {QStringLiteral("EIKTransfrom: Некоректна дължина! Допустима дължина на полето 9 - 10 символа.")}},
        PersonCase{"negative_income", {}, {{QStringLiteral("Income"), -1.0}},
                   {QStringLiteral("Income: Стойността не може да е отрицателна!")}},
        PersonCase{"latin_name",
                   {{QStringLiteral("FirstName"), QStringLiteral("Ivan")}},
                   {},
                   {QStringLiteral("FirstName: Некоректни символи в полето (допустими са само букви на кирилица, "
                                   "интервал и тире)!")}},
        PersonCase{"bad_egn_wrong_length",
                   {{QStringLiteral("IdentNo"), QStringLiteral("12345678")}},
                   {},
                   {QStringLiteral("IdentNo: Некоректно ЕГН!"),
                    QStringLiteral("IdentNo: Некоректна дължина! Допустима дължина на полето 9 - 10 символа.")}},
        PersonCase{"lnch_not_egn_checked", {{QStringLiteral("FlagEGN"), 1}, {QStringLiteral("IdentNo"), QStringLiteral("1234567890")}}, {}, {}},
        PersonCase{"correction_code", {{QStringLiteral("FlagChange"), 2}}, {},
                   {QStringLiteral("FlagChangeL: Задължително поле!")}},
        PersonCase{"children_limit",
                   {{QStringLiteral("TaxReductionChildren"), 600.01}, {QStringLiteral("TaxBase491"), 1799.99}},
                   {},
                   {QStringLiteral("TaxReductionChildren: Не може да превишава 600 лв.!")}},
        PersonCase{"deducted_over_diff",
                   {{QStringLiteral("Diff18"), 10.0}, {QStringLiteral("Sum19Deducted"), 10.02}},
                   {},
                   {QStringLiteral("Sum19Deducted: Сумата не може да е по-голяма от стойността в поле Разлика между "
                                   "колона 18 и сбора от сумите в колона 7 за доходите с код 101 и 103!")}},
        PersonCase{"refund_over_diff",
                   {{QStringLiteral("Diff18"), -10.0}, {QStringLiteral("Sum19Refund"), 10.5}},
                   {},
                   {QStringLiteral("Sum19Refund: Сумата не може да е по-голяма от стойността в поле Разлика между "
                                   "колона 18 и сбора от сумите в колона 7 за доходите с код 101 и 103 с положителен "
                                   "знак!")}},
        // Main-employer rules do not run for another employer; A1 and A2 do.
        PersonCase{"not_main_employer",
                   {{QStringLiteral("IsMainEmployer"), 0},
                    {QStringLiteral("TaxBase251"), QVariant()},
                    {QStringLiteral("Tax"), QVariant()},
                    {QStringLiteral("TaxReductionIns"), 500.0},
                    {QStringLiteral("TaxBase491"), 1900.0}},
                   {},
                   {}},
        PersonCase{"main_employer_required",
                   {{QStringLiteral("TaxBase251"), QVariant()}, {QStringLiteral("Tax"), QVariant()}},
                   {},
                   {QStringLiteral("TaxBase251: Задължително поле!"), QStringLiteral("Tax: Задължително поле!")}}),
    [](const ::testing::TestParamInfo<PersonCase>& info) { return std::string(info.param.name); });

TEST(Spr73_6Person, FindingsCarryTheirPlaceAndLabel)
{
  Spr73_6Values income = goodIncome();
  income.insert(QStringLiteral("IncomeCode"), QStringLiteral("104"));
  Spr73_6Values person = goodPerson();
  DeclrErrorList errors;
  // The duplicate flag is set this time. The submitter equals the row's EmployerEIK, and that
  // gives no finding: with the duplicate and the income code there are exactly two.
  CheckSpr73_6Person(person, {income}, true, kBulstat, errors);
  ASSERT_EQ(errors.size(), 2);
  // Findings on the person come before those on the income rows, so the indexes are fixed.
  EXPECT_EQ(errors[0].message, QStringLiteral("Дублиране на ЕГН/ЛНЧ/код/БУЛСТАТ!"));
  EXPECT_EQ(errors[0].location, QStringLiteral("Основни данни"));
  EXPECT_EQ(errors[0].id, 7);
  // A finding on the person itself has subId 0; one on an income row keeps the person's ID in `id`
  // and adds the row's ID, 70, in `subId`. The two together lead back to the row.
  EXPECT_EQ(errors[0].subId, 0);
  EXPECT_EQ(errors[1].location, QStringLiteral("Данни за дохода по трудови правоотношения"));
  EXPECT_EQ(errors[1].label, QStringLiteral("Код на дохода"));
  EXPECT_EQ(errors[1].id, 7);
  EXPECT_EQ(errors[1].subId, 70);
}

struct HeaderCase {
  const char* name;
  Spr73_6Values changes;
  QStringList expected;
};

// Works like the person rules: a good header, a few changes, the full list of findings.
class HeaderRules : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderRules, GiveTheirFindings)
{
  Spr73_6Values period{{QStringLiteral("TaxYear"), 2021},
                       {QStringLiteral("InsurerEIK"), kBulstat},
                       {QStringLiteral("InsurerName"), QStringLiteral("Алфа ООД")},
                       {QStringLiteral("ReprIdent"), kEgn}};
  period.insert(GetParam().changes);
  DeclrErrorList errors;
  CheckSpr73_6Header(period, errors);
  EXPECT_EQ(findings(errors), GetParam().expected);
  for (const DeclrErrorItem& e : errors) {
    // Checked for each finding of each case: a header finding belongs to no person, so its ID is
    // 0.
    EXPECT_EQ(e.location, QStringLiteral("Заглавни данни"));
    EXPECT_EQ(e.id, 0);
  }
}

// The lowest year accepted is 2019, so 2018 sits just below the limit. An identifier of ten digits
// is checked as a personal number: 7501010011 differs from the good one only in its control digit.
// The representative's identifier may be left empty, but nine digits, a fitting length for the
// insurer, are refused there. A null value and an empty string both count as a field not filled
// in, as eik_missing shows with one of each.
INSTANTIATE_TEST_SUITE_P(
    Spr73_6, HeaderRules,
    ::testing::Values(HeaderCase{"good", {}, {}},
                      HeaderCase{"year_2018", {{QStringLiteral("TaxYear"), 2018}},
                                 {QStringLiteral("TaxYear: Минимална стойност 2019!")}},
                      HeaderCase{"year_missing", {{QStringLiteral("TaxYear"), QVariant()}},
                                 {QStringLiteral("TaxYear: Задължително поле!")}},
                      HeaderCase{"repr_nine", {{QStringLiteral("ReprIdent"), QStringLiteral("123456789")}},
                                 {QStringLiteral("ReprIdent: Некоректен брой символи!")}},
                      HeaderCase{"repr_empty", {{QStringLiteral("ReprIdent"), QString()}}, {}},
                      HeaderCase{"eik_personal", {{QStringLiteral("InsurerEIK"), QStringLiteral("7501010011")}},
                                 {QStringLiteral("InsurerEIK: Некоректно ЕГН!")}},
                      HeaderCase{"eik_length", {{QStringLiteral("InsurerEIK"), QStringLiteral("1234")}},
                                 {QStringLiteral("InsurerEIK: Некоректен брой символи!")}},
                      HeaderCase{"eik_missing", {{QStringLiteral("InsurerEIK"), QVariant()}, {QStringLiteral("InsurerName"), QString()}},
                                 {QStringLiteral("InsurerEIK: Задължително поле!"),
                                  QStringLiteral("InsurerName: Задължително поле!")}}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

TEST(Spr73_6Names, CyrillicSpaceHyphenAndEnDashOnly)
{
  // The name holds a hyphen, a space and an en dash, which is a character of its own beside the
  // hyphen.
  EXPECT_FALSE(Spr73_6NameHasBadLetters(QStringLiteral("Анна-Мария Иванова–Петрова")));
  // Each sample has one kind of fault: Latin letters, a digit, a full stop, a character of another
  // script. The letter Ё is Cyrillic but not Bulgarian, so a test for the Cyrillic Unicode block
  // alone would let it through.
  for (const QString& bad : {QStringLiteral("Ann"), QStringLiteral("Иван1"), QStringLiteral("Ёлка"),
                             QStringLiteral("Иван."), QStringLiteral("Иван中")}) {
    EXPECT_TRUE(Spr73_6NameHasBadLetters(bad)) << bad.toStdString();
  }
}

} // namespace Spr73_6ChecksTest
