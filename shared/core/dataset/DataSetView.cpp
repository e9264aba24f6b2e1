// The visible rows of a data set: sort, filter and master/detail link.
#include "DataSet.h"

#include "DataSetFilterExpr.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Internal::DataSetView {

using FieldColumn = Internal::DataSetStore::FieldColumn;

inline char16_t fold(char16_t c)
{
  if (c < 128)
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
  if (c >= 0x410 && c <= 0x42F)
    return char16_t(c + 0x20);
  if (c >= 0x430 && c <= 0x45F)
    return c;
  if (c >= 0x400 && c <= 0x40F)
    return char16_t(c + 0x50);
  return QChar::toCaseFolded(c);
}

template <typename T> int cmp3(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

// An array for one sort of n values left unwritten (each is written before
// it is read). A large one takes whole huge pages of its own, advised as
// such: its first touch a small page at a time (a fault each, at the start
// and end of a block that is not aligned to huge pages too) was much of a
// sort's cost.
template <typename T> class Scratch {
public:
  Scratch() = default;
  explicit Scratch(std::size_t n) { reset(n); }
  void reset(std::size_t n)
  {
    using Internal::DataSetStore::kLargeBlock;
    const std::size_t bytes = std::max<std::size_t>(n * sizeof(T), 1);
    void* p = nullptr;
    if (bytes >= kLargeBlock) {
      const std::size_t whole = (bytes + kLargeBlock - 1) / kLargeBlock * kLargeBlock;
      p = std::aligned_alloc(kLargeBlock, whole);
      if (p)
        Internal::DataSetStore::AdviseLargeBlock(p, whole);
    } else {
      p = std::malloc(bytes);
    }
    if (!p)
      throw std::bad_alloc();
    values_.reset(static_cast<T*>(p));
    size_ = n;
  }
  std::size_t size() const { return size_; }
  T* begin() const { return values_.get(); }
  T* end() const { return values_.get() + size_; }
  T& operator[](std::size_t i) const { return values_.get()[i]; }

private:
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  std::unique_ptr<T[], Free> values_;
  std::size_t size_ = 0;
};

// The integer codes of one sort key for the rows of an order: 0 for Null,
// then 1 up to top in the comparator's order, equal exactly where
// DataSet::compareValues gives 0.
struct KeyCodes {
  Scratch<std::uint64_t> codes; // per position in the order
  std::uint64_t top = 0;
  // The positions in the order sorted by the codes, stable, when the codes
  // were made by sorting (texts); empty otherwise.
  Scratch<std::uint32_t> sorted;
  // Sets codes to n zeros.
  void zeroCodes(std::size_t n)
  {
    codes.reset(n);
    std::fill(codes.begin(), codes.end(), 0);
  }
};

// Codes of values already mapped to unsigned numbers in their order,
// rebased to the smallest; false when the span leaves no room for Null.
template <typename Get>
bool spanCodes(const FieldColumn& c, const std::vector<std::uint32_t>& order, Get get, KeyCodes& out)
{
  std::uint64_t lo = UINT64_MAX, hi = 0;
  bool any = false;
  for (const std::uint32_t row : order)
    if (!c.isNull(row)) {
      const std::uint64_t u = get(row);
      lo = std::min(lo, u);
      hi = std::max(hi, u);
      any = true;
    }
  out.zeroCodes(order.size());
  if (!any)
    return true;
  if (hi - lo == UINT64_MAX)
    return false;
  for (std::size_t i = 0; i < order.size(); ++i)
    if (!c.isNull(order[i]))
      out.codes[i] = get(order[i]) - lo + 1;
  out.top = hi - lo + 1;
  return true;
}

// Sorts texts by the one text comparison, stable: each(see) calls see(id,
// text) for every text, ids rising; textOf(id) gives an id's text again;
// hand(id, code) is called in the new order, with codes 1, 2, ... equal
// exactly where the comparison gives 0. Returns the last code.
//
// The folded code units of every text, each as its place among the folded
// code units the texts use (1, 2, ... in their order; 0 past the text's
// end), are packed into two 64-bit words, so the words compare as the texts'
// folded beginnings do. They are taken after the folded beginning every
// text shares ("Отдел 0001", "Отдел 0002"). The texts are sorted by the
// words with a stable radix sort, most significant byte first, that hands
// them on as it finishes them: texts of equal words share a code unless
// they go on past the words (or letter case counts), and only those are
// compared as texts.
template <typename Each, typename TextOf, typename Hand>
std::uint64_t sortTexts(Each each, TextOf textOf, bool caseSensitive, Hand hand)
{
  // Which code units occur, and the folded beginning every text shares.
  std::array<std::uint64_t, 1024> units{};
  const char16_t* first = nullptr;
  qsizetype skip = 0;
  std::size_t texts = 0;
  each([&](std::uint32_t, QStringView t) {
    const char16_t* p = t.utf16();
    for (qsizetype k = 0; k < t.size(); ++k)
      units[p[k] >> 6] |= std::uint64_t(1) << (p[k] & 63);
    if (texts++ == 0) {
      first = p;
      skip = t.size();
    } else {
      const qsizetype m = std::min(skip, t.size());
      qsizetype k = 0;
      while (k < m && (p[k] == first[k] || fold(p[k]) == fold(first[k])))
        ++k;
      skip = k;
    }
  });
  if (texts == 0)
    return 0;
  // The place of each folded code unit among those that occur, and of each
  // code unit that occurs that of its folded one.
  std::array<std::uint64_t, 1024> folded{};
  for (std::size_t w = 0; w < units.size(); ++w)
    for (std::uint64_t bits = units[w]; bits != 0; bits &= bits - 1) {
      const char16_t f = fold(char16_t(w * 64 + std::size_t(std::countr_zero(bits))));
      folded[f >> 6] |= std::uint64_t(1) << (f & 63);
    }
  std::array<std::uint32_t, 1024> below{};
  std::uint32_t kinds = 0;
  for (std::size_t w = 0; w < folded.size(); ++w) {
    below[w] = kinds;
    kinds += std::uint32_t(std::popcount(folded[w]));
  }
  const Scratch<std::uint32_t> place(65536); // written for the code units that occur
  for (std::size_t w = 0; w < units.size(); ++w)
    for (std::uint64_t bits = units[w]; bits != 0; bits &= bits - 1) {
      const char16_t u = char16_t(w * 64 + std::size_t(std::countr_zero(bits)));
      const char16_t f = fold(u);
      place[u] =
          below[f >> 6] + std::uint32_t(std::popcount(folded[f >> 6] & ((std::uint64_t(1) << (f & 63)) - 1))) + 1;
    }
  const int bits = std::max(1, int(std::bit_width(kinds)));
  const qsizetype per = 64 / bits; // code units in a word
  const qsizetype reach = skip + 2 * per;
  struct Entry {
    std::uint64_t w0, w1;
    std::uint32_t id;
  };
  const Scratch<Entry> entries(texts), other(texts);
  {
    const std::uint32_t* rank = place.begin();
    Entry* e = entries.begin();
    each([&](std::uint32_t id, QStringView t) {
      const char16_t* p = t.utf16() + skip;
      const qsizetype len = t.size() - skip;
      std::uint64_t w0 = 0, w1 = 0;
      const qsizetype m0 = std::min(len, per), m1 = std::min(len, 2 * per);
      for (qsizetype k = 0; k < m0; ++k)
        w0 |= std::uint64_t(rank[p[k]]) << (64 - bits * (k + 1));
      for (qsizetype k = per; k < m1; ++k)
        w1 |= std::uint64_t(rank[p[k]]) << (64 - bits * (k - per + 1));
      *e++ = {w0, w1, id};
    });
  }
  // The words' last code unit is not past the text's end: the text may go on.
  const int lastShift = 64 - bits * int(per);
  const std::uint64_t unitMask = (std::uint64_t(1) << bits) - 1;
  const auto goesOn = [&](const Entry& e) { return ((e.w1 >> lastShift) & unitMask) != 0; };
  const auto rest = [&](const Entry& a, const Entry& b) {
    const QStringView x = textOf(a.id), y = textOf(b.id);
    if (caseSensitive)
      return DataSet::compareText(x, y, true);
    // Their first reach code units (as far as both go) fold alike.
    const qsizetype k = std::min({reach, x.size(), y.size()});
    return DataSet::compareText(x.sliced(k), y.sliced(k));
  };
  std::uint64_t code = 0;
  // Texts of equal words, in the order they came.
  const auto handRun = [&](Entry* run, std::size_t m) {
    if (m > 1 && (caseSensitive || goesOn(run[0]))) {
      std::stable_sort(run, run + m, [&](const Entry& a, const Entry& b) { return rest(a, b) < 0; });
      for (std::size_t j = 0; j < m; ++j) {
        if (j == 0 || rest(run[j - 1], run[j]) != 0)
          ++code;
        hand(run[j].id, code);
      }
      return;
    }
    ++code;
    for (std::size_t j = 0; j < m; ++j)
      hand(run[j].id, code);
  };
  const auto same = [](const Entry& a, const Entry& b) { return a.w0 == b.w0 && a.w1 == b.w1; };
  const auto less = [](const Entry& a, const Entry& b) { return a.w0 != b.w0 ? a.w0 < b.w0 : a.w1 < b.w1; };
  const int perWord = (bits * int(per) + 7) / 8; // bytes of a word that hold code units
  const int digits = 2 * perWord;
  const auto digitOf = [&](const Entry& e, int d) {
    return unsigned(d < perWord ? e.w0 >> (56 - 8 * d) : e.w1 >> (56 - 8 * (d - perWord))) & 0xFFu;
  };
  // Sorts the m entries at x by digits d on (tmp: as many entries of room),
  // stable, and hands them on in their new order.
  const auto sortFrom = [&](auto& self, Entry* x, Entry* tmp, std::size_t m, int d) -> void {
    if (m <= 32) {
      for (std::size_t j = 1; j < m; ++j) {
        const Entry v = x[j];
        std::size_t k = j;
        for (; k > 0 && less(v, x[k - 1]); --k)
          x[k] = x[k - 1];
        x[k] = v;
      }
      for (std::size_t j = 0; j < m;) {
        std::size_t k = j + 1;
        while (k < m && same(x[j], x[k]))
          ++k;
        handRun(x + j, k - j);
        j = k;
      }
      return;
    }
    std::size_t j = 1;
    while (j < m && same(x[0], x[j]))
      ++j;
    for (; j < m && d < digits; ++d) {
      std::array<std::uint32_t, 256> count{};
      for (std::size_t k = 0; k < m; ++k)
        ++count[digitOf(x[k], d)];
      if (count[digitOf(x[0], d)] == m)
        continue; // every entry shares this digit
      std::array<std::uint32_t, 256> at{};
      for (std::uint32_t b = 1; b < 256; ++b)
        at[b] = at[b - 1] + count[b - 1];
      for (std::size_t k = 0; k < m; ++k)
        tmp[at[digitOf(x[k], d)]++] = x[k];
      std::size_t from = 0;
      for (std::uint32_t b = 0; b < 256; ++b)
        if (count[b] != 0) {
          self(self, tmp + from, x + from, count[b], d + 1);
          from += count[b];
        }
      return;
    }
    handRun(x, m); // equal words (entries that share every digit share their words)
  };
  sortFrom(sortFrom, entries.begin(), other.begin(), texts, 0);
  return code;
}

// The codes of a text key. Each distinct text is found once through a hash
// table, the distinct texts are sorted (sortTexts) and every row takes its
// text's code, while the distinct texts are few: at most 65 536 (the table
// stays in the processor's caches) and an eighth of the rows (the rows
// looked up in vain when there are more stay few). Past that the rows'
// texts are sorted as they are, the positions handed on in their new order.
bool textCodes(const FieldColumn& c, const std::vector<std::uint32_t>& order, bool caseSensitive, KeyCodes& out)
{
  const std::size_t n = order.size();
  out.zeroCodes(n);
  const std::size_t most = std::min<std::size_t>(65536, n / 8);
  std::vector<QStringView> distinct;
  std::vector<std::size_t> hashes;
  distinct.reserve(most);
  hashes.reserve(most);
  // A bucket holds a distinct text's number and the high half of its hash,
  // so a probe reads the text only when the halves agree.
  constexpr std::uint64_t empty = UINT64_MAX;
  const auto bucketOf = [](std::size_t h, std::uint32_t id) { return (std::uint64_t(h) >> 32 << 32) | id; };
  std::vector<std::uint64_t> buckets(1024, empty);
  std::size_t mask = buckets.size() - 1;
  bool few = true;
  for (std::size_t i = 0; i < n && few; ++i) {
    const std::uint32_t row = order[i];
    if (c.isNull(row))
      continue;
    const QStringView t = c.textAt(row);
    const std::size_t h = qHash(t);
    const std::uint64_t high = std::uint64_t(h) >> 32 << 32;
    std::size_t slot = h & mask;
    std::uint32_t id = UINT32_MAX;
    for (; buckets[slot] != empty; slot = (slot + 1) & mask) {
      if ((buckets[slot] & ~std::uint64_t(UINT32_MAX)) != high)
        continue;
      const std::uint32_t k = std::uint32_t(buckets[slot]);
      const QStringView d = distinct[k];
      if (hashes[k] == h && d.size() == t.size() &&
          std::memcmp(d.utf16(), t.utf16(), std::size_t(t.size()) * sizeof(char16_t)) == 0) {
        id = k;
        break;
      }
    }
    if (id == UINT32_MAX) {
      if (distinct.size() == most) {
        few = false;
        break;
      }
      id = std::uint32_t(distinct.size());
      distinct.push_back(t);
      hashes.push_back(h);
      buckets[slot] = bucketOf(h, id);
      if (distinct.size() * 2 > buckets.size()) {
        buckets.assign(buckets.size() * 2, empty);
        mask = buckets.size() - 1;
        for (std::uint32_t k = 0; k < distinct.size(); ++k) {
          std::size_t s = hashes[k] & mask;
          while (buckets[s] != empty)
            s = (s + 1) & mask;
          buckets[s] = bucketOf(hashes[k], k);
        }
      }
    }
    out.codes[i] = std::uint64_t(id) + 1;
  }
  if (few) {
    std::vector<std::uint64_t> rank(distinct.size());
    out.top = sortTexts(
        [&](auto see) {
          for (std::uint32_t k = 0; k < distinct.size(); ++k)
            see(k, distinct[k]);
        },
        [&](std::uint32_t k) { return distinct[k]; }, caseSensitive,
        [&](std::uint32_t k, std::uint64_t code) { rank[k] = code; });
    for (std::uint64_t& code : out.codes)
      if (code != 0)
        code = rank[code - 1];
    return true;
  }
  // Every row's code is written below; Null rows keep 0.
  out.sorted.reset(n);
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (c.isNull(order[i]))
      out.sorted[k++] = std::uint32_t(i); // Null first, in the order
  out.top = sortTexts(
      [&](auto see) {
        for (std::size_t i = 0; i < n; ++i)
          if (!c.isNull(order[i]))
            see(std::uint32_t(i), c.textAt(order[i]));
      },
      [&](std::uint32_t i) { return c.textAt(order[i]); }, caseSensitive,
      [&](std::uint32_t i, std::uint64_t code) {
        out.codes[i] = code;
        out.sorted[k++] = i;
      });
  return true;
}

// A double as an unsigned number of the same order (-0 as 0).
inline std::uint64_t floatOrder(double v)
{
  if (v == 0)
    v = 0;
  std::uint64_t u = 0;
  std::memcpy(&u, &v, sizeof u);
  return (u >> 63) != 0 ? ~u : (u | (std::uint64_t(1) << 63));
}

// The smallest power of ten up to 10 000 that makes every number of the
// column a whole number that gives the number back exactly (amounts of few
// decimals, day numbers), 0 when there is none. Such whole numbers keep the
// numbers' order and equality (-0 as 0) in a far narrower span than their
// bits, so the radix sort has fewer and smaller passes.
double decimalScale(const FieldColumn& c, const std::vector<std::uint32_t>& order)
{
  auto whole = [](double v, double scale) {
    const double x = v * scale;
    return std::fabs(x) < 9007199254740992.0 && double(std::llround(x)) / scale == v;
  };
  double scale = 1;
  for (const std::uint32_t row : order)
    if (!c.isNull(row))
      while (!whole(c.f64[row], scale))
        if ((scale *= 10) > 10000)
          return 0;
  if (scale == 1)
    return scale;
  for (const std::uint32_t row : order) // a number fitting a smaller scale need not fit this one
    if (!c.isNull(row) && !whole(c.f64[row], scale))
      return 0;
  return scale;
}

bool makeCodes(const FieldColumn& c, const std::vector<std::uint32_t>& order, bool caseSensitive, KeyCodes& out)
{
  using K = FieldColumn::Kind;
  switch (c.kind) {
  case K::I32:
    return spanCodes(c, order, [&](std::uint32_t r) { return std::uint64_t(std::int64_t(c.i32[r]) + INT32_MAX + 1); }, out);
  case K::I64:
    return spanCodes(c, order, [&](std::uint32_t r) { return std::uint64_t(c.i64[r]) ^ (std::uint64_t(1) << 63); }, out);
  case K::U8: return spanCodes(c, order, [&](std::uint32_t r) { return std::uint64_t(c.u8[r]); }, out);
  case K::F64:
    for (const std::uint32_t row : order)
      if (!c.isNull(row) && std::isnan(c.f64[row]))
        return false; // NaN is equal to every number: no order to code
    if (const double scale = decimalScale(c, order); scale > 0)
      return spanCodes(
          c, order,
          [&](std::uint32_t r) { return std::uint64_t(std::llround(c.f64[r] * scale)) ^ (std::uint64_t(1) << 63); }, out);
    return spanCodes(c, order, [&](std::uint32_t r) { return floatOrder(c.f64[r]); }, out);
  case K::Str: return textCodes(c, order, caseSensitive, out);
  case K::Bytes: return false;
  }
  return false;
}

// Stable LSD radix sort of entries of stride words by the given bytes
// (word, byte), least significant first; a byte every entry shares is skipped.
void radixSort(std::vector<std::uint64_t>& entries, std::size_t n, std::size_t stride,
               const std::vector<std::pair<std::size_t, int>>& digits)
{
  std::vector<std::array<std::size_t, 256>> counts(digits.size());
  for (auto& c : counts)
    c.fill(0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t* e = &entries[i * stride];
    for (std::size_t d = 0; d < digits.size(); ++d)
      ++counts[d][(e[digits[d].first] >> (8 * digits[d].second)) & 0xFF];
  }
  std::vector<std::uint64_t> other(entries.size());
  for (std::size_t d = 0; d < digits.size(); ++d) {
    std::array<std::size_t, 256>& count = counts[d];
    if (std::find(count.begin(), count.end(), n) != count.end())
      continue;
    std::size_t sum = 0;
    for (std::size_t& k : count) {
      const std::size_t here = k;
      k = sum;
      sum += here;
    }
    const std::size_t word = digits[d].first;
    const int shift = 8 * digits[d].second;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t* e = &entries[i * stride];
      std::uint64_t* to = &other[count[(e[word] >> shift) & 0xFF]++ * stride];
      for (std::size_t w = 0; w < stride; ++w)
        to[w] = e[w];
    }
    entries.swap(other);
  }
}

} // namespace Internal::DataSetView

