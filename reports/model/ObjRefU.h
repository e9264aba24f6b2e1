#pragma once
// The model of a user report's description: the fields the report shows and
// the calculated fields it adds, the conditions, group-by entries, table
// columns of a grouped report, run-time parameters, order, intermediate
// results, the output settings (Tunes, with the modelled-Excel mapping) and
// the fixed table; loaded from the report-definition tables or from the
// description file Spravka<N>.ini, and written to that file.
//
// Tags: a field definition's Tag is its sprf key, negated when the field is
// summed (a key that is not positive gives -1); a table column's Tag is its
// sprgf key. A part (condition, order entry ...) refers to a field
// definition owned by the field list, or to a table column (its Tag is then
// the column's key), unless it owns a copy of its own.
//
// Description file (Windows-1251; UTF-8 is also read): the sections and keys
// written in this order: SprNumber; TSprDescription<N>; TFieldNavObjectList<N>
// and TFieldRef<i> with TFieldRef<i>Formula / TFieldRef<i>_Formula; then for
// each list its section <List><N> with Count and its items <Item><N+i>
// (TCondition, TGroupBy, TSprTables, TParams, TOrderBy, TMiddleResults); the
// Tunes (TModeliedExcel<N>, TModeliedExcel<N>FieldList, TModeliedExcelField<N+i>,
// Tunes<N>, Tunes-SQL<N>, Tunes-TopText<N>, Tunes-BottomText<N>,
// Tunes-BlancStr<N>, Tunes-BlancStrPage<N>); the fixed table (TListOfObjects<N>,
// TSingleObject<i>, TFixedTable<N>). A part that owns its field definition
// also writes that definition in the section <its section>OwnField (a
// condition's own second field in <its section>OwnSecondField), so that an
// owned copy reads back. The file is written whole or the old one stays.

#include "DoublememTable.h"
#include "FixedTable.h"
#include "vaziruv_global.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class QSqlRecord;
class QRandomGenerator;
class TQorIniFile;

// The random source of the library (seeded once when first used).
VAZIRUV_EXPORT QRandomGenerator& ReportRandom();

class VAZIRUV_EXPORT TFieldRef {
public:
  virtual ~TFieldRef() = default;
  int Number = 0;
  bool Visible = false;
  QString DisplayLabel;
  int Width = 0;
  QString Format;
  bool Sum = false;
  bool IsNew = false;
  QString Name;
  // 4 integer, 5 date, 7 text, 9 row number, 10 float; 0 any other.
  int FieldType = 0;
  QStringList Formula;
  int Tag = 0;

  virtual void Assign(const TFieldRef& source);
  virtual std::unique_ptr<TFieldRef> Clone() const;
  // From an sprf row (the Tag set before is negated for a summed field).
  void LoadFromDataSet(const QSqlRecord& row);
  virtual void SaveToIni(const QString& section, TQorIniFile& ini) const;
  virtual void LoadFromIni(const QString& section, const TQorIniFile& ini);
  // A field of the table by FieldType: 4 and 9 integer (9 with the attribute
  // set "1"), 5 date-time, 7 text of Width characters, 10 float, any other a
  // text field without a declared size (the base field). A calculated field
  // carries its formula lines in the constraint message, " " for a blank one.
  Field* CreateField(DataSet& table) const;
};

class TFieldNavObjectList;

class VAZIRUV_EXPORT TSprTables : public TFieldRef {
public:
  TSprTables();
  bool HaveOwnFields = false;
  // 1 sum, 2 average, 3 count, 4 min, 5 max, 6 calculated, 7 group field,
  // 8 row number, 10 first, 11 last, 9 none.
  int Kind = 9;
  QString TableFieldNameForFmla;
  TFieldRef* Source() const { return source_; }
  // Shares the field (or, given none but a row, owns one read from it).
  void SetField(TFieldRef* field, const QSqlRecord* row = nullptr);
  void SetOwnField(std::unique_ptr<TFieldRef> field);
  void Clear();

  void Assign(const TFieldRef& source) override;
  std::unique_ptr<TFieldRef> Clone() const override;
  // From an sprgf row with its source field.
  void LoadFromDataSet(const QSqlRecord& row, TFieldRef* source);
  void SaveToIni(const QString& section, TQorIniFile& ini) const override;
  void LoadFromIni(const QString& section, const TQorIniFile& ini) override;
  void LoadFromIni(const QString& section, const TQorIniFile& ini, const TFieldNavObjectList& fields);

private:
  TFieldRef* source_ = nullptr;
  std::unique_ptr<TFieldRef> own_;
};

