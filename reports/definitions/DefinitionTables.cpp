/*
 * Describes the report-definition tables as data and derives from it the SQL that creates and
 * upgrades them on SQLite or PostgreSQL. The static list in DefinitionTables() is the single
 * source: columnSql turns a column's kind into an SQL type, and the create, index and add-column
 * statements take their names from the descriptions. CreateOrUpgradeDefinitionTables looks at what
 * the database already holds and passes the missing pieces as steps to runStep, which stops at the
 * first failed statement. Lookups ignore letter case, while the SQL uses the declared spelling.
 */
#include "DefinitionTables.h"
#include "SqlErrors.h"

#include "GlobalUMessages.h"
#include "HostLayerU.h"
#include "QorException.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Internal::DefinitionTablesImpl {

QString quoted(const QString& identifier) { return QLatin1Char('"') + identifier + QLatin1Char('"'); }
QString quoted(const char* identifier) { return quoted(QString::fromLatin1(identifier)); }

// Joins the quoted name and the type of the kind: {"Name", 'A', 40} becomes "Name" VARCHAR(40).
// The size counts for kind 'A' only.
QString columnSql(const QSqlDatabase& db, const DefinitionColumn& column)
{
  QString type;
  switch (column.kind) {
  case '+':
    // Both forms bring their own counter. AUTOINCREMENT also makes SQLite keep the counter in
    // sqlite_sequence, which the table repair reads and raises.
    type = IsPostgres(db) ? QStringLiteral("SERIAL PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    break;
  case 'S':
    type = QStringLiteral("SMALLINT");
    break;
  case 'A':
    type = QStringLiteral("VARCHAR(%1)").arg(column.size);
    break;
  case 'M':
    type = QStringLiteral("TEXT");
    break;
  case 'D':
    type = QStringLiteral("DATE");
    break;
  // Kind 'I' lands here, as does a kind letter without a case of its own.
  default:
    type = QStringLiteral("INTEGER");
    break;
  }
  return quoted(column.name) + QLatin1Char(' ') + type;
}

// Returns the declared column, so callers write the declared spelling and not the one they asked
// with. The reference points into the table and lives no longer than it does; an unknown name
// raises EQorException.
const DefinitionColumn& columnOf(const DefinitionTable& table, const QString& name)
{
  for (const DefinitionColumn& c : table.columns) {
    if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
      return c;
    }
  }
  throw EQorException(QStringLiteral("Полето \"%1\" не е от таблицата \"%2\"!").arg(name, QLatin1String(table.name)));
}

// Runs the statements of one step in one transaction; false (after the
// error box) when one fails.
bool runStep(const QSqlDatabase& db, const QStringList& statements)
{
  // transaction(), commit() and rollback() are not const, hence the copy. Copies of a QSqlDatabase
  // share one connection, so q runs inside the transaction begun here.
  QSqlDatabase conn = db;
  // A single statement is atomic by itself and gets no transaction. When transaction() returns
  // false the statements still run, each on its own.
  const bool transaction = statements.size() > 1 && conn.transaction();
  QSqlQuery q(db);
  for (const QString& sql : statements) {
    if (!q.exec(sql)) {
      // The error is captured before the rollback and shown after it, so the transaction is not
      // held open while the user reads the box.
      const EQorDatabaseError error =
          SqlFailure(q.lastError(), QStringLiteral("Грешка при работа с базата данни."), sql);
      if (transaction) {
        conn.rollback();
      }
      ShowErrorMsg(error.message(), error.details());
      return false;
    }
  }
  if (transaction && !conn.commit()) {
    const EQorDatabaseError error =
        SqlFailure(conn.lastError(), QStringLiteral("Транзакцията не може да бъде потвърдена."));
    ShowErrorMsg(error.message(), error.details());
    return false;
  }
  return true;
}

// The table statement must come first, because the indexes refer to it. A table with an index
// gives at least two statements, so runStep asks for a transaction around them.
QStringList createStatements(const QSqlDatabase& db, const char* table)
{
  const DefinitionTable& t = DefinitionTableNamed(QLatin1String(table));
  return QStringList{CreateDefinitionTableSql(db, t)} + CreateDefinitionIndexSql(db, t);
}

// For "spr" and "ft" this gives ALTER TABLE "spr" ADD COLUMN "ft" INTEGER. No default is declared,
// so existing rows hold NULL in the new column.
QString addColumnSql(const QSqlDatabase& db, const char* table, const char* column)
{
  return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
      .arg(quoted(table), columnSql(db, columnOf(DefinitionTableNamed(QLatin1String(table)), QLatin1String(column))));
}

} // namespace Internal::DefinitionTablesImpl

