#pragma once
// The logic of the administrator's table and query tool, apart from its
// window: the statement history, query files (.usq), the folder of a
// database, the tables and the indexes of a folder's database.
//
// Query file: text in Windows-1251, one line per text line: line 1 the
// database name or folder (the "Път" field), then the statement's lines.
//
// Statement history: a list of lines. Each entry is a heading line
// "@SQL@Nomer@ = " + its number, then the database name or folder, then the
// statement's lines, up to the next heading. Beside it: the current number
// (from 0), the highest recorded number and a flag that the statement
// changed since it was last recorded.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace Legacy {

class TQueryHistory {
public:
  struct Entry {
    QString path;
    QStringList statement;
  };
  // The first change of the statement after a recording or a move: the
  // current number goes up by 1 and the changed flag is set.
  void TextChanged();
  // Records the statement under the current number; when the text changed
  // first drops the entry of the current number and all after it.
  void Record(const QString& path, const QStringList& statement);
  // Moves down (Back) or up (Forward) by 1 and gives the entry of the new
  // number (none when there is no such entry). Showing it is no change.
  std::optional<Entry> Back();
  std::optional<Entry> Forward();
  bool BackEnabled() const { return current_ > 1; }
  bool ForwardEnabled() const { return forwardEnabled_; }
  int Current() const { return current_; }
  int Highest() const { return highest_; }
  bool Changed() const { return changed_; }
  const QStringList& Lines() const { return lines_; }
  // The first entry with the number; none when absent.
  std::optional<Entry> EntryOf(int number) const;

private:
  QStringList lines_;
  int current_ = 0;
  int highest_ = 0;
  bool changed_ = false;
  bool forwardEnabled_ = false;
};

// The heading of a history entry.
QString HistoryHeading(int number);

// True when the statement has a line that is not blank.
bool StatementHasText(const QStringList& statement);
// Writes a query file (write to a temporary file, then rename); false when it
// cannot be written, the former file then stays.
bool SaveQueryFile(const QString& fileName, const QString& path, const QStringList& statement);
// Reads a query file: line 1 into path, the rest into statement; false when
// it cannot be read.
bool LoadQueryFile(const QString& fileName, QString& path, QStringList& statement);

// A table's index: its name and its fields joined by ";".
struct TTableIndex {
  QString name;
  QString fields;
};
// The indexes of a table (PRAGMA index_list and index_info); raises
// EQorDatabaseError when they cannot be read.
QList<TTableIndex> ReadTableIndexes(const QSqlDatabase& db, const QString& table);
// The user tables of a database, in name order.
QStringList ReadTableNames(const QSqlDatabase& db);
// The folder of a database connection (the folder of its file).
QString DatabaseFolder(const QSqlDatabase& db);
// A table name chosen from a file list: the part before the first dot,
// unless that dot is the last character ("ABC.DB" gives "ABC").
QString TableNameOfFile(const QString& fileName);

} // namespace Legacy
