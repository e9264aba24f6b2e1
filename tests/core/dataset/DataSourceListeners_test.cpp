#include "DataSource.h"
#include "MemDataSet.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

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
  EXPECT_EQ(log, (QStringList{QStringLiteral("form ") + scroll, QStringLiteral("a ") + scroll,
                              QStringLiteral("b ") + scroll, QStringLiteral("signal")}));
  log.clear();
  t->edit();
  const QString state = QString::number(int(DataEvent::StateChange));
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
  int secondId = 0;
  // The first listener removes the second while an event is delivered.
  const int firstId = src.addListener(&keep, [&](DataSource& s, DataEvent) {
    ++firstCalls;
    s.removeListener(secondId);
  });
  secondId = src.addListener(&keep, [&](DataSource&, DataEvent) { ++secondCalls; });
  src.addListener(context.get(), [&](DataSource&, DataEvent) { ++lastCalls; });
  EXPECT_EQ(src.listenerCount(), 3);
  t->next();
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(secondCalls, 0);
  EXPECT_EQ(lastCalls, 1);
  EXPECT_EQ(src.listenerCount(), 2);
  context.reset();
  EXPECT_EQ(src.listenerCount(), 1);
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
      if (e == DataEvent::DataSetChange)
        changes = s.dataSet()->recordCount();
    });
    src.setDataSet(b.get());
    EXPECT_EQ(changes, 5);
  }
  // The source is gone before its listener's context: nothing is left behind.
  b->next();
}
