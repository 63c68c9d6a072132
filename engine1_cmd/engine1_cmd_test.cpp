/*
 * Checks the wording of the silence line for whole minutes, for exactly one minute and for limits
 * that are not whole minutes.
 */
#include "engine1_cmd/engine1_cmd.h"

#include <gtest/gtest.h>

namespace engine1_cmd {
namespace {

TEST(SilenceLine, SaysTheLimitInItsOwnUnit) {
  // 90 is above a minute but no multiple of 60, so it stays in seconds.
  const struct {
    int secs;
    const char* line;
  } cases[] = {
      {120, "The Storage Vault did not answer for 2 minutes."},
      {60, "The Storage Vault did not answer for 1 minute."},
      {600, "The Storage Vault did not answer for 10 minutes."},
      {5, "The Storage Vault did not answer for 5 seconds."},
      {90, "The Storage Vault did not answer for 90 seconds."},
  };
  for (const auto& c : cases) EXPECT_EQ(SilenceLine(std::chrono::seconds(c.secs)), c.line) << c.secs;
}

}  // namespace
}  // namespace engine1_cmd
