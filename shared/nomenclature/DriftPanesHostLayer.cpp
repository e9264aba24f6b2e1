/*
 * Supplies the SQL behind the attachment, characteristic and joined-structure lists, and creates
 * their tables. Registration runs when the library is loaded, from the initialiser of a constant.
 * The procedures don't run anything themselves: each returns a statement with its bound values for
 * the host layer to execute. The characteristic tables come from one array that drives both the
 * procedures and the schema, so a new entry there gets its table and its three procedures
 * together. NewDriftPaneDataSet reaches these procedures by name.
 */
#include "DriftPanesHostLayer.h"

#include "GlobalDBU.h"
#include "HostLayerU.h"

#include <QStringList>

#include <tuple>

namespace Internal::DriftPanesHostLayerImpl {

struct CharactSource {
  const char* procedure;
  const char* table;
};
// The table names carry their SQL quotes inside the string, because they are put into the
// statements as they stand. Being constexpr, the array is ready before registerAll runs during
// static initialisation.
constexpr CharactSource charactSources[] = {
    {"StokiSelCharact", "\"N_StokiCharact\""},
    {"SPlanSelCharact", "\"N_SPlanCharact\""},
    {"AParkSelCharact", "\"N_AParkCharact\""},
};

bool registerAll()
{
  RegisterHostTablesCreator(QStringLiteral("DriftPanes"), &CreateDriftPanesHostTables);
  // A missing or null parameter turns into 0 through QVariant, so the statement still runs, with
  // NID = 0.
  RegisterRowsProcedure(QStringLiteral("ZorvSelAttach"), [](const QSqlDatabase&, const QVariantList& p) {
    return TRowsProcedureQuery{
        QStringLiteral("SELECT ID, NID, Name, FileName FROM \"Zorv_Attach\" WHERE NID = ? ORDER BY ID"),
        {p.value(0).toInt()}};
  });
  // The file's content is fetched separately by ID, so listing an element's files doesn't load
  // their contents.
  RegisterRowsProcedure(QStringLiteral("ZorvSelAttachContent"), [](const QSqlDatabase&, const QVariantList& p) {
    return TRowsProcedureQuery{QStringLiteral("SELECT ID, FileName, FileContent FROM \"Zorv_Attach\" WHERE ID = ?"),
                               {p.value(0).toInt()}};
  });
  // Each entry yields three procedures: StokiSelCharact, for instance, also gives
  // StokiSelCharactKinds and StokiSelCharactValues. The lambdas capture the table name by value
  // because they outlive the loop.
  for (const CharactSource& s : charactSources) {
    const QString table = QLatin1String(s.table);
    const QString name = QLatin1String(s.procedure);
    RegisterRowsProcedure(name, [table](const QSqlDatabase&, const QVariantList& p) {
      return TRowsProcedureQuery{
          QStringLiteral("SELECT ID, NID, Kind, Value FROM %1 WHERE NID = ? ORDER BY ID").arg(table),
          {p.value(0).toInt()}};
    });
    RegisterRowsProcedure(name + QStringLiteral("Kinds"), [table](const QSqlDatabase&, const QVariantList&) {
      return TRowsProcedureQuery{
          QStringLiteral("SELECT DISTINCT Kind FROM %1 WHERE Kind IS NOT NULL ORDER BY Kind").arg(table), {}};
    });
    // A null kind is bound as an empty or null string, and neither matches rows whose Kind is
    // NULL, as SQL equality doesn't hold for NULL.
    RegisterRowsProcedure(name + QStringLiteral("Values"), [table](const QSqlDatabase&, const QVariantList& p) {
      return TRowsProcedureQuery{
          QStringLiteral("SELECT DISTINCT Value FROM %1 WHERE Kind = ? AND Value IS NOT NULL ORDER BY Value")
              .arg(table),
          {p.value(0).toString()}};
    });
  }
  // The user structures joined to a standard nomenclature (by number) and
  // the visible ones joined to a user nomenclature (by ID).
  for (const auto& [name, kind, visibleOnly] :
       {std::tuple{"ZorvSelStNomJoinStr", 0, false}, std::tuple{"StructSelVisibleUserNomJoinStr", 1, true}}) {
    // Plain copies, since C++17 lambdas can't capture structured bindings, and the registered
    // lambda outlives the tuple anyway.
    const int k = kind;
    const bool visible = visibleOnly;
    // The kind of nomenclature is fixed by the procedure and only the number comes from the
    // caller. StructSelVisibleUserNomJoinStr called with 7 selects NomKind = 1 AND NomID = 7 AND
    // Visible <> 0; the other procedure leaves out the last condition.
    RegisterRowsProcedure(QLatin1String(name), [k, visible](const QSqlDatabase&, const QVariantList& p) {
      return TRowsProcedureQuery{QStringLiteral("SELECT ID, ID__N_UserStr, ID__D_US_Desc, Name FROM Zorv_JoinStr "
                                                "WHERE NomKind = ? AND NomID = ?%1 ORDER BY ID")
                                     .arg(visible ? QStringLiteral(" AND Visible <> 0") : QString()),
                                 {k, p.value(0).toInt()}};
    });
  }
  return true;
}

// The procedures and the table creator are there as soon as the library is loaded.
const bool registered = registerAll();

} // namespace Internal::DriftPanesHostLayerImpl

void CreateDriftPanesHostTables(const QSqlDatabase& db)
{
  const QString id = HostIdColumn(db);
  // PostgreSQL has no BLOB type; its type for binary data is BYTEA.
  const QString blob = IsPostgres(db) ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
  RunHostSchemaStep(db, QStringLiteral("CREATE TABLE IF NOT EXISTS \"Zorv_Attach\" (%1, NID INTEGER NOT NULL, Name VARCHAR(50), "
                            "FileName VARCHAR(255), FileContent %2)")
                 .arg(id, blob));
  for (const auto& s : Internal::DriftPanesHostLayerImpl::charactSources)
    RunHostSchemaStep(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2, NID INTEGER NOT NULL, Kind VARCHAR(30), "
                              "Value VARCHAR(50))")
                   .arg(QLatin1String(s.table), id));
  RunHostSchemaStep(db, QStringLiteral("CREATE TABLE IF NOT EXISTS Zorv_JoinStr (%1, NomKind INTEGER NOT NULL, NomID INTEGER NOT "
                            "NULL, ID__N_UserStr INTEGER NOT NULL, ID__D_US_Desc INTEGER NOT NULL, Name VARCHAR(100), "
                            "Visible INTEGER NOT NULL DEFAULT 1)")
                 .arg(id));
  RunHostSchemaStep(db, QStringLiteral("CREATE TABLE IF NOT EXISTS Zorv_AddInDetails (%1, Name VARCHAR(100), Command "
                            "VARCHAR(255), NomKind INTEGER NOT NULL, NomID INTEGER NOT NULL)")
                 .arg(id));
}

// The parameter starts as null, so the caller must set @ID before opening. The key field is set
// only along with an update table, and the procedure must then return ID for the rows to be found
// again.
std::unique_ptr<TQorStoredProcDataSet> NewDriftPaneDataSet(const QSqlDatabase& db, const QString& procedure,
                                                           const QString& updateTable, bool withParameter)
{
  auto ds = std::make_unique<TQorStoredProcDataSet>(db);
  ds->procedureName = procedure;
  if (withParameter)
    AddParameter(ds->parameters, QStringLiteral("@ID"), QMetaType::Int, QVariant(), TParameterDirection::Input, 0);
  if (!updateTable.isEmpty()) {
    ds->updateTable = updateTable;
    ds->keyFields = QStringLiteral("ID");
  }
  return ds;
}
