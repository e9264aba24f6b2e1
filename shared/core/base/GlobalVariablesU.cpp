/*
 * Defines the process-wide session values with their start values, and answers a few questions
 * derived from them. ResetSessionVariables repeats the start values by hand, so a new variable or
 * a changed default has to be entered in both places. The rest of the code only reads the values,
 * apart from AddQuietProcessingLine, which extends the collected text.
 */
#include "GlobalVariablesU.h"

QSqlDatabase MainAdoConnection;
QSqlDatabase PackAdoConnection;
QString SQLServerAddress;
int OperatorID = 0;
QString OperatorName;
int OperatorIDForVisualSettings = 0;
QString OperatorNameForVisualSettings;
int PacketID = 0;
QString PacketName;
QString PacketPath;
QDateTime PacketDateLastModified;
int OperatorPacketAccessLevel = 0;
bool OperatorIsSysAdmin = false;
bool MultiTaskbarButtons = false;
QFont* DefaultFont = nullptr;
bool DoRefreshDynamicActions = false;
bool MultiLineTitleInGrids = false;
bool HaveFerrunt = false;
// Qt styles every platform; there is no separate "themes off" mode here.
bool IsXPStyle = true;
QDomDocument RightsDescription;
TQorLogCommand cmdLogAdd;
TQorLogCommand cmdLogAddMain;
std::bitset<256> LogStatusSet;
QString ComputerName;
int ProcessID = 0;
QString AppVersion;
bool TraceDocOn = false;
bool QuietProcessing = false;
QString QuietProcessingMessage;
QPointer<QWidget> GlobalDialogHandle;
QList<QPointer<QWidget>> ListOfFormsCreatedDuringModalIndProcess;
int MSSQLServerHostOSType = 0;
bool WindowsAuthentication = false;
QString StatusBarButtonsCopy;
int SprMaxTableResultID = 0;
int SprMaxDivideID = 0;

bool PacketAccessReadOnly()
{
  // Level 6 is true here and in OperatorIsPacketAdmin, so the two are not opposites.
  return (OperatorPacketAccessLevel == 1 || OperatorPacketAccessLevel == 6) && !OperatorIsSysAdmin;
}

bool OperatorIsPacketAdmin()
{
  return OperatorIsSysAdmin || OperatorPacketAccessLevel == 5 || OperatorPacketAccessLevel == 6;
}

bool MSSQLIsOnLinuxServer() { return MSSQLServerHostOSType == 1; }

void ResetSessionVariables()
{
  // This only lets go of the handles; a connection registered with Qt stays registered under its
  // name.
  MainAdoConnection = QSqlDatabase();
  PackAdoConnection = QSqlDatabase();
  SQLServerAddress.clear();
  OperatorID = 0;
  OperatorName.clear();
  OperatorIDForVisualSettings = 0;
  OperatorNameForVisualSettings.clear();
  PacketID = 0;
  PacketName.clear();
  PacketPath.clear();
  PacketDateLastModified = QDateTime();
  OperatorPacketAccessLevel = 0;
  OperatorIsSysAdmin = false;
  MultiTaskbarButtons = false;
  // The font belongs to the host, so the pointer is dropped without deleting it.
  DefaultFont = nullptr;
  DoRefreshDynamicActions = false;
  MultiLineTitleInGrids = false;
  HaveFerrunt = false;
  RightsDescription = QDomDocument();
  cmdLogAdd = nullptr;
  cmdLogAddMain = nullptr;
  LogStatusSet.reset();
  ComputerName.clear();
  ProcessID = 0;
  AppVersion.clear();
  TraceDocOn = false;
  QuietProcessing = false;
  QuietProcessingMessage.clear();
  GlobalDialogHandle = nullptr;
  // The forms are only forgotten here, not closed.
  ListOfFormsCreatedDuringModalIndProcess.clear();
  MSSQLServerHostOSType = 0;
  WindowsAuthentication = false;
  StatusBarButtonsCopy.clear();
  SprMaxTableResultID = 0;
  SprMaxDivideID = 0;
}

void AddQuietProcessingLine(const QString& line)
{
  // The separator goes before a line, never after the last: "A" and then "B" give "A", CR LF, "B".
  // An empty first line leaves no trace.
  if (!QuietProcessingMessage.isEmpty()) {
    QuietProcessingMessage += QStringLiteral("\r\n");
  }
  QuietProcessingMessage += line;
}
