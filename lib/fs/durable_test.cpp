#include "lib/fs/durable.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "lib/fs/faults.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/temp_dir.h"

namespace lib::fs {
namespace {

namespace fsys = std::filesystem;
using tests::support::FileText;
using tests::support::SweepEnd;
using tests::support::SweepRun;

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : fsys::directory_iterator(dir)) out.insert(e.path().filename());
  return out;
}

int OpenDescriptors() {
  int n = 0;
  for (const auto& e : fsys::directory_iterator("/proc/self/fd")) n += !e.path().empty();
  return n;
}

// Puts a layer under the process for one test, and takes it away after.
struct Layered {
  explicit Layered(const std::string& state) : layer(std::make_shared<FaultLayer>(state)) {
    fsys::create_directories(state);
    SetFaultLayer(layer);
  }
  ~Layered() { SetFaultLayer(nullptr); }
  std::shared_ptr<FaultLayer> layer;
};

// The file as written, with the mode given whatever the umask; its old content replaced
// whole; no temporary file left beside it.
TEST(DurableWrite, WritesTheFileWithItsModeAndLeavesNothingBeside) {
  tests::support::TempDir tmp;
  const std::string path = tmp / "kept.json";
  const mode_t old = ::umask(077);
  ASSERT_FALSE(WriteFileDurably(path, "first", 0644u));
  ::umask(old);
  EXPECT_EQ(FileText(path), "first");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  ASSERT_FALSE(WriteFileDurably(path, std::string(300000, 'z')));
  EXPECT_EQ(FileText(path), std::string(300000, 'z'));
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(Names(tmp.Path()), (std::set<std::string>{"kept.json"}));
}

// Where an existing file must not be replaced, it is not, and the write says so.
TEST(DurableWrite, NoReplaceLeavesAnExistingFile) {
  tests::support::TempDir tmp;
  const std::string path = tmp / "once";
  DurableWrite once;
  once.place = Place::NoReplace;
  ASSERT_FALSE(WriteFileDurably(path, "first", once));
  Error e = WriteFileDurably(path, "second", once);
  ASSERT_TRUE(e);
  EXPECT_TRUE(IsExist(e)) << e.Text();
  EXPECT_EQ(FileText(path), "first");
  EXPECT_EQ(Names(tmp.Path()), (std::set<std::string>{"once"}));
}

