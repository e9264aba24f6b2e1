/*
 * Stores a tree of groups and reports in an SQL database, with a row for each element's parent and
 * for every farther ancestor, so that a subtree or a chain of ancestors is found by one select
 * without recursion. Adding and copying both go through insertElement, which writes an element and
 * then its rows; moving rewrites only those rows. Listing, searching, the report check and the
 * view settings are limited to the current operator, whereas lookups by key, moves and removals
 * accept any operator's element.
 */
#include "FiddorCatalogue.h"

#include "DefinitionMaintenance.h"
#include "DefinitionTables.h"
#include "GlobalDBU.h"
#include "GlobalUClock.h"
#include "QorException.h"
#include "SqlDataSet.h"

#include <QSqlQuery>
#include <QVariant>

#include <map>

namespace Internal::FiddorCatalogueImpl {

// Creation, the count and the repair all read this one list, so a table added here reaches all
// three.
const std::vector<DefinitionTable>& tables()
{
  static const std::vector<DefinitionTable> t = {
      {"FiddorEl",
       {{"FiddorEl", '+'}, {"Op", 'I'}, {"NameEl", 'A', 100}, {"KindEl", 'I'}, {"DateA", 'D'}, {"Opis", 'M'}},
       {}},
      {"OpSStrTr", {{"IdOwn", 'I'}, {"IdParent", 'I'}, {"IsDirect", 'I'}}, {}},
      {"OpSNast", {{"OpID", 'I'}, {"FieldsSet", 'A', 20}, {"SelNode", 'I'}}, {}},
  };
  return t;
}

// Reads the first column to the end before returning. Callers insert into or delete from the same
// table while they loop over the result, so they must not still be stepping through the query.
QList<int> ints(QSqlQuery q)
{
  QList<int> out;
  while (q.next()) {
    out << q.value(0).toInt();
  }
  return out;
}

void link(const QSqlDatabase& db, int own, int parent, bool direct)
{
  RunSql(db, QStringLiteral("insert into OpSStrTr (IdOwn,IdParent,IsDirect) values (?,?,?)"),
         {own, parent, direct ? 1 : 0});
}

// The values are read by position, so their order must match elementColumns. The query must
// already stand on a row.
FiddorElement elementOf(const QSqlQuery& q)
{
  return {q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toDate(), q.value(4).toString()};
}

// The prefix e is fixed, so a select that uses this list has to name FiddorEl as e.
const QString elementColumns = QStringLiteral("e.FiddorEl, e.NameEl, e.KindEl, e.DateA, e.Opis");

} // namespace Internal::FiddorCatalogueImpl

void CreateFiddorTablesIn(const QSqlDatabase& db, bool recreate)
{
  SqlTransaction transaction(db);
  for (const DefinitionTable& table : Internal::FiddorCatalogueImpl::tables()) {
    const QString name = QLatin1String(table.name);
    if (recreate) {
      RunSql(db, QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(name));
    } else if (DefinitionTableExists(db, name)) {
      // An existing table is kept as it is; its columns are not compared with the list.
      continue;
    }
    RunSql(db, CreateDefinitionTableSql(db, table));
  }
  transaction.commit();
}

int FiddorTableCount() { return int(Internal::FiddorCatalogueImpl::tables().size()); }

bool RepairFiddorTables(const QSqlDatabase& db, QStringList& log, const std::function<bool(int)>& progress)
{
  return RepairDefinitionTables(db, Internal::FiddorCatalogueImpl::tables(), log, progress);
}

// Opens no transaction, so the caller must. Example: group 5 added to the root gets the row (5, 0,
// direct); report 9 added to group 5 gets (9, 5, direct) and, taken over from the rows of 5, (9,
// 0, not direct).
int FiddorCatalogue::insertElement(int parent, const QString& name, int kind, const QString& definition)
{
  using namespace Internal::FiddorCatalogueImpl;
  // The owner is the current operator and the date is today's, for copies too. For a group the
  // definition argument is ignored.
  QSqlQuery q = RunSql(db_, QStringLiteral("insert into FiddorEl (NameEl,KindEl,DateA,Op,Opis) values (?,?,?,?,?)"),
                       {name, kind, QorToday(), operator_, kind == 0 ? QVariant(QString()) : QVariant(definition)});
  const int key = q.lastInsertId().toInt();
  link(db_, key, parent, true);
  // The root has no rows of its own, so with parent 0 this loop adds nothing.
  for (int ancestor : ints(RunSql(db_, QStringLiteral("select IdParent from OpSStrTr where IdOwn = ?"), {parent}))) {
    link(db_, key, ancestor, false);
  }
  return key;
}

int FiddorCatalogue::addGroup(int parent, const QString& name)
{
  SqlTransaction transaction(db_);
  const int key = insertElement(parent, name, 0, QString());
  transaction.commit();
  return key;
}

int FiddorCatalogue::addReport(int parent, const QString& name, const QString& definition)
{
  SqlTransaction transaction(db_);
  const int key = insertElement(parent, name, 1, definition);
  transaction.commit();
  return key;
}

