// The multi-stream request: the programs whose standard output a backup stores, one
// file per program in the snapshot's root. The backup job encodes it, the engine reads
// it from its standard input.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/io/io.h"
#include "lib/json/json.h"

namespace engine1::archiver::multiStreamParams {

using lib::Error;
using lib::Result;
using lib::context::Context;

// "__UNTITLED_FILE__": the name of a stream whose request names none.
inline constexpr std::string_view kUntitledFile = "__UNTITLED_FILE__";

struct StreamParam {
  std::string BinName;
  std::optional<std::vector<std::string>> Args;
  bool HasWinNativeArgs = false;
  std::string WinNativeCmdline;
  std::optional<std::map<std::string, std::string>> Env;
  bool InheritEnv = false;
  std::string StdinContent;
  std::string WorkingDir;
  std::string SaveAsName;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("BinName", &StreamParam::BinName), Member("Args", &StreamParam::Args),
                   Member("HasWinNativeArgs", &StreamParam::HasWinNativeArgs),
                   Member("WinNativeCmdline", &StreamParam::WinNativeCmdline), Member("Env", &StreamParam::Env),
                   Member("InheritEnv", &StreamParam::InheritEnv), Member("StdinContent", &StreamParam::StdinContent),
                   Member("WorkingDir", &StreamParam::WorkingDir), Member("SaveAsName", &StreamParam::SaveAsName));
  }

  // Starts the program, hands its standard output to consume, and waits for it. The
  // program is killed when ctx ends first. An exit code other than 0 is an error
  // naming it; consume's error is returned as it is.
  Error Run(const Context& ctx, const std::function<Error(lib::io::Reader& out)>& consume) const;

  // The program's environment (Run step 4): the engine's own less every entry that
  // begins with "QUARN" when InheritEnv, then Env; a name given twice (letter case
  // aside) keeps the later entry.
  std::vector<std::pair<std::string, std::string>> Environment(const std::vector<std::string>& engineEnv) const;
};

struct MultiStreamParams {
  std::vector<StreamParam> Commands;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("Commands", &MultiStreamParams::Commands));
  }

  void Add(std::string binName, std::optional<std::vector<std::string>> args, bool hasWinNativeArgs,
           std::string winNativeCmdline, std::optional<std::map<std::string, std::string>> env, bool inheritEnv,
           std::string stdinContent, std::string workingDir, std::string saveAsName);
  Result<std::string> SaveAs() const;
  // Keys match without regard to letter case; unknown keys are passed over.
  Error LoadFrom(std::string_view data);
  // Every SaveAsName made non-empty and unique: "__UNTITLED_FILE__" for an empty one,
  // "NAME__0001" and up for a name given out before.
  void FixDuplicateNames();
};

}  // namespace engine1::archiver::multiStreamParams
