#pragma once
// Fields of a data set (see DataSet.h for the whole model).
//
// A Field is owned by its DataSet and created with DataSet::addField() while
// the data set is closed. It describes one column (type, name, label, size,
// formats, flags) and reads and writes the value of that column in the data
// set's current record. The values themselves live in the field's typed
// column (FieldColumn): one packed vector per type, no variant per cell.
//
// Assignments (setValue, setAsString and the other setters) keep a value
// within its field: a text longer than the declared size of a string or
// wide-string field (sizeLimited), or a number outside the range of a
// small-integer (-32768..32767), word (0..65535) or integer field raises
// EConvertError and leaves the value unchanged. Loaders that store rows
// directly (SQL results, copies of rows) are not checked.
//
// Null is distinct from empty text: isNull() is true only for a cleared
// value; setAsString("") on a string field stores an empty text, on any other
// type it clears the value. A value that cannot be converted to the field's
// type raises EConvertError and leaves the value unchanged.
//
// Dates and times are held as day numbers counted from 30.12.1899 (day 0);
// the fraction is the time of day. DayNumberFromDateTime / DateTimeFromDayNumber
// convert; a negative day number keeps its fraction as the time of day. The
// conversion is calendar arithmetic on the date and the wall-clock time: no
// time zone takes part (a day of a clock change keeps every hour).
//
// A stored date or time is a wall-clock value without a zone. Outside the
// data set it has one form: a QDateTime in Qt::UTC whose date() and time()
// are the stored wall clock (the "wall-clock form"; UTC only because that
// clock has no gaps and no doubled hours, never as a moment to convert).
// value(), asDateTime() and DateTimeFromDayNumber hand a date-time out in it,
// WallClockDateTime and WallClockOf make it. Only "now" and the operating
// system's file times are local: WallClockOf takes them once where they enter.
// An invalid QDate, QTime or QDateTime stored in a field is Null.

#include "QorException.h"
#include "corvex_global.h"

#include <QDateTime>
#include <QVariant>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <memory>
#include <vector>

class DataSet;
class Field;

// The field types. fieldTypeName()/fieldTypeNumber() give the stable name and
// number that some outputs print ("TIntegerField", 3).
enum class FieldType : std::uint8_t {
  String, WideString, SmallInt, Word, Integer, LargeInt, AutoInc, Boolean, Float, Currency, BCD,
  Date, Time, DateTime, Blob, Graphic, Memo, WideMemo
};

enum class FieldKind : std::uint8_t { Data, Calculated, Lookup };

CORVEX_EXPORT QString fieldTypeName(FieldType type);
CORVEX_EXPORT int fieldTypeNumber(FieldType type);
// The type for a stable number; false when the number names no type here.
CORVEX_EXPORT bool fieldTypeFromNumber(int number, FieldType* type);
CORVEX_EXPORT bool isNumericType(FieldType type);   // integers, float, currency, BCD
CORVEX_EXPORT bool isIntegerType(FieldType type);   // small, word, integer, large, auto-increment
CORVEX_EXPORT bool isDateTimeType(FieldType type);  // date, time, date-time
CORVEX_EXPORT bool isStringType(FieldType type);    // string, wide string, memo, wide memo
CORVEX_EXPORT bool isBlobType(FieldType type);      // blob, graphic
// The value setAsString stores in a field of a number, boolean or date type
// for a text already trimmed and not empty: whole numbers and booleans (0, 1)
// in *whole, amounts and day numbers (whole days for Date) in *real. A date
// is "d.M.yyyy" (a year of one or two digits in the hundred years from fifty
// before today, never one of three) or "yyyy-MM-dd", a time after it where
// the type keeps one. False when the text is no value of the type
// (setAsString raises EConvertError). Texts from files and stored values are
// read here.
CORVEX_EXPORT bool FieldValueOfText(FieldType type, QStringView text, qint64* whole, double* real);
// The same for text a user typed into a field or a cell (Field::setText,
// the date editor): a date or date-time may also be the eight digits
// "ddMMyyyy" alone.
CORVEX_EXPORT bool FieldValueOfTypedText(FieldType type, QStringView text, qint64* whole, double* real);