bool FiddorCatalogue::canPlace(int x, int target) const
{
  // An element has no row to itself, so equality needs its own test. A row from target to x means
  // that target lies below x, and the move would close a ring.
  if (x == target) {
    return false;
  }
  QSqlQuery q = RunSql(db_, QStringLiteral("select count(*) from OpSStrTr where IdParent = ? and IdOwn = ?"), {x, target});
  return !(q.next() && q.value(0).toInt() > 0);
}

// Cuts the subtree loose from its old ancestors and ties it to the new ones; rows inside the
// subtree stay. Example: 9 lies in 5, and 5 and 7 lie in the root. Moving 5 under 7 deletes (9, 0)
// and (5, 0), keeps (9, 5), then adds (5, 7) as the direct row and (9, 7), (5, 0) and (9, 0) as
// farther ones.
void FiddorCatalogue::move(int x, int target)
{
  using namespace Internal::FiddorCatalogueImpl;
  if (!canPlace(x, target)) {
    throw EQorException(QStringLiteral("Не може да поставите елемента на избраното място!"));
  }
  const QList<int> below = ints(RunSql(db_, QStringLiteral("select IdOwn from OpSStrTr where IdParent = ?"), {x}));
  SqlTransaction transaction(db_);
  // Must run before the next delete, because it finds the old ancestors through x's own rows.
  RunSql(db_,
         QStringLiteral("delete from OpSStrTr where (IdOwn in (select IdOwn from OpSStrTr where IdParent = ?)) and "
                        "(IdParent in (select IdParent from OpSStrTr where IdOwn = ?))"),
         {x, x});
  RunSql(db_, QStringLiteral("delete from OpSStrTr where (IdOwn = ?)"), {x});
  link(db_, x, target, true);
  for (int d : below) {
    link(db_, d, target, false);
  }
  for (int ancestor : ints(RunSql(db_, QStringLiteral("select IdParent from OpSStrTr where IdOwn = ?"), {target}))) {
    link(db_, x, ancestor, false);
    for (int d : below) {
      link(db_, d, ancestor, false);
    }
  }
  transaction.commit();
}

int FiddorCatalogue::copy(int x, int target)
{
  using namespace Internal::FiddorCatalogueImpl;
  struct Row {
    int own, parent, kind;
    QString name, definition;
  };
  // The subtree is read whole before the first insert, so a copy into the
  // element's own subtree copies it once.
  QList<Row> rows;
  // The direct rows alone give each element of the subtree once, together with its parent. The
  // operator is not tested, so elements of other operators are copied too and the copies belong to
  // the current one.
  QSqlQuery q = RunSql(db_,
                       QStringLiteral("select s.IdOwn,s.IdParent,e.NameEl,e.KindEl,e.Opis from FiddorEl e, OpSStrTr s "
                                      "where e.FiddorEl = s.IdOwn and s.IsDirect = 1 and "
                                      "(s.IdOwn = ? or s.IdOwn in (select IdOwn from OpSStrTr where IdParent = ?))"),
                       {x, x});
  while (q.next()) {
    // Row declares kind before name, so columns 3 and 2 change places here.
    rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(3).toInt(), q.value(2).toString(), q.value(4).toString()});
  }
  SqlTransaction transaction(db_);
  // Stays 0 when x has no direct row; nothing is copied then.
  int top = 0;
  // Inserts a parent before its children, since insertElement builds a child's ancestor rows from
  // those of its new parent.
  std::function<void(int, int)> copyBelow = [&](int original, int copied) {
    for (const Row& r : rows) {
      if (r.parent == original && r.own != x) {
        copyBelow(r.own, insertElement(copied, r.name, r.kind, r.definition));
      }
    }
  };
  for (const Row& r : rows) {
    if (r.own == x) {
      top = insertElement(target, r.name, r.kind, r.definition);
      copyBelow(x, top);
      break;
    }
  }
  transaction.commit();
  return top;
}

void FiddorCatalogue::remove(int x)
{
  SqlTransaction transaction(db_);
  // The elements go first, because the subtree is found through the rows that the second delete
  // removes. x must not be 0: added elements lie below the root, so the whole catalogue would
  // match.
  RunSql(db_,
         QStringLiteral("delete from FiddorEl where (FiddorEl = ?) or "
                        "(FiddorEl in (select IdOwn from OpSStrTr where IdParent = ?))"),
         {x, x});
  RunSql(db_,
         QStringLiteral("delete from OpSStrTr where (IdOwn = ?) or "
                        "(IdOwn in (select IdOwn from OpSStrTr where IdParent = ?))"),
         {x, x});
  transaction.commit();
}

void FiddorCatalogue::rename(int x, const QString& name)
{
  RunSql(db_, QStringLiteral("update FiddorEl set NameEl = ? where FiddorEl = ?"), {name, x});
}

void FiddorCatalogue::setReport(int x, const QString& name, const QString& definition)
{
  RunSql(db_, QStringLiteral("update FiddorEl set NameEl = ?, Opis = ? where FiddorEl = ?"), {name, definition, x});
}

