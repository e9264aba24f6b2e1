#pragma once
// The filter composer: Open shows "Генериране на филтър" (FilterChU.h) over
// the visible fields of a grid's data set with the given filter text, fields
// shown as "{caption}". On "Избор" the composed text, with field names again,
// is handed back in the argument (ready for DataSet::setFilterText) and Open
// returns true; "Отказ" returns false and leaves the text unchanged.

#include "corvex_global.h"

#include <QObject>

class TFilterCh;
class TQorDBGrid;

class CORVEX_EXPORT TFilterChoise : public QObject {
  Q_OBJECT
public:
  explicit TFilterChoise(QObject* parent = nullptr);
  bool Open(TQorDBGrid* grid, QString& filterText);
};
