/*
 * Checks the path from a server message to the child it would start, without a connection or a
 * process. Most tests are tables: each message goes through ParseServerCommand, the command
 * through ChildForCommand, and the result is compared with the expected arguments, standard input,
 * description and refusal. The first two tables compare whole ChildJob values, so an additional or
 * reordered argument fails too. The next two tests cover refusals, where the child exists but
 * carries a reason and no input. The last one calls the rule's builder directly with a profile.
 */
#include "quarnc/tasks/dispatch/commands.h"

#include <gtest/gtest.h>

#include "lib/fmt/sprintf.h"

namespace quarnc::tasks::dispatch {
namespace {

using V = std::vector<std::string>;

// The children are built from the session value alone: nothing else of an invocation
// reaches their command lines.
config::Session Cfg() { return {.Username = "user01", .Password = "secret", .ServerURL = "http://srv/"}; }

// What one server message makes the dispatcher do: the child it starts (arguments after
// the program name, standard input, description), or the command it recognises without
// a child, or nothing at all.
TEST(ServerCommands, EachMessageFormGivesItsChildOrNothing) {
  // The account arguments as the builders add them. The helper below puts them between a command's
  // own arguments and any option flags, the order the comparison demands.
  const V acct = {"-Username", "user01", "-Server", "http://srv/", "-PasswordOnStdin"};
  auto with = [&](V head, V tail = {}) {
    head.insert(head.end(), acct.begin(), acct.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // An empty child goes with both a recognised command that starts none and a dropped message;
  // kind tells these apart. The strings after the arguments are standard input, description and
  // refusal. Only the software update sets the last member, which keeps its job running after the
  // process ends.
  struct Case {
    std::string message;
    std::optional<CommandKind> kind;  // nothing: dropped
    std::optional<ChildJob> child;
  } cases[] = {
      {"KA", CommandKind::KeepAlive, {}},
      {"KA ", {}, {}},
      {"ka", {}, {}},
      {"TERMINATE PROCESS", CommandKind::TerminateProcess, {}},
      {"PROFILE UPDATED", CommandKind::ProfileUpdated, {}},
      {"NEWS_UPDATE", CommandKind::NewsUpdate, {}},
      {"RUN BACKUP R1", CommandKind::RunBackup, ChildJob{with({"cmd", "-Action", "run-backup", "-BackupRule", "R1"}), "secret", "", ""}},
      {"RUN BACKUP ", CommandKind::RunBackup, ChildJob{with({"cmd", "-Action", "run-backup", "-BackupRule", ""}), "secret", "", ""}},
      {"RUN CUSTOM BACKUP S1,D1,x", CommandKind::RunCustomBackup,
       ChildJob{with({"cmd", "-Action", "run-backup", "-Source", "S1", "-Destination", "D1,x"}), "secret", "S1", ""}},
      {"RUN CUSTOM BACKUP S1", {}, {}},
      {R"(RUN CUSTOM2 BACKUP {"s":"S1","d":"D1","o":{"StopAfter":60,"UseOnDiskIndexes":true,"SkipAlreadyRunning":true}})",
       CommandKind::RunCustom2Backup,
       ChildJob{with({"cmd", "-Action", "run-backup", "-Source", "S1", "-Destination", "D1"},
                     {"-StopAfter", "60", "-SkipAlreadyRunning", "-UseOnDiskIndexes"}),
                "secret", "S1", ""}},
      {R"(RUN CUSTOM2 BACKUP {"s":"S1","d":"D1"})", CommandKind::RunCustom2Backup,
       ChildJob{with({"cmd", "-Action", "run-backup", "-Source", "S1", "-Destination", "D1"}), "secret", "S1", ""}},
      {"RUN CUSTOM2 BACKUP {", {}, {}},
      {"UPDATESOFTWARE", CommandKind::UpdateSoftware,
       ChildJob{with({"cmd", "-Action", "update-software", "-Elevate"}), "secret", "", "", true}},
      {"RETENTIONPASS D1", CommandKind::RetentionPass, ChildJob{with({"cmd", "-Action", "run-retention", "-Destination", "D1"}), "secret", "", ""}},
      {"UNLOCK D1", CommandKind::Unlock, ChildJob{with({"cmd", "-Action", "run-unlock", "-Destination", "D1"}), "secret", "", ""}},
      {"REINDEX D1", CommandKind::Reindex, ChildJob{with({"cmd", "-Action", "run-reindex", "-Destination", "D1"}), "secret", "", ""}},
      {"DEEPVERIFY D1", CommandKind::DeepVerify, ChildJob{with({"cmd", "-Action", "run-deepverify", "-Destination", "D1"}), "secret", "", ""}},
      {"CANCEL k1", CommandKind::Cancel, {}},
      {R"(DELETE_SNAPSHOT {"d":"D1","s":"snap1"})", CommandKind::DeleteSnapshot,
       ChildJob{with({"cmd", "-Action", "delete-snapshot", "-Destination", "D1", "-Snapshot", "snap1"}), "secret", "", ""}},
      {"DELETE_SNAPSHOT d1", {}, {}},
      {"IMPORT_APPLY abc", CommandKind::ImportApply,
       ChildJob{{"cmd", "-Action", "import-apply", "-Username", "user01", "-Server", "http://srv/", "-TargetImport", "abc",
                 "-PasswordOnStdin"},
                "secret", "", ""}},
      {"IMPORT_SOURCES tok", CommandKind::ImportSources, {}},
      {"VAULT_SNAPSHOTS tok,D1", CommandKind::VaultSnapshots, {}},
      {"VAULT_SNAPSHOTS tok", {}, {}},
      {"JOB_FILES tok,D1,snap", {}, {}},
      {"JOB_FILES tok,D1,snap,tree,more", CommandKind::JobFiles, {}},
      {"RESTORE not json", {}, {}},
      {"HELLO", {}, {}},
      {"", {}, {}},
  };
  for (const auto& c : cases) {
    auto got = ParseServerCommand(c.message);
    // Stops the test when parsing succeeds or fails against expectation, since the lines after it
    // read both optionals.
    ASSERT_EQ(got.has_value(), c.kind.has_value()) << c.message;
    if (!got) continue;
    EXPECT_EQ(got->Kind, *c.kind) << c.message;
    // There is no profile here, so the rule backups in the table expect an empty description.
    auto child = ChildForCommand(*got, Cfg(), nullptr);
    EXPECT_EQ(child, c.child) << c.message;
  }
  // The table compares only the kind of a command without a child, so its parts are checked here.
  // Four parts need three commas, and the fourth comma stays inside the last part, "tree,more".
  auto files = ParseServerCommand("JOB_FILES tok,D1,snap,tree,more");
  EXPECT_EQ(files->Args, (V{"tok", "D1", "snap", "tree,more"}));
  // An empty argument still counts as one part, so Args holds one empty string and is not empty.
  EXPECT_EQ(ParseServerCommand("CANCEL ")->Args, V{""});
}

TEST(ServerCommands, RestoreArgumentsAndStandardInput) {
  const V head = {"cmd", "-Action", "restore", "-Username", "user01", "-Source", "S1", "-Destination", "D1"};
  // The snapshot arguments go before the server address, and the restore options after
  // -PasswordOnStdin.
  auto args = [&](V mid, V tail) {
    V a = head;
    a.insert(a.end(), mid.begin(), mid.end());
    a.insert(a.end(), {"-Server", "http://srv/", "-PasswordOnStdin"});
    a.insert(a.end(), tail.begin(), tail.end());
    return a;
  };
  // The first row has two paths, so each adds a line after the password and -RestoreAll is absent;
  // the rows without paths get that flag and the bare password. Type 0 without DestPath is not
  // valid: with "t" the legacy folder is used, without it there is no child. Type 1 is valid with
  // no folder. The last row has neither a snapshot nor a vault, so it gives no child even though
  // its options are valid.
  struct Case {
    std::string json;
    std::optional<ChildJob> child;
  } cases[] = {
      {R"({"n":"snap","s":"S1","d":"D1","p":["a","b"],"Options":{"Type":0,"DestPath":"/r"}})",
       ChildJob{args({"-Snapshot", "snap"}, {"-RestoreType", "0", "-RestoreDestPath", "/r"}), "secret\na\nb\n", "S1", ""}},
      {R"({"n":"snap","s":"S1","d":"D1","Options":{"Type":0,"DestPath":"/r","OverwriteExistingFiles":true}})",
       ChildJob{args({"-Snapshot", "snap"}, {"-RestoreType", "0", "-RestoreDestPath", "/r", "-RestoreOverwriteExistingFiles",
                                             "-RestoreAll"}),
                "secret", "S1", ""}},
      // A legacy target folder stands in for options that cannot be carried out.
      {R"({"n":"snap","s":"S1","d":"D1","t":"X","Options":{"Type":0}})",
       ChildJob{args({"-Snapshot", "snap"}, {"-RestoreOverwriteExistingFiles=true", "-RestoreDestPath", "X", "-RestoreAll"}),
                "secret", "S1", ""}},
      {R"({"s":"S1","d":"D1","Options":{"Type":1}})",
       ChildJob{args({}, {"-RestoreType", "1", "-RestoreAll"}), "secret", "S1", ""}},
      {R"({"n":"snap","s":"S1","d":"D1","Options":{"Type":0}})", std::nullopt},
      {R"({"s":"S1","Options":{"Type":1}})", std::nullopt},
  };
  for (const auto& c : cases) {
    auto cmd = ParseServerCommand("RESTORE " + c.json);
    // Even the rows that expect no child must parse: a restore that cannot be carried out is
    // turned away by ChildForCommand, not by the parser.
    ASSERT_TRUE(cmd) << c.json;
    EXPECT_EQ(ChildForCommand(*cmd, Cfg(), nullptr), c.child) << c.json;
  }
}

// Each path and the password travel as one line of the child's standard input: a value
// with a line break would arrive as several values ("a\nb" restores "a" and "b"), so the
// child is refused with one line naming the value, and it carries no input.
TEST(ServerCommands, ALineBreakInAPathOrThePasswordRefusesTheChild) {
  // The JSON escapes become real line breaks when the message is read, while the expected texts
  // are raw strings in which \n and \r are the two visible characters that quoting produces. A
  // lone carriage return counts as a line break, also at the end of a name. The sound paths "y"
  // and "ok" beside a bad one do not save the request.
  struct Case {
    std::string json;
    std::string refused;
  } cases[] = {
      {R"({"n":"snap","s":"S1","d":"D1","p":["Documents/y\nDocuments","y"],"Options":{"Type":0,"DestPath":"/r"}})",
       R"(The file name "Documents/y\nDocuments" holds a line break and cannot be selected; restore its folder instead.)"},
      {R"({"n":"snap","s":"S1","d":"D1","p":["ok","a\rb"],"Options":{"Type":0,"DestPath":"/r"}})",
       R"(The file name "a\rb" holds a line break and cannot be selected; restore its folder instead.)"},
      {R"({"n":"snap","s":"S1","d":"D1","p":["a\r"],"Options":{"Type":0,"DestPath":"/r"}})",
       R"(The file name "a\r" holds a line break and cannot be selected; restore its folder instead.)"},
  };
  for (const auto& c : cases) {
    auto cmd = ParseServerCommand("RESTORE " + c.json);
    ASSERT_TRUE(cmd) << c.json;
    auto child = ChildForCommand(*cmd, Cfg(), nullptr);
    ASSERT_TRUE(child) << c.json;
    EXPECT_EQ(child->Refused, c.refused);
    EXPECT_EQ(child->Stdin, "");
  }

  auto cfg = Cfg();
  // Three passwords against twelve messages, which cover every kind that starts a child. Restore
  // appears twice because it fills standard input differently with and without paths: with a path,
  // a careless append would leave input on a refused child.
  for (const std::string pw : {"pw\nDocuments", "pw\r", "\n"}) {
    cfg.Password = pw;
    for (const std::string message :
         {"RUN BACKUP R1", "RUN CUSTOM BACKUP S1,D1", R"(RUN CUSTOM2 BACKUP {"s":"S1","d":"D1"})", "UPDATESOFTWARE",
          "RETENTIONPASS D1", "UNLOCK D1", "REINDEX D1", "DEEPVERIFY D1", R"(DELETE_SNAPSHOT {"d":"D1","s":"snap1"})",
          "IMPORT_APPLY abc", R"(RESTORE {"n":"snap","s":"S1","d":"D1","p":["a"],"Options":{"Type":0,"DestPath":"/r"}})",
          R"(RESTORE {"n":"snap","s":"S1","d":"D1","Options":{"Type":0,"DestPath":"/r"}})"}) {
      auto cmd = ParseServerCommand(message);
      ASSERT_TRUE(cmd) << message;
      auto child = ChildForCommand(*cmd, cfg, nullptr);
      ASSERT_TRUE(child) << message;
      EXPECT_EQ(child->Refused, "The password holds a line break and cannot be passed on.") << message;
      EXPECT_EQ(child->Stdin, "") << message;
    }
  }
}

// An ID the server names goes into the child's arguments and into the lines every GUI
// reads: one that holds a control character is refused, with one line, and nothing runs.
TEST(ServerCommands, AnIDWithAControlCharacterRefusesTheChild) {
  // Here id is the whole part that gets refused, after the split at commas. In the second row the
  // text up to the comma is the item, so the forged lines belong to it and "V1" is the vault. The
  // rows show that tab, escape, delete and the zero byte are refused as well as line breaks, and
  // that each of the three restore IDs is checked.
  struct Case {
    std::string message;
    std::string id;
  } cases[] = {
      {"RUN BACKUP R1\nDCONTROL LOGOUT", "R1\nDCONTROL LOGOUT"},
      {"RUN CUSTOM BACKUP I1\nDCONTROL LOGOUT\nDCONTROL JOBSTART 1111 FORGED,V1", "I1\nDCONTROL LOGOUT\nDCONTROL JOBSTART 1111 FORGED"},
      {"RUN CUSTOM BACKUP I1,V1\r", "V1\r"},
      {R"(RUN CUSTOM2 BACKUP {"s":"S1\u0000","d":"D1"})", std::string("S1\0", 3)},
      {"RETENTIONPASS D1\x1b[2J", "D1\x1b[2J"},
      {"UNLOCK D\t1", "D\t1"},
      {"REINDEX D1\x7f", "D1\x7f"},
      {"DEEPVERIFY \nD1", "\nD1"},
      {R"(DELETE_SNAPSHOT {"d":"D1","s":"snap\n1"})", "snap\n1"},
      {"IMPORT_APPLY abc\n", "abc\n"},
      {R"(RESTORE {"n":"snap","s":"\nDCONTROL PROFILEUPDATE\nDCONTROL JOBEND 1111 0","d":"D1","Options":{"Type":1}})",
       "\nDCONTROL PROFILEUPDATE\nDCONTROL JOBEND 1111 0"},
      {R"(RESTORE {"n":"snap\r","s":"S1","d":"D1","Options":{"Type":1}})", "snap\r"},
      {R"(RESTORE {"n":"snap","s":"S1","d":"D\n1","Options":{"Type":1}})", "D\n1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto cmd = ParseServerCommand(c.message);
    // Such a message still parses; the refusal comes only when the child is built, so there is one
    // to carry the reason.
    ASSERT_TRUE(cmd);
    auto child = ChildForCommand(*cmd, Cfg(), nullptr);
    ASSERT_TRUE(child);
    // The code cuts an ID to 80 bytes before quoting it. The IDs in this table are shorter, so
    // quoting them whole gives the same text; a longer one would need the cut here too.
    EXPECT_EQ(child->Refused, "The server named an ID that holds a control character: " + lib::fmt::Quote(c.id));
    EXPECT_EQ(child->Stdin, "");
  }
  // Other characters are IDs like any.
  for (const std::string message : {"RUN CUSTOM BACKUP I 1,V-1", "UNLOCK D\u00e9", "RUN BACKUP R1 "}) {
    // A blank inside or at the end of an ID and a letter outside ASCII are accepted.
    auto cmd = ParseServerCommand(message);
    ASSERT_TRUE(cmd) << message;
    auto child = ChildForCommand(*cmd, Cfg(), nullptr);
    ASSERT_TRUE(child) << message;
    EXPECT_EQ(child->Refused, "") << message;
  }
}

TEST(ServerCommands, BackupOfARuleIsDescribedByItsProtectedItem) {
  libquarn::UserProfileConfig p;
  // The rule map is optional and absent at first, so it has to be created before it can be
  // indexed.
  p.BackupRules.emplace();
  (*p.BackupRules)["R1"].Source = "S1";
  EXPECT_EQ(BackupRuleChild(Cfg(), "R1", &p).Description, "S1");
  // A rule missing from the profile is no error: the description is merely empty.
  EXPECT_EQ(BackupRuleChild(Cfg(), "R2", &p).Description, "");
}

}  // namespace
}  // namespace quarnc::tasks::dispatch
