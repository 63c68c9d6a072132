// The disk-image frame: reading the disk list and the include and exclude paths, the
// tree's check marks in both directions, and the real "windisk-browse" through the real
// elevator over two disk images.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <memory>

#include "pellory/editors/engineframes.h"
#include "pellory/editors/windiskframe.h"
#include "pellory/core/displaytexts.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/gui_test.h"
#include "pellory/testing/modal.h"
#include "tests/support/disk_images.h"
#include "tests/support/elevator.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/temp_dir.h"

namespace pellory {
namespace {

using testing::widget;

using pellory::testing::onModalBox;

// Disk A: space before the first partition, a named ESP, a lettered data volume.
// Disk B: three partitions, the middle one without a known used size.
const char* const kTwoDisks = R"([
 {"ID": "A", "Caption": "Disk A", "Size": 68719476736, "Partitions": [
   {"DeviceName": "\\Device\\Harddisk0\\Partition0", "Size": 1048576},
   {"DeviceName": "\\Device\\HarddiskVolume1", "VolumeName": "EFI ESP", "Filesystem": "FAT32", "Size": 8388608,
    "UsedSize": 1024, "BytesPerFilesystemCluster": 4096},
   {"DeviceName": "\\Device\\HarddiskVolume2", "VolumeName": "Data", "DriveLetter": "D:", "Size": 1073741824,
    "UsedSize": 536870912, "BytesPerFilesystemCluster": 4096}]},
 {"ID": "B", "Caption": "Disk B", "Size": 1099511627776.7, "Partitions": [
   {"DeviceName": "\\Device\\HarddiskVolume3", "DriveLetter": "E:", "Size": 1048576, "BytesPerFilesystemCluster": 512},
   {"DeviceName": "\\Device\\HarddiskVolume4", "Filesystem": "NTFS", "Size": 2097152, "UsedSize": 9},
   {"DeviceName": "\\DEVICE\\HARDDISK1\\PARTITION0", "Size": 4096}]}
])";

// Builds the result a finished child would deliver, so that tests can call gotDiskList directly.
// The default exit code 0 leads to the parser; a nonzero one leads to the error box with the
// stderr text.
CommandOutput listed(const QByteArray& out, int code = 0, const QByteArray& err = {}) {
  CommandOutput o;
  o.exitCode = code;
  o.stdoutBytes = out;
  o.stderrBytes = err;
  return o;
}

TEST(WinDiskRecords, PathsLabelsAndTheListRead) {
  struct PathCase {
    QString value;
    bool ok;
    DiskPath::Kind kind;
    QString disk;
    int partition;
    QString reason;
  } paths[] = {
      {"/", true, DiskPath::All, "", -1, ""},
      {"/A", true, DiskPath::Disk, "A", -1, ""},
      {"/A/2", true, DiskPath::Partition, "A", 2, ""},
      {"/A/-1", true, DiskPath::Partition, "A", -1, ""},
      {"/A/+3", true, DiskPath::Partition, "A", 3, ""},
      {"A", false, DiskPath::All, "", 0, "Missing leading slash in A"},
      {"", false, DiskPath::All, "", 0, "Unexpected separator count in "},
      {"/A/1/2", false, DiskPath::All, "", 0, "Unexpected separator count in /A/1/2"},
      {"/A/x", false, DiskPath::All, "", 0, "Expected numeric partition index in /A/x"},
      {"/A/ 1", false, DiskPath::All, "", 0, "Expected numeric partition index in /A/ 1"},
      {"/A/99999999999", false, DiskPath::All, "", 0, "Expected numeric partition index in /A/99999999999"},
  };
  for (const auto& c : paths) {
    DiskPath p;
    QString reason;
    ASSERT_EQ(parseDiskPath(c.value, p, reason), c.ok) << c.value.toStdString();
    // For refused values the kind, disk and index in the table are mere fillers; the reason is
    // what counts.
    if (!c.ok) {
      EXPECT_EQ(reason, c.reason);
      continue;
    }
    EXPECT_EQ(p.kind, c.kind) << c.value.toStdString();
    EXPECT_EQ(p.disk, c.disk);
    if (c.kind == DiskPath::Partition) {
      EXPECT_EQ(p.partition, c.partition);
    }
  }

  struct LabelCase {
    QString volume, letter, fs, label;
  } labels[] = {{"Data", "D:", "NTFS", "Data (D:)"},
                {"Data", "", "NTFS", "Data"},
                {"", "D:", "NTFS", "D:"},
                {"", "", "NTFS", "NTFS volume"},
                {"", "", "", "Unlabelled partition"}};
  // Each row of the table drops a better source for the label, walking partitionLabel from volume
  // name with letter down to the fixed text.
  for (const auto& c : labels) {
    WinDisk::Partition p;
    p.VolumeName = c.volume;
    p.DriveLetter = c.letter;
    p.Filesystem = c.fs;
    EXPECT_EQ(partitionLabel(p), c.label);
  }

  QList<WinDisk> disks;
  QString error;
  ASSERT_TRUE(parseDiskList(kTwoDisks, disks, error));
  ASSERT_EQ(disks.size(), 2);
  EXPECT_EQ(disks[1].Size, 1099511627776) << "numbers are cut to integers";
  EXPECT_EQ(disks[1].Partitions[1].UsedSize, 9);
  EXPECT_EQ(disks[0].Partitions[0].VolumeName, "") << "a missing key reads empty";
  // Cut off in the middle of an object, so the parser itself fails and its text must come back.
  EXPECT_FALSE(parseDiskList("[{\"ID\": ", disks, error));
  EXPECT_FALSE(error.isEmpty());
  // Valid JSON, so the call succeeds; an object document simply has an empty array.
  ASSERT_TRUE(parseDiskList("{\"ID\": \"A\"}", disks, error));
  EXPECT_TRUE(disks.isEmpty()) << "a document that is not an array lists no disk";
}

