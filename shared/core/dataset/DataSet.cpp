/*
 * Keeps a table in memory as one column per field and moves a cursor over lists of row numbers.
 * Rows keep their physical number; order_ lists the live rows in sort order and view_ the visible
 * ones, unless viewShared_ says one list serves as both. Loading appends raw rows, which
 * finishLoad() calculates, sorts and makes visible. Editing goes from Browse through edit() or an
 * insert to post() or cancel(), and cursor moves settle an open edit first through
 * checkBrowseMode(). Changes reach detail sets and sources through notify().
 */
#include "DataSet.h"

#include "DataSetFilterExpr.h"
#include "DataSource.h"

#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>



QStringList splitFieldNames(const QString& names)
{
  // Parts between ";" or ",", trimmed; empty parts are left out.
  QStringList out;
  const QStringView all(names);
  qsizetype start = 0;
  // Runs one step past the end so that the last part is closed like the others: "A; B," gives "A"
  // and "B", and the empty part after the comma is dropped.
  for (qsizetype i = 0; i <= all.size(); ++i) {
    if (i < all.size() && all[i] != u';' && all[i] != u',')
      continue;
    const QStringView t = all.mid(start, i - start).trimmed();
    if (!t.isEmpty())
      out << t.toString();
    start = i + 1;
  }
  return out;
}

namespace Internal::DataSetNames {

// Hash of a name after the per-character case folding that
// QString::compare(..., Qt::CaseInsensitive) applies, so two names that
// compare equal that way hash equally.
std::size_t foldedHash(QStringView name)
{
  std::size_t h = 1469598103934665603ull;
  const auto mix = [&h](char32_t c) {
    h ^= c;
    h *= 1099511628211ull;
  };
  const char16_t* p = name.utf16();
  const qsizetype n = name.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = p[i];
    // ASCII is folded by arithmetic: 'A' (65) becomes 97 and 'a' stays 97, so both mix the same
    // value into the hash.
    if (c < 128) {
      mix(c >= u'A' && c <= u'Z' ? char32_t(c + 32) : char32_t(c));
    } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
      // A surrogate pair is one character, so it is folded as a whole and both units are consumed.
      // A lone surrogate falls to the branch below and is mixed as a single unit.
      mix(QChar::toCaseFolded(QChar::surrogateToUcs4(c, p[i + 1])));
      ++i;
    } else {
      mix(QChar::toCaseFolded(char32_t(c)));
    }
  }
  return h;
}

} // namespace Internal::DataSetNames

// ---- construction, fields ---------------------------------------------------

namespace Internal::DataSetNames {
// A serial tells a new data set from a destroyed one that had the same address, which
// Field::lookupFields() relies on. It is atomic, so sets created on different threads still get
// different numbers.
std::atomic<std::uint64_t> nextSerial{1};
} // namespace Internal::DataSetNames

DataSet::DataSet() : serial_(Internal::DataSetNames::nextSerial++) {}

// Unhooks the set on both sides: its details lose their master, its master loses this detail and
// its sources stop pointing here, so none of them keeps a dangling pointer. No notice is sent.
DataSet::~DataSet()
{
  for (DataSet* d : details_)
    d->master_ = nullptr;
  if (master_)
    std::erase(master_->details_, this);
  for (DataSource* s : sources_)
    s->ds_ = nullptr;
}

Field* DataSet::addField(const QString& fieldName, FieldType type, int size, FieldKind kind)
{
  if (active())
    throw EQorException(QStringLiteral("Полета се добавят само към затворена таблица."));
  // findField() ignores case, so "ID" is refused when "id" exists.
  if (fieldName.trimmed().isEmpty() || findField(fieldName))
    throw EQorException(QStringLiteral("Полето \"%1\" вече съществува или няма име.").arg(fieldName));
  fields_.push_back(std::make_unique<Field>(this, fieldName, type, size));
  fields_.back()->kind = kind;
  fieldAppended();
  return fields_.back().get();
}

// Call it right after pushing a field to the end of fields_. A name index that was up to date gets
// the new entry and stays valid, so adding many fields costs no rebuild each time; a stale index
// is left for findField() to build.
void DataSet::fieldAppended()
{
  const bool indexed = nameIndexVersion_ == fieldsVersion_;
  ++fieldsVersion_;
  if (indexed) {
    nameIndex_.emplace(Internal::DataSetNames::foldedHash(fields_.back()->fieldName()), fields_.back().get());
    nameIndexVersion_ = fieldsVersion_;
  }
}

void DataSet::removeField(Field* f)
{
  if (active())
    throw EQorException(QStringLiteral("Полета се премахват само от затворена таблица."));
  // Has to run before the erase, while the fields that the sort keys, the filter and the master
  // links refer to still exist.
  fieldsRemoved();
  std::erase_if(fields_, [f](const std::unique_ptr<Field>& p) { return p.get() == f; });
  ++fieldsVersion_;
}

void DataSet::clearFields()
{
  if (active())
    throw EQorException(QStringLiteral("Полета се премахват само от затворена таблица."));
  fieldsRemoved();
  fields_.clear();
  ++fieldsVersion_;
}

void DataSet::fieldsRemoved()
{
  // Nothing may keep pointing at a field that goes away.
  sortKeys_.clear();
  sortText_.clear();
  filterExpr_.reset();
  if (master_)
    setMaster(nullptr, QString(), QString());
  // Unlinking a detail may take it out of details_, so the loop walks a copy.
  for (DataSet* d : std::vector<DataSet*>(details_))
    d->setMaster(nullptr, QString(), QString());
}

Field* DataSet::findField(const QString& fieldName) const
{
  // The index is rebuilt on the first search after the field list changed, not on the change
  // itself. It is keyed by hash, and different names can share one, so each hit below is still
  // compared by name.
  if (nameIndexVersion_ != fieldsVersion_) {
    nameIndex_.clear();
    nameIndex_.reserve(fields_.size());
    for (const auto& f : fields_)
      nameIndex_.emplace(Internal::DataSetNames::foldedHash(f->fieldName()), f.get());
    nameIndexVersion_ = fieldsVersion_;
  }
  // The first field of that name in field order, as a search from the start finds it.
  Field* found = nullptr;
  // INT_MAX means that the position of the found field has not been asked for; it is needed only
  // once a second field of the same name turns up.
  int foundIndex = INT_MAX;
  const auto [from, to] = nameIndex_.equal_range(Internal::DataSetNames::foldedHash(fieldName));
  for (auto it = from; it != to; ++it) {
    if (it->second->fieldName().compare(fieldName, Qt::CaseInsensitive) != 0)
      continue;
    if (!found) {
      found = it->second;
      continue;
    }
    if (foundIndex == INT_MAX)
      foundIndex = found->index();
    const int i = it->second->index();
    if (i < foundIndex) {
      found = it->second;
      foundIndex = i;
    }
  }
  return found;
}

