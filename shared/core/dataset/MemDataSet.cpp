/*
 * Copies field definitions and rows from one data set into a memory data set. The bulk loads share
 * one sequence: open the set if it is closed, check browse mode, make room for the rows, write the
 * values directly and call finishLoad last. loadFromDataSet pairs fields by name for
 * appendRecords, while appendRows lets a callback write through RowWriter, which checks values
 * after storing them. HostSortedDataSet leaves the sorting to its onSort handler.
 */
#include "MemDataSet.h"

#include <algorithm>

// Carries fewer properties than CopyFieldProperties: the edit mask, read-only and required flags,
// tag and others stay as addField leaves them, and the display format comes along only for numeric
// and date-time types.
Field* CopyFieldDefinition(DataSet& dest, const Field& source, const QString& name)
{
  Field* f = dest.addField(name, source.dataType(), source.size());
  f->setSizeLimited(source.sizeLimited());
  f->setDisplayLabel(source.displayLabel());
  f->setDisplayWidth(source.displayWidth());
  f->visible = source.visible;
  if (isNumericType(source.dataType()) || isDateTimeType(source.dataType()))
    f->displayFormat = source.displayFormat;
  return f;
}

// The size limit is not copied here, so code that builds fields must set it separately.
void CopyFieldProperties(Field& dest, const Field& source)
{
  dest.setDisplayLabel(source.displayLabel());
  dest.setDisplayWidth(source.displayWidth());
  dest.displayFormat = source.displayFormat;
  dest.editMask = source.editMask;
  dest.visible = source.visible;
  dest.readOnly = source.readOnly;
  dest.required = source.required;
  dest.tag = source.tag;
  dest.attributeSet = source.attributeSet;
  dest.constraintMessage = source.constraintMessage;
  dest.alignment = source.alignment;
}

void MemDataSet::copyStructure(const DataSet& source)
{
  close();
  clearFields();
  for (int i = 0; i < source.fieldCount(); ++i) {
    const Field* s = source.field(i);
    Field* f = addField(s->fieldName(), s->dataType(), s->size());
    CopyFieldProperties(*f, *s);
    f->setSizeLimited(s->sizeLimited());
  }
}

void MemDataSet::loadFromDataSet(DataSet& source, int options)
{
  if (options & LoadStructure) {
    close();
    clearFields();
    for (int i = 0; i < source.fieldCount(); ++i) {
      const Field* s = source.field(i);
      Field* f = addField(s->fieldName(), s->dataType(), s->size());
      f->setSizeLimited(s->sizeLimited());
      if (options & LoadFieldProperties)
        CopyFieldProperties(*f, *s);
    }
  } else if (options & LoadFieldProperties) {
    for (int i = 0; i < source.fieldCount(); ++i)
      if (Field* f = findField(source.field(i)->fieldName()))
        CopyFieldProperties(*f, *source.field(i));
  }
  if (!(options & LoadRecords) || !source.active())
    return;
  // Only this set's Data fields are paired. One without a namesake in the source gets no pair and
  // stays Null in the new rows.
  CopyPairs pairs;
  for (int i = 0; i < fieldCount(); ++i)
    if (field(i)->kind == FieldKind::Data)
      if (const Field* s = source.findField(field(i)->fieldName()))
        pairs.emplace_back(field(i), s);
  appendRecords(source, pairs);
}

void MemDataSet::appendRecords(DataSet& source, const CopyPairs& pairs,
                               const std::function<void(int recIndex, CopyPairs& extra)>& perRow)
{
  if (!source.active())
    return;
  if (!active())
    open();
  checkBrowseMode();
  const int n = source.recordCount();
  // Rows of Nulls first (the room made once per column), then each copied
  // field a column at a time.
  const std::size_t first = appendRawRows(std::size_t(n));
  // Source record r lands in raw row first + r: with first at 5, record 2 goes to row 7.
  for (const auto& [d, s] : pairs)
    storeValuesFrom(first, d, source, nullptr, std::size_t(n), s);
  // Runs after the column copies, so a pair in extra overwrites what pairs put into the same field
  // of that row.
  if (perRow) {
    CopyPairs extra;
    for (int r = 0; r < n; ++r) {
      extra.clear();
      perRow(r, extra);
      for (const auto& [d, s] : extra)
        storeValueFrom(first + std::size_t(r), d, source, r, s);
    }
  }
  finishLoad();
}

void MemDataSet::RowWriter::copy(std::size_t row, Field* field, const DataSet& source, int recIndex,
                                 const Field* sourceField)
{
  ds_.storeValueFrom(row, field, source, recIndex, sourceField);
  checkStored(row, field);
}

void MemDataSet::RowWriter::copyRow(std::size_t row, Field* field, const DataSet& source, std::size_t sourceRow,
                                    const Field* sourceField)
{
  ds_.storeValueFromRow(row, field, source, sourceRow, sourceField);
  checkStored(row, field);
}

void MemDataSet::RowWriter::setValue(std::size_t row, Field* field, const QVariant& value)
{
  ds_.storeValue(row, field, value);
  checkStored(row, field);
}

void MemDataSet::RowWriter::checkStored(std::size_t row, Field* field)
{
  const QString bad = field->outOfRangeText(row);
  // A null text means the value is accepted. A refused one is replaced by Null before convertError
  // is called, so an exception from there leaves no bad value in the row.
  if (bad.isNull())
    return;
  ds_.storeNull(row, field);
  field->convertError(bad);
}

void MemDataSet::appendRows(std::size_t rows, const std::function<void(RowWriter& writer)>& fill)
{
  if (!active())
    open();
  checkBrowseMode();
  reserveRawRows(std::size_t(recordCount()) + rows);
  RowWriter writer(*this);
  try {
    fill(writer);
  } catch (...) {
    // When fill throws, the rows already written still need finishLoad before the exception goes
    // on to the caller.
    finishLoad();
    throw;
  }
  finishLoad();
}

void MemDataSet::appendRecords(DataSet& source, const CopyPairs& pairs, const std::vector<Spread>& spreads,
                               const std::vector<int>& pick, std::size_t count)
{
  if (!source.active())
    return;
  if (!active())
    open();
  checkBrowseMode();
  const std::size_t n = std::min(count, std::size_t(source.recordCount()));
  const std::size_t first = appendRawRows(n);
  for (const auto& [d, s] : pairs)
    storeValuesFrom(first, d, source, nullptr, n, s);
  std::vector<int> padded;
  const int* picks = pick.data();
  // storeSpreadFrom gets a bare pointer and n, so it cannot see where pick ends. With count 5, 4
  // source records and pick {2, 0}, n is 4 and the list becomes {2, 0, -1, -1}.
  if (pick.size() < n) {
    padded = pick;
    padded.resize(n, -1);
    picks = padded.data();
  }
  for (const Spread& spread : spreads)
    storeSpreadFrom(first, spread.targets, source, spread.source, picks, n);
  finishLoad();
}

bool HostSortedDataSet::sortBy(const QString& sortText)
{
  if (!onSort)
    return false;
  if (active())
    checkBrowseMode();
  // The text is recorded after onSort returns, so a handler that throws does not get its text
  // stored here.
  onSort(*this, sortText);
  setSortText(sortText);
  return true;
}
