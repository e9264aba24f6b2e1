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
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace ParamsCaptions;

TParamsSettings::TParamsSettings(DataSet* params, DataSet* source, int characteristicsKind, QWidget* parent)
    : QDialog(parent), Data(params, nullptr, source), kind_(characteristicsKind)
{
  setObjectName(QStringLiteral("ParamsSettings"));
  setWindowTitle(QStringLiteral("Настройка на параметри"));

  EditName = new QLineEdit(this);
  EditName->setObjectName(QStringLiteral("EditName"));
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Наименование на операцията:"), this));
  top->addWidget(EditName, 1);

  ValueList = new TQorValueListEditor(this);
  ValueList->setObjectName(QStringLiteral("ValueList"));
  ValueList->horizontalHeader()->setStretchLastSection(true);
  ValueList->horizontalHeader()->hide();
  ValueList->verticalHeader()->hide();
  ValueList->setColumnWidth(0, 140);
  ValueList->installEventFilter(this);
  auto* settingsBox = new QGroupBox(QStringLiteral("Настройки"), this);
  (new QVBoxLayout(settingsBox))->addWidget(ValueList);

  ParamList = new TQorListView(this);
  ParamList->setObjectName(QStringLiteral("ParamList"));
  ParamList->AddColumn(QString(), 220);
  ParamList->setHeaderHidden(true);
  ParamList->header()->setStretchLastSection(true);
  ParamList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* paramsBox = new QGroupBox(QStringLiteral("Параметри"), this);
  (new QVBoxLayout(paramsBox))->addWidget(ParamList);

  auto* splitter = new QSplitter(this);
  splitter->addWidget(settingsBox);
  splitter->addWidget(paramsBox);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(splitter, 1);
  layout->addLayout(DialogButtonRow(this, btnOK, btnCancel));
  resize(680, 440);

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  const auto item = [this](const QString& caption, const QKeySequence& keys, auto command) {
    QAction* a = PopupMenu->addAction(caption, this, command);
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ParamList->addAction(a);
    return a;
  };
  actAdd = item(QStringLiteral("Добавяне на параметър"), QKeySequence(Qt::CTRL | Qt::Key_N), &TParamsSettings::AddParam);
  actEdit = item(QStringLiteral("Редакция на параметър"), QKeySequence(Qt::CTRL | Qt::Key_E), &TParamsSettings::EditParam);
  actDelete = item(QStringLiteral("Изтриване"), QKeySequence(Qt::CTRL | Qt::Key_Delete), &TParamsSettings::DeleteSelected);
  PopupMenu->addSeparator();
  actFind = PopupMenu->addAction(QStringLiteral("Търсене"), ParamList, &TQorListView::Find);
  actFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  actFind->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  ParamList->addAction(actFind);
  actFindNext = PopupMenu->addAction(QStringLiteral("Търси следващ"), ParamList, &TQorListView::FindNext);
  actFindNext->setShortcut(QKeySequence(Qt::Key_F3));
  actFindNext->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  ParamList->addAction(actFindNext);
  ParamList->PopupMenu = PopupMenu;
  connect(PopupMenu, &QMenu::aboutToShow, this, &TParamsSettings::UpdateActions);

  ParamList->OnModify = [this] { markChanged(); };
  connect(ParamList, &QTreeWidget::itemSelectionChanged, this, [this] {
    CommitGrid();
    showParam();
    UpdateActions();
  });
  connect(ValueList, &QTableWidget::cellChanged, this, [this] { gridEdited(); });
  // Leaving the grid (its editors and cell widgets included) commits it.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    const auto inGrid = [this](QWidget* w) { return w && (w == ValueList || ValueList->isAncestorOf(w)); };
    if (inGrid(old) && !inGrid(now))
      CommitGrid();
    else if (!inGrid(old) && inGrid(now))
      gridOnEntry_ = gridText();
  });
  connect(EditName, &QLineEdit::textEdited, this, &TParamsSettings::markChanged);
  connect(btnOK, &QPushButton::clicked, this, [this] {
    CommitGrid();
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &TParamsSettings::reject);
  updateOK();
  UpdateActions();
}

