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
#include "SqlDataSet.h"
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
#include <climits>
#include <vector>

namespace Internal::ImportRunImpl {

// Brasko's DravoToPril15 (its export header declares it; that header cannot
// share a translation unit with the binder's table, which names another
// library's procedure of the same name).
using DravoToPril15Proc = bool(const QString& line, QString& xml);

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
    if (ProgressWindow == window_) {
      ProgressWindow = nullptr;
    }
    delete window_;
  }
  void start(qint64 maximum) override
  {
    // The bar counts in ints: a very large file is shown in kilobytes.
    scale_ = maximum > INT_MAX ? 1024 : 1;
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

std::function<std::unique_ptr<ImportProgress>()>& progressFactory()
{
  static std::function<std::unique_ptr<ImportProgress>()> factory;
  return factory;
}

ImportLineParser& declr1Parser()
{
  static ImportLineParser parser = ParseDeclr1Line;
  return parser;
}

// The data set of an import table: while rows are kept, a posted row is
// handed to the table instead of being written at once.
class ImportRowsDataSet : public SqlDataSet {
public:
  using SqlDataSet::SqlDataSet;
  // Gets the physical row being posted.
  std::function<void(std::size_t row)> keep;
  // Room for a run of kept rows, so that the columns do not grow row by row.
  void makeRoom(std::size_t rows) { reserveRawRows(rows); }

protected:
  void writeInsert() override
  {
    if (keep) {
      keep(currentRow());
    } else {
      SqlDataSet::writeInsert();
    }
  }
};

// A value the SQLite insert binds straight from the field's stored column
// (numbers and texts); the others (dates, times, bytes) go through the value
// the Qt driver would be given.
bool boundFromColumn(FieldType type)
{
  return isStringType(type) || isNumericType(type) || type == FieldType::Boolean;
}

// The kept rows are written in runs of this many (and before a question).
constexpr qsizetype kKeptRowsPerWrite = 1000;

enum class Conversion { DosToWin, DosToWinLetters };

// What a kind gives the one import run.
struct KindRun {
  QString table;
  QVariantMap fixed;
  Conversion conversion = Conversion::DosToWin;
  ImportLineParser parse;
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

// The next line without its line end; converted from the DOS page when asked.
QString readLine(QFile& file, bool dos, Conversion conversion)
{
  QByteArray bytes = file.readLine();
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
  // Windows-1251 keeps no state between lines: one decoder serves the run.
  static thread_local QStringDecoder decoder("windows-1251");
  return decoder(bytes);
}

std::unique_ptr<ImportProgress> makeProgress()
{
  if (progressFactory()) {
    return progressFactory()();
  }
  return MakeImportProgress();
}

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
  int lineNo = 1;
  IntraStatHeader header;
  if (!kind.headerTable.isEmpty()) {
    // The header is read and checked before anything is cleared.
    const QString line = file.atEnd() ? QString() : readLine(file, dos, kind.conversion);
    QString message;
    if (!ParseIntraStatHeader(line, header, message)) {
      MessageDlgQor(message, mtError, mbOK, 0, mrOk);
      return false;
    }
    lineNo = 2;
  }
  std::unique_ptr<ImportProgress> progress = makeProgress();
  kind.clear();
  const QSqlDatabase db = CompanyDatabase();
  // A current header kept with its rows (No to the clearing question) stays:
  // the file's rows join the declaration it describes.
  if (!kind.headerTable.isEmpty() &&
      SqlScalar(db, QStringLiteral("select count(*) from %1 where %1 = 0").arg(QuoteIdent(kind.headerTable))).toInt() == 0) {
    try {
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
  while (!file.atEnd() && !progress->interrupted()) {
    const QString line = readLine(file, dos, kind.conversion);
    progress->setPosition(file.pos());
    if (line.trimmed().isEmpty()) {
      // An empty line (a file ending with an extra line end) holds no row.
      ++lineNo;
      continue;
    }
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
    if (table.keptRows() >= kKeptRowsPerWrite && !table.writeKept(refused)) {
      result = false;
      break;
    }
    ++lineNo;
  }
  running = false;
  progress->hide();
  table.cancel();
  // The rows of the lines read (an interrupted run keeps them too).
  if (!table.writeKept(refused)) {
    result = false;
  }
  transaction.commit();
  return result;
}

void setFields(ImportTable& table, QString& line, std::initializer_list<const char*> columns,
               QString (*take)(QString&))
{
  for (const char* column : columns) {
    const QString value = take(line);
    if (column) {
      table.set(QLatin1String(column), value);
    }
  }
}

QString takeComma(QString& line) { return TakeCommaField(line); }
QString takeTab(QString& line) { return TakeSeparatedField(line, QLatin1Char('\t')); }
QString takeBar(QString& line) { return TakeSeparatedField(line, QLatin1Char('|')); }

void setDateOfThree(ImportTable& table, QString& line, const char* column)
{
  const QString day = TakeCommaField(line);
  const QString month = TakeCommaField(line);
  const QString year = TakeCommaField(line);
  table.setDate(QLatin1String(column), DateOfParts(day, month, year));
}

QVariantMap statusZero() { return {{QStringLiteral("Status"), 0}}; }
QVariantMap exportNoZero() { return {{QStringLiteral("ExportNo"), 0}}; }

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

// A prepared insert of kept rows. On SQLite the statement is stepped through
// the connection's own handle, the values bound as the Qt driver binds them
// (the same stored types and texts), without the driver's per-value
// bookkeeping; on other databases through a prepared QSqlQuery.
class ImportTable::Insert {
public:
  Insert(const QSqlDatabase& db, const QString& sql) : db_(db), sql_(sql)
  {
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
      sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
      if (connection && sqlite3_prepare16_v2(connection, sql.utf16(), int(sql.size() * 2), &stmt_, nullptr) == SQLITE_OK) {
        return;
      }
      sqlite3_finalize(stmt_);
      stmt_ = nullptr;
    }
    query_ = std::make_unique<QSqlQuery>(db);
    if (!query_->prepare(sql)) {
      RaiseSqlError(db, *query_, sql, {}, QStringLiteral("Грешка при запис в базата данни."));
    }
  }
  ~Insert() { sqlite3_finalize(stmt_); }
  Insert(const Insert&) = delete;
  Insert& operator=(const Insert&) = delete;

  bool direct() const { return stmt_ != nullptr; }

  // The values of the written fields: on SQLite those that boundFromColumn
  // takes from the fields' columns at the physical row, the others from
  // values in their order; elsewhere every value from values.
  void exec(const std::vector<const Field*>& fields, std::size_t row, const QVariantList& values)
  {
    if (!stmt_) {
      for (qsizetype i = 0; i < values.size(); ++i) {
        query_->bindValue(int(i), values.at(i));
      }
      if (!query_->exec()) {
        RaiseSqlError(db_, *query_, sql_, values, QStringLiteral("Грешка при запис в базата данни."));
      }
      return;
    }
    qsizetype other = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const int at = int(i) + 1;
      const Field& f = *fields[i];
      const Field::Column& c = f.column();
      const FieldType type = f.dataType();
      if (!Internal::ImportRunImpl::boundFromColumn(type)) {
        bind(at, values.at(other++));
      } else if (isStringType(type)) {
        const QStringView text = c.textAt(row);
        sqlite3_bind_text16(stmt_, at, text.utf16(), int(text.size() * 2), SQLITE_STATIC);
      } else if (type == FieldType::Boolean) {
        sqlite3_bind_int(stmt_, at, c.u8[row] != 0 ? 1 : 0);
      } else if (type == FieldType::LargeInt) {
        sqlite3_bind_int64(stmt_, at, c.i64[row]);
      } else if (isIntegerType(type)) {
        sqlite3_bind_int(stmt_, at, c.i32[row]);
      } else {
        sqlite3_bind_double(stmt_, at, c.f64[row]);
      }
    }
    const int step = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    if (step != SQLITE_DONE) {
      sqlite3* connection = sqlite3_db_handle(stmt_);
      throw EQorDatabaseError(QStringLiteral("Грешка при запис в базата данни.\n") +
                              QString::fromUtf8(sqlite3_errmsg(connection)));
    }
  }

private:
  // As the Qt driver binds a value (the value lives until the step).
  void bind(int at, const QVariant& value)
  {
    if (value.isNull()) {
      sqlite3_bind_null(stmt_, at);
      return;
    }
    const auto text = [&](const QString& s) {
      sqlite3_bind_text16(stmt_, at, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
    };
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
      const auto* bytes = static_cast<const QByteArray*>(value.constData());
      sqlite3_bind_blob(stmt_, at, bytes->constData(), int(bytes->size()), SQLITE_STATIC);
      break;
    }
    case QMetaType::Int:
    case QMetaType::Bool: sqlite3_bind_int(stmt_, at, value.toInt()); break;
    case QMetaType::Double: sqlite3_bind_double(stmt_, at, value.toDouble()); break;
    case QMetaType::UInt:
    case QMetaType::LongLong: sqlite3_bind_int64(stmt_, at, value.toLongLong()); break;
    case QMetaType::QDateTime: text(value.toDateTime().toString(Qt::ISODateWithMs)); break;
    case QMetaType::QTime: text(value.toTime().toString(QStringLiteral("hh:mm:ss.zzz"))); break;
    case QMetaType::QString: {
      const auto* s = static_cast<const QString*>(value.constData());
      sqlite3_bind_text16(stmt_, at, s->utf16(), int(s->size() * 2), SQLITE_STATIC);
      break;
    }
    default: text(value.toString()); break;
    }
  }

  QSqlDatabase db_;
  QString sql_;
  sqlite3_stmt* stmt_ = nullptr;
  std::unique_ptr<QSqlQuery> query_;
};

