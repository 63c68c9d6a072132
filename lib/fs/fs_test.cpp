/*
 * Checks the file-system layer in two ways: path forms, attribute rules and the choice of volume
 * query run on plain values or a fake, while the wrappers, open files and temporary files work on
 * real entries in a TempFolder. An Error is true when it holds a failure, so EXPECT_FALSE around a
 * call such as Remove or Close means that it succeeded. Results are the other way round: true
 * means a value is there. Exact error texts are compared in many places, so a change of wording in
 * the layer shows up here.
 */
#include "lib/fs/fs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "lib/fs/testutil_test.h"
#include "tests/support/file_size_limit.h"
#include "lib/utf16le/utf16le.h"
#include "lib/winefs/marker.h"
#include "lib/winerror/winerror.h"

namespace lib::fs {
namespace {

using testing::TempFolder;
using testing::WriteFile;

// Each case runs in two steps: WindowsAbs makes the path absolute for the given current folder,
// then FixPathWith adds the long-path prefix. The table covers paths that already carry the
// prefix, network paths, relative paths and a path that takes just the drive from the current
// folder: "\top" in "D:\work" lands on D:.
TEST(PathForm, LongPathForms) {
  struct Case {
    std::string path, cwd, want;
  };
  std::vector<Case> cases = {
      {"C:\\data\\x", "C:\\work", "\\\\?\\C:\\data\\x"},
      {"\\\\srv\\share\\x", "C:\\work", "\\\\?\\UNC\\srv\\share\\x"},
      {"\\\\?\\C:\\already", "C:\\work", "\\\\?\\C:\\already"},
      {"\\\\?\\UNC\\srv\\s", "C:\\work", "\\\\?\\UNC\\srv\\s"},
      {"rel\\file", "C:\\work", "\\\\?\\C:\\work\\rel\\file"},
      {"C:/data/./y/../x", "C:\\work", "\\\\?\\C:\\data\\x"},
      {"\\top", "D:\\work", "\\\\?\\D:\\top"},
      // Two slashes are not a network path for step 1: step 2 prefixes the absolute form.
      {"//srv/share/x", "C:\\work", "\\\\?\\\\\\srv\\share\\x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FixPathWith(c.path, WindowsAbs(c.path, c.cwd)), c.want) << c.path;
  }
  // With the platform's absolute form: the current folder joined to the path.
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  // The platform's form only puts the prefix in front of the native absolute path; the slashes
  // stay slashes.
  EXPECT_EQ(FixPath("a/b"), "\\\\?\\" + std::string(cwd) + "/a/b");
  EXPECT_EQ(Abs("/x/../y"), "/x/../y");  // already absolute: unchanged
  EXPECT_EQ(Abs("x/../y"), std::string(cwd) + "/y");
}

// The small path helpers, which other functions lean on: MkdirAll, for one, uses IsVolumeName and
// ParentForMkdirAll to know where to stop.
TEST(PathForm, Predicates) {
  EXPECT_TRUE(EqualPath("C:\\data\\", "C:/data"));
  EXPECT_FALSE(EqualPath("c:\\data", "C:\\data"));
  EXPECT_TRUE(EqualPath("\\", "/"));
  EXPECT_TRUE(EqualPath("/a//", "/a"));
  // Only trailing separators are ignored; a doubled one in the middle still makes the paths
  // differ.
  EXPECT_FALSE(EqualPath("/a/b", "/a//b"));

  for (const char* yes : {"C", "z", "A", "Z"}) EXPECT_TRUE(IsDriveLetter(yes)) << yes;
  // "[" comes right after "Z" in ASCII and so tests the edge of the range. The accented letter is
  // two bytes long and fails as not being a single ASCII letter.
  for (const char* no : {"C:", "1", "", "\xC3\xA9", "["}) EXPECT_FALSE(IsDriveLetter(no)) << no;

  for (const char* yes : {"C:", "\\\\server\\share", "\\\\?\\C:", "\\\\?\\UNC\\srv\\share"}) {
    EXPECT_TRUE(IsVolumeName(yes)) << yes;
  }
  // A separator after the drive makes it a root folder and no longer a bare volume name; a server
  // without a share is not a volume either.
  for (const char* no : {"C:\\", "/", "", "\\\\server", "\\\\server\\share\\x", "C:\\a"}) {
    EXPECT_FALSE(IsVolumeName(no)) << no;
  }

  // The trailing separator is dropped before the last name is cut off, otherwise the parent would
  // be the folder itself.
  EXPECT_EQ(ParentForMkdirAll("C:\\a\\b\\"), "C:\\a");
  EXPECT_EQ(ParentForMkdirAll("/a/b"), "/a");
  // The empty parent, not "/", is what ends the recursion of MkdirAll for a folder directly below
  // the root.
  EXPECT_EQ(ParentForMkdirAll("/a"), "");
  EXPECT_EQ(ParentForMkdirAll("a"), "");
  // In a path that contains slashes a backslash is an ordinary character of a name, as it is on
  // Linux, so the last name here is "a\b\c".
  EXPECT_EQ(ParentForMkdirAll("/d/a\\b\\c"), "/d");
  EXPECT_EQ(ParentForMkdirAll("/d/a\\b/c"), "/d/a\\b");
  EXPECT_EQ(Clean("a//b/../c/."), "a/c");
  // A ".." at the root has nowhere to go and is dropped.
  EXPECT_EQ(Clean("/../x"), "/x");
  EXPECT_EQ(Clean(""), ".");
}

// Covers the mapping from drive-rooted paths to native ones: letter case, both separators,
// repeated and trailing separators, the long-path prefix and dots.
TEST(DriveMap, DriveRootedPathsMapIntoTheDrivesFolder) {
  struct Case {
    std::string path, want;
  };
  std::vector<Case> cases = {
      {"C:", "/drives/C"},
      {"C:\\", "/drives/C"},
      {"C:\\WindowsImageBackup", "/drives/C/WindowsImageBackup"},
      {"c:\\Windows\\System32\\wbadmin.exe", "/drives/C/Windows/System32/wbadmin.exe"},
      {"D:/data//x\\y\\", "/drives/D/data/x/y"},
      {"\\\\?\\E:\\long\\form", "/drives/E/long/form"},
      {"C:\\a\\.\\b\\..\\c", "/drives/C/a/c"},
      // ".." stops at the drive's root, as on Windows: nothing outside the drive's folder.
      {"C:\\..\\..\\etc\\passwd", "/drives/C/etc/passwd"},
      {"C:\\a\\..\\..\\D\\x", "/drives/C/D/x"},
  };
  for (const auto& c : cases) {
    // The drives folder has a trailing slash here and none in the second loop; the wanted paths
    // show that it is not doubled.
    auto got = DrivePathIn("/drives/", c.path);
    ASSERT_TRUE(got) << c.path << ": " << got.error().Text();
    EXPECT_EQ(*got, c.want) << c.path;
    // The predicate and the mapping must agree on what is drive-rooted, so both loops ask both.
    EXPECT_TRUE(IsDriveRooted(c.path)) << c.path;
  }

  // Not drive-rooted: relative to a drive's current folder, native, network or empty.
  for (const char* no : {"C:rel", "/tmp/x", "rel\\x", "\\\\srv\\share\\x", "", "1:\\x", "\\\\?\\UNC\\s\\h"}) {
    EXPECT_FALSE(IsDriveRooted(no)) << no;
    auto got = DrivePathIn("/drives", no);
    ASSERT_FALSE(got) << no;
    // The code is compared and not just the failure, because a path of the wrong form must stay
    // distinguishable from a drive that does not exist, which gives "path not found".
    EXPECT_EQ(winerror::CodeOf(got.error()), winerror::kInvalidName) << no;
  }
}

// With no drives folder a well-formed drive path fails like a missing drive. The second half
// changes the setting between calls and expects each DrivePath call to follow it.
TEST(DriveMap, NoDriveExistsWithoutTheSetting) {
  auto got = DrivePathIn("", "C:\\WindowsImageBackup");
  ASSERT_FALSE(got);
  EXPECT_TRUE(IsNotExist(got.error()));
  EXPECT_EQ(got.error().Text(), "drive C:\\WindowsImageBackup: The system cannot find the path specified.");

  const char* old = std::getenv("QUARN_DRIVES_DIR");
  // Copied into a string because the pointer from getenv may no longer be valid once the variable
  // is changed below. The old value is put back at the end, since the environment is shared by all
  // tests of the process.
  std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::unsetenv("QUARN_DRIVES_DIR");
  EXPECT_FALSE(DrivePath("C:"));
  ::setenv("QUARN_DRIVES_DIR", "", 1);
  // A variable that is set but empty means the same as one that is not set.
  EXPECT_FALSE(DrivePath("C:"));
  ::setenv("QUARN_DRIVES_DIR", "/srv/drives", 1);
  auto set = DrivePath("C:\\x");
  ASSERT_TRUE(set);
  EXPECT_EQ(*set, "/srv/drives/C/x");
  if (saved) ::setenv("QUARN_DRIVES_DIR", saved->c_str(), 1);
  else ::unsetenv("QUARN_DRIVES_DIR");
}

// Runs NewUUID on several threads at once and checks both the form and that no value occurs twice,
// within a thread or between threads.
TEST(NewUUID, RandomVersion4FormDistinctAcrossThreads) {
  static const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  // A pool of 512 bytes holds 32 UUIDs, so 3000 of them need 94 fills in each thread.
  constexpr int kThreads = 4, kEach = 3000;  // several refills of each thread's pool
  std::vector<std::vector<std::string>> got(kThreads);
  {
    // The jthreads join when this block ends, so the lists are complete before they are read
    // below.
    std::vector<std::jthread> ts;
    for (int t = 0; t < kThreads; ++t) {
      ts.emplace_back([&, t] {
        // Needs no lock: the outer vector has its final size and each thread appends to its own
        // list.
        for (int i = 0; i < kEach; ++i) got[t].push_back(NewUUID());
      });
    }
  }
  std::set<std::string> all;
  for (const auto& v : got) {
    for (const auto& u : v) {
      ASSERT_TRUE(std::regex_match(u, form)) << u;
      all.insert(u);
    }
  }
  // A set keeps equal values once, so any repeat would leave fewer than 12000.
  EXPECT_EQ(all.size(), size_t{kThreads} * kEach);
}

// Mode words are derived from the attribute bits and the kind of handle; the time conversions are
// checked with worked values.
TEST(FileInfoRules, ModeWordFromAttributes) {
  struct Case {
    uint32_t attrs;
    HandleKind kind;
    FileMode want;
  };
  // The lowest attribute bit removes the write permissions: 0x20 gives 0666 and 0x21 gives 0444.
  // Folders get the execute bits in addition.
  std::vector<Case> cases = {
      {0x20, HandleKind::Disk, 0666},
      {0x21, HandleKind::Disk, 0444},
      {0x10, HandleKind::Disk, ModeDir | 0777},
      {0x11, HandleKind::Disk, ModeDir | 0555},
      {0x410, HandleKind::Disk, ModeSymlink | 0666},  // reparse point: link flag and nothing else
      {0x401, HandleKind::Disk, ModeSymlink | 0444},
      {0x80, HandleKind::CharDevice, ModeCharDevice | 0666},
      {0x80, HandleKind::Pipe, ModeNamedPipe | 0666},
  };
  for (const auto& c : cases) EXPECT_EQ(ModeFromAttributes(c.attrs, c.kind), c.want) << std::hex << c.attrs;

  // FILETIME of the Unix epoch: 11644473600 s after 1601-01-01, in 100 ns units.
  EXPECT_EQ(FiletimeFromTime(Time{}), 116444736000000000ULL);
  // 1700000000 s are 17000000000000000 ticks of 100 ns, and 123456 microseconds are 1234560 more.
  // Whole microseconds fit the tick, so the way back below is exact.
  Time t = Time(std::chrono::seconds(1700000000)) + std::chrono::microseconds(123456);
  EXPECT_EQ(FiletimeFromTime(t), 116444736000000000ULL + 17000000000000000ULL + 1234560ULL);
  EXPECT_EQ(TimeFromFiletime(FiletimeFromTime(t)), t);
}

// Three rules behind Lstat are tested without a disk: the folder view of a reparse point, the
// action for each tag, and reading the tag from file information.
TEST(FileInfoRules, AlwaysDirAndReparseTags) {
  auto inner = std::make_shared<const SimpleFileInfo>("n", 5, ModeSymlink | 0666, Time{},
                                                      Win32FileAttributeData{0x400, 1, 2, 3, 0, 5});
  AlwaysDirFileInfo d(inner);
  EXPECT_TRUE(d.IsDir());
  // The folder view replaces the whole mode, permission bits and link flag included, while name,
  // size and attribute record come from the inner information.
  EXPECT_EQ(d.Mode(), ModeDir);
  EXPECT_EQ(d.Name(), "n");
  EXPECT_EQ(d.Size(), 5);
  ASSERT_NE(AttributeData(d), nullptr);
  EXPECT_EQ(AttributeData(d)->CreationTime, 1u);

  struct Case {
    uint32_t tag;
    LstatAction want;
  };
  std::vector<Case> cases = {
      {0xA0000003, LstatAction::Link},      {0xA000000C, LstatAction::Link},
      {0x80000013, LstatAction::Follow},    {0x80000018, LstatAction::AlwaysDir},
      {0x9000001A, LstatAction::AlwaysDir},  // another tag with the directory bit
      {0x8000001B, LstatAction::Follow},    {0, LstatAction::Follow},
  };
  for (const auto& c : cases) EXPECT_EQ(ActionForTag(c.tag), c.want) << std::hex << c.tag;

  // System data of the wrong type, here an int, must be reported with the name of that type
  // instead of being read as a record.
  SimpleFileInfo bad("x", 0, 0, Time{}, 42);
  auto r = GetReparseType("/x", bad);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text(), "Sys(): unexpected int");
  SimpleFileInfo plain("x", 0, 0, Time{}, Win32FileAttributeData{0x20});
  // The path does not exist, so success shows that an entry without the reparse attribute is
  // answered before any lookup.
  auto p = GetReparseType("/does/not/matter", plain);
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->isReparsePoint);
  EXPECT_EQ(p->tag, 0u);
}

// Follows one file through its changes and checks that mode, times and Windows attributes keep
// matching what is on the disk.
TEST(NativeInfo, AttributesFromTheDisk) {
  TempFolder tmp;
  WriteFile(tmp / "f", "hello");
  auto fi = Stat(tmp / "f");
  ASSERT_TRUE(fi) << fi.error().Text();
  EXPECT_EQ((*fi)->Name(), "f");
  EXPECT_EQ((*fi)->Size(), 5);
  // The permission bits are the file's own.
  struct stat st {};
  ASSERT_EQ(::stat((tmp / "f").c_str(), &st), 0);
  // Compared with the system's own answer, since the bits of a new file depend on the umask the
  // tests run under.
  EXPECT_EQ((*fi)->Mode(), st.st_mode & 0777);
  const auto* rec = AttributeData(**fi);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->FileSizeLow, 5u);
  EXPECT_EQ(rec->FileAttributes & (kAttrDirectory | kAttrReadonly | kAttrReparsePoint), 0u);
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
  // The record counts in ticks of 100 ns while the modification time can be finer, so it is
  // rounded down before comparing.
  EXPECT_EQ(TimeFromFiletime(rec->LastWriteTime), std::chrono::floor<Ticks>((*fi)->ModTime()));
  ASSERT_NE(Unix(**fi), nullptr);
  EXPECT_EQ(Unix(**fi)->nlink, 1u);

