// The dispatcher's reading of the server's websocket commands and the job children it
// builds from them. The input is one message. Whatever the server sends, a child's
// command line read back by the front end's flag parser runs the action the command
// names for the signed-in account, carries each server value as the value of its own
// flag, and its standard input is the password line and then one line per restore path
// (or the builder refuses the command: for a path that would not stay one line, and for
// an ID that holds a control character).
#include "fuzz/children.h"

namespace {

using namespace quarnc::tasks::dispatch;

// A child that only the server's values shape is never refused: the account's password
// is one line.
fuzz::ReadBack Built(std::optional<fuzz::ReadBack> r) {
  FUZZ_CHECK(r, "a child refused");
  return std::move(*r);
}

// Whether an ID that the command names (an item, vault, rule, snapshot, job or import)
// holds a control character: such an ID names nothing here.
bool NamesAControlCharacter(const ServerCommand& c) {
  std::vector<std::string_view> ids(c.Args.begin(), c.Args.end());
  ids.insert(ids.end(), {c.Custom2.SourceID, c.Custom2.DestinationID, c.Delete.DestinationID, c.Delete.SnapshotID,
                         c.Restore.SourceID, c.Restore.DestinationID, c.Restore.SnapshotID});
  for (std::string_view id : ids) {
    for (char ch : id) {
      if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) return true;
    }
  }
  return false;
}

void CheckCommand(const ServerCommand& c) {
  const auto cfg = fuzz::ChildAccount();
  auto child = ChildForCommand(c, cfg, nullptr);
  // Such a command starts nothing and says why in one line, with no input for a child.
  if (child && NamesAControlCharacter(c)) {
    FUZZ_CHECK(child->Refused.starts_with("The server named an ID that holds a control character: "),
               "an ID with a control character, not refused: " + child->Refused);
    FUZZ_CHECK(child->Refused.find_first_of("\r\n") == std::string::npos, child->Refused);
    FUZZ_CHECK(child->Stdin.empty(), "input for a refused child");
    return;
  }
  switch (c.Kind) {
    case CommandKind::RunBackup: {
      FUZZ_CHECK(child, "no child for a backup");
      auto r = Built(fuzz::CheckChild(*child, "run-backup", false, {}));
      FUZZ_CHECK(r.args.SelectedBackupRule == c.Args.at(0), r.args.SelectedBackupRule);
      break;
    }
    case CommandKind::RunCustomBackup:
    case CommandKind::RunCustom2Backup: {
      FUZZ_CHECK(child, "no child for a backup");
      const bool two = c.Kind == CommandKind::RunCustom2Backup;
      auto r = Built(fuzz::CheckChild(*child, "run-backup", false, {}));
      FUZZ_CHECK(r.args.SelectedSource == (two ? c.Custom2.SourceID : c.Args.at(0)), r.args.SelectedSource);
      FUZZ_CHECK(r.args.SelectedDestination == (two ? c.Custom2.DestinationID : c.Args.at(1)),
                 r.args.SelectedDestination);
      if (two) {
        const auto& o = c.Custom2.Options;
        FUZZ_CHECK(r.args.SkipAlreadyRunning == o.SkipAlreadyRunning, "SkipAlreadyRunning");
        FUZZ_CHECK(r.args.UseOnDiskIndexes == o.UseOnDiskIndexes, "UseOnDiskIndexes");
        if (o.StopAfter > 0) FUZZ_CHECK(r.args.StopAfter == o.StopAfter, "StopAfter");
      }
      break;
    }
    case CommandKind::RetentionPass:
    case CommandKind::Unlock:
    case CommandKind::Reindex:
    case CommandKind::DeepVerify: {
      FUZZ_CHECK(child, "no child for a vault job");
      const char* action = c.Kind == CommandKind::RetentionPass ? "run-retention"
                           : c.Kind == CommandKind::Unlock      ? "run-unlock"
                           : c.Kind == CommandKind::Reindex     ? "run-reindex"
                                                                : "run-deepverify";
      auto r = Built(fuzz::CheckChild(*child, action, false, {}));
      FUZZ_CHECK(r.args.SelectedDestination == c.Args.at(0), r.args.SelectedDestination);
      break;
    }
    case CommandKind::DeleteSnapshot: {
      FUZZ_CHECK(child, "no child for a snapshot deletion");
      auto r = Built(fuzz::CheckChild(*child, "delete-snapshot", false, {}));
      FUZZ_CHECK(r.args.SelectedDestination == c.Delete.DestinationID, r.args.SelectedDestination);
      FUZZ_CHECK(r.args.SelectedSnapshot == c.Delete.SnapshotID, r.args.SelectedSnapshot);
      break;
    }
    case CommandKind::ImportApply: {
      FUZZ_CHECK(child, "no child for an import");
      auto r = Built(fuzz::CheckChild(*child, "import-apply", false, {}));
      FUZZ_CHECK(r.args.SelectedImport == c.Args.at(0), r.args.SelectedImport);
      break;
    }
    case CommandKind::UpdateSoftware: {
      FUZZ_CHECK(child, "no child for an update");
      Built(fuzz::CheckChild(*child, "update-software", true, {}));
      break;
    }
    case CommandKind::Restore: {
      if (!child) break;  // refused
      const auto& rs = c.Restore;
      auto checked = fuzz::CheckChild(*child, "restore", false, rs.Paths);
      if (!checked) break;  // a path that would not stay one line
      auto& r = *checked;
      FUZZ_CHECK(r.args.SelectedSource == rs.SourceID, r.args.SelectedSource);
      FUZZ_CHECK(r.args.SelectedDestination == rs.DestinationID, r.args.SelectedDestination);
      FUZZ_CHECK(r.args.SelectedSnapshot == rs.SnapshotID, r.args.SelectedSnapshot);
      FUZZ_CHECK(r.args.RestoreAll == rs.Paths.empty(), "RestoreAll");
      const std::string& dest = rs.Options.Valid() ? rs.Options.DestPath : rs.TargetDirectory_LEGACY;
      FUZZ_CHECK(r.args.DestPath == dest, r.args.DestPath);
      break;
    }
    default:
      FUZZ_CHECK(!child, "a child for a command that starts none");
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view message(reinterpret_cast<const char*>(data), size);
  auto c = ParseServerCommand(message);
  if (!c) return 0;
  // A command with comma-separated parts has as many as its form asks for.
  switch (c->Kind) {
    case CommandKind::RunCustomBackup:
    case CommandKind::VaultSnapshots:
      FUZZ_CHECK(c->Args.size() == 2, message);
      break;
    case CommandKind::JobFiles:
      FUZZ_CHECK(c->Args.size() == 4, message);
      break;
    case CommandKind::RunBackup:
    case CommandKind::RetentionPass:
    case CommandKind::Unlock:
    case CommandKind::Reindex:
    case CommandKind::DeepVerify:
    case CommandKind::Cancel:
    case CommandKind::ImportApply:
    case CommandKind::ImportSources:
      FUZZ_CHECK(c->Args.size() == 1, message);
      break;
    default:
      break;
  }
  CheckCommand(*c);
  return 0;
}
