#pragma once
// Importing a file made by another program into the current data of a
// declaration kind: the one import run of kinds 1 to 12, each kind giving
// only its line parser, and kind 13 through Quillon.
//
// Every operation of kinds 1-12 (ImportDeclr6File, ...):
//   1. opens the file; a missing or unreadable file says so and nothing is
//      cleared (result false);
//   2. checks what must hold before anything changes: kind 1 needs its line
//      parser, kinds 6 and 8 a header line with a sequence number, kinds 10
//      and 12 Brasko with DravoToPril15 (one message, result false);
//   3. shows the progress window "Импорт на данни" and clears the kind's
//      current data (ImportClear.h, after its question); kinds 6 and 8 then
//      insert the header row 0 with bound values;
//   4. reads the lines: each is converted (DOS code page), parsed and its row
//      or rows appended and posted one by one with the fixed values of the
//      kind. A line that fails cancels its unposted row (nothing is stored
//      half-filled; rows the line posted before stay) and asks
//      "Възникнала е грешка при поглъщане на ред No <n>. Да се игнорира ли?":
//      Yes goes on, No ends the run with false. "Прекъсни" of the progress
//      window ends the run keeping the result it had.
// The result is true when the last line handled was imported or ignored;
// false for a file without (data) lines.

#include "DataSetField.h"

#include <QDate>
#include <QSqlDatabase>
#include <QAnyStringView>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class DataSet;

// The code page of an import definition (Import.DosWin).
inline constexpr int kImportWindows = 1;
inline constexpr int kImportDos = 2;

// The kind's table for appending imported rows: its fields are those of the
// company schema, with their types (a number column refuses text that is not
// a number, a date column takes dd.mm.yyyy). A row's values are converted as
// the data-set model's fields convert them (Field::setAsString and setValue:
// the same values, Nulls and EConvertError messages) straight into the row
// the table writes; a posted row is written with one prepared insert of its
// filled columns (the others keep the table's defaults).
class ImportTable {
public:
  ImportTable(const QSqlDatabase& db, const QString& table, const QVariantMap& fixedValues = {});
  ~ImportTable();
  ImportTable(const ImportTable&) = delete;
  ImportTable& operator=(const ImportTable&) = delete;

  const QString& tableName() const { return table_; }
  // A new row holding the fixed values.
  void append();
  // The text into a column: an empty text leaves it null, the column's type
  // converts any other (EConvertError when it cannot).
  void set(QAnyStringView column, QStringView text);
  void setDate(QAnyStringView column, const QDate& date);
  void setValue(QAnyStringView column, const QVariant& value);
  QVariant value(QAnyStringView column);
  // The columns of a list of names that lives as long as the program (a
  // parser's static list), looked up once per table; a null name gives
  // kNoColumn. setAt and valueAt take such a column.
  static constexpr std::size_t kNoColumn = SIZE_MAX;
  const std::vector<std::size_t>& columnsOf(const std::vector<QString>& names);
  void setAt(std::size_t column, QStringView text);
  QVariant valueAt(std::size_t column);
  // Writes the row (or keeps it, see keepRows).
  void post();
  // Drops a row not yet posted.
  void cancel();

  // Inside a transaction of the run: a posted row (its values converted and
  // checked) is kept and written later by writeKept(), together with the
  // rows kept before it, under one savepoint and through one prepared insert
  // per set of filled columns. The line the rows come from is given by
  // setLine().
  void keepRows();
  void setLine(int line) { line_ = line; }
  qsizetype keptRows() const { return qsizetype(kept_.size()); }
  // Writes the kept rows in their order. When the database refuses one, the
  // rows are written again one by one, each under a savepoint of its own, so
  // that only the refused row is taken back (and the rows of its line after
  // it are skipped, as a line ends at its failure; the rows of the line
  // before it stay); refused(line) then says whether to go on. False when it
  // said no: the rows kept after the refused one are dropped.
  bool writeKept(const std::function<bool(int line)>& refused);

  // A converted value of a row.
  struct Cell {
    // Text: UTF-8 bytes; Text16: UTF-16 (a text with a surrogate).
    enum Kind : quint8 { Null, Whole, Real, Text, Text16, Date };
    Kind kind = Null;
    qint32 size = 0; // of a text, in bytes or UTF-16 units
    union {
      qint64 whole = 0;
      double real;
      qint64 at;  // a text's start in the table's texts
      qint64 day; // a date's Julian day
    };
  };

private:
  struct Column {
    QString name;
    FieldType type;
    int size;
  };
  struct KeptRow {
    int line = 0;
    std::size_t mask = 0; // the filled columns, in masks_
  };
  class Insert;
  // The column of a name, of the open row (raising without one).
  std::size_t openColumn(QAnyStringView column);
  Cell& openCell(std::size_t column) { return cells_[kept_.size() * columns_.size() + column]; }
  std::size_t columnOf(QAnyStringView column);
  std::size_t findColumn(QAnyStringView column) const;
  void setText(std::size_t column, QStringView text);
  void setCanonical(std::size_t column, const QVariant& value);
  QVariant variantOf(const Cell& c) const;
  [[noreturn]] void convertError(std::size_t column, const QString& text) const;
  std::size_t maskOfOpenRow();
  void insertRow(const Cell* cells, std::size_t mask);

