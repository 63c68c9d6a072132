// The browse entry of one stored object (a file, folder or other entry inside a
// snapshot), as the engine reports it to browsing and searching callers.
#pragma once

#include <cstdint>
#include <string>

#include "lib/json/record.h"

namespace libquarn {

// The text type of a node type name: "file", "dir", "symlink", "dev", "chardev",
// "fifo", "socket" or "winefs".
using StoredObjectType = std::string;

struct StoredObject {
  std::string Name;
  int64_t ModifyTime = 0;  // Unix seconds
  StoredObjectType Type;
  std::string Subtree;  // 64 hex digits of a folder's tree, or empty
  uint64_t Size = 0;
  bool RecursiveCountKnown = false;
  uint64_t RecursiveFiles = 0;
  uint64_t RecursiveBytes = 0;
  uint64_t RecursiveFolders = 0;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("name", &StoredObject::Name), Member("mtime", &StoredObject::ModifyTime),
                   Member("type", &StoredObject::Type), Member("subtree", &StoredObject::Subtree),
                   Member("size", &StoredObject::Size),
                   Member("r", &StoredObject::RecursiveCountKnown, kOmitEmpty),
                   Member("f", &StoredObject::RecursiveFiles, kOmitEmpty),
                   Member("b", &StoredObject::RecursiveBytes, kOmitEmpty),
                   Member("d", &StoredObject::RecursiveFolders, kOmitEmpty));
  }
  bool operator==(const StoredObject&) const = default;
};

}  // namespace libquarn
