/*
 * Imports text files line by line into the company's tables. An import function describes its kind
 * in a KindRun (table, fixed values, line parser, clearing step) and runKind does the rest: it
 * opens the file, clears the current rows, decodes the lines and hands them to the parser, which
 * fills an ImportTable by append, set and post. The table keeps posted rows and writes them in
 * runs, under savepoints inside one transaction, so that a refused row can be taken back alone.
 * Kind 13 takes another path, where Quillon loads the file itself. RunImportKind chooses the
 * function by the number of the kind.
 */
#include "ImportRun.h"

#include "AgencyFileWriter.h"
#include "CompanySchema.h"
#include "DataModules.h"
#include "Declr1Line.h"
#include "GlobalUMessages.h"
#include "IdentValidators.h"
#include "ImportClear.h"
#include "ImportFields.h"
#include "IncomeCertificateFile.h"
#include "ProgressWindow.h"
#include "ProtocolBinding.h"
#include "QorException.h"
#include "MemDataSet.h"
#include "SqlErrors.h"
#include "SqlHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringDecoder>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <type_traits>
#include <vector>

namespace Internal::ImportRunImpl {

// Brasko's DravoToPril15 (its export header declares it; that header cannot
// share a translation unit with the binder's table, which names another
// library's procedure of the same name).
using DravoToPril15Proc = bool(const QString& line, QString& xml);

// The first character picks the type and only for 'A' is the rest read, as the size: "A25" gives
// String and 25. An empty or unknown code gives WideString, and the size is then 0.
FieldType typeOfCode(const QString& code, int* size)
{
  *size = 0;
  switch (code.isEmpty() ? char16_t(0) : code.at(0).unicode()) {
  case 'A':
    *size = code.mid(1).toInt();
    return FieldType::String;
  case 'I': return FieldType::Integer;
  case 'S': return FieldType::SmallInt;
  case 'N': return FieldType::Float;
  case 'D': return FieldType::Date;
  case 'M': return FieldType::Memo;
  case '+': return FieldType::AutoInc;
  default: break;
  }
  return FieldType::WideString;
}

// The progress window TInd of one run.
class IndImportProgress : public ImportProgress {
public:
  IndImportProgress()
  {
    window_ = new TInd;
    window_->setWindowTitle(QStringLiteral("Импорт на данни"));
    ProgressWindow = window_;
  }
  ~IndImportProgress() override
  {
    // The global pointer is cleared only while it still names this window, so that a window set by
    // someone else in the meantime is left alone.
    if (ProgressWindow == window_) {
      ProgressWindow = nullptr;
    }
    delete window_;
  }
  void start(qint64 maximum) override
  {
    // The bar counts in ints: a very large file is shown in kilobytes.
    scale_ = maximum > INT_MAX ? 1024 : 1;
    // A file of 3221225472 bytes is above INT_MAX, so the bar runs to 3145728. setPosition divides
    // by the same scale, which is why start has to come before it.
    window_->Start(int(maximum / scale_), TInd::CopyFiles, false);
  }
  void setPosition(qint64 position) override { window_->SetPosition(int(position / scale_)); }
  bool interrupted() const override { return ProgressInterrupted; }
  void hide() override { window_->hide(); }
  void show() override { window_->show(); }

private:
  TInd* window_ = nullptr;
  qint64 scale_ = 1;
};

// Empty until SetImportProgressFactory stores something; makeProgress then falls back to the TInd
// window.
std::function<std::unique_ptr<ImportProgress>()>& progressFactory()
{
  static std::function<std::unique_ptr<ImportProgress>()> factory;
  return factory;
}

ImportLineParser& declr1Parser()
{
  // Starts with the built-in parser. SetDeclr1LineParser may replace it, also by an empty one,
  // which ImportDeclr1File refuses before anything is cleared.
  static ImportLineParser parser = ParseDeclr1Line;
  return parser;
}

// The day numbers of the data-set model count from this day.
QDate dayZero() { return QDate(1899, 12, 30); }

// A savepoint statement, run unprepared (PostgreSQL prepares none).
void savepointSql(const QSqlDatabase& db, const QString& sql)
{
  QSqlQuery q(db);
  if (!q.exec(sql)) {
    RaiseSqlError(db, q, sql, {}, QStringLiteral("Грешка при запис в базата данни."));
  }
}

// A text's UTF-8 bytes appended to Bytes as the text of Cell (the form the
// database stores, so that SQLite need not translate it per value); false,
// with nothing appended, for a text with a surrogate, which is kept as UTF-16.
bool appendUtf8(QStringView text, std::vector<char>& bytes, ImportTable::Cell& cell)
{
  const std::size_t start = bytes.size();
  // Room for the worst case, three bytes for each UTF-16 unit; the unused end is cut off after the
  // loop.
  bytes.resize(start + std::size_t(text.size()) * 3);
  char* out = bytes.data() + start;
  for (const QChar ch : text) {
    const char16_t u = ch.unicode();
    // One byte below 0x80, two below 0x800 and three from there on: U+0410 (А) becomes 0xD0 0x90,
    // since 0x410 >> 6 is 0x10 and the low six bits are 0x10 too.
    if (u < 0x80) {
      *out++ = char(u);
    } else if (u < 0x800) {
      *out++ = char(0xC0 | (u >> 6));
      *out++ = char(0x80 | (u & 0x3F));
    } else if (QChar::isSurrogate(u)) {
      // Back to the old length, so that the offsets of the texts stored before stay right and no
      // half text is left behind.
      bytes.resize(start);
      return false;
    } else {
      *out++ = char(0xE0 | (u >> 12));
      *out++ = char(0x80 | ((u >> 6) & 0x3F));
      *out++ = char(0x80 | (u & 0x3F));
    }
  }
  bytes.resize(std::size_t(out - bytes.data()));
  cell.kind = ImportTable::Cell::Text;
  // An offset and not a pointer, because the vector may move its bytes when it grows.
  cell.at = qint64(start);
  cell.size = qint32(bytes.size() - start);
  return true;
}

// The kept rows are written in runs of this many (and before a question).
constexpr qsizetype kKeptRowsPerWrite = 1000;

// Which conversion readLine applies to the bytes of a line; it matters only when the file is in
// the DOS code page.
enum class Conversion { DosToWin, DosToWinLetters };

// What a kind gives the one import run.
struct KindRun {
  QString table;
  // Values that append puts into every new row before the parser sets its own fields.
  QVariantMap fixed;
  Conversion conversion = Conversion::DosToWin;
  ImportLineParser parse;
  // Empties the current rows, asking the user where needed. runKind does not look at the result:
  // after a No the imported rows join the ones that are there.
  std::function<bool()> clear;
  // Kinds 6 and 8: the header table (its key column has the same name).
  QString headerTable;
  // Checks before anything changes; false after its message.
  std::function<bool()> ready;
};

// Opens the import file; a missing or unreadable one is reported.
bool openImportFile(QFile& file, const QString& fileName)
{
  const QFileInfo info(fileName);
  if (fileName.trimmed().isEmpty() || !info.exists() || !info.isFile()) {
    MessageDlgQor(QStringLiteral("Файлът \"%1\" не е открит!").arg(fileName), mtError, mbOK, 0, mrOk);
    return false;
  }
  file.setFileName(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    MessageDlgQor(QStringLiteral("Файлът \"%1\" не може да бъде отворен!").arg(fileName), mtError, mbOK, 0, mrOk);
    return false;
  }
  return true;
}

// Windows-1251 gives each byte a character of its own: the characters of the
// 256 bytes, taken once from the decoder (0 for a byte that gives none or an
// error, whose line then goes through the decoder).
const std::array<char16_t, 256>& windows1251()
{
  static const std::array<char16_t, 256> table = [] {
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
      // A new decoder for each byte, so that an error at one byte is not still reported for the
      // next.
      QStringDecoder decoder("windows-1251");
      const char byte = char(b);
      const QString c = decoder(QByteArrayView(&byte, 1));
      t[std::size_t(b)] = c.size() == 1 && !decoder.hasError() ? c.at(0).unicode() : char16_t(0);
    }
    return t;
  }();
  return table;
}

