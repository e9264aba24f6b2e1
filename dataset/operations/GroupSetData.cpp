/*
 * Reads and writes the settings of a grouping and runs it over an in-memory source in one of two
 * ways. LoadFromXML fills Lines and the options; CreateFields turns them into destination fields
 * whose tag carries the function number, and FillRows relies on those tags, so it must come
 * second. FillRollUp builds its own fields and needs no CreateFields. Both runs sort the source in
 * place, case-sensitively, so that the rows of one group lie next to each other and one forward
 * pass can close a group when a key changes.
 */
#include "GroupSetData.h"

#include "DataSet.h"
#include "ExportFuncWrappers.h"
#include "GlobalDBU.h"
#include "GlobalUFormat.h"
#include "GlobalUNumbers.h"
#include "GroupAccumulator.h"
#include "MemDataSet.h"
#include "OperationFrame.h"
#include "QorXmlNode.h"
#include "SqlDataSet.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace Internal::GroupSetDataImpl {

// Only the word True, in any case and with spaces around it, counts as true; "1", "yes" or an
// empty text reads as false.
bool settingsBool(const QString& text) { return text.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0; }

// A cell read as a number, whatever the field: a text that is no number
// raises the field's conversion error.
double numberOf(const DataSet& ds, const Field& f, int recIndex)
{
  // Null counts as 0. Number-like columns are read straight from the column at the storage row;
  // only text and byte columns go through valueAt and parsing, where the conversion error can
  // arise.
  const Field::Column& c = f.column();
  const std::size_t row = ds.rowAt(recIndex);
  if (c.isNull(row))
    return 0;
  if (c.kind != Field::Column::Kind::Str && c.kind != Field::Column::Kind::Bytes)
    return AggregateNumberAt(c, row);
  const QString text = ds.valueAt(recIndex, &f).toString();
  bool ok = false;
  const double v = StrToFloatQor(text.trimmed(), &ok);
  if (!ok)
    f.convertError(text);
  return v;
}

// The value of a level as text (the subtotal descriptions).
QString levelText(const DataSet& ds, const Field& f, int recIndex)
{
  // -1 means that no row was scanned, as in the closing subtotals of an empty source.
  if (recIndex < 0)
    return {};
  if (isDateTimeType(f.dataType()))
    return ds.displayTextAt(recIndex, &f);
  return ds.valueAt(recIndex, &f).toString();
}

// Restores the source's case mode of sorting when a run ends.
struct CaseSensitiveSort {
  // Must be a local created before the sort, so that the old mode comes back on a normal return
  // and also when the scan throws. It holds only a reference, so the set must outlive it.
  explicit CaseSensitiveSort(DataSet& ds) : ds(ds), saved(ds.caseSensitiveSort()) { ds.setCaseSensitiveSort(true); }
  ~CaseSensitiveSort() { ds.setCaseSensitiveSort(saved); }
  DataSet& ds;
  bool saved;
};

void sortSource(DataSet& source, const QString& text)
{
  // A source already in the wanted order is left as it is, which saves a sort.
  if (!source.sortedBy(text))
    source.sortBy(text);
}

} // namespace Internal::GroupSetDataImpl

using namespace Internal::GroupSetDataImpl;

const QStringList& AggregateFuncNames()
{
  // Index + 1 must equal the TAggregateFunc value: "Count" at index 5 is agfCount, 6. A new
  // function goes at the end here, in AggregateFuncWords and in the enum together, with agfLast
  // moved to it. Saved settings hold these names, so a renamed one would read as 0 from older
  // settings.
  static const QStringList names{
      QStringLiteral("Group By"), QStringLiteral("Sum"),   QStringLiteral("Min"),        QStringLiteral("Max"),
      QStringLiteral("Avg"),      QStringLiteral("Count"), QStringLiteral("Top"),        QStringLiteral("Bottom"),
      QStringLiteral("Empty"),    QStringLiteral("AvgNoNulls"), QStringLiteral("AvgNoNullsAndZeros")};
  return names;
}

