// The storage location frame as the vault editor and the span dialog use it: the type
// combo the policy allows, the pages filled from a record and the record read back
// from the page on display, the kept network-share password, and the spanned targets
// edited through their own dialogs.
#include "pellory/vaults/destinationlocation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "pellory/dialogs.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/modal.h"

namespace pellory::vaults {
namespace {

// The flag is what makes the list count: onlyAllow({}) therefore allows nothing, while a default
// policy such as {} allows every type used here.
StorageVaultProviderPolicy onlyAllow(QList<qint64> types) {
  StorageVaultProviderPolicy p;
  p.ShouldRestrictProviderList = true;
  p.AllowedProvidersWhenRestricted = types;
  return p;
}

// Reads the combo's own texts rather than entryPositions(), so a comparison covers the wording and
// the order the user sees.
QStringList entries(const DestinationLocationFrame& f) {
  QStringList out;
  const auto* types = testing::widget<QComboBox>(&f, "comboBox");
  for (int i = 0; i < types->count(); ++i) out << types->itemText(i);
  return out;
}

// The type goes in twice: the constructor needs it to offer the location's own entry under a
// policy that leaves it out, and setLocation then selects that entry and fills the pages. Passing
// another type to the constructor could leave the combo without the entry that setLocation looks
// for. The frame has no parent, so the returned pointer owns it.
std::unique_ptr<DestinationLocationFrame> frameFor(const DestinationLocation& l,
                                                   const StorageVaultProviderPolicy& p = {}) {
  auto f = std::make_unique<DestinationLocationFrame>(quint64(l.DestinationType), p, QIcon(), "Example Backup");
  f->setLocation(l);
  return f;
}

// Turns a whole record into one string, so that a single comparison notices a value in a field
// that should have kept its default, and a failure prints both records.
QString json(const DestinationLocation& l) {
  return QString::fromUtf8(QJsonDocument(toJson(l)).toJson(QJsonDocument::Compact));
}

TEST(LocationFrame, TheTypeComboOffersThePolicysTypesAndTheLocationsOwn) {
  // In combo order. The first entry is the server name given to the constructor, not a fixed text.
  const QStringList all = {"Example Backup", "Amazon S3", "Google Cloud Storage", "Wasabi", "S3-compatible", "FTP",
                           "Local Path", "SFTP", "Azure Blob Storage", "Backblaze B2 Cloud Storage",
                           "OpenStack Swift", "Spanned"};
  // A restricted policy takes entries away without changing the order of the rest. In "own type
  // kept" the policy names 1002 alone and the current type 1008 adds its entry. In "s3 family" the
  // single type 1000 opens into four entries, 1001 adds SFTP, and the current type 0 adds none.
  struct Case {
    const char* name;
    StorageVaultProviderPolicy policy;
    quint64 current;
    QStringList offered;
    bool comboShown;
  } cases[] = {
      {"unrestricted", {}, 0, all, true},
      {"own type kept", onlyAllow({1002}), 1008, {"Local Path", "Backblaze B2 Cloud Storage"}, true},
      {"one entry", onlyAllow({1002}), 1002, {"Local Path"}, false},
      {"s3 family", onlyAllow({1000, 1001}), 0, {"Amazon S3", "Google Cloud Storage", "Wasabi", "S3-compatible", "SFTP"},
       true},
  };
  for (const Case& c : cases) {
    // No setLocation here: the constructor alone decides what is offered.
    DestinationLocationFrame f(c.current, c.policy, QIcon(), "Example Backup");
    // isVisible() is true only once the widget and its parents are shown, so without this call the
    // expectations of a visible combo and line would fail for the wrong reason.
    f.show();
    EXPECT_EQ(entries(f), c.offered) << c.name;
    EXPECT_EQ(testing::widget<QComboBox>(&f, "comboBox")->isVisible(), c.comboShown) << c.name;
    EXPECT_EQ(testing::widget<QFrame>(&f, "line")->isVisible(), c.comboShown) << c.name;
    EXPECT_TRUE(f.isVisible()) << c.name;
  }

  // With a single entry the combo is hidden and the user can't pick a page, so the constructor
  // must already have put that entry's page on display.
  DestinationLocationFrame one(1002, onlyAllow({1002}), QIcon(), "x");
  EXPECT_EQ(testing::widget<QStackedWidget>(&one, "stackedWidget")->currentWidget(), testing::widget<QWidget>(&one, "pageLocalCopy"));

  // Nothing to offer: the frame stays hidden in the dialog that holds it.
  QWidget holder;
  // The frame is created before its holder is shown because Qt shows the children along with the
  // parent, except those hidden explicitly. The holder owns the frame and deletes it.
  auto* none = new DestinationLocationFrame(0, onlyAllow({}), QIcon(), "x", &holder);
  holder.show();
  EXPECT_FALSE(none->isVisible());
  EXPECT_EQ(testing::widget<QComboBox>(none, "comboBox")->count(), 0);

  EXPECT_TRUE(isProviderAllowed(1005, {}));
  EXPECT_FALSE(isProviderAllowed(1005, onlyAllow({1004})));
}

TEST(LocationFrame, S3EndpointsChooseTheirEntryAndComeBackAsThePresetWrites) {
  // The region is the index expected in the Amazon region combo, or -1 where the Amazon page is
  // not used and the check is skipped. A preset host comes back with TLS on whatever was loaded:
  // Wasabi goes in with false and returns true. Under "S3-compatible" both the host and the flag
  // are the user's, so "minio.local:9000" keeps its false.
  struct Case {
    QString server;
    bool tls;
    QString entry;
    int region;
    QString written;
    bool writtenTls;
  } cases[] = {
      {kWasabiHost, false, "Wasabi", 0, kWasabiHost, true},
      {kGoogleCloudStorageHost, false, "Google Cloud Storage", 0, kGoogleCloudStorageHost, true},
      {kAmazonS3BeijingHost, true, "Amazon S3", 1, kAmazonS3BeijingHost, true},
      {"s3.eu-west-3.amazonaws.com", true, "Amazon S3", 0, kAmazonS3Host, true},
      {"minio.local:9000", false, "S3-compatible", -1, "minio.local:9000", false},
      {"storage.example.com", true, "S3-compatible", -1, "storage.example.com", true},
  };
  for (const Case& c : cases) {
    DestinationLocation l;
    l.DestinationType = kStorageS3;
    l.S3Server = c.server;
    l.S3UsesTLS = c.tls;
    l.S3AccessKey = "AK";
    l.S3SecretKey = "SK";
    l.S3BucketName = "bucket";
    l.S3Subdir = "sub";
    auto f = frameFor(l);
    EXPECT_EQ(testing::widget<QComboBox>(f, "comboBox")->currentText(), c.entry) << c.server.toStdString();
    if (c.region >= 0) {
      EXPECT_EQ(testing::widget<QComboBox>(f, "amzs3Region")->currentIndex(), c.region) << c.server.toStdString();
    }
    const DestinationLocation back = f->location();
    EXPECT_EQ(back.DestinationType, kStorageS3);
    EXPECT_EQ(back.S3Server, c.written) << c.server.toStdString();
    EXPECT_EQ(back.S3UsesTLS, c.writtenTls) << c.server.toStdString();
    // One string for the four fields: a value that is lost or lands in the wrong box changes
    // "AKSKbucketsub".
    EXPECT_EQ(back.S3AccessKey + back.S3SecretKey + back.S3BucketName + back.S3Subdir, "AKSKbucketsub") << c.server.toStdString();
  }
  // Choosing the Beijing region writes its endpoint.
  DestinationLocation amazon;
  amazon.DestinationType = kStorageS3;
  amazon.S3Server = kAmazonS3Host;
  auto f = frameFor(amazon);
  // Index 1 is the Beijing preset's place in the region combo. The change comes after loading, so
  // the host must be taken from the combo when location() is called and not from the loaded
  // record.
  testing::widget<QComboBox>(f, "amzs3Region")->setCurrentIndex(1);
  EXPECT_EQ(f->location().S3Server, kAmazonS3BeijingHost);
  EXPECT_EQ(testing::widget<QComboBox>(f, "amzs3Region")->count(), 2);
}

// Every provider field set, so that what each page leaves out shows.
DestinationLocation everyField(qint64 type) {
  DestinationLocation l;
  l.DestinationType = type;
  l.QuarnServer = "https://backup.example/", l.QuarnBucket = "B", l.QuarnBucketKey = "BK";
  l.S3Server = "s3.example", l.S3UsesTLS = true, l.S3AccessKey = "a", l.S3SecretKey = "s", l.S3BucketName = "b";
  l.S3Subdir = "d", l.S3UsesV2Signing = true;
  // A password and a private key are both set under one authentication mode: the page returns the
  // two of them, whichever the mode uses.
  l.SFTPServer = "h:22", l.SFTPUsername = "u", l.SFTPRemotePath = "/r", l.SFTPAuthMode = 1, l.SFTPPassword = "p";
  l.SFTPPrivateKey = "KEY", l.SFTPCustomAuth_UseKnownHostsFile = true, l.SFTPCustomAuth_KnownHostsFile = "/kh";
  // The home directory is off because the custom directory is written back only then. With it on,
  // "/c" would be read back empty.
  l.FTPServer = "f:21", l.FTPUsername = "fu", l.FTPPassword = "fp", l.FTPBaseUseHomeDirectory = false;
  l.FTPCustomBaseDirectory = "/c", l.FTPSMode = 2, l.FTPPort = 2121, l.FTPMaxConnections = 3;
  l.FTPAcceptInvalidSSL = true;
  l.AZBAccountName = "an", l.AZBAccountKey = "ak", l.AZBContainer = "c", l.AZBRealm = "core.example", l.AZBPrefix = "p";
  // A network path on purpose: the user name and password of a share are dropped for a local path,
  // and the round trip would lose them.
  l.LocalcopyPath = "\\\\nas\\share\\v", l.LocalcopyWinSMBUsername = "su", l.LocalcopyWinSMBPassword = "sp";
  l.Swift.Username = "su", l.Swift.APIKey = "k", l.Swift.Region = "r", l.Swift.AuthURL = "https://id.example/v3";
  l.Swift.Domain = "d", l.Swift.Tenant = "t", l.Swift.TenantDomain = "td", l.Swift.TenantID = "ti";
  l.Swift.TrustID = "tr", l.Swift.Prefix = "p", l.Swift.Container = "c", l.Swift.DefaultContainerPolicy = "gold";
  l.B2.AccountID = "KID", l.B2.Key = "APPKEY", l.B2.Bucket = "bk", l.B2.Prefix = "bp", l.B2.MaxConnections = 40;
  // One target in the list, so that a page other than the spanned one shows it if it writes
  // targets by mistake.
  DestinationLocation target;
  target.DestinationType = kStorageLocal;
  target.LocalcopyPath = "/t1";
  l.SpanTargets = {target};
  return l;
}

TEST(LocationFrame, LocationWritesOnlyThePageOnDisplay) {
  const DestinationLocation full = everyField(0);
  // Starts from a default record and lets the setter copy over just the fields that belong to the
  // page. A field the page forgets and a field it writes without owning both make the comparison
  // fail.
  auto keep = [&full](qint64 type, auto set) {
    DestinationLocation l;
    l.DestinationType = type;
    set(l, full);
    return l;
  };
  // The order matters further down, where the Azure case is taken as cases[5]. A case inserted
  // before it moves that index.
  struct Case {
    qint64 type;
    DestinationLocation expected;
  } cases[] = {
      {1000, keep(1000, [](auto& l, auto& f) {
         l.S3Server = f.S3Server, l.S3UsesTLS = true, l.S3AccessKey = f.S3AccessKey, l.S3SecretKey = f.S3SecretKey;
         l.S3BucketName = f.S3BucketName, l.S3Subdir = f.S3Subdir, l.S3UsesV2Signing = true;
       })},
      {1001, keep(1001, [](auto& l, auto& f) {
         l.SFTPServer = f.SFTPServer, l.SFTPUsername = f.SFTPUsername, l.SFTPRemotePath = f.SFTPRemotePath;
         l.SFTPAuthMode = 1, l.SFTPPassword = f.SFTPPassword, l.SFTPPrivateKey = f.SFTPPrivateKey;
         l.SFTPCustomAuth_UseKnownHostsFile = true, l.SFTPCustomAuth_KnownHostsFile = f.SFTPCustomAuth_KnownHostsFile;
       })},
      {1002, keep(1002, [](auto& l, auto& f) {
         l.LocalcopyPath = f.LocalcopyPath, l.LocalcopyWinSMBUsername = f.LocalcopyWinSMBUsername;
         l.LocalcopyWinSMBPassword = f.LocalcopyWinSMBPassword;
       })},
      {1003, keep(1003, [](auto& l, auto& f) {
         l.QuarnServer = f.QuarnServer, l.QuarnBucket = f.QuarnBucket, l.QuarnBucketKey = f.QuarnBucketKey;
       })},
      {1004, keep(1004, [](auto& l, auto& f) {
         l.FTPServer = f.FTPServer, l.FTPUsername = f.FTPUsername, l.FTPPassword = f.FTPPassword;
         l.FTPCustomBaseDirectory = f.FTPCustomBaseDirectory, l.FTPSMode = 2, l.FTPPort = 2121;
         l.FTPMaxConnections = 3, l.FTPAcceptInvalidSSL = true;
       })},
      {1005, keep(1005, [](auto& l, auto& f) {
         l.AZBAccountName = f.AZBAccountName, l.AZBAccountKey = f.AZBAccountKey, l.AZBContainer = f.AZBContainer;
         l.AZBRealm = f.AZBRealm, l.AZBPrefix = f.AZBPrefix;
       })},
      {1006, keep(1006, [](auto& l, auto& f) { l.SpanTargets = f.SpanTargets; })},
      {1007, keep(1007, [](auto& l, auto& f) {
         l.Swift = f.Swift;
         // The page has no box for the token, so a record read from it carries none.
         l.Swift.AuthToken.clear();
       })},
      {1008, keep(1008, [](auto& l, auto& f) { l.B2 = f.B2; })},
  };
  for (const Case& c : cases) {
    // The loaded record has the fields of all the providers filled and differs from case to case
    // by its type alone. What comes back therefore depends on the page on display, not on which
    // fields happened to be set.
    auto f = frameFor(everyField(c.type));
    EXPECT_EQ(json(f->location()), json(c.expected)) << c.type;
  }
  // Another entry chosen after loading: the new page alone, at its fields' defaults.
  auto f = frameFor(everyField(1008));
  // setLocation has filled the Azure page too, though the record is of type 1008. Switching the
  // entry thus brings up the loaded Azure values, and the record read back has type 1005 with
  // nothing of the B2 page in it.
  testing::widget<QComboBox>(f, "comboBox")->setCurrentText("Azure Blob Storage");
  DestinationLocation azure = cases[5].expected;
  EXPECT_EQ(json(f->location()), json(azure));
  // An unknown type leaves the combo at its first entry and still fills the pages.
  auto unknown = frameFor(everyField(4242));
  EXPECT_EQ(testing::widget<QComboBox>(unknown, "comboBox")->currentIndex(), 0);
  // The bucket name shows that the pages are filled from the record whether or not its type has an
  // entry in the combo.
  EXPECT_EQ(testing::widget<QLineEdit>(unknown, "b2BucketName")->text(), "bk");
}

TEST(LocationFrame, SftpAndFtpFieldsFollowTheirModes) {
  // An unknown authentication mode: the key is there, so the key login.
  DestinationLocation l;
  l.DestinationType = kStorageSFTP;
  l.SFTPAuthMode = 7;
  l.SFTPPrivateKey = "-----BEGIN KEY-----";
  auto f = frameFor(l);
  EXPECT_EQ(testing::widget<QComboBox>(f, "sftpAuthModeBox")->currentIndex(), 2);
  EXPECT_TRUE(testing::widget<QPlainTextEdit>(f, "sftpPublicKeyBox")->isEnabled());
  EXPECT_FALSE(testing::widget<QLineEdit>(f, "sftpPasswordBox")->isEnabled());
  // The record gets the mode the combo settled on, so a loaded 7 is saved as 2.
  EXPECT_EQ(f->location().SFTPAuthMode, 2);
  // The record's "no file of its own" is the check against the native known_hosts
  // files, which the storage makes; a custom file is written with its path.
  EXPECT_EQ(testing::widget<QComboBox>(f, "sftpKnownHostsBox")->currentIndex(), 0);
  EXPECT_FALSE(f->location().SFTPCustomAuth_UseKnownHostsFile);
  // The storage checks every host: no entry offers to skip the check, which it would
  // not do (the choice would be stored as the native check and load back as it).
  QStringList choices;
  auto* knownHosts = testing::widget<QComboBox>(f, "sftpKnownHostsBox");
  for (int i = 0; i < knownHosts->count(); ++i) choices << knownHosts->itemText(i);
  EXPECT_EQ(choices, (QStringList{"Native (external ~/.ssh/known_hosts file)", "Custom path to known_hosts file..."}));
  knownHosts->setCurrentText("Custom path to known_hosts file...");
  EXPECT_TRUE(testing::widget<QLineEdit>(f, "sftpKnownHostPathBox")->isEnabled());
  testing::widget<QLineEdit>(f, "sftpKnownHostPathBox")->setText("/home/u/known");
  EXPECT_TRUE(f->location().SFTPCustomAuth_UseKnownHostsFile);
  EXPECT_EQ(f->location().SFTPCustomAuth_KnownHostsFile, "/home/u/known");
  // A login by the external ssh program leaves the check to it.
  testing::widget<QComboBox>(f, "sftpAuthModeBox")->setCurrentIndex(0);
  EXPECT_FALSE(knownHosts->isEnabled());
  // Going through the external login and back forgets the custom file: the combo stands at its
  // native entry again and the path typed above is gone, so a stale path can't be saved unnoticed.
  testing::widget<QComboBox>(f, "sftpAuthModeBox")->setCurrentIndex(1);
  EXPECT_EQ(knownHosts->currentIndex(), 0);
  EXPECT_TRUE(knownHosts->isEnabled());
  EXPECT_EQ(testing::widget<QLineEdit>(f, "sftpKnownHostPathBox")->text(), "");

  // The stored port stands after the security handler; a new choice sets its port.
  DestinationLocation ftp;
  ftp.DestinationType = kStorageFTP;
  ftp.FTPSMode = 1;
  ftp.FTPPort = 2121;
  ftp.FTPBaseUseHomeDirectory = true;
  ftp.FTPCustomBaseDirectory = "/custom";
  auto g = frameFor(ftp);
  // Choosing mode 1 runs the handler that puts 990 in the port box. Seeing 2121 here means that
  // loading sets the mode first and the stored port after it; in the other order the user's port
  // would be overwritten.
  EXPECT_EQ(testing::widget<QSpinBox>(g, "ftpPortBox")->value(), 2121);
  EXPECT_FALSE(testing::widget<QLineEdit>(g, "ftpCustomDirBox")->isEnabled());
  // The "/custom" of the record is not written while the home directory is chosen, although it was
  // loaded.
  EXPECT_EQ(g->location().FTPCustomBaseDirectory, "");
  // A choice made by the user replaces the port, even one entered by hand: 2121 becomes 21 for
  // mode 2, then 990 for mode 1.
  testing::widget<QComboBox>(g, "ftpTLSBrowse")->setCurrentIndex(2);
  EXPECT_EQ(testing::widget<QSpinBox>(g, "ftpPortBox")->value(), 21);
  testing::widget<QComboBox>(g, "ftpTLSBrowse")->setCurrentIndex(1);
  EXPECT_EQ(testing::widget<QSpinBox>(g, "ftpPortBox")->value(), 990);
  testing::widget<QCheckBox>(g, "ftpDefaultHomeBox")->setChecked(false);
  EXPECT_TRUE(testing::widget<QLineEdit>(g, "ftpCustomDirBox")->isEnabled());
}

// A new FTP vault's zero port and connections are what the storage then uses: the
// boxes show those values, not 0.
TEST(LocationFrame, ANewFtpVaultShowsTheStoragesDefaults) {
  const struct {
    qint64 mode;
    int port;
  } cases[] = {{0, 21}, {1, 990}, {2, 21}};
  for (const auto& c : cases) {
    DestinationLocation ftp;
    ftp.DestinationType = kStorageFTP;
    ftp.FTPSMode = c.mode;
    auto f = frameFor(ftp);
    EXPECT_EQ(testing::widget<QSpinBox>(f, "ftpPortBox")->value(), c.port) << c.mode;
    EXPECT_EQ(testing::widget<QSpinBox>(f, "ftpConnectionsBox")->value(), 5) << c.mode;
    // The values shown are also the values saved: a record loaded with zeros comes back with, for
    // mode 1, port 990 and 5 connections.
    EXPECT_EQ(f->location().FTPPort, c.port) << c.mode;
    EXPECT_EQ(f->location().FTPMaxConnections, 5) << c.mode;
  }
  // A stored value stands.
  DestinationLocation ftp;
  ftp.DestinationType = kStorageFTP;
  ftp.FTPMaxConnections = 2;
  // The temporary frame lives until the end of the full expression, long enough for value() to be
  // read from its box.
  EXPECT_EQ(testing::widget<QSpinBox>(frameFor(ftp), "ftpConnectionsBox")->value(), 2);
}

TEST(LocationFrame, TheSharePasswordIsKeptOnlyForItsShare) {
  // Builds a network-share location. In the cases below format 0 goes with a password stored as
  // plain text and 2002 with an encrypted one, which the frame can pass on but not show.
  auto share = [](const QString& path, const QString& password, qint64 format) {
    DestinationLocation l;
    l.DestinationType = kStorageLocal;
    l.LocalcopyPath = path;
    l.LocalcopyWinSMBUsername = "office\\backup";
    l.LocalcopyWinSMBPassword = password;
    l.LocalcopyWinSMBPasswordFormat = format;
    return l;
  };
  // The edit runs on the loaded frame, and the password, format and user are what location() must
  // then return. The format has to follow the password: whenever the stored password is dropped or
  // replaced it falls back to 0, since 2002 beside a typed text would have that text taken for an
  // encrypted one.
  struct Case {
    const char* name;
    DestinationLocation stored;
    std::function<void(DestinationLocationFrame&)> edit;
    QString password;
    qint64 format;
    QString user;
  } cases[] = {
      {"plain, untouched", share("\\\\nas\\v", "old", 0), [](auto&) {}, "old", 0, "office\\backup"},
      {"plain, edited", share("\\\\nas\\v", "old", 0),
       [](auto& f) {
         // Selecting everything first makes the keys replace "old"; otherwise they would be added
         // to it.
         testing::widget<QLineEdit>(&f, "localCopyPassword")->selectAll();
         QTest::keyClicks(testing::widget<QLineEdit>(&f, "localCopyPassword"), "new");
       },
       "new", 0, "office\\backup"},
      {"encrypted, untouched", share("\\\\nas\\v\\sub", "ENC", 2002), [](auto&) {}, "ENC", 2002, "office\\backup"},
      {"encrypted, other folder of the share", share("\\\\nas\\v", "ENC", 2002),
       [](auto& f) {
         // The same share in another spelling: slashes for backslashes, "NAS" for "nas" and a
         // deeper folder. Server and share decide, so the password stays.
         testing::widget<QLineEdit>(&f, "localcopyPathBox")->setText("//NAS/v/other");
         // setText doesn't emit editingFinished, which a real user causes by leaving the box, so
         // the signal is sent by hand to run the frame's handler.
         emit testing::widget<QLineEdit>(&f, "localcopyPathBox")->editingFinished();
       },
       "ENC", 2002, "office\\backup"},
      {"encrypted, another share", share("\\\\nas\\v", "ENC", 2002),
       [](auto& f) {
         // The share is still called "v", but the server differs, and that alone makes it another
         // share. The password goes and the user name stays.
         testing::widget<QLineEdit>(&f, "localcopyPathBox")->setText("\\\\elsewhere\\v");
         emit testing::widget<QLineEdit>(&f, "localcopyPathBox")->editingFinished();
       },
       "", 0, "office\\backup"},
      {"plain, another share", share("\\\\nas\\v", "old", 0),
       [](auto& f) {
         // A plain password follows the same rule as an encrypted one: it is not carried over to
         // another server.
         testing::widget<QLineEdit>(&f, "localcopyPathBox")->setText("\\\\elsewhere\\v");
         emit testing::widget<QLineEdit>(&f, "localcopyPathBox")->editingFinished();
       },
       "", 0, "office\\backup"},
      {"encrypted, another share not yet left", share("\\\\nas\\v", "ENC", 2002),
       [](auto& f) { testing::widget<QLineEdit>(&f, "localcopyPathBox")->setText("\\\\elsewhere\\v"); }, "", 0, "office\\backup"},
      {"encrypted, cleared and typed", share("\\\\nas\\v", "ENC", 2002),
       [](auto& f) {
         // The clear button comes first because the box of an encrypted password is disabled and
         // takes no typing until the stored password is given up.
         QTest::mouseClick(testing::widget<QPushButton>(&f, "winSmbPasswordClear"), Qt::LeftButton);
         QTest::keyClicks(testing::widget<QLineEdit>(&f, "localCopyPassword"), "typed");
       },
       "typed", 0, "office\\backup"},
      {"not a network path", share("D:\\Backups", "old", 0),
       [](auto& f) { QTest::keyClicks(testing::widget<QLineEdit>(&f, "localCopyUsername"), "more"); }, "", 0, ""},
  };
  for (const Case& c : cases) {
    auto f = frameFor(c.stored);
    f->show();
    c.edit(*f);
    const DestinationLocation l = f->location();
    EXPECT_EQ(l.LocalcopyWinSMBPassword, c.password) << c.name;
    EXPECT_EQ(l.LocalcopyWinSMBPasswordFormat, c.format) << c.name;
    EXPECT_EQ(l.LocalcopyWinSMBUsername, c.user) << c.name;
  }

  auto f = frameFor(share("\\\\nas\\v", "ENC", 2002));
  // A fixed mask of eight characters stands in for the three of "ENC", so neither the stored text
  // nor its length shows. The box is disabled as well, which keeps the mask from being edited and
  // saved as if it were a password.
  EXPECT_EQ(testing::widget<QLineEdit>(f, "localCopyPassword")->text(), "********");
  EXPECT_FALSE(testing::widget<QLineEdit>(f, "localCopyPassword")->isEnabled());
  EXPECT_EQ(testing::widget<QLineEdit>(f, "localCopyPassword")->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(testing::widget<QLineEdit>(f, "localCopyUsername")->isEnabled());
  auto local = frameFor(share("D:\\Backups", "", 0));
  EXPECT_FALSE(testing::widget<QLineEdit>(local, "localCopyUsername")->isEnabled());
  EXPECT_FALSE(testing::widget<QPushButton>(local, "winSmbPasswordClear")->isEnabled());
}

TEST(LocationFrame, AMappedDriveShowsAsItsShare) {
  // A temporary directory plays the system's drive mappings: a file named after the drive letter
  // holds the share it stands for, so N:\vault must show as \\nas\backup\vault.
  QTemporaryDir drives;
  QFile map(drives.filePath("N.unc"));
  ASSERT_TRUE(map.open(QIODevice::WriteOnly));
  // The line ends in a newline, which must not end up in the middle of the resolved path.
  map.write("\\\\nas\\backup\n");
  map.close();
  // Set before the frame is made, because loading the location already resolves the drive.
  qputenv("QUARN_DRIVES_DIR", drives.path().toUtf8());
  DestinationLocation l;
  l.DestinationType = kStorageLocal;
  l.LocalcopyPath = "N:\\vault";
  auto f = frameFor(l);
  // The share replaces the drive in the box itself, so what is saved no longer depends on the
  // mapping.
  EXPECT_EQ(testing::widget<QLineEdit>(f, "localcopyPathBox")->text(), "\\\\nas\\backup\\vault");
  EXPECT_TRUE(testing::widget<QLineEdit>(f, "localCopyUsername")->isEnabled());
  EXPECT_TRUE(testing::widget<QLineEdit>(f, "localCopyPassword")->isEnabled());
  // Typed, then left: the same. A drive that is no share stays as typed, local.
  testing::widget<QLineEdit>(f, "localcopyPathBox")->setText("n:/other");
  emit testing::widget<QLineEdit>(f, "localcopyPathBox")->editingFinished();
  EXPECT_EQ(testing::widget<QLineEdit>(f, "localcopyPathBox")->text(), "\\\\nas\\backup\\other");
  QTest::keyClicks(testing::widget<QLineEdit>(f, "localCopyUsername"), "office\\backup");
  QTest::keyClicks(testing::widget<QLineEdit>(f, "localCopyPassword"), "typed");
  DestinationLocation back = f->location();
  EXPECT_EQ(back.LocalcopyWinSMBUsername, "office\\backup");
  EXPECT_EQ(back.LocalcopyWinSMBPassword, "typed");
  // There is no file for D, so the path stays a local one. The name and password typed for the
  // share before are not written any more.
  testing::widget<QLineEdit>(f, "localcopyPathBox")->setText("D:\\Backups");
  emit testing::widget<QLineEdit>(f, "localcopyPathBox")->editingFinished();
  EXPECT_EQ(testing::widget<QLineEdit>(f, "localcopyPathBox")->text(), "D:\\Backups");
  EXPECT_FALSE(testing::widget<QLineEdit>(f, "localCopyUsername")->isEnabled());
  EXPECT_EQ(f->location().LocalcopyWinSMBUsername, "");
  // The variable belongs to the whole process and would otherwise reach the tests that run after
  // this one.
  qunsetenv("QUARN_DRIVES_DIR");
}

TEST(LocationFrame, DisplayNames) {
  // The name of a type 1003 location comes from the global product name, unlike the combo entry,
  // which uses the name given to the frame. It is put back at the end for the other tests.
  setProductName("Example Backup");
  auto at = [](qint64 type, std::function<void(DestinationLocation&)> set = {}) {
    DestinationLocation l;
    l.DestinationType = type;
    // A default-constructed std::function throws when called, so the cases without a setter must
    // skip it.
    if (set) set(l);
    return destinationLocationDisplayName(l);
  };
  // Wasabi has an entry of its own in the combo but is listed under the general name, while
  // Amazon's hosts, regional ones included, and Google's get theirs.
  EXPECT_EQ(at(1000, [](auto& l) { l.S3Server = kWasabiHost; }), "S3-compatible");
  EXPECT_EQ(at(1000, [](auto& l) { l.S3Server = kAmazonS3BeijingHost; }), "Amazon S3");
  EXPECT_EQ(at(1000, [](auto& l) { l.S3Server = "s3.us-east-2.amazonaws.com"; }), "Amazon S3");
  EXPECT_EQ(at(1000, [](auto& l) { l.S3Server = kGoogleCloudStorageHost; }), "Google Cloud Storage");
  // The server text is used as stored, with its port if it has one; no default port is added, as
  // the FTP case below shows.
  EXPECT_EQ(at(1001, [](auto& l) { l.SFTPUsername = "u", l.SFTPServer = "h:22"; }), "sftp://u@h:22");
  EXPECT_EQ(at(1002, [](auto& l) { l.LocalcopyPath = "D:\\B"; }), "Local Path: [D:\\B]");
  EXPECT_EQ(at(1003), "Example Backup");
  EXPECT_EQ(at(1004, [](auto& l) { l.FTPUsername = "u", l.FTPServer = "f"; }), "ftp://u@f");
  EXPECT_EQ(at(1005), "Azure Blob Storage");
  EXPECT_EQ(at(1006), "Spanned");
  EXPECT_EQ(at(1007), "OpenStack Swift");
  EXPECT_EQ(at(1008), "Backblaze B2 Cloud Storage");
  EXPECT_EQ(at(0), "Storage");
  setProductName("Backup");
}

// The newest visible target dialog the frame opened.
DestinationLocationDialog* targetDialog(DestinationLocationFrame& f) {
  DestinationLocationDialog* found = nullptr;
  (void)QTest::qWaitFor([&] {
    // A closed dialog can remain a child of the frame until its deferred deletion runs, so
    // visibility tells the open one from those already finished. If none appears before the wait
    // times out, the result is null, and waiting also runs the event loop that lets a dialog come
    // up.
    for (auto* d : f.findChildren<DestinationLocationDialog*>()) {
      if (d->isVisible()) found = d;
    }
    return found != nullptr;
  });
  return found;
}

QStringList rows(const QTreeWidget* list) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(0);
  return out;
}

TEST(LocationFrame, SpannedTargetsAreAddedEditedAndRemoved) {
  DestinationLocation spanned;
  spanned.DestinationType = kStorageSpanned;
  // The policy allows spanned, SFTP and FTP locations but not local ones, which matters for the
  // entry a new target starts with.
  auto f = frameFor(spanned, onlyAllow({1006, 1001, 1004}));
  f->show();
  auto* spanList = testing::widget<QTreeWidget>(f, "spanList");
  EXPECT_EQ(testing::widget<QStackedWidget>(f, "stackedWidget")->currentWidget(), testing::widget<QWidget>(f, "pageSpanned"));
  EXPECT_FALSE(testing::widget<QToolButton>(f, "spanEdit")->isEnabled());
  EXPECT_FALSE(testing::widget<QToolButton>(f, "spanDel")->isEnabled());

  // Two local targets; a cancelled third adds nothing.
  for (const char* path : {"/srv/one", "/srv/two"}) {
    // The click returns while the dialog is still open, so the test can fill it in afterwards.
    // With a dialog that blocks until it is closed, the next line would not be reached.
    QTest::mouseClick(testing::widget<QToolButton>(f, "spanAdd"), Qt::LeftButton);
    DestinationLocationDialog* d = targetDialog(*f);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Storage Location");
    // A new target starts as a local path. The policy above leaves that type out, but a dialog
    // offers the type of the location it edits in any case.
    EXPECT_EQ(testing::widget<QComboBox>(d, "comboBox")->currentText(), "Local Path");
    QTest::keyClicks(testing::widget<QLineEdit>(d, "localcopyPathBox"), path);
    testing::widget<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok)->click();
  }
  QTest::mouseClick(testing::widget<QToolButton>(f, "spanAdd"), Qt::LeftButton);
  targetDialog(*f)->reject();
  // Carries out the deletions still pending, since the test doesn't return to an event loop that
  // would, so the finished dialogs are gone before the list is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(rows(spanList), (QStringList{"Local Path: [/srv/one]", "Local Path: [/srv/two]"}));

