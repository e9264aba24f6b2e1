// The spreadsheet writer (QorSpreadsheetWriter, .xlsx) against libxlsxwriter
// alone: 100 000 rows of 10 columns (numbers, amounts "0.00", dates
// "dd.mm.yyyy" and Cyrillic texts) plus a caption row, the same cells and
// formats on both sides, both in constant-memory mode. Prints ours_ms,
// libxlsxwriter_ms and ratio = ours / libxlsxwriter (goal: at most 1.0), CPU
// time of the thread, six iterations in which the two sides take turns going
// first. The first iteration compares the two files' rows byte for byte and
// stops when they differ.
#include "BenchSupport.h"
#include "LibxlsxwriterBench.h"
#include "DataSetField.h"
#include "QorSpreadsheetWriter.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using BenchSupport::check;
using BenchSupport::cpuNow;

constexpr int Rows = 100000;
constexpr int Columns = 10;

// Per column: 'n' a number, 'a' an amount "0.00", 'd' a date, 't' a text.
constexpr char kKinds[Columns + 1] = "ntatdnttda";

struct Table {
  std::vector<double> numbers; // Rows x Columns, for 'n' and 'a'
  std::vector<QDateTime> dates; // Rows x Columns, for 'd' (midnight, local time)
  std::vector<QString> texts;  // Rows x Columns, for 't'
};

const Table& table()
{
  static const Table t = [] {
    Table r;
    r.numbers.resize(std::size_t(Rows) * Columns);
    r.dates.resize(std::size_t(Rows) * Columns);
    r.texts.resize(std::size_t(Rows) * Columns);
    std::mt19937 gen(2026);
    static const char16_t* words[] = {u"Иванов", u"Петрова", u"склад", u"Счетоводство", u"Пловдив", u"ЕООД",
                                      u"Георгиев", u"ул. Шипка", u"отдел", u"Русе", u"Стара Загора", u"№ 12"};
    for (int row = 0; row < Rows; ++row)
      for (int c = 0; c < Columns; ++c) {
        const std::size_t i = std::size_t(row) * Columns + std::size_t(c);
        switch (kKinds[c]) {
        case 'n': r.numbers[i] = double(gen() % 1000000); break;
        case 'a': r.numbers[i] = double(gen() % 10000000) / 100.0; break;
        case 'd': r.dates[i] = QDate(1960, 1, 1).addDays(qint64(gen() % 25000)).startOfDay(); break;
        default:
          r.texts[i] = QString::fromUtf16(words[gen() % 12]) + QLatin1Char(' ') + QString::fromUtf16(words[gen() % 12]);
        }
      }
    return r;
  }();
  return t;
}

QString caption(int c) { return QStringLiteral("Колона %1").arg(c + 1); }

double oursSeconds(const QString& path)
{
  const Table& t = table();
  const double start = cpuNow();
  QorSpreadsheetWriter w(QorSpreadsheetWriter::Format::Xlsx, QStringLiteral("Грешка"));
  check(w.open(path, Rows + 1) && w.addSheet(QStringLiteral("Sheet1")), "the writer opened the workbook");
  QorCellStyle bold;
  bold.bold = true;
  const int captionStyle = w.addStyle(bold);
  QorCellStyle amount;
  amount.numberFormat = QStringLiteral("0.00");
  const int amountStyle = w.addStyle(amount);
  QorCellStyle date;
  date.numberFormat = QStringLiteral("dd.mm.yyyy");
  const int dateStyle = w.addStyle(date);
  for (int c = 0; c < Columns; ++c)
    w.writeString(1, c + 1, caption(c), captionStyle);
  for (int row = 0; row < Rows; ++row)
    for (int c = 0; c < Columns; ++c) {
      const std::size_t i = std::size_t(row) * Columns + std::size_t(c);
      switch (kKinds[c]) {
      case 'n': w.writeNumber(row + 2, c + 1, t.numbers[i]); break;
      case 'a': w.writeNumber(row + 2, c + 1, t.numbers[i], amountStyle); break;
      case 'd': w.writeDateTime(row + 2, c + 1, t.dates[i], dateStyle); break;
      default: w.writeString(row + 2, c + 1, t.texts[i]);
      }
    }
  check(w.finish(), "the writer wrote the workbook");
  return cpuNow() - start;
}