int DataSet::compareText(QStringView a, QStringView b, bool caseSensitive)
{
  const qsizetype n = std::min(a.size(), b.size());
  const char16_t* pa = a.utf16();
  const char16_t* pb = b.utf16();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t x = pa[i], y = pb[i];
    if (x == y)
      continue;
    const char16_t fx = Internal::DataSetView::fold(x), fy = Internal::DataSetView::fold(y);
    if (fx != fy)
      return fx < fy ? -1 : 1;
  }
  const int bySize = Internal::DataSetView::cmp3(a.size(), b.size());
  if (bySize != 0 || !caseSensitive)
    return bySize;
  for (qsizetype i = 0; i < n; ++i)
    if (pa[i] != pb[i])
      return pa[i] < pb[i] ? -1 : 1;
  return 0;
}

int DataSet::compareValues(const Field& f, std::size_t a, std::size_t b, bool caseSensitive)
{
  return compareValues(f, a, f, b, caseSensitive);
}

int DataSet::compareValues(const Field& fa, std::size_t a, const Field& fb, std::size_t b, bool caseSensitive)
{
  const Field::Column& c = fa.column();
  const Field::Column& d = fb.column();
  const bool na = c.isNull(a), nb = d.isNull(b);
  if (na || nb)
    return na == nb ? 0 : (na ? -1 : 1);
  using K = Field::Column::Kind;
  if (c.kind != d.kind)
    throw EQorException(QStringLiteral("Полетата \"%1\" и \"%2\" са от различен вид и не се сравняват.")
                            .arg(fa.fieldName(), fb.fieldName()));
  switch (c.kind) {
  case K::I32: return Internal::DataSetView::cmp3(c.i32[a], d.i32[b]);
  case K::I64: return Internal::DataSetView::cmp3(c.i64[a], d.i64[b]);
  case K::U8: return Internal::DataSetView::cmp3(c.u8[a], d.u8[b]);
  case K::F64: return Internal::DataSetView::cmp3(c.f64[a], d.f64[b]);
  case K::Str: return compareText(c.textAt(a), d.textAt(b), caseSensitive);
  case K::Bytes: return Internal::DataSetView::cmp3(c.bytes[a], d.bytes[b]);
  }
  return 0;
}

