#include "tests/simulate/world.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine1/lock.h"
#include "engine1/repository/repository.h"
#include "engine1_cmd/config/config.h"
#include "engine1_cmd/config/locks.h"
#include "engine1_cmd/config/repo.h"
#include "lib/encoding/base64/base64.h"
#include "lib/json/writer.h"
#include "lib/sync/thread_safety.h"
#include "libquarn/storage/local/faults.h"
#include "tests/support/answer_proxy.h"
#include "tests/support/engine_output.h"
#include "tests/support/eventually.h"
#include "tests/support/program_child.h"
#include "tests/support/s3rver.h"
#include "tests/support/sshd.h"
#include "tests/support/torvik_run.h"
#include "tests/support/vault_check.h"

namespace tests::simulate {

namespace fs = std::filesystem;
using tests::support::ProgramChild;
using tests::support::ReadWhole;

// ---------------------------------------------------------------------------------------
// Events

const std::vector<std::pair<std::string, int>>& EventKinds() {
  static const std::vector<std::pair<std::string, int>> kinds = {
      // Work on a computer's tree.
      {"write", 10}, {"grow", 4}, {"shrink", 3}, {"empty", 2}, {"rename", 3}, {"remove", 3}, {"sparse", 2},
      {"deep", 1}, {"wide", 1}, {"oddname", 2}, {"link", 2}, {"chmod", 2}, {"rmdir", 1},
      // Jobs.
      {"backup", 14}, {"restore-nowhere", 2}, {"delete", 3}, {"prune", 3}, {"hour", 3}, {"deepverify", 3},
      {"remove-file", 2}, {"rebuild-index", 1}, {"lockaudit", 1}, {"unlock", 2}, {"pair", 3},
      // Faults.
      {"kill", 4}, {"powerloss", 2}, {"job-powerloss", 3}, {"io-error", 3}, {"dropped-write", 2},
      {"stale-listing", 1}, {"damage", 2}, {"clock", 2}};
  return kinds;
}

const std::vector<std::pair<std::string, int>>& RemoteEventKinds() {
  // A store whose answers come through the proxy lies in them too.
  static const std::vector<std::pair<std::string, int>> kinds = {{"lie", 3}};
  return kinds;
}

namespace {

bool IsTreeWork(const std::string& k) {
  static const std::set<std::string> tree = {"write",  "grow", "shrink", "empty", "rename", "remove", "sparse",
                                             "deep",   "wide", "oddname", "link", "chmod",  "rmdir"};
  return tree.contains(k);
}

}  // namespace

std::string Event::Line() const { return kind + " " + std::to_string(computer) + " " + std::to_string(arg); }

std::optional<Event> Event::Parse(const std::string& line) {
  if (line.empty() || line[0] == '#') return std::nullopt;
  std::istringstream in(line);
  Event e;
  if (!(in >> e.kind >> e.computer >> e.arg)) return std::nullopt;
  for (const auto* kinds : {&EventKinds(), &RemoteEventKinds()}) {
    for (const auto& [k, w] : *kinds) {
      if (k == e.kind) return e;
    }
  }
  return std::nullopt;
}

Event Draw(std::mt19937_64& rng, int computers, const std::string& store, const std::set<std::string>& leaveOut) {
  std::vector<std::pair<std::string, int>> kinds = EventKinds();
  if (store == "s3") kinds.insert(kinds.end(), RemoteEventKinds().begin(), RemoteEventKinds().end());
  std::erase_if(kinds, [&](const auto& k) { return leaveOut.contains(k.first); });
  int total = 0;
  for (const auto& [k, w] : kinds) total += w;
  int pick = static_cast<int>(rng() % static_cast<uint64_t>(total));
  Event e;
  for (const auto& [k, w] : kinds) {
    if (pick < w) {
      e.kind = k;
      break;
    }
    pick -= w;
  }
  e.computer = static_cast<int>(rng() % static_cast<uint64_t>(std::max(computers, 1)));
  e.arg = rng();
  return e;
}

std::vector<Event> DrawEvents(uint64_t seed, int computers, size_t n, const std::string& store) {
  std::mt19937_64 rng(seed);
  std::vector<Event> out;
  for (size_t i = 0; i < n; i++) out.push_back(Draw(rng, computers, store));
  return out;
}

std::vector<Event> ReadLog(const std::string& path) {
  std::ifstream in(path);
  std::vector<Event> out;
  std::string line;
  while (std::getline(in, line)) {
    if (auto e = Event::Parse(line)) out.push_back(*e);
  }
  return out;
}

void WriteLog(const std::string& path, const std::vector<Event>& log) {
  std::ofstream out(path);
  for (const Event& e : log) out << e.Line() << "\n";
}

std::string Failure::Text() const {
  return "check failed " + (heal ? std::string("in the heal") : "at event " + std::to_string(event)) + ": " + check +
         "\n  expected: " + expected +
         "\n  seen:     " + seen;
}

std::string Outcome::Summary() const {
  const auto line = [](const std::map<std::string, int>& m) {
    std::string s;
    int total = 0;
    for (const auto& [k, n] : m) {
      s += (s.empty() ? "" : ", ") + k + " " + std::to_string(n);
      total += n;
    }
    return std::to_string(total) + (s.empty() ? "" : " (" + s + ")");
  };
  std::string s = "events: " + line(events) + "\nfaults met: " + line(faults) + "\nchecks made: " + line(checks) + "\n";
  s += failure ? failure->Text() + "\n" : "every check held\n";
  return s;
}

// ---------------------------------------------------------------------------------------
// The model

namespace {

// One entry of a tree as the model keeps it: its kind, the hash of its bytes (a link's
// target), its permission bits.
struct Entry {
  char kind = 'f';  // 'f' file, 'd' folder, 'l' link
  std::string hash;
  unsigned mode = 0;
  friend bool operator==(const Entry&, const Entry&) = default;
};
using TreeModel = std::map<std::string, Entry>;

std::string Show(const std::string& path, const Entry& e) {
  std::string p;
  for (unsigned char c : path) {
    if (c >= 0x20 && c < 0x7f) p += static_cast<char>(c);
    else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02x", c);
      p += b;
    }
  }
  char m[8];
  std::snprintf(m, sizeof m, "%o", e.mode);
  return p + " (" + std::string(1, e.kind) + " " + e.hash.substr(0, 12) + " mode " + m + ")";
}

TreeModel Capture(const std::string& root) {
  TreeModel out;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path& p = it->path();
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) continue;
    Entry e;
    e.mode = st.st_mode & 07777;
    if (S_ISLNK(st.st_mode)) {
      e.kind = 'l';
      e.hash = fs::read_symlink(p, ec).string();
      e.mode = 0;
    } else if (S_ISDIR(st.st_mode)) {
      e.kind = 'd';
    } else if (S_ISREG(st.st_mode)) {
      e.hash = tests::support::Sha256Hex(ReadWhole(p));
    } else {
      continue;
    }
    out[fs::relative(p, root).string()] = e;
  }
  return out;
}

// The first difference between what a snapshot held and what was restored.
std::optional<std::pair<std::string, std::string>> Differ(const TreeModel& want, const TreeModel& got) {
  for (const auto& [path, e] : want) {
    auto g = got.find(path);
    if (g == got.end()) return std::pair{Show(path, e), "absent"};
    if (!(g->second == e)) return std::pair{Show(path, e), Show(path, g->second)};
  }
  for (const auto& [path, e] : got) {
    if (!want.contains(path)) return std::pair{"nothing at " + Show(path, e), Show(path, e)};
  }
  return std::nullopt;
}

struct SnapModel {
  int computer = 0;
  TreeModel tree;
  // A job reported it saved (or a later backup of its computer ran): it must restore.
  bool vouched = false;
  // The simulation damaged its own file.
  bool fileLost = false;
  std::optional<std::set<std::string>> blobs;  // every tree and data blob it uses, once read
  // A snapshot left by one of two failed backups at once may hold either tree.
  std::optional<TreeModel> other;
  // A job said it saved it: a power loss may not take it back. One a killed or failed
  // job left may never have been made durable, and a power loss may take it.
  bool reported = false;
};

// What the vault's files hold, read without the engine.
struct View {
  std::map<std::string, std::set<std::string>> intact;  // blob → packs where it opens and hashes to its ID
  std::map<std::string, std::string> where;            // blob → one such pack's path
  std::map<std::string, tests::support::PackedBlob> place;
  std::map<std::string, std::set<std::string>> indexed;
  std::set<std::string> packs, snapshots;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// The world

namespace {

using tests::support::AnswerProxy;
using tests::support::HttpHeaders;
using tests::support::HttpReply;
using tests::support::HttpRequest;

constexpr const char* kBucket = "sim";
constexpr const char* kS3Folder = "vault";  // in the bucket
constexpr std::string_view kS3Suffix = "._S3rver_object";

// A line of a fault plan read as what the S3 store's proxy does to the engine's
// requests: a write (its move into place, its sync) is a PUT, a removal a DELETE, a
// read a GET. An error is a 500 in the server's place; a dropped write is answered 200
// and never stored; a power loss is the request done by the server and answered 500;
// "list 0 younger S" leaves out of every listing what was stored less than S seconds
// ago. "lie flip|cut|gone N NAME" alters the answers to N reads (0: every one) of the
// object named NAME: a byte flipped, the body cut short, or not found.
// An error at every call is an outage of the first kOutage calls: the engine retries a
// request answered 500 for minutes on end (ten tries, waits growing to 90 s) before it
// gives up, and an outage longer than that is a plain test's to wait out.
class StoreLies {
 public:
  // objects: the bucket's folder in the server's data, where each key's file lies.
  StoreLies(const std::string& line, std::string objects) : objects_(std::move(objects)) {
    std::istringstream in(line);
    std::string op;
    in >> op;
    if (op == "lie") {
      in >> action_ >> times_ >> part_;
      method_ = "GET";
      return;
    }
    in >> nth_ >> action_;
    if (action_ == "younger") {
      in >> younger_;
      method_ = "LIST";
      return;
    }
    in >> part_;
    method_ = op == "read" ? "GET" : op == "remove" ? "DELETE" : "PUT";
    if (!part_.empty()) part_ = std::string(kBucket) + "/" + kS3Folder + "/" + part_;
  }

