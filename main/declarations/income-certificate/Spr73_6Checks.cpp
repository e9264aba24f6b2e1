/*
 * Validates one period of income certificates and gathers the violations as located, labelled
 * error items instead of stopping at the first. Two free functions hold the rules and work on
 * plain field-to-value maps, so they need no database; the source class reads the rows with bound
 * queries and hands them over. For a person the path is the person row, its income rows and the
 * duplicate flag, then the rules. Findings are only appended, so the header and many persons can
 * share one list. Duplicates and the submitter's identifier are passed in, so a loop over persons
 * reads them once.
 */
#include "Spr73_6Checks.h"

#include "GlobalUText.h"
#include "IdentValidators.h"
#include "MainServices.h"
#include "SqlHelpers.h"
#include "Spr73_6Record.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace Internal::Spr73_6ChecksImpl {

// Just under one hundredth, so an excess of 0.01 is reported while the residue of binary floating
// point in sums is not.
constexpr double kTolerance = 0.009;
const QString kRequired = QStringLiteral("Задължително поле!");
const QString kBadBulstat = QStringLiteral("Некоректен БУЛСТАТ!");
const QString kBadEgn = QStringLiteral("Некоректно ЕГН!");
const QString kBadLength = QStringLiteral("Некоректна дължина! Допустима дължина на полето 9 - 10 символа.");
const QString kNegative = QStringLiteral("Стойността не може да е отрицателна!");
const QString kBaseLabel = QStringLiteral("Годишна данъчна основа");

// Picks the location text, the label table and the ids an item gets. It has to match the record
// that owns the field, or the label is looked up in the wrong table.
enum class Where { Header, Person, Income };

bool empty(const QVariant& v) { return v.isNull() || !v.isValid() || v.toString().isEmpty(); }

// A field absent from the map reads as an invalid QVariant and counts as 0, so a misspelt name
// raises no error here. Rules that must tell 0 from nothing call isNull.
double amount(const Spr73_6Values& row, const char* field)
{
  const QVariant v = row.value(QLatin1String(field));
  return v.isNull() || !v.isValid() ? 0.0 : v.toDouble();
}

// True for null and for a field the row lacks; a stored 0 therefore satisfies a required-field
// rule.
bool isNull(const Spr73_6Values& row, const char* field)
{
  const QVariant v = row.value(QLatin1String(field));
  return v.isNull() || !v.isValid();
}

// Null and empty text both come back empty, so one isEmpty test covers either case.
QString text(const Spr73_6Values& row, const char* field)
{
  const QVariant v = row.value(QLatin1String(field));
  return v.isNull() ? QString() : v.toString();
}

// The difference is rounded to 6 decimals first: 240.009 - 240 is 0.009 and
// within the tolerance, not the 0.00900000000001 of binary floating point.
bool exceeds(double value, double limit) { return RoundToDigits(6, value - limit) > kTolerance; }

QString money(double v) { return QString::number(v, 'f', 2); }

// Binds the caller's list to the ids of the record under check, so a rule passes only the place,
// the field and the message. The list is held by reference and has to outlive the adder.
struct Adder {
  DeclrErrorList& errors;
  int personId = 0;
  int incomeId = 0;
  void add(Where where, const char* field, const QString& message) const
  {
    DeclrErrorItem item;
    const QString name = QString::fromLatin1(field);
    item.fieldName = name;
    item.message = message;
    // A header item sets neither id, a person item sets id, an income item sets both. The form's
    // jump to an error tells the three cases apart by these numbers.
    switch (where) {
    case Where::Header:
      item.location = QStringLiteral("Заглавни данни");
      item.label = Spr73_6::HeaderLabel(name);
      break;
    case Where::Person:
      item.id = personId;
      item.location = QStringLiteral("Основни данни");
      item.label = Spr73_6::PersonLabel(name);
      break;
    case Where::Income:
      item.id = personId;
      item.subId = incomeId;
      item.location = QString::fromUtf8(Spr73_6::kIncomePage);
      item.label = Spr73_6::IncomeLabel(name);
      break;
    }
    errors << item;
  }
};

