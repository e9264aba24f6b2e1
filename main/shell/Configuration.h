#pragma once
// The configuration of companies and working folders (dialog Tkonf) and the
// operator settings (dialog Tnast), with their logic apart from the windows.
//
// CompanyList works on an in-memory copy of firmi (MemFirmi: Fir, Name,
// Subdir) and writes it back only when it changed. A company's folder is
// ProgramFolder/Subdir; Subdir must be one plain folder name, so no entry of
// the list can reach a folder outside the program folder.

#include <QString>
#include <QStringList>

#include <memory>

class DataSet;

class CompanyList {
public:
  CompanyList();
  ~CompanyList();
  CompanyList(const CompanyList&) = delete;
  CompanyList& operator=(const CompanyList&) = delete;

  DataSet& copy() const;
  bool changed() const { return changed_; }

  // Loads the copy from firmi (read-only unless Editable) and places the
  // cursor on CompanyNumber.
  void load(bool editable);
  // Writes the copy back to firmi when it changed; the numbers stay.
  void saveList();
  // Opens the company of the current row ("Данните не съществуват!" and
  // false when its folder holds no data).
  bool chooseCompany();
  // "Празни данни": sets up the tables of a new company in the folder of the
  // current row (asks "Сигурни ли сте?"); true when tables were created.
  bool newEmptyData();
  // Sorts by a column: ascending on a new column, toggling on the same one.
  void sortByColumn(const QString& field);

  // "Избор": save the list, choose, save the work folders (when given);
  // true when the company was chosen.
  bool choose(const QStringList* workFolders);
  // "Съхрани": choose, save the work folders (when given), save the list.
  void store(const QStringList* workFolders);

private:
  void attachRules();

  std::unique_ptr<DataSet> copy_;
  bool changed_ = false;
  int nextFir_ = 1;
  QString sortField_;
  bool descending_ = false;
};

// Deletes a company's folder: its files, then the folder. Links are never
// followed: a link in the folder's place is removed as a link, links inside
// are removed as links, and subfolders stay (so does the folder then).
void DeleteCompanyFolder(const QString& folder);

// [dirs] temp0..temp4 of Harvane.ini.
QStringList LoadWorkFolders();
// Writes the five trimmed texts into [dirs] temp0..temp4 (an empty one
// deletes its key), the file saved once; raises EQorException when it could
// not be saved.
void WriteWorkFolders(const QStringList& folders);
// WriteWorkFolders; then, when no working folder is claimed, claims one.
void SaveWorkFolders(const QStringList& folders);
// "Стандартни папки": temp1..temp5 in the program folder.
QStringList StandardWorkFolders();

// Tnast: the export folder (setting "path" of operator 0) and the use of
// control tables ("CtrlCheck" of the logged-in operator).
void StoreOperatorSettings(const QString& exportFolder, bool useControlTables);
