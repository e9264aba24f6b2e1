#include "Declr12015Writer.h"

#include "DataModules.h"
#include "Declr12015Record.h"
#include "GlobalUText.h"
#include "ReferenceData.h"
#include "SqlDataSet.h"

namespace Internal::Declr12015Writer {

void appendInt(QString& line, const Field* f)
{
  line += f->isNull() ? QStringLiteral("0") : QString::number(f->asLargeInt());
}

} // namespace Internal::Declr12015Writer

QString Declr12015FileName(int year)
{
  if (year == 2015 || year == 2016) {
    return QStringLiteral("Empl2015.txt");
  }
  if (year == 2017 || year == 2018) {
    return QStringLiteral("Empl2017.txt");
  }
  return QStringLiteral("EMPL2019.TXT");
}

Declr12015LineMaker::Declr12015LineMaker(const DataSet& rows)
{
  // Every position's field once, not by name per row.
  for (int n = 1; n <= 57; ++n) {
    fields_[n] = (n == 3 || n == 57) ? nullptr : rows.fieldByName(QStringLiteral("F%1").arg(n));
  }
  kodPrekOsig_ = rows.fieldByName(QStringLiteral("KodPrekOsig"));
  unpaidDays_ = rows.fieldByName(QStringLiteral("DniNeplOtpOsigStaj"));
}

QByteArray Declr12015LineMaker::make(const QString& employerBulstat, const QString& fundBulstat) const
{
  using Internal::Declr12015Writer::appendInt;
  const Field* yearField = fields_[2];
  const int year = yearField->isNull() ? 0 : yearField->asInteger();
  QString line;
  line.reserve(512);
  for (int n = 1; n <= 57; ++n) {
    if ((n >= 33 && n <= 35 && year >= 2017) || ((n == 52 || n == 53) && year >= 2019)) {
      continue;
    }
    if (n > 1) {
      line += QLatin1Char(',');
    }
    if (n == 3 || n == 57) {
      line += QLatin1Char('"');
      line += n == 3 ? employerBulstat : fundBulstat;
      line += QLatin1Char('"');
      continue;
    }
    const Field* f = fields_[n];
    switch (f->dataType()) {
    case FieldType::String:
    case FieldType::WideString:
      line += QLatin1Char('"');
      if (!f->isNull()) {
        line += f->asString().toUpper();
      }
      line += QLatin1Char('"');
      break;
    case FieldType::Float:
      line += AgencyFixed(f->isNull() ? 0.0 : f->asFloat(), 15, 2);
      break;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
      appendInt(line, f);
      break;
    default:
      break;
    }
    if (n == 18 && year >= 2017) {
      line += QLatin1Char(',');
      appendInt(line, kodPrekOsig_);
    }
    if (n == 23 && year >= 2019) {
      line += QLatin1Char(',');
      appendInt(line, unpaidDays_);
    }
  }
  return WideStringToString(line, 1251);
}

QByteArray MakeDeclr12015Line(const DataSet& row, const QString& employerBulstat, const QString& fundBulstat)
{
  return Declr12015LineMaker(row).make(employerBulstat, fundBulstat);
}

AgencyWriteResult WriteDeclr12015File(int exportNo, QList<int>* writtenIds, AgencyProgress* progress)
{
  QString folder;
  if (!ResolveExportFolder(folder)) {
    return AgencyWriteResult::Stopped;
  }
  SqlDataSet rows(CompanyDatabase());
  Declr12015::DefineFields(rows, nullptr);
  rows.commandText = QStringLiteral("select * from \"Declr1_2015\" where \"ExportNo\" = :p order by \"ID\"");
  rows.setParam(QStringLiteral("p"), exportNo);
  rows.open();
  rows.first();
  const Field* yearField = rows.fieldByName(QStringLiteral("F2"));
  const int firstYear = rows.isEmpty() || yearField->isNull() ? 0 : yearField->asInteger();
  const QString path = folder + Declr12015FileName(firstYear);
  if (!ConfirmOverwrite(path)) {
    return AgencyWriteResult::Stopped;
  }
  ExportEmployerBulstat = GetEmployerBulstat();
  ExportFundBulstat = GetFundBulstat();
  QList<int> ids;
  ids.reserve(rows.recordCount());
  const Declr12015LineMaker maker(rows);
  const Field* idField = rows.fieldByName(QStringLiteral("ID"));
  const AgencyWriteResult result = WriteAgencyLines(
      path, rows.recordCount(),
      [&](int i) {
        rows.setRecNo(i + 1);
        ids.append(idField->asInteger());
        return maker.make(ExportEmployerBulstat, ExportFundBulstat);
      },
      progress);
  if (writtenIds && result == AgencyWriteResult::Written) {
    *writtenIds = ids;
  }
  return result;
}
