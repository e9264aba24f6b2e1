#pragma once
// TDeclr12015Data: the current-data form of Declaration 1 - 2015 ("Текущи
// данни по Декларация 1 - 2015", modeless, frees itself when closed): the
// grid over the rows with Status 0, the protocol box, the error box and the
// grid's popup (send, checks, new, edit, delete). The send itself is
// SendDeclr12015 (Declr12015Batches.h); the rules are CheckDeclr12015Row.
//
// Around the grid: the navigator, the find bar, the status bar ("Брой
// записи:" / "Текущ запис:"), the buttons "Нов" and "Изход", and the popup
// items "Справки" and "Видими полета". F5 and F6 in the grid run "Нов" and
// "Изтриване" (the editor and the delete question); the grid's own commands
// that insert or delete rows are switched off. Every write reaches only a
// row that is still current in the database (TDeclrCurrentTable); a refused
// row makes the form re-read its rows. One window at a time:
// ShowDeclr12015Data brings the open one to the front.
//
// Test seams: runEditor (default: exec the editor), sendDate (default: the
// send date dialog) and makeProgress (default: the progress window).

#include "Declr12015Batches.h"
#include "Declr12015Record.h"
#include "DeclrCurrentParts.h"
#include "DeclrErrorList.h"
#include "DeclrFormFrame.h"
#include "FieldsChoise.h"

#include <QWidget>

#include <functional>
#include <memory>

class DataSetTableModel;
class QAction;
class QCheckBox;
class QMenu;
namespace Legacy {
class TFindFirstNextAdv;
class TQorDBGrid;
class TStoreForm;
}
class TUStatusBarSec;
class QPushButton;
class QSplitter;
class TDeclr12015Edit;
class TDeclrErrorBox;

class TDeclr12015Data : public QWidget {
  Q_OBJECT
public:
  explicit TDeclr12015Data(QWidget* parent = nullptr);
  ~TDeclr12015Data() override;

  Declr12015::CodeLists lists;
  TDeclrCurrentTable tblDeclr12015;
  DataSetTableModel* model = nullptr;
  Legacy::TQorDBGrid* QorDBGrid1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  TDeclrErrorBox* GroupBox1 = nullptr;
  QSplitter* Splitter1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* actSend = nullptr;
  QMenu* menuCheck = nullptr;
  QAction* actCheckCurrent = nullptr;
  QAction* actCheckAll = nullptr;
  QAction* actErrorList = nullptr;
  QAction* actNew = nullptr;
  QAction* actEdit = nullptr;
  QAction* actDelete = nullptr;
  QAction* actReports = nullptr;
  QAction* actFields = nullptr;
  QPushButton* btnNew = nullptr;
  QPushButton* btnExit = nullptr;
  TDeclrNavigator* DBNavigator1 = nullptr;
  Legacy::TFindFirstNextAdv* FindFirstNextAdv1 = nullptr;
  TUStatusBarSec* UStatusBarSec1 = nullptr;
  Legacy::TFieldsChoise FieldsChoise1;
  // Keeps the window, the splitter and the grid's columns per logged operator.
  Legacy::TStoreForm* StoreForm1 = nullptr;

  std::function<int(TDeclr12015Edit&)> runEditor;
  std::function<QDate()> sendDate;
  std::function<std::unique_ptr<AgencyProgress>()> makeProgress;

  // The whole check; an interrupted check says how many rows it checked of
  // how many (never "Няма открити грешки!") and judges the rows it saw.
  bool CheckAllRows(bool showNoErrors);
  bool lastCheckInterrupted() const { return checkInterrupted_; }
  void CheckCurrentRow();
  Declr12015SendResult Send();
  void NewRow();
  void EditRow();
  void DeleteRow();
  // "Видими полета": the field chooser for the grid.
  void ChooseFields();
  // "Справки": a user report over the rows.
  void Reports();
  // Re-reads the current rows (after a refused write or a send elsewhere).
  void Reload();
  void GoToError(const DeclrErrorItem& item);
  void ShowErrorBox(bool visible);
  // Enables the commands by the range and the error list (the popup does it before it opens).
  void UpdateActions();
  // Restores the logged operator's layout of the form (before it is shown).
  void LoadLayout();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Saves the logged operator's layout of the form.
  void closeEvent(QCloseEvent* event) override;

private:
  DeclrErrorList checkEmployer() const;
  void runEditorOnCurrent();
  DeclrCurrentParts parts_;
  DeclrErrorPane errorPane_;
  bool checkInterrupted_ = false;
};

// Creates the form, opens the code lists and the current rows, shows it; when
// the form is open already, brings that window to the front instead.
TDeclr12015Data* ShowDeclr12015Data();
