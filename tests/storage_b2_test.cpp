// The B2 storage backend and its client against the in-process double of the B2 API.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>

#include "lib/quantumbuffer/quantumbuffer.h"
#include "lib/semaphore/semaphore.h"
#include "libquarn/storage/b2/b2.h"
#include "libquarn/storage/storage.h"
#include "tests/support/b2_double.h"
#include "tests/support/clock_driver.h"
#include "lib/encoding/base64/base64.h"
#include "tests/support/engine_output.h"
#include "tests/support/grace_road.h"
#include "tests/support/storage_buffer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

namespace b2 = libquarn::storage::b2;
using lib::context::Context;
using tests::support::B2Double;
using tests::support::Fault;
using tests::support::RandomBytes;

constexpr const char* kBucket = "my-bucket";

// Each test starts its own in-process double with one bucket, so files, tokens, faults and the
// request log never carry over from one test to another. Tests act through the backend and then
// compare what the double stored with the calls it logged, or plant a fault first and check how
// the client gets past it.
class B2 : public ::testing::Test {
 protected:
  void SetUp() override {
    srv_.AddBucket(kBucket);
    ASSERT_FALSE(srv_.Start());
  }

  // Waits of 1 to 4 ms keep tests with retries short. The test that measures the waits sets longer
  // ones and runs them on a fake clock.
  b2::OpenSettings Settings(std::string bucket = kBucket) const {
    b2::OpenSettings s;
    s.AccountID = B2Double::kAccountID;
    s.ApplicationKey = B2Double::kKey;
    s.Bucket = std::move(bucket);
    s.APIURL = srv_.APIURL();
    s.Client.FirstWait = std::chrono::milliseconds(1);
    s.Client.MaxWait = std::chrono::milliseconds(4);
    return s;
  }
  // A failed open is recorded without ending the test and gives null, so callers check the pointer
  // before they use it.
  std::shared_ptr<b2::b2Backend> Open(std::shared_ptr<lib::semaphore::Semaphore> sem = nullptr) {
    auto b = b2::Open(ctx_, Settings(), nullptr, std::move(sem), false);
    EXPECT_TRUE(b) << (b ? "" : b.error().Text());
    return b ? *b : nullptr;
  }
  lib::Error Save(b2::b2Backend& b, const std::string& path, const std::string& data) {
    auto qb = lib::quantumbuffer::FromString(data);
    return b.Save(ctx_, path, *qb, "tmp");
  }
  // The names come back sorted, so comparisons do not depend on the listing order. If the listing
  // fails, the failure is recorded and the names seen until then are returned.
  std::vector<std::string> List(b2::b2Backend& b, const std::string& dir, bool rec) {
    std::vector<std::string> out;
    lib::Error e = b.List(ctx_, dir, rec, [&](const std::string& n) {
      out.push_back(n);
      return lib::Error();
    });
    EXPECT_FALSE(e) << e.Text();
    std::sort(out.begin(), out.end());
    return out;
  }
  // The engine environment of a vault on the double, under "vaults/one" of the bucket.
  std::map<std::string, std::string> VaultEnv() const {
    const std::string repo = R"({"DestinationType":1008,"B2":{"AccountID":")" + std::string(B2Double::kAccountID) +
                             R"(","Key":")" + B2Double::kKey + R"(","Bucket":")" + kBucket +
                             R"(","Prefix":"/vaults/one"}})";
    auto env = tests::support::VaultEnv(repo);
    // The address of the double is passed in the environment, apart from the JSON location, and
    // has to be that of the running server.
    env["QUARN_B2_API_URL"] = srv_.APIURL();
    return env;
  }
  size_t Calls(const std::string& op) const { return srv_.Requests("b2api/v2/" + op).size(); }

  B2Double srv_;
  Context ctx_ = Context::Background();
};