bool DataSet::rowLess(std::size_t a, std::size_t b) const
{
  for (const SortKey& k : sortKeys_) {
    const int c = compareValues(*k.field, a, b, sortedCaseSensitive_);
    if (c != 0)
      return k.descending ? c > 0 : c < 0;
  }
  return false;
}

void DataSet::prefetchAhead(const std::vector<const Field::Column*>& columns, int recIndex) const
{
  constexpr std::size_t ahead = 16;
  const std::size_t i = std::size_t(recIndex);
  const RowList& view = visible();
  if (view.isRun())
    return; // rows in memory order: nothing scattered to fetch ahead
  if (i + ahead < view.size())
    for (const Field::Column* c : columns)
      c->prefetch(view[i + ahead]);
  if (i + ahead / 2 < view.size())
    for (const Field::Column* c : columns)
      c->prefetchText(view[i + ahead / 2]);
}

void DataSet::fetchAheadOfWalk(int index, int step)
{
  const RowList& view = visible();
  const int n = int(view.size());
  if (view.isRun()) {
    // Rows in memory order need nothing, but for the characters of texts
    // that refer to another table's (a copy's texts shared with its
    // source): those lie in the source's order.
    constexpr int ahead = 8;
    const int near = index + step * ahead;
    if (near < 0 || near >= n)
      return;
    for (const auto& f : fields_)
      if (f->readByCursor_ && !f->col_.shareMap.empty())
        f->col_.prefetchText(std::size_t(near));
    return;
  }
  // Rows scattered over the columns: the walk reads from a window of rows
  // copied column by column (fillWalkWindow). A copy loop per column keeps
  // many loads of scattered cells in flight at once and touches one column's
  // pages at a time; the reads row by row then find consecutive cells.
  const std::size_t k = std::size_t(std::ptrdiff_t(index) - std::ptrdiff_t(windowFrom_));
  const bool valid = windowFilled_ == windowGeneration_;
  if (valid && k < windowRows_.size() && windowRows_[k] == view[std::size_t(index)])
    return;
  // A window the walk went through whole doubles the next one; one given up
  // early (a value or the state changed: a walk that edits as it goes) starts
  // small again, so such a walk copies few rows it never reads.
  windowSize_ = valid ? std::min(windowSize_ * 2, kWalkWindow) : kWalkWindowFirst;
  const int from = step > 0 ? index : std::max(0, index - windowSize_ + 1);
  const int count = step > 0 ? std::min(windowSize_, n - index) : index - from + 1;
  fillWalkWindow(from, count);
}

