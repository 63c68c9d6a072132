/*
 * Injects planned failures into file-system calls and imitates what a power loss takes from the
 * disk. Before picks a fault for a call, while Added, Removing, Moved, Synced, Written and
 * DataSynced append what happened to a journal in the state folder. PowerLoss reads that journal
 * back, damages unsynced file data, undoes name changes from newest to oldest and then deletes the
 * journal. Within a process the layer's mutex guards its rules, counters and journal appends.
 * SetFaultLayer and the environment decide which layer ActiveFaultLayer hands out.
 */
#include "lib/fs/faults.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "quarn_testhooks.h"
#include "lib/sync/thread_safety.h"

namespace lib::fs {

namespace fs = std::filesystem;

namespace {

// Indexed by FsOp, so the order must match the enum: FromPlan casts an index found here to FsOp,
// and InjectedError looks a name up by it.
constexpr const char* kOps[] = {"write", "read", "rename", "sync", "remove", "list", "datasync"};
constexpr int kOpCount = sizeof(kOps) / sizeof(kOps[0]);

// Gives "/a" for "/a/b/", "/" for "/a" and "." for "a". PowerLoss looks the result up among the
// folders of sync lines, so it must be spelled as Clean spells them.
std::string Parent(const std::string& p) {
  std::string s = p;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  size_t slash = s.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : s.substr(0, slash);
}

// Strips trailing slashes but keeps a lone "/", because roots and journal paths are compared as
// plain strings.
std::string Clean(const std::string& p) {
  std::string s = p;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Device 8 and inode 42 give "8-42". The key holds no space, so it can be a journal field as well
// as part of a file name.
std::string InodeKey(dev_t dev, ino_t ino) {
  return std::to_string(static_cast<unsigned long long>(dev)) + "-" + std::to_string(static_cast<unsigned long long>(ino));
}

// Reads the plan again because PowerLoss is static and has no layer to ask. The last "unsynced"
// line wins.
DataLoss PlannedDataLoss(const std::string& stateDir) {
  std::ifstream in(stateDir + "/plan");
  DataLoss loss = DataLoss::Drop;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first, how;
    if (!(words >> first >> how) || first != "unsynced") continue;
    if (how == "cut") loss = DataLoss::Cut;
    else if (how == "garble") loss = DataLoss::Garble;
    else loss = DataLoss::Drop;
  }
  return loss;
}

// What the power loss leaves of one file's data: the synced length kept, the rest gone,
// cut or garbled.
void LoseData(const std::string& path, int64_t synced, DataLoss loss, std::mt19937_64& rng) {
  int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  // Only a file longer than its synced length has something to lose. With 100 bytes of which 60
  // are synced, Drop leaves 60, Cut leaves 60 to 99, and Garble keeps the length but overwrites
  // bytes 60 to 99.
  if (::fstat(fd, &st) == 0 && st.st_size > synced) {
    const int64_t size = st.st_size;
    if (loss == DataLoss::Drop) {
      (void)!::ftruncate(fd, synced);
    } else if (loss == DataLoss::Cut) {
      (void)!::ftruncate(fd, synced + static_cast<int64_t>(rng() % static_cast<uint64_t>(size - synced)));
    } else {
      std::vector<uint8_t> junk(static_cast<size_t>(size - synced));
      for (auto& b : junk) b = static_cast<uint8_t>(rng());
      (void)!::pwrite(fd, junk.data(), junk.size(), synced);
    }
  }
  ::close(fd);
}

}  // namespace

lib::Result<std::unique_ptr<FaultLayer>> FaultLayer::FromPlan(const std::string& stateDir) {
  auto layer = std::make_unique<FaultLayer>(stateDir);
  std::ifstream in(stateDir + "/plan");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string op, action;
    FaultRule r;
    // These lines are only checked here and add no rule; PlannedDataLoss reads them when the power
    // goes.
    if (words >> op && op == "unsynced") {
      std::string how;
      words >> how;
      if (how != "drop" && how != "cut" && how != "garble")
        return lib::Fail(errors::Errorf("fault plan: unknown loss of unsynced data %q", how));
      continue;
    }
    std::istringstream again(line);
    // A line without an operation, a number and an action, such as a blank one, is skipped rather
    // than refused.
    if (!(again >> op >> r.nth >> action)) continue;
    again >> r.match;
    int i = 0;
    for (; i < kOpCount && op != kOps[i]; i++) {
    }
    if (i == kOpCount) return lib::Fail(errors::Errorf("fault plan: unknown operation %q", op));
    r.op = static_cast<FsOp>(i);
    // Here the word read into match is the age, and the real path part follows it. "list 0 younger
    // 30 data/" becomes a Drop rule with youngerThan 30 and match "data/".
    if (action == "younger") {
      int64_t seconds = 0;
      if (!(std::istringstream(r.match) >> seconds)) return lib::Fail(errors::Errorf("fault plan: %q needs seconds", line));
      r.youngerThan = seconds;
      r.action = FaultAction::Drop;
      r.match.clear();
      again >> r.match;
    } else if (action == "error") r.action = FaultAction::Error;
    else if (action == "drop") r.action = FaultAction::Drop;
    else if (action == "powerloss") r.action = FaultAction::PowerLoss;
    else return lib::Fail(errors::Errorf("fault plan: unknown action %q", action));
    layer->Add(std::move(r));
  }
  return layer;
}

