/*
 * Runs the grid's row refresh and locate functions against a real database table shown in a
 * visible grid. Tests change the table through plain SQL behind the open data set, call a function
 * and check the current row, its values and the record count. Where a question is expected, its
 * answer is queued with ModalDriver before the call, because the message box runs inside that
 * call.
 */
#include "DataSource.h"
#include "GlobalDBUControls.h"
#include "HostDbFixture.h"
#include "ModalDriver.h"
#include "QorDBGrid.h"
#include "QorDBGridFilterU.h"
#include "HostLayerU.h"
#include "SqlDataSet.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

namespace GlobalDBUControlsTest {

// People: 1 Anna, 2 Boris, 3 O'Neil in a grid; the text filter "o" shows Boris and O'Neil.
class GridRefresh : public HostDb {
protected:
  void SetUp() override
  {
    HostDb::SetUp();
    // A skip or fatal failure in the base SetUp returns only from the base, so it has to be
    // checked here before the database is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    RunSql(pack(), QStringLiteral("CREATE TABLE People (ID INTEGER PRIMARY KEY, Name TEXT)"));
    RunSql(pack(), QStringLiteral("INSERT INTO People VALUES (1, 'Anna'), (2, 'Boris'), (3, 'O''Neil')"));
    ds = std::make_unique<SqlDataSet>(pack());
    ds->commandText = QStringLiteral("SELECT ID, Name FROM People ORDER BY ID");
    ds->updateTable = QStringLiteral("People");
    ds->keyFields = QStringLiteral("ID");
    ds->open();
    source = std::make_unique<DataSource>(ds.get());
    window = std::make_unique<QWidget>();
    window->resize(500, 300);
    grid = new TQorDBGrid(window.get());
    grid->setGeometry(0, 0, 500, 300);
    grid->SetDataSource(source.get());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // Users go before what they use: the window owns the grid, the grid points at the source, and
  // the source was built on the data set.
  void TearDown() override
  {
    window.reset();
    source.reset();
    ds.reset();
    HostDb::TearDown();
  }
  // Switches the text filter on for "o" and returns the filter object. The match ignores case:
  // O'Neil has no small "o" and still has to be among the two rows, while Anna drops out.
  TQorDBGridFilters* filterByO()
  {
    TQorDBGridFilters* f = QorDBGridFilters(grid);
    f->InitializeQorDBGridFilter(0, true, false);
    // A click toggles the box, so with the filter still on from an earlier call it would switch it
    // off.
    if (!f->FilterFrame()->CBFilter->isChecked())
      f->FilterFrame()->CBFilter->click();
    f->FilterFrame()->EditFilter->setText(QStringLiteral("o"));
    f->ApplyFilter();
    EXPECT_EQ(ds->recordCount(), 2);
    return f;
  }
  // Writes straight to the table, past the data set, so the open rows keep the old name until
  // something reads them again.
  void rename(int id, const QString& name)
  {
    RunSql(pack(), QStringLiteral("UPDATE People SET Name = ? WHERE ID = ?"), {name, id});
  }
  QString name() const { return ds->fieldByName(QStringLiteral("Name"))->asString(); }
  int id() const { return ds->fieldByName(QStringLiteral("ID"))->asInteger(); }

  std::unique_ptr<SqlDataSet> ds;
  std::unique_ptr<DataSource> source;
  std::unique_ptr<QWidget> window;
  TQorDBGrid* grid = nullptr;
};

TEST_F(GridRefresh, UnfilteredGridRereadsTheRowAndAsksNothing)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  ds->locate(QStringLiteral("ID"), 2);
  rename(2, QStringLiteral("Bobby"));
  bool asked = false;
  ModalDriver::onNextModal(
      [&](QWidget* w) {
        asked = true;
        w->close();
      },
      nullptr, 5);
  ResyncADODataSet(grid, QVariantList{QStringLiteral("@ID")}, QString(), QString());
  QTest::qWait(100);
  EXPECT_FALSE(asked);
  EXPECT_EQ(id(), 2);
  EXPECT_EQ(name(), QStringLiteral("Bobby"));
  EXPECT_FALSE(ds->filtered());
  EXPECT_EQ(QorDBGridFilters(grid)->AdditionalFilterByID(), 0);
}

// With "No" the filter stays on and row 2, now Zed, drops out, leaving only O'Neil: 1 row. With
// "Yes" the filter goes off and all 3 rows show, row 2 among them.
TEST_F(GridRefresh, RowOutsideTheFilterStaysUntilTheQuestionAndNoDropsIt)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  struct Case {
    const char* button;
    bool visibleAfter;
    int rowsAfter;
  };
  for (const Case& c : {Case{"No", false, 1}, Case{"Yes", true, 3}}) {
    SCOPED_TRACE(c.button);
    TQorDBGridFilters* f = filterByO();
    ASSERT_EQ(ds->recordCount(), 2);
    ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 2));
    // Tells the grid by hand that row 2 was the last one edited, since the new name arrives by SQL
    // and not through the grid.
    grid->LastEditState = DataSetState::Edit;
    grid->LastEditedID = 2;
    rename(2, QStringLiteral("Zed"));
    QString question;
    int shownId = 0;
    QString shownName;
    // The current row is read inside the handler, before the click: once the question is answered
    // the row may already be out of the view.
    ModalDriver::onNextModal([&](QWidget* w) {
      question = qobject_cast<QMessageBox*>(w)->text();
      shownId = id();
      shownName = name();
      w->findChild<QAbstractButton*>(QString::fromLatin1(c.button))->click();
    });
    ResyncADODataSet(grid, QVariantList{QStringLiteral("@ID")}, QString(), QString());
    EXPECT_EQ(question, QStringLiteral("Редактирания запис не попада във филтрираната извадка.\nЖелаете ли да бъде "
                                       "изключен филтъра?"));
    EXPECT_EQ(shownId, 2) << "the edited row is current while the user is asked";
    EXPECT_EQ(shownName, QStringLiteral("Zed"));
    EXPECT_EQ(f->AdditionalFilterByID(), 0);
    EXPECT_EQ(ds->recordCount(), c.rowsAfter);
    EXPECT_EQ(ds->locate(QStringLiteral("ID"), 2), c.visibleAfter);
    if (c.visibleAfter) {
      EXPECT_FALSE(f->FilterFrame()->CBFilter->isChecked());
    }
    // The next pass starts with filterByO(), which expects Boris among its two rows.
    rename(2, QStringLiteral("Boris"));
    ds->requery();
  }
}

