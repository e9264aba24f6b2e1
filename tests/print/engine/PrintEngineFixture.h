#pragma once
// The memory master of the engine's tests: Town (wide string "Град"), Count
// (integer "Брой") and Rate (float "Курс", display format "0.000"), standing
// on its first row.

#include "MemDataSet.h"
#include "PrintData.h"

#include <QString>

#include <memory>
#include <tuple>
#include <vector>

namespace PrintEngineFixture {

inline std::unique_ptr<MemDataSet> MakeMaster(const std::vector<std::tuple<QString, int, double>>& rows)
{
  auto master = std::make_unique<MemDataSet>();
  master->addField(QStringLiteral("Town"), FieldType::WideString, 50)->setDisplayLabel(QStringLiteral("Град"));
  master->addField(QStringLiteral("Count"), FieldType::Integer)->setDisplayLabel(QStringLiteral("Брой"));
  Field* rate = master->addField(QStringLiteral("Rate"), FieldType::Float);
  rate->setDisplayLabel(QStringLiteral("Курс"));
  rate->displayFormat = QStringLiteral("0.000");
  master->open();
  for (const auto& [town, count, value] : rows) {
    master->append();
    master->field(0)->setAsString(town);
    master->field(1)->setAsInteger(count);
    master->field(2)->setAsFloat(value);
    master->post();
  }
  master->first();
  return master;
}

inline std::unique_ptr<MemDataSet> MakeMaster()
{
  return MakeMaster({{QStringLiteral("Пловдив"), 4, 2.5}});
}

// Loads the description over the master and runs it on the canvas as a
// report run does; the document is kept by the caller.
inline std::unique_ptr<TPrintData> RunReport(DataSet* master, DataSet* params, TNamedTables* tables,
                                             QorPageCanvas& canvas, const QString& description)
{
  auto document = std::make_unique<TPrintData>(master, params, tables, &canvas);
  if (!document->LoadDescription(description))
    return document;
  canvas.beginPages();
  document->PrintToReport();
  canvas.endPages();
  return document;
}

} // namespace PrintEngineFixture
