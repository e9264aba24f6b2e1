#include "SqlDataSet.h"

#include "SqlErrors.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace Internal::SqlDataSetImpl {

std::vector<::SqlDataSet*>& registry()
{
  static std::vector<::SqlDataSet*> all;
  return all;
}

FieldType typeOf(const QSqlField& f)
{
  switch (f.metaType().id()) {
  case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort: return FieldType::Integer;
  case QMetaType::LongLong: case QMetaType::ULongLong: return FieldType::LargeInt;
  case QMetaType::Double: case QMetaType::Float: return FieldType::Float;
  case QMetaType::Bool: return FieldType::Boolean;
  case QMetaType::QDate: return FieldType::Date;
  case QMetaType::QTime: return FieldType::Time;
  case QMetaType::QDateTime: return FieldType::DateTime;
  case QMetaType::QByteArray: return FieldType::Blob;
  default: return FieldType::WideString;
  }
}

// The text of a value widened into `wide` when its UTF-8 holds only ASCII
// and two-byte sequences (Latin and Cyrillic letters), which SQLite's own
// conversion to UTF-16 gives the same way; false for a longer text and for
// any other bytes (three- and four-byte sequences, invalid bytes), which
// then take SQLite's conversion. Spares the conversion's buffer.
template <std::size_t N>
bool narrowText(sqlite3_value* value, char16_t (&wide)[N], QStringView* out)
{
  const auto* bytes = sqlite3_value_text(value);
  const int n = sqlite3_value_bytes(value);
  if (!bytes || n > int(N))
    return false;
  std::size_t k = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned c = bytes[i];
    if (c < 0x80) {
      wide[k++] = char16_t(c);
      continue;
    }
    if (c < 0xC2 || c > 0xDF || i + 1 >= n || (bytes[i + 1] & 0xC0) != 0x80)
      return false;
    wide[k++] = char16_t((c & 0x1F) << 6 | (bytes[++i] & 0x3F));
  }
  *out = QStringView(wide, qsizetype(k));
  return true;
}

// The statement of an executed query on a SQLite connection whose values
// come back as Qt's SQLite driver gives them by default (floating values as
// double); nullptr for any other driver or setting.
sqlite3_stmt* sqliteStatement(const QSqlQuery& q)
{
  if (!q.driver() || q.driver()->dbmsType() != QSqlDriver::SQLite)
    return nullptr;
  if (q.numericalPrecisionPolicy() == QSql::LowPrecisionInt32 || q.numericalPrecisionPolicy() == QSql::LowPrecisionInt64)
    return nullptr;
  const QVariant h = q.result() ? q.result()->handle() : QVariant();
  if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
    return nullptr;
  return *static_cast<sqlite3_stmt* const*>(h.constData());
}

// The result a PostgreSQL query stands on, or null on another driver.
const PGresult* postgresResult(const QSqlQuery& q)
{
  if (!q.driver() || q.driver()->dbmsType() != QSqlDriver::PostgreSQL)
    return nullptr;
  const QVariant h = q.result() ? q.result()->handle() : QVariant();
  // The driver names the handle's type by libpq's struct (pg_result).
  if (!h.isValid() || (qstrcmp(h.typeName(), "pg_result*") != 0 && qstrcmp(h.typeName(), "PGresult*") != 0))
    return nullptr;
  return *static_cast<PGresult* const*>(h.constData());
}

// PostgreSQL's type number of a timestamp without a time zone.
constexpr Oid kTimestampOid = 1114;

// A value of the current row of a PostgreSQL query. A timestamp without a
// time zone is a wall-clock value: the driver would make a local date-time
// of it, which a time or day the local clock skips does not have; it is
// taken as the text the server wrote instead.
QVariant postgresValue(const QSqlQuery& q, int column)
{
  const PGresult* result = postgresResult(q);
  if (!result || PQftype(result, column) != kTimestampOid)
    return q.value(column);
  // A forward-only query holds one row at a time.
  const int row = PQntuples(result) == 1 ? 0 : q.at();
  if (row < 0 || row >= PQntuples(result) || PQgetisnull(result, row, column))
    return q.value(column);
  // "yyyy-MM-dd HH:mm:ss[.ffffff]": milliseconds are what a day number keeps.
  QString text = QString::fromLatin1(PQgetvalue(result, row, column));
  if (const qsizetype dot = text.indexOf(QLatin1Char('.')); dot >= 0)
    text.truncate(dot + 4);
  double dayNumber = 0;
  if (!Internal::DataSetField::parseDateTime(text, FieldType::DateTime, &dayNumber))
    return q.value(column); // infinity, a year before Christ
  return QVariant(DateTimeFromDayNumber(dayNumber));
}

