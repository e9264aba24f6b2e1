#pragma once
// The Divide operation: the work table split into a master table of groups
// and detail tables that repeat the source rows under their group, then
// shown in the result window (DivideResultForm.h) or printed at once through
// a blank.
//
// Settings element Divide (OperationIdx 5), written as Version 2:
//   attributes OperationIdx, DisplayName, ID, ExpBlank, ExpEditor, ExpExcel,
//   ExpOpenOffice, ExpHTML, TypeExit, NotModal, DenySort, AutoAgrFunc,
//   AutoAgrFuncSource, Version; children MasterTable (Line<n> Text="field=
//   function"), DetailTables (Table DisplayName=title, Line0 Text="a,b"),
//   BLANKA_TEXT TypeExit="BLANKAEXIT" (the print description as text) and,
//   when blanks exist, BlankList (Blank Name, TypeID, TableName and the
//   blank's Print element). MasterTable and DetailTables are read only as
//   the first and second child, BLANKA_TEXT only as the third, BlankList
//   anywhere. Version 1 (any Version but 2) holds the master lines and each
//   table's field list as text content.
//
// Tables: the master (component name "DIVIDETable_0") holds the link field
// and one field per master function field (tag = function number); detail
// table n ("DIVIDETable_<n>") the link field and the fields of its list.
// The link field is an invisible integer with tag -1, named ID_DIVIDE, or
// ID_DIVIDE_<n> with the smallest n from 1 the source lacks.
//
// The split sorts the source by the Group By fields (case-sensitive, the one
// comparator of the grouping) in place when it has no sort, else a copy of
// the fields it takes, in the source's order; it scans the sorted rows once
// and folds each group as the grouping does
// (GroupAccumulator.h): the first row of every group, the source's first row
// included, is copied, so "Top" and "Min" hold real values. Each source row
// is appended once to every detail table with the link number of its group.
// Errors reach the caller; the source keeps its order and sort on every path.

#include "gravik_global.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class DataSet;
class Field;
class MemDataSet;
class TQorInd;

// The table name of the master table in blanks ("Групирана").
inline QString DivideMasterTableName() { return QStringLiteral("Групирана"); }

// The master of a blank over detail rows: one row with the single integer
// field "Pom" = 1 (the rows go as the named table "Данни").
GRAVIK_EXPORT void MakeDetailBlankMaster(MemDataSet& pom);

// The result tables in order: the master first, then the detail tables.
using TDivideTables = std::vector<std::unique_ptr<MemDataSet>>;

struct TDivideDetail {
  QString Title;
  QString Fields; // source field names separated by ","
};

class GRAVIK_EXPORT TDivideSetData {
public:
  // output receives the result tables (nullptr for an object that only edits
  // settings); the link field name is chosen at once from source.
  TDivideSetData(DataSet* source, TDivideTables* output);
  virtual ~TDivideSetData();
  TDivideSetData(const TDivideSetData&) = delete;
  TDivideSetData& operator=(const TDivideSetData&) = delete;

  QString DisplayName;
  QStringList MasterLines; // "field=function"
  QList<TDivideDetail> Details;
  int TypeExit = 1;
  QString BlankaText; // the print description of TypeExit other than 0
  int ID = 0;
  bool ExpBlank = false;
  bool ExpEditor = false;
  bool ExpExcel = false;
  bool ExpOpenOffice = false;
  bool ExpHTML = false;
  bool NotModal = false;
  bool DenySort = false;
  bool AutoAgrFunc = false;
  int AutoAgrFuncSource = 0;
  QString BlankListXML; // the BlankList element as read, empty when none

  QString LinkField() const { return linkField_; }
  DataSet* Source() const { return source_; }

  // Reads an element; with an open blankTable (fields Name, TypeID,
  // TableName, Description) its rows are appended from BlankList.
  void LoadFromXML(const QString& settings, DataSet* blankTable = nullptr);
  // Writes Version 2; BlankList from the rows of blankTable (its position
  // is kept).
  QString SaveToXML(DataSet* blankTable = nullptr) const;

  // Creates the result tables and their fields into the output list.
  void PrepareTables();
  // PrepareTables, then the split.
  void FillTables(TQorInd* indicator);

  // The result tables after PrepareTables (nullptr before).
  MemDataSet* Master() const;
  MemDataSet* Detail(int index) const; // from 0
  // Each detail title with its table, in order.
  QList<std::pair<QString, DataSet*>> NamedTables() const;

protected:
  // A new result table (tests hand in tables of their own).
  virtual std::unique_ptr<MemDataSet> newTable();

private:
  int automaticFunction(const Field& field);
  DataSet* source_;
  TDivideTables* output_;
  std::vector<MemDataSet*> tables_; // in the output list
  QString linkField_;
};
