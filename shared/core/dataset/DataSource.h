#pragma once
// DataSource: the link between one data set and its observers (grid model,
// data-aware edits, status bar). Observers connect to its signals; the
// function slots onDataChange / onStateChange are the single handlers a
// form sets; read them first and call the former one from the new one to chain.
//
// DataSetWalk: the RAII guard of every walk over a data set. It keeps the
// current row (bookmark), detaches beforeScroll/afterScroll (and, on request,
// the edit and post handlers), disables controls and shows the busy cursor;
// the destructor puts all of it back, also during stack unwinding.

#include "DataSet.h"
#include "corvex_global.h"

#include <QObject>

class CORVEX_EXPORT DataSource : public QObject {
  Q_OBJECT
public:
  explicit DataSource(DataSet* dataSet = nullptr, QObject* parent = nullptr);
  ~DataSource() override;
  DataSet* dataSet() const { return ds_; }
  void setDataSet(DataSet* dataSet);
  std::function<void(DataSource&, DataEvent)> onDataChange;
  std::function<void(DataSource&)> onStateChange;

signals:
  void dataSetChanged();  // rows, order or count changed
  void recordChanged();   // values of the current record changed
  void scrolled();        // current record moved
  void stateChanged();

private:
  friend class DataSet;
  void deliver(DataEvent event);
  DataSet* ds_ = nullptr;
};

class CORVEX_EXPORT DataSetWalk {
public:
  enum Option { KeepScrollEvents = 0x1, DetachEditEvents = 0x2, NoBusyCursor = 0x4 };
  explicit DataSetWalk(DataSet& dataSet, int options = 0);
  ~DataSetWalk();
  DataSetWalk(const DataSetWalk&) = delete;
  DataSetWalk& operator=(const DataSetWalk&) = delete;
  // Do not return to the saved row at the end (the walk chose a new one).
  void keepPosition() { restorePosition_ = false; }

private:
  DataSet& ds_;
  Bookmark mark_;
  DataSetEvents saved_;
  int uncaught_;
  int detached_ = 0;
  bool restorePosition_ = true;
  bool cursor_ = false;
};
