/*
 * Runs the RegDog row rules against a real table row: a passing set of values gets a few changes,
 * is stored, read back through a dataset and judged, and the findings are compared as a list of
 * strings. The whole list is compared, so an extra finding, a lost one or another order fails the
 * case. The employer number is tested apart, by a direct call that needs no row.
 */
#include "RegDogChecks.h"
#include "RegDogRecord.h"

#include "DeclrKindsFixture.h"
#include "SqlDataSet.h"

namespace {

class RegDogCheck : public DeclrKindsCompany {
protected:
  // A type 1 contract that passes every rule.
  static QVariantMap good()
  {
    // Some values are edge cases that have to pass: a hyphen in the middle name, a last name in
    // lower case, a space in NomDog. The last digit of the EGN is its check digit: the weighted
    // sum is 54, 54 mod 11 is 10, and 10 is written as 0.
    return {{QStringLiteral("CodCorrection"), 0},
            {QStringLiteral("TipDoc"), 1},
            {QStringLiteral("EGN"), QStringLiteral("7501010010")},
            {QStringLiteral("FlagCh"), 0},
            {QStringLiteral("FirstName"), QStringLiteral("Иван")},
            {QStringLiteral("MiddleName"), QStringLiteral("Петров-Велев")},
            {QStringLiteral("LastName"), QStringLiteral("иванов")},
            {QStringLiteral("OsnDog"), 1},
            {QStringLiteral("NomDog"), QStringLiteral("12 А")},
            {QStringLiteral("DateSkl"), QStringLiteral("2022-11-09")},
            {QStringLiteral("OsnTrV"), 1500.0},
            {QStringLiteral("KodNKP"), QStringLiteral("24111001")},
            {QStringLiteral("EcAct"), QStringLiteral("Счетоводство")},
            {QStringLiteral("KodNKID"), QStringLiteral("6920")},
            {QStringLiteral("EKATTE"), QStringLiteral("68134")}};
  }
  // "column: message" of each finding of the row.
  static QStringList check(const QVariantMap& values)
  {
    // Emptying the table first leaves the inserted row as the one the dataset stands on after
    // opening.
    exec(QStringLiteral("delete from \"RegDog\""));
    insert(QStringLiteral("RegDog"), values);
    SqlDataSet rows(db());
    RegDog::Record().DefineFields(rows, nullptr);
    rows.commandText = QStringLiteral("select * from \"RegDog\"");
    rows.open();
    DeclrErrorList errors;
    RegDogRowCheck{rows}(errors);
    QStringList out;
    for (const DeclrErrorItem& e : errors) {
      // Joining label and message makes a right message on the wrong column fail too.
      out << e.label + QStringLiteral(": ") + e.message;
    }
    return out;
  }
  // Takes the base values by copy and changes the copy. An invalid EKATTE, for example, leaves 14
  // of the 15 entries of good(), so the insert gets no value for that column.
  static QVariantMap with(QVariantMap values, const QVariantMap& changes)
  {
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
      if (it.value().isValid()) {
        values.insert(it.key(), it.value());
      } else {
        values.remove(it.key());
      }
    }
    return values;
  }
};

struct Case {
  const char* name;
  QVariantMap changes; // an invalid value removes the column
  QStringList findings;
};

TEST_F(RegDogCheck, RulesTable)
{
  const QString bad = QStringLiteral("Съдържа некоректен символ \"%1\"");
  // "Ivo" gives one finding per letter, in upper case and in typing order, while "24a1" reports
  // its letter as typed. Type 3 lets the Latin name and the missing OsnTrV and KodNKP pass and
  // asks for the end date instead. With FlagCh 2 even "123" passes as EGN.
  const QList<Case> cases = {
      {"good", {}, {}},
      {"terminationWithoutDatePrek",
       {{QStringLiteral("TipDoc"), 3}, {QStringLiteral("FirstName"), QStringLiteral("Ivo")},
        {QStringLiteral("OsnTrV"), QVariant()}, {QStringLiteral("KodNKP"), QVariant()}},
       {QStringLiteral("Дата на прекратяване: Полето няма стойност")}},
      {"latinFirstName",
       {{QStringLiteral("FirstName"), QStringLiteral("Ivo")}},
       {QStringLiteral("Име: ") + bad.arg(QStringLiteral("I")), QStringLiteral("Име: ") + bad.arg(QStringLiteral("V")),
        QStringLiteral("Име: ") + bad.arg(QStringLiteral("O"))}},
      {"ekatteWithLetters",
       {{QStringLiteral("EKATTE"), QStringLiteral("12A4B")}},
       {QStringLiteral("ЕКАТТЕ: Поле ЕКАТТЕ не е попълнено коректно")}},
      {"ekatteEmpty", {{QStringLiteral("EKATTE"), QVariant()}}, {QStringLiteral("ЕКАТТЕ: Поле ЕКАТТЕ не е попълнено коректно")}},
      {"fixedTermWithoutSrok", {{QStringLiteral("OsnDog"), 7}}, {QStringLiteral("Срок: Полето няма стойност")}},
      {"correctionFive", {{QStringLiteral("CodCorrection"), 5}}, {QStringLiteral("Код корекция: ") + bad.arg(QStringLiteral("5"))}},
      {"lnchNotValidated",
       {{QStringLiteral("FlagCh"), 2}, {QStringLiteral("EGN"), QStringLiteral("123")}},
       {}},
      {"badEgn", {{QStringLiteral("EGN"), QStringLiteral("7501010011")}}, {QStringLiteral("ЕГН: Некоректно ЕГН")}},
      {"agreementWithoutDateSklDS", {{QStringLiteral("TipDoc"), 2}}, {QStringLiteral("Дата на сключване на ДС: Полето няма стойност")}},
      // Without a type only the rules that do not depend on it apply.
      {"noType",
       {{QStringLiteral("TipDoc"), QVariant()}, {QStringLiteral("FirstName"), QStringLiteral("Ivo")},
        {QStringLiteral("OsnDog"), 7}},
       {QStringLiteral("Тип на документ: Полето няма стойност")}},
      {"nkpLetters", {{QStringLiteral("KodNKP"), QStringLiteral("24a1")}}, {QStringLiteral("Код НКП: ") + bad.arg(QStringLiteral("a"))}},
  };
  for (const Case& c : cases) {
    // EXPECT lets the remaining cases run after a failure, and the name tells which one failed.
    EXPECT_EQ(check(with(good(), c.changes)), c.findings) << c.name;
  }
}

TEST_F(RegDogCheck, EmployerBulstatLineNamesTheDataScreen)
{
  DeclrErrorList errors;
  // The ninth digit is a check digit: 1×1 + 2×2 + … + 8×8 is 204, and 204 mod 11 is 6, so a final
  // 6 passes and a final 9 fails.
  EXPECT_TRUE(CheckRegDogEmployer(QStringLiteral("123456786"), errors));
  EXPECT_FALSE(CheckRegDogEmployer(QStringLiteral("123456789"), errors));
  // One entry after two calls shows that the passing number added none; the assert also guards
  // errors[0].
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0].id, kEmployerErrorId);
  EXPECT_EQ(errors[0].location, QStringLiteral("0"));
  EXPECT_EQ(errors[0].message, QStringLiteral("Некоректен БУЛСТАТ в \"Служебни данни\""));
}

} // namespace
