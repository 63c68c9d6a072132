/*
 * Exercises how chosen root folders become a virtual tree, how that tree is walked into backup
 * jobs, and how results and listings pass between tasks. Roots are first cleaned and renamed, then
 * merged into a Vfs whose form the tests compare as text. Walk sends entry and folder jobs through
 * a JobQueue to a receiving thread, while MiniWalker scans the same tree by callback and can leave
 * its listings in a KeptListings for a later Walk. FolderResults is tested apart from the walks,
 * with plain threads as the workers. The walk tests share a small folder tree that is rebuilt on
 * disk for each test.
 */
#include "engine1/pipe/pipe.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <tuple>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "lib/clock/clock.h"
#include "lib/fs/fs.h"
#include "lib/fs/native.h"
#include "lib/sync/scope_guard.h"
#include "tests/support/clock_driver.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thread_state.h"

namespace engine1::pipe {
namespace {

using filter::rewrite::RewriteRootPathSet;
using lib::Error;

// The tree as text: name, ":" and the real path, or name and its children in braces.
std::string Shape(const Vfs& v) {
  // A node without a child map is a mounted root. A tree with no roots still has a map, an empty
  // one, and so comes out as "{}" and not as "=".
  if (!v.children) return "=" + v.realpath;
  std::string out = "{";
  bool first = true;
  for (const auto& [name, child] : *v.children) {
    if (!first) out += " ";
    first = false;
    out += name + Shape(*child);
  }
  return out + "}";
}

struct Built {
  std::vector<std::string> warnings;
  std::string shape;
};
// The Windows path style is passed explicitly, so backslash paths don't depend on the platform's
// own style. The tree is reduced to text here because it goes away with v when the function
// returns.
Built BuildWindows(std::vector<std::string> roots, const RewriteRootPathSet& rw = RewriteRootPathSet::Windows()) {
  auto [w, v] = newVfs_CollectWarnings(std::move(roots), rw, PathStyle::Windows());
  return {w, Shape(*v)};
}

// The table runs each root through both steps. The disk path keeps the case of its drive letter,
// while the vfs path has it in upper case. A bare drive or a share ends in a backslash on disk but
// not in the vfs. Each character that is replaced becomes two underscores: the four in >|"* turn
// into eight.
TEST(VfsRoots, PreparingRoots) {
  struct Case {
    const char* in;
    const char* disk;
    const char* vfs;
  } windows[] = {
      {"c:\\Users\\Ann", "c:\\Users\\Ann", "C__\\Users\\Ann"},
      {"C:\\A\\", "C:\\A", "C__\\A"},
      {"C:", "C:\\", "C__"},
      {"c:\\", "c:\\", "C__"},
      {"C:/x/./y/../z//", "C:\\x\\z", "C__\\x\\z"},
      {"\\\\server\\share\\", "\\\\server\\share\\", "\\\\server\\share"},
      {"\\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy12", "\\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy12\\",
       "\\\\__\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy12"},
      {"D:\\a<b>|\"*", "D:\\a<b>|\"*", "D__\\a__b________"},
      {"/", "/", ""},
  };
  auto rw = RewriteRootPathSet::Windows();
  for (const auto& c : windows) {
    // The vfs path is made from the cleaned disk path, not from the raw input. "C:/x/./y/../z//"
    // first becomes "C:\x\z", and from that comes "C__\x\z".
    std::string disk = makeWellFormedDiskPath(c.in, PathStyle::Windows());
    EXPECT_EQ(disk, c.disk) << c.in;
    EXPECT_EQ(makeVfsPath(disk, rw, PathStyle::Windows()), c.vfs) << c.in;
  }
  // This platform's paths: cleaned, nothing renamed.
  EXPECT_EQ(makeWellFormedDiskPath("/home/ann//x/../y/"), "/home/ann/y");
  EXPECT_EQ(makeWellFormedDiskPath("/"), "/");
  EXPECT_EQ(makeVfsPath("/srv/a:b", RewriteRootPathSet()), "/srv/a:b");
  // The colon is what marks a drive letter: "x:" changes, a lone "x" doesn't.
  EXPECT_EQ(driveLettersUppercase("x:"), "X:");
  EXPECT_EQ(driveLettersUppercase("x"), "x");
}

// Leading levels shared by the roots are left out, so a single root shows just its last name, and
// C:\A with C:\B\x starts below C__. Roots on two drives keep both drive levels. A share next to a
// drive has no drive name to stand under and gets a placeholder level instead. Children come out
// sorted by name, whatever the order of the input.
TEST(VfsTree, Shapes) {
  struct Case {
    std::vector<std::string> roots;
    const char* shape;
  } cases[] = {
      {{"D:\\Data", "C:\\Data"}, "{C__{Data=C:\\Data} D__{Data=D:\\Data}}"},
      {{"C:\\Users\\Ann"}, "{Ann=C:\\Users\\Ann}"},
      {{"C:\\"}, "{C__=C:\\}"},
      {{"\\\\server\\share"}, "{share=\\\\server\\share\\}"},
      {{"\\\\server\\share", "C:\\"}, "{C__=C:\\ __BLANK__DIR__00000001{server{share=\\\\server\\share\\}}}"},
      {{}, "{}"},
      {{"C:\\A", "C:\\B\\x"}, "{A=C:\\A B{x=C:\\B\\x}}"},
  };
  for (const auto& c : cases) {
    auto b = BuildWindows(c.roots);
    EXPECT_TRUE(b.warnings.empty()) << c.shape;
    EXPECT_EQ(b.shape, c.shape);
  }
}

// When one root lies inside another, the enclosing folder stays mounted and the inner one turns
// into a warning, even if the inner one was given first. Messages are compared whole, so changing
// their wording breaks these cases.
TEST(VfsTree, Conflicts) {
  auto b = BuildWindows({"C:\\A\\B", "C:\\A"});
  EXPECT_EQ(b.shape, "{A=C:\\A}");
  EXPECT_EQ(b.warnings, std::vector<std::string>{"Invalid path 'C:\\A\\B': Mount path conflict: Can't mount path "
                                                 "'C__\\A\\B' inside real directory 'C:\\A'!"});
  b = BuildWindows({"C:\\A", "C:\\A\\B\\C"});
  EXPECT_EQ(b.warnings,
            std::vector<std::string>{"Invalid path 'C:\\A\\B\\C': A parent directory is already selected"});
  // Cleaning drops the trailing backslash, so both inputs are the same path by the time duplicates
  // are looked for, and the warning shows the cleaned form.
  b = BuildWindows({"C:\\A", "C:\\A\\"});
  EXPECT_EQ(b.warnings, std::vector<std::string>{"Invalid path 'C:\\A': Selected multiple times"});
  // A root sorted before its enclosing folder (the lower-case drive letter) is absorbed
  // by the folder, which reports what it replaced.
  b = BuildWindows({"c:\\A", "C:\\A\\x", "C:\\A\\y"});
  // 'C' is 0x43 and 'c' is 0x63, so in byte order both C:\A roots come before c:\A, although its
  // vfs path C__\A encloses theirs.
  EXPECT_EQ(b.shape, "{A=c:\\A}");
  // The two replaced roots share one warning, joined by a comma, which is filed under the path of
  // the folder that absorbed them.
  EXPECT_EQ(b.warnings, std::vector<std::string>{"Invalid path 'c:\\A': Mount path conflict: Can't mount path "
                                                 "'C__\\A\\x, C__\\A\\y' inside real directory 'c:\\A'!"});
}

TEST(VfsTree, RewrittenRootsAndResolving) {
  auto rw = RewriteRootPathSet::Windows();
  // Paths under the shadow copy now appear in the vfs as if they were on C:, while reads still go
  // to the shadow copy: the leaf below keeps the full device path as its real path.
  rw.Add("\\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy5\\", "C:\\");
  auto [w, v] = newVfs_CollectWarnings(
      {"\\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy5\\Users", "D:\\x"}, rw, PathStyle::Windows());
  EXPECT_TRUE(w.empty());
  EXPECT_EQ(Shape(*v), "{C__{Users=\\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy5\\Users} D__{x=D:\\x}}");
  EXPECT_EQ(v->Diskpath("C__\\Users\\ann\\f.txt"), "\\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy5\\Users\\ann\\f.txt");
  // C__ merely holds the roots below it and has no folder of its own on disk, so its disk path is
  // empty. LStat still has to answer for it, with a made-up folder entry.
  EXPECT_EQ(v->Diskpath("C__"), "");
  auto st = v->LStat("C__");
  ASSERT_TRUE(st);
  EXPECT_EQ(st->diskPath, "");
  EXPECT_EQ(st->info->Name(), "C__");
  // 0x1ED is 0755 in octal; the top bit is what makes IsDir() true.
  EXPECT_EQ(st->info->Mode(), 0x800001EDu);
  EXPECT_TRUE(st->info->IsDir());
  EXPECT_EQ(st->info->ModTime(), lib::fs::Time{});
  EXPECT_EQ(*v->Subdirs(""), (std::vector<std::string>{"C__", "D__"}));
}

// A folder tree on disk for the walks.
class WalkTest : public ::testing::Test {
 protected:
  // Each file holds one byte, which the size checks further down count on. The empty string in the
  // folder list creates the root itself.
  void SetUp() override {
    root_ = dir_ / "src";
    for (auto d : {"", "/sub", "/sub/deep", "/empty"}) std::filesystem::create_directories(root_ + d);
    for (auto f : {"/a.txt", "/b.tmp", "/sub/c.txt", "/sub/deep/d.txt"}) std::ofstream(root_ + f) << "x";
  }
  // The reader is set for the whole process, and the one installed by a test refers to that test's
  // locals. It has to be taken out before another test lists a folder.
  void TearDown() override { SetDirReaderForTest(nullptr); }

