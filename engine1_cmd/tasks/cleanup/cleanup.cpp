#include "engine1_cmd/tasks/cleanup/cleanup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "engine1/index/master_index.h"
#include "engine1/lockmanager.h"
#include "engine1/packindex/packindex.h"
#include "engine1/repoaccess.h"
#include "engine1/repository/key.h"
#include "engine1/repository/repository.h"
#include "engine1_cmd/config/repo.h"
#include "engine1_cmd/tasks/backup/backup.h"
#include "lib/encoding/base64/base64.h"
#include "lib/fmt/sprintf.h"
#include "lib/json/reader.h"
#include "lib/lineproto/control.h"
#include "lib/retry/retry.h"
#include "lib/sync/scope_guard.h"
#include "libquarn/storage/common/common.h"
#include "quarnc/sz/sz.h"

namespace engine1_cmd::tasks::cleanup {

namespace control = lib::lineproto::control;

using backup::ErrOut;
using backup::Out;
using engine1::Handle;
using engine1::ID;
using engine1::SnapshotPtr;
using engine1::repository::Repository;
using quarnc::sz::Tr;

namespace {

// Another cleanup's exclusive lock younger than this makes a cleanup step aside.
constexpr auto kConcurrentCleanupWindow = std::chrono::minutes(30);

// No pack written less than this long ago is pruned: longer than any delay with which
// a store is known to list what was written to it.
constexpr int64_t kPackGraceSeconds = 3600;

// Reads standard input up to the end of its first JSON value (an object or array ends
// with its closing bracket; anything else is read to the end of input), so that a
// parent which keeps the stream open is not waited for.
std::string ReadFirstValue(std::FILE* in) {
  std::string text;
  int depth = 0;
  bool started = false, inString = false, escaped = false, bracketed = false;
  for (int c; (c = std::getc(in)) != EOF;) {
    text.push_back(static_cast<char>(c));
    if (!started) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
      started = true;
      bracketed = c == '{' || c == '[';
      if (!bracketed) continue;
    }
    if (!bracketed) continue;
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '{' || c == '[') depth++;
    else if ((c == '}' || c == ']') && --depth == 0) break;
  }
  return text;
}

void Line(const std::string& text) { Out(text + "\n"); }
void ErrLineOut(const std::string& text) { ErrOut(text + "\n"); }

// Removes one file, retried at a fixed pace for at least 5 attempts and 5 seconds. A
// removal that failed may still have happened: once the file is found gone, it is done.
Error RemoveWithRetry(const Context& ctx, engine1::Backend& be, const Handle& h) {
  lib::retry::TimeBoundRetryer policy(5, std::chrono::seconds(5), std::chrono::milliseconds(100));
  bool tried = false;
  return policy.Perform(ctx, lib::retry::AnyErrorIsRetryable([&](const Context& c) -> Error {
    if (tried) {
      auto present = be.Test(c, h);
      if (present && !*present) return {};
    }
    tried = true;
    return be.Remove(c, h);
  }));
}

void RemoveTemporaryFiles(const Context& ctx, engine1::Backend& be) {
  int removed = 0;
  Error e = be.List(ctx, Handle{engine1::TmpFile, ""}, [&](const std::string& name) -> Error {
    if (Error r = be.Remove(ctx, Handle{engine1::TmpFile, name})) return r;
    removed++;
    return {};
  });
  if (e) ErrLineOut(lib::fmt::Sprintf(Tr("Removing old temporary files: %s"), e.Text()));
  if (removed > 0) Line(lib::fmt::Sprintf(Tr("Removed %d old temporary file(s) from the Storage Vault."), removed));
}

// Whether the lock error is another exclusive lock recent enough to be a running cleanup.
bool BusyWithCleanup(const Context& ctx, const config::LockOps<config::EngineLock>& ops, const Error& err) {
  auto other = ops.conflict(err);
  return other && other->exclusive && other->staleness != config::BlockingLock::kExpired &&
         (other->age ? *other->age : ctx.Clock().Now() - other->time) < kConcurrentCleanupWindow;
}

}  // namespace

