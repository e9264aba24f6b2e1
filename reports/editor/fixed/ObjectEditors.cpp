/*
 * Two dialogs maintain the calculated objects of a report. TMemoEd shows the object list in a grid
 * over an in-memory copy, which it refills or patches after changes, and in cell mode it also
 * builds the cell's text. TObjCreate edits a single object: input changes flow through Text() into
 * the preview and the state of the OK button, and Confirm checks the result before accepting.
 * TObjCreate does not store its own object; TMemoEd reads the preview after acceptance and writes
 * it to the shared list. The dialogs can nest, since TObjCreate opens a TMemoEd to pick an
 * existing object.
 */
#include "ObjectEditors.h"

#include "DataSource.h"
#include "FindFirstNext.h"
#include "FixedTable.h"
#include "GlobalUMessages.h"
#include "LegacyStoreForm.h"
#include "MemDataSet.h"
#include "ObjListU.h"
#include "ObjRefU.h"
#include "ParamChoise.h"
#include "QorDBGrid.h"
#include "QorDialogs.h"
#include "QorException.h"
#include "ReportCallContext.h"
#include "UStatusBarSec.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

namespace Internal::ObjectEditorsImpl {

QString stateName()
{
  // A name given by the current report call takes precedence over the default one.
  const ReportCallContext& call = CallContext();
  return call.FormPositionsName.isEmpty() ? DefaultFormPositionsName() : call.FormPositionsName;
}

// The form state of a window: restored now, stored when it closes. The
// store swallows its own failures (a window then opens at its own size), so
// the state of other windows is never wiped for one window's fault.
Legacy::TStoreForm* attachStore(QDialog* window)
{
  auto* store = new Legacy::TStoreForm(window);
  store->SaveOptions = 1u << Legacy::soForm;
  store->LoadByName(CallContext().OperatorNumber, Internal::ObjectEditorsImpl::stateName());
  // QDialog emits finished after both accept and reject, so the form state is stored on cancel
  // too. The operator number and the name are read again at that moment, not kept from the
  // opening.
  QObject::connect(window, &QDialog::finished, window, [store] {
    store->SaveByName(CallContext().OperatorNumber, Internal::ObjectEditorsImpl::stateName());
  });
  return store;
}

void insertInto(QPlainTextEdit* memo, const QString& text)
{
  // The cursor is a copy but edits the memo's own document. Selected text is replaced by the
  // insertion.
  memo->textCursor().insertText(text);
}

// The first line of a memo, with " ..." when more follow.
void firstLineText(Field& field, QString& text, bool forDisplay)
{
  // Only the displayed text is shortened; other requests get the complete memo, so nothing is lost
  // when the value is read through this handler.
  text = forDisplay ? TFixedTable::CellDisplayText(field.asString()) : field.asString();
}

QString chooseFrom(QWidget* owner, DataSet* values, const QString& positionOn, const QString& column)
{
  // An unknown start value falls back to the first row. With an empty positionOn the locate is
  // never reached, which is why a caller may then pass an empty column as well.
  if (values->active() && !values->isEmpty() && !positionOn.isEmpty() &&
      !values->locate(column, positionOn, LocateOptions{.caseInsensitive = true}))
    values->first();
  Tchst chooser(owner, values);
  if (chooser.exec() != QDialog::Accepted)
    return {};
  // The caller keeps ownership of the data set. An empty result stands for cancel, and callers
  // treat it as "change nothing".
  return chooser.ChosenText();
}

} // namespace Internal::ObjectEditorsImpl

using namespace Internal::ObjectEditorsImpl;

void ShowEditorError(const std::exception& e)
{
  // The pointer form of dynamic_cast gives null for foreign exceptions, which then take the
  // general message.
  if (const auto* own = dynamic_cast<const EQorException*>(&e))
    MessageDlgQor(own->message(), mtError, mbOK, 0, mrOk);
  else
    ShowExceptionMsg(e);
}

std::function<QString(QWidget*, bool)>& ReservedWordChooserHook()
{
  // One chooser is shared by all object editors and is returned by reference so that it can be
  // assigned. It has to be set before a TObjCreate is built, because the constructor decides there
  // whether the menu items are enabled.
  static std::function<QString(QWidget*, bool)> hook;
  return hook;
}

