#pragma once
// The entry of the user-defined reports (Potrebitelski_vaziruv) and its
// run-at-once road.
//
// The entry sets the call context (ReportCallContext.h), makes the data
// module, points it at the definitions folder and the call's work folder,
// creates or upgrades the definition tables and then either shows the
// definition editor or runs one report at once; everything it made is freed
// before it returns, the source data set is put back into its open or closed
// state and the report number goes back through its argument.
//
// The two roads that show windows are reached through ReportRoadHooks():
// the editor (modal; it leaves the report it stood on in the context's
// ReportNumber) and the preview of the current spr report (loads, runs and
// shows the report, delivering the context's output kind at once). Without
// a hook that road shows nothing.

#include "vaziruv_global.h"
#include "VaziruvExports.h"

#include <functional>

class TDmM;

struct ReportRoads {
  std::function<void(TDmM&)> showEditor;
  std::function<void(TDmM&)> previewReport;
};
VAZIRUV_EXPORT ReportRoads& ReportRoadHooks();
// Puts the library's own roads where no caller put one: the editor is the
// definition editor (Tpotspr.h); the preview runs
// the report and shows its result window (ReportResultRoad.h); the result
// window's "Редактор" shows its lines in the text editor.
VAZIRUV_EXPORT void InstallDefaultReportRoads();

// The entry's steps, with the arguments of Potrebitelski_vaziruv (texts as UTF-8).
VAZIRUV_EXPORT void RunVaziruvEntry(bool dosPrint, const QString& definitionsFolder, const QString& tempFolder,
                                    int indent, DataSet* source, int group, int* reportNo, const QString& firm,
                                    const QString& operatorName, double fromDate, double toDate, bool runAtOnce,
                                    const Legacy::TMasVar* options);

// The run-at-once road for a report number: creates the tables when spr is
// missing; with EmptyReport builds the report "Grid" of the group over every
// visible source field; then previews the group's report of that number
// (nothing when the group has none) and drops its work table.
VAZIRUV_EXPORT void RunReportAtOnce(TDmM& dm, int report);
