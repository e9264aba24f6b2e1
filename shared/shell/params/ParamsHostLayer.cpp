/*
 * Registers, while the library loads, the creator of the parameter tables and the query behind the
 * group-filter procedure, and creates those tables when asked. Creation can be repeated on the
 * same database: existing tables stay as they are and only absent yes/no answers are added.
 */
#include "ParamsHostLayer.h"

#include "GlobalDBU.h"
#include "HostLayerU.h"

#include <QSqlQuery>

namespace Internal::ParamsHostLayerImpl {

bool registerAll()
{
  RegisterHostTablesCreator(QStringLiteral("ReportParameters"), &CreateParamsHostTables);
  RegisterRowsProcedure(QStringLiteral("ZorvGFSelFilters"), [](const QSqlDatabase&, const QVariantList& p) {
    // QList::value and toInt turn an absent or non-numeric argument into 0, so the query still
    // runs, with 0 as that condition.
    return TRowsProcedureQuery{
        QStringLiteral("SELECT ID, Name FROM Zorv_GF_Filters WHERE NomKind = ? AND NomID = ? ORDER BY ID"),
        {p.value(0).toInt(), p.value(1).toInt()}};
  });
  return true;
}

// The creator and the procedure are there as soon as the library is loaded.
const bool registered = registerAll();

} // namespace Internal::ParamsHostLayerImpl

void CreateParamsHostTables(const QSqlDatabase& db)
{
  const QString id = HostIdColumn(db);
  RunHostSchemaStep(db, QStringLiteral("CREATE TABLE IF NOT EXISTS N_YesNo (ID INTEGER PRIMARY KEY, Name VARCHAR(10))"));
  RunHostSchemaStep(db, QStringLiteral("CREATE TABLE IF NOT EXISTS N_Vaziruv (ID INTEGER PRIMARY KEY, Name VARCHAR(255))"));
  RunHostSchemaStep(db, QStringLiteral("CREATE TABLE IF NOT EXISTS Zorv_GF_Filters (%1, Name VARCHAR(50), NomKind INTEGER, "
                            "NomID INTEGER)")
                 .arg(id));
  const std::pair<int, const char*> answers[] = {{0, "НЕ"}, {1, "ДА"}};
  for (const auto& [value, name] : answers) {
    QSqlQuery q = RunSql(db, QStringLiteral("SELECT ID FROM N_YesNo WHERE ID = ?"), {value});
    // Looking for the ID first keeps a row that is already there, with its Name, and avoids a
    // second insert on the primary key.
    if (!q.next())
      RunSql(db, QStringLiteral("INSERT INTO N_YesNo (ID, Name) VALUES (?, ?)"), {value, QString::fromUtf8(name)});
  }
}
