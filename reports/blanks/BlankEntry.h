#pragma once
// The roads into the blanks: the library's blank exports (a blank file over
// a data set, with named tables) and the result window's blank output of a
// report description.

#include "BlankFill.h"
#include "vaziruv_global.h"

#include <QString>

class DataSet;
class QWidget;
class TSprDescription;

// The blank editor for a blank file over the data set (records and
// parameters from its second field on) and the period; by mode: 0 shows the
// editor, 1 fills in print mode, 2 in edit mode, any other does nothing
// more. With an output file the blank is filled in edit mode and written to
// it without a question. The call context's firm name, employer data set and
// temp folder are the caller's to set. Raises what the fill raises.
VAZIRUV_EXPORT void RunBlankFile(DataSet* dataSet, const QString& blankFile, int mode, double fromDate, double toDate,
                                 const BlankTables* tables, const QString& outputFile, QWidget* owner = nullptr);

// The blank output of a report description over its result: the editor for
// the description fills the blank for every record of source in edit mode
// when the Tunes ViewKind is set, else in print mode, and delivers it (to
// the file of RTFOut when RTFFormat is set).
VAZIRUV_EXPORT void DeliverRtfBlank(TSprDescription& description, DataSet& source, QWidget* owner = nullptr);
