/*
 * Writes Declaration 1 rows of the DravoBasic table through the agency file frame. The batch
 * function prepares the file and then installs it; preparing selects the rows and passes them to
 * WriteDeclr1File, which also accepts a data set chosen by another caller and leaves it closed.
 */
#include "Declr1Writer.h"

#include "AgencyTableFile.h"
#include "DataModules.h"
#include "Declr1Line.h"
#include "Declr1Record.h"
#include "ReferenceData.h"
#include "SqlDataSet.h"

namespace Internal::Declr1WriterImpl {

// Closes the data set when the writer leaves, whichever way.
class Closer {
public:
  explicit Closer(DataSet& ds) : ds_(ds) {}
  // An exception leaving a destructor would end the program, so a failed close is swallowed and
  // the write's own result or exception survives.
  ~Closer()
  {
    try {
      ds_.close();
    } catch (...) {
    }
  }

private:
  DataSet& ds_;
};

} // namespace Internal::Declr1WriterImpl

AgencyWriteResult WriteDeclr1File(DataSet& rows, AgencyFile& file, AgencyProgress* progress)
{
  Internal::Declr1WriterImpl::Closer closer(rows);
  // The line maker gets only the row, so these globals are set before the first line is made.
  ExportEmployerBulstat = GetEmployerBulstat();
  ExportFundBulstat = GetFundBulstat();
  if (!rows.active()) {
    rows.open();
  }
  return file.write(
      rows.recordCount(),
      [&rows](int i) {
        rows.setRecNo(i + 1);
        return MakeDeclr1Line(rows);
      },
      progress);
}

AgencyPreparedFile PrepareDeclr1File(const QSqlDatabase& db, const QString& where, const QVariantList& values,
                                     AgencyProgress* progress)
{
  AgencyPreparedFile prepared;
  if (!StartExportFile(prepared, QLatin1String(kDeclr1FileName))) {
    return prepared;
  }
  SqlDataSet rows(db);
  Declr1::Record().DefineFields(rows, nullptr);
  SelectAgencyTableRows(rows, "DravoBasic", where, values);
  rows.open();
  // Counted before the write, because WriteDeclr1File closes the data set on its way out.
  const qsizetype count = rows.recordCount();
  prepared.result = WriteDeclr1File(rows, *prepared.file, progress);
  if (prepared.result == AgencyWriteResult::Written) {
    prepared.rows = count;
  }
  return prepared;
}

AgencyWriteResult WriteDeclr1BatchFile(int exportNo, AgencyProgress* progress)
{
  AgencyPreparedFile prepared =
      PrepareDeclr1File(CompanyDatabase(), QStringLiteral("\"ExportNo\" = :p0"), {exportNo}, progress);
  return InstallPreparedFileAndReport(prepared);
}
