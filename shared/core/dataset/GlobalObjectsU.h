#pragma once
// Unit GlobalObjectsU: small objects that cross library boundaries.
//
// TDSetWithDescription: one table handed to the table print and export
// functions of the print library: the data set, its table definition (the
// "Table" element; empty for the default layout) and whether the object owns
// the data set. The lists that carry these objects own the objects
// (TDSetWithDescriptionList); an object that owns its data set frees it with
// itself, one that does not leaves it to its creator.

#include "corvex_global.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DataSet;
class Field;
class MemDataSet;

class CORVEX_EXPORT TDSetWithDescription {
public:
  TDSetWithDescription(DataSet* dataSet, const QString& description, bool ownsDataSet);
  ~TDSetWithDescription();
  TDSetWithDescription(const TDSetWithDescription&) = delete;
  TDSetWithDescription& operator=(const TDSetWithDescription&) = delete;

  DataSet* dataSet() const { return dataSet_; }
  const QString& description() const { return description_; }
  bool ownsDataSet() const { return ownsDataSet_; }

private:
  DataSet* dataSet_;
  QString description_;
  bool ownsDataSet_;
};

using TDSetWithDescriptionList = std::vector<std::unique_ptr<TDSetWithDescription>>;

class CORVEX_EXPORT TSaveBMObj {
public:
  TSaveBMObj(const MemDataSet& source, const MemDataSet& params, const QString& caption, int stepIndex);
  ~TSaveBMObj();
  TSaveBMObj(const TSaveBMObj&) = delete;
  TSaveBMObj& operator=(const TSaveBMObj&) = delete;

  std::unique_ptr<MemDataSet> SourceCopy;
  std::unique_ptr<MemDataSet> ParamCopy;
  QString Caption;
  int StepIndex = 0;
};

class CORVEX_EXPORT TFieldForSum {
public:
  explicit TFieldForSum(Field* f) : field(f) {}
  Field* field;
  double Sum = 0; // added through IncByFieldValue
};

class CORVEX_EXPORT TAssociationElementsSettings {
public:
  TAssociationElementsSettings() = default;

  QString Caption;
  qintptr Value1 = 0, Value2 = 0;
  bool Flag1 = true, Flag2 = false;
  QString OldDataIDFieldName;
  QString OldDataSysNameFieldName;
  QStringList OldDataNameFields;
  QString OldDataSeparator;
  QString OldDataDisplayLabel;
  QString NewDataIDFieldName;
  QString NewDataSysNameFieldName;
  QStringList NewDataNameFields;
  QString NewDataSeparator;
  QString NewDataDisplayLabel;
  QString AssociationIDFieldName;
  QString AssociationSysNameFieldName;
  QString AssociationDisplayLabel;
  int Int1 = -1, Int2 = -1;
  bool Flag3 = false, Flag4 = false, Flag5 = false;
  bool Flag6 = true, Flag7 = true;
  int Int3 = 0;
  int Int4 = -1;
  qintptr Value3 = 0, Value4 = 0, Value5 = 0;

  // Each getter gives its field, or the default when the field is empty.
  QString GetCaption() const;
  QString GetOldDataIDFieldName() const;
  QString GetOldDataSysNameFieldName() const;
  QString GetOldDataSeparator() const;
  QString GetOldDataDisplayLabel() const;
  QString GetNewDataIDFieldName() const;
  QString GetNewDataSysNameFieldName() const;
  QString GetNewDataSeparator() const;
  QString GetNewDataDisplayLabel() const;
  QString GetAssociationIDFieldName() const;
  QString GetAssociationSysNameFieldName() const;
  QString GetAssociationDisplayLabel() const;
  // The display text of the data set's current row: the side's name fields
  // (or its sys-name field when the list is empty) that the data set has and
  // that are not empty, joined by the side's separator. Empty for no data set
  // or a closed one.
  QString GetOldDataNameText(const DataSet* dataSet) const;
  QString GetNewDataNameText(const DataSet* dataSet) const;
};
