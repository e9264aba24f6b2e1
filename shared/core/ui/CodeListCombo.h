#pragma once
// TCodeListCombo: the one drop-down list of codes of the system (a code with
// its text per item). Every form, editor and grid cell that offers a choice
// among codes uses it.
//
// A stored value is never lost through the list: setCode() with a code the
// list lacks shows that code as it is (an extra item at the end, its text the
// code itself) and code() gives it back unchanged until the user picks
// another item. A null code selects the empty first item (when the list has
// one) and code() is then null.

#include "corvex_global.h"

#include <QComboBox>
#include <QList>
#include <QVariant>

#include <utility>

class DataSet;

class CORVEX_EXPORT TCodeListCombo : public QComboBox {
  Q_OBJECT
public:
  using Item = std::pair<QVariant, QString>; // code, text

  explicit TCodeListCombo(QWidget* parent = nullptr);

  // Replaces the items; withEmpty puts an empty item (null code) first. The
  // current code is kept (shown as it is when the new list lacks it).
  void setItems(const QList<Item>& items, bool withEmpty = true);
  // The items from the rows of a data set: codeField and textField of each
  // row, in the data set's order (the cursor is left where it was).
  void setItemsFrom(DataSet& list, const QString& codeField, const QString& textField, bool withEmpty = true);

  void setCode(const QVariant& code);
  QVariant code() const;
  // True while the current item is a stored code the list lacks.
  bool showsKeptCode() const { return kept_ >= 0 && currentIndex() == kept_; }
  // The index of a code among the items (-1 when missing); codes compare as
  // numbers when both are numbers, else as trimmed texts.
  int indexOfCode(const QVariant& code) const;

private:
  void dropKept();
  int kept_ = -1; // index of the kept item, -1 when none
};