  // The second target becomes an FTP target: its text and its target change.
  spanList->topLevelItem(1)->setSelected(true);
  EXPECT_TRUE(testing::widget<QToolButton>(f, "spanEdit")->isEnabled());
  // A second selected row turns Edit off, because one dialog edits one target, while Delete stays
  // on for several.
  spanList->topLevelItem(0)->setSelected(true);
  EXPECT_FALSE(testing::widget<QToolButton>(f, "spanEdit")->isEnabled());
  EXPECT_TRUE(testing::widget<QToolButton>(f, "spanDel")->isEnabled());
  spanList->clearSelection();
  // The selection was cleared just before, so the target to edit must come from the item the
  // signal passes and not from the selected row.
  emit spanList->itemDoubleClicked(spanList->topLevelItem(1), 0);
  DestinationLocationDialog* edit = targetDialog(*f);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(testing::widget<QLineEdit>(edit, "localcopyPathBox")->text(), "/srv/two");
  testing::widget<QComboBox>(edit, "comboBox")->setCurrentText("FTP");
  QTest::keyClicks(testing::widget<QLineEdit>(edit, "ftpAddressBox"), "ftp.example:21");
  QTest::keyClicks(testing::widget<QLineEdit>(edit, "ftpUsernameBox"), "anna");
  edit->accept();
  EXPECT_EQ(rows(spanList), (QStringList{"Local Path: [/srv/one]", "ftp://anna@ftp.example:21"}));
  DestinationLocation back = f->location();
  ASSERT_EQ(back.SpanTargets.size(), 2);
  EXPECT_EQ(back.SpanTargets[1].DestinationType, kStorageFTP);
  // The new record was read from the FTP page alone, so the path "/srv/two" of the old local
  // target is not left behind in it.
  EXPECT_EQ(back.SpanTargets[1].LocalcopyPath, "");
  EXPECT_EQ(back.SpanTargets[0].LocalcopyPath, "/srv/one");

