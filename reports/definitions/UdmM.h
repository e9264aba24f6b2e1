#pragma once
// The data module of one Vaziruv call: the connections to the definition
// tables (sprdll: the definitions folder's data.sqlite) and to the call's
// work tables (temp: a private folder of the call, removed with the module),
// the definition tables as data sets with the rules that keep their rows
// consistent, and the Tunes of the current report.
//
// Row rules (events of the data sets, in force while the tables are open):
//   spr    a new report takes the call's group; a report posted without field
//          rows gets one per visible field of the source data set (New 1,
//          V 1, Np counting every visible field, Fn, Dl, Ft 5 date, 7 text,
//          10 float, 4 integer, Dw, Df); a field of another kind is left out.
//          Deleting a report deletes, once its header row is gone, its rows
//          of the nine detail tables, its description file Spravka<N>.ini
//          and its work table. Arriving at a report reloads the Tunes.
//   sprf   a new row is calculated (New 2, Ft 10, V 1) and drops the report's
//          work table; posted with an empty Fn it gets "pf" + its key;
//          only calculated rows can be deleted (a source field row is
//          silently kept).
//   sprgf  posted with an empty Fn it gets "pg" + its key.
//   sprp   a new row gets Usl 1.

#include "vaziruv_global.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QTemporaryDir;
class SqlTableDataSet;

class VAZIRUV_EXPORT TDmM {
public:
  TDmM();
  ~TDmM();
  TDmM(const TDmM&) = delete;
  TDmM& operator=(const TDmM&) = delete;

  // Points sprdll at the folder's data.sqlite (connected at once, with a
  // busy timeout) and temp at a private folder made inside tempFolder.
  void setDefinitionsFolder(const QString& folder);
  void setTempFolder(const QString& folder);
  QSqlDatabase definitions() const { return sprdll_; }
  // The work database of the call (made when first asked for).
  QSqlDatabase temp();

  // Creates the missing definition tables and columns (CreateOrUpgradeDefinitionTables).
  bool CreateOrUpgradeTables();
  // Opens the definition tables. With all false, fails (false) when the
  // call's group is 0 or the source data set is not open, and restricts spr
  // to the group.
  bool OpenTables(bool all);
  void CloseTables();
  bool tablesOpen() const;

  SqlTableDataSet* spr() const { return spr_.get(); }
  // A view of a detail table by its name, while the tables are open:
  //   following spr's current report: sprf (order Spr;Np), sprg, sprgf
  //   (Spr;Np), sprp, spro, spru (Spr;Np), sprgo, sprgro, sprxls, and sprf2
  //   (Spr;New;Np), sprgf2 (Spr;Tip;Np), sprg1;
  //   the whole table, for lookups by key: sprf1, sprgf1.
  // A change posted through one view is read again by the others.
  SqlTableDataSet* table(const QString& name) const;

  // Drops the work table "spr<N>" of the report from temp when it exists.
  void DropWorkTable(int report);

  // The Tunes of the current report (spr.Tools as name=value lines).
  QStringList tunes() const { return tunes_; }
  QVariant GetTune(const QString& name) const;
  void SetTune(const QString& name, const QVariant& value);
  void AddTune(const QString& name);
  void DeleteTune(const QString& name);
  bool HasTune(const QString& name);

private:
  void wireRules();
  void addSourceFields(int report);
  void deleteReportRows(int report);
  void reloadTunes();
  void storeTunes();
  int tuneLine(const QString& name) const;

  QString sprdllName_;
  QString tempName_;
  QSqlDatabase sprdll_;
  QSqlDatabase temp_;
  QString tempFolder_;
  std::unique_ptr<QTemporaryDir> tempDir_;
  std::unique_ptr<SqlTableDataSet> spr_;
  std::vector<std::unique_ptr<SqlTableDataSet>> details_;
  QStringList tunes_;
  bool deleting_ = false;
  int deletedReport_ = 0;
};