  QSqlDatabase db_;
  QString table_;
  QVariantMap fixed_;
  std::vector<Column> columns_;
  std::vector<Cell> fixedRow_; // the fixed values, once converted
  bool fixedReady_ = false;
  // The kept rows and, after them, the open row (columns_.size() cells each).
  std::vector<Cell> cells_;
  std::vector<Cell> writing_; // the rows being written
  std::vector<char> texts_;
  std::vector<char16_t> texts16_;
  std::vector<KeptRow> kept_;
  bool open_ = false;
  bool keeping_ = false;
  bool direct_ = false; // SQLite: values bound through the connection's own handle
  // The sets of filled columns met ('1' per filled column) and their inserts.
  std::vector<QByteArray> masks_;
  std::vector<std::unique_ptr<Insert>> inserts_;
  QByteArray mask_;
  std::size_t lastMask_ = SIZE_MAX;
  int line_ = 0;
  // The column of a name, remembered by the place of the ask in the row.
  struct Asked {
    QByteArray name; // the bytes of the name as asked
    int encoding;
    std::size_t column;
  };
  std::vector<Asked> asked_;
  std::vector<std::pair<const std::vector<QString>*, std::vector<std::size_t>>> lists_;
  std::size_t askedAt_ = 0;
  // Converts the values setValue cannot take straight (a field per column).
  std::unique_ptr<DataSet> scratch_;
};

// A line parser appends and posts the rows of one converted line; it raises
// on a line that fails.
using ImportLineParser = std::function<void(const QString& line, ImportTable& table)>;

// The line parsers of the kinds.
void ParseDeclr6Line(const QString& line, ImportTable& table);         // kind 2
void ParseRegDogLine(const QString& line, ImportTable& table);         // kind 3
void ParseRegDogFixedLine(const QString& line, ImportTable& table);    // kind 4
void ParseDeclr3Line(const QString& line, ImportTable& table);         // kind 5
void ParseIntraStatRTabLine(const QString& line, ImportTable& table);  // kind 6
void ParseIntraStatRBarLine(const QString& line, ImportTable& table);  // kind 7
void ParseIntraStatSTabLine(const QString& line, ImportTable& table);  // kind 8
void ParseIntraStatSBarLine(const QString& line, ImportTable& table);  // kind 9
void ParseDeclr12015Line(const QString& line, ImportTable& table);     // kind 11
// Kinds 10 and 12: the 22 leading fields; Pril15Info is the XML that Convert
// makes of the whole line (raising when it refuses the line).
void ParseCompensLine(const QString& line, ImportTable& table,
                      const std::function<QString(const QString& line)>& convert);

// The header line of a tab-separated Intrastat file (kinds 6 and 8).
struct IntraStatHeader {
  int year = 0;
  int month = 0;
  int sequence = 0;
  int type = 0; // 1 correcting declaration, 0 otherwise
};
// False with Message when the line gives no usable header: an empty seventh
// field is "Заглавният ред на файла не съдържа пореден номер на декларацията!".
bool ParseIntraStatHeader(const QString& line, IntraStatHeader& header, QString& message);

// Kind 1's line parser belongs to the Declaration 1 (up to 2014) record; it
// is put here by that part of the program. Without it kind 1 says
// kDeclr1ImportNotAvailable and imports nothing.
void SetDeclr1LineParser(ImportLineParser parser);
const ImportLineParser& Declr1LineParser();
inline constexpr char kDeclr1ImportNotAvailable[] =
    "Поглъщането на Декларация 1 - до 2014 не е достъпно в тази версия на програмата.";

// The progress window of an import run.
class ImportProgress {
public:
  virtual ~ImportProgress() = default;
  virtual void start(qint64 maximum) = 0;
  // Shows the position and lets the window's button be pressed.
  virtual void setPosition(qint64 position) = 0;
  virtual bool interrupted() const = 0;
  virtual void hide() = 0;
  virtual void show() = 0;
};
// The progress window TInd with the caption "Импорт на данни".
std::unique_ptr<ImportProgress> MakeImportProgress();
// Test seam: the factory of the progress of every run (empty: TInd).
void SetImportProgressFactory(std::function<std::unique_ptr<ImportProgress>()> factory);

// The import operations.
bool ImportDeclr1File(const QString& fileName, int codePage);
bool ImportDeclr6File(const QString& fileName, int codePage);
bool ImportRegDogFile(const QString& fileName, int codePage);
bool ImportRegDogFixedFile(const QString& fileName, int codePage);
bool ImportDeclr3File(const QString& fileName, int codePage);
bool ImportIntraStatRTabFile(const QString& fileName, int codePage);
bool ImportIntraStatRBarFile(const QString& fileName, int codePage);
bool ImportIntraStatSTabFile(const QString& fileName, int codePage);
bool ImportIntraStatSBarFile(const QString& fileName, int codePage);
bool ImportCompensFile(const QString& fileName, int codePage, bool is2015);
bool ImportDeclr12015File(const QString& fileName, int codePage);
// Kind 13: binds Quillon's LoadSpr73_6DataFromFile first (a missing module
// or procedure: its message, false, nothing cleared), checks the file, then
// ClearCurrentSpr73_6, the current period (created when needed) and the
// call with the file, the company connection's name and the period's ID.
bool ImportSpr73_6File(const QString& fileName);

// The operation of an import kind 1-13 (kind 13 ignores the code page);
// false for any other kind.
bool RunImportKind(int kind, const QString& fileName, int codePage);

// The appendix-15 XML Brasko makes of a benefit line: loads Brasko by name,
// calls DravoToPril15 and frees it. A missing library: "Не е открит
// "Brasko.dll"!" and an empty text; a missing procedure its message.
QString CallDravoToPril15(const QString& line);
inline constexpr char kBraskoMissing[] = "Не е открит \"Brasko.dll\"!";
