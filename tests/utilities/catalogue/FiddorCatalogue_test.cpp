/*
 * Checks a group and report catalogue against a real database in a new temporary folder. The tests
 * build a small tree through FiddorCatalogue, change it, then compare both the catalogue's answers
 * and raw row counts with worked-out expectations. The central rule under test is that OpSStrTr
 * holds one row for each ancestor of an element, with key 0 as the top, through add, move, copy,
 * remove and rollback. The last test drives the exported table functions on the same folder.
 */
#include "FiddorCatalogue.h"
#include "FiddorLibraryExports.h"
#include "FolderDatabase.h"
#include "GlobalUClock.h"
#include "QorException.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <algorithm>

#include "TestSupport.h"

namespace FiddorCatalogueTest {

class Fiddor : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A fixed clock makes stored dates predictable: elements added in a test carry 7 April 2025,
    // which the date searches rely on.
    SetQorNow(QDateTime(QDate(2025, 4, 7), QTime(10, 0)));
    folder = std::make_unique<FolderDatabase>(TestSupport::newTempFolder(), QStringLiteral("test"));
    CreateFiddorTablesIn(folder->db(), false);
    cat = std::make_unique<FiddorCatalogue>(folder->db(), 5);
  }
  void TearDown() override
  {
    // The catalogue was built on the folder's database, so it goes before the folder does.
    cat.reset();
    folder.reset();
    // The clock is shared beyond the fixture, so the fixed time must not leak into later tests.
    SetQorNow(QDateTime());
  }
  // The element's closure rows, sorted by parent.
  QList<FiddorLink> rows(int key) const
  {
    // Sorting by parent makes the comparison independent of the order in which links() returns
    // rows; an element has one row per ancestor, so there are no ties.
    QList<FiddorLink> l = cat->links(key);
    std::sort(l.begin(), l.end(), [](const FiddorLink& a, const FiddorLink& b) { return a.parent < b.parent; });
    return l;
  }
  int count(const char* table) const
  {
    // A failed query gives -1, which cannot be mistaken for an empty table.
    QSqlQuery q(folder->db());
    q.exec(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
    return q.next() ? q.value(0).toInt() : -1;
  }
  QList<FiddorLink> sorted(QList<FiddorLink> l) const
  {
    std::sort(l.begin(), l.end(), [](const FiddorLink& a, const FiddorLink& b) { return a.parent < b.parent; });
    return l;
  }
  std::unique_ptr<FolderDatabase> folder;
  std::unique_ptr<FiddorCatalogue> cat;
};

// Top groups A and C, B1 and B2 under A, D under C, report R under B1.
struct Tree {
  int a, c, b1, b2, d, r;
};

// Parents are added before their children because each add needs the parent's key. The result is
// six elements, a number the row counts below start from.
Tree build(FiddorCatalogue& cat)
{
  Tree t{};
  t.a = cat.addGroup(0, QStringLiteral("A"));
  t.c = cat.addGroup(0, QStringLiteral("C"));
  t.b1 = cat.addGroup(t.a, QStringLiteral("B1"));
  t.b2 = cat.addGroup(t.a, QStringLiteral("B2"));
  t.d = cat.addGroup(t.c, QStringLiteral("D"));
  t.r = cat.addReport(t.b1, QStringLiteral("R"), QStringLiteral("def"));
  return t;
}

TEST_F(Fiddor, ClosureRowsFollowAddAndMove)
{
  const Tree t = build(*cat);
  EXPECT_EQ(rows(t.a), (QList<FiddorLink>{{0, true}}));
  // The flag is true only for the direct parent: R sits in B1, while A and the top are further up.
  EXPECT_EQ(rows(t.r), sorted({{t.b1, true}, {t.a, false}, {0, false}}));

  // Moving A must also rewrite the rows of everything below it. R's path becomes top, C, D, A, B1,
  // so its rows grow from three to five.
  cat->move(t.a, t.d);
  EXPECT_EQ(rows(t.a), sorted({{t.d, true}, {t.c, false}, {0, false}}));
  EXPECT_EQ(rows(t.b1), sorted({{t.a, true}, {t.d, false}, {t.c, false}, {0, false}}));
  EXPECT_EQ(rows(t.r), sorted({{t.b1, true}, {t.a, false}, {t.d, false}, {t.c, false}, {0, false}}));
  EXPECT_EQ(cat->parentOf(t.a), t.d);

  // C now lies above B2: it cannot go below it, nor under itself.
  const int before = count("OpSStrTr");
  EXPECT_FALSE(cat->canPlace(t.c, t.b2));
  EXPECT_FALSE(cat->canPlace(t.c, t.c));
  try {
    cat->move(t.c, t.b2);
    ADD_FAILURE() << "moved below itself";
  } catch (const EQorException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Не може да поставите елемента на избраното място!"));
  }
  // The refused move must leave the closure table as it was, both in total size and in C's own
  // row.
  EXPECT_EQ(count("OpSStrTr"), before);
  EXPECT_EQ(rows(t.c), (QList<FiddorLink>{{0, true}}));
}

