/*
 * Builds and adjusts the fields of in-memory data sets, reads and sums their numbers as rounded
 * for display, fills text lookups by hand and copies a data set into a new database table. The
 * creating functions go through CreateField, which alone adds to the data set; the others find
 * fields by name or take them ready made. A null data set or field is passed over quietly, so
 * callers can chain calls without checking. State lives in the data sets and fields themselves,
 * and some calls move a data set's current row.
 */
#include "GlobalDBUFields.h"

#include "GlobalUNumbers.h"

namespace Internal::GlobalDBUFields {

bool isFloatField(FieldType type) { return type == FieldType::Float || type == FieldType::Currency; }

// Translates type by type, so the table-writing DataSetToTable needs to know nothing of data sets.
// Its columnType has no SQL type for Date, Time, Currency, LargeInt or Other, and columns of these
// are left out of the new table.
TTableFieldType tableFieldType(FieldType type)
{
  switch (type) {
  case FieldType::String: return TTableFieldType::String;
  case FieldType::WideString: return TTableFieldType::WideString;
  case FieldType::SmallInt: return TTableFieldType::SmallInt;
  case FieldType::Integer: return TTableFieldType::Integer;
  case FieldType::AutoInc: return TTableFieldType::AutoInc;
  case FieldType::Boolean: return TTableFieldType::Boolean;
  case FieldType::Float: return TTableFieldType::Float;
  case FieldType::Date: return TTableFieldType::Date;
  case FieldType::Time: return TTableFieldType::Time;
  case FieldType::DateTime: return TTableFieldType::DateTime;
  case FieldType::Blob: return TTableFieldType::Blob;
  case FieldType::Memo: return TTableFieldType::Memo;
  case FieldType::WideMemo: return TTableFieldType::WideMemo;
  case FieldType::Currency: return TTableFieldType::Currency;
  case FieldType::LargeInt: return TTableFieldType::LargeInt;
  default: return TTableFieldType::Other;
  }
}

// A field whose display format is set when one is given.
Field* createFormatted(FieldType type, DataSet* dataSet, const QString& fieldName, const QString& displayLabel,
                       const QString& displayFormat)
{
  Field* f = CreateField(type, dataSet, fieldName, displayLabel);
  // The field is null when there was no data set; an empty format leaves the one the field already
  // has.
  if (f && !displayFormat.isEmpty())
    f->displayFormat = displayFormat;
  return f;
}

} // namespace Internal::GlobalDBUFields

// Returns null without a data set. An empty label is not set, so the field keeps its own.
Field* CreateField(FieldType type, DataSet* dataSet, const QString& fieldName, const QString& displayLabel)
{
  if (!dataSet)
    return nullptr;
  Field* f = dataSet->addField(fieldName, type);
  if (!displayLabel.isEmpty())
    f->setDisplayLabel(displayLabel);
  return f;
}

Field* CreateWideStringField(DataSet* dataSet, const QString& fieldName, int size, const QString& displayLabel,
                             int displayWidth)
{
  Field* f = CreateField(FieldType::WideString, dataSet, fieldName, displayLabel);
  if (!f)
    return nullptr;
  f->setSize(size);
  // Zero means no width was asked for and leaves the field's own.
  if (displayWidth != 0)
    f->setDisplayWidth(displayWidth);
  return f;
}

Field* CreateFloatField(DataSet* dataSet, const QString& fieldName, const QString& displayLabel,
                        const QString& displayFormat)
{
  return Internal::GlobalDBUFields::createFormatted(FieldType::Float, dataSet, fieldName, displayLabel,
                                                    displayFormat);
}

Field* CreateDateTimeField(DataSet* dataSet, const QString& fieldName, const QString& displayLabel,
                           const QString& displayFormat)
{
  return Internal::GlobalDBUFields::createFormatted(FieldType::DateTime, dataSet, fieldName, displayLabel,
                                                    displayFormat);
}

Field* CreateIntegerField(DataSet* dataSet, const QString& fieldName, const QString& displayLabel)
{
  return CreateField(FieldType::Integer, dataSet, fieldName, displayLabel);
}

// Shows the field again even if HideField hid it. Unlike CreateField, it sets the label even when
// it is empty.
void ApplyFieldSettings2(DataSet* dataSet, const QString& fieldName, const QString& displayLabel,
                         const QString& displayFormat, int displayWidth)
{
  Field* f = dataSet ? dataSet->findField(fieldName) : nullptr;
  if (!f)
    return;
  f->visible = true;
  f->setDisplayLabel(displayLabel);
  // Only float, currency and date or time fields take the format; for the others the argument is
  // ignored.
  if (Internal::GlobalDBUFields::isFloatField(f->dataType()) || isDateTimeType(f->dataType()))
    f->displayFormat = displayFormat;
  if (displayWidth > 0)
    f->setDisplayWidth(displayWidth);
}

void ApplyFieldSettings(DataSet* dataSet, const QString& fieldName, const QString& displayLabel,
                        const QString& displayFormat)
{
  ApplyFieldSettings2(dataSet, fieldName, displayLabel, displayFormat, 0);
}

void HideField(DataSet* dataSet, const QString& fieldName)
{
  if (Field* f = dataSet ? dataSet->findField(fieldName) : nullptr)
    f->visible = false;
}

