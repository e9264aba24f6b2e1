#include "SqlDataSet.h"

#include "SqlErrors.h"
#include "FieldValueRefused.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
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

// A timestamp's text as the server writes it ("yyyy-MM-dd HH:mm:ss[.ffffff]")
// as a wall-clock date-time; invalid for a text it cannot read (infinity, a
// year before Christ). Milliseconds are what a day number keeps.
QVariant wallClockOf(const char* value)
{
  QString text = QString::fromLatin1(value);
  if (const qsizetype dot = text.indexOf(QLatin1Char('.')); dot >= 0)
    text.truncate(dot + 4);
  double dayNumber = 0;
  if (!Internal::DataSetField::parseDateTime(text, FieldType::DateTime, &dayNumber))
    return QVariant();
  return QVariant(DateTimeFromDayNumber(dayNumber));
}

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
  const QVariant at = wallClockOf(PQgetvalue(result, row, column));
  return at.isValid() ? at : q.value(column); // infinity, a year before Christ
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

// The ISO text of a date ("yyyy-MM-dd") and of a time ("HH:mm:ss.zzz")
// appended to out, for the years 1-9999 (false for another: Qt's own text).
// A post writes a date or a time of every row: the digits go straight in.
template <typename Text>
bool appendIsoDate(Text& out, const QDate& d)
{
  const int y = d.year();
  if (y < 1 || y > 9999)
    return false;
  const int m = d.month(), day = d.day();
  const char text[] = {char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10),
                       '-', char('0' + m / 10), char('0' + m % 10), '-', char('0' + day / 10), char('0' + day % 10)};
  for (const char c : text)
    out += c;
  return true;
}

template <typename Text>
void appendIsoTime(Text& out, const QTime& t)
{
  const int h = t.hour(), m = t.minute(), sec = t.second(), ms = t.msec();
  const char text[] = {char('0' + h / 10),   char('0' + h % 10),        ':', char('0' + m / 10), char('0' + m % 10), ':',
                       char('0' + sec / 10), char('0' + sec % 10),      '.', char('0' + ms / 100),
                       char('0' + ms / 10 % 10), char('0' + ms % 10)};
  for (const char c : text)
    out += c;
}

bool sqliteConnection(const QSqlDatabase& db)
{
  return db.driver() && db.driver()->dbmsType() == QSqlDriver::SQLite;
}