// The next line without its line end, into Line; converted from the DOS page
// when asked.
void readLine(QFile& file, bool dos, Conversion conversion, QString& line)
{
  // The bytes of the line in one buffer of the thread (no allocation per
  // line); a line longer than the buffer makes it grow.
  static thread_local QByteArray bytes;
  if (bytes.size() < 4096) {
    bytes.resize(4096);
  }
  qsizetype size = 0;
  for (;;) {
    const qint64 got = file.readLine(bytes.data() + size, bytes.size() - size);
    if (got <= 0) {
      break;
    }
    size += qsizetype(got);
    // QFile::readLine leaves one byte for its closing zero, so a buffer of 4096 takes 4095 bytes
    // at most. Fewer bytes without a line end mean the last line of the file. Exactly 4095 without
    // one mean that the line goes on: the buffer is doubled to 8192 and reading continues at the
    // same place.
    if (bytes.at(size - 1) == '\n' || size < bytes.size() - 1) {
      break;
    }
    bytes.resize(bytes.size() * 2);
  }
  bytes.truncate(size);
  // Gives the buffer its full size back on every way out, so that the next line starts with all
  // the room already allocated.
  const auto room = qScopeGuard([] { bytes.resize(bytes.capacity()); });
  while (bytes.endsWith('\n') || bytes.endsWith('\r')) {
    bytes.chop(1);
  }
  if (dos) {
    if (conversion == Conversion::DosToWinLetters) {
      DosToWinLetters(bytes);
    } else {
      DosToWin(bytes);
    }
  }
  const std::array<char16_t, 256>& table = windows1251();
  line.resize(bytes.size());
  char16_t* out = reinterpret_cast<char16_t*>(line.data());
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes.at(i));
    out[i] = table[byte];
    // A zero from a byte that is not zero marks a byte the table has no character for; the whole
    // line is then decoded again from its bytes. A real zero byte stays a zero character.
    if (out[i] == 0 && byte != 0) {
      // Windows-1251 keeps no state between lines: one decoder serves the run.
      static thread_local QStringDecoder decoder("windows-1251");
      line = decoder(bytes);
      return;
    }
  }
}

std::unique_ptr<ImportProgress> makeProgress()
{
  if (progressFactory()) {
    return progressFactory()();
  }
  return MakeImportProgress();
}

// Runs one kind from opening the file to the commit. The result becomes true once a line was
// parsed or its failure was ignored. It is false for a file with nothing but blank lines and when
// the user answers No at a failed line. Once the reading has begun, the rows accepted up to the
// end stay in the table in either case.
bool runKind(const QString& fileName, int codePage, const KindRun& kind)
{
  QFile file;
  if (!openImportFile(file, fileName)) {
    return false;
  }
  if (kind.ready && !kind.ready()) {
    return false;
  }
  const bool dos = codePage == kImportDos;
  // Counts the lines of the file itself, the header and blank ones included, so that the number in
  // a question is the one a text editor shows.
  int lineNo = 1;
  IntraStatHeader header;
  if (!kind.headerTable.isEmpty()) {
    // The header is read and checked before anything is cleared.
    QString line;
    if (!file.atEnd()) {
      readLine(file, dos, kind.conversion, line);
    }
    QString message;
    if (!ParseIntraStatHeader(line, header, message)) {
      MessageDlgQor(message, mtError, mbOK, 0, mrOk);
      return false;
    }
    lineNo = 2;
  }
  std::unique_ptr<ImportProgress> progress = makeProgress();
  // Comes after the checks of the file, the parser and the header, so that an import which cannot
  // start leaves the current rows alone.
  kind.clear();
  const QSqlDatabase db = CompanyDatabase();
  // A current header kept with its rows (No to the clearing question) stays:
  // the file's rows join the declaration it describes.
  if (!kind.headerTable.isEmpty() &&
      SqlScalar(db, QStringLiteral("select count(*) from %1 where %1 = 0").arg(QuoteIdent(kind.headerTable))).toInt() == 0) {
    try {
      // The key is 0, like the ExportNo that the rows of these kinds get as a fixed value. The
      // statement runs before the transaction of the rows begins.
      ExecSql(db,
              QStringLiteral("insert into %1 (%1, \"Godina\", \"Mesec\", \"PorNomer\", \"Tip\", \"Status\") "
                             "values (?, ?, ?, ?, ?, ?)")
                  .arg(QuoteIdent(kind.headerTable)),
              {0, header.year, header.month, header.sequence, header.type, 0});
    } catch (const std::exception& e) {
      ShowExceptionMsg(e);
      return false;
    }
  }
  ImportTable table(db, kind.table, kind.fixed);
  // The rows go in under one transaction, committed when the run ends however
  // it ends (a commit per row would cost the disk a sync per row). The rows
  // are kept and written in runs; a row the database refuses is taken back
  // alone, so a failed line takes back only its unposted row and the rows
  // posted before stay, as without the transaction.
  SqlTransaction transaction(db);
  table.keepRows();
  // Turned off after the loop: the last writeKept may still ask about refused rows, and the answer
  // must not bring the progress window back.
  bool running = true;
  // The question about a failed line; false ends the run.
  const auto ignore = [&](int line) {
    progress->hide();
    const int answer = AskAgencyQuestion(QStringLiteral("Възникнала е грешка при поглъщане на ред No ") +
                                             QString::number(line) + QStringLiteral(". Да се игнорира ли?"),
                                         mtWarning, mbYes | mbNo, mbYes, mrNo);
    if (answer != mrYes) {
      return false;
    }
    if (running) {
      progress->show();
    }
    return true;
  };
  int refusedLine = 0;
  const auto refused = [&](int line) {
    refusedLine = line;
    return ignore(line);
  };
  progress->start(file.size());
  bool result = false;
  QString line; // one buffer for the lines of the run
  while (!file.atEnd() && !progress->interrupted()) {
    readLine(file, dos, kind.conversion, line);
    progress->setPosition(file.pos());
    if (line.trimmed().isEmpty()) {
      // An empty line (a file ending with an extra line end) holds no row.
      ++lineNo;
      continue;
    }
    // The kept rows carry this number, because the database may refuse them many lines later.
    table.setLine(lineNo);
    try {
      kind.parse(line, table);
      result = true;
    } catch (const std::exception&) {
      // The row of the failed line is dropped; rows posted before stay. The
      // rows kept before are written first, so that the questions come in
      // the order of the lines.
      table.cancel();
      refusedLine = 0;
      if (!table.writeKept(refused)) {
        result = false;
        break;
      }
      // A row of this line the database refused was asked about already.
      if (refusedLine != lineNo && !ignore(lineNo)) {
        result = false;
        break;
      }
      result = true;
    }
    // Checked between lines and not inside post, so that all rows of one line are written by the
    // same call. writeKept relies on this when it skips the remaining rows of a refused line.
    if (table.keptRows() >= kKeptRowsPerWrite && !table.writeKept(refused)) {
      result = false;
      break;
    }
    ++lineNo;
  }
  running = false;
  progress->hide();
  // Nothing half filled may be left open, or its cells would be carried over as the first row of a
  // next run.
  table.cancel();
  // The rows of the lines read (an interrupted run keeps them too).
  if (!table.writeKept(refused)) {
    result = false;
  }
  transaction.commit();
  return result;
}

