#pragma once
// TSpinEditForm: a number-entry dialog (a label, a number box, "OK" and
// "Cancel"); the caller sets the caption, the label and the limits and reads
// SpinEdit1 on OK. Enter in the number box closes with OK.

#include "corvex_global.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;

class CORVEX_EXPORT TSpinEditForm : public QDialog {
  Q_OBJECT
public:
  explicit TSpinEditForm(QWidget* parent = nullptr);
  QLabel* Label1;
  QSpinBox* SpinEdit1;
  QPushButton *btnOK, *btnCancel;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
