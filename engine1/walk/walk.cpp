#include "engine1/walk/walk.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <cstdio>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine1/multiloader/multiloader.h"
#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"
#include "lib/sync/thread_safety.h"
#include "quarnc/sz/sz.h"

namespace engine1::walk {

namespace {

lib::sync::Mutex trMu;
std::function<std::string(std::string_view)>& Translator() {
  static std::function<std::string(std::string_view)> tr;
  return tr;
}
std::string Tr(std::string_view s) {
  lib::sync::MutexLock l(trMu);
  return Translator() ? Translator()(s) : quarnc::sz::Tr(s);
}

using LoadResult = Result<TreePtr>;

constexpr size_t kRequestQueue = 8192;
// How much of a path too long to walk names it.
constexpr size_t kShownPathBytes = 1024;

// What a tree costs the window: its nodes, and one for the tree itself so that empty
// folders count too.
size_t Cost(const engine1::Tree& t) { return (t.Nodes ? t.Nodes->size() : 0) + 1; }

// The trees asked for ahead of the walk and not yet reached by it, bounded by their
// nodes: a decoded tree waits in memory until the depth-first walk comes to it, so a
// bound by count alone would hold a whole wide snapshot (folders of a thousand files)
// at once. A load still on the way counts as what its folder's node says it holds when
// the node says so (a folder without subfolders holds at most its recursive files),
// else as the largest tree loaded so far; and no more loads are on the way than there
// are loaders, which bounds what a folder of unknown size can add. Counted at the
// average of the trees seen, the loads asked for before any folder had arrived were
// counted at the size of the root: with a root of 400 folders of 1,000 files, three to
// four times the window was loaded at once in some runs and not in others. The walk's
// own loads of the tree it needs next are never refused.
class Window {
 public:
  explicit Window(size_t nodes) : limit_(nodes), alone_(nodes * kAloneTimes) {}

  // What a load asked for ahead is counted as: its admission's guess at first, then
  // what its decoding has taken. Closed once the load has ended.
  // Changed with the window's mu_ held, which the analysis cannot name from here.
  struct Charge {
    size_t counted = 0;
    bool alone = false;  // admitted with nothing else held or on the way
    bool open = true;
  };

  // What a load of the folder's tree is counted as while on the way; 0 when unknown.
  static size_t Expected(const Node& folder) {
    if (!folder.DirRecursiveCountKnown || folder.DirRecursiveDirectories != 0) return 0;
    return static_cast<size_t>(std::min<uint64_t>(folder.DirRecursiveFiles, SIZE_MAX / 4)) + 1;
  }

  // Whether one more tree, expected to cost expected (0 unknown), may be asked for
  // ahead; it then counts as on the way, at the cost charged (a charge of 0 when
  // refused). The only load ahead may be a wider tree than the others (alone), so that
  // the walk still has the next wide folder loading while it walks one; a tree known to
  // be wider still is left to the walk.
  Charge TryAdmit(size_t expected) {
    lib::sync::MutexLock l(mu_);
    const bool alone = !held_ && !ways_;
    const size_t most = alone ? alone_ : limit_;
    if (expected > most) return {};
    size_t cost = expected ? expected : std::clamp<size_t>(largest_, 1, most);
    if (ways_ >= size_t{kTreeLoaders}) return {};
    if (!alone && held_ + onTheWay_ + cost > limit_) return {};
    ways_++;
    onTheWay_ += cost;
    return {cost, alone};
  }
  // The entries that a load asked for ahead may hold, asked for as its decoding holds
  // held of them (DecodeTreeStream's allowance): what it is counted as so far, or more
  // while the window has room. A decoding never takes the window past its bound (or a
  // lone one past its own), so the loads ahead hold no more than that, however wide
  // their trees turn out to be (up to the entry bound each, and a loader for each):
  // one that does not fit is given up and its tree left to the walk's own load.
  size_t Allow(Charge& c, size_t held) {
    lib::sync::MutexLock l(mu_);
    if (!c.open) return 0;
    if (held + 1 < c.counted) return c.counted - 1;
    const size_t want = (held + 1 + kGrowth) / kGrowth * kGrowth;  // with the tree's own 1
    if (held_ + onTheWay_ - c.counted + want > (c.alone ? alone_ : limit_)) {
      largest_ = std::max(largest_, want);
      return 0;
    }
    onTheWay_ += want - c.counted;
    c.counted = want;
    return want - 1;
  }
  // A load ended; counted is what it was counted as on the way (null when it was the
  // walk's own). cost is absent when it failed.
  void Loaded(Charge* c, std::optional<size_t> cost) {
    lib::sync::MutexLock l(mu_);
    if (cost) largest_ = std::max(largest_, *cost);
    if (!c) return;
    c->open = false;
    ways_--;
    onTheWay_ -= std::min(onTheWay_, c->counted);
    if (cost) held_ += *cost;
  }
  // The walk took a tree asked for ahead.
  void Reached(size_t cost) {
    lib::sync::MutexLock l(mu_);
    held_ -= std::min(held_, cost);
  }
  // Nothing is held or on the way: a load admitted now is alone.
  bool Idle() {
    lib::sync::MutexLock l(mu_);
    return !held_ && !ways_;
  }

