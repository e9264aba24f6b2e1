#include "HarvaneHost.h"

#include "DataModules.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesUSetUp.h"

QSqlDatabase HarvaneHost::GetMainAdoConnection() { return ProgramDatabase(); }

QSqlDatabase HarvaneHost::GetPackAdoConnection() { return ProgramDatabase(); }

int HarvaneHost::GetOperatorID() { return LoggedOperator; }

QString HarvaneHost::GetOperatorName() { return LoggedOperatorName; }

QString HarvaneHost::GetPacketPath() { return ProgramFolder; }

// The administrators (operator 1 and the service operator) administer the packet (level 5).
int HarvaneHost::GetOperatorPacketAccessLevel() { return GetOperatorIsSysAdmin() ? 5 : 0; }

bool HarvaneHost::GetOperatorIsSysAdmin() { return LoggedOperator == 1 || LoggedOperator == kServiceOperator; }

void ConnectSharedLibrarySession()
{
  static HarvaneHost host;
  try {
    CreateHostTables(ProgramDatabase());
  } catch (const EQorException& e) {
    // Without its tables the library works without a packet connection.
    ShowExceptionMsg(e);
    return;
  }
  SetQorHost(&host);
  RefreshSharedLibrarySession();
}

void RefreshSharedLibrarySession()
{
  if (!QorHost())
    return;
  // The session set-up switches quiet processing off; the program's own
  // choice (a run without questions) stays.
  const bool quiet = QuietProcessing;
  PrepareGlobalVariablesToModules();
  QuietProcessing = quiet;
}

void DisconnectSharedLibrarySession()
{
  SetQorHost(nullptr);
  MainAdoConnection = QSqlDatabase();
  PackAdoConnection = QSqlDatabase();
}