lib::Result<CmdCleanupConfiguration> DecodeRequest(std::string_view text) {
  CmdCleanupConfiguration req;
  lib::json::Reader r(text);
  if (r.Peek() != lib::json::Kind::kBeginObject && r.Ok()) {
    if (r.Peek() == lib::json::Kind::kEnd) return Fail(lib::errors::New("Malformed request: no request on standard input"));
    return Fail(lib::errors::New("Malformed request: expected a JSON object"));
  }
  lib::json::Read(r, req);
  if (Error e = r.Err()) return Fail(lib::errors::Wrap(e, "Malformed request"));
  return req;
}

std::string ErrPackidxForSnapshotPointsToMissingPack::Text() const {
  return lib::fmt::Sprintf("<packindex/%s> says <snapshot/%s> depends on missing pack <data/%s>", Packindex.Str(),
                           Snapshot.Str(), Pack.Str());
}

Error ErrSomethingNonrestorable() {
  return lib::errors::New(
      Tr("Some backup snapshots are non-restorable! Please contact your support agent for more information."));
}

lib::Result<std::vector<SnapshotPtr>> ApplyDeleteSnapshotFiles(const Context& ctx, const CmdCleanupConfiguration& req,
                                                               Repository& repo, bool requireEvery,
                                                               std::vector<engine1::UnreadableSnapshot>* unreadable,
                                                               std::set<ID>* notListed) {
  engine1::RepositoryAccess access(repo);
  std::vector<engine1::UnreadableSnapshot> damaged;
  auto all = engine1::LoadReadableSnapshots(ctx, access, unreadable ? &damaged : nullptr);
  if (!all) return Fail(all.error());
  std::vector<SnapshotPtr> snaps = std::move(*all);
  // A store may list a file only a while after it was written: a snapshot written a
  // moment ago is asked for by its name, else the cleanup would free what it uses.
  std::set<std::string> listed;
  for (const SnapshotPtr& sn : snaps) listed.insert(sn->ID().value_or(ID{}).String());
  for (const auto& u : damaged) listed.insert(u.id.String());
  for (const std::string& text : req.JustWritten) {
    auto id = engine1::ParseID(text);
    if (!id) return Fail(lib::errors::Errorf("Malformed request: %s is no snapshot ID", text));
    if (listed.contains(id->String())) continue;
    auto there = repo.Backend().Test(ctx, Handle{engine1::SnapshotFile, id->String()});
    if (!there) return Fail(there.error());
    if (!*there) continue;
    listed.insert(id->String());
    Line(lib::fmt::Sprintf(Tr("Snapshot %s is not listed yet: it was read by its name."), id->Str()));
    if (notListed) notListed->insert(*id);
    auto sn = engine1::LoadSnapshot(ctx, access, *id);
    if (sn) {
      snaps.push_back(*sn);
    } else if (unreadable) {
      damaged.push_back(engine1::UnreadableSnapshot{*id, sn.error()});
    } else {
      return Fail(sn.error());
    }
  }
  std::sort(snaps.begin(), snaps.end(), [](const SnapshotPtr& a, const SnapshotPtr& b) { return b->Time.Before(a->Time); });
  const std::set<std::string> wanted(req.DeleteSnapshots.begin(), req.DeleteSnapshots.end());
  // A removal asked for that matches nothing is no success: it fails before anything
  // is removed.
  if (requireEvery) {
    std::set<std::string> present;
    for (const SnapshotPtr& sn : snaps) present.insert(sn->ID().value_or(ID{}).String());
    for (const auto& u : damaged) present.insert(u.id.String());
    for (const std::string& id : req.DeleteSnapshots) {
      if (!present.contains(id)) return Fail(lib::errors::Errorf("Snapshot %s is not in this Storage Vault", id));
    }
  }
  std::vector<SnapshotPtr> kept;
  for (const SnapshotPtr& sn : snaps) {
    const ID id = sn->ID().value_or(ID{});
    if (!wanted.contains(id.String())) {
      kept.push_back(sn);
      continue;
    }
    Line(lib::fmt::Sprintf(Tr("Removing job from %s (%s)..."), engine1::repository::LongTimeText(sn->Time), id.Str()));
    if (Error e = repo.Backend().Remove(ctx, Handle{engine1::SnapshotFile, id.String()})) return Fail(e);
  }
  // A snapshot file that cannot be read is deleted by its ID alone (its time is
  // unknown); the others stay, and what they may use with them.
  for (auto& u : damaged) {
    if (!wanted.contains(u.id.String())) {
      unreadable->push_back(std::move(u));
      continue;
    }
    Line(lib::fmt::Sprintf(Tr("Removing unreadable job (%s)..."), u.id.Str()));
    if (Error e = repo.Backend().Remove(ctx, Handle{engine1::SnapshotFile, u.id.String()})) return Fail(e);
  }
  return kept;
}