 private:
  // A decoding asks for room in steps of this many entries.
  static constexpr size_t kGrowth = 256;
  // The bound of a lone load ahead, in windows: about 150 MB of decoded entries beside
  // the window's 15 MB, for folders of up to 262,144 entries; a folder at the entry bound
  // (2,000,000) is given up past it and loaded by the walk.
  static constexpr size_t kAloneTimes = 8;
  const size_t limit_, alone_;
  lib::sync::Mutex mu_;
  size_t held_ GUARDED_BY(mu_) = 0;
  size_t onTheWay_ GUARDED_BY(mu_) = 0;
  size_t ways_ GUARDED_BY(mu_) = 0;
  size_t largest_ GUARDED_BY(mu_) = 0;
};

struct LoadRequest {
  ID id;
  std::shared_ptr<lib::sync::Channel<LoadResult>> result;
  std::shared_ptr<Window::Charge> ahead;  // what it is counted as in the window; null for the walk's own
};

struct Slot {
  std::shared_ptr<lib::sync::Channel<LoadResult>> result;
  bool ahead = false;
};

// Trees loaded ahead of the walk: when a loader has a tree, it asks at once for the
// trees of its folders, so that the walk, which goes depth first and waits for each
// subtree in turn, mostly finds them loaded. Bounded by the window; a request that
// does not fit is made later by the walk itself.
class LoadAhead {
 public:
  LoadAhead(lib::sync::Channel<LoadRequest>& req, Window& window) : req_(req), window_(window) {}

  void Children(const engine1::Tree& t) {
    if (!t.Nodes) return;
    for (const auto& n : *t.Nodes) {
      if (!n || n->Type != "dir" || !n->Subtree) continue;
      lib::sync::MutexLock l(mu_);
      if (ahead_.contains(*n->Subtree)) continue;
      auto slot = Ask(*n);
      if (!slot) return;
      ahead_.emplace(*n->Subtree, std::move(slot));
    }
  }
  // A load of id asked for ahead within the window; null when the window or the
  // queue of requests is full.
  std::shared_ptr<lib::sync::Channel<LoadResult>> Ask(const Node& folder) {
    auto charge = std::make_shared<Window::Charge>(window_.TryAdmit(Window::Expected(folder)));
    if (!charge->counted) return nullptr;
    auto slot = std::make_shared<lib::sync::Channel<LoadResult>>(1);
    if (!req_.TrySend(LoadRequest{*folder.Subtree, slot, charge})) {
      window_.Loaded(charge.get(), std::nullopt);
      return nullptr;
    }
    return slot;
  }
  // The slot of a load asked for ahead, taken out; null when there is none.
  std::shared_ptr<lib::sync::Channel<LoadResult>> Take(const ID& id) {
    lib::sync::MutexLock l(mu_);
    auto it = ahead_.find(id);
    if (it == ahead_.end()) return nullptr;
    auto slot = std::move(it->second);
    ahead_.erase(it);
    return slot;
  }

 private:
  lib::sync::Channel<LoadRequest>& req_;
  Window& window_;
  lib::sync::Mutex mu_;
  std::unordered_map<ID, std::shared_ptr<lib::sync::Channel<LoadResult>>> ahead_ GUARDED_BY(mu_);
};

class treeWalker {
 public:
  treeWalker(lib::sync::Channel<LoadRequest>& req, LoadAhead& ahead, Window& window,
             lib::sync::Channel<TreeJob>& out)
      : req_(req), ahead_(ahead), window_(window), out_(out) {}
  // Whether the folders it cannot go into are also written to the standard error.
  bool warn_ = true;

