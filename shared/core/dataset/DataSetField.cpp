#include "DataSetField.h"

#include "DataSet.h"
#include "DataSetFormat.h"

#include <array>
#include <charconv>
#include <cmath>

#include <malloc.h>
#include <sys/mman.h>

namespace Internal::DataSetField {

// A plain decimal text ("-12.50", "7"): its value read without going through
// the locale's number parser, which costs the bulk of a file's import; the
// result is the same correctly rounded double. False for any other text.
bool plainDecimal(QStringView t, double* v)
{
  std::array<char, 40> buf;
  if (t.isEmpty() || t.size() > qsizetype(buf.size()))
    return false;
  qsizetype i = 0, digits = 0, point = -1;
  for (const QChar c : t) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
      ++digits;
    else if (u == '.' && point < 0 && digits > 0)
      point = i;
    else if (!(u == '-' && i == 0))
      return false;
    buf[std::size_t(i++)] = char(u);
  }
  if (digits == 0 || point == i - 1)
    return false;
  const auto r = std::from_chars(buf.data(), buf.data() + i, *v);
  return r.ec == std::errc() && r.ptr == buf.data() + i && std::isfinite(*v);
}

struct TypeInfo {
  const char* name;
  int number;
};

// Stable names and numbers (the numbering of the old platform's type list).
constexpr std::array<TypeInfo, 18> kTypes{{
    {"TStringField", 1},   {"TWideStringField", 24}, {"TSmallintField", 2}, {"TWordField", 4},
    {"TIntegerField", 3},  {"TLargeintField", 25},   {"TAutoIncField", 14}, {"TBooleanField", 5},
    {"TFloatField", 6},    {"TCurrencyField", 7},    {"TBCDField", 8},      {"TDateField", 9},
    {"TTimeField", 10},    {"TDateTimeField", 11},   {"TBlobField", 15},    {"TGraphicField", 17},
    {"TMemoField", 16},    {"TWideMemoField", 38},
}};

const QDate kDayZero(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

// Reads an unsigned number of 1..maxDigits digits at p; false when there is none.
bool readNumber(QStringView t, qsizetype& p, int maxDigits, int* out)
{
  int v = 0, n = 0;
  while (p < t.size() && n < maxDigits && t[p] >= u'0' && t[p] <= u'9') {
    v = v * 10 + (t[p].unicode() - u'0');
    ++p;
    ++n;
  }
  *out = v;
  return n > 0;
}

// "H:mm[:ss[.zzz]]" from p to the end.
bool readTime(QStringView t, qsizetype p, int* ms)
{
  int h = 0, m = 0, sec = 0, z = 0;
  if (!readNumber(t, p, 2, &h) || p >= t.size() || t[p] != u':' || !readNumber(t, ++p, 2, &m))
    return false;
  if (p < t.size() && t[p] == u':') {
    if (!readNumber(t, ++p, 2, &sec))
      return false;
    if (p < t.size() && t[p] == u'.') {
      const qsizetype start = ++p;
      if (!readNumber(t, p, 3, &z))
        return false;
      for (qsizetype k = p - start; k < 3; ++k)
        z *= 10;
    }
  }
  if (p != t.size() || h > 23 || m > 59 || sec > 59)
    return false;
  *ms = ((h * 60 + m) * 60 + sec) * 1000 + z;
  return true;
}

// Dates "d.M.yyyy" and "yyyy-MM-dd", optionally followed by a time after a
// space or "T"; a time alone for time and date-time types.
bool parseDateTime(QStringView text, FieldType type, double* out)
{
  const QStringView t = text.trimmed();
  int ms = 0;
  if (type != FieldType::Date && readTime(t, 0, &ms)) {
    *out = ms / kMsPerDay;
    return true;
  }
  qsizetype p = 0;
  int a = 0, b = 0, c = 0;
  QDate date;
  if (!readNumber(t, p, 4, &a) || p >= t.size())
    return false;
  if (t[p] == u'.') {
    if (!readNumber(t, ++p, 2, &b) || p >= t.size() || t[p] != u'.' || !readNumber(t, ++p, 4, &c))
      return false;
    date = QDate(c, b, a);
  } else if (t[p] == u'-') {
    if (!readNumber(t, ++p, 2, &b) || p >= t.size() || t[p] != u'-' || !readNumber(t, ++p, 2, &c))
      return false;
    date = QDate(a, b, c);
  } else {
    return false;
  }
  if (!date.isValid())
    return false;
  if (p < t.size()) {
    if ((t[p] != u' ' && t[p] != u'T') || !readTime(t, p + 1, &ms))
      return false;
  }
  if (type == FieldType::Time && p == t.size())
    return false;
  const double days = double(kDayZero.daysTo(date));
  const double frac = ms / kMsPerDay;
  *out = type == FieldType::Time ? frac : (days < 0 ? days - frac : days + frac);
  return true;
}

bool parseDateTime(const QString& text, FieldType type, double* out)
{
  return parseDateTime(QStringView(text), type, out);
}

void splitDayNumber(double dayNumber, QDate* date, QTime* time)
{
  double whole = std::trunc(dayNumber);
  qint64 ms = qint64(std::llround(std::fabs(dayNumber - whole) * kMsPerDay));
  if (ms >= qint64(kMsPerDay)) { // a fraction that rounds up to a whole day
    ms -= qint64(kMsPerDay);
    whole += 1;
  }
  if (date)
    *date = kDayZero.addDays(qint64(whole));
  if (time)
    *time = QTime::fromMSecsSinceStartOfDay(int(ms));
}

double dayNumberOfDate(QDate date) { return double(kDayZero.daysTo(date)); }

} // namespace Internal::DataSetField

