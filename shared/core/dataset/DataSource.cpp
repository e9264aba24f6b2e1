/*
 * Links one data set to its observers and guards walks over that data set. An event enters through
 * deliver, which calls the form's slots, passes it to notifyListeners and emits the matching
 * signal; setDataSet bypasses the slots and tells only the listeners and signal receivers. The
 * link runs both ways, so ds_ and the entry in the data set's sources_ must change together.
 * DataSetWalk alters the same data set's events for its lifetime, so nested walks must end in
 * reverse order of their start.
 */
#include "DataSource.h"

#include <QCursor>
#include <QGuiApplication>

#include <exception>

DataSource::DataSource(DataSet* dataSet, QObject* parent) : QObject(parent) { setDataSet(dataSet); }

DataSource::~DataSource()
{
  if (ds_)
    std::erase(ds_->sources_, this);
  for (const ListenerEntry& e : listeners_)
    QObject::disconnect(e.destroyed);
}

int DataSource::addListener(const QObject* context, Listener listener)
{
  // Ids start at 1 and are not reused, so removing an id that has already gone finds nothing.
  const int id = ++nextListenerId_;
  ListenerEntry e{id, context, std::move(listener), {}};
  if (context)
    e.destroyed = connect(context, &QObject::destroyed, this, [this, id] { removeListener(id); });
  listeners_.push_back(std::move(e));
  return id;
}

void DataSource::removeListener(int id)
{
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
    if (it->id == id) {
      QObject::disconnect(it->destroyed);
      listeners_.erase(it);
      return;
    }
  }
}

void DataSource::setDataSet(DataSet* dataSet)
{
  if (ds_ == dataSet)
    return;
  if (ds_)
    std::erase(ds_->sources_, this);
  ds_ = dataSet;
  if (ds_)
    ds_->sources_.push_back(this);
  notifyListeners(DataEvent::DataSetChange);
  emit dataSetChanged();
}

void DataSource::notifyListeners(DataEvent event)
{
  // A listener may remove itself or another one while it runs: each id is
  // looked up again before its call.
  std::vector<int> ids;
  ids.reserve(listeners_.size());
  for (const ListenerEntry& e : listeners_)
    ids.push_back(e.id);
  for (const int id : ids) {
    for (const ListenerEntry& e : listeners_) {
      if (e.id == id) {
        // The copy keeps the function alive if the listener removes its own entry during the call.
        // The break is needed too: the call may have changed listeners_, which leaves the loop's
        // iterator unusable.
        const Listener call = e.listener;
        call(*this, event);
        break;
      }
    }
  }
}

void DataSource::deliver(DataEvent event)
{
  // The pending-text request goes to the listeners (the controls) only: it
  // changes nothing the form's handlers or the signals report.
  if (event == DataEvent::UpdateRecord) {
    notifyListeners(event);
    return;
  }
  if (onDataChange && event != DataEvent::StateChange)
    onDataChange(*this, event);
  if (event == DataEvent::StateChange && onStateChange)
    onStateChange(*this);
  notifyListeners(event);
  switch (event) {
  case DataEvent::DataSetChange: emit dataSetChanged(); break;
  case DataEvent::RecordChange: emit recordChanged(); break;
  case DataEvent::Scroll: emit scrolled(); break;
  case DataEvent::StateChange:
    emit stateChanged();
    break;
  case DataEvent::UpdateRecord: break;
  }
}

// uncaught_ records the exceptions already in flight at the start: a walk begun during cleanup
// with a count of 1 cancels only if the count has reached 2 at its end.
DataSetWalk::DataSetWalk(DataSet& dataSet, int options)
    : ds_(dataSet), saved_(dataSet.events), uncaught_(std::uncaught_exceptions())
{
  if (ds_.active())
    mark_ = ds_.bookmark();
  if (!(options & KeepScrollEvents)) {
    ds_.events.beforeScroll = nullptr;
    ds_.events.afterScroll = nullptr;
  }
  if (options & DetachEditEvents) {
    ds_.events.beforeEdit = nullptr;
    ds_.events.afterEdit = nullptr;
    ds_.events.beforePost = nullptr;
    ds_.events.afterPost = nullptr;
  }
  detached_ = options;
  ds_.disableControls();
  if (!(options & NoBusyCursor) && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    cursor_ = true;
  }
}

DataSetWalk::~DataSetWalk()
{
  // The return to the saved row comes before the handlers are restored, so detached scroll
  // handlers do not hear it. Exceptions stop here because one that leaves a destructor ends the
  // program.
  try {
    if (ds_.active()) {
      // Unwinding from an error: a half-made change is dropped, not posted.
      if (std::uncaught_exceptions() > uncaught_)
        ds_.cancel();
      if (restorePosition_ && !mark_.isNull())
        ds_.gotoBookmark(mark_);
    }
  } catch (...) {
  }
  if (!(detached_ & KeepScrollEvents)) {
    ds_.events.beforeScroll = saved_.beforeScroll;
    ds_.events.afterScroll = saved_.afterScroll;
  }
  if (detached_ & DetachEditEvents) {
    ds_.events.beforeEdit = saved_.beforeEdit;
    ds_.events.afterEdit = saved_.afterEdit;
    ds_.events.beforePost = saved_.beforePost;
    ds_.events.afterPost = saved_.afterPost;
  }
  ds_.enableControls();
  if (cursor_)
    QGuiApplication::restoreOverrideCursor();
}