  // The jobs still held back; false when they could not be sent.
  bool Flush(const Context& ctx) { return !out_.Flush(ctx); }

  // False when the walk was cancelled.
  bool Walk(const Context& ctx, const std::string& path, const ID& id) {
    auto slot = Request(ctx, id);
    if (!slot) return false;
    auto tree = Await(ctx, *slot, id);
    if (!tree) return false;
    if (!*tree) return Send(ctx, TreeJob{path, tree->error(), nullptr, nullptr});
    std::string raw = path;
    if (!WalkEntries(ctx, raw, **tree, 1)) return false;
    return Send(ctx, TreeJob{path, {}, nullptr, **tree});
  }

 private:
  // The load of a tree the walk needs now: the one asked for ahead, or a new one.
  std::optional<Slot> Request(const Context& ctx, const ID& id) {
    if (auto early = ahead_.Take(id)) return Slot{std::move(early), true};
    auto slot = std::make_shared<lib::sync::Channel<LoadResult>>(1);
    if (req_.Send(ctx, LoadRequest{id, slot, nullptr})) return std::nullopt;
    return Slot{std::move(slot), false};
  }
  // The load's result; nullopt when cancelled. A tree that turned out too wide to be
  // held ahead of the walk is loaded now, as the walk's own.
  std::optional<LoadResult> Await(const Context& ctx, const Slot& slot, const ID& id) {
    // Jobs are held back only while the walk runs on; never while it waits.
    if (out_.FlushBeforeWaitingOn(ctx, *slot.result)) return std::nullopt;
    auto got = slot.result->Recv(ctx);
    if (!got || !*got) return std::nullopt;
    if (slot.ahead && **got) window_.Reached(Cost(****got));
    if (slot.ahead && !**got && (**got).error() == ErrBeyondAllowance()) {
      auto own = std::make_shared<lib::sync::Channel<LoadResult>>(1);
      if (req_.Send(ctx, LoadRequest{id, own, nullptr})) return std::nullopt;
      return Await(ctx, Slot{std::move(own), false}, id);
    }
    return std::move(**got);
  }
  bool Send(const Context& ctx, TreeJob job) { return !out_.Send(ctx, std::move(job)); }

  // The path of an entry from the names that lead to it, as joining them one by one
  // would give it: cleaning the joined names once is cleaning them level by level.
  static std::string PathOf(const std::string& raw) { return raw.empty() ? std::string() : lib::fs::Clean(raw); }

