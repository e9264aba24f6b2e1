// The visible rows of a data set: sort, filter and master/detail link.
#include "DataSet.h"

#include "DataSetFilterExpr.h"

#include <QRegularExpression>

#include <algorithm>

namespace Internal::DataSetView {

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

void DataSet::sortOrder()
{
  dataChanged();
  if (sortKeys_.empty())
    return;
  const SortKey& first = sortKeys_.front();
  const Field::Column& c = first.field->column();
  if (c.kind != Field::Column::Kind::Str || order_.size() < 1024) {
    std::stable_sort(order_.begin(), order_.end(),
                     [this](std::uint32_t a, std::uint32_t b) { return rowLess(a, b); });
    return;
  }
  // Texts: eight folded code units of each row's text, packed, decide most
  // comparisons without touching the texts themselves. They are taken after
  // the folded prefix every text shares ("Отдел 0001", "Отдел 0002"), which
  // decides nothing.
  struct Prefixed {
    std::uint64_t prefix, prefix2;
    std::uint32_t row;
    bool null;
  };
  qsizetype shared = -1;
  QStringView firstText;
  for (const std::uint32_t row : order_) {
    if (c.isNull(row))
      continue;
    const QStringView t = c.textAt(row);
    if (shared < 0) {
      firstText = t;
      shared = t.size();
      continue;
    }
    qsizetype k = 0;
    const qsizetype n = std::min(shared, t.size());
    while (k < n && Internal::DataSetView::fold(t.utf16()[k]) == Internal::DataSetView::fold(firstText.utf16()[k]))
      ++k;
    shared = k;
    if (shared == 0)
      break;
  }
  const qsizetype skip = std::max<qsizetype>(shared, 0);
  std::vector<Prefixed> keys(order_.size());
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const std::uint32_t row = order_[i];
    std::uint64_t p = 0, p2 = 0;
    const bool null = c.isNull(row);
    if (!null) {
      const QStringView t = c.textAt(row);
      for (qsizetype k = skip; k < skip + 4; ++k)
        p = (p << 16) | (k < t.size() ? Internal::DataSetView::fold(t.utf16()[k]) : 0u);
      for (qsizetype k = skip + 4; k < skip + 8; ++k)
        p2 = (p2 << 16) | (k < t.size() ? Internal::DataSetView::fold(t.utf16()[k]) : 0u);
    }
    keys[i] = {p, p2, row, null};
  }
  const bool desc = first.descending;
  std::stable_sort(keys.begin(), keys.end(), [this, desc](const Prefixed& a, const Prefixed& b) {
    int c3 = 0;
    if (a.null != b.null)
      c3 = a.null ? -1 : 1;
    else if (a.prefix != b.prefix)
      c3 = a.prefix < b.prefix ? -1 : 1;
    else if (a.prefix2 != b.prefix2)
      c3 = a.prefix2 < b.prefix2 ? -1 : 1;
    if (c3 != 0)
      return desc ? c3 > 0 : c3 < 0;
    return rowLess(a.row, b.row);
  });
  for (std::size_t i = 0; i < keys.size(); ++i)
    order_[i] = keys[i].row;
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
  if (sortKeys_.empty())
    std::sort(order_.begin(), order_.end());
  else
    sortOrder();
  rebuildView(true);
  notify(DataEvent::DataSetChange);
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

void DataSet::rebuildView(bool keepCurrent)
{
  dataChanged();
  const std::size_t curRow = keepCurrent && cur_ >= 0 && std::size_t(cur_) < view_.size() ? view_[std::size_t(cur_)] : SIZE_MAX;
  view_.clear();
  if (!filtered_ && !master_) {
    view_ = order_;
  } else {
    for (const std::uint32_t r : order_)
      if (passes(r))
        view_.push_back(r);
  }
  viewPosValid_ = false;
  cur_ = curRow == SIZE_MAX ? -1 : viewIndexOf(curRow);
  if (cur_ < 0)
    cur_ = view_.empty() ? -1 : 0;
  bof_ = view_.empty() || cur_ == 0;
  eof_ = view_.empty();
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
  rebuildView(true);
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
  rebuildView(false);
  notify(DataEvent::DataSetChange);
}