  // Chmod sets the bits less the umask: a stored 0666 never makes a file
  // world-writable under the usual 022.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  for (FileMode set : {FileMode{0444}, FileMode{0755}, FileMode{0600}, FileMode{0666}, FileMode{0700}}) {
    ASSERT_FALSE(Chmod(tmp / "f", set));
    fi = Stat(tmp / "f");
    // With a mask of 022, 0666 is read back as 0644, and 0600 stays as it is.
    EXPECT_EQ((*fi)->Mode(), set & ~mask) << std::oct << set;
    // The read-only attribute follows the owner's write bit: of these modes only 0444 lacks it.
    EXPECT_EQ((AttributeData(**fi)->FileAttributes & kAttrReadonly) != 0, (set & 0200) == 0) << std::oct << set;
  }

  ASSERT_EQ(::chmod(tmp.path().c_str(), 0750), 0);
  auto dir = Stat(tmp.path());
  ASSERT_TRUE(dir);
  EXPECT_TRUE((*dir)->IsDir());
  EXPECT_EQ((*dir)->Mode(), ModeDir | 0750);

  // A sparse file: the attribute comes from the allocated blocks.
  {
    auto f = Create(tmp / "sparse");
    ASSERT_TRUE(f);
    // Growing an empty file to 1 MiB without writing allocates no data blocks, which is what makes
    // it sparse.
    ASSERT_FALSE((*f)->Truncate(1 << 20));
  }
  EXPECT_TRUE(AttributeData(**Stat(tmp / "sparse"))->FileAttributes & kAttrSparseFile);

  // The raw-EFS marker makes the file encrypted.
  ASSERT_EQ(setxattr((tmp / "f").c_str(), winefs::kMarkerAttribute, "1", 1, 0), 0);
  EXPECT_TRUE(AttributeData(**Stat(tmp / "f"))->FileAttributes & kAttrEncrypted);
  auto of = Open(tmp / "f");
  ASSERT_TRUE(of);
  // The information taken through an open handle must show the marker just as the lookup by path
  // does.
  EXPECT_TRUE(AttributeData(**(*of)->Stat())->FileAttributes & kAttrEncrypted);
}

