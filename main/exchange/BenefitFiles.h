#pragma once
// The benefit files of a send type (1: the rules up to 2014, 2: from 2015)
// and the packet of the electronic applications (send type 3).
//
// Files, Windows-1251, CR LF after each line, in the folder given:
//   kind 1 "POPP2007.txt" (header) and "POPO2007.txt" (rows),
//   kind 2 "POPP2015.txt" and "POPO2015.txt".
// The header file holds the one POPP line the caller builds. A rows line:
// 22 fields of the row and the Employer table (texts between double quotes
// as stored), the row's appendix 15 record from Brasko (93 fields) and the
// quoted fixed identifier. A quoted text that holds a double quote or a line
// break is refused (it would split its line).
//
// Both files of a kind are written to temporary files first (the agency
// file frame, AgencyFileWriter.h) and take their names together, so a send
// never leaves one file of a pair or a half file.

#include "AgencyFileWriter.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class DataSet;
struct CompensHeadData;

// The file names of a kind (1 or 2).
QString PoppFileName(int kind);
QString PopoFileName(int kind);

// True when none of the four benefit files is in Folder; otherwise asks
// "В папката "<folder>" съшествуват данни. Да се презапише ли върху тях?";
// Yes deletes the ones present (true), any other answer deletes nothing (false).
bool ConfirmOverwriteCompensFiles(const QString& folder);
// The same question, with Yes deleting nothing yet: present gets the files
// given up, which a send writes over and removes, the rest of them, only
// when it is done (RemoveGivenUpCompensFiles), so that a send that fails or
// is refused leaves every old file as it was.
bool AskOverwriteCompensFiles(const QString& folder, QStringList& present);
// The files of present that the send did not write (written).
QStringList GivenUpCompensFilesLeft(const QStringList& present, const QStringList& written);
// Removes them: the ones that stayed (the folder refused their removal).
QStringList RemoveGivenUpCompensFiles(const QStringList& present, const QStringList& written);

// The Employer values of fields 1 to 3.
struct PopoEmployer {
  QString bulstat;       // GetEmployerBulstat
  int chlOsKasa = 0;     // ChlOsKasa as integer
  QString bulstatOsKasa; // as stored (empty when not set)
};
PopoEmployer LoadPopoEmployer(const QSqlDatabase& db);

// One rows-file line of the current row of Row (fields of the Compens table)
// with its appendix 15 Record; Windows-1251. Raises AgencyValueRefused.
QByteArray MakePopoLine(const DataSet& row, const PopoEmployer& employer, const QString& record);

// The appendix 15 records of every row of Batch (from the first): the
// row's Pril15Info when KindDoc is 0, otherwise an empty text, through
// Brasko's Pril15ToDravo. False, after one message and with no records, when
// Brasko or its procedure is missing or it refuses a row (named by "Ред No").
bool ConvertCompensRecords(DataSet& batch, QStringList& records);

// The two files of a kind written to temporary files of Folder, not yet
// under their names.
struct CompensFilePair {
  AgencyWriteResult result = AgencyWriteResult::Stopped;
  std::unique_ptr<AgencyFile> popp;
  std::unique_ptr<AgencyFile> popo;
  // Both files take their names: Written, or the failure (the header file's
  // name given back; leftOver() names what the folder refused to put back).
  AgencyWriteResult install();
  // AgencyFile::undo and finish of both: false when something is left over.
  bool undo();
  bool finish();
  // What the installs, undos and finishes of the two files left over.
  QStringList leftOver() const;
};
CompensFilePair PrepareCompensFiles(int kind, const QString& folder, const QString& poppLine, DataSet& batch,
                                    const QStringList& records, const PopoEmployer& employer,
                                    AgencyProgress* progress = nullptr);

// The applications packet: HeadInfo, then per row "PplEGN PplName1 PplName2
// PplName3 NoBL", CR LF and the row's Pril15Info; every piece followed by the
// separator.
inline constexpr char kApplicationsSeparator[] = "@@@@@#####$$$$$%%%%%";
QString BuildApplicationsPacket(const QString& headInfo, DataSet& batch);
// "Kind=Show", CR LF, "Dir=" and the folder.
QString CompensApplicationsParams(const QString& folder);
// Hands the packet to Quillon's SendApplicationsLegacy (its result is not used).
void SendCompensApplications(DataSet& batch, const CompensHeadData& head, const QString& folder);
