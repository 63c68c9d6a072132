/*
 * Checks the backup verb's handling of its input: flag parsing, number parsing and the argument
 * checks of its three modes. NewCmdBackup turns a list of words into a command and the leftover
 * positional arguments, and the tests either read the command's fields or pass both on to Execute.
 * The mode constructors are also called directly, where a wrong argument must come back as an
 * error with an exact text or prefix. No test supplies a repository or standard input, so the
 * cases rest on failing early.
 */
#include "engine1_cmd/tasks/backup/backup.h"

#include <gtest/gtest.h>

#include "lib/encoding/base64/base64.h"

namespace engine1_cmd::tasks::backup {
namespace {

// The cast is unchecked and holds because NewCmdBackup makes the command. The reference points
// into c, so it must be taken again after c is reassigned.
CmdBackup& Cmd(Created& c) { return static_cast<CmdBackup&>(*c.command); }

TEST(BackupFlags, ParsedUntilTheFirstPositional) {
  config::GlobalOptions global;
  const std::string ex = lib::encoding::base64::EncodeToString("*.tmp");
  // One or two dashes are equal, and a value may follow "=" or be the next word. The "--" ends the
  // flags and is dropped, which leaves "-x" as a plain argument.
  auto c = NewCmdBackup(&global, {"--exclude", ex, "-regexclude=" + lib::encoding::base64::EncodeToString("^a$"),
                                  "-c", "item", "--parent=abc", "-no-efs-warning", "--", "-x", "y"});
  ASSERT_TRUE(c) << c.error().Text();
  EXPECT_EQ(Cmd(*c).Excludes, std::vector<std::string>{"*.tmp"});
  EXPECT_EQ(Cmd(*c).RegExcludes, std::vector<std::string>{"^a$"});
  EXPECT_EQ(Cmd(*c).SourceRef, "item");
  EXPECT_EQ(Cmd(*c).Parent, "abc");
  EXPECT_TRUE(Cmd(*c).NoEFSWarning);
  EXPECT_FALSE(Cmd(*c).Force);
  EXPECT_EQ(Cmd(*c).backupMode, 0);
  EXPECT_EQ(c->args, (std::vector<std::string>{"-x", "y"}));

  // "p1" ends the flags without a "--", so the "-c" after it stays an argument and sets no
  // SourceRef.
  c = NewCmdBackup(&global, {"-f", "--parent", "abc", "p1", "-c", "x"});
  ASSERT_TRUE(c);
  EXPECT_TRUE(Cmd(*c).Force);
  EXPECT_EQ(c->args, (std::vector<std::string>{"p1", "-c", "x"}));

  // Both mode flags: multi-stream wins, and neither mode takes a parent.
  c = NewCmdBackup(&global, {"--save-nt-devices", "--save-stdin-multi", "--parent", "abc"});
  ASSERT_TRUE(c);
  EXPECT_EQ(Cmd(*c).backupMode, 1);
  EXPECT_EQ(Cmd(*c).Parent, "");
  EXPECT_TRUE(Cmd(*c).Force);
  c = NewCmdBackup(&global, {"--save-nt-devices"});
  ASSERT_TRUE(c);
  EXPECT_EQ(Cmd(*c).backupMode, 2);
}

TEST(BackupFlags, MultiStreamTakesNoArguments) {
  config::GlobalOptions global;
  auto c = NewCmdBackup(&global, {"--save-stdin-multi", "-c", "item", "extra"});
  ASSERT_TRUE(c);
  lib::Error err = c->command->Execute(lib::context::Context::Background(), c->args);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(), "wrong number of parameters");
}

TEST(BackupFlags, DiskImagesTakeNoArguments) {
  config::GlobalOptions global;
  auto c = NewCmdBackup(&global, {"--save-nt-devices", "--forensic-mode", "-c", "item", "extra"});
  ASSERT_TRUE(c);
  EXPECT_TRUE(Cmd(*c).ForensicMode);
  lib::Error err = c->command->Execute(lib::context::Context::Background(), c->args);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(), "wrong number of parameters");
  // Both constructors check their arguments before they read descriptor 0, so these calls return
  // without waiting for input.
  EXPECT_EQ(newNtDeviceBackup({"x"}, false).error().Text(), "wrong number of parameters");
  EXPECT_EQ(newStdinMultiBackup({"x"}).error().Text(), "wrong number of parameters");
}

TEST(BackupFlags, Errors) {
  config::GlobalOptions global;
  // In order: an unknown flag, two values that are not Base64, and a flag whose value is missing.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--unknown"}, {"--exclude", "not base64!"}, {"--regexclude=%%"}, {"-c"}}) {
    EXPECT_FALSE(NewCmdBackup(&global, args)) << args[0];
  }
}

TEST(BackupLimits, DecimalTexts) {
  // The largest 64-bit value passes and one more is an overflow, not a wrap to 0.
  EXPECT_EQ(parseUint64("18446744073709551615").value(), UINT64_MAX);
  EXPECT_FALSE(parseUint64("18446744073709551616"));
  EXPECT_FALSE(parseUint64("-1"));
  EXPECT_FALSE(parseUint64(" 1"));
  EXPECT_EQ(parseInt64("-5").value(), -5);
  EXPECT_EQ(parseInt64("+7").value(), 7);
  EXPECT_FALSE(parseInt64("-"));
  EXPECT_FALSE(parseInt64("9223372036854775808"));
  EXPECT_EQ(parseUint64("x").error().Text(), "strconv.ParseUint: parsing \"x\": invalid syntax");
}

TEST(FileBackupSetup, Errors) {
  EXPECT_EQ(newFileBackup({}, false, "", {}, {}, "", false).error().Text(), "wrong number of parameters");
  auto b = newFileBackup({"!!"}, false, "", {}, {}, "", false);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().Text().rfind("Invalid include path (", 0), 0u);
  // A path from the working folder is never guessed.
  for (const auto& [path, why] : std::vector<std::pair<std::string, std::string>>{
           {"", "the path is empty"},
           {"data", "\"data\" is not a full path"},
           {"./x", "\"./x\" is not a full path"},
           {"../x", "\"../x\" is not a full path"},
           {"~/x", "\"~/x\" is not a full path"}}) {
    // The valid "/tmp" comes first to show that one bad path fails the whole request, where a
    // missing path is only skipped with a warning.
    b = newFileBackup({lib::encoding::base64::EncodeToString("/tmp"), lib::encoding::base64::EncodeToString(path)},
                      false, "", {}, {}, "", false);
    ASSERT_FALSE(b) << path;
    EXPECT_EQ(b.error().Text(), "Invalid include path (" + why + ")");
  }
  b = newFileBackup({lib::encoding::base64::EncodeToString("/")}, false, "", {}, {}, "{", false);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().Text().rfind("Invalid list of rewrite roots (", 0), 0u);
  // Cleaning drops the doubled slash and the ".", and "x/.." cancels out, leaving "/tmp", which
  // must exist to be kept as a target.
  b = newFileBackup({lib::encoding::base64::EncodeToString("/tmp//./x/..")}, false, "", {"a"}, {"b"}, "", false);
  ASSERT_TRUE(b);
  EXPECT_EQ((*b)->target, std::vector<std::string>{"/tmp"});
  EXPECT_EQ((*b)->userExclusions, 2u);
}

}  // namespace
}  // namespace engine1_cmd::tasks::backup
