#pragma once
// The result window of a Divide step: the generic nomenclature window
// (TNomForm) over TNomDivideResult, the master table of groups in the main
// pane ("Основни данни") and one tab per detail table, each showing the rows
// of the current master row. Buttons (one per export flag set, from x 70 in
// steps of 25) send the master rows, each as a one-row table followed by its
// detail tables, to a generated blank, the editor, Excel, OpenOffice or HTML
// (only the marked master rows when rows are marked); the panes' menus print
// the step's blanks. With NotModal the window works on copies of its own
// tables and frees itself when closed.
//
// Stored state per operator: the host form under tag 137 with the source tag
// and the result ID, the panes under the source tag, the ID and (details)
// the pane's number; the master grid's key "6.2.1.<tag>.<ID>", detail grid n
// (from 1) "6.2.2.<tag>.<ID>.<n>". Visual settings: the document
// SprDivideResultVisualSettings (Common@PageControlVissible, DivideMasterDrift,
// one element per detail pane named "DriftDivide<i><i>").

#include "gravik_global.h"

#include "NomResultWindowU.h"

#include <QList>
#include <QRect>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class DataSet;
class DataSource;
class MemDataSet;
class QMenu;
class QToolButton;
class QWidget;
class TDivideSetData;
class TNomForm;
class TQorDBGrid;
class TStoreForm;
struct TDivideResultPane;

// A blank command of the window.
struct TBlankObj {
  QString Name;
  int TypeID = 1; // 1 master, 2 detail
  QString Description;
  QString TableName; // "Групирана" for the master table, else a detail title
};

class GRAVIK_EXPORT TNomDivideResult : public TNomResultWindow {
public:
  TNomDivideResult(QObject* owner, TQorDockPanel* leftPanel, TQorDockPanel* clientPanel, QTabWidget* pageControl);
  ~TNomDivideResult() override;

  TDivideResultPane* MasterPane() const { return master_.get(); }
  const std::vector<std::unique_ptr<TDivideResultPane>>& DetailPanes() const { return details_; }
  const std::vector<TBlankObj>& Blanks() const { return blanks_; }
  int SourceTag = 0;
  int ResultID = 0;
  DataSet* Params = nullptr;

  // The master pane, then the detail panes.
  QList<TNomResultPane> ResultPanes() const override;
  QString VisualSettingsToXML() override;
  void LoadVisualSettingsFromXML(const QString& xml) override;

  // One detail pane per named table (title with its detail table).
  void CreateDetailPanes(const QList<std::pair<QString, DataSet*>>& namedTables, DataSet* master);
  void SetResultTag(int sourceTag);
  void SetResultID(int id);
  // Reads the step's BlankList into menu commands of the panes; an error
  // shows "Грешка при зареждане на бланки!" and keeps the commands made.
  void CreateBlankCommands(const QString& blankListXML);
  // The tables the output commands send: per master row a one-row table of
  // its visible fields, then one table per detail pane. False when the
  // master grid could not fill its export table.
  bool CollectExportTables(std::vector<std::unique_ptr<MemDataSet>>& tables);
  // The output commands.
  void ExportToBlank();
  void ExportToEditor();
  void ExportToExcel();
  void ExportToOpenOffice();
  void ExportToHTML();
  // Prints the blank of the index in Blanks().
  void RunBlank(int index);

private:
  std::unique_ptr<TDivideResultPane> master_;
  std::vector<std::unique_ptr<TDivideResultPane>> details_;
  std::vector<TBlankObj> blanks_;
};

// One pane of the window: a dockable tool form with a read-only grid, its
// status bar, its store and a popup menu of blank commands.
struct TDivideResultPane {
  QWidget* Form = nullptr;
  TQorDBGrid* Grid = nullptr;
  TStoreForm* Store = nullptr;
  QMenu* BlankMenu = nullptr;
  std::unique_ptr<MemDataSet> Copy; // with NotModal: the pane's own table
  DataSet* Table = nullptr;         // what the grid shows
  DataSource* Source = nullptr;     // the grid's, over Table (owned by Form)
};

// Builds and shows the window (modal, or without blocking with the
// settings' NotModal). Each detail table's master must already be the
// master table. Returns the window when it stays open without blocking
// (nullptr after a modal run).
GRAVIK_EXPORT TNomForm* ShowDivideResult(const TDivideSetData& settings, DataSet* master, DataSet* params,
                                         const QList<std::pair<QString, DataSet*>>& namedTables, int sourceTag,
                                         int id, const QString& caption, const QString& displayName);
// The same window built without being shown (tests look at it and show it).
GRAVIK_EXPORT TNomForm* CreateDivideResult(const TDivideSetData& settings, DataSet* master, DataSet* params,
                                           const QList<std::pair<QString, DataSet*>>& namedTables, int sourceTag,
                                           int id, const QString& caption, const QString& displayName);
