#include "engine1/lock.h"

#include <gtest/gtest.h>

#include <set>

#include <atomic>
#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "engine1/index/memoryidx/memoryidx.h"
#include "engine1/lockmanager.h"
#include "engine1/repository/repository.h"
#include "tests/support/clock_driver.h"
#include "tests/support/eventually.h"
#include "tests/support/memory_backend.h"
#include "tests/support/pipe_dir.h"

namespace engine1 {
namespace {

namespace errors = lib::errors;
using namespace std::chrono_literals;
using tests::support::DriveUntilDone;
using tests::support::Fault;
using tests::support::MemoryBackend;
using tests::support::Op;

TEST(LockStalenessTable, FollowsTheRules) {
  const auto fresh = LockStaleness::Fresh, stale = LockStaleness::Stale, expired = LockStaleness::Expired;
  struct Case {
    const char* what;
    StalenessFacts f;
    LockStaleness want;
  } cases[] = {
      {"other device, 1800 s", {1800s}, fresh},
      {"other device, 1801 s", {1801s}, stale},
      {"other device, ping and dead pid do not matter", {5000s, false, true, false, false, false, false}, stale},
      {"future time", {-100s}, fresh},
      {"this device, dead, no ping: expired at any age", {1s, true, true, false, false, false, false}, expired},
      {"this device, dead but answering: by age", {1s, true, true, false, false, false, true}, fresh},
      {"this device, dead but answering, old", {1801s, true, true, false, false, false, true}, stale},
      {"this device, alive ours answering: fresh at any age", {99999s, true, true, true, true, true, true}, fresh},
      {"this device, pid of another program, no ping", {1s, true, true, true, true, false, false}, expired},
      {"this device, ours but no ping (refreshed)", {1800s, true, true, true, true, true, false}, fresh},
      {"this device, ours but no ping, old", {1801s, true, true, true, true, true, false}, stale},
      {"this device, running with unknown name", {1801s, true, true, true, false, false, false}, stale},
      {"this device, lookup failed", {1801s, true, false, false, false, false, false}, stale},
  };
  for (const auto& c : cases) EXPECT_EQ(StalenessFromFacts(c.f), c.want) << c.what;
  EXPECT_EQ(LockStalenessText(fresh), "F");
  EXPECT_EQ(LockStalenessText(stale), "S");
  EXPECT_EQ(LockStalenessText(expired), "E");
  EXPECT_EQ(LockStalenessText(static_cast<LockStaleness>(7)), "?");
}

TEST(LockRecord, JSONForm) {
  LockInfo info;
  info.Time = lib::json::Time::FromUnix(1765767600, 500000000, 3600);
  info.Exclusive = true;
  info.Hostname = "host";
  info.Username = "user";
  info.PID = 42;
  info.Job.Device = "dev1";
  info.Job.DestinationID = "d";
  auto j = lib::json::Marshal(info);
  ASSERT_TRUE(j);
  EXPECT_EQ(*j,
            "{\"time\":\"2025-12-15T04:00:00.5+01:00\",\"exclusive\":true,\"hostname\":\"host\","
            "\"username\":\"user\",\"pid\":42,\"device\":\"dev1\",\"dest\":\"d\"}");
  LockInfo back;
  ASSERT_FALSE(lib::json::Unmarshal(
      "{\"time\":\"2025-12-15T03:00:00Z\",\"exclusive\":false,\"pid\":7,\"uid\":3,\"extra\":1}", back));
  EXPECT_EQ(back.PID, 7);
  EXPECT_EQ(back.UID, 3u);
  EXPECT_FALSE(back.Exclusive);
}

class LockTest : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    LockInfoAboutThisJob() = LockInfoAboutJob{"device-1", "job", "src", "dest"};
    ctx_ = lib::context::WithClock(Context::Background(), clock_);
  }
  void TearDown() override {
    LockInfoAboutThisJob() = {};
    SetProcessLookup(nullptr);
    PipeDirTest::TearDown();
  }
  // Takes a lock, driving the fake clock through its 800 ms wait.
  Result<std::shared_ptr<Lock>> Take(bool exclusive) {
    Result<std::shared_ptr<Lock>> r = Fail(Error());
    DriveUntilDone(*clock_, {[&] { r = NewLockOfKind(ctx_, repo_, exclusive); }});
    return r;
  }
  int LockFiles() {
    int n = 0;
    for (const auto& p : be_.Paths()) n += p.starts_with("locks/");
    return n;
  }
  std::shared_ptr<lib::clock::FakeClock> clock_ = std::make_shared<lib::clock::FakeClock>();
  Context ctx_;
  MemoryBackend be_;
  crypto::Key key_ = crypto::NewRandomKey();
  SealedBackendRepository repo_{be_, key_};
};

