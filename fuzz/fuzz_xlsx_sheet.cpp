// The worksheet read and rewrite of the workbook model fill and the template
// fill: any bytes as a sheet's XML, read into the sheet model, cells set
// before, inside and after its rows, rows copied, inserted and removed, and
// written again. A sheet that was read whole gives well-formed XML again.
#include "FuzzSupport.h"
#include "QorSheetModel.h"
#include "QorSpreadsheetWriter.h"
#include "QorWorkbook.h"

#include <QXmlStreamReader>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  QorSheetModel model;
  if (!QorWorkbook::readXlsxSheetPart(FuzzSupport::bytes(data, size), model))
    return 0;
  model.cellRef(1, 1) = {QorSheetCell::Kind::String, QStringLiteral("<&>\""), 0, -1};
  model.cellRef(3, 6).kind = QorSheetCell::Kind::Number;
  model.cellRef(30, 2) = {QorSheetCell::Kind::Formula, QStringLiteral("=HYPERLINK(\"x\")"), 0, model.linkStyle(-1)};
  const int rows = model.rowCount();
  model.appendCopy(1, std::min(rows, 50));
  model.insertRowBefore(2);
  model.removeRows(rows, rows + 1);
  QByteArray out;
  QString error;
  if (!QorSpreadsheetWriter::rewriteXlsxSheetPart(FuzzSupport::bytes(data, size), model, out, &error))
    return 0;
  QXmlStreamReader again(out);
  while (!again.atEnd())
    again.readNext();
  if (again.hasError())
    __builtin_trap();
  return 0;
}
