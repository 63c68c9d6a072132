/*
 * Checks the device ID against known hashes while the registry, the system facts and the WMI
 * answers come from fixtures. The test class points environment variables at files in a temporary
 * directory, and its teardown resets the process-wide hooks, so one test's settings do not reach
 * the next. A table covers the combinations of sources; further tests cover the query being
 * skipped, the error texts and the format of the WMI fixture. The last test uses the machine's own
 * data and skips if that gives no ID.
 */
#include "machineid/machineid.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "lib/registry/registry.h"
#include "machineid/wmi.h"
#include "tests/support/temp_dir.h"

namespace machineid {
namespace {

namespace reg = lib::registry;

// Exactly 36 characters, the length getCryptoUUID accepts; the table cuts or extends it by one to
// have it refused.
constexpr const char* kGuid = "0123abcd-4567-89ef-0123-456789abcdef";
constexpr const char* kUUID = "4C4C4544-0042-3510-8052-B4C04F4E4C32";

// Fails like the client used without a fixture, but counts the queries, so a test can tell whether
// the hardware query was made at all.
class CountingWmi : public WmiClient {
 public:
  lib::Result<std::vector<WmiRow>> Query(std::string_view, std::string_view) override {
    calls++;
    return lib::Fail(lib::errors::New("not available on this platform"));
  }
  int calls = 0;
};

// A registry file and a WMI fixture of their own, and fixed system facts.
class DeviceID : public testing::Test {
 protected:
  // The WMI variable is cleared here so that one inherited from the environment cannot supply
  // answers.
  void SetUp() override {
    ::setenv("QUARN_REGISTRY_FILE", (dir_ / "reg.json").c_str(), 1);
    ::unsetenv(kWmiFileEnv);
  }
  void TearDown() override {
    reg::SetSystemForTest(std::nullopt);
    // The client set by a test is a local of its body and is already destroyed here, so the global
    // pointer has to be cleared before another lookup uses it.
    SetWmiClientForTest(nullptr);
    ::unsetenv("QUARN_REGISTRY_FILE");
    ::unsetenv(kWmiFileEnv);
  }
  // The two arguments feed the MachineGuid and LastConfig reads. An empty lastConfig makes the
  // registry fallback fail.
  void System(std::string guid, std::string lastConfig) {
    reg::SetSystemForTest(reg::System{"Debian GNU/Linux", "12", "6.1.0", std::move(guid), std::move(lastConfig)});
  }
  void Set(const char* key, const char* name, const char* value) {
    // Writes to the same 64-bit view that the ID code reads.
    auto k = reg::Key::Create(reg::Root::kLocalMachine, key, reg::kAllAccess | reg::kWow64_64Key);
    ASSERT_TRUE(k.has_value()) << k.error().Text();
    // SetStringValue returns an error that is false on success, hence ASSERT_FALSE.
    ASSERT_FALSE(k->SetStringValue(name, value));
  }
  // The WMI answer to the product query: rows of UUIDs, or an error text.
  void Wmi(const std::string& answer) {
    std::string path = dir_ / "wmi.json";
    // In a raw string both backslashes reach the file, and JSON reads them as one, giving
    // root\cimv2. The answer is pasted in as it is, so it has to be valid JSON.
    std::ofstream(path) << R"({"root\\cimv2": {"SELECT UUID FROM Win32_ComputerSystemProduct": )" << answer << "}}";
    ::setenv(kWmiFileEnv, path.c_str(), 1);
  }
  tests::support::TempDir dir_{"machineid"};
};

TEST_F(DeviceID, IdentityTable) {
  // Expected IDs: `printf %s TEXT | sha1sum` of the identity text in the comment.
  struct Case {
    const char* name;
    std::string guid, lastConfig, wmi;
    // Registry values to set, each as key, name and value.
    std::vector<std::array<const char*, 3>> values;
    const char* id;
  } cases[] = {
      // x GUID x OVR-1 x
      {"override", kGuid, "{ab-cd}", std::string("[{\"UUID\":\"") + kUUID + "\"}]",
       {{"SOFTWARE\\torvik", "DeviceIdentificationHardwareIDOverride", "OVR-1"}},
       "9930d29798d068a0f07c17a6e59bbaad0cb5a591"},
      // x x UUID x
      {"guid of 35", std::string(kGuid).substr(0, 35), "", std::string("[{\"UUID\":\"") + kUUID + "\"}]", {},
       "5d2c2d1fd4e857df734b6b178af92528184d6d3c"},
      {"guid of 37", std::string(kGuid) + "0", "", std::string("[{\"UUID\":\"") + kUUID + "\"}]", {},
       "5d2c2d1fd4e857df734b6b178af92528184d6d3c"},
      // x GUID x UUID x E1 x
      {"both entropy keys", kGuid, "", std::string("[{\"UUID\":\"") + kUUID + "\"}]",
       {{"SOFTWARE\\quarnbackup", "DeviceIdentificationEntropy", "E2"},
        {"SOFTWARE\\torvik", "DeviceIdentificationEntropy", "E1"}},
       "0b2fc8d3f366b54a28920bc20c91352a5e3f014c"},
      // x GUID x UUID x E2 x
      {"second entropy key", kGuid, "", std::string("[{\"UUID\":\"") + kUUID + "\"}]",
       {{"SOFTWARE\\quarnbackup", "DeviceIdentificationEntropy", "E2"}},
       "b2bf2d19b28d662f74a894acbcc6fa5242820e66"},
      // x GUID x UUID x: a name in other case is not the entropy value
      {"entropy name in other case", kGuid, "", std::string("[{\"UUID\":\"") + kUUID + "\"}]",
       {{"SOFTWARE\\torvik", "deviceidentificationENTROPY", "E1"}},
       "09b8e2aa78133eeeb2d2d826182ed9cc802788b4"},
      // x GUID x AB-CD x: the query fails, the fallback answers
      {"LastConfig fallback", kGuid, "{ab-cd}", R"({"error":"Access denied"})", {},
       "e8b55ff6e00a460f793b1311a13b73b2b0967df6"},
      {"no rows, LastConfig", kGuid, "{ab-cd}", "[]", {}, "e8b55ff6e00a460f793b1311a13b73b2b0967df6"},
      {"empty UUID, LastConfig", kGuid, "{ab-cd}", R"([{"UUID":""}])", {},
       "e8b55ff6e00a460f793b1311a13b73b2b0967df6"},
      // x GUID x x
      {"no hardware UUID", kGuid, "", R"({"error":"Access denied"})", {}, "d41c2a7b500f528bb47e3d9f0e394258e41d5101"},
      // x x AB-CD x
      {"no GUID", "", "{ab-cd}", "", {}, "84979efdf0e6ba00a3c6b3e00a03f4bf198be649"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, an override or entropy value from an earlier case would change the IDs of the
    // later ones.
    std::filesystem::remove(dir_ / "reg.json");
    ::unsetenv(kWmiFileEnv);
    System(c.guid, c.lastConfig);
    // An empty entry leaves the variable unset, so the query fails for lack of a fixture instead
    // of getting a scripted answer. The "no GUID" case relies on this.
    if (!c.wmi.empty()) Wmi(c.wmi);
    for (const auto& v : c.values) Set(v[0], v[1], v[2]);
    auto id = GetMachineID();
    ASSERT_TRUE(id.has_value()) << id.error().Text();
    EXPECT_EQ(*id, c.id);
  }
}

TEST_F(DeviceID, OverrideSkipsTheQuery) {
  CountingWmi wmi;
  SetWmiClientForTest(&wmi);
  System(kGuid, "");
  Set("SOFTWARE\\torvik", "DeviceIdentificationHardwareIDOverride", "OVR-1");
  EXPECT_EQ(GetMachineID().value(), "9930d29798d068a0f07c17a6e59bbaad0cb5a591");
  EXPECT_EQ(wmi.calls, 0);
  // With the registry file gone the override no longer applies, so the same process now asks WMI
  // once. That fails and LastConfig is empty, which leaves the GUID alone and the ID of the "no
  // hardware UUID" case.
  std::filesystem::remove(dir_ / "reg.json");
  EXPECT_EQ(GetMachineID().value(), "d41c2a7b500f528bb47e3d9f0e394258e41d5101");
  EXPECT_EQ(wmi.calls, 1);
}

TEST_F(DeviceID, NoSourceIsTheOneFailure) {
  System("", "");
  auto id = GetMachineID();
  ASSERT_FALSE(id.has_value());
  EXPECT_EQ(id.error().Text(), "No UUID sources could be accessed.");
  // The query's failure, not the fallback's, is the hardware UUID's.
  EXPECT_EQ(getSMBiosUUID().error().Text(), "not available on this platform");
  // Now the query fails for another reason, and its text still comes through in place of the
  // fallback's. The new fixture takes effect because the variable is read at each lookup.
  Wmi("[]");
  EXPECT_EQ(getSMBiosUUID().error().Text(), "No UUID in output");
  // Five characters instead of 36.
  System("short", "");
  EXPECT_EQ(getCryptoUUID().error().Text(), "Unexpected GUID length");
}

TEST_F(DeviceID, WmiFixtureAnswersByNamespaceAndQuery) {
  std::string path = dir_ / "wmi.json";
  std::ofstream(path) << R"({"root\\cimv2": {"SELECT * FROM X": [{"A":"1","B":2,"C":true}], "Q": {"error":"E"}}})";
  auto c = NewFileWmiClient(path);
  auto rows = c->Query("root\\cimv2", "SELECT * FROM X");
  ASSERT_TRUE(rows.has_value()) << rows.error().Text();
  // Numbers and booleans arrive as text, since a row holds strings.
  EXPECT_EQ(*rows, (std::vector<WmiRow>{{{"A", "1"}, {"B", "2"}, {"C", "true"}}}));
  EXPECT_EQ(c->Query("root\\cimv2", "Q").error().Text(), "E");
  EXPECT_EQ(c->Query("root\\other", "Q").error().Text(), "Invalid namespace");
  // Queries are looked up as exact text, so a change of letter case alone makes one unknown.
  EXPECT_EQ(c->Query("root\\cimv2", "select * from x").error().Text(), "Invalid query");
}

// Uses no test class, so the sources are the machine's own. A SHA-1 has 20 bytes, which makes 40
// hex characters.
TEST(DeviceIDHere, TwoRunsGiveOneID) {
  auto a = GetMachineID();
  if (!a) GTEST_SKIP() << "this machine has no identifier: " << a.error().Text();
  EXPECT_EQ(a->size(), 40u);
  EXPECT_EQ(a->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(GetMachineID().value(), *a);
}

}  // namespace
}  // namespace machineid
