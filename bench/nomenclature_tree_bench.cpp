// The group tree's LoadTree over 1 000 and 10 000 groups with random parents,
// plain and under a group filter (a tenth of the groups, with their
// sub-groups), against SQLite alone returning the same rows sorted by name
// through its C interface on the same database file. LoadTree reads the rows
// through the host procedure, builds the tree by the groups' rights and sorts
// it. The first iteration checks that the tree holds every row SQLite returns
// and stops with "RESULTS DIFFER" otherwise. Each benchmark prints ours_ms,
// sqlite_ms and ratio = ours / SQLite; the goal is a ratio of at most 10 at
// both sizes (no row scan per group).
#include "BenchSupport.h"
#include "DriftTreeHostLayer.h"
#include "DriftTreeU.h"
#include "GlobalDBU.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "NomFormU.h"
#include "NomSimpleU.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

using BenchSupport::check;
using BenchSupport::cpuNow;

class BenchObj : public TNomSimpleObj {
public:
  using TNomSimpleObj::TNomSimpleObj;
  void BeforeInitialization() override {}
  void DuringInitialization() override {}
  void CheckBrowseMode() override {}
};

// The groups table of the size with random parents among the earlier groups
// and names in random order; filter 1 shows every tenth group.
struct Fixture {
  explicit Fixture(int groups)
  {
    path = dir.path() + QStringLiteral("/tree.sqlite");
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench%1").arg(groups));
    db.setDatabaseName(path);
    check(db.open(), "the database opens");
    ConfigureConnection(db);
    CreateHostTables(db);
    CreateNomGroupTables(db, QStringLiteral("Grp"), QStringLiteral("Items"));
    QRandomGenerator random(groups);
    db.transaction();
    for (int id = 1; id <= groups; ++id) {
      const int parent = id == 1 ? 0 : int(random.bounded(id));
      const QString name = QStringLiteral("Група %1").arg(random.bounded(1000000));
      RunSql(db, QStringLiteral("INSERT INTO N_Grp (ID, Name, NormName) VALUES (?, ?, ?)"), {id, name, name.toLower()});
      RunSql(db, QStringLiteral("INSERT INTO T_Grp (ID__N_Grp, ID__N_Grp__P, VisibleRight) VALUES (?, ?, 0)"),
             {id, parent});
      if (id % 10 == 0)
        RunSql(db, QStringLiteral("INSERT INTO Zorv_GF_FilterGroups (ID__Zorv_GF_Filters, GroupID) VALUES (1, ?)"), {id});
    }
    RunSql(db, QStringLiteral("INSERT INTO Zorv_GF_Filters (ID, Name, NomKind, NomID) VALUES (1, 'Избрани', 0, 1)"));
    db.commit();
    PackAdoConnection = db;
    form = std::make_unique<TNomForm>(nullptr, NomObjectClass<BenchObj>());
    form->NomObject()->Caption = QStringLiteral("Групи");
    pane = new TDriftTree(form.get(), QStringLiteral("Grp"), QStringLiteral("Items"));
    sqlite3_open(path.toUtf8().constData(), &lite);
  }
  ~Fixture()
  {
    sqlite3_close(lite);
    form.reset();
    PackAdoConnection = QSqlDatabase();
    const QString name = db.connectionName();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
  }
  // The rows of the procedure's own select, read through SQLite alone.
  int liteRows(int filterID)
  {
    const TRowsProcedureQuery query = FindRowsProcedure(QStringLiteral("GroupLoadTree"))(
        db, {QStringLiteral("N_Grp"), QStringLiteral("T_Grp"), 0, 0, 0, filterID, 0, 0, 0});
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(lite, query.sql.toUtf8().constData(), -1, &st, nullptr);
    for (int i = 0; i < query.values.size(); ++i)
      sqlite3_bind_int(st, i + 1, query.values.at(i).toInt());
    int rows = 0;
    long long sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows;
      sum += sqlite3_column_int(st, 0) + sqlite3_column_int(st, 1) + sqlite3_column_bytes(st, 2);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    return rows;
  }
  int treeGroups() const
  {
    int n = 0;
    for (QTreeWidgetItemIterator it(pane->TreeView1); *it; ++it)
      ++n;
    return n - 1; // the root
  }

  QTemporaryDir dir;
  QString path;
  QSqlDatabase db;
  std::unique_ptr<TNomForm> form;
  TDriftTree* pane = nullptr;
  sqlite3* lite = nullptr;
};

void BM_LoadTree(benchmark::State& state)
{
  const int groups = int(state.range(0));
  const int filterID = int(state.range(1));
  Fixture fx(groups);
  fx.form->NomObject()->GroupFilterID = filterID;
  double ours = 0, lite = 0;
  bool first = true;
  for (auto _ : state) {
    const double t0 = cpuNow();
    fx.pane->LoadTree();
    const double t1 = cpuNow();
    const int rows = fx.liteRows(filterID);
    const double t2 = cpuNow();
    if (first) {
      if (fx.treeGroups() != rows) {
        std::fprintf(stderr, "RESULTS DIFFER: %d groups in the tree, %d rows\n", fx.treeGroups(), rows);
        std::exit(1);
      }
      first = false;
    }
    ours += t1 - t0;
    lite += t2 - t1;
    state.SetIterationTime(t1 - t0);
  }
  state.counters["ours_ms"] = ours * 1e3 / double(state.iterations());
  state.counters["sqlite_ms"] = lite * 1e3 / double(state.iterations());
  state.counters["ratio"] = lite > 0 ? ours / lite : 0;
}

BENCHMARK(BM_LoadTree)
    ->ArgNames({"groups", "filter"})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
  return BenchSupport::runOffscreen(argc, argv, [] { QuietProcessing = true; });
}
