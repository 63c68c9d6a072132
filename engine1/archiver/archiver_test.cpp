/*
 * Runs the archiver against a repository held in memory and checks what it returns, stores and
 * prints. Most tests share a fixture that sets up backend, repository and archiver in that order,
 * then call the archiver at one of three levels: a stream, a single file, or the frame that wraps
 * a body in a snapshot. Failures are provoked through backend faults, a cancelled context, files
 * altered between calls and a fake clock. Expected chunk names are recomputed by hashing the
 * source bytes.
 */
#include "engine1/archiver/archiver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "engine1/handle.h"
#include "engine1/index/memoryidx/memoryidx.h"
#include "engine1/repoaccess.h"
#include "engine1/tree.h"
#include "lib/clock/clock.h"
#include "tests/support/memory_backend.h"
#include "tests/support/temp_dir.h"

namespace engine1::archiver {
namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

const Context& Bg() {
  static const Context c = Context::Background();
  return c;
}

// Members are destroyed in reverse order of declaration, so the archiver goes before the
// repository it was built on. Keep that order when adding fields.
class ArchiverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    be_ = std::make_shared<tests::support::MemoryBackend>();
    repo_ = std::make_unique<repository::Repository>(be_, std::make_shared<index::memoryidx::MemoryIndexFactory>());
    // An Error converts to true when it holds a failure, so ASSERT_FALSE is the success check here
    // and below. A fatal failure in SetUp also keeps the test body from running.
    ASSERT_FALSE(repo_->Init(Bg(), "secret"));
    arch_ = New(*repo_, 2);
  }
  std::shared_ptr<tests::support::MemoryBackend> be_;
  std::unique_ptr<repository::Repository> repo_;
  std::unique_ptr<Archiver> arch_;
};

// The fixed seed gives the same bytes on every run, and a shorter request is a prefix of a longer
// one.
std::vector<uint8_t> RandomBytes(size_t n) {
  std::mt19937_64 rng(42);
  std::vector<uint8_t> out(n);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

TEST_F(ArchiverTest, StreamsAreChunkedInOrder) {
  // Longer than two maximum chunks: the repository's chunker polynomial is random, so
  // a shorter stream can come out as one chunk and prove nothing about the order.
  auto data = RandomBytes(2 * chunker::kMaxSize + (1 << 20));
  lib::io::BytesReader rd(data);
  engine1::Progress progress;
  progress.Start();
  auto node = arch_->SaveStream(Bg(), &progress, "stdout.bin", rd);
  progress.Done();
  ASSERT_TRUE(node) << node.error().Text();
  const Node& n = **node;
  EXPECT_EQ(n.Name, "stdout.bin");
  EXPECT_EQ(n.Type, "file");
  EXPECT_EQ(n.Mode, 0644u);
  EXPECT_EQ(n.Links, 1u);
  EXPECT_EQ(n.Size, data.size());
  ASSERT_TRUE(n.Content);
  // With a single chunk the order and offset checks below would hold trivially.
  ASSERT_GT(n.Content->size(), 1u);
  ASSERT_EQ(n.ContentOffsets.size(), n.Content->size());
  EXPECT_EQ(n.ContentOffsets[0], 0u);
  // Each chunk is named by the hash of its own bytes, in file order.
  for (size_t i = 0; i < n.Content->size(); ++i) {
    // A chunk ends where the next one starts, and the last ends with the data: offsets 0 and 3
    // over 7 bytes give the ranges 0 to 3 and 3 to 7.
    uint64_t end = i + 1 < n.Content->size() ? n.ContentOffsets[i + 1] : data.size();
    std::span<const uint8_t> chunk(data.data() + n.ContentOffsets[i], end - n.ContentOffsets[i]);
    EXPECT_EQ((*n.Content)[i], Hash(chunk)) << i;
  }
  EXPECT_EQ(progress.GetStatistics().Bytes, data.size());

  // An empty stream must still yield a content list, present but without entries. The braces
  // matter: with parentheses after std::string this line would declare a function.
  lib::io::BytesReader empty(std::string{});
  auto e = arch_->SaveStream(Bg(), nullptr, "empty", empty);
  ASSERT_TRUE(e);
  ASSERT_TRUE((*e)->Content);
  EXPECT_TRUE((*e)->Content->empty());
  EXPECT_EQ((*e)->Size, 0u);
}

TEST_F(ArchiverTest, FailedChunkSavesAreVaultWriteErrors) {
  // Only saves of data files meet this fault, so the error has to come from storing the stream's
  // content.
  be_->AddFault({.op = tests::support::Op::Save, .type = DataFile, .times = 1000, .err = lib::errors::New("disk full")});
  auto data = RandomBytes(40 << 20);
  lib::io::BytesReader rd(data);
  auto r = arch_->SaveStream(Bg(), nullptr, "big", rd);
  ASSERT_FALSE(r);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(r.error().Text().rfind("Couldn't save data chunk: ", 0), 0u) << r.error().Text();
  EXPECT_NE(r.error().Text().find("disk full"), std::string::npos) << r.error().Text();
  // The type must stay recognisable as well as the text, so that callers can tell a failed write
  // to the repository from a failed read.
  EXPECT_TRUE(lib::errors::As<vaultWriteError>(r.error()));
}

TEST_F(ArchiverTest, CancelledUploadIsAbandoned) {
  auto data = RandomBytes(1 << 20);
  lib::io::BytesReader rd(data);
  auto [ctx, cancel] = lib::context::WithCancel(Bg());
  // Cancelling before the save begins makes the outcome independent of timing.
  cancel();
  auto r = arch_->SaveStream(ctx, nullptr, "x", rd);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), ErrUploadAbandoned());
}

