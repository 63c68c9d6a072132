// The Storage Vault editor on a copy of a vault: what it shows of the vault, what Save
// writes back, the retention editor it opens, and what the account policy forbids.
#include "pellory/core/format.h"
#include "pellory/vaults/destinationeditor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "pellory/editors/commandeditor.h"
#include "pellory/editors/editortesting.h"
#include "pellory/editors/retentioneditor.h"
#include "pellory/core/displaytexts.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/by_name.h"
#include "pellory/vaults/destinationlocation.h"
#include "pellory/testing/profile_state.h"

namespace pellory::vaults {
namespace {

using pellory::testing::openedDialog;

// The profile manager is one object for the whole process, so the profile is saved before each
// test and put back after it; otherwise a policy set in one test would reach the next.
class VaultEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { saved = ProfileManager::instance()->profile(); }
  void TearDown() override { testing::serverProfile(saved); }
  // The policy as the server hands it out.
  static void setPolicy(const std::function<void(UserPolicy&)>& change) {
    testing::changeServerProfile([&](UserProfileConfig& p) { change(p.Policy); });
  }

  // An SFTP vault with values chosen for the checks: an FTP server that doesn't belong to its
  // type, limits the editor has no control for, and fixed old times that show which of them a save
  // changes. It has neither a key nor an initialization time; tests that need them add them.
  static DestinationConfig vault() {
    DestinationConfig d;
    d.Description = "Office NAS";
    d.CreateTime = 1600000000;
    d.ModifyTime = 1600000001;
    d.PreExec = QStringList{"net use"};
    d.PostExec = QStringList{"echo done"};
    d.location.DestinationType = kStorageSFTP;
    d.location.SFTPServer = "nas:22";
    d.location.SFTPUsername = "backup";
    d.location.SFTPAuthMode = 1;
    d.location.SFTPPassword = "pw";
    d.location.FTPServer = "left over";
    d.StorageLimitEnabled = true;
    d.StorageLimitBytes = 1 << 30;
    d.EncryptionKeyEncryptionMethod = 3;
    d.DefaultRetention.Mode = 801;
    return d;
  }

