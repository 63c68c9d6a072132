#include "quarnc/tasks/search/search.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "lib/fmt/sprintf.h"
#include "lib/json/record.h"
#include "quarnc/job/profilecache.h"
#include "quarnc/process/quarnprocess/quarnprocess.h"
#include "quarnc/stdio/stdio.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/search/hits.h"

namespace quarnc::tasks::search {

using lib::Error;
using sz::Tr;

std::vector<std::string> EngineArgs(const config::CommandLineArguments& args,
                                    const std::vector<std::string>& snapshots) {
  std::vector<std::string> out{"engine", "find"};
  for (std::string& f : static_cast<const libquarn::SearchOptions&>(args).ToFlags()) out.push_back(f);
  for (const std::string& s : snapshots) out.insert(out.end(), {"-snapshotId", s});
  return out;
}

Error SearchFileInSnapshotsFrom(const lib::context::Context& ctx, const config::CommandLineArguments& args, int fd,
                                const HitsOutput& out, std::string* warnings) {
  auto prof = job::GetProfile(args);
  if (!prof) {
    return lib::errors::New(lib::fmt::Sprintf(Tr("Failed to retrieve profile information (%s)"), prof.error().Text()));
  }
  const libquarn::DestinationConfig* vault = (*prof)->FindDestination(args.SelectedDestination);
  if (!vault) return lib::errors::New(Tr("Invalid Storage Vault selected."));
  auto env = process::quarnprocess::BuildEngine1Params(args, *vault, "");
  if (!env) return env.error();

  auto snapshots = stdio::ReadInputLines(fd);
  if (!snapshots) return snapshots.error();
  if (snapshots->empty()) return lib::errors::New("No snapshot supplied for searching.");

  process::LaunchableProcess proc = process::quarnprocess::New(&*env, EngineArgs(args, *snapshots));
  std::string said;
  Error unread;
  Error failed = proc.RunStreaming(
      ctx,
      [&](lib::io::Reader& engineOut) -> Error {
        unread = CopyHits(engineOut, out);
        if (!unread) return nullptr;
        // The rest is let go, so that the engine ends as it would and a failure of its
        // own (which left no hits, or no end to them) is the one told.
        std::vector<uint8_t> rest(64 * 1024);
        while (engineOut.Read(rest)) {
        }
        return nullptr;
      },
      [&](const std::string& line) {
        if (!said.empty()) said += '\n';
        said += line;
      });
  if (failed) {
    // The engine ends before it writes any hit when it cannot search (a snapshot it
    // cannot load).
    if (said.empty()) return failed;
    return lib::errors::New(said + "\n" + failed.Text());
  }
  if (unread) return unread;
  if (warnings) *warnings = std::move(said);
  return nullptr;
}

Error SearchFileInSnapshots(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                            const HitsOutput& out, std::string* warnings) {
  return SearchFileInSnapshotsFrom(ctx, args, STDIN_FILENO, out, warnings);
}

Error RunSearchingTask(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  std::string warnings;
  Error e = SearchFileInSnapshots(
      ctx, args, [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }, &warnings);
  if (e) {
    std::fflush(stdout);
    return e;
  }
  stdio::PrintLine("");
  // The hits of a folder the engine could not read are missing: the caller is told.
  if (!warnings.empty()) {
    warnings += '\n';
    std::fwrite(warnings.data(), 1, warnings.size(), stderr);
    std::fflush(stderr);
  }
  return nullptr;
}

}  // namespace quarnc::tasks::search
