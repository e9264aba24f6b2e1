/*
 * Keeps the parameters of a report as typed template fields with rows of captions and values,
 * stores them as XML and fills one destination row with their values. Loading turns stored
 * children into entries through AddParam. CreateFields then builds the destination's fields from
 * the entries, and must run before AskValues, which opens the destination and writes the values by
 * field name. A parameter with both a source field and an aggregate is computed by grouping, the
 * others are asked in a form. The property rows are the shared state: their captions serve as
 * lookup keys for display, storage and the getters.
 */
#include "ParamsSetData.h"

#include "DataSet.h"
#include "FieldsSetData.h"
#include "GlobalUMessages.h"
#include "GravikExports.h"
#include "MemDataSet.h"
#include "OperationFrame.h"
#include "QorException.h"
#include "IndFormU.h"
#include "QorInd.h"
#include "QorXmlNode.h"
#include "SetParamsValue.h"

#include <QRegularExpression>

namespace Internal::ParamsSetDataImpl {

using namespace ParamsCaptions;

// The storage key of a row label.
QString keyOf(const QString& label)
{
  // Maps the captions of the rows that the TParamsAttributes constructor creates. A new kind of
  // row needs an entry here, otherwise it would be stored under an empty key.
  static const QList<std::pair<QString, QString>> keys = {
      {InitField, QStringLiteral("InitializeField")}, {Aggregate, QStringLiteral("AggregateFunc")},
      {MultiSelect, QStringLiteral("MultiSelect")},   {Label, QStringLiteral("DisplayLabel")},
      {Size, QStringLiteral("Size")},                 {Format, QStringLiteral("DisplayFormat")}};
  for (const auto& [l, k] : keys)
    if (l == label)
      return k;
  return QString();
}

// Not an exact inverse of ParamTypeOfField, which merges several data types into one code: a
// Currency field becomes ptFloat and comes back as Float. Text and any code outside the enum
// become WideString.
FieldType fieldTypeOf(int type)
{
  switch (type) {
  case ptInteger: return FieldType::Integer;
  case ptFloat: return FieldType::Float;
  case ptDate: return FieldType::Date;
  case ptTime: return FieldType::Time;
  case ptDateTime: return FieldType::DateTime;
  default: return FieldType::WideString;
  }
}

// The aggregate's Bulgarian name for a key (empty for an unknown key).
QString aggregateName(const QString& key)
{
  // Keys and names are paired by position, and the search is case-sensitive: "Max" at index 2
  // gives "Максимум", while "max" counts as unknown.
  const qsizetype i = ParamsAggregateKeys().indexOf(key);
  return i < 0 ? QString() : ParamsAggregateNames().at(i);
}

// The value of key in "key=value" lines (keys without case), found or not.
QString lineValue(const QStringList& lines, const QString& key, bool* found)
{
  for (const QString& line : lines) {
    // The split is at the first '=', so a value may itself contain one: "DisplayFormat=a=b" gives
    // "a=b". The first matching line wins, and lines without '=' are passed over.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq >= 0 && line.left(eq).compare(key, Qt::CaseInsensitive) == 0) {
      *found = true;
      return line.mid(eq + 1);
    }
  }
  *found = false;
  return QString();
}

int intOr(const QString& text, int fallback)
{
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? value : fallback;
}

} // namespace Internal::ParamsSetDataImpl

// FieldsSetData.cpp has helpers of the same names with other rules: where
// both files share a unity unit, the calls below name this file's own.

using namespace Internal::ParamsSetDataImpl;

// The type code is used as an index into this list, so the first six names of FieldsCalcTypeNames
// must stay in the order of TParamType.
QStringList ParamsTypeNames() { return FieldsCalcTypeNames().mid(0, ptText + 1); }

const QStringList& ParamsAggregateKeys()
{
  // The order must match ParamsAggregateNames, because a key is translated to a name and back by
  // its index. Add or move an entry in both lists together.
  static const QStringList keys = {QStringLiteral("Sum"), QStringLiteral("Min"),   QStringLiteral("Max"),
                                   QStringLiteral("Avg"), QStringLiteral("Count"), QStringLiteral("Top"),
                                   QStringLiteral("Bottom")};
  return keys;
}