using namespace Qt::Literals::StringLiterals;

QString fieldTypeName(FieldType type)
{
  return QString::fromLatin1(Internal::DataSetField::kTypes[std::size_t(type)].name);
}

int fieldTypeNumber(FieldType type) { return Internal::DataSetField::kTypes[std::size_t(type)].number; }

bool fieldTypeFromNumber(int number, FieldType* type)
{
  for (std::size_t i = 0; i < Internal::DataSetField::kTypes.size(); ++i)
    if (Internal::DataSetField::kTypes[i].number == number) {
      *type = FieldType(i);
      return true;
    }
  return false;
}

bool isIntegerType(FieldType t)
{
  return t == FieldType::SmallInt || t == FieldType::Word || t == FieldType::Integer ||
         t == FieldType::LargeInt || t == FieldType::AutoInc;
}
bool isNumericType(FieldType t)
{
  return isIntegerType(t) || t == FieldType::Float || t == FieldType::Currency || t == FieldType::BCD;
}
bool isDateTimeType(FieldType t)
{
  return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime;
}
bool isStringType(FieldType t)
{
  return t == FieldType::String || t == FieldType::WideString || t == FieldType::Memo ||
         t == FieldType::WideMemo;
}
bool isBlobType(FieldType t) { return t == FieldType::Blob || t == FieldType::Graphic; }

double DayNumberFromDateTime(const QDateTime& value)
{
  if (!value.isValid())
    return 0;
  const double days = double(Internal::DataSetField::kDayZero.daysTo(value.date()));
  const double frac = value.time().msecsSinceStartOfDay() / Internal::DataSetField::kMsPerDay;
  return days < 0 ? days - frac : days + frac;
}

QDateTime DateTimeFromDayNumber(double dayNumber)
{
  QDate date;
  QTime time;
  Internal::DataSetField::splitDayNumber(dayNumber, &date, &time);
  QDateTime dt(date, time);
  // A wall-clock time the local clock skips (a spring-forward gap) has no
  // local date-time: the time that far after midnight is given instead.
  if (!dt.isValid() && date.isValid())
    dt = QDateTime(date, QTime(0, 0)).addMSecs(time.msecsSinceStartOfDay());
  return dt;
}

// ---- FieldColumn ----------------------------------------------------------

