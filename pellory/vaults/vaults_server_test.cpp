// The Storage Vault windows with the real torvik against the test backup server: a
// vault requested from a provider, the B2 bucket browser against the B2 double, and
// vaults made in the editor that real backups and restores then use.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "pellory/core/profilemanager.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/profile_state.h"
#include "pellory/testing/server_account.h"
#include "pellory/vaults/bucketbrowser.h"
#include "pellory/vaults/creationflows.h"
#include "pellory/vaults/destinationeditor.h"
#include "pellory/vaults/destinationlocation.h"
#include "pellory/vaults/requestdestination.h"
#include "tests/support/b2_double.h"
#include "tests/support/sshd.h"

namespace pellory::vaults {
namespace {

using tests::support::BackupServer;

using pellory::testing::shownWindow;

class VaultServer : public pellory::testing::ServerAccountTest {
 protected:
  ProfileManager* m = ProfileManager::instance();

  // The account's profile, on the server and in the manager, with the hash it has there.
  void use(const std::string& json) {
    useProfile(json);
    m->profileHash = QString::fromStdString(srv.Profile(kUser)->Hash);
  }

  // The IDs of the vaults in the account's stored profile.
  QStringList storedVaults() {
    const auto stored = srv.Profile(kUser);
    const QJsonObject p = QJsonDocument::fromJson(QByteArray::fromStdString(stored->JSON)).object();
    return p.value("Destinations").toObject().keys();
  }
  bool savesDone() {
    return QTest::qWaitFor([&] { return m->saveState == ProfileManager::SaveIdle; }, 60000);
  }
};

TEST_F(VaultServer, ARequestedVaultReachesTheOpenerByItsNewID) {
  use(R"({"Username":"jobsuser1","Destinations":{"OLD":{"Description":"Old","DestinationType":1002}}})");
  srv.SetProviders(R"({"p2":"Zeta","p1":"alpha"})");
  QSignalSpy saved(m, &ProfileManager::savingComplete), saveErrors(m, &ProfileManager::savingError);
  QString added = "unset";
  newStorageVault([&](const QString& id) { added = id; }, nullptr);
  auto* d = shownWindow<RequestDestinationDialog>();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle(), "Add Storage Vault");
  ASSERT_TRUE(QTest::qWaitFor([&] { return testing::widget<QComboBox>(d, "destinationOptions")->isEnabled(); }, 60000));
  ASSERT_EQ(testing::widget<QComboBox>(d, "destinationOptions")->count(), 2);
  EXPECT_EQ(testing::widget<QComboBox>(d, "destinationOptions")->itemText(0), "alpha");
  EXPECT_EQ(testing::widget<QComboBox>(d, "destinationOptions")->itemText(1), "Zeta");
  EXPECT_EQ(testing::widget<QComboBox>(d, "destinationOptions")->itemData(1).toString(), "p2");
  testing::widget<QComboBox>(d, "destinationOptions")->setCurrentIndex(0);
  testing::widget<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok)->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return added != "unset"; }, 60000));

  const auto calls = srv.Calls("api/v1/user/request-bucket");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Field("StorageProvider"), "p1");
  ASSERT_FALSE(added.isEmpty());
  EXPECT_TRUE(storedVaults().contains(added));
  EXPECT_EQ(m->profile().Destinations.value(added).location.DestinationType, kStorageQuarnServer);
  EXPECT_EQ(m->profile().Destinations.value(added).Description, "alpha");
  EXPECT_TRUE(m->profile().Destinations.contains("OLD"));
  ASSERT_TRUE(savesDone());
  // The save after the request succeeds: the server added the vault itself, so nothing
  // stale is stored over its profile and no "Couldn't save changes." follows.
  EXPECT_EQ(saveErrors.count(), 0) << saveErrors.value(0).value(0).toString().toStdString();
  EXPECT_EQ(saved.count(), 1);
  EXPECT_EQ(m->profileHash.toStdString(), srv.Profile(kUser)->Hash);
  EXPECT_FALSE(m->hasHeldChanges());
  // Nothing was held but the server's own change: nothing was sent over its profile.
  EXPECT_TRUE(srv.Calls("api/v1/user/set-profile-hash").empty());
  EXPECT_TRUE(storedVaults().contains(added));
  EXPECT_TRUE(storedVaults().contains("OLD"));
}

