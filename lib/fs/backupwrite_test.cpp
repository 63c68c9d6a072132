#include "lib/fs/backupwrite.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "lib/fs/backup.h"
#include "lib/fs/backupstream.h"
#include "tests/support/data_runs.h"
#include "tests/support/temp_dir.h"

namespace lib::fs {
namespace {

using tests::support::DataRuns;

std::string ReadFileText(const std::string& path) {
  auto f = Open(path);
  if (!f) return "<" + f.error().Text() + ">";
  auto all = io::ReadAllString(**f);
  return all ? *all : "<" + all.error().Text() + ">";
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

int64_t AllocatedBytes(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return static_cast<int64_t>(st.st_blocks) * 512;
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  auto f = Open(dir);
  if (!f) return names;
  auto n = (*f)->Readdirnames(0);
  return n ? *n : names;
}

TEST(RestoreFile, AppearsUnderItsNameOnlyWhenCommitted) {
  tests::support::TempDir dir;
  std::string path = dir / "a.txt";
  {
    std::string old = "old content";
    auto f = Create(path);
    ASSERT_TRUE(f);
    ASSERT_FALSE(io::WriteString(**f, old));
  }
  auto f = RestoreFile::Create(path, 0600);
  ASSERT_TRUE(f) << f.error().Text();
  ASSERT_FALSE(io::WriteString(**f, "new content"));
  // The old file is untouched while the new one is written, without a name or, where
  // the file system has no such files, under a temporary one beside it.
  EXPECT_EQ(ReadFileText(path), "old content");
  std::string temp = (*f)->TempPath();
  if (temp.empty()) {
    EXPECT_EQ(Entries(dir.Path()).size(), 1u);
  } else {
    EXPECT_EQ(temp.rfind(dir.Path() + "/.a.txt.restore-", 0), 0u) << temp;
    EXPECT_TRUE(Exists(temp));
  }
  ASSERT_FALSE((*f)->Commit());
  EXPECT_EQ(ReadFileText(path), "new content");
  EXPECT_EQ(Entries(dir.Path()).size(), 1u);
  // Private while incomplete; in place it has a new file's permissions, not 0600.
  mode_t mask = ::umask(022);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(RestoreFile, AbandonedFileLeavesNothing) {
  tests::support::TempDir dir;
  std::string path = dir / "b.bin";
  {
    auto f = RestoreFile::Create(path, 0600);
    ASSERT_TRUE(f);
    ASSERT_FALSE(io::WriteString(**f, "partial"));
    // Dropped without Commit, as after a failed content restore.
  }
  EXPECT_FALSE(Exists(path));
  EXPECT_TRUE(Entries(dir.Path()).empty());
  // A commit that cannot rename (the target is a non-empty folder) fails and cleans up.
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((path + "/x").c_str(), 0700), 0);
  auto f = RestoreFile::Create(path, 0600);
  ASSERT_TRUE(f);
  Error err = (*f)->Commit();
  ASSERT_TRUE(err);
  EXPECT_NE(err.Text().find("rename"), std::string::npos) << err.Text();
  EXPECT_EQ(Entries(dir.Path()).size(), 1u);
}

TEST(RestoreFile, ZeroBlocksBecomeHoles) {
  tests::support::TempDir dir;
  std::string path = dir / "sparse";
  std::vector<uint8_t> content(16 * 4096 + 100, 0);
  for (size_t i = 0; i < 4096; ++i) content[i] = 'a';
  for (size_t i = 2 * 4096 + 7; i < 5 * 4096 - 3; ++i) content[i] = 'd';  // a run of three blocks
  for (size_t i = 8 * 4096 + 5; i < 8 * 4096 + 50; ++i) content[i] = 'b';
  for (size_t c = 16 * 4096 + 1; c < content.size(); ++c) content[c] = 'c';
  // Pieces that do not follow block boundaries, the whole at once (runs of blocks with
  // data and of zeros), and a piece short of a block before the rest.
  for (std::vector<size_t> pieces : {std::vector<size_t>(content.size() / 1000 + 1, 1000),
                                     std::vector<size_t>{content.size()}, std::vector<size_t>{100, content.size()}}) {
    auto f = RestoreFile::Create(path, 0600);
    ASSERT_TRUE(f);
    size_t off = 0;
    for (size_t piece : pieces) {
      size_t n = std::min(piece, content.size() - off);
      ASSERT_FALSE(io::WriteAll(**f, std::span(content).subspan(off, n)));
      off += n;
    }
    ASSERT_FALSE((*f)->Commit());
    auto got = ReadFileText(path);
    EXPECT_EQ(got, std::string(content.begin(), content.end())) << pieces.size();
    EXPECT_LT(AllocatedBytes(path), static_cast<int64_t>(content.size()) / 2) << pieces.size();
  }

  // Content that ends in a hole still has its full length.
  std::string tail = dir / "tail";
  auto g = RestoreFile::Create(tail, 0600);
  ASSERT_TRUE(g);
  std::vector<uint8_t> zeros(3 * 4096, 0);
  zeros[0] = 1;
  ASSERT_FALSE(io::WriteAll(**g, zeros));
  ASSERT_FALSE((*g)->Commit());
  auto st = Stat(tail);
  ASSERT_TRUE(st);
  EXPECT_EQ((*st)->Size(), 3 * 4096);
}

// A block is a hole only when every one of its bytes is zero: one whose only non-zero
// byte is its last (or its first) is written, in order and at offsets alike.
TEST(RestoreFile, ABlockWithOneByteAtAnEdgeIsNoHole) {
  tests::support::TempDir dir;
  constexpr size_t kB = 4096;
  std::vector<uint8_t> content(6 * kB, 0);
  content[kB - 1] = 0x01;      // the first block's last byte
  content[3 * kB - 1] = 0x80;  // the third's last
  content[4 * kB] = 0x02;      // the fifth's first
  content[6 * kB - 1] = 0x40;  // the last byte of the file
  std::string serial = dir / "serial", atOffsets = dir / "at";
  {
    auto f = RestoreFile::Create(serial, 0600);
    ASSERT_TRUE(f);
    ASSERT_FALSE(io::WriteAll(**f, content));
    ASSERT_FALSE((*f)->Commit());
  }
  {
    auto f = RestoreFile::Create(atOffsets, 0600);
    ASSERT_TRUE(f);
    for (size_t b = 6; b-- > 0;) {
      ASSERT_FALSE((*f)->WriteAt(std::span(content).subspan(b * kB, kB), static_cast<int64_t>(b * kB)));
    }
    ASSERT_FALSE((*f)->Commit());
  }
  for (const std::string& path : {serial, atOffsets}) {
    SCOPED_TRACE(path);
    auto got = ReadFileText(path);
    ASSERT_EQ(got.size(), content.size());
    EXPECT_TRUE(got == std::string(content.begin(), content.end()));
    EXPECT_EQ(static_cast<uint8_t>(got[kB - 1]), 0x01);
    EXPECT_EQ(static_cast<uint8_t>(got[3 * kB - 1]), 0x80);
  }
  // The two blocks of zeros alone are holes.
  EXPECT_EQ(DataRuns(serial), DataRuns(atOffsets));
}

// Pieces of a file written at their offsets, out of order and from several tasks at
// once, give the file that one writer in order gives: the same bytes and length, and
// the same blocks left as holes, whether a piece's edge falls inside a block of zeros,
// of data, or one of each, and when the content ends in zeros.
TEST(RestoreFile, PiecesWrittenSideBySideKeepContentAndHoles) {
  tests::support::TempDir dir;
  constexpr size_t kB = 4096;
  std::vector<uint8_t> content(40 * kB + 1234, 0);
  auto fill = [&](size_t from, size_t to, uint8_t v) {
    for (size_t i = from; i < to; ++i) content[i] = static_cast<uint8_t>(v + i % 5);
  };
  fill(0, kB, 'a');
  fill(3 * kB + 100, 7 * kB - 9, 'b');  // starts and ends inside blocks
  fill(12 * kB + 4000, 12 * kB + 4090, 'c');  // a block's last bytes only
  fill(20 * kB, 20 * kB + 1, 'd');            // a block's first byte only
  fill(30 * kB + 77, 31 * kB + 3, 'e');
  // Then zeros to the end (more than a block, the last one short).
  // Cut at block edges, inside data, inside zeros, and at the data's edges.
  std::vector<size_t> cuts{0,           1000,         kB,          3 * kB + 100, 5 * kB,      9 * kB + 5,
                           12 * kB + 4050, 20 * kB + 1, 25 * kB,  30 * kB + 2000, 31 * kB + 3, 36 * kB + 17,
                           content.size()};
  std::string serial = dir / "serial", sideBySide = dir / "side";
  {
    auto f = RestoreFile::Create(serial, 0600);
    ASSERT_TRUE(f);
    ASSERT_FALSE(io::WriteAll(**f, content));
    ASSERT_FALSE((*f)->Commit());
  }
  {
    auto f = RestoreFile::Create(sideBySide, 0600);
    ASSERT_TRUE(f);
    RestoreFile& file = **f;
    std::atomic<size_t> next{0};
    std::vector<size_t> order;  // the pieces, last first
    for (size_t i = cuts.size() - 1; i-- > 0;) order.push_back(i);
    std::vector<std::thread> writers;
    std::atomic<int> failed{0};
    for (int w = 0; w < 3; ++w) {
      writers.emplace_back([&] {
        for (size_t k; (k = next.fetch_add(1)) < order.size();) {
          size_t i = order[k];
          if (file.WriteAt(std::span(content).subspan(cuts[i], cuts[i + 1] - cuts[i]), static_cast<int64_t>(cuts[i]))) {
            failed++;
          }
        }
      });
    }
    for (auto& t : writers) t.join();
    ASSERT_EQ(failed.load(), 0);
    EXPECT_EQ(file.Size(), static_cast<int64_t>(content.size()));
    ASSERT_FALSE(file.Commit());
  }
  EXPECT_EQ(ReadFileText(sideBySide), std::string(content.begin(), content.end()));
  EXPECT_EQ(DataRuns(sideBySide), DataRuns(serial));
  EXPECT_EQ(AllocatedBytes(sideBySide), AllocatedBytes(serial));
  EXPECT_LT(AllocatedBytes(sideBySide), static_cast<int64_t>(content.size()) / 2);

  // A file begun in order takes no pieces at offsets.
  auto g = RestoreFile::Create(dir / "mixed", 0600);
  ASSERT_TRUE(g);
  ASSERT_FALSE(io::WriteAll(**g, std::span(content).first(10)));
  EXPECT_TRUE((*g)->WriteAt(std::span(content).subspan(10, 10), 10));
}

// A count the kernel keeps of this process's writes so far, "syscw:" (calls) or
// "wchar:" (bytes handed to them); -1 where it keeps none.
int64_t WriteCount(std::string_view which) {
  std::ifstream io("/proc/self/io");
  std::string key;
  int64_t v = 0;
  while (io >> key >> v) {
    if (key == which) return v;
  }
  return -1;
}
int64_t WriteCalls() { return WriteCount("syscw:"); }

// A blob's worth of data reaches the file in a few calls, not one per block; a zero
// block inside it still splits it around a hole.
TEST(RestoreFile, ConsecutiveDataBlocksGoOutInOneCall) {
  if (WriteCalls() < 0) GTEST_SKIP() << "no write count in /proc/self/io";
  tests::support::TempDir dir;
  std::string path = dir / "runs";
  std::vector<uint8_t> content(8u << 20);
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7 + 1);
  std::fill_n(content.begin() + 100 * 4096, 4096, 0);
  auto f = RestoreFile::Create(path, 0600);
  ASSERT_TRUE(f);
  const int64_t before = WriteCalls(), bytesBefore = WriteCount("wchar:");
  ASSERT_FALSE(io::WriteAll(**f, content));
  int64_t calls = WriteCalls() - before;
  ASSERT_FALSE((*f)->Commit());
  const int64_t bytes = WriteCount("wchar:") - bytesBefore;
  EXPECT_LE(calls, 8) << "write calls for " << content.size() / 4096 << " blocks";
  // The zero block is never written. The bytes handed to the kernel tell it, not the
  // blocks the file system allocates: under a load of syncs it may fill a one-block
  // hole between two written runs itself.
  EXPECT_EQ(bytes, static_cast<int64_t>(content.size()) - 4096);
  auto got = ReadFileText(path);
  EXPECT_TRUE(got == std::string(content.begin(), content.end()));
}

// Owner, mode and times set on the open file before Commit are those of the file in
// place; a partial last block and a trailing hole are written first, so they do not
// move its modification time.
TEST(RestoreFile, MetadataSetBeforeCommitHolds) {
  tests::support::TempDir dir;
  for (const std::vector<uint8_t>& content : {std::vector<uint8_t>(5000, 'x'), std::vector<uint8_t>(3 * 4096, 0),
                                              std::vector<uint8_t>{}}) {
    std::string path = dir / ("m" + std::to_string(content.size()));
    auto f = RestoreFile::Create(path, 0600);
    ASSERT_TRUE(f);
    ASSERT_FALSE(io::WriteAll(**f, content));
    struct timespec at {1600000000, 123456789}, mt {1500000000, 987654321};
    ASSERT_FALSE((*f)->SetOwner(::geteuid(), ::getegid()));
    ASSERT_FALSE((*f)->SetMode(0751));
    ASSERT_FALSE((*f)->SetTimes(at, mt));
    EXPECT_FALSE((*f)->Write(content).has_value());  // the content has ended
    ASSERT_FALSE((*f)->Commit());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, static_cast<off_t>(content.size()));
    EXPECT_EQ(st.st_mode & 0777, 0751u & ~ProcessUmask());
    EXPECT_EQ(st.st_mtim.tv_sec, mt.tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, mt.tv_nsec);
    EXPECT_EQ(st.st_atim.tv_nsec, at.tv_nsec);
    EXPECT_EQ(ReadFileText(path), std::string(content.begin(), content.end()));
  }
  EXPECT_EQ(Entries(dir.Path()).size(), 3u);  // no temporary names left
}

TEST(RestoreMetadata, NanosecondTimesAndOwner) {
  tests::support::TempDir dir;
  std::string path = dir / "t";
  ASSERT_TRUE(Create(path));
  struct timespec at {1600000000, 123456789}, mt {1500000000, 987654321};
  ASSERT_FALSE(UtimesNano(path, at, mt));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_atim.tv_sec, at.tv_sec);
  EXPECT_EQ(st.st_atim.tv_nsec, at.tv_nsec);
  EXPECT_EQ(st.st_mtim.tv_sec, mt.tv_sec);
  EXPECT_EQ(st.st_mtim.tv_nsec, mt.tv_nsec);
  Error err = UtimesNano(dir / "missing", at, mt);
  ASSERT_TRUE(err);
  EXPECT_TRUE(IsNotExist(err));
  // Giving a file to its own owner is always allowed.
  EXPECT_FALSE(Lchown(path, ::geteuid(), ::getegid()));
}

