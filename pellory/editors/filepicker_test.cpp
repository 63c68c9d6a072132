// The file and folder picker on a temporary folder tree: ticks and the lists they make,
// the size line with its one request at a time, the standard exclusions, and the
// worker's stop.
#include "pellory/editors/filepicker.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "pellory/editors/editortesting.h"
#include "pellory/editors/fileengineframe.h"
#include "pellory/editors/fileicons.h"
#include "pellory/editors/filepickertesting.h"
#include "pellory/testing/by_name.h"

namespace pellory {
namespace {

using testing::widget;

using pellory::testing::openedDialog;

// A failed ASSERT_TRUE leaves only this helper; the calling test runs on with the file missing.
void writeFile(const QString& path, qint64 size) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(size, 'x'));
}

// A/f1 8 KiB, A/f2 4 KiB, A/sub/g 5000 bytes, B/h 100 bytes.
struct Tree {
  // Removes the folder tree from the disk when the test's Tree goes out of scope.
  QTemporaryDir dir;
  Tree() {
    writeFile(path("A/f1"), 8192);
    writeFile(path("A/f2"), 4096);
    writeFile(path("A/sub/g"), 5000);
    writeFile(path("B/h"), 100);
  }
  QString path(const QString& rel) const { return dir.path() + "/" + rel; }
};

using pellory::testing::pickerRow;

void tick(TreeFileFolderPicker* p, const QString& path, Qt::CheckState state) {
  pellory::testing::pickerTick(p, path, state);
}

// Reads the mark through the check state role, so it shows what the model derives from its lists
// at this moment.
Qt::CheckState shown(TreeFileFolderPicker* p, const QString& path) {
  return Qt::CheckState(pickerRow(p, path).data(Qt::CheckStateRole).toInt());
}

bool enabled(TreeFileFolderPicker* p, const QString& path) {
  return pickerRow(p, path).flags().testFlag(Qt::ItemIsEnabled);
}

TEST(TreeFileFolderPicker, TickAndUntickThroughTheFrameGiveTheKeysAndTheRealSize) {
  Tree tree;
  FileEngineFrame frame(nullptr);
  // The include carries the number 9 and the regular expression the number 1, so the comparison at
  // the end can show which numbers survive.
  frame.setEngineProps({{"REXCLUDE-1", "x$"}, {"USE_WIN_VSS", "1"}, {"INCLUDE-9", "/gone"}});
  QTest::mouseClick(widget<QToolButton>(&frame, "itemAddButton"), Qt::LeftButton);
  auto* p = openedDialog<TreeFileFolderPicker>(&frame);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->includes(), QStringList{"/gone"});
  // An include that no longer exists measures 0; unticking it in the tree is not
  // possible, so it goes with the list.
  ASSERT_TRUE(QTest::qWaitFor([&] { return widget<QLabel>(p, "sizeCalc")->text() == "0 B"; }));
  // This emits no signal, so the size line keeps its "0 B" and nothing is asked until the next
  // tick.
  pellory::testing::pickerModel(p)->removeEntriesUnder("/gone");
  p->showRoot(tree.dir.path());
  pickerRow(p, tree.path("A"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return widget<QLabel>(p, "sizeCalc")->text() == "0 B"; }));

  tick(p, tree.path("A"), Qt::Checked);
  // The tick's dataChanged runs updateSizeLabel, which finds A missing from the cache.
  EXPECT_EQ(widget<QLabel>(p, "sizeCalc")->text(), "Calculating size...");
  tick(p, tree.path("A/sub"), Qt::Unchecked);
  // A holds 8192 + 4096 + 5000 = 17288 bytes; less the 5000 of A/sub that leaves 12288, exactly 12
  // KB.
  ASSERT_TRUE(QTest::qWaitFor([&] { return widget<QLabel>(p, "sizeCalc")->text() == "12 KB"; }))
      << widget<QLabel>(p, "sizeCalc")->text().toStdString();
  EXPECT_EQ(shown(p, tree.path("A")), Qt::Checked);
  EXPECT_EQ(shown(p, tree.path("A/sub")), Qt::Unchecked);
  EXPECT_TRUE(enabled(p, tree.path("A/sub")));
  EXPECT_EQ(shown(p, tree.path("A/sub/g")), Qt::Unchecked);
  // A/sub stays enabled because the exclude is its own, while g lies below it and is disabled.
  EXPECT_FALSE(enabled(p, tree.path("A/sub/g")));
  // The root is in neither list, but the include A lies below it.
  EXPECT_EQ(shown(p, tree.dir.path()), Qt::PartiallyChecked);
  EXPECT_EQ(shown(p, tree.path("B")), Qt::Unchecked);

  widget<QDialogButtonBox>(p, "buttonBox")->button(QDialogButtonBox::Ok)->click();
  const EngineProps got = frame.getEngineProps();
  // The new include is numbered from 0, not 9, and "/gone" has left with its entry. The regular
  // expression and the USE_WIN_VSS setting come through the picker unchanged.
  EXPECT_EQ(got, (EngineProps{{"INCLUDE-0", tree.path("A")},
                              {"EXCLUDE-0", tree.path("A/sub")},
                              {"REXCLUDE-1", "x$"},
                              {"USE_WIN_VSS", "1"}}));
  EXPECT_EQ(widget<SourceItemTreeWidget>(&frame, "itemList")->topLevelItem(0)->text(0), "Exclude");
  EXPECT_EQ(widget<SourceItemTreeWidget>(&frame, "itemList")->topLevelItem(1)->text(0), "Include");
}

