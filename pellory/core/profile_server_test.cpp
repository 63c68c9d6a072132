// The profile through the real torvik and the test backup server: what "get-profile"
// prints reads into the GUI's records and writes back as it came, unknown members
// included, and a save from the profile manager lands on the server, or is refused when
// the server's profile changed since the copy was fetched.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <string>

#include "pellory/core/profilemanager.h"
#include "pellory/testing/gui_test.h"
#include "tests/support/backup_server.h"

namespace pellory {
namespace {

// The same name stands as "Username" in kFixture and in the profile the last test stores; change
// all three together.
constexpr char kUser[] = "guiuser1";
constexpr char kPassword[] = "gui-pass-123";

// Vaults of every storage type, items of every engine type, rules with every schedule
// kind, the policy, a device and a last job; an "Extra" the GUI does not model at the
// root, in a vault, in a span target, in a schedule and in a retention range.
const char* const kFixture = R"({
  "Username": "guiuser1", "AccountName": "GUI user", "LocalTimezone": "Europe/Berlin", "LanguageCode": "en_US",
  "Emails": ["a@example.com"], "SendEmailReports": true, "Extra": {"from": "a newer client"},
  "Destinations": {
    "V1000": {"Description": "S3", "DestinationType": 1000, "S3Server": "s3.example.com", "S3UsesTLS": true,
              "S3AccessKey": "AK", "S3SecretKey": "SK", "S3BucketName": "b", "S3Subdir": "sub",
              "Extra": "vault member", "CreateTime": 1700000000, "ModifyTime": 1700000001,
              "PreExec": ["echo pre"], "PostExec": ["echo post"], "StorageLimitEnabled": true,
              "StorageLimitBytes": 1099511627776,
              "DefaultRetention": {"Mode": 802, "Ranges": [{"Type": 900, "Jobs": 5, "Extra": "in a range"},
                                                           {"Type": 906, "Weeks": 4, "WeekOffset": 2}]}},
    "V1001": {"Description": "SFTP", "DestinationType": 1001, "SFTPServer": "sftp.example.com:22",
              "SFTPUsername": "u", "SFTPRemotePath": "/r", "SFTPAuthMode": 1, "SFTPPassword": "p"},
    "V1002": {"Description": "Local", "DestinationType": 1002, "LocalcopyPath": "/srv/vault",
              "LocalcopyWinSMBUsername": "smbuser", "LocalcopyWinSMBPassword": "x", "LocalcopyWinSMBPasswordFormat": 0},
    "V1003": {"Description": "Server", "DestinationType": 1003, "QuarnServer": "https://s.example/",
              "QuarnBucket": "bk", "QuarnBucketKey": "bkey"},
    "V1004": {"Description": "FTP", "DestinationType": 1004, "FTPServer": "ftp.example.com", "FTPUsername": "f",
              "FTPPassword": "fp", "FTPBaseUseHomeDirectory": true, "FTPSMode": 1, "FTPPort": 21,
              "FTPMaxConnections": 3},
    "V1005": {"Description": "Azure", "DestinationType": 1005, "AZBAccountName": "acct", "AZBAccountKey": "k",
              "AZBContainer": "c", "AZBPrefix": "p"},
    "V1006": {"Description": "Spanned", "DestinationType": 1006,
              "SpanTargets": [{"DestinationType": 1002, "LocalcopyPath": "/a", "Extra": "span target"},
                              {"DestinationType": 1002, "LocalcopyPath": "/b"}]},
    "V1007": {"Description": "Swift", "DestinationType": 1007,
              "Swift": {"Username": "su", "APIKey": "ak", "AuthURL": "https://auth/", "Container": "c"}},
    "V1008": {"Description": "B2", "DestinationType": 1008,
              "B2": {"AccountID": "id", "Key": "k", "Bucket": "b", "Prefix": "p", "MaxConnections": 4}}
  },
  "Sources": {
    "S01": {"Engine": "engine1/file", "Description": "Files", "OwnerDevice": "dev1", "CreateTime": 1700000000,
            "EngineProps": {"INCLUDE-1": "/home", "EXCLUDE-1": "/home/tmp", "USE_WIN_VSS": "true"},
            "OverrideDestinationRetention": {"V1000": {"Mode": 801, "Ranges": []}},
            "Statistics": {"LastBackupJob": {"GUID": "job-1", "Username": "guiuser1", "Classification": 4001,
                           "Status": 5000, "StartTime": 1700000100, "EndTime": 1700000200, "SourceGUID": "S01",
                           "DestinationGUID": "V1000", "DeviceID": "dev1", "SnapshotID": "snap",
                           "ClientVersion": "20.2.0", "TotalDirectories": 3, "TotalFiles": 10, "TotalSize": 2048,
                           "TotalChunks": 12, "UploadSize": 1024, "DownloadSize": 5, "CancellationID": "ck",
                           "Progress": {"Counter": 1, "SentTime": 2, "RecievedTime": 3, "BytesDone": 4,
                                        "ItemsDone": 5}}}},
    "S02": {"Engine": "engine1/stdout", "Description": "Command", "OwnerDevice": "dev1",
            "EngineProps": {"COMMAND": "echo hi"}},
    "S03": {"Engine": "engine1/mssql", "Description": "SQL", "OwnerDevice": "dev1",
            "EngineProps": {"INSTANCE": "MSSQLSERVER", "AUTHMODE": "windows"}},
    "S04": {"Engine": "engine1/mysql", "Description": "MySQL", "OwnerDevice": "dev1",
            "EngineProps": {"HOST": "localhost", "PORT": "3306"}},
    "S05": {"Engine": "engine1/mongodb", "Description": "Mongo", "OwnerDevice": "dev1"},
    "S06": {"Engine": "engine1/exchangeedb", "Description": "Exchange", "OwnerDevice": "dev1"},
    "S07": {"Engine": "engine1/hyperv", "Description": "Hyper-V", "OwnerDevice": "dev1"},
    "S08": {"Engine": "engine1/vsswriter", "Description": "Writer", "OwnerDevice": "dev1"},
    "S09": {"Engine": "engine1/systemstate", "Description": "State", "OwnerDevice": "dev1",
            "EngineProps": {"TEMPVOLUME": "D:"}},
    "S10": {"Engine": "engine1/windowssystem", "Description": "System", "OwnerDevice": "dev1",
            "EngineProps": {"ALL_CRITICAL": "true"}},
    "S11": {"Engine": "engine1/windisk", "Description": "Disk", "OwnerDevice": "dev1"}
  },
  "BackupRules": {
    "R1": {"Description": "Every kind", "Source": "S01", "Destination": "V1000", "SkipAlreadyRunning": true,
           "StopAfter": 3600, "LimitVaultSpeedBps": 1000000, "ReduceDiskConcurrency": true,
           "UseOnDiskIndexes": true, "AllowZeroFilesSuccess": true, "CreateTime": 1700000000,
           "PreExec": ["a"], "PostExec": ["b"],
           "Schedules": [{"FrequencyType": 8010, "SecondsPast": 1700003600},
                         {"FrequencyType": 8011, "SecondsPast": 9000, "Extra": "in a schedule"},
                         {"FrequencyType": 8012, "SecondsPast": 300},
                         {"FrequencyType": 8013, "SecondsPast": 181800},
                         {"FrequencyType": 8014, "SecondsPast": 95400},
                         {"FrequencyType": 8015, "SecondsPast": 7200, "Offset": 600}],
           "EventTriggers": {"OnPCBoot": true, "OnPCBootIfLastJobMissed": true}}
  },
  "Devices": {
    "dev1": {"FriendlyName": "Workstation", "PlatformVersion": {"version": "12", "distribution": "Debian",
             "build": "6.1"}, "Sources": {"S01": {"Description": "Files", "Size": 2048}}}
  },
  "IsSuspended": false, "AllProtectedItemsQuotaEnabled": true, "AllProtectedItemsQuotaBytes": 5000000000,
  "MaximumDevices": 5, "PolicyID": "pol-1",
  "Policy": {"PreventRequestStorageVault": true, "StorageVaultProviders": {"ShouldRestrictProviderList": true,
             "AllowedProvidersWhenRestricted": [1002, 1003]},
             "ProtectedItemEngineTypes": {"ShouldRestrictEngineTypeList": true,
             "AllowedEngineTypeWhenRestricted": ["engine1/file"]},
             "FileAndFolderMandatoryExclusions": [{"Exclude": "*.tmp", "Regex": false, "RestrictOS": 1}],
             "ModeAdminViewFilenames": 2, "HideAppImport": true,
             "DefaultStorageVaultRetention": {"Mode": 802, "Ranges": [{"Type": 903, "Days": 7}]}},
  "PasswordFormat": 0, "PasswordHash": "", "PasswordRecovery": "", "CreateTime": 1600000000,
  "CreationGUID": "c-guid"
})";