  // The jobs of a walk as "D path" or "E path", with the error where there is one.
  std::vector<std::string> Jobs(const filter::FilterSet& fs, const lib::context::Context& ctx,
                                std::vector<std::shared_ptr<Dir>>* dirs = nullptr, KeptListings* known = nullptr,
                                std::vector<JobPtr>* all = nullptr) {
    JobQueue q;
    // The walk sends from its own thread while this one receives, so the helper doesn't depend on
    // how many jobs the queue can hold. The lambda borrows locals by reference, which is why the
    // thread is joined before the return.
    std::thread t([&] { Walk(ctx, {root_}, fs, q, NewResultSlot(), PathStyle::Platform(), known); });
    std::vector<std::string> out;
    while (true) {
      // Receiving uses a background context and not ctx, so the loop ends through the queue and
      // not through the caller's context. An empty value inside a good result means that no more
      // jobs will come.
      auto j = q.Recv(lib::context::Context::Background());
      if (!j || !*j) break;
      auto job = **j;
      bool isDir = static_cast<bool>(std::dynamic_pointer_cast<Dir>(job));
      if (isDir && dirs) dirs->push_back(std::dynamic_pointer_cast<Dir>(job));
      if (all) all->push_back(job);
      std::string line = (isDir ? "D " : "E ") + job->VfsPath();
      if (!isDir) {
        // substr(4) cuts off "src/": "src/sub/c.txt" has to lie at root_ + "/sub/c.txt". EXPECT is
        // used because ASSERT returns without a value and wouldn't compile in a function that
        // returns a vector.
        EXPECT_EQ(job->DiskPath(), root_ + "/" + job->VfsPath().substr(4)) << line;
      }
      if (job->Error()) line += " (" + job->Error().Text() + ")";
      out.push_back(line);
    }
    t.join();
    return out;
  }

