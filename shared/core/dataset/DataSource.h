#pragma once
// DataSource: the link between one data set and its observers (grid model,
// data-aware edits, status bar). The function slots onDataChange /
// onStateChange are the single handlers of the form that owns the source.
// Every other user (status bars, grids, field links) registers itself in the
// source's listener list with addListener and leaves it with removeListener
// (or by the destruction of its context object): listeners never replace or
// chain each other, so any of them may go at any time. On every event the
// form's handler runs first, then the listeners in the order they were added,
// then the signals are emitted.
//
// DataSetWalk: the RAII guard of every walk over a data set. It keeps the
// current row (bookmark), detaches beforeScroll/afterScroll (and, on request,
// the edit and post handlers), disables controls and shows the busy cursor;
// the destructor puts all of it back, also during stack unwinding.

#include "DataSet.h"
#include "corvex_global.h"

#include <QObject>

#include <functional>
#include <vector>

class CORVEX_EXPORT DataSource : public QObject {
  Q_OBJECT
public:
  explicit DataSource(DataSet* dataSet = nullptr, QObject* parent = nullptr);
  ~DataSource() override;
  DataSet* dataSet() const { return ds_; }
  void setDataSet(DataSet* dataSet);
  std::function<void(DataSource&, DataEvent)> onDataChange;
  std::function<void(DataSource&)> onStateChange;

  // A listener hears every event, StateChange included. It is removed by
  // removeListener(id) or when context (which must not be null) is destroyed.
  using Listener = std::function<void(DataSource&, DataEvent)>;
  int addListener(const QObject* context, Listener listener);
  void removeListener(int id);
  int listenerCount() const { return int(listeners_.size()); }

signals:
  void dataSetChanged();  // rows, order or count changed
  void recordChanged();   // values of the current record changed
  void scrolled();        // current record moved
  void stateChanged();

private:
  friend class DataSet;
  void deliver(DataEvent event);
  void notifyListeners(DataEvent event);
  struct ListenerEntry {
    int id;
    const QObject* context;
    Listener listener;
    QMetaObject::Connection destroyed;
  };
  DataSet* ds_ = nullptr;
  std::vector<ListenerEntry> listeners_;
  int nextListenerId_ = 0;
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
