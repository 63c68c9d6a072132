/*
 * Runs a backup server in memory for tests, on top of the storage server it derives from. Calls
 * under "api/v1/" pass through APIHandler, which decodes the form, takes the state's mutex, checks
 * the login and runs the handler with the mutex still held. Calls under "__test/" need no login
 * and run without the mutex, so they can use the public methods, which lock for themselves; an API
 * handler that called one of those would deadlock. Accounts, jobs and the call log sit in one
 * State, which several listeners can share. The last part starts the same kind of server as a
 * child process and drives it through "__test/".
 */
#include "tests/support/backup_server.h"

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <mutex>

#include "lib/fs/fs.h"
#include "lib/httpclient/form.h"
#include "lib/httpclient/httpclient.h"
#include "lib/io/io.h"
#include "lib/json/record.h"
#include "lib/json/value.h"
#include "libquarn/crypto/crypto.h"
#include "quarnd/comms/comms.h"
#include "quarnd/search/search.h"
#include "tests/support/torvik_run.h"

namespace tests::support {

namespace {

// One user as the server knows it. LKey is derived from the password when the account is added,
// and Hash is replaced with each profile stored, so it serves as the profile's version.
struct Account {
  std::string Password, LKey;
  std::string ProfileJSON, Hash;
  std::vector<BackupServer::Device> Devices;
  std::vector<std::string> Storage;
  // Sign-in of listed devices only: a profile fetch from any other device is refused
  // as the real server refuses it, and a registration answers "OK".
  bool KnownDevicesOnly = false;
  // Once a stored profile carries a password hash other than the one it was created
  // with (a password change), logins are checked against that hash.
  int64_t HashFormat = 0;
  // While this is empty, Authenticated compares the key a client sends with LKey directly.
  std::string LoginHash;
};

// The password fields of a stored profile.
struct PasswordFields {
  int64_t PasswordFormat = 0;
  std::string PasswordHash;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("PasswordFormat", &PasswordFields::PasswordFormat),
                   Member("PasswordHash", &PasswordFields::PasswordHash));
  }
};

// The first field of that name wins. A missing field and an empty one both give "", so callers
// that must tell them apart ask HasField.
std::string FieldOf(const FormFields& f, std::string_view name) {
  for (const auto& [k, v] : f) {
    if (k == name) return v;
  }
  return {};
}

bool HasField(const FormFields& f, std::string_view name) {
  return std::any_of(f.begin(), f.end(), [&](const auto& p) { return p.first == name; });
}

// A missing or non-numeric field reads as 0, "12abc" reads as 12, and a number too large for the
// type is held at its limit, as strtoll does.
int64_t Int(const FormFields& f, std::string_view name) {
  std::string v = FieldOf(f, name);
  return std::strtoll(v.c_str(), nullptr, 10);
}

HttpReply Reply(int http, std::string body) { return HttpReply{http, std::move(body), {}}; }

template <typename T>
HttpReply JSON(const T& v) {
  auto t = lib::json::Marshal(v);
  if (!t) return Reply(500, t.error().Text());
  return Reply(200, *t);
}

// The status goes into the JSON body, while the HTTP status stays 200. Env(404, "No such job")
// therefore reaches the client as a successful HTTP reply whose envelope says 404.
HttpReply Env(int status, std::string message) { return JSON(libquarn::QuarnAPIResponseMessage{status, std::move(message)}); }

// A job as "__test/jobs" lists it: the record with its log lines.
struct ListedJob {
  libquarn::BackupJobDetail Detail;
  std::vector<libquarn::JobEntry> Entries;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Embed(&ListedJob::Detail), Member("Entries", &ListedJob::Entries));
  }
};

struct ProfileReply {
  int64_t Status = 200;
  std::string Message;
  std::string ProfileHash;
  lib::json::Raw Profile;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = ProfileReply;
    return Members(Member("Status", &T::Status), Member("Message", &T::Message),
                   Member("ProfileHash", &T::ProfileHash), Member("Profile", &T::Profile));
  }
};

struct LogEntry {
  std::string Method, Path;
  int64_t Status = 0;
  std::vector<std::vector<std::string>> Headers, Fields;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = LogEntry;
    return Members(Member("Method", &T::Method), Member("Path", &T::Path), Member("Status", &T::Status),
                   Member("Headers", &T::Headers), Member("Fields", &T::Fields));
  }
};

// Makes each pair a two-element array instead of a member of an object, so the order of headers
// and fields and any repeated names survive in the JSON.
std::vector<std::vector<std::string>> Pairs(const std::vector<std::pair<std::string, std::string>>& in) {
  std::vector<std::vector<std::string>> out;
  for (const auto& [k, v] : in) out.push_back({k, v});
  return out;
}

// A revived job counts as live too. RunningFor and "job/declare-expired" both rely on this one
// test, so a further live status belongs here.
bool Running(const libquarn::BackupJobDetail& d) {
  return d.Status == libquarn::JobStatus::Running || d.Status == libquarn::JobStatus::RunningRevived;
}

// Whole seconds, read from the clock in the state and not from the system, so a test that supplies
// its own clock decides the times put on jobs.
int64_t UnixNow(const lib::clock::Clock& c) {
  return std::chrono::duration_cast<std::chrono::seconds>(c.Now().time_since_epoch()).count();
}

}  // namespace

