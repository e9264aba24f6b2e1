/*
 * Records the field count of the data set passed in, or -1 for null, and returns a new in-memory
 * table with one fixed row, owned by the caller.
 */
#include "TestLibRecord.h"

#include "MemDataSet.h"

TESTLIB_RECORDER

// The payroll characteristics of fields: FieldName and two characteristics.
TESTLIB_EXPORT std::unique_ptr<MemDataSet> GetPlenvarFieldsAddCharacteristicsInMem(DataSet* dataSet)
{
  testLibCalls() << QStringLiteral("GetPlenvarFieldsAddCharacteristicsInMem %1").arg(dataSet ? dataSet->fieldCount() : -1);
  auto t = std::make_unique<MemDataSet>();
  t->addField(QStringLiteral("FieldName"), FieldType::WideString, 50);
  Field* group = t->addField(QStringLiteral("Group"), FieldType::WideString, 30);
  group->setDisplayLabel(QStringLiteral("Група"));
  Field* rate = t->addField(QStringLiteral("Rate"), FieldType::Float);
  rate->setDisplayLabel(QStringLiteral("Ставка"));
  rate->displayFormat = QStringLiteral("0.00");
  // The columns are defined before the table opens; append, the field writes and post then store
  // the row.
  t->open();
  t->append();
  t->field(0)->setAsString(QStringLiteral("Amount"));
  t->field(1)->setAsString(QStringLiteral("Основни"));
  t->field(2)->setAsFloat(1.5);
  t->post();
  return t;
}
