#include "engine1_cmd/tasks/restore/restorer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <thread>

#include "engine1/repository/repository.h"
#include "engine1/restore.h"
#include "engine1_cmd/config/repo.h"
#include "engine1_cmd/tasks/restore/program.h"
#include "engine1_cmd/tasks/restore/tarball.h"
#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"
#include "lib/heapbound/heapbound.h"
#include "lib/io/io.h"
#include "lib/lineproto/lineproto.h"
#include "lib/sync/channel.h"
#include "quarnc/sz/sz.h"
#include "lib/sync/thread_safety.h"

namespace engine1_cmd::tasks::restore {

const Error& ErrNoRestoreDestination() {
  static const Error e = lib::errors::New("No restore destination selected");
  return e;
}

const Error& ErrInvalidRestoreType() {
  static const Error e = lib::errors::New("Invalid restore type selected");
  return e;
}

namespace {
// An item that a restore which keeps existing entries left as it was: not restored,
// counted apart.
const Error& errKept() {
  static const Error e = lib::errors::New("kept");
  return e;
}
// An item beneath a folder whose place something else holds, which was said once.
const Error& errSaidForItsFolder() {
  static const Error e = lib::errors::New("blocked folder");
  return e;
}
}  // namespace

lib::Result<std::string> SafeTargetPathBy(PathRules rules, std::string_view dest, std::string_view treePath,
                                          std::string_view name) {
  auto bad = [&] { return Fail(lib::errors::Errorf("refusing unsafe item path %q", treePath)); };
  const bool windows = rules == PathRules::Windows;
  const std::string_view separators = windows ? std::string_view("/\\") : std::string_view("/");
  // Windows drops trailing dots and blanks from a name, so ". ." or "..." would reach
  // the folder above.
  auto badName = [&](std::string_view comp) {
    if (comp.empty() || comp == "." || comp == "..") return true;
    if (windows && (comp.find(':') != std::string_view::npos ||
                    comp.find_first_not_of(". ") == std::string_view::npos)) {
      return true;
    }
    return false;
  };
  if (badName(name) || name.find_first_of(separators) != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return bad();
  }
  if (treePath.empty() || treePath.find('\0') != std::string_view::npos) return bad();
  size_t start = 0;
  while (start <= treePath.size()) {
    size_t end = treePath.find_first_of(separators, start);
    if (end == std::string_view::npos) end = treePath.size();
    if (badName(treePath.substr(start, end - start))) return bad();
    start = end + 1;
  }
  if (!windows) return lib::fs::Join(dest, treePath);
  std::string out(dest);
  while (!out.empty() && (out.back() == '\\' || out.back() == '/')) out.pop_back();
  out += '\\';
  for (char c : treePath) out += c == '/' ? '\\' : c;
  return out;
}

lib::Result<std::string> SafeTargetPath(std::string_view dest, std::string_view treePath, std::string_view name) {
  return SafeTargetPathBy(PathRules::Linux, dest, treePath, name);
}

namespace {

// Refuses a target whose folders below dest include a symbolic link: writing through
// one could land outside the restore folder. complete tells whether every folder was
// there (and so was checked).
Error CheckNoLinkedParents(std::string_view dest, std::string_view treePath, bool& complete) {
  complete = false;
  std::string cur(dest);
  size_t start = 0;
  while (true) {
    size_t end = treePath.find('/', start);
    if (end == std::string_view::npos) {
      complete = true;
      return nullptr;
    }
    cur = lib::fs::Join(cur, treePath.substr(start, end - start));
    struct stat st {};
    if (::lstat(cur.c_str(), &st) != 0) {
      if (errno == ENOENT) return nullptr;  // the rest is made by the restore
      return lib::errors::PathError("lstat", cur, errno);
    }
    if (S_ISLNK(st.st_mode)) {
      return lib::errors::Errorf("refusing to restore through the symbolic link %q", cur);
    }
    start = end + 1;
  }
}

// Who other than root and the account that runs the restore could have made (or
// swapped for another) a link in the folder described by dir: a folder that another
// account owns or that others may write (a group as much as everyone) lets them point
// the restore anywhere, and a root restore would then write wherever they liked. In a
// sticky folder only a link's owner may replace it. Empty when nobody could.
std::string WhoCouldChangeLink(const struct stat& dir, const struct stat& link) {
  const uid_t self = ::geteuid();
  auto ours = [self](uid_t u) { return u == 0 || u == self; };
  if (!ours(dir.st_uid)) return lib::fmt::Sprintf("uid %d", dir.st_uid);
  if ((dir.st_mode & (S_IWGRP | S_IWOTH)) == 0) return "";
  if ((dir.st_mode & S_ISVTX) != 0) return ours(link.st_uid) ? "" : lib::fmt::Sprintf("uid %d", link.st_uid);
  if ((dir.st_mode & S_IWOTH) != 0) return "any account";
  return lib::fmt::Sprintf("a member of group %d", dir.st_gid);
}

}  // namespace

std::optional<lib::fs::Account> DestinationAccount(std::string_view dest) {
  // Each folder on the way as named, never where a link there leads now: the account
  // that owns a folder may have swapped what lies beneath it for a link to anywhere.
  // An account that owns any of them may move what lies beneath: the deepest such one
  // is the account whose folder the restore writes.
  const std::string path = lib::fs::Abs(dest);
  std::optional<lib::fs::Account> found;
  std::string cur;
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) cur += "/" + path.substr(start, end - start);
    start = end + 1;
    struct stat st {};
    if (::lstat(cur.empty() ? "/" : cur.c_str(), &st) != 0) break;
    if (st.st_uid != 0 && st.st_uid != ::geteuid()) found = lib::fs::AccountOf(st.st_uid, st.st_gid);
  }
  return found;
}

