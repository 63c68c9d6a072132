// The Protected Item editor: its pages, the type box under the account policy and the
// workstation check, frames rebuilt from the per-type cache, the commit, the schedule
// and retention pages, and an item whose frame cannot be made.
#include "pellory/editors/sourceeditor.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "lib/registry/registry.h"
#include "pellory/core/displaytexts.h"
#include "pellory/editors/backupruleeditor.h"
#include "pellory/editors/commandeditor.h"
#include "pellory/editors/fileengineframe.h"
#include "pellory/editors/retentioneditor.h"
#include "pellory/editors/simpleframes.h"
#include "pellory/core/profilemanager.h"
#include "pellory/editors/itemsframetesting.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/gui_test.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/profile_state.h"

namespace pellory {
namespace {

using testing::widget;

// Types are read through EngineTypeRole, not from the visible text, so the result does not depend
// on the language. A separator row has no such data and comes out as an empty string.
QStringList comboTypes(const QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemData(i, SourceEditorDialog::EngineTypeRole).toString();
  return out;
}

// QComboBox has no call to ask whether one entry can be chosen, so the flag is read from its
// model. This works only while the box keeps a QStandardItemModel, the kind Qt gives it by
// default.
bool selectable(const QComboBox* box, int index) {
  auto* m = qobject_cast<QStandardItemModel*>(box->model());
  return m->item(index)->flags().testFlag(Qt::ItemIsEnabled);
}

// A stored files-and-folders item. Both times are the same old value, so the commit test can tell
// a kept create time from a fresh modify time, and the two properties are ones the frame must hand
// back unchanged.
SourceConfig fileItem(const QString& owner = QString()) {
  SourceConfig s;
  s.Engine = "engine1/file";
  s.Description = "Documents";
  s.OwnerDevice = owner;
  s.CreateTime = 1600000000;
  s.ModifyTime = 1600000000;
  s.PreExec = QStringList{"echo before"};
  s.EngineProps = {{"INCLUDE-1", "/data/docs"}, {"USE_WIN_VSS", "1"}};
  return s;
}

// The profile and the display settings are shared by the whole process, so each test saves them on
// entry and puts them back on exit. Each test gets its own fixture object, and with it an empty
// temporary directory for the registry file.
class SourceEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old profile has to be read before serverProfile below replaces it.
    saved = ProfileManager::instance()->profile();
    savedExperimental = displaySettings().experimentalOptions;
    UserProfileConfig p;
    // The descriptions sort the other way round from the ids: "Alpha" is V2 and "Beta" is V1. In
    // the retention list row 0 is therefore V2 and row 1 is V1, which the retention tests rely on.
    p.Destinations["V1"].Description = "Beta";
    p.Destinations["V1"].DefaultRetention.Mode = 801;
    p.Destinations["V2"].Description = "Alpha";
    testing::serverProfile(p);
    qputenv("QUARN_REGISTRY_FILE", registry.filePath("registry.json").toUtf8());
  }
  void TearDown() override {
    testing::serverProfile(saved, ProfileManager::instance());
    displaySettings().experimentalOptions = savedExperimental;
    qunsetenv("QUARN_REGISTRY_FILE");
  }
  UserProfileConfig saved;
  QString savedExperimental;
  QTemporaryDir registry;
};

TEST_F(SourceEditorTest, FivePagesAndTheTitle) {
  SourceEditorDialog d("I1", fileItem());
  ASSERT_EQ(widget<QListWidget>(&d, "frameList")->count(), 5);
  const QStringList pages = {"General", "Items", "Commands", "Schedule", "Retention"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(widget<QListWidget>(&d, "frameList")->item(i)->text(), pages[i]);
    // Pages are switched from code here, and the stack has to follow the row of captions: page i
    // shows widget i.
    d.showPage(i);
    EXPECT_EQ(widget<QStackedWidget>(&d, "stackedWidget")->currentIndex(), i);
  }
  widget<QListWidget>(&d, "frameList")->clearSelection();  // none selected: back to the first page
  EXPECT_EQ(widget<QStackedWidget>(&d, "stackedWidget")->currentIndex(), 0);
  EXPECT_EQ(d.windowTitle(), "Documents | Protected Item");
  // The title follows the box while it is edited, with no commit in between. Without a description
  // the separator bar goes too.
  widget<QLineEdit>(&d, "descriptionBox")->clear();
  EXPECT_EQ(d.windowTitle(), "Protected Item");
  EXPECT_NE(pellory::testing::itemsFrame<FileEngineFrame>(&d), nullptr);
  // findChildren searches the whole page, so a leftover second frame would make this 2.
  EXPECT_EQ(widget<QWidget>(&d, "itemsPage")->findChildren<ISourceEngine*>().size(), 1);
  EXPECT_EQ(widget<CommandEditor>(&d, "commandEditor")->preCommands(), QStringList{"echo before"});
}