  tests::support::TempDir dir_;
  // The last part of this path, "src", is the name of the single root, so vfs paths in these tests
  // start with it.
  std::string root_;
};

TEST_F(WalkTest, JobsArriveChildrenFirstUnderTheFilter) {
  filter::FilterSet fs = filter::NewFilterSet();
  ASSERT_FALSE(fs.AddGMatchExclusions({"*.tmp"}));
  std::vector<std::shared_ptr<Dir>> dirs;
  auto jobs = Jobs(fs, lib::context::Context::Background(), &dirs);
  EXPECT_EQ(jobs, (std::vector<std::string>{"E src/a.txt", "D src/empty", "E src/sub/c.txt", "E src/sub/deep/d.txt",
                                            "D src/sub/deep", "D src/sub", "D src", "D "}));
  // Folders are collected as they arrive, children first: 0 is empty, 1 is sub/deep, 2 is sub, 3
  // is src and 4 is the unnamed top.
  ASSERT_EQ(dirs.size(), 5u);
  EXPECT_EQ(dirs[4]->Entries->Size(), 1u);  // the top holds the single root
  EXPECT_EQ(dirs[3]->Entries->Size(), 3u);  // a.txt, empty, sub; b.tmp left out
  EXPECT_EQ(dirs[0]->Entries->Size(), 0u);
  EXPECT_EQ(dirs[3]->Info()->Name(), "src");
  auto node = dirs[3]->MakeNode();
  ASSERT_TRUE(node) << node.error().Text();
  EXPECT_EQ((*node)->Name, "src");
  EXPECT_EQ((*node)->Type, "dir");
}

// Folders are listed ahead of the walk on helper tasks; the jobs still come in the
// walk's own order: children first, names in byte order, each folder after its items.
TEST_F(WalkTest, ManyFoldersKeepTheWalkOrder) {
  std::filesystem::remove_all(root_);
  std::vector<std::string> want;
  // Creates the tree and writes down the expected jobs in the same recursion: a file when it is
  // made, a folder after its loop. It is a std::function held by name so that the lambda can call
  // itself.
  std::function<void(const std::string&, const std::string&, int)> make = [&](const std::string& disk,
                                                                             const std::string& vfs, int depth) {
    std::filesystem::create_directories(disk);
    std::vector<std::string> names;
    // Two of three names start with "d". That gives 26 folders and 14 files at the top, then 4
    // folders and 2 files in each of those 26. With the root this makes 1 + 26 + 104 = 131
    // folders, enough to have many listings under way at once.
    for (int i = 0; i < (depth == 0 ? 40 : 6); i++) names.push_back((i % 3 == 0 ? "f" : "d") + std::to_string(10 + i));
    // The walk goes by byte order, so the expectation must too: sorting puts the "d" names before
    // the "f" names, although they were made mixed.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      // At depth 2 the "d" names become files as well, which ends the recursion.
      if (name[0] == 'd' && depth < 2) {
        make(disk + "/" + name, vfs + "/" + name, depth + 1);
      } else {
        std::ofstream(disk + "/" + name) << "x";
        want.push_back("E " + vfs + "/" + name);
      }
    }
    want.push_back("D " + vfs);
  };
  make(root_, "src", 0);
  want.push_back("D ");
  EXPECT_EQ(Jobs(filter::NewFilterSet(), lib::context::Context::Background()), want);
}

TEST_F(WalkTest, EntriesMakeTheirNodesFromTheDiskPath) {
  auto info = lib::fs::Lstat(root_ + "/sub/c.txt");
  ASSERT_TRUE(info);
  // The entry is filled by hand, without a walk. The vfs and disk paths differ on purpose of the
  // check below: the node's Path must be the disk one.
  Entry e;
  e.vfspath = "src/sub/c.txt";
  e.diskpath = root_ + "/sub/c.txt";
  e.info = *info;
  auto node = e.MakeNode();
  ASSERT_TRUE(node) << node.error().Text();
  EXPECT_EQ((*node)->Name, "c.txt");
  EXPECT_EQ((*node)->Type, "file");
  EXPECT_EQ((*node)->Size, 1u);
  EXPECT_EQ((*node)->Path, root_ + "/sub/c.txt");
}

TEST_F(WalkTest, UnreadableItemsAndBusyFolders) {
  int busy = 0;
  SetDirReaderForTest([&](std::string_view path) -> lib::Result<std::vector<std::string>> {
    // The first and last of these names don't exist on disk, so looking them up fails. "sub" does
    // exist but isn't listed, so the first walk doesn't go there and leaves the busy counter at 0.
    if (path == root_) return std::vector<std::string>{".DFSFolderLink", "a.txt", "ghost"};
    // The counter moves only when the path matches. The first read takes it from 0 to 1 and fails;
    // the second takes it from 1 to 2, falls through to the next line and gets the name.
    if (path == root_ + "/sub" && busy++ == 0) return lib::Fail(lib::errors::New("Readdirnames: device or resource busy"));
    if (path == root_ + "/sub") return std::vector<std::string>{"c.txt"};
    return lib::Fail(lib::errors::New("Readdirnames: denied"));
  });
  // The wait before the second read runs on this fake clock, which DriveUntilDone moves on while
  // the walk runs in its task.
  auto clock = std::make_shared<lib::clock::FakeClock>();
  auto ctx = lib::context::WithClock(lib::context::Context::Background(), clock);
  filter::FilterSet fs = filter::NewFilterSet();
  std::vector<std::string> jobs;
  tests::support::DriveUntilDone(*clock, {[&] { jobs = Jobs(fs, ctx); }});
  ASSERT_EQ(jobs.size(), 4u);
  EXPECT_EQ(jobs[0], "E src/a.txt");
  // The name that vanished is still a job, with its cause; the unreadable link is not.
  EXPECT_EQ(jobs[1].rfind("E src/ghost (Lstat: ", 0), 0u) << jobs[1];
  EXPECT_EQ(jobs[2], "D src");
  EXPECT_EQ(jobs[3], "D ");

  // The busy folder is read once more, after the wait.
  MiniWalker mw;
  // Here sub is itself the root, so the vfs paths start at "sub". MiniWalker gets plain pointers
  // to the tree and the filter, and both must outlive it.
  auto vfs = NewVfs({root_ + "/sub"}, fs.NameRewrites);
  mw.vfs = vfs.get();
  mw.Fs = &fs;
  std::vector<std::string> seen, logged;
  mw.Cb = [&](const lib::fs::FileInfo&, const std::string& v, const std::string&) {
    seen.push_back(v);
    return Error();
  };
  mw.Log = [&](const lib::Error& e) { logged.push_back(e.Text()); };
  tests::support::DriveUntilDone(*clock, {[&] { mw.Walk(ctx, ""); }});
  EXPECT_EQ(busy, 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"sub/c.txt", "sub", ""}));
  // A read that succeeds on the second try leaves no trace in the log.
  EXPECT_TRUE(logged.empty());
}

