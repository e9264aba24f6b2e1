/*
 * Prepares the database side of the field presets: it creates or completes the tables they read
 * and builds their SELECT statements. A static initialiser registers the table creator and two
 * rows procedures, so the host layer can call them by name. The creator works in a fixed order:
 * the host layer's metadata tables, then the tables made here, then the columns that existing
 * tables lack. The SELECT functions share two builders that return the same column names, which
 * lets ApplyNomAddFieldRows read the result of each.
 */
#include "NomFieldsSettingsHostLayer.h"

#include "GlobalDBU.h"
#include "HostLayerU.h"
#include "SqlErrors.h"

#include <QSqlDriver>
#include <QSqlRecord>
#include <QStringList>

namespace Internal::NomFieldsSettingsHostLayerImpl {

// Both strings go into the ALTER TABLE text as they are, so they must be constants from the code.
struct TColumn {
  const char* name;
  const char* type;
};

// Adds the columns a table made before lacks.
void addMissingColumns(const QSqlDatabase& db, const QString& table, std::initializer_list<TColumn> columns)
{
  // The name is escaped so that PostgreSQL looks up the mixed-case table and not a lower-case one.
  // A missing table gives an empty record, which would make every column look absent, so the
  // tables must exist before this runs.
  const QSqlRecord record = db.record(db.driver()->escapeIdentifier(table, QSqlDriver::TableName));
  for (const TColumn& c : columns)
    if (!record.contains(QLatin1String(c.name)))
      RunHostSchemaStep(db, QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"%2\" %3")
                     .arg(table, QLatin1String(c.name), QLatin1String(c.type)));
}

// Returns a value only so that it can initialise a constant, which is what makes it run at load
// time.
bool registerAll()
{
  RegisterHostTablesCreator(QStringLiteral("NomFieldsSettings"), &CreateNomFieldsSettingsHostTables);
  // Only the first parameter, the structure ID, is used. When it is absent, value(0) gives an
  // invalid variant that binds as null, and the comparison then matches no row.
  RegisterRowsProcedure(QStringLiteral("StructSelUSDesc"), [](const QSqlDatabase&, const QVariantList& p) {
    return TRowsProcedureQuery{QStringLiteral("SELECT * FROM \"D_US_Desc\" WHERE \"ID__N_UserStr\" = ? ORDER BY \"ID\""),
                               {p.value(0)}};
  });
  RegisterRowsProcedure(QStringLiteral("WembSelFieldDefs"), [](const QSqlDatabase&, const QVariantList&) {
    return TRowsProcedureQuery{QStringLiteral("SELECT * FROM \"Wemb_FieldDefs\" ORDER BY \"ID\""), {}};
  });
  return true;
}

// Initialised for its side effect: the registrations happen during static initialisation, with no
// explicit call.
const bool registered = registerAll();

// The additional fields of a table with a stored FieldName, named after the
// owner's TableName when none is stored.
QString storedNameSql(const QString& fields, const QString& owners, const QString& link)
{
  // NULLIF turns a blank FieldName into null so that COALESCE moves on to the built name: ID 12
  // with owner TableName "Abc" gives "UFAbc12". The LEFT JOIN keeps rows without an owner, and the
  // inner COALESCE is needed because joining text with null gives null; such a row becomes "UF12".
  // The owner's table and columns are unquoted to match how Zorv_Tables is created.
  return QStringLiteral("SELECT a.\"ID\", a.\"Name\", a.\"FieldType\" AS \"ID__Zorv_FieldTypes\", a.\"Format\", "
                        "a.\"Invisible\", COALESCE(NULLIF(a.\"FieldName\", ''), 'UF' || COALESCE(o.%3, '') || "
                        "CAST(a.\"ID\" AS VARCHAR(20))) AS \"FieldName\" FROM \"%1\" a LEFT JOIN %2 o ON o.%4 = "
                        "a.\"%5\" WHERE a.\"%5\" = ? ORDER BY a.\"ID\"")
      .arg(fields, owners, QStringLiteral("TableName"), QStringLiteral("ID"), link);
}

// The additional fields of contracts or fees: "UF" + ID.
QString idNameSql(const QString& table, const QString& where)
{
  // The where text directly follows the table name, so it must be empty or begin with a space. A
  // row with ID 7 is named "UF7".
  return QStringLiteral("SELECT \"ID\", \"Name\", \"ID__Zorv_FieldTypes\", \"Format\", \"Invisible\", "
                        "'UF' || CAST(\"ID\" AS VARCHAR(20)) AS \"FieldName\" FROM \"%1\"%2 ORDER BY \"ID\"")
      .arg(table, where);
}

} // namespace Internal::NomFieldsSettingsHostLayerImpl

