/*
 * Keeps trees of groups in pairs of tables, one holding names and info, the other each group's
 * parent and right, and implements the procedures that read, edit, copy, move and delete them. A
 * group procedure gets its parameters by position and passes the table names through groupTables
 * before they enter any SQL. Those registered as stored procedures return a list with the return
 * value first and the parameters after it, outputs filled in. Parent 0 means the top level, and
 * right 0 means the right is inherited from above. The procedures open no transaction themselves,
 * so undoing a half-done change is left to the caller.
 */
#include "DriftTreeHostLayer.h"

#include "ExportFuncWrappers.h"
#include "GlobalDBU.h"
#include "HostLayerU.h"
#include "NomHostLayer.h"
#include "QorException.h"
#include "SqlDataSet.h"
#include "SqlErrors.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace Internal::DriftTreeHostLayerImpl {

// Deeper than any group tree; stops a walk up a tree whose parents form a loop.
constexpr int MaxGroupDepth = 256;

// The checked names of a groups table "N_" + key and its tree table "T_" + key.
struct GroupTables {
  QString group, tree, child, parent;
};

// Names can't be bound as values, so they are checked here before being put into SQL. N_Stoki
// gives the tree T_Stoki with the columns ID__N_Stoki and ID__N_Stoki__P. A null tree name skips
// the pair check, for procedures that aren't given one; the tree name is derived from the key in
// either case. A bare "N_" is refused because it leaves no key.
GroupTables groupTables(const QString& tableGroup, const QString& tableStr)
{
  const QString group = CheckedNomTableName(tableGroup);
  const QString key = group.mid(2);
  if (!group.startsWith(QLatin1String("N_"), Qt::CaseInsensitive) || key.isEmpty() ||
      (!tableStr.isNull() && CheckedNomTableName(tableStr).compare(QStringLiteral("T_") + key, Qt::CaseInsensitive) != 0))
    throw EQorException(QStringLiteral("Невалидна двойка таблици на групи \"%1\", \"%2\"!").arg(tableGroup, tableStr));
  const QString child = QStringLiteral("ID__") + group;
  return {group, QStringLiteral("T_") + key, child, child + QStringLiteral("__P")};
}

// The form in which names are compared and stored in NormName, so " Части" and "части" count as
// equal. SQLite's LOWER folds only ASCII letters, so folding in SQL would miss Cyrillic names.
QString normName(const QString& name) { return name.trimmed().toLower(); }

// Gives a null value both when there is no row and when the column is NULL; callers can't tell
// these apart.
QVariant firstValue(QSqlQuery q) { return q.next() ? q.value(0) : QVariant(); }

// The tree: parent and VisibleRight of every group.
struct TreeRow {
  int parent = 0;
  int right = 0;
};
// Reads the whole tree with one query, so walking up from many groups needs no further ones.
QHash<int, TreeRow> readTree(const QSqlDatabase& db, const GroupTables& t)
{
  QHash<int, TreeRow> rows;
  QSqlQuery q = RunSql(db, QStringLiteral("SELECT %1, %2, VisibleRight FROM %3").arg(t.child, t.parent, t.tree));
  while (q.next())
    rows.insert(q.value(0).toInt(), {q.value(1).toInt(), q.value(2).toInt()});
  return rows;
}

// The group and every group below it, parents before their sub-groups.
QList<int> subtree(const QSqlDatabase& db, const GroupTables& t, int groupID)
{
  // The CAST gives the bound value a definite type, which PostgreSQL needs to match the two halves
  // of the recursion. The starting ID isn't looked up, so it is returned even when no such group
  // exists. In a tree with a loop the depth limit ends the recursion.
  QSqlQuery q = RunSql(db,
                       QStringLiteral("WITH RECURSIVE Sub (GroupID, Depth) AS (SELECT CAST(? AS INTEGER), 0 "
                                      "UNION ALL SELECT s.%1, Sub.Depth + 1 FROM %3 s JOIN Sub ON s.%2 = Sub.GroupID "
                                      "WHERE Sub.Depth < ?) SELECT GroupID FROM Sub ORDER BY Depth, GroupID")
                           .arg(t.child, t.parent, t.tree),
                       {groupID, MaxGroupDepth});
  QList<int> ids;
  // A loop makes the query return the same group at several depths; only its first and shallowest
  // occurrence is kept.
  QSet<int> seen;
  while (q.next()) {
    const int id = q.value(0).toInt();
    if (!seen.contains(id)) {
      seen.insert(id);
      ids << id;
    }
  }
  return ids;
}