// The walk takes the listings the scan kept instead of looking at the entries again: a
// file grown after the scan still has the size the scan saw, while a folder that did not
// fit under the bound is listed afresh. Either way the jobs, their disk paths and
// errors are those of a walk on its own.
TEST_F(WalkTest, WalkUsesTheListingsTheScanKept) {
  filter::FilterSet fs = filter::NewFilterSet();
  ASSERT_FALSE(fs.AddGMatchExclusions({"*.tmp"}));
  // The reference is taken with no kept listings. Its lines hold paths and errors but no sizes, so
  // it stays valid after the files grow.
  const auto alone = Jobs(fs, lib::context::Context::Background());
  struct Case {
    size_t bound;
    int64_t sizeOfA;  // a.txt as the walk reports it
    int64_t sizeOfC;
  } cases[] = {
      {KeptListings::kDefaultMaxEntries, 1, 1},
      // Room for the top (one entry) and the small folders below "src" (four in all):
      // "src" itself (four entries) does not fit and is listed again.
      {4, 3, 1},
  };
  for (const auto& c : cases) {
    // Puts the files back to one byte, since the case before left three in them.
    for (auto f : {"/a.txt", "/sub/c.txt"}) std::ofstream(root_ + f) << "x";
    auto vfs = NewVfs({root_}, fs.NameRewrites);
    KeptListings kept(c.bound);
    MiniWalker mw;
    mw.vfs = vfs.get();
    mw.Fs = &fs;
    mw.Keep = &kept;
    // No Cb or Log is set: the scan runs here just to fill the kept listings.
    mw.WalkParallel(lib::context::Context::Background(), "", 3);
    EXPECT_GT(kept.Entries(), 0u);
    EXPECT_TRUE(kept.Contains("src/sub"));
    // With a bound of 4 the top is kept first and takes 1. src would need 4 more, and 1 + 4 = 5 is
    // too many, so it is refused. sub (2), deep (1) and empty (0) then bring the total to exactly
    // 4.
    EXPECT_EQ(kept.Contains("src"), c.bound > 4);
    // The files must grow after the scan and before the walk. Size 1 then proves that a kept
    // listing was used, and size 3 that the folder was read again.
    for (auto f : {"/a.txt", "/sub/c.txt"}) std::ofstream(root_ + f) << "xyz";

    std::vector<JobPtr> all;
    EXPECT_EQ(Jobs(fs, lib::context::Context::Background(), nullptr, &kept, &all), alone) << c.bound;
    std::map<std::string, int64_t> sizes;
    for (const auto& j : all) {
      if (j->Info()) sizes[j->VfsPath()] = j->Info()->Size();
    }
    // A job that didn't arrive would read as 0 from the map, which matches neither expected size.
    EXPECT_EQ(sizes["src/a.txt"], c.sizeOfA) << c.bound;
    EXPECT_EQ(sizes["src/sub/c.txt"], c.sizeOfC) << c.bound;
    // Every listing is taken once: nothing is left behind for a later walk.
    EXPECT_EQ(kept.Entries(), 0u);
    EXPECT_FALSE(kept.Contains("src/sub"));
  }
}

