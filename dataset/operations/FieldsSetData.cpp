/*
 * Turns an ordered list of field entries into the fields and rows of a destination data set, and
 * converts the list to and from XML settings. Entries come from LoadFromXML or the Add methods;
 * CreateFields then makes a destination field for each and notes its index, which FillRows relies
 * on, so it has to run first. FillRows walks the source row by row: kept entries copy a value,
 * numeric formulas run in a Formula object and text formulas go through textFormulaResult. Both
 * kinds of formula read the current row of the source and the parameters, and numeric formulas
 * share one server time held by the owner.
 */
#include "FieldsSetData.h"

#include "DataSet.h"
#include "ExportFuncU.h"
#include "GlobalDBU.h"
#include "GlobalUMessages.h"
#include "GlobalUNumbers.h"
#include "MemDataSet.h"
#include "OperationFrame.h"
#include "QorException.h"
#include "QorStringFuncU.h"
#include "QorXmlNode.h"
#include "ValueText.h"
#include "dxfExplorer.h"

#include <QRegularExpression>

#include <cmath>
#include <functional>

namespace Internal::FieldsSetDataImpl {

struct PropertyAttribute {
  QString caption;
  QString attribute;
};

const QList<PropertyAttribute>& propertyAttributes()
{
  static const QList<PropertyAttribute> table = {
      {FieldsCaptions::Label, QStringLiteral("DisplayLabel")},
      {FieldsCaptions::Width, QStringLiteral("DisplayWidth")},
      {FieldsCaptions::Format, QStringLiteral("DisplayFormat")},
      {FieldsCaptions::Size, QStringLiteral("Size")},
  };
  return table;
}

// An empty result marks a row that has no attribute, such as the formula row; the callers skip
// such rows when reading, writing or carrying values over.
QString attributeOf(const QString& caption)
{
  for (const PropertyAttribute& p : propertyAttributes())
    if (p.caption == caption)
      return p.attribute;
  return QString();
}

// Selects the property rows of a field: every set but None has label and width, Text adds the size
// and Numeric adds the format.
enum class PropertySet { None, Text, Integer, Numeric };

// Booleans count as Integer, so they get label and width only. Types not listed here, such as
// memos, have no property rows at all.
PropertySet propertySetOf(FieldType type)
{
  switch (type) {
  case FieldType::String: case FieldType::WideString: return PropertySet::Text;
  case FieldType::SmallInt: case FieldType::Integer: case FieldType::Word: case FieldType::Boolean:
    return PropertySet::Integer;
  case FieldType::Float: case FieldType::Currency: case FieldType::Date: case FieldType::Time:
  case FieldType::DateTime:
    return PropertySet::Numeric;
  default: return PropertySet::None;
  }
}

// The type code is used directly as the position in the table, without a range test, so callers
// must first make sure it lies in 0 to fctNumber. Codes 0 and 6 both give Integer; the entry's
// number flag tells them apart.
FieldType fieldTypeOfCalc(int type)
{
  static const FieldType types[] = {FieldType::Integer, FieldType::Float,      FieldType::Date,   FieldType::Time,
                                    FieldType::DateTime, FieldType::WideString, FieldType::Integer};
  return types[type];
}

QString typeWord(const TFieldsAttributes& entry)
{
  switch (entry.field->dataType()) {
  case FieldType::String: case FieldType::WideString: return QStringLiteral("Текст");
  case FieldType::SmallInt: case FieldType::Integer: case FieldType::Word:
    return entry.number ? QStringLiteral("Номер") : QStringLiteral("Цяло число");
  case FieldType::Boolean: return QStringLiteral("Логическо");
  case FieldType::Float: case FieldType::Currency: return QStringLiteral("Дробно число");
  case FieldType::Date: return QStringLiteral("Дата");
  case FieldType::Time: return QStringLiteral("Време");
  case FieldType::DateTime: return QStringLiteral("Дата и време");
  default: return QString();
  }
}

// CR LF stands first in the pattern so that it counts as one break: "a", CR LF, "b" gives two
// lines, not three. An empty text gives one empty line, not an empty list.
QStringList splitLines(const QString& text) { return text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))); }

