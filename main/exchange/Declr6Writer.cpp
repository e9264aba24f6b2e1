/*
 * Sums the Declr6 rows into groups by period, pay date, kind and change flag, and writes up to
 * four of these groups with the employer's data as a single line. Loading the groups is separate
 * from preparing the file, so a caller can look at them first. A batch written again loads its
 * groups by export number, prepares the file and installs it.
 */
#include "Declr6Writer.h"

#include "BusyCursor.h"
#include "DataModules.h"
#include "GlobalUText.h"
#include "ReferenceData.h"
#include "SqlHelpers.h"

#include <QApplication>
#include <QSqlQuery>

namespace Internal::Declr6WriterImpl {

// Quotes inside the text become blanks, so the value A"B is written as "A B" and cannot end its
// field early.
QString quoted(QString text)
{
  text.replace(QLatin1Char('"'), QLatin1Char(' '));
  return QLatin1Char('"') + text + QLatin1Char('"');
}

// Null gives an empty field, which keeps it apart from a stored 0, written as 0.
QString keyText(const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toLongLong()); }

} // namespace Internal::Declr6WriterImpl

QList<Declr6Group> LoadDeclr6Groups(const QSqlDatabase& db, const QString& where, const QVariantList& values)
{
  QString sql = QStringLiteral("select \"Mesec\", \"Godina\", \"DatePay\", \"KindPay\", \"FlagChange\"");
  for (const char* a : kDeclr6Amounts) {
    sql += QStringLiteral(", sum(\"%1\")").arg(QLatin1String(a));
  }
  QString bound = where;
  // Counts down so that :p10 is replaced before :p1; the other way round, :p1 would match inside
  // :p10 and leave "?0". The question marks are bound by place, so the condition must use each
  // placeholder once and in ascending order.
  for (int i = int(values.size()) - 1; i >= 0; --i) {
    bound.replace(QStringLiteral(":p%1").arg(i), QStringLiteral("?"));
  }
  sql += QStringLiteral(" from \"Declr6\" where ") + bound +
         QStringLiteral(" group by \"Godina\", \"Mesec\", \"DatePay\", \"KindPay\", \"FlagChange\""
                        " order by \"Godina\", \"Mesec\", \"DatePay\", \"KindPay\", \"FlagChange\"");
  QSqlQuery q = ExecSql(db, sql, values);
  QList<Declr6Group> groups;
  while (q.next()) {
    Declr6Group g;
    g.mesec = q.value(0).isNull() ? QVariant() : QVariant(q.value(0).toInt());
    g.godina = q.value(1).isNull() ? QVariant() : QVariant(q.value(1).toInt());
    // Only the first ten characters are parsed, so a value with a time such as 2014-03-25T00:00:00
    // still gives 2014-03-25.
    const QDate pay = QDate::fromString(q.value(2).toString().left(10), Qt::ISODate);
    // The stored value is kept beside the parsed date, which becomes null both for a null and for
    // a text that is not a date.
    g.datePayRaw = q.value(2);
    g.datePay = q.value(2).isNull() || !pay.isValid() ? QVariant() : QVariant(pay);
    g.kindPay = q.value(3).isNull() ? QVariant() : QVariant(q.value(3).toInt());
    g.flagChange = q.value(4).isNull() ? QVariant() : QVariant(q.value(4).toInt());
    for (int i = 0; i < 8; ++i) {
      // The sums follow the five key columns, so amount 0 is column 5 and amount 7 is column 12. A
      // sum over nulls only is null and reads as 0.0.
      g.amounts[i] = q.value(5 + i).toDouble();
    }
    groups << g;
  }
  return groups;
}

Declr6Employer LoadDeclr6Employer(const QSqlDatabase& db)
{
  Declr6Employer e;
  e.bulstat = GetEmployerBulstat(db);
  QSqlQuery q = ExecSql(db, QStringLiteral("select \"Upravitel\", \"ChlOsKasa\", \"E_mail\", \"Tel\", \"GSM\" from "
                                           "\"Employer\" limit 1"));
  // Without an Employer row the texts stay empty and only the BULSTAT, loaded separately, is set.
  if (q.next()) {
    e.upravitel = q.value(0).toString();
    e.chlOsKasa = q.value(1).toInt();
    e.email = q.value(2).toString();
    e.tel = q.value(3).toString();
    e.gsm = q.value(4).toString();
  }
  return e;
}

