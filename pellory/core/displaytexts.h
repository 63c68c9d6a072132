// The words, icons and orders in which every window shows the profile's codes and
// lists: job statuses and classifications, engine types, retention policies, Storage
// Vault icons, this computer's device ID, and the sort orders of vaults, items, devices
// and jobs. Texts are translated in the context "utilQuarn" at the moment of the call.
#pragma once

#include <QString>
#include <QStringList>

#include "pellory/core/profilerecords.h"

namespace pellory {

// The value of the experimental options that turns on the disk-image item type; a
// setting of the build, compared exactly.
inline constexpr char kExperimentalOptionsOn[] = "3b8e0c71-a4d2-4f96-b05e-9c17d2e8a634";

// What the display texts read of the application object: its experimental-options value
// (from the registry) and the application's own icon path. The application object sets
// them at start-up; until then they are empty and the icon path is found on each call.
struct DisplaySettings {
  QString experimentalOptions;
  QString applicationIconPath;
};
DisplaySettings& displaySettings();
bool experimentalOptionsOn();
// "branding.img" in the current folder when that file exists, else the cloud icon.
QString applicationIconPath();

QString jobStatusText(qint64 status);
QString jobClassificationText(qint64 classification);
QString engineDisplayName(const QString& engine);
QString engineIconPath(const QString& engine);
QString sourceIconPath(const SourceConfig& source);
QString destinationIconPath(const DestinationConfig& destination);
QString retentionRangeText(const RetentionRange& range);
QString retentionPolicyText(const RetentionPolicy& policy);

// This computer's device ID, the one torvik registers and reports its jobs under (the
// profile is not consulted: a guess from its device list can name another computer).
// Empty when the device identity cannot be read.
QString ownerDeviceId(const UserProfileConfig& profile);

bool jobStartTimeLess(const BackupJobDetail& a, const BackupJobDetail& b);

// The comparators bind the profile whose maps they look IDs up in; an ID that is not
// there counts as a record at its defaults (an empty name).
struct destinationDescriptionLess {
  const UserProfileConfig& profile;
  bool operator()(const QString& a, const QString& b) const;
};
struct sourceDescriptionLess {
  const UserProfileConfig& profile;
  bool operator()(const QString& a, const QString& b) const;
};
struct deviceFriendlyNameLess {
  const UserProfileConfig& profile;
  bool operator()(const QString& a, const QString& b) const;
};

QStringList sortedDestinationIds(const UserProfileConfig& profile);

// The mark on what a change held here touches while the server does not have it (a failed
// save), and what it means in full, for its tooltip.
QString heldChangeMark();
QString heldChangeNote();
QStringList sortedSourceIds(const UserProfileConfig& profile);

}  // namespace pellory