// A value bound to a SQLite statement as Qt's SQLite driver binds it: a
// null of any kind as Null, bytes as a blob, a whole number or a flag as an
// integer, a floating number as a double, a time as "hh:mm:ss.zzz", any
// other value as its text.
int bindSqlite(sqlite3_stmt* stmt, int i, const QVariant& value)
{
  const void* data = value.constData();
  switch (value.typeId()) {
  case QMetaType::UnknownType: return sqlite3_bind_null(stmt, i);
  case QMetaType::QString: {
    const QString& text = *static_cast<const QString*>(data);
    if (text.isNull())
      return sqlite3_bind_null(stmt, i);
    return sqlite3_bind_text16(stmt, i, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
  }
  case QMetaType::QByteArray: {
    const QByteArray& bytes = *static_cast<const QByteArray*>(data);
    if (bytes.isNull())
      return sqlite3_bind_null(stmt, i);
    return sqlite3_bind_blob(stmt, i, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
  }
  case QMetaType::Int:
  case QMetaType::Bool: return value.isNull() ? sqlite3_bind_null(stmt, i) : sqlite3_bind_int(stmt, i, value.toInt());
  case QMetaType::Double:
    return value.isNull() ? sqlite3_bind_null(stmt, i) : sqlite3_bind_double(stmt, i, value.toDouble());
  case QMetaType::UInt:
  case QMetaType::LongLong:
    return value.isNull() ? sqlite3_bind_null(stmt, i) : sqlite3_bind_int64(stmt, i, value.toLongLong());
  case QMetaType::QDate:
  case QMetaType::QTime:
  case QMetaType::QDateTime: {
    const bool valid = value.typeId() == QMetaType::QDate   ? static_cast<const QDate*>(data)->isValid()
                       : value.typeId() == QMetaType::QTime ? static_cast<const QTime*>(data)->isValid()
                                                             : static_cast<const QDateTime*>(data)->isValid();
    if (!valid)
      return sqlite3_bind_null(stmt, i);
    const QString text = value.typeId() == QMetaType::QTime
                             ? static_cast<const QTime*>(data)->toString(QStringLiteral("hh:mm:ss.zzz"))
                         : value.typeId() == QMetaType::QDateTime
                             ? static_cast<const QDateTime*>(data)->toString(Qt::ISODateWithMs)
                             : value.toString();
    return sqlite3_bind_text16(stmt, i, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
  }
  default: {
    if (value.isNull())
      return sqlite3_bind_null(stmt, i);
    const QString text = value.toString();
    return sqlite3_bind_text16(stmt, i, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
  }
  }
}

// A value as the text of a parameter (its type's input form; bytes as
// bytea's hex); false for a kind of value not written this way.
bool postgresParameter(const QVariant& value, QByteArray& out, bool& null)
{
  null = false;
  switch (value.typeId()) {
  case QMetaType::UnknownType: null = true; return true;
  case QMetaType::Bool: out = value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false"); return true;
  case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
  case QMetaType::Short: case QMetaType::UShort: out = value.toString().toLatin1(); return true;
  case QMetaType::Double: {
    const double d = value.toDouble();
    out = std::isnan(d)   ? QByteArrayLiteral("NaN")
          : std::isinf(d) ? (d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity"))
                          : QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
    return true;
  }
  case QMetaType::QByteArray: {
    const QByteArray bytes = value.toByteArray();
    null = bytes.isNull();
    out = QByteArrayLiteral("\\x") + bytes.toHex();
    return true;
  }
  case QMetaType::QString:
    out = value.toString().toUtf8();
    null = value.toString().isNull();
    return true;
  case QMetaType::QDate: {
    const QDate& d = *static_cast<const QDate*>(value.constData());
    null = !d.isValid();
    out.clear();
    if (!null && !appendIsoDate(out, d))
      out = d.toString(Qt::ISODate).toLatin1();
    return true;
  }
  case QMetaType::QTime: {
    const QTime& t = *static_cast<const QTime*>(value.constData());
    null = !t.isValid();
    out.clear();
    if (!null)
      appendIsoTime(out, t);
    return true;
  }
  default: return false;
  }
}

// A value of a result as the driver reads it (its type's default reading).
QVariant postgresRead(const PGresult* result, int row, int column)
{
  const Oid type = PQftype(result, column);
  const char* value = PQgetvalue(result, row, column);
  const bool null = PQgetisnull(result, row, column);
  switch (type) {
  case 16: return null ? QVariant(QMetaType(QMetaType::Bool)) : QVariant(value[0] == 't');
  case 20: return null ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(QByteArray(value).toLongLong());
  case 21: case 23: case 24: case 26: case 28: case 29:
    return null ? QVariant(QMetaType(QMetaType::Int)) : QVariant(atoi(value));
  case 700: case 701: case 1700: {
    if (null)
      return QVariant(QMetaType(QMetaType::Double));
    bool ok = false;
    const double d = QByteArray(value).toDouble(&ok);
    if (ok)
      return d;
    if (qstricmp(value, "NaN") == 0)
      return qQNaN();
    if (qstricmp(value, "Infinity") == 0)
      return qInf();
    if (qstricmp(value, "-Infinity") == 0)
      return -qInf();
    return QVariant();
  }
  case 1082:
    return null ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(QDate::fromString(QString::fromLatin1(value), Qt::ISODate));
  case 1083: case 1266:
    return null ? QVariant(QMetaType(QMetaType::QTime)) : QVariant(QTime::fromString(QString::fromLatin1(value), Qt::ISODate));
  case 1114: {
    const QVariant at = null ? QVariant() : wallClockOf(value);
    return at.isValid() ? at : QVariant(QMetaType(QMetaType::QDateTime));
  }
  case 1184: {
    // A moment with its offset ("+03" made "+03:00"), as a local date-time.
    if (null)
      return QVariant(QMetaType(QMetaType::QDateTime));
    QString moment = QString::fromLatin1(value);
    if (moment.size() > 3 && (moment.at(moment.size() - 3) == QLatin1Char('+') || moment.at(moment.size() - 3) == QLatin1Char('-')))
      moment += QStringLiteral(":00");
    return QDateTime::fromString(moment, Qt::ISODate).toLocalTime();
  }
  case 17: {
    if (null)
      return QVariant(QMetaType(QMetaType::QByteArray));
    size_t length = 0;
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value), &length);
    const QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(length));
    PQfreemem(bytes);
    return out;
  }
  default:
    return null ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QString::fromUtf8(value));
  }
}

// PostgreSQL types whose equality is their values' own: a column of one of
// them may be compared in the database with the value read, typed back as
// the column's type (boolean, bytea, the integers, text, the floating types,
// inet, char(n), varchar, date, time, timestamp with and without a time zone,
// numeric, uuid). Any other type (one without an equality, such as json) is
// compared through its text.
bool comparableByValue(unsigned type)
{
  switch (type) {
  case 16: case 17: case 20: case 21: case 23: case 25: case 700: case 701: case 869: case 1042: case 1043:
  case 1082: case 1083: case 1114: case 1184: case 1700: case 2950: return true;
  default: return false;
  }
}

// PostgreSQL's types of whole numbers (bigint, smallint, integer).
bool wholeNumberType(unsigned type) { return type == 20 || type == 21 || type == 23; }

TSqlConnectionRestorer& connectionRestorer()
{
  static TSqlConnectionRestorer restorer;
  return restorer;
}

// The PostgreSQL connection under db, or null.
PGconn* postgresConnection(const QSqlDatabase& db)
{
  if (!db.driver() || db.driver()->dbmsType() != QSqlDriver::PostgreSQL)
    return nullptr;
  const QVariant h = db.driver()->handle();
  // The driver names the handle's type by libpq's struct (pg_conn).
  if (!h.isValid() || (qstrcmp(h.typeName(), "pg_conn*") != 0 && qstrcmp(h.typeName(), "PGconn*") != 0))
    return nullptr;
  return *static_cast<PGconn* const*>(h.constData());
}

// A transaction number of the server taken before the first write of a
// session: every transaction a later write of it runs in has a higher one.
// Kept by connection name, with the session it was taken on.
struct Watermark {
  const PGconn* connection = nullptr;
  int backend = 0;
  qint64 xid = 0;
};

QHash<QString, Watermark>& watermarks()
{
  static QHash<QString, Watermark> all;
  return all;
}

} // namespace Internal::SqlDataSetImpl