// Lock files are sealed like every other unpacked file, compressed; a stored one, as
// earlier versions wrote them, still reads.
TEST_F(LockTest, LockFilesAreCompressedAndStoredOnesStillRead) {
  auto id = repo_.SaveJSONUnpacked(ctx_, LockFile, R"({"pid":1,"hostname":"h"})");
  ASSERT_TRUE(id) << id.error().Text();
  auto raw = be_.Get("locks/" + id->String());
  ASSERT_TRUE(raw);
  crypto::Bytes frame;
  auto plain = crypto::DecryptNoUncompress(key_, frame, *raw);
  ASSERT_TRUE(plain) << plain.error().Text();
  ASSERT_FALSE(plain->empty());
  EXPECT_EQ((*plain)[0], 0xA1);

  auto stored = crypto::Encrypt(key_, lib::io::AsBytes(std::string_view(R"({"pid":2})")), false);
  ASSERT_TRUE(stored);
  ID storedID = Hash(std::span<const uint8_t>(*stored));
  be_.Put("locks/" + storedID.String(), *stored);
  auto back = repo_.LoadJSONUnpacked(ctx_, LockFile, storedID);
  ASSERT_TRUE(back) << back.error().Text();
  EXPECT_EQ(*back, R"({"pid":2})");
}

TEST_F(LockTest, SharedAndExclusiveConflicts) {
  auto a = Take(false);
  ASSERT_TRUE(a) << a.error().Text();
  auto b = Take(false);
  ASSERT_TRUE(b) << "shared locks tolerate each other";
  EXPECT_EQ(LockFiles(), 2);

  auto x = Take(true);
  ASSERT_FALSE(x);
  auto other = GetIsAlreadyLocked(errors::Wrap(x.error(), "outer"));
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->Info.Exclusive);
  EXPECT_EQ(LockFiles(), 2) << "the refused lock leaves no file";

  const std::string sockA = lib::localsocket::PipePath(LockSocketName(*(*a)->LockID()));
  EXPECT_TRUE(std::filesystem::exists(sockA));
  ASSERT_FALSE((*a)->Unlock(ctx_));
  ASSERT_FALSE((*b)->Unlock(ctx_));
  EXPECT_TRUE(std::filesystem::is_empty(dir_)) << "released locks leave no socket behind";
  auto ex = Take(true);
  ASSERT_TRUE(ex);
  auto s = Take(false);
  ASSERT_FALSE(s);
  EXPECT_TRUE(GetIsAlreadyLocked(s.error())->Info.Exclusive);
  EXPECT_EQ(s.error().Text().rfind("Cannot proceed - another task needs to finish using the Storage Vault first.\n"
                                   "Locked by this device (PID #" + std::to_string(getpid()) + ") since ",
                                   0),
            0u)
      << s.error().Text();
}

TEST_F(LockTest, ExpiredLocksStillConflictUntilRemoved) {
  // The file of a holder on this device that died without releasing.
  SetProcessLookup([](int64_t pid) -> Result<ProcessAnswer> { return ProcessAnswer{pid, false, ""}; });
  LockInfo dead;
  dead.Time = lib::json::Time::Local(clock_->Now());
  dead.PID = 999999;
  dead.Job = LockInfoAboutThisJob();
  auto id = repo_.SaveJSONUnpacked(ctx_, LockFile, *lib::json::Marshal(dead));
  ASSERT_TRUE(id);
  auto loaded = LoadLock(ctx_, repo_, *id);
  ASSERT_TRUE(loaded);
  EXPECT_EQ((*loaded)->Staleness(*clock_), LockStaleness::Expired);

  auto x = Take(true);
  ASSERT_FALSE(x);
  EXPECT_EQ(GetIsAlreadyLocked(x.error())->Info.PID, 999999);
  EXPECT_NE(x.error().Text().find("However, the other task has stopped unexpectedly"), std::string::npos);
  ASSERT_FALSE(RemoveExpiredLocks(ctx_, repo_));
  EXPECT_EQ(LockFiles(), 0);
  EXPECT_TRUE(Take(true));
}

TEST_F(LockTest, ALockFileThatFailsItsCheckIsNoHolderAndGoes) {
  // Bytes that fail their check on every read hold no lock anyone could read: an
  // upload its writer gave up on left such files, and they blocked every job.
  be_.Put("locks/" + std::string(64, 'a'), {1, 2, 3});
  auto l = Take(false);
  ASSERT_TRUE(l) << l.error().Text();
  EXPECT_FALSE(be_.Has("locks/" + std::string(64, 'a')));
  EXPECT_EQ(LockFiles(), 1);
}

