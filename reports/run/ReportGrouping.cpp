#include "ReportGrouping.h"

#include "ExpressionCalc.h"
#include "GlobalUFormat.h"
#include "GlobalUMessages.h"
#include "GlobalUNumbers.h"
#include "ObjRefU.h"
#include "QorException.h"
#include "ReportRun.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Internal::ReportGroupingImpl {

// <0, 0, >0; both values present.
int compareValues(const QVariant& a, const QVariant& b, FieldType type)
{
  if (isNumericType(type) || type == FieldType::Boolean) {
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (isDateTimeType(type)) {
    // By their wall clocks, without the local clock.
    const QDateTime x = WallClockOfValue(a), y = WallClockOfValue(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  return a.toString().compare(b.toString());
}

bool present(const QVariant& v) { return v.isValid() && !v.isNull(); }

// One aggregate column of the grouped table and what its group holds so far.
struct Column {
  Field* g = nullptr;
  Field* source = nullptr;
  int kind = 0;
  bool numeric = false;
  long double sum = 0;
  QVariant value;

  void fold(const QVariant& v, bool first)
  {
    switch (kind) {
    case 1:
    case 2:
    case 3:
      if (numeric)
        sum += present(v) ? v.toDouble() : 0.0;
      else if (present(v) && (!present(value) || compareValues(v, value, source->dataType()) > 0))
        value = v;
      break;
    case 4:
      if (!present(value) || (present(v) && compareValues(v, value, source->dataType()) < 0))
        value = v;
      break;
    case 5:
      if (present(v) && (!present(value) || compareValues(v, value, source->dataType()) > 0))
        value = v;
      break;
    case 10:
      if (first)
        value = v;
      break;
    case 11: value = v; break;
    default: break;
    }
  }
  // Writes the closed group of n rows into G's row being made.
  void write(qint64 n) const
  {
    if (kind == 3 && numeric) {
      g->setAsInteger(n);
    } else if ((kind == 1 || kind == 2) && numeric) {
      const double total = double(sum);
      if (kind == 2 && isIntegerType(g->dataType()))
        g->setAsFloat(total / double(n)); // a whole-number column keeps no decimals
      else if (kind == 2) // rounded as amounts are (a decimal half away from zero), then written
        g->setAsString(LDisplayFormat(g->displayFormat, RoundToDisplayFormat(total / double(n), g->displayFormat)));
      else if (isIntegerType(g->dataType()))
        g->setAsInteger(qint64(sum));
      else
        g->setAsFloat(total);
    } else {
      g->setValue(value);
    }
  }
};

bool folds(int kind) { return (kind >= 1 && kind <= 5) || kind == 10 || kind == 11; }

bool isNumeric(const Field& f) { return isNumericType(f.dataType()); }

// The value of a number field's row as QVariant::toDouble gives it.
double numberAt(const Field::Column& c, std::size_t row)
{
  using K = Field::Column::Kind;
  switch (c.kind) {
  case K::I32: return double(c.i32[row]);
  case K::I64: return double(c.i64[row]);
  default: return c.f64[row];
  }
}

} // namespace Internal::ReportGroupingImpl

void TGroupByNavObjectList::ResetTags(DataSet& r)
{
  for (int i = 0; i < r.fieldCount(); ++i)
    r.field(i)->tag = r.field(i)->tag < 0 ? -2147483647 : 0;
}

void TGroupByNavObjectList::BuildStructure(const TSprDescription& description, DataSet& r, DataSet& g)
{
  ResetTags(r);
  g.addField(QStringLiteral("RecID"), FieldType::AutoInc)->visible = false;
  for (int i = 0; i < description.GroupBy.Count(); ++i) {
    const TFieldRef* def = description.GroupBy.At(i)->GetField();
    if (!def)
      continue;
    Field* source = r.fieldByName(def->Name);
    source->tag = 7;
    Field* f = g.addField(source->fieldName(), source->dataType(), source->size());
    f->setSizeLimited(source->sizeLimited());
    f->setDisplayLabel(source->displayLabel());
    f->attributeSet = source->attributeSet;
    f->setDisplayWidth(source->displayWidth());
    f->tag = def->Tag < 0 ? -7 : 7;
    if (isDateTimeType(source->dataType()) || isNumericType(source->dataType()))
      f->displayFormat = source->displayFormat;
  }
}

QHash<QString, int> TSprTablesGrouping::BuildStructure(TSprDescription& description, DataSet& r, DataSet& g)
{
  QHash<QString, int> map;
  for (int i = 0; i < description.TableColumns.Count(); ++i) {
    TSprTables* column = description.TableColumns.At(i);
    FieldType type = FieldType::Float;
    int size = 0;
    QString label;
    int position = -1;
    bool hasSource = column->Kind == 6 || column->Kind == 8;
    if (!hasSource && column->Source())
      if (const Field* source = r.findField(column->Source()->Name)) {
        hasSource = true;
        type = source->dataType();
        size = source->size();
        label = source->displayLabel();
        position = source->index();
      }
    if (!hasSource || column->Kind <= 0)
      continue;
    // A count is a number of rows whatever it counts: over a field that is
    // no number it is a whole number, without the field's date format.
    const bool countOfOther = column->Kind == 3 && !isNumericType(type);
    if (countOfOther) {
      type = FieldType::Integer;
      size = 0;
    }
    const QString name = column->TableFieldNameForFmla.isEmpty() ? column->Name : column->TableFieldNameForFmla;
    map.insert(name.toUpper(), position);
    column->Name = name;
    Field* f = g.addField(name, type, size);
    f->tag = column->Sum ? -column->Kind : column->Kind;
    f->setDisplayLabel(column->DisplayLabel.isEmpty() ? label : column->DisplayLabel);
    f->setDisplayWidth(column->Width);
    f->constraintMessage = column->Formula.join(QLatin1Char('\n'));
    if ((isIntegerType(type) || type == FieldType::Float || isDateTimeType(type)) && !countOfOther)
      f->displayFormat = column->Format;
  }
  return map;
}

namespace Internal::ReportGroupingImpl {

// GroupRows; bySort: R sorted by the group fields and walked in that order
// even where the groups could be told from the values' codes.
bool groupRows(DataSet& r, DataSet& g, const QHash<QString, int>& sourceIndex, bool bySort)
{
  std::vector<std::pair<Field*, Field*>> keys; // R's group field, G's of its name
  QStringList names;
  for (int i = 0; i < r.fieldCount(); ++i)
    if (std::abs(r.field(i)->tag) == 7) {
      keys.emplace_back(r.field(i), g.findField(r.field(i)->fieldName()));
      names << r.field(i)->fieldName();
    }
  if (keys.empty())
    return false;
  std::vector<Column> columns;
  for (int i = 0; i < g.fieldCount(); ++i) {
    Field* f = g.field(i);
    const int kind = std::abs(f->tag);
    if (!folds(kind) && kind != 8)
      continue;
    if (kind == 8) {
      f->attributeSet = QStringLiteral("1");
      continue;
    }
    if (sourceIndex.isEmpty())
      continue; // the group-by list folds nothing but its group fields
    const auto it = sourceIndex.constFind(f->fieldName().toUpper());
    if (it == sourceIndex.constEnd() || it.value() < 0 || it.value() >= r.fieldCount())
      throw EConvertError(QStringLiteral("Колоната \"%1\" няма поле в справката.").arg(f->fieldName()));
    Column c;
    c.g = f;
    c.source = r.field(it.value());
    c.kind = kind;
    c.numeric = isNumericType(f->dataType());
    columns.push_back(c);
  }
  // The sums, averages and counts of number columns are read straight from
  // the typed column (a count reads nothing); the other columns fold values.
  std::vector<const Field::Column*> typed(columns.size(), nullptr);
  std::vector<bool> countOnly(columns.size(), false);
  std::vector<const Field::Column*> read; // fetched some rows ahead: the sorted rows lie scattered
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const Column& c = columns[i];
    if (c.numeric && c.kind == 3) {
      countOnly[i] = true;
    } else if (c.numeric && (c.kind == 1 || c.kind == 2) && isNumeric(*c.source)) {
      typed[i] = &c.source->column();
      read.push_back(typed[i]);
    } else {
      read.push_back(&c.source->column());
    }
  }
  // Where the group fields are texts or whole numbers, their codes in the
  // comparator's order are equal under the letter-case rule exactly when
  // SameValue says so: the groups are told from the codes (below), or the
  // sort knows where the values change and each row is compared with the one
  // before without reading its values. Other kinds (dates, amounts: a
  // QVariant compares them otherwise than their stored codes) are sorted and
  // compared as values.
  const bool tiesKnown = std::all_of(keys.begin(), keys.end(), [](const std::pair<Field*, Field*>& k) {
    const FieldType t = k.first->dataType();
    return isStringType(t) || isIntegerType(t) || t == FieldType::Boolean;
  });
  constexpr bool exactCase = TSprRunSteps::LetterCase == Qt::CaseSensitive;
  std::vector<std::uint32_t> groupOf;
  std::size_t groups = 0;
  if (tiesKnown && !bySort) {
    std::vector<const Field*> keyFields;
    for (const auto& k : keys)
      keyFields.push_back(k.first);
    groups = r.groupCodes(keyFields, exactCase, groupOf);
    // Each group keeps a state per column it folds: groups nearly as many as
    // the rows would make those states outgrow the rows, so R is sorted then.
    const auto folded = std::size_t(std::count(countOnly.begin(), countOnly.end(), false));
    if (groups * folded > std::max<std::size_t>(std::size_t(r.recordCount()), 65536))
      groups = 0;
  }
  if (groups == 0)
    TSprRunSteps::SortRows(r, names.join(QLatin1Char(';')));
  if (!g.active())
    g.open();
  if (groups > 0) {
    // The rows in their own order, each folded into its group's column
    // states (a group's rows in the order the sort would give them, since
    // it keeps equal rows in their order); the groups are closed in the
    // order of their numbers, the sort's order of their values.
    std::vector<qint64> counts(groups, 0);
    std::vector<int> firstRow(groups, 0);
    std::vector<std::vector<Column>> states(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (!countOnly[i])
        states[i].assign(groups, columns[i]);
    const int rows = r.recordCount();
    for (int row = 0; row < rows; ++row) {
      const std::uint32_t group = groupOf[std::size_t(row)];
      const bool first = counts[group] == 0;
      if (first)
        firstRow[group] = row;
      ++counts[group];
      const std::size_t physical = r.rowAt(row);
      for (std::size_t i = 0; i < columns.size(); ++i) {
        if (countOnly[i])
          continue;
        Column& state = states[i][group];
        if (typed[i])
          state.sum += typed[i]->isNull(physical) ? 0.0 : numberAt(*typed[i], physical);
        else
          state.fold(r.valueAt(row, columns[i].source), first);
      }
    }
    g.disableControls();
    for (std::size_t group = 0; group < groups; ++group) {
      g.append();
      for (const auto& [from, to] : keys)
        if (to)
          to->setValue(r.valueAt(firstRow[group], from));
      for (std::size_t i = 0; i < columns.size(); ++i)
        (countOnly[i] ? columns[i] : states[i][group]).write(counts[group]);
      g.post();
    }
    g.first();
    g.enableControls();
    return true;
  }
  if (!tiesKnown)
    for (const auto& k : keys)
      read.push_back(&k.first->column());
  std::vector<QVariant> current(keys.size());
  qint64 count = 0;
  auto close = [&] {
    if (count == 0)
      return;
    g.append();
    for (std::size_t k = 0; k < keys.size(); ++k)
      if (keys[k].second)
        keys[k].second->setValue(current[k]);
    for (const Column& c : columns)
      c.write(count);
    g.post();
  };
  g.disableControls();
  const int rows = r.recordCount();
  for (int row = 0; row < rows; ++row) {
    r.prefetchAhead(read, row);
    bool differs = count == 0;
    if (!differs && tiesKnown) {
      const int ties = r.sortTiesBefore(row, exactCase);
      differs = ties >= 0 ? std::size_t(ties) < keys.size()
                          : std::any_of(keys.begin(), keys.end(), [&](const std::pair<Field*, Field*>& k) {
                              return DataSet::compareValues(*k.first, r.rowAt(row - 1), r.rowAt(row), exactCase) != 0;
                            });
    } else {
      for (std::size_t k = 0; k < keys.size() && !differs; ++k) {
        const QVariant v = r.valueAt(row, keys[k].first);
        differs = !TSprRunSteps::SameValue(v, current[k]);
      }
    }
    if (differs) {
      close();
      count = 0;
      for (std::size_t k = 0; k < keys.size(); ++k)
        current[k] = r.valueAt(row, keys[k].first);
      for (Column& c : columns) {
        c.sum = 0;
        c.value = QVariant();
      }
    }
    ++count;
    const std::size_t physical = r.rowAt(row);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (countOnly[i])
        continue;
      if (typed[i])
        columns[i].sum += typed[i]->isNull(physical) ? 0.0 : numberAt(*typed[i], physical);
      else
        columns[i].fold(r.valueAt(row, columns[i].source), differs);
    }
  }
  close();
  g.first();
  g.enableControls();
  return true;
}

} // namespace Internal::ReportGroupingImpl

bool TGroupByNavObjectList::GroupRows(DataSet& r, DataSet& g, const QHash<QString, int>& sourceIndex)
{
  return Internal::ReportGroupingImpl::groupRows(r, g, sourceIndex, false);
}

bool TGroupByNavObjectList::GroupSortedRows(DataSet& r, DataSet& g, const QHash<QString, int>& sourceIndex)
{
  return Internal::ReportGroupingImpl::groupRows(r, g, sourceIndex, true);
}

void TGroupByNavObjectList::ApplyGrouping(TSprDescription& description)
{
  TDoublememTable* r = description.ResultTable();
  if (!r)
    return;
  auto g = std::make_unique<TDoublememTable>();
  BuildStructure(description, *r, *g);
  const bool tables = description.TableColumns.Count() > 0;
  QHash<QString, int> map;
  if (tables) {
    bool grouped = false;
    for (int i = 0; i < r->fieldCount(); ++i)
      grouped = grouped || r->field(i)->tag == 7;
    if (!grouped) {
      MessageDlgQor(QStringLiteral("Необходимо е първо да подготвите полета за групиране!"), mtError, mbOK, 0);
      g->open();
      description.SetResultTable(std::move(g));
      return;
    }
    map = TSprTablesGrouping::BuildStructure(description, *r, *g);
  }
  if (r->isEmpty())
    return; // R stays the result
  if (g->fieldCount() > 0)
    GroupRows(*r, *g, map);
  else
    MessageDlgQor(QStringLiteral("Необходимо е да съществува поне 1 поле!"), mtInformation, mbOK, 0);
  if (!g->active())
    g->open();
  TExpressionCalc calc;
  calc.CalculateColumns(tables ? nullptr : r, *g);
  description.SetResultTable(std::move(g));
}