// The text the server wrote for a value of the current row of a PostgreSQL
// query (its type's output form); a null text for Null or another driver.
QString postgresText(const QSqlQuery& q, int column)
{
  const PGresult* result = postgresResult(q);
  if (!result)
    return QString();
  const int row = PQntuples(result) == 1 ? 0 : q.at();
  if (row < 0 || row >= PQntuples(result) || PQgetisnull(result, row, column))
    return QString();
  return QString::fromUtf8(PQgetvalue(result, row, column), PQgetlength(result, row, column));
}

// Runs one statement of a write of the row, its values bound in order; a failure raises the
// classified database error under message (the connection's errors before
// it are not this write's).
QSqlQuery execWrite(const QSqlDatabase& db, const QString& sql, const QVariantList& values, const QString& message)
{
  QSqlQuery q(db);
  ClearPendingDbErrors(db);
  if (!q.prepare(sql))
    RaiseSqlError(db, q, sql, values, message);
  for (const QVariant& v : values)
    q.addBindValue(SqlParameterValue(v));
  if (!q.exec())
    RaiseSqlError(db, q, sql, values, message);
  return q;
}

} // namespace Internal::SqlDataSetImpl

QString QuoteSqlIdentifier(const QSqlDatabase& connection, const QString& identifier)
{
  // Letters, digits, "_$# " and parentheses (a company column is named
  // "CHlysemy(broj)"); the driver quotes the name, so none of these ends it.
  static const QRegularExpression valid(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_$# ()]*$"));
  const QStringList parts = identifier.trimmed().split(QLatin1Char('.'));
  if (parts.size() > 2)
    throw EQorException(QStringLiteral("Невалидно име \"%1\".").arg(identifier));
  QStringList out;
  for (const QString& p : parts) {
    if (!valid.match(p).hasMatch())
      throw EQorException(QStringLiteral("Невалидно име \"%1\".").arg(identifier));
    out << (connection.driver() ? connection.driver()->escapeIdentifier(p, QSqlDriver::FieldName)
                                : QLatin1Char('"') + p + QLatin1Char('"'));
  }
  return out.join(QLatin1Char('.'));
}

SqlDataSet::SqlDataSet(const QSqlDatabase& connection) : db_(connection)
{
  Internal::SqlDataSetImpl::registry().push_back(this);
}

SqlDataSet::~SqlDataSet() { std::erase(Internal::SqlDataSetImpl::registry(), this); }

QVariant SqlParameterValue(const QVariant& value)
{
  if (value.typeId() != QMetaType::QDateTime)
    return value;
  const QDateTime& at = *static_cast<const QDateTime*>(value.constData());
  if (!at.isValid())
    return QVariant(QMetaType(QMetaType::QDateTime));
  return QVariant(at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
}

QString SqlDataSet::quoted(const QString& identifier) const { return QuoteSqlIdentifier(db_, identifier); }

void SqlDataSet::fail(const QSqlQuery& query, const QString& message) const
{
  throw SqlFailure(query.lastError(), message);
}

void SqlDataSet::bindSelect(QSqlQuery& query) const
{
  for (auto it = params_.cbegin(); it != params_.cend(); ++it)
    if (commandText.contains(QLatin1Char(':') + it.key()))
      query.bindValue(QLatin1Char(':') + it.key(), SqlParameterValue(it.value()));
}

void SqlDataSet::doOpen()
{
  if (!db_.isOpen())
    throw SqlFailure(db_.lastError(), QStringLiteral("Няма връзка с базата данни."));
  // The texts of a table's columns are what the database holds: the sizes
  // the program declares for them were never limits its stored values obeyed
  // (hashes, paths), so they are not enforced on assignment here.
  for (int i = 0; i < fieldCount(); ++i)
    field(i)->setSizeLimited(false);
  QSqlQuery q(db_);
  q.setForwardOnly(true);
  if (!q.prepare(selectText()))
    fail(q, QStringLiteral("Грешка при изпълнение на заявка към базата данни."));
  bindSelect(q);
  if (!q.exec())
    fail(q, QStringLiteral("Грешка при изпълнение на заявка към базата данни."));
  const QSqlRecord rec = q.record();
  if (fieldCount() == 0) {
    // Fields are added while closed; open() has already switched to browse.
    std::vector<std::pair<QString, FieldType>> defs;
    for (int i = 0; i < rec.count(); ++i)
      defs.emplace_back(rec.fieldName(i), Internal::SqlDataSetImpl::typeOf(rec.field(i)));
    addFieldsWhileOpening(defs);
  }
  std::vector<std::pair<int, Field*>> map;
  for (int i = 0; i < fieldCount(); ++i)
    if (field(i)->kind == FieldKind::Data) {
      const int c = rec.indexOf(field(i)->fieldName());
      if (c >= 0)
        map.emplace_back(c, field(i));
    }
  if (!q.next())
    return;
  // Room for the rows the caller expects, once, so the columns are not
  // grown (and copied) step by step.
  if (expectedRows > 1)
    reserveRawRows(expectedRows);
  // The driver has read the first row already; it is stored from its values.
  std::size_t row = appendRawRow();
  for (const auto& [c, f] : map)
    storeValue(row, f, Internal::SqlDataSetImpl::postgresValue(q, c));
  sqlite3_stmt* stmt = Internal::SqlDataSetImpl::sqliteStatement(q);
  if (!stmt) {
    // A driver that knows the size of its result: room for every row once.
    if (q.size() > 1)
      reserveRawRows(std::size_t(q.size()));
    while (q.next()) {
      row = appendRawRow();
      for (const auto& [c, f] : map)
        storeValue(row, f, Internal::SqlDataSetImpl::postgresValue(q, c));
    }
    return;
  }
  // A SQLite connection: the following rows straight from the driver's
  // statement, each value stored as the driver would hand it over (integer
  // as qlonglong, floating as double, text as UTF-16, blob as bytes). Each
  // value is taken once (sqlite3_column_value) and read without the
  // connection's lock: a connection is used by one thread only. Rows are
  // appended as Nulls a chunk at a time and filled; the unfilled rest is
  // dropped at the end. Room grows eightfold: each growth copies the
  // columns (their pages faulted in again), and room never used is never
  // touched (finishLoad gives it back).
  constexpr std::size_t kChunk = 256;
  std::size_t next = row + 1, end = next, room = expectedRows > 1 ? expectedRows : 0;
  for (;;) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE)
      break;
    if (rc != SQLITE_ROW)
      throw EQorDatabaseError(QStringLiteral("Грешка при изпълнение на заявка към базата данни."),
                              QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt))));
    if (next == end) {
      if (end + kChunk > room) {
        room = std::max(room * 8, end + kChunk);
        reserveRawRows(room);
      }
      end = appendRawRows(kChunk) + kChunk;
    }
    row = next++;
    for (const auto& [c, f] : map) {
      sqlite3_value* v = sqlite3_column_value(stmt, c);
      switch (sqlite3_value_type(v)) {
      case SQLITE_INTEGER: storeInt64(row, f, sqlite3_value_int64(v)); break;
      case SQLITE_FLOAT: storeDouble(row, f, sqlite3_value_double(v)); break;
      case SQLITE_NULL: break; // the row's values start as Null
      case SQLITE_BLOB: {
        const char* data = static_cast<const char*>(sqlite3_value_blob(v));
        storeBytes(row, f, data, sqlite3_value_bytes(v));
        break;
      }
      default: {
        char16_t wide[256];
        QStringView text;
        if (Internal::SqlDataSetImpl::narrowText(v, wide, &text)) {
          storeText(row, f, text);
          break;
        }
        const auto* wideText = static_cast<const char16_t*>(sqlite3_value_text16(v));
        storeText(row, f, QStringView(wideText, qsizetype(sqlite3_value_bytes16(v)) / 2));
        break;
      }
      }
    }
  }
  dropUnfilledRawRows(next);
  // Left where the driver expects a finished query.
  sqlite3_reset(stmt);
}