// Whether a JSON value is what the GUI writes for a field at its default.
bool isDefault(const QJsonValue& v) {
  // Each type has one default: false, 0, the empty text, the empty list. A list is judged by its
  // length alone, so [0] is not a default although 0 is.
  if (v.isBool()) return !v.toBool();
  if (v.isDouble()) return v.toDouble() == 0;
  if (v.isString()) return v.toString().isEmpty();
  if (v.isArray()) return v.toArray().isEmpty();
  if (v.isObject()) {
    const QJsonObject o = v.toObject();
    // An object is at its default when all its members are, at any depth, and an empty object
    // passes too. {"Mode":0,"Ranges":[]} is a default, {"Mode":802,"Ranges":[]} is not.
    return std::all_of(o.begin(), o.end(), [](const QJsonValue& m) { return isDefault(m); });
  }
  // Null counts as a default. An undefined value, which is what looking up a missing key gives,
  // does not.
  return v.isNull();
}

// Every member torvik printed comes back with its value; what the GUI writes beyond it
// are the members torvik leaves out when empty (and null lists), at their defaults.
void expectSameValues(const QJsonValue& printed, const QJsonValue& written, const QString& path) {
  // A printed null has no type to compare with, so any default will do on the written side: null
  // against [] passes, null against [1] fails.
  if (printed.isNull()) {
    EXPECT_TRUE(isDefault(written)) << path.toStdString();
    return;
  }
  if (printed.isObject()) {
    // A failed ASSERT leaves only this call of the recursion. The siblings are still compared, so
    // one run can report several differing paths.
    ASSERT_TRUE(written.isObject()) << path.toStdString();
    const QJsonObject p = printed.toObject(), w = written.toObject();
    // The first walk goes over what was written: a member that was not printed has to be at its
    // default, and one that was printed is compared in depth.
    for (auto it = w.begin(); it != w.end(); ++it) {
      const QString at = path + "/" + it.key();
      if (!p.contains(it.key())) {
        EXPECT_TRUE(isDefault(it.value())) << at.toStdString();
        continue;
      }
      expectSameValues(p.value(it.key()), it.value(), at);
    }
    // The second walk finds members that were lost on the way. Their values need no second look,
    // as the first walk compared each member both sides have.
    for (auto it = p.begin(); it != p.end(); ++it) EXPECT_TRUE(w.contains(it.key())) << (path + "/" + it.key()).toStdString();
    return;
  }
  if (printed.isArray()) {
    ASSERT_TRUE(written.isArray()) << path.toStdString();
    // The lengths must agree before the loop, which indexes both lists by the printed length.
    // Order counts too: element 0 is compared with element 0.
    ASSERT_EQ(printed.toArray().size(), written.toArray().size()) << path.toStdString();
    for (int i = 0; i < printed.toArray().size(); ++i) {
      // The path grows with each level, so a failure names its place, such as
      // /Destinations/V1006/SpanTargets/1/LocalcopyPath.
      expectSameValues(printed.toArray()[i], written.toArray()[i], path + "/" + QString::number(i));
    }
    return;
  }
  // What is left are plain values, compared with their JSON type: the number 5 and the text "5"
  // differ.
  EXPECT_EQ(printed, written) << path.toStdString();
}