Field* DataSet::fieldByName(const QString& fieldName) const
{
  Field* f = findField(fieldName);
  if (!f && name.isEmpty()) // a table without a name (one made by a caller) is not named
    throw EQorException(QStringLiteral("Полето \"%1\" не е намерено.").arg(fieldName));
  if (!f)
    throw EQorException(QStringLiteral("Полето \"%1\" не е намерено в \"%2\".").arg(fieldName, name));
  return f;
}

QStringList DataSet::fieldNames() const
{
  QStringList out;
  for (const auto& f : fields_)
    out << f->fieldName();
  return out;
}

void DataSet::moveField(Field* f, int index)
{
  auto it = std::find_if(fields_.begin(), fields_.end(), [f](const auto& p) { return p.get() == f; });
  // The backup of an edited row is a list in field order, which cancel() and oldValue() read by
  // position. Moving a field during an edit would pair values with the wrong fields, so the call
  // is ignored then, as it is for a field of another set.
  if (it == fields_.end() || state_ == DataSetState::Edit || state_ == DataSetState::Insert)
    return;
  std::unique_ptr<Field> held = std::move(*it);
  fields_.erase(it);
  // The field is already out of the list here: of 4 fields 3 remain, so index 9 becomes 3 and puts
  // the field last.
  index = std::clamp(index, 0, int(fields_.size()));
  fields_.insert(fields_.begin() + index, std::move(held));
  ++fieldsVersion_;
  notify(DataEvent::DataSetChange);
}

std::vector<Field*> DataSet::fieldList(const QString& names) const
{
  std::vector<Field*> out;
  for (const QString& n : splitFieldNames(names))
    out.push_back(fieldByName(n));
  return out;
}

// Resolves the names of a lookup field once and keeps the pointers. The names, the lookup set's
// address and serial and the field versions of both sets must all match, otherwise everything is
// resolved again, so no pointer to a removed field is used. lookupDataSet must not be null;
// calcRow() and refreshLookupsOf() check that before calling.
const Field::LookupFields& Field::lookupFields()
{
  if (!lookupFields_)
    lookupFields_ = std::make_unique<LookupFields>();
  LookupFields& c = *lookupFields_;
  if (c.keyFields != keyFields || c.lookupKeyFields != lookupKeyFields ||
      c.lookupResultField != lookupResultField || c.lookupDataSet != lookupDataSet ||
      c.lookupSerial != lookupDataSet->serial_ ||
      c.ownFieldsVersion != owner_->fieldsVersion() || c.lookupFieldsVersion != lookupDataSet->fieldsVersion()) {
    // Resolved before anything is kept, so a missing field raises every time.
    std::vector<Field*> keys = owner_->fieldList(keyFields);
    std::vector<Field*> results = lookupDataSet->fieldList(lookupResultField);
    std::vector<Field*> lookupKeys = lookupDataSet->fieldList(lookupKeyFields);
    c.keys = std::move(keys);
    c.lookupKeys = std::move(lookupKeys);
    c.results = std::move(results);
    c.keyFields = keyFields;
    c.lookupKeyFields = lookupKeyFields;
    c.lookupResultField = lookupResultField;
    c.lookupDataSet = lookupDataSet;
    c.lookupSerial = lookupDataSet->serial_;
    c.ownFieldsVersion = owner_->fieldsVersion();
    c.lookupFieldsVersion = lookupDataSet->fieldsVersion();
  }
  return c;
}

// ---- rows --------------------------------------------------------------------

std::size_t DataSet::currentRow() const
{
  // A row set for reading wins over the cursor, which is how calcRow() and displayTextAt() read
  // other rows without moving. SIZE_MAX stands for no row, here and in the result.
  if (readRow_ != SIZE_MAX)
    return readRow_;
  return cur_ < 0 ? SIZE_MAX : visible()[std::size_t(cur_)];
}

// Forgets the rows but keeps the fields, and leaves the state alone: open() calls it before
// entering Browse, emptyTable() while staying in it.
void DataSet::resetRows()
{
  dataChanged();
  for (auto& f : fields_)
    f->col_.clearRows();
  physical_ = 0;
  ordered_ = 0;
  // Swapping with an empty temporary gives the memory back, which clear() would not promise.
  std::vector<bool>().swap(dead_);
  order_.clear();
  view_.clear();
  // With no rows the order and the view are the same list; view_ is filled only when the two have
  // to differ.
  viewShared_ = true;
  viewPos_.clear();
  viewPosValid_ = false;
  ++generation_;
  cur_ = -1;
  bof_ = eof_ = true;
  modified_ = false;
  backup_.clear();
}

// Adds a Null to each column and returns the number of the new row. The row belongs to neither the
// order nor the view until finishLoad() or beginInsert() puts it there.
std::size_t DataSet::appendRawRow()
{
  dataChanged();
  for (auto& f : fields_)
    f->col_.appendNullRow();
  return physical_++;
}

void DataSet::reserveRawRows(std::size_t rows)
{
  for (auto& f : fields_)
    f->col_.reserve(rows);
}

// dead_ grows only when a row past its end is marked, so it may be shorter than the number of
// rows.
void DataSet::markDead(std::size_t row)
{
  if (dead_.size() <= row)
    dead_.resize(row + 1, false);
  dead_[row] = true;
}

// The new rows are consecutive and the first number is returned: 3 rows added to 10 are rows 10,
// 11 and 12.
std::size_t DataSet::appendRawRows(std::size_t count)
{
  dataChanged();
  for (auto& f : fields_)
    f->col_.appendNullRows(count);
  const std::size_t first = physical_;
  physical_ += count;
  return first;
}

void DataSet::dropUnfilledRawRows(std::size_t rows)
{
  // Rows below ordered_ may already stand in the order, so only the tail loaded since can be cut.
  // With ordered_ 100 and physical_ 150, a call with 120 drops 30 rows and a call with 90 does
  // nothing.
  if (rows >= physical_ || rows < ordered_)
    return;
  for (auto& f : fields_)
    f->col_.truncateRows(rows);
  if (dead_.size() > rows)
    dead_.resize(rows);
  physical_ = rows;
}

