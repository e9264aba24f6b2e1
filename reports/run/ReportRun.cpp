/*
 * Runs a report description over a source data set and leaves the outcome in the description's
 * result table. RunDescription drives the steps in a fixed order: calculated fields, conditions,
 * parameters, grouping, hiding, order, totals, fixed table, subtotals and row numbers. Some steps
 * change the current result table and others put a new one in its place, so each takes it from the
 * description again. Conditions travel as one filter text, built from the helpers that the
 * parameter step also uses. Rows are mostly moved a column at a time, with a cell-by-cell copy for
 * fields whose values need the cursor.
 */
#include "ReportRun.h"

#include "DataSetFilterExpr.h"
#include "DataSource.h"
#include "ExpressionCalc.h"
#include "GlobalUMessages.h"
#include "ObjRefU.h"
#include "QorException.h"
#include "ReportCallContext.h"
#include "ReportGrouping.h"
#include "ReportParams.h"
#include "ReportSubtotals.h"

#include <algorithm>
#include <vector>

namespace Internal::ReportRunImpl {

// These are the codes of TFieldRef::FieldType, an int, not the FieldType enum that the table's
// fields carry.
bool numberType(int t) { return t == 4 || t == 9 || t == 10; }

// Both definitions numbers, both texts or both dates.
bool comparableTypes(int a, int b)
{
  return (numberType(a) && numberType(b)) || (a == 7 && b == 7) || (a == 5 && b == 5);
}

// The operators that FilterOperatorText writes as = > < <> >= and <=. Only these may compare two
// fields.
bool isComparison(int op) { return (op >= 1 && op <= 4) || op == 14 || op == 15; }

// Whether a text of the table ends in a blank (in any row it stores), which
// the copy drops (copyColumns).
bool trailingBlanks(const DataSet& table)
{
  for (int i = 0; i < table.fieldCount(); ++i) {
    const Field* f = table.field(i);
    const Field::Column& c = f->column();
    if (!isStringType(f->dataType()) || c.kind != Field::Column::Kind::Str)
      continue;
    const std::size_t rows = c.rows();
    for (std::size_t r = 0; r < rows; ++r) {
      if (c.isNull(r))
        continue;
      const QStringView text = c.textAt(r);
      if (!text.isEmpty() && text.back() == u' ')
        return true;
    }
  }
  return false;
}

// Whether the run copies the table before its conditions (description given)
// or its calculated fields (none): a field calculated or looked up, or a text
// whose width the description gives otherwise while some text ends in a
// blank. The copy of plain data fields changes no value but those blanks
// (the width is not enforced on the copy), so texts without them are read
// where they are.
bool needsCopy(const DataSet& table, const TSprDescription* description)
{
  bool narrowed = false;
  for (int i = 0; i < table.fieldCount(); ++i) {
    const Field* f = table.field(i);
    if (f->kind != FieldKind::Data)
      return true;
    if (description && isStringType(f->dataType())) {
      const TFieldRef* def = description->Fields.FindByFieldName(f->fieldName());
      narrowed = narrowed || (def && def->Width != f->size());
    }
  }
  // The scan can read every stored text, so it runs last and only when some width differs. Without
  // a description narrowed stays false and only a field that is not plain data asks for a copy.
  return narrowed && trailingBlanks(table);
}

// The rows of source (all its fields plain data) into target a column at a
// time, as the copy cell by cell makes them: texts shared, those with
// trailing blanks stored without them. False (nothing copied) when a field is
// calculated or looked up, whose values only the cursor gives.
bool copyColumns(DataSet& source, TDoublememTable& target, const std::vector<std::pair<Field*, Field*>>& map)
{
  // Checked before any row is appended, so a false return leaves target empty and the caller can
  // turn to the other copy.
  for (const auto& [to, from] : map)
    if (from->kind != FieldKind::Data)
      return false;
  const std::size_t rows = std::size_t(source.recordCount());
  // All rows are added as Nulls first, then each column is written over them. Every target field
  // has its source in map, so no column is left out.
  const std::size_t first = target.appendRawNulls(rows);
  // Keys are copied and not renumbered, so the largest one has to be found for finishRawRows.
  qint64 lastKey = 0;
  for (const auto& [to, from] : map) {
    target.storeRawColumnFrom(first, to, source, nullptr, rows, from);
    const Field::Column& column = to->column();
    if (to->dataType() == FieldType::AutoInc) {
      for (std::size_t r = first; r < first + rows; ++r)
        if (!column.isNull(r))
          lastKey = std::max<qint64>(lastKey, column.i32[r]);
    } else if (isStringType(to->dataType()) && column.kind == Field::Column::Kind::Str) {
      for (std::size_t r = first; r < first + rows; ++r) {
        if (column.isNull(r))
          continue;
        QStringView text = column.textAt(r);
        if (text.isEmpty() || text.back() != u' ')
          continue;
        while (!text.isEmpty() && text.back() == u' ')
          text.chop(1);
        // text is a view into the very column being written, so toString() takes its own copy
        // before the store. "ab  " becomes "ab"; only the blank character is cut, not tabs.
        target.storeRawValue(r, to, QVariant(text.toString()));
      }
    }
  }
  target.finishRawRows(lastKey);
  return true;
}

} // namespace Internal::ReportRunImpl

