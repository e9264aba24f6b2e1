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

QSqlDatabase addPostgresTestDatabase(const QString& connectionName)
{
  const QString options = qEnvironmentVariable("HARVANE_TEST_PGSQL");
  if (options.isEmpty())
    return QSqlDatabase();
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
  for (const QString& part : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString key = part.section(QLatin1Char('='), 0, 0).trimmed();
    const QString value = part.section(QLatin1Char('='), 1).trimmed();
    if (key == QLatin1String("host"))
      db.setHostName(value);
    else if (key == QLatin1String("port"))
      db.setPort(value.toInt());
    else if (key == QLatin1String("user"))
      db.setUserName(value);
    else if (key == QLatin1String("dbname"))
      db.setDatabaseName(value);
  }
  return db;
}

} // namespace TestSupport
