/*
 * Lets the user edit a filter as a grid of condition cells and turns the grid into SQL text and
 * XML. The cells live in an in-memory data set; readRows copies them to Filter.Rows, from which
 * Filter produces both outputs. Posting or deleting a row refreshes the SQL while automatic code
 * is on; otherwise the user writes the SQL by hand. The columns have to be built before the XML is
 * loaded, because stored cells are matched to them by field name. While loading_ is set, the
 * change handlers stay quiet.
 */
#include "CondFilterFormU.h"

#include "CondFilterEditU.h"
#include "DataSource.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "QorDBGrid.h"
#include "QorException.h"
#include "ShellDialogButtonsU.h"
#include "StoreForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

namespace Internal::CondFilterFormUImpl {

// The distinct texts of a field over the source's rows, sorted.
QStringList distinctTexts(const DataSet* source, const Field* field)
{
  // The set both sorts and removes duplicates. The order is that of text, so "10" comes before
  // "9"; null values are left out.
  std::set<QString> seen;
  for (int r = 0; r < source->recordCount(); ++r) {
    const QVariant v = source->valueAt(r, field);
    if (!v.isNull())
      seen.insert(source->displayTextAt(r, field));
  }
  return QStringList(seen.begin(), seen.end());
}

} // namespace Internal::CondFilterFormUImpl

TCondFilterForm::TCondFilterForm(QWidget* owner)
    : QDialog(owner), Dialect(PackAdoConnection), InMemConditions(std::make_unique<MemDataSet>())
{
  setWindowTitle(QStringLiteral("Условия"));
  auto* top = new QVBoxLayout(this);
  splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("Splitter1"));
  dsConditions = new DataSource(InMemConditions.get(), this);
  grdConditions = new TQorDBGrid(splitter);
  grdConditions->setObjectName(QStringLiteral("grdConditions"));
  grdConditions->SetDataSource(dsConditions);
  auto* lower = new QWidget(splitter);
  auto* lowerLayout = new QVBoxLayout(lower);
  lowerLayout->setContentsMargins(0, 0, 0, 0);
  chAutoCode = new QCheckBox(QStringLiteral("Автоматично генериране на кода за условия"), lower);
  // Set before the toggled signal is connected, so autoCodeToggled does not run for it.
  chAutoCode->setChecked(true);
  memCode = new QPlainTextEdit(lower);
  memCode->setReadOnly(true);
  lowerLayout->addWidget(chAutoCode);
  lowerLayout->addWidget(memCode);
  splitter->addWidget(grdConditions);
  splitter->addWidget(lower);
  top->addWidget(splitter, 1);
  AddDialogButtons(this, top, this, QStringLiteral("Избор"), QStringLiteral("Отказ"), btnOK, btnCancel);
  resize(700, 450);

  Store = new TStoreForm(this);
  Store->SaveOptions = TSaveOptions{soForm, soSplitters, soQorDBGrids};

  // The push button of a cell's editor opens the condition dialog.
  grdConditions->StateHooks.editorChoiceButtons = [](bool& dropDown, bool& push) {
    dropDown = false;
    push = true;
  };
  grdConditions->StateHooks.editorPush = [this] {
    if (const Field* f = grdConditions->SelectedField())
      EditCell(f->index());
  };
  InMemConditions->events.beforePost = [this](DataSet& ds) {
    // A cell typed by hand must follow one of the condition forms, with
    // values of the column's kind and references to fields of the grid. A
    // stored cell that does not is shown with the same message and kept, so
    // that the user can mend it (it makes no condition until then).
    for (int i = 0; i < ds.fieldCount(); ++i) {
      // Field i belongs to Filter's column i, because FillInMemConditions adds one field per
      // column in the same order. An empty cell is no condition and is not checked.
      const QString text = ds.field(i)->asString();
      const QString error = text.isEmpty() ? QString() : Filter.CellError(i, text);
      if (!error.isEmpty()) {
        MessageDlgQor(error, mtWarning, mbOK, 0);
        if (!loading_)
          throw EAbortQor();
      }
    }
  };
  InMemConditions->events.afterPost = [this](DataSet&) { rowsChanged(); };
  InMemConditions->events.afterDelete = [this](DataSet&) { rowsChanged(); };
  connect(chAutoCode, &QCheckBox::toggled, this, &TCondFilterForm::autoCodeToggled);
  // Generated code is written while the memo is read-only, so only the user's own typing counts as
  // a change here.
  connect(memCode, &QPlainTextEdit::textChanged, this, [this] {
    if (!memCode->isReadOnly() && !loading_)
      Modified = true;
  });
}

