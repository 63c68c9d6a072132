/*
 * Tests how handles become storage paths, how listings are planned and their names shortened, and
 * how the folders of a new repository are made. The path and listing tests compare plain values.
 * The CreateLayout tests pass in lambdas in place of a storage: one answers whether the config
 * file exists, the other takes each request for a folder and notes or counts it. The number and
 * order of these requests show how far the work went before it ended.
 */
#include "engine1/backend/layout.h"

#include <gtest/gtest.h>
#include "libquarn/storage/common/common.h"

namespace engine1::backend {
namespace {

// A data name of one or two characters gets no sub-folder: "ab" gives "data/ab", not "data/ab/ab".
// Config ignores its name, even an empty one.
TEST(Layout, PathOfHandles) {
  const std::string id = "ab12cd" + std::string(58, '0');
  struct Case {
    Handle h;
    std::string want;
  } cases[] = {
      {{DataFile, id}, "data/ab/" + id},
      {{DataFile, "ab"}, "data/ab"},
      {{DataFile, "a"}, "data/a"},
      {{SnapshotFile, id}, "snapshots/" + id},
      {{IndexFile, id}, "index/" + id},
      {{LockFile, id}, "locks/" + id},
      {{KeyFile, id}, "keys/" + id},
      {{PackIndexFile, id}, "packindex/" + id},
      {{TmpFile, "upload-1"}, "tmp/upload-1"},
      {{ConfigFile, ""}, "config"},
      {{ConfigFile, id}, "config"},
  };
  for (const auto& c : cases) {
    auto p = PathOf(c.h);
    // ASSERT ends the test here on a refused handle, before the next line reads a path that is not
    // there.
    ASSERT_TRUE(p) << c.h.String() << ": " << p.error().Text();
    EXPECT_EQ(*p, c.want);
  }
}

// PathOf compares the cleaned path with the type's folder. "../config" under "snapshots" cleans to
// "config", and "a/../../keys/k" under "locks" to "keys/k": neither starts with its own folder.
// "." under "data" cleans to "data", the folder itself, which is refused because no file name is
// left.
TEST(Layout, RefusedHandles) {
  struct Case {
    Handle h;
    std::string err;
  } cases[] = {
      {{FileType(""), "x"}, "type is empty"},
      {{FileType("packs"), "x"}, "invalid Type \"packs\""},
      {{SnapshotFile, ""}, "invalid Name"},
      // Names that would lead out of their folder.
      {{SnapshotFile, "../config"}, "invalid Name"},
      {{LockFile, "a/../../keys/k"}, "invalid Name"},
      {{DataFile, "."}, "invalid Name"},
      {{TmpFile, ".."}, "invalid Name"},
  };
  for (const auto& c : cases) {
    auto p = PathOf(c.h);
    ASSERT_FALSE(p) << c.h.String() << " gave " << *p;
    EXPECT_EQ(p.error().Text(), c.err);
  }
}

TEST(Layout, Listing) {
  EXPECT_EQ(ListPlanFor(ConfigFile).dir, "");
  EXPECT_FALSE(ListPlanFor(ConfigFile).recursive);
  EXPECT_EQ(ListPlanFor(DataFile).dir, "data");
  EXPECT_TRUE(ListPlanFor(DataFile).recursive);
  EXPECT_EQ(ListPlanFor(SnapshotFile).dir, "snapshots");
  EXPECT_EQ(ListedName(DataFile, "00/x1"), "x1");
  EXPECT_EQ(ListedName(DataFile, "/ff/y2"), "y2");
  EXPECT_EQ(ListedName(KeyFile, "k"), "k");
  // A config name keeps its slash, while other types are cut after the last one.
  EXPECT_EQ(ListedName(ConfigFile, "sub/config"), "sub/config");
}

TEST(Layout, CreateLayout) {
  std::vector<std::string> made;
  auto record = [&](const Context&, std::string_view d) {
    made.emplace_back(d);
    return Error();
  };
  auto absent = [](const Context&, std::string_view) -> Result<bool> { return false; };
  ASSERT_FALSE(CreateLayout(Context::Background(), absent, record));
  ASSERT_EQ(made.size(), 7u + 256u);
  EXPECT_EQ(std::vector<std::string>(made.begin(), made.begin() + 7),
            (std::vector<std::string>{"data", "snapshots", "index", "locks", "keys", "packindex", "tmp"}));
  EXPECT_EQ(made[7], "data/00");
  // The seven top folders take indexes 0 to 6, so "data/00" is at 7 and "data/ab" at 7 + 171 =
  // 178.
  EXPECT_EQ(made[7 + 0xab], "data/ab");
  EXPECT_EQ(made.back(), "data/ff");

  // A config file: refused, nothing made.
  made.clear();
  std::string tested;
  auto present = [&](const Context&, std::string_view p) -> Result<bool> {
    tested = p;
    return true;
  };
  EXPECT_EQ(CreateLayout(Context::Background(), present, record), ErrConfigFileAlreadyExists());
  EXPECT_EQ(tested, "config");
  EXPECT_TRUE(made.empty());

  // A failed test is no answer: its error, nothing made.
  auto broken = [](const Context&, std::string_view) -> Result<bool> { return lib::Fail(lib::errors::New("offline")); };
  EXPECT_EQ(CreateLayout(Context::Background(), broken, record).Text(), "offline");
  // Still empty from the clear above, since the case before this one made no folder either.
  EXPECT_TRUE(made.empty());

  // The first folder that cannot be made ends the work with its error.
  made.clear();
  Error denied = lib::errors::New("permission denied");
  auto failing = [&](const Context&, std::string_view d) {
    // Noted before the answer is given, so the refused folder counts as well: 7 top folders,
    // "data/00" to "data/0f" (16) and "data/10" itself make 24.
    made.emplace_back(d);
    return d == "data/10" ? denied : Error();
  };
  EXPECT_EQ(CreateLayout(Context::Background(), absent, failing), denied);
  EXPECT_EQ(made.back(), "data/10");
  EXPECT_EQ(made.size(), 7u + 0x11u);

  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  cancel();
  made.clear();
  // The context is looked at first. With this test and this recorder, all 263 folders would
  // otherwise be made.
  EXPECT_EQ(CreateLayout(ctx, absent, record), lib::context::Canceled());
  EXPECT_TRUE(made.empty());
}

}  // namespace
}  // namespace engine1::backend

namespace {

// The server's own storage has no folders: every folder is refused as an invalid
// operation, and the layout is still made (only the config file will hold it).
TEST(Layout, AStoreWithoutFoldersIsLaidOut) {
  using engine1::backend::CreateLayout;
  int calls = 0;
  auto absent = [](const lib::context::Context&, std::string_view) -> lib::Result<bool> { return false; };
  auto noFolders = [&](const lib::context::Context&, std::string_view) {
    calls++;
    return libquarn::storage::common::ErrInvalidOperation();
  };
  EXPECT_FALSE(CreateLayout(lib::context::Context::Background(), absent, noFolders));
  // All 263 requests arrive, so a refusal of this kind does not end the loop as "permission
  // denied" does above.
  EXPECT_EQ(calls, 7 + 256);
}

}  // namespace
