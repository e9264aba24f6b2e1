#pragma once
// TChFields: the two-list field chooser of the grid in three modes (the
// form's Tag): 1 the visible columns (F10), 2 the sort fields (F6), 3 the
// fields of the field filter box (F11).
//
// The left list holds every field that may be chosen, the right list the
// choice in order; the right list never holds a field twice. Each item keeps
// a TFieldData (the field's index in the data set, the width, colour and font
// to apply) in its Qt::UserRole. "Запис" applies the choice to the grid and
// closes with OK; "Отказ" and Esc change nothing in the grid. The form keeps
// its size and place per operator (TStoreForm; mode 1 with the grid's
// ChFieldsTag as AddTag1).

#include "QorDBGrid.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QMetaType>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidgetItem;
class TQorListView;
class TStoreForm;

struct TFieldData {
  int Index = -1;     // the field's index in the grid data set's field list
  int Width = -1;     // -1 or 0: none
  QColor Color;
  QFont Font;
  bool HasFont = false;
  bool CustomLook = false; // Color and Font are applied to the column
  TFieldData() = default;
  TFieldData(int index, int width, bool customLook, const QColor& color, const QFont* font);
};
Q_DECLARE_METATYPE(TFieldData)

CORVEX_EXPORT TFieldData ItemFieldData(const QTreeWidgetItem* item);
CORVEX_EXPORT void SetItemFieldData(QTreeWidgetItem* item, const TFieldData& data);

class CORVEX_EXPORT TChFields : public QDialog {
  Q_OBJECT
public:
  enum Mode { mVisible = 1, mSort = 2, mFilter = 3 };
  TChFields(TQorDBGrid* grid, int mode, QWidget* parent = nullptr);
  ~TChFields() override;

  // The dialog in mode 1, 2 or 3, filled from the grid; the caller shows it
  // modally and frees it.
  static TChFields* SetVissibleFields(TQorDBGrid* grid, int addTag1 = 0);
  static TChFields* SetSortFields(TQorDBGrid* grid);
  static TChFields* SetFilterFields(TQorDBGrid* grid);

  int Mode() const { return mode_; }
  TQorDBGrid* Grid() const { return grid_; }

  TQorListView *ListView1, *ListView2;
  QLabel *Label1, *Label2;
  QPushButton *btnAdd, *btnAddAll, *btnRemove, *btnRemoveAll, *btnUp, *btnDown, *btnTable;
  QPushButton *btnSave, *btnCancel;
  QCheckBox* chbLockSort;
  TStoreForm* StoreForm1;

  // Editing (both lists keep their order).
  // Adds the selected left items not yet chosen, at index (the end when < 0).
  void AddSelected(int index = -1);
  void AddAll();
  void RemoveSelected();
  // Removes from the right list the entry of the field selected on the left.
  void RemoveLeftSelectedFromRight();
  void RemoveAll();
  // Moves the consecutive selection of the right list one place; false when
  // nothing moved (after "Изберете последователни полета" for a broken selection).
  bool MoveUp();
  bool MoveDown();
  // The right list's item of a field index, nullptr when it is not chosen.
  QTreeWidgetItem* RightItemOf(int fieldIndex) const;
  QTreeWidgetItem* LeftItemOf(int fieldIndex) const;

  void ApplyGridVisibleFields();
  void ApplyGridSortFields();
  void ApplyGridFilterFields();
  // "Запис": applies the choice to the grid and closes with OK.
  void Save();
  // "Табличен избор на видими полета" (mode 1).
  void TableChoice();

protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

public:
  void done(int result) override;

private:
  void fill();
  QTreeWidgetItem* copyToRight(QTreeWidgetItem* left, int index);
  void selectFirstIfNone(TQorListView* list);
  void layoutColumns();
  TQorDBGrid* grid_;
  int mode_;
  QWidget* rightPanel_ = nullptr;
  bool loaded_ = false;
};