  UserProfileConfig saved;
};

// Goes once round the whole path: load a vault, compare the widgets, edit them, save, and compare
// the copy, including the fields that must not change.
TEST_F(VaultEditorTest, ShowsTheVaultAndSavesTheEditsBack) {
  // Fixes the time zone, so that the formatted initialization time doesn't depend on the machine.
  pellory::testing::LocalZone zone("UTC");
  DestinationConfig d = vault();
  d.RepoInitTimestamp = 1700000000;
  d.EncryptedEncryptionKey = "k";
  DestinationEditorDialog e(d);
  e.loadFromConfig();
  EXPECT_EQ(testing::widget<QTabWidget>(&e, "tabWidget")->currentIndex(), 0);
  EXPECT_EQ(testing::widget<QLineEdit>(&e, "descriptionBox")->text(), "Office NAS");
  EXPECT_EQ(e.windowTitle(), "Office NAS | Storage Vault");
  EXPECT_EQ(testing::widget<QComboBox>(&e, "comboBox")->currentText(), "SFTP");
  EXPECT_EQ(testing::widget<QLineEdit>(&e, "sftpPasswordBox")->text(), "pw");
  EXPECT_EQ(testing::widget<CommandEditor>(&e, "commandEditor")->preCommands(), QStringList{"net use"});
  EXPECT_EQ(testing::widget<QLabel>(&e, "encryptionInitialisedLabel")->text(), formatUnixTime(1700000000));
  // The stored key is the single character "k", so a length of 36 shows that the mask and not the
  // key is displayed.
  EXPECT_EQ(testing::widget<QLineEdit>(&e, "encryptionKey")->text().size(), 36);
  EXPECT_EQ(testing::widget<QLineEdit>(&e, "encryptionKey")->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(testing::widget<QLineEdit>(&e, "encryptionKey")->isEnabled());
  EXPECT_EQ(testing::widget<QLabel>(&e, "retentionText")->text(), retentionPolicyText(d.DefaultRetention));

  // Emptying the box must drop the separator from the title too, not leave " | Storage Vault".
  testing::widget<QLineEdit>(&e, "descriptionBox")->clear();
  EXPECT_EQ(e.windowTitle(), "Storage Vault");
  QTest::keyClicks(testing::widget<QLineEdit>(&e, "descriptionBox"), "Cellar");
  EXPECT_EQ(e.windowTitle(), "Cellar | Storage Vault");
  // Switched to a local folder: nothing of the SFTP settings stays.
  testing::widget<QComboBox>(&e, "comboBox")->setCurrentText("Local Path");
  QTest::keyClicks(testing::widget<QLineEdit>(&e, "localcopyPathBox"), "/srv/vault");
  testing::widget<CommandEditor>(&e, "commandEditor")->setCommands({}, {"echo after"});
  // Taken just before saving, as a lower bound for the new modification time. The comparison
  // allows equality because both are whole seconds.
  const qint64 before = QDateTime::currentSecsSinceEpoch();
  e.saveToConfig();
  const DestinationConfig& out = e.editedVault();
  EXPECT_EQ(out.Description, "Cellar");
  EXPECT_EQ(out.location.DestinationType, kStorageLocal);
  EXPECT_EQ(out.location.LocalcopyPath, "/srv/vault");
  EXPECT_EQ(out.location.SFTPServer, "");
  // The leftover FTP value was in the vault from the start, so this shows that saving rebuilds the
  // location rather than patching the old one.
  EXPECT_EQ(out.location.FTPServer, "");
  EXPECT_EQ(out.PreExec, QStringList{});
  EXPECT_EQ(out.PostExec, QStringList{"echo after"});
  // The creation time was already set, so saving leaves it as it was.
  EXPECT_EQ(out.CreateTime, 1600000000);
  EXPECT_GE(out.ModifyTime, before);
  // What the editor has no control for passes through.
  EXPECT_TRUE(out.StorageLimitEnabled);
  EXPECT_EQ(out.StorageLimitBytes, 1 << 30);
  EXPECT_EQ(out.EncryptionKeyEncryptionMethod, 3);
  EXPECT_EQ(out.EncryptedEncryptionKey, "k");
  EXPECT_EQ(out.RepoInitTimestamp, 1700000000);
}

// Covers the other branch of each choice in loading and saving: no name, no initialization time,
// no key and no creation time.
TEST_F(VaultEditorTest, ANewVaultShowsNoKeyAndGetsItsCreationTime) {
  DestinationConfig d = vault();
  d.CreateTime = 0;
  d.Description.clear();
  DestinationEditorDialog e(d);
  e.applyEditPolicy(true);
  e.loadFromConfig();
  EXPECT_EQ(e.windowTitle(), "Storage Vault");
  EXPECT_EQ(testing::widget<QLabel>(&e, "encryptionInitialisedLabel")->text(), "No");
  EXPECT_EQ(testing::widget<QLineEdit>(&e, "encryptionKey")->text(), "Automatic");
  EXPECT_EQ(testing::widget<QLineEdit>(&e, "encryptionKey")->echoMode(), QLineEdit::Normal);
  e.saveToConfig();
  EXPECT_GT(e.editedVault().CreateTime, 0);
  // Equality holds because saving reads the clock once for both fields.
  EXPECT_EQ(e.editedVault().CreateTime, e.editedVault().ModifyTime);
}

// The description is typed but not saved before the retention editor opens, which shows whether
// the reload after it keeps or loses pending edits.
TEST_F(VaultEditorTest, ARetentionChangeLivesInTheCopyWithTheOtherEdits) {
  DestinationEditorDialog e(vault());
  e.show();
  e.loadFromConfig();
  testing::widget<QLineEdit>(&e, "descriptionBox")->setText("Typed before");
  // Cancelled: nothing changes.
  QTest::mouseClick(testing::widget<QPushButton>(&e, "retentionButton"), Qt::LeftButton);
  auto* r = openedDialog<RetentionPolicyEditor>(&e);
  ASSERT_NE(r, nullptr);
  r->reject();
  EXPECT_EQ(e.editedVault().DefaultRetention.Mode, 801);
  // The copy still has the old name although the box says "Typed before": a cancelled retention
  // editor must not trigger a save.
  EXPECT_EQ(e.editedVault().Description, "Office NAS");

  QTest::mouseClick(testing::widget<QPushButton>(&e, "retentionButton"), Qt::LeftButton);
  r = openedDialog<RetentionPolicyEditor>(&e);
  ASSERT_NE(r, nullptr);
  RetentionPolicy keepRanges;
  keepRanges.Mode = 802;
  keepRanges.Ranges = {RetentionRange()};
  // Stands in for the user's choices: the policy is put into the open editor, and accepting it
  // hands that policy back.
  r->setPolicy(keepRanges);
  r->accept();
  EXPECT_EQ(e.editedVault().DefaultRetention.Mode, 802);
  EXPECT_EQ(testing::widget<QLineEdit>(&e, "descriptionBox")->text(), "Typed before");
  // After acceptance the typed name is in the copy as well, since the handler saves the widgets
  // before it reloads them.
  EXPECT_EQ(e.editedVault().Description, "Typed before");
  EXPECT_EQ(testing::widget<QLabel>(&e, "retentionText")->text(), retentionPolicyText(e.editedVault().DefaultRetention));
  // The location has been through a save and a reload, and must come out unchanged.
  EXPECT_EQ(testing::widget<QLineEdit>(&e, "sftpHostnameBox")->text(), "nas:22");
}

TEST_F(VaultEditorTest, ThePolicyDisablesWhatItForbids) {
  // Each row gives the kind of vault, three policy flags and the expected state of Save. The first
  // and last rows set the flag meant for the other kind of vault, so Save must stay enabled; the
  // middle two set the matching one.
  struct Case {
    bool isNew, preventAdd, preventEdit, enforceRetention, saveEnabled;
  } cases[] = {
      {false, true, false, false, true},
      {false, false, true, false, false},
      {true, true, false, true, false},
      {true, false, true, false, true},
  };
  for (const Case& c : cases) {
    setPolicy([&](UserPolicy& policy) {
      policy.PreventAddCustomStorageVault = c.preventAdd;
      policy.PreventEditStorageVault = c.preventEdit;
      policy.EnforceStorageVaultRetention = c.enforceRetention;
    });
    // Built anew for each row, because the constructor reads the policy, and the retention button
    // is set only there.
    DestinationEditorDialog e(vault());
    e.applyEditPolicy(c.isNew);
    QPushButton* save = testing::widget<QDialogButtonBox>(&e, "buttonBox")->button(QDialogButtonBox::Save);
    EXPECT_EQ(save->isEnabled(), c.saveEnabled) << c.isNew << c.preventAdd << c.preventEdit;
    EXPECT_EQ(save->toolTip(), c.saveEnabled ? "" : "Unauthorized to make changes.");
    // Depends on the enforcement flag alone: the last row has Save enabled and the retention
    // button disabled.
    EXPECT_EQ(testing::widget<QPushButton>(&e, "retentionButton")->isEnabled(), !c.enforceRetention);
  }
  // The Storage tab offers only the allowed types, and the vault's own.
  setPolicy([](UserPolicy& policy) {
    policy.StorageVaultProviders.ShouldRestrictProviderList = true;
    // SFTP, the type of the test vault, is left out on purpose.
    policy.StorageVaultProviders.AllowedProvidersWhenRestricted = {1008, 1002};
  });
  DestinationEditorDialog e(vault());
  e.loadFromConfig();
  QStringList offered;
  const auto* types = testing::widget<QComboBox>(&e, "comboBox");
  for (int i = 0; i < types->count(); ++i) offered << types->itemText(i);
  // Three entries from two allowed types: the vault's own SFTP is added. The order is the frame's,
  // not the policy's, which names 1008 before the local type 1002.
  EXPECT_EQ(offered, (QStringList{"Local Path", "SFTP", "Backblaze B2 Cloud Storage"}));
}

}  // namespace
}  // namespace pellory::vaults
