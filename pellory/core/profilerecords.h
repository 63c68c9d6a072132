// The GUI's own copy of the user profile's records, read from and written to the JSON
// that torvik's "get-profile" prints and "set-profile" reads. The GUI repairs and checks
// nothing: what the JSON holds, after the reading rules of profilejson.h, is what the
// record holds. Every record: a default constructor, member fromJson, free toJson.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "pellory/core/profilejson.h"

namespace pellory {

using json::embed;
using json::member;
using json::members;

// One time rule, held as three plain numbers. Backup rules and e-mail summaries both keep lists of
// it, so a change to its keys reaches both places.
struct ScheduleConfig {
  // Starts at 0, which equals none of the kSchedule codes, so code that builds a new schedule has
  // to choose one of them itself.
  qint64 FrequencyType = 0;
  qint64 SecondsPast = 0;
  qint64 Offset = 0;
  PELLORY_JSON_RECORD(ScheduleConfig)
  static auto jsonMembers() {
    using T = ScheduleConfig;
    // Pairs each JSON key with the field it fills. A field added to a record needs an entry here
    // too, or reading never sets it and writing never sees its value. The order of entries does
    // not show in the output, since QJsonObject keeps its keys sorted.
    return members(member("FrequencyType", &T::FrequencyType), member("SecondsPast", &T::SecondsPast),
                   member("Offset", &T::Offset));
  }
};

// Frequency codes of ScheduleConfig.
enum : qint64 {
  // These numbers travel in the JSON as FrequencyType, so existing ones must keep their values.
  // The enum is unscoped with qint64 beneath it, so a code can be assigned to FrequencyType
  // without a cast, and the names are visible throughout the namespace.
  kScheduleOnce = 8010,
  kScheduleDaily = 8011,
  kScheduleHourly = 8012,
  kScheduleWeekly = 8013,
  kScheduleMonthly = 8014,
  kSchedulePeriodic = 8015,
};

// One entry in the Ranges of a RetentionPolicy. All the numbers are stored side by side whatever
// Type holds, so changing Type alone leaves the values entered for the earlier type in place, and
// they are written out with the rest.
struct RetentionRange {
  qint64 Type = 0;
  qint64 Timestamp = 0;
  qint64 Jobs = 0;
  qint64 Days = 0;
  qint64 Weeks = 0;
  qint64 Months = 0;
  qint64 WeekOffset = 0;
  qint64 MonthOffset = 0;
  PELLORY_JSON_RECORD(RetentionRange)
  static auto jsonMembers() {
    using T = RetentionRange;
    // WeekOffset and MonthOffset have keys of their own and are not folded into Weeks and Months,
    // so an editor that changes a count has to set the matching offset separately.
    return members(member("Type", &T::Type), member("Timestamp", &T::Timestamp), member("Jobs", &T::Jobs),
                   member("Days", &T::Days), member("Weeks", &T::Weeks), member("Months", &T::Months),
                   member("WeekOffset", &T::WeekOffset), member("MonthOffset", &T::MonthOffset));
  }
};

// A retention rule set that other records hold by value: destinations, the user policy and the
// override maps of the source records. Each holder has its own copy, so editing one policy never
// changes another.
struct RetentionPolicy {
  qint64 Mode = 0;
  // May be empty, and is independent of Mode: setting Mode neither clears nor fills the list.
  QList<RetentionRange> Ranges;
  PELLORY_JSON_RECORD(RetentionPolicy)
  static auto jsonMembers() {
    using T = RetentionPolicy;
    return members(member("Mode", &T::Mode), member("Ranges", &T::Ranges));
  }
};

// The job options of a rule; their keys stand in the rule object itself.
struct BackupJobAdvancedOptions {
  // The defaults of this struct are all false or 0, so a newly built rule starts with no option
  // switched on.
  bool SkipAlreadyRunning = false;
  qint64 StopAfter = 0;
  qint64 LimitVaultSpeedBps = 0;
  bool ReduceDiskConcurrency = false;
  bool UseOnDiskIndexes = false;
  bool AllowZeroFilesSuccess = false;
  // Compares the six options field by field. Being defaulted, it takes in new fields by itself,
  // unlike the key list below, which has to be extended by hand.
  bool operator==(const BackupJobAdvancedOptions&) const = default;
  static auto jsonMembers() {
    using T = BackupJobAdvancedOptions;
    // This struct has no fromJson or toJson of its own. The list is reached through the embed
    // entry of BackupRuleConfig, so a key added here must not repeat one of that record's own
    // keys.
    return members(member("SkipAlreadyRunning", &T::SkipAlreadyRunning), member("StopAfter", &T::StopAfter),
                   member("LimitVaultSpeedBps", &T::LimitVaultSpeedBps),
                   member("ReduceDiskConcurrency", &T::ReduceDiskConcurrency),
                   member("UseOnDiskIndexes", &T::UseOnDiskIndexes),
                   member("AllowZeroFilesSuccess", &T::AllowZeroFilesSuccess));
  }
};

// The triggers of a rule that are not times. They sit in a nested object under the key
// "EventTriggers", unlike the job options, whose keys lie directly in the rule.
struct BackupRuleEventTriggers {
  bool OnPCBoot = false;
  bool OnPCBootIfLastJobMissed = false;
  PELLORY_JSON_RECORD(BackupRuleEventTriggers)
  static auto jsonMembers() {
    using T = BackupRuleEventTriggers;
    return members(member("OnPCBoot", &T::OnPCBoot), member("OnPCBootIfLastJobMissed", &T::OnPCBootIfLastJobMissed));
  }
};

// Ties a source to a destination and says when and how the job runs. Times come from Schedules, a
// list, so one rule can have several of them or none, and start-up triggers come from
// EventTriggers.
struct BackupRuleConfig {
  QString Description;
  qint64 CreateTime = 0;
  qint64 ModifyTime = 0;
  QStringList PreExec;
  QStringList PostExec;
  // Source and Destination hold text, not records. Nothing here checks that the profile has a
  // matching entry, so code that removes a source or destination must look after the rules that
  // name it.
  QString Source;
  QString Destination;
  BackupJobAdvancedOptions Options;
  QList<ScheduleConfig> Schedules;
  BackupRuleEventTriggers EventTriggers;
  PELLORY_JSON_RECORD(BackupRuleConfig)
  static auto jsonMembers() {
    using T = BackupRuleConfig;
    // Options goes through embed and so has no key name. A rule with StopAfter 60 carries
    // "StopAfter": 60 beside "Description", not inside an "Options" object; turning this into a
    // member entry would change the JSON layout.
    return members(member("Description", &T::Description), member("CreateTime", &T::CreateTime),
                   member("ModifyTime", &T::ModifyTime), member("PreExec", &T::PreExec),
                   member("PostExec", &T::PostExec), member("Source", &T::Source),
                   member("Destination", &T::Destination), embed(&T::Options), member("Schedules", &T::Schedules),
                   member("EventTriggers", &T::EventTriggers));
  }
};

// Sets the bit of a weekday (0 Sunday to 6 Saturday) in a seven-bit mask; any other
// day leaves the mask as it is.
void setWeekdayBit(quint8& mask, int day);

// A node in a filter tree. The same type serves for the root and for the nodes below it, and
// nothing here ties ClauseType to the fields that are filled, so a node can carry both rule texts
// and children.
struct SearchClause {
  QString ClauseType;
  QString RuleField;
  QString RuleOperator;
  QString RuleValue;
  // A list may hold the type being defined because its elements live in separate storage; a plain
  // SearchClause field would not compile. A root with two children, one of which has three more,
  // makes six clauses, so code that visits them all must recurse.
  QList<SearchClause> ClauseChildren;
  PELLORY_JSON_RECORD(SearchClause)
  static auto jsonMembers() {
    using T = SearchClause;
    // Only a pointer to ClauseChildren is passed here, so naming the record's own type causes no
    // endless recursion. The depth reached when reading follows the nesting of the JSON, and a
    // clause with an empty child list ends its branch.
    return members(member("ClauseType", &T::ClauseType), member("RuleField", &T::RuleField),
                   member("RuleOperator", &T::RuleOperator), member("RuleValue", &T::RuleValue),
                   member("ClauseChildren", &T::ClauseChildren));
  }
};

// One report: its kind, the times for summaries and the filter on what it covers. It is used both
// in the settings of a single address and in the default reports of the policy, so a new field
// shows up in both.
struct EmailReportConfig {
  qint64 ReportType = 0;
  QList<ScheduleConfig> SummaryFrequency;
  // A single root clause held by value, so a report always has one. A filter that was never set
  // appears as a clause with empty texts and no children, not as a null.
  SearchClause Filter;
  PELLORY_JSON_RECORD(EmailReportConfig)
  static auto jsonMembers() {
    using T = EmailReportConfig;
    return members(member("ReportType", &T::ReportType), member("SummaryFrequency", &T::SummaryFrequency),
                   member("Filter", &T::Filter));
  }
};

// One value of "OverrideEmailSettings": the reports of one address.
struct UserCustomEmailSettings {
  // An empty list is not the same as having no entry for the address in OverrideEmailSettings.
  // Code that cares about the difference has to look at the map before it looks here.
  QList<EmailReportConfig> Reports;
  PELLORY_JSON_RECORD(UserCustomEmailSettings)
  static auto jsonMembers() { return members(member("Reports", &UserCustomEmailSettings::Reports)); }
};

// A snapshot of how far a job has got, nested in BackupJobDetail under "Progress". With no
// progress recorded, the fields stay at 0, which cannot be told apart from a job that has done
// nothing yet.
struct BackupJobProgress {
  qint64 Counter = 0;
  qint64 SentTime = 0;
  qint64 RecievedTime = 0;
  qint64 BytesDone = 0;
  qint64 ItemsDone = 0;
  PELLORY_JSON_RECORD(BackupJobProgress)
  static auto jsonMembers() {
    using T = BackupJobProgress;
    // The quoted text is what has to agree with the JSON, letter for letter. RecievedTime
    // therefore keeps its spelling in the string, even if the C++ field were ever renamed.
    return members(member("Counter", &T::Counter), member("SentTime", &T::SentTime),
                   member("RecievedTime", &T::RecievedTime), member("BytesDone", &T::BytesDone),
                   member("ItemsDone", &T::ItemsDone));
  }
};

// Describes one job. SourceGUID, DestinationGUID and DeviceID are texts that refer to other things
// by identifier, so finding their descriptions means looking them up elsewhere; the record carries
// none.
struct BackupJobDetail {
  QString GUID;
  QString Username;
  qint64 Classification = 0;
  // Classification and Status stay plain numbers with no enum beside them in this header. Code
  // that shows them needs a fallback for a number it does not know and should leave the stored
  // value alone.
  qint64 Status = 0;
  qint64 StartTime = 0;
  qint64 EndTime = 0;
  QString SourceGUID;
  QString DestinationGUID;
  QString DeviceID;
  QString SnapshotID;
  QString ClientVersion;
  qint64 TotalDirectories = 0;
  qint64 TotalFiles = 0;
  qint64 TotalSize = 0;
  qint64 TotalChunks = 0;
  qint64 UploadSize = 0;
  qint64 DownloadSize = 0;
  QString CancellationID;
  // Held by value, so it exists in finished and unfinished jobs alike, and its presence says
  // nothing about whether the job still runs.
  BackupJobProgress Progress;
  PELLORY_JSON_RECORD(BackupJobDetail)
  static auto jsonMembers() {
    using T = BackupJobDetail;
    return members(member("GUID", &T::GUID), member("Username", &T::Username),
                   member("Classification", &T::Classification), member("Status", &T::Status),
                   member("StartTime", &T::StartTime), member("EndTime", &T::EndTime),
                   member("SourceGUID", &T::SourceGUID), member("DestinationGUID", &T::DestinationGUID),
                   member("DeviceID", &T::DeviceID), member("SnapshotID", &T::SnapshotID),
                   member("ClientVersion", &T::ClientVersion), member("TotalDirectories", &T::TotalDirectories),
                   member("TotalFiles", &T::TotalFiles), member("TotalSize", &T::TotalSize),
                   member("TotalChunks", &T::TotalChunks), member("UploadSize", &T::UploadSize),
                   member("DownloadSize", &T::DownloadSize), member("CancellationID", &T::CancellationID),
                   member("Progress", &T::Progress));
  }
};

struct SourceStatistics {
  // There is no null state for a source that has no last job: the detail is then default-built,
  // with empty texts and zeros. Test a field such as GUID for being empty before showing it as a
  // real job.
  BackupJobDetail LastBackupJob;
  PELLORY_JSON_RECORD(SourceStatistics)
  static auto jsonMembers() { return members(member("LastBackupJob", &SourceStatistics::LastBackupJob)); }
};

// The full settings of one source. It has no identifier field of its own; the key in the Sources
// map of the profile is its only name, so code that passes a SourceConfig around must pass that
// key along.
struct SourceConfig {
  QString Engine;
  QString Description;
  QString OwnerDevice;
  qint64 CreateTime = 0;
  qint64 ModifyTime = 0;
  QStringList PreExec;
  QStringList PostExec;
  // Both sides are strings, so numbers, flags and nested objects have to be turned into text
  // before they are put in. The valid keys are not listed in this header.
  QMap<QString, QString> EngineProps;
  // Maps a text key to a policy of its own. A missing key and a key with a default policy (Mode 0,
  // no ranges) are different states, so test with contains() or find(), and remove the key to drop
  // an override.
  QMap<QString, RetentionPolicy> OverrideDestinationRetention;
  SourceStatistics Statistics;
  PELLORY_JSON_RECORD(SourceConfig)
  static auto jsonMembers() {
    using T = SourceConfig;
    // Statistics is part of the same list as the settings, so the job results travel with the
    // source whenever it is written, not just when it is read.
    return members(member("Engine", &T::Engine), member("Description", &T::Description),
                   member("OwnerDevice", &T::OwnerDevice), member("CreateTime", &T::CreateTime),
                   member("ModifyTime", &T::ModifyTime), member("PreExec", &T::PreExec),
                   member("PostExec", &T::PostExec), member("EngineProps", &T::EngineProps),
                   member("OverrideDestinationRetention", &T::OverrideDestinationRetention),
                   member("Statistics", &T::Statistics));
  }
};

// Network-share credentials, kept as JSON text in an "SMBAUTH" entry of EngineProps.
struct WinSMBAuth {
  // No other record has a field of this type. To use it, parse the text of the EngineProps entry
  // into a QJsonObject and call fromJson; to store it, call toJson and turn the object back into
  // text.
  QString SharePath;
  QString Username;
  QString Password;
  // Says how to take the Password text, so the two belong together. Nothing here links them: code
  // that replaces Password must set the format as well.
  qint64 PasswordFormat = 0;
  PELLORY_JSON_RECORD(WinSMBAuth)
  static auto jsonMembers() {
    using T = WinSMBAuth;
    return members(member("SharePath", &T::SharePath), member("Username", &T::Username),
                   member("Password", &T::Password), member("PasswordFormat", &T::PasswordFormat));
  }
};

struct SwiftDestinationLocation {
  // All texts start out as null QStrings. These compare equal to "", so use isEmpty() rather than
  // isNull() to find a setting that was not filled in.
  QString Username, APIKey, Region, AuthURL, Domain, Tenant, TenantDomain, TenantID, TrustID, AuthToken, Prefix,
      Container, DefaultContainerPolicy;
  PELLORY_JSON_RECORD(SwiftDestinationLocation)
  static auto jsonMembers() {
    using T = SwiftDestinationLocation;
    // These keys lie inside the location's "Swift" object. That is why short names such as
    // "Username" and "Prefix" can be used here without clashing with the provider settings of the
    // location itself.
    return members(member("Username", &T::Username), member("APIKey", &T::APIKey), member("Region", &T::Region),
                   member("AuthURL", &T::AuthURL), member("Domain", &T::Domain), member("Tenant", &T::Tenant),
                   member("TenantDomain", &T::TenantDomain), member("TenantID", &T::TenantID),
                   member("TrustID", &T::TrustID), member("AuthToken", &T::AuthToken), member("Prefix", &T::Prefix),
                   member("Container", &T::Container), member("DefaultContainerPolicy", &T::DefaultContainerPolicy));
  }
};

// Sits in a nested object under "B2", so its "Prefix" stays apart from the "Prefix" in "Swift" and
// from the flat "AZBPrefix" of the location.
struct B2DestinationLocation {
  QString AccountID;
  QString Key;
  QString Bucket;
  QString Prefix;
  // The 0 of a new record is stored as it is; no default number of connections is filled in here.
  qint64 MaxConnections = 0;
  PELLORY_JSON_RECORD(B2DestinationLocation)
  static auto jsonMembers() {
    using T = B2DestinationLocation;
    return members(member("AccountID", &T::AccountID), member("Key", &T::Key), member("Bucket", &T::Bucket),
                   member("Prefix", &T::Prefix), member("MaxConnections", &T::MaxConnections));
  }
};

// Storage type codes of a location.
enum : qint64 {
  // These values are what DestinationType holds in the JSON, so they must not be renumbered: 1007
  // read from a profile has to stay kStorageSwift and 1008 kStorageB2. A new type needs an unused
  // number of its own.
  kStorageS3 = 1000,
  kStorageSFTP = 1001,
  kStorageLocal = 1002,
  kStorageQuarnServer = 1003,
  kStorageFTP = 1004,
  kStorageAzure = 1005,
  kStorageSpanned = 1006,
  kStorageSwift = 1007,
  kStorageB2 = 1008,
};

// Where a Storage Vault lives: the settings of every provider side by side.
struct libquarn_DestinationLocation {
  // Setting this to another code clears nothing: the values of the earlier provider stay in their
  // fields and are still listed for writing. The initial 0 matches none of the kStorage codes.
  qint64 DestinationType = 0;
  QString QuarnServer, QuarnBucket, QuarnBucketKey;
  QString S3Server;
  bool S3UsesTLS = false;
  QString S3AccessKey, S3SecretKey, S3BucketName, S3Subdir;
  bool S3UsesV2Signing = false;
  QString SFTPServer, SFTPUsername, SFTPRemotePath;
  qint64 SFTPAuthMode = 0;
  QString SFTPPassword, SFTPPrivateKey;
  bool SFTPCustomAuth_UseKnownHostsFile = false;
  QString SFTPCustomAuth_KnownHostsFile;
  QString FTPServer, FTPUsername, FTPPassword;
  bool FTPBaseUseHomeDirectory = false;
  QString FTPCustomBaseDirectory;
  qint64 FTPSMode = 0;
  // Port 0 is simply the starting value. No standard port is put in its place here, so whoever
  // uses the port has to decide what 0 means.
  qint64 FTPPort = 0;
  qint64 FTPMaxConnections = 0;
  bool FTPAcceptInvalidSSL = false;
  QString AZBAccountName, AZBAccountKey, AZBContainer, AZBRealm, AZBPrefix;
  QString LocalcopyPath, LocalcopyWinSMBUsername, LocalcopyWinSMBPassword;
  qint64 LocalcopyWinSMBPasswordFormat = 0;
  SwiftDestinationLocation Swift;
  B2DestinationLocation B2;
  // Each target is a complete location with its own DestinationType and its own SpanTargets, and
  // nothing in the type limits the nesting. An empty list, as in a new record, ends the recursion.
  QList<libquarn_DestinationLocation> SpanTargets;
  PELLORY_JSON_RECORD(libquarn_DestinationLocation)
  static auto jsonMembers() {
    using T = libquarn_DestinationLocation;
    // The provider prefix in the flat names keeps the keys apart: "S3Server", "SFTPServer" and
    // "FTPServer" share one object. Swift, B2 and SpanTargets each get a key of their own, and
    // their contents are nested below it.
    return members(
        member("DestinationType", &T::DestinationType), member("QuarnServer", &T::QuarnServer),
        member("QuarnBucket", &T::QuarnBucket), member("QuarnBucketKey", &T::QuarnBucketKey),
        member("S3Server", &T::S3Server), member("S3UsesTLS", &T::S3UsesTLS), member("S3AccessKey", &T::S3AccessKey),
        member("S3SecretKey", &T::S3SecretKey), member("S3BucketName", &T::S3BucketName),
        member("S3Subdir", &T::S3Subdir), member("S3UsesV2Signing", &T::S3UsesV2Signing),
        member("SFTPServer", &T::SFTPServer), member("SFTPUsername", &T::SFTPUsername),
        member("SFTPRemotePath", &T::SFTPRemotePath), member("SFTPAuthMode", &T::SFTPAuthMode),
        member("SFTPPassword", &T::SFTPPassword), member("SFTPPrivateKey", &T::SFTPPrivateKey),
        member("SFTPCustomAuth_UseKnownHostsFile", &T::SFTPCustomAuth_UseKnownHostsFile),
        member("SFTPCustomAuth_KnownHostsFile", &T::SFTPCustomAuth_KnownHostsFile),
        member("FTPServer", &T::FTPServer), member("FTPUsername", &T::FTPUsername),
        member("FTPPassword", &T::FTPPassword), member("FTPBaseUseHomeDirectory", &T::FTPBaseUseHomeDirectory),
        member("FTPCustomBaseDirectory", &T::FTPCustomBaseDirectory), member("FTPSMode", &T::FTPSMode),
        member("FTPPort", &T::FTPPort), member("FTPMaxConnections", &T::FTPMaxConnections),
        member("FTPAcceptInvalidSSL", &T::FTPAcceptInvalidSSL), member("AZBAccountName", &T::AZBAccountName),
        member("AZBAccountKey", &T::AZBAccountKey), member("AZBContainer", &T::AZBContainer),
        member("AZBRealm", &T::AZBRealm), member("AZBPrefix", &T::AZBPrefix),
        member("LocalcopyPath", &T::LocalcopyPath), member("LocalcopyWinSMBUsername", &T::LocalcopyWinSMBUsername),
        member("LocalcopyWinSMBPassword", &T::LocalcopyWinSMBPassword),
        member("LocalcopyWinSMBPasswordFormat", &T::LocalcopyWinSMBPasswordFormat), member("Swift", &T::Swift),
        member("B2", &T::B2), member("SpanTargets", &T::SpanTargets));
  }
};
using DestinationLocation = libquarn_DestinationLocation;

// One size together with the start and end of its measuring. In a new record all three are 0, so a
// Size of 0 means an empty vault only if the times show that a measurement took place.
struct SizeMeasurement {
  qint64 Size = 0;
  qint64 MeasureStarted = 0;
  qint64 MeasureCompleted = 0;
  PELLORY_JSON_RECORD(SizeMeasurement)
  static auto jsonMembers() {
    using T = SizeMeasurement;
    return members(member("Size", &T::Size), member("MeasureStarted", &T::MeasureStarted),
                   member("MeasureCompleted", &T::MeasureCompleted));
  }
};

struct ContentMeasurementComponent {
  qint64 Bytes = 0;
  // A list, so one byte count can belong to several names. For a component of 100 bytes with two
  // names, summing per name gives 200, while summing the components counts the 100 once.
  QStringList UsedBy;
  PELLORY_JSON_RECORD(ContentMeasurementComponent)
  static auto jsonMembers() {
    using T = ContentMeasurementComponent;
    return members(member("Bytes", &T::Bytes), member("UsedBy", &T::UsedBy));
  }
};

// The measurement has no total field. Code that needs one has to add up Bytes over Components, and
// an empty list then gives 0.
struct ContentMeasurement {
  qint64 MeasureStarted = 0;
  qint64 MeasureCompleted = 0;
  QList<ContentMeasurementComponent> Components;
  PELLORY_JSON_RECORD(ContentMeasurement)
  static auto jsonMembers() {
    using T = ContentMeasurement;
    return members(member("MeasureStarted", &T::MeasureStarted), member("MeasureCompleted", &T::MeasureCompleted),
                   member("Components", &T::Components));
  }
};

// Results about a vault that are stored with its settings. The size and the content breakdown are
// separate measurements with separate times, so their figures need not agree.
struct DestinationStatistics {
  SizeMeasurement ClientProvidedSize;
  ContentMeasurement ClientProvidedContent;
  // The underscore is part of a flat key, not a sign of nesting: the three
  // LastSuccessfulDeepVerify_ values lie side by side in the statistics object. An empty GUID with
  // zero times is how a new record starts.
  QString LastSuccessfulDeepVerify_GUID;
  qint64 LastSuccessfulDeepVerify_StartTime = 0;
  qint64 LastSuccessfulDeepVerify_EndTime = 0;
  PELLORY_JSON_RECORD(DestinationStatistics)
  static auto jsonMembers() {
    using T = DestinationStatistics;
    return members(member("ClientProvidedSize", &T::ClientProvidedSize),
                   member("ClientProvidedContent", &T::ClientProvidedContent),
                   member("LastSuccessfulDeepVerify_GUID", &T::LastSuccessfulDeepVerify_GUID),
                   member("LastSuccessfulDeepVerify_StartTime", &T::LastSuccessfulDeepVerify_StartTime),
                   member("LastSuccessfulDeepVerify_EndTime", &T::LastSuccessfulDeepVerify_EndTime));
  }
};

// A vault as the profile stores it: the location says where the data lies, and the other fields
// cover the key, the limit, the results and the retention. As with sources, its identifier is the
// key in the Destinations map, not a field.
struct DestinationConfig {
  QString Description;
  qint64 CreateTime = 0;
  qint64 ModifyTime = 0;
  QStringList PreExec;
  QStringList PostExec;
  DestinationLocation location;
  // Describes how the text in EncryptedEncryptionKey was made, so both have to be carried and
  // replaced together. A changed number beside an unchanged key text would describe that text
  // wrongly.
  qint64 EncryptionKeyEncryptionMethod = 0;
  QString EncryptedEncryptionKey;
  qint64 RepoInitTimestamp = 0;
  // The flag and the number are stored apart, so the number can outlive the flag. Check the flag
  // first: StorageLimitBytes 0 with the flag off is the starting state, not a limit of zero bytes.
  bool StorageLimitEnabled = false;
  qint64 StorageLimitBytes = 0;
  DestinationStatistics Statistics;
  RetentionPolicy DefaultRetention;
  PELLORY_JSON_RECORD(DestinationConfig)
  static auto jsonMembers() {
    using T = DestinationConfig;
    // The location is embedded, so "DestinationType" and the provider keys stand directly beside
    // "Description". The two records share one key space here: a key added to either must not be
    // used by the other already.
    return members(member("Description", &T::Description), member("CreateTime", &T::CreateTime),
                   member("ModifyTime", &T::ModifyTime), member("PreExec", &T::PreExec),
                   member("PostExec", &T::PostExec), embed(&T::location),
                   member("EncryptionKeyEncryptionMethod", &T::EncryptionKeyEncryptionMethod),
                   member("EncryptedEncryptionKey", &T::EncryptedEncryptionKey),
                   member("RepoInitTimestamp", &T::RepoInitTimestamp),
                   member("StorageLimitEnabled", &T::StorageLimitEnabled),
                   member("StorageLimitBytes", &T::StorageLimitBytes), member("Statistics", &T::Statistics),
                   member("DefaultRetention", &T::DefaultRetention));
  }
};

// Version details of a device's system, all as text. Comparing them as strings does not order them
// as versions: "10" sorts before "9".
struct OSInfo {
  QString version;
  QString distribution;
  QString build;
  PELLORY_JSON_RECORD(OSInfo)
  static auto jsonMembers() {
    // These keys start in lower case, unlike those of the other records. JSON keys are
    // case-sensitive, so "Version" would not match.
    return members(member("version", &OSInfo::version), member("distribution", &OSInfo::distribution),
                   member("build", &OSInfo::build));
  }
};

// A short form of a source, kept under a device. It is a separate copy with fewer fields than
// SourceConfig, and changing one does not update the other.
struct SourceBasicInfo {
  QString Description;
  qint64 Size = 0;
  QMap<QString, RetentionPolicy> OverrideDestinationRetention;
  PELLORY_JSON_RECORD(SourceBasicInfo)
  static auto jsonMembers() {
    using T = SourceBasicInfo;
    return members(member("Description", &T::Description), member("Size", &T::Size),
                   member("OverrideDestinationRetention", &T::OverrideDestinationRetention));
  }
};

// One device, known by its key in the Devices map of the profile. FriendlyName is for display and
// can be empty or shared by two devices, so it is no substitute for that key.
struct DeviceConfig {
  QString FriendlyName;
  OSInfo PlatformVersion;
  // Holds SourceBasicInfo, not SourceConfig. The profile has a map that is also called Sources but
  // holds the full records; the two cannot be swapped.
  QMap<QString, SourceBasicInfo> Sources;
  PELLORY_JSON_RECORD(DeviceConfig)
  static auto jsonMembers() {
    using T = DeviceConfig;
    return members(member("FriendlyName", &T::FriendlyName), member("PlatformVersion", &T::PlatformVersion),
                   member("Sources", &T::Sources));
  }
};

struct StorageVaultProviderPolicy {
  // Has to be tested before the list. With the flag off, an empty list must not be taken to mean
  // that no provider is allowed; with it on, the same empty list allows none.
  bool ShouldRestrictProviderList = false;
  // Plain numbers of the same type as DestinationType, so the two can be compared directly. The
  // list may hold the same number twice, as nothing here removes duplicates.
  QList<qint64> AllowedProvidersWhenRestricted;
  PELLORY_JSON_RECORD(StorageVaultProviderPolicy)
  static auto jsonMembers() {
    using T = StorageVaultProviderPolicy;
    return members(member("ShouldRestrictProviderList", &T::ShouldRestrictProviderList),
                   member("AllowedProvidersWhenRestricted", &T::AllowedProvidersWhenRestricted));
  }
};

// Follows the same flag-and-list pattern as StorageVaultProviderPolicy, but the entries are texts.
// QStringList::contains compares with case by default, so an entry has to match exactly.
struct ProtectedItemEngineTypePolicy {
  bool ShouldRestrictEngineTypeList = false;
  QStringList AllowedEngineTypeWhenRestricted;
  PELLORY_JSON_RECORD(ProtectedItemEngineTypePolicy)
  static auto jsonMembers() {
    using T = ProtectedItemEngineTypePolicy;
    return members(member("ShouldRestrictEngineTypeList", &T::ShouldRestrictEngineTypeList),
                   member("AllowedEngineTypeWhenRestricted", &T::AllowedEngineTypeWhenRestricted));
  }
};

// One exclusion that the policy imposes, kept in a list there, so several can apply at once.
struct ExtraFileExclusion {
  QString Exclude;
  // Decides how Exclude is to be read, so changing the flag gives the same text another meaning.
  // No pattern is compiled here, and a malformed expression is stored like any other text.
  bool Regex = false;
  qint64 RestrictOS = 0;
  PELLORY_JSON_RECORD(ExtraFileExclusion)
  static auto jsonMembers() {
    using T = ExtraFileExclusion;
    return members(member("Exclude", &T::Exclude), member("Regex", &T::Regex), member("RestrictOS", &T::RestrictOS));
  }
};

struct DefaultEmailReportPolicy {
  // Separates "no default reports set" from "set to an empty list". Code that looks only at
  // Reports cannot tell the two apart.
  bool ShouldOverrideDefaultReports = false;
  QList<EmailReportConfig> Reports;
  PELLORY_JSON_RECORD(DefaultEmailReportPolicy)
  static auto jsonMembers() {
    using T = DefaultEmailReportPolicy;
    return members(member("ShouldOverrideDefaultReports", &T::ShouldOverrideDefaultReports),
                   member("Reports", &T::Reports));
  }
};

// The limits an account is under. Its flags are worded as bans, so a default-built policy, with
// everything false, forbids nothing; a screen that shows a permission has to invert the flag, and
// a new Prevent flag should keep this direction.
struct UserPolicy {
  bool PreventRequestStorageVault = false;
  bool PreventAddCustomStorageVault = false;
  bool PreventEditStorageVault = false;
  bool PreventDeleteStorageVault = false;
  StorageVaultProviderPolicy StorageVaultProviders;
  bool PreventNewProtectedItem = false;
  bool PreventEditProtectedItem = false;
  bool PreventDeleteProtectedItem = false;
  ProtectedItemEngineTypePolicy ProtectedItemEngineTypes;
  QList<ExtraFileExclusion> FileAndFolderMandatoryExclusions;
  // The three Mode fields are numbers, not flags. Turning one into a bool and back would reduce
  // any value other than 0 to 1 and so change the profile when it is written.
  qint64 ModeScheduleSkipAlreadyRunning = 0;
  qint64 ModeAdminResetPassword = 0;
  qint64 ModeAdminViewFilenames = 0;
  bool PreventDeleteSingleSnapshots = false;
  bool PreventChangeAccountPassword = false;
  bool PreventChangeEmailSettings = false;
  bool PreventChangeAccountName = false;
  bool PreventOpenAppUI = false;
  bool HideAppImport = false;
  bool HideAppVersion = false;
  bool PreventOpenWebUI = false;
  bool PreventViewDeviceNames = false;
  DefaultEmailReportPolicy DefaultEmailReports;
  // The policy and its enforcement are separate: this field always holds some RetentionPolicy, so
  // its presence does not show that it is binding. EnforceStorageVaultRetention has to be read
  // along with it.
  RetentionPolicy DefaultStorageVaultRetention;
  bool EnforceStorageVaultRetention = false;
  bool PreventProtectedItemRetention = false;
  PELLORY_JSON_RECORD(UserPolicy)
  static auto jsonMembers() {
    using T = UserPolicy;
    // The nested policies for providers, engine types and e-mail reports get their own objects
    // here, each with its own flag inside. Moving such a flag up to this level would change the
    // JSON layout.
    return members(member("PreventRequestStorageVault", &T::PreventRequestStorageVault),
                   member("PreventAddCustomStorageVault", &T::PreventAddCustomStorageVault),
                   member("PreventEditStorageVault", &T::PreventEditStorageVault),
                   member("PreventDeleteStorageVault", &T::PreventDeleteStorageVault),
                   member("StorageVaultProviders", &T::StorageVaultProviders),
                   member("PreventNewProtectedItem", &T::PreventNewProtectedItem),
                   member("PreventEditProtectedItem", &T::PreventEditProtectedItem),
                   member("PreventDeleteProtectedItem", &T::PreventDeleteProtectedItem),
                   member("ProtectedItemEngineTypes", &T::ProtectedItemEngineTypes),
                   member("FileAndFolderMandatoryExclusions", &T::FileAndFolderMandatoryExclusions),
                   member("ModeScheduleSkipAlreadyRunning", &T::ModeScheduleSkipAlreadyRunning),
                   member("ModeAdminResetPassword", &T::ModeAdminResetPassword),
                   member("ModeAdminViewFilenames", &T::ModeAdminViewFilenames),
                   member("PreventDeleteSingleSnapshots", &T::PreventDeleteSingleSnapshots),
                   member("PreventChangeAccountPassword", &T::PreventChangeAccountPassword),
                   member("PreventChangeEmailSettings", &T::PreventChangeEmailSettings),
                   member("PreventChangeAccountName", &T::PreventChangeAccountName),
                   member("PreventOpenAppUI", &T::PreventOpenAppUI), member("HideAppImport", &T::HideAppImport),
                   member("HideAppVersion", &T::HideAppVersion), member("PreventOpenWebUI", &T::PreventOpenWebUI),
                   member("PreventViewDeviceNames", &T::PreventViewDeviceNames),
                   member("DefaultEmailReports", &T::DefaultEmailReports),
                   member("DefaultStorageVaultRetention", &T::DefaultStorageVaultRetention),
                   member("EnforceStorageVaultRetention", &T::EnforceStorageVaultRetention),
                   member("PreventProtectedItemRetention", &T::PreventProtectedItemRetention));
  }
};

// The root of the record tree, and the object a whole profile is read into and written from. It
// comes last because its maps and its Policy use the types above. All parts are held by value, so
// a copy of the profile can be edited or dropped without touching the original.
struct UserProfileConfig {
  QString Username;
  QString AccountName;
  QString LocalTimezone;
  QString LanguageCode;
  QStringList Emails;
  // Keyed by address. Emails is a separate list, so removing an address there leaves its entry
  // here unless the code removes that too.
  QMap<QString, UserCustomEmailSettings> OverrideEmailSettings;
  bool SendEmailReports = false;
  // On this and the other maps, operator[] on a non-const map inserts a default entry for a key it
  // does not find, and that empty entry would then be written with the profile. Look up with
  // value(), find() or contains().
  QMap<QString, DestinationConfig> Destinations;
  QMap<QString, SourceConfig> Sources;
  QMap<QString, BackupRuleConfig> BackupRules;
  QMap<QString, DeviceConfig> Devices;
  bool IsSuspended = false;
  // As with the storage limit of a vault, the flag decides whether the number counts.
  // AllProtectedItemsQuotaBytes keeps its value when the flag is turned off.
  bool AllProtectedItemsQuotaEnabled = false;
  qint64 AllProtectedItemsQuotaBytes = 0;
  // Has no flag beside it, so the number alone has to carry the setting, including the 0 it starts
  // with.
  qint64 MaximumDevices = 0;
  // PolicyID is only a text beside the full Policy record. Changing the ID does not load other
  // rules into Policy, so the two can differ until other code brings them into line.
  QString PolicyID;
  UserPolicy Policy;
  // Belongs to PasswordHash: the number tells how that text was formed, so both must be set in one
  // go. PasswordRecovery is a third separate text that changing the other two does not update.
  qint64 PasswordFormat = 0;
  QString PasswordHash;
  QString PasswordRecovery;
  qint64 CreateTime = 0;
  QString CreationGUID;
  PELLORY_JSON_RECORD(UserProfileConfig)
  static auto jsonMembers() {
    using T = UserProfileConfig;
    // The full set of top-level keys. The four maps of records and OverrideEmailSettings become
    // objects keyed by identifier or address, so their entries come out sorted by key and not in
    // the order they were added.
    return members(member("Username", &T::Username), member("AccountName", &T::AccountName),
                   member("LocalTimezone", &T::LocalTimezone), member("LanguageCode", &T::LanguageCode),
                   member("Emails", &T::Emails), member("OverrideEmailSettings", &T::OverrideEmailSettings),
                   member("SendEmailReports", &T::SendEmailReports), member("Destinations", &T::Destinations),
                   member("Sources", &T::Sources), member("BackupRules", &T::BackupRules),
                   member("Devices", &T::Devices), member("IsSuspended", &T::IsSuspended),
                   member("AllProtectedItemsQuotaEnabled", &T::AllProtectedItemsQuotaEnabled),
                   member("AllProtectedItemsQuotaBytes", &T::AllProtectedItemsQuotaBytes),
                   member("MaximumDevices", &T::MaximumDevices), member("PolicyID", &T::PolicyID),
                   member("Policy", &T::Policy), member("PasswordFormat", &T::PasswordFormat),
                   member("PasswordHash", &T::PasswordHash), member("PasswordRecovery", &T::PasswordRecovery),
                   member("CreateTime", &T::CreateTime), member("CreationGUID", &T::CreationGUID));
  }
};

// One overload per record, each defined by a PELLORY_JSON_CODEC line in the source file. A new
// record needs its struct, a declaration here and that line; with the line left out, the first
// call fails at link time.
QJsonObject toJson(const ScheduleConfig& r);
QJsonObject toJson(const RetentionRange& r);
QJsonObject toJson(const RetentionPolicy& r);
QJsonObject toJson(const BackupRuleEventTriggers& r);
QJsonObject toJson(const BackupRuleConfig& r);
QJsonObject toJson(const SearchClause& r);
QJsonObject toJson(const EmailReportConfig& r);
QJsonObject toJson(const UserCustomEmailSettings& r);
QJsonObject toJson(const BackupJobProgress& r);
QJsonObject toJson(const BackupJobDetail& r);
QJsonObject toJson(const SourceStatistics& r);
QJsonObject toJson(const SourceConfig& r);
QJsonObject toJson(const WinSMBAuth& r);
QJsonObject toJson(const SwiftDestinationLocation& r);
QJsonObject toJson(const B2DestinationLocation& r);
// DestinationLocation is an alias, so this is the overload for libquarn_DestinationLocation
// itself. A second declaration under the longer name would merely repeat it.
QJsonObject toJson(const DestinationLocation& r);
QJsonObject toJson(const SizeMeasurement& r);
QJsonObject toJson(const ContentMeasurementComponent& r);
QJsonObject toJson(const ContentMeasurement& r);
QJsonObject toJson(const DestinationStatistics& r);
QJsonObject toJson(const DestinationConfig& r);
QJsonObject toJson(const OSInfo& r);
QJsonObject toJson(const SourceBasicInfo& r);
QJsonObject toJson(const DeviceConfig& r);
QJsonObject toJson(const StorageVaultProviderPolicy& r);
QJsonObject toJson(const ProtectedItemEngineTypePolicy& r);
QJsonObject toJson(const ExtraFileExclusion& r);
QJsonObject toJson(const DefaultEmailReportPolicy& r);
QJsonObject toJson(const UserPolicy& r);
QJsonObject toJson(const UserProfileConfig& r);

}  // namespace pellory
