/*
 * Lets the user give each visible source field a grouping function and edit the operation's name
 * and options. LoadSettings parses the text into Data and shows it in the controls; SaveSettings
 * goes the other way, and tryAccept leaves the result in Settings before closing. In between the
 * controls hold the state. changed_ records whether the user altered it, so that closing can ask,
 * and filling_ keeps changes made while loading out of it.
 */
#include "GroupSettingsDialog.h"

#include "DataSet.h"
#include "MemDataSet.h"
#include "OperationFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

QTableWidget* MakeFunctionGrid(QWidget* parent, const DataSet& source, QObject* filter,
                               const std::function<void()>& changed)
{
  auto* grid = new QTableWidget(0, 2, parent);
  grid->setHorizontalHeaderLabels({QStringLiteral("Поле"), QStringLiteral("Функция")});
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->verticalHeader()->hide();
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->installEventFilter(filter);
  for (int i = 0; i < source.fieldCount(); ++i) {
    const Field* f = source.field(i);
    // A hidden field gets no row, and as SaveSettings rebuilds the lines from the rows, a line
    // naming it is not written back.
    if (!f->visible)
      continue;
    const int row = grid->rowCount();
    grid->insertRow(row);
    auto* label = new QTableWidgetItem(f->displayLabel());
    label->setFlags(label->flags() & ~Qt::ItemIsEditable);
    // The cell shows the display label, so the field name travels in UserRole, where loading and
    // saving read it.
    label->setData(Qt::UserRole, f->fieldName());
    grid->setItem(row, 0, label);
    auto* combo = new QComboBox(grid);
    // The blank first entry shifts the words by one, so the combo's index is the function number
    // itself: 0 is none, 2 is Sum.
    combo->addItem(QString());
    combo->addItems(AggregateFuncWords());
    // Key presses go to the combo that has the focus and not to the grid, so each combo needs the
    // filter too.
    combo->installEventFilter(filter);
    grid->setCellWidget(row, 1, combo);
    QObject::connect(combo, &QComboBox::currentIndexChanged, grid, [changed] { changed(); });
  }
  return grid;
}

TGroupSettings::TGroupSettings(MemDataSet* source, bool rollUp, bool showAggregateOptions, QWidget* parent)
    : QDialog(parent), Data(source, nullptr, rollUp), HelpContext(rollUp ? 201695307 : 201695305), source_(source),
      rollUp_(rollUp), showOptions_(showAggregateOptions && !rollUp)
{
  setObjectName(QStringLiteral("GroupSettings"));
  setWindowTitle(rollUp ? QStringLiteral("Настройка на междинни резултати") : QStringLiteral("Настройка на групиране"));

  TopPanel = new QWidget(this);
  EditName = new QLineEdit(TopPanel);
  EditName->setObjectName(QStringLiteral("EditName"));
  cbAutoAgrFunc = new QCheckBox(QStringLiteral("Подразбиращи се агрегатни функции за неопределените полета"), TopPanel);
  cbAutoAgrFunc->setObjectName(QStringLiteral("cbAutoAgrFunc"));
  auto* sourceLabel = new QLabel(QStringLiteral("Източник за агрегатни функции по подразбиране"), TopPanel);
  cmbAutoAgrFuncSource = new QComboBox(TopPanel);
  cmbAutoAgrFuncSource->setObjectName(QStringLiteral("cmbAutoAgrFuncSource"));
  cmbAutoAgrFuncSource->addItems(
      {QStringLiteral("Не е избран"), QStringLiteral("ТРЗ - Полета"), QStringLiteral("Рекапитулации")});
  auto* top = new QVBoxLayout(TopPanel);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(new QLabel(QStringLiteral("Наименование на операцията:"), TopPanel));
  nameRow->addWidget(EditName, 1);
  top->addLayout(nameRow);
  top->addWidget(cbAutoAgrFunc);
  auto* sourceRow = new QHBoxLayout;
  sourceRow->addWidget(sourceLabel);
  sourceRow->addWidget(cmbAutoAgrFuncSource, 1);
  top->addLayout(sourceRow);
  cbAutoAgrFunc->setVisible(showOptions_);
  sourceLabel->setVisible(showOptions_);
  cmbAutoAgrFuncSource->setVisible(showOptions_);
  if (!showOptions_)
    TopPanel->setFixedHeight(36);

  // currentIndexChanged also fires for changes made by code, so filling_ must be tested here. The
  // signals connected below for the other controls come from user actions only and need no such
  // test.
  Grid = MakeFunctionGrid(this, *source, this, [this] {
    if (!filling_)
      changed_ = true;
  });
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setColumnWidth(0, 220);

  QHBoxLayout* buttons = DialogButtonRow(this, btnOK, btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TopPanel);
  layout->addWidget(Grid, 1);
  layout->addLayout(buttons);
  resize(520, 420);

  connect(EditName, &QLineEdit::textEdited, this, [this] { changed_ = true; });
  connect(cbAutoAgrFunc, &QCheckBox::clicked, this, [this] { changed_ = true; });
  connect(cmbAutoAgrFuncSource, &QComboBox::activated, this, [this] { changed_ = true; });
  connect(btnOK, &QPushButton::clicked, this, &TGroupSettings::tryAccept);
  connect(btnCancel, &QPushButton::clicked, this, &TGroupSettings::reject);
}

