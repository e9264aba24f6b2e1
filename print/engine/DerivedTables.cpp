/*
 * Fills data sets whose rows are derived from something else: the fields of the master's current
 * record turned into rows, a table written out in the element's own XML, or an outer source linked
 * to the master. The transposed table works in two steps: PrepareFields creates the columns, and
 * Fill looks them up by name and adds the rows, so the columns must exist first. Codes in cell
 * texts and period dates are expanded through a helper built from the print context.
 */
#include "DerivedTables.h"

#include "DataSetField.h"
#include "FixTableU.h"
#include "GlobalUDataSet.h"
#include "GlobalURegionalSettings.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <QDate>

namespace Internal::DerivedTablesImpl {

QString DerivedText(const char* text)
{
  return QString::fromUtf8(text);
}

// Does not return null: a failed parse raises with the parser's message, so callers use the result
// without a check.
std::unique_ptr<QorXmlNode> Parse(const QString& text)
{
  QString error;
  auto root = QorXmlNode::parse(text, &error);
  if (!root)
    throw EQorException(error);
  return root;
}

// Whether the field takes part under the TypeFields filter.
bool PassesFilter(const Field& field, int typeFields)
{
  // An unknown filter number accepts no field, so Fill then adds no rows.
  switch (typeFields) {
  case 0:
    return true;
  case 1:
    return field.dataType() == FieldType::Integer;
  case 2:
    return field.dataType() == FieldType::Float;
  case 3:
    return field.dataType() == FieldType::String || field.dataType() == FieldType::WideString;
  case 4:
    return isDateTimeType(field.dataType());
  default:
    return false;
  }
}

// The category's element of the document; null without one.
const QorXmlNode* FindCategory(const QorXmlNode* root, const QString& name)
{
  if (!root)
    return nullptr;
  // The comparison is case-sensitive, and the first category wins when two share a name.
  for (const QorXmlNode* child : root->childElements()) {
    if (child->attribute(QStringLiteral("Name")) == name)
      return child;
  }
  return nullptr;
}

} // namespace Internal::DerivedTablesImpl

using namespace Internal::DerivedTablesImpl;

// --- TransposeRow

void TTransposeRow::LoadFromXML(const QString& text)
{
  const auto root = Parse(text);
  if (root->name() != QLatin1String("TransposeRow"))
    return;
  // Starts from the run defaults instead of the current element, so nothing of an earlier load
  // remains.
  TTransposeRowElement read = TTransposeRowElement::RunDefaults();
  read.ReadNode(*root, TElementReading::Run);
  element = read;
}

void TTransposeRow::PrepareFields(DataSet* master, const QString& categories)
{
  // The participating fields.
  QList<Field*> fields;
  // Without a master or a matching category the list stays empty. The columns are still created,
  // only without a display format or, for text, with size 0.
  if (master) {
    if (IsAllCategories()) {
      for (int i = 0; i < master->fieldCount(); ++i)
        fields << master->field(i);
    } else if (!categories.trimmed().isEmpty()) {
      const auto root = Parse(categories);
      if (const QorXmlNode* category = FindCategory(root.get(), element.category)) {
        for (const QorXmlNode* child : category->childElements()) {
          // The tag name of the child is the field name; names the master does not have are
          // skipped.
          if (Field* f = master->findField(child->name()))
            fields << f;
        }
      }
    }
  }
  // One Value column has to serve several fields, so the longest format is taken: of 0.0, 0.000
  // and 0.00 it is 0.000. Among equally long ones the first stays.
  const auto longestFormat = [&](const auto& takes) {
    QString format;
    for (const Field* f : fields) {
      if (takes(*f) && f->displayFormat.size() > format.size())
        format = f->displayFormat;
    }
    return format;
  };
  dataSet->close();
  dataSet->clearFields();
  if (!IsAllCategories())
    dataSet->addField(QStringLiteral("Code"), FieldType::WideString, 10)->setDisplayLabel(DerivedText("Код"));
  dataSet->addField(QStringLiteral("Field"), FieldType::WideString, 50)->setDisplayLabel(DerivedText("Поле"));
  Field* value = nullptr;
  switch (element.typeFields) {
  case 0:
    value = dataSet->addField(QStringLiteral("Value"), FieldType::WideString, 50);
    break;
  case 1:
    value = dataSet->addField(QStringLiteral("Value"), FieldType::Integer);
    break;
  case 2:
    value = dataSet->addField(QStringLiteral("Value"), FieldType::Float);
    value->displayFormat = longestFormat([](const Field& f) { return f.dataType() == FieldType::Float; });
    break;
  case 3: {
    // The column is as wide as the widest text field taking part: sizes 20, 50 and 35 give 50.
    int size = 0;
    for (const Field* f : fields) {
      if (PassesFilter(*f, 3))
        size = qMax(size, f->size());
    }
    value = dataSet->addField(QStringLiteral("Value"), FieldType::WideString, size);
    break;
  }
  case 4:
    value = dataSet->addField(QStringLiteral("Value"), FieldType::DateTime);
    value->displayFormat = longestFormat([](const Field& f) { return isDateTimeType(f.dataType()); });
    break;
  default:
    value = dataSet->addField(QStringLiteral("Value"), FieldType::WideString, 0);
    break;
  }
  value->setDisplayLabel(DerivedText("Стойност"));
  dataSet->open();
}

