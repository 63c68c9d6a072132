/*
 * Tests the vault lookup, the retention minimum, pattern quoting, the path identifier and the file
 * ownership check. The vault tests build a profile with WithVaults and pass it along with a
 * FixedImportEnv, whose ID counter and kept log lines show whether a vault was added or a warning
 * given. Tests that need a drive letter keep a DriveD alive while they run. The file test changes
 * modes and owners of real files in a temporary folder and restores them after each step.
 */
#include "quarnc/tasks/importer/importcommon/importcommon.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <re2/re2.h>

#include "tests/support/temp_dir.h"

namespace quarnc::tasks::importer::importcommon {
namespace {

// destinations is pasted in as raw JSON, so it must be a complete object. The CreationGUID "cg1"
// is the last part of the folder paths expected below. A parse error marks the test as failed but
// does not stop it.
libquarn::UserProfileConfig WithVaults(const std::string& destinations) {
  libquarn::UserProfileConfig p;
  EXPECT_FALSE(p.InitFromJSON(R"({"Username":"user01","CreateTime":1,"CreationGUID":"cg1","Destinations":)" +
                              destinations + "}"));
  return p;
}

// In each case the wanted vault comes last, so a lookup that merely took the first usable one
// would fail.
TEST(ImportVaults, TheOffsiteVaultIsTheBestClassThere) {
  struct Case {
    std::string vaults, want;
  } cases[] = {
      {R"({"a":{"DestinationType":1002},"b":{"DestinationType":1001},"c":{"DestinationType":1000},"d":{"DestinationType":1003}})", "d"},
      {R"({"a":{"DestinationType":1002},"b":{"DestinationType":1001},"c":{"DestinationType":1008}})", "c"},
      {R"({"a":{"DestinationType":1002},"b":{"DestinationType":1004}})", "b"},
  };
  for (const auto& c : cases) {
    auto p = WithVaults(c.vaults);
    FixedImportEnv env;
    EXPECT_EQ(ImporterGetOffsiteVault(p, env), c.want) << c.vaults;
    // The counter moves with every generated ID, so 0 shows that no vault was created.
    EXPECT_EQ(env.next, 0) << "nothing added";
  }
}

TEST(ImportVaults, WithoutOneAPlaceholderIsAddedEachTime) {
  // The only vault is a local folder, which no off-site class accepts.
  auto p = WithVaults(R"({"a":{"DestinationType":1002,"LocalcopyPath":"/x","Description":"Mine"}})");
  FixedImportEnv env;
  EXPECT_EQ(ImporterGetOffsiteVault(p, env), "id-0001");
  // The first placeholder is a local-type vault itself, so the second call passes over it and adds
  // another, whose name gets a number.
  EXPECT_EQ(ImporterGetOffsiteVault(p, env), "id-0002");
  const auto& first = p.Destinations->at("id-0001");
  EXPECT_EQ(first.Description, "Unknown backup target from import");
  EXPECT_EQ(first.DestinationType, libquarn::DestinationTypeLocal);
  EXPECT_EQ(first.LocalcopyPath, "");
  EXPECT_EQ(first.DefaultRetention.Mode, libquarn::RetentionModeKeepEverything);
  EXPECT_EQ(first.CreateTime, env.Time);
  EXPECT_EQ(p.Destinations->at("id-0002").Description, "Unknown backup target from import (2)");
}

// Drive letters name folders here only through the drive stand-in: the tests' drive D.
class DriveD {
 public:
  DriveD() {
    // Only D is created, so other drive letters name nothing here.
    std::filesystem::create_directories(dir_.Path() + "/D");
    ::setenv("QUARN_DRIVES_DIR", dir_.Path().c_str(), 1);
  }
  // The variable is removed before dir_ is destroyed, so it never names a deleted folder and does
  // not reach later tests.
  ~DriveD() { ::unsetenv("QUARN_DRIVES_DIR"); }

