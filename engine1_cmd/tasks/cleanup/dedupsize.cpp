/*
 * Measures how many bytes of pack files each combination of snapshot groups accounts for, and
 * prints the result as JSON. The command opens the repository, takes the exclusive lock, loads the
 * index and the readable snapshots, and hands them to generateDedupSizeStatistics. That function
 * lists the packs with their sizes, walks the packindexes to mark which groups refer to each pack,
 * and adds up the sizes per distinct set of groups. A pack counts once, under its whole set, so
 * the components add up to the size of the packs found.
 */
#include <cstdlib>
#include <map>
#include <set>

#include "engine1/packindex/packindex.h"
#include "engine1/repoaccess.h"
#include "engine1/repository/repository.h"
#include "engine1_cmd/config/repo.h"
#include "engine1_cmd/tasks/backup/backup.h"
#include "engine1_cmd/tasks/cleanup/cleanup.h"
#include "lib/fmt/sprintf.h"
#include "lib/sync/scope_guard.h"
#include "libquarn/storage/common/common.h"

namespace engine1_cmd::tasks::cleanup {

using engine1::ID;
using engine1::SnapshotPtr;
using engine1::repository::Repository;

namespace {

// A Protected Item's newest snapshot among those measured, or its older ones.
struct snapshotCategory {
  bool latest = false;
  std::string category;
  // A group left at its defaults, as for a packindex whose snapshot is not in the list, gives
  // "HISTORIC/" with nothing after it.
  std::string Label() const { return (latest ? "CURRENT/" : "HISTORIC/") + category; }
  // The set in packUsageInfo needs this order, and two older snapshots of one category compare
  // equal, so they leave one entry there.
  auto operator<=>(const snapshotCategory&) const = default;
};

struct packUsageInfo {
  int64_t size = 0;
  std::set<snapshotCategory> usedBy;
  // The labels in byte order, joined by NUL bytes.
  std::string UsedBy() const {
    // The categories sort by the flag first, with HISTORIC before CURRENT; sorting the labels
    // again puts CURRENT first.
    std::set<std::string> labels;
    for (const auto& c : usedBy) labels.insert(c.Label());
    std::string key;
    for (const auto& l : labels) {
      // A label always has its CURRENT/ or HISTORIC/ part, so an empty key can only mean that none
      // has been added yet.
      if (!key.empty()) key.push_back('\0');
      key += l;
    }
    return key;
  }
};

struct recentSnapshot {
  lib::json::Time time;
  ID id;
};

int64_t UnixNow(const Context& ctx) {
  return std::chrono::duration_cast<std::chrono::seconds>(ctx.Clock().Now().time_since_epoch()).count();
}

}  // namespace

// Gives one part more than there are separators and keeps empty parts: "a//b" at '/' gives "a", ""
// and "b", and an empty text gives one empty part.
std::vector<std::string> splitAt(std::string_view text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    // After a separator at the very end, start equals the size of the text; find then gives npos
    // and substr an empty last part.
    size_t at = text.find(sep, start);
    out.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

lib::Result<libquarn::ContentMeasurement> generateDedupSizeStatistics(const Context& ctx, Repository& repo,
                                                                      const config::EngineLock& lock,
                                                                      const std::vector<SnapshotPtr>& snapshots,
                                                                      const std::set<ID>& unreadable) {
  // If others could write meanwhile, packs might come or go between the listing and the packindex
  // walk, and the sums would mix two states.
  if (!lock || !lock->Info.Exclusive) return Fail(lib::errors::New("Expected exclusive lock"));
  libquarn::ContentMeasurement m;
  m.MeasureStarted = UnixNow(ctx);

  std::map<ID, SnapshotPtr> snapshotLookup;
  std::map<std::string, recentSnapshot> mostRecentSnapshots;
  for (const SnapshotPtr& sn : snapshots) {
    const ID id = sn->ID().value_or(ID{});
    snapshotLookup[id] = sn;
    // Keeps the newest snapshot per SourceRef: times 10, 30, 20 leave 30. Only a strictly later
    // time replaces the entry, so on a tie the first in the list stays.
    auto it = mostRecentSnapshots.find(sn->SourceRef);
    if (it == mostRecentSnapshots.end()) {
      mostRecentSnapshots.emplace(sn->SourceRef, recentSnapshot{sn->Time, id});
    } else if (it->second.time.Before(sn->Time)) {
      it->second = recentSnapshot{sn->Time, id};
    }
  }

  std::map<ID, packUsageInfo> packInfos;
  if (Error e = repo.StatList(ctx, engine1::DataFile, [&](const libquarn::storage::common::StatListInfo& fi) -> Error {
        std::string_view name = fi.Name;
        // A name may carry its folder: "ab/abcd" is cut to "abcd". What then does not parse as an
        // ID is passed over.
        if (auto slash = name.rfind('/'); slash != std::string_view::npos) name = name.substr(slash + 1);
        // A pack starts without users; if no packindex names it, it stays so and is summed under
        // the empty key.
        if (auto id = engine1::ParseID(name)) packInfos[*id] = packUsageInfo{fi.Size, {}};
        return {};
      })) {
    return Fail(e);
  }

  std::vector<Error> missingPacksErr;
  engine1::RepositoryAccess access(repo);
  // Snapshots that cannot be read, or whose data is not all indexed, are measured by
  // what is known of them; the cleanup before has said so.
  engine1::packindex::VisitOptions opts;
  opts.keep = unreadable;
  std::set<ID> incomplete;
  opts.incomplete = &incomplete;
  Error e = engine1::packindex::WithAllPackIndexes(
      ctx, [](const std::string& line) { backup::ErrOut(line + "\n"); }, access, snapshots,
      [&](const ID& file, const engine1::packindex::PackIndex& pi) -> Error {
        // A missing list is an error, unlike an empty one: taken as empty, it would leave this
        // snapshot out of the users of its packs.
        if (!pi.ReferencedPacks) return lib::errors::Errorf("<packindex/%s> lists no packs", file.Str());
        snapshotCategory group;
        if (auto sn = snapshotLookup.find(pi.ThisSnapshot); sn != snapshotLookup.end()) {
          group.category = sn->second->SourceRef;
          // The entry exists, because the loop over the snapshots made one for the SourceRef of
          // each of them.
          group.latest = mostRecentSnapshots[group.category].id.Equal(pi.ThisSnapshot);
        }
        for (const std::string& text : *pi.ReferencedPacks) {
          auto pack = engine1::ParseID(text);
          if (!pack) return pack.error();
          if (auto it = packInfos.find(*pack); it != packInfos.end()) {
            it->second.usedBy.insert(group);
          } else if (auto late = repo.Backend().Stat(ctx, engine1::Handle{engine1::DataFile, pack->String()})) {
            // Written a moment ago, and not listed yet.
            packInfos.emplace(*pack, packUsageInfo{late->Size, {group}});
          } else {
            // Gathered instead of returned at once, so that the walk goes on and one run can name
            // several missing packs.
            missingPacksErr.push_back(
                lib::errors::Make<ErrPackidxForSnapshotPointsToMissingPack>(file, pi.ThisSnapshot, *pack));
          }
        }
        return {};
      },
      opts);
  if (e) return Fail(lib::errors::Wrap(e, "packindex"));
  if (!missingPacksErr.empty()) {
    missingPacksErr.push_back(ErrSomethingNonrestorable());
    return Fail(lib::errors::Combine(std::move(missingPacksErr)));
  }

  // With exactly "1" the table of packs is printed and the call fails on purpose, so no JSON
  // follows the table.
  if (const char* full = std::getenv("QUARN_DDS_FULL_PACKINFO"); full && std::string_view(full) == "1") {
    backup::Out("pack\tsize\tusedby\n");
    for (const auto& [id, info] : packInfos) backup::Out(lib::fmt::Sprintf("%s\t%d\t%s\n", id.String(), info.size, info.UsedBy()));
    return Fail(lib::errors::New("Abandoned"));
  }

  // Packs of 100 and 50 bytes used by CURRENT/a alone, and one of 30 bytes used by CURRENT/a and
  // HISTORIC/b, give two sums: 150 and 30.
  std::map<std::string, int64_t> byKey;
  for (const auto& [id, info] : packInfos) byKey[info.UsedBy()] += info.size;
  // Set even when there are no packs, so that an empty vault gives an empty list and not an absent
  // one.
  m.Components.emplace();
  // Undoes the join of UsedBy. The empty key of packs without users becomes a list of one empty
  // string.
  for (const auto& [key, bytes] : byKey) m.Components->push_back({bytes, splitAt(key, '\0')});
  m.MeasureCompleted = UnixNow(ctx);
  return m;
}

Error CmdDedupSize::Execute(const Context& ctx, const std::vector<std::string>&) {
  auto opened = config::OpenRepository(ctx, *global);
  if (!opened) return opened.error();
  std::shared_ptr<Repository> repo = *opened;
  lib::sync::ScopeGuard closeRepo([&] { repo->Close().Ignore(); });
  auto view = config::LockView(*repo);
  if (!view) return view.error();
  auto lock = config::LockRepoExclusive(ctx, *view);
  if (!lock) return lock.error();
  // Guards run in reverse order, so the lock goes while the repository is still open.
  // WithoutCancel lets the unlock go ahead after ctx was cancelled; otherwise the lock could stay
  // behind in the vault.
  lib::sync::ScopeGuard unlock([&] { config::UnlockRepo(lib::context::WithoutCancel(ctx), *lock).Ignore(); });
  config::WhileLocked held(ctx, *lock, repo.get());
  // The parameter hides the outer ctx on purpose: the work has to run under the context that Run
  // hands in.
  return held.Run([&](const Context& ctx) -> Error {

    if (Error e = repo->LoadIndex(ctx)) return e;
    engine1::RepositoryAccess access(*repo);
    // Damaged snapshots do not fail the command. They are missing from the list, so a packindex
    // visited for one of them puts its packs in the group without a category.
    std::vector<engine1::UnreadableSnapshot> damaged;
    auto all = engine1::LoadReadableSnapshots(ctx, access, &damaged);
    if (!all) return all.error();
    std::set<ID> unreadable;
    for (const auto& u : damaged) unreadable.insert(u.id);
    auto measured = generateDedupSizeStatistics(ctx, *repo, *lock, *all, unreadable);
    if (!measured) return measured.error();
    auto text = lib::json::Marshal(*measured);
    if (!text) return text.error();
    backup::Out(*text + "\n");
    return {};
  });
}

}  // namespace engine1_cmd::tasks::cleanup
