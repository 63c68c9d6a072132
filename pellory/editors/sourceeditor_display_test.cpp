// Pictures of the Protected Item editor's pages, the file and folder picker with its
// size line, the share credentials dialog and the box of an item that cannot be
// loaded, on a real display, saved for review under build/screenshots.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QTreeView>
#include <QTreeWidget>

#include "pellory/editors/backupruleeditor.h"
#include "pellory/editors/fileengineframe.h"
#include "pellory/editors/filepickertesting.h"
#include "pellory/editors/smbcredentials.h"
#include "pellory/editors/sourceeditor.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/gui_test.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/profile_state.h"

namespace pellory {
namespace {

using testing::widget;

// The profile manager is one instance shared by the whole process, so every test here gets the
// same two named vaults and has to leave the profile as it found it. V1 and V2 are the IDs that
// the first test's rules and retention override point to.
class DisplaySourceEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied before the change below; taken afterwards, TearDown would put the test vaults back
    // instead of removing them.
    saved = ProfileManager::instance()->profile();
    testing::changeServerProfile([](UserProfileConfig& p) {
      p.Destinations["V1"].Description = "Office NAS";
      p.Destinations["V1"].location.DestinationType = kStorageLocal;
      p.Destinations["V2"].Description = "Cloud vault";
    });
  }
  // Runs after a failed ASSERT too, so a broken test does not pass its vaults on to the next one.
  void TearDown() override { testing::serverProfile(saved); }
  UserProfileConfig saved;
};

TEST_F(DisplaySourceEditor, FivePagesOfAFilesAndFoldersItem) {
  SourceConfig item;
  item.Engine = "engine1/file";
  item.Description = "Documents and photos";
  item.PreExec = QStringList{"net use X: \\\\server\\share"};
  item.PostExec = QStringList{"echo done >> C:\\backup.log"};
  // The share's JSON is a raw string, so its backslashes are JSON escapes: it decodes to
  // \\nas\photos, the share that holds the INCLUDE-1 folder \\nas\photos\2024. The other entries
  // are ordinary literals, where C++ already halves the backslashes.
  item.EngineProps = {
      {"INCLUDE-0", "C:/Users/Ann/Documents"},
      {"INCLUDE-1", "\\\\nas\\photos\\2024"},
      {"EXCLUDE-0", "C:/Users/Ann/Documents/Cache"},
      {"REXCLUDE-1700000000000", "\\.tmp$"},
      {"SMBAUTH-1700000000001", R"({"SharePath":"\\\\nas\\photos","Username":"ann","Password":"x","PasswordFormat":2002})"},
      {"USE_WIN_VSS", "1"}};
  item.OverrideDestinationRetention["V2"].Mode = 801;
  SourceEditorDialog d("I1", item);
  QMap<QString, BackupRuleConfig> rules;
  // One object serves for both rules: insert stores a copy, so the later changes leave R1 alone,
  // and R2 keeps Source "I1". The Schedule page lists a rule only if its Source is the ID given to
  // the dialog.
  BackupRuleConfig rule;
  rule.Description = "Weekday evenings";
  rule.Source = "I1";
  rule.Destination = "V1";
  rules.insert("R1", rule);
  rule.Description = "Monthly to the cloud";
  rule.Destination = "V2";
  rules.insert("R2", rule);
  d.setRules(rules);
  d.createEngineFrame();
  // In page strip order, since the loop uses one index for both the page and the picture's name.
  const char* names[] = {"source-editor-general", "source-editor-items", "source-editor-commands",
                         "source-editor-schedule", "source-editor-retention"};
  for (int i = 0; i < 5; ++i) {
    d.showPage(i);
    pellory::testing::showAndSaveScreenshot(&d, names[i]);
  }
}

// The Exchange and Hyper-V items with their own icons in the type box and on the
// "Items" tab, in English and German.
TEST_F(DisplaySourceEditor, ExchangeAndHyperVItemsWithTheirIcons) {
  // The dialogs are built anew inside the callback because texts fetched at construction do not
  // follow a later change of language by themselves.
  pellory::testing::inEnglishAndGerman([&](const QString& language) {
  for (const char* engine : {"engine1/exchangeedb", "engine1/hyperv"}) {
    SourceConfig item;
    item.Engine = engine;
    item.Description = QStringLiteral("Mail and virtual machines");
    SourceEditorDialog d("I1", item);
    d.createEngineFrame();
    // Everything after the first slash, "engine1/hyperv" giving "hyperv", so that no slash gets
    // into the picture's name.
    const QString kind = QString::fromLatin1(engine).section('/', 1);
    d.showPage(0);
    pellory::testing::showAndSaveScreenshot(&d, QStringLiteral("source-editor-%1-general-%2").arg(kind, language));
    d.showPage(1);
    pellory::testing::showAndSaveScreenshot(&d, QStringLiteral("source-editor-%1-items-%2").arg(kind, language));
  }
  });
}

