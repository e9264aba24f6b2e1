#pragma once
// The modal chooser of one element of an agency code list, and the helpers
// that join a choice edit to a code list.
//
// TChoiceNom ("Избор на елемент от номенклатура", 778 x 421): a top bar with
// "Избор" (OK) and "Отказ" (Cancel) over a read-only grid of the list's Code
// and Name with the record-count status bar. A double click or Ctrl+Enter
// (Ctrl alone) in the grid chooses; Escape cancels; Enter alone does nothing.
//
// A choice edit here is a line edit that carries its code-list kind in the
// dynamic property "tag" and its push button as a trailing action
// (AttachNomChooser). ChooseNomElement is the push button's action and
// ShowNomElementHint keeps the edit's hint (tool tip) on the chosen name.

#include "DataSetTableModel.h"
#include "quillon_global.h"

#include <QDialog>

#include <memory>

class MemDataSet;
class QLineEdit;
class DataSource;
class TQorDBGrid;
class QToolButton;
class TUStatusBarSec;

class QUILLON_EXPORT TChoiceNom : public QDialog {
  Q_OBJECT
public:
  TChoiceNom(QWidget* owner, int kind);
  ~TChoiceNom() override;

  MemDataSet* Table() const { return table_.get(); }
  TQorDBGrid* QorDBGrid1() const { return grid_; }
  TUStatusBarSec* StatusBar() const { return statusBar_; }
  QToolButton* ChooseButton() const { return choose_; }
  QToolButton* CancelButton() const { return cancel_; }

  // Makes the row whose Code equals code exactly current; without such a
  // row the first row stays current. False when not found.
  bool LocateCode(const QString& code);
  // The current row's Code; empty for an empty list.
  QString CurrentCode() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void QorDBGrid1DblClick();

  std::unique_ptr<MemDataSet> table_;
  DataSetTableModel* model_ = nullptr;
  DataSource* source_ = nullptr;
  TQorDBGrid* grid_ = nullptr;
  TUStatusBarSec* statusBar_ = nullptr;
  QToolButton* choose_ = nullptr;
  QToolButton* cancel_ = nullptr;
};

// The code-list kind of a choice edit (its "tag").
QUILLON_EXPORT int NomKindOf(const QLineEdit* edit);
// Makes a line edit a choice edit of that kind: tag, push button and hint.
QUILLON_EXPORT void AttachNomChooser(QLineEdit* edit, int kind);
// The push button of a choice edit made by AttachNomChooser (null when none).
QUILLON_EXPORT QAction* NomChooserButton(const QLineEdit* edit);

// Opens the chooser of the edit's kind on the row of the edit's text; on
// OK the edit takes the chosen Code (empty for an empty list).
QUILLON_EXPORT void ChooseNomElement(QLineEdit* edit);
// The edit's hint becomes the Name of the row whose Code equals its trimmed
// text; empty when there is none.
QUILLON_EXPORT void ShowNomElementHint(QLineEdit* edit);

// Makes every edit, date field, memo, grid and choice edit of the form read-only (or
// writable) and disables (enables) its radio buttons, check boxes and combo
// boxes. A choice edit made read-only loses its push button for good.
QUILLON_EXPORT void SetFormReadOnly(QWidget* form, bool readOnly);
