// The record of one "cmd" invocation: its session (the account's credentials, the
// server address, this device's ID), the selections the action works on and the option
// records of the jobs. Everything that talks to the backup server takes the session.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lib/errors/errors.h"
#include "libquarn/commandoptions.h"

namespace quarnc::config {

// Form fields of a request, in the order they are sent; each name once.
using URLValues = std::vector<std::pair<std::string, std::string>>;

// Who talks to which server from which device: all that the profile cache, the job
// API and the builders of a child's command line need of an invocation. A small value,
// copied freely; a task that outlives its invocation keeps its own copy.
struct Session {
  std::string Username;
  std::string Password;
  std::string ServerURL;
  std::string CurrentDeviceID;

  // The credential part of a child's "cmd" command line. The password never goes on
  // the command line: with "-PasswordOnStdin" the caller writes it as the child's
  // first line of standard input.
  std::vector<std::string> MakeCredentialArgs() const;
  // Lower-case hex SHA-1 of "$$" user "$$" password "$$" server "$$".
  std::string GetHashIdentifier() const;
  // The four authentication fields of every account and job API call.
  URLValues GetURLValues() const;
  // "ws" + the server address from its fifth character: http:// becomes ws://,
  // https:// becomes wss://. A shorter address (validation skipped) gives "ws".
  std::string GetWebsocketBaseURL() const;

  bool operator==(const Session&) const = default;
};

// The session comes first: a "const CommandLineArguments&" is a "const Session&" to
// whatever takes only the session.
struct CommandLineArguments : Session,
                              libquarn::BackupJobAdvancedOptions,
                              libquarn::RestoreJobAdvancedOptions,
                              libquarn::SearchOptions,
                              libquarn::DeleteOptions {
  std::string SelectedSource;
  std::string SelectedDestination;
  std::string SelectedBackupRule;
  std::string SelectedJob;
  std::string SelectedSnapshot;
  std::string SelectedPath;
  std::string SelectedProvider;
  std::string SelectedHostname;
  int64_t SelectedPort = 3306;
  std::string SelectedImport;
  bool RestoreAll = false;
  std::string FriendlyName;
  int64_t KnownFileCount = -1;
  int64_t KnownDirCount = -1;
  int64_t KnownByteCount = -1;

  // "-ExtraData" means something of its own to each action that takes it: the front
  // end reads it once, by ReadExtraData, into the field of its action. The fields of
  // the other actions stay empty.
  std::string ProfileHash;         // "get-profile": "hash" asks for the hash line; "set-profile": the hash stored last
  std::string ParamsForm;          // "diagnostic-params": the form of the variables ("bash", "cmd" or plain)
  std::string ProcessQuery;        // "check-process": the process to look up
  std::string AuthenticationMode;  // "mssqlbrowse"
  std::string CancelKey;           // "terminate-other": the key of the process to cancel
  std::string ServiceName;         // "uninstall-pls": the older service to remove
  std::string AutoLoginState;      // "delegate-set-autologin": "true" or "false"
  std::string FilenameConsent;     // "delegate-set-viewfilenames": "prevent" or "allow"
  std::string ForwardedExtraData;  // "run-backup": handed unread to its elevated step's command line

  // Sets the field of the action from the text of "-ExtraData"; an action that takes
  // none ignores it.
  void ReadExtraData(std::string_view action, std::string text);

  // Sets CurrentDeviceID; when the device cannot be identified, prints the reason
  // and ends the process with exit code 1.
  void LoadDeviceID();
  // Checks the user name and the server address (completing a missing final "/");
  // on failure prints the reason and ends the process with exit code 1.
  void Validate();

  // The checks of Validate without printing or exiting: the translated reason of the
  // first failure, or none (the server address possibly completed).
  lib::Error CheckValid();
};

// Whether the address is "http(s)://" (any case), a host part without "/", and one
// final "/".
bool IsWellFormedServerURL(std::string_view url);

}  // namespace quarnc::config
