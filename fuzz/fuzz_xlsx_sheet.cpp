// The worksheet rewrite of the workbook template fill: any bytes as the
// sheet's XML with cells replaced before, inside and after its rows. A sheet
// that was read whole gives well-formed XML again.
#include "FuzzSupport.h"
#include "IntraStatWorkbook.h"

#include <QXmlStreamReader>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  using T = XlsxCellValue::Type;
  static const QList<XlsxCellValue> cells{{QStringLiteral("A1"), T::Text, QStringLiteral("<&>\"")},
                                          {QStringLiteral("F3"), T::Number, 2024},
                                          {QStringLiteral("M3"), T::Text, QStringLiteral("Коригираща")},
                                          {QStringLiteral("B30"), T::Date, QDate(2024, 12, 5)},
                                          {QStringLiteral("XFD1048576"), T::Number, 1}};
  QByteArray out;
  QString error;
  if (!RewriteXlsxSheet(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), cells, out, &error))
    return 0;
  QXmlStreamReader again(out);
  while (!again.atEnd())
    again.readNext();
  if (again.hasError())
    __builtin_trap();
  return 0;
}
