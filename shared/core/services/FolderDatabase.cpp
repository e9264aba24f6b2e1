/*
 * Opens a folder's SQLite file under a connection name made of a prefix and a process-wide
 * counter, so two objects on one folder get separate connections. A failed open takes the name out
 * of Qt's list again before it throws.
 */
#include "FolderDatabase.h"

#include "GlobalUFiles.h"
#include "SqlErrors.h"

#include "QorException.h"

#include <QAtomicInt>
#include <QDir>
#include <QSqlError>

FolderDatabase::FolderDatabase(const QString& folder, const QString& namePrefix) : folder_(folder)
{
  static QAtomicInt counter;
  name_ = QStringLiteral("%1-%2").arg(namePrefix).arg(counter.fetchAndAddRelaxed(1));
  if (folder.isEmpty() || !QDir().mkpath(folder)) {
    throw EQorDatabaseError(QStringLiteral("Папката \"%1\" не може да бъде създадена!").arg(folder));
  }
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
  db.setDatabaseName(QDir(folder).filePath(QStringLiteral("data.sqlite")));
  if (!db.open()) {
    const EQorDatabaseError error = SqlFailure(
        db.lastError(), QStringLiteral("Базата данни \"%1\" не може да се отвори.").arg(db.databaseName()));
    // removeDatabase needs every handle on the connection gone, so db is emptied first; the error
    // is already copied.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
    throw error;
  }
  WaitWhenSqliteBusy(db);
}

FolderDatabase::~FolderDatabase()
{
  {
    // The inner block ends this handle before the removal.
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    db.close();
  }
  QSqlDatabase::removeDatabase(name_);
}