namespace Internal::DataSetStore {

void AdviseLargeBlock(void* block, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
  // Only whole huge pages inside the block: the advice never reaches memory
  // of other allocations.
  const auto begin = (reinterpret_cast<std::uintptr_t>(block) + kLargeBlock - 1) & ~(kLargeBlock - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kLargeBlock - 1);
  if (end > begin)
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  Q_UNUSED(block);
  Q_UNUSED(bytes);
#endif
}

// Result tables are made and dropped again and again (every report step,
// grouping, sort and filter builds new columns): memory freed by one is kept
// in the process for the next instead of being handed back to the system and
// faulted in afresh, page by page. A table of a million rows and some thirty
// columns with its source takes about 400 MB: up to 512 MB stay.
struct KeepFreedMemory {
  KeepFreedMemory()
  {
#ifdef M_TRIM_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
#endif
  }
};
const KeepFreedMemory keepFreedMemory;

void FieldColumn::reset(FieldType type)
{
  *this = FieldColumn();
  switch (type) {
  case FieldType::SmallInt: case FieldType::Word: case FieldType::Integer: case FieldType::AutoInc:
    kind = Kind::I32; break;
  case FieldType::LargeInt: kind = Kind::I64; break;
  case FieldType::Boolean: kind = Kind::U8; break;
  case FieldType::Float: case FieldType::Currency: case FieldType::BCD: case FieldType::Date:
  case FieldType::Time: case FieldType::DateTime:
    kind = Kind::F64; break;
  case FieldType::Blob: case FieldType::Graphic: kind = Kind::Bytes; break;
  default: kind = Kind::Str; break;
  }
}

void FieldColumn::clearRows()
{
  const Kind k = kind;
  *this = FieldColumn();
  kind = k;
}

std::size_t FieldColumn::rows() const
{
  switch (kind) {
  case Kind::I32: return i32.size();
  case Kind::I64: return i64.size();
  case Kind::U8: return u8.size();
  case Kind::F64: return f64.size();
  case Kind::Str: return str.size();
  case Kind::Bytes: return bytes.size();
  }
  return 0;
}

void FieldColumn::appendNullRow()
{
  const std::size_t n = rows();
  if ((n & 63) == 0)
    nulls.push_back(0);
  nulls.back() |= (std::uint64_t(1) << (n & 63));
  switch (kind) {
  case Kind::I32: i32.push_back(0); break;
  case Kind::I64: i64.push_back(0); break;
  case Kind::U8: u8.push_back(0); break;
  case Kind::F64: f64.push_back(0); break;
  case Kind::Str: str.push_back({}); break;
  case Kind::Bytes: bytes.emplace_back(); break;
  }
}

void FieldColumn::appendNullRows(std::size_t count)
{
  if (count == 0)
    return;
  const std::size_t n = rows(), total = n + count;
  // The bits of rows n .. total - 1; bits above the last row stay clear, as
  // appendNullRow leaves them.
  if ((n & 63) != 0)
    nulls.back() |= ~std::uint64_t(0) << (n & 63);
  const std::size_t words = (total + 63) / 64;
  if (words > nulls.size()) {
    const std::size_t from = nulls.size();
    nulls.appendZeros(words - from);
    std::memset(static_cast<void*>(nulls.begin() + from), 0xFF, (words - from) * sizeof(std::uint64_t));
  }
  if ((total & 63) != 0)
    nulls.back() &= ~(~std::uint64_t(0) << (total & 63));
  switch (kind) {
  case Kind::I32: i32.appendZeros(count); break;
  case Kind::I64: i64.appendZeros(count); break;
  case Kind::U8: u8.appendZeros(count); break;
  case Kind::F64: f64.appendZeros(count); break;
  case Kind::Str: str.appendZeros(count); break;
  case Kind::Bytes: bytes.resize(bytes.size() + count); break;
  }
}

void FieldColumn::reserve(std::size_t rows)
{
  nulls.reserve((rows + 63) / 64);
  switch (kind) {
  case Kind::I32: i32.reserve(rows); break;
  case Kind::I64: i64.reserve(rows); break;
  case Kind::U8: u8.reserve(rows); break;
  case Kind::F64: f64.reserve(rows); break;
  case Kind::Str: str.reserve(rows); break;
  case Kind::Bytes: bytes.reserve(rows); break;
  }
}

void FieldColumn::setNull(std::size_t row, bool null)
{
  const std::uint64_t bit = std::uint64_t(1) << (row & 63);
  if (null) {
    nulls[row >> 6] |= bit;
    if (kind == Kind::Str) {
      wasted += str[row].length;
      str[row] = {};
    } else if (kind == Kind::Bytes) {
      bytes[row] = QByteArray();
    }
  } else {
    nulls[row >> 6] &= ~bit;
  }
}

FieldColumn::StrRef FieldColumn::placeText(QStringView value)
{
  const std::size_t n = std::size_t(value.size());
  if (n == 0)
    return {};
  if (blocks.empty() || blocks.back().size() + n > kBlock) {
    if (blocks.size() >= 0xFFFF)
      throw EQorException(QStringLiteral("Текстовете на полето надхвърлят допустимия обем."));
    blocks.emplace_back();
    blocks.back().reserve(std::max(n, kBlock));
  }
  std::vector<char16_t>& b = blocks.back();
  const StrRef r{std::uint32_t((blocks.size() - 1) << 16 | b.size()), std::uint32_t(n)};
  b.insert(b.end(), value.utf16(), value.utf16() + n);
  if (n >= kBlock) {
    // A long text fills its block; the next text starts a new one.
    blocks.emplace_back();
    blocks.back().reserve(kBlock);
  }
  return r;
}

void FieldColumn::compactText(std::size_t skipRow)
{
  std::vector<std::vector<char16_t>> old;
  old.swap(blocks);
  for (std::size_t i = 0; i < str.size(); ++i) {
    StrRef& o = str[i];
    if (i == skipRow || o.length == 0) {
      o = {};
      continue;
    }
    o = placeText(QStringView(old[o.offset >> 16].data() + (o.offset & 0xFFFF), qsizetype(o.length)));
  }
  wasted = 0;
}

void FieldColumn::setText(std::size_t row, QStringView value)
{
  wasted += str[row].length;
  if (wasted > kBlock) {
    std::size_t total = 0;
    for (const auto& b : blocks)
      total += b.size();
    if (wasted * 2 > total)
      compactText(row);
  }
  str[row] = placeText(value);
  setNull(row, false);
}

void FieldColumn::squeeze()
{
  nulls.shrink_to_fit();
  i32.shrink_to_fit();
  i64.shrink_to_fit();
  u8.shrink_to_fit();
  f64.shrink_to_fit();
  str.shrink_to_fit();
  if (!blocks.empty())
    blocks.back().shrink_to_fit();
  bytes.shrink_to_fit();
}

std::size_t FieldColumn::bytesUsed() const
{
  std::size_t n = nulls.capacity() * 8 + i32.capacity() * 4 + i64.capacity() * 8 + u8.capacity() +
                  f64.capacity() * 8 + str.capacity() * sizeof(StrRef) + blocks.capacity() * sizeof(blocks[0]) +
                  bytes.capacity() * sizeof(QByteArray);
  for (const QByteArray& b : bytes)
    n += std::size_t(b.capacity());
  for (const auto& b : blocks)
    n += b.capacity() * 2;
  return n;
}

} // namespace Internal::DataSetStore

