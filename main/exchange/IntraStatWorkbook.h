#pragma once
// The statistics office's workbook of an Intrastat declaration: a copy of the
// template (IntraStatR.xlsx / IntraStatS.xlsx beside the program) with the
// declaration's header cells filled, written into the user's export folder
// under the template's name and the declaration code (the first free name:
// an earlier workbook is never replaced), then opened with the desktop's
// program. The template is never changed.
//
// The copy is the template's with its first worksheet rewritten by the one
// spreadsheet writer (QorSpreadsheetWriter::writeSheetModel) with the filled
// cells replaced (a cell keeps its style; a missing cell or row is added):
// numbers as numbers, texts as inline strings, the date as its day serial
// (days since 30.12.1899).
//
// Cells: F3 year, I3 month, M3 "Основна"/"Коригираща" (untouched for another
// type), I5 the number of lines, A9 (identifier kind 0) or A11 the operator's
// identifier, A13 its name, E9 (kind 0) or E11 the third party's identifier
// and E13 its name (only with a third party), E17 and E19 the sums of
// Stoinost and StatStoinost, E23 and E25 the person's name and phone, B30
// today (GlobalUClock).

#include "IntraStatWriter.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

struct XlsxCellValue {
  enum class Type { Number, Text, Date };
  QString ref; // "F3"
  Type type = Type::Text;
  QVariant value;
};

// The cells of a declaration.
QList<XlsxCellValue> IntraStatWorkbookCells(const IntraStatHeadData& head, const IntraStatDeclaration& declaration,
                                            const IntraStatKind& kind, const QList<IntraStatLine>& lines,
                                            const QDate& today);

// Copies the template to Target with the cells of its first worksheet
// replaced; the target is complete or absent (temporary file and rename).
// False with a message in Error when the template cannot be read or the
// target written.
bool FillXlsxTemplate(const QString& templatePath, const QString& target, const QList<XlsxCellValue>& cells,
                      QString* error);

// The folder of the workbook templates and the nomenclature files: the
// program file's folder. Test seam: SetIntraStatDataFolder (empty: the default).
QString IntraStatDataFolder();
void SetIntraStatDataFolder(const QString& folder);

// The workbook of the batch (its lines and the values given): fills the
// template into the user's export folder and opens it with the desktop. A missing
// template says "Липсва шаблонът "<path>"!"; a workbook the desktop cannot
// open says "Грешка в инициализацията на MS EXCEL!". Returns the file
// written (empty when none).
QString WriteIntraStatWorkbook(const IntraStatKind& kind, const IntraStatDeclaration& declaration, int exportNo);
