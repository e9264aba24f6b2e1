/*
 * Turns the rows of one table into an agency file. The select is set and the fields defined before
 * the data set opens, then the writer asks for line after line and each request moves the data set
 * to its record. Preparing leaves the file uninstalled; only the batch variant installs and
 * reports it.
 */
#include "AgencyTableFile.h"

#include "DataModules.h"
#include "ReferenceData.h"
#include "SqlDataSet.h"

void SelectAgencyTableRows(SqlDataSet& rows, const char* table, const QString& where, const QVariantList& values)
{
  const QString key = QLatin1Char('"') + QLatin1String(table) + QLatin1Char('"');
  // One name serves twice: for table X the statement reads from "X" and sorts by column "X".
  rows.commandText = QStringLiteral("select * from ") + key + QStringLiteral(" where ") + where +
                     QStringLiteral(" order by ") + key;
  for (int i = 0; i < values.size(); ++i) {
    rows.setParam(QStringLiteral("p%1").arg(i), values[i]);
  }
}

AgencyPreparedFile PrepareAgencyTableFile(const AgencyTableFile& kind, const QSqlDatabase& db, const QString& where,
                                          const QVariantList& values, AgencyProgress* progress, int expectedRows)
{
  AgencyPreparedFile prepared;
  if (!StartExportFile(prepared, QLatin1String(kind.fileName))) {
    return prepared;
  }
  SqlDataSet rows(db);
  kind.defineFields(rows, nullptr);
  SelectAgencyTableRows(rows, kind.table, where, values);
  // Clamped before the cast, because a negative int would turn into a huge std::size_t.
  rows.expectedRows = std::size_t(std::max(0, expectedRows));
  rows.open();
  const QString employer = GetEmployerBulstat(db);
  const QString fund = GetFundBulstat(db);
  const AgencyLineMaker line = kind.lineMaker(rows);
  prepared.result = prepared.file->write(
      rows.recordCount(),
      [&](int i) {
        rows.setRecNo(i + 1);
        return line(employer, fund);
      },
      progress);
  if (prepared.result == AgencyWriteResult::Written) {
    prepared.rows = rows.recordCount();
  }
  return prepared;
}

AgencyWriteResult WriteAgencyTableBatch(const AgencyTableFile& kind, int exportNo, AgencyProgress* progress)
{
  AgencyPreparedFile prepared =
      PrepareAgencyTableFile(kind, CompanyDatabase(), QStringLiteral("\"ExportNo\" = :p0"), {exportNo}, progress);
  return InstallPreparedFileAndReport(prepared);
}