std::vector<Field*> SqlDataSet::keys() const
{
  std::vector<Field*> out;
  for (const QString& n : splitFieldNames(keyFields))
    out.push_back(fieldByName(n));
  if (out.empty())
    throw EQorException(QStringLiteral("Не са зададени ключови полета за запис в \"%1\".").arg(updateTable));
  return out;
}

QString SqlDataSet::whereKeys(const std::vector<Field*>& ks, QVariantList& values, bool old) const
{
  QStringList parts;
  for (Field* k : ks) {
    const QVariant v = old ? oldValue(k) : k->value();
    if (!v.isValid()) {
      parts << quoted(k->fieldName()) + QStringLiteral(" IS NULL");
    } else {
      parts << quoted(k->fieldName()) + QStringLiteral(" = ?");
      values << v;
    }
  }
  return parts.join(QStringLiteral(" AND "));
}

void SqlDataSet::writeInsert()
{
  if (updateTable.isEmpty())
    throw EQorException(QStringLiteral("Данните не могат да се запишат: не е зададена таблица за запис."));
  QStringList cols, marks;
  QVariantList values;
  for (int i = 0; i < fieldCount(); ++i) {
    Field* f = field(i);
    if (f->kind != FieldKind::Data || f->isNull())
      continue;
    cols << quoted(f->fieldName());
    marks << QStringLiteral("?");
    values << f->value();
  }
  // The row comes back as the database stored it: the key it generated, the
  // defaults of the columns left out, the values it rounded.
  const QString sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING *").arg(quoted(updateTable))
                                     : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING *")
                                           .arg(quoted(updateTable), cols.join(QStringLiteral(", ")),
                                                marks.join(QStringLiteral(", ")));
  // Write errors are classified like the database helpers' (duplicate key
  // with its index, reference on delete with its table, lost connection).
  QSqlQuery q =
      Internal::SqlDataSetImpl::execWrite(db_, sql, values, QStringLiteral("Грешка при запис в базата данни."));
  if (q.next())
    storeRowOf(q, currentRow());
}

