// The wizards and the storage location form in the German catalogue: their texts come
// from the catalogue under the contexts the windows translate in (a wrong context
// leaves them English), and a picture of each German restore page under a real display
// shows whether the longer texts still fit.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QTreeWidget>

#include "pellory/core/profilemanager.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/gui_test.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/profile_state.h"
#include "pellory/vaults/backupwizard.h"
#include "pellory/vaults/destinationeditor.h"
#include "pellory/vaults/destinationlocation.h"
#include "pellory/vaults/restorewizard.h"
#include "pellory/vaults/searchresult.h"

namespace pellory::vaults {
namespace {

using testing::widget;

class GermanWizards : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = pm()->profile();
    savedCreds = pm()->credentials;
    // The listing the wizard starts goes to an engine that answers nothing: the test
    // hands the wizard its listing itself.
    folder.installScript("exec sleep 30\n");
    pm()->credentials = SessionCredentials{"u1", "pw", "https://server.example/", false, "de_DE"};
    UserProfileConfig p;
    p.Sources["I1"].Description = "Dokumente";
    p.Destinations["V1"].Description = "Büro-NAS";
    p.Destinations["V1"].RepoInitTimestamp = 1;
    p.Destinations["V2"].Description = "Leer";
    testing::serverProfile(p);
    ASSERT_TRUE(german.load(QStringLiteral(":/locale/de_DE/LC_MESSAGES/quarnqt")));
    QCoreApplication::installTranslator(&german);
  }
  void TearDown() override {
    QCoreApplication::removeTranslator(&german);
    testing::serverProfile(saved, pm());
    pm()->credentials = savedCreds;
  }
  static ProfileManager* pm() { return ProfileManager::instance(); }
  static QByteArray listing() {
    return R"({"a":{"time":"2024-06-01T10:00:00","tree":"t","paths":["/x"],"comment":"I1"},)"
           R"("b":{"time":"2024-05-01T10:00:00","tree":"t","paths":["/x"],"comment":"gone"}})";
  }
  testing::InstallFolder folder;
  UserProfileConfig saved;
  SessionCredentials savedCreds;
  QTranslator german;
};

TEST_F(GermanWizards, TheRestoreWizardSpeaksTheCatalogue) {
  RestoreWizard w(nullptr, "V1");
  QTreeWidget* snapshotPicker = widget<QTreeWidget>(&w, "snapshotPicker");
  w.show();
  EXPECT_EQ(w.windowTitle(), "Wiederherstellen");
  EXPECT_EQ(widget<vaults::GatedPage>(&w, "destinationPage")->subTitle(), "Speichertresor auswählen");
  EXPECT_EQ(widget<QLabel>(&w, "vaultNotInitialised")->text(),
            "Im ausgewählten Speichertresor sind keine Daten vorhanden.");
  EXPECT_EQ(widget<QAction>(&w, "actionDelete_this_snapshot")->text(), "Diesen Snapshot löschen...");
  EXPECT_EQ(snapshotPicker->headerItem()->text(0), "Geschütztes Element");
  EXPECT_EQ(widget<QToolButton>(&w, "searchBackupButton")->text(), "Suchen");
  EXPECT_EQ(widget<vaults::SnapshotTreeWidget>(&w, "filePicker")->headerItem()->text(2), "Geändert");
  EXPECT_EQ(widget<QComboBox>(&w, "restoreType")->itemText(1), "Nur herunterladen, nicht speichern");
  EXPECT_EQ(widget<QCheckBox>(&w, "chkOverwrite")->text(), "Vorhandene Dateien überschreiben");
  EXPECT_EQ(widget<QRadioButton>(&w, "restoreProgramTar")->text(), "Tar-Datenstrom");

  // The texts made from a listing, with their placeholders filled after translation.
  w.next();
  w.gotSnapshotListOutput(CommandOutput{0, listing(), {}});
  QTreeWidget* t = snapshotPicker;
  ASSERT_EQ(t->topLevelItemCount(), 2);
  EXPECT_EQ(t->topLevelItem(0)->text(0), "Dokumente");
  EXPECT_EQ(t->topLevelItem(0)->text(1), "Neueste");
  EXPECT_EQ(t->topLevelItem(1)->text(0), "gelöschtes Element");  // an item the profile no longer holds
  EXPECT_EQ(widget<QToolButton>(&w, "refreshSnapshotsButton")->toolTip(), "2 Snapshot(s)");
  EXPECT_EQ(widget<QCheckBox>(&w, "showUnknownItems")->text(), "Unbekannte Elemente anzeigen");

  // The search over the wizard's snapshots.
  SearchResult s(&w);
  EXPECT_EQ(s.windowTitle(), "Suchen");
  EXPECT_EQ(widget<QCheckBox>(&s, "caseSensitive")->text(), "Groß-/Kleinschreibung beachten");
  EXPECT_EQ(widget<QComboBox>(&s, "matchRuleBox")->itemText(1), "entspricht regulärem Ausdruck");
  EXPECT_EQ(widget<QLabel>(&s, "incompleteLabel")->text(), "Einige Ordner konnten nicht durchsucht werden.");

  // An error box's message, as the user reads it.
  QString message;
  testing::onModalBox([&](QMessageBox* box) { message = box->text(); });
  w.gotSnapshotListOutput(CommandOutput{1, {}, "the vault is gone"});
  EXPECT_TRUE(message.startsWith("Die Liste der Snapshots konnte nicht aus diesem Speichertresor abgerufen werden."))
      << message.toStdString();
}