// A frame whose own listing never ends; the tests hand it the listing they want.
class WinDiskFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The script must be in place before the frame exists, because the constructor starts a
    // listing at once.
    folder.installScript("exec sleep 600\n");
    frame = std::make_unique<WinDiskEngineFrame>(nullptr);
  }
  void load(const char* json = kTwoDisks) {
    // Calls the slot as if the worker had finished. The ASSERT below ends only this helper, not
    // the calling test.
    frame->gotDiskList(listed(json));
    ASSERT_TRUE(widget<QTreeWidget>(frame, "diskTree")->isEnabled());
  }
  // Null until a list has been loaded and again after a refresh; disk() and marks() rely on it, so
  // call them only with a loaded tree.
  QTreeWidgetItem* root() const { return widget<QTreeWidget>(frame, "diskTree")->topLevelItem(0); }
  QTreeWidgetItem* disk(int i) const { return root()->child(i); }
  // Every row's state, root first, as "1" (checked) or "0".
  QString marks() const {
    // One group for the root, then one per disk with the disk's own mark first. "0 1011 0000"
    // reads: root off; disk A on with partition 0 off and 1 and 2 on; disk B and its three
    // partitions off.
    QString s = root()->checkState(0) == Qt::Checked ? "1" : "0";
    for (int i = 0; i < root()->childCount(); ++i) {
      s += ' ';
      s += disk(i)->checkState(0) == Qt::Checked ? '1' : '0';
      for (int j = 0; j < disk(i)->childCount(); ++j) s += disk(i)->child(j)->checkState(0) == Qt::Checked ? '1' : '0';
    }
    return s;
  }

  // Declared before the frame, so it is destroyed after it: the frame and the worker it owns go
  // while the folder object still exists.
  pellory::testing::InstallFolder folder;
  std::unique_ptr<WinDiskEngineFrame> frame;
};

