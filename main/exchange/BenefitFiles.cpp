/*
 * Turns a batch of benefit rows into a pair of text files or into one packet for the electronic
 * applications. For the files, ConvertCompensRecords first makes a record for each row,
 * PrepareCompensFiles then joins rows and records by position, and CompensFilePair installs both
 * files or takes the first one back. The overwrite question comes earlier, and old files are
 * removed by comparing what was found with what was written. The batch's current row is shared
 * state: converting, preparing and packing all move it and do not put it back.
 */
#include "BenefitFiles.h"

#include "BenefitBindings.h"
#include "BenefitHead.h"
#include "DataSet.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "GlobalUText.h"
#include "ReferenceData.h"
#include "SqlHelpers.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace Internal::BenefitFilesImpl {

// A field the row lacks reads like a null one, as empty text. In a rows line that leaves two
// commas side by side, so the later fields keep their places.
QString text(const DataSet& row, const char* name)
{
  const Field* f = row.fieldByName(QLatin1String(name));
  return !f || f->isNull() ? QString() : f->asString();
}

// A quoted text field; a quote or a line break in it is refused.
QString quoted(const DataSet& row, const char* name)
{
  const QString value = text(row, name);
  const QChar bad = AgencyTextRefusedChar(value);
  if (!bad.isNull()) {
    // The record number and the field name go along so that the refusal can point to the value to
    // correct.
    throw AgencyFieldRefused(row.recNo(), QLatin1String(name), bad);
  }
  return QLatin1Char('"') + value + QLatin1Char('"');
}

QString q(const QString& v) { return QLatin1Char('"') + v + QLatin1Char('"'); }

// No progress window for the one-line header file.
class SilentProgress : public AgencyProgress {
public:
  void start(const QString&, int) override {}
  bool step(int) override { return true; }
  void finish() override {}
};

} // namespace Internal::BenefitFilesImpl

QString PoppFileName(int kind) { return kind == 1 ? QStringLiteral("POPP2007.txt") : QStringLiteral("POPP2015.txt"); }

QString PopoFileName(int kind) { return kind == 1 ? QStringLiteral("POPO2007.txt") : QStringLiteral("POPO2015.txt"); }

bool ConfirmOverwriteCompensFiles(const QString& folder)
{
  QStringList present;
  if (!AskOverwriteCompensFiles(folder, present)) {
    return false;
  }
  // With an empty written list, every file found counts as given up.
  RemoveGivenUpCompensFiles(present, {});
  return true;
}

// Both sides are cleaned before they are compared, so "out//POPO2015.txt" and "out/POPO2015.txt"
// count as one file. Otherwise a file just written could be taken for an old one and removed.
QStringList GivenUpCompensFilesLeft(const QStringList& present, const QStringList& written)
{
  QStringList writtenPaths;
  for (const QString& path : written) {
    writtenPaths << QDir::cleanPath(path);
  }
  QStringList left;
  for (const QString& path : present) {
    if (!writtenPaths.contains(QDir::cleanPath(path))) {
      left << path;
    }
  }
  return left;
}

QStringList RemoveGivenUpCompensFiles(const QStringList& present, const QStringList& written)
{
  QStringList stayed;
  for (const QString& path : GivenUpCompensFilesLeft(present, written)) {
    // A file that will not go is noted and the loop carries on, so it does not hold back the
    // others.
    if (!RemoveKeptFile(path, TKeptFileOwner::AnyUser)) {
      stayed << path;
    }
  }
  return stayed;
}

