#include "engine1/archiver/files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_set>

#include "engine1/repoaccess.h"
#include "engine1/snapshot.h"
#include "engine1/tree.h"
#include "lib/cpus/cpus.h"
#include "lib/fs/fs.h"
#include "lib/sync/scope_guard.h"
#include "lib/sync/thread_safety.h"

namespace engine1::archiver {

namespace errors = lib::errors;

namespace {

// Items waiting between two stages of the pipeline.
constexpr size_t kStageQueue = 256;
// A file worker takes up to this many entries at a time while they are light (small
// files, or anything but a file), which a moment's work finishes: one at a time, the
// workers mostly wait on each other for the queue.
constexpr size_t kWorkerRun = 16;
constexpr int64_t kLightFile = 256 * 1024;
// The scan stands before the backup proper and is mostly statx calls, which run side
// by side in the kernel: a task per core, within bounds.
int ScanTasks() { return std::clamp(lib::cpus::Allowed(), 4, 8); }

const Context& NoCancel() {
  static const Context c = Context::Background();
  return c;
}

void PrintLine(const std::string& s) { std::fprintf(stderr, "%s\n", s.c_str()); }

bool IsCancellation(const Error& err) {
  return errors::Is(err, lib::context::Canceled()) || errors::Is(err, lib::context::DeadlineExceeded());
}

void CountError(engine1::Progress* p) {
  Stat s;
  s.Errors = 1;
  engine1::Report(p, s);
}

}  // namespace

std::vector<std::string> NormalisePaths(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  for (const auto& p : paths) {
    if (!seen.insert(p).second) continue;
    std::error_code ec;
    auto abs = std::filesystem::absolute(std::filesystem::path(p), ec);
    if (ec || p.empty()) {
      out.push_back(p);
      continue;
    }
    out.push_back(lib::fs::Clean(abs.string()));
  }
  return out;
}

std::string parentDirOf(const std::string& path) {
  auto pos = path.rfind(filter::rewrite::kPlatformSeparator);
  if (pos == std::string::npos) return ".";
  return lib::fs::Clean(path.substr(0, pos == 0 ? 1 : pos));
}

pipe::JobPtr archiveJob::Copy() const {
  if (!hasOld || !old.Node) return new_;
  auto entry = std::dynamic_pointer_cast<pipe::Entry>(new_);
  if (!entry || !entry->info || !IsRegularFile(entry->info.get())) return new_;
  if (old.Node->IsNewer(entry->diskpath, *entry->info)) return new_;
  auto copy = std::make_shared<pipe::Entry>(*entry);
  copy->Node = old.Node;
  return copy;
}

namespace {

// Passes every job from in to out until in ends or the context is cancelled, in runs
// flushed whenever this stage would wait for input.
void copyJobs(const Context& ctx, pipe::JobQueue& in, lib::sync::Batcher<pipe::JobPtr>& out) {
  for (;;) {
    if (out.FlushBeforeWaitingOn(ctx, in)) return;
    auto job = in.Recv(ctx);
    if (!job || !*job) break;
    if (out.Send(ctx, std::move(**job))) return;
  }
  (void)out.Flush(ctx);
}

}  // namespace

void archivePipe::compare(const Context& ctx, MergedQueue& merged) {
  lib::sync::ScopeGuard closeOut([&] { merged.Close(); });
  lib::sync::Batcher<pipe::JobPtr> out(merged);
  lib::sync::ScopeGuard flushOut([&] { (void)out.Flush(ctx); });
  auto pass = [&](const archiveJob& j) { return !out.Send(ctx, j.Copy()); };
  walk::TreeJob oldJob;
  pipe::JobPtr newJob;
  bool loadOld = true, loadNew = true;
  for (;;) {
    if (loadOld) {
      if (out.FlushBeforeWaitingOn(ctx, *Old)) return;
      // The parent walker always ends its stream, so this wait needs no context.
      auto r = Old->Recv(NoCancel());
      if (!r || !*r) {
        if (!loadNew && newJob && !pass(archiveJob{false, {}, newJob})) return;
        copyJobs(ctx, *New, out);
        return;
      }
      oldJob = std::move(**r);
      loadOld = false;
    }
    if (loadNew) {
      if (out.FlushBeforeWaitingOn(ctx, *New)) return;
      auto r = New->Recv(ctx);
      if (!r || !*r) return;
      newJob = std::move(**r);
      loadNew = false;
    }
    const std::string newPath = newJob->VfsPath();
    const std::string oldDir = parentDirOf(oldJob.Path), newDir = parentDirOf(newPath);
    if (oldJob.Path == newPath) {
      if (!pass(archiveJob{true, oldJob, newJob})) return;
      loadOld = loadNew = true;
    } else if (oldDir < newDir) {
      if (!pass(archiveJob{false, {}, newJob})) return;
      loadNew = true;
    } else if (oldDir > newDir) {
      loadOld = true;
    } else if (oldJob.Path < newPath) {
      loadOld = true;
    } else {
      if (!pass(archiveJob{false, {}, newJob})) return;
      loadNew = true;
    }
  }
}

Error Archiver::fileWorker(const Context& ctx, engine1::Progress* p,
                           lib::sync::Channel<std::shared_ptr<pipe::Entry>>& in) {
  // The packs that unchanged files keep using, handed to the repository once: a lock
  // shared by every worker for each file costs more than the file itself.
  std::set<ID> keptPacks;
  lib::sync::ScopeGuard handKept([&] { repo_.DependOnExistingPacks(keptPacks); });
  std::vector<ID> packsOfFile;
  std::vector<std::shared_ptr<pipe::Entry>> batch;
  auto light = [](const std::shared_ptr<pipe::Entry>& e) { return !e->info || e->info->Size() <= kLightFile; };

  // An entry of the run between its two passes.
  struct Pending {
    std::shared_ptr<pipe::Entry> e;
    NodePtr node;  // null once the entry has failed
    bool read = false;
    std::unique_ptr<lib::fs::FileForBackup> file;  // opened ahead
    Error openErr;
  };
  std::vector<Pending> run;
  auto fail = [&](Pending& x, const lib::fs::FileInfo* info, const Error& err) {
    if (Warn) Warn(x.e->vfspath, info, err);
    x.e->result.Set(nullptr);
    CountError(p);
    x.node.reset();
  };

  for (;;) {
    auto got = in.RecvMany(ctx, batch, kWorkerRun, light);
    if (!got) return got.error();
    if (!*got) return Error();
    run.clear();
    // First pass: the nodes, the content kept from the parent snapshot, and the files
    // to read opened and announced to the system, whose reading ahead then overlaps
    // the saves of the files before them.
    for (auto& taken : batch) {
      Pending& x = run.emplace_back();
      x.e = std::move(taken);
      const auto& e = x.e;
      if (e->error) {
        fail(x, e->info.get(), e->error);
        continue;
      }
      auto made = e->MakeNode();
      if (!made) {
        fail(x, e->info.get(), made.error());
        continue;
      }
      x.node = *made;
      bool reused = false;
      if (e->Node && e->Node->Content) {
        packsOfFile.clear();
        bool all = true;
        for (const auto& id : *e->Node->Content) {
          auto pb = repo_.IndexLookupAny(id, DataBlob);
          if (!pb) {
            all = false;
            break;
          }
          packsOfFile.push_back(pb->PackID);
        }
        if (all) {
          x.node->Content = e->Node->Content;
          x.node->ContentOffsets = e->Node->ContentOffsets;
          keptPacks.insert(packsOfFile.begin(), packsOfFile.end());
          reused = true;
        }
      }
      x.read = (x.node->Type == "file" || x.node->Type == "winefs") && !reused;
      if (x.read && run.size() > 1 && x.node->Type == "file" && x.node->Size > 0) {
        auto f = OpenForSave(*x.node);
        if (f) {
          (*f)->WillRead();
          x.file = std::move(*f);
        } else {
          x.openErr = f.error();
        }
      }
    }
    // Second pass: the contents saved in order.
    for (Pending& x : run) {
      if (!x.node) continue;
      NodePtr node = x.node;
      Stat done;
      if (!x.read) {
        done.Bytes = node->Size;
      } else {
        auto [saved, err] = x.openErr ? std::pair<NodePtr, Error>{node, x.openErr}
                                      : SaveFile(ctx, p, node, std::move(x.file));
        if (err) {
          std::string path = saved ? saved->Path : node->Path;
          std::fprintf(stderr, "Error for %s: %s\n", path.c_str(), err.Text().c_str());
          fail(x, nullptr, err);
          continue;
        }
        node = saved;
      }
      x.e->result.Set(node);
      done.Files = 1;
      if (node->Type == "winefs") done.EFSFiles = 1;
      engine1::Report(p, done);
      x.e.reset();
    }
  }
}

Error Archiver::dirWorker(const Context& ctx, engine1::Progress* p, lib::sync::Channel<std::shared_ptr<pipe::Dir>>& in) {
  RepositoryAccess access(repo_);
  for (;;) {
    auto got = in.Recv(ctx);
    if (!got) return got.error();
    if (!*got) return Error();
    auto d = std::move(**got);
    auto fail = [&](const lib::fs::FileInfo* info, const Error& err) {
      if (Warn) Warn(d->vfspath, info, err);
      CountError(p);
      d->result.Set(nullptr);
    };
    if (d->error) {
      fail(d->info.get(), errors::Wrap(d->error, "Couldn't check directory contents"));
      continue;
    }
    Tree tree;
    tree.Nodes.emplace();
    uint64_t dirs = 0, files = 0, bytes = 0;
    bool known = true;
    if (auto err = d->Entries->Wait(ctx)) return err;
    for (auto& child : d->Entries->Nodes()) {
      if (!child) continue;
      if (child->Type == "dir") {
        dirs++;
        if (child->DirRecursiveCountKnown) {
          dirs += child->DirRecursiveDirectories;
          files += child->DirRecursiveFiles;
          bytes += child->DirRecursiveBytes;
        } else {
          known = false;
        }
        if (!child->Subtree || child->Subtree->IsNull()) return errors::New("invalid null subtree engine1.ID");
      } else {
        files++;
        bytes += child->Size;
      }
      // A second item of the same name stays out of the tree, though it was counted.
      (void)tree.Insert(child);
    }
    NodePtr node;
    if (d->vfspath.empty()) {
      node = std::make_shared<Node>();
    } else {
      auto made = d->MakeNode();
      if (!made) {
        fail(d->info.get(), made.error());
        continue;
      }
      node = *made;
    }
    node->DirRecursiveCountKnown = known;
    node->DirRecursiveDirectories = known ? dirs : 0;
    node->DirRecursiveFiles = known ? files : 0;
    node->DirRecursiveBytes = known ? bytes : 0;
    auto id = SaveTree(ctx, access, tree);
    if (!id) return errors::Wrap(id.error(), "Couldn't save folder details");
    if (id->IsNull()) return errors::New("invalid null subtree engine1.ID return from SaveTreeJSON()");
    node->Subtree = *id;
    d->Entries.reset();
    d->result.Set(node);
    if (!d->vfspath.empty()) {
      Stat s;
      s.Dirs = 1;
      engine1::Report(p, s);
    }
  }
}

SnapshotResult Archiver::Snapshot(const Context& ctx, engine1::Progress* p, const std::vector<std::string>& roots,
                                  const std::optional<ID>& parent, const std::string& sourceRef, uint64_t quota) {
  return snapshotCommon(ctx, p, sourceRef, quota, [&](const Context& sctx, engine1::Snapshot& sn) -> Error {
    auto paths = NormalisePaths(roots);
    RepositoryAccess access(repo_);

    // The pipeline's tasks share one cancellable context, so that a failed folder save
    // stops the walk, the merge, the splitter and every worker.
    auto [wctx, wcancel] = lib::context::WithCancel(sctx);
    lib::sync::ScopeGuard cancelAll([&] { wcancel(); });

    // The stages hand items on through buffered queues: a hand-over per item would
    // cost two thread switches for every file of the backup. Folders still follow
    // their entries in every queue, so a folder task never waits on an entry that is
    // queued behind it.
    lib::sync::Channel<walk::TreeJob> oldJobs(kStageQueue);
    oldJobs.WakeSendersAt(kStageQueue / 2);
    std::jthread treeWalker;
    // Stops the parent walker once the merge has read all it needs of it.
    auto [tctx, tcancel] = lib::context::WithCancel(wctx);
    lib::sync::ScopeGuard stopTree([&] {
      tcancel();
      if (treeWalker.joinable()) treeWalker.join();
    });
    SnapshotPtr parentSn;
    if (parent) {
      if (auto loaded = LoadSnapshot(sctx, access, *parent); loaded && *loaded && (*loaded)->Tree) {
        parentSn = *loaded;
      } else if (!loaded && !sctx.Err()) {
        std::fprintf(stderr, "Couldn't read the previous snapshot %s: %s. Every file is read again.\n",
                     parent->Str().c_str(), loaded.error().Text().c_str());
      }
    }
    if (parentSn) {
      sn.Parent = *parent;
      ID root = *parentSn->Tree;
      treeWalker = std::jthread([&, root, c = tctx] {
        RepositoryAccess a(repo_);
        walk::Tree(c, a, root, true, oldJobs);
      });
    } else {
      oldJobs.Close();
    }

    pipe::JobQueue diskJobs(kStageQueue);
    auto topResult = pipe::NewResultSlot();
    MergedQueue merged(kStageQueue);
    lib::sync::Channel<std::shared_ptr<pipe::Entry>> fileJobs(kStageQueue);
    lib::sync::Channel<std::shared_ptr<pipe::Dir>> dirJobs(kStageQueue);
    // No stage waits on what the stage before it does next: each queue's producer
    // can sleep until half of it is free (the parent walker's queue is set so above).
    diskJobs.WakeSendersAt(kStageQueue / 2);
    merged.WakeSendersAt(kStageQueue / 2);
    fileJobs.WakeSendersAt(kStageQueue / 2);
    dirJobs.WakeSendersAt(kStageQueue / 2);

    lib::sync::Mutex errMu;
    Error fatal;
    auto setFatal = [&](Error err) {
      {
        lib::sync::MutexLock l(errMu);
        if (!fatal) fatal = err;
      }
      wcancel();
    };

    std::vector<std::jthread> tasks;
    tasks.emplace_back([&, c = wctx] {
      pipe::Walk(c, paths, Fs, diskJobs, topResult, pipe::PathStyle::Platform(), Listings.get());
    });
    tasks.emplace_back([&, c = wctx] {
      archivePipe ap{&oldJobs, &diskJobs};
      ap.compare(c, merged);
      tcancel();
    });
    tasks.emplace_back([&, c = wctx] {
      lib::sync::ScopeGuard closeQueues([&] {
        fileJobs.Close();
        dirJobs.Close();
      });
      lib::sync::Batcher<std::shared_ptr<pipe::Entry>> files(fileJobs);
      lib::sync::Batcher<std::shared_ptr<pipe::Dir>> dirs(dirJobs);
      // A folder job waits for its entries' results, so entries held back always
      // leave before the folder jobs that follow them.
      auto flush = [&] { return !files.Flush(c) && !dirs.Flush(c); };
      lib::sync::ScopeGuard flushAll([&] { (void)flush(); });
      for (;;) {
        if (!merged.ReadyToRecv() && !flush()) return;
        auto got = merged.Recv(c);
        if (!got || !*got) return;
        pipe::JobPtr job = std::move(**got);
        if (!job) {
          setFatal(errors::New("nil job received"));
          return;
        }
        if (auto e = std::dynamic_pointer_cast<pipe::Entry>(job)) {
          if (files.Send(c, std::move(e))) return;
        } else if (auto d = std::dynamic_pointer_cast<pipe::Dir>(job)) {
          // Folder jobs leave only after the entries before them.
          if (dirs.Held() + 1 >= dirs.Max() && files.Flush(c)) return;
          if (dirs.Send(c, std::move(d))) return;
        } else {
          setFatal(errors::Errorf("unknown job type %v", job->VfsPath()));
          return;
        }
      }
    });
    const int n = std::max(1, maxConcurrency_);
    for (int i = 0; i < n; i++) {
      tasks.emplace_back([&, c = wctx] {
        if (auto err = fileWorker(c, p, fileJobs)) {
          PrintLine(err.Text());
          if (!IsCancellation(err)) setFatal(err);
        }
      });
      tasks.emplace_back([&, c = wctx] {
        if (auto err = dirWorker(c, p, dirJobs)) {
          PrintLine(err.Text());
          if (!IsCancellation(err)) setFatal(err);
        }
      });
    }
    for (auto& t : tasks) t.join();
    Listings.reset();

    if (auto err = sctx.Err()) return err;
    if (fatal) return fatal;
    auto top = topResult.TryGet();
    if (!top || !*top || !(*top)->Subtree) return errors::New("the top folder could not be stored");
    sn.Tree = *(*top)->Subtree;
    return Error();
  });
}

Result<engine1::Stat> Scan(const Context& ctx, const std::vector<std::string>& roots, const filter::FilterSet& fs,
                           engine1::Progress* p, pipe::KeptListings* keep) {
  engine1::Start(p);
  lib::sync::ScopeGuard done([&] { engine1::Done(p); });
  auto vfs = pipe::NewVfs(NormalisePaths(roots), fs.NameRewrites);
  Stat total;
  lib::sync::Mutex totalMu;
  pipe::MiniWalker w;
  w.vfs = vfs.get();
  w.Fs = &fs;
  w.Keep = keep;
  w.Cb = [&](const lib::fs::FileInfo& info, const std::string&, const std::string&) -> Error {
    Stat s;
    if (info.IsDir()) {
      s.Dirs = 1;
    } else {
      s.Files = 1;
      if (IsRegularFile(&info)) s.Bytes = static_cast<uint64_t>(std::max<int64_t>(0, info.Size()));
    }
    engine1::Report(p, s);
    lib::sync::MutexLock l(totalMu);
    total.Add(s);
    return Error();
  };
  w.Log = [](const Error& err) { PrintLine(err.Text()); };
  // Only counts: the order of the walk does not matter, and the folders are read by
  // several tasks at once.
  w.WalkParallel(ctx, "", ScanTasks());
  Stat out;
  out.Files = total.Files;
  out.Dirs = total.Dirs;
  out.Bytes = total.Bytes;
  return out;
}

}  // namespace engine1::archiver
