/*
 * Turns a table into a wider one: the distinct values or groups of the unroll fields, combined,
 * become new columns for each value field, and each row's values go under the combination it
 * belongs to. Each source field sits in one of three lists, moved by dialogs or by loading the XML
 * settings. CollectValues gathers the distinct texts per unroll field; Headings and ValueColumns
 * turn them into column titles and column numbers, which Fill uses to build the destination and
 * place the rows. What ties these steps together is the 1-based position of a text in a field's
 * Values, so that list must keep its order between them.
 */
#include "UnRollSetData.h"

#include "DataSet.h"
#include "DataSetFormat.h"
#include "IndFormU.h"
#include "MemDataSet.h"
#include "OperationFrame.h"
#include "QorException.h"
#include "QorInd.h"
#include "QorXmlNode.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Internal::UnRollSetDataImpl {

// The model's folded order of texts (case-insensitive), also for look-ups by view.
struct FoldLess {
  using is_transparent = void;
  // Texts for which compareText gives 0 are one key, so the first spelling met stays as the key.
  bool operator()(QStringView a, QStringView b) const { return DataSet::compareText(a, b) < 0; }
};

} // namespace Internal::UnRollSetDataImpl

// Null gives an empty text, so a null and an empty string end up as the same distinct value.
QString FieldValueText(const Field& f, std::size_t row)
{
  const Field::Column& c = f.column();
  if (c.isNull(row))
    return {};
  switch (f.dataType()) {
  case FieldType::SmallInt: case FieldType::Word: case FieldType::Integer: case FieldType::AutoInc:
    return QString::number(c.i32[row]);
  case FieldType::LargeInt: return QString::number(c.i64[row]);
  case FieldType::Boolean: return c.u8[row] ? QStringLiteral("True") : QStringLiteral("False");
  // Doubles that differ past the 15th significant digit share a text and so count as one value:
  // 0.1 + 0.2 and 0.3 both give "0.3".
  case FieldType::Float: case FieldType::Currency: case FieldType::BCD: return QString::number(c.f64[row], 'g', 15);
  case FieldType::Date: case FieldType::Time: case FieldType::DateTime: return PlainDateTimeText(f.dataType(), c.f64[row]);
  case FieldType::Blob: case FieldType::Graphic: return QString::fromLatin1(c.bytes[row]);
  default: return c.textAt(row).toString();
  }
}