bool AskOverwriteCompensFiles(const QString& folder, QStringList& present)
{
  present.clear();
  // Files of both kinds are looked for, although a send writes one kind: an old POPO2007.txt
  // brings up the question before a kind 2 send too. The name is added straight to folder, which
  // must therefore end with a separator.
  for (int kind : {1, 2}) {
    for (const QString& name : {PoppFileName(kind), PopoFileName(kind)}) {
      if (QFile::exists(folder + name)) {
        present << folder + name;
      }
    }
  }
  if (present.isEmpty()) {
    return true;
  }
  if (AskAgencyQuestion(QStringLiteral("В папката \"") + folder +
                            QStringLiteral("\" съшествуват данни. Да се презапише ли върху тях?"),
                        mtConfirmation, mbYes | mbNo, mbNo, mrNo) != mrYes) {
    return false;
  }
  // Reached only after Yes, so any other answer reports no file as answered.
  for (const QString& path : present) {
    AgencyOverwriteAnswered(path);
  }
  return true;
}

PopoEmployer LoadPopoEmployer(const QSqlDatabase& db)
{
  PopoEmployer e;
  e.bulstat = GetEmployerBulstat(db);
  QSqlQuery query = ExecSql(db, QStringLiteral("select \"ChlOsKasa\", \"BulstatOsKasa\" from \"Employer\""));
  // Without an Employer row the flag stays 0 and the second BULSTAT empty, and the line is still
  // built with them.
  if (query.next()) {
    e.chlOsKasa = query.value(0).toInt();
    e.bulstatOsKasa = query.value(1).toString();
  }
  return e;
}

// Position alone gives a field its meaning, so the order here is the file format. The row and
// employer give fields 1 to 22, the 93 of the record follow as 23 to 115, and the identifier
// closes the line as 116. The record goes in as it came from Brasko, without quotes or a check.
QByteArray MakePopoLine(const DataSet& row, const PopoEmployer& employer, const QString& record)
{
  using namespace Internal::BenefitFilesImpl;
  const QStringList fields = {q(employer.bulstat),
                              QString::number(employer.chlOsKasa),
                              q(employer.bulstatOsKasa),
                              quoted(row, "PplEGN"),
                              text(row, "FlagEGN"),
                              quoted(row, "PplName1"),
                              quoted(row, "PplName2"),
                              quoted(row, "PplName3"),
                              text(row, "KindDoc"),
                              quoted(row, "MarkerDopPr"),
                              quoted(row, "NoBL"),
                              text(row, "BeginBLDay"),
                              text(row, "BeginBLMonth"),
                              text(row, "BeginBLYear"),
                              text(row, "ToWorkDay"),
                              text(row, "ToWorkMonth"),
                              text(row, "ToWorkYear"),
                              text(row, "CountPrDoc"),
                              quoted(row, "CodesPrDoc"),
                              text(row, "FlagDeclIBAN"),
                              quoted(row, "BIC"),
                              quoted(row, "IBAN")};
  const QString line = fields.join(QLatin1Char(',')) + QLatin1Char(',') + record + QLatin1Char(',') +
                       q(CompensFileIdentifier());
  return WideStringToString(line, 1251);
}

bool ConvertCompensRecords(DataSet& batch, QStringList& records)
{
  using Internal::BenefitFilesImpl::text;
  records.clear();
  const Pril15RecordConverter brasko;
  if (!brasko.bound()) {
    brasko.reportFailure();
    return false;
  }
  // Collected apart and handed over only after the last row, so a refusal at row 5 does not leave
  // four records in the caller's list.
  QStringList made;
  for (batch.first(); !batch.eof(); batch.next()) {
    // Null is tested before the value, so that a row without KindDoc is not taken for kind 0. Rows
    // of other kinds are converted too, from an empty text, which keeps one record per row.
    const bool sickLeave = !batch.fieldByName(QStringLiteral("KindDoc"))->isNull() &&
                           batch.fieldByName(QStringLiteral("KindDoc"))->asInteger() == 0;
    QString line;
    if (!brasko.convert(sickLeave ? text(batch, "Pril15Info") : QString(), line)) {
      MessageDlgQor(QStringLiteral("Ред No") + QString::number(batch.recNo()) + QStringLiteral(" (ЕГН ") +
                        text(batch, "PplEGN") +
                        QStringLiteral("): \"Приложение 15\" не може да бъде преобразувано. Данните не са изпратени!"),
                    mtError, mbOK, 0, mrOk);
      return false;
    }
    made << line;
  }
  records = made;
  return true;
}

