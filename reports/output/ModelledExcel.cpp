/*
 * Fills a copy of a model workbook with values picked from report rows, then opens it.
 * DeliverModelledExcel first turns the mappings into a list of cell values, asking the user about
 * faulty ones, and only then reserves a file name, copies the model and hands copy and list to the
 * installed filler. The default filler reads, changes and writes back one sheet at a time. Errors
 * found while collecting therefore cost no file, while a later failure removes the copy.
 */
#include "ModelledExcel.h"

#include "DataSet.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "QorException.h"
#include "ObjRefU.h"
#include "QorSheetModel.h"
#include "QorSpreadsheetWriter.h"
#include "QorWorkbook.h"
#include "ReportTextHelpers.h"
#include "TExcelExp.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace Internal::ModelledExcelImpl {

ModelWorkbookFiller& fillerSlot()
{
  // The function-local static starts with the default fill, so the slot is callable before anyone
  // sets a filler.
  static ModelWorkbookFiller filler = FillWorkbookThroughSheetModel;
  return filler;
}

// The row and column (from 1) of an A1 reference already checked by
// IsCellReference.
std::pair<int, int> cellPosition(const QString& reference)
{
  // Letters are read as base-26 digits with A=1: "AA12" gives column 1*26+1=27 and row 12,
  // returned as {12, 27}.
  const QString text = reference.trimmed().toUpper();
  int column = 0;
  qsizetype i = 0;
  for (; i < text.size() && text.at(i).isLetter(); ++i)
    column = column * 26 + (text.at(i).unicode() - u'A' + 1);
  return {text.mid(i).toInt(), column};
}

bool isNumber(const QVariant& value)
{
  switch (value.metaType().id()) {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Double:
  case QMetaType::Float:
    return true;
  default:
    return false;
  }
}

// Yes to "... Да бъде ли прекратен процеса?" ends the output.
bool endAsked(const QString& message) { return MessageDlgQor(message, mtError, mbYes | mbNo, 0) == mrYes; }

QString questionTail() { return QStringLiteral("Да бъде ли прекратен процеса?"); }

// The source row whose key field's text equals the key; false when none.
bool locateKey(DataSet& source, Field* key, const QVariant& value)
{
  // Leaves the source on the matching row, from which the caller then reads its field. The first
  // match wins. A Null key matches only a null value, whereas a null value also matches a key
  // whose text is empty.
  if (!key)
    return false;
  const QString wanted = value.isNull() ? QString() : value.toString();
  for (source.first(); !source.eof(); source.next())
    if (key->isNull() ? value.isNull() : key->asString() == wanted)
      return true;
  return false;
}

} // namespace Internal::ModelledExcelImpl

using namespace Internal::ModelledExcelImpl;

void SetModelWorkbookFiller(ModelWorkbookFiller filler)
{
  // An empty std::function would throw when called, so the default takes its place.
  fillerSlot() = filler ? std::move(filler) : ModelWorkbookFiller(FillWorkbookThroughSheetModel);
}

bool FillModelWorkbookCells(const QString& workbook, const QList<ModelCellValue>& cells, QString* error)
{
  return fillerSlot()(workbook, cells, error);
}

bool FillWorkbookThroughSheetModel(const QString& workbook, const QList<ModelCellValue>& cells, QString* error)
{
  QStringList sheets;
  for (const ModelCellValue& c : cells) {
    // Each sheet is listed once, in order of first mention, so the file is rewritten once per
    // sheet rather than once per cell.
    if (!sheets.contains(c.sheet))
      sheets << c.sheet;
    // A cell beyond a sheet's rows or columns is refused before any sheet is written.
    const auto [row, column] = cellPosition(c.cell);
    // The position counts only when the reference is well formed; a malformed one passes here and
    // is skipped when the cells are set.
    if (IsCellReference(c.cell) && (row > QorWorkbookSheet::MaxRows || column > QorWorkbookSheet::MaxColumns)) {
      if (error)
        *error = QStringLiteral("Клетката \"%1\" е извън листа \"%2\".").arg(c.cell.trimmed(), c.sheet);
      return false;
    }
  }
  for (const QString& sheet : sheets) {
    // The workbook is opened afresh for each sheet, so that it includes what the previous pass
    // wrote to the same file.
    QorWorkbook book;
    QorSheetModel model;
    QString reason;
    if (book.open(workbook, QorWorkbook::formatOfFile(workbook), &reason) != QorWorkbook::Status::Ok ||
        book.readSheetModel(sheet, model, &reason) != QorWorkbook::Status::Ok) {
      if (error)
        *error = reason.isEmpty() ? QStringLiteral("Файлът \"%1\" не може да бъде прочетен.").arg(workbook) : reason;
      return false;
    }
    for (const ModelCellValue& c : cells) {
      if (c.sheet != sheet || !IsCellReference(c.cell))
        continue;
      const auto [row, column] = cellPosition(c.cell);
      QorSheetCell& cell = model.cellRef(row, column);
      // Old text and number are both reset before the kind is chosen, so no former content stays
      // behind the new kind. The cell's other members are left alone.
      cell.text.clear();
      cell.number = 0;
      if (c.value.isNull()) {
        cell.kind = QorSheetCell::Kind::Empty;
      } else if (isNumber(c.value)) {
        cell.kind = QorSheetCell::Kind::Number;
        cell.number = c.value.toDouble();
      } else {
        cell.kind = QorSheetCell::Kind::String;
        cell.text = c.value.toString();
      }
    }
    if (!QorSpreadsheetWriter::writeSheetModel(book, model, workbook, error))
      return false;
  }
  return true;
}

