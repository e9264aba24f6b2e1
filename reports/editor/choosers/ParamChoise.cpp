/*
 * Prompts the operator for report parameters. ShowParamChoise turns each prompt row into a line of
 * a scrollable window and attaches the chooser that fits its kind: a set dialog, a one-column
 * table in memory, or nothing, which stands for a date. A line's button runs that chooser modally,
 * and an accepted result replaces the text of the line's edit. The edits hold the working values;
 * they are copied back to the caller's rows by index after the window is accepted, so lines and
 * rows must keep the same order.
 */
#include "ParamChoise.h"

#include "DataSetTableModel.h"
#include "DataSource.h"
#include "FindFirstNext.h"
#include "QorDBGrid.h"
#include "QorDBNavigator.h"
#include "QorDialogs.h"
#include "UStatusBarSec.h"
#include "DateFormU.h"
#include "GlobalUClock.h"
#include "LegacyStoreForm.h"
#include "ReportCallContext.h"
#include "MemDataSet.h"
#include "SetChoise.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// On cancel value stays as it was, so a caller can pass its current date and ignore a false
// result. An invalid value makes the form open at the current time instead.
bool ChooseDate(QWidget* owner, QDateTime& value)
{
  TDateForm form(owner);
  form.setWindowTitle(QStringLiteral("Избор на дата"));
  form.btnOK->setText(QStringLiteral("Ok"));
  form.btnCancel->setText(QStringLiteral("Отказ"));
  form.SetDate(value.isValid() ? value : WallClockOf(QorNow()));
  if (form.exec() != QDialog::Accepted)
    return false;
  value = WallClockDateTime(form.GetDate().date());
  return true;
}

// ---- Tchst