  // The entries of tree, which lie at level depth. raw holds the names that lead to it
  // joined by "/", uncleaned; it is the one path buffer of the walk, extended for each
  // entry and cut back after it, so that a deep walk holds each name once.
  bool WalkEntries(const Context& ctx, std::string& raw, const TreePtr& tree, size_t depth) {
    if (!tree->Nodes) return true;
    const auto& nodes = *tree->Nodes;
    // The folders here are not gone into when their entries would lie too deep.
    const bool deepest = depth > kMaxDepth;
    auto isDir = [&](size_t i) { return !deepest && nodes[i] && nodes[i]->Type == "dir" && nodes[i]->Subtree; };
    // The subtrees of these entries asked for so far; the rest are asked for as the
    // window makes room, in the order the walk comes to them.
    std::vector<Slot> slots(nodes.size());
    size_t next = 0;
    auto askAhead = [&](size_t from) {
      for (next = std::max(next, from); next < nodes.size(); next++) {
        if (!isDir(next)) continue;
        if (auto early = ahead_.Take(*nodes[next]->Subtree)) {
          slots[next] = Slot{std::move(early), true};
        } else if (auto asked = ahead_.Ask(*nodes[next])) {
          slots[next] = Slot{std::move(asked), true};
        } else {
          return;
        }
      }
    };
    // A folder ahead whose load was given up (it did not fit beside the others) is asked
    // for again once the window may take it: the first such one after from, so that the
    // walk has the next wide folder loading while it walks this one. A few slots are
    // looked at, the first still loading ending the look.
    auto askAgain = [&](size_t from) {
      for (size_t j = from, seen = 0; j < next && seen < size_t{kTreeLoaders}; j++) {
        if (!slots[j].result || !slots[j].ahead) continue;
        seen++;
        auto got = slots[j].result->TryRecv();
        if (!got) return;
        if (*got || got->error() != ErrBeyondAllowance()) {
          (void)slots[j].result->TrySend(std::move(*got));  // its own slot, just emptied
          continue;
        }
        auto asked = ahead_.Ask(*nodes[j]);
        slots[j] = asked ? Slot{std::move(asked), true} : Slot{};
        return;
      }
    };
    askAhead(0);
    for (size_t i = 0; i < nodes.size(); i++) {
      const auto& n = nodes[i];
      if (!n) continue;  // never written by this system
      const size_t keep = raw.size();
      struct CutBack {
        std::string& raw;
        size_t keep;
        ~CutBack() { raw.resize(keep); }
      } cutBack{raw, keep};
      if (keep + 1 + n->Name.size() > kMaxPathBytes) {
        // Named by the path's beginning: the whole of it, in every line that reports the
        // entry, would be what the bound keeps out.
        std::string cut = raw.substr(0, kShownPathBytes) + "...";
        auto err = lib::errors::New(lib::fmt::Sprintf(Tr("The path '%s' is longer than %d bytes"), cut,
                                                      static_cast<int>(kMaxPathBytes)));
        if (warn_ && n->Type == "dir") std::fprintf(stderr, "%s\n", err.Text().c_str());
        if (!Send(ctx, TreeJob{std::move(cut), err, n, nullptr})) return false;
        continue;
      }
      if (keep > 0) raw += '/';
      raw += n->Name;
      std::string p = PathOf(raw);
      if (n->Type != "dir") {
        if (!Send(ctx, TreeJob{p, {}, n, nullptr})) return false;
        continue;
      }
      if (!n->Subtree) {
        if (!Send(ctx, TreeJob{p, lib::errors::Errorf("directory %q has no subtree", n->Name), n, nullptr})) {
          return false;
        }
        continue;
      }
      if (deepest) {
        auto err = lib::errors::New(
            lib::fmt::Sprintf(Tr("Folder '%s' lies deeper than %d levels"), n->Name, static_cast<int>(kMaxDepth)));
        if (warn_) std::fprintf(stderr, "%s\n", err.Text().c_str());
        if (!Send(ctx, TreeJob{p, err, n, nullptr})) return false;
        continue;
      }
      if (!slots[i].result) {
        auto slot = Request(ctx, *n->Subtree);
        if (!slot) return false;
        slots[i] = std::move(*slot);
        next = std::max(next, i + 1);
      }
      auto sub = Await(ctx, slots[i], *n->Subtree);
      slots[i] = {};
      if (!sub) return false;
      askAhead(i + 1);
      askAgain(i + 1);
      if (!*sub) {
        std::string msg = lib::fmt::Sprintf(Tr("Couldn't load <%s/%s> for subdirectory '%s': %s"), "tree",
                                            n->Subtree->Str(), n->Name, sub->error().Text());
        if (warn_) std::fprintf(stderr, "%s\n", msg.c_str());
        if (!Send(ctx, TreeJob{p, sub->error(), n, nullptr})) return false;
        continue;
      }
      if (!WalkEntries(ctx, raw, **sub, depth + 1)) return false;
      if (!Send(ctx, TreeJob{p, {}, n, **sub})) return false;
    }
    return true;
  }