// Takes one field for each entry, in the order of the line. A nullptr entry takes its field off
// the line without storing it, so leaving the entry out would shift all the columns after it.
void setFields(ImportTable& table, QStringView& line, std::initializer_list<const char*> columns,
               QStringView (*take)(QStringView&))
{
  for (const char* column : columns) {
    const QStringView value = take(line);
    if (column) {
      table.set(QLatin1String(column), value);
    }
  }
}

// The Take functions are overloaded or need a separator; these three have one plain signature,
// which setFields and intraStatLine take as a function pointer.
QStringView takeComma(QStringView& line) { return TakeCommaField(line); }
QStringView takeTab(QStringView& line) { return TakeSeparatedField(line, QLatin1Char('\t')); }
QStringView takeBar(QStringView& line) { return TakeSeparatedField(line, QLatin1Char('|')); }

void setDateOfThree(ImportTable& table, QStringView& line, const char* column)
{
  // Taken in three statements because C++ leaves the order open in which the arguments of a call
  // are evaluated, and the fields must come off the line as day, month, year.
  const QString day = TakeCommaField(line).toString();
  const QString month = TakeCommaField(line).toString();
  const QString year = TakeCommaField(line).toString();
  table.setDate(QLatin1String(column), DateOfParts(day, month, year));
}

QVariantMap statusZero() { return {{QStringLiteral("Status"), 0}}; }
QVariantMap exportNoZero() { return {{QStringLiteral("ExportNo"), 0}}; }

// Serves the tab, bar and fixed-width kinds too, as the way a line is cut belongs to the parser.
// headerTable and ready stay empty, and runKind skips their steps unless the caller fills them in.
KindRun commaKind(const char* table, QVariantMap fixed, ImportLineParser parse, std::function<bool()> clear,
                  Conversion conversion = Conversion::DosToWin)
{
  KindRun k;
  k.table = QLatin1String(table);
  k.fixed = std::move(fixed);
  k.parse = std::move(parse);
  k.clear = std::move(clear);
  k.conversion = conversion;
  return k;
}

} // namespace Internal::ImportRunImpl

// ---- the kind's table ----

// A prepared insert of the filled columns of rows. On SQLite the statement is
// stepped through the connection's own handle, the values bound as the Qt
// driver binds the values a data-set field gives (the same stored types and
// texts), without the driver's per-value bookkeeping; on other databases
// through a prepared QSqlQuery with those values.
class ImportTable::Insert {
public:
  Insert(const QSqlDatabase& db, const QString& sql, bool direct) : db_(db), sql_(sql)
  {
    if (direct) {
      // For SQLite the driver's handle holds a sqlite3*, and constData gives the address of that
      // pointer, hence the extra level in the cast. The connection stays the property of the
      // driver.
      const QVariant handle = db.driver()->handle();
      sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
      if (!connection || sqlite3_prepare16_v2(connection, sql.utf16(), int(sql.size() * 2), &stmt_, nullptr) != SQLITE_OK) {
        const QString message = connection ? QString::fromUtf8(sqlite3_errmsg(connection)) : QString();
        // A destructor does not run for an object whose constructor throws, so the statement is
        // released here. The message is copied first, since later calls on the connection may
        // change it.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw EQorDatabaseError(QStringLiteral("Грешка при запис в базата данни.\n") + message);
      }
      return;
    }
    query_ = std::make_unique<QSqlQuery>(db);
    if (!query_->prepare(sql)) {
      RaiseSqlError(db, *query_, sql, {}, QStringLiteral("Грешка при запис в базата данни."));
    }
  }
  // Finalizing a null statement does nothing, so this also fits an Insert that works through
  // query_.
  ~Insert() { sqlite3_finalize(stmt_); }
  Insert(const Insert&) = delete;
  Insert& operator=(const Insert&) = delete;

  // SQLite: the filled cells of a row bound in column order.
  void exec(const Cell* cells, std::size_t count, const char* texts, const char16_t* texts16)
  {
    // Counts the bound parameters, not the columns. A row with only its second and fourth column
    // filled binds them as 1 and 2, which matches the column list insertRow wrote for that
    // pattern.
    int at = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const Cell& c = cells[i];
      switch (c.kind) {
      case Cell::Null: continue;
      case Cell::Whole: sqlite3_bind_int(stmt_, ++at, int(c.whole)); break;
      case Cell::Real: sqlite3_bind_double(stmt_, ++at, c.real); break;
      case Cell::Text:
        // An empty text is a text, not a Null.
        sqlite3_bind_text(stmt_, ++at, c.size > 0 ? texts + c.at : "", c.size, SQLITE_STATIC);
        break;
      case Cell::Text16: sqlite3_bind_text16(stmt_, ++at, texts16 + c.at, c.size * 2, SQLITE_STATIC); break;
      case Cell::Date: {
        // As the driver binds a date: its ISO text.
        const QString text = QDate::fromJulianDay(c.day).toString(Qt::ISODate);
        // The text dies at the end of this case, so SQLite has to copy it. The other texts lie in
        // the table's buffers, which stay unchanged until the step is done, and are bound without
        // a copy.
        sqlite3_bind_text16(stmt_, ++at, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
        break;
      }
      }
    }
    const int step = sqlite3_step(stmt_);
    // Reset after a failure as well, so that the statement can serve the next row and does not
    // stay active. Its old bindings need no clearing, as a row of the same pattern binds every
    // parameter again.
    sqlite3_reset(stmt_);
    if (step != SQLITE_DONE) {
      sqlite3* connection = sqlite3_db_handle(stmt_);
      throw EQorDatabaseError(QStringLiteral("Грешка при запис в базата данни.\n") +
                              QString::fromUtf8(sqlite3_errmsg(connection)));
    }
  }

  // Elsewhere: the values of the filled columns.
  void exec(const QVariantList& values)
  {
    for (qsizetype i = 0; i < values.size(); ++i) {
      query_->bindValue(int(i), values.at(i));
    }
    if (!query_->exec()) {
      RaiseSqlError(db_, *query_, sql_, values, QStringLiteral("Грешка при запис в базата данни."));
    }
  }

private:
  QSqlDatabase db_;
  QString sql_;
  // Either this or query_ is set, depending on the database, and the matching exec must be called;
  // insertRow chooses it by direct_.
  sqlite3_stmt* stmt_ = nullptr;
  std::unique_ptr<QSqlQuery> query_;
};

ImportTable::ImportTable(const QSqlDatabase& db, const QString& table, const QVariantMap& fixedValues)
    : db_(db), table_(table), fixed_(fixedValues)
{
  // Columns and their types come from the program's own schema and not from the database, so a
  // table missing there is an error at once.
  const TableDef* def = FindCompanyTableDef(table);
  if (!def) {
    throw EQorException(QStringLiteral("Непозната таблица \"%1\".").arg(table));
  }
  for (const FieldDef& f : TableFields(*def)) {
    int size = 0;
    const FieldType type = Internal::ImportRunImpl::typeOfCode(f.type, &size);
    columns_.push_back({f.name, type, size});
  }
  const QVariant handle = db_.driver()->handle();
  // The type name of the handle tells SQLite from the other drivers. Everything that follows from
  // it, direct stepping or a prepared QSqlQuery, is decided here once for the table.
  direct_ = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0;
  mask_.resize(qsizetype(columns_.size()));
}

// Defined here and not in the class, because destroying the held inserts needs the complete type
// Insert.
ImportTable::~ImportTable() = default;

void ImportTable::keepRows()
{
  keeping_ = true;
  // The run is checked only after a whole line, and a line of Declr6 can post four rows: with 999
  // kept it ends at 1003. The spare rows keep the vectors from being reallocated for that.
  const std::size_t rows = std::size_t(Internal::ImportRunImpl::kKeptRowsPerWrite) + 8;
  cells_.reserve(rows * columns_.size());
  kept_.reserve(rows);
}