// Looked up relative to an open folder, an entry has the information Lstat gives it by
// its whole path: plain and marked files, a folder, a link, and a name that is gone.
TEST(NativeInfo, LstatInAFolderMatchesLstat) {
  TempFolder tmp;
  WriteFile(tmp / "plain", "hello");
  WriteFile(tmp / "marked", "x");
  ASSERT_EQ(setxattr((tmp / "marked").c_str(), winefs::kMarkerAttribute, "1", 1, 0), 0);
  ASSERT_EQ(::mkdir((tmp / "sub").c_str(), 0700), 0);
  ASSERT_EQ(setxattr((tmp / "sub").c_str(), winefs::kMarkerAttribute, "1", 1, 0), 0);
  ASSERT_EQ(::symlink("plain", (tmp / "link").c_str()), 0);
  // O_PATH is enough, because the descriptor only serves as the starting point of lookups and is
  // not read.
  int dirfd = ::open(tmp.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dirfd, 0);
  for (std::string name : {"plain", "marked", "sub", "link", "gone"}) {
    auto byPath = Lstat(tmp / name);
    auto inFolder = LstatIn(dirfd, tmp.path(), name);
    // For "gone" both must fail, and with the same text: LstatIn leaves failures to Lstat, which
    // names the full path.
    ASSERT_EQ(bool(byPath), bool(inFolder)) << name;
    if (!byPath) {
      EXPECT_EQ(inFolder.error().Text(), byPath.error().Text());
      continue;
    }
    EXPECT_EQ((*inFolder)->Name(), name);
    EXPECT_EQ((*inFolder)->Size(), (*byPath)->Size()) << name;
    EXPECT_EQ((*inFolder)->Mode(), (*byPath)->Mode()) << name;
    EXPECT_EQ(AttributeData(**inFolder)->FileAttributes, AttributeData(**byPath)->FileAttributes) << name;
    EXPECT_EQ(Unix(**inFolder)->ino, Unix(**byPath)->ino) << name;
  }
  // Checked separately, because the comparison above would also hold if both lookups missed the
  // marker.
  EXPECT_TRUE(AttributeData(**LstatIn(dirfd, tmp.path(), "marked"))->FileAttributes & kAttrEncrypted);
  EXPECT_TRUE(AttributeData(**LstatIn(dirfd, tmp.path(), "sub"))->FileAttributes & kAttrEncrypted);
  EXPECT_FALSE(AttributeData(**LstatIn(dirfd, tmp.path(), "plain"))->FileAttributes & kAttrEncrypted);
  ::close(dirfd);
}

