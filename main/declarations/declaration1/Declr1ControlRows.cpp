/*
 * Answers two questions from the company's reference tables: which rates a declaration row should
 * carry, and what the lowest insurable income is for an activity and profession group. The rate
 * comparison derives a birth group from the EGN, then walks the control rows and keeps a running
 * list of field messages that the caller owns. The income look-up goes from date to period to
 * amount and then scales the amount. The queries here are selects, and no state is kept between
 * calls.
 */
#include "Declr1ControlRows.h"

#include "AgencyFileWriter.h"
#include "DataModules.h"
#include "DataSet.h"
#include "MainServices.h"
#include "ReferenceData.h"
#include "SqlHelpers.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace Internal::Declr1ControlRowsImpl {

// The size and isDigit tests are needed beside toInt, which also takes a sign or blanks: "+5" and
// " 5" would convert to 5 but throw here.
int digits(const QString& text)
{
  bool ok = false;
  const int n = text.toInt(&ok);
  if (!ok || text.size() != 2 || !text.at(0).isDigit() || !text.at(1).isDigit()) {
    throw EConvertError(QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value"));
  }
  return n;
}

// The rate fields of a control row, in their order; columns added to the
// table later are compared after them.
const QStringList& rateFields()
{
  // The order matters: messages for fields that first differ in the same control row are appended
  // in this sequence.
  static const QStringList names = {
      QStringLiteral("Q__BOLN__R"),  QStringLiteral("Q__BOLN__RS"),  QStringLiteral("Q__SC__R"),
      QStringLiteral("Q__SC__RS"),   QStringLiteral("Q__DOO__R"),    QStringLiteral("Q__DOO__RS"),
      QStringLiteral("Q__U__R"),     QStringLiteral("Q__PKB__R"),    QStringLiteral("Q__PKB__RS"),
      QStringLiteral("Q__DZPO__R"),  QStringLiteral("Q__PDZPO__R"),  QStringLiteral("Q__PDZPO__RS"),
      QStringLiteral("ZOV__R"),      QStringLiteral("ZOV__RS"),      QStringLiteral("ZOVB__R"),
      QStringLiteral("Q__NO__R")};
  return names;
}

QString text(const DataSet& row, const char* name)
{
  const Field* f = row.fieldByName(QLatin1String(name));
  return f->isNull() ? QString() : f->asString();
}

int indexOf(const Declr1ControlEntries& entries, const QString& name)
{
  for (int i = 0; i < entries.size(); ++i) {
    if (entries[i].first == name) {
      return i;
    }
  }
  return -1;
}

} // namespace Internal::Declr1ControlRowsImpl

// Only the month pair tells the century: "0541" has month 41 and gives "60" whatever the year,
// "5912" falls through to the year test and gives "59". Text that is too short or not numeric
// throws from digits().
QString BirthGroupOfEGN(const QString& egn)
{
  using namespace Internal::Declr1ControlRowsImpl;
  const int yy = digits(egn.mid(0, 2));
  const int mm = digits(egn.mid(2, 2));
  if (mm >= 21 && mm <= 32) {
    return QStringLiteral("59");
  }
  if (mm > 40) {
    return QStringLiteral("60");
  }
  return yy >= 60 ? QStringLiteral("60") : QStringLiteral("59");
}

