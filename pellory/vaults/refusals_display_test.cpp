// Pictures, in English and in German, of the windows that refuse what would lose data or
// mislead (a blank exclusion, a range that keeps nothing, a relative restore folder, two
// backups' hits in one restore), of the controls that say what they do (the SFTP host
// check, the open size bound), of a cancelled job, and of the engine and retention texts
// of the item and vault editors.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

#include "pellory/core/displaytexts.h"
#include "pellory/editors/fileitemeditor.h"
#include "pellory/editors/retentioneditor.h"
#include "pellory/editors/sourceeditor.h"
#include "pellory/mainwindow/progressbarframe.h"
#include "pellory/core/format.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/gui_test.h"
#include "pellory/testing/profile_state.h"
#include "pellory/vaults/destinationeditor.h"
#include "pellory/vaults/destinationlocation.h"
#include "pellory/vaults/restorewizard.h"
#include "pellory/vaults/searchresult.h"

namespace pellory::vaults {
namespace {

using testing::widget;

// Wraps the ranges in a policy of mode 802. SetUp gives the item one such policy per vault, and
// the editors' test reuses the one for V1 as that vault's default retention.
RetentionPolicy keeping(const QList<RetentionRange>& ranges) {
  RetentionPolicy p;
  p.Mode = 802;
  p.Ranges = ranges;
  return p;
}

// One run per language: "en_US" as written, "de_DE" through the German catalogue.
class DisplayRefusals : public ::testing::TestWithParam<const char*> {
 protected:
  // Puts a known profile and session into the process-wide ProfileManager, after keeping the old
  // ones for TearDown. The order matters: the display check returns first, so a skipped run has
  // saved and replaced nothing.
  void SetUp() override {
    if (!testing::hasDisplay()) GTEST_SKIP() << "no display";
    saved = pm()->profile();
    savedCreds = pm()->credentials;
    // The listings the windows start go to an engine that answers nothing: the test
    // hands them their listings itself.
    folder.installScript("exec sleep 30\n");
    // The run's language goes into the session's credentials too, beside the default locale and
    // the translators set below.
    pm()->credentials = SessionCredentials{"u1", "pw", "https://server.example/", false, GetParam()};
    UserProfileConfig p;
    p.Sources["I1"].Description = "Documents";
    p.Sources["I1"].Engine = "engine1/file";
    p.Sources["I1"].EngineProps = {{"INCLUDE-1", "/tmp/anna/docs"}, {"EXCLUDE-2", "/tmp/anna/docs/cache"}};
    RetentionRange days;
    days.Type = 902;
    days.Days = 7;
    days.Weeks = 2;
    RetentionRange daily;
    daily.Type = 903;
    daily.Days = 30;
    // Two vaults get a retention override on the same item: one range for V1, two for V2. The item
    // editor's test then expects two top-level rows in the retention list.
    p.Sources["I1"].OverrideDestinationRetention["V1"] = keeping({days});
    p.Sources["I1"].OverrideDestinationRetention["V2"] = keeping({days, daily});
    p.Destinations["V1"].Description = "Office NAS";
    // A timestamp other than 0 makes RestoreWizard::vaultCheck take V1 as holding data; with 0 the
    // wizard's first page would not let the test go on.
    p.Destinations["V1"].RepoInitTimestamp = 1;
    p.Destinations["V2"].Description = "AAA second vault at the offsite office";
    testing::serverProfile(p);
    useLocaleOfLanguage(QString::fromLatin1(GetParam()));
    if (german()) {
      // A missing catalogue is a fatal failure here, so the German test body does not run and no
      // English picture is saved under a German name.
      ASSERT_TRUE(translator.load(QStringLiteral(":/locale/de_DE/LC_MESSAGES/quarnqt")));
      QCoreApplication::installTranslator(&translator);
      // The toolkit's own buttons (Cancel) in German too, as the program loads them.
      if (toolkit.load(QLibraryInfo::location(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm"))) {
        QCoreApplication::installTranslator(&toolkit);
      }
    }
  }
  // Translators and default locale are reset in every case, even after a skip; the profile and
  // credentials only when SetUp got as far as saving them.
  void TearDown() override {
    if (german()) {
      QCoreApplication::removeTranslator(&toolkit);
      QCoreApplication::removeTranslator(&translator);
    }
    QLocale::setDefault(QLocale::system());
    // After a skip, saved is still default-constructed, and writing it back would overwrite the
    // real profile.
    if (IsSkipped()) return;
    testing::serverProfile(saved, pm());
    pm()->credentials = savedCreds;
  }
  bool german() const { return QByteArray(GetParam()) == "de_DE"; }
  // Adds the language to the picture's name, so the two runs do not overwrite each other:
  // "exclude_blank_refused" becomes "exclude_blank_refused_de" or "exclude_blank_refused_en".
  QString shot(const char* window) const {
    return QStringLiteral("%1_%2").arg(QLatin1String(window), german() ? QStringLiteral("de") : QStringLiteral("en"));
  }
  static ProfileManager* pm() { return ProfileManager::instance(); }
  // Clicks the Ok button of the first button box found in the dialog. The dialog must have one,
  // since neither look-up is checked for null.
  static void ok(QDialog* d) { d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); }

  testing::InstallFolder folder;
  UserProfileConfig saved;
  SessionCredentials savedCreds;
  QTranslator translator;
  QTranslator toolkit;
};

TEST_P(DisplayRefusals, ABlankExclusionAndARangeThatKeepsNothing) {
  FileItemEditorDialog exclude;
  exclude.show();
  ok(&exclude);
  // isVisible() is true only while the label's window is shown too, so this also proves that Ok
  // did not close the dialog.
  ASSERT_TRUE(widget<QLabel>(&exclude, "emptyError")->isVisible());
  testing::showAndSaveScreenshot(&exclude, shot("exclude_blank_refused"));

  RetentionRangeEditor range;
  // Only the type of range is chosen; its amounts stay as the editor sets them, and Ok has to
  // refuse that as keeping nothing.
  widget<QComboBox>(&range, "rangeType")->setCurrentIndex(1);
  range.show();
  ok(&range);
  ASSERT_TRUE(widget<QLabel>(&range, "rangeError")->isVisible());
  testing::showAndSaveScreenshot(&range, shot("retention_range_none_refused"));
}

TEST_P(DisplayRefusals, TheItemAndVaultEditorsInTheLanguage) {
  SourceEditorDialog item("I1", pm()->profile().Sources["I1"]);
  item.show();
  // A text known in both languages shows that the catalogue is really in use before any picture is
  // taken.
  EXPECT_EQ(widget<QComboBox>(&item, "engineTypeSelect")->currentText(),
            german() ? "Dateien und Ordner" : "Files and Folders");
  testing::showAndSaveScreenshot(&item, shot("item_editor_general"));
  const char* pages[] = {"item_editor_items", "item_editor_commands", "item_editor_schedule"};
  // Pages 1 to 3 only need a picture, with page 1 taking pages[0]. Page 0 is what the editor opens
  // on, and page 4 has its own check below.
  for (int page = 1; page <= 3; ++page) {
    item.showPage(page);
    testing::showAndSaveScreenshot(&item, shot(pages[page - 1]));
  }
  item.showPage(4);
  ASSERT_EQ(widget<QTreeWidget>(&item, "retentionList")->topLevelItemCount(), 2);
  testing::showAndSaveScreenshot(&item, shot("item_editor_retention"));

  DestinationConfig d = pm()->profile().Destinations["V1"];
  d.DefaultRetention = pm()->profile().Sources["I1"].OverrideDestinationRetention["V1"];
  d.location.DestinationType = kStorageSFTP;
  d.location.SFTPAuthMode = 2;
  DestinationEditorDialog vault(d);
  vault.loadFromConfig();
  vault.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&vault));
  testing::saveScreenshot(&vault, shot("vault_editor_retention"));
  testing::widget<QTabWidget>(&vault, "tabWidget")->setCurrentIndex(1);
  ASSERT_EQ(testing::widget<QComboBox>(&vault, "sftpKnownHostsBox")->count(), 2);
  testing::saveScreenshot(&vault, shot("vault_editor_sftp"));
}

TEST_P(DisplayRefusals, ARelativeRestoreFolderAndTheSearchsSizeFilter) {
  // No RunningJobs is passed: the test stops at the target page, before a job would be started.
  RestoreWizard w(nullptr, "V1");
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.next();
  // The snapshot's comment is the item id "I1", which puts it in the group of that item. Its time
  // has exactly the 19 characters readRecordTime needs.
  w.gotSnapshotListOutput(CommandOutput{
      0, R"({"a":{"time":"2024-06-01T10:00:00","tree":"t","paths":["/x"],"comment":"I1"}})", {}});
  // Top-level row 0 is the item's group and its child 0 the snapshot. Selecting it completes the
  // page; the two steps after it pass the file page, where "All items" is already checked, and
  // reach the target page.
  widget<QTreeWidget>(&w, "snapshotPicker")->topLevelItem(0)->child(0)->setSelected(true);
  w.next();
  w.next();
  ASSERT_EQ(w.currentId(), RestoreWizard::RestoreToPage);
  // Neither a leading "/" nor a drive letter, so the wizard finds no folder for it and shows its
  // error label.
  widget<QLineEdit>(&w, "restorePathBox")->setText("relative-out");
  ASSERT_TRUE(widget<QLabel>(&w, "restorePathError")->isVisible());
  testing::saveScreenshot(&w, shot("restore_wizard_relative_folder"));

  SearchResult s(&w);
  s.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
  widget<QCheckBox>(&s, "sizeFilterCheckBox")->setChecked(true);
  widget<QDoubleSpinBox>(&s, "beginSize")->setValue(10);
  widget<QComboBox>(&s, "minSizeComboBox")->setCurrentIndex(2);
  widget<QLineEdit>(&s, "searchInputText")->setText("report");
  s.gotSearchOutput(CommandOutput{0, R"({"a":[{"path":"Documents/report.txt","name":"report.txt","size":12000000}]})", {}});
  widget<QTreeWidget>(&s, "searchTreeWidget")->expandAll();
  // Only the lower bound was set; the untouched upper one has to read as empty and not as a
  // number.
  EXPECT_EQ(widget<QDoubleSpinBox>(&s, "endSize")->text(), "");
  testing::saveScreenshot(&s, shot("search_open_size_bound"));
}

TEST_P(DisplayRefusals, ACancelledJobInItsWindow) {
  auto m = std::make_shared<ProgressBarModel>(QStringLiteral("I1"), QStringLiteral("V1"));
  m->commandStarted();
  m->handleOutputLine("CONTROL RANGE 0 100");
  m->handleOutputLine("CONTROL PROGRESS 5|40%|1 MB|40|100|1|2|0|40|0|00:05");
  ProgressBarFrame w(m);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // The flag is set before the signal, so that whoever handles the signal already finds it. The
  // child then ends with exit code 0, and the job must still count as cancelled.
  m->cancelAttempted = true;
  emit m->didAttemptCancel();
  m->commandFinished(CommandOutput{0, {}, {}});
  ASSERT_TRUE(m->cancelled);
  // The title is the item's description from the profile, not its id "I1", and is the same in both
  // languages.
  EXPECT_EQ(widget<QLabel>(&w, "titleLabel")->text(), "Documents");
  testing::saveScreenshot(&w, shot("progress_window_cancelled"));
}

// The first two letters name the runs, "en" and "de".
INSTANTIATE_TEST_SUITE_P(DisplayInEachLanguage, DisplayRefusals, ::testing::Values("en_US", "de_DE"),
                         [](const auto& info) { return std::string(info.param).substr(0, 2); });

}  // namespace
}  // namespace pellory::vaults
