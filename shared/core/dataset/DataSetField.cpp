#include "DataSetField.h"

#include "DataSet.h"
#include "DataSetFormat.h"
#include "FieldValueRefused.h"
#include "GlobalUClock.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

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
  // Up to 15 digits with at most 22 after the point: the digits as a whole
  // number and a power of ten are both exact doubles, so their quotient is
  // the correctly rounded value from_chars gives.
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const qsizetype decimals = point < 0 ? 0 : i - point - 1;
  if (digits <= 15 && decimals <= 22) {
    std::int64_t whole = 0;
    for (qsizetype k = 0; k < i; ++k)
      if (buf[std::size_t(k)] >= '0')
        whole = whole * 10 + (buf[std::size_t(k)] - '0');
    const double magnitude = double(whole) / kPowers[decimals];
    *v = buf[0] == '-' ? -magnitude : magnitude;
    return true;
  }
  const auto r = std::from_chars(buf.data(), buf.data() + i, *v);
  return r.ec == std::errc() && r.ptr == buf.data() + i && std::isfinite(*v);
}

// Plain digits with an optional minus, at most nine ("-120", "7"): read
// without the locale's number parser; the value toInt gives them. False for
// any other text.
bool plainWhole(QStringView t, qint64* v)
{
  const qsizetype start = t.startsWith(u'-') ? 1 : 0;
  if (t.size() - start < 1 || t.size() - start > 9)
    return false;
  qint64 n = 0;
  for (qsizetype i = start; i < t.size(); ++i) {
    const char16_t u = t[i].unicode();
    if (u < '0' || u > '9')
      return false;
    n = n * 10 + (u - '0');
  }
  *v = start ? -n : n;
  return true;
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

// "H:mm[:ss[.f]]" from p: a fraction of any length, its digits after the
// milliseconds dropped (as a day number keeps them). Then, as SQLite's date
// functions take it, a zone after optional blanks: "Z" (the time as it
// stands) or "+HH:MM" / "-HH:MM" (up to 14 hours), whose offset *zoneMs is
// taken off to give the time in UTC. False unless the text ends there.
bool readTime(QStringView t, qsizetype p, int* ms, int* zoneMs)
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
      while (p < t.size() && t[p] >= u'0' && t[p] <= u'9')
        ++p;
    }
  }
  if (h > 23 || m > 59 || sec > 59)
    return false;
  *ms = ((h * 60 + m) * 60 + sec) * 1000 + z;
  *zoneMs = 0;
  while (p < t.size() && t[p] == u' ')
    ++p;
  if (p < t.size() && (t[p] == u'Z' || t[p] == u'z')) {
    ++p;
  } else if (p < t.size() && (t[p] == u'+' || t[p] == u'-')) {
    const int sign = t[p] == u'-' ? -1 : 1;
    int zh = 0, zm = 0;
    const qsizetype hours = ++p;
    if (!readNumber(t, p, 2, &zh) || p - hours != 2 || p >= t.size() || t[p] != u':')
      return false;
    const qsizetype minutes = ++p;
    if (!readNumber(t, p, 2, &zm) || p - minutes != 2 || zh > 14 || zm > 59)
      return false;
    *zoneMs = sign * (zh * 60 + zm) * 60000;
  }
  return p == t.size();
}

// The year of a date written with one or two digits: the one of the hundred
// years from fifty years before the current year that ends in them ("26" is
// 2026, "80" 1980 while the year is 2026), the year by the system's one clock.
int fullYear(int twoDigits)
{
  const int first = QorToday().year() - 50;
  const int year = first - first % 100 + twoDigits;
  return year < first ? year + 100 : year;
}

// The eight digits "ddMMyyyy" of a date typed without dots, in a field of a
// type with a date; invalid for any other text.
QDate eightDigitDate(FieldType type, QStringView t)
{
  if ((type != FieldType::Date && type != FieldType::DateTime) || t.size() != 8)
    return QDate();
  for (const QChar c : t) {
    if (c.unicode() < u'0' || c.unicode() > u'9')
      return QDate();
  }
  return QDate(t.mid(4, 4).toInt(), t.mid(2, 2).toInt(), t.mid(0, 2).toInt());
}