// Adds one row per accepted field. The rows follow the master's field order, or the order of the
// children in the category, where a field listed twice gives two rows.
void TTransposeRow::Fill(DataSet* master, const QString& categories)
{
  dataSet->close();
  dataSet->open();
  if (!master || !master->active())
    return;
  // May be null, because PrepareFields creates Code only when a single category is shown; append
  // checks for that.
  Field* code = dataSet->findField(QStringLiteral("Code"));
  Field* label = dataSet->fieldByName(QStringLiteral("Field"));
  Field* value = dataSet->fieldByName(QStringLiteral("Value"));
  const auto append = [&](const Field& f, const QString& codeText) {
    dataSet->append();
    if (code)
      code->setAsString(codeText);
    label->setAsString(f.displayLabel());
    // With filter 0 the fields have mixed types and Value is a text column, so their text is
    // stored. Any other filter stores the value itself.
    if (element.typeFields == 0)
      value->setAsString(f.editText());
    else
      value->setValue(f.value());
    dataSet->post();
  };
  if (IsAllCategories()) {
    for (int i = 0; i < master->fieldCount(); ++i) {
      if (PassesFilter(*master->field(i), element.typeFields))
        append(*master->field(i), QString());
    }
  } else if (!categories.trimmed().isEmpty()) {
    const auto root = Parse(categories);
    if (const QorXmlNode* category = FindCategory(root.get(), element.category)) {
      for (const QorXmlNode* child : category->childElements()) {
        const Field* f = master->findField(child->name());
        if (f && PassesFilter(*f, element.typeFields))
          append(*f, child->attribute(QStringLiteral("Code")));
      }
    }
  }
  // Appending leaves the cursor on the last row; whoever reads the table next starts at the top.
  dataSet->first();
}

// The rows show the master's current record, so they are filled again from the stored categories.
// The columns are not rebuilt.
void TTransposeRow::Refresh(DataSet* master, DataSet*, const TNamedTables&) { Fill(master, fieldCategories); }

// --- FixTable

TFixTable::TFixTable(const TPrintContext& context) : expander_(std::make_unique<TPrintObjPom>(context)) {}

// Defined here because destroying the unique_ptr needs the complete type of the expander.
TFixTable::~TFixTable() = default;

void TFixTable::LoadFromXML(const QString& text)
{
  // The raw text is kept because PrepareStructure and Fill each hand it to PrepareFixTable again.
  elementText = text;
  ObjectName = FixTableElementName(*Parse(text));
}

void TFixTable::PrepareStructure() { PrepareFixTable(elementText, true, false, *dataSet); }

void TFixTable::Fill()
{
  PrepareFixTable(elementText, false, true, *dataSet,
                  [this](Field&, const QString& text) { return ConvertValue(text); });
}

// A text that is blank after expansion becomes an invalid QVariant, not an empty string. Otherwise
// the trimmed text is passed on as text, whatever the type of the field.
QVariant TFixTable::ConvertValue(const QString& value) const
{
  QString text = value;
  expander_->ExpandText(text, true);
  text = text.trimmed();
  return text.isEmpty() ? QVariant() : QVariant(text);
}

// --- TableOuterData

TTableOuterData::TTableOuterData(const TPrintContext& context)
    : expander_(std::make_unique<TPrintObjPom>(context)), master_(context.master)
{
}

TTableOuterData::~TTableOuterData() = default;

void TTableOuterData::LoadFromXML(const QString& text)
{
  const auto root = Parse(text);
  TTableOuterDataElement read;
  read.ReadNode(*root, TElementReading::Run);
  element = read;
}

// Both ends are needed: if either is blank or not a valid date, the result is empty rather than a
// period open on one side.
QString TTableOuterData::PeriodParameters() const
{
  QString from = element.fromDate;
  QString to = element.toDate;
  if (!from.isEmpty())
    expander_->ExpandText(from, true);
  if (!to.isEmpty())
    expander_->ExpandText(to, true);
  if (from.trimmed().isEmpty() || to.trimmed().isEmpty())
    return QString();
  // The expanded text must follow the regional short date format; a date in another layout counts
  // as invalid.
  const QString format = ApplicationRegionalFormat().shortDateFormat;
  const QDate fromDate = QDate::fromString(from.trimmed(), format);
  const QDate toDate = QDate::fromString(to.trimmed(), format);
  if (!fromDate.isValid() || !toDate.isValid())
    return QString();
  const auto day = [](const QDate& date) {
    // The cast drops any fraction and makes the number come out as plain digits, without a decimal
    // point or exponent.
    return QString::number(qint64(DayNumberFromDateTime(WallClockDateTime(date))));
  };
  return QStringLiteral("FromDate=") + day(fromDate) + QStringLiteral("\r\nToDate=") + day(toDate);
}

bool TTableOuterData::Fill()
{
  const QString params = element.sourceType == 1 ? PeriodParameters() : QString();
  QStringList masterFields;
  QStringList detailFields;
  if (master_) {
    for (const auto& [masterField, detailField] : element.pairs) {
      masterFields << masterField;
      detailFields << detailField;
    }
  }
  const bool filled = OuterDataFillTableBySourceKindAndID(dataSet, element.sourceType, element.sourceID, params);
  // The link is made only after a successful fill. Both lists keep the order of the pairs, so the
  // pairs A-X and B-Y become A;B and X;Y and match by position.
  if (filled && master_ && !masterFields.isEmpty() && !detailFields.isEmpty())
    dataSet->setMaster(master_, masterFields.join(QLatin1Char(';')), detailFields.join(QLatin1Char(';')));
  return filled;
}