void DataSet::fillWalkWindow(int from, int count)
{
  const std::uint32_t* rows = visible().data() + from;
  windowRows_.assign(rows, rows + count);
  windowFrom_ = from;
  windowFilled_ = windowGeneration_;
  for (const auto& f : fields_) {
    const Field::Column& c = f->col_;
    if (!f->readByCursor_ || f->kind != FieldKind::Data || c.kind == Field::Column::Kind::Bytes)
      continue;
    std::unique_ptr<Field::WalkCopy>& w = f->walkCopy_;
    if (!w)
      w = std::make_unique<Field::WalkCopy>();
    Field::Column& cells = w->cells;
    // A fresh copy column when the kind changed, the window grew, or its
    // texts' blocks outgrew the source's (blocks the source gave up).
    if (cells.kind != c.kind || cells.rows() < std::size_t(count) || cells.blocks.size() > c.blocks.size() + 16) {
      cells.reset(f->dataType());
      cells.appendNullRows(std::size_t(std::max(count, windowSize_)));
    }
    cells.gatherRows(c, rows, std::size_t(count));
    w->generation = windowGeneration_;
  }
}

void DataSet::releaseWalkWindow()
{
  ++windowGeneration_;
  windowRows_ = {};
  for (const auto& f : fields_)
    f->walkCopy_.reset();
}

