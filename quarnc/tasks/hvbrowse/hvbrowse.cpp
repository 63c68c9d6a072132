#include "quarnc/tasks/hvbrowse/hvbrowse.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

#include "lib/json/json.h"
#include "quarnc/sz/sz.h"

namespace quarnc::tasks::hvbrowse {

namespace errors = lib::errors;

bool Msvm_ComputerSystem::IsHostOS() const {
  return Caption == "Hosting Computer System" || Description == "Microsoft Hosting Computer System" ||
         Name.empty() || Name == ElementName;
}

const Error& ErrNoVMsFoundOrNoPermission() {
  static const Error err = errors::New(sz::Tr("No VMs found, or no permission to enumerate VMs"));
  return err;
}

Result<std::vector<HVMachineInfo>> browseWmiInNamespace(machineid::WmiClient& wmi, std::string_view name) {
  auto rows = wmi.Query("root\\" + std::string(name), "SELECT Caption, Description, ElementName, Name FROM Msvm_ComputerSystem");
  if (!rows) return std::unexpected(errors::Make<wmiError>(rows.error()));
  std::vector<HVMachineInfo> out;
  for (auto& row : *rows) {
    Msvm_ComputerSystem cs{row["Caption"], row["Description"], row["ElementName"], row["Name"]};
    if (cs.IsHostOS()) continue;
    std::string id = cs.Name;
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    out.push_back(HVMachineInfo{std::move(id), cs.ElementName});
  }
  if (out.empty()) return std::unexpected(ErrNoVMsFoundOrNoPermission());
  return out;
}

Result<std::vector<HVMachineInfo>> BrowseWMI(machineid::WmiClient& wmi) {
  auto v1 = browseWmiInNamespace(wmi, "virtualization");
  if (v1) return v1;
  auto v2 = browseWmiInNamespace(wmi, "virtualization\\v2");
  if (v2) return v2;
  // A namespace that answered without machines says more than a failed query.
  if (errors::As<wmiError>(v2.error()) && !errors::As<wmiError>(v1.error())) return v1;
  return v2;
}

Result<std::vector<HVMachineInfo>> BrowseWMI() { return BrowseWMI(machineid::DefaultWmiClient()); }

std::string FormatMachines(const std::vector<HVMachineInfo>& machines) {
  std::map<std::string, std::string> byID;
  for (const auto& m : machines) byID[m.ID] = m.DisplayName;
  return lib::json::Marshal(byID).value_or("{}") + "\n";
}

Error TaskHyperVBrowse(const lib::context::Context&, const config::CommandLineArguments&) {
  auto r = BrowseWMI();
  if (!r) return errors::Wrap(r.error(), "Failed to browse Hyper-V virtual machines");
  std::string out = FormatMachines(*r);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  return nullptr;
}

}  // namespace quarnc::tasks::hvbrowse
