#include "pellory/core/displaytexts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <utility>

#include "machineid/machineid.h"
#include "pellory/core/format.h"

namespace pellory {

namespace {

// Translates at the time of the call, in the context "utilQuarn". The names marked in the engine
// table must use the same context, or they would be shown untranslated.
QString tr(const char* text) { return QCoreApplication::translate("utilQuarn", text); }

// The cast wraps modulo 2^64: -1 is shown as "Unknown (18446744073709551615)", while 6003 stays
// 6003.
QString unknownCode(qint64 code) {
  // A negative code is shown as the server's unsigned number would be.
  return tr("Unknown (%1)").arg(static_cast<quint64>(code));
}

// The name is kept untranslated; engineDisplayName() translates it when it is asked for. All three
// pointers refer to string literals, so a row can be handed out by address.
struct EngineRow {
  const char* engine;
  const char* name;
  const char* icon;
};
// QT_TRANSLATE_NOOP keeps the names in the catalogue although they are looked up later.
constexpr std::array<EngineRow, 11> kEngines{{
    {"engine1/file", QT_TRANSLATE_NOOP("utilQuarn", "Files and Folders"), ":/rsrc/svg/file-document.svg"},
    {"engine1/exchangeedb", QT_TRANSLATE_NOOP("utilQuarn", "Microsoft Exchange Server"),
     ":/rsrc/svg/microsoft-exchange.svg"},
    {"engine1/mssql", QT_TRANSLATE_NOOP("utilQuarn", "Microsoft SQL Server"), ":/rsrc/svg/database.svg"},
    {"engine1/mysql", QT_TRANSLATE_NOOP("utilQuarn", "MySQL"), ":/rsrc/svg/database.svg"},
    {"engine1/mongodb", QT_TRANSLATE_NOOP("utilQuarn", "MongoDB"), ":/rsrc/svg/mongodb.svg"},
    {"engine1/stdout", QT_TRANSLATE_NOOP("utilQuarn", "Program Output"), ":/rsrc/svg/application.svg"},
    {"engine1/systemstate", QT_TRANSLATE_NOOP("utilQuarn", "Windows Server System State"), ":/rsrc/svg/windows.svg"},
    {"engine1/windowssystem", QT_TRANSLATE_NOOP("utilQuarn", "Windows System Backup"), ":/rsrc/svg/windows.svg"},
    {"engine1/vsswriter", QT_TRANSLATE_NOOP("utilQuarn", "Application-Aware Writer"),
     ":/rsrc/svg/tab-unselected.svg"},
    {"engine1/hyperv", QT_TRANSLATE_NOOP("utilQuarn", "Microsoft Hyper-V"), ":/rsrc/svg/hyperv-manager.svg"},
    {"engine1/windisk", QT_TRANSLATE_NOOP("utilQuarn", "Disk Image"), ":/rsrc/svg/harddisk.svg"},
}};

// Compares the whole type name, case included, and returns null when there is no row. With the
// experimental options off, "engine1/windisk" counts as unknown, so its name becomes "Unknown
// (engine1/windisk)" and its icon the one for files.
const EngineRow* findEngine(const QString& engine) {
  for (const EngineRow& r : kEngines) {
    if (engine == QLatin1String(r.engine)) {
      // The disk-image type exists only with the experimental options on.
      if (engine == QLatin1String("engine1/windisk") && !experimentalOptionsOn()) return nullptr;
      return &r;
    }
  }
  return nullptr;
}

// The S3 endpoints whose provider has an icon of its own: the first host is matched
// whole, the rest are domain suffixes (with their leading dot).
constexpr char kGoogleHost[] = "storage.googleapis.com";
// The leading dot keeps a host such as "myexo.io" from matching ".exo.io". The order of the rows
// does not matter, since no suffix here is the ending of another.
constexpr std::array<std::pair<const char*, const char*>, 6> kS3Suffixes{{
    {".amazonaws.com", ":/rsrc/svg/amazon.svg"},
    {".amazonaws.com.cn", ":/rsrc/svg/amazon.svg"},
    {".wasabisys.com", ":/rsrc/svg/wasabi.svg"},
    {".exo.io", ":/rsrc/svg/exoscale.svg"},
    {".aliyuncs.com", ":/rsrc/svg/alibaba.svg"},
    {".cynnyspace.com", ":/rsrc/svg/cynnyspace.svg"},
}};

// The comparison respects case and takes the text as it is: "s3.wasabisys.com" gets its provider's
// icon, while "s3.wasabisys.com:443" ends differently and gets the general server icon.
QString s3IconPath(const QString& server) {
  if (server == QLatin1String(kGoogleHost)) return QStringLiteral(":/rsrc/svg/google-cloud-platform.svg");
  for (const auto& [suffix, icon] : kS3Suffixes) {
    // A server that is the bare domain, with nothing before the dot, is no such host.
    if (server.endsWith(QLatin1String(suffix)) && server.size() > int(qstrlen(suffix))) return QString::fromLatin1(icon);
  }
  return QStringLiteral(":/rsrc/svg/server-network.svg");
}

// Works on its own copy. A text that begins with a digit, such as "5 backup job(s)", comes back
// unchanged.
QString lowerFirst(QString s) {
  if (!s.isEmpty()) s[0] = s[0].toLower();
  return s;
}

// Looked up in place: a sort compares often, and a record is a large copy.
template <typename Rec>
const QString& nameOf(const QMap<QString, Rec>& map, const QString& id, QString Rec::*field) {
  // Static because a reference to it is returned; a local string would be gone by then. An unknown
  // id thus reads as an empty name.
  static const QString none;
  auto it = map.constFind(id);
  return it == map.cend() ? none : (*it).*field;
}

// Names that differ only in case count as equal, so neither comes before the other. An id missing
// from the map compares as an empty name and sorts to the front.
template <typename Rec>
bool nameLess(const QMap<QString, Rec>& map, const QString& a, const QString& b, QString Rec::*field) {
  return QString::compare(nameOf(map, a, field), nameOf(map, b, field), Qt::CaseInsensitive) < 0;
}

}  // namespace

// One instance for the whole process, created on first use and handed out by reference, so callers
// change it in place.
DisplaySettings& displaySettings() {
  static DisplaySettings s;
  return s;
}

// Only an exact match with the "on" value counts; an empty or any other setting means off.
bool experimentalOptionsOn() { return displaySettings().experimentalOptions == QLatin1String(kExperimentalOptionsOn); }

// A path from the settings wins, then a "branding.img" in the current folder, then the built-in
// icon. The file is looked for on each call, so the answer depends on the current folder at that
// moment.
QString applicationIconPath() {
  const QString& set = displaySettings().applicationIconPath;
  if (!set.isEmpty()) return set;
  if (QFileInfo(QStringLiteral("branding.img")).isFile()) return QStringLiteral("branding.img");
  return QStringLiteral(":/rsrc/svg/cloud-download.svg");
}

QString jobStatusText(qint64 status) {
  switch (status) {
    case 5000: return tr("Success");
    case 6001: return tr("Running");
    case 6002: return tr("Running (revived)");
    case 7000: return tr("Timed out");
    case 7001: return tr("Warning");
    case 7002: return tr("Error");
    case 7003: return tr("Quota Exceeded");
    case 7004: return tr("Missed");
    case 7005: return tr("Cancelled");
    case 7006: return tr("Skipped");
    case 7007: return tr("Abandoned");
    default: return unknownCode(status);
  }
}

QString jobClassificationText(qint64 classification) {
  switch (classification) {
    case 4001: return tr("Backup");
    case 4002: return tr("Restore");
    case 4003: return tr("Cleanup");
    case 4004: return tr("Unlock");
    case 4005: return tr("Delete");
    case 4006: return tr("Measure");
    case 4007: return tr("Update");
    case 4008: return tr("Import");
    case 4009: return tr("Reindex");
    case 4010: return tr("Verify");
    default: return unknownCode(classification);
  }
}

QString engineDisplayName(const QString& engine) {
  if (const EngineRow* r = findEngine(engine)) return tr(r->name);
  return tr("Unknown (%1)").arg(engine);
}

// An unknown type gets the same icon as files and folders, so the icon alone does not tell the two
// apart; the display name does.
QString engineIconPath(const QString& engine) {
  if (const EngineRow* r = findEngine(engine)) return QString::fromLatin1(r->icon);
  return QStringLiteral(":/rsrc/svg/file-document.svg");
}

QString sourceIconPath(const SourceConfig& source) { return engineIconPath(source.Engine); }

QString destinationIconPath(const DestinationConfig& destination) {
  const DestinationLocation& l = destination.location;
  switch (l.DestinationType) {
    case kStorageS3: return s3IconPath(l.S3Server);
    case kStorageSFTP:
    case kStorageFTP: return QStringLiteral(":/rsrc/svg/server-network.svg");
    case kStorageLocal:
      // A Windows share user name means that the path leads to another machine, so the network
      // icon replaces the disk.
      return l.LocalcopyWinSMBUsername.isEmpty() ? QStringLiteral(":/rsrc/svg/harddisk.svg")
                                                 : QStringLiteral(":/rsrc/svg/server-network.svg");
    case kStorageAzure: return QStringLiteral(":/rsrc/svg/windows.svg");
    case kStorageSpanned: return QStringLiteral(":/rsrc/svg/call-split.svg");
    case kStorageSwift: return QStringLiteral(":/rsrc/svg/openstack.svg");
    case kStorageB2: return QStringLiteral(":/rsrc/svg/backblaze.svg");
    // Types without a case of their own show the application's icon, which follows the settings
    // and the branding file.
    default: return applicationIconPath();
  }
}

QString retentionRangeText(const RetentionRange& r) {
  // The type decides which fields of the range count; the others are ignored whatever they hold.
  switch (r.Type) {
    case 900: return tr("%1 backup job(s)").arg(r.Jobs);
    case 901:
      return tr("Backup jobs since %1").arg(formatDateTime(QDateTime::fromSecsSinceEpoch(r.Timestamp)));
    case 902: {
      // The parts add up: 7 days, 0 weeks and 3 months give "7 day(s), 3 month(s)". Zero and
      // negative amounts are left out, and "(none)" appears when nothing remains.
      QStringList parts;
      if (r.Days > 0) parts << tr("%1 day(s)").arg(r.Days);
      if (r.Weeks > 0) parts << tr("%1 week(s)").arg(r.Weeks);
      if (r.Months > 0) parts << tr("%1 month(s)").arg(r.Months);
      return parts.isEmpty() ? tr("(none)") : parts.join(QStringLiteral(", "));
    }
    case 903: return tr("One backup daily, for the last %1 day(s)").arg(r.Days);
    case 905:
      // Each arg() fills the lowest-numbered marker left, not the first in the text. The months
      // therefore come first for %1 and the day for %2, although %2 stands earlier in the
      // sentence; translations may reorder the markers freely.
      return tr("One backup monthly on the %2, for the last %1 month(s)")
          .arg(r.Months)
          .arg(ordinalNumber(static_cast<int>(r.MonthOffset)));
    case 906:
      // The weeks fill %1 and the weekday %2, so the calls must stay in this order.
      return tr("One backup weekly every %2, for the last %1 week(s)")
          .arg(r.Weeks)
          .arg(weekdayName(static_cast<int>(r.WeekOffset)));
    default: return QStringLiteral("???");
  }
}

// The ranges are looked at only in mode 802. A single range is spelled out, so 5 jobs give "Keep 5
// backup job(s)"; three ranges are only counted, as "Keep (3 rules)".
QString retentionPolicyText(const RetentionPolicy& p) {
  if (p.Mode == 801) return tr("Keep all backups forever");
  if (p.Mode != 802) return QStringLiteral("???");
  if (p.Ranges.isEmpty()) return tr("Keep nothing (WARNING)");
  // The range text begins a sentence when shown alone; here it follows "Keep", so "Backup jobs
  // since" becomes "backup jobs since".
  if (p.Ranges.size() == 1) return tr("Keep %1").arg(lowerFirst(retentionRangeText(p.Ranges.first())));
  return tr("Keep (%1 rules)").arg(p.Ranges.size());
}

// The profile is not used: the id is that of this machine, whichever profile is passed.
QString ownerDeviceId(const UserProfileConfig&) {
  // Read once: the identity does not change while the GUI runs, and reading it touches
  // the registry store and the hardware identifiers.
  static const QString id = [] {
    auto got = machineid::GetMachineID();
    // A failed read gives an empty id, and that too is kept for the rest of the run. Callers have
    // to expect an empty result.
    return got ? QString::fromStdString(*got) : QString();
  }();
  return id;
}

// Strictly less, as sorting requires: jobs with the same start time come before neither.
bool jobStartTimeLess(const BackupJobDetail& a, const BackupJobDetail& b) { return a.StartTime < b.StartTime; }

// Compares two ids by the descriptions they lead to in the profile, not by the ids themselves.
bool destinationDescriptionLess::operator()(const QString& a, const QString& b) const {
  return nameLess(profile.Destinations, a, b, &DestinationConfig::Description);
}
bool sourceDescriptionLess::operator()(const QString& a, const QString& b) const {
  return nameLess(profile.Sources, a, b, &SourceConfig::Description);
}
bool deviceFriendlyNameLess::operator()(const QString& a, const QString& b) const {
  return nameLess(profile.Devices, a, b, &DeviceConfig::FriendlyName);
}

// Returns the ids, not the descriptions, so callers can still find the records. std::sort does not
// promise any order among destinations whose descriptions are equal apart from case.
QStringList sortedDestinationIds(const UserProfileConfig& profile) {
  QStringList ids = profile.Destinations.keys();
  std::sort(ids.begin(), ids.end(), destinationDescriptionLess{profile});
  return ids;
}

QStringList sortedSourceIds(const UserProfileConfig& profile) {
  QStringList ids = profile.Sources.keys();
  std::sort(ids.begin(), ids.end(), sourceDescriptionLess{profile});
  return ids;
}

QString heldChangeMark() { return tr("Not saved yet"); }

QString heldChangeNote() {
  return tr("Your changes are not on the server yet: they are sent when it answers again.");
}

}  // namespace pellory