const QStringList& AggregateFuncWords()
{
  // The dialog looks a word up here and saves the name at the same index, so the two lists must
  // match index for index and no word may occur twice.
  static const QStringList words{QStringLiteral("Групиране"),
                                 QStringLiteral("Сума"),
                                 QStringLiteral("Минимум"),
                                 QStringLiteral("Максимум"),
                                 QStringLiteral("Средно аритметично"),
                                 QStringLiteral("Брой"),
                                 QStringLiteral("Първи"),
                                 QStringLiteral("Последен"),
                                 QStringLiteral("Празен"),
                                 QStringLiteral("Средно (изключващо NULL)"),
                                 QStringLiteral("Средно (изключващо Нула и NULL)")};
  return words;
}

int AggregateFuncNumber(const QString& name)
{
  const QStringList& names = AggregateFuncNames();
  for (int i = 0; i < names.size(); ++i)
    if (names[i].compare(name.trimmed(), Qt::CaseInsensitive) == 0)
      return i + 1;
  return agfNone;
}

void CopyResultTable(MemDataSet& from, DataSet& to)
{
  if (auto* mem = dynamic_cast<MemDataSet*>(&to)) {
    // A memory table takes structure, properties and records in one load; any other kind is built
    // field by field and row by row below.
    mem->loadFromDataSet(from, MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties | MemDataSet::LoadRecords);
    mem->first();
    return;
  }
  to.close();
  to.clearFields();
  // The fields are created in the order of from, into an emptied list, because the row loop below
  // pairs them by position.
  for (int i = 0; i < from.fieldCount(); ++i)
    CopyFieldProperties(*CopyFieldDefinition(to, *from.field(i), from.field(i)->fieldName()), *from.field(i));
  to.open();
  to.disableControls();
  for (int r = 0; r < from.recordCount(); ++r) {
    to.append();
    for (int i = 0; i < from.fieldCount(); ++i)
      to.field(i)->setValue(from.valueAt(r, from.field(i)));
    to.post();
  }
  to.enableControls();
  to.first();
}

TGroupSetData::TGroupSetData(MemDataSet* source, DataSet* destination, bool rollUp)
    : source_(source), destination_(destination), rollUp_(rollUp)
{
}

void TGroupSetData::LoadFromXML(const QString& settings)
{
  // Everything is reset first, so each early return below leaves no mix with settings read before.
  Lines.clear();
  DisplayName.clear();
  AutoAgrFunc = false;
  AutoAgrFuncSource = 0;
  AddSort.clear();
  const std::unique_ptr<QorXmlNode> root = ParseOperationSettings(settings, QStringLiteral("GroupBy"));
  if (!root)
    return;
  auto addLine = [this](const QString& line) {
    // Only the first '=' splits: "Amount = Sum" gives Amount and Sum. A line without '=' keeps its
    // name with an empty function, which later reads as function 0 and not as a field without a
    // line.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    const QString name = (eq < 0 ? line : line.left(eq)).trimmed();
    if (!name.isEmpty())
      Lines.append({name, eq < 0 ? QString() : line.mid(eq + 1).trimmed()});
  };
  const int version = SettingsInt(*root, QStringLiteral("Version"), 1);
  // An unknown version leaves the settings empty, DisplayName included. Versions 1 and 2 return
  // before the automatic options are read, so those keep their defaults.
  if (version < 1 || version > 3)
    return;
  DisplayName = root->attribute(QStringLiteral("DisplayName"));
  if (version == 1) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    for (const QString& line : root->text().trimmed().split(lineBreak, Qt::SkipEmptyParts))
      addLine(line);
    return;
  }
  if (version == 2) {
    for (const QorXmlNode* child : root->childElements())
      addLine(child->attribute(QStringLiteral("Text")));
    return;
  }
  AutoAgrFunc = settingsBool(root->attribute(QStringLiteral("AutoAgrFunc")));
  AutoAgrFuncSource = SettingsInt(*root, QStringLiteral("AutoAgrFuncSource"), 0);
  // An empty function drops the line here, so FunctionOf gives -1 and the field can still get an
  // automatic function; the older versions keep such a line.
  if (const QorXmlNode* fields = root->firstChildElement(QStringLiteral("GroupFields")))
    for (const auto& [name, value] : fields->attributes())
      if (!value.isEmpty())
        Lines.append({name, value});
  if (const QorXmlNode* sort = root->firstChildElement(QStringLiteral("AddSort")))
    AddSort = sort->attribute(QStringLiteral("SortFields"));
}