int DataSet::sortTiesBefore(int recIndex, bool caseSensitive) const
{
  if (tiesVersion_ == 0 || tiesVersion_ != dataVersion_ || filtered_ || master_ || caseSensitive != sortedCaseSensitive_ ||
      recIndex <= 0 || ties_.size() != visible().size() || std::size_t(recIndex) >= ties_.size())
    return -1;
  return ties_[std::size_t(recIndex)];
}

std::size_t DataSet::groupCodes(const std::vector<const Field*>& fields, bool caseSensitive,
                                std::vector<std::uint32_t>& groupOf) const
{
  namespace Impl = Internal::DataSetView;
  groupOf.clear();
  const RowList& rows = visible();
  const std::size_t n = rows.size();
  if (n == 0 || fields.empty())
    return 0;
  std::vector<std::uint32_t> order(n);
  for (std::size_t i = 0; i < n; ++i)
    order[i] = rows[i];
  // Each key's codes (0 for Null, then 1 .. top in the comparator's order)
  // joined as the digits of one number, the first key the most significant:
  // the numbers compare as the rows do under the keys in turn.
  std::vector<std::uint64_t> joined(n, 0);
  std::uint64_t span = 1; // the numbers lie in 0 .. span - 1
  for (const Field* f : fields) {
    Impl::KeyCodes kc;
    if (!Impl::makeCodes(f->column(), order, caseSensitive, kc) || kc.top == UINT64_MAX)
      return 0;
    const std::uint64_t base = kc.top + 1;
    if (span > UINT64_MAX / base)
      return 0;
    span *= base;
    for (std::size_t i = 0; i < n; ++i)
      joined[i] = joined[i] * base + kc.codes[i];
  }
  groupOf.resize(n);
  if (span <= 4 * n + 65536) {
    // Few possible numbers: each marks its slot, the slots in use are
    // numbered in rising order.
    std::vector<std::uint32_t> slot(std::size_t(span), 0);
    for (const std::uint64_t v : joined)
      slot[std::size_t(v)] = 1;
    std::uint32_t groups = 0;
    for (std::uint32_t& s : slot)
      s = s != 0 ? groups++ : 0;
    for (std::size_t i = 0; i < n; ++i)
      groupOf[i] = slot[std::size_t(joined[i])];
    return groups;
  }
  std::vector<std::uint64_t> distinct(joined);
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  for (std::size_t i = 0; i < n; ++i)
    groupOf[i] = std::uint32_t(std::lower_bound(distinct.begin(), distinct.end(), joined[i]) - distinct.begin());
  return distinct.size();
}

