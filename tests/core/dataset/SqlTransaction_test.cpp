// A transaction's commit stores its work only on a session that holds the
// transaction: where the session's transaction ended behind the owner's
// back (as a lost and restored session has none), the commit raises instead
// of succeeding with a mere warning of the server. The open transactions of
// a connection are known while they are open.

#include "SqlDataSet.h"
#include "SqlErrors.h"
#include "TestSupport.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace SqlTransactionTest {

class SqlTransactionDrivers : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    HARVANE_SKIP_WITHOUT_POSTGRES(GetParam());
    databases_ = std::make_unique<TestSupport::TestDatabases>(GetParam());
    db_ = databases_->open(QStringLiteral("sqltransaction"));
    ASSERT_TRUE(db_.isOpen()) << db_.lastError().text().toStdString();
    run(QStringLiteral("DROP TABLE IF EXISTS Kept"));
    run(QStringLiteral("CREATE TABLE Kept (ID INTEGER)"));
  }
  void TearDown() override
  {
    if (db_.isValid()) {
      ClearPendingDbErrors(db_);
      db_.close();
    }
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("sqltransaction"));
    databases_.reset();
  }
  void run(const QString& sql) const
  {
    QSqlQuery q(db_);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  }
  int rows() const
  {
    QSqlQuery q(db_);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM Kept")) && q.next() ? q.value(0).toInt() : -1;
  }
  std::unique_ptr<TestSupport::TestDatabases> databases_;
  QSqlDatabase db_;
};

TEST_P(SqlTransactionDrivers, ACommitStoresTheWorkAndTheConnectionKnowsItsOpenTransaction)
{
  EXPECT_FALSE(SqlTransactionOpen(db_));
  {
    SqlTransaction transaction(db_);
    EXPECT_TRUE(SqlTransactionOpen(db_));
    EXPECT_FALSE(SqlTransactionLost(db_));
    run(QStringLiteral("INSERT INTO Kept (ID) VALUES (1)"));
    transaction.commit();
    EXPECT_FALSE(SqlTransactionOpen(db_));
  }
  {
    SqlTransaction transaction(db_);
    run(QStringLiteral("INSERT INTO Kept (ID) VALUES (2)"));
    transaction.rollback();
    EXPECT_FALSE(SqlTransactionOpen(db_));
  }
  {
    SqlTransaction transaction(db_);
    run(QStringLiteral("INSERT INTO Kept (ID) VALUES (3)"));
  }
  EXPECT_FALSE(SqlTransactionOpen(db_));
  EXPECT_EQ(rows(), 1);
}

TEST_P(SqlTransactionDrivers, ACommitOnASessionThatHoldsNoTransactionRaises)
{
  {
    SqlTransaction transaction(db_);
    run(QStringLiteral("INSERT INTO Kept (ID) VALUES (1)"));
    // The session's transaction ends behind the owner's back.
    QSqlQuery end(db_);
    ASSERT_TRUE(end.exec(QStringLiteral("COMMIT"))) << end.lastError().text().toStdString();
    if (databases_->postgres()) {
      EXPECT_THROW(transaction.commit(), ETransactionLost);
    } else {
      EXPECT_THROW(transaction.commit(), EQorDatabaseError);
    }
  }
  EXPECT_FALSE(SqlTransactionOpen(db_));
  ClearPendingDbErrors(db_);
  // A later transaction works as ever.
  SqlTransaction next(db_);
  run(QStringLiteral("INSERT INTO Kept (ID) VALUES (2)"));
  next.commit();
  EXPECT_EQ(rows(), 2);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SqlTransactionDrivers, HARVANE_HOST_DRIVERS,
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace SqlTransactionTest
