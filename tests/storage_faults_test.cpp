// A vault on s3rver whose answers go wrong as a network or a failing service makes
// them go wrong: bodies cut short or altered on their way (through a proxy that keeps
// each answer well formed), a server stopped with its connections open, a server
// killed mid-job. A bad answer is the transport's failure, never damage of the vault:
// a restore fetches again and restores the right bytes, a deep verification takes
// nothing healthy out of the index. A server that stops answering ends the job within
// the silence bound, with the line that says why.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "lib/encoding/base64/base64.h"
#include "tests/support/answer_proxy.h"
#include "tests/support/engine_output.h"
#include "tests/support/eventually.h"
#include "tests/support/program_child.h"
#include "tests/support/s3rver.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

namespace fs = std::filesystem;
using tests::support::AnswerProxy;
using tests::support::HttpHeaders;
using tests::support::HttpRequest;
using tests::support::ProgramChild;
using tests::support::S3rver;
using Env = std::map<std::string, std::string>;

const char* const kSilent = "The Storage Vault did not answer for 2 minutes.";

Env VaultAt(const std::string& hostPort, const std::string& bucket) {
  return tests::support::VaultEnv(R"({"DestinationType":1000,"S3Server":")" + hostPort +
                                  R"(","S3UsesTLS":false,"S3AccessKey":"S3RVER","S3SecretKey":"S3RVER","S3BucketName":")" +
                                  bucket + R"("})");
}

std::string Torvik() { return tests::support::BuildDir() + "/torvik"; }

ProgramChild Engine(const std::vector<std::string>& args, const Env& env) {
  std::vector<std::string> all{"engine"};
  all.insert(all.end(), args.begin(), args.end());
  return ProgramChild(Torvik() + "/torvik", all, env, "", Torvik());
}

// A backup of src as item "item-1": the snapshot's ID, or empty with why.
std::string Backup(const Env& env, const std::string& src, std::string& why) {
  auto r = tests::support::RunEngine({"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src)}, env);
  std::string id = r.code == 0 ? tests::support::SnapshotID(r.out) : std::string();
  if (id.empty()) why = "backup failed: " + r.out + r.err;
  return id;
}

// Restores snapshot id into dst within limit and compares the copy of want (found by
// the marker file directly in it) with want: empty when equal, else what went wrong.
std::string RestoreWithin(const Env& env, const std::string& id, const std::string& dst, const std::string& want,
                          const std::string& marker, std::chrono::seconds limit) {
  fs::remove_all(dst);
  ProgramChild r = Engine({"restore", "-RestoreType", "0", "-RestoreDestPath", dst, "--", id}, env);
  auto code = r.WaitExit(limit);
  if (!code) return "the restore still runs after " + std::to_string(limit.count()) + " s";
  if (*code != 0) return "the restore failed: " + r.Err();
  std::string restored;
  for (const auto& e : fs::recursive_directory_iterator(dst))
    if (e.path().filename() == marker) restored = e.path().parent_path();
  if (restored.empty()) return marker + " was not restored";
  if (std::system(("diff -r '" + want + "' '" + restored + "' >/dev/null").c_str()) != 0)
    return "the restored copy differs";
  return "";
}

struct DeepVerify {
  int code = -1;
  std::string out, err;
};
DeepVerify RunDeepVerify(const Env& env) {
  auto r = tests::support::RunEngine({"deepverify"}, env);
  return {r.code, r.out, r.err};
}

bool DataObject(const HttpRequest& r) { return r.Method == "GET" && r.Target.find("/data/") != std::string::npos; }

class StorageFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    server_ = S3rver::Start(false, why);
    if (!server_) GTEST_SKIP() << why;
    direct_ = VaultAt(server_->HostPort(), "faults");
  }
  // A source folder of a few files and folders, with a marker file at its top.
  void MakeSource(const std::string& src, int files, size_t size) {
    fs::create_directories(src + "/sub/deeper");
    tests::support::WriteFile(src + "/marker", "m");
    for (int i = 0; i < files; i++) {
      const std::string dir = i % 3 == 0 ? src : i % 3 == 1 ? src + "/sub" : src + "/sub/deeper";
      tests::support::WriteFile(dir + "/f" + std::to_string(i) + ".bin", tests::support::RandomBytes(size, 90 + i));
    }
  }
  std::unique_ptr<S3rver> server_;
  Env direct_;
  tests::support::TempDir root_{"s3-faults"};
};

