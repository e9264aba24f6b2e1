#pragma once
// Fixed tables: small tables a user types in (column definitions and rows of
// values) that a printed description carries as a "FixTable" document:
//
//   <FixTable>
//     <Structure>  one element per column, named by its field name ("f1"),
//                  with ID, Name (caption), Width, Type (0 text, 1 integer,
//                  2 real, 3 date), Format and Visible ("True"/"False")
//     <Data>       one element per row ("Row1", "Row2" ...; read in document
//                  order whatever the names), one attribute per column
//                  holding the cell text; an empty cell has none
//
// PrepareFixTable builds a caller's in-memory table with typed fields from a
// document. TFixTableEditor holds the editor's two tables (the definitions,
// one row per column, and the data, every cell a wide text of 500
// characters) and every change of the editor; the frame (FrFixTableU.h) only
// wires it to its grid and tool bar.

#include "MemDataSet.h"
#include "corvex_global.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

enum TFixTColumnType { fctText = 0, fctInteger = 1, fctReal = 2, fctDate = 3 };

// Turns a cell text into the value put into the field (it may raise).
using TOnSetFixTableData = std::function<QVariant(Field& field, const QString& text)>;

// Nothing for an empty text or a root other than "FixTable"; otherwise the
// table is closed (its rows dropped). With createFields its fields are made
// anew from "Structure": text of Width characters, integer, real with Format
// as display format, date; a Type outside 0-3 gives a wide text that takes
// any cell the editor can hold. With fillData the rows of "Data" are appended;
// a value a field cannot take is reported per field ("Възникнала е грешка при
// попълване на стойност в поле "<label>"!") and skipped, the row is still
// posted; at the end the first row is current.
CORVEX_EXPORT void PrepareFixTable(const QString& xml, bool createFields, bool fillData, MemDataSet& table,
                                   const TOnSetFixTableData& converter = {});

// What the column dialog edits.
struct TFixTFieldValues {
  int ID = 0; // kept by the editor, not edited
  QString FieldName;
  QString Caption;
  int Type = fctText;
  int Width = 50;
  bool Visible = true;
  QString Format;
};

class CORVEX_EXPORT TFixTableEditor {
public:
  static constexpr int DataFieldSize = 500;
  static constexpr int DataDisplayWidth = 20;

  TFixTableEditor();
  ~TFixTableEditor();
  TFixTableEditor(const TFixTableEditor&) = delete;
  TFixTableEditor& operator=(const TFixTableEditor&) = delete;

  // One row per column: ID, SysName, Name, ID_Tip, Width, Visible, Format.
  MemDataSet Definitions;
  // One wide-text field per column, named by SysName, labelled by Name.
  MemDataSet Data;

  // The highest column ID so far.
  int LastColumnID = 0;
  // New data columns get an ellipsis button in the grid.
  bool ColumnEditButtons = false;

  bool IsOpen() const { return Data.active(); }
  bool HasColumns() const { return Data.fieldCount() > 0; }

  // Every post to either table sets the flag (so loading leaves the editor
  // modified); a deleted row does too.
  bool Modified() const { return modified_; }
  void SetModify(bool modified);
  std::function<void(bool modified)> OnModify;
  // Called after the data table's fields changed (the grid rebuilds its columns).
  std::function<void()> OnColumnsChanged;

  // Removes the table: both tables closed, every data field freed.
  void Clear();
  // A new table of columns "f1".."fN" captioned "Поле1".."ПолеN" (text,
  // width 50, visible) and rows empty rows; LastColumnID := columns.
  void NewTable(int columns, int rows);
  // A wide-text data field (moved to position when it is 0 or more; -1 puts
  // it at the end) and its definition row. The rows already typed keep their
  // values.
  void AddField(const QString& caption, const QString& fieldName, const QString& format, int type, int width,
                int position, int id, bool visible);
  // The values the column dialog starts with when a column is added:
  // "f" + (LastColumnID + 1), "Поле" + (LastColumnID + 1), text, 50, visible.
  TFixTFieldValues NewFieldValues() const;
  // Adds the dialog's column: LastColumnID grows by one and is its ID.
  void AddNewField(const TFixTFieldValues& values, int position);
  // The stored definition of a column (by field name, any case); false when none.
  bool FieldValues(const QString& fieldName, TFixTFieldValues& values) const;
  // The definition takes the caption, type, width, visibility and format,
  // the data field the caption.
  void ChangeField(const QString& fieldName, const TFixTFieldValues& values);
  // Removes the definition, the data field and its values.
  void DeleteField(const QString& fieldName);

  // The document of the table; columns in columnOrder (field names; the data
  // table's field order when empty). Saved to the file when one is given
  // (complete, or the old file stays; raises EQorException when it cannot
  // be written).
  QString PrepareXMLFixTable(const QString& fileName = QString(), const QStringList& columnOrder = {});
  // Loads the document from the file when a name is given, else from the
  // text. A document that is not a "FixTable" or has no column leaves the
  // editor as it was (false). A column without a whole-number ID raises
  // EConvertError before anything is changed; a cell the editor cannot hold
  // raises EQorException naming its column.
  bool LoadByXMLFixTable(const QString& xml, const QString& fileName = QString());

private:
  void openDefinitions();
  void addDataField(const QString& fieldName, const QString& caption, int position);
  // Rebuilds the data table's fields keeping the rows (by field name).
  void rebuildData(const std::function<void()>& changeFields);
  bool locateDefinition(const QString& fieldName);
  void columnsChanged();
  bool modified_ = false;
  // The rows while the data table is rebuilt.
  std::unique_ptr<MemDataSet> pom_;
};
