/*
 * Builds the lines of the Declr3 table and ties them to the shared frame for table files. The line
 * maker resolves its fields once per data set and reads the current record; the descriptor kFile
 * joins it with the file name, the table and the field definitions. Preparing a file and writing a
 * batch again both go through that descriptor, so they produce the same lines.
 */
#include "Declr3Writer.h"

#include "AgencyTableFile.h"
#include "DataSet.h"
#include "Declr3Record.h"
#include "GlobalUText.h"
#include "IdentValidators.h"

namespace Internal::Declr3WriterImpl {

// The fields of a line, looked up once for all rows of a data set.
class LineMaker : AgencyLineFields<12> {
public:
  explicit LineMaker(const DataSet& rows) : AgencyLineFields(rows, kNames) {}

  QByteArray make(const QString& employerBulstat, const QString& fundBulstat) const
  {
    // The amounts know a field only by name, so the label for a refusal message is looked up when
    // it is asked for.
    const AgencyAmounts amounts(rows_->recNo(), [this](const QString& name) {
      return rows_->fieldByName(name)->displayLabel();
    });
    // Appended one after another, so the first refused value is the
    // leftmost of the line.
    QString line;
    line.reserve(120);
    line += text(Mesec);
    line += QLatin1Char(',');
    line += text(Godina);
    line += QLatin1String(",\"");
    line += employerBulstat;
    line += QLatin1String("\",");
    line += text(VidOsiguren);
    line += QLatin1Char(',');
    // EGN, Family and Initials are the free texts without quotes around them, so they go through
    // unquoted(), which may throw.
    line += unquoted(EGN);
    line += QLatin1Char(',');
    line += text(FlagEGNxLNCH);
    line += QLatin1Char(',');
    line += unquoted(Family);
    line += QLatin1Char(',');
    line += unquoted(Initials);
    line += QLatin1Char(',');
    line += text(OtDen);
    line += QLatin1Char(',');
    line += text(DoDen);
    line += QLatin1Char(',');
    // A null amount counts as 0.0 here and is still formatted, whereas a null text leaves its
    // field empty between the commas.
    line += amounts.fixed(QLatin1String(kNames[Dohod]), amount(Dohod), 10, 2);
    line += QLatin1Char(',');
    line += amounts.fixed(QLatin1String(kNames[ProcentVn]), amount(ProcentVn), 4, 1);
    line += QLatin1Char(',');
    line += text(CodCorrection);
    line += QLatin1String(",\"");
    line += fundBulstat;
    line += QLatin1Char('"');
    // The DOS page is reached in two steps: the whole line is encoded as Windows-1251, then
    // WinToDos converts those bytes in place. It must not run on bytes in another encoding.
    QByteArray bytes = WideStringToString(line, 1251);
    WinToDos(bytes);
    return bytes;
  }

private:
  // Each enumerator is an index into both kNames and fields_, so the two lists must keep the same
  // order and length, and the 12 in the base class must match them. The order of the line is set
  // in make(), not here.
  enum Name { Mesec, Godina, VidOsiguren, EGN, FlagEGNxLNCH, Family, Initials, OtDen, DoDen, Dohod, ProcentVn, CodCorrection };
  static constexpr const char* kNames[] = {"Mesec",    "Godina",   "VidOsiguren", "EGN",   "FlagEGNxLNCH", "Family",
                                           "Initials", "OtDen",    "DoDen",       "Dohod", "ProcentVn",    "CodCorrection"};

  QString text(Name name) const
  {
    const Field* f = fields_[name];
    return f->isNull() ? QString() : f->asString();
  }
  double amount(Name name) const
  {
    const Field* f = fields_[name];
    return f->isNull() ? 0.0 : f->asFloat();
  }
  // An unquoted text of the line: a comma, quote or line break would split it.
  QString unquoted(Name name) const
  {
    const QString value = text(name);
    for (const QChar c : value) {
      // With the value "A,B" the receiver would count one field more and read everything after it
      // one place too far right, so the row is refused instead of being altered.
      if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
        throw AgencyFieldRefused(rows_->recNo(), fields_[name]->displayLabel(), c);
      }
    }
    return value;
  }
};

} // namespace Internal::Declr3WriterImpl

QByteArray MakeDeclr3Line(const DataSet& row, const QString& employerBulstat, const QString& fundBulstat)
{
  // Looks up all the fields for this one line; for many rows one LineMaker should be kept.
  return Internal::Declr3WriterImpl::LineMaker(row).make(employerBulstat, fundBulstat);
}

namespace Internal::Declr3WriterImpl {
const AgencyTableFile kFile{kDeclr3FileName, "Declr3",
                            [](DataSet& rows, DeclrCodeLists* lists) { Declr3::Record().DefineFields(rows, lists); },
                            AgencyLineMakerOf<LineMaker>};
} // namespace Internal::Declr3WriterImpl

AgencyPreparedFile PrepareDeclr3File(const QSqlDatabase& db, const QString& where, const QVariantList& values,
                                     AgencyProgress* progress, int expectedRows)
{
  return PrepareAgencyTableFile(Internal::Declr3WriterImpl::kFile, db, where, values, progress, expectedRows);
}

AgencyWriteResult WriteDeclr3File(int exportNo, AgencyProgress* progress)
{
  return WriteAgencyTableBatch(Internal::Declr3WriterImpl::kFile, exportNo, progress);
}