Error ValidatePackindex(const Context& ctx, const CmdCleanupConfiguration& req, Repository& repo,
                        const std::vector<SnapshotPtr>& remaining,
                        const std::vector<engine1::UnreadableSnapshot>& unreadable,
                        const std::set<ID>& notListed) {
  PackIsReferenced packs;
  std::set<ID> young, ahead, untimed;
  std::vector<std::pair<ID, int64_t>> listed;
  if (Error e = repo.StatList(ctx, engine1::DataFile, [&](const libquarn::storage::common::StatListInfo& fi) -> Error {
        std::string_view name = fi.Name;
        if (auto slash = name.rfind('/'); slash != std::string_view::npos) name = name.substr(slash + 1);
        auto id = engine1::ParseID(name);
        if (!id) return {};
        packs.emplace(*id, false);
        listed.emplace_back(*id, fi.ModTime);
        return {};
      })) {
    return lib::errors::Wrap(e, "List packs");
  }
  // A pack's age is the store's to tell: its listed time against the store's own now,
  // never this computer's clock, which may be hours off. The store's now is the time
  // it lists for this process's own lock file, written when the lock was taken or last
  // refreshed (minutes at most before now: ages come out a little short, never long);
  // nothing is written for the reading, so a process that ends meanwhile leaves
  // nothing behind. Without that reading, the earlier of this computer's now and the
  // newest listed pack stands in: either clock being ahead then makes packs look
  // younger, never older.
  int64_t now = 0;
  {
    std::set<ID> own;
    for (const auto& l : engine1::ProcessLockManager().Locks()) {
      if (l->LockID()) own.insert(*l->LockID());
    }
    int64_t ownListed = 0;
    if (!own.empty()) {
      repo.Backend()
          .StatList(ctx, Handle{engine1::LockFile, ""},
                    [&](const libquarn::storage::common::StatListInfo& fi) -> Error {
                      auto id = engine1::ParseID(fi.Name);
                      if (id && own.contains(*id)) ownListed = std::max(ownListed, fi.ModTime);
                      return {};
                    })
          .Ignore();
    }
    if (ownListed != 0) {
      now = ownListed;
    } else {
      now = std::chrono::duration_cast<std::chrono::seconds>(ctx.Clock().Now().time_since_epoch()).count();
      int64_t newest = 0;
      for (const auto& [id, time] : listed) newest = std::max(newest, time);
      if (newest != 0) now = std::min(now, newest);
    }
  }
  for (const auto& [id, time] : listed) {
    // A store's clock may run a little ahead of the time it lists; a time further
    // ahead than the grace is wrong somewhere, and the pack stays, said apart. A pack
    // whose time the store does not list may have been written a moment ago: it is
    // kept as a young one.
    if (time == 0) {
      untimed.insert(id);
    } else if (time > now + kPackGraceSeconds) {
      ahead.insert(id);
    } else if (now - time < kPackGraceSeconds) {
      young.insert(id);
    }
  }

  std::set<ID> missing, indexed;
  if (Error e = repo.MasterIndex().Each(ctx, [&](const Context&, const engine1::PackedBlob& pb) -> Error {
        indexed.insert(pb.PackID);
        if (!packs.contains(pb.PackID)) missing.insert(pb.PackID);
        return {};
      })) {
    return e;
  }
  // A pack written a moment ago may be indexed before the listing shows it: it is
  // asked for by its name, and one that is there stays.
  for (auto it = missing.begin(); it != missing.end();) {
    auto there = repo.Backend().Test(ctx, Handle{engine1::DataFile, it->String()});
    if (!there) return lib::errors::Wrap(there.error(), "List packs");
    if (!*there) {
      ++it;
      continue;
    }
    packs.emplace(*it, true);
    it = missing.erase(it);
  }
  if (!missing.empty()) {
    return lib::errors::Errorf(
        "Found %d packs in index but not appearing on disk. Reindex needed! Please contact your support agent for "
        "more information.",
        missing.size());
  }

  // Before anything goes, every remaining snapshot's list must still say where its
  // blobs are indexed: a list naming a pack that is gone or that no index holds (a lost
  // index file, blobs stored again elsewhere since) is made again from the trees.
  engine1::packindex::VisitOptions opts;
  for (const auto& u : unreadable) opts.keep.insert(u.id);
  opts.trusted = [&](const engine1::packindex::PackIndex& pi) {
    for (const std::string& text : *pi.ReferencedPacks) {
      auto pack = engine1::ParseID(text);
      if (!pack || !packs.contains(*pack) || !indexed.contains(*pack)) return false;
    }
    return true;
  };
  std::set<ID> incomplete, blind, keptVisited, notYetListed = notListed;
  std::map<ID, Error> unlisted;
  opts.incomplete = &incomplete;
  opts.blind = &blind;
  opts.unlisted = &unlisted;
  // A snapshot written a moment ago that the listing does not show yet may use packs
  // that this cleanup would free, or that are not listed yet either.
  opts.notYetListed = &notYetListed;

  bool nonrestorable = false;
  engine1::RepositoryAccess access(repo);
  Error e = engine1::packindex::WithAllPackIndexes(
      ctx, Line, access, remaining,
      [&](const ID& file, const engine1::packindex::PackIndex& pi) -> Error {
        // A pack index that lists nothing cannot say which packs its snapshot needs:
        // pruning on it would delete that snapshot's data.
        if (!pi.ReferencedPacks) return lib::errors::Errorf("<packindex/%s> lists no packs", file.Str());
        if (opts.keep.contains(pi.ThisSnapshot)) keptVisited.insert(pi.ThisSnapshot);
        for (const std::string& text : *pi.ReferencedPacks) {
          auto pack = engine1::ParseID(text);
          if (!pack) return pack.error();
          auto it = packs.find(*pack);
          if (it == packs.end()) {
            if (!notYetListed.contains(pi.ThisSnapshot)) {
              ErrLineOut(ErrPackidxForSnapshotPointsToMissingPack(file, pi.ThisSnapshot, *pack).Text());
              nonrestorable = true;
            }
            packs.emplace(*pack, true);
          } else {
            it->second = true;
          }
        }
        return {};
      },
      opts);
  if (e) return lib::errors::Wrap(e, "packindex");
  auto cannotBeRead = [](const ID& id, const Error& why) {
    ErrLineOut(lib::fmt::Sprintf(Tr("Snapshot %s cannot be read: %s. Nothing it may use is pruned; deleting that "
                                    "backup job from the Storage Vault ends this warning."),
                                 id.Str(), why.Text()));
  };
  for (const auto& u : unreadable) {
    cannotBeRead(u.id, u.err);
    if (!keptVisited.contains(u.id)) blind.insert(u.id);
  }
  // A tree that no index holds is data that no index lists; any other cause of trees
  // that cannot be walked (a damaged tree, folders nested too deep) is named as it is,
  // since a reindex would not end it.
  // A snapshot not listed yet whose index is not listed yet either: what it uses
  // cannot be known before the listing shows it, and nothing is pruned until then.
  const auto waitForListing = [&](const ID& id) {
    if (!notListed.contains(id)) return false;
    Line(lib::fmt::Sprintf(Tr("The data of snapshot %s is not all listed yet: no data is pruned before it is."),
                           id.Str()));
    blind.insert(id);
    return true;
  };
  std::erase_if(unlisted, [&](const auto& entry) { return waitForListing(entry.first); });
  std::erase_if(incomplete, waitForListing);
  for (const auto& [id, why] : unlisted) {
    if (lib::errors::As<engine1::index::ErrBlobNotFoundInAnyIndex>(why)) {
      incomplete.insert(id);
    } else {
      cannotBeRead(id, why);
      nonrestorable = true;
    }
  }
  for (const ID& id : incomplete) {
    ErrLineOut(lib::fmt::Sprintf(Tr("Snapshot %s needs data that no index lists: the packs that no index lists are "
                                    "kept. A reindex of the Storage Vault may find that data; deleting that backup "
                                    "job from the Storage Vault ends this warning."),
                                 id.Str()));
    nonrestorable = true;
  }
  if (nonrestorable) ErrLineOut(ErrSomethingNonrestorable().Text());
  // Its data may be in any pack that no index lists.
  if (!incomplete.empty() || !unlisted.empty()) {
    for (auto& [id, referenced] : packs) referenced = referenced || !indexed.contains(id);
  }

  size_t unreferenced = 0;
  for (const auto& [id, referenced] : packs) unreferenced += referenced ? 0 : 1;
  Line(lib::fmt::Sprintf(Tr("Search complete (found %d/%d unreferenced packs)"), unreferenced, packs.size()));
  // A store's listings may lag behind its writes: the snapshot or index that uses a new
  // pack may not be listed yet. A young pack stays, and so do its index entries.
  const auto keep = [&](const std::set<ID>& which) {
    size_t kept = 0;
    for (const ID& id : which) {
      auto it = packs.find(id);
      if (!it->second) kept++;
      it->second = true;
    }
    return kept;
  };
  const size_t kept = keep(young), keptAhead = keep(ahead), keptUntimed = keep(untimed);
  if (kept > 0) {
    Line(lib::fmt::Sprintf(Tr("Kept %d unreferenced pack(s) written less than an hour ago."), kept));
  }
  if (keptAhead > 0) {
    Line(lib::fmt::Sprintf(Tr("Kept %d unreferenced pack(s) that the storage lists as written more than an hour "
                              "from now: the clock of this computer or of the storage is wrong."),
                           keptAhead));
  }
  if (keptUntimed > 0) {
    Line(lib::fmt::Sprintf(Tr("Kept %d unreferenced pack(s) whose time the storage does not list: they may have been "
                              "written less than an hour ago."),
                           keptUntimed));
  }
  if (unreferenced == kept + keptAhead + keptUntimed || !req.ReallyDelete) return {};
  // Of a snapshot that nothing can be learnt of, any pack may hold data.
  if (!blind.empty()) {
    Line(Tr("No data is removed while a backup job's needs cannot be read."));
    return {};
  }
  Line(Tr("Removing unreferenced data..."));
  if (Error pe = RemoveUneededPacksFromRepo(ctx, repo, packs)) return pe;
  Line(Tr("Cleanup complete!"));
  return {};
}

