#include "quarnc/tasks/hvbrowse/hvbrowse.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"

namespace quarnc::tasks::hvbrowse {
namespace {

constexpr const char* kQuery = "SELECT Caption, Description, ElementName, Name FROM Msvm_ComputerSystem";

std::string Host() {
  return R"({"Caption": "Hosting Computer System", "Description": "Microsoft Hosting Computer System",
             "ElementName": "HOST1", "Name": "HOST1"})";
}

class HyperVBrowse : public testing::Test {
 protected:
  // v1 and v2: the answer of each namespace (rows or {"error": ...}); empty: absent.
  std::unique_ptr<machineid::WmiClient> Client(const std::string& v1, const std::string& v2) {
    std::string json = "{";
    if (!v1.empty()) json += std::string("\"root\\\\virtualization\": {\"") + kQuery + "\": " + v1 + "}";
    if (!v2.empty()) {
      if (!v1.empty()) json += ",";
      json += std::string("\"root\\\\virtualization\\\\v2\": {\"") + kQuery + "\": " + v2 + "}";
    }
    json += "}";
    std::ofstream(tmp_ / "wmi.json") << json;
    return machineid::NewFileWmiClient(tmp_ / "wmi.json");
  }
  tests::support::TempDir tmp_{"hvbrowse"};
};

TEST_F(HyperVBrowse, MachinesOfTheFirstNamespaceThatAnswers) {
  const std::string vms = "[" + Host() +
                          R"(, {"Caption": "Virtual Machine", "Description": "Microsoft Virtual Machine",
                               "ElementName": "vm1", "Name": "6A3B1C2D-0000-4000-8000-00000000ABCD"},
                              {"Caption": "Virtual Machine", "Description": "", "ElementName": "same", "Name": "same"},
                              {"Caption": "Virtual Machine", "Description": "", "ElementName": "noid", "Name": ""}])";
  const std::vector<HVMachineInfo> want = {{"6a3b1c2d-0000-4000-8000-00000000abcd", "vm1"}};

  // Only the newer namespace: the first query fails, the second lists the machines.
  auto c = Client("", vms);
  auto got = BrowseWMI(*c);
  ASSERT_TRUE(got) << got.error().Text();
  EXPECT_EQ(*got, want);
  EXPECT_EQ(FormatMachines(*got), "{\"6a3b1c2d-0000-4000-8000-00000000abcd\":\"vm1\"}\n");

  c = Client(vms, R"({"error": "unused"})");
  got = BrowseWMI(*c);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, want);
}

TEST_F(HyperVBrowse, WhichFailureIsReported) {
  // Only the host in v1, v2 missing: the empty namespace wins over the WMI failure.
  auto c = Client("[" + Host() + "]", "");
  auto got = BrowseWMI(*c);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Text(), "No VMs found, or no permission to enumerate VMs");

  // Both fail in WMI: the second one's error.
  c = Client(R"({"error": "first"})", R"({"error": "Access denied"})");
  got = BrowseWMI(*c);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Text(), "WMI: Access denied");

  // Both empty: the second's (the same text).
  c = Client("[" + Host() + "]", "[]");
  got = BrowseWMI(*c);
  ASSERT_FALSE(got);
  EXPECT_TRUE(lib::errors::Is(got.error(), ErrNoVMsFoundOrNoPermission()));
}

}  // namespace
}  // namespace quarnc::tasks::hvbrowse
