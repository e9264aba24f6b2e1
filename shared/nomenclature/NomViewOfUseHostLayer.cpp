/*
 * Keeps the views of use in one table per kind of nomenclature and offers the work on them as
 * procedures called by name. registerAll runs during static initialisation and registers the table
 * creator and the handlers, which read their parameters by position. The kind picks the table and
 * key column through NomViewOfUseTable, so only fixed names enter the SQL text for the view
 * tables, while values are bound. The two additional-field lookups instead read tables of the
 * other nomenclature layers, which CreateNomViewOfUseHostTables makes first.
 */
#include "NomViewOfUseHostLayer.h"

#include "GlobalDBU.h"
#include "HostLayerU.h"
#include "NomFieldsSettingsHostLayer.h"
#include "NomHostLayer.h"
#include "QorException.h"
#include "SqlErrors.h"

#include <QSqlQuery>
#include <QStringList>

namespace Internal::NomViewOfUseHostLayerImpl {

// Raises for an unknown kind, so no caller builds a statement with an empty table name; the key
// column comes back through the reference.
QString checkedTable(int kind, QString& keyColumn)
{
  QString table;
  if (!NomViewOfUseTable(kind, table, keyColumn))
    throw EQorException(QStringLiteral("Невалиден вид номенклатура %1!").arg(kind));
  return table;
}

// The columns of the element table without rows (kind 3) or its rows.
TRowsProcedureQuery selNom(const QSqlDatabase& db, const QVariantList& p)
{
  // A parameter missing from the list reads as 0. An empty table name means an unknown kind or a
  // standard nomenclature without a row, and raises below.
  const QString table = NomElementTableName(db, p.value(0).toInt(), p.value(1).toInt());
  if (table.isEmpty())
    throw EQorException(QStringLiteral("Номенклатурата не е открита!"));
  const QString from = QStringLiteral("SELECT * FROM %1").arg(QuotedNomTableName(db, table));
  // This test comes before the one for the ID, so an element ID sent with kind 3 has no effect.
  if (p.value(2).toInt() == 3)
    return {from + QStringLiteral(" WHERE 1 = 0"), {}};
  // The column is quoted because element tables are made with quoted names; PostgreSQL would fold
  // a bare ID to id and not find it.
  if (p.value(3).toInt() > 0)
    return {from + QStringLiteral(" WHERE ") + QuoteSqlIdentifier(db, QStringLiteral("ID")) + QStringLiteral(" = ?"),
            {p.value(3)}};
  return {from, {}};
}

TRowsProcedureQuery structGetFields(const QSqlDatabase& db, const QVariantList& p)
{
  // Table and column names cannot be bound, so they must pass as plain identifiers before they
  // enter the text; the key itself is bound. Since both are then quoted, PostgreSQL takes their
  // letter case exactly.
  const QString table = CheckedNomTableName(p.value(1).toString());
  const QString key = CheckedNomTableName(p.value(2).toString());
  return {QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
              .arg(QuoteSqlIdentifier(db, table), QuoteSqlIdentifier(db, key)),
          {p.value(0)}};
}

bool registerAll()
{
  RegisterHostTablesCreator(QStringLiteral("NomViewsOfUse"), &CreateNomViewOfUseHostTables);
  // A call run again after a reconnection adds no second view.
  RegisterKeyedStoredProcedure(
      QStringLiteral("ZorvAddViewOfUse"), 7, DoneOnceByCallKey(7, [](const QSqlDatabase& db, const QVariantList& p) {
        const int id = ZorvAddViewOfUse(db, p.value(0).toInt(), p.value(1).toInt(), p.value(2).toInt(),
                                        p.value(3).toString(), p.value(4).toString(), p.value(5).toString());
        // The return value 0 and the six inputs fill places 0 to 6, which puts the stored view's
        // ID at place 7, the output parameter.
        return QVariantList{0, p.value(0), p.value(1), p.value(2), p.value(3), p.value(4), p.value(5), id};
      }));
  RegisterStoredProcedure(QStringLiteral("ZorvGetViewOfUse"), [](const QSqlDatabase& db, const QVariantList& p) {
    QString key;
    const QString table = checkedTable(p.value(0).toInt(), key);
    // Both the view ID and the nomenclature must match, so a view of another nomenclature gives
    // Null outputs as if it were not there.
    QSqlQuery q = RunSql(db,
                         QStringLiteral("SELECT Name, XMLDesc, Formula FROM %1 WHERE ID = ? AND %2 = ?").arg(table, key),
                         {p.value(2).toInt(), p.value(1).toInt()});
    const bool found = q.next();
    return QVariantList{0, p.value(0), p.value(1), p.value(2), found ? q.value(0) : QVariant(),
                        found ? q.value(1) : QVariant(), found ? q.value(2) : QVariant()};
  });
  RegisterStoredProcedure(QStringLiteral("ZorvDelViewOfUse"), [](const QSqlDatabase& db, const QVariantList& p) {
    QString key;
    const QString table = checkedTable(p.value(0).toInt(), key);
    // The view ID alone selects the row; an ID that is not there deletes nothing and raises
    // nothing.
    RunSql(db, QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(table), {p.value(1).toInt()});
    return QVariantList{0, p.value(0), p.value(1)};
  });
  RegisterStoredProcedure(QStringLiteral("ZorvSNGetAddFieldName"), [](const QSqlDatabase& db, const QVariantList& p) {
    return QVariantList{ZorvSNGetAddFieldName(db, p.value(0).toInt()), p.value(0)};
  });
  RegisterRowsProcedure(QStringLiteral("ZorvSelNom"), &selNom);
  RegisterRowsProcedure(QStringLiteral("StructGetFields"), &structGetFields);
  return true;
}

// The variable exists for its initialiser: it runs the registration when the module is loaded,
// before any procedure is called by name.
const bool registered = registerAll();

} // namespace Internal::NomViewOfUseHostLayerImpl

