/*
 * Gives the fixed table editor its screen: two dialogs and a frame with tool bar, grid and status
 * bar. The tool bar slots check the state, ask the user and then call the editor, which does the
 * actual changes. The editor answers through OnColumnsChanged, which rebuilds the grid's columns,
 * and OnModify, which the frame passes on to its owner. The grid reads the editor's data table
 * through source_, so the destructor has to undo these links before the members go. On saving, the
 * frame adds the column order seen on screen.
 */
#include "FrFixTableU.h"
#include "GlobalUFiles.h"

#include "DataSource.h"
#include "GlobalUMessages.h"
#include "QorDBGrid.h"
#include "UStatusBarSec.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace Internal::FrFixTableUImpl {

// The roles do the work: AcceptRole leads to accept() and RejectRole to reject(), whatever the
// captions say. The box belongs to the dialog, which deletes it.
QDialogButtonBox* okCancel(QDialog* dialog, const QString& okCaption)
{
  auto* box = new QDialogButtonBox(dialog);
  QPushButton* ok = box->addButton(okCaption, QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("BtnOK"));
  ok->setDefault(true);
  box->addButton(QStringLiteral("Отказ"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("BtnCancel"));
  QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}

QSpinBox* spin(QWidget* parent, const char* name, int min, int max, int value)
{
  auto* s = new QSpinBox(parent);
  s->setObjectName(QLatin1String(name));
  // The range has to come before the value, since a spin box cuts a value to its current range, 0
  // to 99 at first.
  s->setRange(min, max);
  s->setValue(value);
  return s;
}

} // namespace Internal::FrFixTableUImpl

using namespace Internal::FrFixTableUImpl;

// The lower limits of 1 mean that NewTable of the editor is asked for at least one column and one
// row from here.
TFixTNew::TFixTNew(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FixTNew"));
  setWindowTitle(QStringLiteral("Нова фиксирана таблица"));
  auto* form = new QFormLayout(this);
  ColumnCount = spin(this, "ColumnCount", 1, 1000, 4);
  RowCount = spin(this, "RowCount", 1, 999999, 4);
  form->addRow(QStringLiteral("Брой колони"), ColumnCount);
  form->addRow(QStringLiteral("Брой редове"), RowCount);
  form->addRow(okCancel(this, QStringLiteral("Създай")));
}

TFixTField::TFixTField(QWidget* parent, bool adding) : QDialog(parent)
{
  setObjectName(QStringLiteral("FixTField"));
  setWindowTitle(adding ? QStringLiteral("Добавяне на поле") : QStringLiteral("Настройка на поле"));
  auto* form = new QFormLayout(this);
  FieldName = new QLineEdit(this);
  FieldName->setObjectName(QStringLiteral("FieldName"));
  // The field name ties the definition to its data field, so the user can see it but not change
  // it.
  FieldName->setReadOnly(true);
  Caption = new QLineEdit(this);
  Caption->setObjectName(QStringLiteral("Caption"));
  // The same length as the Name field of Definitions, so a caption typed here fits; Format below
  // is held to 10 for the same reason.
  Caption->setMaxLength(50);
  Type = new QComboBox(this);
  Type->setObjectName(QStringLiteral("Type"));
  // The order must follow TFixTColumnType, because the item index is stored as the type: index 2
  // is fctReal.
  Type->addItems({QStringLiteral("Текст"), QStringLiteral("Цяло число"), QStringLiteral("Реално число"),
                  QStringLiteral("Дата")});
  Width = spin(this, "Width", 1, 500, 50);
  Visible = new QCheckBox(QStringLiteral("Видимо"), this);
  Visible->setObjectName(QStringLiteral("Visible"));
  Format = new QLineEdit(this);
  Format->setObjectName(QStringLiteral("Format"));
  Format->setMaxLength(10);
  Format->installEventFilter(this);
  PlaceList = new QComboBox(this);
  PlaceList->setObjectName(QStringLiteral("PlaceList"));
  // InsertPlace casts the item index to Place, so the items must stay in the order of that enum.
  PlaceList->addItems({QStringLiteral("Преди текущото поле"), QStringLiteral("След текущото поле"),
                       QStringLiteral("В началото на таблицата"), QStringLiteral("В края на таблицата")});
  PlaceList->setCurrentIndex(AtEnd);
  form->addRow(QStringLiteral("Физическо име"), FieldName);
  form->addRow(QStringLiteral("Потребителско име"), Caption);
  form->addRow(QStringLiteral("Тип"), Type);
  form->addRow(QStringLiteral("Ширина"), Width);
  form->addRow(QString(), Visible);
  form->addRow(QStringLiteral("Формат"), Format);
  // When a column is being changed the list gets no form row. It is still a child of the dialog
  // and would appear outside the layout if it were not hidden.
  if (adding)
    form->addRow(QStringLiteral("Място на вмъкване"), PlaceList);
  else
    PlaceList->hide();
  form->addRow(okCancel(this, adding ? QStringLiteral("Добави") : QStringLiteral("Промени")));
  // Picking the real type offers two decimals, but a format already entered is kept.
  connect(Type, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index == fctReal && Format->text().isEmpty())
      Format->setText(QStringLiteral("0.00"));
  });
}

