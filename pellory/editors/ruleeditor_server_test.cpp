// A backup rule edited end to end: the real torvik fetches the profile from the test
// backup server, the rule editor changes one of its rules as a user does, the profile
// manager saves, and the server's stored profile holds the change.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "pellory/editors/advancedoptions.h"
#include "pellory/editors/backupruleeditor.h"
#include "pellory/editors/editortesting.h"
#include "pellory/editors/scheduleeditor.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/gui_test.h"
#include "pellory/testing/profile_state.h"
#include "pellory/widgets.h"
#include "tests/support/backup_server.h"

namespace pellory {
namespace {

using testing::widget;

constexpr char kUser[] = "ruleuser1";
constexpr char kPassword[] = "rule-pass-123";

// R1 begins on V1 with one schedule; the test moves it to V2 and adds a second. The two Extra
// entries are looked up again in the stored profile at the end, so loading, editing and saving
// must all carry them through.
const char* const kFixture = R"({
  "Username": "ruleuser1", "AccountName": "Rule user", "LocalTimezone": "UTC",
  "Destinations": {"V1": {"Description": "Alpha", "DestinationType": 1002, "LocalcopyPath": "/srv/a"},
                   "V2": {"Description": "Beta", "DestinationType": 1002, "LocalcopyPath": "/srv/b"}},
  "Sources": {"P1": {"Engine": "engine1/file", "Description": "Documents", "OwnerDevice": "dev1"}},
  "BackupRules": {"R1": {"Description": "Old name", "Source": "P1", "Destination": "V1", "CreateTime": 1700000000,
                         "Schedules": [{"FrequencyType": 8011, "SecondsPast": 7200, "Extra": "in a schedule"}],
                         "Extra": "in the rule"}}
})";

