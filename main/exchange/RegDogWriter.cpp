#include "RegDogWriter.h"

#include "AgencyTableFile.h"
#include "DataSet.h"
#include "GlobalUText.h"
#include "RegDogRecord.h"

namespace Internal::RegDogWriterImpl {

QString text(const DataSet& row, const char* name)
{
  const Field* f = row.fieldByName(QLatin1String(name));
  if (f->isNull()) {
    return QString();
  }
  if (f->dataType() == FieldType::Float) {
    // The shortest decimal text with a point: a decimal comma would split the field.
    return QString::number(f->asFloat(), 'g', 15);
  }
  return f->asString();
}

QString quoted(const DataSet& row, const char* name, bool upper)
{
  const QString value = upper ? text(row, name).toUpper() : text(row, name);
  const QChar c = AgencyTextRefusedChar(value);
  if (!c.isNull()) {
    throw AgencyFieldRefused(row.recNo(), row.fieldByName(QLatin1String(name))->displayLabel(), c);
  }
  return QLatin1Char('"') + value + QLatin1Char('"');
}

void date(QStringList& out, const DataSet& row, const char* name)
{
  const Field* f = row.fieldByName(QLatin1String(name));
  const QDate d = f->isNull() ? QDate() : f->asDateTime().date();
  if (!d.isValid()) {
    out << QString() << QString() << QString();
    return;
  }
  out << QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'))
      << QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0')) << QString::number(d.year());
}

} // namespace Internal::RegDogWriterImpl

QByteArray MakeRegDogLine(const DataSet& row, const QString& employerBulstat, const QString& fundBulstat)
{
  using namespace Internal::RegDogWriterImpl;
  QStringList f;
  f << text(row, "CodCorrection") << text(row, "TipDoc") << QLatin1Char('"') + employerBulstat + QLatin1Char('"')
    << quoted(row, "EGN", false) << text(row, "FlagCh") << quoted(row, "FirstName", true)
    << quoted(row, "MiddleName", true) << quoted(row, "LastName", true);
  QString osn = text(row, "OsnDog");
  if (osn.size() == 1) {
    osn.prepend(QLatin1Char('0'));
  }
  f << osn;
  date(f, row, "DateSkl");
  date(f, row, "DateSklDS");
  f << text(row, "OsnTrV");
  date(f, row, "Srok");
  f << quoted(row, "KodNKP", false) << quoted(row, "KodNKID", false) << quoted(row, "EKATTE", false);
  date(f, row, "DatePrek");
  f << QLatin1Char('"') + fundBulstat + QLatin1Char('"');
  return WideStringToString(f.join(QLatin1Char(',')), 1251);
}

namespace Internal::RegDogWriterImpl {
const AgencyTableFile kFile{kRegDogFileName, "RegDog",
                            [](DataSet& rows, DeclrCodeLists* lists) { RegDog::Record().DefineFields(rows, lists); },
                            MakeRegDogLine};
} // namespace Internal::RegDogWriterImpl

AgencyPreparedFile PrepareRegDogFile(const QSqlDatabase& db, const QString& where, const QVariantList& values,
                                     AgencyProgress* progress)
{
  return PrepareAgencyTableFile(Internal::RegDogWriterImpl::kFile, db, where, values, progress);
}

AgencyWriteResult WriteRegDogFile(int exportNo, AgencyProgress* progress)
{
  return WriteAgencyTableBatch(Internal::RegDogWriterImpl::kFile, exportNo, progress);
}
