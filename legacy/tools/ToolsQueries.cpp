/*
 * Keeps the statements of the query tool as one flat list of lines, reads and writes query files,
 * and lists the tables and indexes of an SQLite database. For a new statement the history expects
 * TextChanged before Record: the first raises the current number, the second cuts the list from
 * that number on and appends. Back and Forward only move the number and look the entry up. The
 * file and database functions share no state with the history.
 */
#include "ToolsQueries.h"

#include "GlobalUFiles.h"
#include "GlobalUText.h"
#include "QorException.h"
#include "SqlDataSet.h"
#include "SqlErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>

namespace Internal::ToolsQueriesImpl {

const QString headingPrefix = QStringLiteral("@SQL@Nomer@ = ");

// Index of the first heading line of the number; -1 when absent.
int headingLine(const QStringList& lines, int number)
{
  // Whole lines are compared, so number 1 does not match the heading of 10.
  const QString heading = Legacy::HistoryHeading(number);
  for (int i = 0; i < lines.size(); ++i)
    if (lines[i] == heading)
      return i;
  return -1;
}

[[noreturn]] void indexError(const QSqlQuery& q)
{
  throw SqlFailure(q.lastError(), QStringLiteral("Не може да се намерят индексите на таблицата!"));
}

} // namespace Internal::ToolsQueriesImpl

namespace Legacy {

using namespace Internal::ToolsQueriesImpl;

QString HistoryHeading(int number) { return headingPrefix + QString::number(number); }

void TQueryHistory::TextChanged()
{
  if (changed_)
    return;
  ++current_;
  changed_ = true;
}

// With entries 1, 2 and 3 and one Back, the current number is 2; a change makes it 3, so the
// recording cuts from heading 3 on and appends the new 3. Without a change nothing is cut and the
// entry is added again under the same number.
void TQueryHistory::Record(const QString& path, const QStringList& statement)
{
  if (changed_) {
    // The entry of the current number and every later one give way.
    for (int i = 0; i < lines_.size(); ++i) {
      if (lines_[i].startsWith(headingPrefix) && lines_[i].mid(headingPrefix.size()).toInt() >= current_) {
        lines_ = lines_.mid(0, i);
        break;
      }
    }
    forwardEnabled_ = false;
  }
  lines_ << HistoryHeading(current_) << path << statement;
  changed_ = false;
  highest_ = current_;
}

std::optional<TQueryHistory::Entry> TQueryHistory::EntryOf(int number) const
{
  const int at = headingLine(lines_, number);
  if (at < 0 || at + 1 >= lines_.size())
    return std::nullopt;
  Entry e;
  e.path = lines_[at + 1];
  for (int i = at + 2; i < lines_.size() && !lines_[i].startsWith(headingPrefix); ++i)
    e.statement << lines_[i];
  return e;
}

std::optional<TQueryHistory::Entry> TQueryHistory::Back()
{
  --current_;
  changed_ = false;
  forwardEnabled_ = true;
  return EntryOf(current_);
}

std::optional<TQueryHistory::Entry> TQueryHistory::Forward()
{
  ++current_;
  changed_ = false;
  // With 3 as the highest recorded number, moving from 2 to 3 switches it off.
  forwardEnabled_ = current_ < highest_;
  return EntryOf(current_);
}

bool StatementHasText(const QStringList& statement)
{
  for (const QString& line : statement)
    if (!line.trimmed().isEmpty())
      return true;
  return false;
}

bool SaveQueryFile(const QString& fileName, const QString& path, const QStringList& statement)
{
  QStringList lines{path};
  lines << statement;
  // An empty result of WriteFileReplacing means success. LoadQueryFile strips the closing line
  // break again, so blank lines at the end of a statement survive.
  return WriteFileReplacing(fileName, WideStringToString(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), 1251))
      .isEmpty();
}

bool LoadQueryFile(const QString& fileName, QString& path, QStringList& statement)
{
  QFile file(fileName);
  if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
    return false;
  QStringDecoder decoder("windows-1251");
  QString text = decoder(file.readAll());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList lines = text.split(QLatin1Char('\n'));
  // Only one empty last piece goes, the one after the closing line break. An empty file gives an
  // empty path and no statement, and still counts as read.
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  path = lines.isEmpty() ? QString() : lines.takeFirst();
  statement = lines;
  return true;
}

QList<TTableIndex> ReadTableIndexes(const QSqlDatabase& db, const QString& table)
{
  const QString quoted = QuoteSqlIdentifier(db, table);
  QSqlQuery list(db);
  if (!list.exec(QStringLiteral("PRAGMA index_list(%1)").arg(quoted)))
    indexError(list);
  QStringList names;
  const int nameColumn = list.record().indexOf(QStringLiteral("name"));
  while (list.next())
    names << list.value(nameColumn).toString();
  QList<TTableIndex> indexes;
  for (const QString& name : names) {
    QSqlQuery info(db);
    if (!info.exec(QStringLiteral("PRAGMA index_info(%1)").arg(QuoteSqlIdentifier(db, name))))
      indexError(info);
    QStringList fields;
    const int column = info.record().indexOf(QStringLiteral("name"));
    while (info.next())
      fields << info.value(column).toString();
    indexes.append(TTableIndex{name, fields.join(QLatin1Char(';'))});
  }
  return indexes;
}

QStringList ReadTableNames(const QSqlDatabase& db)
{
  QStringList names = db.tables(QSql::Tables);
  // SQLite keeps its own tables under this prefix, such as sqlite_sequence for AUTOINCREMENT keys.
  names.removeIf([](const QString& n) { return n.startsWith(QLatin1String("sqlite_")); });
  names.sort(Qt::CaseInsensitive);
  return names;
}

QString DatabaseFolder(const QSqlDatabase& db)
{
  const QString file = db.databaseName();
  return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

QString TableNameOfFile(const QString& fileName)
{
  const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
  if (dot < 0 || dot == fileName.size() - 1)
    return fileName;
  return fileName.left(dot);
}

} // namespace Legacy
