/*
 * Lists a vault's snapshots, or the files of one snapshot, by running the engine as a child
 * process with settings built from the cached profile. FindAllSnapshots captures the child's whole
 * output and parses it; the printed and the public listing both start from its result. The file
 * listing instead lets the engine's output pass straight through, so nothing of it is parsed here.
 * Each path looks up the vault and builds the engine's parameters before it starts a process.
 */
#include "quarnc/tasks/snapshots/snapshots.h"

#include <string>

#include "lib/fmt/sprintf.h"
#include "lib/json/record.h"
#include "lib/json/time.h"
#include "quarnc/job/profilecache.h"
#include "quarnc/process/quarnprocess/quarnprocess.h"
#include "quarnc/stdio/stdio.h"
#include "quarnc/sz/sz.h"

namespace quarnc::tasks::snapshots {

namespace {

using lib::Error;
using lib::fmt::Sprintf;
using sz::Tr;

// The vault's record in the cached profile, or the error the caller returns.
lib::Result<libquarn::DestinationConfig> FindVault(const config::CommandLineArguments& args, std::string_view vaultID,
                                                   const char* missingVault) {
  auto prof = job::GetProfile(args);
  if (!prof) return lib::Fail(lib::errors::New(Sprintf(Tr("Failed to retrieve profile information (%s)"),
                                                       prof.error().Text())));
  const libquarn::DestinationConfig* dest = (*prof)->FindDestination(vaultID);
  // missingVault is translated here, so callers pass the untranslated text; the two callers word
  // it differently.
  if (!dest) return lib::Fail(lib::errors::New(Tr(missingVault)));
  // The record is returned by value, so it stays valid after prof goes out of scope here.
  return *dest;
}

// The text and its line feed go out in a single write, and the text should come without a line
// feed of its own.
void WriteStderrLine(const std::string& text) {
  std::string line = text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

lib::Result<libquarn::Engine1SnapshotList> FindAllSnapshots(const lib::context::Context& ctx,
                                                            const config::CommandLineArguments& args,
                                                            std::string_view vaultID) {
  auto vault = FindVault(args, vaultID, "Invalid Storage Vault selected.");
  if (!vault) return lib::Fail(vault.error());
  auto env = process::quarnprocess::BuildEngine1Params(args, *vault, "");
  if (!env) return lib::Fail(env.error());
  process::LaunchableProcess proc = process::quarnprocess::New(&*env, {"engine", "snapshots", "--nolock"});
  auto r = process::quarnprocess::RunToEnd(ctx, proc);
  if (r.Failure) {
    std::string text = Sprintf("snapshots: %s", r.Failure.Text());
    // The engine's own words come first and the process failure last: "no such vault" with "exit
    // status 1" gives "no such vault\nsnapshots: exit status 1".
    if (!r.Err.empty()) text = r.Err + "\n" + text;
    return lib::Fail(lib::errors::New(text));
  }
  // Error text from a run that succeeded does not fail the listing; it goes to standard error,
  // which keeps it out of the JSON that PrintSnapshotsInDestination prints.
  if (!r.Err.empty()) WriteStderrLine(r.Err);
  libquarn::Engine1SnapshotList list;
  if (Error e = lib::json::Unmarshal(r.Out, list)) return lib::Fail(e);
  return list;
}

std::vector<quarnd::comms::VaultSnapshot> PublicSnapshots(const libquarn::Engine1SnapshotList& list,
                                                          std::FILE* warnings) {
  std::vector<quarnd::comms::VaultSnapshot> out;
  // An upper bound: snapshots with an unreadable time are skipped below, so the result can be
  // shorter than the list.
  out.reserve(list.size());
  for (const auto& [id, snap] : list) {
    auto t = lib::json::Time::ParseRFC3339(snap.Time);
    if (!t) {
      // A made-up time would place the snapshot in year 1 of every listing the server
      // shows; better to leave it out and say so.
      std::fprintf(warnings, "%s\n",
                   Sprintf(Tr("Warning: snapshot %s has an unreadable time (%s) and is not listed"), id,
                           t.error().Text())
                       .c_str());
      std::fflush(warnings);
      continue;
    }
    out.push_back(quarnd::comms::VaultSnapshot{id, snap.SourceRef, t->Unix()});
  }
  return out;
}

lib::Result<std::vector<quarnd::comms::VaultSnapshot>> FindAllSnapshots_Public(
    const lib::context::Context& ctx, const config::CommandLineArguments& args, std::string_view vaultID) {
  auto list = FindAllSnapshots(ctx, args, vaultID);
  if (!list) return lib::Fail(list.error());
  return PublicSnapshots(*list, stderr);
}

// Prints the parsed records written out again, not the engine's raw text. Unlike the public
// listing, it keeps snapshots whose time cannot be read, since the time is not parsed on this
// path.
Error PrintSnapshotsInDestination(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  auto list = FindAllSnapshots(ctx, args, args.SelectedDestination);
  if (!list) return list.error();
  auto text = lib::json::Marshal(*list);
  if (!text) return text.error();
  stdio::PrintLine(*text);
  return nullptr;
}

Error PrintFilesInDestinationSnapshot(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  auto vault = FindVault(args, args.SelectedDestination, "Invalid destination selected");
  if (!vault) return vault.error();
  // Only an empty ID is refused here; any other text goes to the engine as it is, whereas the
  // removal of a single snapshot insists on a full ID.
  if (args.SelectedSnapshot.empty()) return lib::errors::New(Tr("Invalid snapshot selected"));
  auto env = process::quarnprocess::BuildEngine1Params(args, *vault, "");
  if (!env) return env.error();
  process::LaunchableProcess proc = process::quarnprocess::New(&*env, {"engine", "ls", args.SelectedSnapshot});
  // The output is not captured, so the error returned here can hold only the process failure,
  // without the engine's own message as in FindAllSnapshots.
  if (Error e = proc.RunPassthrough(ctx))
    return lib::errors::New(Sprintf(Tr("Engine failure (%s)"), e.Text()));
  return nullptr;
}

}  // namespace quarnc::tasks::snapshots
