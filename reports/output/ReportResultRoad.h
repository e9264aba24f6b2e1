#pragma once
// The road from a report definition to its result window, as the editor's
// preview command and the run-at-once road of the entry take it: load the
// description of the data module's current report, run it over the call's
// source data set (asking the run-time parameters) and show the result
// window, which delivers the call's output kind at once when there is one.
// For a report with parameters "Желаете ли да промените параметрите ?"
// follows each result window; Yes runs it again.
#include "vaziruv_global.h"

#include <functional>
#include <memory>

class DataSet;
class QWidget;
class TDmM;
class TSprDescription;

// The description of that report number from the module's definition tables,
// with its fixed table from its description file.
VAZIRUV_EXPORT std::unique_ptr<TSprDescription> LoadReportDescription(TDmM& dm, int number);
// Runs the description over the source; true when the report has no
// run-time parameters (the run may be repeated with other values otherwise).
// When a step fails, its error is shown ("Справката не може да бъде
// изпълнена:" CR + the error; a step that showed its own says nothing more)
// and the description is left without a result table: no result window
// opens for it.
// calculatedCache: as TRepDog::RunDescription takes it.
VAZIRUV_EXPORT bool TestRunReport(TSprDescription& description, DataSet& source,
                                  std::unique_ptr<DataSet>* calculatedCache = nullptr);
// The result window over the description's result table, modal (or the
// direct output); the result table is freed afterwards.
VAZIRUV_EXPORT void ShowReportResult(TSprDescription& description, QWidget* owner = nullptr);
// The preview command over the module's current spr report and the call's
// source data set (remembered parameter answers cleared first). prepare, when
// given, runs before each load (the editor saves its fixed table there) and
// on each loaded description before its run; calculatedCache, when given,
// keeps the calculated fields' table across the runs (TestRunReport).
VAZIRUV_EXPORT void PreviewCurrentReport(TDmM& dm, QWidget* owner = nullptr,
                                         const std::function<void(TSprDescription*)>& prepare = {},
                                         std::unique_ptr<DataSet>* calculatedCache = nullptr);
