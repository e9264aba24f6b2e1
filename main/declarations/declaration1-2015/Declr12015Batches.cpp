/*
 * Ties the Declaration 1 - 2015 table to the generic batch functions by passing them
 * Declr12015BatchKind(), and works out the protocol period with one query. The send translates its
 * steps into the frame's DeclrSendSteps, adding the preparation of the file and, when asked for,
 * the protocol. Most other operations only forward their arguments, so their rules are those of
 * the generic functions.
 */
#include "Declr12015Batches.h"

#include "DataModules.h"
#include "Declr12015Writer.h"
#include "GlobalUMessages.h"
#include "SqlHelpers.h"

#include <QSqlQuery>

namespace Internal::Declr12015Batches {

// Pads with a leading zero: 3 gives "03", 12 stays "12".
QString twoDigits(int month)
{
  return QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

// The condition is joined into the SQL text, so it must be fixed text from the code with exactly
// one placeholder; the value itself is bound.
ProtocolPeriod period(const QSqlDatabase& db, const QString& where, const QVariant& value)
{
  // The period as year * 100 + month: its minimum is the earliest period.
  const QString from = QStringLiteral(" from \"Declr1_2015\" where ") + where;
  // March 2015 becomes 201503 and November 2015 becomes 201511. Dividing by 100 gives back the
  // year, the remainder the month, so these rows yield "2015", "03" and "11".
  QSqlQuery q = ExecSql(
      db, QStringLiteral("select min(\"F2\" * 100 + \"F1\"), max(\"F2\" * 100 + \"F1\"), count(*)") + from, {value});
  ProtocolPeriod p;
  if (q.next()) {
    // An aggregate query returns a row even when nothing matches: the minimum is then null and the
    // count 0, and the year and months keep their defaults.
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

} // namespace Internal::Declr12015Batches

int GetDeclr12015MaxExportNo(const QSqlDatabase& db)
{
  return GetDeclrMaxExportNo(db, Declr12015BatchKind());
}

ProtocolPeriod ComputeDeclr12015CurrentPeriod(const QSqlDatabase& db)
{
  return Internal::Declr12015Batches::period(db, QStringLiteral("\"Status\" = ?"), 0);
}

ProtocolPeriod ComputeDeclr12015BatchPeriod(const QSqlDatabase& db, int exportNo)
{
  return Internal::Declr12015Batches::period(db, QStringLiteral("\"ExportNo\" = ?"), exportNo);
}

Declr12015SendResult SendDeclr12015(const Declr12015SendSteps& steps)
{
  DeclrSendSteps frame;
  frame.checkRows = steps.checkRows;
  frame.showErrors = steps.showErrors;
  frame.hideErrors = steps.hideErrors;
  frame.sendDate = steps.sendDate;
  frame.progress = steps.progress;
  // Export number 0 stands for the current rows, which have no batch yet.
  frame.prepareFile = [](const QSqlDatabase& db, AgencyProgress* progress, int pending) {
    Declr12015File file = PrepareDeclr12015File(db, 0, progress, pending);
    DeclrPreparedFile prepared;
    prepared.result = file.result;
    prepared.file = std::move(file.file);
    // The count is taken from the same ids that are handed over, so the frame compares the rows it
    // marks with exactly those in the file.
    prepared.rows = file.ids.size();
    prepared.ids = file.ids;
    return prepared;
  };
  frame.successMessage = QStringLiteral("Операцията завърши успешно!");
  if (steps.printProtocol) {
    // Runs after the rows are marked, so the period is looked up by the new batch number; they no
    // longer count as current.
    frame.afterSent = [](int batchNo, const QDate& sendDate) {
      const ProtocolPeriod p = ComputeDeclr12015BatchPeriod(CompanyDatabase(), batchNo);
      CallPrintProtocol(MakeProtocolLines(p, QString::number(p.count), QString(), QString(), sendDate));
    };
  }
  return SendDeclrBatch(Declr12015BatchKind(), frame);
}

QList<Declr12015Batch> LoadDeclr12015Batches(const QSqlDatabase& db)
{
  return LoadDeclrBatches(db, Declr12015BatchKind());
}

int ToggleDeclr12015BatchAccepted(const QSqlDatabase& db, int exportNo, int currentStatus)
{
  return ToggleDeclrBatchAccepted(db, Declr12015BatchKind(), exportNo, currentStatus);
}

void ReturnDeclr12015BatchToCurrent(const QSqlDatabase& db, int exportNo)
{
  ReturnDeclrBatchToCurrent(db, Declr12015BatchKind(), exportNo);
}

void ReturnDeclr12015RowsToCurrent(const QSqlDatabase& db, const QList<int>& ids)
{
  ReturnDeclrRowsToCurrent(db, Declr12015BatchKind(), ids);
}

void CopyDeclr12015BatchToCurrent(const QSqlDatabase& db, int exportNo)
{
  CopyDeclrBatchToCurrent(db, Declr12015BatchKind(), exportNo);
}

void CopyDeclr12015RowsToCurrent(const QSqlDatabase& db, const QList<int>& ids)
{
  CopyDeclrRowsToCurrent(db, Declr12015BatchKind(), ids);
}

bool DeleteDeclr12015Batch(const QSqlDatabase& db, int exportNo)
{
  return DeleteDeclrBatch(db, Declr12015BatchKind(), exportNo);
}

AgencyWriteResult WriteDeclr12015BatchAgain(int exportNo, AgencyProgress* progress)
{
  return WriteDeclr12015File(exportNo, nullptr, progress);
}

bool PrintDeclr12015BatchProtocol(const QSqlDatabase& db, int exportNo)
{
  const ProtocolPeriod p = ComputeDeclr12015BatchPeriod(db, exportNo);
  // The date is read back from the stored batch, whereas the protocol printed right after a send
  // uses the date just chosen.
  const QDate date = DeclrBatchSendDate(db, Declr12015BatchKind(), exportNo);
  return CallPrintProtocol(MakeProtocolLines(p, QString::number(p.count), QString(), QString(), date));
}
