/*
 * Turns rows of the Declr1_2015 table into comma-separated Windows-1251 lines and writes a batch
 * of them to the agency's file. A line maker holds pointers to fields and reads whichever record
 * the data set stands on, so the data set must outlive it and be positioned before each call.
 * Preparing a file selects the rows, settles the name and the overwrite question, then checks and
 * writes row by row; installing it is a separate, later step. The year in each row decides which
 * positions its line has, while the first row's year alone decides the file name.
 */
#include "Declr12015Writer.h"

#include "DataModules.h"
#include "GlobalUMessages.h"
#include "Declr12015Record.h"
#include "GlobalUText.h"
#include "ReferenceData.h"
#include "SqlDataSet.h"

#include <cmath>

namespace Internal::Declr12015Writer {

void appendIntBytes(QByteArray& line, const Field* f)
{
  if (f->isNull()) {
    line += '0';
  } else {
    line += QByteArray::number(f->asLargeInt());
  }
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

Declr12015LineMaker::Declr12015LineMaker(const DataSet& rows) : rows_(&rows)
{
  // Every position's field once, not by name per row.
  for (int n = 1; n <= 57; ++n) {
    // The index is the position in the line, so slot 0 stays unused. Slots 3 and 57 stay null
    // because make() fills those positions from its parameters.
    fields_[n] = (n == 3 || n == 57) ? nullptr : rows.fieldByName(QStringLiteral("F%1").arg(n));
  }
  kodPrekOsig_ = rows.fieldByName(QStringLiteral("KodPrekOsig"));
  unpaidDays_ = rows.fieldByName(QStringLiteral("DniNeplOtpOsigStaj"));
}

QByteArray Declr12015LineMaker::make(const QString& employerBulstat, const QString& fundBulstat) const
{
  // The line is built as bytes: numbers are ASCII as they are, only texts go
  // through the Windows-1251 encoder.
  using Internal::Declr12015Writer::appendIntBytes;
  const Field* yearField = fields_[2];
  const int year = yearField->isNull() ? 0 : yearField->asInteger();
  QByteArray line;
  line.reserve(400);
  for (int n = 1; n <= 57; ++n) {
    // Leaving before the comma is added drops the position altogether instead of leaving an empty
    // field. For 2019 this gives 57 - 5 dropped + 2 inserted = 54 fields. Both overloads of
    // Declr12015WideAmounts repeat this condition and must change with it.
    if ((n >= 33 && n <= 35 && year >= 2017) || ((n == 52 || n == 53) && year >= 2019)) {
      continue;
    }
    if (n > 1) {
      line += ',';
    }
    if (n == 3 || n == 57) {
      line += '"';
      line += WideStringToString(n == 3 ? employerBulstat : fundBulstat, 1251);
      line += '"';
      continue;
    }
    const Field* f = fields_[n];
    switch (f->dataType()) {
    case FieldType::String:
    case FieldType::WideString:
      line += '"';
      if (!f->isNull()) {
        // Upper-casing happens on the Unicode text, before it becomes bytes. A quote inside the
        // value is not escaped here; PrepareDeclr12015File runs checkTexts() on the row
        // beforehand.
        line += WideStringToString(f->asString().toUpper(), 1251);
      }
      line += '"';
      break;
    case FieldType::Float: {
      // Negative zero also compares equal to 0.0, so the sign test below keeps it away from the
      // fixed text and sends it to the formatter.
      const double v = f->isNull() ? 0.0 : f->asFloat();
      // Zero (and null) is by far the most common amount: its text is fixed.
      if (v == 0.0 && !std::signbit(v)) {
        line += "0.00";
      } else {
        // Built only for amounts that need formatting; the record number and the field's label
        // serve the message when an amount does not fit.
        const AgencyAmounts amounts(rows_->recNo(), [f](const QString&) { return f->displayLabel(); });
        line += amounts.fixed(f->fieldName(), v, kDeclr12015AmountPrecision, kDeclr12015AmountDigits).toLatin1();
      }
      break;
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
      appendIntBytes(line, f);
      break;
    // A field of another type adds nothing, but its comma is already written, so the later
    // positions do not shift.
    default:
      break;
    }
    // The inserted fields have no F number of their own, so they are tied to the position they
    // follow and bring their own comma.
    if (n == 18 && year >= 2017) {
      line += ',';
      appendIntBytes(line, kodPrekOsig_);
    }
    if (n == 23 && year >= 2019) {
      line += ',';
      appendIntBytes(line, unpaidDays_);
    }
  }
  return line;
}

QByteArray MakeDeclr12015Line(const DataSet& row, const QString& employerBulstat, const QString& fundBulstat)
{
  return Declr12015LineMaker(row).make(employerBulstat, fundBulstat);
}

QList<AgencyWideAmount> Declr12015WideAmounts(const DataSet& row)
{
  const Field* yearField = row.fieldByName(QStringLiteral("F2"));
  const int year = yearField->isNull() ? 0 : yearField->asInteger();
  const Field* amounts[24] = {};
  for (int n = 31; n <= 54; ++n) {
    if (!((n >= 33 && n <= 35 && year >= 2017) || ((n == 52 || n == 53) && year >= 2019))) {
      // Slots of positions the year does not write stay null; the overload called below skips them
      // by the same condition before it touches the pointer.
      amounts[n - 31] = row.fieldByName(QStringLiteral("F%1").arg(n));
    }
  }
  return Declr12015WideAmounts(year, amounts);
}

QList<AgencyWideAmount> Declr12015WideAmounts(int year, const Field* const (&amounts)[24])
{
  QList<AgencyWideAmount> wide;
  for (int n = 31; n <= 54; ++n) {
    if ((n >= 33 && n <= 35 && year >= 2017) || ((n == 52 || n == 53) && year >= 2019)) {
      continue;
    }
    // Position 31 is at index 0 and position 54 at index 23.
    const Field* f = amounts[n - 31];
    // A null amount is written as 0.00 and so cannot be too wide; fields that are not floats are
    // not written with a fixed width.
    if (f->dataType() != FieldType::Float || f->isNull()) {
      continue;
    }
    if (!AgencyAmountFits(f->asFloat(), kDeclr12015AmountPrecision, kDeclr12015AmountDigits)) {
      wide.append({f->fieldName(), f->asFloat(), kDeclr12015AmountPrecision, kDeclr12015AmountDigits});
    }
  }
  return wide;
}

namespace Internal::Declr12015Writer {

// The text positions of a line that may hold a refused character.
constexpr int kTextPositions[] = {4, 6, 7, 19, 28};

void checkText(const DataSet& row, const Field* f)
{
  if (f->isNull()) {
    return;
  }
  // A null character means that nothing in the text is refused. Otherwise the exception carries
  // the record number, the field's label and the character found.
  const QChar c = AgencyTextRefusedChar(f->asString());
  if (!c.isNull()) {
    throw AgencyFieldRefused(row.recNo(), f->displayLabel(), c);
  }
}

} // namespace Internal::Declr12015Writer

void CheckDeclr12015LineTexts(const DataSet& row)
{
  for (const int n : Internal::Declr12015Writer::kTextPositions) {
    Internal::Declr12015Writer::checkText(row, row.fieldByName(QStringLiteral("F%1").arg(n)));
  }
}

void Declr12015LineMaker::checkTexts() const
{
  for (const int n : Internal::Declr12015Writer::kTextPositions) {
    Internal::Declr12015Writer::checkText(*rows_, fields_[n]);
  }
}

Declr12015File PrepareDeclr12015File(const QSqlDatabase& db, int exportNo, AgencyProgress* progress, int expectedRows)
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
  // A negative count is raised to 0 first, since -1 converted to the unsigned type would become a
  // huge number.
  rows.expectedRows = std::size_t(std::max(0, expectedRows));
  rows.open();
  rows.first();
  const Field* yearField = rows.fieldByName(QStringLiteral("F2"));
  // An empty batch or a null year gives 0, for which Declr12015FileName returns EMPL2019.TXT.
  const int firstYear = rows.isEmpty() || yearField->isNull() ? 0 : yearField->asInteger();
  prepared.file = std::make_unique<AgencyFile>(folder + Declr12015FileName(firstYear));
  prepared.result = prepared.file->confirmOverwrite();
  if (prepared.result != AgencyWriteResult::Written) {
    return prepared;
  }
  // Both globals are set before the write starts, because the callback below reads them for every
  // line.
  ExportEmployerBulstat = GetEmployerBulstat();
  ExportFundBulstat = GetFundBulstat();
  QList<int> ids;
  ids.reserve(rows.recordCount());
  const Declr12015LineMaker maker(rows);
  const Field* idField = rows.fieldByName(QStringLiteral("ID"));
  prepared.result = prepared.file->write(
      rows.recordCount(),
      [&](int i) {
        // Record numbers start at 1, the callback's index at 0. The text check comes before the ID
        // is noted and the line is built, so a refused row throws without leaving its ID in the
        // list.
        rows.setRecNo(i + 1);
        maker.checkTexts();
        ids.append(idField->asInteger());
        return maker.make(ExportEmployerBulstat, ExportFundBulstat);
      },
      progress);
  // The IDs are handed over only for a completely written file; after a stop the list stays empty.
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
    // After a failed install, a name in leftOver() is a file that could not be put back, and the
    // user is told about it.
    if (!prepared.file->leftOver().isEmpty()) {
      MessageDlgQor(AgencyNotPutBackMessage({prepared.file->leftOver()}), mtWarning, mbOK, 0, mrOk);
    }
    return result;
  }
  // The new file is already installed here, so a false result only adds a warning about old files
  // that stayed and does not change the returned result.
  const bool finished = prepared.file->finish();
  MessageDlgQor(QStringLiteral("Операцията завърши успешно!"), mtInformation, mbOK, 0, mrOk);
  if (!finished) {
    MessageDlgQor(AgencyOldFilesStayedMessage({prepared.file->leftOver()}), mtWarning, mbOK, 0, mrOk);
  }
  // Reached only on success; on every earlier return the caller's list is left as it was.
  if (writtenIds) {
    *writtenIds = prepared.ids;
  }
  return AgencyWriteResult::Written;
}
