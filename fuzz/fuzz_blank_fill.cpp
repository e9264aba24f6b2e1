// An RTF blank's text filled from one record of every field type and a named
// table: any placeholders, arguments, table names with description files and
// rows-per-page markers. A marker whose number is no whole number raises the
// conversion error.
#include "BlankFill.h"
#include "FuzzSupport.h"
#include "MemDataSet.h"
#include "QorException.h"

#include <QDate>
#include <QDateTime>
#include <QTextDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  static MemDataSet* records = [] {
    auto* d = new MemDataSet;
    d->addField(QStringLiteral("RecID"), FieldType::Integer);
    d->addField(QStringLiteral("Name"), FieldType::String, 20);
    Field* sum = d->addField(QStringLiteral("Sum"), FieldType::Float);
    sum->displayFormat = QStringLiteral("0.00");
    sum->setDisplayWidth(10);
    d->addField(QStringLiteral("Count"), FieldType::SmallInt);
    d->addField(QStringLiteral("Date"), FieldType::DateTime);
    d->addField(QStringLiteral("Money"), FieldType::Currency);
    d->open();
    d->append();
    d->field(1)->setAsString(QStringLiteral("Ана"));
    d->field(2)->setAsFloat(-1234.565);
    d->field(3)->setAsInteger(7);
    d->field(4)->setAsDateTime(QDateTime(QDate(2025, 7, 9), QTime(10, 30)));
    d->post();
    return d;
  }();
  static const BlankTables tables{{QStringLiteral("T"), records}};
  QTextDocument blank;
  blank.setPlainText(FuzzSupport::text(data, size));
  TRepDogBlank filler(blank, *records, &tables, {QStringLiteral("Фирма"), QStringLiteral("01.01.2026")});
  try {
    records->first();
    filler.FillCurrentRecord();
  } catch (const EQorException&) {
    return 0;
  }
  return 0;
}
