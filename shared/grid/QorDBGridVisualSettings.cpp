// The grid's colour rules: the row and condition rule tables, the
// interpreters of the condition rules, and the colour dialogs' commands.

#include "GlobalUMessages.h"
#include "QorDBGrid.h"
#include "QorDBGridConditionSettingsU.h"
#include "QorDBGridStoreState.h"
#include "QorStringFuncU.h"

#include <QCheckBox>
#include <QLineEdit>

#include <cmath>

namespace Internal::QorDBGridVisualSettingsImpl {

// Turns \r\n, then a lone \r, into \n before splitting; in the other order one \r\n would count as
// two breaks. Only the ends are trimmed, so an empty line in the middle stays as an empty entry,
// and blank text gives a list of one empty string.
QStringList expressionLines(const QString& text)
{
  QString t = text.trimmed();
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t.split(QLatin1Char('\n'));
}

// "Използването на "<caption>" е изключено!" and the question to switch it on.
bool askSwitchOn(const QString& caption)
{
  return MessageDlgQor(QStringLiteral("Използването на \"") + caption + QStringLiteral("\" е изключено!\n") +
                           QStringLiteral("Желаете ли да го включите?"),
                       mtConfirmation, mbYes | mbNo, 0) == mrYes;
}

// Saves and restores the data set's position, scroll handlers and controls around a walk.
struct KeepPosition {
  explicit KeepPosition(DataSet* ds) : ds_(ds), mark_(ds->bookmark()), events_(ds->events)
  {
    // Cleared only after events_ has copied them, so a walk moves through the records without
    // running the form's scroll code.
    ds_->events.beforeScroll = nullptr;
    ds_->events.afterScroll = nullptr;
    ds_->disableControls();
  }
  ~KeepPosition()
  {
    // An exception must not leave a destructor, least of all while another one is unwinding, so a
    // failed return is swallowed and the handlers and controls are still restored. The scroll
    // handlers stay off until the position is back, which keeps the return itself silent.
    try {
      if (ds_->bookmarkValid(mark_))
        ds_->gotoBookmark(mark_);
    } catch (...) {
    }
    ds_->events.beforeScroll = events_.beforeScroll;
    ds_->events.afterScroll = events_.afterScroll;
    ds_->enableControls();
  }
  DataSet* ds_;
  Bookmark mark_;
  DataSetEvents events_;
};

// Template insertion into a grid cell (the string-function menu on a grid).
bool insertTemplateInGrid(QWidget* control, const QString& text)
{
  // False means only that the control is no grid. A grid without an open data set or a selected
  // field answers true, although nothing was inserted.
  auto* grid = qobject_cast<TQorDBGrid*>(control);
  if (!grid)
    return false;
  DataSet* ds = grid->GetDataSet();
  Field* f = grid->SelectedField();
  if (!ds || !ds->active() || !f)
    return true;
  if (ds->state() != DataSetState::Edit && ds->state() != DataSetState::Insert)
    ds->edit();
  QLineEdit* editor = nullptr;
  if (grid->EditorOpen())
    editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
  // The widget of the current cell may not be a line edit itself, so the grid's children are
  // searched for one.
  if (!editor && grid->EditorOpen())
    editor = grid->findChild<QLineEdit*>();
  if (editor) {
    QString t = editor->text();
    int start = editor->cursorPosition();
    // A selection is replaced by the template: with "bc" selected in "abcd" and the text "X",
    // start is 1, the remainder is "ad", the result is "aXd" and the caret lands at 2.
    if (editor->hasSelectedText()) {
      start = editor->selectionStart();
      t.remove(start, editor->selectedText().size());
    }
    t.insert(start, text);
    // The field first: its change refreshes the editor, which then takes the caret.
    f->setText(t);
    editor->setText(t);
    editor->setCursorPosition(start + int(text.size()));
  } else {
    // Without an open editor there is no caret to insert at, so the text replaces the field's
    // whole value.
    f->setAsString(text);
  }
  return true;
}

} // namespace Internal::QorDBGridVisualSettingsImpl

using namespace Internal::QorDBGridVisualSettingsImpl;

// Makes the state on first use, so callers here always get an object. Const readers such as
// ConditionInterpreterCount go through storeStateIfAny() instead and must expect null.
TQorDBGridStoreState& TQorDBGrid::storeState()
{
  if (!storeState_)
    storeState_ = std::make_shared<TQorDBGridStoreState>();
  return *storeState_;
}

