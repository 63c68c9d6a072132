// The repository's storage layout as the shared in-memory Backend shows it, and the
// fixture's own fault, latency and counting rules.
#include "tests/support/memory_backend.h"

#include <gtest/gtest.h>

#include <thread>

#include "lib/quantumbuffer/quantumbuffer.h"
#include "libquarn/storage/common/common.h"

namespace tests::support {
namespace {

using engine1::DataFile;
using engine1::SnapshotFile;

const std::string kName = "ab" + std::string(62, '1');

// Saves through the Backend interface, so the handle is checked and the call is counted, unlike
// Put, which takes a bare path.
Error SaveText(MemoryBackend& be, const Handle& h, std::string text) {
  auto qb = lib::quantumbuffer::FromString(std::move(text));
  return be.Save(Context::Background(), h, *qb);
}

TEST(MemoryBackend, SavesIntoTheRepositoryLayout) {
  MemoryBackend be;
  ASSERT_FALSE(SaveText(be, {DataFile, kName}, "pack"));
  ASSERT_FALSE(SaveText(be, {DataFile, "ab"}, "short"));
  ASSERT_FALSE(SaveText(be, {engine1::ConfigFile, "whatever"}, "cfg"));
  ASSERT_FALSE(SaveText(be, {engine1::KeyFile, kName}, "key"));
  // Paths come back in sorted order, not in the order of saving. The store goes by whole paths, so
  // the file "data/ab" can exist beside "data/ab/" followed by a name, which a real file system
  // would not allow.
  EXPECT_EQ(be.Paths(), (std::vector<std::string>{"config", "data/ab", "data/ab/" + kName, "keys/" + kName}));
  // Uploads name "tmp" as the folder for temporary copies.
  EXPECT_EQ(be.Location().Calls()[0], "Save data/ab/" + kName + " tmp");
  auto full = be.LoadFull(Context::Background(), {DataFile, kName});
  ASSERT_TRUE(full);
  EXPECT_EQ(std::string(full->begin(), full->end()), "pack");
  EXPECT_TRUE(*be.Test(Context::Background(), {engine1::ConfigFile, ""}));
  EXPECT_EQ(be.Stat(Context::Background(), {DataFile, "ab"})->Size, 5);
  // The lengths of "pack", "short", "cfg" and "key", 15 bytes in all.
  EXPECT_EQ(be.GetUploadedByteCount(), 4 + 5 + 3 + 3);

  std::vector<uint8_t> buf(3);
  // A read that runs past the end is cut short without an error: from offset 2 of "pack" only 2 of
  // the 3 wanted bytes remain, and from offset 10 none.
  EXPECT_EQ(*be.Load(Context::Background(), {DataFile, kName}, buf, 2), 2u);
  EXPECT_EQ(*be.Load(Context::Background(), {DataFile, kName}, buf, 10), 0u);
  // Each entry gives the length before the offset, so 2, 1 means two bytes from offset 1: "ac".
  auto multi = be.LoadMulti(Context::Background(), {{{DataFile, kName}, 2, 1}, {{DataFile, "ab"}, 5, 0}});
  ASSERT_TRUE(multi);
  EXPECT_EQ(std::string((*multi)[0].begin(), (*multi)[0].end()), "ac");
  // Unlike Load, LoadMulti does not shorten a range: 5 bytes of a 4-byte file fail the call.
  EXPECT_FALSE(be.LoadMulti(Context::Background(), {{{DataFile, kName}, 5, 0}}));
  // Here the offset comes before the length, the reverse of LoadMulti's entries.
  auto st = be.LoadStream(Context::Background(), {DataFile, kName}, 1, 2);
  ASSERT_TRUE(st);
  EXPECT_EQ(*lib::io::ReadAllString(**st), "ac");

  ASSERT_FALSE(be.Remove(Context::Background(), {DataFile, kName}));
  // Removing a file that is already gone is an error, not a silent success.
  EXPECT_TRUE(be.Remove(Context::Background(), {DataFile, kName}));
  EXPECT_FALSE(be.LoadFull(Context::Background(), {DataFile, kName}));
}

TEST(MemoryBackend, ListingGivesBareNames) {
  MemoryBackend be;
  be.Put("data/00/x1", {1});
  be.Put("data/ff/y2", {1, 2});
  be.Put("snapshots/s1", {});
  be.Put("config", {1});
  be.Put("keys/k1", {});
  std::vector<std::string> names;
  ASSERT_FALSE(be.List(Context::Background(), {DataFile, ""}, [&](const std::string& n) {
    names.push_back(n);
    return Error();
  }));
  EXPECT_EQ(names, (std::vector<std::string>{"x1", "y2"}));
  std::vector<std::pair<std::string, int64_t>> sized;
  ASSERT_FALSE(be.StatList(Context::Background(), {DataFile, ""}, [&](const libquarn::storage::common::StatListInfo& i) {
    sized.emplace_back(i.Name, i.Size);
    return Error();
  }));
  EXPECT_EQ(sized, (std::vector<std::pair<std::string, int64_t>>{{"x1", 1}, {"y2", 2}}));
  names.clear();
  ASSERT_FALSE(be.List(Context::Background(), {engine1::ConfigFile, ""}, [&](const std::string& n) {
    names.push_back(n);
    return Error();
  }));
  // Listing config looks at the root without descending, so the files in the folders do not show
  // up.
  EXPECT_EQ(names, std::vector<std::string>{"config"});

  Error stop = lib::errors::New("enough");
  int calls = 0;
  // An error from the callback ends the listing at once and is returned as it is: two data files
  // exist, but only one call is made.
  EXPECT_EQ(be.List(Context::Background(), {DataFile, ""}, [&](const std::string&) {
    calls++;
    return stop;
  }),
            stop);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(*be.StorageSize(Context::Background(), "data"), 3);
  // An empty path means the whole store: 1 + 2 bytes of data and 1 of config, as the snapshot and
  // the key are empty.
  EXPECT_EQ(*be.StorageSize(Context::Background(), ""), 4);
}

TEST(MemoryBackend, HandlesAreCheckedBeforeAnyStorageRequest) {
  MemoryBackend be;
  EXPECT_EQ(be.LoadFull(Context::Background(), {SnapshotFile, ""}).error().Text(), "invalid Name");
  EXPECT_EQ(be.Test(Context::Background(), {FileType("packs"), "x"}).error().Text(), "invalid Type \"packs\"");
  // Without the check this name would clean to "config" and the save would hit the repository's
  // config file.
  EXPECT_EQ(SaveText(be, {SnapshotFile, "../config"}, "x").Text(), "invalid Name");
  // Nothing reached the storage.
  EXPECT_TRUE(be.Location().Calls().empty());
  EXPECT_TRUE(be.Paths().empty());
}

TEST(MemoryBackend, CreateFromAlreadyOpen) {
  MemoryBackend be;
  ASSERT_FALSE(be.CreateFromAlreadyOpen(Context::Background()));
  auto calls = be.Location().Calls();
  ASSERT_EQ(calls.size(), 1u + 7u + 256u);
  EXPECT_EQ(calls[0], "Test config");
  EXPECT_EQ(calls[1], "AssertDirExists data");
  EXPECT_EQ(calls[6], "AssertDirExists packindex");
  // Index 0 is the config test and 1 to 7 are the top folders, so "data/00" is at 8 and "data/7f"
  // at 8 + 127 = 135.
  EXPECT_EQ(calls[8 + 0x7f], "AssertDirExists data/7f");

  MemoryBackend withConfig;
  withConfig.Put("config", {1});
  EXPECT_EQ(withConfig.CreateFromAlreadyOpen(Context::Background()), engine1::ErrConfigFileAlreadyExists());
  EXPECT_EQ(withConfig.Location().CountCalls("AssertDirExists"), 0);

  // A folder that cannot be made fails the creation.
  MemoryBackend denied;
  Error e = lib::errors::New("permission denied");
  // The ninth folder is "data/01", after the seven top folders and "data/00". The refused request
  // is counted too, hence 9 below.
  denied.AddFault(Fault{.op = Op::MakeDir, .nth = 9, .err = e});
  EXPECT_EQ(denied.CreateFromAlreadyOpen(Context::Background()), e);
  EXPECT_EQ(denied.Location().CountCalls("AssertDirExists"), 9);
}

TEST(MemoryBackend, FaultsByOperationTypeAndCall) {
  MemoryBackend be;
  ASSERT_FALSE(SaveText(be, {SnapshotFile, "s1"}, "one"));
  ASSERT_FALSE(SaveText(be, {DataFile, kName}, "two"));
  Error boom = lib::errors::New("boom");
  // With nth 2 and times 2, the second and third loads of data files fail, and the first and
  // fourth pass.
  be.AddFault(Fault{.op = Op::LoadFull, .type = DataFile, .nth = 2, .times = 2, .err = boom});
  auto load = [&](const FileType& t, const std::string& n) { return be.LoadFull(Context::Background(), {t, n}); };
  EXPECT_TRUE(load(DataFile, kName));
  EXPECT_TRUE(load(SnapshotFile, "s1"));  // other types do not count
  EXPECT_EQ(load(DataFile, kName).error(), boom);
  EXPECT_EQ(load(DataFile, kName).error(), boom);
  EXPECT_TRUE(load(DataFile, kName));
  // Failed loads count like the others: four of data files and one of a snapshot.
  EXPECT_EQ(be.Calls(Op::LoadFull), 5);
  EXPECT_EQ(be.Calls(Op::LoadFull, DataFile), 4);

  be.ClearFaults();
  // With no type, nth or times given, the fault starts at the first save and does not wear off
  // after one hit.
  be.AddFault(Fault{.op = Op::Save, .err = boom});
  EXPECT_EQ(SaveText(be, {SnapshotFile, "s2"}, "x"), boom);
  EXPECT_EQ(SaveText(be, {SnapshotFile, "s3"}, "x"), boom);
  EXPECT_FALSE(be.Has("snapshots/s2"));

  // Damaged storage: the bytes change on the way out, not in the store.
  be.ClearFaults();
  be.AddFault(Fault{.op = Op::LoadFull, .mutate = [](std::vector<uint8_t>& b) { b[0] ^= 1; }});
  // The flipped lowest bit turns 'o' (0x6f) into 'n' (0x6e), while the stored byte below is still
  // 'o'.
  EXPECT_EQ((*load(SnapshotFile, "s1"))[0], 'o' ^ 1);
  EXPECT_EQ((*be.Get("snapshots/s1"))[0], 'o');
}

TEST(MemoryBackend, LatencyRunsOnTheContextsClock) {
  MemoryBackend be;
  ASSERT_FALSE(SaveText(be, {SnapshotFile, "s1"}, "one"));
  be.AddFault(Fault{.op = Op::Stat, .delay = std::chrono::seconds(30)});
  auto clock = std::make_shared<lib::clock::FakeClock>();
  auto ctx = lib::context::WithClock(Context::Background(), clock);
  // Starts as a failure, so the check after the join passes only if the thread has stored a real
  // result.
  Result<libquarn::storage::common::FileInfo> got = lib::Fail(Error());
  std::jthread t([&] { got = be.Stat(ctx, {SnapshotFile, "s1"}); });
  // Stat must have set its timer before the clock moves. If the clock were advanced first, the 30
  // seconds would begin afterwards and nothing would end them.
  clock->WaitForTimers(1);
  clock->Advance(std::chrono::seconds(30));
  // got is written by the other thread, so it may be read only after the join.
  t.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->Size, 3);

  // A cancelled context ends the wait with its error.
  auto [cctx, cancel] = lib::context::WithCancel(ctx);
  Result<libquarn::storage::common::FileInfo> cancelled = lib::Fail(Error());
  // The fault is still in force, so this Stat is held up as well, on the fake clock that cctx
  // takes over from ctx.
  std::jthread t2([&] { cancelled = be.Stat(cctx, {SnapshotFile, "s1"}); });
  clock->WaitForTimers(1);
  // The clock is not advanced this time, so only the cancellation can end the wait.
  cancel();
  t2.join();
  EXPECT_EQ(cancelled.error(), lib::context::Canceled());
}

}  // namespace
}  // namespace tests::support
