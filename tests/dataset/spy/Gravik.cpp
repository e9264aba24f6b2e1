// A spy in place of the dataset operations library for the report editor's
// tests: every export records one line of what it was given (the tables as
// "fields/rows", the structure-only flag, the settings text, further
// arguments). The settings dialogs answer from a script (SpyPushAnswer: OK
// with a new text, or cancel); without a scripted answer they cancel. The
// apply exports give their destination the source's fields plus one field
// named after the operation, and the source's rows unless asked for the
// structure only, so a test sees which steps ran in which order.
#include "GravikExports.h"
#include "TestLibRecord.h"

#include "MemDataSet.h"

#include <QList>

#include <utility>

// Stands in for the operations library behind the same exported names, so the code under test runs
// unchanged. A settings export writes its line first and then lets answer() decide, which is why
// the record shows the text as it came in and not the scripted one. An apply export writes its
// line and, where it has a table to deliver, hands over to build(). Settings text given to an
// apply export is ignored: nothing is filtered, grouped or sorted. Scripted answers and the record
// are shared by all exports, so a test must queue its answers in the order the dialogs will open.
TESTLIB_RECORDER

namespace {

// First in, first out, and not tied to a particular dialog: the next settings export to be called
// takes the front entry. Nothing here empties the queue, so an answer left unused goes to a later
// dialog.
QList<std::pair<bool, QString>> g_answers;

// An open table with Town and Qty and four rows gives "Town,Qty/4", a closed one
// "Town,Qty/closed", a null pointer "nil". A closed table is not asked for its row count.
QString shape(DataSet* d)
{
  if (!d)
    return QStringLiteral("nil");
  return d->fieldNames().join(QLatin1Char(',')) + QLatin1Char('/') +
         (d->active() ? QString::number(d->recordCount()) : QStringLiteral("closed"));
}

QString flag(bool structureOnly)
{
  return structureOnly ? QStringLiteral("structure") : QStringLiteral("data");
}

// Cancel uses up its entry too but leaves the settings as they were, as does an empty queue.
bool answer(QString& settings)
{
  if (g_answers.isEmpty())
    return false;
  const auto [ok, text] = g_answers.takeFirst();
  if (ok)
    settings = text;
  return ok;
}

// destination := source's fields + an integer field `added`, with the rows unless structureOnly.
void build(DataSet* source, DataSet* destination, const QString& added, bool structureOnly)
{
  // The destination must be a MemDataSet even for exports whose signature takes a plain DataSet,
  // since the loading calls belong to that class.
  auto* d = dynamic_cast<MemDataSet*>(destination);
  // The order matters: the structure is taken first, the extra field is added while the table is
  // closed, and rows are loaded once it is open with its final fields. The extra field gets no
  // value. Chained steps show in the names: Fields and then Group turn Town,Qty into
  // Town,Qty,Fld,Grp.
  d->loadFromDataSet(*source, MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties);
  d->close();
  d->addField(added, FieldType::Integer);
  d->open();
  // For structure only the destination is left open and empty, so the next step records it with
  // "/0" and not as closed.
  if (!structureOnly)
    d->loadFromDataSet(*source, MemDataSet::LoadRecords);
}

} // namespace

// Call it before the dialog is opened, once per expected dialog. With ok false the text is never
// used.
TESTLIB_EXPORT void SpyPushAnswer(bool ok, const QString& settings)
{
  g_answers.append({ok, settings});
}

TESTLIB_EXPORT bool DataSetFieldsSettings(DataSet* source, DataSet* params, QString& settings, const QString& addParams)
{
  // The four values go in with one arg() call, so a percent sign in the settings text is not
  // mistaken for a marker.
  testLibCalls()
      << QStringLiteral("DataSetFieldsSettings %1 %2 %3 %4").arg(shape(source), shape(params), settings, addParams);
  return answer(settings);
}

