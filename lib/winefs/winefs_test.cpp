/*
 * Tests the encrypted-file streams at three levels: the raw open and its callbacks, the reader and
 * writer built on them, and the pipe between task and caller. FakeApi replaces the system calls
 * where a test must control the number of pieces, the import's result or its timing; the other
 * tests run against the platform's default API on real temporary files. The fake's plain fields
 * are filled on the background task, so tests read them only after Close has joined it.
 */
#include "lib/winefs/winefs.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <atomic>
#include <random>

#include "lib/fs/fs.h"
#include "lib/fs/testutil_test.h"
#include "lib/winefs/marker.h"
#include "lib/winefs/pipe.h"
#include "lib/winerror/winerror.h"

namespace lib::winefs {
namespace {

using fs::testing::TempFolder;
using fs::testing::WriteFile;

// The seed is fixed, so each run gets the same bytes and a failure can be repeated.
std::string RandomBytes(size_t n) {
  std::mt19937 g(7);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(g());
  return s;
}

// Exports `pieces` pieces of 10 bytes and records what the callback answered.
class FakeApi : public raw::EfsApi {
 public:
  int pieces = 3;
  bool importCallsBack = true;
  uint32_t importResult = 0;
  std::atomic<int> opens{0};
  std::vector<uint32_t> exportCodes;
  std::string imported;
  std::atomic<bool> exportRunning{false};
  // Set when the handle is closed during an export, which would mean that Close did not wait for
  // the task.
  std::atomic<bool> closedWhileRunning{false};

  bool WantsBackslashes() const override { return true; }
  uint32_t OpenEncryptedFileRawW(std::span<const uint8_t> p, raw::EfsFlag, void** ctx) override {
    ++opens;
    path16.assign(p.begin(), p.end());
    *ctx = this;
    return 0;
  }
  uint32_t ReadEncryptedFileRaw(raw::ExportCallback cb, void* key, void*) override {
    exportRunning = true;
    uint8_t piece[10];
    for (int i = 0; i < pieces; ++i) {
      // Piece 0 is ten times 'a', piece 1 ten times 'b', and so on, starting again at 'a' after 26
      // pieces, so lost or swapped pieces show in the text.
      std::fill(std::begin(piece), std::end(piece), static_cast<uint8_t>('a' + i % 26));
      uint32_t rc = cb(piece, key, sizeof piece);
      // Recorded before the check, so the code that stopped the export is the last entry.
      exportCodes.push_back(rc);
      if (rc != 0) {
        exportRunning = false;
        return rc;
      }
    }
    exportRunning = false;
    return 0;
  }
  uint32_t WriteEncryptedFileRaw(raw::ImportCallback cb, void* key, void*) override {
    // Models an import that fails before it asks for any data.
    if (!importCallsBack) return importResult;
    uint8_t buf[5];
    for (;;) {
      // The length goes both ways: the room in the buffer on the way in, the bytes supplied on the
      // way out, with 0 for the end of the data. It must be set again for each call. With 5 bytes
      // of room, a 16-byte text needs at least four calls.
      uint32_t len = sizeof buf;
      uint32_t rc = cb(buf, key, &len);
      if (rc != 0) return rc;
      if (len == 0) return importResult;
      imported.append(reinterpret_cast<char*>(buf), len);
    }
  }
  void CloseEncryptedFileRaw(void*) override {
    if (exportRunning) closedWhileRunning = true;
  }
  std::vector<uint8_t> path16;
};

TEST(RawEfs, OpenChecksAndConvertsThePath) {
  FakeApi api;
  auto r = raw::Open("", raw::kOpenForExport, api);
  ASSERT_FALSE(r);
  EXPECT_EQ(winerror::CodeOf(r.error()), 160u);
  // The empty path is refused before the system call is reached.
  EXPECT_EQ(api.opens, 0);

  ASSERT_TRUE(raw::Open("C:/a/b", raw::kOpenForExport, api));
  // UTF-16 little-endian with a two-byte terminating zero; the slashes have become backslashes
  // because the fake asks for them.
  std::vector<uint8_t> want = {'C', 0, ':', 0, '\\', 0, 'a', 0, '\\', 0, 'b', 0, 0, 0};
  EXPECT_EQ(api.path16, want);

  // Keys that name nothing.
  uint8_t b[4];
  uint32_t len = 4;
  EXPECT_EQ(raw::winefs_export_callback(b, reinterpret_cast<void*>(uintptr_t{999999}), 4), 109u);
  EXPECT_EQ(raw::winefs_import_callback(b, reinterpret_cast<void*>(uintptr_t{999999}), &len), 995u);
}

TEST(RawEfs, RoundTripThroughTheStandIn) {
  TempFolder tmp;
  std::string content = RandomBytes(200000);
  WriteFile(tmp / "secret", content);
  // Marks the plain file as encrypted; a file system that refuses the attribute ends the test
  // here.
  ASSERT_EQ(setxattr((tmp / "secret").c_str(), kMarkerAttribute, "1", 1, 0), 0);

  auto rd = OpenForBackup(tmp / "secret");
  ASSERT_TRUE(rd) << rd.error().Text();
  auto rawForm = io::ReadAllString(**rd);
  ASSERT_TRUE(rawForm);
  EXPECT_FALSE((*rd)->Close());
  // "QEFSRAW1", then 200000 = 0x30D40 little-endian in 8 bytes.
  ASSERT_EQ(rawForm->size(), 16 + content.size());
  // The explicit length 16 is needed because the header contains zero bytes; a plain C string
  // would end after 11 characters.
  EXPECT_EQ(rawForm->substr(0, 16), std::string("QEFSRAW1\x40\x0D\x03\x00\x00\x00\x00\x00", 16));
  EXPECT_EQ(rawForm->substr(16), content);

  auto wr = OpenForRestore(tmp / "restored");
  ASSERT_TRUE(wr);
  // The 200016 bytes go in as 25 pieces of 7777 and a last one of 5591, so the piece borders do
  // not match the 16-byte header.
  for (size_t at = 0; at < rawForm->size(); at += 7777) {
    auto piece = std::string_view(*rawForm).substr(at, 7777);
    ASSERT_TRUE((*wr)->Write(io::AsBytes(piece)));
  }
  ASSERT_FALSE((*wr)->Close());
  auto f = fs::Open(tmp / "restored");
  ASSERT_TRUE(f);
  EXPECT_EQ(*io::ReadAllString(**f), content);
  auto st = fs::Stat(tmp / "restored");
  EXPECT_TRUE(fs::AttributeData(**st)->FileAttributes & fs::kAttrEncrypted);

  // Missing files: the Windows code of the stand-in.
  auto missing = OpenForBackup(tmp / "nope");
  ASSERT_FALSE(missing);
  EXPECT_EQ(winerror::CodeOf(missing.error()), 2u);
}

TEST(RawEfs, ImportResultsReachClose) {
  TempFolder tmp;
  // Nothing written: the import ends at once with its result (no raw header here).
  auto empty = OpenForRestore(tmp / "e");
  ASSERT_TRUE(empty);
  Error err = (*empty)->Close();
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(), "The data is invalid.");