Error CheckDestinationPath(std::string_view dest) {
  // The path is walked folder by folder as the system would resolve it, each link
  // expanded in place, so a trusted link that leads through another account's folder
  // is judged there too.
  std::deque<std::string> rest;
  auto push = [&rest](std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
      size_t end = path.find('/', start);
      if (end == std::string_view::npos) end = path.size();
      if (end > start) parts.emplace_back(path.substr(start, end - start));
      start = end + 1;
    }
    rest.insert(rest.begin(), parts.begin(), parts.end());
  };
  push(lib::fs::Abs(dest));
  std::string cur = "/";
  int links = 0;
  while (!rest.empty()) {
    const std::string comp = std::move(rest.front());
    rest.pop_front();
    if (comp == ".") continue;
    if (comp == "..") {
      // cur holds no link: its parent is the one the system would reach.
      cur = lib::fs::ParentForMkdirAll(cur);
      if (cur.empty()) cur = "/";
      continue;
    }
    std::string next = lib::fs::Join(cur, comp);
    struct stat st {};
    if (::lstat(next.c_str(), &st) != 0) {
      if (errno == ENOENT) return nullptr;  // the rest is made by the restore
      return lib::errors::PathError("lstat", next, errno);
    }
    if (!S_ISLNK(st.st_mode)) {
      cur = std::move(next);
      continue;
    }
    struct stat dir {};
    if (::lstat(cur.c_str(), &dir) != 0) return lib::errors::PathError("lstat", cur, errno);
    if (std::string who = WhoCouldChangeLink(dir, st); !who.empty()) {
      return lib::errors::Errorf(
          "refusing to restore through the symbolic link %q: another account (%s) could have made or changed it",
          next, who);
    }
    if (++links > 40) return lib::errors::PathError("resolve", dest, ELOOP);
    auto target = lib::fs::Readlink(next);
    if (!target) return target.error();
    if (!target->empty() && target->front() == '/') cur = "/";
    push(*target);
  }
  return nullptr;
}

Restorer::Restorer(engine1::repository::Repository& repo, std::unique_ptr<engine1::RepositoryAccess> access,
                   engine1::SnapshotPtr sn)
    : SelectFilter([](std::string_view, const engine1::Node&) { return true; }),
      repo_(repo),
      access_(std::move(access)),
      sn_(std::move(sn)),
      direct_(*access_),
      vault_(direct_) {}