std::size_t ImportTable::maskOfOpenRow()
{
  // Rows lie one after another in a flat vector, as many cells each as there are columns. The kept
  // rows come first and the open one last, so with 3 kept rows of 20 columns the open row starts
  // at cell 60.
  const Cell* row = cells_.data() + kept_.size() * columns_.size();
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    // One character for each column, so a row of three columns with the middle one empty is "101".
    // Rows with the same pattern share one prepared statement.
    mask_[qsizetype(i)] = row[i].kind == Cell::Null ? '0' : '1';
  }
  // Neighbouring rows mostly fill the same columns, so the last pattern is tried before the search
  // through all of them.
  if (lastMask_ < masks_.size() && masks_[lastMask_] == mask_) {
    return lastMask_;
  }
  const auto it = std::find(masks_.begin(), masks_.end(), mask_);
  lastMask_ = std::size_t(it - masks_.begin());
  if (it == masks_.end()) {
    masks_.push_back(mask_);
    // An empty place that keeps inserts_ in step with masks_; insertRow prepares the statement
    // when it first needs it.
    inserts_.emplace_back();
  }
  return lastMask_;
}

// Null columns are left out of the statement instead of being bound as Null, so the database gives
// them the defaults of the table.
void ImportTable::insertRow(const Cell* cells, std::size_t mask)
{
  std::unique_ptr<Insert>& insert = inserts_[mask];
  if (!insert) {
    const QByteArray& filled = masks_[mask];
    QStringList cols;
    QStringList marks;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (filled.at(qsizetype(i)) == '1') {
        cols << QuoteSqlIdentifier(db_, columns_[i].name);
        marks << QStringLiteral("?");
      }
    }
    const QString table = QuoteSqlIdentifier(db_, table_);
    // A column list may not be empty in SQL, so a row without any value needs a form of its own.
    const QString sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                       : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                             .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    insert = std::make_unique<Insert>(db_, sql, direct_);
  }
  if (direct_) {
    insert->exec(cells, columns_.size(), texts_.data(), texts16_.data());
    return;
  }
  QVariantList values;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (cells[i].kind != Cell::Null) {
      values << variantOf(cells[i]);
    }
  }
  insert->exec(values);
}

// Writes the kept rows, first all under one savepoint, which is the fast way. If one fails, all
// are rolled back and inserted again, each under its own savepoint, so that just the refused ones
// are lost. The callback is asked for each refused line, and false from it ends the writing and is
// returned.
bool ImportTable::writeKept(const std::function<bool(int line)>& refused)
{
  if (kept_.empty()) {
    return true;
  }
  std::vector<KeptRow> rows;
  // kept_ is emptied at the start, so however the call ends the same rows are never written twice.
  rows.swap(kept_);
  kept_.reserve(rows.size());
  // The kept rows' cells move aside (the two vectors keep their room); an
  // open row stays the first of the next run.
  const std::size_t width = columns_.size();
  writing_.swap(cells_);
  cells_.assign(writing_.begin() + std::ptrdiff_t(rows.size() * width), writing_.end());
  // Cells of an open row hold offsets into the texts, so the buffers are emptied only when no row
  // is open; otherwise that waits for a later call.
  const auto emptied = qScopeGuard([this] {
    if (!open_) {
      texts_.clear();
      texts16_.clear();
    }
  });
  const auto insert = [&](std::size_t r) { insertRow(writing_.data() + r * width, rows[r].mask); };
  ClearPendingDbErrors(db_);
  // A savepoint undoes a failed run without ending the transaction around it. PostgreSQL also
  // accepts nothing more after an error until there is a rollback, to a savepoint or of
  // everything.
  Internal::ImportRunImpl::savepointSql(db_, QStringLiteral("savepoint import_rows"));
  try {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      insert(r);
    }
    Internal::ImportRunImpl::savepointSql(db_, QStringLiteral("release savepoint import_rows"));
    return true;
  } catch (const std::exception&) {
    QSqlQuery q(db_);
    // Rolling back to a savepoint leaves it in place, so it has to be released as well.
    q.exec(QStringLiteral("rollback to savepoint import_rows"));
    q.exec(QStringLiteral("release savepoint import_rows"));
    ClearPendingDbErrors(db_);
  }
  // One of them was refused: each on its own, to take back only that one.
  int skipped = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (skipped != 0 && rows[r].line == skipped) {
      continue;
    }
    Internal::ImportRunImpl::savepointSql(db_, QStringLiteral("savepoint import_row"));
    try {
      insert(r);
      Internal::ImportRunImpl::savepointSql(db_, QStringLiteral("release savepoint import_row"));
    } catch (const std::exception&) {
      QSqlQuery q(db_);
      q.exec(QStringLiteral("rollback to savepoint import_row"));
      q.exec(QStringLiteral("release savepoint import_row"));
      ClearPendingDbErrors(db_);
      skipped = rows[r].line;
      // After a No the rest of the rows is given up; those whose savepoint was released before
      // stay for the commit.
      if (!refused(rows[r].line)) {
        return false;
      }
    }
  }
  return true;
}

// Opens a new row with the fixed values in it and drops a row that was not posted. Starting
// askedAt_ again at 0 is what lets columnOf compare the names with those of the row before.
void ImportTable::append()
{
  cancel();
  askedAt_ = 0;
  if (fixedReady_) {
    cells_.insert(cells_.end(), fixedRow_.begin(), fixedRow_.end());
    open_ = true;
    return;
  }
  cells_.resize(cells_.size() + columns_.size());
  // Has to come before the loop, since setValue throws when no row is open.
  open_ = true;
  for (auto it = fixed_.cbegin(); it != fixed_.cend(); ++it) {
    setValue(it.key(), it.value());
  }
  // Texts of the fixed values are kept apart from the run's texts.
  fixedRow_.assign(cells_.end() - std::ptrdiff_t(columns_.size()), cells_.end());
  // A text cell is only an offset into a buffer that is emptied between runs, so it cannot be
  // copied into later rows. A table with a fixed text, such as PopulnenoOt of Declr6, therefore
  // sets its fixed values anew for each row.
  fixedReady_ = std::none_of(fixedRow_.begin(), fixedRow_.end(), [](const Cell& c) { return c.kind == Cell::Text || c.kind == Cell::Text16; });
}

void ImportTable::post()
{
  if (!open_) {
    return;
  }
  const std::size_t mask = maskOfOpenRow();
  if (keeping_) {
    // The cells stay where they are. Counting the row as kept is enough for the next append to go
    // behind it and for cancel to leave it alone.
    kept_.push_back({line_, mask});
    open_ = false;
    return;
  }
  insertRow(cells_.data() + kept_.size() * columns_.size(), mask);
  cancel();
  // No row refers to the texts any more, because without keeping the row was written at once.
  texts_.clear();
  texts16_.clear();
}

void ImportTable::cancel()
{
  if (open_) {
    // Cuts the cells back to the kept rows. The texts of the dropped row stay in the buffers
    // unused until these are next emptied.
    cells_.resize(kept_.size() * columns_.size());
    open_ = false;
  }
}

