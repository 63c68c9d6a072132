// "run-backup" of a files-and-folders item: the real engine backs up temporary folders
// into a local vault for a job on the test backup server, optionally from shadow copies
// that the stand-in library places where a scenario says.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine1/filter/rewrite/rewrite.h"
#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"
#include "lib/ntapi/detectfilesystem/detectfilesystem.h"
#include "libquarn/crypto/crypto.h"
#include "libquarn/userprofile.h"
#include "tests/support/backup_server.h"
#include "tests/support/engine_output.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

namespace fs = std::filesystem;
using tests::support::BackupServer;
using tests::support::TorvikRun;
using tests::support::WriteFile;

constexpr const char* kUser = "filesuser";
constexpr const char* kPassword = "pw-files-1";

std::string Field(const tests::support::FormFields& f, const std::string& name) {
  for (const auto& [k, v] : f)
    if (k == name) return v;
  return "";
}

class FileBackup : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    ASSERT_FALSE(srv_.Start());
    WriteFile(data_ + "/keep.txt", "keep");
    WriteFile(data_ + "/sub/also.txt", "also");
    WriteFile(data_ + "/scratch.tmp", "scratch");
    WriteFile(data_ + "/sub/more.tmp", "more");
  }
  // An item I1 of type engine1/file with the given EngineProps members (JSON), a local
  // vault V1 and the rule R1; policy is the profile's Policy member, when given.
  void Profile(const std::string& props, const std::string& policy = "") {
    srv_.AddAccount(kUser, kPassword, ProfileJSON(props, policy));
  }
  std::string ProfileJSON(const std::string& props, const std::string& policy = "") {
    return lib::fmt::Sprintf(R"({"Username":"%s","Sources":{"I1":{"Description":"Files","Engine":"engine1/file",)"
                          R"("EngineProps":{%s}}},)"
                          R"("Destinations":{"V1":{"Description":"Local","DestinationType":1002,"LocalcopyPath":"%s"}},)"
                          R"("BackupRules":{"R1":{"Description":"Rule","Source":"I1","Destination":"V1"}}%s})",
                          kUser, props, vault_, policy);
  }
  TorvikRun Backup(const std::string& scenario = "") {
    WriteFile(base_ + "/scenario", "log " + base_ + "/calls.log\n" + scenario);
    return tests::support::RunTorvik({"cmd", "-Action=run-backup", "-Username=" + std::string(kUser),
                                      "-Server=" + srv_.URL(), "-PasswordOnStdin", "-BackupRule=R1"},
                                     {{"QUARN_REGISTRY_FILE", base_ + "/registry.json"},
                                      {"QUARN_SHADOWKIT_SCENARIO", base_ + "/scenario"}},
                                     std::string(kPassword) + "\n");
  }
  BackupServer::Job OnlyJob() {
    auto jobs = srv_.Jobs(kUser);
    EXPECT_EQ(jobs.size(), 1u);
    return jobs.empty() ? BackupServer::Job{} : jobs[0];
  }
  static std::vector<std::string> Messages(const BackupServer::Job& j, libquarn::Severity s) {
    std::vector<std::string> out;
    for (const auto& e : j.Entries)
      if (e.Severity == s) out.push_back(e.Message);
    return out;
  }
  // The file names, relative to data_, that the snapshot holds under data_.
  std::set<std::string> Restored(const std::string& snapshot) {
    libquarn::UserProfileConfig p;
    EXPECT_FALSE(p.InitFromJSON(srv_.Profile(kUser)->JSON));
    const auto& v = p.Destinations->at("V1");
    auto env = tests::support::VaultEnv(lib::fmt::Sprintf(R"({"DestinationType":1002,"LocalcopyPath":"%s"})", vault_));
    env["QUARN_ENGINE1_PASSWORD"] =
        libquarn::crypto::DecryptString(v.EncryptedEncryptionKey, kPassword, int(v.EncryptionKeyEncryptionMethod))
            .value();
    std::string dst = base_ + "/restored";
    fs::remove_all(dst);
    TorvikRun rr =
        tests::support::RunEngine({"restore", "-RestoreType", "0", "-RestoreDestPath", dst, "--", snapshot}, env);
    EXPECT_EQ(rr.code, 0) << rr.out << rr.err;
    std::set<std::string> out;
    if (!fs::exists(dst)) return out;
    for (const auto& f : fs::recursive_directory_iterator(dst)) {
      if (!f.is_regular_file()) continue;
      std::string rel = f.path().string().substr(dst.size());
      size_t at = rel.find("/Data/");
      if (at != std::string::npos) out.insert(rel.substr(at + 6));
    }
    return out;
  }
  // Every file path that the snapshot restores, as backed up: the restore lays the
  // paths out below their common parent, so a test that chooses paths on two volumes
  // (tmpfs at /dev/shm beside the temporary folder's) sees them whole.
  std::set<std::string> RestoredPaths(const std::string& snapshot) {
    Restored(snapshot);
    const std::string dst = base_ + "/restored";
    std::set<std::string> out;
    if (!fs::exists(dst)) return out;
    for (const auto& f : fs::recursive_directory_iterator(dst))
      if (f.is_regular_file()) out.insert(f.path().string().substr(dst.size()));
    return out;
  }
  size_t Calls(const std::string& text) {
    std::string calls = tests::support::ReadWhole(base_ + "/calls.log");
    size_t n = 0;
    for (size_t p = calls.find(text); p != std::string::npos; p = calls.find(text, p + 1)) ++n;
    return n;
  }
  std::string Volume() { return *lib::fs::GetVolumeMountPointFor(data_); }

  tests::support::TempDir tmp_{"torvik-files"};
  std::string base_ = tmp_.Path();
  std::string vault_ = base_ + "/vault";
  std::string data_ = base_ + "/Data";
  BackupServer srv_;
};

