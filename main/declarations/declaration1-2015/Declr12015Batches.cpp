#include "Declr12015Batches.h"

#include "DataModules.h"
#include "Declr12015Record.h"
#include "Declr12015Writer.h"
#include "GlobalUMessages.h"
#include "ImportClear.h"
#include "QorException.h"
#include "SqlHelpers.h"

#include <QSqlQuery>

namespace Internal::Declr12015Batches {

// The columns a copy takes over: every column from F1 on.
QStringList copiedColumns()
{
  QStringList names;
  for (const Declr12015::Column& c : Declr12015::Columns()) {
    const QString n = QString::fromLatin1(c.name);
    if (n != QLatin1String("ID") && n != QLatin1String("Status") && n != QLatin1String("ExportDate") &&
        n != QLatin1String("ExportNo")) {
      names << QuoteIdent(n);
    }
  }
  return names;
}

QString twoDigits(int month)
{
  return QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

ProtocolPeriod period(const QSqlDatabase& db, const QString& where, const QVariant& value)
{
  // The period as year * 100 + month: its minimum is the earliest period.
  const QString from = QStringLiteral(" from \"Declr1_2015\" where ") + where;
  QSqlQuery q = ExecSql(
      db, QStringLiteral("select min(\"F2\" * 100 + \"F1\"), max(\"F2\" * 100 + \"F1\"), count(*)") + from, {value});
  ProtocolPeriod p;
  if (q.next()) {
    if (!q.value(0).isNull()) {
      const int first = q.value(0).toInt();
      const int last = q.value(1).toInt();
      p.year = QString::number(first / 100);
      p.firstMonth = twoDigits(first % 100);
      p.lastMonth = twoDigits(last % 100);
    }
    p.count = q.value(2).toInt();
  }
  return p;
}

// Marks the current rows (batch 0, Status 0) as the batch: one statement
// that re-reads each row's status; the number of rows it changed must be
// the number of rows in the file.
bool markSent(const QSqlDatabase& db, qsizetype written, int batchNo, const QDate& date)
{
  QSqlQuery q = ExecSql(db,
                        QStringLiteral("update \"Declr1_2015\" set \"Status\" = 1, \"ExportNo\" = ?, \"ExportDate\" = ? "
                                       "where \"ExportNo\" = 0 and \"Status\" = 0"),
                        {batchNo, date.toString(Qt::ISODate)});
  return q.numRowsAffected() == written;
}

void notSent(const QString& reason)
{
  MessageDlgQor(QStringLiteral("Данните не са изпратени!") + (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason),
                mtError, mbOK, 0, mrOk);
}

void copyRows(const QSqlDatabase& db, const QString& where, const QVariantList& values)
{
  const QString cols = copiedColumns().join(QStringLiteral(", "));
  ExecSql(db,
          QStringLiteral("insert into \"Declr1_2015\" (\"Status\", \"ExportNo\", %1) select 0, 0, %1 "
                         "from \"Declr1_2015\" where %2 order by \"ID\"")
              .arg(cols, where),
          values);
}

void copied()
{
  MessageDlgQor(QStringLiteral("Данните са копирани!"), mtInformation, mbOK, 0, mrOk);
}

} // namespace Internal::Declr12015Batches

int GetDeclr12015MaxExportNo(const QSqlDatabase& db)
{
  return SqlScalar(db, QStringLiteral("select max(\"ExportNo\") as \"MaxNo\" from \"Declr1_2015\"")).toInt();
}

ProtocolPeriod ComputeDeclr12015CurrentPeriod(const QSqlDatabase& db)
{
  return Internal::Declr12015Batches::period(db, QStringLiteral("\"Status\" = ?"), 0);
}

ProtocolPeriod ComputeDeclr12015BatchPeriod(const QSqlDatabase& db, int exportNo)
{
  return Internal::Declr12015Batches::period(db, QStringLiteral("\"ExportNo\" = ?"), exportNo);
}

int AskNoDefault(const QString& message, int dlgType, int buttons)
{
  return AskAgencyQuestion(message, dlgType, buttons, mbNo, mrNo);
}

Declr12015SendResult SendDeclr12015(const Declr12015SendSteps& steps)
{
  using Internal::Declr12015Batches::notSent;
  Declr12015SendResult result;
  const bool noErrors = steps.checkRows ? steps.checkRows() : true;
  if (!noErrors && AskNoDefault(QStringLiteral("Открити са грешки! Желаете ли да продължите операцията?"), mtWarning,
                                mbYes | mbNo) != mrYes) {
    if (steps.showErrors) {
      steps.showErrors();
    }
    result.outcome = SendOutcome::Declined;
    return result;
  }
  if (steps.hideErrors) {
    steps.hideErrors();
  }
  const QSqlDatabase db = CompanyDatabase();
  result.sendDate = steps.sendDate ? steps.sendDate() : QDate::currentDate();
  // One send at a time per company: the numbering, the file's final name and
  // the marking happen under the company database's write lock.
  std::unique_ptr<ImmediateTransaction> lock;
  try {
    lock = std::make_unique<ImmediateTransaction>(db);
  } catch (const EQorDatabaseError&) {
    notSent(QStringLiteral("Базата данни на фирмата е заета (данните ѝ се изпращат от друго копие на програмата). "
                           "Опитайте отново по-късно."));
    result.outcome = SendOutcome::NotSent;
    return result;
  }
  result.batchNo = GetDeclr12015MaxExportNo(db) + 1;
  if (SqlScalar(db, QStringLiteral("select count(*) from \"Declr1_2015\" where \"ExportNo\" = 0 and \"Status\" = 0"))
          .toInt() == 0) {
    MessageDlgQor(QStringLiteral("Няма текущи данни за изпращане!"), mtInformation, mbOK, 0, mrOk);
    result.outcome = SendOutcome::Empty;
    return result;
  }
  Declr12015File prepared = PrepareDeclr12015File(db, 0, steps.progress);
  switch (prepared.result) {
  case AgencyWriteResult::Written:
    break;
  case AgencyWriteResult::Stopped:
    result.outcome = SendOutcome::Stopped;
    return result;
  case AgencyWriteResult::Failed:
    result.outcome = SendOutcome::Failed;
    return result;
  case AgencyWriteResult::Interrupted:
    result.outcome = SendOutcome::Interrupted;
    return result;
  case AgencyWriteResult::Refused:
    result.outcome = SendOutcome::Refused;
    return result;
  }
  try {
    if (!Internal::Declr12015Batches::markSent(db, prepared.ids.size(), result.batchNo, result.sendDate)) {
      lock->rollback();
      notSent(QStringLiteral("Текущите данни бяха променени по време на изпращането."));
      result.outcome = SendOutcome::NotSent;
      return result;
    }
    switch (prepared.file->install()) {
    case AgencyWriteResult::Written:
      break;
    case AgencyWriteResult::Stopped:
      lock->rollback();
      result.outcome = SendOutcome::Stopped;
      return result;
    default:
      lock->rollback();
      notSent(QString());
      result.outcome = SendOutcome::NotSent;
      return result;
    }
    lock->commit();
  } catch (const EQorException& e) {
    prepared.file->undo();
    lock.reset();
    notSent(e.message());
    result.outcome = SendOutcome::NotSent;
    return result;
  }
  prepared.file->finish();
  MessageDlgQor(QStringLiteral("Операцията завърши успешно!"), mtInformation, mbOK, 0, mrOk);
  result.outcome = SendOutcome::Sent;
  result.rows = int(prepared.ids.size());
  if (steps.printProtocol) {
    const ProtocolPeriod p = ComputeDeclr12015BatchPeriod(db, result.batchNo);
    CallPrintProtocol(MakeProtocolLines(p, QString::number(p.count), QString(), QString(), result.sendDate));
  }
  return result;
}

QList<Declr12015Batch> LoadDeclr12015Batches(const QSqlDatabase& db)
{
  QSqlQuery q =
      ExecSql(db, QStringLiteral("select distinct \"ExportDate\", \"ExportNo\", \"Status\" from \"Declr1_2015\"\n"
                                 "where (\"ExportNo\" is not null) and (\"ExportNo\" <> 0)\n"
                                 "order by \"ExportDate\" desc, \"ExportNo\" desc"));
  QList<Declr12015Batch> batches;
  while (q.next()) {
    batches.append({QDate::fromString(q.value(0).toString(), Qt::ISODate), q.value(1).toInt(), q.value(2).toInt()});
  }
  return batches;
}

int ToggleDeclr12015BatchAccepted(const QSqlDatabase& db, int exportNo, int currentStatus)
{
  const int status = currentStatus == 2 ? 1 : 2;
  // Only rows still in the state the window shows change (one statement).
  QSqlQuery q = ExecSql(db, QStringLiteral("update \"Declr1_2015\" set \"Status\" = ? where \"ExportNo\" = ? and \"Status\" = ?"),
                        {status, exportNo, currentStatus});
  if (q.numRowsAffected() == 0) {
    throw EQorException(QString::fromUtf8(kDeclr12015BatchChanged));
  }
  return status;
}

void ReturnDeclr12015BatchToCurrent(const QSqlDatabase& db, int exportNo)
{
  ClearCurrentDeclr12015();
  ExecSql(db,
          QStringLiteral("update \"Declr1_2015\" set \"Status\" = 0, \"ExportDate\" = null, \"ExportNo\" = 0 "
                         "where \"ExportNo\" = ? and \"Status\" = 1"),
          {exportNo});
}

void ReturnDeclr12015RowsToCurrent(const QSqlDatabase& db, const QList<int>& ids)
{
  ClearCurrentDeclr12015();
  SqlTransaction transaction(db);
  for (int id : ids) {
    ExecSql(db,
            QStringLiteral("update \"Declr1_2015\" set \"Status\" = 0, \"ExportDate\" = null, \"ExportNo\" = 0 "
                           "where \"ID\" = ? and \"Status\" = 1"),
            {id});
  }
  transaction.commit();
}

void CopyDeclr12015BatchToCurrent(const QSqlDatabase& db, int exportNo)
{
  ClearCurrentDeclr12015();
  Internal::Declr12015Batches::copyRows(db, QStringLiteral("\"ExportNo\" = ?"), {exportNo});
  Internal::Declr12015Batches::copied();
}

void CopyDeclr12015RowsToCurrent(const QSqlDatabase& db, const QList<int>& ids)
{
  ClearCurrentDeclr12015();
  SqlTransaction transaction(db);
  for (int id : ids) {
    Internal::Declr12015Batches::copyRows(db, QStringLiteral("\"ID\" = ?"), {id});
  }
  transaction.commit();
  Internal::Declr12015Batches::copied();
}

bool DeleteDeclr12015Batch(const QSqlDatabase& db, int exportNo)
{
  if (LoggedOperator != kServiceOperator) {
    return false;
  }
  if (AskAgencyQuestion(QStringLiteral("Потвърдете операцията!"), mtWarning, mbYes | mbNo, mbYes, mrNo) != mrYes) {
    return false;
  }
  // Sent or accepted rows of the batch only: rows returned to the current data meanwhile stay.
  QSqlQuery q = ExecSql(
      db, QStringLiteral("delete from \"Declr1_2015\" where \"ExportNo\" = ? and \"Status\" in (1, 2)"), {exportNo});
  if (q.numRowsAffected() == 0) {
    throw EQorException(QString::fromUtf8(kDeclr12015BatchChanged));
  }
  return true;
}

AgencyWriteResult WriteDeclr12015BatchAgain(int exportNo, AgencyProgress* progress)
{
  return WriteDeclr12015File(exportNo, nullptr, progress);
}

bool PrintDeclr12015BatchProtocol(const QSqlDatabase& db, int exportNo)
{
  const ProtocolPeriod p = ComputeDeclr12015BatchPeriod(db, exportNo);
  const QDate date = QDate::fromString(
      SqlScalar(db, QStringLiteral("select min(\"ExportDate\") from \"Declr1_2015\" where \"ExportNo\" = ?"),
                {exportNo})
          .toString(),
      Qt::ISODate);
  return CallPrintProtocol(MakeProtocolLines(p, QString::number(p.count), QString(), QString(), date));
}