Tchst::Tchst(QWidget* owner, DataSet* values)
    : QDialog(owner), values_(values), source_(std::make_unique<DataSource>(values))
{
  setObjectName(QStringLiteral("chst"));
  setWindowTitle(QStringLiteral("Избор на стойност"));
  Grid = new TQorDBGrid(this);
  Grid->setObjectName(QStringLiteral("QorDBGrid1"));
  Grid->SetReadOnly(true);
  Grid->SetDataSource(source_.get());
  FindBar = new TFindFirstNext(this);
  FindBar->setObjectName(QStringLiteral("FindFirstNext1"));
  FindBar->SetDbGrid(Grid);
  Navigator = new TQorDBNavigator(this);
  Navigator->setObjectName(QStringLiteral("DBNavigator1"));
  Navigator->SetVisibleButtons(TQorDBNavigator::BrowseButtons);
  Navigator->SetDataSource(source_.get());
  StatusBar = new TUStatusBarSec(this);
  StatusBar->setObjectName(QStringLiteral("UStatusBarSec1"));
  StatusBar->SetDataSource(source_.get());
  btnOk = new QPushButton(QStringLiteral("Ok"), this);
  btnOk->setToolTip(QStringLiteral("Избор"));
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(btnOk);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Grid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
  auto* confirm = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
  connect(confirm, &QShortcut::activated, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* top = new QHBoxLayout;
  top->addWidget(Navigator);
  top->addWidget(FindBar, 1);
  auto* main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addWidget(Grid, 1);
  main->addLayout(buttons);
  main->addWidget(StatusBar);
  // ChosenText reads the current record, so the cursor is put on the first one: OK without moving
  // in the grid returns the first value. Reopening the chooser over the same table starts there
  // again, not at the earlier choice.
  if (values_ && values_->active() && !values_->isEmpty())
    values_->first();
  resize(380, 440);
}

// source_ is a member and is destroyed before the QDialog base deletes the child widgets, so
// without these calls they would still point at a freed source.
Tchst::~Tchst()
{
  // The bar, the navigator and the grid let go of the data source before it goes.
  StatusBar->SetDataSource(nullptr);
  Navigator->SetDataSource(nullptr);
  Grid->SetDataSource(nullptr);
}

// Reads the data set's cursor at the time of the call, so call it after exec() and before the
// cursor moves. A closed table, a table without fields and a null first field also give an empty
// text.
QString Tchst::ChosenText() const
{
  if (result() != QDialog::Accepted || !values_ || !values_->active() || values_->isEmpty() ||
      values_->fieldCount() == 0)
    return QString();
  const Field* first = values_->field(0);
  return first->isNull() ? QString() : first->asString();
}

// ---- TParamChoise

struct TParamChoise::Row {
  QLabel* caption = nullptr;
  QLineEdit* edit = nullptr;
  QToolButton* button = nullptr;
  QFrame* line = nullptr;
  std::unique_ptr<MemDataSet> values;
  // Not owned by the row: AddItem makes it a child of the window, which deletes it. Choose tests
  // this pointer first, then values; both null means a date row.
  TSetChoise* set = nullptr;
};

TParamChoise::TParamChoise(QWidget* owner) : QDialog(owner)
{
  setObjectName(QStringLiteral("ParamChoise"));
  setWindowTitle(QStringLiteral("Избор на параметри"));
  StoreForm1 = new Legacy::TStoreForm(this);
  StoreForm1->SaveOptions = 1u << Legacy::soForm;
  box_ = new QScrollArea(this);
  box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box_->verticalScrollBar()->setSingleStep(25);
  inner_ = new QWidget;
  // The area takes ownership of inner_ and, as it is not set to resize its widget, leaves it at
  // the size placeRows gives it.
  box_->setWidget(inner_);
  btnOk = new QPushButton(QStringLiteral("Избор"), this);
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(btnOk);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  buttons->addStretch();
  auto* status = new QStatusBar(this);
  status->setSizeGripEnabled(false);
  auto* main = new QVBoxLayout(this);
  main->addWidget(box_);
  main->addLayout(buttons);
  main->addWidget(status);
  resize(460, 360);
}

// Defined here because Row is incomplete in the header and unique_ptr needs the full type to
// delete the rows.
TParamChoise::~TParamChoise() = default;

void TParamChoise::AddItem(const QString& caption, const QString& value, std::unique_ptr<MemDataSet> values,
                           TSetChoise* set)
{
  auto row = std::make_unique<Row>();
  // Taken before the push, so it equals the row's index in rows_. The button's lambda can keep it
  // because rows are only ever added at the end.
  const int index = int(rows_.size());
  row->caption = new QLabel(QString::number(index + 1) + QStringLiteral(". ") + caption, inner_);
  QPalette blue = row->caption->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  row->caption->setPalette(blue);
  row->edit = new QLineEdit(value, inner_);
  row->button = new QToolButton(inner_);
  row->button->setText(QStringLiteral("…"));
  row->button->setAutoRaise(true);
  row->line = new QFrame(inner_);
  row->line->setFrameShape(QFrame::HLine);
  row->line->setFrameShadow(QFrame::Sunken);
  row->values = std::move(values);
  row->set = set;
  // Passing the window flags keeps the chooser a separate dialog; setParent with the parent alone
  // would clear them and embed it as a plain child.
  if (set)
    set->setParent(this, set->windowFlags());
  connect(row->button, &QToolButton::clicked, this, [this, index] { Choose(index); });
  rows_.push_back(std::move(row));
  placeRows();
  // Widgets created under a parent that is already visible stay hidden until shown, so a row added
  // to an open window would not appear without this.
  for (QWidget* w : {static_cast<QWidget*>(rows_.back()->caption), static_cast<QWidget*>(rows_.back()->edit),
                     static_cast<QWidget*>(rows_.back()->button), static_cast<QWidget*>(rows_.back()->line)})
    w->show();
}

// at() checks the index: a row out of range, a negative one included, throws std::out_of_range.
QLabel* TParamChoise::Caption(int row) const { return rows_.at(std::size_t(row))->caption; }
QLineEdit* TParamChoise::ValueEdit(int row) const { return rows_.at(std::size_t(row))->edit; }
QToolButton* TParamChoise::ChooserButton(int row) const { return rows_.at(std::size_t(row))->button; }

// Places the rows by fixed offsets. With a box 400 wide, width is 366; an edit 21 high then spans
// 9 to 340 and its button starts at 345, a gap of 5. Row 0 starts at 18 with its line at 71, row 1
// at 79, and two rows make inner_ 140 high.
void TParamChoise::placeRows()
{
  const int width = std::max(120, box_->width() - 34);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    Row& r = *rows_[i];
    const int top = int(i) * 61 + 18;
    const int editHeight = std::max(21, r.edit->sizeHint().height());
    r.caption->setGeometry(9, top, width - 9, r.caption->sizeHint().height());
    r.button->setGeometry(width - editHeight, top + 18, editHeight, editHeight);
    r.edit->setGeometry(9, top + 18, width - editHeight - 5 - 9, editHeight);
    r.line->setGeometry(0, top + 53, width, 2);
  }
  inner_->resize(width, int(rows_.size()) * 61 + 18);
}

