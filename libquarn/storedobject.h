// The browse entry of one stored object (a file, folder or other entry inside a
// snapshot), as the engine reports it to browsing and searching callers.
#pragma once

#include <cstdint>
#include <string>

#include "lib/json/exacttext.h"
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

  // The members of R, this record or one made from it: a plain name, or with Exact a
  // name that keeps bytes that are not UTF-8.
  template <typename R, bool Exact>
  static constexpr auto MembersOf() {
    using namespace lib::json;
    using S = StoredObject;
    constexpr auto name = [] {
      constexpr std::string R::*p = &S::Name;
      if constexpr (Exact) {
        return MemberWith<ExactTextCodec>("name", p);
      } else {
        return Member("name", p);
      }
    }();
    return Members(name, Member("mtime", static_cast<int64_t R::*>(&S::ModifyTime)),
                   Member("type", static_cast<StoredObjectType R::*>(&S::Type)),
                   Member("subtree", static_cast<std::string R::*>(&S::Subtree)),
                   Member("size", static_cast<uint64_t R::*>(&S::Size)),
                   Member("r", static_cast<bool R::*>(&S::RecursiveCountKnown), kOmitEmpty),
                   Member("f", static_cast<uint64_t R::*>(&S::RecursiveFiles), kOmitEmpty),
                   Member("b", static_cast<uint64_t R::*>(&S::RecursiveBytes), kOmitEmpty),
                   Member("d", static_cast<uint64_t R::*>(&S::RecursiveFolders), kOmitEmpty));
  }
  static constexpr auto JsonMembers() { return MembersOf<StoredObject, false>(); }
  bool operator==(const StoredObject&) const = default;
};

// The same record as the GUI's snapshot tree reads it: a name that is not UTF-8 keeps
// its bytes as {"base64":…}, so that two names that differ only there stay two rows
// naming two files. The server's browse replies keep the plain text they always had.
struct ExactStoredObject : StoredObject {
  static constexpr auto JsonMembers() { return MembersOf<ExactStoredObject, true>(); }
};

}  // namespace libquarn
