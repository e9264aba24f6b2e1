/*
 * Checks the session's global variables and the answers derived from them. The variables are
 * shared by the whole process, so the fixture resets them after each test; a test that skipped
 * this would leak its access level or messages into the next.
 */
#include "GlobalVariablesU.h"

#include <gtest/gtest.h>

class SessionVariables : public ::testing::Test {
protected:
  void TearDown() override { ResetSessionVariables(); }
};

TEST_F(SessionVariables, DefaultsWithoutSetUp)
{
  EXPECT_EQ(OperatorID, 0);
  EXPECT_EQ(PacketID, 0);
  EXPECT_FALSE(MainAdoConnection.isValid());
  EXPECT_FALSE(PackAdoConnection.isValid());
  EXPECT_FALSE(QuietProcessing);
  EXPECT_TRUE(RightsDescription.isNull());
}

struct AccessCase {
  int level;
  bool sysAdmin;
  bool readOnly;
  bool packetAdmin;
};

class AccessLevels : public SessionVariables, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(AccessLevels, ReadOnlyAndAdmin)
{
  OperatorPacketAccessLevel = GetParam().level;
  OperatorIsSysAdmin = GetParam().sysAdmin;
  EXPECT_EQ(PacketAccessReadOnly(), GetParam().readOnly);
  EXPECT_EQ(OperatorIsPacketAdmin(), GetParam().packetAdmin);
}

// Levels 1 and 6 are read-only unless the operator is a system administrator. Levels 5 and 6 make
// a packet administrator by themselves, so a plain operator at level 6 is both.
INSTANTIATE_TEST_SUITE_P(Table, AccessLevels,
                         ::testing::Values(AccessCase{0, false, false, false}, AccessCase{1, false, true, false},
                                           AccessCase{1, true, false, true}, AccessCase{5, false, false, true},
                                           AccessCase{6, false, true, true}, AccessCase{6, true, false, true}),
                         [](const ::testing::TestParamInfo<AccessCase>& info) {
                           // Levels 1 and 6 occur twice, so the suffix is needed to keep the test
                           // names unique, as GoogleTest requires.
                           return "Level" + std::to_string(info.param.level)
                                  + (info.param.sysAdmin ? "SysAdmin" : "Operator");
                         });

TEST_F(SessionVariables, QuietLinesJoinedWithCrLf)
{
  AddQuietProcessingLine(QStringLiteral("първи"));
  AddQuietProcessingLine(QStringLiteral("втори"));
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("първи\r\nвтори"));
}