TParamsSettings::~TParamsSettings() { disconnect(qApp, nullptr, this, nullptr); }

void TParamsSettings::LoadSettings(const QString& settings)
{
  Data.LoadFromXML(settings);
  EditName->setText(Data.DisplayName);
  ParamList->clear();
  for (int i = 0; i < Data.count(); ++i)
    addItem(Data.param(i));
  sticky_ = false;
  gridDiffers_ = false;
  updateOK();
  UpdateActions();
}

QString TParamsSettings::SaveSettings()
{
  CommitGrid();
  Data.DisplayName = EditName->text();
  return Data.SaveToXML();
}

TParamsAttributes* TParamsSettings::ParamOf(QTreeWidgetItem* item) const
{
  return item ? reinterpret_cast<TParamsAttributes*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem* TParamsSettings::addItem(TParamsAttributes* param, int index)
{
  auto* item = new QTreeWidgetItem;
  item->setText(0, param->field->displayLabel());
  item->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(param)));
  if (index < 0)
    ParamList->addTopLevelItem(item);
  else
    ParamList->insertTopLevelItem(index, item);
  return item;
}

void TParamsSettings::selectRow(int index) { SelectListRow(ParamList, index); }

void TParamsSettings::markChanged()
{
  sticky_ = true;
  updateOK();
}

void TParamsSettings::updateOK() { btnOK->setEnabled(Changed()); }

void TParamsSettings::UpdateActions()
{
  const int selected = int(ParamList->selectedItems().size());
  const bool any = ParamList->topLevelItemCount() > 0;
  actEdit->setEnabled(selected == 1);
  actDelete->setEnabled(selected > 0);
  actFind->setEnabled(any);
  actFindNext->setEnabled(any && ParamList->GetEnabledFindNext());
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
  if (auto* combo = qobject_cast<QComboBox*>(ValueList->cellWidget(row, 1)))
    combo->setCurrentIndex(std::max(0, int(combo->findText(value))));
  else
    ValueList->item(row, 1)->setText(value);
}

QString TParamsSettings::gridText() const
{
  QStringList lines;
  for (int r = 0; r < ValueList->rowCount(); ++r)
    lines << ValueList->item(r, 0)->text() + QLatin1Char('=') + ValueList->item(r, 1)->text();
  return lines.join(QLatin1Char('\n'));
}

void TParamsSettings::showParam()
{
  if (gridDiffers_)
    sticky_ = true;
  gridDiffers_ = false;
  filling_ = true;
  ValueList->setRowCount(0);
  const QList<QTreeWidgetItem*> selected = ParamList->selectedItems();
  shown_ = selected.size() == 1 ? ParamOf(selected.first()) : nullptr;
  shownInit_ = shown_ ? shown_->initField : nullptr;
  const auto readOnly = [](QTableWidgetItem* cell) { cell->setFlags(cell->flags() & ~Qt::ItemIsEditable); };
  if (shown_) {
    for (const auto& [label, value] : shown_->rows) {
      const int row = ValueList->InsertRow(label, value);
      readOnly(ValueList->item(row, 0));
      if (label == InitField) {
        readOnly(ValueList->item(row, 1));
        auto* button = new QToolButton(ValueList);
        button->setObjectName(QStringLiteral("FieldButton"));
        button->setText(QStringLiteral("..."));
        auto* holder = new QWidget(ValueList);
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        h->addStretch();
        h->addWidget(button);
        ValueList->setCellWidget(row, 1, holder);
        connect(button, &QToolButton::clicked, this, &TParamsSettings::ChooseInitField);
      } else if (label == Aggregate || label == MultiSelect) {
        readOnly(ValueList->item(row, 1));
        auto* combo = new QComboBox(ValueList);
        combo->setObjectName(label == Aggregate ? QStringLiteral("AggregateCombo") : QStringLiteral("MultiSelectCombo"));
        if (label == Aggregate)
          combo->addItems(QStringList{QString()} + ParamsAggregateNames());
        else
          combo->addItems({Yes, No});
        combo->setCurrentIndex(std::max(0, int(combo->findText(value))));
        ValueList->setCellWidget(row, 1, combo);
        connect(combo, &QComboBox::currentTextChanged, this, [this, row](const QString& text) {
          ValueList->item(row, 1)->setText(text);
        });
      }
    }
    AppendInformationRows(ValueList, shown_->informationRows());
  }
  ValueList->SetHighlightCurrentRow(shown_ != nullptr);
  gridOnEntry_ = gridText();
  filling_ = false;
  updateOK();
}