QString TGroupSetData::SaveToXML() const
{
  QorXmlNode root(QStringLiteral("GroupBy"));
  root.setAttribute(QStringLiteral("OperationIdx"), rollUp_ ? QStringLiteral("13") : QStringLiteral("2"));
  root.setAttribute(QStringLiteral("DisplayName"), DisplayName);
  root.setAttribute(QStringLiteral("Version"), QStringLiteral("3"));
  root.setAttribute(QStringLiteral("AutoAgrFunc"), AutoAgrFunc);
  root.setAttribute(QStringLiteral("AutoAgrFuncSource"), AutoAgrFuncSource);
  QorXmlNode* fields = root.appendElement(QStringLiteral("GroupFields"));
  // List order matters: without AutoAgrFunc it becomes the order of the destination fields.
  for (const auto& [name, function] : Lines)
    fields->setAttribute(name, function);
  return QString::fromUtf8(root.toDocument());
}

int TGroupSetData::FunctionOf(const QString& field) const
{
  // -1 and 0 differ: a line "Price=Foo" gives 0 for Price, which CreateFields keeps as its tag,
  // while -1 lets automaticFunction decide.
  for (const auto& [name, function] : Lines)
    if (name.compare(field, Qt::CaseInsensitive) == 0)
      return AggregateFuncNumber(function);
  return -1;
}

int TGroupSetData::automaticFunction(const Field& field)
{
  // -1 stands for no answer and leads to the fallback at the end; 0 is an answer and is returned
  // as it is, without the fallback to Sum or Empty.
  int number = -1;
  if (AutoAgrFuncSource == 1) {
    if (!payrollRead_) {
      // Set before the query, so the definitions are read at most once per object even if the
      // query throws; later fields then find an empty map and take the fallback. For a name that
      // comes twice, emplace keeps the first function.
      payrollRead_ = true;
      // "||" joins texts on SQLite and PostgreSQL alike ("+" would add numbers there).
      std::unique_ptr<SqlDataSet> defs = CreatePackAdoDataSetByCommand(QStringLiteral(
          "SELECT CASE WHEN \"ID__Wemb_FieldTypes\" IN (5,6) THEN 'Name_' || \"Name\" ELSE \"Name\" END AS \"Name\", "
          "\"ID__Zorv_AggregateFunc\" FROM \"Wemb_FieldDefs\" WHERE \"ID__Zorv_AggregateFunc\" IS NOT NULL"));
      const Field* name = defs->field(0);
      const Field* function = defs->field(1);
      for (int i = 0; i < defs->recordCount(); ++i)
        payrollFunctions_.emplace(defs->valueAt(i, name).toString(), defs->valueAt(i, function).toInt());
    }
    const auto it = payrollFunctions_.find(field.fieldName());
    if (it != payrollFunctions_.end())
      number = it->second;
  } else if (AutoAgrFuncSource == 2) {
    // Without the payroll module the wrapper gives an empty text: function 0
    // (the binder said so once; the remaining fields are not asked again).
    const QString text =
        recapitulationMissing_ ? QString() : ExpGetRecapitulationDefaultAggregateFunc(const_cast<Field*>(&field)).trimmed();
    recapitulationMissing_ = text.isEmpty();
    bool ok = false;
    const int value = text.toInt(&ok);
    // Empty text gives 0, while text that is no number gives -1 and so the fallback.
    number = text.isEmpty() ? 0 : (ok ? value : -1);
  }
  if (number >= 0)
    return number;
  return isNumericType(field.dataType()) ? agfSum : agfEmpty;
}