TEST_F(GridRefresh, KeyWithAQuoteRefreshesItsRow)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  filterByO();
  ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 3));
  rename(3, QStringLiteral("O'Neil Jr"));
  // The key value is the old name, which the table no longer holds, and ID 3 is passed along with
  // it. Its apostrophe would end an SQL literal early if pasted in as it is. The new name still
  // matches "o", so 2 rows stay visible.
  ResyncADODataSet2(grid, QVariantList{QStringLiteral("O'Neil")}, QStringLiteral("People"), QString(), 3);
  EXPECT_EQ(id(), 3);
  EXPECT_EQ(name(), QStringLiteral("O'Neil Jr"));
  EXPECT_EQ(ds->recordCount(), 2);
  EXPECT_EQ(scalar(pack(), QStringLiteral("SELECT COUNT(*) FROM People")).toInt(), 3) << "nothing else ran";
}

// A grid over a data set that has no update table of its own: the row is
// re-read through the unique table by its key, through a resync command
// whose "?" takes the row's key, or, over a stored procedure, through the
// procedure (the command, else the data set's own) called with the key
// values, "@ID" standing for the row's ID. Only the current row changes.
class GridRefreshOnBoth : public OnBothDrivers<GridRefresh> {};

TEST_P(GridRefreshOnBoth, ARowIsReadAgainThroughTheUniqueTableTheCommandOrTheProcedure)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  // A null parameter gives all three people and a number gives only that ID, so the same procedure
  // serves both the opening of the view and the rereading of one row. The value is listed twice
  // because the query has two placeholders.
  RegisterRowsProcedure(QStringLiteral("TestPeopleSel"), [](const QSqlDatabase&, const QVariantList& p) {
    return TRowsProcedureQuery{QStringLiteral("SELECT ID, Name FROM People WHERE CAST(? AS INTEGER) IS NULL OR ID = ? "
                                              "ORDER BY ID"),
                               {p.value(0), p.value(0)}};
  });
  // Appends its second parameter to the name. The key values "@ID" and "?" arrive as 2 and "?", so
  // Bobby comes back as "Bobby?": this procedure ran, and a "?" among the key values is passed on
  // as text.
  RegisterRowsProcedure(QStringLiteral("TestPeopleMarked"), [](const QSqlDatabase&, const QVariantList& p) {
    return TRowsProcedureQuery{QStringLiteral("SELECT ID, Name || ? AS Name FROM People WHERE ID = ?"),
                               {p.value(1), p.value(0)}};
  });
  struct Case {
    const char* what;
    bool procedure;
    QVariant keyValues;
    const char* uniqueTable;
    const char* command;
    const char* expected;
  };
  const Case cases[] = {
      {"unique table", false, QVariant(), "People", "", "Bobby"},
      {"resync command", false, QVariant(), "People", "SELECT ID, Name || '!' AS Name FROM People WHERE ID = ?",
       "Bobby!"},
      {"the data set's procedure", true, QVariantList{QStringLiteral("@ID")}, "People", "", "Bobby"},
      {"another procedure", true, QVariantList{QStringLiteral("@ID"), QStringLiteral("?")}, "People",
       "TestPeopleMarked", "Bobby?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<SqlDataSet> view;
    if (c.procedure) {
      auto proc = std::make_unique<TQorStoredProcDataSet>(pack());
      proc->procedureName = QStringLiteral("TestPeopleSel");
      AddParameter(proc->parameters, QStringLiteral("@ID"), QMetaType::Int, QVariant(), TParameterDirection::Input, 0);
      view = std::move(proc);
    } else {
      view = std::make_unique<SqlDataSet>(pack());
      view->commandText = QStringLiteral("SELECT ID, Name FROM People ORDER BY ID");
    }
    view->open();
    DataSource viewSource(view.get());
    grid->SetDataSource(&viewSource);
    ASSERT_TRUE(view->locate(QStringLiteral("ID"), 2));
    rename(2, QStringLiteral("Bobby"));
    // Changed in the table only as a check: a refresh that reread the whole set would show Ann in
    // row 1.
    rename(1, QStringLiteral("Ann"));
    // The fixture's table is created unquoted: PostgreSQL keeps its name in small letters.
    const QString table = QString::fromLatin1(c.uniqueTable);
    ResyncADODataSet(grid, c.keyValues, postgres() ? table.toLower() : table, QString::fromLatin1(c.command));
    EXPECT_EQ(view->fieldByName(QStringLiteral("ID"))->asInteger(), 2);
    EXPECT_EQ(view->fieldByName(QStringLiteral("Name"))->asString(), QString::fromLatin1(c.expected));
    EXPECT_EQ(view->recordCount(), 3);
    ASSERT_TRUE(view->locate(QStringLiteral("ID"), 1));
    EXPECT_EQ(view->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Anna")) << "only the current row";
    // The view and its source end with this pass, so the grid is put back on the fixture's source
    // first.
    grid->SetDataSource(source.get());
    rename(1, QStringLiteral("Anna"));
    rename(2, QStringLiteral("Boris"));
  }
  RegisterRowsProcedure(QStringLiteral("TestPeopleSel"), {});
  RegisterRowsProcedure(QStringLiteral("TestPeopleMarked"), {});
}

INSTANTIATE_TEST_SUITE_P(Drivers, GridRefreshOnBoth, HARVANE_HOST_DRIVERS, HostDbDriverName);

// ID 1, Anna, is hidden by the filter. The cursor starts on row 3 so that both results are real
// moves: "No" lands on 2, the first visible row, and "Yes" drops the filter and finds 1.
TEST_F(GridRefresh, LocateOfAFilteredOutRecordAsks)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  struct Case {
    const char* button;
    int expectedId;
  };
  for (const Case& c : {Case{"No", 2}, Case{"Yes", 1}}) {
    SCOPED_TRACE(c.button);
    TQorDBGridFilters* f = filterByO();
    ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 3));
    bool asked = false;
    ModalDriver::onNextModal([&](QWidget* w) {
      asked = true;
      w->findChild<QAbstractButton*>(QString::fromLatin1(c.button))->click();
    });
    LocateFilteredADODataSet(grid, QStringLiteral("ID"), 1);
    EXPECT_TRUE(asked);
    EXPECT_EQ(id(), c.expectedId) << "No goes to the first record the filter shows";
    // After "No" the filter is still on; the checks below the loop need all three rows.
    if (f->FilterFrame()->CBFilter->isChecked())
      f->FilterFrame()->CBFilter->click();
    f->ApplyFilter();
  }
  // A visible record is found without a question; a missing one goes to the first.
  ASSERT_TRUE(ds->locate(QStringLiteral("ID"), 3));
  LocateFilteredADODataSet(grid, QStringLiteral("ID"), 2);
  EXPECT_EQ(id(), 2);
  // No row has ID 99, and with the filter off the first row is Anna, hence 1 although the cursor
  // stood on 2.
  LocateFilteredADODataSet(grid, QStringLiteral("ID"), 99);
  EXPECT_EQ(id(), 1);
}

TEST_F(GridRefresh, LastTableIdIsTheLargestIdAndRefusesAForeignName)
{
  EXPECT_EQ(ZorvGetLastTableID(pack(), QStringLiteral("People")), 3);
  // The name carries a second statement and has to be refused; the count below shows that the
  // table is still there with its three rows.
  EXPECT_THROW(ZorvGetLastTableID(pack(), QStringLiteral("People; DROP TABLE People")), std::exception);
  EXPECT_EQ(scalar(pack(), QStringLiteral("SELECT COUNT(*) FROM People")).toInt(), 3);
}

} // namespace GlobalDBUControlsTest
