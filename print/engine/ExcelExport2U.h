#pragma once
// The model sheet fill: a copy of the user's model workbook (.xlsx or .ods)
// whose sheet gets one copy of its model block per master record, the
// placeholders of each copy replaced by values. No spreadsheet program is
// driven: the sheet is read into memory (QorWorkbook::readSheetModel), filled
// there and written once (QorSpreadsheetWriter::writeSheetModel), the file
// complete or absent.
//
// The model block is the sheet's used area (rows 1 to N, columns 1 to M).
// Before the first record a spare copy of it is appended; for each master
// record the rows above the spare copy are scanned cell by cell, and then
// another spare copy is appended. At the end the last spare copy is removed,
// so a master without records leaves the model as it was.
//
// Placeholders: a cell whose whole text is prefix + name + suffix, the codes
// compared without regard to letter case and tried in this order:
//   F.<field>.F     the master record's field
//   P.<field>.P     the parameters' field
//   T_D.<t>.T_D     the rows of the named table(s) t (visible fields)
//   T_A.<t>.T_A     their captions (display labels)
//   T_AD.<t>.T_AD   captions, then rows
//   PH / PF         the parameters' field in the first / last record's block
//   FH / FF         the master field in the first / last record's block
// (a single space in the other blocks). Field names are found without regard
// to case; a missing field or table keeps the cell's text. A table's rows go
// from the placeholder's column on, each row after the first (or after the
// captions) on a row inserted below with the styles of the row above; the
// scan then goes on from the last row written. A T_D over an empty table
// empties its cell.
//
// Values: numbers as numbers, dates and times as dates (with the field's
// format when the cell's own shows no date), a text beginning with "=" as a
// formula ("=HYPERLINK" ones underlined in RGB(5, 99, 193)), other values as
// their text; a Null value empties the cell.
//
// The user's stop (progress window "Попълване", or stopRequested) ends the
// fill at the next cell or table row with the warning "Процесът е прекъснат от
// потребителя"; what was filled is kept and written. Every other failure
// (model unreadable, no such sheet, a model ".xls", a file that cannot be
// written) raises EQorException; the named tables' data sets are back on
// their records with their controls enabled in every case.

#include "lumeno_global.h"

#include "ExportSignatures.h"

#include <QString>

#include <functional>

class DataSet;

class LUMENO_EXPORT TExcelExport2 {
public:
  enum class Kind { Xlsx, Ods };
  virtual ~TExcelExport2() = default;

  // The sheet filled; set by the caller before the fill.
  QString SheetName;
  // The kind of a model whose extension names none (.xlsx/.xlsm or .ods).
  Kind DefaultKind = Kind::Xlsx;
  // Asked after each cell and table row besides the progress window's stop
  // button; none: only the button.
  std::function<bool()> stopRequested;

  // Fills a copy of modelFile into destination (replaced when it exists), or,
  // when destination is empty, into "Temp<n>.<ext>" in the user's export
  // folder (the first free n). perRecord runs once per master record before
  // its block is filled. Gives the path written in outputPath.
  void FillModel(DataSet* master, DataSet* params, const QString& modelFile, const QString& destination,
                 const TNamedTables& tables, const std::function<void()>& perRecord, QString& outputPath);

  // The kind of a model by its extension, else fallback; a ".xls" model
  // raises "Моделът трябва да е файл .xlsx или .ods: <path>".
  static Kind KindOfModel(const QString& modelFile, Kind fallback);
};

// The same fill for models that are Calc documents when their extension says
// nothing (ElTableKind 1).
class LUMENO_EXPORT TOpenOfficeExport : public TExcelExport2 {
public:
  TOpenOfficeExport() { DefaultKind = Kind::Ods; }
};