TCondFilterForm::~TCondFilterForm()
{
  // The data set is a member and is destroyed before the child widgets, which the base class
  // deletes. The callbacks that use this form and the grid's link to the data set are therefore
  // cut first.
  InMemConditions->events.beforePost = nullptr;
  InMemConditions->events.afterPost = nullptr;
  InMemConditions->events.afterDelete = nullptr;
  grdConditions->SetDataSource(nullptr);
}

void TCondFilterForm::SetVariables(DataSet* source) { Source = source; }

void TCondFilterForm::FillInMemConditions()
{
  InMemConditions->close();
  InMemConditions->clearFields();
  // Blob fields get no column, so an index here can differ from the field's index in Source;
  // EditCell looks the source field up by name for that reason.
  Filter.SetColumns(Source);
  for (const TCondColumn& c : Filter.Columns) {
    Field* f = InMemConditions->addField(c.name, FieldType::WideString, 100);
    f->setDisplayLabel(c.label);
    f->setDisplayWidth(40);
  }
  InMemConditions->open();
}

// Rebuilds Filter.Rows from the grid, one text per column; a null cell becomes an empty text,
// which Filter skips.
void TCondFilterForm::readRows()
{
  Filter.Rows.clear();
  for (int r = 0; r < InMemConditions->recordCount(); ++r) {
    QStringList row;
    for (int i = 0; i < InMemConditions->fieldCount(); ++i)
      row << InMemConditions->valueAt(r, InMemConditions->field(i)).toString();
    Filter.Rows.append(row);
  }
}

// Cells of a row are joined by AND and rows by OR. Two rows with ">(10)" and "=(3)" in a numeric
// column Qty give "((Qty > 10)) OR" and, on the next line, "((Qty = 3))", apart from the quoting
// of the name.
QString TCondFilterForm::GenerateSQLCode()
{
  readRows();
  return Filter.GenerateSQLCode(Dialect);
}

void TCondFilterForm::rowsChanged()
{
  if (loading_)
    return;
  Modified = true;
  if (chAutoCode->isChecked())
    memCode->setPlainText(GenerateSQLCode());
}

void TCondFilterForm::autoCodeToggled(bool on)
{
  if (loading_)
    return;
  Modified = true;
  memCode->setReadOnly(on);
  // Switching off keeps the generated text as a start for manual editing; with an empty memo there
  // is nothing to ask about.
  if (!on || memCode->toPlainText().isEmpty())
    return;
  if (MessageDlgQor(QStringLiteral("Включването на Автоматичен код ще замени досегашния код! Желаете ли да продължите"),
                    mtConfirmation, mbYes | mbNo, 0, mbNo, mrNo) != mrYes) {
    // Unchecking the box would otherwise call this method again. As the signal is blocked, the
    // memo is made editable here.
    const QSignalBlocker block(chAutoCode);
    chAutoCode->setChecked(false);
    memCode->setReadOnly(false);
    return;
  }
  memCode->setPlainText(GenerateSQLCode());
}