// The row of page captions does not scroll: in the longer German every caption is
// inside the row, the last one too.
TEST_F(SourceEditorTest, EveryPageCaptionFitsInGermanToo) {
  // The dialog is built inside the callback so that its captions are made in the language being
  // tested.
  pellory::testing::inEnglishAndGerman([&](const QString& language) {
    SourceEditorDialog d("I1", fileItem());
    d.show();
    // Item rectangles mean nothing until the window has been laid out, so the measuring waits for
    // it to be on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QListWidget* row = widget<QListWidget>(&d, "frameList");
    // The captions stand side by side, so if the right edge of the last one is inside the
    // viewport, the earlier ones are as well.
    const QRect last = row->visualItemRect(row->item(row->count() - 1));
    EXPECT_LE(last.right(), row->viewport()->width()) << language.toStdString() << ": "
                                                      << row->item(row->count() - 1)->text().toStdString();
  });
}

TEST_F(SourceEditorTest, TypeBoxUnderThePolicyTheExperimentAndAWorkstation) {
  // The order counts as well as the content. The empty string at index 1 is the separator after
  // the files type, and later lookups with all.indexOf rely on these positions matching the box.
  const QStringList all = {"engine1/file", "", "engine1/vsswriter", "engine1/exchangeedb", "engine1/hyperv",
                           "engine1/mssql", "engine1/mysql", "engine1/mongodb", "engine1/stdout",
                           "engine1/systemstate", "engine1/windowssystem"};
  {
    SourceEditorDialog d("I1", fileItem());
    EXPECT_EQ(comboTypes(widget<QComboBox>(&d, "engineTypeSelect")), all);
    EXPECT_EQ(widget<QComboBox>(&d, "engineTypeSelect")->itemText(0), "Files and Folders");
    EXPECT_EQ(widget<QComboBox>(&d, "engineTypeSelect")->currentIndex(), 0);
    for (int i = 0; i < widget<QComboBox>(&d, "engineTypeSelect")->count(); ++i) {
      // Qt makes a separator entry disabled, so index 1 is left out of the check.
      if (i != 1) {
        EXPECT_TRUE(selectable(widget<QComboBox>(&d, "engineTypeSelect"), i)) << i;
      }
    }
  }
  displaySettings().experimentalOptions = kExperimentalOptionsOn;
  {
    SourceEditorDialog d("I1", fileItem());
    // The experiment adds one type at the very end and moves nothing else. The list is copied
    // because << would otherwise have to change the const one.
    EXPECT_EQ(comboTypes(widget<QComboBox>(&d, "engineTypeSelect")), QStringList(all) << "engine1/windisk");
  }
  displaySettings().experimentalOptions.clear();

  // Restricted: the listed types plus the item's own, in the box's order, no separator.
  testing::changeServerProfile([](UserProfileConfig& p) {
    ProtectedItemEngineTypePolicy& types = p.Policy.ProtectedItemEngineTypes;
    types.ShouldRestrictEngineTypeList = true;
    // The order differs from the box's on purpose, to show that the box keeps its own.
    // "engine1/File" with a capital F does not match "engine1/file", so the files type is not
    // offered.
    types.AllowedEngineTypeWhenRestricted = QStringList{"engine1/windowssystem", "engine1/stdout", "engine1/File"};
  });
  // This type is not on the allowed list, yet an existing item must still be able to show its own
  // type. It lands at index 1, between stdout and windowssystem, as in the full box.
  SourceConfig state = fileItem();
  state.Engine = "engine1/systemstate";
  {
    SourceEditorDialog d("I1", state);
    EXPECT_EQ(comboTypes(widget<QComboBox>(&d, "engineTypeSelect")),
              (QStringList{"engine1/stdout", "engine1/systemstate", "engine1/windowssystem"}));
    EXPECT_EQ(widget<QComboBox>(&d, "engineTypeSelect")->currentIndex(), 1);
    EXPECT_NE(pellory::testing::itemsFrame<SystemStateEngineFrame>(&d), nullptr);
  }
  // A new item when the policy offers no files-and-folders type: the first offered.
  {
    SourceConfig fresh;
    SourceEditorDialog d("I9", fresh);
    // The type is already set when the constructor returns; no commit has run at this point.
    EXPECT_EQ(d.source().Engine, "engine1/stdout");
    EXPECT_NE(pellory::testing::itemsFrame<StdoutEngineFrame>(&d), nullptr);
  }
  // The full list has to be back before the workstation blocks, or the positions taken from "all"
  // would point at the wrong entries.
  testing::changeServerProfile([](UserProfileConfig& p) { p.Policy.ProtectedItemEngineTypes = {}; });

  // A workstation: Hyper-V and System State are listed but cannot be chosen, except the
  // item's own when it is the box's first entry.
  auto key = lib::registry::Key::Create(lib::registry::Root::kLocalMachine,
                                        "SYSTEM\\CurrentControlSet\\Control\\ProductOptions", lib::registry::kWrite);
  ASSERT_TRUE(key);
  // SetStringValue returns a value that tests true on failure, so false here means the write
  // worked.
  ASSERT_FALSE(key->SetStringValue("ProductType", "WinNT"));
  // The dialogs below depend on this, so a failure stops the test here instead of showing up as
  // wrong flags.
  ASSERT_TRUE(isWorkstationEdition());
  {
    SourceEditorDialog d("I1", fileItem());
    EXPECT_FALSE(selectable(widget<QComboBox>(&d, "engineTypeSelect"), all.indexOf("engine1/hyperv")));
    EXPECT_FALSE(selectable(widget<QComboBox>(&d, "engineTypeSelect"), all.indexOf("engine1/systemstate")));
    EXPECT_TRUE(selectable(widget<QComboBox>(&d, "engineTypeSelect"), all.indexOf("engine1/windowssystem")));
  }
  {
    // The item's own disabled entry is still the one shown.
    SourceEditorDialog d("I1", state);
    // Disabling an entry stops the user from picking it but must not move the box to another type,
    // which would change the item just by opening it.
    EXPECT_EQ(widget<QComboBox>(&d, "engineTypeSelect")->currentIndex(), all.indexOf("engine1/systemstate"));
    EXPECT_FALSE(selectable(widget<QComboBox>(&d, "engineTypeSelect"), all.indexOf("engine1/systemstate")));
  }
  ASSERT_FALSE(key->SetStringValue("ProductType", "ServerNT"));
  // The answer changes within one process as soon as the stored value does, so it is not
  // remembered from the first call.
  EXPECT_FALSE(isWorkstationEdition());
}

