// Pictures of the Storage Vault windows on a real display, filled as a user meets
// them, saved for review under build/screenshots.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

#include "pellory/core/profilemanager.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/gui_test.h"
#include "pellory/vaults/bucketbrowser.h"
#include "pellory/vaults/destinationeditor.h"
#include "pellory/vaults/destinationlocation.h"
#include "pellory/vaults/requestdestination.h"

namespace pellory::vaults {
namespace {

DestinationConfig sampleVault() {
  DestinationConfig d;
  d.Description = "Office NAS";
  d.PreExec = QStringList{"net use N: \\\\nas\\backup"};
  d.PostExec = QStringList{"net use N: /delete"};
  d.RepoInitTimestamp = 1700000000;
  d.EncryptedEncryptionKey = "stored";
  d.DefaultRetention.Mode = 801;
  DestinationLocation& l = d.location;
  l.DestinationType = kStorageLocal;
  l.LocalcopyPath = "\\\\nas\\backup\\vault";
  l.LocalcopyWinSMBUsername = "OFFICE\\backup";
  l.LocalcopyWinSMBPassword = "ENCRYPTED";
  l.LocalcopyWinSMBPasswordFormat = 2002;
  l.S3AccessKey = l.S3SecretKey = "AKIAEXAMPLE";
  l.S3BucketName = "office-backups";
  l.S3Server = "minio.office.example:9000";
  l.SFTPServer = "files.example.com:22";
  l.SFTPUsername = "backup";
  l.SFTPRemotePath = "/srv/backup";
  l.SFTPAuthMode = 2;
  l.SFTPPrivateKey = "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n-----END OPENSSH PRIVATE KEY-----";
  l.FTPServer = "ftp.example.com";
  l.FTPUsername = "backup";
  l.FTPSMode = 2;
  l.FTPPort = 21;
  l.FTPMaxConnections = 4;
  l.AZBAccountName = "officebackup";
  l.AZBContainer = "vault";
  l.B2.AccountID = "0012ab34cd56";
  l.B2.Key = "K001secret";
  l.B2.Bucket = "office-vault";
  l.Swift.AuthURL = "https://identity.api.rackspacecloud.com/v2.0";
  l.Swift.Username = "office";
  l.Swift.Container = "backups";
  l.QuarnServer = "https://backup.example.com/";
  l.QuarnBucket = "B-1234";
  DestinationLocation one, two;
  one.DestinationType = kStorageLocal;
  one.LocalcopyPath = "E:\\Backups";
  two.DestinationType = kStorageSFTP;
  two.SFTPUsername = "backup";
  two.SFTPServer = "files.example.com:22";
  l.SpanTargets = {one, two};
  return d;
}

TEST(DisplayVaults, EditorTabsAndEveryProviderPage) {
  DestinationEditorDialog e(sampleVault());
  e.loadFromConfig();
  const char* tabs[] = {"general", "storage", "command", "encryption"};
  auto* tabWidget = testing::widget<QTabWidget>(&e, "tabWidget");
  for (int i = 0; i < tabWidget->count(); ++i) {
    tabWidget->setCurrentIndex(i);
    pellory::testing::showAndSaveScreenshot(&e, QStringLiteral("vault-editor-%1").arg(tabs[i]));
  }
  tabWidget->setCurrentIndex(1);
  DestinationLocationFrame* f = testing::widget<DestinationLocationFrame>(&e, "DestinationLocationFrame");
  auto* types = testing::widget<QComboBox>(f, "comboBox");
  auto* pages = testing::widget<QStackedWidget>(f, "stackedWidget");
  for (int i = 0; i < types->count(); ++i) {
    types->setCurrentIndex(i);
    QString name = pages->currentWidget()->objectName();
    if (pages->currentWidget() == testing::widget<QWidget>(f, "pageOpenstack")) {
      testing::widget<QTabWidget>(f, "opsTabArea")->setCurrentIndex(1);
      pellory::testing::showAndSaveScreenshot(&e, "vault-location-pageOpenstack-advanced");
      testing::widget<QTabWidget>(f, "opsTabArea")->setCurrentIndex(0);
    }
    pellory::testing::showAndSaveScreenshot(&e, QStringLiteral("vault-location-%1").arg(name));
  }
}

// A new FTP vault's page shows the port and connections the storage will use, in
// English and German.
TEST(DisplayVaults, ANewFtpVault) {
  pellory::testing::inEnglishAndGerman([&](const QString& language) {
  {
    DestinationConfig d;
    d.Description = "FTP vault";
    d.location.DestinationType = kStorageFTP;
    DestinationEditorDialog e(d);
    e.loadFromConfig();
    testing::widget<QTabWidget>(&e, "tabWidget")->setCurrentIndex(1);
    pellory::testing::showAndSaveScreenshot(&e, QStringLiteral("vault-location-new-ftp-%1").arg(language));
  }
  });
}

TEST(DisplayVaults, SpanTargetDialog) {
  DestinationLocationDialog d(kStorageSFTP, {}, QIcon(":/rsrc/svg/cloud-download.svg"), "Backup");
  DestinationLocation l;
  l.DestinationType = kStorageSFTP;
  l.SFTPServer = "files.example.com:22";
  l.SFTPUsername = "backup";
  l.SFTPAuthMode = 1;
  d.setLocation(l);
  pellory::testing::showAndSaveScreenshot(&d, "vault-span-target-dialog");
}

TEST(DisplayVaults, RequestDialogAndBucketBrowser) {
  RequestDestinationDialog r(ProfileManager::instance()->credentials);
  CommandOutput providers;
  providers.stdoutBytes = R"j({"p1":"Example Cloud (Europe)","p2":"Example Cloud (US)"})j";
  r.onRecievedDestinationInformation(providers);
  pellory::testing::showAndSaveScreenshot(&r, "vault-request-dialog");

  B2BucketBrowserDialog b(nullptr, "id", "key");
  b.setReady(true);
  for (const char* name : {"office-vault", "photos-2026", "scans"}) {
    auto* row = new QTreeWidgetItem(testing::widget<QTreeWidget>(&b, "treeWidget"));
    row->setText(0, name);
  }
  testing::widget<QTreeWidget>(&b, "treeWidget")->setCurrentItem(testing::widget<QTreeWidget>(&b, "treeWidget")->topLevelItem(0));
  pellory::testing::showAndSaveScreenshot(&b, "vault-b2-bucket-browser");
  b.setReady(false);
  pellory::testing::showAndSaveScreenshot(&b, "vault-b2-bucket-browser-busy");
}

}  // namespace
}  // namespace pellory::vaults
