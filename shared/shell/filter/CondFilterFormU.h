#pragma once
// TCondFilterForm: the window of the condition filter (CondFilterU.h). A grid
// with one wide-text column per field of the source data set, the SQL text
// below it and the box "Автоматично генериране на кода за условия". The push
// button of a cell's editor opens the condition dialog (CondFilterEditU.h).
// ShowConditionFilter is its entry.

#include "corvex_global.h"

#include "CondFilterU.h"

#include <QDialog>

#include <memory>

class DataSet;
class DataSource;
class MemDataSet;
class QCheckBox;
class QPlainTextEdit;
class QSplitter;
class QToolButton;
class TQorDBGrid;
class TStoreForm;

class CORVEX_EXPORT TCondFilterForm : public QDialog {
  Q_OBJECT
public:
  explicit TCondFilterForm(QWidget* owner = nullptr);
  ~TCondFilterForm() override;

  TCondFilter Filter;
  // The dialect of the SQL text; the packet connection's unless set.
  TCondSqlTarget Dialect;
  DataSet* Source = nullptr;
  std::unique_ptr<MemDataSet> InMemConditions;
  DataSource* dsConditions;
  TQorDBGrid* grdConditions;
  QPlainTextEdit* memCode;
  QCheckBox* chAutoCode;
  QSplitter* splitter;
  TStoreForm* Store;
  QToolButton* btnOK;
  QToolButton* btnCancel;
  bool Modified = false;

  void SetVariables(DataSet* source);
  // The grid's columns from the source's non-blob fields, the grid opened.
  void FillInMemConditions();
  void LoadFromXML(const QString& xml);
  QString GenerateXML();
  QString GenerateSQLCode();
  // The condition dialog over the cell of the current row and that column.
  void EditCell(int column);
  void done(int result) override;

private:
  void readRows();
  void rowsChanged();
  void autoCodeToggled(bool on);
  bool loading_ = false;
};

// The filter window over the data set's fields; true with xml the new
// document (possibly empty) when the user confirms, false with xml unchanged.
// tag keys the window's stored state.
CORVEX_EXPORT bool ShowConditionFilter(int tag, DataSet* dataSet, QString& xml);
