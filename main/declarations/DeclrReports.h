#pragma once
// "Справки" of the declaration forms: the user reports of a report group
// over the rows of the form's data set (1 Declaration 1 up to 2014, 2
// Declaration 3, 3 Declaration 6, 4 contract notifications, 5 benefits, 6
// Declaration 1 - 2015) through the user-reports window (ShowVaziruvFor,
// UserReports.h). A function set with SetDeclrReports takes the window's
// place (tests record the calls through it).

#include <functional>

class DataSet;

using DeclrReportsFn = std::function<void(int kind, DataSet& rows)>;
void SetDeclrReports(DeclrReportsFn reports);
// The reports of the group over Rows.
void CallShowVaziruvFor(int kind, DataSet& rows);
