/*
 * Tests the procedures that keep form state in three tables, on SQLite and PostgreSQL: a master
 * row per operator and form key, detail rows holding one text per kind, and dock rows holding
 * bytes per panel name. OpSetGetStoreFormID gives the master ID that the store and select calls
 * then take. SetUp only drops the tables; each test creates them itself, because one of them first
 * needs them to be absent.
 */
#include "StoreFormDB.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

namespace {

// The procedures run on SQLite and on the PostgreSQL test server.
class StoreFormDBTest : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    HARVANE_SKIP_WITHOUT_POSTGRES(GetParam());
    databases_ = std::make_unique<TestSupport::TestDatabases>(GetParam());
    db_ = databases_->open(QStringLiteral("storeformdb"));
    ASSERT_TRUE(db_.isOpen()) << db_.lastError().text().toStdString();
    QSqlQuery q(db_);
    // Tables left by an earlier test would bring in old rows and spoil the test that expects them
    // to be missing.
    for (const char* table : {"OpSet_StoreForm", "OpSet_StoreFormDet", "OpSet_StoreFormDock"})
      ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(QLatin1String(table))));
  }
  void TearDown() override
  {
    // TearDown also runs when SetUp stopped early, and db_ may then still be an invalid
    // connection.
    if (db_.isValid())
      db_.close();
    // The handle is released before the connection is removed, and the databases object goes last,
    // once nothing is connected through it.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("storeformdb"));
    databases_.reset();
  }

  // "OpSetGetStoreFormID" for the operator with App; returns the ID (-1 on failure).
  int getId(int op, int app, QVariant* priv = nullptr, QVariant* save = nullptr)
  {
    QVariant id;
    // Both flags start as true, so a false that comes back was set by the procedure.
    QVariant p = true;
    QVariant s = true;
    if (!OpSetGetStoreFormID(db_, op, QStringLiteral("TMyForm"), 3, 0, 1, 0, id, app, p, s))
      return -1;
    if (priv)
      *priv = p;
    if (save)
      *save = s;
    return id.toInt();
  }

  std::unique_ptr<TestSupport::TestDatabases> databases_;
  QSqlDatabase db_;
};

TEST_P(StoreFormDBTest, LoadFindsNothingSaveCreatesOneMasterRowPerKey)
{
  ASSERT_TRUE(CreateStoreFormTables(db_));
  ASSERT_TRUE(CreateStoreFormTables(db_)) << "creating twice keeps the tables";
  // With App 0 the call only looks: a missing row gives ID 0 and still counts as success. App 1
  // creates the row, and later calls with 0 or 2 find the same one.
  EXPECT_EQ(getId(5, 0), 0);
  const int id = getId(5, 1);
  EXPECT_GT(id, 0);
  EXPECT_EQ(getId(5, 0), id);
  EXPECT_EQ(getId(5, 2), id);
  EXPECT_NE(getId(6, 1), id) << "another operator has its own row";
  QVariant id2;
  QVariant p = true;
  QVariant s = true;
  // The same key as in getId except for the last number before the ID, 1 instead of 0.
  ASSERT_TRUE(OpSetGetStoreFormID(db_, 5, QStringLiteral("TMyForm"), 3, 0, 1, 1, id2, 1, p, s));
  EXPECT_NE(id2.toInt(), id) << "another extra tag has its own row";
}

TEST_P(StoreFormDBTest, FlagsComeFromTheMasterRow)
{
  ASSERT_TRUE(CreateStoreFormTables(db_));
  const int id = getId(5, 1);
  QSqlQuery q(db_);
  // Changes the row directly, so the false read below can only come from the table, while the
  // other flag keeps its true.
  ASSERT_TRUE(q.exec(QStringLiteral("UPDATE \"OpSet_StoreForm\" SET \"SaveSettings\" = 0 WHERE \"ID\" = %1").arg(id)));
  QVariant priv;
  QVariant save;
  EXPECT_EQ(getId(5, 0, &priv, &save), id);
  EXPECT_TRUE(priv.toBool());
  EXPECT_FALSE(save.toBool());
}

TEST_P(StoreFormDBTest, LongFormClassNamesAreCutTo50)
{
  ASSERT_TRUE(CreateStoreFormTables(db_));
  const QString longName(70, QLatin1Char('F'));
  QVariant a;
  QVariant b;
  QVariant p = true;
  QVariant s = true;
  ASSERT_TRUE(OpSetGetStoreFormID(db_, 1, longName, 0, 0, 0, 0, a, 1, p, s));
  // App 0 creates nothing, so this finds a row only if the first call stored the 70-character name
  // cut to its first 50.
  ASSERT_TRUE(OpSetGetStoreFormID(db_, 1, longName.left(50), 0, 0, 0, 0, b, 0, p, s));
  EXPECT_EQ(a.toInt(), b.toInt());
}