  lib::sync::Channel<LoadRequest>& req_;
  LoadAhead& ahead_;
  Window& window_;
  lib::sync::Batcher<TreeJob> out_;
};

}  // namespace

void SetMessageTranslator(std::function<std::string(std::string_view)> tr) {
  lib::sync::MutexLock l(trMu);
  Translator() = std::move(tr);
}

void Tree(const Context& ctx, RepoAccess& repo, const ID& root, bool, lib::sync::Channel<TreeJob>& jobs,
          size_t windowNodes, bool warn) {
  auto [cctx, cancel] = lib::context::WithCancel(ctx);
  // Room for the loads asked for ahead besides the walk's own.
  lib::sync::Channel<LoadRequest> requests(kRequestQueue);
  Window window(windowNodes);
  LoadAhead ahead(requests, window);
  {
    multiloader::MultiLoader loader(cctx, repo);
    std::vector<std::jthread> loaders;
    for (int i = 0; i < kTreeLoaders; i++) {
      loaders.emplace_back([&, c = cctx] {
        for (;;) {
          auto got = requests.Recv(c);
          if (!got || !*got) return;
          std::shared_ptr<Window::Charge> charge = (*got)->ahead;
          std::shared_ptr<const EntryAllowance> allowance;
          if (charge) {
            allowance = std::make_shared<const EntryAllowance>(
                [&window, charge](size_t held) { return window.Allow(*charge, held); });
          }
          auto t = loader.LoadTree(c, (*got)->id, allowance);
          window.Loaded(charge.get(), t && *t ? std::optional(Cost(**t)) : std::nullopt);
          if (t && *t) ahead.Children(**t);
          if ((*got)->result->Send(c, std::move(t))) return;
        }
      });
    }
    treeWalker w(requests, ahead, window, jobs);
    w.warn_ = warn;
    if (w.Walk(cctx, "", root)) w.Flush(cctx);
    jobs.Close();
    requests.Close();
    cancel();
    loaders.clear();
  }
}

void EveryTree(const Context& ctx, RepoAccess& repo, const std::vector<ID>& roots, const TreeVisit& visit,
               int loaders, size_t windowNodes) {
  lib::sync::Mutex mu;
  std::condition_variable cv;
  std::deque<ID> todo(roots.begin(), roots.end());
  int busy = 0;
  Window window(windowNodes);
  // The one load at a time that is not held to the window (and its tree until visited),
  // and the window's changes, which a load given up waits on besides it.
  lib::sync::Mutex laneMu;
  std::condition_variable laneCv;
  bool wideBusy = false;
  auto changed = [&] {
    lib::sync::MutexLock g(laneMu);
    laneCv.notify_all();
  };
  multiloader::MultiLoader loader(ctx, repo);
  // A load held to the window; nullopt when not admitted or given up. alone tells
  // whether it was the only one in the window.
  auto inWindow = [&](const ID& id, std::optional<size_t>& held, bool& alone) -> std::optional<LoadResult> {
    // Charged at one entry to begin with: nothing says how wide a tree is before its
    // decoding takes it, and a guess would refuse loads that would have fitted.
    auto charge = std::make_shared<Window::Charge>(window.TryAdmit(1));
    alone = charge->alone;
    if (!charge->counted) return std::nullopt;
    auto allowance =
        std::make_shared<const EntryAllowance>([&window, charge](size_t n) { return window.Allow(*charge, n); });
    LoadResult t = loader.LoadTree(ctx, id, allowance);
    if (t && *t) held = Cost(**t);
    window.Loaded(charge.get(), held);
    changed();
    if (!t && t.error() == ErrBeyondAllowance()) return std::nullopt;
    return t;
  };
  std::vector<std::jthread> workers;
  for (int i = 0; i < loaders; i++) {
    workers.emplace_back([&] {
      lib::sync::MutexLock l(mu);
      for (;;) {
        while (todo.empty() && busy != 0 && !ctx.Done()) l.Wait(cv);
        if (todo.empty() || ctx.Done()) {
          cv.notify_all();
          return;
        }
        ID id = todo.front();
        todo.pop_front();
        busy++;
        l.Unlock();
        std::optional<size_t> held;
        bool alone = false;
        std::optional<LoadResult> tree = inWindow(id, held, alone);
        bool wide = false;
        // Given up: loaded again when the wide load is free, or alone in the window
        // (which takes more) when that comes first. A tree given up alone is wider than
        // the window takes and waits for the wide load.
        while (!tree) {
          lib::sync::MutexLock g(laneMu);
          while (wideBusy && (alone || !window.Idle()) && !ctx.Done()) g.Wait(laneCv);
          if (ctx.Done()) {
            g.Unlock();
            tree = loader.LoadTree(ctx, id);  // ends at once, as the context has
            break;
          }
          if (!wideBusy) {
            wideBusy = true;
            wide = true;
            g.Unlock();
            tree = loader.LoadTree(ctx, id);
            break;
          }
          g.Unlock();
          tree = inWindow(id, held, alone);
        }
        std::vector<ID> fresh = visit(id, *tree);
        tree.reset();
        if (held) window.Reached(*held);
        if (wide) {
          lib::sync::MutexLock g(laneMu);
          wideBusy = false;
        }
        changed();
        l.Lock();
        busy--;
        todo.insert(todo.end(), fresh.begin(), fresh.end());
        cv.notify_all();
      }
    });
  }
  workers.clear();
}

}  // namespace engine1::walk