TEST(TreeFileFolderPicker, TicksFollowTheListsAndSiblingsWithALongerNameStay) {
  Tree tree;
  // The three names share a prefix, so a comparison without the separator would take Database for
  // something below Data.
  for (const char* d : {"d/Data/x", "d/Database", "d/Datum"}) QDir().mkpath(tree.path(d));
  // The includes are given out of order on purpose: setEntries keeps them so, and the first tick
  // sorts them.
  TreeFileFolderPicker p({tree.path("d/Data"), tree.path("d/Database"), tree.path("d/Data/x")},
                         {tree.path("d/Datum")});
  p.showRoot(tree.dir.path());
  // Ticking the folder drops only what lies below it, not the sibling Database.
  tick(&p, tree.path("d/Data"), Qt::Checked);
  // Data/x is gone because the include of Data covers it.
  EXPECT_EQ(p.includes(), (QStringList{tree.path("d/Data"), tree.path("d/Database")}));
  tick(&p, tree.path("d/Data"), Qt::Unchecked);
  // Data was an include itself, so unticking it removes that entry and adds no exclude.
  EXPECT_EQ(p.includes(), QStringList{tree.path("d/Database")});
  // Something below counts only below the separator: Data shows unchecked, d partial.
  EXPECT_EQ(shown(&p, tree.path("d/Data")), Qt::Unchecked);
  EXPECT_EQ(shown(&p, tree.path("d")), Qt::PartiallyChecked);
  EXPECT_EQ(p.excludes(), QStringList{tree.path("d/Datum")});

  // Unticking a file under an included folder excludes it; ticking it again while the
  // folder stays included leaves it excluded.
  tick(&p, tree.path("A"), Qt::Checked);
  // A/f1 is included only through A, so unticking it has to add an exclude; sorting puts it before
  // d/Datum.
  tick(&p, tree.path("A/f1"), Qt::Unchecked);
  EXPECT_EQ(p.excludes(), (QStringList{tree.path("A/f1"), tree.path("d/Datum")}));
  // Ticking drops the file's own exclude, and since A already covers the file no include is added.
  // The file shows as checked again.
  tick(&p, tree.path("A/f1"), Qt::Checked);
  EXPECT_EQ(p.excludes(), (QStringList{tree.path("d/Datum")}));
  EXPECT_EQ(shown(&p, tree.path("A/f1")), Qt::Checked);
  // Unticking the included folder keeps the excludes below it; ticking it again clears them.
  tick(&p, tree.path("A/sub"), Qt::Unchecked);
  // A is in the includes, so only that entry is removed and the exclude of A/sub outlives it.
  tick(&p, tree.path("A"), Qt::Unchecked);
  EXPECT_EQ(p.includes(), QStringList{tree.path("d/Database")});
  EXPECT_TRUE(p.excludes().contains(tree.path("A/sub")));
  // Ticking first clears everything at or below A, the leftover exclude included.
  tick(&p, tree.path("A"), Qt::Checked);
  EXPECT_FALSE(p.excludes().contains(tree.path("A/sub")));
}