Error RemoveUneededPacksFromRepo(const Context& parent, Repository& repo, const PackIsReferenced& packs) {
  auto [ctx, cancel] = lib::context::WithCancel(parent);
  lib::sync::ScopeGuard stop([&] { cancel(); });

  auto rebuilt = repo.MasterIndex().RebuildIndex(ctx, [&](const ID& pack) {
    auto it = packs.find(pack);
    return it == packs.end() || it->second;
  });
  if (!rebuilt) return rebuilt.error();
  engine1::index::IndexPtr fresh = *rebuilt;
  lib::sync::ScopeGuard closeFresh([&] { fresh->Close().Ignore(); });
  // The superseded list is read before the store is written out: it must be the list
  // that the stored file carries.
  auto superseded = fresh->Supersedes();
  if (!superseded) return superseded.error();
  const std::vector<ID> old = **superseded;
  auto saved = engine1::repository::SaveIndex(ctx, repo, *fresh);
  if (!saved) return saved.error();

  std::set<std::string> stored;
  if (Error e = repo.Backend().List(ctx, Handle{engine1::IndexFile, ""}, [&](const std::string& name) -> Error {
        stored.insert(name);
        return {};
      })) {
    return e;
  }
  for (const ID& id : old) {
    if (!stored.contains(id.String())) continue;
    if (Error e = RemoveWithRetry(ctx, repo.Backend(), Handle{engine1::IndexFile, id.String()})) return e;
  }
  for (const auto& [id, referenced] : packs) {
    if (referenced) continue;
    if (Error e = RemoveWithRetry(ctx, repo.Backend(), Handle{engine1::DataFile, id.String()})) return e;
  }
  return {};
}

