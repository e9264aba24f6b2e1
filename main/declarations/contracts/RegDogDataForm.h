#pragma once
// TRegDogData: the current-data form of the contract notifications ("Текущи
// данни") on the current-data form of the frame (DeclrKindDataForm.h), with
// its check ("Контрол на данни") into the error box, the error-list item,
// the print box "Придружително писмо", the record editor "Редакция" and the
// send SendRegDog. One window at a time.

#include "DeclrKindDataForm.h"

DeclrKindDataConfig RegDogDataConfig();
TDeclrKindData* MakeRegDogData(QWidget* parent = nullptr);
TDeclrKindData* ShowRegDogData();
// The whole check of the form's rows (the employer's BULSTAT first) under
// the progress window; the list shown when it has lines; from the menu a
// passed check says "Няма открити грешки!". An interrupted check keeps the
// lines so far and judges by them.
bool CheckRegDogRows(TDeclrKindData& form, bool showNoErrors, AgencyProgress* progress = nullptr);

// The ellipsis command of a date column (DateSkl, DateSklDS, Srok, DatePrek):
// the date dialog at the field's date (today when empty); when confirmed the
// row is put into edit, the date stored and the row posted. PickDate is the
// dialog (a test seam); false when nothing changed. Until the grid draws its
// cell ellipsis, Ctrl+Enter on such a column runs it.
bool RegDogPickDate(TDeclrKindData& form, const QString& fieldName,
                    const std::function<bool(QDate&)>& pickDate);