TEST_F(GermanWizards, TheBackupWizardAndTheLocationFormSpeakTheCatalogue) {
  BackupWizard b(nullptr, QString(), QString());
  EXPECT_EQ(b.windowTitle(), "Sicherung");
  EXPECT_EQ(widget<vaults::GatedPage>(&b, "sourceTab")->subTitle(), "Wählen Sie das zu sichernde geschützte Element");
  EXPECT_EQ(widget<QCheckBox>(&b, "showAdvancedOptions")->text(), "Erweiterte Optionen anzeigen");

  // The labels that come from tables of the form and the ones set one by one.
  DestinationLocationFrame f(kStorageLocal, StorageVaultProviderPolicy{}, QIcon(), QStringLiteral("Server"));
  EXPECT_EQ(testing::widget<QCheckBox>(&f, "s3UsesV2Signing")->text(), "V2-Signatur verwenden");
  EXPECT_EQ(testing::widget<QComboBox>(&f, "ftpTLSBrowse")->itemText(2), "Explizites FTPS");
  QStringList labels;
  for (QLabel* l : testing::widget<QWidget>(&f, "pageFTP")->findChildren<QLabel*>()) labels << l->text();
  EXPECT_TRUE(labels.contains("Sicherheit:")) << labels.join(", ").toStdString();
  EXPECT_TRUE(labels.contains("Verbindungen:")) << labels.join(", ").toStdString();
}

// Each German restore page, as a user steps through it.
class DisplayGermanWizards : public GermanWizards {};

TEST_F(DisplayGermanWizards, EveryRestorePage) {
  if (!testing::hasDisplay()) GTEST_SKIP() << "no display";
  RestoreWizard w(nullptr, "V1");
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  testing::saveScreenshot(&w, QStringLiteral("restore_wizard_de_vault"));
  w.next();
  w.gotSnapshotListOutput(CommandOutput{0, listing(), {}});
  widget<QCheckBox>(&w, "showUnknownItems")->setChecked(true);
  widget<QTreeWidget>(&w, "snapshotPicker")->topLevelItem(0)->setSelected(true);
  testing::saveScreenshot(&w, QStringLiteral("restore_wizard_de_item"));
  w.next();
  ASSERT_EQ(w.currentId(), RestoreWizard::ItemBrowsePage);
  testing::saveScreenshot(&w, QStringLiteral("restore_wizard_de_files"));
  w.next();
  ASSERT_EQ(w.currentId(), RestoreWizard::RestoreToPage);
  // The commit button takes its German text on this page: once laid out, it shows it whole.
  QAbstractButton* commit = w.button(QWizard::CommitButton);
  ASSERT_EQ(commit->text(), "Wiederherstellen");
  EXPECT_TRUE(QTest::qWaitFor([&] { return commit->width() >= commit->sizeHint().width(); }));
  testing::saveScreenshot(&w, QStringLiteral("restore_wizard_de_target"));
  widget<QComboBox>(&w, "restoreType")->setCurrentIndex(2);
  testing::saveScreenshot(&w, QStringLiteral("restore_wizard_de_program"));
}

// The German search window with the hits of a search that could not read every folder.
TEST_F(DisplayGermanWizards, TheSearchWindowSaysWhenSomeFoldersWereNotSearched) {
  if (!testing::hasDisplay()) GTEST_SKIP() << "no display";
  RestoreWizard w(nullptr, "V1");
  w.show();
  w.next();
  w.gotSnapshotListOutput(CommandOutput{0, listing(), {}});
  SearchResult s(&w);
  QTreeWidget* searchTreeWidget = widget<QTreeWidget>(&s, "searchTreeWidget");
  s.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
  ASSERT_GT(searchTreeWidget->topLevelItemCount(), 0);
  searchTreeWidget->topLevelItem(0)->setSelected(true);
  widget<QLineEdit>(&s, "searchInputText")->setText("bericht");
  widget<QPushButton>(&s, "searchButton")->click();
  s.gotSearchOutput(CommandOutput{
      0, R"({"a":[{"path":"Dokumente/bericht.txt","name":"bericht.txt","size":2048,"mtime":"2024-06-01 10:00:00"}]})",
      "Couldn't load <tree/0123456789> for subdirectory 'Archiv': gone\n"});
  ASSERT_FALSE(widget<QLabel>(&s, "incompleteLabel")->isHidden());
  searchTreeWidget->expandAll();
  testing::saveScreenshot(&s, QStringLiteral("search_result_de_incomplete"));
}

// The vault editor's German form: the pages whose labels grow most in German.
TEST_F(DisplayGermanWizards, TheVaultEditorsLongestPages) {
  if (!testing::hasDisplay()) GTEST_SKIP() << "no display";
  DestinationConfig d;
  d.Description = "Büro-NAS";
  d.RepoInitTimestamp = 1700000000;
  d.location.DestinationType = kStorageFTP;
  DestinationEditorDialog e(d);
  e.loadFromConfig();
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  testing::widget<QTabWidget>(&e, "tabWidget")->setCurrentIndex(3);
  testing::saveScreenshot(&e, QStringLiteral("vault_editor_de_encryption"));
  testing::widget<QTabWidget>(&e, "tabWidget")->setCurrentIndex(1);
  DestinationLocationFrame* f = testing::widget<DestinationLocationFrame>(&e, "DestinationLocationFrame");
  const auto& at = f->entryPositions();
  for (int entry : {at.ftp, at.sftp, at.b2, at.swift}) {
    testing::widget<QComboBox>(f, "comboBox")->setCurrentIndex(entry);
    QWidget* page = testing::widget<QStackedWidget>(f, "stackedWidget")->currentWidget();
    if (page == testing::widget<QWidget>(f, "pageOpenstack")) testing::widget<QTabWidget>(f, "opsTabArea")->setCurrentIndex(1);
    testing::saveScreenshot(&e, QStringLiteral("vault_editor_de_") + page->objectName());
  }
}

}  // namespace
}  // namespace pellory::vaults