TESTLIB_EXPORT void FillDataSetBySettings(DataSet* source, DataSet* params, const QString&, DataSet* destination,
                                          TQorInd*, bool structureOnly)
{
  testLibCalls()
      << QStringLiteral("FillDataSetBySettings %1 %2 %3").arg(shape(source), shape(params), flag(structureOnly));
  build(source, destination, QStringLiteral("Fld"), structureOnly);
}

TESTLIB_EXPORT bool DataSetGroupSettings(MemDataSet* source, QString& settings, bool showAggregateOptions)
{
  testLibCalls() << QStringLiteral("DataSetGroupSettings %1 %2 %3")
                        .arg(shape(source), settings,
                             showAggregateOptions ? QStringLiteral("aggregates") : QStringLiteral("plain"));
  return answer(settings);
}

// The signature has no structure-only flag, so the rows are always copied, and their number stays
// that of the source.
TESTLIB_EXPORT void FillDataSetByGroupSettings(MemDataSet* source, const QString&, MemDataSet* destination, TQorInd*)
{
  testLibCalls() << QStringLiteral("FillDataSetByGroupSettings %1").arg(shape(source));
  build(source, destination, QStringLiteral("Grp"), false);
}

TESTLIB_EXPORT bool DataSetGroupWithRollUpSettings(MemDataSet* source, QString& settings)
{
  testLibCalls() << QStringLiteral("DataSetGroupWithRollUpSettings %1 %2").arg(shape(source), settings);
  return answer(settings);
}

TESTLIB_EXPORT void FillDataSetByGroupWithRollUpSettings(MemDataSet* source, const QString&, DataSet* destination,
                                                         TQorInd*)
{
  testLibCalls() << QStringLiteral("FillDataSetByGroupWithRollUpSettings %1").arg(shape(source));
  build(source, destination, QStringLiteral("RollUp"), false);
}

// Parameters come before the source, both in the arguments and in the recorded line, the reverse
// of the other settings exports that take both tables.
TESTLIB_EXPORT bool ParamsSettings(DataSet* params, DataSet* source, QString& settings, const QString& addParams)
{
  testLibCalls() << QStringLiteral("ParamsSettings %1 %2 %3 %4").arg(shape(params), shape(source), settings, addParams);
  return answer(settings);
}

TESTLIB_EXPORT void FillParamsBySettings(DataSet* params, DataSet* source, const QString&, DataSet* destination,
                                         TQorInd*, bool structureOnly)
{
  testLibCalls()
      << QStringLiteral("FillParamsBySettings %1 %2 %3").arg(shape(params), shape(source), flag(structureOnly));
  // Built from the parameters and not from the source: the result has the parameter fields plus
  // Prm.
  build(params, destination, QStringLiteral("Prm"), structureOnly);
}

TESTLIB_EXPORT bool DataSetFilterSettings(DataSet* source, DataSet* params, QString& settings, const QString& addParams)
{
  testLibCalls()
      << QStringLiteral("DataSetFilterSettings %1 %2 %3 %4").arg(shape(source), shape(params), settings, addParams);
  return answer(settings);
}

// The unnamed last flag has no effect: rows are copied either way and the line does not mention
// it. All source rows pass, whatever the condition says.
TESTLIB_EXPORT void FillDataSetByFilterSettings(DataSet* source, DataSet*, const QString&, MemDataSet* destination,
                                                TQorInd*, bool)
{
  testLibCalls() << QStringLiteral("FillDataSetByFilterSettings %1").arg(shape(source));
  build(source, destination, QStringLiteral("Flt"), false);
}

TESTLIB_EXPORT bool DataSetDivideSettings(DataSet* source, DataSet* params, QString& settings,
                                          const QString& reportName, int sourceTag, const QString& addParams)
{
  // The first arg() call fills the four texts together; the integer tag and the additional
  // parameters then take the two markers that remain.
  testLibCalls() << QStringLiteral("DataSetDivideSettings %1 %2 %3 %4 %5 %6")
                        .arg(shape(source), shape(params), settings, reportName)
                        .arg(sourceTag)
                        .arg(addParams);
  return answer(settings);
}