TEST_F(WinDiskFrame, TheListShowsDisksAndPartitionsWithTheirSizes) {
  EXPECT_FALSE(widget<QTreeWidget>(frame, "diskTree")->isEnabled()) << "loading";
  EXPECT_FALSE(widget<QToolButton>(frame, "refresh")->isEnabled());
  load();
  ASSERT_EQ(widget<QTreeWidget>(frame, "diskTree")->topLevelItemCount(), 1);
  EXPECT_EQ(root()->text(0), "All disks (2)");
  EXPECT_EQ(disk(0)->text(0), "Disk A");
  // Sizes use binary steps: 68719476736 is 64 times 2 to the 30th.
  EXPECT_EQ(disk(0)->text(2), "64 GB");
  EXPECT_EQ(disk(0)->text(1), "");
  EXPECT_EQ(disk(0)->child(0)->text(0), "Unlabelled partition");
  EXPECT_EQ(disk(0)->child(0)->foreground(0).color(), QColor(128, 128, 128));
  EXPECT_EQ(disk(0)->child(0)->text(1), "") << "no cluster size, no data size";
  EXPECT_EQ(disk(0)->child(2)->text(0), "Data (D:)");
  EXPECT_EQ(disk(0)->child(2)->text(1), "512 MB");
  EXPECT_EQ(disk(0)->child(2)->text(2), "1 GB");
  EXPECT_NE(disk(0)->child(2)->foreground(0).color(), QColor(128, 128, 128));
  // This partition has a cluster size but no used size, so a zero is printed. The next one has a
  // used size of 9 but no cluster size, so its cell stays empty.
  EXPECT_EQ(disk(1)->child(0)->text(1), "0 B");
  EXPECT_EQ(disk(1)->child(1)->text(0), "NTFS volume");
  EXPECT_EQ(disk(1)->child(1)->text(1), "");
  EXPECT_EQ(disk(1)->child(2)->foreground(0).color(), QColor(128, 128, 128)) << "matched without regard to case";
  // Only the label and data size columns are greyed; the total size keeps its normal colour.
  EXPECT_NE(disk(1)->child(2)->foreground(2).color(), QColor(128, 128, 128));
  EXPECT_EQ(disk(1)->child(2)->data(0, WinDiskEngineFrame::ListIndexRole).toInt(), 2);

  // A second list replaces the first without a refresh in between; the root row remains even with
  // no disks below it.
  frame->gotDiskList(listed("[]"));
  EXPECT_EQ(root()->text(0), "All disks (0)");
  EXPECT_EQ(root()->childCount(), 0);
}

TEST_F(WinDiskFrame, SettingsGivenWhileLoadingAreKeptAndAppliedWhenTheListArrives) {
  const EngineProps stored{{"INCLUDE-1", "/A"}, {"EXCLUDE-2", "/A/0"}, {"FORENSIC_MODE", "1"}};
  frame->setEngineProps(stored);
  EXPECT_EQ(frame->getEngineProps(), stored);
  // While a pending map exists, getEngineProps returns it without looking at the widgets, so the
  // box has no effect on what is saved.
  widget<QCheckBox>(frame, "forensicMode")->setChecked(false);
  EXPECT_EQ(frame->getEngineProps(), stored) << "a change while loading does not last";
  load();
  // Including A ticks the disk and its three partitions, then the exclude clears partition 0; B
  // stays off.
  EXPECT_EQ(marks(), "0 1011 0000");
  EXPECT_TRUE(widget<QCheckBox>(frame, "forensicMode")->isChecked());
  // The rows are written in tree order, "/A" and then "/A/0", so the new numbers 1 and 2 happen to
  // equal the stored ones and the maps compare equal.
  EXPECT_EQ(frame->getEngineProps(), stored);

  // Ticking partition 2 of B: one counter for both kinds.
  disk(1)->child(2)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(frame->getEngineProps(),
            (EngineProps{{"INCLUDE-1", "/A"}, {"EXCLUDE-2", "/A/0"}, {"INCLUDE-3", "/B/2"}, {"FORENSIC_MODE", "1"}}));

  // A refresh keeps the choice shown.
  const EngineProps shown = frame->getEngineProps();
  // The click starts another listing that never answers, so the frame is back in its loading state
  // and must hand out the choice it took from the tree.
  QTest::mouseClick(widget<QToolButton>(frame, "refresh"), Qt::LeftButton);
  EXPECT_EQ(frame->getEngineProps(), shown);
  // The new tree starts unchecked; the marks can only come from the pending map applied to it.
  load();
  EXPECT_EQ(frame->getEngineProps(), shown);
}