// Null reads as 0, which can also be a real code: a null FlagEGN is reported as missing and its
// identifier is then still tested as a personal number.
int intOf(const QVariant& v) { return v.isNull() || !v.isValid() ? 0 : v.toInt(); }

// A BULSTAT (9), a personal number (10) or a wrong length.
void checkIdentifier(const Adder& a, Where where, const char* field, const QString& value, const QString& lengthMessage)
{
  // The length alone picks the validator. A value of any other length gets only the length
  // message, whose wording the caller supplies.
  if (value.length() == 9) {
    if (!CheckBulstat(value)) {
      a.add(where, field, kBadBulstat);
    }
  } else if (value.length() == 10) {
    if (!CheckEGN(value)) {
      a.add(where, field, kBadEgn);
    }
  } else {
    a.add(where, field, lengthMessage);
  }
}

// Copies the current record into a map keyed by the column names. The query must already stand on
// a row, hence the next() in each caller. Map keys are case-sensitive, so the rules have to spell
// the fields exactly as the table does.
Spr73_6Values rowOf(QSqlQuery& q)
{
  Spr73_6Values row;
  const QSqlRecord r = q.record();
  for (int i = 0; i < r.count(); ++i) {
    row.insert(r.fieldName(i), q.value(i));
  }
  return row;
}

} // namespace Internal::Spr73_6ChecksImpl

// Judges the name by its Windows-1251 bytes. A Latin A is 65 and is rejected, as is Ё at 168,
// while "Ана-Мария" passes. An empty name has no bytes and passes, leaving its report to the
// required-field rule.
bool Spr73_6NameHasBadLetters(const QString& name)
{
  const QByteArray bytes = WideStringToString(name, 1251);
  for (const char c : bytes) {
    // Where char is signed, codes from 192 up would turn negative and every Cyrillic letter would
    // be rejected; the cast keeps the code within 0 to 255.
    const auto code = static_cast<unsigned char>(c);
    if (code < 192 && code != 32 && code != 45 && code != 150) {
      return true;
    }
  }
  return false;
}

// The tests of a field are chained, so each field gets at most one finding. An empty map, as read
// for a missing period, gives required findings for TaxYear, InsurerEIK and InsurerName and none
// for the optional ReprIdent.
void CheckSpr73_6Header(const Spr73_6Values& period, DeclrErrorList& errors)
{
  using namespace Internal::Spr73_6ChecksImpl;
  const Adder a{errors};
  if (isNull(period, "TaxYear")) {
    a.add(Where::Header, "TaxYear", kRequired);
  } else if (period.value(QStringLiteral("TaxYear")).toInt() < 2019) {
    a.add(Where::Header, "TaxYear", QStringLiteral("Минимална стойност 2019!"));
  }
  const QString eik = text(period, "InsurerEIK");
  if (eik.isEmpty()) {
    a.add(Where::Header, "InsurerEIK", kRequired);
  } else {
    checkIdentifier(a, Where::Header, "InsurerEIK", eik, QStringLiteral("Некоректен брой символи!"));
  }
  if (text(period, "InsurerName").isEmpty()) {
    a.add(Where::Header, "InsurerName", kRequired);
  }
  const QString repr = text(period, "ReprIdent");
  if (!repr.isEmpty()) {
    // Only a 10-character personal number is accepted here, unlike InsurerEIK, which may also be a
    // 9-character BULSTAT.
    if (repr.length() != 10) {
      a.add(Where::Header, "ReprIdent", QStringLiteral("Некоректен брой символи!"));
    } else if (!CheckEGN(repr)) {
      a.add(Where::Header, "ReprIdent", kBadEgn);
    }
  }
}