// Connects the grid to the rule code below. The three StateHooks keep the raw grid pointer, while
// the command hooks get the grid as an argument and act on its ReceivingGrid(), which need not be
// the grid that got the command.
void InstallQorDBGridStoreSettings(TQorDBGrid* grid)
{
  grid->StateHooks.rowRuleTableCanBeMade = [grid] { return grid->CreateMemRowVisualSettings(); };
  grid->StateHooks.conditionTableCanBeMade = [grid] { return grid->CreateMemConditionVisualSettings(); };
  grid->StateHooks.evaluateCondition = [grid](int porN, int recIndex) {
    return grid->EvaluateConditionRule(porN, recIndex);
  };
  grid->SetCommandHook(gcColorCol, [](TQorDBGrid& g) { g.ReceivingGrid()->SetColumnsVisualSettings(); });
  grid->SetCommandHook(gcColorRow, [](TQorDBGrid& g) { g.ReceivingGrid()->SetRowVisualSettings(); });
  grid->SetCommandHook(gcColorCond, [](TQorDBGrid& g) { g.ReceivingGrid()->SetConditionVisualSettings(); });
  grid->SetCommandHook(gcColorSettings, [](TQorDBGrid& g) { g.ReceivingGrid()->ShowColorAndFontSettings(); });
  grid->SetCommandHook(gcColorClear, [](TQorDBGrid& g) { g.ReceivingGrid()->ClearVisualSettings(); });
  grid->SetCommandHook(gcShiftF10, [](TQorDBGrid& g) { g.ReceivingGrid()->ShowGridViews(); });
  grid->SetCommandHook(gcCtrlI, [](TQorDBGrid& g) { g.ReceivingGrid()->ShowGridAddIns(); });
  // A local static is initialised once per process, so the inserter is registered a single time
  // however many grids are installed.
  static const bool registered = [] {
    RegisterTextInserter(insertTemplateInGrid);
    return true;
  }();
  (void)registered;
}

// ---- rule tables ----

bool TQorDBGrid::CreateMemRowVisualSettings()
{
  // An existing table is kept with its rules; only a missing one is built, with a column for each
  // usable key field and a Settings memo.
  if (rowRules_)
    return true;
  DataSet* ds = GetDataSet();
  if (!ds)
    return false;
  auto t = std::make_unique<MemDataSet>();
  int n = 0;
  for (const QString& name : RowKeyFields) {
    if (name.trimmed().isEmpty())
      continue;
    const Field* f = ds->findField(name);
    // Skips a key name the data set does not have, and a name listed twice, which would otherwise
    // add the same column again.
    if (!f || t->findField(f->fieldName()))
      continue;
    FieldType type = f->dataType();
    // The column receives key values copied from data rows, so it has to be a plain integer and
    // not a self-numbering one.
    if (type == FieldType::AutoInc)
      type = FieldType::Integer;
    const bool text = type == FieldType::String || type == FieldType::WideString;
    t->addField(f->fieldName(), type, text ? f->size() : 0)->setSizeLimited(text && f->sizeLimited());
    ++n;
  }
  // Without a key column a rule could not be tied to a row, so no table is made and
  // SetRowVisualSettings() stops there.
  if (n == 0)
    return false;
  t->addField(QStringLiteral("Settings"), FieldType::Memo);
  t->open();
  SetRowSettingsTable(std::move(t));
  return true;
}

bool TQorDBGrid::CreateMemConditionVisualSettings()
{
  if (condRules_)
    return true;
  auto t = std::make_unique<MemDataSet>();
  t->addField(QStringLiteral("Expression"), FieldType::Memo);
  t->addField(QStringLiteral("Settings"), FieldType::Memo);
  // The link from a rule to its interpreter: ReFillExpressionListForConditionVisualSettings()
  // writes the index into the interpreter list here, or -1 when there is none.
  t->addField(QStringLiteral("PorN"), FieldType::Integer);
  t->addField(QStringLiteral("TurnedOn"), FieldType::Integer);
  t->addField(QStringLiteral("Name"), FieldType::WideString, 50);
  t->open();
  SetConditionSettingsTable(std::move(t));
  return true;
}