std::size_t ImportTable::columnOf(QAnyStringView column)
{
  // A parser names the fields of every row in the same order, mostly through
  // the same texts: the name asked now is most often the one asked at this
  // place of the row before.
  const int encoding = column.visit([](auto view) {
    using View = decltype(view);
    return std::is_same_v<View, QLatin1StringView> ? 1 : std::is_same_v<View, QStringView> ? 2 : 3;
  });
  if (askedAt_ < asked_.size()) {
    const Asked& a = asked_[askedAt_];
    // Names are compared as raw bytes, so the encoding has to agree too: the same bytes mean
    // different names in Latin-1 and UTF-16.
    if (a.encoding == encoding && a.name.size() == column.size_bytes()) {
      // Names are short: compared in place.
      const char* asked = static_cast<const char*>(column.data());
      qsizetype i = 0;
      while (i < a.name.size() && a.name.at(i) == asked[i]) {
        ++i;
      }
      if (i == a.name.size()) {
        ++askedAt_;
        return a.column;
      }
    }
  }
  const std::size_t found = findColumn(column);
  // The bytes are copied, because the view may point to a temporary name of the caller. A name
  // that differs from the one remembered at this place replaces it, so a changed order costs one
  // search and not a wrong column.
  Asked a{QByteArray(static_cast<const char*>(column.data()), column.size_bytes()), encoding, found};
  if (askedAt_ < asked_.size()) {
    asked_[askedAt_] = std::move(a);
  } else {
    asked_.push_back(std::move(a));
  }
  ++askedAt_;
  return found;
}

// Compares without regard to case and throws for an unknown name, so a misspelt column shows as an
// error and not as a value silently lost.
std::size_t ImportTable::findColumn(QAnyStringView column) const
{
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (QAnyStringView::compare(column, columns_[i].name, Qt::CaseInsensitive) == 0) {
      return i;
    }
  }
  throw EQorException(QStringLiteral("Полето \"%1\" не е намерено в \"%2\".").arg(column.toString(), table_));
}

const std::vector<std::size_t>& ImportTable::columnsOf(const std::vector<QString>& names)
{
  for (const auto& [list, columns] : lists_) {
    // Lists are recognised by their address and not by their content, so the caller must pass a
    // vector that outlives the table and does not change. The parsers here use static ones.
    if (list == &names) {
      return columns;
    }
  }
  std::vector<std::size_t> columns;
  for (const QString& name : names) {
    columns.push_back(name.isNull() ? kNoColumn : findColumn(name));
  }
  lists_.emplace_back(&names, std::move(columns));
  return lists_.back().second;
}

// Sets a field by its index from columnsOf; kNoColumn is not an index and must be left out by the
// caller. An empty text becomes Null in a column of any type.
void ImportTable::setAt(std::size_t column, QStringView text)
{
  if (!open_) {
    throw EQorException(QStringLiteral("Данните не са в режим на редактиране (%1).").arg(table_));
  }
  if (text.isEmpty()) {
    openCell(column).kind = Cell::Null;
    return;
  }
  setText(column, text);
}

QVariant ImportTable::valueAt(std::size_t column)
{
  if (!open_) {
    throw EQorException(QStringLiteral("Данните не са в режим на редактиране (%1).").arg(table_));
  }
  return variantOf(openCell(column));
}

std::size_t ImportTable::openColumn(QAnyStringView column)
{
  const std::size_t c = columnOf(column);
  if (!open_) {
    throw EQorException(QStringLiteral("Данните не са в режим на редактиране (%1).").arg(table_));
  }
  return c;
}

void ImportTable::convertError(std::size_t column, const QString& text) const
{
  throw EConvertError(QStringLiteral("\"%1\" не е валидна стойност за поле \"%2\".").arg(text, columns_[column].name));
}

void ImportTable::setText(std::size_t column, QStringView text)
{
  // As Field::setAsString converts a text.
  Cell& c = openCell(column);
  const Column& col = columns_[column];
  if (isStringType(col.type)) {
    // The table's texts keep whatever length the database takes (a table's
    // data set never limited them to the declared size).
    if (!Internal::ImportRunImpl::appendUtf8(text, texts_, c)) {
      c.kind = Cell::Text16;
      // Offset and size count UTF-16 units here and bytes in the other buffer; the binding doubles
      // the size for SQLite.
      c.at = qint64(texts16_.size());
      c.size = qint32(text.size());
      texts16_.insert(texts16_.end(), text.utf16(), text.utf16() + text.size());
    }
    return;
  }
  // The text must not be empty, or front and back would read outside it; the callers handle an
  // empty one before. A text of nothing but spaces becomes Null, whereas a string column above
  // keeps its spaces.
  const QStringView t = text.front().isSpace() || text.back().isSpace() ? text.trimmed() : text;
  if (t.isEmpty()) {
    c.kind = Cell::Null;
    return;
  }
  qint64 whole = 0;
  double real = 0;
  if (!FieldValueOfText(col.type, t, &whole, &real)) {
    convertError(column, text.toString());
  }
  if (col.type == FieldType::Date) {
    c.kind = Cell::Date;
    // The converter gives a date as a number of days from 30 December 1899, so 42005 is 1 January
    // 2015. The cell holds a Julian day, which QDate turns back directly.
    c.day = Internal::ImportRunImpl::dayZero().toJulianDay() + qint64(real);
  } else if (isIntegerType(col.type)) {
    // 40000 is a valid number but too large for a SmallInt, so it is refused here instead of
    // reaching the database.
    if (col.type == FieldType::SmallInt && (whole < -32768 || whole > 32767)) {
      convertError(column, QString::number(whole));
    }
    c.kind = Cell::Whole;
    c.whole = whole;
  } else {
    c.kind = Cell::Real;
    c.real = real;
  }
}

void ImportTable::set(QAnyStringView column, QStringView text)
{
  setAt(columnOf(column), text);
}

void ImportTable::setDate(QAnyStringView column, const QDate& date)
{
  // A null date, as the parsers return for an empty text, is stored as Null.
  setValue(column, date.isValid() ? QVariant(date) : QVariant());
}

void ImportTable::setCanonical(std::size_t column, const QVariant& value)
{
  // A value of the type a field of the column gives (Field::value).
  Cell& c = openCell(column);
  if (!value.isValid() || value.isNull()) {
    c.kind = Cell::Null;
  } else if (isStringType(columns_[column].type)) {
    // Reads the string in place without a copy, so the value must really hold a QString; setValue
    // passes either one it has checked or one taken from a field of the column's type.
    setText(column, *static_cast<const QString*>(value.constData()));
  } else if (columns_[column].type == FieldType::Date) {
    c.kind = Cell::Date;
    c.day = value.toDate().toJulianDay();
  } else if (isIntegerType(columns_[column].type)) {
    c.kind = Cell::Whole;
    c.whole = value.toLongLong();
  } else {
    c.kind = Cell::Real;
    c.real = value.toDouble();
  }
}

void ImportTable::setValue(QAnyStringView column, const QVariant& value)
{
  const std::size_t at = openColumn(column);
  Cell& c = openCell(at);
  const Column& col = columns_[at];
  const int id = value.typeId();
  // What a field stores straight (Field::setValue); anything else is
  // converted by a field of the column's type.
  if (!value.isValid() || value.isNull()) {
    c.kind = Cell::Null;
    return;
  }
  if (id == QMetaType::QString) {
    const QString& text = *static_cast<const QString*>(value.constData());
    if (isStringType(col.type)) {
      // An empty string stays an empty text here, unlike in setAt, which makes it Null.
      setCanonical(at, value);
    } else if (text.isEmpty()) {
      c.kind = Cell::Null;
    } else {
      setText(at, text);
    }
    return;
  }
  if ((id == QMetaType::Int || id == QMetaType::LongLong) && isIntegerType(col.type)) {
    const qint64 x = value.toLongLong();
    const bool small = col.type == FieldType::SmallInt;
    // A number outside the range is not cut down; it falls through to the field conversion at the
    // end.
    if (x >= (small ? -32768 : INT32_MIN) && x <= (small ? 32767 : INT32_MAX)) {
      c.kind = Cell::Whole;
      c.whole = x;
      return;
    }
  } else if (id == QMetaType::Double && isNumericType(col.type) && !isIntegerType(col.type) &&
             std::isfinite(value.toDouble())) {
    setCanonical(at, value);
    return;
  } else if (id == QMetaType::QDate && col.type == FieldType::Date && value.toDate().isValid()) {
    setCanonical(at, value);
    return;
  }
  if (!scratch_) {
    // One row in memory with the same columns in the same order, so that the column index also
    // finds the field. It is built on the first value that needs it and used again for the later
    // ones.
    scratch_ = std::make_unique<MemDataSet>();
    for (const Column& k : columns_) {
      scratch_->addField(k.name, k.type, k.size)->setSizeLimited(false);
    }
    scratch_->name = table_;
    scratch_->open();
    scratch_->append();
  }
  Field* f = scratch_->field(int(at));
  // Removes what the previous conversion left, so that each value starts from an empty field.
  f->clear();
  f->setValue(value);
  setCanonical(at, f->value());
}

