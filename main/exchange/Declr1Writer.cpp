#include "Declr1Writer.h"

#include "DataModules.h"
#include "Declr1Line.h"
#include "Declr1Record.h"
#include "GlobalUMessages.h"
#include "ReferenceData.h"
#include "SqlDataSet.h"

namespace Internal::Declr1WriterImpl {

// Closes the data set when the writer leaves, whichever way.
class Closer {
public:
  explicit Closer(DataSet& ds) : ds_(ds) {}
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
  QString folder;
  if (!ResolveExportFolder(folder)) {
    return prepared;
  }
  prepared.file = std::make_unique<AgencyFile>(folder + QLatin1String(kDeclr1FileName));
  prepared.result = prepared.file->confirmOverwrite();
  if (prepared.result != AgencyWriteResult::Written) {
    return prepared;
  }
  SqlDataSet rows(db);
  Declr1::DefineFields(rows, nullptr);
  rows.commandText =
      QStringLiteral("select * from \"DravoBasic\" where ") + where + QStringLiteral(" order by \"DravoBasic\"");
  for (int i = 0; i < values.size(); ++i) {
    rows.setParam(QStringLiteral("p%1").arg(i), values[i]);
  }
  rows.open();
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
  const AgencyWriteResult result = InstallPreparedFile(prepared);
  if (result == AgencyWriteResult::Written) {
    MessageDlgQor(AgencyWrittenMessage(prepared.file->path()), mtInformation, mbOK, 0, mrOk);
  }
  return result;
}
