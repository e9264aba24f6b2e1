#include "TestSupport.h"

#include <QDir>
#include <QUuid>

namespace TestSupport {

namespace Internal {
QString& tempRoot()
{
  static QString root;
  return root;
}
QStringList& warnings()
{
  static QStringList list;
  return list;
}
bool& warningsAllowed()
{
  static bool allowed = false;
  return allowed;
}
} // namespace Internal

QString processTempRoot() { return Internal::tempRoot(); }

QString newTempFolder(const QString& hint)
{
  const QString path = Internal::tempRoot() + QLatin1Char('/') + hint + QLatin1Char('-')
                       + QUuid::createUuid().toString(QUuid::Id128).left(12);
  QDir().mkpath(path);
  return path;
}

QStringList qtWarnings() { return Internal::warnings(); }
void clearQtWarnings() { Internal::warnings().clear(); }

QtWarningsAllowed::QtWarningsAllowed() : previous_(Internal::warningsAllowed())
{
  Internal::warningsAllowed() = true;
}
QtWarningsAllowed::~QtWarningsAllowed() { Internal::warningsAllowed() = previous_; }

} // namespace TestSupport
