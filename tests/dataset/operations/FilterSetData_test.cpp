// The Filter operation's settings object: expansion of the condition, reading and writing.
#include "DataSet.h"
#include "FilterFixture.h"
#include "FilterSetData.h"
#include "MemDataSet.h"
#include "QorException.h"

#include <gtest/gtest.h>

namespace FilterSetDataTest {

using FilterFixtureTest::Fixture;

TEST(FilterSetData, TheExpansionIsWhatTheFilterLanguageReads)
{
  struct Case {
    QString depts, town;
    QStringList lines;
    QString expanded;
  };
  const QList<Case> cases = {
      {QStringLiteral("7,9"), QString(),
       {QStringLiteral("InOrEmpty(F.Dept.F,P.Depts.P)"), QStringLiteral("and EqualOrEmpty(F.Town.F,P.Town.P)")},
       QStringLiteral("(Dept IN (7,9))\nand 'true'")},
      {QString(), QString(), {QStringLiteral("  InOrEmpty(F.Dept.F,P.Depts.P) ")}, QString()},
      {QString(), QString(), {QStringLiteral("F.Town.F = 'P.Place.P'")}, QStringLiteral("Town = 'Кар''ер'")},
      {QString(), QStringLiteral("O'Hara"), {QStringLiteral("EqualOrEmpty(F.Name.F,P.Town.P)")},
       QStringLiteral("(Name = 'O''Hara')")},
      {QString(), QString(), {QStringLiteral(" "), QString()}, QString()},
      {QString(), QString(), {QStringLiteral("F.Name.F = 'F.x' or Dept = P.Count.P")},
       QStringLiteral("Name = 'F.x' or Dept = 0")},
  };
  for (const Case& c : cases) {
    Fixture f(c.depts, c.town);
    TFilterSetData data(&f.s, &f.p, &f.d);
    data.Lines = c.lines;
    EXPECT_EQ(data.ExpandCondition(), c.expanded) << c.lines.join(u'|').toStdString();
  }
}

TEST(FilterSetData, SettingsReadBothVersionsAndWriteTheSecond)
{
  Fixture f{QString(), QString()};
  TFilterSetData data(&f.s, &f.p, nullptr);
  data.LoadFromXML(QStringLiteral("<Filter DisplayName=\"Стар\">\r\n  Dept = 7\r\n or Dept = 9 \r\n</Filter>"));
  EXPECT_EQ(data.DisplayName, QStringLiteral("Стар"));
  EXPECT_EQ(data.Lines, (QStringList{QStringLiteral("Dept = 7"), QStringLiteral(" or Dept = 9")}));
  data.Lines = {QStringLiteral("Name = 'a&b'"), QString()};
  const QString written = data.SaveToXML();
  EXPECT_TRUE(written.contains(
      QStringLiteral("<Filter OperationIdx=\"4\" DisplayName=\"Стар\" Version=\"2\"><Line0 Text=\"Name = 'a&amp;b'\"/>"
                     "<Line1 Text=\"\"/></Filter>")))
      << written.toStdString();
  TFilterSetData back(&f.s, &f.p, nullptr);
  back.LoadFromXML(written);
  EXPECT_EQ(back.Lines, data.Lines);
  back.LoadFromXML(QStringLiteral("<Fields/>"));
  EXPECT_TRUE(back.Lines.isEmpty());
}

} // namespace FilterSetDataTest
