// What the engine's listing and search verbs print, and what the client's actions read
// back from them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lib/json/exacttext.h"
#include "lib/json/record.h"
#include "libquarn/storedobject.h"

namespace libquarn {

// One entry of the engine's flat file listing. Paths and names that are not UTF-8 keep
// their bytes ({"base64":…}), so that each entry names one file.
struct Engine1FileList {
  std::string Path;
  StoredObjectType Type;
  uint64_t SizeBytes = 0;
  int64_t ModifyTime = 0;  // Unix seconds

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(MemberWith<ExactTextCodec>("p", &Engine1FileList::Path), Member("t", &Engine1FileList::Type),
                   Member("s", &Engine1FileList::SizeBytes), Member("m", &Engine1FileList::ModifyTime));
  }
  bool operator==(const Engine1FileList&) const = default;
};

// One search hit; the texts are carried as the engine's find verb writes them, a path
// or name that is not UTF-8 as its bytes.
struct Engine1Search {
  std::string Path;
  std::string Name;
  std::string Type;
  std::string Mode;
  std::string ModTime;
  std::string AccessTime;
  std::string ChangeTime;
  uint64_t Size = 0;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(MemberWith<ExactTextCodec>("path", &Engine1Search::Path),
                   MemberWith<ExactTextCodec>("name", &Engine1Search::Name),
                   Member("type", &Engine1Search::Type), Member("mode", &Engine1Search::Mode, kOmitEmpty),
                   Member("mtime", &Engine1Search::ModTime, kOmitEmpty),
                   Member("atime", &Engine1Search::AccessTime, kOmitEmpty),
                   Member("ctime", &Engine1Search::ChangeTime, kOmitEmpty),
                   Member("size", &Engine1Search::Size, kOmitEmpty));
  }
  bool operator==(const Engine1Search&) const = default;
};

// The hits of a search, keyed by snapshot ID (64 lower-case hex digits).
using Engine1SearchList = std::map<std::string, std::vector<Engine1Search>>;

// One snapshot of a Storage Vault. The engine's snapshot list does not carry Paths, so
// snapshots read from it have none (written null).
struct Engine1Snapshot {
  std::string Time;    // RFC 3339, fractional seconds allowed
  std::string Parent;  // empty when none
  std::string Tree;
  std::optional<std::vector<std::string>> Paths;
  std::string SourceRef;  // the Protected Item's ID; the key is "comment"
  std::string Hostname;
  std::string Username;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = Engine1Snapshot;
    return Members(Member("time", &T::Time), Member("parent", &T::Parent), Member("tree", &T::Tree),
                   Member("paths", &T::Paths), Member("comment", &T::SourceRef), Member("hostname", &T::Hostname),
                   Member("username", &T::Username));
  }
  bool operator==(const Engine1Snapshot&) const = default;
};

// The snapshots of a vault, keyed by snapshot ID (64 lower-case hex digits).
using Engine1SnapshotList = std::map<std::string, Engine1Snapshot>;

}  // namespace libquarn