TEST_F(Fiddor, CopyIntoOwnSubtreeCopiesOnceAndDeleteTakesTheSubtree)
{
  const Tree t = build(*cat);
  // The target B1 is inside the group being copied. A copy that read its source while writing
  // could meet its own new elements and go on; the expected total of 6 + 4 rules that out.
  const int copy = cat->copy(t.a, t.b1);
  EXPECT_EQ(rows(copy), sorted({{t.b1, true}, {t.a, false}, {0, false}}));
  // A, B1, B2, R once more: ten elements in all.
  EXPECT_EQ(count("FiddorEl"), 10);
  const QList<FiddorElement> inCopy = cat->contents(copy, 0);
  ASSERT_EQ(inCopy.size(), 2);
  // The order of the two subgroups is not assumed, so B1's copy is looked up by name.
  const auto b1Copy = std::find_if(inCopy.begin(), inCopy.end(), [](const FiddorElement& e) { return e.name == "B1"; });
  ASSERT_NE(b1Copy, inCopy.end());
  const QList<FiddorElement> reports = cat->contents(b1Copy->key, 1);
  ASSERT_EQ(reports.size(), 1);
  EXPECT_EQ(reports[0].definition, QStringLiteral("def"));
  EXPECT_EQ(rows(reports[0].key), sorted({{b1Copy->key, true}, {copy, false}, {t.b1, false}, {t.a, false}, {0, false}}));

  // The copy lies under B1 and so goes too: 8 of the 10 elements disappear.
  cat->remove(t.a);
  EXPECT_EQ(count("FiddorEl"), 2); // C and D
  QSqlQuery q(folder->db());
  // Closure rows of removed elements must not stay behind; only those owned by C and D may remain.
  q.exec(QStringLiteral("select count(*) from OpSStrTr where IdOwn not in (%1, %2)").arg(t.c).arg(t.d));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 0);
}

TEST_F(Fiddor, NamesAreStoredAsTheyAreAndFoundByTheirText)
{
  const int g = cat->addGroup(0, QStringLiteral("Група"));
  const int r = cat->addReport(g, QStringLiteral("Заплати \"Юг\" 50%"), QStringLiteral("x \"y\" 'z'"));
  EXPECT_EQ(cat->element(r)->name, QStringLiteral("Заплати \"Юг\" 50%"));
  EXPECT_EQ(cat->element(r)->definition, QStringLiteral("x \"y\" 'z'"));
  EXPECT_EQ(cat->element(r)->date, QDate(2025, 4, 7));
  struct Case {
    FiddorSearch search;
    QList<int> found;
  };
  // Search text is matched literally and without regard to case, Cyrillic included. As an SQL LIKE
  // pattern "5_" would match the "50" in the report's name, and "%" would match the group as well.
  // Keys are compared unsorted, so the group must come before the report.
  const QList<Case> cases = {
      {{QStringLiteral("\"Юг\" 50%")}, {r}},
      {{QStringLiteral("\"юг\"")}, {r}},
      {{QStringLiteral("ЗАПЛАТИ")}, {r}},
      {{QStringLiteral("5_")}, {}},
      {{QStringLiteral("%")}, {r}},
      {{QString()}, {g, r}},
      {{QString(), 0}, {g}},
      {{QString(), 1}, {r}},
      {{QString(), std::nullopt, QDate(2025, 4, 8)}, {}},
      {{QString(), std::nullopt, QDate(2025, 4, 7), QDate(2025, 4, 7)}, {g, r}},
  };
  for (const Case& c : cases) {
    QList<int> keys;
    for (const FiddorElement& e : cat->search(c.search)) {
      keys << e.key;
    }
    EXPECT_EQ(keys, c.found) << c.search.text.toStdString();
  }
  // Another operator's catalogue is apart.
  FiddorCatalogue other(folder->db(), 6);
  EXPECT_TRUE(other.search({}).isEmpty());
}