namespace Internal::UnRollSetDataImpl {

// A number for every value text of one field, found by the folded text; a
// value that is not text is first looked up by its stored bits, so a scan
// makes a text once per distinct number, not once per row.
class ValueIndex {
public:
  // Keeps a reference, so the field must outlive the index.
  explicit ValueIndex(const Field& f) : field_(f), kind_(f.column().kind) {}
  // Numbers 1, 2, ... for texts already known.
  void seed(const QStringList& texts)
  {
    // Fills the text map alone; the maps for raw bits and null fill up as rows are looked up. A
    // text already present keeps its first number.
    for (int i = 0; i < texts.size(); ++i)
      texts_.emplace(texts[i], i + 1);
  }
  // The number of the row's value; unknown texts go through add (which
  // returns the number to keep for them).
  template <typename Add> int find(std::size_t row, Add&& add)
  {
    const Field::Column& c = field_.column();
    using K = Field::Column::Kind;
    // Text is looked up as a view, and a QString is made just for a value not met before.
    if (kind_ == K::Str && !c.isNull(row)) {
      const QStringView text = c.textAt(row);
      const auto it = texts_.find(text);
      if (it != texts_.end())
        return it->second;
      const int n = add(text.toString());
      texts_.emplace(text.toString(), n);
      return n;
    }
    // All keys of one index come from the same column kind, so bits of different kinds never meet
    // in raw_.
    quint64 key = 0;
    bool raw = !c.isNull(row);
    switch (kind_) {
    case K::I32: key = quint64(qint64(c.i32[row])); break;
    case K::I64: key = quint64(c.i64[row]); break;
    case K::U8: key = c.u8[row]; break;
    // Copying the bits lets a NaN find its entry again, which comparing doubles would not.
    // Different bits with the same text still get one number, through the text map below.
    case K::F64: std::memcpy(&key, &c.f64[row], sizeof key); break;
    // Other kinds have no cheap key and go through their text on every row, nulls excepted.
    default: raw = false;
    }
    if (raw) {
      const auto it = raw_.find(key);
      if (it != raw_.end())
        return it->second;
    } else if (c.isNull(row) && nullNumber_ != Unknown) {
      return nullNumber_;
    }
    // Reached the first time a number or null is met. The text decides, so a number seeded for
    // that text is reused and then remembered under the raw key.
    const QString text = FieldValueText(field_, row);
    int n;
    const auto it = texts_.find(text);
    if (it != texts_.end()) {
      n = it->second;
    } else {
      n = add(text);
      texts_.emplace(text, n);
    }
    if (raw)
      raw_.emplace(key, n);
    else if (c.isNull(row))
      nullNumber_ = n;
    return n;
  }

private:
  // Cannot clash with a real number as long as add returns list sizes, which start at 1.
  static constexpr int Unknown = -2;
  const Field& field_;
  Field::Column::Kind kind_;
  std::map<QString, int, FoldLess> texts_;
  std::unordered_map<quint64, int> raw_;
  int nullNumber_ = Unknown;
};

QStringList memberLines(const QString& text)
{
  if (text.isEmpty())
    return {};
  // The pair \r\n comes first in the pattern so that it counts as one break, not two. "a\r\nb\r\n"
  // gives a and b: the empty piece after the final break is dropped.
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
  QStringList lines = text.split(lineBreak);
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

// Works on its own copy; fields with equal Order keep their relative places.
QList<TOneField> sortedByOrder(QList<TOneField> fields)
{
  std::stable_sort(fields.begin(), fields.end(), [](const TOneField& a, const TOneField& b) { return a.Order < b.Order; });
  return fields;
}

} // namespace Internal::UnRollSetDataImpl

using namespace Internal::UnRollSetDataImpl;

// Folds case just as the value index does, so a member "sofia" also takes the value "Sofia".
bool TGrupa::holds(const QString& value) const
{
  return std::any_of(Members.begin(), Members.end(),
                     [&](const QString& m) { return DataSet::compareText(m, value) == 0; });
}

// The number of headings is the field's radix in Fill. Groups come in list order, not by Order;
// without groups the distinct values are sorted.
QStringList TOneField::Headings() const
{
  QStringList out;
  if (!Groups.isEmpty()) {
    for (const TGrupa& g : Groups)
      out << g.Name;
    return out;
  }
  out = Values;
  std::stable_sort(out.begin(), out.end(), FoldLess());
  return out;
}

// Gives one entry per text in Values, in the same order: the 1-based heading it falls under, or 0
// for none. Without groups, Values b, a, c have headings a, b, c and give 2, 1, 3.
QList<int> TOneField::ValueColumns() const
{
  QList<int> out;
  out.reserve(Values.size());
  if (Groups.isEmpty()) {
    const QStringList headings = Headings();
    std::map<QString, int, FoldLess> position;
    for (int i = 0; i < headings.size(); ++i)
      position.emplace(headings[i], i + 1);
    for (const QString& v : Values)
      out << position[v];
    return out;
  }
  // The first Other group takes every value that no Selected group holds; with no such group,
  // other stays 0.
  int other = 0;
  for (int g = 0; g < Groups.size() && other == 0; ++g)
    if (Groups[g].Other)
      other = g + 1;
  for (const QString& v : Values) {
    int column = other;
    // The first Selected group holding the value wins. With groups 1 = {a, b}, 2 = {b} and 3 =
    // Other, the values a, b, c give 1, 1, 3.
    for (int g = 0; g < Groups.size(); ++g)
      if (!Groups[g].Other && Groups[g].holds(v)) {
        column = g + 1;
        break;
      }
    out << column;
  }
  return out;
}

// Every source field starts out as available. The entries point at the source's fields, so the
// source must outlive this object.
TUnRollSetData::TUnRollSetData(DataSet* source, MemDataSet* destination) : source_(source), destination_(destination)
{
  for (int i = 0; i < source_->fieldCount(); ++i) {
    TOneField f;
    f.SourceField = source_->field(i);
    f.Order = i + 1;
    AvailableFields << f;
  }
}

QList<TOneField>& TUnRollSetData::list(List which)
{
  return which == UnRollList ? UnRollFields : which == ValueList ? ValueFields : AvailableFields;
}

const QList<TOneField>& TUnRollSetData::list(List which) const
{
  return which == UnRollList ? UnRollFields : which == ValueList ? ValueFields : AvailableFields;
}

// Matches by pointer, not by name; -1 when the field is not in that list.
int TUnRollSetData::FieldIndex(const Field* field, List which) const
{
  const QList<TOneField>& l = list(which);
  for (int i = 0; i < l.size(); ++i)
    if (l[i].SourceField == field)
      return i;
  return -1;
}

bool TUnRollSetData::IsAvailable(const Field* field) const { return FieldIndex(field, Available) >= 0; }

// The pointer leads into one of the lists, so do not keep it across a MoveField or any other
// change to them.
TOneField* TUnRollSetData::find(const Field* field)
{
  for (List which : {UnRollList, ValueList, Available}) {
    const int i = FieldIndex(field, which);
    if (i >= 0)
      return &list(which)[i];
  }
  return nullptr;
}

// The whole entry moves, so groups and collected values travel with the field. It goes last: into
// a list of two it gets Order 3. False means the field was not in the from list, and nothing has
// changed.
bool TUnRollSetData::MoveField(Field* field, List from, List to)
{
  const int i = FieldIndex(field, from);
  if (i < 0)
    return false;
  TOneField f = list(from).takeAt(i);
  QList<TOneField>& target = list(to);
  f.Order = int(target.size()) + 1;
  target << f;
  return true;
}

void TUnRollSetData::LoadFromXML(const QString& settings)
{
  const std::unique_ptr<QorXmlNode> root = ParseOperationSettings(settings, QStringLiteral("UnRoll"));
  if (!root)
    return;
  DisplayName = root->attribute(QStringLiteral("DisplayName"));
  for (List which : {UnRollList, ValueList}) {
    const QorXmlNode* fields =
        root->firstChildElement(which == UnRollList ? QStringLiteral("UnRollFields") : QStringLiteral("ValueFields"));
    if (!fields)
      continue;
    for (const QorXmlNode* element : fields->childElements()) {
      const QString name = element->attribute(QStringLiteral("FieldName"));
      // An element without a field name stands for the source's first field.
      Field* f = name.isEmpty() ? (source_->fieldCount() > 0 ? source_->field(0) : nullptr) : source_->findField(name);
      // Fields are taken from the available ones alone, so an unknown name or a second mention is
      // skipped; a field named in both lists stays with the unroll fields, which are read first.
      if (!f || !MoveField(f, Available, which))
        continue;
      TOneField& kept = list(which).last();
      // MoveField has just put the entry last. Groups it brought along are dropped so that the
      // loaded ones replace them.
      kept.Groups.clear();
      for (const QorXmlNode* g : element->childElements()) {
        TGrupa group;
        group.Name = g->attribute(QStringLiteral("Name"));
        // A missing Kind means Selected; any other text than "Selected" means Other.
        group.Other = g->hasAttribute(QStringLiteral("Kind")) &&
                      g->attribute(QStringLiteral("Kind")) != QLatin1String("Selected");
        group.Members = memberLines(g->text());
        group.Order = int(kept.Groups.size()) + 1;
        kept.Groups << group;
      }
    }
  }
}

QString TUnRollSetData::SaveToXML() const
{
  QorXmlNode root(QStringLiteral("UnRoll"));
  root.setAttribute(QStringLiteral("DisplayName"), DisplayName);
  root.setAttribute(QStringLiteral("OperationIdx"), QStringLiteral("9"));
  for (List which : {UnRollList, ValueList}) {
    QorXmlNode* fields =
        root.appendElement(which == UnRollList ? QStringLiteral("UnRollFields") : QStringLiteral("ValueFields"));
    const QList<TOneField> sorted = sortedByOrder(list(which));
    for (int i = 0; i < sorted.size(); ++i) {
      // The number in the tag is not read back: loading goes by the sequence of elements and by
      // FieldName.
      QorXmlNode* element = fields->appendElement(QStringLiteral("Field_%1").arg(i + 1));
      element->setAttribute(QStringLiteral("FieldName"), sorted[i].SourceField->fieldName());
      QList<TGrupa> groups = sorted[i].Groups;
      // Loading numbers groups by their place in the document, so they must be written in Order
      // sequence.
      std::stable_sort(groups.begin(), groups.end(), [](const TGrupa& a, const TGrupa& b) { return a.Order < b.Order; });
      for (int g = 0; g < groups.size(); ++g) {
        QorXmlNode* group = element->appendElement(QStringLiteral("Grupa_%1").arg(g + 1));
        group->setAttribute(QStringLiteral("Name"), groups[g].Name);
        group->setAttribute(QStringLiteral("Kind"), groups[g].Other ? QStringLiteral("Other") : QStringLiteral("Selected"));
        if (!groups[g].Other && !groups[g].Members.isEmpty())
          group->setText(groups[g].Members.join(QLatin1Char('\n')));
      }
    }
  }
  return QString::fromUtf8(root.toDocument());
}

// Starts afresh on each call. Values get the texts in the order the rows first show them; an
// inactive source leaves them empty and the fields marked as not collected.
void TUnRollSetData::CollectValues(bool ownWindow, TQorInd* indicator)
{
  for (TOneField& f : UnRollFields) {
    f.Values.clear();
    f.Collected = false;
  }
  if (!source_->active())
    return;
  std::unique_ptr<TQorInd> own;
  // A caller's indicator takes precedence over an own window.
  if (!indicator && ownWindow) {
    own = std::make_unique<TQorInd>();
    own->Start(QStringLiteral("Попълване"), QStringLiteral("Стойности"), 0, 25, true);
    indicator = own.get();
  } else if (indicator) {
    indicator->SetProgress(1);
  }
  std::vector<ValueIndex> indexes;
  indexes.reserve(std::size_t(UnRollFields.size()));
  for (const TOneField& f : UnRollFields)
    indexes.emplace_back(*f.SourceField);
  source_->disableControls();
  const int n = source_->recordCount();
  for (int k = 0; k < n; ++k) {
    const std::size_t row = source_->rowAt(k);
    for (qsizetype i = 0; i < UnRollFields.size(); ++i) {
      QStringList& values = UnRollFields[i].Values;
      // The new size is the 1-based position of the text just added, the numbering that seed and
      // ValueColumns share.
      indexes[std::size_t(i)].find(row, [&values](const QString& text) {
        values << text;
        return int(values.size());
      });
    }
    if (indicator)
      indicator->SetProgress((k * 25 + 25) / n);
  }
  source_->enableControls();
  for (TOneField& f : UnRollFields)
    f.Collected = true;
  ValuesCollected = true;
  if (own)
    own->Stop();
}

void TUnRollSetData::Fill(TQorInd* indicator, bool structureOnly)
{
  DataSet& src = *source_;
  MemDataSet& dest = *destination_;
  // The prefix depends on the lists alone, so copied fields have the same names whether or not the
  // source has rows.
  const QString prefix = !UnRollFields.isEmpty() && !ValueFields.isEmpty() ? QStringLiteral("V") : QString();
  CollectValues(false, indicator);
  // From here a field's index in its list is its place in the generated names and in the
  // combination.
  UnRollFields = sortedByOrder(UnRollFields);
  ValueFields = sortedByOrder(ValueFields);

  const int n = src.active() ? src.recordCount() : 0;
  const bool generates = !UnRollFields.isEmpty() && !ValueFields.isEmpty() && n > 0;

  // The generated columns, value field slowest, the last unroll field fastest.
  std::vector<QStringList> headings;
  std::vector<QList<int>> columnsOf; // per unroll field: column of each distinct value
  std::vector<int> radix;
  if (generates) {
    // The count of generated fields, worked out before the destination is
    // touched: a result past the stated size is refused at once.
    long double generatedCount = ValueFields.size();
    for (const TOneField& f : UnRollFields) {
      headings.push_back(f.Headings());
      columnsOf.push_back(f.ValueColumns());
      // At least 1, since there are rows and so at least one value, or else there are groups; the
      // divisions by radix below rely on it.
      radix.push_back(int(headings.back().size()));
      generatedCount *= radix.back();
    }
    // Two value fields with radices 3 and 4 make 2 * 3 * 4 = 24 fields. The floating product
    // cannot wrap as the int product below could, so the check has to come first.
    CheckGeneratedSize(generatedCount, n);
  }

  dest.close();
  dest.clearFields();
  MemDataSet::CopyPairs copies;
  for (int i = 0; i < src.fieldCount(); ++i) {
    const Field* s = src.field(i);
    Field* d = CopyFieldDefinition(dest, *s, prefix + s->fieldName());
    if (isIntegerType(s->dataType()))
      d->displayFormat.clear();
    const int u = FieldIndex(s, UnRollList), v = FieldIndex(s, ValueList);
    // The tag records the field's role: Order for an unroll field, minus Order for a value field,
    // 0 for the rest. The second value field gets -2.
    d->tag = u >= 0 ? UnRollFields[u].Order : v >= 0 ? -ValueFields[v].Order : 0;
    copies.emplace_back(d, s);
  }
  // With nothing to spread, the destination is a plain copy of the source's fields and, unless
  // just the structure is wanted, its rows.
  if (!generates) {
    dest.open();
    if (!structureOnly) {
      dest.appendRecords(src, copies);
      dest.first();
    }
    return;
  }

  int combinations = 1;
  for (const int r : radix)
    combinations *= r;
  std::vector<Field*> generated;
  generated.reserve(std::size_t(combinations) * std::size_t(ValueFields.size()));
  for (int i = 0; i < ValueFields.size(); ++i) {
    const Field& value = *ValueFields[i].SourceField;
    for (int c = 0; c < combinations; ++c) {
      QStringList numbers{QString::number(i + 1)};
      QStringList parts;
      int rest = c;
      std::vector<int> digits(radix.size());
      // Splits c into one digit per unroll field, last field first. With radices 2 and 3, c = 4
      // gives 4 % 3 = 1, then 1 % 2 = 1; for the first value field the name is F_1_2_2.
      for (std::size_t u = radix.size(); u-- > 0;) {
        digits[u] = rest % radix[u];
        rest /= radix[u];
      }
      for (std::size_t u = 0; u < radix.size(); ++u) {
        numbers << QString::number(digits[u] + 1);
        parts << QLatin1Char(' ') + headings[u][digits[u]];
      }
      Field* g = CopyFieldDefinition(dest, value, QStringLiteral("F_") + numbers.join(QLatin1Char('_')));
      if (isIntegerType(value.dataType()))
        g->displayFormat.clear();
      // Each part brings its own leading space, so "Сума" with headings Sofia and 2020 reads "Сума
      // за Sofia, 2020".
      g->setDisplayLabel(value.displayLabel() + QStringLiteral(" за") + parts.join(QLatin1Char(',')));
      g->visible = true;
      g->tag = 0;
      // The columns of value field i start at i * combinations; the slices for the spreads below
      // depend on this order.
      generated.push_back(g);
    }
  }
  dest.open();
  if (structureOnly)
    return;

  std::vector<ValueIndex> indexes;
  std::vector<const Field*> valueSource;
  for (const TOneField& f : UnRollFields) {
    indexes.emplace_back(*f.SourceField);
    // Seeding with the same Values makes find return the positions that columnsOf was built for.
    indexes.back().seed(f.Values);
  }
  for (const TOneField& f : ValueFields)
    valueSource.push_back(f.SourceField);
  // Every value was met by the scan: the index gives its position in Values.
  std::vector<QStringList*> values;
  // These pointers hold because UnRollFields is neither resized nor reordered from here on.
  for (TOneField& f : UnRollFields)
    values.push_back(&f.Values);

  // Each row's combination (by index; -1 when a value is in no group),
  // then the rows copied a column at a time, every value field spread over
  // its generated columns by that combination.
  // A stop (the indicator's flag) ends the rows after the one in hand: the
  // rows up to it are written.
  std::vector<int> pick(std::size_t(n), -1);
  int done = n;
  for (int k = 0; k < n; ++k) {
    // The product is taken in 64 bits, as an int would overflow past some 21 million rows.
    if (indicator)
      indicator->SetProgress(int(qint64(k + 1) * 100 / n));
    const std::size_t row = src.rowAt(k);
    int combination = 0;
    for (std::size_t u = 0; u < indexes.size() && combination >= 0; ++u) {
      QStringList& known = *values[u];
      const int position = indexes[u].find(row, [&known](const QString& text) {
        known << text;
        return int(known.size());
      });
      // A text added after columnsOf was built lies beyond its end and counts as being in no
      // group.
      const int column = position <= columnsOf[u].size() ? columnsOf[u][position - 1] : 0;
      // The reverse of the digit split above: with radices 2 and 3, columns 2 and 2 give 0 * 2 + 1
      // = 1, then 1 * 3 + 1 = 4. A -1 ends the loop, so one ungrouped value leaves the row without
      // a combination.
      combination = column == 0 ? -1 : combination * radix[u] + column - 1;
    }
    pick[std::size_t(k)] = combination;
    // Tested after the pick is stored, so the row in hand is complete and counts towards done.
    if (indicator && indicator->Stopped) {
      done = k + 1;
      break;
    }
  }
  std::vector<MemDataSet::Spread> spreads;
  for (std::size_t i = 0; i < valueSource.size(); ++i)
    spreads.push_back({valueSource[i], std::vector<Field*>(generated.begin() + std::ptrdiff_t(i * std::size_t(combinations)),
                                                            generated.begin() + std::ptrdiff_t((i + 1) * std::size_t(combinations)))});
  dest.appendRecords(src, copies, spreads, pick, std::size_t(done));
  dest.first();
}
