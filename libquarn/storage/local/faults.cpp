/*
 * Injects file system faults by plan and imitates a power loss. Before picks the fault, if one is
 * due, for an operation. Added, Removing and Synced journal the changes to folders, and PowerLoss
 * reads that journal to undo those no folder sync had made durable. Rules, call counts and journal
 * writes share one mutex.
 */
#include "libquarn/storage/local/faults.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "lib/fs/fs.h"

namespace libquarn::storage::local {

namespace errors = lib::errors;
namespace fs = std::filesystem;

namespace {

// The position is the FsOp value: FromPlan casts an index to FsOp and InjectedError casts back, so
// the order must match the enum.
constexpr const char* kOps[] = {"write", "read", "rename", "sync", "remove", "list"};
constexpr int kOpCount = sizeof(kOps) / sizeof(kOps[0]);

std::string Parent(const std::string& p) {
  std::string s = p;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  size_t slash = s.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : s.substr(0, slash);
}

// Journal paths are compared as text, so "d/" and "d" must be written alike for a sync to cover
// its folder's changes.
std::string Clean(const std::string& p) {
  std::string s = p;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

// One rule per line: operation, count, action and an optional part of the path. "write 3 error
// pack" fails the third write whose path contains "pack". A missing plan gives a layer without
// rules.
lib::Result<std::unique_ptr<FaultLayer>> FaultLayer::FromPlan(const std::string& stateDir) {
  auto layer = std::make_unique<FaultLayer>(stateDir);
  std::ifstream in(stateDir + "/plan");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string op, action;
    FaultRule r;
    if (!(words >> op >> r.nth >> action)) continue;
    words >> r.match;
    int i = 0;
    for (; i < kOpCount && op != kOps[i]; i++) {
    }
    if (i == kOpCount) return lib::Fail(errors::Errorf("fault plan: unknown operation %q", op));
    r.op = static_cast<FsOp>(i);
    // Here the fourth word, already read into match, is the age and a fifth is the path part:
    // "remove 0 younger 60 pack" drops each removal of a matching path less than 60 seconds old.
    if (action == "younger") {
      int64_t seconds = 0;
      if (!(std::istringstream(r.match) >> seconds)) return lib::Fail(errors::Errorf("fault plan: %q needs seconds", line));
      r.youngerThan = seconds;
      r.action = FaultAction::Drop;
      r.match.clear();
      words >> r.match;
    } else if (action == "error") r.action = FaultAction::Error;
    else if (action == "drop") r.action = FaultAction::Drop;
    else if (action == "powerloss") r.action = FaultAction::PowerLoss;
    else return lib::Fail(errors::Errorf("fault plan: unknown action %q", action));
    layer->Add(std::move(r));
  }
  return layer;
}

void FaultLayer::Add(FaultRule r) {
  std::lock_guard l(mu_);
  rules_.push_back(std::move(r));
  // calls_[i] counts for rules_[i], so the two must grow together.
  calls_.push_back(0);
}

std::optional<FaultAction> FaultLayer::Before(FsOp op, std::string_view rel, std::optional<int64_t> ageSeconds) {
  std::optional<FaultAction> chosen;
  {
    std::lock_guard l(mu_);
    for (size_t i = 0; i < rules_.size(); i++) {
      const FaultRule& r = rules_[i];
      if (r.op != op || rel.find(r.match) == std::string_view::npos) continue;
      if (r.youngerThan && !(ageSeconds && *ageSeconds < *r.youngerThan)) continue;
      // Counting goes on after a rule has been chosen, so a later rule's nth call stays right. The
      // first due rule wins, and nth 0 is due each time.
      ++calls_[i];
      if (!chosen && (r.nth == 0 || calls_[i] == r.nth)) chosen = r.action;
    }
  }
  // Runs after the lock is released, since LosePower takes the same mutex and does not return.
  if (chosen == FaultAction::PowerLoss) LosePower();
  return chosen;
}

lib::Error FaultLayer::InjectedError(FsOp op, std::string_view rel) {
  return errors::Errorf("%s %s: injected fault: input/output error", kOps[static_cast<int>(op)], rel);
}

// The caller holds mu_. O_APPEND puts each line at the end of the journal, and writing without a
// user-space buffer lets it outlive a killed process.
void FaultLayer::Append(const std::string& line) {
  int fd = ::open((stateDir_ + "/journal").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::string l = line + "\n";
  (void)!::write(fd, l.data(), l.size());
  ::close(fd);
}

void FaultLayer::Added(const std::string& fsPath) {
  std::lock_guard l(mu_);
  Append("A " + Clean(fsPath));
}

// Must run before the file goes: the hard link keeps its content reachable for PowerLoss. If no
// link can be made, nothing is journaled.
void FaultLayer::Removing(const std::string& fsPath) {
  std::lock_guard l(mu_);
  const std::string copy = stateDir_ + "/removed-" + std::to_string(getpid()) + "-" + std::to_string(copies_++);
  std::error_code ec;
  fs::create_hard_link(fsPath, copy, ec);
  if (!ec) Append("R " + Clean(fsPath) + " " + copy);
}

void FaultLayer::Synced(const std::string& fsDir) {
  std::lock_guard l(mu_);
  Append("S " + Clean(fsDir));
}

lib::Error FaultLayer::PowerLoss(const std::string& stateDir) {
  struct Change {
    char kind;
    std::string path, copy;
  };
  std::vector<Change> log;
  {
    std::ifstream in(stateDir + "/journal");
    std::string line;
    while (std::getline(in, line)) {
      if (line.size() < 3) continue;
      Change c{line[0], line.substr(2), ""};
      if (c.kind == 'R') {
        // The copy follows the last space, so the removed path may contain spaces itself.
        size_t sp = c.path.rfind(' ');
        if (sp == std::string::npos) continue;
        c.copy = c.path.substr(sp + 1);
        c.path = c.path.substr(0, sp);
      }
      log.push_back(std::move(c));
    }
  }
  // The last sync of each folder: a change before it is durable.
  std::map<std::string, size_t> lastSync;
  for (size_t i = 0; i < log.size(); i++)
    if (log[i].kind == 'S') lastSync[log[i].path] = i;
  std::error_code ec;
  // Newest first, so a replaced file comes back: for "R d/x" then "A d/x", the new file is removed
  // and then the old one linked again. With "S d" at index 1, a change in d at index 0 stays and
  // one at index 2 is undone.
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
  for (const Change& c : log)
    if (c.kind == 'R') fs::remove(c.copy, ec);
  fs::remove(stateDir + "/journal", ec);
  // What is on disk now is what survived; make it so for the next power loss too.
  ::sync();
  return {};
}

void FaultLayer::LosePower() {
  // Held to the end: no other task of the process journals a change after the drop.
  mu_.lock();
  // PowerLoss takes no lock, so calling it with mu_ held cannot block. SIGKILL then ends the
  // process without destructors or flushing.
  PowerLoss(stateDir_).Ignore();
  ::kill(::getpid(), SIGKILL);
  for (;;) ::pause();
}

}  // namespace libquarn::storage::local
