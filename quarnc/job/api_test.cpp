/*
 * Drives the account and job API against a test backup server and checks each call from both ends:
 * the value or error the caller gets, and the request or job the server recorded. The API fixture
 * starts a server with one account and fills in the session that the calls take. Script queues a
 * reply in place of the server's own; it answers one call unless its Times says more, after which
 * the server answers normally again. The tests for the clock, the plain http warning and TLS build
 * a server of their own, because they need other settings or a fresh process.
 */
#include "quarnc/job/api.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "lib/io/io.h"
#include "lib/json/record.h"
#include "libquarn/crypto/crypto.h"
#include "tests/support/backup_server.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace quarnc::job {
namespace {

using tests::support::BackupServer;
using tests::support::Fault;
using Pair = std::pair<std::string, std::string>;

// The calls against the test backup server, with one account.
class API : public testing::Test {
 protected:
  // An Error converts to true when it holds a failure, so ASSERT_FALSE here means that the server
  // started. A fatal failure in SetUp keeps the test body from running, so no test goes on without
  // a server.
  void SetUp() override {
    server_.AddAccount("alice1", "secret", R"({"Username":"alice1"})");
    ASSERT_FALSE(server_.Start());
    args_.Username = "alice1";
    args_.Password = "secret";
    args_.ServerURL = server_.URL();
    args_.CurrentDeviceID = "dev1";
  }
  // Gives the newest recorded call on a path. Calling back() on an empty vector is undefined, so a
  // path nobody called yields an empty Call instead.
  BackupServer::Call Last(const std::string& path) {
    auto calls = server_.Calls(path);
    return calls.empty() ? BackupServer::Call{} : calls.back();
  }
  BackupServer server_;
  // The API takes the session alone.
  Session args_;
};

// Checks one creation twice, first as the job the server stored and then as the raw form, and
// after that the ways a creation is refused.
TEST_F(API, JobCreateMakesTheJobAndReadsItsID) {
  auto id = job_create(args_, libquarn::JobClassification::Backup, "src", "dst");
  ASSERT_TRUE(id.has_value()) << id.error().Text();
  auto job = server_.FindJob(*id);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->Detail.Username, "alice1");
  EXPECT_EQ(job->Detail.Classification, libquarn::JobClassification::Backup);
  EXPECT_EQ(job->Detail.SourceGUID, "src");
  EXPECT_EQ(job->Detail.DestinationGUID, "dst");
  EXPECT_EQ(job->Detail.DeviceID, "dev1");
  EXPECT_EQ(job->Detail.ClientVersion, "20.2.0");
  EXPECT_EQ(job->Detail.Status, libquarn::JobStatus::Running);

  auto f = Last("api/v1/job/create").Fields;
  // Four authentication fields and five of the call's own make nine, so the call's own fields
  // start at index 4.
  ASSERT_EQ(f.size(), 9u);
  EXPECT_EQ(f[4], (Pair{"ClientVersion", "20.2.0"}));
  // The classification travels as a decimal number, not as a name.
  EXPECT_EQ(f[5], (Pair{"Classification", "4001"}));
  EXPECT_EQ(f[6], (Pair{"SourceGUID", "src"}));
  EXPECT_EQ(f[7], (Pair{"DestinationGUID", "dst"}));
  EXPECT_EQ(f[8].first, "CancellationID");
  EXPECT_EQ(Last("api/v1/job/create").Headers.size() > 0 &&
                tests::support::HeaderValue(Last("api/v1/job/create").Headers, "Content-Type") ==
                    "application/x-www-form-urlencoded",
            true);

  // The scripted refusal serves this one call. job_create puts the status in front ("403: text"),
  // while errors made by ToError put it behind ("text (403)").
  server_.Script("api/v1/job/create", BackupServer::Envelope(403, "Your account is suspended"));
  EXPECT_EQ(job_create(args_, libquarn::JobClassification::Backup, "src", "dst").error().Text(),
            "403: Your account is suspended");
  args_.Password = "wrong";
  // The script is used up by now, so this refusal comes from the server's own login check.
  EXPECT_EQ(job_create(args_, libquarn::JobClassification::Backup, "src", "dst").error().Text(), "403: Bad login");
  EXPECT_EQ(server_.Jobs("alice1").size(), 1u) << "refused calls make no job";