int TQorDBGrid::ConditionInterpreterCount() const
{
  const TQorDBGridStoreState* st = storeStateIfAny();
  return st ? int(st->interpreters.size()) : 0;
}

// Builds one interpreter for each rule, in table order, and stores its index in PorN. It must run
// after every change of the rule table, because the list is emptied first and the old indexes then
// mean nothing. If the second of three rules fails, PorN becomes 0, -1, 1.
void TQorDBGrid::ReFillExpressionListForConditionVisualSettings()
{
  TQorDBGridStoreState& st = storeState();
  st.interpreters.clear();
  lastConditionRow_ = -1;
  MemDataSet* t = condRules_.get();
  if (!t || !t->active())
    return;
  Field* expr = t->fieldByName(QStringLiteral("Expression"));
  Field* porN = t->fieldByName(QStringLiteral("PorN"));
  const Bookmark mark = t->bookmark();
  t->disableControls();
  for (t->first(); !t->eof(); t->next()) {
    int index = -1;
    try {
      auto ip = std::make_unique<TdxfExpressionExplorer>();
      // These names pair with the branches of ExpFunction(); a name added only here would return
      // its argument unchanged.
      ip->SetFunctionNameList({QStringLiteral("Round"), QStringLiteral("Abs")});
      ip->OnConvertWord = [this](TdxfExpressionExplorer* s, QString& w) { ExpConvertWord(s, w); };
      ip->OnFunctionPerforming = [this](TdxfExpressionExplorer* s, const QString& n, double& v) {
        ExpFunction(s, n, v);
      };
      ip->SetExpressions(expressionLines(expr->asString()));
      // The index is taken after the push, so an exception anywhere above leaves it at -1.
      st.interpreters.push_back(std::move(ip));
      index = int(st.interpreters.size()) - 1;
    } catch (...) {
      // A rule whose interpreter cannot be made is skipped: it never applies.
    }
    // Written for a failed rule too, so that an index from an earlier fill cannot point at another
    // rule's interpreter.
    t->edit();
    porN->setAsInteger(index);
    t->post();
  }
  if (t->bookmarkValid(mark))
    t->gotoBookmark(mark);
  t->enableControls();
  // Cached results come from the previous rules and would otherwise still be painted.
  ruleCache_.clear();
  viewport()->update();
}

// Runs one rule for one row and gives its result cut towards zero: 1.7 gives 1, 0.9 and -0.5 give
// 0. An index outside the list, such as the -1 of a skipped rule, and a failing expression give 0
// as well.
int TQorDBGrid::EvaluateConditionRule(int porN, int recIndex)
{
  TQorDBGridStoreState& st = storeState();
  if (porN < 0 || porN >= int(st.interpreters.size()))
    return 0;
  TdxfExpressionExplorer* ip = st.interpreters[std::size_t(porN)].get();
  // Tells ExpConvertWord() which row to read while the expression runs, so the data set itself
  // need not move.
  st.evalRow = recIndex;
  try {
    // Each row starts clean: a variable set for one row must not colour the next.
    ip->Reset();
    ip->Execute();
    ip->Tag = int(std::trunc(ip->GetResult()));
  } catch (...) {
    ip->Tag = 0;
  }
  // Reached after a failure too, since the catch lets nothing through. A value left standing would
  // make later conversions read this row instead of the current record.
  st.evalRow = -1;
  return ip->Tag;
}