TEST_F(WalkTest, MiniWalkerReportsProblemsAndCallbackErrors) {
  filter::FilterSet fs = filter::NewFilterSet();
  ASSERT_FALSE(fs.AddGMatchExclusions({"deep"}));
  // The second root doesn't exist. It sorts before "src", so its Lstat error is the first one
  // logged, and it gets no callback.
  auto vfs = NewVfs({root_, dir_ / "missing"}, fs.NameRewrites);
  MiniWalker mw;
  mw.vfs = vfs.get();
  mw.Fs = &fs;
  std::vector<std::string> seen, logged;
  mw.Cb = [&](const lib::fs::FileInfo& fi, const std::string& v, const std::string& disk) {
    seen.push_back(v);
    if (!v.empty() && !fi.IsDir()) {
      // The file names here are five characters long, so this compares the whole name in both
      // paths.
      EXPECT_EQ(disk.substr(disk.size() - 5), v.substr(v.size() - 5));
    }
    // An error from the callback is logged but doesn't stop the walk: src/b.tmp and the folders
    // after it are still seen.
    return v == "src/a.txt" ? lib::errors::New("cb failed") : Error();
  };
  mw.Log = [&](const lib::Error& e) { logged.push_back(e.Text()); };
  mw.Walk(lib::context::Context::Background(), "");
  const std::vector<std::string> all{"src/a.txt", "src/b.tmp", "src/empty", "src/sub/c.txt", "src/sub", "src", ""};
  EXPECT_EQ(seen, all);
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0].rfind("Lstat: ", 0), 0u) << logged[0];
  EXPECT_EQ(logged[1], "cb failed");

  // Several tasks at once: the same calls, in some order.
  std::mutex mu;
  // The copy is needed because mw.Cb is replaced next. A wrapper calling mw.Cb would call itself
  // and lock the same mutex again.
  auto cb = mw.Cb;
  mw.Cb = [&](const lib::fs::FileInfo& fi, const std::string& v, const std::string& disk) {
    // One mutex guards both seen and logged, as callbacks and log calls may come from several
    // tasks at once.
    std::lock_guard l(mu);
    return cb(fi, v, disk);
  };
  mw.Log = [&](const lib::Error& e) {
    std::lock_guard l(mu);
    logged.push_back(e.Text());
  };
  // Kept as a sorted copy, because logged is cleared for each number of tasks and the order of
  // parallel calls isn't fixed.
  auto sequential = logged;
  std::sort(sequential.begin(), sequential.end());
  for (int tasks : {1, 3, 8}) {
    seen.clear();
    logged.clear();
    mw.WalkParallel(lib::context::Context::Background(), "", tasks);
    std::sort(seen.begin(), seen.end());
    auto want = all;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(seen, want) << tasks;
    std::sort(logged.begin(), logged.end());
    EXPECT_EQ(logged, sequential) << tasks;
  }
}

