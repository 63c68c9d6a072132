/*
 * Checks the backup readers on real files and on hand-built streams. The fixture switches the
 * backup privilege on, so OpenForBackup tries the backup route before the plain open, while
 * ScriptedApi keeps a real handle for Stat but feeds chosen bytes as the backup stream. The
 * dynamic type of the result tells which route served a file: File for the plain open, a
 * windowsBackup type for the other. The temp folder's file system has to support extended
 * attributes and report holes.
 */
#include "lib/fs/backup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "lib/fs/testutil_test.h"
#include "lib/sebackup/sebackup.h"
#include "lib/winefs/marker.h"

namespace lib::fs {
namespace {

using testing::TempFolder;
using testing::WriteFile;
using Bytes = std::vector<uint8_t>;

// The two overloads let a stream be built from encoded headers and literal text alike; neither
// adds a terminator.
void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
void Append(Bytes& b, std::string_view more) { b.insert(b.end(), more.begin(), more.end()); }
// Encodes the offset that opens a sparse block's data: 40 gives the byte 0x28 and seven zero
// bytes.
Bytes Le64(uint64_t v) {
  Bytes b;
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return b;
}

class PrivilegeOn : public ::testing::Test {
 protected:
  void SetUp() override { sebackup::SetEnabledForTesting(true); }
  // The switch outlives the test object, so it is set back for tests that expect the plain route.
  void TearDown() override { sebackup::SetEnabledForTesting(false); }
  TempFolder tmp;
};

// A backup API whose streams are given bytes, over a real file handle (for Stat).
class ScriptedApi : public BackupApi {
 public:
  Bytes stream;
  // Fails only the backup route's open; a plain open of the same path is unaffected.
  bool failOpen = false;
  // Opens the real path, so Stat reports the size on disk and not the length of the scripted
  // bytes.
  Result<FilePtr> CreateFile(const std::string& path) override {
    if (failOpen) return Fail(MakePathErrno("open", path, EACCES));
    return PlatformBackupApi().CreateFile(path);
  }
  // Ignores the file and gives each reader its own copy of the bytes, read from the start.
  std::unique_ptr<io::ReadCloser> BackupRead(File&) override {
    class R : public io::ReadCloser {
     public:
      explicit R(Bytes b) : r_(std::move(b)) {}
      Result<size_t> Read(std::span<uint8_t> p) override { return r_.Read(p); }
      Error Close() override { return nullptr; }

     private:
      io::BytesReader r_;
    };
    return std::make_unique<R>(stream);
  }
};

TEST(BackupStream, HeadersFromHandMadeBytes) {
  // id 4, attributes 0, size 3, name ":x:$DATA" (16 bytes of UTF-16LE), then the data;
  // then a sparse block at offset 0x1000 with 2 bytes.
  Bytes b = {4, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0};
  // ASCII in UTF-16LE is the character and a zero byte, so 8 characters fill the 16 bytes
  // announced above.
  for (char c : std::string(":x:$DATA")) {
    b.push_back(static_cast<uint8_t>(c));
    b.push_back(0);
  }
  Append(b, "abc");
  // 20 header bytes and 16 name bytes make 36; the data is not part of the encoded header.
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 36), EncodeStreamHeader(4, 0, 3, ":x:$DATA"));
  // Size 10 covers 8 offset bytes and 2 data bytes; Next has to report 2.
  Append(b, Bytes{9, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  Append(b, Bytes{0x00, 0x10, 0, 0, 0, 0, 0, 0});
  Append(b, "zz");

  io::BytesReader src(b);
  BackupStreamReader r(src);
  auto h = r.Next();
  ASSERT_TRUE(h);
  EXPECT_EQ(h->Id, 4u);
  EXPECT_EQ(h->Size, 3);
  EXPECT_EQ(h->Name, ":x:$DATA");
  uint8_t buf[10];
  EXPECT_EQ(*r.Read(std::span<uint8_t>(buf, 2)), 2u);  // the rest is skipped by Next
  h = r.Next();
  ASSERT_TRUE(h);
  EXPECT_EQ(h->Id, 9u);
  EXPECT_EQ(h->Offset, 0x1000);
  EXPECT_EQ(h->Size, 2);
  // The buffer has room for 10, but a read stops at the end of the stream.
  EXPECT_EQ(*r.Read(buf), 2u);
  // The same error means two things: from Read that this stream is used up, from Next that the
  // whole backup stream is.
  EXPECT_EQ(r.Read(buf).error(), io::Eof());
  EXPECT_EQ(r.Next().error(), io::Eof());

  // Cut inside a header and inside the data.
  io::BytesReader cut1(Bytes(b.begin(), b.begin() + 10));
  BackupStreamReader r1(cut1);
  // Only 10 of the 20 header bytes are there, so this is a cut record and not a regular end.
  EXPECT_EQ(r1.Next().error(), io::ErrUnexpectedEof());
  io::BytesReader cut2(Bytes(b.begin(), b.begin() + 37));
  BackupStreamReader r2(cut2);
  ASSERT_TRUE(r2.Next());
  // 37 bytes are the 36-byte header and one of 3 data bytes: the first read gives that byte, the
  // second finds 2 still owed.
  EXPECT_EQ(*r2.Read(buf), 1u);
  EXPECT_EQ(r2.Read(buf).error(), io::ErrUnexpectedEof());
}

TEST_F(PrivilegeOn, LinuxSparseFileReadsAsSparseStream) {
  // Allocated 0-4095 and 8192-12287, size 16384.
  std::string path = tmp / "sparse";
  {
    auto f = Create(path);
    ASSERT_TRUE(f);
    ASSERT_FALSE((*f)->WriteAt(io::AsBytes(std::string(4096, 'A')), 0));
    ASSERT_FALSE((*f)->WriteAt(io::AsBytes(std::string(4096, 'B')), 8192));
    // Growing the file leaves 12288-16383 as a hole, which must come back as zeros although no
    // block mentions it.
    ASSERT_FALSE((*f)->Truncate(16384));
  }
  ASSERT_EQ(setxattr(path.c_str(), "user.note", "hi", 2, 0), 0);

  // The produced backup stream: a sparse data header, two blocks, the named stream.
  auto f = PlatformBackupApi().CreateFile(path);
  ASSERT_TRUE(f);
  auto bfr = PlatformBackupApi().BackupRead(**f);
  BackupStreamReader bsr(*bfr);
  std::vector<std::tuple<uint32_t, uint32_t, int64_t, int64_t, std::string>> got;
  for (;;) {
    // The loop reads no data itself; each Next skips what the stream before it holds.
    auto h = bsr.Next();
    if (!h) {
      EXPECT_EQ(h.error(), io::Eof());
      break;
    }
    got.emplace_back(h->Id, h->Attributes, h->Offset, h->Size, h->Name);
  }
  using T = std::tuple<uint32_t, uint32_t, int64_t, int64_t, std::string>;
  // Block sizes are without the 8 offset bytes, and the trailing hole has no entry.
  EXPECT_THAT(got, ::testing::ElementsAre(T{1, 8, 0, 0, ""}, T{9, 0, 0, 4096, ""}, T{9, 0, 8192, 4096, ""},
                                          T{4, 0, 0, 2, ":user.note:$DATA"}));

  auto r = OpenForBackup(path);
  ASSERT_TRUE(r) << r.error().Text();
  // A plain open would return the same content, so the type has to be checked as well.
  EXPECT_NE(dynamic_cast<windowsBackupSparseStream*>(r->get()), nullptr);
  auto content = io::ReadAllString(**r);
  ASSERT_TRUE(content);
  std::string want = std::string(4096, 'A') + std::string(4096, '\0') + std::string(4096, 'B') + std::string(4096, '\0');
  EXPECT_EQ(*content, want);
  EXPECT_EQ((*(*r)->Stat())->Size(), 16384);
  EXPECT_FALSE((*r)->Close());
}

TEST_F(PrivilegeOn, DenseFileAndFallbacks) {
  std::string path = tmp / "dense";
  WriteFile(path, "plain content");
  auto r = OpenForBackup(path);
  ASSERT_TRUE(r);
  // The sparse reader derives from this class, so the cast proves the backup route but not the
  // dense reader by itself.
  EXPECT_NE(dynamic_cast<windowsBackupFileStream*>(r->get()), nullptr);
  EXPECT_EQ(*io::ReadAllString(**r), "plain content");

  // An empty file: the backup route fails ("Zero-byte data stream"), the plain open serves.
  WriteFile(tmp / "empty", "");
  auto e = OpenForBackup(tmp / "empty");
  ASSERT_TRUE(e);
  EXPECT_NE(dynamic_cast<File*>(e->get()), nullptr);
  EXPECT_EQ(*io::ReadAllString(**e), "");

  // Neither route: both errors.
  auto m = OpenForBackup(tmp / "missing");
  ASSERT_FALSE(m);
  std::string p = tmp / "missing";
  // The backup route's error comes first with both of its prefixes, then that of the plain open.
  EXPECT_EQ(m.error().Text(), "BackupRead: CreateFile: open " + p + ": No such file or directory. " +
                                  "Additionally, Open failed because: open " + p + ": No such file or directory");

  // The backup API cannot open it but a plain open can: the plain file, no error.
  ScriptedApi api;
  api.failOpen = true;
  auto pl = OpenForBackupWith(api, path);
  ASSERT_TRUE(pl);
  EXPECT_NE(dynamic_cast<File*>(pl->get()), nullptr);
}

TEST_F(PrivilegeOn, SyntheticStreams) {
  std::string path = tmp / "f";
  WriteFile(path, std::string(100, 'x'));  // Stat of the handle: size 100

  struct Case {
    std::string name;
    Bytes stream;
    std::string wantContent;  // when wantError is empty
    std::string wantError;
  };
  // One block of 3 bytes at offset 10, then a named stream whose data must not show up in the
  // content.
  Bytes sparseWithAds = EncodeStreamHeader(1, 8, 0, "");
  Append(sparseWithAds, EncodeStreamHeader(9, 0, 8 + 3, ""));
  Append(sparseWithAds, Le64(10));
  Append(sparseWithAds, "abc");
  Append(sparseWithAds, EncodeStreamHeader(4, 0, 5, ":ads:$DATA"));
  Append(sparseWithAds, "trail");

  // The security stream in front checks that the search goes on to id 1; the named stream behind
  // checks that reading stops after the 5 bytes of the data stream.
  Bytes dataThenAds = EncodeStreamHeader(3, 0, 4, "");
  Append(dataThenAds, "secu");
  Append(dataThenAds, EncodeStreamHeader(1, 0, 5, ""));
  Append(dataThenAds, "hello");
  Append(dataThenAds, EncodeStreamHeader(4, 0, 5, ":ads:$DATA"));
  Append(dataThenAds, "trail");

  // The blocks cover 40-60 and 50-52, so the second starts before the position reached after the
  // first.
  Bytes badOrder = EncodeStreamHeader(1, 8, 0, "");
  Append(badOrder, EncodeStreamHeader(9, 0, 8 + 20, ""));
  Append(badOrder, Le64(40));
  Append(badOrder, std::string(20, 'q'));
  Append(badOrder, EncodeStreamHeader(9, 0, 8 + 2, ""));
  Append(badOrder, Le64(50));
  Append(badOrder, "rr");

  Bytes noData = EncodeStreamHeader(4, 0, 1, ":a:$DATA");
  Append(noData, "1");
  Append(noData, EncodeStreamHeader(4, 0, 1, ":b:$DATA"));
  Append(noData, "2");

  // Without a block, the sparse reader has only the size from Stat to go by.
  Bytes holesOnly = EncodeStreamHeader(1, 8, 0, "");

  std::vector<Case> cases = {
      {"sparse then named stream", sparseWithAds, std::string(10, '\0') + "abc" + std::string(87, '\0'), ""},
      {"data then named stream", dataThenAds, "hello", ""},
      {"no allocated range", holesOnly, std::string(100, '\0'), ""},
      {"bad ordering", badOrder, "", "Bad sparse block ordering (found range 50-52 after position 60)"},
  };
  for (const auto& c : cases) {
    ScriptedApi api;
    api.stream = c.stream;
    auto r = OpenForBackupWith(api, path);
    // Opening succeeds for the bad order too, since only the first block header has been read by
    // then; the error comes once reading has passed the first block.
    ASSERT_TRUE(r) << c.name << ": " << r.error().Text();
    auto content = io::ReadAllString(**r);
    if (c.wantError.empty()) {
      ASSERT_TRUE(content) << c.name << ": " << content.error().Text();
      EXPECT_EQ(*content, c.wantContent) << c.name;
    } else {
      ASSERT_FALSE(content) << c.name;
      EXPECT_EQ(content.error().Text(), c.wantError) << c.name;
    }
  }

  // No data stream: the backup route fails after the named streams, and the plain open
  // serves the file. The error text shows when the plain open fails too.
  ScriptedApi api;
  api.stream = noData;
  auto r = OpenForBackupWith(api, path);
  ASSERT_TRUE(r);
  EXPECT_NE(dynamic_cast<File*>(r->get()), nullptr);
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  if (geteuid() != 0) {
    auto both = OpenForBackupWith(api, path);
    ASSERT_FALSE(both);
    EXPECT_THAT(both.error().Text(), ::testing::StartsWith("BackupRead: After 2 segments: EOF. Additionally"));
  }
}

TEST(OpenForBackupPlain, PrivilegeOffZeroByteAndEfs) {
  // Set explicitly, so the result does not depend on tests run before.
  sebackup::SetEnabledForTesting(false);
  TempFolder tmp;
  std::string p = tmp / "missing";
  auto m = OpenForBackup(p);
  ASSERT_FALSE(m);
  // The backup route was not tried, so the text has the Open prefix alone.
  EXPECT_EQ(m.error().Text(), "Open: open " + p + ": No such file or directory");

  WriteFile(tmp / "f", "abc");
  auto plain = OpenForBackup(tmp / "f");
  ASSERT_TRUE(plain);
  EXPECT_NE(dynamic_cast<File*>(plain->get()), nullptr);

  auto z = OpenZeroByteFile(tmp / "f");
  uint8_t buf[4];
  // The reader ends at once although the file holds 3 bytes, while Stat still tells the real size.
  EXPECT_EQ(z->Read(buf).error(), io::Eof());
  EXPECT_EQ((*z->Stat())->Size(), 3);
  EXPECT_FALSE(z->Close());

  ASSERT_EQ(setxattr((tmp / "f").c_str(), winefs::kMarkerAttribute, "1", 1, 0), 0);
  auto efs = OpenForBackup_WinEFS(tmp / "f");
  ASSERT_TRUE(efs);
  auto rawForm = io::ReadAllString(**efs);
  ASSERT_TRUE(rawForm);
  // The length is given because the literal contains zero bytes, at which the string constructor
  // would otherwise stop: 8 + 8 + 3 = 19.
  EXPECT_EQ(*rawForm, std::string("QEFSRAW1\x03\0\0\0\0\0\0\0abc", 19));
  EXPECT_TRUE(AttributeData(**(*efs)->Stat())->FileAttributes & kAttrEncrypted);
  EXPECT_FALSE((*efs)->Close());
  auto efsMissing = OpenForBackup_WinEFS(p);
  ASSERT_FALSE(efsMissing);
  // The raw route adds only its own prefix and does not fall back to a plain open.
  EXPECT_EQ(efsMissing.error().Text(), "OpenEncryptedFileRaw: The system cannot find the file specified.");
}

}  // namespace
}  // namespace lib::fs