void TGroupSetData::CreateFields()
{
  destination_->close();
  destination_->clearFields();
  auto add = [this](const Field& f, int function) {
    // A field named by two lines is created once, with the first line's function, as in
    // FunctionOf.
    if (destination_->findField(f.fieldName()))
      return;
    Field* d = CopyFieldDefinition(*destination_, f, f.fieldName());
    d->tag = function;
  };
  // Without automatic functions the lines decide which fields exist and in what order, and a line
  // naming no source field is passed over. With them every source field appears, in source order,
  // and a line only overrides the function.
  if (!AutoAgrFunc) {
    for (const auto& [name, function] : Lines)
      if (const Field* f = source_->findField(name))
        add(*f, AggregateFuncNumber(function));
  } else {
    for (int i = 0; i < source_->fieldCount(); ++i) {
      const Field& f = *source_->field(i);
      const int function = FunctionOf(f.fieldName());
      add(f, function >= 0 ? function : automaticFunction(f));
    }
  }
  destination_->open();
}

void TGroupSetData::FillRows(TQorInd* indicator)
{
  TGroupAccumulator group(*source_);
  QStringList groupNames;
  for (int i = 0; i < destination_->fieldCount(); ++i) {
    Field* d = destination_->field(i);
    // The tag tells the accumulator what to do with the column. The grouping fields are collected
    // in destination order, which thus becomes the order of the sort keys.
    group.addColumn(d, source_->fieldByName(d->fieldName()), d->tag);
    if (d->tag == agfGroupBy)
      groupNames << d->fieldName();
  }
  QString sortText = groupNames.join(QLatin1Char(';'));
  // The extra keys come after the grouping fields, so groups stay together and only the rows
  // inside them are reordered: Region and City with AddSort "Date" sort by "Region;City;Date".
  if (!AddSort.isEmpty())
    sortText += QLatin1Char(';') + AddSort;

  CaseSensitiveSort caseMode(*source_);
  sortSource(*source_, sortText);
  // Runs when the scan ends a group; the new row must exist before the accumulator writes its
  // results into it.
  auto finishGroup = [&]() {
    destination_->append();
    group.write();
    destination_->post();
  };
  destination_->disableControls();
  // disableControls must be matched on each way out, so a scan that throws enables the controls
  // again before the error goes on.
  try {
    group.scan(indicator, finishGroup);
  } catch (...) {
    destination_->enableControls();
    throw;
  }
  destination_->enableControls();
  source_->sortBy(QString());
  destination_->first();
}