QVariant ImportTable::variantOf(const Cell& c) const
{
  switch (c.kind) {
  case Cell::Whole: return QVariant(int(c.whole));
  case Cell::Real: return QVariant(c.real);
  case Cell::Text:
    // An empty text is an empty (not a null) string, which drivers bind as a text.
    return QVariant(c.size > 0 ? QString::fromUtf8(texts_.data() + c.at, c.size) : QStringLiteral(""));
  case Cell::Text16:
    return QVariant(QString(reinterpret_cast<const QChar*>(texts16_.data() + c.at), c.size));
  case Cell::Date: return QVariant(QDate::fromJulianDay(c.day));
  case Cell::Null: break;
  }
  return QVariant();
}

QVariant ImportTable::value(QAnyStringView column)
{
  return valueAt(columnOf(column));
}

// ---- the line parsers ----

void ParseDeclr6Line(const QString& text, ImportTable& table)
{
  RequireSeparatedFields(text, QLatin1Char(','));
  QStringView line = text;
  // The first six fields are not imported, but they have to come off the line to reach the groups.
  for (int i = 0; i < 6; ++i) {
    TakeCommaField(line);
  }
  for (int group = 0; group < 4; ++group) {
    const QStringView month = TakeCommaField(line);
    // The month is read before append, so the end of the groups opens no row. A group takes 13
    // fields: after the six skipped ones the first month is field 7 and the second is field 20.
    // Rows of earlier groups are posted by then and stay.
    if (month.isEmpty()) {
      return;
    }
    table.append();
    table.set(QStringLiteral("Mesec"), month);
    table.set(QStringLiteral("Godina"), TakeCommaField(line));
    table.setDate(QStringLiteral("DatePay"), ParseDotDate(TakeCommaField(line).toString()));
    Internal::ImportRunImpl::setFields(table, line,
                                       {"FlagChange", "KindPay", "VnDOO", "VnUchPF", "VnDZPO", "VnPPF", "VnZO",
                                        "VnFGVRS", "DanukZODFL", "AvDanukZDDFL"},
                                       Internal::ImportRunImpl::takeComma);
    table.post();
  }
}

void ParseRegDogLine(const QString& text, ImportTable& table)
{
  using namespace Internal::ImportRunImpl;
  RequireSeparatedFields(text, QLatin1Char(','));
  QStringView line = text;
  table.append();
  // The whole line has 25 fields, since each of the four dates takes three. The calls must stay in
  // the order of the line, as each one continues where the last stopped.
  setFields(table, line, {"CodCorrection", "TipDoc", nullptr, "EGN", "FlagCh", "FirstName", "MiddleName", "LastName",
                          "OsnDog"},
            takeComma);
  setDateOfThree(table, line, "DateSkl");
  setDateOfThree(table, line, "DateSklDS");
  table.set(QStringLiteral("OsnTrV"), TakeCommaField(line));
  setDateOfThree(table, line, "Srok");
  setFields(table, line, {"KodNKP", "KodNKID", "EKATTE"}, takeComma);
  setDateOfThree(table, line, "DatePrek");
  table.post();
}

void ParseRegDogFixedLine(const QString& line, ImportTable& table)
{
  struct Fixed {
    const char* column;
    int start;
    int length;
  };
  // Places count from 1, so the EGN at 11 with length 10 covers characters 11 to 20. Characters 3
  // to 10 are not imported. The last field ends at 285; in a shorter line the fields beyond its
  // end come out as Null.
  static const Fixed fields[] = {
      {"TipDoc", 1, 1},       {"CodCorrection", 2, 1}, {"EGN", 11, 10},       {"FlagCh", 21, 1},
      {"FirstName", 22, 25},  {"MiddleName", 47, 25},  {"LastName", 72, 25},  {"OsnDog", 97, 2},
      {"NomDog", 99, 15},     {"DateSkl", 114, 10},    {"OsnTrV", 124, 10},   {"Srok", 134, 10},
      {"Dlujnost", 144, 60},  {"KodNKP", 204, 8},      {"EcAct", 212, 60},    {"KodNKID", 272, 4},
      {"DatePrek", 276, 10},
  };
  // A line that does not reach the person's identifier gives no row.
  constexpr int kIdentifierEnd = 20;
  if (line.size() < kIdentifierEnd) {
    throw EConvertError(QStringLiteral("Редът е по-кратък от %1 знака").arg(kIdentifierEnd));
  }
  table.append();
  for (const Fixed& f : fields) {
    table.set(QLatin1String(f.column), FixedFieldValue(line, f.start, f.length));
  }
  table.post();
}

void ParseDeclr3Line(const QString& text, ImportTable& table)
{
  using namespace Internal::ImportRunImpl;
  RequireSeparatedFields(text, QLatin1Char(','));
  QStringView line = text;
  table.append();
  setFields(table, line, {"Mesec", "Godina", nullptr, "VidOsiguren", "EGN", "FlagEGNxLNCH", "Family", "Initials",
                          "OtDen", "DoDen", "Dohod", "ProcentVn", "CodCorrection"},
            takeComma);
  table.post();
}

namespace Internal::ImportRunImpl {
// The names of a line's fields in order (nullptr: a field not imported).
std::vector<QString> columnNames(std::initializer_list<const char*> names)
{
  std::vector<QString> out;
  for (const char* name : names) {
    out.push_back(name ? QString::fromLatin1(name) : QString());
  }
  return out;
}

// The common loop of the four formats. Take and separator have to mean the same character, as one
// cuts the line and the other only checks it. The last field is the rest of the line and needs no
// separator after it; fields beyond the list of names are ignored.
void intraStatLine(const QString& text, ImportTable& table, const std::vector<QString>& names,
                   QStringView (*take)(QStringView&), QChar separator)
{
  RequireSeparatedFields(text, separator);
  const std::vector<std::size_t>& columns = table.columnsOf(names);
  QStringView line = text;
  table.append();
  for (const std::size_t column : columns) {
    const QStringView value = take(line);
    if (column != ImportTable::kNoColumn) {
      table.setAt(column, value);
    }
  }
  table.post();
}
} // namespace Internal::ImportRunImpl

void ParseIntraStatRTabLine(const QString& line, ImportTable& table)
{
  using namespace Internal::ImportRunImpl;
  // The tab form has a leading field that is passed over and no document columns, whereas the bar
  // form starts at Kod and ends with three of them. The list is static because columnsOf remembers
  // it by address.
  static const std::vector<QString> columns =
      columnNames({nullptr, "Kod", "StranaIzpr", "StranaPro", "VidSdelka", "StatProc", "UslDost", "VidTransport",
                   "NacTrSredst", "RegionPotr", "Neto", "KolDopM", "Stoinost", "StatStoinost"});
  intraStatLine(line, table, columns, takeTab, QLatin1Char('\t'));
}