std::unique_ptr<MemDataSet> ReportFieldList(const TSprDescription* description)
{
  auto list = std::make_unique<MemDataSet>();
  list->addField(QStringLiteral("Поле"), FieldType::String, 100);
  list->addField(QStringLiteral("Етикет"), FieldType::String, 100);
  list->open();
  // Without a description the caller still gets an open, empty list rather than null, so it can be
  // handed to the chooser as it is.
  if (!description)
    return list;
  auto add = [&list](const TFieldRef& f) {
    // Names already listed are skipped. Fields are added before TableColumns, so for a name found
    // in both the label from Fields is the one shown.
    if (f.Name.isEmpty() || list->locate(QStringLiteral("Поле"), f.Name))
      return;
    list->append();
    list->field(0)->setAsString(f.Name);
    list->field(1)->setAsString(f.DisplayLabel);
    list->post();
  };
  for (int i = 0; i < description->Fields.Count(); ++i)
    add(*description->Fields.At(i));
  for (int i = 0; i < description->TableColumns.Count(); ++i)
    add(*description->TableColumns.At(i));
  list->first();
  return list;
}

std::unique_ptr<MemDataSet> DistinctValueList(const DataSet& data, const Field& field)
{
  // The set removes duplicates and sorts by text, not by number: 9, 10, 9 becomes "10", "9".
  // Invalid variants are left out.
  std::set<QString> distinct;
  for (int r = 0; r < data.recordCount(); ++r)
    if (const QVariant v = data.valueAt(r, &field); v.isValid())
      distinct.insert(v.toString());
  auto values = std::make_unique<MemDataSet>();
  values->addField(field.fieldName(), FieldType::String, 250);
  values->open();
  for (const QString& v : distinct) {
    values->append();
    values->field(0)->setAsString(v);
    values->post();
  }
  values->first();
  return values;
}

// ---- TObjCreate

