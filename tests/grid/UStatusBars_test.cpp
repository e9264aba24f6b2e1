/*
 * Tests two status bars that show the record count and the current position of data sets. A data
 * set reports its changes to a DataSource, and the source passes them both to its onDataChange
 * handler and to the bars listening on it. The tests move, edit, filter and close the data sets
 * and read the panel texts after each step. The later ones attach several bars to one source and
 * remove them in different orders, while a counter in the handler shows that the form still gets
 * its events.
 */
#include "MemDataSet.h"
#include "UStatusBarMD.h"
#include "UStatusBarSec.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Rows get IDs from 1 up and Grp as ID modulo 3, so Grp runs 1, 2, 0, 1 and so on. The cursor ends
// on the first record, which is where the expected positions start.
std::unique_ptr<MemDataSet> table(int rows)
{
  auto ds = std::make_unique<MemDataSet>();
  ds->addField(QStringLiteral("ID"), FieldType::Integer);
  ds->addField(QStringLiteral("Grp"), FieldType::Integer);
  ds->open();
  for (int i = 1; i <= rows; ++i) {
    ds->append();
    ds->field(0)->setAsInteger(i);
    ds->field(1)->setAsInteger(i % 3);
    ds->post();
  }
  ds->first();
  return ds;
}

} // namespace

TEST(StatusBarMD, MasterAndDetailPanelsFollowTheirDataSets)
{
  auto master = table(3);
  auto detail = table(12);
  // The master's first record has Grp 1. Rows 1, 4, 7 and 10 of the detail share it, hence a
  // detail count of 4.
  detail->setMaster(master.get(), QStringLiteral("Grp"), QStringLiteral("Grp"));
  DataSource ms(master.get());
  DataSource ds(detail.get());
  TUStatusBarMD bar;
  EXPECT_EQ(bar.Panel(2)->width(), 20);
  bar.SetDataSource(&ms);
  bar.SetDataSourceDet(&ds);
  EXPECT_EQ(bar.PanelText(0), QStringLiteral("Основа брой: 3"));
  EXPECT_EQ(bar.PanelText(1), QStringLiteral("Основа текущ: 1"));
  EXPECT_EQ(bar.PanelText(3), QStringLiteral("Детайли брой: 4"));
  EXPECT_EQ(bar.PanelText(4), QStringLiteral("Детайли текущ: 1"));
  // The master moves first because that changes the detail rows. Grp 2 again has four of them (2,
  // 5, 8, 11), so last lands on position 4.
  master->next();
  detail->last();
  EXPECT_EQ(bar.PanelText(1), QStringLiteral("Основа текущ: 2"));
  EXPECT_EQ(bar.PanelText(4), QStringLiteral("Детайли текущ: 4"));
  detail->edit();
  EXPECT_EQ(bar.PanelText(4), QStringLiteral("Детайли текущ: 4 - редакция"));
  EXPECT_EQ(bar.PanelText(3), QStringLiteral("Детайли брой: 4")) << "the count keeps its text outside browsing";
  detail->cancel();
  detail->append();
  EXPECT_EQ(bar.PanelText(4), QStringLiteral("Добавяне на елемент"));
  detail->cancel();
  master->close();
  EXPECT_EQ(bar.PanelText(0), QStringLiteral("Основа брой: 3")) << "a closed data set leaves the panels";
  bar.SetDataSource(nullptr);
  EXPECT_EQ(bar.PanelText(0), QString()) << "no data set clears them";
}

TEST(StatusBarMD, ALongTextWidensItsPanelInsteadOfBeingCut)
{
  auto master = table(3);
  DataSource ms(master.get());
  QWidget form;
  form.resize(1000, 60);
  // The form owns the bar. It is declared after the data source and the data set, so the bar is
  // destroyed before both of them.
  auto* bar = new TUStatusBarMD(&form);
  bar->setGeometry(0, 0, 1000, 24);
  bar->SetDataSource(&ms);
  form.show();
  master->append();
  master->edit();
  QApplication::processEvents();
  for (int i : {0, 1}) {
    QLabel* panel = bar->Panel(i);
    // The needed width is measured with the panel's own font, so the check holds whichever font
    // the platform supplies. 125 stays the lower limit for short texts.
    EXPECT_GE(panel->width(), panel->fontMetrics().horizontalAdvance(panel->text())) << panel->text().toStdString();
    EXPECT_GE(panel->width(), 125);
  }
  master->cancel();
  master->edit();
  QApplication::processEvents();
  EXPECT_GE(bar->Panel(1)->width(), bar->Panel(1)->fontMetrics().horizontalAdvance(bar->Panel(1)->text()));
}