TEST_F(VaultServer, FailedStepsShowTheirErrorAndCloseTheDialog) {
  use(R"({"Username":"jobsuser1"})");
  struct Case {
    const char* path;
    std::vector<tests::support::Fault> faults;
    QString message, detail;
  } cases[] = {
      {"api/v1/user/request-bucket-options", {tests::support::Fault::WithStatus(500, "oops")},
       "Couldn't load Storage Vaults from the server.", "500"},
      {"api/v1/user/request-bucket", {BackupServer::Envelope(403, "Not allowed for this account")},
       "Failed to add Storage Vault.", "403: Not allowed for this account"},
      // The request itself reads the profile first; the download after it fails.
      {"api/v1/user/get-profile-and-hash",
       {tests::support::Fault::Delayed(std::chrono::milliseconds(1)), tests::support::Fault::WithStatus(502)},
       "Failed to refresh Storage Vaults.", "502"},
  };
  for (const Case& c : cases) {
    QString message, details;
    pellory::testing::onModalBox([&](QMessageBox* box) {
      message = box->text();
      details = box->detailedText();
    });
    auto* d = new RequestDestinationDialog(m->credentials);
    QPointer<RequestDestinationDialog> alive = d;
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->show();
    const bool listing = std::string(c.path) == "api/v1/user/request-bucket-options";
    auto script = [&] {
      for (const auto& f : c.faults) srv.Script(c.path, f);
    };
    if (listing) script();
    d->on_pushButton_clicked();
    if (!listing) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return testing::widget<QComboBox>(d, "destinationOptions")->isEnabled(); }, 60000));
      script();
      d->onAcceptButtonClicked();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 60000)) << c.path;
    EXPECT_TRUE(message.startsWith(c.message)) << message.toStdString();
    EXPECT_TRUE(details.contains(c.detail)) << details.toStdString();
  }
  // The profile the GUI holds is left as it was.
  EXPECT_TRUE(m->profile().Destinations.isEmpty());
}

TEST_F(VaultServer, CustomLeadsToANewVaultInTheEditor) {
  use(R"({"Username":"jobsuser1"})");
  QString added = "unset";
  newStorageVault([&](const QString& id) { added = id; }, nullptr);
  auto* d = shownWindow<RequestDestinationDialog>();
  ASSERT_NE(d, nullptr);
  QTest::mouseClick(testing::widget<QPushButton>(d, "customButton"), Qt::LeftButton);
  auto* e = shownWindow<DestinationEditorDialog>();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->windowTitle().startsWith("New Storage Vault ("));
  EXPECT_EQ(testing::widget<QComboBox>(e, "comboBox")->currentText(), "Local Path");
  e->reject();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(added, "unset");

  // Hidden when the policy forbids custom vaults.
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Policy.PreventAddCustomStorageVault = true; }, m);
  RequestDestinationDialog hidden(m->credentials);
  hidden.show();
  EXPECT_FALSE(testing::widget<QPushButton>(&hidden, "customButton")->isVisible());
}