// The write statements of a SQLite data set, each prepared once (by its
// text, which names the table and the columns) on the connection's handle.
struct SqlDataSet::KeptStatements {
  struct Statement {
    std::shared_ptr<QSqlQuery> query;
    // The result columns stored into fields, found at the first row and
    // again when the returned names change (the table changed under the
    // statement, which SQLite then prepares anew).
    std::vector<QByteArray> names;
    std::vector<std::pair<int, Field*>> columns;
  };
  const void* handle = nullptr;
  std::unordered_map<QString, Statement> statements;
  // On PostgreSQL: a statement's text with its parameters numbered ($1..),
  // as libpq takes it, by the text with "?".
  std::unordered_map<QString, QByteArray> numbered;
  // On PostgreSQL: the columns a statement returned, each with the field it
  // is stored into (none for a column of no data field), or the transaction
  // number; taken again when the returned names change.
  struct Returned {
    QByteArray name;
    Field* field = nullptr;
    bool writtenIn = false;
  };
  std::unordered_map<QString, std::vector<Returned>> returned;
};

void SetSqlConnectionRestorer(TSqlConnectionRestorer restorer)
{
  Internal::SqlDataSetImpl::connectionRestorer() = std::move(restorer);
}

void ReopenSqlConnection(const QSqlDatabase& connection)
{
  QSqlDatabase db = connection;
  db.close();
  if (!db.open())
    throw SqlFailure(db.lastError(), QStringLiteral("Няма връзка с базата данни."));
  ClearPendingDbErrors(db);
}

void SqlDataSet::storeSqliteRow(sqlite3_stmt* stmt, std::size_t row, const std::vector<std::pair<int, Field*>>& map,
                                bool nullsStored)
{
  // Each value stored as the driver would hand it over (integer as
  // qlonglong, floating as double, text as UTF-16, blob as bytes), taken
  // once (sqlite3_column_value) and read without the connection's lock: a
  // connection is used by one thread only.
  for (const auto& [c, f] : map) {
    sqlite3_value* v = sqlite3_column_value(stmt, c);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: storeInt64(row, f, sqlite3_value_int64(v)); break;
    case SQLITE_FLOAT: storeDouble(row, f, sqlite3_value_double(v)); break;
    case SQLITE_NULL:
      if (nullsStored)
        storeValue(row, f, QVariant());
      break;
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

bool SqlDataSet::writeToSqlite(const QString& sql, const QVariantList& values, const QString& message)
{
  using namespace Internal::SqlDataSetImpl;
  // The kept statement of the text, prepared by the driver (which frees it
  // when the connection closes), run here through SQLite's own interface:
  // the values bound as the driver binds them, the row returned stored as
  // open() stores a row. A failure is reported as the driver reports it.
  const std::shared_ptr<QSqlQuery> q = keptQuery(sql, values, message);
  KeptStatements::Statement& kept = kept_->statements[sql];
  sqlite3_stmt* stmt = sqliteStatement(*q);
  sqlite3_reset(stmt);
  int rc = SQLITE_OK;
  for (int i = 0; i < int(values.size()) && rc == SQLITE_OK; ++i)
    rc = bindSqlite(stmt, i + 1, SqlParameterValue(values[i]));
  const bool bound = rc == SQLITE_OK;
  if (bound)
    rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    const QString text = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt)));
    const int code = sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    RaiseSqlError(db_,
                  QSqlError(bound ? QStringLiteral("Unable to fetch row") : QStringLiteral("Unable to bind parameters"),
                            text, bound ? QSqlError::ConnectionError : QSqlError::StatementError,
                            QString::number(bound ? code : rc)),
                  sql, values, message);
  }
  const bool returned = rc == SQLITE_ROW;
  if (returned) {
    const int count = sqlite3_column_count(stmt);
    bool same = int(kept.names.size()) == count;
    for (int c = 0; same && c < count; ++c)
      same = kept.names[std::size_t(c)] == sqlite3_column_name(stmt, c);
    if (!same) {
      kept.names.clear();
      kept.columns.clear();
      for (int c = 0; c < count; ++c) {
        kept.names.emplace_back(sqlite3_column_name(stmt, c));
        if (Field* f = findField(QString::fromUtf8(kept.names.back())); f && f->kind == FieldKind::Data)
          kept.columns.emplace_back(c, f);
      }
    }
    storeSqliteRow(stmt, currentRow(), kept.columns, true);
    // The rest of the statement's work (a write is done at its first step).
    while (sqlite3_step(stmt) == SQLITE_ROW) {
    }
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return returned;
}