TEST_F(Fiddor, AFailingStatementRollsTheWholeMoveBack)
{
  const Tree t = build(*cat);
  QSqlQuery q(folder->db());
  // The trigger makes every insert into OpSStrTr fail, so an operation breaks at the point where
  // it writes closure rows.
  ASSERT_TRUE(q.exec(QStringLiteral("create trigger stop before insert on OpSStrTr begin select raise(abort, 'stop'); end")));
  EXPECT_THROW(cat->move(t.b1, t.d), EQorException);
  EXPECT_EQ(rows(t.b1), sorted({{t.a, true}, {0, false}}));
  EXPECT_EQ(rows(t.r), sorted({{t.b1, true}, {t.a, false}, {0, false}}));
  EXPECT_THROW(cat->addGroup(0, QStringLiteral("X")), EQorException);
  // The element row of "X" must be undone together with its failed closure row, leaving the
  // original six.
  EXPECT_EQ(count("FiddorEl"), 6);
}

TEST_F(Fiddor, ReportsBelowAGroupAndViewsPerOperator)
{
  const Tree t = build(*cat);
  // A holds no report directly; it counts because R is further down, in B1.
  EXPECT_TRUE(cat->groupHasReports(t.a));
  EXPECT_TRUE(cat->groupHasReports(t.b1));
  EXPECT_FALSE(cat->groupHasReports(t.b2));
  EXPECT_FALSE(cat->loadView().has_value());
  cat->saveView({{400, 120, 90}, t.b1});
  cat->saveView({{300, 100, 100}, t.b2});
  ASSERT_TRUE(cat->loadView().has_value());
  EXPECT_EQ(cat->loadView()->widths, (QList<int>{300, 100, 100}));
  EXPECT_EQ(cat->loadView()->selectedNode, t.b2);
  // The second save replaces the first, so the operator keeps a single row.
  EXPECT_EQ(count("OpSNast"), 1);
  cat->setOperator(9);
  EXPECT_FALSE(cat->loadView().has_value());
}

namespace {
struct Progress {
  QList<int> calls;
  // Indexes start at 0, so -1 never matches and the run goes to its end.
  int stopAt = -1;
};
// Returning true asks the caller to stop; the index is recorded first, so the stopping call is
// listed too.
bool progress(void* context, int index)
{
  auto* p = static_cast<Progress*>(context);
  p->calls << index;
  return index == p->stopAt;
}
} // namespace

TEST_F(Fiddor, TableExportsRepairStopAndRecreate)
{
  build(*cat);
  const QString path = folder->folder();
  EXPECT_EQ(GetCount_PreInd_TBL(nullptr), 3);
  QStringList log;
  Progress stop{{}, 1};
  PreInd_TBL(nullptr, path, &log, progress, &stop);
  EXPECT_EQ(stop.calls, (QList<int>{0, 1}));
  EXPECT_EQ(log, QStringList{QStringLiteral("Процеса по преиндексация е прекъснат!")});

  log.clear();
  Progress all;
  EXPECT_TRUE(PreInd_TBL(nullptr, path, &log, progress, &all));
  // With a count of 3 the callback still runs four times, the last time with the count itself.
  EXPECT_EQ(all.calls, (QList<int>{0, 1, 2, 3}));
  EXPECT_TRUE(log.isEmpty());
  EXPECT_EQ(count("FiddorEl"), 6);

  // Unlike the call with false in SetUp, this one discards existing rows.
  CreateFiddorTables(path);
  EXPECT_EQ(count("FiddorEl"), 0);
  EXPECT_EQ(count("OpSStrTr"), 0);
  // Missing tables are made, existing rows kept.
  cat->addGroup(0, QStringLiteral("kept"));
  CreateFiddorTablesIn(folder->db(), false);
  EXPECT_EQ(count("FiddorEl"), 1);
  // Create_TBL recreates the tables of its database file's folder.
  const QSqlDatabase db = folder->db();
  Create_TBL(&db);
  EXPECT_EQ(count("FiddorEl"), 0);
}

} // namespace FiddorCatalogueTest