// A file whose lock must hold from the moment it has its name: the lock is taken on the
// temporary file, and the placed file comes back open and locked.
TEST(DurableWrite, HandsBackThePlacedFileOpenWithWhatWasPreparedOnIt) {
  tests::support::TempDir tmp;
  const std::string path = tmp / "held";
  int fd = -1;
  DurableWrite how;
  how.prepare = [](int f) { return ::flock(f, LOCK_EX) == 0 ? Error{} : errors::New("no lock"); };
  how.keepOpen = &fd;
  ASSERT_FALSE(WriteFileDurably(path, "record", how));
  ASSERT_GE(fd, 0);
  const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "the placed file was not locked";
  ::close(other);
  struct stat a {}, b {};
  ASSERT_EQ(::fstat(fd, &a), 0);
  ASSERT_EQ(::stat(path.c_str(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);
  ::close(fd);
  // A preparation that fails fails the write, and leaves the old file and nothing else.
  how.prepare = [](int) { return errors::New("no lock"); };
  fd = -1;
  const int before = OpenDescriptors();
  EXPECT_EQ(WriteFileDurably(path, "other", how).Text(), "no lock");
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(FileText(path), "record");
  EXPECT_EQ(Names(tmp.Path()), (std::set<std::string>{"held"}));
}

// Every step that fails fails the write: the old file stays, no temporary file and no
// descriptor is left, whichever call it was.
TEST(DurableWrite, AFailedStepLeavesTheOldFileAndNoDescriptor) {
  tests::support::TempDir tmp;
  const std::string path = tmp / "kept";
  ASSERT_FALSE(WriteFileDurably(path, "old"));
  for (FsOp op : {FsOp::Write, FsOp::DataSync, FsOp::Rename}) {
    for (bool keepOpen : {false, true}) {
      SCOPED_TRACE(static_cast<int>(op) * 10 + keepOpen);
      Layered l(tmp / "faults");
      l.layer->Add({op, 1, FaultAction::Error, "/kept"});
      int fd = -1;
      DurableWrite how;
      if (keepOpen) how.keepOpen = &fd;
      const int before = OpenDescriptors();
      Error e = WriteFileDurably(path, "new", how);
      ASSERT_TRUE(e);
      EXPECT_NE(e.Text().find("injected fault"), std::string::npos) << e.Text();
      EXPECT_EQ(OpenDescriptors(), before);
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(FileText(path), "old");
      EXPECT_EQ(Names(tmp.Path()), (std::set<std::string>{"faults", "kept"}));
    }
  }
  // A folder that cannot be synced: the write is no success (the name may not last).
  Layered l(tmp / "faults");
  l.layer->Add({FsOp::Sync, 1, FaultAction::Error, "/"});
  int fd = -1;
  const int before = OpenDescriptors();
  DurableWrite held;
  held.keepOpen = &fd;
  EXPECT_TRUE(WriteFileDurably(path, "new", held));
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(OpenDescriptors(), before);
}

// What a power loss does to data never synced: dropped back to what the last sync made
// durable, cut at some point after it, or garbled in place; synced data is kept, and a
// name whose folder was synced stays, whatever its data.
TEST(FaultLayer, APowerLossLosesTheDataWrittenAfterTheLastSync) {
  for (const char* how : {"drop", "cut", "garble"}) {
    SCOPED_TRACE(how);
    tests::support::TempDir tmp;
    const std::string state = tmp / "faults";
    fsys::create_directories(state);
    std::ofstream(state + "/plan") << "unsynced " << how << "\ndatasync 0 drop /unsynced\n";
    auto layer = FaultLayer::FromPlan(state);
    ASSERT_TRUE(layer) << layer.error().Text();
    SetFaultLayer(std::shared_ptr<FaultLayer>(std::move(*layer)));
    const std::string data(64 << 10, 'd');
    ASSERT_FALSE(WriteFileDurably(tmp / "synced", data));
    ASSERT_FALSE(WriteFileDurably(tmp / "unsynced", data));
    SetFaultLayer(nullptr);
    ASSERT_FALSE(FaultLayer::PowerLoss(state));
    EXPECT_EQ(FileText(tmp / "synced"), data);
    ASSERT_TRUE(fsys::exists(tmp / "unsynced"));
    const std::string left = FileText(tmp / "unsynced");
    if (std::string(how) == "drop") EXPECT_EQ(left, "");
    if (std::string(how) == "cut") EXPECT_LT(left.size(), data.size());
    if (std::string(how) == "garble") {
      EXPECT_EQ(left.size(), data.size());
      EXPECT_NE(left, data);
    }
    // Nothing of the layer's own is left in its folder.
    EXPECT_EQ(Names(state), (std::set<std::string>{"plan"}));
  }
}

// The plan's words for unsynced data; a word it does not know is an error.
TEST(FaultLayer, ThePlanNamesWhatBecomesOfUnsyncedData) {
  tests::support::TempDir tmp;
  std::ofstream(tmp / "plan") << "unsynced cut\ndatasync 2 powerloss /x\n";
  EXPECT_TRUE(FaultLayer::FromPlan(tmp.Path()));
  std::ofstream(tmp / "plan") << "unsynced lost\n";
  EXPECT_FALSE(FaultLayer::FromPlan(tmp.Path()));
}

// The one function under a power loss and an I/O error at each of its calls in turn:
// after each, the file is the old one or the new one whole, never short or empty, and
// the new one once the write reported success. Each step is reached.
TEST(DurableWrite, EveryFaultAtEveryStepLeavesTheOldFileOrTheNewOneWhole) {
  for (const char* unsynced : {"drop", "cut", "garble"}) {
    SCOPED_TRACE(unsynced);
    tests::support::TempDir tmp;
    const std::string dir = tmp / "files";
    fsys::create_directories(dir);
    const std::string path = dir + "/record";
    const std::string oldText(5000, 'o'), newText(9000, 'n');
    auto reset = [&] {
      ASSERT_FALSE(WriteFileDurably(path, oldText));
      ::sync();
    };
    reset();
    auto reached = tests::support::SweepFaults(
        tmp / "faults", dir, unsynced, [&] { return !WriteFileDurably(path, newText); },
        [&](const SweepRun& r) {
          const std::string got = FileText(path);
          if (r.end == SweepEnd::Reported) {
            EXPECT_EQ(got.size(), newText.size()) << r.rule << ": what the write reported done is not there";
            EXPECT_EQ(got, newText) << r.rule;
          } else {
            EXPECT_TRUE(got == oldText || got == newText) << r.rule << ": " << got.size() << " bytes";
          }
          for (const auto& n : Names(dir)) EXPECT_EQ(n, "record") << r.rule << ": left beside it";
        },
        reset);
    for (const char* op : {"write", "datasync", "rename", "sync"}) EXPECT_GT(reached[op], 0) << op;
  }
}

}  // namespace
}  // namespace lib::fs
