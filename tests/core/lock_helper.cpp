// Another running program for the lock tests: opens the PostgreSQL
// connection its arguments describe (host, port, user, database, connect
// options), asks as operator 7 for the function lock "Payroll" 1 and prints
// "locked" or "busy"; then keeps its session until its standard input closes
// (or it is killed). With the one argument "tag" it prints the tag its files
// would carry (ProcessFileTag) instead: a fresh process reads its computer's
// identity anew.
#include "GlobalUFiles.h"
#include "GlobalULog.h"
#include "GlobalVariablesU.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
  if (argc == 2 && std::strcmp(argv[1], "tag") == 0) {
    std::printf("%s", ProcessFileTag().toLatin1().constData());
    return 0;
  }
  QApplication app(argc, argv);
  const QStringList a = QCoreApplication::arguments();
  if (a.size() != 6) {
    std::fprintf(stderr, "usage: lock_helper host port user database options | lock_helper tag\n");
    return 2;
  }
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pack"));
  db.setHostName(a.at(1));
  db.setPort(a.at(2).toInt());
  db.setUserName(a.at(3));
  db.setDatabaseName(a.at(4));
  db.setConnectOptions(a.at(5));
  if (!db.open()) {
    std::printf("error %s\n", db.lastError().text().toLocal8Bit().constData());
    return 1;
  }
  PackAdoConnection = db;
  OperatorID = 7;
  QuietProcessing = true;
  const bool refused = CheckAndLockFunctionality(QStringLiteral("Payroll"), 1, QStringLiteral("Заето"));
  std::printf("%s\n", refused ? "busy" : "locked");
  std::fflush(stdout);
  while (std::fgetc(stdin) != EOF) {
  }
  return 0;
}