// Adds the columns a result brings along. addField() would refuse here, because the set already
// counts as active while open() runs doOpen(). A name that exists is skipped, so the first of two
// equal names decides the type.
void DataSet::addFieldsWhileOpening(const std::vector<std::pair<QString, FieldType>>& defs)
{
  for (const auto& [n, t] : defs) {
    if (findField(n))
      continue;
    fields_.push_back(std::make_unique<Field>(this, n, t, t == FieldType::WideString ? 255 : 0));
    fields_.back()->setSizeLimited(false); // the result's texts have no declared length
    fieldAppended();
    // Rows loaded before the field existed get a Null in it, since the columns must all have the
    // same length.
    for (std::size_t r = 0; r < physical_; ++r)
      fields_.back()->col_.appendNullRow();
  }
}

namespace Internal::DataSetImpl {

// Whether a cell of s is stored in f as it is, without going through its
// value: the same type, two integer types of one column kind, or two text
// types (a wide string and a string hold the same characters; a text longer
// than f's limited size is the caller's to send the general way).
bool sameStore(const Field& f, const Field& s)
{
  if (f.column().kind != s.column().kind)
    return false;
  return f.dataType() == s.dataType() || (isIntegerType(f.dataType()) && isIntegerType(s.dataType())) ||
         (isStringType(f.dataType()) && isStringType(s.dataType()));
}

} // namespace Internal::DataSetImpl

void DataSet::storeValue(std::size_t row, Field* f, const QVariant& v)
{
  dataChanged();
  f->storeCell(row, v);
}

void DataSet::storeValueFrom(std::size_t row, Field* f, const DataSet& source, int recIndex, const Field* s)
{
  // recIndex counts the source's visible rows from 0. A bad index or a missing field leaves the
  // target cell as it was.
  if (recIndex < 0 || recIndex >= int(source.visible().size()) || !s)
    return;
  storeValueFromRow(row, f, source, source.visible()[std::size_t(recIndex)], s);
}

// The source set names where s lives; its column is read through s alone.
void DataSet::storeValueFromRow(std::size_t row, Field* f, const DataSet& /*source*/, std::size_t r, const Field* s)
{
  if (!s)
    return;
  using K = Field::Column::Kind;
  const Field::Column& from = s->col_;
  Field::Column& to = f->col_;
  // Cells that cannot be copied as they are get converted through a QVariant; bytes take that way
  // even when the types match.
  if (!Internal::DataSetImpl::sameStore(*f, *s) || from.kind == K::Bytes) {
    storeValue(row, f, s->cell(r));
    return;
  }
  dataChanged();
  if (from.isNull(r)) {
    to.setNull(row, true);
    return;
  }
  switch (from.kind) {
  case K::I32: to.i32[row] = from.i32[r]; break;
  case K::I64: to.i64[row] = from.i64[r]; break;
  case K::U8: to.u8[row] = from.u8[r]; break;
  case K::F64: to.f64[row] = from.f64[r]; break;
  case K::Str: {
    const QStringView text = from.textAt(r);
    // Only a positive size on a limited field counts; otherwise a text of whatever length is
    // shared.
    if (f->sizeLimited() && f->size() > 0 && text.size() > f->size()) {
      f->storeCell(row, QVariant(text.toString()));
      return;
    }
    to.shareText(row, from, r); // refers to the source's characters, no copy
    break;
  }
  case K::Bytes: break;
  }
  // The numeric assignments above write the value but not the null bit, so without this line the
  // cell would still read as Null.
  to.setNull(row, false);
}

// Copies one source field into count consecutive rows. All row numbers are collected and checked
// before anything is written; then the column is copied in one go. A single bad index or overlong
// text sends the whole batch through storeValueFrom(), cell by cell, where a bad index skips just
// its own row.
void DataSet::storeValuesFrom(std::size_t firstRow, Field* f, const DataSet& source, const int* recIndexes,
                              std::size_t count, const Field* s)
{
  if (!s || count == 0)
    return;
  // Without a list of indexes the source's visible rows are taken in turn: 0, 1, 2.
  auto recIndex = [&](std::size_t i) { return recIndexes ? recIndexes[i] : int(i); };
  using K = Field::Column::Kind;
  const Field::Column& from = s->col_;
  Field::Column& to = f->col_;
  bool columnWise = Internal::DataSetImpl::sameStore(*f, *s) && from.kind != K::Bytes;
  std::vector<std::uint32_t> rows;
  if (columnWise) {
    rows.resize(count);
    // A text longer than a limited size goes the general way (storeValueFrom).
    const std::size_t limit =
        from.kind == K::Str && f->sizeLimited() && f->size() > 0 ? std::size_t(f->size()) : SIZE_MAX;
    for (std::size_t i = 0; i < count && columnWise; ++i) {
      const int k = recIndex(i);
      columnWise = k >= 0 && std::size_t(k) < source.visible().size();
      if (columnWise)
        rows[i] = source.visible()[std::size_t(k)];
    }
    for (std::size_t i = 0; i < count && columnWise && limit != SIZE_MAX; ++i) {
      // The picked rows may lie far apart in the column, so the entry needed 16 steps later is
      // requested from memory now.
      if (i + 16 < count)
        from.prefetch(rows[i + 16]);
      columnWise = from.textLength(from.str[rows[i]]) <= limit;
    }
  }
  if (!columnWise) {
    for (std::size_t i = 0; i < count; ++i)
      storeValueFrom(firstRow + i, f, source, recIndex(i), s);
    return;
  }
  dataChanged();
  to.copyRows(firstRow, from, rows.data(), count);
}

namespace Internal::DataSetImpl {

// The copy of storeSpreadFrom for one plain type: values and null bits of the
// source's visible rows, Nulls skipped (the destination holds Null already).
template <typename T, typename View>
void spreadColumn(Internal::DataSetStore::PodArray<T> Field::Column::*values, const Field::Column& from,
                  const std::vector<Field::Column*>& to, std::size_t firstRow, const View& view, const int* pick,
                  std::size_t n)
{
  const Internal::DataSetStore::PodArray<T>& source = from.*values;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t target = std::size_t(pick[k]); // a negative pick wraps past the end
    if (target >= to.size())
      continue;
    const std::size_t r = view[k];
    if (from.isNull(r))
      continue;
    Field::Column& c = *to[target];
    const std::size_t row = firstRow + k;
    (c.*values)[row] = source[r];
    c.clearNullBit(row);
  }
}

} // namespace Internal::DataSetImpl

