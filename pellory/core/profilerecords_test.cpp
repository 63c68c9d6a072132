/*
 * Pins down how the profile records travel between JSON and C++: what a new record writes, how
 * values of the wrong type are read, and that members the records do not model survive a round
 * trip. Expected texts are kept as constants; the helpers parse them, fill a record with fromJson,
 * write it with toJson and compare the results as compact text or with the records' own equality.
 * The later tests build on the same helpers with small hand-written documents, from single values
 * up to nested trees. The last test stands apart and checks the weekday bit mask without any JSON.
 */
#include "pellory/core/profilerecords.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <limits>

namespace pellory {
namespace {

// The check does not stop the caller, because a function that returns a value cannot use the
// ASSERT macros. On bad input the test is marked failed, with the text in the message, and goes on
// with an empty object. A document whose top level is an array also gives an empty object.
QJsonObject parse(const char* text) {
  QJsonParseError err;
  const QJsonDocument d = QJsonDocument::fromJson(QByteArray(text), &err);
  EXPECT_EQ(err.error, QJsonParseError::NoError) << err.errorString().toStdString() << " in " << text;
  return d.object();
}
// QJsonObject keeps its members sorted by key, so two objects with the same content give the same
// text whatever order they were written in. Comparing text instead of objects makes a failure
// print both sides readably.
std::string show(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

// Starts from a new record, so a test built on this sees defaults plus whatever the text sets.
// Reading into a record already in use needs a direct fromJson call, as
// ReadingAgainReplacesEverything does.
template <typename R>
R read(const char* text) {
  R r;
  r.fromJson(parse(text));
  return r;
}

// Written from the key tables of the records, not from the codec's output.
constexpr char kPolicyGolden[] =
    R"({"PreventRequestStorageVault":false,"PreventAddCustomStorageVault":false,"PreventEditStorageVault":false,)"
    R"("PreventDeleteStorageVault":false,"StorageVaultProviders":{"ShouldRestrictProviderList":false,)"
    R"("AllowedProvidersWhenRestricted":[]},"PreventNewProtectedItem":false,"PreventEditProtectedItem":false,)"
    R"("PreventDeleteProtectedItem":false,"ProtectedItemEngineTypes":{"ShouldRestrictEngineTypeList":false,)"
    R"("AllowedEngineTypeWhenRestricted":[]},"FileAndFolderMandatoryExclusions":[],)"
    R"("ModeScheduleSkipAlreadyRunning":0,"ModeAdminResetPassword":0,"ModeAdminViewFilenames":0,)"
    R"("PreventDeleteSingleSnapshots":false,"PreventChangeAccountPassword":false,)"
    R"("PreventChangeEmailSettings":false,"PreventChangeAccountName":false,"PreventOpenAppUI":false,)"
    R"("HideAppImport":false,"HideAppVersion":false,"PreventOpenWebUI":false,"PreventViewDeviceNames":false,)"
    R"("DefaultEmailReports":{"ShouldOverrideDefaultReports":false,"Reports":[]},)"
    R"("DefaultStorageVaultRetention":{"Mode":0,"Ranges":[]},"EnforceStorageVaultRetention":false,)"
    R"("PreventProtectedItemRetention":false})";

// Holds 21 of the 22 top-level keys. Policy is left out here and inserted by the test from
// kPolicyGolden, so the policy text exists once.
constexpr char kRootGolden[] =
    R"({"Username":"","AccountName":"","LocalTimezone":"","LanguageCode":"","Emails":[],)"
    R"("OverrideEmailSettings":{},"SendEmailReports":false,"Destinations":{},"Sources":{},"BackupRules":{},)"
    R"("Devices":{},"IsSuspended":false,"AllProtectedItemsQuotaEnabled":false,"AllProtectedItemsQuotaBytes":0,)"
    R"("MaximumDevices":0,"PolicyID":"","PasswordFormat":0,"PasswordHash":"","PasswordRecovery":"",)"
    R"("CreateTime":0,"CreationGUID":""})";

// A macro, not a constant, because adjacent string literals are joined by the compiler and a
// constexpr array cannot be spliced in that way. It holds bare members with no outer braces and no
// comma at either end, so each user supplies its own. There are 40 keys at the top level; those
// inside Swift and B2 are not part of that count.
#define LOCATION_KEYS                                                                                         \
  R"("DestinationType":0,"QuarnServer":"","QuarnBucket":"","QuarnBucketKey":"","S3Server":"",)"              \
  R"("S3UsesTLS":false,"S3AccessKey":"","S3SecretKey":"","S3BucketName":"","S3Subdir":"",)"                   \
  R"("S3UsesV2Signing":false,"SFTPServer":"","SFTPUsername":"","SFTPRemotePath":"","SFTPAuthMode":0,)"        \
  R"("SFTPPassword":"","SFTPPrivateKey":"","SFTPCustomAuth_UseKnownHostsFile":false,)"                        \
  R"("SFTPCustomAuth_KnownHostsFile":"","FTPServer":"","FTPUsername":"","FTPPassword":"",)"                   \
  R"("FTPBaseUseHomeDirectory":false,"FTPCustomBaseDirectory":"","FTPSMode":0,"FTPPort":0,)"                  \
  R"("FTPMaxConnections":0,"FTPAcceptInvalidSSL":false,"AZBAccountName":"","AZBAccountKey":"",)"              \
  R"("AZBContainer":"","AZBRealm":"","AZBPrefix":"","LocalcopyPath":"","LocalcopyWinSMBUsername":"",)"        \
  R"("LocalcopyWinSMBPassword":"","LocalcopyWinSMBPasswordFormat":0,)"                                        \
  R"("Swift":{"Username":"","APIKey":"","Region":"","AuthURL":"","Domain":"","Tenant":"","TenantDomain":"",)" \
  R"("TenantID":"","TrustID":"","AuthToken":"","Prefix":"","Container":"","DefaultContainerPolicy":""},)"     \
  R"("B2":{"AccountID":"","Key":"","Bucket":"","Prefix":"","MaxConnections":0},"SpanTargets":[])"

constexpr char kLocationGolden[] = "{" LOCATION_KEYS "}";

// The location's members lie flat among the vault's own, not in a nested object. That gives 5 keys
// before them, 40 from the macro and 7 after, the 52 checked below. The comma after the macro
// opens the following literal.
constexpr char kVaultGolden[] =
    R"({"Description":"","CreateTime":0,"ModifyTime":0,"PreExec":[],"PostExec":[],)" LOCATION_KEYS
    R"(,"EncryptionKeyEncryptionMethod":0,"EncryptedEncryptionKey":"","RepoInitTimestamp":0,)"
    R"("StorageLimitEnabled":false,"StorageLimitBytes":0,)"
    R"("Statistics":{"ClientProvidedSize":{"Size":0,"MeasureStarted":0,"MeasureCompleted":0},)"
    R"("ClientProvidedContent":{"MeasureStarted":0,"MeasureCompleted":0,"Components":[]},)"
    R"("LastSuccessfulDeepVerify_GUID":"","LastSuccessfulDeepVerify_StartTime":0,)"
    R"("LastSuccessfulDeepVerify_EndTime":0},"DefaultRetention":{"Mode":0,"Ranges":[]}})";

// Shared by the job record itself and by the copy nested in an item's statistics, so a key added
// to the job is added here once. Keys are compared letter by letter, so RecievedTime has to keep
// this spelling to match what the record writes.
#define JOB_KEYS                                                                                              \
  R"("GUID":"","Username":"","Classification":0,"Status":0,"StartTime":0,"EndTime":0,"SourceGUID":"",)"       \
  R"("DestinationGUID":"","DeviceID":"","SnapshotID":"","ClientVersion":"","TotalDirectories":0,)"            \
  R"("TotalFiles":0,"TotalSize":0,"TotalChunks":0,"UploadSize":0,"DownloadSize":0,"CancellationID":"",)"      \
  R"("Progress":{"Counter":0,"SentTime":0,"RecievedTime":0,"BytesDone":0,"ItemsDone":0})"

constexpr char kJobGolden[] = "{" JOB_KEYS "}";

// The three closing braces end LastBackupJob, Statistics and the item, in that order.
constexpr char kItemGolden[] =
    R"({"Engine":"","Description":"","OwnerDevice":"","CreateTime":0,"ModifyTime":0,"PreExec":[],)"
    R"("PostExec":[],"EngineProps":{},"OverrideDestinationRetention":{},"Statistics":{"LastBackupJob":{)" JOB_KEYS
    "}}}";

constexpr char kRuleGolden[] =
    R"({"Description":"","CreateTime":0,"ModifyTime":0,"PreExec":[],"PostExec":[],"Source":"",)"
    R"("Destination":"","SkipAlreadyRunning":false,"StopAfter":0,"LimitVaultSpeedBps":0,)"
    R"("ReduceDiskConcurrency":false,"UseOnDiskIndexes":false,"AllowZeroFilesSuccess":false,"Schedules":[],)"
    R"("EventTriggers":{"OnPCBoot":false,"OnPCBootIfLastJobMissed":false}})";

constexpr char kDeviceGolden[] =
    R"({"FriendlyName":"","PlatformVersion":{"version":"","distribution":"","build":""},"Sources":{}})";

// The filter is a clause that can hold further clauses. A new one writes an empty ClauseChildren
// list, which is what ends the recursion.
constexpr char kReportGolden[] =
    R"({"ReportType":0,"SummaryFrequency":[],"Filter":{"ClauseType":"","RuleField":"","RuleOperator":"",)"
    R"("RuleValue":"","ClauseChildren":[]}})";

// The golden text goes through parse and show as well, so its key order and line breaks do not
// matter, while a missing, extra or differently typed key does.
template <typename R>
void expectDefaultWrites(const char* golden, const char* name) {
  // Every record type fails at the same source lines in this template, so the trace name is what
  // tells them apart in the output.
  SCOPED_TRACE(name);
  EXPECT_EQ(show(toJson(R())), show(parse(golden)));
  // An empty object reads as a new record.
  EXPECT_TRUE(read<R>("{}") == R());
}

TEST(ProfileRecords, NewAndEmptyRecordsWriteEveryKey) {
  QJsonObject root = parse(kRootGolden);
  // Adding Policy last does no harm to the comparison, since the object sorts its keys.
  root.insert("Policy", parse(kPolicyGolden));
  EXPECT_EQ(show(toJson(UserProfileConfig())), show(root));
  EXPECT_TRUE(read<UserProfileConfig>("{}") == UserProfileConfig());
  // The counts guard the golden texts themselves: a key dropped from both the record and its
  // golden would still compare equal, but would change the number. Here it is 21 keys from
  // kRootGolden plus Policy.
  EXPECT_EQ(toJson(UserProfileConfig()).size(), 22);
  EXPECT_EQ(toJson(UserProfileConfig()).value("Policy").toObject().size(), 26);

  expectDefaultWrites<UserPolicy>(kPolicyGolden, "policy");
  expectDefaultWrites<DestinationLocation>(kLocationGolden, "location");
  expectDefaultWrites<DestinationConfig>(kVaultGolden, "vault");
  expectDefaultWrites<BackupJobDetail>(kJobGolden, "job");
  expectDefaultWrites<SourceConfig>(kItemGolden, "item");
  expectDefaultWrites<BackupRuleConfig>(kRuleGolden, "rule");
  expectDefaultWrites<DeviceConfig>(kDeviceGolden, "device");
  expectDefaultWrites<EmailReportConfig>(kReportGolden, "report");
  expectDefaultWrites<WinSMBAuth>(R"({"SharePath":"","Username":"","Password":"","PasswordFormat":0})", "smb");
  expectDefaultWrites<ScheduleConfig>(R"({"FrequencyType":0,"SecondsPast":0,"Offset":0})", "schedule");
  // A vault has the 40 location keys plus 12 of its own, so a new location key has to raise both
  // numbers.
  EXPECT_EQ(toJson(DestinationLocation()).size(), 40);
  EXPECT_EQ(toJson(DestinationConfig()).size(), 52);
}

// Each value kind by the reading rules: only JSON true is true, numbers are truncated
// toward zero, every other JSON type gives the default.
TEST(ProfileRecords, ValueKindsByJsonType) {
  // The json column is pasted unquoted into a one-member document, so a JSON string needs its own
  // escaped quotes. That is how true and "true" become two different cases.
  const struct {
    const char* json;
    bool flag;
  } flags[] = {{"true", true}, {"false", false}, {"1", false}, {"\"true\"", false}, {"null", false}, {"{}", false}};
  for (const auto& c : flags) {
    const QByteArray doc = QByteArray(R"({"SendEmailReports":)") + c.json + "}";
    EXPECT_EQ(read<UserProfileConfig>(doc.constData()).SendEmailReports, c.flag) << c.json;
  }

  // 1099511627776 is 2^40 and would be lost in a 32-bit integer. 1e20 lies beyond the qint64 range
  // of about 9.2e18, where a plain cast from double is undefined behaviour, so the reader has to
  // clamp to the nearest limit.
  const struct {
    const char* json;
    qint64 value;
  } ints[] = {
      {"1.9", 1},
      {"-1.9", -1},
      {"\"2\"", 0},
      {"null", 0},
      {"true", 0},
      {"1099511627776", qint64(1) << 40},
      {"1e20", std::numeric_limits<qint64>::max()},
      {"-1e20", std::numeric_limits<qint64>::min()},
  };
  for (const auto& c : ints) {
    const QByteArray doc = QByteArray(R"({"MaximumDevices":)") + c.json + "}";
    EXPECT_EQ(read<UserProfileConfig>(doc.constData()).MaximumDevices, c.value) << c.json;
  }

  // A number is not turned into its digits: 7 reads as an empty string, and a list holding one
  // string does not stand in for that string.
  const struct {
    const char* json;
    const char* text;
  } texts[] = {{"\"x\"", "x"}, {"7", ""}, {"null", ""}, {"[\"x\"]", ""}, {"false", ""}};
  for (const auto& c : texts) {
    const QByteArray doc = QByteArray(R"({"AccountName":)") + c.json + "}";
    EXPECT_EQ(read<UserProfileConfig>(doc.constData()).AccountName.toStdString(), c.text) << c.json;
  }

  // Lists keep a place for every element; a non-array is no list.
  EXPECT_EQ(read<UserProfileConfig>(R"({"Emails":["first",7,null]})").Emails, QStringList({"first", "", ""}));
  EXPECT_TRUE(read<UserProfileConfig>(R"({"Emails":"first"})").Emails.isEmpty());
  // The wrong-typed middle element becomes 0 instead of being dropped, so the elements after it
  // keep their positions, and 1000.5 is cut to 1000 by the same rule as single numbers.
  EXPECT_EQ(read<UserPolicy>(R"({"StorageVaultProviders":{"AllowedProvidersWhenRestricted":[1003,"x",1000.5]}})")
                .StorageVaultProviders.AllowedProvidersWhenRestricted,
            QList<qint64>({1003, 0, 1000}));
  // A 2^53 and larger integer goes out as the nearest double.
  UserProfileConfig big;
  // 2^53 + 1 is 9007199254740993, the first whole number a double cannot hold. It lies halfway
  // between two doubles and rounds to the even one, 9007199254740992.
  big.AllProtectedItemsQuotaBytes = (qint64(1) << 53) + 1;
  EXPECT_EQ(toJson(big).value("AllProtectedItemsQuotaBytes").toDouble(), 9007199254740992.0);
}

// A member of a map that is not an object is still an entry, at its defaults; a map that
// is not an object is empty.
TEST(ProfileRecords, MapEntriesOfAnyType) {
  const UserProfileConfig p = read<UserProfileConfig>(
      R"({"Destinations":{"X":5},"Sources":{"S":[]},"BackupRules":{"R":null},"Devices":{"D":"x"},)"
      R"("OverrideEmailSettings":{"first":{"Other":1}}})");
  EXPECT_TRUE(p.Destinations.value("X") == DestinationConfig());
  EXPECT_TRUE(p.Sources.value("S") == SourceConfig());
  EXPECT_TRUE(p.BackupRules.value("R") == BackupRuleConfig());
  EXPECT_TRUE(p.Devices.value("D") == DeviceConfig());
  // Unlike the entries above, this one is an object, but with no member the record knows. It still
  // counts as an entry, and its report list is empty.
  ASSERT_EQ(p.OverrideEmailSettings.size(), 1);
  EXPECT_TRUE(p.OverrideEmailSettings.value("first").Reports.isEmpty());
  EXPECT_TRUE(read<UserProfileConfig>(R"({"Destinations":[]})").Destinations.isEmpty());

  // Two kinds of map are covered: EngineProps maps to plain strings, so 5 turns into an empty
  // string, while the retention map holds records, so 3 turns into a default record.
  const SourceConfig item = read<SourceConfig>(R"({"EngineProps":{"A":5,"B":"x"},"OverrideDestinationRetention":{"V1":3}})");
  EXPECT_EQ(item.EngineProps, (QMap<QString, QString>{{"A", ""}, {"B", "x"}}));
  // The key A is written back with an empty string, not with the 5 it came with. Its value has the
  // wrong type for a modelled place, so it is not carried along as an unknown member would be.
  EXPECT_EQ(show(toJson(item).value("EngineProps").toObject()), R"({"A":"","B":"x"})");
  EXPECT_EQ(show(toJson(item).value("OverrideDestinationRetention").toObject()), R"({"V1":{"Mode":0,"Ranges":[]}})");

  // "Schedules": [5] is one schedule of three zeros; "ClauseChildren": [5] one empty clause.
  EXPECT_EQ(read<BackupRuleConfig>(R"({"Schedules":[5]})").Schedules.size(), 1);
  EXPECT_EQ(show(toJson(read<BackupRuleConfig>(R"({"Schedules":[5]})")).value("Schedules").toArray()[0].toObject()),
            show(parse(R"({"FrequencyType":0,"SecondsPast":0,"Offset":0})")));
  EXPECT_TRUE(read<SearchClause>(R"({"ClauseChildren":[5]})").ClauseChildren.value(0) == SearchClause());
}

// Reading assigns every field: nothing of a record's earlier content survives.
TEST(ProfileRecords, ReadingAgainReplacesEverything) {
  UserProfileConfig p = read<UserProfileConfig>(
      R"({"Username":"a","Emails":["x"],"Sources":{"S":{"Description":"d"}},"Policy":{"HideAppImport":true}})");
  // Calls fromJson on the filled record on purpose, since the read helper starts from a new one
  // and could not show leftovers.
  p.fromJson(parse(R"({"Sources":{"T":{}}})"));
  EXPECT_EQ(p.Username, "");
  EXPECT_TRUE(p.Emails.isEmpty());
  // The map is replaced, not merged: S from the first text is gone, although the second text does
  // not mention it.
  EXPECT_EQ(p.Sources.keys(), QStringList({"T"}));
  EXPECT_FALSE(p.Policy.HideAppImport);
  // Equality with a freshly read record extends the check to the fields not named one by one
  // above.
  EXPECT_TRUE(p == read<UserProfileConfig>(R"({"Sources":{"T":{}}})"));
}

// Members the GUI does not model go back as they came, at every level and in list
// elements; modelled members of the wrong type are written in their own type.
TEST(ProfileRecords, UnknownMembersGoBackUnchanged) {
  // Each Extra has a value of its own, so one that ends up in the wrong record shows as a
  // mismatch. IsSuspended carries a string to cover a modelled member of the wrong type.
  constexpr char kProfile[] =
      R"({"Username":"u","Extra":{"any":[1,"two"]},"IsSuspended":"yes",)"
      R"("Policy":{"Extra":1,"StorageVaultProviders":{"Extra":2},"DefaultEmailReports":{"Reports":[{"Extra":3,)"
      R"("Filter":{"Extra":4,"ClauseChildren":[{"Extra":5}]}}]}},)"
      R"("Destinations":{"V":{"Extra":"vault","DestinationType":1006,"Swift":{"Extra":6},)"
      R"("SpanTargets":[{"Extra":"location","DestinationType":1002,"SpanTargets":[{"Extra":"deeper"}]}],)"
      R"("Statistics":{"Extra":7,"ClientProvidedContent":{"Components":[{"Extra":8,"Bytes":5}]}},)"
      R"("DefaultRetention":{"Mode":802,"Extra":9,"Ranges":[{"Type":904,"Extra":10}]}}},)"
      R"("Sources":{"S":{"Extra":11,"Statistics":{"Extra":12,"LastBackupJob":{"Extra":13,"Progress":{"Extra":14}}}}},)"
      R"("BackupRules":{"R":{"Extra":15,"Schedules":[{"FrequencyType":8011,"Extra":16}],)"
      R"("EventTriggers":{"Extra":17}}},)"
      R"("Devices":{"D":{"Extra":18,"PlatformVersion":{"Extra":19},"Sources":{"S":{"Extra":20}}}},)"
      R"("OverrideEmailSettings":{"a@b":{"Extra":21,"Reports":[]}}})";
  const QJsonObject in = parse(kProfile);
  const QJsonObject out = toJson(read<UserProfileConfig>(kProfile));

  // Every unknown member is where it was, with its value.
  std::function<void(const QJsonValue&, const QJsonValue&, QString)> expectKept = [&](const QJsonValue& a,
                                                                                       const QJsonValue& b,
                                                                                       QString path) {
    // The comparison runs one way: everything in the input must exist in the output, but the
    // output may have more, because records write all their keys. Plain values under other names
    // are not compared, which is why the altered IsSuspended passes here and is checked separately
    // below.
    if (a.isObject()) {
      ASSERT_TRUE(b.isObject()) << path.toStdString();
      const QJsonObject ao = a.toObject(), bo = b.toObject();
      for (auto it = ao.begin(); it != ao.end(); ++it) {
        ASSERT_TRUE(bo.contains(it.key())) << (path + "/" + it.key()).toStdString();
        // Extra is compared whole, without descending, so its value may itself be an object with a
        // list inside, as at the top level.
        if (it.key() == "Extra") {
          EXPECT_EQ(it.value(), bo.value(it.key())) << path.toStdString();
        } else {
          expectKept(it.value(), bo.value(it.key()), path + "/" + it.key());
        }
      }
    } else if (a.isArray()) {
      ASSERT_TRUE(b.isArray()) << path.toStdString();
      // A failed ASSERT leaves this one call, before the loop indexes a shorter list; the calls
      // further up carry on with their remaining members.
      ASSERT_EQ(a.toArray().size(), b.toArray().size()) << path.toStdString();
      for (int i = 0; i < a.toArray().size(); ++i) {
        expectKept(a.toArray()[i], b.toArray()[i], path + "/" + QString::number(i));
      }
    }
  };
  expectKept(in, out, "");
  // The walk above finds members that were lost or changed. The equal count adds that none was
  // written a second time somewhere else.
  EXPECT_EQ(QJsonDocument(out).toJson(QJsonDocument::Compact).count("\"Extra\""), QByteArray(kProfile).count("\"Extra\""));
  // The wrong-typed modelled member comes back as its default, in its own type.
  EXPECT_EQ(out.value("IsSuspended"), QJsonValue(false));
  // A range of a type the GUI cannot make comes back as it was.
  const QJsonObject range = out["Destinations"]["V"]["DefaultRetention"]["Ranges"][0].toObject();
  // The input range had two members, Type and Extra. It goes out with nine: its eight modelled
  // keys, the absent ones at their defaults, plus Extra.
  EXPECT_EQ(range.value("Type").toInt(), 904);
  EXPECT_EQ(range.size(), 9);

  // A record the GUI makes new holds nothing but its own members.
  DestinationConfig fresh = read<UserProfileConfig>(kProfile).Destinations.value("V");
  // The record read first does carry an Extra member. Assigning a new record has to clear the kept
  // unknown members along with the modelled fields, or settings made afresh would inherit them.
  fresh = DestinationConfig();
  EXPECT_FALSE(toJson(fresh).contains("Extra"));
}

TEST(ProfileRecords, NestedTreesAtEveryDepth) {
  const EmailReportConfig report = read<EmailReportConfig>(
      R"({"ReportType":2.7,"Filter":{"ClauseType":"and","ClauseChildren":[)"
      R"({"RuleField":"f1","ClauseChildren":[{"RuleValue":"leaf"}]},{"RuleOperator":"str_eq"}]}})");
  EXPECT_EQ(report.ReportType, 2);
  // Stops the test on a wrong size, because the lines below index the list directly and would run
  // past its end.
  ASSERT_EQ(report.Filter.ClauseChildren.size(), 2);
  // Using value(0) for the inner list yields a default clause if that list is empty, so a lost
  // leaf shows as a failed comparison and not as an out-of-range access.
  EXPECT_EQ(report.Filter.ClauseChildren[0].ClauseChildren.value(0).RuleValue, "leaf");
  EXPECT_EQ(report.Filter.ClauseChildren[1].RuleOperator, "str_eq");
  const QJsonObject filter = toJson(report).value("Filter").toObject();
  EXPECT_EQ(filter["ClauseChildren"][0]["ClauseChildren"][0]["RuleValue"].toString(), "leaf");
  EXPECT_TRUE(filter["ClauseChildren"][1]["ClauseChildren"].toArray().isEmpty());

  // The first span target is the bare number 5, which must hold its place as a default location so
  // that the real target stays at index 1.
  const DestinationLocation span = read<DestinationLocation>(
      R"({"DestinationType":1006,"SpanTargets":[5,{"DestinationType":1002,"LocalcopyPath":"/x",)"
      R"("SpanTargets":[{"DestinationType":1000,"S3Server":"s3.example"}]}]})");
  ASSERT_EQ(span.SpanTargets.size(), 2);
  EXPECT_TRUE(span.SpanTargets[0] == DestinationLocation());
  EXPECT_EQ(span.SpanTargets[1].LocalcopyPath, "/x");
  EXPECT_EQ(span.SpanTargets[1].SpanTargets.value(0).S3Server, "s3.example");
  const QJsonArray targets = toJson(span).value("SpanTargets").toArray();
  // Both the default target and the one two levels down write the full 40 keys, although the input
  // gave the deeper one just two.
  EXPECT_EQ(targets[0].toObject().size(), 40);
  EXPECT_EQ(targets[1]["SpanTargets"][0].toObject().size(), 40);
}

// Day n sets bit n, so day 2 gives 4 and day 6 gives 64. Days outside 0 to 6 leave the mask as it
// was; 7 is worth its own case because a quint8 still has room for that bit, which would give 128.
TEST(ProfileRecords, WeekdayBits) {
  const struct {
    int day;
    quint8 mask;
  } cases[] = {{0, 1}, {2, 4}, {6, 64}, {7, 0}, {-1, 0}};
  for (const auto& c : cases) {
    quint8 mask = 0;
    setWeekdayBit(mask, c.day);
    EXPECT_EQ(mask, c.mask) << c.day;
  }
  // Starts with day 0 already set: adding day 6 gives 1 + 64 = 65, so the bit is added to the mask
  // and does not replace it.
  quint8 mask = 1;
  setWeekdayBit(mask, 6);
  EXPECT_EQ(mask, 65);
}

}  // namespace
}  // namespace pellory