// Day numbers from 30.12.1899. DayNumberFromDateTime reads the date and time
// fields of the value as they stand (0 for an invalid value);
// DateTimeFromDayNumber gives the wall-clock form.
CORVEX_EXPORT double DayNumberFromDateTime(const QDateTime& value);
CORVEX_EXPORT QDateTime DateTimeFromDayNumber(double dayNumber);
// The wall-clock form of a calendar date and a time of day (midnight when
// the time is left out or invalid); invalid for an invalid date.
CORVEX_EXPORT QDateTime WallClockDateTime(QDate date, QTime time = QTime(0, 0));
// The wall-clock form of a date-time in any zone: its own date and time
// fields, re-stamped (a local "now" or file time keeps the hour it showed).
CORVEX_EXPORT QDateTime WallClockOf(const QDateTime& value);
// The wall-clock form of a date, time or date-time value (a time alone on
// 30.12.1899, the day 0 of day numbers); invalid for any other value.
CORVEX_EXPORT QDateTime WallClockOfValue(const QVariant& value);
// The calendar date of a day number, without the local clock (a day the local
// clock skips whole is still its own date).
CORVEX_EXPORT QDate DateFromDayNumber(double dayNumber);

// A value that cannot be converted to a field's type.
class CORVEX_EXPORT EConvertError : public EQorException {
public:
  using EQorException::EQorException;
};

namespace Internal::DataSetField {
// Parses "dd.MM.yyyy[ HH:mm[:ss]]", ISO forms and times for a date/time type.
bool parseDateTime(const QString& text, FieldType type, double* out);
// The calendar date and the time of day of a day number, by arithmetic alone
// (no time zone: the values have none).
void splitDayNumber(double dayNumber, QDate* date, QTime* time);
// The day number of a date (whole days from 30.12.1899).
double dayNumberOfDate(QDate date);
} // namespace Internal::DataSetField

