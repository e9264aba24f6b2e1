#pragma once
// The parts the current-data forms of the declarations build the same way
// around their table of current rows.
//
// DeclrCurrentParts: the grid "QorDBGrid1" over the table (its popup on the
// context menu, the form watching its keys; rows come and go only through
// the form's own commands, so the grid's insert, delete and row-pasting keys
// are off and it marks no rows), the navigator over the table, the find bar
// "FindFirstNextAdv1" on the grid and the status bar "UStatusBarSec1" on the
// grid's model. destroy() frees them before the table (they watch it).
//
// DeclrErrorPane: the error box below the grid in the vertical splitter
// "Splitter1", hidden at first; show() shows or hides the box, and a box
// shown into a collapsed pane gets a third of the height (a size the user
// gave it is kept).
//
// DeclrCheckMenu: the submenu "Контрол на данни" of the grid's popup with
// "Текущ запис", "Всички записи" and "Покажи списъка с грешки".
//
// ReloadWhenNotCurrent: a write the table refuses (the row is no longer
// current) makes the form read its rows again once the running command has
// unwound, once however many rows were refused meanwhile; so do rows of its
// table returned or copied back from the sent data while no row is edited.
// Rows of its table just marked sent make it read its rows at once, before
// the send prints.
//
// The row commands the current-data forms share: ReloadDeclrRows (an edit
// in progress is dropped, the rows read again), DeleteDeclrRow (the question
// "Желаете ли да изтриете записа?", then the current row goes),
// EditDeclrRow (a row no longer current is refused with kDeclrRowNotCurrent
// before it is put into edit) and CheckDeclrRows (a check of every row under
// the progress window "Контрол на данни"; ReportDeclrCheck then says that it
// was interrupted after how many rows, or that nothing was found).

#include "AgencyFileWriter.h"
#include "DeclrFormFrame.h"

#include <functional>

class DataSetTableModel;
class QMenu;
class QAction;
class QSplitter;
class QWidget;
class TUStatusBarSec;
namespace Legacy {
class TFindFirstNextAdv;
class TQorDBGrid;
}

struct DeclrCurrentParts {
  Legacy::TQorDBGrid* grid = nullptr;
  DataSetTableModel* model = nullptr;
  TDeclrNavigator* navigator = nullptr;
  Legacy::TFindFirstNextAdv* findBar = nullptr;
  TUStatusBarSec* statusBar = nullptr;

  // The parts of form over table.
  static DeclrCurrentParts make(QWidget* form, TDeclrCurrentTable& table);
  void destroy();
};

struct DeclrErrorPane {
  TDeclrErrorBox* box = nullptr;
  QSplitter* splitter = nullptr;

  // The pane of form with grid above the box; the box's list passes its keys
  // to form.
  static DeclrErrorPane make(QWidget* form, QWidget* grid);
  void show(bool visible) const;
};

struct DeclrCheckMenu {
  QMenu* menu = nullptr;
  QAction* current = nullptr;
  QAction* all = nullptr;
  QAction* errorList = nullptr;

  // Adds the submenu to popup; current and all run as form commands, the
  // error list item runs toggleErrors.
  static DeclrCheckMenu add(QMenu* popup, QWidget* form, const std::function<void()>& current,
                            const std::function<void()>& all, const std::function<void()>& toggleErrors);
};

void ReloadWhenNotCurrent(TDeclrCurrentTable& table, QWidget* form, const std::function<void()>& reload);

void ReloadDeclrRows(SqlDataSet& table);
void DeleteDeclrRow(DataSet& table);
// False (nothing changed) on an empty range: the form starts a new row instead.
bool EditDeclrRow(TDeclrCurrentTable& table);

struct DeclrRowsChecked {
  int checked = 0;
  int total = 0;
  bool interrupted = false;
};
// Runs checkRow on each row in turn; the progress finishes however the run
// ends and the current row is kept.
DeclrRowsChecked CheckDeclrRows(DataSet& table, AgencyProgress& progress, const std::function<void()>& checkRow);
void ReportDeclrCheck(const DeclrRowsChecked& run, bool noErrors, bool showNoErrors);
// A check of all rows by a current-data form: check (CheckDeclrRows over the
// form's rows) fills errors; show puts them into the form, also when the run
// fails; interrupted tells whether the user stopped it; then the end is
// reported. True without errors.
bool RunDeclrCheck(const std::function<DeclrRowsChecked()>& check, const std::function<void()>& show,
                   const DeclrErrorList& errors, bool showNoErrors, bool& interrupted);
// The message of an interrupted check.
QString InterruptedCheckMessage(int checked, int total);