TEST(RuleEditorServer, AnEditedRuleIsWhatTheServerStores) {
  pellory::testing::InstallFolder folder;
  folder.installRealEngine();
  qputenv("QUARN_REGISTRY_FILE", folder.file("registry.json").toUtf8());
  qputenv("QUARN_PIPE_DIR", folder.path().toUtf8());
  tests::support::BackupServer srv;
  srv.AddAccount(kUser, kPassword, kFixture);
  ASSERT_FALSE(srv.Start());

  ProfileManager* m = ProfileManager::instance();
  // The process's manager is left as the other tests know it, also when this one fails.
  struct Restore {
    // Members are initialized in declaration order and the ones below read through m, so m has to
    // stay first.
    ProfileManager* m;
    UserProfileConfig profile = m->profile();
    SessionCredentials credentials = m->credentials;
    QString hash = m->profileHash;
    // A failed ASSERT below returns from the test, and this destructor runs on that path too. As
    // restore is declared after srv and folder, it is destroyed while both still exist.
    ~Restore() {
      testing::serverProfile(profile, m);
      m->credentials = credentials;
      m->profileHash = hash;
      qunsetenv("QUARN_REGISTRY_FILE");
      qunsetenv("QUARN_PIPE_DIR");
    }
  } restore{m};
  m->credentials = SessionCredentials{kUser, kPassword, QString::fromStdString(srv.URL()), false, "en_US"};
  m->profileHash.clear();
  // The spies are connected before refresh and save are called, so a signal sent during the call
  // is counted too. Success and error have a spy each, because both waits below end on either one.
  QSignalSpy refreshed(m, &ProfileManager::refreshComplete), refreshErrors(m, &ProfileManager::refreshError),
      saved(m, &ProfileManager::savingComplete), saveErrors(m, &ProfileManager::savingError);
  m->refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed.count() + refreshErrors.count() > 0; }, 60000));
  // QList::value gives a default value for an index out of range, so the message is simply empty
  // when no error signal came.
  ASSERT_EQ(refreshed.count(), 1) << refreshErrors.value(0).value(0).toString().toStdString();

  BackupRuleEditorDialog d;
  d.setRule(m->profile().BackupRules.value("R1"));
  d.show();
  EXPECT_EQ(widget<ElidedLabel>(&d, "sourceName")->text(), "Documents");
  // The first key typed replaces selected text; without this the keys would be added to the old
  // name.
  widget<QLineEdit>(&d, "descriptionText")->selectAll();
  QTest::keyClicks(widget<QLineEdit>(&d, "descriptionText"), "Weekly to Beta");
  widget<QComboBox>(&d, "destinationBox")->setCurrentIndex(widget<QComboBox>(&d, "destinationBox")->findData("V2"));
  // This click has to return with the schedule dialog still open, because the next lines operate
  // that dialog from the same thread.
  QTest::mouseClick(widget<QToolButton>(&d, "addSchedule"), Qt::LeftButton);
  auto* s = pellory::testing::openedDialog<ScheduleEditorDialog>(&d);
  ASSERT_NE(s, nullptr);
  // Index 2 is Weekly in the schedule editor's kFrequencyOfIndex. The minute box is left at 0.
  widget<QComboBox>(s, "frequencyOpt")->setCurrentIndex(2);
  widget<QCheckBox>(s, "dowMon")->click();
  widget<QSpinBox>(s, "weekly_Hour")->setValue(9);
  QTest::mouseClick(s->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
  widget<QCheckBox>(widget<BackupJobAdvancedOptionsWidget>(&d, "advancedOptions"), "skipAlreadyRunning")->click();
  // -1 is neither Accepted nor Rejected, so a dialog that Save leaves open fails the check as
  // well.
  int result = -1;
  QObject::connect(&d, &QDialog::finished, [&result](int r) { result = r; });
  QTest::mouseClick(widget<QDialogButtonBox>(&d, "buttonBox")->button(QDialogButtonBox::Save), Qt::LeftButton);
  ASSERT_EQ(result, QDialog::Accepted);
  // saveToRule comes before rule() is read, and setBackupRule before save, so that the edits reach
  // the profile that goes to the server.
  d.saveToRule();
  m->setBackupRule("R1", m->profile().BackupRules.value("R1"), d.rule());
  m->save();
  ASSERT_TRUE(QTest::qWaitFor([&] { return saved.count() + saveErrors.count() > 0; }, 60000));
  ASSERT_EQ(saved.count(), 1) << saveErrors.value(0).value(0).toString().toStdString();

  const QJsonObject stored = QJsonDocument::fromJson(QByteArray::fromStdString(srv.Profile(kUser)->JSON)).object();
  const QJsonObject r1 = stored["BackupRules"]["R1"].toObject();
  EXPECT_EQ(r1["Description"].toString(), "Weekly to Beta");
  EXPECT_EQ(r1["Destination"].toString(), "V2");
  EXPECT_EQ(r1["Source"].toString(), "P1");
  EXPECT_TRUE(r1["SkipAlreadyRunning"].toBool());
  EXPECT_EQ(r1["CreateTime"].toDouble(), 1700000000);
  // The fixture has no ModifyTime and a missing key reads as 0, so this passes only if a time was
  // written on the way.
  EXPECT_GT(r1["ModifyTime"].toDouble(), 1700000000);
  EXPECT_EQ(r1["Extra"].toString(), "in the rule");
  const QJsonArray schedules = r1["Schedules"].toArray();
  ASSERT_EQ(schedules.size(), 2);
  EXPECT_EQ(schedules[0]["FrequencyType"].toDouble(), 8011);
  EXPECT_EQ(schedules[0]["Extra"].toString(), "in a schedule") << "an added schedule leaves the others as stored";
  EXPECT_EQ(schedules[1]["FrequencyType"].toDouble(), 8013);
  // Monday is day 1 counted from Sunday, so 09:00 is stored as 86400 + 32400 = 118800 seconds into
  // the week.
  EXPECT_EQ(schedules[1]["SecondsPast"].toDouble(), 86400 + 9 * 3600);
}

}  // namespace
}  // namespace pellory