TEST_F(B2, BucketNamesAreCheckedAndTrimmedBeforeAnyRequest) {
  // These buckets have to exist, or the valid names among the cases would pass the name check and
  // then fail as missing buckets.
  for (const char* ok : {"abcdef", "CapsBucket"}) srv_.AddBucket(ok);
  srv_.AddBucket(std::string(50, 'b'));
  // Lengths 5 and 51 lie just outside the accepted range, and 6 and 50 are its ends. The last case
  // is opened as my-bucket, since space and line break around a name are trimmed before it is
  // checked.
  struct Case {
    std::string bucket, error;  // error "" = opens
  } cases[] = {
      {"", "Invalid B2 configuration: bucket name is empty"},
      {"abcde", "Invalid B2 configuration: bucket name is too short"},
      {std::string(51, 'b'), "Invalid B2 configuration: bucket name is too long"},
      {"bad_name", "Invalid B2 configuration: bucket name contains invalid characters, allowed are: a-z, 0-9, dash (-)"},
      {"abcdef", ""},
      {std::string(50, 'b'), ""},
      {"CapsBucket", ""},
      {" my-bucket\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bucket);
    srv_.ClearLog();
    auto b = b2::Open(ctx_, Settings(c.bucket), nullptr, nullptr, false);
    if (c.error.empty()) {
      EXPECT_TRUE(b) << b.error().Text();
    } else {
      ASSERT_FALSE(b);
      EXPECT_EQ(b.error().Text(), c.error);
      // A bad name is refused before even the authorization is requested.
      EXPECT_TRUE(srv_.Requests().empty());
    }
  }
  // This name is well formed, so it passes the local check, and the error comes from looking the
  // bucket up.
  auto missing = b2::Open(ctx_, Settings("no-such-bucket"), nullptr, nullptr, false);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().Text().rfind("Bucket: ", 0), 0u) << missing.error().Text();

  auto s = Settings();
  s.ApplicationKey = "wrong";
  srv_.ClearLog();
  auto bad = b2::Open(ctx_, s, nullptr, nullptr, false);
  ASSERT_FALSE(bad);
  EXPECT_EQ(b2::APIStatus(bad.error()), 401);
  EXPECT_EQ(Calls("b2_authorize_account"), 1u);  // refused credentials are not retried
}

TEST_F(B2, ListingsSkipPlaceholdersFoldersHiddenAndUnfinishedFiles) {
  auto b = Open();
  ASSERT_TRUE(b);
  srv_.Put(kBucket, "data/aa", "1");
  srv_.Put(kBucket, "data/sub/bb", "22");
  // The five entries from here to the started file must all stay out of listings: a placeholder, a
  // name ending in a slash, a file whose newest version hides the older upload, and a large file
  // that was begun but never finished.
  srv_.Put(kBucket, "data/.bzEmpty", "");
  srv_.Put(kBucket, "data/folder/", "", "upload", "");
  srv_.Put(kBucket, "data/hidden", "x");
  srv_.Put(kBucket, "data/hidden", "", "hide", "");
  srv_.Put(kBucket, "data/started", "", "start");
  srv_.Put(kBucket, "data2/cc", "333");
  // A leading slash makes no difference: this folder and the one without it in the next call are
  // the same.
  EXPECT_EQ(List(*b, "/data", false), (std::vector<std::string>{"aa"}));
  EXPECT_EQ(List(*b, "data", true), (std::vector<std::string>{"aa", "sub/bb"}));
  // No file lies at the root itself, so the flat listing is empty, while the recursive one finds
  // data/aa, data/sub/bb and data2/cc.
  EXPECT_EQ(List(*b, "", false).size(), 0u);
  EXPECT_EQ(List(*b, "", true).size(), 3u);
  std::vector<std::string> prefixes;
  for (const auto& r : srv_.Requests("b2api/v2/b2_list_file_names")) prefixes.push_back(r.Target);
  auto size = b->StorageSize(ctx_, "data");
  ASSERT_TRUE(size);
  // The sum is 1 byte for aa and 2 for sub/bb. Counting the hidden upload would give 4, and
  // counting the neighbour data2 would give 6.
  EXPECT_EQ(*size, 3);

  auto t = b->Test(ctx_, "data/hidden");
  ASSERT_TRUE(t);
  EXPECT_FALSE(*t);
  t = b->Test(ctx_, "data/nothing");
  ASSERT_TRUE(t);
  EXPECT_FALSE(*t);
  t = b->Test(ctx_, "data/aa");
  ASSERT_TRUE(t);
  EXPECT_TRUE(*t);
  // Stat fails for a hidden file, whereas Test above answers the same name with a successful
  // false.
  EXPECT_FALSE(b->Stat(ctx_, "data/hidden"));
  auto st = b->Stat(ctx_, "data/sub/bb");
  ASSERT_TRUE(st);
  EXPECT_EQ(st->Size, 2);

  // A lasting server fault is a failure of Test, not an absent file.
  srv_.AddFault("b2api/v2/b2_list_file_names", [] {
    Fault f = Fault::WithStatus(500, R"({"status":500,"code":"internal_error","message":"down"})");
    // The fault is repeated often enough that the client's retries run into it too, and the error
    // reaches the caller.
    f.Times = 100;
    return f;
  }());
  t = b->Test(ctx_, "data/aa");
  // This checks the result itself, not the value in it: the call has failed and there is no answer
  // to read.
  ASSERT_FALSE(t);
  EXPECT_EQ(b2::APIStatus(t.error()), 500);
}

