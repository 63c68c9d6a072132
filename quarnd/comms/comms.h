// The JSON records that torvik exchanges with the backup server: here the replies of
// the server's storage API and the request body of its batched read. Records that
// carry the reply envelope derive from it, so that "Status" and "Message" stand at
// their top level, after their own members.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/json/record.h"
#include "libquarn/apiresponse.h"
#include "libquarn/storedobject.h"
#include "libquarn/userprofile.h"

namespace quarnd::comms {

// The four codec operations of a record, over its member table.
#define QUARND_COMMS_JSON_CODEC                                                                         \
  ::lib::Result<std::string> MarshalJSON() const { return ::lib::json::Marshal(*this); }                \
  ::lib::Error UnmarshalJSON(std::string_view data) { return ::lib::json::Unmarshal(data, *this); }     \
  void WriteJSON(::lib::json::Writer& w) const { ::lib::json::Write(w, *this); }                        \
  void ReadJSON(::lib::json::Reader& r) { ::lib::json::Read(r, *this); }

// A list of texts in which a null element is an error (not an empty text); null for
// the whole list keeps the field.
struct TextListCodec {
  using List = std::optional<std::vector<std::string>>;
  static void Write(lib::json::Writer& w, const List& v) { lib::json::Write(w, v); }
  static void Read(lib::json::Reader& r, List& v) {
    if (r.IsNull()) {
      r.Null();
      return;
    }
    r.Delim('[');
    std::vector<std::string> out;
    while (r.Ok() && !r.IsDelim(']')) {
      if (r.IsNull()) return r.Fail("null in a list of texts");
      out.push_back(r.String());
    }
    r.Delim(']');
    if (r.Ok()) v = std::move(out);
  }
};

// Reply of "api/v1/bucket/test".
struct TestResponse : libquarn::QuarnAPIResponseMessage {
  bool Exists = false;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = TestResponse;
    return Members(Member("Exists", &T::Exists), EmbedBase<libquarn::QuarnAPIResponseMessage>());
  }
  bool operator==(const TestResponse&) const = default;
  QUARND_COMMS_JSON_CODEC
};

// Reply of "api/v1/bucket/stat".
struct StatResponse {
  int64_t Size = 0;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("Size", &StatResponse::Size));
  }
  bool operator==(const StatResponse&) const = default;
  QUARND_COMMS_JSON_CODEC
};

// One entry of a listing with sizes.
struct StatListFileInfo {
  std::string Name;
  int64_t Size = 0;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = StatListFileInfo;
    return Members(Member("Name", &T::Name), Member("Size", &T::Size));
  }
  bool operator==(const StatListFileInfo&) const = default;
  QUARND_COMMS_JSON_CODEC
};

// Reply of "api/v1/bucket/statlist". An absent list (null) and an empty one differ.
struct StatListBucketContentsResponse {
  std::optional<std::vector<StatListFileInfo>> Items;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("Items", &StatListBucketContentsResponse::Items));
  }
  bool operator==(const StatListBucketContentsResponse&) const = default;
  QUARND_COMMS_JSON_CODEC
};

// One range of a batched read; the request body of "api/v1/bucket/multiget" is a JSON
// array of these, in the order of the ranges.
struct MultiGetRequest {
  std::string Type;  // left empty by the client
  std::string Name;
  uint64_t Offset = 0;
  int64_t Length = 0;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = MultiGetRequest;
    return Members(Member("t", &T::Type), Member("n", &T::Name), Member("o", &T::Offset, kOmitEmpty),
                   Member("l", &T::Length, kOmitEmpty));
  }
  bool operator==(const MultiGetRequest&) const = default;
  QUARND_COMMS_JSON_CODEC
};

// Reply of "api/v1/bucket/list".
struct ListBucketContentsResponse {
  std::optional<std::vector<std::string>> Paths;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(MemberWith<TextListCodec>("Paths", &ListBucketContentsResponse::Paths));
  }
  bool operator==(const ListBucketContentsResponse&) const = default;
  QUARND_COMMS_JSON_CODEC
};

// One snapshot of a Storage Vault as the dispatcher reports it; Source is the
// snapshot's source reference (the Protected Item ID a backup writes there).
struct VaultSnapshot {
  std::string Snapshot;
  std::string Source;
  int64_t CreateTime = 0;  // Unix seconds
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = VaultSnapshot;
    return Members(Member("Snapshot", &T::Snapshot), Member("Source", &T::Source),
                   Member("CreateTime", &T::CreateTime));
  }
  bool operator==(const VaultSnapshot&) const = default;
  QUARND_COMMS_JSON_CODEC
};

// Reply of "api/v1/user/set-profile-hash": the hash of the profile now stored.
struct GetProfileHashResponseMessage : libquarn::QuarnAPIResponseMessage {
  std::string ProfileHash;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = GetProfileHashResponseMessage;
    return Members(Member("ProfileHash", &T::ProfileHash), EmbedBase<libquarn::QuarnAPIResponseMessage>());
  }
  bool operator==(const GetProfileHashResponseMessage&) const = default;
  QUARND_COMMS_JSON_CODEC
};

// Reply of "api/v1/user/get-profile-and-hash". The profile is decoded as it comes;
// the profile cache repairs it after its own checks.
struct GetProfileAndHashResponseMessage : libquarn::QuarnAPIResponseMessage {
  std::string ProfileHash;
  std::unique_ptr<libquarn::UserProfileConfig> Profile;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = GetProfileAndHashResponseMessage;
    return Members(Member("ProfileHash", &T::ProfileHash), Member("Profile", &T::Profile),
                   EmbedBase<libquarn::QuarnAPIResponseMessage>());
  }
  QUARND_COMMS_JSON_CODEC
};

// The dispatcher's reply to "VAULT_SNAPSHOTS": every snapshot of the vault.
struct DispatcherVaultSnapshotsResponse : libquarn::QuarnAPIResponseMessage {
  std::optional<std::vector<VaultSnapshot>> Snapshots;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = DispatcherVaultSnapshotsResponse;
    return Members(Member("Snapshots", &T::Snapshots), EmbedBase<libquarn::QuarnAPIResponseMessage>());
  }
  bool operator==(const DispatcherVaultSnapshotsResponse&) const = default;
  QUARND_COMMS_JSON_CODEC
};

// The dispatcher's reply to "JOB_FILES": the file tree of a snapshot.
struct DispatcherStoredObjectsResponse : libquarn::QuarnAPIResponseMessage {
  std::optional<std::vector<libquarn::StoredObject>> StoredObjects;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = DispatcherStoredObjectsResponse;
    return Members(Member("StoredObjects", &T::StoredObjects), EmbedBase<libquarn::QuarnAPIResponseMessage>());
  }
  QUARND_COMMS_JSON_CODEC
};

// The dispatcher's reply to "IMPORT_SOURCES": each import source's consistent
// identifier mapped to its display name. An object without pairs leaves no map.
struct DispatcherAdminSourcesResponse : libquarn::QuarnAPIResponseMessage {
  std::optional<std::map<std::string, std::string>> ImportSources;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = DispatcherAdminSourcesResponse;
    return Members(Member("ImportSources", &T::ImportSources), EmbedBase<libquarn::QuarnAPIResponseMessage>());
  }
  bool operator==(const DispatcherAdminSourcesResponse&) const = default;
  QUARND_COMMS_JSON_CODEC
};

}  // namespace quarnd::comms
