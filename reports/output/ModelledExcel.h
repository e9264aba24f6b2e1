#pragma once
// The output kind "Макетиран EXCEL ": the values of chosen report rows
// written into the cells of a copy of the report's model workbook.
//
// The model (the description's ExcelFile, an .xlsx) is never changed: it is
// copied into the user's export folder under the first free name
// "<model name>_<n>.xlsx", the copy is filled and opened with the desktop.
// Each mapping names a place "Sheet/Cell" (split at the first "/"), a key
// value and a field: the report row whose key field (the settings' key
// field) holds the key value gives the field's value, written as text; a
// Null empties the cell. Questions (error, Yes and No; Yes ends the output
// and removes the copy, No goes on):
//   "Sheet \"<name>\" не съществува!" + line break + "Да бъде ли прекратен процеса?"
//   "Липсва кореспондиращо поле!\rДа бъде ли прекратен процеса?"
//   "Грешка при извличане на стойност от кореспондиращото поле \"<field>\"." + line break + "Да бъде ли прекратен процеса?"
//   "Некоректен индентификатор на Excel клетка!\rДа бъде ли прекратен процеса?"
// A model that cannot be opened (or is no .xlsx) shows "Файлът \"<file>\"
// не може да бъде отворен!".
//
// The cells are written by the workbook fill of the print engine, reached
// through the one function FillModelWorkbookCells; until a fill is set
// (SetModelWorkbookFiller) the kind says it is not available in this build
// and writes nothing.
#include "vaziruv_global.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class DataSet;
class TSprDescription;

// One cell to write: a null value empties the cell.
struct ModelCellValue {
  QString sheet;
  QString cell;
  QVariant value;
  bool operator==(const ModelCellValue&) const = default;
};

// Writes the cells into the workbook file in place, whole or not at all;
// false with the reason.
using ModelWorkbookFiller =
    std::function<bool(const QString& workbook, const QList<ModelCellValue>& cells, QString* error)>;
// Puts another fill in place (tests); an empty one puts back the default,
// FillWorkbookThroughSheetModel.
VAZIRUV_EXPORT void SetModelWorkbookFiller(ModelWorkbookFiller filler);
// The one call of the fill.
VAZIRUV_EXPORT bool FillModelWorkbookCells(const QString& workbook, const QList<ModelCellValue>& cells,
                                           QString* error);
// The default fill, through the one sheet model of the spreadsheet reader
// and writer: each sheet named is read, its cells set (a number stays a
// number, every other value is written as its text, a null value empties
// the cell and keeps its style) and the workbook written back whole. False
// with the reason when the file or a sheet cannot be read or written.
VAZIRUV_EXPORT bool FillWorkbookThroughSheetModel(const QString& workbook, const QList<ModelCellValue>& cells,
                                                  QString* error);

// True when the text is an A1 cell reference ("B4", "AA12").
VAZIRUV_EXPORT bool IsCellReference(const QString& text);

// The output over the source rows; the copy written and opened, or empty.
// The source ends on its first row.
VAZIRUV_EXPORT QString DeliverModelledExcel(DataSet& source, const TSprDescription& description);