TEST_F(SourceEditorTest, AnItemWithoutAFrameIsNotLoadedAndTheDialogRejects) {
  // The first type is one the box can list under the experiment, the second is unknown everywhere.
  // Both must end in the same way, since neither has a frame.
  for (const char* type : {"engine1/windisk", "engine1/nonesuch"}) {
    SourceConfig item = fileItem();
    item.Engine = type;
    QString message, details;
    // The box opens from inside the constructor, so the handler must be in place before the dialog
    // is built.
    pellory::testing::onModalBox([&](QMessageBox* b) {
      message = b->text();
      details = b->detailedText();
    });
    SourceEditorDialog d("I1", item);
    EXPECT_TRUE(message.startsWith("Couldn't load this Protected Item.")) << type;
    EXPECT_EQ(details, QStringLiteral("Unrecognized Protected Item type '%1'").arg(type));
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(pellory::testing::itemsFrame(&d), nullptr);
    // Nothing was committed: the item is as the owner gave it.
    EXPECT_EQ(d.source().EngineProps, item.EngineProps);
  }
}

TEST_F(SourceEditorTest, SwitchingTypesKeepsEachTypesSettings) {
  SourceEditorDialog d("I1", fileItem());
  auto* files = pellory::testing::itemsFrame<FileEngineFrame>(&d);
  ASSERT_TRUE(files);
  // The extra path makes the frame differ from the item the dialog was given. If switching back
  // reloaded the original item, the comparison with "entered" would fail.
  files->fileItemDropped("/data/more");
  const EngineProps entered = files->getEngineProps();
  const int stdoutAt =
      widget<QComboBox>(&d, "engineTypeSelect")->findData("engine1/stdout", SourceEditorDialog::EngineTypeRole);
  // Changing the index replaces the frame, so "files" must not be used after this line until it is
  // fetched again.
  widget<QComboBox>(&d, "engineTypeSelect")->setCurrentIndex(stdoutAt);
  auto* out = pellory::testing::itemsFrame<StdoutEngineFrame>(&d);
  ASSERT_TRUE(out);
  // The earlier frame has left the page, not just been hidden behind the new one.
  EXPECT_EQ(widget<QWidget>(&d, "itemsPage")->findChildren<ISourceEngine*>().size(), 1);
  widget<QLineEdit>(out, "stdoutCommandStr")->setText("pg_dumpall");
  widget<QComboBox>(&d, "engineTypeSelect")->setCurrentIndex(0);
  files = pellory::testing::itemsFrame<FileEngineFrame>(&d);
  ASSERT_TRUE(files);
  // The edit made before the switch is back, although nothing was committed.
  EXPECT_EQ(files->getEngineProps(), entered);
  widget<QComboBox>(&d, "engineTypeSelect")->setCurrentIndex(stdoutAt);
  EXPECT_EQ(widget<QLineEdit>(pellory::testing::itemsFrame<StdoutEngineFrame>(&d), "stdoutCommandStr")->text(),
            "pg_dumpall");
  // Only the shown type's settings reach the item. The files settings stay in the dialog's cache,
  // so INCLUDE-1 is gone from the result.
  d.commitEngineProps();
  EXPECT_EQ(d.source().Engine, "engine1/stdout");
  EXPECT_EQ(d.source().EngineProps.value("COMMAND"), "pg_dumpall");
  EXPECT_FALSE(d.source().EngineProps.contains("INCLUDE-1"));
}