// Dates "d.M.yyyy" (a year of one or two digits: fullYear; a year of three
// digits is none) and "yyyy-MM-dd",
// optionally followed by a time after blanks or "T"; a time alone for time
// and date-time types. Times as readTime reads them: the spellings SQLite's
// date functions accept (fractions of any length, a zone) read as they read
// them.
bool parseDateTime(QStringView text, FieldType type, double* out)
{
  const QStringView t = text.trimmed();
  int ms = 0, zoneMs = 0;
  qint64 days = 0;
  if (type == FieldType::Date || !readTime(t, 0, &ms, &zoneMs)) {
    qsizetype p = 0;
    int a = 0, b = 0, c = 0;
    QDate date;
    if (!readNumber(t, p, 4, &a) || p >= t.size())
      return false;
    if (t[p] == u'.') {
      if (!readNumber(t, ++p, 2, &b) || p >= t.size() || t[p] != u'.')
        return false;
      const qsizetype year = ++p;
      if (!readNumber(t, p, 4, &c) || p - year == 3)
        return false;
      date = QDate(p - year <= 2 ? fullYear(c) : c, b, a);
    } else if (t[p] == u'-') {
      if (!readNumber(t, ++p, 2, &b) || p >= t.size() || t[p] != u'-' || !readNumber(t, ++p, 2, &c))
        return false;
      date = QDate(a, b, c);
    } else {
      return false;
    }
    if (!date.isValid())
      return false;
    // As SQLite's date functions read it: any run of blanks and "T" before
    // the time, or after a date alone.
    const qsizetype dateEnd = p;
    while (p < t.size() && (t[p] == u' ' || t[p] == u'T'))
      ++p;
    if (p < t.size()) {
      if (p == dateEnd || !readTime(t, p, &ms, &zoneMs))
        return false;
    } else if (type == FieldType::Time) {
      return false;
    }
    days = kDayZero.daysTo(date);
  }
  // The moment in milliseconds from day 0, the zone's offset taken off; a
  // negative day number keeps its time of day as a fraction.
  const qint64 msPerDay = qint64(kMsPerDay);
  const qint64 at = days * msPerDay + ms - zoneMs;
  const qint64 whole = at >= 0 ? at / msPerDay : -((-at + msPerDay - 1) / msPerDay);
  const double frac = double(at - whole * msPerDay) / kMsPerDay;
  if (type == FieldType::Time)
    *out = frac;
  else
    *out = whole < 0 ? double(whole) - frac : double(whole) + frac;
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

QDate DateFromDayNumber(double dayNumber)
{
  QDate date;
  Internal::DataSetField::splitDayNumber(dayNumber, &date, nullptr);
  return date;
}

QDateTime DateTimeFromDayNumber(double dayNumber)
{
  QDate date;
  QTime time;
  Internal::DataSetField::splitDayNumber(dayNumber, &date, &time);
  return WallClockDateTime(date, time);
}

QDateTime WallClockDateTime(QDate date, QTime time)
{
  if (!date.isValid())
    return QDateTime();
  return QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::UTC);
}

QDateTime WallClockOf(const QDateTime& value)
{
  if (!value.isValid())
    return QDateTime();
  return value.timeSpec() == Qt::UTC ? value : QDateTime(value.date(), value.time(), Qt::UTC);
}

