/*
 * Edits a list of operation parameters, with the selected one opened as label and value rows in a
 * grid. Data holds the parameters, the list items point to them, and shown_ marks the one whose
 * rows are in the grid. Grid edits stay in the cells, and in shownInit_ for the chosen field,
 * until CommitGrid copies them into shown_. So commits come first: before another parameter is
 * shown, before saving and before a parameter is added or rebuilt. gridOnEntry_ is the text that
 * later edits are compared with.
 */
#include "ParamsSettings.h"

#include "DataSet.h"
#include "FieldsAddForm.h"
#include "FieldsSetData.h"
#include "GlobalUMessages.h"
#include "OperationFrame.h"
#include "QorListView.h"
#include "QorValueListEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

using namespace ParamsCaptions;

TParamsSettings::TParamsSettings(DataSet* params, DataSet* source, int characteristicsKind, QWidget* parent)
    : TSettingsListDialog(QStringLiteral("ParamsSettings"), QStringLiteral("Настройка на параметри"),
                          QStringLiteral("ParamList"), QStringLiteral("Параметри"),
                          QStringLiteral("Желаете ли да изтриете избраните параметри?"), characteristicsKind, parent),
      Data(params, nullptr, source), ParamList(EntryList)
{
  ValueList->horizontalHeader()->hide();
  ValueList->installEventFilter(this);
  ParamList->setSelectionMode(QAbstractItemView::ExtendedSelection);

  actAdd = addMenuItem(QStringLiteral("Добавяне на параметър"), QKeySequence(Qt::CTRL | Qt::Key_N),
                       [this] { AddParam(); });
  actEdit = addMenuItem(QStringLiteral("Редакция на параметър"), QKeySequence(Qt::CTRL | Qt::Key_E),
                        [this] { EditParam(); });
  finishMenu();

  ParamList->OnModify = [this] { markChanged(); };
  // At this point shown_ still names the previously selected parameter, so its grid text must be
  // committed before showParam refills the rows for the new one.
  connect(ParamList, &QTreeWidget::itemSelectionChanged, this, [this] {
    CommitGrid();
    showParam();
    UpdateActions();
  });
  connect(ValueList, &QTableWidget::cellChanged, this, [this] { gridEdited(); });
  // Leaving the grid (its editors and cell widgets included) commits it.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    const auto inGrid = [this](QWidget* w) { return w && (w == ValueList || ValueList->isAncestorOf(w)); };
    // Moving between a cell editor and a combo box inside the grid does neither step; only
    // crossing the grid's border commits or takes a new snapshot.
    if (inGrid(old) && !inGrid(now))
      CommitGrid();
    else if (!inGrid(old) && inGrid(now))
      gridOnEntry_ = gridText();
  });
  updateOK();
  UpdateActions();
}

// The application object outlives the dialog, and focus can still change while the child widgets
// are torn down. Without this the focus handler could run on a partly destroyed dialog.
TParamsSettings::~TParamsSettings() { disconnect(qApp, nullptr, this, nullptr); }

void TParamsSettings::LoadSettings(const QString& settings)
{
  Data.LoadFromXML(settings);
  EditName->setText(Data.DisplayName);
  ParamList->clear();
  for (int i = 0; i < Data.count(); ++i)
    addItem(Data.param(i));
  clearChanged();
}

QString TParamsSettings::SaveSettings()
{
  // Values typed last may still exist only in the grid cells, so they are committed before Data is
  // written out.
  CommitGrid();
  Data.DisplayName = EditName->text();
  return Data.SaveToXML();
}

TParamsAttributes* TParamsSettings::ParamOf(QTreeWidgetItem* item) const
{
  // The cast relies on addItem, which puts only TParamsAttributes pointers into the entries.
  return static_cast<TParamsAttributes*>(entryOfItem(item));
}

QTreeWidgetItem* TParamsSettings::addItem(TParamsAttributes* param, int index)
{
  return addEntryItem(param->field->displayLabel(), param, index);
}

void TParamsSettings::updateEditActions(const QList<QTreeWidgetItem*>& selected)
{
  actEdit->setEnabled(selected.size() == 1);
}

int TParamsSettings::rowOf(const QString& label) const
{
  for (int r = 0; r < ValueList->rowCount(); ++r)
    if (ValueList->item(r, 0)->text() == label)
      return r;
  return -1;
}