// rules_ and calls_ run in parallel: calls_[i] counts the calls that rule i matched, so both must
// grow together under the lock.
void FaultLayer::Add(FaultRule r) {
  lib::sync::MutexLock l(mu_);
  rules_.push_back(std::move(r));
  calls_.push_back(0);
}

void FaultLayer::AddRoot(const std::string& root) {
  lib::sync::MutexLock l(mu_);
  const std::string r = Clean(root);
  for (const auto& have : roots_)
    if (have == r) return;
  roots_.push_back(r);
}

std::optional<std::string> FaultLayer::Relative(std::string_view path) const {
  // The deepest root that holds the path.
  const std::string* best = nullptr;
  for (const auto& r : roots_) {
    // The character after the root must be a slash, so "/v" holds "/v/a" but not "/vault". With
    // roots "/v" and "/v/sub", the path "/v/sub/x" becomes "x".
    const bool holds = path == r || (path.starts_with(r) && (r == "/" || path[r.size()] == '/'));
    if (holds && (!best || r.size() > best->size())) best = &r;
  }
  if (!best) return std::nullopt;
  std::string rel(path.substr(std::min(path.size(), best->size())));
  while (!rel.empty() && rel.front() == '/') rel.erase(0, 1);
  return rel;
}

std::optional<FaultAction> FaultLayer::Before(FsOp op, std::string_view path, std::optional<int64_t> ageSeconds) {
  std::optional<FaultAction> chosen;
  {
    lib::sync::MutexLock l(mu_);
    const std::optional<std::string> rel = Relative(path);
    for (size_t i = 0; i < rules_.size(); i++) {
      const FaultRule& r = rules_[i];
      if (r.op != op) continue;
      const bool whole = r.match.starts_with('/');
      // An empty match is not a whole-path part, so it fits every path below a root and none
      // outside.
      if (whole ? path.find(r.match) == std::string_view::npos : !rel || rel->find(r.match) == std::string::npos)
        continue;
      // When the caller gives no age, a rule with an age limit neither applies nor counts the
      // call.
      if (r.youngerThan && !(ageSeconds && *ageSeconds < *r.youngerThan)) continue;
      ++calls_[i];
      // The first rule that is due decides, but the loop goes on so that later matching rules
      // still count this call. With nth 3 only the third matching call is chosen.
      if (!chosen && (r.nth == 0 || calls_[i] == r.nth)) chosen = r.action;
    }
    if (chosen) ++chosen_;
  }
  // LosePower locks mu_ itself, so it must run after the scope above has released it.
  if (chosen == FaultAction::PowerLoss) LosePower();
  return chosen;
}

int FaultLayer::Chosen() const {
  lib::sync::MutexLock l(mu_);
  return chosen_;
}

lib::Error FaultLayer::InjectedError(FsOp op, std::string_view path) const {
  std::optional<std::string> rel;
  {
    lib::sync::MutexLock l(mu_);
    rel = Relative(path);
  }
  return errors::Errorf("%s %s: injected fault: input/output error", kOps[static_cast<int>(op)],
                        rel ? *rel : std::string(path));
}