  std::optional<HttpReply> StandIn(const HttpRequest& r) {
    if (!Matches(r) || action_ == "younger" || action_ == "flip" || action_ == "cut") return std::nullopt;
    if (action_ == "gone") {
      if (!Lie()) return std::nullopt;
      return HttpReply{404, "<?xml version=\"1.0\"?><Error><Code>NoSuchKey</Code></Error>", {}};
    }
    if (!Chosen()) return std::nullopt;
    met_++;
    if (action_ == "error") return HttpReply{500, "<?xml version=\"1.0\"?><Error><Code>InternalError</Code></Error>", {}};
    if (action_ == "drop") return HttpReply{r.Method == "DELETE" ? 204 : 200, "", {}};
    // A power loss: done, and answered as failed.
    lib::sync::MutexLock l(mu_);
    doneButFailed_.insert(r.Target);
    return std::nullopt;
  }

  void Rule(const HttpRequest& r, int& status, const HttpHeaders& headers, std::string& body) {
    if (action_ == "powerloss") {
      lib::sync::MutexLock l(mu_);
      if (doneButFailed_.erase(r.Target)) {
        status = 500;
        body = "<?xml version=\"1.0\"?><Error><Code>InternalError</Code></Error>";
      }
      return;
    }
    if (action_ == "younger" && Matches(r) && status == 200) {
      const auto now = fs::file_time_type::clock::now();
      AnswerProxy::LeaveOut(body, [&](const std::string& key) {
        std::error_code ec;
        const auto t = fs::last_write_time(fs::path(objects_).parent_path().string() + "/" + key + std::string(kS3Suffix), ec);
        const bool young = !ec && now - t < std::chrono::seconds(younger_);
        if (young) met_++;
        return young;
      });
      return;
    }
    if ((action_ == "flip" || action_ == "cut") && Matches(r) && status / 100 == 2 && AnswerProxy::Whole(status, headers) &&
        body.size() >= 2 && Lie()) {
      if (action_ == "flip") body[body.size() / 2] = static_cast<char>(body[body.size() / 2] ^ 0x10);
      else body.resize(body.size() / 2);
    }
  }

  // How many answers were altered or stood in for.
  int Met() const { return met_; }

 private:
  bool Matches(const HttpRequest& r) const {
    if (method_ == "LIST") return r.Method == "GET" && r.Target.find("list-type=2") != std::string::npos;
    if (r.Method != method_ || r.Target.find("list-type=2") != std::string::npos) return false;
    if (action_ == "flip" || action_ == "cut" || action_ == "gone") return r.Endpoint.find(part_) != std::string::npos;
    return part_.empty() ? r.Endpoint.starts_with(std::string(kBucket) + "/") : r.Endpoint.starts_with(part_);
  }
  static constexpr int kOutage = 4;
  bool Chosen() {
    const int n = ++seen_;
    return nth_ == 0 ? (action_ != "error" || n <= kOutage) : n == nth_;
  }
  bool Lie() {
    if (times_ != 0 && seen_.fetch_add(1) >= times_) return false;
    met_++;
    return true;
  }

  std::string objects_, method_, action_, part_;
  int nth_ = 1, times_ = 0;
  int64_t younger_ = 0;
  std::atomic<int> seen_{0}, met_{0};
  lib::sync::Mutex mu_;
  std::set<std::string> doneButFailed_ GUARDED_BY(mu_);
};

class World {
 public:
  World(const Options& o, Outcome& out) : o_(o), out_(out) {}
  ~World();

  bool Start();
  // Applies the event and checks the invariants; false once a check failed.
  bool Apply(const Event& e);
  bool Heal();

 private:
  struct Job {
    int code = -1;
    std::string out, err;
    bool killed = false;
  };
  using KillWhen = std::optional<int>;  // kill -9 once the vault holds this many more files

  std::map<std::string, std::string> Env(int c) const;
  std::unique_ptr<ProgramChild> Launch(int c, const std::vector<std::string>& args, const std::string& input);
  bool Finish(ProgramChild& p, const std::string& what, Job& j, KillWhen kill = std::nullopt);
  Job Run(int c, const std::vector<std::string>& args, const std::string& input = "", const std::string& plan = "",
          KillWhen kill = std::nullopt);
  void Plan(const std::string& plan);

  bool Fail(const std::string& check, const std::string& expected, const std::string& seen);
  void Checked(const std::string& check) { out_.checks[check]++; }

  // Jobs as the model follows them.
  bool Backup(int c, const std::string& plan = "", KillWhen kill = std::nullopt);
  bool Cleanup(int c, const std::vector<std::string>& remove, const std::string& plan = "",
               KillWhen kill = std::nullopt, bool strict = false);
  bool JobWithPlan(const Event& e, std::mt19937_64& r, const std::string& plan, KillWhen kill = std::nullopt);
  bool Pair(const Event& e, std::mt19937_64& r);
  bool RemoveFile(std::mt19937_64& r);
  bool Damage(std::mt19937_64& r);
  void Age();
  void Tree(const Event& e, std::mt19937_64& r);

  // The invariants after a job or a fault.
  bool Check(const std::string& kind);
  bool Reconcile(const View& v, const std::string& kind);
  // Every snapshot restores; only those this event wrote when only is set.
  bool Restores(bool strict, const std::set<std::string>* only = nullptr);
  bool RestoreOne(const std::string& id, const SnapModel& s, bool strict);
  bool LocksGone();
  bool AtRisk(const SnapModel& s) const;
  bool EveryBlobIndexed(const std::string& id, const SnapModel& s, const View& v, const std::string& check);

  View Look() const;
  std::optional<std::string> Blob(const View& v, const std::string& id) const;
  std::optional<std::set<std::string>> SnapshotBlobs(const View& v, const std::string& id) const;
  void LearnBlobs(const View& v);
  std::set<std::string> Files() const;
  size_t FileCount() const;
  std::vector<std::string> SnapshotIDs(std::mt19937_64& r, size_t most) const;
  void PlantForeignLock();
  bool Lie(const Event& e, std::mt19937_64& r);
  bool MoveClock(const Event& e, std::mt19937_64& r);
  bool DeadLockAges(int owner);
  // The computer whose clock is right that reads for c: a store that checks the time of
  // a signed request turns away one whose clock is hours off.
  int Reader(int c) const;

  // The vault's store: a local folder, a folder an SFTP server serves, or objects of an
  // S3 server behind a proxy that lies. vault_ is always a folder in the local-folder
  // layout: the vault itself, or a copy of the S3 server's objects made for each look
  // (Mirror).
  bool Remote() const { return o_.store != "local"; }
  bool OnS3() const { return s3_ != nullptr; }
  // The file that holds the object at path rel of the vault.
  std::string Real(const std::string& rel) const;
  void Mirror() const;
  void RemoveObject(const std::string& rel);
  // The path in the vault of a file of vault_.
  std::string Rel(const std::string& path) const { return fs::relative(path, vault_).string(); }

