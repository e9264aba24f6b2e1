/*
 * Runs the grid's add-ins against a host database, from the identity a grid gets for its key to
 * the menu items built from the add-in rows and the library procedure a click calls. Each test
 * fills the host tables through addGrid and addAddIn first, because the grid reads its add-ins
 * once SetUniqueKey gives it a key. What a click did is read back from the list of calls the test
 * library keeps, or from QuietProcessingMessage when a message box would have been shown. The
 * tests run once for each host driver.
 */
#include "ExportFuncU.h"
#include "HostDbFixture.h"
#include "ModalDriver.h"
#include "QorDBGridAddInsU.h"
#include "StoreFixture.h"

#include <QMenu>
#include <QPushButton>

#include <utility>

#include "GlobalULog.h"

using namespace GridTest;
using namespace StoreTest;

namespace GridAddInsTest {

// The calls the library recorded since the last look (it stays loaded from
// one case to the next).
QStringList takeLibCalls(const QString& library)
{
  // The library exports a function returning a pointer to its own list, so the exchange reads the
  // calls and empties the list in one step. A library that is not loaded gives "<not loaded>",
  // which cannot be mistaken for one that recorded nothing.
  auto f = reinterpret_cast<QStringList* (*)()>(FindLoadedDllFunction(library, "TestLibCalls"));
  return f ? std::exchange(*f(), QStringList()) : QStringList{QStringLiteral("<not loaded>")};
}

// Lists a menu in order by object names, with "-" for a separator, so that items and their
// grouping are compared together. A null menu gives an empty list.
QStringList addInItems(const QMenu* menu)
{
  QStringList names;
  if (menu)
    for (const QAction* a : menu->actions())
      names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
  return names;
}

// Adds to the host database fixture the session values the add-ins depend on, and helpers that
// write grid and add-in rows straight into the tables.
class GridAddIns : public HostDbOnBoth {
protected:
  void SetUp() override
  {
    // The base may skip the test or fail while opening the database; pack() is then of no use and
    // the rest of the set-up is left out.
    HostDbOnBoth::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    SetLibraryFolder(QStringLiteral(HARVANE_GRID_TESTLIB_DIR));
    // The packet number becomes part of the library's file name: "GridAdd1_MarkGrid" with packet
    // 12 is looked for in GridAdd1_12.dll.
    PacketID = 12;
    OperatorID = 5;
    // With quiet processing on, a message goes to QuietProcessingMessage and does not stop the
    // test in a modal box.
    QuietProcessing = true;
    QuietProcessingMessage.clear();
  }
  void TearDown() override
  {
    QuietProcessing = false;
    SetLibraryFolder(QString());
    HostDbOnBoth::TearDown();
  }
  // The server assigns the ID, so it is read back by the key; a test must therefore use a
  // different key for each grid it adds.
  int addGrid(const QString& key)
  {
    RunSql(pack(), QStringLiteral("INSERT INTO \"Zorv_Grids\" (\"UniqueKey\") VALUES (?)"), {key});
    return scalar(pack(), QStringLiteral("SELECT \"ID\" FROM \"Zorv_Grids\" WHERE \"UniqueKey\" = ?"), {key}).toInt();
  }
  // Writes an add-in row with a fixed ID, because the menu item names are made from it (ID 2 in
  // grid G gives NAddIn2G). PostgreSQL does not advance a sequence for IDs given explicitly, so
  // without the setval a row added later by the dialog could be given an ID already in use.
  void addAddIn(int id, int gridId, const QString& proc, const QString& name, bool inContext)
  {
    RunSql(pack(),
           QStringLiteral(
               "INSERT INTO \"Zorv_GridAddIns\" (\"ID\", \"AddInProcedure\", \"Name\", \"ID__Zorv_GridAddInTypes\", "
               "\"ID__Zorv_Grids\", \"AddInTag\", \"ShowInGridMenu\") VALUES (?, ?, ?, 1, ?, 0, ?)"),
           {id, proc, name, gridId, inContext});
    // Rows added with their IDs: the server's next ID follows them.
    if (postgres())
      RunSql(pack(), QStringLiteral("SELECT setval(pg_get_serial_sequence('\"Zorv_GridAddIns\"', 'ID'), "
                                    "(SELECT MAX(\"ID\") FROM \"Zorv_GridAddIns\"))"));
  }
};


TEST_P(GridAddIns, GridIdentityFromTheHost)
{
  // Both flags start as true so that a lookup finding no grid is seen to clear them. The third
  // argument decides whether an unknown key is added: with false the result is 0.
  bool blanks = true, addIns = true;
  EXPECT_EQ(ZorvGetGridID(pack(), QStringLiteral("6.2.1.1"), false, blanks, addIns), 0);
  EXPECT_FALSE(blanks);
  const int id = ZorvGetGridID(pack(), QStringLiteral("6.2.1.1"), true, blanks, addIns);
  EXPECT_GT(id, 0) << "an administrator's grid is added";
  EXPECT_FALSE(addIns);
  addAddIn(1, id, QStringLiteral("GridAdd1_MarkGrid"), QStringLiteral("Маркирай"), false);
  RunSql(pack(), QStringLiteral("UPDATE \"Zorv_Grids\" SET \"HasBlanks\" = 1"));
  EXPECT_EQ(ZorvGetGridID(pack(), QStringLiteral("6.2.1.1"), false, blanks, addIns), id);
  EXPECT_TRUE(blanks);
  EXPECT_TRUE(addIns);
  // A key with SQL in it is only a value.
  EXPECT_EQ(ZorvGetGridID(pack(), QStringLiteral("x'; DROP TABLE Zorv_Grids; --"), true, blanks, addIns), id + 1);
  // Two rows, one for each key that was added: the table still exists and the odd key was stored
  // as text.
  EXPECT_EQ(scalar(pack(), QStringLiteral("SELECT COUNT(*) FROM \"Zorv_Grids\"")).toInt(), 2);
}

// With the connection closed, asking for the ID, both flags and the menu must give empty answers
// and one log entry in total, so the failed lookup is not logged again by each call.
TEST_P(GridAddIns, UnreachableDatabaseLeavesNoIdentityAndOneLogEntry)
{
  QStringList logged;
  // The handler writes to a local list by reference, so it has to be taken off before the test
  // ends.
  cmdLogAdd = [&](const QVariantList& positions) { logged << positions.value(4).toString(); };
  LogStatusSet.set(LogKindErrors);
  // A connection that is not open was never found gone: no reconnection.
  int reconnections = 0;
  const int handler = AddReconnectHandler([&](const QSqlDatabase&, bool) { ++reconnections; });
  PackAdoConnection.close();
  auto ds = threeRows();
  GridWindow w(ds.get());
  w.grid->SetUniqueKey(QStringLiteral("6.2.1.1"));
  EXPECT_EQ(w.grid->GridID, 0);
  EXPECT_FALSE(w.grid->HasAddIns());
  EXPECT_FALSE(w.grid->HasBlanks());
  // The item for the add-ins dialog and its separator do not depend on the grid having an
  // identity.
  EXPECT_EQ(addInItems(w.grid->AddInsMenu()), (QStringList{"NCtrlI", "-"}));
  ASSERT_EQ(logged.size(), 1);
  EXPECT_TRUE(logged[0].startsWith(QStringLiteral("Грешка при определяне на GridID - "))) << logged[0].toStdString();
  RemoveReconnectHandler(handler);
  EXPECT_EQ(reconnections, 0);
  cmdLogAdd = nullptr;
}

// Four rows cover the cases: 1 for the sub-menu alone, 2 also for the context menu, 3 with a path
// in its procedure, and 99, which the operator has no right to and which must appear in neither
// menu although it is marked for both.
TEST_P(GridAddIns, AddInItemsInTheSubMenuAndTheContextMenuRunTheirProcedure)
{
  const int gridId = addGrid(QStringLiteral("G1"));
  addAddIn(1, gridId, QStringLiteral("GridAdd1_MarkGrid"), QStringLiteral("Маркирай"), false);
  addAddIn(2, gridId, QStringLiteral("GridAdd1_MarkGrid"), QStringLiteral("В менюто"), true);
  addAddIn(3, gridId, QStringLiteral("../evil_MarkGrid"), QStringLiteral("Лош"), false);
  addAddIn(99, gridId, QStringLiteral("GridAdd1_MarkGrid"), QStringLiteral("Без право"), true);
  auto ds = threeRows();
  GridWindow w(ds.get());
  w.grid->setObjectName(QStringLiteral("G"));
  w.grid->SetUniqueKey(QStringLiteral("G1"));
  EXPECT_EQ(w.grid->GridID, gridId);
  EXPECT_TRUE(w.grid->HasAddIns());
  const QStringList expected{"NCtrlI", "-", "-", "NAddIn1G", "NAddIn2G", "NAddIn3G"};
  EXPECT_EQ(addInItems(w.grid->AddInsMenu()), expected);
  ASSERT_NE(w.grid->PopupMenu, nullptr);
  EXPECT_EQ(addInItems(w.grid->PopupMenu), (QStringList{"-", "NContextAddIn2G"}));
  // Rebuilding removes every item and makes them again.
  w.grid->AddMenuItemsForAddIns();
  EXPECT_EQ(addInItems(w.grid->AddInsMenu()), expected);
  EXPECT_EQ(addInItems(w.grid->PopupMenu), (QStringList{"-", "NContextAddIn2G"}));
  // A click binds "<base>_<PacketID>" in the add-ins folder and hands it the grid.
  void* handle = nullptr;
  void* proc = nullptr;
  bool here = false;
  // The last context item is add-in 2, whose procedure splits into the base GridAdd1 and the
  // function MarkGrid.
  w.grid->PopupMenu->actions().last()->trigger();
  // Takes a handle on the library while its recorded calls are read, and gives it back afterwards.
  ASSERT_TRUE(FindDllFunction(QStringLiteral("AddIns\\GridAdd1_12.dll"), "TestLibCalls", handle, proc, here, false));
  EXPECT_EQ(takeLibCalls(QStringLiteral("AddIns\\GridAdd1_12.dll")), (QStringList{"MarkGrid G"}));
  FreeDllHandle(handle);
  // A base holding "../" loads nothing and says the module is missing.
  QuietProcessingMessage.clear();
  // The last sub-menu item is add-in 3, the one whose procedure starts with "../".
  w.grid->AddInsMenu()->actions().last()->trigger();
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Не е открит модулът")))
      << QuietProcessingMessage.toStdString();
}

TEST_P(GridAddIns, CtrlIOpensTheAddInsDialogForAnAdministrator)
{
  const int gridId = addGrid(QStringLiteral("G2"));
  RunSql(pack(), QStringLiteral("INSERT INTO \"Zorv_GridAddInTypes\" (\"ID\", \"Name\") VALUES (1, 'Изпълнение')"));
  addAddIn(1, gridId, QStringLiteral("GridAdd1_MarkGrid"), QStringLiteral("Маркирай"), false);
  OperatorPacketAccessLevel = 5;
  auto ds = threeRows();
  GridWindow w(ds.get());
  w.grid->SetUniqueKey(QStringLiteral("G2"));
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  // The handler is set before the key is sent, because the dialog runs modally and the key call
  // returns after it has closed.
  ModalDriver::onNextModal([](QWidget* wdg) {
    auto* dlg = qobject_cast<TQorDBGridAddIns*>(wdg);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Описание на Допълнителни функционалности"));
    EXPECT_EQ(dlg->qAddIns.recordCount(), 1);
    EXPECT_EQ(dlg->qAddIns.fieldByName(QStringLiteral("TypeName"))->asString(), QStringLiteral("Изпълнение"));
    // A new row: not in the context menu, kind 1, this grid.
    dlg->qAddIns.append();
    dlg->qAddIns.fieldByName(QStringLiteral("AddInProcedure"))->setAsString(QStringLiteral("GridAdd1_MarkGrid"));
    dlg->qAddIns.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Второ"));
    dlg->qAddIns.post();
    EXPECT_TRUE(dlg->Changed());
    dlg->btnExit->click();
  });
  w.key(Qt::Key_I, Qt::ControlModifier);
  // The seeded row and the one added in the dialog both match. The dialog test sets just the
  // procedure and the name, so the grid, the type 1 and the cleared menu flag of the new row come
  // from the dialog.
  EXPECT_EQ(scalar(pack(),
                   QStringLiteral("SELECT COUNT(*) FROM \"Zorv_GridAddIns\" WHERE \"ID__Zorv_Grids\" = ? AND "
                                  "NOT \"ShowInGridMenu\" AND \"ID__Zorv_GridAddInTypes\" = 1"),
                   {gridId})
                .toInt(),
            2);
  // Five entries: the dialog item, two separators and the two add-ins.
  EXPECT_EQ(addInItems(w.grid->AddInsMenu()).size(), 5) << "rebuilt after the dialog changed something";
}

INSTANTIATE_TEST_SUITE_P(Drivers, GridAddIns, HARVANE_HOST_DRIVERS, HostDbDriverName);

} // namespace GridAddInsTest
