// The workbook reader: any bytes as an .xlsx and as an .ods file, every
// sheet read.
#include "FuzzSupport.h"
#include "QorWorkbook.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  static QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/input.zip");
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  for (QorWorkbook::Format format : {QorWorkbook::Format::Xlsx, QorWorkbook::Format::Ods}) {
    QorWorkbook book;
    if (book.open(path, format) != QorWorkbook::Status::Ok)
      continue;
    for (const QString& name : book.sheetNames()) {
      QorWorkbookSheet sheet;
      if (book.readSheet(name, sheet) == QorWorkbook::Status::Ok) {
        // Every cell up to the last row and column can be asked for.
        if (sheet.lastRow() > 0 && sheet.cellText(sheet.lastRow(), sheet.lastColumn() + 1) != QString())
          __builtin_trap();
      }
    }
  }
  return 0;
}
