// Filter expressions of the data sets, parsed against a data set with a
// field of each kind and evaluated on its record.
#include "DataSetFilterExpr.h"
#include "FuzzSupport.h"
#include "MemDataSet.h"
#include "QorException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  static MemDataSet* ds = nullptr;
  if (!ds) {
    ds = new MemDataSet;
    ds->addField(QStringLiteral("Name"), FieldType::WideString, 30);
    ds->addField(QStringLiteral("N"), FieldType::Integer);
    ds->addField(QStringLiteral("Amount"), FieldType::Float);
    ds->addField(QStringLiteral("Day"), FieldType::Date);
    ds->addField(QStringLiteral("Flag"), FieldType::Boolean);
    ds->open();
    ds->append();
    ds->field(0)->setAsString(QStringLiteral("Иван"));
    ds->field(1)->setAsInteger(7);
    ds->field(2)->setAsFloat(12.5);
    ds->post();
  }
  try {
    if (auto expr = FilterExpression::parse(FuzzSupport::text(data, size), *ds))
      expr->evaluate();
  } catch (const EQorException&) {
  }
  return 0;
}
