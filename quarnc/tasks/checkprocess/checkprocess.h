// Process lookup: does a process with a given ID run on this computer, and under which
// executable name. The repository locks ask it when they judge whether a lock's holder
// on this device is alive; the "cmd" action "check-process" prints its answer as JSON.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/json/record.h"

namespace quarnc::tasks::checkprocess {

using lib::Error;
using lib::Result;

struct ProcessCheckResponse {
  int64_t PID = 0;
  bool PIDInUse = false;
  // The executable's file name without folder; empty when no process has the ID.
  std::string BinaryName;

  // {"PID":4242,"PIDInUse":true,"BinaryName":"torvik"}
  std::string ToJSON() const;
  bool operator==(const ProcessCheckResponse&) const = default;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("PID", &ProcessCheckResponse::PID), Member("PIDInUse", &ProcessCheckResponse::PIDInUse),
                   Member("BinaryName", &ProcessCheckResponse::BinaryName));
  }
};

// Looks the ID up in a snapshot of the processes running now. An ID that no process
// has is an answer (PIDInUse false), not an error.
Result<ProcessCheckResponse> Lookup(int64_t pid);

// Reads a decimal integer: an optional sign, then digits, nothing else.
Result<int64_t> ParseProcessID(std::string_view text);

// The action on its input text (the value of "-ExtraData"): parses it, looks it up and
// writes the JSON answer and a line feed to out. On failure nothing is written.
Error CheckProcess(const lib::context::Context& ctx, std::string_view extraData, std::FILE* out);

// The handler of the action "check-process": reads only the invocation's ProcessQuery.
template <typename CommandLineArguments>
Error TaskCheckProcess(const lib::context::Context& ctx, const CommandLineArguments& args) {
  return CheckProcess(ctx, args.ProcessQuery, stdout);
}

}  // namespace quarnc::tasks::checkprocess

namespace quarnc::tasks::checkprocess {
// Makes the repository locks judge this device's lock holders by this lookup.
void InstallAsLockProcessLookup();
}  // namespace quarnc::tasks::checkprocess
