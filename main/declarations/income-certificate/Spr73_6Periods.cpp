/*
 * Keeps the periods, persons and income rows of the income certificate with direct SQL on the
 * company database, without a data set in between. A person names its period in ID__Spr73_6_Period
 * and an income row names its person in ID__Spr73_6, so moving a person changes one column, while
 * copying or deleting one must take the income rows along. Operations on several rows hold a
 * SqlTransaction and commit as their last database step, so an exception on the way never reaches
 * the commit. Persons are passed around as lists of IDs.
 */
#include "Spr73_6Periods.h"

#include "DataModules.h"
#include "ImportClear.h"
#include "QorException.h"
#include "SqlDataSet.h"
#include "SqlHelpers.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace Internal::Spr73_6PeriodsImpl {

// An empty text is stored as NULL, never as an empty string; textOf turns NULL back into an empty
// text when the header is read.
QVariant textOrNull(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Appends a copy of a row of Table (every column but ID, with Changes put in)
// and gives its ID.
int copyRow(const QSqlDatabase& db, const QString& table, const QSqlRecord& row, const QString& changedField,
            const QVariant& changedValue)
{
  // The three lists grow in step, so the n-th value binds to the n-th mark. An income row with ID
  // 7, ID__Spr73_6 3 and Income 100, copied with ID__Spr73_6 changed to 12, is inserted as
  // (ID__Spr73_6, Income) with the values 12 and 100.
  QStringList cols;
  QStringList marks;
  QVariantList values;
  for (int i = 0; i < row.count(); ++i) {
    const QString name = row.fieldName(i);
    // ID is left out so that the database assigns a new one, which lastInsertId reads below.
    if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) {
      continue;
    }
    cols << QuoteIdent(name);
    marks << QStringLiteral("?");
    values << (name.compare(changedField, Qt::CaseInsensitive) == 0 ? changedValue : row.value(i));
  }
  QSqlQuery q = ExecSql(db, QStringLiteral("insert into %1 (%2) values (%3)")
                                .arg(QuoteIdent(table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                        values);
  return q.lastInsertId().toInt();
}

} // namespace Internal::Spr73_6PeriodsImpl

bool LoadSpr73_6Header(int periodId, Spr73_6Header& header)
{
  using namespace Internal::Spr73_6PeriodsImpl;
  // An ID below 1 is answered without asking the database, and the caller's header stays as it
  // was.
  if (periodId < 1) {
    return false;
  }
  QSqlQuery q = ExecSql(CompanyDatabase(),
                        QStringLiteral("select \"InsurerEIK\", \"InsurerName\", \"InsurerPhone\", \"InsurerEMail\", "
                                       "\"ReprName\", \"ReprIdent\", \"TaxYear\", \"FlagTermination\" "
                                       "from \"Spr73_6_Period\" where \"ID\" = ?"),
                        {periodId});
  if (!q.next()) {
    return false;
  }
  header.insurerEik = textOf(q.value(0));
  header.insurerName = textOf(q.value(1));
  header.insurerPhone = textOf(q.value(2));
  header.insurerEMail = textOf(q.value(3));
  header.reprName = textOf(q.value(4));
  header.reprIdent = textOf(q.value(5));
  // A NULL year stays null; a plain toInt would turn it into 0 and the unset year would be lost.
  header.taxYear = q.value(6).isNull() ? QVariant() : QVariant(q.value(6).toInt());
  // NULL converts to 0 and so reads as false, as does every value other than 1.
  header.termination = q.value(7).toInt() == 1;
  return true;
}

bool SaveSpr73_6Header(int periodId, const Spr73_6Header& header)
{
  using namespace Internal::Spr73_6PeriodsImpl;
  QSqlQuery q = ExecSql(CompanyDatabase(),
                        QStringLiteral("update \"Spr73_6_Period\" set \"InsurerEIK\" = ?, \"InsurerName\" = ?, "
                                       "\"InsurerPhone\" = ?, \"InsurerEMail\" = ?, \"ReprName\" = ?, \"ReprIdent\" = ?, "
                                       "\"TaxYear\" = ?, \"FlagTermination\" = ? where \"ID\" = ?"),
                        {textOrNull(header.insurerEik), textOrNull(header.insurerName), textOrNull(header.insurerPhone),
                         textOrNull(header.insurerEMail), textOrNull(header.reprName), textOrNull(header.reprIdent),
                         header.taxYear, header.termination ? 1 : 0, periodId});
  // The update itself shows whether the row is there: no affected row means failure to the caller.
  return q.numRowsAffected() > 0;
}

int Spr73_6PeriodStatus(int periodId)
{
  const QVariant v =
      SqlScalar(CompanyDatabase(), QStringLiteral("select \"Status\" from \"Spr73_6_Period\" where \"ID\" = ?"), {periodId});
  // A missing period and a period with a NULL Status both give 0.
  return v.isValid() && !v.isNull() ? v.toInt() : 0;
}

int MarkSpr73_6PeriodSent(int periodId, const QDate& sendDate)
{
  const QSqlDatabase db = CompanyDatabase();
  SqlTransaction transaction(db);
  // The Status = 1 condition joins the check and the change in one statement: a second call for
  // the same period finds Status 2, affects no row and ends in the exception, before the commit.
  QSqlQuery q = ExecSql(db,
                        QStringLiteral("update \"Spr73_6_Period\" set \"Status\" = 2, \"ExportDate\" = ? "
                                       "where \"ID\" = ? and \"Status\" = 1"),
                        {sendDate, periodId});
  if (q.numRowsAffected() != 1) {
    throw EQorException(QStringLiteral("Периодът вече не е текущ (изпратен или изтрит междувременно)."));
  }
  // Asked for only after the old period has left Status 1, otherwise that one would still count as
  // current. It runs before the commit, so when it throws, the commit is not reached.
  const int next = GetCurrentSpr73_6Period(true);
  transaction.commit();
  return next;
}

void DeleteSpr73_6Persons(const QList<int>& personIds)
{
  const QSqlDatabase db = CompanyDatabase();
  SqlTransaction transaction(db);
  for (int id : personIds) {
    // Income rows go before their person, so no income row is left naming a person that is gone.
    // An ID without rows deletes nothing and is no error.
    ExecSql(db, QStringLiteral("delete from \"Spr73_6_Income\" where \"ID__Spr73_6\" = ?"), {id});
    ExecSql(db, QStringLiteral("delete from \"Spr73_6\" where \"ID\" = ?"), {id});
  }
  transaction.commit();
}

QList<int> CopySpr73_6Persons(const QList<int>& personIds, int targetPeriod)
{
  using namespace Internal::Spr73_6PeriodsImpl;
  const QSqlDatabase db = CompanyDatabase();
  SqlTransaction transaction(db);
  QList<int> copies;
  for (int id : personIds) {
    QSqlQuery person = ExecSql(db, QStringLiteral("select * from \"Spr73_6\" where \"ID\" = ?"), {id});
    if (!person.next()) {
      // A person that no longer exists is skipped, so the result can be shorter than the input:
      // for 5, 6, 9 with 6 gone it holds two IDs and can't be matched to the input by position.
      continue;
    }
    const int copy = copyRow(db, QStringLiteral("Spr73_6"), person.record(), QStringLiteral("ID__Spr73_6_Period"),
                             targetPeriod);
    // Read in ID order so that the copies are inserted in the same sequence as the originals.
    QSqlQuery incomes =
        ExecSql(db, QStringLiteral("select * from \"Spr73_6_Income\" where \"ID__Spr73_6\" = ? order by \"ID\""), {id});
    while (incomes.next()) {
      // The copied income row is tied to the new person's ID, not to the one it was read from.
      copyRow(db, QStringLiteral("Spr73_6_Income"), incomes.record(), QStringLiteral("ID__Spr73_6"), copy);
    }
    copies << copy;
  }
  transaction.commit();
  return copies;
}

void MoveSpr73_6Persons(const QList<int>& personIds, int targetPeriod)
{
  const QSqlDatabase db = CompanyDatabase();
  SqlTransaction transaction(db);
  for (int id : personIds) {
    // The person keeps its ID, so its income rows still point to it and need no update.
    ExecSql(db, QStringLiteral("update \"Spr73_6\" set \"ID__Spr73_6_Period\" = ? where \"ID\" = ?"), {targetPeriod, id});
  }
  transaction.commit();
}

QList<int> Spr73_6PersonIds(int periodId)
{
  QSqlQuery q = ExecSql(CompanyDatabase(),
                        QStringLiteral("select \"ID\" from \"Spr73_6\" where \"ID__Spr73_6_Period\" = ? order by \"ID\""),
                        {periodId});
  QList<int> ids;
  while (q.next()) {
    ids << q.value(0).toInt();
  }
  return ids;
}

QString Spr73_6IdList(const QList<int>& markedIds, int currentId)
{
  QStringList parts;
  for (int id : markedIds) {
    parts << QString::number(id);
  }
  // The current row counts only when nothing is marked: marks 12, 5 with current 9 give "12,5", no
  // marks with current 9 give "9", and no marks with current 0 give an empty text.
  if (parts.isEmpty() && currentId > 0) {
    parts << QString::number(currentId);
  }
  return parts.join(QLatin1Char(','));
}