  // An ID that would add lines of its own wherever the job is named is no job's.
  args_.Password = "secret";
  // The explicit length 4 keeps the NUL inside the second ID; without it the string would end at
  // "id". The list covers newline, NUL, carriage return and DEL.
  for (const std::string& bad : std::vector<std::string>{"id\nCONTROL JOBREF other", std::string("id\0x", 4), "id\r", "id\x7f"}) {
    server_.Script("api/v1/job/create", BackupServer::Envelope(200, bad));
    auto made = job_create(args_, libquarn::JobClassification::Backup, "src", "dst");
    ASSERT_FALSE(made) << *made;
    // The expected text goes on with a backslash after "id": the message shows the character
    // escaped, so the error cannot break a line either.
    EXPECT_TRUE(made.error().Text().starts_with("the server gave a job ID that holds a control character: \"id\\"))
        << made.error().Text();
  }
}

// Every call, once: each sends the four authentication fields first, in order, and
// the login key is the one derived from the password.
TEST_F(API, EveryCallSendsTheFourAuthenticationFieldsFirst) {
  // The loop below wants HTTP 200 from every recorded call, so an update has to be on offer before
  // SoftwareUpdate asks for it.
  server_.SetSoftwareUpdate("windows-x86_64", "MZ installer");
  auto id = job_create(args_, libquarn::JobClassification::Backup, "src", "dst").value();
  EXPECT_FALSE(job_message_multi_nolocal(args_, id, {}));
  EXPECT_FALSE(submitJobPartialProgressInfo(args_, id, {}));
  // An empty last argument excepts no job, so the job created above is found running. This has to
  // come before that job is expired and completed below.
  EXPECT_TRUE(TestJobIsRunning(args_, "src", "dst", "").value());
  EXPECT_TRUE(GetJobIsRunning(args_, "src", "dst", "").value().has_value());
  EXPECT_TRUE(GetJobList(args_).has_value());
  EXPECT_TRUE(GetJobListJSON_CustomSearch(args_, "and", "SourceGUID", "eq", "src", std::nullopt).has_value());
  EXPECT_TRUE(GetJobInfo(args_, id).has_value());
  EXPECT_TRUE(GetJobProperties(args_, id).has_value());
  EXPECT_EQ(RegisterDevice(args_, "laptop").value().Status, 200);
  EXPECT_TRUE(GetNews(args_).has_value());
  auto upd = SoftwareUpdate(args_, "windows-x86_64");
  ASSERT_TRUE(upd.has_value()) << upd.error().Text();
  (*upd)->Close().Ignore();
  EXPECT_TRUE(GetBucketOptions(args_).has_value());
  EXPECT_EQ(AddStorageFromProvider(args_, "test-provider").value().Status, 200);
  auto p = getProfile_nomutex_INTERNAL(args_);
  ASSERT_TRUE(p.has_value()) << p.error().Text();
  // The hash must be the one just fetched; with another one the server would answer 409 instead of
  // 200.
  EXPECT_EQ(setProfile_json_nomutex_INTERNAL(args_, R"({"Username":"alice1"})", p->ProfileHash).value().Status, 200);
  // A second job is needed because DeclareJobIsExpired names both the caller's own job and the one
  // it retires.
  auto other = job_create(args_, libquarn::JobClassification::Backup, "src", "dst").value();
  EXPECT_EQ(DeclareJobIsExpired(args_, other, id).value().Status, 200);
  // The job was declared expired one line earlier, and the server still accepts its completion.
  EXPECT_FALSE(SetJobStatus(args_, id, libquarn::JobStatus::Success));

  // The key is derived again here from the plain password, so the comparison does not depend on
  // what the calls sent.
  const std::string lkey = libquarn::crypto::PassToLKEY("secret").value();
  std::set<std::string> paths;
  for (const auto& c : server_.Calls()) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(c.Status, 200);
    // Guards the four index reads that follow; a shorter form ends the test here instead of
    // reading past the end.
    ASSERT_GE(c.Fields.size(), 4u);
    EXPECT_EQ(c.Fields[0], (Pair{"Username", "alice1"}));
    EXPECT_EQ(c.Fields[1], (Pair{"AuthType", "LKey"}));
    EXPECT_EQ(c.Fields[2], (Pair{"LKey", lkey}));
    EXPECT_EQ(c.Fields[3], (Pair{"DeviceID", "dev1"}));
    paths.insert(c.Path);
  }
  // The set folds the two job_create calls into one path. Adding a call with a path of its own to
  // this test raises the number.
  EXPECT_EQ(paths.size(), 18u);  // GetJobList and GetJobListJSON share one
}