// Takes links, removal, renaming and recursive removal through one folder, where later steps use
// what earlier ones left behind.
TEST(Wrappers, LinksAndRemoval) {
  TempFolder tmp;
  WriteFile(tmp / "target", "abc");
  // A relative target stays relative.
  ASSERT_FALSE(Symlink("target", tmp / "link"));
  auto t = Readlink(tmp / "link");
  ASSERT_TRUE(t);
  EXPECT_EQ(*t, "target");

  auto l = Lstat(tmp / "link");
  ASSERT_TRUE(l);
  EXPECT_EQ((*l)->Mode() & ModeType, ModeSymlink);
  auto rt = GetReparseType(tmp / "link", **l);
  ASSERT_TRUE(rt);
  EXPECT_TRUE(rt->isReparsePoint);
  EXPECT_EQ(rt->tag, kReparseTagSymlink);
  auto s = Stat(tmp / "link");
  ASSERT_TRUE(s);
  // Three bytes is the size of "abc", so Stat has followed the link to the file.
  EXPECT_EQ((*s)->Size(), 3);
  EXPECT_TRUE(IsRegular((*s)->Mode()));

  // A path whose link query fails gives what Stat gives.
  auto missing = Lstat(tmp / "nope");
  ASSERT_FALSE(missing);
  // The operation reads "stat" although Lstat was called, because a failed link query falls back
  // to Stat.
  EXPECT_EQ(missing.error().Text(), "stat " + (tmp / "nope") + ": No such file or directory");
  EXPECT_TRUE(IsNotExist(missing.error()));
  ASSERT_NE(errors::As<PathError>(missing.error()), nullptr);
  EXPECT_EQ(errors::As<PathError>(missing.error())->Op(), "stat");

  EXPECT_FALSE(RemoveIfExists(tmp / "nope"));
  Error rm = Remove(tmp / "nope");
  ASSERT_TRUE(rm);
  EXPECT_TRUE(IsNotExist(rm));
  EXPECT_FALSE(Remove(tmp / "link"));
  // Removing the link must leave the file it points to.
  EXPECT_TRUE(Stat(tmp / "target").has_value());

  ASSERT_FALSE(Mkdir(tmp / "d", 0755));
  WriteFile(tmp / "d/x", "1");
  // unlink fails on a folder and rmdir fails on its content; the text must come from the second,
  // as that tells the caller what is in the way.
  Error notEmpty = Remove(tmp / "d");
  ASSERT_TRUE(notEmpty);
  EXPECT_THAT(notEmpty.Text(), ::testing::HasSubstr("not empty"));
  EXPECT_FALSE(Remove(tmp / "d/x"));
  EXPECT_FALSE(Remove(tmp / "d"));

  WriteFile(tmp / "a", "new");
  ASSERT_FALSE(Rename(tmp / "a", tmp / "target"));  // replaces
  auto f = Open(tmp / "target");
  ASSERT_TRUE(f);
  EXPECT_EQ(*io::ReadAllString(**f), "new");

  ASSERT_FALSE(MkdirAll(tmp / "deep/er/est", 0755));
  EXPECT_FALSE(RemoveAll(tmp / "deep"));
  // Here the call returns a Result, so false means that the folder is gone.
  EXPECT_FALSE(Stat(tmp / "deep"));
  EXPECT_FALSE(RemoveAll(tmp / "deep"));  // missing: success
}