TEST_F(WinDiskFrame, EachRowWritesOnlyWhereItDiffersFromItsParent) {
  load();
  struct Case {
    EngineProps in, out;
    QString marks;
  } cases[] = {
      {{{"INCLUDE-7", "/"}}, {{"INCLUDE-1", "/"}}, "1 1111 1111"},
      {{{"EXCLUDE-1", "/"}}, {}, "0 0000 0000"},
      {{{"INCLUDE-1", "/A/0"}}, {{"INCLUDE-1", "/A/0"}}, "0 0100 0000"},
      {{{"INCLUDE-1", "/"}, {"EXCLUDE-2", "/A/1"}}, {{"INCLUDE-1", "/"}, {"EXCLUDE-2", "/A/1"}}, "1 1101 1111"},
      {{{"INCLUDE-1", "/A"}, {"EXCLUDE-2", "/A/0"}, {"INCLUDE-3", "/B/2"}},
       {{"INCLUDE-1", "/A"}, {"EXCLUDE-2", "/A/0"}, {"INCLUDE-3", "/B/2"}},
       "0 1011 0001"},
      // The most specific entry wins, whatever the key order.
      {{{"EXCLUDE-1", "/B/0"}, {"INCLUDE-2", "/B"}, {"INCLUDE-3", "/"}},
       {{"INCLUDE-1", "/"}, {"EXCLUDE-2", "/B/0"}},
       "1 1111 1011"},
      {{{"FORENSIC_MODE", "true"}}, {}, "0 0000 0000"},
      // A map without entries after one with them: nothing stays checked.
      {{}, {}, "0 0000 0000"},
  };
  // The input numbers are free, the output ones are not: INCLUDE-7 "/" comes back as INCLUDE-1. An
  // excluded root equals the default and writes nothing, and "/B" disappears when the root is
  // already included, as B then matches its parent.
  for (const auto& c : cases) {
    frame->setEngineProps(c.in);
    EXPECT_EQ(marks(), c.marks) << c.in.keys().join(',').toStdString();
    EXPECT_EQ(frame->getEngineProps(), c.out) << c.in.keys().join(',').toStdString();
    // Ticks every row before the next case, so its expected marks also prove that setEngineProps
    // starts from a cleared tree.
    frame->setEngineProps({{"INCLUDE-1", "/"}});
  }
  // A choice shown before does not survive a map that names less.
  frame->setEngineProps({{"INCLUDE-1", "/A"}});
  // An empty map has no entry that would untick A; the reset inside setEngineProps has to do it.
  frame->setEngineProps({});
  EXPECT_EQ(marks(), "0 0000 0000");
  frame->setEngineProps({{"FORENSIC_MODE", "1"}});
  EXPECT_EQ(frame->getEngineProps(), (EngineProps{{"FORENSIC_MODE", "1"}}));
}

TEST_F(WinDiskFrame, ChecksFlowDownOnly) {
  load();
  // Setting the mark from code emits the same itemChanged signal as a click, so the slot does the
  // copying here.
  disk(0)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(marks(), "0 1111 0000");
  disk(0)->child(1)->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(marks(), "0 1101 0000") << "the disk row keeps its own mark";
  // Partition 1 of A was cleared by hand just before; a change at the root overrides such single
  // choices.
  root()->setCheckState(0, Qt::Checked);
  EXPECT_EQ(marks(), "1 1111 1111");
  root()->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(marks(), "0 0000 0000");
}

TEST_F(WinDiskFrame, EntriesItCannotShowAreReportedSkippedAndNotWrittenBack) {
  load();
  struct Case {
    QString key, value, message, details;
  } cases[] = {
      {"INCLUDE-1", "A", "Protected Item using unsupported setting or feature", "Missing leading slash in A"},
      {"INCLUDE-1", "/A/1/2", "Protected Item using unsupported setting or feature",
       "Unexpected separator count in /A/1/2"},
      {"EXCLUDE-1", "/A/x", "Protected Item using unsupported setting or feature",
       "Expected numeric partition index in /A/x"},
      {"include-1", "/A", "Protected Item using unsupported setting or feature", "include-1"},
      {"INCLUDE-1", "/Z", "Missing selected disk", "Z"},
      {"EXCLUDE-1", "/Z", "Missing excluded disk", "Z"},
      {"INCLUDE-1", "/Z/0", "Missing selected disk", "Z"},
      {"INCLUDE-1", "/A/9", "Missing selected partition", "Disk A Partition 9"},
      {"INCLUDE-1", "/A/-1", "Missing selected partition", "Disk A Partition -1"},
      {"EXCLUDE-1", "/B/3", "Missing excluded partition", "Disk B Partition 3"},
  };
  // Each case pairs one bad entry with a good one. Disk A has rows 0 to 2, so index 9 is out of
  // range; -1 parses as a number and fails the same range check; index 3 is the first one past the
  // end of B. For "/Z/0" the disk is looked up first, so the disk is reported and not the
  // partition.
  for (const auto& c : cases) {
    QString message, details;
    // Set up before the call, because the box appears inside setEngineProps and the texts are
    // compared right after it returns.
    onModalBox([&](QMessageBox* box) {
      message = box->text().trimmed();
      details = box->detailedText();
    });
    frame->setEngineProps({{c.key, c.value}, {"INCLUDE-9", "/B/1"}});
    EXPECT_EQ(message, c.message) << c.value.toStdString();
    EXPECT_EQ(details, c.details) << c.value.toStdString();
    // The good entry went in as number 9 and comes out as number 1; the bad one leaves no trace in
    // the saved map.
    EXPECT_EQ(frame->getEngineProps(), (EngineProps{{"INCLUDE-1", "/B/1"}})) << "the other entries apply";
  }
}

