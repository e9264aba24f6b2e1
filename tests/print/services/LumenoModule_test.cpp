#include "LumenoModule.h"

#include <gtest/gtest.h>

// The export a host calls when it announces a database connection.
extern "C" void SetHaveConnection();

TEST(LumenoModule, TheConnectionFlagIsSetByTheExportAndNeverReset)
{
  EXPECT_FALSE(LumenoHaveConnection());
  SetHaveConnection();
  EXPECT_TRUE(LumenoHaveConnection());
  SetHaveConnection();
  EXPECT_TRUE(LumenoHaveConnection());
}
