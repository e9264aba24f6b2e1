#pragma once
// The standard data shipped beside the program (data/StandartData in the
// sources, copied by the build): one UTF-8 TAB-separated file per table,
// "<Table>.tsv", its first line the column names. Only data rows are taken:
// the tables are created from the program's own company schema, and a column
// the schema's table lacks refuses the file.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The shipped folder of a kind of standard data ("MinOsigDohDravo"): beside
// the program (the application's folder + "/StandartData/" + Kind).
QString ShippedStandardFolder(const QString& kind);

// Creates each listed company table that is missing (from the schema) and,
// for a table it created, inserts the rows of Folder/<Table>.tsv when that
// file exists. Runs within the caller's transaction; raises on a bad file.
// Returns the tables it created.
QStringList LoadStandardTables(const QSqlDatabase& db, const QString& folder, const QStringList& tables);

// The minimum-income tables (MinOsigDoh, EconomActivity, Professions) from the
// shipped folder.
QStringList LoadShippedMinOsigDoh(const QSqlDatabase& db);