void ParseIntraStatRBarLine(const QString& line, ImportTable& table)
{
  using namespace Internal::ImportRunImpl;
  static const std::vector<QString> columns =
      columnNames({"Kod", "StranaIzpr", "StranaPro", "VidSdelka", "StatProc", "UslDost", "VidTransport", "NacTrSredst",
                   "RegionPotr", "Neto", "KolDopM", "Stoinost", "StatStoinost", "DocDate", "DocVid", "DocNomer"});
  intraStatLine(line, table, columns, takeBar, QLatin1Char('|'));
}

void ParseIntraStatSTabLine(const QString& line, ImportTable& table)
{
  using namespace Internal::ImportRunImpl;
  static const std::vector<QString> columns =
      columnNames({nullptr, "Kod", "StranaPrist", "VidSdelka", "StatProc", "UslDost", "VidTransport", "NacTrSredst",
                   "RegionPotr", "Neto", "KolDopM", "Stoinost", "StatStoinost"});
  intraStatLine(line, table, columns, takeTab, QLatin1Char('\t'));
}

void ParseIntraStatSBarLine(const QString& line, ImportTable& table)
{
  using namespace Internal::ImportRunImpl;
  static const std::vector<QString> columns =
      columnNames({"Kod", "StranaPrist", "VidSdelka", "StatProc", "UslDost", "VidTransport", "NacTrSredst",
                   "RegionPotr", "Neto", "KolDopM", "Stoinost", "StatStoinost", "DocDate", "DocVid", "DocNomer"});
  intraStatLine(line, table, columns, takeBar, QLatin1Char('|'));
}

void ParseDeclr12015Line(const QString& text, ImportTable& table)
{
  // The column names "F1" to "F56" by their numbers (no "F3": the fund's
  // identifier is not imported), then the two columns of later years.
  constexpr std::size_t kKodPrekOsig = 57;
  constexpr std::size_t kDniNeplOtpOsigStaj = 58;
  static const std::vector<QString> names = [] {
    // One place for each number from 0 to 58. Places 0 and 3 stay null, which columnsOf turns into
    // kNoColumn.
    std::vector<QString> n(59);
    for (int i = 1; i <= 56; ++i) {
      if (i != 3) {
        n[std::size_t(i)] = QLatin1Char('F') + QString::number(i);
      }
    }
    n[kKodPrekOsig] = QStringLiteral("KodPrekOsig");
    n[kDniNeplOtpOsigStaj] = QStringLiteral("DniNeplOtpOsigStaj");
    return n;
  }();
  RequireSeparatedFields(text, QLatin1Char(','));
  const std::vector<std::size_t>& columns = table.columnsOf(names);
  QStringView line = text;
  table.append();
  int f2 = 0; // the year, as its field holds it once set
  for (std::size_t i = 1; i <= 56; ++i) {
    // The year in F2 decides the layout. Up to 2016 a line has 56 fields. From 2017 F33 to F35 are
    // gone and KodPrekOsig follows F18, which makes 54. From 2019 F52 and F53 are gone too and
    // DniNeplOtpOsigStaj follows F23, which makes 53. Skipped numbers take nothing off the line.
    if ((i >= 33 && i <= 35 && f2 >= 2017) || ((i == 52 || i == 53) && f2 >= 2019)) {
      continue;
    }
    const QStringView value = TakeCommaField(line);
    if (i != 3) {
      table.setAt(columns[i], value);
    }
    if (i == 2) {
      // Read back after conversion, so spaces around the year do not matter; an empty year gives 0
      // and with it the oldest layout.
      f2 = table.valueAt(columns[2]).toInt();
    }
    if (i == 18 && f2 >= 2017) {
      table.setAt(columns[kKodPrekOsig], TakeCommaField(line));
    }
    if (i == 23 && f2 >= 2019) {
      table.setAt(columns[kDniNeplOtpOsigStaj], TakeCommaField(line));
    }
  }
  table.post();
}

void ParseCompensLine(const QString& text, ImportTable& table, const std::function<QString(const QString&)>& convert)
{
  using namespace Internal::ImportRunImpl;
  RequireSeparatedFields(text, QLatin1Char(','));
  QStringView line = text;
  table.append();
  setFields(table, line, {nullptr, nullptr, nullptr, "PplEGN", "FlagEGN", "PplName1", "PplName2", "PplName3", "KindDoc",
                          "MarkerDopPr", "NoBL", "BeginBLDay", "BeginBLMonth", "BeginBLYear", "ToWorkDay",
                          "ToWorkMonth", "ToWorkYear", "CountPrDoc", "CodesPrDoc", "FlagDeclIBAN", "BIC", "IBAN"},
            takeComma);
  // The procedure gets the untouched line, not what is left of it. If the conversion throws, the
  // row is still open and runKind drops it.
  table.set(QStringLiteral("Pril15Info"), convert(text));
  table.post();
}

// Takes seven tab-separated fields and uses the last three: year, month and a code. Code "3K"
// gives sequence 3 and type 1, "3" gives sequence 3 and type 0. A short line leaves the code empty
// and gets the first message. On false the header may be partly filled and must not be used.
bool ParseIntraStatHeader(const QString& text, IntraStatHeader& header, QString& message)
{
  QString line = text;
  QString fields[7];
  for (QString& f : fields) {
    f = TakeSeparatedField(line, QLatin1Char('\t'));
  }
  const QString code = fields[6].trimmed();
  if (code.isEmpty()) {
    message = QStringLiteral("Заглавният ред на файла не съдържа пореден номер на декларацията!");
    return false;
  }
  bool okYear = false;
  bool okMonth = false;
  header.year = fields[4].trimmed().toInt(&okYear);
  header.month = fields[5].trimmed().toInt(&okMonth);
  const QChar first = code.at(0);
  // isDigit also accepts the digits of other scripts; the second test rules them out, so the
  // subtraction below stays within 0 to 9.
  if (!okYear || !okMonth || !first.isDigit() || first.unicode() > '9') {
    message = QStringLiteral("Заглавният ред на файла съдържа невалидна година, месец или пореден номер!");
    return false;
  }
  header.sequence = first.unicode() - '0';
  header.type = code.size() > 1 && code.at(1) == QLatin1Char('K') ? 1 : 0;
  return true;
}

// ---- seams ----

void SetDeclr1LineParser(ImportLineParser parser) { Internal::ImportRunImpl::declr1Parser() = std::move(parser); }

const ImportLineParser& Declr1LineParser() { return Internal::ImportRunImpl::declr1Parser(); }

std::unique_ptr<ImportProgress> MakeImportProgress()
{
  return std::make_unique<Internal::ImportRunImpl::IndImportProgress>();
}

void SetImportProgressFactory(std::function<std::unique_ptr<ImportProgress>()> factory)
{
  Internal::ImportRunImpl::progressFactory() = std::move(factory);
}

// ---- the operations ----

bool ImportDeclr1File(const QString& fileName, int codePage)
{
  using namespace Internal::ImportRunImpl;
  KindRun k = commaKind("DravoBasic", statusZero(), Declr1LineParser(), ClearCurrentDeclr1);
  // Checked through runKind so that the message comes before the current rows are cleared.
  k.ready = [] {
    if (Declr1LineParser()) {
      return true;
    }
    MessageDlgQor(QString::fromUtf8(kDeclr1ImportNotAvailable), mtInformation, mbOK, 0, mrOk);
    return false;
  };
  return runKind(fileName, codePage, k);
}

bool ImportDeclr6File(const QString& fileName, int codePage)
{
  using namespace Internal::ImportRunImpl;
  QVariantMap fixed = statusZero();
  fixed.insert(QStringLiteral("PopulnenoOt"), QStringLiteral("От файл"));
  return runKind(fileName, codePage, commaKind("Declr6", fixed, ParseDeclr6Line, ClearCurrentDeclr6));
}