  Options o_;
  Outcome& out_;
  std::string base_, vault_, faults_, location_, torvikDir_;
  std::unique_ptr<tests::support::S3rver> s3_;
  std::unique_ptr<tests::support::Sshd> sshd_;
  std::unique_ptr<AnswerProxy> proxy_;
  std::shared_ptr<StoreLies> lies_;
  std::string objects_;            // the server's folder of the vault's objects
  std::vector<int64_t> clock_;     // each computer's wall clock, seconds off
  std::vector<std::string> src_, pipe_;
  engine1::crypto::Key key_;
  std::map<std::string, SnapModel> snaps_, deleted_;
  std::set<std::string> lost_;  // blobs whose every copy the simulation destroyed
  bool indexDamaged_ = false;    // the simulation damaged an index file
  std::optional<View> prev_;
  std::vector<std::vector<std::string>> recent_;  // each computer's snapshots since the last hour passed
  std::map<int, TreeModel> pending_;  // the trees of the backups under way, by computer
  std::set<std::string> asked_;       // the snapshots the event's jobs were asked to delete
  std::set<std::string> written_;     // the snapshots the event's jobs wrote
  bool started_ = false;
  int restores_ = 0;
  bool sabotaged_ = false;
  bool failed_ = false;
  bool healing_ = false;
  std::string lying_;  // the plan of the store's lies that a restore meets
  bool cutSessions_ = false;  // the moment to kill a job at cuts the SFTP server's sessions instead
  size_t applied_ = 0;
};

World::~World() {
  if (proxy_) {
    proxy_->SetStandIn(nullptr);
    proxy_->SetRule(nullptr);
  }
  std::error_code ec;
  for (const std::string& p : pipe_) fs::remove_all(p, ec);
  if (!failed_ && o_.folder.empty()) fs::remove_all(base_, ec);
}

std::map<std::string, std::string> World::Env(int c) const {
  std::map<std::string, std::string> env = {{"QUARN_DEVICE_ID", "device-" + std::to_string(c + 1)},
                                            {"QUARN_ENGINE1_PASSWORD", "vault key"},
                                            {"QUARN_PIPE_DIR", pipe_[static_cast<size_t>(c)]},
                                            {"TZ", "UTC"},
                                            {"QUARN_ENGINE1_REPOSITORY", location_}};
  // The fault layer is under the local folder's files; a server's faults are its proxy's.
  if (!Remote()) env["QUARN_TEST_STORAGE_FAULTS"] = faults_;
  if (const int64_t off = clock_[static_cast<size_t>(c)]; off != 0) env["QUARN_TEST_CLOCK_OFFSET"] = std::to_string(off);
  return env;
}

int World::Reader(int c) const {
  if (!OnS3() || clock_[static_cast<size_t>(c)] == 0) return c;
  for (int i = 0; i < o_.computers; i++) {
    if (clock_[static_cast<size_t>(i)] == 0) return i;
  }
  return c;
}

std::string World::Real(const std::string& rel) const {
  return OnS3() ? objects_ + "/" + rel + std::string(kS3Suffix) : vault_ + "/" + rel;
}

void World::Mirror() const {
  if (!OnS3()) return;
  std::error_code ec;
  fs::remove_all(vault_, ec);
  fs::create_directories(vault_);
  tests::support::S3rver::CopyObjects(objects_, vault_);
}

void World::RemoveObject(const std::string& rel) {
  std::error_code ec;
  fs::remove(Real(rel), ec);
  if (!OnS3()) return;
  // The server's own files of the object (its checksum, its metadata) go with it.
  const fs::path real = objects_ + "/" + rel;
  for (const auto& f : fs::directory_iterator(real.parent_path(), ec)) {
    if (f.path().filename().string().starts_with(real.filename().string() + "._S3rver_")) fs::remove(f.path(), ec);
  }
}

bool World::Start() {
  if (o_.store != "local" && o_.store != "s3" && o_.store != "sftp") {
    return Fail("the store is one the simulation drives", "local, s3 or sftp", o_.store);
  }
  if (o_.folder.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/quarn-simulate-XXXXXX";
    if (!::mkdtemp(tmpl.data())) return Fail("the world's folder is made", "a folder", std::strerror(errno));
    base_ = tmpl;
  } else {
    base_ = o_.folder;
    std::error_code ec;
    fs::remove_all(base_, ec);
    fs::create_directories(base_);
  }
  out_.folder = base_;
  vault_ = base_ + "/vault";
  faults_ = base_ + "/faults";
  fs::create_directories(vault_);
  fs::create_directories(faults_);
  clock_.assign(static_cast<size_t>(o_.computers), 0);
  if (o_.store == "s3") {
    std::string why;
    s3_ = tests::support::S3rver::Start(false, why);
    if (!s3_) return Fail("the S3 server starts", "s3rver on loopback", why);
    proxy_ = std::make_unique<AnswerProxy>(s3_->HostPort());
    if (auto err = proxy_->Start()) return Fail("the store's proxy starts", "a port on loopback", err.Text());
    objects_ = s3_->DataDir() + "/" + kBucket + "/" + kS3Folder;
    location_ = R"({"DestinationType":1000,"S3Server":")" + proxy_->HostPort() +
                R"(","S3UsesTLS":false,"S3AccessKey":"S3RVER","S3SecretKey":"S3RVER","S3BucketName":")" + kBucket +
                R"(","S3Subdir":")" + kS3Folder + R"("})";
  } else if (o_.store == "sftp") {
    // The server runs as this account: the vault is a folder of this computer's that the
    // engine reaches only through the server, and the simulation looks at directly.
    std::string why;
    sshd_ = tests::support::Sshd::Start(why);
    if (!sshd_) return Fail("the SFTP server starts", "sshd on loopback", why);
    location_ = R"({"DestinationType":1001,"SFTPServer":")" + sshd_->HostPort() + R"(","SFTPUsername":)" +
                lib::json::QuoteString(sshd_->User()) + R"(,"SFTPRemotePath":)" + lib::json::QuoteString(vault_) +
                R"(,"SFTPAuthMode":2,"SFTPPrivateKey":)" + lib::json::QuoteString(sshd_->PrivateKey()) +
                R"(,"SFTPCustomAuth_UseKnownHostsFile":true,"SFTPCustomAuth_KnownHostsFile":)" +
                lib::json::QuoteString(sshd_->KnownHosts()) + "}";
  } else {
    location_ = R"({"DestinationType":1002,"LocalcopyPath":")" + vault_ + R"("})";
  }
  Plan("");
  torvikDir_ = tests::support::BuildDir() + "/torvik";
  std::mt19937_64 r(o_.seed ^ 0x5eed);
  for (int c = 0; c < o_.computers; c++) {
    // Socket paths are limited to about 100 bytes: each computer's pipe folder stays near the root.
    char tmpl[] = "/tmp/qsim.XXXXXX";
    if (!::mkdtemp(tmpl)) return Fail("a pipe folder is made", "a folder", std::strerror(errno));
    pipe_.push_back(tmpl);
    const std::string src = base_ + "/c" + std::to_string(c + 1) + "/src";
    src_.push_back(src);
    for (int i = 0; i < 4; i++) {
      tests::support::WriteFile(src + "/f" + std::to_string(i),
                                tests::support::RandomBytes(r() % (64 << 10), static_cast<uint32_t>(r())));
    }
    tests::support::WriteFile(src + "/docs/readme.txt", "computer " + std::to_string(c + 1) + "\n");
  }
  recent_.resize(static_cast<size_t>(o_.computers));
  Job init = Run(0, {"init"});
  if (init.code != 0) return Fail("the vault is made", "init exits 0", "exit " + std::to_string(init.code) + ": " + init.err);
  engine1_cmd::config::EngineEnvironment e;
  e.Repository = location_;
  e.Password = "vault key";
  lib::context::Context ctx;
  auto repo = engine1_cmd::config::OpenRepository(ctx, engine1_cmd::config::FromEnvironment(e));
  if (!repo) return Fail("the vault opens", "its key", repo.error().Text());
  key_ = *(*repo)->Key();
  (*repo)->Close().Ignore();
  prev_ = Look();
  started_ = true;
  return true;
}

void World::Plan(const std::string& plan) {
  if (!Remote()) {
    std::ofstream(faults_ + "/plan", std::ios::trunc) << plan << (plan.empty() ? "" : "\n");
    return;
  }
  // The SFTP server's faults are not the simulation's to choose: the job runs as it is.
  if (!OnS3()) return;
  if (lies_ && lies_->Met() > 0) out_.faults["the store lied"]++;
  lies_ = plan.empty() ? nullptr : std::make_shared<StoreLies>(plan, objects_);
  if (!lies_) {
    proxy_->SetStandIn(nullptr);
    proxy_->SetRule(nullptr);
    return;
  }
  std::shared_ptr<StoreLies> l = lies_;
  proxy_->SetStandIn([l](const HttpRequest& r) { return l->StandIn(r); });
  proxy_->SetRule([l](const HttpRequest& r, int& status, const HttpHeaders& h, std::string& body) {
    l->Rule(r, status, h, body);
  });
}

bool World::Fail(const std::string& check, const std::string& expected, const std::string& seen) {
  Checked(check);
  if (!out_.failure) out_.failure = Failure{check, expected, seen, applied_, healing_};
  failed_ = true;
  return false;
}

std::unique_ptr<ProgramChild> World::Launch(int c, const std::vector<std::string>& args, const std::string& input) {
  std::vector<std::string> all{"engine"};
  all.insert(all.end(), args.begin(), args.end());
  if (o_.sabotage == "job-never-ends" && started_ && !sabotaged_) {
    // In the job's place, a program that never ends.
    sabotaged_ = true;
    return std::make_unique<ProgramChild>("/bin/sleep", std::vector<std::string>{"100000"}, Env(c), input, torvikDir_);
  }
  auto p = std::make_unique<ProgramChild>(torvikDir_ + "/torvik", all, Env(c), input, torvikDir_);
  return p;
}

