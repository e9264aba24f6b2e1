/*
 * Provides the host database side of the nomenclatures: table creation, and the stored procedures
 * written as C++ functions over SQL. registerAll puts small adapters under the procedure names;
 * they read the arguments by position and return a list in which the result has a fixed place that
 * callers ask for by index. The functions behind them take the connection as a parameter and can
 * also be called directly. Table names cannot be bound as SQL values, so names built into
 * statements at run time pass through CheckedNomTableName first.
 */
#include "NomHostLayer.h"

#include "GlobalDBU.h"
#include "HostLayerU.h"
#include "QorException.h"
#include "SqlDataSet.h"
#include "SqlErrors.h"

#include <QSqlQuery>
#include <QStringList>

namespace Internal::NomHostLayerImpl {

// Deeper than any group tree; stops a tree whose parents form a loop.
constexpr int MaxGroupDepth = 256;

// No row and a stored NULL both come out as a null QVariant, so callers cannot tell them apart.
QVariant firstValue(QSqlQuery q) { return q.next() ? q.value(0) : QVariant(); }

QVariantList calcElement(int kind, const QSqlDatabase& db, const QVariantList& p)
{
  // The name has to stay first, because GetElementName reads position 0. A missing argument
  // becomes 0, since value() gives an empty QVariant past the end of the list.
  return {NomCalcElementName(db, kind, p.value(0).toInt(), p.value(1).toInt()), p.value(0), p.value(1)};
}

// The return value exists only to initialise the constant below, which makes the registration run
// during static initialization.
bool registerAll()
{
  RegisterHostTablesCreator(QStringLiteral("Nomenclatures"), &CreateNomenclatureHostTables);
  RegisterStoredProcedure(QStringLiteral("SPlanSNCalcElement"),
                          [](const QSqlDatabase& db, const QVariantList& p) { return calcElement(0, db, p); });
  RegisterStoredProcedure(QStringLiteral("StructUNCalcElement"),
                          [](const QSqlDatabase& db, const QVariantList& p) { return calcElement(1, db, p); });
  RegisterStoredProcedure(QStringLiteral("StructUSCalcElement"),
                          [](const QSqlDatabase& db, const QVariantList& p) { return calcElement(2, db, p); });
  RegisterStoredProcedure(QStringLiteral("ZorvGetStandartNomName"), [](const QSqlDatabase& db, const QVariantList& p) {
    return QVariantList{ZorvGetStandartNomName(db, p.value(0).toInt()), p.value(0)};
  });
  RegisterStoredProcedure(QStringLiteral("DocKindHaveModelRight"), [](const QSqlDatabase& db, const QVariantList& p) {
    // The answer is at position 3, after a leading 0 and the two arguments.
    return QVariantList{0, p.value(0), p.value(1), DocKindHaveModelRight(db, p.value(0).toInt(), p.value(1).toInt())};
  });
  RegisterStoredProcedure(QStringLiteral("GroupGetFullGroupName2"), [](const QSqlDatabase& db, const QVariantList& p) {
    // The leading 0 and the three arguments fill positions 0 to 3, which puts the name at position
    // 4, where GetFullGroupName reads it.
    return QVariantList{0, p.value(0), p.value(1), p.value(2),
                        GroupGetFullGroupName2(db, p.value(0).toString(), p.value(1).toString(), p.value(2).toInt())};
  });
  return true;
}

// The procedures and the table creator are there as soon as the library is loaded.
const bool registered = registerAll();

} // namespace Internal::NomHostLayerImpl

