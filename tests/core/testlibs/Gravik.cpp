#include "TestLibRecord.h"
#include "GravikExports.h"

#include "MemDataSet.h"

TESTLIB_RECORDER

TESTLIB_EXPORT bool DataSetGroupSettings(MemDataSet* source, QString& groupXML, bool showAggregateOptions)
{
  // Recorded before groupXML is overwritten, so the log shows the caller's text.
  testLibCalls() << QStringLiteral("DataSetGroupSettings %1 %2 %3")
                        .arg(source->recordCount())
                        .arg(groupXML)
                        .arg(showAggregateOptions ? QStringLiteral("aggregates") : QStringLiteral("plain"));
  groupXML = QStringLiteral("<GroupBy/>");
  return true;
}

// One row per distinct value of the first field, with the number of rows in
// the second field of destination (a stand-in for the real grouping).
TESTLIB_EXPORT void FillDataSetByGroupSettings(MemDataSet* source, const QString& groupXML, MemDataSet* destination,
                                               TQorInd* indicator)
{
  testLibCalls() << QStringLiteral("FillDataSetByGroupSettings %1 %2 %3")
                        .arg(source->recordCount())
                        .arg(groupXML)
                        .arg(indicator ? QStringLiteral("indicator") : QStringLiteral("nil"));
  // This sorts the source itself, so groups are added in key order.
  source->sortBy(source->field(0)->fieldName());
  for (int r = 0; r < source->recordCount(); ++r) {
    const QVariant key = source->valueAt(r, source->field(0));
    // Keys A, A, B with an empty destination give A with 2 and B with 1.
    if (destination->locate(destination->field(0)->fieldName(), key)) {
      destination->edit();
      destination->field(1)->setAsInteger(destination->field(1)->asInteger() + 1);
    } else {
      destination->append();
      destination->field(0)->setValue(key);
      destination->field(1)->setAsInteger(1);
    }
    destination->post();
  }
}
