// The read-only verbs that show what a Storage Vault holds: "snapshots" (every
// snapshot), "ls" (every entry of one snapshot, flat), "browse-oneshot" (one folder of
// a snapshot) and "infoserver" (folders and snapshots on request, one line each).
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine1_cmd/config/config.h"
#include "engine1_cmd/tasks/tasks.h"
#include "lib/json/record.h"

namespace engine1_cmd::tasks::browse {

// Where a verb's text goes; standard output unless a test replaces it.
using Output = std::function<void(std::string_view)>;

class CmdSnapshots final : public commandInterface {
 public:
  explicit CmdSnapshots(config::GlobalOptions* global) : global(global) {}
  Error Execute(const lib::context::Context& ctx, const std::vector<std::string>& args) override;
  bool SafeForExtraStdoutMessages() const override { return false; }
  bool ShouldReduceCPUPriority() const override { return false; }

  bool NoLock = false;
  config::GlobalOptions* global;
  Output out;
};

// Makes "snapshots" and parses its flag; the positional rest goes to Execute.
lib::Result<Created> NewCmdSnapshots(config::GlobalOptions* global, const std::vector<std::string>& args);

class CmdLs final : public commandInterface {
 public:
  explicit CmdLs(config::GlobalOptions* global) : global(global) {}
  Error Execute(const lib::context::Context& ctx, const std::vector<std::string>& args) override;
  bool SafeForExtraStdoutMessages() const override { return false; }
  bool ShouldReduceCPUPriority() const override { return false; }

  config::GlobalOptions* global;
  Output out;
  // A folder that cannot be read ends the process at once with this code; the array
  // stays open, as the reader must see that the listing is incomplete.
  std::function<void(int code)> exit = [](int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
  };

 private:
  bool first = true;
};

class CmdBrowseOneShot final : public commandInterface {
 public:
  CmdBrowseOneShot(config::GlobalOptions* global, std::string snapshotID, std::string tree)
      : global(global), snapshotID(std::move(snapshotID)), tree(std::move(tree)) {}
  Error Execute(const lib::context::Context& ctx, const std::vector<std::string>& args) override;
  bool SafeForExtraStdoutMessages() const override { return false; }
  bool ShouldReduceCPUPriority() const override { return false; }

  config::GlobalOptions* global;
  std::string snapshotID;
  std::string tree;  // empty: the snapshot's root tree
  Output out;
};

// The reply record of "infoserver"; Response is the already-encoded JSON of a list of
// stored objects or of a snapshot record.
struct infoServerResponse {
  std::string Request;
  lib::json::Raw Response;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("Request", &infoServerResponse::Request), Member("Response", &infoServerResponse::Response));
  }
};

// Longest request line, line end included.
inline constexpr size_t kMaxRequestLine = 64 * 1024;

class CmdInfoServer final : public commandInterface {
 public:
  explicit CmdInfoServer(config::GlobalOptions* global) : global(global) {}
  Error Execute(const lib::context::Context& ctx, const std::vector<std::string>& args) override;
  bool SafeForExtraStdoutMessages() const override { return false; }
  bool ShouldReduceCPUPriority() const override { return false; }

  config::GlobalOptions* global;
  Output out;
  std::FILE* in = stdin;
};

}  // namespace engine1_cmd::tasks::browse
