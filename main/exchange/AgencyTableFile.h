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
#include "DataSet.h"

#include <QSqlDatabase>
#include <QVariantList>

#include <cstddef>
#include <memory>

class DeclrCodeLists;
class SqlDataSet;

// The lines of the rows of one data set: the kind looks its fields up once
// (never by name per row); the maker gives the line of the current record
// (without line end), in the file's code page.
using AgencyLineMaker = std::function<QByteArray(const QString& employerBulstat, const QString& fundBulstat)>;

// The fields of a kind's line looked up by name once for all rows of a data
// set, in the order of Names (a line maker's base).
template <std::size_t N>
class AgencyLineFields {
protected:
  AgencyLineFields(const DataSet& rows, const char* const (&names)[N]) : rows_(&rows)
  {
    for (std::size_t i = 0; i < N; ++i) {
      fields_[i] = rows.fieldByName(QLatin1String(names[i]));
    }
  }
  const DataSet* rows_;
  const Field* fields_[N] = {};
};

// The AgencyLineMaker of a kind's maker class (made from the rows, make()
// giving the current record's line).
template <class Maker>
AgencyLineMaker AgencyLineMakerOf(const DataSet& rows)
{
  return [maker = std::make_shared<const Maker>(rows)](const QString& employer, const QString& fund) {
    return maker->make(employer, fund);
  };
}

struct AgencyTableFile {
  const char* fileName; // the fixed name in the export folder
  const char* table;    // the company table, also the name of its key column
  void (*defineFields)(DataSet& rows, DeclrCodeLists* lists);
  AgencyLineMaker (*lineMaker)(const DataSet& rows);
};

// Sets Rows' statement for the rows of Table matching Where (bound values
// :p0, :p1, ...) in key order, and binds the values; Rows is not opened.
void SelectAgencyTableRows(SqlDataSet& rows, const char* table, const QString& where, const QVariantList& values);

// Frame steps 1 to 8 for the rows of the kind's table matching Where (bound
// values :p0, :p1, ...); Rows of the result is their number when Written.
// ExpectedRows: their number when the caller has counted them (0: not
// counted), so the load makes room for them once.
AgencyPreparedFile PrepareAgencyTableFile(const AgencyTableFile& kind, const QSqlDatabase& db, const QString& where,
                                          const QVariantList& values, AgencyProgress* progress = nullptr,
                                          int expectedRows = 0);

// The file of a sent batch again (statuses stay); the success message names the file.
AgencyWriteResult WriteAgencyTableBatch(const AgencyTableFile& kind, int exportNo, AgencyProgress* progress = nullptr);