// Version 1 property text: attribute=value lines.
QString lineValue(const QStringList& lines, const QString& attribute, bool* found)
{
  for (const QString& line : lines) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // The first line with the attribute wins. Only the first "=" separates, so "DisplayFormat=a=b"
    // gives the value "a=b".
    if (eq > 0 && line.left(eq).trimmed() == attribute) {
      *found = true;
      return line.mid(eq + 1);
    }
  }
  *found = false;
  return QString();
}

// Fills only the rows the entry already has, so the entry's type decides which stored attributes
// are taken and the others are ignored.
void readProperties(TFieldsAttributes& entry, const QorXmlNode& propertys, bool version2)
{
  if (version2) {
    for (auto& [caption, value] : entry.properties) {
      const QString attribute = attributeOf(caption);
      if (!attribute.isEmpty())
        value = propertys.attribute(attribute); // an absent attribute gives an empty value
    }
    return;
  }
  const QString text = propertys.text().trimmed();
  if (text.isEmpty())
    return; // the field's own values stay
  const QStringList lines = splitLines(text);
  for (auto& [caption, value] : entry.properties) {
    const QString attribute = attributeOf(caption);
    if (attribute.isEmpty())
      continue;
    bool found = false;
    // Once the text holds anything, an attribute missing from it empties the row's value; only a
    // wholly empty text leaves the defaults.
    value = lineValue(lines, attribute, &found);
  }
}

// The whole trimmed text must be an integer: " 12 " gives 12, while "" and "12.5" give the
// fallback.
int intOr(const QString& text, int fallback)
{
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? value : fallback;
}

bool elementNameReadsBack(const QString& name)
{
  if (name.isEmpty())
    return false;
  // Parsing alone is not enough: text with something after the name could still parse as an
  // element of a shorter name, so the name read back is compared too.
  const std::unique_ptr<QorXmlNode> probe = QorXmlNode::parse(QStringLiteral("<%1/>").arg(name));
  return probe && probe->name() == name;
}

// A number as the formula language reads a value written in fixed notation
// with 10 decimals.
double fixedTenDecimals(double value) { return QString::number(value, 'f', 10).toDouble(); }

// The day numbers of 01.01.0001 and 31.12.9999: the dates the calendar functions accept.
constexpr double FirstDayNumber = -693593;
constexpr double LastDayNumber = 2958465;

} // namespace Internal::FieldsSetDataImpl

using namespace Internal::FieldsSetDataImpl;

QStringList FieldsCalcTypeNames()
{
  return {QStringLiteral("Цяло число"), QStringLiteral("Дробно число"), QStringLiteral("Дата"),
          QStringLiteral("Време"),      QStringLiteral("Дата и време"), QStringLiteral("Текст"),
          QStringLiteral("Номер")};
}

bool CalculatedNameIsValid(const QString& name)
{
  static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_-]*$"));
  return valid.match(name).hasMatch();
}

// Works through the text from left to right. With prefix F, "a F.x.F b" has its opening at 2 and
// its closing at 5, so the name is "x" and five characters are replaced. If the value is "10", the
// text becomes "a 10 b" and the search goes on at 4. With FromStart, codes inside a value are
// replaced as well, so valueOf must not keep returning a code that leads back to itself.
QString ReplaceCodes(QString text, QChar prefix, const std::function<QString(const QString&)>& valueOf,
                     TCodeSearch search)
{
  const QString open = QString(prefix) + QLatin1Char('.');
  const QString close = QLatin1Char('.') + QString(prefix);
  qsizetype from = 0;
  for (;;) {
    const qsizetype start = text.indexOf(open, from);
    if (start < 0)
      break;
    const qsizetype end = text.indexOf(close, start + open.size());
    if (end < 0) {
      // Called only for what valueOf does with the empty name; its result is dropped and the text
      // stays as it is.
      if (search == TCodeSearch::UnclosedIsEmptyName)
        valueOf(QString());
      break;
    }
    const QString value = valueOf(text.mid(start + open.size(), end - start - open.size()));
    text.replace(start, end + close.size() - start, value);
    from = search == TCodeSearch::FromStart ? 0 : start + value.size();
  }
  return text;
}