void TGroupSettings::LoadSettings(const QString& settings)
{
  filling_ = true;
  Data.LoadFromXML(settings);
  EditName->setText(Data.DisplayName);
  cbAutoAgrFunc->setChecked(Data.AutoAgrFunc);
  cmbAutoAgrFuncSource->setCurrentIndex(
      Data.AutoAgrFuncSource >= 0 && Data.AutoAgrFuncSource <= 2 ? Data.AutoAgrFuncSource : 0);
  for (int row = 0; row < Grid->rowCount(); ++row) {
    // No line (-1) and an unknown function name (0) both show as the blank entry.
    const int fn = Data.FunctionOf(Grid->item(row, 0)->data(Qt::UserRole).toString());
    static_cast<QComboBox*>(Grid->cellWidget(row, 1))->setCurrentIndex(fn >= 1 && fn <= agfLast ? fn : 0);
  }
  if (Grid->rowCount() > 0)
    Grid->setCurrentCell(0, 1);
  filling_ = false;
  changed_ = false;
}

QString TGroupSettings::RowWord(int row) const
{
  return static_cast<QComboBox*>(Grid->cellWidget(row, 1))->currentText();
}

void TGroupSettings::SetRowWord(int row, const QString& word)
{
  auto* combo = static_cast<QComboBox*>(Grid->cellWidget(row, 1));
  // findText gives -1 for a word not in the list, which becomes the blank entry at 0.
  combo->setCurrentIndex(std::max(0, combo->findText(word, Qt::MatchFixedString)));
}

QString TGroupSettings::SaveSettings()
{
  Data.DisplayName = EditName->text();
  // The subtotal dialog keeps the options as read; the GroupBy dialog
  // writes what its controls show, or false and 0 when they are hidden.
  if (showOptions_) {
    Data.AutoAgrFunc = cbAutoAgrFunc->isChecked();
    Data.AutoAgrFuncSource = cmbAutoAgrFuncSource->currentIndex();
  } else if (!rollUp_) {
    Data.AutoAgrFunc = false;
    Data.AutoAgrFuncSource = 0;
  }
  Data.Lines.clear();
  const QStringList& words = AggregateFuncWords();
  for (int row = 0; row < Grid->rowCount(); ++row) {
    // A blank row is not found among the words and so gets no line; "Сума" at index 1 is saved as
    // "Sum". The lines follow the grid's order, whatever order they were loaded in.
    const qsizetype k = words.indexOf(RowWord(row), 0);
    if (k >= 0)
      Data.Lines.append({Grid->item(row, 0)->data(Qt::UserRole).toString(), AggregateFuncNames()[k]});
  }
  return Data.SaveToXML();
}

void TGroupSettings::tryAccept()
{
  // Settings must be filled before accept ends the dialog, so that the caller finds the result
  // there.
  Settings = SaveSettings();
  accept();
}

void TGroupSettings::reject()
{
  // Escape ends here as well as the Cancel button. The base class's reject is named explicitly,
  // because the overridden one would come back here and ask again.
  CloseAfterQuestion(changed_, [this] { tryAccept(); }, [this] { QDialog::reject(); });
}

bool TGroupSettings::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    int row = Grid->currentRow();
    // A combo can have the focus while another row is current, so its own row is looked up; a key
    // press in the grid itself uses the current row.
    if (auto* combo = qobject_cast<QComboBox*>(watched))
      for (int r = 0; r < Grid->rowCount(); ++r)
        if (Grid->cellWidget(r, 1) == combo)
          row = r;
    if (row >= 0) {
      SetRowWord(row, QString());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
