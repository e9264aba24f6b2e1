#pragma once
// TPrintPageOptions: the dialog "Настройки на листа" of the payslips: paper
// (A5, A4, A3), orientation, font size (5 to 14) and the four margins in
// millimetres (0 to 50); "Запис" and "Отказ" hand over to the designer.

#include "vaziruv_global.h"

#include "TRepForm.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QPushButton;
class QSpinBox;

class VAZIRUV_EXPORT TPrintPageOptions : public QDialog {
  Q_OBJECT
public:
  explicit TPrintPageOptions(QWidget* owner = nullptr);

  QComboBox* Paper;
  QComboBox* Orientation;
  QSpinBox* FontSize;
  QSpinBox* Top;
  QSpinBox* Bottom;
  QSpinBox* Left;
  QSpinBox* Right;
  QPushButton* BitBtn2; // "Запис"
  QPushButton* BitBtn3; // "Отказ"

  PayslipPageOptions Options() const;
  void SetOptions(const PayslipPageOptions& options);
  // The page options text of the dialog's values.
  QString OptionsText() const { return Options().OptionsText(); }

  // The designer's handlers of "Запис" and "Отказ".
  std::function<void()> onSave;
  std::function<void()> onCancel;
};