lib::Result<std::unique_ptr<Restorer>> Restorer::NewRestorer(const Context& ctx, engine1::repository::Repository& repo,
                                                             const engine1::ID& id) {
  auto access = std::make_unique<engine1::RepositoryAccess>(repo);
  auto sn = config::LoadSelectedSnapshot(ctx, *access, id);
  if (!sn) return Fail(sn.error());
  return std::unique_ptr<Restorer>(new Restorer(repo, std::move(access), std::move(*sn)));
}

void Restorer::reportError(const std::string& line) {
  if (errOut) {
    errOut(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

Error Restorer::walk(const Context& ctx, const std::function<void(const engine1::walk::TreeJob&)>& handle,
                     bool warn) {
  if (!sn_->Tree) return lib::errors::New("snapshot has no tree");
  auto [child, cancel] = lib::context::WithCancel(ctx);
  // The walk may run a little ahead of the consumer: a hand-over per item would cost
  // two task switches each, more than handling most items.
  lib::sync::Channel<engine1::walk::TreeJob> jobs(kWalkAhead);
  Error result;
  std::thread consumer([&, c = child, cancel = cancel] {
    while (true) {
      auto got = jobs.Recv(c);
      if (!got || !*got) break;
      const engine1::walk::TreeJob& job = **got;
      if (job.Error) {
        result = job.Error;
        break;
      }
      if (!job.Node) continue;
      if (!SelectFilter(job.Path, *job.Node)) continue;
      handle(job);
    }
    cancel();
  });
  engine1::walk::Tree(child, *access_, *sn_->Tree, false, jobs, engine1::walk::kWindowNodes, warn);
  consumer.join();
  cancel();
  if (!result && ctx.Err()) return ctx.Err();
  return result;
}

std::pair<engine1::Stat, Error> Restorer::GetRestoreStat(const Context& ctx) {
  engine1::Stat st;
  Error e = walk(ctx, [&](const engine1::walk::TreeJob& job) {
    if (job.Node->Type == "dir") {
      st.Dirs++;
    } else {
      st.Files++;
      st.Bytes += job.Node->Size;
      if (job.Node->Content) st.Blobs += job.Node->Content->size();
    }
  }, /*warn=*/false);  // the restore's own walk says what it cannot go into
  return {st, e};
}

Error Restorer::restoreNodeAsFile(const Context& ctx, const engine1::walk::TreeJob& job, bool overwrite,
                                  engine1::BlobLoader& content) {
  // Every look, create, change and rename below goes by path, and the account whose
  // folder this is may change what a path leads to at any moment: done as that
  // account, none of them reaches further than the account itself could. The tasks
  // that restore into a folder do nothing else, and end with the restore.
  if (account_) {
    if (Error e = lib::fs::ActAsFromNowOn(&*account_)) return e;
  }
  const engine1::Node& node = *job.Node;
  auto target = SafeTargetPath(opts_.DestPath, job.Path, node.Name);
  if (!target) return target.error();
  if (Error e = checkParents(job.Path)) return blockedByNonFolder(*target).value_or(e);
  struct stat st {};
  bool exists = ::lstat(target->c_str(), &st) == 0;
  if (!exists && errno != ENOENT) {
    const int err = errno;
    return blockedByNonFolder(*target).value_or(lib::errors::PathError("lstat", *target, err));
  }
  // A file does not turn into a folder, kept or overwritten: what the snapshot holds
  // beneath that folder has nowhere to go.
  if (exists && node.Type == "dir" && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) return blockedFolder(*target);
  // Folders this restore made for the items beneath them are still to be finished by
  // their own item (mode and times), even when existing items are kept.
  bool madeHere = false;
  if (exists && S_ISDIR(st.st_mode) && node.Type == "dir") {
    lib::sync::MutexLock l(fsMu_);
    madeHere = madeDirs_.contains(*target);
  }
  if (exists && !overwrite && !madeHere) {
    // A folder cannot stand in for a file: the file is not there, whatever is kept.
    if (S_ISDIR(st.st_mode) && node.Type != "dir") {
      return lib::errors::Errorf("a folder stands where the file %q would be restored", *target);
    }
    // Something is there already (a link counts as itself, never as what it names).
    return errKept();
  }
  if (exists && node.Type == "dir" && S_ISLNK(st.st_mode)) {
    return lib::errors::Errorf("refusing to restore a folder over the symbolic link %q", *target);
  }
  // Links are the one thing a restore makes that could turn a checked folder path into
  // one that leads elsewhere.
  if (node.Type == "symlink") {
    lib::sync::MutexLock l(fsMu_);
    checkedParents_.clear();
  }
  if (exists && node.Type == "symlink" && !S_ISDIR(st.st_mode)) {
    // A link cannot be made over an entry; replacing one never follows it.
    if (Error e = lib::fs::Remove(*target)) return e;
  }
  Error e = engine1::CreateAt(ctx, node, *target, content, progress_);
  if (!e && node.Type == "dir" && !exists) {
    lib::sync::MutexLock l(fsMu_);
    madeDirs_.insert(*target);
  }
  if (e && lib::fs::IsNotExist(e)) {
    std::string parent = lib::fs::ParentForMkdirAll(*target);
    for (std::string p = parent; p.size() > opts_.DestPath.size(); p = lib::fs::ParentForMkdirAll(p)) {
      struct stat pst {};
      if (::lstat(p.c_str(), &pst) == 0) break;
      lib::sync::MutexLock l(fsMu_);
      madeDirs_.insert(p);
    }
    Error m = lib::fs::MkdirAll(parent, 0700);
    if (m && !lib::fs::IsExist(m)) return m;
    // The folders above the item are all real folders now: those that were there had
    // no link among them (checkParents), the rest were just made.
    if (size_t slash = job.Path.rfind('/'); slash != std::string::npos) rememberChecked(job.Path.substr(0, slash));
    e = engine1::CreateAt(ctx, node, *target, content, progress_);
  }
  if (e) return e;
  if (node.Type == "dir") return engine1::RestoreTimestamps(node, *target);
  return nullptr;
}

Error Restorer::checkParents(std::string_view treePath) {
  size_t slash = treePath.rfind('/');
  if (slash == std::string_view::npos) return nullptr;  // right under the target folder
  std::string_view parent = treePath.substr(0, slash);
  // The items of one folder come one after another: its folders are checked once.
  {
    lib::sync::MutexLock l(fsMu_);
    if (checkedParents_.contains(parent)) return nullptr;
  }
  bool complete = false;
  // The destination's own path again: an account that owns a folder on it may have
  // put a link there since the restore began.
  if (Error e = CheckDestinationPath(opts_.DestPath)) return e;
  if (Error e = CheckNoLinkedParents(opts_.DestPath, treePath, complete)) return e;
  if (complete) rememberChecked(std::string(parent));
  return nullptr;
}

std::optional<Error> Restorer::blockedByNonFolder(const std::string& target) {
  for (std::string p = lib::fs::ParentForMkdirAll(target); p.size() > opts_.DestPath.size();
       p = lib::fs::ParentForMkdirAll(p)) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) return std::nullopt;
    return blockedFolder(p, S_ISLNK(st.st_mode));
  }
  return std::nullopt;
}

Error Restorer::blockedFolder(const std::string& folder, bool link) {
  {
    lib::sync::MutexLock l(fsMu_);
    if (!blockedFolders_.insert(folder).second) return errSaidForItsFolder();
  }
  return lib::errors::Errorf(link ? "a symbolic link stands where the folder %q would be restored"
                                  : "a file stands where the folder %q would be restored",
                             folder);
}

void Restorer::rememberChecked(std::string parent) {
  lib::sync::MutexLock l(fsMu_);
  if (checkedParents_.size() >= kCheckedParents) checkedParents_.clear();
  checkedParents_.insert(std::move(parent));
}

bool Restorer::wantsContent(const engine1::walk::TreeJob& job) const {
  if (opts_.Type != libquarn::RestoreTypeFolder || opts_.OverwriteExistingFiles) return true;
  auto target = SafeTargetPath(opts_.DestPath, job.Path, job.Node->Name);
  if (!target) return false;
  // Into a folder that was not there, nothing is in the way but what this restore
  // makes (its item checks again), so no look is needed for each item.
  if (freshTarget_) return true;
  struct stat st {};
  // The restore only adds entries, so one that is there now is still there when its
  // item comes up and is kept; if not, its content is loaded then.
  return ::lstat(target->c_str(), &st) != 0;
}

Error Restorer::restoreNodeAsNull(const Context& ctx, const engine1::walk::TreeJob& job,
                                  engine1::BlobLoader& content) {
  return engine1::StreamRestoreContentTo(ctx, *job.Node, lib::io::Discard(), content, progress_);
}

Error Restorer::restoreNodeAsProcess(const Context& ctx, const engine1::walk::TreeJob& job,
                                     engine1::BlobLoader& content) {
  auto prog = Program::Start(opts_.DestPath);
  if (!prog) return prog.error();
  Program& p = **prog;
  Error feedErr;
  std::thread feeder([&] {
    feedErr = engine1::StreamRestoreContentTo(ctx, *job.Node, p, content, progress_);
    p.AbortInput();
  });
  Error runErr = p.Wait(ctx);
  // A program that ended without reading all of its input leaves the feeder waiting.
  p.AbortInput();
  feeder.join();
  if (runErr) return runErr;
  // A program may end without reading all of its input; but one that succeeded on
  // input cut short by a content failure did not get the item.
  if (feedErr && !p.InputRefused()) return feedErr;
  return nullptr;
}

struct Restorer::Pending {
  engine1::walk::TreeJob job;
  std::unique_ptr<engine1::ContentReadAhead::Item> content;
};

void Restorer::finishItem(const engine1::walk::TreeJob& job, const Error& err) {
  if (lib::errors::Is(err, errKept())) {
    (job.Node->Type == "dir" ? keptFolders_ : kept_)++;
  } else if (lib::errors::Is(err, errSaidForItsFolder())) {
    // Not restored, and counted in the one error that named the folder.
  } else if (err) {
    // The snapshot's names may hold any byte; the line is read as one line.
    reportError(lib::fmt::Sprintf("Ignoring error for %s: %s\n", lib::lineproto::OneLine(job.Path),
                                  lib::lineproto::OneLine(err.Text())));
    engine1::Report(progress_, engine1::Stat{.Errors = 1});
  } else if (job.Node->Type == "dir") {
    engine1::Report(progress_, engine1::Stat{.Dirs = 1});
  } else {
    engine1::Report(progress_, engine1::Stat{.Files = 1});
  }
}

// Items are taken and finished (error line, progress) strictly in walk order. Into a
// folder, regular files and folders run side by side on a few helper tasks: a folder
// starts only once everything beneath it (all handed over before it) is done, so its
// times are still set last. Every other item (a link above all) waits until all before
// it are done and runs alone, and two items with the same path never run at once.
void Restorer::writeItems(const Context& ctx, lib::sync::Channel<Pending>& pending, const restoreTargetFn& target) {
  auto run = [&](Pending& p) {
    Error err = target(*this, ctx, p.job, p.content ? static_cast<engine1::BlobLoader&>(*p.content) : vault_);
    p.content.reset();
    return err;
  };
  int helpers = opts_.Type == libquarn::RestoreTypeFolder ? std::max(fileWriters, 1) : 1;
  if (helpers == 1) {
    for (;;) {
      auto got = pending.Recv(ctx);
      if (!got || !*got || ctx.Err()) return;
      Error err = run(**got);
      finishItem((*got)->job, err);
    }
  }

  struct Slot {
    Pending p;
    bool done = false;
    Error err;
    size_t beneath = 0;  // a waiting folder: the items beneath it not yet done
  };
  lib::sync::Mutex mu;
  // Helpers wait on workCv for queued items, this task on doneCv for finished ones.
  std::condition_variable workCv, doneCv;
  bool waiting = false;  // this task waits on doneCv
  std::deque<std::shared_ptr<Slot>> order;    // started, not yet finished, in walk order
  std::deque<std::shared_ptr<Slot>> queue;    // ready for the helpers
  std::vector<std::shared_ptr<Slot>> blocked; // folders waiting for what is beneath them
  std::multiset<std::string> running;         // paths of the items in order
  bool closing = false;
  auto isBeneath = [](const std::string& q, const std::string& path) {
    return q.size() > path.size() && q[path.size()] == '/' && q.starts_with(path);
  };
  // The items beneath the folder at path that are not done; mu held. Everything beneath
  // a folder is handed over before it, so the count only goes down afterwards.
  auto countBeneath = [&](const std::string& path) {
    size_t n = 0;
    for (const auto& o : order) n += !o->done && isBeneath(o->p.job.Path, path);
    return n;
  };
  // Item s is done: the folders above it that wait have one item less to wait for, and
  // those with none left are queued; mu held. Counting, rather than looking through
  // every item in progress for every waiting folder, keeps the lock's holds short.
  auto release = [&](const Slot& s) {
    for (size_t k = 0; k < blocked.size();) {
      if (!isBeneath(s.p.job.Path, blocked[k]->p.job.Path) || --blocked[k]->beneath > 0) {
        ++k;
        continue;
      }
      queue.push_back(blocked[k]);
      blocked.erase(blocked.begin() + static_cast<ptrdiff_t>(k));
      workCv.notify_one();
    }
  };
  std::vector<std::jthread> pool;
  for (int i = 0; i < helpers; ++i) {
    pool.emplace_back([&] {
      lib::sync::MutexLock l(mu);
      for (;;) {
        while (!closing && queue.empty()) l.Wait(workCv);
        if (queue.empty()) return;
        auto s = queue.front();
        queue.pop_front();
        l.Unlock();
        Error err = run(s->p);
        l.Lock();
        s->err = err;
        s->done = true;
        if (!blocked.empty()) release(*s);
        if (waiting) doneCv.notify_one();
      }
    });
  }
  // Finishes the leading items that are done; with all, waits for every one.
  auto finish = [&](lib::sync::MutexLock& l, bool all) REQUIRES(mu) {
    for (;;) {
      if (all) {
        waiting = true;
        while (!order.empty() && !order.front()->done) l.Wait(doneCv);
        waiting = false;
      }
      if (order.empty() || !order.front()->done) return;
      auto s = order.front();
      order.pop_front();
      running.erase(running.find(s->p.job.Path));
      mu.unlock();
      finishItem(s->p.job, s->err);
      mu.lock();
    }
  };
  const size_t limit = static_cast<size_t>(helpers) * 8;
  for (;;) {
    auto got = pending.Recv(ctx);
    if (!got || !*got || ctx.Err()) break;
    auto s = std::make_shared<Slot>(Slot{std::move(**got), false, nullptr});
    const engine1::walk::TreeJob& job = s->p.job;
    const std::string& type = job.Node->Type;
    lib::sync::MutexLock l(mu);
    finish(l, false);
    if ((type != "file" && type != "dir") || running.contains(job.Path)) {
      finish(l, true);
      l.Unlock();
      Error err = run(s->p);
      finishItem(job, err);
      continue;
    }
    while (order.size() >= limit) {
      waiting = true;
      while (!order.front()->done) l.Wait(doneCv);
      waiting = false;
      finish(l, false);
    }
    running.insert(job.Path);
    order.push_back(s);
    if (type == "dir" && (s->beneath = countBeneath(job.Path)) > 0) {
      blocked.push_back(s);
    } else {
      queue.push_back(s);
      workCv.notify_one();
    }
  }
  lib::sync::MutexLock l(mu);
  finish(l, true);
  closing = true;
  workCv.notify_all();
}

Error Restorer::RestoreTo(const Context& ctx, const libquarn::RestoreJobAdvancedOptions& opts) {
  // Without a destination a folder restore would land in the working folder, and a
  // program restore would start no program the user named.
  if (!opts.Valid() && opts.Type >= libquarn::RestoreTypeFolder && opts.Type <= libquarn::RestoreTypeProgramTar) {
    return ErrNoRestoreDestination();
  }
  opts_ = opts;
  {
    lib::sync::MutexLock l(fsMu_);
    checkedParents_.clear();
  }
  // Checked before anything is made, so that a refused destination gets nothing.
  if (opts.Type == libquarn::RestoreTypeFolder) {
    if (Error e = CheckDestinationPath(opts.DestPath)) return e;
  }
  {
    struct stat st {};
    freshTarget_ = opts.Type == libquarn::RestoreTypeFolder && ::lstat(opts.DestPath.c_str(), &st) != 0 && errno == ENOENT;
  }
  account_.reset();
  if (opts.Type == libquarn::RestoreTypeFolder && ::geteuid() == 0) account_ = DestinationAccount(opts.DestPath);
  restoreTargetFn target;
  using engine1::BlobLoader;
  using engine1::walk::TreeJob;
  switch (opts.Type) {
    case libquarn::RestoreTypeFolder:
      target = [ow = opts.OverwriteExistingFiles](Restorer& r, const Context& c, const TreeJob& j, BlobLoader& l) {
        return r.restoreNodeAsFile(c, j, ow, l);
      };
      break;
    case libquarn::RestoreTypeNowhere:
      target = [](Restorer& r, const Context& c, const TreeJob& j, BlobLoader& l) {
        return r.restoreNodeAsNull(c, j, l);
      };
      break;
    case libquarn::RestoreTypeProgramPerFile:
      target = [](Restorer& r, const Context& c, const TreeJob& j, BlobLoader& l) {
        return r.restoreNodeAsProcess(c, j, l);
      };
      break;
    case libquarn::RestoreTypeProgramTar: {
      auto tar = std::make_shared<tarballRestore>();
      if (Error e = tar->Setup(ctx, opts.DestPath)) return e;
      tar_ = tar;
      target = [tar](Restorer& r, const Context& c, const TreeJob& j, BlobLoader& l) {
        return tar->restore(c, j, l, r.progress_);
      };
      break;
    }
    default:
      return ErrInvalidRestoreType();
  }
  engine1::Start(progress_);
  // The walk hands the selected items over in order, each with its content queued on
  // the read-ahead; the writer restores them in that order (see writeItems), so output,
  // progress and error lines keep the walk's order while the loads of later items
  // overlap with the writes of earlier ones.
  Error e;
  {
    const bool remote = repo_.Backend().RoundTrips();
    // A remote vault's loads arrive in batches of up to 16 MiB on every worker, and
    // what the writer frees of one batch waits for the next: 10 to 40 MiB of freed
    // pages at a time. Handed back to the system at the default bound, they were
    // faulted in again for every batch, which cost a restore from an HTTP vault more
    // than twice the CPU of one from a folder.
    std::optional<lib::heapbound::Raise> keepBatches;
    if (remote) keepBatches.emplace(kRemoteKeptPages);
    engine1::ContentReadAhead ahead(ctx, vault_,
                                    readAhead.value_or(remote ? engine1::ReadAheadLimits::Remote()
                                                              : engine1::ReadAheadLimits{}));
    lib::sync::Channel<Pending> pending(
        std::max<size_t>(readAheadItems.value_or(remote ? kRemoteReadAheadItems : kReadAheadItems), 1));
    std::thread writer([&] {
      writeItems(ctx, pending, target);
      // Whatever the walk still hands over (only when cancelled) is dropped.
      pending.Close();
    });
    e = walk(ctx, [&](const engine1::walk::TreeJob& job) {
      Pending p{job, nullptr};
      if (engine1::HasRestoreContent(*job.Node) && wantsContent(job)) {
        p.content = ahead.Queue(*job.Node->Content, job.Node->Size);
      }
      // Waits while the writer is the whole item bound behind; ends when it stops.
      (void)pending.Send(ctx, std::move(p));
    });
    pending.Close();
    writer.join();
  }
  if (tar_) {
    // The archive's end blocks, the end of the program's input, and its result: a
    // failing program fails the restore.
    Error done = tar_->Done();
    tar_.reset();
    if (!e) e = done;
  }
  engine1::Done(progress_);
  return e;
}

}  // namespace engine1_cmd::tasks::restore