// The operator as filter text, with its own blanks around it so that pieces can be joined without
// separators. Codes 7 to 11 are connectives and brackets, which stand as entries of their own in a
// condition list. Codes 5 and 12 share " like " and differ only in the pattern the caller builds.
// An unknown code gives an empty text.
QString FilterOperatorText(int op)
{
  switch (op) {
  case 1: return QStringLiteral(" = ");
  case 2: return QStringLiteral(" > ");
  case 3: return QStringLiteral(" < ");
  case 4: return QStringLiteral(" <> ");
  case 5:
  case 12: return QStringLiteral(" like ");
  case 6: return QStringLiteral(" is null ");
  case 7: return QStringLiteral(" and ");
  case 8: return QStringLiteral(" or ");
  case 9: return QStringLiteral(" not ");
  case 10: return QStringLiteral(" ( ");
  case 11: return QStringLiteral(" ) ");
  case 13: return QStringLiteral(" in ");
  case 14: return QStringLiteral(" >= ");
  case 15: return QStringLiteral(" <= ");
  default: return QString();
  }
}

// The operator in the words shown to the user. Codes without a word of their own, such as the
// comparisons and the brackets, fall back to the filter's text.
QString OperatorCaption(int op)
{
  switch (op) {
  case 5: return QStringLiteral(" има ");
  case 6: return QStringLiteral(" празно ");
  case 7: return QStringLiteral(" И ");
  case 8: return QStringLiteral(" ИЛИ ");
  case 9: return QStringLiteral(" НЕ ");
  case 12: return QStringLiteral(" като ");
  case 13: return QStringLiteral(" във ");
  default: return FilterOperatorText(op);
  }
}

// Doubling the single quotes keeps a quote inside the value from ending the literal: a'b becomes
// 'a''b'. With quoted false, as conditions on numbers ask, the value goes in as it is.
QString FilterLiteral(const QString& value, bool quoted)
{
  if (!quoted)
    return value;
  QString v = value;
  v.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + v + QLatin1Char('\'');
}

QString FilterInList(const QString& values, bool quoted)
{
  // One comma at the end is forgiven: "a,b," gives 'a','b'. An empty item in the middle stays, and
  // blanks around items are kept, so "a, b" gives 'a',' b'. The size check lets an empty text
  // through as one empty item.
  QStringList items = values.split(QLatin1Char(','));
  if (items.size() > 1 && items.last().isEmpty())
    items.removeLast();
  for (QString& item : items)
    item = FilterLiteral(item, quoted);
  return items.join(QLatin1Char(','));
}

// ---- conditions

