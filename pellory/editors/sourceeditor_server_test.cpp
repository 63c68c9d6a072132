// A files-and-folders item edited as a user does, saved by the profile manager to the
// test backup server, then backed up by the real torvik to a local-folder vault: the
// snapshot holds exactly what the picker ticked, so frame and job agree on the keys.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "pellory/editors/editortesting.h"
#include "pellory/editors/fileengineframe.h"
#include "pellory/editors/filepickertesting.h"
#include "pellory/editors/sourceeditor.h"
#include "pellory/core/profilemanager.h"
#include "pellory/editors/itemsframetesting.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/server_account.h"
#include "tests/support/profile_vault.h"

namespace pellory {
namespace {

using testing::widget;

// Returns void because ASSERT_TRUE needs that; a failure ends this helper, while the calling test
// runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class SourceEditorServer : public pellory::testing::ServerAccountTest {};

TEST_F(SourceEditorServer, TheTickedFilesAreWhatTheBackupStores) {
  const QString data = folder.file("data");
  writeFile(data + "/A/keep-1.txt", "one");
  writeFile(data + "/A/keep-2.txt", "two");
  writeFile(data + "/A/sub/left-out.txt", "not this");
  writeFile(data + "/B/was-included.txt", "not any more");
  // The item starts with only folder B included, under INCLUDE-1, so the test covers dropping an
  // old entry as well as adding new ones. Rule R1 ties the item to the local-folder vault.
  const QString profile = QStringLiteral(R"({"Username":"jobsuser1",
      "Sources":{"I1":{"Description":"Documents","Engine":"engine1/file","OwnerDevice":"another-device",
                       "CreateTime":1600000000,"EngineProps":{"INCLUDE-1":"%1/B"}}},
      "Destinations":{"V1":{"Description":"Local","DestinationType":1002,"LocalcopyPath":"%2"}},
      "BackupRules":{"R1":{"Description":"Rule","Source":"I1","Destination":"V1"}}})")
                              .arg(data, folder.file("vault"));
  useProfile(profile.toStdString());
  ProfileManager* m = ProfileManager::instance();

  // The editor works on copies, so the manager's profile still holds the old item and rules when
  // editProtectedItem needs them below.
  SourceEditorDialog editor("I1", m->profile().Sources.value("I1"));
  editor.setRules(m->profile().BackupRules);
  editor.createEngineFrame();
  editor.show();
  editor.showPage(1);
  auto* frame = pellory::testing::itemsFrame<FileEngineFrame>(&editor);
  ASSERT_TRUE(frame);
  // The click returns with the picker still open, which lets the next lines find and drive it.
  QTest::mouseClick(widget<QToolButton>(frame, "itemAddButton"), Qt::LeftButton);
  auto* picker = pellory::testing::openedDialog<TreeFileFolderPicker>(frame);
  ASSERT_TRUE(picker);
  picker->showRoot(data);
  pellory::testing::pickerTick(picker, data + "/A", Qt::Checked);
  pellory::testing::pickerTick(picker, data + "/A/sub", Qt::Unchecked);
  pellory::testing::pickerTick(picker, data + "/B", Qt::Unchecked);
  // Only "one" and "two" count, 3 + 3 bytes. With A/sub still ticked it would be 14, with B still
  // ticked 18.
  ASSERT_TRUE(QTest::qWaitFor([&] { return widget<QLabel>(picker, "sizeCalc")->text() == "6 B"; }))
      << widget<QLabel>(picker, "sizeCalc")->text().toStdString();
  // The picker is accepted first so that its ticks are in the frame before the editor closes.
  widget<QDialogButtonBox>(picker, "buttonBox")->button(QDialogButtonBox::Ok)->click();
  widget<QDialogButtonBox>(&editor, "buttonBox")->button(QDialogButtonBox::Ok)->click();
  ASSERT_EQ(editor.result(), QDialog::Accepted);

  // Must come before source() is read: this call is what copies the frame's settings into the
  // item's EngineProps.
  editor.commitEngineProps();
  m->editProtectedItem("I1", m->profile().Sources.value("I1"), editor.source(), m->profile().BackupRules, editor.rules());
  // Both spies are in place before save() so that neither signal can be missed. Waiting for either
  // one lets a failed save end the wait at once, with its message, instead of after the full
  // minute.
  QSignalSpy saved(m, &ProfileManager::savingComplete), failed(m, &ProfileManager::savingError);
  m->save();
  ASSERT_TRUE(QTest::qWaitFor([&] { return saved.count() + failed.count() > 0; }, 60000));
  ASSERT_EQ(saved.count(), 1) << failed.value(0).value(0).toString().toStdString();

  // Read from the server's stored account rather than from the manager, so it shows what was
  // really saved.
  const QJsonObject stored = QJsonDocument::fromJson(QByteArray::fromStdString(srv.Profile(kUser)->JSON)).object();
  const QJsonObject item = stored["Sources"]["I1"].toObject();
  EXPECT_EQ(item["OwnerDevice"].toString(), "another-device") << "another device's item keeps its owner";
  EXPECT_EQ(item["CreateTime"].toDouble(), 1600000000);
  // Compares the whole object: a leftover INCLUDE-1 for folder B, or any extra key, fails here.
  // The new entries are numbered from 0.
  EXPECT_EQ(item["EngineProps"].toObject(),
            (QJsonObject{{"INCLUDE-0", data + "/A"}, {"EXCLUDE-0", data + "/A/sub"}}));

  CommandWorker backup;
  auto* run = pellory::testing::watch(backup);
  ASSERT_TRUE(pellory::testing::runAndWait(backup, runBackupCommand(), run));
  ASSERT_EQ(run->completions.value(0).exitCode, 0) << (run->completions.value(0).stdoutBytes + run->completions.value(0).stderrBytes).toStdString();
  const auto jobs = srv.Jobs(kUser);
  ASSERT_EQ(jobs.size(), 1u);
  // Stays empty if the job reports no SnapshotID, which the ASSERT below catches before a restore
  // is tried.
  std::string snapshot;
  for (const auto& [k, v] : jobs[0].Completion) {
    if (k == "SnapshotID") snapshot = v;
  }
  ASSERT_FALSE(snapshot.empty());
  const auto env = tests::support::ProfileVaultEnv(srv, kUser, kPassword, "V1", folder.file("vault").toStdString());
  const auto files = tests::support::RestoreFilesByName(env, snapshot, folder.file("restored").toStdString());
  // Keyed by bare file name, which works because all four source files are named differently.
  // Equality also rules out extras, so left-out.txt or was-included.txt in the snapshot would fail
  // the test.
  EXPECT_EQ(files, (std::map<std::string, std::string>{{"keep-1.txt", "one"}, {"keep-2.txt", "two"}}));
}

}  // namespace
}  // namespace pellory