// What all listeners of one server share. NewState sets root, tempRoot and clock before any
// listener exists and they stay as they are; everything else changes while requests run and is
// touched under mu.
struct BackupServer::State {
  mutable std::mutex mu;
  std::string root, tempRoot;
  std::shared_ptr<lib::clock::Clock> clock;
  std::map<std::string, Account> accounts;
  std::map<std::string, Job> jobs;
  // GUIDs in the order the jobs were made, which the map would lose by sorting them. Each one must
  // also be a key of jobs, because the listings look it up with at(), which throws when it is
  // missing.
  std::vector<std::string> jobOrder;
  std::string news = "{}";
  // What "request-bucket-options" answers: provider ID -> display name.
  std::string providers = R"({"test-provider":"Test storage"})";
  std::map<std::string, std::string> updates;
  std::map<std::string, bool> updatesChunked;
  std::vector<Call> log;

  ~State() {
    // tempRoot is set only when NewState made the directory itself, so a root chosen by the caller
    // is left on disk. The error_code form reports a failed removal without throwing out of the
    // destructor.
    if (!tempRoot.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(tempRoot, ec);
    }
  }

  // A new hash for each store, never one given before.
  static std::string NewHash() { return lib::fs::NewUUID(); }

  // The user of a request whose four authentication fields come first and are right.
  const std::string* Authenticated(const FormFields& f) const {
    // Position counts as well as name: Username, AuthType, LKey and DeviceID must be fields 0 to
    // 3. Handlers depend on this when they take everything from f.begin() + 4 as the call's own
    // fields.
    if (f.size() < 4 || f[0].first != "Username" || f[1] != std::pair<std::string, std::string>{"AuthType", "LKey"} ||
        f[2].first != "LKey" || f[3].first != "DeviceID")
      return nullptr;
    auto it = accounts.find(f[0].second);
    if (it == accounts.end()) return nullptr;
    const Account& a = it->second;
    // Once LoginHash is set the key from the first password no longer counts: the sent key is
    // checked against the hash from the stored profile, in that profile's format.
    const bool keyOK = a.LoginHash.empty()
                           ? a.LKey == f[2].second
                           : libquarn::crypto::HashCheck_Lkey(f[2].second, static_cast<int>(a.HashFormat), a.LoginHash);
    if (!keyOK) return nullptr;
    // Points at the map's own key. It stays valid because accounts are not erased and std::map
    // does not move its nodes when others are added.
    return &it->first;
  }

  // A job of another user gives null just like an unknown ID, so a caller answers "No such job" to
  // both and does not reveal that the ID exists. The pointer is for use under mu.
  Job* JobOf(const std::string& user, const std::string& id) {
    auto it = jobs.find(id);
    if (it == jobs.end() || it->second.Detail.Username != user) return nullptr;
    return &it->second;
  }

  // Source and destination must both match exactly. ExceptJobID lets a running job ask about the
  // others without finding itself; when the field is absent, no job with a GUID is left out.
  std::vector<libquarn::BackupJobDetail> RunningFor(const std::string& user, const FormFields& f) const {
    std::vector<libquarn::BackupJobDetail> out;
    const std::string src = FieldOf(f, "SourceID"), dst = FieldOf(f, "DestinationID"), except = FieldOf(f, "ExceptJobID");
    for (const auto& id : jobOrder) {
      const auto& d = jobs.at(id).Detail;
      if (d.Username == user && Running(d) && d.SourceGUID == src && d.DestinationGUID == dst && d.GUID != except)
        out.push_back(d);
    }
    return out;
  }
};

namespace {

using APIFn = std::function<HttpReply(const std::string& user, const FormFields& f)>;

// A call of the API: the form decoded and the login checked, under the state's lock.
HttpServer::Handler APIHandler(BackupServer::State* st, APIFn fn);

APIFn SoftwareUpdate(BackupServer::State* st, std::string platform);

}  // namespace

std::string BackupServer::Call::Field(std::string_view name) const { return FieldOf(Fields, name); }

std::shared_ptr<BackupServer::State> BackupServer::NewState(const Settings& s) {
  auto st = std::make_shared<State>();
  st->root = s.Root;
  if (st->root.empty()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quarn-backupserver-XXXXXX").string();
    // mkdtemp replaces the X's inside tmpl itself, so it needs the writable buffer, and tmpl holds
    // the real name afterwards. Setting tempRoot as well is what marks the directory for removal
    // in ~State.
    if (::mkdtemp(tmpl.data())) st->root = st->tempRoot = tmpl;
  }
  st->clock = s.Clock ? s.Clock : lib::clock::Real();
  return st;
}

BackupServer::BackupServer() : BackupServer(Settings{}) {}

BackupServer::BackupServer(Settings s) : BackupServer(s, NewState(s)) {}

// A second listener on the same accounts, jobs and log. Root and Clock in s have no effect here,
// since the other server's state already holds both; s.Http is the part that is used.
BackupServer::BackupServer(Settings s, BackupServer& other) : BackupServer(s, other.st_) { ShareFaultsWith(other); }

namespace {

// Returns the options with logging into the state added. It replaces any OnLogged the caller had
// set, and keeps form bodies because the log's fields are decoded from them.
HttpServer::Options WithLog(HttpServer::Options o, const std::shared_ptr<BackupServer::State>& st,
                            std::function<void(BackupServer::State&, const LoggedRequest&)> add) {
  o.KeepFormBodies = true;
  // A weak pointer, so the callback does not keep the state alive, and a call that comes after the
  // state is gone does nothing.
  std::weak_ptr<BackupServer::State> w = st;
  o.OnLogged = [w, add](const LoggedRequest& l) {
    if (auto s = w.lock()) add(*s, l);
  };
  return o;
}

}  // namespace