const QStringList& ParamsAggregateNames()
{
  static const QStringList names = {QStringLiteral("Сума"),    QStringLiteral("Минимум"),
                                    QStringLiteral("Максимум"), QStringLiteral("Средно аритметично"),
                                    QStringLiteral("Брой"),    QStringLiteral("Първи"),
                                    QStringLiteral("Последен")};
  return names;
}

int ParamTypeOfField(const Field& field)
{
  // The default case makes the result a valid code from 0 to 5 for whatever data type comes in.
  switch (field.dataType()) {
  case FieldType::SmallInt: case FieldType::Word: case FieldType::Integer: case FieldType::LargeInt:
  case FieldType::AutoInc:
    return ptInteger;
  case FieldType::Float: case FieldType::Currency: case FieldType::BCD: return ptFloat;
  case FieldType::Date: return ptDate;
  case FieldType::Time: return ptTime;
  case FieldType::DateTime: return ptDateTime;
  default: return ptText;
  }
}

// ---------------------------------------------------------------------------
// TParamsAttributes

TParamsAttributes::TParamsAttributes(Field* f, int t) : type(t)
{
  // The field is dereferenced just below for its label and size, so it must not be null.
  field = f;
  // The order of the rows set up here is also the order in which rowsText and storedLines give
  // them out.
  properties = {{InitField, QString()}, {Aggregate, QString()}};
  const QString label = field->displayLabel();
  if (type == ptText)
    properties.append(TParamsRows{{MultiSelect, No}, {Label, label}, {Size, QString::number(field->size())}});
  else if (type == ptInteger)
    properties.append(TParamsRows{{Label, label}});
  else
    properties.append(TParamsRows{{Label, label}, {Format, QString()}});
}

TParamsRows TParamsAttributes::informationRows() const
{
  // Built anew on each call and not kept in properties, so these two rows are never stored. An
  // unknown type gives an empty text instead of an index error.
  return {{PhysicalName, name()}, {Type, ParamsTypeNames().value(type)}};
}

QStringList TParamsAttributes::rowsText() const
{
  QStringList out;
  for (const auto& [label, value] : properties + informationRows())
    out << label + QLatin1Char('=') + value;
  return out;
}

QStringList TParamsAttributes::storedLines() const
{
  QStringList out;
  for (const auto& [label, value] : properties) {
    // The row shows the display label of the source field, but the line holds its field name,
    // which applyLines needs to find the field again. Without a field the line is still written,
    // with nothing after the '='.
    if (label == InitField)
      out << keyOf(label) + QLatin1Char('=') + (initField ? initField->fieldName() : QString());
    else if (label == Aggregate)
      out << keyOf(label) + QLatin1Char('=') + aggregateKey();
    else if (label == MultiSelect)
      out << keyOf(label) + QLatin1Char('=') + (multiSelect() ? QStringLiteral("True") : QStringLiteral("False"));
    else
      out << keyOf(label) + QLatin1Char('=') + value;
  }
  return out;
}

void TParamsAttributes::applyLines(const QStringList& lines, DataSet* source)
{
  bool found = false;
  const QString init = Internal::ParamsSetDataImpl::lineValue(lines, keyOf(InitField), &found);
  // A missing source, an empty name or a name the source does not have all end in no
  // initialisation field, and the row is then emptied. The pointer refers to a field of the source
  // and is valid only as long as that field exists.
  initField = source && !init.isEmpty() ? source->findField(init) : nullptr;
  for (auto& [label, value] : properties) {
    if (label == InitField) {
      value = initField ? initField->displayLabel() : QString();
      continue;
    }
    const QString stored = Internal::ParamsSetDataImpl::lineValue(lines, keyOf(label), &found);
    // The aggregate is stored by key and shown by name, so "Avg" becomes "Средно аритметично" and
    // an unknown key empties the row. Multiple choice is turned on by exactly "True"; a missing
    // line turns it off.
    if (label == Aggregate)
      value = aggregateName(stored);
    else if (label == MultiSelect)
      value = stored == QLatin1String("True") ? Yes : No;
    else
      value = stored;
  }
}

