/*
 * Turns a path and its file information into a node, decides whether an earlier node still matches
 * a file, and converts nodes to tar headers, stored objects, text and JSON. NodeFromFileInfo is
 * the way in: it derives the name, checks the times, classifies the mode word and, where a Windows
 * attribute record is present, fills the remaining fields from it. IsNewer relies on the same
 * classification and the same record, so a change to how nodes are made must be matched there. The
 * one state shared between tasks is the cache of account names, guarded by userMu.
 */
#include "engine1/node.h"

#include <pwd.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <shared_mutex>

#include "engine1/repository/key.h"
#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"
#include "lib/sync/thread_safety.h"

namespace engine1 {

namespace {

bool IsSep(char c) { return c == '/' || c == '\\'; }

// Length of a volume name at the start of path: a drive ("C:") or a share
// ("\\server\share").
size_t VolumeNameLen(std::string_view p) {
  if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z'))) return 2;
  // A third character of "." or "?" marks a device path rather than a share, so such a path has no
  // volume name.
  if (p.size() >= 5 && IsSep(p[0]) && IsSep(p[1]) && !IsSep(p[2]) && p[2] != '.' && p[2] != '?') {
    size_t n = 3;
    while (n < p.size() && !IsSep(p[n])) n++;  // server
    // Needs at least one character after the separator, which keeps p[n] in range once n moves on.
    // For "\\srv\data\x" the server ends at 5, the share starts at 6 and the result is 10;
    // "\\srv\" stops here with 0.
    if (n >= p.size() - 1) return 0;
    n++;
    if (IsSep(p[n])) return 0;
    while (n < p.size() && !IsSep(p[n])) n++;  // share
    return n;
  }
  return 0;
}

// The Windows attribute record's FILETIME as a time in the machine's local zone.
Time LocalFromFiletime(lib::fs::Filetime ft) { return Time::Local(lib::fs::TimeFromFiletime(ft)); }

uint64_t RecordSize(const lib::fs::Win32FileAttributeData& w) {
  // Widened before the shift, as shifting a 32-bit value by 32 is undefined. High 1 and low 5 give
  // 4294967301.
  return (static_cast<uint64_t>(w.FileSizeHigh) << 32) | w.FileSizeLow;
}

// Guards the map that UserCache returns by reference: hold it for as long as the map or an
// iterator into it is used.
lib::sync::SharedMutex userMu;
std::map<std::string, std::string>& UserCache() {
  static std::map<std::string, std::string> m;
  return m;
}

std::string SystemUsername(uint32_t uid) {
  struct passwd pw, *res = nullptr;
  // The strings in pw point into this buffer, so the name is copied out before it goes.
  std::vector<char> buf(16384);
  if (getpwuid_r(static_cast<uid_t>(uid), &pw, buf.data(), buf.size(), &res) != 0 || !res) return "";
  return res->pw_name ? res->pw_name : "";
}

}  // namespace

std::string NodeNameFromPath(std::string_view path, bool windowsPath) {
  if (path.empty()) return ".";
  if (!windowsPath) {
    // Here a name is the bytes of its directory entry: only "/" separates, and neither
    // a backslash nor a colon means anything.
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path == "/") return "/";
    size_t i = path.rfind('/');
    return std::string(i == std::string_view::npos ? path : path.substr(i + 1));
  }
  char lastSep = path.find('\\') != std::string_view::npos ? '\\' : '/';
  while (!path.empty() && IsSep(path.back())) {
    // Ends as the leftmost separator stripped, which stands in for the name when nothing else is
    // left: "C:\" gives "\" and "C:/" gives "/".
    lastSep = path.back();
    path.remove_suffix(1);
  }
  // Done after the stripping, so that "\\srv\data\" is all volume and yields the separator, not
  // "data".
  path.remove_prefix(VolumeNameLen(path));
  size_t i = path.size();
  while (i > 0 && !IsSep(path[i - 1])) i--;
  std::string name(path.substr(i));
  if (name.empty()) return std::string(1, lastSep);
  if (name.size() == 2 && name[1] == ':') return std::string(1, name[0]) + "__";
  return name;
}

Time ValidateNodeTime(const Time& t) {
  int64_t y = t.ToCivil().year;
  // Both bounds are exclusive: the years 1900 and 9999 are themselves replaced.
  if (y > 1900 && y < 9999) return t;
  return Time::FromCivil(lib::json::Civil{1975, 1, 1, 12, 0, 0}, 0, 0);
}

