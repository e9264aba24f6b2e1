// The expansion of an element text and the layout of a text box: codes,
// template functions, font codes and forced breaks of outside text.
#include "FuzzSupport.h"
#include "MemDataSet.h"
#include "PrintTextBox.h"
#include "QorException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  if (size > 5000)
    return 0;
  const QString text = FuzzSupport::text(data, size);
  // The XSL function reads files and web services: not for a fuzzer.
  if (text.contains(QLatin1String("TransXMLwithXSL"), Qt::CaseInsensitive))
    return 0;
  MemDataSet master;
  master.addField(QStringLiteral("Town"), FieldType::WideString, 20);
  master.addField(QStringLiteral("Date"), FieldType::Date)->displayFormat = QStringLiteral("dd.mm.yyyy");
  master.open();
  master.append();
  master.field(0)->setAsString(QStringLiteral("Пловдив"));
  master.post();
  TPrintVariables variables;
  variables.setValue(QStringLiteral("PageCount"), QStringLiteral("7"));
  QStringList marks;
  QorPageCanvas canvas;
  TPrintContext context;
  context.master = &master;
  context.variables = &variables;
  context.marks = &marks;
  context.canvas = &canvas;
  TPrintTextBox box(context, false);
  box.beginX = 20;
  box.endX = 60;
  box.align = paBlock;
  box.maxHeight = 200;
  QString expanded = text;
  box.ExpandText(expanded, false);
  try {
    box.ParseText(text);
    box.CountLines();
    box.PrintToReport();
    QStringList lines;
    box.PrintToText(lines);
  } catch (const EQorException&) {
  }
  return 0;
}
