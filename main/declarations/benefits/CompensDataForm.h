#pragma once
// TCompensData: the current-data form of the benefit rows ("Текущи данни по
// наредбата за обезщетения ") on the current-data form of the frame
// (DeclrKindDataForm.h): rows are edited in the grid; the popup holds
// "Изпращане на данни", "Контрол на данни" ("Текущ запис", "Всички записи",
// the error list), "Справки", "Приложение 9" (send type 3, KindDoc 0),
// "Приложение 10" and "Приложение 11" (send type 3, another KindDoc),
// "Приложение 15" (send type 1 or 2, KindDoc 0) and "Видими полета"; the
// print box "Придружително писмо". The "..." button of the column "Кодове
// на приложени документи" (or Ctrl+Enter on it) opens the chooser of
// attached document codes.

#include "BenefitHead.h"
#include "DeclrKindDataForm.h"

#include "MemDataSet.h"

class QMenu;

class TCompensData : public TDeclrKindData {
public:
  explicit TCompensData(QWidget* parent = nullptr);
  ~TCompensData() override;

  MemDataSet memCodesPrDoc;
  QMenu* miCheck = nullptr; // "Контрол на данни"
  QAction* actCheckCurrent = nullptr;
  QAction* actCheckAll = nullptr;
  QAction* actErrors = nullptr;
  QAction* actApp9 = nullptr;
  QAction* actApp10 = nullptr;
  QAction* actApp11 = nullptr;
  QAction* actApp15 = nullptr;

  // Seams: the header dialog (default: TCompensHead shown modally) and the
  // chooser of attached codes (default: TChoice; the codes chosen, in order).
  std::function<bool(CompensHeadData&)> headerDialog;
  std::function<bool(QStringList&)> chooseCodes;

  // Checks the current row into the error list; true when nothing was found.
  bool CheckCurrentRow();
  bool CheckAllRows(bool showNoErrors);
  // Appendix 15 of the current row through Brasko; true when it was stored.
  bool EditPril15();
  // Application 9, 10 or 11 of the current row through Quillon; true when stored.
  bool EditApplication(int appNo);
  // The attached codes chooser; the codes are appended to CodesPrDoc, each
  // followed by ";" (the row stays in edit until it is left).
  bool ChooseAttachedCodes();
  void UpdateCompensActions();
};

// The form, modal (ShowDeclrKindData).
TCompensData* ShowCompensData();