// The base is built before st_, so st may be moved from only in the member's initialiser; moving
// it any earlier would leave the base's arguments with a null pointer.
BackupServer::BackupServer(const Settings& s, std::shared_ptr<State> st)
    : StorageServer(StorageServer::Settings{st->root, "", "",
                                            WithLog(s.Http, st,
                                                    [](State& state, const LoggedRequest& l) {
                                                      Call c{l.Method, l.Endpoint, l.Headers, {}, l.Status};
                                                      if (!l.Body.empty()) {
                                                        // A body that does not decode as a form is still
                                                        // logged, with its fields left empty. The decoding
                                                        // is done before the lock, which then covers just
                                                        // the append.
                                                        auto f = lib::httpclient::DecodeForm(l.Body);
                                                        if (f) c.Fields = std::move(*f);
                                                      }
                                                      std::lock_guard<std::mutex> g(state.mu);
                                                      state.log.push_back(std::move(c));
                                                    })}),
      st_(std::move(st)) {
  RouteAPI();
}

// The routes hold a plain pointer to the state, and st_ is destroyed before the base class is.
// Serving therefore has to end here, not in the base's destructor, or a late request could use a
// freed state.
BackupServer::~BackupServer() { Stop(); }

std::vector<BackupServer::Call> BackupServer::Calls() const {
  std::lock_guard<std::mutex> g(st_->mu);
  return st_->log;
}

std::vector<BackupServer::Call> BackupServer::Calls(std::string_view path) const {
  std::lock_guard<std::mutex> g(st_->mu);
  std::vector<Call> out;
  for (const auto& c : st_->log) {
    if (c.Path == path) out.push_back(c);
  }
  return out;
}

// Adding a name that exists replaces the whole account, so its devices, requested storage and
// changed login hash are gone. Its jobs stay, because they are kept apart by user name.
void BackupServer::AddAccount(const std::string& username, const std::string& password, std::string profileJSON) {
  Account a;
  a.Password = password;
  a.LKey = libquarn::crypto::PassToLKEY(password).value_or("");
  a.ProfileJSON = std::move(profileJSON);
  a.Hash = State::NewHash();
  std::lock_guard<std::mutex> g(st_->mu);
  st_->accounts[username] = std::move(a);
}

// The new hash makes a client that still holds the old one fail with 409 at
// "user/set-profile-hash". The login is not affected: a password hash inside a profile stored this
// way leaves LoginHash as it was.
void BackupServer::SetProfile(const std::string& username, std::string profileJSON) {
  std::lock_guard<std::mutex> g(st_->mu);
  auto& a = st_->accounts[username];
  a.ProfileJSON = std::move(profileJSON);
  a.Hash = State::NewHash();
}

std::optional<BackupServer::StoredProfile> BackupServer::Profile(const std::string& username) const {
  std::lock_guard<std::mutex> g(st_->mu);
  auto it = st_->accounts.find(username);
  if (it == st_->accounts.end()) return std::nullopt;
  return StoredProfile{it->second.ProfileJSON, it->second.Hash};
}

std::vector<BackupServer::Job> BackupServer::Jobs(const std::string& username) const {
  std::lock_guard<std::mutex> g(st_->mu);
  std::vector<Job> out;
  for (const auto& id : st_->jobOrder) {
    const Job& j = st_->jobs.at(id);
    if (j.Detail.Username == username) out.push_back(j);
  }
  return out;
}

std::optional<BackupServer::Job> BackupServer::FindJob(const std::string& jobID) const {
  std::lock_guard<std::mutex> g(st_->mu);
  auto it = st_->jobs.find(jobID);
  if (it == st_->jobs.end()) return std::nullopt;
  return it->second;
}

// Fills in what the caller left out: a new GUID for an empty one, and Running for a status at its
// zero value. The user name in d is overwritten by the argument.
std::string BackupServer::AddJob(const std::string& username, libquarn::BackupJobDetail d) {
  if (d.GUID.empty()) d.GUID = lib::fs::NewUUID();
  d.Username = username;
  if (d.Status == libquarn::JobStatus{}) d.Status = libquarn::JobStatus::Running;
  std::lock_guard<std::mutex> g(st_->mu);
  // Adding a GUID again replaces the job but keeps its first place in the order; a second entry
  // would make the listings show it twice.
  if (!st_->jobs.contains(d.GUID)) st_->jobOrder.push_back(d.GUID);
  // Copied first, because d is moved into the map on the next line and the ID is still needed for
  // the return.
  std::string id = d.GUID;
  st_->jobs[id] = Job{std::move(d), {}, {}, {}, {}};
  return id;
}

std::string BackupServer::AddJob(const std::string& username, libquarn::BackupJobDetail d,
                                 std::vector<libquarn::JobEntry> entries) {
  // Called before the lock is taken, since the other AddJob locks mu itself and std::mutex cannot
  // be locked twice by one thread.
  std::string id = AddJob(username, std::move(d));
  std::lock_guard<std::mutex> g(st_->mu);
  st_->jobs[id].Entries = std::move(entries);
  return id;
}