// Covers an existing folder, a file in the way, several missing levels, a trailing dot and a file
// further up the path.
TEST(Wrappers, MkdirAll) {
  TempFolder tmp;
  auto before = Stat(tmp.path());
  EXPECT_FALSE(MkdirAll(tmp.path(), 0755));

  WriteFile(tmp / "file", "");
  Error err = MkdirAll(tmp / "file", 0755);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(), "mkdir " + (tmp / "file") + ": The system cannot find the path specified.");
  // The Windows code can be found through the PathError around it.
  EXPECT_EQ(winerror::CodeOf(err), 3u);

  ASSERT_FALSE(MkdirAll(tmp / "a/b/c", 0755));
  // Each level is checked, not just the last, since the parents are made by the recursion.
  for (const char* p : {"a", "a/b", "a/b/c"}) {
    auto st = Stat(tmp / p);
    ASSERT_TRUE(st) << p;
    EXPECT_TRUE((*st)->IsDir());
  }
  // A path whose last name is a dot exists once its parent does.
  EXPECT_FALSE(MkdirAll(tmp / "a/b/c/.", 0755));
  // Below a file: the "mkdir" error of the file.
  Error under = MkdirAll(tmp / "file/x/y", 0755);
  ASSERT_TRUE(under);
  // The recursion climbs from "file/x/y" to "file/x" and then to "file", which exists but is no
  // folder. The error therefore names that file and not the path asked for, and is passed up
  // unchanged.
  EXPECT_EQ(under.Text(), "mkdir " + (tmp / "file") + ": The system cannot find the path specified.");
}