 private:
  tests::support::TempDir dir_{"drives"};
};

TEST(ImportVaults, LocalCopiesReuseAVaultAtTheSamePath) {
  DriveD drive;
  auto p = WithVaults(R"({"same":{"DestinationType":1002,"LocalcopyPath":"D:/Backups"},)"
                      R"("joined":{"DestinationType":1002,"LocalcopyPath":"/srv/b/cg1/"},)"
                      R"("s3":{"DestinationType":1000,"LocalcopyPath":"/srv/c"}})");
  FixedImportEnv env;
  // No vault matches "D:\Backups\cg1", so the bare folder is tried. It matches "D:/Backups"
  // despite the other slashes and the trailing one.
  EXPECT_EQ(ImporterGetLocalVault("D:\\Backups\\", p, env), "same");
  // Matches through the joined path "/srv/b/cg1".
  EXPECT_EQ(ImporterGetLocalVault("/srv/b", p, env), "joined");
  // Letter case counts, and only local-folder vaults are candidates.
  EXPECT_EQ(ImporterGetLocalVault("d:\\backups", p, env), "id-0001");
  // The folder holds only backslashes, so the GUID is joined with one.
  EXPECT_EQ(p.Destinations->at("id-0001").LocalcopyPath, "d:\\backups\\cg1");
  EXPECT_EQ(p.Destinations->at("id-0001").Description, "Local Copy to [d:\\backups]");
  // The vault "s3" has this very path but another type, so a new vault is made.
  EXPECT_EQ(ImporterGetLocalVault("/srv/c/", p, env), "id-0002");
  EXPECT_EQ(p.Destinations->at("id-0002").LocalcopyPath, "/srv/c/cg1");
  // No folder: no path relative to wherever a backup runs, and no vault that has none.
  auto empty = WithVaults(R"({"placeholder":{"DestinationType":1002,"LocalcopyPath":""}})");
  // The profile is new but the environment is not, so the numbering goes on at 3. The existing
  // vault without a path is not reused.
  EXPECT_EQ(ImporterGetLocalVault("", empty, env), "id-0003");
  EXPECT_EQ(empty.Destinations->at("id-0003").LocalcopyPath, "");
  // Covers all the calls above: neither reusing a vault nor adding one for these folders gives a
  // warning.
  EXPECT_TRUE(env.Lines.empty());
}

// A folder that names no folder of this computer would be a vault below torvik's own
// folder: the new vault keeps no path, and one warning line says why.
TEST(ImportVaults, ALocalCopyFolderThatIsNoAbsolutePathHereGetsNoPath) {
  DriveD drive;
  // A plain relative path, one that climbs out, a drive that does not exist, a network share, and
  // a drive letter without a root.
  for (const std::string folder : {"relative/dir", "../../outside", "E:\\Backups\\", "\\\\nas\\share", "C:rel"}) {
    SCOPED_TRACE(folder);
    auto p = WithVaults("{}");
    // A fresh environment for each folder, so that exactly one line can be expected.
    FixedImportEnv env;
    const std::string id = ImporterGetLocalVault(folder, p, env);
    EXPECT_EQ(p.Destinations->at(id).LocalcopyPath, "");
    EXPECT_EQ(p.Destinations->at(id).Description, "Local Copy to [" + folder + "]");
    ASSERT_EQ(env.Lines.size(), 1u);
    EXPECT_EQ(env.Lines[0].Text, "The local copy folder '" + folder +
                                     "' is not an absolute path of this computer; its Storage Vault was imported "
                                     "without a folder.");
    EXPECT_EQ(env.Lines[0].Severity, libquarn::Severity::Warning);
  }
  auto p = WithVaults("{}");
  FixedImportEnv env;
  // The counterpart: drive D exists, so the path is kept and its trailing backslash does not
  // double.
  EXPECT_EQ(p.Destinations->at(ImporterGetLocalVault("D:\\Backups\\", p, env)).LocalcopyPath, "D:\\Backups\\cg1");
  EXPECT_TRUE(env.Lines.empty());
}

TEST(ImportVaults, RetentionNeverKeepsLessThanOneUnit) {
  libquarn::RetentionPolicy p;
  p.Mode = libquarn::RetentionModeKeepOnlyRanges;
  // The 91 days alone keep the policy a range policy; the 0 and the -3 are then raised to 1.
  p.Ranges = {{.Type = 905, .Months = 0}, {.Type = 903, .Days = 91}, {.Type = 900, .Jobs = -3}};
  KeepAtLeastOneUnit(p);
  EXPECT_EQ(p.Mode, libquarn::RetentionModeKeepOnlyRanges);
  EXPECT_EQ((*p.Ranges)[0].Months, 1);
  EXPECT_EQ((*p.Ranges)[1].Days, 91);
  EXPECT_EQ((*p.Ranges)[2].Jobs, 1);
  // The mode is still the range mode from the first call. Now no range keeps anything, so the
  // whole policy changes instead of each count.
  p.Ranges = {{.Type = 902, .Days = 0}, {.Type = 906, .Weeks = 0}};
  KeepAtLeastOneUnit(p);
  EXPECT_EQ(p.Mode, libquarn::RetentionModeKeepEverything);
  EXPECT_TRUE(p.Ranges->empty());
}

// A quoted text matches itself and nothing else, whichever character it holds.
TEST(ImportPatterns, QuotedTextMatchesOnlyItself) {
  // Stops at 127, because a single byte above that is not valid UTF-8, which RE2 expects by
  // default.
  for (int c = 1; c < 128; c++) {
    const std::string ch(1, static_cast<char>(c));
    const std::string text = "a" + ch + "b";
    const re2::RE2 re(QuoteMeta(text));
    ASSERT_TRUE(re.ok()) << c << ": " << re.error();
    EXPECT_TRUE(re2::RE2::FullMatch(text, re)) << c;
    // Texts an unescaped character would let through: "ab" for "?" or "*", "aab" for "+", "aXb"
    // for ".", "a" or "b" for "|". The last two catch a repeated character and a backslash taken
    // literally.
    for (const std::string& other : std::vector<std::string>{"ab", "aab", "aXb", "a", "b", "a" + ch + ch + "b", "a\\" + ch + "b"}) {
      // For the characters "a" and "X" one of these is the text itself, which must match.
      if (other == text) continue;
      EXPECT_FALSE(re2::RE2::FullMatch(other, re)) << c << " matched " << other;
    }
  }
}

TEST(ImportFiles, IdentifierIsTheSha1OfThePath) {
  // openssl sha1 of the bytes "/a/b/my.service.xml".
  EXPECT_EQ(PathIdentifier("/a/b/my.service.xml"), "093f37fc4dbd5a80a02a5ee5290f3445ac1b7e1a");
}

TEST(ImportFiles, OnlyFilesNobodyElseCanChangeAreTrusted) {
  tests::support::TempDir t("trust");
  const std::string root = t / "root";
  std::filesystem::create_directories(root + "/config");
  const std::string file = root + "/config/Profile.sys";
  std::ofstream(file) << "x";
  ::chmod(root.c_str(), 0755);
  ::chmod((root + "/config").c_str(), 0755);
  ::chmod(file.c_str(), 0644);
  // The starting point has to pass, or the refusals below would prove nothing.
  EXPECT_TRUE(TrustedFile(root, file));
  EXPECT_FALSE(TrustedFile(root, root + "/config/missing"));
  EXPECT_FALSE(TrustedFile(root + "/config/x", file)) << "a root that is not above the file";
  for (const std::string& p : {file, root + "/config", root}) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    // One bit on one entry at a time, with the old mode put back afterwards, so each refusal has a
    // single cause.
    for (mode_t bit : {S_IWOTH, S_IWGRP}) {
      ::chmod(p.c_str(), st.st_mode | bit);
      EXPECT_FALSE(TrustedFile(root, file)) << p << " writable by others";
      ::chmod(p.c_str(), st.st_mode);
    }
    // Only root may give a file away. The group argument of -1 leaves the group unchanged.
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(p.c_str(), 65534, static_cast<gid_t>(-1)), 0);
      EXPECT_FALSE(TrustedFile(root, file)) << p << " owned by another account";
      ASSERT_EQ(::chown(p.c_str(), 0, static_cast<gid_t>(-1)), 0);
    }
  }
  // Shows that every change was undone, so the refusal below comes from the link alone.
  EXPECT_TRUE(TrustedFile(root, file));
  // A link in place of the file is not followed.
  std::filesystem::rename(file, root + "/config/real");
  // The target is the same file that has just passed, now under another name.
  std::filesystem::create_symlink(root + "/config/real", file);
  EXPECT_FALSE(TrustedFile(root, file));
}

}  // namespace
}  // namespace quarnc::tasks::importer::importcommon