QString TConditionsNavObjectList::ConditionText(const TCondition& c, const DataSet& source)
{
  using namespace Internal::ReportRunImpl;
  // An empty return means that the condition adds nothing to the filter. The checks go from the
  // least needed to the most: connectives need no field, " is null " needs a definition, and the
  // rest need the field to exist in source.
  const int op = c.Operator;
  const TFieldRef* def = c.GetField();
  if (op == 6)
    return def ? def->Name + QStringLiteral(" is null ") : QString();
  if (op >= 7 && op <= 11)
    return FilterOperatorText(op);
  if (!def || !(isComparison(op) || op == 5 || op == 12 || op == 13))
    return QString();
  const Field* a = source.findField(def->Name);
  if (!a)
    return QString();
  const bool hasValue = c.Value.isValid() && !c.Value.isNull();
  const QString v = c.Value.toString();
  // Quoting follows the definition's type, while the like patterns below ask for the type of the
  // actual field in source.
  const bool quoted = def->FieldType == 5 || def->FieldType == 7;
  const bool text = isStringType(a->dataType());
  // A value that is present decides the matter: if the operator does not fit the field, the
  // condition is dropped and the second field is not tried.
  if (hasValue) {
    if (isComparison(op))
      return a->fieldName() + FilterOperatorText(op) + FilterLiteral(v, quoted);
    if (op == 13)
      return a->fieldName() + QStringLiteral(" in  (") + FilterInList(v, quoted) + QStringLiteral(") ");
    // ApplyFilter gives the parser * and ? as its pattern characters, so a % in the value is
    // turned into *.
    if (op == 12 && text)
      return a->fieldName() + QStringLiteral(" like ") + FilterLiteral(QString(v).replace(QLatin1Char('%'), QLatin1Char('*')), true);
    if (op == 5 && text)
      return a->fieldName() + QStringLiteral(" like ") + FilterLiteral(QLatin1Char('*') + v + QLatin1Char('*'), true);
    return QString();
  }
  const TFieldRef* second = c.SecondField();
  if (!isComparison(op) || !second)
    return QString();
  // Comparison with another field, reached only without a value. Both fields must be in source and
  // their definitions of one comparable sort.
  const Field* b = source.findField(second->Name);
  if (!b || !comparableTypes(def->FieldType, second->FieldType))
    return QString();
  return a->fieldName() + (op == 4 ? QStringLiteral("<>") : FilterOperatorText(op)) + b->fieldName();
}

// Joins the pieces without separators, because the connectives are conditions themselves and bring
// their blanks. The entries "A = 1", operator 7 and "B > 2" give "A = 1 and B > 2".
QString TConditionsNavObjectList::BuildFilterText(const TSprDescription& description, const DataSet& source)
{
  QString text;
  for (int i = 0; i < description.Conditions.Count(); ++i)
    text += ConditionText(*description.Conditions.At(i), source);
  return text;
}

// Appends the rows of input that satisfy text to result and keeps the rows already there. An empty
// text passes every row, and an inactive or empty input adds none. False means that the text could
// not be parsed; result is then open but has gained no rows.
bool TConditionsNavObjectList::ApplyFilter(const QString& text, DataSet& input, TDoublememTable& result)
{
  if (!result.active())
    result.open();
  if (!input.active() || input.isEmpty())
    return true;
  std::unique_ptr<FilterExpression> expression;
  const QString trimmed = text.trimmed();
  if (!trimmed.isEmpty()) {
    try {
      expression = FilterExpression::parse(trimmed, input, FilterSyntax{u'*', u'?', false});
    } catch (const EQorException& e) {
      MessageDlgQor(QStringLiteral("Неправилно съставено условие :\r") + e.message(), mtError, mbOK, 0);
      return false;
    }
  }
  // One map of the result's fields to the input's, built once.
  std::vector<std::pair<Field*, Field*>> map;
  // Starts at 1 because field 0 is the key, numbered here and never copied. Fields are matched by
  // name, and one that input lacks stays Null in the new rows.
  for (int i = 1; i < result.fieldCount(); ++i)
    if (Field* from = input.findField(result.field(i)->fieldName()))
      map.emplace_back(result.field(i), from);
  Field* key = result.fieldCount() > 0 ? result.field(0) : nullptr;
  qint64 lastKey = 0;
  // New keys go on after the largest present: with 7 as the highest, the first passing row gets 8.
  for (int r = 0; r < result.recordCount(); ++r)
    lastKey = std::max(lastKey, key ? result.valueAt(r, key).toLongLong() : 0);
  // The passing rows first, then their values column by column: each column
  // is read and written in one sweep, which keeps it in the caches.
  const std::vector<int> passing =
      input.visibleRowsWhere([&] { return !expression || expression->evaluate(); });
  const std::size_t first = result.appendRawNulls(passing.size());
  if (key)
    for (std::size_t i = 0; i < passing.size(); ++i)
      result.storeRawInt64(first + i, key, ++lastKey);
  for (const auto& [to, from] : map)
    result.storeRawColumnFrom(first, to, input, passing.data(), passing.size(), from);
  result.finishRawRows(lastKey);
  result.first();
  return true;
}