// First a file is read, written and closed, then a folder is listed in portions.
TEST(OpenFiles, ReadWriteSeekAndListing) {
  TempFolder tmp;
  auto f = OpenFile(tmp / "f", O_RDWR | O_CREAT | O_EXCL, 0644);
  ASSERT_TRUE(f) << f.error().Text();
  ASSERT_TRUE((*f)->Write(io::AsBytes("0123456789")));
  auto pos = (*f)->Seek(2, io::Whence::Start);
  ASSERT_TRUE(pos);
  EXPECT_EQ(*pos, 2);
  uint8_t buf[4];
  auto n = (*f)->Read(buf);
  ASSERT_TRUE(n);
  // Reading starts at the offset 2 set by Seek and fills the four bytes of the buffer.
  EXPECT_EQ(io::AsText({buf, *n}), "2345");
  n = (*f)->ReadAt(buf, 8);
  ASSERT_TRUE(n);
  // Two of the ten bytes are left from offset 8, so a short count is a success; only the read at
  // offset 10, with nothing left, gives Eof.
  EXPECT_EQ(io::AsText({buf, *n}), "89");
  EXPECT_EQ((*f)->ReadAt(buf, 10).error(), io::Eof());
  ASSERT_TRUE((*f)->Seek(0, io::Whence::End));
  EXPECT_EQ((*f)->Read(buf).error(), io::Eof());
  EXPECT_GE((*f)->Fd(), 0);
  EXPECT_FALSE((*f)->Close());
  EXPECT_TRUE((*f)->Close());  // once only
  EXPECT_EQ((*f)->Fd(), -1);

  auto again = OpenFile(tmp / "f", O_RDWR | O_CREAT | O_EXCL, 0644);
  ASSERT_FALSE(again);
  // O_EXCL refuses the existing file, and IsExist has to see that through the PathError.
  EXPECT_TRUE(IsExist(again.error()));

  ASSERT_FALSE(Mkdir(tmp / "d", 0755));
  std::set<std::string> want;
  for (int i = 0; i < 300; ++i) {
    std::string name = "entry-" + std::to_string(i);
    WriteFile(tmp / ("d/" + name), "x");
    want.insert(name);
  }
  auto d = Open(tmp / "d");
  ASSERT_TRUE(d);
  std::set<std::string> got;
  auto first = (*d)->Readdir(7);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->size(), 7u);
  for (auto& fi : *first) {
    got.insert(fi->Name());
    EXPECT_EQ(fi->Size(), 1);
  }
  // Goes on where Readdir stopped, although it is the other method: both share the position in the
  // listing. Together the two portions must give all 300 names.
  auto rest = (*d)->Readdirnames(0);
  ASSERT_TRUE(rest);
  for (auto& nm : *rest) got.insert(nm);
  EXPECT_EQ(got, want);
  // At the end the sign of the count decides: a positive count gives Eof, while zero asks for all
  // that remain and gets an empty list.
  auto end = (*d)->Readdirnames(5);
  ASSERT_FALSE(end);
  EXPECT_EQ(end.error(), io::Eof());
  auto none = (*d)->Readdir(0);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