  // Raw data of a different form is refused.
  auto bad = OpenForRestore(tmp / "b");
  ASSERT_TRUE(bad);
  ASSERT_TRUE((*bad)->Write(io::AsBytes("NOTRAW00\x01\0\0\0\0\0\0\0x")));
  EXPECT_EQ(winerror::CodeOf((*bad)->Close()), 13u);

  // A read error of the import's stream is what the import returns.
  class Failing : public io::Reader {
   public:
    Result<size_t> Read(std::span<uint8_t>) override { return Fail(errors::New("boom")); }
  } failing;
  auto ef = raw::Open(tmp / "c", raw::kCreateForImport);
  ASSERT_TRUE(ef);
  EXPECT_EQ(ef->WriteAll(failing).Text(), "boom");

  // A write after the import has ended fails at once.
  FakeApi api;
  api.importCallsBack = false;
  api.importResult = 5;
  auto w = OpenForRestore("x", api);
  ASSERT_TRUE(w);
  // The import ends without taking anything; the write meets the closed pipe.
  auto wr = (*w)->Write(io::AsBytes("abc"));
  ASSERT_FALSE(wr);
  // The task may end before or during this write. Either the finished flag or the closed pipe
  // stops it, and both give the same error.
  EXPECT_EQ(wr.error(), ErrClosedPipe());
  EXPECT_EQ((*w)->Write(io::AsBytes("abc")).error(), ErrClosedPipe());
  // The refused writes do not replace the import's own result, which is still there for Close.
  EXPECT_EQ(winerror::CodeOf((*w)->Close()), 5u);

  FakeApi collect;
  auto w2 = OpenForRestore("x", collect);
  ASSERT_TRUE(w2);
  ASSERT_TRUE((*w2)->Write(io::AsBytes("hello, raw world")));
  // Close has to come before the look at the collected text: it sends the end of the data and
  // waits until the import has taken everything.
  EXPECT_FALSE((*w2)->Close());
  EXPECT_EQ(collect.imported, "hello, raw world");
}

TEST(RawEfs, ClosingTheExportEarlyStopsIt) {
  FakeApi api;
  api.pieces = 1000;
  auto rd = OpenForBackup("x", api);
  ASSERT_TRUE(rd);
  uint8_t buf[10];
  auto n = (*rd)->Read(buf);
  ASSERT_TRUE(n);
  EXPECT_EQ(io::AsText({buf, *n}), "aaaaaaaaaa");
  EXPECT_FALSE((*rd)->Close());
  ASSERT_FALSE(api.exportCodes.empty());
  // Only the first of the 1000 pieces is read, so the export has to stop at a later one, with the
  // broken-pipe code 109 as its last answer.
  EXPECT_LT(api.exportCodes.size(), 1000u);
  EXPECT_EQ(api.exportCodes.back(), 109u);
  EXPECT_FALSE(api.closedWhileRunning);
  EXPECT_EQ((*rd)->Read(buf).error(), ErrClosedPipe());

  // To the end: Eof() after the last piece.
  FakeApi three;
  auto all = OpenForBackup("x", three);
  ASSERT_TRUE(all);
  EXPECT_EQ(*io::ReadAllString(**all), "aaaaaaaaaabbbbbbbbbbcccccccccc");
  EXPECT_FALSE((*all)->Close());
}

TEST(Pipe, HandsOverWithoutBuffering) {
  Pipe p;
  std::thread w([&] {
    EXPECT_TRUE(p.Write(io::AsBytes("abcdef")));
    p.CloseWrite(errors::New("done"));
  });
  uint8_t b[4];
  // One write of six bytes serves two reads, 4 and then 2 bytes; the third read gets the error
  // passed to CloseWrite.
  EXPECT_EQ(*p.Read(b), 4u);
  EXPECT_EQ(*p.Read(b), 2u);
  EXPECT_EQ(p.Read(b).error().Text(), "done");
  w.join();
  Pipe q;
  q.CloseRead();
  EXPECT_EQ(q.Write(io::AsBytes("x")).error(), ErrClosedPipe());
}

}  // namespace
}  // namespace lib::winefs
