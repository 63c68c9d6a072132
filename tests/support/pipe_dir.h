// A test's own pipe folder: a short temporary folder in QUARN_PIPE_DIR for the test's
// lifetime, so that local-socket names of parallel tests never meet.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace tests::support {

class PipeDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string dir_;
};

}  // namespace tests::support
