/*
 * Fills a combo box with code and text pairs and finds a code again by loose comparison. Filling
 * goes through setItems, which ends in setCode, so a refill and a direct set treat a code the list
 * lacks alike. At most one such extra item exists, tracked by kept_.
 */
#include "CodeListCombo.h"

#include "DataSet.h"

namespace Internal::CodeListComboImpl {

// A null matches only another null, never 0 or an empty text. The text "01" and the number 1
// match, since both convert to 1.0.
bool sameCode(const QVariant& a, const QVariant& b)
{
  if (a.isNull() || b.isNull()) {
    return a.isNull() && b.isNull();
  }
  bool okA = false;
  bool okB = false;
  const double x = a.toDouble(&okA);
  const double y = b.toDouble(&okB);
  if (okA && okB) {
    return x == y;
  }
  return a.toString().trimmed() == b.toString().trimmed();
}

} // namespace Internal::CodeListComboImpl

TCodeListCombo::TCodeListCombo(QWidget* parent) : QComboBox(parent)
{
  // The width follows the minimum length set below, so long item texts do not widen the box.
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(6);
}

void TCodeListCombo::setItems(const QList<Item>& items, bool withEmpty)
{
  // Must be read before clear() removes the item that holds it.
  const QVariant current = code();
  const bool hadItems = count() > 0;
  const QSignalBlocker block(this);
  clear();
  kept_ = -1;
  if (withEmpty) {
    addItem(QString(), QVariant());
  }
  for (const Item& item : items) {
    addItem(item.second, item.first);
  }
  if (hadItems) {
    setCode(current);
  } else {
    // Qt selects the first item added to an empty box; -1 undoes that.
    setCurrentIndex(withEmpty ? 0 : -1);
  }
}

void TCodeListCombo::setItemsFrom(DataSet& list, const QString& codeField, const QString& textField, bool withEmpty)
{
  QList<Item> items;
  if (list.active()) {
    const Field* code = list.fieldByName(codeField);
    const Field* text = list.fieldByName(textField);
    for (int r = 0; r < list.recordCount(); ++r) {
      items.append({list.valueAt(r, code), list.valueAt(r, text).toString()});
    }
  }
  setItems(items, withEmpty);
}

int TCodeListCombo::indexOfCode(const QVariant& code) const
{
  for (int i = 0; i < count(); ++i) {
    if (i != kept_ && Internal::CodeListComboImpl::sameCode(itemData(i), code)) {
      return i;
    }
  }
  return -1;
}

void TCodeListCombo::dropKept()
{
  if (kept_ >= 0) {
    // Removing the current item makes Qt select another one; listeners must not take that for a
    // choice.
    const QSignalBlocker block(this);
    removeItem(kept_);
    kept_ = -1;
  }
}

void TCodeListCombo::setCode(const QVariant& code)
{
  dropKept();
  const int i = indexOfCode(code.isValid() && !code.isNull() ? code : QVariant());
  if (i >= 0) {
    setCurrentIndex(i);
    return;
  }
  if (!code.isValid() || code.isNull()) {
    setCurrentIndex(-1);
    return;
  }
  // A stored code the list lacks: shown as it is and kept.
  addItem(code.toString(), code);
  kept_ = count() - 1;
  setCurrentIndex(kept_);
}

QVariant TCodeListCombo::code() const
{
  const int i = currentIndex();
  return i < 0 ? QVariant() : itemData(i);
}
