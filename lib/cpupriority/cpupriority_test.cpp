/*
 * Checks the class values that SetPriority produces by recording them through an installed
 * function, and the nice value that the Linux form really sets. The fixture clears the remembered
 * background flag before and after each of its tests, because that flag belongs to the whole
 * process. The last test uses no fixture and changes the test process itself.
 */
#include "lib/cpupriority/cpupriority.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <vector>

namespace lib::cpupriority {
namespace {

class CpuPriorityTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetForTest();
    SetPriorityClassForTest([this](uint32_t cls) -> Error {
      calls.push_back(cls);
      return fail;
    });
  }
  void TearDown() override {
    // The installed function captures this fixture, so it has to be removed before the fixture is
    // destroyed.
    SetPriorityClassForTest(nullptr);
    ResetForTest();
  }
  std::vector<uint32_t> calls;
  Error fail;
};

TEST_F(CpuPriorityTest, BackgroundModeIsEnteredOnceAndLeft) {
  ASSERT_FALSE(SetPriority(kLow));
  ASSERT_FALSE(SetPriority(kLow));
  ASSERT_FALSE(SetPriority(kNormal));
  ASSERT_FALSE(SetPriority(kNormal));
  ASSERT_FALSE(SetPriority(kAboveNormal));
  ASSERT_FALSE(SetPriority(kLow));
  ASSERT_FALSE(SetPriority(kAboveNormal));
  // The second value lacks 0x100000 because background mode is already on. Leaving adds 0x200000
  // once, giving 0x200020 and then plain 0x20, and the last step goes straight from low to above
  // normal as 0x208000.
  EXPECT_EQ(calls, (std::vector<uint32_t>{0x104000, 0x4000, 0x200020, 0x20, 0x8000, 0x104000, 0x208000}));
}

TEST_F(CpuPriorityTest, UnknownLevelAndFailedCallChangeNothing) {
  Error e = SetPriority(7);
  EXPECT_EQ(e.Text(), "Unknown priority");
  EXPECT_TRUE(calls.empty());
  fail = lib::errors::New("denied");
  // Errors compare by identity, so this holds only if the function's own error comes back
  // unwrapped.
  EXPECT_EQ(SetPriority(kLow), fail);
  fail = {};
  ASSERT_FALSE(SetPriority(kLow));  // still not in background mode: begins again
  EXPECT_EQ(calls, (std::vector<uint32_t>{0x104000, 0x104000}));
}

TEST(CpuPriorityLinux, LowAndNormalSetTheNiceValue) {
  // Lowering is always allowed; going back to 0 needs privilege unless we are root.
  errno = 0;
  int before = ::getpriority(PRIO_PROCESS, 0);
  ASSERT_FALSE(ApplyPriorityClass(kBelowNormalPriorityClass | kProcessModeBackgroundBegin));
  EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), 10);
  if (::geteuid() == 0) {
    ASSERT_FALSE(ApplyPriorityClass(kNormalPriorityClass | kProcessModeBackgroundEnd));
    EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), 0);
    (void)::setpriority(PRIO_PROCESS, 0, before);
  }
}

}  // namespace
}  // namespace lib::cpupriority