// ---- steps

namespace Internal::ReportRunImpl {

// The copy's table: source's fields, texts as wide as the description gives them.
std::unique_ptr<TDoublememTable> copyStructure(const DataSet& source, const TSprDescription& description,
                                               std::vector<std::pair<Field*, Field*>>& map)
{
  auto target = std::make_unique<TDoublememTable>();
  for (int i = 0; i < source.fieldCount(); ++i) {
    Field* from = source.field(i);
    int size = from->size();
    if (isStringType(from->dataType()))
      if (const TFieldRef* def = description.Fields.FindByFieldName(from->fieldName()))
        size = def->Width;
    // The pairs are (copy's field, source's field). Moving the unique_ptr out does not move the
    // table, so the pointers stay good while both tables live.
    map.emplace_back(target->addField(from->fieldName(), from->dataType(), size), from);
  }
  target->open();
  return target;
}

} // namespace Internal::ReportRunImpl

// Tries the copy by columns first and falls back to the cursor when a field is not plain data. An
// inactive source gives an open table without rows.
std::unique_ptr<TDoublememTable> TSprRunSteps::CopyDataSetToMemTable(DataSet& source,
                                                                      const TSprDescription& description)
{
  std::vector<std::pair<Field*, Field*>> map;
  auto target = Internal::ReportRunImpl::copyStructure(source, description, map);
  if (!source.active() || Internal::ReportRunImpl::copyColumns(source, *target, map))
    return target;
  return CopyDataSetCellByCell(source, description);
}

// The copy through the cursor: from->value() reads the current row, which is what calculated and
// looked-up fields need. It must cut trailing blanks and track the largest key just as copyColumns
// does, since the two stand in for each other.
std::unique_ptr<TDoublememTable> TSprRunSteps::CopyDataSetCellByCell(DataSet& source,
                                                                      const TSprDescription& description)
{
  std::vector<std::pair<Field*, Field*>> map;
  auto target = Internal::ReportRunImpl::copyStructure(source, description, map);
  if (!source.active())
    return target;
  qint64 lastKey = 0;
  {
    DataSetWalk walk(source, DataSetWalk::NoBusyCursor);
    for (source.first(); !source.eof(); source.next()) {
      const std::size_t row = target->appendRaw();
      for (const auto& [to, from] : map) {
        QVariant v = from->value();
        if (isStringType(from->dataType()) && v.isValid()) {
          QString s = v.toString();
          while (!s.isEmpty() && s.back() == u' ')
            s.chop(1);
          v = s;
        }
        if (to->dataType() == FieldType::AutoInc)
          lastKey = std::max(lastKey, v.toLongLong());
        target->storeRawValue(row, to, v);
      }
    }
  }
  target->finishRawRows(lastKey);
  return target;
}

// Fills the description's own result table with the rows that pass. ApplyFilter appends, so the
// table should be empty at this point; RunDescription sees to that.
bool TSprRunSteps::ApplyConditions(TSprDescription& description, DataSet& input)
{
  TDoublememTable* result = description.ResultTable();
  if (!result)
    return false;
  const QString text = TConditionsNavObjectList::BuildFilterText(description, input);
  return TConditionsNavObjectList::ApplyFilter(text, input, *result);
}

void TSprRunSteps::HideInvisibleFields(TSprDescription& description)
{
  TDoublememTable* result = description.ResultTable();
  if (!result)
    return;
  // Only the visible flag changes and the values stay. The flag sits on the fields of the current
  // table, so this has to run after grouping, which brings new fields.
  for (int i = 0; i < description.Fields.Count(); ++i) {
    const TFieldRef* def = description.Fields.At(i);
    if (!def->Visible)
      if (Field* f = result->findField(def->Name))
        f->visible = false;
  }
}

