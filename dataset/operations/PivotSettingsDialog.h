#pragma once
// TPivotSettings "Обобщена таблица": the pivot operation's dialog. Four
// single-selection lists, "Редове", "Колони", "Сумарни" (numeric fields
// only) and "Полета" (the source's fields in none of the three), between
// which fields are dragged: a drop inserts the source list's selected entry
// before the entry under the cursor (at the end below the last) and takes
// it from its list; a drop on its own list changes nothing. The check boxes
// "Сумарни редове" and "Сумарни колони" and the name edit. Every drop, name
// edit or check box click marks a change only while "Редове" and "Колони"
// both have entries (else the mark is cleared); "Потвърди" is enabled
// exactly while it is marked. Cancel or the close box after a change asks
// the frame's close question.

#include "gravik_global.h"

#include <QDialog>

class DataSet;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;
class TQorListView;

class GRAVIK_EXPORT TPivotSettings : public QDialog {
  Q_OBJECT
public:
  explicit TPivotSettings(DataSet* source, QWidget* parent = nullptr);

  void LoadSettings(const QString& settings);
  QString SaveSettings() const;
  bool Changed() const { return changed_; }
  // The drop of source's selected entry on list before target (nullptr: at
  // the end); false when list refuses it.
  bool DropOn(TQorListView* list, TQorListView* source, QTreeWidgetItem* target);
  void reject() override;

  QLineEdit* EditName;
  TQorListView *RowList, *ColumnList, *DataList, *FieldList;
  QCheckBox *cbRowsTotal, *cbColumnsTotal;
  QPushButton *btnOK, *btnCancel;
  QString Settings;

private:
  bool accepts(TQorListView* list, QWidget* source) const;
  void markChanged();
  void addEntry(TQorListView* list, const QString& name);
  QStringList namesOf(const TQorListView* list) const;
  DataSet* source_;
  bool changed_ = false;
  bool loading_ = false;
};