// inner_ has no layout of its own, so the rows follow the window's width only if they are placed
// again here.
void TParamChoise::resizeEvent(QResizeEvent* event)
{
  QDialog::resizeEvent(event);
  placeRows();
}

void TParamChoise::Choose(int index)
{
  Row& row = *rows_.at(std::size_t(index));
  if (row.set) {
    if (row.set->exec() == QDialog::Accepted)
      row.edit->setText(row.set->ChosenCaptions().join(QLatin1Char(',')));
  } else if (row.values) {
    Tchst chooser(this, row.values.get());
    if (chooser.exec() == QDialog::Accepted)
      row.edit->setText(chooser.ChosenText());
  } else {
    // The dialog starts from the current time, not from a date already typed in the edit.
    QDateTime day = QorNow();
    if (ChooseDate(this, day))
      row.edit->setText(day.date().toString(QStringLiteral("dd.MM.yyyy")));
  }
  // Runs after a cancelled chooser too, so typing can go on in the row's edit.
  row.edit->setFocus();
}

bool ShowParamChoise(std::vector<TParamPromptRow>& rows)
{
  TParamChoise window;
  for (const TParamPromptRow& r : rows) {
    if (r.kind == TParamPromptRow::Date) {
      window.AddItem(r.label, r.text);
    } else if (r.kind == TParamPromptRow::Set) {
      QStringList all;
      // The numbers only tell the entries apart: values A and B become "1=A" and "2=B". A value
      // holding "=" survives, as the line is split at its first one.
      for (int i = 0; i < r.values.size(); ++i)
        all << QString::number(i + 1) + QLatin1Char('=') + r.values.at(i);
      auto* set = new TSetChoise(&window, all, {});
      set->setWindowTitle(r.chooserCaption);
      set->btnOk->setText(QStringLiteral("Избор"));
      set->AllCaption->setText(QStringLiteral("Всички стойности"));
      set->ChosenCaption->setText(QStringLiteral("Изборани стойности"));
      window.AddItem(r.label, r.text, nullptr, set);
    } else {
      auto values = std::make_unique<MemDataSet>();
      values->addField(QStringLiteral("Value"), FieldType::WideString, 255)->setDisplayLabel(r.label);
      values->open();
      for (const QString& v : r.values) {
        values->append();
        values->field(0)->setAsString(v);
        values->post();
      }
      window.AddItem(r.label, r.text, std::move(values));
    }
  }
  // The window's place and size are kept per operator under the call's
  // form-state name (the store reports a failure by its result only).
  const ReportCallContext& call = CallContext();
  const QString stateName =
      call.FormPositionsName.isEmpty() ? DefaultFormPositionsName() : call.FormPositionsName;
  window.StoreForm1->LoadByName(call.OperatorNumber, stateName);
  const bool chosen = window.exec() == QDialog::Accepted;
  // Saved before the result is tested, so a cancelled window keeps its place too.
  window.StoreForm1->SaveByName(call.OperatorNumber, stateName);
  if (!chosen)
    return false;
  // Reached only on acceptance, so after a cancel the caller's texts are unchanged. The edit's
  // text is returned as it stands, typed or chosen, without a check against the values.
  for (std::size_t i = 0; i < rows.size(); ++i)
    rows[i].text = window.ValueEdit(int(i))->text();
  return true;
}