QString ParamValueText(const Field& f)
{
  if (!f.isNull())
    return f.asString();
  if (isNumericType(f.dataType()))
    return QStringLiteral("0");
  // This is day 0, in line with the 0 that a numeric formula gets for a Null field.
  if (f.dataType() == FieldType::Date || f.dataType() == FieldType::DateTime)
    return QStringLiteral("30.12.1899");
  if (f.dataType() == FieldType::Time)
    return QStringLiteral("00:00:00");
  return QString();
}

QString CalculatedNameCharsMessage()
{
  return QStringLiteral("Допускат се символи в множеството ['A'..'z','0'..'9','-','_']!");
}

// ---------------------------------------------------------------------------
// TFieldsAttributes

TFieldsPropertyList TFieldsAttributes::informationRows() const
{
  TFieldsPropertyList rows;
  if (propertySetOf(field->dataType()) != PropertySet::None) {
    rows.append({FieldsCaptions::PhysicalName, field->fieldName()});
    rows.append({FieldsCaptions::Type, typeWord(*this)});
  }
  // The kind is shown for every field, also for types that have no property rows and so no name
  // and type rows.
  rows.append({FieldsCaptions::Kind, calculated ? QStringLiteral("Изчислимо") : QStringLiteral("Данна")});
  return rows;
}

QString TFieldsAttributes::formulaText() const { return formula.join(QStringLiteral("\r\n")); }

bool TFieldsAttributes::isTextFormula() const
{
  return field->dataType() == FieldType::String || field->dataType() == FieldType::WideString;
}

TFieldsPropertyList DefaultFieldProperties(const Field& field)
{
  TFieldsPropertyList rows;
  const PropertySet set = propertySetOf(field.dataType());
  if (set == PropertySet::None)
    return rows;
  rows.append({FieldsCaptions::Label, field.displayLabel()});
  rows.append({FieldsCaptions::Width, QString::number(field.displayWidth())});
  if (set == PropertySet::Text)
    rows.append({FieldsCaptions::Size, QString::number(field.size())});
  else if (set == PropertySet::Numeric)
    rows.append({FieldsCaptions::Format, field.displayFormat});
  return rows;
}

// ---------------------------------------------------------------------------
// A numeric formula of one calculated entry, translated once per run.

class TFieldsSetData::Formula {
public:
  // The handlers capture this object, so it must stay at its address while in use; FillRows keeps
  // it behind a unique_ptr. The expression lines are handed over last, when the separator,
  // function names and handlers are in place.
  Formula(TFieldsSetData* owner, const QStringList& lines) : owner_(owner)
  {
    explorer_.SetDecimalSeparator(QLatin1Char('.'));
    explorer_.SetFunctionNameList({QStringLiteral("Round"), QStringLiteral("Abs"), QStringLiteral("DD"),
                                   QStringLiteral("MM"), QStringLiteral("YY"), QStringLiteral("Now")});
    explorer_.OnWordValue = [this](TdxfExpressionExplorer*, int wordIndex, const QString& word, double& value) {
      return wordValue(wordIndex, word, value);
    };
    explorer_.OnConvertWord = [this](TdxfExpressionExplorer*, QString& word) {
      // Fields whose value the language takes as text (Booleans): their text.
      if (Field* f = fieldOf(word); f && !f->isNull())
        word = f->asString();
    };
    explorer_.OnFunctionPerforming = [this](TdxfExpressionExplorer*, const QString& name, double& parameter) {
      perform(name, parameter);
    };
    explorer_.SetExpressions(lines);
  }

  // Evaluates the expression against the rows the source and parameters stand on now. The same
  // object serves all rows, hence the Reset before each Execute.
  double run()
  {
    explorer_.Reset();
    explorer_.Execute();
    return explorer_.GetResult();
  }

private:
  // A remembered lookup. resolved tells a finished lookup from an unused slot, and fieldWord with
  // a null field means a prefixed name that matches no field, which counts as 0.
  struct Word {
    bool resolved = false;
    bool fieldWord = false;
    Field* field = nullptr;
  };