// Replaces a word of the expression by the number it stands for: the value of the field with that
// name in the row being evaluated. Whatever has no number, such as an unknown name, a null, other
// text or an error, becomes 0, so the expression can still be computed.
void TQorDBGrid::ExpConvertWord(TdxfExpressionExplorer* sender, QString& word)
{
  const QChar point = sender ? sender->GetDecimalSeparator() : QLatin1Char('.');
  const auto number = [point](double v) {
    // 17 significant digits are enough to read the same double back. The point then gives way to
    // the interpreter's own separator: 2.5 becomes "2,5" where that is a comma.
    QString s = QString::number(v, 'g', 17);
    if (point != QLatin1Char('.'))
      s.replace(QLatin1Char('.'), point);
    return s;
  };
  try {
    DataSet* ds = GetDataSet();
    const Field* f = nullptr;
    if (ds)
      for (int i = 0; i < ds->fieldCount() && !f; ++i)
        if (ds->field(i)->fieldName().compare(word, Qt::CaseInsensitive) == 0)
          f = ds->field(i);
    if (!f) {
      word = QStringLiteral("0");
      return;
    }
    const TQorDBGridStoreState* st = storeStateIfAny();
    // evalRow is used only while it lies inside the data set; otherwise the current record counts.
    // recNo() starts at 1 and rows at 0, so record 3 is row 2, and a result below 0 reads as no
    // value.
    const int row = st && st->evalRow >= 0 && st->evalRow < ds->recordCount() ? st->evalRow : ds->recNo() - 1;
    const QVariant v = row >= 0 ? ds->valueAt(row, f) : QVariant();
    const FieldType type = f->dataType();
    // Text and booleans share one path, ahead of the null test: a null becomes empty text, fails
    // the number conversion and ends as 0.
    if (type == FieldType::String || type == FieldType::WideString || type == FieldType::Boolean) {
      QString text = v.typeId() == QMetaType::Bool ? (v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
                                                   : v.toString().toUpper();
      // Upper case and trimming let " да " match "ДА" and give 1.
      text = text.trimmed();
      if (text == QStringLiteral("TRUE") || text == QStringLiteral("ДА"))
        word = QStringLiteral("1");
      else if (text == QStringLiteral("FALSE") || text == QStringLiteral("НЕ"))
        word = QStringLiteral("0");
      else {
        bool ok = false;
        QString t = text;
        // Accepts a decimal comma, so "12,5" is read as 12.5. Text with both marks, such as
        // "1.234,5", turns into "1.234.5", is no number and gives 0.
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        const double d = t.toDouble(&ok);
        word = ok ? number(d) : QStringLiteral("0");
      }
      return;
    }
    if (!v.isValid() || v.isNull()) {
      word = QStringLiteral("0");
      return;
    }
    // A date or time is its stored day number, without the local clock.
    if (isDateTimeType(type))
      word = number(ds->dayNumberAt(row, f));
    else {
      bool ok = false;
      const double d = v.toDouble(&ok);
      word = ok ? number(d) : QStringLiteral("0");
    }
  } catch (...) {
    word = QStringLiteral("0");
  }
}

// Works on the value in place and leaves it unchanged for any other name. Round takes halves away
// from zero: 2.5 gives 3 and -2.5 gives -3, where a bare floor(value + 0.5) would give -2.
void TQorDBGrid::ExpFunction(TdxfExpressionExplorer*, const QString& name, double& value)
{
  if (name.compare(QLatin1String("Round"), Qt::CaseInsensitive) == 0)
    value = value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5);
  else if (name.compare(QLatin1String("Abs"), Qt::CaseInsensitive) == 0)
    value = std::fabs(value);
}

// ---- clearing ----

void TQorDBGrid::ClearColumnsVisualSettings()
{
  std::vector<GridColumn> cols = Columns();
  std::vector<int> widths;
  for (int i = 0; i < int(cols.size()); ++i)
    widths.push_back(columnWidth(i));
  for (GridColumn& c : cols) {
    // An invalid colour stands for "no own colour"; SetColumnsVisualSettings() then offers the
    // grid's colour instead.
    c.color = QColor();
    c.fontColor = QColor();
    c.hasFont = false;
    c.font = QFont();
  }
  // SetColumns() replaces the whole column list, so the sort order and the widths read above are
  // put back after it and only the look changes.
  const auto keepSort = sort_;
  SetColumns(cols);
  sort_ = keepSort;
  for (int i = 0; i < int(widths.size()); ++i)
    setColumnWidth(i, widths[std::size_t(i)]);
}

// With all set, empties the rule table. Otherwise it deletes only the rules whose key values are
// no longer found in the data set, which must be open for that.
void TQorDBGrid::ClearRowsVisualSettings(bool all)
{
  MemDataSet* t = rowRules_.get();
  if (!t || !t->active())
    return;
  if (all) {
    t->emptyTable();
  } else {
    DataSet* ds = GetDataSet();
    if (!ds || !ds->active())
      return;
    // keys and names run in parallel, so that values and field names match in locate(). Only key
    // columns the data set still has take part.
    std::vector<Field*> keys;
    QStringList names;
    for (int i = 0; i < t->fieldCount(); ++i)
      if (t->field(i)->fieldName() != QStringLiteral("Settings") && ds->findField(t->field(i)->fieldName())) {
        keys.push_back(t->field(i));
        names << t->field(i)->fieldName();
      }
    // locate() moves the data set for each rule that is looked up; the user's record comes back at
    // the end of this block.
    KeepPosition keep(ds);
    t->first();
    while (!t->eof()) {
      QVariantList values;
      bool any = false;
      for (Field* k : keys) {
        values << k->value();
        any = any || !k->isNull();
      }
      // A rule whose keys are all null is kept, and so is every rule when no key column is left.
      // After a delete the following record is the current one, so next() is called only when the
      // rule stays.
      if (any && !ds->locate(names.join(QLatin1Char(';')), values))
        t->deleteRecord();
      else
        t->next();
    }
  }
  ruleCache_.clear();
}