TEST_F(B2, OneListingRequestPerThousandFiles) {
  auto b = Open();
  ASSERT_TRUE(b);
  for (int i = 0; i < 2500; i++) srv_.Put(kBucket, "many/" + std::to_string(100000 + i), "");
  srv_.ClearLog();
  EXPECT_EQ(List(*b, "many", true).size(), 2500u);
  // 2500 files make pages of 1000, 1000 and 500; no further request follows the short last page.
  EXPECT_EQ(Calls("b2_list_file_names"), 3u);
}

TEST_F(B2, ShortReadsAndOffsets) {
  auto b = Open();
  ASSERT_TRUE(b);
  const std::string data = RandomBytes(140, 5);
  srv_.Put(kBucket, "p", data);
  std::vector<uint8_t> buf(100);
  auto r = b->Load(ctx_, "p", buf, 0);
  ASSERT_FALSE(r.err) << r.err.Text();
  EXPECT_EQ(std::string(buf.begin(), buf.end()), data.substr(0, 100));
  const int64_t before = b->GetDownloadedByteCount();
  // Only bytes 100 to 139 exist, so 40 of the 100 arrive. The call fails and reports 0 bytes read,
  // but the download counter still grows by the 40 received.
  r = b->Load(ctx_, "p", buf, 100);
  ASSERT_TRUE(r.err);
  EXPECT_EQ(r.err.Text(), "p: read 40 byte(s) expected 100");
  EXPECT_EQ(r.n, 0u);
  EXPECT_EQ(b->GetDownloadedByteCount() - before, 40);
  // An offset beyond the end is treated as a short read of 0 bytes, with the same form of message.
  r = b->Load(ctx_, "p", buf, 500);
  ASSERT_TRUE(r.err);
  EXPECT_EQ(r.err.Text(), "p: read 0 byte(s) expected 100");
  r = b->Load(ctx_, "p", buf, -1);
  ASSERT_TRUE(r.err);
  EXPECT_EQ(r.err.Text(), "offset is negative");
  // A negative length is refused; it does not mean "up to the end". LoadFull is the call for a
  // whole file.
  auto s = b->LoadStream(ctx_, "p", 0, -1);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().Text(), "invalid length -1");
  auto full = b->LoadFull(ctx_, "p");
  ASSERT_TRUE(full);
  EXPECT_EQ(std::string(full->begin(), full->end()), data);
  r = b->Load(ctx_, "missing", buf, 0);
  ASSERT_TRUE(r.err);
  EXPECT_TRUE(b2::IsNotFound(r.err)) << r.err.Text();
}

