#pragma once
// The tab "Фиксирани таблици" of the report-definition editor: the fixed
// table of the current report in a legacy grid, the tool bar of its
// commands (new table, load from and save to a file, add and delete
// columns and rows, delete the whole table, column properties, the object
// list), "  Активна" and "Редакция на таблицата". The cell editor (the
// ellipsis, a double click or Enter) is TMemoEd in cell mode.
//
// MakeFixedTablesPage gives the editor its page (EditorPageHooks.h).

#include "EditorPageHooks.h"
#include "FixedTableEditing.h"
#include "ObjectEditors.h"
#include "vaziruv_global.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QMenu;
class QAction;
class QToolButton;
class TDmM;
class TSprDescription;
namespace Legacy {
class TFindFirstNextAdv;
class TQorDBGrid;
} // namespace Legacy

// The open and save dialogs of the tab: the chosen file, empty after
// cancel. Questions and file choices answer from ScriptedAnswers when it
// holds answers (by the dialog's title).
VAZIRUV_EXPORT QString ChooseReportFile(QWidget* owner, bool save, const QString& title, const QString& filter,
                                        const QString& folder, const QString& defaultSuffix);

class VAZIRUV_EXPORT TFixedTablesTab : public QWidget {
  Q_OBJECT
public:
  TFixedTablesTab(TDmM* dm, QWidget* parent = nullptr);
  ~TFixedTablesTab() override;

  TFixedTableEditing& Editing() { return editing_; }
  // Tpotspr.ReloadFixedTable for that report.
  void ReloadFixedTable(int reportNumber);
  void ReloadFixedTable() { ReloadFixedTable(editing_.ReportNumber()); }
  void EnableFixedTableTools(bool on);
  // Leaving the tab: saves when the table has columns.
  void Leave();

  QToolButton* ToolButton1;  // "Нова таблица"
  QToolButton* ToolBtn1;     // "Зареди от фаил"
  QToolButton* ToolBtn2;     // "Съхрани във файл"
  QToolButton* ToolBtn3;     // "Добави колона"
  QToolButton* ToolBtn4;     // "Добави ред"
  QToolButton* ToolBtn5;     // "Изтрий колона"
  QToolButton* ToolBtn6;     // "Изтрий ред"
  QToolButton* ToolBtn7;     // "Изтриване на цялата таблица"
  QToolButton* ToolBtn8;     // "Промяна характеристиките на полето"
  QToolButton* ToolButton14; // "Списък на обекти"
  QCheckBox* CBFixedTableActive;
  QCheckBox* CBModify;
  Legacy::TFindFirstNextAdv* FindBar;
  Legacy::TQorDBGrid* FixedTableGrid;
  QMenu* PMCRInsert;
  QMenu* PopMenuColumn;

  void ToolButton1Click();
  void ToolBtn1Click();
  void ToolBtn2Click();
  void ToolBtn3Click();
  void ToolBtn4Click();
  void ToolBtn5Click();
  void ToolBtn6Click();
  void ToolBtn7Click();
  void ToolBtn8Click();
  void ToolButton14Click();
  // The column properties of the column at index (from 0).
  void EditColumn(int index);
  // The cell editor over the current cell.
  void EditCell();
  // The current column's index (from 0), -1 without one.
  int CurrentColumn() const;
  // What the object editors know of the current report.
  TObjectEditContext ObjectContext();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Runs a command that may replace the cell table with the grid detached.
  void command(const std::function<void()>& change);
  void bindGrid();
  const TSprDescription* reportDescription();

  TDmM* dm_;
  TFixedTableEditing editing_;
  std::unique_ptr<TSprDescription> description_;
  std::unique_ptr<TSprDescription> run_;
};

VAZIRUV_EXPORT std::unique_ptr<TFixedTablesPage> MakeFixedTablesPage(TDmM& dm, QWidget* parent);