QVariant SqlDataSet::readingOf(Field* f, const QVariant& stored)
{
  const std::size_t row = currentRow();
  // A date or time is put back by its day number, which its value in the
  // wall-clock form would round to milliseconds.
  const QVariant typed = f->isNull()                      ? QVariant()
                         : isDateTimeType(f->dataType()) ? QVariant(f->asDayNumber())
                                                         : f->value();
  QVariant read;
  bool readable = true;
  try {
    storeValue(row, f, stored);
    read = f->value();
  } catch (const EQorException&) {
    readable = false;
  }
  storeValue(row, f, typed);
  if (!readable)
    throw EQorDatabaseError(QStringLiteral("Записът е променен или изтрит от друг потребител."));
  return read;
}

void SqlDataSet::writeUpdate()
{
  if (updateTable.isEmpty())
    throw EQorException(QStringLiteral("Данните не могат да се запишат: не е зададена таблица за запис."));
  std::vector<Field*> changed;
  for (int i = 0; i < fieldCount(); ++i) {
    Field* f = field(i);
    if (f->kind != FieldKind::Data)
      continue;
    const QVariant now = f->value(), before = oldValue(f);
    if (now == before && now.isValid() == before.isValid())
      continue;
    changed.push_back(f);
  }
  if (changed.empty())
    return;
  const QString conflict = QStringLiteral("Записът е променен или изтрит от друг потребител.");
  // A changed field is written only while the row still holds what was read:
  // another copy's change of it is never overwritten unseen. What was read
  // is compared by this data set's own reading of the stored value, which a
  // database comparison cannot do (a date spelled its own way, a Date field
  // over a time, a number the server keeps with more digits than were read);
  // the update then requires the very value that was compared, so a change
  // made in between is not overwritten either.
  const std::vector<Field*> ks = keys();
  QVariantList keyValues;
  const QString where = whereKeys(ks, keyValues, true);
  QSqlQuery current = Internal::SqlDataSetImpl::execWrite(
      db_, QStringLiteral("SELECT * FROM %1 WHERE %2").arg(quoted(updateTable), where), keyValues,
      QStringLiteral("Грешка при запис в базата данни."));
  if (!current.next())
    throw EQorDatabaseError(conflict);
  const bool pg = db_.driver() && db_.driver()->dbmsType() == QSqlDriver::PostgreSQL;
  const QSqlRecord rec = current.record();
  QStringList sets, unchanged;
  QVariantList values, storedValues;
  for (Field* f : changed) {
    const QString column = quoted(f->fieldName());
    sets << column + QStringLiteral(" = ?");
    values << f->value();
    const int c = rec.indexOf(f->fieldName());
    if (c < 0)
      continue; // not a column of the table: the update names it and fails
    const QVariant stored = Internal::SqlDataSetImpl::postgresValue(current, c);
    const QVariant read = readingOf(f, stored), before = oldValue(f);
    if (read != before || read.isValid() != before.isValid())
      throw EQorDatabaseError(conflict);
    if (stored.isNull()) {
      unchanged << column + QStringLiteral(" IS NULL");
    } else if (pg) {
      // The server's text of the value is exact for every type.
      unchanged << QStringLiteral("CAST(%1 AS TEXT) = ?").arg(column);
      storedValues << Internal::SqlDataSetImpl::postgresText(current, c);
    } else {
      // SQLite hands over the value as it is stored: bound back, it is equal.
      unchanged << column + QStringLiteral(" = ?");
      storedValues << current.value(c);
    }
  }
  current.finish();
  values << keyValues << storedValues;
  if (unchanged.isEmpty())
    unchanged << QStringLiteral("1 = 1");
  const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 AND %4 RETURNING *")
                          .arg(quoted(updateTable), sets.join(QStringLiteral(", ")), where,
                               unchanged.join(QStringLiteral(" AND ")));
  QSqlQuery q =
      Internal::SqlDataSetImpl::execWrite(db_, sql, values, QStringLiteral("Грешка при запис в базата данни."));
  if (!q.next())
    throw EQorDatabaseError(conflict);
  // The row as the database now holds it (what it rounded, what it spelled).
  storeRowOf(q, currentRow());
}

