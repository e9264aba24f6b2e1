/*
 * Drives the grid with real key, mouse and wheel events in shown windows and checks what comes out
 * in the rows, the scroll bar, the popup menu or the header height. The copy test works on an
 * in-memory SQLite table, so that a rollback can be seen in the database itself; the others run
 * over memory tables. Each test builds its own fixture, and the copy test must also reset the
 * globals it sets.
 */
#include "GridFixture.h"
#include "ModalDriver.h"
#include "UStatusBarSec.h"

#include <QMenu>
#include <QScrollBar>
#include <QSqlQuery>
#include <QWheelEvent>

using namespace GridTest;

namespace {

// Asks the database directly, past the data set's own buffer. A query that yields no row gives -1,
// so a failed SELECT can't pass for an empty table.
int sqlCount(const QSqlDatabase& db)
{
  QSqlQuery q(db);
  q.exec(QStringLiteral("SELECT COUNT(*) FROM Items"));
  return q.next() ? q.value(0).toInt() : -1;
}

// Appends a copy of the marked rows (the part a later feature fills), failing on the row with ID failId.
void copyMarked(TQorDBGrid& g, int failId)
{
  DataSet* ds = g.GetDataSet();
  // All values are read out before the first append, because appending moves the data set off the
  // marked row it is reading from.
  std::vector<QVariantList> rows;
  for (int i = 0; i < g.SelectedRows()->count(); ++i) {
    ds->gotoBookmark(g.SelectedRows()->at(i));
    rows.push_back({ds->fieldByName(QStringLiteral("ID"))->value(), ds->fieldByName(QStringLiteral("A"))->value()});
  }
  for (const QVariantList& r : rows) {
    // With rows 2 and 4 marked and failId 4, the copy of row 2 is already posted when this throws,
    // so there is something to roll back. No row has ID -1, so that value lets the copy run
    // through.
    if (r[0].toInt() == failId)
      throw EQorException(QStringLiteral("отказан ред"));
    ds->append();
    // The offset keeps the primary key free: 2 becomes 102, clear of the fixture's 1 to 5.
    ds->fieldByName(QStringLiteral("ID"))->setAsInteger(r[0].toInt() + 100);
    ds->fieldByName(QStringLiteral("A"))->setValue(r[1]);
    ds->post();
  }
}

} // namespace

TEST(QorDBGridCommands, CopyOfRowsRunsInOneTransactionAndAFailureLeavesNothing)
{
  SqliteDb db(5, QStringLiteral("copy_rows"));
  PackAdoConnection = db.db;
  auto sql = db.dataSet();
  GridWindow w(sql.get());
  w.clickRow(2, Qt::ControlModifier);
  w.clickRow(4, Qt::ControlModifier);
  w.grid->SetCommandHook(gcF9, [](TQorDBGrid& g) { copyMarked(g, 4); });
  Quiet quiet;
  w.key(Qt::Key_F9);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Възникнала е грешка при копиране на блок!")));
  EXPECT_EQ(sqlCount(db.db), 5) << "the row copied before the failure is rolled back";
  EXPECT_EQ(sql->recordCount(), 5);
  EXPECT_FALSE(sql->controlsDisabled());
  QuietProcessingMessage.clear();
  w.grid->SetCommandHook(gcF9, [](TQorDBGrid& g) { copyMarked(g, -1); });
  // The rollback re-read the rows; mark them again.
  w.grid->UnSelect();
  w.clickRow(2, Qt::ControlModifier);
  w.clickRow(4, Qt::ControlModifier);
  // A plain click moves the current row to 3 and leaves both marks standing: two copies follow, 5
  // + 2 = 7 rows.
  w.clickRow(3);
  w.key(Qt::Key_F9);
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  EXPECT_EQ(sqlCount(db.db), 7);
  EXPECT_EQ(sql->fieldByName(QStringLiteral("ID"))->asInteger(), 3) << "back on the row it started from";
  // A QSqlDatabase copy held here would keep the connection in use when the fixture's destructor
  // removes it.
  PackAdoConnection = QSqlDatabase();
}

TEST(QorDBGridCommands, TheBarsMenuButtonOpensTheGridsMenu)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  auto ds = memTable(3);
  GridWindow w(ds.get());
  auto* bar = new TUStatusBarSec(w.window.get(), TUStatusBarSec::GridMode);
  bar->SetQorDBGrid(w.grid);
  bar->show();
  ASSERT_NE(bar->MenuButton(), nullptr);
  EXPECT_EQ(bar->MenuButton()->toolTip(), QStringLiteral("Грид - меню"));
  QTest::mouseClick(bar->MenuButton(), Qt::LeftButton);
  EXPECT_TRUE(w.grid->GridPopupMenu()->isVisible());
  w.grid->GridPopupMenu()->close();
}

TEST(QorDBGridCommands, TheWheelScrollsOnlyTheGridOfTheActiveWindow)
{
  auto ds = memTable(60);
  GridWindow w(ds.get(), 720, 200);
  QWidget other;
  other.resize(100, 100);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  const auto wheel = [&] {
    const QPointF p = w.grid->viewport()->rect().center();
    // An angle delta of -120 is one notch down. The event goes straight to the viewport, so the
    // active window is all that differs between the two calls.
    QWheelEvent e(p, w.grid->viewport()->mapToGlobal(p), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.grid->viewport(), &e);
  };
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  wheel();
  EXPECT_EQ(w.grid->verticalScrollBar()->value(), 0);
  w.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
  wheel();
  EXPECT_GT(w.grid->verticalScrollBar()->value(), 0);
}

TEST(QorDBGridCommands, MultiLineTitlesGrowToTheHighestTitleOfTheLinkedPair)
{
  auto ds = memTable(2);
  GridWindow left(ds.get()), right(ds.get());
  right.grid->SetLeftQorDBGrid(left.grid);
  std::vector<GridColumn> cols(2);
  cols[0].fieldName = QStringLiteral("A");
  cols[0].title = QStringLiteral("Много дълго заглавие на колоната в три реда");
  cols[1].fieldName = QStringLiteral("B");
  left.grid->SetColumns(cols);
  left.grid->setColumnWidth(0, 60);
  // Measured before the flag is set, as the one-line height to compare with.
  const int single = left.grid->horizontalHeader()->sizeHint().height();
  right.grid->MultiLineTitle = true; // the right partner's flag rules both
  EXPECT_TRUE(left.grid->CheckForMultiLineTitle());
  EXPECT_GT(left.grid->GetMultiLineTitleHeight(), single);
  EXPECT_EQ(right.grid->horizontalHeader()->sizeHint().height(), left.grid->GetMultiLineTitleHeight());
  EXPECT_EQ(left.grid->horizontalHeader()->sizeHint().height(), left.grid->GetMultiLineTitleHeight());
  right.grid->MultiLineTitleAllowed = false;
  EXPECT_FALSE(left.grid->CheckForMultiLineTitle());
}
