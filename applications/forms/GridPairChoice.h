#pragma once
// TGridPairChoice: an in-grid choice that fills two columns of a grid's row,
// a hidden key column and the shown name column, from a list. On one of its
// shown columns the grid's Alt+Down, Ctrl+Enter or a double click opens the
// choice pop-up over the list (its name column only) at the cell; picking a
// list row writes the row's key and name into the grid's current row (a row
// that was browsing is put into edit and posted, a row already being edited
// stays in edit). The shown columns are not typed into, and the grid's
// multi-row edit does not offer them. A read-only grid offers no choice.

#include "QorChoiceU.h"
#include "quillon_global.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class DataSet;
class TQorDBGrid;

class QUILLON_EXPORT TGridPairChoice : public QObject {
  Q_OBJECT
public:
  struct Column {
    QString keyField;     // hidden column that takes the list's key
    QString displayField; // shown column that takes the list's name
  };
  // List: an open data set with listKey and listName fields; the choice
  // does not own it nor the grid.
  TGridPairChoice(TQorDBGrid* grid, DataSet* list, const QString& listKey, const QString& listName,
                  const QList<Column>& columns);
  ~TGridPairChoice() override;

  // The column pair of the grid's focused column (null when it has none).
  const Column* CurrentColumn() const;
  // Opens the pop-up on the focused column; false (nothing opened) when the
  // column has no choice, the grid is read-only or its data set is empty.
  bool Open();
  // Writes the list row whose key is given into the focused column's pair
  // of the current row; false when the column has no choice or the list
  // lacks the key.
  bool Pick(const QVariant& key);
  TQorChoice* Popup() const { return popup_; }

private:
  void closed(int flag);
  TQorDBGrid* grid_;
  DataSet* list_;
  QString listKey_;
  QString listName_;
  QList<Column> columns_;
  QPointer<TQorChoice> popup_;
};
