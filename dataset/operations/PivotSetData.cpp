/*
 * Builds a cross table by running two groupings over the source and spreading their sums into
 * generated columns. Fill groups once by the column fields, which gives the combinations and so
 * the columns, and once by row and column fields, which gives the cells. It lays out the result's
 * fields, then walks the sorted cells, collecting one result row at a time and writing it when the
 * row fields change. The finished table is copied to the destination, or passed through a third
 * grouping that adds total rows. Field positions and sort order tie these steps together.
 */
#include "PivotSetData.h"

#include "DataSet.h"
#include "GlobalUNumbers.h"
#include "GroupSetData.h"
#include "MemDataSet.h"
#include "OperationFrame.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "UnRollSetData.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Internal::PivotSetDataImpl {

const QString Separator = QStringLiteral("PvtDr");

// Case and outer blanks are ignored, so " TRUE " counts; any other text, the empty one included,
// is false.
bool isTrue(const QString& text) { return text.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0; }

// Takes the Name of every child element, whatever its tag, in document order; a missing list gives
// an empty result.
QStringList namesOf(const QorXmlNode& root, const QString& listName)
{
  QStringList out;
  if (const QorXmlNode* list = root.firstChildElement(listName))
    for (const QorXmlNode* f : list->childElements())
      out << f->attribute(QStringLiteral("Name"));
  return out;
}

// Values joined by blanks; while nothing is joined yet a value adds no blank.
void joinValue(QString& text, const QString& value)
{
  if (text.isEmpty())
    text = value;
  else
    text += QLatin1Char(' ') + value;
}

} // namespace Internal::PivotSetDataImpl

using namespace Internal::PivotSetDataImpl;

TPivotSetData::TPivotSetData(MemDataSet* source, DataSet* destination) : source_(source), destination_(destination) {}

// Settings that do not parse, or that have another root element, leave the members as they were.
void TPivotSetData::LoadFromXML(const QString& settings)
{
  const std::unique_ptr<QorXmlNode> root = ParseOperationSettings(settings, QStringLiteral("PivotTable"));
  if (!root || root->localName() != QLatin1String("PivotTable"))
    return;
  // The default name applies only when the attribute is absent; one that is present but empty
  // stays empty.
  DisplayName = root->hasAttribute(QStringLiteral("DisplayName")) ? root->attribute(QStringLiteral("DisplayName"))
                                                                   : QStringLiteral("Обобщена таблица");
  RowsTotal = isTrue(root->attribute(QStringLiteral("RowsTotal")));
  ColumnsTotal = isTrue(root->attribute(QStringLiteral("ColumnsTotal")));
  ColumnFields = namesOf(*root, QStringLiteral("ColumnFields"));
  RowFields = namesOf(*root, QStringLiteral("RowFields"));
  DataFields = namesOf(*root, QStringLiteral("DataFields"));
}

QString TPivotSetData::SaveToXML() const
{
  QorXmlNode root(QStringLiteral("PivotTable"));
  root.setAttribute(QStringLiteral("OperationIdx"), QStringLiteral("17"));
  root.setAttribute(QStringLiteral("DisplayName"), DisplayName);
  root.setAttribute(QStringLiteral("RowsTotal"), RowsTotal ? QStringLiteral("True") : QStringLiteral("False"));
  root.setAttribute(QStringLiteral("ColumnsTotal"), ColumnsTotal ? QStringLiteral("True") : QStringLiteral("False"));
  const std::pair<QString, const QStringList*> lists[] = {{QStringLiteral("ColumnFields"), &ColumnFields},
                                                          {QStringLiteral("RowFields"), &RowFields},
                                                          {QStringLiteral("DataFields"), &DataFields}};
  for (const auto& [name, names] : lists) {
    QorXmlNode* list = root.appendElement(name);
    for (const QString& field : *names)
      list->appendElement(QStringLiteral("Field"))->setAttribute(QStringLiteral("Name"), field);
  }
  return QString::fromUtf8(root.toDocument());
}

// Only the function is escaped, since the name becomes the attribute's own name: the pair Price,
// Sum turns into Price="Sum". Names that cannot serve as one are dealt with in LoadGroupSettings.
QString TPivotSetData::GroupSettingsText(int operationIdx, const QList<std::pair<QString, QString>>& lines)
{
  QStringList pairs;
  for (const auto& [name, function] : lines)
    pairs << name + QStringLiteral("=\"") + function.toHtmlEscaped() + QLatin1Char('"');
  return QStringLiteral("<GroupBy OperationIdx=\"%1\" DisplayName=\"\" Version=\"3\"><GroupFields ").arg(operationIdx) +
         pairs.join(QLatin1Char(' ')) + QStringLiteral("/></GroupBy>");
}