TEST(TreeFileFolderPicker, SizeLineQualifiersAndOneRequestAtATime) {
  Tree tree;
  // The second case is 17288 + 100 - 5000 = 12388 bytes, or 12.10 KB; the fourth is A alone, 17288
  // bytes or 16.88 KB. Network paths add 0 and only choose the qualifier, whichever way their
  // slashes lean.
  struct Case {
    QStringList includes, excludes;
    QString want;
  } cases[] = {
      {{}, {}, "0 B"},
      {{tree.path("A"), tree.path("B")}, {tree.path("A/sub")}, "12.10 KB"},
      {{"\\\\srv\\share\\d", tree.path("B")}, {}, "Over 100 B"},
      {{tree.path("A")}, {"//srv/share/x"}, "Under 16.88 KB"},
      {{"//srv/share/d", tree.path("B")}, {"\\\\srv\\share\\d\\t"}, "Approximately 100 B"},
  };
  for (const auto& c : cases) {
    TreeFileFolderPicker p(c.includes, c.excludes);
    // The constructor has already sent the first request before the spy listens. The event loop
    // does not run during the loop below, so that request stays pending and blocks the five calls.
    QSignalSpy asked(&p, &TreeFileFolderPicker::needItemSize);
    // Every change of the model asks again, but never while an answer is on the way.
    for (int i = 0; i < 5; ++i) p.updateSizeLabel();
    EXPECT_LE(asked.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget<QLabel>(&p, "sizeCalc")->text() == c.want; }, 10000))
        << c.want.toStdString() << " != " << widget<QLabel>(&p, "sizeCalc")->text().toStdString();
    // Network paths are counted as well, since their unmeasured answers go into the cache too.
    EXPECT_EQ(p.measuredPathCount(), c.includes.size() + c.excludes.size());
    // Measured once for the picker's life: the same selection asks nothing again.
    const int before = asked.count();
    p.updateSizeLabel();
    EXPECT_EQ(asked.count(), before);
  }
}

