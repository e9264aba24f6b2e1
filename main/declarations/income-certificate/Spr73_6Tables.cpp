/*
 * Lets a person or income row be written only after asking the database, right before the write,
 * whether its period still has Status 1. Two count queries answer that, one by period and one by
 * person through a join; the table classes call them with the old or new key and then pass the
 * write on to SqlTableDataSet. On a refusal onNotCurrent runs first and an exception follows, so
 * the inherited write is not reached.
 */
#include "Spr73_6Tables.h"

#include "DeclrFormFrame.h"
#include "QorException.h"
#include "SqlHelpers.h"

bool Spr73_6PeriodIsCurrent(const QSqlDatabase& db, const QVariant& periodId)
{
  // A row without a period has nothing to check and counts as not current, so inserting it is
  // refused.
  if (periodId.isNull() || !periodId.isValid()) {
    return false;
  }
  return SqlScalar(db, QStringLiteral("select count(*) from \"Spr73_6_Period\" where \"ID\" = ? and \"Status\" = 1"),
                   {periodId})
             .toInt() > 0;
}

bool Spr73_6PersonIsCurrent(const QSqlDatabase& db, const QVariant& personId)
{
  if (personId.isNull() || !personId.isValid()) {
    return false;
  }
  // The join makes a missing person, a missing period and a period with another Status look alike:
  // the count is 0.
  return SqlScalar(db,
                   QStringLiteral("select count(*) from \"Spr73_6\" s join \"Spr73_6_Period\" p "
                                  "on p.\"ID\" = s.\"ID__Spr73_6_Period\" where s.\"ID\" = ? and p.\"Status\" = 1"),
                   {personId})
             .toInt() > 0;
}

TSpr73_6PersonTable::TSpr73_6PersonTable(const QSqlDatabase& connection) : SqlTableDataSet(connection)
{
  tableName = QStringLiteral("Spr73_6");
  // Sorting by the owner's key first keeps the persons of one period together, in ID order within
  // it.
  indexFieldNames = QStringLiteral("ID__Spr73_6_Period;ID");
}

void TSpr73_6PersonTable::refuse()
{
  // The callback is optional and has to run before the throw, which ends the method.
  if (onNotCurrent) {
    onNotCurrent();
  }
  throw EQorException(QString::fromUtf8(kDeclrRowNotCurrent));
}

// The checks run before the write (a refused write leaves the data set as it
// is; the form re-reads its rows afterwards).
void TSpr73_6PersonTable::writeInsert()
{
  if (!Spr73_6PeriodIsCurrent(connection(), fieldByName(QStringLiteral("ID__Spr73_6_Period"))->value())) {
    refuse();
  }
  SqlTableDataSet::writeInsert();
}

// The old ID finds the person as stored, so its present period is checked even when the edited row
// already names another one.
void TSpr73_6PersonTable::writeUpdate()
{
  // The row as it was read and the period it moves to must both be current.
  if (!Spr73_6PersonIsCurrent(connection(), oldValue(fieldByName(QStringLiteral("ID")))) ||
      !Spr73_6PeriodIsCurrent(connection(), fieldByName(QStringLiteral("ID__Spr73_6_Period"))->value())) {
    refuse();
  }
  SqlTableDataSet::writeUpdate();
}

void TSpr73_6PersonTable::writeDelete()
{
  const QVariant id = fieldByName(QStringLiteral("ID"))->value();
  if (!Spr73_6PersonIsCurrent(connection(), id)) {
    refuse();
  }
  // Opened only after the check has passed. The income rows and the person are deleted under one
  // commit; if the inherited delete throws, the commit is not reached.
  SqlTransaction transaction(connection());
  ExecSql(connection(), QStringLiteral("delete from \"Spr73_6_Income\" where \"ID__Spr73_6\" = ?"), {id});
  SqlTableDataSet::writeDelete();
  transaction.commit();
}

TSpr73_6IncomeTable::TSpr73_6IncomeTable(const QSqlDatabase& connection) : SqlTableDataSet(connection)
{
  tableName = QStringLiteral("Spr73_6_Income");
  indexFieldNames = QStringLiteral("ID__Spr73_6;ID");
}

// Returns quietly when the write may go on and otherwise leaves by exception, so callers need no
// result to test.
void TSpr73_6IncomeTable::requireCurrentPerson(const QVariant& personId)
{
  if (!Spr73_6PersonIsCurrent(connection(), personId)) {
    if (onNotCurrent) {
      onNotCurrent();
    }
    throw EQorException(QString::fromUtf8(kDeclrRowNotCurrent));
  }
}

void TSpr73_6IncomeTable::writeInsert()
{
  requireCurrentPerson(fieldByName(QStringLiteral("ID__Spr73_6"))->value());
  SqlTableDataSet::writeInsert();
}

void TSpr73_6IncomeTable::writeUpdate()
{
  // Both owners are checked: a row moved from person 3 to person 8 needs each of them in a current
  // period. When only amounts change, the same person is asked about twice.
  requireCurrentPerson(oldValue(fieldByName(QStringLiteral("ID__Spr73_6"))));
  requireCurrentPerson(fieldByName(QStringLiteral("ID__Spr73_6"))->value());
  SqlTableDataSet::writeUpdate();
}

void TSpr73_6IncomeTable::writeDelete()
{
  requireCurrentPerson(fieldByName(QStringLiteral("ID__Spr73_6"))->value());
  SqlTableDataSet::writeDelete();
}
