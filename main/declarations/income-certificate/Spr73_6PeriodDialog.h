#pragma once
// TSpr73_6Period ("Заглавни данни"): the header of an income-certificate
// period in plain edits ("ЕИК", "Име на осигурител", "Телефон", "e-mail",
// "Име на представляващия", "ЕГН/ЛН/ЛНЧ/Служебен № от регистъра на НАП на
// представляващия", "Данъчна година") and the check box "Ликвидация", with
// "Запис" and "Отказ" on a top panel. Read-only: no buttons, nothing
// editable. "Запис" saves first and stays open when the save fails (a tax
// year that is not a whole number: "Некоректна стойност в поле Данъчна
// година"; a period row that went: "Не са открити заглавни данни.").

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

class TSpr73_6Period : public QDialog {
  Q_OBJECT
public:
  TSpr73_6Period(int periodId, bool readOnly, QWidget* parent = nullptr);
  // Fills the edits; false when the period row does not exist.
  bool Load();
  // Writes the edits into the period row; false (after its message) when
  // the year is not a whole number or the row went.
  bool Save();
  void accept() override;

  QLineEdit* EditEik;
  QLineEdit* EditName;
  QLineEdit* EditPhone;
  QLineEdit* EditEMail;
  QLineEdit* EditReprName;
  QLineEdit* EditReprIdent;
  QLineEdit* EditTaxYear;
  QCheckBox* CheckTermination;
  QWidget* PanelButtons;
  QPushButton* BtnSave;
  QPushButton* BtnCancel;

private:
  int periodId_;
};

// Runs a modal dialog (tests replace it; the default execs the dialog).
using Spr73_6PeriodRunner = std::function<int(TSpr73_6Period&)>;

// The header dialog of the period: "Не са открити заглавни данни." instead
// when the period row does not exist.
void EditSpr73_6Period(int periodId, bool readOnly, const Spr73_6PeriodRunner& run = {});
