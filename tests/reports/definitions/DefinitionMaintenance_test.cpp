/*
 * Checks RepairDefinitionTables, which rebuilds the definition tables one by one, on both SQLite
 * and PostgreSQL. SetUp creates the tables with one report, key 50, and one field row for it. A
 * test then disturbs an index, a key counter or a lock, repairs through run, and compares the
 * database with what has to survive. Progress indexes gather in calls and messages in log, both
 * new for each test.
 */
#include "DefinitionsDatabase.h"
#include "DefinitionMaintenance.h"
#include "DefinitionTables.h"

namespace DefinitionMaintenanceTest {

class Repair : public DefinitionsDatabase {
protected:
  void SetUp() override
  {
    DefinitionsDatabase::SetUp();
    // A skip or a fatal failure in the base SetUp returns only from that method, so it is tested
    // here before the database is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(CreateOrUpgradeDefinitionTables(db_));
    exec(QStringLiteral("INSERT INTO \"spr\" (\"Spr\", \"N\", \"Name\") VALUES (50, 6, 'Петдесета')"));
    exec(QStringLiteral("INSERT INTO \"sprf\" (\"Spr\", \"Np\", \"Fn\") VALUES (50, 1, 'Code')"));
  }
  bool indexExists(const QString& name)
  {
    return value(postgres() ? QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE schemaname = current_schema() AND indexname = '%1'").arg(name)
                            : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = '%1'").arg(name))
               .toInt()
           == 1;
  }
  // Notes each progress index before asking the test's own callback. A true from the callback
  // stops the repair; without a callback the repair runs to the end.
  bool run(const std::function<bool(int)>& progress = {})
  {
    return RepairDefinitionTables(db_, log, [&](int index) {
      calls << index;
      return progress ? progress(index) : false;
    });
  }
  QStringList log;
  QList<int> calls;
};

TEST_P(Repair, EveryTableIsRebuiltAndItsCounterRaisedToTheLargestKey)
{
  EXPECT_EQ(RepairedDefinitionTableCount(), 10);
  // SQLite raises its counter to 50 when the row with key 50 is inserted, so it is set back by
  // hand. PostgreSQL does not move a sequence for an explicit key. The repair has to bring the
  // counter to 50, so that the next row gets 51.
  if (!postgres())
    exec(QStringLiteral("UPDATE sqlite_sequence SET seq = 3 WHERE name = 'spr'"));
  exec(QStringLiteral("DROP INDEX \"sprxls_sp\""));
  EXPECT_TRUE(run());
  EXPECT_TRUE(log.isEmpty()) << log.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(calls, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) << "each table, then the count";
  EXPECT_TRUE(indexExists(QStringLiteral("sprxls_sp"))) << "indexes made anew";
  exec(QStringLiteral("INSERT INTO \"spr\" (\"N\", \"Name\") VALUES (6, 'Нова')"));
  EXPECT_EQ(value(QStringLiteral("SELECT MAX(\"Spr\") FROM \"spr\"")).toInt(), 51);
  EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM \"sprf\"")).toInt(), 1);
}

TEST_P(Repair, ACounterAheadOfTheKeysIsNotLowered)
{
  // The counter is put at 100 while the largest key is 50; the next row has to get 101, not 51.
  if (postgres())
    exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('\"spr\"', 'Spr'), 100)"));
  else
    exec(QStringLiteral("UPDATE sqlite_sequence SET seq = 100 WHERE name = 'spr'"));
  EXPECT_TRUE(run());
  exec(QStringLiteral("INSERT INTO \"spr\" (\"N\", \"Name\") VALUES (6, 'Нова')"));
  EXPECT_EQ(value(QStringLiteral("SELECT MAX(\"Spr\") FROM \"spr\"")).toInt(), 101);
}

TEST_P(Repair, AStopAsksForLeavesTheRestUntouched)
{
  // The missing indexes serve as markers: sprf is table 1 and sprg table 2, so a stop at 2 brings
  // back only the first of them.
  exec(QStringLiteral("DROP INDEX \"sprf_spri\""));
  exec(QStringLiteral("DROP INDEX \"sprg_spri\""));
  EXPECT_TRUE(run([](int index) { return index == 2; }));
  EXPECT_EQ(log, QStringList{QStringLiteral("Процеса по преиндексация е прекъснат!")});
  EXPECT_EQ(calls, (QList<int>{0, 1, 2})) << "no final call after a stop";
  EXPECT_TRUE(indexExists(QStringLiteral("sprf_spri"))) << "the second table was rebuilt";
  EXPECT_FALSE(indexExists(QStringLiteral("sprg_spri"))) << "the third was not touched";
}

TEST_P(Repair, ATableInUseByAnotherConnectionIsLoggedAndNothingIsLost)
{
  QSqlDatabase other = QSqlDatabase::cloneDatabase(db_, QStringLiteral("reports_definitions_other"));
  {
    ASSERT_TRUE(other.open());
    QSqlQuery q(other);
    // The open transaction with its insert keeps sprf locked until the COMMIT below, which comes
    // after the repair.
    ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO \"sprf\" (\"Spr\", \"Np\", \"Fn\") VALUES (50, 2, 'Day')")));
    EXPECT_FALSE(run());
    ASSERT_TRUE(q.exec(QStringLiteral("COMMIT")));
  }
  // The query went out of scope above; the connection is then closed and its last handle dropped,
  // because removeDatabase expects no user of the connection to remain.
  other.close();
  other = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("reports_definitions_other"));
  EXPECT_TRUE(log.contains(QStringLiteral("Преиндексиране/Пакетиране - Таблицата \"sprf\" се използва!")))
      << log.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("Грешка при преиндексиране на sprf!")));
  // Each table that cannot be rebuilt logs two messages, so ten tables give 20.
  if (!postgres()) {
    // SQLite locks the whole file: every table is in use.
    EXPECT_EQ(log.size(), 20) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Грешка при преиндексиране на spr!")));
  }
  // A table in use does not end the repair: the final call with the count still comes.
  EXPECT_EQ(calls.last(), 10);
  EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM \"sprf\"")).toInt(), 2) << "both rows kept";
  EXPECT_EQ(value(QStringLiteral("SELECT \"Name\" FROM \"spr\"")).toString(), QStringLiteral("Петдесета"));
}

INSTANTIATE_TEST_SUITE_P(Backends, Repair, ::testing::Values("SQLite", "PostgreSQL"));

} // namespace DefinitionMaintenanceTest
