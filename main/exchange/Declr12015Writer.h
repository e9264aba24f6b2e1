#pragma once
// The Declaration 1 file of the 2015 form: "Empl2015.txt" (rows of 2015 and
// 2016), "Empl2017.txt" (2017, 2018) or "EMPL2019.TXT" (every other year),
// named by the year of the batch's first row, in the export folder, through
// the agency file frame (AgencyFileWriter.h).
//
// One line per row of the batch in ID order, Windows-1251, CR LF:
//   up to 2016  positions 1 to 57                                   57 fields
//   2017, 2018  1-18, KodPrekOsig, 19-32, 36-57                      55 fields
//   2019 on     1-18, KodPrekOsig, 19-23, DniNeplOtpOsigStaj,
//               24-32, 36-51, 54-57                                  54 fields
// Position 3 is the employer's BULSTAT, 57 the fund's, both quoted; other
// positions are the columns F<n>: texts upper-cased in quotes, integers in
// decimal (null 0), amounts fixed(15, 2) (null 0.00).

#include "AgencyFileWriter.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class DataSet;
class Field;

QString Declr12015FileName(int year);

// The lines of many rows of one data set: the fields are looked up once,
// make() reads them by position for the current record.
class Declr12015LineMaker {
public:
  explicit Declr12015LineMaker(const DataSet& rows);
  // The line of the current record (without line end), in Windows-1251.
  QByteArray make(const QString& employerBulstat, const QString& fundBulstat) const;
  // CheckDeclr12015LineTexts of the current record.
  void checkTexts() const;

private:
  const DataSet* rows_;
  const Field* fields_[58] = {};
  const Field* kodPrekOsig_ = nullptr;
  const Field* unpaidDays_ = nullptr;
};

// The line of the current record of Row (without line end), in Windows-1251.
QByteArray MakeDeclr12015Line(const DataSet& row, const QString& employerBulstat, const QString& fundBulstat);

// The width of the line's amounts: fixed(15, 2). An amount that does not fit
// refuses its row (AgencyAmounts); Declr12015WideAmounts lists those of a
// row's written positions for its check.
inline constexpr int kDeclr12015AmountPrecision = 15;
inline constexpr int kDeclr12015AmountDigits = 2;
QList<AgencyWideAmount> Declr12015WideAmounts(const DataSet& row);
// The same over the amount fields of positions 31 to 54 looked up once
// (Amounts[n - 31]) for a row of the year, so a check of many rows asks no
// field by name.
QList<AgencyWideAmount> Declr12015WideAmounts(int year, const Field* const (&amounts)[24]);

// A text position holding the field quote or a line break is refused
// (AgencyValueRefused with the row's message): such a value would split or
// shift the agency's fields, whatever the check's question was answered.
void CheckDeclr12015LineTexts(const DataSet& row);

// The file of a batch written to a temporary file of the export folder (frame
// steps 1 to 8), not yet under the agency's name: File is set from step 3
// on; Ids are the rows in the file when Result is Written. Batch 0 is the
// current rows (ExportNo 0 and Status 0).
struct Declr12015File {
  AgencyWriteResult result = AgencyWriteResult::Stopped;
  std::unique_ptr<AgencyFile> file;
  QList<int> ids;
};
// ExpectedRows: the number of rows when the caller has counted them (0: not
// counted), so the load makes room for them once.
Declr12015File PrepareDeclr12015File(const QSqlDatabase& db, int exportNo, AgencyProgress* progress = nullptr,
                                     int expectedRows = 0);

// Writes the rows whose ExportNo is ExportNo (0: the current rows) from the
// company database. WrittenIds receives the IDs of the rows in the file when
// the result is Written.
AgencyWriteResult WriteDeclr12015File(int exportNo, QList<int>* writtenIds = nullptr,
                                      AgencyProgress* progress = nullptr);
