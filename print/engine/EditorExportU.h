#pragma once
// Copying a data set to the clipboard as tab-separated text for a
// spreadsheet: the visible fields in field order, their display texts, every
// line ending in CR LF, optionally a first line of captions.

#include "lumeno_global.h"

#include <QString>

class DataSet;

// The text that goes on the clipboard; the data set keeps its record and
// its controls are enabled again afterwards, also after an error.
LUMENO_EXPORT QString DataSetClipboardText(DataSet* dataSet, bool withTitle);
// Puts that text on the clipboard as Unicode text.
LUMENO_EXPORT void CopyDataSetTextToClipboard(DataSet* dataSet, bool withTitle);
