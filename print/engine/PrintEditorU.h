#pragma once
// The framed text table: one data set and its table definition ("Table"
// element, PrintTableAttributes.h) turned into lines of text drawn with
// frame characters for a monospaced font, with captions, sums, pages of a
// fixed number of lines and carry-over rows; and the exports that show such
// tables, or a text file, in the editor window (EditorForm.h).
//
// The renderer reads the data set only (lines out); it leaves the data set on
// its record with its controls enabled and any sort it applied removed, also
// after an error.

#include "DataSet.h"
#include "ExportSignatures.h"
#include "lumeno_global.h"

#include <QString>
#include <QStringList>

class DataSet;
class Field;
class TfrmEditor;
class TPrintField;
class TPrintTableAttributes;
struct TPrintTableFont;

// The default definition of a data set: one column per visible field, sums
// on the numeric ones, Courier New 12, a mixed frame. Column widths in mm
// are computed for a screen of `dpi` pixels per inch.
LUMENO_EXPORT void BuildDefaultTableDefinition(TPrintTableAttributes& table, DataSet* dataSet, double dpi = 96);
// Width in mm of a column of n characters of Courier New 12 (at least 4).
LUMENO_EXPORT int DefaultColumnWidthMM(int characters, double dpi = 96);
// Sums only on numeric fields, general alignment made right or left, the sum
// rows off without any sum and the final sum row only when the export
// settings allow it.
LUMENO_EXPORT void NormalizeTableFields(TPrintTableAttributes& table, const QString& exportSettings);

// Keeps a data set's record, order and controls over the export of its
// table, also on an error: controls disabled from construction; at the end
// the sort a definition applied (sortedBy) is undone, the data set's own
// order restored and its record found again.
class LUMENO_EXPORT KeepTablePosition {
public:
  explicit KeepTablePosition(DataSet* ds);
  ~KeepTablePosition();
  void sortedBy(const TPrintTableAttributes* table) { table_ = table; }
  KeepTablePosition(const KeepTablePosition&) = delete;
  KeepTablePosition& operator=(const KeepTablePosition&) = delete;

private:
  DataSet* ds_;
  Bookmark mark_;
  QString sort_;
  const TPrintTableAttributes* table_ = nullptr;
};

// The text of a column's running sum (empty without a sum): currency with
// its display format or "0.00", float with its display format or the one
// formatter's text, other numbers whole.
LUMENO_EXPORT QString TableSumText(const TPrintField& column);
// Adds the current record's values to the running sums of the columns.
LUMENO_EXPORT void AddRecordToTableSums(TPrintTableAttributes& table, DataSet* ds);

// The lines of a cell text wrapped to width characters at the break characters.
LUMENO_EXPORT QStringList WrapCellText(const QString& text, int width);
// One line aligned to width: 1 left, 3 right, 0 and 2 centre, 4 block.
LUMENO_EXPORT QString AlignCellLine(const QString& line, int width, int align);

// The lines of one table appended to `lines`: pre-lines, title lines (with
// titleFlag), the table, closing lines (with closingFlag) and post-lines,
// every line written as prefix + line + suffix. An empty description gives
// the default definition. startLine places paged output on its page.
LUMENO_EXPORT void PrintTableToStrings(DataSet* dataSet, QStringList& lines, const QStringList* preLines,
                                       const QStringList* titleLines, const QStringList* closingLines,
                                       const QStringList* postLines, bool titleFlag, bool closingFlag,
                                       const QString& linePrefix, const QString& lineSuffix,
                                       const QString& description, int startLine, TPrintTableFont* font,
                                       const QString& exportSettings);

// The lines of every usable table of the list (active data set), title lines
// before the first item only, closing lines after the last only.
LUMENO_EXPORT QStringList PrintTablesToLines(const TDSetWithDescriptionList& tables, const QStringList* preLines,
                                             const QStringList* titleLines, const QStringList* closingLines,
                                             const QStringList* postLines, bool titleFlag, bool closingFlag,
                                             const QString& linePrefix, const QString& lineSuffix,
                                             const QString& exportSettings, TPrintTableFont* font);

// The lines into the editor in one edit, with a progress window that the
// user may stop (the lines added so far stay); gives the lines added.
LUMENO_EXPORT int FillEditorLines(TfrmEditor& editor, const QStringList& lines, const TPrintTableFont& font);

// Renders the tables and shows them in a modal editor window; an error
// raised while rendering reaches the caller before any window is made.
LUMENO_EXPORT void ShowTablesInEditor(const TDSetWithDescriptionList& tables, const QStringList* preLines,
                                      const QStringList* titleLines, const QStringList* closingLines,
                                      const QStringList* postLines, bool titleFlag, bool closingFlag,
                                      const QString& linePrefix, const QString& lineSuffix,
                                      const QString& exportSettings);

// Opens the file in a modal editor window in Courier New 12; fromDos reads
// it as DOS Cyrillic.
LUMENO_EXPORT void ShowFileInEditor(const QString& fileName, bool fromDos);
