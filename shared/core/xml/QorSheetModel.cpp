/*
 * Holds a sheet as rows of cells, with rows and columns counted from 1 and stored from 0. Rows may
 * differ in length: reading beyond them gives an empty cell, while cellRef enlarges the sheet.
 * Derived styles are kept once per combination of base, link and number format, and are numbered
 * from firstDerivedStyle() by their position in derived_.
 */
#include "QorSheetModel.h"

#include "GlobalUFormat.h"

#include <algorithm>

QString QorSheetCell::displayText() const
{
  switch (kind) {
  case Kind::Empty:
    return QString();
  case Kind::Number:
    return FloatToStrQor(number);
  case Kind::Boolean:
    return number != 0 ? QStringLiteral("True") : QStringLiteral("False");
  default:
    return text;
  }
}

int QorSheetModel::columnCount() const
{
  std::size_t widest = 0;
  for (const QorSheetRow& r : rows)
    widest = std::max(widest, r.cells.size());
  return int(widest);
}

const QorSheetCell& QorSheetModel::cell(int row, int column) const
{
  // One shared empty cell, so the returned reference stays valid for positions outside the sheet.
  static const QorSheetCell none;
  if (row < 1 || row > rowCount() || column < 1)
    return none;
  const QorSheetRow& r = rows[std::size_t(row - 1)];
  return std::size_t(column) <= r.cells.size() ? r.cells[std::size_t(column - 1)] : none;
}

// Both row and column must be at least 1. The reference holds only until rows or cells are added
// or removed.
QorSheetCell& QorSheetModel::cellRef(int row, int column)
{
  if (rowCount() < row)
    rows.resize(std::size_t(row));
  QorSheetRow& r = rows[std::size_t(row - 1)];
  if (r.cells.size() < std::size_t(column))
    r.cells.resize(std::size_t(column));
  return r.cells[std::size_t(column - 1)];
}

void QorSheetModel::appendCopy(int first, int last)
{
  first = std::max(first, 1);
  // The end is fixed before rows are added, so the loop never copies its own copies.
  last = std::min(last, rowCount());
  if (first > last)
    return;
  rows.reserve(rows.size() + std::size_t(last - first + 1));
  for (int r = first; r <= last; ++r) {
    const QorSheetRow copy = rows[std::size_t(r - 1)];
    rows.push_back(copy);
  }
}

// Keeps row attributes and cell styles but no contents.
QorSheetRow QorSheetRow::emptyLike() const
{
  QorSheetRow row;
  row.attributes = attributes;
  row.cells.resize(cells.size());
  for (std::size_t c = 0; c < cells.size(); ++c)
    row.cells[c].style = cells[c].style;
  return row;
}

void QorSheetModel::insertRowBefore(int row)
{
  // Out-of-range positions are pulled in: with 5 rows, 9 becomes 6 and the new row goes last. It
  // takes its look from the row above, and at position 1 it is plain.
  row = std::clamp(row, 1, rowCount() + 1);
  rows.insert(rows.begin() + (row - 1), row > 1 ? rows[std::size_t(row - 2)].emptyLike() : QorSheetRow());
}

void QorSheetModel::removeRows(int first, int last)
{
  first = std::max(first, 1);
  last = std::min(last, rowCount());
  if (first > last)
    return;
  // The end is exclusive, so removing rows 2 to 3 erases indexes 1 and 2.
  rows.erase(rows.begin() + (first - 1), rows.begin() + last);
}

int QorSheetModel::derive(const Derived& wanted)
{
  // Base 3 with a link and the format "0.00" gives "3L0.00". The letter or dash after the digits
  // keeps base and format apart.
  const QString key = QString::number(wanted.base) + (wanted.link ? u'L' : u'-') + wanted.numberFormat;
  const auto known = derivedIndex_.constFind(key);
  if (known != derivedIndex_.cend())
    return firstDerivedStyle() + known.value();
  derived_.push_back(wanted);
  derivedIndex_.insert(key, int(derived_.size()) - 1);
  return firstDerivedStyle() + int(derived_.size()) - 1;
}

int QorSheetModel::linkStyle(int base)
{
  // A derived style is derived again from its own base.
  if (base >= firstDerivedStyle() && base - firstDerivedStyle() < int(derived_.size())) {
    // Working from the original base keeps the parts already derived, so link then date gives the
    // same style number as date then link.
    Derived d = derived_[std::size_t(base - firstDerivedStyle())];
    d.link = true;
    return derive(d);
  }
  return derive({base, true, QString()});
}

int QorSheetModel::dateStyle(int base, const QString& numberFormat)
{
  if (base >= firstDerivedStyle() && base - firstDerivedStyle() < int(derived_.size())) {
    Derived d = derived_[std::size_t(base - firstDerivedStyle())];
    d.numberFormat = numberFormat;
    return derive(d);
  }
  return derive({base, false, numberFormat});
}
