// The JSON payloads of the server's job commands on the dispatcher websocket. Missing
// keys leave their field empty; other keys are ignored.
#pragma once

#include <string>
#include <vector>

#include "lib/json/record.h"
#include "libquarn/commandoptions.h"

namespace quarnc::tasks::dispatch::messages {

// A backup of one Protected Item to one Storage Vault with job options; also the
// request of the local "/run-backup".
struct CustomBackup2Arguments {
  std::string SourceID;
  std::string DestinationID;
  libquarn::BackupJobAdvancedOptions Options;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = CustomBackup2Arguments;
    return Members(Member("s", &T::SourceID), Member("d", &T::DestinationID), Member("o", &T::Options));
  }
};

struct DispatchDeleteSnapshotArguments {
  std::string DestinationID;
  std::string SnapshotID;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = DispatchDeleteSnapshotArguments;
    return Members(Member("d", &T::DestinationID), Member("s", &T::SnapshotID));
  }
};

struct DispatchRestoreArguments {
  std::string SnapshotID;  // may be empty
  std::string SourceID;
  std::string DestinationID;
  std::vector<std::string> Paths;  // empty: everything
  std::string TargetDirectory_LEGACY;  // used only when Options are not valid
  libquarn::RestoreJobAdvancedOptions Options;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = DispatchRestoreArguments;
    return Members(Member("n", &T::SnapshotID), Member("s", &T::SourceID), Member("d", &T::DestinationID),
                   Member("p", &T::Paths), Member("t", &T::TargetDirectory_LEGACY), Member("Options", &T::Options));
  }
};

}  // namespace quarnc::tasks::dispatch::messages
