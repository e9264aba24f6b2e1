#include "ReportSubtotals.h"

#include "DataSet.h"
#include "DoublememTable.h"
#include "GlobalUMessages.h"
#include "ObjRefU.h"
#include "ReportRun.h"
#include "ReportTextHelpers.h"

#include <QDateTime>
#include <QHash>

#include <cmath>
#include <vector>

namespace Internal::ReportSubtotalsImpl {

constexpr qint64 kLevelStep = 2000000;

struct Level {
  Field* field = nullptr;
  int from = 0;
  int to = 0;
  // The value of the level's open group (dates as date text); none open
  // before the first row and after each break.
  bool open = false;
  QVariant remembered;
  bool whole() const { return from == 0 && to == 0; }
  QString part(const QString& text) const { return text.mid(from > 0 ? from - 1 : 0, to > 0 ? to : -1); }
};

std::vector<Level> levelsOf(const TSprDescription& description, const DataSet& table)
{
  std::vector<Level> levels;
  for (int i = 0; i < description.MiddleResults.Count(); ++i) {
    const TMiddleResults* entry = description.MiddleResults.At(i);
    const TFieldRef* ref = entry->Tag != 0 ? description.FindByTag(entry->Tag, true) : entry->GetField();
    Field* f = ref ? table.findField(ref->Name) : nullptr;
    if (!f)
      continue;
    Level level;
    level.field = f;
    level.from = entry->FromPos;
    level.to = entry->ToPos;
    levels.push_back(level);
  }
  return levels;
}

QString dateText(const Field& f) { return f.isNull() ? QString() : f.asDate().toString(QStringLiteral("dd.MM.yyyy")); }

// The row's value as a level remembers it.
QVariant rowValue(const Field& f) { return isDateTimeType(f.dataType()) ? QVariant(dateText(f)) : f.value(); }

// The level closes where its value changes (letter case as the order sorts it).
bool changed(const Level& level)
{
  const Field& f = *level.field;
  if (level.whole()) {
    if (isDateTimeType(f.dataType()))
      return level.remembered.toString() != dateText(f);
    return !TSprRunSteps::SameValue(f.value(), level.remembered);
  }
  const QString text = isDateTimeType(f.dataType()) ? dateText(f) : f.asString();
  return !TSprRunSteps::SameValue(level.part(level.remembered.toString()), level.part(text));
}

} // namespace Internal::ReportSubtotalsImpl

QList<int> TMiddleResultsNavObjectList::InsertSubtotals(const TSprDescription& description, DataSet& table)
{
  using namespace Internal::ReportSubtotalsImpl;
  QList<int> rows;
  std::vector<Level> levels = levelsOf(description, table);
  if (levels.empty() || table.fieldCount() == 0)
    return rows;
  const int n = int(levels.size());
  // The totals row closes every open group: its empty level fields may
  // equal the value of the last group (an empty or Null one).
  const auto* result = dynamic_cast<const TDoublememTable*>(&table);
  const Bookmark totals = result ? result->TotalsRow() : Bookmark();
  for (table.first(); !table.eof(); table.next()) {
    int s = -1;
    if (!totals.isNull() && table.bookmark() == totals) {
      if (levels.front().open)
        s = 0;
    } else {
      for (int p = 0; p < n && s < 0; ++p) {
        Level& level = levels[std::size_t(p)];
        if (!level.open) {
          level.remembered = rowValue(*level.field);
          level.open = true;
        } else if (changed(level)) {
          s = p;
        }
      }
    }
    if (s < 0)
      continue;
    for (int p = n - 1; p >= s; --p) {
      const Level& level = levels[std::size_t(p)];
      table.insert();
      if (isStringType(level.field->dataType())) {
        // The caption puts words of its own before the value: it may be
        // longer than the column's width, and is kept whole.
        level.field->setSizeLimited(false);
        const QVariant& old = level.remembered;
        level.field->setAsString(!old.isValid() || old.isNull() ? QStringLiteral("Общо за ''")
                                                                : QStringLiteral("Общо за ") + level.part(old.toString()));
      }
      table.post();
      rows.append(int(table.field(0)->asLargeInt() + p * kLevelStep));
      if (p != s)
        table.next();
    }
    for (Level& level : levels)
      level.open = false;
  }
  return rows;
}

void TMiddleResultsNavObjectList::SumSubtotals(DataSet& table, int levels, QList<int>& rows)
{
  using namespace Internal::ReportSubtotalsImpl;
  if (table.fieldCount() == 0)
    return;
  // Only numbers are summed; the last of them marks the level's rows as done,
  // so that an outer level takes their rows once and not once more through them.
  std::vector<Field*> summed;
  int last = -1;
  for (int i = 0; i < table.fieldCount(); ++i)
    if (table.field(i)->tag < 0 && isNumericType(table.field(i)->dataType())) {
      last = i;
      summed.push_back(table.field(i));
    }
  Field* key = table.field(0);
  for (int p = levels - 1; p >= 0; --p) {
    // The rows of this level not yet summed, by key.
    QHash<qint64, int> atLevel;
    for (int i = 0; i < rows.size(); ++i)
      if (rows[i] > 0 && rows[i] / kLevelStep == p && !atLevel.contains(rows[i] - p * kLevelStep))
        atLevel.insert(rows[i] - p * kLevelStep, i);
    for (Field* c : summed) {
      long double sum = 0;
      int start = 0;
      table.first();
      while (!table.eof()) {
        sum += c->isNull() ? 0.0 : c->asFloat();
        if (c->dataType() == FieldType::Float) {
          double rounded = double(sum);
          RoundToFormatStep(rounded, c->displayFormat);
          sum = rounded;
        }
        table.next();
        if (table.eof())
          break;
        const auto it = atLevel.constFind(key->asLargeInt());
        if (it == atLevel.constEnd())
          continue;
        const int i = it.value();
        const Bookmark here = table.bookmark();
        for (int j = start; j < i; ++j) {
          if (rows[j] >= 0)
            continue;
          qint64 inner = -qint64(rows[j]);
          while (inner > kLevelStep)
            inner -= kLevelStep;
          if (table.locate(key->fieldName(), QVariant(inner)))
            sum -= c->isNull() ? 0.0 : c->asFloat();
        }
        table.gotoBookmark(here);
        table.edit();
        if (isIntegerType(c->dataType()))
          c->setAsInteger(std::llround(double(sum)));
        else
          c->setAsFloat(double(sum));
        table.post();
        sum = 0;
        table.next();
        if (c->index() == last)
          rows[i] = -rows[i];
        start = i + 1;
      }
    }
  }
}

QList<int> TMiddleResultsNavObjectList::ApplyMiddleResults(TSprDescription& description)
{
  using namespace Internal::ReportSubtotalsImpl;
  QList<int> rows;
  DataSet* table = description.ResultTable();
  if (!table)
    return rows;
  TSprRunSteps::ToStoredOrder(*table);
  bool summed = false;
  for (int i = 0; i < table->fieldCount(); ++i)
    summed = summed || table->field(i)->tag < 0;
  if (!summed) {
    MessageDlgQor(QStringLiteral("Няма сумарни полета за междинните резултати!"), mtInformation, mbOK, 0);
    return rows;
  }
  table->disableControls();
  try {
    rows = InsertSubtotals(description, *table);
    SumSubtotals(*table, int(levelsOf(description, *table).size()), rows);
  } catch (...) {
    table->enableControls();
    throw;
  }
  table->first();
  table->enableControls();
  return rows;
}