TEST_F(WalkTest, CancellationStopsBothWalks) {
  auto [ctx, cancel] = lib::context::WithCancel(lib::context::Context::Background());
  JobQueue q;
  std::thread t([&] { Walk(ctx, {root_}, filter::NewFilterSet(), q, NewResultSlot()); });
  // Taking one job first makes sure that the walk is under way when it is cancelled.
  auto first = q.Recv(lib::context::Context::Background());
  ASSERT_TRUE(first && *first);
  cancel();
  // Nobody is receiving at this point, so the join returns only if cancellation ends the walk
  // without a reader.
  t.join();
  size_t more = 0;
  while (true) {
    auto j = q.Recv(lib::context::Context::Background());
    // Leaving this loop needs the queue to report its end, so a cancelled walk has to close it
    // too.
    if (!j || !*j) break;
    ++more;
  }
  EXPECT_EQ(more, 0u);  // closed, nothing further sent

  auto vfs = NewVfs({root_}, RewriteRootPathSet());
  filter::FilterSet fs = filter::NewFilterSet();
  MiniWalker mw{vfs.get(), &fs, nullptr, nullptr};
  std::vector<std::string> logged;
  mw.Log = [&](const lib::Error& e) { logged.push_back(e.Text()); };
  // ctx is already cancelled, so the scan has to report the interruption, and report it once.
  mw.Walk(ctx, "");
  EXPECT_EQ(logged, std::vector<std::string>{"Operation interrupted"});
}

// Workers set a folder's results in any order from several threads; the folder's task
// wakes once all are there, and a wait ends with its context.
TEST(FolderResultsTest, AllResultsSetFromSeveralTasksWakeTheFolder) {
  constexpr size_t kEntries = 1000;
  auto results = std::make_shared<FolderResults>(kEntries);
  EXPECT_FALSE(results->Ready());
  std::vector<std::jthread> setters;
  for (size_t t = 0; t < 4; t++) {
    setters.emplace_back([&, t] {
      // From the last entry down, each task every fourth one.
      for (size_t i = kEntries - 1 - t; i < kEntries; i -= 4) {
        auto n = std::make_shared<Node>();
        n->Name = std::to_string(i);
        // A null node still counts as a result. Otherwise a failed entry would leave the folder
        // waiting for good.
        ResultSlot{results, i}.Set(i % 7 == 0 ? nullptr : n);  // every seventh entry failed
      }
    });
  }
  // Wait returns an error, so false means success. The setters may still be running here, which is
  // what puts the wake-up to the test.
  ASSERT_FALSE(results->Wait(lib::context::Context::Background()));
  ASSERT_TRUE(results->Ready());
  for (size_t i = 0; i < kEntries; i++) {
    // The outer value says whether a result was set, the inner pointer whether the entry
    // succeeded.
    auto got = ResultSlot{results, i}.TryGet();
    ASSERT_TRUE(got) << i;
    if (i % 7 == 0) {
      EXPECT_FALSE(*got) << i;
    } else {
      ASSERT_TRUE(*got) << i;
      EXPECT_EQ((*got)->Name, std::to_string(i));
    }
  }

  // With no entries nobody will ever call Set, so an empty folder must be ready from the start.
  auto empty = std::make_shared<FolderResults>(0);
  EXPECT_TRUE(empty->Ready());
  EXPECT_FALSE(empty->Wait(lib::context::Context::Background()));

  auto [ctx, cancel] = lib::context::WithCancel(lib::context::Context::Background());
  ResultSlot top = NewResultSlot();
  EXPECT_FALSE(top.TryGet());
  tests::support::BlockingThread waiter;
  std::jthread canceller([&, c = cancel] {
    // Cancels only once the main thread is blocked in Wait, so that the cancellation has to wake a
    // sleeping waiter and isn't simply noticed on entry.
    EXPECT_TRUE(waiter.WaitBlocked());
    c();
  });
  waiter.Entering();
  auto waited = top.Wait(ctx);
  ASSERT_FALSE(waited);
  EXPECT_TRUE(lib::errors::Is(waited.error(), lib::context::Canceled()));
  // A cancelled wait doesn't use up the slot: a result set later still reaches the next waiter.
  top.Set(std::make_shared<Node>());
  auto now = top.Wait(lib::context::Context::Background());
  ASSERT_TRUE(now && *now);
}

