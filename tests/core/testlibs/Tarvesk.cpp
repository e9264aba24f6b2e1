#include "TestLibRecord.h"

#include "MemDataSet.h"

TESTLIB_RECORDER

// The report chooser: report 8 is chosen unless the start is 0.
TESTLIB_EXPORT bool OneChoiceSpr(int& id, const QString& parameters)
{
  testLibCalls() << QStringLiteral("OneChoiceSpr %1 ").arg(id) + parameters;
  if (id == 0)
    return false;
  id = 8;
  return true;
}

// A stored report's result: two rows (ID, Name) with the report's number.
TESTLIB_EXPORT void SprGetTableResult(int reportID, MemDataSet* table, const QString& text)
{
  testLibCalls() << QStringLiteral("SprGetTableResult %1 ").arg(reportID) + text;
  if (table->fieldCount() == 0) {
    table->addField(QStringLiteral("ID"), FieldType::Integer);
    table->addField(QStringLiteral("Name"), FieldType::WideString, 50);
  }
  table->open();
  for (int i = 1; i <= 2; ++i) {
    table->append();
    table->field(0)->setAsInteger(reportID * 10 + i);
    table->field(1)->setAsString(QStringLiteral("справка"));
    table->post();
  }
}

TESTLIB_EXPORT void StartSprWithParams(int reportID, const QString& addParams)
{
  testLibCalls() << QStringLiteral("StartSprWithParams %1 ").arg(reportID) + addParams;
}