AgencyWriteResult CompensFilePair::install()
{
  // Result starts as Stopped, so a pair that was never prepared returns here before its null
  // pointers are used.
  if (result != AgencyWriteResult::Written) {
    return result;
  }
  AgencyWriteResult r = popp->install();
  if (r != AgencyWriteResult::Written) {
    return r;
  }
  r = popo->install();
  if (r != AgencyWriteResult::Written) {
    // The caller still gets the failure of the rows file, not the outcome of this undo; leftOver()
    // tells about that.
    popp->undo();
  }
  return r;
}

bool CompensFilePair::undo()
{
  bool done = true;
  for (AgencyFile* file : {popo.get(), popp.get()}) {
    if (file) {
      // The undo stands left of the &&, so it runs for the second file even when the first has
      // failed. The order is the reverse of install().
      done = file->undo() && done;
    }
  }
  return done;
}

bool CompensFilePair::finish()
{
  // Kept in a variable first, so that a failure here does not skip the finish of the rows file.
  // Unlike undo(), this needs a prepared pair, as the pointers are not tested.
  const bool popped = popp->finish();
  return popo->finish() && popped;
}

QStringList CompensFilePair::leftOver() const
{
  QStringList left;
  for (const AgencyFile* file : {popp.get(), popo.get()}) {
    if (file && !file->leftOver().isEmpty()) {
      left << file->leftOver();
    }
  }
  return left;
}

CompensFilePair PrepareCompensFiles(int kind, const QString& folder, const QString& poppLine, DataSet& batch,
                                    const QStringList& records, const PopoEmployer& employer, AgencyProgress* progress)
{
  CompensFilePair pair;
  pair.popp = std::make_unique<AgencyFile>(folder + PoppFileName(kind));
  pair.popo = std::make_unique<AgencyFile>(folder + PopoFileName(kind));
  // Both files are cleared for overwriting before either is written, so a No to the second one
  // costs no work on the first.
  for (AgencyFile* file : {pair.popp.get(), pair.popo.get()}) {
    pair.result = file->confirmOverwrite();
    if (pair.result != AgencyWriteResult::Written) {
      return pair;
    }
  }
  Internal::BenefitFilesImpl::SilentProgress silent;
  const QByteArray header = WideStringToString(poppLine, 1251);
  pair.result = pair.popp->write(1, [&header](int) { return header; }, &silent);
  if (pair.result != AgencyWriteResult::Written) {
    return pair;
  }
  pair.result = pair.popo->write(
      int(batch.recordCount()),
      [&](int i) {
        batch.setRecNo(i + 1);
        return MakePopoLine(batch, employer, records.value(i));
      },
      progress);
  return pair;
}

QString BuildApplicationsPacket(const QString& headInfo, DataSet& batch)
{
  using Internal::BenefitFilesImpl::text;
  const QString separator = QString::fromLatin1(kApplicationsSeparator);
  // The separator ends each piece instead of standing between them, so two rows give three
  // separators and the packet ends with one.
  QString packet = headInfo + separator;
  for (batch.first(); !batch.eof(); batch.next()) {
    packet += text(batch, "PplEGN") + QLatin1Char(' ') + text(batch, "PplName1") + QLatin1Char(' ') +
              text(batch, "PplName2") + QLatin1Char(' ') + text(batch, "PplName3") + QLatin1Char(' ') +
              text(batch, "NoBL") + QStringLiteral("\r\n") + text(batch, "Pril15Info") + separator;
  }
  return packet;
}

QString CompensApplicationsParams(const QString& folder)
{
  return QStringLiteral("Kind=Show\r\nDir=") + folder;
}

void SendCompensApplications(DataSet& batch, const CompensHeadData& head, const QString& folder)
{
  CallSendApplicationsLegacy(CompensApplicationsParams(folder), BuildApplicationsPacket(CompensHeadInfo(head), batch));
}
