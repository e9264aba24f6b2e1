#pragma once
// Memory data sets for the field-setting preset tests.

#include "MemDataSet.h"

#include <QStringList>

#include <memory>
#include <utility>

namespace NomFieldsSettingsTestData {

// A closed memory data set: the typed fields first, then wide strings.
inline std::unique_ptr<MemDataSet> dataSetOf(const QStringList& names,
                                             std::initializer_list<std::pair<const char*, FieldType>> typed = {})
{
  auto ds = std::make_unique<MemDataSet>();
  for (const auto& [name, type] : typed)
    ds->addField(QLatin1String(name), type);
  for (const QString& name : names)
    ds->addField(name, FieldType::WideString, 20);
  return ds;
}

inline QStringList visibleNames(const DataSet& ds)
{
  QStringList names;
  for (int i = 0; i < ds.fieldCount(); ++i)
    if (ds.field(i)->visible)
      names << ds.field(i)->fieldName();
  return names;
}

} // namespace NomFieldsSettingsTestData