void TQorDBGrid::ClearConditionsVisualSettings()
{
  if (condRules_ && condRules_->active())
    condRules_->emptyTable();
  // Run on the emptied table, this drops the old interpreters and the cached results.
  ReFillExpressionListForConditionVisualSettings();
}

// ---- dialogs ----

void TQorDBGrid::ShowColorAndFontSettings()
{
  TQorDBGridColorAndFontSettings dlg(this);
  dlg.CBRowSettings->setChecked(UseRowSettings);
  dlg.CBConditionSettings->setChecked(UseConditionSettings);
  if (dlg.exec() != QDialog::Accepted)
    return;
  UseRowSettings = dlg.CBRowSettings->isChecked();
  UseConditionSettings = dlg.CBConditionSettings->isChecked();
  lastConditionRow_ = -1;
  viewport()->update();
  SettingsModified();
}

void TQorDBGrid::ClearVisualSettings()
{
  TQorDBGridColorAndFontClear dlg(this);
  if (dlg.exec() != QDialog::Accepted)
    return;
  QString question = QStringLiteral("Сигурни ли сте, че желаете да зачистите настройките за цветове и шрифтове");
  bool any = false;
  for (QCheckBox* c : {dlg.CBColumns, dlg.CBRows, dlg.CBConditions, dlg.CBRowsNotFound})
    if (c->isChecked()) {
      any = true;
      question += QStringLiteral("\n\"") + c->text() + QLatin1Char('"');
    }
  // Nothing ticked or any answer but Yes leaves everything as it was; No is the default button.
  if (!any || MessageDlgQor(question, mtConfirmation, mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return;
  if (dlg.CBColumns->isChecked())
    ClearColumnsVisualSettings();
  // Clearing all row rules includes those without a row, so the narrower choice counts only when
  // this one is off.
  if (dlg.CBRows->isChecked())
    ClearRowsVisualSettings(true);
  else if (dlg.CBRowsNotFound->isChecked())
    ClearRowsVisualSettings(false);
  if (dlg.CBConditions->isChecked())
    ClearConditionsVisualSettings();
  lastConditionRow_ = -1;
  viewport()->update();
  SettingsModified();
}

void TQorDBGrid::SetColumnsVisualSettings()
{
  std::vector<GridColumn> cols = Columns();
  std::vector<TGridFontColorSet> sets;
  const QColor fontColor = palette().color(QPalette::Text);
  for (int i = 0; i < int(cols.size()); ++i) {
    const GridColumn& c = cols[std::size_t(i)];
    TGridFontColorSet s;
    // The caption is the title on screen when the column is shown, then the column's own title,
    // the field's label and last the bare field name.
    const int shown = model_->shownColumn(i);
    const Field* field = GetDataSet() ? GetDataSet()->findField(c.fieldName) : nullptr;
    s.Caption = shown >= 0                ? ColumnTitle(shown)
                : !c.title.isEmpty()      ? c.title
                : field                   ? field->displayLabel()
                                          : c.fieldName;
    s.Name = QStringLiteral("FrSet") + QString::number(i);
    s.DefaultFont = font();
    s.DefaultFontColor = fontColor;
    s.DefaultColor = GridColor();
    // A column without its own font or colours is shown with the grid's, so the dialog never
    // starts from an invalid colour.
    s.Font = c.hasFont ? c.font : font();
    s.FontColor = c.fontColor.isValid() ? c.fontColor : fontColor;
    s.Color = c.color.isValid() ? c.color : GridColor();
    sets.push_back(s);
  }
  // The dialog edits sets in place. Until it returns true only copies have changed, so leaving
  // here cancels without a trace.
  if (!RunGridFontColorSets()(this, QStringLiteral("Настройки на цветове и шрифтове по колони"), sets))
    return;
  std::vector<int> widths;
  for (int i = 0; i < int(cols.size()); ++i)
    widths.push_back(columnWidth(i));
  // Sets and columns are paired by index. After acceptance each column carries its own font and
  // colours, even where the defaults were left.
  for (int i = 0; i < int(cols.size()) && i < int(sets.size()); ++i) {
    GridColumn& c = cols[std::size_t(i)];
    const TGridFontColorSet& s = sets[std::size_t(i)];
    c.color = s.Color;
    c.fontColor = s.FontColor;
    c.font = s.Font;
    c.hasFont = true;
  }
  const auto keepSort = sort_;
  SetColumns(cols);
  sort_ = keepSort;
  for (int i = 0; i < int(widths.size()); ++i)
    setColumnWidth(i, widths[std::size_t(i)]);
  viewport()->update();
  SettingsModified();
}

void TQorDBGrid::SetRowVisualSettings()
{
  if (!CreateMemRowVisualSettings())
    return;
  DataSet* ds = GetDataSet();
  MemDataSet* t = rowRules_.get();
  if (!ds || !ds->active())
    return;
  QString keys;
  QVariantList values;
  QString settings;
  // Looks up the rule of the current row, so that the dialog opens with its settings; with no keys
  // or no rule the text stays empty.
  if (PrepareForLocateRowKeys(keys, values, ds->recNo() - 1) > 0) {
    const QVariant v = t->lookup(keys, values, QStringLiteral("Settings"));
    if (v.isValid())
      settings = v.toString();
  }
  std::vector<TGridFontColorSet> sets = VisualSettingsSets(*this, settings);
  if (!RunGridFontColorSets()(this, QStringLiteral("Настройки на цветове и шрифтове по редове"), sets))
    return;
  // Made once, before any record moves, and then stored unchanged for each marked row.
  const QString doc = VisualSettingsFromSets(
      *this, sets, [this](const TGridFontColorSet& s) { return VisualSettingsSetField(*this, s); });
  // The rule of the data set's current row: found by its key values and edited, or appended.
  const auto saveCurrent = [&] {
    // The keys are read anew on each call, because the loop over marked rows has moved the data
    // set since the last one.
    QString k;
    QVariantList vals;
    const bool found = PrepareForLocateRowKeys(k, vals, ds->recNo() - 1) > 0 && t->locate(k, vals);
    if (found)
      t->edit();
    else
      t->append();
    // Copies the key values from the data row, which gives an appended rule its identity; on an
    // edited rule they are the values it was found by.
    for (int i = 0; i < t->fieldCount(); ++i) {
      Field* tf = t->field(i);
      if (tf->fieldName() == QStringLiteral("Settings"))
        continue;
      if (const Field* f = ds->findField(tf->fieldName()))
        tf->setValue(f->value());
    }
    t->fieldByName(QStringLiteral("Settings"))->setAsString(doc);
    t->post();
  };
  if (MarkedCount() == 0) {
    saveCurrent();
  } else {
    KeepPosition keep(ds);
    // A mark whose record can no longer be reached is passed over.
    for (int i = 0; i < SelectedRows()->count(); ++i)
      if (ds->gotoBookmark(SelectedRows()->at(i)))
        saveCurrent();
  }
  ruleCache_.clear();
  // The rules are already stored, so a No keeps them for later and only leaves them switched off.
  if (!UseRowSettings && askSwitchOn(QStringLiteral("Настройки на цветове и шрифтове по редове")))
    UseRowSettings = true;
  if (UseRowSettings)
    viewport()->update();
  SettingsModified();
}

void TQorDBGrid::SetConditionVisualSettings()
{
  if (!CreateMemConditionVisualSettings())
    return;
  TQorDBGridConditionSettings dlg(this, this);
  if (dlg.exec() != QDialog::Accepted)
    return;
  // Must come before the refill, which builds the interpreters from the rule table as it stands.
  dlg.WriteToGrid();
  ReFillExpressionListForConditionVisualSettings();
  if (!UseConditionSettings && askSwitchOn(QStringLiteral("Настройки на цветове и шрифтове по условия")))
    UseConditionSettings = true;
  if (UseConditionSettings) {
    lastConditionRow_ = -1;
    viewport()->update();
  }
  SettingsModified();
}
