#include "engine1/pipe/pipe.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include "engine1/tree.h"
#include "lib/fs/native.h"
#include "lib/protecttrace/protecttrace.h"
#include "lib/sync/scope_guard.h"
#include "quarnc/sz/sz.h"
#include "lib/sync/thread_safety.h"

namespace engine1::pipe {

using lib::Error;
namespace errors = lib::errors;

namespace {

std::string JoinVfs(const std::string& a, const std::string& b, char sep) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + sep + b;
}

using Listing = FolderListing;

Listing ListFolder(const lib::context::Context& ctx, const Vfs& vfs, const std::string& vfsPath) {
  Listing l;
  l.names = vfs.Subdirs(vfsPath, ctx);
  if (!l.names) return l;
  if (ctx.Done()) return l;
  l.stats = vfs.LStatChildren(vfsPath, *l.names);
  return l;
}

// A folder made ready for the walk: its allowed children in walk order, the entries
// among them as finished jobs, and the results they will be stored into.
struct Prepared {
  lib::Error error;  // the folder could not be read
  bool cut = false;  // the listing was cut short by the end of the context
  struct Child {
    std::string vfsPath;
    std::shared_ptr<Entry> entry;  // everything but a folder whose information is known
    lib::fs::FileInfoPtr info;     // a folder's
    std::string diskPath;          // a folder's
  };
  std::vector<Child> children;
  std::vector<std::string> folders;  // the children that are folders, to be listed next
  std::shared_ptr<FolderResults> results;
};

// Folders made ready ahead of the walk. The walk is one task, and its work for each
// folder (listing it or taking the scan's listing, making the entries' information,
// paths and jobs, filtering) would make it the busiest task of the backup, which the
// workers wait on; here helpers do that work for the folders the walk enters next,
// and the walk only hands the jobs on. Requests made last are served first, so that
// the folders of the walk's newest folder, which it enters next, are not queued behind
// all the ones left for later; a folder the walk reaches before a helper took it up
// is made ready by the walk itself.
class ListAhead {
 public:
  ListAhead(const lib::context::Context& ctx, const Vfs& vfs, const filter::FilterSet& fs, int helpers,
            KeptListings* known)
      : ctx_(ctx), vfs_(vfs), fs_(fs), known_(known) {
    for (int i = 0; i < helpers; i++) helpers_.emplace_back([this] { lib::protecttrace::DeferHandler([this] { Work(); }); });
  }
  ~ListAhead() {
    {
      lib::sync::MutexLock l(mu_);
      stop_ = true;
    }
    workCv_.notify_all();
    helpers_.clear();
  }
  ListAhead(const ListAhead&) = delete;
  ListAhead& operator=(const ListAhead&) = delete;

  // Asks for the folders, in walk order. When too many are asked for already, the
  // oldest requests not yet taken up make room: the walk needs the newest first.
  void Request(const std::vector<std::string>& vfsPaths) {
    if (vfsPaths.empty()) return;
    {
      lib::sync::MutexLock l(mu_);
      for (auto it = vfsPaths.rbegin(); it != vfsPaths.rend(); ++it) {
        if (slots_.size() >= kMaxAhead && !DropOldestLocked()) break;
        auto [slot, added] = slots_.try_emplace(*it);
        if (added) queue_.push_front(*it);
      }
    }
    workCv_.notify_all();
  }

  // The folder made ready: by a helper when it was asked for, else here.
  Prepared Take(const std::string& vfsPath) {
    lib::sync::MutexLock l(mu_);
    auto it = slots_.find(vfsPath);
    if (it == slots_.end()) {
      l.Unlock();
      return Prepare(vfsPath);
    }
    if (it->second.state == State::Queued) {
      // Not started: cheaper to do it now than to wait for a helper.
      slots_.erase(it);
      l.Unlock();
      return Prepare(vfsPath);
    }
    while (!(it->second.state == State::Done)) l.Wait(doneCv_);
    Prepared got = std::move(it->second.prepared);
    slots_.erase(it);
    readyEntries_ -= got.children.size();
    l.Unlock();
    workCv_.notify_all();
    return got;
  }

 private:
  enum class State { Queued, Listing, Done };
  struct Slot {
    State state = State::Queued;
    Prepared prepared;
  };
  static constexpr size_t kMaxAhead = 4096;
  // The entries of the folders made ready and not yet taken, at about half a kilobyte
  // each: helpers wait while there are more, so that the walk running ahead of slow
  // workers does not hold the jobs of much of the tree (a first backup's memory is
  // near its bound). A few hundred folders of a usual tree keep the walk fed.
  static constexpr size_t kMaxReadyEntries = 4096;

