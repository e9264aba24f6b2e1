/*
 * Checks a status bar bound to a grid through real widgets: panel texts, filter indicator, user
 * buttons, navigator and the links between bar, grid and data source. A test creates a data set,
 * puts a GridWithBar over it, then changes one side and reads the other. User buttons are kept as
 * a semicolon-separated string in the grid's StatusBarButtons, from which the bar builds its
 * button widgets. Expected messages are read from QuietProcessingMessage while a Quiet object is
 * in scope.
 */
#include "GridFixture.h"
#include "ModalDriver.h"
#include "UStatusBarSec.h"

#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

using namespace GridTest;

namespace {

// A grid with its bar under it in one window.
struct GridWithBar {
  // The data set is not owned and has to outlive this object, which is why the tests declare it
  // first.
  explicit GridWithBar(DataSet* ds, int width = 900)
  {
    window = std::make_unique<QWidget>();
    auto* lay = new QVBoxLayout(window.get());
    lay->setContentsMargins(0, 0, 0, 0);
    source = std::make_unique<DataSource>(ds);
    grid = new TQorDBGrid(window.get());
    grid->SetDataSource(source.get());
    bar = new TUStatusBarSec(window.get(), TUStatusBarSec::GridMode);
    lay->addWidget(grid);
    lay->addWidget(bar);
    window->resize(width, 300);
    bar->SetQorDBGrid(grid);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // The bar's fixed height changes its window's size limits.
  ModalDriver::PlatformLimitWarningsAllowed platform;
  // Destruction runs upwards: the source goes first, then the window, which deletes the grid and
  // the bar as its children. A test may delete the bar itself, since Qt then takes it off its
  // parent.
  std::unique_ptr<QWidget> window;
  std::unique_ptr<DataSource> source;
  TQorDBGrid* grid;
  TUStatusBarSec* bar;
};

// Searches depth first and returns a leaf action with this caption, or null. An action that opens
// a submenu is passed over even if its own text matches.
QAction* copyOf(QMenu* menu, const QString& caption)
{
  for (QAction* a : menu->actions()) {
    if (a->menu())
      if (QAction* found = copyOf(a->menu(), caption))
        return found;
    if (a->text() == caption && !a->menu())
      return a;
  }
  return nullptr;
}

} // namespace

TEST(StatusBarGrid, TextsOfBothLooks)
{
  auto ds = memTable(10);
  GridWithBar w(ds.get());
  ds->setRecNo(3);
  EXPECT_EQ(w.bar->Look(), 1);
  EXPECT_EQ(w.bar->PanelText(0), QStringLiteral("       Брой записи: 10"));
  EXPECT_EQ(w.bar->PanelText(1), QStringLiteral("Текущ запис: 3"));
  // In look 1 the edit state replaces the record number in panel 1; in look 2, further down, it
  // replaces the combined text in panel 0.
  ds->edit();
  EXPECT_EQ(w.bar->PanelText(1), QStringLiteral("Редакция на запис"));
  EXPECT_EQ(w.grid->LastEditState, DataSetState::Edit);
  EXPECT_EQ(w.grid->LastEditedID.toInt(), 3) << "the grid learns the edited row's ID";
  ds->cancel();
  // A navigator that leaves too little room takes the narrow look.
  w.bar->SetShowDBNavigator(true);
  w.window->resize(400, 300);
  QApplication::processEvents();
  EXPECT_EQ(w.bar->Look(), 2);
  EXPECT_EQ(w.bar->PanelText(0), QStringLiteral("       3 от 10"));
  EXPECT_EQ(w.bar->PanelText(1), QString());
  ds->append();
  EXPECT_EQ(w.bar->PanelText(0), QStringLiteral("       Добавяне"));
  ds->cancel();
  w.window->resize(1000, 300);
  QApplication::processEvents();
  EXPECT_EQ(w.bar->Look(), 1) << "widened, back to look 1";
  // With no rows there is no current record to show; after closing there is no count either.
  ds->emptyTable();
  EXPECT_EQ(w.bar->PanelText(1), QString());
  ds->close();
  EXPECT_EQ(w.bar->PanelText(0), QString());
}

TEST(StatusBarGrid, AFilteredDataSetShowsTheIndicatorAndNoCurrentRecord)
{
  auto ds = memTable(10);
  GridWithBar w(ds.get());
  ds->setFilterText(QStringLiteral("ID > 4"));
  ds->setFiltered(true);
  EXPECT_TRUE(w.bar->FilterIndicatorShown());
  EXPECT_EQ(w.bar->PanelText(0), QString());
  EXPECT_EQ(w.bar->PanelText(1), QString());
  const QImage img = w.bar->grab().toImage();
  int red = 0;
  // A pixel counts as red with a high red and a low green part: (255, 0, 0) counts, white (255,
  // 255, 255) does not, its green being 255.
  for (int x = 20; x < 140; ++x)
    for (int y = 0; y < img.height(); ++y)
      if (img.pixelColor(x, y).red() > 200 && img.pixelColor(x, y).green() < 80)
        ++red;
  EXPECT_GT(red, 10) << "the indicator is drawn in red";
  ds->setFiltered(false);
  EXPECT_FALSE(w.bar->FilterIndicatorShown());
}

TEST(StatusBarGrid, AddingCopyingAndPastingButtons)
{
  auto ds = memTable(4);
  GridWithBar w(ds.get());
  QMenu* menu = w.bar->BuildContextMenu();
  QAction* filter = copyOf(menu, QStringLiteral("Филтър"));
  ASSERT_NE(filter, nullptr);
  filter->trigger();
  EXPECT_EQ(w.grid->StatusBarButtons, QStringLiteral("116;"));
  ASSERT_EQ(w.bar->UserButtons().size(), 1);
  EXPECT_EQ(w.bar->UserButtons()[0]->toolTip(), QStringLiteral("Филтър"));
  EXPECT_EQ(w.bar->UserButtons()[0]->x(), 274);
  {
    Quiet quiet;
    filter->trigger();
    EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Бутонът \"Филтър\" вече съществува в статус бара!")));
  }
  EXPECT_EQ(w.grid->StatusBarButtons, QStringLiteral("116;"));
  StatusBarButtonsCopy = QStringLiteral("116;Blank3;");
  w.bar->BuildContextMenu();
  // Pasting this way merges: 116 is already there and Blank3 is not, so 116; becomes 116;Blank3;
  // without a duplicate.
  w.bar->PasteStatusBarButtonsAdd();
  EXPECT_EQ(w.grid->StatusBarButtons, QStringLiteral("116;Blank3;"));
  EXPECT_EQ(w.bar->UserButtons().size(), 1) << "an entry without an item makes no button but stays";
  // Set without a refresh, so the copy below has to come from the grid's string and not from the
  // built buttons.
  w.grid->StatusBarButtons = QStringLiteral("8310;");
  w.bar->CopyStatusBarButtons();
  EXPECT_EQ(StatusBarButtonsCopy, QStringLiteral("8310;"));
  StatusBarButtonsCopy.clear();
  menu = w.bar->BuildContextMenu();
  EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("PasteAdd"))->isEnabled());
}

