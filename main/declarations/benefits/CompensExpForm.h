#pragma once
// TCompensExp: the sent-data form of the benefit rows ("Информация за
// изпратени данни по наредбата за обезщетения ") on the sent-data form of
// the frame (DeclrExpForm.h): one tree node per CompensExp batch (the long
// month name and year of its send date), the batch's rows in the grid, the
// frame's batch commands over CompensExp, "Печат на придружително писмо"
// (the send date asked first) and, on the grid, "Приложение 9", "Приложение
// 10" and "Приложение 11", which show the row's application read-only and
// store nothing.

#include "DeclrExpForm.h"

#include <memory>

class TCompensExp : public TDeclrKindExp {
public:
  explicit TCompensExp(QWidget* parent = nullptr);

  QAction* actLetter = nullptr;
  QAction* actApp9 = nullptr;
  QAction* actApp10 = nullptr;
  QAction* actApp11 = nullptr;
  // The send date of the cover letter (default: the send date dialog).
  std::function<QDate()> letterDate;

  // Shows application AppNo of the batch grid's current row read-only.
  void ShowApplicationReadOnly(int appNo);
  void UpdateCompensActions();
};

std::unique_ptr<TCompensExp> MakeCompensExp(QWidget* parent = nullptr);
void ShowCompensExp();
