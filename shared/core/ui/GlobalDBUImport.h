#pragma once
// Spreadsheet import (part of unit GlobalDBU): one sheet of a workbook file
// appended to a data set, one record per sheet row, the sheet's columns onto
// the data set's fields by position. The file is read directly (QorWorkbook.h);
// no spreadsheet program is started.
//
// Rows and columns are counted from 1. Rows max(1, fromRow) .. min(last used
// row, toRow) are read; column c of max(1, fromCol) .. min(field count, toCol)
// goes to field c (counted from 1 in field order) as its text; the other
// fields of the record stay empty. With ind (started by the caller) the range
// is set and the position follows the row; a stop by the user ends the import
// early with true.
//
// Failures raise EQorException:
//   .xlsx that cannot be read, or a missing sheet: Sheet "<name>" не е намерен
//   .ods that cannot be read: "Грешка в инициализацията на OpenOffice Calc!";
//   a missing sheet as for .xlsx
//   a record that cannot be stored: Ред <row>: Записа не може да се запише
//   "<the data set's message>"; that record is cancelled, the records before
//   it stay. A silent abort (EAbortQor) of a record cancels that record and
//   passes on unchanged.
// The result is true when every row was read.

#include "corvex_global.h"

#include <QString>

class DataSet;
class TQorInd;

CORVEX_EXPORT bool ImportEXCELToDataSet(DataSet* dataSet, TQorInd* ind, const QString& fileName,
                                        const QString& sheetName, int fromRow, int toRow, int fromCol, int toCol);
CORVEX_EXPORT bool ImportOOCalcToDataSet(DataSet* dataSet, TQorInd* ind, const QString& fileName,
                                         const QString& sheetName, int fromRow, int toRow, int fromCol, int toCol);