struct RightContext {
  int rightsObjKind, operatorID, addRole, add1, add2, add3;
};

int rootRight(const RightContext& c)
{
  return ExpGetRightValue(c.rightsObjKind, 0, c.add1, c.add2, c.add3, 1, c.operatorID, c.addRole);
}

// The first VisibleRight other than 0 from the group up; the root's right above the top.
int effectiveRight(const QHash<int, TreeRow>& tree, int groupID, const RightContext& c)
{
  // Example: group 7 with right 0 under group 3 with right 2 gives 2. If both had 0 and group 3
  // were at the top, the walk would reach ID 0 and the root's right would apply. The same happens
  // when a parent is missing from the tree or the depth limit is reached.
  int id = groupID;
  for (int depth = 0; id != 0 && depth < MaxGroupDepth; ++depth) {
    const auto it = tree.constFind(id);
    if (it == tree.constEnd())
      break;
    if (it->right != 0)
      return it->right;
    id = it->parent;
  }
  return rootRight(c);
}

// The arguments are positions in p, which differ between the procedures; the three additional
// values must follow each other from a1 on.
RightContext rightContext(const QVariantList& p, int kind, int op, int role, int a1)
{
  return {p.value(kind).toInt(), p.value(op).toInt(), p.value(role).toInt(),
          p.value(a1).toInt(),   p.value(a1 + 1).toInt(), p.value(a1 + 2).toInt()};
}

// Names must be unique only among the groups under one parent. exceptID leaves out the group being
// edited or moved, which would otherwise clash with itself; callers adding a group pass 0.
bool siblingNameTaken(const QSqlDatabase& db, const GroupTables& t, int parentID, const QString& name, int exceptID)
{
  return !firstValue(RunSql(db,
                            QStringLiteral("SELECT g.ID FROM %1 g JOIN %2 s ON s.%3 = g.ID WHERE s.%4 = ? "
                                           "AND g.NormName = ? AND g.ID <> ?")
                                .arg(t.group, t.tree, t.child, t.parent),
                            {parentID, normName(name), exceptID}))
              .isNull();
}

// Returns 0 for a group at the top level and also for one that isn't in the tree.
int parentOf(const QSqlDatabase& db, const GroupTables& t, int groupID)
{
  return firstValue(RunSql(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(t.parent, t.tree, t.child),
                           {groupID}))
      .toInt();
}

// Stores empty info as NULL, so the column doesn't hold two forms of "nothing".
QVariant nullWhenEmpty(const QVariant& v) { return v.isNull() || v.toString().isEmpty() ? QVariant() : v; }

int insertGroup(const QSqlDatabase& db, const GroupTables& t, const QString& name, const QVariant& info, int parentID,
                int visibleRight)
{
  // The group's row goes first: the tree row refers to it and needs the ID generated for it.
  QSqlQuery q = RunSql(db, QStringLiteral("INSERT INTO %1 (Name, NormName, Info) VALUES (?, ?, ?)").arg(t.group),
                       {name, normName(name), nullWhenEmpty(info)});
  const int id = q.lastInsertId().toInt();
  RunSql(db, QStringLiteral("INSERT INTO %1 (%2, %3, VisibleRight) VALUES (?, ?, ?)").arg(t.tree, t.child, t.parent),
         {id, parentID, visibleRight});
  return id;
}

// The procedures.

QVariantList nodeRightEdit(const QSqlDatabase& db, const QVariantList& p)
{
  const GroupTables t = groupTables(p.value(0).toString(), p.value(1).toString());
  // The additional values start at 7 here, because position 6 belongs to the output.
  const int right = effectiveRight(readTree(db, t), p.value(2).toInt(), rightContext(p, 3, 4, 5, 7));
  // The return value in front shifts the parameters by one, so out[7] is parameter 6, the right
  // found. The list is padded to 11 entries, the return value and ten parameters, so the index
  // exists even when the caller passed fewer.
  QVariantList out{0};
  out += p;
  while (out.size() < 11)
    out << QVariant();
  out[7] = right;
  return out;
}