TEST_P(StoreFormDBTest, StoringAKindAppendsReplacesAndDeletes)
{
  ASSERT_TRUE(CreateStoreFormTables(db_));
  const int id = getId(5, 1);
  EXPECT_TRUE(StoreFormDetStoreKind(db_, id, 3, QString()));
  EXPECT_TRUE(OpSetSelectStoreFormDet(db_, id)->isEmpty()) << "empty text with no row does nothing";
  ASSERT_TRUE(StoreFormDetStoreKind(db_, id, 3, QStringLiteral("<CheckBoxes/>")));
  ASSERT_TRUE(StoreFormDetStoreKind(db_, id, 6, QStringLiteral("<PageControls/>")));
  // A second text for kind 3 replaces the first, so two rows remain, not three.
  ASSERT_TRUE(StoreFormDetStoreKind(db_, id, 3, QStringLiteral("<CheckBoxes><A Checked=\"True\"/></CheckBoxes>")));
  auto rows = OpSetSelectStoreFormDet(db_, id);
  // The result itself is false when the query fails; a master without rows gives a valid, empty
  // list.
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2);
  EXPECT_EQ(rows->at(0).kind, 3);
  EXPECT_EQ(rows->at(0).masterId, id);
  EXPECT_EQ(rows->at(0).info, QStringLiteral("<CheckBoxes><A Checked=\"True\"/></CheckBoxes>"));
  // An empty text deletes the row of that kind and leaves kind 6 alone.
  ASSERT_TRUE(StoreFormDetStoreKind(db_, id, 3, QString()));
  rows = OpSetSelectStoreFormDet(db_, id);
  ASSERT_EQ(rows->size(), 1);
  EXPECT_EQ(rows->at(0).kind, 6);
  EXPECT_TRUE(OpSetSelectStoreFormDet(db_, id + 100)->isEmpty());
}

TEST_P(StoreFormDBTest, DockRowsKeepBytesPerPanelName)
{
  ASSERT_TRUE(CreateStoreFormTables(db_));
  const int id = getId(5, 1);
  // The length is given because the data starts with a zero byte, which would otherwise end the
  // string: three escaped bytes and the seven of " layout" make 10.
  const QByteArray first("\x00\x01\xff layout", 10);
  ASSERT_TRUE(StoreFormDockStorePanel(db_, id, QStringLiteral("dpLeft"), first));
  ASSERT_TRUE(StoreFormDockStorePanel(db_, id, QStringLiteral("dpRight"), QByteArray("r")));
  // The same panel name again replaces the bytes, so dpLeft keeps one row.
  ASSERT_TRUE(StoreFormDockStorePanel(db_, id, QStringLiteral("dpLeft"), first + "2"));
  const auto rows = OpSetSelectStoreFormDock(db_, id);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2);
  EXPECT_EQ(rows->at(0).qorDockPanelName, QStringLiteral("dpLeft"));
  EXPECT_EQ(rows->at(0).info, first + "2");
  EXPECT_EQ(rows->at(1).info, QByteArray("r"));
}

TEST_P(StoreFormDBTest, MissingTablesOrClosedConnectionFail)
{
  QVariant id;
  QVariant p = true;
  QVariant s = true;
  {
    // The failing statements may log Qt warnings; they are allowed in this block only.
    TestSupport::QtWarningsAllowed allowed;
    EXPECT_FALSE(OpSetGetStoreFormID(db_, 1, QStringLiteral("F"), 0, 0, 0, 0, id, 0, p, s));
    EXPECT_FALSE(OpSetSelectStoreFormDet(db_, 1));
    EXPECT_FALSE(StoreFormDetStoreKind(db_, 1, 3, QStringLiteral("<CheckBoxes/>")));
  }
  // With the tables in place, the failures after close() come from the closed connection and not
  // from missing tables.
  ASSERT_TRUE(CreateStoreFormTables(db_));
  db_.close();
  EXPECT_FALSE(OpSetGetStoreFormID(db_, 1, QStringLiteral("F"), 0, 0, 0, 0, id, 0, p, s));
  EXPECT_FALSE(OpSetSelectStoreFormDock(db_, 1));
  EXPECT_FALSE(StoreFormDockStorePanel(db_, 1, QStringLiteral("dp"), QByteArray("x")));
  // A default-constructed QSqlDatabase is an invalid connection and has to be refused too.
  EXPECT_FALSE(CreateStoreFormTables(QSqlDatabase()));
}

// The driver's name becomes the suffix of each test's name.
INSTANTIATE_TEST_SUITE_P(Drivers, StoreFormDBTest, HARVANE_HOST_DRIVERS,
                         [](const auto& info) { return std::string(info.param); });

} // namespace