TEST_F(FileBackup, ExcludedPatternsStayOutOfTheSnapshot) {
  Profile(lib::fmt::Sprintf(R"("INCLUDE-1":"%s","EXCLUDE-1":"*.tmp")", data_));
  TorvikRun r = Backup();
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  BackupServer::Job j = OnlyJob();
  EXPECT_EQ(Field(j.Completion, "SetStatus"), "5000") << r.out << r.err;
  std::string snapshot = Field(j.Completion, "SnapshotID");
  ASSERT_FALSE(snapshot.empty()) << r.out;
  EXPECT_EQ(Restored(snapshot), (std::set<std::string>{"keep.txt", "sub/also.txt"}));
  // Without shadow copies the library is never loaded.
  EXPECT_EQ(Calls("shadowkit_library_init"), 0u);
}

TEST_F(FileBackup, NoPathsOrMalformedShareLoginEndTheStepBeforeTheEngine) {
  struct Case {
    std::string props, line;
  };
  const Case cases[] = {
      {R"("EXCLUDE-1":"*.tmp")", "No paths selected for backup"},
      {lib::fmt::Sprintf(R"("INCLUDE-1":"%s","SMBAUTH-1":"{\"SharePath\":")", data_),
       "Malformed property 'SMBAUTH-1': "},
      {lib::fmt::Sprintf(R"("INCLUDE-1":"%s","SMBAUTH-1":"{\"SharePath\":\"\\\\\\\\nas\\\\x\",\"Username\":\"u\",)"
                         R"(\"Password\":\"not sealed\",\"PasswordFormat\":2000}")",
                         data_),
       "Malformed property 'SMBAUTH-1': "},
  };
  size_t n = 0;
  for (const auto& c : cases) {
    if (n == 0) {
      Profile(c.props);
    } else {
      srv_.SetProfile(kUser, ProfileJSON(c.props));
    }
    TorvikRun r = Backup();
    auto jobs = srv_.Jobs(kUser);
    ASSERT_EQ(jobs.size(), ++n) << r.out << r.err;
    BackupServer::Job j = jobs.back();
    EXPECT_EQ(Field(j.Completion, "SetStatus"), "7002") << c.props << r.out << r.err;
    auto errs = Messages(j, libquarn::Severity::Error);
    bool found = false;
    for (const auto& e : errs) found |= e.rfind(c.line, 0) == 0;
    EXPECT_TRUE(found) << c.props << "\n" << r.out;
    EXPECT_EQ(r.out.find("Starting backup engine"), std::string::npos);
    EXPECT_TRUE(Field(j.Completion, "SnapshotID").empty()) << c.props;
  }
}

// torvik runs in its installation folder: a path that is not a full one would name a
// file there ("vendor" is its time-zone data). Each is an item error naming it, and
// nothing is backed up in its place.
TEST_F(FileBackup, IncludesThatAreNoFullPathsAreItemErrorsAndNothingElseIsBackedUp) {
  Profile(lib::fmt::Sprintf(R"("INCLUDE-1":"%s","INCLUDE-2":"../up","INCLUDE-3":"vendor","INCLUDE-4":"C:rel")",
                            data_));
  TorvikRun r = Backup();
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  BackupServer::Job j = OnlyJob();
  EXPECT_EQ(Field(j.Completion, "SetStatus"), "7002") << r.out << r.err;
  std::vector<std::string> errors;
  for (const char* p : {"../up", "vendor", "C:rel"})
    errors.push_back(lib::fmt::Sprintf("The path '%s' is not a full path of this computer; it was not backed up.", p));
  std::sort(errors.begin(), errors.end());
  auto got = Messages(j, libquarn::Severity::Error);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, errors) << r.out;
  const std::string snapshot = Field(j.Completion, "SnapshotID");
  ASSERT_FALSE(snapshot.empty()) << r.out;
  std::set<std::string> paths = RestoredPaths(snapshot);
  for (const auto& p : paths) EXPECT_EQ(p.find("zoneinfo"), std::string::npos) << p;
  EXPECT_EQ(Restored(snapshot), (std::set<std::string>{"keep.txt", "scratch.tmp", "sub/also.txt", "sub/more.tmp"}));

  srv_.SetProfile(kUser, ProfileJSON(R"("INCLUDE-1":"vendor")"));
  r = Backup();
  auto jobs = srv_.Jobs(kUser);
  ASSERT_EQ(jobs.size(), 2u) << r.out << r.err;
  EXPECT_EQ(Field(jobs.back().Completion, "SetStatus"), "7002") << r.out << r.err;
  EXPECT_TRUE(Field(jobs.back().Completion, "SnapshotID").empty()) << r.out;
  EXPECT_EQ(r.out.find("Starting backup engine"), std::string::npos) << r.out;
}