// Takes a comma-separated list of groups and returns the first one, among them and their
// sub-groups, whose right is 2 or more, or 0 when there is none. The return value is thus a
// group's ID and not a status. For "3,8" the whole subtree of 3 is checked before 8. Empty parts
// are skipped, while a part that isn't a number raises an error.
QVariantList nodeRightEditWithChildren(const QSqlDatabase& db, const QVariantList& p)
{
  const GroupTables t = groupTables(p.value(0).toString(), p.value(1).toString());
  const QHash<int, TreeRow> tree = readTree(db, t);
  const RightContext c = rightContext(p, 3, 4, 5, 6);
  int refused = 0;
  for (const QString& part : p.value(2).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int id = part.trimmed().toInt(&ok);
    if (!ok)
      throw EQorException(QStringLiteral("Невалиден номер на група \"%1\"!").arg(part));
    for (int group : subtree(db, t, id))
      if (effectiveRight(tree, group, c) >= 2) {
        refused = group;
        break;
      }
    if (refused != 0)
      break;
  }
  return QVariantList{refused} + p;
}

QVariantList checkCount(const QSqlDatabase& db, const QVariantList& p)
{
  const GroupTables t = groupTables(p.value(0).toString(), p.value(1).toString());
  const int taken = p.value(2).toInt();
  const int target = p.value(3).toInt();
  const QList<int> below = subtree(db, t, taken);
  // subtree puts the taken group first, and it is skipped here, so only real sub-groups count. As
  // each ID occurs once, the result is 1 when the target lies below the taken group and 0
  // otherwise, also when the two are the same.
  const int count = int(std::count(below.begin() + (below.isEmpty() ? 0 : 1), below.end(), target));
  return {0, p.value(0), p.value(1), taken, target, count};
}

QVariantList checkForDetails(const QSqlDatabase& db, const QVariantList& p)
{
  const GroupTables t = groupTables(p.value(0).toString(), p.value(1).toString());
  const QString nom = QuotedNomTableName(db, p.value(2).toString());
  // Counts only the elements directly in the group, not those of its sub-groups.
  const int count = firstValue(RunSql(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                              .arg(nom, QuoteSqlIdentifier(db, t.child)),
                                      {p.value(3).toInt()}))
                        .toInt();
  return {0, p.value(0), p.value(1), p.value(2), p.value(3), count};
}

QVariantList appendNode(const QSqlDatabase& db, const QVariantList& p)
{
  const GroupTables t = groupTables(p.value(0).toString(), p.value(1).toString());
  const QString name = p.value(2).toString();
  const int parent = p.value(3).toInt();
  // Return value 2 means the name is already used under this parent; the new ID is then 0.
  if (siblingNameTaken(db, t, parent, name, 0))
    return {2, p.value(0), p.value(1), name, parent, 0, p.value(5)};
  // Right 0 makes the new group inherit the right of the groups above it.
  const int id = insertGroup(db, t, name, p.value(5), parent, 0);
  return {0, p.value(0), p.value(1), name, parent, id, p.value(5)};
}

QVariantList editNode(const QSqlDatabase& db, const QVariantList& p)
{
  const GroupTables t = groupTables(p.value(0).toString(), QString());
  const QString name = p.value(1).toString();
  const int group = p.value(2).toInt();
  // The group itself is excepted, so saving it with an unchanged name, or with only its letter
  // case changed, passes.
  if (siblingNameTaken(db, t, parentOf(db, t, group), name, group))
    return QVariantList{2} + p;
  RunSql(db, QStringLiteral("UPDATE %1 SET Name = ?, NormName = ?, Info = ? WHERE ID = ?").arg(t.group),
         {name, normName(name), nullWhenEmpty(p.value(3)), group});
  return QVariantList{0} + p;
}