// The sort text for sortBy, with ":D" marking a descending field: A ascending and B descending
// give "A;B:D;". An entry with a non-zero Tag is looked up by that tag, the others by their field
// definition. Entries whose field is not in the result are skipped.
QString TSprRunSteps::OrderSortText(const TSprDescription& description)
{
  const DataSet* result = description.ResultTable();
  QString text;
  if (!result)
    return text;
  for (int i = 0; i < description.OrderBy.Count(); ++i) {
    const TOrderBy* entry = description.OrderBy.At(i);
    QString name;
    if (entry->Tag != 0) {
      const TFieldRef* column = description.FindByTag(entry->Tag, true);
      if (column && result->findField(column->Name))
        name = column->Name;
    } else if (const TFieldRef* def = entry->GetField(); def && result->findField(def->Name)) {
      name = def->Name;
    }
    if (!name.isEmpty())
      text += name + (entry->Ascending ? QStringLiteral(";") : QStringLiteral(":D;"));
  }
  return text;
}

void TSprRunSteps::ApplyOrder(TSprDescription& description)
{
  TDoublememTable* result = description.ResultTable();
  if (!result)
    return;
  // The sorted rows are then written into a new table, so that their sorted order becomes the
  // stored order. The totals and row-number steps go back to the stored order and would otherwise
  // lose the sort.
  SortRows(*result, OrderSortText(description));
  auto sorted = std::make_unique<TDoublememTable>();
  Field* key = sorted->addField(QStringLiteral("RecID1"), FieldType::AutoInc);
  std::vector<std::pair<Field*, Field*>> map;
  // Field 0, the old key, is left behind; RecID1 takes its place.
  for (int i = 1; i < result->fieldCount(); ++i) {
    Field* from = result->field(i);
    Field* to = sorted->addField(from->fieldName(), from->dataType(), from->size());
    CopyFieldProperties(*to, *from);
    to->setSizeLimited(from->sizeLimited());
    map.emplace_back(to, from);
  }
  key->visible = false;
  key->readOnly = true;
  sorted->open();
  // Column by column: each column of the sorted rows is read and written in
  // one sweep, which keeps it in the caches.
  const int rows = result->recordCount();
  const std::size_t first = sorted->appendRawNulls(std::size_t(rows));
  // Keys run from 1 in sorted order, so each equals its row's position. FillRowNumbers compares
  // the two to find subtotal rows.
  for (int r = 0; r < rows; ++r)
    sorted->storeRawInt64(first + std::size_t(r), key, r + 1);
  for (const auto& [to, from] : map)
    sorted->storeRawColumnFrom(first, to, *result, nullptr, std::size_t(rows), from);
  sorted->finishRawRows(rows);
  sorted->first();
  description.SetResultTable(std::move(sorted));
}

void TSprRunSteps::SortRows(DataSet& table, const QString& sortText)
{
  // The letter-case setting belongs to the table, so it is put back on both ways out. Sorting
  // under LetterCase, the rule SameValue uses, keeps texts that count as equal next to each other.
  const bool saved = table.caseSensitiveSort();
  table.setCaseSensitiveSort(LetterCase == Qt::CaseSensitive);
  try {
    table.sortBy(sortText);
  } catch (...) {
    table.setCaseSensitiveSort(saved);
    throw;
  }
  table.setCaseSensitiveSort(saved);
}

// Equality as the grouping sees it. Two absent values are the same, an absent and a present one
// are not. LetterCase applies only when both hold a QString; other types are left to QVariant's
// own comparison.
bool TSprRunSteps::SameValue(const QVariant& a, const QVariant& b)
{
  const bool hasA = a.isValid() && !a.isNull(), hasB = b.isValid() && !b.isNull();
  if (!hasA || !hasB)
    return hasA == hasB;
  if (a.metaType().id() == QMetaType::QString && b.metaType().id() == QMetaType::QString)
    return a.toString().compare(b.toString(), LetterCase) == 0;
  return a == b;
}