// Two files with the same prefix must get different names, and each must disappear with its File
// object's end, whether closed or dropped.
TEST(TempFiles, ExclusiveAndGoneOnClose) {
  TempFolder tmp;
  auto a = TempFile(tmp.path(), "engine1-temp-pack-");
  auto b = TempFile(tmp.path(), "engine1-temp-pack-");
  ASSERT_TRUE(a && b);
  EXPECT_NE((*a)->Name(), (*b)->Name());
  std::regex form(".*/engine1-temp-pack-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  EXPECT_TRUE(std::regex_match((*a)->Name(), form)) << (*a)->Name();
  std::string name = (*a)->Name();
  EXPECT_TRUE(Stat(name).has_value());
  ASSERT_TRUE((*a)->Write(io::AsBytes("data")));
  EXPECT_FALSE((*a)->Close());
  EXPECT_FALSE(Stat(name).has_value());
  std::string bname = (*b)->Name();
  // The destructor has to remove the file here, as Close was not called.
  b->reset();  // dropped without Close: gone as well
  EXPECT_FALSE(Stat(bname).has_value());

  auto fail = TempFile(tmp / "missing", "p");
  ASSERT_FALSE(fail);
  EXPECT_TRUE(IsNotExist(fail.error()));
}

// Delivers a single byte and then fails, so that a copy breaks off after it has already stored
// something. The buffer it is given must not be empty.
class FailingReader : public io::Reader {
 public:
  Result<size_t> Read(std::span<uint8_t> p) override {
    if (calls_++ == 0) {
      p[0] = 'x';
      return 1;
    }
    return Fail(errors::New("boom"));
  }

 private:
  int calls_ = 0;
};

// Copies an empty stream, a large one and one that breaks off, then tries a folder that does not
// exist.
TEST(TempFiles, CopyToTempfile) {
  TempFolder tmp;
  io::BytesReader empty(std::string{});
  auto r = CopyToTempfile(tmp.path(), empty);
  ASSERT_FALSE(r.err) << r.err.Text();
  EXPECT_EQ(r.written, 0);
  EXPECT_THAT(r.path, ::testing::MatchesRegex(".*/temp-[0-9]+"));
  // An empty stream still makes a file, of size zero.
  EXPECT_EQ((*Stat(r.path))->Size(), 0);

  io::BytesReader some(std::string(300000, 'q'));
  auto r2 = CopyToTempfile(tmp.path(), some);
  ASSERT_FALSE(r2.err);
  EXPECT_EQ(r2.written, 300000);
  EXPECT_NE(r2.path, r.path);
  EXPECT_EQ((*Stat(r2.path))->Size(), 300000);

  FailingReader bad;
  auto r3 = CopyToTempfile(tmp.path(), bad);
  ASSERT_TRUE(r3.err);
  EXPECT_EQ(r3.err.Text(), "Write: boom");
  // The count keeps the byte that was copied before the failure, while the path is empty since
  // there is no file to use.
  EXPECT_EQ(r3.written, 1);
  EXPECT_EQ(r3.path, "");
  size_t left = 0;
  // Each comparison adds 1 for an entry that is neither of the two good copies.
  for (const auto& e : std::filesystem::directory_iterator(tmp.path())) left += e.path() != r.path && e.path() != r2.path;
  EXPECT_EQ(left, 0u) << "a failed copy leaves no file";

  io::BytesReader more(std::string("z"));
  auto r4 = CopyToTempfile(tmp / "missing", more);
  ASSERT_TRUE(r4.err);
  // The prefix names the step that failed; the open error of the missing folder follows it.
  EXPECT_THAT(r4.err.Text(), ::testing::StartsWith("TempFile: open "));
  EXPECT_EQ(r4.written, 0);
}

// A disk that fills during the copy: the write's own error, not a copy reported whole,
// and no file left behind.
TEST(TempFiles, CopyToTempfileReportsAFailedWrite) {
  TempFolder tmp;
  io::BytesReader big(std::string(600000, 'w'));
  CopyToTempfileResult r;
  {
    // The limit of 200000 bytes lies well below the 600000 to copy, so the write fails partway.
    // The limit object lives in a block of its own around the copy.
    tests::support::FileSizeLimit full(200000);
    ASSERT_TRUE(full.Set());
    r = CopyToTempfile(tmp.path(), big);
  }
  ASSERT_TRUE(r.err) << "a copy of " << r.written << " bytes reported as stored at " << r.path;
  EXPECT_THAT(r.err.Text(), ::testing::StartsWith("Write: "));
  // Part of the system's text for EFBIG, which shows that the write's own cause was kept.
  EXPECT_THAT(r.err.Text(), ::testing::HasSubstr("too large"));
  EXPECT_LT(r.written, 600000);
  EXPECT_EQ(r.path, "");
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path())) << "a failed copy leaves no file";
}

// Stands in for the Windows calls: the public fields set what each call answers, and calls records
// which were made, in order and with their buffer sizes. GetVolumeMountPointForWith can then be
// tested for its choice of call and its reading of the answers.
class FakeVolumeApi : public VolumePathApi {
 public:
  bool cluster = false;
  Call isShared{0, 0};
  Call query{1, 0};
  std::string root = "C:\\";
  uint32_t lastError = 0;
  std::vector<std::string> calls;

