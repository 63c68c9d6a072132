/*
 * Checks how file metadata becomes a node, and how a node is then compared and turned into text, a
 * tar header or stored JSON, using hand-built file infos. Name and type come from the path and the
 * mode word, while further times and the size come from an attribute record that may be absent.
 * The conversion test keeps one finished node and compares later infos with it. It runs in a
 * fixture that fixes the time zone, because the expected strings carry its offset and
 * abbreviation.
 */
#include "engine1/node.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "lib/fs/fs.h"

namespace engine1 {
namespace {

using lib::fs::SimpleFileInfo;
using lib::fs::Win32FileAttributeData;
using lib::json::Civil;

// The nanoseconds are cut to the clock's own tick, so a clock coarser than a nanosecond drops the
// rest; the half seconds used below survive either way.
std::chrono::system_clock::time_point At(int64_t unix_secs, int64_t nanos = 0) {
  return std::chrono::system_clock::time_point(std::chrono::seconds(unix_secs)) +
         std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(nanos));
}

TEST(NodeName, WindowsAndLinuxPaths) {
  struct Case {
    const char* path;
    const char* name;
  } windows[] = {
      {"\\C:", "C__"},       {"C:\\data", "data"},   {"C:\\", "\\"},          {"C:\\dir\\f.txt\\\\", "f.txt"},
      {"\\\\srv\\share", "\\"}, {"\\\\srv\\share\\x", "x"}, {"/home/u/f", "f"}, {"/", "/"},
      {"rel", "rel"},
  };
  for (const auto& c : windows) EXPECT_EQ(NodeNameFromPath(c.path, true), c.name) << c.path;
  // Here a name is the bytes of the entry: backslashes and colons are plain bytes.
  Case platform[] = {
      {"/home/u/f", "f"},          {"/", "/"},           {"//", "/"},
      {"rel", "rel"},              {"/d/a\\same.txt", "a\\same.txt"}, {"/d/X:", "X:"},
      {"/d/C:\\", "C:\\"},         {"/d/\\\\srv\\share", "\\\\srv\\share"}, {"/d/sub/", "sub"},
      {"C:", "C:"},
  };
  for (const auto& c : platform) EXPECT_EQ(NodeNameFromPath(c.path), c.name) << c.path;
}

TEST(NodeTime, Validation) {
  // True when validation hands the time back unchanged. The years accepted are 1901 to 9998
  // inclusive; a time outside them is replaced by a fixed date, not reported as an error.
  auto keep = [](int64_t y) {
    Time t = Time::FromCivil(Civil{y, 6, 1, 0, 0, 0}, 0, 3600);
    return ValidateNodeTime(t) == t;
  };
  EXPECT_TRUE(keep(1901));
  EXPECT_TRUE(keep(9998));
  EXPECT_FALSE(keep(1900));
  EXPECT_FALSE(keep(9999));
  EXPECT_EQ(*ValidateNodeTime(Time::FromCivil(Civil{1900, 6, 1, 0, 0, 0}, 0, 0)).FormatRFC3339Nano(),
            "1975-01-01T12:00:00Z");
  // The year is taken in the time's own offset.
  EXPECT_TRUE(ValidateNodeTime(Time::FromCivil(Civil{1900, 12, 31, 23, 30, 0}, 0, 0).In(3600)) ==
               Time::FromCivil(Civil{1900, 12, 31, 23, 30, 0}, 0, 0).In(3600));
}

TEST(NodeType, FromModeAndAttributes) {
  auto type = [](uint32_t mode, uint32_t attrs, bool record = true) {
    std::any sys;
    // With record false, sys stays an empty std::any, and the encrypted attribute never reaches
    // the type decision.
    if (record) sys = Win32FileAttributeData{attrs, 0, 0, 0, 0, 0};
    SimpleFileInfo fi("x", 0, mode, At(0), sys);
    return NodeTypeFromFileInfo(fi);
  };
  EXPECT_EQ(type(0644, 0), "file");
  EXPECT_EQ(type(0644, lib::fs::kAttrEncrypted), "winefs");
  EXPECT_EQ(type(0644, lib::fs::kAttrEncrypted, false), "file");
  // The mode word decides first: the encrypted attribute turns only a plain file into winefs, and
  // a directory stays a directory.
  EXPECT_EQ(type(0x80000000 | 0755, lib::fs::kAttrEncrypted), "dir");
  // Directory and symlink bits together count as a directory.
  EXPECT_EQ(type(0x88000000, 0), "dir");
  EXPECT_EQ(type(0x08000000, 0), "symlink");
  EXPECT_EQ(type(0x04000000, 0), "dev");
  EXPECT_EQ(type(0x04200000, 0), "chardev");
  EXPECT_EQ(type(0x02000000, 0), "fifo");
  EXPECT_EQ(type(0x01000000, 0), "socket");
  // The fifo and socket bits together match no single type, which gives the empty string;
  // NodeFromFileInfo turns that into an error.
  EXPECT_EQ(type(0x03000000, 0), "");
  // Bit 23 is not a type bit, so the file still counts as regular.
  SimpleFileInfo reg("x", 0, 0x00800000 | 0644, At(0));
  SimpleFileInfo dir("x", 0, 0x80000000, At(0));
  EXPECT_TRUE(IsRegularFile(&reg));
  EXPECT_FALSE(IsRegularFile(&dir));
  EXPECT_FALSE(IsRegularFile(nullptr));
}

// TZ belongs to the whole process, so the fixture must put back what it found or later tests would
// see this zone. had_ tells an unset variable from an empty one, which the C library treats
// differently.
class LocalZone : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("TZ");
    old_ = old ? old : "";
    had_ = old != nullptr;
    // POSIX offsets count westward, so CET-1 is one hour east of UTC. Summer time starts on the
    // last Sunday of March, which leaves the date used here at +01:00.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    // The C library keeps the parsed zone; tzset makes it read the changed variable.
    tzset();
  }
  void TearDown() override {
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::string old_;
  bool had_ = false;
};

