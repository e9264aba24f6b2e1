/*
 * Shows a report's fixed table in an editor tab and turns its buttons, menus and keys into calls
 * on the editing copy. The grid displays the cells of that copy directly, and saving commands can
 * replace them, so shape changes run through command(), which unbinds the grid, makes the change,
 * shows an error and binds the grid again. ReloadFixedTable brings in a report and Leave saves it;
 * edited cells, new tables and appended rows wait in memory until Leave or a command that saves.
 * Page wraps the tab for its host and copes with Qt deleting it first.
 */
#include "FixedTablesPage.h"

#include "DataSetField.h"
#include "DoublememTable.h"
#include "FindFirstNextAdv.h"
#include "FixedTable.h"
#include "FixedTableDialogs.h"
#include "GlobalUMessages.h"
#include "LegacyQorDBGrid.h"
#include "MemDataSet.h"
#include "ObjRefU.h"
#include "QorDialogs.h"
#include "ReportCallContext.h"
#include "ReportResultRoad.h"
#include "SqlDataSet.h"
#include "UdmM.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace Internal::FixedTablesPageImpl {

const QString IniFilter = QStringLiteral("Ini Files (*.ini)|*.ini|All Files (*.*)|*.*");

// A filter written as "Name|patterns|Name|patterns" in the dialog's form.
QStringList nameFilters(const QString& filter)
{
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  // The patterns in the name's own brackets are what Qt reads, so the names at even positions are
  // enough: IniFilter yields "Ini Files (*.ini)" and "All Files (*.*)".
  for (int i = 0; i + 1 < parts.size(); i += 2)
    filters << parts.at(i);
  return filters;
}

// The tab is a child of parent, which may destroy it before the page goes; the QPointer is then
// null, Widget() returns null and the other calls do nothing or answer false.
class Page : public TFixedTablesPage {
public:
  Page(TDmM& dm, QWidget* parent) : dm_(dm), tab_(new TFixedTablesTab(&dm, parent)) {}
  ~Page() override { delete tab_.data(); }
  QWidget* Widget() override { return tab_; }
  void SetReport(int reportNumber) override
  {
    if (!tab_)
      return;
    // Another report becoming current while the tab is shown: what was
    // changed in the table of the report still there is kept, as leaving
    // the tab keeps it.
    const int current = tab_->Editing().ReportNumber();
    // A report that no longer has a row gives a Null lookup, and its table is not written to a
    // file again.
    if (current > 0 && current != reportNumber && dm_.spr() && dm_.spr()->active() &&
        !dm_.spr()->lookup(QStringLiteral("Spr"), {current}, QStringLiteral("Spr")).isNull())
      tab_->Leave();
    tab_->ReloadFixedTable(reportNumber);
  }
  void Leave() override
  {
    if (tab_)
      tab_->Leave();
  }
  bool Active() const override { return tab_ && tab_->CBFixedTableActive->isChecked(); }

private:
  TDmM& dm_;
  QPointer<TFixedTablesTab> tab_;
};

} // namespace Internal::FixedTablesPageImpl

using namespace Internal::FixedTablesPageImpl;

// Returns an empty string when nothing was chosen, which the callers here take as a cancel. A
// queued scripted answer replaces the dialog: it is taken by the title, and a result other than
// mrOk counts as cancelled.
QString ChooseReportFile(QWidget* owner, bool save, const QString& title, const QString& filter, const QString& folder,
                         const QString& defaultSuffix)
{
  if (ScriptedAnswers::hasAnswer()) {
    QString chosen;
    if (ScriptedAnswers::takeFor(title, &chosen) != mrOk)
      return {};
    return chosen;
  }
  std::unique_ptr<QFileDialog> dialog;
  if (save)
    dialog = std::make_unique<TQorSaveDialog>(owner);
  else
    dialog = std::make_unique<TQorOpenDialog>(owner);
  dialog->setWindowTitle(title);
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog->setNameFilters(nameFilters(filter));
  dialog->setDefaultSuffix(defaultSuffix);
  if (!folder.isEmpty() && QFileInfo(folder).isDir())
    dialog->setDirectory(folder);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
    return {};
  return dialog->selectedFiles().constFirst();
}