ImportTable::ImportTable(const QSqlDatabase& db, const QString& table, const QVariantMap& fixedValues)
    : db_(db), table_(table), fixed_(fixedValues), ds_(std::make_unique<Internal::ImportRunImpl::ImportRowsDataSet>(db))
{
  const TableDef* def = FindCompanyTableDef(table);
  if (!def) {
    throw EQorException(QStringLiteral("Непозната таблица \"%1\".").arg(table));
  }
  for (const FieldDef& f : TableFields(*def)) {
    int size = 0;
    const FieldType type = Internal::ImportRunImpl::typeOfCode(f.type, &size);
    ds_->addField(f.name, type, size);
  }
  ds_->name = table;
  ds_->commandText = QStringLiteral("select * from %1 where 0 = 1").arg(QuoteIdent(table));
  ds_->updateTable = table;
  ds_->keyFields = QString::fromLatin1(def->primary);
  ds_->open();
}

ImportTable::~ImportTable()
{
  cancel();
  ds_->close();
}

void ImportTable::keepRows()
{
  auto& rows = static_cast<Internal::ImportRunImpl::ImportRowsDataSet&>(*ds_);
  rows.keep = [this](std::size_t row) { keepCurrent(row); };
  const QVariant handle = db_.driver()->handle();
  direct_ = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0;
  rows.makeRoom(std::size_t(Internal::ImportRunImpl::kKeptRowsPerWrite) + 8);
  kept_.reserve(std::size_t(Internal::ImportRunImpl::kKeptRowsPerWrite) + 8);
}

