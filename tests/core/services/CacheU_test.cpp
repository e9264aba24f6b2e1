/*
 * Checks, once per database driver, how TCache hands out data sets that it keeps in entries told
 * apart by kind and tag. The fixture seeds the tables through pack(); a test then asks the cache
 * for a data set, changes the table behind it and asks again. The same pointer with the old row
 * count means the entry was reused, while a new count means the query ran again. The returned
 * pointers are the ones held in the entries' Obj, so the tests don't delete them and don't use one
 * after its entry is cleared.
 */
#include "CacheU.h"
#include "HostDbFixture.h"
#include "QorException.h"

#include "QStringPrint.h"

#include <gtest/gtest.h>

namespace {

class Cache : public HostDbOnBoth {
protected:
  void SetUp() override
  {
    HostDbOnBoth::SetUp();
    // A skip or fatal failure in the base SetUp ends only that function, so this one must stop by
    // itself before it sends SQL to a database that may not be ready.
    if (IsSkipped() || HasFatalFailure())
      return;
    // Key 7 gets three rows and key 8, below, gets one, so the record count alone tells which key
    // a data set was loaded for.
    for (int id = 1; id <= 3; ++id) {
      RunSql(pack(),
             QStringLiteral("INSERT INTO \"Zorv_SNAddFields\" (\"ID\", \"ID__N_StandartNom\", \"Name\", \"FieldName\") "
                            "VALUES (?, 7, ?, ?)"),
             {id, QStringLiteral("Поле %1").arg(id), QStringLiteral("AF%1").arg(id)});
    }
    RunSql(pack(),
           QStringLiteral("INSERT INTO \"Zorv_SNAddFields\" (\"ID\", \"ID__N_StandartNom\", \"Name\", \"FieldName\") "
                          "VALUES (4, 8, 'Друго', 'AF4')"));
    for (int table : {5, 6}) {
      RunSql(pack(),
             QStringLiteral("INSERT INTO \"Zorv_TableAddFields\" (\"ID__Zorv_Tables\", \"Name\", \"FieldName\") "
                            "VALUES (?, 'Т', 'TF')"),
             {table});
    }
  }
  // Counts the entries of one kind whatever their tag, so a duplicate entry would show up as 2.
  static int tagsOf(const TCache& c, TCachedObjType kind)
  {
    int n = 0;
    for (const auto& item : c.Items()) {
      n += item->Kind == kind ? 1 : 0;
    }
    return n;
  }
};

TEST_P(Cache, SecondRequestForOneKeyGivesTheSameDataSetOnItsFirstRow)
{
  TCache cache;
  SqlDataSet* first = cache.GetStandartNomAddFieldsDSet(7);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->recordCount(), 3);
  // Leaves the cursor on row 3, so the recNo() check below proves that a repeated request moves it
  // back to row 1.
  first->last();
  // A change of the table is not seen by the cached set.
  RunSql(pack(), QStringLiteral("INSERT INTO \"Zorv_SNAddFields\" (\"ID\", \"ID__N_StandartNom\") VALUES (9, 7)"));
  SqlDataSet* again = cache.GetStandartNomAddFieldsDSet(7);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->recNo(), 1);
  EXPECT_EQ(again->fieldByName(QStringLiteral("FieldName"))->asString(), QStringLiteral("AF1"));
  EXPECT_EQ(again->recordCount(), 3);
  // Another key is another entry.
  SqlDataSet* other = cache.GetStandartNomAddFieldsDSet(8);
  EXPECT_NE(other, first);
  EXPECT_EQ(other->recordCount(), 1);
  EXPECT_EQ(cache.Items().size(), 2u);
}

TEST_P(Cache, ClearingOneKindAndTagRemovesOnlyThatEntry)
{
  TCache cache;
  cache.GetTableAddFieldsDSet(5);
  SqlDataSet* t6 = cache.GetTableAddFieldsDSet(6);
  // Tag 5 is now in use under two kinds; clearing by tag alone would remove this entry too.
  SqlDataSet* n5 = cache.GetStandartNomAddFieldsDSet(5);
  cache.ClearTableAddFieldsDSet(5);
  ASSERT_EQ(cache.Items().size(), 2u);
  // The remaining entries keep their order: after the first of three goes, table 6 moves to index
  // 0 and this one to index 1.
  EXPECT_EQ(cache.Items()[0]->Obj.get(), t6);
  EXPECT_EQ(cache.Items()[1]->Obj.get(), n5);
  EXPECT_EQ(cache.Items()[1]->Kind, TCachedObjType::cotStandartNomAddFields);
  // Clearing what is not there changes nothing.
  cache.ClearTableAddFieldsDSet(5);
  cache.ClearCompStokiAddFieldsDSet();
  EXPECT_EQ(cache.Items().size(), 2u);
  cache.Clear();
  EXPECT_TRUE(cache.Items().empty());
}