// Gives each test its own install folder, its own running server with kFixture stored for kUser,
// and the credentials that lead to that server. A test changes the profile through the GUI's
// classes or directly with SetProfile, then reads the server's side back with stored().
class ProfileServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.installRealEngine();
    // Both variables point into the test's own folder and are set before any test body starts a
    // child, since a child takes its environment at its start.
    qputenv("QUARN_REGISTRY_FILE", folder.file("registry.json").toUtf8());
    qputenv("QUARN_PIPE_DIR", folder.path().toUtf8());
    srv.AddAccount(kUser, kPassword, kFixture);
    // Start() gives something that tests true when it fails, so false is the good outcome here.
    // The ASSERT ends SetUp on failure, and gtest then skips the test body.
    ASSERT_FALSE(srv.Start());
    // The URL is asked for once the server is running.
    creds = SessionCredentials{kUser, kPassword, QString::fromStdString(srv.URL()), false, "en_US"};
  }
  void TearDown() override {
    // The environment belongs to the whole process: left set, the variables would lead later tests
    // in the same program to a folder that is gone.
    qunsetenv("QUARN_REGISTRY_FILE");
    qunsetenv("QUARN_PIPE_DIR");
  }
  // Parses the server's JSON afresh at each call. The result is a copy of that moment, so a test
  // has to call it again after a further save.
  QJsonObject stored() {
    return QJsonDocument::fromJson(QByteArray::fromStdString(srv.Profile(kUser)->JSON)).object();
  }

  // Members are destroyed in reverse order, so the server goes before the folder.
  pellory::testing::InstallFolder folder;
  tests::support::BackupServer srv;
  SessionCredentials creds;
};

