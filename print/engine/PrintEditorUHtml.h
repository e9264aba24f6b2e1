#pragma once
// Tables as one HTML page for the browser (part of unit PrintEditorU): each
// usable data set with its table definition (or the default one) becomes a
// style block of per-column cell classes and an HTML table with the caption
// and numbers rows, the rows in two shades and the sum row. The page is
// written in Windows-1251 with CR LF after each line into the user's export
// folder as "TempFile.html" ("TempFile1.html", ... when taken; an earlier
// page is never replaced) and opened with the desktop.
//
// Captions and cell texts are HTML-escaped (&, <, >, "), so data cannot put
// markup into the page. Every data set is left on its record, in its own
// order, with its controls enabled, also after an error.

#include "ExportSignatures.h"
#include "lumeno_global.h"

#include <QString>
#include <QStringList>

// The lines of the page; dpi turns column widths from mm into pixels.
LUMENO_EXPORT QStringList TablesHtmlLines(const TDSetWithDescriptionList& tables, const QStringList* linesBefore,
                                          const QStringList* linesAfter, const QString& exportSettings, double dpi);

// Builds the page with the screen's logical dpi, writes and opens it;
// returns the file written (empty when it could not be written, after an
// error message). A description that is not well-formed raises before any
// file is written.
LUMENO_EXPORT QString ShowTablesAsHtml(const TDSetWithDescriptionList& tables, const QStringList* linesBefore,
                                       const QStringList* linesAfter, const QString& exportSettings);