TEST_F(WinDiskFrame, AFailedListingLeavesTheFrameDisabledAndTheSettingsAsTheyCame) {
  // SOMETHING is a key that a loaded frame would report and drop. Pending settings are not
  // examined, so here it must survive.
  const EngineProps stored{{"INCLUDE-1", "/A"}, {"SOMETHING", "else"}};
  frame->setEngineProps(stored);
  QString message, details;
  onModalBox([&](QMessageBox* box) {
    message = box->text().trimmed();
    details = box->detailedText();
  });
  // The length is given so that the zero byte is kept: 19 bytes of message with its newline, 1
  // zero byte and 4 bytes of "tail" make 24. Without it the array would end at the zero byte and
  // the cut in untilZero would go untested.
  frame->gotDiskList(listed("", 1, QByteArray("ERROR: no elevator\n\0tail", 24)));
  EXPECT_EQ(message, "Failed to browse local disks");
  EXPECT_EQ(details, "ERROR: no elevator\n");
  EXPECT_FALSE(widget<QTreeWidget>(frame, "diskTree")->isEnabled());
  EXPECT_EQ(widget<QTreeWidget>(frame, "diskTree")->topLevelItemCount(), 0);
  EXPECT_EQ(frame->getEngineProps(), stored);

  onModalBox([&](QMessageBox* box) { details = box->detailedText(); });
  // Exit code 0 this time, so the failure comes from the parser and takes the other error path of
  // gotDiskList.
  frame->gotDiskList(listed("[{"));
  EXPECT_FALSE(details.isEmpty()) << "the parser's text";
  EXPECT_FALSE(widget<QTreeWidget>(frame, "diskTree")->isEnabled());
  EXPECT_EQ(frame->getEngineProps(), stored);
}

TEST(WinDiskFrameTable, TheFrameExistsOnlyWithTheExperimentalOption) {
  // The display settings are shared by the whole process, so the value found is put back at the
  // end for the tests that follow.
  const QString saved = displaySettings().experimentalOptions;
  displaySettings().experimentalOptions.clear();
  // The table is asked again after each change of the option, since the entry has to appear and
  // disappear with it.
  EXPECT_EQ(engineFrameTable().find("engine1/windisk"), nullptr);
  displaySettings().experimentalOptions = kExperimentalOptionsOn;
  ASSERT_NE(engineFrameTable().find("engine1/windisk"), nullptr);
  pellory::testing::InstallFolder folder;
  // Creating the frame starts a listing, so a child that never answers is installed first.
  folder.installScript("exec sleep 600\n");
  std::unique_ptr<ISourceEngine> f(createEngineFrameFor("engine1/windisk", nullptr));
  EXPECT_NE(dynamic_cast<WinDiskEngineFrame*>(f.get()), nullptr);
  displaySettings().experimentalOptions = saved;
}