bool World::Finish(ProgramChild& p, const std::string& what, Job& j, KillWhen kill) {
  if (o_.sabotage == "unlock-removes-a-live-lock" && !sabotaged_ && what.starts_with("engine backup")) {
    // Another computer's unlock that takes the running backup's lock from under it.
    const auto locks = [&] {
      std::set<std::string> out;
      for (const std::string& f : Files()) {
        if (f.starts_with("locks/")) out.insert(f);
      }
      return out;
    };
    tests::support::Eventually([&] { return !locks().empty() || p.WaitExit(std::chrono::milliseconds(0)); }, o_.bound);
    for (const std::string& f : locks()) RemoveObject(f);
    sabotaged_ = true;
  }
  if (kill) {
    const size_t before = FileCount();
    tests::support::Eventually(
        [&] { return FileCount() >= before + static_cast<size_t>(*kill) || p.WaitExit(std::chrono::milliseconds(0)); },
        o_.bound);
    const bool running = !p.WaitExit(std::chrono::milliseconds(0));
    if (running && cutSessions_) {
      if (sshd_->KillSessions() > 0) out_.faults["SFTP sessions cut"]++;
    } else if (running) {
      ::kill(p.Pid(), SIGKILL);
      j.killed = true;
      out_.faults["kill -9"]++;
    }
  }
  auto code = p.WaitExit(o_.bound);
  Checked("no job runs past its bound");
  if (!code) {
    ::kill(p.Pid(), SIGKILL);
    p.WaitExit(o_.bound);
    std::string said;
    for (const std::string& l : p.Lines()) said += l + "\n";
    said += p.Err();
    return Fail("no job runs past its bound",
                what + " ends within " + std::to_string(o_.bound.count() / 1000) + " s",
                "still running, having said: " + said.substr(said.size() > 3000 ? said.size() - 3000 : 0));
  }
  j.code = *code;
  for (const std::string& l : p.Lines()) j.out += l + "\n";
  j.err = p.Err();
  if (j.err.find("injected fault") != std::string::npos) out_.faults["injected error met"]++;
  Checked("no live lock is removed");
  if (const size_t at = j.err.find("unlocked while this job"); at != std::string::npos) {
    return Fail("no live lock is removed", what + " holds its lock to its end", j.err.substr(at > 200 ? at - 200 : 0, 600));
  }
  return true;
}

World::Job World::Run(int c, const std::vector<std::string>& args, const std::string& input, const std::string& plan,
                      KillWhen kill) {
  Plan(plan);
  Job j;
  {
    auto p = Launch(c, args, input);
    std::string what = "engine";
    for (const std::string& a : args) what += " " + a;
    if (!Finish(*p, what, j, kill)) j.code = -1;
  }
  Plan("");
  return j;
}

std::set<std::string> World::Files() const {
  if (OnS3()) return tests::support::S3rver::ObjectKeys(objects_);
  std::set<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(vault_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec)) out.insert(fs::relative(it->path(), vault_).string());
  }
  return out;
}

size_t World::FileCount() const { return Files().size(); }

View World::Look() const {
  Mirror();
  View v;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(vault_ + "/data", ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename();
    v.packs.insert(name);
    const std::string bytes = ReadWhole(it->path());
    std::string why;
    auto header = tests::support::PackHeader(key_, bytes, why);
    if (!header) continue;
    for (const auto& b : *header) {
      if (b.offset + b.length > bytes.size()) continue;
      auto plain = tests::support::OpenSealed(key_, std::string_view(bytes).substr(b.offset, b.length));
      if (!plain || tests::support::Sha256Hex(*plain) != b.id) continue;
      v.intact[b.id].insert(name);
      v.where[b.id] = it->path();
      v.place[b.id] = b;
    }
  }
  for (auto it = fs::directory_iterator(vault_ + "/snapshots", ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec)) v.snapshots.insert(it->path().filename());
  }
  v.indexed = tests::support::IndexedBlobs(vault_, key_);
  return v;
}

std::optional<std::string> World::Blob(const View& v, const std::string& id) const {
  auto w = v.where.find(id);
  if (w == v.where.end()) return std::nullopt;
  const auto& pl = v.place.at(id);
  std::ifstream in(w->second, std::ios::binary);
  std::string b(pl.length, '\0');
  in.seekg(static_cast<std::streamoff>(pl.offset));
  in.read(b.data(), static_cast<std::streamsize>(b.size()));
  if (!in) return std::nullopt;
  return tests::support::OpenSealed(key_, b);
}