SqlDataSet::DirectWrite SqlDataSet::writeToPostgres(const QString& sql, const QVariantList& values,
                                                    const QString& message)
{
  using namespace Internal::SqlDataSetImpl;
  // One round trip per write through libpq: the statement parsed with its
  // parameters (their types taken from where they stand, as the driver's
  // prepared statement takes them), bound and run at once, nothing kept on
  // the server (a table made again with other column types is parsed
  // afresh); the values as their types' text, the returned row read as the
  // driver reads it. A value of a kind this does not write is left to the
  // driver.
  PGconn* connection = postgresConnection(db_);
  // A query of the driver's still giving rows is the driver's to end.
  if (!connection || PQstatus(connection) != CONNECTION_OK || PQtransactionStatus(connection) == PQTRANS_ACTIVE)
    return DirectWrite::NotRun;
  std::vector<QByteArray> data(std::size_t(values.size()));
  std::vector<const char*> pointers(data.size());
  for (std::size_t i = 0; i < data.size(); ++i) {
    bool null = false;
    if (!postgresParameter(SqlParameterValue(values[qsizetype(i)]), data[i], null))
      return DirectWrite::NotRun;
    pointers[i] = null ? nullptr : data[i].constData();
  }
  if (!kept_)
    kept_ = std::make_unique<KeptStatements>();
  QByteArray& text = kept_->numbered[sql];
  if (text.isEmpty()) {
    // A "?" byte of UTF-8 is always the character itself.
    int n = 0;
    for (const char c : sql.toUtf8()) {
      if (c == '?')
        text += '$' + QByteArray::number(++n);
      else
        text += c;
    }
  }
  ClearPendingDbErrors(db_);
  PGresult* result =
      PQexecParams(connection, text.constData(), int(data.size()), nullptr, pointers.data(), nullptr, nullptr, 0);
  const ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    const QString state = result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
    PQclear(result);
    RaiseSqlError(db_,
                  QSqlError(QStringLiteral("QPSQL: Unable to create query"),
                            QString::fromUtf8(PQerrorMessage(connection)) +
                                (state.isEmpty() ? QString() : QStringLiteral("(%1)").arg(state)),
                            QSqlError::StatementError, state),
                  sql, values, message);
  }
  const bool returned = PQntuples(result) > 0;
  if (returned) {
    std::vector<KeptStatements::Returned>& columns = kept_->returned[sql];
    const int count = PQnfields(result);
    bool same = int(columns.size()) == count;
    for (int c = 0; same && c < count; ++c)
      same = columns[std::size_t(c)].name == PQfname(result, c);
    if (!same) {
      columns.assign(std::size_t(count), {});
      for (int c = 0; c < count; ++c) {
        KeptStatements::Returned& column = columns[std::size_t(c)];
        column.name = PQfname(result, c);
        const QString name = QString::fromUtf8(column.name);
        column.writtenIn = name == QLatin1String("$writtenIn");
        if (Field* f = column.writtenIn ? nullptr : findField(name); f && f->kind == FieldKind::Data)
          column.field = f;
      }
    }
    const std::size_t row = currentRow();
    for (int c = 0; c < count; ++c) {
      const KeptStatements::Returned& column = columns[std::size_t(c)];
      if (column.writtenIn)
        noteWritten(QByteArray(PQgetvalue(result, 0, c)).toLongLong());
      else if (column.field)
        storeValue(row, column.field, postgresRead(result, 0, c));
    }
  }
  PQclear(result);
  return returned ? DirectWrite::Returned : DirectWrite::Empty;
}

SqlDataSet::LostWriteState SqlDataSet::beforeWrite()
{
  using namespace Internal::SqlDataSetImpl;
  LostWriteState state;
  PGconn* connection = postgresConnection(db_);
  if (!connection || PQstatus(connection) != CONNECTION_OK)
    return state;
  state.backend = PQbackendPID(connection);
  state.inTransaction = PQtransactionStatus(connection) != PQTRANS_IDLE;
  Watermark& mark = watermarks()[db_.connectionName()];
  if (mark.connection != connection || mark.backend != state.backend) {
    // Not inside a caller's transaction: its loss is its owner's to settle.
    if (state.inTransaction)
      return state;
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("SELECT txid_snapshot_xmax(txid_current_snapshot())")) || !q.next())
      return state; // a lost connection shows at the write itself
    mark = {connection, state.backend, q.value(0).toLongLong()};
  }
  state.xid = mark.xid;
  return state;
}

