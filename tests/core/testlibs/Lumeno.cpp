/*
 * Answers print, export and blank-parameter calls with fixed or derived text and log entries
 * instead of real output. Most calls flatten their arguments into one line added to
 * testLibCalls(), with helpers turning data sets into text: firstColumn takes the first field's
 * values, tableText the visible fields and rows, tablesText a list of described tables. The
 * helpers read cells by row number and so need no current row. Separators and argument order are
 * part of the recorded line, so changing them changes the record. StartPrint and DescribePrint
 * also act on the caller: the first can throw, the second calls back with a description to save.
 */
#include "TestLibRecord.h"

#include "DataSet.h"
#include "QorException.h"

TESTLIB_RECORDER

TESTLIB_EXPORT QString PrepareBlankAddParams(const QString& blankName, const QString& extraXML, bool disable)
{
  testLibCalls() << QStringLiteral("PrepareBlankAddParams ") + blankName + QLatin1Char(' ') + extraXML +
                        (disable ? QStringLiteral(" true") : QStringLiteral(" false"));
  // Only blankName shapes the answer; extraXML and disable show up in the record alone.
  return QStringLiteral("<BlankAddParams BlankName=\"%1\"/>").arg(blankName);
}

TESTLIB_EXPORT bool CheckForInWords(QString& text)
{
  // Edits the caller's string in place: "Total [100]" becomes "Total сто". Each occurrence is
  // replaced, and a text without the marker stays unchanged but still gives true.
  text.replace(QStringLiteral("[100]"), QStringLiteral("сто"));
  return true;
}

TESTLIB_EXPORT void PrintFileToEditor(const QString& fileName, bool fromDos)
{
  // The flag is recorded by a suffix: "a.txt" with fromDos gives "a.txt dos", without it just the
  // name.
  testLibCalls() << QStringLiteral("PrintFileToEditor ") + fileName + (fromDos ? QStringLiteral(" dos") : QString());
}

TESTLIB_EXPORT void SetHaveConnection() { testLibCalls() << QStringLiteral("SetHaveConnection"); }

TESTLIB_EXPORT const char* QorVersionInfo()
{
  // One name=value pair per line. The literal belongs to this library, so callers must not free
  // the pointer and must copy the text before the library is unloaded.
  return "FileVersion=3.4.5.6\nLastMinor1=7\nLastMinor2=12\nDateUpdate=05.03.2024\nCompanyName=Тестова фирма\n";
}

// The print and table exports record what reached them: record counts and
// the first field's values of the data sets, so the tests see the objects
// themselves crossed the boundary.
namespace {
QString firstColumn(DataSet* ds)
{
  // Null gives "nil" while a data set without rows gives an empty string, so the record tells the
  // two apart.
  if (!ds)
    return QStringLiteral("nil");
  QStringList values;
  // The first field is asked for only inside the loop, so a data set without rows needs no fields
  // either. Rows holding 1, 2 and 3 give "1,2,3".
  for (int r = 0; r < ds->recordCount(); ++r)
    values << ds->valueAt(r, ds->field(0)).toString();
  return values.join(QLatin1Char(','));
}
} // namespace

TESTLIB_EXPORT bool StartPrint(DataSet* master, DataSet* params, const QString& descriptionXML,
                               const TNamedTables& namedTables, const QString& addParamsXML)
{
  QStringList named;
  // A table named Items with 3 rows becomes "Items=3". The data sets in namedTables must not be
  // null, unlike master and params, which firstColumn checks.
  for (const auto& [name, ds] : namedTables)
    named << name + QLatin1Char('=') + QString::number(ds->recordCount());
  // All five texts go into one arg call, so a "%1" inside the XML is copied as it stands and not
  // filled by a later argument. The entry is written before the throw below, so a failed print is
  // recorded too.
  testLibCalls() << QStringLiteral("StartPrint %1 %2 %3 [%4] %5")
                        .arg(firstColumn(master), firstColumn(params), descriptionXML, named.join(QLatin1Char(' ')),
                             addParamsXML);
  // A description that asks for it fails the way a printer error does.
  if (descriptionXML.contains(QStringLiteral("RaiseOnPrint")))
    throw EQorException(QStringLiteral("Печатът е прекъснат"));
  // A null or empty master still leaves its entry in the record, but the result is false.
  return master && master->recordCount() > 0;
}

TESTLIB_EXPORT QString GetPrintText(DataSet* master, DataSet*, const QString& descriptionXML, const TNamedTables&,
                                    const QString&)
{
  // The result itself carries what arrived, so nothing is recorded: description "D" over rows 1
  // and 2 gives "D:1,2".
  return descriptionXML + QLatin1Char(':') + firstColumn(master);
}

