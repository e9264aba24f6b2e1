// The Filter operation of the real libGravik.so, bound by name from the
// program folder as the report runner binds it.
#include "DataSet.h"
#include "FilterFixture.h"
#include "ExportFuncU.h"
#include "GravikExports.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "IndFormU.h"
#include "QorInd.h"

#include <gtest/gtest.h>

namespace GravikFilterTest {

using FilterFixtureTest::Fixture;

QString settings(const QStringList& lines)
{
  QString text = QStringLiteral("<Filter OperationIdx=\"4\" DisplayName=\"Условие\" Version=\"2\">");
  for (int i = 0; i < lines.size(); ++i)
    text += QStringLiteral("<Line%1 Text=\"%2\"/>").arg(i).arg(lines[i].toHtmlEscaped());
  return text + QStringLiteral("</Filter>");
}

void apply(Fixture& f, const QString& text, TQorInd* ind = nullptr)
{
  FillDataSetByFilterSettingsProc* proc = nullptr;
  ASSERT_TRUE(FindDllFunction(QStringLiteral("Gravik.dll"), "FillDataSetByFilterSettings", proc));
  proc(&f.s, &f.p, text, &f.d, ind, false);
}

void expectSourceUnfiltered(Fixture& f)
{
  EXPECT_FALSE(f.s.filtered());
  EXPECT_TRUE(f.s.filterText().isEmpty());
  EXPECT_EQ(f.s.recordCount(), 4);
}

TEST(GravikFilter, ConditionalFormsSwitchOffOnEmptyParametersAndRowsPass)
{
  Fixture f(QStringLiteral("7,9"), QString());
  TQorInd ind;
  ind.Start(QStringLiteral("Филтър"), QString(), 0, 100, false);
  apply(f, settings({QStringLiteral("InOrEmpty(F.Dept.F,P.Depts.P)"), QStringLiteral("and EqualOrEmpty(F.Town.F,P.Town.P)")}),
        &ind);
  EXPECT_EQ(f.names(), (QStringList{QStringLiteral("Илиев"), QStringLiteral("иванов"), QStringLiteral("Иванова")}));
  // structure and properties come along
  ASSERT_EQ(f.d.fieldCount(), 3);
  EXPECT_EQ(f.d.field(0)->displayLabel(), QStringLiteral("Отдел"));
  EXPECT_EQ(f.d.field(1)->displayWidth(), 17);
  expectSourceUnfiltered(f);

  // with the town given the second condition applies; like matches the whole value without case
  Fixture g(QStringLiteral("7,9"), QStringLiteral("Русе"));
  apply(g, settings({QStringLiteral("InOrEmpty(F.Dept.F,P.Depts.P)"), QStringLiteral("and EqualOrEmpty(F.Town.F,P.Town.P)")}));
  EXPECT_EQ(g.names(), (QStringList{QStringLiteral("иванов"), QStringLiteral("Иванова")}));
  apply(g, settings({QStringLiteral("F.Name.F like 'ив%'")}));
  EXPECT_EQ(g.names(), (QStringList{QStringLiteral("иванов"), QStringLiteral("Иванова")}));
  // '=' compares whole: a trailing '*' is no prefix match here
  apply(g, settings({QStringLiteral("F.Name.F = 'Ив*'")}));
  EXPECT_TRUE(g.names().isEmpty());
  expectSourceUnfiltered(g);
  // a condition of blank lines keeps every row
  apply(g, settings({QStringLiteral(" "), QString()}));
  EXPECT_EQ(g.d.recordCount(), 4);
}

TEST(GravikFilter, BadParametersAndConditionsFailAndLeaveTheSourceUnfiltered)
{
  struct Case {
    QString depts;
    QString line;
    QString messageHas;
  };
  const QList<Case> cases = {
      // outside text that would leave the IN list is refused by the filter language
      {QStringLiteral("4) or (1=1"), QStringLiteral("InOrEmpty(F.Dept.F,P.Depts.P)"), QStringLiteral("Грешка във филтъра")},
      {QStringLiteral("7"), QStringLiteral("InOrEmpty(F.Dept.F,P.Missing.P)"), QStringLiteral("Missing")},
      {QStringLiteral("7"), QStringLiteral("InOrEmpty(F.Dept.F, P.Depts.P)"), QStringLiteral("Depts")},
      {QStringLiteral("7"), QStringLiteral("Town = 'P.Nope.P'"), QStringLiteral("Nope")},
      // left unexpanded: the filter language reports the unknown word
      {QStringLiteral("7"), QStringLiteral("Dept = 7 and InOrEmpty(F.Dept.F,P.Depts.P"),
       QStringLiteral("\"InOrEmpty\" от филтъра не е намерено")},
      {QStringLiteral("7"), QStringLiteral("Dept = = 7"), QStringLiteral("Грешка във филтъра")},
  };
  for (const Case& c : cases) {
    Fixture f(c.depts, QString());
    f.s.setFilterText(QStringLiteral("Dept = 4"));
    f.s.setFiltered(true);
    try {
      apply(f, settings({c.line}));
      ADD_FAILURE() << c.line.toStdString();
    } catch (const EQorException& e) {
      EXPECT_TRUE(e.message().contains(c.messageHas)) << e.message().toStdString();
    }
    expectSourceUnfiltered(f);
    EXPECT_EQ(f.d.recordCount(), 0);
  }
}

} // namespace GravikFilterTest
