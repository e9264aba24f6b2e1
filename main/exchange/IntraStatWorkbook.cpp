/*
 * Builds an Intrastat declaration workbook by filling fixed cells of a spreadsheet template. The
 * declaration's lines and head data are first turned into a list of cell references with typed
 * values, which is then applied to the template's first sheet and written to a newly reserved file
 * in the export folder. That file is finally opened for the user. The cell list is built
 * separately from the file work, so a changed template layout means changing the references there.
 * The template folder is state shared by the whole process.
 */
#include "IntraStatWorkbook.h"

#include "DataModules.h"
#include "GlobalUClock.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "QorException.h"
#include "QorSheetModel.h"
#include "QorSpreadsheetWriter.h"
#include "QorWorkbook.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Internal::IntraStatWorkbookImpl {

// Returns a reference to one static string, so the setter assigns through it and the reader sees
// the change; an empty string selects the application's folder.
QString& dataFolder()
{
  static QString folder;
  return folder;
}

// "AB12" -> column 28, row 12 (0, 0 when it is not a reference).
void splitRef(const QString& ref, int& column, int& row)
{
  column = 0;
  row = 0;
  int i = 0;
  for (; i < ref.size() && ref[i].isLetter(); ++i) {
    // Past the sheet's last column the reference names no fillable cell.
    if (column <= QorWorkbookSheet::MaxColumns) {
      // Letters are base-26 digits with A as 1: for "AB", 0 * 26 + 1 = 1, then 1 * 26 + 2 = 28.
      // Once the value passes the last column it stops growing, so a long run of letters cannot
      // overflow and still fails the caller's range check.
      column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    }
  }
  // Without digits, or with other characters after them, toInt gives 0, which the caller rejects
  // as a row.
  row = ref.mid(i).toInt();
}

} // namespace Internal::IntraStatWorkbookImpl

QList<XlsxCellValue> IntraStatWorkbookCells(const IntraStatHeadData& head, const IntraStatDeclaration& declaration,
                                            const IntraStatKind& kind, const QList<IntraStatLine>& lines,
                                            const QDate& today)
{
  using T = XlsxCellValue::Type;
  const IntraStatTotals totals = IntraStatSums(kind, lines);
  QList<XlsxCellValue> cells{{QStringLiteral("F3"), T::Number, declaration.godina},
                             {QStringLiteral("I3"), T::Number, declaration.mesec}};
  // Any other type adds no M3 entry, so the template's own content stays in that cell.
  if (declaration.tip == 0) {
    cells.append({QStringLiteral("M3"), T::Text, QStringLiteral("Основна")});
  } else if (declaration.tip == 1) {
    cells.append({QStringLiteral("M3"), T::Text, QStringLiteral("Коригираща")});
  }
  cells.append({QStringLiteral("I5"), T::Number, qlonglong(lines.size())});
  // A null kind is kept apart from a real 0, because toInt would turn both into 0; null therefore
  // goes to A11.
  const bool opKindZero = !head.kindIdentNoOp.isNull() && head.kindIdentNoOp.toInt() == 0;
  cells.append({opKindZero ? QStringLiteral("A9") : QStringLiteral("A11"), T::Text, head.identNoOp});
  cells.append({QStringLiteral("A13"), T::Text, head.nameOp});
  if (head.hasThirdParty()) {
    cells.append({head.kindIdentNo3.toInt() == 0 ? QStringLiteral("E9") : QStringLiteral("E11"), T::Text, head.identNo3});
    cells.append({QStringLiteral("E13"), T::Text, head.name3});
  }
  cells.append({QStringLiteral("E17"), T::Number, totals.stoinost});
  cells.append({QStringLiteral("E19"), T::Number, totals.statStoinost});
  cells.append({QStringLiteral("E23"), T::Text, head.pplName});
  cells.append({QStringLiteral("E25"), T::Text, head.pplTel});
  cells.append({QStringLiteral("B30"), T::Date, today});
  return cells;
}