void TCondFilterForm::LoadFromXML(const QString& xml)
{
  // Filter appends the rows it reads and returns at once on an empty document, so old content has
  // to be cleared first.
  Filter.Rows.clear();
  Filter.Code.clear();
  Filter.LoadFromXML(xml, Dialect);
  // Has to be set before the first post: rowsChanged could otherwise reach readRows, which clears
  // Filter.Rows while the loop below walks it. It also keeps the check box from asking about
  // replacing the code.
  loading_ = true;
  chAutoCode->setChecked(Filter.AutoCode);
  memCode->setReadOnly(Filter.AutoCode);
  for (const QStringList& row : Filter.Rows) {
    InMemConditions->append();
    for (int i = 0; i < row.size() && i < InMemConditions->fieldCount(); ++i)
      if (!row.at(i).isEmpty())
        InMemConditions->field(i)->setAsString(row.at(i));
    InMemConditions->post();
  }
  // With automatic code this is text Filter has just generated from the rows, otherwise the stored
  // lines. Still under loading_, so it does not count as a user's change.
  memCode->setPlainText(Filter.Code);
  loading_ = false;
}

// The result is empty when there are no rows and the code is blank.
QString TCondFilterForm::GenerateXML()
{
  readRows();
  Filter.AutoCode = chAutoCode->isChecked();
  Filter.Code = memCode->toPlainText();
  return Filter.GenerateXML();
}

void TCondFilterForm::EditCell(int column)
{
  if (column < 0 || column >= InMemConditions->fieldCount())
    return;
  Field* cell = InMemConditions->field(column);
  QStringList constants;
  if (Source)
    if (const Field* sourceField = Source->findField(cell->fieldName()))
      constants = Internal::CondFilterFormUImpl::distinctTexts(Source, sourceField);
  // The dialog offers labels because cells refer to fields by label; Filter converts them to field
  // names when it writes the XML.
  QStringList labels;
  for (const TCondColumn& c : Filter.Columns)
    labels << c.label;
  TCondFilterEdit dialog(this, constants, labels);
  const QString text = InMemConditions->isEmpty() ? QString() : cell->asString();
  if (!text.isEmpty())
    dialog.GetCondition(text);
  if (dialog.exec() != QDialog::Accepted)
    return;
  const DataSetState state = InMemConditions->state();
  // With no edit in progress, the change is made and posted here, in a new row if the grid is
  // empty. During an edit only the cell is set, and the row is posted later with the rest of the
  // user's input.
  if (state == DataSetState::Browse) {
    if (InMemConditions->isEmpty())
      InMemConditions->append();
    else
      InMemConditions->edit();
    cell->setAsString(dialog.SetCondition());
    InMemConditions->post();
  } else {
    cell->setAsString(dialog.SetCondition());
  }
}

void TCondFilterForm::done(int result)
{
  if (result != QDialog::Accepted && Modified) {
    const int answer =
        MessageDlgQor(QStringLiteral("Има направени промени! Желаете ли да запазите направените промени?"),
                      mtConfirmation, mbYes | mbNo | mbCancel, 0, mrNo);
    // Returning without calling the base method keeps the window open.
    if (answer == mrCancel)
      return;
    if (answer == mrYes)
      result = QDialog::Accepted;
  }
  // Runs after the question, so that answering yes also posts a row still being edited. If
  // beforePost refuses a cell, the window stays open for the user to mend it.
  if (result == QDialog::Accepted && InMemConditions->state() != DataSetState::Browse) {
    try {
      InMemConditions->post();
    } catch (const EAbortQor&) {
      return;
    }
  }
  QDialog::done(result);
}

bool ShowConditionFilter(int tag, DataSet* dataSet, QString& xml)
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TCondFilterForm form(QApplication::activeWindow());
  form.Store->AddTag1 = tag;
  form.SetVariables(dataSet);
  try {
    form.FillInMemConditions();
    form.LoadFromXML(xml);
  } catch (...) {
    // Override cursors are stacked, so the wait cursor has to be taken off on failure too.
    QApplication::restoreOverrideCursor();
    throw;
  }
  form.Store->Load(OperatorID);
  QApplication::restoreOverrideCursor();
  form.Modified = false;
  const bool ok = form.exec() == QDialog::Accepted;
  if (ok)
    xml = form.GenerateXML();
  // The window's state is saved after a cancel as well; only xml depends on the answer.
  form.Store->Save(OperatorID);
  return ok;
}
