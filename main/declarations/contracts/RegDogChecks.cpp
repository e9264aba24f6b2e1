/*
 * Checks contract notifications before they are sent and collects the problems as error items
 * instead of stopping at the first. RegDogRowCheck looks up its fields once for a data set; each
 * call then checks the row that is current at that moment through a Checker, which reads the
 * values and appends the errors. The document type in TipDoc decides which further fields are
 * required. The employer's BULSTAT belongs to no row and is checked apart, by CheckRegDogEmployer.
 */
#include "RegDogChecks.h"

#include "DataSet.h"
#include "IdentValidators.h"

#include <cstring>

namespace Internal::RegDogChecksImpl {

struct Checker {
  const DataSet& row;
  const RegDogRowCheck::Fields& fields;
  DeclrErrorList& errors;

  // A field of the rule by its name, from the fields looked up once.
  const Field* field(const char* name) const
  {
    // The pointer comparison is a shortcut for equal literals that share one address, which the
    // language does not promise. The second loop compares the characters, so the result does not
    // depend on it. Fields that were not found are skipped in both.
    for (const auto& [n, f] : fields) {
      if (n == name && f) {
        return f;
      }
    }
    for (const auto& [n, f] : fields) {
      if (f && std::strcmp(n, name) == 0) {
        return f;
      }
    }
    return row.fieldByName(QLatin1String(name)); // a missing field raises as before
  }
  QString text(const char* name) const
  {
    const Field* f = field(name);
    return f->isNull() ? QString() : f->asString();
  }
  bool empty(const char* name) const
  {
    // A text of blanks only counts as empty, just like a null.
    const Field* f = field(name);
    if (f->isNull()) {
      return true;
    }
    return isStringType(f->dataType()) ? f->asStringView().trimmed().isEmpty() : f->asString().trimmed().isEmpty();
  }
  void add(const char* field, const char* column, const QString& message) const
  {
    // this-> is needed because the parameter field hides the method. A row without a key yet is
    // reported with id 0.
    const Field* key = this->field("RegDog");
    errors.append(DeclrErrorItem{key->isNull() ? 0 : key->asInteger(), 0, QString::fromLatin1(field),
                                 QString::number(row.recNo()), QString::fromUtf8(column), message});
  }
  void noValue(const char* field, const char* column) const
  {
    add(field, column, QStringLiteral("Полето няма стойност"));
  }
  void badChar(const char* field, const char* column, QChar c) const
  {
    add(field, column, QStringLiteral("Съдържа некоректен символ \"") + c + QLatin1Char('"'));
  }
  // Empty, else the first character must be one of Allowed.
  void firstOf(const char* name, const char* field, const char* column, const QString& allowed) const
  {
    // name is the column read and field the one reported: CodCorrection is tested, while the error
    // names CodCorrectionL. Only the first character after trimming counts.
    if (empty(name)) {
      noValue(field, column);
      return;
    }
    const QChar c = text(name).trimmed().at(0);
    if (!allowed.contains(c)) {
      badChar(field, column, c);
    }
  }
  // Empty, else each character outside the name characters (after
  // upper-casing), with the digits too when Digits.
  void nameChars(const char* name, const char* column, bool digits) const
  {
    if (empty(name)) {
      noValue(name, column);
      return;
    }
    // Upper-casing brings the letters а to я into the range 0x0410 to 0x042F, so one range covers
    // both cases; Latin letters fail. Each bad character adds its own error: "ИВАН12" gives two
    // when digits are not allowed. The limit 128 keeps out the digits of other scripts, which
    // isDigit accepts.
    for (const QChar c : text(name).toUpper()) {
      const bool ok = c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('.') ||
                      (c.unicode() >= 0x0410 && c.unicode() <= 0x042F) || (digits && c.isDigit() && c.unicode() < 128);
      if (!ok) {
        badChar(name, column, c);
      }
    }
  }
  void digitsOnly(const char* name, const char* column) const
  {
    if (empty(name)) {
      noValue(name, column);
      return;
    }
    // The text is not trimmed here, so a blank before or after the digits is reported as well.
    for (const QChar c : text(name)) {
      if (c.unicode() < '0' || c.unicode() > '9') {
        badChar(name, column, c);
      }
    }
  }
  void required(const char* name, const char* column) const
  {
    if (empty(name)) {
      noValue(name, column);
    }
  }
};

} // namespace Internal::RegDogChecksImpl

