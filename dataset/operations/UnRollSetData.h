#pragma once
// The Unroll operation: the values of the value fields spread over generated
// columns, one per combination of the headings of the unroll fields. Every
// source row gives one destination row with every source field; its value
// fields go into the one generated column of its unroll values, the other
// generated columns stay empty. Nothing is summed here.
//
// Settings element UnRoll (DisplayName, OperationIdx 9): children
// UnRollFields and ValueFields, each with one element per field
// ("Field_<i>", FieldName = physical name; on reading any name counts), and
// under a field its groups ("Grupa_<i>", Name, Kind "Selected"/"Other",
// members one per line of text for Selected groups). A field the source
// lacks, or one already taken by an earlier element, is dropped silently;
// an element without FieldName stands for the source's first field.
//
// Distinct values: the text of each unroll field's value, compared with the
// model's folded comparison (DataSet::compareText, case-insensitive); the
// spelling met first stands for all spellings. Headings: the group names in
// group order, or else the distinct values sorted ascending with the same
// comparison. A value's column: its heading's position, with groups the
// first Selected group holding it, else the first Other group, else 0 (the
// row's generated cells stay empty, the row stays).
//
// Destination: prefix "V" (only when both lists are set) + each source field
// (tag: order of an unroll field, -order of a value field, 0 else), then
// "F_i_j1_j2..." for value field i and heading positions j (the last unroll
// field fastest), labelled "<value label> за <h1>, <h2>, ...". Every column
// is found by index, never by name per row.
//
// Size: generated columns past the stated number, or their cells past the
// stated number (CheckGeneratedSize), are refused with its message before
// the destination is touched.
//
// Progress: with an indicator 1 before the value scan and up to 25 during it,
// then k * 100 / n after the k-th filled row; the value scan does not stop,
// the filling stops after the row in hand when the indicator's stop flag is
// set (the rows filled so far stay).

#include "gravik_global.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>

class DataSet;
class Field;
class MemDataSet;
class TQorInd;

// The text of a physical row's value as Field::asString gives it (empty for
// Null), without moving the cursor: the distinct values here and the
// column texts of the pivot.
GRAVIK_EXPORT QString FieldValueText(const Field& field, std::size_t row);

struct GRAVIK_EXPORT TGrupa {
  QString Name;
  bool Other = false; // kind Other: every value no Selected group holds
  QStringList Members; // Selected groups only; compared case-insensitively
  int Order = 0;
  bool holds(const QString& value) const;
};

struct GRAVIK_EXPORT TOneField {
  Field* SourceField = nullptr;
  int Order = 0;
  QList<TGrupa> Groups;
  // The distinct value texts in the order they were met (one spelling each).
  QStringList Values;
  bool Collected = false;
  // The headings: the group names in order, else the sorted distinct values.
  QStringList Headings() const;
  // The column (1-based) of every distinct value, 0 when none; by position in Values.
  QList<int> ValueColumns() const;
};

class GRAVIK_EXPORT TUnRollSetData {
public:
  enum List { Available, UnRollList, ValueList };
  // destination may be nullptr (the dialogs). The available fields start as
  // all of source's fields.
  TUnRollSetData(DataSet* source, MemDataSet* destination);

  QString DisplayName;
  QList<TOneField> UnRollFields;
  QList<TOneField> ValueFields;
  QList<TOneField> AvailableFields;
  bool ValuesCollected = false;

  void LoadFromXML(const QString& settings);
  QString SaveToXML() const;
  // The scan of the source for the distinct values of the unroll fields
  // (each then marked Collected). With ownWindow and no indicator a progress
  // window "Попълване" of its own shows it.
  void CollectValues(bool ownWindow, TQorInd* indicator);
  void Fill(TQorInd* indicator, bool structureOnly);
  // Appends field at the end of to (order = the new count); false when it
  // is not in from.
  bool MoveField(Field* field, List from, List to);
  int FieldIndex(const Field* field, List list) const;
  bool IsAvailable(const Field* field) const;
  QList<TOneField>& list(List which);
  const QList<TOneField>& list(List which) const;
  // The operation's entry of a field in any list, nullptr when none.
  TOneField* find(const Field* field);
  DataSet* source() const { return source_; }

private:
  DataSet* source_;
  MemDataSet* destination_;
};