// ---- Field ------------------------------------------------------------------

Field::Field(DataSet* owner, const QString& name, FieldType type, int size)
    : owner_(owner), name_(name), type_(type), size_(size)
{
  col_.reset(type);
  if (type == FieldType::String || type == FieldType::WideString) {
    sizeLimited_ = size_ > 0;
    if (size_ <= 0)
      size_ = 20;
  }
  if (isNumericType(type))
    alignment = Qt::AlignRight;
  else
    alignment = Qt::AlignLeft;
}

int Field::index() const
{
  for (int i = 0; i < owner_->fieldCount(); ++i)
    if (owner_->field(i) == this)
      return i;
  return -1;
}

void Field::setIndex(int index) { owner_->moveField(this, index); }

int Field::displayWidth() const
{
  if (displayWidth_ > 0)
    return displayWidth_;
  switch (type_) {
  case FieldType::String: case FieldType::WideString: return size_;
  case FieldType::Boolean: return 5;
  case FieldType::Date: case FieldType::Time: return 10;
  case FieldType::DateTime: return 18;
  case FieldType::SmallInt: case FieldType::Word: return 6;
  case FieldType::Integer: case FieldType::AutoInc: return 11;
  case FieldType::LargeInt: return 15;
  case FieldType::Float: case FieldType::Currency: case FieldType::BCD: return 10;
  default: return 10;
  }
}

std::size_t Field::row() const { return owner_->currentRow(); }

bool Field::isNull() const
{
  const std::size_t r = row();
  return r == SIZE_MAX || col_.isNull(r);
}

