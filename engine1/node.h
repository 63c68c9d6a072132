// One file-system entry inside a snapshot: name, kind, mode, times, owner, size, the
// data blobs of its content and, for a folder, the tree of its children.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine1/id.h"
#include "lib/errors/errors.h"
#include "lib/fs/fileinfo.h"
#include "lib/json/record.h"
#include "lib/json/time.h"
#include "libquarn/storedobject.h"

namespace engine1 {

using lib::json::Time;

// Bits of the mode word that a node keeps (the character-device bit and bits 28 to 30
// are dropped).
inline constexpr uint32_t kNodeModeMask = 0x8FD001FF;

// The header of one tar entry, as a restore into a tar stream writes it.
struct TarHeader {
  char Typeflag = 0;
  std::string Name;
  std::string Linkname;
  int64_t Size = 0;
  int64_t Mode = 0;
  int Uid = 0;
  int Gid = 0;
  std::string Uname;
  std::string Gname;
  Time ModTime;
  Time AccessTime;
  Time ChangeTime;
  int64_t Devmajor = 0;
  int64_t Devminor = 0;
};

struct Node {
  std::string Name;
  libquarn::StoredObjectType Type;
  uint32_t Mode = 0;
  Time ModTime;
  Time AccessTime;
  Time ChangeTime;  // the creation time on Windows
  uint32_t UID = 0;
  uint32_t GID = 0;
  std::string User;
  std::string Group;
  uint64_t Inode = 0;
  uint64_t Size = 0;
  uint64_t Links = 0;
  std::string LinkTarget;
  uint64_t Device = 0;  // major in bits 8 and up, minor in bits 0-7
  // Absent and present-but-empty encode differently and compare unequal.
  std::optional<std::vector<ID>> Content;
  std::vector<uint64_t> ContentOffsets;
  std::optional<ID> Subtree;
  bool DirRecursiveCountKnown = false;
  uint64_t DirRecursiveBytes = 0;
  uint64_t DirRecursiveFiles = 0;
  uint64_t DirRecursiveDirectories = 0;
  std::string Error;
  // The local path at backup time; never stored.
  std::string Path;

  // Whether the file that info describes must be read again rather than this node
  // reused (path is not used).
  bool IsNewer(std::string_view path, const lib::fs::FileInfo& info) const;
  bool Equals(const Node& other) const;
  TarHeader MakeTarHeader() const;
  libquarn::StoredObject ToLibquarnStoredObject() const;
  std::string String() const;

  // The exact JSON text of the node (no white space; see the member table).
  Result<std::string> MarshalJSON() const;
  lib::Error UnmarshalJSON(std::string_view data);

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("name", &Node::Name, kNameEscape), Member("type", &Node::Type),
                   Member("mode", &Node::Mode, kOmitEmpty), Member("mtime", &Node::ModTime),
                   Member("atime", &Node::AccessTime), Member("ctime", &Node::ChangeTime), Member("uid", &Node::UID),
                   Member("gid", &Node::GID), Member("user", &Node::User, kOmitEmpty),
                   Member("group", &Node::Group, kOmitEmpty), Member("inode", &Node::Inode, kOmitEmpty),
                   Member("size", &Node::Size, kOmitEmpty), Member("links", &Node::Links, kOmitEmpty),
                   Member("linktarget", &Node::LinkTarget, kOmitEmpty), Member("device", &Node::Device, kOmitEmpty),
                   Member("content", &Node::Content), Member("cofft", &Node::ContentOffsets, kOmitEmpty),
                   Member("subtree", &Node::Subtree, kOmitEmpty), Member("r", &Node::DirRecursiveCountKnown, kOmitEmpty),
                   Member("b", &Node::DirRecursiveBytes, kOmitEmpty), Member("f", &Node::DirRecursiveFiles, kOmitEmpty),
                   Member("d", &Node::DirRecursiveDirectories, kOmitEmpty), Member("error", &Node::Error, kOmitEmpty));
  }
};

using NodePtr = std::shared_ptr<Node>;

// A new node for the entry at path with its file information; windowsPath picks the
// Windows name rules (below) for a path of that form.
Result<NodePtr> NodeFromFileInfo(std::string_view path, const lib::fs::FileInfo& info, bool windowsPath = false);
// The node type with the Windows rule (an encrypted regular file is "winefs").
libquarn::StoredObjectType NodeTypeFromFileInfo(const lib::fs::FileInfo& info);
// The node type from the mode word alone; "" for an unknown combination.
libquarn::StoredObjectType NodeTypeFromFileInfo_Default(const lib::fs::FileInfo& info);
// info is present and its mode has none of the bits 0x8F000000.
bool IsRegularFile(const lib::fs::FileInfo* info);

// The node name of a path: its last element. For a path of this platform that is the
// bytes after the last "/" ("/" itself for the root), so that two directory entries
// never share a name. For a Windows path (windowsPath) both separators count, a volume
// name is not an element, a path with nothing left gives the separator, and a drive
// letter standing as an element ("C:") becomes "C__".
std::string NodeNameFromPath(std::string_view path, bool windowsPath = false);
// Times outside the years 1901 to 9998 (in their own offset) become
// 1975-01-01T12:00:00Z.
Time ValidateNodeTime(const Time& t);
// The account name of a numeric user ID, from a per-process cache; "" when unknown.
std::string LookupUsername(uint32_t uid);
// The mode word as "drwxr-xr-x"-style text (letters for bits 31 to 20).
std::string ModeString(uint32_t mode);

}  // namespace engine1
