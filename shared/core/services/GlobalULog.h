#pragma once
// The operation log, the debug file and functionality locks (part of unit
// GlobalU).
//
// LogAdd writes through cmdLogAdd (GlobalVariablesU.h) only the kinds
// switched on in LogStatusSet; it never raises and never shows anything.
// Locks reserve an identifier in the packet's database so that one operator
// at a time enters a function.
//
// A read-only operator (PacketAccessReadOnly) passes CheckAndLockFunctionality
// without a lock: a function that writes must check read-only access itself.

#include "corvex_global.h"

#include <QString>

// Log kinds written by this system.
constexpr int LogKindNomGroups = 20;
constexpr int LogKindErrors = 40;
constexpr int LogKindExceptions = 50;

// The catalogue text of a message code (at most 255 characters; empty when none).
CORVEX_EXPORT QString LogMessageText(int code);

CORVEX_EXPORT bool LogAdd(int code, int kind, const QString& details = QString(), const QString& text = QString());
CORVEX_EXPORT bool LogAddMain(int code, int kind, int packetID, const QString& packetName,
                              const QString& details = QString(), const QString& text = QString());

// The debug file: "Velmira_Debug.txt" in the program's private data folder
// (the user's application data folder, open to its owner only).
CORVEX_EXPORT QString DebugLogFileName();
// Appends one line to the debug file.
CORVEX_EXPORT void AddToLogFile(const QString& text);

// True when the caller must not enter the function.
CORVEX_EXPORT bool CheckAndLockFunctionality(const QString& identifier, int secondKey, const QString& caption);
CORVEX_EXPORT void UnLockFunctionality(const QString& identifier, int secondKey);
