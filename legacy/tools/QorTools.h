#pragma once
// The administrator's table and query tool. TQorTools carries the three
// databases of the program (DatabaseMain the company's, DatabaseExe the
// program folder's, DatabaseTemp the temporary data) and Execute shows
// TToolsForm ("Помощна", maximized) over them.
//
// TToolsForm: "Път" (the database name "exe", "dravo" or "temp", or a
// folder, whose data.sqlite gets a connection of its own), "Таблица", the
// index-fields and index-name fields, "Отвори", "Затвори", "Изпълни", the
// switch "SQL Заявка" (the grid shows the query when on, the table when
// off), back and forward through the statements run while the window is
// open, "Изход" and the statement text; under them the legacy grid with the
// find bar, the navigator and the record status bar. Statements are saved to
// and loaded from query files (ToolsQueries.h).
//
// TToolsChForm: the folder, table or index choice of the window.

#include "ToolsQueries.h"

#include "SqlDataSet.h"

#include <QDialog>
#include <QSqlDatabase>

#include <functional>
#include <memory>

class QCheckBox;
class QFileSystemModel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeView;
class QTreeWidget;
class QToolButton;
class TQorDBNavigator;
class TUStatusBarSec;

namespace Legacy {

class TFindFirstNextAdv;
class TQorDBGrid;

class TToolsChForm : public QDialog {
  Q_OBJECT
public:
  enum Mode { FolderMode = 1, TableMode = 2, IndexFieldsMode = 3, IndexNameMode = 4 };
  explicit TToolsChForm(QWidget* parent = nullptr);
  // Prepares the face of a mode: the folder to start in (modes 1 and 2), or
  // the indexes to list (modes 3 and 4).
  void Prepare(Mode mode, const QString& folder, const QStringList& tables, const QList<TTableIndex>& indexes);
  Mode CurrentMode() const { return mode_; }
  // The result of the mode (the folder, the table name, the index fields or name).
  QString Result() const;

  QTreeView* FolderList;
  QFileSystemModel* Folders;
  QListWidget* FileList;
  QTreeWidget* IndexList;
  QPushButton* ChooseButton;
  QPushButton* CancelButton;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  Mode mode_ = FolderMode;
  QList<TTableIndex> indexes_;
};

class TToolsForm : public QDialog {
  Q_OBJECT
public:
  TToolsForm(const QSqlDatabase& main, const QSqlDatabase& exe, const QSqlDatabase& temp, QWidget* parent = nullptr);
  ~TToolsForm() override;

  QLineEdit* edPath;
  QLineEdit* edTable;
  QLineEdit* edIndexFields;
  QLineEdit* edIndexName;
  QPushButton* btnOpen;
  QPushButton* btnClose;
  QPushButton* btnExecute;
  QCheckBox* cbSql;
  QToolButton* btnBack;
  QToolButton* btnForward;
  QPushButton* btnExit;
  QPlainTextEdit* Memo1;
  TQorDBGrid* QorDBGrid1;
  TFindFirstNextAdv* FindFirstNextAdv1;
  TQorDBNavigator* DBNavigator1;
  TUStatusBarSec* UStatusBarSec1;
  QMenu* PathMenu;
  QMenu* TableMenu;
  QMenu* IndexMenu;
  QMenu* SqlMenu;
  TToolsChForm* ChForm;

  SqlTableDataSet Table;
  SqlDataSet Query;
  TQueryHistory History;

  // Runs the choice window (exec by default; tests answer it themselves).
  std::function<int(TToolsChForm&)> runChoice;
  // Asks for a query file to save (true) or load (false); empty cancels.
  std::function<QString(bool save)> askQueryFile;

  // The connection of the "Път" field: one of the three databases by name,
  // else the folder's own connection (opened on first use).
  QSqlDatabase PathDatabase();
  // The folder of the "Път" field.
  QString PathFolder() const;
  void ChoosePath(int item); // 0 exe, 1 main, 2 temp, 3 a folder
  void ChooseTable();
  // Mode 3 (index fields) or 4 (index name).
  void ChooseIndex(int mode);
  void Open();
  void CloseShown();
  void Execute();
  void Back();
  void Forward();
  void SaveQuery();
  void LoadQuery();
  QStringList StatementLines() const;
  void done(int result) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void recordStatement();
  void showEntry(const std::optional<TQueryHistory::Entry>& entry);
  void closeBoth();
  QSqlDatabase main_, exe_, temp_;
  QString folderConnection_;
  bool showing_ = false;
};

class TQorTools {
public:
  QSqlDatabase DatabaseMain;
  QSqlDatabase DatabaseExe;
  QSqlDatabase DatabaseTemp;
  // Creates the window with the three databases, shows it modally and frees it.
  void Execute(QWidget* parent = nullptr);
};

} // namespace Legacy