void DataSet::sortOrder()
{
  namespace Impl = Internal::DataSetView;
  dataChanged();
  ties_.clear();
  tiesVersion_ = 0;
  const std::size_t n = order_.size();
  if (sortKeys_.empty() || n < 2)
    return;
  // The rows as an array while they are sorted; a sort that leaves them in
  // the order of insertion gives the array up again.
  std::vector<std::uint32_t>& order = order_.array();
  struct Settle {
    RowList& rows;
    ~Settle() { rows.settle(); }
  } settle{order_};
  // Every key that can be coded becomes one integer per row; the codes of
  // the keys, most significant first, are packed into 64-bit words (a key
  // never straddles two words) and the rows sorted by the words with a
  // stable radix sort: linear in the rows, reading each column once in the
  // order of the rows.
  std::vector<Impl::KeyCodes> codes;
  for (const SortKey& k : sortKeys_) {
    Impl::KeyCodes kc;
    if (!Impl::makeCodes(k.field->column(), order, sortedCaseSensitive_, kc))
      break;
    if (k.descending)
      for (std::uint64_t& x : kc.codes)
        x = kc.top - x;
    codes.push_back(std::move(kc));
  }
  const std::size_t coded = codes.size();
  struct Place {
    std::size_t key, word;
    int shift;
  };
  std::vector<Place> places;
  std::size_t words = 0;
  int used = 64;
  for (std::size_t k = 0; k < coded; ++k) {
    const int bits = int(std::bit_width(codes[k].top));
    if (bits == 0)
      continue; // every row Null: decides nothing
    if (used + bits > 64) {
      ++words;
      used = 0;
    }
    used += bits;
    places.push_back({k, words - 1, 64 - used});
  }
  if (places.empty() && coded == sortKeys_.size()) {
    ties_.assign(n, std::uint8_t(std::min<std::size_t>(sortKeys_.size(), 255))); // every row equal: the order stays
    return;
  }
  if (sortKeys_.size() == 1 && coded == 1 && codes[0].sorted.size() == n) {
    // One key whose codes came with the positions sorted by them: the rows
    // are read off in that order, no radix sort. Descending, the groups of
    // equal codes go backwards, each in its own order: the whole reversed,
    // then each group again.
    Impl::KeyCodes& kc = codes[0];
    std::uint32_t* at = kc.sorted.begin();
    const auto codeAt = [&](std::size_t j) { return kc.codes[at[j]]; };
    if (sortKeys_[0].descending) {
      std::reverse(at, at + n);
      for (std::size_t from = 0; from < n;) {
        std::size_t to = from + 1;
        while (to < n && codeAt(to) == codeAt(from))
          ++to;
        std::reverse(at + from, at + to);
        from = to;
      }
    }
    ties_.assign(n, 0);
    for (std::size_t j = 1; j < n; ++j)
      ties_[j] = codeAt(j) == codeAt(j - 1) ? 1 : 0;
    for (std::size_t j = 0; j < n; ++j)
      at[j] = order[at[j]];
    std::copy(at, at + n, order.begin());
    return;
  }
  // Only one word of at most 32 bits: the row number rides in its low half.
  const bool packed = words == 1 && places.back().shift >= 32 && coded == sortKeys_.size();
  const std::size_t stride = packed ? 1 : words + 1;
  std::vector<std::uint64_t> entries(n * stride, 0);
  for (const Place& p : places) {
    const auto& c = codes[p.key].codes;
    for (std::size_t i = 0; i < n; ++i)
      entries[i * stride + p.word] |= c[i] << p.shift;
  }
  std::vector<std::uint64_t> codesTop;
  for (const Impl::KeyCodes& kc : codes)
    codesTop.push_back(kc.top);
  codes.clear();
  codes.shrink_to_fit();
  for (std::size_t i = 0; i < n; ++i) {
    if (packed)
      entries[i] |= order[i];
    else
      entries[i * stride + words] = order[i];
  }
  // How many leading keys each row in the new order shares with the row
  // before: the coded keys from their codes, the others by the comparator.
  // sorted: the entries in the new order (stride apart); null: through idx.
  std::vector<std::uint32_t> idx;
  auto ties = [&](const std::uint64_t* sorted, int) {
    ties_.assign(n, 0);
    std::vector<std::uint64_t> masks(sortKeys_.size(), 0);
    std::vector<const Place*> placeOf(sortKeys_.size(), nullptr);
    for (const Place& p : places) {
      placeOf[p.key] = &p;
      masks[p.key] = (std::bit_width(codesTop[p.key]) >= 64 ? ~std::uint64_t(0)
                                                              : (std::uint64_t(1) << std::bit_width(codesTop[p.key])) - 1)
                     << p.shift;
    }
    auto entry = [&](std::size_t i) { return sorted ? sorted + i * stride : &entries[std::size_t(idx[i]) * stride]; };
    for (std::size_t i = 1; i < n; ++i) {
      const std::uint64_t* a = entry(i - 1);
      const std::uint64_t* b = entry(i);
      std::size_t k = 0;
      for (; k < sortKeys_.size() && k < 255; ++k) {
        if (k < coded) {
          if (placeOf[k] && (a[placeOf[k]->word] & masks[k]) != (b[placeOf[k]->word] & masks[k]))
            break;
        } else if (compareValues(*sortKeys_[k].field, order[i - 1], order[i], sortedCaseSensitive_) != 0) {
          break;
        }
      }
      ties_[i] = std::uint8_t(k);
    }
  };
  if (coded == sortKeys_.size()) {
    std::vector<std::pair<std::size_t, int>> digits; // least significant first
    for (std::size_t w = words; w-- > 0;)
      for (int b = packed ? 4 : 0; b < 8; ++b)
        digits.push_back({w, b});
    Impl::radixSort(entries, n, stride, digits);
    for (std::size_t i = 0; i < n; ++i)
      order[i] = packed ? std::uint32_t(entries[i]) : std::uint32_t(entries[i * stride + words]);
    ties(&entries[0], 1);
    return;
  }
  // A key that cannot be coded (raw bytes, a NaN, a span of every 64-bit
  // integer): the coded keys first, the comparator for the others.
  idx.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    idx[i] = std::uint32_t(i);
  std::stable_sort(idx.begin(), idx.end(), [&](std::uint32_t a, std::uint32_t b) {
    const std::uint64_t* ea = &entries[a * stride];
    const std::uint64_t* eb = &entries[b * stride];
    for (std::size_t w = 0; w < words; ++w)
      if (ea[w] != eb[w])
        return ea[w] < eb[w];
    for (std::size_t k = coded; k < sortKeys_.size(); ++k) {
      const SortKey& key = sortKeys_[k];
      const int c = compareValues(*key.field, ea[words], eb[words], sortedCaseSensitive_);
      if (c != 0)
        return key.descending ? c > 0 : c < 0;
    }
    return false;
  });
  for (std::size_t i = 0; i < n; ++i)
    order[i] = std::uint32_t(entries[std::size_t(idx[i]) * stride + words]);
  ties(nullptr, 0);
}

