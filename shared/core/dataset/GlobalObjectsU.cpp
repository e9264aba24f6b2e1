#include "GlobalObjectsU.h"

#include "DataSet.h"

TDSetWithDescription::TDSetWithDescription(DataSet* dataSet, const QString& description, bool ownsDataSet)
    : dataSet_(dataSet), description_(description), ownsDataSet_(ownsDataSet)
{
}

TDSetWithDescription::~TDSetWithDescription()
{
  if (ownsDataSet_)
    delete dataSet_;
}
