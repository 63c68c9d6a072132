#include "engine1/walk/walk.h"

#include <cstdio>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine1/multiloader/multiloader.h"
#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"
#include "quarnc/sz/sz.h"

namespace engine1::walk {

namespace {

std::mutex trMu;
std::function<std::string(std::string_view)>& Translator() {
  static std::function<std::string(std::string_view)> tr;
  return tr;
}
std::string Tr(std::string_view s) {
  std::lock_guard l(trMu);
  return Translator() ? Translator()(s) : quarnc::sz::Tr(s);
}

using LoadResult = Result<TreePtr>;

constexpr size_t kRequestQueue = 8192;
struct LoadRequest {
  ID id;
  std::shared_ptr<lib::sync::Channel<LoadResult>> result;
};

// Trees loaded ahead of the walk: when a loader has a tree, it asks at once for the
// trees of its folders, so that the walk, which goes depth first and waits for each
// subtree in turn, mostly finds them loaded. Bounded in number; a request that does
// not fit is simply made later by the walk itself.
class LoadAhead {
 public:
  explicit LoadAhead(lib::sync::Channel<LoadRequest>& req) : req_(req) {}

  void Children(const engine1::Tree& t) {
    if (!t.Nodes) return;
    for (const auto& n : *t.Nodes) {
      if (!n || n->Type != "dir" || !n->Subtree) continue;
      std::lock_guard l(mu_);
      if (ahead_.size() >= kMaxAhead || ahead_.contains(*n->Subtree)) continue;
      auto slot = std::make_shared<lib::sync::Channel<LoadResult>>(1);
      if (!req_.TrySend(LoadRequest{*n->Subtree, slot})) return;
      ahead_.emplace(*n->Subtree, std::move(slot));
    }
  }
  // The slot of a load asked for ahead, taken out; null when there is none.
  std::shared_ptr<lib::sync::Channel<LoadResult>> Take(const ID& id) {
    std::lock_guard l(mu_);
    auto it = ahead_.find(id);
    if (it == ahead_.end()) return nullptr;
    auto slot = std::move(it->second);
    ahead_.erase(it);
    return slot;
  }

 private:
  static constexpr size_t kMaxAhead = 4096;

  lib::sync::Channel<LoadRequest>& req_;
  std::mutex mu_;
  std::unordered_map<ID, std::shared_ptr<lib::sync::Channel<LoadResult>>> ahead_;
};

class treeWalker {
 public:
  treeWalker(lib::sync::Channel<LoadRequest>& req, LoadAhead& ahead, lib::sync::Channel<TreeJob>& out)
      : req_(req), ahead_(ahead), out_(out) {}

  // The jobs still held back; false when they could not be sent.
  bool Flush(const Context& ctx) { return !out_.Flush(ctx); }

  // False when the walk was cancelled.
  bool Walk(const Context& ctx, const std::string& path, const ID& id) {
    auto slot = Request(ctx, id);
    if (!slot) return false;
    auto tree = Await(ctx, **slot);
    if (!tree) return false;
    if (!*tree) return Send(ctx, TreeJob{path, tree->error(), nullptr, nullptr});
    if (!WalkEntries(ctx, path, **tree)) return false;
    return Send(ctx, TreeJob{path, {}, nullptr, **tree});
  }

 private:
  std::optional<std::shared_ptr<lib::sync::Channel<LoadResult>>> Request(const Context& ctx, const ID& id) {
    if (auto early = ahead_.Take(id)) return early;
    auto slot = std::make_shared<lib::sync::Channel<LoadResult>>(1);
    if (req_.Send(ctx, LoadRequest{id, slot})) return std::nullopt;
    return slot;
  }
  // The load's result; nullopt when cancelled.
  std::optional<LoadResult> Await(const Context& ctx, lib::sync::Channel<LoadResult>& slot) {
    // Jobs are held back only while the walk runs on; never while it waits.
    if (out_.FlushBeforeWaitingOn(ctx, slot)) return std::nullopt;
    auto got = slot.Recv(ctx);
    if (!got || !*got) return std::nullopt;
    return std::move(**got);
  }
  bool Send(const Context& ctx, TreeJob job) { return !out_.Send(ctx, std::move(job)); }

  bool WalkEntries(const Context& ctx, const std::string& path, const TreePtr& tree) {
    if (!tree->Nodes) return true;
    const auto& nodes = *tree->Nodes;
    // Every subtree is handed to a loader before the first job of these entries.
    std::vector<std::shared_ptr<lib::sync::Channel<LoadResult>>> slots(nodes.size());
    for (size_t i = 0; i < nodes.size(); i++) {
      const auto& n = nodes[i];
      if (!n || n->Type != "dir" || !n->Subtree) continue;
      auto slot = Request(ctx, *n->Subtree);
      if (!slot) return false;
      slots[i] = *slot;
    }
    for (size_t i = 0; i < nodes.size(); i++) {
      const auto& n = nodes[i];
      if (!n) continue;  // never written by this system
      std::string p = lib::fs::Join(path, n->Name);
      if (n->Type != "dir") {
        if (!Send(ctx, TreeJob{p, {}, n, nullptr})) return false;
        continue;
      }
      if (!slots[i]) {
        if (!Send(ctx, TreeJob{p, lib::errors::Errorf("directory %q has no subtree", n->Name), n, nullptr})) {
          return false;
        }
        continue;
      }
      auto sub = Await(ctx, *slots[i]);
      if (!sub) return false;
      if (!*sub) {
        std::string msg = lib::fmt::Sprintf(Tr("Couldn't load <%s/%s> for subdirectory '%s': %s"), "tree",
                                            n->Subtree->Str(), n->Name, sub->error().Text());
        std::fprintf(stderr, "%s\n", msg.c_str());
        if (!Send(ctx, TreeJob{p, sub->error(), n, nullptr})) return false;
        continue;
      }
      if (!WalkEntries(ctx, p, **sub)) return false;
      if (!Send(ctx, TreeJob{p, {}, n, **sub})) return false;
    }
    return true;
  }

  lib::sync::Channel<LoadRequest>& req_;
  LoadAhead& ahead_;
  lib::sync::Batcher<TreeJob> out_;
};

}  // namespace

void SetMessageTranslator(std::function<std::string(std::string_view)> tr) {
  std::lock_guard l(trMu);
  Translator() = std::move(tr);
}

void Tree(const Context& ctx, RepoAccess& repo, const ID& root, bool, lib::sync::Channel<TreeJob>& jobs) {
  auto [cctx, cancel] = lib::context::WithCancel(ctx);
  // Room for the loads asked for ahead besides the walk's own.
  lib::sync::Channel<LoadRequest> requests(kRequestQueue);
  LoadAhead ahead(requests);
  {
    multiloader::MultiLoader loader(cctx, repo);
    std::vector<std::jthread> loaders;
    for (int i = 0; i < kTreeLoaders; i++) {
      loaders.emplace_back([&, c = cctx] {
        for (;;) {
          auto got = requests.Recv(c);
          if (!got || !*got) return;
          auto t = loader.LoadTree(c, (*got)->id);
          if (t && *t) ahead.Children(**t);
          if ((*got)->result->Send(c, std::move(t))) return;
        }
      });
    }
    treeWalker w(requests, ahead, jobs);
    if (w.Walk(cctx, "", root)) w.Flush(cctx);
    jobs.Close();
    requests.Close();
    cancel();
    loaders.clear();
  }
}

}  // namespace engine1::walk
