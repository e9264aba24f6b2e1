#pragma once
// TDeclr12015Data: the current-data form of Declaration 1 - 2015 ("Текущи
// данни по Декларация 1 - 2015", modeless, frees itself when closed): the
// grid over the rows with Status 0, the protocol box, the error box and the
// grid's popup (send, checks, new, edit, delete). The send itself is
// SendDeclr12015 (Declr12015Batches.h); the rules are CheckDeclr12015Row.
//
// Test seams: runEditor (default: exec the editor), sendDate (default: the
// send date dialog) and makeProgress (default: the progress window).

#include "Declr12015Batches.h"
#include "Declr12015Record.h"
#include "DeclrErrorList.h"
#include "SqlDataSet.h"

#include <QWidget>

#include <functional>
#include <memory>

class DataSetTableModel;
class QAction;
class QCheckBox;
class QMenu;
namespace Legacy {
class TQorDBGrid;
class TStoreForm;
}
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
  SqlTableDataSet tblDeclr12015;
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
  QPushButton* btnExit = nullptr;
  // Keeps the window, the splitter and the grid's columns per logged operator.
  Legacy::TStoreForm* StoreForm1 = nullptr;

  std::function<int(TDeclr12015Edit&)> runEditor;
  std::function<QDate()> sendDate;
  std::function<std::unique_ptr<AgencyProgress>()> makeProgress;

  bool CheckAllRows(bool showNoErrors);
  void CheckCurrentRow();
  Declr12015SendResult Send();
  void NewRow();
  void EditRow();
  void DeleteRow();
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
};

// Creates the form, opens the code lists and the current rows, shows it.
TDeclr12015Data* ShowDeclr12015Data();
