/*
 * Checks the path mapping on its own first, with a table of spellings, and then through a layer
 * over an in-memory location that records its calls. The last test places a file beside the prefix
 * and checks that reads, sizes and deletions leave it out.
 */
#include "libquarn/storage/inside/inside.h"

#include <gtest/gtest.h>

#include "lib/quantumbuffer/quantumbuffer.h"
#include "tests/support/memory_location.h"
#include "tests/support/must.h"

namespace libquarn::storage::inside {
namespace {

using tests::support::Must;

// Covers relative and absolute prefixes, empty paths, doubled slashes and ".." beyond the root.
// "a/../../.." climbs further than it descends and must end at the prefix itself.
TEST(PrefixTest, FullpathNeverLeavesThePrefix) {
  struct Case {
    const char *prefix, *path, *want;
  } cases[] = {
      {"vaults/a", "", "vaults/a"},
      {"vaults/a", ".", "vaults/a"},
      {"vaults/a", "data/00/x", "vaults/a/data/00/x"},
      {"vaults/a", "../../other", "vaults/a/other"},
      {"vaults/a", "/abs//x/./y/", "vaults/a/abs/x/y"},
      {"vaults/a", "a/../../..", "vaults/a"},
      {"backup-data", "config", "backup-data/config"},
      {"/home/u", "keys/k1", "/home/u/keys/k1"},
      {"/home/u", "..", "/home/u"},
  };
  for (const auto& c : cases) {
    // No target is needed, because Enforcer and Fullpath use nothing but the prefix.
    InsideBackend b(nullptr, c.prefix);
    EXPECT_EQ(b.Enforcer().Fullpath(c.path), c.want) << c.prefix << " " << c.path;
  }
  EXPECT_EQ(InsideBackend(nullptr, "x//y/./z/").Enforcer().Prefix, "x/y/z");
}

TEST(PrefixTest, EmptyPrefixIsTheTargetItself) {
  auto target = std::make_shared<tests::support::MemoryLocation>();
  // Compares pointers: the very same object must come back, not a layer that merely behaves alike.
  EXPECT_EQ(Open(lib::context::Context::Background(), target, ""), target);
}

TEST(PrefixTest, OperationsMapEveryPath) {
  auto ctx = lib::context::Context::Background();
  auto target = std::make_shared<tests::support::MemoryLocation>();
  auto loc = Open(ctx, target, "P");
  target->Put("P/snapshots/s1", "abc");
  target->Put("P/snapshots/sub/s2", "de");
  target->Put("other/x", "no");

  std::vector<std::string> names;
  ASSERT_FALSE(loc->List(ctx, "snapshots", true, [&](const std::string& n) {
    names.push_back(n);
    return lib::Error();
  }));
  // Names are the target's, not shortened or lengthened.
  EXPECT_EQ(names, (std::vector<std::string>{"s1", "sub/s2"}));
  // "abc" and "de" make 3 + 2 = 5 bytes; the 2 bytes of other/x would show up as 7.
  EXPECT_EQ(*loc->StorageSize(ctx, ""), 5);
  EXPECT_TRUE(*loc->Test(ctx, "snapshots/s1"));
  // The path maps to P/other/x, which does not exist, although other/x does.
  EXPECT_FALSE(*loc->Test(ctx, "../other/x"));
  EXPECT_EQ(loc->Stat(ctx, "snapshots/s1")->Size, 3);
  // The numbers are length, then offset: 2 bytes from offset 1 of "abc" are "bc".
  auto multi = loc->LoadMulti(ctx, {{"snapshots/s1", 2, 1}, {"snapshots/sub/s2", 1, 0}});
  ASSERT_TRUE(multi);
  EXPECT_EQ(std::string((*multi)[0].begin(), (*multi)[0].end()), "bc");
  // Asks for 5 bytes where only 2 remain after offset 1; the stream ends with the file.
  auto stream = loc->LoadStream(ctx, "/snapshots/s1", 1, 5);
  ASSERT_TRUE(stream);
  EXPECT_EQ(Must(lib::io::ReadAllString(**stream)), "bc");
  std::vector<uint8_t> buf(2);
  EXPECT_EQ(loc->Load(ctx, "snapshots/sub/s2", buf, 0).n, 2u);

  // Drops the calls recorded so far, so that the list compared below holds just the four
  // operations that follow.
  target->ClearCalls();
  EXPECT_FALSE(loc->AssertDirExists(ctx, "keys"));
  EXPECT_FALSE(loc->Remove(ctx, "snapshots/s1"));
  EXPECT_FALSE(loc->DeleteDirRecursive(ctx, "snapshots/../snapshots"));
  auto qb = lib::quantumbuffer::FromString("key");
  EXPECT_FALSE(loc->Save(ctx, "keys/k1", *qb, "tmp"));
  EXPECT_EQ(target->Calls(), (std::vector<std::string>{"AssertDirExists P/keys", "Remove P/snapshots/s1",
                                                       "DeleteDirRecursive P/snapshots", "Save P/keys/k1 P/tmp"}));
  EXPECT_EQ(target->Get("P/keys/k1"), "key");
  EXPECT_TRUE(target->Has("other/x"));
}

}  // namespace
}  // namespace libquarn::storage::inside