// Spreads one source column over several target fields: visible row k goes into field pick[k] at
// row firstRow + k. With pick {1, 0, -1} and firstRow 10, row 10 is written in target 1, row 11 in
// target 0 and row 12 in none. The target rows must exist already.
void DataSet::storeSpreadFrom(std::size_t firstRow, const std::vector<Field*>& targets, const DataSet& source,
                              const Field* s, const int* pick, std::size_t count)
{
  if (!s || targets.empty() || !pick)
    return;
  using K = Field::Column::Kind;
  const Field::Column& from = s->col_;
  std::vector<Field::Column*> to;
  // One target of a different store is enough to send the whole column the general way; texts and
  // bytes go there in any case.
  bool plain = from.kind != K::Str && from.kind != K::Bytes;
  for (Field* f : targets) {
    to.push_back(&f->col_);
    plain = plain && f->col_.kind == from.kind &&
            (f->dataType() == s->dataType() || (isIntegerType(f->dataType()) && isIntegerType(s->dataType())));
  }
  // Picks beyond the source's last visible row are ignored.
  const std::size_t n = std::min(count, source.visible().size());
  if (!plain) {
    for (std::size_t k = 0; k < n; ++k)
      if (const std::size_t target = std::size_t(pick[k]); target < targets.size())
        storeValueFrom(firstRow + k, targets[target], source, int(k), s);
    return;
  }
  dataChanged();
  using C = Field::Column;
  using Internal::DataSetImpl::spreadColumn;
  switch (from.kind) {
  case K::I32: spreadColumn(&C::i32, from, to, firstRow, source.visible(), pick, n); break;
  case K::I64: spreadColumn(&C::i64, from, to, firstRow, source.visible(), pick, n); break;
  case K::U8: spreadColumn(&C::u8, from, to, firstRow, source.visible(), pick, n); break;
  case K::F64: spreadColumn(&C::f64, from, to, firstRow, source.visible(), pick, n); break;
  case K::Str: case K::Bytes: break;
  }
}

void DataSet::storeInt64(std::size_t row, Field* f, qint64 x)
{
  dataChanged();
  using K = Field::Column::Kind;
  Field::Column& c = f->col_;
  switch (c.kind) {
  case K::I64: c.i64[row] = x; break;
  // Non-zero numbers are stored as true, so 5 becomes 1.
  case K::U8: c.u8[row] = x != 0; break;
  // A whole number in a number or date column (SQLite hands over a whole
  // real of a column of numeric affinity as an integer): its double, as the
  // general path converts it.
  case K::F64: c.f64[row] = double(x); break;
  case K::I32:
    // A cast would silently drop the high bits, so a number outside 32 bits is left to
    // storeCell(): 3000000000 goes there, 2000000000 is stored directly.
    if (x < INT32_MIN || x > INT32_MAX) {
      f->storeCell(row, QVariant(qlonglong(x)));
      return;
    }
    c.i32[row] = std::int32_t(x);
    break;
  default: f->storeCell(row, QVariant(qlonglong(x))); return;
  }
  c.setNull(row, false);
}

void DataSet::storeDouble(std::size_t row, Field* f, double x)
{
  dataChanged();
  Field::Column& c = f->col_;
  // A date or time takes the number as its day number, as storeCell's
  // general path does.
  if (c.kind != Field::Column::Kind::F64 || !std::isfinite(x)) {
    // Infinity and NaN take this way too, as does a number for an integer or text column.
    f->storeCell(row, QVariant(x));
    return;
  }
  c.f64[row] = x;
  c.setNull(row, false);
}

namespace Internal::DataSetField {
// The date parser over a view of the text (DataSetField.cpp), so a loaded
// date needs no text of its own.
bool parseDateTime(QStringView text, FieldType type, double* out);
} // namespace Internal::DataSetField

void DataSet::storeText(std::size_t row, Field* f, QStringView text)
{
  dataChanged();
  Field::Column& c = f->col_;
  if (c.kind != Field::Column::Kind::Str) {
    // A date or time text becomes its day number straight from the view, as
    // the general path would store it; anything else (and a text that is no
    // date: its error) goes the general way.
    const FieldType type = f->dataType();
    double v = 0;
    if (c.kind == Field::Column::Kind::F64 && isDateTimeType(type) &&
        Internal::DataSetField::parseDateTime(text, type, &v)) {
      // A Date keeps whole days only, so 45000.75 is stored as 45000, while the other date and
      // time types keep the fraction.
      c.f64[row] = type == FieldType::Date ? std::trunc(v) : v;
      c.setNull(row, false);
      return;
    }
    f->storeCell(row, QVariant(text.toString()));
    return;
  }
  c.setText(row, text);
}

void DataSet::storeBytes(std::size_t row, Field* f, const char* data, qsizetype size)
{
  dataChanged();
  // QByteArray copies the buffer, so the caller may reuse it after the call.
  f->storeCell(row, QVariant(QByteArray(data, size)));
}

void DataSet::storeNull(std::size_t row, Field* f)
{
  dataChanged();
  f->col_.setNull(row, true);
}

// Takes in the rows loaded since the last call, from ordered_ up to physical_, so it can be called
// again after a further batch. Calculating comes before sorting and filtering, and the notice goes
// out when the view is complete.
void DataSet::finishLoad()
{
  // The cursor is remembered as a physical row, because its index in the view changes with the
  // sort and the rebuild.
  const std::size_t keep = cursorRow();
  hasCalc_ = std::any_of(fields_.begin(), fields_.end(), [](const auto& f) { return f->kind != FieldKind::Data; });
  order_.reserve(order_.size() + (physical_ - ordered_));
  for (std::size_t r = ordered_; r < physical_; ++r)
    if (!isDead(r)) {
      order_.push_back(std::uint32_t(r));
      // Done before sortOrder() and rebuildView(), which may need the calculated values.
      calcRow(r);
    }
  ordered_ = physical_;
  sortOrder();
  rebuildView(keep);
  squeeze();
  notify(DataEvent::DataSetChange);
}

void DataSet::squeeze()
{
  releaseWalkWindow();
  for (auto& f : fields_)
    f->col_.squeeze();
  dead_.shrink_to_fit();
  order_.shrink_to_fit();
  view_.shrink_to_fit();
}

// Fills the fields of one row that are not plain data. Lookups are fetched in field order and
// onCalcFields runs after them, so the handler can use their results. Values are read through
// ReadRow and the cursor stays where it is.
void DataSet::calcRow(std::size_t row)
{
  if (!hasCalc_)
    return;
  ReadRow rr(this, row);
  // Put back to its former value, not to false, because one calculation may run inside another;
  // the catch block does the same when a handler throws.
  const bool was = inCalc_;
  inCalc_ = true;
  try {
    for (auto& f : fields_) {
      if (f->kind == FieldKind::Data)
        continue;
      // A lookup whose data set is missing or closed stays Null, and so does a calculated field
      // the handler does not write. No value from an earlier calculation survives.
      f->col_.setNull(row, true);
      if (f->kind == FieldKind::Lookup && f->lookupDataSet && f->lookupDataSet->active()) {
        const Field::LookupFields& l = f->lookupFields();
        QVariantList keys;
        keys.reserve(qsizetype(l.keys.size()));
        for (Field* k : l.keys)
          keys << k->value();
        f->storeCell(row, f->lookupDataSet->lookupFields(l.lookupKeys, keys, l.results));
      }
    }
    if (events.onCalcFields)
      events.onCalcFields(*this);
  } catch (...) {
    inCalc_ = was;
    throw;
  }
  inCalc_ = was;
}