std::optional<std::set<std::string>> World::SnapshotBlobs(const View& v, const std::string& id) const {
  const std::string bytes = ReadWhole(vault_ + "/snapshots/" + id);
  if (tests::support::Sha256Hex(bytes) != id) return std::nullopt;
  auto plain = tests::support::OpenSealed(key_, bytes);
  if (!plain) return std::nullopt;
  // Scanned, not matched with regular expressions: a wide folder's tree is longer than
  // a backtracking matcher's stack holds.
  const auto hexAt = [](const std::string& t, size_t p) -> std::optional<std::string> {
    if (p + 64 > t.size()) return std::nullopt;
    for (size_t i = p; i < p + 64; i++) {
      if (!std::isxdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
    }
    return t.substr(p, 64);
  };
  static constexpr std::string_view kTree = "\"tree\":\"", kContent = ",\"content\":[", kSubtree = ",\"subtree\":\"";
  const size_t root = plain->find(kTree);
  auto top = root == std::string::npos ? std::nullopt : hexAt(*plain, root + kTree.size());
  if (!top) return std::nullopt;
  std::set<std::string> out;
  std::vector<std::string> todo{*top};
  while (!todo.empty()) {
    const std::string t = todo.back();
    todo.pop_back();
    if (!out.insert(t).second) continue;
    auto tree = Blob(v, t);
    if (!tree) return std::nullopt;
    for (size_t at = tree->find(kContent); at != std::string::npos; at = tree->find(kContent, at)) {
      at += kContent.size();
      const size_t end = tree->find(']', at);
      for (size_t q = tree->find('"', at); q < end; q = tree->find('"', q + 1)) {
        if (auto id = hexAt(*tree, q + 1)) {
          out.insert(*id);
          q += 65;
        }
      }
    }
    for (size_t at = tree->find(kSubtree); at != std::string::npos; at = tree->find(kSubtree, at)) {
      at += kSubtree.size();
      if (auto id = hexAt(*tree, at)) todo.push_back(*id);
    }
  }
  return out;
}

void World::LearnBlobs(const View& v) {
  for (auto& [id, s] : snaps_) {
    if (!s.blobs && !s.fileLost) s.blobs = SnapshotBlobs(v, id);
  }
}

bool World::AtRisk(const SnapModel& s) const {
  if (s.fileLost || !s.blobs) return true;
  for (const std::string& b : *s.blobs) {
    if (lost_.contains(b)) return true;
  }
  return false;
}

std::vector<std::string> World::SnapshotIDs(std::mt19937_64& r, size_t most) const {
  std::vector<std::string> ids;
  for (const auto& [id, s] : snaps_) ids.push_back(id);
  std::shuffle(ids.begin(), ids.end(), r);
  if (ids.size() > most) ids.resize(most);
  return ids;
}

// ---------------------------------------------------------------------------------------
// Jobs

bool World::Backup(int c, const std::string& plan, KillWhen kill) {
  pending_[c] = Capture(src_[static_cast<size_t>(c)]);
  Job j = Run(c, {"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src_[static_cast<size_t>(c)])}, "",
              plan, kill);
  if (j.code == -1) return false;
  const std::string id = tests::support::SnapshotID(j.out);
  const bool saidSaved = j.out.find("Backup job saved") != std::string::npos;
  if (j.code != 0 && !j.killed) {
    Checked("a failed backup does not say it saved");
    if (!saidSaved) return true;
    // Its last steps (the lock's removal, the vault's size told again) may fail after
    // the save; what it said it saved must then be in the vault, whole and indexed.
    if (id.empty() || !Look().snapshots.contains(id)) {
      return Fail("a failed backup does not say it saved",
                  "no \"Backup job saved\" at exit " + std::to_string(j.code) + " unless its snapshot is in the vault",
                  j.out);
    }
  }
  if (j.code == 0 || (saidSaved && !j.killed)) {
    Checked("a backup that reports success names its snapshot");
    if (id.empty()) return Fail("a backup that reports success names its snapshot", "CONTROL SNAPSHOTID", j.out);
    // A later backup of the computer vouches for what a failed one left.
    for (auto& [sid, s] : snaps_) {
      if (s.computer == c) s.vouched = true;
    }
    snaps_[id] = SnapModel{c, pending_[c], true, false, std::nullopt, std::nullopt};
    snaps_[id].reported = true;
    written_.insert(id);
    recent_[static_cast<size_t>(c)].push_back(id);
    if (o_.sabotage == "backup-drops-a-blob" && !sabotaged_) {
      const View v = Look();
      auto blobs = SnapshotBlobs(v, id);
      for (const std::string& b : blobs ? *blobs : std::set<std::string>{}) {
        if (prev_ && prev_->intact.contains(b)) continue;
        if (v.place.at(b).type != 0) continue;
        RemoveObject(Rel(v.where.at(b)));
        sabotaged_ = true;
        break;
      }
    }
    // The snapshot a job reported saved has every blob it uses in the vault, indexed.
    const View v = Look();
    auto& s = snaps_[id];
    s.blobs = SnapshotBlobs(v, id);
    if (!EveryBlobIndexed(id, s, v, "no job reports success while its snapshot lacks data")) return false;
  }
  return true;
}

bool World::EveryBlobIndexed(const std::string& id, const SnapModel& s, const View& v, const std::string& check) {
  Checked(check);
  if (!s.blobs) return Fail(check, "snapshot " + id.substr(0, 8) + " and its trees read", "a tree or its file does not open");
  for (const std::string& b : *s.blobs) {
    auto in = v.intact.find(b);
    if (in == v.intact.end()) return Fail(check, "blob " + b.substr(0, 8) + " of snapshot " + id.substr(0, 8) + " in the vault", "no pack holds it whole");
    auto ix = v.indexed.find(b);
    bool ok = false;
    if (ix != v.indexed.end()) {
      for (const std::string& p : ix->second) ok = ok || in->second.contains(p);
    }
    if (!ok) {
      return Fail(check, "blob " + b.substr(0, 8) + " of snapshot " + id.substr(0, 8) + " indexed in a pack that holds it",
                  ix == v.indexed.end() ? "in no index" : "indexed only in packs that do not hold it whole");
    }
  }
  return true;
}

bool World::Cleanup(int c, const std::vector<std::string>& remove, const std::string& plan, KillWhen kill,
                    bool strict) {
  asked_.insert(remove.begin(), remove.end());
  const auto list = [](const std::vector<std::string>& ids) {
    std::string s;
    for (const std::string& id : ids) s += (s.empty() ? "\"" : ",\"") + id + "\"";
    return "[" + s + "]";
  };
  Job j = Run(c, {"cleanup"},
              R"({"ReallyDelete":true,"ErrorIfLocked":true,"DeleteSnapshots":)" + list(remove) + R"(,"JustWritten":)" +
                  list(recent_[static_cast<size_t>(c)]) + "}",
              plan, kill);
  if (j.code == -1) return false;
  const std::set<std::string> there = Look().snapshots;
  if (j.code == 0 && !j.killed) {
    Checked("a deletion reported done is done");
    for (const std::string& id : remove) {
      if (there.contains(id)) return Fail("a deletion reported done is done", "snapshot " + id.substr(0, 8) + " gone", "still there");
    }
    if (strict) {
      Checked("the heal's prune is silent");
      if (!j.err.empty()) return Fail("the heal's prune is silent", "nothing on standard error", j.err);
    }
    if (o_.sabotage == "cleanup-deletes-a-pack" && !sabotaged_) {
      const View v = Look();
      for (const auto& [id, s] : snaps_) {
        if (!s.blobs || std::find(remove.begin(), remove.end(), id) != remove.end()) continue;
        for (const std::string& b : *s.blobs) {
          if (v.where.contains(b) && v.intact.at(b).size() == 1) {
            RemoveObject(Rel(v.where.at(b)));
            sabotaged_ = true;
            break;
          }
        }
        if (sabotaged_) break;
      }
    }
  } else if (strict) {
    return Fail("the heal's prune succeeds", "exit 0", "exit " + std::to_string(j.code) + ": " + j.err);
  }
  return true;
}

void World::Age() {
  const auto then = fs::file_time_type::clock::now() - std::chrono::hours(2);
  std::error_code ec;
  for (const std::string& f : Files()) {
    if (!f.starts_with("locks/")) fs::last_write_time(Real(f), then, ec);
  }
  for (auto& r : recent_) r.clear();
}

bool World::LocksGone() {
  if (o_.sabotage == "unlock-keeps-a-lock" && !sabotaged_) {
    sabotaged_ = true;
    PlantForeignLock();
  }
  Checked("no lock is held for good");
  std::set<std::string> locks;
  for (const std::string& f : Files()) {
    if (f.starts_with("locks/")) locks.insert(f);
  }
  if (!locks.empty()) {
    return Fail("no lock is held for good", "no lock file once every computer unlocked and no job runs",
                std::to_string(locks.size()) + " lock file(s), " + *locks.begin());
  }
  return true;
}

void World::PlantForeignLock() {
  engine1_cmd::config::EngineEnvironment e;
  e.Repository = location_;
  e.Password = "vault key";
  lib::context::Context ctx;
  auto repo = engine1_cmd::config::OpenRepository(ctx, engine1_cmd::config::FromEnvironment(e));
  if (!repo) return;
  auto view = engine1_cmd::config::LockView(**repo);
  if (view) {
    char t[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(t, sizeof t, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
    (*view)->SaveJSONUnpacked(ctx, engine1::LockFile,
                              std::string(R"({"time":")") + t +
                                  R"(","exclusive":false,"hostname":"elsewhere","username":"u","pid":4242,"device":"device-gone"})")
        .Ignore();
  }
  (*repo)->Close().Ignore();
}

// A fault plan's line for the event: the operation, its nth call, the action, a path part.
std::string PlanLine(std::mt19937_64& r, const std::string& action) {
  static const char* ops[] = {"write", "rename", "sync", "remove", "read"};
  static const char* parts[] = {"data/", "index/", "snapshots/", "packindex/", "locks/", ""};
  const std::string op = action == "drop" ? "write" : ops[r() % 5];
  const std::string part = parts[r() % 6];
  const int nth = static_cast<int>(r() % 4);
  std::string line = op + " " + std::to_string(nth == 0 && action != "error" ? 1 : nth) + " " + action;
  if (!part.empty()) line += " " + part;
  return line;
}

bool World::JobWithPlan(const Event& e, std::mt19937_64& r, const std::string& plan, KillWhen kill) {
  const int c = e.computer;
  switch (r() % 5) {
    case 0:
    case 1:
      return Backup(c, plan, kill);
    case 2:
      return Cleanup(c, SnapshotIDs(r, 1), plan, kill);
    case 3:
      return Cleanup(c, {}, plan, kill);
    default: {
      if (kill && !snaps_.empty()) {
        // A restore killed on its way.
        auto ids = SnapshotIDs(r, 1);
        const std::string dst = base_ + "/restore/killed";
        Job j = Run(c, {"restore", "-RestoreType", "0", "-RestoreDestPath", dst, "--", ids[0]}, "", plan, kill);
        std::error_code ec;
        fs::remove_all(dst, ec);
        return j.code != -1;
      }
      Job j = Run(c, {"deepverify"}, "", plan, kill);
      return j.code != -1;
    }
  }
}

// A store's answers to the reads of one pack altered (a byte flipped, cut short, or not
// found; once, twice or in every answer) while a deep verification or a restore reads
// it. Nothing may be deleted on such a word, and a restore that says it succeeded gives
// back what the snapshot held; the checks after the event read the store honestly.
bool World::Lie(const Event& e, std::mt19937_64& r) {
  if (!OnS3()) return true;
  std::vector<std::string> packs;
  for (const std::string& f : Files()) {
    if (f.starts_with("data/")) packs.push_back(f);
  }
  if (packs.empty()) return true;
  std::error_code sizeError;
  std::stable_sort(packs.begin(), packs.end(), [&](const std::string& x, const std::string& y) {
    return fs::file_size(Real(x), sizeError) < fs::file_size(Real(y), sizeError);
  });
  static const char* hows[] = {"flip", "cut", "gone"};
  static const int times[] = {1, 2, 0};
  // Drawn one after another: the order of a replay's picks is the code's, not the compiler's.
  const char* how = hows[r() % 3];
  const int n = times[r() % 3];
  const std::string pack = fs::path(packs[r() % packs.size()]).filename().string();
  const std::string plan = std::string("lie ") + how + " " + std::to_string(n) + " " + pack;
  out_.faults[plan.substr(0, plan.rfind(' '))]++;
  if (r() % 3 != 0 || snaps_.empty()) return Run(e.computer, {"deepverify"}, "", plan).code != -1;
  const std::string id = SnapshotIDs(r, 1)[0];
  lying_ = plan;
  const bool ok = RestoreOne(id, snaps_[id], false);
  lying_.clear();
  return ok;
}

// A computer's wall clock set hours ahead or behind (or right again), as by hand.
bool World::MoveClock(const Event& e, std::mt19937_64& r) {
  static const int64_t offsets[] = {-26 * 3600, -3 * 3600, -3600, 3600, 3 * 3600, 26 * 3600, 0};
  const int64_t off = offsets[r() % 7];
  clock_[static_cast<size_t>(e.computer)] = off;
  if (off != 0) out_.faults["clock moved"]++;
  return true;
}

// The lock a killed job left, whatever its computer's clock wrote in it, is aged on the
// vault's own clock (its file's time in the store): another computer's unlock keeps it
// while it is younger than the stale age of half an hour (it cannot tell it from a live
// one that refreshes it), and removes it once it is older: it stops others no longer.
bool World::DeadLockAges(int owner) {
  int other = -1;
  for (int i = 0; i < o_.computers && other < 0; i++) {
    if (i != owner && (!OnS3() || clock_[static_cast<size_t>(i)] == 0)) other = i;
  }
  if (other < 0) return Run(owner, {"unlock"}).code != -1;
  std::set<std::string> locks;
  for (const std::string& f : Files()) {
    if (f.starts_with("locks/")) locks.insert(f);
  }
  if (locks.empty()) return true;
  const auto writtenAgo = [&](std::chrono::minutes ago) {
    std::error_code ec;
    for (const std::string& f : locks) fs::last_write_time(Real(f), fs::file_time_type::clock::now() - ago, ec);
  };
  writtenAgo(std::chrono::minutes(29));
  if (Run(other, {"unlock"}).code == -1) return false;
  if (o_.sabotage == "unlock-removes-a-young-lock" && !sabotaged_) {
    sabotaged_ = true;
    for (const std::string& f : locks) RemoveObject(f);
  }
  Checked("a lock younger than its stale age stays");
  for (const std::string& f : locks) {
    if (!Files().contains(f)) {
      return Fail("a lock younger than its stale age stays", f + " kept by computer " + std::to_string(other + 1) +
                                                               "'s unlock 29 minutes after its last refresh",
                  "removed");
    }
  }
  writtenAgo(std::chrono::minutes(31));
  std::map<std::string, std::string> kept;
  if (o_.sabotage == "unlock-keeps-a-dead-lock" && !sabotaged_) {
    sabotaged_ = true;
    for (const std::string& f : locks) kept[f] = ReadWhole(Real(f));
  }
  if (Run(other, {"unlock"}).code == -1) return false;
  for (const auto& [f, bytes] : kept) tests::support::WriteFile(Real(f), bytes);
  Checked("a dead lock stops others no longer than its stale age");
  for (const std::string& f : Files()) {
    if (locks.contains(f)) {
      return Fail("a dead lock stops others no longer than its stale age",
                  f + " removed by computer " + std::to_string(other + 1) + "'s unlock 31 minutes after its last refresh",
                  "still there");
    }
  }
  return true;
}

bool World::Pair(const Event& e, std::mt19937_64& r) {
  if (o_.computers < 2) return Backup(e.computer);
  const int a = e.computer, b = (a + 1 + static_cast<int>(r() % static_cast<uint64_t>(o_.computers - 1))) % o_.computers;
  const std::string what = (r() % 2) ? "backup" : ((r() % 2) ? "prune" : "deepverify");
  // Both trees are taken before either job starts; both backups' snapshots must hold them.
  const TreeModel ta = Capture(src_[static_cast<size_t>(a)]), tb = Capture(src_[static_cast<size_t>(b)]);
  const auto backupArgs = [&](int c) {
    return std::vector<std::string>{"backup", "-c", "item-1", "--",
                                    lib::encoding::base64::EncodeToString(src_[static_cast<size_t>(c)])};
  };
  auto pa = Launch(a, backupArgs(a), "");
  std::unique_ptr<ProgramChild> pb;
  if (what == "backup") pb = Launch(b, backupArgs(b), "");
  else if (what == "prune") pb = Launch(b, {"cleanup"}, R"({"ReallyDelete":true,"ErrorIfLocked":true,"DeleteSnapshots":[]})");
  else pb = Launch(b, {"deepverify"}, "");
  Job ja, jb;
  const bool oka = Finish(*pa, "a backup beside a " + what, ja);
  const bool okb = Finish(*pb, "a " + what + " beside a backup", jb);
  if (!oka || !okb) return false;
  const auto took = [&](int c, const Job& j, const TreeModel& t) {
    const std::string id = tests::support::SnapshotID(j.out);
    if (j.code == 0 && !id.empty()) {
      for (auto& [sid, s] : snaps_) {
        if (s.computer == c) s.vouched = true;
      }
      snaps_[id] = SnapModel{c, t, true, false, std::nullopt, std::nullopt};
      snaps_[id].reported = true;
      written_.insert(id);
      recent_[static_cast<size_t>(c)].push_back(id);
    }
  };
  // A snapshot a failed one of them left is the tree its computer had.
  pending_[a] = ta;
  if (what == "backup") pending_[b] = tb;
  took(a, ja, ta);
  if (what == "backup") took(b, jb, tb);
  return true;
}

// One file taken out of a snapshot: the snapshot is saved anew without it, the old one
// deleted, and its prune keeps what the new one uses.
bool World::RemoveFile(std::mt19937_64& r) {
  if (snaps_.empty()) return true;
  const std::string id = SnapshotIDs(r, 1)[0];
  const SnapModel s = snaps_[id];
  std::vector<std::string> files;
  for (const auto& [path, e] : s.tree) {
    if (e.kind == 'f') files.push_back(path);
  }
  if (files.empty() || s.fileLost) return true;
  const std::string path = files[r() % files.size()];
  asked_.insert(id);
  // Saved and then failed, the new snapshot is still the old one without the file.
  pending_[s.computer] = s.tree;
  pending_[s.computer].erase(path);
  Job j = Run(s.computer, {"remove", "--snapshotid", id, "--filename", "src/" + path});
  if (j.code == -1) return false;
  const std::string saved = tests::support::SnapshotID(j.out);
  Checked("a removal from a snapshot that reports success names the snapshot it saved");
  if (j.code == 0 && saved.empty()) {
    return Fail("a removal from a snapshot that reports success names the snapshot it saved", "CONTROL SNAPSHOTID",
                j.out.substr(0, 2000));
  }
  if (j.code != 0) return true;
  SnapModel n = s;
  n.tree.erase(path);
  n.blobs.reset();
  n.reported = true;
  snaps_[saved] = n;
  written_.insert(saved);
  return true;
}

bool World::Damage(std::mt19937_64& r) {
  std::vector<std::string> files;
  const char* folders[] = {"data/", "data/", "data/", "index/", "packindex/", "snapshots/"};
  const std::string folder = folders[r() % 6];
  for (const std::string& f : Files()) {
    if (f.starts_with(folder)) files.push_back(f);
  }
  if (files.empty()) return true;
  // Names are hashes of sealed bytes, new in every run: files are taken in the order of
  // their sizes, so that a replay damages the same kind of object.
  std::error_code sizeError;
  std::stable_sort(files.begin(), files.end(), [&](const std::string& x, const std::string& y) {
    return fs::file_size(Real(x), sizeError) < fs::file_size(Real(y), sizeError);
  });
  const std::string victim = files[r() % files.size()];
  const std::string path = Real(victim);
  const View before = Look();
  const int how = static_cast<int>(r() % 3);
  std::error_code ec;
  if (how == 0) {
    std::string b = ReadWhole(path);
    if (!b.empty()) {
      b[r() % b.size()] ^= static_cast<char>(1 << (r() % 8));
      std::ofstream(path, std::ios::binary | std::ios::trunc) << b;
    }
  } else if (how == 1) {
    fs::resize_file(path, fs::file_size(path, ec) / 2, ec);
  } else {
    RemoveObject(victim);
  }
  out_.faults[std::string("damage: ") + (how == 0 ? "flip" : how == 1 ? "truncate" : "delete") + " " + folder]++;
  const View after = Look();
  // What the simulation itself destroyed: blobs with no whole copy left.
  for (const auto& [b, packs] : before.intact) {
    if (!after.intact.contains(b)) lost_.insert(b);
  }
  if (folder == "index/") indexDamaged_ = true;
  if (folder == "snapshots/") {
    const std::string id = fs::path(victim).filename();
    if (snaps_.contains(id)) snaps_[id].fileLost = true;
    if (deleted_.contains(id)) deleted_[id].fileLost = true;
  }
  prev_ = after;
  return true;
}

// ---------------------------------------------------------------------------------------
// Work on the trees

std::string Name(std::mt19937_64& r) {
  static const char* words[] = {"report", "photo", "notes", "data", "käse", "x", "archive.tar", "a b", "Q"};
  return std::string(words[r() % 9]) + "-" + std::to_string(r() % 1000);
}

void World::Tree(const Event& e, std::mt19937_64& r) {
  const std::string root = src_[static_cast<size_t>(e.computer)];
  std::vector<fs::path> files, dirs{root};
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_symlink(ec)) files.push_back(it->path());
    else if (it->is_directory(ec)) dirs.push_back(it->path());
    else if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  std::sort(dirs.begin(), dirs.end());
  const fs::path dir = dirs[r() % dirs.size()];
  const auto anyFile = [&]() -> std::optional<fs::path> {
    if (files.empty()) return std::nullopt;
    return files[r() % files.size()];
  };
  const auto size = [&] {
    switch (r() % 6) {
      case 0: return static_cast<size_t>(0);
      case 1: return static_cast<size_t>(r() % 100);
      case 5: return static_cast<size_t>((1 << 20) + r() % (3 << 20));
      default: return static_cast<size_t>(r() % (256 << 10));
    }
  };
  const std::string& k = e.kind;
  if (k == "write") {
    const fs::path p = (r() % 3 == 0 && !files.empty()) ? *anyFile() : dir / Name(r);
    if (fs::is_symlink(p, ec)) fs::remove(p, ec);
    tests::support::WriteFile(p, tests::support::RandomBytes(size(), static_cast<uint32_t>(r())));
  } else if (k == "grow" || k == "shrink" || k == "empty") {
    auto f = anyFile();
    if (!f || fs::is_symlink(*f, ec)) return;
    const uintmax_t n = fs::file_size(*f, ec);
    if (k == "grow") {
      std::ofstream(*f, std::ios::binary | std::ios::app) << tests::support::RandomBytes(1 + r() % (128 << 10), static_cast<uint32_t>(r()));
    } else {
      fs::resize_file(*f, k == "empty" || n == 0 ? 0 : r() % n, ec);
    }
  } else if (k == "rename") {
    const bool folder = r() % 3 == 0 && dirs.size() > 1;
    const fs::path from = folder ? dirs[1 + r() % (dirs.size() - 1)] : (files.empty() ? fs::path() : *anyFile());
    if (from.empty()) return;
    const fs::path to = dirs[r() % dirs.size()] / Name(r);
    if (to.string().starts_with(from.string())) return;
    fs::rename(from, to, ec);
  } else if (k == "remove") {
    if (auto f = anyFile()) fs::remove(*f, ec);
  } else if (k == "rmdir") {
    if (dirs.size() > 1) fs::remove_all(dirs[1 + r() % (dirs.size() - 1)], ec);
  } else if (k == "sparse") {
    const fs::path p = dir / ("sparse-" + std::to_string(r() % 1000));
    fs::remove(p, ec);
    const int fd = ::open(p.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) return;
    const off_t length = static_cast<off_t>((1 << 20) + r() % (8 << 20));
    [[maybe_unused]] int t = ::ftruncate(fd, length);
    for (int i = 0; i < 3; i++) {
      const std::string b = tests::support::RandomBytes(1 + r() % 5000, static_cast<uint32_t>(r()));
      [[maybe_unused]] ssize_t w = ::pwrite(fd, b.data(), b.size(), static_cast<off_t>(r() % static_cast<uint64_t>(length)));
    }
    if (r() % 2) {
      // A last byte that is not zero after a hole.
      [[maybe_unused]] ssize_t w = ::pwrite(fd, "z", 1, length - 1);
    }
    ::close(fd);
  } else if (k == "deep") {
    fs::path p = dir;
    const int depth = 5 + static_cast<int>(r() % 20);
    for (int i = 0; i < depth; i++) p /= "d" + std::to_string(i);
    tests::support::WriteFile(p / "leaf", tests::support::RandomBytes(r() % 4096, static_cast<uint32_t>(r())));
  } else if (k == "wide") {
    const fs::path p = dir / ("wide-" + std::to_string(r() % 100));
    const int n = 50 + static_cast<int>(r() % 300);
    for (int i = 0; i < n; i++) tests::support::WriteFile(p / ("w" + std::to_string(i)), std::to_string(r()));
  } else if (k == "oddname") {
    std::string name;
    switch (r() % 4) {
      case 0: name = std::string("bad-\xff\xfe-") + std::to_string(r() % 100); break;  // not UTF-8
      case 1: name = std::string(200 + r() % 55, 'L'); break;                          // long
      case 2: name = "Case" + std::to_string(r() % 10); break;
      default: name = "case" + std::to_string(r() % 10); break;  // differs from the one before only in case
    }
    tests::support::WriteFile(dir / name, tests::support::RandomBytes(r() % 8192, static_cast<uint32_t>(r())));
  } else if (k == "link") {
    const fs::path p = dir / ("link-" + std::to_string(r() % 1000));
    fs::remove(p, ec);
    const std::string target = files.empty() || r() % 4 == 0 ? "nowhere/at/all" : fs::relative(*anyFile(), dir, ec).string();
    fs::create_symlink(target, p, ec);
  } else if (k == "chmod") {
    auto f = anyFile();
    if (!f || fs::is_symlink(*f, ec)) return;
    static const unsigned modes[] = {0600, 0644, 0640, 0755, 0400, 0700};
    ::chmod(f->c_str(), modes[r() % 6]);
  }
}

// ---------------------------------------------------------------------------------------
// Events and checks

bool World::Apply(const Event& e) {
  std::mt19937_64 r(e.arg);
  out_.events[e.kind]++;
  const std::string& k = e.kind;
  if (e.computer < 0 || e.computer >= o_.computers) return true;
  applied_++;
  if (IsTreeWork(k)) {
    Tree(e, r);
    return true;
  }
  bool ok = true;
  pending_.clear();
  asked_.clear();
  written_.clear();
  if (k == "backup") {
    ok = Backup(e.computer);
  } else if (k == "restore-nowhere") {
    if (!snaps_.empty()) {
      const std::string id = SnapshotIDs(r, 1)[0];
      const SnapModel& s = snaps_[id];
      Job j = Run(Reader(s.computer), {"restore", "-RestoreType", "1", "--", id});
      ok = j.code != -1;
      Checked("every snapshot restores");
      if (ok && j.code != 0 && s.vouched && !AtRisk(s)) {
        ok = Fail("every snapshot restores", "a restore of " + id.substr(0, 8) + " to nowhere exits 0",
                  "exit " + std::to_string(j.code) + ": " + j.err);
      }
    }
  } else if (k == "delete") {
    auto ids = SnapshotIDs(r, 1 + r() % 2);
    ok = Cleanup(e.computer, ids);
  } else if (k == "prune") {
    ok = Cleanup(e.computer, {});
  } else if (k == "hour") {
    Age();
  } else if (k == "deepverify") {
    ok = Run(e.computer, {"deepverify"}).code != -1;
  } else if (k == "remove-file") {
    ok = RemoveFile(r);
  } else if (k == "rebuild-index") {
    ok = Run(e.computer, {"rebuild-index"}).code != -1;
  } else if (k == "lockaudit") {
    ok = Run(e.computer, {"lockaudit"}).code != -1;
  } else if (k == "unlock") {
    ok = Run(e.computer, {"unlock"}).code != -1;
  } else if (k == "pair") {
    ok = Pair(e, r);
  } else if (sshd_ && (k == "io-error" || k == "dropped-write" || k == "job-powerloss" || k == "stale-listing")) {
    // The SFTP server's faults: its sessions cut while a job works.
    cutSessions_ = true;
    ok = JobWithPlan(e, r, "", static_cast<int>(1 + r() % 6));
    cutSessions_ = false;
  } else if (k == "kill") {
    ok = JobWithPlan(e, r, "", static_cast<int>(1 + r() % 6));
  } else if (k == "powerloss") {
    // A server's store has no power of the simulation's to lose.
    if (Remote()) return true;
    out_.faults["power loss"]++;
    ok = !libquarn::storage::local::FaultLayer::PowerLoss(faults_) ||
         Fail("a power loss is simulated", "the journal replayed", "an error");
  } else if (k == "job-powerloss") {
    out_.faults["power loss in a job"]++;
    ok = JobWithPlan(e, r, PlanLine(r, "powerloss"));
  } else if (k == "io-error") {
    out_.faults["I/O error planned"]++;
    ok = JobWithPlan(e, r, PlanLine(r, "error"));
  } else if (k == "dropped-write") {
    out_.faults["dropped write planned"]++;
    ok = JobWithPlan(e, r, PlanLine(r, "drop"));
  } else if (k == "stale-listing") {
    out_.faults["stale listing"]++;
    const std::vector<std::string> ids = r() % 2 ? SnapshotIDs(r, 1) : std::vector<std::string>{};
    ok = Cleanup(e.computer, ids, "list 0 younger 3600");
  } else if (k == "damage") {
    ok = Damage(r);
  } else if (k == "lie") {
    ok = Lie(e, r);
  } else if (k == "clock") {
    ok = MoveClock(e, r);
  }
  if (!ok) return false;
  if (k == "kill" || k == "job-powerloss") {
    if (!DeadLockAges(e.computer)) return false;
  }
  if (k == "clock") return true;
  return Check(k);
}

bool World::Reconcile(const View& v, const std::string& kind) {
  // Deleted snapshots a power loss brought back must restore again.
  for (auto it = deleted_.begin(); it != deleted_.end();) {
    if (v.snapshots.contains(it->first)) {
      snaps_[it->first] = it->second;
      it = deleted_.erase(it);
    } else {
      ++it;
    }
  }
  Checked("every snapshot kept stays");
  for (auto it = snaps_.begin(); it != snaps_.end();) {
    if (v.snapshots.contains(it->first)) {
      ++it;
      continue;
    }
    // Gone: by a deletion asked for, or its file was destroyed by the simulation, or
    // taken back by a power loss before any job said it was saved.
    const bool powerLoss = kind == "powerloss" || kind == "job-powerloss";
    if (!asked_.contains(it->first) && !it->second.fileLost && !(powerLoss && !it->second.reported)) {
      return Fail("every snapshot kept stays", "snapshot " + it->first.substr(0, 8) + " in the vault", "gone");
    }
    deleted_[it->first] = it->second;
    it = snaps_.erase(it);
  }
  // Snapshots a failed or killed backup left are what its tree held.
  for (const std::string& id : v.snapshots) {
    if (snaps_.contains(id) || deleted_.contains(id)) continue;
    // A snapshot file names no computer: it is the one backup's under way, or either of two.
    if (pending_.empty()) {
      return Fail("no snapshot appears that no backup wrote", "the model's snapshots",
                  "new snapshot " + id.substr(0, 8) + " after " + kind);
    }
    auto c = pending_.begin();
    snaps_[id] = SnapModel{c->first, c->second, false, false, std::nullopt, std::nullopt};
    if (pending_.size() > 1) snaps_[id].other = std::next(c)->second;
    written_.insert(id);
  }
  return true;
}

bool World::Check(const std::string& kind) {
  View v = Look();
  if (!Reconcile(v, kind)) return false;
  LearnBlobs(v);
  // No healthy object deleted: a blob a remaining snapshot uses that had a whole copy
  // before the event has one after it (but for damage the simulation did itself).
  if (kind != "damage" && prev_) {
    Checked("no healthy object is deleted");
    for (const auto& [id, s] : snaps_) {
      if (!s.blobs) continue;
      for (const std::string& b : *s.blobs) {
        if (prev_->intact.contains(b) && !v.intact.contains(b)) {
          return Fail("no healthy object is deleted",
                      "blob " + b.substr(0, 8) + " of snapshot " + id.substr(0, 8) + " (in pack " +
                          prev_->intact.at(b).begin()->substr(0, 8) + ") kept after " + kind,
                      "no whole copy left");
        }
      }
    }
  }
  for (auto it = lost_.begin(); it != lost_.end();) {
    it = v.intact.contains(*it) ? lost_.erase(it) : std::next(it);
  }
  prev_ = v;
  if (kind == "unlock") {
    // Every computer's unlock, then no lock may be left.
    for (int c = 0; c < o_.computers; c++) {
      if (Run(c, {"unlock"}).code == -1) return false;
    }
    if (!LocksGone()) return false;
  }
  // What changes no snapshot needs no restore of every one: a backup's own snapshots
  // are restored after it, every snapshot after whatever may delete or damage.
  static const std::set<std::string> readOnly = {"restore-nowhere", "lockaudit", "unlock", "hour"};
  if (readOnly.contains(kind)) return true;
  if (kind == "backup" || kind == "pair") return Restores(false, &written_);
  return Restores(false);
}

bool World::RestoreOne(const std::string& id, const SnapModel& s, bool strict) {
  const std::string dst = base_ + "/restore/" + std::to_string(restores_++);
  Job j = Run(Reader(s.computer), {"restore", "-RestoreType", "0", "-RestoreDestPath", dst, "--", id}, "", lying_);
  if (j.code == -1) return false;
  // A folder backed up comes back under its own name in the destination.
  const std::string root = dst + "/" + fs::path(src_[static_cast<size_t>(s.computer)]).filename().string();
  if (o_.sabotage == "restore-skips-a-file" && j.code == 0 && !sabotaged_) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_regular_file(ec) && !it->is_symlink(ec)) {
        fs::remove(it->path(), ec);
        sabotaged_ = true;
        break;
      }
    }
  }
  const TreeModel got = Capture(root);
  std::error_code ec;
  fs::remove_all(dst, ec);
  const bool risk = AtRisk(s);
  if (j.code == 0) {
    Checked("a restore that reports success gives back what the snapshot held");
    auto d = Differ(s.tree, got);
    if (d && s.other && !Differ(*s.other, got)) d.reset();
    if (d) {
      return Fail("a restore that reports success gives back what the snapshot held",
                  "snapshot " + id.substr(0, 8) + ": " + d->first, d->second);
    }
    return true;
  }
  Checked("every snapshot restores");
  // An index file the simulation damaged leaves blobs out of the index until a heal
  // lists them again: a restore that needs one may fail until then.
  bool unindexed = false;
  if (indexDamaged_ && !strict && prev_ && s.blobs) {
    for (const std::string& b : *s.blobs) unindexed = unindexed || !prev_->indexed.contains(b);
  }
  // A store that lies may fail a restore; only one that says it succeeded must be right.
  if ((s.vouched || strict) && !risk && !unindexed && lying_.empty()) {
    return Fail("every snapshot restores", "a restore of snapshot " + id.substr(0, 8) + " exits 0",
                "exit " + std::to_string(j.code) + ": " + j.err.substr(0, 2000));
  }
  return true;
}

