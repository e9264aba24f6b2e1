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

#include <memory>
#include <vector>

class DataSet;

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
