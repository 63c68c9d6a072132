/*
 * Turns the process's options into an open repository and supplies steps a verb takes around it:
 * loading a snapshot by ID, pre-loading trees and reporting the vault's size. OpenRepository gets
 * its storage through OpenBackend, which uses the replaceable opener or, without one, the engine's
 * own, and then has the repository search for a key. Two things outlive a call, the opener behind
 * g_mu and the static set of cached snapshots, which has its own lock. The shorter overloads fill
 * in process-wide defaults and pass on to the full ones.
 */
#include "engine1_cmd/config/repo.h"

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <mutex>

#include "engine1/backend/backend.h"
#include "engine1/repository/key.h"
#include "engine1/repository/repository.h"
#include "engine1/treecache/treecache.h"
#include "lib/fmt/sprintf.h"
#include "lib/json/json.h"
#include "libquarn/destinationlocation.h"
#include "libquarn/storage/storage.h"
#include "lib/format/format.h"
#include "lib/lineproto/control.h"
#include "quarn_testhooks.h"
#include "quarnc/sz/sz.h"
#include "lib/sync/thread_safety.h"

namespace engine1_cmd::config {

namespace control = lib::lineproto::control;

lib::Result<engine1::ID> ParseSelectedSnapshot(std::string_view text) {
  auto id = engine1::ParseID(text);
  if (!id) return lib::Fail(lib::errors::New(quarnc::sz::Tr("Invalid snapshot selected")));
  return *id;
}

lib::Result<engine1::SnapshotPtr> LoadSelectedSnapshot(const lib::context::Context& ctx, engine1::RepoAccess& access,
                                                       const engine1::ID& id) {
  auto sn = engine1::LoadSnapshot(ctx, access, id);
  // The storage is asked about the file after a failed load only, so a successful load costs no
  // extra request.
  if (sn) return sn;
  // Told apart by asking the storage, whatever its kind words a missing file as.
  auto there = access.Backend().Test(ctx, engine1::Handle{engine1::SnapshotFile, id.String()});
  // Only a definite "not there" changes the message. When the test itself fails, the original load
  // error is the better report and is returned below.
  if (there && !*there) {
    return lib::Fail(lib::errors::New(
        lib::fmt::Sprintf(quarnc::sz::Tr("Snapshot %s is not in this Storage Vault"), id.String())));
  }
  return sn;
}

namespace {
lib::sync::Mutex g_mu;
BackendOpener g_opener GUARDED_BY(g_mu);

// Whole seconds since the clock's epoch; the fraction is cut off, not rounded, so 100.9 s becomes
// 100.
int64_t UnixSeconds(lib::clock::TimePoint t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}
}  // namespace

lib::Result<std::shared_ptr<engine1::Backend>> OpenEngineBackend(
    const lib::context::Context& ctx, const std::string& location_json,
    const libquarn::storage::common::AccessLimitations& limits) {
  auto be = engine1::backend::Open(ctx, location_json, limits);
  if (!be) return Fail(be.error());
  return std::shared_ptr<engine1::Backend>(std::move(*be));
}

void SetBackendOpener(BackendOpener opener) {
  lib::sync::MutexLock l(g_mu);
  g_opener = std::move(opener);
}

lib::Result<std::shared_ptr<engine1::Backend>> OpenBackend(const lib::context::Context& ctx,
                                                           const GlobalOptions& global) {
  // The opener is copied under the lock and called after its release, so a slow open does not hold
  // up SetBackendOpener, and an opener may itself call that function without deadlocking.
  BackendOpener opener;
  {
    lib::sync::MutexLock l(g_mu);
    opener = g_opener;
  }
  if (!opener) return OpenEngineBackend(ctx, global.Repo, global.Vlimit);
  return opener(ctx, global.Repo, global.Vlimit);
}

// Takes the clock right before and right after the size request, so the two times bracket the
// measuring alone. When the request fails, the first line has already gone out, but no usage line
// follows.
lib::Result<int64_t> HandleVaultStorageStats(const lib::context::Context& ctx, engine1::Backend& be,
                                             const std::function<void(const std::string&)>& out,
                                             lib::clock::Clock& clock) {
  out(quarnc::sz::Tr("Checking Storage Vault free space...") + "\n");
  auto start = clock.Now();
  auto size = be.StorageSize(ctx, "");
  auto end = clock.Now();
  if (!size) return size;
  // The check also keeps a size below zero out of the unsigned cast. The usage line is sent either
  // way: a run from 100.9 s to 103.2 s that finds 0 bytes reports 100, 103 and 0.
  if (*size > 0) {
    out(lib::fmt::Sprintf(quarnc::sz::Tr("This Storage Vault contains %s.") + "\n",
                          lib::format::Bytes(static_cast<uint64_t>(*size))));
  }
  out(control::FormatRepoUsage({UnixSeconds(start), UnixSeconds(end), *size}) + "\n");
  return size;
}

lib::Result<std::shared_ptr<engine1::repository::Repository>> OpenRepository(const lib::context::Context& ctx,
                                                                             const GlobalOptions& global) {
  using quarnc::sz::Tr;
  if (global.Repo.empty()) {
    return Fail(lib::errors::New(Tr("Invalid Storage Vault specified") + ": " +
                                 lib::fmt::Sprintf(Tr("%s is not set"), "QUARN_ENGINE1_REPOSITORY")));
  }
  auto be = OpenBackend(ctx, global);
  if (!be) return Fail(be.error());
  // The backend is moved into the repository, so from here on it is reached through
  // repo->Backend().
  auto repo = std::make_shared<engine1::repository::Repository>(std::move(*be), global.IndexStorageType);
#if QUARN_TEST_HOOKS
  // A test tree of a few hundred files shows the index going out in pieces.
  if (const char* v = std::getenv("QUARN_TEST_INDEX_PIECE")) {
    // Text that is not a number parses as 0 and, like a negative value, leaves the piece size as
    // it was.
    if (long n = std::strtol(v, nullptr, 10); n > 0) repo->MasterIndex().SetPieceEntries(static_cast<size_t>(n));
  }
#endif
  // Both ways of failing are collected here, so that the repository is closed in a single place
  // before returning.
  lib::Error failure;
  if (global.Password.empty()) {
    failure = lib::errors::Errorf(Tr("Can't access Storage Vault: %s"), Tr("No encryption key is available"));
  } else if (lib::Error e = repo->SearchKey(ctx, global.Password)) {
    // No key file opened: at a location that holds no vault at all (a mistyped folder),
    // that is what the user must hear, not a wrong password.
    if (lib::errors::Is(e, engine1::repository::ErrNoKeyFound())) {
      // If this test fails too, nothing is known about the location, and the "no key" error stays
      // as it is.
      auto exists = repo->Backend().Test(ctx, engine1::Handle{engine1::ConfigFile, ""});
      if (exists && !*exists) e = lib::errors::New(Tr("There is no Storage Vault at this location (it has no \"config\" file)"));
    }
    failure = lib::errors::Errorf(Tr("Can't access Storage Vault: %s"), e.Text());
  }
  if (failure) {
    // An error from closing is dropped, because the caller needs to hear why the vault could not
    // be accessed.
    repo->Close().Ignore();
    return Fail(failure);
  }
  return repo;
}

// The lookup and the insertion are one step under the lock, so of two threads adding the same ID
// exactly one gets true.
bool CachedSnapshotSet::Add(const engine1::ID& id) {
  lib::sync::MutexLock l(mu_);
  return ids_.insert(id.String()).second;
}

lib::Error MaybeBuildCache(const lib::context::Context& ctx, CachedSnapshotSet& cached, engine1::RepoAccess& repo,
                           const std::vector<engine1::ID>& snapshots, const std::function<void()>& notice) {
  if (snapshots.empty()) return {};
  for (const auto& id : snapshots) {
    // With B in the set, the list A, B, C records A, stops at B and never looks at C; no tree is
    // loaded.
    if (!cached.Add(id)) return {};
  }
  lib::Error e = engine1::treecache::Cache(ctx, repo, snapshots, notice);
  if (lib::errors::Is(e, engine1::repository::ErrCacheUnavailable())) return {};
  return e;
}

lib::Error MaybeBuildCache(const lib::context::Context& ctx, const GlobalOptions&,
                           engine1::repository::Repository& repo, const std::vector<engine1::ID>& snapshots,
                           const std::function<void()>& notice) {
  // Created on the first call and shared by every later one in the process, whichever repository
  // it passes, since entries are keyed by snapshot ID alone.
  static CachedSnapshotSet processSet;
  engine1::RepositoryAccess access(repo);
  return MaybeBuildCache(ctx, processSet, access, snapshots, notice);
}

lib::Result<int64_t> HandleVaultStorageStats(const lib::context::Context& ctx, const GlobalOptions&,
                                             engine1::repository::Repository& repo) {
  return HandleVaultStorageStats(ctx, repo.Backend());
}

lib::Result<int64_t> HandleVaultStorageStats(const lib::context::Context& ctx, engine1::Backend& be) {
  return HandleVaultStorageStats(
      ctx, be,
      [](const std::string& line) {
        // Flushed after each line, because stdout to a pipe is normally buffered and the
        // "Checking" line would otherwise not show until the measuring is over.
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
      },
      *lib::clock::Real());
}

}  // namespace engine1_cmd::config