double plainSeconds(const QString& path)
{
  const Table& t = table();
  const double start = cpuNow();
  lxw_workbook* wb = BenchSupport::constantMemoryWorkbook(path);
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
  lxw_format* bold = workbook_add_format(wb);
  format_set_bold(bold);
  lxw_format* amount = workbook_add_format(wb);
  format_set_num_format(amount, "0.00");
  lxw_format* date = workbook_add_format(wb);
  format_set_num_format(date, "dd.mm.yyyy");
  for (int c = 0; c < Columns; ++c)
    worksheet_write_string(ws, 0, lxw_col_t(c), caption(c).toUtf8().constData(), bold);
  const QDate base(1899, 12, 30);
  for (int row = 0; row < Rows; ++row)
    for (int c = 0; c < Columns; ++c) {
      const std::size_t i = std::size_t(row) * Columns + std::size_t(c);
      const auto r = lxw_row_t(row + 1);
      const auto col = lxw_col_t(c);
      switch (kKinds[c]) {
      case 'n': worksheet_write_number(ws, r, col, t.numbers[i], nullptr); break;
      case 'a': worksheet_write_number(ws, r, col, t.numbers[i], amount); break;
      case 'd': worksheet_write_number(ws, r, col, double(base.daysTo(t.dates[i].date())), date); break;
      default: worksheet_write_string(ws, r, col, t.texts[i].toUtf8().constData(), nullptr);
      }
    }
  check(workbook_close(wb) == LXW_NO_ERROR, "libxlsxwriter wrote the workbook");
  return cpuNow() - start;
}

// The sheet's rows as the file holds them (the <sheetData> element of the
// worksheet part, unpacked by unzip): with inline strings in constant-memory
// mode every value and format index is there.
QByteArray sheetData(const QString& path)
{
  QProcess unzip;
  unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet1.xml")});
  check(unzip.waitForFinished(-1) && unzip.exitCode() == 0, "unzip read the worksheet part");
  const QByteArray xml = unzip.readAllStandardOutput();
  const qsizetype from = xml.indexOf("<sheetData");
  const qsizetype to = xml.indexOf("</sheetData>");
  check(from >= 0 && to > from, "the worksheet part holds its rows");
  return xml.mid(from, to - from);
}

void sameCells(const QString& ours, const QString& plain)
{
  const QByteArray a = sheetData(ours);
  const QByteArray b = sheetData(plain);
  check(a.count("<row ") == Rows + 1, "the workbook holds every row");
  if (a != b) {
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
      ++i;
    std::fprintf(stderr, "\nRESULTS DIFFER at byte %lld: %s\nagainst %s\n", (long long)i, a.mid(i, 80).constData(),
                 b.mid(i, 80).constData());
    std::abort();
  }
}

void BM_WriterAgainstLibxlsxwriter(benchmark::State& state)
{
  table();
  QTemporaryDir folder;
  check(folder.isValid(), "a temporary folder");
  double ours = 0, plain = 0;
  int runs = 0;
  for (auto _ : state) {
    const QString oursPath = folder.filePath(QStringLiteral("ours%1.xlsx").arg(runs));
    const QString plainPath = folder.filePath(QStringLiteral("plain%1.xlsx").arg(runs));
    // The two sides take turns going first: the one that goes first meets
    // the memory and the caches as the iteration before left them, the other
    // those its side left.
    if (runs % 2 == 0) {
      ours += oursSeconds(oursPath);
      plain += plainSeconds(plainPath);
    } else {
      plain += plainSeconds(plainPath);
      ours += oursSeconds(oursPath);
    }
    if (runs == 0) {
      sameCells(oursPath, plainPath);
      // Our first workbook kept where KEEP_OURS_XLSX names, to compare the
      // files of two builds part by part.
      if (qEnvironmentVariableIsSet("KEEP_OURS_XLSX")) {
        QFile::remove(qEnvironmentVariable("KEEP_OURS_XLSX"));
        check(QFile::copy(oursPath, qEnvironmentVariable("KEEP_OURS_XLSX")), "our workbook kept");
      }
    }
    QFile::remove(oursPath);
    QFile::remove(plainPath);
    ++runs;
  }
  state.counters["ours_ms"] = ours * 1000 / runs;
  state.counters["libxlsxwriter_ms"] = plain * 1000 / runs;
  state.counters["ratio"] = ours / plain;
}

BENCHMARK(BM_WriterAgainstLibxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace

int main(int argc, char** argv) { return BenchSupport::runOffscreen(argc, argv); }