TEST(StatusBarGrid, UserButtonsRunTheirItemOrSayItIsOff)
{
  auto ds = memTable(4);
  GridWithBar w(ds.get());
  w.grid->StatusBarButtons = QStringLiteral("115;") + QString::number(scAlt + 118) + QLatin1Char(';'); // F4, Alt+F7
  w.bar->RefreshStatusBarButtons();
  ASSERT_EQ(w.bar->UserButtons().size(), 2);
  Quiet quiet;
  // Nothing is marked yet, so the unmark-all item is off and a click reports that instead of
  // running it. Once the first button has marked a row, the same click clears the mark.
  w.bar->UserButtons()[1]->click();
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Функцията \"Демаркиране на всички\"не е активна в момента!")))
      << QuietProcessingMessage.toStdString();
  w.bar->UserButtons()[0]->click();
  EXPECT_EQ(w.grid->MarkedCount(), 1);
  w.bar->UserButtons()[1]->click();
  EXPECT_EQ(w.grid->MarkedCount(), 0);
  w.bar->RemoveStatusBarButton(w.bar->UserButtons()[0]);
  EXPECT_EQ(w.grid->StatusBarButtons, QString::number(scAlt + 118) + QLatin1Char(';'));
}

TEST(StatusBarGrid, ReorderingKeepsEveryEntry)
{
  auto ds = memTable(4);
  GridWithBar w(ds.get());
  w.grid->StatusBarButtons = QStringLiteral("115;Blank7;116;AddIn2;");
  // Positions count entries of the string, and the target is the entry to insert before, counted
  // before the move. Moving 0 to 3 lifts 116 out and puts it before AddIn2, the old entry 3, so it
  // lands at index 2.
  w.bar->MoveStatusBarButton(2, 0);
  EXPECT_EQ(w.grid->StatusBarButtons, QStringLiteral("116;115;Blank7;AddIn2;"));
  w.bar->MoveStatusBarButton(0, 3);
  EXPECT_EQ(w.grid->StatusBarButtons, QStringLiteral("115;Blank7;116;AddIn2;"));
}

