/*
 * Checks how a DataSource passes the events of its data set on to the form's handlers, to added
 * listeners and to Qt signals. The tests attach a source to a small in-memory table and then drive
 * the table itself, never the listeners. Callbacks run inside the call that moves, edits or posts,
 * so their log or counters can be compared on the next line. The later tests follow the
 * UpdateRecord event, by which a post or a move first lets listeners write text they still hold
 * into the record.
 */
#include "DataSource.h"
#include "MemDataSet.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// ID is field 0 and holds 1 to rows. The final first() matters because appending leaves the cursor
// at the end: numbers(3) starts on ID 1 with two rows to move to. A DataSource takes only the raw
// pointer, so the tests declare the table before the source and it is destroyed after it.
std::unique_ptr<MemDataSet> numbers(int rows)
{
  auto ds = std::make_unique<MemDataSet>();
  ds->addField(QStringLiteral("ID"), FieldType::Integer);
  ds->open();
  for (int i = 1; i <= rows; ++i) {
    ds->append();
    ds->field(0)->setAsInteger(i);
    ds->post();
  }
  ds->first();
  return ds;
}

} // namespace

TEST(DataSourceListeners, HearEveryEventInOrderAfterTheFormsHandler)
{
  auto t = numbers(3);
  DataSource src(t.get());
  QStringList log;
  src.onDataChange = [&](DataSource&, DataEvent e) { log << QStringLiteral("form %1").arg(int(e)); };
  src.onStateChange = [&](DataSource&) { log << QStringLiteral("form state"); };
  QObject a;
  QObject b;
  src.addListener(&a, [&](DataSource&, DataEvent e) { log << QStringLiteral("a %1").arg(int(e)); });
  src.addListener(&b, [&](DataSource&, DataEvent e) { log << QStringLiteral("b %1").arg(int(e)); });
  QObject::connect(&src, &DataSource::scrolled, [&] { log << QStringLiteral("signal"); });
  t->next();
  const QString scroll = QString::number(int(DataEvent::Scroll));
  // The listeners follow in the order they were added, and the signal comes last.
  EXPECT_EQ(log, (QStringList{QStringLiteral("form ") + scroll, QStringLiteral("a ") + scroll,
                              QStringLiteral("b ") + scroll, QStringLiteral("signal")}));
  log.clear();
  t->edit();
  const QString state = QString::number(int(DataEvent::StateChange));
  // A state change reaches the form through onStateChange alone, while listeners get it as an
  // ordinary event. No scrolled signal joins it.
  EXPECT_EQ(log, (QStringList{QStringLiteral("form state"), QStringLiteral("a ") + state,
                              QStringLiteral("b ") + state}));
  t->cancel();
}

TEST(DataSourceListeners, LeaveByIdOrWithTheirContextAlsoWhileDelivering)
{
  auto t = numbers(4);
  DataSource src(t.get());
  int firstCalls = 0;
  int secondCalls = 0;
  int lastCalls = 0;
  auto context = std::make_unique<QObject>();
  QObject keep;
  // Captured by reference, because the first listener is added before the second has an id. The
  // real id is in place by the time next() delivers an event.
  int secondId = 0;
  // The first listener removes the second while an event is delivered.
  const int firstId = src.addListener(&keep, [&](DataSource& s, DataEvent) {
    ++firstCalls;
    s.removeListener(secondId);
  });
  secondId = src.addListener(&keep, [&](DataSource&, DataEvent) { ++secondCalls; });
  src.addListener(context.get(), [&](DataSource&, DataEvent) { ++lastCalls; });
  EXPECT_EQ(src.listenerCount(), 3);
  // The removed listener must miss even the event already under way, and the one behind it must
  // not be skipped.
  t->next();
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(secondCalls, 0);
  EXPECT_EQ(lastCalls, 1);
  EXPECT_EQ(src.listenerCount(), 2);
  context.reset();
  EXPECT_EQ(src.listenerCount(), 1);
  // The first listener runs again and removes an id that is already gone, which has to be
  // harmless.
  t->next();
  EXPECT_EQ(lastCalls, 1);
  src.removeListener(firstId);
  src.removeListener(firstId);
  EXPECT_EQ(src.listenerCount(), 0);
  t->next();
  EXPECT_EQ(firstCalls, 2);
}

