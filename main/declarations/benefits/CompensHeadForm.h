#pragma once
// TCompensHead: the header dialog of a benefit send ("Заглавни данни"): the
// insurer (with the agency's territorial division), the representative, the
// carrier and the send date, preset from the employer (CompensHeadData) and
// changed for this send only; nothing is written back. "Изпращане" closes
// it with OK, "Отказ" with Cancel. The identity-card dates are the one date
// editor (empty for no date, a calendar on the arrow); a typed date they
// refuse keeps the dialog open on "Изпращане" to be corrected.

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
  TQorDateTimePicker* date(const QString& fieldName) const { return dates_.value(fieldName); }
  TCodeListCombo* combo(const QString& fieldName) const { return combos_.value(fieldName); }
  TQorDateTimePicker* DateTimePicker1 = nullptr;
  QPushButton* btnSend = nullptr;
  QPushButton* btnCancel = nullptr;

  // "Изпращане": the dialog closes with OK unless a date field refuses its
  // typed text.
  void accept() override;

private:
  QMap<QString, QLineEdit*> edits_;
  QMap<QString, TQorDateTimePicker*> dates_;
  QMap<QString, TCodeListCombo*> combos_;
};

// Shows the dialog over Head; true (and Head changed) on "Изпращане".
bool RunCompensHead(CompensHeadData& head, QWidget* parent = nullptr);