TEST(StatusBarGrid, NavigatorButtonsByModeAndItsActions)
{
  auto ds = memTable(6);
  GridWithBar w(ds.get());
  w.bar->SetShowDBNavigator(true);
  struct Case {
    bool readOnly, editOnly;
    int count;
  };
  // Read-only wins over edit-only: both set still give 5 buttons. A button is as wide as the bar
  // is high, so 8 of them take 8 bar heights.
  for (const Case& c : {Case{true, false, 5}, Case{true, true, 5}, Case{false, true, 8}, Case{false, false, 10}}) {
    w.bar->SetDBNavigReadOnly(c.readOnly);
    w.bar->SetDBNavigEditOnly(c.editOnly);
    EXPECT_EQ(w.bar->NavigatorButtonCount(), c.count);
    EXPECT_EQ(w.bar->Navigator()->width(), w.bar->height() * c.count);
  }
  w.grid->SetReadOnly(true);
  EXPECT_TRUE(w.bar->DBNavigReadOnly()) << "the grid pushes its read-only state";
  w.grid->SetReadOnly(false);
  w.bar->NavigatorAction(3);
  EXPECT_EQ(ds->recNo(), 6);
  w.bar->NavigatorAction(7);
  EXPECT_EQ(ds->state(), DataSetState::Browse) << "post outside editing does nothing";
  Quiet quiet;
  w.bar->NavigatorAction(5);
  EXPECT_EQ(ds->recordCount(), 5) << "delete goes through the grid";
  int inserts = 0;
  // With this handler set, the insert action calls it and adds no row itself, so the state stays
  // Browse.
  w.bar->OnInsertBtnClickWithAbort = [&](TUStatusBarSec&) { ++inserts; };
  w.bar->NavigatorAction(4);
  EXPECT_EQ(inserts, 1);
  EXPECT_EQ(ds->state(), DataSetState::Browse);
}

TEST(StatusBarGrid, RefreshOfAnSqlDataSetRereadsAndReturnsToTheRow)
{
  SqliteDb db(5, QStringLiteral("bar_refresh"));
  auto sql = db.dataSet();
  GridWithBar w(sql.get());
  w.grid->TitleClick(1, Qt::NoModifier);
  sql->setRecNo(2);
  const int id = sql->fieldByName(QStringLiteral("ID"))->asInteger();
  // Written past the open data set, so the sixth row shows up only if the refresh really rereads.
  QSqlQuery(db.db).exec(QStringLiteral("INSERT INTO Items VALUES (99, 'zz', '0', '99', 0)"));
  w.bar->NavigatorAction(9);
  EXPECT_EQ(sql->recordCount(), 6);
  EXPECT_EQ(sql->fieldByName(QStringLiteral("ID"))->asInteger(), id);
  EXPECT_EQ(sql->sortText(), QStringLiteral("A")) << "the grid's sort is applied again";
}

TEST(StatusBarGrid, TwoGridBarsAndTheFormHandlerOnOneSource)
{
  // Both orders of destruction are tried, because two bars and the form handler depend on one
  // source and removing one must not cut off the others.
  for (bool firstGoesFirst : {true, false}) {
    auto ds = memTable(5);
    GridWithBar w(ds.get());
    int form = 0;
    w.source->onDataChange = [&](DataSource&, DataEvent) { ++form; };
    auto* second = new TUStatusBarSec(w.window.get(), TUStatusBarSec::GridMode);
    TQorDBGrid other;
    other.SetDataSource(w.source.get());
    second->SetQorDBGrid(&other);
    ds->next();
    EXPECT_EQ(form, 1);
    delete (firstGoesFirst ? w.bar : second);
    // The cursor goes from record 2 to 3, and the remaining bar must follow.
    ds->next();
    EXPECT_EQ(form, 2);
    if (!firstGoesFirst)
      EXPECT_EQ(w.bar->PanelText(1), QStringLiteral("Текущ запис: 3"));
    else
      EXPECT_EQ(second->PanelText(1), QStringLiteral("Текущ запис: 3"));
    if (firstGoesFirst) {
      EXPECT_EQ(w.grid->StatusBar(), nullptr) << "the grid lets a destroyed bar go";
      delete second;
    } else {
      delete w.bar;
    }
    ds->next();
    EXPECT_EQ(form, 3);
  }
}

TEST(StatusBarGrid, RebindingTheBarClearsTheFormerGridsLink)
{
  auto ds = memTable(3);
  GridWithBar w(ds.get());
  TQorDBGrid other;
  other.SetDataSource(w.source.get());
  EXPECT_EQ(w.grid->StatusBar(), w.bar);
  w.bar->SetQorDBGrid(&other);
  EXPECT_EQ(w.grid->StatusBar(), nullptr);
  EXPECT_EQ(other.StatusBar(), w.bar);
  auto* second = new TUStatusBarSec(w.window.get(), TUStatusBarSec::GridMode);
  second->SetQorDBGrid(&other);
  EXPECT_EQ(w.bar->QorDBGrid(), nullptr) << "a grid keeps one bar; the former one lets it go";
  EXPECT_EQ(other.StatusBar(), second);
  // The other grid is a local declared after w and dies before the window deletes this bar, so the
  // bar is unbound first.
  second->SetQorDBGrid(nullptr);
}