// A live holder's lock file that cannot be read (the connection reset, on the read and
// on the read again) is no proof of anything: it stays, no lock is taken beside it, and
// the taker fails with the storage's answer. Once the file reads, it is the conflict it
// always was; once its holder releases it, the lock is taken.
TEST_F(LockTest, ALiveLockWhoseFileCannotBeReadStaysAndStopsTheTaker) {
  for (bool exclusive : {false, true}) {
    SCOPED_TRACE(exclusive);
    LockInfoAboutThisJob().Device = "computer-a";
    auto held = Take(true);
    ASSERT_TRUE(held) << held.error().Text();
    const std::string file = "locks/" + (*held)->LockID()->String();
    LockInfoAboutThisJob().Device = "computer-b";
    be_.AddFault(Fault{.op = Op::LoadFull, .type = LockFile, .nth = 0,
                       .err = errors::New("read: connection reset by peer")});
    auto mine = Take(exclusive);
    be_.ClearFaults();
    ASSERT_FALSE(mine) << "a lock was taken beside a live one";
    EXPECT_FALSE(GetIsAlreadyLocked(mine.error()));
    EXPECT_NE(mine.error().Text().find("connection reset by peer"), std::string::npos) << mine.error().Text();
    EXPECT_TRUE(be_.Has(file)) << "a live lock was removed on a failed read";
    EXPECT_EQ(LockFiles(), 1);
    EXPECT_FALSE((*held)->Check(ctx_)) << "its holder still has it";

    auto again = Take(exclusive);
    ASSERT_FALSE(again);
    EXPECT_TRUE(GetIsAlreadyLocked(again.error()));
    LockInfoAboutThisJob().Device = "computer-a";
    ASSERT_FALSE((*held)->Unlock(ctx_));
    LockInfoAboutThisJob().Device = "computer-b";
    auto after = Take(exclusive);
    ASSERT_TRUE(after) << after.error().Text();
    ASSERT_FALSE((*after)->Unlock(ctx_));
  }
}

// The locks of a repository whose other lock files are released by their holders
// just after the listing and before each is read.
class ReleasedWhileListed final : public LockRepository {
 public:
  ReleasedWhileListed(LockRepository& inner, std::set<std::string> others) : inner_(inner), others_(std::move(others)) {}
  Backend& LockBackend() override { return inner_.LockBackend(); }
  Result<ID> SaveJSONUnpacked(const Context& ctx, const FileType& t, std::string_view json) override {
    return inner_.SaveJSONUnpacked(ctx, t, json);
  }
  Result<std::string> LoadJSONUnpacked(const Context& ctx, const FileType& t, const ID& id) override {
    if (others_.count(id.String())) inner_.LockBackend().Remove(ctx, Handle{LockFile, id.String()}).Ignore();
    return inner_.LoadJSONUnpacked(ctx, t, id);
  }

 private:
  LockRepository& inner_;
  std::set<std::string> others_;
};

// A lock released by its holder between the listing and its read holds nothing: the
// job takes its lock, beside it or after an exclusive one alike. A lock file that is
// there and cannot be read still stops it.
TEST_F(LockTest, ALockReleasedBetweenTheListingAndItsReadIsNoHolder) {
  for (bool exclusive : {false, true}) {
    auto other = Take(exclusive);
    ASSERT_TRUE(other) << other.error().Text();
    std::set<std::string> others;
    for (const auto& p : be_.Paths()) {
      if (p.starts_with("locks/")) others.insert(p.substr(6));
    }
    ASSERT_EQ(others.size(), 1u);
    ReleasedWhileListed released(repo_, others);
    Result<std::shared_ptr<Lock>> mine = Fail(Error());
    DriveUntilDone(*clock_, {[&] { mine = NewLockOfKind(ctx_, released, true); }});
    ASSERT_TRUE(mine) << exclusive << ": " << mine.error().Text();
    EXPECT_EQ(LockFiles(), 1);
    ASSERT_FALSE((*mine)->Unlock(ctx_));
    EXPECT_EQ(LockFiles(), 0);
  }
}

TEST_F(LockTest, RemovalHelpersSelectByStaleness) {
  LockInfoAboutThisJob().Device = "elsewhere";
  auto old = Take(false);
  ASSERT_TRUE(old);
  clock_->Advance(1801s);
  auto young = Take(false);
  ASSERT_TRUE(young);
  ASSERT_FALSE(RemoveExpiredLocks(ctx_, repo_));
  EXPECT_EQ(LockFiles(), 2) << "locks of another device never expire";
  ASSERT_FALSE(RemoveStaleLocks(ctx_, repo_));
  EXPECT_EQ(LockFiles(), 1);
  EXPECT_TRUE(be_.Has("locks/" + (*young)->LockID()->String()));
  ASSERT_FALSE(RemoveAllLocks(ctx_, repo_));
  EXPECT_EQ(LockFiles(), 0);
}