void DataSet::calcAll()
{
  // Goes over the order, not the view, so rows hidden by the filter are calculated too.
  for (std::size_t i = 0; i < order_.size(); ++i)
    calcRow(order_[i]);
}

// Counts reserved capacity, not just used space: dead_ holds one bit per row, hence the division
// by 8, and a viewPos_ entry counts as 4 bytes.
std::size_t DataSet::storeBytes() const
{
  std::size_t n = dead_.capacity() / 8 + order_.capacityBytes() + view_.capacityBytes() + viewPos_.capacity() * 4;
  for (const auto& f : fields_)
    n += f->col_.bytesUsed();
  return n;
}

// ---- open / close ---------------------------------------------------------

void DataSet::requireActive() const
{
  if (!active())
    throw EQorException(QStringLiteral("Таблицата \"%1\" не е отворена.").arg(name));
}

// Opens in a fixed order: beforeOpen, empty rows, Browse, loading, the first row, afterOpen, then
// the notice. The set is active while doOpen() runs. If loading throws, the set is Inactive and
// empty again before the exception goes on. An open set is left as it is.
void DataSet::open()
{
  if (active())
    return;
  if (events.beforeOpen)
    events.beforeOpen(*this);
  resetRows();
  enterState(DataSetState::Browse);
  try {
    doOpen();
    finishLoad();
  } catch (...) {
    enterState(DataSetState::Inactive);
    resetRows();
    throw;
  }
  first();
  if (events.afterOpen)
    events.afterOpen(*this);
  notify(DataEvent::StateChange);
}

void DataSet::close()
{
  if (!active())
    return;
  if (events.beforeClose)
    events.beforeClose(*this);
  // beforeClose still finds the rows; from here on the set counts as closed, and afterClose and
  // the notices come when the rows are gone.
  enterState(DataSetState::Inactive);
  doClose();
  resetRows();
  releaseWalkWindow();
  if (events.afterClose)
    events.afterClose(*this);
  notify(DataEvent::DataSetChange);
  notify(DataEvent::StateChange);
}

void DataSet::emptyTable()
{
  if (!active())
    return;
  // An open edit has to end first, because its row and backup disappear with the rest. The set
  // itself stays open, and writeDelete() is not called for the rows.
  if (state_ != DataSetState::Browse)
    cancel();
  resetRows();
  notify(DataEvent::DataSetChange);
}

// ---- cursor -------------------------------------------------------------------

void DataSet::scrollTo(int index)
{
  // beforeScroll sees the old cursor and afterScroll the new one. Both run even when the index
  // stays the same; only the Scroll notice needs a real move.
  if (events.beforeScroll)
    events.beforeScroll(*this);
  const int old = cur_;
  cur_ = index;
  // Both end flags are cleared here, so first(), last() and moveBy() must set theirs after this
  // call.
  bof_ = eof_ = false;
  if (events.afterScroll)
    events.afterScroll(*this);
  if (old != cur_)
    notify(DataEvent::Scroll);
}

void DataSet::first()
{
  requireActive();
  checkBrowseMode();
  if (visible().empty()) {
    bof_ = eof_ = true;
    return;
  }
  scrollTo(0);
  bof_ = true;
}

void DataSet::last()
{
  requireActive();
  checkBrowseMode();
  if (visible().empty()) {
    bof_ = eof_ = true;
    return;
  }
  scrollTo(int(visible().size()) - 1);
  eof_ = true;
}

void DataSet::next() { moveBy(1); }
void DataSet::prior() { moveBy(-1); }

// Returns how far the cursor really went. An end flag is set only when the move was cut short:
// with 5 rows and the cursor at index 3, next() moves to 4 without eof_, and a further next()
// moves by 0 and sets it. A loop until eof thus sees the last row.
int DataSet::moveBy(int distance)
{
  requireActive();
  checkBrowseMode();
  if (visible().empty()) {
    bof_ = eof_ = true;
    return 0;
  }
  const int n = int(visible().size());
  const int target = std::clamp(cur_ + distance, 0, n - 1);
  // Taken before scrollTo(), which overwrites cur_.
  const int moved = target - cur_;
  scrollTo(target);
  if (distance == 1 || distance == -1)
    fetchAheadOfWalk(target, distance);
  if (distance > 0 && moved < distance) {
    eof_ = true;
    releaseWalkWindow(); // the walk is through
  }
  if (distance < 0 && moved > distance) {
    bof_ = true;
    releaseWalkWindow();
  }
  return moved;
}

void DataSet::setRecNo(int recNo)
{
  requireActive();
  checkBrowseMode();
  if (visible().empty())
    return;
  // recNo counts from 1 and is clamped: in 10 rows 0 goes to the first row and 99 to the last.
  // Neither end flag is set.
  scrollTo(std::clamp(recNo, 1, int(visible().size())) - 1);
}

// ---- editing ------------------------------------------------------------------

void DataSet::requireBrowse()
{
  requireActive();
  if (readOnly)
    throw EQorException(QStringLiteral("Таблицата \"%1\" е само за четене.").arg(name));
  // Posts or cancels an open edit; an exception from the post keeps the caller from starting its
  // insert.
  checkBrowseMode();
}

