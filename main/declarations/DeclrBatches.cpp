#include "DeclrBatches.h"

#include "DataModules.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "ImportClear.h"
#include "QorException.h"
#include "SqlHelpers.h"

#include <QDir>
#include <QSqlQuery>

namespace Internal::DeclrBatchesImpl {

// Tells the current-data windows of the table when the operation ends (also
// after a failure part-way: the windows only read their rows again).
class NotifyCurrentRows {
public:
  explicit NotifyCurrentRows(const QString& table) : table_(table) {}
  ~NotifyCurrentRows() { DeclrCurrentRowsNotifier::instance().notify(table_); }
  NotifyCurrentRows(const NotifyCurrentRows&) = delete;
  NotifyCurrentRows& operator=(const NotifyCurrentRows&) = delete;

private:
  QString table_;
};

QString q(const QString& name) { return QuoteIdent(name); }

QString currentExportNo(const DeclrBatchKind& kind)
{
  return kind.currentExportNoNull ? QStringLiteral("null") : QStringLiteral("0");
}

void notSent(const QString& reason)
{
  MessageDlgQor(QStringLiteral("Данните не са изпратени!") + (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason),
                mtError, mbOK, 0, mrOk);
}

void copyRows(const QSqlDatabase& db, const DeclrBatchKind& kind, const QString& where, const QVariantList& values)
{
  QStringList quoted;
  for (const QString& c : DeclrCopiedColumns(db, kind)) {
    quoted << q(c);
  }
  const QString cols = quoted.join(QStringLiteral(", "));
  if (DeclrBatchOnHeader(kind)) {
    ExecSql(db,
            QStringLiteral("insert into %1 (\"ExportNo\", %2) select 0, %2 from %1 where %3 order by %4")
                .arg(q(kind.table), cols, where, q(kind.keyField)),
            values);
    return;
  }
  ExecSql(db,
          QStringLiteral("insert into %1 (\"Status\", \"ExportNo\", %2) select 0, %3, %2 from %1 where %4 order by %5")
              .arg(q(kind.table), cols, currentExportNo(kind), where, q(kind.keyField)),
          values);
}

void copied() { MessageDlgQor(QStringLiteral("Данните са копирани!"), mtInformation, mbOK, 0, mrOk); }

void clearCurrent(const DeclrBatchKind& kind)
{
  if (kind.clearCurrent) {
    kind.clearCurrent();
  }
}

int pendingRows(const QSqlDatabase& db, const DeclrBatchKind& kind, const DeclrSendSteps& steps)
{
  return steps.countPending ? steps.countPending(db)
                            : SqlScalar(db, QStringLiteral("select count(*) from ") + QuoteIdent(kind.table) +
                                                QStringLiteral(" where ") + DeclrCurrentCondition(kind))
                                  .toInt();
}

void noneToSend() { MessageDlgQor(QStringLiteral("Няма текущи данни за изпращане!"), mtInformation, mbOK, 0, mrOk); }

} // namespace Internal::DeclrBatchesImpl

QString DeclrCurrentField(const DeclrBatchKind& kind)
{
  return DeclrBatchOnHeader(kind) ? QStringLiteral("ExportNo") : kind.currentField;
}

const DeclrBatchKind& Declr12015BatchKind()
{
  static const DeclrBatchKind kind{QStringLiteral("Declr1_2015"), QStringLiteral("ID"), QStringLiteral("ExportDate"),
                                   false, [] { return ClearCurrentDeclr12015(); }};
  return kind;
}

QString DeclrCurrentCondition(const DeclrBatchKind& kind)
{
  if (DeclrBatchOnHeader(kind)) {
    return QStringLiteral("\"ExportNo\" = 0");
  }
  if (kind.currentField.compare(QLatin1String("Status"), Qt::CaseInsensitive) != 0) {
    return QuoteIdent(kind.currentField) + QStringLiteral(" = 0"); // rows without a Status
  }
  // A current row's ExportNo is null or 0 (rows of older tables and of the
  // table tool carry either): the form shows and the send takes the same rows.
  return QStringLiteral("\"Status\" = 0 and coalesce(\"ExportNo\", 0) = 0");
}

