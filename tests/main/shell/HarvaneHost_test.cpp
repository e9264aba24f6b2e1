// The main program as the shared library's host: after log-in the library
// has the operator and the packet connection, and a grid learns its identity
// and its add-ins from the program database.
#include "ShellFixture.h"

#include "HarvaneHost.h"
#include "DataSource.h"
#include "MemDataSet.h"
#include "QorDBGrid.h"

#include <QSqlQuery>

namespace HarvaneHostTest {

using namespace ShellFixture;

class HarvaneHostSession : public Shell {};

TEST_F(HarvaneHostSession, AfterLogInTheLibraryHasTheOperatorAndThePacketConnection)
{
  struct Case {
    int op;
    const char* name;
    bool admin;
  };
  bool first = true;
  // The second round changes the operator while the library is already connected, so the refresh
  // must replace the number, the name and the administrator right left by the first: 1 is an
  // administrator, 7 is not.
  for (const Case& c : {Case{1, "Админ", true}, Case{7, "Мария", false}}) {
    SCOPED_TRACE(c.name);
    // Both variables are set before the call, since connecting and refreshing hand on the operator
    // they hold at that moment.
    LoggedOperator = c.op;
    LoggedOperatorName = QString::fromUtf8(c.name);
    // The start connects; a later log-in refreshes.
    first ? ConnectSharedLibrarySession() : RefreshSharedLibrarySession();
    first = false;
    ASSERT_EQ(QorHost() != nullptr, true);
    EXPECT_EQ(OperatorID, c.op);
    EXPECT_EQ(OperatorName, QString::fromUtf8(c.name));
    EXPECT_EQ(OperatorIsPacketAdmin(), c.admin);
    EXPECT_EQ(PackAdoConnection.connectionName(), ProgramDatabase().connectionName());
    EXPECT_TRUE(PackAdoConnection.isOpen());
    EXPECT_TRUE(QuietProcessing) << "the program's quiet processing stays";
  }
  DisconnectSharedLibrarySession();
  EXPECT_EQ(QorHost(), nullptr);
  EXPECT_FALSE(PackAdoConnection.isValid()) << "the program database can be closed";
  RefreshSharedLibrarySession();
  EXPECT_FALSE(PackAdoConnection.isValid()) << "no host, nothing to refresh";
}

TEST_F(HarvaneHostSession, AGridWithAUniqueKeyGetsItsIdentityAndItsAddIns)
{
  LoggedOperator = 1;
  LoggedOperatorName = QStringLiteral("Админ");
  ConnectSharedLibrarySession();
  MemDataSet ds;
  ds.addField(QStringLiteral("ID"), FieldType::Integer);
  ds.open();
  TQorDBGrid grid;
  DataSource source(&ds);
  grid.SetDataSource(&source);
  grid.SetUniqueKey(QStringLiteral("Тест.Грид"));
  EXPECT_GT(grid.GridID, 0) << "an administrator's grid is added to the grids of the program";
  EXPECT_FALSE(grid.HasAddIns());
  {
    // The inner block ends the query before the session is disconnected, so no statement outlives
    // its use of the program database.
    QSqlQuery q(ProgramDatabase());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Zorv_GridAddIns (ID, AddInProcedure, Name, ID__Zorv_Grids, "
                                      "ShowInGridMenu) VALUES (1, 'GridAdd1_Run', 'Проба', %1, 1)")
                           .arg(grid.GridID)));
  }
  // The add-in's row refers to the first grid's GridID, so it could only be added after that grid
  // had its identity. A second grid with the same key must find that identity again, not get a new
  // one, and with it the add-in.
  TQorDBGrid again;
  again.SetDataSource(&source);
  again.SetUniqueKey(QStringLiteral("Тест.Грид"));
  EXPECT_EQ(again.GridID, grid.GridID);
  EXPECT_TRUE(again.HasAddIns());
  DisconnectSharedLibrarySession();
}

} // namespace HarvaneHostTest
