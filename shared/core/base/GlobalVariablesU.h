#pragma once
// Session values of the shared library: one process-wide set, filled by the
// host's set-up (PrepareGlobalVariablesToModules) after login and read by
// every other unit. Until a host fills them every value keeps its default
// (zero, empty, false, invalid connection, null document).
//
// All of it lives on the main thread and is read without locks.

#include "corvex_global.h"

#include <QDateTime>
#include <QDomDocument>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QWidget>

#include <bitset>
#include <functional>

// The host's main database connection (operators, shared tables); invalid
// (isValid() false) stands for "nil".
CORVEX_EXPORT extern QSqlDatabase MainAdoConnection;
// Connection to the current packet: the default connection of every database helper.
CORVEX_EXPORT extern QSqlDatabase PackAdoConnection;
CORVEX_EXPORT extern QString SQLServerAddress;
CORVEX_EXPORT extern int OperatorID;
CORVEX_EXPORT extern QString OperatorName;
CORVEX_EXPORT extern int OperatorIDForVisualSettings;
CORVEX_EXPORT extern QString OperatorNameForVisualSettings;
// Current packet; 0 or less means no packet.
CORVEX_EXPORT extern int PacketID;
CORVEX_EXPORT extern QString PacketName;
CORVEX_EXPORT extern QString PacketPath;
CORVEX_EXPORT extern QDateTime PacketDateLastModified;
CORVEX_EXPORT extern int OperatorPacketAccessLevel;
CORVEX_EXPORT extern bool OperatorIsSysAdmin;
CORVEX_EXPORT extern bool MultiTaskbarButtons;
// Default font of grids and forms; owned by the host, null while unset.
CORVEX_EXPORT extern QFont* DefaultFont;
CORVEX_EXPORT extern bool DoRefreshDynamicActions;
CORVEX_EXPORT extern bool MultiLineTitleInGrids;
CORVEX_EXPORT extern bool HaveFerrunt;
CORVEX_EXPORT extern bool IsXPStyle;
// Rights catalogue of the packet; isNull() while not built.
CORVEX_EXPORT extern QDomDocument RightsDescription;
// The log commands: each runs the host's log procedure with the values of
// positions 1..n (position 0, the return value, is the command's own). An
// empty function stands for "no command". cmdLogAdd takes nine positions,
// cmdLogAddMain ten (see LogAdd and LogAddMain, GlobalULog.h). A command
// signals failure by throwing.
using TQorLogCommand = std::function<void(const QVariantList& positions)>;
CORVEX_EXPORT extern TQorLogCommand cmdLogAdd;
CORVEX_EXPORT extern TQorLogCommand cmdLogAddMain;
// The switched-on log kinds (0..255).
CORVEX_EXPORT extern std::bitset<256> LogStatusSet;
CORVEX_EXPORT extern QString ComputerName;
CORVEX_EXPORT extern int ProcessID;
CORVEX_EXPORT extern QString AppVersion;
CORVEX_EXPORT extern bool TraceDocOn;
// While on, no dialog, warning box or progress window is shown: their texts
// are collected in QuietProcessingMessage (lines separated by CR LF).
CORVEX_EXPORT extern bool QuietProcessing;
CORVEX_EXPORT extern QString QuietProcessingMessage;
// A dialog that must stay in front while set.
CORVEX_EXPORT extern QPointer<QWidget> GlobalDialogHandle;
CORVEX_EXPORT extern QList<QPointer<QWidget>> ListOfFormsCreatedDuringModalIndProcess;
CORVEX_EXPORT extern int MSSQLServerHostOSType;
CORVEX_EXPORT extern bool WindowsAuthentication;
CORVEX_EXPORT extern QString StatusBarButtonsCopy;
CORVEX_EXPORT extern int SprMaxTableResultID;
CORVEX_EXPORT extern int SprMaxDivideID;

// True when the access level is 1 or 6 and the operator is not a system administrator.
CORVEX_EXPORT bool PacketAccessReadOnly();
// True for a system administrator or access level 5 or 6.
CORVEX_EXPORT bool OperatorIsPacketAdmin();
CORVEX_EXPORT bool MSSQLIsOnLinuxServer();

// Puts every session value back to its default (used by tests and by a host
// that logs out).
CORVEX_EXPORT void ResetSessionVariables();

// Appends one line to QuietProcessingMessage (CR LF between lines).
CORVEX_EXPORT void AddQuietProcessingLine(const QString& line);