bool DataSet::sortBy(const QString& text)
{
  std::vector<SortKey> keys;
  for (const QString& raw : text.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)) {
    QString item = raw.trimmed();
    bool desc = false;
    if (item.endsWith(QLatin1String(":D"), Qt::CaseInsensitive) ||
        item.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive)) {
      desc = true;
      item = item.left(item.lastIndexOf(item.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive) ? u' ' : u':'));
    } else if (item.endsWith(QLatin1String(":A"), Qt::CaseInsensitive)) {
      item.chop(2);
    } else if (item.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive)) {
      item.chop(4);
    }
    item = item.trimmed();
    if (item.isEmpty())
      continue;
    Field* f = fieldByName(item);
    if (!sortAllowed(*f))
      return false;
    keys.push_back({f, desc});
  }
  if (active())
    checkBrowseMode();
  sortKeys_ = std::move(keys);
  sortText_ = text;
  sortedCaseSensitive_ = caseSensitiveSort_;
  if (!active())
    return true;
  const std::size_t keep = cursorRow();
  if (sortKeys_.empty()) {
    ties_.clear();
    // Back to the order of the physical rows: marked and read off in one
    // pass instead of sorted (nothing to do while they are in that order).
    if (!order_.isRun()) {
      std::vector<std::uint32_t>& order = order_.array();
      std::vector<std::uint8_t> live(physical_, 0);
      for (const std::uint32_t r : order)
        live[r] = 1;
      std::size_t k = 0;
      for (std::size_t r = 0; r < physical_; ++r)
        if (live[r])
          order[k++] = std::uint32_t(r);
      order_.settle();
    }
  } else
    sortOrder();
  rebuildView(keep);
  // The ties hold while nothing changes after this sort's own notice.
  const std::uint64_t sorted = dataVersion_ + 1;
  notify(DataEvent::DataSetChange);
  tiesVersion_ = dataVersion_ == sorted && ties_.size() == order_.size() ? sorted : 0;
  return true;
}

