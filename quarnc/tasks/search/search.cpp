#include "quarnc/tasks/search/search.h"

#include <unistd.h>

#include <cstdio>

#include "lib/fmt/sprintf.h"
#include "lib/json/record.h"
#include "quarnc/job/profilecache.h"
#include "quarnc/process/quarnprocess/quarnprocess.h"
#include "quarnc/stdio/stdio.h"
#include "quarnc/sz/sz.h"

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

lib::Result<libquarn::Engine1SearchList> SearchFileInSnapshotsFrom(const lib::context::Context& ctx,
                                                                   const config::CommandLineArguments& args, int fd,
                                                                   std::string* warnings) {
  auto prof = job::GetProfile(args);
  if (!prof) {
    return lib::Fail(
        lib::errors::New(lib::fmt::Sprintf(Tr("Failed to retrieve profile information (%s)"), prof.error().Text())));
  }
  const libquarn::DestinationConfig* vault = (*prof)->FindDestination(args.SelectedDestination);
  if (!vault) return lib::Fail(lib::errors::New(Tr("Invalid Storage Vault selected.")));
  auto env = process::quarnprocess::BuildEngine1Params(args, *vault, "");
  if (!env) return lib::Fail(env.error());

  auto snapshots = stdio::ReadInputLines(fd);
  if (!snapshots) return lib::Fail(snapshots.error());
  if (snapshots->empty()) return lib::Fail(lib::errors::New("No snapshot supplied for searching."));

  process::LaunchableProcess proc = process::quarnprocess::New(&*env, EngineArgs(args, *snapshots));
  auto r = process::quarnprocess::RunToEnd(ctx, proc);
  if (r.Failure) {
    if (r.Err.empty()) return lib::Fail(r.Failure);
    return lib::Fail(lib::errors::New(r.Err + "\n" + r.Failure.Text()));
  }
  libquarn::Engine1SearchList list;
  if (Error e = lib::json::Unmarshal(r.Out, list)) return lib::Fail(e);
  if (warnings) *warnings = std::move(r.Err);
  return list;
}

lib::Result<libquarn::Engine1SearchList> SearchFileInSnapshots(const lib::context::Context& ctx,
                                                               const config::CommandLineArguments& args,
                                                               std::string* warnings) {
  return SearchFileInSnapshotsFrom(ctx, args, STDIN_FILENO, warnings);
}

Error RunSearchingTask(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  std::string warnings;
  auto list = SearchFileInSnapshots(ctx, args, &warnings);
  if (!list) return list.error();
  auto text = lib::json::Marshal(*list);
  if (!text) return text.error();
  stdio::PrintLine(*text);
  // The hits of a folder the engine could not read are missing: the caller is told.
  if (!warnings.empty()) {
    warnings += '\n';
    std::fwrite(warnings.data(), 1, warnings.size(), stderr);
    std::fflush(stderr);
  }
  return nullptr;
}

}  // namespace quarnc::tasks::search
