#pragma once
// A test whose messages are collected instead of shown: quiet processing on,
// the collected text (QuietProcessingMessage) empty at the start and cleared
// at the end.

#include "GlobalVariablesU.h"

#include <gtest/gtest.h>

class QuietTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    QuietProcessing = true;
    QuietProcessingMessage.clear();
  }
  void TearDown() override
  {
    QuietProcessing = false;
    QuietProcessingMessage.clear();
  }
};