TEST_F(FileBackup, FailedShareLoginsAreReportedOnlyWhenTheBackupIsNotClean) {
  auto sealed = libquarn::crypto::EncryptString("share-pw", kPassword, libquarn::crypto::kFormatMethodA);
  ASSERT_TRUE(sealed);
  std::string login = lib::fmt::Sprintf(
      R"("SMBAUTH-1":"{\"SharePath\":\"\\\\\\\\nosuch\\\\share\",\"Username\":\"u\",)"
      R"(\"Password\":\"%s\",\"PasswordFormat\":2000}")",
      *sealed);
  // A clean run: the failed login leaves no trace.
  Profile(lib::fmt::Sprintf(R"("INCLUDE-1":"%s",%s)", data_, login));
  TorvikRun r = Backup();
  auto jobs = srv_.Jobs(kUser);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(Field(jobs[0].Completion, "SetStatus"), "5000") << r.out << r.err;
  EXPECT_EQ(r.out.find("Login to"), std::string::npos) << r.out;

  // A path that does not exist makes the engine end with warnings: now the login is named.
  srv_.SetProfile(kUser, ProfileJSON(lib::fmt::Sprintf(R"("INCLUDE-1":"%s","INCLUDE-2":"%s/missing",%s)", data_,
                                                       base_, login)));
  r = Backup();
  jobs = srv_.Jobs(kUser);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_NE(Field(jobs[1].Completion, "SetStatus"), "5000") << r.out << r.err;
  auto warnings = Messages(jobs[1], libquarn::Severity::Warning);
  tests::support::ExpectInOrder(r.out, {"Additionally, logging in to Windows network shares failed.\n",
                                        "Login to '\\\\nosuch\\share' failed: "});
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Additionally, logging in to Windows network shares failed."),
            1);
  // The password is nowhere in what the job printed.
  EXPECT_EQ(r.out.find("share-pw"), std::string::npos);
}

// A folder of its own on the tmpfs at /dev/shm: another volume than the test's folder.
struct ShmFolder {
  ShmFolder() {
    char name[] = "/dev/shm/torvik-files-XXXXXX";
    if (::mkdtemp(name)) path = name;
  }
  ~ShmFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  std::string path;
};

