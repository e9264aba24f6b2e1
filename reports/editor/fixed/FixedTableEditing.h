#pragma once
// The editing copy of a report's fixed table, as the editor's tab
// "Фиксирани таблици" changes it: a description of its own whose only used
// part is the fixed table (cells, objects, active flag), loaded from and
// saved into the report's description file Spravka<N>.ini.
//
// Columns are text fields of 100 characters shown 10 wide; a column made
// here is named "f" + a number (NewColumnName) and carries Tag 1. A rebuild
// (a column put in or taken out) keeps every other column's name, label,
// Tag, carrier text (size CR format) and display width, and every row.
//
// The cell table is read-only unless Modify is on; every command lifts the
// protection for its own change and sets it back afterwards. Each command
// that changes the shape saves the table into the report's file (written
// whole) and reloads it, as the tab does.

#include "vaziruv_global.h"

#include <QString>
#include <QVariant>

#include <memory>

class TDoublememTable;
class TFixedTable;
class TSprDescription;

class VAZIRUV_EXPORT TFixedTableEditing {
public:
  TFixedTableEditing();
  ~TFixedTableEditing();
  TFixedTableEditing(const TFixedTableEditing&) = delete;
  TFixedTableEditing& operator=(const TFixedTableEditing&) = delete;

  // Frees the copy and loads the fixed table of that report (0: none) from
  // its description file; the protection follows Modify.
  void Reload(int reportNumber);
  int ReportNumber() const { return number_; }
  TSprDescription& Copy() const { return *copy_; }
  TFixedTable& Table() const;
  TDoublememTable& Cells() const;
  bool HasColumns() const;
  int RowCount() const;

  // "Редакция на таблицата": the cell table is writable exactly while on.
  bool Modify() const { return modify_; }
  void SetModify(bool on);

  // "  Активна".
  bool Active() const;
  void SetActive(bool on);

  // Writes the fixed table into the report's description file.
  void Save();
  // Save when the table has columns (leaving the tab).
  void SaveIfAny();

  // The description file takes a fixed table up to TFixedTable's limits:
  // a larger size is refused with a clear error. Every command that makes
  // the table larger checks first, before anything changes.
  static void CheckSize(int columns, int rows);
  // A table of that many empty text columns f0, f1, ... and empty rows,
  // the first row current (not saved: the tab saves when it is left).
  void NewTable(int columns, int rows);
  // "f" + the first number, counting up from the column count, no column uses.
  QString NewColumnName() const;
  // current: the number (from 1) of the current column. After the last
  // column the new one is appended.
  void InsertColumn(int current, bool before);
  void AppendColumn();
  // Before or after the current row; after the last row it is appended.
  void InsertRow(bool before);
  void AppendRow();
  // index from 0; the only column: the table goes (the report then has none).
  void DeleteColumn(int index);
  // False when the table has no rows.
  bool DeleteRow();
  void DeleteAll();
  // The current cell of column index becomes Null.
  void ClearCell(int index);
  // The current row's cell of column index := text (posted).
  void SetCell(int index, const QString& text);

  // A file holding the section SprNumber: its fixed table (with its objects)
  // becomes this report's, saved and reloaded; false (nothing changed) for
  // any other file.
  bool LoadFromFile(const QString& fileName);
  // The fixed table under number 1, SprNumber Number 1, written whole.
  void SaveToFile(const QString& fileName) const;

private:
  struct Unprotect;
  void rebuild(int insertAt, int dropAt);
  void applyProtection();

  std::unique_ptr<TSprDescription> copy_;
  int number_ = 0;
  bool modify_ = false;
};