TEST_F(B2, SavesSmallFilesInOneUploadAndLargeFilesInParts) {
  // The client learns the part sizes when it authorizes, so they have to be set before Open. The
  // first value is the size at which data is cut.
  srv_.SetPartSizes(64 << 10, 16 << 10);
  auto b = Open();
  ASSERT_TRUE(b);
  const std::string small = RandomBytes(64 << 10, 1);  // exactly one part: one upload
  // Space, plus and percent have special meanings in URL encoding, so the name arrives unchanged
  // only if it is encoded and decoded exactly once.
  ASSERT_FALSE(Save(*b, "dir/name with space+plus%", small));
  EXPECT_EQ(srv_.Content(kBucket, "dir/name with space+plus%"), small);
  EXPECT_EQ(srv_.Requests("b2_upload_file").size(), 1u);
  EXPECT_EQ(Calls("b2_start_large_file"), 0u);

  const std::string large = RandomBytes(200 << 10, 2);  // 64 + 64 + 64 + 8 KiB
  ASSERT_FALSE(Save(*b, "big", large));
  EXPECT_EQ(srv_.Content(kBucket, "big"), large);
  EXPECT_EQ(srv_.Requests("b2_upload_part").size(), 4u);
  EXPECT_EQ(Calls("b2_finish_large_file"), 1u);
  EXPECT_EQ(srv_.UnfinishedLargeFiles(), 0u);
  // The counter equals the sizes of the two files, 64 KiB and 200 KiB, with each part counted once
  // and nothing added for the start and finish calls.
  EXPECT_EQ(b->GetUploadedByteCount(), static_cast<int64_t>(small.size() + large.size()));

  // A name uploaded twice has two versions; Remove takes both, so nothing comes back.
  ASSERT_FALSE(Save(*b, "big", "second"));
  EXPECT_EQ(srv_.Versions(kBucket, "big").size(), 2u);
  ASSERT_FALSE(b->Remove(ctx_, "big"));
  EXPECT_TRUE(srv_.Versions(kBucket, "big").empty());
  auto t = b->Test(ctx_, "big");
  ASSERT_TRUE(t);
  EXPECT_FALSE(*t);
  // With every version gone, removing the name again is an error and not a silent success.
  lib::Error e = b->Remove(ctx_, "big");
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text().rfind("Delete: ", 0), 0u) << e.Text();
}

// A buffer whose reads fail after a number of bytes.
class FailingBuffer final : public lib::quantumbuffer::QuantumBuffer {
 public:
  FailingBuffer(std::string data, size_t failAt) : data_(std::move(data)), failAt_(failAt) {}
  lib::Result<std::shared_ptr<lib::io::ReadSeekerAt>> GetBuffered() override {
    // Each reader starts at position 0 and refers back to this buffer, which therefore has to
    // outlive its readers.
    return std::shared_ptr<lib::io::ReadSeekerAt>(std::make_shared<Reader>(*this));
  }
  std::shared_ptr<lib::io::Reader> GetUnbuffered() override { return std::make_shared<Reader>(*this); }
  // The full length is reported as known, so the backend chooses between one upload and parts as
  // if all the data could be read, and meets the failure only while copying.
  lib::quantumbuffer::Length Len() const override { return {static_cast<int64_t>(data_.size()), true}; }