// Adds a Null row to the order and the view, puts the cursor on it and enters Insert. The key
// fields of a detail are filled from the master before onNewRecord runs, so the handler finds them
// set and may replace them.
void DataSet::beginInsert(bool atEnd)
{
  requireBrowse();
  if (events.beforeInsert)
    events.beforeInsert(*this);
  const std::size_t row = appendRawRow();
  // The row enters the order right below, so a later finishLoad() must not take it in a second
  // time.
  ordered_ = physical_;
  // Without a current row there is nothing to insert before, so the row goes to the end.
  const bool end = atEnd || cur_ < 0;
  const int pos = end ? int(visible().size()) : cur_;
  if (end) {
    order_.push_back(std::uint32_t(row));
  } else {
    // Before the current row in the order too (while the view shares the
    // order, that is place pos itself).
    const std::ptrdiff_t at = order_.indexOf(visible()[std::size_t(cur_)]);
    order_.insertAt(at < 0 ? order_.size() : std::size_t(at), std::uint32_t(row));
  }
  // A shared view has the row already through order_; only a separate list needs it inserted.
  if (!viewShared_)
    view_.insertAt(std::size_t(pos), std::uint32_t(row));
  viewPosValid_ = false;
  cur_ = pos;
  bof_ = eof_ = false;
  editRow_ = row;
  enterState(DataSetState::Insert);
  // Fields are paired by position and the shorter list sets the count.
  for (std::size_t i = 0; master_ && i < detailFields_.size() && i < masterFields_.size(); ++i)
    detailFields_[i]->storeCell(row, masterFields_[i]->value());
  if (events.onNewRecord)
    events.onNewRecord(*this);
  // What the program gives a new row is no edit: a row nobody changed after
  // it is dropped by checkBrowseMode() (a close, a move), not posted.
  modified_ = false;
  notify(DataEvent::DataSetChange);
  notify(DataEvent::StateChange);
  if (events.afterInsert)
    events.afterInsert(*this);
}

void DataSet::append() { beginInsert(true); }
void DataSet::insert() { beginInsert(false); }

void DataSet::edit()
{
  requireActive();
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
    return;
  if (visible().empty()) {
    // An empty view has no row to edit, so editing begins a new one.
    insert();
    return;
  }
  if (readOnly)
    throw EQorException(QStringLiteral("Таблицата \"%1\" е само за четене.").arg(name));
  if (events.beforeEdit)
    events.beforeEdit(*this);
  // The edit is tied to the physical row, because an index in the view can shift while the row is
  // being edited.
  editRow_ = visible()[std::size_t(cur_)];
  backup_.clear();
  // One value per field in field order, calculated fields included.
  for (auto& f : fields_)
    backup_.push_back(f->cell(editRow_));
  enterState(DataSetState::Edit);
  modified_ = false;
  notify(DataEvent::StateChange);
  if (events.afterEdit)
    events.afterEdit(*this);
}

QVariant DataSet::oldValue(const Field* f) const
{
  // A row being inserted has no earlier values, so Insert gives an invalid QVariant, as Browse
  // does.
  if (state_ != DataSetState::Edit)
    return QVariant();
  for (std::size_t i = 0; i < fields_.size() && i < backup_.size(); ++i)
    if (fields_[i].get() == f)
      return backup_[i];
  return QVariant();
}

// Runs after a field's value was stored. Lookups are refreshed before onChange, so the handler
// reads results that match the new key, and the sources are told last.
void DataSet::fieldWritten(Field* f)
{
  modified_ = true;
  ++windowGeneration_;
  if (hasCalc_ && f->kind == FieldKind::Data)
    refreshLookupsOf(f);
  if (f->onChange)
    f->onChange(*f);
  notify(DataEvent::RecordChange);
}

// Fetches again the lookups that use the given field as a key, so they follow the value before the
// post. onCalcFields is not called here; calcRow() does that when the row is posted.
void DataSet::refreshLookupsOf(Field* key)
{
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
    return;
  const bool was = inCalc_;
  inCalc_ = true;
  try {
    for (auto& f : fields_) {
      if (f->kind != FieldKind::Lookup || !f->lookupDataSet || !f->lookupDataSet->active())
        continue;
      // by name first: a lookup with a key that does not resolve reports it at the post
      const QStringList names = f->keyFields.split(u';', Qt::SkipEmptyParts);
      if (std::none_of(names.begin(), names.end(), [key](const QString& n) {
            return n.trimmed().compare(key->fieldName(), Qt::CaseInsensitive) == 0;
          }))
        continue;
      const Field::LookupFields& l = f->lookupFields();
      // The name matched, but two fields can have the same name; only the field that
      // lookupFields() resolved counts as the key.
      if (std::find(l.keys.begin(), l.keys.end(), key) == l.keys.end())
        continue;
      QVariantList keys;
      keys.reserve(qsizetype(l.keys.size()));
      for (Field* k : l.keys)
        keys << k->value();
      f->storeCell(editRow_, f->lookupDataSet->lookupFields(l.lookupKeys, keys, l.results));
    }
  } catch (...) {
    inCalc_ = was;
    throw;
  }
  inCalc_ = was;
}

// Lets the edits write the text they still hold, which is how DataFieldLink::onUpdateData gets
// called. While controls are disabled nothing is asked for, so such text is not collected.
void DataSet::updateRecord()
{
  if ((state_ != DataSetState::Edit && state_ != DataSetState::Insert) || disableCount_ > 0)
    return;
  for (DataSource* s : std::vector<DataSource*>(sources_))
    s->deliver(DataEvent::UpdateRecord);
}

// Writes the edited row and returns to Browse. The state, the backup and modified_ change only
// after writeInsert() or writeUpdate() came back, so a failed write leaves the row in edit with
// its values. After that the row is calculated again, given its place in the sort and the view,
// and announced.
void DataSet::post()
{
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
    return;
  updateRecord();
  // An edit that writes its text may itself have posted or cancelled the row.
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
    return;
  if (events.beforePost)
    events.beforePost(*this);
  if (state_ == DataSetState::Insert)
    writeInsert();
  else
    writeUpdate();
  const std::size_t row = editRow_;
  // Taken before placeAfterPost() moves the row; the view is searched only when the cursor stands
  // elsewhere.
  const int from = cursorRow() == row ? cur_ : viewIndexOf(row);
  enterState(DataSetState::Browse);
  modified_ = false;
  backup_.clear();
  calcRow(row);
  placeAfterPost(row);
  {
    // The observers of the notice learn where the row went (a grid moves
    // its row and keeps its open cell); the place is gone with the notice.
    struct Told {
      PostedRow& posted;
      ~Told() { posted = {}; }
    } told{postedRow_};
    // A new place of -1 tells that the cursor is no longer on the row, as when the row stopped
    // passing the filter.
    postedRow_ = {from, cursorRow() == row ? cur_ : -1};
    postedVersion_ = dataVersion_ + 1; // the version notify() moves on to before it tells
    notify(DataEvent::DataSetChange);
  }
  notify(DataEvent::StateChange);
  if (events.afterPost)
    events.afterPost(*this);
}

// Gives the view its own copy of the order. Call it before the view loses a row that the order
// keeps, or the row would vanish from both.
void DataSet::unshareView()
{
  if (!viewShared_)
    return;
  view_ = order_;
  viewShared_ = false;
}

