/*
 * Builds the SQL behind the pane of a user structure: its rows with group rights and reference
 * names, the groups to choose from and the elements of a nomenclature. Procedures common to all
 * structures are registered during static initialisation, while the rows procedure of one
 * structure is registered by its number. Row procedures return the SQL text with its values apart,
 * in the order of the question marks. Creating a table reads the field descriptions, so these must
 * be in D_US_Desc beforehand.
 */
#include "DriftJoinStrHostLayer.h"

#include "DriftTreeHostLayer.h"
#include "GlobalDBU.h"
#include "HostLayerU.h"
#include "NomHostLayer.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <vector>

namespace Internal::DriftJoinStrHostLayerImpl {

struct Column {
  int id, type, length, nomenklatura;
};

// The ID order fixes both the order of the table's columns and that of the selected "P" columns. A
// NULL in any of the numbers arrives as 0.
std::vector<Column> columnsOf(const QSqlDatabase& db, int structID)
{
  std::vector<Column> out;
  QSqlQuery q = RunSql(db,
                       QStringLiteral("SELECT \"ID\", \"Type\", \"Length\", \"Nomenklatura\" FROM \"D_US_Desc\" "
                                      "WHERE \"ID__N_UserStr\" = ? ORDER BY \"ID\""),
                       {structID});
  while (q.next())
    out.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()});
  return out;
}

// References (4, 5 and 9) fall to the default and are stored as the integer ID of the element. The
// length counts only for type 2, where zero or less gives VARCHAR(255).
QString sqlType(const QSqlDatabase& db, const Column& c)
{
  const bool pg = IsPostgres(db);
  switch (c.type) {
  case 1:
    return pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
  case 2:
    return QStringLiteral("VARCHAR(%1)").arg(c.length > 0 ? c.length : 255);
  case 3:
    return pg ? QStringLiteral("TIMESTAMP") : QStringLiteral("TEXT");
  case 6:
  case 7:
    return QStringLiteral("TEXT");
  case 8:
    return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
  case 10:
    return pg ? QStringLiteral("BOOLEAN") : QStringLiteral("INTEGER");
  default:
    return QStringLiteral("INTEGER");
  }
}

bool isReference(int type)
{
  return type == 4 || type == 5 || type == 9;
}

// The right of every group of the structure, by the group procedure.
QList<QPair<int, int>> groupRights(const QSqlDatabase& db, const QString& groupTable, const QString& treeTable,
                                   int rightsKind, int operatorID, int addRole)
{
  QList<QPair<int, int>> rights;
  QSqlQuery q = RunSql(db, QStringLiteral("SELECT ID FROM %1 ORDER BY ID").arg(CheckedNomTableName(groupTable)));
  // The IDs are collected first, so that no procedure is called while q is still being stepped
  // through.
  QList<int> ids;
  while (q.next())
    ids << q.value(0).toInt();
  for (int id : ids) {
    const QVariantList out =
        ExecuteStoredProcedureAll(db, QStringLiteral("GroupNodeRightEdit"),
                                  {groupTable, treeTable, id, rightsKind, operatorID, addRole, 0, 0, 0, 0});
    // The right is element 7 of the returned values; a shorter result counts as right 0.
    rights.append({id, out.value(7).toInt()});
  }
  return rights;
}

// Text and bound values grow side by side: the rights stand in the select list, so their values
// must come before the one of the WHERE clause. For structure 7 the table is "N_UserStr7" and the
// group column "ID__N_GroupUS7".
TRowsProcedureQuery selUserStr(int structID, const QSqlDatabase& db, const QVariantList& p)
{
  const QString n = QString::number(structID);
  const QString groupColumn = QStringLiteral("ID__N_GroupUS") + n;
  const QString table = QStringLiteral("\"N_UserStr%1\"").arg(n);
  QVariantList values;
  QStringList select{QStringLiteral("s.\"ID\" AS \"ID\"")};
  QString from = table + QStringLiteral(" s");
  // The table itself tells whether the structure has groups. Its name is escaped to keep the
  // capitals, as PostgreSQL folds unquoted names to lower case.
  const QSqlRecord record =
      db.record(db.driver()->escapeIdentifier(QStringLiteral("N_UserStr") + n, QSqlDriver::TableName));
  const bool groups = record.contains(groupColumn);
  if (groups) {
    const QString groupTable = QStringLiteral("N_GroupUS") + n;
    // The rights are worked out beforehand and written as a CASE. Groups 3 and 8 with rights 0 and
    // 2 give two WHEN branches and the values 3, 0, 8, 2; a row without a group falls to ELSE 0.
    QString rightCase = QStringLiteral("CASE");
    for (const auto& [id, right] :
         groupRights(db, groupTable, QStringLiteral("T_GroupUS") + n, p.value(2).toInt(), p.value(3).toInt(), 0)) {
      rightCase += QStringLiteral(" WHEN s.\"%1\" = ? THEN CAST(? AS INTEGER)").arg(groupColumn);
      values << id << right;
    }
    select << rightCase + QStringLiteral(" ELSE 0 END AS \"RightEdit\"")
           << QStringLiteral("s.\"%1\" AS \"%1\"").arg(groupColumn) << QStringLiteral("g.Name AS \"GroupName\"");
    // A left join keeps the rows that have no group; their GroupName is NULL.
    from += QStringLiteral(" LEFT JOIN %1 g ON g.ID = s.\"%2\"").arg(CheckedNomTableName(groupTable), groupColumn);
  }
  for (const Column& c : columnsOf(db, structID)) {
    const QString name = QStringLiteral("P%1").arg(c.id);
    select << QStringLiteral("s.\"%1\" AS \"%1\"").arg(name);
    if (!isReference(c.type))
      continue;
    // Type 5 refers to a user nomenclature, 4 and 9 to a standard one. Without an element table
    // the name column is still delivered as a typed NULL, so the set of columns stays the same.
    const QString elements = NomElementTableName(db, c.type == 5 ? 1 : 0, c.nomenklatura);
    if (elements.isEmpty())
      select << QStringLiteral("CAST(NULL AS VARCHAR(255)) AS \"Name_%1\"").arg(name);
    else
      select << QStringLiteral("(SELECT e.\"Name\" FROM %1 e WHERE e.\"ID\" = s.\"%2\") AS \"Name_%2\"")
                    .arg(QuotedNomTableName(db, elements), name);
  }
  const int mode = p.value(0).toInt();
  QString where;
  if (mode == 3) {
    where = QStringLiteral("s.\"ID\" = ?");
  } else {
    where = QStringLiteral("s.\"P%1\" = ?").arg(p.value(4).toInt());
    // When the master column does not exist, this clause matches no row yet still uses one
    // question mark, so the text and the values keep the same count.
    if (!record.contains(QStringLiteral("P%1").arg(p.value(4).toInt())))
      where = QStringLiteral("1 = 0 AND CAST(? AS INTEGER) IS NULL");
  }
  values << p.value(1).toInt();
  return {QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY s.\"ID\"")
              .arg(select.join(QStringLiteral(", ")), from, where),
          values};
}

