// The record that "lockaudit" prints: the expired locks it removed and the locks it left,
// each under its lock file's 64-digit ID. A backup job reads it before it starts.
#pragma once

#include <map>
#include <string>

#include "engine1/lock.h"
#include "lib/json/record.h"

namespace engine1_cmd::tasks::repair::lockauditresult {

struct Result {
  // Printed only once the audit went through every lock file, so always true there.
  bool CompletedOK = false;
  std::map<std::string, engine1::LockInfo> RemovedExpired;
  std::map<std::string, engine1::LockInfo> StillPresent;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("CompletedOK", &Result::CompletedOK),
                   Member("RemovedExpired", &Result::RemovedExpired),
                   Member("StillPresent", &Result::StillPresent));
  }
};

}  // namespace engine1_cmd::tasks::repair::lockauditresult
