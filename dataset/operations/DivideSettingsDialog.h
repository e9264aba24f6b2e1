#pragma once
// TDivideSettings: the dialog "Настройка за разделяне по подгрупи" over one
// Divide element (DivideSetData.h): the master fields with their functions
// (one row per visible source field, Delete clears a function), the detail
// tables as tabs "TabSheet_<n>" with their title and field list (at least
// one tab always; a field at most once per table), the result kind
// ("Справка" window or "Бланка" print) with the window's options, the
// visible export buttons and the blanks the window offers. "Описание" /
// "Визуализация" divide the current data under a progress window and open
// the blank designer or the result window over it.
//
// OK refuses settings without any function ("Не е избрана функция за нито
// едно поле!"); cancel after a change asks whether to keep it. The export
// boxes and the two window options do not count as a change.

#include "gravik_global.h"

#include "DivideSetData.h"
#include "MemDataSet.h"

#include <QDialog>

#include <functional>

class DataSource;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class TQorDBGrid;
class TQorListView;

class GRAVIK_EXPORT TDivideSettings : public QDialog {
  Q_OBJECT
public:
  TDivideSettings(DataSet* source, DataSet* params, const QString& addParams, const QString& reportName,
                  int sourceTag, QWidget* parent = nullptr);
  ~TDivideSettings() override;

  void LoadSettings(const QString& settings);
  QString StoreSettings();
  bool Modified() const { return modified_; }

  // Detail tabs.
  int DetailCount() const;
  QLineEdit* DetailEdit(int tab) const;
  TQorListView* DetailList(int tab) const;
  void AddDetailTab();
  // Removes the current tab unless it is the last one (false then).
  bool RemoveDetailTab();
  // Appends the fields to the current tab's list, skipping those it holds.
  void AddFieldsToCurrent(const QList<Field*>& fields);
  void ChooseFieldsForCurrent();
  void RemoveSelectedFields();
  // The function caption of a grid row ("" for none).
  QString RowCaption(int row) const;
  void SetRowCaption(int row, const QString& caption);

  // Blanks.
  void DescribeBlankRow();
  void CopyBlankRow();
  // "Описание" (blank) or "Визуализация" (window).
  void btnBlankaClick();

  TDivideSetData Data;
  QString Settings; // written on OK
  MemDataSet memBlanks, memDataType, memTable;
  QLineEdit* EditNameOper;
  QSpinBox* seID;
  QComboBox* ComboBox1;
  QPushButton* btnBlanka;
  QCheckBox *chbNotModal, *chbDenySort;
  QTabWidget* PageControl2;
  QCheckBox *chExpBlank, *chExpEditor, *chExpExcel, *chExpOpenOffice, *chExpHTML;
  TQorDBGrid* BlanksGrid;
  QMenu* BlanksMenu;
  QCheckBox* chbAutoAgrFunc;
  QComboBox* cbAutoAgrFuncSource;
  QTableWidget* FuncGrid = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QMenu* TabMenu;
  QPushButton *btnOK, *btnCancel;

  void reject() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void tryAccept();
  void ComboBox1Change();
  void rebuildTables();
  void fillList(TQorListView* list, const QString& fields);
  void addFields(TQorListView* list, const QList<Field*>& fields);
  // Divides the current data by the stored settings and runs work over the
  // master and the named detail tables; an error is shown.
  void preview(const std::function<void(TDivideSetData&)>& work);
  DataSet* source_;
  DataSet* params_;
  QString reportName_;
  int sourceTag_;
  int addKind_;
  int lastTab_ = 1;
  bool modified_ = false;
  bool filling_ = false;
  DataSource* dsBlanks_;
};
