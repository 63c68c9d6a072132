// The files-and-folders frame: rows from the map and back, fresh keys, drops, the
// exclusion and credentials dialogs, and every key it writes read by the backup job.
#include "pellory/editors/fileengineframe.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "libquarn/crypto/crypto.h"
#include "pellory/editors/editortesting.h"
#include "pellory/editors/fileitemeditor.h"
#include "pellory/editors/filepicker.h"
#include "pellory/editors/filepickertesting.h"
#include "pellory/editors/smbcredentials.h"
#include "pellory/testing/by_name.h"
#include "quarnc/tasks/backup/file.h"

namespace pellory {
namespace {

using testing::widget;

using Map = EngineProps;
using pellory::testing::openedDialog;

// Joins the two columns of each top-level row in display order, so one list comparison checks the
// kind, the text and the order of the rows together.
QStringList rowTexts(const QTreeWidget* tree) {
  QStringList out;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    out << tree->topLevelItem(i)->text(0) + " | " + tree->topLevelItem(i)->text(1);
  }
  return out;
}

// Presses the dialog's real OK button instead of calling accept(), so a check tied to the button
// gets its chance to keep the dialog open; the blank-pattern test depends on that. The dialog must
// have a button box named "buttonBox", since a null result is used unchecked.
void ok(QDialog* dialog) {
  auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// Replaces the old selection with the given rows. Row numbers follow the map's key order, not the
// order in which entries were added, and must exist: topLevelItem() gives null beyond the end.
void selectRows(QTreeWidget* tree, std::initializer_list<int> rows) {
  tree->clearSelection();
  for (int r : rows) tree->topLevelItem(r)->setSelected(true);
}

// GoogleTest builds a new fixture for each test, so rows, options and clock never carry over from
// one test to the next.
struct FrameFixture : ::testing::Test {
  FileEngineFrame frame{nullptr};
  // A fixed time makes the generated keys predictable: an include added now is expected as
  // "INCLUDE-1700000000123".
  qint64 now = 1700000000123;
  void SetUp() override {
    // The lambda reads the member at the time of each call, so a test moves the clock simply by
    // assigning to now, without setting the clock again.
    frame.setClock([this] { return now; });
  }
};

TEST_F(FrameFixture, RowsAndOptionsFromTheMapAndBack) {
  // One round trip: the map given to the frame, the rows it must show, and the map it must give
  // back. The last may differ from the first, because options come out as "1" or not at all and
  // unknown keys are lost. In the second case USE_WIN_VSS goes in as "0" and comes out as "1",
  // since its presence alone ticks the box. In the third the map is not empty and lacks that key,
  // so snapshots stay off.
  struct Case {
    const char* what;
    Map in;
    QStringList rows;
    Map out;
  } cases[] = {
      {"empty: a new item takes snapshots", {}, {}, {{"USE_WIN_VSS", "1"}}},
      {"key order, option values not read, unknown keys dropped",
       {{"INCLUDE-1", "C:/Users/Ann"}, {"EXCLUDE-1700000000000", "C:/Users/Ann/tmp"}, {"USE_WIN_VSS", "0"},
        {"STRANGE", "x"}},
       {"Exclude | C:/Users/Ann/tmp", "Include | C:/Users/Ann"},
       {{"INCLUDE-1", "C:/Users/Ann"}, {"EXCLUDE-1700000000000", "C:/Users/Ann/tmp"}, {"USE_WIN_VSS", "1"}}},
      {"only the prefix counts; credentials rows; other options",
       {{"REXCLUDE-7", "\\.bak$"}, {"EXCLUDEx", "*.iso"}, {"CONFIRM_EFS", ""}, {"RESCAN_UNCHANGED", "1"},
        {"SMBAUTH-1", R"({"SharePath":"\\\\srv\\share","Username":"bob","Password":"p","PasswordFormat":0})"},
        {"SMBAUTH-2", "not json"}},
       {"Exclude | *.iso", "Exclude regex | \\.bak$", "Network credentials | Log in to \\\\srv\\share as user 'bob'",
        "Network credentials | Log in to  as user ''"},
       {{"REXCLUDE-7", "\\.bak$"}, {"EXCLUDEx", "*.iso"}, {"CONFIRM_EFS", "1"}, {"RESCAN_UNCHANGED", "1"},
        {"SMBAUTH-1", R"({"SharePath":"\\\\srv\\share","Username":"bob","Password":"p","PasswordFormat":0})"},
        {"SMBAUTH-2", "not json"}}},
  };
  // The cases share one frame, so setEngineProps must replace all that the previous case left
  // behind. A row or a ticked box that survived would show up in the next comparison.
  for (const auto& c : cases) {
    frame.setEngineProps(c.in);
    EXPECT_EQ(rowTexts(widget<SourceItemTreeWidget>(&frame, "itemList")), c.rows) << c.what;
    EXPECT_EQ(frame.getEngineProps(), c.out) << c.what;
  }
  // Paths show in this platform's form, the stored value as it is.
  frame.setEngineProps({{"INCLUDE-0", "/tmp/q/docs"}});
  EXPECT_EQ(widget<SourceItemTreeWidget>(&frame, "itemList")->topLevelItem(0)->text(1), "/tmp/q/docs");
  EXPECT_EQ(widget<SourceItemTreeWidget>(&frame, "itemList")->topLevelItem(0)->toolTip(1), "/tmp/q/docs");
  // The stored value sits in column 0 under its own role, apart from the text shown in column 1.
  // Code that needs the value has to read the role, because the shown text may be in another form.
  EXPECT_EQ(widget<SourceItemTreeWidget>(&frame, "itemList")->topLevelItem(0)->data(0, ItemValueRole).toString(),
            "/tmp/q/docs");
  // Encrypted-file keys are a Windows matter: the box is not offered here, and a stored
  // confirmation stays as it was.
  EXPECT_TRUE(widget<QCheckBox>(&frame, "fileConfirmEFSCheck")->isHidden());
  frame.setEngineProps({{"INCLUDE-0", "/a"}, {"CONFIRM_EFS", "1"}});
  EXPECT_EQ(frame.getEngineProps().value("CONFIRM_EFS"), "1");
}

// "Add single folder..." opens in the user's home, then where the last folder was chosen.
TEST_F(FrameFixture, TheFolderChooserStartsAtHomeThenAtTheLastChoice) {
  QTemporaryDir chosen;
  // The trigger returns while the dialog is still open, which is why the test can look it up and
  // drive it on the next lines.
  widget<QAction>(&frame, "actionAdd_single_folder")->trigger();
  auto* d = openedDialog<QFileDialog>(&frame);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->directory().absolutePath(), QDir::homePath());
  d->setDirectory(chosen.path());
  d->selectFile(chosen.path());
  // QFileDialog declares accept() protected, while QDialog has it public. The call through the
  // base is still virtual and runs the file dialog's own version.
  static_cast<QDialog*>(d)->accept();
  ASSERT_EQ(widget<SourceItemTreeWidget>(&frame, "itemList")->topLevelItemCount(), 1);
  widget<QAction>(&frame, "actionAdd_single_folder")->trigger();
  d = openedDialog<QFileDialog>(&frame);
  ASSERT_TRUE(d);
  // Both sides go through QDir::absolutePath(), so a difference in how the temporary path is
  // written does not count as a different folder.
  EXPECT_EQ(d->directory().absolutePath(), QDir(chosen.path()).absolutePath());
  static_cast<QDialog*>(d)->reject();
}

TEST_F(FrameFixture, FreshKeysCountOnWithinOneMillisecond) {
  // The option is an entry too and counts towards the fallback number. "/a" gets the clock's key
  // and makes two entries; "/b" finds that key taken and gets 2 + 1 = 3; "/c" then gets 3 + 1 = 4.
  frame.setEngineProps({{"USE_WIN_VSS", "1"}});
  frame.fileItemDropped("/a");
  // The same millisecond: the counter starts at the number of entries plus one.
  frame.fileItemDropped("/b");
  frame.fileItemDropped("/c");
  // Puts in a key that the frame did not create, as a loaded item might have. The map now has five
  // entries, so the next drop within this millisecond starts at 6 and passes by the taken 5; the
  // one after it gets 7.
  frame.setEngineProps([&] {
    Map m = frame.getEngineProps();
    m.insert("INCLUDE-5", "/taken");
    return m;
  }());
  frame.fileItemDropped("/d");
  frame.fileItemDropped("/e");
  // With a new millisecond the clock's key is free again, so "/f" goes back to the long form
  // instead of counting on.
  now += 1;
  frame.fileItemDropped("/f");
  const Map got = frame.getEngineProps();
  EXPECT_EQ(got, (Map{{"USE_WIN_VSS", "1"},
                      {"INCLUDE-1700000000123", "/a"},
                      {"INCLUDE-3", "/b"},
                      {"INCLUDE-4", "/c"},
                      {"INCLUDE-5", "/taken"},
                      {"INCLUDE-6", "/d"},
                      {"INCLUDE-7", "/e"},
                      {"INCLUDE-1700000000124", "/f"}}));
}

TEST_F(FrameFixture, OnlyLocalFileUrlsAreDropped) {
  // Of the five lines two give a path. "%20" becomes a space, the web address and the file URL
  // with the host "nas" give nothing, and so does the blank line. The slash before a drive letter
  // is dropped, giving "C:/Users/a b", while "/data/x y" keeps its own.
  EXPECT_EQ(SourceItemTreeWidget::droppedPaths(
                "file:///data/x%20y\r\nhttp://host/x\r\nfile://nas/share/f\r\nfile:///C:/Users/a%20b\r\n\r\n"),
            (QStringList{"/data/x y", "C:/Users/a b"}));
  // The length is passed because the literal has a NUL in the middle: 9 + 1 + 9 = 19 bytes.
  // Without it QByteArray would stop at the NUL and the test would not cover the rest. The second
  // URL must not come out, either alone or joined to the first.
  EXPECT_EQ(SourceItemTreeWidget::droppedPaths(QByteArray("file:///a\0file:///b", 19)), QStringList{"/a"});

  frame.setEngineProps({});
  // Plays a whole drag in the order Qt delivers it, entry first and then the drop. The events only
  // point to the mime data, which is fine here because sendEvent() handles them before the lambda
  // returns.
  auto drop = [&](const QByteArray& list, const QString& format) {
    QMimeData data;
    data.setData(format, list);
    // A drop reaches the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Item views take drag events on their viewport, which passes them on to the widget's
    // handlers; the list itself is not the target of a real drop.
    QCoreApplication::sendEvent(widget<SourceItemTreeWidget>(&frame, "itemList")->viewport(), &enter);
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget<SourceItemTreeWidget>(&frame, "itemList")->viewport(), &event);
  };
  // Only this first drop has both the right format and a local URL. The second has a good URL
  // under the wrong format, and the third has the right format with a network URL, so one include
  // is expected in the end.
  drop("file:///data/x%20y\r\n", "text/uri-list");
  drop("file:///data/other\r\n", "text/plain");
  drop("smb://nas/share\r\n", "text/uri-list");
  EXPECT_EQ(frame.getEngineProps(), (Map{{"USE_WIN_VSS", "1"}, {"INCLUDE-1700000000123", "/data/x y"}}));
}

