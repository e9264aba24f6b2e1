#pragma once
// The host of the shared library Corvex: the session values it reads after
// log-in (the operator, the packet and its connection). The packet
// connection is the program database, where the library keeps its host
// tables: the grids' identities and add-ins, the stored form states, the
// function locks and the log. So a grid with a UniqueKey learns its GridID
// and shows its add-ins, and F9 and the multi-row edit have the packet
// connection the library asks for.

#include "HostLayerU.h"

class HarvaneHost : public IQorHost {
public:
  QSqlDatabase GetMainAdoConnection() override;
  QSqlDatabase GetPackAdoConnection() override;
  QString GetSQLServerAddress() override { return QString(); }
  int GetOperatorID() override;
  QString GetOperatorName() override;
  QString GetPacketName() override { return QStringLiteral("Harvane"); }
  // Harvane is one program, not a packet of a larger system.
  int GetPacketID() override { return 0; }
  QDateTime GetPacketDateLastModified() override { return QDateTime(); }
  QString GetPacketPath() override;
  int GetOperatorPacketAccessLevel() override;
  bool GetOperatorIsSysAdmin() override;
  bool GetMultiTaskbarButtons() override { return MultiTaskbarButtons; }
  QFont* GetDefaultFont() override { return DefaultFont; }
  bool GetDoRefreshDynamicActions() override { return false; }
  bool GetMultiLineTitleInGrids() override { return MultiLineTitleInGrids; }
  TQorLogCommand GetLogAddCmd() override { return TQorLogCommand(); }
};

// Creates the host tables on the program database (those missing), registers
// the host and lets the library read the session values of the operator now
// logged in. Called once the program has its databases and an operator.
void ConnectSharedLibrarySession();
// After another log-in: the library reads the new operator's values (nothing
// while no host is registered).
void RefreshSharedLibrarySession();
// Lets go of the program database before it is closed: the host is
// unregistered and the library's connections are emptied.
void DisconnectSharedLibrarySession();
