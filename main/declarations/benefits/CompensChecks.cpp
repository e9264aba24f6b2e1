/*
 * Judges a single benefit row at the cursor's position and only reads it; moving through the rows
 * and showing the findings is the caller's part. Small readers turn a null field into 0 or an
 * empty text, and CheckCompensRow then applies its rules one after the other. No rule stops the
 * later ones, so one wrong value can give several findings. KindDoc, SendType and the marker are
 * read once, midway, and decide which of the later rules apply.
 */
#include "CompensChecks.h"

#include "CompensRecord.h"
#include "DataSet.h"
#include "IdentValidators.h"

#include <QDate>

namespace Internal::CompensChecksImpl {

// An empty text counts as null here, so a cleared text field fails the same rules as one never
// filled in. For other field types only a real null counts.
bool isNull(const DataSet& row, const char* name)
{
  const Field* f = row.fieldByName(QLatin1String(name));
  return f->isNull() || (f->dataType() == FieldType::String && f->asString().isEmpty());
}

// Null becomes 0, which is also a real code of FlagEGN, KindDoc and FlagDeclIBAN. A rule that must
// tell the two apart has to ask isNull first.
int integer(const DataSet& row, const char* name)
{
  const Field* f = row.fieldByName(QLatin1String(name));
  return f->isNull() ? 0 : f->asInteger();
}

QString text(const DataSet& row, const char* name)
{
  const Field* f = row.fieldByName(QLatin1String(name));
  return f->isNull() ? QString() : f->asString();
}

// Cyrillic letters (Windows-1251 bytes 192 to 255), blank, "-" and ".".
bool nameCharactersValid(const QString& name)
{
  // An empty name passes, since the loop finds nothing to refuse; no rule here demands a name.
  for (const QChar c : name) {
    const char16_t u = c.unicode();
    if (!((u >= 0x0410 && u <= 0x044F) || u == ' ' || u == '-' || u == '.')) {
      return false;
    }
  }
  return true;
}

// A series letter: "A" to "z" (bytes 65 to 122) or a Cyrillic letter (192 to 255).
bool seriesLetter(QChar c)
{
  const char16_t u = c.unicode();
  return (u >= 65 && u <= 122) || (u >= 0x0410 && u <= 0x044F);
}

// QDate refuses a zero day or month and days such as 30 February, so a date with a null part, read
// as 0, is invalid too.
bool validDate(int day, int month, int year) { return QDate(year, month, day).isValid(); }

bool knownCode(const QString& code)
{
  // The whole piece must match, blanks included, because the caller cuts the text at ";" without
  // trimming it.
  for (const auto& row : Compens::AttachedDocumentCodes()) {
    if (row.first == code) {
      return true;
    }
  }
  return false;
}

} // namespace Internal::CompensChecksImpl

