// Writes held at a gate while a job's lock is still being taken.
#include "engine1/backend/heldwrites.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "lib/quantumbuffer/quantumbuffer.h"
#include "tests/support/memory_backend.h"

namespace engine1::backend {
namespace {

using namespace std::chrono_literals;
using tests::support::MemoryBackend;

// 64 characters, starting with "ab" so that as a data file it lies under "data/ab/".
const std::string kName = "ab" + std::string(62, '1');

// An Error that tests false means success, so callers use ASSERT_FALSE or EXPECT_FALSE for a save
// that must work.
Error SaveText(engine1::Backend& be, const Handle& h, std::string text) {
  auto qb = lib::quantumbuffer::FromString(std::move(text));
  return be.Save(Context::Background(), h, *qb);
}

// The order of the members matters: be is built from mem and gate, so both must be declared, and
// thereby initialised, before it.
struct Gated {
  std::shared_ptr<MemoryBackend> mem = std::make_shared<MemoryBackend>();
  std::shared_ptr<WriteGate> gate = std::make_shared<WriteGate>();
  HeldWritesBackend be{mem, gate};
};

TEST(HeldWrites, WritesWaitForTheGateWhileReadsAndLockFilesPass) {
  Gated g;
  g.mem->Put("snapshots/" + kName, {'s'});
  EXPECT_TRUE(*g.be.Test(Context::Background(), {SnapshotFile, kName}));
  ASSERT_FALSE(SaveText(g.be, {LockFile, kName}, "lock"));
  EXPECT_TRUE(g.mem->Has("locks/" + kName));

  // Both writers block until the gate is opened, so each needs its own thread. Up to Open the test
  // uses EXPECT and not ASSERT: an early return would destroy these futures, and the destructor of
  // a std::async future waits for its task, which nobody would release.
  auto save = std::async(std::launch::async, [&] { return SaveText(g.be, {DataFile, kName}, "pack"); });
  auto remove = std::async(std::launch::async, [&] { return g.be.Remove(Context::Background(), {SnapshotFile, kName}); });
  EXPECT_EQ(save.wait_for(100ms), std::future_status::timeout);
  // 1 ms is enough here, as the removal has already had the 100 ms of the wait above to get
  // through.
  EXPECT_EQ(remove.wait_for(1ms), std::future_status::timeout);
  EXPECT_FALSE(g.mem->Has("data/ab/" + kName));
  EXPECT_TRUE(g.mem->Has("snapshots/" + kName));

  g.gate->Open();
  EXPECT_FALSE(save.get());
  EXPECT_FALSE(remove.get());
  EXPECT_TRUE(g.mem->Has("data/ab/" + kName));
  EXPECT_FALSE(g.mem->Has("snapshots/" + kName));
  // Open is final: a later Fail changes nothing.
  g.gate->Fail(lib::errors::New("late"));
  EXPECT_FALSE(SaveText(g.be, {IndexFile, kName}, "index"));
}

TEST(HeldWrites, AFailedGateOrAnEndedContextReleasesWritersWithAnError) {
  Gated g;
  auto save = std::async(std::launch::async, [&] { return SaveText(g.be, {DataFile, kName}, "pack"); });
  EXPECT_EQ(save.wait_for(50ms), std::future_status::timeout);
  g.gate->Fail(lib::errors::New("not locked"));
  Error err = save.get();
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(), "not locked");
  // The gate has already failed, so this call can run on the test's own thread: it returns the
  // stored error instead of waiting.
  EXPECT_EQ(g.be.Remove(Context::Background(), {SnapshotFile, kName}).Text(), "not locked");
  EXPECT_TRUE(g.mem->Paths().empty());

  Gated h;
  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  // The lambda keeps its own copy of the context but only a reference to h, which is declared
  // before the future and so outlives the task.
  auto waiting = std::async(std::launch::async, [&, c = ctx] { return h.gate->Wait(c); });
  EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout);
  cancel();
  EXPECT_TRUE(waiting.get());
  // The cancelled context ended that one wait and left the gate itself as it was.
  EXPECT_TRUE(h.gate->Shut());
  // Already ended: no wait at all.
  EXPECT_TRUE(h.gate->Wait(ctx));
}

// A job that lost its lock: the snapshot is written only after its check passes, and a
// revoked gate fails every later write, also once opened.
TEST(HeldWrites, TheSnapshotCheckAndARevokedGate) {
  Gated g;
  g.gate->Open();
  int checks = 0;
  // Empty, so the check passes at first. The lambda refers to it, and setting it later changes the
  // answer without installing a new check.
  Error verdict;
  g.gate->CheckBeforeSnapshot([&](const Context&) {
    checks++;
    return verdict;
  });
  ASSERT_FALSE(SaveText(g.be, {DataFile, kName}, "pack"));
  EXPECT_EQ(checks, 0) << "asked for snapshots only";
  ASSERT_FALSE(SaveText(g.be, {SnapshotFile, kName}, "sn"));
  EXPECT_EQ(checks, 1);
  EXPECT_TRUE(g.mem->Has("snapshots/" + kName));

  const std::string other = "cd" + std::string(62, '2');
  verdict = lib::errors::New("lock lost");
  // The check's error becomes the result of Save, and the snapshot does not reach the store.
  EXPECT_EQ(SaveText(g.be, {SnapshotFile, other}, "sn").Text(), "lock lost");
  EXPECT_FALSE(g.mem->Has("snapshots/" + other));

  g.gate->Revoke(lib::errors::New("lock lost"));
  // The first reason is kept: the writes below still report "lock lost", not "later".
  g.gate->Revoke(lib::errors::New("later"));
  EXPECT_EQ(SaveText(g.be, {DataFile, other}, "pack").Text(), "lock lost");
  EXPECT_EQ(g.be.Remove(Context::Background(), {SnapshotFile, kName}).Text(), "lock lost");
  EXPECT_FALSE(SaveText(g.be, {LockFile, other}, "lock")) << "lock files still pass";
}

}  // namespace
}  // namespace engine1::backend
