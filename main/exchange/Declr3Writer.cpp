#include "Declr3Writer.h"

#include "DataModules.h"
#include "Declr3Record.h"
#include "GlobalUMessages.h"
#include "GlobalUText.h"
#include "IdentValidators.h"
#include "ReferenceData.h"
#include "SqlDataSet.h"
#include "SqlHelpers.h"

#include <QDir>

namespace Internal::Declr3WriterImpl {

QString text(const DataSet& row, const char* name)
{
  const Field* f = row.fieldByName(QLatin1String(name));
  return f->isNull() ? QString() : f->asString();
}

double amount(const DataSet& row, const char* name)
{
  const Field* f = row.fieldByName(QLatin1String(name));
  return f->isNull() ? 0.0 : f->asFloat();
}

// An unquoted text of the line: a comma, quote or line break would split it.
QString unquoted(const DataSet& row, const char* name)
{
  const QString value = text(row, name);
  for (const QChar c : value) {
    if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      const QString shown = c == QLatin1Char(',') || c == QLatin1Char('"') ? QString(c) : QStringLiteral("нов ред");
      throw AgencyValueRefused{QStringLiteral("Ред No") + QString::number(row.recNo()) + QStringLiteral(": Полето ") +
                               row.fieldByName(QLatin1String(name))->displayLabel() +
                               QStringLiteral(" съдържа забранен символ: \"") + shown + QStringLiteral("\"!")};
    }
  }
  return value;
}

} // namespace Internal::Declr3WriterImpl

QByteArray MakeDeclr3Line(const DataSet& row, const QString& employerBulstat, const QString& fundBulstat)
{
  using namespace Internal::Declr3WriterImpl;
  const QStringList fields = {
      text(row, "Mesec"),
      text(row, "Godina"),
      QLatin1Char('"') + employerBulstat + QLatin1Char('"'),
      text(row, "VidOsiguren"),
      unquoted(row, "EGN"),
      text(row, "FlagEGNxLNCH"),
      unquoted(row, "Family"),
      unquoted(row, "Initials"),
      text(row, "OtDen"),
      text(row, "DoDen"),
      AgencyFixed(amount(row, "Dohod"), 10, 2),
      AgencyFixed(amount(row, "ProcentVn"), 4, 1),
      text(row, "CodCorrection"),
      QLatin1Char('"') + fundBulstat + QLatin1Char('"'),
  };
  QByteArray line = WideStringToString(fields.join(QLatin1Char(',')), 1251);
  WinToDos(line);
  return line;
}

AgencyPreparedFile PrepareDeclr3File(const QSqlDatabase& db, const QString& where, const QVariantList& values,
                                     AgencyProgress* progress)
{
  AgencyPreparedFile prepared;
  QString folder;
  if (!ResolveExportFolder(folder)) {
    return prepared;
  }
  prepared.file = std::make_unique<AgencyFile>(folder + QLatin1String(kDeclr3FileName));
  prepared.result = prepared.file->confirmOverwrite();
  if (prepared.result != AgencyWriteResult::Written) {
    return prepared;
  }
  SqlDataSet rows(db);
  Declr3::DefineFields(rows, nullptr);
  rows.commandText = QStringLiteral("select * from \"Declr3\" where ") + where + QStringLiteral(" order by \"Declr3\"");
  for (int i = 0; i < values.size(); ++i) {
    rows.setParam(QStringLiteral("p%1").arg(i), values[i]);
  }
  rows.open();
  const QString employer = GetEmployerBulstat(db);
  const QString fund = GetFundBulstat(db);
  prepared.result = prepared.file->write(
      rows.recordCount(),
      [&](int i) {
        rows.setRecNo(i + 1);
        return MakeDeclr3Line(rows, employer, fund);
      },
      progress);
  if (prepared.result == AgencyWriteResult::Written) {
    prepared.rows = rows.recordCount();
  }
  return prepared;
}

AgencyWriteResult WriteDeclr3File(int exportNo, AgencyProgress* progress)
{
  AgencyPreparedFile prepared =
      PrepareDeclr3File(CompanyDatabase(), QStringLiteral("\"ExportNo\" = :p0"), {exportNo}, progress);
  const AgencyWriteResult result = InstallPreparedFile(prepared);
  if (result == AgencyWriteResult::Written) {
    MessageDlgQor(AgencyWrittenMessage(prepared.file->path()),
                  mtInformation, mbOK, 0, mrOk);
  }
  return result;
}
