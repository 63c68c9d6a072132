// "torvik engine" against a Storage Vault in the backup server's own storage (type
// 1003), served by the test storage server: create, back up, restore, compare.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>

#include "lib/encoding/base64/base64.h"
#include "tests/support/engine_output.h"
#include "tests/support/storage_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

namespace fs = std::filesystem;
using tests::support::RunEngine;
using tests::support::StorageServer;
using tests::support::TorvikRun;

// The temporary stream closes at the end of the statement, so the data is on file before the
// function returns. The parent folder must exist, since ofstream creates none.
void WriteFile(const fs::path& p, const std::string& data) { std::ofstream(p, std::ios::binary) << data; }

// The C++ standard fixes the mt19937 sequence, so the same size and seed give the same bytes on
// every run. Each byte is the low 8 bits of one generator output.
std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen());
  return s;
}

using tests::support::SnapshotID;

TEST(QuarnVault, InitBackupAndRestoreThroughTheServerStorageAPI) {
  tests::support::TempDir dir;
  const std::string root = dir.Path();
  fs::create_directories(root + "/store");
  fs::create_directories(root + "/src/sub/deeper");
  WriteFile(root + "/src/a.bin", RandomBytes(700000, 1));
  WriteFile(root + "/src/sub/b.bin", RandomBytes(300000, 2));
  WriteFile(root + "/src/sub/deeper/c.txt", "hello\n");
  // An empty file has no content to store, so only its tree entry can bring it back; the diff
  // below fails if it is missing.
  WriteFile(root + "/src/empty", "");

  // The bucket name and key here must match those in the repository JSON and in the header checks
  // at the end.
  StorageServer srv(StorageServer::Settings{root + "/store", "bucket-1", "secret-key-1", {}});
  ASSERT_FALSE(srv.Start());
  const std::string repo = R"({"DestinationType":1003,"QuarnServer":")" + srv.URL() +
                           R"(","QuarnBucket":"bucket-1","QuarnBucketKey":"secret-key-1"})";
  // All three engine runs share this environment, so the backup and the restore open the vault
  // that init made.
  std::map<std::string, std::string> env = {
      {"QUARN_DEVICE_ID", "device-1"}, {"QUARN_ENGINE1_PASSWORD", "vault key"}, {"QUARN_ENGINE1_REPOSITORY", repo}};

  TorvikRun r = RunEngine({"init"}, env);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(root + "/store/bucket-1/config"));
  EXPECT_NE(r.err.find("unencrypted"), std::string::npos) << "an http:// address is warned about\n" << r.err;

  r = RunEngine({"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(root + "/src")}, env);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  const std::string snap = SnapshotID(r.out);
  // Stops here when no full ID was printed, as the restore needs it as its argument.
  ASSERT_EQ(snap.size(), 64u) << r.out;

  r = RunEngine({"restore", "-RestoreDestPath", root + "/restored", "--", snap}, env);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  // The restore puts the source under its own folder name, hence "/restored/src". diff -r exits 0
  // only if contents match and neither side has an extra file.
  std::string cmd = "diff -r '" + root + "/src' '" + root + "/restored/src'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;

  // Taken after the last run, so the log covers init, backup and restore together.
  auto log = srv.Requests();
  ASSERT_GT(log.size(), 20u);
  std::set<std::string> endpoints;
  for (const auto& l : log) {
    endpoints.insert(l.Endpoint);
    EXPECT_EQ(l.Method, "POST");
    EXPECT_EQ(l.Header("User-Agent"), "QuarnBackup/20.2.0") << l.Endpoint;
    EXPECT_EQ(l.Header("X-Quarn-Bucket"), "bucket-1") << l.Endpoint;
    EXPECT_EQ(l.Header("X-Quarn-BucketKey"), "secret-key-1") << l.Endpoint;
    EXPECT_EQ(l.Status, 200) << l.Endpoint << " " << l.Header("X-Quarn-Path");
    const std::string& e = l.Endpoint;
    if (e == "api/v1/bucket/get") {
      // All three headers are required, so a read from the start must still send its offset as
      // text.
      EXPECT_NE(l.Header("X-Quarn-Path"), "");
      EXPECT_NE(l.Header("X-Quarn-Offset"), "");
      EXPECT_NE(l.Header("X-Quarn-Length"), "");
    } else if (e == "api/v1/bucket/list" || e == "api/v1/bucket/statlist") {
      const std::string rec = l.Header("X-Quarn-Recurse");
      EXPECT_TRUE(rec == "0" || rec == "1") << rec;
    } else if (e == "api/v1/bucket/put" || e == "api/v1/bucket/stat" || e == "api/v1/bucket/test" ||
               e == "api/v1/bucket/delete") {
      EXPECT_NE(l.Header("X-Quarn-Path"), "") << e;
      EXPECT_EQ(l.Header("X-Quarn-Offset"), "") << e;
    } else if (e == "api/v1/bucket/checkauth" || e == "api/v1/bucket/multiget" || e == "api/v1/bucket/totalsize") {
      EXPECT_EQ(l.Header("X-Quarn-Path"), "") << e;
    }
  }
  // The loop above checks only requests that were made; this proves that these endpoints were used
  // at all.
  for (const char* e : {"api/v1/bucket/checkauth", "api/v1/bucket/put", "api/v1/bucket/test"})
    EXPECT_TRUE(endpoints.contains(e)) << e;
  // Either way of reading will do.
  EXPECT_TRUE(endpoints.contains("api/v1/bucket/get") || endpoints.contains("api/v1/bucket/multiget"));
  // The key never reaches the output.
  EXPECT_EQ(r.out.find("secret-key-1"), std::string::npos);
  EXPECT_EQ(r.err.find("secret-key-1"), std::string::npos);
}

}  // namespace
