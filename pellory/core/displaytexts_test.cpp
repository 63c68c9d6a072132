/*
 * Compares the display texts, icon paths and sort orders with tables of codes and expected
 * results, without opening a window. The expected words are the English source texts, which come
 * back while no translator is installed. The tests share state of the whole process:
 * displaySettings(), the installed translators and the current folder. A test that changes one of
 * these sets it back at its end, so the next one starts from options off and English words.
 * Catalogues, drawings and the device identity are the real ones, read from the resources and from
 * this computer.
 */
#include "pellory/core/format.h"
#include "pellory/core/displaytexts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTranslator>

#include <algorithm>
#include <numeric>
#include <random>

#include "machineid/machineid.h"
#include "pellory/themedicons.h"

namespace pellory {
namespace {

// Both functions get the same code in each row, so a status code must come out as unknown among
// the classifications and the reverse. An unknown code is shown as an unsigned 64-bit number: -1
// becomes 2^64 - 1, 18446744073709551615.
TEST(DisplayTexts, JobCodes) {
  const struct {
    qint64 code;
    const char* status;
    const char* classification;
  } cases[] = {
      {5000, "Success", "Unknown (5000)"},
      {7002, "Error", "Unknown (7002)"},
      {6002, "Running (revived)", "Unknown (6002)"},
      {7007, "Abandoned", "Unknown (7007)"},
      {4001, "Unknown (4001)", "Backup"},
      {4010, "Unknown (4010)", "Verify"},
      {0, "Unknown (0)", "Unknown (0)"},
      {-1, "Unknown (18446744073709551615)", "Unknown (18446744073709551615)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(jobStatusText(c.code).toStdString(), c.status) << c.code;
    EXPECT_EQ(jobClassificationText(c.code).toStdString(), c.classification) << c.code;
  }
}

// The words come from the installed catalogue, in the context "utilQuarn"; numbers are
// filled in after the lookup.
TEST(DisplayTexts, InTheInstalledLanguage) {
  const struct {
    const char* lang;
    const char* error;
    const char* unknown;
  } cases[] = {{"de_DE", "Fehler", "Unbekannt (9)"}, {"ru_RU", "Ошибка", "Неизвестно (9)"}};
  for (const auto& c : cases) {
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/locale/%1/LC_MESSAGES/quarnqt").arg(QLatin1String(c.lang))));
    // Qt keeps a pointer to the translator and asks the newest one first. Without the removal at
    // the end of the pass, a word lacking in the second catalogue could be answered by the first.
    QCoreApplication::installTranslator(&translator);
    EXPECT_EQ(jobStatusText(7002).toStdString(), c.error) << c.lang;
    EXPECT_EQ(jobClassificationText(9).toStdString(), c.unknown) << c.lang;
    QCoreApplication::removeTranslator(&translator);
  }
  // With no translator left the source text returns, so the lookup happens on each call and
  // nothing is kept from the Russian pass.
  EXPECT_EQ(jobStatusText(7002), "Error");
}

// The item and vault editors show the engine names and every retention text in the
// interface language: each of the ten catalogues has them (product names stay as they
// are).
TEST(DisplayTexts, EngineAndRetentionTextsInEveryCatalogue) {
  // Without the option engine1/windisk would give the "Unknown (...)" text, and "Disk Image" would
  // go unchecked in the catalogues.
  displaySettings().experimentalOptions = kExperimentalOptionsOn;
  const QStringList engines{"engine1/file",        "engine1/stdout",   "engine1/systemstate",
                            "engine1/windowssystem", "engine1/vsswriter", "engine1/windisk"};
  // The ranges are copies that differ mainly in Type, so fields that a type does not show, such as
  // Jobs in the daily one, stay filled. The one named none has type 902 with zero counts and gives
  // "(none)".
  RetentionRange jobs;
  jobs.Type = 900;
  jobs.Jobs = 3;
  RetentionRange since = jobs;
  since.Type = 901;
  RetentionRange last;
  last.Type = 902;
  last.Days = 1;
  last.Weeks = 2;
  last.Months = 3;
  RetentionRange none = last;
  none.Days = none.Weeks = none.Months = 0;
  RetentionRange daily = jobs;
  daily.Type = 903;
  RetentionRange monthly = jobs;
  monthly.Type = 905;
  monthly.MonthOffset = 2;
  RetentionRange weekly = jobs;
  weekly.Type = 906;
  // Mode 802 has three texts, chosen by the number of ranges: none gives the warning, one gives
  // that range's own text after "Keep", two give only their count.
  RetentionPolicy nothing;
  nothing.Mode = 802;
  RetentionPolicy one = nothing;
  one.Ranges = {jobs};
  RetentionPolicy two = nothing;
  two.Ranges = {jobs, daily};
  // Despite its name this collects the texts in whatever language is installed at the call. The
  // order is fixed, so index i means the same text in the source list and in each translated one.
  auto english = [&] {
    QStringList out;
    for (const QString& e : engines) out << engineDisplayName(e);
    for (const RetentionRange& r : {jobs, since, last, none, daily, monthly, weekly}) out << retentionRangeText(r);
    for (const RetentionPolicy& p : {nothing, one, two}) out << retentionPolicyText(p);
    return out;
  };
  const QStringList source = english();
  for (const char* lang : {"de_DE", "es_ES", "fr_FR", "he_IL", "hr_HR", "it_IT", "nl_NL", "pt_BR", "pt_PT", "ru_RU"}) {
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/locale/%1/LC_MESSAGES/quarnqt").arg(QLatin1String(lang))));
    QCoreApplication::installTranslator(&translator);
    const QStringList shown = english();
    // Only a difference from English is required, not particular words: a text missing from a
    // catalogue falls back to its source and so compares equal. The locale is not changed here, so
    // the "since" text, too, can differ only by its words.
    for (int i = 0; i < source.size(); ++i) EXPECT_NE(shown[i], source[i]) << lang << ": " << source[i].toStdString();
    EXPECT_EQ(engineDisplayName("engine1/mysql"), "MySQL") << lang;
    QCoreApplication::removeTranslator(&translator);
  }
  displaySettings().experimentalOptions.clear();
}

// An unknown engine keeps its raw name in the text but takes the icon of files and folders. The
// option is set anew for each row, so the two windisk rows do not depend on their order.
TEST(DisplayTexts, EngineTypes) {
  const struct {
    const char* engine;
    bool experimental;
    const char* name;
    const char* icon;
  } cases[] = {
      {"engine1/file", false, "Files and Folders", ":/rsrc/svg/file-document.svg"},
      {"engine1/mysql", false, "MySQL", ":/rsrc/svg/database.svg"},
      {"engine1/hyperv", false, "Microsoft Hyper-V", ":/rsrc/svg/hyperv-manager.svg"},
      {"engine1/vsswriter", false, "Application-Aware Writer", ":/rsrc/svg/tab-unselected.svg"},
      // Compared exactly, letter case included.
      {"Engine1/File", false, "Unknown (Engine1/File)", ":/rsrc/svg/file-document.svg"},
      {"engine1/windisk", false, "Unknown (engine1/windisk)", ":/rsrc/svg/file-document.svg"},
      {"engine1/windisk", true, "Disk Image", ":/rsrc/svg/harddisk.svg"},
      {"", false, "Unknown ()", ":/rsrc/svg/file-document.svg"},
  };
  for (const auto& c : cases) {
    displaySettings().experimentalOptions = c.experimental ? QString(kExperimentalOptionsOn) : QString();
    EXPECT_EQ(engineDisplayName(c.engine).toStdString(), c.name) << c.engine;
    EXPECT_EQ(engineIconPath(c.engine).toStdString(), c.icon) << c.engine;
  }
  // Only the exact value turns the options on.
  displaySettings().experimentalOptions = QString(kExperimentalOptionsOn).toUpper();
  EXPECT_FALSE(experimentalOptionsOn());
  displaySettings().experimentalOptions.clear();
  SourceConfig item;
  item.Engine = "engine1/mongodb";
  EXPECT_EQ(sourceIconPath(item), ":/rsrc/svg/mongodb.svg");
}

// Every item type's icon is one of the program's own drawings: a path the resources lack
// leaves the type box and the "Items" tab without a picture.
TEST(DisplayTexts, EveryEngineIconIsInTheResources) {
  displaySettings().experimentalOptions = QString(kExperimentalOptionsOn);
  for (const char* engine : {"engine1/file", "engine1/exchangeedb", "engine1/mssql", "engine1/mysql", "engine1/mongodb",
                             "engine1/stdout", "engine1/systemstate", "engine1/windowssystem", "engine1/vsswriter",
                             "engine1/hyperv", "engine1/windisk"}) {
    const QString icon = engineIconPath(engine);
    EXPECT_TRUE(QFile::exists(icon)) << engine << " " << icon.toStdString();
    // A drawing can exist and load yet show nothing. It is therefore rendered and searched for one
    // pixel with alpha above 0; the loops stop at the first one found.
    const QImage drawn = tintedPixmap(icon, "#000000", "#000000").toImage();
    ASSERT_FALSE(drawn.isNull()) << engine;
    bool inked = false;
    for (int y = 0; y < drawn.height() && !inked; ++y) {
      for (int x = 0; x < drawn.width() && !inked; ++x) inked = qAlpha(drawn.pixel(x, y)) > 0;
    }
    EXPECT_TRUE(inked) << engine;
  }
  displaySettings().experimentalOptions.clear();
}

// The icon of type 1003 depends on a "branding.img" in the current folder, so the test moves to an
// empty temporary one; a file lying in the starting folder would change the result.
TEST(DisplayTexts, VaultIcons) {
  QTemporaryDir dir;
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  // The type alone decides except in two cases: type 1000 goes by the host name in S3Server, and
  // type 1002 changes from the disk to the network icon once an SMB user name is set.
  const struct {
    qint64 type;
    const char* s3Server;
    const char* smbUser;
    const char* icon;
  } cases[] = {
      {1000, "storage.googleapis.com", "", ":/rsrc/svg/google-cloud-platform.svg"},
      {1000, "s3.eu-west-1.amazonaws.com", "", ":/rsrc/svg/amazon.svg"},
      {1000, "s3.cn-north-1.amazonaws.com.cn", "", ":/rsrc/svg/amazon.svg"},
      {1000, "s3.wasabisys.com", "", ":/rsrc/svg/wasabi.svg"},
      {1000, "sos-ch-dk-2.exo.io", "", ":/rsrc/svg/exoscale.svg"},
      {1000, "oss-cn-hangzhou.aliyuncs.com", "", ":/rsrc/svg/alibaba.svg"},
      {1000, "storage.cynnyspace.com", "", ":/rsrc/svg/cynnyspace.svg"},
      // The bare domain has no host in front of the dot; letter case counts.
      {1000, "amazonaws.com", "", ":/rsrc/svg/server-network.svg"},
      {1000, "S3.AMAZONAWS.COM", "", ":/rsrc/svg/server-network.svg"},
      {1000, "minio.local", "", ":/rsrc/svg/server-network.svg"},
      {1001, "", "", ":/rsrc/svg/server-network.svg"},
      {1002, "", "", ":/rsrc/svg/harddisk.svg"},
      {1002, "", "share-user", ":/rsrc/svg/server-network.svg"},
      {1004, "", "", ":/rsrc/svg/server-network.svg"},
      {1005, "", "", ":/rsrc/svg/windows.svg"},
      {1006, "", "", ":/rsrc/svg/call-split.svg"},
      {1007, "", "", ":/rsrc/svg/openstack.svg"},
      {1008, "", "", ":/rsrc/svg/backblaze.svg"},
      {1003, "", "", ":/rsrc/svg/cloud-download.svg"},
      {0, "", "", ":/rsrc/svg/cloud-download.svg"},
  };
  for (const auto& c : cases) {
    DestinationConfig v;
    v.location.DestinationType = c.type;
    v.location.S3Server = c.s3Server;
    v.location.LocalcopyWinSMBUsername = c.smbUser;
    EXPECT_EQ(destinationIconPath(v).toStdString(), c.icon) << c.type << " " << c.s3Server;
    // Every picture named is one the program carries.
    EXPECT_TRUE(QFile::exists(QString::fromLatin1(c.icon))) << c.icon;
  }
  // The server's storage shows the branding's picture when the installation has one.
  QFile branding(dir.filePath("branding.img"));
  // Opening for writing creates the file, and an empty one is enough because only its existence
  // counts. The 1003 row above gave the cloud icon, so the changed result also shows that the path
  // is looked up on each call.
  ASSERT_TRUE(branding.open(QIODevice::WriteOnly));
  branding.close();
  DestinationConfig own;
  own.location.DestinationType = 1003;
  EXPECT_EQ(destinationIconPath(own), "branding.img");
  // Must come before dir is destroyed: Windows does not delete a folder that is still a process's
  // current one.
  QDir::setCurrent(before);
}

TEST(DisplayTexts, Retention) {
  auto range = [](qint64 type, qint64 days, qint64 weeks, qint64 months) {
    RetentionRange r;
    r.Type = type;
    r.Days = days;
    r.Weeks = weeks;
    r.Months = months;
    return r;
  };
  RetentionRange jobs;
  jobs.Type = 900;
  jobs.Jobs = 5;
  // MonthOffset is the day of the month (1 gives "1st"); WeekOffset below counts weekdays from
  // Sunday as 0, so 2 gives Tuesday.
  RetentionRange monthly = range(905, 0, 0, 12);
  monthly.MonthOffset = 1;
  RetentionRange weekly = range(906, 0, 4, 0);
  weekly.WeekOffset = 2;
  RetentionRange since;
  since.Type = 901;
  since.Timestamp = 1700000000;
  // Type 902 lists only counts above zero: -1, -2 and 4 leave "4 month(s)", and three zeros leave
  // "(none)". Types 904 and 0 have no text, whatever their counts. The "since" row builds its date
  // with formatUnixTime because that depends on the time zone and locale.
  const struct {
    RetentionRange r;
    QString text;
  } cases[] = {
      {jobs, "5 backup job(s)"},
      {range(902, 0, 2, 0), "2 week(s)"},
      {range(902, 3, 2, 1), "3 day(s), 2 week(s), 1 month(s)"},
      {range(902, 0, 0, 0), "(none)"},
      {range(902, -1, -2, 4), "4 month(s)"},
      {range(903, 7, 0, 0), "One backup daily, for the last 7 day(s)"},
      {monthly, "One backup monthly on the 1st, for the last 12 month(s)"},
      {weekly, "One backup weekly every Tuesday, for the last 4 week(s)"},
      {since, "Backup jobs since " + formatUnixTime(1700000000)},
      {range(904, 1, 1, 1), "???"},
      {range(0, 0, 0, 0), "???"},
  };
  for (const auto& c : cases) EXPECT_EQ(retentionRangeText(c.r).toStdString(), c.text.toStdString()) << c.r.Type;

  RetentionPolicy p;
  EXPECT_EQ(retentionPolicyText(p), "???");
  p.Mode = 801;
  EXPECT_EQ(retentionPolicyText(p), "Keep all backups forever");
  p.Mode = 802;
  EXPECT_EQ(retentionPolicyText(p), "Keep nothing (WARNING)");
  p.Ranges = {range(903, 7, 0, 0)};
  EXPECT_EQ(retentionPolicyText(p), "Keep one backup daily, for the last 7 day(s)");
  p.Ranges.append(jobs);
  EXPECT_EQ(retentionPolicyText(p), "Keep (2 rules)");
}

TEST(DisplayTexts, ThisComputersDeviceId) {
  // The ID torvik registers this computer under, whatever devices the profile lists.
  UserProfileConfig p;
  // A decoy: the profile lists a device that is not this computer, and the answer must be the same
  // as for an empty profile.
  p.Devices.insert("a-much-longer-device-id-than-this-computers-own-forty", DeviceConfig());
  auto id = machineid::GetMachineID();
  ASSERT_TRUE(id);
  EXPECT_EQ(ownerDeviceId(p).toStdString(), *id);
  EXPECT_EQ(ownerDeviceId(UserProfileConfig()).toStdString(), *id);
}

TEST(DisplayTexts, SortOrders) {
  UserProfileConfig p;
  const QStringList names{"alpha", "Beta", "gamma", "Delta", "", "epsilon"};
  QStringList ids;
  // The IDs run backwards, "id-z" for alpha down to "id-u" for epsilon, so sorting by ID instead
  // of by name would fail. Mixed capitals do the same for a case-sensitive order, which would put
  // Beta before alpha.
  for (int i = 0; i < names.size(); ++i) ids << QStringLiteral("id-%1").arg(char('z' - i));
  std::vector<int> order(names.size());
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  for (int i : order) {
    p.Destinations[ids[i]].Description = names[i];
    p.Sources[ids[i]].Description = names[i];
    p.Devices[ids[i]].FriendlyName = names[i];
  }
  // Case-insensitive by name, the empty name first.
  const QStringList want{ids[4], ids[0], ids[1], ids[3], ids[5], ids[2]};
  EXPECT_EQ(sortedDestinationIds(p), want);
  EXPECT_EQ(sortedSourceIds(p), want);
  QStringList devices = p.Devices.keys();
  // The comparator holds a reference to p, so the profile must outlive it.
  std::sort(devices.begin(), devices.end(), deviceFriendlyNameLess{p});
  EXPECT_EQ(devices, want);
  // An ID that is not in the profile counts as a nameless record.
  EXPECT_TRUE(destinationDescriptionLess{p}("missing", ids[0]));
  // "missing" comes after "id-z" as a string, so comparing the IDs themselves would give true
  // here; the empty name makes it false.
  EXPECT_FALSE(sourceDescriptionLess{p}(ids[0], "missing"));

  QList<BackupJobDetail> jobs;
  // The negative time must come first; compared as unsigned it would end up last.
  for (qint64 t : {300, -5, 1700000000, 0, 42}) {
    BackupJobDetail j;
    j.StartTime = t;
    jobs.append(j);
  }
  std::sort(jobs.begin(), jobs.end(), jobStartTimeLess);
  QList<qint64> times;
  for (const auto& j : jobs) times << j.StartTime;
  EXPECT_EQ(times, (QList<qint64>{-5, 0, 42, 300, 1700000000}));
}

}  // namespace
}  // namespace pellory
