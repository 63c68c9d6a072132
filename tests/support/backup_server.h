// The backup server for tests: the account and job API ("api/v1/...") over state kept
// in memory, beside the storage API ("api/v1/bucket/...") of StorageServer, on
// 127.0.0.1 only. In-process from GoogleTest, or as the program
// tests/helpers/test_backup_server for tests that run torvik.
//
// Use:
//   tests::support::BackupServer srv;  // HTTP; with Settings{.Http = Options::TLS(cert, key)} HTTPS
//   srv.AddAccount("alice1", "secret", R"({"Username":"alice1"})");
//   ASSERT_FALSE(srv.Start());
//   args.ServerURL = srv.URL(); args.Username = "alice1"; args.Password = "secret";
//   ... the client's calls ...
//   srv.Calls("api/v1/job/create")            // every request to that path, its form fields in order
//   srv.Profile("alice1")                     // the stored profile JSON and its hash
//   srv.Script("api/v1/job/create", BackupServer::Envelope(403, "No"));  // the next reply
//   srv.Script("api/v1/user/get-jobs", Fault::WithStatus(500, "oops"));  // any HttpServer fault
//
// Every API call must carry the four authentication fields first: "Username",
// "AuthType" = "LKey", "LKey" = the login key of the account's password, "DeviceID";
// anything else is answered Status 403 "Bad login" (HTTP 200). Scripted replies
// (Script) come before that check, so a test can answer anything it likes. The profile
// hash changes on each store; a store based on another hash than the current one is
// refused with Status 409 and the current hash left as it is.
//
// Over HTTP, for the helper program and other processes (form-encoded bodies, POST):
//   __test/account   Username, Password, Profile (JSON text; optional)  -> adds or replaces
//   __test/profile   Username, Profile                                  -> sets it, new hash
//   __test/script    Path and any of HTTPStatus, Status, Message, Body (raw), NoStatus=1,
//                    DelayMs, Times, Drop=1                            -> one scripted reply
//   __test/known-devices  Username, On=1  -> only registered devices fetch the profile
//   __test/news, __test/providers, __test/update-software (Body, Platform, NoLength=1)
//   __test/log       -> JSON array of {"Method","Path","Status","Headers":[[k,v]...],
//                       "Fields":[[k,v]...]}, every request in arrival order
//   __test/jobs      -> JSON array of the jobs (BackupJobDetail) of every account, each
//                       with its log lines in "Entries" ({"Time","Severity","Message"})
//   __test/job       Username, Job (BackupJobDetail JSON), Log ("unix|letter|message"
//                    lines)                                            -> adds it; the job ID
//   __test/clear     -> empties the log and the scripts
//
// Websocket endpoints are served by an upgrade handler (HttpServer::RouteUpgrade); the
// dispatcher's "api/v1/dispatcher/stream" is attached that way by its own fixture
// (DispatcherStream::MountOn; the program test_backup_server mounts one).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/clock/clock.h"
#include "libquarn/jobs.h"
#include "tests/support/storage_server.h"

namespace tests::support {

using FormFields = std::vector<std::pair<std::string, std::string>>;
// The value of the first field of that name ("" when there is none).
std::string FieldIn(const FormFields& fields, std::string_view name);

class BackupServer : public StorageServer {
 public:
  struct Settings {
    // The storage API's folder; a temporary one (removed with the server) when empty.
    std::string Root;
    Options Http;
    // The time stamps of jobs and progress; the real clock when null.
    std::shared_ptr<lib::clock::Clock> Clock;
  };
  BackupServer();
  explicit BackupServer(Settings s);
  // A second listener over the same state, log, scripts and storage folder as other
  // (HTTPS beside HTTP); Root and Clock of s are not used.
  BackupServer(Settings s, BackupServer& other);
  ~BackupServer() override;

  // One request as it arrived: its form fields decoded in order (empty when the body
  // was not a form).
  struct Call {
    std::string Method, Path;
    HttpHeaders Headers;
    FormFields Fields;
    int Status = 0;  // the HTTP status sent; 0 when the connection was dropped
    std::string Field(std::string_view name) const;
  };
  std::vector<Call> Calls() const;
  std::vector<Call> Calls(std::string_view path) const;