bool FiddorCatalogue::groupHasReports(int group) const
{
  // IsDirect is not tested, so a report in a nested group counts as well. Reports of other
  // operators do not.
  QSqlQuery q = RunSql(db_,
                       QStringLiteral("select count(*) from FiddorEl t1, OpSStrTr t2 where t1.FiddorEl = t2.IdOwn and "
                                      "t2.IdParent = ? and t1.KindEl = 1 and t1.Op = ?"),
                       {group, operator_});
  return q.next() && q.value(0).toInt() > 0;
}

std::optional<FiddorElement> FiddorCatalogue::element(int key) const
{
  using namespace Internal::FiddorCatalogueImpl;
  QSqlQuery q = RunSql(db_, QStringLiteral("select %1 from FiddorEl e where e.FiddorEl = ?").arg(elementColumns), {key});
  if (!q.next()) {
    return std::nullopt;
  }
  return elementOf(q);
}

QList<FiddorElement> FiddorCatalogue::contents(int group, int kind) const
{
  using namespace Internal::FiddorCatalogueImpl;
  QList<FiddorElement> out;
  QSqlQuery q = RunSql(db_,
                       QStringLiteral("select %1 from FiddorEl e, OpSStrTr s where e.FiddorEl = s.IdOwn and "
                                      "s.IdParent = ? and s.IsDirect = 1 and e.KindEl = ? and e.Op = ?")
                           .arg(elementColumns),
                       {group, kind, operator_});
  while (q.next()) {
    out << elementOf(q);
  }
  return out;
}

int FiddorCatalogue::parentOf(int key) const
{
  // An element directly under the root also gives 0, its stored parent, so the result alone does
  // not tell it from an unknown key.
  QSqlQuery q = RunSql(db_, QStringLiteral("select IdParent from OpSStrTr where IdOwn = ? and IsDirect = 1"), {key});
  return q.next() ? q.value(0).toInt() : 0;
}

QList<FiddorLink> FiddorCatalogue::links(int key) const
{
  QList<FiddorLink> out;
  QSqlQuery q = RunSql(db_, QStringLiteral("select IdParent, IsDirect from OpSStrTr where IdOwn = ?"), {key});
  while (q.next()) {
    out.append({q.value(0).toInt(), q.value(1).toInt() == 1});
  }
  return out;
}

QList<FiddorElement> FiddorCatalogue::search(const FiddorSearch& search) const
{
  using namespace Internal::FiddorCatalogueImpl;
  // Each condition is added together with its value, so question marks and values keep the same
  // order. With kind 1 and a first date the conditions are on Op, KindEl and DateA, bound to the
  // operator, 1 and the date. Both date limits are inclusive.
  QStringList where{QStringLiteral("e.Op = ?")};
  QVariantList values{operator_};
  if (search.kind) {
    where << QStringLiteral("e.KindEl = ?");
    values << *search.kind;
  }
  if (search.from) {
    where << QStringLiteral("e.DateA >= ?");
    values << *search.from;
  }
  if (search.to) {
    where << QStringLiteral("e.DateA <= ?");
    values << *search.to;
  }
  QSqlQuery q = RunSql(
      db_, QStringLiteral("select %1 from FiddorEl e where %2").arg(elementColumns, where.join(QStringLiteral(" and "))),
      values);
  QList<FiddorElement> out;
  while (q.next()) {
    FiddorElement e = elementOf(q);
    // Compared here: the database's own case folding knows only Latin letters.
    if (search.text.isEmpty() || e.name.contains(search.text, Qt::CaseInsensitive)) {
      out << e;
    }
  }
  return out;
}

void FiddorCatalogue::saveView(const FiddorView& view) const
{
  // Widths of 400, 100 and 100 are stored as "400;100;100;".
  QString fields;
  for (int w : view.widths) {
    fields += QString::number(w) + QLatin1Char(';');
  }
  SqlTransaction transaction(db_);
  // Looking first and then updating or inserting keeps one settings row per operator.
  QSqlQuery q = RunSql(db_, QStringLiteral("select count(*) from OpSNast where OpID = ?"), {operator_});
  if (q.next() && q.value(0).toInt() > 0) {
    RunSql(db_, QStringLiteral("update OpSNast set FieldsSet = ?, SelNode = ? where OpID = ?"),
           {fields, view.selectedNode, operator_});
  } else {
    RunSql(db_, QStringLiteral("insert into OpSNast (OpID, FieldsSet, SelNode) values (?,?,?)"),
           {operator_, fields, view.selectedNode});
  }
  transaction.commit();
}

std::optional<FiddorView> FiddorCatalogue::loadView() const
{
  QSqlQuery q = RunSql(db_, QStringLiteral("select FieldsSet, SelNode from OpSNast where OpID = ?"), {operator_});
  if (!q.next()) {
    return std::nullopt;
  }
  FiddorView view;
  // The closing semicolon leaves an empty piece, which is skipped. A piece that is not a number is
  // dropped, and the widths after it then move up by one column.
  for (const QString& piece : q.value(0).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int w = piece.toInt(&ok);
    if (ok) {
      view.widths << w;
    }
  }
  view.selectedNode = q.value(1).toInt();
  return view;
}