// Goes through the failures by layer: an HTTP status, an envelope without a usable Status, a
// refusal inside a good envelope, and a body that does not decode.
TEST_F(API, RepliesAndTheirErrors) {
  server_.Script("api/v1/job/update-batch", Fault::WithStatus(500, "oops"));
  server_.Script("api/v1/user/get-jobs", Fault::WithStatus(500, "oops"));
  // The same HTTP 500 reads differently by call: those that expect an envelope wrap it as a
  // malformed response, those that return the raw body pass it on bare.
  EXPECT_EQ(job_message_multi_nolocal(args_, "j", {}).Text(), "Malformed response from the server: HTTP 500");
  EXPECT_EQ(GetJobListJSON(args_).error().Text(), "HTTP 500");

  server_.Script("api/v1/job/complete", BackupServer::RawBody(R"({"Message":"no status here at all"})"));
  // Only the first 12 bytes of the body are quoted, which here end just after the quote that opens
  // the message value.
  EXPECT_EQ(SetJobStatus(args_, "j", libquarn::JobStatus::Success).Text(),
            R"(Malformed response from the server: Response <"{\"Message\":\""> is missing status field)");
  // A Status of zero counts as absent. This body is exactly 12 bytes long, so the error quotes it
  // whole.
  server_.Script("api/v1/job/complete", BackupServer::RawBody(R"({"Status":0})"));
  EXPECT_EQ(SetJobStatus(args_, "j", libquarn::JobStatus::Success).Text(),
            R"(Malformed response from the server: Response <"{\"Status\":0}"> is missing status field)");
  server_.Script("api/v1/job/complete", BackupServer::Envelope(500, "full"));
  // A well-formed envelope with another status is the server's own refusal, so its text comes
  // without the malformed-response prefix.
  EXPECT_EQ(SetJobStatus(args_, "j", libquarn::JobStatus::Success, {{"SetTotalFiles", "3"}}).Text(), "full (500)");
  // Indexes 0 to 3 are authentication, 4 is JobID and 5 is SetStatus, so the first statistic lands
  // at 6.
  EXPECT_EQ(Last("api/v1/job/complete").Fields[6], (Pair{"SetTotalFiles", "3"}));
  server_.Script("api/v1/job/complete", BackupServer::RawBody("{not json"));
  EXPECT_TRUE(SetJobStatus(args_, "j", libquarn::JobStatus::Success).Text().starts_with(
      "Malformed response from the server: "));
  // The server's own refusal of an unknown job goes through ToError.
  EXPECT_EQ(SetJobStatus(args_, "no-such-job", libquarn::JobStatus::Success).Text(), "No such job (404)");

  // For this call 302 means yes and 404 means no, and both are answers, not errors. A 200, success
  // elsewhere, is the error case here.
  for (auto [status, want] : {std::pair{302, "running"}, {404, "idle"}, {200, "200: m"}}) {
    server_.Script("api/v1/user/test-running", BackupServer::Envelope(status, "m"));
    auto r = TestJobIsRunning(args_, "s", "d", "j");
    EXPECT_EQ(r ? (*r ? "running" : "idle") : r.error().Text(), want);
  }

  server_.Script("api/v1/user/get-running", BackupServer::RawBody(R"([{"GUID":"j9"},{"GUID":"j10"}])"));
  // With several running jobs in the reply, the first one is returned.
  EXPECT_EQ(GetJobIsRunning(args_, "s", "d", "").value()->GUID, "j9");
  // An undecodable body gives the decoder's own text, for every call that decodes.
  for (const std::string body : {R"({"GUID":"j9"})", "[{\"GUID\":", R"([{"StartTime":"soon"}])"}) {
    SCOPED_TRACE(body);
    std::vector<libquarn::BackupJobDetail> want;
    // The decoder is run directly on the same body to get the expected text, so the test does not
    // spell out its wording. The bodies are an object where a list belongs, a list cut short, and
    // text in a number field.
    lib::Error decoder = lib::json::Unmarshal(body, want);
    ASSERT_TRUE(decoder);
    server_.Script("api/v1/user/get-running", BackupServer::RawBody(body));
    auto running = GetJobIsRunning(args_, "s", "d", "");
    ASSERT_FALSE(running.has_value());
    EXPECT_EQ(running.error().Text(), decoder.Text());
    server_.Script("api/v1/user/get-jobs", BackupServer::RawBody(body));
    auto list = GetJobList(args_);
    ASSERT_FALSE(list.has_value());
    EXPECT_EQ(list.error().Text(), decoder.Text());
  }
}

// A job from creation to completion, as the server records it and reports it back.
TEST_F(API, JobLifecycleOnTheServer) {
  auto id = job_create(args_, libquarn::JobClassification::Backup, "src", "dst").value();
  EXPECT_FALSE(GetJobIsRunning(args_, "src", "dst", id).value().has_value()) << "the caller's own job is excepted";
  // Source and destination must both match; the same source with another destination is not
  // running.
  EXPECT_FALSE(TestJobIsRunning(args_, "src", "other", "").value());
  EXPECT_TRUE(TestJobIsRunning(args_, "src", "dst", "").value());

  std::vector<libquarn::JobEntry> entries(2);
  // The characters &, = and the quotes have a meaning in forms or JSON, and the next message is
  // not ASCII; both must arrive unchanged.
  entries[0] = {1700000000, libquarn::Severity::Info, "Starting & \"quoted\" = yes"};
  entries[1] = {1700000001, libquarn::Severity::Warning, "ünïcode"};
  EXPECT_FALSE(job_message_multi_nolocal(args_, id, entries));
  // The values follow the declaration order of PartialProgress: 300 is SetTotalSize, 1700000002 is
  // DataTimestamp, 60 is BytesDone and 7 is ItemsDone. Reordering the struct would silently change
  // what is sent.
  EXPECT_FALSE(submitJobPartialProgressInfo(args_, id, {10, 20, 300, 40, 50, 1700000002, 60, 7}));
  auto job = server_.FindJob(id).value();
  ASSERT_EQ(job.Entries.size(), 2u);
  EXPECT_EQ(job.Entries[0].Message, entries[0].Message);
  EXPECT_EQ(job.Entries[1].Severity, libquarn::Severity::Warning);
  EXPECT_EQ(job.Entries[1].Message, "ünïcode");
  ASSERT_TRUE(job.Detail.Progress);
  EXPECT_EQ(job.Detail.Progress->BytesDone, 60);
  EXPECT_EQ(job.Detail.Progress->ItemsDone, 7);
  EXPECT_EQ(job.Detail.Progress->SentTime, 1700000002);
  // The totals are stored on the job itself, while the bytes and items done go into its Progress.
  EXPECT_EQ(job.Detail.TotalSize, 300);

  auto log = GetJobInfo(args_, id).value();
  EXPECT_NE(log.find("ünïcode"), std::string::npos) << log;

  // The chunk count and snapshot ID are not part of PartialProgress; they reach the server only
  // with the completion.
  EXPECT_FALSE(SetJobStatus(args_, id, libquarn::JobStatus::Warning,
                            {{"SetTotalFiles", "20"}, {"SetTotalChunks", "5"}, {"SnapshotID", "snap1"}}));
  auto list = GetJobList(args_);
  ASSERT_TRUE(list.has_value()) << list.error().Text();
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].GUID, id);
  EXPECT_EQ((*list)[0].Status, libquarn::JobStatus::Warning);
  EXPECT_EQ((*list)[0].TotalChunks, 5);
  EXPECT_EQ((*list)[0].SnapshotID, "snap1");
  EXPECT_NE((*list)[0].EndTime, 0);
  EXPECT_FALSE(TestJobIsRunning(args_, "src", "dst", "").value()) << "a completed job is not running";
  auto props = GetJobProperties(args_, id).value();
  EXPECT_NE(props.find("\"snap1\""), std::string::npos) << props;

  // A job of another process that is gone is retired by the new one.
  libquarn::BackupJobDetail stale;
  stale.SourceGUID = "src";
  stale.DestinationGUID = "dst";
  // AddJob puts the job into the server directly, as if another process had made it, so no API
  // call creates it.
  std::string staleID = server_.AddJob("alice1", stale);
  auto mine = job_create(args_, libquarn::JobClassification::Backup, "src", "dst").value();
  // The first job is completed and the caller's own is excepted, which leaves the stale job as the
  // one match.
  EXPECT_EQ(GetJobIsRunning(args_, "src", "dst", mine).value()->GUID, staleID);
  // The caller's own job comes first and the one to retire second. Both are plain strings, so the
  // compiler would not notice a swap.
  EXPECT_EQ(DeclareJobIsExpired(args_, mine, staleID).value().Status, 200);
  EXPECT_EQ(server_.FindJob(staleID)->ExpiredBy, mine);
  EXPECT_FALSE(GetJobIsRunning(args_, "src", "dst", mine).value().has_value());
  // The refusal arrives as a good Result that holds an envelope, so a caller has to look at its
  // Status or call ToError.
  EXPECT_EQ(DeclareJobIsExpired(args_, mine, "nope").value().ToError().Text(), "No such job (404)");
}

