// The Hyper-V virtual machines of this computer through WMI, for the virtual-machine
// browser of the item editor ("hv-browse") and for the backup. The older namespace
// root\virtualization is asked first, then root\virtualization\v2.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "machineid/wmi.h"
#include "quarnc/config/config.h"

namespace quarnc::tasks::hvbrowse {

using lib::Error;
using lib::Result;

struct Msvm_ComputerSystem {
  std::string Caption, Description, ElementName, Name;
  // The host computer itself, which Hyper-V lists beside the machines.
  bool IsHostOS() const;
};

struct HVMachineInfo {
  std::string ID;  // lower case
  std::string DisplayName;
  bool operator==(const HVMachineInfo&) const = default;
};

// "No VMs found, or no permission to enumerate VMs" (translated).
const Error& ErrNoVMsFoundOrNoPermission();

// The error of a failed WMI query: "WMI: " and the client's error.
class wmiError final : public lib::errors::ErrorBase {
 public:
  explicit wmiError(Error inner) : inner_(std::move(inner)) {}
  std::string Text() const override { return "WMI: " + inner_.Text(); }
  Error Unwrap() const override { return inner_; }

 private:
  Error inner_;
};

Result<std::vector<HVMachineInfo>> browseWmiInNamespace(machineid::WmiClient& wmi, std::string_view name);
Result<std::vector<HVMachineInfo>> BrowseWMI(machineid::WmiClient& wmi);
// BrowseWMI with the process's WMI client.
Result<std::vector<HVMachineInfo>> BrowseWMI();

// The one line "hv-browse" prints: ID → display name.
std::string FormatMachines(const std::vector<HVMachineInfo>& machines);

Error TaskHyperVBrowse(const lib::context::Context& ctx, const config::CommandLineArguments& args);

}  // namespace quarnc::tasks::hvbrowse