void ImportTable::keepCurrent(std::size_t physical)
{
  // The columns a single insert writes: every data field with a value. On
  // SQLite numbers and texts are read from the row when it is written.
  KeptRow row;
  row.line = line_;
  row.row = physical;
  row.filled.resize(ds_->fieldCount());
  for (int i = 0; i < ds_->fieldCount(); ++i) {
    Field* f = ds_->field(i);
    const bool written = f->kind == FieldKind::Data && !f->isNull();
    row.filled[i] = written ? '1' : '0';
    if (written && !(direct_ && Internal::ImportRunImpl::boundFromColumn(f->dataType()))) {
      row.values << f->value();
    }
  }
  kept_.push_back(std::move(row));
}

void ImportTable::insertKept(const KeptRow& row)
{
  auto it = std::find_if(inserts_.begin(), inserts_.end(), [&row](const auto& p) { return p.first == row.filled; });
  if (it == inserts_.end()) {
    QStringList cols;
    QStringList marks;
    for (int i = 0; i < ds_->fieldCount(); ++i) {
      if (row.filled.at(i) == '1') {
        cols << QuoteSqlIdentifier(db_, ds_->field(i)->fieldName());
        marks << QStringLiteral("?");
      }
    }
    const QString table = QuoteSqlIdentifier(db_, table_);
    const QString sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                       : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                             .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    inserts_.emplace_back(row.filled, std::make_unique<Insert>(db_, sql));
    it = inserts_.end() - 1;
    if (direct_ && !it->second->direct()) {
      // Values were kept for the column binding the statement cannot do.
      throw EQorDatabaseError(QStringLiteral("Грешка при запис в базата данни."));
    }
  }
  written_.clear();
  for (int i = 0; i < ds_->fieldCount(); ++i) {
    if (row.filled.at(i) == '1') {
      written_.push_back(ds_->field(i));
    }
  }
  it->second->exec(written_, row.row, row.values);
}

