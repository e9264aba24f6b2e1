#pragma once
// The fixed table of a user report: fixed rows and columns whose cells hold
// texts, numbers and references to the calculated objects (ObjListU.h). When
// it is active, the report's rows are replaced by its rows, each cell
// evaluated over the report's result.
//
// Cell table: one text field of size 100 per column; its Tag is the column
// type (1 text, 2 integer, 3 float, 4 date, 5 row number), negative when the
// column is hidden; its constraint message holds the output size of a text
// column and, on a second line, the display format.
//
// Cell language: "(name)" is the value of the object of that name (any
// case); "INWORDS[amount;text1;text2]" ("INWORDS[" in any case) the amount in
// Bulgarian words followed by its hundredths ("минус " first for a negative
// amount that is not 0.00); anything else is literal text,
// a number or a date. In a text cell an unknown "(name)" and a "(" without
// ")" stay as written; in a number or date cell they give 0.
//
// The table is kept in the description file: the objects, then section
// "TFixedTable"N with Width, Active, Height, the column names and
// properties and every cell (see TSprDescription).

#include "DoublememTable.h"
#include "ObjListU.h"
#include "vaziruv_global.h"

#include <QString>

#include <memory>

class TQorIniFile;

class VAZIRUV_EXPORT TFixedTable {
public:
  TFixedTable();
  TFixedTable(const TFixedTable&) = delete;
  TFixedTable& operator=(const TFixedTable&) = delete;

  // The largest table the table editor makes; LoadFromIni raises on a
  // section stating more.
  static constexpr int MaxColumns = 200;
  static constexpr int MaxRows = 10000;

  TListOfObjects& Objects() { return objects_; }
  const TListOfObjects& Objects() const { return objects_; }
  TDoublememTable& Cells() { return cells_; }
  const TDoublememTable& Cells() const { return cells_; }
  bool Active = false;

  // Replaces the columns (closes the cell table, drops its rows): a text
  // field of size 100 with the label, width, carrier size + CR + format and
  // Tag type (negated when hidden). Open the table and append rows after.
  void AddColumn(const QString& name, const QString& label, int type, bool visible, int size = 10,
                 const QString& format = QString(), int displayWidth = 10);
  void ClearColumns();

  void SaveToIni(int number, TQorIniFile& ini);
  void LoadFromIni(int number, const TQorIniFile& ini);

  // The report rows; null when the table has no column.
  std::unique_ptr<TDoublememTable> BuildResult(DataSet* reportResult);

  QString CellText(const QString& text);
  double CellNumber(const QString& text);
  double CellDate(const QString& text);

  // The first line of a cell, with " ..." when more lines follow.
  static QString CellDisplayText(const QString& text);

private:
  TSingleObject* evaluated(const QString& name);

  TListOfObjects objects_;
  TDoublememTable cells_;
};