bool NomViewOfUseTable(int nomKind, QString& table, QString& keyColumn)
{
  // An unknown kind leaves both outputs as they were, so the result must be checked before they
  // are used.
  switch (nomKind) {
  case 0:
    table = QStringLiteral("Zorv_SNViewsOfUse");
    keyColumn = QStringLiteral("ID__N_StandartNom");
    return true;
  case 1:
    table = QStringLiteral("Struct_UNViewsOfUse");
    keyColumn = QStringLiteral("ID__N_UserNom");
    return true;
  case 2:
    table = QStringLiteral("Struct_USViewsOfUse");
    keyColumn = QStringLiteral("ID__N_UserStr");
    return true;
  default:
    return false;
  }
}

void CreateNomViewOfUseHostTables(const QSqlDatabase& db)
{
  // The additional fields and the standard nomenclatures the formulas read.
  CreateNomenclatureHostTables(db);
  CreateNomFieldsSettingsHostTables(db);
  for (int kind = 0; kind <= 2; ++kind) {
    QString table, key;
    // The result needs no check, since the loop gives only the known kinds 0 to 2. The names stand
    // unquoted here and in the statements that use these tables; quoting them in one place alone
    // would break the match on PostgreSQL.
    NomViewOfUseTable(kind, table, key);
    RunHostSchemaStep(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2, %3 INTEGER NOT NULL, Name VARCHAR(255), "
                              "XMLDesc TEXT, Formula TEXT)")
                   .arg(table, HostIdColumn(db), key));
  }
}

