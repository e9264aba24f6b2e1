#pragma once
// The agency files with one line per row of a company table (Declaration 3,
// the contract notifications): the agency file frame (AgencyFileWriter.h)
// around the kind's line builder.
//
//   1-3. the kind's fixed name in the export folder (StartExportFile);
//   4.   the employer's and the fund's BULSTAT, read once;
//   5-8. one line per row of the table matching the condition, in key order
//        (the key column is named as the table), under the progress window.
//
// A line builder refuses a value the file cannot carry with AgencyValueRefused.

#include "AgencyFileWriter.h"

#include <QSqlDatabase>
#include <QVariantList>

class DataSet;
class DeclrCodeLists;
class SqlDataSet;

struct AgencyTableFile {
  const char* fileName; // the fixed name in the export folder
  const char* table;    // the company table, also the name of its key column
  void (*defineFields)(DataSet& rows, DeclrCodeLists* lists);
  // The line of the current row (without line end), in the file's code page.
  QByteArray (*makeLine)(const DataSet& row, const QString& employerBulstat, const QString& fundBulstat);
};

// Sets Rows' statement for the rows of Table matching Where (bound values
// :p0, :p1, ...) in key order, and binds the values; Rows is not opened.
void SelectAgencyTableRows(SqlDataSet& rows, const char* table, const QString& where, const QVariantList& values);

// Frame steps 1 to 8 for the rows of the kind's table matching Where (bound
// values :p0, :p1, ...); Rows of the result is their number when Written.
AgencyPreparedFile PrepareAgencyTableFile(const AgencyTableFile& kind, const QSqlDatabase& db, const QString& where,
                                          const QVariantList& values, AgencyProgress* progress = nullptr);

// The file of a sent batch again (statuses stay); the success message names the file.
AgencyWriteResult WriteAgencyTableBatch(const AgencyTableFile& kind, int exportNo, AgencyProgress* progress = nullptr);