// The engine started through a wrapper that records each argument list.
class B2Browser : public VaultServer {
 protected:
  void SetUp() override {
    VaultServer::SetUp();
    ASSERT_FALSE(b2.Start());
    qputenv("QUARN_B2_API_URL", QByteArray::fromStdString(b2.APIURL()));
    QFile::remove(folder.engineFile());
    folder.installScript("printf '%s\\n' \"$@\" >> \"" + folder.file("args.log").toUtf8() + "\"\nexec \"" +
                         (pellory::testing::buildDir() + "/torvik/torvik").toUtf8() + "\" \"$@\"\n");
  }
  void TearDown() override {
    qunsetenv("QUARN_B2_API_URL");
    VaultServer::TearDown();
  }
  QString args() {
    QFile f(folder.file("args.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // The browser once its list is there. A listing that fails instead comes as an error
  // box, which nobody here would answer: it is answered, and fails the test.
  B2BucketBrowserDialog* openBrowser(DestinationLocationFrame& frame) {
    pellory::testing::AnsweredBoxes boxes;
    QTest::mouseClick(testing::widget<QToolButton>(&frame, "b2BrowseBuckets"), Qt::LeftButton);
    QPointer<B2BucketBrowserDialog> b = frame.findChild<B2BucketBrowserDialog*>();
    if (b) (void)QTest::qWaitFor([&] { return boxes.count() > 0 || b.isNull() || b->isReady(); }, 60000);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts.join('\n').toStdString();
    return boxes.count() == 0 ? b.data() : nullptr;
  }
  QStringList buckets(const B2BucketBrowserDialog* b) {
    QStringList out;
    const auto* list = testing::widget<QTreeWidget>(b, "treeWidget");
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(0);
    return out;
  }

  tests::support::B2Double b2;
};

TEST_F(B2Browser, ListsPicksAndCreatesBucketsWithTheKeysOnStandardInput) {
  b2.AddBucket("photos");
  DestinationLocation l;
  l.DestinationType = kStorageB2;
  DestinationLocationFrame frame(kStorageB2, {}, QIcon(), "Backup");
  frame.setLocation(l);
  frame.show();
  QTest::keyClicks(testing::widget<QLineEdit>(&frame, "b2AccountID"), tests::support::B2Double::kAccountID);
  QTest::keyClicks(testing::widget<QLineEdit>(&frame, "b2ApplicationKey"), tests::support::B2Double::kKey);

  B2BucketBrowserDialog* b = openBrowser(frame);
  ASSERT_NE(b, nullptr);
  auto* list = testing::widget<QTreeWidget>(b, "treeWidget");
  EXPECT_EQ(buckets(b), QStringList{"photos"});
  EXPECT_TRUE(testing::widget<QPushButton>(b, "addNew")->isEnabled());

  // A new bucket, then the list again with it.
  pellory::testing::onModal<QInputDialog>([](QInputDialog* in) {
    EXPECT_EQ(in->labelText(), "Enter new bucket name:");
    in->setTextValue("new-bucket-1");
    in->accept();
  });
  QTest::mouseClick(testing::widget<QPushButton>(b, "addNew"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return b->isReady() && list->topLevelItemCount() == 2; }, 60000));
  EXPECT_TRUE(b2.Buckets().contains("new-bucket-1"));
  // A failed creation (a name the provider refuses) says so and lists again.
  QString message;
  pellory::testing::onModal<QInputDialog>([](QInputDialog* in) {
    in->setTextValue("no");
    in->accept();
  });
  pellory::testing::onModalBox([&](QMessageBox* box) { message = box->text(); });
  QTest::mouseClick(testing::widget<QPushButton>(b, "addNew"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty() && b->isReady(); }, 60000));
  EXPECT_TRUE(message.startsWith("Couldn't create bucket.")) << message.toStdString();
  EXPECT_EQ(list->topLevelItemCount(), 2);

  list->setCurrentItem(list->findItems("photos", Qt::MatchExactly)[0]);
  testing::widget<QDialogButtonBox>(b, "buttonBox")->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(testing::widget<QLineEdit>(&frame, "b2BucketName")->text(), "photos");
  const DestinationLocation back = frame.location();
  EXPECT_EQ(back.DestinationType, kStorageB2);
  EXPECT_EQ(back.B2.Bucket, "photos");
  EXPECT_EQ(back.B2.AccountID, tests::support::B2Double::kAccountID);

  // The key pair reached the account (it authorised), never the argument lists.
  EXPECT_GT(b2.Authorizations(), 0);
  const QString all = args();
  EXPECT_TRUE(all.contains("b2-list-buckets\n-ValidateConfig=false\n")) << all.toStdString();
  EXPECT_TRUE(all.contains("b2-create-bucket\n-Path\nnew-bucket-1\n-ValidateConfig=false\n")) << all.toStdString();
  EXPECT_FALSE(all.contains(tests::support::B2Double::kKey));
  EXPECT_FALSE(all.contains(tests::support::B2Double::kAccountID));
}

TEST_F(B2Browser, AFailedListingClosesTheBrowserAndKeepsTheBucket) {
  DestinationLocationFrame frame(kStorageB2, {}, QIcon(), "Backup");
  DestinationLocation l;
  l.DestinationType = kStorageB2;
  l.B2.Bucket = "kept";
  frame.setLocation(l);
  frame.show();
  testing::widget<QLineEdit>(&frame, "b2AccountID")->setText("wrong");
  testing::widget<QLineEdit>(&frame, "b2ApplicationKey")->setText("keys");
  QString message;
  pellory::testing::onModalBox([&](QMessageBox* box) { message = box->text(); });
  QTest::mouseClick(testing::widget<QToolButton>(&frame, "b2BrowseBuckets"), Qt::LeftButton);
  QPointer<B2BucketBrowserDialog> b = frame.findChild<B2BucketBrowserDialog*>();
  ASSERT_TRUE(QTest::qWaitFor([&] { return b.isNull(); }, 60000));
  EXPECT_TRUE(message.startsWith("Couldn't retrieve list of buckets.")) << message.toStdString();
  EXPECT_EQ(testing::widget<QLineEdit>(&frame, "b2BucketName")->text(), "kept");
}

// A vault made in the editor as a user makes it, then a real backup into it and a real
// restore out of it.
class EditorVaultBackup : public VaultServer {
 protected:
  QString makeVault(const std::function<void(DestinationLocationFrame*)>& fill) {
    QString id = "unset";
    newCustomStorageVault([&](const QString& v) { id = v; }, nullptr);
    auto* e = shownWindow<DestinationEditorDialog>();
    if (!e) return QString();
    testing::widget<QLineEdit>(e, "descriptionBox")->setText("Made in the editor");
    fill(testing::widget<DestinationLocationFrame>(e, "DestinationLocationFrame"));
    testing::widget<QDialogButtonBox>(e, "buttonBox")->button(QDialogButtonBox::Save)->click();
    if (!QTest::qWaitFor([&] { return id != "unset"; }, 60000) || !savesDone()) return QString();
    return id;
  }

