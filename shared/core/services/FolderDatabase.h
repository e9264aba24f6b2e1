#pragma once
// A folder's own SQLite database (<folder>/data.sqlite) on a connection of
// its own for as long as the object lives: the folder is created with its
// missing parents, the connection name is unique, and the connection is
// closed and removed with the object.

#include "corvex_global.h"

#include <QSqlDatabase>
#include <QString>

class CORVEX_EXPORT FolderDatabase {
public:
  // Raises EQorDatabaseError when the folder or the file cannot be opened.
  FolderDatabase(const QString& folder, const QString& namePrefix);
  ~FolderDatabase();
  FolderDatabase(const FolderDatabase&) = delete;
  FolderDatabase& operator=(const FolderDatabase&) = delete;
  QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
  const QString& folder() const { return folder_; }

private:
  QString folder_;
  QString name_;
};