TEST(VfsTree, PlatformRoots) {
  auto [w, v] = newVfs_CollectWarnings({"/srv/b", "/home/ann"}, RewriteRootPathSet());
  EXPECT_TRUE(w.empty());
  EXPECT_EQ(Shape(*v), "{home{ann=/home/ann} srv{b=/srv/b}}");
  EXPECT_EQ(v->Diskpath("home/ann/x/y"), "/home/ann/x/y");
  // "/" has no name of its own and is mounted as ROOT. Resolving below it must not double the
  // slash: "ROOT/etc" gives "/etc".
  auto [w2, v2] = newVfs_CollectWarnings({"/"}, RewriteRootPathSet());
  EXPECT_EQ(Shape(*v2), "{ROOT=/}");
  EXPECT_EQ(v2->Diskpath("ROOT/etc"), "/etc");
}


// Size and mode are given separately from the two records, so a test can build entries whose parts
// contradict each other.
lib::fs::FileInfoPtr Native(std::string name, int64_t size, lib::fs::FileMode mode, int64_t mtimeNanos,
                            const lib::fs::Win32FileAttributeData& rec, const lib::fs::UnixStat& unix) {
  const lib::fs::Time t{std::chrono::duration_cast<lib::fs::Time::duration>(std::chrono::nanoseconds(mtimeNanos))};
  return std::make_shared<const lib::fs::NativeFileInfo>(std::move(name), size, mode, t, rec, unix);
}

// Both infos must be NativeFileInfo objects, because the unix part is reached through a
// static_cast that does no checking of its own. std::tie compares the fields of a record in one
// expectation.
void ExpectSameEntry(const lib::fs::FileInfo& want, const lib::fs::FileInfo& got) {
  EXPECT_EQ(typeid(got), typeid(lib::fs::NativeFileInfo));
  EXPECT_EQ(got.Name(), want.Name());
  EXPECT_EQ(got.Size(), want.Size()) << want.Name();
  EXPECT_EQ(got.Mode(), want.Mode()) << want.Name();
  EXPECT_EQ(got.ModTime(), want.ModTime()) << want.Name();
  const auto* a = lib::fs::AttributeData(want);
  const auto* b = lib::fs::AttributeData(got);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(std::tie(a->FileAttributes, a->CreationTime, a->LastAccessTime, a->LastWriteTime, a->FileSizeHigh,
                     a->FileSizeLow),
            std::tie(b->FileAttributes, b->CreationTime, b->LastAccessTime, b->LastWriteTime, b->FileSizeHigh,
                     b->FileSizeLow))
      << want.Name();
  const auto& u = static_cast<const lib::fs::NativeFileInfo&>(want).unix();
  const auto& v = static_cast<const lib::fs::NativeFileInfo&>(got).unix();
  EXPECT_EQ(std::tie(u.dev, u.ino, u.nlink, u.uid, u.gid, u.rdev, u.mode, u.blocks),
            std::tie(v.dev, v.ino, v.nlink, v.uid, v.gid, v.rdev, v.mode, v.blocks))
      << want.Name();
}

