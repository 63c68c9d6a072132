/*
 * Checks the value and trace that a fault carries, that the handler passes results through when
 * nothing faults, and that a fault ends the process with an encrypted report.
 */
#include "lib/protecttrace/protecttrace.h"

#include <gtest/gtest.h>

#include <thread>

namespace lib::protecttrace {
namespace {

// Kept out of line so that it has a frame of its own to lead the trace.
[[gnu::noinline]] void RaiseHere() { Panic(lib::errors::New("broken invariant")); }

TEST(ProtectTrace, FaultCarriesValueAndTraceOfTheRaisingPoint) {
  try {
    RaiseHere();
    FAIL() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(f.Value(), "broken invariant");
    EXPECT_STREQ(f.what(), "broken invariant");
    // Innermost first: the function that raised it leads, with its source line.
    EXPECT_TRUE(f.Trace().starts_with("RaiseHere\n\t")) << f.Trace();
    EXPECT_NE(f.Trace().find("protecttrace_test.cpp:"), std::string::npos) << f.Trace();
  }
}

TEST(ProtectTrace, HandlerIsTransparentWhenNothingFaults) {
  testing::internal::CaptureStderr();
  int v = DeferHandler([] { return 42; });
  std::string s;
  std::jthread t([&] { DeferHandler([&] { s = "ran"; }); });
  t.join();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(v, 42);
  EXPECT_EQ(s, "ran");
}

TEST(ProtectTraceDeathTest, FaultEndsTheProcessWith255) {
  // This style runs the test binary anew, so the copy of standard error that the handler makes at
  // start-up is already the captured one; a plain fork would inherit the copy made before the
  // capture.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(DeferHandler([] { Panicf("fault %d", 1); }), testing::ExitedWithCode(255),
              "^Crashed! Please submit the following report to your support representative.\n[A-Za-z0-9+/=]+\n$");
}

}  // namespace
}  // namespace lib::protecttrace