void TSprRunSteps::ToStoredOrder(DataSet& table)
{
  // An empty sort text brings back the order in which the rows are stored; a table without a sort
  // is left alone.
  if (!table.sortText().isEmpty())
    table.sortBy(QString());
}

// Appends one row with the sums of the numeric fields whose tag is negative, the mark of a summed
// column. Without such a field nothing is added and the return is false. A table without rows but
// with such fields still gets its row, with zeros.
bool TSprRunSteps::AddTotalsRow(TDoublememTable& table)
{
  ToStoredOrder(table);
  std::vector<Field*> summed;
  for (int i = 0; i < table.fieldCount(); ++i)
    if (table.field(i)->tag < 0 && isNumericType(table.field(i)->dataType()))
      summed.push_back(table.field(i));
  if (summed.empty())
    return false;
  std::vector<long double> sums(summed.size(), 0.0L);
  const int rows = table.recordCount();
  // Field by field in the stored order, straight from the typed column
  // (a Null adds nothing, as its value 0 did).
  using K = Field::Column::Kind;
  for (std::size_t i = 0; i < summed.size(); ++i) {
    const Field::Column& c = summed[i]->column();
    long double& sum = sums[i];
    for (int r = 0; r < rows; ++r) {
      // r counts rows in the table's current order, while the typed column is indexed by stored
      // row, hence rowAt.
      const std::size_t row = table.rowAt(r);
      if (c.isNull(row))
        continue;
      switch (c.kind) {
      case K::I32: sum += double(c.i32[row]); break;
      case K::I64: sum += double(c.i64[row]); break;
      case K::F64: sum += c.f64[row]; break;
      default: sum += table.valueAt(r, summed[i]).toDouble(); break;
      }
    }
  }
  table.append();
  for (std::size_t i = 0; i < summed.size(); ++i) {
    if (isIntegerType(summed[i]->dataType()))
      summed[i]->setAsInteger(qint64(sums[i]));
    else
      summed[i]->setAsFloat(double(sums[i]));
  }
  table.post();
  // Taken right after the post, while the cursor is still on the new row.
  table.SetTotalsRow(table.bookmark());
  return true;
}

void TSprRunSteps::AppendTotals(TSprDescription& description)
{
  TDoublememTable* result = description.ResultTable();
  description.HasTotals = result && AddTotalsRow(*result);
}

// Writes 1, 2, 3 and so on into the numeric fields whose attributeSet is "1", the mark the
// grouping gives to row-number columns. The count starts again after each run of subtotal rows,
// which get no number.
void TSprRunSteps::FillRowNumbers(DataSet& table)
{
  ToStoredOrder(table);
  std::vector<Field*> numbers;
  bool totals = false;
  for (int i = 0; i < table.fieldCount(); ++i) {
    Field* f = table.field(i);
    totals = totals || f->tag < 0;
    if (f->attributeSet == QLatin1String("1") && isNumericType(f->dataType()))
      numbers.push_back(f);
  }
  if (numbers.empty() || table.isEmpty() || table.fieldCount() == 0)
    return;
  Field* key = table.field(0);
  // A subtotal row stands before rows added ahead of it: its position is
  // below its key.
  auto subtotal = [&] { return table.recNo() < key->asLargeInt(); };
  qint64 counter = 0;
  table.disableControls();
  table.first();
  while (!table.eof()) {
    table.edit();
    ++counter;
    for (Field* f : numbers)
      f->setAsInteger(counter);
    table.post();
    table.next();
    // Say a subtotal with key 11 was put at position 4: 4 < 11 marks it. The row after it has key
    // 4 at position 5 and is an ordinary one. The inner loop passes several subtotals in a row, so
    // the outer loop goes on from an ordinary row or ends.
    if (!table.eof() && subtotal()) {
      counter = 0;
      while (!table.eof() && subtotal())
        table.next();
    }
  }
  // The walk has numbered the totals row like any other, as its position is not below its key, so
  // the number is cleared afterwards.
  if (totals) {
    table.last();
    table.edit();
    for (Field* f : numbers)
      f->clear();
    table.post();
  }
  table.first();
  table.enableControls();
}

void TSprRunSteps::NumberRows(TSprDescription& description)
{
  if (TDoublememTable* result = description.ResultTable())
    FillRowNumbers(*result);
}