std::string LookupUsername(uint32_t uid) {
  std::string key = std::to_string(uid);
  {
    lib::sync::ReaderLock l(userMu);
    auto it = UserCache().find(key);
    if (it != UserCache().end()) return it->second;
  }
  // Asked with no lock held, so a slow look-up doesn't hold up readers. Two tasks may both miss
  // and ask for the same user; the later one simply overwrites the entry. An empty name is cached
  // too.
  std::string name = SystemUsername(uid);
  lib::sync::WriterLock l(userMu);
  UserCache()[key] = name;
  return name;
}

libquarn::StoredObjectType NodeTypeFromFileInfo_Default(const lib::fs::FileInfo& info) {
  // Keeps only the bits that tell kinds apart; permissions and the sticky bit fall away. A
  // folder's 0x801001FF becomes 0x80000000, and a folder that also carries the symlink bit still
  // counts as "dir".
  switch (info.Mode() & 0x8F200000u) {
    case 0: return "file";
    case 0x01000000u: return "socket";
    case 0x02000000u: return "fifo";
    case 0x04000000u: return "dev";
    case 0x04200000u: return "chardev";
    case 0x08000000u: return "symlink";
    case 0x80000000u:
    case 0x88000000u: return "dir";
    default: return "";
  }
}

libquarn::StoredObjectType NodeTypeFromFileInfo(const lib::fs::FileInfo& info) {
  if ((info.Mode() & 0x8F200000u) == 0) {
    if (const auto* w = lib::fs::AttributeData(info); w && (w->FileAttributes & lib::fs::kAttrEncrypted)) return "winefs";
  }
  return NodeTypeFromFileInfo_Default(info);
}

bool IsRegularFile(const lib::fs::FileInfo* info) { return info && (info->Mode() & 0x8F000000u) == 0; }

Result<NodePtr> NodeFromFileInfo(std::string_view path, const lib::fs::FileInfo& info, bool windowsPath) {
  auto n = std::make_shared<Node>();
  n->Name = NodeNameFromPath(path, windowsPath);
  n->Mode = info.Mode() & kNodeModeMask;
  n->ModTime = ValidateNodeTime(Time::Local(info.ModTime()));
  // Classified from the full mode word, not from n->Mode: kNodeModeMask drops the character-device
  // bit, and 0x04200000 would turn from "chardev" into "dev".
  n->Type = NodeTypeFromFileInfo(info);
  if (n->Type == "file") n->Size = static_cast<uint64_t>(info.Size());
  n->Path = std::string(path);
  const auto* w = lib::fs::AttributeData(info);
  // Without a record the node ends here: access and change time, owner and link target keep their
  // defaults, and an empty type is not refused.
  if (!w) return n;
  // The attribute record has no owner, inode, link count or device: those stay 0.
  n->Inode = 0;
  n->ChangeTime = ValidateNodeTime(LocalFromFiletime(w->CreationTime));
  n->AccessTime = ValidateNodeTime(LocalFromFiletime(w->LastAccessTime));
  n->UID = 0;
  n->GID = 0;
  n->User = LookupUsername(n->UID);
  const auto& t = n->Type;
  if (t == "file" || t == "winefs") {
    n->Size = RecordSize(*w);
    n->Links = 0;
  } else if (t == "dev" || t == "chardev") {
    n->Device = 0;
  } else if (t == "symlink") {
    auto target = lib::fs::Readlink(path);
    if (!target) return lib::Fail(lib::errors::Wrap(target.error(), "Readlink"));
    n->LinkTarget = std::move(*target);
  } else if (t == "dir" || t == "fifo" || t == "socket") {
  } else {
    // Reached when the mode bits form no known kind and the type is "".
    return lib::Fail(lib::errors::Errorf("invalid node type %q", t));
  }
  return n;
}

bool Node::IsNewer(std::string_view, const lib::fs::FileInfo& info) const {
  if (Type != "file") return true;
  if (info.Name() != Name) return true;
  // A file encrypted since the backup is now "winefs" and is read again, even if its size and
  // times match.
  if (NodeTypeFromFileInfo(info) != Type) return true;
  if (static_cast<uint64_t>(info.Size()) != Size) return true;
  if (!Time::FromTimePoint(info.ModTime()).Equal(ModTime)) return true;
  const auto* w = lib::fs::AttributeData(info);
  if (!w) return false;
  // Equal compares the instants alone, so the zone's offset (a look-up behind a lock
  // of the C library that every task making nodes takes) is not needed here.
  Time created = Time::FromTimePoint(lib::fs::TimeFromFiletime(w->CreationTime));
  // Nodes made from an attribute record have inode 0, so one with another inode doesn't qualify
  // for reuse here.
  return !(ChangeTime.Equal(created) && Inode == 0);
}

