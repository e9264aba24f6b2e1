#pragma once
// The table result window of a dataset report: the generic nomenclature
// window (TNomForm) over TSprTableResult, the report's work table in the
// pane "DriftSprTable" (caption: the element's DisplayName) and the
// parameter table in the pane "DriftSprParams" ("Параметри"), both the
// window's own copies. Buttons for the element's export flags (from x 70 in
// steps of 25, top 6, 25 x 25) send the parameter table and then the table
// to a generated blank, the text editor, Excel, OpenOffice Calc or HTML,
// with the table grid's filter lines before them; the table's popup menu
// prints the element's blanks (the marked rows in the order marked, else the
// current row; a detail blank all rows under a one-row master "Pom" as
// "Данни"). Subtotal rows are coloured by their RollUpLevel and drawn bold.
//
// Stored state per operator: the host form under tag 101 with the source tag
// and the element ID, the panes under the source tag and the ID, the grids'
// keys "6.1.1.<tag>.<ID>" (table) and "6.1.2.<tag>.<ID>" (parameters); the
// fonts and colours in the document SprTableResultVisualSettings
// (Common@PageControlVissible, TableDrift, ParamsDrift).

#include "wenlo_global.h"

#include "NomResultWindowU.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DataSet;
class DataSource;
class MemDataSet;
class QIcon;
class QMenu;
class QWidget;
class TNomForm;
class TQorDBGrid;
class TStoreForm;
class TUStatusBarSec;
struct TGridDrawState;

// One pane of the window: a dockable tool form with a read-only grid over
// the data source "ds", its record-count bar and its form-state store.
class WENLO_EXPORT TDriftSprPane {
public:
  TDriftSprPane(QWidget* host, const QString& className, const QString& name, const QString& caption,
                const QRect& floatRect);
  virtual ~TDriftSprPane();
  TDriftSprPane(const TDriftSprPane&) = delete;
  TDriftSprPane& operator=(const TDriftSprPane&) = delete;

  // Shows a copy of table (structure, field properties and rows) that the
  // pane owns, with the fields named in hidden made invisible.
  void ShowCopyOf(DataSet& table, const QStringList& hidden = {});
  MemDataSet* Table() const { return table_.get(); }

  QWidget* Form = nullptr;
  TQorDBGrid* QorDBGrid1 = nullptr;
  DataSource* ds = nullptr;
  TUStatusBarSec* UStatusBarSec1 = nullptr;
  TStoreForm* StoreForm1 = nullptr;

protected:
  QMenu* popup_ = nullptr;

private:
  std::unique_ptr<MemDataSet> table_;
  QPointer<DataSource> dsGuard_;
};

// The table pane: the glyphs of the output buttons and blank items and the
// grid's popup menu that receives the blank items.
class WENLO_EXPORT TDriftSprTable : public TDriftSprPane {
public:
  TDriftSprTable(QWidget* host, const QRect& floatRect);

  // Glyph n: 0 blank, 1 editor, 2 Excel, 3 HTML, 4 OpenOffice, 5 a blank item.
  QList<QIcon> ImageList1;
  QMenu* PopupMenu1() const { return popup_; }
  // 1: the grid's field chooser lists the payroll characteristics of the fields.
  int FieldsAddCharacteristicsType = 0;
  // The grid's OnGetFieldsAddCharact: "AddChar_" fields and one row per field
  // from the payroll module (nothing when it is absent or the kind is not 1).
  void QorDBGrid1GetFieldsAddCharact(DataSet& dataSet);
};

class WENLO_EXPORT TDriftSprParams : public TDriftSprPane {
public:
  TDriftSprParams(QWidget* host, const QRect& floatRect);
};

class WENLO_EXPORT TSprTableResult : public TNomResultWindow {
public:
  TSprTableResult(QObject* owner, TQorDockPanel* leftPanel, TQorDockPanel* clientPanel, QTabWidget* pageControl);
  ~TSprTableResult() override;

  // A blank the popup menu prints.
  struct TBlankObj {
    QString Name;
    int TypeID = 1;
    QString Description;
  };

  std::unique_ptr<TDriftSprTable> TablePane;
  std::unique_ptr<TDriftSprParams> ParamsPane;
  std::vector<TBlankObj> Blanks;
  bool RollUpColors = true;
  bool SumRowOnExport = true;

  // The table pane, then the parameters pane.
  QList<TNomResultPane> ResultPanes() const override;
  QString VisualSettingsToXML() override;
  void LoadVisualSettingsFromXML(const QString& xml) override;

  // The output commands.
  void ExportToBlank();
  void ExportToEditor();
  void ExportToExcel();
  void ExportToOpenOffice();
  void ExportToHTML();
  // Prints the blank at index of Blanks (nothing for another index).
  void PrintBlank(int index);
  // The table grid's last word on a cell: the roll-up colour and bold font.
  void DrawRollUpCell(int dataCol, const TGridDrawState& state);

  // The colour of a roll-up level; invalid for a level without one.
  static QColor RollUpColor(int level);

private:
  // Both grids' export tables (parameters first) with the lines before them
  // and the export settings; false when a grid could not fill its table.
  bool PrepareExport(QList<DataSet*>& tables, QStringList& linesBefore, QString& settings);
};

// Builds the window for a TableResult element over copies of the work
// tables, not yet shown (the caller owns it). A text that is no well-formed
// XML raises EQorException. addCharacteristicsKind: the report's
// FieldsAddCharacteristicsType.
WENLO_EXPORT TNomForm* CreateTableResult(const QString& elementXML, DataSet* workSource, const QString& caption,
                                         int sourceTag, DataSet* workParams, int addCharacteristicsKind = 0);
// Builds the window and shows it: modal (freed when closed), or with NotModal
// left open, freeing itself when closed and registered among the windows a
// modal run brings to the front. Returns the window left open (nullptr
// after a modal one).
WENLO_EXPORT TNomForm* ShowTableResult(const QString& elementXML, DataSet* workSource, const QString& caption,
                                       int sourceTag, DataSet* workParams, int addCharacteristicsKind = 0);