  // Forgets the oldest request not yet taken up; false when there is none.
  bool DropOldestLocked() REQUIRES(mu_) {
    while (!queue_.empty()) {
      std::string path = std::move(queue_.back());
      queue_.pop_back();
      auto it = slots_.find(path);
      if (it != slots_.end() && it->second.state == State::Queued) {
        slots_.erase(it);
        return true;
      }
    }
    return false;
  }

  // The folder's listing: the one kept by the scan, else read now.
  Listing List(const std::string& vfsPath) {
    if (known_) {
      if (auto kept = known_->Take(vfsPath)) {
        if (kept->names) {
          for (size_t i = 0; i < kept->stats.size() && i < kept->names->size(); i++) {
            if (!kept->stats[i]) continue;
            std::string child = JoinVfs(vfsPath, (*kept->names)[i], vfs_.style.sep);
            // A folder is looked at again: the scan read it after its look, which may
            // have moved its access time, and the walk records the time after reading.
            if (kept->stats[i]->info->IsDir() && child != vfsPath) {
              kept->stats[i] = vfs_.LStat(child);
              continue;
            }
            kept->stats[i]->diskPath = vfs_.Diskpath(child);
          }
        }
        return std::move(*kept);
      }
    }
    return ListFolder(ctx_, vfs_, vfsPath);
  }

  Prepared Prepare(const std::string& vfsPath) {
    Prepared p;
    Listing listing = List(vfsPath);
    if (!listing.names) {
      p.error = listing.names.error();
      return p;
    }
    const auto& names = *listing.names;
    if (ctx_.Done() || listing.stats.size() != names.size()) {
      p.cut = true;
      return p;
    }
    p.children.reserve(names.size());
    for (size_t i = 0; i < names.size(); i++) {
      std::string child = JoinVfs(vfsPath, names[i], vfs_.style.sep);
      if (child == vfsPath) continue;
      auto& st = listing.stats[i];
      std::string disk = st ? std::move(st->diskPath) : vfs_.Diskpath(child);
      if (!fs_.ShouldAllowFile(disk, st ? st->info.get() : nullptr)) continue;
      Prepared::Child c;
      if (st && st->info->IsDir()) {
        p.folders.push_back(child);
        c.info = std::move(st->info);
        c.diskPath = std::move(disk);
      } else {
        auto e = std::make_shared<Entry>();
        e->windowsPaths = vfs_.style.windows;
        e->vfspath = child;
        e->diskpath = std::move(disk);
        if (st) {
          e->info = std::move(st->info);
        } else {
          e->error = errors::Wrap(st.error(), "Lstat");
        }
        c.entry = std::move(e);
      }
      c.vfsPath = std::move(child);
      p.children.push_back(std::move(c));
    }
    // A folder beyond what one tree may hold is left out, with its reason, before any
    // of its entries is read: stored, no reader would take its tree.
    if (p.children.size() > MaxTreeEntries()) {
      p.error = FolderTooLarge(p.children.size());
      p.children.clear();
      p.folders.clear();
      return p;
    }
    p.results = std::make_shared<FolderResults>(p.children.size());
    for (size_t i = 0; i < p.children.size(); i++) {
      if (p.children[i].entry) p.children[i].entry->result = ResultSlot{p.results, i};
    }
    return p;
  }

  void Work() {
    lib::sync::MutexLock l(mu_);
    for (;;) {
      while (!(stop_ || (!queue_.empty() && readyEntries_ < kMaxReadyEntries))) l.Wait(workCv_);
      if (stop_) return;
      std::string path = std::move(queue_.front());
      queue_.pop_front();
      auto it = slots_.find(path);
      // Taken up by the walk itself meanwhile.
      if (it == slots_.end() || it->second.state != State::Queued) continue;
      it->second.state = State::Listing;
      l.Unlock();
      Prepared prepared = Prepare(path);
      l.Lock();
      it = slots_.find(path);  // a listing slot stays until the walk takes it
      readyEntries_ += prepared.children.size();
      it->second.prepared = std::move(prepared);
      it->second.state = State::Done;
      doneCv_.notify_all();
    }
  }