bool registerAll()
{
  RegisterRowsProcedure(QStringLiteral("GroupSelGroup"), [](const QSqlDatabase& db, const QVariantList& p) {
    QStringList marks;
    QVariantList ids;
    for (const auto& [id, right] : groupRights(db, p.value(0).toString(), p.value(1).toString(), p.value(3).toInt(),
                                               p.value(4).toInt(), p.value(5).toInt()))
      if (right < 2) {
        marks << QStringLiteral("?");
        ids << id;
      }
    const QString group = CheckedNomTableName(p.value(0).toString());
    // An empty IN list is not portable SQL, so with no permitted group a query with the same
    // columns and no rows is returned.
    if (marks.isEmpty())
      return TRowsProcedureQuery{QStringLiteral("SELECT ID, Name FROM %1 WHERE 1 = 0").arg(group), {}};
    return TRowsProcedureQuery{QStringLiteral("SELECT ID, Name FROM %1 WHERE ID IN (%2) ORDER BY Name")
                                   .arg(group, marks.join(QLatin1Char(','))),
                               ids};
  });
  RegisterRowsProcedure(QStringLiteral("StructUSSelNom"), [](const QSqlDatabase& db, const QVariantList& p) {
    const QString table = NomElementTableName(db, p.value(0).toInt() == 1 ? 1 : 0, p.value(1).toInt());
    if (table.isEmpty())
      return TRowsProcedureQuery{QStringLiteral("SELECT 0 AS ID, '' AS Name WHERE 1 = 0"), {}};
    return TRowsProcedureQuery{QStringLiteral("SELECT \"ID\" AS ID, \"Name\" AS Name FROM %1 ORDER BY \"Name\"")
                                   .arg(QuotedNomTableName(db, table)),
                               {}};
  });
  RegisterStoredProcedure(QStringLiteral("StructUSGetNomFieldNomGroupFilterID"),
                          [](const QSqlDatabase& db, const QVariantList& p) {
                            QSqlQuery q = RunSql(db,
                                                 QStringLiteral("SELECT \"NomGroupFilterID\" FROM \"D_US_Desc\" "
                                                                "WHERE \"ID\" = ?"),
                                                 {p.value(0).toInt()});
                            // The return value comes first; a missing description or a NULL filter
                            // gives 0.
                            return QVariantList{q.next() ? q.value(0).toInt() : 0, p.value(0)};
                          });
  return true;
}

// Initialising this constant is what runs registerAll.
const bool registered = registerAll();

} // namespace Internal::DriftJoinStrHostLayerImpl

void RegisterUserStructureProcedure(int structID)
{
  // The structure number is captured by value, because the registered function is called after
  // this one has returned.
  RegisterRowsProcedure(QStringLiteral("UserStr%1SelUserStr").arg(structID),
                        [structID](const QSqlDatabase& db, const QVariantList& p) {
                          return Internal::DriftJoinStrHostLayerImpl::selUserStr(structID, db, p);
                        });
}

void CreateUserStructureTable(const QSqlDatabase& db, int structID, bool withGroups)
{
  using namespace Internal::DriftJoinStrHostLayerImpl;
  const QString n = QString::number(structID);
  QStringList columns;
  for (const Column& c : columnsOf(db, structID))
    columns << QStringLiteral("\"P%1\" %2").arg(c.id).arg(sqlType(db, c));
  // This column is what selUserStr later looks for; a table made without it is read as a structure
  // without groups.
  if (withGroups) {
    CreateGroupTables(db, QStringLiteral("GroupUS") + n);
    columns << QStringLiteral("\"ID__N_GroupUS%1\" INTEGER").arg(n);
  }
  CreateNomElementTable(db, QStringLiteral("N_UserStr") + n, columns);
  RegisterUserStructureProcedure(structID);
}