TObjCreate::TObjCreate(QWidget* owner, TSingleObject* object, TListOfObjects* objects, TObjectEditContext context)
    : QDialog(owner), object_(object), objects_(objects), context_(std::move(context))
{
  setObjectName(QStringLiteral("ObjCreate"));
  setWindowTitle(QStringLiteral("Създаване на обект"));
  NameEdit = new QLineEdit(this);
  NameEdit->setObjectName(QStringLiteral("NameEdit"));
  ExpressionPage = new QToolButton(this);
  ExpressionPage->setText(QStringLiteral("Обекта е израз"));
  AggregatePage = new QToolButton(this);
  AggregatePage->setText(QStringLiteral("Обекта е агрегатна функция"));
  // Both buttons have the dialog as parent, so auto-exclusive makes them behave like radio buttons
  // and checking one unchecks the other.
  for (QToolButton* b : {ExpressionPage, AggregatePage}) {
    b->setCheckable(true);
    b->setAutoExclusive(true);
    b->setAutoRaise(true);
  }
  auto* pages = new QStackedWidget(this);
  auto* expressionPage = new QWidget(pages);
  Expression = new QPlainTextEdit(expressionPage);
  auto* expressionLayout = new QVBoxLayout(expressionPage);
  expressionLayout->addWidget(new QLabel(QStringLiteral("Израз"), expressionPage));
  expressionLayout->addWidget(Expression);
  auto* aggregatePage = new QWidget(pages);
  Function = new QComboBox(aggregatePage);
  // The item index is used directly to look up the function name, so the items must stay in the
  // order of AggregateItemNames.
  Function->addItems(AggregateItemNames());
  FieldEdit = new QLineEdit(aggregatePage);
  // The user cannot type a field name; it comes from the edited object or from the field chooser.
  FieldEdit->setReadOnly(true);
  FieldButton = new QToolButton(aggregatePage);
  FieldButton->setText(QStringLiteral("..."));
  Condition = new QPlainTextEdit(aggregatePage);
  auto* fieldRow = new QHBoxLayout;
  fieldRow->addWidget(FieldEdit, 1);
  fieldRow->addWidget(FieldButton);
  auto* aggregateLayout = new QFormLayout(aggregatePage);
  aggregateLayout->addRow(QStringLiteral("Тип на агрегатната функиця"), Function);
  aggregateLayout->addRow(QStringLiteral("Поле"), fieldRow);
  aggregateLayout->addRow(QStringLiteral("Условие"), Condition);
  // The order fixes the page numbers, 0 for the expression and 1 for the aggregate, which the
  // setCurrentIndex calls below rely on.
  pages->addWidget(expressionPage);
  pages->addWidget(aggregatePage);
  WholeText = new QPlainTextEdit(this);
  WholeText->setReadOnly(true);
  WholeText->setMaximumHeight(70);
  OkButton = new QPushButton(QStringLiteral("OK"), this);
  ExitButton = new QPushButton(QStringLiteral("Изход"), this);
  StatusBar = new QStatusBar(this);

  auto* nameRow = new QFormLayout;
  nameRow->addRow(QStringLiteral("Име на обекта"), NameEdit);
  auto* pageRow = new QHBoxLayout;
  pageRow->addWidget(ExpressionPage);
  pageRow->addWidget(AggregatePage);
  pageRow->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OkButton);
  buttons->addWidget(ExitButton);
  auto* main = new QVBoxLayout(this);
  main->addLayout(nameRow);
  main->addLayout(pageRow);
  main->addWidget(pages, 1);
  main->addWidget(new QLabel(QStringLiteral("Пълен вид на израза"), this));
  main->addWidget(WholeText);
  main->addLayout(buttons);
  main->addWidget(StatusBar);

  ExpressionMenu = new QMenu(this);
  ExpressionMenu->addAction(QStringLiteral("Резервирани думи"), this, [this] { InsertReservedWord(false); });
  ExpressionMenu->addAction(QStringLiteral("Съществуващи обекти"), this, [this] { AppendExistingObject(); });
  ConditionMenu = new QMenu(this);
  ConditionMenu->addAction(QStringLiteral("Полета"), this, [this] { InsertFieldName(); });
  ConditionMenu->addAction(QStringLiteral("Избор на стойности"), this, [this] { InsertValue(); });
  ConditionMenu->addAction(QStringLiteral("Резервирани думи"), this, [this] { InsertReservedWord(true); });
  // The handler captures the memo and menu pointers by value, since the loop's pair is gone by the
  // time a menu is requested.
  for (const auto& pair : {std::pair{Expression, ExpressionMenu}, std::pair{Condition, ConditionMenu}}) {
    auto* memo = pair.first;
    QMenu* menu = pair.second;
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo, &QWidget::customContextMenuRequested, this,
            [memo, menu](const QPoint& at) { menu->popup(memo->mapToGlobal(at)); });
  }

  // Without a reserved-word chooser its items stay off.
  if (!context_.reservedWord && !ReservedWordChooserHook())
    for (QMenu* menu : {ExpressionMenu, ConditionMenu})
      for (QAction* a : menu->actions())
        if (a->text() == QLatin1String("Резервирани думи"))
          a->setEnabled(false);
  // Position 1 is the value item, by the order in which the condition menu was filled above.
  // Inserting an action before it would disable the wrong one.
  if (!context_.distinctValues)
    ConditionMenu->actions().at(1)->setEnabled(false);

  store_ = attachStore(this);
  Function->setCurrentIndex(0);
  SetExpressionPage(true);
  // A null object means a new one is being created, and the editor then starts on an empty
  // expression page.
  if (object_) {
    SetExpressionPage(object_->IsExpression);
    NameEdit->setText(object_->Name());
    if (object_->IsExpression) {
      Expression->setPlainText(object_->Expression());
    } else {
      FieldEdit->setText(object_->FieldName());
      // The condition: what stands between "(" and ")]" of the text.
      const QString text = object_->Text().join(QLatin1Char('\n'));
      // In "S := SUM[Qty(A>(5))]" the search takes the first "(" behind "[" and the last ")" of
      // the text, so nested parentheses survive and the condition becomes "A>(5)".
      const qsizetype open = text.indexOf(QLatin1Char('['));
      const qsizetype paren = open < 0 ? -1 : text.indexOf(QLatin1Char('('), open);
      const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
      if (paren >= 0 && close > paren)
        Condition->setPlainText(text.mid(paren + 1, close - paren - 1));
      Function->setCurrentIndex(AggregateItemOfKind(object_->Kind()));
    }
  }
  connect(pages, &QStackedWidget::currentChanged, this, &TObjCreate::CalculateExpression);
  // One connection is enough: because the buttons exclude each other, this one toggles in both
  // directions.
  connect(ExpressionPage, &QToolButton::toggled, this, [this, pages](bool on) {
    pages->setCurrentIndex(on ? 0 : 1);
    CalculateExpression();
  });
  // The page was selected by SetExpressionPage before the toggled signal was connected, so the
  // stack has to be brought in line once by hand.
  pages->setCurrentIndex(IsExpressionPage() ? 0 : 1);
  connect(NameEdit, &QLineEdit::textChanged, this, &TObjCreate::CalculateExpression);
  connect(Expression, &QPlainTextEdit::textChanged, this, &TObjCreate::CalculateExpression);
  connect(Function, &QComboBox::currentIndexChanged, this, &TObjCreate::CalculateExpression);
  connect(FieldEdit, &QLineEdit::textChanged, this, &TObjCreate::CalculateExpression);
  connect(Condition, &QPlainTextEdit::textChanged, this, &TObjCreate::CalculateExpression);
  connect(FieldButton, &QToolButton::clicked, this, &TObjCreate::ChooseField);
  connect(OkButton, &QPushButton::clicked, this, &TObjCreate::Confirm);
  connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
  // The fields were loaded before their signals were connected; this call makes the preview and
  // the OK button match them.
  CalculateExpression();
}