  // Backs up a folder with one file into the vault and restores it elsewhere.
  void backupAndRestore(const QString& vaultId) {
    QDir().mkpath(folder.file("docs"));
    QFile f(folder.file("docs/letter.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Dear vault,\n");
    f.close();
    SourceConfig item;
    item.Description = "Documents";
    item.Engine = "engine1/file";
    item.EngineProps.insert("INCLUDE-1", folder.file("docs"));
    BackupRuleConfig rule;
    rule.Description = "Rule";
    rule.Source = "I1";
    rule.Destination = vaultId;
    m->addProtectedItem("I1", item, {{"R1", rule}});
    m->save();
    ASSERT_TRUE(savesDone());

    CommandWorker backup;
    pellory::testing::RunLog* run = pellory::testing::watch(backup);
    ASSERT_TRUE(pellory::testing::runAndWait(backup, runBackupCommand(), run));
    ASSERT_EQ(run->completions[0].exitCode, 0) << run->completions[0].stderrBytes.toStdString();
    const auto jobs = srv.Jobs(kUser);
    ASSERT_FALSE(jobs.empty());
    EXPECT_EQ(jobs.back().Detail.DestinationGUID, vaultId.toStdString());
    EXPECT_FALSE(jobs.back().Detail.SnapshotID.empty());

    const SessionCredentials& c = m->credentials;
    CommandInput restore;
    restore.args = QStringList{"cmd", "-Action", "restore", "-Username", c.Username, "-Server", c.Server,
                               "-Destination", vaultId, "-Source", "I1", "-Snapshot", "", "-PasswordOnStdin",
                               "-RestoreAll", "-RestoreType", "0", "-RestoreDestPath", folder.file("restored")};
    restore.stdinBytes = c.Password.toUtf8() + '\n';
    CommandWorker restorer;
    pellory::testing::RunLog* out = pellory::testing::watch(restorer);
    ASSERT_TRUE(pellory::testing::runAndWait(restorer, restore, out));
    ASSERT_EQ(out->completions[0].exitCode, 0) << out->completions[0].stderrBytes.toStdString();
    QString found;
    QDirIterator it(folder.file("restored"), {"letter.txt"}, QDir::Files, QDirIterator::Subdirectories);
    if (it.hasNext()) found = it.next();
    ASSERT_FALSE(found.isEmpty());
    QFile back(found);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), "Dear vault,\n");
  }
};