Error CmdCleanup::Execute(const Context& ctx, const std::vector<std::string>&) {
  auto req = DecodeRequest(ReadFirstValue(stdin));
  if (!req) return req.error();
  return Run(ctx, *req);
}

Error CmdCleanup::Run(const Context& ctx, const CmdCleanupConfiguration& req) {
  Line(lib::fmt::Sprintf(Tr("Removing %d old backup job(s)..."), req.DeleteSnapshots.size()));
  auto opened = config::OpenRepository(ctx, *global);
  if (!opened) return opened.error();
  std::shared_ptr<Repository> repo = *opened;
  lib::sync::ScopeGuard closeRepo([&] { repo->Close().Ignore(); });

  auto view = config::LockView(*repo);
  if (!view) return view.error();
  const auto ops = config::EngineLockOps(*view);
  // Stepping aside for a running cleanup is right only when there was nothing to do for
  // certain: snapshots the caller wants gone must not stay, nor a conflict the caller
  // wants to hear of pass as success.
  const bool maySkip = req.DeleteSnapshots.empty() && !req.ErrorIfLocked;
  auto got = config::LockRepoExclusive_WithAutoUnlock(ctx, ops, maySkip, kConcurrentCleanupWindow);
  if (!got) {
    // Only another holder makes this a lock that may be passed over: a lock file that
    // cannot be written (a full disk, a refused write) is the storage's failure, and
    // the job fails with its answer.
    if (req.ErrorIfLocked || !ops.conflict(got.error()) ||
        (!req.DeleteSnapshots.empty() && BusyWithCleanup(ctx, ops, got.error()))) {
      return got.error();
    }
    Line(got.error().Text());
    return {};
  }
  if (!*got) return {};
  config::EngineLock lock = **got;
  lib::sync::ScopeGuard unlock([&] { config::UnlockRepo(lib::context::WithoutCancel(ctx), lock).Ignore(); });
  config::WhileLocked held(ctx, lock, repo.get());
  return held.Run([&](const Context& ctx) -> Error {

    if (Error e = repo->LoadIndex(ctx)) return e;
    std::vector<engine1::UnreadableSnapshot> unreadable;
    std::set<ID> notListed;
    auto remaining = ApplyDeleteSnapshotFiles(ctx, req, *repo, true, &unreadable, &notListed);
    if (!remaining) return remaining.error();
    Line(Tr("Searching Storage Vault for excess data no longer referenced by any job..."));
    if (Error e = ValidatePackindex(ctx, req, *repo, *remaining, unreadable, notListed)) return e;
    RemoveTemporaryFiles(ctx, repo->Backend());
    if (auto size = config::HandleVaultStorageStats(ctx, *global, *repo); !size) {
      ErrLineOut(lib::fmt::Sprintf(Tr("Couldn't determine the size of the Storage Vault: %s"), size.error().Text()));
    }
    Line(Tr("Analyzing vault content..."));
    std::set<ID> kept;
    for (const auto& u : unreadable) kept.insert(u.id);
    // The vault is measured by what its listing shows.
    std::vector<SnapshotPtr> listed;
    for (const SnapshotPtr& sn : *remaining) {
      if (!notListed.contains(sn->ID().value_or(ID{}))) listed.push_back(sn);
    }
    auto measured = generateDedupSizeStatistics(ctx, *repo, lock, listed, kept);
    if (!measured) return lib::errors::Wrap(measured.error(), Tr("Couldn't analyze vault content"));
    auto text = lib::json::Marshal(*measured);
    if (!text) return text.error();
    Line(control::Text(control::kVaultStats, lib::encoding::base64::EncodeToString(*text)));
    Line(Tr("Completed analyzing vault content."));
    return {};
  });
}

}  // namespace engine1_cmd::tasks::cleanup