TEST_P(Cache, DataSetClosedByACallerIsReopenedWithFreshRows)
{
  TCache cache;
  SqlDataSet* ds = cache.GetTableAddFieldsDSet(5);
  // The entry stays in the cache with a closed data set. The next request reopens the same object,
  // which then reads the seeded row plus the new one, 2 in all.
  ds->close();
  RunSql(pack(),
         QStringLiteral("INSERT INTO \"Zorv_TableAddFields\" (\"ID__Zorv_Tables\", \"Name\") VALUES (5, 'ново')"));
  SqlDataSet* again = cache.GetTableAddFieldsDSet(5);
  EXPECT_EQ(again, ds);
  EXPECT_TRUE(again->active());
  EXPECT_EQ(again->recordCount(), 2);
  EXPECT_EQ(again->recNo(), 1);
}

TEST_P(Cache, RightsOfTheOperatorAreQueriedAgainAfterTheirEntryIsCleared)
{
  // Set before the first request because the rights depend on it: of the two rows inserted next,
  // the one starting with 4 counts and the one starting with 3 doesn't.
  OperatorID = 4;
  RunSql(pack(), QStringLiteral("INSERT INTO \"Zorv_SecureRights\" VALUES (4, 702, 10, 2), (3, 702, 11, 2)"));
  TCache cache;
  EXPECT_EQ(cache.GetRightsByOperatorDSet()->recordCount(), 1);
  RunSql(pack(), QStringLiteral("INSERT INTO \"Zorv_SecureRights\" VALUES (4, 701, 12, NULL)"));
  // The table now holds two rows for operator 4, but the cached set still shows 1 until its entry
  // is cleared.
  EXPECT_EQ(cache.GetRightsByOperatorDSet()->recordCount(), 1);
  cache.ClearRightsByOperatorDSet();
  SqlDataSet* rights = cache.GetRightsByOperatorDSet();
  EXPECT_EQ(rights->recordCount(), 2);
  EXPECT_EQ(tagsOf(cache, TCachedObjType::cotRightsByOperator), 1);
}

TEST_P(Cache, DocumentComponentKindsAreSeparateEntries)
{
  RunSql(pack(), QStringLiteral(
                     "INSERT INTO \"Zorv_DocCompAddFields\" (\"CompKind\", \"FieldName\") VALUES (3, 'S'), (9, 'V'), "
                     "(10, 'C'), (10, 'D')"));
  TCache cache;
  EXPECT_EQ(cache.GetCompStokiAddFieldsDSet()->fieldByName(QStringLiteral("FieldName"))->asString(),
            QStringLiteral("S"));
  EXPECT_EQ(cache.GetCompVectorValueAddFieldsDSet()->fieldByName(QStringLiteral("FieldName"))->asString(),
            QStringLiteral("V"));
  EXPECT_EQ(cache.GetCompVectorValutiAddFieldsDSet()->recordCount(), 2);
  EXPECT_EQ(cache.Items().size(), 3u);
  cache.ClearCompVectorValueAddFieldsDSet();
  EXPECT_EQ(tagsOf(cache, TCachedObjType::cotCompVectorValueAddFields), 0);
  EXPECT_EQ(cache.Items().size(), 2u);
}

TEST_P(Cache, QueryErrorOnTheFirstRequestReachesTheCallerAndAddsNoEntry)
{
  // Makes the query itself fail. An entry stored before the query succeeded would stay behind and
  // break the check for an empty cache.
  RunSql(pack(), QStringLiteral("DROP TABLE \"Zorv_SNStandardFields\""));
  TCache cache;
  EXPECT_THROW(cache.GetStandartNomSNFieldsDSet(1), EQorDatabaseError);
  EXPECT_TRUE(cache.Items().empty());
  // A kind without a query caches nothing.
  EXPECT_EQ(cache.GetDSet(TCachedObjType::cotTableAddFields, 1, TCacheQuery()), nullptr);
  EXPECT_TRUE(cache.Items().empty());
}

} // namespace

// TEST_P bodies run only through an instantiation like this one; the last argument builds the name
// suffix for each driver.
INSTANTIATE_TEST_SUITE_P(Drivers, Cache, HARVANE_HOST_DRIVERS, HostDbDriverName);
