#pragma once
// TCompensHead: the header dialog of a benefit send ("Заглавни данни"): the
// insurer (with the agency's territorial division), the representative, the
// carrier and the send date, preset from the employer (CompensHeadData) and
// changed for this send only; nothing is written back. "Изпращане" closes
// it with OK, "Отказ" with Cancel. The identity-card dates have the date
// button "Избор на дата".

#include "BenefitHead.h"

#include <QDialog>
#include <QMap>

class TQorDateTimePicker;
class QLineEdit;
class QPushButton;
class TCodeListCombo;

class TCompensHead : public QDialog {
  Q_OBJECT
public:
  explicit TCompensHead(QWidget* parent = nullptr);
  void setData(const CompensHeadData& head);
  CompensHeadData data() const;

  QLineEdit* edit(const QString& fieldName) const { return edits_.value(fieldName); }
  TCodeListCombo* combo(const QString& fieldName) const { return combos_.value(fieldName); }
  TQorDateTimePicker* DateTimePicker1 = nullptr;
  QPushButton* btnSend = nullptr;
  QPushButton* btnCancel = nullptr;

  // The date button of PredstLKD or EmpLKD: PickDate at the field's date
  // (today when empty); the seam of the tests.
  std::function<bool(QDate&)> pickDate;
  void ChooseDate(const QString& fieldName);

private:
  QMap<QString, QLineEdit*> edits_;
  QMap<QString, TCodeListCombo*> combos_;
};

// Shows the dialog over Head; true (and Head changed) on "Изпращане".
bool RunCompensHead(CompensHeadData& head, QWidget* parent = nullptr);