// Works in four stages: identity fields, rules for the main employer only, agreement of the base
// with its reductions, and the income rows. Nothing returns early, so one field can collect
// several findings. The incomes must belong to this person, as no rule compares their owner.
void CheckSpr73_6Person(const Spr73_6Values& person, const QList<Spr73_6Values>& incomes, bool duplicate,
                        const QString& submitterEik, DeclrErrorList& errors)
{
  using namespace Internal::Spr73_6ChecksImpl;
  const Adder a{errors, intOf(person.value(QStringLiteral("ID")))};
  if (duplicate) {
    a.add(Where::Person, "IdentNo", QStringLiteral("Дублиране на ") + Spr73_6::PersonLabel(QStringLiteral("IdentNo")) +
                                        QLatin1Char('!'));
  }
  const QVariant flagChange = person.value(QStringLiteral("FlagChange"));
  // The stored FlagChange is tested, while the finding names FlagChangeL, the column the form will
  // look for. Null is caught first because toInt would turn it into an accepted 0.
  if (flagChange.isNull() || !flagChange.isValid() ||
      !QList<int>{0, 1, 8}.contains(flagChange.toInt())) {
    a.add(Where::Person, "FlagChangeL", kRequired);
  }
  if (text(person, "FirstName").isEmpty()) {
    a.add(Where::Person, "FirstName", kRequired);
  }
  if (text(person, "LastName").isEmpty()) {
    a.add(Where::Person, "LastName", kRequired);
  }
  for (const char* name : {"FirstName", "MiddleName", "LastName"}) {
    if (Spr73_6NameHasBadLetters(text(person, name))) {
      a.add(Where::Person, name,
            QStringLiteral("Некоректни символи в полето (допустими са само букви на кирилица, интервал и тире)!"));
    }
  }
  const QVariant flagEgn = person.value(QStringLiteral("FlagEGN"));
  if (flagEgn.isNull() || !flagEgn.isValid() || (flagEgn.toInt() != 0 && flagEgn.toInt() != 1)) {
    a.add(Where::Person, "FlagEGNL", kRequired);
  }
  const QString ident = text(person, "IdentNo");
  if (ident.isEmpty()) {
    a.add(Where::Person, "IdentNo", kRequired);
  } else {
    // FlagEGN 0 demands a valid personal number; with 1 only the length is tested. The two tests
    // are independent, so a value failing both gets two findings.
    if (intOf(flagEgn) == 0 && !CheckEGN(ident)) {
      a.add(Where::Person, "IdentNo", kBadEgn);
    }
    const qsizetype length = ident.trimmed().length();
    if (length != 9 && length != 10) {
      a.add(Where::Person, "IdentNo", kBadLength);
    }
  }

  const double base = amount(person, "TaxBase49");
  // For persons without this mark, nulls in the fields below are accepted. The base rules after
  // the block run for everyone and count those nulls as 0.
  if (intOf(person.value(QStringLiteral("IsMainEmployer"))) == 1) {
    // Ties a required sum to the income rows: a row with code 101 demands TaxBase251, one with 103
    // demands TaxBase253. Without such a row the null is accepted.
    const auto hasCode = [&](const char* code) {
      for (const Spr73_6Values& income : incomes) {
        if (text(income, "IncomeCode") == QLatin1String(code)) {
          return true;
        }
      }
      return false;
    };
    if (isNull(person, "TaxBase251") && hasCode("101")) {
      a.add(Where::Person, "TaxBase251", kRequired);
    }
    if (isNull(person, "TaxBase253") && hasCode("103")) {
      a.add(Where::Person, "TaxBase253", kRequired);
    }
    if (isNull(person, "TaxBase49")) {
      a.add(Where::Person, "TaxBase49", kRequired);
    }
    if (exceeds(amount(person, "TaxReductionDisabled"), 7920)) {
      a.add(Where::Person, "TaxReductionDisabled", QStringLiteral("Не може да превишава 7920 лв.!"));
    }
    // The limit arrives already rounded, so the amount in the message is the one compared. The
    // percent is text only and has to be kept in step with the fraction the caller computes.
    const auto share = [&](const char* field, double limit, const char* percent) {
      if (exceeds(amount(person, field), limit)) {
        a.add(Where::Person, field,
              QStringLiteral("Не може да превишава ") + money(limit) + QStringLiteral(" (") + QLatin1String(percent) +
                  QStringLiteral(" на сто от сумата в поле ") + kBaseLabel + QStringLiteral(")!"));
      }
    };
    // A base of 12345.67 gives a limit of 1234.57: an amount of 1234.57 passes and 1234.58 is
    // reported. The two reductions are held to it separately, not as a sum.
    const double l10 = RoundToDigits(2, base / 10);
    share("TaxReductionIns", l10, "10");
    share("TaxReductionHealthIns", l10, "10");
    share("TaxReductionDonation01", RoundToDigits(2, base / 20), "5");
    share("TaxReductionDonation02", RoundToDigits(2, base * 15 / 100), "15");
    share("TaxReductionDonation03", RoundToDigits(2, base / 2), "50");
    if (exceeds(amount(person, "TaxReductionChildren"), 600)) {
      a.add(Where::Person, "TaxReductionChildren", QStringLiteral("Не може да превишава 600 лв.!"));
    }
    for (const char* field : {"TaxBase491", "Tax", "Diff18"}) {
      if (isNull(person, field)) {
        a.add(Where::Person, field, kRequired);
      }
    }
    const double diff = amount(person, "Diff18");
    const QString diffLabel = Spr73_6::PersonLabel(QStringLiteral("Diff18"));
    // The sign of Diff18 selects the rule: at 50.00 Sum19Deducted may reach 50.00, at -50.00
    // Sum19Refund may. At 0 or null neither is limited here.
    if (diff > 0 && exceeds(amount(person, "Sum19Deducted"), diff)) {
      a.add(Where::Person, "Sum19Deducted",
            QStringLiteral("Сумата не може да е по-голяма от стойността в поле ") + diffLabel + QLatin1Char('!'));
    }
    if (diff < 0 && exceeds(amount(person, "Sum19Refund"), std::fabs(diff))) {
      a.add(Where::Person, "Sum19Refund", QStringLiteral("Сумата не може да е по-голяма от стойността в поле ") +
                                              diffLabel + QStringLiteral(" с положителен знак!"));
    }
    if (amount(person, "SumTaxDeducted") < 0) {
      a.add(Where::Person, "SumTaxDeducted", kNegative);
    }
  }

  if (RoundToDigits(2, amount(person, "TaxReductionDisabled") - base) > kTolerance) {
    a.add(Where::Person, "TaxReductionDisabled", QStringLiteral("Не може да превишава стойността в поле ") + kBaseLabel +
                                                     QStringLiteral(" (") + money(base) + QStringLiteral(")!"));
  }
  // The base must equal TaxBase491 plus the nine reductions. With a base of 10000 and reductions
  // of 1000 and 600, TaxBase491 has to be 8400; an entry of 8300 leaves a rest of 100 and is
  // reported. A new reduction field must join this list, or correct rows would fail.
  double rest = base - amount(person, "TaxBase491");
  for (const char* field : {"TaxReductionDisabled", "TaxReductionIns", "TaxReductionHealthIns", "TaxReductionRetire",
                            "TaxReductionDonation01", "TaxReductionDonation02", "TaxReductionDonation03",
                            "TaxReductionChildren", "TaxReductionChildrenDisab"}) {
    rest -= amount(person, field);
  }
  // The absolute value catches a deviation in either direction, and the rounding removes what ten
  // subtractions leave behind.
  if (RoundToDigits(2, std::fabs(rest)) > kTolerance) {
    a.add(Where::Person, "TaxBase491", QStringLiteral("Не може да се различава от стойността в поле ") + kBaseLabel +
                                           QStringLiteral(" минус сборът от сумите в полета от 8 до 16 (Данъчни "
                                                          "облекчения)"));
  }

  for (const Spr73_6Values& income : incomes) {
    // Keeps the person's id beside the row's own, because the form has to select the person before
    // it can find the income row.
    const Adder i{errors, a.personId, intOf(income.value(QStringLiteral("ID")))};
    const QString code = text(income, "IncomeCode");
    if (code.isEmpty()) {
      i.add(Where::Income, "IncomeCode", kRequired);
    } else if (code != QLatin1String("101") && code != QLatin1String("102") && code != QLatin1String("103")) {
      i.add(Where::Income, "IncomeCode", QStringLiteral("Допустими стойности: 101, 102, 103!"));
    }
    const QString employer = text(income, "EmployerEIK");
    if (employer.isEmpty()) {
      i.add(Where::Income, "EmployerEIK", kRequired);
    } else {
      checkIdentifier(i, Where::Income, "EmployerEIK", employer, kBadLength);
    }
    if (text(income, "EmployerName").isEmpty()) {
      i.add(Where::Income, "EmployerName", kRequired);
    }
    if (amount(income, "Income") < 0) {
      i.add(Where::Income, "Income", kNegative);
    }
    if (amount(income, "AdvanceTax") < 0) {
      i.add(Where::Income, "AdvanceTax", kNegative);
    }
    const QString transform = text(income, "EIKTransfrom");
    if (!transform.isEmpty()) {
      // Equality is tested before the format, so the submitter's own identifier gets this message
      // alone.
      if (transform == submitterEik) {
        i.add(Where::Income, "EIKTransfrom",
              QStringLiteral("Идентификаторът не може да бъде равен на идентификатора, посочен в поле подател на "
                             "справката!"));
      } else {
        checkIdentifier(i, Where::Income, "EIKTransfrom", transform, kBadLength);
      }
    }
  }
}

