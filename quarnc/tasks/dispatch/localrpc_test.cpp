// The local RPC served by a dispatcher record whose job children are recorded and held
// until the test lets them end.
#include "quarnc/tasks/dispatch/localrpc.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>

#include "lib/localsocket/localsocket.h"
#include "tests/support/eventually.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/scoped_env.h"

namespace quarnc::tasks::dispatch {
namespace {

using namespace std::chrono_literals;
using V = std::vector<std::string>;

// LocalconnWorker serves on a thread of its own for the whole test, while two replaced hooks keep
// real processes out: Write collects the dispatcher's lines, and RunChild records a child's
// arguments and then blocks until Release. The hooks run on other threads than the test body, so
// mu_ guards lines_, children_ and release_.
class LocalRpc : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    Hooks h = DefaultHooks();
    h.Write = [this](std::string_view line) {
      std::lock_guard l(mu_);
      // Drops the last character, the line feed that ends a written line, so that tests compare
      // bare text.
      lines_.emplace_back(line.substr(0, line.size() - 1));
      cv_.notify_all();
      return true;
    };
    h.RunChild = [this](const Context&, const process::LaunchableProcess& p, const process::LineFunc&) {
      std::unique_lock l(mu_);
      children_.push_back(p.Args);
      cv_.notify_all();
      // The wait gives up mu_ while the child is held, so the test can read children_ and Release
      // can set the flag. release_ is never set back: after Release, later children return at
      // once.
      cv_.wait(l, [&] { return release_; });
      return Error();
    };
    cfg_.Username = "user01";
    cfg_.Password = "secret";
    cfg_.ServerURL = "http://127.0.0.1:1/";
    d_ = DispatcherServer::NewDispatcherServer(cfg_, true, h);
    auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
    stop_ = cancel;
    worker_ = std::async(std::launch::async, [this, ctx] { return d_->LocalconnWorker(ctx); });
    // Served once a client gets in.
    tests::support::Eventually([&] { return static_cast<bool>(lib::localsocket::NewClient(Pipe())); });
  }
  // The order matters: Release lets a held child return, stop_ cancels the context that
  // LocalconnWorker waits on, and only then can get() return. Without stop_ it would block
  // forever. A false Error means that the worker ended without one.
  void TearDown() override {
    Release();
    stop_();
    EXPECT_FALSE(worker_.get());
    PipeDirTest::TearDown();
  }
  std::string Pipe() const { return std::string(kRpcPipePrefix) + "k1"; }
  lib::Result<delegate::HttpReply> Post(const std::string& path, const std::string& body) {
    return delegate::PostLocal(Pipe(), path, body);
  }
  void Release() {
    std::lock_guard l(mu_);
    release_ = true;
    cv_.notify_all();
  }
  V Lines() {
    std::lock_guard l(mu_);
    return lines_;
  }

  // Declared before env_, which is given its address. Both are built before SetUp runs, so the
  // variable is set by the time LocalconnWorker reads it. The value must match the end of Pipe().
  std::string key_ = "k1";
  tests::support::ScopedEnv env_{delegate::kRpcEndpointEnv, &key_};
  config::CommandLineArguments cfg_;
  std::shared_ptr<DispatcherServer> d_;
  lib::context::CancelFunc stop_;
  std::future<Error> worker_;
  std::mutex mu_;
  std::condition_variable cv_;
  V lines_;
  std::vector<V> children_;
  bool release_ = false;
};

TEST_F(LocalRpc, RunBackupAnswersOnlyAfterTheJobEnded) {
  auto reply = std::async(std::launch::async, [&] {
    // The X after the path shows that the route is matched by its prefix. The request runs on
    // another thread because its answer is held back until Release.
    return Post("/run-backupX", R"({"s":"S1","d":"V1","o":{"StopAfter":60}})");
  });
  {
    std::unique_lock l(mu_);
    ASSERT_TRUE(cv_.wait_for(l, 10s, [&] { return !children_.empty(); }));
    // The password appears nowhere among the arguments, only the switch that announces it on
    // standard input. The StopAfter option of the request arrives as the last pair.
    EXPECT_EQ(children_[0], (V{"cmd", "-Action", "run-backup", "-Source", "S1", "-Destination", "V1", "-Username",
                              "user01", "-Server", "http://127.0.0.1:1/", "-PasswordOnStdin", "-StopAfter", "60"}));
  }
  // The child cannot end before Release, so a correct dispatcher passes however slow the machine
  // is; the 100 ms only give a premature answer time to show.
  EXPECT_EQ(reply.wait_for(100ms), std::future_status::timeout) << "answered while the job still runs";
  Release();
  auto r = reply.get();
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(r->Status, 200);
  EXPECT_EQ(r->Body, "OK\n");
  const V lines = Lines();
  ASSERT_FALSE(lines.empty());
  // Only the start and the end of the line are compared, as the part between them is not known to
  // the test.
  EXPECT_TRUE(lines.front().starts_with("DCONTROL JOBSTART ") && lines.front().ends_with(" S1")) << lines.front();
  EXPECT_TRUE(lines.back().starts_with("DCONTROL JOBEND ") && lines.back().ends_with(" 0")) << lines.back();
}

