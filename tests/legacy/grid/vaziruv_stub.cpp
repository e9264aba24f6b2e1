// A stand-in for the user-reports library, built for the legacy grid's tests:
// it records what it was called with. It has ExportInExcel but no
// ExportInOpenOffice, so that a missing procedure can be tested.
#include "DataSet.h"
#include "VaziruvExports.h"

#include <QDir>

namespace {
QString lastCall;
}

extern "C" Q_DECL_EXPORT const QString* VaziruvStubLastCall() { return &lastCall; }

extern "C" Q_DECL_EXPORT void Potrebitelski_vaziruv(unsigned char dosPrint, const char* definitionFolder,
                                                    const char* tempFolder, const char* unused, unsigned char indent,
                                                    DataSet* source, int group, int* reportNo, const char* firm,
                                                    const char* operatorName, double fromDate, double toDate,
                                                    int runAtOnce, const Legacy::TMasVar* options)
{
  QStringList parts;
  parts << QStringLiteral("rows=%1").arg(source->recordCount());
  parts << QStringLiteral("defs=%1").arg(QDir(QString::fromLocal8Bit(definitionFolder)).exists() ? 1 : 0);
  parts << QStringLiteral("defsInTemp=%1")
               .arg(QString::fromLocal8Bit(definitionFolder).startsWith(QString::fromLocal8Bit(tempFolder)) ? 1 : 0);
  parts << QStringLiteral("args=%1,%2,%3,%4,%5,%6,%7,%8,%9")
               .arg(dosPrint)
               .arg(QString::fromLatin1(unused))
               .arg(indent)
               .arg(group)
               .arg(*reportNo)
               .arg(QString::fromLatin1(firm), QString::fromLatin1(operatorName))
               .arg(fromDate)
               .arg(toDate);
  parts << QStringLiteral("once=%1").arg(runAtOnce);
  for (const Legacy::TVar& v : *options) {
    parts << v.Name + QLatin1Char('=')
                 + (v.Value ? *static_cast<const QString*>(v.Value) : QStringLiteral("<none>"));
  }
  lastCall = parts.join(QLatin1Char(';'));
  // Leave a file behind: the caller's temporary folder must take it away.
  QFile f(QDir(QString::fromLocal8Bit(tempFolder)).filePath(QStringLiteral("left.txt")));
  if (f.open(QIODevice::WriteOnly)) {
    f.write("x");
  }
  lastCall += QStringLiteral(";temp=") + QString::fromLocal8Bit(tempFolder);
}

extern "C" Q_DECL_EXPORT void ExportInExcel(DataSet* dataSet, const QStringList* header, const QStringList* footer)
{
  lastCall = QStringLiteral("excel rows=%1 header=%2 footer=%3")
                 .arg(dataSet->recordCount())
                 .arg(header ? 1 : 0)
                 .arg(footer ? 1 : 0);
}