TEST(DataSourceListeners, HearANewDataSetAndOutliveNothing)
{
  auto a = numbers(2);
  auto b = numbers(5);
  QObject context;
  int changes = 0;
  {
    DataSource src(a.get());
    src.addListener(&context, [&](DataSource& s, DataEvent e) {
      // By the time this event arrives dataSet() already returns the new table, so the count is 5
      // and not 2.
      if (e == DataEvent::DataSetChange)
        changes = s.dataSet()->recordCount();
    });
    src.setDataSet(b.get());
    EXPECT_EQ(changes, 5);
  }
  // The source is gone before its listener's context: nothing is left behind.
  b->next();
}

// A control's pending text: the listener plays an edit that still holds a
// typed value when the data set is posted or moved.
TEST(DataSourceListeners, PostAndMoveFirstAskTheControlsForTheirPendingText)
{
  struct Case {
    const char* what;
    std::function<void(MemDataSet&)> act;
    int expectedId; // value of the first row afterwards
  };
  const Case cases[] = {
      {"post", [](MemDataSet& t) { t.post(); }, 42},
      {"move of an edit nothing was written to yet", [](MemDataSet& t) { t.next(); }, 42},
      {"checkBrowseMode", [](MemDataSet& t) { t.checkBrowseMode(); }, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = numbers(3);
    DataSource src(t.get());
    QStringList log;
    // UpdateRecord is meant for listeners only; the last expectation of the loop checks that this
    // handler never saw it.
    src.onDataChange = [&](DataSource&, DataEvent e) {
      if (e == DataEvent::UpdateRecord)
        log << QStringLiteral("form heard the request");
    };
    QObject::connect(&src, &DataSource::recordChanged, [&] { log << QStringLiteral("recordChanged"); });
    QObject control;
    QString pending = QStringLiteral("42");
    src.addListener(&control, [&](DataSource& s, DataEvent e) {
      if (e != DataEvent::UpdateRecord || pending.isEmpty())
        return;
      log << QStringLiteral("update");
      s.dataSet()->field(0)->setText(pending);
      pending.clear();
    });
    t->events.beforePost = [&](DataSet&) { log << QStringLiteral("beforePost"); };
    t->edit();
    // Nothing is written yet, so a move that looked only at modified() would drop the edit and
    // lose the 42. The request has to come before that decision.
    EXPECT_FALSE(t->modified());
    c.act(*t);
    EXPECT_EQ(t->state(), DataSetState::Browse);
    t->first();
    EXPECT_EQ(t->field(0)->asInteger(), c.expectedId) << "the pending text was posted, not cancelled";
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.first(), QStringLiteral("update"));
    EXPECT_TRUE(log.contains(QStringLiteral("beforePost")));
    EXPECT_LT(log.indexOf(QStringLiteral("update")), log.indexOf(QStringLiteral("beforePost")));
    EXPECT_FALSE(log.contains(QStringLiteral("form heard the request")));
  }
}

TEST(DataSourceListeners, ARefusedPendingTextStopsThePostAndTheMove)
{
  auto t = numbers(3);
  DataSource src(t.get());
  QObject control;
  int requests = 0;
  src.addListener(&control, [&](DataSource& s, DataEvent e) {
    if (e != DataEvent::UpdateRecord)
      return;
    ++requests;
    // The exception leaves the listener and passes out through post() or next(), before the state
    // can change.
    s.dataSet()->field(0)->setText(QStringLiteral("abc")); // not a number: the field refuses it
  });
  t->insert();
  EXPECT_ANY_THROW(t->post());
  EXPECT_EQ(t->state(), DataSetState::Insert) << "the row stays in insert to be corrected";
  EXPECT_ANY_THROW(t->next());
  EXPECT_EQ(t->state(), DataSetState::Insert);
  // One request for the post and one for the move.
  EXPECT_EQ(requests, 2);
  t->cancel();
  EXPECT_EQ(t->recordCount(), 3);
}

TEST(DataSourceListeners, NoPendingTextRequestWhileControlsAreDisabledOrInBrowse)
{
  auto t = numbers(3);
  DataSource src(t.get());
  QObject control;
  int requests = 0;
  src.addListener(&control, [&](DataSource&, DataEvent e) { requests += e == DataEvent::UpdateRecord; });
  t->next();
  t->checkBrowseMode();
  EXPECT_EQ(requests, 0) << "browse: nothing pending";
  t->disableControls();
  t->edit();
  t->field(0)->setAsInteger(9);
  t->post(); // a walk over the rows never takes a control's text
  t->enableControls();
  EXPECT_EQ(requests, 0);
  // The same edit and post with controls enabled asks once, so the zero above is due to
  // disableControls().
  t->edit();
  t->post();
  EXPECT_EQ(requests, 1);
}
