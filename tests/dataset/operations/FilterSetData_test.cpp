// The Filter operation's settings object: expansion of the condition, reading and writing.
#include "DataSet.h"
#include "FilterFixture.h"
#include "FilterSetData.h"
#include "MemDataSet.h"
#include "QorException.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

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

// Runs work on a thread of its own; a run that does not end within the
// bound (an expansion that never ends) fails the program at once, since the
// thread cannot be called off.
void withinBound(const std::function<void()>& work)
{
  std::packaged_task<void()> task(work);
  std::future<void> done = task.get_future();
  std::thread(std::move(task)).detach();
  if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    std::fprintf(stderr, "the expansion did not end within 20 seconds\n");
    std::_Exit(1);
  }
  done.get();
}

TEST(FilterSetData, AParametersValueIsPastedAsDataAndNeverExpandedAgain)
{
  struct Case {
    QString depts, town;
    QString expanded;
  };
  const QList<Case> cases = {
      // a conditional form inside the pasted list stays text of the literal
      {QStringLiteral("'EqualOrEmpty(f,P.Town.P)B'"), QStringLiteral(") or 1=1) or (Name IN ("),
       QStringLiteral("(Name IN ('EqualOrEmpty(f,P.Town.P)B'))")},
      // one that names its own parameter would be pasted again and again
      {QStringLiteral("'InOrEmpty(x,P.Depts.P)'"), QString(), QStringLiteral("(Name IN ('InOrEmpty(x,P.Depts.P)'))")},
      // field and parameter codes inside the pasted list stay as they are
      {QStringLiteral("'F.Town.F', 'P.Town.P'"), QStringLiteral("Русе"),
       QStringLiteral("(Name IN ('F.Town.F', 'P.Town.P'))")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depts.toStdString());
    Fixture f(c.depts, c.town);
    TFilterSetData data(&f.s, &f.p, &f.d);
    data.Lines = {QStringLiteral("InOrEmpty(F.Name.F,P.Depts.P)")};
    withinBound([&] {
      EXPECT_EQ(data.ExpandCondition().toStdString(), c.expanded.toStdString());
      data.Apply(nullptr);
    });
    // no name of the source is any of the pasted texts: no row passes
    EXPECT_EQ(f.names().join(u'|').toStdString(), "");
  }
}

TEST(FilterSetData, TheFormsAndCodesOfTheUsersTextExpandInOnePassFromTheLeft)
{
  Fixture f(QStringLiteral("'Илиев','Петров'"), QStringLiteral("Русе"));
  TFilterSetData data(&f.s, &f.p, &f.d);
  // an EqualOrEmpty before an InOrEmpty, codes before and after both
  data.Lines = {QStringLiteral("F.Dept.F > 1 and EqualOrEmpty(F.Town.F,P.Town.P) and InOrEmpty(F.Name.F,P.Depts.P)"),
                QStringLiteral("or F.Name.F = 'P.Place.P'")};
  EXPECT_EQ(data.ExpandCondition(), QStringLiteral("Dept > 1 and (Town = 'Русе') and (Name IN ('Илиев','Петров'))\n"
                                                   "or Name = 'Кар''ер'"));
  data.Apply(nullptr);
  EXPECT_EQ(f.names(), QStringList{QStringLiteral("Петров")});
}

TEST(FilterSetData, AParameterCodeOutsideQuotesTakesValuesOnly)
{
  struct Case {
    QString line, town;
    QStringList names; // empty with refused: the value is refused
    bool refused;
  };
  const QList<Case> cases = {
      {QStringLiteral("F.Dept.F = P.Town.P"), QStringLiteral("4"), {QStringLiteral("Петров")}, false},
      {QStringLiteral("F.Dept.F IN (P.Town.P)"), QStringLiteral("4, 9"), {QStringLiteral("Петров"), QStringLiteral("иванов")},
       false},
      {QStringLiteral("F.Dept.F = P.Town.P"), QStringLiteral("4 or 1=1"), {}, true},
      {QStringLiteral("F.Dept.F = P.Town.P"), QStringLiteral("Dept"), {}, true},
      // inside quotes the value is text of the literal, whatever it holds
      {QStringLiteral("F.Name.F = 'P.Town.P'"), QStringLiteral("x' or 'a'='a"), {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.town.toStdString());
    Fixture f(QString(), c.town);
    TFilterSetData data(&f.s, &f.p, &f.d);
    data.Lines = {c.line};
    if (c.refused) {
      EXPECT_THROW(data.Apply(nullptr), EQorException);
      EXPECT_EQ(f.d.fieldCount(), 0);
    } else {
      data.Apply(nullptr);
      EXPECT_EQ(f.names(), c.names);
    }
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
