#pragma once
// TGroupSettings: the grouping dialog, "Настройка на групиране" (GroupBy)
// or "Настройка на междинни резултати" (with subtotals). One row per visible
// source field with its function chosen from the dialog words
// (AggregateFuncWords); Delete clears a row's function. The automatic
// options are shown only when asked for (the GroupBy dialog's flag); hidden,
// the GroupBy dialog writes them false and 0 while the subtotal dialog keeps
// what the settings held. On OK the lines are rebuilt from the rows (a
// hidden field's old function is dropped) and written as Version 3.
// Cancel after a change asks whether to keep it.

#include "GroupSetData.h"
#include "gravik_global.h"

#include <QDialog>

#include <functional>

class DataSet;
class MemDataSet;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

// The function grid of the grouping and division dialogs: one row per
// visible field of source (its label, the field name as the item's
// Qt::UserRole data) with a combo of "" and the dialog words; filter watches
// the grid and every combo, changed runs on every choice.
GRAVIK_EXPORT QTableWidget* MakeFunctionGrid(QWidget* parent, const DataSet& source, QObject* filter,
                                             const std::function<void()>& changed);

class GRAVIK_EXPORT TGroupSettings : public QDialog {
  Q_OBJECT
public:
  TGroupSettings(MemDataSet* source, bool rollUp, bool showAggregateOptions, QWidget* parent = nullptr);

  void LoadSettings(const QString& settings);
  // The element as the controls stand (Version 3).
  QString SaveSettings();
  bool Changed() const { return changed_; }
  // The dialog word of a row (empty without a function); setting it marks a change.
  QString RowWord(int row) const;
  void SetRowWord(int row, const QString& word);

  TGroupSetData Data;
  QString Settings; // written on OK
  int HelpContext;
  QLineEdit* EditName;
  QWidget* TopPanel;
  QCheckBox* cbAutoAgrFunc;
  QComboBox* cmbAutoAgrFuncSource;
  QTableWidget* Grid;
  QPushButton* btnOK;
  QPushButton* btnCancel;

  void reject() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void tryAccept();
  MemDataSet* source_;
  bool rollUp_;
  bool showOptions_;
  bool changed_ = false;
  bool filling_ = false;
};