// A dialog keeps the item ID it was built with, so the second engine type gets a dialog of its own
// rather than reusing the first.
TEST_F(DisplaySourceEditor, SimpleFramesOnTheItemsPage) {
  SourceConfig item;
  item.Engine = "engine1/windowssystem";
  item.Description = "System volumes";
  item.EngineProps = {{"ALL_CRITICAL", "1"}, {"VOLUME-1700000000000", "D:"}, {"TEMPVOLUME", "E:"}};
  SourceEditorDialog d("I1", item);
  d.showPage(1);
  pellory::testing::showAndSaveScreenshot(&d, "source-editor-windows-system");
  SourceConfig out;
  out.Engine = "engine1/stdout";
  out.Description = "Database dump";
  out.EngineProps = {{"COMMAND", "pg_dumpall -U backup"}, {"SAVEAS", "all.sql"}, {"WORKDIR", ""}};
  SourceEditorDialog o("I2", out);
  o.showPage(1);
  pellory::testing::showAndSaveScreenshot(&o, "source-editor-program-output");
}

TEST_F(DisplaySourceEditor, PickerWithItsSizeLine) {
  QTemporaryDir dir;
  // Creates the parent folders first, as QFile does not. The file is closed when the lambda
  // returns, so its full size is on disk before the picker counts it. A failed ASSERT leaves only
  // the lambda, not the test.
  auto write = [&](const QString& rel, int size) {
    QDir().mkpath(QFileInfo(dir.filePath(rel)).path());
    QFile f(dir.filePath(rel));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
  };
  write("Documents/report.odt", 48000);
  write("Documents/Drafts/old.odt", 9000);
  write("Photos/2024/beach.jpg", 2500000);
  write(".config/settings.ini", 300);
  // Starts with Photos included and nothing excluded; the ticks below add to that.
  TreeFileFolderPicker p({dir.filePath("Photos")}, {});
  p.showRoot(dir.path());
  // Parent first, then the subfolder, which makes Drafts an exception inside a ticked folder.
  pellory::testing::pickerTick(&p, dir.filePath("Documents"), Qt::Checked);
  pellory::testing::pickerTick(&p, dir.filePath("Documents/Drafts"), Qt::Unchecked);
  widget<QTreeView>(&p, "treeView")->expand(pellory::testing::pickerRow(&p, dir.filePath("Documents")));
  // The size arrives while events are processed, so the picture has to wait for it. Photos and
  // report.odt make 2500000 + 48000 = 2548000 bytes, and divided by 1048576 that is 2.43. Counting
  // Drafts as well would show 2.44; the 300 bytes under .config are too few to change the figure.
  ASSERT_TRUE(QTest::qWaitFor([&] { return widget<QLabel>(&p, "sizeCalc")->text() == "2.43 MB"; }))
      << widget<QLabel>(&p, "sizeCalc")->text().toStdString();
  pellory::testing::showAndSaveScreenshot(&p, "file-picker");
}

TEST_F(DisplaySourceEditor, CredentialsAndTheLoadFailure) {
  WinSmbCredentialsDialog c({"\\\\nas\\photos", "\\\\srv\\share"});
  WinSMBAuth auth;
  auth.SharePath = "\\\\nas\\photos";
  auth.Username = "ann";
  auth.Password = "c2VhbGVk";
  auth.PasswordFormat = 2002;
  c.loadCredentials(auth);
  pellory::testing::showAndSaveScreenshot(&c, "smb-credentials");

  SourceConfig disk;
  disk.Engine = "engine1/windisk";
  disk.Description = "Whole disk";
  // Set up before the dialog exists: a modal box holds up the code that opens it, so its picture
  // must be taken from this handler.
  pellory::testing::onModalBox([](QMessageBox* box) {
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    pellory::testing::saveScreenshot(box, "source-editor-load-failure");
  });
  SourceEditorDialog d("I3", disk);
  EXPECT_EQ(d.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace pellory