void TFixTField::SetValues(const TFixTFieldValues& values)
{
  FieldName->setText(values.FieldName);
  Caption->setText(values.Caption);
  {
    // Loading a stored type is not a choice by the user, so the handler that offers "0.00" stays
    // quiet. The block ends with this scope, and later picks reach the handler again.
    const QSignalBlocker block(Type);
    // A type the list does not have, such as 7, is shown as text, and Values() then returns 0 for
    // it.
    Type->setCurrentIndex(values.Type >= 0 && values.Type < Type->count() ? values.Type : fctText);
  }
  // The spin box limits the value to 1 to 500, so a stored width of 800 appears, and is returned,
  // as 500.
  Width->setValue(values.Width);
  Visible->setChecked(values.Visible);
  Format->setText(values.Format);
}

// ID stays 0 here. That does no harm, as AddNewField takes the ID from LastColumnID and
// ChangeField does not write one.
TFixTFieldValues TFixTField::Values() const
{
  TFixTFieldValues v;
  v.FieldName = FieldName->text();
  v.Caption = Caption->text();
  v.Type = Type->currentIndex();
  v.Width = Width->value();
  v.Visible = Visible->isChecked();
  v.Format = Format->text();
  return v;
}

TFixTField::Place TFixTField::InsertPlace() const { return Place(PlaceList->currentIndex()); }

// Lets a format such as "0.00" be typed. From an empty text "0" is accepted, a second "0" is
// refused, "." is accepted because a zero is present and no point is, and after it further zeros
// pass. The test looks at the whole text, not at the cursor position.
bool TFixTField::FormatKeyAccepted(const QString& text, QChar key)
{
  if (key == QLatin1Char('\b'))
    return true;
  if (key == QLatin1Char('.'))
    return !text.contains(QLatin1Char('.')) && text.contains(QLatin1Char('0'));
  if (key == QLatin1Char('0'))
    return text.contains(QLatin1Char('.')) || text.indexOf(QLatin1Char('0')) != 0;
  return false;
}

// Returning true swallows the key, so the answer of FormatKeyAccepted is negated; false lets the
// line edit handle it as usual.
bool TFixTField::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == Format && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Keys that type nothing (arrows, Delete, Tab) keep their meaning.
    if (key->key() == Qt::Key_Backspace || text.isEmpty() || !text.at(0).isPrint())
      return false;
    return !FormatKeyAccepted(Format->text(), text.at(0));
  }
  return QDialog::eventFilter(watched, event);
}