void TParamsAttributes::applyAttributes(const QorXmlNode& propertys, DataSet* source)
{
  const QString init = propertys.attribute(keyOf(InitField));
  initField = source && !init.isEmpty() ? source->findField(init) : nullptr;
  for (auto& [label, value] : properties) {
    const QString key = keyOf(label);
    // The field and multiple choice rows are handled before the test for a present attribute: for
    // them a missing attribute means none and No. The rows after that test keep the value from the
    // constructor, for example the size of the template field.
    if (label == InitField)
      value = initField ? initField->displayLabel() : QString();
    else if (label == MultiSelect)
      value = propertys.attribute(key) == QLatin1String("True") ? Yes : No;
    else if (!propertys.hasAttribute(key))
      continue;
    else if (label == Aggregate)
      value = aggregateName(propertys.attribute(key));
    else
      value = propertys.attribute(key);
  }
}

void TParamsAttributes::writeAttributes(QorXmlNode& propertys) const
{
  for (const auto& [label, value] : properties) {
    const QString key = keyOf(label);
    if (label == InitField) {
      // Leaving the attribute out loses nothing, since applyAttributes reads a missing one as no
      // field.
      if (initField)
        propertys.setAttribute(key, initField->fieldName());
    } else if (label == Aggregate) {
      if (!value.isEmpty())
        propertys.setAttribute(key, aggregateKey());
    } else if (label == MultiSelect) {
      propertys.setAttribute(key, value == Yes ? QStringLiteral("True") : QStringLiteral("False"));
    } else {
      propertys.setAttribute(key, value);
    }
  }
}

bool TParamsAttributes::multiSelect() const
{
  const QString v = property(MultiSelect);
  return v == Yes || v == QLatin1String("True");
}

QString TParamsAttributes::aggregateKey() const
{
  // The reverse of aggregateName, again by position: "Брой" at index 4 gives "Count". An empty row
  // gives an empty key, which AskValues takes as a parameter to be asked.
  const qsizetype i = ParamsAggregateNames().indexOf(property(Aggregate));
  return i < 0 ? QString() : ParamsAggregateKeys().at(i);
}

// ---------------------------------------------------------------------------
// TParamsSetData

TParamsSetData::TParamsSetData(DataSet* params, DataSet* destination, DataSet* source)
    : paramsData_(params), destination_(destination), source_(source)
{
}

QString TParamsSetData::ClashMessage(const QString& name)
{
  return QStringLiteral("Съшествува параметър с физическо име \"%1\"!").arg(name);
}

QString TParamsSetData::NameRefusedMessage(const QString& name)
{
  return QStringLiteral("Параметърът \"%1\" не може да бъде добавен: физическото име трябва да е от латински "
                        "букви, цифри, '_' и '-' и да не започва с цифра или '-'!")
      .arg(name);
}

bool TParamsSetData::ParamExists(const QString& name, const TParamsAttributes* except) const
{
  // The predicate accepts every entry, so no type of parameter is exempt from the name check.
  return hasField(paramsData_, name) || entryHasName(name, except, [](const TParamsAttributes&) { return true; });
}