QVariant Field::cell(std::size_t r) const
{
  if (r == SIZE_MAX || col_.isNull(r))
    return QVariant();
  switch (type_) {
  case FieldType::SmallInt: case FieldType::Word: case FieldType::Integer: case FieldType::AutoInc:
    return QVariant(int(col_.i32[r]));
  case FieldType::LargeInt: return QVariant(qlonglong(col_.i64[r]));
  case FieldType::Boolean: return QVariant(col_.u8[r] != 0);
  case FieldType::Float: case FieldType::Currency: case FieldType::BCD: return QVariant(col_.f64[r]);
  case FieldType::Date: {
    QDate d;
    Internal::DataSetField::splitDayNumber(col_.f64[r], &d, nullptr);
    return QVariant(d);
  }
  case FieldType::Time: {
    QTime t;
    Internal::DataSetField::splitDayNumber(col_.f64[r], nullptr, &t);
    return QVariant(t);
  }
  case FieldType::DateTime: return QVariant(DateTimeFromDayNumber(col_.f64[r]));
  case FieldType::Blob: case FieldType::Graphic: return QVariant(col_.bytes[r]);
  default: return QVariant(col_.textAt(r).toString());
  }
}

QVariant Field::value() const { return cell(row()); }

QStringView Field::asStringView() const
{
  const std::size_t r = row();
  if (r == SIZE_MAX || col_.isNull(r) || !isStringType(type_))
    return QStringView();
  return col_.textAt(r);
}

QString Field::asString() const
{
  const std::size_t r = row();
  if (r == SIZE_MAX || col_.isNull(r))
    return QString();
  switch (type_) {
  case FieldType::SmallInt: case FieldType::Word: case FieldType::Integer: case FieldType::AutoInc:
    return QString::number(col_.i32[r]);
  case FieldType::LargeInt: return QString::number(col_.i64[r]);
  case FieldType::Boolean: return col_.u8[r] ? u"True"_s : u"False"_s;
  case FieldType::Float: case FieldType::Currency: case FieldType::BCD: return QString::number(col_.f64[r], 'g', 15);
  case FieldType::Date: case FieldType::Time: case FieldType::DateTime:
    return PlainDateTimeText(type_, col_.f64[r]);
  case FieldType::Blob: case FieldType::Graphic: return QString::fromLatin1(col_.bytes[r]);
  default: return col_.textAt(r).toString();
  }
}

qint64 Field::asLargeInt() const
{
  const std::size_t r = row();
  if (r == SIZE_MAX || col_.isNull(r))
    return 0;
  switch (col_.kind) {
  case Column::Kind::I32: return col_.i32[r];
  case Column::Kind::I64: return col_.i64[r];
  case Column::Kind::U8: return col_.u8[r];
  case Column::Kind::F64: return qint64(std::llround(col_.f64[r]));
  default: {
    bool ok = false;
    const QString s = asString().trimmed();
    const qint64 v = s.toLongLong(&ok);
    if (!ok)
      convertError(s);
    return v;
  }
  }
}

int Field::asInteger() const { return int(asLargeInt()); }

double Field::asFloat() const
{
  const std::size_t r = row();
  if (r == SIZE_MAX || col_.isNull(r))
    return 0;
  switch (col_.kind) {
  case Column::Kind::I32: return col_.i32[r];
  case Column::Kind::I64: return double(col_.i64[r]);
  case Column::Kind::U8: return col_.u8[r];
  case Column::Kind::F64: return col_.f64[r];
  default: {
    bool ok = false;
    const QString s = asString().trimmed();
    const double v = s.toDouble(&ok);
    if (!ok)
      convertError(s);
    return v;
  }
  }
}

bool Field::asBoolean() const
{
  const std::size_t r = row();
  if (r == SIZE_MAX || col_.isNull(r))
    return false;
  switch (col_.kind) {
  case Column::Kind::U8: return col_.u8[r] != 0;
  case Column::Kind::I32: return col_.i32[r] != 0;
  case Column::Kind::I64: return col_.i64[r] != 0;
  case Column::Kind::F64: return col_.f64[r] != 0;
  default: {
    const QString s = asString().trimmed();
    if (s.compare(u"true"_s, Qt::CaseInsensitive) == 0 || s == u"1"_s)
      return true;
    if (s.compare(u"false"_s, Qt::CaseInsensitive) == 0 || s == u"0"_s)
      return false;
    convertError(s);
  }
  }
}

