// The server's commands on the dispatcher websocket and the job children they start:
// pure functions from a message to what the dispatcher does, so that every message
// form can be checked without a connection or a child.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "libquarn/userprofile.h"
#include "quarnc/config/config.h"
#include "quarnc/tasks/dispatch/messages/messages.h"

namespace quarnc::tasks::dispatch {

enum class CommandKind {
  KeepAlive,
  TerminateProcess,
  ProfileUpdated,
  RunBackup,         // Args: rule
  RunCustomBackup,   // Args: item, vault
  RunCustom2Backup,  // Custom2
  NewsUpdate,
  UpdateSoftware,
  RetentionPass,   // Args: vault
  Unlock,          // Args: vault
  Reindex,         // Args: vault
  DeepVerify,      // Args: vault
  Cancel,          // Args: cancel key
  DeleteSnapshot,  // Delete
  Restore,         // Restore
  ImportApply,     // Args: import source identifier
  ImportSources,   // Args: reply token
  VaultSnapshots,  // Args: reply token, vault
  JobFiles,        // Args: reply token, vault, snapshot, tree
};

struct ServerCommand {
  CommandKind Kind = CommandKind::KeepAlive;
  std::vector<std::string> Args;
  messages::CustomBackup2Arguments Custom2;
  messages::DispatchDeleteSnapshotArguments Delete;
  messages::DispatchRestoreArguments Restore;
};

// The command a message holds, compared byte for byte with the server's forms in their
// order; nothing for a message that is dropped (unknown, too few comma-separated parts,
// JSON that does not read).
std::optional<ServerCommand> ParseServerCommand(std::string_view message);

// One job child: its arguments after the program name, its standard input and the
// description of its "DCONTROL JOBSTART" line. A child whose standard input would carry
// a value with a line break (the password, a path: each travels as one line) is refused:
// Refused is then the one line that says why, and the child must not start.
struct ChildJob {
  std::vector<std::string> Args;
  std::string Stdin;
  std::string Description;
  std::string Refused;
  // Its job stays running when the process ends: the software update's, which the
  // updated program completes after the restart.
  bool JobOutlivesProcess = false;
  bool operator==(const ChildJob&) const = default;
};

using config::Session;

// A backup of the rule; the description is the rule's Protected Item in profile
// (empty when the profile, which may be null, has no such rule).
ChildJob BackupRuleChild(const Session& session, const std::string& rule,
                         const libquarn::UserProfileConfig* profile);
ChildJob CustomBackupChild(const Session& session, const std::string& item, const std::string& vault,
                           const libquarn::BackupJobAdvancedOptions* options);
// "run-retention", "run-unlock", "run-reindex" or "run-deepverify" of one vault.
ChildJob VaultChild(const Session& session, const std::string& action, const std::string& vault);
ChildJob DeleteSnapshotChild(const Session& session, const std::string& vault, const std::string& snapshot);
ChildJob ImportChild(const Session& session, const std::string& source);
ChildJob UpdateSoftwareChild(const Session& session);
// Nothing when the request names neither a snapshot nor both an item and a vault, or
// has neither valid options nor a legacy target folder.
std::optional<ChildJob> RestoreChild(const Session& session, const messages::DispatchRestoreArguments& r);

// The first of ids that holds a control character (which names nothing, and would split
// the lines that report it), quoted and cut to 80 bytes; none when every ID is sound.
std::optional<std::string> IDWithControlCharacter(std::span<const std::string_view> ids);

// The child of a job command; nothing for the other commands and for a restore that
// starts nothing.
std::optional<ChildJob> ChildForCommand(const ServerCommand& c, const Session& session,
                                        const libquarn::UserProfileConfig* profile);

}  // namespace quarnc::tasks::dispatch
