/*
 * Checks CreateOrUpgradeDefinitionTables from three starting points: an empty database, one with
 * older and narrower tables, and one where a step in the middle fails. The tests compare column
 * lists, index names and kept rows through the helpers here and in the base fixture, once for
 * SQLite and once for PostgreSQL. A database error is left in QuietProcessingMessage, which keeps
 * its text until it is cleared.
 */
#include "DefinitionsDatabase.h"
#include "DefinitionTables.h"

namespace DefinitionTablesTest {

class DefinitionTablesDb : public DefinitionsDatabase {
protected:
  QStringList indexNames()
  {
    QSqlQuery q(db_);
    EXPECT_TRUE(q.exec(postgres() ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() AND tablename LIKE 'spr%'")
                                  : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'")));
    QStringList names;
    while (q.next()) {
      const QString name = q.value(0).toString();
      // Indexes that the databases name themselves are left out: sqlite_ ones in SQLite and _pkey
      // ones in PostgreSQL. What remains is the same list on both.
      if (!name.startsWith(QLatin1String("sqlite_")) && !name.endsWith(QLatin1String("_pkey")))
        names << name;
    }
    // The queries ask for no order, so the names are sorted to make the lists comparable.
    names.sort();
    return names;
  }
  // Every table's columns and every index: what a second run must not change.
  QString shape()
  {
    QStringList parts;
    for (const DefinitionTable& t : DefinitionTables())
      parts << QLatin1String(t.name) + QLatin1Char(':') + columns(QLatin1String(t.name)).join(QLatin1Char(','));
    return parts.join(QLatin1Char('\n')) + QLatin1Char('\n') + indexNames().join(QLatin1Char(','));
  }
};

TEST_P(DefinitionTablesDb, AnEmptyDatabaseGetsTheTenTablesWithTheirColumnsAndIndexes)
{
  ASSERT_TRUE(CreateOrUpgradeDefinitionTables(db_));
  // The order of the columns is part of the check, since the names are joined in the order the
  // table holds them.
  EXPECT_EQ(columns(QStringLiteral("spr")).join(QLatin1Char(',')),
            QStringLiteral("Spr,N,Name,Q,Fix,H,F,Fonts,Or,Pap,T,B,L,R,BlancStr,BlancStrPage,directSp,ExcelFile,"
                           "ExlKeyField,ft,Tools"));
  EXPECT_EQ(columns(QStringLiteral("sprf")).join(QLatin1Char(',')),
            QStringLiteral("Sprf,Spr,Np,V,Fn,Ft,Dl,Dw,Df,Suma,New,Form"));
  EXPECT_EQ(columns(QStringLiteral("sprgf")).join(QLatin1Char(',')),
            QStringLiteral("Sprgf,Spr,Np,Sprf,Tip,Suma,Dl,Dw,Df,Form,Fn"));
  EXPECT_EQ(columns(QStringLiteral("sprgro")).join(QLatin1Char(',')),
            QStringLiteral("Sprgro,Spr,Sprgf,FromPos,ToPos,F"));
  EXPECT_EQ(columns(QStringLiteral("sprxls")).join(QLatin1Char(',')),
            QStringLiteral("SprXLS,Spr,KeyValue,PaceInExcel,SprFl,F"));
  EXPECT_EQ(columns(QStringLiteral("sprp")).join(QLatin1Char(',')), QStringLiteral("Sprp,Spr,Sprf,Usl,UserName"));
  for (const char* t : {"sprg", "sprgo", "spro", "spru"})
    EXPECT_FALSE(columns(QLatin1String(t)).isEmpty()) << t;
  EXPECT_EQ(indexNames().join(QLatin1Char(',')),
            QStringLiteral("spr_ni,sprf_spri,sprf_spri2,sprg_spri,sprgf_spri,sprgf_spri2,sprgo_spri,sprgro_iSpr,"
                           "spro_spri,sprp_spri,spru_spri,sprxls_sp"));
  // The key counts on its own.
  exec(QStringLiteral("INSERT INTO \"spr\" (\"N\", \"Name\") VALUES (6, 'A')"));
  exec(QStringLiteral("INSERT INTO \"spr\" (\"N\", \"Name\") VALUES (6, 'B')"));
  EXPECT_EQ(value(QStringLiteral("SELECT MAX(\"Spr\") FROM \"spr\"")).toInt(), 2);

  // Taken after the rows were added; it holds only columns and indexes, so a difference after the
  // second run means a changed structure.
  const QString before = shape();
  ASSERT_TRUE(CreateOrUpgradeDefinitionTables(db_));
  EXPECT_EQ(shape(), before) << "a second run changes nothing";
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
}

TEST_P(DefinitionTablesDb, AnOldReportTableGetsTheMissingColumnsInOrderAndKeepsItsRows)
{
  // This older table ends at R and lacks seven columns. They are added at the end in the order of
  // the upgrade steps, so directSp comes last here, while in a new table it stands before
  // ExcelFile. Columns therefore have to be addressed by name, not by position.
  exec(QStringLiteral("CREATE TABLE \"spr\" (\"Spr\" INTEGER PRIMARY KEY, \"N\" INTEGER, \"Name\" VARCHAR(40), "
                      "\"Q\" TEXT, \"Fix\" SMALLINT, \"H\" TEXT, \"F\" TEXT, \"Fonts\" SMALLINT, \"Or\" SMALLINT, "
                      "\"Pap\" SMALLINT, \"T\" SMALLINT, \"B\" SMALLINT, \"L\" SMALLINT, \"R\" SMALLINT)"));
  exec(QStringLiteral("INSERT INTO \"spr\" (\"Spr\", \"N\", \"Name\") VALUES (7, 6, 'Стара')"));
  // This table lacks only UserName; its row has to keep the value 3 in Sprf through the upgrade.
  exec(QStringLiteral("CREATE TABLE \"sprp\" (\"Sprp\" INTEGER PRIMARY KEY, \"Spr\" INTEGER, \"Sprf\" INTEGER, "
                      "\"Usl\" INTEGER)"));
  exec(QStringLiteral("INSERT INTO \"sprp\" (\"Sprp\", \"Spr\", \"Sprf\", \"Usl\") VALUES (1, 7, 3, 1)"));
  ASSERT_TRUE(CreateOrUpgradeDefinitionTables(db_)) << QuietProcessingMessage.toStdString();
  EXPECT_EQ(columns(QStringLiteral("spr")).join(QLatin1Char(',')),
            QStringLiteral("Spr,N,Name,Q,Fix,H,F,Fonts,Or,Pap,T,B,L,R,ft,Tools,BlancStr,BlancStrPage,ExcelFile,"
                           "ExlKeyField,directSp"));
  EXPECT_EQ(columns(QStringLiteral("sprp")).join(QLatin1Char(',')), QStringLiteral("Sprp,Spr,Sprf,Usl,UserName"));
  EXPECT_EQ(value(QStringLiteral("SELECT \"Name\" FROM \"spr\" WHERE \"Spr\" = 7")).toString(), QStringLiteral("Стара"));
  EXPECT_EQ(value(QStringLiteral("SELECT \"Sprf\" FROM \"sprp\" WHERE \"Sprp\" = 1")).toInt(), 3);
}

TEST_P(DefinitionTablesDb, AFailingStepShowsTheDatabaseMessageAndStopsTheLaterSteps)
{
  // A view where the intermediate-results table belongs: adding its F fails.
  exec(QStringLiteral("CREATE VIEW \"sprgro\" AS SELECT 1 AS \"Sprgro\""));
  // An older table without UserName shows whether the last step ran: the column must still be
  // missing after the failed run.
  exec(QStringLiteral("CREATE TABLE \"sprp\" (\"Sprp\" INTEGER PRIMARY KEY, \"Spr\" INTEGER)"));
  EXPECT_FALSE(CreateOrUpgradeDefinitionTables(db_));
  EXPECT_FALSE(QuietProcessingMessage.isEmpty()) << "the database's message in an error box";
  EXPECT_FALSE(DefinitionTableExists(db_, QStringLiteral("sprxls"))) << "later steps are skipped";
  EXPECT_FALSE(DefinitionColumnExists(db_, QStringLiteral("sprp"), QStringLiteral("UserName")))
      << "UserName only after a fully successful run";
  EXPECT_TRUE(DefinitionTableExists(db_, QStringLiteral("sprgo"))) << "earlier steps stay done";
  // With the view out of the way, a repeated call picks up from the half-finished state and
  // completes it, so a failed run needs no clean-up of the tables already made.
  exec(QStringLiteral("DROP VIEW \"sprgro\""));
  // The message of the failed run would otherwise stay behind.
  QuietProcessingMessage.clear();
  EXPECT_TRUE(CreateOrUpgradeDefinitionTables(db_));
  // The column is created as UserName but asked for in small letters: the lookup ignores case.
  EXPECT_TRUE(DefinitionColumnExists(db_, QStringLiteral("sprp"), QStringLiteral("username")));
}

// The parameter picks the backend, so each test above is run once for either name.
INSTANTIATE_TEST_SUITE_P(Backends, DefinitionTablesDb, ::testing::Values("SQLite", "PostgreSQL"));

} // namespace DefinitionTablesTest
