#include "engine1/pipe/pipe.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include "lib/protecttrace/protecttrace.h"
#include "lib/sync/scope_guard.h"
#include "quarnc/sz/sz.h"

namespace engine1::pipe {

using lib::Error;
namespace errors = lib::errors;

namespace {

std::string JoinVfs(const std::string& a, const std::string& b, char sep) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + sep + b;
}

class JobWalker {
 public:
  JobWalker(const lib::context::Context& ctx, const Vfs& vfs, const filter::FilterSet& fs, JobQueue& out)
      : ctx_(ctx), vfs_(vfs), fs_(fs), out_(out) {}

  // The jobs still held back; false when they could not be sent.
  bool Flush() { return !out_.Flush(ctx_); }

  // False once the walk has to stop (the context ended). An item given with its
  // information has passed the filters already (its folder's loop checked it).
  bool Walk(const std::string& vfsPath, lib::fs::FileInfoPtr info, const std::string& diskPath,
            const ResultQueue& result) {
    std::string disk = diskPath;
    const bool filtered = info != nullptr;
    if (!info) {
      auto st = vfs_.LStat(vfsPath);
      if (!st) {
        if (fs_.ShouldAllowFile(disk, nullptr)) {
          auto d = std::make_shared<Dir>();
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
      e->vfspath = vfsPath;
      e->diskpath = disk;
      e->info = info;
      e->result = result;
      return Send(e);
    }
    auto dir = std::make_shared<Dir>();
    dir->vfspath = vfsPath;
    dir->info = info;
    dir->result = result;
    auto names = vfs_.Subdirs(vfsPath, ctx_);
    if (!names) {
      dir->error = names.error();
      return Send(dir);
    }
    for (const auto& name : *names) {
      if (ctx_.Done()) return false;
      std::string child = JoinVfs(vfsPath, name, vfs_.style.sep);
      if (child == vfsPath) continue;
      auto st = vfs_.LStat(child);
      std::string childDisk = st ? st->diskPath : vfs_.Diskpath(child);
      lib::fs::FileInfoPtr childInfo = st ? st->info : nullptr;
      if (!fs_.ShouldAllowFile(childDisk, childInfo.get())) continue;
      ResultQueue q = NewResultQueue();
      dir->Entries.push_back(q);
      if (st) {
        if (!Walk(child, childInfo, childDisk, q)) return false;
      } else {
        auto e = std::make_shared<Entry>();
        e->vfspath = child;
        e->diskpath = childDisk;
        e->error = errors::Wrap(st.error(), "Lstat");
        e->result = q;
        if (!Send(e)) return false;
      }
    }
    return Send(dir);
  }

 private:
  bool Send(JobPtr job) { return !out_.Send(ctx_, std::move(job)); }

  const lib::context::Context& ctx_;
  const Vfs& vfs_;
  const filter::FilterSet& fs_;
  // The walk waits for nothing but room in its queue, so it may hold jobs back and
  // hand them on in runs.
  lib::sync::Batcher<JobPtr> out_;
};

}  // namespace

ResultQueue NewResultQueue() { return std::make_shared<lib::sync::Channel<NodePtr>>(1); }

lib::Result<NodePtr> Entry::MakeNode() const {
  if (!info) return lib::Fail(errors::New("no file information"));
  return engine1::NodeFromFileInfo(diskpath, *info);
}

lib::Result<NodePtr> Dir::MakeNode() const {
  if (!info) return lib::Fail(errors::New("no file information"));
  return engine1::NodeFromFileInfo(vfspath, *info);
}

std::string Dir::DiskPath() const { lib::protecttrace::Panic("don't call Dir.Diskpath()"); }

void Walk(const lib::context::Context& ctx, const std::vector<std::string>& roots, const filter::FilterSet& fs,
          JobQueue& out, ResultQueue topResult, PathStyle style) {
  lib::sync::ScopeGuard closeQueue([&] { out.Close(); });
  auto vfs = NewVfs(roots, fs.NameRewrites, style);
  JobWalker w(ctx, *vfs, fs, out);
  if (w.Walk("", nullptr, "", topResult)) w.Flush();
}

void MiniWalker::Walk(const lib::context::Context& ctx, std::string_view vfsPath) const {
  walk(ctx, std::string(vfsPath));
  if (ctx.Done() && Log) Log(errors::New(quarnc::sz::Tr("Operation interrupted")));
}

void MiniWalker::WalkParallel(const lib::context::Context& ctx, std::string_view vfsPath, int tasks) const {
  std::mutex mu;
  std::condition_variable cv;
  std::deque<Item> queue;
  size_t busy = 0;
  queue.push_back(Item{std::string(vfsPath), std::nullopt});
  auto work = [&] {
    for (;;) {
      Item item;
      {
        std::unique_lock l(mu);
        // Finished when nothing is queued and no task can queue more.
        cv.wait(l, [&] { return !queue.empty() || busy == 0; });
        if (queue.empty()) return;
        item = std::move(queue.front());
        queue.pop_front();
        busy++;
      }
      std::vector<Item> more;
      visit(ctx, std::move(item), &more);
      {
        std::lock_guard l(mu);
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
      for (const auto& name : *names) {
        if (ctx.Done()) return;
        std::string child = JoinVfs(vfsPath, name, vfs->style.sep);
        if (child == vfsPath) continue;
        Item c{child, vfs->LStat(child)};
        if (more && *c.st && (**c.st).info->IsDir()) {
          more->push_back(std::move(c));
        } else {
          visit(ctx, std::move(c), more);
        }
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