void TGroupSetData::FillRollUp(TQorInd* indicator)
{
  // The rows are written into a table of the model in one pass as a load;
  // a destination of another kind takes them from such a table at the end.
  auto* mem = dynamic_cast<MemDataSet*>(destination_);
  std::unique_ptr<MemDataSet> own;
  if (!mem) {
    own = std::make_unique<MemDataSet>();
    mem = own.get();
  }
  MemDataSet& dest = *mem;
  dest.close();
  dest.clearFields();
  for (int i = 0; i < source_->fieldCount(); ++i) {
    const Field& s = *source_->field(i);
    Field* d = CopyFieldDefinition(dest, s, s.fieldName());
    CopyFieldProperties(*d, s);
    // Each field starts without a function; the loop over Lines below sets the tags once the
    // service fields exist.
    d->tag = 0;
  }
  Field* levelField = dest.addField(QStringLiteral("RollUpLevel"), FieldType::Integer);
  levelField->setDisplayLabel(QStringLiteral("Ниво на групиране"));
  Field* numberField = dest.addField(QStringLiteral("RollUpNumber"), FieldType::Integer);
  numberField->setDisplayLabel(QStringLiteral("Пореден номер (групиране)"));
  Field* infoField = dest.addField(QStringLiteral("RollUpInfo"), FieldType::WideString, 200);
  infoField->setDisplayLabel(QStringLiteral("Междинен резултат (инфо)"));
  infoField->setDisplayWidth(50);
  // The three service fields take places 0 to 2, which moves source field i to place i + 3. The
  // copy pairs further down count on that offset.
  dest.moveField(levelField, 0);
  dest.moveField(numberField, 1);
  dest.moveField(infoField, 2);
  dest.open();
  for (const auto& [name, function] : Lines) {
    Field* d = source_->findField(name) ? dest.findField(name) : nullptr;
    // The guard keeps a line that names a service field from giving that column a function. Each
    // line sets the tag anew, so for a field named twice the last line counts here.
    if (d && d != levelField && d != numberField && d != infoField)
      d->tag = AggregateFuncNumber(function);
  }

  // One aggregated field. Its index in columns is also its index in each holders vector and in
  // gathered, so the list must not change once those are sized.
  struct Column {
    Field* dest;
    const Field* src;
    int function;
    DisplayFormatRounder sourceRounding;
    bool exact; // a LargeInt field's sum, minimum or maximum: Holder::whole holds it
  };
  // The running result of one column in one group. null stays true until a row is counted, which
  // tells a first value from the initial 0 and leaves the cell of a sum, minimum, maximum or count
  // unwritten when there were no rows. counter is the divisor of the averages.
  struct Holder {
    double value = 0;
    AggregateWholeSum whole = 0; // an exact sum, range-checked when written
    bool null = true;
    qint64 counter = 0;
    int pick = -1; // Top and Bottom: the source row taken
  };
  // One grouping field, outermost first. last follows the scan, so when a group closes it still
  // points to that group's final row.
  struct Level {
    Field* dest;
    const Field* src;
    int last = -1; // the remembered row
    std::vector<Holder> holders{};
  };
  std::vector<Column> columns;
  std::vector<Level> levels;
  QStringList groupNames;
  int shared = -1; // the one function above 1 of every field, 0 for a mix
  for (int i = 0; i < source_->fieldCount(); ++i) {
    const Field* s = source_->field(i);
    Field* d = dest.fieldByName(s->fieldName());
    const int fn = d->tag;
    // The levels nest in the order of the source's fields, not of the settings lines, and the sort
    // text is built in the same order.
    if (fn == agfGroupBy) {
      levels.push_back({d, s});
      groupNames << s->fieldName();
    }
    // Finds the word for the subtotal captions: Sum and Sum keep 2, Sum and Count give 0, and 0
    // stays 0. Empty takes part too, so Sum beside Empty counts as a mix and gets the neutral
    // caption.
    if (fn > agfGroupBy)
      shared = shared < 0 || shared == fn ? fn : 0;
    // LargeInt values are folded apart because a double holds every whole number exactly only up
    // to 2^53.
    if (fn > agfGroupBy && fn != agfEmpty && fn <= agfLast)
      columns.push_back({d, s, fn, DisplayFormatRounder(s->displayFormat),
                         s->dataType() == FieldType::LargeInt && isIntegerType(d->dataType()) &&
                             (fn == agfSum || fn == agfMin || fn == agfMax)});
  }
  QString label = QStringLiteral("Резултат");
  static const std::map<int, QString> labels{{agfSum, QStringLiteral("Сума")},
                                             {agfMin, QStringLiteral("Минимум")},
                                             {agfMax, QStringLiteral("Максимум")},
                                             {agfAvg, QStringLiteral("Средно")},
                                             {agfCount, QStringLiteral("Брой")},
                                             {agfTop, QStringLiteral("Първи")},
                                             {agfBottom, QStringLiteral("Последен")},
                                             {agfAvgNoNulls, QStringLiteral("Средно (изключващо NULL)")},
                                             {agfAvgNoNullsAndZeros, QStringLiteral("Средно (изключващо Нула и NULL)")}};
  if (const auto it = labels.find(shared); it != labels.end())
    label = it->second;
  for (Level& l : levels)
    l.holders.resize(columns.size());
  std::vector<Holder> total(columns.size());

  QString sortText = groupNames.join(QLatin1Char(';'));
  // Read before sortSource replaces it, so that the source's earlier order continues inside the
  // groups: grouping by Region over a sort by Date gives "Region;Date".
  const QString before = source_->sortText();
  if (!before.isEmpty())
    sortText += (sortText.isEmpty() ? QString() : QStringLiteral(";")) + before;
  CaseSensitiveSort caseMode(*source_);
  sortSource(*source_, sortText);
  const DataSet& src = *source_;
  const int count = src.recordCount();
  qint64 written = 0; // destination rows

  // The numbers of the numeric columns the folds read, gathered a chunk of
  // sorted rows at a time in a loop of their own: the rows lie scattered
  // over the columns, and a loop that does nothing else has many cells on
  // their way from memory at once, where the folds row by row wait for each.
  constexpr int kChunk = 2048;
  // An empty inner vector marks a column that is not gathered; numberAt tests for exactly this.
  std::vector<std::vector<double>> gathered(columns.size());
  int gatheredFrom = 0;
  auto gathers = [](const Column& c) {
    const Field::Column::Kind kind = c.src->column().kind;
    const bool folded = c.function == agfSum || c.function == agfMin || c.function == agfMax ||
                        c.function == agfAvg || c.function == agfAvgNoNulls;
    // Text and byte columns stay out because parsing them can raise an error, which then comes
    // from the fold of the row concerned. Exact columns stay out because they are not folded as
    // doubles.
    return folded && !c.exact && kind != Field::Column::Kind::Str && kind != Field::Column::Kind::Bytes;
  };
  auto gatherNumbers = [&](int from) {
    gatheredFrom = from;
    const int to = std::min(count, from + kChunk);
    for (std::size_t k = 0; k < columns.size(); ++k) {
      if (!gathers(columns[k]))
        continue;
      const Field::Column& column = columns[k].src->column();
      std::vector<double>& out = gathered[k];
      out.resize(std::size_t(to - from));
      for (int idx = from; idx < to; ++idx) {
        const std::size_t row = src.rowAt(idx);
        out[std::size_t(idx - from)] = column.isNull(row) ? 0 : AggregateNumberAt(column, row);
      }
    }
  };
  // numberOf for column k of sorted row idx.
  auto numberAt = [&](std::size_t k, int idx) {
    // Holds only for rows of the chunk gathered last: row 5000 lies in the chunk from 4096, at
    // slot 904. The scan gathers at each multiple of kChunk before it folds, which keeps this
    // true.
    return gathered[k].empty() ? numberOf(src, *columns[k].src, idx) : gathered[k][std::size_t(idx - gatheredFrom)];
  };
  // Each row is folded into every level and into the total on its own. Closed levels are not added
  // up into outer ones, since an average of averages would be wrong for groups of unequal size.
  auto foldInto = [&](std::vector<Holder>& holders, int idx) {
    for (std::size_t k = 0; k < columns.size(); ++k) {
      const Column& c = columns[k];
      Holder& h = holders[k];
      switch (c.function) {
      case agfSum:
        if (c.exact)
          h.whole += AggregateWholeAt(c.src->column(), src.rowAt(idx));
        else
          h.value += numberAt(k, idx);
        h.null = false;
        break;
      case agfMin: case agfMax: {
        if (c.exact) {
          const qint64 v = AggregateWholeAt(c.src->column(), src.rowAt(idx));
          // The first row is taken whatever its value; otherwise the initial 0 would win as the
          // minimum of 5 and 7.
          if (h.null || (c.function == agfMin ? v < h.whole : v > h.whole))
            h.whole = v;
        } else {
          const double v = numberAt(k, idx);
          if (h.null || (c.function == agfMin ? v < h.value : v > h.value))
            h.value = v;
        }
        h.null = false;
        break;
      }
      case agfAvg:
        // Null rows are counted as 0: 10, Null and 20 average to 10 here and to 15 under
        // agfAvgNoNulls.
        ++h.counter;
        h.value += numberAt(k, idx);
        h.null = false;
        break;
      case agfCount:
        h.value += 1;
        h.null = false;
        break;
      case agfTop:
        // Only the row index is kept; the value is fetched from the source when the group is
        // written, without passing through a double.
        if (h.pick < 0)
          h.pick = idx;
        break;
      case agfBottom: h.pick = idx; break;
      case agfAvgNoNulls:
        if (!c.src->column().isNull(src.rowAt(idx))) {
          ++h.counter;
          h.value += numberAt(k, idx);
          h.null = false;
        }
        break;
      case agfAvgNoNullsAndZeros:
        if (isNumericType(c.src->dataType())) {
          const double v = AggregateNumberAt(c.src->column(), src.rowAt(idx));
          // The test uses the rounded value, the sum the unrounded one: with a format of two
          // decimals 0.004 counts as zero and is left out, while 0.006 is added as 0.006.
          if (c.sourceRounding(v) != 0) {
            ++h.counter;
            h.value += v;
            h.null = false;
          }
        }
        break;
      default: break;
      }
    }
  };
  auto writeHolders = [&](MemDataSet::RowWriter& w, std::size_t row, const std::vector<Holder>& holders) {
    for (std::size_t k = 0; k < columns.size(); ++k) {
      const Column& c = columns[k];
      const Holder& h = holders[k];
      if (c.function == agfAvg || c.function == agfAvgNoNulls || c.function == agfAvgNoNullsAndZeros) {
        double v = 0;
        // An average with nothing counted is written as 0 and not left Null, for instance
        // agfAvgNoNulls over a group of Nulls.
        if (h.counter > 0) {
          v = h.value / double(h.counter);
          if (isNumericType(c.dest->dataType()))
            v = DisplayFormatRounder(c.dest->displayFormat)(v);
        }
        w.setValue(row, c.dest, v);
      } else if (c.function == agfTop || c.function == agfBottom) {
        if (h.pick >= 0)
          w.setValue(row, c.dest, src.valueAt(h.pick, c.src));
      } else if (!h.null) {
        w.setValue(row, c.dest, c.exact ? QVariant(qlonglong(AggregateWholeResult(*c.dest, h.whole))) : QVariant(h.value));
      }
    }
  };
  auto writeSubtotals = [&](MemDataSet::RowWriter& w, std::size_t outer) {
    // Goes from the innermost level out to outer; comparing before decrementing lets the unsigned
    // index stop correctly at outer 0. With three levels and outer 1 it writes level 3, then level
    // 2.
    for (std::size_t L = levels.size(); L-- > outer;) {
      Level& level = levels[L];
      const std::size_t row = w.append();
      const QString value = levelText(src, *level.src, level.last);
      // A text field shows the caption, cut to the field's size. Other kinds get the group's own
      // value, and their caption is found in infoField, which is cut to the 200 characters it was
      // created with.
      if (level.dest->column().kind == Field::Column::Kind::Str) {
        QString text = label + QStringLiteral(" за ") + value;
        if (level.dest->size() > 0)
          text.truncate(level.dest->size());
        w.setValue(row, level.dest, text);
      } else if (level.last >= 0) {
        w.setValue(row, level.dest, src.valueAt(level.last, level.src));
      }
      w.setValue(row, levelField, qlonglong(L) + 1);
      w.setValue(row, numberField, qlonglong(++written));
      QStringList path;
      for (std::size_t k = 0; k <= L; ++k)
        path << levelText(src, *levels[k].src, levels[k].last);
      w.setValue(row, infoField, (label + QStringLiteral(" за ") + path.join(QStringLiteral("; "))).left(200));
      writeHolders(w, row, level.holders);
      // Fresh holders start the next group, which would otherwise go on from this one's results.
      level.holders.assign(columns.size(), Holder());
    }
  };

  // The levels are the source's leading sort keys: the sort knows where
  // their values change from one row to the next.
  bool levelsSorted = true;
  // Ties reported by the sort can replace comparisons only if its leading keys are the level
  // fields themselves, in the same order.
  for (std::size_t L = 0; L < levels.size(); ++L)
    levelsSorted = levelsSorted && src.sortKeyField(L) == levels[L].src;
  MemDataSet::CopyPairs copies;
  for (int i = 0; i < src.fieldCount(); ++i)
    copies.emplace_back(dest.field(i + 3), src.field(i));
  std::vector<const Field::Column*> foldColumns; // fetched ahead of the folds
  // Top and Bottom read their column when written and Count reads none, so only columns the folds
  // read directly are left.
  for (const Column& c : columns)
    if (c.function != agfTop && c.function != agfBottom && c.function != agfCount && !gathers(c))
      foldColumns.push_back(&c.src->column());
  // Before which rows levels close: the row and the outermost level whose
  // value changes there (the levels inside it close with it).
  std::vector<std::pair<int, std::size_t>> closes;
  std::size_t subtotalRows = 0;
  for (int idx = 1; idx < count; ++idx) {
    const int ties = levelsSorted ? src.sortTiesBefore(idx, true) : -1;
    std::size_t L = 0;
    if (ties >= 0) {
      // The sort can have more keys than there are levels, since the earlier order follows them,
      // hence the min. With levels Region and City, a new City in the same Region gives L = 1 and
      // one subtotal row; a new Region gives L = 0 and two.
      L = std::min(std::size_t(ties), levels.size());
    } else {
      const std::size_t row = src.rowAt(idx), before = src.rowAt(idx - 1);
      while (L < levels.size() && DataSet::compareValues(*levels[L].src, row, before, true) == 0)
        ++L;
    }
    if (L < levels.size()) {
      closes.emplace_back(idx, L);
      subtotalRows += levels.size() - L;
    }
  }
  // Every source row, the subtotals and the last subtotal of each level, the total.
  const std::size_t rows = std::size_t(count) + subtotalRows + levels.size() + 1;
  dest.appendRows(rows, [&](MemDataSet::RowWriter& w) {
    // First every row in its place: the subtotals whole, of a source row its
    // level and number (the folds read its values); then the source rows'
    // values one column at a time, so a scan reads one source column at
    // random (the sorted rows lie scattered over it), not every column at
    // once. The rows placed so far are filled also when a fold fails.
    std::vector<std::uint32_t> placed; // the destination row of each source row
    placed.reserve(std::size_t(count));
    auto copyColumns = [&]() {
      // The source rows in memory order, each into its destination row: a
      // column is read front to back, and the rows of one group (which the
      // stable sort keeps in memory order) are written one after the other
      // into their group's run of destination rows. A copy in sorted order
      // would read every cell at random instead.
      constexpr std::uint32_t none = 0xFFFFFFFFu;
      const std::size_t n = placed.size();
      // The highest storage row in use plus one, as the map is indexed by storage row and not by
      // sorted position. Storage rows that were not placed keep none and are skipped.
      std::size_t physical = 0;
      for (std::size_t idx = 0; idx < n; ++idx)
        physical = std::max(physical, src.rowAt(int(idx)) + 1);
      std::vector<std::uint32_t> destinationOf(physical, none);
      for (std::size_t idx = 0; idx < n; ++idx)
        destinationOf[src.rowAt(int(idx))] = placed[idx];
      for (const auto& [d, s] : copies)
        for (std::size_t r = 0; r < physical; ++r)
          if (destinationOf[r] != none)
            w.copyRow(destinationOf[r], d, src, r, s);
    };
    try {
      std::size_t next = 0; // the next entry of closes
      for (int idx = 0; idx < count; ++idx) {
        // A stop takes effect after this row, which is still placed and folded, so the subtotals
        // and the total match the rows written.
        const bool stop = ScanStep(indicator, idx + 1, count);
        // Must come before last moves to idx, because the captions describe the group that ended
        // at idx - 1.
        if (next < closes.size() && closes[next].first == idx)
          writeSubtotals(w, closes[next++].second);
        for (Level& l : levels)
          l.last = idx;
        if (idx % kChunk == 0)
          gatherNumbers(idx);
        src.prefetchAhead(foldColumns, idx);
        const std::size_t row = w.append();
        placed.push_back(std::uint32_t(row));
        // RollUpLevel tells the rows apart: -1 for a source row, 0 for the total, 1 and up for
        // subtotals. RollUpNumber counts all of them in one sequence.
        w.setValue(row, levelField, qlonglong(-1));
        w.setValue(row, numberField, qlonglong(++written));
        for (Level& l : levels)
          foldInto(l.holders, idx);
        foldInto(total, idx);
        if (stop)
          break;
      }
    } catch (...) {
      copyColumns();
      throw;
    }
    // The last group of each level has no following row to close it, so outer 0 closes them all
    // here.
    writeSubtotals(w, 0);
    const std::size_t row = w.append();
    w.setValue(row, levelField, qlonglong(0));
    w.setValue(row, numberField, qlonglong(++written));
    w.setValue(row, infoField, QString(label + QStringLiteral(" Общо")));
    writeHolders(w, row, total);
    copyColumns();
  });
  if (own)
    CopyResultTable(*own, *destination_);
  destination_->first();
}