void SqlDataSet::storeRowOf(const QSqlQuery& q, std::size_t row)
{
  const QSqlRecord rec = q.record();
  for (int i = 0; i < fieldCount(); ++i) {
    const int c = rec.indexOf(field(i)->fieldName());
    if (c >= 0 && field(i)->kind == FieldKind::Data)
      storeValue(row, field(i), Internal::SqlDataSetImpl::postgresValue(q, c));
  }
}

void SqlDataSet::writeDelete()
{
  if (updateTable.isEmpty())
    throw EQorException(QStringLiteral("Данните не могат да се запишат: не е зададена таблица за запис."));
  QVariantList values;
  const QString where = whereKeys(keys(), values, false);
  const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(updateTable), where);
  Internal::SqlDataSetImpl::execWrite(db_, sql, values, QStringLiteral("Грешка при изтриване от базата данни."));
}

void SqlDataSet::refreshRecord() { refreshRecordFrom(updateTable); }

void SqlDataSet::refreshRecordFrom(const QString& table, const QString& select)
{
  if (!active() || isEmpty() || table.isEmpty())
    return;
  checkBrowseMode();
  QStringList names = splitFieldNames(keyFields);
  if (names.isEmpty()) {
    const QSqlIndex pk = db_.primaryIndex(table);
    for (int i = 0; i < pk.count(); ++i)
      names << pk.fieldName(i);
  }
  if (names.isEmpty())
    throw EQorException(QStringLiteral("Не са зададени ключови полета за запис в \"%1\".").arg(table));
  std::vector<Field*> ks;
  for (const QString& n : names)
    ks.push_back(fieldByName(n));
  QVariantList values;
  if (!select.isEmpty()) {
    for (Field* k : ks)
      values << k->value();
    refreshRecordByQuery(select, values);
    return;
  }
  const QString where = whereKeys(ks, values, false);
  refreshRecordByQuery(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(quoted(table), where), values);
}

void SqlDataSet::refreshRecordByQuery(const QString& select, const QVariantList& values)
{
  if (!active() || isEmpty())
    return;
  checkBrowseMode();
  QSqlQuery q(db_);
  if (!q.prepare(select))
    fail(q, QStringLiteral("Грешка при изпълнение на заявка към базата данни."));
  for (const QVariant& v : values)
    q.addBindValue(SqlParameterValue(v));
  if (!q.exec())
    fail(q, QStringLiteral("Грешка при изпълнение на заявка към базата данни."));
  if (!q.next())
    return;
  const std::size_t row = currentRow();
  storeRowOf(q, row);
  rowRewritten(row);
}

void SqlDataSet::requery()
{
  if (!active())
    return;
  checkBrowseMode();
  QVariantList keyValues;
  std::vector<Field*> ks;
  if (!keyFields.isEmpty() && !isEmpty()) {
    ks = keys();
    for (Field* k : ks)
      keyValues << k->value();
  }
  const int rec = recNo();
  disableControls();
  try {
    close();
    open();
  } catch (...) {
    enableControls();
    throw;
  }
  if (ks.empty() || !locate(keyFields, keyValues))
    setRecNo(rec);
  enableControls();
}