TEST_F(SourceEditorTest, CommitStampsTimesAndKeepsAnotherDevicesOwner) {
  {
    SourceEditorDialog d("I1", fileItem("other-device"));
    widget<QLineEdit>(&d, "descriptionBox")->setText("Renamed");
    d.commitEngineProps();
    EXPECT_EQ(d.source().Description, "Renamed");
    EXPECT_EQ(d.source().CreateTime, 1600000000);
    // The commit stamps the current time, which is later than the stored 1600000000, while the
    // create time above stays as it was.
    EXPECT_GT(d.source().ModifyTime, 1600000000);
    EXPECT_EQ(d.source().OwnerDevice, "other-device");
    // Loading the properties into the frame and reading them back must lose nothing and add
    // nothing.
    EXPECT_EQ(d.source().EngineProps, fileItem().EngineProps);
  }
  // A blank item: the dialog has to choose the type, and the commit has to fill in the create time
  // and this device as owner.
  SourceConfig fresh;
  SourceEditorDialog d("I2", fresh);
  EXPECT_NE(pellory::testing::itemsFrame<FileEngineFrame>(&d), nullptr);
  d.commitEngineProps();
  EXPECT_EQ(d.source().Engine, "engine1/file");
  EXPECT_GT(d.source().CreateTime, 0);
  EXPECT_EQ(d.source().OwnerDevice, ownerDeviceId(ProfileManager::instance()->profile()));
  // A new files frame starts with this one flag on and no paths, so a commit without any edit
  // still writes it.
  EXPECT_EQ(d.source().EngineProps, (EngineProps{{"USE_WIN_VSS", "1"}}));
}

