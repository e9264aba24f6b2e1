#pragma once
// TRegDogData: the current-data form of the contract notifications ("Текущи
// данни") on the current-data form of the frame (DeclrKindDataForm.h), with
// its check ("Контрол на данни") into the error box, the error-list item,
// the print box "Придружително писмо", the record editor "Редакция" and the
// send SendRegDog. One modeless window at a time. The editor's date,
// profession and activity buttons and its two "<=" boxes are those of
// TDeclrRecordEdit.

#include "DeclrKindDataForm.h"

// The pickers behind the grid's "..." buttons (test seams): the date dialog
// and the profession and economic-activity choosers (code in and out, name
// out, the period's date). Defaults: PickDate, ChooseProfessionEx,
// ChooseEconomActivityEx.
struct RegDogPickers {
  RegDogPickers();
  std::function<bool(QDate&)> pickDate;
  std::function<bool(QString& code, QString& name, const QDate& date)> chooseProfession;
  std::function<bool(QString& code, QString& name, const QDate& date)> chooseActivity;
};

DeclrKindDataConfig RegDogDataConfig();
// The grid's "..." buttons on DateSkl, DateSklDS, Srok, DatePrek, KodNKP and
// KodNKID run RegDogPickDate or RegDogChooseCode with the pickers.
TDeclrKindData* MakeRegDogData(QWidget* parent = nullptr, const RegDogPickers& pickers = RegDogPickers());
TDeclrKindData* ShowRegDogData();
// The whole check of the form's rows (the employer's BULSTAT first) under
// the progress window; the list shown when it has lines; from the menu a
// passed check says "Няма открити грешки!". An interrupted check keeps the
// lines so far and judges by them.
bool CheckRegDogRows(TDeclrKindData& form, bool showNoErrors, AgencyProgress* progress = nullptr);

// The ellipsis command of a date column (DateSkl, DateSklDS, Srok, DatePrek):
// the date dialog at the field's date (today when empty); when confirmed the
// row is put into edit, the date stored and the row posted. PickDate is the
// dialog (a test seam); false when nothing changed.
bool RegDogPickDate(TDeclrKindData& form, const QString& fieldName,
                    const std::function<bool(QDate&)>& pickDate);
// The ellipsis command of KodNKP (profession) and KodNKID (economic
// activity): the chooser opens with the row's code and the period's date
// (KodNKP: DatePrek for a termination, TipDoc 3, else DateSkl; KodNKID:
// DateSkl); when confirmed the row is put into edit, the code stored, the
// question "Да се попълни ли полето "Длъжностно наименование"?" (or
// "... "Икономическа дейност"?") asked, Yes storing the chosen name into
// Dlujnost (EcAct), cut to the field's size, and the row posted. False when
// nothing changed.
bool RegDogChooseCode(TDeclrKindData& form, const QString& fieldName, const RegDogPickers& pickers);