bool ImportTable::writeKept(const std::function<bool(int line)>& refused)
{
  if (kept_.empty()) {
    return true;
  }
  std::vector<KeptRow> rows;
  rows.swap(kept_);
  kept_.reserve(rows.size());
  // The posted rows stay in the data set until they are written (their
  // values are read from it).
  const auto emptied = qScopeGuard([this, &rows] {
    if (ds_->state() == DataSetState::Browse) {
      ds_->emptyTable();
      static_cast<Internal::ImportRunImpl::ImportRowsDataSet&>(*ds_).makeRoom(rows.size() + 8);
    }
  });
  ClearPendingDbErrors(db_);
  ExecSql(db_, QStringLiteral("savepoint import_rows"));
  try {
    for (const KeptRow& row : rows) {
      insertKept(row);
    }
    ExecSql(db_, QStringLiteral("release savepoint import_rows"));
    return true;
  } catch (const std::exception&) {
    QSqlQuery q(db_);
    q.exec(QStringLiteral("rollback to savepoint import_rows"));
    q.exec(QStringLiteral("release savepoint import_rows"));
    ClearPendingDbErrors(db_);
  }
  // One of them was refused: each on its own, to take back only that one.
  int skipped = 0;
  for (const KeptRow& row : rows) {
    if (skipped != 0 && row.line == skipped) {
      continue;
    }
    ExecSql(db_, QStringLiteral("savepoint import_row"));
    try {
      insertKept(row);
      ExecSql(db_, QStringLiteral("release savepoint import_row"));
    } catch (const std::exception&) {
      QSqlQuery q(db_);
      q.exec(QStringLiteral("rollback to savepoint import_row"));
      q.exec(QStringLiteral("release savepoint import_row"));
      ClearPendingDbErrors(db_);
      skipped = row.line;
      if (!refused(row.line)) {
        return false;
      }
    }
  }
  return true;
}

void ImportTable::append()
{
  cancel();
  asked_ = 0;
  ds_->append();
  for (auto it = fixed_.cbegin(); it != fixed_.cend(); ++it) {
    field(it.key())->setValue(it.value());
  }
}

void ImportTable::set(QAnyStringView column, const QString& text)
{
  Field* f = field(column);
  if (text.isEmpty()) {
    f->clear();
  } else {
    f->setAsString(text);
  }
}

void ImportTable::setDate(QAnyStringView column, const QDate& date)
{
  setValue(column, date.isValid() ? QVariant(date) : QVariant());
}

void ImportTable::setValue(QAnyStringView column, const QVariant& value)
{
  Field* f = field(column);
  if (value.isNull() || !value.isValid()) {
    f->clear();
  } else {
    f->setValue(value);
  }
}

QVariant ImportTable::value(QAnyStringView column) { return field(column)->value(); }