// Splits at the first two bars only, so "1700000000|E|disk full|sda" gives time 1700000000,
// severity 'E' and message "disk full|sda". A line with fewer than two bars becomes an Info entry
// with the whole line as its message, and empty lines are skipped.
std::vector<libquarn::JobEntry> BackupServer::ParseJobLog(std::string_view text) {
  std::vector<libquarn::JobEntry> out;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // The last line may lack its newline. npos + 1 wraps round to 0, so without this case the same
    // text would be taken again and the loop would not end.
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (line.empty()) continue;
    libquarn::JobEntry e;
    const size_t a = line.find('|');
    // With no first bar b becomes npos too, so the one test below covers both a line without bars
    // and a line with a single one.
    const size_t b = a == std::string_view::npos ? a : line.find('|', a + 1);
    if (b == std::string_view::npos) {
      e.Severity = libquarn::Severity::Info;
      e.Message = std::string(line);
    } else {
      e.Time = std::strtoll(std::string(line.substr(0, a)).c_str(), nullptr, 10);
      // Only the first letter between the bars counts, so "12|Warn|m" gives 'W'. In "12||m" there
      // is no letter, and the severity stays at its zero value.
      e.Severity = a + 1 < b ? static_cast<libquarn::Severity>(line[a + 1]) : libquarn::Severity{};
      e.Message = std::string(line.substr(b + 1));
    }
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<BackupServer::Device> BackupServer::Devices(const std::string& username) const {
  std::lock_guard<std::mutex> g(st_->mu);
  auto it = st_->accounts.find(username);
  return it == st_->accounts.end() ? std::vector<Device>{} : it->second.Devices;
}

void BackupServer::SetKnownDevicesOnly(const std::string& username, bool on) {
  std::lock_guard<std::mutex> g(st_->mu);
  // at() throws for an unknown user, which is why the "known-devices" route looks the account up
  // first.
  st_->accounts.at(username).KnownDevicesOnly = on;
}

void BackupServer::SetNews(std::string json) {
  std::lock_guard<std::mutex> g(st_->mu);
  st_->news = std::move(json);
}

void BackupServer::SetProviders(std::string json) {
  std::lock_guard<std::mutex> g(st_->mu);
  st_->providers = std::move(json);
}

void BackupServer::SetSoftwareUpdate(const std::string& platform, std::string installer, bool withLength) {
  {
    std::lock_guard<std::mutex> g(st_->mu);
    st_->updates[platform] = std::move(installer);
    st_->updatesChunked[platform] = !withLength;
  }
  // The installer is stored before the route is added, so a new platform can answer from its first
  // request. The handler looks it up by platform each time, so calling this again replaces what is
  // served.
  Route("api/v1/update-software/" + platform, APIHandler(st_.get(), SoftwareUpdate(st_.get(), platform)));
}

std::vector<std::string> BackupServer::RequestedStorage(const std::string& username) const {
  std::lock_guard<std::mutex> g(st_->mu);
  auto it = st_->accounts.find(username);
  return it == st_->accounts.end() ? std::vector<std::string>{} : it->second.Storage;
}

// An error in the form the API itself gives: HTTP 200, with the status inside the JSON. For a
// failure at the HTTP level, build the Fault with its own status instead.
Fault BackupServer::Envelope(int status, std::string message, int times) {
  Fault f = RawBody(Env(status, std::move(message)).Body, times);
  return f;
}

Fault BackupServer::RawBody(std::string body, int times) {
  Fault f = Fault::WithStatus(200, std::move(body));
  f.Times = times;
  return f;
}

// The handlers given to api run with the state's mutex held and the user already checked, so they
// use st directly. Those given to test run without it.
void BackupServer::RouteAPI() {
  State* st = st_.get();
  auto api = [this, st](std::string path, APIFn fn) { Route("api/v1/" + path, APIHandler(st, std::move(fn))); };
  auto noSuchJob = [] { return Env(404, "No such job"); };

  api("job/create", [st](const std::string& user, const FormFields& f) {
    libquarn::BackupJobDetail d;
    d.Init(user, *st->clock);
    char* end = nullptr;
    std::string cls = FieldOf(f, "Classification");
    uint64_t code = std::strtoull(cls.c_str(), &end, 10);
    // The end pointer must reach the terminator, so "12x" is refused. The empty case needs its own
    // test, because strtoull reads "" as 0 and leaves the end pointer at the terminator as well.
    if (cls.empty() || *end != '\0') return Env(400, "Bad classification");
    d.Classification = static_cast<libquarn::JobClassification>(code);
    d.SourceGUID = FieldOf(f, "SourceGUID");
    d.DestinationGUID = FieldOf(f, "DestinationGUID");
    d.DeviceID = FieldOf(f, "DeviceID");
    d.ClientVersion = FieldOf(f, "ClientVersion");
    d.CancellationID = FieldOf(f, "CancellationID");
    st->jobOrder.push_back(d.GUID);
    std::string id = d.GUID;
    st->jobs[id] = Job{std::move(d), {}, {}, {}, {}};
    // The client learns the new job's ID from the envelope's message and sends it as JobID in
    // later calls.
    return Env(200, id);
  });
  api("job/update-batch", [st, noSuchJob](const std::string& user, const FormFields& f) {
    Job* j = st->JobOf(user, FieldOf(f, "JobID"));
    if (!j) return noSuchJob();
    std::vector<libquarn::JobEntry> entries;
    // The whole batch is parsed before any of it is appended, so a malformed batch leaves the
    // job's log unchanged.
    if (lib::Error e = lib::json::Unmarshal(FieldOf(f, "Entries"), entries)) return Env(400, e.Text());
    j->Entries.insert(j->Entries.end(), entries.begin(), entries.end());
    return Env(200, "");
  });
  api("job/partial-progress", [st, noSuchJob](const std::string& user, const FormFields& f) {
    Job* j = st->JobOf(user, FieldOf(f, "JobID"));
    if (!j) return noSuchJob();
    // Skips the four login fields. Authenticated has already refused a form with fewer than four,
    // so the range is valid, though it may be empty.
    j->LastProgress.assign(f.begin() + 4, f.end());
    auto& d = j->Detail;
    // A progress report states all the totals afresh: a field it leaves out sets the total to 0.
    // "job/complete" differs and keeps the old value for a missing field.
    d.TotalDirectories = Int(f, "SetTotalDirs");
    d.TotalFiles = Int(f, "SetTotalFiles");
    d.TotalSize = Int(f, "SetTotalSize");
    d.UploadSize = Int(f, "SetUploadSize");
    d.DownloadSize = Int(f, "SetDownloadSize");
    // Continues from the last report, or from an empty one the first time, so that Counter goes up
    // by one with each report. SentTime is the client's time and RecievedTime the server clock's.
    libquarn::BackupJobProgress p = d.Progress.value_or(libquarn::BackupJobProgress{});
    p.Counter++;
    p.SentTime = Int(f, "DataTimestamp");
    p.RecievedTime = UnixNow(*st->clock);
    p.BytesDone = Int(f, "BytesDone");
    p.ItemsDone = Int(f, "ItemsDone");
    d.Progress = p;
    return Env(200, "");
  });
  api("job/complete", [st, noSuchJob](const std::string& user, const FormFields& f) {
    Job* j = st->JobOf(user, FieldOf(f, "JobID"));
    if (!j) return noSuchJob();
    j->Completion.assign(f.begin() + 4, f.end());
    auto& d = j->Detail;
    d.Status = static_cast<libquarn::JobStatus>(std::strtoull(FieldOf(f, "SetStatus").c_str(), nullptr, 10));
    d.EndTime = UnixNow(*st->clock);
    // Each total is replaced only if it was sent. If progress last reported 10 files and the
    // completion has no SetTotalFiles, the job ends with 10, not 0.
    if (HasField(f, "SetTotalDirs")) d.TotalDirectories = Int(f, "SetTotalDirs");
    if (HasField(f, "SetTotalFiles")) d.TotalFiles = Int(f, "SetTotalFiles");
    if (HasField(f, "SetTotalSize")) d.TotalSize = Int(f, "SetTotalSize");
    if (HasField(f, "SetTotalChunks")) d.TotalChunks = Int(f, "SetTotalChunks");
    if (HasField(f, "SetUploadSize")) d.UploadSize = Int(f, "SetUploadSize");
    if (HasField(f, "SetDownloadSize")) d.DownloadSize = Int(f, "SetDownloadSize");
    if (HasField(f, "SnapshotID")) d.SnapshotID = FieldOf(f, "SnapshotID");
    return Env(200, "");
  });
  api("job/declare-expired", [st, noSuchJob](const std::string& user, const FormFields& f) {
    if (!st->JobOf(user, FieldOf(f, "JobID"))) return noSuchJob();
    Job* gone = st->JobOf(user, FieldOf(f, "ExpiredJobID"));
    if (!gone) return noSuchJob();
    // Recorded even for a job that has already ended. Only a live job becomes Abandoned and gets
    // an end time, so the result of a finished one is not overwritten.
    gone->ExpiredBy = FieldOf(f, "JobID");
    if (Running(gone->Detail)) {
      gone->Detail.Status = libquarn::JobStatus::Abandoned;
      gone->Detail.EndTime = UnixNow(*st->clock);
    }
    return Env(200, "");
  });
  // The answer is the envelope's status, 302 or 404, and both travel over HTTP 200, so an HTTP
  // client sees no redirect.
  api("user/test-running", [st](const std::string& user, const FormFields& f) {
    return st->RunningFor(user, f).empty() ? Env(404, "Not running") : Env(302, "Running");
  });
  api("user/get-running", [st](const std::string& user, const FormFields& f) { return JSON(st->RunningFor(user, f)); });
  auto jobsOf = [st](const std::string& user) {
    std::vector<libquarn::BackupJobDetail> out;
    for (const auto& id : st->jobOrder) {
      if (st->jobs.at(id).Detail.Username == user) out.push_back(st->jobs.at(id).Detail);
    }
    return out;
  };
  api("user/get-jobs", [jobsOf](const std::string& user, const FormFields&) { return JSON(jobsOf(user)); });
  // Query has to parse as a SearchClause, otherwise the reply is HTTP 400 with the error as plain
  // text. The answer to a good query is the same list that "user/get-jobs" gives.
  api("user/get-jobs-for-custom-search", [jobsOf](const std::string& user, const FormFields& f) {
    quarnd::search::SearchClause q{};
    if (lib::Error e = lib::json::Unmarshal(FieldOf(f, "Query"), q)) return Reply(400, e.Text());
    return JSON(jobsOf(user));
  });
  api("user/get-job-log", [st, noSuchJob](const std::string& user, const FormFields& f) {
    Job* j = st->JobOf(user, FieldOf(f, "JobID"));
    if (!j) return noSuchJob();
    // The server's own log form: one "unix|letter|message" line per entry.
    std::string body;
    for (const auto& e : j->Entries) body += e.ToShortString() + "\n";
    return Reply(200, body);
  });
  api("user/get-job-properties", [st, noSuchJob](const std::string& user, const FormFields& f) {
    Job* j = st->JobOf(user, FieldOf(f, "JobID"));
    if (!j) return noSuchJob();
    return JSON(j->Detail);
  });
  api("user/device/add", [st](const std::string& user, const FormFields& f) {
    std::string name = FieldOf(f, "FriendlyName");
    if (name.empty()) return Env(400, "A device name is required");
    auto& devs = st->accounts.at(user).Devices;
    const std::string id = FieldOf(f, "DeviceID");
    // Registering a known ID again renames the device in place, so an ID appears once in the list.
    auto it = std::find_if(devs.begin(), devs.end(), [&](const Device& d) { return d.ID == id; });
    if (it != devs.end()) {
      it->FriendlyName = name;
    } else {
      devs.push_back(Device{id, name});
    }
    return Env(200, st->accounts.at(user).KnownDevicesOnly ? "OK" : "Device registered");
  });
  api("news/get-all", [st](const std::string&, const FormFields&) { return Reply(200, st->news); });
  // Present from the start, so a client that asks before SetSoftwareUpdate gets HTTP 404 with a
  // message from the handler.
  api("update-software/windows-x86_64", SoftwareUpdate(st, "windows-x86_64"));
  api("user/request-bucket-options", [st](const std::string&, const FormFields&) { return Reply(200, st->providers); });
  api("user/request-bucket", [st](const std::string& user, const FormFields& f) {
    std::string provider = FieldOf(f, "StorageProvider");
    if (provider.empty()) return Env(400, "No storage provider given");
    Account& a = st->accounts.at(user);
    a.Storage.push_back(provider);
    // As the server does, the new vault lands in the account's profile: a location on
    // this server's own storage API, in a bucket of its own.
    const std::string id = lib::fs::NewUUID();
    // An empty profile is treated as an empty object. If the stored text is not a JSON object the
    // profile and its hash are left alone, but the request is still recorded and answered with the
    // ID.
    auto doc = lib::json::Value::Parse(a.ProfileJSON.empty() ? "{}" : a.ProfileJSON);
    if (doc && doc->IsObject()) {
      std::string name = provider;
      // The vault takes the display name offered for the provider, so "test-provider" becomes
      // "Test storage" with the default list. The provider ID is used when the list has no string
      // for it.
      if (auto offered = lib::json::Value::Parse(st->providers); offered && offered->IsObject()) {
        if (const lib::json::Value* n = offered->Find(provider); n && n->IsString()) name = n->Text();
      }
      const lib::json::Value* old = doc->Find("Destinations");
      // Starts from a copy of the vaults already there, so earlier ones survive. A Destinations
      // member that is missing or not an object is replaced by a new one.
      lib::json::Value vaults = old && old->IsObject() ? *old : lib::json::Value::MakeObject();
      using V = lib::json::Value;
      vaults.Set(id, V::MakeObject({{"Description", V::String(name)},
                                    {"DestinationType", V::Int(1003)},
                                    {"QuarnServer", V::String(FieldOf(f, "SelfAddress"))},
                                    {"QuarnBucket", V::String(lib::fs::NewUUID())},
                                    {"QuarnBucketKey", V::String(lib::fs::NewUUID())}}));
      doc->Set("Destinations", std::move(vaults));
      a.ProfileJSON = doc->Encode();
      // The profile changed without the client's doing, so its old hash must stop working; it has
      // to fetch the profile again before it can store its own changes.
      a.Hash = State::NewHash();
    }
    return Env(200, id);
  });
  api("user/get-profile-and-hash", [st](const std::string& user, const FormFields& f) {
    const Account& a = st->accounts.at(user);
    if (a.KnownDevicesOnly) {
      const std::string id = FieldOf(f, "DeviceID");
      if (std::none_of(a.Devices.begin(), a.Devices.end(), [&](const Device& d) { return d.ID == id; }))
        return Env(403, "ERR_UNKNOWN_DEVICE");
    }
    ProfileReply r;
    r.ProfileHash = a.Hash;
    // Raw text goes into the reply as JSON, and an empty string is not valid JSON, so an account
    // without a profile sends null.
    r.Profile.text = a.ProfileJSON.empty() ? "null" : a.ProfileJSON;
    return JSON(r);
  });
  api("user/set-profile-hash", [st](const std::string& user, const FormFields& f) {
    Account& a = st->accounts.at(user);
    // Guards against lost updates. If two clients both read hash H, the first store changes it,
    // and the second, still sending H, gets 409 and does not overwrite the first one's profile.
    if (FieldOf(f, "ProfileHash") != a.Hash) return Env(409, "The profile was changed in the meantime");
    lib::json::Raw data;
    // Parsed to refuse text that is not JSON; what gets stored further down is the text exactly as
    // sent.
    if (lib::Error e = lib::json::Unmarshal(FieldOf(f, "ProfileData"), data)) return Env(400, e.Text());
    PasswordFields before, after;
    (void)lib::json::Unmarshal(a.ProfileJSON.empty() ? "{}" : a.ProfileJSON, before);
    // Compared with the profile being replaced, not with LoginHash. An account created with a hash
    // in its profile thus keeps its LKey login while that hash is stored again unchanged, and
    // switches once a different, non-empty one arrives.
    if (!lib::json::Unmarshal(FieldOf(f, "ProfileData"), after) && !after.PasswordHash.empty() &&
        after.PasswordHash != before.PasswordHash) {
      a.HashFormat = after.PasswordFormat;
      a.LoginHash = after.PasswordHash;
    }
    a.ProfileJSON = FieldOf(f, "ProfileData");
    a.Hash = State::NewHash();
    quarnd::comms::GetProfileHashResponseMessage r;
    r.Status = 200;
    // The client gets the new hash back, so it can store again without fetching the profile first.
    r.ProfileHash = a.Hash;
    return JSON(r);
  });

  // The test's own interface: form-encoded POSTs, no login.
  auto test = [this, st](std::string path, std::function<HttpReply(const FormFields&)> fn) {
    Route("__test/" + path, [fn](const HttpRequest& r) -> HttpReply {
      auto f = lib::httpclient::DecodeForm(r.Body);
      if (!f) return Reply(400, f.error().Text());
      return fn(*f);
    });
  };
  test("account", [this](const FormFields& f) {
    if (FieldOf(f, "Username").empty()) return Reply(400, "Username is required");
    AddAccount(FieldOf(f, "Username"), FieldOf(f, "Password"), HasField(f, "Profile") ? FieldOf(f, "Profile") : "{}");
    return Reply(200, "ok");
  });
  test("profile", [this](const FormFields& f) {
    // SetProfile would create an account for an unknown name, so the name is checked here.
    if (!Profile(FieldOf(f, "Username"))) return Reply(404, "no such account");
    SetProfile(FieldOf(f, "Username"), FieldOf(f, "Profile"));
    return Reply(200, Profile(FieldOf(f, "Username"))->Hash);
  });
  test("script", [this](const FormFields& f) {
    std::string path = FieldOf(f, "Path");
    while (path.starts_with('/')) path.erase(0, 1);
    if (path.empty()) return Reply(400, "Path is required");
    Fault x;
    if (FieldOf(f, "Drop") == "1") x.Drop = true;
    x.Delay = std::chrono::milliseconds(Int(f, "DelayMs"));
    if (HasField(f, "Times")) x.Times = static_cast<int>(Int(f, "Times"));
    // Without any of these fields the fault keeps its default status and body, and carries just
    // the drop, the delay and the count.
    const bool replies = HasField(f, "HTTPStatus") || HasField(f, "Status") || HasField(f, "Body") ||
                         HasField(f, "NoStatus") || HasField(f, "Message");
    if (replies) {
      // HTTPStatus is the status of the HTTP reply, Status the one inside the envelope. Sending
      // Status=500 alone gives HTTP 200 with an envelope that says 500.
      x.Status = HasField(f, "HTTPStatus") ? static_cast<int>(Int(f, "HTTPStatus")) : 200;
      // Body wins and is sent as it is. Next comes NoStatus=1, which gives an object holding just
      // a Message, and last an ordinary envelope, whose status is 0 when only Message was given.
      if (HasField(f, "Body")) {
        x.Body = FieldOf(f, "Body");
      } else if (FieldOf(f, "NoStatus") == "1") {
        x.Body = "{\"Message\":" + lib::json::Marshal(FieldOf(f, "Message")).value_or("\"\"") + "}";
      } else if (HasField(f, "Status") || HasField(f, "Message")) {
        x.Body = Env(static_cast<int>(Int(f, "Status")), FieldOf(f, "Message")).Body;
      }
    }
    Script(path, x);
    return Reply(200, "ok");
  });
  test("known-devices", [this](const FormFields& f) {
    if (!Profile(FieldOf(f, "Username"))) return Reply(404, "no such account");
    SetKnownDevicesOnly(FieldOf(f, "Username"), FieldOf(f, "On") == "1");
    return Reply(200, "ok");
  });
  test("news", [this](const FormFields& f) {
    SetNews(FieldOf(f, "Body"));
    return Reply(200, "ok");
  });
  test("providers", [this](const FormFields& f) {
    SetProviders(FieldOf(f, "Body"));
    return Reply(200, "ok");
  });
  test("update-software", [this](const FormFields& f) {
    SetSoftwareUpdate(FieldOf(f, "Platform"), FieldOf(f, "Body"), FieldOf(f, "NoLength") != "1");
    return Reply(200, "ok");
  });
  test("log", [this](const FormFields&) {
    std::vector<LogEntry> out;
    for (const auto& c : Calls()) out.push_back(LogEntry{c.Method, c.Path, c.Status, Pairs(c.Headers), Pairs(c.Fields)});
    return JSON(out);
  });
  test("jobs", [st](const FormFields&) {
    // This handler reads the state directly, and unlike an API handler it is not called with the
    // mutex held, so it takes it here.
    std::lock_guard<std::mutex> g(st->mu);
    std::vector<ListedJob> out;
    for (const auto& id : st->jobOrder) out.push_back(ListedJob{st->jobs.at(id).Detail, st->jobs.at(id).Entries});
    return JSON(out);
  });
  // A job of the test's making, with statuses and times a real run cannot choose:
  // "Job" is the record's JSON, "Log" its log lines as "get-job-log" gives them.
  test("job", [this](const FormFields& f) {
    if (!Profile(FieldOf(f, "Username"))) return Reply(404, "no such account");
    libquarn::BackupJobDetail d;
    if (lib::Error e = lib::json::Unmarshal(FieldOf(f, "Job"), d)) return Reply(400, e.Text());
    return Reply(200, AddJob(FieldOf(f, "Username"), std::move(d), ParseJobLog(FieldOf(f, "Log"))));
  });
  // Clears the scripted faults and the logs. Accounts, jobs, news, providers and installers stay
  // as they are.
  test("clear", [this, st](const FormFields&) {
    ClearFaults();
    ClearLog();  // this listener's; the shared log is the one served
    std::lock_guard<std::mutex> g(st->mu);
    st->log.clear();
    return Reply(200, "ok");
  });
}

// Does the same as FieldOf, which is private to this file, for callers elsewhere.
std::string FieldIn(const FormFields& fields, std::string_view name) {
  for (const auto& [k, v] : fields)
    if (k == name) return v;
  return "";
}

// Starts the helper with its standard output on a pipe, and reads from it the two ports and the CA
// value it prints. Port 0 leaves the choice of a free port to the system, so they are not known
// before that.
lib::Result<std::unique_ptr<BackupServerProcess>> BackupServerProcess::Start(
    const std::vector<std::pair<std::string, std::string>>& accounts) {
  const std::string bin = BuildDir() + "/tests/helpers/test_backup_server";
  std::vector<std::string> args = {bin, "--port", "0"};
  for (const auto& [u, p] : accounts) {
    args.insert(args.end(), {"--account", u, p});
  }
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must not change from here until the spawn.
  // The null pointer added after them ends the list, as posix_spawn requires.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) return lib::Fail(lib::errors::New("pipe failed"));
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // In the child the pipe's write end becomes standard output, then both original descriptors are
  // closed. The parent closes its own write end after the spawn; otherwise the read below would
  // not see the end if the child died early.
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addclose(&fa, out[1]);
  // Made before the spawn, so that the process ID lands in the object. Any later failure return
  // destroys it, and its destructor stops the child.
  std::unique_ptr<BackupServerProcess> p(new BackupServerProcess);
  int rc = ::posix_spawn(&p->pid_, bin.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    // After a failed spawn the process ID is not meaningful, and -1 keeps Stop from signalling it.
    // posix_spawn returns its error code and does not set errno, hence strerror(rc).
    p->pid_ = -1;
    return lib::Fail(lib::errors::Errorf("starting %s: %s", bin, std::string(strerror(rc))));
  }
  // Its three lines, then nothing more is read: the pipe stays open until it ends.
  std::string text;
  char buf[512];
  // One read may bring part of a line or several lines, so newlines are counted over all the text
  // so far. The end of the output or a read error stops the loop, and the check further down then
  // reports what did arrive.
  while (std::count(text.begin(), text.end(), '\n') < 3) {
    ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(out[0]);
  for (size_t i = 0; i < text.size();) {
    size_t j = text.find('\n', i);
    if (j == std::string::npos) j = text.size();
    std::string line = text.substr(i, j - i);
    // The space in "HTTP " keeps it from matching an "HTTPS " line. The lines may come in any
    // order: "HTTP 8080" gives 8080 from its sixth character on.
    if (line.starts_with("HTTP ")) p->http_ = std::atoi(line.c_str() + 5);
    if (line.starts_with("HTTPS ")) p->https_ = std::atoi(line.c_str() + 6);
    if (line.starts_with("CA ")) p->ca_ = line.substr(3);
    i = j + 1;
  }
  if (p->http_ == 0 || p->https_ == 0 || p->ca_.empty())
    return lib::Fail(lib::errors::Errorf("test_backup_server did not start: %q", text));
  return p;
}

BackupServerProcess::~BackupServerProcess() { Stop(); }

// Asks the child to end and waits until it has. The result is the raw waitpid status, to be read
// with WIFEXITED and the like, or -1 if no child was running. A second call, or the destructor
// after it, does nothing.
int BackupServerProcess::Stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  // A signal can interrupt the wait; without the retry the child would be left unreaped.
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  return status;
}

lib::Result<std::string> BackupServerProcess::Test(std::string_view path, const FormFields& fields) const {
  // One client serves all calls and is never deleted, so no destructor runs for it when the test
  // program exits.
  static lib::httpclient::Client* client = new lib::httpclient::Client(lib::httpclient::DefaultSettings());
  // The request keeps just a pointer to this reader, so it has to outlive the call to Do.
  lib::io::BytesReader body(lib::httpclient::EncodeForm(fields));
  lib::httpclient::Request req;
  req.Method = "POST";
  req.URL = HTTPURL() + "__test/" + std::string(path);
  req.Header = {{"Content-Type", "application/x-www-form-urlencoded"}};
  req.ContentLength = body.Size();
  req.Body = &body;
  auto resp = client->Do(lib::context::Context::Background(), req);
  if (!resp) return lib::Fail(resp.error());
  // The body is read before the status is judged, so that the error for a status other than 200
  // can carry the server's own message.
  auto text = lib::io::ReadAllString(**resp);
  int status = (*resp)->Status();
  (*resp)->Close().Ignore();
  if (!text) return text;
  if (status != 200) return lib::Fail(lib::errors::Errorf("HTTP %d: %s", status, *text));
  return text;
}

namespace {

HttpServer::Handler APIHandler(BackupServer::State* st, APIFn fn) {
  return [st, fn = std::move(fn)](const HttpRequest& r) -> HttpReply {
    auto f = lib::httpclient::DecodeForm(r.Body);
    if (!f) return Reply(400, f.error().Text());
    // Held until fn has returned. This keeps the user pointer and any Job pointer valid, and makes
    // each call one step as seen by the other listeners on this state.
    std::lock_guard<std::mutex> g(st->mu);
    const std::string* user = st->Authenticated(*f);
    // A refused login is an envelope with 403 over HTTP 200, while a body that is not a form gets
    // a plain HTTP 400.
    if (!user) return Env(403, "Bad login");
    return fn(*user, *f);
  };
}

APIFn SoftwareUpdate(BackupServer::State* st, std::string platform) {
  return [st, platform](const std::string&, const FormFields&) {
    auto it = st->updates.find(platform);
    if (it == st->updates.end()) return Reply(404, "no update for " + platform);
    HttpReply r = Reply(200, it->second);
    r.Headers.emplace_back("Content-Type", "application/octet-stream");
    // Chunked encoding sends the installer without stating its length, so a test can see how a
    // client copes when the size is not known beforehand.
    if (st->updatesChunked[platform]) r.Headers.emplace_back("Transfer-Encoding", "chunked");
    return r;
  };
}

}  // namespace

}  // namespace tests::support
