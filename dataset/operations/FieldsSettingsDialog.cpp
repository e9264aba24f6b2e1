#include "FieldsSettingsDialog.h"

#include "DataSet.h"
#include "EditFormulaForm.h"
#include "FieldsAddForm.h"
#include "GlobalUMessages.h"
#include "OperationFrame.h"
#include "QorException.h"
#include "QorListView.h"
#include "QorValueListEditor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TFieldsSettings::TFieldsSettings(DataSet* source, DataSet* params, int characteristicsKind, QWidget* parent)
    : QDialog(parent), Data(source, params, nullptr), kind_(characteristicsKind)
{
  setObjectName(QStringLiteral("FieldsSettings"));
  setWindowTitle(QStringLiteral("Настройка на полета"));

  EditName = new QLineEdit(this);
  EditName->setObjectName(QStringLiteral("EditName"));
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Наименование на операцията:"), this));
  top->addWidget(EditName, 1);

  ValueList = new TQorValueListEditor(this);
  ValueList->setObjectName(QStringLiteral("ValueList"));
  ValueList->horizontalHeader()->setStretchLastSection(true);
  ValueList->verticalHeader()->hide();
  ValueList->setColumnWidth(0, 140);
  auto* settingsBox = new QGroupBox(QStringLiteral("Настройки"), this);
  (new QVBoxLayout(settingsBox))->addWidget(ValueList);

  FieldList = new TQorListView(this);
  FieldList->setObjectName(QStringLiteral("FieldList"));
  FieldList->AddColumn(QString(), 220);
  FieldList->setHeaderHidden(true);
  FieldList->header()->setStretchLastSection(true);
  FieldList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* fieldsBox = new QGroupBox(QStringLiteral("Полета"), this);
  (new QVBoxLayout(fieldsBox))->addWidget(FieldList);

  auto* splitter = new QSplitter(this);
  splitter->addWidget(settingsBox);
  splitter->addWidget(fieldsBox);

  QHBoxLayout* buttons = DialogButtonRow(this, btnOK, btnCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(splitter, 1);
  layout->addLayout(buttons);
  resize(680, 440);

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  const auto item = [this](const QString& caption, const QKeySequence& keys, void (TFieldsSettings::*command)()) {
    QAction* a = PopupMenu->addAction(caption, this, command);
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    FieldList->addAction(a);
    return a;
  };
  actAddData = item(QStringLiteral("Добавяне на данново поле"), QKeySequence(Qt::CTRL | Qt::Key_Insert),
                    &TFieldsSettings::AddDataField);
  actAddCalc = item(QStringLiteral("Добавяне на изчислимо поле"), QKeySequence(Qt::CTRL | Qt::Key_N),
                    &TFieldsSettings::AddCalculatedField);
  actEditCalc = item(QStringLiteral("Редакция на изчислимо поле"), QKeySequence(Qt::CTRL | Qt::Key_E),
                     &TFieldsSettings::EditCalculatedField);
  actDelete = item(QStringLiteral("Изтриване"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                   &TFieldsSettings::DeleteSelected);
  PopupMenu->addSeparator();
  actFind = PopupMenu->addAction(QStringLiteral("Търсене"), FieldList, &TQorListView::Find);
  actFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  actFind->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  FieldList->addAction(actFind);
  actFindNext = PopupMenu->addAction(QStringLiteral("Търси следващ"), FieldList, &TQorListView::FindNext);
  actFindNext->setShortcut(QKeySequence(Qt::Key_F3));
  actFindNext->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  FieldList->addAction(actFindNext);
  FieldList->PopupMenu = PopupMenu;
  connect(PopupMenu, &QMenu::aboutToShow, this, &TFieldsSettings::UpdateActions);

  FieldList->OnModify = [this] {
    orderFromList();
    markChanged();
  };
  connect(FieldList, &QTreeWidget::itemSelectionChanged, this, [this] {
    showEntry();
    UpdateActions();
  });
  connect(ValueList, &QTableWidget::cellChanged, this, &TFieldsSettings::valueEdited);
  connect(EditName, &QLineEdit::textEdited, this, &TFieldsSettings::markChanged);
  connect(btnOK, &QPushButton::clicked, this, &TFieldsSettings::tryAccept);
  connect(btnCancel, &QPushButton::clicked, this, &TFieldsSettings::reject);
  updateOK();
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
  sticky_ = false;
  editorDiffers_ = false;
  updateOK();
  UpdateActions();
}

QString TFieldsSettings::SaveSettings()
{
  orderFromList();
  Data.DisplayName = EditName->text();
  return Data.SaveToXML();
}

bool TFieldsSettings::Changed() const { return sticky_ || editorDiffers_; }

TFieldsAttributes* TFieldsSettings::EntryOf(QTreeWidgetItem* item) const
{
  return item ? reinterpret_cast<TFieldsAttributes*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem* TFieldsSettings::addRow(TFieldsAttributes* entry, int index)
{
  auto* item = new QTreeWidgetItem;
  item->setText(0, entry->field->displayLabel());
  item->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(entry)));
  item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
  if (index < 0)
    FieldList->addTopLevelItem(item);
  else
    FieldList->insertTopLevelItem(index, item);
  return item;
}

void TFieldsSettings::selectRow(int index) { SelectListRow(FieldList, index); }

void TFieldsSettings::orderFromList()
{
  for (int i = 0; i < FieldList->topLevelItemCount(); ++i) {
    const int at = Data.indexOf(EntryOf(FieldList->topLevelItem(i)));
    if (at >= 0 && at != i)
      Data.MoveEntry(at, i);
  }
}

void TFieldsSettings::markChanged()
{
  sticky_ = true;
  updateOK();
}

void TFieldsSettings::updateOK() { btnOK->setEnabled(Changed()); }

void TFieldsSettings::UpdateActions()
{
  const QList<QTreeWidgetItem*> selected = FieldList->selectedItems();
  const bool any = FieldList->topLevelItemCount() > 0;
  actEditCalc->setEnabled(selected.size() == 1 && EntryOf(selected.first())->calculated);
  actDelete->setEnabled(!selected.isEmpty());
  actFind->setEnabled(any);
  actFindNext->setEnabled(any && FieldList->GetEnabledFindNext());
}

void TFieldsSettings::showEntry()
{
  // Values changed in the entry that is left stay a change.
  if (editorDiffers_)
    sticky_ = true;
  editorDiffers_ = false;
  filling_ = true;
  ValueList->setRowCount(0);
  const QList<QTreeWidgetItem*> selected = FieldList->selectedItems();
  shown_ = selected.size() == 1 ? EntryOf(selected.first()) : nullptr;
  if (shown_) {
    shownOnEntry_ = shown_->properties;
    for (const auto& [caption, value] : shown_->properties) {
      const int row = ValueList->InsertRow(caption, value);
      QTableWidgetItem* key = ValueList->item(row, 0);
      key->setFlags(key->flags() & ~Qt::ItemIsEditable);
      if (caption == FieldsCaptions::Formula) {
        QTableWidgetItem* cell = ValueList->item(row, 1);
        cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        auto* button = new QToolButton(ValueList);
        button->setObjectName(QStringLiteral("FormulaButton"));
        button->setText(QStringLiteral("..."));
        auto* holder = new QWidget(ValueList);
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        h->addStretch();
        h->addWidget(button);
        ValueList->setCellWidget(row, 1, holder);
        connect(button, &QToolButton::clicked, this, &TFieldsSettings::EditFormula);
      }
    }
    AppendInformationRows(ValueList, shown_->informationRows());
  }
  filling_ = false;
  updateOK();
}

QString TFieldsSettings::ShownValue(const QString& caption) const { return ValueList->Values(caption); }

void TFieldsSettings::valueEdited(int row, int column)
{
  if (filling_ || !shown_ || column != 1)
    return;
  const QString caption = ValueList->item(row, 0)->text();
  if (!shown_->hasProperty(caption) || caption == FieldsCaptions::Formula)
    return;
  shown_->setProperty(caption, ValueList->item(row, 1)->text());
  editorDiffers_ = shown_->properties != shownOnEntry_;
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
  if (Data.NameIsTaken(name, entry)) {
    MessageDlgQor(TFieldsSetData::ClashMessage(name), mtError, mbOK, 0);
    return;
  }
  orderFromList();
  const int index = FieldList->indexOfTopLevelItem(item);
  shown_ = nullptr;
  TFieldsAttributes* made =
      Data.ReplaceCalculatedEntry(Data.indexOf(entry), name, form.EditLabel->text(), form.ComboType->currentIndex());
  if (!made)
    return;
  delete item;
  addRow(made, index);
  selectRow(index);
  markChanged();
}

void TFieldsSettings::DeleteSelected()
{
  const QList<QTreeWidgetItem*> selected = FieldList->SelectedInOrder();
  if (selected.isEmpty())
    return;
  if (MessageDlgQor(QStringLiteral("Желаете ли да изтриете избраните полета?"), mtConfirmation, mbYes | mbNo, 0) !=
      mrYes)
    return;
  orderFromList();
  const int position = FieldList->indexOfTopLevelItem(selected.first());
  shown_ = nullptr;
  {
    const QSignalBlocker block(FieldList);
    for (QTreeWidgetItem* item : selected) {
      Data.DeleteEntry(Data.indexOf(EntryOf(item)));
      delete item;
    }
  }
  selectRow(std::min(position, FieldList->topLevelItemCount() - 1));
  showEntry();
  UpdateActions();
  markChanged();
}

void TFieldsSettings::EditFormula()
{
  if (!shown_ || !shown_->calculated)
    return;
  TEditFormula form(Data.source(), Data.params(), kind_, shown_->isTextFormula(), this);
  form.SetFormula(shown_->formula.join(QLatin1Char('\n')));
  if (form.exec() != QDialog::Accepted)
    return;
  const QString text = form.Formula();
  shown_->formula = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
  markChanged();
}

void TFieldsSettings::tryAccept()
{
  try {
    Settings = SaveSettings();
  } catch (const EQorException& e) {
    MessageDlgQor(QString::fromUtf8(e.what()), mtError, mbOK, 0);
    return;
  }
  accept();
}

void TFieldsSettings::reject()
{
  CloseAfterQuestion(Changed(), [this] { tryAccept(); }, [this] { QDialog::reject(); });
}

void TFieldsSettings::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  if (FieldList->topLevelItemCount() > 0 && FieldList->selectedItems().isEmpty())
    selectRow(0);
  FieldList->setFocus();
}