int GetDeclrMaxExportNo(const QSqlDatabase& db, const DeclrBatchKind& kind)
{
  if (DeclrBatchOnHeader(kind)) {
    // Headers may outlive their rows (every row returned singly): the number
    // comes from the headers, so a new batch never takes a header's number.
    const QString h = QuoteIdent(kind.headerTable);
    return SqlScalar(db, QStringLiteral("select max(%1) as \"MaxNo\" from %1").arg(h)).toInt();
  }
  return SqlScalar(db, QStringLiteral("select max(\"ExportNo\") as \"MaxNo\" from ") + QuoteIdent(kind.table)).toInt();
}

int AskNoDefault(const QString& message, int dlgType, int buttons)
{
  return AskAgencyQuestion(message, dlgType, buttons, mbNo, mrNo);
}

bool MarkDeclrCurrentSent(const QSqlDatabase& db, const DeclrBatchKind& kind, qsizetype expected, int batchNo,
                          const QDate& date)
{
  using Internal::DeclrBatchesImpl::q;
  QSqlQuery query = ExecSql(db,
                            QStringLiteral("update %1 set \"Status\" = 1, \"ExportNo\" = ?, %2 = ? where %3")
                                .arg(q(kind.table), q(kind.dateField), DeclrCurrentCondition(kind)),
                            {batchNo, date.toString(Qt::ISODate)});
  return query.numRowsAffected() == expected;
}

std::unique_ptr<ImmediateTransaction> DeclrSendLock(const QSqlDatabase& db)
{
  try {
    return std::make_unique<ImmediateTransaction>(db);
  } catch (const EQorDatabaseError&) {
    Internal::DeclrBatchesImpl::notSent(
        QStringLiteral("Базата данни на фирмата е заета (данните ѝ се изпращат от друго копие на програмата). "
                       "Опитайте отново по-късно."));
    return nullptr;
  }
}

bool DeclrSendPastErrors(const std::function<bool()>& checkRows, const std::function<void()>& showErrors,
                         const std::function<void()>& hideErrors)
{
  const bool noErrors = checkRows ? checkRows() : true;
  if (!noErrors && AskNoDefault(QStringLiteral("Открити са грешки! Желаете ли да продължите операцията?"), mtWarning,
                                mbYes | mbNo) != mrYes) {
    if (showErrors) {
      showErrors();
    }
    return false;
  }
  if (hideErrors) {
    hideErrors();
  }
  return true;
}