TObjCreate::~TObjCreate() = default;

bool TObjCreate::IsExpressionPage() const { return ExpressionPage->isChecked(); }

void TObjCreate::SetExpressionPage(bool on)
{
  (on ? ExpressionPage : AggregatePage)->setChecked(true);
  // Called explicitly because checking a button that is already checked emits no signal.
  CalculateExpression();
}

TObjectText TObjCreate::Text() const
{
  TObjectText t;
  // Both pages are collected whichever is visible. This flag decides which part TObjectText uses,
  // so switching pages loses no input.
  t.expressionPage = IsExpressionPage();
  t.name = NameEdit->text();
  t.expression = Expression->toPlainText();
  t.function = Function->currentIndex();
  t.field = FieldEdit->text();
  t.condition = Condition->toPlainText();
  return t;
}

void TObjCreate::CalculateExpression()
{
  if (!WholeText)
    return;
  const TObjectText t = Text();
  // The preview is more than display: TMemoEd stores exactly this text in the object after the
  // dialog is accepted. Any new input must therefore trigger this method.
  WholeText->setPlainText(t.WholeText());
  OkButton->setEnabled(t.Complete());
}

bool TObjCreate::Confirm()
{
  const TObjectText t = Text();
  // The OK button is disabled for incomplete input, but Confirm can also be called directly.
  if (!t.Complete())
    return false;
  try {
    // The text is tried on a throwaway object in a throwaway list, so a text that SetText rejects
    // with an exception is reported while the real object and list are untouched and the dialog
    // stays open.
    TListOfObjects scratch;
    TSingleObject probe(&scratch);
    probe.IsExpression = t.expressionPage;
    probe.SetText(t.WholeText());
  } catch (const std::exception& e) {
    ShowEditorError(e);
    return false;
  }
  const QString name = t.name.trimmed();
  auto taken = [this, &name] {
    const int at = objects_ ? objects_->IndexOfName(name) : -1;
    // A match with the edited object itself is not a conflict.
    if (at < 0 || (object_ && objects_->At(at) == object_))
      return false;
    MessageDlgQor(QStringLiteral("Обект с името \"%1\" вече съществува!").arg(name), mtError, mbOK, 0);
    NameEdit->setFocus();
    return true;
  };
  if (!object_) {
    if (taken())
      return false;
  } else if (object_->Name() != name) {
    if (taken())
      return false;
    // The rename works on a copy of the expression as typed, not on the stored one. Other objects
    // are changed in the shared list right here, before the dialog closes, while the edited object
    // is left to the caller.
    QString own = Expression->toPlainText();
    if (objects_)
      RenameObjectReferences(*objects_, object_, own, object_->Name(), name, [] {
        // Answering No leaves the object in question as it is; this object's own rename still goes
        // ahead.
        return MessageDlgQor(QStringLiteral("Съществуват обекти, които се позовават на този обект!\rДа бъдат ли "
                                            "променени така, че да използват новото име?"),
                             mtConfirmation, mbYes | mbNo, 0) == mrYes;
      });
    // Putting the text back fires textChanged, which rebuilds the preview before accept, so the
    // caller reads the renamed expression.
    if (IsExpressionPage() && own != Expression->toPlainText())
      Expression->setPlainText(own);
  }
  accept();
  return true;
}