TEST_F(FileBackup, ShadowCopyIsReadAndRecordedUnderTheOriginalPath) {
  // The copy holds a file that the live folder does not. A second chosen folder on
  // another volume keeps the stored paths from being cut down to their last names.
  ShmFolder shm;
  ASSERT_FALSE(shm.path.empty());
  ASSERT_NE(*lib::fs::GetVolumeMountPointFor(shm.path), Volume());
  WriteFile(shm.path + "/other.txt", "other volume");
  std::string copy = base_ + "/shadow";
  engine1::filter::rewrite::RewriteRootPathSet into;
  into.Purport(Volume(), copy);
  std::string copiedData = into.Apply(data_);
  WriteFile(copiedData + "/keep.txt", "keep");
  WriteFile(copiedData + "/only-in-copy.txt", "from the shadow copy");
  Profile(lib::fmt::Sprintf(R"("INCLUDE-1":"%s","INCLUDE-2":"%s","USE_WIN_VSS":"0")", data_, shm.path));
  TorvikRun r = Backup("mount " + Volume() + " " + copy + "\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  BackupServer::Job j = OnlyJob();
  EXPECT_EQ(Field(j.Completion, "SetStatus"), "5000") << r.out << r.err;
  tests::support::ExpectInOrder(r.out, {"Taking filesystem snapshot...\n"});
  EXPECT_EQ(RestoredPaths(Field(j.Completion, "SnapshotID")),
            (std::set<std::string>{data_ + "/keep.txt", data_ + "/only-in-copy.txt", shm.path + "/other.txt"}));
  EXPECT_EQ(Calls("shadowkit_library_init"), 1u);
  EXPECT_EQ(Calls("shadowkit_snapshot_free\tref=1\tflag=1\n"), 1u);
}

// Linux names differ by case alone: both folders are stored, each under its own path,
// and what the engine finds missing is named by the path the user chose.
TEST_F(FileBackup, ShadowCopyKeepsFoldersThatDifferOnlyInCaseAndNamesTheChosenPaths) {
  ShmFolder shm;
  ASSERT_FALSE(shm.path.empty());
  WriteFile(shm.path + "/other.txt", "other volume");
  const std::string lower = base_ + "/data";
  std::string copy = base_ + "/shadow";
  engine1::filter::rewrite::RewriteRootPathSet into;
  into.Purport(Volume(), copy);
  WriteFile(into.Apply(data_) + "/keep.txt", "keep");
  WriteFile(into.Apply(lower) + "/lower.txt", "lower");
  WriteFile(lower + "/lower.txt", "lower");
  Profile(lib::fmt::Sprintf(R"("INCLUDE-1":"%s","INCLUDE-2":"%s","INCLUDE-3":"%s","INCLUDE-4":"%s/missing",)"
                            R"("USE_WIN_VSS":"0")",
                            data_, lower, shm.path, base_));
  TorvikRun r = Backup("mount " + Volume() + " " + copy + "\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  BackupServer::Job j = OnlyJob();
  EXPECT_EQ(Field(j.Completion, "SetStatus"), "7001") << r.out << r.err;
  EXPECT_EQ(Messages(j, libquarn::Severity::Warning), std::vector<std::string>{"Missing: '" + base_ + "/missing'"})
      << r.out;
  EXPECT_EQ(r.out.find(copy), std::string::npos) << r.out;
  EXPECT_EQ(RestoredPaths(Field(j.Completion, "SnapshotID")),
            (std::set<std::string>{data_ + "/keep.txt", lower + "/lower.txt", shm.path + "/other.txt"}));
}

TEST_F(FileBackup, UnsupportedVolumeIsBackedUpLiveWithAWarning) {
  Profile(lib::fmt::Sprintf(R"("INCLUDE-1":"%s","USE_WIN_VSS":"")", data_));
  TorvikRun r = Backup("message addVolumePath * {FATAL_PREFIX}{ERR_TAKE_SNAPSHOT} 0x8004230e\n"
                       "fail addVolumePath * 5\n");
  BackupServer::Job j = OnlyJob();
  EXPECT_EQ(Field(j.Completion, "SetStatus"), "7001") << r.out << r.err;
  auto info = Messages(j, libquarn::Severity::Info);
  auto fsname = lib::ntapi::detectfilesystem::DetectFilesystem(Volume());
  ASSERT_TRUE(fsname);
  tests::support::ExpectInOrder(r.out, {"Taking filesystem snapshot...\n",
                                        "Failed to perform VSS snapshot on volume [" + Volume() + "]\n",
                                        "Cannot take VSS snapshot of '" + *fsname + "' filesystem (expected NTFS)\n",
                                        "Backing up volume [" + Volume() + "] without VSS.\n"});
  EXPECT_EQ(Messages(j, libquarn::Severity::Warning),
            std::vector<std::string>{"Backing up volume [" + Volume() + "] without VSS."});
  EXPECT_EQ(r.out.find("retrying soon"), std::string::npos);
  EXPECT_EQ(Calls("shadowkit_snapshot_new"), 1u);
  // The live folder was backed up.
  EXPECT_EQ(Restored(Field(j.Completion, "SnapshotID")).count("keep.txt"), 1u);
}

}  // namespace
