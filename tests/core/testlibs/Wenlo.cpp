#include "TestLibRecord.h"

#include "MemDataSet.h"

TESTLIB_RECORDER

TESTLIB_EXPORT void SetHaveConnection() { testLibCalls() << QStringLiteral("SetHaveConnection"); }

// Runs "the report" by copying the source into the output.
TESTLIB_EXPORT void FillSprForOutDataSet(DataSet* source, DataSet* params, MemDataSet* output, const QString& reportXML)
{
  testLibCalls() << QStringLiteral("FillSprForOutDataSet %1 %2 %3")
                        .arg(source->recordCount())
                        .arg(params ? QString::number(params->recordCount()) : QStringLiteral("nil"))
                        .arg(reportXML);
  output->loadFromDataSet(*source, MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties |
                                       MemDataSet::LoadRecords);
}