TEST_F(LockTest, RefreshMovesTheFileAndReportsALostLock) {
  auto l = Take(false);
  ASSERT_TRUE(l);
  auto first = *(*l)->LockID();
  clock_->Advance(300s);
  ASSERT_FALSE((*l)->Refresh(ctx_));
  auto second = *(*l)->LockID();
  EXPECT_NE(first, second);
  EXPECT_FALSE(be_.Has("locks/" + first.String()));
  EXPECT_TRUE(be_.Has("locks/" + second.String()));
  auto loaded = LoadLock(ctx_, repo_, second);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE((*loaded)->Info.Time.Equal(lib::json::Time::FromTimePoint(clock_->Now())));

  // Someone removes it (an unlock from elsewhere): the holder learns that it is gone.
  ASSERT_FALSE(RemoveAllLocks(ctx_, repo_));
  be_.AddFault(Fault{.op = Op::Remove, .type = LockFile, .nth = 1, .err = errors::New("not found")});
  Error e = (*l)->Refresh(ctx_);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text(), "The Storage Vault was unlocked while this job was still running");
  EXPECT_EQ((*l)->Lost(), e);
  EXPECT_EQ(LockFiles(), 0) << "a lost lock does not come back";
  Error told;
  (*l)->WhenLost([&](const Error& err) { told = err; });
  EXPECT_EQ(told, e) << "told at once when lost already";
  EXPECT_FALSE((*l)->Unlock(ctx_));

  // A failed write keeps the old file as the lock's.
  auto m = Take(false);
  ASSERT_TRUE(m);
  auto keep = *(*m)->LockID();
  be_.AddFault(Fault{.op = Op::Save, .type = LockFile, .nth = 0, .err = errors::New("disk full")});
  Error c = (*m)->Refresh(ctx_);
  EXPECT_EQ(c.Text(), "Create: disk full");
  EXPECT_EQ(*(*m)->LockID(), keep);
}

TEST_F(LockTest, UnlockOfAVanishedFileSucceeds) {
  auto l = Take(false);
  ASSERT_TRUE(l);
  ASSERT_FALSE(RemoveAllLocks(ctx_, repo_));
  EXPECT_FALSE((*l)->Unlock(ctx_));
  auto m = Take(false);
  ASSERT_TRUE(m);
  be_.AddFault(Fault{.op = Op::Remove, .type = LockFile, .nth = 0, .err = errors::New("refused")});
  EXPECT_EQ((*m)->Unlock(ctx_).Text(), "refused");
}

