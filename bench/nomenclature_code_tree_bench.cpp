// The tree of the hierarchical code chooser over 2 000 and 20 000 codes:
// ours is the chooser's list procedure opened and LoadTree (every row read,
// its parent found from the codes and its node made), SQLite alone runs the
// same SELECT through its C interface and reads every row. Both work on one
// in-memory database. The codes form a tree of four levels (1, 11, 111,
// 1111 ...). The first iteration checks that the tree holds every row under
// the parent its code names. Prints ours_ms, sqlite_ms and ratio = ours /
// SQLite; the goal is a ratio of at most 10 at both sizes.
#include "BenchSupport.h"
#include "ChoiceNomHierShifU.h"
#include "GlobalDBU.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTreeWidget>

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

using BenchSupport::check;
using BenchSupport::cpuNow;

const char* const selectSql = "SELECT ID AS \"ID\", Kod AS \"Kod\", Name AS \"Name\" FROM Codes WHERE ? >= 0 ORDER BY Kod";

sqlite3* handleOf(const QSqlDatabase& db)
{
  const QVariant h = db.driver()->handle();
  check(qstrcmp(h.typeName(), "sqlite3*") == 0, "a SQLite handle");
  return *static_cast<sqlite3* const*>(h.constData());
}

// Codes of four levels, each digit 1..9 (as many as rows asks for), in code order.
QStringList makeCodes(int rows)
{
  QStringList codes;
  std::function<void(const QString&, int)> add = [&](const QString& prefix, int depth) {
    for (int d = 1; d <= 9 && codes.size() < rows; ++d) {
      const QString code = prefix + QString::number(d);
      codes << code;
      if (depth < 4)
        add(code, depth + 1);
    }
  };
  while (codes.size() < rows)
    add(QString::number(codes.size() + 1) + QLatin1Char('0'), 1);
  codes.sort();
  return codes;
}

// Made once per size: the benchmark function runs several times.
QSqlDatabase database(int rows)
{
  const QString name = QStringLiteral("codes%1").arg(rows);
  if (QSqlDatabase::contains(name))
    return QSqlDatabase::database(name);
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
  db.setDatabaseName(QStringLiteral(":memory:"));
  db.open();
  RunSql(db, QStringLiteral("CREATE TABLE Codes (ID INTEGER PRIMARY KEY, Kod VARCHAR(50), Name VARCHAR(200))"));
  db.transaction();
  const QStringList codes = makeCodes(rows);
  for (int i = 0; i < codes.size(); ++i)
    RunSql(db, QStringLiteral("INSERT INTO Codes (ID, Kod, Name) VALUES (?, ?, ?)"),
           {i + 1, codes.at(i), QStringLiteral("Длъжност %1").arg(codes.at(i))});
  db.commit();
  return db;
}

int countNodes(const QTreeWidgetItem* item)
{
  int n = 1;
  for (int i = 0; i < item->childCount(); ++i) {
    const QString parent = TChoiceNomHierShif::NodeData(item).Kod;
    const QString child = TChoiceNomHierShif::NodeData(item->child(i)).Kod;
    check(parent == QLatin1String("0") || child.startsWith(parent), "a child's code begins with its parent's");
    n += countNodes(item->child(i));
  }
  return n;
}

void BM_LoadTree(benchmark::State& state)
{
  const int rows = int(state.range(0));
  QSqlDatabase db = database(rows);
  PackAdoConnection = db;
  RegisterRowsProcedure(QStringLiteral("BenchSelCodes"), [](const QSqlDatabase&, const QVariantList& p) {
    return TRowsProcedureQuery{QString::fromLatin1(selectSql), {p.value(0)}};
  });
  sqlite3* lite = handleOf(db);
  double ours = 0, plain = 0;
  bool first = true;
  for (auto _ : state) {
    TChoiceNomHierShif dialog;
    dialog.ProcName = QStringLiteral("BenchSelCodes");
    dialog.RootText = QStringLiteral("Кодове");
    double t0 = cpuNow();
    dialog.OpenDataLinks();
    dialog.LoadTree();
    ours += cpuNow() - t0;

    t0 = cpuNow();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(lite, selectSql, -1, &stmt, nullptr);
    sqlite3_bind_int(stmt, 1, 1);
    int read = 0;
    qint64 idSum = 0;
    std::size_t textBytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      idSum += sqlite3_column_int(stmt, 0);
      textBytes += std::size_t(sqlite3_column_bytes16(stmt, 1)) + std::size_t(sqlite3_column_bytes16(stmt, 2));
      sqlite3_column_text16(stmt, 1);
      sqlite3_column_text16(stmt, 2);
      ++read;
    }
    sqlite3_finalize(stmt);
    plain += cpuNow() - t0;
    benchmark::DoNotOptimize(textBytes);

    if (first) {
      check(read == rows && idSum == qint64(rows) * (rows + 1) / 2, "SQLite reads every row");
      check(countNodes(dialog.TntTreeView1->topLevelItem(0)) == rows + 1, "the tree holds every row");
      first = false;
    }
  }
  const double n = double(state.iterations());
  state.counters["ours_ms"] = ours / n * 1e3;
  state.counters["sqlite_ms"] = plain / n * 1e3;
  state.counters["ratio"] = ours / plain;
  PackAdoConnection = QSqlDatabase();
}

BENCHMARK(BM_LoadTree)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return BenchSupport::runOffscreen(argc, argv); }