// Two disk images in a device folder of the test's own and the real elevator serving
// it: the frame's listing goes the way it goes on a user's machine, elevated.
class WinDiskImages : public tests::support::PipeDirTest {
 protected:
  static constexpr int64_t kMiB = 1 << 20;
  static tests::support::ImagePartition part(int64_t start, int64_t length, const char* type) {
    tests::support::ImagePartition p;
    p.start = start;
    p.length = length;
    p.gptType = type;
    return p;
  }
  void SetUp() override {
    // The base class goes first, as its dir_ is used further down; TearDown runs in the opposite
    // order.
    PipeDirTest::SetUp();
    folder.installRealEngine();
    std::filesystem::create_directories(dev);
    // A: an ESP and a data volume; B: one data volume, on a disk of another size.
    tests::support::WriteGptImage(dev + "/Harddisk0", 64 * kMiB,
                                  {part(kMiB, 8 * kMiB, tests::support::kGptEsp), part(9 * kMiB, 40 * kMiB, tests::support::kGptBasicData)});
    // The file systems are written at the same start and length as the partition entries above, 1
    // MiB for 8 MiB and 9 MiB for 40 MiB. Change the two together.
    tests::support::MakeFat(dev + "/Harddisk0", kMiB, 8 * kMiB, "", "0e5f0e5f");
    tests::support::MakeExt4(dev + "/Harddisk0", 9 * kMiB, 40 * kMiB, "data");
    // The partitions cover 1 to 17 and 17 to 33 MiB of 48, leaving unpartitioned space in front
    // and behind. The listing test counts those two stretches as rows of their own.
    tests::support::WriteGptImage(dev + "/Harddisk1", 48 * kMiB,
                                  {part(kMiB, 16 * kMiB, tests::support::kGptBasicData), part(17 * kMiB, 16 * kMiB, tests::support::kGptBasicData)});
    tests::support::MakeExt4(dev + "/Harddisk1", kMiB, 16 * kMiB, "archive");
    // The sizes are computed from the same figures as the images, so both descriptions of a disk
    // agree. The raw strings leave the backslashes for the JSON reader to unescape, and the
    // temporary stream closes the file at the end of this statement, before an elevator is
    // started.
    std::ofstream(wmi) << R"({"root\\cimv2": {"SELECT DeviceID,Model,Size,Caption,SerialNumber,TotalCylinders,)"
                       << R"(TotalHeads,TotalSectors,TotalTracks,BytesPerSector,SectorsPerTrack,TracksPerCylinder )"
                       << R"(FROM Win32_DiskDrive": [)"
                       << R"({"DeviceID": "\\\\.\\PHYSICALDRIVE0", "Model": "System Disk", "Caption": "System Disk",)"
                       << R"( "SerialNumber": "SYS-1", "Size": )" << 64 * kMiB << R"(, "BytesPerSector": 512},)"
                       << R"({"DeviceID": "\\\\.\\PHYSICALDRIVE1", "Model": "Archive Disk", "Caption": "Archive Disk",)"
                       << R"( "SerialNumber": "ARC-2", "Size": )" << 48 * kMiB << R"(, "BytesPerSector": 512}]}})";
    // Set in the test process itself, as opposed to the map given to the elevator; TearDown
    // removes both variables so that later tests do not inherit them.
    qputenv("QUARN_PIPE_DIR", QByteArray::fromStdString(dir_));
    qputenv("QUARN_REGISTRY_FILE", QByteArray::fromStdString(base + "/registry.json"));
  }
  void TearDown() override {
    // The elevator goes first, while the folders and files it was started with are still there.
    elevator.reset();
    qunsetenv("QUARN_PIPE_DIR");
    qunsetenv("QUARN_REGISTRY_FILE");
    PipeDirTest::TearDown();
  }
  // Not part of SetUp, because one test needs the elevator to be absent. The ASSERT leaves only
  // this helper when the start fails.
  void startElevator() {
    elevator = std::make_unique<tests::support::RealElevator>(
        dir_, std::map<std::string, std::string>{{"QUARN_DEVICE_DIR", dev},
                                                 {"QUARN_WMI_FILE", wmi},
                                                 {"QUARN_REGISTRY_FILE", base + "/registry.json"},
                                                 {"PATH", "/usr/bin:/bin:/usr/sbin:/sbin"}});
    ASSERT_TRUE(elevator->Ok()) << elevator->Output();
  }
  // A frame whose listing has arrived (or failed).
  std::unique_ptr<WinDiskEngineFrame> listedFrame(const EngineProps& stored) {
    auto f = std::make_unique<WinDiskEngineFrame>(nullptr);
    // The listing started in the constructor is answered through the event loop, which runs only
    // in the wait below, so the settings are pending here and applied on arrival.
    f->setEngineProps(stored);
    // gotDiskList enables the button only after a good listing; after a failed one this waits the
    // full minute and records a failure, and the frame is still returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return widget<QToolButton>(f, "refresh")->isEnabled(); }, 60000))
        << (elevator ? elevator->Output() : std::string());
    return f;
  }

  pellory::testing::InstallFolder folder;
  tests::support::TempDir tmp{"gui-windisk"};
  // These members build on one another and are initialised in the order of declaration, so tmp,
  // base, dev and wmi must stay in this order.
  const std::string base = tmp.Path();
  const std::string dev = base + "/dev";
  const std::string wmi = base + "/wmi.json";
  std::unique_ptr<tests::support::RealElevator> elevator;
};