bool DataSet::passes(std::size_t row)
{
  if (master_) {
    if (!master_->active() || master_->cur_ < 0 || master_->state_ == DataSetState::Insert)
      return false;
    for (std::size_t i = 0; i < detailFields_.size() && i < masterFields_.size(); ++i) {
      const Field* d = detailFields_[i];
      const QVariant mv = masterFields_[i]->value();
      if (!mv.isValid())
        return false;
      // Compare through the one comparator: build a probe is costly, compare texts of keys.
      const QVariant dv = d->cell(row);
      if (!dv.isValid())
        return false;
      if (isNumericType(d->dataType()) && isNumericType(masterFields_[i]->dataType())) {
        if (dv.toDouble() != mv.toDouble())
          return false;
      } else if (dv.toString() != mv.toString()) {
        return false;
      }
    }
  }
  if (filtered_) {
    ReadRow rr(this, row);
    if (events.onFilterRecord && !events.onFilterRecord(*this))
      return false;
    if (filterExpr_ && !filterExpr_->evaluate())
      return false;
  }
  return true;
}

std::size_t DataSet::cursorRow() const
{
  return cur_ >= 0 && std::size_t(cur_) < visible().size() ? visible()[std::size_t(cur_)] : SIZE_MAX;
}

void DataSet::rebuildView(std::size_t curRow)
{
  dataChanged();
  view_.clear();
  // With nothing to hide the visible rows are the order itself.
  viewShared_ = !filtered_ && !master_;
  // The cursor's row is found as the rows are made, or by one scan of the
  // order: the table of every row's place (viewIndexOf) costs a pass over
  // all rows and a table as large, for the one row; it is made when a later
  // look-up asks for it.
  int keep = -1;
  if (!viewShared_) {
    for (std::size_t i = 0; i < order_.size(); ++i)
      if (const std::uint32_t row = order_[i]; passes(row)) {
        if (row == curRow)
          keep = int(view_.size());
        view_.push_back(row);
      }
  } else if (curRow != SIZE_MAX) {
    if (order_.isRun()) {
      keep = curRow < order_.size() ? int(curRow) : -1;
    } else {
      const std::uint32_t* rows = order_.data();
      const std::uint32_t* at = std::find(rows, rows + order_.size(), std::uint32_t(curRow));
      keep = at != rows + order_.size() ? int(at - rows) : -1;
    }
  }
  viewPosValid_ = false;
  if (visible().isRun() && viewPos_.capacity() != 0)
    std::vector<std::int32_t>().swap(viewPos_); // the places of an earlier order
  cur_ = keep;
  if (cur_ < 0)
    cur_ = visible().empty() ? -1 : 0;
  bof_ = visible().empty() || cur_ == 0;
  eof_ = visible().empty();
}

void DataSet::setFiltered(bool on)
{
  if (filtered_ == on)
    return;
  if (active())
    checkBrowseMode();
  filtered_ = on;
  if (active())
    refilter();
}

QString DataSet::filterText() const { return filterExpr_ ? filterExpr_->text() : QString(); }

void DataSet::setFilterText(const QString& expression)
{
  if (expression.trimmed().isEmpty())
    filterExpr_.reset();
  else
    filterExpr_ = FilterExpression::parse(expression, *this, filterSyntax_);
  if (active() && filtered_) {
    checkBrowseMode();
    refilter();
  }
}

void DataSet::refilter()
{
  if (!active())
    return;
  rebuildView(cursorRow());
  notify(DataEvent::DataSetChange);
}

void DataSet::setMaster(DataSet* m, const QString& masterFieldNames, const QString& detailFieldNames)
{
  if (master_)
    std::erase(master_->details_, this);
  master_ = m;
  masterFields_.clear();
  detailFields_.clear();
  if (m) {
    masterFields_ = m->fieldList(masterFieldNames);
    detailFields_ = fieldList(detailFieldNames);
    if (masterFields_.size() != detailFields_.size())
      throw EQorException(QStringLiteral("Полетата на връзката главна-подчинена таблица не съвпадат."));
    m->details_.push_back(this);
  }
  if (active())
    masterChanged();
}

void DataSet::masterChanged()
{
  if (!active())
    return;
  checkBrowseMode();
  rebuildView(SIZE_MAX);
  notify(DataEvent::DataSetChange);
}
