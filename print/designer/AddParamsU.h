#pragma once
// The editor of a print description's additional parameters, "Допълнителни
// параметри": one row per parameter of the AddParams element (AddParams.h).
//
// TAddParamsTable holds the rows and their rules without a window: required
// name and type (posting stops with "Моля попълнете следните задължителни
// полета:"), numbers given after the highest one loaded or given, a new type
// clearing the nomenclature, a new nomenclature clearing the filter and the
// initial value. TAddParams is the window over it.

#include "lumeno_global.h"

#include "MemDataSet.h"

#include <QDialog>
#include <QString>

#include <memory>

class DataSource;
class QPushButton;
class TQorDBGrid;
class TUStatusBarSec;

class LUMENO_EXPORT TAddParamsTable {
public:
  TAddParamsTable();
  TAddParamsTable(const TAddParamsTable&) = delete;
  TAddParamsTable& operator=(const TAddParamsTable&) = delete;

  // Fields: ID, Name, TypeName, Type, TypeName1 (nomenclature name), TypeID1
  // (NomID), TypeName2 (filter name), TypeID2 (FilterID), Length, Format,
  // Req, Init.
  MemDataSet memAddFields;
  // ID, Name: the 13 types (filled again each time the list opens).
  MemDataSet memTypes;
  void FillTypes();
  int LastParamID = 0;
  bool Modified = false;

  // Fills the rows from an AddParams element text (may be empty). A row
  // without a name or with an unknown type shows the required-fields message
  // and raises EAbortQor: the loading stops there.
  void LoadFromXML(const QString& text);
  // The element text of the rows (root AddParams followed by CR LF); a row in
  // edit is posted first (its check may raise EAbortQor).
  QString SaveToXML();
  // Sets the current row's type (1 to 13) with its caption; the row is put
  // into edit mode when browsing.
  void SetRowType(int type);
  // Sets the current row's nomenclature, filter or initial value.
  void SetRowNomenclature(int id, const QString& name);
  void SetRowFilter(int id, const QString& name);
  void ClearRowFilter();

private:
  bool loading_ = false;
  void edit();
};

class LUMENO_EXPORT TAddParams : public QDialog {
public:
  explicit TAddParams(QWidget* owner = nullptr);
  ~TAddParams() override;

  TAddParamsTable params;
  TQorDBGrid* grid;
  TUStatusBarSec* statusBar;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  // The element text kept by OK.
  QString AddParamsText;

  void LoadFromXML(const QString& text) { params.LoadFromXML(text); }
  // True with AddParamsText set; false (window stays) when a row is incomplete.
  bool SaveToXML();

  // The buttons of the columns "Номенклатура / Структура", "Филтър по група"
  // and "Инициализираща стойност" for the current row.
  void NomButtonClick();
  // The type list in the cell of "Тип" (its drop-down button, Alt+Down):
  // the chosen type becomes the row's.
  void ShowTypeList();
  void FilterButtonClick();
  void InitButtonClick();

protected:
  void done(int result) override;

private:
  std::unique_ptr<DataSource> source_;
};
