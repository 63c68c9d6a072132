#include "libquarn/storage/common/common.h"

#include <gtest/gtest.h>

#include <map>

namespace libquarn::storage::common {
namespace {

// Files in a map; Load can be told to give fewer bytes than asked without an error,
// or the short-read error of a local-style backend.
class MapLocation : public StorageLocation {
 public:
  std::map<std::string, std::string> files;
  int loads = 0;
  int removes = 0;
  int failRemoveAt = 0;       // the n-th Remove fails
  size_t shortBy = 0;         // Load gives this many bytes fewer, without error
  bool shrinkAfterStat = false;

  Error AssertDirExists(const Context&, std::string_view) override { return {}; }
  Error Close() override { return {}; }
  Error DeleteDirRecursive(const Context& ctx, std::string_view dir) override {
    return DeleteAllDataFallback(ctx, *this, dir);
  }
  std::shared_ptr<lib::freespace::Information> FreeSpace() override { return nullptr; }
  int64_t GetDownloadedByteCount() override { return 0; }
  int64_t GetUploadedByteCount() override { return 0; }
  Error List(const Context& ctx, std::string_view dir, bool recursive, const ListFunc& fn) override {
    return StatList(ctx, dir, recursive, [&](const StatListInfo& i) { return fn(i.Name); });
  }
  LoadResult Load(const Context&, std::string_view path, std::span<uint8_t> buf, int64_t off) override {
    loads++;
    auto it = files.find(std::string(path));
    if (it == files.end()) return {0, lib::errors::New("no such file")};
    std::string data = it->second;
    if (shrinkAfterStat && !data.empty()) data.pop_back();
    size_t n = 0;
    while (n < buf.size() && off + static_cast<int64_t>(n) < static_cast<int64_t>(data.size())) {
      buf[n] = static_cast<uint8_t>(data[static_cast<size_t>(off) + n]);
      n++;
    }
    if (shortBy && n >= shortBy) return {n - shortBy, {}};
    if (n < buf.size()) return {n, lib::io::ErrUnexpectedEof()};
    return {n, {}};
  }
  Result<std::vector<uint8_t>> LoadFull(const Context& ctx, std::string_view path) override {
    return LoadFullFallback(ctx, *this, path);
  }
  Result<std::vector<std::vector<uint8_t>>> LoadMulti(const Context& ctx,
                                                      const std::vector<LoadMultiParams>& reqs) override {
    return LoadMultiFallback(ctx, *this, reqs);
  }
  Result<std::unique_ptr<lib::io::ReadCloser>> LoadStream(const Context& ctx, std::string_view path, int64_t off,
                                                          int64_t length) override {
    return DefaultLoadStreamImplementation(ctx, *this, path, off, length);
  }
  Error Remove(const Context&, std::string_view path) override {
    if (++removes == failRemoveAt) return lib::errors::New("remove failed");
    files.erase(std::string(path));
    return {};
  }
  Error Save(const Context&, std::string_view, lib::quantumbuffer::QuantumBuffer&, std::string_view) override {
    return lib::errors::New("not supported");
  }
  Result<FileInfo> Stat(const Context&, std::string_view path) override {
    auto it = files.find(std::string(path));
    if (it == files.end()) return Fail(lib::errors::New("no such file"));
    return FileInfo{static_cast<int64_t>(it->second.size())};
  }
  Error StatList(const Context&, std::string_view dir, bool, const StatListFunc& fn) override {
    std::string pfx = std::string(dir) + "/";
    auto snapshot = files;  // callbacks may remove files
    for (const auto& [k, v] : snapshot) {
      if (k.compare(0, pfx.size(), pfx) != 0) continue;
      if (Error e = fn({k.substr(pfx.size()), static_cast<int64_t>(v.size())})) return e;
    }
    return {};
  }
  Result<int64_t> StorageSize(const Context& ctx, std::string_view dir) override {
    return RecursiveStorageSize(ctx, *this, dir);
  }
  Result<bool> Test(const Context&, std::string_view path) override { return files.count(std::string(path)) > 0; }
};

std::string Text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

class FallbackTest : public ::testing::Test {
 protected:
  Context ctx = Context::Background();
  MapLocation loc;
};

TEST_F(FallbackTest, LoadFull) {
  loc.files["a/x"] = "hello";
  auto b = loc.LoadFull(ctx, "a/x");
  ASSERT_TRUE(b);
  EXPECT_EQ(Text(*b), "hello");

  auto missing = loc.LoadFull(ctx, "a/none");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().Text(), "Stat: no such file");
  EXPECT_EQ(loc.loads, 1);  // no Load for a file that Stat cannot find