bool World::Restores(bool strict, const std::set<std::string>* only) {
  for (const auto& [id, s] : snaps_) {
    if (only && !only->contains(id)) continue;
    if (!RestoreOne(id, s, strict)) return false;
  }
  return true;
}

bool World::Heal() {
  healing_ = true;
  pending_.clear();
  asked_.clear();
  for (int c = 0; c < o_.computers; c++) {
    if (Run(c, {"unlock"}).code == -1) return false;
  }
  if (!LocksGone()) return false;
  Job j = Run(0, {"deepverify"});
  if (j.code == -1) return false;
  if (!Check("deepverify")) return false;
  for (int c = 0; c < o_.computers; c++) {
    Checked("the heal's backups succeed");
    pending_[c] = Capture(src_[static_cast<size_t>(c)]);
    Job b = Run(c, {"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src_[static_cast<size_t>(c)])});
    if (b.code == -1) return false;
    const std::string id = tests::support::SnapshotID(b.out);
    if (b.code != 0 || id.empty()) {
      return Fail("the heal's backups succeed", "computer " + std::to_string(c + 1) + "'s backup exits 0 with its snapshot",
                  "exit " + std::to_string(b.code) + ": " + b.err.substr(0, 2000));
    }
    for (auto& [sid, s] : snaps_) {
      if (s.computer == c) s.vouched = true;
    }
    snaps_[id] = SnapModel{c, pending_[c], true, false, std::nullopt, std::nullopt};
    snaps_[id].reported = true;
    written_.insert(id);
    if (!Check("backup")) return false;
  }
  pending_.clear();
  // What the simulation destroyed and no backup could store again: the user deletes
  // those snapshots, as the heal's messages say.
  std::vector<std::string> gone;
  for (const auto& [id, s] : snaps_) {
    if (AtRisk(s)) gone.push_back(id);
  }
  if (!gone.empty()) {
    if (!Cleanup(0, gone, "", std::nullopt, true)) return false;
    if (!Check("delete")) return false;
  }
  Age();
  if (!Cleanup(0, {}, "", std::nullopt, true)) return false;
  if (!Check("prune")) return false;
  j = Run(0, {"deepverify"});
  if (j.code == -1) return false;
  Checked("deep verification is silent after the heal");
  if (j.code != 0 || !j.err.empty() || j.out.find("(skipping)") != std::string::npos) {
    return Fail("deep verification is silent after the heal", "exit 0, nothing on standard error",
                "exit " + std::to_string(j.code) + ": " + j.err.substr(0, 2000) + j.out.substr(0, 2000));
  }
  Checked("the vault's files are sound");
  Mirror();
  auto problems = tests::support::CheckVaultFiles(vault_, key_);
  if (!problems.empty()) {
    std::string seen;
    for (const auto& p : problems) seen += p + "; ";
    return Fail("the vault's files are sound", "no problem", seen.substr(0, 2000));
  }
  const View v = Look();
  LearnBlobs(v);
  for (const auto& [id, s] : snaps_) {
    if (!EveryBlobIndexed(id, s, v, "every snapshot's trees and blobs are indexed")) return false;
  }
  return Restores(true);
}

}  // namespace

Outcome Run(const Options& o, const std::vector<Event>* replay) {
  Outcome out;
  World w(o, out);
  if (!w.Start()) return out;
  const auto started = std::chrono::steady_clock::now();
  std::mt19937_64 rng(o.seed);
  for (size_t i = 0;; i++) {
    Event e;
    if (replay) {
      if (i >= replay->size()) break;
      e = (*replay)[i];
    } else if (o.minutes > 0) {
      if (std::chrono::steady_clock::now() - started > std::chrono::duration<double, std::ratio<60>>(o.minutes)) break;
      e = Draw(rng, o.computers, o.store, o.leaveOut);
    } else {
      if (i >= o.events) break;
      e = Draw(rng, o.computers, o.store, o.leaveOut);
    }
    out.log.push_back(e);
    const bool ok = w.Apply(e);
    if (o.progress) {
      int checks = 0, faults = 0;
      for (const auto& [k, n] : out.checks) checks += n;
      for (const auto& [k, n] : out.faults) faults += n;
      o.progress("[" + std::to_string(i + 1) + (replay ? "/" + std::to_string(replay->size()) : o.minutes > 0 ? "" : "/" + std::to_string(o.events)) +
                 "] " + e.Line() + " | faults " + std::to_string(faults) + ", checks " + std::to_string(checks) +
                 (ok ? "" : " | FAILED"));
    }
    if (!ok) break;
  }
  if (!out.failure && o.heal) {
    if (o.progress) o.progress("heal: unlock, deepverify, a backup per computer, prune, deepverify");
    w.Heal();
  }
  if (!out.failure && o.folder.empty()) out.folder.clear();
  if (out.failure && !out.folder.empty()) WriteLog(out.folder + "/events.log", out.log);
  return out;
}

std::vector<Event> Shrink(const Options& o, std::vector<Event> log, const std::string& check, int* tries) {
  Options q = o;
  q.progress = nullptr;
  const auto fails = [&](const std::vector<Event>& l) {
    if (tries) (*tries)++;
    Outcome out = Run(q, &l);
    return out.failure && out.failure->check == check;
  };
  // Delta debugging: drop chunks, halving their size when none can go.
  for (size_t chunk = std::max<size_t>(log.size() / 2, 1); chunk >= 1;) {
    bool dropped = false;
    for (size_t at = 0; at < log.size();) {
      std::vector<Event> shorter(log.begin(), log.begin() + static_cast<long>(at));
      shorter.insert(shorter.end(), log.begin() + static_cast<long>(std::min(at + chunk, log.size())), log.end());
      if (!shorter.empty() && fails(shorter)) {
        log = shorter;
        dropped = true;
      } else {
        at += chunk;
      }
    }
    if (!dropped) {
      if (chunk == 1) break;
      chunk /= 2;
    }
  }
  return log;
}

}  // namespace tests::simulate