QByteArray MakeDeclr6Line(const Declr6Employer& employer, const QList<Declr6Group>& groups,
                          const QString& fundBulstat)
{
  using namespace Internal::Declr6WriterImpl;
  // quoted() replaces quotes but leaves line breaks alone, and one of those would split the file's
  // only line, so it is refused before anything is built.
  for (const QString& t : {employer.upravitel, employer.email, employer.tel, employer.gsm}) {
    if (t.contains(QLatin1Char('\r')) || t.contains(QLatin1Char('\n'))) {
      throw AgencyValueRefused{QStringLiteral("Данните за работодателя (\"Служебни данни\") съдържат нов ред!")};
    }
  }
  QStringList f;
  f << QLatin1Char('"') + employer.bulstat + QLatin1Char('"') << quoted(employer.upravitel.toUpper())
    << QString::number(employer.chlOsKasa) << quoted(employer.email.toUpper()) << quoted(employer.tel)
    << quoted(employer.gsm);
  // The line has a fixed shape of 6 employer fields, 4 x 13 group fields and the fund's BULSTAT,
  // 59 in all. A missing group still takes its 13 empty fields (5 keys and 8 amounts), which keeps
  // the BULSTAT in the last place.
  for (int n = 0; n < 4; ++n) {
    if (n >= groups.size()) {
      for (int i = 0; i < 13; ++i) {
        f << QString();
      }
      continue;
    }
    const Declr6Group& g = groups[n];
    // The change flag is written before the kind of payment, the reverse of their order in the
    // query.
    f << keyText(g.mesec) << keyText(g.godina)
      << (g.datePay.isNull() ? QString() : g.datePay.toDate().toString(QStringLiteral("dd/MM/yyyy")))
      << keyText(g.flagChange) << keyText(g.kindPay);
    // A group's sum that does not fit its field refuses the send (the file's
    // one line), naming the field and the group.
    const AgencyAmounts amounts(1, [n](const QString& name) { return QStringLiteral("%1 на група %2").arg(name).arg(n + 1); });
    for (int i = 0; i < 8; ++i) {
      const double a = g.amounts[i];
      // A zero sum leaves its field empty instead of writing 0.00.
      f << (a == 0.0 ? QString() : amounts.fixed(QLatin1String(kDeclr6Amounts[i]), a, 13, 2));
    }
  }
  f << QLatin1Char('"') + fundBulstat + QLatin1Char('"');
  return WideStringToString(f.join(QLatin1Char(',')), 1251);
}

AgencyPreparedFile PrepareDeclr6File(const QSqlDatabase& db, const QList<Declr6Group>& groups)
{
  AgencyPreparedFile prepared;
  if (!StartExportFile(prepared, QLatin1String(kDeclr6FileName))) {
    return prepared;
  }
  // One line: the hourglass instead of the progress window.
  BusyCursor busy;
  const Declr6Employer employer = LoadDeclr6Employer(db);
  const QString fund = GetFundBulstat(db);
  prepared.file->setEndBytes(QByteArray(1, char(26)));
  struct Silent : AgencyProgress {
    void start(const QString&, int) override {}
    bool step(int) override { return true; }
    void finish() override {}
  } silent;
  prepared.result = prepared.file->write(
      1, [&](int) { return MakeDeclr6Line(employer, groups, fund); }, &silent);
  if (prepared.result == AgencyWriteResult::Written) {
    // This counts the groups in the line, not lines: 2 groups give 2, and 6 give 4.
    prepared.rows = std::min<qsizetype>(groups.size(), 4);
  }
  return prepared;
}

AgencyWriteResult WriteDeclr6File(int exportNo)
{
  const QSqlDatabase db = CompanyDatabase();
  AgencyPreparedFile prepared =
      PrepareDeclr6File(db, LoadDeclr6Groups(db, QStringLiteral("\"ExportNo\" = :p0"), {exportNo}));
  return InstallPreparedFileAndReport(prepared);
}