TEST(StatusBarSec, ChainsTheFormerHandlerAndGivesItBack)
{
  auto t = table(5);
  DataSource src(t.get());
  int former = 0;
  src.onDataChange = [&](DataSource&, DataEvent) { ++former; };
  {
    // The inner block ends the bar's life while the source and the table live on, so the events
    // after it show what the bar left behind.
    TUStatusBarSec bar;
    EXPECT_EQ(bar.Panel(0)->width(), 125);
    bar.SetDataSource(&src);
    t->next();
    EXPECT_EQ(former, 1);
    EXPECT_EQ(bar.PanelText(1), QStringLiteral("Текущ запис: 2"));
    t->setFiltered(true);
    EXPECT_EQ(bar.PanelText(1), QString()) << "filtered: no current record";
    t->setFiltered(false);
    t->emptyTable();
    EXPECT_EQ(bar.PanelText(0), QStringLiteral("Брой записи: 0"));
    EXPECT_EQ(bar.PanelText(1), QString());
  }
  const int before = former;
  t->append();
  t->cancel();
  EXPECT_GT(former, before) << "the destroyed bar gave the handler back";
}

TEST(StatusBarSec, FollowsTheDataSourceItIsMovedTo)
{
  auto a = table(2);
  auto b = table(7);
  DataSource sa(a.get());
  DataSource sb(b.get());
  TUStatusBarSec bar;
  bar.SetDataSource(&sa);
  EXPECT_EQ(bar.PanelText(0), QStringLiteral("Брой записи: 2"));
  bar.SetDataSource(&sb);
  EXPECT_EQ(bar.PanelText(0), QStringLiteral("Брой записи: 7"));
  // The bar shows record 1 of the second table. If the first one still drove it, this move would
  // turn the text to 2.
  a->next();
  EXPECT_EQ(bar.PanelText(1), QStringLiteral("Текущ запис: 1")) << "the former source no longer drives it";
  EXPECT_FALSE(static_cast<bool>(sa.onDataChange));
}

TEST(StatusBars, TwoBarsOnOneSourceGoInEitherOrderAndTheFormHandlerRunsOncePerChange)
{
  // Both orders are needed: a bar that put back a saved handler on leaving could pass in one order
  // and cut off the other bar or the form in the reverse one.
  for (bool firstGoesFirst : {true, false}) {
    auto t = table(6);
    DataSource src(t.get());
    int form = 0;
    src.onDataChange = [&](DataSource&, DataEvent) { ++form; };
    auto a = std::make_unique<TUStatusBarSec>();
    auto b = std::make_unique<TUStatusBarMD>();
    a->SetDataSource(&src);
    b->SetDataSource(&src);
    t->next();
    EXPECT_EQ(form, 1);
    EXPECT_EQ(a->PanelText(1), QStringLiteral("Текущ запис: 2"));
    EXPECT_EQ(b->PanelText(1), QStringLiteral("Основа текущ: 2"));
    if (firstGoesFirst)
      a.reset();
    else
      b.reset();
    t->next();
    EXPECT_EQ(form, 2) << "order " << firstGoesFirst;
    if (a) {
      EXPECT_EQ(a->PanelText(1), QStringLiteral("Текущ запис: 3")) << "the remaining bar still follows";
    }
    if (b) {
      EXPECT_EQ(b->PanelText(1), QStringLiteral("Основа текущ: 3")) << "the remaining bar still follows";
    }
    a.reset();
    b.reset();
    t->next();
    EXPECT_EQ(form, 3) << "order " << firstGoesFirst;
  }
}

TEST(StatusBars, SeveralBarsOnOneSourceEachLeavesAlone)
{
  auto t = table(6);
  DataSource src(t.get());
  int former = 0;
  src.onDataChange = [&](DataSource&, DataEvent) { ++former; };
  // Plain pointers, because the order of the deletes is what is tested. The source outlives the
  // bars.
  auto* first = new TUStatusBarSec;
  auto* second = new TUStatusBarSec;
  auto* both = new TUStatusBarMD;
  first->SetDataSource(&src);
  second->SetDataSource(&src);
  both->SetDataSource(&src);
  both->SetDataSourceDet(&src);
  // The master and detail bar listens once for each of its two roles, even on the same source: 1 +
  // 1 + 2 = 4.
  EXPECT_EQ(src.listenerCount(), 4);
  // The first bar goes: the others still follow.
  delete first;
  EXPECT_EQ(src.listenerCount(), 3);
  t->next();
  EXPECT_EQ(second->PanelText(1), QStringLiteral("Текущ запис: 2"));
  EXPECT_EQ(both->PanelText(1), QStringLiteral("Основа текущ: 2"));
  EXPECT_EQ(both->PanelText(4), QStringLiteral("Детайли текущ: 2"));
  // A bar made later, then the earlier one goes: the later one follows alone.
  auto* third = new TUStatusBarSec;
  third->SetDataSource(&src);
  delete second;
  t->next();
  EXPECT_EQ(third->PanelText(1), QStringLiteral("Текущ запис: 3"));
  // Letting go of one of a bar's two sources keeps the other.
  both->SetDataSourceDet(nullptr);
  t->next();
  EXPECT_EQ(both->PanelText(1), QStringLiteral("Основа текущ: 4"));
  EXPECT_EQ(both->PanelText(4), QString());
  delete both;
  delete third;
  EXPECT_EQ(src.listenerCount(), 0);
  EXPECT_TRUE(static_cast<bool>(src.onDataChange)) << "the form's handler was never touched";
  const int before = former;
  t->next();
  EXPECT_EQ(former, before + 1);
}
