/*
 * Checks what CheckCompensRow finds in a single benefit row. A case changes some fields of the
 * sickLeave row, which by itself gives no findings; the row is stored in "Compens", read back
 * through a data set and checked. The findings are flattened to "field: message" texts and
 * compared as a whole list, so an extra finding, a missing one or another order fails the case.
 */
#include "CompensChecks.h"
#include "CompensRecord.h"

#include "CompensFixture.h"
#include "SqlDataSet.h"

namespace CompensChecksTest {

class CompensChecks : public CompensCompany {
protected:
  // The messages of the checks of one row.
  QStringList messagesOf(const QVariantMap& changes)
  {
    // The select below has no condition and the location is expected to be row 1, so rows of an
    // earlier case must go first.
    exec(QStringLiteral("delete from \"Compens\""));
    addCompens(sickLeave(changes));
    SqlDataSet row(db());
    Compens::Record().DefineFields(row, nullptr);
    row.commandText = QStringLiteral("select * from \"Compens\"");
    row.open();
    DeclrErrorList errors;
    CheckCompensRow(row, errors);
    QStringList messages;
    for (const DeclrErrorItem& e : errors) {
      // The location is the same for all findings here, so it is checked apart and left out of the
      // texts.
      EXPECT_EQ(e.location, QStringLiteral("Ред No1"));
      messages << e.fieldName + QStringLiteral(": ") + e.message;
    }
    return messages;
  }
};

// The part before the colon is the field the finding points at, joined on in messagesOf.
const QString kNoBL = QStringLiteral("NoBL: Некоректна стойност в полето \"Номер на БЛ\"!");
const QString kRule12 = QStringLiteral("CountPrDoc: Грешна стойност в полето \"Брой приложени документи\"!");
const QString kRule17 = QStringLiteral("FlagDeclIBANL: Когато \"Вид на основния документ\" е с код 3, полето "
                                       "\"Декларирана банкова сметка\" трябва да е с код 2!");
const QString kRule19 =
    QStringLiteral("CodesPrDoc: Полето \"Кодове на приложени документи\" трябва да съдържа код \"18\"");

TEST_F(CompensChecks, RulesTable)
{
  // A change can touch several rules: "14;99;" still has two codes, so the count passes, but 99 is
  // unknown and 18 is now missing, which gives two findings. Codes are counted by their
  // semicolons: "14;18" counts as one.
  const struct {
    const char* what;
    // Fields not named here keep the sickLeave values: the application case fails rule 8 because
    // the certificate number is still there.
    QVariantMap changes;
    QStringList expected; // the whole list of findings
  } cases[] = {
      {"a clean sick-leave row", {}, {}},
      {"Cyrillic series letter passes rule 8", {{"NoBL", "Б20231234567"}}, {}},
      {"Latin series letter passes rule 8", {{"NoBL", "E20231234567"}}, {}},
      {"a digit first fails rule 8", {{"NoBL", "120231234567"}}, {kNoBL}},
      {"eleven characters fail rule 8", {{"NoBL", "Б2023123456"}}, {kNoBL}},
      {"an application with a number fails rule 8",
       {{"KindDoc", 1}, {"CodesPrDoc", "14;"}, {"CountPrDoc", 1}},
       {kNoBL}},
      {"kind 3 with an account declared gives rule 17",
       {{"KindDoc", 3}, {"NoBL", QVariant()}, {"CodesPrDoc", QVariant()}, {"CountPrDoc", QVariant()},
        {"FlagDeclIBAN", 0}, {"BIC", "UNCRBGSF"}, {"IBAN", "BG80BNBG96611020345678"}},
       {kRule17}},
      {"unknown code 99", {{"CodesPrDoc", "14;99;"}}, {QStringLiteral("CodesPrDoc: \"99\" е некоректен код!"), kRule19}},
      {"count 3 with two codes gives rule 12", {{"CountPrDoc", 3}}, {kRule12}},
      {"no final semicolon: one counted, only 14 looked up, 18 found", {{"CodesPrDoc", "14;18"}, {"CountPrDoc", 1}}, {}},
      {"send type 3 skips the codes rules", {{"SendType", 3}, {"CodesPrDoc", "99;"}, {"CountPrDoc", 5}}, {}},
      {"marker other than A", {{"MarkerDopPr", "B"}},
       {QStringLiteral("MarkerDopPr: Некоректен символ в полето \"Маркер за доп. представени приложения\"!")}},
      {"a Latin letter in a name", {{"PplName1", "Ivan"}},
       {QStringLiteral("PplName1: Некоректни символи в полето \"Име\"!")}},
      {"an invalid start date", {{"BeginBLDay", 31}, {"BeginBLMonth", 2}},
       {QStringLiteral("BeginBLDay: Некоректна стойност в някое от полетата на \"Начало БЛ\"!")}},
      {"declared account: bad IBAN and no BIC", {{"FlagDeclIBAN", 0}, {"IBAN", "BG00"}},
       {QStringLiteral("IBAN: Некоректен IBAN!"), QStringLiteral("BIC: Полето \"BIC\" не може да бъде празно!")}},
      {"no identifier kind and a bad EGN", {{"FlagEGN", QVariant()}, {"PplEGN", "7501010011"}},
       {QStringLiteral("FlagEGNL: Полето \"Флаг ЕГН/ЛНЧ\" не може да бъде празно!"),
        QStringLiteral("PplEGN: Некоректно ЕГН.")}},
  };
  for (const auto& c : cases) {
    // Not fatal, so the remaining cases still run; the text names the one that failed.
    EXPECT_EQ(messagesOf(c.changes), c.expected) << c.what;
  }
}

} // namespace CompensChecksTest
