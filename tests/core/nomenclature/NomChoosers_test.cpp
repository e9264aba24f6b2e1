/*
 * Checks how a nomenclature's kind and number are turned into a call of a module's exported
 * function. Tables cover the lookups, NomChooserCall for choosers and NomShowCall for windows,
 * which fill a TNomChooserCall and return whether there is one. The fixture tests go through the
 * functions that use a chooser or window and check two outcomes: no entry, which passes silently,
 * and a missing module, which is reported.
 */
#include "NomCommonU.h"
#include "NomFieldsSettingsUNames.h"

#include "GlobalVariablesU.h"

#include <gtest/gtest.h>

namespace NomChoosersTest {

// For kind 0 the parameters pass through unchanged. Kinds 1 and 2 get the number appended after a
// carriage return: GroupFilterID=4 with number 31 becomes GroupFilterID=4\rUserStrID=31, and empty
// parameters leave a leading carriage return. GroupMultiChoice uses the ChList key instead of the
// ID key.
TEST(NomChoosers, EachKindAndNumberNamesItsModuleExportAndText)
{
  using F = TNomChooserFamily;
  struct Case {
    int kind, number;
    F family;
    const char* params;
    const char* module; // nullptr: no chooser
    const char* exportName;
    const char* text;
  };
  const Case cases[] = {
      {0, 1, F::OneChoice, "A=1", "Brevond", "OneChoiceStoki", "A=1"},
      {0, 55, F::MultiChoice, "", "Pemrak", "MultiChoiceTypeAccState", ""},
      {0, 183, F::GroupMultiChoice, "", "Pondrel", "GroupMultiChoiceDA", ""},
      {0, 36, F::GroupChoice, "", "Yarnith", "GroupChoiceSPlan", ""},
      {0, 2, F::GroupChoice, "", nullptr, nullptr, nullptr},
      {0, 5, F::GroupChoice, "", nullptr, nullptr, nullptr},
      {0, 9, F::GroupMultiChoice, "", nullptr, nullptr, nullptr},
      {0, 12, F::GroupChoice, "", nullptr, nullptr, nullptr},
      {0, 55, F::GroupMultiChoice, "", nullptr, nullptr, nullptr},
      {0, 10, F::OneChoice, "", nullptr, nullptr, nullptr},
      {0, 263, F::OneChoice, "", nullptr, nullptr, nullptr},
      {1, 7, F::OneChoice, "", "Wexmor", "OneChoiceUserNom", "\rUserNomID=7"},
      {1, 6, F::GroupMultiChoice, "", "Wexmor", "GroupMultiChoiceUserNom", "\rUserNomChList=6"},
      {2, 31, F::OneChoice, "GroupFilterID=4", "Wexmor", "OneChoiceUserStr", "GroupFilterID=4\rUserStrID=31"},
      {2, 3, F::GroupMultiChoice, "GroupFilterID=5", "Wexmor", "GroupMultiChoiceUserStr", "GroupFilterID=5\rUserStrChList=3"},
      {2, 3, F::GroupChoice, "", "Wexmor", "GroupChoiceUserStr", "\rUserStrID=3"},
      {3, 1, F::OneChoice, "", nullptr, nullptr, nullptr},
      {-1, 1, F::MultiChoice, "", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    TNomChooserCall call;
    const bool found = NomChooserCall(c.kind, c.number, c.family, QString::fromLatin1(c.params), call);
    // ASSERT stops before the comparisons below, which need strings that a row without a module
    // leaves null.
    ASSERT_EQ(found, c.module != nullptr) << c.kind << "/" << c.number << "/" << int(c.family);
    if (!found)
      continue;
    EXPECT_EQ(call.module, QByteArray(c.module)) << c.kind << "/" << c.number;
    EXPECT_EQ(call.exportName, QByteArray(c.exportName)) << c.kind << "/" << c.number;
    EXPECT_EQ(call.parameters, QString::fromLatin1(c.text)) << c.kind << "/" << c.number;
  }
}

class NomChooserBinding : public ::testing::Test {
protected:
  void SetUp() override
  {
    // In quiet mode the tests read messages from a global string, so one left by an earlier test
    // would upset the isEmpty checks.
    QuietProcessing = true;
    QuietProcessingMessage.clear();
  }
  void TearDown() override { ResetSessionVariables(); }
};

TEST_F(NomChooserBinding, AChooserThatIsNotThereBindsNothing)
{
  int id = 17;
  QList<int> ids{3};
  // The family matters, not just the number: 0/55 has a MultiChoice export in the table above but
  // no GroupMultiChoice one, so GetNomGroups fails. The start values 17 and {3} show that a failed
  // call leaves the caller's result alone.
  EXPECT_FALSE(GetNomGroup(0, 2, QString(), id));
  EXPECT_FALSE(GetNomGroups(0, 55, QString(), &ids));
  EXPECT_FALSE(GetElement(3, 1, QString(), id));
  EXPECT_FALSE(GetElements(0, 10, QString(), &ids));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
  EXPECT_EQ(id, 17);
  EXPECT_EQ(ids, QList<int>{3});
}

TEST_F(NomChooserBinding, AMissingModuleIsReportedAndLeavesTheIDAlone)
{
  int id = 17;
  // The lookup succeeds for 0/1 and names Brevond, so the failure comes later, when the module is
  // not found.
  EXPECT_FALSE(GetElement(0, 1, QStringLiteral("GroupFilterID=4"), id));
  EXPECT_EQ(id, 17);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Brevond"))) << QuietProcessingMessage.toStdString();
}

} // namespace NomChoosersTest

namespace NomChoosersTest {

// Windows have no family, so type and number alone select the export. Types 1 and 2 append the
// number as choosers do: X=1 with number 8 gives X=1\rUserStrID=8.
TEST(NomShowWindows, TypeAndNumberNameTheWindow)
{
  struct Case {
    int type, number;
    const char* params;
    const char* module; // nullptr: no window
    const char* exportName;
    const char* text;
  };
  const Case cases[] = {
      {0, 1, "A=1", "Brevond", "ShowStoki", "A=1"}, {0, 183, "", "Pondrel", "ShowDA", ""},
      {0, 36, "", "Yarnith", "ShowSPlan", ""},      {0, 10, "", nullptr, nullptr, nullptr},
      {0, 12, "", nullptr, nullptr, nullptr},       {1, 5, "", "Wexmor", "ShowUserNom", "\rUserNomID=5"},
      {2, 8, "X=1", "Wexmor", "ShowUserStr", "X=1\rUserStrID=8"}, {3, 1, "", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    TNomChooserCall call;
    const bool found = NomShowCall(c.type, c.number, QString::fromLatin1(c.params), call);
    ASSERT_EQ(found, c.module != nullptr) << c.type << "/" << c.number;
    if (!found)
      continue;
    EXPECT_EQ(call.module, QByteArray(c.module));
    EXPECT_EQ(call.exportName, QByteArray(c.exportName));
    EXPECT_EQ(call.parameters, QString::fromLatin1(c.text));
  }
}

TEST_F(NomChooserBinding, ShowingAWindowThatIsNotThereShowsNothing)
{
  ShowNom(0, 10, QString());
  ShowNom(4, 1, QString());
  // This check must come before the next call, which adds a message.
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  ShowNom(0, 1, QString());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Brevond"))) << "a missing module is reported";
}

} // namespace NomChoosersTest