namespace Internal::DataSetStore {
// Asks the system to back a large column block with huge pages: a column of
// a million rows is then touched in a few hundred faults instead of
// hundreds of thousands (first touch of fresh memory is most of the cost of
// filling a new result table).
CORVEX_EXPORT void AdviseLargeBlock(void* block, std::size_t bytes);
constexpr std::size_t kLargeBlock = std::size_t(2) << 20;

// Blocks of their own, taken from the system and given back to it: fresh
// pages read as zeros, and a block grows or shrinks by remapping its pages,
// never by copying them. Sizes are rounded up to whole pages. MapBlock and
// RemapBlock throw std::bad_alloc when the system refuses. They choose the
// page size of a block themselves, for the whole block: AdviseLargeBlock,
// which advises part of a block, is never used on one.
CORVEX_EXPORT void* MapBlock(std::size_t bytes);
CORVEX_EXPORT void* RemapBlock(void* block, std::size_t oldBytes, std::size_t newBytes);
CORVEX_EXPORT void UnmapBlock(void* block, std::size_t bytes);

// A growable array of plain values kept in one block. Small arrays, and
// arrays given their room by their caller (reserve, appendZeros), live in
// the heap, where the memory a dropped table frees is kept for the next
// (result tables are made again and again, and know their size). An array
// whose room came from push_back alone, doubling from the start, moves to a
// mapped block of its own once it outgrows kLargeBlock and from then on
// grows by remapping: its old copies are neither copied nor left behind as
// freed heap (together as large again as the column, resident until later
// allocations happen to reuse them).
template <typename T> class PodArray {
  static_assert(std::is_trivially_copyable_v<T>);

public:
  PodArray() = default;
  PodArray(const PodArray& o) { assign(o); }
  PodArray(PodArray&& o) noexcept : p_(o.p_), n_(o.n_), cap_(o.cap_), mapped_(o.mapped_)
  {
    o.p_ = nullptr, o.n_ = o.cap_ = 0, o.mapped_ = false;
  }
  PodArray& operator=(const PodArray& o)
  {
    if (this != &o) {
      PodArray t(o);
      swap(t);
    }
    return *this;
  }
  PodArray& operator=(PodArray&& o) noexcept
  {
    PodArray t(std::move(o));
    swap(t);
    return *this;
  }
  ~PodArray() { release(); }
  void swap(PodArray& o) noexcept
  {
    std::swap(p_, o.p_);
    std::swap(n_, o.n_);
    std::swap(cap_, o.cap_);
    std::swap(mapped_, o.mapped_);
  }
  std::size_t size() const { return n_; }
  std::size_t capacity() const { return cap_; }
  // Whether the values are in a mapped block of their own (see above).
  bool mapped() const { return mapped_; }
  bool empty() const { return n_ == 0; }
  T& operator[](std::size_t i) { return p_[i]; }
  const T& operator[](std::size_t i) const { return p_[i]; }
  T& back() { return p_[n_ - 1]; }
  T* begin() { return p_; }
  T* end() { return p_ + n_; }
  const T* begin() const { return p_; }
  const T* end() const { return p_ + n_; }
  void push_back(const T& v)
  {
    if (n_ == cap_)
      grow();
    p_[n_++] = v;
  }
  void reserve(std::size_t n)
  {
    if (n > cap_)
      reallocate(n);
  }
  // Appends count values whose bytes are all zero (0, 0.0, an empty text
  // place) in one step. An empty array takes a block from calloc, which
  // leaves memory fresh from the system (zero already) untouched: its pages
  // are written once, by the fill that follows.
  void appendZeros(std::size_t count)
  {
    if (count == 0)
      return;
    if (!p_) {
      T* q = static_cast<T*>(std::calloc(count, sizeof(T)));
      if (!q)
        throw std::bad_alloc();
      p_ = q;
      n_ = cap_ = count;
      if (count * sizeof(T) >= kLargeBlock)
        AdviseLargeBlock(p_, count * sizeof(T));
      return;
    }
    if (n_ + count > cap_)
      reallocate(n_ + count);
    std::memset(static_cast<void*>(p_ + n_), 0, count * sizeof(T));
    n_ += count;
  }
  void clear() { n_ = 0; }
  // Drops the values from n on (the capacity stays).
  void truncate(std::size_t n)
  {
    if (n < n_)
      n_ = n;
  }
  void shrink_to_fit()
  {
    if (cap_ != n_)
      reallocate(n_);
  }

private:
  void assign(const PodArray& o)
  {
    if (o.n_ == 0)
      return;
    reallocate(o.n_);
    std::memcpy(p_, o.p_, o.n_ * sizeof(T));
    n_ = o.n_;
  }
  void release() noexcept
  {
    if (mapped_)
      UnmapBlock(p_, cap_ * sizeof(T));
    else
      std::free(p_);
    p_ = nullptr;
    cap_ = 0;
    mapped_ = false;
  }
  // Doubles the room (push_back). Room that is no power of two came from
  // the caller (reserve, appendZeros) or from a squeeze.
  void grow()
  {
    const std::size_t cap = cap_ < 64 ? 64 : cap_ * 2;
    if (mapped_ || cap * sizeof(T) <= kLargeBlock || !std::has_single_bit(cap_)) {
      reallocate(cap);
      return;
    }
    T* q = static_cast<T*>(MapBlock(cap * sizeof(T)));
    if (n_ != 0)
      std::memcpy(static_cast<void*>(q), p_, n_ * sizeof(T));
    std::free(p_);
    p_ = q;
    cap_ = cap;
    mapped_ = true;
  }
  void reallocate(std::size_t cap)
  {
    if (cap == 0) {
      release();
      return;
    }
    if (mapped_) {
      p_ = static_cast<T*>(RemapBlock(p_, cap_ * sizeof(T), cap * sizeof(T)));
      cap_ = cap;
      return;
    }
    T* q = static_cast<T*>(std::realloc(p_, cap * sizeof(T)));
    if (!q)
      throw std::bad_alloc();
    p_ = q;
    cap_ = cap;
    if (cap * sizeof(T) >= kLargeBlock)
      AdviseLargeBlock(p_, cap * sizeof(T));
  }
  T* p_ = nullptr;
  std::size_t n_ = 0, cap_ = 0;
  bool mapped_ = false; // p_ is a block of MapBlock's
};

// The values of one field for every physical row of its data set.
struct CORVEX_EXPORT FieldColumn {
  enum class Kind : std::uint8_t { I32, I64, U8, F64, Str, Bytes };
  // The place of a text: its block, its position in the block and its
  // length in code units. A text of kWhole code units or more has a block of
  // its own, written once, and kWhole as its length: the block's size.
  struct StrRef {
    std::uint16_t block = 0;
    std::uint16_t pos = 0;
    std::uint16_t length = 0;
  };
  static_assert(sizeof(StrRef) == 6 && alignof(StrRef) == 2, "a text's place takes 6 bytes a row");
  static constexpr std::uint16_t kWhole = 0xFFFF;
  Kind kind = Kind::I32;
  PodArray<std::uint64_t> nulls; // bit set = Null
  // How many bits of nulls are set. While it is 0 a read of a row's Null
  // state needs no bit: a scan over rows out of memory order then touches
  // the values alone, not a second cache line a row for its bit.
  std::size_t nullRows = 0;
  PodArray<std::int32_t> i32;
  PodArray<std::int64_t> i64;
  PodArray<std::uint8_t> u8;
  PodArray<double> f64;
  PodArray<StrRef> str;
  // All texts of the column, back to back, in blocks of up to kBlock code
  // units (a text of kWhole or more has a block of its own); a place names
  // its block and position, so a growing column never moves its old texts.
  // A block is shared by every column a text of it was copied into
  // (shareText): the copy refers to the same characters. Written characters
  // never change: only the column that made a block writes into it, past
  // every text already in it, and never beyond its capacity while another
  // column holds it (which would move the characters).
  static constexpr std::size_t kBlock = 65536;
  struct BlockRef {
    const char16_t* data = nullptr; // block->data(), at hand for textAt
    std::shared_ptr<std::vector<char16_t>> block;
  };
  std::vector<BlockRef> blocks;
  static constexpr std::uint32_t kNoBlock = 0xFFFFFFFFu;
  std::uint32_t own = kNoBlock; // the block this column made and writes new texts into
  std::size_t wasted = 0;       // code units no longer referenced
  // shareText: the source's block number -> the number here + 1 (checked
  // against the block itself before use), and how many texts were shared
  // since squeeze last looked whether the shared blocks are worth keeping.
  std::vector<std::uint32_t> shareMap;
  std::size_t sharedSinceSqueeze = 0;
  // Short texts placed here, found by their hash: a text equal to one of
  // them takes its place instead of a copy of its characters, so a column of
  // few distinct values (departments, towns, codes) keeps each once and a
  // walk over its rows in any order reads the same few characters. The
  // table stops growing at kSeenMax places and starts afresh when full; it
  // is given up while texts seldom repeat (most values distinct).
  struct SeenText {
    std::uint32_t hash = 0;
    StrRef ref; // length 0: a free slot
  };
  static constexpr std::size_t kSeenMax = 8192;
  static constexpr qsizetype kSeenLength = 64; // longer texts are placed anew
  std::vector<SeenText> seen;
  std::size_t seenCount = 0;
  std::size_t seenLooked = 0, seenFound = 0; // look-ups and hits since the last check
  bool seenOff = false;
  // Code units of texts that took a place already there: counted with the
  // blocks' characters when the wasted share is weighed (a shared place
  // overwritten counts as wasted once per row that held it).
  std::size_t reusedUnits = 0;
  std::vector<QByteArray> bytes;