std::vector<SqlDataSet*> AllSqlDataSets() { return Internal::SqlDataSetImpl::registry(); }

std::vector<TClosedSqlDataSet> CloseSqlDataSets(const QSqlDatabase& connection)
{
  std::vector<TClosedSqlDataSet> closed;
  for (::SqlDataSet* ds : std::vector<::SqlDataSet*>(Internal::SqlDataSetImpl::registry())) {
    if (!ds->active() || ds->connection().connectionName() != connection.connectionName())
      continue;
    TClosedSqlDataSet c;
    c.dataSet = ds;
    c.sortText = ds->sortText();
    c.recNo = ds->recNo();
    if (!ds->keyFields.isEmpty() && !ds->isEmpty()) {
      for (const QString& k : ds->keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        Field* f = ds->findField(k.trimmed());
        c.keyValues << (f ? f->value() : QVariant());
      }
    }
    if (ds->state() != DataSetState::Browse)
      ds->cancel();
    ds->close();
    closed.push_back(c);
  }
  return closed;
}

void ReopenSqlDataSets(const std::vector<TClosedSqlDataSet>& closed)
{
  const auto& all = Internal::SqlDataSetImpl::registry();
  for (const TClosedSqlDataSet& c : closed) {
    if (std::find(all.begin(), all.end(), c.dataSet) == all.end())
      continue;
    SqlDataSet* ds = c.dataSet;
    ds->disableControls();
    try {
      ds->open();
    } catch (...) {
      ds->enableControls();
      throw;
    }
    try {
      if (!c.sortText.isEmpty() && ds->sortText() != c.sortText)
        ds->sortBy(c.sortText);
      if (c.keyValues.isEmpty() || !ds->locate(ds->keyFields, c.keyValues))
        ds->setRecNo(c.recNo);
    } catch (const std::exception&) {
      // The position is a convenience: the data set is open again.
    }
    ds->enableControls();
  }
}

void RereadDataSets(const QSqlDatabase& connection)
{
  for (::SqlDataSet* ds : std::vector<::SqlDataSet*>(Internal::SqlDataSetImpl::registry()))
    if (ds->active() && ds->connection().connectionName() == connection.connectionName())
      ds->requery();
}

// ---- SqlTableDataSet ------------------------------------------------------------

void SqlTableDataSet::setRange(const QVariantList& start, const QVariantList& end)
{
  if (start.size() != end.size() || start.size() > splitFieldNames(indexFieldNames).size())
    throw EQorException(QStringLiteral("Границите не съответстват на полетата на подредбата."));
  rangeStart_ = start;
  rangeEnd_ = end;
  if (active())
    requery();
}

void SqlTableDataSet::cancelRange() { setRange({}, {}); }

QString SqlTableDataSet::selectText() const
{
  QString sql = QStringLiteral("SELECT * FROM %1").arg(quoted(tableName));
  const QStringList idx = splitFieldNames(indexFieldNames);
  QStringList conds;
  for (qsizetype i = 0; i < rangeStart_.size(); ++i) {
    const QString f = quoted(idx[i]);
    conds << QStringLiteral("%1 >= ? AND %1 <= ?").arg(f);
  }
  if (!condition.isEmpty())
    conds << QLatin1Char('(') + condition + QLatin1Char(')');
  if (!conds.isEmpty())
    sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
  return sql;
}

void SqlTableDataSet::bindSelect(QSqlQuery& query) const
{
  for (qsizetype i = 0; i < rangeStart_.size(); ++i) {
    query.addBindValue(SqlParameterValue(rangeStart_[i]));
    query.addBindValue(SqlParameterValue(rangeEnd_[i]));
  }
}

void SqlTableDataSet::doOpen()
{
  updateTable = tableName;
  if (keyFields.isEmpty()) {
    const QSqlIndex pk = connection().primaryIndex(tableName);
    QStringList names;
    for (int i = 0; i < pk.count(); ++i)
      names << pk.fieldName(i);
    keyFields = names.join(QLatin1Char(';'));
  }
  SqlDataSet::doOpen();
  DataSet::sortBy(indexFieldNames);
}

// ---- SqlTransaction ---------------------------------------------------------------

