// Repository locks between processes that share one repository folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>

#include "quarnc/process/process.h"
#include "tests/support/pipe_dir.h"

namespace {

using namespace std::chrono_literals;
using quarnc::process::Environment;
using quarnc::process::NewLaunchableProcess;

// Without QUARN_TEST_BIN_DIR the path is relative, build/tests/helpers/proc_helper, so it then
// depends on the working directory.
std::string Helper() {
  const char* d = std::getenv("QUARN_TEST_BIN_DIR");
  return std::string(d ? d : "build") + "/tests/helpers/proc_helper";
}

// Each test sets a lock attempt by Once against a lock kept by Hold. Both run the helper as a
// separate process on the same repo_, so the lock is contested between real processes.
class ProcLocksTest : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    repo_ = dir_ + "/repo";
    std::filesystem::create_directories(repo_);
  }

  // Runs one lock attempt that releases at once; its output lines and exit result.
  std::pair<std::vector<std::string>, std::string> Once(const char* kind, const char* what = "once",
                                                        std::optional<Environment> env = std::nullopt) {
    // Run returns when the helper has ended, so out is complete here. An empty second value means
    // success; a refused lock gives "exit status 3".
    std::vector<std::string> out;
    auto e = NewLaunchableProcess(Helper(), std::move(env), {"lock", repo_, kind, what})
                 .Run(lib::context::Context::Background(), [&](const std::string& l) { out.push_back(l); },
                      [](const std::string&) {});
    return {out, e ? e.Text() : ""};
  }

  // A holder in another process: started, and back once it holds its lock.
  struct Holder {
    std::future<lib::Error> done;
    std::vector<std::string> out;
    lib::context::CancelFunc cancel;
  };
  // With ownChild the helper carries the child marker, and cancelling asks it to release and end.
  // Without it, cancelling kills the helper, which leaves its lock behind.
  std::unique_ptr<Holder> Hold(const char* kind, bool ownChild) {
    auto h = std::make_unique<Holder>();
    auto [ctx, cancel] = lib::context::WithCancel(lib::context::Context::Background());
    h->cancel = cancel;
    std::optional<Environment> env = Environment{{"QUARN_TERMINATE", "lockholder"}};
    if (ownChild) (*env)["QUARN_SUBPROCESS"] = "1";
    // Shared with the task, which may still be inside set_value when this method returns.
    auto ready = std::make_shared<std::promise<void>>();
    auto p = NewLaunchableProcess(Helper(), env, {"lock", repo_, kind, "hold"});
    // Points at the heap object, so it stays valid when the unique_ptr moves to the caller.
    Holder* raw = h.get();
    h->done = std::async(std::launch::async, [p, ctx, ready, raw] {
      bool sent = false;
      return p.Run(
          ctx,
          [&](const std::string& l) {
            // Stored before the promise is set, so a test may read the lines up to "ready" as soon
            // as it has its holder.
            raw->out.push_back(l);
            // A conflict also ends the wait, instead of letting it run to the 30s limit. A second
            // set_value would throw, hence sent.
            if ((l == "ready" || l.starts_with("conflict")) && !sent) {
              sent = true;
              ready->set_value();
            }
          },
          [](const std::string&) {});
    });
    EXPECT_EQ(ready->get_future().wait_for(30s), std::future_status::ready);
    return h;
  }
  std::string repo_;
};

TEST_F(ProcLocksTest, SharedLocksAcrossProcesses) {
  auto holder = Hold("shared", true);
  EXPECT_EQ(Once("shared").first, (std::vector<std::string>{"locked", "released"}));
  auto [out, err] = Once("exclusive");
  EXPECT_EQ(err, "exit status 3");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].starts_with("conflict: Cannot proceed - another task needs to finish using the Storage Vault "
                                 "first.|Locked by this device (PID #"))
      << out[0];
  // Alive, the same program, and answering its lock socket.
  EXPECT_TRUE(out[0].ends_with("|The other task is still actively running: must wait until it completes.")) << out[0];

  holder->cancel();  // asked through its cancel pipe: it releases and ends
  // get() waits for the holder's end, so its output is complete and its lock released before the
  // next checks.
  EXPECT_FALSE(holder->done.get());
  EXPECT_EQ(holder->out, (std::vector<std::string>{"locked", "ready", "released"}));
  EXPECT_EQ(Once("exclusive").first, (std::vector<std::string>{"CONTROL EXCLUSIVE_LOCK", "locked", "released"}));
}

TEST_F(ProcLocksTest, ExclusiveLockKeepsEveryoneOut) {
  auto holder = Hold("exclusive", true);
  EXPECT_EQ(holder->out.front(), "CONTROL EXCLUSIVE_LOCK");
  for (const char* kind : {"shared", "exclusive"}) {
    auto [out, err] = Once(kind);
    EXPECT_EQ(err, "exit status 3") << kind;
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].starts_with("conflict: ")) << out[0];
  }
  // Only the helper's environment sets the language, so the test process keeps its own.
  auto [de, deErr] = Once("shared", "once", Environment{{"QUARN_LANG", "de_DE"}});
  ASSERT_EQ(de.size(), 1u);
  EXPECT_TRUE(de[0].starts_with("conflict: Fortfahren nicht möglich - eine andere Aufgabe muss die Nutzung des "
                                "Speichertresors zuerst beenden.|Locked by this device"))
      << de[0];
  holder->cancel();
  EXPECT_FALSE(holder->done.get());
}

TEST_F(ProcLocksTest, LockOfAKilledHolderExpires) {
  auto holder = Hold("exclusive", false);
  holder->cancel();  // not one of ours: killed, its lock file stays behind
  // Waits until the killed holder is gone; the next attempt must find a dead owner.
  EXPECT_EQ(holder->done.get().Text(), "exit status 1");
  // Death alone does not free the lock: even a shared attempt is still refused, with a different
  // last part.
  auto [out, err] = Once("shared");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].ends_with("|However, the other task has stopped unexpectedly: the Storage Vault will be "
                               "automatically unlocked soon."))
      << out[0];
  // Unlike "once", this mode gets past the dead holder's lock, even for an exclusive one.
  EXPECT_EQ(Once("exclusive", "remove-expired").first,
            (std::vector<std::string>{"CONTROL EXCLUSIVE_LOCK", "locked", "released"}));
}

}  // namespace
