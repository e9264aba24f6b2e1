#pragma once
// The window "Външни команди": the list of named command lines of a folder
// (table ZASTRA of the folder's data.sqlite), kept by users with the edit
// right and run by everyone. The run itself is ZastraCommand.h's.

#include "zastra_global.h"

#include "SqlDataSet.h"

#include <QDialog>

#include <memory>
#include <optional>

class FolderDatabase;
class QPushButton;
class TQorDBNavigator;
class TUStatusBarSec;
namespace Legacy {
class TFindFirstNextAdv;
class TQorDBGrid;
class TStoreForm;
} // namespace Legacy

// Creates the table ZASTRA in the database when it is missing.
ZASTRA_EXPORT void CreateZastraTable(const QSqlDatabase& db);

// Asks a value in the dialog "Въведете информацията" (label bold, one edit,
// OK and "Отказ"); nothing on Cancel. Scripted answers stand in for the dialog.
ZASTRA_EXPORT std::optional<QString> AskZastraValue(const QString& label);

class ZASTRA_EXPORT Tzastram : public QDialog {
  Q_OBJECT
public:
  // Opens (creating when missing) the folder and its table; raises on error.
  Tzastram(const QString& folder, bool canEdit, int operatorId, QWidget* parent = nullptr);
  ~Tzastram() override;

  // Runs the current row's command (button "Изпълнение", double click).
  void Run();
  // Loads the form state kept for the operator.
  void LoadFormState();

  SqlTableDataSet& Table() { return *table_; }
  Legacy::TStoreForm* StoreForm() const { return StoreForm1; }

  Legacy::TQorDBGrid* QorDBGrid1 = nullptr;
  TQorDBNavigator* DBNavigator1 = nullptr;
  Legacy::TFindFirstNextAdv* FindFirstNextAdv1 = nullptr;
  QPushButton* btnRun = nullptr;
  QPushButton* btnExit = nullptr;
  TUStatusBarSec* UStatusBarSec1 = nullptr;

protected:
  void done(int result) override;

private:
  void openTable(int recNo);

  std::unique_ptr<FolderDatabase> database_;
  std::unique_ptr<SqlTableDataSet> table_;
  QString folder_;
  bool canEdit_ = false;
  int operatorId_ = 0;
  Legacy::TStoreForm* StoreForm1 = nullptr;
};