TESTLIB_EXPORT void PrintTablesToHTML(const TDSetWithDescriptionList& tables, const QStringList& linesBefore,
                                      const QStringList& linesAfter, const QString& exportSettings)
{
  QStringList parts;
  // Two rows described as Sales become "2 rows 'Sales'". Each entry must hold a data set, since
  // its record count is read unchecked.
  for (const auto& t : tables)
    parts << QStringLiteral("%1 rows '%2'").arg(t->dataSet()->recordCount()).arg(t->description());
  // The separators are written even when the line lists and settings are empty, so the parts keep
  // their positions; linesAndSettings, in contrast, can drop its part.
  testLibCalls() << QStringLiteral("PrintTablesToHTML ") + parts.join(QStringLiteral("; ")) + QStringLiteral(" | ") +
                        linesBefore.join(QLatin1Char('/')) + QStringLiteral(" | ") + linesAfter.join(QLatin1Char('/')) +
                        QStringLiteral(" | ") + exportSettings;
}

namespace {
// The lines before the tables and the export settings, when there are any.
QString linesAndSettings(const QStringList& linesBefore, const QString& exportSettings)
{
  // When both are empty nothing is added, not even separators. One of them is enough to write both
  // parts: lines A and B without settings give " | A/B | ".
  if (linesBefore.isEmpty() && exportSettings.isEmpty())
    return QString();
  return QStringLiteral(" | ") + linesBefore.join(QLatin1Char('/')) + QStringLiteral(" | ") + exportSettings;
}
} // namespace

TESTLIB_EXPORT void ExportInExcelMultiTables(const QList<DataSet*>& tables, const QStringList& linesBefore,
                                             const QStringList&, bool sheetPerTable, const QString& exportSettings)
{
  QStringList parts;
  // A null entry is allowed here and appears as "nil", because firstColumn checks for it.
  for (DataSet* ds : tables)
    parts << firstColumn(ds);
  testLibCalls() << QStringLiteral("ExportInExcelMultiTables ") + parts.join(QStringLiteral("; ")) +
                        (sheetPerTable ? QStringLiteral(" sheets") : QStringLiteral(" one sheet")) +
                        linesAndSettings(linesBefore, exportSettings);
}

// The grid's table exports: what reached them (the table's rows and fields
// with their labels, the flags and the export settings).
namespace {
QString tableText(DataSet* ds)
{
  if (!ds)
    return QStringLiteral("nil");
  QStringList fields;
  // Labels and values below pass the same visibility test in the same field order, so the nth
  // value of a row belongs to the nth label.
  for (int i = 0; i < ds->fieldCount(); ++i)
    if (ds->field(i)->visible)
      fields << ds->field(i)->displayLabel();
  QStringList rows;
  for (int r = 0; r < ds->recordCount(); ++r) {
    QStringList values;
    for (int i = 0; i < ds->fieldCount(); ++i)
      if (ds->field(i)->visible)
        values << ds->valueAt(r, ds->field(i)).toString();
    rows << values.join(QLatin1Char(','));
  }
  // Visible fields A and B over the rows 1, x and 2, y give "[A,B] 1,x/2,y". Without rows the
  // labels remain, followed by a space.
  return QStringLiteral("[%1] %2").arg(fields.join(QLatin1Char(',')), rows.join(QLatin1Char('/')));
}
} // namespace

TESTLIB_EXPORT void PrintTableToBlanka(DataSet* table, const QString& description, const QString& exportSettings)
{
  testLibCalls() << QStringLiteral("PrintTableToBlanka %1 '%2' '%3'").arg(tableText(table), description, exportSettings);
}

TESTLIB_EXPORT void CopyDataSetToClipBoard(DataSet* table, bool withTitle)
{
  // The title flag is only noted; the table text contains the labels either way.
  testLibCalls() << QStringLiteral("CopyDataSetToClipBoard %1 %2")
                        .arg(tableText(table), withTitle ? QStringLiteral("title") : QStringLiteral("no title"));
}

TESTLIB_EXPORT void PrintTableToEditor2(DataSet* table, const QString& description, const QString& exportSettings)
{
  testLibCalls() << QStringLiteral("PrintTableToEditor2 %1 '%2' '%3'").arg(tableText(table), description, exportSettings);
}

TESTLIB_EXPORT void ExportInExcel(DataSet* table, const QStringList& linesBefore, const QStringList& linesAfter,
                                  const QString& exportSettings)
{
  // Only the number of lines before and after is kept, not their text. The settings stand in
  // quotes, so empty ones show as ''.
  testLibCalls() << QStringLiteral("ExportInExcel %1 %2 %3 '%4'")
                        .arg(tableText(table))
                        .arg(linesBefore.size())
                        .arg(linesAfter.size())
                        .arg(exportSettings);
}