void FaultLayer::Append(const std::string& line) {
  // Opened anew for each line: O_APPEND writes at the current end even after another process has
  // added lines, and O_CREAT starts a new journal after a power loss removed the old one. Callers
  // hold mu_.
  int fd = ::open((stateDir_ + "/journal").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::string l = line + "\n";
  (void)!::write(fd, l.data(), l.size());
  ::close(fd);
}

void FaultLayer::Added(const std::string& fsPath) {
  lib::sync::MutexLock l(mu_);
  Append("A " + Clean(fsPath));
}

// Must be called while the name still exists, since the hard link is what keeps the content for
// PowerLoss. If no link can be made, as for a folder, nothing is journaled.
void FaultLayer::Removing(const std::string& fsPath) {
  lib::sync::MutexLock l(mu_);
  const std::string copy = stateDir_ + "/removed-" + std::to_string(getpid()) + "-" + std::to_string(copies_++);
  std::error_code ec;
  fs::create_hard_link(fsPath, copy, ec);
  if (!ec) Append("R " + Clean(fsPath) + " " + copy);
}

// Called after the rename, so the copy is linked from the new name. Replayed backwards, the "A"
// line takes the new name away before the "R" line brings the old one back.
void FaultLayer::Moved(const std::string& from, const std::string& to) {
  lib::sync::MutexLock l(mu_);
  const std::string copy = stateDir_ + "/removed-" + std::to_string(getpid()) + "-" + std::to_string(copies_++);
  std::error_code ec;
  fs::create_hard_link(to, copy, ec);
  if (!ec) Append("R " + Clean(from) + " " + copy);
  Append("A " + Clean(to));
}

void FaultLayer::Synced(const std::string& fsDir) {
  lib::sync::MutexLock l(mu_);
  Append("S " + Clean(fsDir));
}

void FaultLayer::Written(int fd, const std::string& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return;
  lib::sync::MutexLock l(mu_);
  // Only the first write since the last data sync is journaled; further ones would not change what
  // PowerLoss does.
  if (!dirty_.insert({st.st_dev, st.st_ino}).second) return;
  // A second name in the state folder finds the file at a power loss wherever it was
  // moved since; a file on another file system is found by the path it was written at.
  const std::string key = InodeKey(st.st_dev, st.st_ino);
  const std::string held = stateDir_ + "/data-" + key;
  if (::link(path.c_str(), held.c_str()) != 0 && errno != EEXIST) {
    Append("W " + key + " " + Clean(path));
  } else {
    Append("W " + key + " " + held);
  }
}

// Forgetting the inode makes the next Written journal it again. The size goes into the "D" line as
// the length a later power loss must keep.
void FaultLayer::DataSynced(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return;
  lib::sync::MutexLock l(mu_);
  dirty_.erase({st.st_dev, st.st_ino});
  ::unlink((stateDir_ + "/data-" + InodeKey(st.st_dev, st.st_ino)).c_str());
  Append("D " + InodeKey(st.st_dev, st.st_ino) + " " + std::to_string(static_cast<long long>(st.st_size)));
}

lib::Error FaultLayer::PowerLoss(const std::string& stateDir) {
  struct Change {
    char kind;
    std::string path, copy;
  };
  std::vector<Change> log;
  // Per file written: where to find it, and the length its last sync made durable.
  struct Data {
    std::string path;
    bool dirty = false;
    int64_t synced = 0;
  };
  std::map<std::string, Data> data;
  {
    std::ifstream in(stateDir + "/journal");
    std::string line;
    while (std::getline(in, line)) {
      if (line.size() < 3) continue;
      Change c{line[0], line.substr(2), ""};
      if (c.kind == 'W' || c.kind == 'D') {
        size_t sp = c.path.find(' ');
        if (sp == std::string::npos) continue;
        // One entry gathers all lines of a file, and a "W" leaves synced untouched. After "D" with
        // 60 and a new "W", the file is dirty with 60 bytes durable; without any "D" nothing is.
        Data& d = data[c.path.substr(0, sp)];
        if (c.kind == 'W') {
          d.path = c.path.substr(sp + 1);
          d.dirty = true;
        } else {
          d.dirty = false;
          d.synced = std::atoll(c.path.c_str() + sp + 1);
        }
        continue;
      }
      if (c.kind == 'R') {
        // Splitting at the last space lets the path hold spaces, but needs a state folder whose
        // path has none.
        size_t sp = c.path.rfind(' ');
        if (sp == std::string::npos) continue;
        c.copy = c.path.substr(sp + 1);
        c.path = c.path.substr(0, sp);
      }
      log.push_back(std::move(c));
    }
  }
  std::random_device seed;
  std::mt19937_64 rng(seed());
  const DataLoss loss = PlannedDataLoss(stateDir);
  // Comes before the names are undone, while files recorded by their own path can still be reached
  // there.
  for (const auto& [key, d] : data)
    if (d.dirty && !d.path.empty()) LoseData(d.path, d.synced, loss, rng);
  // The last sync of each folder: a change before it is durable.
  std::map<std::string, size_t> lastSync;
  for (size_t i = 0; i < log.size(); i++)
    if (log[i].kind == 'S') lastSync[log[i].path] = i;
  std::error_code ec;
  // Newest first, so each step meets the names as they stood just after that change. For "A /v/a",
  // "S /v", "R /v/a" the addition is durable, while the removal after the sync is undone and /v/a
  // returns.
  for (size_t i = log.size(); i-- > 0;) {
    const Change& c = log[i];
    if (c.kind == 'S') continue;
    auto s = lastSync.find(Parent(c.path));
    if (s != lastSync.end() && s->second > i) continue;
    if (c.kind == 'A') {
      fs::remove_all(c.path, ec);
    } else if (!fs::exists(fs::symlink_status(c.path))) {
      fs::create_hard_link(c.copy, c.path, ec);
    }
  }
  // The copies can go only now, as the loop above links names back from them.
  for (const Change& c : log)
    if (c.kind == 'R') fs::remove(c.copy, ec);
  for (const auto& e : fs::directory_iterator(stateDir, ec))
    if (e.path().filename().string().starts_with("data-")) fs::remove(e.path(), ec);
  fs::remove(stateDir + "/journal", ec);
  // What is on disk now is what survived; make it so for the next power loss too.
  ::sync();
  return {};
}

void FaultLayer::LosePower() {
  // Held to the end: no other task of the process journals a change after the drop.
  mu_.lock();
  // SIGKILL cannot be caught, so no destructor or exit handler runs. The loop after it keeps this
  // thread from returning before the signal takes effect.
  PowerLoss(stateDir_).Ignore();
  ::kill(::getpid(), SIGKILL);
  for (;;) ::pause();
}

namespace {

lib::sync::Mutex activeMu;
std::atomic<FaultLayer*> active{nullptr};
// Kept apart from the pointer so that setting a null layer is a choice too, one that also switches
// off the environment's layer.
std::atomic<bool> activeSet{false};

// Every layer ever put under the process stays alive: a task may still be in one that
// another has just replaced.
std::vector<std::shared_ptr<FaultLayer>>& Kept() {
  // Both places that add to this list hold activeMu.
  static std::vector<std::shared_ptr<FaultLayer>> kept;
  return kept;
}

lib::Result<FaultLayer*>& FromEnvironment() {
  // Runs once per process: the layer or the plan's error is kept, and later changes to the
  // variable have no effect.
  static lib::Result<FaultLayer*> layer = []() -> lib::Result<FaultLayer*> {
#if QUARN_TEST_HOOKS
    const char* d = std::getenv("QUARN_TEST_STORAGE_FAULTS");
    if (!d || !*d) return nullptr;
    auto made = FaultLayer::FromPlan(d);
    if (!made) return lib::Fail(made.error());
    std::shared_ptr<FaultLayer> shared(std::move(*made));
    lib::sync::MutexLock l(activeMu);
    Kept().push_back(shared);
    return shared.get();
#else
    return nullptr;
#endif
  }();
  return layer;
}

}  // namespace

FaultLayer* ActiveFaultLayer() {
  // A layer a test put there explicitly; the environment's only in test builds.
  if (activeSet.load(std::memory_order_acquire)) return active.load(std::memory_order_acquire);
#if QUARN_TEST_HOOKS
  // A bad plan yields null here; its error is reported by FaultLayerFromEnvironment.
  static FaultLayer* fromEnv = [] {
    auto& r = FromEnvironment();
    return r ? *r : nullptr;
  }();
  // Checked again because another thread may have set a layer while the plan was being read.
  if (activeSet.load(std::memory_order_acquire)) return active.load(std::memory_order_acquire);
  return fromEnv;
#else
  return nullptr;
#endif
}

void SetFaultLayer(std::shared_ptr<FaultLayer> layer) {
  lib::sync::MutexLock l(activeMu);
  // The pointer is stored before the flag, so a reader that sees the flag set also sees this
  // pointer or a newer one.
  active.store(layer.get(), std::memory_order_release);
  activeSet.store(true, std::memory_order_release);
  if (layer) Kept().push_back(std::move(layer));
}

lib::Result<FaultLayer*> FaultLayerFromEnvironment() {
  auto& r = FromEnvironment();
  // A plan error is returned even when a layer has been set explicitly.
  if (!r) return lib::Fail(r.error());
  if (activeSet.load(std::memory_order_acquire)) return active.load(std::memory_order_acquire);
  return *r;
}

}  // namespace lib::fs
