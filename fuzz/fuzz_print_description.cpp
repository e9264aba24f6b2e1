// A print description loaded over a small master and printed on a recording
// canvas: loading either succeeds or raises EQorException, never more.
#include "FuzzSupport.h"
#include "MemDataSet.h"
#include "PrintData.h"
#include "QorException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  if (size > 20000)
    return 0;
  const QString text = FuzzSupport::text(data, size);
  // The XSL function reads files and web services: not for a fuzzer.
  if (text.contains(QLatin1String("TransXMLwithXSL"), Qt::CaseInsensitive))
    return 0;
  MemDataSet master;
  master.addField(QStringLiteral("Town"), FieldType::WideString, 20);
  master.addField(QStringLiteral("Rate"), FieldType::Float)->displayFormat = QStringLiteral("0.00");
  master.open();
  master.append();
  master.field(0)->setAsString(QStringLiteral("Пловдив"));
  master.field(1)->setAsFloat(2.5);
  master.post();
  MemDataSet params;
  params.open();
  TNamedTables tables;
  QorPageCanvas canvas;
  try {
    TPrintData document(&master, &params, &tables, &canvas);
    // A description may ask for many pages; the run keeps the first few.
    document.stopRequested = [&canvas] { return canvas.pageCount() > 20; };
    // File operations would write, move, delete and start what the input names.
    document.fileOperations = false;
    if (document.LoadDescription(text)) {
      canvas.beginPages();
      document.PrintToReport();
      canvas.endPages();
    }
  } catch (const EQorException&) {
  }
  return 0;
}