TESTLIB_EXPORT void PrintTableToHTML(DataSet* table, const QString& description, const QString& exportSettings)
{
  testLibCalls() << QStringLiteral("PrintTableToHTML %1 '%2' '%3'").arg(tableText(table), description, exportSettings);
}

TESTLIB_EXPORT void ExportInOpenOffice(DataSet* table, const QStringList& linesBefore, const QStringList& linesAfter,
                                       const QString& exportSettings)
{
  // Same layout as ExportInExcel, so the two records differ only in the leading name.
  testLibCalls() << QStringLiteral("ExportInOpenOffice %1 %2 %3 '%4'")
                        .arg(tableText(table))
                        .arg(linesBefore.size())
                        .arg(linesAfter.size())
                        .arg(exportSettings);
}

// The multi-table outputs of the divide result window: per table its row
// count and first column, and the flags that matter.
namespace {
QString tablesText(const TDSetWithDescriptionList& tables)
{
  QStringList parts;
  // A table with rows 5 and 6 followed by an empty one gives "2:5,6; 0:". The count comes from the
  // data set without a null check, so the null case of firstColumn does not arise here.
  for (const auto& t : tables)
    parts << QStringLiteral("%1:%2").arg(t->dataSet()->recordCount()).arg(firstColumn(t->dataSet()));
  return parts.join(QStringLiteral("; "));
}
} // namespace

TESTLIB_EXPORT void PrintTablesToBlank(const TDSetWithDescriptionList& tables, const QStringList& linesBefore,
                                       const QStringList&, const QString& printStartTag, const QString& exportSettings)
{
  // The settings are already written in quotes, so linesAndSettings gets an empty string in their
  // place and adds its part only when there are lines before: a single line X gives " | X | ".
  testLibCalls() << QStringLiteral("PrintTablesToBlank ") + tablesText(tables) + QStringLiteral(" '") + printStartTag +
                        QStringLiteral("' '") + exportSettings + QLatin1Char('\'') +
                        linesAndSettings(linesBefore, QString());
}

// The title lines stand before the first table.
TESTLIB_EXPORT void PrintTablesToEditor(const TDSetWithDescriptionList& tables, const QStringList&,
                                        const QStringList& titleLines, const QStringList&, const QStringList&,
                                        bool titleFlag, bool, const QString&, const QString&,
                                        const QString& exportSettings)
{
  // With titleFlag off an empty list replaces the title lines, so they leave no trace in the
  // record, while non-empty settings are still written.
  testLibCalls() << QStringLiteral("PrintTablesToEditor ") + tablesText(tables) +
                        linesAndSettings(titleFlag ? titleLines : QStringList(), exportSettings);
}

TESTLIB_EXPORT void ExportInOpenOfficeMultiTables(const QList<DataSet*>& tables, const QStringList& linesBefore,
                                                  const QStringList&, bool sheetPerTable,
                                                  const QString& exportSettings)
{
  QStringList parts;
  for (DataSet* ds : tables)
    parts << firstColumn(ds);
  // Follows the layout of ExportInExcelMultiTables, including the words for one sheet or a sheet
  // per table.
  testLibCalls() << QStringLiteral("ExportInOpenOfficeMultiTables ") + parts.join(QStringLiteral("; ")) +
                        (sheetPerTable ? QStringLiteral(" sheets") : QStringLiteral(" one sheet")) +
                        linesAndSettings(linesBefore, exportSettings);
}

TESTLIB_EXPORT void DescribePrint(DataSet* master, DataSet*, const QString& descriptionXML,
                                  const TNamedTables& namedTables, const TQorSaveCallback& saveCallback,
                                  const QString& addParamsXML)
{
  QStringList named;
  for (const auto& [name, ds] : namedTables)
    named << name + QLatin1Char('=') + QString::number(ds->recordCount());
  // Recorded before the callback runs, so this entry precedes whatever the callback leads to.
  testLibCalls() << QStringLiteral("DescribePrint %1 %2 [%3] %4")
                        .arg(firstColumn(master), descriptionXML, named.join(QLatin1Char(' ')), addParamsXML);
  // An empty callback is skipped and leaves a single entry. Otherwise it is called once, before
  // this function returns, and its answer becomes a further entry, "saved" or "not saved".
  if (saveCallback)
    testLibCalls() << (saveCallback(QStringLiteral("<Print Described=\"1\"/>")) ? QStringLiteral("saved")
                                                                                 : QStringLiteral("not saved"));
}
