// Stands in for the user-reports library: records each run of
// Potrebitelski_vaziruv (its plain arguments, the options, the fields of the
// data set with their labels and visibility, and its rows).
#include "../../core/testlibs/TestLibRecord.h"
#include "DataSet.h"
#include "VaziruvExports.h"

TESTLIB_RECORDER

TESTLIB_EXPORT void Potrebitelski_vaziruv(unsigned char dosPrint, const char* definitionFolder, const char* tempFolder,
                                          const char* unused, unsigned char indent, DataSet* source, int group,
                                          int* reportNo, const char* firm, const char* operatorName, double fromDate,
                                          double toDate, int runAtOnce, const Legacy::TMasVar* options)
{
  QStringList opts;
  for (const Legacy::TVar& v : *options) {
    opts << v.Name + QLatin1Char('=') + (v.Value ? *static_cast<const QString*>(v.Value) : QStringLiteral("<none>"));
  }
  // Markers are filled from the lowest number up, so the order of the arg calls matters; the dates
  // part is a string of its own and counts from %1 again. reportNo is read, not changed, and must
  // not be null.
  testLibCalls() << QStringLiteral("run %1|%2|%3|%4|%5|group=%6|report=%7|%8|%9")
                        .arg(dosPrint)
                        .arg(QString::fromUtf8(definitionFolder), QString::fromUtf8(tempFolder),
                             QString::fromLatin1(unused))
                        .arg(indent)
                        .arg(group)
                        .arg(*reportNo)
                        .arg(QString::fromUtf8(firm), QString::fromUtf8(operatorName))
                 + QStringLiteral("|dates=%1,%2|once=%3|%4").arg(fromDate).arg(toDate).arg(runAtOnce).arg(opts.join(';'));
  // A run on a closed data set thus leaves two lines, "run" and "closed".
  if (!source->active()) {
    testLibCalls() << QStringLiteral("closed");
    return;
  }
  QStringList fields;
  for (int i = 0; i < source->fieldCount(); ++i) {
    const Field* f = source->field(i);
    // A hidden field Sum labelled Total is recorded as "Sum:Total:hidden".
    fields << f->fieldName() + QLatin1Char(':') + f->displayLabel() + (f->visible ? QString() : QStringLiteral(":hidden"));
  }
  testLibCalls() << QStringLiteral("fields ") + fields.join(QLatin1Char(','));
  for (int row = 0; row < source->recordCount(); ++row) {
    QStringList values;
    // Hidden fields are included, so values stand in the order of the "fields" line.
    for (int i = 0; i < source->fieldCount(); ++i) {
      values << source->valueAt(row, source->field(i)).toString();
    }
    testLibCalls() << QStringLiteral("row ") + values.join(QLatin1Char('|'));
  }
}
