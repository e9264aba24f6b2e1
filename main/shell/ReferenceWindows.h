#pragma once
// The reference windows of a company: the choosers of regions ("Области"),
// settlements ("Населени места"), the agency's territorial divisions ("ТП на
// Dravo"), and the code trees of economic activities and professions of one
// period. Each chooser restores its layout per operator under "Dravo_SF"
// when first shown, saves it when it closes, and a double click on its grid
// or tree confirms like "Избор".
//
// The grid choosers (TRefGridForm) carry the legacy grid, the record
// navigator, the find bar and the record status bar over one company table.
// An edit still pending when the window closes is posted first; a post that
// fails keeps the window open.

#include "QorDBNavigator.h"
#include "ReferenceTables.h"
#include "SqlDataSet.h"

#include <QDate>
#include <QDialog>
#include <QSqlDatabase>

#include <vector>

class QLabel;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;
class TUStatusBarSec;
struct GridColumn;
namespace Legacy {
class TFindFirstNextAdv;
class TQorDBGrid;
class TQorEdit;
class TStoreForm;
} // namespace Legacy

class TRefGridForm : public QDialog {
  Q_OBJECT
public:
  // Opens `table` of the company database with the given columns.
  TRefGridForm(const QSqlDatabase& db, const QString& objectName, const QString& caption, const QString& table,
               bool editable, QWidget* parent = nullptr);
  ~TRefGridForm() override;

  SqlTableDataSet Table;
  Legacy::TQorDBGrid* QorDBGrid1;
  TQorDBNavigator* DBNavigator1;
  Legacy::TFindFirstNextAdv* FindFirstNextAdv1;
  TUStatusBarSec* UStatusBarSec1;
  QPushButton* ChooseButton;
  QPushButton* CancelButton;
  Legacy::TStoreForm* StoreForm1;
  // Shown above the grid of an editable table while it has no rows: how
  // rows are added here.
  QLabel* EmptyHint;

  // Opens the table (fields already added stay) and shows the columns.
  void OpenTable(const std::vector<GridColumn>& columns);
  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;
  // Deletes the grid and its watchers before the tables they show (also
  // from a derived form whose own tables go first).
  void dropViews();

private:
  void updateEmptyHint();
  bool editable_;
  bool layoutLoaded_ = false;
};

// "Области" over Obl ("Код" = Kod, "Наименование" = Name), editable. Obl
// gets the current row's Obl whatever the answer (unchanged when there is
// none); true when confirmed with "Избор".
bool ChooseRegion(const QSqlDatabase& db, int& obl);
bool ChooseRegion(int& obl);

// "Населени места" over NMes ("Наименование", "Пощенски код", "Телефонен
// код", "Област": the name of the row's region), editable; the ellipsis of
// the region column opens ChooseRegion and, when confirmed, stores the chosen
// Obl into the current row and posts it. Name, PKod and Region get the
// current row's values whatever the answer; true when confirmed.
bool ChooseTown(const QSqlDatabase& db, QString& name, QString& pkod, QString& region);
bool ChooseTown(QString& name, QString& pkod, QString& region);
// The form itself (for the tests and the choosers above).
class TTownForm : public TRefGridForm {
  Q_OBJECT
public:
  explicit TTownForm(const QSqlDatabase& db, QWidget* parent = nullptr);
  ~TTownForm() override;
  // The region ellipsis: ChooseRegion, then Obl into the current row.
  void ChooseRegionOfRow();
  SqlTableDataSet Regions; // the look-up of the region names

private:
  QSqlDatabase db_;
};

// "ТП на Dravo" over TPDravo ("Код" = Kod, "Наименование" = Name). On
// "Избор": Text := Kod + " " + Name (ChooseTPDravo), or the row's Kod and
// Name (ChooseTPDravoRow).
bool ChooseTPDravo(const QSqlDatabase& db, QString& text);
bool ChooseTPDravo(QString& text);
bool ChooseTPDravoRow(const QSqlDatabase& db, QString& kod, QString& name);

// The code tree of a period: "Икономически дейности" (EconomActivity, search
// columns "Код НКИД" and "Наименование") or "Професии" (Professions, "Код
// НКП" and "Наименование"). A search edit "Търсене:" opens a pick list over
// the period's rows; picking one shows its code and name in the edit and
// selects its node. Selecting a node writes its text into the status bar.
class TCodeTreeForm : public QDialog {
  Q_OBJECT
public:
  enum Kind { EconomActivities, Professions };
  TCodeTreeForm(const QSqlDatabase& db, Kind kind, const QString& code, const QDate& date, QWidget* parent = nullptr);
  ~TCodeTreeForm() override;

  QLabel* SearchLabel;
  Legacy::TQorEdit* Edit1;
  QTreeWidget* TreeView1;
  QStatusBar* StatusBar1;
  QPushButton* ChooseButton;
  QPushButton* CancelButton;
  Legacy::TStoreForm* StoreForm1;
  SqlDataSet qrySearch;

  // Builds the tree once (also done on the first showing).
  void Build();
  const QList<CodeTreeNode>& Nodes() const { return nodes_; }
  // The selected node's code and name ("0" and empty for the root).
  QString SelectedCode() const;
  QString SelectedName() const;
  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void selectNode(int id);
  void picked();
  QSqlDatabase db_;
  Kind kind_;
  QString code_;
  QDate date_;
  bool built_ = false;
  bool layoutLoaded_ = false;
  QList<CodeTreeNode> nodes_;
  QList<QTreeWidgetItem*> items_;
};

// The message when the period of Date has no rows of the kind: which table
// is empty and where it is filled; empty when it has rows.
QString CodeTreeEmptyMessage(const QSqlDatabase& db, TCodeTreeForm::Kind kind, const QDate& date);

// On "Избор" Code (and Name) get the selected node's code (and name). A
// period without rows shows CodeTreeEmptyMessage instead of an empty tree.
bool ChooseEconomActivity(const QSqlDatabase& db, QString& code, const QDate& date);
bool ChooseEconomActivity(QString& code, const QDate& date);
bool ChooseEconomActivityEx(const QSqlDatabase& db, QString& code, QString& name, const QDate& date);
bool ChooseEconomActivityEx(QString& code, QString& name, const QDate& date);
bool ChooseProfession(const QSqlDatabase& db, QString& code, const QDate& date);
bool ChooseProfession(QString& code, const QDate& date);
bool ChooseProfessionEx(const QSqlDatabase& db, QString& code, QString& name, const QDate& date);
bool ChooseProfessionEx(QString& code, QString& name, const QDate& date);