DeclrSendResult SendDeclrBatch(const DeclrBatchKind& kind, const DeclrSendSteps& steps)
{
  using namespace Internal::DeclrBatchesImpl;
  DeclrSendResult result;
  if (steps.emptyBeforeConfirm && pendingRows(CompanyDatabase(), kind, steps) == 0) {
    noneToSend();
    result.outcome = SendOutcome::Empty;
    return result;
  }
  if (!DeclrSendPastErrors(steps.checkRows, steps.showErrors, steps.hideErrors)) {
    result.outcome = SendOutcome::Declined;
    return result;
  }
  if (steps.confirm && !steps.confirm()) {
    result.outcome = SendOutcome::Declined;
    return result;
  }
  const QSqlDatabase db = CompanyDatabase();
  result.sendDate = steps.sendDate ? steps.sendDate() : QDate::currentDate();
  // One send at a time per company: the numbering, the file's final name and
  // the marking happen under the company database's write lock.
  std::unique_ptr<ImmediateTransaction> lock = DeclrSendLock(db);
  if (!lock) {
    result.outcome = SendOutcome::NotSent;
    return result;
  }
  result.batchNo = GetDeclrMaxExportNo(db, kind) + 1;
  const int pending = pendingRows(db, kind, steps);
  if (pending == 0) {
    noneToSend();
    result.outcome = SendOutcome::Empty;
    return result;
  }
  DeclrPreparedFile prepared = steps.prepareFile(db, steps.progress, pending);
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
    const bool marked = steps.markSent
                            ? steps.markSent(db, prepared, result.batchNo, result.sendDate)
                            : MarkDeclrCurrentSent(db, kind, prepared.rows, result.batchNo, result.sendDate);
    if (!marked) {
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
  if (steps.successNamesFile) {
    MessageDlgQor(AgencyWrittenMessage(prepared.file->path()), mtInformation, mbOK, 0, mrOk);
  } else if (!steps.successMessage.isEmpty()) {
    MessageDlgQor(steps.successMessage, mtInformation, mbOK, 0, mrOk);
  }
  result.outcome = SendOutcome::Sent;
  result.rows = int(prepared.rows);
  if (steps.afterSent) {
    steps.afterSent(result.batchNo, result.sendDate);
  }
  return result;
}

DeclrCurrentRowsNotifier& DeclrCurrentRowsNotifier::instance()
{
  static DeclrCurrentRowsNotifier notifier;
  return notifier;
}

QList<DeclrBatch> LoadDeclrBatches(const QSqlDatabase& db, const DeclrBatchKind& kind)
{
  if (kind.ops && kind.ops->load) {
    return kind.ops->load(db);
  }
  using Internal::DeclrBatchesImpl::q;
  if (DeclrBatchOnHeader(kind)) {
    QSqlQuery header = ExecSql(db, QStringLiteral("select * from %1\nwhere %1 <> 0%2")
                                       .arg(q(kind.headerTable),
                                            kind.headerOrder.isEmpty() ? QString()
                                                                       : QStringLiteral("\norder by ") + kind.headerOrder));
    QList<DeclrBatch> batches;
    while (header.next()) {
      const QSqlRecord r = header.record();
      DeclrBatch b;
      b.exportNo = r.value(kind.headerTable).toInt();
      b.status = r.value(QStringLiteral("Status")).toInt();
      b.caption = kind.headerCaption ? kind.headerCaption(r) : QString::number(b.exportNo);
      batches.append(b);
    }
    return batches;
  }
  QSqlQuery query = ExecSql(db, QStringLiteral("select distinct %2, \"ExportNo\", \"Status\" from %1\n"
                                               "where (\"ExportNo\" is not null) and (\"ExportNo\" <> 0)\n"
                                               "order by %2 desc, \"ExportNo\" desc")
                                    .arg(q(kind.table), q(kind.dateField)));
  QList<DeclrBatch> batches;
  while (query.next()) {
    batches.append({QDate::fromString(query.value(0).toString(), Qt::ISODate), query.value(1).toInt(),
                    query.value(2).toInt()});
  }
  return batches;
}

int ToggleDeclrBatchAccepted(const QSqlDatabase& db, const DeclrBatchKind& kind, int exportNo, int currentStatus)
{
  if (kind.ops && kind.ops->toggle) {
    return kind.ops->toggle(db, exportNo, currentStatus);
  }
  if (DeclrBatchOnHeader(kind)) {
    QSqlQuery query = ExecSql(db,
                              QStringLiteral("update %1 set \"Status\" = 2 where %1 = ? and %1 <> 0 and \"Status\" = 1")
                                  .arg(QuoteIdent(kind.headerTable)),
                              {exportNo});
    if (currentStatus != 1 || query.numRowsAffected() == 0) {
      throw EQorException(QString::fromUtf8(kDeclrBatchChanged));
    }
    return 2;
  }
  const int status = currentStatus == 2 ? 1 : 2;
  // Only rows still in the state the window shows change (one statement).
  QSqlQuery query = ExecSql(db,
                            QStringLiteral("update %1 set \"Status\" = ? where \"ExportNo\" = ? and \"Status\" = ?")
                                .arg(QuoteIdent(kind.table)),
                            {status, exportNo, currentStatus});
  if (query.numRowsAffected() == 0) {
    throw EQorException(QString::fromUtf8(kDeclrBatchChanged));
  }
  return status;
}

void ReturnDeclrBatchToCurrent(const QSqlDatabase& db, const DeclrBatchKind& kind, int exportNo)
{
  const Internal::DeclrBatchesImpl::NotifyCurrentRows notify(kind.table);
  if (kind.ops && kind.ops->returnBatch) {
    kind.ops->returnBatch(db, exportNo);
    return;
  }
  using namespace Internal::DeclrBatchesImpl;
  clearCurrent(kind);
  if (DeclrBatchOnHeader(kind)) {
    // The header becomes the current header with its period and numbers; the
    // rows and the header change together, and only while the batch is sent.
    SqlTransaction transaction(db);
    QSqlQuery header = ExecSql(db,
                               QStringLiteral("update %1 set %1 = 0 where %1 = ? and %1 <> 0 and \"Status\" = 1 "
                                              "and not exists (select 1 from %1 where %1 = 0)")
                                   .arg(q(kind.headerTable)),
                               {exportNo});
    if (header.numRowsAffected() == 0) {
      throw EQorException(QString::fromUtf8(kDeclrBatchChanged));
    }
    ExecSql(db, QStringLiteral("update %1 set \"ExportNo\" = 0 where \"ExportNo\" = ?").arg(q(kind.table)), {exportNo});
    transaction.commit();
    return;
  }
  ExecSql(db,
          QStringLiteral("update %1 set \"Status\" = 0, %2 = null, \"ExportNo\" = %3 "
                         "where \"ExportNo\" = ? and \"Status\" = 1")
              .arg(q(kind.table), q(kind.dateField), currentExportNo(kind)),
          {exportNo});
}

void ReturnDeclrRowsToCurrent(const QSqlDatabase& db, const DeclrBatchKind& kind, const QList<int>& ids)
{
  const Internal::DeclrBatchesImpl::NotifyCurrentRows notify(kind.table);
  if (kind.ops && kind.ops->returnRows) {
    kind.ops->returnRows(db, ids);
    return;
  }
  using namespace Internal::DeclrBatchesImpl;
  clearCurrent(kind);
  SqlTransaction transaction(db);
  for (int id : ids) {
    if (DeclrBatchOnHeader(kind)) {
      ExecSql(db,
              QStringLiteral("update %1 set \"ExportNo\" = 0 where %2 = ? and \"ExportNo\" in "
                             "(select %3 from %3 where %3 <> 0 and \"Status\" = 1)")
                  .arg(q(kind.table), q(kind.keyField), q(kind.headerTable)),
              {id});
      continue;
    }
    ExecSql(db,
            QStringLiteral("update %1 set \"Status\" = 0, %2 = null, \"ExportNo\" = %3 "
                           "where %4 = ? and \"Status\" = 1")
                .arg(q(kind.table), q(kind.dateField), currentExportNo(kind), q(kind.keyField)),
            {id});
  }
  transaction.commit();
}

void CopyDeclrBatchToCurrent(const QSqlDatabase& db, const DeclrBatchKind& kind, int exportNo)
{
  const Internal::DeclrBatchesImpl::NotifyCurrentRows notify(kind.table);
  if (kind.ops && kind.ops->copyBatch) {
    kind.ops->copyBatch(db, exportNo);
    return;
  }
  using namespace Internal::DeclrBatchesImpl;
  clearCurrent(kind);
  SqlTransaction transaction(db);
  copyRows(db, kind, QStringLiteral("\"ExportNo\" = ?"), {exportNo});
  if (DeclrBatchOnHeader(kind)) {
    QStringList cols;
    for (const QString& c : TableColumns(db, kind.headerTable)) {
      if (c.compare(kind.headerTable, Qt::CaseInsensitive) != 0 && c.compare(QLatin1String("Status"), Qt::CaseInsensitive) != 0) {
        cols << q(c);
      }
    }
    const QString list = cols.join(QStringLiteral(", "));
    ExecSql(db,
            QStringLiteral("insert into %1 (%1, \"Status\", %2) select 0, 0, %2 from %1 where %1 = ? and %1 <> 0")
                .arg(q(kind.headerTable), list),
            {exportNo});
  }
  transaction.commit();
  copied();
}

void CopyDeclrRowsToCurrent(const QSqlDatabase& db, const DeclrBatchKind& kind, const QList<int>& ids)
{
  const Internal::DeclrBatchesImpl::NotifyCurrentRows notify(kind.table);
  if (kind.ops && kind.ops->copyRows) {
    kind.ops->copyRows(db, ids);
    return;
  }
  using namespace Internal::DeclrBatchesImpl;
  clearCurrent(kind);
  SqlTransaction transaction(db);
  for (int id : ids) {
    copyRows(db, kind, q(kind.keyField) + QStringLiteral(" = ?"), {id});
  }
  transaction.commit();
  copied();
}

bool DeleteDeclrBatch(const QSqlDatabase& db, const DeclrBatchKind& kind, int exportNo)
{
  if (kind.ops && kind.ops->deleteBatch) {
    return kind.ops->deleteBatch(db, exportNo);
  }
  if (LoggedOperator != kServiceOperator) {
    return false;
  }
  if (AskAgencyQuestion(QStringLiteral("Потвърдете операцията!"), mtWarning, mbYes | mbNo, mbYes, mrNo) != mrYes) {
    return false;
  }
  if (DeclrBatchOnHeader(kind)) {
    SqlTransaction transaction(db);
    ExecSql(db, QStringLiteral("delete from %1 where \"ExportNo\" = ?").arg(QuoteIdent(kind.table)), {exportNo});
    QSqlQuery header = ExecSql(db, QStringLiteral("delete from %1 where %1 = ? and %1 <> 0").arg(QuoteIdent(kind.headerTable)),
                               {exportNo});
    if (exportNo == 0 || header.numRowsAffected() == 0) {
      throw EQorException(QString::fromUtf8(kDeclrBatchChanged));
    }
    transaction.commit();
    return true;
  }
  // Sent or accepted rows of the batch only: rows returned to the current data meanwhile stay.
  QSqlQuery query =
      ExecSql(db,
              QStringLiteral("delete from %1 where \"ExportNo\" = ? and \"Status\" in (1, 2)").arg(QuoteIdent(kind.table)),
              {exportNo});
  if (query.numRowsAffected() == 0) {
    throw EQorException(QString::fromUtf8(kDeclrBatchChanged));
  }
  return true;
}

QDate DeclrBatchSendDate(const QSqlDatabase& db, const DeclrBatchKind& kind, int exportNo)
{
  return QDate::fromString(SqlScalar(db,
                                     QStringLiteral("select min(%2) from %1 where \"ExportNo\" = ?")
                                         .arg(QuoteIdent(kind.table), QuoteIdent(kind.dateField)),
                                     {exportNo})
                               .toString(),
                           Qt::ISODate);
}

QStringList DeclrCopiedColumns(const QSqlDatabase& db, const DeclrBatchKind& kind)
{
  QStringList names;
  for (const QString& n : TableColumns(db, kind.table)) {
    if (n.compare(kind.keyField, Qt::CaseInsensitive) != 0 && n.compare(QLatin1String("Status"), Qt::CaseInsensitive) != 0 &&
        n.compare(kind.dateField, Qt::CaseInsensitive) != 0 &&
        n.compare(QLatin1String("ExportNo"), Qt::CaseInsensitive) != 0) {
      names << n;
    }
  }
  return names;
}
