#pragma once
// TDeclr3Data: the current-data form of Declaration 3 ("Текущи данни по
// Декларация 3") on the current-data form of the frame (DeclrKindDataForm.h):
// the print box "Печат на протокол", the record editor "Декларация 3", the
// send SendDeclr3, the identifier check when a row is posted and the
// colouring of the identifier column.
//
// Posting a row whose identifier kind is 0 (or empty) with an EGN that
// IsValidEGN rejects asks "Некоректно ЕГН! Желаете ли да го коригирате?":
// Yes keeps the row in edit with the EGN column selected, No posts it.
//
// The month takes 1 to 12 only, in the editor and in the grid's cell: a
// number outside is refused with the range message (DeclrRangeMessage).
// The form is modal.
//
// The EGN cells (not the selected one) are drawn on RGB(255, 200, 200) for an
// identifier found twice among the current rows, RGB(255, 100, 100) for an
// invalid one and RGB(255, 128, 255) for both.

#include "DeclrKindDataForm.h"

#include <QColor>
#include <QSet>

// The background of an EGN cell (invalid QColor: the grid's own).
QColor Declr3EgnCellColor(bool duplicate, bool invalid);
// The identifiers found more than once among the current rows (empty ones skipped).
QSet<QString> Declr3DuplicateEgns();

DeclrKindDataConfig Declr3DataConfig();
TDeclrKindData* MakeDeclr3Data(QWidget* parent = nullptr);
TDeclrKindData* ShowDeclr3Data();
// The colour the EGN cell of a grid row is drawn with.
QColor Declr3EgnColorOfRow(TDeclrKindData& form, int row);