// The statement of a write of the row, prepared (a failure raises the
// classified database error under message). On SQLite the statement is
// kept prepared for the next write of the same text; on PostgreSQL it lives
// while the caller holds it (a statement prepared on the server would be
// freed by the driver on whatever session it then has).
std::shared_ptr<QSqlQuery> SqlDataSet::keptQuery(const QString& sql, const QVariantList& values,
                                                 const QString& message)
{
  using namespace Internal::SqlDataSetImpl;
  ClearPendingDbErrors(db_);
  const bool sqlite = sqliteConnection(db_);
  KeptStatements::Statement fresh;
  KeptStatements::Statement* kept = &fresh;
  if (sqlite) {
    if (!kept_)
      kept_ = std::make_unique<KeptStatements>();
    const void* handle = SqliteHandle(db_);
    if (kept_->handle != handle) {
      kept_->statements.clear();
      kept_->handle = handle;
    }
    kept = &kept_->statements[sql];
    // A connection closed and opened again has freed the statements, and
    // its new handle may come at the old address.
    if (kept->query && !sqliteStatement(*kept->query))
      *kept = KeptStatements::Statement();
  }
  if (!kept->query) {
    auto q = std::make_shared<QSqlQuery>(db_);
    if (!q->prepare(sql)) {
      if (sqlite)
        kept_->statements.erase(sql);
      RaiseSqlError(db_, *q, sql, values, message);
    }
    kept->query = std::move(q);
  }
  return kept->query;
}

// Runs one statement of a write of the row, its values bound in order; a
// failure raises the classified database error under message (the
// connection's errors before it are not this write's).
std::shared_ptr<QSqlQuery> SqlDataSet::execWrite(const QString& sql, const QVariantList& values,
                                                 const QString& message)
{
  std::shared_ptr<QSqlQuery> q = keptQuery(sql, values, message);
  for (qsizetype i = 0; i < values.size(); ++i)
    q->bindValue(int(i), SqlParameterValue(values[i]));
  if (!q->exec())
    RaiseSqlError(db_, *q, sql, values, message);
  return q;
}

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
  QString text;
  text.reserve(23);
  if (!Internal::SqlDataSetImpl::appendIsoDate(text, at.date()))
    return QVariant(at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
  text += QLatin1Char('T');
  Internal::SqlDataSetImpl::appendIsoTime(text, at.time());
  return QVariant(text);
}

QString SqlDataSet::quoted(const QString& identifier) const
{
  // Every post names its table and columns: each name is checked once.
  auto it = quotedNames_.constFind(identifier);
  if (it == quotedNames_.cend())
    it = quotedNames_.insert(identifier, QuoteSqlIdentifier(db_, identifier));
  return *it;
}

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