TParamsAttributes* TParamsSetData::AddParam(const QString& name, const QString& label, int type, const Stored& stored)
{
  // Both name checks come before anything is created, so a refused parameter leaves neither a
  // template field nor an entry behind.
  if (ParamExists(name)) {
    MessageDlgQor(ClashMessage(name), mtError, mbOK, 0);
    return nullptr;
  }
  if (!CalculatedNameIsValid(name)) {
    MessageDlgQor(NameRefusedMessage(name), mtError, mbOK, 0);
    return nullptr;
  }
  if (type < ptInteger || type > ptText)
    type = ptText; // no field class of its own: read as text
  // The type has been corrected by now, so the field class and the rows agree. A text field starts
  // with size 20, which the constructor copies into the size row until stored properties replace
  // it.
  Field* f = addTemplate(name, fieldTypeOf(type), type == ptText ? 20 : 0, label, type);
  auto entry = std::make_unique<TParamsAttributes>(f, type);
  // With version 0, as for a parameter added without stored properties, the rows keep the defaults
  // from the constructor.
  if (stored.version == 1 || stored.version == 2)
    entry->applyLines(stored.lines, source_);
  else if (stored.version == 3 && stored.propertys)
    entry->applyAttributes(*stored.propertys, source_);
  return append(std::move(entry));
}

void TParamsSetData::LoadFromXML(const QString& settings)
{
  const std::unique_ptr<QorXmlNode> root = openElement(settings, QStringLiteral("Params"));
  if (!root)
    return;
  // A missing Version attribute is read as 1, the form whose lines are in the text of Propertys.
  // Versions outside 1 to 3 load nothing and show no message.
  const int version = SettingsInt(*root, QStringLiteral("Version"), 1);
  if (version < 1 || version > 3)
    return;
  for (const QorXmlNode* child : root->childElements()) {
    const QorXmlNode* propertys = child->firstChildElement(QStringLiteral("Propertys"));
    if (!propertys)
      continue;
    Stored stored;
    stored.version = version;
    if (version == 3) {
      // This pointer refers into the tree held by root, so it is valid only during this call.
      // AddParam reads the node at once.
      stored.propertys = propertys;
    } else if (version == 2) {
      for (const QorXmlNode* line : propertys->childElements())
        stored.lines << line->attribute(QStringLiteral("Text"));
    } else {
      // The pair "\r\n" has to be the first alternative: otherwise each such line end would be
      // split twice, with an empty line in between.
      stored.lines = propertys->text().trimmed().split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    }
    // The result is not checked: after a refused name its message has been shown and loading goes
    // on with the next child. A missing Type is read as 0, integer.
    AddParam(child->localName(), child->attribute(QStringLiteral("DisplayLabel")),
             SettingsInt(*child, QStringLiteral("Type"), 0), stored);
  }
}

QString TParamsSetData::SaveToXML() const
{
  // Parameters read from version 1 or 2 are also written in the version 3 form, so saving converts
  // them.
  const std::unique_ptr<QorXmlNode> root = newElement(QStringLiteral("Params"), 3, 3);
  for (const auto& p : entries_) {
    QorXmlNode* child = root->appendElement(p->name());
    child->setAttribute(QStringLiteral("Type"), QString::number(p->type));
    // The label is written twice from two places: here from the template field, and inside
    // Propertys from the label row.
    child->setAttribute(QStringLiteral("DisplayLabel"), p->field->displayLabel());
    p->writeAttributes(*child->appendElement(QStringLiteral("Propertys")));
  }
  return QString::fromUtf8(root->toDocument());
}

void TParamsSetData::CreateFields()
{
  // The fields of the parameter data come first, so the entries follow them in the destination.
  // Unlike in the dialog, the destination must not be null here.
  if (paramsData_)
    for (int i = 0; i < paramsData_->fieldCount(); ++i) {
      const Field& like = *paramsData_->field(i);
      CopyFieldDefinition(*destination_, like, like.fieldName());
    }
  for (const auto& p : entries_) {
    // A size row of "50" gives 50, one that is empty or not a number gives 100; types other than
    // text get 0.
    const int size = p->type == ptText ? Internal::ParamsSetDataImpl::intOr(p->property(Size), 100) : 0;
    Field* f = destination_->addField(p->name(), fieldTypeOf(p->type), size);
    // The size describes the field; a longer value (a list of chosen values) is kept whole.
    f->setSizeLimited(false);
    f->setDisplayLabel(p->property(Label));
    if (p->hasProperty(Format))
      f->displayFormat = p->property(Format);
  }
}

