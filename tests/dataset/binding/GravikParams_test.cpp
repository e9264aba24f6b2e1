// The Params operation of the real libGravik.so, bound by name from the
// program folder as the report runner binds it.
#include "DataSet.h"
#include "ExportFuncU.h"
#include "GravikExports.h"
#include "MemDataSet.h"
#include "IndFormU.h"
#include "QorInd.h"

#include <gtest/gtest.h>

namespace GravikParamsTest {

TEST(GravikParams, AggregatesAfterTheParameterFieldsAndNoFormWhenAllAreComputed)
{
  FillParamsBySettingsProc* proc = nullptr;
  ASSERT_TRUE(FindDllFunction(QStringLiteral("Gravik.dll"), "FillParamsBySettings", proc));
  MemDataSet p, s, d, structure;
  p.addField(QStringLiteral("Firm"), FieldType::WideString, 30);
  p.open();
  p.append();
  p.field(0)->setAsString(QStringLiteral("Алфа"));
  p.post();
  s.addField(QStringLiteral("Hours"), FieldType::Integer);
  s.open();
  for (int h : {8, 6, 7, 3}) {
    s.append();
    s.field(0)->setAsInteger(h);
    s.post();
  }
  const QString settings = QStringLiteral(
      "<Params Version=\"3\"><Total Type=\"0\"><Propertys InitializeField=\"Hours\" AggregateFunc=\"Sum\"/></Total>"
      "<Least Type=\"1\"><Propertys InitializeField=\"Hours\" AggregateFunc=\"Min\"/></Least></Params>");
  TQorInd ind;
  proc(&p, &s, settings, &d, &ind, false);
  ASSERT_EQ(d.fieldCount(), 3);
  ASSERT_EQ(d.recordCount(), 1);
  EXPECT_EQ(d.field(0)->asString(), QStringLiteral("Алфа"));
  EXPECT_EQ(d.field(1)->asInteger(), 24);
  EXPECT_DOUBLE_EQ(d.field(2)->asFloat(), 3.0);
  EXPECT_FALSE(ind.Stopped);
  proc(&p, &s, settings, &structure, nullptr, true);
  EXPECT_EQ(structure.fieldCount(), 3);
  EXPECT_FALSE(structure.active());
}

} // namespace GravikParamsTest