namespace Internal::SqlDataSetImpl {

// The transactions open now, with the connections that hold a transaction
// begun on a new session for lost ones (SqlTransactionsLost).
std::vector<::SqlTransaction*>& openTransactions()
{
  static std::vector<::SqlTransaction*> open;
  return open;
}

QSet<QString>& standInTransactions()
{
  static QSet<QString> names;
  return names;
}

// False when the session of a PostgreSQL connection holds no transaction
// (the driver's own state, no statement), where its COMMIT would succeed
// with a mere warning; true on another driver (SQLite's COMMIT without a
// transaction fails by itself).
bool sessionHoldsTransaction(const QSqlDatabase& db)
{
  const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
  // Qt names the type by libpq's struct (pg_conn*).
  if (handle.isValid() && (qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0)) {
    PGconn* connection = *static_cast<PGconn* const*>(handle.constData());
    return connection && PQtransactionStatus(connection) != PQTRANS_IDLE;
  }
  return true;
}

} // namespace Internal::SqlDataSetImpl

ETransactionLost::ETransactionLost()
    : EQorDatabaseError(QStringLiteral("Връзката със сървъра беше прекъсната по време на операцията: нищо от нея не "
                                       "е записано."))
{
}

SqlTransaction::SqlTransaction(const QSqlDatabase& connection) : db_(connection)
{
  if (!db_.transaction())
    throw SqlFailure(db_.lastError(), QStringLiteral("Не може да започне транзакция."));
  active_ = true;
  Internal::SqlDataSetImpl::openTransactions().push_back(this);
}

SqlTransaction::~SqlTransaction()
{
  if (!active_)
    return;
  try {
    rollback();
  } catch (...) {
  }
}

// No longer open; the last lost transaction of the connection rolls back
// the transaction begun on the new session.
void SqlTransaction::end()
{
  using namespace Internal::SqlDataSetImpl;
  active_ = false;
  std::erase(openTransactions(), this);
  if (!lost_)
    return;
  const QString name = db_.connectionName();
  for (const ::SqlTransaction* t : openTransactions())
    if (t->lost_ && t->db_.connectionName() == name)
      return;
  if (standInTransactions().remove(name) && db_.isOpen())
    db_.rollback();
}

void SqlTransaction::commit()
{
  if (!active_)
    return;
  if (lost_ || !Internal::SqlDataSetImpl::sessionHoldsTransaction(db_)) {
    lost_ = true;
    end();
    RereadDataSets(db_);
    throw ETransactionLost();
  }
  if (!db_.commit())
    throw SqlFailure(db_.lastError(), QStringLiteral("Транзакцията не може да бъде потвърдена."));
  active_ = false;
  std::erase(Internal::SqlDataSetImpl::openTransactions(), this);
}

void SqlTransaction::rollback()
{
  if (!active_)
    return;
  const bool lost = lost_;
  end();
  // A session that is gone (a closed connection, or one the rollback finds
  // lost) took its transaction along. The connection's data sets are read
  // again by its restore, never from here: a rollback that unwinds a lost
  // commit or step must not restore the connection itself.
  if (!lost && (!db_.isOpen() || (!db_.rollback() && StatementLostConnection(db_, db_.lastError()))))
    return;
  RereadDataSets(db_);
}

bool SqlTransactionOpen(const QSqlDatabase& connection)
{
  for (const SqlTransaction* t : Internal::SqlDataSetImpl::openTransactions())
    if (t->active() && t->db_.connectionName() == connection.connectionName())
      return true;
  return false;
}

bool SqlTransactionLost(const QSqlDatabase& connection)
{
  for (const SqlTransaction* t : Internal::SqlDataSetImpl::openTransactions())
    if (t->lost() && t->db_.connectionName() == connection.connectionName())
      return true;
  return false;
}

void SqlTransactionsLost(const QSqlDatabase& connection)
{
  bool any = false;
  for (SqlTransaction* t : Internal::SqlDataSetImpl::openTransactions()) {
    if (t->db_.connectionName() == connection.connectionName()) {
      t->lost_ = true;
      any = true;
    }
  }
  const QString name = connection.connectionName();
  if (any && !Internal::SqlDataSetImpl::standInTransactions().contains(name)) {
    QSqlDatabase db = connection;
    if (!db.transaction())
      throw SqlFailure(db.lastError(), QStringLiteral("Не може да започне транзакция."));
    Internal::SqlDataSetImpl::standInTransactions().insert(name);
  }
}