// Entries is extended, not cleared, so the caller passes an empty list for a fresh comparison. A
// malformed EGN throws before the query runs.
bool CompareWithControlRows(const QSqlDatabase& db, const DataSet& row, Declr1ControlEntries& entries,
                            double& maxIncome)
{
  using namespace Internal::Declr1ControlRowsImpl;
  maxIncome = 0;
  bool fitted = false;
  const QString group = BirthGroupOfEGN(text(row, "EGN"));
  const Field* yearField = row.fieldByName(QStringLiteral("Gody"));
  const int year = yearField->isNull() ? 0 : yearField->asInteger();
  // A NULL code reads as empty text here and in the control row alike, so two missing codes count
  // as equal.
  const QString vo = text(row, "VOsiguren");
  const QString vz = text(row, "VZOsiguren");
  QSqlQuery q = ExecSql(db, QStringLiteral("select * from \"IDKontrl\" order by \"IDKontrol\""));
  // This is a copy, so columns found in the table extend this call's list and leave the static one
  // as it is.
  QStringList compared = rateFields();
  const QSqlRecord record = q.record();
  static const QStringList notRates = {QStringLiteral("IDKontrol"), QStringLiteral("Year"), QStringLiteral("EGN"),
                                       QStringLiteral("VOsiguren"), QStringLiteral("VZOsiguren"),
                                       QStringLiteral("Mod")};
  for (int i = 0; i < record.count(); ++i) {
    const QString name = record.fieldName(i);
    if (!notRates.contains(name, Qt::CaseInsensitive) && !compared.contains(name, Qt::CaseInsensitive)) {
      compared << name;
    }
  }
  while (q.next()) {
    // The NULL test on Year is needed because toInt gives 0 for NULL, which would otherwise fit a
    // row whose own year is missing and was read as 0.
    if (q.value(QStringLiteral("EGN")).toString() != group || q.value(QStringLiteral("Year")).isNull() ||
        q.value(QStringLiteral("Year")).toInt() != year || q.value(QStringLiteral("VOsiguren")).toString() != vo ||
        (year < 2003 && q.value(QStringLiteral("VZOsiguren")).toString() != vz)) {
      continue;
    }
    fitted = true;
    maxIncome = q.value(QStringLiteral("Mod")).toDouble();
    for (const QString& name : compared) {
      // A table column that the data set lacks counts as a zero rate, so it is never reported.
      const Field* f = row.findField(name);
      const double v = !f || f->isNull() ? 0.0 : f->asFloat();
      const double control = q.value(name).toDouble();
      // Looked up anew for each field, since removeAt below shifts the positions of later entries.
      const int at = indexOf(entries, name);
      // With a rate of 25 and control rows of 26.30 and then 29.30, the first opens the entry and
      // the second adds " или " and its value. A third row of 25 removes the entry again.
      if (v != 0 && control != v) {
        const QString value = AgencyFixed(control, 18, 2);
        if (at < 0) {
          entries.append({name, QStringLiteral("Стойността на полето трябва да е ") + value});
        } else {
          entries[at].second += QStringLiteral(" или ") + value;
        }
      } else if (at >= 0) {
        entries.removeAt(at);
      }
    }
    if (entries.isEmpty()) {
      break;
    }
  }
  return fitted;
}

// A result of 0 can also come with Found, for example with no worked days or a NULL amount, so
// callers that must tell a missing amount from a zero one need the found argument.
double GetMinInsurableIncome(const QSqlDatabase& db, const QString& ecAct, QChar profGroup, int digit4, int digit5,
                             int workedDays, int workingDays, const QDate& date, MinIncomeFound* found)
{
  MinIncomeFound unused;
  MinIncomeFound& status = found ? *found : unused;
  status = MinIncomeFound::NotAsked;
  const QString column = profGroup.isDigit() ? MinOsigDohColumn(profGroup.unicode() - '0') : QString();
  bool ok = false;
  const int nom = ecAct.trimmed().toInt(&ok);
  if (column.isEmpty() || !ok || digit4 <= 0 || workingDays <= 0) {
    return 0;
  }
  const int period = TDM::GetPeriodMOD(db, date);
  if (period == 0) {
    status = MinIncomeFound::NoPeriod;
    return 0;
  }
  // A column name cannot be a bound parameter, so it is quoted into the text, while the period and
  // the activity number are bound.
  QSqlQuery q = ExecSql(db,
                        QStringLiteral("select %1 from \"MinOsigDoh\" where \"PeriodMOD\" = ? and \"Nom\" = ?")
                            .arg(QuoteIdent(column)),
                        {period, nom});
  if (!q.next()) {
    status = MinIncomeFound::NoRow;
    return 0;
  }
  status = MinIncomeFound::Found;
  double amount = q.value(0).toDouble();
  // The int is multiplied by the double amount first, so no integer division occurs. For 420.00
  // with digit4 8 and digit5 4 this gives 210.00; 10 worked days of 21 then give 100.00. The
  // second step starts from the already rounded amount, so swapping the steps can change the
  // cents.
  if (digit4 != digit5) {
    amount = double(RoundHalfAway(digit5 * amount / digit4 * 100)) / 100;
  }
  if (workedDays != workingDays) {
    amount = double(RoundHalfAway(workedDays * amount / workingDays * 100)) / 100;
  }
  return amount;
}

// count(*) yields a row even when nothing matches, so the scalar is then 0 and the answer false.
bool MinOsigDohHasActivity(const QSqlDatabase& db, int ecActNo, const QDate& date)
{
  return SqlScalar(db, QStringLiteral("select count(*) from \"MinOsigDoh\" where \"PeriodMOD\" = ? and \"Nom\" = ?"),
                   {TDM::GetPeriodMOD(db, date), ecActNo})
             .toInt() > 0;
}
