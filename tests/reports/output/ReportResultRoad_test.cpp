/*
 * Runs a report description over an in-memory source and checks what is left after a failure and
 * after success. A run copies the source rows into the result table of the description; its
 * outcome is read from that table and from the collected message. The result table has to be
 * rebuilt before a run, after the description has been changed.
 */
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "ObjRefU.h"
#include "ReportResultRoad.h"

#include <gtest/gtest.h>

#include <functional>

namespace ReportResultRoadTest {

// A report of one integer field "Code" over a source whose Code is a 64-bit
// integer; messages are collected.
class TestRun : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Messages are collected in a global string in this mode, so both globals are put back in
    // TearDown.
    QuietProcessing = true;
    QuietProcessingMessage.clear();
    auto code = std::make_unique<TFieldRef>();
    code->Name = QStringLiteral("Code");
    code->DisplayLabel = QStringLiteral("Код");
    code->FieldType = 4; // "Цяло число"
    code->Width = 10;
    code->Visible = true;
    code->Number = 1;
    code->Tag = 1;
    d_.Fields.Add(std::move(code));
    source_.addField(QStringLiteral("Code"), FieldType::LargeInt);
    source_.open();
  }
  void TearDown() override
  {
    QuietProcessing = false;
    QuietProcessingMessage.clear();
  }
  void addCode(qint64 value)
  {
    source_.append();
    source_.field(0)->setAsInteger(value);
    source_.post();
  }
  TSprDescription d_;
  MemDataSet source_;
};

TEST_F(TestRun, AFailedStepShowsItsErrorAndLeavesNoResult)
{
  struct Case {
    const char* what;
    std::function<void(TSprDescription&)> prepare;
  };
  const Case cases[] = {
      {"a value beyond the integer field", [](TSprDescription&) {}},
      {"a group field the rows lack",
       [](TSprDescription& d) {
         auto g = std::make_unique<TGroupBy>();
         auto missing = std::make_unique<TFieldRef>();
         missing->Name = QStringLiteral("Nowhere");
         g->SetOwnField(std::move(missing));
         d.GroupBy.Add(std::move(g));
       }},
  };
  // 7501010000 is above 2147483647, the largest 32-bit integer: the 64-bit source field holds it,
  // the report's integer field does not.
  addCode(7501010000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuietProcessingMessage.clear();
    d_.GroupBy.Clear();
    c.prepare(d_);
    d_.RebuildResultTable();
    // True is returned although the step fails, so the failure has to be read from the message and
    // the null result table.
    EXPECT_TRUE(TestRunReport(d_, source_)) << "no run-time parameters";
    EXPECT_TRUE(QuietProcessingMessage.startsWith(QStringLiteral("Справката не може да бъде изпълнена:")))
        << QuietProcessingMessage.toStdString();
    // The opening words take 36 characters, so a size above 40 means at least five more follow
    // them.
    EXPECT_GT(QuietProcessingMessage.size(), 40) << "the step's own error follows";
    EXPECT_EQ(d_.ResultTable(), nullptr) << "no result window opens";
  }
}

TEST_F(TestRun, ARunThatGoesThroughKeepsItsRowsAndSaysNothing)
{
  addCode(75010);
  d_.RebuildResultTable();
  EXPECT_TRUE(TestRunReport(d_, source_));
  ASSERT_NE(d_.ResultTable(), nullptr);
  EXPECT_EQ(d_.ResultTable()->recordCount(), 1);
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
}

} // namespace ReportResultRoadTest