void TParamsSettings::gridEdited()
{
  if (filling_ || !shown_)
    return;
  gridDiffers_ = gridText() != gridOnEntry_;
  updateOK();
}

void TParamsSettings::CommitGrid()
{
  if (!shown_)
    return;
  for (auto& [label, value] : shown_->rows) {
    const int row = rowOf(label);
    if (row >= 0)
      value = ValueList->item(row, 1)->text();
  }
  shown_->initField = shownInit_;
  if (gridDiffers_)
    sticky_ = true;
  gridDiffers_ = false;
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
  shownInit_ = f;
  SetShownValue(InitField, f->displayLabel());
  if (shown_->type == ptText && IsShortTextField(*f))
    SetShownValue(Size, QString::number(f->size()));
}

bool TParamsSettings::eventFilter(QObject* watched, QEvent* event)
{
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
  return QDialog::eventFilter(watched, event);
}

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

void TParamsSettings::EditParam()
{
  const QList<QTreeWidgetItem*> selected = ParamList->selectedItems();
  if (selected.size() != 1)
    return;
  CommitGrid();
  QTreeWidgetItem* item = selected.first();
  TParamsAttributes* param = ParamOf(item);
  QString name = param->name();
  QString label = param->property(Label);
  int type = ParamTypeOfField(*param->field);
  const QStringList kept = param->storedLines();
  if (!openAddForm(QStringLiteral("Редакция на параметър"), name, label, type))
    return;
  if (Data.ParamExists(name, param)) {
    MessageDlgQor(TParamsSetData::ClashMessage(name), mtError, mbOK, 0);
    return;
  }
  if (!CalculatedNameIsValid(name)) {
    MessageDlgQor(TParamsSetData::NameRefusedMessage(name), mtError, mbOK, 0);
    return;
  }
  const int index = ParamList->indexOfTopLevelItem(item);
  int at = 0;
  while (at < Data.count() && Data.param(at) != param)
    ++at;
  TParamsSetData::Stored stored;
  stored.version = 2;
  stored.lines = kept;
  shown_ = nullptr;
  {
    const QSignalBlocker block(ParamList);
    Data.RemoveParam(at);
    delete item;
  }
  if (TParamsAttributes* made = Data.AddParam(name, label, type, stored)) {
    made->setProperty(Label, label);
    Data.PlaceLastAt(at);
    addItem(made, index);
  }
  selectRow(index);
  markChanged();
}

void TParamsSettings::DeleteSelected()
{
  const QList<QTreeWidgetItem*> selected = ParamList->SelectedInOrder();
  if (selected.isEmpty())
    return;
  if (MessageDlgQor(QStringLiteral("Желаете ли да изтриете избраните параметри?"), mtConfirmation, mbYes | mbNo, 0) !=
      mrYes)
    return;
  CommitGrid();
  const int position = ParamList->indexOfTopLevelItem(selected.first());
  shown_ = nullptr;
  {
    const QSignalBlocker block(ParamList);
    for (QTreeWidgetItem* item : selected) {
      TParamsAttributes* param = ParamOf(item);
      for (int i = 0; i < Data.count(); ++i)
        if (Data.param(i) == param) {
          Data.RemoveParam(i);
          break;
        }
      delete item;
    }
  }
  selectRow(std::min(position, ParamList->topLevelItemCount() - 1));
  showParam();
  UpdateActions();
  markChanged();
}

void TParamsSettings::reject()
{
  CommitGrid();
  CloseAfterQuestion(Changed(), [this] { accept(); }, [this] { QDialog::reject(); });
}

void TParamsSettings::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  if (ParamList->topLevelItemCount() > 0 && ParamList->selectedItems().isEmpty())
    selectRow(0);
  ParamList->setFocus();
}