// The caller must have checked that the parameter has an initialisation field and a known
// aggregate, as AskValues does; both are used here unchecked.
void TParamsSetData::ComputeByAggregate(const TParamsAttributes& param)
{
  // The cast gives null for a missing source as well as for one of another class, so both raise
  // the same error.
  auto* source = dynamic_cast<MemDataSet*>(source_);
  if (!source)
    throw EQorException(QStringLiteral("Параметърът \"%1\" се изчислява от данните: източникът трябва да е таблица в паметта.")
                            .arg(param.name()));
  // The field name is put into XML text and is escaped, so that a name with '&' or '<' keeps the
  // element well-formed. Field Amount with Sum gives the content Amount=Sum. Both values are
  // filled in by one arg call, so a "%2" within the name is not replaced.
  const QString settings = QStringLiteral("<GroupBy OperationIdx=\"2\" DisplayName=\"Групиране\">%1=%2</GroupBy>")
                               .arg(param.initField->fieldName().toHtmlEscaped(), param.aggregateKey().toHtmlEscaped());
  // The grouping sorts the table it reads: it reads a copy of the one field,
  // in the source's order, so the source keeps the order it has.
  MemDataSet column;
  // The copied field must exist before the records are appended, because the mapping pairs it with
  // the source field.
  Field* copy = CopyFieldDefinition(column, *param.initField, param.initField->fieldName());
  column.appendRecords(*source, {{copy, param.initField}});
  MemDataSet result;
  FillDataSetByGroupSettings(&column, settings, &result, nullptr);
  if (!result.active() || result.isEmpty())
    return; // an empty source leaves the parameter Null
  result.first();
  // The destination holds a single row: the first value to arrive creates it, later ones edit it.
  if (destination_->isEmpty())
    destination_->append();
  else
    destination_->edit();
  destination_->fieldByName(param.name())->setValue(result.field(0)->value());
  destination_->post();
}

void TParamsSetData::AskValues(TQorInd* indicator)
{
  // Reset first, so that the count stays 0 if computing an aggregate throws before the form is
  // shown.
  FramesAsked = 0;
  destination_->open();
  if (paramsData_ && paramsData_->active())
    for (int i = 0; i < paramsData_->fieldCount(); ++i) {
      const Field& from = *paramsData_->field(i);
      // Each field is posted on its own: with three fields the first pass appends the row and the
      // other two edit it.
      if (destination_->isEmpty())
        destination_->append();
      else
        destination_->edit();
      destination_->fieldByName(from.fieldName())->setValue(from.value());
      destination_->post();
    }
  if (indicator)
    indicator->Hide();
  // Shows the indicator again on every way out, including an exception from ComputeByAggregate. It
  // is declared before the form and so destroyed after it: the form is gone when the indicator
  // returns.
  struct ShowAgain {
    TQorInd* indicator;
    ~ShowAgain()
    {
      if (indicator)
        indicator->Show();
    }
  } showAgain{indicator};
  TSetParamsValue form;
  for (const auto& p : entries_) {
    // Both parts are needed to compute a value. A parameter with a source field but no aggregate
    // is asked, and the field's name is handed to its frame.
    if (p->initField && !p->aggregateKey().isEmpty()) {
      ComputeByAggregate(*p);
      continue;
    }
    if (destination_->isEmpty()) {
      // the frames edit the one row, which must exist
      destination_->append();
      destination_->post();
    }
    form.AddFrame(destination_, source_, p->multiSelect(), p->initField ? p->initField->fieldName() : QString(),
                  p->name());
  }
  FramesAsked = form.FrameCount();
  // When every parameter was computed there is no frame, and no empty form is shown.
  if (FramesAsked > 0) {
    form.FitHeight();
    // exec stands first in the condition, so the form is shown even without an indicator.
    // Cancelling throws nothing: the caller learns of it from the indicator's stop flag.
    if (form.exec() != QDialog::Accepted && indicator)
      indicator->StopProcess();
  }
  destination_->checkBrowseMode();
}
