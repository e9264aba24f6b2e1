// A table definition read over a small data set and rendered as a framed
// text table: reading and rendering either succeed or raise EQorException
// (missing attributes, malformed XML, no columns), never more.
#include "FuzzSupport.h"
#include "MemDataSet.h"
#include "PrintEditorU.h"
#include "PrintTableAttributes.h"
#include "QorException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  if (size > 20000)
    return 0;
  const QString text = FuzzSupport::text(data, size);
  MemDataSet table;
  table.addField(QStringLiteral("Town"), FieldType::WideString, 20)->setDisplayWidth(8);
  table.addField(QStringLiteral("Count"), FieldType::Integer)->setDisplayWidth(4);
  table.addField(QStringLiteral("Rate"), FieldType::Float)->displayFormat = QStringLiteral("0.00");
  table.open();
  for (int i = 0; i < 5; ++i) {
    table.append();
    table.field(0)->setAsString(QStringLiteral("Велико Търново"));
    table.field(1)->setAsInteger(i);
    table.field(2)->setAsFloat(i / 3.0);
    table.post();
  }
  try {
    TPrintTableAttributes model(&table);
    model.LoadFromXML(text);
    model.SaveToXML();
    QStringList lines;
    PrintTableToStrings(&table, lines, nullptr, nullptr, nullptr, nullptr, false, false, QString(), QString(), text, 3,
                        nullptr, QString());
  } catch (const EQorException&) {
  }
  return 0;
}