 private:
  class Reader final : public lib::io::ReadSeekerAt {
   public:
    explicit Reader(FailingBuffer& b) : b_(b) {}
    lib::Result<size_t> Read(std::span<uint8_t> p) override {
      if (pos_ >= b_.failAt_) return lib::Fail(lib::errors::New("disk read failed"));
      // A read stops at the fail point, so the bytes before it are delivered first. With failAt at
      // 1000, a large first read gives 1000 bytes and the next one fails.
      size_t n = std::min({p.size(), b_.failAt_ - pos_, b_.data_.size() - pos_});
      // This is reached with a fail point beyond the data once all bytes are read, or when the
      // caller passes an empty span.
      if (n == 0) return lib::Fail(lib::io::Eof());
      std::copy_n(b_.data_.data() + pos_, n, p.data());
      pos_ += n;
      return n;
    }
    lib::Result<size_t> ReadAt(std::span<uint8_t>, int64_t) override {
      return lib::Fail(lib::errors::New("not used"));
    }
    lib::Result<int64_t> Seek(int64_t off, lib::io::Whence w) override {
      // Seeking from the start is enough to rewind the reader; any other origin gives an error
      // with a text the test does not expect.
      if (w != lib::io::Whence::Start) return lib::Fail(lib::errors::New("not used"));
      pos_ = static_cast<size_t>(off);
      return off;
    }

   private:
    FailingBuffer& b_;
    size_t pos_ = 0;
  };
  std::string data_;
  size_t failAt_;
};

TEST_F(B2, AFailedCopyCommitsNothing) {
  srv_.SetPartSizes(64 << 10, 16 << 10);
  auto b = Open();
  ASSERT_TRUE(b);
  srv_.Put(kBucket, "keep", "old content");
  // The first point lies inside the first 64 KiB part, so nothing has been started on the server
  // yet. The second, at 150 KiB, comes after two full parts (128 KiB), so a large file is open by
  // then and has to be cancelled.
  for (size_t failAt : {size_t{1000}, size_t{150 << 10}}) {
    SCOPED_TRACE(failAt);
    FailingBuffer buf(RandomBytes(200 << 10, 3), failAt);
    lib::Error e = b->Save(ctx_, "keep", buf, "tmp");
    ASSERT_TRUE(e);
    EXPECT_EQ(e.Text(), "Copy: disk read failed");
    EXPECT_EQ(srv_.Content(kBucket, "keep"), "old content");
    EXPECT_EQ(srv_.Requests("b2_upload_file").size(), 0u);
    EXPECT_EQ(srv_.UnfinishedLargeFiles(), 0u);
  }
  EXPECT_EQ(Calls("b2_cancel_large_file"), 1u);  // only the second had started parts
}