QString TObjCreate::chooseFieldName(const QString& positionOn)
{
  // The list is built for each choice and dies on return; only the chosen name leaves the method.
  std::unique_ptr<MemDataSet> fields = ReportFieldList(context_.description);
  return chooseFrom(this, fields.get(), positionOn, QStringLiteral("Поле"));
}

void TObjCreate::ChooseField()
{
  const QString chosen = chooseFieldName(FieldEdit->text());
  // Cancelling the chooser keeps the field that was set before.
  if (!chosen.isEmpty())
    FieldEdit->setText(chosen);
}

void TObjCreate::InsertFieldName()
{
  const QString chosen = chooseFieldName(QString());
  if (!chosen.isEmpty())
    insertInto(Condition, chosen);
}

QString TObjCreate::WordBeforeCaret() const
{
  // Trimming matters: a blank just before the caret would otherwise become the last separator and
  // leave an empty word.
  QString before = Condition->toPlainText().left(Condition->textCursor().position()).trimmed();
  QString kept;
  // Comparison signs are dropped here, so a half-written comparison still yields its field. "A>1
  // and Code=" becomes "A1 and Code", the last blank is at 6, and the result is "Code".
  for (QChar c : before)
    if (c == QLatin1Char(' ') || c == QLatin1Char('(') || c.isDigit() ||
        (c.unicode() < 128 && c.isLetter()))
      kept += c;
  // With neither separator both searches give -1, and the whole kept text is the word.
  const qsizetype cut = std::max(kept.lastIndexOf(QLatin1Char(' ')), kept.lastIndexOf(QLatin1Char('(')));
  return kept.mid(cut + 1);
}

void TObjCreate::InsertValue()
{
  // The word before the caret merely preselects a row. If no field has that name, the chooser
  // starts on the first one.
  const QString field = chooseFieldName(WordBeforeCaret());
  if (field.isEmpty() || !context_.distinctValues)
    return;
  std::unique_ptr<MemDataSet> values = context_.distinctValues(field);
  if (!values)
    return;
  // No start value is known here, so the position and the column stay empty.
  const QString value = chooseFrom(this, values.get(), QString(), QString());
  if (value.isEmpty())
    return;
  bool text = false;
  if (context_.description)
    for (int i = 0; i < context_.description->Fields.Count(); ++i)
      if (context_.description->Fields.At(i)->Name.compare(field, Qt::CaseInsensitive) == 0)
        text = context_.description->Fields.At(i)->FieldType == 7;
  // Only a field whose FieldType is 7 gets quotes: the value Ab goes in as 'Ab', and for other
  // types as Ab.
  insertInto(Condition, text ? QLatin1Char('\'') + value + QLatin1Char('\'') : value);
}

void TObjCreate::InsertReservedWord(bool conditionList)
{
  // The chooser of the context wins over the shared hook. The conditionList flag is passed on to
  // it, while the visible page decides which memo receives the word.
  const auto& chooser = context_.reservedWord ? context_.reservedWord : ReservedWordChooserHook();
  if (!chooser)
    return;
  const QString word = chooser(this, conditionList);
  if (!word.isEmpty())
    insertInto(IsExpressionPage() ? Expression : Condition, word);
}

void TObjCreate::AppendExistingObject()
{
  if (!objects_)
    return;
  // The nested list works on the same object list, not on a copy, so objects added or edited there
  // are real changes even if the choice is cancelled.
  TMemoEd list(this, false, false, QString(), objects_, context_);
  list.SetChooseMode();
  if (list.exec() != QDialog::Accepted || list.CurrentName().isEmpty())
    return;
  Expression->setPlainText(Expression->toPlainText() + list.CurrentName());
  QTextCursor cursor = Expression->textCursor();
  // setPlainText puts the caret back at the start; moving it to the end lets typing continue after
  // the added name.
  cursor.movePosition(QTextCursor::End);
  Expression->setTextCursor(cursor);
}

// ---- TMemoEd

