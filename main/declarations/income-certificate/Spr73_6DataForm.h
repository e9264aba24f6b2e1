#pragma once
// TSpr73_6Data: the current-data form of the income certificate under
// article 73(6) ("Текущи данни по Справка по чл.73, ал.6 от ЗДДФЛ",
// modeless, frees itself when closed; one window at a time). It edits the
// current period (Status 1; created from the employer's data when there is
// none): the persons grid with its navigator and find bar, below it the page
// "Данни за дохода по трудови правоотношения" with the current person's
// income rows (their own navigator and find bar), the error box, the
// master/detail status bar, the field chooser and the stored layout.
//
// The persons grid's popup: "Изпращане на данни", "Контрол на данни" ("Текущ
// запис", "Всички записи", "Покажи/Скрий списъка с грешки"), "Изтриване",
// "Визуализация на заглавни данни", "Редакция на заглавни данни", "Служебна
// бележка по чл. 45, ал. 1", "Справки" (the user reports of group 6 over the
// period's persons), "Видими полета".
//
// Deleting a person (one, or a block or the marked rows, whose grid question
// replaces the person question) removes its income rows in the same
// transaction. Rows of a period that is no longer current are never written
// (Spr73_6Tables.h). The send writes Spr73_6.xml through Quillon and only a
// written file marks the period sent and opens the next one.
//
// Test seams: sendDate, writeFile, runPeriodDialog.

#include "DeclrCurrentParts.h"
#include "DeclrErrorList.h"
#include "DeclrFormFrame.h"
#include "DeclrRecord.h"
#include "FieldsChoise.h"
#include "Spr73_6PeriodDialog.h"
#include "Spr73_6Tables.h"

#include <QColor>
#include <QDate>
#include <QSet>
#include <QWidget>

#include <functional>

class DataSetTableModel;
class QAction;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class TQorDBNavigator;
class TUStatusBarMD;
namespace Legacy {
class TFindFirstNextAdv;
class TQorDBGrid;
class TStoreForm;
} // namespace Legacy

// The colour of the identifier cell of a person whose identifier occurs
// twice in the period.
inline const QColor kSpr73_6DuplicateColor = QColor(255, 200, 200);

class TSpr73_6Data : public QWidget {
  Q_OBJECT
public:
  explicit TSpr73_6Data(QWidget* parent = nullptr);
  ~TSpr73_6Data() override;

  DeclrCodeLists lists; // memCodCor, memFlagCh, memYesNo
  TSpr73_6PersonTable tblSpr73_6;
  TSpr73_6IncomeTable tblSpr73_6_Income;
  DataSetTableModel* model = nullptr;
  DataSetTableModel* modelIncome = nullptr;
  QPushButton* btnExit = nullptr;
  TQorDBNavigator* DBNavigator1 = nullptr;
  TQorDBNavigator* DBNavigator2 = nullptr;
  Legacy::TFindFirstNextAdv* FindFirstNextAdv1 = nullptr;
  Legacy::TFindFirstNextAdv* FindFirstNextAdv2 = nullptr;
  Legacy::TQorDBGrid* QorDBGrid1 = nullptr;
  Legacy::TQorDBGrid* QorDBGridIncome = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QSplitter* Splitter2 = nullptr; // persons / incomes
  QSplitter* Splitter1 = nullptr; // grids / error box
  TDeclrErrorBox* GroupBox1 = nullptr;
  TUStatusBarMD* UStatusBarMD1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* actSend = nullptr;
  QMenu* menuCheck = nullptr;
  QAction* actCheckCurrent = nullptr;
  QAction* actCheckAll = nullptr;
  QAction* actErrorList = nullptr;
  QAction* actDelete = nullptr;
  QAction* actViewHeader = nullptr;
  QAction* actEditHeader = nullptr;
  QAction* actPrint = nullptr;
  QAction* actReports = nullptr;
  QAction* actFields = nullptr;
  Legacy::TFieldsChoise FieldsChoise1;
  Legacy::TStoreForm* StoreForm1 = nullptr;

  int PeriodId = 0;
  QString SubmitterEIK;

  std::function<QDate()> sendDate;
  std::function<bool(int periodId)> writeFile;
  Spr73_6PeriodRunner runPeriodDialog;

  void OpenCurrentPeriod();
  void LoadSubmitterEIK();
  // The checks; true when nothing was found. "Няма открити грешки!" with
  // ShowNoErrors. The error box shows exactly when there are errors.
  bool CheckData(bool allRecords, bool showNoErrors);
  // The send; true when the period was marked sent.
  bool Send();
  void DeletePerson();
  void EditPeriod(bool readOnly);
  // "Служебна бележка по чл. 45, ал. 1": the marked persons in the order of
  // marking, or the current one.
  void PrintBlanks();
  QString BlankIdList();
  void ChooseFields();
  void GoToError(const DeclrErrorItem& item);
  void ShowErrorBox(bool visible);
  void UpdateActions();
  void LoadLayout();
  // The duplicate identifiers of the period (refreshed after open, post and delete).
  const QSet<QString>& Duplicates() const { return duplicates_; }
  void RefreshDuplicates();
  // The colour of a person row's identifier cell (invalid: none).
  QColor IdentColorOfRow(int row) const;
  int columnOf(const QString& fieldName) const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void syncIncomes();
  DeclrErrorPane errorPane_;
  QSet<QString> duplicates_;
  bool askPersonDelete_ = true;
  bool reloadPending_ = false;
};

// Creates the form on the current period and shows it; an open one comes to
// the front instead.
TSpr73_6Data* ShowSpr73_6Data();