QDateTime WallClockOfValue(const QVariant& value)
{
  switch (value.typeId()) {
  case QMetaType::QDate: return WallClockDateTime(*static_cast<const QDate*>(value.constData()));
  case QMetaType::QTime: {
    const QTime time = *static_cast<const QTime*>(value.constData());
    return time.isValid() ? WallClockDateTime(Internal::DataSetField::kDayZero, time) : QDateTime();
  }
  case QMetaType::QDateTime: return WallClockOf(*static_cast<const QDateTime*>(value.constData()));
  default: return QDateTime();
  }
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

namespace {
std::size_t wholePages(std::size_t bytes)
{
  static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

// Huge pages make the first touch of a block cheap but hold up to a huge
// page of room not yet written (the room a growing array keeps ahead of its
// values): small pages below kHugePagesFrom, where that room would be a
// sizeable share of the block. The advice covers the whole block, never a
// part, so the block stays one mapping: mremap moves only a range within
// one mapping.
constexpr std::size_t kHugePagesFrom = std::size_t(32) << 20;
void adviseMapped(void* block, std::size_t length)
{
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
  madvise(block, length, length >= kHugePagesFrom ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
#else
  Q_UNUSED(block);
  Q_UNUSED(length);
#endif
}
} // namespace

void* MapBlock(std::size_t bytes)
{
  const std::size_t length = wholePages(bytes);
  void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED)
    throw std::bad_alloc();
  adviseMapped(p, length);
  return p;
}

void* RemapBlock(void* block, std::size_t oldBytes, std::size_t newBytes)
{
  const std::size_t from = wholePages(oldBytes), to = wholePages(newBytes);
  if (from == to)
    return block;
  void* p = mremap(block, from, to, MREMAP_MAYMOVE);
  if (p == MAP_FAILED) {
    // The pages could not be moved (the range is no longer one mapping):
    // copied to a block of their own instead.
    p = MapBlock(newBytes);
    std::memcpy(p, block, std::min(from, to));
    munmap(block, from);
    return p;
  }
  if ((from >= kHugePagesFrom) != (to >= kHugePagesFrom))
    adviseMapped(p, to);
  return p;
}

void UnmapBlock(void* block, std::size_t bytes)
{
  if (block)
    munmap(block, wholePages(bytes));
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

namespace {
// Calls f with the value array of the column's kind (a PodArray, or the
// std::vector of byte arrays), for what every kind does alike.
template <typename Column, typename F> decltype(auto) withValues(Column& c, F&& f)
{
  using Kind = FieldColumn::Kind;
  switch (c.kind) {
  case Kind::I32: return f(c.i32);
  case Kind::I64: return f(c.i64);
  case Kind::U8: return f(c.u8);
  case Kind::F64: return f(c.f64);
  case Kind::Str: return f(c.str);
  case Kind::Bytes: break;
  }
  return f(c.bytes);
}

template <typename T> void appendZeroValues(PodArray<T>& values, std::size_t count) { values.appendZeros(count); }
void appendZeroValues(std::vector<QByteArray>& values, std::size_t count) { values.resize(values.size() + count); }
template <typename T> void truncateValues(PodArray<T>& values, std::size_t rows) { values.truncate(rows); }
void truncateValues(std::vector<QByteArray>& values, std::size_t rows) { values.resize(rows); }
} // namespace

std::size_t FieldColumn::rows() const
{
  return withValues(*this, [](const auto& values) { return values.size(); });
}

void FieldColumn::appendNullRow()
{
  const std::size_t n = rows();
  if ((n & 63) == 0)
    nulls.push_back(0);
  nulls.back() |= (std::uint64_t(1) << (n & 63));
  ++nullRows;
  withValues(*this, [](auto& values) { values.push_back({}); });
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
  nullRows += count;
  withValues(*this, [count](auto& values) { appendZeroValues(values, count); });
}

void FieldColumn::truncateRows(std::size_t rows)
{
  if (rows >= this->rows())
    return;
  // The Null rows dropped leave the count (bits past the last row are clear).
  for (std::size_t w = rows >> 6; w < nulls.size(); ++w) {
    const std::uint64_t kept = w == (rows >> 6) && (rows & 63) != 0 ? ~(~std::uint64_t(0) << (rows & 63)) : 0;
    nullRows -= std::size_t(std::popcount(nulls[w] & ~kept));
  }
  nulls.truncate((rows + 63) / 64);
  if ((rows & 63) != 0)
    nulls.back() &= ~(~std::uint64_t(0) << (rows & 63));
  withValues(*this, [rows](auto& values) { truncateValues(values, rows); });
}

void FieldColumn::reserve(std::size_t rows)
{
  nulls.reserve((rows + 63) / 64);
  withValues(*this, [rows](auto& values) { values.reserve(rows); });
}

void FieldColumn::setNull(std::size_t row, bool null)
{
  const std::uint64_t bit = std::uint64_t(1) << (row & 63);
  if (null) {
    if (!(nulls[row >> 6] & bit))
      ++nullRows;
    nulls[row >> 6] |= bit;
    if (kind == Kind::Str) {
      wasted += textLength(str[row]);
      str[row] = {};
    } else if (kind == Kind::Bytes) {
      bytes[row] = QByteArray();
    }
  } else {
    clearNullBit(row);
  }
}

FieldColumn::StrRef FieldColumn::placeText(QStringView value)
{
  const qsizetype n = value.size();
  if (n == 0 || n > kSeenLength || seenOff)
    return placeNewText(value);
  const std::uint32_t h = std::uint32_t(qHash(value));
  if (seen.empty())
    seen.resize(64);
  auto slotOf = [this, h, n, value](bool* found) {
    const std::size_t mask = seen.size() - 1;
    std::size_t slot = h & mask;
    for (; seen[slot].ref.length != 0; slot = (slot + 1) & mask) {
      const SeenText& e = seen[slot];
      if (e.hash == h && e.ref.length == n &&
          std::memcmp(blocks[e.ref.block].data + e.ref.pos, value.utf16(), std::size_t(n) * sizeof(char16_t)) == 0) {
        *found = true;
        break;
      }
    }
    return slot;
  };
  bool found = false;
  std::size_t slot = slotOf(&found);
  ++seenLooked;
  if (found) {
    ++seenFound;
    reusedUnits += std::size_t(n);
    return seen[slot].ref;
  }
  const StrRef r = placeNewText(value);
  if ((seenCount + 1) * 2 > seen.size()) {
    std::vector<SeenText> old(seen.size() < kSeenMax ? seen.size() * 2 : seen.size());
    old.swap(seen);
    seenCount = 0;
    if (seen.size() > old.size()) // grown: the places known so far stay
      for (const SeenText& e : old)
        if (e.ref.length != 0) {
          std::size_t s = e.hash & (seen.size() - 1);
          while (seen[s].ref.length != 0)
            s = (s + 1) & (seen.size() - 1);
          seen[s] = e;
          ++seenCount;
        }
    slot = slotOf(&found);
  }
  seen[slot] = {h, r};
  ++seenCount;
  // Every few thousand look-ups: when fewer than one in eight found its
  // text, the values are mostly distinct and the look-ups only cost time.
  if (seenLooked >= 4096) {
    if (seenFound * 8 < seenLooked) {
      seenOff = true;
      std::vector<SeenText>().swap(seen);
      seenCount = 0;
    }
    seenLooked = seenFound = 0;
  }
  return r;
}

FieldColumn::StrRef FieldColumn::placeNewText(QStringView value)
{
  const std::size_t n = std::size_t(value.size());
  if (n == 0)
    return {};
  // A text of kWhole or more goes into a fresh block, never written again.
  const bool whole = n >= kWhole;
  std::vector<char16_t>* b = !whole && own < blocks.size() ? blocks[own].block.get() : nullptr;
  if (b && b->size() + n > b->capacity()) {
    // Growing the block moves its characters: only while no other column
    // holds it (after a squeeze gave its spare room back).
    if (b->size() + n <= kBlock && blocks[own].block.use_count() == 1) {
      b->reserve(kBlock);
      blocks[own].data = b->data();
    } else {
      b = nullptr;
    }
  }
  if (!b) {
    if (blocks.size() >= 0xFFFF)
      throw EQorException(QStringLiteral("Текстовете на полето надхвърлят допустимия обем."));
    auto fresh = std::make_shared<std::vector<char16_t>>();
    fresh->reserve(whole ? n : kBlock);
    blocks.push_back({fresh->data(), std::move(fresh)});
    own = std::uint32_t(blocks.size() - 1);
    b = blocks.back().block.get();
  }
  const StrRef r{std::uint16_t(own), std::uint16_t(b->size()), whole ? kWhole : std::uint16_t(n)};
  b->insert(b->end(), value.utf16(), value.utf16() + n);
  if (whole)
    own = kNoBlock; // a long text fills its block; the next text starts a new one
  return r;
}

void FieldColumn::compactText(std::size_t skipRow)
{
  std::vector<BlockRef> old;
  old.swap(blocks);
  own = kNoBlock;
  shareMap.clear();
  sharedSinceSqueeze = 0;
  std::vector<SeenText>().swap(seen);
  seenCount = seenLooked = seenFound = reusedUnits = 0;
  seenOff = false;
  for (std::size_t i = 0; i < str.size(); ++i) {
    StrRef& o = str[i];
    if (i == skipRow || o.length == 0) {
      o = {};
      continue;
    }
    o = placeText(textIn(old, o));
  }
  wasted = 0;
}

void FieldColumn::setText(std::size_t row, QStringView value)
{
  wasted += textLength(str[row]);
  if (wasted > kBlock) {
    std::size_t total = 0;
    for (const auto& b : blocks)
      total += b.block->size();
    if (wasted * 2 > total + reusedUnits)
      compactText(row);
  }
  str[row] = placeText(value);
  setNull(row, false);
}

void FieldColumn::shareText(std::size_t row, const FieldColumn& from, std::size_t fromRow)
{
  const StrRef s = from.str[fromRow];
  if (s.length == 0 || &from == this) {
    if (&from == this)
      wasted += textLength(str[row]), str[row] = s, setNull(row, false);
    else
      setText(row, QStringView());
    return;
  }
  const std::size_t fb = s.block;
  const BlockRef& source = from.blocks[fb];
  if (shareMap.size() <= fb)
    shareMap.resize(from.blocks.size(), 0);
  std::uint32_t here = shareMap[fb];
  if (here == 0 || here > blocks.size() || blocks[here - 1].block != source.block) {
    if (!blocks.empty() && blocks.back().block == source.block) {
      here = std::uint32_t(blocks.size());
    } else if (blocks.size() >= 0xFFFE) {
      setText(row, from.textAt(fromRow)); // no room for another block: copy
      return;
    } else {
      blocks.push_back(source);
      here = std::uint32_t(blocks.size());
    }
    shareMap[fb] = here;
  }
  wasted += textLength(str[row]);
  str[row] = {std::uint16_t(here - 1), s.pos, s.length};
  setNull(row, false);
  ++sharedSinceSqueeze;
}

void FieldColumn::copyRows(std::size_t firstRow, const FieldColumn& from, const std::uint32_t* fromRows,
                           std::size_t count)
{
  // One sweep per column with the kind decided once: the values of a kind
  // are plain copies, their Null bits set or cleared one by one.
  // The source rows come in any order (a sort's): their cells are fetched
  // some rows ahead.
  constexpr std::size_t ahead = 16;
  auto each = [&](auto&& copyValue) {
    for (std::size_t i = 0; i < count; ++i) {
      if (i + ahead < count)
        from.prefetch(fromRows[i + ahead]);
      const std::size_t r = fromRows[i], row = firstRow + i;
      if (from.isNull(r)) {
        setNull(row, true);
      } else {
        copyValue(row, r);
        clearNullBit(row);
      }
    }
  };
  switch (kind) {
  case Kind::I32: each([&](std::size_t row, std::size_t r) { i32[row] = from.i32[r]; }); break;
  case Kind::I64: each([&](std::size_t row, std::size_t r) { i64[row] = from.i64[r]; }); break;
  case Kind::U8: each([&](std::size_t row, std::size_t r) { u8[row] = from.u8[r]; }); break;
  case Kind::F64: each([&](std::size_t row, std::size_t r) { f64[row] = from.f64[r]; }); break;
  case Kind::Str: {
    if (&from == this) {
      each([&](std::size_t row, std::size_t r) { shareText(row, from, r); });
      break;
    }
    // The first text of each source block goes through shareText, which
    // finds or takes the block; the block's number here is then kept for
    // the rest (1 + number, 0 while not known) while it holds that block.
    std::vector<std::uint32_t> known(from.blocks.size(), 0);
    each([&](std::size_t row, std::size_t r) {
      const StrRef s = from.str[r];
      const std::size_t fb = s.block;
      if (s.length == 0) {
        wasted += textLength(str[row]);
        str[row] = {};
        return;
      }
      if (known[fb] == 0 || known[fb] > blocks.size() || blocks[known[fb] - 1].block != from.blocks[fb].block) {
        shareText(row, from, r);
        const std::size_t here = str[row].block;
        known[fb] = here < blocks.size() && blocks[here].block == from.blocks[fb].block ? std::uint32_t(here + 1) : 0;
        return;
      }
      wasted += textLength(str[row]);
      str[row] = {std::uint16_t(known[fb] - 1), s.pos, s.length};
      ++sharedSinceSqueeze;
    });
    break;
  }
  case Kind::Bytes: each([&](std::size_t row, std::size_t r) { bytes[row] = from.bytes[r]; }); break;
  }
}

void FieldColumn::gatherRows(const FieldColumn& from, const std::uint32_t* fromRows, std::size_t count)
{
  // A column of texts in many blocks (long texts have one each) copies its
  // places block by block instead of taking every block along each time.
  constexpr std::size_t kBlocksTaken = 1024;
  if (kind == Kind::Str && from.blocks.size() > kBlocksTaken) {
    copyRows(0, from, fromRows, count);
    return;
  }
  constexpr std::size_t ahead = 32;
  auto each = [&](auto& to, const auto& values) {
    for (std::size_t i = 0; i < count; ++i) {
      if (i + ahead < count)
        __builtin_prefetch(values.begin() + fromRows[i + ahead]);
      to[i] = values[fromRows[i]];
    }
  };
  switch (kind) {
  case Kind::I32: each(i32, from.i32); break;
  case Kind::I64: each(i64, from.i64); break;
  case Kind::U8: each(u8, from.u8); break;
  case Kind::F64: each(f64, from.f64); break;
  case Kind::Str:
    // The places keep their block numbers: the blocks are from's.
    blocks = from.blocks;
    shareMap.clear();
    own = kNoBlock;
    each(str, from.str);
    break;
  case Kind::Bytes: break;
  }
  if (from.nullRows == 0) {
    if (nullRows != 0)
      std::memset(static_cast<void*>(nulls.begin()), 0, nulls.size() * sizeof(std::uint64_t));
    nullRows = 0;
  } else {
    for (std::size_t i = 0; i < count; ++i)
      setNull(i, from.isNull(fromRows[i]));
  }
}

void FieldColumn::squeeze()
{
  nulls.shrink_to_fit();
  i32.shrink_to_fit();
  i64.shrink_to_fit();
  u8.shrink_to_fit();
  f64.shrink_to_fit();
  str.shrink_to_fit();
  // Blocks shared with a column that refers to few of their texts would keep
  // a table's worth of memory for them: when less than half of what the
  // blocks hold is referenced here, the texts are copied into blocks of
  // their own. Looked at again after an eighth more texts were shared.
  if (sharedSinceSqueeze > 0 && sharedSinceSqueeze * 8 >= str.size()) {
    sharedSinceSqueeze = 0;
    std::size_t used = 0, held = 0;
    for (const StrRef& r : str)
      used += textLength(r);
    for (const auto& b : blocks)
      held += b.block->capacity();
    if (used * 2 < held)
      compactText(std::size_t(-1));
  }
  if (own < blocks.size() && blocks[own].block.use_count() == 1) {
    blocks[own].block->shrink_to_fit();
    blocks[own].data = blocks[own].block->data();
  }
  bytes.shrink_to_fit();
}

std::size_t FieldColumn::bytesUsed() const
{
  std::size_t n = nulls.capacity() * 8 + i32.capacity() * 4 + i64.capacity() * 8 + u8.capacity() +
                  f64.capacity() * 8 + str.capacity() * sizeof(StrRef) + blocks.capacity() * sizeof(blocks[0]) +
                  bytes.capacity() * sizeof(QByteArray) + seen.capacity() * sizeof(SeenText);
  for (const QByteArray& b : bytes)
    n += std::size_t(b.capacity());
  // A shared block counts once over all columns that hold it.
  for (const auto& b : blocks)
    n += b.block->capacity() * 2 / std::size_t(b.block.use_count());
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

std::size_t Field::row() const
{
  readByCursor_ = true;
  return owner_->currentRow();
}

Field::At Field::at() const
{
  readByCursor_ = true;
  const DataSet& d = *owner_;
  if (walkCopy_ && walkCopy_->generation == d.windowGeneration_ && d.readRow_ == SIZE_MAX &&
      d.state_ == DataSetState::Browse) {
    // The copy holds the row under the cursor when the window covers the
    // cursor's place and that place still shows the row the copy was made of.
    const std::size_t k = std::size_t(std::ptrdiff_t(d.cur_) - std::ptrdiff_t(d.windowFrom_));
    if (k < d.windowRows_.size() && d.windowRows_[k] == d.visible()[std::size_t(d.cur_)])
      return {walkCopy_->cells, k};
  }
  return {col_, d.currentRow()};
}

bool Field::isNull() const
{
  const auto [c, r] = at();
  return r == SIZE_MAX || c.isNull(r);
}

QVariant Field::cell(std::size_t r) const { return cellOf(col_, r); }

QVariant Field::cellOf(const Column& c, std::size_t r) const
{
  if (r == SIZE_MAX || c.isNull(r))
    return QVariant();
  switch (type_) {
  case FieldType::SmallInt: case FieldType::Word: case FieldType::Integer: case FieldType::AutoInc:
    return QVariant(int(c.i32[r]));
  case FieldType::LargeInt: return QVariant(qlonglong(c.i64[r]));
  case FieldType::Boolean: return QVariant(c.u8[r] != 0);
  case FieldType::Float: case FieldType::Currency: case FieldType::BCD: return QVariant(c.f64[r]);
  case FieldType::Date: {
    QDate d;
    Internal::DataSetField::splitDayNumber(c.f64[r], &d, nullptr);
    return QVariant(d);
  }
  case FieldType::Time: {
    QTime t;
    Internal::DataSetField::splitDayNumber(c.f64[r], nullptr, &t);
    return QVariant(t);
  }
  case FieldType::DateTime: return QVariant(DateTimeFromDayNumber(c.f64[r]));
  case FieldType::Blob: case FieldType::Graphic: return QVariant(c.bytes[r]);
  default: return QVariant(c.textAt(r).toString());
  }
}

QVariant Field::value() const
{
  const auto [c, r] = at();
  return cellOf(c, r);
}

QStringView Field::asStringView() const
{
  const auto [c, r] = at();
  if (r == SIZE_MAX || c.isNull(r) || !isStringType(type_))
    return QStringView();
  return c.textAt(r);
}

QString Field::asString() const
{
  const auto [c, r] = at();
  if (r == SIZE_MAX || c.isNull(r))
    return QString();
  switch (type_) {
  case FieldType::SmallInt: case FieldType::Word: case FieldType::Integer: case FieldType::AutoInc:
    return QString::number(c.i32[r]);
  case FieldType::LargeInt: return QString::number(c.i64[r]);
  case FieldType::Boolean: return c.u8[r] ? u"True"_s : u"False"_s;
  case FieldType::Float: case FieldType::Currency: case FieldType::BCD: return QString::number(c.f64[r], 'g', 15);
  case FieldType::Date: case FieldType::Time: case FieldType::DateTime:
    return PlainDateTimeText(type_, c.f64[r]);
  case FieldType::Blob: case FieldType::Graphic: return QString::fromLatin1(c.bytes[r]);
  default: return c.textAt(r).toString();
  }
}

qint64 Field::asLargeInt() const
{
  const auto [c, r] = at();
  if (r == SIZE_MAX || c.isNull(r))
    return 0;
  switch (c.kind) {
  case Column::Kind::I32: return c.i32[r];
  case Column::Kind::I64: return c.i64[r];
  case Column::Kind::U8: return c.u8[r];
  case Column::Kind::F64: return qint64(std::llround(c.f64[r]));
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
  const auto [c, r] = at();
  if (r == SIZE_MAX || c.isNull(r))
    return 0;
  switch (c.kind) {
  case Column::Kind::I32: return c.i32[r];
  case Column::Kind::I64: return double(c.i64[r]);
  case Column::Kind::U8: return c.u8[r];
  case Column::Kind::F64: return c.f64[r];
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
  const auto [c, r] = at();
  if (r == SIZE_MAX || c.isNull(r))
    return false;
  switch (c.kind) {
  case Column::Kind::U8: return c.u8[r] != 0;
  case Column::Kind::I32: return c.i32[r] != 0;
  case Column::Kind::I64: return c.i64[r] != 0;
  case Column::Kind::F64: return c.f64[r] != 0;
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
  const auto [c, r] = at();
  if (r == SIZE_MAX || c.isNull(r))
    return 0;
  if (c.kind == Column::Kind::F64)
    return c.f64[r];
  if (c.kind == Column::Kind::Str) {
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

QDate Field::asDate() const
{
  if (isNull())
    return QDate();
  QDate date;
  Internal::DataSetField::splitDayNumber(asDayNumber(), &date, nullptr);
  return date;
}

QByteArray Field::asBytes() const
{
  const auto [c, r] = at();
  if (r == SIZE_MAX || c.isNull(r))
    return QByteArray();
  if (c.kind == Column::Kind::Bytes)
    return c.bytes[r];
  return asString().toUtf8();
}

void Field::convertError(const QString& text) const
{
  throw EFieldValueRefused(QStringLiteral("\"%1\" не е валидна стойност за поле \"%2\".").arg(text, displayLabel()));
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

bool FieldValueOfTypedText(FieldType type, QStringView t, qint64* whole, double* real)
{
  if (const QDate date = Internal::DataSetField::eightDigitDate(type, t); date.isValid()) {
    *real = double(Internal::DataSetField::kDayZero.daysTo(date));
    return true;
  }
  return FieldValueOfText(type, t, whole, real);
}

bool FieldValueOfText(FieldType type, QStringView t, qint64* whole, double* real)
{
  bool ok = true;
  switch (type) {
  case FieldType::SmallInt: case FieldType::Word: case FieldType::Integer: case FieldType::AutoInc:
    if (!Internal::DataSetField::plainWhole(t, whole))
      *whole = t.toInt(&ok);
    return ok;
  case FieldType::LargeInt:
    if (!Internal::DataSetField::plainWhole(t, whole))
      *whole = t.toLongLong(&ok);
    return ok;
  case FieldType::Boolean:
    if (t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"1")
      *whole = 1;
    else if (t.compare(u"false", Qt::CaseInsensitive) == 0 || t == u"0")
      *whole = 0;
    else
      return false;
    return true;
  case FieldType::Float: case FieldType::Currency: case FieldType::BCD:
    if (!Internal::DataSetField::plainDecimal(t, real))
      *real = t.toDouble(&ok);
    return ok && std::isfinite(*real);
  case FieldType::Date: case FieldType::Time: case FieldType::DateTime:
    if (!Internal::DataSetField::parseDateTime(t, type, real))
      return false;
    if (type == FieldType::Date)
      *real = std::trunc(*real);
    return true;
  default: return true;
  }
}

void Field::storeText(std::size_t r, const QString& value)
{
  if (isStringType(type_)) {
    col_.setText(r, value);
    return;
  }
  const QStringView t = QStringView(value).trimmed();
  if (t.isEmpty() && !isBlobType(type_)) {
    col_.setNull(r, true);
    return;
  }
  bool ok = true;
  if (isBlobType(type_)) {
    col_.bytes[r] = value.toLatin1();
  } else {
    qint64 whole = 0;
    double real = 0;
    ok = FieldValueOfText(type_, t, &whole, &real);
    if (ok) {
      switch (col_.kind) {
      case Column::Kind::I32: col_.i32[r] = std::int32_t(whole); break;
      case Column::Kind::I64: col_.i64[r] = whole; break;
      case Column::Kind::U8: col_.u8[r] = std::uint8_t(whole); break;
      case Column::Kind::F64: col_.f64[r] = real; break;
      default: break;
      }
    }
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
    // An invalid date or time is no value (Qt 6 no longer calls it Null):
    // it is stored as Null, never as day 0.
    double d = 0;
    if (id == QMetaType::QDate) {
      const QDate date = *static_cast<const QDate*>(v.constData());
      if (!date.isValid()) {
        col_.setNull(r, true);
        return;
      }
      d = Internal::DataSetField::dayNumberOfDate(date);
    } else if (id == QMetaType::QTime) {
      const QTime time = *static_cast<const QTime*>(v.constData());
      if (!time.isValid()) {
        col_.setNull(r, true);
        return;
      }
      d = time.msecsSinceStartOfDay() / Internal::DataSetField::kMsPerDay;
    } else {
      const QDateTime& at = *static_cast<const QDateTime*>(v.constData());
      if (!at.isValid()) {
        col_.setNull(r, true);
        return;
      }
      d = DayNumberFromDateTime(at);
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
      throw EFieldValueRefused(QStringLiteral("Стойността \"%1\" не е в списъка на полето \"%2\".")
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

QString Field::outOfRangeText(std::size_t r) const
{
  if (!rangeChecked() || col_.isNull(r))
    return {};
  if (col_.kind == Column::Kind::Str) {
    const QStringView t = col_.textAt(r);
    if (t.size() > size_)
      return t.toString();
  } else if (col_.kind == Column::Kind::I32) {
    const std::int32_t v = col_.i32[r];
    if (type_ == FieldType::SmallInt ? (v < -32768 || v > 32767) : (v < 0 || v > 65535))
      return QString::number(v);
  }
  return {};
}

void Field::checkStored(std::size_t r, const QVariant& before)
{
  const QString bad = outOfRangeText(r);
  if (bad.isNull())
    return;
  storeCell(r, before);
  convertError(bad);
}

template <typename Value, typename Store>
void Field::assign(const Value& value, Store store)
{
  if (kind == FieldKind::Lookup && !owner_->inCalc_) {
    writeThroughKey(value);
    return;
  }
  beforeWrite();
  const std::size_t r = row();
  if (rangeChecked()) {
    const QVariant before = cell(r);
    store(r, value);
    checkStored(r, before);
  } else {
    store(r, value);
  }
  afterWrite();
}

void Field::setValue(const QVariant& value)
{
  assign(value, [this](std::size_t r, const QVariant& v) { storeCell(r, v); });
}

void Field::setAsString(const QString& value)
{
  assign(value, [this](std::size_t r, const QString& v) { storeText(r, v); });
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
  if (onSetText) {
    onSetText(*this, text);
    return;
  }
  // What a user types: a date's eight digits are its shortcut.
  if (const QDate date = Internal::DataSetField::eightDigitDate(type_, QStringView(text).trimmed()); date.isValid())
    setAsString(date.toString(Qt::ISODate));
  else
    setAsString(text);
}