void DataSet::removeRowFromView(std::size_t row)
{
  unshareView(); // the row stays in the order
  const std::ptrdiff_t idx = view_.indexOf(std::uint32_t(row));
  if (idx < 0)
    return;
  view_.eraseAt(std::size_t(idx));
  viewRowRemoved(int(idx));
}

// Takes a row out of both lists. With a shared view one erase does it and the index serves for the
// cursor as well; separate lists are searched one by one, since the row can stand at a different
// place in each.
void DataSet::dropRow(std::size_t row)
{
  const std::ptrdiff_t at = order_.indexOf(std::uint32_t(row));
  if (!viewShared_) {
    if (at >= 0)
      order_.eraseAt(std::size_t(at));
    removeRowFromView(row);
    return;
  }
  if (at < 0)
    return;
  order_.eraseAt(std::size_t(at));
  viewRowRemoved(int(at));
}

// Call it after the erase, with the old index of the row. A cursor behind it moves back by one and
// so stays on its row; a cursor on it lands on the row that followed, or on the new last one. With
// 5 rows, cur_ 3 and idx 1 give 2, while cur_ and idx both 4 give 3.
void DataSet::viewRowRemoved(int idx)
{
  viewPosValid_ = false;
  const int n = int(visible().size());
  if (n == 0) {
    cur_ = -1;
    bof_ = eof_ = true;
  } else if (cur_ > idx || cur_ >= n) {
    cur_ = std::min(cur_ > idx ? cur_ - 1 : cur_, n - 1);
  }
}

void DataSet::placeAfterPost(std::size_t row)
{
  // The place a stable sort of the rows gives the posted row, the others
  // being in order already: where it stands while it still fits there (its
  // keys unchanged, or equal to a neighbour's); else after the rows it does
  // not come before on the side it came from, or before the rows that do
  // not come before it. Among equal keys it keeps its place relative to
  // them: a row whose keys did not change stays under the cursor.
  auto place = [this](RowList& rows, std::uint32_t r) {
    const std::ptrdiff_t found = rows.indexOf(r);
    const std::size_t from = found < 0 ? rows.size() : std::size_t(found);
    if (found >= 0)
      rows.eraseAt(from);
    // Keys 10, 20, 30, 40 with 20 changed to 35: the row is taken out at 1, leaving 10, 30, 40. 30
    // is less than 35, so the search starts at index 2, finds 40 not less, and inserts there: 10,
    // 30, 35, 40.
    std::size_t lo = 0, hi = rows.size();
    if (from > 0 && rowLess(r, rows[from - 1])) {
      // The row at from - 1 is known to come after r, so that index is already a valid answer and
      // the search needs to look only below it.
      hi = from - 1; // before its old place: after the last row not after it
      while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (rowLess(r, rows[mid]))
          hi = mid;
        else
          lo = mid + 1;
      }
    } else if (from < rows.size() && rowLess(rows[from], r)) {
      lo = from + 1; // past its old place: before the first row not before it
      while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (rowLess(rows[mid], r))
          lo = mid + 1;
        else
          hi = mid;
      }
    } else {
      lo = from;
    }
    rows.insertAt(lo, r);
    return lo;
  };
  std::size_t placed = 0;
  if (!sortKeys_.empty()) {
    placed = place(order_, std::uint32_t(row));
    order_.settle(); // a row posted back into its place keeps a run a run
  }
  // The row leaves the view but keeps its place in the order, so a later rebuild of the view can
  // show it again.
  if ((filtered_ || master_) && !passes(row)) {
    removeRowFromView(row);
    return;
  }
  if (!sortKeys_.empty()) {
    // A shared view was placed together with the order and placed holds its index already; a
    // separate view needs a search of its own. The cursor then follows the row.
    if (!viewShared_)
      placed = place(view_, std::uint32_t(row));
    cur_ = int(placed);
    viewPosValid_ = false;
  }
}

void DataSet::cancel()
{
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
    return;
  if (events.beforeCancel)
    events.beforeCancel(*this);
  const std::size_t row = editRow_;
  if (state_ == DataSetState::Insert) {
    // The physical row stays in the columns, because removing it would shift the row numbers kept
    // in the order and the view.
    markDead(row);
    for (auto& f : fields_)
      f->col_.setNull(row, true);
    dropRow(row);
  } else {
    // The backup is paired with the fields by position, which holds because fields cannot move or
    // be removed during an edit.
    for (std::size_t i = 0; i < fields_.size() && i < backup_.size(); ++i)
      fields_[i]->storeCell(row, backup_[i]);
  }
  enterState(DataSetState::Browse);
  modified_ = false;
  backup_.clear();
  notify(DataEvent::DataSetChange);
  notify(DataEvent::StateChange);
  if (events.afterCancel)
    events.afterCancel(*this);
}

void DataSet::deleteRecord()
{
  requireActive();
  // A row still being inserted has not been written, so deleting it is just a cancel: no
  // writeDelete() and no delete events.
  if (state_ == DataSetState::Insert) {
    cancel();
    return;
  }
  // Restores the backup, so writeDelete() works with the row as it was before the edit.
  if (state_ == DataSetState::Edit)
    cancel();
  if (readOnly)
    throw EQorException(QStringLiteral("Таблицата \"%1\" е само за четене.").arg(name));
  if (visible().empty())
    throw EQorException(QStringLiteral("Няма запис за изтриване."));
  if (events.beforeDelete)
    events.beforeDelete(*this);
  // Comes before the row is touched, so if it throws the row is still whole and in place.
  writeDelete();
  const std::size_t row = visible()[std::size_t(cur_)];
  markDead(row);
  for (auto& f : fields_)
    f->col_.setNull(row, true);
  dropRow(row);
  notify(DataEvent::DataSetChange);
  if (events.afterDelete)
    events.afterDelete(*this);
}

// Deletes the bookmarked rows and returns how many went. With an afterDelete handler each row goes
// through deleteRecord(), so the handler finds it already gone. Otherwise rows are only marked in
// the loop and dropDeadRows() takes them out in one pass, with a single DataSetChange instead of
// one per row.
int DataSet::deleteRecords(const std::vector<Bookmark>& rows)
{
  requireActive();
  if (state_ == DataSetState::Insert || state_ == DataSetState::Edit)
    cancel();
  if (readOnly)
    throw EQorException(QStringLiteral("Таблицата \"%1\" е само за четене.").arg(name));
  int deleted = 0;
  if (events.afterDelete) {
    for (const Bookmark& b : rows)
      if (gotoBookmark(b)) {
        deleteRecord();
        ++deleted;
      }
    return deleted;
  }
  int lastIndex = -1;
  try {
    for (const Bookmark& b : rows) {
      if (!bookmarkValid(b))
        continue;
      // Indexes hold steady through the loop, because the marked rows leave the lists only after
      // it.
      const int idx = viewIndexOf(b.row_);
      if (idx < 0)
        continue;
      scrollTo(idx);
      if (events.beforeDelete)
        events.beforeDelete(*this);
      writeDelete();
      markDead(b.row_);
      for (auto& f : fields_)
        f->col_.setNull(b.row_, true);
      ++deleted;
      lastIndex = idx;
    }
  } catch (...) {
    // Rows deleted before the failure stay deleted and must leave the lists now, before the
    // exception goes on.
    dropDeadRows(lastIndex);
    throw;
  }
  dropDeadRows(lastIndex);
  return deleted;
}