int ZorvAddViewOfUse(const QSqlDatabase& db, int nomKind, int nomID, int viewID, const QString& name,
                     const QString& xml, const QString& formula)
{
  QString key;
  const QString table = Internal::NomViewOfUseHostLayerImpl::checkedTable(nomKind, key);
  // View ID 0 means a new view. RETURNING hands back the ID the database gave in the same
  // statement, so no second query has to look for it.
  if (viewID == 0) {
    QSqlQuery q = RunSql(
        db, QStringLiteral("INSERT INTO %1 (%2, Name, XMLDesc, Formula) VALUES (?, ?, ?, ?) RETURNING ID").arg(table, key),
        {nomID, name, xml, formula});
    if (!q.next())
      throw EQorException(QStringLiteral("Изгледът при ползване не е записан!"));
    return q.value(0).toInt();
  }
  QSqlQuery q = RunSql(db,
                       QStringLiteral("UPDATE %1 SET Name = ?, XMLDesc = ?, Formula = ? WHERE ID = ? AND %2 = ?")
                           .arg(table, key),
                       {name, xml, formula, viewID, nomID});
  // The count is of matched rows, so saving a view without changes still passes; 0 means that this
  // nomenclature has no view with the ID.
  if (q.numRowsAffected() < 1)
    throw EQorException(QStringLiteral("Изгледът при ползване не е открит!"));
  return viewID;
}

QList<TNomViewOfUseRow> NomViewsOfUse(const QSqlDatabase& db, int nomKind, int nomID)
{
  QString key;
  const QString table = Internal::NomViewOfUseHostLayerImpl::checkedTable(nomKind, key);
  QSqlQuery q = RunSql(
      db, QStringLiteral("SELECT ID, Name, XMLDesc, Formula FROM %1 WHERE %2 = ? ORDER BY ID").arg(table, key), {nomID});
  QList<TNomViewOfUseRow> rows;
  while (q.next())
    rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
  return rows;
}

// For field 12 of the table N_CommonFiles both "UFN_CommonFiles12" and "UFN_CommonFiles12Name"
// match. Two fields can build the same name: ID 2 of a table "N_A1" and ID 12 of "N_A" both give
// "UFN_A12"; the order by ID then picks field 2. The inner join leaves out a field whose standard
// nomenclature has no row.
TNomAddFieldFormulaInfo FindSNAddFieldByColumn(const QSqlDatabase& db, const QString& fieldName)
{
  // The name is a bound value; the column name is built on the server side.
  QSqlQuery q = RunSql(
      db,
      QStringLiteral("SELECT af.\"ID\", af.\"Calc\", af.\"Formula\", af.\"FieldType\", af.\"Nomenklatura\", "
                     "sn.TableName FROM \"Zorv_SNAddFields\" af JOIN N_StandartNom sn ON sn.ID = "
                     "af.\"ID__N_StandartNom\" WHERE LOWER(CAST(? AS VARCHAR(255))) IN (LOWER('UF' || sn.TableName || "
                     "CAST(af.\"ID\" AS VARCHAR(10))), LOWER('UF' || sn.TableName || CAST(af.\"ID\" AS VARCHAR(10)) "
                     "|| 'Name')) ORDER BY af.\"ID\""),
      {fieldName});
  TNomAddFieldFormulaInfo info;
  // Without a match the defaults go back with found False, so callers test found before reading
  // the rest.
  if (!q.next())
    return info;
  info.found = true;
  info.id = q.value(0).toInt();
  info.calc = q.value(1).toInt() != 0;
  info.formula = q.value(2).toString();
  info.fieldType = q.value(3).toInt();
  info.nomenklatura = q.value(4);
  info.tableName = q.value(5).toString();
  return info;
}

QVariant ZorvSNGetAddFieldName(const QSqlDatabase& db, int fieldID)
{
  // NULLIF turns an empty stored name into Null, so it falls back to the built name just as a
  // missing one does. The left join keeps a field whose nomenclature has no row: field 12 then
  // gives "UF12".
  QSqlQuery q = RunSql(db,
                       QStringLiteral("SELECT COALESCE(NULLIF(af.\"FieldName\", ''), 'UF' || COALESCE(sn.TableName, "
                                      "'') || CAST(af.\"ID\" AS VARCHAR(10))) FROM \"Zorv_SNAddFields\" af LEFT JOIN "
                                      "N_StandartNom sn ON sn.ID = af.\"ID__N_StandartNom\" WHERE af.\"ID\" = ?"),
                       {fieldID});
  return q.next() ? q.value(0) : QVariant();
}