// Follows the profile one way and back without a save: the server's JSON is printed by
// get-profile, read into UserProfileConfig and written again by toJson, and the two JSON objects
// are compared.
TEST_F(ProfileServerTest, WhatGetProfilePrintsComesBackUnchanged) {
  CommandWorker worker;
  // The log is attached before the command runs, so the completion cannot be missed.
  pellory::testing::RunLog* run = pellory::testing::watch(worker);
  ASSERT_TRUE(pellory::testing::runAndWait(worker, makeGetProfileWithHashCommand(creds), run));
  const CommandOutput out = run->completions.value(0);
  ASSERT_EQ(out.exitCode, 0) << out.stderrBytes.toStdString();
  const ProfileOutput split = splitProfileHash(out.stdoutBytes);
  // The hash printed after the profile has to be the one the server holds, because a later save is
  // accepted or refused by it.
  EXPECT_EQ(split.hash.toStdString(), srv.Profile(kUser)->Hash);
  const QJsonObject printed = QJsonDocument::fromJson(split.body).object();
  // Without this check an empty object would weaken the test: with nothing printed, the comparison
  // below would only ask that the written members be defaults.
  ASSERT_FALSE(printed.isEmpty()) << out.stdoutBytes.toStdString();

  UserProfileConfig p;
  p.fromJson(printed);
  // The counts follow kFixture: vaults V1000 to V1008, items S01 to S11, and one schedule for each
  // frequency type from 8010 to 8015. A count that is off shows a dropped record before the long
  // comparison starts.
  EXPECT_EQ(p.Destinations.size(), 9);
  EXPECT_EQ(p.Sources.size(), 11);
  EXPECT_EQ(p.BackupRules.value("R1").Schedules.size(), 6);
  EXPECT_EQ(p.Destinations.value("V1006").location.SpanTargets.value(1).LocalcopyPath, "/b");
  // Every member the GUI writes is the one torvik printed, and nothing printed is lost.
  const QJsonObject written = toJson(p);
  // The order of the arguments matters: the written side may have additional members at their
  // defaults, the printed side may not.
  expectSameValues(printed, written, "");
  // These members are checked by name because the comparison above takes the printed JSON as its
  // measure: had one been missing there already, both sides would agree without it. Each index
  // picks the element that carries an "Extra" in kFixture, such as the second schedule of R1.
  EXPECT_EQ(written.value("Destinations")["V1006"]["SpanTargets"][0]["Extra"].toString(), "span target");
  EXPECT_EQ(written.value("BackupRules")["R1"]["Schedules"][1]["Extra"].toString(), "in a schedule");
  EXPECT_EQ(written.value("Destinations")["V1000"]["DefaultRetention"]["Ranges"][0]["Extra"].toString(), "in a range");
  EXPECT_EQ(written.value("Extra").toObject().value("from").toString(), "a newer client");
}

