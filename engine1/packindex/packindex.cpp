#include "engine1/packindex/packindex.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine1/walk/walk.h"
#include "lib/fmt/sprintf.h"
#include "lib/sync/channel.h"
#include "lib/sync/thread_safety.h"

namespace engine1::packindex {

Result<std::string> Encode(const PackIndex& pi) { return lib::json::Marshal(pi); }

Result<PackIndex> Decode(std::string_view text) {
  PackIndex pi;
  if (Error e = lib::json::Unmarshal(text, pi)) return lib::Fail(e);
  return pi;
}

Result<ID> PackIndex::Save(const Context& ctx, RepoAccess& repo) const {
  auto text = Encode(*this);
  if (!text) return lib::Fail(lib::errors::Wrap(text.error(), "json.Marshal"));
  return repo.SaveUnpacked(ctx, PackIndexFile,
                           std::span(reinterpret_cast<const uint8_t*>(text->data()), text->size()));
}

PackIndex CreateFromJob(const ID& snapshot, const std::vector<ID>& newPacks, const std::set<ID>& existingPacks) {
  PackIndex pi;
  pi.ThisSnapshot = snapshot;
  pi.ReferencedPacks.emplace();
  for (const auto& p : newPacks) pi.ReferencedPacks->insert(p.String());
  for (const auto& p : existingPacks) pi.ReferencedPacks->insert(p.String());
  return pi;
}

namespace {
constexpr size_t kBatchQueue = 16;
constexpr size_t kBatch = 256;
}  // namespace

Result<PackIndex> GeneratePackIndexForSnapshot(const Context& ctx, RepoAccess& repo, const Snapshot& sn,
                                               uint64_t* missingOut) {
  if (!sn.Tree) return lib::Fail(lib::errors::New("Missing tree in snapshot"));
  auto [dctx, cancel] = lib::context::WithCancel(ctx);
  // Handles travel in batches through buffered queues: one hand-over per blob would
  // cost more than the lookup it carries.
  lib::sync::Channel<walk::TreeJob> nodes(walk::kJobQueue);
  lib::sync::Channel<std::vector<BlobHandle>> lookups(kBatchQueue);
  Error walkErr;
  std::atomic<uint64_t> missing{0};
  lib::sync::Mutex resultMu;
  std::set<std::string> result;
  const ID root = *sn.Tree;
  {
    std::vector<std::jthread> workers;
    for (int i = 0; i < 4; i++) {
      workers.emplace_back([&] {
        std::set<std::string> own;
        for (;;) {
          auto got = lookups.Recv(dctx);
          if (!got || !*got) break;
          for (const BlobHandle& h : **got) {
            auto pb = repo.IndexLookupAny(h.ID, h.Type);
            if (!pb) {
              std::fprintf(stderr, "A referenced data chunk was not found!\nMissing content: \"%s\"\n",
                           h.ID.String().c_str());
              missing++;
              continue;
            }
            own.insert(pb->PackID.String());
          }
        }
        lib::sync::MutexLock l(resultMu);
        result.merge(own);
      });
    }
    {
      std::jthread walker([&] {
        // A folder the walk cannot go into ends this pack index with its error, which
        // the caller reports once; the walk's own line would say it twice.
        walk::Tree(dctx, repo, root, false, nodes, walk::kWindowNodes, false);
      });
      std::jthread reader([&] {
        std::vector<BlobHandle> batch;
        auto flush = [&]() -> bool {
          if (batch.empty()) return true;
          bool ok = !lookups.Send(dctx, std::move(batch));
          batch = {};
          batch.reserve(kBatch);
          return ok;
        };
        auto add = [&](BlobHandle h) -> bool {
          batch.push_back(std::move(h));
          return batch.size() < kBatch || flush();
        };
        batch.reserve(kBatch);
        for (;;) {
          auto got = nodes.Recv(dctx);
          if (!got) return;
          if (!*got) break;
          const walk::TreeJob& job = **got;
          if (job.Error) {
            walkErr = job.Error;
            cancel();
            continue;
          }
          if (!job.Node) continue;
          if (job.Node->Subtree && !add(BlobHandle{*job.Node->Subtree, TreeBlob})) return;
          if (job.Node->Content) {
            for (const auto& id : *job.Node->Content) {
              if (!add(BlobHandle{id, DataBlob})) return;
            }
          }
        }
        // The walk has ended: the root tree goes with the last batch.
        if (!dctx.Done() && add(BlobHandle{root, TreeBlob})) (void)flush();
      });
    }
    lookups.Close();
  }
  cancel();
  if (walkErr) return lib::Fail(walkErr);
  if (Error e = ctx.Err()) return lib::Fail(e);
  if (missingOut) *missingOut = missing.load();
  if (missing > 0 && !missingOut) {
    return lib::Fail(lib::errors::Errorf("%d referenced data chunks of snapshot %s are missing from the index",
                                         missing.load(), sn.ID() ? sn.ID()->Str() : std::string("[nil]")));
  }
  PackIndex pi;
  pi.ThisSnapshot = sn.ID() ? *sn.ID() : ID{};
  pi.ReferencedPacks = std::move(result);
  return pi;
}

Error WithAllPackIndexes(const Context& ctx, const std::function<void(const std::string&)>& log, RepoAccess& repo,
                         const std::vector<SnapshotPtr>& snapshots, const WithPackindexFunc& fn,
                         const VisitOptions& opts) {
  std::map<ID, SnapshotPtr> byID;
  for (const auto& s : snapshots) {
    if (s && s->ID()) byID[*s->ID()] = s;
  }
  auto say = [&](const std::string& line) {
    if (log) log(line);
  };
  // Read first, acted on after the listing: new files are not stored into a folder
  // while it is being listed.
  struct Stored {
    ID file;
    PackIndex pi;
  };
  std::map<ID, std::vector<Stored>> bySnapshot;
  std::vector<ID> unreadable;
  std::vector<std::pair<ID, ID>> orphaned;  // file, snapshot
  std::map<ID, PackIndex> orphanLists;
  Error err = repo.List(ctx, PackIndexFile, [&](const ID& file) -> Error {
    auto plain = repo.LoadAndDecrypt(ctx, PackIndexFile, file);
    Result<PackIndex> pi = plain ? Decode(std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()))
                                 : lib::Fail(plain.error());
    if (!pi) {
      // A pack index is derived data: one that cannot be read is made again from its
      // snapshot's trees, as a missing one is. Only a store that may answer otherwise
      // later (or a cancelled run) fails the visit.
      if (ctx.Err() || (!plain && !IsDamaged(plain.error()))) return pi.error();
      say(lib::fmt::Sprintf("Pack index <packindex/%s> cannot be read and is made again: %s", file.Str(),
                            pi.error().Text()));
      unreadable.push_back(file);
      return {};
    }
    if (byID.contains(pi->ThisSnapshot) || opts.keep.contains(pi->ThisSnapshot)) {
      bySnapshot[pi->ThisSnapshot].push_back(Stored{file, std::move(*pi)});
    } else {
      orphaned.emplace_back(file, pi->ThisSnapshot);
      orphanLists.emplace(file, std::move(*pi));
    }
    return {};
  });
  if (err) return err;
  std::vector<ID> notYetListed;
  // A pack index whose snapshot was not among those given is removed once that
  // snapshot's file is gone; a snapshot file that the listing did not show yet is asked
  // for by its name, and its pack index stays.
  for (const auto& [file, snapshot] : orphaned) {
    auto there = repo.Backend().Test(ctx, Handle{SnapshotFile, snapshot.String()});
    if (!there) return there.error();
    if (*there) {
      // Said by the visit that acts on it; another keeps the list without a word.
      if (opts.notYetListed) {
        say(lib::fmt::Sprintf("Snapshot %s is not listed yet: what its pack index names is kept.", snapshot.Str()));
        opts.notYetListed->insert(snapshot);
      }
      notYetListed.push_back(file);
      continue;
    }
    if (Error e = repo.Backend().Remove(ctx, Handle{PackIndexFile, file.String()})) return e;
  }
  for (const ID& id : opts.keep) {
    for (const Stored& s : bySnapshot[id]) {
      if (Error e = fn(s.file, s.pi)) return e;
    }
  }
  if (opts.notYetListed) {
    for (const ID& file : notYetListed) {
      if (Error e = fn(file, orphanLists.at(file))) return e;
    }
  }
  for (const auto& [id, sn] : byID) {
    std::vector<Stored>& stored = bySnapshot[id];
    bool trusted = !stored.empty();
    for (const Stored& s : stored) {
      if (opts.trusted && s.pi.ReferencedPacks && !opts.trusted(s.pi)) trusted = false;
    }
    if (trusted) {
      for (const Stored& s : stored) {
        if (Error e = fn(s.file, s.pi)) return e;
      }
      continue;
    }
    say(lib::fmt::Sprintf("Optimising snapshot '%s', please wait...", id.Str()));
    uint64_t missing = 0;
    auto pi = GeneratePackIndexForSnapshot(ctx, repo, *sn, &missing);
    if (!pi && ctx.Err()) return pi.error();
    if (!pi && !opts.incomplete) return pi.error();
    if (!pi) {
      // Trees that cannot be read: the stored lists are all that is known of what the
      // snapshot uses; without one, nothing is.
      say(lib::fmt::Sprintf("The files of snapshot %s cannot all be listed: %s", id.Str(), pi.error().Text()));
      if (opts.unlisted) opts.unlisted->emplace(id, pi.error());
      else opts.incomplete->insert(id);
      if (stored.empty() && opts.blind) opts.blind->insert(id);
      for (const Stored& s : stored) {
        if (Error e = fn(s.file, s.pi)) return e;
      }
      continue;
    }
    if (missing > 0) {
      // What the trees need is not all indexed: the stored lists stay, nothing new is
      // stored, and the caller learns which snapshot it is.
      if (opts.incomplete) opts.incomplete->insert(id);
      for (const Stored& s : stored) {
        if (Error e = fn(s.file, s.pi)) return e;
      }
      if (Error e = fn(ID{}, *pi)) return e;
      continue;
    }
    auto file = pi->Save(ctx, repo);
    if (!file) return file.error();
    // The new list replaces the stored ones, which no longer said what the snapshot
    // needs; they go only once it is stored.
    for (const Stored& s : stored) {
      if (Error e = repo.Backend().Remove(ctx, Handle{PackIndexFile, s.file.String()})) return e;
    }
    if (Error e = fn(*file, *pi)) return e;
  }
  for (const ID& file : unreadable) {
    if (Error e = repo.Backend().Remove(ctx, Handle{PackIndexFile, file.String()})) return e;
  }
  return {};
}

