#pragma once
// The table result of a dataset report: the element TableResult
// (OperationIdx 6), which shows the report's work table with its parameter
// table in the result window (SprTableResult.h), and its settings dialog.
//
// Element attributes, in the order written (Booleans "True"/"False"); the
// value taken when one is absent follows the colon:
//   OperationIdx 6, DisplayName: "Табличен резултат", ID: 1,
//   NotModal: False, RollUpColors: True, SumRowOnExport: True,
//   ExpBlank, ExpEditor, ExpExcel, ExpOpenOffice, ExpHTML: True,
//   DenySort: False, FieldsVisibilityGroupRollUp: True.
// Child BlankList (only with blanks): one Blank per blank with Name
// ("Бланка" when absent) and TypeID (1 when absent: the rows are the print's
// master data; 2: a one-row master with the rows as the table "Данни"), and
// the print description as its one child element (none when empty).
//
// The dialog starts with FieldsVisibilityGroupRollUp unticked, so a new
// element hides the service fields of subtotals while an element written
// before the attribute existed shows them.

#include "wenlo_global.h"

#include "MemDataSet.h"

#include <QDialog>
#include <QString>

#include <vector>

class DataSet;
class DataSource;
class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TQorDBGrid;
class TStoreForm;

// One printable blank of the element.
struct WENLO_EXPORT TTableResultBlank {
  QString Name = QStringLiteral("Бланка");
  int TypeID = 1;
  QString Description; // the print description's XML text; empty: none
};

// The element's settings as a plain value: read and written as XML text.
struct WENLO_EXPORT TTableResultElement {
  QString DisplayName = QStringLiteral("Табличен резултат");
  int ID = 1;
  bool NotModal = false;
  bool RollUpColors = true;
  bool SumRowOnExport = true;
  bool ExpBlank = true;
  bool ExpEditor = true;
  bool ExpExcel = true;
  bool ExpOpenOffice = true;
  bool ExpHTML = true;
  bool DenySort = false;
  bool FieldsVisibilityGroupRollUp = true;
  std::vector<TTableResultBlank> Blanks;

  // An empty text gives the defaults; a text that is no well-formed XML
  // raises EQorException.
  static TTableResultElement FromXML(const QString& xml);
  QString ToXML() const;
};

class WENLO_EXPORT TTableResultSettings : public QDialog {
  Q_OBJECT
public:
  // source and params: the tables a blank is described over (the report
  // editor's copies, kept by the caller).
  TTableResultSettings(DataSet* source, DataSet* params, QWidget* parent = nullptr);
  ~TTableResultSettings() override;

  // Fills the controls and the blank table (replacing its rows).
  void LoadFromXML(const QString& xml);
  QString SaveToXML() const;
  // The designer's save callback: stores the text into the current blank
  // row; an error is shown and answered false.
  bool DescriptionSaved(const QString& description);
  // "Описание": the designer over the tables for the current blank row.
  void NDescribeClick();
  // "Създай копие": appends "Копие на <name>" with the same description and type.
  void NCopyClick();
  // Enables the two items only on a stored row.
  void PopupMenu1Popup();

  void accept() override;

  QLineEdit* EditName;
  QSpinBox* seID;
  QCheckBox *chbNotModal, *chbRollUpColors, *chbSumRowOnExport, *chbDenySort, *chbFieldsVisibilityGroupRollUp;
  QTabWidget* PageControl1;
  QCheckBox *chbExpBlank, *chbExpEditor, *chbExpExcel, *chbExpOpenOffice, *chbExpHTML;
  TQorDBGrid* QorDBGrid1;
  QMenu* PopupMenu1;
  QAction *NDescribe, *NCopy;
  QPushButton *btnOK, *btnCancel;
  TStoreForm* StoreForm1;
  MemDataSet memBlanks, memDataType;

private:
  DataSet* source_;
  DataSet* params_;
  DataSource* dsBlanks_;
  bool loading_ = false;
  int lastBlankID_ = 0;
};