Spr73_6CheckSource::Spr73_6CheckSource(const QSqlDatabase& db, int periodId) : db_(db), periodId_(periodId) {}

Spr73_6Values Spr73_6CheckSource::period() const
{
  QSqlQuery q = ExecSql(db_, QStringLiteral("select * from \"Spr73_6_Period\" where \"ID\" = ?"), {periodId_});
  return q.next() ? Internal::Spr73_6ChecksImpl::rowOf(q) : Spr73_6Values();
}

QString Spr73_6CheckSource::submitterEik() const
{
  const QVariant v =
      SqlScalar(db_, QStringLiteral("select \"InsurerEIK\" from \"Spr73_6_Period\" where \"ID\" = ?"), {periodId_});
  return v.isNull() ? QString() : v.toString();
}

// Blank identifiers are left out, or persons without one would count as duplicates of each other.
// Only stored rows are seen, not an edit still open in a grid.
QSet<QString> Spr73_6CheckSource::duplicateIdents() const
{
  QSqlQuery q = ExecSql(db_, QStringLiteral("select \"IdentNo\" from \"Spr73_6\" "
                                            "where (\"ID__Spr73_6_Period\" = ?) and \"IdentNo\" is not null "
                                            "and \"IdentNo\" <> '' group by \"IdentNo\" having count(*) > 1"),
                        {periodId_});
  QSet<QString> idents;
  while (q.next()) {
    idents.insert(q.value(0).toString());
  }
  return idents;
}