// The server stamps jobs with its own clock.
TEST(APIJobTimes, ComeFromTheServersClock) {
  // The test keeps a share of the clock, so that Advance moves the time the running server sees.
  auto clock = std::make_shared<lib::clock::FakeClock>();
  BackupServer::Settings s;
  s.Clock = clock;
  BackupServer srv(s);
  srv.AddAccount("bob", "pw");
  ASSERT_FALSE(srv.Start());
  CommandLineArguments args;
  args.Username = "bob";
  args.Password = "pw";
  args.ServerURL = srv.URL();
  auto id = job_create(args, libquarn::JobClassification::Backup, "s", "d").value();
  clock->Advance(std::chrono::seconds(30));
  // The client's own timestamp, one second behind the server's clock, is kept as SentTime; the
  // server adds its own time of receipt.
  EXPECT_FALSE(submitJobPartialProgressInfo(args, id, {.DataTimestamp = 1700000029, .BytesDone = 5}));
  clock->Advance(std::chrono::seconds(60));
  EXPECT_FALSE(SetJobStatus(args, id, libquarn::JobStatus::Success));
  auto job = srv.FindJob(id).value();
  EXPECT_EQ(job.Detail.StartTime, 1700000000);
  EXPECT_EQ(job.Detail.Progress->SentTime, 1700000029);
  EXPECT_EQ(job.Detail.Progress->RecievedTime, 1700000030);
  EXPECT_EQ(job.Detail.Progress->Counter, 1);
  // The clock started at 1700000000 and moved on by 30 and then 60 seconds, which gives
  // 1700000090.
  EXPECT_EQ(job.Detail.EndTime, 1700000090);
  EXPECT_EQ(job.Detail.Status, libquarn::JobStatus::Success);
}