void CheckCompensRow(const DataSet& row, DeclrErrorList& errors)
{
  using namespace Internal::CompensChecksImpl;
  const int id = integer(row, "Compens");
  const QString location = QStringLiteral("Ред No") + QString::number(row.recNo());
  // The first argument is the field the finding names, which need not be the field tested: the
  // rule on FlagEGN names FlagEGNL, and those on KindDoc and FlagDeclIBAN do likewise.
  auto add = [&](const char* field, const char* label, const QString& message) {
    errors.append({id, 0, QLatin1String(field), location, QString::fromUtf8(label), message});
  };
  // 1, 2
  if (isNull(row, "FlagEGN")) {
    add("FlagEGNL", "Флаг ЕГН/ЛНЧ", QStringLiteral("Полето \"Флаг ЕГН/ЛНЧ\" не може да бъде празно!"));
  }
  // A null flag reads as 0, so the number is still checked as an EGN: a row with no flag and a
  // wrong number gets both findings.
  if (integer(row, "FlagEGN") == 0 && !CheckEGN(text(row, "PplEGN"))) {
    add("PplEGN", "ЕГН", QStringLiteral("Некоректно ЕГН."));
  }
  // 3 to 5
  if (!nameCharactersValid(text(row, "PplName1"))) {
    add("PplName1", "Име", QStringLiteral("Некоректни символи в полето \"Име\"!"));
  }
  if (!nameCharactersValid(text(row, "PplName2"))) {
    add("PplName2", "Презиме", QStringLiteral("Некоректни символи в полето \"Презиме\"!"));
  }
  if (!nameCharactersValid(text(row, "PplName3"))) {
    add("PplName3", "Фамилия", QStringLiteral("Некоректни символи в полето \"Фамилия\"!"));
  }
  // 6
  if (isNull(row, "KindDoc")) {
    add("KindDocL", "Вид на основния документ",
        QStringLiteral("Полето \"Вид на основния документ\" не може да бъде празно!"));
  }
  const int kindDoc = integer(row, "KindDoc");
  const int sendType = integer(row, "SendType");
  const bool files = sendType == 1 || sendType == 2;
  const QString marker = text(row, "MarkerDopPr");
  // The marker "A" lifts the two date rules and the rule on code 18. An empty marker is accepted
  // but lifts nothing, and the comparison is case-sensitive.
  const bool markerA = marker == QLatin1String("A");
  // 7
  if (!marker.isEmpty() && !markerA) {
    add("MarkerDopPr", "Маркер за доп. представени приложения",
        QStringLiteral("Некоректен символ в полето \"Маркер за доп. представени приложения\"!"));
  }
  // 8
  const QString noBL = text(row, "NoBL");
  // The length is tested before at(0), so an empty number never reaches the index. KindDoc 0 needs
  // 12 characters with a series letter first, as in "Е20240123456"; the other 11 are not examined.
  // From KindDoc 1 up the number must be empty.
  if ((kindDoc == 0 && (noBL.size() != 12 || !seriesLetter(noBL.at(0)))) || (kindDoc >= 1 && !noBL.isEmpty())) {
    add("NoBL", "Номер на БЛ", QStringLiteral("Некоректна стойност в полето \"Номер на БЛ\"!"));
  }
  // 9, 10
  if (kindDoc == 0 && !markerA) {
    if (!validDate(integer(row, "BeginBLDay"), integer(row, "BeginBLMonth"), integer(row, "BeginBLYear"))) {
      add("BeginBLDay", "Начало БЛ",
          QStringLiteral("Некоректна стойност в някое от полетата на \"Начало БЛ\"!"));
    }
    if (!validDate(integer(row, "ToWorkDay"), integer(row, "ToWorkMonth"), integer(row, "ToWorkYear"))) {
      add("ToWorkDay", "Явяване на работа по БЛ",
          QStringLiteral("Некоректна стойност в някое от полетата на \"Явяване на работа по БЛ\"!"));
    }
  }
  // 11, 12
  const QString codes = text(row, "CodesPrDoc");
  if (files && kindDoc != 3) {
    // Null is a finding of its own, so a row without attached codes needs a stored 0 here.
    // Otherwise the count must equal the number of ";": two codes, each closed by ";", need 2.
    if (isNull(row, "CountPrDoc")) {
      add("CountPrDoc", "Брой приложени документи",
          QStringLiteral("Полето \"Брой приложени документи\" не може да бъде празно!"));
    } else if (integer(row, "CountPrDoc") != codes.count(QLatin1Char(';'))) {
      add("CountPrDoc", "Брой приложени документи",
          QStringLiteral("Грешна стойност в полето \"Брой приложени документи\"!"));
    }
  }
  // 13: each piece that ends with ";" (text after the last one is not examined)
  if (files) {
    qsizetype start = 0;
    // With "18;X;" the first piece ends at 2 and start becomes 3, the second ends at 4 and start
    // becomes 5, where no ";" is left. Each unknown piece gets its own finding.
    for (qsizetype end = codes.indexOf(QLatin1Char(';')); end >= 0; end = codes.indexOf(QLatin1Char(';'), start)) {
      const QString piece = codes.mid(start, end - start);
      if (!knownCode(piece)) {
        add("CodesPrDoc", "Кодове на приложени документи",
            QLatin1Char('"') + piece + QStringLiteral("\" е некоректен код!"));
      }
      start = end + 1;
    }
  }
  // 14 to 16
  const bool ibanNull = isNull(row, "FlagDeclIBAN");
  if (ibanNull) {
    add("FlagDeclIBANL", "Декларирана банкова сметка",
        QStringLiteral("Полето \"Декларирана банкова сметка\" не може да бъде празно!"));
  }
  // The null test is needed because integer() would read a missing flag as 0 and so demand an IBAN
  // and a BIC.
  const bool declares = !ibanNull && integer(row, "FlagDeclIBAN") == 0;
  if (declares && !CheckIBAN(text(row, "IBAN"))) {
    add("IBAN", "IBAN", QStringLiteral("Некоректен IBAN!"));
  }
  if (declares && isNull(row, "BIC")) {
    add("BIC", "BIC", QStringLiteral("Полето \"BIC\" не може да бъде празно!"));
  }
  // 17, 18
  if (kindDoc == 3 && (ibanNull || integer(row, "FlagDeclIBAN") != 2)) {
    add("FlagDeclIBANL", "Декларирана банкова сметка",
        QStringLiteral("Когато \"Вид на основния документ\" е с код 3, полето \"Декларирана банкова сметка\" "
                       "трябва да е с код 2!"));
  }
  if (kindDoc == 3 && !codes.isEmpty()) {
    add("CodesPrDoc", "Кодове на приложени документи",
        QStringLiteral("Когато \"Вид на основния документ\" е с код 3, полето \"Кодове на приложени документи\" "
                       "трябва да е празно!"));
  }
  // 19
  if (files && kindDoc == 0 && !markerA && !codes.contains(QLatin1String("18"))) {
    add("CodesPrDoc", "Кодове на приложени документи",
        QStringLiteral("Полето \"Кодове на приложени документи\" трябва да съдържа код \"18\""));
  }
}
