#include "Declr12015Writer.h"

#include "DataModules.h"
#include "GlobalUMessages.h"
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

QByteArray MakeDeclr12015Line(const DataSet& row, const QString& employerBulstat, const QString& fundBulstat)
{
  using Internal::Declr12015Writer::appendInt;
  const Field* yearField = row.fieldByName(QStringLiteral("F2"));
  const int year = yearField->isNull() ? 0 : yearField->asInteger();
  QString line;
  for (int n = 1; n <= 57; ++n) {
    if ((n >= 33 && n <= 35 && year >= 2017) || ((n == 52 || n == 53) && year >= 2019)) {
      continue;
    }
    if (n > 1) {
      line += QLatin1Char(',');
    }
    if (n == 3 || n == 57) {
      line += QLatin1Char('"') + (n == 3 ? employerBulstat : fundBulstat) + QLatin1Char('"');
      continue;
    }
    const Field* f = row.fieldByName(QStringLiteral("F%1").arg(n));
    switch (f->dataType()) {
    case FieldType::String:
    case FieldType::WideString:
      line += QLatin1Char('"') + (f->isNull() ? QString() : f->asString().toUpper()) + QLatin1Char('"');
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
      appendInt(line, row.fieldByName(QStringLiteral("KodPrekOsig")));
    }
    if (n == 23 && year >= 2019) {
      line += QLatin1Char(',');
      appendInt(line, row.fieldByName(QStringLiteral("DniNeplOtpOsigStaj")));
    }
  }
  return WideStringToString(line, 1251);
}

void CheckDeclr12015LineTexts(const DataSet& row)
{
  for (const int n : {4, 6, 7, 19, 28}) {
    const Field* f = row.fieldByName(QStringLiteral("F%1").arg(n));
    if (f->isNull()) {
      continue;
    }
    const QChar c = AgencyTextRefusedChar(f->asString());
    if (!c.isNull()) {
      const QString shown = c == QLatin1Char('"') ? QStringLiteral("\"") : QStringLiteral("нов ред");
      throw AgencyValueRefused{QStringLiteral("Ред No") + QString::number(row.recNo()) + QStringLiteral(": Полето ") +
                               f->displayLabel() + QStringLiteral(" съдържа забранен символ: \"") + shown +
                               QStringLiteral("\"!")};
    }
  }
}

Declr12015File PrepareDeclr12015File(const QSqlDatabase& db, int exportNo, AgencyProgress* progress)
{
  Declr12015File prepared;
  QString folder;
  if (!ResolveExportFolder(folder)) {
    prepared.result = AgencyWriteResult::Stopped;
    return prepared;
  }
  SqlDataSet rows(db);
  Declr12015::DefineFields(rows, nullptr);
  // The current rows are those with batch 0 that are still current: the
  // same rows a send marks.
  rows.commandText = QStringLiteral("select * from \"Declr1_2015\" where \"ExportNo\" = :p") +
                     (exportNo == 0 ? QStringLiteral(" and \"Status\" = 0") : QString()) +
                     QStringLiteral(" order by \"ID\"");
  rows.setParam(QStringLiteral("p"), exportNo);
  rows.open();
  rows.first();
  const Field* yearField = rows.fieldByName(QStringLiteral("F2"));
  const int firstYear = rows.isEmpty() || yearField->isNull() ? 0 : yearField->asInteger();
  prepared.file = std::make_unique<AgencyFile>(folder + Declr12015FileName(firstYear));
  prepared.result = prepared.file->confirmOverwrite();
  if (prepared.result != AgencyWriteResult::Written) {
    return prepared;
  }
  ExportEmployerBulstat = GetEmployerBulstat();
  ExportFundBulstat = GetFundBulstat();
  QList<int> ids;
  prepared.result = prepared.file->write(
      rows.recordCount(),
      [&](int i) {
        rows.setRecNo(i + 1);
        CheckDeclr12015LineTexts(rows);
        ids.append(rows.fieldByName(QStringLiteral("ID"))->asInteger());
        return MakeDeclr12015Line(rows, ExportEmployerBulstat, ExportFundBulstat);
      },
      progress);
  if (prepared.result == AgencyWriteResult::Written) {
    prepared.ids = ids;
  }
  return prepared;
}

AgencyWriteResult WriteDeclr12015File(int exportNo, QList<int>* writtenIds, AgencyProgress* progress)
{
  Declr12015File prepared = PrepareDeclr12015File(CompanyDatabase(), exportNo, progress);
  if (prepared.result != AgencyWriteResult::Written) {
    return prepared.result;
  }
  const AgencyWriteResult result = prepared.file->install();
  if (result != AgencyWriteResult::Written) {
    return result;
  }
  prepared.file->finish();
  MessageDlgQor(QStringLiteral("Операцията завърши успешно!"), mtInformation, mbOK, 0, mrOk);
  if (writtenIds) {
    *writtenIds = prepared.ids;
  }
  return AgencyWriteResult::Written;
}
