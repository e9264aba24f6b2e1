#include "DataSource.h"

#include <QCursor>
#include <QGuiApplication>

#include <exception>

DataSource::DataSource(DataSet* dataSet, QObject* parent) : QObject(parent) { setDataSet(dataSet); }

DataSource::~DataSource()
{
  if (ds_)
    std::erase(ds_->sources_, this);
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
  emit dataSetChanged();
}

void DataSource::deliver(DataEvent event)
{
  if (onDataChange && event != DataEvent::StateChange)
    onDataChange(*this, event);
  switch (event) {
  case DataEvent::DataSetChange: emit dataSetChanged(); break;
  case DataEvent::RecordChange: emit recordChanged(); break;
  case DataEvent::Scroll: emit scrolled(); break;
  case DataEvent::StateChange:
    if (onStateChange)
      onStateChange(*this);
    emit stateChanged();
    break;
  }
}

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