// A folder of disk entries is kept packed: every field comes back exactly, whatever its
// value (the extremes of each type, times before 1970 and far ahead, names that share
// all, part or none of the one before, sizes that disagree with the record).
TEST(KeptListings, PackedEntriesComeBackExactly) {
  constexpr uint64_t kMax = ~0ull;
  constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
  // Neighbouring rows matter as much as the values. "abc\xff\xfe" comes twice, so the second name
  // is shared entirely, and its last two bytes can't occur in UTF-8. "zz" follows 300 z's: it is a
  // shorter prefix and out of byte order. The last time is just 100 ns after the one before.
  struct Case {
    std::string name;
    int64_t size;
    uint32_t mode;
    int64_t mtime;
    lib::fs::Win32FileAttributeData rec;
    lib::fs::UnixStat unix;
  } cases[] = {
      {"", 0, 0, 0, {}, {}},
      {"a", 1, 0644, 1'700'000'000'123'456'789, {0x20, 133'000'000'000'000'000, 133'000'000'000'000'001, 0, 0, 1},
       {66306, 12, 1, 1000, 1000, 0, 0100644, 8}},
      {"ab", kMax64, 0xffffffff, kMax64, {0xffffffff, kMax, kMax, kMax, 0xffffffff, 0xffffffff},
       {kMax, kMax, kMax, 0xffffffff, 0xffffffff, kMax, 0xffffffff, kMax64}},
      {"abc\xff\xfe", kMin64, 1, kMin64, {1, 0, kMax, 1, 0x80000000, 0}, {0, 0, 0, 0, 0, 0, 0, kMin64}},
      {"abc\xff\xfe", -1, 0x80000000, -1, {0, 1, 0, kMax, 0, 0}, {1, kMax, 2, 0, 1, 1, 040755, -1}},
      {std::string(300, 'z'), 8000, 0755 | lib::fs::ModeDir, 1'600'000'000'000'000'000, {0x10, 5, 5, 5, 0, 0},
       {66306, 13, 2, 0, 0, 0, 040755, 0}},
      {"zz", 4096, 0644, 1'600'000'000'000'000'100, {0x20, 4, 6, 0, 0, 4096}, {66306, 14, 1, 0, 0, 0, 0100644, 8}},
  };
  FolderListing listing;
  std::vector<std::string> names;
  for (const auto& c : cases) {
    names.push_back(c.name);
    // stats[i] belongs to names[i], so the two lists must be filled in the same order.
    listing.stats.push_back(Vfs::StatResult{Native(c.name, c.size, c.mode, c.mtime, c.rec, c.unix), "/disk/" + c.name});
  }
  listing.names = names;
  // Keep takes the listing by move, so a copy is needed to compare against afterwards.
  const FolderListing before = listing;
  KeptListings kept;
  ASSERT_TRUE(kept.Keep("top/f", std::move(listing)));
  EXPECT_EQ(kept.Entries(), std::size(cases));
  auto back = kept.Take("top/f");
  ASSERT_TRUE(back);
  ASSERT_TRUE(back->names);
  EXPECT_EQ(*back->names, names);
  ASSERT_EQ(back->stats.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); i++) {
    ASSERT_TRUE(back->stats[i]);
    EXPECT_EQ(back->stats[i]->diskPath, "");  // the walk has it from the roots' tree
    ExpectSameEntry(*before.stats[i]->info, *back->stats[i]->info);
  }
  EXPECT_EQ(kept.Entries(), 0u);
  EXPECT_EQ(kept.Bytes(), 0u);
  // Take hands the listing over and forgets it: entries and bytes fall back to 0, and a second
  // call finds nothing.
  EXPECT_FALSE(kept.Take("top/f"));
}

// What the scan keeps of a folder of ordinary files, listed from the disk, is a small
// part of the information itself: a tree of hundreds of thousands of files keeps its
// listings in tens of megabytes, not hundreds.
TEST(KeptListings, AFolderOfFilesIsKeptInAFewBytesAnEntry) {
  tests::support::TempDir dir("kept");
  constexpr int kFiles = 2000;
  FolderListing listing;
  std::vector<std::string> names;
  for (int i = 0; i < kFiles; i++) {
    char name[32];
    // Steps of 37 leave gaps between the numbers. The largest, 1999 * 37 = 73963, fits in six
    // digits, so the names have equal length and number order is also byte order.
    std::snprintf(name, sizeof name, "f%06d.txt", i * 37);
    names.push_back(name);
    // File sizes run from 100 to 2099 bytes, so neighbouring entries differ in size.
    std::ofstream(dir / name) << std::string(static_cast<size_t>(100 + i % 7900), 'x');
  }
  std::sort(names.begin(), names.end());
  for (const auto& n : names) {
    auto info = lib::fs::StatAt(AT_FDCWD, dir / n, false, n);
    ASSERT_TRUE(info) << n;
    listing.stats.push_back(Vfs::StatResult{*info, dir / n});
  }
  listing.names = names;
  const FolderListing before = listing;
  KeptListings kept;
  ASSERT_TRUE(kept.Keep("files", std::move(listing)));
  const double perEntry = static_cast<double>(kept.Bytes()) / kFiles;
  // For 2000 files the limit comes to 96,000 bytes, with the 11-character names included in what
  // is kept.
  EXPECT_LT(perEntry, 48.0);
  auto back = kept.Take("files");
  // The count is checked before the loop indexes into the stats.
  ASSERT_TRUE(back && back->stats.size() == static_cast<size_t>(kFiles));
  for (int i = 0; i < kFiles; i++) ExpectSameEntry(*before.stats[i]->info, *back->stats[i]->info);
}

}  // namespace
}  // namespace engine1::pipe