TFixedTablesTab::TFixedTablesTab(TDmM* dm, QWidget* parent) : QWidget(parent), dm_(dm)
{
  setObjectName(QStringLiteral("TabSheet9"));
  auto* tools = new QToolBar(this);
  auto tool = [this, tools](const char* name, const QString& hint, const QString& text,
                            void (TFixedTablesTab::*handler)()) {
    auto* b = new QToolButton(tools);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setText(text);
    tools->addWidget(b);
    connect(b, &QToolButton::clicked, this, handler);
    return b;
  };
  ToolButton1 = tool("ToolButton1", QStringLiteral("Нова таблица"), QStringLiteral("Нова"), &TFixedTablesTab::ToolButton1Click);
  ToolBtn1 = tool("ToolBtn1", QStringLiteral("Зареди от фаил"), QStringLiteral("Зареди"), &TFixedTablesTab::ToolBtn1Click);
  ToolBtn2 = tool("ToolBtn2", QStringLiteral("Съхрани във файл"), QStringLiteral("Съхрани"), &TFixedTablesTab::ToolBtn2Click);
  tools->addSeparator();
  ToolBtn3 = tool("ToolBtn3", QStringLiteral("Добави колона"), QStringLiteral("+ Колона"), &TFixedTablesTab::ToolBtn3Click);
  ToolBtn4 = tool("ToolBtn4", QStringLiteral("Добави ред"), QStringLiteral("+ Ред"), &TFixedTablesTab::ToolBtn4Click);
  ToolBtn5 = tool("ToolBtn5", QStringLiteral("Изтрий колона"), QStringLiteral("− Колона"), &TFixedTablesTab::ToolBtn5Click);
  ToolBtn6 = tool("ToolBtn6", QStringLiteral("Изтрий ред"), QStringLiteral("− Ред"), &TFixedTablesTab::ToolBtn6Click);
  ToolBtn7 = tool("ToolBtn7", QStringLiteral("Изтриване на цялата таблица"), QStringLiteral("Изтрий всичко"),
                  &TFixedTablesTab::ToolBtn7Click);
  ToolBtn8 = tool("ToolBtn8", QStringLiteral("Промяна характеристиките на полето"), QStringLiteral("Колона..."),
                  &TFixedTablesTab::ToolBtn8Click);
  tools->addSeparator();
  ToolButton14 = tool("ToolButton14", QStringLiteral("Списък на обекти"), QStringLiteral("Обекти"),
                      &TFixedTablesTab::ToolButton14Click);
  CBFixedTableActive = new QCheckBox(QStringLiteral("  Активна"), this);
  CBFixedTableActive->setObjectName(QStringLiteral("CBFixedTableActive"));
  CBFixedTableActive->setChecked(true);
  CBModify = new QCheckBox(QStringLiteral("Редакция на таблицата"), this);
  CBModify->setObjectName(QStringLiteral("CBModify"));
  FixedTableGrid = new Legacy::TQorDBGrid(this);
  FixedTableGrid->setObjectName(QStringLiteral("FixedTableGrid"));
  FindBar = new Legacy::TFindFirstNextAdv(this);
  FindBar->SetDbGrid(FixedTableGrid);

  // These entries call the toolbar's handlers and stay enabled when the buttons are disabled, so
  // the handlers test for columns or rows themselves.
  PMCRInsert = new QMenu(this);
  PMCRInsert->addAction(QStringLiteral("Добави колона"), this, &TFixedTablesTab::ToolBtn3Click)->setObjectName(QStringLiteral("N6"));
  PMCRInsert->addAction(QStringLiteral("Добави ред"), this, &TFixedTablesTab::ToolBtn4Click)->setObjectName(QStringLiteral("N7"));
  PMCRInsert->addAction(QStringLiteral("Изтрий колона"), this, &TFixedTablesTab::ToolBtn5Click)->setObjectName(QStringLiteral("N9"));
  PMCRInsert->addAction(QStringLiteral("Изтрий ред"), this, &TFixedTablesTab::ToolBtn6Click)->setObjectName(QStringLiteral("N10"));
  FixedTableGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area the position is given in viewport coordinates, hence the mapping through
  // viewport().
  connect(FixedTableGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PMCRInsert->popup(FixedTableGrid->viewport()->mapToGlobal(at)); });
  PopMenuColumn = new QMenu(this);
  QHeaderView* header = FixedTableGrid->horizontalHeader();
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu is filled anew on each request because its action carries the column clicked. The
  // column is captured by value, as popup() returns at once and the action runs later. A click
  // beyond the last column gives -1 and opens nothing.
  connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& at) {
    const int column = header->logicalIndexAt(at);
    if (column < 0)
      return;
    PopMenuColumn->clear();
    PopMenuColumn->addAction(QStringLiteral("Характеристики на полето"), this, [this, column] { EditColumn(column); })
        ->setObjectName(QStringLiteral("EditFieldsProp"));
    PopMenuColumn->popup(FixedTableGrid->horizontalHeader()->mapToGlobal(at));
  });
  connect(FixedTableGrid, &Legacy::TQorDBGrid::EditButtonClick, this, &TFixedTablesTab::EditCell);
  connect(FixedTableGrid, &QAbstractItemView::doubleClicked, this, &TFixedTablesTab::EditCell);
  // The filter sees key presses before the grid, which would otherwise handle Enter and Delete
  // itself.
  FixedTableGrid->installEventFilter(this);
  // clicked comes from the user's action, not from setChecked(), so the code can set the box from
  // the table, or clear it for a test run, without changing the table's flag.
  connect(CBFixedTableActive, &QCheckBox::clicked, this, [this](bool on) { editing_.SetActive(on); });
  connect(CBModify, &QCheckBox::clicked, this, [this](bool on) {
    editing_.SetModify(on);
    bindGrid();
    if (on)
      MessageDlgQor(QStringLiteral("Директната редакция на таблицата може да доведе до потребителски грешки!"),
                    mtInformation, mbOK, 0);
  });

  auto* top = new QHBoxLayout;
  top->addWidget(tools);
  top->addWidget(CBFixedTableActive);
  top->addWidget(FindBar, 1);
  top->addWidget(CBModify);
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->addLayout(top);
  main->addWidget(FixedTableGrid, 1);
  bindGrid();
}

