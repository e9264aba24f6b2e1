#pragma once
// TQorDBGridGoToPos "Преход към позиция": the dialog of the grid's
// go-to-position command: a row number (1 to the record count) and a column
// chosen among the grid's columns. The choice list memChoiceField holds one
// row per grid column (FdName hidden, FdLabel shown); the chosen column is
// FdName of memBaseFielld's one row (its FdLabel looks the label up). Enter
// chooses OK and Esc cancels anywhere in the form.

#include "corvex_global.h"

#include <QDialog>

#include <memory>

class MemDataSet;
class QLabel;
class QPushButton;
class QSpinBox;
class TCodeListCombo;
class TStoreForm;

class CORVEX_EXPORT TQorDBGridGoToPos : public QDialog {
  Q_OBJECT
public:
  explicit TQorDBGridGoToPos(QWidget* parent = nullptr);
  ~TQorDBGridGoToPos() override;

  void SetRowCount(int count);
  void SetRowNo(int row);
  int GetRowNo() const;
  // The column choice from memChoiceField, set to memBaseFielld's FdName (called when shown).
  void RefreshColumnChoice();

  std::unique_ptr<MemDataSet> memBaseFielld;
  std::unique_ptr<MemDataSet> memChoiceField;
  QSpinBox* SEditRow;
  QLabel* LabelRowCount;
  TCodeListCombo* EditColumn;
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
