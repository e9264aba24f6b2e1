/*
 * Records the import call, then appends one row to the caller's table and passes a fixed text back
 * through params.
 */
#include "TestLibRecord.h"

#include "MemDataSet.h"

TESTLIB_RECORDER

// An import definition's file: one row per character of the definition's number.
TESTLIB_EXPORT bool FillMemFromFile(MemDataSet* table, int id, QString& params)
{
  testLibCalls() << QStringLiteral("FillMemFromFile %1 [%2]").arg(id).arg(params);
  if (id <= 0)
    return false;
  // A caller's own fields stay as they are; the text goes to whichever field comes first.
  if (table->fieldCount() == 0)
    table->addField(QStringLiteral("Line"), FieldType::WideString, 20);
  table->open();
  table->append();
  table->field(0)->setAsString(QStringLiteral("ред %1").arg(id));
  table->post();
  params = QStringLiteral("прочетен");
  return true;
}

TESTLIB_EXPORT void ShowQorMail(const QString& text) { testLibCalls() << QStringLiteral("ShowQorMail ") + text; }