  void reset(FieldType type);
  void clearRows();
  void appendNullRow();
  // The same for count rows at once: the null bits set word by word.
  void appendNullRows(std::size_t count);
  // Drops the rows from rows on, which must be Null (appended and never
  // filled): the bits past the last row are left clear.
  void truncateRows(std::size_t rows);
  void reserve(std::size_t rows);
  std::size_t rows() const;
  bool isNull(std::size_t row) const { return nullRows != 0 && ((nulls[row >> 6] >> (row & 63)) & 1u); }
  void setNull(std::size_t row, bool null);
  // Clears the Null bit of a row whose value was just written.
  void clearNullBit(std::size_t row)
  {
    std::uint64_t& word = nulls[row >> 6];
    const std::uint64_t bit = std::uint64_t(1) << (row & 63);
    if (word & bit) {
      word &= ~bit;
      --nullRows;
    }
  }
  // Asks the processor to fetch the value of a row (of a text: its place)
  // ahead of its use, for scans that visit rows out of their memory order.
  void prefetch(std::size_t row) const
  {
    switch (kind) {
    case Kind::I32: __builtin_prefetch(i32.begin() + row); break;
    case Kind::I64: __builtin_prefetch(i64.begin() + row); break;
    case Kind::U8: __builtin_prefetch(u8.begin() + row); break;
    case Kind::F64: __builtin_prefetch(f64.begin() + row); break;
    case Kind::Str: __builtin_prefetch(str.begin() + row); break;
    case Kind::Bytes: break;
    }
  }
  // The same for the characters of a text, once its place is at hand.
  void prefetchText(std::size_t row) const
  {
    if (kind != Kind::Str)
      return;
    const StrRef& r = str[row];
    if (r.length != 0)
      __builtin_prefetch(blocks[r.block].data + r.pos);
  }
  // The characters of the place r among the blocks in.
  static QStringView textIn(const std::vector<BlockRef>& in, const StrRef& r)
  {
    // One test for the two rare lengths: 0 (Null or empty) and kWhole.
    if (std::uint16_t(r.length + 1) <= 1)
      return r.length == 0 ? QStringView(u"", 0) : QStringView(in[r.block].data, qsizetype(in[r.block].block->size()));
    return QStringView(in[r.block].data + r.pos, qsizetype(r.length));
  }
  QStringView textAt(std::size_t row) const { return textIn(blocks, str[row]); }
  std::size_t textLength(const StrRef& r) const { return std::size_t(textIn(blocks, r).size()); }
  void setText(std::size_t row, QStringView value);
  // Row row takes the text of row fromRow of from (a column of the same
  // kind) without copying its characters: it refers to from's block.
  void shareText(std::size_t row, const FieldColumn& from, std::size_t fromRow);
  // Rows firstRow .. firstRow + count - 1 take the values (Null included) of
  // rows fromRows[0 .. count - 1] of from, a column of the same kind other
  // than Bytes; texts are shared as shareText does.
  void copyRows(std::size_t firstRow, const FieldColumn& from, const std::uint32_t* fromRows, std::size_t count);
  // Rows 0 .. count - 1 (rows() at least count) become rows fromRows[0 ..
  // count - 1] of from, a column of the same kind other than Bytes, in a
  // loop per column of plain copies with the cells fetched ahead: for a copy
  // column that nothing writes texts into, since a text column takes from's
  // blocks as they are (rows past count are left with unspecified values).
  void gatherRows(const FieldColumn& from, const std::uint32_t* fromRows, std::size_t count);
  void compactText(std::size_t skipRow);
  StrRef placeText(QStringView value);
  StrRef placeNewText(QStringView value);
  std::size_t bytesUsed() const;
  void squeeze();
};
} // namespace Internal::DataSetStore