TEST_F(API, AccountCalls) {
  EXPECT_EQ(RegisterDevice(args_, "Büro laptop").value().Status, 200);
  auto devs = server_.Devices("alice1");
  ASSERT_EQ(devs.size(), 1u);
  EXPECT_EQ(devs[0].ID, "dev1");
  EXPECT_EQ(devs[0].FriendlyName, "Büro laptop");
  // The server refuses an empty name, and the refusal shows only in the envelope's Status; the
  // Result itself holds a value.
  EXPECT_NE(RegisterDevice(args_, "").value().Status, 200);

  server_.SetNews(R"([{"Title":"Hello"}])");
  EXPECT_EQ(GetNews(args_).value(), R"([{"Title":"Hello"}])");
  server_.SetProviders(R"([{"ID":"p1"}])");
  EXPECT_EQ(GetBucketOptions(args_).value(), R"([{"ID":"p1"}])");
  EXPECT_EQ(AddStorageFromProvider(args_, "p1").value().Status, 200);
  EXPECT_EQ(server_.RequestedStorage("alice1"), std::vector<std::string>{"p1"});
  // This call also tells the server the address that the client reached it by.
  EXPECT_EQ(Last("api/v1/user/request-bucket").Field("SelfAddress"), args_.ServerURL);

  // The explicit length carries the NUL inside the payload; a plain literal would stop after "MZ"
  // and leave binary content untested.
  server_.SetSoftwareUpdate("windows-x86_64", std::string("MZ\0\x01installer", 12));
  auto upd = SoftwareUpdate(args_, "windows-x86_64");
  ASSERT_TRUE(upd.has_value()) << upd.error().Text();
  EXPECT_EQ(lib::io::ReadAllString(**upd).value(), std::string("MZ\0\x01installer", 12));
  (*upd)->Close().Ignore();
  // The reply is a download and not an envelope, so a platform without an update shows as an HTTP
  // status.
  EXPECT_EQ(SoftwareUpdate(args_, "linux-x86_64").error().Text(), "HTTP 404");
}

