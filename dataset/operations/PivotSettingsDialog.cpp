/*
 * Lets the user lay out a pivot by dragging fields between four lists: rows, columns, sums and
 * unused fields. LoadSettings spreads the source's fields over the lists, DropOn moves an entry
 * from one to another, and SaveSettings reads the lists back through a TPivotSetData, which does
 * the XML work. The lists themselves hold the layout, each item carrying its field name beside the
 * visible label. User edits go through markChanged, which decides whether the result may be
 * confirmed and whether closing asks a question.
 */
#include "PivotSettingsDialog.h"

#include "DataSet.h"
#include "OperationFrame.h"
#include "PivotSetData.h"
#include "QorListView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPivotSettings::TPivotSettings(DataSet* source, QWidget* parent) : QDialog(parent), source_(source)
{
  setObjectName(QStringLiteral("PivotSettings"));
  setWindowTitle(QStringLiteral("Обобщена таблица"));
  setSizeGripEnabled(true);
  EditName = new QLineEdit(this);
  EditName->setObjectName(QStringLiteral("EditName"));
  // The four lists share the same handlers; each lambda captures its own list as the drop target,
  // while the origin arrives with the event.
  auto makeList = [this](const char* name) {
    TQorListView* list = FieldListView(this, name, QAbstractItemView::SingleSelection);
    list->DragAccept = daByEvent;
    list->OnDragOver = [this, list](QWidget* from) { return accepts(list, from); };
    list->OnDragDrop = [this, list](QWidget* from, QTreeWidgetItem* target) {
      DropOn(list, qobject_cast<TQorListView*>(from), target);
    };
    return list;
  };
  RowList = makeList("RowList");
  ColumnList = makeList("ColumnList");
  DataList = makeList("DataList");
  FieldList = makeList("FieldList");
  cbRowsTotal = new QCheckBox(QStringLiteral("Сумарни редове"), this);
  cbRowsTotal->setObjectName(QStringLiteral("cbRowsTotal"));
  cbColumnsTotal = new QCheckBox(QStringLiteral("Сумарни колони"), this);
  cbColumnsTotal->setObjectName(QStringLiteral("cbColumnsTotal"));
  QHBoxLayout* buttons = DialogButtonRow(this, btnOK, btnCancel);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Наименование"), this), 0, 0);
  grid->addWidget(EditName, 0, 1, 1, 3);
  const std::pair<const char*, TQorListView*> lists[] = {
      {"Редове", RowList}, {"Колони", ColumnList}, {"Сумарни", DataList}, {"Полета", FieldList}};
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(new QLabel(QString::fromUtf8(lists[i].first), this), 1, i);
    grid->addWidget(lists[i].second, 2, i);
  }
  grid->addWidget(cbRowsTotal, 3, 0);
  grid->addWidget(cbColumnsTotal, 3, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid, 1);
  layout->addLayout(buttons);
  resize(760, 420);

  // These signals, textEdited and clicked, fire only on user action, so filling the controls in
  // LoadSettings does not count as a change.
  connect(EditName, &QLineEdit::textEdited, this, &TPivotSettings::markChanged);
  connect(cbRowsTotal, &QCheckBox::clicked, this, &TPivotSettings::markChanged);
  connect(cbColumnsTotal, &QCheckBox::clicked, this, &TPivotSettings::markChanged);
  connect(btnOK, &QPushButton::clicked, this, [this] {
    // Stored before accept, so the text is ready when the dialog returns to its caller.
    Settings = SaveSettings();
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &TPivotSettings::reject);
  btnOK->setEnabled(false);
}

void TPivotSettings::addEntry(TQorListView* list, const QString& name)
{
  const Field* f = source_->findField(name);
  if (!f)
    return;
  auto* item = new QTreeWidgetItem(list, {f->displayLabel()});
  // The label is only for display; namesOf and accepts look the field up by this name.
  item->setData(0, Qt::UserRole, f->fieldName());
}