  bool HasClusterLibrary() override { return cluster; }
  Call ClusterIsPathOnSharedVolume(std::span<const uint8_t> p) override {
    calls.push_back("IsShared " + *utf16le::UTF16LEBytesToString_SkipTrailingNulls(p));
    return isShared;
  }
  Call ClusterGetVolumePathName(std::span<const uint8_t>, std::span<uint8_t> buf, uint32_t chars) override {
    calls.push_back("Cluster " + std::to_string(buf.size()) + " " + std::to_string(chars));
    Fill(buf);
    return query;
  }
  Call GetVolumePathNameW(std::span<const uint8_t> p, std::span<uint8_t> buf, uint32_t chars) override {
    calls.push_back("Plain " + std::to_string(buf.size()) + " " + std::to_string(chars));
    // Given as is: not in long-path form, terminated.
    EXPECT_EQ(p.size() % 2, 0u);
    // A last byte of zero is what the terminator leaves at the end of the UTF-16 text.
    EXPECT_EQ(p[p.size() - 1], 0);
    Fill(buf);
    return query;
  }
  uint32_t LastError() override { return lastError; }

 private:
  void Fill(std::span<uint8_t> buf) {
    // Written without a terminator: "C:\" takes 6 bytes of the buffer, and the caller's zeroed
    // remainder ends the text.
    auto b = utf16le::StringToUTF16LEBytes(root, false);
    std::copy(b.begin(), b.end(), buf.begin());
  }
};

// Goes through the branches of GetVolumeMountPointForWith: no cluster library, a shared volume, a
// library without a cluster, a failing cluster query, and the ways the path query itself can end.
TEST(VolumeRoot, ChoosesTheQuery) {
  {
    FakeVolumeApi api;  // no cluster library
    auto r = GetVolumeMountPointForWith(api, "C:\\data\\x");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, "C:\\");
    // 520 bytes hold 260 UTF-16 units. The list has one entry, so no cluster function was called.
    EXPECT_EQ(api.calls, std::vector<std::string>{"Plain 520 260"});
  }
  {
    FakeVolumeApi api;
    api.cluster = true;
    api.isShared = {1, 0};
    api.root = "C:\\ClusterStorage\\Volume1\\";
    auto r = GetVolumeMountPointForWith(api, "C:\\ClusterStorage\\Volume1\\vm");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, "C:\\ClusterStorage\\Volume1\\");
    EXPECT_EQ(api.calls, (std::vector<std::string>{"IsShared C:\\ClusterStorage\\Volume1\\vm", "Cluster 520 260"}));
  }
  {
    FakeVolumeApi api;
    api.cluster = true;
    // This one code means that the question does not apply, so the plain query is made instead of
    // failing.
    api.isShared = {0, 1};  // no cluster here
    ASSERT_TRUE(GetVolumeMountPointForWith(api, "C:\\x"));
    EXPECT_EQ(api.calls.back(), "Plain 520 260");
  }
  {
    FakeVolumeApi api;
    api.cluster = true;
    // Any other code ends the search, with the name of the cluster function in front of the text.
    api.isShared = {0, 5};
    auto r = GetVolumeMountPointForWith(api, "C:\\x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Text(), "ClusterIsPathOnSharedVolume: Access is denied.");
  }
  {
    FakeVolumeApi api;
    // Code 234 reports more data, but with a nonzero result the buffer is used all the same.
    api.query = {1, 234};
    EXPECT_EQ(*GetVolumeMountPointForWith(api, "C:\\x"), "C:\\");
    // Neither a result nor a code, and lastError is still 0: an empty string and no error.
    api.query = {0, 0};
    EXPECT_EQ(*GetVolumeMountPointForWith(api, "C:\\x"), "");
    api.lastError = 2;
    EXPECT_EQ(GetVolumeMountPointForWith(api, "C:\\x").error().Text(),
              "GetVolumePathNameW: The system cannot find the file specified.");
    // lastError is still 2 here, but a code reported by the call itself takes precedence, so the
    // text belongs to 87.
    api.query = {0, 87};
    EXPECT_EQ(GetVolumeMountPointForWith(api, "C:\\x").error().Text(),
              "GetVolumePathNameW: The parameter is incorrect.");
  }
}

// Uses the real platform calls, so it checks what holds on any machine and not a fixed mount point
// for the temporary folder.
TEST(VolumeRoot, PlatformFindsTheMountPoint) {
  TempFolder tmp;
  // None of these three levels exists; the search has to climb to the temporary folder before it
  // can compare devices.
  auto r = GetVolumeMountPointFor(tmp / "not/yet/there");
  ASSERT_TRUE(r) << r.error().Text();
  ASSERT_FALSE(r->empty());
  EXPECT_EQ(r->back(), '/');
  // Finding the root at position 0 means that the path begins with it. The slash is added so that
  // this also holds when the temporary folder is itself a mount point.
  EXPECT_EQ((tmp.path() + "/").rfind(*r, 0), 0u) << *r;
  // /proc is a file system of its own, so the climb must stop there and not run on to "/".
  EXPECT_EQ(*GetVolumeMountPointFor("/proc/self"), "/proc/");
}

}  // namespace
}  // namespace lib::fs