TEST_F(B2, ExpiredTokensAreRenewedAndBusyRepliesRetriedWithGrowingWaits) {
  auto b = Open();
  ASSERT_TRUE(b);
  srv_.Put(kBucket, "f", "abc");
  EXPECT_EQ(srv_.Authorizations(), 1);
  // The next call is refused for its old token; the client authorizes again and repeats it, and
  // the caller sees only success. The save below checks the same for uploads.
  srv_.ExpireToken();
  auto st = b->Stat(ctx_, "f");
  ASSERT_TRUE(st) << st.error().Text();
  EXPECT_EQ(srv_.Authorizations(), 2);
  srv_.ExpireToken();
  ASSERT_FALSE(Save(*b, "g", "uploaded under a renewed token"));
  EXPECT_EQ(srv_.Content(kBucket, "g"), "uploaded under a renewed token");
  EXPECT_EQ(srv_.Authorizations(), 3);

  // A failed upload is sent again in full, to a fresh upload address.
  srv_.SetPartSizes(64 << 10, 16 << 10);
  // The backend opened earlier still has the old part sizes, so a second one is opened to pick up
  // the new ones.
  auto parts = b2::Open(ctx_, Settings(), nullptr, nullptr, false);
  ASSERT_TRUE(parts);
  srv_.ClearLog();
  srv_.AddFault("b2_upload_file", Fault::WithStatus(503, R"({"status":503,"code":"service_unavailable"})"));
  srv_.AddFault("b2_upload_part", Fault::Dropped());
  // At 64 KiB a part, the 150 KiB file has parts of 64, 64 and 22 KiB.
  const std::string small = RandomBytes(1000, 8), large = RandomBytes(150 << 10, 9);
  ASSERT_FALSE(Save(**parts, "small", small));
  ASSERT_FALSE(Save(**parts, "large", large));
  EXPECT_EQ(srv_.Content(kBucket, "small"), small);
  EXPECT_EQ(srv_.Content(kBucket, "large"), large);
  EXPECT_EQ(srv_.Requests("b2_upload_file").size(), 2u);
  EXPECT_EQ(srv_.Requests("b2_upload_part").size(), 4u);  // 3 parts + 1 again
  // The small file needs one address for the refused attempt and another for the repeat. Addresses
  // for parts come from a different call and are not in this count.
  EXPECT_EQ(Calls("b2_get_upload_url"), 2u);

  // 429 and 503 are retried after 1 s and then 2 s on the context's clock.
  auto s = Settings();
  s.Client.FirstWait = std::chrono::seconds(1);
  s.Client.MaxWait = std::chrono::seconds(32);
  auto slow = b2::Open(ctx_, s, nullptr, nullptr, false);
  ASSERT_TRUE(slow);
  auto clock = std::make_shared<lib::clock::FakeClock>();
  Context fake = lib::context::WithClock(ctx_, clock);
  // The two faults are used up in the order they are added: the first request meets the 429, the
  // second the 503, and the third is answered normally.
  srv_.AddFault("b2api/v2/b2_list_file_names", Fault::WithStatus(429, R"({"status":429,"code":"too_many_requests"})"));
  srv_.AddFault("b2api/v2/b2_list_file_names", Fault::WithStatus(503, R"({"status":503,"code":"service_unavailable"})"));
  srv_.ClearLog();
  const auto start = clock->Monotonic();
  // The result needs a value before the lambda assigns it; an error here makes the check below
  // fail if the call never ran.
  lib::Result<libquarn::storage::common::FileInfo> got = lib::Fail(lib::errors::New("not run"));
  // Stat waits between its attempts on the fake clock, which does not move by itself, so it has to
  // be driven forward while the call runs.
  tests::support::DriveUntilDone(*clock, {[&] { got = (*slow)->Stat(fake, "f"); }});
  ASSERT_TRUE(got) << got.error().Text();
  EXPECT_EQ(got->Size, 3);
  EXPECT_EQ(Calls("b2_list_file_names"), 3u);
  // The waits double, 1 s + 2 s = 3 s, and the exact match shows that nothing random is added to
  // them.
  EXPECT_EQ(clock->Monotonic() - start, std::chrono::seconds(3));

  // A refusal is not retried.
  srv_.AddFault("b2api/v2/b2_list_file_names", Fault::WithStatus(400, R"({"status":400,"code":"bad_request"})"));
  srv_.ClearLog();
  EXPECT_FALSE(b->Stat(ctx_, "f"));
  EXPECT_EQ(Calls("b2_list_file_names"), 1u);
}

TEST_F(B2, WalksHoldTheirTokenPerPageAndStopWhenCancelled) {
  // There is a single token, so the recursive deletion can finish only if its removals never wait
  // for a token that the walk itself still holds.
  auto b = Open(lib::semaphore::Must(1));
  ASSERT_TRUE(b);
  for (int i = 0; i < 5; i++) srv_.Put(kBucket, "d/" + std::to_string(i), "x");
  // The deletion removes from inside the walk under the one token.
  ASSERT_FALSE(b->DeleteDirRecursive(ctx_, "d"));
  EXPECT_TRUE(List(*b, "d", true).empty());

  for (int i = 0; i < 5; i++) srv_.Put(kBucket, "e/" + std::to_string(i), "x");
  auto [cctx, cancel] = lib::context::WithCancel(ctx_);
  int seen = 0;
  lib::Error e = b->List(cctx, "e", true, [&](const std::string&) {
    // The cancel comes inside the second callback. All five names fit on one page, so stopping at
    // two shows that the context is checked between names and not only between pages.
    if (++seen == 2) cancel();
    return lib::Error();
  });
  EXPECT_EQ(e, lib::context::Canceled());
  EXPECT_EQ(seen, 2);
}