// ---- the run

std::unique_ptr<TDoublememTable> TRepDog::CalculatedFields(TSprDescription& description, DataSet& source)
{
  using namespace Internal::ReportRunImpl;
  // The calculation of RunDescription on its own; the table it returns is what RunDescription
  // would put into its cache. The copy must live until Calculate is done, because input points
  // into it.
  std::unique_ptr<TDoublememTable> copy;
  DataSet* input = &source;
  if (needsCopy(source, nullptr)) {
    copy = TSprRunSteps::CopyDataSetToMemTable(source, description);
    input = copy.get();
  }
  const auto structure = description.Fields.CreateResultTable();
  TExpressionCalc calc;
  return calc.Calculate(*input, *structure);
}

bool TRepDog::RunDescription(TSprDescription& description, DataSet& source, std::unique_ptr<DataSet>* calculatedCache)
{
  using namespace Internal::ReportRunImpl;
  // Cleared first, so a false return with an empty text means that there was no result table or
  // that the step has already shown its message.
  errorText_.clear();
  try {
    // The conditions append to this table, so rows from an earlier run must go. A result table
    // that is already empty is used again.
    if (!description.ResultTable() || !description.ResultTable()->isEmpty())
      description.RebuildResultTable();
    if (!description.ResultTable())
      return false;
    std::unique_ptr<TDoublememTable> copy;
    DataSet* input = &source;
    DataSet* cached = calculatedCache ? calculatedCache->get() : nullptr;
    std::unique_ptr<TDoublememTable> calculated;
    // A filled cache takes the place of both the copy and the calculation, and source is not read
    // at all. Nothing checks it against source or the field definitions, so the caller must empty
    // it when either changes.
    if (cached) {
      input = cached;
    } else {
      if (needsCopy(source, nullptr)) {
        copy = TSprRunSteps::CopyDataSetToMemTable(source, description);
        input = copy.get();
      }
      const auto structure = description.Fields.CreateResultTable();
      TExpressionCalc calc;
      calculated = calc.Calculate(*input, *structure);
    }
    if (calculated) {
      // The copy only fed the calculation and can be freed now. input is taken before the move
      // into the cache; the move hands over ownership and leaves the table where it is, so the
      // pointer stays good.
      copy.reset();
      input = calculated.get();
      if (calculatedCache)
        *calculatedCache = std::move(calculated);
    }
    // Asked again, now with the description: the calculated table may hold texts wider than the
    // definitions give. The blanks are then cut in a copy, so a cached table keeps its values.
    if (needsCopy(*input, &description)) {
      auto conditionsInput = TSprRunSteps::CopyDataSetToMemTable(*input, description);
      TSprRunSteps::ApplyConditions(description, *conditionsInput);
    } else {
      TSprRunSteps::ApplyConditions(description, *input);
    }
    if (description.Params.Count() > 0)
      TParamsNavObjectList::ApplyParams(description);
    if (description.GroupBy.Count() > 0)
      TGroupByNavObjectList::ApplyGrouping(description);
    TSprRunSteps::HideInvisibleFields(description);
    // Ordering comes after grouping because an entry may name a table column, which exists only in
    // the grouped table.
    if (description.OrderBy.Count() > 0)
      TSprRunSteps::ApplyOrder(description);
    // The totals row is added after the ordering, which would otherwise sort it in among the
    // others, and before the subtotals.
    TSprRunSteps::AppendTotals(description);
    if (description.FixedTable.Cells().fieldCount() > 0)
      description.ApplyFixedTable();
    if (description.MiddleResults.Count() > 0)
      CallContext().MiddleResultRows = TMiddleResultsNavObjectList::ApplyMiddleResults(description);
    // Numbering comes last, since it must see the totals and subtotal rows in their final places
    // to leave them out.
    TSprRunSteps::NumberRows(description);
    return true;
  } catch (const EAbortQor&) {
    return false; // the step has shown its message
  } catch (const EQorException& e) {
    errorText_ = e.message();
    return false;
  } catch (const std::exception& e) {
    errorText_ = QString::fromUtf8(e.what());
    return false;
  }
}