class CORVEX_EXPORT Field {
public:
  using Column = Internal::DataSetStore::FieldColumn;
  // Display text handler: (field, text, forDisplay); forDisplay false asks for the edit text.
  using GetTextHandler = std::function<void(Field&, QString& text, bool forDisplay)>;
  using SetTextHandler = std::function<void(Field&, const QString& text)>;
  using ChangeHandler = std::function<void(Field&)>;

  Field(DataSet* owner, const QString& name, FieldType type, int size);
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  DataSet* dataSet() const { return owner_; }
  const QString& fieldName() const { return name_; }
  FieldType dataType() const { return type_; }
  QString typeName() const { return fieldTypeName(type_); }
  int typeNumber() const { return fieldTypeNumber(type_); }
  // Position among the data set's fields, from 0; setIndex moves the field.
  int index() const;
  void setIndex(int index);

  // Properties.
  QString displayLabel() const { return displayLabel_.isEmpty() ? name_ : displayLabel_; }
  void setDisplayLabel(const QString& label) { displayLabel_ = label; }
  int size() const { return size_; }
  // A declared size (> 0) of a string or wide-string field is also its limit.
  void setSize(int size)
  {
    size_ = size;
    sizeLimited_ = size > 0;
  }
  // Whether assigning a text longer than size() to a string or wide-string
  // field raises EConvertError: true when the size was declared (addField with
  // a size, setSize); false for the default size and for texts an SQL kind
  // learned from its result, whose length no declaration limits.
  bool sizeLimited() const { return sizeLimited_; }
  void setSizeLimited(bool on) { sizeLimited_ = on; }
  // The stored value of physical row row as text when it lies outside what an
  // assignment to the field accepts (a text longer than a limited text field,
  // a number outside the SmallInt or Word range); a null text when it fits.
  QString outOfRangeText(std::size_t row) const;
  // Raises the field's conversion error ("... не е валидна стойност за поле ...") for text.
  [[noreturn]] void convertError(const QString& text) const;
  int displayWidth() const;
  void setDisplayWidth(int width) { displayWidth_ = width; }
  QString displayFormat;
  QString editMask;
  bool visible = true;
  bool readOnly = false;
  bool required = false;
  int tag = 0;
  // The attribute set's text; the user reports mark a row-number field with "1".
  QString attributeSet;
  // The constraint message; the user reports carry a field's formula in it.
  QString constraintMessage;
  Qt::Alignment alignment;
  FieldKind kind = FieldKind::Data;
  // Lookup definition (kind Lookup): the value is lookupResultField of the row
  // of lookupDataSet whose lookupKeyFields equal this data set's keyFields.
  // Writing a lookup field (setValue, setAsString, setText, clear) writes its
  // key fields: the key of the list row whose result is the value, or Null for
  // an empty value; a value the list lacks raises EConvertError.
  DataSet* lookupDataSet = nullptr;
  QString keyFields;
  QString lookupKeyFields;
  QString lookupResultField;
  // Handlers (readable, clearable, replaceable).
  GetTextHandler onGetText;
  SetTextHandler onSetText;
  ChangeHandler onChange;

