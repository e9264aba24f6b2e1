/*
 * Edits a field list held in Data: each list row carries a pointer to one entry, and selecting a
 * row makes that entry shown_ and fills the value editor from it. Typed values go straight into
 * the entry, while dragged rows change only the list until orderFromList carries their order over
 * to Data. Commands that add, replace or delete an entry therefore have to keep the rows, shown_
 * and Data in step. LoadSettings fills the dialog, and keepChanges stores the result of
 * SaveSettings in Settings before it accepts.
 */
#include "FieldsSettingsDialog.h"

#include "DataSet.h"
#include "EditFormulaForm.h"
#include "FieldsAddForm.h"
#include "GlobalUMessages.h"
#include "OperationFrame.h"
#include "QorException.h"
#include "QorListView.h"
#include "QorValueListEditor.h"

#include <QLineEdit>
#include <QToolButton>

TFieldsSettings::TFieldsSettings(DataSet* source, DataSet* params, int characteristicsKind, QWidget* parent)
    : TSettingsListDialog(QStringLiteral("FieldsSettings"), QStringLiteral("Настройка на полета"),
                          QStringLiteral("FieldList"), QStringLiteral("Полета"),
                          QStringLiteral("Желаете ли да изтриете избраните полета?"), characteristicsKind, parent),
      Data(source, params, nullptr), FieldList(EntryList)
{
  FieldList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  actAddData = addMenuItem(QStringLiteral("Добавяне на данново поле"), QKeySequence(Qt::CTRL | Qt::Key_Insert),
                           [this] { AddDataField(); });
  actAddCalc = addMenuItem(QStringLiteral("Добавяне на изчислимо поле"), QKeySequence(Qt::CTRL | Qt::Key_N),
                           [this] { AddCalculatedField(); });
  actEditCalc = addMenuItem(QStringLiteral("Редакция на изчислимо поле"), QKeySequence(Qt::CTRL | Qt::Key_E),
                            [this] { EditCalculatedField(); });
  finishMenu();

  FieldList->OnModify = [this] {
    orderFromList();
    markChanged();
  };
  connect(FieldList, &QTreeWidget::itemSelectionChanged, this, [this] {
    showEntry();
    UpdateActions();
  });
  connect(ValueList, &QTableWidget::cellChanged, this, &TFieldsSettings::valueEdited);
  updateOK();
  // The three actions have to exist by now, since updateEditActions dereferences actEditCalc.
  UpdateActions();
}

TFieldsSettings::~TFieldsSettings() = default;

void TFieldsSettings::LoadSettings(const QString& settings)
{
  Data.LoadFromXML(settings);
  EditName->setText(Data.DisplayName);
  FieldList->clear();
  for (int i = 0; i < Data.count(); ++i)
    addRow(Data.entry(i));
  // Comes last, so that nothing marked while the name box and list were filled counts as the
  // user's change.
  clearChanged();
}

QString TFieldsSettings::SaveSettings()
{
  orderFromList();
  Data.DisplayName = EditName->text();
  return Data.SaveToXML();
}

TFieldsAttributes* TFieldsSettings::EntryOf(QTreeWidgetItem* item) const
{
  return static_cast<TFieldsAttributes*>(entryOfItem(item));
}

QTreeWidgetItem* TFieldsSettings::addRow(TFieldsAttributes* entry, int index)
{
  QTreeWidgetItem* item = addEntryItem(entry->field->displayLabel(), entry, index);
  // A row that accepts no drops can't become the parent of another, so the list stays flat;
  // orderFromList reads top-level rows only.
  item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
  return item;
}

// Works from the top down: when row i is reached, the places before it are already right. With
// rows C, A, B over entries A, B, C, the first step calls MoveEntry(2, 0), and the other two rows
// then match.
void TFieldsSettings::orderFromList()
{
  for (int i = 0; i < FieldList->topLevelItemCount(); ++i) {
    const int at = Data.indexOf(EntryOf(FieldList->topLevelItem(i)));
    if (at >= 0 && at != i)
      Data.MoveEntry(at, i);
  }
}

void TFieldsSettings::updateEditActions(const QList<QTreeWidgetItem*>& selected)
{
  // The size test has to come first, because first() needs a non-empty list.
  actEditCalc->setEnabled(selected.size() == 1 && EntryOf(selected.first())->calculated);
}

void TFieldsSettings::showEntry()
{
  shown_ = EntryOf(beginShow());
  if (shown_) {
    // The snapshot is what valueEdited compares against; it is taken anew each time an entry is
    // shown.
    shownOnEntry_ = shown_->properties;
    for (const auto& [caption, value] : shown_->properties) {
      const int row = ValueList->InsertRow(caption, value);
      QTableWidgetItem* key = ValueList->item(row, 0);
      // The caption is the key under which valueEdited stores the value, so it must not be edited.
      key->setFlags(key->flags() & ~Qt::ItemIsEditable);
      if (caption == FieldsCaptions::Formula)
        connect(addCellButton(row, QStringLiteral("FormulaButton")), &QToolButton::clicked, this,
                &TFieldsSettings::EditFormula);
    }
    AppendInformationRows(ValueList, shown_->informationRows());
  }
  endShow();
}