void MoveField(DataSet* dataSet, const QString& fieldName, int index)
{
  if (Field* f = dataSet ? dataSet->findField(fieldName) : nullptr)
    dataSet->moveField(f, index);
}

// The second name is tried only when the first is not found, so the first wins when both exist.
Field* FindFdInDataSet(const DataSet* dataSet, const QString& name1, const QString& name2)
{
  if (!dataSet)
    return nullptr;
  Field* f = dataSet->findField(name1);
  return f ? f : dataSet->findField(name2);
}

// An invalid or null value leaves the field as it was: a field holding 5 still holds 5.
void SetValueIfNotNull(Field* field, const QVariant& value)
{
  if (!field || !value.isValid() || value.isNull())
    return;
  try {
    field->setValue(value);
  } catch (const EConvertError&) {
    // A value that cannot be converted empties the field, so the old value does not pass for the
    // new one. Other exceptions go on to the caller.
    field->clear();
  }
}

// Null gives an invalid QVariant rather than 0, so a missing number stays distinct from a zero
// one; SetValueIfNotNull passes over such a result.
QVariant GetFloatFdValue(const Field* field)
{
  if (!field || field->isNull())
    return QVariant();
  return RoundToDisplayFormat(field->asFloat(), field->displayFormat);
}

// Rounds by the caller's step and ignores the field's display format.
QVariant GetFloatFdValue(const Field* field, double step)
{
  if (!field || field->isNull())
    return QVariant();
  return RoundToNumber(field->asFloat(), step);
}

void IncByFieldValue(double& sum, const Field* field)
{
  if (!field || field->isNull() || !isNumericType(field->dataType()))
    return;
  if (Internal::GlobalDBUFields::isFloatField(field->dataType())) {
    const QString& format = field->displayFormat;
    // Each addend is rounded before it is added, so the total agrees with the figures shown. With
    // a format of two decimals, 0.333 and 0.333 give 0.33 + 0.33 = 0.66, not 0.67. The outer
    // rounding removes the binary remainder of the addition.
    sum = RoundToDisplayFormat(RoundToDisplayFormat(field->asFloat(), format) + sum, format);
    return;
  }
  sum += isIntegerType(field->dataType()) ? double(field->asLargeInt()) : field->asFloat();
}

// Has to run before CalcWideStrFieldsByLookup, which looks only at calculated fields. Only the
// kind changes: the lookup data set and key names stay on the field and are used there.
void MakeWideStrLookupToCalculated(DataSet* dataSet)
{
  if (!dataSet)
    return;
  for (int i = 0; i < dataSet->fieldCount(); ++i) {
    Field* f = dataSet->field(i);
    if (f->kind == FieldKind::Lookup && f->dataType() == FieldType::WideString)
      f->kind = FieldKind::Calculated;
  }
}

// Works on the current row of the data set, so it is to be called for each row whose texts are
// needed.
void CalcWideStrFieldsByLookup(DataSet* dataSet)
{
  if (!dataSet)
    return;
  for (int i = 0; i < dataSet->fieldCount(); ++i) {
    Field* f = dataSet->field(i);
    // A calculated field without a lookup data set is computed elsewhere and must not be
    // overwritten.
    if (f->kind != FieldKind::Calculated || f->dataType() != FieldType::WideString || !f->lookupDataSet)
      continue;
    try {
      DataSet* lookup = f->lookupDataSet;
      if (!lookup->active())
        lookup->open();
      // The keys follow the order of the names in keyFields, which must match that of
      // lookupKeyFields.
      QVariantList keys;
      for (const QString& name : splitFieldNames(f->keyFields))
        keys << dataSet->fieldByName(name)->value();
      // Locating moves the lookup data set's current row. No match gives an empty text, so nothing
      // remains from the row before.
      f->setAsString(lookup->locate(f->lookupKeyFields, keys)
                         ? lookup->fieldByName(f->lookupResultField)->asString()
                         : QString());
    } catch (const std::exception&) {
      // A failed lookup empties this field and the loop goes on to the next; the inner catch keeps
      // a failure of the emptying itself from stopping it.
      try {
        f->setAsString(QString());
      } catch (const std::exception&) {
      }
    }
  }
}

bool FieldIsDPField(const Field* field)
{
  return field && FieldIsDPField(field->fieldName(), field->displayLabel());
}

// Collects all rows in memory first, then hands them to the overload that creates and fills the
// table. An inactive data set gives a table with columns but no rows. An active one is left
// standing at its end, since its row is not restored.
void DataSetToTable(const QSqlDatabase& db, DataSet& dataSet, const QString& tableName, bool temporary)
{
  QList<TTableField> fields;
  for (int i = 0; i < dataSet.fieldCount(); ++i) {
    const Field* f = dataSet.field(i);
    fields.append({f->fieldName(), Internal::GlobalDBUFields::tableFieldType(f->dataType()), f->size()});
  }
  QList<QVariantList> rows;
  if (dataSet.active()) {
    for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
      QVariantList row;
      // Values are taken by field index, skipping none, because the other overload picks them by
      // position in the fields list.
      for (int i = 0; i < dataSet.fieldCount(); ++i)
        row << dataSet.field(i)->value();
      rows.append(row);
    }
  }
  DataSetToTable(db, fields, rows, tableName, temporary);
}
