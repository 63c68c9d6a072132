#include "engine1/treecache/treecache.h"

#include <atomic>
#include <thread>

#include "engine1/repository/repository.h"
#include "engine1/snapshot.h"
#include "engine1/walk/walk.h"
#include "lib/sync/scope_guard.h"

namespace engine1::treecache {

Error Cache(const Context& ctx, RepoAccess& repo, const std::vector<ID>& snapshots, const std::function<void()>& start) {
  if (snapshots.empty()) return {};
  auto& be = repo.Backend();
  if (!be.MaybeEnableCaching()) return repository::ErrCacheUnavailable();
  lib::sync::ScopeGuard stop([&] { be.StopNewCachedWrites(); });
  if (start) start();

  // Every record is read before any walk starts, so that a bad record leaves no walk
  // behind.
  std::vector<ID> roots;
  for (const auto& id : snapshots) {
    auto sn = LoadSnapshot(ctx, repo, id);
    if (!sn) return lib::errors::Wrap(sn.error(), "Snapshot");
    if (!(*sn)->Tree) return lib::errors::New("Missing tree in snapshot");
    roots.push_back(*(*sn)->Tree);
  }

  auto [cctx, cancel] = lib::context::WithCancel(ctx);
  lib::sync::Channel<walk::TreeJob> jobs(walk::kJobQueue);
  std::atomic<size_t> running{roots.size()};
  std::vector<std::jthread> walks;
  for (const auto& root : roots) {
    walks.emplace_back([&, root] {
      lib::sync::Channel<walk::TreeJob> own(walk::kJobQueue);
      std::jthread forward([&] {
        for (;;) {
          auto got = own.Recv(cctx);
          if (!got || !*got) return;
          if (jobs.Send(cctx, std::move(**got))) return;
        }
      });
      walk::Tree(cctx, repo, root, false, own);
      forward.join();
      if (--running == 0) jobs.Close();
    });
  }
  // The jobs only matter for the trees they loaded on their way; their errors too are
  // dropped.
  for (;;) {
    auto got = jobs.Recv(cctx);
    if (!got || !*got) break;
  }
  cancel();
  walks.clear();
  return ctx.Err();
}

}  // namespace engine1::treecache