  const lib::context::Context& ctx_;
  const Vfs& vfs_;
  const filter::FilterSet& fs_;
  KeptListings* known_;
  lib::sync::Mutex mu_;
  std::condition_variable workCv_, doneCv_;
  bool stop_ GUARDED_BY(mu_) = false;
  size_t readyEntries_ GUARDED_BY(mu_) = 0;
  std::deque<std::string> queue_ GUARDED_BY(mu_);
  std::unordered_map<std::string, Slot> slots_ GUARDED_BY(mu_);
  std::vector<std::jthread> helpers_;
};

class JobWalker {
 public:
  JobWalker(const lib::context::Context& ctx, const Vfs& vfs, const filter::FilterSet& fs, JobQueue& out,
            KeptListings* known)
      : ctx_(ctx), vfs_(vfs), fs_(fs), out_(out), ahead_(ctx, vfs, fs, kListHelpers, known) {}

  // The jobs still held back; false when they could not be sent.
  bool Flush() { return !out_.Flush(ctx_); }

  // False once the walk has to stop (the context ended). An item given with its
  // information has passed the filters already (its folder was made ready under them).
  bool Walk(const std::string& vfsPath, lib::fs::FileInfoPtr info, const std::string& diskPath,
            const ResultSlot& result) {
    std::string disk = diskPath;
    const bool filtered = info != nullptr;
    if (!info) {
      auto st = vfs_.LStat(vfsPath);
      if (!st) {
        if (fs_.ShouldAllowFile(disk, nullptr)) {
          auto d = std::make_shared<Dir>();
          d->windowsPaths = vfs_.style.windows;
          d->vfspath = vfsPath;
          d->error = errors::Wrap(st.error(), "Lstat");
          d->result = result;
          Send(d);
        }
        return !ctx_.Done();
      }
      info = st->info;
      disk = st->diskPath;
    }
    if (!info->IsDir()) {
      if (!filtered && !fs_.ShouldAllowFile(disk, info.get())) return true;
      auto e = std::make_shared<Entry>();
      e->windowsPaths = vfs_.style.windows;
      e->vfspath = vfsPath;
      e->diskpath = disk;
      e->info = info;
      e->result = result;
      return Send(e);
    }
    auto dir = std::make_shared<Dir>();
    dir->windowsPaths = vfs_.style.windows;
    dir->vfspath = vfsPath;
    dir->info = info;
    dir->result = result;
    Prepared p = ahead_.Take(vfsPath);
    if (p.error) {
      dir->error = p.error;
      return Send(dir);
    }
    if (p.cut || ctx_.Done()) return false;
    ahead_.Request(p.folders);
    dir->Entries = p.results;
    for (size_t i = 0; i < p.children.size(); i++) {
      auto& c = p.children[i];
      if (c.entry) {
        if (!Send(std::move(c.entry))) return false;
      } else if (!Walk(c.vfsPath, std::move(c.info), c.diskPath, ResultSlot{p.results, i})) {
        return false;
      }
    }
    return Send(dir);
  }

 private:
  bool Send(JobPtr job) { return !out_.Send(ctx_, std::move(job)); }

  static constexpr int kListHelpers = 4;

  const lib::context::Context& ctx_;
  const Vfs& vfs_;
  const filter::FilterSet& fs_;
  // The walk waits for nothing but room in its queue, so it may hold jobs back and
  // hand them on in runs.
  lib::sync::Batcher<JobPtr> out_;
  ListAhead ahead_;
};

}  // namespace

void FolderResults::Set(size_t i, NodePtr node) {
  nodes_[i] = std::move(node);
  // Only the last result wakes the folder's task; the lock orders the wake-up after
  // the waiter's last look.
  if (left_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    lib::sync::MutexLock l(mu_);
    cv_.notify_all();
  }
}

lib::Error FolderResults::Wait(const lib::context::Context& ctx) {
  if (Ready()) return {};
  auto h = ctx.OnCancel([this] {
    lib::sync::MutexLock l(mu_);
    cv_.notify_all();
  });
  lib::sync::MutexLock l(mu_);
  while (!(Ready() || ctx.Done())) l.Wait(cv_);
  if (Ready()) return {};
  return ctx.Err();
}

lib::Result<NodePtr> ResultSlot::Wait(const lib::context::Context& ctx) const {
  if (auto err = of->Wait(ctx)) return lib::Fail(err);
  return of->Nodes()[index];
}

std::optional<NodePtr> ResultSlot::TryGet() const {
  if (!of->Ready()) return std::nullopt;
  return of->Nodes()[index];
}

ResultSlot NewResultSlot() { return ResultSlot{std::make_shared<FolderResults>(1), 0}; }

lib::Result<NodePtr> Entry::MakeNode() const {
  if (!info) return lib::Fail(errors::New("no file information"));
  return engine1::NodeFromFileInfo(diskpath, *info, windowsPaths);
}

