/*
 * Checks the engine table through dispatch: the listed types yield a step with the expected
 * elevation, and unlisted names yield the error.
 */
#include "quarnc/tasks/backup/types.h"

#include <gtest/gtest.h>

namespace quarnc::tasks::backup {
namespace {

TEST(BackupTypes, EveryTypeHasAStepAndItsElevation) {
  struct Case {
    const char* engine;
    bool elevated;
  };
  const Case cases[] = {
      {"engine1/file", false},        {"engine1/stdout", false},        {"engine1/mssql", true},
      {"engine1/mysql", false},       {"engine1/mongodb", false},       {"engine1/exchangeedb", true},
      {"engine1/hyperv", false},      {"engine1/vsswriter", false},     {"engine1/systemstate", false},
      {"engine1/windowssystem", false}, {"engine1/windisk", true},
  };
  // The loop looks only at the cases listed here, so the equal counts are what makes a row added
  // to the table without a case fail.
  ASSERT_EQ(EngineTypeNames().size(), std::size(cases));
  for (const auto& c : cases) {
    // With no properties at all, "engine1/mssql" is expected to run elevated.
    auto t = dispatch(c.engine, {});
    ASSERT_TRUE(t.has_value()) << c.engine;
    EXPECT_EQ(t->ExecElevated, c.elevated) << c.engine;
    EXPECT_TRUE(static_cast<bool>(t->Exec)) << c.engine;
    EXPECT_FALSE(static_cast<bool>(t->UnelevatedPrep)) << c.engine;
  }
}

TEST(BackupTypes, UnknownTypesHaveNoStep) {
  // Near misses: empty, wrong case, trailing space, other prefix, prefix alone.
  for (const char* engine : {"", "engine1/File", "engine1/stdout ", "engine2/file", "engine1"}) {
    auto t = dispatch(engine, {});
    ASSERT_FALSE(t.has_value()) << engine;
    EXPECT_EQ(t.error().Text(), "Don't know how to backup this type (did the software version change?)");
  }
}

}  // namespace
}  // namespace quarnc::tasks::backup
