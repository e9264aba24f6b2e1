/*
 * Builds a name=value text in memory and replaces one dump file with it; the name check comes
 * first, so a refused name writes nothing.
 */
#include "DebugU.h"

#include "GlobalUFiles.h"
#include "QorCommonU.h"

#include <QRegularExpression>
#include <QByteArray>

QString ParametersDumpFileName(const QString& name)
{
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]+$"));
  if (!re.match(name).hasMatch()) {
    return QString();
  }
  return GetWinTempDir() + name + QStringLiteral("_Debug.txt");
}

bool SaveParametersToFile(const QString& name, const TParameterList& parameters)
{
#ifdef NDEBUG
  Q_UNUSED(name);
  Q_UNUSED(parameters);
  return false;
#else
  const QString fileName = ParametersDumpFileName(name);
  if (fileName.isEmpty()) {
    return false;
  }
  QByteArray bytes;
  for (const auto& p : parameters) {
    // A null value leaves nothing after the equals sign, so it reads the same as an empty text.
    bytes += (p.first + QLatin1Char('=') + (p.second.isNull() ? QString() : p.second.toString()) + QStringLiteral("\r\n"))
                 .toUtf8();
  }
  return WriteFileReplacing(fileName, bytes).isEmpty();
#endif
}
