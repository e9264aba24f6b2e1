#pragma once
// The ten report-definition tables: their columns, keys and indexes, and the
// creation and upgrade that make a database hold them.
//
// Column kinds: '+' the key (autoincrement), 'I' integer, 'S' small integer,
// 'A' text of at most size characters, 'M' memo (text), 'D' date. Every
// table's first column is its key, named like the table (other libraries'
// tables described this way may have none: no column of kind '+'). Indexes are named
// "<table>_<index>" (index names are unique per database); text columns of
// an index compare without regard to case on SQLite.
//
// The tables are listed in the order the table repair walks them. Creation
// and upgrade run on SQLite (the definitions folder's data.sqlite) and on
// PostgreSQL; identifiers are quoted and keep their case.

#include "vaziruv_global.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

struct DefinitionColumn {
  const char* name;
  char kind;
  int size = 0;
};

struct DefinitionIndex {
  const char* name;
  const char* fields; // "Spr;New;Np"
};

struct DefinitionTable {
  const char* name;
  std::vector<DefinitionColumn> columns;
  std::vector<DefinitionIndex> indexes;
  const char* key() const { return columns.front().name; }
};

// spr, sprf, sprg, sprgf, sprgo, sprgro, spro, sprp, spru, sprxls.
VAZIRUV_EXPORT const std::vector<DefinitionTable>& DefinitionTables();
// The table of that name (case-insensitive); raises EQorException when none.
VAZIRUV_EXPORT const DefinitionTable& DefinitionTableNamed(const QString& name);

// "CREATE TABLE" and "CREATE INDEX" statements of the table for the connection's SQL.
VAZIRUV_EXPORT QString CreateDefinitionTableSql(const QSqlDatabase& db, const DefinitionTable& table);
VAZIRUV_EXPORT QStringList CreateDefinitionIndexSql(const QSqlDatabase& db, const DefinitionTable& table);

VAZIRUV_EXPORT bool DefinitionTableExists(const QSqlDatabase& db, const QString& table);
// True when the table has the column (names compared without regard to case).
VAZIRUV_EXPORT bool DefinitionColumnExists(const QSqlDatabase& db, const QString& table, const QString& column);

// Creates the missing tables and adds the missing columns, step by step:
// spr (then its columns ft; Tools; BlancStr and BlancStrPage; ExcelFile and
// ExlKeyField; directSp), sprf, sprg, sprgf, sprp, spro, spru, sprgo, sprgro
// (then its F), sprxls (then its f), and, only when every earlier step
// succeeded, sprp's UserName. A step runs only while no earlier one failed;
// a failure shows the database's message in an error box and makes the
// result false. Rows are kept.
VAZIRUV_EXPORT bool CreateOrUpgradeDefinitionTables(const QSqlDatabase& db);
