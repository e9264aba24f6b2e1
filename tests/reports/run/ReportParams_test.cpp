/*
 * Checks how report parameters turn prompted answers into a row filter, a choice text and
 * remembered texts for the next prompt. A hook stands in for the user: it records the offered rows
 * in shown_, then fills in answers_ or cancels when confirm_ is false. prompt() runs just the
 * conditions and the prompt to get the filter text, while names() runs the whole report. Both
 * reach the hook, so answers_ must be set before either call.
 */
#include "QuietTest.h"
#include "ReportFixture.h"
#include "ReportParams.h"
#include "ReportRun.h"

#include <gtest/gtest.h>

namespace ReportParamsTest {

using namespace ReportFixture;

// Dept, Year, Name, Town, Day over four rows; the prompt answers with the
// texts given, or cancels.
class Params : public QuietTest {
protected:
  void SetUp() override
  {
    QuietTest::SetUp();
    // Texts typed in an earlier run outlive its description and are offered again, so a leftover
    // would prefill this test's prompt.
    LastParamTexts().clear();
    addDef(d_, QStringLiteral("Dept"), 7);
    addDef(d_, QStringLiteral("Year"), 4)->DisplayLabel = QStringLiteral("Година");
    addDef(d_, QStringLiteral("Name"), 7);
    addDef(d_, QStringLiteral("Town"), 7);
    addDef(d_, QStringLiteral("Day"), 5);
    makeSource(source_, d_);
    addRow(source_, {QStringLiteral("Б"), 2025, QStringLiteral("Jeanne D'Arc"), QStringLiteral("Русе"), day(2023, 7, 2)});
    addRow(source_, {QStringLiteral("А"), 2023, QStringLiteral("Ян"), QStringLiteral("Варна"), day(2023, 7, 3)});
    addRow(source_, {QStringLiteral("Б"), 2024, QStringLiteral("Ана"), QStringLiteral("Шумен"), day(2023, 6, 30)});
    addRow(source_, {QStringLiteral("Б"), 2026, QStringLiteral("Иво"), QStringLiteral("Варна"), day(2023, 8, 1)});
    d_.RebuildResultTable();
    ParamPromptHook() = [this](std::vector<TParamPromptRow>& rows) {
      // Copied before the answers go in, so shown_ holds the texts as offered, not as answered.
      shown_ = rows;
      if (!confirm_)
        return false;
      // Answers match prompt rows by position, in the order of the param() calls; a row beyond the
      // end of answers_ keeps its offered text.
      for (std::size_t i = 0; i < rows.size() && i < answers_.size(); ++i)
        rows[i].text = answers_[i];
      return true;
    };
  }
  void TearDown() override
  {
    // The hook captures this, so it must not outlive the fixture.
    ParamPromptHook() = nullptr;
    LastParamTexts().clear();
    QuietTest::TearDown();
  }
  void param(const QString& field, int op, const QString& userName = QString())
  {
    auto p = std::make_unique<TParams>();
    p->SetField(d_.Fields.FindByFieldName(field));
    p->Operator = op;
    p->UserName = userName;
    d_.Params.Add(std::move(p));
  }
  // The filter text of the prompt over the rows that passed the conditions.
  QString prompt()
  {
    TSprRunSteps::ApplyConditions(d_, source_);
    return TParamsNavObjectList::PromptParams(d_, *d_.ResultTable());
  }
  QVariantList names()
  {
    EXPECT_TRUE(TRepDog().RunDescription(d_, source_));
    return column(*d_.ResultTable(), QStringLiteral("Name"));
  }
  TSprDescription d_;
  MemDataSet source_;
  std::vector<QString> answers_;
  bool confirm_ = true;
  std::vector<TParamPromptRow> shown_;
};

TEST_F(Params, ChosenValuesBecomeTheFilterAndTheChoiceText)
{
  param(QStringLiteral("Dept"), 1, QStringLiteral("Отдел"));
  param(QStringLiteral("Year"), 2);
  answers_ = {QStringLiteral("Б"), QStringLiteral("2024")};
  EXPECT_EQ(prompt(), QStringLiteral("(Dept = 'Б') and (Year > '2024')"));
  EXPECT_EQ(TParamsNavObjectList::GetChoiceText(d_), QStringLiteral(" Отдел Б Година > 2024"));
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[0].label, QStringLiteral("Отдел"));
  EXPECT_EQ(shown_[0].kind, TParamPromptRow::Values);
  EXPECT_EQ(shown_[0].values, (QStringList{QStringLiteral("А"), QStringLiteral("Б")}));
  EXPECT_EQ(shown_[1].label, QStringLiteral("Година > "));
  // 2023 is offered though its only row has Dept А: the lists are built before the answers are
  // known.
  EXPECT_EQ(shown_[1].values,
            (QStringList{QStringLiteral("2023"), QStringLiteral("2024"), QStringLiteral("2025"), QStringLiteral("2026")}));
  EXPECT_EQ(column(*d_.ResultTable(), QStringLiteral("RecID")), (QVariantList{1, 2, 3, 4}))
      << "the rows are back in their order after the distinct-value walks";
}