TEST_F(API, NetworkFailuresOfWrappedCalls) {
  auto id = job_create(args_, libquarn::JobClassification::Backup, "s", "d").value();
  // Twice: the transport sends a request again, once, when a kept-alive connection
  // turns out closed.
  Fault drop = Fault::Dropped();
  drop.Times = 2;
  server_.Script("api/v1/job/partial-progress", drop);
  auto e = submitJobPartialProgressInfo(args_, id, {});
  // Only the start is compared, since the rest of the text comes from the transport.
  EXPECT_TRUE(e.Text().starts_with("Malformed response from the server: HTTP request failed")) << e.Text();
  // Removes whatever is left of the script, so the next call reaches the real handler even if not
  // every drop was used.
  server_.ClearFaults();
  EXPECT_FALSE(submitJobPartialProgressInfo(args_, id, {1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Last("api/v1/job/partial-progress").Fields.back(), (Pair{"ItemsDone", "8"}));

  // Nothing is retried here: two scripted failures fail two calls, the third works.
  Fault twice = Fault::WithStatus(503, "busy");
  twice.Times = 2;
  server_.Script("api/v1/news/get-all", twice);
  EXPECT_EQ(GetNews(args_).error().Text(), "HTTP 503");
  EXPECT_EQ(GetNews(args_).error().Text(), "HTTP 503");
  EXPECT_TRUE(GetNews(args_).has_value());
  // Failed calls are recorded too, so three requests for three calls shows that none was sent
  // again.
  EXPECT_EQ(server_.Calls("api/v1/news/get-all").size(), 3u);
}

// Over http:// the calls work and the process says once that they travel unencrypted.
TEST(APIOverPlainHTTP, WarnsOncePerProcess) {
  // The warning is given once per process, and earlier tests may already have used it up here. The
  // threadsafe style runs the test binary anew for the child, which therefore starts with the
  // warning still unspent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern is anchored at both ends and so must match all of the child's standard error: a
  // second warning from the later calls would fail it. Exit code 2 means the server did not start,
  // 1 that a call failed.
  EXPECT_EXIT(
      {
        BackupServer srv;
        srv.AddAccount("bob", "pw");
        if (srv.Start()) std::exit(2);
        CommandLineArguments args;
        args.Username = "bob";
        args.Password = "pw";
        args.ServerURL = srv.URL();
        bool ok = GetNews(args).has_value() && GetNews(args).has_value() &&
                  job_create(args, libquarn::JobClassification::Backup, "s", "d").has_value();
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0),
      "^WARNING: The server address uses http://: the login key and job data travel unencrypted\n$");
}

// Follows the profile hash through a store: an edit is sent with the hash it was based on, and the
// server takes it only while that hash is still current.
TEST_F(API, ProfileCallsAndTheStaleHash) {
  auto p = getProfile_nomutex_INTERNAL(args_);
  ASSERT_TRUE(p.has_value()) << p.error().Text();
  EXPECT_EQ(p->Status, 200);
  EXPECT_EQ(p->ProfileHash, server_.Profile("alice1")->Hash);
  ASSERT_TRUE(p->Profile);
  EXPECT_EQ(p->Profile->Username, "alice1");

  // The note holds a space, & and =, which would split or alter the form field if they were not
  // escaped.
  const std::string edited = R"({"Username":"alice1","Note":"b c&d=e"})";
  auto stored = setProfile_json_nomutex_INTERNAL(args_, edited, p->ProfileHash);
  ASSERT_TRUE(stored.has_value()) << stored.error().Text();
  EXPECT_EQ(stored->Status, 200);
  EXPECT_NE(stored->ProfileHash, p->ProfileHash) << "each store gives a new hash";
  EXPECT_EQ(server_.Profile("alice1")->JSON, edited);
  EXPECT_EQ(server_.Profile("alice1")->Hash, stored->ProfileHash);
  auto f = Last("api/v1/user/set-profile-hash").Fields;
  EXPECT_EQ(f[4], (Pair{"ProfileData", edited}));
  EXPECT_EQ(f[5], (Pair{"ProfileHash", p->ProfileHash}));

  // An edit based on the hash before that store is refused and changes nothing.
  auto stale = setProfile_json_nomutex_INTERNAL(args_, R"({"Username":"alice1"})", p->ProfileHash);
  ASSERT_TRUE(stale.has_value()) << stale.error().Text();
  // A conflict is a value with Status 409, not an error, so a caller that checks only the Result
  // would take the edit as stored.
  EXPECT_EQ(stale->Status, 409);
  EXPECT_EQ(server_.Profile("alice1")->JSON, edited);
  // So is one changed behind the client's back.
  server_.SetProfile("alice1", R"({"Username":"alice1","Changed":true})");
  // This hash was current after the last store, but the change made on the server replaced it.
  EXPECT_EQ(setProfile_json_nomutex_INTERNAL(args_, edited, stored->ProfileHash).value().Status, 409);

  // A number where the hash should be text cannot be decoded, and that is an error of the Result,
  // unlike the 409 above.
  server_.Script("api/v1/user/set-profile-hash", BackupServer::RawBody(R"({"ProfileHash":7})"));
  EXPECT_FALSE(setProfile_json_nomutex_INTERNAL(args_, "{}", "h1").has_value());
}

}  // namespace
}  // namespace quarnc::job