const std::vector<DefinitionTable>& DefinitionTables()
{
  // Built at the first call and kept for the life of the program, so references into it stay
  // valid. A column added to this list reaches new databases through CREATE TABLE; a database that
  // already has the table also needs an addWhenMissing step.
  static const std::vector<DefinitionTable> tables = {
      {"spr",
       {{"Spr", '+'},      {"N", 'I'},         {"Name", 'A', 40},  {"Q", 'M'},          {"Fix", 'S'},
        {"H", 'M'},        {"F", 'M'},         {"Fonts", 'S'},     {"Or", 'S'},         {"Pap", 'S'},
        {"T", 'S'},        {"B", 'S'},         {"L", 'S'},         {"R", 'S'},          {"BlancStr", 'M'},
        {"BlancStrPage", 'M'}, {"directSp", 'I'}, {"ExcelFile", 'A', 70}, {"ExlKeyField", 'I'}, {"ft", 'I'},
        {"Tools", 'M'}},
       {{"ni", "N;Name"}}},
      {"sprf",
       {{"Sprf", '+'}, {"Spr", 'I'}, {"Np", 'I'}, {"V", 'S'}, {"Fn", 'A', 30}, {"Ft", 'S'}, {"Dl", 'A', 40},
        {"Dw", 'I'}, {"Df", 'A', 20}, {"Suma", 'S'}, {"New", 'S'}, {"Form", 'M'}},
       {{"spri2", "Spr;New;Np"}, {"spri", "Spr;Np"}}},
      {"sprg", {{"Sprg", '+'}, {"Spr", 'I'}, {"Sprf", 'I'}}, {{"spri", "Spr"}}},
      {"sprgf",
       {{"Sprgf", '+'}, {"Spr", 'I'}, {"Np", 'I'}, {"Sprf", 'I'}, {"Tip", 'S'}, {"Suma", 'S'}, {"Dl", 'A', 50},
        {"Dw", 'I'}, {"Df", 'A', 20}, {"Form", 'M'}, {"Fn", 'A', 30}},
       {{"spri2", "Spr;Tip;Np"}, {"spri", "Spr;Np"}}},
      {"sprgo", {{"Sprgo", '+'}, {"Spr", 'I'}, {"Sprgf", 'I'}, {"N", 'S'}, {"F", 'S'}}, {{"spri", "Spr"}}},
      {"sprgro",
       {{"Sprgro", '+'}, {"Spr", 'I'}, {"Sprgf", 'I'}, {"FromPos", 'I'}, {"ToPos", 'I'}, {"F", 'I'}},
       {{"iSpr", "Spr"}}},
      {"spro", {{"Spro", '+'}, {"Spr", 'I'}, {"Sprf", 'I'}, {"N", 'S'}}, {{"spri", "Spr"}}},
      {"sprp", {{"Sprp", '+'}, {"Spr", 'I'}, {"Sprf", 'I'}, {"Usl", 'I'}, {"UserName", 'A', 30}}, {{"spri", "Spr"}}},
      {"spru",
       {{"Spru", '+'}, {"Spr", 'I'}, {"Np", 'I'}, {"Sprf", 'I'}, {"Usl", 'S'}, {"Niz", 'A', 50}, {"Sprf1", 'I'}},
       {{"spri", "Spr;Np"}}},
      {"sprxls",
       {{"SprXLS", '+'}, {"Spr", 'I'}, {"KeyValue", 'A', 50}, {"PaceInExcel", 'A', 30}, {"SprFl", 'I'}, {"F", 'I'}},
       {{"sp", "Spr"}}},
  };
  return tables;
}

const DefinitionTable& DefinitionTableNamed(const QString& name)
{
  for (const DefinitionTable& t : DefinitionTables()) {
    if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) {
      return t;
    }
  }
  throw EQorException(QStringLiteral("Таблицата \"%1\" не е от таблиците на справките!").arg(name));
}

QString CreateDefinitionTableSql(const QSqlDatabase& db, const DefinitionTable& table)
{
  using namespace Internal::DefinitionTablesImpl;
  QStringList columns;
  for (const DefinitionColumn& c : table.columns) {
    columns << columnSql(db, c);
  }
  return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table.name), columns.join(QStringLiteral(", ")));
}

