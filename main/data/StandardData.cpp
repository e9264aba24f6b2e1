/*
 * Creates missing company tables and fills them from tab-separated files. LoadStandardTables makes
 * each absent table from the schema, then loadRows reads its file through readTsv, checks the
 * header against the schema and inserts line by line. A bad file raises part-way, after earlier
 * tables and rows are already written, so undoing them depends on the caller's transaction.
 */
#include "StandardData.h"

#include "CompanySchema.h"
#include "QorException.h"
#include "SqlHelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace Internal::StandardDataImpl {

// The rows of a TSV file: the header and every non-empty line.
QList<QStringList> readTsv(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw EQorException(QStringLiteral("Файлът \"%1\" не може да бъде прочетен.").arg(path));
  }
  QList<QStringList> rows;
  const QString text = QString::fromUtf8(file.readAll());
  for (QString line : text.split(QLatin1Char('\n'))) {
    // Lines are split at the line feed, so a file with CRLF endings would otherwise keep a
    // carriage return in its last field.
    if (line.endsWith(QLatin1Char('\r'))) {
      line.chop(1);
    }
    if (!line.isEmpty()) {
      // Empty fields are kept: a line with two adjacent tabs yields three fields, the middle one
      // empty, which keeps values aligned with their columns.
      rows << line.split(QLatin1Char('\t'));
    }
  }
  return rows;
}

void loadRows(const QSqlDatabase& db, const QString& table, const QString& path)
{
  const QList<QStringList> rows = readTsv(path);
  if (rows.isEmpty()) {
    return;
  }
  // The definition is dereferenced unchecked, so the table must be one the company schema knows.
  const QStringList known = TableFieldNames(*FindCompanyTableDef(table));
  QStringList columns;
  QStringList marks;
  for (const QString& c : rows.first()) {
    // Spaces around a header name are ignored, but its letter case must match the schema.
    if (!known.contains(c.trimmed())) {
      throw EQorException(QStringLiteral("Файлът \"%1\" съдържа непозната колона \"%2\".").arg(path, c));
    }
    columns << QuoteIdent(c.trimmed());
    marks << QStringLiteral("?");
  }
  const QString insert =
      QStringLiteral("insert into %1 (%2) values (%3)")
          .arg(QuoteIdent(table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
  // Row 0 is the header, so a file with nothing else inserts no rows.
  for (qsizetype r = 1; r < rows.size(); ++r) {
    if (rows[r].size() != columns.size()) {
      throw EQorException(
          QStringLiteral("Ред %1 на файла \"%2\" няма %3 колони.").arg(r + 1).arg(path).arg(columns.size()));
    }
    QVariantList values;
    for (const QString& v : rows[r]) {
      // An empty field is stored as NULL, not as an empty string.
      values << (v.isEmpty() ? QVariant() : QVariant(v));
    }
    ExecSql(db, insert, values);
  }
}

} // namespace Internal::StandardDataImpl

QString ShippedStandardFolder(const QString& kind)
{
  return QCoreApplication::applicationDirPath() + QStringLiteral("/StandartData/") + kind;
}

QStringList LoadStandardTables(const QSqlDatabase& db, const QString& folder, const QStringList& tables)
{
  QStringList created;
  for (const QString& table : tables) {
    // An existing table is left untouched, even an empty one, so repeated calls neither duplicate
    // rows nor overwrite data.
    if (TableExists(db, table)) {
      continue;
    }
    CreateCompanyTable(db, table);
    created << table;
    const QString path = folder + QLatin1Char('/') + table + QStringLiteral(".tsv");
    // Without a file the new table stays empty, yet it is still among the names returned.
    if (QFileInfo(path).isFile()) {
      Internal::StandardDataImpl::loadRows(db, table, path);
    }
  }
  return created;
}

QStringList LoadShippedMinOsigDoh(const QSqlDatabase& db)
{
  return LoadStandardTables(
      db, ShippedStandardFolder(QStringLiteral("MinOsigDohDravo")),
      {QStringLiteral("MinOsigDoh"), QStringLiteral("EconomActivity"), QStringLiteral("Professions")});
}