TEST_F(ArchiverTest, FilesAreSavedAndRefreshedWhenChanged) {
  tests::support::TempDir dir;
  std::string path = dir / "grown.bin";
  std::ofstream(path).close();
  auto info = lib::fs::Lstat(path);
  ASSERT_TRUE(info);
  auto node = NodeFromFileInfo(path, **info);
  ASSERT_TRUE(node);
  // The empty file grew before its save: it is not opened, its node is refreshed and
  // the truncation is reported with the new size.
  std::ofstream(path) << "twelve bytes";
  // Only this one call is captured, because its message is compared in full.
  CaptureStderr();
  auto [saved, err] = arch_->SaveFile(Bg(), nullptr, *node);
  std::string errText = GetCapturedStderr();
  ASSERT_FALSE(err) << err.Text();
  EXPECT_EQ(saved->Size, 0u);
  EXPECT_EQ(errText, "Error for '" + path + "': file truncated (expected 12 bytes, got 0)\n");

  // An unchanged file is read whole.
  info = lib::fs::Lstat(path);
  // The node is rebuilt from fresh file information; the earlier one still describes the empty
  // file.
  node = NodeFromFileInfo(path, **info);
  auto [again, err2] = arch_->SaveFile(Bg(), nullptr, *node);
  ASSERT_FALSE(err2) << err2.Text();
  EXPECT_EQ(again->Size, 12u);
  ASSERT_EQ(again->Content->size(), 1u);
  EXPECT_EQ((*again->Content)[0], Hash(std::string_view("twelve bytes")));

  // A file that cannot be opened comes back with its node.
  auto gone = std::make_shared<Node>(**node);
  gone->Path = dir / "missing";
  // The size must not be zero, since an empty file is not opened and the open error would never
  // appear.
  gone->Size = 5;
  auto [n3, err3] = arch_->SaveFile(Bg(), nullptr, gone);
  ASSERT_TRUE(err3);
  EXPECT_EQ(err3.Text().rfind("Open: ", 0), 0u) << err3.Text();
  // The file worker takes the path for its error line from the node returned beside the error.
  EXPECT_EQ(n3->Path, dir / "missing");
}

