#pragma once
// Session set-up from the host (unit GlobalVariablesU): fills the session
// values from the registered host (SetQorHost, HostLayerU.h), builds the
// rights catalogue of the packet and prepares the operation log. Without a
// host nothing is filled and every value keeps its default.

#include "corvex_global.h"

#include <QSqlDatabase>
#include <QString>

// Reads the host values; false (after the error box and a request to end
// the program) when there is no host or a getter fails.
CORVEX_EXPORT bool InitializeGlobalVariables();
CORVEX_EXPORT void PrepareGlobalVariablesToModules();
CORVEX_EXPORT void InitializeMultiTaskbarButtonsFlag();
// With a valid connection: a log command for "ZorvLogAdd" on it; without:
// the host's log command on PackAdoConnection. Then the switched-on kinds.
CORVEX_EXPORT void InitializeLoggingFunctionality(const QSqlDatabase& connection = QSqlDatabase());
// True for the program whose set-up also prepares logging (case ignored).
CORVEX_EXPORT bool IsLoggingHostProgram(const QString& programFileName);
// Appends the add-in rights of Zorv_AddIns to RightsDescription.
CORVEX_EXPORT void MergeAddInRights();