TEST_F(SourceEditorTest, SchedulesOfThisItemWithTheirVaults) {
  SourceEditorDialog d("I1", fileItem());
  // One rule has a known vault, one points at a vault the profile does not have, and one belongs
  // to another item and must not be listed.
  BackupRuleConfig r1, r2, other;
  r1.Description = "Nightly";
  r1.Source = "I1";
  r1.Destination = "V1";
  r2.Description = "Old";
  r2.Source = "I1";
  r2.Destination = "gone";
  other.Description = "Not ours";
  other.Source = "I2";
  other.Destination = "V1";
  d.setRules({{"R2", r2}, {"R1", r1}, {"R3", other}});
  d.createEngineFrame();
  ASSERT_EQ(widget<QTreeWidget>(&d, "scheduleList")->topLevelItemCount(), 2);
  EXPECT_EQ(widget<QTreeWidget>(&d, "scheduleList")->topLevelItem(0)->text(0), "Nightly");
  EXPECT_EQ(widget<QTreeWidget>(&d, "scheduleList")->topLevelItem(0)->text(1), "Beta");
  // A schedule whose vault is gone keeps its row, marked in red, so the user can still find and
  // delete it.
  EXPECT_EQ(widget<QTreeWidget>(&d, "scheduleList")->topLevelItem(1)->text(1), "unknown");
  EXPECT_EQ(widget<QTreeWidget>(&d, "scheduleList")->topLevelItem(1)->foreground(0).color(), QColor(Qt::red));
  // Nothing is selected yet, so there is nothing to delete.
  EXPECT_FALSE(widget<QToolButton>(&d, "delScheduleButton")->isEnabled());

  // An added schedule belongs to this item; what the frame held before stays.
  pellory::testing::itemsFrame<FileEngineFrame>(&d)->fileItemDropped("/data/new");
  QTest::mouseClick(widget<QToolButton>(&d, "addScheduleButton"), Qt::LeftButton);
  // The click returns while the editor is still open, so the test can go on to fill it in without
  // a nested event loop.
  auto* editor = d.findChild<BackupRuleEditorDialog*>();
  ASSERT_TRUE(editor && editor->isVisible());
  EXPECT_TRUE(editor->rule().Description.startsWith("New Schedule ("));
  // The vault box keeps the vault id as item data, so the choice is made by id and not by the
  // shown name "Alpha".
  widget<QComboBox>(editor, "destinationBox")
      ->setCurrentIndex(widget<QComboBox>(editor, "destinationBox")->findData("V2"));
  QTest::mouseClick(widget<QDialogButtonBox>(editor, "buttonBox")->button(QDialogButtonBox::Save), Qt::LeftButton);
  // Three rules were given and one was added. The list shows only 3 of these 4, because R3 belongs
  // to I2.
  ASSERT_EQ(d.rules().size(), 4);
  EXPECT_EQ(widget<QTreeWidget>(&d, "scheduleList")->topLevelItemCount(), 3);
  bool ours = false;
  // The new rule's id is not known to the test, so it is looked for by its item and vault.
  for (const auto& r : d.rules()) ours = ours || (r.Source == "I1" && r.Destination == "V2");
  EXPECT_TRUE(ours);
  // The two rows are the item's own /data/docs and the dropped /data/new. One row would mean that
  // adding a schedule had reset the frame.
  EXPECT_EQ(
      widget<SourceItemTreeWidget>(pellory::testing::itemsFrame<FileEngineFrame>(&d), "itemList")->topLevelItemCount(), 2);

  // Deleting the selected rows removes their rules and nothing else.
  widget<QTreeWidget>(&d, "scheduleList")->topLevelItem(0)->setSelected(true);
  // Two of the three rows are selected together, so one click has to remove both rules and leave a
  // single row.
  widget<QTreeWidget>(&d, "scheduleList")->topLevelItem(1)->setSelected(true);
  EXPECT_TRUE(widget<QToolButton>(&d, "delScheduleButton")->isEnabled());
  QTest::mouseClick(widget<QToolButton>(&d, "delScheduleButton"), Qt::LeftButton);
  EXPECT_EQ(widget<QTreeWidget>(&d, "scheduleList")->topLevelItemCount(), 1);
  // The hidden rule of the other item must survive, as the caller gets the whole map back.
  EXPECT_TRUE(d.rules().contains("R3"));
}