QStringList CreateDefinitionIndexSql(const QSqlDatabase& db, const DefinitionTable& table)
{
  using namespace Internal::DefinitionTablesImpl;
  QStringList result;
  for (const DefinitionIndex& index : table.indexes) {
    QStringList fields;
    for (const QString& f : QString::fromLatin1(index.fields).split(QLatin1Char(';'))) {
      // Each index field must be a declared column of the same table, otherwise columnOf raises.
      const DefinitionColumn& c = columnOf(table, f);
      fields << quoted(c.name) + (c.kind == 'A' && !IsPostgres(db) ? QStringLiteral(" COLLATE NOCASE") : QString());
    }
    // For the index ni of spr SQLite gets CREATE INDEX IF NOT EXISTS "spr_ni" ON "spr" ("N",
    // "Name" COLLATE NOCASE); PostgreSQL gets the same without the collation.
    result << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                  .arg(quoted(QLatin1String(table.name) + QLatin1Char('_') + QLatin1String(index.name)),
                       quoted(table.name), fields.join(QStringLiteral(", ")));
  }
  return result;
}

namespace Internal::DefinitionTablesImpl {

// The table's name as the database keeps it (any letter case), empty when
// there is none. On PostgreSQL only the connection's current schema counts:
// the driver's table list names tables of other schemas with their schema.
QString storedTableName(const QSqlDatabase& db, const QString& table)
{
  if (IsPostgres(db)) {
    QSqlQuery q(db);
    // The server lowers both sides, and the answer is the stored spelling. A failed query gives an
    // empty name, the same as no table.
    q.prepare(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                             "AND lower(table_name) = lower(?)"));
    q.addBindValue(table);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
  }
  // Views are searched as well, so a view of that name counts as an existing table.
  for (const QString& t : db.tables(QSql::TableType(QSql::Tables | QSql::Views))) {
    if (t.compare(table, Qt::CaseInsensitive) == 0) {
      return t;
    }
  }
  return QString();
}

} // namespace Internal::DefinitionTablesImpl

bool DefinitionTableExists(const QSqlDatabase& db, const QString& table)
{
  return !Internal::DefinitionTablesImpl::storedTableName(db, table).isEmpty();
}

bool DefinitionColumnExists(const QSqlDatabase& db, const QString& table, const QString& column)
{
  // The driver is asked with the stored spelling where there is one. With no such table the given
  // name is used, the record has no fields and the result is false.
  QString stored = Internal::DefinitionTablesImpl::storedTableName(db, table);
  if (stored.isEmpty()) {
    stored = table;
  }
  const QSqlRecord record = db.record(stored);
  for (int i = 0; i < record.count(); ++i) {
    if (record.fieldName(i).compare(column, Qt::CaseInsensitive) == 0) {
      return true;
    }
  }
  return false;
}

bool CreateOrUpgradeDefinitionTables(const QSqlDatabase& db)
{
  using namespace Internal::DefinitionTablesImpl;
  bool ok = true;
  // ok works as a latch: after the first failed step the helpers below neither probe nor change
  // the database.
  auto step = [&](const QStringList& statements) {
    if (ok) {
      ok = runStep(db, statements);
    }
  };
  // A table made here already has its listed columns, so the addWhenMissing steps for it find
  // nothing to do. The indexes of an existing table are not looked at.
  auto createWhenMissing = [&](const char* table) {
    if (ok && !DefinitionTableExists(db, QLatin1String(table))) {
      step(createStatements(db, table));
    }
  };
  // Only column is probed, on behalf of the whole group: when BlancStr is missing, BlancStr and
  // BlancStrPage are both added in one step. A group must therefore hold columns that arrive
  // together.
  auto addWhenMissing = [&](const char* table, const char* column, std::initializer_list<const char*> columns) {
    if (ok && !DefinitionColumnExists(db, QLatin1String(table), QLatin1String(column))) {
      QStringList statements;
      for (const char* c : columns) {
        statements << addColumnSql(db, table, c);
      }
      step(statements);
    }
  };
  createWhenMissing("spr");
  addWhenMissing("spr", "ft", {"ft"});
  addWhenMissing("spr", "Tools", {"Tools"});
  addWhenMissing("spr", "BlancStr", {"BlancStr", "BlancStrPage"});
  addWhenMissing("spr", "ExcelFile", {"ExcelFile", "ExlKeyField"});
  addWhenMissing("spr", "directSp", {"directSp"});
  for (const char* table : {"sprf", "sprg", "sprgf", "sprp", "spro", "spru", "sprgo", "sprgro"}) {
    createWhenMissing(table);
  }
  addWhenMissing("sprgro", "F", {"F"});
  createWhenMissing("sprxls");
  // The probe ignores letter case, so "f" finds the column declared as "F".
  addWhenMissing("sprxls", "f", {"F"});
  addWhenMissing("sprp", "UserName", {"UserName"});
  return ok;
}