class TSprDescription;

// A part of a description that applies to a field definition (Tag 0) or a
// table column (Tag its key).
class VAZIRUV_EXPORT TDescription {
public:
  virtual ~TDescription() = default;
  int Tag = 0;
  bool FHaveOwnFields = false;
  TFieldRef* GetField() const { return field_; }
  void SetField(TFieldRef* field);
  void SetOwnField(std::unique_ptr<TFieldRef> field);
  virtual void Clear();
  virtual void SaveToIni(const QString& section, TQorIniFile& ini) const;
  // Resolves FieldName among the description's field definitions (a part
  // with a Tag among its table columns by that key first).
  virtual void LoadFromIni(const QString& section, const TQorIniFile& ini, const TSprDescription& owner);

protected:
  TFieldRef* field_ = nullptr;
  std::unique_ptr<TFieldRef> own_;
};

class VAZIRUV_EXPORT TConditioned : public TDescription {
public:
  // The operator code 1..15; 0 any other.
  int Operator = 0;
  void SaveToIni(const QString& section, TQorIniFile& ini) const override;
  void LoadFromIni(const QString& section, const TQorIniFile& ini, const TSprDescription& owner) override;
};

class VAZIRUV_EXPORT TCondition : public TConditioned {
public:
  int Number = 0;
  QVariant Value; // Null when none
  bool OwnSecondField = false;
  TFieldRef* SecondField() const { return second_; }
  void SetSecondField(TFieldRef* field);
  void Clear() override;
  void SaveToIni(const QString& section, TQorIniFile& ini) const override;
  void LoadFromIni(const QString& section, const TQorIniFile& ini, const TSprDescription& owner) override;

private:
  TFieldRef* second_ = nullptr;
  std::unique_ptr<TFieldRef> ownSecond_;
};

class VAZIRUV_EXPORT TGroupBy : public TDescription {};

class VAZIRUV_EXPORT TParams : public TConditioned {
public:
  QString UserName;
  void SaveToIni(const QString& section, TQorIniFile& ini) const override;
  void LoadFromIni(const QString& section, const TQorIniFile& ini, const TSprDescription& owner) override;
};

class VAZIRUV_EXPORT TOrderBy : public TDescription {
public:
  bool Ascending = true;
  void SaveToIni(const QString& section, TQorIniFile& ini) const override;
  void LoadFromIni(const QString& section, const TQorIniFile& ini, const TSprDescription& owner) override;
};

class VAZIRUV_EXPORT TMiddleResults : public TDescription {
public:
  int FromPos = 0;
  int ToPos = 0;
  void SaveToIni(const QString& section, TQorIniFile& ini) const override;
  void LoadFromIni(const QString& section, const TQorIniFile& ini, const TSprDescription& owner) override;
};

class VAZIRUV_EXPORT TModeliedExcelField : public TDescription {
public:
  QString ExcelPath;
  QVariant FieldValue; // Null when none
  void SaveToIni(const QString& section, TQorIniFile& ini) const override;
  void LoadFromIni(const QString& section, const TQorIniFile& ini, const TSprDescription& owner) override;
};

// A list that owns its items, with a cursor.
template <class T> class TNavigatedObjectList {
public:
  int Count() const { return int(items_.size()); }
  T* At(int index) const { return items_.at(std::size_t(index)).get(); }
  T* Add(std::unique_ptr<T> item)
  {
    items_.push_back(std::move(item));
    return items_.back().get();
  }
  void Delete(int index) { items_.erase(items_.begin() + index); }
  void Clear()
  {
    items_.clear();
    cursor_ = 0;
  }
  void First() { cursor_ = 0; }
  void Next() { ++cursor_; }
  void Last() { cursor_ = Count() - 1; }
  bool Eof() const { return cursor_ >= Count(); }
  T* Current() const { return cursor_ >= 0 && cursor_ < Count() ? At(cursor_) : nullptr; }
  int Cursor() const { return cursor_; }

protected:
  std::vector<std::unique_ptr<T>> items_;
  int cursor_ = 0;
};

class VAZIRUV_EXPORT TModeliedExcel : public TDescription {
public:
  QString Path;
  TNavigatedObjectList<TModeliedExcelField> Fields;
  void SaveToIni(const QString& section, TQorIniFile& ini) const override;
  void LoadFromIni(const QString& section, const TQorIniFile& ini, const TSprDescription& owner) override;
};