Field* ImportTable::field(QAnyStringView column)
{
  // A parser names the fields of every row in the same order: the name asked
  // now is most often the one asked at this place of the row before.
  if (asked_ < names_.size() && names_[asked_].first == column) {
    return names_[asked_++].second;
  }
  const QString name = column.toString();
  Field* f = ds_->fieldByName(name);
  if (asked_ < names_.size()) {
    names_[asked_] = {name, f};
  } else {
    names_.emplace_back(name, f);
  }
  ++asked_;
  return f;
}

void ImportTable::post() { ds_->post(); }

void ImportTable::cancel()
{
  if (ds_->state() == DataSetState::Insert || ds_->state() == DataSetState::Edit) {
    ds_->cancel();
  }
}

DataSet& ImportTable::dataSet() { return *ds_; }

// ---- the line parsers ----

void ParseDeclr6Line(const QString& text, ImportTable& table)
{
  QString line = text;
  for (int i = 0; i < 6; ++i) {
    TakeCommaField(line);
  }
  for (int group = 0; group < 4; ++group) {
    const QString month = TakeCommaField(line);
    if (month.isEmpty()) {
      return;
    }
    table.append();
    table.set(QStringLiteral("Mesec"), month);
    table.set(QStringLiteral("Godina"), TakeCommaField(line));
    table.setDate(QStringLiteral("DatePay"), ParseDotDate(TakeCommaField(line)));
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
  QString line = text;
  table.append();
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
  static const Fixed fields[] = {
      {"TipDoc", 1, 1},       {"CodCorrection", 2, 1}, {"EGN", 11, 10},       {"FlagCh", 21, 1},
      {"FirstName", 22, 25},  {"MiddleName", 47, 25},  {"LastName", 72, 25},  {"OsnDog", 97, 2},
      {"NomDog", 99, 15},     {"DateSkl", 114, 10},    {"OsnTrV", 124, 10},   {"Srok", 134, 10},
      {"Dlujnost", 144, 60},  {"KodNKP", 204, 8},      {"EcAct", 212, 60},    {"KodNKID", 272, 4},
      {"DatePrek", 276, 10},
  };
  table.append();
  for (const Fixed& f : fields) {
    table.set(QLatin1String(f.column), FixedFieldValue(line, f.start, f.length));
  }
  table.post();
}

void ParseDeclr3Line(const QString& text, ImportTable& table)
{
  using namespace Internal::ImportRunImpl;
  QString line = text;
  table.append();
  setFields(table, line, {"Mesec", "Godina", nullptr, "VidOsiguren", "EGN", "FlagEGNxLNCH", "Family", "Initials",
                          "OtDen", "DoDen", "Dohod", "ProcentVn", "CodCorrection"},
            takeComma);
  table.post();
}

namespace Internal::ImportRunImpl {
void intraStatLine(const QString& text, ImportTable& table, std::initializer_list<const char*> columns,
                   QString (*take)(QString&))
{
  QString line = text;
  table.append();
  setFields(table, line, columns, take);
  table.post();
}
} // namespace Internal::ImportRunImpl

void ParseIntraStatRTabLine(const QString& line, ImportTable& table)
{
  using namespace Internal::ImportRunImpl;
  intraStatLine(line, table, {nullptr, "Kod", "StranaIzpr", "StranaPro", "VidSdelka", "StatProc", "UslDost",
                              "VidTransport", "NacTrSredst", "RegionPotr", "Neto", "KolDopM", "Stoinost", "StatStoinost"},
                takeTab);
}

void ParseIntraStatRBarLine(const QString& line, ImportTable& table)
{
  using namespace Internal::ImportRunImpl;
  intraStatLine(line, table, {"Kod", "StranaIzpr", "StranaPro", "VidSdelka", "StatProc", "UslDost", "VidTransport",
                              "NacTrSredst", "RegionPotr", "Neto", "KolDopM", "Stoinost", "StatStoinost", "DocDate",
                              "DocVid", "DocNomer"},
                takeBar);
}

void ParseIntraStatSTabLine(const QString& line, ImportTable& table)
{
  using namespace Internal::ImportRunImpl;
  intraStatLine(line, table, {nullptr, "Kod", "StranaPrist", "VidSdelka", "StatProc", "UslDost", "VidTransport",
                              "NacTrSredst", "RegionPotr", "Neto", "KolDopM", "Stoinost", "StatStoinost"},
                takeTab);
}

void ParseIntraStatSBarLine(const QString& line, ImportTable& table)
{
  using namespace Internal::ImportRunImpl;
  intraStatLine(line, table, {"Kod", "StranaPrist", "VidSdelka", "StatProc", "UslDost", "VidTransport", "NacTrSredst",
                              "RegionPotr", "Neto", "KolDopM", "Stoinost", "StatStoinost", "DocDate", "DocVid",
                              "DocNomer"},
                takeBar);
}

void ParseDeclr12015Line(const QString& text, ImportTable& table)
{
  // The column names "F1" to "F56", made once.
  static const std::vector<QString> names = [] {
    std::vector<QString> n(57);
    for (int i = 1; i <= 56; ++i) {
      n[std::size_t(i)] = QLatin1Char('F') + QString::number(i);
    }
    return n;
  }();
  QString line = text;
  table.append();
  int f2 = 0; // the year, as its field holds it once set
  for (int i = 1; i <= 56; ++i) {
    if ((i >= 33 && i <= 35 && f2 >= 2017) || ((i == 52 || i == 53) && f2 >= 2019)) {
      continue;
    }
    const QString value = TakeCommaField(line);
    if (i != 3) {
      table.set(names[std::size_t(i)], value);
    }
    if (i == 2) {
      f2 = table.value(names[2]).toInt();
    }
    if (i == 18 && f2 >= 2017) {
      table.set(QStringLiteral("KodPrekOsig"), TakeCommaField(line));
    }
    if (i == 23 && f2 >= 2019) {
      table.set(QStringLiteral("DniNeplOtpOsigStaj"), TakeCommaField(line));
    }
  }
  table.post();
}

void ParseCompensLine(const QString& text, ImportTable& table, const std::function<QString(const QString&)>& convert)
{
  using namespace Internal::ImportRunImpl;
  QString line = text;
  table.append();
  setFields(table, line, {nullptr, nullptr, nullptr, "PplEGN", "FlagEGN", "PplName1", "PplName2", "PplName3", "KindDoc",
                          "MarkerDopPr", "NoBL", "BeginBLDay", "BeginBLMonth", "BeginBLYear", "ToWorkDay",
                          "ToWorkMonth", "ToWorkYear", "CountPrDoc", "CodesPrDoc", "FlagDeclIBAN", "BIC", "IBAN"},
            takeComma);
  table.set(QStringLiteral("Pril15Info"), convert(text));
  table.post();
}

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
  Internal::ImportRunImpl::DravoToPril15Proc* convert = brasko.get<Internal::ImportRunImpl::DravoToPril15Proc>();
  KindRun k = commaKind(
      "Compens", fixed,
      [convert](const QString& line, ImportTable& table) {
        ParseCompensLine(line, table, [convert](const QString& whole) {
          QString xml;
          if (!convert(whole, xml)) {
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
  file.close();
  // The persons the user agreed to replace go only once the load has
  // succeeded (Quillon loads in one transaction of its own): a load that
  // fails leaves the period as it was.
  const bool replace = AskClearCurrentSpr73_6();
  const QSqlDatabase db = CompanyDatabase();
  const int period = GetCurrentSpr73_6Period(true);
  const int lastOld =
      SqlScalar(db, QStringLiteral("select max(\"ID\") from \"Spr73_6\" where \"ID__Spr73_6_Period\" = ?"), {period})
          .toInt();
  if (!quillon.get<LoadProc>()(fileName, db.connectionName(), period)) {
    MessageDlgQor(QStringLiteral("Данните от файла \"%1\" не са заредени. Наличните текущи данни са запазени.").arg(fileName),
                  mtError, mbOK, 0, mrOk);
    return false;
  }
  if (replace && lastOld > 0) {
    DeleteSpr73_6Persons(period, lastOld, false);
  }
  return true;
}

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