lib::Result<NodePtr> Dir::MakeNode() const {
  if (!info) return lib::Fail(errors::New("no file information"));
  return engine1::NodeFromFileInfo(vfspath, *info, windowsPaths);
}

std::string Dir::DiskPath() const { lib::protecttrace::Panic("don't call Dir.Diskpath()"); }

void Walk(const lib::context::Context& ctx, const std::vector<std::string>& roots, const filter::FilterSet& fs,
          JobQueue& out, ResultSlot topResult, PathStyle style, KeptListings* known) {
  lib::sync::ScopeGuard closeQueue([&] { out.Close(); });
  auto vfs = NewVfs(roots, fs.NameRewrites, style);
  JobWalker w(ctx, *vfs, fs, out, known);
  if (w.Walk("", nullptr, "", topResult)) w.Flush();
}

void MiniWalker::Walk(const lib::context::Context& ctx, std::string_view vfsPath) const {
  walk(ctx, std::string(vfsPath));
  if (ctx.Done() && Log) Log(errors::New(quarnc::sz::Tr("Operation interrupted")));
}

void MiniWalker::WalkParallel(const lib::context::Context& ctx, std::string_view vfsPath, int tasks) const {
  lib::sync::Mutex mu;
  std::condition_variable cv;
  std::deque<Item> queue;
  size_t busy = 0;
  queue.push_back(Item{std::string(vfsPath), std::nullopt});
  auto work = [&] {
    for (;;) {
      Item item;
      {
        lib::sync::MutexLock l(mu);
        // Finished when nothing is queued and no task can queue more.
        while (!(!queue.empty() || busy == 0)) l.Wait(cv);
        if (queue.empty()) return;
        item = std::move(queue.front());
        queue.pop_front();
        busy++;
      }
      std::vector<Item> more;
      visit(ctx, std::move(item), &more);
      {
        lib::sync::MutexLock l(mu);
        for (auto& m : more) queue.push_back(std::move(m));
        busy--;
      }
      cv.notify_all();
    }
  };
  {
    std::vector<std::jthread> workers;
    for (int i = 1; i < std::max(1, tasks); i++) workers.emplace_back(work);
    work();
  }
  if (ctx.Done() && Log) Log(errors::New(quarnc::sz::Tr("Operation interrupted")));
}

void MiniWalker::visit(const lib::context::Context& ctx, Item item, std::vector<Item>* more) const {
  const std::string& vfsPath = item.vfsPath;
  auto st = item.st ? std::move(*item.st) : vfs->LStat(vfsPath);
  if (!st) {
    if (Fs->ShouldAllowFile(vfs->Diskpath(vfsPath), nullptr) && Log) Log(errors::Wrap(st.error(), "Lstat"));
    return;
  }
  if (!Fs->ShouldAllowFile(st->diskPath, st->info.get()) || ctx.Done()) return;
  if (st->info->IsDir()) {
    auto names = vfs->Subdirs(vfsPath, ctx);
    if (!names) {
      if (Log) Log(errors::Wrapf(names.error(), "Reading subdirectories of <%s>", vfsPath));
    } else {
      // What the walk of the same backup will need of this folder, kept once it is
      // whole.
      std::optional<FolderListing> kept;
      if (Keep) {
        kept.emplace();
        kept->stats.reserve(names->size());
      }
      auto stats = vfs->LStatChildren(vfsPath, *names);
      for (size_t i = 0; i < names->size(); i++) {
        if (ctx.Done()) return;
        std::string child = JoinVfs(vfsPath, (*names)[i], vfs->style.sep);
        if (kept) {
          // The disk path is not kept: only the information is copied.
          kept->stats.push_back(stats[i] ? lib::Result<Vfs::StatResult>(Vfs::StatResult{stats[i]->info, {}})
                                         : lib::Result<Vfs::StatResult>(lib::Fail(stats[i].error())));
        }
        if (child == vfsPath) continue;
        Item c{child, std::move(stats[i])};
        if (more && *c.st && (**c.st).info->IsDir()) {
          more->push_back(std::move(c));
        } else {
          visit(ctx, std::move(c), more);
        }
      }
      if (kept && !ctx.Done()) {
        kept->names = std::move(*names);
        Keep->Keep(vfsPath, std::move(*kept));
      }
    }
  }
  if (Cb) {
    if (auto err = Cb(*st->info, vfsPath, st->diskPath); err && Log) Log(err);
  }
}

void MiniWalker::walk(const lib::context::Context& ctx, const std::string& vfsPath) const {
  visit(ctx, Item{vfsPath, std::nullopt}, nullptr);
}

}  // namespace engine1::pipe
