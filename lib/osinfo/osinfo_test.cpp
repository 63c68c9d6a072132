/*
 * Checks the text chosen for each mix of set and empty fields, and the JSON built from registry
 * values. The registry tests put their own system values and registry file in place, so the host's
 * values play no part.
 */
#include "lib/osinfo/osinfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "lib/registry/registry.h"

namespace lib::osinfo {
namespace {

TEST(OSInfo, StringByWhichFieldsAreSet) {
  struct Case {
    OSInfo in;
    const char* want;
  };
  const Case cases[] = {
      {{"12", "Debian GNU/Linux", "6.1"}, "Debian GNU/Linux version 12"},
      {{"", "Debian GNU/Linux", "6.1"}, "Debian GNU/Linux"},
      {{"12", "", "6.1"}, "6.1"},
      {{"", "", "6.1"}, "6.1"},
      {{"12", "", ""}, "12"},
      {{"", "", ""}, "unknown operating system"},
  };
  for (auto& c : cases) EXPECT_EQ(c.in.String(), c.want);
}

class OSInfoRegistry : public testing::Test {
 protected:
  void SetUp() override {
    file_ = (std::filesystem::temp_directory_path() / ("quarn-osinfo-" + std::to_string(::getpid()) + ".json")).string();
    ::setenv("QUARN_REGISTRY_FILE", file_.c_str(), 1);
  }
  void TearDown() override {
    lib::registry::SetSystemForTest(std::nullopt);
    ::unsetenv("QUARN_REGISTRY_FILE");
    // A missing file is no error for remove, and these tests only read the registry.
    std::filesystem::remove(file_);
  }
  std::string file_;
};

TEST_F(OSInfoRegistry, JsonFromTheRegistryValues) {
  lib::registry::SetSystemForTest(lib::registry::System{"Debian \"GNU\"/Linux", "12", "6.1.0", "", ""});
  EXPECT_EQ(GetJSON().value(), R"({"version":"12","distribution":"Debian \"GNU\"/Linux","build":"6.1.0"})");
  // The key still exists through CurrentBuild; the reads of the other two names fail, become empty
  // and are left out.
  lib::registry::SetSystemForTest(lib::registry::System{"", "", "6.1.0", "", ""});
  EXPECT_EQ(GetJSON().value(), R"({"build":"6.1.0"})");
}

TEST_F(OSInfoRegistry, NoValuesFailsWithTheErrorOfCurrentBuild) {
  // With no system value and no file the key itself is missing, so opening it already fails.
  lib::registry::SetSystemForTest(lib::registry::System{});
  auto j = GetJSON();
  ASSERT_FALSE(j.has_value());
  EXPECT_TRUE(lib::registry::IsNotExist(j.error()));
}

}  // namespace
}  // namespace lib::osinfo
