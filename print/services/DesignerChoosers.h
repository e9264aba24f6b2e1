#pragma once
// The choosers the designer's element dialogs insert codes with: field and
// parameter codes (TChoiceFieldsOrParams), the work-place call and the
// variables of the "Променливи" submenu, and the insertion at the caret they
// share.

#include "lumeno_global.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class DataSet;
class DataSource;
class MemDataSet;
class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class TQorDBGrid;
class TStoreForm;
class TUStatusBarSec;

// Inserts text into target at its caret: a memo (QPlainTextEdit, QTextEdit)
// replaces its selection; an edit (QLineEdit) replaces its selection and puts
// the caret after the text; a grid (TQorDBGrid) puts its data set into edit
// mode when browsing and writes into the open cell editor like an edit, or
// else makes the text the selected field's value. Any other target gets
// nothing; false then.
LUMENO_EXPORT bool InsertTextAtCaret(QWidget* target, const QString& text);

// The chooser of field (kind 0) or parameter (kind 1) codes over a data set's
// fields: the rows of mem are the fields in order, "Подробна информация"
// shows the codes, the type and (fields only) the category columns.
class LUMENO_EXPORT TChoiceFieldsOrParams : public QDialog {
public:
  TChoiceFieldsOrParams(int kind, QWidget* parent = nullptr);
  ~TChoiceFieldsOrParams() override;

  QComboBox* cbKind;
  QCheckBox* chbInfo;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  TQorDBGrid* grid;
  TUStatusBarSec* statusBar;
  std::unique_ptr<MemDataSet> mem;

  int Kind() const { return kind_; }
  // Fills mem from dataSet's fields; categoriesXML may be empty.
  void FillFields(DataSet* dataSet, const QString& categoriesXML);
  // The detail switch: the grid layout of the current case is saved, the
  // columns shown for the box, and the layout of the new case loaded.
  void chbInfoClick();
  // The stored grid layout in use: 1 fields with details, 2 fields without,
  // 3 parameters with, 4 parameters without; 0 before the first switch.
  int LayoutCase() const { return layoutCase_; }
  // The codes of the marked rows in row order (the current row when none is
  // marked) by the chosen type, joined by separator.
  QString ChosenCodes(const QString& separator) const;

protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

private:
  int kind_;
  int layoutCase_ = 0;
  bool shown_ = false;
  std::unique_ptr<DataSource> source_;
  TStoreForm* formStore_;
  TStoreForm* gridStore_;
};

// Lets the user choose codes of dataSet's fields (kind 0 "F", kind 1 "P")
// and inserts them into target (one per line into a memo, separated by
// blanks elsewhere).
LUMENO_EXPORT void ChooseFieldsOrParams(DataSet* dataSet, int kind, QWidget* target, const QString& categoriesXML);

// Lets the user choose a work place ("EXEC HRSelWPForBlank NULL" on the
// packet connection, in the common chooser) and inserts its call into target.
// Without the host's procedure HRSelWPForBlank the host layer's error is
// raised and nothing is inserted.
LUMENO_EXPORT void InsertGetWPForBlankCall(QWidget* target);

// Appends the variables' items to menu (VariableMenuItems); a click runs
// handler with the item's tag.
LUMENO_EXPORT void FillVariablesMenu(QMenu* menu, bool haveConnection, const std::function<void(int tag)>& handler);
// The variable name for a clicked item: the fixed name, or the one chosen
// in the user-variable dialog (11), among the environment's names (13,
// "SysVar" + name) or in the nomenclature-variable chooser (16, "VelmiraVar"
// + ID); empty when nothing was chosen.
LUMENO_EXPORT QString GetVariableNameForMenuItem(QWidget* owner, int tag);

// The user-variable dialog of item 11: true with a name. The designer's
// dialogs set it; without one item 11 gives no name. Returns the previous one.
using TUserVariableDialog = std::function<bool(QWidget* owner, QString& name)>;
LUMENO_EXPORT TUserVariableDialog SetUserVariableDialog(TUserVariableDialog dialog);