QString TParamsSettings::ShownValue(const QString& label) const { return ValueList->Values(label); }

void TParamsSettings::SetShownValue(const QString& label, const QString& value)
{
  const int row = rowOf(label);
  if (row < 0)
    return;
  // A combo row is set through its combo, whose change signal then writes the cell. A text missing
  // from the list gives -1, which max turns into entry 0: the blank one for Aggregate, Yes for
  // MultiSelect.
  if (auto* combo = qobject_cast<QComboBox*>(ValueList->cellWidget(row, 1)))
    combo->setCurrentIndex(std::max(0, int(combo->findText(value))));
  else
    ValueList->item(row, 1)->setText(value);
}

// One "label=value" line per row, read from the cells. Combo choices are included because they are
// mirrored into the cell beneath.
QString TParamsSettings::gridText() const
{
  QStringList lines;
  for (int r = 0; r < ValueList->rowCount(); ++r)
    lines << ValueList->item(r, 0)->text() + QLatin1Char('=') + ValueList->item(r, 1)->text();
  return lines.join(QLatin1Char('\n'));
}

void TParamsSettings::showParam()
{
  shown_ = ParamOf(beginShow());
  shownInit_ = shown_ ? shown_->initField : nullptr;
  const auto readOnly = [](QTableWidgetItem* cell) { cell->setFlags(cell->flags() & ~Qt::ItemIsEditable); };
  if (shown_) {
    for (const auto& [label, value] : shown_->properties) {
      const int row = ValueList->InsertRow(label, value);
      readOnly(ValueList->item(row, 0));
      if (label == InitField) {
        connect(addCellButton(row, QStringLiteral("FieldButton")), &QToolButton::clicked, this,
                &TParamsSettings::ChooseInitField);
      } else if (label == Aggregate || label == MultiSelect) {
        // The cell under the combo cannot be typed into, so the combo alone changes its text.
        readOnly(ValueList->item(row, 1));
        auto* combo = new QComboBox(ValueList);
        combo->setObjectName(label == Aggregate ? QStringLiteral("AggregateCombo") : QStringLiteral("MultiSelectCombo"));
        if (label == Aggregate)
          combo->addItems(QStringList{QString()} + ParamsAggregateNames());
        else
          combo->addItems({Yes, No});
        // Set before the signal is connected, so showing a parameter does not write to the cell.
        combo->setCurrentIndex(std::max(0, int(combo->findText(value))));
        ValueList->setCellWidget(row, 1, combo);
        // CommitGrid and gridText read the cells and not the combos, so each choice must be copied
        // down; the cell change also leads to gridEdited.
        connect(combo, &QComboBox::currentTextChanged, this, [this, row](const QString& text) {
          ValueList->item(row, 1)->setText(text);
        });
      }
    }
    AppendInformationRows(ValueList, shown_->informationRows());
  }
  ValueList->SetHighlightCurrentRow(shown_ != nullptr);
  // Taken after the information rows are in, since gridText covers them too; an earlier snapshot
  // would make an untouched grid look edited.
  gridOnEntry_ = gridText();
  endShow();
}

void TParamsSettings::gridEdited()
{
  if (filling_ || !shown_)
    return;
  // Compared as whole text, so typing the old value back removes the difference again.
  shownDiffers_ = gridText() != gridOnEntry_;
  updateOK();
}

// Finds each property's row by its label and skips properties without one. The snapshot is then
// retaken, which would lose the fact that something was edited, so sticky_ keeps it.
void TParamsSettings::CommitGrid()
{
  if (!shown_)
    return;
  for (auto& [label, value] : shown_->properties) {
    const int row = rowOf(label);
    if (row >= 0)
      value = ValueList->item(row, 1)->text();
  }
  shown_->initField = shownInit_;
  if (shownDiffers_)
    sticky_ = true;
  shownDiffers_ = false;
  gridOnEntry_ = gridText();
  updateOK();
}

void TParamsSettings::ChooseInitField()
{
  if (!shown_)
    return;
  Field* f = ChooseOneField(Data.source(), QStringLiteral("Избор на поле"), kind_);
  if (!f)
    return;
  // Held apart from the parameter until CommitGrid, like the cell texts; the row itself shows just
  // the field's label.
  shownInit_ = f;
  SetShownValue(InitField, f->displayLabel());
  if (shown_->type == ptText && IsShortTextField(*f))
    SetShownValue(Size, QString::number(f->size()));
}