// Deletes the rows whose column holds the ID. On PostgreSQL the statement
// runs unprepared (the ID is a number read from the database): a refused
// delete aborts the caller's transaction, and a prepared statement could not
// be freed then.
void deleteRows(const QSqlDatabase& db, const QString& table, const QString& column, int id)
{
  // The table and column names must already be checked or quoted by the caller, as both go into
  // the statement unchanged.
  if (IsPostgres(db))
    RunSql(db, QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(table, column).arg(id));
  else
    RunSql(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, column), {id});
}

QVariantList deleteNode(const QSqlDatabase& db, const QVariantList& p)
{
  const GroupTables t = groupTables(p.value(0).toString(), p.value(1).toString());
  // The nomenclature comes without its "N_" prefix here, while checkForDetails and copyNode expect
  // the full table name.
  const QString nom = QuotedNomTableName(db, QStringLiteral("N_") + p.value(2).toString());
  const QString nomGroup = QuoteSqlIdentifier(db, t.child);
  QList<int> groups = subtree(db, t, p.value(3).toInt());
  // One statement per row, so that a refusing reference names its table.
  for (int group : groups) {
    QList<int> elements;
    {
      // The inner block ends the SELECT before the deletes on the same table begin.
      QSqlQuery q = RunSql(db, QStringLiteral("SELECT \"ID\" FROM %1 WHERE %2 = ?").arg(nom, nomGroup), {group});
      while (q.next())
        elements << q.value(0).toInt();
    }
    for (int element : elements)
      deleteRows(db, nom, QStringLiteral("\"ID\""), element);
  }
  // The elements are gone by now, so nothing in this nomenclature refers to the groups any more.
  // Reversing removes sub-groups before their parents: for group 3 with sub-group 5 the list 3, 5
  // becomes 5, 3. Within a group the tree row goes first, because it references the group's row.
  std::reverse(groups.begin(), groups.end());
  for (int group : groups) {
    deleteRows(db, t.tree, t.child, group);
    deleteRows(db, t.group, QStringLiteral("ID"), group);
  }
  return QVariantList{0} + p;
}

QVariantList copyNode(const QSqlDatabase& db, const QVariantList& p)
{
  const GroupTables t = groupTables(p.value(0).toString(), p.value(1).toString());
  const QString nom = QuotedNomTableName(db, p.value(2).toString());
  const QString nomGroup = QuoteSqlIdentifier(db, t.child);
  const int taken = p.value(4).toInt();
  const int target = p.value(5).toInt();
  // The subtree and the rows of its groups as they stand before the copy.
  struct Source {
    int id, parent, right;
    QVariant name, info;
  };
  // Everything is read before the first insert, so copying a group into its own subtree doesn't
  // pick up the new copies.
  std::vector<Source> sources;
  for (int id : subtree(db, t, taken)) {
    QSqlQuery q = RunSql(db,
                         QStringLiteral("SELECT g.Name, g.Info, s.%1, s.VisibleRight FROM %2 g JOIN %3 s ON s.%4 = g.ID "
                                        "WHERE g.ID = ?")
                             .arg(t.parent, t.group, t.tree, t.child),
                         {id});
    if (q.next())
      sources.push_back({id, q.value(2).toInt(), q.value(3).toInt(), q.value(0), q.value(1)});
  }
  // Return value 1 means there was no group to copy; 2 below means its name is already used under
  // the target.
  if (sources.empty())
    return QVariantList{1} + p;
  if (siblingNameTaken(db, t, target, sources.front().name.toString(), 0))
    return QVariantList{2} + p;
  QStringList columns;
  // A query without rows still describes its columns, so the copy takes along whatever columns the
  // table has. ID is left out to be generated anew, and the group column because it gets the new
  // group.
  const QSqlRecord record = RunSql(db, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(nom)).record();
  for (int i = 0; i < record.count(); ++i) {
    const QString c = record.fieldName(i);
    if (c.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0 && c.compare(t.child, Qt::CaseInsensitive) != 0)
      columns << QuoteSqlIdentifier(db, c);
  }
  // Maps each old group to its copy. Parents come before their sub-groups, so a parent's copy is
  // already known when it is looked up. Copying 3 with sub-group 5 under 9 might create 20 under 9
  // and then 21 under 20.
  QHash<int, int> copies;
  for (const Source& s : sources) {
    const int parent = s.id == taken ? target : copies.value(s.parent);
    copies.insert(s.id, insertGroup(db, t, s.name.toString(), s.info, parent, s.right));
  }
  const QString list = columns.join(QStringLiteral(", "));
  const QString sep = columns.isEmpty() ? QString() : QStringLiteral(", ");
  // Copies the elements group by group, the constant in the SELECT being the new group and the
  // condition the old one. The separator is empty when there are no other columns, which would
  // otherwise leave a stray comma.
  for (const Source& s : sources)
    RunSql(db,
           QStringLiteral("INSERT INTO %1 (%2%3%4) SELECT %2%3? FROM %1 WHERE %4 = ? ORDER BY \"ID\"")
               .arg(nom, list, sep, nomGroup),
           {copies.value(s.id), s.id});
  return QVariantList{0} + p;
}

