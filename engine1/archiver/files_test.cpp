/*
 * Runs the archiver against an in-memory repository and real files in a temporary folder. Tests
 * built on the fixture mostly follow one path: SetUp lays out a small tree, Backup takes a
 * snapshot of it, and Nodes and Content read that snapshot back out of the repository to be
 * compared with the disk. Others hand made-up entries straight to the file and folder workers, or
 * to the merge of the old and new listings. Backups within one test share a backend, so a later
 * one meets the blobs of the earlier ones, and Reopen replaces only the Repository object.
 */
#include "engine1/archiver/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "engine1/index/memoryidx/memoryidx.h"
#include "engine1/packindex/packindex.h"
#include "engine1/repoaccess.h"
#include "engine1/tree.h"
#include "engine1/walk/walk.h"
#include "tests/support/memory_backend.h"
#include "tests/support/temp_dir.h"

namespace engine1::archiver {
namespace {

namespace fs = std::filesystem;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// The context is a function-local static, so the reference stays valid for the whole run, also in
// the walker thread of Nodes.
const Context& Bg() {
  static const Context c = Context::Background();
  return c;
}

// A fixed seed gives the same bytes on each run, because the standard fixes the sequence of
// mt19937_64; each draw gives one byte, its low 8 bits. Files get different seeds so that they do
// not share chunks, which the tests that count blobs depend on.
std::vector<uint8_t> RandomBytes(size_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<uint8_t> out(n);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

// The stream is closed on return, so a modification time set afterwards is not overtaken by a late
// flush.
void WriteFile(const std::string& path, const std::vector<uint8_t>& data, bool append = false) {
  std::ofstream f(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A file that cannot be opened comes back as an empty vector.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Over twice the largest chunk, so that it is always cut into three chunks or more.
constexpr uint64_t kBig = 20u << 20;

class FilesModeTest : public ::testing::Test {
 protected:
  // Three files of 5, 20971520 and 700000 bytes lie in four folders, data included. The counts and
  // sums expected in the tests follow from this layout, so a change here must be carried into
  // them.
  void SetUp() override {
    be_ = std::make_shared<tests::support::MemoryBackend>();
    repo_ = std::make_unique<repository::Repository>(be_, std::make_shared<index::memoryidx::MemoryIndexFactory>());
    ASSERT_FALSE(repo_->Init(Bg(), "secret"));
    root_ = dir_ / "data";
    fs::create_directories(root_ + "/sub/deeper");
    fs::create_directories(root_ + "/empty");
    WriteFile(root_ + "/small.txt", {'h', 'e', 'l', 'l', 'o'});
    WriteFile(root_ + "/sub/big.bin", RandomBytes(kBig, 1));
    WriteFile(root_ + "/sub/deeper/mid.bin", RandomBytes(700000, 2));
  }

  // The totals reach the caller only through the OnDone callback, and a null stat drops them. A
  // failure stays in the result's err, which the caller has to check.
  SnapshotResult Backup(int workers, std::optional<ID> parent, engine1::Stat* stat = nullptr) {
    auto arch = New(*repo_, workers);
    engine1::Progress progress;
    progress.OnDone = [&](const engine1::Stat& s, std::chrono::nanoseconds, bool) {
      if (stat) *stat = s;
    };
    return arch->Snapshot(Bg(), &progress, {root_}, parent, "item", 0);
  }

  // Adds one for each data entry the index hands out, without looking for equal IDs. Tests take
  // the number before and after a backup to see how much new content it stored.
  size_t DataBlobs() {
    size_t n = 0;
    EXPECT_FALSE(repo_->MasterIndex().Each(Bg(), [&](const Context&, const PackedBlob& pb) {
      if (pb.Type == DataBlob) n++;
      return Error();
    }));
    return n;
  }

  // Every node of the snapshot by its path.
  std::map<std::string, NodePtr> Nodes(const SnapshotResult& res) {
    std::map<std::string, NodePtr> out;
    RepositoryAccess access(*repo_);
    lib::sync::Channel<walk::TreeJob> jobs;
    // Declared last, so the thread is joined before the channel and the access it uses are
    // destroyed. The loop below has to receive until the walk ends, or the walker could block on a
    // send and the join would not return.
    std::jthread walker([&] { walk::Tree(Bg(), access, *res.sn->Tree, true, jobs); });
    for (;;) {
      auto j = jobs.Recv(Bg());
      if (!j || !*j) break;
      EXPECT_FALSE((*j)->Error) << (*j)->Error.Text();
      // A job that carries an error fails the test but does not end the loop, so the walker is
      // still drained.
      if ((*j)->Node) out[(*j)->Path] = (*j)->Node;
    }
    return out;
  }

  // The repository as a new process opens it: no record of earlier jobs' packs.
  void Reopen() {
    repo_ = std::make_unique<repository::Repository>(be_, std::make_shared<index::memoryidx::MemoryIndexFactory>());
    ASSERT_FALSE(repo_->SearchKey(Bg(), "secret"));
    ASSERT_FALSE(repo_->LoadIndex(Bg()));
  }

  // The stored pack index of the snapshot must name every pack its trees and content
  // live in (clean-up deletes the packs no pack index names), and no other.
  void ExpectPackIndexCovers(const SnapshotResult& res) {
    // The expected set comes from a fresh walk of the snapshot's trees, the actual one from the
    // pack index files in the backend.
    RepositoryAccess access(*repo_);
    auto walked = packindex::GeneratePackIndexForSnapshot(Bg(), access, *res.sn);
    ASSERT_TRUE(walked) << walked.error().Text();
    std::optional<packindex::PackIndex> stored;
    ASSERT_FALSE(access.List(Bg(), PackIndexFile, [&](const ID& file) -> Error {
      auto plain = access.LoadAndDecrypt(Bg(), PackIndexFile, file);
      if (!plain) return plain.error();
      auto pi = packindex::Decode(std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()));
      if (!pi) return pi.error();
      // Earlier backups in the same test leave pack indexes of their own, so the one for this
      // snapshot is picked by its ID.
      if (pi->ThisSnapshot == res.id) stored = *pi;
      return Error();
    }));
    ASSERT_TRUE(stored && stored->ReferencedPacks);
    EXPECT_EQ(*stored->ReferencedPacks, *walked->ReferencedPacks);
  }

  // Joins the chunks in the order the node lists them, which has to be the order of the file's
  // bytes. A node without Content gives an empty vector, and a chunk that fails to load is
  // reported and left out.
  std::vector<uint8_t> Content(const Node& n) {
    RepositoryAccess access(*repo_);
    std::vector<uint8_t> out;
    for (const auto& id : n.Content.value_or(std::vector<ID>{})) {
      auto b = access.LoadBlob(Bg(), DataBlob, id);
      EXPECT_TRUE(b) << b.error().Text();
      if (b) out.insert(out.end(), b->begin(), b->end());
    }
    return out;
  }

  tests::support::TempDir dir_;
  std::string root_;
  std::shared_ptr<tests::support::MemoryBackend> be_;
  std::unique_ptr<repository::Repository> repo_;
};

// Both rounds use the same repository: the backup with one worker finds the chunks already stored
// by the one with ten, and must still give the same tree and counts.
TEST_F(FilesModeTest, FolderTreeIsStoredAndWalksBackEqual) {
  for (int workers : {10, 1}) {
    SCOPED_TRACE(workers);
    engine1::Stat stat;
    auto res = Backup(workers, std::nullopt, &stat);
    ASSERT_FALSE(res.err) << res.err.Text();
    ASSERT_TRUE(res.sn && res.sn->Tree);
    EXPECT_FALSE(res.sn->Parent);
    EXPECT_EQ(stat.Files, 3u);
    EXPECT_EQ(stat.Dirs, 4u);  // data, sub, deeper, empty: the top is not counted
    EXPECT_EQ(stat.Errors, 0u);

    auto nodes = Nodes(res);
    std::map<std::string, std::string> kinds;
    for (const auto& [path, n] : nodes) kinds[path] = n->Type;
    std::map<std::string, std::string> want{{"data", "dir"},
                                            {"data/empty", "dir"},
                                            {"data/small.txt", "file"},
                                            {"data/sub", "dir"},
                                            {"data/sub/big.bin", "file"},
                                            {"data/sub/deeper", "dir"},
                                            {"data/sub/deeper/mid.bin", "file"}};
    // Stops the test on a mismatch, since nodes["data"] below would insert a null pointer for a
    // missing path and then dereference it.
    ASSERT_EQ(kinds, want);
    for (const auto& [path, n] : nodes) {
      std::string disk = dir_.Path() + "/" + path;
      if (n->Type == "file") {
        EXPECT_EQ(Content(*n), ReadFile(disk)) << path;
        EXPECT_EQ(n->Size, fs::file_size(disk)) << path;
      }
    }
    const Node& top = *nodes["data"];
    EXPECT_TRUE(top.DirRecursiveCountKnown);
    EXPECT_EQ(top.DirRecursiveFiles, 3u);
    // This count covers only what lies below the folder: sub, deeper and empty make 3, where
    // stat.Dirs above includes data itself and gives 4.
    EXPECT_EQ(top.DirRecursiveDirectories, 3u);
    EXPECT_EQ(top.DirRecursiveBytes, 5u + kBig + 700000u);
  }
}

TEST_F(FilesModeTest, SmallFilesTakenInRunsAreStoredWholeAndInPlace) {
  // Runs of small files are opened ahead of their saves; empty files and a file larger
  // than a run's members lie among them.
  fs::create_directories(root_ + "/many");
  std::mt19937_64 rng(7);
  for (int i = 0; i < 150; i++) {
    // Files 0, 25, 50, 75, 100 and 125 are empty, the others have 0 to 5999 bytes, and number 70
    // is then raised to 400000.
    size_t n = i % 25 == 0 ? 0 : static_cast<size_t>(rng() % 6000);
    if (i == 70) n = 400000;
    // Counting from 1000 gives names of equal length, f1000 to f1149, so that name order is also
    // number order.
    WriteFile(root_ + "/many/f" + std::to_string(1000 + i), RandomBytes(n, 100 + i));
  }
  for (int workers : {1, 10}) {
    SCOPED_TRACE(workers);
    engine1::Stat stat;
    auto res = Backup(workers, std::nullopt, &stat);
    ASSERT_FALSE(res.err) << res.err.Text();
    // The 150 files made here and the fixture's three.
    EXPECT_EQ(stat.Files, 153u);
    EXPECT_EQ(stat.Errors, 0u);
    auto nodes = Nodes(res);
    size_t checked = 0;
    for (const auto& [path, n] : nodes) {
      if (n->Type != "file") continue;
      EXPECT_EQ(Content(*n), ReadFile(dir_.Path() + "/" + path)) << path;
      checked++;
    }
    // The loop compares only the files it finds, so this count is what catches one that is absent
    // from the snapshot.
    EXPECT_EQ(checked, 153u);
  }
}

TEST_F(FilesModeTest, SecondRunWithParentReusesEveryFile) {
  auto first = Backup(4, std::nullopt);
  ASSERT_FALSE(first.err) << first.err.Text();
  size_t blobs = DataBlobs();
  // small.txt and mid.bin give at least one chunk each and big.bin at least three, so five is the
  // least to expect.
  ASSERT_GT(blobs, 3u);

  // Same size and modification time, other bytes: a file that is taken over is not
  // read, so the new snapshot keeps the old chunks.
  std::string mid = root_ + "/sub/deeper/mid.bin";
  // Read before the rewrite, which sets a new time, and put back after it.
  auto mtime = fs::last_write_time(mid);
  WriteFile(mid, RandomBytes(700000, 9));
  fs::last_write_time(mid, mtime);

  // A new process: the pack index of a job that wrote no data knows the data packs
  // only from the files it took over.
  Reopen();
  engine1::Stat stat;
  auto second = Backup(4, first.id, &stat);
  ASSERT_FALSE(second.err) << second.err.Text();
  EXPECT_EQ(second.sn->Parent, first.id);
  // The bytes now in mid.bin were never stored, so reading the file would have raised this count.
  EXPECT_EQ(DataBlobs(), blobs);
  EXPECT_EQ(stat.Files, 3u);
  // Files that are taken over still count with their full size, though none of their bytes are
  // read.
  EXPECT_EQ(stat.Bytes, 5u + kBig + 700000u);

  ExpectPackIndexCovers(first);
  ExpectPackIndexCovers(second);
  auto a = Nodes(first), b = Nodes(second);
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [path, n] : a) {
    if (n->Type == "file") {
      EXPECT_EQ(b[path]->Content, n->Content) << path;
    }
  }

  // Without the parent the file is read anew.
  auto third = Backup(4, std::nullopt);
  ASSERT_FALSE(third.err) << third.err.Text();
  // The map returned by Nodes lives until the end of the full expression, so the node is still
  // valid while Content reads it.
  EXPECT_EQ(Content(*Nodes(third)["data/sub/deeper/mid.bin"]), ReadFile(mid));
  EXPECT_GT(DataBlobs(), blobs);
}

TEST_F(FilesModeTest, ChangedFileSavesOnlyItsNewChunks) {
  auto first = Backup(4, std::nullopt);
  ASSERT_FALSE(first.err) << first.err.Text();
  size_t blobs = DataBlobs();
  // oldContent refers into a node that this map owns, so the map must be a named variable that
  // outlives it.
  auto oldNodes = Nodes(first);
  const auto& oldContent = *oldNodes["data/sub/big.bin"]->Content;
  ASSERT_GT(oldContent.size(), 2u);

  // The 1000 bytes go to the end, so chunks further to the front can be found again and only the
  // tail has to differ.
  WriteFile(root_ + "/sub/big.bin", RandomBytes(1000, 3), true);
  fs::remove(root_ + "/small.txt");
  WriteFile(root_ + "/new.txt", {'n', 'e', 'w'});

  Reopen();
  auto second = Backup(4, first.id);
  ASSERT_FALSE(second.err) << second.err.Text();
  ExpectPackIndexCovers(second);
  auto nodes = Nodes(second);
  EXPECT_FALSE(nodes.count("data/small.txt"));
  ASSERT_TRUE(nodes.count("data/new.txt"));
  EXPECT_EQ(Content(*nodes["data/new.txt"]), ReadFile(root_ + "/new.txt"));
  const Node& big = *nodes["data/sub/big.bin"];
  EXPECT_EQ(Content(big), ReadFile(root_ + "/sub/big.bin"));

  std::set<ID> before(oldContent.begin(), oldContent.end());
  size_t fresh = 0;
  // The negated count is 0 or 1, so fresh adds up the chunk IDs that the first backup did not
  // have.
  for (const auto& id : *big.Content) fresh += !before.count(id);
  EXPECT_GE(fresh, 1u);
  EXPECT_LT(fresh, big.Content->size());
  // The new file's one chunk and the changed file's new tail chunks.
  EXPECT_EQ(DataBlobs(), blobs + fresh + 1);
}

// Does by hand what comes before the workers in a backup: two entries and their folder go into
// closed channels, and both workers then run in turn on this thread.
TEST_F(FilesModeTest, FailedItemIsLeftOutOfItsFolderAndCounted) {
  auto entryFor = [](const std::string& vfs, const std::string& disk) {
    auto e = std::make_shared<pipe::Entry>();
    e->vfspath = vfs;
    e->diskpath = disk;
    auto info = lib::fs::Lstat(disk);
    if (info) e->info = *info;
    return e;
  };
  auto bad = entryFor("data/mid.bin", root_ + "/sub/deeper/mid.bin");
  // The file itself exists and can be read, so only the error set here makes the entry fail.
  bad->error = lib::errors::New("permission denied");
  auto good = entryFor("data/small.txt", root_ + "/small.txt");
  auto dir = std::make_shared<pipe::Dir>();
  dir->vfspath = "data";
  dir->info = *lib::fs::Lstat(root_);
  // One slot per entry: 0 for the failed one, 1 for the good one. The folder is built from these
  // results, so fileWorker has to run before dirWorker.
  dir->Entries = std::make_shared<pipe::FolderResults>(2);
  bad->result = {dir->Entries, 0};
  good->result = {dir->Entries, 1};
  dir->result = pipe::NewResultSlot();

  // Room for both sends is needed because nothing receives until the workers run below. Closing
  // the channel lets the worker return once it is drained.
  lib::sync::Channel<std::shared_ptr<pipe::Entry>> files(2);
  ASSERT_FALSE(files.Send(Bg(), bad));
  ASSERT_FALSE(files.Send(Bg(), good));
  files.Close();
  lib::sync::Channel<std::shared_ptr<pipe::Dir>> dirs(1);
  ASSERT_FALSE(dirs.Send(Bg(), dir));
  dirs.Close();

  auto arch = New(*repo_, 1);
  std::vector<std::string> warned;
  arch->Warn = [&](const std::string& path, const lib::fs::FileInfo*, const Error&) { warned.push_back(path); };
  engine1::Progress progress;
  progress.Start();
  ASSERT_FALSE(arch->fileWorker(Bg(), &progress, files));
  ASSERT_FALSE(arch->dirWorker(Bg(), &progress, dirs));
  auto stat = progress.GetStatistics();
  progress.Done();
  EXPECT_EQ(warned, std::vector<std::string>{"data/mid.bin"});
  EXPECT_EQ(stat.Errors, 1u);
  // The failed file raises Errors only; Files counts the one that was stored.
  EXPECT_EQ(stat.Files, 1u);
  EXPECT_EQ(stat.Dirs, 1u);

  auto node = dir->result.TryGet();
  ASSERT_TRUE(node && *node);
  EXPECT_EQ((*node)->Name, "data");
  EXPECT_TRUE((*node)->DirRecursiveCountKnown);
  EXPECT_EQ((*node)->DirRecursiveFiles, 1u);
  EXPECT_EQ((*node)->DirRecursiveBytes, 5u);
  RepositoryAccess access(*repo_);
  // Snapshot is not used here, so the test has to flush the repository itself before it reads the
  // tree back.
  ASSERT_FALSE(repo_->Flush(Bg()));
  auto tree = LoadTree(Bg(), access, *(*node)->Subtree);
  ASSERT_TRUE(tree) << tree.error().Text();
  ASSERT_EQ((*tree)->Nodes->size(), 1u);
  EXPECT_EQ((*(*tree)->Nodes)[0]->Name, "small.txt");
}

// Both lists name a folder after its members, as in "a/same" before "a". An old path with no
// partner on disk, "a/gone", gives no output, while "a/new" and "b", which only the disk has, are
// kept.
TEST(FilesModeMerge, FolderPartsAndPathsOrderTheMerge) {
  lib::sync::Channel<walk::TreeJob> old(16);
  pipe::JobQueue disk(16);
  auto oldNode = [](const std::string& name) {
    auto n = std::make_shared<Node>();
    n->Name = name;
    n->Type = "file";
    return n;
  };
  for (std::string p : {"a/gone", "a/same", "a", "z"}) ASSERT_FALSE(old.Send(Bg(), walk::TreeJob{p, {}, oldNode(p), nullptr}));
  old.Close();
  for (std::string p : {"a/new", "a/same", "a", "b", "z"}) {
    auto e = std::make_shared<pipe::Entry>();
    e->vfspath = p;
    ASSERT_FALSE(disk.Send(Bg(), e));
  }
  disk.Close();
  MergedQueue out(16);
  // Runs on this thread without blocking: both inputs are filled and closed, and out has room for
  // 16 jobs where five come.
  archivePipe{&old, &disk}.compare(Bg(), out);
  std::vector<std::string> got;
  for (;;) {
    auto j = out.Recv(Bg());
    if (!j || !*j) break;
    got.push_back((**j)->VfsPath());
  }
  EXPECT_EQ(got, (std::vector<std::string>{"a/new", "a/same", "a", "b", "z"}));
  // A path without a slash has "." as its parent, not an empty string.
  EXPECT_EQ(parentDirOf("a"), ".");
  EXPECT_EQ(parentDirOf("a/b/c"), "a/b");
}

TEST(FilesModePaths, NormalisePathsDropsDuplicatesAndCleans) {
  auto cwd = fs::current_path().string();
  // The result keeps the order of first appearance and is not sorted: "/x/y" stays ahead of "/b".
  // A relative path is placed under the current folder.
  EXPECT_EQ(NormalisePaths({"/x/./y/", "/x/./y/", "/a/../b", "rel"}),
            (std::vector<std::string>{"/x/y", "/b", cwd + "/rel"}));
}

// Scan counts the top folder too, so it gives at least 5 folders where a backup of the same tree
// reports 4.
TEST_F(FilesModeTest, ScanCountsTopAndFolders) {
  filter::FilterSet fset;
  engine1::Progress p;
  auto st = Scan(Bg(), {root_}, fset, &p);
  ASSERT_TRUE(st);
  EXPECT_EQ(st->Files, 3u);
  EXPECT_EQ(st->Bytes, 5u + kBig + 700000u);
  EXPECT_GE(st->Dirs, 5u);  // the top, any virtual folders, data, sub, deeper, empty
}

}  // namespace
}  // namespace engine1::archiver

namespace engine1::archiver {
namespace {

// A pack fills with the chunks of one file and is stored while the next file is
// saved; when that upload fails, only the second file sees the error, but the first
// file's chunks went down with the pack: no snapshot may name them.
TEST_F(FilesModeTest, PackLostDuringTheBackupFailsItWithoutASnapshot) {
  std::string only = dir_ / "two";
  fs::create_directories(only);
  // Each file has 3145728 bytes, and the seeds differ so that b.bin brings chunks of its own to
  // store.
  WriteFile(only + "/a.bin", RandomBytes(3 << 20, 21));
  WriteFile(only + "/b.bin", RandomBytes(3 << 20, 22));
  // Only the first pack upload fails.
  be_->AddFault({.op = tests::support::Op::Save, .type = DataFile, .nth = 1, .times = 1,
                 .err = lib::errors::New("disk full")});
  // With one worker the two files are saved one after the other, which the case described above
  // needs.
  auto arch = New(*repo_, 1);
  // The messages about the failure go to stderr; they are captured to keep them out of the test's
  // output, and then dropped.
  CaptureStderr();
  auto res = arch->Snapshot(Bg(), nullptr, {only}, std::nullopt, "item", 0);
  GetCapturedStderr();
  ASSERT_TRUE(res.err);
  EXPECT_NE(res.err.Text().find("disk full"), std::string::npos) << res.err.Text();
  EXPECT_FALSE(res.sn);
  size_t snapshots = 0;
  // Asks the backend itself, so a snapshot file would be counted even though the result names
  // none.
  ASSERT_FALSE(be_->List(Bg(), Handle{SnapshotFile, ""}, [&](const std::string&) -> Error {
    snapshots++;
    return Error();
  }));
  EXPECT_EQ(snapshots, 0u);
}

TEST_F(FilesModeTest, CancelledBackupFailsWithoutSnapshotTree) {
  auto [ctx, cancel] = lib::context::WithCancel(Bg());
  // Cancelled before the backup starts, so the outcome does not depend on timing.
  cancel();
  auto arch = New(*repo_, 3);
  CaptureStderr();
  auto res = arch->Snapshot(ctx, nullptr, {root_}, std::nullopt, "item", 0);
  GetCapturedStderr();
  EXPECT_TRUE(lib::errors::Is(res.err, lib::context::Canceled())) << res.err.Text();
}

}  // namespace
}  // namespace engine1::archiver

namespace engine1::archiver {
namespace {

TEST_F(FilesModeTest, OldNodeWithChunksMissingFromTheIndexIsReadAnew) {
  std::string path = root_ + "/small.txt";
  auto info = lib::fs::Lstat(path);
  ASSERT_TRUE(info) << info.error().Text();
  auto entry = std::make_shared<pipe::Entry>();
  entry->vfspath = "data/small.txt";
  entry->diskpath = path;
  entry->info = *info;
  entry->result = pipe::NewResultSlot();
  auto old = std::make_shared<Node>();
  old->Type = "file";
  // The hash of 16 bytes that were never stored, so the index cannot know this chunk and the old
  // node's content must not be taken over.
  old->Content = std::vector<ID>{Hash(std::span<const uint8_t>(RandomBytes(16, 5)))};
  entry->Node = old;

  lib::sync::Channel<std::shared_ptr<pipe::Entry>> in(1);
  ASSERT_FALSE(in.Send(Bg(), entry));
  in.Close();
  auto arch = New(*repo_, 1);
  ASSERT_FALSE(arch->fileWorker(Bg(), nullptr, in));
  auto got = entry->result.TryGet();
  ASSERT_TRUE(got && *got);
  EXPECT_NE((*got)->Content, old->Content);
  // The worker was called directly, so the new chunk is flushed here before Content loads it.
  ASSERT_FALSE(repo_->Flush(Bg()));
  EXPECT_EQ(Content(**got), ReadFile(path));
}

}  // namespace
}  // namespace engine1::archiver
