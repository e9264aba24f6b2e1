#pragma once
// A packet and a main database with the host tables, set as the session's
// connections. HostDb runs on SQLite (a suite overriding driver() on another);
// a suite derived from HostDbOnBoth (OnBothDrivers<its base>) runs each case on
// SQLite and on PostgreSQL (instantiate it with HARVANE_HOST_DRIVERS and
// HostDbDriverName), the PostgreSQL cases skipped only when no test server is
// named.

#include "GlobalDBU.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "TestSupport.h"

#include <QSqlDatabase>
#include <QSqlError>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>

class HostDb : public ::testing::Test {
protected:
  virtual const char* driver() const { return TestSupport::kSqlite; }
  bool postgres() const { return databases_ && databases_->postgres(); }

  void SetUp() override
  {
    HARVANE_SKIP_WITHOUT_POSTGRES(driver());
    databases_ = std::make_unique<TestSupport::TestDatabases>(driver());
    for (const char* name : {"pack", "main"}) {
      QSqlDatabase db = databases_->open(QString::fromLatin1(name), QString::fromLatin1(name));
      ASSERT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
      ConfigureConnection(db);
      CreateHostTables(db);
    }
    PackAdoConnection = QSqlDatabase::database(QStringLiteral("pack"));
    MainAdoConnection = QSqlDatabase::database(QStringLiteral("main"));
  }
  void TearDown() override
  {
    ClearPendingDbErrors(PackAdoConnection);
    ClearPendingDbErrors(MainAdoConnection);
    ResetSessionVariables();
    for (const QString& name : opened_) {
      QSqlDatabase::database(name, false).close();
      QSqlDatabase::removeDatabase(name);
    }
    opened_.clear();
    for (const char* name : {"pack", "main"}) {
      QSqlDatabase::database(QString::fromLatin1(name), false).close();
      QSqlDatabase::removeDatabase(QString::fromLatin1(name));
    }
    databases_.reset();
  }
  // A further connection (closed and removed at the end) to the packet's
  // database: another session of the same server or file.
  QSqlDatabase openAnother(const QString& connection)
  {
    opened_ << connection;
    return databases_->open(connection, QStringLiteral("pack"));
  }
  static QSqlDatabase pack() { return QSqlDatabase::database(QStringLiteral("pack")); }
  static QSqlDatabase mainDb() { return QSqlDatabase::database(QStringLiteral("main")); }
  static QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
  {
    QSqlQuery q = RunSql(db, sql, values);
    return q.next() ? q.value(0) : QVariant();
  }

private:
  std::unique_ptr<TestSupport::TestDatabases> databases_;
  QStringList opened_;
};

// Runs the cases of a HostDb suite on both drivers.
template <class Base> class OnBothDrivers : public Base, public ::testing::WithParamInterface<const char*> {
protected:
  const char* driver() const override { return this->GetParam(); }
};
using HostDbOnBoth = OnBothDrivers<HostDb>;

inline std::string HostDbDriverName(const ::testing::TestParamInfo<const char*>& info)
{
  return info.param;
}

// Runs each case of a suite with parameters of its own (a struct with a
// name) on both drivers: instantiate it with
// ::testing::Combine(HARVANE_HOST_DRIVERS, ::testing::Values(...)) and
// HostDbCaseName<Case>.
template <class Base, class Case>
class OnBothDriversWith : public Base, public ::testing::WithParamInterface<std::tuple<const char*, Case>> {
protected:
  const char* driver() const override { return std::get<0>(this->GetParam()); }
  const Case& param() const { return std::get<1>(this->GetParam()); }
};

template <class Case> std::string HostDbCaseName(const ::testing::TestParamInfo<std::tuple<const char*, Case>>& info)
{
  return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}