QVariantList moveNode(const QSqlDatabase& db, const QVariantList& p)
{
  const GroupTables t = groupTables(p.value(0).toString(), p.value(1).toString());
  const int taken = p.value(2).toInt();
  const int target = p.value(3).toInt();
  // Hanging a group below itself would cut the branch off from the root and form a loop. subtree
  // includes the group itself, so this also refuses a target equal to it.
  if (subtree(db, t, taken).contains(target))
    throw EQorException(QStringLiteral("Група не може да се премести в себе си или в своя подгрупа!"));
  RunSql(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(t.tree, t.parent, t.child), {target, taken});
  const QVariant name = firstValue(RunSql(db, QStringLiteral("SELECT Name FROM %1 WHERE ID = ?").arg(t.group), {taken}));
  if (siblingNameTaken(db, t, target, name.toString(), taken)) {
    // A name clash is reported in the form of a failed check constraint, so it reaches the caller
    // as a database error. The UPDATE has already run by then, and undoing it is left to the
    // caller's transaction.
    TDbError e;
    e.message = QStringLiteral("CHECK constraint failed: UniqueGroupName");
    SetPendingDbError(db, e);
    throw EQorSqlError(e);
  }
  return QVariantList{0} + p;
}

QVariantList groupByNomID(const QSqlDatabase& db, const QVariantList& p)
{
  const GroupTables t = groupTables(p.value(0).toString(), QString());
  const QString nom = QuotedNomTableName(db, p.value(1).toString());
  // The result is 0 when the element doesn't exist as well as when it has no group.
  const int group = firstValue(RunSql(db, QStringLiteral("SELECT %1 FROM %2 WHERE \"ID\" = ?")
                                              .arg(QuoteSqlIdentifier(db, t.child), nom),
                                      {p.value(2).toInt()}))
                        .toInt();
  return {0, p.value(0), p.value(1), p.value(2), group};
}

TRowsProcedureQuery loadTree(const QSqlDatabase&, const QVariantList& p)
{
  const GroupTables t = groupTables(p.value(0).toString(), p.value(1).toString());
  // Without a positive filter the whole tree is returned. SubGroups tells whether a group has
  // children, without their being loaded.
  const int filterID = p.value(5).toInt();
  if (filterID <= 0)
    return {QStringLiteral("SELECT s.%1 AS %1, s.%2 AS %2, g.Name AS Name, s.VisibleRight AS VisibleRight, "
                           "CASE WHEN EXISTS (SELECT 1 FROM %3 c WHERE c.%2 = s.%1) THEN 1 ELSE 0 END AS SubGroups "
                           "FROM %3 s JOIN %4 g ON g.ID = s.%1 ORDER BY g.Name, s.%1")
                .arg(t.child, t.parent, t.tree, t.group),
            {}};
  // Shown holds the filter's groups and all groups below them; UNION drops duplicates, which also
  // ends the recursion on a loop. A group whose parent isn't shown gets parent 0 and so appears at
  // the top: with a filter on 5 alone, whose parent is 3, group 5 is returned with parent 0 and
  // its sub-groups keep 5 as theirs.
  return {QStringLiteral("WITH RECURSIVE Shown (GroupID) AS (SELECT GroupID FROM Zorv_GF_FilterGroups "
                         "WHERE ID__Zorv_GF_Filters = ? UNION SELECT c.%1 FROM %3 c JOIN Shown ON c.%2 = Shown.GroupID) "
                         "SELECT s.%1 AS %1, CASE WHEN p.GroupID IS NULL THEN 0 ELSE s.%2 END AS %2, g.Name AS Name, "
                         "s.VisibleRight AS VisibleRight, CASE WHEN EXISTS (SELECT 1 FROM %3 c JOIN Shown sc ON "
                         "sc.GroupID = c.%1 WHERE c.%2 = s.%1) THEN 1 ELSE 0 END AS SubGroups "
                         "FROM Shown JOIN %3 s ON s.%1 = Shown.GroupID JOIN %4 g ON g.ID = s.%1 "
                         "LEFT JOIN Shown p ON p.GroupID = s.%2 ORDER BY g.Name, s.%1")
              .arg(t.child, t.parent, t.tree, t.group),
          {filterID}};
}

