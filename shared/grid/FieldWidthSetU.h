#pragma once
// TFieldWidthSet "Множествено оразмеряване": the dialog of the grid's
// column-width command. Its radio group chooses how the columns are fitted
// (0 "Данни", 1 "Заглавие", 2 "Данни и заглавие", 3 "Размера на грида"; none
// chosen at start, ItemIndex -1); the check box "Многоредова антетка" (hidden
// unless the caller shows it) switches the grid's multi-line titles. Enter
// chooses OK and Esc cancels anywhere in the form.

#include "corvex_global.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class TStoreForm;

class CORVEX_EXPORT TFieldWidthSet : public QDialog {
  Q_OBJECT
public:
  explicit TFieldWidthSet(QWidget* parent = nullptr);
  int ItemIndex() const;
  void SetItemIndex(int index);
  QGroupBox* rgFieldWidth;
  QButtonGroup* rgGroup;
  QCheckBox* chbMultiLineTitle;
  QPushButton *btnOK, *btnCancel;
  TStoreForm* StoreForm1;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

public:
  void done(int result) override;

private:
  bool loaded_ = false;
};
