/*
 * Loads one sheet of a workbook into a data set, for .xlsx and .ods files alike. Both public
 * functions hand their arguments to importSheet and differ only in the format, which also selects
 * the error text. The sheet is read before the first record is appended, so a file or sheet
 * failure leaves the data set untouched. After that each row is appended, filled and posted on its
 * own, and a failing row ends the import without undoing the rows before it.
 */
#include "GlobalDBUImport.h"

#include "DataSet.h"
#include "QorException.h"
#include "IndFormU.h"
#include "QorInd.h"
#include "QorWorkbook.h"

#include <algorithm>

namespace Internal::GlobalDBUImportImpl {

QString sheetNotFound(const QString& sheetName)
{
  return QStringLiteral("Sheet \"") + sheetName + QStringLiteral("\" не е намерен");
}

bool importSheet(DataSet* dataSet, TQorInd* ind, const QString& fileName, const QString& sheetName, int fromRow,
                 int toRow, int fromCol, int toCol, QorWorkbook::Format format)
{
  if (!dataSet) {
    throw EQorException(QStringLiteral("Липсва набор от данни за импорта!"));
  }
  QorWorkbook book;
  QString error;
  // Used both when opening fails and when the sheet is unreadable. The reason reported by the
  // workbook goes along as the second argument.
  const QString openFailure = format == QorWorkbook::Format::Ods
                                  ? QStringLiteral("Грешка в инициализацията на OpenOffice Calc!")
                                  : sheetNotFound(sheetName);
  if (book.open(fileName, format, &error) != QorWorkbook::Status::Ok) {
    throw EQorException(openFailure, error);
  }
  QorWorkbookSheet sheet;
  switch (book.readSheet(sheetName, sheet, &error)) {
  case QorWorkbook::Status::Ok:
    break;
  case QorWorkbook::Status::SheetMissing:
    throw EQorException(sheetNotFound(sheetName));
  case QorWorkbook::Status::Unreadable:
    throw EQorException(openFailure, error);
  }

  const int firstRow = std::max(1, fromRow);
  // With fromRow 0, toRow 500 and 20 used rows, rows 1 to 20 are read. A range that ends before it
  // starts runs no loop, and the result is still true.
  const int lastRow = std::min(sheet.lastRow(), toRow);
  const int firstCol = std::max(1, fromCol);
  const int lastCol = std::min(dataSet->fieldCount(), toCol);
  if (ind) {
    ind->InitializeRange(firstRow, lastRow);
  }
  // Stopped is tested between rows only, so a stop does not leave a half-filled record.
  for (int row = firstRow; row <= lastRow && !(ind && ind->Stopped); ++row) {
    if (ind) {
      ind->SetProgress(row);
    }
    dataSet->append();
    try {
      for (int c = firstCol; c <= lastCol; ++c) {
        dataSet->field(c - 1)->setAsString(sheet.cellText(row, c));
      }
      dataSet->post();
    } catch (const EAbortQor&) {
      // A silent abort of the record ends the import silently.
      if (dataSet->state() == DataSetState::Insert || dataSet->state() == DataSetState::Edit) {
        dataSet->cancel();
      }
      throw;
    } catch (const std::exception& e) {
      // The record that could not be stored is dropped; the earlier ones stay.
      const auto* qe = dynamic_cast<const EQorException*>(&e);
      const QString cause = qe ? qe->message() : QString::fromUtf8(e.what());
      if (dataSet->state() == DataSetState::Insert || dataSet->state() == DataSetState::Edit) {
        dataSet->cancel();
      }
      throw EQorException(QStringLiteral("Ред ") + QString::number(row) +
                          QStringLiteral(": Записа не може да се запише \"") + cause + QLatin1Char('"'));
    }
  }
  return true;
}

} // namespace Internal::GlobalDBUImportImpl

bool ImportEXCELToDataSet(DataSet* dataSet, TQorInd* ind, const QString& fileName, const QString& sheetName,
                          int fromRow, int toRow, int fromCol, int toCol)
{
  return Internal::GlobalDBUImportImpl::importSheet(dataSet, ind, fileName, sheetName, fromRow, toRow, fromCol, toCol,
                                                    QorWorkbook::Format::Xlsx);
}

bool ImportOOCalcToDataSet(DataSet* dataSet, TQorInd* ind, const QString& fileName, const QString& sheetName,
                           int fromRow, int toRow, int fromCol, int toCol)
{
  return Internal::GlobalDBUImportImpl::importSheet(dataSet, ind, fileName, sheetName, fromRow, toRow, fromCol, toCol,
                                                    QorWorkbook::Format::Ods);
}
