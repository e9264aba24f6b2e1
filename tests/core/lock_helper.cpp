// Another running program for the lock tests: opens the PostgreSQL
// connection its arguments describe (host, port, user, database, connect
// options), asks as operator 7 for the function lock "Payroll" 1 and prints
// "locked" or "busy"; then keeps its session until its standard input closes
// (or it is killed).
#include "GlobalULog.h"
#include "GlobalVariablesU.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>

#include <cstdio>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  const QStringList a = QCoreApplication::arguments();
  if (a.size() != 6) {
    std::fprintf(stderr, "usage: lock_helper host port user database options\n");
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