TRowsProcedureQuery selFieldSettings(const QSqlDatabase&, const QVariantList& p)
{
  QString sql = QStringLiteral("SELECT ID, NomKind, NomID, NodeID, Settings FROM \"Zorv_FieldSettings\" "
                               "WHERE NomKind = ? AND NomID = ?");
  QVariantList values{p.value(0).toInt(), p.value(1).toInt()};
  // A null or missing node selects the settings of all nodes; 0 is a value of its own and selects
  // only the rows with NodeID 0.
  if (!p.value(2).isNull()) {
    sql += QStringLiteral(" AND NodeID = ?");
    values << p.value(2).toInt();
  }
  return {sql + QStringLiteral(" ORDER BY ID"), values};
}

bool registerAll()
{
  RegisterHostTablesCreator(QStringLiteral("GroupTree"), &CreateDriftTreeHostTables);
  const std::pair<const char*, TStoredProcedure> procedures[] = {
      {"GroupNodeRightEdit", &nodeRightEdit},
      {"GroupNodeRightEditWithChildren", &nodeRightEditWithChildren},
      {"GroupCheckCount", &checkCount},
      {"GroupCheckForDetails", &checkForDetails},
      {"GroupEditNode", &editNode},
      {"GroupDeleteNode", &deleteNode},
      {"GroupMoveNode", &moveNode},
      {"GroupGetGroupByNomID", &groupByNomID},
  };
  for (const auto& [name, procedure] : procedures)
    RegisterStoredProcedure(QLatin1String(name), procedure);
  // The two that add groups: a call run again after a reconnection adds
  // nothing more.
  RegisterKeyedStoredProcedure(QStringLiteral("GroupAppendNode"), 6, DoneOnceByCallKey(6, &appendNode));
  RegisterKeyedStoredProcedure(QStringLiteral("GroupCopyNode"), 6, DoneOnceByCallKey(6, &copyNode));
  RegisterRowsProcedure(QStringLiteral("GroupLoadTree"), &loadTree);
  RegisterRowsProcedure(QStringLiteral("ZorvSelFieldSettings"), &selFieldSettings);
  RegisterRowsProcedure(QStringLiteral("ZorvGetUserNomStrFields"), [](const QSqlDatabase&, const QVariantList& p) {
    return TRowsProcedureQuery{
        QStringLiteral("SELECT ID, Name FROM Zorv_UserNomStrFields WHERE NomKind = ? AND NomID = ? ORDER BY ID"),
        {p.value(0).toInt(), p.value(1).toInt()}};
  });
  return true;
}

// The procedures and the table creator are there as soon as the library is loaded.
const bool registered = registerAll();

} // namespace Internal::DriftTreeHostLayerImpl