  // Removing asks first: No keeps both, Yes removes the selected one.
  spanList->topLevelItem(0)->setSelected(true);
  // The answer is arranged before the click because the question is modal: the click doesn't
  // return until a button of the box has been pressed.
  pellory::testing::onModalBox([](QMessageBox* box) {
    EXPECT_TRUE(box->text().startsWith("WARNING: Removing a target location"));
    EXPECT_TRUE(box->text().endsWith("\n\nAre you sure you want to continue?"));
    box->button(QMessageBox::No)->click();
  });
  QTest::mouseClick(testing::widget<QToolButton>(f, "spanDel"), Qt::LeftButton);
  EXPECT_EQ(spanList->topLevelItemCount(), 2);
  pellory::testing::onModalBox([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  QTest::mouseClick(testing::widget<QToolButton>(f, "spanDel"), Qt::LeftButton);
  EXPECT_EQ(rows(spanList), QStringList{"ftp://anna@ftp.example:21"});
  // Removing the selected row leaves no selection, and the button must follow at once or it would
  // offer to delete nothing.
  EXPECT_FALSE(testing::widget<QToolButton>(f, "spanDel")->isEnabled());

  // A target's own targets ride along; an empty list is still a spanned location.
  DestinationLocation nested = spanned;
  // The everyField target has fields of all the providers set, and they all survive. A target is
  // carried whole by its list item and doesn't pass through a page, unlike the location on
  // display, which keeps only its own page's fields.
  nested.SpanTargets = {spanned, everyField(1002)};
  nested.SpanTargets[0].SpanTargets = {everyField(1008)};
  EXPECT_EQ(json(frameFor(nested)->location()), json(nested));
  EXPECT_EQ(json(frameFor(spanned)->location()), json(spanned));
}

}  // namespace
}  // namespace pellory::vaults