TEST_F(Params, EachOperatorFiltersTheRows)
{
  struct Case {
    const char* name;
    QString field;
    int op;
    QString answer;
    QString filter;
    QStringList names;
  };
  // For the date, 2 July and 30 June fall before 03.07.2023, while 3 July itself and 1 August do
  // not. Compared as text, 01.08.2023 would pass and 30.06.2023 would fail.
  const Case cases[] = {
      {"has doubles the quote", QStringLiteral("Name"), 5, QStringLiteral("D'Arc"), QStringLiteral("(Name like '*D''Arc*')"),
       {QStringLiteral("Jeanne D'Arc")}},
      {"a set keeps both towns", QStringLiteral("Town"), 13, QStringLiteral("Варна,Русе"),
       QStringLiteral("(Town in ('Варна','Русе'))"),
       {QStringLiteral("Jeanne D'Arc"), QStringLiteral("Ян"), QStringLiteral("Иво")}},
      {"a date compares as a date", QStringLiteral("Day"), 3, QStringLiteral("03.07.2023"),
       QStringLiteral("(Day < '03.07.2023')"), {QStringLiteral("Jeanne D'Arc"), QStringLiteral("Ана")}},
      {"an empty answer filters nothing", QStringLiteral("Dept"), 1, QString(), QString(),
       {QStringLiteral("Jeanne D'Arc"), QStringLiteral("Ян"), QStringLiteral("Ана"), QStringLiteral("Иво")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d_.Params.Clear();
    d_.RebuildResultTable();
    param(c.field, c.op);
    answers_ = {c.answer};
    EXPECT_EQ(prompt(), c.filter);
    // prompt() has already worked on the result table, so it is rebuilt before names() runs the
    // report with the same answer.
    d_.RebuildResultTable();
    QVariantList expected;
    for (const QString& n : c.names)
      expected << n;
    EXPECT_EQ(names(), expected);
  }
}

TEST_F(Params, ASetRowAndADateRowAreOfferedAsSuch)
{
  param(QStringLiteral("Town"), 13, QStringLiteral("Град"));
  param(QStringLiteral("Day"), 3);
  answers_ = {};
  prompt();
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[0].kind, TParamPromptRow::Set);
  EXPECT_EQ(shown_[0].chooserCaption, QStringLiteral("Избор на стойности за параметъра Град  във "));
  EXPECT_EQ(shown_[0].values, (QStringList{QStringLiteral("Варна"), QStringLiteral("Русе"), QStringLiteral("Шумен")}));
  EXPECT_EQ(shown_[1].kind, TParamPromptRow::Date);
  EXPECT_TRUE(shown_[1].values.isEmpty());
}

TEST_F(Params, TypedValuesAreOfferedAgainAndCancelKeepsEveryRow)
{
  param(QStringLiteral("Dept"), 1);
  param(QStringLiteral("Town"), 1);
  answers_ = {QStringLiteral("Б"), QStringLiteral("Варна")};
  // Town Варна matches Ян and Иво, and Dept Б leaves only Иво.
  EXPECT_EQ(names(), QVariantList{QStringLiteral("Иво")});
  EXPECT_EQ(LastParamTexts(), QStringLiteral("Б\rВарна\r"));

  // A second description shows that the remembered texts are not tied to d_. The stored string
  // holds only the texts, each ended by \r, so the parameters are added here in the same order.
  TSprDescription next;
  addDef(next, QStringLiteral("Dept"), 7);
  addDef(next, QStringLiteral("Town"), 7);
  addDef(next, QStringLiteral("Name"), 7);
  for (const QString& f : {QStringLiteral("Dept"), QStringLiteral("Town")}) {
    auto p = std::make_unique<TParams>();
    p->SetField(next.Fields.FindByFieldName(f));
    p->Operator = 1;
    next.Params.Add(std::move(p));
  }
  next.RebuildResultTable();
  confirm_ = false;
  // Cancelling does not fail the run: it still returns true, applies no filter and leaves the
  // stored texts as they were.
  ASSERT_TRUE(TRepDog().RunDescription(next, source_));
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[0].text, QStringLiteral("Б"));
  EXPECT_EQ(shown_[1].text, QStringLiteral("Варна"));
  EXPECT_EQ(next.ResultTable()->recordCount(), 4) << "cancel filters nothing";
  EXPECT_TRUE(TParamsNavObjectList::GetChoiceText(next).isEmpty());
  EXPECT_EQ(LastParamTexts(), QStringLiteral("Б\rВарна\r"));
}

TEST_F(Params, ANumberParameterAnsweredWithTextMatchesNoRow)
{
  param(QStringLiteral("Year"), 2);
  answers_ = {QStringLiteral("две")};
  // "две" is no number, so the Year comparison holds for no row; the run itself still succeeds.
  EXPECT_TRUE(names().isEmpty());
  param(QStringLiteral("Dept"), 1);
  // The Year parameter is still in d_ and comes first, so it needs its own entry. The empty one
  // drops it from the filter, and Dept Б keeps three of the four rows.
  answers_ = {QString(), QStringLiteral("Б")};
  d_.RebuildResultTable();
  EXPECT_EQ(names().size(), 3);
}

TEST_F(Params, WithoutAPromptNothingIsFiltered)
{
  // Removes the hook that SetUp installed. The run then goes on without asking, keeps the four
  // rows and stores no texts.
  ParamPromptHook() = nullptr;
  param(QStringLiteral("Dept"), 1);
  EXPECT_EQ(names().size(), 4);
  EXPECT_TRUE(LastParamTexts().isEmpty());
}

} // namespace ReportParamsTest
