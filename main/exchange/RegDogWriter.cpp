/*
 * Turns rows of a data set into comma-separated text lines and hands the frame of the table files
 * what it needs to make a whole file of them. LineMaker finds its fields by name once per data set
 * and then builds a line from the values of the current row. One constant descriptor ties the file
 * name, the table, the field definitions and the line maker together. Preparing a file and writing
 * a batch again both pass that descriptor, so they share the same line code.
 */
#include "RegDogWriter.h"

#include "AgencyTableFile.h"
#include "DataSet.h"
#include "GlobalUText.h"
#include "RegDogRecord.h"

#include <QDate>

namespace Internal::RegDogWriterImpl {

// The fields of a line, looked up once for all rows of a data set.
class LineMaker : AgencyLineFields<16> {
public:
  explicit LineMaker(const DataSet& rows) : AgencyLineFields(rows, kNames) {}

  QByteArray make(const QString& employerBulstat, const QString& fundBulstat) const
  {
    QString line;
    line.reserve(200);
    text(line, CodCorrection);
    line += QLatin1Char(',');
    text(line, TipDoc);
    line += QLatin1String(",\"") + employerBulstat + QLatin1String("\",");
    quoted(line, EGN, false);
    line += QLatin1Char(',');
    text(line, FlagCh);
    line += QLatin1Char(',');
    quoted(line, FirstName, true);
    line += QLatin1Char(',');
    quoted(line, MiddleName, true);
    line += QLatin1Char(',');
    quoted(line, LastName, true);
    line += QLatin1Char(',');
    // The start of OsnDog is remembered because text() appends straight to the line. A value "1"
    // grows the line by one character and becomes "01"; "12" stays, and a null adds nothing, so
    // the field stays empty.
    const qsizetype osnAt = line.size();
    text(line, OsnDog);
    if (line.size() - osnAt == 1) {
      line.insert(osnAt, QLatin1Char('0'));
    }
    line += QLatin1Char(',');
    date(line, DateSkl);
    line += QLatin1Char(',');
    date(line, DateSklDS);
    line += QLatin1Char(',');
    text(line, OsnTrV);
    line += QLatin1Char(',');
    date(line, Srok);
    line += QLatin1Char(',');
    quoted(line, KodNKP, false);
    line += QLatin1Char(',');
    quoted(line, KodNKID, false);
    line += QLatin1Char(',');
    quoted(line, EKATTE, false);
    line += QLatin1Char(',');
    date(line, DatePrek);
    line += QLatin1String(",\"") + fundBulstat + QLatin1Char('"');
    return WideStringToString(line, 1251);
  }

private:
  // The enumerators index fields_, so their order must match kNames and their number the 16 of the
  // base class. A new field needs a change in all three places.
  enum Name {
    CodCorrection, TipDoc, EGN, FlagCh, FirstName, MiddleName, LastName, OsnDog, DateSkl, DateSklDS, OsnTrV, Srok,
    KodNKP, KodNKID, EKATTE, DatePrek
  };
  static constexpr const char* kNames[] = {"CodCorrection", "TipDoc",    "EGN",     "FlagCh",  "FirstName", "MiddleName",
                                           "LastName",      "OsnDog",    "DateSkl", "DateSklDS", "OsnTrV",  "Srok",
                                           "KodNKP",        "KodNKID",   "EKATTE",  "DatePrek"};

  QString value(Name name) const
  {
    // A null gives an empty text: an unquoted field is then empty between its commas, a quoted one
    // becomes "".
    const Field* f = fields_[name];
    if (f->isNull()) {
      return QString();
    }
    if (f->dataType() == FieldType::Float) {
      // The shortest decimal text with a point: a decimal comma would split the field.
      return QString::number(f->asFloat(), 'g', 15);
    }
    return f->asString();
  }
  void text(QString& line, Name name) const { line += value(name); }
  void quoted(QString& line, Name name, bool upper) const
  {
    const QString v = upper ? value(name).toUpper() : value(name);
    // The check runs on the text as it will be written, after the upper-casing. A null character
    // means nothing was refused; otherwise the exception leaves before anything of this field is
    // appended.
    const QChar c = AgencyTextRefusedChar(v);
    if (!c.isNull()) {
      throw AgencyFieldRefused(rows_->recNo(), fields_[name]->displayLabel(), c);
    }
    line += QLatin1Char('"') + v + QLatin1Char('"');
  }
  // Day and month in two digits and the year; a null date three empty fields.
  void date(QString& line, Name name) const
  {
    const QDate d = fields_[name]->asDate();
    // Two commas suffice for three empty fields, since make() writes the commas around the date.
    if (!d.isValid()) {
      line += QLatin1String(",,");
      return;
    }
    // Works for 0 to 99, which covers days and months: 7 gives "07", 12 gives "12".
    const auto twoDigits = [&line](int n) {
      line += QLatin1Char(char('0' + n / 10));
      line += QLatin1Char(char('0' + n % 10));
    };
    twoDigits(d.day());
    line += QLatin1Char(',');
    twoDigits(d.month());
    line += QLatin1Char(',') + QString::number(d.year());
  }
};

} // namespace Internal::RegDogWriterImpl

// Looks the fields up again on each call, so it suits single rows; whole files go through kFile.
QByteArray MakeRegDogLine(const DataSet& row, const QString& employerBulstat, const QString& fundBulstat)
{
  return Internal::RegDogWriterImpl::LineMaker(row).make(employerBulstat, fundBulstat);
}

namespace Internal::RegDogWriterImpl {
const AgencyTableFile kFile{kRegDogFileName, "RegDog",
                            [](DataSet& rows, DeclrCodeLists* lists) { RegDog::Record().DefineFields(rows, lists); },
                            AgencyLineMakerOf<LineMaker>};
} // namespace Internal::RegDogWriterImpl

AgencyPreparedFile PrepareRegDogFile(const QSqlDatabase& db, const QString& where, const QVariantList& values,
                                     AgencyProgress* progress, int expectedRows)
{
  return PrepareAgencyTableFile(Internal::RegDogWriterImpl::kFile, db, where, values, progress, expectedRows);
}

AgencyWriteResult WriteRegDogFile(int exportNo, AgencyProgress* progress)
{
  return WriteAgencyTableBatch(Internal::RegDogWriterImpl::kFile, exportNo, progress);
}