void CreateNomFieldsSettingsHostTables(const QSqlDatabase& db)
{
  namespace Impl = Internal::NomFieldsSettingsHostLayerImpl;
  // The metadata tables are made by the host layer; made here too when it
  // has not run yet, so that the columns below can be added.
  CreateHostRightsAndMetadataTables(db);
  // PostgreSQL needs SERIAL to number new rows, while SQLite numbers an INTEGER PRIMARY KEY by
  // itself. Tables below that do not use this text need their ID supplied by the writer on
  // PostgreSQL.
  const QString id = IsPostgres(db) ? QStringLiteral("\"ID\" SERIAL PRIMARY KEY") : QStringLiteral("\"ID\" INTEGER PRIMARY KEY");
  const QStringList ddl = {
      // Written unquoted like N_StandartNom: both are read by one join.
      QStringLiteral("CREATE TABLE IF NOT EXISTS Zorv_Tables (ID INTEGER PRIMARY KEY, TableName VARCHAR(128))"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"D_UN_Desc\" (\"ID\" INTEGER PRIMARY KEY, \"ID__N_UserNom\" INTEGER, "
                     "\"Type\" INTEGER, \"Name\" VARCHAR(255), \"Accuracy\" VARCHAR(50))"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"HR_Dog_AddFields\" (%1, \"Name\" VARCHAR(255), "
                     "\"ID__Zorv_FieldTypes\" INTEGER, \"Format\" VARCHAR(50), \"Invisible\" INTEGER DEFAULT 0)")
          .arg(id),
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"HR_Dog_ExtraPaymentType\" (%1, \"Name\" VARCHAR(255), "
                     "\"ShowInSpr\" INTEGER DEFAULT 0)")
          .arg(id),
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"People_BankTypes\" (%1, \"Name\" VARCHAR(255))").arg(id),
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"Hon_AddFields\" (%1, \"DocType\" INTEGER, \"Name\" VARCHAR(255), "
                     "\"ID__Zorv_FieldTypes\" INTEGER, \"Format\" VARCHAR(50), \"Invisible\" INTEGER DEFAULT 0)")
          .arg(id),
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"Wemb_FieldDefs\" (%1, \"Name\" VARCHAR(128), \"DisplayLabel\" "
                     "VARCHAR(255), \"ID__Wemb_FieldTypes\" INTEGER, \"Accuracy\" DOUBLE PRECISION, "
                     "\"ID__Zorv_AggregateFunc\" INTEGER)")
          .arg(id),
  };
  // Each statement has IF NOT EXISTS, so a repeated run leaves present tables and their rows
  // alone.
  for (const QString& sql : ddl)
    RunHostSchemaStep(db, sql);
  // Rows that exist already take the default of a new column, so Invisible reads 0 for them and
  // their fields stay shown.
  Impl::addMissingColumns(db, QStringLiteral("Zorv_SNAddFields"),
                          {{"Format", "VARCHAR(50)"},
                           {"Invisible", "INTEGER DEFAULT 0"},
                           {"Calc", "INTEGER DEFAULT 0"},
                           {"Formula", "TEXT"},
                           {"Nomenklatura", "INTEGER"}});
  Impl::addMissingColumns(db, QStringLiteral("Zorv_TableAddFields"),
                          {{"Format", "VARCHAR(50)"}, {"Invisible", "INTEGER DEFAULT 0"}});
  // ID__N_UserStr has no default, so rows older than the column hold null there and are found by
  // no structure's query.
  Impl::addMissingColumns(db, QStringLiteral("D_US_Desc"),
                          {{"ID__N_UserStr", "INTEGER"},
                           {"Name", "VARCHAR(255)"},
                           {"Accuracy", "VARCHAR(50)"},
                           {"Nomenklatura", "INTEGER"},
                           {"RO", "INTEGER DEFAULT 0"},
                           {"Calc", "INTEGER DEFAULT 0"},
                           {"Req", "INTEGER DEFAULT 0"},
                           {"DefaultValue", "VARCHAR(255)"},
                           {"Invisible", "INTEGER DEFAULT 0"},
                           {"NomGroupFilterID", "INTEGER DEFAULT 0"}});
}

QString NomSNAddFieldsSql()
{
  return Internal::NomFieldsSettingsHostLayerImpl::storedNameSql(QStringLiteral("Zorv_SNAddFields"),
                                                                QStringLiteral("N_StandartNom"),
                                                                QStringLiteral("ID__N_StandartNom"));
}

QString NomTableAddFieldsSql()
{
  return Internal::NomFieldsSettingsHostLayerImpl::storedNameSql(
      QStringLiteral("Zorv_TableAddFields"), QStringLiteral("Zorv_Tables"), QStringLiteral("ID__Zorv_Tables"));
}

// The only one of the four SELECTs without a placeholder: it reads the whole table, and callers
// bind nothing.
QString HRDogAddFieldsSql()
{
  return Internal::NomFieldsSettingsHostLayerImpl::idNameSql(QStringLiteral("HR_Dog_AddFields"), QString());
}

// The one placeholder is DocType: 1 for contracts, 2 for fees.
QString HonAddFieldsSql()
{
  return Internal::NomFieldsSettingsHostLayerImpl::idNameSql(QStringLiteral("Hon_AddFields"),
                                                            QStringLiteral(" WHERE \"DocType\" = ?"));
}