TEST_F(LocalZone, NodeFromFileInfo) {
  // 2020-03-04T09:11:12.5Z, 100 ns units since 1601.
  const int64_t unix = 1583313072;
  const uint64_t ft = (static_cast<uint64_t>(unix) + 11644473600ull) * 10000000ull + 5000000ull;
  // Creation is one second before the write time and access one second after, so a mixed-up field
  // shows. The size halves 1 and 2 combine to 2^32 + 2.
  Win32FileAttributeData w{0x20, ft - 10000000ull, ft + 10000000ull, ft, 1, 2};
  // The size 99 disagrees with the record on purpose: the record's size must win.
  SimpleFileInfo fi("f.txt", 99, 0x40000000u | 0x10000000u | 0644, At(unix, 500000000), w);
  auto n = NodeFromFileInfo("C:\\data\\f.txt", fi, true);
  ASSERT_TRUE(n) << n.error().Text();
  const Node& node = **n;
  EXPECT_EQ(node.Name, "f.txt");
  EXPECT_EQ(node.Type, "file");
  EXPECT_EQ(node.Mode, 0644u);  // bits 28 to 30 dropped
  EXPECT_EQ(*node.ModTime.FormatRFC3339Nano(), "2020-03-04T10:11:12.5+01:00");
  EXPECT_EQ(*node.ChangeTime.FormatRFC3339Nano(), "2020-03-04T10:11:11.5+01:00");
  EXPECT_EQ(*node.AccessTime.FormatRFC3339Nano(), "2020-03-04T10:11:13.5+01:00");
  EXPECT_EQ(node.Size, (1ull << 32) + 2);
  EXPECT_EQ(node.Path, "C:\\data\\f.txt");
  EXPECT_EQ(node.UID, 0u);
  EXPECT_EQ(node.Inode, 0u);
  EXPECT_EQ(node.User, LookupUsername(0));

  // Unchanged, with the same instant at another offset: not newer.
  SimpleFileInfo same("f.txt", static_cast<int64_t>((1ull << 32) + 2), 0644, At(unix, 500000000), w);
  EXPECT_FALSE(node.IsNewer("", same));
  SimpleFileInfo touched("f.txt", static_cast<int64_t>((1ull << 32) + 2), 0644, At(unix + 1, 500000000), w);
  EXPECT_TRUE(node.IsNewer("", touched));
  Win32FileAttributeData w2 = w;
  // One 100 ns unit is enough: the creation time feeds ChangeTime, which takes part in the
  // comparison.
  w2.CreationTime += 1;
  SimpleFileInfo recreated("f.txt", static_cast<int64_t>((1ull << 32) + 2), 0644, At(unix, 500000000), w2);
  EXPECT_TRUE(node.IsNewer("", recreated));
  // Without a record there is no creation time to compare, so equal size and modification time
  // mean not newer.
  SimpleFileInfo noRecord("f.txt", static_cast<int64_t>((1ull << 32) + 2), 0644, At(unix, 500000000));
  EXPECT_FALSE(node.IsNewer("", noRecord));
  Node dir = node;
  dir.Type = "dir";
  EXPECT_TRUE(dir.IsNewer("", same));

  // Without the attribute record the node is complete after the mode-word fields.
  SimpleFileInfo plain("g", 7, 0644, At(unix), {});
  auto p = NodeFromFileInfo("/x/g", plain);
  ASSERT_TRUE(p);
  EXPECT_EQ((*p)->Size, 7u);
  EXPECT_TRUE((*p)->AccessTime.IsZero());
  EXPECT_EQ((*p)->User, "");

  SimpleFileInfo odd("o", 0, 0x03000000, At(unix), w);
  auto bad = NodeFromFileInfo("o", odd);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Text(), "invalid node type \"\"");

  // A symlink needs its target read from disk, so a path that does not exist fails the whole
  // conversion. Only the start of the message is compared.
  SimpleFileInfo link("l", 0, 0x08000000, At(unix), w);
  auto l = NodeFromFileInfo("/nonexistent/quarn/link", link);
  ASSERT_FALSE(l);
  EXPECT_EQ(l.error().Text().rfind("Readlink: ", 0), 0u) << l.error().Text();

  // The size column is six wide and grows for longer numbers, as with these ten digits.
  EXPECT_EQ(node.String(), "-rw-r--r--     0     0 4294967298 2020-03-04 10:11:12.5 +0100 CET f.txt");
}