void CreateDriftTreeHostTables(const QSqlDatabase& db)
{
  const QString id = HostIdColumn(db);
  // The two tables with a plain INTEGER PRIMARY KEY get no generated ID on PostgreSQL, so their
  // rows need explicit ones there. "Zorv_FieldSettings" is quoted to keep its letter case, as a
  // data set writes back to it by that name.
  const QStringList ddl = {
      QStringLiteral("CREATE TABLE IF NOT EXISTS N_AutoNom (ID INTEGER PRIMARY KEY, Name VARCHAR(255))"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS Zorv_GF_Filters (%1, Name VARCHAR(50), NomKind INTEGER, NomID INTEGER)")
          .arg(id),
      QStringLiteral("CREATE TABLE IF NOT EXISTS Zorv_GF_FilterGroups (ID__Zorv_GF_Filters INTEGER NOT NULL, "
                     "GroupID INTEGER NOT NULL, PRIMARY KEY (ID__Zorv_GF_Filters, GroupID))"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"Zorv_FieldSettings\" (%1, NomKind INTEGER NOT NULL, NomID INTEGER NOT NULL, "
                     "NodeID INTEGER NOT NULL, Settings TEXT)")
          .arg(id),
      QStringLiteral("CREATE TABLE IF NOT EXISTS Zorv_UserNomStrFields (ID INTEGER PRIMARY KEY, NomKind INTEGER NOT NULL, "
                     "NomID INTEGER NOT NULL, Name VARCHAR(255))"),
  };
  for (const QString& sql : ddl)
    RunHostSchemaStep(db, sql);
}

// The group table must exist before the tree table, which references it. With the child column as
// primary key a group has exactly one place in the tree. The index serves the searches by parent,
// such as the recursive walks down.
void CreateGroupTables(const QSqlDatabase& db, const QString& groupKey)
{
  const auto t = Internal::DriftTreeHostLayerImpl::groupTables(QStringLiteral("N_") + groupKey,
                                                               QStringLiteral("T_") + groupKey);
  const QString id = HostIdColumn(db);
  RunHostSchemaStep(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2, Name VARCHAR(50) NOT NULL, NormName VARCHAR(50) NOT NULL, "
                            "Info TEXT)")
                 .arg(t.group, id));
  RunHostSchemaStep(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 INTEGER PRIMARY KEY REFERENCES %3 (ID), "
                            "%4 INTEGER NOT NULL DEFAULT 0, VisibleRight INTEGER NOT NULL DEFAULT 0)")
                 .arg(t.tree, t.child, t.group, t.parent));
  RunHostSchemaStep(db, QStringLiteral("CREATE INDEX IF NOT EXISTS %1_P ON %1 (%2)").arg(t.tree, t.parent));
}

void CreateNomGroupTables(const QSqlDatabase& db, const QString& groupKey, const QString& nomKey)
{
  // The groups come first, since the element table's column references them. That column is
  // quoted, so PostgreSQL keeps its letter case, and the procedures quote it too when they address
  // the element table; the tree's own columns are unquoted throughout.
  CreateGroupTables(db, groupKey);
  const QString group = CheckedNomTableName(QStringLiteral("N_") + groupKey);
  CreateNomElementTable(db, QStringLiteral("N_") + nomKey,
                        {QStringLiteral("\"Shif\" VARCHAR(50)"), QStringLiteral("\"Shif2\" VARCHAR(50)"),
                         QStringLiteral("%1 INTEGER REFERENCES %2 (ID)")
                             .arg(QuoteSqlIdentifier(db, QStringLiteral("ID__") + group), group)});
}

// The data set is returned unopened. A null nodeID asks for the settings of all nodes, and changed
// rows are written back by the ID that the procedure selects.
std::unique_ptr<TQorStoredProcDataSet> NewFieldSettingsDataSet(const QSqlDatabase& db, int nomKind, int nomID,
                                                               const QVariant& nodeID)
{
  auto ds = std::make_unique<TQorStoredProcDataSet>(db);
  ds->procedureName = QStringLiteral("ZorvSelFieldSettings");
  AddParameter(ds->parameters, QStringLiteral("@NomKind"), QMetaType::Int, nomKind, TParameterDirection::Input, 0);
  AddParameter(ds->parameters, QStringLiteral("@NomID"), QMetaType::Int, nomID, TParameterDirection::Input, 0);
  AddParameter(ds->parameters, QStringLiteral("@NodeID"), QMetaType::Int, nodeID, TParameterDirection::Input, 0);
  ds->updateTable = QStringLiteral("Zorv_FieldSettings");
  ds->keyFields = QStringLiteral("ID");
  return ds;
}
