#pragma once
// "Справки" of the declaration forms: the user reports of a declaration kind
// over a data set (kind 2 Declaration 3, 3 Declaration 6, 4 contract
// notifications). The report window lives in the report library, which
// registers itself here; until one is registered the command says that the
// report library is missing and shows nothing else.

#include <functional>

class DataSet;

using DeclrReportsFn = std::function<void(int kind, DataSet& rows)>;
void SetDeclrReports(DeclrReportsFn reports);
// The reports of the kind over Rows, or the message of the missing library.
void CallShowVaziruvFor(int kind, DataSet& rows);