namespace quarnc::job {
namespace {

// SSL_CERT_FILE names the CA bundle the client trusts (none: the system's).
struct CertFileEnv : tests::support::ScopedEnv {
  explicit CertFileEnv(const std::string* path) : ScopedEnv("SSL_CERT_FILE", path) {}
};

// Makes the same call three times: with an unknown CA, with the right CA, and with the right CA
// under the wrong host name. Only the second may succeed.
TEST(APIOverTLS, TheServerIsVerifiedAgainstSSL_CERT_FILEAndItsAddress) {
  tests::support::TempDir dir;
  auto ca = tests::support::MakeTestCA(dir.Path());
  ASSERT_TRUE(ca) << ca.error().Text();
  BackupServer::Settings s;
  s.Http.CertFile = ca->Server.Cert;
  s.Http.KeyFile = ca->Server.Key;
  BackupServer srv(s);
  srv.SetNews("[1]");
  ASSERT_FALSE(srv.Start());
  srv.AddAccount("bob", "pw");
  CommandLineArguments args;
  args.Username = "bob";
  args.Password = "pw";
  args.ServerURL = srv.URL();
  // Over plain http no certificate would be checked and the rest would prove nothing, so the
  // scheme is made sure of first.
  ASSERT_TRUE(args.ServerURL.starts_with("https://127.0.0.1:"));
  {
    // The inner block ends this setting before the next one is made, so the two never overlap.
    CertFileEnv env(nullptr);
    auto untrusted = GetNews(args);
    ASSERT_FALSE(untrusted.has_value()) << "a certificate of an unknown CA is refused";
    EXPECT_NE(untrusted.error().Text().find("SSL certificate problem"), std::string::npos) << untrusted.error().Text();
  }
  // Stays in force to the end of the test, so the failure under the other name cannot come from an
  // unknown CA.
  CertFileEnv env(&ca->CA);
  auto trusted = GetNews(args);
  ASSERT_TRUE(trusted.has_value()) << trusted.error().Text();
  EXPECT_EQ(*trusted, "[1]");
  EXPECT_TRUE(job_create(args, libquarn::JobClassification::Backup, "s", "d").has_value());

  // The same server under another name: the certificate names 127.0.0.1 only.
  args.ServerURL = "https://localhost:" + std::to_string(srv.Port()) + "/";
  auto misnamed = GetNews(args);
  ASSERT_FALSE(misnamed.has_value()) << "a certificate for another host name is refused";
  // Matching the specific text keeps another failure, such as a refused connection, from passing
  // as a name mismatch.
  EXPECT_NE(misnamed.error().Text().find("SSL: no alternative certificate subject name matches"), std::string::npos)
      << misnamed.error().Text();
}

}  // namespace
}  // namespace quarnc::job