  // Values of the current record.
  bool isNull() const;
  QVariant value() const; // invalid QVariant for Null
  QString asString() const;
  // The text of a string, wide string or memo field without a copy, valid
  // until the data set moves or changes; empty for Null and other types.
  QStringView asStringView() const;
  qint64 asLargeInt() const;
  int asInteger() const;
  double asFloat() const;
  bool asBoolean() const;
  QDateTime asDateTime() const; // the wall-clock form; invalid for Null
  double asDayNumber() const;   // 0 for Null
  // The date of asDateTime() by arithmetic alone (no local clock asked);
  // invalid for Null.
  QDate asDate() const;
  QByteArray asBytes() const;
  void setValue(const QVariant& value);
  void setAsString(const QString& value);
  void setAsInteger(qint64 value);
  void setAsFloat(double value);
  void setAsBoolean(bool value);
  void setAsDateTime(const QDateTime& value);
  void setAsDayNumber(double value);
  void setAsBytes(const QByteArray& value);
  void clear();
  // Display text: onGetText when set, else the value through the display format.
  QString displayText() const;
  // Edit text: onGetText (forDisplay false) when set, else asString().
  QString editText() const;
  // Through onSetText when set, else setAsString (text a user typed: a
  // date's eight digits "ddMMyyyy" are read as that date).
  void setText(const QString& text);

  // Direct access to the column (the data set's store; read-only use).
  const Column& column() const { return col_; }

private:
  friend class DataSet;
  friend class FilterExpression;
  std::size_t row() const;
  // Where the current record's cells are read: the cursor walk's copy of
  // them (DataSet::fillWalkWindow) while it holds the current row, else the
  // column at the current physical row (row SIZE_MAX: no current record).
  struct At {
    const Column& column;
    std::size_t row;
  };
  At at() const;
  QVariant cellOf(const Column& c, std::size_t row) const;
  void beforeWrite();
  void afterWrite();
  void writeThroughKey(const QVariant& value);
  QVariant cell(std::size_t row) const;
  void storeCell(std::size_t row, const QVariant& value); // no checks, no events
  // After an assignment stored a value: one outside the field's size or range
  // is replaced by before and raises EConvertError.
  bool rangeChecked() const;
  void checkStored(std::size_t row, const QVariant& before);
  void storeText(std::size_t row, const QString& value);
  // One assignment: a lookup field outside its calculation writes through
  // its key fields; otherwise store puts value into the row's cell, between
  // the write's events, and a range-checked field is checked after it.
  template <typename Value, typename Store> void assign(const Value& value, Store store);

  // The lookup definition split into fields once; made again when its texts,
  // its data set or the fields of either data set change.
  struct LookupFields {
    QString keyFields, lookupKeyFields, lookupResultField;
    const DataSet* lookupDataSet = nullptr;
    std::uint64_t lookupSerial = 0;
    int ownFieldsVersion = -1, lookupFieldsVersion = -1;
    std::vector<Field*> keys, lookupKeys, results;
  };
  const LookupFields& lookupFields();
  std::unique_ptr<LookupFields> lookupFields_;

  DataSet* owner_;
  // Set by a read of the current record: the cursor's walk copies this
  // field's cells of the rows ahead (DataSet::fetchAheadOfWalk).
  mutable bool readByCursor_ = false;
  // The cells of the rows of the walk's window (DataSet::fillWalkWindow), in
  // visible order; valid while generation is the data set's window generation.
  struct WalkCopy {
    Column cells;
    std::uint64_t generation = 0;
  };
  std::unique_ptr<WalkCopy> walkCopy_;
  QString name_;
  FieldType type_;
  int size_;
  bool sizeLimited_ = false;
  int displayWidth_ = 0;
  QString displayLabel_;
  Column col_;
};
