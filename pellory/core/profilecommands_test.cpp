/*
 * Pins the exact arguments and input bytes that the builders produce, the refusal of line breaks,
 * and the splitting of the hash from the output. No child is run: each test builds records or
 * splits fixed text and compares the result with literal values. The cases sit in tables walked by
 * one loop, and the loops name the failing row through a trace or a printed value. Argument order
 * is compared too, so moving a flag in a builder fails here even where the child might not mind.
 */
#include "pellory/core/profilecommands.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace pellory {
namespace {

const SessionCredentials kCreds{"alice", "secret", "https://backup.example/", false, "en_US"};

// Standard strings let the test framework print readable values when a comparison fails.
std::vector<std::string> strings(const QStringList& l) {
  std::vector<std::string> out;
  for (const QString& s : l) out.push_back(s.toStdString());
  return out;
}

TEST(ProfileCommands, ArgumentsAndStandardInput) {
  // The "?" at index 2 is a slot that the lambda below overwrites with the action's name; the rest
  // is the same for every command.
  const std::vector<std::string> account{"cmd", "-Action", "?", "-Username", "alice", "-Server",
                                         "https://backup.example/"};
  auto with = [&](const char* action, std::vector<std::string> rest) {
    std::vector<std::string> a = account;
    a[2] = action;
    a.insert(a.end(), rest.begin(), rest.end());
    return a;
  };
  RestoreJobAdvancedOptions files{0, false, "/restore/here"};
  // The overwrite flag and the path are set on purpose: type 1 must leave both out of the
  // arguments.
  RestoreJobAdvancedOptions nowhere{1, true, "/ignored"};
  RestoreJobAdvancedOptions tar{3, true, "tar -x"};
  const KnownCounts none;
  // Differs from the record above only in the known flag, which alone must make the three count
  // flags appear.
  const KnownCounts zeros{true, 0, 0, 0};
  const KnownCounts counts{true, 12, 3456, 7};

  // The set-profile rows build their expected JSON with the same serializer, so they prove only
  // how password and profile are joined; the form of the JSON is checked after the loop. Rows 0
  // and 2 are used again by index below, so a row inserted before them changes which commands are
  // compared there.
  const struct {
    const char* name;
    CommandInput in;
    std::vector<std::string> args;
    QByteArray stdinBytes;
  } cases[] = {
      {"get-profile", makeGetProfileCommand(kCreds), with("get-profile", {"-PasswordOnStdin"}), "secret"},
      {"get-profile with hash", makeGetProfileWithHashCommand(kCreds),
       with("get-profile", {"-PasswordOnStdin", "-ExtraData", "hash"}), "secret"},
      {"set-profile of an empty profile", makeSetProfileCommand(kCreds, UserProfileConfig()),
       with("set-profile", {"-PasswordOnStdin"}),
       "secret\n" + QJsonDocument(toJson(UserProfileConfig())).toJson(QJsonDocument::Compact)},
      {"set-profile over a hash", makeSetProfileCommand(kCreds, UserProfileConfig(), "h1"),
       with("set-profile", {"-PasswordOnStdin", "-ExtraData", "h1"}),
       "secret\n" + QJsonDocument(toJson(UserProfileConfig())).toJson(QJsonDocument::Compact)},
      {"restore type 0, no counts, two paths",
       makeRestoreCommand(kCreds, files, "item", "vault", "snap", {"/a", "/b c"}, none),
       with("restore", {"-Destination", "vault", "-Source", "item", "-Snapshot", "snap", "-PasswordOnStdin",
                        "-RestoreType", "0", "-RestoreDestPath", "/restore/here",
                        "-RestoreOverwriteExistingFiles=false"}),
       "secret\n/a\n/b c\n"},
      {"restore type 1 with counts, no paths",
       makeRestoreCommand(kCreds, nowhere, "item", "vault", "snap", {}, counts),
       with("restore", {"-Destination", "vault", "-Source", "item", "-Snapshot", "snap", "-PasswordOnStdin",
                        "-KnownFileCount", "12", "-KnownByteCount", "3456", "-KnownDirCount", "7", "-RestoreType",
                        "1"}),
       "secret"},
      {"restore type 3, zero counts", makeRestoreCommand(kCreds, tar, "item", "vault", "snap", {"/a"}, zeros),
       with("restore", {"-Destination", "vault", "-Source", "item", "-Snapshot", "snap", "-PasswordOnStdin",
                        "-KnownFileCount", "0", "-KnownByteCount", "0", "-KnownDirCount", "0", "-RestoreType", "3",
                        "-RestoreDestPath", "tar -x"}),
       "secret\n/a\n"},
      {"remove", makeRemoveFilesCommand(kCreds, "item", "vault", {"/x"}, "snap"),
       with("remove", {"-Source", "item", "-Destination", "vault", "-Snapshotid", "snap", "-PasswordOnStdin"}),
       "secret\n/x\n"},
      {"remove, no paths, empty password",
       makeRemoveFilesCommand(SessionCredentials{"alice", "", "https://backup.example/", false, ""}, "item",
                              "vault", {}, "snap"),
       with("remove", {"-Source", "item", "-Destination", "vault", "-Snapshotid", "snap", "-PasswordOnStdin"}), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(strings(c.in.args), c.args);
    // Compared as whole bytes, so a missing or an extra final line feed fails: "secret" stands
    // alone without paths, but ends in a feed once a path follows.
    EXPECT_EQ(c.in.stdinBytes.toStdString(), c.stdinBytes.toStdString());
    // Every command carries its own cancel key and the interface language.
    EXPECT_EQ(c.in.env.value("QUARN_TERMINATE").size(), 36);
    // The builders never touch the environment, so these entries have to come with the
    // CommandInput itself.
    EXPECT_TRUE(c.in.env.contains("QUARN_LANG"));
  }
  // The length check above would also pass with one constant key; comparing two separately built
  // commands rules that out.
  EXPECT_NE(cases[0].in.env.value("QUARN_TERMINATE"), cases[2].in.env.value("QUARN_TERMINATE"));

  // The profile follows the password line as one compact object, with nothing after it.
  UserProfileConfig named;
  // One member gets a value that can be looked for in the text below.
  named.Username = "alice";
  const QByteArray in = makeSetProfileCommand(kCreds, named).stdinBytes;
  EXPECT_TRUE(in.startsWith("secret\n{\"")) << in.left(40).toStdString();
  EXPECT_TRUE(in.endsWith("}"));
  // The single feed is the one after the password. Indented JSON or a closing line feed would
  // raise the count.
  EXPECT_EQ(in.count('\n'), 1);
  // Works as a test of compact form only while no text value in this profile contains a colon
  // followed by a blank.
  EXPECT_FALSE(in.contains(": ")) << "no blanks after the colons";
  EXPECT_TRUE(in.contains("\"Username\":\"alice\""));

  // An empty password with paths: the first line is empty.
  const CommandInput blank = makeRestoreCommand(SessionCredentials{}, nowhere, "i", "v", "s", {"/p"}, none);
  // The leading feed must stay even though the password is empty, or "/p" would move up into the
  // password's line.
  EXPECT_EQ(blank.stdinBytes, QByteArray("\n/p\n"));
}

// The password and each path are one line of the child's input each: a line break in any
// of them is refused with one line naming it, and the builders then write no input at all.
TEST(ProfileCommands, ALineBreakInAPathOrThePasswordIsRefused) {
  const RestoreJobAdvancedOptions files{0, false, "/restore/here"};
  // Written out unchecked, this password would put "Documents" on the second line, where the first
  // path belongs.
  const SessionCredentials brokenPassword{"alice", "pw\nDocuments", "https://backup.example/", false, ""};
  // A lone carriage return at the very end has to count as well, and without any path to trigger
  // the check.
  const SessionCredentials returnPassword{"alice", "pw\r", "https://backup.example/", false, ""};
  const struct {
    const char* name;
    SessionCredentials creds;
    QByteArrayList paths;
    // The expected refusals; an empty one means the command may run, and the loop chooses its
    // checks by the restore text.
    QString restore, remove;
  } cases[] = {
      {"plain", kCreds, {"Documents/y", "Documents"}, "", ""},
      {"a line feed", kCreds, {"Documents/y", "Documents/y\nDocuments"},
       "The file name \"Documents/y\\nDocuments\" holds a line break and cannot be selected; restore its folder instead.",
       "The file name \"Documents/y\\nDocuments\" holds a line break and cannot be selected for removal."},
      {"a carriage return", kCreds, {"a\rb"},
       "The file name \"a\\rb\" holds a line break and cannot be selected; restore its folder instead.",
       "The file name \"a\\rb\" holds a line break and cannot be selected for removal."},
      {"the password", brokenPassword, {"a"}, "The password holds a line break and cannot be passed on.",
       "The password holds a line break and cannot be passed on."},
      {"the password, no paths", returnPassword, {}, "The password holds a line break and cannot be passed on.",
       "The password holds a line break and cannot be passed on."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both functions get the same input, because they share the password message but word the path
    // message differently.
    EXPECT_EQ(restoreLineBreakRefusal(c.creds, c.paths).toStdString(), c.restore.toStdString());
    EXPECT_EQ(removeLineBreakRefusal(c.creds, c.paths).toStdString(), c.remove.toStdString());
    const QByteArray restoreIn = makeRestoreCommand(c.creds, files, "i", "v", "s", c.paths, KnownCounts{}).stdinBytes;
    const QByteArray removeIn = makeRemoveFilesCommand(c.creds, "i", "v", c.paths, "s").stdinBytes;
    if (c.restore.isEmpty()) {
      // One feed ends the password and one ends each path, so the two paths of the plain row give
      // three. The sum holds only for rows with paths: with none, no feed is written.
      EXPECT_EQ(restoreIn.count('\n'), c.paths.size() + 1);
    } else {
      // Qt treats a null and an empty byte array as equal, so this asks only that nothing is
      // written, not even the password.
      EXPECT_EQ(restoreIn, QByteArray());
      EXPECT_EQ(removeIn, QByteArray());
    }
  }
}

// Types 7 and -1 stand for values outside the switch: they are passed on as numbers without a
// destination. Type 3 is covered by the full restore command in the first test.
TEST(ProfileCommands, RestoreOptionTails) {
  const struct {
    RestoreJobAdvancedOptions o;
    std::vector<std::string> args;
  } cases[] = {
      {{0, true, "/d"}, {"-RestoreType", "0", "-RestoreDestPath", "/d", "-RestoreOverwriteExistingFiles=true"}},
      {{1, true, "/d"}, {"-RestoreType", "1"}},
      {{2, false, "prog"}, {"-RestoreType", "2", "-RestoreDestPath", "prog"}},
      {{7, true, "/d"}, {"-RestoreType", "7"}},
      {{-1, true, "/d"}, {"-RestoreType", "-1"}},
  };
  // The type printed on failure identifies the row, since no two rows share one.
  for (const auto& c : cases) EXPECT_EQ(strings(restoreOptionsArgs(c.o)), c.args) << c.o.Type;
}

// The first two rows differ in their end: with a hash line the body loses the feed before it,
// without one the output comes back whole. The next two have no profile at all, so the hash line
// is the first line, once with a carriage return that must not reach the hash. Empty output gives
// two empty parts.
TEST(ProfileCommands, HashLineOfTheOutput) {
  const struct {
    const char* out;
    const char* body;
    const char* hash;
  } cases[] = {
      {"{\n  \"Username\": \"u\"\n}\nProfileHash abc123\n", "{\n  \"Username\": \"u\"\n}", "abc123"},
      {"{\n  \"Username\": \"u\"\n}\n", "{\n  \"Username\": \"u\"\n}\n", ""},
      {"ProfileHash h2\n", "", "h2"},
      {"ProfileHash h2\r\n", "", "h2"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const ProfileOutput p = splitProfileHash(c.out);
    // The raw output is printed with a failure, as these rows have no names.
    EXPECT_EQ(p.body.toStdString(), c.body) << c.out;
    EXPECT_EQ(p.hash.toStdString(), c.hash) << c.out;
  }
}

}  // namespace
}  // namespace pellory