void SqlDataSet::doClose()
{
  kept_.reset();
  quotedNames_.clear();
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
  columnTypes_.clear();
  if (const PGresult* result = Internal::SqlDataSetImpl::postgresResult(q)) {
    for (int c = 0; c < PQnfields(result); ++c)
      columnTypes_.insert(QString::fromUtf8(PQfname(result, c)), PQftype(result, c));
  }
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
    storeSqliteRow(stmt, row, map, false); // the row's values start as Null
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

void SqlDataSet::refuseFractionsOfWholeColumns(const std::vector<Field*>& written) const
{
  // A number with a fraction for a column of whole numbers (as the select
  // reported it on PostgreSQL) would be rounded or refused by the server
  // without naming the field: it is refused here, naming it. SQLite stores
  // such a number as it is.
  for (Field* f : written) {
    const QVariant v = f->value();
    if (v.typeId() != QMetaType::Double ||
        !Internal::SqlDataSetImpl::wholeNumberType(columnTypes_.value(f->fieldName())))
      continue;
    const double d = v.toDouble();
    if (std::isfinite(d) && d == std::trunc(d))
      continue;
    throw EFieldValueRefused(
        QStringLiteral("\"%1\" не е валидна стойност за поле \"%2\".").arg(f->asString(), f->displayLabel()));
  }
}

void SqlDataSet::writeInsert()
{
  if (updateTable.isEmpty())
    throw EQorException(QStringLiteral("Данните не могат да се запишат: не е зададена таблица за запис."));
  QStringList cols, marks;
  QVariantList values;
  std::vector<Field*> written;
  for (int i = 0; i < fieldCount(); ++i) {
    Field* f = field(i);
    if (f->kind != FieldKind::Data || f->isNull())
      continue;
    written.push_back(f);
    cols << quoted(f->fieldName());
    marks << QStringLiteral("?");
    values << f->value();
  }
  refuseFractionsOfWholeColumns(written);
  // The row comes back as the database stored it: the key it generated, the
  // defaults of the columns left out, the values it rounded.
  const QString sql = (cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING *").arg(quoted(updateTable))
                                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING *")
                                            .arg(quoted(updateTable), cols.join(QStringLiteral(", ")),
                                                 marks.join(QStringLiteral(", ")))) +
                      writtenIn();
  // Write errors are classified like the database helpers' (duplicate key
  // with its index, reference on delete with its table, lost connection).
  if (fastWrites && Internal::SqlDataSetImpl::sqliteConnection(db_)) {
    writeToSqlite(sql, values, QStringLiteral("Грешка при запис в базата данни."));
    return;
  }
  const LostWriteState before = beforeWrite();
  std::shared_ptr<QSqlQuery> q;
  try {
    if (fastWrites &&
        writeToPostgres(sql, values, QStringLiteral("Грешка при запис в базата данни.")) != DirectWrite::NotRun)
      return;
    q = execWrite(sql, values, QStringLiteral("Грешка при запис в базата данни."));
  } catch (const EQorSqlError& e) {
    if (e.error().kind != TDbErrorKind::ConnectionLost || !before.backend)
      throw;
    settleLostWrite(WriteKind::Insert, before, e.error());
    return;
  }
  if (q->next()) {
    storeRowOf(*q, currentRow());
    noteWritten(*q);
  }
  q->finish();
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
  refuseFractionsOfWholeColumns(changed);
  const std::vector<Field*> ks = keys();
  QVariantList keyValues;
  const QString where = whereKeys(ks, keyValues, true);
  // On PostgreSQL a column is compared by value only when its type has its
  // values' equality (as the select reported the column).
  const bool pg = db_.driver() && db_.driver()->dbmsType() == QSqlDriver::PostgreSQL;
  const bool byValue = fastWrites && (!pg || std::all_of(changed.begin(), changed.end(), [this](Field* f) {
    return Internal::SqlDataSetImpl::comparableByValue(columnTypes_.value(f->fieldName()));
  }));
  const LostWriteState before = beforeWrite();
  try {
    if (!byValue || !guardedWrite(changed, where, keyValues, false))
      guardedWrite(changed, where, keyValues, true);
  } catch (const EQorSqlError& e) {
    if (e.error().kind != TDbErrorKind::ConnectionLost || !before.backend)
      throw;
    settleLostWrite(WriteKind::Update, before, e.error());
  }
}

bool SqlDataSet::guardedWrite(const std::vector<Field*>& changed, const QString& where, const QVariantList& keyValues,
                              bool readFirst)
{
  const QString conflict = QStringLiteral("Записът е променен или изтрит от друг потребител.");
  const QString message = QStringLiteral("Грешка при запис в базата данни.");
  // A changed field is written only while the row still holds what was read:
  // another copy's change of it is never overwritten unseen. First the
  // update requires, in the database, each changed column to equal the value
  // read, typed back as the column's own type: one statement, which writes
  // whenever the row holds what was read in the same spelling. When it finds
  // nothing, the row is read and what was read is compared by this data
  // set's own reading of the stored value, which a database comparison
  // cannot do (a date spelled its own way, a Date field over a time, a
  // number the server keeps with more digits than were read); the update
  // then requires the very value that was compared, so a change made in
  // between is not overwritten either.
  const bool pg = db_.driver() && db_.driver()->dbmsType() == QSqlDriver::PostgreSQL;
  std::shared_ptr<QSqlQuery> current;
  QSqlRecord rec;
  if (readFirst) {
    current = execWrite(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(quoted(updateTable), where), keyValues,
                        message);
    if (!current->next()) {
      current->finish();
      throw EQorDatabaseError(conflict);
    }
    rec = current->record();
  }
  QStringList sets, unchanged;
  QVariantList values, guardValues;
  for (Field* f : changed) {
    const QString column = quoted(f->fieldName());
    sets << column + QStringLiteral(" = ?");
    values << f->value();
    const QVariant before = oldValue(f);
    if (!readFirst) {
      if (before.isValid()) {
        unchanged << column + QStringLiteral(" = ?");
        guardValues << before;
      } else {
        unchanged << column + QStringLiteral(" IS NULL");
      }
      continue;
    }
    const int c = rec.indexOf(f->fieldName());
    if (c < 0)
      continue; // not a column of the table: the update names it and fails
    const QVariant stored = Internal::SqlDataSetImpl::postgresValue(*current, c);
    const QVariant read = readingOf(f, stored);
    if (read != before || read.isValid() != before.isValid()) {
      current->finish();
      throw EQorDatabaseError(conflict);
    }
    if (stored.isNull()) {
      unchanged << column + QStringLiteral(" IS NULL");
    } else if (pg) {
      // The server's text of the value is exact for every type; the column is
      // put through the same output of its type (format's %s), which a cast
      // to text is not for every type (a boolean's "true" against its "t",
      // a CHAR(n) trimmed against its padding, an inet with its mask).
      unchanged << QStringLiteral("format('%s', %1) = ?").arg(column);
      guardValues << Internal::SqlDataSetImpl::postgresText(*current, c);
    } else {
      // SQLite hands over the value as it is stored: bound back, it is equal.
      unchanged << column + QStringLiteral(" = ?");
      guardValues << current->value(c);
    }
  }
  if (current)
    current->finish();
  values << keyValues << guardValues;
  if (unchanged.isEmpty())
    unchanged << QStringLiteral("1 = 1");
  const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 AND %4 RETURNING *")
                          .arg(quoted(updateTable), sets.join(QStringLiteral(", ")), where,
                               unchanged.join(QStringLiteral(" AND "))) +
                      writtenIn();
  if (!readFirst && Internal::SqlDataSetImpl::sqliteConnection(db_))
    return writeToSqlite(sql, values, message);
  if (!readFirst) {
    if (const DirectWrite direct = writeToPostgres(sql, values, message); direct != DirectWrite::NotRun)
      return direct == DirectWrite::Returned;
  }
  const auto q = execWrite(sql, values, message);
  if (!q->next()) {
    q->finish();
    if (readFirst)
      throw EQorDatabaseError(conflict);
    return false;
  }
  // The row as the database now holds it (what it rounded, what it spelled).
  storeRowOf(*q, currentRow());
  noteWritten(*q);
  q->finish();
  return true;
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
  const QString written = writtenIn();
  const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(updateTable), where) +
                      (written.isEmpty() ? QString() : QStringLiteral(" RETURNING 1") + written);
  if (fastWrites && Internal::SqlDataSetImpl::sqliteConnection(db_)) {
    writeToSqlite(sql, values, QStringLiteral("Грешка при изтриване от базата данни."));
    return;
  }
  const LostWriteState before = beforeWrite();
  try {
    if (fastWrites && writeToPostgres(sql, values, QStringLiteral("Грешка при изтриване от базата данни.")) !=
                          DirectWrite::NotRun)
      return;
    const auto q = execWrite(sql, values, QStringLiteral("Грешка при изтриване от базата данни."));
    if (q->next())
      noteWritten(*q);
    q->finish();
  } catch (const EQorSqlError& e) {
    if (e.error().kind != TDbErrorKind::ConnectionLost || !before.backend)
      throw;
    settleLostWrite(WriteKind::Delete, before, e.error());
  }
}