double Field::asDayNumber() const
{
  const std::size_t r = row();
  if (r == SIZE_MAX || col_.isNull(r))
    return 0;
  if (col_.kind == Column::Kind::F64)
    return col_.f64[r];
  if (col_.kind == Column::Kind::Str) {
    double v = 0;
    if (!Internal::DataSetField::parseDateTime(asString(), FieldType::DateTime, &v))
      convertError(asString());
    return v;
  }
  return asFloat();
}

QDateTime Field::asDateTime() const
{
  if (isNull())
    return QDateTime();
  return DateTimeFromDayNumber(asDayNumber());
}

QByteArray Field::asBytes() const
{
  const std::size_t r = row();
  if (r == SIZE_MAX || col_.isNull(r))
    return QByteArray();
  if (col_.kind == Column::Kind::Bytes)
    return col_.bytes[r];
  return asString().toUtf8();
}

void Field::convertError(const QString& text) const
{
  throw EConvertError(QStringLiteral("\"%1\" не е валидна стойност за поле \"%2\".").arg(text, displayLabel()));
}

void Field::beforeWrite()
{
  if ((readOnly || kind != FieldKind::Data) && !owner_->inCalc_)
    throw EQorException(QStringLiteral("Полето \"%1\" не може да се променя.").arg(displayLabel()));
  const DataSetState s = owner_->state();
  const bool calcWrite = owner_->inCalc_ && kind != FieldKind::Data;
  if (!calcWrite && s != DataSetState::Edit && s != DataSetState::Insert)
    throw EQorException(QStringLiteral("Данните не са в режим на редактиране (%1).").arg(owner_->name));
}

void Field::afterWrite()
{
  if (!owner_->inCalc_)
    owner_->fieldWritten(this);
}

void Field::storeText(std::size_t r, const QString& value)
{
  if (isStringType(type_)) {
    col_.setText(r, value);
    return;
  }
  const QString t = value.trimmed();
  if (t.isEmpty() && !isBlobType(type_)) {
    col_.setNull(r, true);
    return;
  }
  bool ok = true;
  switch (type_) {
  case FieldType::SmallInt: case FieldType::Word: case FieldType::Integer: case FieldType::AutoInc: {
    const int v = t.toInt(&ok);
    if (ok)
      col_.i32[r] = v;
    break;
  }
  case FieldType::LargeInt: {
    const qint64 v = t.toLongLong(&ok);
    if (ok)
      col_.i64[r] = v;
    break;
  }
  case FieldType::Boolean:
    if (t.compare(u"true"_s, Qt::CaseInsensitive) == 0 || t == u"1"_s)
      col_.u8[r] = 1;
    else if (t.compare(u"false"_s, Qt::CaseInsensitive) == 0 || t == u"0"_s)
      col_.u8[r] = 0;
    else
      ok = false;
    break;
  case FieldType::Float: case FieldType::Currency: case FieldType::BCD: {
    double v = 0;
    if (!Internal::DataSetField::plainDecimal(t, &v))
      v = t.toDouble(&ok);
    if (ok && std::isfinite(v))
      col_.f64[r] = v;
    else
      ok = false;
    break;
  }
  case FieldType::Date: case FieldType::Time: case FieldType::DateTime: {
    double v = 0;
    ok = Internal::DataSetField::parseDateTime(t, type_, &v);
    if (ok)
      col_.f64[r] = type_ == FieldType::Date ? std::trunc(v) : v;
    break;
  }
  case FieldType::Blob: case FieldType::Graphic: col_.bytes[r] = value.toLatin1(); break;
  default: break;
  }
  if (!ok)
    convertError(value);
  col_.setNull(r, false);
}