TEST_F(FrameFixture, ExclusionsAddAndEditInPlaceOfTheOldKey) {
  frame.setEngineProps({{"INCLUDE-0", "/data"}});
  widget<QAction>(&frame, "actionExclude")->trigger();
  auto* d = openedDialog<FileItemEditorDialog>(&frame);
  ASSERT_TRUE(d);
  EXPECT_TRUE(widget<QLabel>(d, "syntaxHelp")->isVisible());
  QTest::keyClicks(widget<QLineEdit>(d, "excludeText"), "/data/cache");
  ok(d);
  // The key carries the time at which the entry was added, and the prefix tells the kind: EXCLUDE
  // for a plain pattern, REXCLUDE once the box for regular expressions is ticked.
  EXPECT_EQ(frame.getEngineProps().value("EXCLUDE-1700000000123"), "/data/cache");

  // Editing turns it into a regular expression under a new key; the pattern keeps "/".
  now = 1700000000999;
  // "EXCLUDE-" sorts before "INCLUDE-", so the new exclusion is row 0. After the edit its key
  // starts with "REXCLUDE-" and sorts last, which is why the next selection takes row 1.
  selectRows(widget<SourceItemTreeWidget>(&frame, "itemList"), {0});
  EXPECT_TRUE(widget<QToolButton>(&frame, "itemEditButton")->isEnabled());
  QTest::mouseClick(widget<QToolButton>(&frame, "itemEditButton"), Qt::LeftButton);
  d = openedDialog<FileItemEditorDialog>(&frame);
  ASSERT_TRUE(d);
  EXPECT_EQ(widget<QLineEdit>(d, "excludeText")->text(), "/data/cache");
  EXPECT_FALSE(widget<QCheckBox>(d, "regexp")->isChecked());
  widget<QCheckBox>(d, "regexp")->setChecked(true);
  EXPECT_FALSE(widget<QLabel>(d, "syntaxHelp")->isVisible());
  widget<QLineEdit>(d, "excludeText")->setText("^/data/[a-z]+/cache$");
  ok(d);
  // Comparing the whole map also proves that the old EXCLUDE entry is gone; looking up the new key
  // alone would miss a leftover that still excludes files.
  EXPECT_EQ(frame.getEngineProps(), (Map{{"INCLUDE-0", "/data"}, {"REXCLUDE-1700000000999", "^/data/[a-z]+/cache$"}}));
  // A regular expression accepted unchanged keeps its pattern.
  selectRows(widget<SourceItemTreeWidget>(&frame, "itemList"), {1});
  QTest::mouseClick(widget<QToolButton>(&frame, "itemEditButton"), Qt::LeftButton);
  d = openedDialog<FileItemEditorDialog>(&frame);
  ASSERT_TRUE(d);
  EXPECT_TRUE(widget<QCheckBox>(d, "regexp")->isChecked());
  // isVisibleTo() asks about the label relative to the dialog, so the answer does not depend on
  // whether the dialog itself is on screen.
  EXPECT_FALSE(widget<QLabel>(d, "syntaxHelp")->isVisibleTo(d));
  ok(d);
  // The clock has not moved, so the expected key is the one the entry already had. Were a key
  // picked while the old entry was still in the map, it would count as taken and the entry would
  // end up as "REXCLUDE-3", from two entries plus one.
  EXPECT_EQ(frame.getEngineProps().value("REXCLUDE-1700000000999"), "^/data/[a-z]+/cache$");
  // Cancel changes nothing.
  const Map before = frame.getEngineProps();
  widget<QAction>(&frame, "actionExclude")->trigger();
  d = openedDialog<FileItemEditorDialog>(&frame);
  ASSERT_TRUE(d);
  widget<QLineEdit>(d, "excludeText")->setText("x");
  d->reject();
  EXPECT_EQ(frame.getEngineProps(), before);
}