QString SqlDataSet::writtenIn() const
{
  return Internal::SqlDataSetImpl::postgresConnection(db_) ? QStringLiteral(", txid_current() AS \"$writtenIn\"")
                                                           : QString();
}

void SqlDataSet::noteWritten(const QSqlQuery& q)
{
  const int c = Internal::SqlDataSetImpl::postgresConnection(db_) ? q.record().indexOf(QStringLiteral("$writtenIn")) : -1;
  if (c >= 0)
    noteWritten(q.value(c).toLongLong());
}

void SqlDataSet::noteWritten(qint64 xid)
{
  using namespace Internal::SqlDataSetImpl;
  PGconn* connection = postgresConnection(db_);
  // Rows this session wrote are not newer than its next transaction.
  Watermark& mark = watermarks()[db_.connectionName()];
  if (connection && mark.connection == connection && mark.backend == PQbackendPID(connection))
    mark.xid = std::max(mark.xid, xid + 1);
}

void SqlDataSet::settleLostWrite(WriteKind kind, const LostWriteState& before, const TDbError& lost)
{
  using namespace Internal::SqlDataSetImpl;
  // A statement of a caller's transaction is not repeated alone: the
  // transaction is gone with the session, and its owner repeats it whole.
  if (before.inTransaction)
    throw EQorSqlError(lost, QStringLiteral("Връзката със сървъра прекъсна по време на транзакция: нищо от нея не е "
                                            "записано. Операцията трябва да се изпълни отново."));
  const QString unknown = QStringLiteral("Връзката със сървъра прекъсна и не може да се установи дали записът е "
                                         "направен. Показано е какво съдържа базата данни: проверете реда, преди да "
                                         "го въведете отново.");
  // The connection brought back with this data set kept as it stands (its
  // typed row included).
  resolvingLostWrite_ = true;
  try {
    if (const TSqlConnectionRestorer& restore = connectionRestorer(); restore)
      restore(db_);
    else
      ReopenSqlConnection(db_);
  } catch (const std::exception&) {
    resolvingLostWrite_ = false;
    throw EQorSqlError(lost, QStringLiteral("Връзката със сървъра прекъсна и не е възстановена: не може да се "
                                            "установи дали записът е направен."));
  }
  resolvingLostWrite_ = false;
  if (!db_.isOpen())
    throw EQorSqlError(lost, QStringLiteral("Връзката със сървъра прекъсна и не е възстановена: не може да се "
                                            "установи дали записът е направен."));
  LostWriteOutcome outcome = LostWriteOutcome::Unknown;
  try {
    outcome = lostWriteOutcome(kind, before);
  } catch (const std::exception&) {
    throw EQorSqlError(lost, QStringLiteral("Връзката със сървъра прекъсна и не е възстановена: не може да се "
                                            "установи дали записът е направен."));
  }
  watermarks().remove(db_.connectionName());
  if (outcome == LostWriteOutcome::Done)
    return;
  if (outcome == LostWriteOutcome::NotDone)
    throw EQorDatabaseError(QStringLiteral("Връзката със сървъра прекъсна и записът не е направен. Въведените данни "
                                           "са запазени: запишете ги отново."));
  // Neither known: what the database holds is shown, so the row is not
  // typed again over one that may be stored.
  if (kind != WriteKind::Delete) {
    cancel();
    requery();
  }
  throw EQorDatabaseError(unknown);
}