void Field::storeCell(std::size_t r, const QVariant& v)
{
  if (!v.isValid() || v.isNull()) {
    col_.setNull(r, true);
    return;
  }
  const int id = v.metaType().id();
  // Fast paths for what database drivers hand over most.
  if (id == QMetaType::LongLong || id == QMetaType::Int) {
    const qint64 x = id == QMetaType::Int ? *static_cast<const int*>(v.constData())
                                          : *static_cast<const qlonglong*>(v.constData());
    if (col_.kind == Column::Kind::I64 || col_.kind == Column::Kind::U8 ||
        (col_.kind == Column::Kind::I32 && x >= INT32_MIN && x <= INT32_MAX)) {
      if (col_.kind == Column::Kind::I64)
        col_.i64[r] = x;
      else if (col_.kind == Column::Kind::U8)
        col_.u8[r] = x != 0;
      else
        col_.i32[r] = std::int32_t(x);
      col_.setNull(r, false);
      return;
    }
  } else if (id == QMetaType::Double && col_.kind == Column::Kind::F64 && !isDateTimeType(type_)) {
    const double x = *static_cast<const double*>(v.constData());
    if (std::isfinite(x)) {
      col_.f64[r] = x;
      col_.setNull(r, false);
      return;
    }
  }
  switch (id) {
  case QMetaType::QString:
    if (col_.kind == Column::Kind::Str)
      col_.setText(r, *static_cast<const QString*>(v.constData()));
    else
      storeText(r, *static_cast<const QString*>(v.constData()));
    return;
  case QMetaType::QByteArray:
    if (isBlobType(type_)) {
      col_.bytes[r] = v.toByteArray();
      col_.setNull(r, false);
    } else {
      storeText(r, QString::fromUtf8(v.toByteArray()));
    }
    return;
  case QMetaType::QDate: case QMetaType::QDateTime: case QMetaType::QTime: {
    if (!isDateTimeType(type_) && !isStringType(type_))
      convertError(v.toString());
    double d = 0;
    if (id == QMetaType::QDate) {
      const QDate date = *static_cast<const QDate*>(v.constData());
      d = date.isValid() ? Internal::DataSetField::dayNumberOfDate(date) : 0;
    } else if (id == QMetaType::QTime) {
      const QTime time = *static_cast<const QTime*>(v.constData());
      d = time.isValid() ? time.msecsSinceStartOfDay() / Internal::DataSetField::kMsPerDay : 0;
    } else {
      d = DayNumberFromDateTime(*static_cast<const QDateTime*>(v.constData()));
    }
    if (isStringType(type_)) {
      storeText(r, PlainDateTimeText(FieldType::DateTime, d));
      return;
    }
    if (type_ == FieldType::Date)
      d = std::trunc(d);
    else if (type_ == FieldType::Time)
      d = d - std::trunc(d);
    col_.f64[r] = d;
    col_.setNull(r, false);
    return;
  }
  default: break;
  }
  // Numbers and booleans.
  bool ok = true;
  switch (col_.kind) {
  case Column::Kind::I32: {
    const qint64 x = id == QMetaType::Double || id == QMetaType::Float ? std::llround(v.toDouble()) : v.toLongLong(&ok);
    ok = ok && x >= INT32_MIN && x <= INT32_MAX;
    if (ok)
      col_.i32[r] = std::int32_t(x);
    break;
  }
  case Column::Kind::I64:
    col_.i64[r] = id == QMetaType::Double || id == QMetaType::Float ? std::llround(v.toDouble()) : v.toLongLong(&ok);
    break;
  case Column::Kind::U8: col_.u8[r] = v.toBool() ? 1 : 0; break;
  case Column::Kind::F64: {
    const double x = v.toDouble(&ok);
    ok = ok && std::isfinite(x);
    if (ok)
      col_.f64[r] = x;
    break;
  }
  case Column::Kind::Str:
    if (id == QMetaType::Bool)
      storeText(r, v.toBool() ? u"True"_s : u"False"_s);
    else if (id == QMetaType::Double || id == QMetaType::Float)
      storeText(r, QString::number(v.toDouble(), 'g', 15));
    else
      storeText(r, v.toString());
    return;
  case Column::Kind::Bytes: col_.bytes[r] = v.toByteArray(); break;
  }
  if (!ok)
    convertError(v.toString());
  col_.setNull(r, false);
}