TEST_F(LocalRpc, BadRequestsStartNothing) {
  // Released in advance: if a request did start a child, the test would fail on children_ at the
  // end instead of hanging in Post.
  Release();
  auto r = Post("/run-backup", "not json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Status, 500);
  EXPECT_FALSE(r->Body.empty());
  // "/run" is shorter than the "/run-backup" prefix, so it matches no route and gets the 404 like
  // the others.
  for (const char* path : {"/", "/run", "/status"}) {
    auto n = Post(path, "{}");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->Status, 404);
    EXPECT_EQ(n->Body, "404 NOT FOUND");
  }
  // Another method than POST.
  auto c = lib::localsocket::NewClient(Pipe());
  ASSERT_TRUE(c);
  // Written by hand because Post can only send a POST. "Connection: close" asks the server to end
  // the stream after its answer, which is what ends the read loop below.
  ASSERT_FALSE((*c)->Write("GET /run-backup HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  std::string got;
  char buf[512];
  for (lib::Result<size_t> n; (n = (*c)->Read(buf)) && *n > 0;) got.append(buf, *n);
  EXPECT_TRUE(got.starts_with("HTTP/1.1 404")) << got;
  EXPECT_TRUE(got.ends_with("404 NOT FOUND")) << got;
  std::lock_guard l(mu_);
  EXPECT_TRUE(children_.empty());
}

// IDs are judged as those of a server command: one that holds a line break or another
// control character names nothing and would split the lines that report it. Nothing
// runs, and the answer says so.
TEST_F(LocalRpc, AnIDWithAControlCharacterRunsNothingAndIsAnError) {
  Release();
  // The raw strings hold JSON escapes, which turn into control characters only when the body is
  // parsed: a line feed inside the source, a carriage return at the end of the destination, and a
  // zero character followed by "1".
  for (const char* body : {R"({"s":"S1\nS2","d":"V1","o":{}})", R"({"s":"S1","d":"V1\r","o":{}})",
                           R"({"s":"S1","d":"V\u00001","o":{}})"}) {
    SCOPED_TRACE(body);
    auto r = Post("/run-backup", body);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Status, 500);
    EXPECT_NE(r->Body.find("control character"), std::string::npos) << r->Body;
  }
  std::lock_guard l(mu_);
  EXPECT_TRUE(children_.empty());
  // Not even a JOBSTART line may appear, since the IDs are checked before the job is spawned.
  EXPECT_TRUE(lines_.empty()) << testing::PrintToString(lines_);
}

// A dispatcher that the server ends ("TERMINATE PROCESS"), that loses its standard
// output or that is cancelled ends at once: its local RPC's socket and lock file go
// first, and the next dispatcher of the account finds the name free.
class LocalRpcEnd : public tests::support::PipeDirTest {};

TEST_F(LocalRpcEnd, TheSocketAndItsLockGoHoweverTheDispatcherEnds) {
  std::string key = "k2";
  tests::support::ScopedEnv env{delegate::kRpcEndpointEnv, &key};
  const std::string pipe = std::string(kRpcPipePrefix) + key;
  auto leftovers = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  };
  std::promise<std::vector<std::string>> atExit;
  Hooks h = DefaultHooks();
  h.Write = [](std::string_view) { return true; };
  // Stands in for the end of the process and lists the folder at that very moment, so a cleanup
  // that came later would not count. A promise takes one value, so a second call of Exit would
  // throw.
  h.Exit = [&](int) { atExit.set_value(leftovers()); };
  config::CommandLineArguments cfg;
  auto d = DispatcherServer::NewDispatcherServer(cfg, true, h);
  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  auto worker = std::async(std::launch::async, [&, ctx = ctx] { return d->LocalconnWorker(ctx); });
  ASSERT_TRUE(tests::support::Eventually([&] { return static_cast<bool>(lib::localsocket::NewClient(pipe)); }));
  // Shows that serving does leave entries in the folder; otherwise the empty list expected below
  // would prove nothing.
  EXPECT_FALSE(leftovers().empty());
  d->HandleMessage(Context::Background(), "TERMINATE PROCESS", nullptr);
  auto left = atExit.get_future().get();
  EXPECT_EQ(left, std::vector<std::string>{}) << "left in the pipe folder when the process ends";
  // The Exit hook returned instead of ending the process, so the worker still waits on its context
  // and needs this to finish.
  cancel();
  EXPECT_FALSE(worker.get());
}

TEST_F(LocalRpc, ConsentRoutesSwitchTheRunningDispatcher) {
  auto r = Post("/prevent-view-filenames", "");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Status, 200);
  EXPECT_FALSE(d_->AllowFilenames());
  ASSERT_TRUE(Post("/allow-view-filenames", ""));
  EXPECT_TRUE(d_->AllowFilenames());
  // Each route both switches the flag and writes a line, and the lines keep the order of the
  // requests.
  EXPECT_EQ(Lines(), (V{"DCONTROL ALLOWFILENAMES prevent", "DCONTROL ALLOWFILENAMES allow"}));
}

// The key is checked before anything listens or waits, so the call returns even though its context
// is never cancelled.
TEST(LocalRpcWorker, EndsAtOnceWithoutAKey) {
  tests::support::ScopedEnv none(delegate::kRpcEndpointEnv, nullptr);
  config::CommandLineArguments cfg;
  auto d = DispatcherServer::NewDispatcherServer(cfg, false);
  Error e = d->LocalconnWorker(Context::Background());
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text(), "No local RPC");
}

}  // namespace
}  // namespace quarnc::tasks::dispatch