QString TFieldsSettings::ShownValue(const QString& caption) const { return ValueList->Values(caption); }

// Ignores changes made while the editor is being filled, information rows, and the formula, which
// is changed only through its button.
void TFieldsSettings::valueEdited(int row, int column)
{
  if (filling_ || !shown_ || column != 1)
    return;
  const QString caption = ValueList->item(row, 0)->text();
  if (!shown_->hasProperty(caption) || caption == FieldsCaptions::Formula)
    return;
  shown_->setProperty(caption, ValueList->item(row, 1)->text());
  // Compares whole lists instead of setting a flag, so typing the old value back makes the entry
  // count as unchanged again.
  shownDiffers_ = shown_->properties != shownOnEntry_;
  updateOK();
}

void TFieldsSettings::AddDataField()
{
  // Only the source fields that are not an entry yet are offered.
  const auto notListed = [this](const Field* f) {
    for (int i = 0; i < Data.count(); ++i)
      if (!Data.entry(i)->calculated && Data.entry(i)->field == f)
        return false;
    return true;
  };
  bool added = false;
  for (Field* f : ChooseFields(Data.source(), QStringLiteral("Избор на полета"), kind_, notListed)) {
    // Tested again because each added entry changes the answer: a field returned twice gets one
    // entry.
    if (!notListed(f))
      continue;
    addRow(Data.AddDataEntry(f));
    added = true;
  }
  if (!added)
    return;
  selectRow(FieldList->topLevelItemCount() - 1);
  markChanged();
}

void TFieldsSettings::AddCalculatedField()
{
  TAddForm form(this);
  if (form.exec() != QDialog::Accepted)
    return;
  const QString name = form.EditName->text();
  if (Data.NameIsTaken(name)) {
    MessageDlgQor(TFieldsSetData::ClashMessage(name), mtError, mbOK, 0);
    return;
  }
  // The formula starts empty; it is entered later with the button in the formula row.
  TFieldsAttributes* entry =
      Data.AddCalculatedEntry(name, form.EditLabel->text(), form.ComboType->currentIndex(), {});
  if (!entry)
    return;
  addRow(entry);
  selectRow(FieldList->topLevelItemCount() - 1);
  markChanged();
}

void TFieldsSettings::EditCalculatedField()
{
  const QList<QTreeWidgetItem*> selected = FieldList->selectedItems();
  if (selected.size() != 1 || !EntryOf(selected.first())->calculated)
    return;
  QTreeWidgetItem* item = selected.first();
  TFieldsAttributes* entry = EntryOf(item);
  TAddForm form(this);
  form.EditName->setText(entry->name());
  form.EditLabel->setText(entry->property(FieldsCaptions::Label));
  form.ComboType->setCurrentIndex(entry->type);
  if (form.exec() != QDialog::Accepted)
    return;
  const QString name = form.EditName->text();
  // The entry itself is passed along so that keeping its present name is no clash.
  if (Data.NameIsTaken(name, entry)) {
    MessageDlgQor(TFieldsSetData::ClashMessage(name), mtError, mbOK, 0);
    return;
  }
  // Data has to follow the rows first, so that the replaced entry and the new row at index stand
  // at the same place.
  orderFromList();
  const int index = FieldList->indexOfTopLevelItem(item);
  // The replacement is a different object, so shown_ must let go of the old entry before the call.
  shown_ = nullptr;
  TFieldsAttributes* made =
      Data.ReplaceCalculatedEntry(Data.indexOf(entry), name, form.EditLabel->text(), form.ComboType->currentIndex());
  if (!made)
    return;
  // The old row still refers to the replaced entry, so it goes before the new row takes its index.
  delete item;
  addRow(made, index);
  selectRow(index);
  markChanged();
}

// The position is looked up by entry, not by row number, so it holds even where the two orders
// differ.
void TFieldsSettings::removeEntry(QTreeWidgetItem* item) { Data.DeleteEntry(Data.indexOf(EntryOf(item))); }

void TFieldsSettings::EditFormula()
{
  if (!shown_ || !shown_->calculated)
    return;
  TEditFormula form(Data.source(), Data.params(), kind_, shown_->isTextFormula(), this);
  form.SetFormula(shown_->formula.join(QLatin1Char('\n')));
  if (form.exec() != QDialog::Accepted)
    return;
  const QString text = form.Formula();
  // Splitting an empty text would give one empty line, so an empty formula is stored as no lines
  // at all.
  shown_->formula = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
  markChanged();
}

void TFieldsSettings::keepChanges()
{
  // A failed save leaves the dialog open with its contents, since accept() is not reached.
  try {
    Settings = SaveSettings();
  } catch (const EQorException& e) {
    MessageDlgQor(QString::fromUtf8(e.what()), mtError, mbOK, 0);
    return;
  }
  accept();
}
