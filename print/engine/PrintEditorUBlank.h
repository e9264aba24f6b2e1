#pragma once
// Tables printed on paper through a generated print description (part of
// unit PrintEditorU): a text box of the lines before, one Table element per
// usable data set (its own definition, or the default one named "Временна
// таблица <n>"), a line break after each table and a text box of the lines
// after, run once over a one-row master (ID = 1) so that the report preview
// opens. Without a caller's start tag the page is A4 in Courier New 12,
// landscape when some table's columns are wider than 200 mm in total.
//
// Usable items: an active data set. Every data set is back on its record
// with its controls enabled before the run starts.

#include "ExportSignatures.h"
#include "lumeno_global.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class MemDataSet;
class TPrintTableAttributes;

// The generated description; named receives the tables under their
// definitions' names and definitions the models, which live until the run
// has ended. A description text that is not XML raises.
LUMENO_EXPORT QString TablesBlankDescription(const TDSetWithDescriptionList& tables, const QStringList* linesBefore,
                                             const QStringList* linesAfter, const QString& printStartTag,
                                             const QString& exportSettings, TNamedTables& named,
                                             std::vector<std::unique_ptr<TPrintTableAttributes>>& definitions);

// The master of a generated description: one integer field ID, one row
// holding 1.
LUMENO_EXPORT void PrepareOneRowMaster(MemDataSet& master);

// Generates the description and runs it (the preview). An error of the run
// is shown: "Възникнала е грешка при печат на таблицата!" with its message.
LUMENO_EXPORT void PrintTablesToBlankRun(const TDSetWithDescriptionList& tables, const QStringList* linesBefore,
                                         const QStringList* linesAfter, const QString& printStartTag,
                                         const QString& exportSettings);