// The stream that the backup reader makes of a file, written back into a new file.
TEST(BackupStreamWriter, RestoresWhatTheBackupReaderProduces) {
  tests::support::TempDir dir;
  std::string src = dir / "src";
  {
    int fd = ::open(src.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    std::string a(4096, 'x'), b(4096, 'y');
    ASSERT_EQ(::pwrite(fd, a.data(), a.size(), 0), 4096);
    ASSERT_EQ(::pwrite(fd, b.data(), b.size(), 64 * 1024), 4096);
    ASSERT_EQ(::ftruncate(fd, 128 * 1024), 0);
    ::close(fd);
  }
  bool haveXattr = ::setxattr(src.c_str(), "user.note", "hello", 5, 0) == 0;
  bool sparse = AllocatedBytes(src) < 128 * 1024;

  auto in = PlatformBackupApi().CreateFile(src);
  ASSERT_TRUE(in);
  auto reader = PlatformBackupApi().BackupRead(**in);
  auto stream = io::ReadAll(*reader);
  ASSERT_TRUE(stream) << stream.error().Text();

  for (size_t piece : {size_t{1}, size_t{7}, size_t{65536}}) {
    std::string dst = dir / ("dst" + std::to_string(piece));
    auto out = Create(dst);
    ASSERT_TRUE(out);
    BackupStreamWriter w(**out);
    w.SetSparseSize(128 * 1024);
    for (size_t off = 0; off < stream->size(); off += piece) {
      size_t n = std::min(piece, stream->size() - off);
      ASSERT_TRUE(w.Write(std::span(*stream).subspan(off, n)));
    }
    ASSERT_FALSE(w.Close());
    ASSERT_FALSE((*out)->Close());
    EXPECT_EQ(ReadFileText(dst), ReadFileText(src)) << piece;
    if (sparse) {
      EXPECT_LT(AllocatedBytes(dst), 128 * 1024);
    }
    if (haveXattr) {
      char buf[16] = {};
      EXPECT_EQ(::getxattr(dst.c_str(), "user.note", buf, sizeof buf), 5);
      EXPECT_EQ(std::string(buf, 5), "hello");
    }
  }
}

TEST(BackupStreamWriter, CutShortStreamFails) {
  tests::support::TempDir dir;
  auto out = Create(dir / "x");
  ASSERT_TRUE(out);
  auto head = EncodeStreamHeader(kBackupData, 0, 10, "");
  {
    BackupStreamWriter w(**out);
    ASSERT_TRUE(w.Write(std::span(head).first(12)));
    EXPECT_EQ(w.Close(), io::ErrUnexpectedEof());
  }
  {
    BackupStreamWriter w(**out);
    ASSERT_TRUE(w.Write(head));
    std::string five = "12345";
    ASSERT_TRUE(w.Write(io::AsBytes(five)));
    EXPECT_EQ(w.Close(), io::ErrUnexpectedEof());
  }
}

}  // namespace
}  // namespace lib::fs