// Can be run again on an existing database: the tables are created only if absent, and the row for
// number 263 is looked up before it is inserted.
void CreateNomenclatureHostTables(const QSqlDatabase& db)
{
  const QString id = HostIdColumn(db);
  const QStringList ddl = {
      QStringLiteral("CREATE TABLE IF NOT EXISTS N_StandartNom (ID INTEGER PRIMARY KEY, Name VARCHAR(255), "
                     "TableName VARCHAR(128))"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS Zorv_DocKindModelRights (DocKindID INTEGER NOT NULL, "
                     "OperatorID INTEGER NOT NULL, PRIMARY KEY (DocKindID, OperatorID))"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS Zorv_CheckConstraints (%1, Name VARCHAR(255), Description TEXT, "
                     "NomKind INTEGER NOT NULL, NomID INTEGER NOT NULL)")
          .arg(id),
  };
  for (const QString& sql : ddl)
    RunHostSchemaStep(db, sql);
  CreateNomElementTable(db, QStringLiteral("N_CommonFiles"));
  // An existing row with this ID is kept as it is, even when its name or table differs. Without
  // the check a second run would break the primary key.
  if (Internal::NomHostLayerImpl::firstValue(RunSql(db, QStringLiteral("SELECT ID FROM N_StandartNom WHERE ID = ?"), {263}))
          .isNull())
    RunSql(db, QStringLiteral("INSERT INTO N_StandartNom (ID, Name, TableName) VALUES (?, ?, ?)"),
           {263, QStringLiteral("Файлове"), QStringLiteral("N_CommonFiles")});
}

// Returns the name unchanged or throws, so it can be used inside an expression. A name with "#" is
// refused as well.
QString CheckedNomTableName(const QString& name)
{
  if (!IsPlainIdentifier(name) || name.contains(QLatin1Char('#')))
    throw EQorException(QStringLiteral("Невалидно име на таблица \"%1\"!").arg(name));
  return name;
}

QString QuotedNomTableName(const QSqlDatabase& db, const QString& name)
{
  return QuoteSqlIdentifier(db, CheckedNomTableName(name));
}

void CreateNomElementTable(const QSqlDatabase& db, const QString& name, const QStringList& furtherColumns)
{
  // The further columns go into the statement as ready SQL definitions; unlike the table name they
  // are neither checked nor quoted here.
  const QStringList columns = QStringList{HostQuotedIdColumn(db), QStringLiteral("\"Name\" VARCHAR(255)")} + furtherColumns;
  RunHostSchemaStep(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                 .arg(QuotedNomTableName(db, name), columns.join(QStringLiteral(", "))));
}

// Kind 0 is looked up, while the other two are built from the number: kind 1 with 12 gives
// "N_UserNom12". That the table exists is not checked. An unknown standard number or another kind
// gives an empty string.
QString NomElementTableName(const QSqlDatabase& db, int kind, int number)
{
  switch (kind) {
  case 0:
    return Internal::NomHostLayerImpl::firstValue(
               RunSql(db, QStringLiteral("SELECT TableName FROM N_StandartNom WHERE ID = ?"), {number}))
        .toString()
        .trimmed();
  case 1:
    return QStringLiteral("N_UserNom") + QString::number(number);
  case 2:
    return QStringLiteral("N_UserStr") + QString::number(number);
  default:
    return QString();
  }
}

QVariant NomCalcElementName(const QSqlDatabase& db, int kind, int number, int elementID)
{
  const QString table = NomElementTableName(db, kind, number);
  // An empty name would make the check in QuotedNomTableName throw, so an unknown nomenclature
  // ends here with Null, which GetElementName turns into an empty string.
  if (table.isEmpty())
    return QVariant();
  return Internal::NomHostLayerImpl::firstValue(
      RunSql(db, QStringLiteral("SELECT \"Name\" FROM %1 WHERE \"ID\" = ?").arg(QuotedNomTableName(db, table)),
             {elementID}));
}

QVariant ZorvGetStandartNomName(const QSqlDatabase& db, int number)
{
  return Internal::NomHostLayerImpl::firstValue(
      RunSql(db, QStringLiteral("SELECT Name FROM N_StandartNom WHERE ID = ?"), {number}));
}

QVariant GroupGetFullGroupName2(const QSqlDatabase& db, const QString& groupTable, const QString& treeTable,
                                int groupID)
{
  const QString groups = CheckedNomTableName(groupTable);
  const QString tree = CheckedNomTableName(treeTable);
  // The column names of the tree table follow from the group table: "Groups" gives "ID__Groups"
  // for the child and "ID__Groups__P" for the parent. The built names are checked too.
  const QString child = CheckedNomTableName(QStringLiteral("ID__") + groups);
  const QString parent = CheckedNomTableName(child + QStringLiteral("__P"));
  // Starts with the group at depth 0 and climbs one parent per step; a parent of NULL or 0 ends
  // the climb. Sorting by depth downwards puts the root first: if 7 lies under 3 and 3 under 1,
  // the depths are 0, 1 and 2 and the names come in the order 1, 3, 7. The bound values follow the
  // order of the question marks, first the group, then the depth limit.
  QSqlQuery q = RunSql(
      db,
      QStringLiteral("WITH RECURSIVE GroupPath (GroupID, Depth) AS ("
                     "SELECT CAST(? AS INTEGER), 0 "
                     "UNION ALL SELECT t.%3, GroupPath.Depth + 1 FROM GroupPath JOIN %2 t ON t.%4 = GroupPath.GroupID "
                     "WHERE t.%3 IS NOT NULL AND t.%3 <> 0 AND GroupPath.Depth < ?) "
                     "SELECT g.Name FROM GroupPath JOIN %1 g ON g.ID = GroupPath.GroupID ORDER BY GroupPath.Depth DESC")
          .arg(groups, tree, parent, child),
      {groupID, Internal::NomHostLayerImpl::MaxGroupDepth});
  QStringList names;
  while (q.next())
    names << q.value(0).toString();
  // The path holds at least the starting ID, but the join drops IDs that have no row in the group
  // table. An unknown group without known parents therefore gives Null and not an empty name.
  if (names.isEmpty())
    return QVariant();
  return names.join(QStringLiteral(" / "));
}

// The row itself is the right: the query selects the constant 1, so a null value can only mean
// that no row matches.
bool DocKindHaveModelRight(const QSqlDatabase& db, int docKind, int operatorID)
{
  return !Internal::NomHostLayerImpl::firstValue(
              RunSql(db, QStringLiteral("SELECT 1 FROM Zorv_DocKindModelRights WHERE DocKindID = ? AND OperatorID = ?"),
                     {docKind, operatorID}))
              .isNull();
}
