#pragma once
// "Минимални осигурителни доходи" (TOsnTables): the periods of minimum
// insurable incomes (PeriodMOD) and two pages: the income groups of the
// current period (MinOsigDoh) with the economic activities of the current
// group under them, and the professions of the current period. The one
// navigator, the find bar and the status bar follow the grid that has the
// focus. "Копиране" copies the current period (all or nothing), "Данни от
// Tolven 2" takes the basic tables from a Tolven company, "Изход" closes.
//
// Deleting a period deletes its groups, activities and professions, and
// deleting a group its activities, each in one transaction with the row.

#include "QorDBNavigator.h"
#include "ReferenceTables.h"
#include "SqlDataSet.h"

#include <QDialog>
#include <QSqlDatabase>

#include <functional>

class QPushButton;
class QSplitter;
class QTabWidget;
class TUStatusBarSec;
namespace Legacy {
class TFindFirstNextAdv;
class TQorDBGrid;
class TStoreForm;
} // namespace Legacy

// A table whose delete first takes the rows that depend on the deleted one.
class TCascadeTable : public SqlTableDataSet {
public:
  using SqlTableDataSet::SqlTableDataSet;
  // Deletes the current row (its key) with its dependent rows in one transaction.
  std::function<void(const QSqlDatabase&, int key)> deleteWithRows;

protected:
  void writeDelete() override;
};

class TOsnTables : public QDialog {
  Q_OBJECT
public:
  explicit TOsnTables(const QSqlDatabase& db, QWidget* parent = nullptr);
  ~TOsnTables() override;

  TCascadeTable tblPeriodMOD;
  TCascadeTable tblMinOsigDoh;
  SqlTableDataSet tblEconomActivity;
  SqlTableDataSet tblProfessions;

  Legacy::TQorDBGrid* grdPeriods;
  Legacy::TQorDBGrid* grdMinOsigDoh;
  Legacy::TQorDBGrid* grdEconomActivity;
  Legacy::TQorDBGrid* grdProfessions;
  QTabWidget* PageControl1;
  QSplitter* Splitter1;
  QSplitter* Splitter2;
  TQorDBNavigator* DBNavigator1;
  Legacy::TFindFirstNextAdv* FindFirstNextAdv1;
  TUStatusBarSec* UStatusBarSec1;
  QPushButton* btnExit;
  QPushButton* btnCopy;
  QPushButton* btnTolven;
  Legacy::TStoreForm* StoreForm1;

  // The grid the navigator, find bar and status bar follow.
  Legacy::TQorDBGrid* ActiveGrid() const { return active_; }
  void Follow(Legacy::TQorDBGrid* grid);
  // "Копиране": the current period with all its rows, or nothing on an error.
  void CopyPeriod();
  // "Данни от Tolven 2": closes the tables, copies, reopens them (also after an error).
  void TakeFromTolven();
  // The copy run by TakeFromTolven (CopyBasicTablesFromTolven by default).
  std::function<bool()> copyFromTolven;
  void OpenTables();
  void CloseTables();
  void done(int result) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  QSqlDatabase db_;
  Legacy::TQorDBGrid* active_ = nullptr;
  bool layoutLoaded_ = false;
};

// Opens the window over the company database (the main window's "OsnTables").
void ShowOsnTables();