QList<int> Spr73_6CheckSource::personIds() const
{
  QSqlQuery q =
      ExecSql(db_, QStringLiteral("select \"ID\" from \"Spr73_6\" where \"ID__Spr73_6_Period\" = ? order by \"ID\""),
              {periodId_});
  QList<int> ids;
  while (q.next()) {
    ids << q.value(0).toInt();
  }
  return ids;
}

Spr73_6Values Spr73_6CheckSource::person(int personId) const
{
  QSqlQuery q = ExecSql(db_, QStringLiteral("select * from \"Spr73_6\" where \"ID\" = ?"), {personId});
  return q.next() ? Internal::Spr73_6ChecksImpl::rowOf(q) : Spr73_6Values();
}

QList<Spr73_6Values> Spr73_6CheckSource::incomes(int personId) const
{
  QSqlQuery q = ExecSql(db_, QStringLiteral("select * from \"Spr73_6_Income\" where \"ID__Spr73_6\" = ? order by \"ID\""),
                        {personId});
  QList<Spr73_6Values> rows;
  while (q.next()) {
    rows << Internal::Spr73_6ChecksImpl::rowOf(q);
  }
  return rows;
}

void Spr73_6CheckSource::checkHeader(DeclrErrorList& errors) const { CheckSpr73_6Header(period(), errors); }

// Rereads the person and its incomes by ID, so callers have to end open edits before they rely on
// the result.
void Spr73_6CheckSource::checkPerson(int personId, const QSet<QString>& duplicates, const QString& submitterEik,
                                     DeclrErrorList& errors) const
{
  const Spr73_6Values p = person(personId);
  // A person deleted since the caller listed the IDs is skipped; an empty map would otherwise
  // produce required findings for a row nobody can open.
  if (p.isEmpty()) {
    return;
  }
  const QString ident = p.value(QStringLiteral("IdentNo")).toString();
  CheckSpr73_6Person(p, incomes(personId), !ident.isEmpty() && duplicates.contains(ident), submitterEik, errors);
}
