/*
 * Turns a text message from the server into a command, and a command into the description of a
 * child process, without starting anything. ParseServerCommand matches the text against fixed
 * tables and fills either Args or one of the JSON structures. ChildForCommand hands that to
 * BuildChild, which picks the builder for the kind, and then checks the IDs the server named. Each
 * builder passes its child through WithPassword, which either makes the password the first line of
 * standard input or marks the child as refused. A refused child keeps its arguments but has no
 * input.
 */
#include "quarnc/tasks/dispatch/commands.h"

#include <algorithm>

#include "lib/fmt/sprintf.h"
#include "lib/lineproto/lineproto.h"
#include "quarnc/stdio/stdio.h"
#include "quarnc/sz/sz.h"

namespace quarnc::tasks::dispatch {

namespace {

// The argument split at its first n commas; nothing with fewer.
std::optional<std::vector<std::string>> SplitFirst(std::string_view arg, size_t n) {
  std::vector<std::string> parts;
  while (parts.size() < n) {
    size_t c = arg.find(',');
    if (c == std::string_view::npos) return std::nullopt;
    parts.emplace_back(arg.substr(0, c));
    arg.remove_prefix(c + 1);
  }
  // The last part takes the rest, commas included: "S1,D1,x" with n = 1 gives "S1" and "D1,x". A
  // success therefore has exactly n + 1 parts, and n = 0 gives the whole argument, even an empty
  // one.
  parts.emplace_back(arg);
  return parts;
}

// Unmarshal returns an error that tests true on failure, hence the negation: true here means the
// text was read.
template <typename T>
bool ReadJSON(std::string_view text, T& into) {
  return !lib::json::Unmarshal(text, into);
}

// The password is not among the arguments; -PasswordOnStdin tells the child to expect it on
// standard input, where WithPassword puts it.
std::vector<std::string> Account(const Session& session) {
  return {"-Username", session.Username, "-Server", session.ServerURL, "-PasswordOnStdin"};
}

// A child running with these arguments and nothing else set yet.
ChildJob Child(std::vector<std::string> args) {
  ChildJob j;
  j.Args = std::move(args);
  return j;
}

// The child with the account password as its standard input, or refused when the
// password would not arrive as one line.
ChildJob WithPassword(ChildJob j, const Session& session) {
  // On refusal Stdin is left empty, which RestoreChild relies on when it decides whether to add
  // paths.
  if (stdio::HoldsLineBreak(session.Password)) {
    j.Refused = stdio::PasswordLineBreak();
  } else {
    j.Stdin = session.Password;
  }
  return j;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

// The first form that matches decides. If its argument then turns out to be bad, the message is
// dropped at once and no later row is tried.
std::optional<ServerCommand> ParseServerCommand(std::string_view m) {
  ServerCommand c;
  struct Whole {
    const char* text;
    CommandKind kind;
  };
  // These must match to the last byte, so "KA " with a trailing blank is no keep-alive; it matches
  // no row below either and is dropped.
  static constexpr Whole kWhole[] = {
      {"KA", CommandKind::KeepAlive},
      {"TERMINATE PROCESS", CommandKind::TerminateProcess},
      {"PROFILE UPDATED", CommandKind::ProfileUpdated},
  };
  for (const auto& w : kWhole) {
    if (m == w.text) {
      c.Kind = w.kind;
      return c;
    }
  }
  // The rows in the server's order: a prefix with its argument, or a whole message.
  struct Row {
    const char* prefix;  // ends in a blank, or is a whole message
    CommandKind kind;
    size_t commas;  // the argument's comma-separated parts less one
    bool json;
  };
  // No prefix here is the start of another, so a message can match one row at most. A new row must
  // keep that up, or its place in the table starts to matter.
  static constexpr Row kRows[] = {
      {"RUN BACKUP ", CommandKind::RunBackup, 0, false},
      {"RUN CUSTOM BACKUP ", CommandKind::RunCustomBackup, 1, false},
      {"RUN CUSTOM2 BACKUP ", CommandKind::RunCustom2Backup, 0, true},
      {"NEWS_UPDATE", CommandKind::NewsUpdate, 0, false},
      {"UPDATESOFTWARE", CommandKind::UpdateSoftware, 0, false},
      {"RETENTIONPASS ", CommandKind::RetentionPass, 0, false},
      {"UNLOCK ", CommandKind::Unlock, 0, false},
      {"REINDEX ", CommandKind::Reindex, 0, false},
      {"DEEPVERIFY ", CommandKind::DeepVerify, 0, false},
      {"CANCEL ", CommandKind::Cancel, 0, false},
      {"DELETE_SNAPSHOT ", CommandKind::DeleteSnapshot, 0, true},
      {"RESTORE ", CommandKind::Restore, 0, true},
      {"IMPORT_APPLY ", CommandKind::ImportApply, 0, false},
      {"IMPORT_SOURCES ", CommandKind::ImportSources, 0, false},
      {"VAULT_SNAPSHOTS ", CommandKind::VaultSnapshots, 1, false},
      {"JOB_FILES ", CommandKind::JobFiles, 3, false},
  };
  for (const auto& r : kRows) {
    std::string_view p = r.prefix;
    // The trailing blank tells the two sorts of row apart. A row without it takes no argument and
    // leaves Args empty.
    if (p.back() != ' ') {
      if (m != p) continue;
      c.Kind = r.kind;
      return c;
    }
    if (!m.starts_with(p)) continue;
    std::string_view arg = m.substr(p.size());
    c.Kind = r.kind;
    if (r.json) {
      // The final branch reads any other JSON row as a restore, so a new JSON command needs a
      // branch of its own here.
      bool ok = r.kind == CommandKind::RunCustom2Backup ? ReadJSON(arg, c.Custom2)
                : r.kind == CommandKind::DeleteSnapshot ? ReadJSON(arg, c.Delete)
                                                        : ReadJSON(arg, c.Restore);
      if (!ok) return std::nullopt;
      return c;
    }
    // An empty argument is accepted when no comma is needed: "RUN BACKUP " yields one empty
    // string, while "VAULT_SNAPSHOTS tok" lacks its comma and is dropped.
    auto parts = SplitFirst(arg, r.commas);
    if (!parts) return std::nullopt;
    c.Args = std::move(*parts);
    return c;
  }
  return std::nullopt;
}

// The profile serves only the description. A rule it does not hold still gets a child, with the
// description left empty.
ChildJob BackupRuleChild(const Session& session, const std::string& rule,
                         const libquarn::UserProfileConfig* profile) {
  ChildJob j;
  j.Args = Join({"cmd", "-Action", "run-backup", "-BackupRule", rule}, Account(session));
  j = WithPassword(std::move(j), session);
  if (profile && profile->BackupRules) {
    if (auto it = profile->BackupRules->find(rule); it != profile->BackupRules->end()) j.Description = it->second.Source;
  }
  return j;
}

// Null options add nothing; otherwise their flags follow the account arguments.
ChildJob CustomBackupChild(const Session& session, const std::string& item, const std::string& vault,
                           const libquarn::BackupJobAdvancedOptions* options) {
  ChildJob j;
  j.Args = Join({"cmd", "-Action", "run-backup", "-Source", item, "-Destination", vault}, Account(session));
  if (options) j.Args = Join(std::move(j.Args), options->ToFlags());
  j.Description = item;
  return WithPassword(std::move(j), session);
}

ChildJob VaultChild(const Session& session, const std::string& action, const std::string& vault) {
  return WithPassword(Child(Join({"cmd", "-Action", action, "-Destination", vault}, Account(session))), session);
}

ChildJob DeleteSnapshotChild(const Session& session, const std::string& vault, const std::string& snapshot) {
  return WithPassword(
      Child(Join({"cmd", "-Action", "delete-snapshot", "-Destination", vault, "-Snapshot", snapshot}, Account(session))), session);
}

ChildJob ImportChild(const Session& session, const std::string& source) {
  return WithPassword(Child({"cmd", "-Action", "import-apply", "-Username", session.Username, "-Server", session.ServerURL,
                             "-TargetImport", source, "-PasswordOnStdin"}),
                      session);
}

// The outliving mark is set before WithPassword, which changes only Stdin or Refused and so passes
// it on.
ChildJob UpdateSoftwareChild(const Session& session) {
  ChildJob j = Child(Join({"cmd", "-Action", "update-software", "-Elevate"}, Account(session)));
  j.JobOutlivesProcess = true;
  return WithPassword(std::move(j), session);
}

std::optional<ChildJob> RestoreChild(const Session& session, const messages::DispatchRestoreArguments& r) {
  ChildJob j;
  j.Args = {"cmd", "-Action", "restore", "-Username", session.Username, "-Source", r.SourceID, "-Destination", r.DestinationID};
  // A snapshot ID is enough by itself, even with the item or the vault empty. Without one, both of
  // those are required.
  if (!r.SnapshotID.empty()) {
    j.Args.insert(j.Args.end(), {"-Snapshot", r.SnapshotID});
  } else if (r.SourceID.empty() || r.DestinationID.empty()) {
    return std::nullopt;
  }
  j.Args.insert(j.Args.end(), {"-Server", session.ServerURL, "-PasswordOnStdin"});
  // Valid options win over the legacy folder, which is used only when they are not valid. The
  // legacy form always overwrites existing files.
  if (r.Options.Valid()) {
    j.Args = Join(std::move(j.Args), r.Options.ToFlags());
  } else if (!r.TargetDirectory_LEGACY.empty()) {
    j.Args.insert(j.Args.end(), {"-RestoreOverwriteExistingFiles=true", "-RestoreDestPath", r.TargetDirectory_LEGACY});
  } else {
    return std::nullopt;
  }
  j.Description = r.SourceID;
  // The password has to go in before the paths, because it must be the first line. With password
  // "secret" and paths "a" and "b" the input becomes "secret\na\nb\n"; with no paths it is just
  // "secret", and -RestoreAll says that everything is wanted.
  j = WithPassword(std::move(j), session);
  if (r.Paths.empty()) {
    j.Args.push_back("-RestoreAll");
  } else if (auto refused = stdio::RefuseRestorePaths(r.Paths)) {
    // Each path is one line of the child's input: "a\nb" would restore "a" and "b".
    j.Refused = *refused;
    // Drops the password already stored above. A refusal for a path also replaces one for the
    // password.
    j.Stdin.clear();
  } else if (j.Refused.empty()) {
    // Reached only if the password was accepted; otherwise paths would be added to the input of a
    // refused child.
    for (const auto& p : r.Paths) j.Stdin += "\n" + p;
    j.Stdin += "\n";
  }
  return j;
}

std::optional<std::string> IDWithControlCharacter(std::span<const std::string_view> ids) {
  for (std::string_view id : ids) {
    // The cut is made before quoting, so the escapes can make the result longer than 80 bytes.
    if (lib::lineproto::HoldsControlCharacter(id)) return lib::fmt::Quote(id.substr(0, 80));
  }
  return std::nullopt;
}

namespace {

// The refusal of a command whose item, vault, job, rule, snapshot or import ID holds
// a control character: such an ID names nothing, and one with a line break would add
// lines of its own wherever it is reported.
std::optional<std::string> RefuseControlCharacters(const ServerCommand& c) {
  // The views point into c and are used only within this call. Structures that the command did not
  // fill hold empty strings, which pass the check, so all kinds can share one list. Restore paths
  // are not in it, since RestoreChild checks those itself.
  std::vector<std::string_view> ids(c.Args.begin(), c.Args.end());
  ids.insert(ids.end(), {c.Custom2.SourceID, c.Custom2.DestinationID, c.Delete.DestinationID, c.Delete.SnapshotID,
                         c.Restore.SourceID, c.Restore.DestinationID, c.Restore.SnapshotID});
  auto id = IDWithControlCharacter(ids);
  if (!id) return std::nullopt;
  return lib::fmt::Sprintf(sz::Tr("The server named an ID that holds a control character: %s"), *id);
}

std::optional<ChildJob> BuildChild(const ServerCommand& c, const Session& session,
                                   const libquarn::UserProfileConfig* profile);

}  // namespace

std::optional<ChildJob> ChildForCommand(const ServerCommand& c, const Session& session,
                                        const libquarn::UserProfileConfig* profile) {
  // The child is built first so that a command without one stays without one, whatever its IDs
  // hold. A refusal for an ID then replaces any that the builder set.
  auto j = BuildChild(c, session, profile);
  if (!j) return j;
  if (auto refused = RefuseControlCharacters(c)) {
    j->Refused = *refused;
    j->Stdin.clear();
  }
  return j;
}

namespace {

std::optional<ChildJob> BuildChild(const ServerCommand& c, const Session& session,
                                   const libquarn::UserProfileConfig* profile) {
  // The index is checked and throws when out of range. ParseServerCommand guarantees the number of
  // parts through the commas column, so that column and the indexes used below must change
  // together.
  const auto arg = [&](size_t i) -> const std::string& { return c.Args.at(i); };
  switch (c.Kind) {
    case CommandKind::RunBackup:
      return BackupRuleChild(session, arg(0), profile);
    case CommandKind::RunCustomBackup:
      return CustomBackupChild(session, arg(0), arg(1), nullptr);
    case CommandKind::RunCustom2Backup:
      return CustomBackupChild(session, c.Custom2.SourceID, c.Custom2.DestinationID, &c.Custom2.Options);
    case CommandKind::UpdateSoftware:
      return UpdateSoftwareChild(session);
    case CommandKind::RetentionPass:
      return VaultChild(session, "run-retention", arg(0));
    case CommandKind::Unlock:
      return VaultChild(session, "run-unlock", arg(0));
    case CommandKind::Reindex:
      return VaultChild(session, "run-reindex", arg(0));
    case CommandKind::DeepVerify:
      return VaultChild(session, "run-deepverify", arg(0));
    case CommandKind::DeleteSnapshot:
      return DeleteSnapshotChild(session, c.Delete.DestinationID, c.Delete.SnapshotID);
    case CommandKind::Restore:
      return RestoreChild(session, c.Restore);
    case CommandKind::ImportApply:
      return ImportChild(session, arg(0));
    // Reached by the commands that start no job child: keep-alive, terminate, profile and news
    // updates, cancel and the three data requests.
    default:
      return std::nullopt;
  }
}

}  // namespace

}  // namespace quarnc::tasks::dispatch
