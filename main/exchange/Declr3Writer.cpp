#include "Declr3Writer.h"

#include "AgencyTableFile.h"
#include "DataSet.h"
#include "Declr3Record.h"
#include "GlobalUText.h"
#include "IdentValidators.h"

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
      throw AgencyFieldRefused(row.recNo(), row.fieldByName(QLatin1String(name))->displayLabel(), c);
    }
  }
  return value;
}

} // namespace Internal::Declr3WriterImpl

QByteArray MakeDeclr3Line(const DataSet& row, const QString& employerBulstat, const QString& fundBulstat)
{
  using namespace Internal::Declr3WriterImpl;
  const AgencyAmounts amounts(row.recNo(), [&row](const QString& name) { return row.fieldByName(name)->displayLabel(); });
  const auto fixed = [&](const char* name, int precision, int digits) {
    return amounts.fixed(QLatin1String(name), amount(row, name), precision, digits);
  };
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
      fixed("Dohod", 10, 2),
      fixed("ProcentVn", 4, 1),
      text(row, "CodCorrection"),
      QLatin1Char('"') + fundBulstat + QLatin1Char('"'),
  };
  QByteArray line = WideStringToString(fields.join(QLatin1Char(',')), 1251);
  WinToDos(line);
  return line;
}

namespace Internal::Declr3WriterImpl {
const AgencyTableFile kFile{kDeclr3FileName, "Declr3",
                            [](DataSet& rows, DeclrCodeLists* lists) { Declr3::Record().DefineFields(rows, lists); },
                            MakeDeclr3Line};
} // namespace Internal::Declr3WriterImpl

AgencyPreparedFile PrepareDeclr3File(const QSqlDatabase& db, const QString& where, const QVariantList& values,
                                     AgencyProgress* progress)
{
  return PrepareAgencyTableFile(Internal::Declr3WriterImpl::kFile, db, where, values, progress);
}

AgencyWriteResult WriteDeclr3File(int exportNo, AgencyProgress* progress)
{
  return WriteAgencyTableBatch(Internal::Declr3WriterImpl::kFile, exportNo, progress);
}
