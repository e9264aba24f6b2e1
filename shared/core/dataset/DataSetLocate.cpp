// Bookmarks, marked-row lists, locate and lookup of the data-set model.
#include "DataSet.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <cmath>

namespace Internal::DataSetLocate {

// Compares without subtracting, because row numbers are unsigned: 2 - 5 would wrap to a huge
// positive number, while this gives -1.
template <typename T> int cmp3(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

// One search value prepared for the column it is compared with.
struct Key {
  // Not owned; the field must outlive the key, since keyMatches reads the column through it.
  const Field* field = nullptr;
  bool null = false;
  bool impossible = false; // the value cannot be held by the field: nothing matches
  // The column kind decides which value is filled: i for integers and Booleans, d for
  // floating-point and date-time columns, s for texts, b for bytes.
  qint64 i = 0;
  double d = 0;
  QString s;
  QByteArray b;
};

// Converts the search value once to the column's own storage type, so that keyMatches can compare
// row after row without touching a QVariant.
Key makeKey(const Field* f, const QVariant& v, bool forText)
{
  Key k;
  k.field = f;
  if (!v.isValid() || v.isNull()) {
    k.null = true;
    return k;
  }
  using K = Field::Column::Kind;
  const int id = v.metaType().id();
  bool ok = true;
  switch (f->column().kind) {
  case K::Str:
    if (id == QMetaType::QDate)
      k.s = v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    else
      k.s = v.toString();
    if (forText)
      k.s = k.s;
    break;
  case K::I32: case K::I64:
    // A Double is rounded to a whole number, while other types are parsed from their text, so the
    // text "12.5" fails and makes the key impossible.
    k.i = id == QMetaType::Double ? std::llround(v.toDouble()) : v.toString().trimmed().toLongLong(&ok);
    break;
  case K::U8:
    // Only true/false in any case and 1/0 are accepted as text; "yes" makes the key impossible
    // instead of counting as false.
    if (id == QMetaType::QString) {
      const QString t = v.toString().trimmed();
      ok = t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1") ||
           t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0");
      k.i = (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1")) ? 1 : 0;
    } else {
      k.i = v.toBool() ? 1 : 0;
    }
    break;
  case K::F64:
    // Date-time columns hold day numbers with the time as a fraction: a QTime of 06:00 becomes
    // 21600000 / 86400000 = 0.25.
    if (isDateTimeType(f->dataType())) {
      if (id == QMetaType::QDate)
        k.d = v.toDate().isValid() ? Internal::DataSetField::dayNumberOfDate(v.toDate()) : 0;
      else if (id == QMetaType::QDateTime)
        k.d = DayNumberFromDateTime(v.toDateTime());
      else if (id == QMetaType::QTime)
        k.d = v.toTime().msecsSinceStartOfDay() / 86400000.0;
      else if (id == QMetaType::QString)
        ok = Internal::DataSetField::parseDateTime(v.toString(), f->dataType(), &k.d);
      else
        k.d = v.toDouble(&ok);
    } else {
      k.d = id == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    }
    break;
  case K::Bytes: k.b = v.toByteArray(); break;
  }
  // Kept apart from Null on purpose: "abc" sought in an integer column matches no row, not even
  // one with a Null cell.
  k.impossible = !ok;
  return k;
}

bool keyMatches(const Key& k, std::size_t row, LocateOptions o)
{
  const Field::Column& c = k.field->column();
  const bool null = c.isNull(row);
  if (k.null)
    return null;
  if (null || k.impossible)
    return false;
  using K = Field::Column::Kind;
  switch (c.kind) {
  case K::I32: return c.i32[row] == k.i;
  case K::I64: return c.i64[row] == k.i;
  case K::U8: return c.u8[row] == k.i;
  // The tolerance absorbs binary rounding, so 0.1 + 0.2 finds 0.3. In a day number 1e-9 is about
  // 0.09 ms, so times a full millisecond apart stay different.
  case K::F64: return std::fabs(c.f64[row] - k.d) < 1e-9;
  case K::Bytes: return c.bytes[row] == k.b;
  case K::Str: {
    const QStringView t = c.textAt(row);
    const Qt::CaseSensitivity cs = o.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // An empty text as partial key matches every row whose cell is not Null.
    if (o.partialKey)
      return t.startsWith(k.s, cs);
    if (t.size() != k.s.size())
      return false;
    return t.compare(k.s, cs) == 0;
  }
  }
  return false;
}

} // namespace Internal::DataSetLocate

// ---- Bookmark ------------------------------------------------------------

QString Bookmark::toString() const
{
  return isNull() ? QString() : QStringLiteral("%1:%2").arg(generation_).arg(row_);
}

Bookmark Bookmark::fromString(const QString& text)
{
  // Checks the form only, such as "3:17" for generation 3, row 17; whether that row still exists
  // is for bookmarkValid to tell. The empty text of a null bookmark splits into one part and so
  // comes back as null.
  const QStringList p = text.split(QLatin1Char(':'));
  bool ok1 = false, ok2 = false;
  if (p.size() == 2) {
    const uint g = p[0].toUInt(&ok1);
    const uint r = p[1].toUInt(&ok2);
    if (ok1 && ok2 && r != None)
      return Bookmark(r, g);
  }
  return Bookmark();
}

// ---- bookmarks ----------------------------------------------------------------

Bookmark DataSet::bookmark() const
{
  if (cur_ < 0)
    return Bookmark();
  // Stores the physical row, not the position in the view, so the bookmark still means the same
  // record after the view is reordered.
  return Bookmark(visible()[std::size_t(cur_)], generation_);
}

Bookmark DataSet::bookmarkAt(int recIndex) const
{
  if (recIndex < 0 || recIndex >= int(visible().size()))
    return Bookmark();
  return Bookmark(visible()[std::size_t(recIndex)], generation_);
}

bool DataSet::bookmarkValid(const Bookmark& b) const
{
  // The range test must come before isDead, which is then asked only about existing rows. The view
  // plays no part: a row outside it keeps a valid bookmark, though gotoBookmark returns false for
  // it.
  return !b.isNull() && b.generation_ == generation_ && b.row_ < physical_ && !isDead(b.row_);
}

// Inverts the view: physical row to visible position, or -1. The table is built on first need and
// reused, so whatever changes the view must clear viewPosValid_. With 5 physical rows and the view
// {4, 0, 2} it is {1, -1, 2, -1, 0}.
int DataSet::viewIndexOf(std::size_t row) const
{
  const RowList& view = visible();
  if (view.isRun()) { // row r is visible row r
    if (viewPos_.capacity() != 0) { // the positions of an earlier order
      // Swapping with an empty vector gives the memory back, which clear() would not do.
      std::vector<std::int32_t>().swap(viewPos_);
      viewPosValid_ = false;
    }
    return row < view.size() ? int(row) : -1;
  }
  if (!viewPosValid_) {
    viewPos_.assign(physical_, -1);
    for (std::size_t i = 0; i < view.size(); ++i)
      viewPos_[view[i]] = std::int32_t(i);
    viewPosValid_ = true;
  }
  return row < viewPos_.size() ? viewPos_[row] : -1;
}

bool DataSet::gotoBookmark(const Bookmark& b)
{
  requireActive();
  checkBrowseMode();
  if (!bookmarkValid(b))
    return false;
  const int idx = viewIndexOf(b.row_);
  if (idx < 0)
    return false;
  scrollTo(idx);
  return true;
}

int DataSet::compareBookmarks(const Bookmark& a, const Bookmark& b) const
{
  if (a.isNull() || b.isNull())
    return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
  // View order counts only if both rows are visible; otherwise both are compared by physical row.
  const int ia = viewIndexOf(a.row_), ib = viewIndexOf(b.row_);
  if (ia >= 0 && ib >= 0)
    return Internal::DataSetLocate::cmp3(ia, ib);
  return Internal::DataSetLocate::cmp3(a.row_, b.row_);
}

const Bookmark& BookmarkList::at(int i) const
{
  // index_ holds the live bookmarks and items_ may still carry removed ones, so differing sizes
  // mean that positions in items_ cannot be trusted yet.
  if (items_.size() != index_.size())
    compact();
  return items_[std::size_t(i)];
}

void BookmarkList::compact() const
{
  std::size_t out = 0;
  for (std::size_t j = 0; j < items_.size(); ++j) {
    const auto it = index_.find(keyOf(items_[j]));
    // The position must match too, not just the key. After A, B, remove A, append A, items_ is A,
    // B, A and index_ has A at 2: the first A is dropped and the result is B, A.
    if (it == index_.end() || it->second != j)
      continue;
    it->second = out;
    items_[out++] = items_[j];
  }
  items_.resize(out);
}

void BookmarkList::append(const Bookmark& b)
{
  if (b.isNull() || contains(b))
    return;
  index_.emplace(keyOf(b), items_.size());
  items_.push_back(b);
}

void BookmarkList::remove(const Bookmark& b)
{
  // Erases from the index only, which avoids shifting items_; compact() drops the leftover entry
  // later.
  if (!b.isNull())
    index_.erase(keyOf(b));
}

void BookmarkList::setCurrentRowSelected(bool selected)
{
  const Bookmark b = ds_->bookmark();
  // Without a current record the bookmark is null, and both calls ignore it.
  selected ? append(b) : remove(b);
}

bool BookmarkList::currentRowSelected() const { return contains(ds_->bookmark()); }

bool BookmarkList::refresh()
{
  const std::size_t before = index_.size();
  // Positions in index_ still fit items_ here because compaction waits until the loop is over.
  for (auto it = index_.begin(); it != index_.end();)
    it = ds_->bookmarkValid(items_[it->second]) ? std::next(it) : index_.erase(it);
  if (items_.size() != index_.size())
    compact();
  return index_.size() != before;
}

// ---- locate, lookup -------------------------------------------------------------

bool DataSet::locate(const QString& keyFields, const QVariant& value, LocateOptions options)
{
  return locate(keyFields, QVariantList{value}, options);
}

int DataSet::findVisible(const QString& keyFields, const QVariantList& values, LocateOptions options) const
{
  requireActive();
  return findVisible(fieldList(keyFields), values, options);
}

// Scans in view order and returns the first visible position where all keys match, or -1. With no
// fields and no values, the first visible row matches.
int DataSet::findVisible(const std::vector<Field*>& fl, const QVariantList& values, LocateOptions options) const
{
  requireActive();
  if (std::size_t(values.size()) != fl.size())
    throw EQorException(QStringLiteral("Броят на стойностите не съвпада с броя на полетата."));
  std::vector<Internal::DataSetLocate::Key> keys;
  keys.reserve(fl.size());
  for (std::size_t i = 0; i < fl.size(); ++i)
    keys.push_back(Internal::DataSetLocate::makeKey(fl[i], values[qsizetype(i)], true));
  const RowList& view = visible();
  for (std::size_t i = 0; i < view.size(); ++i) {
    const std::size_t row = view[i];
    if (std::all_of(keys.begin(), keys.end(),
                    [row, options](const auto& k) { return Internal::DataSetLocate::keyMatches(k, row, options); }))
      return int(i);
  }
  return -1;
}

bool DataSet::locate(const QString& keyFields, const QVariantList& values, LocateOptions options)
{
  requireActive();
  checkBrowseMode();
  const int i = findVisible(keyFields, values, options);
  if (i < 0)
    return false;
  scrollTo(i);
  return true;
}

QVariant DataSet::lookup(const QString& keyFields, const QVariantList& values, const QString& resultFields)
{
  const std::vector<Field*> rl = fieldList(resultFields);
  requireActive();
  return lookupFields(fieldList(keyFields), values, rl);
}

// Finds the first matching row without moving the cursor. A single integer or text key can use a
// hash index; other searches, including floating-point ones with their tolerance, scan through
// findVisible.
QVariant DataSet::lookupFields(const std::vector<Field*>& fl, const QVariantList& values,
                               const std::vector<Field*>& rl)
{
  using namespace Internal::DataSetLocate;
  using K = Field::Column::Kind;
  requireActive();
  int i = -1;
  bool found = false;
  if (fl.size() == 1 && values.size() == 1) {
    const Field::Column& c = fl[0]->column();
    if (c.kind == K::I32 || c.kind == K::I64 || c.kind == K::Str) {
      if (!lookupIndex_)
        lookupIndex_ = std::make_unique<LookupIndex>();
      LookupIndex& x = *lookupIndex_;
      // The index serves one field and one data version. Alternating between two key fields resets
      // it each time, so it is never built and every search scans.
      if (x.version != dataVersion_ || x.field != fl[0]) {
        x = LookupIndex();
        x.version = dataVersion_;
        x.field = fl[0];
      }
      // A few searches go through the rows; repeated ones build the index.
      if (!x.built && ++x.uses >= 4) {
        const RowList& view = visible();
        for (std::size_t v = 0; v < view.size(); ++v) {
          const std::size_t row = view[v];
          // A Null cell must stay out of the index, or its stored filler could match a real value.
          if (c.isNull(row))
            continue;
          if (c.kind == K::Str) {
            const QStringView t = c.textAt(row);
            // try_emplace keeps the first entry for a duplicate, so the index returns the same
            // topmost row as a scan.
            x.texts.try_emplace(std::u16string_view(t.utf16(), std::size_t(t.size())), int(v));
          } else {
            x.numbers.try_emplace(c.kind == K::I32 ? qint64(c.i32[row]) : c.i64[row], int(v));
          }
        }
        x.built = true;
      }
      if (x.built) {
        const Key k = makeKey(fl[0], values[0], true);
        if (!k.null) { // Null keys match Null cells: searched below.
          // Means that the index has answered, even if the answer is no row; an impossible key
          // leaves i at -1 and needs no scan.
          found = true;
          if (!k.impossible) {
            if (c.kind == K::Str) {
              const auto it = x.texts.find(std::u16string_view(reinterpret_cast<const char16_t*>(k.s.utf16()), std::size_t(k.s.size())));
              i = it == x.texts.end() ? -1 : it->second;
            } else {
              const auto it = x.numbers.find(k.i);
              i = it == x.numbers.end() ? -1 : it->second;
            }
          }
        }
      }
    }
  }
  if (!found)
    i = findVisible(fl, values, {});
  if (i < 0)
    return QVariant();
  const std::size_t row = visible()[std::size_t(i)];
  // One result field gives the bare value, several give a list in the order of rl.
  if (rl.size() == 1)
    return rl[0]->cell(row);
  QVariantList out;
  for (Field* f : rl)
    out << f->cell(row);
  return out;
}
