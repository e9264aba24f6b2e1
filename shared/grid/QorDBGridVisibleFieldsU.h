#pragma once
// TQorDBGridVisibleFields "Видими полета": the visible-column choice of the
// field chooser as a table, one row per field with a "Видимо" check box, its
// order number and the host's extra characteristic columns
// (TQorDBGrid::OnGetFieldsAddCharact). "Запис" refills the chooser's right
// list, in ascending "Номер" order, with the ticked fields (copies of the
// left list's items); "Отказ" changes nothing.

#include "QorDBGrid.h"

#include <QDialog>

#include <memory>

class QMenu;
class QPushButton;
class TQorListView;
class TStoreForm;
class TUStatusBarSec;

class CORVEX_EXPORT TQorDBGridVisibleFields : public QDialog {
  Q_OBJECT
public:
  // leftList and rightList are the chooser's lists; addTag1 tells the store's layouts apart.
  TQorDBGridVisibleFields(QWidget* owner, TQorDBGrid* grid, TQorListView* leftList, TQorListView* rightList,
                          int addTag1);
  ~TQorDBGridVisibleFields() override;

  MemDataSet* memFields() const { return mem_.get(); }
  TQorDBGrid* QorDBGrid1 = nullptr;
  TUStatusBarSec* UStatusBarSec1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QPushButton *btnSave, *btnCancel;
  TStoreForm* StoreForm1;

  // The popup's commands: 1 tick all, 2 untick all, 3 invert.
  void MarkAll(int tag);
  // "Запис": refills the right list and closes with OK.
  void Save();

protected:
  void showEvent(QShowEvent* e) override;

public:
  void done(int result) override;

private:
  void fill(TQorDBGrid* grid);
  std::unique_ptr<MemDataSet> mem_;
  std::unique_ptr<DataSource> source_;
  DataSet* gridDs_ = nullptr;
  TQorListView* left_;
  TQorListView* right_;
  bool loaded_ = false;
};