TEST_F(LockTest, ExclusiveLockAnnouncesItself) {
  testing::internal::CaptureStdout();
  auto s = Take(false);
  std::string shared = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(s);
  EXPECT_EQ(shared, "");
  ASSERT_FALSE((*s)->Unlock(ctx_));
  testing::internal::CaptureStdout();
  auto x = Take(true);
  std::string excl = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(x);
  EXPECT_EQ(excl, "CONTROL EXCLUSIVE_LOCK\n");
  testing::internal::CaptureStdout();
  auto refused = Take(true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(refused);
}

// Reads what arrives within a short time.
std::string ReadSome(lib::localsocket::Conn& c) {
  pollfd p{c.Fd(), POLLIN, 0};
  if (poll(&p, 1, 200) <= 0) return "";
  char buf[16];
  auto n = c.Read(buf);
  return n ? std::string(buf, *n) : "";
}

TEST_F(LockTest, LockSocketAnswersPing) {
  auto l = Take(false);
  ASSERT_TRUE(l);
  auto id = *(*l)->LockID();
  EXPECT_TRUE(TryPingOtherLockSocket(id));
  EXPECT_TRUE(TryPingOtherLockSocket_WithTimeout(id, 1s));
  EXPECT_FALSE(TryPingOtherLockSocket(NewRandomID()));

  auto c = lib::localsocket::NewClient("quarnc.lock." + id.String());
  ASSERT_TRUE(c);
  ASSERT_FALSE((*c)->Write("PING"));
  EXPECT_EQ(ReadSome(**c), "PONG");
  ASSERT_FALSE((*c)->Write("PING"));
  EXPECT_EQ(ReadSome(**c), "PONG");
  ASSERT_FALSE((*c)->Write("PINGPING"));
  EXPECT_EQ(ReadSome(**c), "") << "only a read of exactly PING is answered";

  // The socket keeps the first file's name across refreshes.
  ASSERT_FALSE((*l)->Refresh(ctx_));
  EXPECT_FALSE(TryPingOtherLockSocket(*(*l)->LockID()));
  EXPECT_TRUE(TryPingOtherLockSocket(id));
}

TEST_F(LockTest, StalenessOfLocksOfThisDevice) {
  auto l = Take(false);
  ASSERT_TRUE(l);
  auto other = LoadLock(ctx_, repo_, *(*l)->LockID());
  ASSERT_TRUE(other);
  std::string own = std::filesystem::read_symlink("/proc/self/exe").filename();
  SetProcessLookup([&](int64_t pid) -> Result<ProcessAnswer> { return ProcessAnswer{pid, true, own}; });
  clock_->Advance(100000s);
  EXPECT_EQ((*other)->Staleness(*clock_), LockStaleness::Fresh) << "alive and answering";
  SetProcessLookup([&](int64_t pid) -> Result<ProcessAnswer> { return ProcessAnswer{pid, true, "other"}; });
  EXPECT_EQ((*other)->Staleness(*clock_), LockStaleness::Stale) << "answers, so judged by age";
  ASSERT_FALSE((*l)->Refresh(ctx_));  // the file no longer matches the socket
  auto moved = LoadLock(ctx_, repo_, *(*l)->LockID());
  ASSERT_TRUE(moved);
  EXPECT_EQ((*moved)->Staleness(*clock_), LockStaleness::Expired) << "another program, no answer";
  SetProcessLookup([&](int64_t pid) -> Result<ProcessAnswer> { return ProcessAnswer{pid, true, own}; });
  EXPECT_EQ((*moved)->Staleness(*clock_), LockStaleness::Fresh);
  clock_->Advance(1801s);
  EXPECT_EQ((*moved)->Staleness(*clock_), LockStaleness::Stale);
  SetProcessLookup([&](int64_t) -> Result<ProcessAnswer> { return ProcessAnswer{1, true, own}; });
  EXPECT_EQ((*moved)->Staleness(*clock_), LockStaleness::Stale) << "an answer for another ID does not count";
}

// The hook runs once the lock file stands and before the second check; the wait after
// it counts from the file's writing, so work done in the hook shortens it.
TEST_F(LockTest, WorkWhileTheLockWaits) {
  for (auto work : {300ms, 1000ms}) {
    int calls = 0, filesSeen = -1;
    const auto start = clock_->Now();
    Context hooked = WhileLockWaits(ctx_, [&] {
      calls++;
      filesSeen = LockFiles();
      clock_->Advance(work);
    });
    Result<std::shared_ptr<Lock>> r = Fail(Error());
    DriveUntilDone(*clock_, {[&] { r = NewLockOfKind(hooked, repo_, true); }});
    ASSERT_TRUE(r) << r.error().Text();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(filesSeen, 1);
    EXPECT_EQ(clock_->Now() - start, std::max<lib::clock::Duration>(work, 800ms));

    // Refused at the first check: nothing was written, and the hook is not called.
    calls = 0;
    Result<std::shared_ptr<Lock>> refused = Fail(Error());
    DriveUntilDone(*clock_, {[&] { refused = NewLockOfKind(hooked, repo_, false); }});
    EXPECT_FALSE(refused);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(LockFiles(), 1);
    ASSERT_FALSE((*r)->Unlock(ctx_));
  }
}

TEST_F(LockTest, Descriptions) {
  Lock l;
  l.Info.Time = lib::json::Time::FromTimePoint(clock_->Now() - 3723s, 7200);
  l.Info.PID = 99;
  l.Info.Hostname = "h";
  l.Info.Username = "u";
  l.Info.Job.Device = "0123456789abcdef";
  auto c = l.Info.Time.ToCivil();
  std::string when = lib::fmt::Sprintf("%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
  EXPECT_EQ(l.String(*clock_), "Locked by device '01234567' (PID #99) since " + when +
                                   " (1h2m3s ago)\nCouldn't determine whether the other task is still running.");
  l.Info.Job.Device = "";
  l.Info.Time = lib::json::Time::FromTimePoint(clock_->Now() - 1801s);
  EXPECT_NE(l.String(*clock_).find("device '<h/u>' (PID #99)"), std::string::npos);
  l.Info.Time = lib::json::Time::FromTimePoint(clock_->Now() - 120s);
  // Judged by its age alone, the holder may have died since its last refresh.
  EXPECT_NE(l.String(*clock_).find("(2m0s ago)\nThe other task renewed its lock 2m0s ago and may still be running: "
                                   "must wait until it completes, or until its lock goes 30m0s without renewal."),
            std::string::npos)
      << l.String(*clock_);
  LockInfoAboutThisJob().Device = "";
  EXPECT_NE(l.String(*clock_).find("Locked by this device"), std::string::npos);
  l.Info.Time = lib::json::Time::FromTimePoint(clock_->Now() + 45s);
  EXPECT_NE(l.String(*clock_).find("(-45s ago)"), std::string::npos);
}

TEST_F(LockTest, ManagerRefreshesRegisteredLocksForItsWholeLife) {
  LockManager mgr(clock_);
  Result<std::shared_ptr<Lock>> a = Fail(Error()), b = Fail(Error()), c = Fail(Error());
  auto [first, cancelFirst] = lib::context::WithCancel(ctx_);
  DriveUntilDone(*clock_, {[&] { a = mgr.NewLock(first, repo_, false); }});
  DriveUntilDone(*clock_, {[&] { b = mgr.NewLock(ctx_, repo_, false); }}, 1);
  DriveUntilDone(*clock_, {[&] { c = mgr.NewLock(ctx_, repo_, false); }}, 1);
  ASSERT_TRUE(a && b && c);
  cancelFirst();  // the refresher does not depend on its first caller
  auto ida = *(*a)->LockID(), idb = *(*b)->LockID();
  ASSERT_FALSE(mgr.UnlockAndDeregister(ctx_, *c));
  EXPECT_FALSE(mgr.UnlockAndDeregister(ctx_, *c)) << "a second release succeeds";
  EXPECT_EQ(mgr.Locks().size(), 2u);

  be_.ResetCalls();
  clock_->WaitForTimers(1);
  clock_->Advance(300s);
  // The pass runs on the refresher's task: wait for its writes, then for its end.
  tests::support::Eventually([&] { return be_.Calls(Op::Remove, LockFile) >= 2; });
  ASSERT_EQ(mgr.Locks().size(), 2u);
  EXPECT_NE(*(*a)->LockID(), ida);
  EXPECT_NE(*(*b)->LockID(), idb);
  EXPECT_EQ(be_.Calls(Op::Save, LockFile), 2) << "the released lock is not refreshed";

  // Three locks, the second release fails: the first is gone, the others stay.
  auto d = Result<std::shared_ptr<Lock>>(Fail(Error()));
  DriveUntilDone(*clock_, {[&] { d = mgr.NewLock(ctx_, repo_, false); }}, 1);
  ASSERT_TRUE(d);
  be_.AddFault(Fault{.op = Op::Remove, .type = LockFile, .nth = 2, .err = errors::New("refused")});
  Error e = mgr.UnlockAndDeregisterAll(ctx_);
  EXPECT_EQ(e.Text(), "refused");
  ASSERT_EQ(mgr.Locks().size(), 2u);
  EXPECT_EQ(mgr.Locks()[0], *b);
  EXPECT_EQ(mgr.Locks()[1], *d);
  be_.ClearFaults();
  EXPECT_FALSE(mgr.UnlockAndDeregisterAll(ctx_));
  EXPECT_TRUE(mgr.Locks().empty());
}

// A job learns of its lock's loss from the refresher, or from its own check before it
// commits its work, and is told once.
TEST_F(LockTest, ALostLockIsToldToItsJob) {
  LockManager mgr(clock_);
  Result<std::shared_ptr<Lock>> a = Fail(Error()), b = Fail(Error());
  DriveUntilDone(*clock_, {[&] { a = mgr.NewLock(ctx_, repo_, false); }});
  DriveUntilDone(*clock_, {[&] { b = mgr.NewLock(ctx_, repo_, false); }}, 1);
  ASSERT_TRUE(a && b);
  std::atomic<int> toldA = 0, toldB = 0;
  mgr.WhenLost(*a, [&](const Error&) { toldA++; });
  mgr.WhenLost(*b, [&](const Error&) { toldB++; });
  EXPECT_FALSE(mgr.Check(ctx_, *a)) << "its file stands";
  EXPECT_FALSE(mgr.Lost(*a));

  // a's file is removed by someone else: the next refresh finds it gone.
  ASSERT_FALSE(be_.Remove(ctx_, Handle{LockFile, (*a)->LockID()->String()}));
  clock_->WaitForTimers(1);
  clock_->Advance(300s);
  tests::support::Eventually([&] { return toldA != 0; });
  EXPECT_EQ(toldA, 1);
  EXPECT_EQ(toldB, 0);
  ASSERT_TRUE(mgr.Lost(*a));
  EXPECT_EQ(mgr.Lost(*a).Text(), "The Storage Vault was unlocked while this job was still running");
  EXPECT_EQ(mgr.Check(ctx_, *a), mgr.Lost(*a));
  EXPECT_EQ(toldA, 1) << "told once";

  // b's file is removed between refreshes: its check finds it.
  tests::support::Eventually([&] { return be_.Calls(Op::Save, LockFile) >= 4; });
  ASSERT_FALSE(RemoveAllLocks(ctx_, repo_));
  Error e = mgr.Check(ctx_, *b);
  ASSERT_TRUE(e);
  EXPECT_EQ(e, mgr.Lost(*b));
  EXPECT_EQ(toldB, 1);
  EXPECT_EQ(LockFiles(), 0);

  // A check that cannot ask is no loss.
  Result<std::shared_ptr<Lock>> c = Fail(Error());
  DriveUntilDone(*clock_, {[&] { c = mgr.NewLock(ctx_, repo_, false); }}, 1);
  ASSERT_TRUE(c);
  be_.AddFault(Fault{.op = Op::Test, .type = LockFile, .nth = 0, .err = errors::New("offline")});
  EXPECT_EQ(mgr.Check(ctx_, *c).Text(), "Test: offline");
  EXPECT_FALSE(mgr.Lost(*c));
}

TEST_F(LockTest, LocksInARepositoryObject) {
  auto be = std::make_shared<MemoryBackend>();
  repository::Repository repo(be, std::make_shared<index::memoryidx::MemoryIndexFactory>());
  ASSERT_FALSE(repo.Init(ctx_, "secret"));
  Result<std::shared_ptr<Lock>> x = Fail(Error()), s = Fail(Error());
  DriveUntilDone(*clock_, {[&] { x = NewExclusiveLock(ctx_, repo); }});
  ASSERT_TRUE(x) << x.error().Text();
  DriveUntilDone(*clock_, {[&] { s = NewLock(ctx_, repo); }});
  ASSERT_FALSE(s);
  EXPECT_TRUE(GetIsAlreadyLocked(s.error())->Info.Exclusive);
  // Written as the repository writes its whole files: readable through its own loader.
  RepositoryLocks view(repo);
  auto loaded = LoadLock(ctx_, view, *(*x)->LockID());
  ASSERT_TRUE(loaded) << loaded.error().Text();
  EXPECT_EQ((*loaded)->Info.PID, getpid());
  ASSERT_FALSE((*x)->Unlock(ctx_));
  DriveUntilDone(*clock_, {[&] { s = NewLock(ctx_, repo); }});
  EXPECT_TRUE(s);
}


// Two computers share a vault, one of them with its wall clock hours or a day off. A
// lock's age is read on the vault's clock (the time its storage lists for the lock's
// file, which each refresh writes anew), never as the reader's clock minus the
// writer's: a live lock is never taken for stale, and a dead one stops the others
// for its stale age (30 minutes), however its writer's clock was set.
class TwoComputersTest : public tests::support::PipeDirTest {
 protected:
  using Clock = lib::clock::FakeClock;
  struct Computer {
    std::string device;
    std::shared_ptr<Clock> clock;
    Context ctx;
  };
  void SetUp() override {
    PipeDirTest::SetUp();
    be_.Location().clock = vault_;
  }
  void TearDown() override {
    LockInfoAboutThisJob() = {};
    PipeDirTest::TearDown();
  }
  Computer Make(std::string device, lib::clock::Duration offset) {
    auto c = std::make_shared<Clock>(vault_->Now() + offset);
    return Computer{std::move(device), c, lib::context::WithClock(Context::Background(), c)};
  }
  void On(const Computer& c) { LockInfoAboutThisJob() = LockInfoAboutJob{c.device, "job", "src", "dest"}; }
  Result<std::shared_ptr<Lock>> Take(const Computer& c) {
    On(c);
    Result<std::shared_ptr<Lock>> r = Fail(Error());
    DriveUntilDone(*c.clock, {[&] { r = NewLockOfKind(c.ctx, repo_, true); }});
    return r;
  }
  // Time passes alike for the vault and both computers.
  void Pass(lib::clock::Duration d, Computer& a, Computer& b) {
    vault_->Advance(d);
    a.clock->Advance(d);
    b.clock->Advance(d);
  }
  int LockFiles() {
    int n = 0;
    for (const auto& p : be_.Paths()) n += p.starts_with("locks/");
    return n;
  }
  std::shared_ptr<Clock> vault_ = std::make_shared<Clock>();
  MemoryBackend be_;
  crypto::Key key_ = crypto::NewRandomKey();
  SealedBackendRepository repo_{be_, key_};
};

struct ClockCase {
  const char* what;
  lib::clock::Duration writerOffset, readerOffset;
};
const ClockCase kClockCases[] = {
    {"writer 2 h behind", -2h, 0s},  {"writer 2 h ahead", 2h, 0s},  {"writer a day behind", -24h, 0s},
    {"writer a day ahead", 24h, 0s}, {"reader 2 h behind", 0s, -2h}, {"reader 2 h ahead", 0s, 2h},
    {"reader a day behind", 0s, -24h}, {"reader a day ahead", 0s, 24h},
};

TEST_F(TwoComputersTest, ALiveLockIsNeverTakenForStale) {
  for (const auto& c : kClockCases) {
    SCOPED_TRACE(c.what);
    Computer a = Make("computer-a", c.writerOffset), b = Make("computer-b", c.readerOffset);
    auto held = Take(a);
    ASSERT_TRUE(held) << held.error().Text();
    // Two hours of a long backup, refreshed every five minutes as the lock manager does;
    // the other computer tries its cleanup, and its unlock, every 25 minutes.
    for (int minute = 5; minute <= 120; minute += 5) {
      Pass(300s, a, b);
      On(a);
      ASSERT_FALSE((*held)->Refresh(a.ctx)) << "minute " << minute;
      if (minute % 25 != 0) continue;
      auto mine = Take(b);
      ASSERT_FALSE(mine) << "minute " << minute;
      auto other = GetIsAlreadyLocked(mine.error());
      ASSERT_TRUE(other) << mine.error().Text();
      EXPECT_EQ(other->Staleness(*b.clock), LockStaleness::Fresh) << "minute " << minute;
      EXPECT_EQ(mine.error().Text().find("Couldn't determine"), std::string::npos) << mine.error().Text();
      ASSERT_FALSE(RemoveStaleLocks(b.ctx, repo_));
      ASSERT_EQ(LockFiles(), 1) << "minute " << minute << ": the unlock removed a live lock";
      ASSERT_FALSE((*held)->Check(a.ctx));
    }
    On(a);
    ASSERT_FALSE((*held)->Unlock(a.ctx));
    EXPECT_EQ(LockFiles(), 0) << "no probe of the vault's clock is left behind";
    auto after = Take(b);
    ASSERT_TRUE(after) << after.error().Text();
    ASSERT_FALSE((*after)->Unlock(b.ctx));
  }
}

TEST_F(TwoComputersTest, ADeadLockStopsOthersForItsStaleAgeOnly) {
  for (const auto& c : kClockCases) {
    SCOPED_TRACE(c.what);
    Computer a = Make("computer-a", c.writerOffset), b = Make("computer-b", c.readerOffset);
    auto killed = Take(a);  // its job is killed: nobody refreshes it
    ASSERT_TRUE(killed) << killed.error().Text();
    Pass(29min, a, b);
    auto early = Take(b);
    ASSERT_FALSE(early);
    auto other = GetIsAlreadyLocked(early.error());
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Staleness(*b.clock), LockStaleness::Fresh);
    EXPECT_NE(early.error().Text().find("(29m0s ago)"), std::string::npos) << early.error().Text();
    EXPECT_EQ(early.error().Text().find("still actively running"), std::string::npos)
        << "a task that may be dead is not said to run: " << early.error().Text();
    ASSERT_FALSE(RemoveStaleLocks(b.ctx, repo_));
    ASSERT_EQ(LockFiles(), 1) << "29 minutes without a refresh is within the stale age";

    Pass(2min, a, b);
    auto late = Take(b);
    ASSERT_FALSE(late) << "a stale lock still stands until it is removed";
    EXPECT_EQ(GetIsAlreadyLocked(late.error())->Staleness(*b.clock), LockStaleness::Stale);
    EXPECT_NE(late.error().Text().find("Couldn't determine whether the other task is still running."),
              std::string::npos)
        << late.error().Text();
    ASSERT_FALSE(RemoveStaleLocks(b.ctx, repo_));
    ASSERT_EQ(LockFiles(), 0) << "31 minutes without a refresh: the unlock removes it";
    auto mine = Take(b);
    ASSERT_TRUE(mine) << mine.error().Text();
    ASSERT_FALSE((*mine)->Unlock(b.ctx));
  }
}

// A storage that lists no times leaves only the writer's time: one further ahead
// than the stale age vouches for nothing.
TEST_F(TwoComputersTest, WithoutListedTimesALockDatedFarAheadIsNotTrustedAsFresh) {
  be_.Location().clock = nullptr;
  Computer a = Make("computer-a", 2h), b = Make("computer-b", 0s);
  auto killed = Take(a);
  ASSERT_TRUE(killed);
  auto mine = Take(b);
  ASSERT_FALSE(mine);
  EXPECT_EQ(GetIsAlreadyLocked(mine.error())->Staleness(*b.clock), LockStaleness::Stale);
  ASSERT_FALSE(RemoveStaleLocks(b.ctx, repo_));
  EXPECT_EQ(LockFiles(), 0);
  Computer near = Make("computer-a", 29min);
  auto ahead = Take(near);
  ASSERT_TRUE(ahead);
  On(b);
  ASSERT_FALSE(RemoveStaleLocks(b.ctx, repo_));
  EXPECT_EQ(LockFiles(), 1) << "a clock a little ahead is within the stale age";
}

}  // namespace
}  // namespace engine1