bool FillXlsxTemplate(const QString& templatePath, const QString& target, const QList<XlsxCellValue>& values,
                      QString* error)
{
  using namespace Internal::IntraStatWorkbookImpl;
  // Callers may pass no error pointer, so every failure leaves through this helper.
  const auto fail = [&](const QString& text) {
    if (error) {
      *error = text;
    }
    return false;
  };
  QorWorkbook book;
  if (book.open(templatePath, QorWorkbook::Format::Xlsx) != QorWorkbook::Status::Ok) {
    return fail(QStringLiteral("Шаблонът \"%1\" не е работна книга.").arg(QDir::toNativeSeparators(templatePath)));
  }
  QorSheetModel sheet;
  if (book.sheetNames().isEmpty() ||
      book.readSheetModel(book.sheetNames().first(), sheet) != QorWorkbook::Status::Ok) {
    return fail(QStringLiteral("Шаблонът не може да се прочете."));
  }
  // A filled cell keeps the template's style.
  for (const XlsxCellValue& v : values) {
    int column = 0;
    int row = 0;
    splitRef(v.ref, column, row);
    // A reference that does not name a cell of the sheet is skipped silently, and the remaining
    // values are still filled.
    if (column < 1 || column > QorWorkbookSheet::MaxColumns || row < 1 || row > QorWorkbookSheet::MaxRows) {
      continue;
    }
    QorSheetCell& cell = sheet.cellRef(row, column);
    switch (v.type) {
    case XlsxCellValue::Type::Text:
      cell.kind = QorSheetCell::Kind::String;
      cell.text = v.value.toString();
      break;
    case XlsxCellValue::Type::Number:
      cell.kind = QorSheetCell::Kind::Number;
      // The value passes through a 64-bit integer, so the cell receives a whole number.
      cell.number = double(v.value.toLongLong());
      break;
    case XlsxCellValue::Type::Date:
      cell.kind = QorSheetCell::Kind::Number;
      // Spreadsheets store a date as a day count, and counting from 30 December 1899 gives the
      // usual serial: 1 January 2024 becomes 45292. The cell looks like a date through the
      // template's number format.
      cell.number = double(QDate(1899, 12, 30).daysTo(v.value.toDate()));
      break;
    }
  }
  QString message;
  return QorSpreadsheetWriter::writeSheetModel(book, sheet, target, &message) ? true : fail(message);
}

QString IntraStatDataFolder()
{
  const QString& folder = Internal::IntraStatWorkbookImpl::dataFolder();
  return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void SetIntraStatDataFolder(const QString& folder) { Internal::IntraStatWorkbookImpl::dataFolder() = folder; }

// Returns the path of the written workbook, or an empty string after telling the user why there is
// none. The template is checked before the database is read, and the target name is reserved last,
// so the earlier failures leave no file behind.
QString WriteIntraStatWorkbook(const IntraStatKind& kind, const IntraStatDeclaration& declaration, int exportNo)
{
  const QString templatePath = QDir(IntraStatDataFolder()).filePath(kind.templateFile);
  if (!QFileInfo(templatePath).isFile()) {
    MessageDlgQor(QStringLiteral("Липсва шаблонът \"") + QDir::toNativeSeparators(templatePath) + QStringLiteral("\"!"),
                  mtError, mbOK, 0, mrOk);
    return QString();
  }
  const QSqlDatabase db = CompanyDatabase();
  const QList<IntraStatLine> lines = IntraStatLines(db, kind, exportNo);
  const QList<XlsxCellValue> cells =
      IntraStatWorkbookCells(ReadIntraStatHeadData(db), declaration, kind, lines, QorToday());
  QString error;
  const QString folder = ExportFolder(&error);
  if (folder.isEmpty()) {
    MessageDlgQor(error, mtError, mbOK, 0, mrOk);
    return QString();
  }
  // The user's export folder keeps every workbook: an earlier one is never replaced.
  const QFileInfo t(templatePath);
  QString target;
  try {
    // The name is the template's base name, an underscore and the declaration code, with the
    // template's own suffix. completeBaseName drops just the last suffix, so "a.b.xlsx" keeps
    // "a.b".
    target = ReserveFirstFreeFileName(
        folder, t.completeBaseName() + QLatin1Char('_') + IntraStatDeclarationCode(declaration, kind.letter),
        QLatin1Char('.') + t.suffix(), 0);
  } catch (const EQorException& e) {
    MessageDlgQor(e.message(), mtError, mbOK, 0, mrOk);
    return QString();
  }
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool filled = FillXlsxTemplate(templatePath, target, cells, &error);
    // Restored before the result is examined, so the error box does not appear under a wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!filled) {
      MessageDlgQor(error, mtError, mbOK, 0, mrOk);
      return QString();
    }
  }
  // Values up to 32 are failures, as with ShellExecute. The workbook is already written by then,
  // so its path is returned even when it cannot be opened.
  if (ExecuteFile(target, QString(), QString(), 1) <= 32) {
    MessageDlgQor(QStringLiteral("Грешка в инициализацията на MS EXCEL!"), mtError, mbOK, 0, mrOk);
  }
  return target;
}
