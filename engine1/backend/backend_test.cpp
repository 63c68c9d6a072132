// The adapter over a storage location: what reaches the location, and how its answers
// come back.
#include "engine1/backend/backend.h"

#include <gtest/gtest.h>

#include "tests/support/memory_location.h"

namespace engine1::backend {
namespace {

using tests::support::MemoryLocation;

TEST(StorageAdapter, MapsEveryCallToTheLayout) {
  auto loc = std::make_shared<MemoryLocation>();
  Backend be(loc);
  const auto ctx = Context::Background();
  const std::string name = "0f" + std::string(62, 'e');
  loc->Put("data/0f/" + name, "0123456789");
  loc->Put("snapshots/s1", "snap");

  std::vector<uint8_t> buf(4);
  EXPECT_EQ(*be.Load(ctx, {DataFile, name}, buf, 8), 2u);  // the short count, no error
  EXPECT_EQ(*be.Load(ctx, {DataFile, name}, buf, 20), 0u);
  backendReaderAt at(ctx, be, {DataFile, name});
  EXPECT_EQ(*at.ReadAt(buf, 2), 4u);
  EXPECT_EQ(std::string(buf.begin(), buf.end()), "2345");
  EXPECT_FALSE(be.Load(ctx, {DataFile, "ab" + name.substr(2)}, buf, 0));

  auto multi = be.LoadMulti(ctx, {{{DataFile, name}, 3, 7}, {{SnapshotFile, "s1"}, 2, 0}});
  ASSERT_TRUE(multi);
  EXPECT_EQ(std::string((*multi)[0].begin(), (*multi)[0].end()), "789");
  EXPECT_TRUE(*be.Test(ctx, {SnapshotFile, "s1"}));
  EXPECT_FALSE(*be.Test(ctx, {SnapshotFile, "s2"}));
  EXPECT_EQ(be.Stat(ctx, {DataFile, name})->Size, 10);
  ASSERT_FALSE(be.AssertValidPrePrefix(ctx, "some/prefix"));
  ASSERT_FALSE(be.DeleteEntireForPrePrefix(ctx, "snapshots"));
  EXPECT_FALSE(loc->Has("snapshots/s1"));
  EXPECT_EQ(loc->Calls(), (std::vector<std::string>{
                              "Load data/0f/" + name, "Load data/0f/" + name, "Load data/0f/" + name,
                              "Load data/ab/ab" + name.substr(2), "LoadMulti data/0f/" + name, "Load data/0f/" + name,
                              "Load snapshots/s1", "Test snapshots/s1", "Test snapshots/s2",
                              "Stat data/0f/" + name, "AssertDirExists some/prefix", "DeleteDirRecursive snapshots"}))
      << ::testing::PrintToString(loc->Calls());
  EXPECT_FALSE(be.MaybeEnableCaching());
}

TEST(StorageAdapter, CreateFromAlreadyOpen) {
  // A test of the config file that fails counts as absence.
  auto loc = std::make_shared<MemoryLocation>();
  loc->fail = [](std::string_view op, std::string_view) -> lib::Error {
    return op == "Test" ? lib::errors::New("offline") : lib::Error();
  };
  Backend be(loc);
  ASSERT_FALSE(be.CreateFromAlreadyOpen(Context::Background()));
  EXPECT_EQ(loc->CountCalls("AssertDirExists"), 7 + 256);

  // A folder the store refuses: the vault is not reported as created.
  auto denied = std::make_shared<MemoryLocation>();
  Error no = lib::errors::New("permission denied");
  denied->fail = [&](std::string_view op, std::string_view path) -> lib::Error {
    return op == "AssertDirExists" && path == "keys" ? no : lib::Error();
  };
  Backend be2(denied);
  EXPECT_EQ(be2.CreateFromAlreadyOpen(Context::Background()), no);
  EXPECT_EQ(denied->CountCalls("AssertDirExists"), 5);

  auto withConfig = std::make_shared<MemoryLocation>();
  withConfig->Put("config", "x");
  Backend be3(withConfig);
  EXPECT_EQ(be3.CreateFromAlreadyOpen(Context::Background()), ErrConfigFileAlreadyExists());
  EXPECT_EQ(withConfig->CountCalls("AssertDirExists"), 0);
}

}  // namespace
}  // namespace engine1::backend