void TPivotSetData::LoadGroupSettings(TGroupSetData& data, int operationIdx,
                                      const QList<std::pair<QString, QString>>& lines)
{
  const QString text = GroupSettingsText(operationIdx, lines);
  // Names that do not make a well-formed attribute each (a blank, a quote, a
  // leading digit) cannot pass through the text: the lines go in as they are.
  const std::unique_ptr<QorXmlNode> parsed = QorXmlNode::parse(text);
  const QorXmlNode* fields = parsed ? parsed->firstChildElement(QStringLiteral("GroupFields")) : nullptr;
  // The text is used only if parsing gives back the same pairs in the same order, so a name that
  // breaks or alters the element is noticed here.
  if (fields && fields->attributes() == lines) {
    data.LoadFromXML(text);
    return;
  }
  data.LoadFromXML(QString());
  data.Lines = lines;
}

// With structureOnly the groupings still run, because the columns depend on the combinations found
// in the data; only the filling of rows is skipped.
void TPivotSetData::Fill(TQorInd* indicator, bool structureOnly)
{
  MemDataSet& src = *source_;
  // The groupings leave out a name the source lacks and take a field only
  // once, and their tables are read here by position: every named field must
  // be in the source (else its field-not-found error), each in one place.
  std::vector<const Field*> named;
  for (const QStringList* names : {&ColumnFields, &RowFields, &DataFields})
    for (const QString& name : *names) {
      const Field* f = src.fieldByName(name);
      // Compared by field pointer, so two names that lead to the same field count as a repeat.
      if (std::find(named.begin(), named.end(), f) != named.end())
        throw EQorException(
            QStringLiteral("Полето \"%1\" е посочено повече от веднъж в обобщената таблица.").arg(name));
      named.push_back(f);
    }
  QList<std::pair<QString, QString>> columnLines, rowLines, dataLines;
  std::vector<const Field*> dataFields;
  for (const QString& name : ColumnFields)
    columnLines.append({name, QStringLiteral("Group By")});
  for (const QString& name : RowFields)
    rowLines.append({name, QStringLiteral("Group By")});
  for (const QString& name : DataFields) {
    dataLines.append({name, QStringLiteral("Sum")});
    dataFields.push_back(src.fieldByName(name));
  }
  const int c = int(ColumnFields.size()), r = int(RowFields.size()), d = int(dataFields.size());

  // The column combinations and the cells.
  MemDataSet combinations, cells;
  {
    TGroupSetData k(&src, &combinations);
    LoadGroupSettings(k, 2, columnLines);
    k.CreateFields();
    k.FillRows(nullptr);
    TGroupSetData t(&src, &cells);
    // This order fixes the positions read below: row fields from 0, column fields from r, sums
    // from r + c. With r = 1, c = 2 and d = 1 these are field 0, fields 1 and 2, and field 3.
    LoadGroupSettings(t, 2, rowLines + columnLines + dataLines);
    t.CreateFields();
    t.FillRows(nullptr);
  }

  // The result's structure.
  MemDataSet result;
  // Names of the generated columns in the order they are made; the total rows sum exactly these.
  QStringList totals;
  for (int i = 0; i < r; ++i)
    CopyFieldDefinition(result, *cells.field(i), cells.field(i)->fieldName());
  auto addColumn = [&](const QString& name, const QString& label, const Field& data) {
    Field* f = result.addField(name, FieldType::Float);
    // The trim removes the blank left in front when a combination's values are all empty.
    f->setDisplayLabel(label.trimmed());
    f->displayFormat = data.displayFormat;
    totals << name;
    return f;
  };
  struct Closing {
    int level;
    int data;
    Field* field;
  };
  const int combinationCount = combinations.recordCount();
  // Per combination, the outermost column level its subtotals close from (0
  // none): the first column field that changes at the next combination
  // closes every level from it inwards (Cc never gets subtotals).
  std::vector<int> closesFrom(static_cast<std::size_t>(combinationCount), 0);
  // Counted in floating point, because the product of combinations and data fields could overflow
  // an int before the size check sees it.
  long double columnCount = static_cast<long double>(combinationCount) * d; // generated columns
  if (ColumnsTotal) {
    for (int k = 0; k < combinationCount; ++k) {
      int& changed = closesFrom[std::size_t(k)];
      if (k + 1 == combinationCount)
        changed = 1;
      else
        for (int i = 0; i < c - 1 && changed == 0; ++i)
          if (DataSet::compareValues(*combinations.field(i), combinations.rowAt(k), *combinations.field(i),
                                     combinations.rowAt(k + 1), true) != 0)
            changed = i + 1;
      // Levels c - 1 down to changed close here, one column per data field: c = 3, changed = 1 and
      // d = 2 add 4 columns.
      if (changed > 0)
        columnCount += static_cast<long double>(c - changed) * d;
    }
    columnCount += d;
  }
  // The result's rows: one per change of the row fields in the cells.
  long double rowCount = 0;
  // Cells with equal row fields are adjacent after the grouping, so comparing each with its
  // predecessor is enough. The first cell starts a row.
  for (int t = 0; t < cells.recordCount(); ++t) {
    bool changed = t == 0;
    for (int i = 0; i < r && !changed; ++i)
      changed = DataSet::compareValues(*cells.field(i), cells.rowAt(t), cells.rowAt(t - 1), true) != 0;
    rowCount += changed ? 1 : 0;
  }
  // Done before the generated columns and their vectors are created, so the size is checked before
  // that memory is taken.
  CheckGeneratedSize(columnCount, rowCount);
  std::vector<Field*> sumColumns(static_cast<std::size_t>(combinationCount) * static_cast<std::size_t>(d)); // [k * d + data]
  std::vector<std::vector<Closing>> closings(static_cast<std::size_t>(combinationCount)); // subtotals after combination k
  std::vector<Field*> grandTotals;
  // Fields are added in their final left to right order: the sums of a combination, then the
  // subtotals that close after it. Changing the order of these calls changes the result's layout.
  for (int k = 0; k < combinationCount; ++k) {
    QString values;
    for (int i = 0; i < c; ++i)
      joinValue(values, FieldValueText(*combinations.field(i), combinations.rowAt(k)));
    for (int j = 0; j < d; ++j)
      sumColumns[std::size_t(k) * std::size_t(d) + std::size_t(j)] =
          addColumn(QStringLiteral("SumField") + Separator + DataFields[j] + Separator + QString::number(k + 1),
                    values + QLatin1Char(' ') + dataFields[j]->displayLabel(), *dataFields[j]);
    const int changed = closesFrom[std::size_t(k)];
    if (changed == 0)
      continue;
    // Inner levels come before outer ones. The value in the label can be read from combination k,
    // the last of the closing group, because the whole group shares it.
    for (int m = c - 1; m >= changed; --m) {
      const Field& column = *combinations.field(m - 1);
      const QString value = FieldValueText(column, combinations.rowAt(k));
      for (int j = 0; j < d; ++j)
        closings[std::size_t(k)].push_back(
            {m, j,
             addColumn(QStringLiteral("RollUpField%1").arg(m) + Separator + DataFields[j] + Separator +
                           QString::number(k + 1) + ColumnFields[m - 1],
                       QStringLiteral("Сума за ") + value + QLatin1Char(' ') + dataFields[j]->displayLabel(),
                       *dataFields[j])});
    }
  }
  if (ColumnsTotal)
    for (int j = 0; j < d; ++j)
      grandTotals.push_back(addColumn(QStringLiteral("RollUpField0") + Separator + DataFields[j],
                                      QStringLiteral("Сума Общо ") + dataFields[j]->displayLabel(), *dataFields[j]));
  result.open();

  if (!structureOnly) {
    // The cells of the result row in hand, and the rounding of each column.
    std::vector<double> cellValues(sumColumns.size());
    // Tells a cell without data from one whose sum is 0; only cells marked here are written to the
    // result.
    std::vector<char> cellSet(sumColumns.size());
    std::vector<DisplayFormatRounder> rounders;
    for (const Field* f : dataFields)
      rounders.emplace_back(f->displayFormat);
    std::vector<const Field*> rowSource, columnSource, cellSource;
    for (int i = 0; i < r; ++i)
      rowSource.push_back(cells.field(i));
    for (int i = 0; i < c; ++i)
      columnSource.push_back(cells.field(r + i));
    for (int j = 0; j < d; ++j)
      cellSource.push_back(cells.field(r + c + j));
    int rowStart = -1; // the cell row the result row in hand began with

    // Writes out the collected row and clears the marks for the next. The values need no clearing,
    // as they are read only where a mark is set. Before the first cell rowStart is -1 and nothing
    // is written.
    auto writeRow = [&]() {
      if (rowStart < 0)
        return;
      result.append();
      for (int i = 0; i < r; ++i)
        result.field(i)->setValue(cells.valueAt(rowStart, rowSource[std::size_t(i)]));
      for (std::size_t i = 0; i < sumColumns.size(); ++i)
        if (cellSet[i])
          sumColumns[i]->setAsFloat(cellValues[i]);
      if (ColumnsTotal) {
        // Running sums per data field and level (0 the grand total).
        std::vector<double> running(std::size_t(d) * std::size_t(c > 0 ? c : 1));
        const std::size_t levels = std::size_t(c > 0 ? c : 1);
        for (int k = 0; k < combinationCount; ++k) {
          for (int j = 0; j < d; ++j) {
            const std::size_t i = std::size_t(k) * std::size_t(d) + std::size_t(j);
            // The cell keeps its full value, but totals add the rounded one so that they agree
            // with the displayed figures. With a two-decimal format, 1.004 twice totals 2.00 and
            // not 2.01.
            const double v = cellSet[i] ? rounders[std::size_t(j)](cellValues[i]) : 0.0;
            for (std::size_t L = 0; L < levels; ++L)
              running[std::size_t(j) * levels + L] += v;
          }
          // Only the closed level restarts; level 0 is never among the closings and runs on to the
          // grand total. For combinations (A, x), (A, y), (B, x) holding 1, 2 and 4, level 1 gives
          // 3 after the second and 4 after the third, and the grand total is 7.
          for (const Closing& close : closings[std::size_t(k)]) {
            double& sum = running[std::size_t(close.data) * levels + std::size_t(close.level)];
            close.field->setAsFloat(sum);
            sum = 0;
          }
        }
        for (int j = 0; j < d; ++j)
          grandTotals[std::size_t(j)]->setAsFloat(running[std::size_t(j) * levels]);
      }
      result.post();
      std::fill(cellSet.begin(), cellSet.end(), 0);
    };

    // The combination of a cell row: K is sorted as T's column part is.
    auto combinationOf = [&](int t) {
      const std::size_t row = cells.rowAt(t);
      int lo = 0, hi = combinationCount;
      // Finds the first combination not below the cell's. With three combinations and a cell
      // matching the second, mid 1 gives hi = 1, mid 0 gives lo = 1, and 1 is returned. If all are
      // below, the result is combinationCount, which the caller tests for.
      while (lo < hi) {
        const int mid = (lo + hi) / 2;
        int cmp = 0;
        for (int i = 0; i < c && cmp == 0; ++i)
          cmp = DataSet::compareValues(*combinations.field(i), combinations.rowAt(mid), *columnSource[std::size_t(i)],
                                       row, true);
        if (cmp < 0)
          lo = mid + 1;
        else
          hi = mid;
      }
      return lo;
    };

    const int count = cells.recordCount();
    result.disableControls();
    try {
      for (int t = 0; t < count; ++t) {
        // A stop request takes effect only after this cell is stored, so the row in hand is still
        // written with what was gathered so far.
        const bool stop = ScanStep(indicator, t + 1, count);
        bool newRow = rowStart < 0;
        for (int i = 0; i < r && !newRow; ++i)
          newRow = DataSet::compareValues(*rowSource[std::size_t(i)], cells.rowAt(t), cells.rowAt(rowStart), true) != 0;
        if (newRow) {
          writeRow();
          rowStart = t;
        }
        const int k = combinationOf(t);
        if (k < combinationCount)
          for (int j = 0; j < d; ++j) {
            const std::size_t i = std::size_t(k) * std::size_t(d) + std::size_t(j);
            const QVariant v = cells.valueAt(t, cellSource[std::size_t(j)]);
            // A null sum is stored as 0 and marked, unlike a combination the row does not have,
            // which stays unmarked.
            cellValues[i] = v.isNull() ? 0.0 : v.toDouble();
            cellSet[i] = 1;
          }
        if (stop)
          break;
      }
      // No further change of row fields follows the last row, so it has to be written here.
      writeRow();
    } catch (...) {
      // An error between append and post leaves a record in editing; it is dropped before the
      // controls are enabled again.
      if (result.state() != DataSetState::Browse)
        result.cancel();
      result.enableControls();
      throw;
    }
    result.enableControls();
  }

  if (structureOnly || !RowsTotal || r == 0) {
    CopyResultTable(result, *destination_);
    return;
  }
  result.sortBy(RowFields.last());
  // All row fields but the last are grouped: R1 and R2 for three fields, none for a single one,
  // where only the sums remain.
  QList<std::pair<QString, QString>> rollUpLines = rowLines.mid(0, r - 1);
  for (const QString& name : totals)
    rollUpLines.append({name, QStringLiteral("Sum")});
  TGroupSetData rollUp(&result, destination_, true);
  LoadGroupSettings(rollUp, 13, rollUpLines);
  rollUp.FillRollUp(nullptr);
}