SqlDataSet::LostWriteOutcome SqlDataSet::lostWriteOutcome(WriteKind kind, const LostWriteState& before)
{
  using namespace Internal::SqlDataSetImpl;
  // The session that lost the answer may still be running the statement:
  // until it has ended, the write may yet be done.
  if (WaitForLostSession(db_, before.backend, QString(), false, 5000) != TLostSessionState::Gone)
    return LostWriteOutcome::Unknown;
  const std::vector<Field*> ks = keys();
  if (kind == WriteKind::Delete) {
    QVariantList values;
    const QString where = whereKeys(ks, values, false);
    const auto q = execWrite(QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(quoted(updateTable), where), values,
                             QStringLiteral("Грешка при изпълнение на заявка към базата данни."));
    const bool stored = q->next();
    q->finish();
    return stored ? LostWriteOutcome::NotDone : LostWriteOutcome::Done;
  }
  if (kind == WriteKind::Update) {
    // The row by its key as read, or by its key as typed: holding every
    // typed value, the update is done; holding every value read, it is not.
    for (const bool old : {true, false}) {
      QVariantList values;
      const QString where = whereKeys(ks, values, old);
      const auto q = execWrite(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(quoted(updateTable), where), values,
                               QStringLiteral("Грешка при изпълнение на заявка към базата данни."));
      if (!q->next()) {
        q->finish();
        continue;
      }
      const QSqlRecord rec = q->record();
      bool asTyped = true, asRead = true;
      for (int i = 0; i < fieldCount(); ++i) {
        Field* f = field(i);
        const QVariant now = f->value(), was = oldValue(f);
        const int c = rec.indexOf(f->fieldName());
        if (f->kind != FieldKind::Data || c < 0 || (now == was && now.isValid() == was.isValid()))
          continue;
        QVariant read;
        try {
          read = readingOf(f, postgresValue(*q, c));
        } catch (const EQorException&) {
          asTyped = asRead = false;
          break;
        }
        asTyped = asTyped && read == now && read.isValid() == now.isValid();
        asRead = asRead && read == was && read.isValid() == was.isValid();
      }
      if (asTyped)
        storeRowOf(*q, currentRow());
      q->finish();
      return asTyped ? LostWriteOutcome::Done : asRead ? LostWriteOutcome::NotDone : LostWriteOutcome::Unknown;
    }
    return LostWriteOutcome::Unknown;
  }
  // An insert: the rows written since the session's first write began
  // (their row version newer than its transaction number). None: the insert
  // was not done. One, holding every typed value as this data set reads it:
  // the insert's row. Anything else (another copy's row written meanwhile)
  // cannot tell; nor can a row with nothing typed, which any row matches.
  if (!before.xid)
    return LostWriteOutcome::Unknown;
  const auto q = execWrite(
      QStringLiteral("SELECT * FROM %1 WHERE age(xmin) <= age(CAST(CAST(? AS TEXT) AS xid)) LIMIT 2")
          .arg(quoted(updateTable)),
      {QString::number(before.xid % (qint64(1) << 32))},
      QStringLiteral("Грешка при изпълнение на заявка към базата данни."));
  if (!q->next()) {
    q->finish();
    return LostWriteOutcome::NotDone;
  }
  const QSqlRecord rec = q->record();
  bool asTyped = true;
  int compared = 0;
  for (int i = 0; i < fieldCount() && asTyped; ++i) {
    Field* f = field(i);
    const int c = rec.indexOf(f->fieldName());
    if (f->kind != FieldKind::Data || f->isNull() || c < 0)
      continue;
    ++compared;
    const QVariant typed = f->value();
    try {
      asTyped = readingOf(f, postgresValue(*q, c)) == typed;
    } catch (const EQorException&) {
      asTyped = false;
    }
  }
  asTyped = asTyped && compared > 0;
  QSqlQuery& found = *q;
  if (asTyped)
    storeRowOf(found, currentRow());
  const bool more = found.next();
  found.finish();
  return asTyped && !more ? LostWriteOutcome::Done : LostWriteOutcome::Unknown;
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
    if (!ds->active() || ds->connection().connectionName() != connection.connectionName() ||
        ds->resolvingLostWrite())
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

int PostgresBackend(const QSqlDatabase& connection)
{
  PGconn* handle = Internal::SqlDataSetImpl::postgresConnection(connection);
  return handle && PQstatus(handle) == CONNECTION_OK ? PQbackendPID(handle) : 0;
}

TLostSessionState WaitForLostSession(const QSqlDatabase& connection, int backend, const QString& sessionName,
                                     bool idleEnds, int waitMs)
{
  const QString sql = QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = ? AND pid <> pg_backend_pid()") +
                      (sessionName.isEmpty() ? QString() : QStringLiteral(" AND application_name = ?"));
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    QSqlQuery q(connection);
    q.prepare(sql);
    q.addBindValue(backend);
    if (!sessionName.isEmpty())
      q.addBindValue(sessionName);
    if (!q.exec())
      return TLostSessionState::Unseen;
    if (!q.next())
      return TLostSessionState::Gone;
    if (idleEnds && q.value(0).toString() == QLatin1String("idle"))
      return TLostSessionState::Idle;
    if (waited.elapsed() >= waitMs)
      return TLostSessionState::Busy;
    QThread::msleep(100);
  }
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