// A blank pattern would exclude every file (the backup then finds none): the dialog
// stays open and says why, and no path of any kind is stored blank.
TEST_F(FrameFixture, ABlankExclusionOrIncludeIsRefused) {
  frame.setEngineProps({{"INCLUDE-0", "/data"}});
  const Map before = frame.getEngineProps();
  for (const char* typed : {"", "   ", "\t"}) {
    // Prints the typed text in quotes and with escapes, since a failure message with bare blanks
    // would not tell the cases apart.
    SCOPED_TRACE(::testing::PrintToString(std::string(typed)));
    widget<QAction>(&frame, "actionExclude")->trigger();
    auto* d = openedDialog<FileItemEditorDialog>(&frame);
    ASSERT_TRUE(d);
    EXPECT_FALSE(widget<QLabel>(d, "emptyError")->isVisible());
    // The tab case runs with the box ticked, so the refusal is checked for regular expressions as
    // well as for plain patterns.
    widget<QCheckBox>(d, "regexp")->setChecked(std::string(typed) == "\t");
    QTest::keyClicks(widget<QLineEdit>(d, "excludeText"), typed);
    ok(d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(widget<QLabel>(d, "emptyError")->isVisible());
    EXPECT_EQ(widget<QLabel>(d, "emptyError")->text(), "Enter a path or a pattern to exclude.");
    EXPECT_EQ(frame.getEngineProps(), before);
    // Typing takes the line away; a real pattern is then taken.
    QTest::keyClicks(widget<QLineEdit>(d, "excludeText"), "*.tmp");
    EXPECT_FALSE(widget<QLabel>(d, "emptyError")->isVisible());
    // Closes this round's dialog before the next round opens and looks up its own.
    d->reject();
  }
  // These three calls do not pass through a dialog, so the frame itself has to refuse blank
  // values. A null string, spaces only and a null regular expression must each leave the map as it
  // was.
  frame.fileItemDropped(QString());
  frame.addEngineProp(QStringLiteral("  "), FileItemKind::Include);
  frame.addEngineProp(QString(), FileItemKind::ExcludeRegex);
  EXPECT_EQ(frame.getEngineProps(), before);
}

// On a mapped drive the include and the excludes under it are stored in the share's
// names: the backup walks the share, so an exclude left as "N:/..." would match nothing
// and the unticked folder would be backed up.
TEST_F(FrameFixture, AMappedDrivesIncludeAndItsExcludesAreStoredAsTheShare) {
  QTemporaryDir drives;
  {
    // Stands in for a mapped drive: the file's name gives the letter N and its content the share
    // behind it. The inner block closes the file, so the text is on disk before anything reads it.
    QFile unc(drives.filePath("N.unc"));
    ASSERT_TRUE(unc.open(QIODevice::WriteOnly));
    unc.write("\\\\srv\\share");
  }
  // Has to be set before a path on N: is stored, because the drive is turned into its share at
  // that point.
  qputenv("QUARN_DRIVES_DIR", QFile::encodeName(drives.path()));
  frame.setEngineProps({});
  QTest::mouseClick(widget<QToolButton>(&frame, "itemAddButton"), Qt::LeftButton);
  auto* p = openedDialog<TreeFileFolderPicker>(&frame);
  ASSERT_TRUE(p);
  // What ticking N:/d and unticking N:/d/sub leaves in the picker's lists.
  pellory::testing::pickerModel(p)->setEntries({"N:/d"}, {"N:/d/sub"});
  widget<QDialogButtonBox>(p, "buttonBox")->button(QDialogButtonBox::Ok)->click();
  // "N:" is replaced by the share and the slashes turn round, so "N:/d/sub" becomes
  // "\\srv\share\d\sub". Entries from the picker are numbered from 0 rather than by the clock,
  // unlike those added one at a time.
  EXPECT_EQ(frame.getEngineProps(),
            (Map{{"INCLUDE-0", "\\\\srv\\share\\d"}, {"EXCLUDE-0", "\\\\srv\\share\\d\\sub"}, {"USE_WIN_VSS", "1"}}));
  // One added by hand goes the same way; a local path stays as it was.
  widget<QAction>(&frame, "actionExclude")->trigger();
  auto* d = openedDialog<FileItemEditorDialog>(&frame);
  ASSERT_TRUE(d);
  QTest::keyClicks(widget<QLineEdit>(d, "excludeText"), "N:/d/cache");
  ok(d);
  EXPECT_EQ(frame.getEngineProps().value("EXCLUDE-1700000000123"), "\\\\srv\\share\\d\\cache");
  // The environment belongs to the whole process, so the variable is removed again to keep later
  // tests from seeing the made-up drive.
  qunsetenv("QUARN_DRIVES_DIR");
  // What the frame stored names the share's folders for the backup's own matcher.
  EXPECT_EQ(frame.referencedShareRoots(), QStringList{"\\\\srv\\share"});
}

TEST_F(FrameFixture, ButtonsFollowTheSelectionAndDeleteTakesEverySelectedRow) {
  // By key order the rows are the exclude (0), the includes "/a" (1) and "/b" (2), and the
  // credentials (3); the selections below use these numbers.
  frame.setEngineProps({{"INCLUDE-0", "/a"}, {"INCLUDE-1", "/b"}, {"EXCLUDE-0", "/a/x"}, {"SMBAUTH-1", "{}"}});
  EXPECT_FALSE(widget<QToolButton>(&frame, "itemDelButton")->isEnabled());
  EXPECT_FALSE(widget<QToolButton>(&frame, "itemEditButton")->isEnabled());
  selectRows(widget<SourceItemTreeWidget>(&frame, "itemList"), {1});  // an include: never edited
  EXPECT_TRUE(widget<QToolButton>(&frame, "itemDelButton")->isEnabled());
  EXPECT_FALSE(widget<QToolButton>(&frame, "itemEditButton")->isEnabled());
  selectRows(widget<SourceItemTreeWidget>(&frame, "itemList"), {3});
  EXPECT_TRUE(widget<QToolButton>(&frame, "itemEditButton")->isEnabled());
  // Row 0 could be edited on its own, but with a second row selected editing is off, while
  // deleting works on the whole selection.
  selectRows(widget<SourceItemTreeWidget>(&frame, "itemList"), {0, 1});
  EXPECT_FALSE(widget<QToolButton>(&frame, "itemEditButton")->isEnabled());
  QTest::mouseClick(widget<QToolButton>(&frame, "itemDelButton"), Qt::LeftButton);
  EXPECT_EQ(frame.getEngineProps(), (Map{{"INCLUDE-1", "/b"}, {"SMBAUTH-1", "{}"}}));
  // Removing the last rows of an item without snapshots does not turn them on: only a
  // new item's empty map does.
  selectRows(widget<SourceItemTreeWidget>(&frame, "itemList"), {0, 1});
  // The first test shows that setEngineProps takes an empty map for a new item and ticks the
  // snapshot box. A deletion that leaves nothing must therefore rebuild the list without going
  // through that rule.
  QTest::mouseClick(widget<QToolButton>(&frame, "itemDelButton"), Qt::LeftButton);
  EXPECT_EQ(frame.getEngineProps(), Map{});
  EXPECT_FALSE(widget<QCheckBox>(&frame, "fileUseVSSCheck")->isChecked());
}

TEST_F(FrameFixture, ShareCredentialsTypedAndKept) {
  frame.setEngineProps({{"INCLUDE-0", "\\\\srv\\share\\d"}, {"EXCLUDE-0", "//srv/share/d/tmp"},
                        {"INCLUDE-1", "\\\\NAS\\Docs"}, {"REXCLUDE-0", "\\\\\\\\x\\\\y"}, {"INCLUDE-2", "C:/x"}});
  // The first two values name the same share with different slashes and give one root. The regular
  // expression begins with backslashes like a share but is a pattern, so it is left out, and
  // "C:/x" has no share. The roots come sorted, not in key order: the share of EXCLUDE-0 would
  // otherwise be first.
  EXPECT_EQ(frame.referencedShareRoots(), (QStringList{"\\\\NAS\\Docs", "\\\\srv\\share"}));
  widget<QAction>(&frame, "actionLog_in_to_network_share")->trigger();
  auto* d = openedDialog<WinSmbCredentialsDialog>(&frame);
  ASSERT_TRUE(d);
  EXPECT_EQ(widget<QComboBox>(d, "networkShare")->count(), 2);
  widget<QComboBox>(d, "networkShare")->setCurrentText("\\\\srv\\share");
  QTest::keyClicks(widget<QLineEdit>(d, "username"), "bob");
  QTest::keyClicks(widget<QLineEdit>(d, "password"), "typed-pw");
  ok(d);
  const QString value = frame.getEngineProps().value("SMBAUTH-1700000000123");
  // Qt's indented form, keys in order, a line break at the end.
  EXPECT_EQ(value,
            "{\n    \"Password\": \"typed-pw\",\n    \"PasswordFormat\": 0,\n    \"SharePath\": \"\\\\\\\\srv\\\\share\",\n"
            "    \"Username\": \"bob\"\n}\n");

  // A stored encrypted password comes back unchanged under a new key until "Reset".
  frame.setEngineProps(
      {{"SMBAUTH-5", R"({"SharePath":"\\\\srv\\share","Username":"bob","Password":"U0VBTEVE","PasswordFormat":2002})"}});
  now = 1700000000500;
  selectRows(widget<SourceItemTreeWidget>(&frame, "itemList"), {0});
  QTest::mouseClick(widget<QToolButton>(&frame, "itemEditButton"), Qt::LeftButton);
  d = openedDialog<WinSmbCredentialsDialog>(&frame);
  ASSERT_TRUE(d);
  EXPECT_FALSE(widget<QLineEdit>(d, "password")->isEnabled());
  // The field shows a fixed row of asterisks in place of the stored text. Accepting the dialog
  // must save the stored password and not this filler.
  EXPECT_EQ(widget<QLineEdit>(d, "password")->text(), "***************");
  ok(d);
  Map got = frame.getEngineProps();
  // Exactly one entry means that "SMBAUTH-5" was replaced, not joined by a second login for the
  // same share.
  ASSERT_EQ(got.size(), 1) << got.keys().join(",").toStdString();
  ASSERT_TRUE(got.contains("SMBAUTH-1700000000500"));
  WinSMBAuth kept;
  // Parsed rather than compared as text, because the dialog writes indented JSON while the input
  // was on one line. The password and its format number have to be kept together, as the number
  // says how the password is to be read.
  kept.fromJson(QJsonDocument::fromJson(got.first().toUtf8()).object());
  EXPECT_EQ(kept.Password, "U0VBTEVE");
  EXPECT_EQ(kept.PasswordFormat, 2002);
}

TEST_F(FrameFixture, EveryKeyTheFrameWritesIsOneTheBackupJobReads) {
  // The empty map ticks the snapshot box, which supplies the third option without the test setting
  // it.
  frame.setEngineProps({});
  frame.fileItemDropped("/data/a");
  ++now;
  frame.addEngineProp("/data/a/tmp", FileItemKind::Exclude);
  ++now;
  frame.addEngineProp("\\.bak$", FileItemKind::ExcludeRegex);
  ++now;
  widget<QAction>(&frame, "actionLog_in_to_network_share")->trigger();
  auto* d = openedDialog<WinSmbCredentialsDialog>(&frame);
  ASSERT_TRUE(d);
  // No include here points to a share, so the name is not among those offered. It is set as free
  // text, which works only because the box can be edited.
  widget<QComboBox>(d, "networkShare")->setCurrentText("\\\\nas\\docs");
  widget<QLineEdit>(d, "username")->setText("bob");
  widget<QLineEdit>(d, "password")->setText("share-pw");
  ok(d);
  widget<QCheckBox>(&frame, "fileRescanCheck")->setChecked(true);
  widget<QCheckBox>(&frame, "fileConfirmEFSCheck")->setChecked(true);

  const Map props = frame.getEngineProps();
  quarnc::tasks::backup::PropertyMap job;
  // The prefixes and option names written out here are the contract with the job. A key outside
  // both lists would be stored by the editor without having any effect on the backup.
  const QStringList read = {"INCLUDE", "EXCLUDE", "REXCLUDE", "SMBAUTH"};
  const QStringList flags = {"USE_WIN_VSS", "CONFIRM_EFS", "RESCAN_UNCHANGED"};
  for (auto it = props.cbegin(); it != props.cend(); ++it) {
    const bool known = flags.contains(it.key()) ||
                       std::any_of(read.begin(), read.end(), [&](const QString& p) { return it.key().startsWith(p + "-"); });
    EXPECT_TRUE(known) << it.key().toStdString();
    job[it.key().toStdString()] = it.value().toStdString();
  }
  // Four entries and three options make seven. A smaller number would mean that an entry was lost
  // or that two shared a key.
  EXPECT_EQ(job.size(), 7u);
  quarnc::config::CommandLineArguments args;
  // The account password differs from the share's on purpose, so a mix-up between them would show
  // in the check of the parsed credentials.
  args.Password = "account-pw";
  auto parsed = quarnc::tasks::backup::fileTypeEnginePropsParse(args, {}, job);
  ASSERT_TRUE(parsed) << parsed.error().Text();
  EXPECT_EQ(parsed->include, std::vector<std::string>{"/data/a"});
  EXPECT_EQ(parsed->exclude, std::vector<std::string>{"/data/a/tmp"});
  EXPECT_EQ(parsed->regexclude, std::vector<std::string>{"\\.bak$"});
  ASSERT_EQ(parsed->smbAuth.size(), 1u);
  EXPECT_EQ(parsed->smbAuth[0].SharePath, "\\\\nas\\docs");
  EXPECT_EQ(parsed->smbAuth[0].Username, "bob");
  EXPECT_EQ(parsed->smbAuth[0].Password, "share-pw");
  EXPECT_TRUE(parsed->useWinVSS);
  EXPECT_TRUE(parsed->confirmEFS);
  EXPECT_TRUE(parsed->rescanUnchanged);

  // An unticked option is absent, not "0": the job counts presence.
  widget<QCheckBox>(&frame, "fileUseVSSCheck")->setChecked(false);
  widget<QCheckBox>(&frame, "fileRescanCheck")->setChecked(false);
  widget<QCheckBox>(&frame, "fileConfirmEFSCheck")->setChecked(false);
  // Cleared first, because the loop below only adds or overwrites keys; the options of the first
  // run would otherwise stay and still count as set.
  job.clear();
  const Map plain = frame.getEngineProps();
  for (auto it = plain.cbegin(); it != plain.cend(); ++it) job[it.key().toStdString()] = it.value().toStdString();
  parsed = quarnc::tasks::backup::fileTypeEnginePropsParse(args, {}, job);
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(parsed->useWinVSS || parsed->confirmEFS || parsed->rescanUnchanged);
}

}  // namespace
}  // namespace pellory
