#pragma once
// TControlsData: the control rows ("Контролни редове", modal): the legacy
// grid editing IDKontrl directly (row marking on, its own delete questions),
// the navigator (no question of its own on delete), the find bar, the status
// bar ("Брой записи:" / "Текущ запис:") and "Изход"; the layout is kept per
// logged operator in "Dravo_SF". The grid's popup: "Експорт във файл" (the
// marked rows, or the current row when none is marked, into a file chosen in
// a save dialog; an existing file asks "Файлът съществува! Да се пише ли
// върху него?") and "Импорт от файл" (appends the rows of a chosen file).
// The file is ControlRowsFile.h's.
//
// Test seam: chooseFile (default: the save or open dialog; empty: cancelled).

#include "SqlDataSet.h"

#include <QDialog>

#include <functional>

class DataSetTableModel;
class QAction;
class QMenu;
class QPushButton;
class TQorDBNavigator;
class TUStatusBarSec;
namespace Legacy {
class TFindFirstNextAdv;
class TQorDBGrid;
class TStoreForm;
}

class TControlsData : public QDialog {
  Q_OBJECT
public:
  explicit TControlsData(QWidget* parent = nullptr);
  ~TControlsData() override;

  SqlTableDataSet tblKontrl;
  DataSetTableModel* model = nullptr;
  Legacy::TQorDBGrid* QorDBGrid1 = nullptr;
  TQorDBNavigator* DBNavigator1 = nullptr;
  Legacy::TFindFirstNextAdv* FindFirstNextAdv1 = nullptr;
  TUStatusBarSec* UStatusBarSec1 = nullptr;
  Legacy::TStoreForm* StoreForm1 = nullptr;
  QPushButton* btnExit = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* actExport = nullptr;
  QAction* actImport = nullptr;

  std::function<QString(bool save)> chooseFile;

  // The record numbers the export writes: the marked rows, else the current one.
  QList<int> exportedRows() const;
  void ExportToFile();
  void ImportFromFile();
  void LoadLayout();
  void done(int result) override;
};

// Creates the form, shows it modally and frees it.
void ShowControlsData();