TEST(NodeOps, EqualsIgnoresOffsetsTotalsAndPath) {
  Node a;
  a.Name = "d";
  a.Type = "dir";
  a.ModTime = Time::FromUnix(1000, 5, 0);
  a.Content = std::vector<ID>{};
  Node b = a;
  b.ModTime = a.ModTime.In(7200);
  b.ContentOffsets = {0, 10};
  b.DirRecursiveCountKnown = true;
  b.DirRecursiveBytes = 5;
  b.Path = "elsewhere";
  EXPECT_TRUE(a.Equals(b));
  // A subtree holding a zero ID differs from no subtree at all.
  b.Subtree = ID{};
  EXPECT_FALSE(a.Equals(b));
  b = a;
  b.Content->push_back(ID{});
  EXPECT_FALSE(a.Equals(b));
  b = a;
  b.Error = "e";
  EXPECT_FALSE(a.Equals(b));
}

TEST(NodeOps, TarHeaderAndBrowseEntry) {
  Node n;
  n.Name = "tty";
  n.Type = "chardev";
  n.Mode = 0x04000000 | 0620;
  // The minor number sits in the low byte and the major above it: 1031 splits into 4 and 7.
  n.Device = (4 << 8) | 7;
  n.UID = 1;
  n.User = "u";
  n.ModTime = Time::FromUnix(1234, 999, 3600);
  auto h = n.MakeTarHeader();
  EXPECT_EQ(h.Typeflag, '3');
  EXPECT_EQ(h.Devmajor, 4);
  EXPECT_EQ(h.Devminor, 7);
  EXPECT_EQ(h.Mode, 0x04000000 | 0620);
  EXPECT_EQ(h.Uname, "u");
  struct {
    const char* type;
    char flag;
  } flags[] = {{"file", '0'}, {"winefs", '0'}, {"symlink", '2'}, {"dev", '4'}, {"dir", '5'},
               {"fifo", '6'}, {"socket", '6'}, {"other", 0}};
  for (auto f : flags) {
    n.Type = f.type;
    // The target is set for every type, yet only the symlink header may carry it.
    n.LinkTarget = "t";
    auto x = n.MakeTarHeader();
    EXPECT_EQ(x.Typeflag, f.flag) << f.type;
    EXPECT_EQ(x.Linkname, f.flag == '2' ? "t" : "");
  }

  Node d;
  d.Name = "d";
  d.Type = "dir";
  d.ModTime = Time::FromUnix(1600000000, 7, -3600);
  d.Subtree = ID{};
  d.Subtree->bytes[0] = 0xab;
  d.DirRecursiveCountKnown = true;
  d.DirRecursiveFiles = 3;
  d.DirRecursiveBytes = 4;
  d.DirRecursiveDirectories = 5;
  auto o = d.ToLibquarnStoredObject();
  EXPECT_EQ(o.ModifyTime, 1600000000);
  EXPECT_EQ(o.Subtree, "ab00000000000000000000000000000000000000000000000000000000000000");
  EXPECT_EQ(*lib::json::Marshal(o),
            R"({"name":"d","mtime":1600000000,"type":"dir","subtree":"ab00000000000000000000000000000000000000000000000000000000000000","size":0,"r":true,"f":3,"b":4,"d":5})");
  d.Subtree.reset();
  d.DirRecursiveCountKnown = false;
  // Once zero or false, the r, f, b and d members vanish from the JSON, while subtree and size are
  // written even when empty.
  d.DirRecursiveFiles = d.DirRecursiveBytes = d.DirRecursiveDirectories = 0;
  EXPECT_EQ(*lib::json::Marshal(d.ToLibquarnStoredObject()),
            R"({"name":"d","mtime":1600000000,"type":"dir","subtree":"","size":0})");
}

TEST(NodeOps, TextForms) {
  EXPECT_EQ(ModeString(0), "----------");
  EXPECT_EQ(ModeString(0x80000000 | 0755), "drwxr-xr-x");
  EXPECT_EQ(ModeString(0x08000000 | 0777), "Lrwxrwxrwx");
  EXPECT_EQ(ModeString(0x04200000 | 0600), "Dcrw-------");
  Node n;
  n.Name = "p";
  n.Type = "fifo";
  EXPECT_EQ(n.String(), "<Node(fifo) p>");
  n.Type = "dir";
  n.Mode = 0755;
  n.ModTime = Time::FromUnix(0, 0, 0);
  EXPECT_EQ(n.String(), "drwxr-xr-x     0     0      0 1970-01-01 00:00:00 +0000 UTC p");
}

}  // namespace
}  // namespace engine1