bool ImportRegDogFile(const QString& fileName, int codePage)
{
  using namespace Internal::ImportRunImpl;
  return runKind(fileName, codePage,
                 commaKind("RegDog", statusZero(), ParseRegDogLine, ClearCurrentRegDog, Conversion::DosToWinLetters));
}

bool ImportRegDogFixedFile(const QString& fileName, int codePage)
{
  using namespace Internal::ImportRunImpl;
  return runKind(fileName, codePage,
                 commaKind("RegDog", statusZero(), ParseRegDogFixedLine, ClearCurrentRegDog, Conversion::DosToWinLetters));
}

bool ImportDeclr3File(const QString& fileName, int codePage)
{
  using namespace Internal::ImportRunImpl;
  return runKind(fileName, codePage, commaKind("Declr3", statusZero(), ParseDeclr3Line, ClearCurrentDeclr3));
}

bool ImportIntraStatRTabFile(const QString& fileName, int codePage)
{
  using namespace Internal::ImportRunImpl;
  KindRun k = commaKind("IntraStatR", exportNoZero(), ParseIntraStatRTabLine, ClearCurrentIntraStatR);
  // Naming the header table makes runKind read the first line as the declaration's header. The bar
  // files are run without one, and their first line is already a row.
  k.headerTable = QStringLiteral("IntraStatRExp");
  return runKind(fileName, codePage, k);
}

bool ImportIntraStatRBarFile(const QString& fileName, int codePage)
{
  using namespace Internal::ImportRunImpl;
  return runKind(fileName, codePage, commaKind("IntraStatR", exportNoZero(), ParseIntraStatRBarLine, ClearCurrentIntraStatR));
}

bool ImportIntraStatSTabFile(const QString& fileName, int codePage)
{
  using namespace Internal::ImportRunImpl;
  KindRun k = commaKind("IntraStatS", exportNoZero(), ParseIntraStatSTabLine, ClearCurrentIntraStatS);
  k.headerTable = QStringLiteral("IntraStatSExp");
  return runKind(fileName, codePage, k);
}

bool ImportIntraStatSBarFile(const QString& fileName, int codePage)
{
  using namespace Internal::ImportRunImpl;
  return runKind(fileName, codePage, commaKind("IntraStatS", exportNoZero(), ParseIntraStatSBarLine, ClearCurrentIntraStatS));
}

bool ImportCompensFile(const QString& fileName, int codePage, bool is2015)
{
  using namespace Internal::ImportRunImpl;
  // Brasko is bound once, before anything changes, and held for the run.
  const BoundProcedure brasko(QStringLiteral("Brasko.dll"), "DravoToPril15");
  QVariantMap fixed = exportNoZero();
  fixed.insert(QStringLiteral("SendType"), is2015 ? 2 : 1);
  // Taken before it is known whether the binding worked, but called only from the parser, which
  // runKind reaches after ready has passed. The binding is a local of this function, so it lasts
  // until runKind returns.
  Internal::ImportRunImpl::DravoToPril15Proc* convert = brasko.get<Internal::ImportRunImpl::DravoToPril15Proc>();
  KindRun k = commaKind(
      "Compens", fixed,
      [convert](const QString& line, ImportTable& table) {
        ParseCompensLine(line, table, [convert](const QString& whole) {
          QString xml;
          if (!convert(whole, xml)) {
            // Makes a refusal of the procedure a failed line like any other, with the question
            // whether to ignore it.
            throw EQorException(QStringLiteral("Редът не може да се преобразува в приложение 15."));
          }
          return xml;
        });
      },
      ClearCurrentCompens);
  k.ready = [&brasko] {
    if (brasko.bound()) {
      return true;
    }
    brasko.reportFailure(QString::fromUtf8(kBraskoMissing));
    return false;
  };
  return runKind(fileName, codePage, k);
}

bool ImportDeclr12015File(const QString& fileName, int codePage)
{
  using namespace Internal::ImportRunImpl;
  QVariantMap fixed = statusZero();
  fixed.insert(QStringLiteral("ExportNo"), 0);
  return runKind(fileName, codePage, commaKind("Declr1_2015", fixed, ParseDeclr12015Line, ClearCurrentDeclr12015));
}

bool ImportSpr73_6File(const QString& fileName)
{
  using LoadProc = decltype(LoadSpr73_6DataFromFile);
  const BoundProcedure quillon(QStringLiteral("Quillon.dll"), "LoadSpr73_6DataFromFile");
  if (!quillon.bound()) {
    quillon.reportFailure();
    return false;
  }
  QFile file;
  if (!Internal::ImportRunImpl::openImportFile(file, fileName)) {
    return false;
  }
  // Opened only to report a missing or unreadable file early; Quillon gets the name and reads the
  // file itself.
  file.close();
  // The persons the user agreed to replace go only once the load has
  // succeeded (Quillon loads in one transaction of its own): a load that
  // fails leaves the period as it was.
  const bool replace = AskClearCurrentSpr73_6();
  const QSqlDatabase db = CompanyDatabase();
  const int period = GetCurrentSpr73_6Period(true);
  // The highest ID before the load marks the old persons, so it has to be read before Quillon adds
  // new ones. A period without persons gives Null, which becomes 0, and nothing is deleted later.
  const int lastOld =
      SqlScalar(db, QStringLiteral("select max(\"ID\") from \"Spr73_6\" where \"ID__Spr73_6_Period\" = ?"), {period})
          .toInt();
  if (!quillon.get<LoadProc>()(fileName, db.connectionName(), period)) {
    MessageDlgQor(QStringLiteral("Данните от файла \"%1\" не са заредени. Наличните текущи данни са запазени.").arg(fileName),
                  mtError, mbOK, 0, mrOk);
    return false;
  }
  // If the user did not agree to the replacement, the loaded persons join those already in the
  // period.
  if (replace && lastOld > 0) {
    DeleteSpr73_6Persons(period, lastOld, false);
  }
  return true;
}

// Kinds 10 and 12 share one import and differ in the SendType they store, 1 or 2. Kind 13 has no
// use for the code page. An unknown number gives false and changes nothing.
bool RunImportKind(int kind, const QString& fileName, int codePage)
{
  switch (kind) {
  case 1: return ImportDeclr1File(fileName, codePage);
  case 2: return ImportDeclr6File(fileName, codePage);
  case 3: return ImportRegDogFile(fileName, codePage);
  case 4: return ImportRegDogFixedFile(fileName, codePage);
  case 5: return ImportDeclr3File(fileName, codePage);
  case 6: return ImportIntraStatRTabFile(fileName, codePage);
  case 7: return ImportIntraStatRBarFile(fileName, codePage);
  case 8: return ImportIntraStatSTabFile(fileName, codePage);
  case 9: return ImportIntraStatSBarFile(fileName, codePage);
  case 10: return ImportCompensFile(fileName, codePage, false);
  case 11: return ImportDeclr12015File(fileName, codePage);
  case 12: return ImportCompensFile(fileName, codePage, true);
  case 13: return ImportSpr73_6File(fileName);
  default: return false;
  }
}

// Binds Brasko for this one call, whereas ImportCompensFile holds it for a whole file. When it
// cannot be bound, the message is shown and the result is a null text.
QString CallDravoToPril15(const QString& line)
{
  const BoundProcedure brasko(QStringLiteral("Brasko.dll"), "DravoToPril15");
  if (!brasko.bound()) {
    brasko.reportFailure(QString::fromUtf8(kBraskoMissing));
    return QString();
  }
  QString xml;
  brasko.get<Internal::ImportRunImpl::DravoToPril15Proc>()(line, xml);
  return xml;
}