// Saves twice. The first save meets the profile it was fetched from and is stored at once; before
// the second, the server's copy is changed behind the manager's back, so that save has to be
// refused, merged and stored again.
TEST_F(ProfileServerTest, ASaveLandsOnTheServerOrIsRefusedWhenTheServerChanged) {
  ProfileManager m;
  m.credentials = creds;
  // The spies exist before refresh() so that they see its signals. Their counts run on through the
  // whole test and are not reset between the two saves.
  QSignalSpy refreshed(&m, &ProfileManager::refreshComplete), refreshErrors(&m, &ProfileManager::refreshError),
      saved(&m, &ProfileManager::savingComplete), saveErrors(&m, &ProfileManager::savingError);
  m.refresh();
  // Waiting for either outcome ends the wait as soon as a refresh fails, instead of after the full
  // 60 seconds. The ASSERT that follows tells the two apart.
  ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed.count() + refreshErrors.count() == 1; }, 60000));
  // value(0) on an empty spy gives an empty list, so the message can be built even when no error
  // was signalled.
  ASSERT_EQ(refreshed.count(), 1) << refreshErrors.value(0).value(0).toString().toStdString();
  EXPECT_EQ(m.profileHash.toStdString(), srv.Profile(kUser)->Hash);

  {
    // An edit is handed over as a pair, the vault as it was opened and as it was left. Only
    // Description differs between the two.
    const DestinationConfig opened = m.profile().Destinations.value("V1000");
    DestinationConfig renamed = opened;
    renamed.Description = "Renamed by the GUI";
    m.editStorageVault("V1000", opened, renamed);
  }
  m.save();
  ASSERT_TRUE(QTest::qWaitFor([&] { return saved.count() + saveErrors.count() == 1; }, 60000));
  ASSERT_EQ(saved.count(), 1) << saveErrors.value(0).value(0).toString().toStdString();
  const QJsonObject onServer = stored();
  // The new name shows that the edit arrived; the two Extra members show that saving did not strip
  // what the GUI does not model, at the root or in the edited vault itself.
  EXPECT_EQ(onServer["Destinations"]["V1000"]["Description"].toString(), "Renamed by the GUI");
  EXPECT_EQ(onServer["Extra"]["from"].toString(), "a newer client");
  EXPECT_EQ(onServer["Destinations"]["V1000"]["Extra"].toString(), "vault member");
  // The manager has to hold the new hash after its own save. The next part relies on it: the
  // coming refusal must stem from SetProfile and not from a hash left over from this save.
  EXPECT_EQ(m.profileHash.toStdString(), srv.Profile(kUser)->Hash);

  // Changed on the server after the GUI's copy was fetched: the save over the old hash
  // is refused and leaves the server's profile as it was; the manager fetches it, lays
  // the edit over it and stores that, so both changes are on the server.
  std::string changed = srv.Profile(kUser)->JSON;
  // 18 is the length of "Renamed by the GUI", and the two numbers have to change together. The
  // text is there only because the first save stored it; if it were not found, replace would
  // throw.
  changed.replace(changed.find("Renamed by the GUI"), 18, "Renamed elsewhere");
  srv.SetProfile(kUser, changed);
  // Taken between the outside change and the save, so before->Hash is the hash of the changed
  // profile, the one an accepted save has to name.
  const auto before = srv.Profile(kUser);
  m.setAccountName("Edit over a changed profile");
  m.save();
  // Waits for the state and not for a signal, because the save goes through a refusal and a second
  // attempt before it is over. The condition is tested at once, so save() must have left SaveIdle
  // by the time it returns.
  ASSERT_TRUE(QTest::qWaitFor([&] { return m.saveState == ProfileManager::SaveIdle; }, 60000));
  // The refused attempt is settled inside the manager and must not show up as a saving error.
  EXPECT_EQ(saveErrors.count(), 0) << saveErrors.value(0).value(0).toString().toStdString();
  const auto stores = srv.Calls("api/v1/user/set-profile-hash");
  // Three calls in all: stores[0] from the first save, stores[1] refused, stores[2] the repeat.
  // SetProfile is not among them. An ASSERT, since the next lines index into the list.
  ASSERT_EQ(stores.size(), 3u);
  // The refused attempt still named the hash from before the outside change; the repeat names the
  // hash of the profile fetched in between.
  EXPECT_NE(stores[1].Field("ProfileHash"), before->Hash);
  EXPECT_EQ(stores[2].Field("ProfileHash"), before->Hash);
  const QJsonObject both = stored();
  // The outside name wins here because the second edit did not touch the vault. Had the manager
  // stored its older copy whole, this would read "Renamed by the GUI" again.
  EXPECT_EQ(both["Destinations"]["V1000"]["Description"].toString(), "Renamed elsewhere");
  EXPECT_EQ(both["AccountName"].toString(), "Edit over a changed profile");
  EXPECT_EQ(both["Extra"]["from"].toString(), "a newer client");
  // The manager's own copy has taken over the outside change as well, and its hash is the
  // server's, so a further save would start from the current profile.
  EXPECT_EQ(m.profile().Destinations.value("V1000").Description, "Renamed elsewhere");
  EXPECT_EQ(m.profileHash.toStdString(), srv.Profile(kUser)->Hash);
}

