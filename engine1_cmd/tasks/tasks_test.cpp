#include "engine1_cmd/tasks/tasks.h"

#include <gtest/gtest.h>

#include <set>

namespace engine1_cmd::tasks {
namespace {

TEST(VerbTable, ListsEveryVerbOnceWithItsOutputKind) {
  const std::map<std::string, std::pair<bool, bool>> want = {
      {"ls", {false, false}},          {"cat", {false, false}},        {"key", {true, false}},
      {"find", {false, false}},        {"init", {true, false}},        {"list", {false, false}},
      {"backup", {true, true}},        {"remove", {true, false}},      {"unlock", {true, false}},
      {"cleanup", {true, false}},      {"restore", {true, false}},     {"dedupsize", {false, false}},
      {"lockaudit", {false, false}},   {"snapshots", {false, false}},  {"deepverify", {true, false}},
      {"infoserver", {false, false}},  {"rebuild-index", {true, false}}, {"browse-oneshot", {false, false}},
  };
  std::map<std::string, std::pair<bool, bool>> got;
  for (const Verb& v : Table()) {
    EXPECT_TRUE(got.emplace(v.name, std::make_pair(v.line_safe, v.low_cpu_priority)).second) << v.name;
  }
  EXPECT_EQ(got, want);
}

TEST(VerbTable, UnknownVerbsAreNamed) {
  config::GlobalOptions g;
  for (const char* verb : {"Backup", "snapshot", "INIT", "", "backup ", "foo"}) {
    auto c = Create(verb, &g, {});
    ASSERT_FALSE(c) << verb;
    EXPECT_EQ(c.error().Text(), std::string("Unrecognized action '") + verb + "'");
  }
}

TEST(VerbTable, BrowseOneShotChecksItsArgumentCountFirst) {
  config::GlobalOptions g;
  for (size_t n : {0u, 3u}) {
    auto c = Create("browse-oneshot", &g, std::vector<std::string>(n, "x"));
    ASSERT_FALSE(c);
    EXPECT_EQ(c.error().Text(), "Usage: browse-oneshot snapshotid [tree]");
  }
}

}  // namespace
}  // namespace engine1_cmd::tasks