TEST(TreeFileFolderPicker, StandardExclusionsOnPathTexts) {
  // 0x2 + 0x4 + 0x400 = 0x406, the full set the link rule asks for.
  constexpr quint32 hsr = kAttributeHidden | kAttributeSystem | kAttributeReparsePoint;
  // The cases come largely in pairs that differ in one respect: the case of the drive letter, the
  // missing system bit, another drive, or a folder deeper than the root.
  struct Case {
    const char* path;
    quint32 attributes;
    bool hidden;
  } cases[] = {
      {"C:/pagefile.sys", 0, true},       {"c:/pagefile.sys", 0, false},  // names compare exactly
      {"C:/hiberfil.sys", 0, true},       {"C:/swapfile.sys", 0, true},
      {"C:/Recovery", 0, true},           {"C:/Recovery/x", 0, false},
      {"C:/Users/All Users", hsr, true},  {"c:/ProgramData/Link", hsr, true},
      {"C:/Users/x", kAttributeHidden | kAttributeReparsePoint, false},
      {"D:/link", hsr, false},            {"D:/$Recycle.Bin", 0, true},
      {"E:/system volume information", 0, true}, {"E:/data/$RECYCLE.BIN", 0, false},
      {"C:/Windows", 0, false},           {"/home/ann", 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(standardExclusionHides(c.path, c.attributes), c.hidden) << c.path;

  Tree tree;
  QFile::link(tree.path("A"), tree.path(".link"));
  // The link points to a plain folder, yet its own name and type are what count.
  EXPECT_EQ(fileAttributesOf(tree.path(".link")), quint32(kAttributeHidden | kAttributeReparsePoint));
  EXPECT_EQ(fileAttributesOf(tree.path("A")), 0u);
  // A missing file gives the same 0 as an ordinary one, so 0 does not prove that the file exists.
  EXPECT_EQ(fileAttributesOf(tree.path("missing")), 0u);
}

TEST(TreeFileFolderPicker, TheWalkCountsHiddenFilesSkipsLinksAndStopsWithin100Entries) {
  Tree tree;
  writeFile(tree.path("A/.hidden"), 10);
  // Neither link may add the 100 bytes of B/h, whether it points to the file or to its folder.
  QFile::link(tree.path("B/h"), tree.path("A/link-to-h"));
  QFile::link(tree.path("B"), tree.path("A/link-to-B"));
  int asks = 0;
  // The 10 bytes of .hidden are in the sum. The folder has far fewer than 100 entries, so the
  // callback is not reached here.
  EXPECT_EQ(measurePath(tree.path("A"), [&] { return ++asks, false; }), 8192 + 4096 + 5000 + 10);
  // A single file is answered from its lstat without asking `stop`, so even a constant yes does
  // not give -1.
  EXPECT_EQ(measurePath(tree.path("A/f2"), [] { return true; }), 4096);
  EXPECT_EQ(measurePath(tree.path("missing"), [] { return true; }), 0);

  for (int i = 0; i < 1000; ++i) writeFile(tree.path(QStringLiteral("many/%1").arg(i)), 1);
  asks = 0;
  EXPECT_EQ(measurePath(tree.path("many"), [&] { return ++asks, false; }), 1000);
  // 1000 entries at one question per 100 make 10.
  EXPECT_EQ(asks, 10);
  int seen = 0;
  // The third question is the first to get a yes, and the sum gathered so far is discarded for -1.
  EXPECT_EQ(measurePath(tree.path("many"), [&] { return ++seen >= 3; }), -1);
  EXPECT_EQ(seen, 3);  // stopped at the 300th entry
}

TEST(TreeFileFolderPicker, TheWorkerAnswersStoppedOnceItsThreadIsAskedToEnd) {
  // The spy keeps its arguments as QVariants, so the type must be known; outside this test the
  // picker's constructor registers it.
  qRegisterMetaType<TreeFileFolderPathInfo>("TreeFileFolderPathInfo");
  Tree tree;
  QThread thread;
  // Declared after the thread, so it is destroyed first, when the thread has already been waited
  // for.
  TreeFileFolderDiskWorker worker;
  worker.moveToThread(&thread);
  QSignalSpy answers(&worker, &TreeFileFolderDiskWorker::gotItemSize);
  thread.start();
  auto ask = [&](const QString& path) {
    // Queued calls run on the worker's thread in the order they were posted, so the answers can be
    // told apart by position.
    QMetaObject::invokeMethod(&worker, "calculateItemSize", Qt::QueuedConnection, Q_ARG(QString, path));
  };
  ask(tree.path("A"));
  ask("//srv/share/d");
  // Both answers must be in before the interruption, or the first measurement could itself come
  // back stopped.
  ASSERT_TRUE(QTest::qWaitFor([&] { return answers.count() == 2; }));
  thread.requestInterruption();
  // A has too few entries for the walk to ask whether to stop, so this -1 comes from the worker's
  // check before measuring.
  ask(tree.path("A"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return answers.count() == 3; }));
  thread.quit();
  thread.wait();
  auto info = [&](int i) { return answers.at(i).at(0).value<TreeFileFolderPathInfo>(); };
  EXPECT_EQ(info(0).size, 8192 + 4096 + 5000);
  EXPECT_FALSE(info(0).unmeasured);
  // The size alone would look like an empty folder; the flag is what marks a path as not measured.
  EXPECT_EQ(info(1).size, 0);
  EXPECT_TRUE(info(1).unmeasured);
  EXPECT_EQ(info(2).path, tree.path("A"));
  EXPECT_EQ(info(2).size, -1);
}

TEST(FileTypeIconCache, OneLookupPerExtensionCaseSensitive) {
  FileTypeIconCache cache;
  cache.iconFor("report.PDF");
  cache.iconFor("notes.pdf");
  // "PDF" and "pdf" are separate keys, so each costs a lookup.
  EXPECT_EQ(cache.lookups(), 2);
  cache.iconFor("other.pdf");
  // Only the last part of "archive.tar.PDF" is the key, and it is already cached.
  cache.iconFor("archive.tar.PDF");
  EXPECT_EQ(cache.lookups(), 2);
  cache.iconFor("README");
  // A name without a dot is kept under the whole name.
  EXPECT_TRUE(cache.extensions().contains("README"));
  // The map sorts by character code, so capitals come before small letters.
  EXPECT_EQ(cache.extensions(), (QStringList{"PDF", "README", "pdf"}));
}

}  // namespace
}  // namespace pellory