// Only the call is recorded. The destination is not touched, so a test cannot expect a table from
// this step.
TESTLIB_EXPORT void FillDataSetByDivideSettings(DataSet* source, DataSet*, const QString&, DataSet*, TQorInd*, bool,
                                                const QString&, int)
{
  testLibCalls() << QStringLiteral("FillDataSetByDivideSettings %1").arg(shape(source));
}

TESTLIB_EXPORT bool DataSetUnRollSettings(DataSet* source, QString& settings, const QString& addParams)
{
  testLibCalls() << QStringLiteral("DataSetUnRollSettings %1 %2 %3").arg(shape(source), settings, addParams);
  return answer(settings);
}

TESTLIB_EXPORT void FillDataSetByUnRollSettings(DataSet* source, const QString&, MemDataSet* destination, TQorInd*,
                                                bool structureOnly)
{
  testLibCalls() << QStringLiteral("FillDataSetByUnRollSettings %1 %2").arg(shape(source), flag(structureOnly));
  build(source, destination, QStringLiteral("Unr"), structureOnly);
}

TESTLIB_EXPORT bool DataSetMenuSettings(DataSet* source, DataSet* params, QString& settings)
{
  // The tag is recorded because the source's tag is part of what the caller has to pass on; a null
  // source is written as "nil tag=-1".
  testLibCalls() << QStringLiteral("DataSetMenuSettings %1 tag=%2 %3 %4")
                        .arg(shape(source))
                        .arg(source ? source->tag : -1)
                        .arg(shape(params), settings);
  return answer(settings);
}

TESTLIB_EXPORT void FillDataSetByMenuSettings(DataSet* source, DataSet*, const QString&, const QString&, TQorInd*)
{
  testLibCalls() << QStringLiteral("FillDataSetByMenuSettings %1").arg(shape(source));
}

TESTLIB_EXPORT bool DataSetPrivateProcSettings(QString& settings)
{
  testLibCalls() << QStringLiteral("DataSetPrivateProcSettings %1").arg(settings);
  return answer(settings);
}

// The parameters are recorded, but the result is built from the source alone.
TESTLIB_EXPORT void FillDataSetByPrivateProcSettings(DataSet* source, DataSet* params, const QString&,
                                                     MemDataSet* destination)
{
  testLibCalls() << QStringLiteral("FillDataSetByPrivateProcSettings %1 %2").arg(shape(source), shape(params));
  build(source, destination, QStringLiteral("Proc"), false);
}

TESTLIB_EXPORT bool DataSetSortFieldsSettings(DataSet* source, QString& settings)
{
  testLibCalls() << QStringLiteral("DataSetSortFieldsSettings %1 %2").arg(shape(source), settings);
  return answer(settings);
}

// There is no destination, as the sort works on the table it is given. The rows stay in their
// order and no field is added, so this step shows only in the record.
TESTLIB_EXPORT void SortDataSetBySortFieldsSettings(MemDataSet* source, const QString&)
{
  testLibCalls() << QStringLiteral("SortDataSetBySortFieldsSettings %1").arg(shape(source));
}

TESTLIB_EXPORT bool DataSetPivotSettings(DataSet* source, QString& settings)
{
  testLibCalls() << QStringLiteral("DataSetPivotSettings %1 %2").arg(shape(source), settings);
  return answer(settings);
}

// The result is the source's fields plus Pvt, with no column per pivot value, so tests of later
// steps should expect those names.
TESTLIB_EXPORT void FillDataSetByPivotSettings(DataSet* source, const QString&, DataSet* destination, TQorInd*,
                                               bool structureOnly)
{
  testLibCalls() << QStringLiteral("FillDataSetByPivotSettings %1 %2").arg(shape(source), flag(structureOnly));
  build(source, destination, QStringLiteral("Pvt"), structureOnly);
}
