// The payslip layout strings and the continuous print's settings files, read
// from any bytes: a layout read over a small data set is written again,
// laid out on the band and rendered as text; a settings file is read and its
// lines written again. A layout that cannot be read raises its conversion
// error.
#include "DataSetField.h"
#include "FuzzSupport.h"
#include "MemDataSet.h"
#include "NoEndPrintLayout.h"
#include "QorIniFile.h"
#include "TRepForm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  const QString text = TQorIniFile::DecodeText(FuzzSupport::bytes(data, size));
  MemDataSet people;
  people.addField(QStringLiteral("Name"), FieldType::String, 20);
  people.addField(QStringLiteral("Pay"), FieldType::Float);
  people.open();
  people.append();
  people.field(0)->setAsString(QStringLiteral("Иван"));
  people.field(1)->setAsFloat(12.5);
  people.post();
  TRepForm report;
  report.SetDataSet(&people, QStringLiteral("Фирма"));
  try {
    const int sections = report.LoadLayout(text);
    report.LayoutText(sections - 1);
    people.first();
    report.LayoutBand();
    QStringList lines;
    report.RenderText(lines, 30, QStringLiteral("|"), 0, 80);
  } catch (const EQorException&) {
  }
  NoEndPrintLayout layout;
  if (NoEndPrintLayout::FromFileLines(text.split(QLatin1Char('\n')), layout))
    layout.FileLines();
  return 0;
}