TEST_F(EditorVaultBackup, ALocalFolderVault) {
  use(R"({"Username":"jobsuser1"})");
  const QString id = makeVault([&](DestinationLocationFrame* f) {
    QTest::keyClicks(testing::widget<QLineEdit>(f, "localcopyPathBox"), folder.file("vault"));
  });
  ASSERT_FALSE(id.isEmpty());
  EXPECT_EQ(m->profile().Destinations.value(id).location.LocalcopyPath, folder.file("vault"));
  backupAndRestore(id);
  EXPECT_TRUE(QDir(folder.file("vault")).exists());
}

TEST_F(EditorVaultBackup, AnSftpVaultWithAKeyAndItsKnownHosts) {
  std::string whyNot;
  auto sshd = tests::support::Sshd::Start(whyNot);
  if (!sshd) GTEST_SKIP() << whyNot;
  use(R"({"Username":"jobsuser1"})");
  const QString remote = folder.file("remote");
  QDir().mkpath(remote);
  const QString id = makeVault([&](DestinationLocationFrame* f) {
    testing::widget<QComboBox>(f, "comboBox")->setCurrentText("SFTP");
    QTest::keyClicks(testing::widget<QLineEdit>(f, "sftpHostnameBox"), QString::fromStdString(sshd->HostPort()));
    QTest::keyClicks(testing::widget<QLineEdit>(f, "sftpUsernameBox"), QString::fromStdString(sshd->User()));
    QTest::keyClicks(testing::widget<QLineEdit>(f, "sftpRemotePathBox"), remote);
    testing::widget<QComboBox>(f, "sftpAuthModeBox")->setCurrentText("Private key");
    testing::widget<QPlainTextEdit>(f, "sftpPublicKeyBox")->setPlainText(QString::fromStdString(sshd->PrivateKey()));
    testing::widget<QComboBox>(f, "sftpKnownHostsBox")->setCurrentText("Custom path to known_hosts file...");
    QTest::keyClicks(testing::widget<QLineEdit>(f, "sftpKnownHostPathBox"), QString::fromStdString(sshd->KnownHosts()));
  });
  ASSERT_FALSE(id.isEmpty());
  const DestinationLocation& l = m->profile().Destinations.value(id).location;
  EXPECT_EQ(l.DestinationType, kStorageSFTP);
  EXPECT_EQ(l.SFTPAuthMode, 2);
  EXPECT_TRUE(l.SFTPCustomAuth_UseKnownHostsFile);
  backupAndRestore(id);
  EXPECT_FALSE(QDir(remote).isEmpty());
  EXPECT_GT(sshd->Logins(), 0);
}

}  // namespace
}  // namespace pellory::vaults