  // Accounts. The profile is JSON text, stored as the client sends it.
  void AddAccount(const std::string& username, const std::string& password, std::string profileJSON = "{}");
  void SetProfile(const std::string& username, std::string profileJSON);
  struct StoredProfile {
    std::string JSON, Hash;
  };
  std::optional<StoredProfile> Profile(const std::string& username) const;

  // Jobs, as the client created and updated them.
  struct Job {
    libquarn::BackupJobDetail Detail;
    std::vector<libquarn::JobEntry> Entries;
    FormFields LastProgress;  // the fields of the last "partial-progress"
    FormFields Completion;    // the fields of "complete"; empty while running
    std::string ExpiredBy;    // the job that declared this one expired
  };
  std::vector<Job> Jobs(const std::string& username) const;
  std::optional<Job> FindJob(const std::string& jobID) const;
  // A job of another process, for the running-job queries: a running job unless status says otherwise.
  std::string AddJob(const std::string& username, libquarn::BackupJobDetail d);
  // The same with its log.
  std::string AddJob(const std::string& username, libquarn::BackupJobDetail d, std::vector<libquarn::JobEntry> entries);
  // Log lines "unix|letter|message", one a line; a line without two "|" is an I entry
  // of that text.
  static std::vector<libquarn::JobEntry> ParseJobLog(std::string_view text);

  struct Device {
    std::string ID, FriendlyName;
  };
  std::vector<Device> Devices(const std::string& username) const;
  // Only devices that "device/add" registered may fetch the profile; the others get
  // ERR_UNKNOWN_DEVICE, and a registration answers "OK".
  void SetKnownDevicesOnly(const std::string& username, bool on);

  // Replies of the read-only calls; the news start as an empty object.
  void SetNews(std::string json);
  void SetProviders(std::string json);
  // withLength false: the installer is sent chunked, without "Content-Length".
  void SetSoftwareUpdate(const std::string& platform, std::string installer, bool withLength = true);
  // "request-bucket" adds a vault on this server's storage, named after its provider, to
  // the account's profile, under the ID it answers with. The providers are one JSON
  // object of ID -> name; the default offers {"test-provider":"Test storage"}.
  // The storage providers asked for with "request-bucket", in order.
  std::vector<std::string> RequestedStorage(const std::string& username) const;

  // Scripting: the next replies to a path (see Fault; Times counts them).
  void Script(std::string path, Fault f) { AddFault(std::move(path), std::move(f)); }
  // A 200 reply with the envelope {"Status":status,"Message":message}.
  static Fault Envelope(int status, std::string message, int times = 1);
  // A 200 reply with this body as it stands (for a body without "Status").
  static Fault RawBody(std::string body, int times = 1);

  struct State;

 private:
  BackupServer(const Settings& s, std::shared_ptr<State> st);
  static std::shared_ptr<State> NewState(const Settings& s);
  void RouteAPI();
  std::shared_ptr<State> st_;
};

// The program tests/helpers/test_backup_server, started for a test (with "--port 0")
// and stopped by its PID when destroyed. Its HTTP and HTTPS listeners share one state.
class BackupServerProcess {
 public:
  // Starts it with these accounts (user name, password) and waits until it listens.
  static lib::Result<std::unique_ptr<BackupServerProcess>> Start(
      const std::vector<std::pair<std::string, std::string>>& accounts = {});
  ~BackupServerProcess();
  BackupServerProcess(const BackupServerProcess&) = delete;
  BackupServerProcess& operator=(const BackupServerProcess&) = delete;

  int Pid() const { return pid_; }
  int HTTPPort() const { return http_; }
  int HTTPSPort() const { return https_; }
  // The CA that signed its certificate (for 127.0.0.1): for SSL_CERT_FILE.
  const std::string& CA() const { return ca_; }
  std::string HTTPURL() const { return "http://127.0.0.1:" + std::to_string(http_) + "/"; }
  std::string HTTPSURL() const { return "https://127.0.0.1:" + std::to_string(https_) + "/"; }
  // Posts a form to one of its "__test/..." paths ("script", "log", ...) over HTTP:
  // the reply body, or an error for a status other than 200.
  lib::Result<std::string> Test(std::string_view path, const FormFields& fields = {}) const;
  // Sends SIGTERM and waits: the exit status as waitpid gives it (0 when stopped cleanly).
  int Stop();

 private:
  BackupServerProcess() = default;
  int pid_ = -1, http_ = 0, https_ = 0;
  std::string ca_;
};

}  // namespace tests::support