Error RemovePackIndexesNaming(const Context& ctx, RepoAccess& repo, const std::set<ID>& packs) {
  std::vector<ID> stale;
  Error err = repo.List(ctx, PackIndexFile, [&](const ID& file) -> Error {
    auto plain = repo.LoadAndDecrypt(ctx, PackIndexFile, file);
    if (!plain) {
      if (ctx.Err()) return ctx.Err();
      stale.push_back(file);
      return {};
    }
    auto pi = Decode(std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()));
    if (!pi || !pi->ReferencedPacks) {
      stale.push_back(file);
      return {};
    }
    for (const ID& pack : packs) {
      if (pi->ReferencedPacks->contains(pack.String())) {
        stale.push_back(file);
        break;
      }
    }
    return {};
  });
  if (err) return err;
  for (const ID& file : stale) {
    if (Error e = repo.Backend().Remove(ctx, Handle{PackIndexFile, file.String()})) return e;
  }
  return {};
}

}  // namespace engine1::packindex

void lib::json::Codec<engine1::packindex::PackIndex>::Write(lib::json::Writer& w,
                                                           const engine1::packindex::PackIndex& p) {
  w.BeginObject();
  w.Key("t");
  lib::json::Write(w, p.ThisSnapshot);
  w.Key("rp");
  if (!p.ReferencedPacks) {
    w.Null();
  } else {
    w.BeginObject();
    for (const auto& id : *p.ReferencedPacks) {
      w.Key(id);
      w.BeginObject();
      w.EndObject();
    }
    w.EndObject();
  }
  w.EndObject();
}

void lib::json::Codec<engine1::packindex::PackIndex>::Read(lib::json::Reader& r, engine1::packindex::PackIndex& p) {
  lib::json::ReadRecordMembers(r, p, [&](const std::string& key) {
    if (key != "rp") {
      r.Skip();
      return;
    }
    std::set<std::string> packs;
    r.Delim('{');
    while (r.Ok() && !r.IsDelim('}')) {
      // Kept as texts: one key written elsewhere in another form must not make the
      // whole record unreadable.
      std::string id(r.Key());
      if (!r.Ok()) return;
      if (r.IsNull()) {
        r.Null();
      } else {
        if (!r.IsDelim('{')) {
          r.Fail("expected {");
          return;
        }
        r.Skip();
      }
      packs.insert(std::move(id));
    }
    r.Delim('}');
    if (r.Ok()) p.ReferencedPacks = std::move(packs);
  });
}
