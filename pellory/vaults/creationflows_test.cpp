// The flows that make a new vault or item, as the windows that offer "add" open them:
// each hands what the user made to the profile manager (which records and saves it) and
// then tells its caller the new record's ID.
#include "pellory/vaults/creationflows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "machineid/machineid.h"
#include "pellory/editors/firstcreationwizard.h"
#include "pellory/core/displaytexts.h"
#include "pellory/editors/sourceeditor.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/gui_test.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/profile_state.h"
#include "pellory/vaults/destinationeditor.h"
#include "pellory/vaults/requestdestination.h"
#include "tests/support/fake_torvik.h"

namespace pellory::vaults {
namespace {

// The process's manager (the flows hand their results to it) with the fake torvik as
// its engine.
class CreationFlows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tests::support::InstallFakeTorvik(folder.path().toStdString()));
    m->adopt(UserProfileConfig{}, QString());
  }
  void TearDown() override {
    qunsetenv("FAKE_TORVIK_RECORD");
    qunsetenv("FAKE_TORVIK_SCRIPT");
    m->credentials = SessionCredentials{};
    m->adopt(UserProfileConfig{}, QString());
  }
  void script(const QString& text) {
    QFile f(folder.file("script"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    f.close();
    for (const auto& [k, v] :
         tests::support::FakeTorvikEnv(folder.file("record.jsonl").toStdString(), folder.file("script").toStdString())) {
      qputenv(k.c_str(), QByteArray::fromStdString(v));
    }
  }
  void signIn(const QString& user) {
    m->credentials = SessionCredentials{user, "pw", "https://backup.example/", false, "en_US"};
    testing::changeServerProfile([&](UserProfileConfig& p) { p.Username = user; }, m);
  }
  template <typename Dialog>
  static Dialog* openDialog() {
    return pellory::testing::shownWindow<Dialog>();
  }

  pellory::testing::InstallFolder folder;
  ProfileManager* m = ProfileManager::instance();
};

// A policy that sets no default retention (mode 0, as a profile without one reads): the
// engine keeps everything in such a vault, so the new vault's editor says so, not "???",
// and the vault is stored keeping everything.
TEST_F(CreationFlows, ANewVaultUnderAPolicyWithoutRetentionKeepsEverything) {
  script("out {}\nwhen set-profile\nout ProfileHash next\n");
  signIn("alice");
  ASSERT_EQ(m->profile().Policy.DefaultStorageVaultRetention.Mode, 0);
  QString vaultId = "unset";
  newCustomStorageVault([&](const QString& id) { vaultId = id; }, nullptr);
  auto* editor = openDialog<DestinationEditorDialog>();
  ASSERT_TRUE(editor);
  EXPECT_EQ(testing::widget<QLabel>(editor, "retentionText")->text(), "Keep all backups forever");
  editor->accept();
  ASSERT_TRUE(QTest::qWaitFor([&] { return vaultId != "unset"; }));
  const DestinationConfig vault = m->profile().Destinations.value(vaultId);
  EXPECT_EQ(vault.DefaultRetention.Mode, 801);
  EXPECT_TRUE(vault.DefaultRetention.Ranges.isEmpty());
  EXPECT_EQ(retentionPolicyText(vault.DefaultRetention), "Keep all backups forever");
}

TEST_F(CreationFlows, EachHandsItsResultToTheManagerAndTheCaller) {
  // The request dialog lists the providers as soon as it opens: none are offered.
  script("out {}\nwhen set-profile\nout ProfileHash next\n");
  signIn("alice");
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Policy.DefaultStorageVaultRetention.Mode = 802; }, m);
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Policy.DefaultStorageVaultRetention.Ranges = {RetentionRange()}; }, m);
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Destinations.insert("EXISTING", DestinationConfig()); }, m);
  QSignalSpy called(m, &ProfileManager::savingCalled);

  // A custom vault: a local path vault with the policy's retention and a new upper-case ID.
  QString vaultId = "unset";
  newCustomStorageVault([&](const QString& id) { vaultId = id; }, nullptr);
  auto* editor = openDialog<DestinationEditorDialog>();
  ASSERT_TRUE(editor);
  EXPECT_TRUE(testing::widget<QPushButton>(editor, "saveButton")->isEnabled());
  editor->accept();
  ASSERT_TRUE(QTest::qWaitFor([&] { return vaultId != "unset"; }));
  EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$").match(vaultId).hasMatch()) << vaultId.toStdString();
  const DestinationConfig vault = m->profile().Destinations.value(vaultId);
  EXPECT_EQ(vault.location.DestinationType, 1002);
  EXPECT_TRUE(vault.DefaultRetention == m->profile().Policy.DefaultStorageVaultRetention);
  EXPECT_TRUE(vault.Description.startsWith("New Storage Vault ("));
  EXPECT_EQ(called.count(), 1);

  // Requested from a provider: the first new ID by character code of the profile that
  // the server gives after the request.
  UserProfileConfig served = m->profile();
  served.Destinations.insert("b-new", DestinationConfig());
  served.Destinations.insert("B-new", DestinationConfig());
  script("out {}\nwhen set-profile\nout ProfileHash next\nwhen get-profile hash\nout {}\nwhen get-profile\nout " +
         QString::fromUtf8(QJsonDocument(toJson(served)).toJson(QJsonDocument::Compact)) + "\n");
  QString requested = "unset";
  newStorageVault([&](const QString& id) { requested = id; }, nullptr);
  auto* request = openDialog<RequestDestinationDialog>();
  ASSERT_TRUE(request);
  testing::widget<QDialogButtonBox>(request, "buttonBox")->button(QDialogButtonBox::Ok)->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return requested != "unset"; }, testing::kWaitMs));
  EXPECT_EQ(requested, "B-new");
  EXPECT_TRUE(m->profile().Destinations.contains("b-new"));
  EXPECT_EQ(called.count(), 2);

  // Cancelled: nothing stored, an empty ID.
  requested = "unset";
  newStorageVault([&](const QString& id) { requested = id; }, nullptr);
  request = openDialog<RequestDestinationDialog>();
  ASSERT_TRUE(request);
  request->reject();
  ASSERT_TRUE(QTest::qWaitFor([&] { return requested != "unset"; }));
  EXPECT_EQ(requested, "");
  EXPECT_EQ(called.count(), 2);

  // A new Protected Item, owned by this computer, with its rules.
  QString itemId = "unset";
  bool runNow = false;
  newProtectedItem(
      [&](const QString& id, bool run) {
        itemId = id;
        runNow = run;
      },
      nullptr);
  auto* wizard = openDialog<SourceEditorFirstCreationWizard>();
  ASSERT_TRUE(wizard);
  BackupRuleConfig rule;
  rule.Source = wizard->newItemId();
  ASSERT_FALSE(m->profile().Destinations.isEmpty());
  rule.Destination = m->profile().Destinations.firstKey();
  wizard->itemEditor()->setRules({{"RULE", rule}});
  wizard->accept();
  ASSERT_TRUE(QTest::qWaitFor([&] { return itemId != "unset"; }));
  EXPECT_TRUE(runNow);
  EXPECT_EQ(m->profile().Sources.value(itemId).OwnerDevice.toStdString(), machineid::GetMachineID().value());
  EXPECT_TRUE(m->profile().Sources.value(itemId).Description.startsWith("New Protected Item ("));
  EXPECT_EQ(m->profile().BackupRules.value("RULE").Source, itemId);
  EXPECT_EQ(called.count(), 3);

  itemId = "unset";
  newProtectedItem([&](const QString& id, bool run) { itemId = id, runNow = run; }, nullptr);
  wizard = openDialog<SourceEditorFirstCreationWizard>();
  ASSERT_TRUE(wizard);
  wizard->reject();
  ASSERT_TRUE(QTest::qWaitFor([&] { return itemId != "unset"; }));
  EXPECT_EQ(itemId, "");
  EXPECT_FALSE(runNow);

  // A policy that forbids both opens nothing.
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Policy.PreventRequestStorageVault = p.Policy.PreventAddCustomStorageVault = true; }, m);
  newStorageVault([&](const QString&) { ADD_FAILURE() << "nothing to report"; }, nullptr);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->saveState == ProfileManager::SaveIdle; }, 30000));
}

}  // namespace
}  // namespace pellory::vaults
