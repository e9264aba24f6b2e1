#pragma once
// TPrintUserTable: the dialog of a table definition ("Добавяне на дефиниция
// на таблица", edit "Редакция на дефиниция на таблица") over the element
// object it is given: the name, the source table among the named tables,
// the name of the table it defines and "Описание", which opens the report
// editor on the element's report over the chosen source table (enabled only
// while a source table is chosen).

#include "lumeno_global.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class TDesignerContext;
class TUserTable;

class LUMENO_EXPORT TPrintUserTable : public QDialog {
  Q_OBJECT
public:
  TPrintUserTable(TDesignerContext& designer, TUserTable& table, const QStringList& tableNames,
                  bool editing = false);

  QLineEdit *TntEdit2 = nullptr, *TntEdit1 = nullptr;
  QComboBox* TntComboBox1 = nullptr;
  QPushButton *TntBitBtn1 = nullptr, *BitBtn1 = nullptr, *btnCancel = nullptr;

  // "Описание": the report editor over the chosen source table.
  void DescribeReport();
  // "Добави": the element takes the name, the table name and the source.
  void accept() override;

private:
  TDesignerContext& designer_;
  TUserTable& table_;
};