TFrFixTable::TFrFixTable(QWidget* parent) : QFrame(parent)
{
  setObjectName(QStringLiteral("FrFixTable"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  ToolBar = new QToolBar(this);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  // The hint serves as both caption and tool tip. It is decoded as UTF-8 because it holds Cyrillic
  // text, while the object names are plain Latin.
  const auto action = [this](const char* name, const char* hint, void (TFrFixTable::*slot)()) {
    QAction* a = ToolBar->addAction(QString::fromUtf8(hint));
    a->setObjectName(QLatin1String(name));
    a->setToolTip(QString::fromUtf8(hint));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  ActNew = action("ActNew", "Нова фиксирана таблица", &TFrFixTable::NewTable);
  ActLoad = action("ActLoad", "Зареждане от файл", &TFrFixTable::LoadFromFile);
  ActSave = action("ActSave", "Запис във файл", &TFrFixTable::SaveToFile);
  ToolBar->addSeparator();
  ActAddField = action("ActAddField", "Добавяне на поле", &TFrFixTable::AddField);
  ActDeleteField = action("ActDeleteField", "Изтриване на поле", &TFrFixTable::DeleteField);
  ActFieldSettings = action("ActFieldSettings", "Настойки на поле", &TFrFixTable::FieldSettings);
  layout->addWidget(ToolBar);

  source_ = std::make_unique<DataSource>(&Editor.Data);
  Grid = new TQorDBGrid(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  // The other key options stay as the grid set them; dgkF10 alone is taken out.
  Grid->SetKeyOptions(Grid->KeyOptions() & ~KeyOpt(dgkF10));
  Grid->SetDataSource(source_.get());
  layout->addWidget(Grid, 1);
  StatusBar = new TUStatusBarSec(this, TUStatusBarSec::GridMode);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->SetQorDBGrid(Grid);
  StatusBar->SetShowDBNavigator(true);
  layout->addWidget(StatusBar);

  // Set before any table exists, so the first NewTable or load already reaches the grid.
  Editor.OnColumnsChanged = [this] { rebuildColumns(); };
  // The frame's own OnModify is looked up at the time of the call, so the owner may set it after
  // construction.
  Editor.OnModify = [this](bool modified) {
    if (OnModify)
      OnModify(modified);
  };
  // An empty result means the user cancelled, and both callers stop on it. When saving, a name
  // typed without an extension gets one: "prices" becomes "prices.xml".
  AskFileName = [](QWidget* owner, bool save) {
    const QString filter = QStringLiteral("XML (*.xml)");
    QFileDialog dialog(owner, QString(), QString(), filter);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save)
      dialog.setDirectory(SaveDialogPath());
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                   : QString();
  };
}

// Members such as source_ and Editor are destroyed before the child widgets, so the grid outlives
// them for a moment. Detaching it here keeps it from using a deleted source, and clearing the
// callbacks keeps the editor from calling into a half-destroyed frame.
TFrFixTable::~TFrFixTable()
{
  Editor.OnColumnsChanged = nullptr;
  Editor.OnModify = nullptr;
  Grid->SetDataSource(nullptr);
}

void TFrFixTable::SetColumnEditButtons(bool on)
{
  Editor.ColumnEditButtons = on;
  // The button style is part of the column description, so existing columns change just by being
  // rebuilt.
  rebuildColumns();
}

// Builds the list anew from the data table's fields, in their order, instead of patching the old
// one. It runs once for every field the editor adds, so creating a table of 4 columns calls it
// several times.
void TFrFixTable::rebuildColumns()
{
  std::vector<GridColumn> columns;
  for (int i = 0; i < Editor.Data.fieldCount(); ++i) {
    GridColumn c;
    c.fieldName = Editor.Data.field(i)->fieldName();
    c.buttonStyle = Editor.ColumnEditButtons ? GridColumn::ButtonStyle::Ellipsis : GridColumn::ButtonStyle::Auto;
    columns.push_back(c);
  }
  Grid->SetColumns(columns);
}

QString TFrFixTable::selectedFieldName() const
{
  const Field* f = Grid->SelectedField();
  return f ? f->fieldName() : QString();
}

QString TFrFixTable::PrepareXMLFixTable(const QString& fileName)
{
  // The grid's order: its columns as the user arranged them on screen.
  QStringList order;
  const std::vector<GridColumn> columns = Grid->Columns();
  QHeaderView* header = Grid->horizontalHeader();
  for (int visual = 0; visual < header->count(); ++visual) {
    // Visual is the place on screen, logical the index in Columns(). If the third column f3 was
    // dragged to the front, visual 0 gives logical 2 and f3 is written first. The bounds test
    // skips header sections without a grid column.
    const int logical = header->logicalIndex(visual);
    if (logical >= 0 && logical < int(columns.size()))
      order << columns[std::size_t(logical)].fieldName;
  }
  // With no columns in the grid the order is empty, and the editor falls back to the field order
  // of its data table.
  return Editor.PrepareXMLFixTable(fileName, order);
}

bool TFrFixTable::LoadByXMLFixTable(const QString& xml, const QString& fileName)
{
  return Editor.LoadByXMLFixTable(xml, fileName);
}

// The warning comes first and appears only if a table is open. Refusing it, or cancelling the
// dialog after it, leaves the current table in place.
void TFrFixTable::NewTable()
{
  if (Editor.IsOpen() &&
      MessageDlgQor(QStringLiteral("Създаването на нова фиксирана таблица ще премахне текущата таблица!\r\n"
                                   "Желаете ли да продължите?"),
                    mtConfirmation, mbYes | mbNo, 0, mbNo, mrYes) != mrYes)
    return;
  TFixTNew dialog(this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  Editor.NewTable(dialog.ColumnCount->value(), dialog.RowCount->value());
}

void TFrFixTable::LoadFromFile()
{
  if (Editor.IsOpen() &&
      MessageDlgQor(QStringLiteral("Зареждането на нова фиксирана таблица ще премахне текущата таблица!\r\n"
                                   "Желаете ли да продължите?"),
                    mtConfirmation, mbYes | mbNo, 0, mbNo, mrYes) != mrYes)
    return;
  const QString name = AskFileName(this, false);
  if (name.isEmpty())
    return;
  // This runs as a slot of an action, and exceptions must not pass through Qt's signal delivery,
  // so they are shown here.
  try {
    Editor.LoadByXMLFixTable(QString(), name);
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

void TFrFixTable::SaveToFile()
{
  if (!Editor.IsOpen() || !Editor.HasColumns())
    return;
  const QString name = AskFileName(this, true);
  if (name.isEmpty())
    return;
  try {
    // Goes through the frame's method, not the editor's, so that the file gets the column order
    // from the screen. The returned text is not needed.
    PrepareXMLFixTable(name);
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

void TFrFixTable::AddField()
{
  // Columns are not required, so a table whose last column was deleted can still be given a new
  // one.
  if (!Editor.IsOpen())
    return;
  TFixTField dialog(this, true);
  dialog.SetValues(Editor.NewFieldValues());
  if (dialog.exec() != QDialog::Accepted)
    return;
  const Field* current = Grid->SelectedField();
  // This is the field's index, not its place on screen. With f1, f2, f3 and f2 current, the index
  // is 1: "before" gives 1 and "after" gives 2. With no current field it is -1, and both choices
  // give 0, the start.
  const int index = current ? current->index() : -1;
  int position = -1;
  switch (dialog.InsertPlace()) {
  case TFixTField::BeforeCurrent:
    position = std::max(index, 0);
    break;
  case TFixTField::AfterCurrent:
    position = index + 1;
    break;
  case TFixTField::AtStart:
    position = 0;
    break;
  // Position stays -1, which the editor takes as the end of the table.
  case TFixTField::AtEnd:
    break;
  }
  Editor.AddNewField(dialog.Values(), position);
}

void TFrFixTable::DeleteField()
{
  const QString name = selectedFieldName();
  if (!Editor.IsOpen() || !Editor.HasColumns() || name.isEmpty())
    return;
  TFixTFieldValues v;
  // Read for the caption in the question, as users know a column by that and not by its field
  // name.
  Editor.FieldValues(name, v);
  if (MessageDlgQor(QStringLiteral("Сигурни ли сте, че желаете да изтриете полето \"%1\"").arg(v.Caption),
                    mtConfirmation, mbYes | mbNo, 0, mbNo, mrYes) != mrYes)
    return;
  Editor.DeleteField(name);
}

void TFrFixTable::FieldSettings()
{
  const QString name = selectedFieldName();
  TFixTFieldValues v;
  // The chain stops at the first failure, so FieldValues is asked just for a named column of an
  // open table, and v is filled once the test has passed.
  if (!Editor.IsOpen() || !Editor.HasColumns() || name.isEmpty() || !Editor.FieldValues(name, v))
    return;
  TFixTField dialog(this, false);
  dialog.SetValues(v);
  if (dialog.exec() != QDialog::Accepted)
    return;
  Editor.ChangeField(name, dialog.Values());
}