void TPivotSettings::LoadSettings(const QString& settings)
{
  TPivotSetData data(nullptr, nullptr);
  data.LoadFromXML(settings);
  EditName->setText(data.DisplayName);
  cbRowsTotal->setChecked(data.RowsTotal);
  cbColumnsTotal->setChecked(data.ColumnsTotal);
  for (TQorListView* l : {RowList, ColumnList, DataList, FieldList})
    l->clear();
  QStringList used;
  const std::pair<TQorListView*, const QStringList*> lists[] = {
      {RowList, &data.RowFields}, {ColumnList, &data.ColumnFields}, {DataList, &data.DataFields}};
  for (const auto& [list, names] : lists)
    for (const QString& name : *names) {
      const Field* f = source_->findField(name);
      // A field sits in one list only, and the first claim wins in the order rows, columns, sums.
      // One named under both RowFields and DataFields therefore appears among the rows. Names the
      // source lacks are dropped.
      if (!f || used.contains(f->fieldName()))
        continue;
      used << f->fieldName();
      addEntry(list, f->fieldName());
    }
  // Whatever no list has claimed goes to the unused fields, in source order.
  for (int i = 0; i < source_->fieldCount(); ++i)
    if (!used.contains(source_->field(i)->fieldName()))
      addEntry(FieldList, source_->field(i)->fieldName());
  changed_ = false;
  btnOK->setEnabled(false);
}

// The order of the items becomes the order of the fields in the settings, and so their nesting in
// the table.
QStringList TPivotSettings::namesOf(const TQorListView* list) const
{
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    out << list->topLevelItem(i)->data(0, Qt::UserRole).toString();
  return out;
}

QString TPivotSettings::SaveSettings() const
{
  TPivotSetData data(nullptr, nullptr);
  data.DisplayName = EditName->text();
  data.RowsTotal = cbRowsTotal->isChecked();
  data.ColumnsTotal = cbColumnsTotal->isChecked();
  data.RowFields = namesOf(RowList);
  data.ColumnFields = namesOf(ColumnList);
  data.DataFields = namesOf(DataList);
  return data.SaveToXML();
}

// Takes drops only from another of this dialog's four lists and only with an entry selected, so a
// drag within one list does not reorder it. The sum list also requires a numeric field.
bool TPivotSettings::accepts(TQorListView* list, QWidget* source) const
{
  auto* from = qobject_cast<TQorListView*>(source);
  if (!from || from == list || (from != RowList && from != ColumnList && from != DataList && from != FieldList))
    return false;
  const QList<QTreeWidgetItem*> selected = from->selectedItems();
  if (selected.isEmpty())
    return false;
  if (list != DataList)
    return true;
  const Field* f = source_->findField(selected.first()->data(0, Qt::UserRole).toString());
  return f && isNumericType(f->dataType());
}

bool TPivotSettings::DropOn(TQorListView* list, TQorListView* source, QTreeWidgetItem* target)
{
  if (!accepts(list, source))
    return false;
  // The item itself is moved, so its stored field name goes with it; between the take and the
  // insert no list owns it.
  QTreeWidgetItem* item = source->takeTopLevelItem(source->indexOfTopLevelItem(source->selectedItems().first()));
  const int at = target ? list->indexOfTopLevelItem(target) : list->topLevelItemCount();
  // Dropped on an entry, the item goes in before it; with no target, or one that is not a
  // top-level item of this list, it goes to the end.
  list->insertTopLevelItem(at < 0 ? list->topLevelItemCount() : at, item);
  list->clearSelection();
  item->setSelected(true);
  list->setCurrentItem(item);
  markChanged();
  return true;
}

// An edit counts only while there is at least one row field and one column field; the sum list may
// be empty. Dragging the last row field away disables OK again.
void TPivotSettings::markChanged()
{
  changed_ = RowList->topLevelItemCount() > 0 && ColumnList->topLevelItemCount() > 0;
  btnOK->setEnabled(changed_);
}

// Cancel, Escape and closing the window all arrive here. The last callback names QDialog::reject
// explicitly, since a plain reject() would enter this override again and repeat the question.
void TPivotSettings::reject()
{
  CloseAfterQuestion(
      changed_,
      [this] {
        Settings = SaveSettings();
        accept();
      },
      [this] { QDialog::reject(); });
}