void Field::writeThroughKey(const QVariant& value)
{
  if (readOnly)
    throw EQorException(QStringLiteral("Полето \"%1\" не може да се променя.").arg(displayLabel()));
  const std::vector<Field*> keys = owner_->fieldList(keyFields);
  const bool empty = !value.isValid() || value.isNull() ||
                     (value.metaType().id() == QMetaType::QString && value.toString().trimmed().isEmpty());
  if (empty) {
    for (Field* k : keys)
      k->clear();
  } else {
    if (!lookupDataSet || !lookupDataSet->active())
      throw EQorException(QStringLiteral("Полето \"%1\" не може да се променя.").arg(displayLabel()));
    const QVariant found = lookupDataSet->lookup(lookupResultField, {value}, lookupKeyFields);
    if (!found.isValid())
      throw EConvertError(QStringLiteral("Стойността \"%1\" не е в списъка на полето \"%2\".")
                              .arg(value.toString(), displayLabel()));
    if (keys.size() == 1) {
      keys[0]->setValue(found);
    } else {
      const QVariantList values = found.toList();
      for (std::size_t i = 0; i < keys.size() && i < std::size_t(values.size()); ++i)
        keys[i]->setValue(values[qsizetype(i)]);
    }
  }
}

bool Field::rangeChecked() const
{
  switch (type_) {
  case FieldType::String: case FieldType::WideString: return sizeLimited_;
  case FieldType::SmallInt: case FieldType::Word: return true;
  default: return false;
  }
}

void Field::checkStored(std::size_t r, const QVariant& before)
{
  if (col_.isNull(r))
    return;
  QString bad;
  if (col_.kind == Column::Kind::Str) {
    const QStringView t = col_.textAt(r);
    if (t.size() > size_)
      bad = t.toString();
  } else if (col_.kind == Column::Kind::I32) {
    const std::int32_t v = col_.i32[r];
    const bool out = type_ == FieldType::SmallInt ? (v < -32768 || v > 32767) : (v < 0 || v > 65535);
    if (out)
      bad = QString::number(v);
  }
  if (bad.isNull())
    return;
  storeCell(r, before);
  convertError(bad);
}

void Field::setValue(const QVariant& value)
{
  if (kind == FieldKind::Lookup && !owner_->inCalc_) {
    writeThroughKey(value);
    return;
  }
  beforeWrite();
  const std::size_t r = row();
  if (rangeChecked()) {
    const QVariant before = cell(r);
    storeCell(r, value);
    checkStored(r, before);
  } else {
    storeCell(r, value);
  }
  afterWrite();
}

void Field::setAsString(const QString& value)
{
  if (kind == FieldKind::Lookup && !owner_->inCalc_) {
    writeThroughKey(value);
    return;
  }
  beforeWrite();
  const std::size_t r = row();
  if (rangeChecked()) {
    const QVariant before = cell(r);
    storeText(r, value);
    checkStored(r, before);
  } else {
    storeText(r, value);
  }
  afterWrite();
}

void Field::setAsInteger(qint64 value) { setValue(QVariant(qlonglong(value))); }
void Field::setAsFloat(double value) { setValue(QVariant(value)); }
void Field::setAsBoolean(bool value) { setValue(QVariant(value)); }
void Field::setAsDateTime(const QDateTime& value) { setValue(value.isValid() ? QVariant(value) : QVariant()); }
void Field::setAsBytes(const QByteArray& value) { setValue(QVariant(value)); }

void Field::setAsDayNumber(double value)
{
  if (!isDateTimeType(type_)) {
    setAsFloat(value);
    return;
  }
  beforeWrite();
  const std::size_t r = row();
  col_.f64[r] = type_ == FieldType::Date ? std::trunc(value) : type_ == FieldType::Time ? value - std::trunc(value) : value;
  col_.setNull(r, false);
  afterWrite();
}

void Field::clear()
{
  if (kind == FieldKind::Lookup && !owner_->inCalc_) {
    writeThroughKey(QVariant());
    return;
  }
  beforeWrite();
  col_.setNull(row(), true);
  afterWrite();
}

QString Field::displayText() const
{
  if (onGetText) {
    QString t;
    const_cast<Field*>(this)->onGetText(*const_cast<Field*>(this), t, true);
    return t;
  }
  return FieldDisplayText(*this);
}

QString Field::editText() const
{
  if (onGetText) {
    QString t;
    const_cast<Field*>(this)->onGetText(*const_cast<Field*>(this), t, false);
    return t;
  }
  return asString();
}

void Field::setText(const QString& text)
{
  if (onSetText)
    onSetText(*this, text);
  else
    setAsString(text);
}