  // The prefix is recognised in either case and its two characters are cut off, so "F.Price" looks
  // for "Price". A missing data set is treated like a missing field.
  Word resolve(const QString& word) const
  {
    Word w;
    w.resolved = true;
    if (word.startsWith(QLatin1String("F."), Qt::CaseInsensitive)) {
      w.fieldWord = true;
      w.field = owner_->source_ ? owner_->source_->findField(word.mid(2)) : nullptr;
    } else if (word.startsWith(QLatin1String("P."), Qt::CaseInsensitive)) {
      w.fieldWord = true;
      w.field = owner_->params_ ? owner_->params_->findField(word.mid(2)) : nullptr;
    }
    return w;
  }

  Field* fieldOf(const QString& word) const { return resolve(word).field; }

  // Returns true when value has been filled in, false to leave the word to the language. Lookups
  // are remembered by word index, so a name is searched once and not for every row; this holds
  // only while the data sets keep their field objects.
  bool wordValue(int wordIndex, const QString& word, double& value)
  {
    Word w;
    if (wordIndex >= 0) {
      // Grows to the word count if that covers the index, otherwise just far enough: count 5 and
      // index 2 give 5 slots, count 2 and index 2 give 3.
      if (std::size_t(wordIndex) >= words_.size())
        words_.resize(std::size_t(explorer_.WordCount()) > std::size_t(wordIndex) ? std::size_t(explorer_.WordCount())
                                                                                   : std::size_t(wordIndex) + 1);
      if (!words_[std::size_t(wordIndex)].resolved)
        words_[std::size_t(wordIndex)] = resolve(word);
      w = words_[std::size_t(wordIndex)];
    } else {
      // A negative index has no slot, so the name is looked up each time.
      w = resolve(word);
    }
    if (!w.fieldWord)
      return false; // any other word goes to the language unchanged
    Field* f = w.field;
    if (!f || f->isNull()) {
      value = 0;
      return true;
    }
    switch (f->dataType()) {
    case FieldType::String: case FieldType::WideString: case FieldType::Memo: case FieldType::WideMemo: {
      double number = 0;
      try {
        // Text that cannot be read as a number counts as 0 and does not end the fill.
        number = FormulaTextToFloat(f->asString(), QLatin1Char('.'));
      } catch (const EQorException&) {
        number = 0;
      }
      value = fixedTenDecimals(number);
      return true;
    }
    case FieldType::Float: case FieldType::Currency: case FieldType::BCD:
      // Cutting to ten decimals removes binary noise and very small values: 0.30000000000000004
      // becomes 0.3 and 0.00000000001 becomes 0.
      value = fixedTenDecimals(f->asFloat());
      return true;
    case FieldType::Date: case FieldType::Time: case FieldType::DateTime:
      // Day numbers are passed on without the rounding to ten decimals.
      value = f->asDayNumber();
      return true;
    case FieldType::SmallInt: case FieldType::Word: case FieldType::Integer: case FieldType::LargeInt:
    case FieldType::AutoInc:
      value = double(f->asLargeInt());
      return true;
    default:
      return false; // the field's text, which the language may refuse (a Boolean's "True")
    }
  }