// Keeps pointers to the data set and its fields, so both must outlive this object.
RegDogRowCheck::RegDogRowCheck(const DataSet& rows) : rows_(&rows)
{
  // Every field a rule reads, once (a missing one is asked for by name when
  // a rule reads it, which raises).
  for (const char* name : {"RegDog", "TipDoc", "CodCorrection", "EGN", "FlagCh", "FirstName", "MiddleName", "LastName",
                           "OsnDog", "NomDog", "DateSkl", "DateSklDS", "OsnTrV", "Srok", "KodNKP", "EcAct", "KodNKID",
                           "DatePrek", "EKATTE"}) {
    fields_.emplace_back(name, rows.findField(QLatin1String(name)));
  }
}

void RegDogRowCheck::operator()(DeclrErrorList& errors) const
{
  const DataSet& row = *rows_;
  const Internal::RegDogChecksImpl::Checker c{row, fields_, errors};
  const QString tipText = c.text("TipDoc").trimmed();
  // An empty TipDoc leaves a null character. The rules that depend on the type are then skipped,
  // and the missing type itself is reported once by firstOf.
  const QChar type = tipText.isEmpty() ? QChar() : tipText.at(0);
  const bool typed = !type.isNull();
  const bool type01 = type == QLatin1Char('0') || type == QLatin1Char('1');
  c.firstOf("CodCorrection", "CodCorrectionL", "Код корекция", QStringLiteral("012"));
  c.firstOf("TipDoc", "TipDogL", "Тип на документ", QStringLiteral("0123"));
  if (c.empty("EGN")) {
    c.noValue("EGN", "ЕГН");
  } else {
    const Field* flag = c.field("FlagCh");
    // A null flag counts as 0, so the number is still checked as an EGN. With any other flag it
    // only has to be filled in.
    const int kind = flag->isNull() ? 0 : flag->asInteger();
    if (kind == 0 && !CheckEGN(c.text("EGN"))) {
      c.add("EGN", "ЕГН", QStringLiteral("Некоректно ЕГН"));
    }
  }
  c.firstOf("FlagCh", "FlagChL", "Флаг за ЕГН/ЛНЧ", QStringLiteral("02"));
  if (type01) {
    c.nameChars("FirstName", "Име", false);
    c.nameChars("MiddleName", "Презиме", false);
    c.nameChars("LastName", "Фамилия", false);
  }
  if (c.empty("OsnDog")) {
    c.noValue("OsnDogL", "Основание на договора");
  }
  if (type01) {
    c.nameChars("NomDog", "Номер на договора", true);
  }
  c.required("DateSkl", "Дата на сключване на ТД");
  if (type == QLatin1Char('2')) {
    c.required("DateSklDS", "Дата на сключване на ДС");
  }
  if (type01) {
    c.required("OsnTrV", "Основно тр. възнаграждение");
  }
  const Field* osn = c.field("OsnDog");
  // A missing basis becomes 0 and asks for no term; with basis 2 or 7 Srok is required unless the
  // type is "3".
  const int basis = osn->isNull() ? 0 : osn->asInteger();
  if (typed && type != QLatin1Char('3') && (basis == 2 || basis == 7)) {
    c.required("Srok", "Срок");
  }
  if (typed && type != QLatin1Char('3')) {
    c.digitsOnly("KodNKP", "Код НКП");
  }
  if (type01) {
    c.nameChars("EcAct", "Икономическа дейност", false);
    c.digitsOnly("KodNKID", "Код НКИД");
  }
  if (type == QLatin1Char('3')) {
    c.required("DatePrek", "Дата на прекратяване");
  }
  const QString ekatte = c.text("EKATTE").toUpper();
  // Exactly five digits pass: "12345" does, while "1234", "1234A" and an empty text each give one
  // error, however many characters are wrong.
  bool ekatteOk = ekatte.size() == 5;
  for (const QChar ch : ekatte) {
    ekatteOk = ekatteOk && ch.unicode() >= '0' && ch.unicode() <= '9';
  }
  if (!ekatteOk) {
    c.add("EKATTE", "ЕКАТТЕ", QStringLiteral("Поле ЕКАТТЕ не е попълнено коректно"));
  }
}

bool CheckRegDogEmployer(const QString& bulstat, DeclrErrorList& errors)
{
  if (CheckBulstat(bulstat)) {
    return true;
  }
  // kEmployerErrorId takes the place of a row key, with record number 0 and no field name, as
  // there is no row to go to.
  errors.append(DeclrErrorItem{kEmployerErrorId, 0, QString(), QStringLiteral("0"), QStringLiteral("БУЛСТАТ"),
                               QStringLiteral("Некоректен БУЛСТАТ в \"Служебни данни\"")});
  return false;
}