// The grid is a child widget and is destroyed after the members, editing_ among them; it must let
// go of the cells while they still exist.
TFixedTablesTab::~TFixedTablesTab() { FixedTableGrid->SetDataSet(nullptr); }

void TFixedTablesTab::bindGrid()
{
  FixedTableGrid->SetDataSet(nullptr);
  if (!editing_.HasColumns()) {
    EnableFixedTableTools(false);
    return;
  }
  TDoublememTable& cells = editing_.Cells();
  FixedTableGrid->SetDataSet(&cells);
  for (int i = 0; i < cells.fieldCount(); ++i)
    FixedTableGrid->SetEllipsisButton(cells.field(i)->fieldName());
  FixedTableGrid->SetReadOnly(!editing_.Modify());
  // Double click is left out of the triggers because it opens the cell editor.
  if (editing_.Modify())
    FixedTableGrid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  EnableFixedTableTools(true);
}

void TFixedTablesTab::EnableFixedTableTools(bool on)
{
  // Creating, loading and the object list stay available, as they need no existing columns.
  for (QToolButton* b : {ToolBtn2, ToolBtn3, ToolBtn4, ToolBtn5, ToolBtn6, ToolBtn7, ToolBtn8})
    b->setEnabled(on);
}

void TFixedTablesTab::ReloadFixedTable(int reportNumber)
{
  // Unbound before Reload destroys the cells on display. The cached description belongs to the
  // earlier report and is dropped with them.
  FixedTableGrid->SetDataSet(nullptr);
  description_.reset();
  editing_.Reload(reportNumber);
  editing_.SetModify(CBModify->isChecked());
  CBFixedTableActive->setChecked(editing_.Active());
  bindGrid();
}

// Runs a change that may replace the cell table. After an exception the active box and the grid
// are still set from whatever state editing_ is then in. Callers read the selected column
// beforehand, since an unbound grid has no field to name.
void TFixedTablesTab::command(const std::function<void()>& change)
{
  FixedTableGrid->SetDataSet(nullptr);
  try {
    change();
  } catch (const std::exception& e) {
    ShowEditorError(e);
  }
  CBFixedTableActive->setChecked(editing_.Active());
  bindGrid();
}

// An error is shown here and not passed on; SetReport goes on to load the next report after it.
void TFixedTablesTab::Leave()
{
  try {
    if (editing_.HasColumns() && editing_.Cells().active())
      editing_.Cells().checkBrowseMode();
    editing_.SaveIfAny();
  } catch (const std::exception& e) {
    ShowEditorError(e);
  }
}

// Returns -1 without columns and 0 when no column is selected, so an insertion then works from the
// first column.
int TFixedTablesTab::CurrentColumn() const
{
  const Field* field = FixedTableGrid->SelectedField();
  if (!field || !editing_.HasColumns())
    return editing_.HasColumns() ? 0 : -1;
  for (int i = 0; i < editing_.Cells().fieldCount(); ++i)
    if (editing_.Cells().field(i) == field)
      return i;
  return 0;
}