// ContentOffsets, the recursive directory counts and Path take no part in the comparison.
bool Node::Equals(const Node& o) const {
  if (Name != o.Name || Type != o.Type || Mode != o.Mode) return false;
  if (!ModTime.Equal(o.ModTime) || !AccessTime.Equal(o.AccessTime) || !ChangeTime.Equal(o.ChangeTime)) return false;
  if (UID != o.UID || GID != o.GID || User != o.User || Group != o.Group || Inode != o.Inode) return false;
  if (Size != o.Size || Links != o.Links || LinkTarget != o.LinkTarget || Device != o.Device) return false;
  if (Content.has_value() != o.Content.has_value()) return false;
  if (Content && *Content != *o.Content) return false;
  if (Subtree.has_value() != o.Subtree.has_value()) return false;
  if (Subtree && *Subtree != *o.Subtree) return false;
  return Error == o.Error;
}

TarHeader Node::MakeTarHeader() const {
  TarHeader h;
  h.Name = Name;
  h.Mode = Mode;
  h.Uid = static_cast<int>(UID);
  h.Gid = static_cast<int>(GID);
  h.Uname = User;
  h.Gname = Group;
  h.Size = static_cast<int64_t>(Size);
  h.ModTime = ModTime;
  h.AccessTime = AccessTime;
  h.ChangeTime = ChangeTime;
  if (Type == "file" || Type == "winefs") {
    h.Typeflag = '0';
  } else if (Type == "symlink") {
    h.Typeflag = '2';
    h.Linkname = LinkTarget;
  } else if (Type == "chardev" || Type == "dev") {
    h.Typeflag = Type == "chardev" ? '3' : '4';
    // Device 0x0803 gives major 8 and minor 3.
    h.Devmajor = static_cast<int64_t>(Device >> 8);
    h.Devminor = static_cast<int64_t>(Device & 0xFF);
  } else if (Type == "dir") {
    h.Typeflag = '5';
  } else if (Type == "fifo" || Type == "socket") {
    // Tar has no entry type for sockets, so they are written as FIFOs.
    h.Typeflag = '6';
  }
  return h;
}

libquarn::StoredObject Node::ToLibquarnStoredObject() const {
  libquarn::StoredObject o;
  o.Name = Name;
  o.ModifyTime = ModTime.Unix();
  o.Type = Type;
  o.Subtree = Subtree ? Subtree->String() : "";
  o.Size = Size;
  o.RecursiveCountKnown = DirRecursiveCountKnown;
  o.RecursiveFiles = DirRecursiveFiles;
  o.RecursiveBytes = DirRecursiveBytes;
  o.RecursiveFolders = DirRecursiveDirectories;
  return o;
}

std::string ModeString(uint32_t mode) {
  static constexpr char kLetters[] = "dalTLDpSugct";
  std::string s;
  for (int i = 0; i < 12; i++) {
    // Letter i belongs to bit 31 - i, and several can be set: 0x801001FF gives "dtrwxrwxrwx",
    // while 0x1A4 has none and gives "-rw-r--r--".
    if (mode & (1u << (31 - i))) s += kLetters[i];
  }
  if (s.empty()) s = "-";
  static constexpr char kRwx[] = "rwxrwxrwx";
  for (int i = 0; i < 9; i++) s += (mode & (1u << (8 - i))) ? kRwx[i] : '-';
  return s;
}

std::string Node::String() const {
  if (Type == "dir" || Type == "file") {
    // The folder bit is added for display, so a "dir" node shows "d" even if its stored mode lacks
    // it.
    uint32_t m = Type == "dir" ? (Mode | 0x80000000u) : Mode;
    return lib::fmt::Sprintf("%s %5d %5d %6d %s %s", ModeString(m), UID, GID, Size, repository::LongTimeText(ModTime), Name);
  }
  return lib::fmt::Sprintf("<Node(%s) %s>", Type, Name);
}

Result<std::string> Node::MarshalJSON() const { return lib::json::Marshal(*this); }

lib::Error Node::UnmarshalJSON(std::string_view data) { return lib::json::Unmarshal(data, *this); }

}  // namespace engine1