// Removes the marked rows from the lists and places the cursor. lastIndex is the view index of the
// row deleted last; -1 means that none was deleted, and then nothing changes and no notice is
// sent.
void DataSet::dropDeadRows(int lastIndex)
{
  if (lastIndex < 0)
    return;
  auto dead = [this](std::uint32_t r) { return isDead(r); };
  // A separate order is purged here and the view below; with a shared view the loop below compacts
  // order_ itself.
  if (!viewShared_)
    order_.eraseIf(dead);
  RowList& view = viewShared_ ? order_ : view_;
  std::vector<std::uint32_t>& rows = view.array();
  std::size_t out = 0;
  int cur = -1;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The count of rows kept so far is the place where the next surviving row lands. With 6 rows,
    // 1 and 3 dead and lastIndex 3, rows 0 and 2 are kept before it, so the cursor goes to 2,
    // where the old row 4 now stands.
    if (int(i) == lastIndex)
      cur = int(out);
    if (!dead(rows[i]))
      rows[out++] = rows[i];
  }
  rows.resize(out);
  view.settle();
  viewPosValid_ = false;
  if (view.empty()) {
    cur_ = -1;
    bof_ = eof_ = true;
  } else {
    // When no row survives after the deleted one, the index is one past the end and is pulled back
    // to the last row.
    cur_ = std::min(std::max(cur, 0), int(view.size()) - 1);
    bof_ = eof_ = false;
  }
  notify(DataEvent::DataSetChange);
}

void DataSet::checkBrowseMode()
{
  // A control's pending text makes the row modified before the choice
  // between post and cancel.
  updateRecord();
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
    // An unmodified insert is cancelled, so a row nobody filled in is not written. An exception
    // from post() passes on and stops the move that led here.
    if (modified_)
      post();
    else
      cancel();
  }
}

// ---- reading rows without moving --------------------------------------------------

QVariant DataSet::valueAt(int recIndex, const Field* f) const
{
  if (recIndex < 0 || recIndex >= int(visible().size()) || !f)
    return QVariant();
  return f->cell(visible()[std::size_t(recIndex)]);
}

double DataSet::dayNumberAt(int recIndex, const Field* f) const
{
  // 0 is also a valid day number, so the result does not tell a Null, a bad index or a field of
  // another type from that day.
  if (recIndex < 0 || recIndex >= int(visible().size()) || !f || !isDateTimeType(f->dataType()))
    return 0;
  const std::size_t r = visible()[std::size_t(recIndex)];
  return f->col_.kind == Field::Column::Kind::F64 && !f->col_.isNull(r) ? f->col_.f64[r] : 0;
}

// Copies the cell without a QVariant where it can, between the same before and after steps as an
// ordinary write. Calculated or range-checked fields go through setValue(), and so does a bad
// index, which passes an invalid QVariant.
void DataSet::setFieldFrom(Field* f, const DataSet& source, int recIndex, const Field* s)
{
  if (!s || f->kind != FieldKind::Data || f->rangeChecked() || recIndex < 0 || recIndex >= int(source.visible().size())) {
    f->setValue(source.valueAt(recIndex, s));
    return;
  }
  f->beforeWrite();
  storeValueFrom(currentRow(), f, source, recIndex, s);
  f->afterWrite();
}

QString DataSet::displayTextAt(int recIndex, const Field* f) const
{
  if (recIndex < 0 || recIndex >= int(visible().size()) || !f)
    return QString();
  // displayText() takes no row, so the row to read is set for the lifetime of this object.
  ReadRow rr(this, visible()[std::size_t(recIndex)]);
  return f->displayText();
}

// Calls holds() once per visible row with that row set for reading, and returns the matching view
// indexes from 0 up. The row count is taken once before the loop, so holds() must not add or
// remove rows. An open edit is posted or cancelled first.
std::vector<int> DataSet::visibleRowsWhere(const std::function<bool()>& holds)
{
  requireActive();
  checkBrowseMode();
  std::vector<int> rows;
  const std::size_t n = visible().size();
  rows.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const ReadRow read(this, visible()[i]);
    if (holds())
      rows.push_back(int(i));
  }
  return rows;
}

// ---- controls and notifications ------------------------------------------------------

void DataSet::disableControls() { ++disableCount_; }

// Calls nest: after two disableControls() only the second enable sends what was held back. Many
// notices become one, and a pending change covers a pending scroll. A call without a matching
// disable does nothing.
void DataSet::enableControls()
{
  if (disableCount_ == 0)
    return;
  if (--disableCount_ > 0)
    return;
  // The flags are cleared before the notice, because a handler may disable the controls again and
  // collect new ones.
  const bool change = pendingChange_, scroll = pendingScroll_;
  pendingChange_ = pendingScroll_ = false;
  if (change)
    notify(DataEvent::DataSetChange);
  else if (scroll)
    notify(DataEvent::Scroll);
}

// Moves the data version on, then tells the details, then the sources. Details are told even while
// controls are disabled, since their rows depend on the master's current row; a RecordChange or
// StateChange does not concern them.
void DataSet::notify(DataEvent event)
{
  // A scroll changes no value: the walk's window stays.
  if (event == DataEvent::Scroll)
    ++dataVersion_;
  else
    dataChanged();
  // The lists are copied (a handler may change them); a walk with no
  // details and no sources copies nothing.
  if ((event == DataEvent::Scroll || event == DataEvent::DataSetChange) && !details_.empty())
    for (DataSet* d : std::vector<DataSet*>(details_))
      d->masterChanged();
  // Only the sort of notice is remembered: a held RecordChange or StateChange comes out of
  // enableControls() as a DataSetChange.
  if (disableCount_ > 0) {
    (event == DataEvent::Scroll ? pendingScroll_ : pendingChange_) = true;
    return;
  }
  if (!sources_.empty())
    for (DataSource* s : std::vector<DataSource*>(sources_))
      s->deliver(event);
}