bool TParamsSettings::eventFilter(QObject* watched, QEvent* event)
{
  // A key pressed in an open cell editor goes to that editor, so Delete still removes characters
  // there. The key is consumed here only on the two rows that it clears.
  if (watched == ValueList && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && shown_) {
    const int row = ValueList->currentRow();
    const QString label = row >= 0 ? ValueList->item(row, 0)->text() : QString();
    if (label == InitField) {
      shownInit_ = nullptr;
      SetShownValue(InitField, QString());
    } else if (label == Aggregate) {
      SetShownValue(Aggregate, QString());
    }
    return label == InitField || label == Aggregate;
  }
  return TSettingsListDialog::eventFilter(watched, event);
}

// The three references supply the starting values and are overwritten only when the form is
// accepted. A type of -1, as AddParam passes, starts with nothing chosen.
bool TParamsSettings::openAddForm(const QString& caption, QString& name, QString& label, int& type)
{
  TAddForm form(this);
  form.setWindowTitle(caption);
  form.ComboType->removeItem(form.ComboType->count() - 1); // "Номер" is no parameter type
  form.EditName->setText(name);
  form.EditLabel->setText(label);
  form.ComboType->setCurrentIndex(type);
  if (form.exec() != QDialog::Accepted)
    return false;
  name = form.EditName->text();
  label = form.EditLabel->text();
  type = form.ComboType->currentIndex();
  return true;
}

void TParamsSettings::AddParam()
{
  CommitGrid();
  QString name, label;
  int type = -1;
  if (!openAddForm(QStringLiteral("Добавяне на параметър"), name, label, type))
    return;
  TParamsAttributes* param = Data.AddParam(name, label, type);
  if (!param)
    return;
  addItem(param);
  selectRow(ParamList->topLevelItemCount() - 1);
  markChanged();
}

// Name and type are changed by rebuilding: the parameter's stored lines are kept, it is removed,
// and a new one is made from the lines and moved back. With three parameters and the second
// edited, the new one is added last and PlaceLastEntryAt(1) returns it to second place.
void TParamsSettings::EditParam()
{
  const QList<QTreeWidgetItem*> selected = ParamList->selectedItems();
  if (selected.size() != 1)
    return;
  // Must precede storedLines below, or edits still in the grid would be missing from the rebuilt
  // parameter.
  CommitGrid();
  QTreeWidgetItem* item = selected.first();
  TParamsAttributes* param = ParamOf(item);
  QString name = param->name();
  QString label = param->property(Label);
  int type = ParamTypeOfField(*param->field);
  const QStringList kept = param->storedLines();
  if (!openAddForm(QStringLiteral("Редакция на параметър"), name, label, type))
    return;
  // Both checks come before the removal, so a refused name leaves the parameter as it was.
  if (Data.ParamExists(name, param)) {
    MessageDlgQor(TParamsSetData::ClashMessage(name), mtError, mbOK, 0);
    return;
  }
  if (!CalculatedNameIsValid(name)) {
    MessageDlgQor(TParamsSetData::NameRefusedMessage(name), mtError, mbOK, 0);
    return;
  }
  const int index = ParamList->indexOfTopLevelItem(item);
  const int at = Data.indexOf(param);
  TParamsSetData::Stored stored;
  stored.version = 2;
  stored.lines = kept;
  // The parameter is about to be removed; a later CommitGrid must not write through this pointer.
  shown_ = nullptr;
  {
    // Deleting a selected item changes the selection, and the handler would run while the list and
    // Data are out of step.
    const QSignalBlocker block(ParamList);
    Data.RemoveParam(at);
    delete item;
  }
  if (TParamsAttributes* made = Data.AddParam(name, label, type, stored)) {
    // The kept lines date from before the form was opened, so the new label is set over them.
    made->setProperty(Label, label);
    Data.PlaceLastEntryAt(at);
    addItem(made, index);
  }
  selectRow(index);
  markChanged();
}

void TParamsSettings::removeEntry(QTreeWidgetItem* item) { Data.RemoveParam(Data.indexOf(ParamOf(item))); }

void TParamsSettings::keepChanges()
{
  CommitGrid();
  accept();
}