TEST_F(WinDiskImages, TheFrameListsBothImagesThroughTheElevatorAndAppliesTheStoredChoice) {
  startElevator();
  // A first frame serves only to learn the disk IDs, which the stored paths of the second one
  // need.
  auto first = listedFrame({});
  ASSERT_EQ(first->listedDisks().size(), 2);
  // Copies, since the frame that owns the list is destroyed before they are used.
  const QString a = first->listedDisks()[0].ID, b = first->listedDisks()[1].ID;
  EXPECT_EQ(first->listedDisks()[0].Caption, "System Disk");
  EXPECT_EQ(first->listedDisks()[1].Caption, "Archive Disk");
  ASSERT_EQ(first->listedDisks()[1].Partitions.size(), 4) << "space before, two partitions, space after";
  first.reset();

  auto f = listedFrame({{"INCLUDE-1", "/" + a}, {"EXCLUDE-2", "/" + a + "/0"}});
  QTreeWidgetItem* root = widget<QTreeWidget>(f, "diskTree")->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(0), "All disks (2)");
  QTreeWidgetItem* diskA = root->child(0);
  EXPECT_EQ(diskA->checkState(0), Qt::Checked);
  // Row 0 is the space before the first partition, row 1 the ESP and row 2 the data volume, so the
  // exclude of index 0 must not touch the volume.
  EXPECT_EQ(diskA->child(0)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(diskA->child(2)->checkState(0), Qt::Checked);
  EXPECT_EQ(diskA->child(2)->text(0), "data") << "the volume's label";
  // On B, row 2 is the second partition, as row 0 is again the space in front.
  root->child(1)->child(2)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(f->getEngineProps(),
            (EngineProps{{"INCLUDE-1", "/" + a}, {"EXCLUDE-2", "/" + a + "/0"}, {"INCLUDE-3", "/" + b + "/2"}}));
}

TEST_F(WinDiskImages, WithoutTheElevatorTheFrameStaysDisabledAndSavesWhatItWasGiven) {
  const EngineProps stored{{"INCLUDE-1", "/"}, {"FORENSIC_MODE", "1"}};
  QString message;
  // Set up before the frame is made, because the constructor already starts the listing that is
  // going to fail.
  onModalBox([&](QMessageBox* box) { message = box->text().trimmed(); });
  auto f = std::make_unique<WinDiskEngineFrame>(nullptr);
  f->setEngineProps(stored);
  // Waits for the box and not for the button, which stays disabled after a failure.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, 60000));
  EXPECT_EQ(message, "Failed to browse local disks");
  EXPECT_FALSE(widget<QTreeWidget>(f, "diskTree")->isEnabled());
  EXPECT_FALSE(widget<QToolButton>(f, "refresh")->isEnabled());
  // The root include and the forensic flag come back from the pending map, as no tree was ever
  // built.
  EXPECT_EQ(f->getEngineProps(), stored);
}

// An empty subclass gives the display test a suite name of its own with the same fixture, so a
// test filter can select it separately.
class DisplayWinDiskImages : public WinDiskImages {};

TEST_F(DisplayWinDiskImages, TheFrameWithTwoDisks) {
  // Checked before the elevator is started, so a skipped run does not pay for it.
  if (!pellory::testing::hasDisplay()) GTEST_SKIP() << "needs a display";
  startElevator();
  auto f = listedFrame({{"INCLUDE-1", "/"}});
  f->resize(560, 360);
  f->show();
  // The picture is taken only once the window is really on the screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
  pellory::testing::saveScreenshot(f.get(), "WinDiskEngineFrame");
}

}  // namespace
}  // namespace pellory