class VAZIRUV_EXPORT TFieldNavObjectList : public TNavigatedObjectList<TFieldRef> {
public:
  // The first definition whose Name equals name (both upper-cased); null when none.
  TFieldRef* FindByFieldName(const QString& name) const;
  // The same, leaving the cursor on the found definition.
  bool Locate(const QString& name);
  // "RecID" (hidden auto-increment) and one field per definition; null for an empty list.
  std::unique_ptr<TDoublememTable> CreateResultTable() const;
  void SaveToIni(int number, TQorIniFile& ini) const;
  void LoadFromIni(int number, const TQorIniFile& ini);
};

class VAZIRUV_EXPORT TSprTablesNavObjectList : public TNavigatedObjectList<TSprTables> {
public:
  TSprTables* FindByFieldName(const QString& name) const;
};

// The output settings: name=value lines (names compared without regard to
// case, written upper-cased) and the text lists of the report.
class VAZIRUV_EXPORT TSprTunes {
public:
  QStringList Tunes;
  QStringList SQL, TopText, BottomText, BlancStr, BlancStrPage;
  TModeliedExcel Excel;

  QString GetValue(const QString& name) const;
  // Null removes the line; any other value sets NAME=value.
  void SetValue(const QString& name, const QVariant& value);
  bool HasValue(const QString& name) const;
  int GetInt(const QString& name) const;
  // The integer's lowest byte not 0.
  bool GetBool(const QString& name) const;
  double GetFloat(const QString& name) const;

  // From an spr row: Tools, then FIX, FONTS, OR, PAP, T, B, L, R, DIRECTSP
  // from their columns (Null removes the key), and the text lists.
  void LoadFromDataSet(const QSqlRecord& spr);

private:
  int lineOf(const QString& name) const;
};

class VAZIRUV_EXPORT TSprDescription {
public:
  TSprDescription();
  ~TSprDescription();
  TSprDescription(const TSprDescription&) = delete;
  TSprDescription& operator=(const TSprDescription&) = delete;

  QString Name;
  int Number = 0;
  bool HasTotals = false;
  // The values the user chose for the parameters at this run (" Отдел Б ...").
  QString ParamsChoiceText;

  TFieldNavObjectList Fields;
  TNavigatedObjectList<TCondition> Conditions;
  TNavigatedObjectList<TGroupBy> GroupBy;
  TSprTablesNavObjectList TableColumns;
  TNavigatedObjectList<TParams> Params;
  TNavigatedObjectList<TOrderBy> OrderBy;
  TNavigatedObjectList<TMiddleResults> MiddleResults;
  TSprTunes Tunes;
  TFixedTable FixedTable;

  TDoublememTable* ResultTable() const { return result_.get(); }
  void SetResultTable(std::unique_ptr<TDoublememTable> table) { result_ = std::move(table); }
  // Replaces the result table by a new, open, empty one from the fields.
  void RebuildResultTable();

  // The first field definition (or table column) whose Tag, sign ignored, is key.
  TFieldRef* FindByTag(int key, bool inTableColumns) const;

  // Loads the report of that key from the definition tables of the
  // connection (call on a new description).
  void LoadFromTables(const QSqlDatabase& db, int key);

  // The file of number N in the call's definitions folder.
  static QString IniFileName(int number);
  // Writes the whole description (into the file of number N, keeping what
  // else it holds, when no ini is given). Raises EQorException when the file
  // cannot be written.
  void SaveToIni(int number, TQorIniFile* ini = nullptr);
  void LoadFromIni(int number, const TQorIniFile* ini = nullptr);
  // Recreates the file with SprNumber and the fixed table only.
  void SaveFixedTable(int number, TQorIniFile* ini = nullptr);
  void LoadFixedTable(int number, const TQorIniFile* ini = nullptr);

  // When the fixed table is active, its rows replace the result table; its
  // objects aggregate the report's rows without the totals row (when one was
  // appended before, TDoublememTable::TotalsRow).
  void ApplyFixedTable();

private:
  std::unique_ptr<TDoublememTable> result_;
};

class VAZIRUV_EXPORT TSprDescriptionList : public TNavigatedObjectList<TSprDescription> {
public:
  // Loads every report of the group from the connection's spr rows.
  void LoadGroup(const QSqlDatabase& db, int group);
  // Puts the cursor on the description of that number; raises
  // "Справка номер \"<n>\" не е открита!" when there is none.
  void FindByNumber(int number);
};