void TFixedTablesTab::ToolButton1Click()
{
  if (editing_.HasColumns() &&
      MessageDlgQor(QStringLiteral("Сигурни ли сте че искате да изтриете съществуващата\rфиксирана таблица?"),
                    mtConfirmation, mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return;
  TNewTable dialog(this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  const int columns = dialog.ColumnCount->value();
  const int rows = dialog.RowCount->value();
  // NewTable does not save, so the file keeps the former table until the tab is left or another
  // command saves.
  command([&] { editing_.NewTable(columns, rows); });
}

void TFixedTablesTab::ToolBtn1Click()
{
  if (editing_.HasColumns() &&
      MessageDlgQor(QStringLiteral("Сигурни ли сте че искате да изтриете съществуващата таблица?"), mtConfirmation,
                    mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return;
  const QString file = ChooseReportFile(this, false, QStringLiteral("Зареждане на фиксирана таблица и обектите към нея"),
                                        IniFilter, CallContext().DefinitionsFolder, QStringLiteral("ini"));
  if (file.isEmpty())
    return;
  bool loaded = false;
  // loaded stays false when the file is refused and also when loading throws; in the second case
  // the message follows the error already shown.
  command([&] { loaded = editing_.LoadFromFile(file); });
  if (!loaded)
    MessageDlgQor(QStringLiteral("Файлът \"%1\" не е подходящ за поглъщане!").arg(QDir::toNativeSeparators(file)),
                  mtError, mbOK, 0);
}

void TFixedTablesTab::ToolBtn2Click()
{
  const QString file = ChooseReportFile(this, true, QStringLiteral("Запис на фиксирана таблица и обектите към нея"),
                                        IniFilter, CallContext().DefinitionsFolder, QStringLiteral("ini"));
  if (file.isEmpty())
    return;
  try {
    // A row still being edited is finished first so that the file gets its values.
    if (editing_.Cells().active())
      editing_.Cells().checkBrowseMode();
    editing_.SaveToFile(file);
  } catch (const std::exception& e) {
    ShowEditorError(e);
  }
}

void TFixedTablesTab::ToolBtn3Click()
{
  if (!editing_.HasColumns())
    return;
  TPosChoose dialog(this);
  dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(" за колона"));
  dialog.SetItems({QStringLiteral("Преди текуща колона"), QStringLiteral("След текуща колона"),
                   QStringLiteral("В края на таблицата")});
  if (dialog.exec() != QDialog::Accepted)
    return;
  const int choice = dialog.ItemIndex();
  // InsertColumn counts from 1: with the second column selected current is 2, and "before" puts
  // the new column at index 1, "after" at index 2.
  const int current = CurrentColumn() + 1;
  command([&] {
    if (choice == 2)
      editing_.AppendColumn();
    else
      editing_.InsertColumn(current, choice == 0);
  });
}

void TFixedTablesTab::ToolBtn4Click()
{
  if (!editing_.HasColumns())
    return;
  TPosChoose dialog(this);
  dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(" за ред"));
  dialog.SetItems({QStringLiteral("Преди текущия ред"), QStringLiteral("След текущия ред"),
                   QStringLiteral("В края на таблицата")});
  if (dialog.exec() != QDialog::Accepted)
    return;
  const int choice = dialog.ItemIndex();
  command([&] {
    if (choice == 2)
      editing_.AppendRow();
    else
      editing_.InsertRow(choice == 0);
  });
}

void TFixedTablesTab::ToolBtn5Click()
{
  if (!editing_.HasColumns() ||
      MessageDlgQor(QStringLiteral("Сигурни ли сте че искате да изтриете тази колона?"), mtConfirmation, mbYes | mbNo,
                    0, mbNo, mrNone) != mrYes)
    return;
  // Read before command() unbinds the grid. Deleting the only column removes the table, after
  // which bindGrid() disables the tools.
  const int column = CurrentColumn();
  command([&] { editing_.DeleteColumn(column); });
}

void TFixedTablesTab::ToolBtn6Click()
{
  // RowCount() is 0 for a closed table too; past this test DeleteRow() has a row to delete, so its
  // result is ignored.
  if (editing_.RowCount() == 0) {
    MessageDlgQor(QStringLiteral("Таблицата не съдържа редове!"), mtInformation, mbOK, 0);
    return;
  }
  if (MessageDlgQor(QStringLiteral("Сигурни ли сте че искате да изтриете този ред?"), mtConfirmation, mbYes | mbNo,
                    0, mbNo, mrNone) != mrYes)
    return;
  command([&] { editing_.DeleteRow(); });
}

void TFixedTablesTab::ToolBtn7Click()
{
  if (MessageDlgQor(QStringLiteral("Сигурни ли сте че искате да изтриете цялата таблица?"), mtConfirmation,
                    mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return;
  command([&] { editing_.DeleteAll(); });
}

void TFixedTablesTab::ToolBtn8Click() { EditColumn(CurrentColumn()); }

void TFixedTablesTab::EditColumn(int index)
{
  if (index < 0 || index >= editing_.Cells().fieldCount())
    return;
  // The dialog writes straight into the live field, whether Modify is on or not. The grid is
  // merely repainted, and the file gets the change with the next save.
  TColumnProp dialog(this, editing_.Cells().field(index));
  dialog.exec();
  FixedTableGrid->viewport()->update();
}

// Loaded on first need and kept until ReloadFixedTable drops it. After a failure the pointer stays
// null, so the caller gets null and the next call tries again.
const TSprDescription* TFixedTablesTab::reportDescription()
{
  if (!description_ && dm_ && editing_.ReportNumber() > 0) {
    try {
      description_ = LoadReportDescription(*dm_, editing_.ReportNumber());
    } catch (const std::exception& e) {
      ShowEditorError(e);
    }
  }
  return description_.get();
}

// The callbacks are handed to the editor for later use; runReport captures this, so the context
// must not outlive the tab.
TObjectEditContext TFixedTablesTab::ObjectContext()
{
  TObjectEditContext context;
  context.description = reportDescription();
  context.runReport = [this]() -> DataSet* {
    DataSet* source = CallContext().SourceDataSet;
    if (!dm_ || !source || editing_.ReportNumber() <= 0)
      return nullptr;
    // The report runs once without its fixed table: the objects are
    // computed over its own rows.
    const bool active = CBFixedTableActive->isChecked();
    // Page::Active() reads this box, so it answers false during the run; both ways out put the
    // former state back.
    CBFixedTableActive->setChecked(false);
    try {
      // A fresh description, not the cached one, because its fixed table is switched off. The
      // returned table comes from run_, which the next run replaces, so it must not be kept beyond
      // that.
      run_ = LoadReportDescription(*dm_, editing_.ReportNumber());
      run_->FixedTable.Active = false;
      TestRunReport(*run_, *source);
    } catch (const std::exception& e) {
      CBFixedTableActive->setChecked(active);
      ShowEditorError(e);
      return nullptr;
    }
    CBFixedTableActive->setChecked(active);
    return run_->ResultTable();
  };
  context.distinctValues = [](const QString& fieldName) -> std::unique_ptr<MemDataSet> {
    DataSet* source = CallContext().SourceDataSet;
    const Field* field = source && source->active() ? source->findField(fieldName) : nullptr;
    if (!field)
      return nullptr;
    return DistinctValueList(*source, *field);
  };
  return context;
}

void TFixedTablesTab::EditCell()
{
  if (!editing_.HasColumns() || editing_.RowCount() == 0)
    return;
  const int column = CurrentColumn();
  if (column < 0)
    return;
  TDoublememTable& cells = editing_.Cells();
  cells.checkBrowseMode();
  const Field* field = cells.field(column);
  // A hidden text column has tag -1, so the sign is dropped before comparing.
  const bool textColumn = std::abs(field->tag) == 1;
  TMemoEd editor(this, textColumn, true, field->asString(), &editing_.Table().Objects(), ObjectContext());
  editor.setWindowTitle(QStringLiteral("Редакция на клетка от фиксирана таблица"));
  if (editor.exec() != QDialog::Accepted)
    return;
  try {
    editing_.SetCell(column, editor.ValueEdit->text());
  } catch (const std::exception& e) {
    ShowEditorError(e);
  }
}

void TFixedTablesTab::ToolButton14Click()
{
  // Opened without a cell: the text is empty and the result is ignored, as the editor is here for
  // the table's object list passed to it.
  TMemoEd editor(this, false, false, QString(), &editing_.Table().Objects(), ObjectContext());
  editor.exec();
}

bool TFixedTablesTab::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == FixedTableGrid && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
      EditCell();
      return true;
    }
    // With Modify on, Delete goes through to the grid; otherwise it empties the current cell, and
    // ClearCell ignores an index of -1.
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && !CBModify->isChecked()) {
      editing_.ClearCell(CurrentColumn());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

std::unique_ptr<TFixedTablesPage> MakeFixedTablesPage(TDmM& dm, QWidget* parent)
{
  // dm is kept by reference and must outlive the page.
  return std::make_unique<Page>(dm, parent);
}