  // Replaces the argument by the function's result in place. Names are compared without regard to
  // case.
  void perform(const QString& name, double& p)
  {
    const auto is = [&](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (is("Round")) {
      // An infinite or undefined value has no integer form, so it passes through unrounded.
      p = std::isfinite(p) ? double(roundr(p)) : p;
    } else if (is("Abs")) {
      p = std::fabs(p);
    } else if (is("DD") || is("MM") || is("YY")) {
      // The upper bound is the day after the last one, exclusive, so that a time on the last day
      // still counts: 2958465.75 is accepted and 2958466 is not. Anything outside gives 0 without
      // reaching the conversion.
      if (!std::isfinite(p) || p < FirstDayNumber || p >= LastDayNumber + 1) {
        p = 0;
        return;
      }
      const QDate d = DateFromDayNumber(p);
      p = !d.isValid() ? 0 : is("DD") ? d.day() : is("MM") ? d.month() : d.year();
    } else if (is("Now")) {
      // The whole part of the argument chooses the result. For a server time of 45000.75, 0 gives
      // 45000.75, 1 gives the date 45000 and 2 gives the time 0.75. Other arguments, and a server
      // time that could not be read, give 0.
      const double kind = std::isfinite(p) ? std::trunc(p) : -1;
      bool valid = false;
      const double now = owner_->serverNow(valid);
      if (!valid)
        p = 0;
      else if (kind == 0)
        p = now;
      else if (kind == 1)
        p = std::floor(now);
      else if (kind == 2)
        p = now - std::floor(now);
      else
        p = 0;
    }
  }

  // Not owned; the formula reads the owner's data sets and server time, so the owner must outlive
  // it.
  TFieldsSetData* owner_;
  TdxfExpressionExplorer explorer_;
  std::vector<Word> words_;
};

// ---------------------------------------------------------------------------
// TFieldsSetData

TFieldsSetData::TFieldsSetData(DataSet* source, DataSet* params, DataSet* destination)
    : source_(source), params_(params), destination_(destination)
{
}

QString TFieldsSetData::ClashMessage(const QString& name)
{
  return QStringLiteral("Съшествува поле с физическо име \"%1\"!").arg(name);
}

// Kept entries are not compared, because their names are those of source fields, which the first
// test covers. except lets an entry under edit keep its own name.
bool TFieldsSetData::NameIsTaken(const QString& name, const TFieldsAttributes* except) const
{
  return hasField(source_, name) ||
         entryHasName(name, except, [](const TFieldsAttributes& e) { return e.calculated; });
}

TFieldsAttributes* TFieldsSetData::AddDataEntry(Field* sourceField, const TFieldsPropertyList& properties)
{
  auto entry = std::make_unique<TFieldsAttributes>();
  // The entry points at the source's own field, so the source must stay alive as long as the entry
  // is used.
  entry->field = sourceField;
  // Defaults go in first and the given values are laid over them by caption, so a partial list is
  // enough.
  entry->properties = DefaultFieldProperties(*sourceField);
  for (const auto& [caption, value] : properties)
    entry->setProperty(caption, value);
  return append(std::move(entry));
}

TFieldsAttributes* TFieldsSetData::AddCalculatedEntry(const QString& name, const QString& label, int type,
                                                      const QStringList& formula,
                                                      const TFieldsPropertyList& properties)
{
  if (type < 0 || type > fctNumber)
    return nullptr;
  const FieldType fieldType = fieldTypeOfCalc(type);
  // Text templates start with size 100, which also becomes the default of the size row; the other
  // types pass 0.
  Field* f = addTemplate(name, fieldType, fieldType == FieldType::WideString ? 100 : 0, label, type);
  auto entry = std::make_unique<TFieldsAttributes>();
  entry->field = f;
  entry->calculated = true;
  entry->number = type == fctNumber;
  entry->type = type;
  entry->calcLabel = label;
  entry->formula = formula;
  entry->properties = DefaultFieldProperties(*f);
  // The row is only a place for the caption; its value stays empty here and the lines themselves
  // live in the entry's formula.
  entry->properties.append({FieldsCaptions::Formula, QString()});
  for (const auto& [caption, value] : properties)
    entry->setProperty(caption, value);
  return append(std::move(entry));
}

TFieldsAttributes* TFieldsSetData::ReplaceCalculatedEntry(int index, const QString& name, const QString& label,
                                                          int type)
{
  // Tested before anything is deleted, so a refused type leaves the old entry untouched.
  if (type < 0 || type > fctNumber)
    return nullptr;
  const TFieldsAttributes* old = entry(index);
  // The formula and the values are copied now because old must not be used after DeleteEntry.
  const QStringList formula = old->formula;
  TFieldsPropertyList oldValues; // by attribute
  for (const auto& [caption, value] : old->properties)
    if (const QString attribute = attributeOf(caption); !attribute.isEmpty())
      oldValues.append({attribute, value});
  DeleteEntry(index);
  TFieldsAttributes* made = AddCalculatedEntry(name, label, type, formula);
  for (auto& [caption, value] : made->properties) {
    const QString attribute = attributeOf(caption);
    if (attribute.isEmpty())
      continue;
    // The template's default is dropped first, so an attribute the old type lacked ends up empty.
    // Going from text to float keeps the width, loses the size and leaves the format empty.
    value.clear();
    for (const auto& [a, v] : oldValues)
      if (a == attribute)
        value = v;
  }
  // The loop has just carried the old label over, so the new one is set after it.
  made->setProperty(FieldsCaptions::Label, label);
  // The new entry was appended at the end; moving it back keeps the order, which is also the order
  // of the destination's fields.
  PlaceLastEntryAt(index);
  return made;
}

// The flag tells the two kinds apart: a calculated entry has a template field made for it, while a
// kept entry's field belongs to the source.
void TFieldsSetData::DeleteEntry(int index) { remove(index, entry(index)->calculated); }

void TFieldsSetData::LoadFromXML(const QString& settings)
{
  const std::unique_ptr<QorXmlNode> root = openElement(settings, QStringLiteral("Fields"));
  if (!root)
    return;
  // Any other version, or none, is read by the rules of Version 1.
  const bool version2 = root->attribute(QStringLiteral("Version")).trimmed() == QLatin1String("2");
  for (const QorXmlNode* child : root->childElements())
    readEntry(*child, version2);
}

void TFieldsSetData::readEntry(const QorXmlNode& child, bool version2)
{
  const QorXmlNode* propertys = child.firstChildElement(QStringLiteral("Propertys"));
  const int kind = SettingsInt(child, QStringLiteral("Kind"), 0);
  if (!propertys || (kind != 1 && kind != 2))
    return;
  if (kind == 1) {
    Field* f = source_ ? source_->findField(child.name()) : nullptr;
    // A kept field that the source no longer has is left out without a message.
    if (!f)
      return;
    TFieldsAttributes* entry = AddDataEntry(f);
    readProperties(*entry, *propertys, version2);
    return;
  }
  const int type = SettingsInt(child, QStringLiteral("Type"), 0);
  if (type < 0 || type > fctNumber)
    return; // no field class of its own: skipped like an unknown kind
  // Entries are added one at a time, so this also catches a repeated name within the same
  // settings: the first stays and the later one is reported and skipped.
  if (NameIsTaken(child.name())) {
    MessageDlgQor(ClashMessage(child.name()), mtError, mbOK, 0);
    return;
  }
  QStringList formula;
  if (const QorXmlNode* f = child.firstChildElement(QStringLiteral("Formula"))) {
    if (version2) {
      for (const QorXmlNode* line : f->childElements())
        formula.append(line->attribute(QStringLiteral("Text")));
    } else {
      const QString text = f->text().trimmed();
      // The test is needed because splitting an empty text would give a formula of one empty line.
      if (!text.isEmpty())
        formula = splitLines(text);
    }
  }
  TFieldsAttributes* entry =
      AddCalculatedEntry(child.name(), child.attribute(QStringLiteral("DisplayLabel")), type, formula);
  // Runs after the entry has its default rows, since it only fills existing ones. The label row
  // therefore comes from the properties and may differ from calcLabel, which came from the element
  // itself.
  readProperties(*entry, *propertys, version2);
}

QString TFieldsSetData::SaveToXML() const
{
  const std::unique_ptr<QorXmlNode> root = newElement(QStringLiteral("Fields"), 1, 2);
  for (const auto& e : entries_) {
    const QString name = e->name();
    // Calculated names must meet the strict Latin rule, while a source field's name only has to
    // survive as an element name. A refused name ends the whole save, and no partial text is
    // returned.
    if (e->calculated ? !CalculatedNameIsValid(name) : !elementNameReadsBack(name))
      throw EQorException(QStringLiteral("Полето \"%1\" не може да бъде записано: физическото име трябва да е от "
                                         "латински букви, цифри, '_' и '-' и да не започва с цифра или '-'!")
                              .arg(name));
    QorXmlNode* child = root->appendElement(name);
    if (e->calculated) {
      child->setAttribute(QStringLiteral("Kind"), QStringLiteral("2"));
      child->setAttribute(QStringLiteral("Type"), QString::number(e->type));
      child->setAttribute(QStringLiteral("DisplayLabel"), e->calcLabel);
    } else {
      child->setAttribute(QStringLiteral("Kind"), QStringLiteral("1"));
    }
    QorXmlNode* propertys = child->appendElement(QStringLiteral("Propertys"));
    for (const auto& [caption, value] : e->properties) {
      const QString attribute = attributeOf(caption);
      if (!attribute.isEmpty())
        propertys->setAttribute(attribute, value);
    }
    if (!e->calculated)
      continue;
    QorXmlNode* formula = child->appendElement(QStringLiteral("Formula"));
    QStringList lines = e->formula;
    // A text formula loses its outer white space, and an empty one is still written as a single
    // empty line, because splitting an empty text gives one item. For the other types an empty
    // formula writes no lines.
    if (e->type == fctText)
      lines = e->formulaText().trimmed().split(QStringLiteral("\r\n"));
    else if (e->formulaText().isEmpty())
      lines.clear();
    for (int i = 0; i < lines.size(); ++i)
      formula->appendElement(QStringLiteral("Line%1").arg(i))->setAttribute(QStringLiteral("Text"), lines[i]);
  }
  return QString::fromUtf8(root->toDocument());
}

// Needs a destination, although the object may be built without one. Type and name come from the
// entry's field, while label, width, format and text size come from the property rows the user may
// have changed.
void TFieldsSetData::CreateFields()
{
  for (const auto& e : entries_) {
    const Field& like = *e->field;
    const bool text = like.dataType() == FieldType::String || like.dataType() == FieldType::WideString;
    // An empty or unreadable size falls back to 100, and likewise the width below to 50.
    const int size = text ? Internal::FieldsSetDataImpl::intOr(e->property(FieldsCaptions::Size), 100) : like.size();
    Field* f = destination_->addField(like.fieldName(), like.dataType(), size);
    // The size describes the field; a longer value is kept whole, never refused or cut.
    f->setSizeLimited(false);
    f->setDisplayLabel(e->property(FieldsCaptions::Label));
    f->setDisplayWidth(Internal::FieldsSetDataImpl::intOr(e->property(FieldsCaptions::Width), 50));
    if (like.dataType() == FieldType::Float || like.dataType() == FieldType::Currency ||
        isDateTimeType(like.dataType()))
      f->displayFormat = e->property(FieldsCaptions::Format);
    // FillRows finds the destination field again by this index.
    e->destIndex = f->index();
  }
}

// Reads the server's time at most once per object, so all rows and formulas see the same moment.
double TFieldsSetData::serverNow(bool& valid)
{
  if (!serverDateRead_) {
    // Set before the attempt, so a failed read is not repeated for every row.
    serverDateRead_ = true;
    QDateTime now;
    try {
      now = GetServerDate();
    } catch (...) {
      now = QDateTime();
    }
    serverDate_ = now.isValid() ? DayNumberFromDateTime(now) : 0;
  }
  // 0 stands for a failed read, which is how later calls still learn of it.
  valid = serverDate_ != 0;
  return serverDate_;
}

// Works in a fixed order: field codes, parameter codes, amount-in-words calls, then string
// functions, each step using the text the one before left.
QString TFieldsSetData::textFormulaResult(const TFieldsAttributes& entry) const
{
  QString text = entry.formulaText();
  while (!text.isEmpty() && text.back().isSpace())
    text.chop(1);
  // Field and parameter values are held apart from the formula's own text:
  // only the calls the formula writes are run, and a value that reads like a
  // call is put into the result as it stands.
  TValueText held(text);
  // A code whose field does not exist leaves its bare name: "F.City.F" becomes "City". A found
  // value is held, so a parameter code inside it is not replaced in the next step.
  QString written = ReplaceCodes(held.written(), QLatin1Char('F'), [this, &held](const QString& name) {
    const Field* f = source_ ? source_->findField(name) : nullptr;
    return f ? held.hold(f->asString()) : name;
  });
  written = ReplaceCodes(written, QLatin1Char('P'), [this, &held](const QString& name) {
    const Field* f = params_ ? params_->findField(name) : nullptr;
    return f ? held.hold(ParamValueText(*f)) : name;
  });
  held.setWritten(written);
  // Amount-in-words calls, only those the formula writes (the binder would
  // report a missing library for every row otherwise): each call is handed
  // over alone, its arguments filled with their values, and a result made
  // from values takes the call's place as a value, so it is not read again
  // while the string functions around it still take it.
  static const QString head = QStringLiteral("INWORDS(");
  // A cheap test that spares texts without such a call the rebuilding below.
  if (written.contains(head, Qt::CaseInsensitive)) {
    QString out;
    qsizetype from = 0;
    for (qsizetype at = written.indexOf(head, from, Qt::CaseInsensitive); at >= 0;
         at = written.indexOf(head, from, Qt::CaseInsensitive)) {
      // The call ends at the first closing bracket after its head. Held values are not yet filled
      // in here, so a bracket inside a value cannot end it early.
      const qsizetype close = written.indexOf(QLatin1Char(')'), at);
      if (close < 0)
        break; // left open: the rest is kept as it is
      out += written.mid(from, at - from);
      const QStringView call = QStringView(written).mid(at, close + 1 - at);
      QString words = held.filled(call);
      // The function may have altered words before reporting failure, so the call's filled text is
      // made afresh.
      if (!ExpCheckForInWords(words))
        words = held.filled(call);
      // A call made only of written text gives a result that counts as written text too.
      out += TValueText::holdsValue(call) ? held.hold(words) : words;
      from = close + 1;
    }
    out += written.mid(from);
    held.setWritten(out);
  }
  // Comes last so that string functions can take the amounts in words as arguments.
  CheckForStringFunc(held);
  return held.text();
}

void TFieldsSetData::FillRows(TQorInd* indicator)
{
  // Each numeric formula is translated once for the run.
  std::vector<std::unique_ptr<Formula>> formulas(entries_.size());
  // Fields are looked up once here and reached by entry position in the row loop, so the entries
  // must not change during the run.
  std::vector<Field*> sourceFields(entries_.size(), nullptr);
  std::vector<Field*> destFields(entries_.size(), nullptr);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const TFieldsAttributes& e = *entries_[i];
    destFields[i] = destination_->field(e.destIndex);
    if (!e.calculated)
      sourceFields[i] = e.field;
    else if (e.type != fctText && e.type != fctNumber && !e.formulaText().trimmed().isEmpty())
      formulas[i] = std::make_unique<Formula>(this, e.formula);
  }
  destination_->open();
  source_->first();
  bool stopped = false;
  while (!source_->eof() && !stopped) {
    // A stop request takes effect after the current row: that row is still filled and posted, and
    // the loop ends at its next test.
    stopped = ScanStep(indicator, *source_);
    destination_->append();
    try {
      for (std::size_t i = 0; i < entries_.size(); ++i) {
        const TFieldsAttributes& e = *entries_[i];
        Field* dest = destFields[i];
        if (!e.calculated) {
          dest->setValue(sourceFields[i]->value());
        } else if (e.type == fctNumber) {
          dest->setAsInteger(source_->recNo());
        } else if (e.type == fctText) {
          dest->setAsString(textFormulaResult(e));
        } else if (formulas[i]) {
          const double result = formulas[i]->run();
          // An infinite or undefined result, as from a division by zero, has no integer form and
          // is stored as 0. Float fields take the result as it is.
          if (e.type == fctInteger)
            dest->setAsInteger(std::isfinite(result) ? roundr(result) : 0);
          else if (e.type == fctFloat)
            dest->setAsFloat(result);
          else
            dest->setAsDayNumber(result);
        }
      }
      destination_->post();
    } catch (...) {
      // Drops the half-filled row before the error goes on to the caller.
      destination_->cancel();
      throw;
    }
    source_->next();
  }
}
