#pragma once
// TDeclrKindData: the current-data form of a declaration kind on the batch
// frame (modal or modeless, one window per kind, frees itself when closed): the
// legacy grid over the kind's rows with Status 0, the navigator, the find
// bar, the status bar ("Брой записи:" / "Текущ запис:"), the kind's print
// boxes, the exit button "Изход", the kind's record editor and the grid's
// popup ("Изпращане на данни", the check items when the kind has a check,
// "Нов", "Редакция", "Изтриване", "Справки", "Видими полета" when listed).
// With a row check (checkRow), "Контрол на данни" is a submenu: "Текущ
// запис", "Всички записи" (the employer's BULSTAT, then every row under the
// progress window "Контрол на данни"; an interrupted check says how many rows
// it checked) and the error list; the send checks the same way. Columns named
// in ellipsisFields show the grid's ellipsis button, whose click runs
// onEllipsis with the column's field.
// The layout, print boxes and find bar are kept per logged operator (store
// "Dravo_SF"). Every write reaches only a row that is still current in the
// database (TDeclrCurrentTable); a refused row makes the form re-read its
// rows. A stored code that a drop-down list lacks is shown and kept.
//
// Columns listed as ellipsis fields show the grid's "..." button; its click
// (or Ctrl+Enter on such a column) runs onEllipsis with the column's field.
// A stored layout from before keeps the buttons.
//
// Test seams: runEditor (default: exec the editor) and sendDate (default:
// the send date dialog).

#include "DeclrBatches.h"
#include "DeclrCurrentParts.h"
#include "DeclrErrorList.h"
#include "DeclrFormFrame.h"
#include "DeclrRecord.h"
#include "DeclrRecordEdit.h"
#include "FieldsChoise.h"

#include <QWidget>

#include <functional>
#include <memory>

class DataSetTableModel;
class QAction;
class QCheckBox;
class QKeyEvent;
class QMenu;
class QPushButton;
class QSplitter;
class TUStatusBarSec;
namespace Legacy {
class TFindFirstNextAdv;
class TQorDBGrid;
class TStoreForm;
}

struct DeclrKindDataConfig {
  const DeclrBatchKind* kind = nullptr;
  QString objectName;
  QString caption;
  QList<DeclrCodeListDef> listDefs;
  QList<DeclrColumn> columns;
  QList<DeclrLookup> lookups;
  QStringList printBoxes;       // captions of the print check boxes
  bool withCheck = false;       // "Контрол на данни", the error list and its item
  // The check of one row (the submenu of "Контрол на данни"); empty: none.
  std::function<void(const DataSet&, DeclrErrorList&)> checkRow;
  QStringList ellipsisFields;   // grid columns with the ellipsis button
  bool withFieldChooser = true; // "Видими полета"
  int reportsKind = 0;          // "Справки": the user reports of this kind
  // Rows are added, edited and deleted in the grid itself and with the
  // navigator (no editor, no "Нов", "Редакция" or "Изтриване" items).
  bool editInGrid = false;
  bool rowItems = true;         // "Нов", "Редакция", "Изтриване" and "Справки" in the popup
  QString editorName;
  QString editorCaption;
  QList<DeclrEditField> editorFields;
};

struct DeclrKindDataLists {
  explicit DeclrKindDataLists(const QList<DeclrCodeListDef>& defs) : lists(defs) {}
  DeclrCodeLists lists;
};

class TDeclrKindData : public QWidget, public DeclrKindDataLists {
  Q_OBJECT
public:
  explicit TDeclrKindData(const DeclrKindDataConfig& config, QWidget* parent = nullptr);
  ~TDeclrKindData() override;

  const DeclrKindDataConfig config;
  TDeclrCurrentTable table;
  DataSetTableModel* model = nullptr;
  Legacy::TQorDBGrid* QorDBGrid1 = nullptr;
  TDeclrNavigator* DBNavigator1 = nullptr;
  Legacy::TFindFirstNextAdv* FindFirstNextAdv1 = nullptr;
  TUStatusBarSec* UStatusBarSec1 = nullptr;
  Legacy::TStoreForm* StoreForm1 = nullptr;
  Legacy::TFieldsChoise FieldsChoise1;
  QList<QCheckBox*> printBoxes;
  QPushButton* btnExit = nullptr;
  TDeclrErrorBox* GroupBox1 = nullptr; // with a check only
  QSplitter* Splitter1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* actSend = nullptr;
  QAction* actCheck = nullptr;     // with a check only
  QMenu* menuCheck = nullptr;      // with a row check only
  QAction* actCheckCurrent = nullptr;
  QAction* actCheckAll = nullptr;
  QAction* actErrorList = nullptr; // with a check only
  QAction* actNew = nullptr;    // not with editInGrid
  QAction* actEdit = nullptr;   // not with editInGrid
  QAction* actDelete = nullptr; // not with editInGrid
  QAction* actReports = nullptr;
  QAction* actFields = nullptr; // with the field chooser only

  // The kind's send; the form re-reads its rows after it.
  std::function<DeclrSendResult(TDeclrKindData&)> send;
  // The kind's whole check into the error list; true when nothing was found.
  std::function<bool(TDeclrKindData&, bool showNoErrors)> check;
  // A key in the grid the kind handles itself (true: taken).
  std::function<bool(TDeclrKindData&, QKeyEvent*)> onGridKey;
  // The ellipsis of a grid column (its field name).
  std::function<void(TDeclrKindData&, const QString& fieldName)> onEllipsis;
  // The kind's own widgets on its editor, before it runs.
  std::function<void(TDeclrKindData&, TDeclrRecordEdit&)> setupEditor;
  std::function<std::unique_ptr<AgencyProgress>()> makeProgress;
  std::function<int(TDeclrRecordEdit&)> runEditor;
  std::function<QDate()> sendDate;

  bool printBox(int i) const;
  DeclrSendResult Send();
  bool CheckAll(bool showNoErrors);
  // With a row check: the current row, or every row (true when nothing was found).
  void CheckCurrentRow();
  bool CheckAllRows(bool showNoErrors);
  bool lastCheckInterrupted() const { return checkInterrupted_; }
  void NewRow();
  void EditRow();
  void DeleteRow();
  void Reports();
  void Reload();
  void ShowErrorBox(bool visible);
  void GoToError(const DeclrErrorItem& item);
  void UpdateActions();
  void LoadLayout();
  // The grid column of a field (-1 when not shown).
  int columnOf(const QString& fieldName) const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void runEditorOnCurrent();
  void setEllipsisButtons();
  DeclrCurrentParts parts_;
  DeclrErrorPane errorPane_; // with a check only
  bool checkInterrupted_ = false;
};

// Shows the form of the config's object name, one window per name
// (ShowDeclrWindow in DeclrFormFrame.h): brings an open one to the front
// (its rows re-read), else creates it with Make, restores its layout and
// shows it; a modal one blocks the program's other windows until it is
// closed, and closes itself when the program's main window closes.
TDeclrKindData* ShowDeclrKindData(const QString& objectName, const std::function<TDeclrKindData*()>& make,
                                  bool modal = false);
