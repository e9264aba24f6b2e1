#pragma once
// The logic behind the reference-table windows: the code trees of economic
// activities and professions of one period, and the copying and deleting of a
// period of minimum insurable incomes with its rows. The windows only show
// what these return and call them.

#include <QList>
#include <QSqlDatabase>
#include <QString>

struct CodeTreeRow {
  int id = 0;
  QString code;
  QString name;
};

struct CodeTreeNode {
  int id = 0;    // the row's key; 0 for the root
  QString code;  // "0" for the root
  QString name;  // empty for the root
  QString text;  // what the tree shows: code, three blanks, name; the root's caption
  int parent = -1; // index of the parent node; -1 for the root
};

// The rows of EconomActivity or Professions of a period in code order.
QList<CodeTreeRow> LoadCodeTreeRows(const QSqlDatabase& db, const QString& table, int period);

// Node 0 is the root "Икономически дейности"; a row's parent is found by
// walking up from the last added node to the node whose code is the row's
// code without its last character (or to the root).
QList<CodeTreeNode> BuildEconomActivityTree(const QList<CodeTreeRow>& rowsInCodeOrder);
// Node 0 is the root "Професии"; a row's parent is the node on the path from
// the last added node upwards whose code is the longest proper prefix of the
// row's code; the root when there is none.
QList<CodeTreeNode> BuildProfessionTree(const QList<CodeTreeRow>& rowsInCodeOrder);

// Index of the node of a row id; -1 when absent.
int FindCodeTreeNode(const QList<CodeTreeNode>& nodes, int id);

// Copies a period: a new period with the same FromDate and the comment
// "Копие на " + the date (dd.mm.yyyy), its MinOsigDoh rows with their
// EconomActivity rows and its Professions rows. One transaction. Returns the
// new period's key.
int CopyMinOsigDohPeriod(const QSqlDatabase& db, int period);
// Deletes a period with its MinOsigDoh, Professions and EconomActivity rows.
void DeleteMinOsigDohPeriod(const QSqlDatabase& db, int period);
// Deletes a MinOsigDoh row with its EconomActivity rows.
void DeleteMinOsigDohRow(const QSqlDatabase& db, int minOsigDoh);

// ---- the basic tables from the payroll product Tolven ----

#include "MemDataSet.h"

#include <QDialog>
#include <functional>

class QPushButton;
class TQorDBNavigator;
class TUStatusBarSec;
namespace Legacy {
class TQorDBGrid;
class TStoreForm;
} // namespace Legacy

// "Tolven 2 - данни": the companies of a Tolven installation (table Firmi of
// the installation folder's data.sqlite, read over a read-only connection of
// its own: rows with tinst = 0) in a grid "Фирма" (Name) and "Данни"
// (Subdir) with a navigator and a status bar; "Избор" (OK) and "Отказ"; a
// double click confirms. A company whose Subdir is not one plain folder name
// is not offered.
class TKrnDCh : public QDialog {
  Q_OBJECT
public:
  explicit TKrnDCh(const QString& tolvenFolder, QWidget* parent = nullptr);
  ~TKrnDCh() override;
  MemDataSet Firms; // Name, Subdir
  Legacy::TQorDBGrid* QorDBGrid1;
  TQorDBNavigator* DBNavigator1;
  TUStatusBarSec* UStatusBarSec1;
  QPushButton* ChooseButton;
  QPushButton* CancelButton;
  Legacy::TStoreForm* StoreForm1;
  // The chosen company's data subfolder; empty when none is selected.
  QString selectedSubdir() const;
  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  bool layoutLoaded_ = false;
};

// A Tolven installation: a folder whose data.sqlite holds the company list Firmi.
bool IsTolvenInstallation(const QString& folder);

// Copies PeriodMOD, Professions, MinOsigDoh and EconomActivity from a company
// of a Tolven installation into the open company. The installation is the
// folder above the program folder while it is one (IsTolvenInstallation); otherwise
// AskFolder (default: a folder dialog "Задайте пътя до Tolven2.exe") is asked
// until it names one, and an empty answer ends with false. RunChooser
// (default: exec) shows the company list; anything but "Избор" ends with
// false. A company folder name that is no plain subfolder is refused.
struct TolvenCopySeams {
  std::function<QString()> askFolder;
  std::function<int(TKrnDCh&)> runChooser;
};
bool CopyBasicTablesFromTolven(const TolvenCopySeams& seams = {});