// A long vault name beside a short policy: the name is shown whole while the list has
// room, and ends in "…" only where it has not.
TEST_F(SourceEditorTest, RetentionRowsShowTheWholeVaultNameWhereThereIsRoom) {
  // The name starts with "AAA" so that it still sorts before "Beta" and stays in row 0.
  testing::changeServerProfile([](UserProfileConfig& p) { p.Destinations["V2"].Description = "AAA second vault offsite"; });
  SourceEditorDialog d("I1", fileItem());
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  // Page 4 is Retention. It is brought to the front so that the list has its real size when the
  // columns are measured.
  d.showPage(4);
  QTreeWidget* list = widget<QTreeWidget>(&d, "retentionList");
  QTreeWidgetItem* row = list->topLevelItem(0);
  ASSERT_EQ(row->text(0), "AAA second vault offsite");
  // The text is not all the column holds: the icon's width and 16 pixels for margins are added.
  const int needed = list->fontMetrics().horizontalAdvance(row->text(0)) + list->iconSize().width() + 16;
  EXPECT_GE(list->header()->sectionSize(0), needed);
  EXPECT_GE(list->header()->sectionSize(1), list->fontMetrics().horizontalAdvance(row->text(1)));
  // Both columns together must fit the list, so the wide name may not be paid for with a
  // horizontal scroll bar.
  EXPECT_LE(list->header()->length(), list->viewport()->width());
}

TEST_F(SourceEditorTest, RetentionOverridesPerVault) {
  SourceConfig item = fileItem();
  // V1 is "Beta", so this override appears in row 1, while row 0 has none and shows the default.
  item.OverrideDestinationRetention["V1"].Mode = 801;
  SourceEditorDialog d("I1", item);
  ASSERT_EQ(widget<QTreeWidget>(&d, "retentionList")->topLevelItemCount(), 2);
  QTreeWidgetItem* alpha = widget<QTreeWidget>(&d, "retentionList")->topLevelItem(0);
  EXPECT_EQ(alpha->text(0), "Alpha");
  EXPECT_EQ(alpha->text(1), "(default)");
  EXPECT_EQ(alpha->foreground(1).color(), QColor(128, 128, 128));
  EXPECT_EQ(widget<QTreeWidget>(&d, "retentionList")->topLevelItem(1)->text(1), "Keep all backups forever");

  widget<QTreeWidget>(&d, "retentionList")->topLevelItem(1)->setSelected(true);
  QTest::mouseClick(widget<QToolButton>(&d, "delRetentionButton"), Qt::LeftButton);
  // The list has a row for each vault, not for each override, so deleting an override leaves the
  // row and turns its text back to the default.
  EXPECT_EQ(widget<QTreeWidget>(&d, "retentionList")->topLevelItem(1)->text(1), "(default)");
  // Retention edits go into the dialog's item at once; commitEngineProps is not needed for them.
  EXPECT_TRUE(d.source().OverrideDestinationRetention.isEmpty());

  widget<QTreeWidget>(&d, "retentionList")->topLevelItem(0)->setSelected(true);
  QTest::mouseClick(widget<QToolButton>(&d, "editRetentionButton"), Qt::LeftButton);
  auto* editor = d.findChild<RetentionPolicyEditor*>();
  ASSERT_TRUE(editor && editor->isVisible());
  // Accepting without a change is enough to create an override for V2, where there was none
  // before.
  editor->accept();
  EXPECT_TRUE(d.source().OverrideDestinationRetention.contains("V2"));
  EXPECT_NE(widget<QTreeWidget>(&d, "retentionList")->topLevelItem(0)->text(1), "(default)");

  testing::changeServerProfile([&](UserProfileConfig& p) { p.Policy.PreventProtectedItemRetention = true; }, ProfileManager::instance());
  // "item" still has its V1 override, since the first dialog changed only its own copy.
  SourceEditorDialog locked("I1", item);
  // With a row selected, the disabled buttons below can come only from the policy and not from an
  // empty selection.
  widget<QTreeWidget>(&locked, "retentionList")->topLevelItem(0)->setSelected(true);
  EXPECT_FALSE(widget<QToolButton>(&locked, "editRetentionButton")->isEnabled());
  EXPECT_FALSE(widget<QToolButton>(&locked, "delRetentionButton")->isEnabled());
  // A double click is a second way to the editor, so it has to respect the policy on its own.
  locked.on_retentionList_doubleClicked(QModelIndex());
  EXPECT_EQ(locked.findChild<RetentionPolicyEditor*>(), nullptr);
  // The policy blocks editing only; an override already stored is kept and shown.
  EXPECT_EQ(widget<QTreeWidget>(&locked, "retentionList")->topLevelItem(1)->text(1), "Keep all backups forever");
}

}  // namespace
}  // namespace pellory
