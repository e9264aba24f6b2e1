/*
 * Holds a wrapper that may own its data set, a snapshot of two memory data sets, and association
 * settings whose getters replace empty values with defaults. For a row's display text,
 * GetOldDataNameText and GetNewDataNameText resolve the field name and separator through those
 * getters, then hand over to nameText, which reads the current row. No text is cached, so a
 * changed setting or a moved row shows in the next call.
 */
#include "GlobalObjectsU.h"

#include "DataSet.h"
#include "MemDataSet.h"

TDSetWithDescription::TDSetWithDescription(DataSet* dataSet, const QString& description, bool ownsDataSet)
    : dataSet_(dataSet), description_(description), ownsDataSet_(ownsDataSet)
{
}

TDSetWithDescription::~TDSetWithDescription()
{
  if (ownsDataSet_)
    delete dataSet_;
}

TSaveBMObj::TSaveBMObj(const MemDataSet& source, const MemDataSet& params, const QString& caption, int stepIndex)
    : SourceCopy(std::make_unique<MemDataSet>()), ParamCopy(std::make_unique<MemDataSet>()), Caption(caption),
      StepIndex(stepIndex)
{
  // loadFromDataSet reads the source without moving it; the copies are independent.
  const int all = MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties | MemDataSet::LoadRecords;
  SourceCopy->loadFromDataSet(const_cast<MemDataSet&>(source), all);
  ParamCopy->loadFromDataSet(const_cast<MemDataSet&>(params), all);
  // loadFromDataSet opens the copy only when the source is active. A closed source gives a closed
  // copy with its fields, which is opened here so that both copies end up active.
  if (!SourceCopy->active())
    SourceCopy->open();
  if (!ParamCopy->active())
    ParamCopy->open();
}

// Defined here, where MemDataSet is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete its object.
TSaveBMObj::~TSaveBMObj() = default;

namespace Internal::GlobalObjectsUImpl {

// Null and empty strings both give the fallback, while a string of spaces is kept. An empty
// separator therefore turns into the default space.
QString orDefault(const QString& value, const QString& fallback) { return value.isEmpty() ? fallback : value; }

QString nameText(const DataSet* ds, const QStringList& nameFields, const QString& sysName, const QString& separator)
{
  QString result;
  if (!ds || !ds->active())
    return result;
  // sysName counts only while the list is empty. A list whose fields are all missing or empty
  // gives an empty text, with no fallback to sysName.
  const QStringList names = nameFields.isEmpty() ? QStringList{sysName} : nameFields;
  for (const QString& n : names) {
    const Field* f = ds->findField(n);
    if (!f)
      continue;
    const QString v = f->asString();
    if (v.isEmpty())
      continue;
    // The separator goes in only once there is text, so skipped fields leave no leading or doubled
    // one: the values "A", "" and "B" with a space between give "A B".
    if (!result.isEmpty())
      result += separator;
    result += v;
  }
  return result;
}

} // namespace Internal::GlobalObjectsUImpl

using Internal::GlobalObjectsUImpl::orDefault;

QString TAssociationElementsSettings::GetCaption() const
{
  return orDefault(Caption, QStringLiteral("Асоцииране на елементи"));
}
QString TAssociationElementsSettings::GetOldDataIDFieldName() const { return orDefault(OldDataIDFieldName, QStringLiteral("ID")); }
QString TAssociationElementsSettings::GetOldDataSysNameFieldName() const
{
  return orDefault(OldDataSysNameFieldName, QStringLiteral("Name"));
}
QString TAssociationElementsSettings::GetOldDataSeparator() const { return orDefault(OldDataSeparator, QStringLiteral(" ")); }
QString TAssociationElementsSettings::GetOldDataDisplayLabel() const
{
  return orDefault(OldDataDisplayLabel, QStringLiteral("Елемент за асоцииране"));
}
QString TAssociationElementsSettings::GetNewDataIDFieldName() const { return orDefault(NewDataIDFieldName, QStringLiteral("ID")); }
QString TAssociationElementsSettings::GetNewDataSysNameFieldName() const
{
  return orDefault(NewDataSysNameFieldName, QStringLiteral("Name"));
}
QString TAssociationElementsSettings::GetNewDataSeparator() const { return orDefault(NewDataSeparator, QStringLiteral(" ")); }
QString TAssociationElementsSettings::GetNewDataDisplayLabel() const
{
  return orDefault(NewDataDisplayLabel, QStringLiteral("Асоцииращ елемент"));
}
QString TAssociationElementsSettings::GetAssociationIDFieldName() const
{
  return orDefault(AssociationIDFieldName, QStringLiteral("ID"));
}
QString TAssociationElementsSettings::GetAssociationSysNameFieldName() const
{
  return orDefault(AssociationSysNameFieldName, QStringLiteral("Name"));
}
QString TAssociationElementsSettings::GetAssociationDisplayLabel() const
{
  return orDefault(AssociationDisplayLabel, QStringLiteral("Тип асоциация"));
}

QString TAssociationElementsSettings::GetOldDataNameText(const DataSet* dataSet) const
{
  return Internal::GlobalObjectsUImpl::nameText(dataSet, OldDataNameFields, GetOldDataSysNameFieldName(),
                                               GetOldDataSeparator());
}

QString TAssociationElementsSettings::GetNewDataNameText(const DataSet* dataSet) const
{
  return Internal::GlobalObjectsUImpl::nameText(dataSet, NewDataNameFields, GetNewDataSysNameFieldName(),
                                               GetNewDataSeparator());
}
