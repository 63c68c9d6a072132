#include "tests/support/grace_road.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "lib/encoding/base64/base64.h"
#include "tests/support/engine_output.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace tests::support {

PackStore FolderPackStore(const std::string& dataDir) {
  namespace fs = std::filesystem;
  const auto each = [dataDir](const std::function<void(const fs::path&)>& fn) {
    for (const auto& e : fs::recursive_directory_iterator(dataDir)) {
      if (e.is_regular_file()) fn(e.path());
    }
  };
  return {[each] {
            std::set<std::string> names;
            each([&](const fs::path& p) { names.insert(p.filename()); });
            return names;
          },
          [each](std::chrono::seconds at) {
            const auto then = fs::file_time_type::clock::now() + at;
            each([&](const fs::path& p) { fs::last_write_time(p, then); });
          }};
}

void ExpectYoungPacksToStayAndOldOnesToGo(const std::map<std::string, std::string>& env, const std::string& work,
                                          const PackStore& store) {
  namespace fs = std::filesystem;
  const std::string src = work + "/src";
  fs::create_directories(src);
  WriteFile(src + "/a.bin", RandomBytes(1 << 20, 31));
  std::string why;
  const std::string first = InitAndBackup(env, src, why);
  ASSERT_EQ(first.size(), 64u) << why;
  // A second backup holds data of its own, which deleting it leaves unused.
  WriteFile(src + "/b.bin", RandomBytes(1 << 20, 32));
  auto r = RunEngine({"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src)}, env);
  const std::string second = SnapshotID(r.out);
  ASSERT_EQ(second.size(), 64u) << r.out << r.err;
  fs::remove(src + "/b.bin");
  const std::set<std::string> packs = store.packs();

  r = RunEngine({"cleanup"}, env,
                R"({"ReallyDelete":true,"ErrorIfLocked":true,"DeleteSnapshots":[")" + second + R"("]})");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("unreferenced pack(s) written less than an hour ago"), std::string::npos) << r.out;
  EXPECT_EQ(store.packs(), packs);

  // The grace is one hour, on whichever side of this computer's clock the store's
  // clock lies: packs listed as written 59 minutes ago stay, and so do packs listed a
  // little ahead of this computer's clock.
  const std::string prune = R"({"ReallyDelete":true,"ErrorIfLocked":true})";
  for (auto at : {-std::chrono::minutes(59), std::chrono::minutes(10)}) {
    SCOPED_TRACE(at.count());
    store.listAs(at);
    r = RunEngine({"cleanup"}, env, prune);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("unreferenced pack(s) written less than an hour ago"), std::string::npos) << r.out;
    EXPECT_EQ(store.packs(), packs);
  }

  // A time further ahead than any clock may run is wrong somewhere: the packs stay,
  // and the cleanup says why.
  store.listAs(std::chrono::hours(3));
  r = RunEngine({"cleanup"}, env, prune);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("unreferenced pack(s) that the storage lists as written more than an hour from now"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(store.packs(), packs);

  // Past the hour, a prune removes what nothing uses.
  store.listAs(-std::chrono::minutes(61));
  r = RunEngine({"cleanup"}, env, prune);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.find("less than an hour ago"), std::string::npos) << r.out;
  const std::set<std::string> left = store.packs();
  EXPECT_LT(left.size(), packs.size());
  EXPECT_TRUE(std::includes(packs.begin(), packs.end(), left.begin(), left.end()));

  EXPECT_EQ(RestoreAndCompare(env, first, src, work + "/restored", "a.bin"), "");
  r = RunEngine({"deepverify"}, env);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.find("(skipping)"), std::string::npos) << r.out;
}

}  // namespace tests::support