TEST_F(ArchiverTest, SnapshotFrame) {
  engine1::Progress progress;
  // A quota of 0 does not stop this run, although the body reports 14 bytes.
  auto res = arch_->snapshotCommon(Bg(), &progress, "item-1", 0, [&](const Context& ctx, Snapshot& sn) {
    lib::io::BytesReader rd(std::string("stream content"));
    auto node = arch_->SaveStream(ctx, &progress, "s", rd);
    if (!node) return node.error();
    Tree tree;
    if (auto err = tree.Insert(*node)) return err;
    RepositoryAccess access(*repo_);
    auto treeID = SaveTree(ctx, access, tree);
    if (!treeID) return treeID.error();
    sn.Tree = *treeID;
    return Error();
  });
  ASSERT_FALSE(res.err) << res.err.Text();
  ASSERT_TRUE(res.sn);
  EXPECT_EQ(res.sn->SourceRef, "item-1");
  EXPECT_EQ(res.sn->Stats.Bytes, 14u);
  std::string stored;
  ASSERT_FALSE(repo_->LoadJSONUnpacked(Bg(), SnapshotFile, res.id, [&](std::string_view json) {
    // The view is copied so that the text can be examined after the callback has returned.
    stored = std::string(json);
    return Error();
  }));
  EXPECT_NE(stored.find("\"comment\":\"item-1\""), std::string::npos) << stored;

  // A failing body leaves no snapshot.
  auto failed = arch_->snapshotCommon(Bg(), nullptr, "item-2", 0,
                                      [](const Context&, Snapshot&) { return lib::errors::New("body failed"); });
  EXPECT_EQ(failed.err.Text(), "body failed");
  EXPECT_FALSE(failed.sn);
  // The one snapshot expected is that of the first, successful run.
  int snapshots = 0;
  ASSERT_FALSE(repo_->Backend().List(Bg(), Handle{SnapshotFile, ""}, [&](const std::string&) {
    ++snapshots;
    return Error();
  }));
  EXPECT_EQ(snapshots, 1);
}

TEST_F(ArchiverTest, ReachingTheQuotaCancelsTheBodyAndKeepsTheSnapshot) {
  auto clock = std::make_shared<lib::clock::FakeClock>();
  engine1::Progress progress;
  progress.Clock = clock;
  progress.OnUpdate = [](const Stat&, std::chrono::nanoseconds, bool) {};
  // The body reports 20 bytes against a quota of 10, then moves the fake clock until its context
  // is cancelled. The loop gives up after 20 steps of 250 ms, 5 seconds of fake time, so a missing
  // cancellation fails the test.
  auto res = arch_->snapshotCommon(Bg(), &progress, "item", 10, [&](const Context& ctx, Snapshot&) {
    Stat s;
    s.Bytes = 20;
    progress.Report(s);
    for (int i = 0; i < 20 && !ctx.Done(); ++i) {
      clock->WaitForTimers(1);
      // The context may have ended during the wait, in which case time need not move again.
      if (!ctx.Done()) clock->Advance(std::chrono::milliseconds(250));
    }
    EXPECT_TRUE(ctx.Done());
    return Error();
  });
  // The body itself returned success, so this error comes from the frame. Unlike a failing body,
  // it arrives together with a snapshot.
  EXPECT_EQ(res.err, ErrQuotaExceeded());
  EXPECT_TRUE(res.sn);
}

// Growth of a .log file from 10 to 12 passes silently, but shrinking to 4 is noticed. Reading
// nothing of a non-empty file is an error on standard error, not a notice on standard output.
TEST(SizeChange, Lines) {
  struct Case {
    const char* path;
    const char* type;
    uint64_t expected, read;
    const char* out;
    const char* err;
  } cases[] = {
      {"/d/a.bin", "file", 10, 10, "", ""},
      {"/d/a.bin", "file", 10, 12, "Notice for '/d/a.bin': size changed during backup (expected 10 bytes, got 12)\n", ""},
      {"/d/app.log", "file", 10, 12, "", ""},
      {"/d/a.bin", "winefs", 10, 12, "", ""},
      {"/d/app.log", "file", 10, 4, "Notice for '/d/app.log': size changed during backup (expected 10 bytes, got 4)\n", ""},
      {"/d/a.bin", "file", 10, 0, "", "Error for '/d/a.bin': file truncated (expected 10 bytes, got 0)\n"},
  };
  for (const auto& c : cases) {
    Node n;
    n.Path = c.path;
    n.Type = c.type;
    n.Size = c.expected;
    CaptureStdout();
    CaptureStderr();
    maybeWarnIfSizeChanged(n, c.read);
    std::string err = GetCapturedStderr();
    EXPECT_EQ(GetCapturedStdout(), c.out) << c.path << " " << c.read;
    EXPECT_EQ(err, c.err) << c.path << " " << c.read;
  }
  Node n;
  // The wrong starting size shows that it is replaced by the sum of the chunk lengths, 3 + 4 = 7.
  // The second chunk starts at 3, where the first ends.
  n.Size = 99;
  updateNodeContent(n, {{Hash(std::string_view("a")), 3, {}}, {Hash(std::string_view("b")), 4, {}}}, true);
  EXPECT_EQ(n.ContentOffsets, (std::vector<uint64_t>{0, 3}));
  EXPECT_EQ(n.Size, 7u);
}

}  // namespace
}  // namespace engine1::archiver