bool IsCellReference(const QString& text)
{
  // Seven digits at most keep the row within int, and a leading zero is refused, so "A0" fails.
  // The sheet's real limits are checked by the filler.
  static const QRegularExpression cell(QStringLiteral("^[A-Za-z]{1,3}[1-9][0-9]{0,6}$"));
  return cell.match(text.trimmed()).hasMatch();
}

QString DeliverModelledExcel(DataSet& source, const TSprDescription& description)
{
  const TModeliedExcel& settings = description.Tunes.Excel;
  if (settings.Path.trimmed().isEmpty()) {
    MessageDlgQor(QStringLiteral("Не е зададен Excel файл-модел на справката!\rЗадава се в \"Настройки\", страница "
                                 "\"Макетиран Excel\", поле \"Път и име до Excel файл\"."),
                  mtError, mbOK, 0);
    return QString();
  }
  const QString model = PathFromAppFolder(settings.Path);
  const QString cannotOpen = QStringLiteral("Файлът \"%1\" не може да бъде отворен!").arg(model);
  QorWorkbook book;
  // The suffix is tested first, so a file of another type is never opened.
  if (QFileInfo(model).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0 ||
      book.open(model, QorWorkbook::Format::Xlsx) != QorWorkbook::Status::Ok) {
    MessageDlgQor(cannotOpen, mtError, mbOK, 0);
    return QString();
  }
  const QStringList sheets = book.sheetNames();
  const TFieldRef* keyRef = settings.GetField();
  // Without a key field locateKey finds no row, and each mapping that gets that far is skipped.
  Field* key = keyRef ? source.findField(keyRef->Name) : nullptr;

  QList<ModelCellValue> cells;
  bool ended = false;
  // The search below moves the source's cursor for every mapping. The loop is left only by its
  // condition or by break, so enableControls is always reached after it.
  source.disableControls();
  for (int i = 0; i < settings.Fields.Count() && !ended; ++i) {
    const TModeliedExcelField* mapping = settings.Fields.At(i);
    // "Data/b4" gives sheet "Data" and cell "b4", upper-cased later. Without a slash the whole
    // path is the sheet and the cell is empty, which fails the reference check.
    const qsizetype slash = mapping->ExcelPath.indexOf(QLatin1Char('/'));
    const QString sheet = slash < 0 ? mapping->ExcelPath : mapping->ExcelPath.left(slash);
    const QString cell = slash < 0 ? QString() : mapping->ExcelPath.mid(slash + 1).trimmed();
    bool sheetFound = false;
    for (const QString& name : sheets)
      sheetFound = sheetFound || name.compare(sheet, Qt::CaseInsensitive) == 0;
    // The answer is stored in ended within the condition. After No the mapping still goes through
    // the remaining checks, so it may raise a further question.
    if (!sheetFound &&
        (ended = endAsked(QStringLiteral("Sheet \"%1\" не съществува!\n").arg(sheet) + questionTail())))
      break;
    const TFieldRef* fieldRef = mapping->GetField();
    if (!fieldRef) {
      ended = endAsked(QStringLiteral("Липсва кореспондиращо поле!\r") + questionTail());
      continue;
    }
    // A key value with no matching row is passed over without a question, and the model's cell
    // keeps its content.
    if (!locateKey(source, key, mapping->FieldValue))
      continue;
    Field* field = source.findField(fieldRef->Name);
    if (!field) {
      ended = endAsked(
          QStringLiteral("Грешка при извличане на стойност от кореспондиращото поле \"%1\".\n").arg(fieldRef->Name) +
          questionTail());
      continue;
    }
    if (!IsCellReference(cell)) {
      ended = endAsked(QStringLiteral("Некоректен индентификатор на Excel клетка!\r") + questionTail());
      continue;
    }
    // A sheet the model lacks has nothing to write into.
    if (sheetFound)
      cells << ModelCellValue{sheet, cell.toUpper(), field->isNull() ? QVariant() : QVariant(field->asString())};
  }
  if (!source.isEmpty())
    source.first();
  source.enableControls();
  // Nothing has been written yet, so stopping here leaves no file to remove.
  if (ended)
    return QString();

  QString reason;
  const QString folder = ExportFolder(&reason);
  if (folder.isEmpty()) {
    ShowErrorMsg(cannotOpen, reason);
    return QString();
  }
  QString copy;
  // Reserving the name comes before the copying; from here on, each failure must remove the
  // reserved file.
  try {
    copy = ReserveFirstFreeFileName(folder, QFileInfo(model).completeBaseName() + QLatin1Char('_'),
                                    QStringLiteral(".xlsx"));
  } catch (const EQorException& e) {
    ShowErrorMsg(cannotOpen, e.message());
    return QString();
  }
  QFile modelFile(model);
  // WriteFileReplacing returns an empty text on success.
  if (!modelFile.open(QIODevice::ReadOnly) || !WriteFileReplacing(copy, modelFile.readAll()).isEmpty()) {
    RemoveKeptFile(copy);
    ShowErrorMsg(cannotOpen, QStringLiteral("Копието \"%1\" не може да бъде записано.").arg(copy));
    return QString();
  }
  QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::WriteOwner);
  // The fill works on the copy alone. If it fails after some sheets were written, the partly
  // filled copy is deleted.
  if (!FillModelWorkbookCells(copy, cells, &reason)) {
    RemoveKeptFile(copy);
    ShowErrorMsg(cannotOpen, reason);
    return QString();
  }
  // A failure to open is not a failure of the output: the user is told where the file is, and its
  // path is still returned.
  if (ExecuteFile(copy, QString(), QString(), 1) != 33)
    SayWhereUnopenedFileIs(copy);
  return copy;
}
