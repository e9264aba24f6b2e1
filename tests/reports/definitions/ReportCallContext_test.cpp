/*
 * Checks how the named options of an entry call are read into a ReportCallContext, and how nested
 * calls share the one context that CallContext() returns. The option tests fill a Legacy::TMasVar
 * with pairs of a name and a pointer, pass it to ApplyEntryOptions and compare both its result and
 * the fields it set. The scope test changes the shared context inside ReportCallScope objects, so
 * it resets that context before and after, or a later test would start with its values.
 */
#include "ReportCallContext.h"

#include "MemDataSet.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ReportCallContextTest {

struct OptionCase {
  const char* name;
  // Given to the call in this order, which matters because a later kind replaces an earlier one:
  // directtextfile followed by directspravka ends as PrintedReport.
  std::vector<const char*> keys;
  ReportOutputKind kind;
  // The expected result of ApplyEntryOptions. It is not the same as having an output kind:
  // EmptySpr gives true and leaves the kind None.
  bool runAtOnce;
};

class EntryOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(EntryOptions, SelectTheKindWhateverTheCaseTheLastOneWinning)
{
  const OptionCase& c = GetParam();
  Legacy::TMasVar options;
  // The value pointer is null because these options act by their name alone.
  for (const char* key : c.keys)
    options << Legacy::TVar{QString::fromLatin1(key), nullptr};
  ReportCallContext context;
  EXPECT_EQ(ApplyEntryOptions(context, &options), c.runAtOnce);
  EXPECT_EQ(context.OutputKind, c.kind);
  EXPECT_EQ(context.IsDirectOutput(), c.kind != ReportOutputKind::None);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EntryOptions,
    ::testing::Values(OptionCase{"none", {}, ReportOutputKind::None, false},
                      OptionCase{"excel_any_case", {"DirectEcxel"}, ReportOutputKind::Excel, true},
                      OptionCase{"modelled_excel_upper", {"DIRECTMEXCEL"}, ReportOutputKind::ModelledExcel, true},
                      OptionCase{"modelled_excel", {"directMexcel"}, ReportOutputKind::ModelledExcel, true},
                      OptionCase{"last_wins", {"directtextfile", "directspravka"}, ReportOutputKind::PrintedReport, true},
                      OptionCase{"editor", {"directredactor"}, ReportOutputKind::TextEditor, true},
                      OptionCase{"payslips", {"directblanka"}, ReportOutputKind::Payslips, true},
                      OptionCase{"blank", {"directrtfblanka"}, ReportOutputKind::ModelledBlank, true},
                      OptionCase{"continuous", {"directrtnoendprint"}, ReportOutputKind::ContinuousPrint, true},
                      OptionCase{"empty_report", {"EmptySpr"}, ReportOutputKind::None, true},
                      OptionCase{"unknown", {"directcalc", "other"}, ReportOutputKind::None, false}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

TEST(EntryOptionValues, TextsDataSetAndOperator)
{
  const QString title = QStringLiteral("Справка");
  const QString top = QStringLiteral("горе");
  const QString down = QStringLiteral("долу");
  const QString positions = QStringLiteral("Forms?Pos");
  MemDataSet employer;
  // Values travel as untyped pointers: a text as the address of a QString, the data set as its own
  // address, and the operator number as the pointer value itself, so 7 is cast and not pointed at.
  Legacy::TMasVar options = {
      {QStringLiteral("TopText"), &top},
      {QStringLiteral("OPNOMER"), reinterpret_cast<const void*>(std::intptr_t(7))},
      {QStringLiteral("opnomer"), reinterpret_cast<const void*>(std::intptr_t(9))},
      {QStringLiteral("txt"), &title},
      {QStringLiteral("DownText"), &down},
      {QStringLiteral("fpininame"), &positions},
      {QStringLiteral("employerdataset"), &employer},
      {QStringLiteral("emptyspr"), nullptr},
  };
  ReportCallContext context;
  // Differs from both 7 and 9, so the check below proves that an option overwrote it.
  context.OperatorNumber = 3;
  EXPECT_TRUE(ApplyEntryOptions(context, &options));
  EXPECT_EQ(context.OperatorNumber, 7) << "the first opnomer only";
  EXPECT_EQ(context.TopText, top);
  EXPECT_EQ(context.DownText, down);
  EXPECT_EQ(context.ReportTitle, title);
  EXPECT_EQ(context.FormPositionsName, positions);
  EXPECT_EQ(context.EmployerDataSet, &employer);
  EXPECT_TRUE(context.EmptyReport);

  // Applied to the same context and not to a fresh one, as only then can a kept value be told from
  // a reset one.
  const Legacy::TMasVar none;
  EXPECT_FALSE(ApplyEntryOptions(context, &none));
  EXPECT_EQ(context.OperatorNumber, 0) << "0 when a call does not give it";
  EXPECT_EQ(context.ReportTitle, title) << "kept for later calls";
}

TEST(CallScope, ANestedCallGivesTheOuterCallItsValuesBack)
{
  CallContext() = ReportCallContext();
  {
    ReportCallScope outer;
    EXPECT_FALSE(outer.nested());
    CallContext().ReportGroup = 6;
    CallContext().TopText = QStringLiteral("външна");
    {
      // The inner scope ends at the next closing brace and puts back what it found at its start,
      // so the 1 and the cleared text do not reach the outer call.
      ReportCallScope inner;
      EXPECT_TRUE(inner.nested());
      CallContext().ReportGroup = 1;
      CallContext().TopText.clear();
    }
    EXPECT_EQ(CallContext().ReportGroup, 6);
    EXPECT_EQ(CallContext().TopText, QStringLiteral("външна"));
  }
  CallContext().FormPositionsName = QStringLiteral("X");
  {
    // Nesting depends on the scopes alive at this moment, not on how many were made before.
    ReportCallScope next;
    EXPECT_FALSE(next.nested()) << "a call after the first is not nested";
  }
  EXPECT_EQ(CallContext().FormPositionsName, QStringLiteral("X")) << "not restored outside a nested call";
  CallContext() = ReportCallContext();
}

TEST(CallScope, DefaultFormPositionsNameIsTheProgramsNameWithDll)
{
  EXPECT_EQ(DefaultFormPositionsName(), QStringLiteral("reports_definitionsDll"));
}

} // namespace ReportCallContextTest