TMemoEd::TMemoEd(QWidget* owner, bool textColumn, bool cellMode, const QString& cellText, TListOfObjects* objects,
                 TObjectEditContext context)
    : QDialog(owner), textColumn_(textColumn), cellMode_(cellMode), objects_(objects), context_(std::move(context)),
      mem_(std::make_unique<MemDataSet>())
{
  setObjectName(QStringLiteral("MemoEd"));
  setWindowTitle(cellMode_ ? QString() : QStringLiteral("Списък на обектите"));
  // The order of the three fields matters, because Refill and WriteValues address them as 0, 1 and
  // 2.
  Field* name = mem_->addField(QStringLiteral("ObjName"), FieldType::String, 50);
  name->setDisplayLabel(QStringLiteral("Име на обект"));
  Field* expression = mem_->addField(QStringLiteral("Expression"), FieldType::Memo);
  expression->setDisplayLabel(QStringLiteral("Израз"));
  expression->onGetText = firstLineText;
  expression->setDisplayWidth(50);
  Field* value = mem_->addField(QStringLiteral("Value"), FieldType::Float);
  value->setDisplayLabel(QStringLiteral("Стойност"));
  mem_->open();
  source_ = std::make_unique<DataSource>(mem_.get());

  auto* tools = new QToolBar(this);
  auto tool = [this, tools](const QString& hint, const QString& text, void (TMemoEd::*command)()) {
    auto* b = new QToolButton(tools);
    b->setToolTip(hint);
    b->setText(text);
    tools->addWidget(b);
    connect(b, &QToolButton::clicked, this, command);
    return b;
  };
  AddButton = tool(QStringLiteral("Добавяне на нов обект"), QStringLiteral("+"), &TMemoEd::AddObject);
  EditButton = tool(QStringLiteral("Редакция на обект"), QStringLiteral("✎"), &TMemoEd::EditObject);
  CopyButton = tool(QStringLiteral("Копиране на обект"), QStringLiteral("⧉"), &TMemoEd::CopyObject);
  DeleteButton = tool(QStringLiteral("Изтриване на обект"), QStringLiteral("−"), &TMemoEd::DeleteObject);
  tools->addSeparator();
  EvalAllButton = tool(QStringLiteral("Изчисли стойноста на всички обекти"), QStringLiteral("Σ"), &TMemoEd::EvaluateAll);
  EvalCurrentButton =
      tool(QStringLiteral("Изчисли стойноста на текущия обект"), QStringLiteral("="), &TMemoEd::EvaluateCurrent);
  tools->addSeparator();
  InWordsButton = tool(QStringLiteral("Обект словом"), QStringLiteral("Словом"), &TMemoEd::InsertInWords);

  FindBar = new TFindFirstNext(this);
  Grid = new TQorDBGrid(this);
  // Rows are copies of the objects, so editing them in place would not reach the list; changes go
  // through the commands.
  Grid->SetReadOnly(true);
  Grid->SetDataSource(source_.get());
  GridColumn bold;
  bold.fieldName = QStringLiteral("ObjName");
  bold.font = Grid->font();
  bold.font.setBold(true);
  bold.hasFont = true;
  GridColumn expressionColumn;
  expressionColumn.fieldName = QStringLiteral("Expression");
  GridColumn valueColumn;
  valueColumn.fieldName = QStringLiteral("Value");
  Grid->SetColumns({bold, expressionColumn, valueColumn});
  FindBar->SetDbGrid(Grid);
  RecordCount = new TUStatusBarSec(this);
  RecordCount->SetDataSource(source_.get());
  GridMenu = new QMenu(this);
  GridMenu->addAction(QStringLiteral("Словом"), this, &TMemoEd::InsertInWords);
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area Qt reports this position in viewport coordinates, hence the mapping from the
  // viewport.
  connect(Grid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { GridMenu->popup(Grid->viewport()->mapToGlobal(at)); });

  ValueEdit = new QLineEdit(this);
  ValueEdit->setText(cellText);
  OkButton = new QPushButton(QStringLiteral("OK"), this);
  CancelButton = new QPushButton(cellMode_ ? QStringLiteral("Отказ") : QStringLiteral("Изход"), this);
  auto* valueRow = new QHBoxLayout;
  valueRow->addWidget(new QLabel(QStringLiteral("Стойност"), this));
  valueRow->addWidget(ValueEdit, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  auto* main = new QVBoxLayout(this);
  main->addWidget(tools);
  main->addWidget(FindBar);
  main->addWidget(Grid, 1);
  main->addLayout(valueRow);
  main->addLayout(buttons);
  main->addWidget(RecordCount);
  // A layout cannot be hidden as such, so its label and edit are hidden one by one outside cell
  // mode.
  for (int i = 0; i < valueRow->count(); ++i)
    if (QWidget* w = valueRow->itemAt(i)->widget())
      w->setVisible(cellMode_);
  OkButton->setVisible(cellMode_);
  InWordsButton->setEnabled(cellMode_ && textColumn_);
  GridMenu->actions().first()->setEnabled(cellMode_ && textColumn_);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(OkButton);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(Grid, &QAbstractItemView::doubleClicked, this, &TMemoEd::ChooseCurrent);

  store_ = attachStore(this);
  Refill();
  // Only a cell that consists of a single reference selects its object: "(Total)" gives Total,
  // while "(A)+(B)" does not match because the inner part may hold no parentheses. The rows must
  // already be filled.
  static const QRegularExpression oneName(QStringLiteral("^\\(([^()]*)\\)$"));
  const QRegularExpressionMatch m = oneName.match(cellText);
  if (cellMode_ && m.hasMatch())
    GoToObject(m.captured(1));
  updateButtons();
}

TMemoEd::~TMemoEd()
{
  // The grid and the status bar are child widgets, destroyed by the QWidget base after the members
  // source_ and mem_ are gone. Detaching them first keeps them from reaching a dead data source.
  Grid->SetDataSource(nullptr);
  RecordCount->SetDataSource(nullptr);
}

void TMemoEd::SetChooseMode()
{
  // To be called before exec. It shows the OK button, hidden by the constructor outside cell mode,
  // and makes a double click accept the row instead of opening the editor.
  chooseMode_ = true;
  OkButton->setVisible(true);
  CancelButton->setText(QStringLiteral("Отказ"));
}

void TMemoEd::updateButtons()
{
  // A missing list counts as an empty one.
  const bool any = objects_ && objects_->Count() > 0;
  EditButton->setEnabled(any);
}

void TMemoEd::Refill()
{
  // The name is taken before the table is emptied, since afterwards there is no row to read it
  // from.
  const QString current = CurrentName();
  mem_->emptyTable();
  if (objects_)
    for (int i = 0; i < objects_->Count(); ++i) {
      const TSingleObject* o = objects_->At(i);
      mem_->append();
      mem_->field(0)->setAsString(o->Name());
      // Section 1 is everything after the first ":=", so "S := A+B" shows as "A+B", and a further
      // ":=" would stay in the text.
      mem_->field(1)->setAsString(o->Text().join(QLatin1Char('\n')).section(QStringLiteral(":="), 1).trimmed());
      // An object without a value leaves the field unset, which keeps "not computed" apart from a
      // computed zero.
      if (o->HasValue())
        mem_->field(2)->setAsFloat(o->AsFloat());
      mem_->post();
    }
  mem_->first();
  if (!current.isEmpty())
    GoToObject(current);
  updateButtons();
}

QString TMemoEd::CurrentName() const
{
  // An empty name means that there is no current row.
  return mem_->isEmpty() ? QString() : mem_->field(0)->asString();
}

bool TMemoEd::GoToObject(const QString& name)
{
  return mem_->locate(QStringLiteral("ObjName"), name, LocateOptions{.caseInsensitive = true});
}

void TMemoEd::AddObject()
{
  if (!objects_)
    return;
  TObjCreate editor(this, nullptr, objects_, context_);
  if (editor.exec() != QDialog::Accepted)
    return;
  auto object = std::make_unique<TSingleObject>(objects_);
  // The object type is set before the text, the same order in which Confirm tried it.
  object->IsExpression = editor.IsExpressionPage();
  object->SetText(editor.WholeText->toPlainText());
  // The name is copied now because the pointer is empty once the object has been moved into the
  // list.
  const QString name = object->Name();
  objects_->AddUnique(std::move(object));
  Refill();
  GoToObject(name);
}

void TMemoEd::EditObject()
{
  if (!objects_ || mem_->isEmpty())
    return;
  TSingleObject* object = objects_->FindByName(CurrentName());
  if (!object)
    return;
  TObjCreate editor(this, object, objects_, context_);
  if (editor.exec() != QDialog::Accepted)
    return;
  object->IsExpression = editor.IsExpressionPage();
  object->SetText(editor.WholeText->toPlainText());
  // Read after SetText, so a renamed object is found under its new name; Refill by itself looks
  // for the old one.
  const QString name = object->Name();
  Refill();
  GoToObject(name);
}

void TMemoEd::CopyObject()
{
  if (!objects_ || mem_->isEmpty())
    return;
  TSingleObject* object = objects_->FindByName(CurrentName());
  if (!object)
    return;
  auto copy = std::make_unique<TSingleObject>(objects_);
  // The duplicate goes straight into the list without an editor, and AddUnique takes ownership of
  // it.
  copy->Assign(*object);
  objects_->AddUnique(std::move(copy));
  Refill();
  mem_->last();
}

void TMemoEd::DeleteObject()
{
  if (!objects_ || mem_->isEmpty())
    return;
  const QString name = CurrentName();
  if (MessageDlgQor(QStringLiteral("Сигурни ли сте че искате да изтриете обекта\"%1\" ?").arg(name), mtConfirmation,
                    mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return;
  const int at = objects_->IndexOfName(name);
  if (at >= 0)
    objects_->Delete(at);
  // The row is removed directly instead of refilling, so the grid needs no search for a new
  // position.
  mem_->deleteRecord();
  updateButtons();
}

DataSet* TMemoEd::run()
{
  DataSet* result = context_.runReport ? context_.runReport() : nullptr;
  // The result is stored even when it is null, so the list does not go on using the data set of an
  // earlier run. The callers must have checked objects_.
  objects_->dataSet = result;
  return result;
}

void TMemoEd::WriteValues()
{
  // locate moves the current row, so the user's position is remembered here and restored at the
  // end.
  const Bookmark position = mem_->bookmark();
  for (int i = 0; i < objects_->Count(); ++i) {
    const TSingleObject* o = objects_->At(i);
    // Rows are matched by name and only their value is rewritten. Objects with no value or no row
    // are passed over.
    if (!o->HasValue() || !mem_->locate(QStringLiteral("ObjName"), o->Name()))
      continue;
    mem_->edit();
    mem_->field(2)->setAsFloat(o->AsFloat());
    mem_->post();
  }
  if (!position.isNull())
    mem_->gotoBookmark(position);
}

void TMemoEd::EvaluateAll()
{
  if (!objects_)
    return;
  objects_->ClearValues();
  run();
  if (TSingleObject* current = objects_->FindByName(CurrentName())) {
    try {
      current->Evaluate(objects_->dataSet);
    } catch (const std::exception&) {
      // An object that cannot be computed keeps no value.
    }
  }
  WriteValues();
}

void TMemoEd::EvaluateCurrent()
{
  if (!objects_)
    return;
  run();
  try {
    for (int i = 0; i < objects_->Count(); ++i)
      if (!objects_->At(i)->HasValue())
        objects_->At(i)->Evaluate(objects_->dataSet);
  } catch (const std::exception& e) {
    ShowEditorError(e);
  }
  WriteValues();
}

// A selection in the edit is replaced by the text.
void TMemoEd::insertAtCaret(const QString& text) { ValueEdit->insert(text); }

void TMemoEd::InsertInWords()
{
  if (!cellMode_ || mem_->isEmpty())
    return;
  // For the object Total this inserts "InWords[(Total);;;]" at the caret.
  insertAtCaret(QStringLiteral("InWords[(") + CurrentName() + QStringLiteral(");;;]"));
}

void TMemoEd::ChooseCurrent()
{
  if (mem_->isEmpty())
    return;
  // This test has to come first: the chooser is opened outside cell mode, so the next branch would
  // start the editor instead of returning the choice.
  if (chooseMode_) {
    accept();
    return;
  }
  if (!cellMode_) {
    EditObject();
    return;
  }
  // A column that is not text holds a single reference: the old content is cleared, "(Total)"
  // takes its place and the dialog closes at once. In a text column the reference joins the text,
  // "Sum: " becoming "Sum: (Total)" with the caret at the end, and the dialog stays open.
  if (!textColumn_)
    ValueEdit->clear();
  insertAtCaret(QLatin1Char('(') + CurrentName() + QLatin1Char(')'));
  if (!textColumn_)
    accept();
}