  loc.shrinkAfterStat = true;
  auto shrunk = loc.LoadFull(ctx, "a/x");
  ASSERT_TRUE(shrunk) << shrunk.error().Text();
  EXPECT_EQ(Text(*shrunk), "hell");
}

TEST_F(FallbackTest, LoadMulti) {
  loc.files["p"] = "0123456789";
  auto r = loc.LoadMulti(ctx, {{"p", 3, 2}, {"p", 0, 9}, {"p", 1, 0}});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 3u);
  EXPECT_EQ(Text((*r)[0]), "234");
  EXPECT_EQ(Text((*r)[1]), "");
  EXPECT_EQ(Text((*r)[2]), "0");
  EXPECT_TRUE(loc.LoadMulti(ctx, {})->empty());

  loc.shortBy = 1;
  auto bad = loc.LoadMulti(ctx, {{"p", 4, 0}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Text(), "Incomplete read (3/4) for p");
  loc.shortBy = 0;
  auto eof = loc.LoadMulti(ctx, {{"p", 4, 8}});
  ASSERT_FALSE(eof);
  EXPECT_TRUE(lib::errors::Is(eof.error(), lib::io::ErrUnexpectedEof()));
}

TEST_F(FallbackTest, DeleteAllData) {
  EXPECT_FALSE(loc.DeleteDirRecursive(ctx, "empty"));
  EXPECT_EQ(loc.removes, 0);
  loc.files = {{"d/1", "a"}, {"d/2", "b"}, {"d/3", "c"}, {"d/4", "d"}, {"e/1", "x"}};
  loc.failRemoveAt = 3;
  Error e = loc.DeleteDirRecursive(ctx, "d");
  EXPECT_EQ(e.Text(), "remove failed");
  EXPECT_EQ(loc.files.count("d/1") + loc.files.count("d/2"), 0u);
  EXPECT_EQ(loc.files.count("d/3") + loc.files.count("d/4") + loc.files.count("e/1"), 3u);
}

TEST_F(FallbackTest, StorageSizeAndListingErrors) {
  loc.files = {{"v/a", "x"}, {"v/s/b", "yy"}, {"v/s/t/c", "zzz"}, {"w/d", "qqqq"}};
  EXPECT_EQ(*loc.StorageSize(ctx, "v"), 6);
  Error stop = lib::errors::New("stop");
  int seen = 0;
  Error e = loc.List(ctx, "v", true, [&](const std::string&) { return ++seen == 2 ? stop : Error(); });
  EXPECT_EQ(e, stop);
  EXPECT_EQ(seen, 2);
}

TEST_F(FallbackTest, LoadStream) {
  loc.files["f"] = "abcdef";
  auto s = loc.LoadStream(ctx, "f", 2, 3);
  ASSERT_TRUE(s);
  EXPECT_EQ(*lib::io::ReadAllString(**s), "cde");
  EXPECT_FALSE((*s)->Close());
  auto empty = loc.LoadStream(ctx, "f", 0, 0);
  ASSERT_TRUE(empty);
  EXPECT_EQ(*lib::io::ReadAllString(**empty), "");
  auto past = loc.LoadStream(ctx, "f", 4, 5);
  ASSERT_FALSE(past);
  EXPECT_TRUE(lib::errors::Is(past.error(), lib::io::ErrUnexpectedEof()));
}

}  // namespace
}  // namespace libquarn::storage::common