TEST_F(B2, TheFactoryOpensB2VaultsUnderTheirPrefix) {
  ::setenv("QUARN_B2_API_URL", srv_.APIURL().c_str(), 1);
  libquarn::DestinationLocation loc;
  loc.DestinationType = libquarn::DestinationTypeB2;
  loc.B2.AccountID = B2Double::kAccountID;
  loc.B2.Key = B2Double::kKey;
  loc.B2.Bucket = kBucket;
  loc.B2.Prefix = "/machine/one";
  // The variable is set only around this call and is removed before the ASSERT, so a failed open
  // cannot leave it behind for later tests.
  auto l = libquarn::storage::Open(ctx_, loc);
  ::unsetenv("QUARN_B2_API_URL");
  ASSERT_TRUE(l) << l.error().Text();
  auto qb = lib::quantumbuffer::FromString("cfg");
  ASSERT_FALSE((*l)->Save(ctx_, "config", *qb, "tmp"));
  // The prefix was given with a leading slash, but the stored name has none.
  EXPECT_EQ(srv_.Content(kBucket, "machine/one/config"), "cfg");
}

TEST_F(B2, TorvikBacksUpAndRestoresAVaultOnB2) {
  namespace fs = std::filesystem;
  // Small parts, so that the larger packs go up as large files.
  srv_.SetPartSizes(256 << 10, 64 << 10);
  tests::support::TempDir dir("b2-vault");
  const std::string src = dir / "src";
  fs::create_directories(src + "/sub");
  tests::support::WriteFile(src + "/a.bin", RandomBytes(3 << 20, 21));
  tests::support::WriteFile(src + "/sub/b.txt", "hello\n");
  auto env = VaultEnv();
  std::string why;
  const std::string snap = tests::support::InitAndBackup(env, src, why);
  ASSERT_EQ(snap.size(), 64u) << why;
  EXPECT_EQ(tests::support::RestoreAndCompare(env, snap, src, dir / "restored", "a.bin"), "");
  bool found = false;
  // The flag tells a missing file from an empty one, which the returned content alone could not.
  srv_.Content(kBucket, "vaults/one/config", &found);
  EXPECT_TRUE(found);
  // At least one pack was larger than the 256 KiB part size set above; otherwise this run would
  // not have covered uploads in parts.
  EXPECT_GT(srv_.Requests("b2api/v2/b2_finish_large_file").size(), 0u);
  EXPECT_EQ(srv_.UnfinishedLargeFiles(), 0u);
}

// Each listed file carries the time the store stamped its upload with, in seconds.
TEST_F(B2, ListingsGiveEachFileItsUploadTime) {
  auto b = Open();
  ASSERT_TRUE(b);
  tests::support::ExpectListedWithTheTimeOfItsSave(*b, ctx_, "data", [&] { return Save(*b, "data/aa", "1"); });
}

// A cleanup's grace for young packs holds on B2 (tests/support/grace_road.h).
TEST_F(B2, CleanupKeepsPacksYoungerThanAnHourAndRemovesOlderOnes) {
  tests::support::TempDir dir("b2-grace");
  // This has to match the prefix that VaultEnv puts into the location, or no pack would be found
  // or aged.
  const std::string data = "vaults/one/data/";
  std::chrono::seconds listed{0};  // from the time of their upload
  tests::support::ExpectYoungPacksToStayAndOldOnesToGo(
      VaultEnv(), dir.Path(),
      {[&] { return srv_.Names(kBucket, data); },
       [&](std::chrono::seconds at) {
         // Age shifts the stored times relative to where they are now, so only the difference is
         // passed and listed remembers the last position. From 0, an at of -3600 s passes 3600 s;
         // a following at of -3500 s passes -100 s.
         srv_.Age(kBucket, data, listed - at);
         listed = at;
       }});
}

}  // namespace
