/*
 * Uses a token with a fixed answer to check that the flag is set only after a grant, whatever
 * rights the test process has.
 */
#include "lib/sebackup/sebackup.h"

#include <gtest/gtest.h>

#include "lib/winerror/winerror.h"

namespace lib::sebackup {
namespace {

class FakeToken : public Token {
 public:
  explicit FakeToken(bool holds) : holds_(holds) {}
  Error EnablePrivilege(std::string_view name) override {
    asked = std::string(name);
    return holds_ ? Error() : winerror::Errno(winerror::kNotAllAssigned);
  }
  std::string asked;

 private:
  bool holds_;
};

TEST(SeBackup, FlagFollowsTheToken) {
  // The flag is shared by the whole process, so the test clears it here and again at the end.
  SetEnabledForTesting(false);
  FakeToken without(false);
  Error err = EnableSEBackupPrivilegeWith(without);
  ASSERT_TRUE(err);
  // 1300 is the Windows code ERROR_NOT_ALL_ASSIGNED.
  EXPECT_EQ(winerror::CodeOf(err), 1300u);
  EXPECT_EQ(without.asked, "SeBackupPrivilege");
  EXPECT_FALSE(Enabled());

  FakeToken with(true);
  EXPECT_FALSE(EnableSEBackupPrivilegeWith(with));
  EXPECT_TRUE(Enabled());
  SetEnabledForTesting(false);
}

}  // namespace
}  // namespace lib::sebackup