// Repair drops the retention ranges of types it does not keep; the members the model does
// not know stay with their own range, through get-profile and a save from the GUI.
TEST_F(ProfileServerTest, UnknownMembersStayWithTheirOwnListElementWhenRepairDropsOthers) {
  // Replaces kFixture for this test. Each Extra names the type of its own range, so a mix-up can
  // be seen: 899 and 907 are dropped, 900 and 904 stay. If unknown members were put back by
  // position, range 900, now the first, would carry "of 899".
  srv.SetProfile(kUser, R"({"Username":"guiuser1","Destinations":{"V":{"Description":"Office","DestinationType":1002,
      "LocalcopyPath":"/srv/a","DefaultRetention":{"Mode":802,"Ranges":[
        {"Type":899,"Jobs":1,"Extra":"of 899"},{"Type":900,"Jobs":5,"Extra":"of 900"},
        {"Type":904,"Weeks":2,"Extra":"of 904"},{"Type":907,"Jobs":3,"Extra":"of 907"}]}}}})");
  ProfileManager m;
  m.credentials = creds;
  QSignalSpy fetchErrors(&m, &ProfileManager::refreshError), storeErrors(&m, &ProfileManager::savingError);
  m.refresh();
  // A new manager's profile has no vaults, so the first one to appear shows that the fetch is
  // done; an error ends the wait too.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !m.profile().Destinations.isEmpty() || fetchErrors.count() > 0; }, 60000));
  ASSERT_EQ(fetchErrors.count(), 0) << fetchErrors.value(0).value(0).toString().toStdString();
  // Used twice, on the GUI's copy and on the server's, with where telling them apart in a failure.
  // Two ranges are left of the four, and the text expected in each is built from its own type: 904
  // has to carry "of 904".
  const auto expectOwnMembers = [](const QJsonValue& ranges, const char* where) {
    ASSERT_EQ(ranges.toArray().size(), 2) << where << QJsonDocument(ranges.toArray()).toJson().toStdString();
    for (const QJsonValue& r : ranges.toArray()) {
      EXPECT_EQ(r["Extra"].toString().toStdString(), "of " + std::to_string(r["Type"].toInt())) << where;
    }
  };
  const QJsonObject printed = toJson(m.profile());
  expectOwnMembers(printed["Destinations"]["V"]["DefaultRetention"]["Ranges"], "printed");
  const DestinationConfig opened = m.profile().Destinations.value("V");
  // Only the description is changed, so whatever happens to the ranges comes from reading and
  // writing the profile and not from the edit.
  DestinationConfig renamed = opened;
  renamed.Description = "Office (renamed)";
  m.editStorageVault("V", opened, renamed);
  m.save();
  ASSERT_TRUE(QTest::qWaitFor([&] { return m.saveState == ProfileManager::SaveIdle; }, 60000));
  // The wait asks only for the idle state, so this spy is what shows how the save ended.
  ASSERT_EQ(storeErrors.count(), 0) << storeErrors.value(0).value(0).toString().toStdString();
  const QJsonObject onServer = stored();
  // The same check on what the server now holds: the ranges have been through a fetch, the GUI's
  // records and a save.
  expectOwnMembers(onServer["Destinations"]["V"]["DefaultRetention"]["Ranges"], "stored");
}

}  // namespace
}  // namespace pellory