// The first answer for each pack of the vault comes back cut to half its length, or
// with one byte altered: the restore (which keeps local copies of the tree packs)
// fetches again what failed and restores the right bytes, well within a minute; the
// vault is whole afterwards.
TEST_F(StorageFaults, ARestoreMeetingCutOrAlteredAnswersFetchesAgainAndRestoresTheRightBytes) {
  const std::string src = root_ / "src";
  MakeSource(src, 12, 200 * 1024);
  std::string why;
  const std::string id = tests::support::InitAndBackup(direct_, src, why);
  ASSERT_FALSE(id.empty()) << why;

  struct Case {
    const char* name;
    std::function<void(std::string&)> change;
  } cases[] = {
      {"cut to half", [](std::string& b) { b.resize(b.size() / 2); }},
      {"one byte altered", [](std::string& b) { b[b.size() / 2] ^= 0x01; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerProxy proxy(server_->HostPort());
    ASSERT_FALSE(proxy.Start());
    std::mutex mu;
    std::set<std::string> seen;
    int changed = 0;
    proxy.SetRule([&](const HttpRequest& r, int status, const HttpHeaders&, std::string& body) {
      if (!DataObject(r) || status / 100 != 2 || body.empty()) return;
      std::lock_guard l(mu);
      if (!seen.insert(r.Endpoint).second) return;
      c.change(body);
      changed++;
    });
    const Env through = VaultAt(proxy.HostPort(), "faults");
    EXPECT_EQ(RestoreWithin(through, id, root_ / "dst", src, "marker", std::chrono::seconds(60)), "");
    std::lock_guard l(mu);
    EXPECT_GT(changed, 0) << "no answer was changed";
  }

  DeepVerify dv = RunDeepVerify(direct_);
  EXPECT_EQ(dv.code, 0) << dv.err;
  EXPECT_EQ(dv.err, "") << dv.out;
  EXPECT_EQ(RestoreWithin(direct_, id, root_ / "dst", src, "marker", std::chrono::seconds(120)), "");
}

// A deep verification whose every whole read of a pack comes back cut short takes
// nothing out of the index: the lengths say that the transport failed, not the pack.
// Every snapshot, the old one whose trees no later backup stores again included, still
// restores afterwards, and a verification with the server whole finds nothing.
TEST_F(StorageFaults, ADeepVerifyMeetingCutAnswersTakesNothingHealthyOutOfTheIndex) {
  const std::string src = root_ / "src";
  MakeSource(src, 6, 50 * 1024);
  std::string why;
  const std::string first = tests::support::InitAndBackup(direct_, src, why);
  ASSERT_FALSE(first.empty()) << why;
  const std::string old = root_ / "old";
  ASSERT_EQ(std::system(("cp -a '" + src + "' '" + old + "'").c_str()), 0);
  tests::support::WriteFile(src + "/sub/deeper/f2.bin", "changed since the first snapshot");
  tests::support::WriteFile(src + "/new.txt", "new");
  const std::string second = Backup(direct_, src, why);
  ASSERT_FALSE(second.empty()) << why;

  AnswerProxy proxy(server_->HostPort());
  ASSERT_FALSE(proxy.Start());
  std::atomic<int> cut{0};
  proxy.SetRule([&](const HttpRequest& r, int status, const HttpHeaders& h, std::string& body) {
    if (!DataObject(r) || !AnswerProxy::Whole(status, h) || body.size() < 2) return;
    body.resize(body.size() / 2);
    cut++;
  });
  DeepVerify through = RunDeepVerify(VaultAt(proxy.HostPort(), "faults"));
  EXPECT_EQ(through.code, 0) << through.err;
  EXPECT_GT(cut.load(), 0);
  EXPECT_NE(through.out.find("(not verified)"), std::string::npos) << through.out;
  EXPECT_EQ(through.out.find("out of the index"), std::string::npos) << through.out;
  EXPECT_NE(through.err.find("Please contact your support agent"), std::string::npos) << through.err;

  EXPECT_EQ(RestoreWithin(direct_, first, root_ / "dst1", old, "marker", std::chrono::seconds(120)), "");
  EXPECT_EQ(RestoreWithin(direct_, second, root_ / "dst2", src, "marker", std::chrono::seconds(120)), "");
  DeepVerify whole = RunDeepVerify(direct_);
  EXPECT_EQ(whole.code, 0) << whole.err;
  EXPECT_EQ(whole.err, "") << whole.out;
}

// One answer trickled at a byte a second, or not begun at all, every other as it
// comes: a restore, a backup on top of the vault (which reads its index files) and a
// deep verification each give up on that answer (at the low-speed floor, or at the
// deadline of a reply's first byte), ask again on a fresh request and finish, well
// within the silence bound, with nothing lost: loads of objects, listings of folders.
// The program's time runs thirty times as fast; the trickle is a byte a second of real
// time, the answer not begun is held for ten real seconds (five minutes of the
// program's time, past the silence bound).
TEST_F(StorageFaults, ATrickledAnswerIsAskedAgainAndTheJobFinishes) {
  const std::string src = root_ / "src";
  MakeSource(src, 9, 40 * 1024);
  std::string why;
  const std::string id = tests::support::InitAndBackup(direct_, src, why);
  ASSERT_FALSE(id.empty()) << why;

  const auto loadOf = [](const char* folder) {
    return [folder](const HttpRequest& r) {
      return r.Method == "GET" && r.Target.find("list-type=") == std::string::npos &&
             r.Target.find(folder) != std::string::npos;
    };
  };
  const auto listingOf = [](const char* folder) {
    return [folder](const HttpRequest& r) {
      return r.Method == "GET" && r.Target.find("list-type=2") != std::string::npos &&
             r.Target.find(folder) != std::string::npos;
    };
  };
  const auto backup = [&] {
    tests::support::WriteFile(src + "/sub/more.bin", tests::support::RandomBytes(30000, 7));
    return std::vector<std::string>{"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src)};
  };
  const auto deepverify = [] { return std::vector<std::string>{"deepverify"}; };
  enum class Answer { Trickled, NotBegun };
  struct Case {
    const char* name;
    std::function<bool(const HttpRequest&)> picks;  // the requests whose first answer is slow
    Answer answer;
    std::function<std::vector<std::string>()> args;  // none: the restore
  } cases[] = {
      // The restores first: they compare with the source as the first backup saw it.
      {"restore, a pack trickled", loadOf("/data/"), Answer::Trickled, {}},
      {"restore, a pack not begun", loadOf("/data/"), Answer::NotBegun, {}},
      {"backup, an index file trickled", loadOf("/index/"), Answer::Trickled, backup},
      {"backup, the snapshot listing trickled", listingOf("snapshots"), Answer::Trickled, backup},
      {"backup, the index listing not begun", listingOf("index"), Answer::NotBegun, backup},
      {"deepverify, a pack trickled", loadOf("/data/"), Answer::Trickled, deepverify},
      {"deepverify, the pack listing not begun", listingOf("data"), Answer::NotBegun, deepverify},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerProxy proxy(server_->HostPort());
    ASSERT_FALSE(proxy.Start());
    std::mutex mu;
    std::string slow;
    std::map<std::string, int> asked;
    const AnswerProxy::Pick pick = [&](const HttpRequest& r, int status) {
      std::lock_guard l(mu);
      if (!c.picks(r) || status / 100 != 2) return false;
      const std::string request = r.Method + " " + r.Target;
      asked[request]++;
      if (!slow.empty()) return false;
      slow = request;
      return true;
    };
    if (c.answer == Answer::Trickled) {
      proxy.SetTrickle(pick, std::chrono::seconds(1));
    } else {
      proxy.SetSilence(pick, std::chrono::seconds(10));
    }
    Env env = VaultAt(proxy.HostPort(), "faults");
    env["QUARN_TEST_TIME_SCALE"] = "30";
    if (!c.args) {
      // Restored whole.
      EXPECT_EQ(RestoreWithin(env, id, root_ / "dst", src, "marker", std::chrono::seconds(120)), "");
    } else {
      ProgramChild job = Engine(c.args(), env);
      const auto code = job.WaitExit(tests::support::kWaitLimit);
      ASSERT_TRUE(code) << "still running";
      EXPECT_EQ(*code, 0) << job.Err();
      EXPECT_EQ(job.Err().find("did not answer"), std::string::npos) << job.Err();
    }
    std::lock_guard l(mu);
    ASSERT_FALSE(slow.empty()) << "no answer was slow";
    EXPECT_GE(asked[slow], 2) << slow << " was not asked for again";
  }
  // The vault is whole.
  DeepVerify dv = RunDeepVerify(direct_);
  EXPECT_EQ(dv.code, 0) << dv.err;
  EXPECT_EQ(dv.err, "") << dv.out;
}

// A store that stops answering before the verb has opened the vault (a listing of its
// snapshots, a clean-up: the steps of a job after its backup) ends the verb at the
// silence bound with the line that says so, as it would later, not after each request's
// own waits and retries. The program's time runs twenty times as fast.
TEST_F(StorageFaults, AStoreThatStopsAnsweringEndsEveryVerbWithinTheBound) {
  const std::string src = root_ / "src";
  MakeSource(src, 3, 10 * 1024);
  std::string why;
  ASSERT_FALSE(tests::support::InitAndBackup(direct_, src, why).empty()) << why;
  struct Case {
    std::vector<std::string> args;
    std::string input;
  } cases[] = {
      {{"snapshots", "--nolock"}, ""},
      {{"cleanup"}, R"({"ReallyDelete":true,"ErrorIfLocked":true})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    AnswerProxy proxy(server_->HostPort());
    ASSERT_FALSE(proxy.Start());
    std::mutex mu;
    std::condition_variable cv;
    bool release = false;
    int held = 0;
    proxy.SetStandIn([&](const HttpRequest&) -> std::optional<tests::support::HttpReply> {
      std::unique_lock l(mu);
      held++;
      cv.wait(l, [&] { return release; });
      return tests::support::HttpReply{503, "", {}};
    });
    Env env = VaultAt(proxy.HostPort(), "faults");
    env["QUARN_TEST_TIME_SCALE"] = "20";
    std::vector<std::string> all{"engine"};
    all.insert(all.end(), c.args.begin(), c.args.end());
    ProgramChild job(Torvik() + "/torvik", all, env, c.input, Torvik());
    const auto code = job.WaitExit(tests::support::kWaitLimit);
    {
      std::lock_guard l(mu);
      release = true;
      EXPECT_GT(held, 0);
    }
    cv.notify_all();
    ASSERT_TRUE(code) << "still running";
    EXPECT_EQ(*code, 1) << job.Err();
    EXPECT_NE(job.Err().find(kSilent), std::string::npos) << job.Err();
  }
}

// A server stopped mid-backup holds its connections open and its kernel still takes
// in what is sent: none of that is an answer, and the backup ends once the vault has
// not answered for the bound, with the line that says so. The program's time runs
// twenty times as fast; the server is let go on again before the vault is checked.
TEST_F(StorageFaults, ABackupToAStoppedServerEndsWithinTheBound) {
  const std::string src = root_ / "src";
  MakeSource(src, 64, 1 << 20);
  ASSERT_EQ(tests::support::RunEngine({"init"}, direct_).code, 0);
  Env env = direct_;
  env["QUARN_TEST_TIME_SCALE"] = "20";
  ProgramChild backup = Engine({"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src)}, env);
  // Stopped once the backup has opened the vault and begins to read its files: its
  // packs meet a server that holds still.
  ASSERT_FALSE(backup.WaitLine([](const std::string& l) { return l.starts_with("Scanning "); }).empty())
      << backup.Err();
  ::kill(server_->Pid(), SIGSTOP);
  const auto code = backup.WaitExit(std::chrono::seconds(120));
  ::kill(server_->Pid(), SIGCONT);
  ASSERT_TRUE(code) << "still running";
  EXPECT_EQ(*code, 1) << backup.Err();
  const std::string err = backup.Err();
  ASSERT_NE(err.find(kSilent), std::string::npos) << err;

  // The vault takes the next backup, and it restores. s3rver, let go on, may keep the
  // part it had of an upload that the ended job broke off (a store would refuse a body
  // shorter than its announced length), which can be the stopped job's lock: that is
  // removed first, as a user who reads its error would remove it.
  ASSERT_EQ(tests::support::RunEngine({"unlock", "--remove-all"}, direct_).code, 0);
  std::string why;
  const std::string id = Backup(direct_, src, why);
  ASSERT_FALSE(id.empty()) << why;
  EXPECT_EQ(RestoreWithin(direct_, id, root_ / "dst", src, "marker", std::chrono::seconds(120)), "");
}

// A server killed mid-restore refuses every connection at once: however the requests
// and the tree loads retry, the restore ends within the bound as a failure.
TEST_F(StorageFaults, ARestoreFromAKilledServerEndsWithinTheBound) {
  const std::string src = root_ / "src";
  MakeSource(src, 40, 1 << 20);
  std::string why;
  const std::string id = tests::support::InitAndBackup(direct_, src, why);
  ASSERT_FALSE(id.empty()) << why;
  Env env = direct_;
  env["QUARN_TEST_TIME_SCALE"] = "20";
  ProgramChild restore = Engine({"restore", "-RestoreType", "0", "-RestoreDestPath", root_ / "dst", "--", id}, env);
  ASSERT_FALSE(restore.WaitLine([](const std::string& l) { return l.starts_with("Restoring "); }).empty())
      << restore.Err();
  ::kill(server_->Pid(), SIGKILL);
  const auto code = restore.WaitExit(std::chrono::seconds(120));
  ASSERT_TRUE(code) << "still running";
  EXPECT_EQ(*code, 1) << restore.Err();
}

}  // namespace
