#include "libquarn/storage/local/local.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "lib/bufferpool/bufferpool.h"
#include "lib/fs/faults.h"
#include "lib/fs/fs.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "lib/semaphore/semaphore.h"
#include "lib/throttled/throttled.h"
#include "lib/winsmb/winsmb.h"
#include "tests/support/temp_dir.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/must.h"

namespace libquarn::storage::local {
namespace {

using tests::support::Must;

std::string ReadFile(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
void WriteFile(const std::string& p, const std::string& data) { std::ofstream(p, std::ios::binary) << data; }

class LocalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root.empty());
    base = root + "/vault";
    auto l = Open(ctx, base, "", "", 0, nullptr, nullptr, false);
    ASSERT_TRUE(l) << l.error().Text();
    loc = *l;
  }
  // A layer a test put under the process goes with the test.
  void TearDown() override { lib::fs::SetFaultLayer(nullptr); }
  Error Save(std::string_view path, std::string data, std::string_view tmp = "tmp") {
    auto qb = lib::quantumbuffer::FromString(std::move(data));
    return loc->Save(ctx, path, *qb, tmp);
  }
  std::vector<std::string> Names(std::string_view dir, bool recursive) {
    std::vector<std::string> out;
    Error e = loc->List(ctx, dir, recursive, [&](const std::string& n) {
      out.push_back(n);
      return Error();
    });
    EXPECT_FALSE(e) << e.Text();
    std::sort(out.begin(), out.end());
    return out;
  }

  lib::context::Context ctx = lib::context::Context::Background();
  tests::support::TempDir tmp{"localtest"};
  std::string root = tmp.Path();
  std::string base;
  std::shared_ptr<Local> loc;
};

TEST_F(LocalTest, OpenChecks) {
  // An encrypted share password is refused before the file system is touched.
  auto enc = Open(ctx, root + "/never", "u", "xxx", 2001, nullptr, nullptr, false);
  ASSERT_FALSE(enc);
  EXPECT_EQ(enc.error().Text(), "Decryption missing");
  EXPECT_FALSE(lib::fs::Stat(root + "/never"));
  EXPECT_EQ(Open(ctx, "", "", "", 0, nullptr, nullptr, false).error().Text(), "No storage path specified");
  WriteFile(root + "/file", "x");
  EXPECT_EQ(Open(ctx, root + "/file", "", "", 0, nullptr, nullptr, false).error().Text(),
            "Storage path '" + root + "/file' is a file, not a directory");
  // A local path with a share user: the login fails, the folder is reachable.
  lib::winsmb::ClearRecordedAttempts();
  EXPECT_TRUE(Open(ctx, base, "bob", "pw", 0, nullptr, nullptr, false));
  ASSERT_EQ(lib::winsmb::RecordedAttempts().size(), 1u);
  auto both = Open(ctx, root + "/file/sub", "bob", "pw", 0, nullptr, nullptr, false);
  ASSERT_FALSE(both);
  EXPECT_NE(both.error().Text().find(". Additionally, logging in to the Windows network share failed because: "),
            std::string::npos);
}

// A folder that is no absolute path here would be made below the working folder of the
// process (torvik's installation folder): it is refused, nothing is made. A drive of
// the drive stand-in names its folder.
TEST_F(LocalTest, ARelativeFolderIsRefusedAndADriveIsItsFolder) {
  const std::string cwd = std::filesystem::current_path();
  for (const std::string p : {"relative/dir", "../../outside", "D:\\Backups\\cg1", "\\\\server\\share", "C:rel"}) {
    SCOPED_TRACE(p);
    auto l = Open(ctx, p, "", "", 0, nullptr, nullptr, false);
    ASSERT_FALSE(l);
    EXPECT_EQ(l.error().Text(), "The Storage Vault's folder must be an absolute path.");
  }
  EXPECT_FALSE(std::filesystem::exists(cwd + "/relative"));
  EXPECT_FALSE(std::filesystem::exists(cwd + "/D:\\Backups\\cg1"));

  std::filesystem::create_directories(root + "/drives/D");
  ASSERT_EQ(::setenv("QUARN_DRIVES_DIR", (root + "/drives").c_str(), 1), 0);
  auto d = Open(ctx, "D:\\Backups\\cg1", "", "", 0, nullptr, nullptr, false);
  auto e = Open(ctx, "E:\\Backups", "", "", 0, nullptr, nullptr, false);
  ::unsetenv("QUARN_DRIVES_DIR");
  ASSERT_TRUE(d) << d.error().Text();
  EXPECT_TRUE(std::filesystem::is_directory(root + "/drives/D/Backups/cg1"));
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().Text(), "The Storage Vault's folder must be an absolute path.");
}

TEST_F(LocalTest, SaveWritesThroughTemporaryCopyAndNeverReplaces) {
  ASSERT_FALSE(Save("keys/k1", "first"));
  EXPECT_EQ(ReadFile(base + "/keys/k1"), "first");
  EXPECT_EQ(loc->GetUploadedByteCount(), 5);
  Error e = Save("keys/k1", "second");
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text(), "Rename(): file 'keys/k1' already exists");
  EXPECT_EQ(ReadFile(base + "/keys/k1"), "first");
  EXPECT_TRUE(Names("tmp", true).empty());  // no temporary copy left behind
  // A path that climbs out stays inside the vault.
  ASSERT_FALSE(Save("../outside", "o"));
  EXPECT_EQ(ReadFile(base + "/outside"), "o");
  EXPECT_FALSE(lib::fs::Stat(root + "/outside"));
}

TEST_F(LocalTest, ConcurrentSavesOfOneNameLeaveOneWinner) {
  constexpr int kN = 8;
  std::vector<Error> errs(kN);
  std::vector<std::thread> ts;
  for (int i = 0; i < kN; i++) ts.emplace_back([&, i] { errs[i] = Save("data/ab/x", std::string(1000, 'a' + i)); });
  for (auto& t : ts) t.join();
  int ok = 0;
  for (auto& e : errs) ok += !e;
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(ReadFile(base + "/data/ab/x").size(), 1000u);
  EXPECT_TRUE(Names("tmp", true).empty());
}

// A save that loses the race after its check that the name is free: the stored file
// of the other save stays as it is, and this one fails.
TEST_F(LocalTest, SaveLosingTheRaceAfterItsCheckNeverReplaces) {
  int calls = 0;
  loc->SetBeforeRename([&](const std::string& dst) {
    ++calls;
    WriteFile(dst, "stored by the other save");
  });
  Error e = Save("data/ab/raced", std::string(1000, 'n'));
  loc->SetBeforeRename(nullptr);
  ASSERT_EQ(calls, 1);
  ASSERT_TRUE(e) << "the stored file was replaced";
  EXPECT_EQ(e.Text(), "Rename(): file 'data/ab/raced' already exists");
  EXPECT_EQ(ReadFile(base + "/data/ab/raced"), "stored by the other save");
  EXPECT_TRUE(Names("tmp", true).empty());
}

// Records each folder sync with the names the folder held at that moment, and makes
// the syncs of chosen folders fail.
struct SyncRecorder {
  std::vector<std::pair<std::string, std::set<std::string>>> synced;
  std::set<std::string> failing;
  std::function<Error(const std::string&)> Fn() {
    return [this](const std::string& dir) -> Error {
      if (failing.count(dir)) return lib::errors::New("injected sync failure");
      std::set<std::string> names;
      for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename());
      synced.emplace_back(dir, std::move(names));
      return Local::SyncFolderOnDisk(dir);
    };
  }
  // Every entry of after that before lacks was in its folder when that folder was synced.
  void ExpectDurable(const std::set<std::string>& before, const std::set<std::string>& after) const {
    for (const std::string& p : after) {
      if (before.count(p)) continue;
      const std::filesystem::path fp(p);
      bool seen = false;
      for (const auto& [dir, names] : synced) seen |= dir == fp.parent_path().string() && names.count(fp.filename());
      EXPECT_TRUE(seen) << p << " was never in its folder when that folder was synced";
    }
  }
};

std::set<std::string> Tree(const std::string& dir) {
  std::set<std::string> out;
  if (!std::filesystem::exists(dir)) return out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) out.insert(e.path().string());
  return out;
}

// Every name a save adds (the stored file, and each folder it had to make on the way)
// is durable before the save reports success: the folder holding the name is synced
// once the name is in it. Each kind of file the vault holds, in new and known folders.
TEST_F(LocalTest, SaveSyncsTheFolderOfEveryNameItAdds) {
  SyncRecorder rec;
  loc->SetSyncFolder(rec.Fn());
  for (const char* path : {"data/ab/0123", "data/ab/4567", "index/i1", "snapshots/s1", "packindex/p1", "keys/k1",
                           "config", "locks/l1", "locks/l2"}) {
    SCOPED_TRACE(path);
    rec.synced.clear();
    const auto before = Tree(base);
    ASSERT_FALSE(Save(path, "payload"));
    const auto after = Tree(base);
    ASSERT_TRUE(after.count(base + "/" + path));
    rec.ExpectDurable(before, after);
  }
  // The vault's own folder, made with folders above it.
  const std::string nested = root + "/a/b/vault";
  Local fresh(nested, nullptr, nullptr);
  fresh.SetSyncFolder(rec.Fn());
  rec.synced.clear();
  const auto before = Tree(root);
  ASSERT_FALSE(fresh.CheckDir(nested));
  rec.ExpectDurable(before, Tree(root));
}

// A name that cannot be made durable is no success: the save fails and leaves neither
// the file nor the folders it made, so that a later save makes and syncs them again.
TEST_F(LocalTest, SaveFailsWhenAFolderCannotBeSynced) {
  struct Case {
    const char* name;
    const char* path;
    std::string failing;  // below the vault
  } cases[] = {
      {"the folder the file went into", "snapshots/s1", "/snapshots"},
      {"the parent of a new folder", "data/cd/0123", "/data"},
      {"the vault's folder", "keys/k1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SyncRecorder rec;
    rec.failing.insert(base + c.failing);
    loc->SetSyncFolder(rec.Fn());
    const auto before = Tree(base);
    Error e = Save(c.path, "payload");
    ASSERT_TRUE(e) << "a save whose name is not durable was reported stored";
    EXPECT_THAT(e.Text(), ::testing::HasSubstr("injected sync failure"));
    EXPECT_FALSE(Must(loc->Test(ctx, c.path)));
    // Whatever the failed save left counts as added by the retry: it too must be durable.
    rec.failing.clear();
    ASSERT_FALSE(Save(c.path, "payload")) << "the retry";
    rec.ExpectDurable(before, Tree(base));
  }
  loc->SetSyncFolder(nullptr);
  EXPECT_TRUE(Names("tmp", true).empty());
}

// A disk that fills during the save: the save fails, nothing is stored and no
// temporary copy is left.
TEST_F(LocalTest, SaveOnAFullDiskFailsAndStoresNothing) {
  Error e;
  {
    tests::support::FileSizeLimit full(100000);
    ASSERT_TRUE(full.Set());
    e = Save("data/cd/full", std::string(400000, 'f'));
  }
  ASSERT_TRUE(e) << "a pack cut short was reported as stored";
  EXPECT_THAT(e.Text(), ::testing::HasSubstr("too large"));
  EXPECT_TRUE(Names("data", true).empty());
  EXPECT_TRUE(Names("tmp", true).empty());
}

// A body that says it holds 100 bytes but gives 90.
class ShortBuffer : public lib::quantumbuffer::QuantumBuffer {
 public:
  lib::Result<std::shared_ptr<lib::io::ReadSeekerAt>> GetBuffered() override {
    return std::shared_ptr<lib::io::ReadSeekerAt>(std::make_shared<lib::io::BytesReader>(std::string(90, 'x')));
  }
  std::shared_ptr<lib::io::Reader> GetUnbuffered() override {
    return std::make_shared<lib::io::BytesReader>(std::string(90, 'x'));
  }
  lib::quantumbuffer::Length Len() const override { return {100, true}; }
};

TEST_F(LocalTest, SaveOfShortBodyFails) {
  ShortBuffer qb;
  Error e = loc->Save(ctx, "index/i1", qb, "tmp");
  EXPECT_EQ(e.Text(), "Only wrote 90/100 bytes");
  EXPECT_FALSE(*loc->Test(ctx, "index/i1"));
  EXPECT_TRUE(Names("tmp", true).empty());
}

// A buffer that is a whole file of the vault's disk is stored as that file (a second
// name for it); under a speed limit, from another disk, or when the file does not
// hold the length the buffer claims, the bytes go through a copy as for any buffer.
TEST_F(LocalTest, SaveTakesAWholeFileOfTheSameDisk) {
  struct stat vault {};
  ASSERT_EQ(::stat(base.c_str(), &vault), 0);
  std::string shm = "/dev/shm";
  struct stat other {};
  bool otherDisk = ::stat(shm.c_str(), &other) == 0 && other.st_dev != vault.st_dev && ::access(shm.c_str(), W_OK) == 0;
  struct Case {
    const char* name;
    std::string dir;
    bool limited;
    int64_t claimed;  // -1: the file's own length
    bool linked;
    const char* err;
  } cases[] = {
      {"same disk", root, false, -1, true, ""},
      {"speed limit", root, true, -1, false, ""},
      {"other disk", shm, false, -1, false, ""},
      {"longer than claimed", root, false, 4, false, "Only wrote 9/4 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.dir == shm && !otherDisk) continue;
    auto td = std::make_shared<lib::throttled::Domain>();
    if (c.limited) td->SetLimit(int64_t{1} << 30);
    auto l = Open(ctx, base, "", "", 0, td, nullptr, false);
    ASSERT_TRUE(l);
    tests::support::TempDir srcDir{"localsrc"};
    std::string src = c.dir == shm ? shm + "/" + std::string(c.name) + std::to_string(::getpid()) : srcDir / "pack";
    WriteFile(src, "pack body");
    auto f = lib::fs::OpenFile(src, O_RDWR, 0);
    ASSERT_TRUE(f);
    int64_t before = (*l)->GetUploadedByteCount();
    auto qb = lib::quantumbuffer::FromFile_KnownLength(**f, c.claimed < 0 ? 9 : c.claimed, {src, (*f)->Fd()});
    std::string name = std::string("data/") + c.name;
    Error e = (*l)->Save(ctx, name, *qb, "tmp");
    struct stat s {}, d {};
    ASSERT_EQ(::stat(src.c_str(), &s), 0);
    EXPECT_EQ(ReadFile(src), "pack body");  // the source is left as it was
    if (*c.err) {
      ASSERT_TRUE(e);
      EXPECT_EQ(e.Text(), c.err);
      EXPECT_FALSE(Must((*l)->Test(ctx, name)));
    } else {
      ASSERT_FALSE(e) << e.Text();
      EXPECT_EQ(ReadFile(base + "/" + name), "pack body");
      ASSERT_EQ(::stat((base + "/" + name).c_str(), &d), 0);
      EXPECT_EQ(d.st_ino == s.st_ino && d.st_dev == s.st_dev, c.linked);
      EXPECT_EQ((*l)->GetUploadedByteCount() - before, 9);
    }
    EXPECT_TRUE(Names("tmp", true).empty());
    (*f)->Close().Ignore();
    if (c.dir == shm) ::unlink(src.c_str());
  }
}

TEST_F(LocalTest, LoadsAndStreams) {
  ASSERT_FALSE(Save("snapshots/s", "0123456789"));
  std::vector<uint8_t> buf(4);
  auto r = loc->Load(ctx, "snapshots/s", buf, 3);
  EXPECT_FALSE(r.err);
  EXPECT_EQ(std::string(buf.begin(), buf.end()), "3456");
  r = loc->Load(ctx, "snapshots/s", buf, 8);
  EXPECT_EQ(r.n, 2u);
  EXPECT_TRUE(lib::errors::Is(r.err, lib::io::ErrUnexpectedEof()));
  EXPECT_EQ(loc->Load(ctx, "snapshots/s", buf, -1).err.Text(), "Open: Unexpected negative offset");
  EXPECT_EQ(loc->Load(ctx, "snapshots/none", buf, 0).err.Text().rfind("Open: ", 0), 0u);
  auto full = loc->LoadFull(ctx, "snapshots/s");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->size(), 10u);
  auto multi = loc->LoadMulti(ctx, {{"snapshots/s", 2, 0}, {"snapshots/s", 3, 7}});
  ASSERT_TRUE(multi);
  EXPECT_EQ(std::string((*multi)[1].begin(), (*multi)[1].end()), "789");
  auto s = loc->LoadStream(ctx, "snapshots/s", 5, 3);
  ASSERT_TRUE(s);
  EXPECT_EQ(Must(lib::io::ReadAllString(**s)), "567");
  EXPECT_FALSE((*s)->Close());
  EXPECT_GE(loc->GetDownloadedByteCount(), 4 + 2 + 10 + 5 + 3);
  EXPECT_EQ(loc->Stat(ctx, "snapshots/s")->Size, 10);
  EXPECT_NE(loc->Stat(ctx, "snapshots/none").error().Text().find("Stat: "), std::string::npos);
}

// A pack's ranges are read into pooled buffers end to end: the buffers the pool held,
// each exactly its range's bytes over what a former use left, no byte vector made on
// the way; a range in two parts gives each part its bytes.
TEST_F(LocalTest, RangesAreReadIntoPooledBuffersAndInTwoParts) {
  std::string data(700000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);
  ASSERT_FALSE(Save("data/ab/p", data));
  lib::bufferpool::Drain();
  std::set<const uint8_t*> held;
  {
    std::vector<lib::bufferpool::Buffer> soiled;
    for (size_t n : {size_t{512} << 10, size_t{640} << 10}) {
      soiled.push_back(lib::bufferpool::TakeBuffer(n));
      std::fill(soiled.back().begin(), soiled.back().end(), uint8_t{0xEE});
      held.insert(soiled.back().data());
    }
    for (auto& b : soiled) lib::bufferpool::Give(std::move(b));
  }
  const size_t made = lib::bufferpool::Holding().made;
  const std::vector<common::LoadMultiParams> reqs = {{"data/ab/p", 300000, 5}, {"data/ab/p", 600000, 100000}};
  auto got = loc->LoadMultiBuffers(ctx, reqs);
  ASSERT_TRUE(got) << got.error().Text();
  EXPECT_EQ(lib::bufferpool::Holding().made, made) << "a vector was made to read into";
  ASSERT_EQ(got->size(), reqs.size());
  for (size_t i = 0; i < reqs.size(); ++i) {
    auto& b = (*got)[i];
    EXPECT_TRUE(held.count(b.data())) << "range " << i << " was read elsewhere than into a pooled buffer";
    EXPECT_EQ(std::string(b.begin(), b.end()), data.substr(reqs[i].Offset, static_cast<size_t>(reqs[i].Len)));
    lib::bufferpool::Give(std::move(b));
  }
  lib::bufferpool::Drain();
  EXPECT_FALSE(loc->LoadMultiBuffers(ctx, {{"data/ab/p", 10, 699995}})) << "a range beyond the file's end";

  std::array<uint8_t, 5> head{};
  std::vector<uint8_t> rest(9);
  auto r = loc->LoadSplit(ctx, "data/ab/p", head, rest, 1000);
  EXPECT_FALSE(r.err) << r.err.Text();
  EXPECT_EQ(r.n, 14u);
  EXPECT_EQ(std::string(head.begin(), head.end()), data.substr(1000, 5));
  EXPECT_EQ(std::string(rest.begin(), rest.end()), data.substr(1005, 9));
  r = loc->LoadSplit(ctx, "data/ab/p", head, rest, 699990);
  EXPECT_EQ(r.n, 10u);
  EXPECT_TRUE(lib::errors::Is(r.err, lib::io::ErrUnexpectedEof()));
  EXPECT_EQ(std::string(rest.begin(), rest.begin() + 5), data.substr(699995, 5));
  r = loc->LoadSplit(ctx, "data/ab/p", head, rest, 699997);  // ends inside the head
  EXPECT_EQ(r.n, 3u);
  EXPECT_TRUE(lib::errors::Is(r.err, lib::io::ErrUnexpectedEof()));
  r = loc->LoadSplit(ctx, "data/ab/p", head, rest, 700000);
  EXPECT_EQ(r.n, 0u);
  EXPECT_TRUE(lib::errors::Is(r.err, lib::io::Eof()));

  // Ranges of several packs in one call, each pack opened for its run of ranges; what
  // was read is counted; a pack that is not there fails the call.
  ASSERT_FALSE(Save("data/cd/q", data.substr(0, 1000)));
  const int64_t before = loc->GetDownloadedByteCount();
  got = loc->LoadMultiBuffers(ctx, {{"data/ab/p", 10, 20}, {"data/cd/q", 30, 40}, {"data/ab/p", 50, 60}});
  ASSERT_TRUE(got) << got.error().Text();
  ASSERT_EQ(got->size(), 3u);
  EXPECT_EQ(std::string((*got)[0].begin(), (*got)[0].end()), data.substr(20, 10));
  EXPECT_EQ(std::string((*got)[1].begin(), (*got)[1].end()), data.substr(40, 30));
  EXPECT_EQ(std::string((*got)[2].begin(), (*got)[2].end()), data.substr(60, 50));
  EXPECT_EQ(loc->GetDownloadedByteCount() - before, 90);
  auto missing = loc->LoadMultiBuffers(ctx, {{"data/ab/p", 10, 20}, {"data/ef/none", 10, 0}});
  ASSERT_FALSE(missing);
  EXPECT_TRUE(lib::fs::IsNotExist(missing.error())) << missing.error().Text();
}

// Counts the tokens held, never blocking.
class CountingSemaphore : public lib::semaphore::Semaphore {
 public:
  std::atomic<int> held{0}, taken{0};
  void GetToken() override {
    held++;
    taken++;
  }
  bool MaybeGetToken(const lib::context::Context&) override {
    GetToken();
    return true;
  }
  void ReleaseToken() override { held--; }
};

TEST_F(LocalTest, StreamHoldsItsTokenUntilClosed) {
  auto sem = std::make_shared<CountingSemaphore>();
  auto l = Open(ctx, base, "", "", 0, nullptr, sem, false);
  ASSERT_TRUE(l);
  ASSERT_FALSE((*l)->AssertDirExists(ctx, "tmp"));  // takes none
  EXPECT_EQ(sem->taken, 0);
  auto qb = lib::quantumbuffer::FromString("abc");
  ASSERT_FALSE((*l)->Save(ctx, "f", *qb, "tmp"));
  EXPECT_EQ(sem->held, 0);
  auto s = (*l)->LoadStream(ctx, "f", 0, 3);
  ASSERT_TRUE(s);
  EXPECT_EQ(sem->held, 1);
  EXPECT_FALSE((*s)->Close());
  EXPECT_EQ(sem->held, 0);
  EXPECT_FALSE((*l)->LoadStream(ctx, "missing", 0, 3));  // a failed open gives its token back
  EXPECT_EQ(sem->held, 0);
  {
    auto dropped = (*l)->LoadStream(ctx, "f", 0, 3);  // destroyed without Close
  }
  EXPECT_EQ(sem->held, 0);
}

TEST_F(LocalTest, TestTellsAbsenceFromFailure) {
  ASSERT_FALSE(Save("config", "c"));
  EXPECT_TRUE(*loc->Test(ctx, "config"));
  EXPECT_FALSE(*loc->Test(ctx, "nothing"));
  EXPECT_FALSE(*loc->Test(ctx, "config/below"));  // a file on the way: not there
  // A failure other than absence is an error, never "absent".
  auto bad = loc->Test(ctx, std::string(300, 'n'));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Text().rfind("Stat: ", 0), 0u);
}

TEST_F(LocalTest, ListingsAndFolders) {
  ASSERT_FALSE(Save("data/00/a", "1"));
  ASSERT_FALSE(Save("data/01/b", "22"));
  ASSERT_FALSE(Save("data/c", "333"));
  symlink((base + "/data/c").c_str(), (base + "/data/link").c_str());
  mkfifo((base + "/data/fifo").c_str(), 0600);
  EXPECT_EQ(Names("data", true), (std::vector<std::string>{"00/a", "01/b", "c"}));
  EXPECT_EQ(Names("data", false), (std::vector<std::string>{"c"}));
  EXPECT_TRUE(Names("missing", true).empty());
  EXPECT_TRUE(loc->List(ctx, "data/c", false, [](const std::string&) { return Error(); }));
  EXPECT_EQ(*loc->StorageSize(ctx, "data"), 6);
  EXPECT_EQ(*loc->StorageSize(ctx, ""), 6);

  ASSERT_FALSE(loc->AssertDirExists(ctx, "locks"));
  ASSERT_FALSE(lib::fs::RemoveAll(base + "/locks"));
  EXPECT_FALSE(loc->AssertDirExists(ctx, "locks"));  // known already
  EXPECT_EQ(loc->AssertDirExists(ctx, "data/c").Text(),
            "Storage path '" + base + "/data/c' is a file, not a directory");

  ASSERT_FALSE(loc->Remove(ctx, "data/c"));
  EXPECT_TRUE(loc->Remove(ctx, "data/c"));
  ASSERT_FALSE(loc->DeleteDirRecursive(ctx, "data"));
  EXPECT_TRUE(Names("data", true).empty());
  EXPECT_NE(loc->FreeSpace(), nullptr);
}

// The fault layer under the backend: the chosen call of each operation (counted among
// the calls whose path holds the rule's part) fails, or is reported done undone.
TEST_F(LocalTest, FaultLayerFailsOrDropsTheChosenCall) {
  auto layer = std::make_shared<FaultLayer>(root + "/faults");
  std::filesystem::create_directories(root + "/faults");
  layer->Add({FsOp::Write, 2, FaultAction::Error, "data/"});
  layer->Add({FsOp::Write, 1, FaultAction::Drop, "index/"});
  layer->Add({FsOp::Rename, 1, FaultAction::Error, "snapshots/"});
  layer->Add({FsOp::Read, 1, FaultAction::Error, "keys/"});
  layer->Add({FsOp::Remove, 1, FaultAction::Error, "locks/"});
  layer->Add({FsOp::Sync, 1, FaultAction::Error, "conf"});
  layer->Add({FsOp::List, 0, FaultAction::Drop, "index/late"});
  loc->SetFaults(layer);
  EXPECT_FALSE(Save("data/aa/1", "one"));
  Error e = Save("data/aa/2", "two");
  EXPECT_THAT(e.Text(), ::testing::HasSubstr("injected fault"));
  EXPECT_FALSE(Save("data/aa/3", "three"));
  EXPECT_EQ(Names("data", true), (std::vector<std::string>{"aa/1", "aa/3"}));
  EXPECT_FALSE(Save("index/i", "dropped"));
  EXPECT_FALSE(std::filesystem::exists(base + "/index/i"));
  // A listing leaves the chosen file out; it is there all the same.
  EXPECT_FALSE(Save("index/late", "late"));
  EXPECT_TRUE(Names("index", true).empty());
  EXPECT_TRUE(std::filesystem::exists(base + "/index/late"));
  EXPECT_TRUE(Save("snapshots/s", "s"));
  EXPECT_FALSE(std::filesystem::exists(base + "/snapshots/s"));
  EXPECT_TRUE(Names("tmp", true).empty());
  EXPECT_FALSE(Save("snapshots/s", "s"));
  EXPECT_FALSE(Save("keys/k", "key"));
  std::vector<uint8_t> buf(3);
  EXPECT_TRUE(loc->Load(ctx, "keys/k", buf, 0).err);
  EXPECT_FALSE(loc->Load(ctx, "keys/k", buf, 0).err);
  EXPECT_FALSE(Save("locks/l", "lock"));
  EXPECT_TRUE(loc->Remove(ctx, "locks/l"));
  EXPECT_TRUE(std::filesystem::exists(base + "/locks/l"));
  // A failed folder sync fails the save and leaves nothing.
  EXPECT_TRUE(Save("conf/c", "c"));
  EXPECT_FALSE(std::filesystem::exists(base + "/conf/c"));
}

// A plan's "list N younger SECONDS [part]": listings of that part leave out every file
// written less than SECONDS ago, as a store that lists new files only a while after
// they were written; the files are there all the same.
TEST_F(LocalTest, FaultLayerListsOnlyFilesOlderThanThePlanSays) {
  const std::string state = root + "/faults";
  std::filesystem::create_directories(state);
  {
    std::ofstream plan(state + "/plan");
    plan << "list 0 younger 3600 snapshots/\n";
  }
  auto layer = FaultLayer::FromPlan(state);
  ASSERT_TRUE(layer) << layer.error().Text();
  loc->SetFaults(std::shared_ptr<FaultLayer>(std::move(*layer)));
  for (const char* f : {"snapshots/old", "snapshots/new", "index/new"}) ASSERT_FALSE(Save(f, "x"));
  std::filesystem::last_write_time(base + "/snapshots/old",
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
  EXPECT_EQ(Names("snapshots", true), (std::vector<std::string>{"old"}));
  EXPECT_EQ(Names("index", true), (std::vector<std::string>{"new"}));
  EXPECT_EQ(ReadFile(base + "/snapshots/new"), "x");

  std::ofstream(state + "/plan") << "list 0 younger soon\n";
  EXPECT_FALSE(FaultLayer::FromPlan(state));
}

// A power loss takes every name change that no later sync of its folder made durable,
// also one an earlier process left: an added name goes, a removed one comes back.
TEST_F(LocalTest, PowerLossDropsWhatNoFolderSyncMadeDurable) {
  const std::string state = root + "/faults";
  std::filesystem::create_directories(state);
  auto layer = std::make_shared<FaultLayer>(state);
  // The sync after this name is reported done and not made: the name is not durable.
  layer->Add({FsOp::Sync, 1, FaultAction::Drop, "snapshots"});
  // And the sync after the removal below (the folder's third: two saves came first).
  layer->Add({FsOp::Sync, 3, FaultAction::Drop, "data/aa"});
  loc->SetFaults(layer);
  ASSERT_FALSE(Save("data/aa/kept", "kept"));
  ASSERT_FALSE(Save("data/aa/removed", "removed"));
  ASSERT_FALSE(Save("snapshots/lost", "lost"));
  ASSERT_FALSE(loc->Remove(ctx, "data/aa/removed"));
  // A second backend on the same state, as a later process: its sync of the folder
  // makes the earlier removal durable.
  ASSERT_FALSE(Save("index/x", "x"));
  ASSERT_FALSE(loc->Remove(ctx, "index/x"));
  auto later = Must(Open(ctx, base, "", "", 0, nullptr, nullptr, false));
  later->SetFaults(std::make_shared<FaultLayer>(state));
  auto qb = lib::quantumbuffer::FromString("y");
  ASSERT_FALSE(later->Save(ctx, "index/y", *qb, "tmp"));
  ASSERT_FALSE(FaultLayer::PowerLoss(state));
  EXPECT_EQ(Names("data", true), (std::vector<std::string>{"aa/kept", "aa/removed"}));
  EXPECT_EQ(ReadFile(base + "/data/aa/removed"), "removed");
  EXPECT_TRUE(Names("snapshots", true).empty());
  EXPECT_EQ(Names("index", true), (std::vector<std::string>{"y"}));
  // What survived stays through the next power loss.
  ASSERT_FALSE(FaultLayer::PowerLoss(state));
  EXPECT_EQ(Names("data", true), (std::vector<std::string>{"aa/kept", "aa/removed"}));
}

// Once Remove returns, the name is gone for good, whatever kind of file it was: a power
// loss right after brings none of them back.
TEST_F(LocalTest, ARemovalIsDurableOnceItIsReported) {
  const std::string state = root + "/faults";
  std::filesystem::create_directories(state);
  loc->SetFaults(std::make_shared<FaultLayer>(state));
  const std::vector<std::string> files = {"data/ab/pack", "index/idx", "snapshots/snap", "packindex/pi", "locks/lock"};
  for (const auto& f : files) ASSERT_FALSE(Save(f, "bytes")) << f;
  for (const auto& f : files) ASSERT_FALSE(loc->Remove(ctx, f)) << f;
  ASSERT_FALSE(FaultLayer::PowerLoss(state));
  for (const auto& f : files) EXPECT_FALSE(std::filesystem::exists(base + "/" + f)) << f << " came back";
}

// A power loss keeps every file a save reported stored whole, whichever way its bytes
// came (copied from memory, or a file of the same disk taken as it is) and whatever the
// file system makes of data never synced: the save syncs the data before the name and
// the folder after it.
TEST_F(LocalTest, APowerLossKeepsEverySavedFileWhole) {
  for (const char* unsynced : {"drop", "cut", "garble"}) {
    SCOPED_TRACE(unsynced);
    const std::string state = root + "/faults-" + unsynced;
    std::filesystem::create_directories(state);
    std::ofstream(state + "/plan") << "unsynced " << unsynced << "\n";
    auto layer = FaultLayer::FromPlan(state);
    ASSERT_TRUE(layer) << layer.error().Text();
    loc->SetFaults(std::shared_ptr<FaultLayer>(std::move(*layer)));
    const std::string prefix = std::string("data/") + unsynced[0] + unsynced[1];
    std::map<std::string, std::string> saved;
    for (int i = 0; i < 3; i++) {
      const std::string body(40000 + i, static_cast<char>('a' + i));
      const std::string copied = prefix + "/copied" + std::to_string(i);
      ASSERT_FALSE(Save(copied, body));
      saved[copied] = body;
      // The same disk: the file is linked into the vault, not copied.
      const std::string src = root + "/src-" + unsynced + std::to_string(i);
      WriteFile(src, body);
      auto f = lib::fs::OpenFile(src, O_RDWR, 0);
      ASSERT_TRUE(f);
      auto qb = lib::quantumbuffer::FromFile_KnownLength(**f, static_cast<int64_t>(body.size()), {src, (*f)->Fd()});
      const std::string linked = prefix + "/linked" + std::to_string(i);
      ASSERT_FALSE(loc->Save(ctx, linked, *qb, "tmp"));
      saved[linked] = body;
      (*f)->Close().Ignore();
      std::filesystem::remove(src);
    }
    for (const char* kind : {"snapshots/", "index/", "keys/"}) {
      const std::string f = kind + std::string(unsynced);
      ASSERT_FALSE(Save(f, "stored " + f));
      saved[f] = "stored " + f;
    }
    ASSERT_FALSE(FaultLayer::PowerLoss(state));
    for (const auto& [name, body] : saved) {
      const std::string got = ReadFile(base + "/" + name);
      EXPECT_EQ(got.size(), body.size()) << name << " is not whole after the power loss";
      EXPECT_TRUE(got == body) << name << " is not what was saved";
    }
  }
}

// A file of the same disk whose data cannot be synced is not stored, neither linked nor
// copied instead (its bytes are what failed to reach the disk): the save fails.
TEST_F(LocalTest, ALinkedFileWhoseSyncFailsIsNotStored) {
  const std::string state = root + "/faults";
  std::filesystem::create_directories(state);
  auto layer = std::make_shared<FaultLayer>(state);
  layer->Add({FsOp::DataSync, 0, FaultAction::Error, "data/linked"});
  loc->SetFaults(layer);
  const std::string src = root + "/src";
  WriteFile(src, "pack body");
  auto f = lib::fs::OpenFile(src, O_RDWR, 0);
  ASSERT_TRUE(f);
  auto qb = lib::quantumbuffer::FromFile_KnownLength(**f, 9, {src, (*f)->Fd()});
  Error e = loc->Save(ctx, "data/linked", *qb, "tmp");
  (*f)->Close().Ignore();
  ASSERT_TRUE(e) << "a file never synced was reported stored";
  EXPECT_THAT(e.Text(), ::testing::HasSubstr("injected fault"));
  EXPECT_FALSE(Must(loc->Test(ctx, "data/linked")));
  EXPECT_TRUE(Names("tmp", true).empty());
}

// A removal whose folder cannot be synced may come back at the next power loss: it is
// reported failed, not done, so that a cleanup does not go on to prune what the file
// names; the power loss then brings it back whole.
TEST_F(LocalTest, ARemovalWhoseFolderCannotBeSyncedFails) {
  const std::string state = root + "/faults";
  auto layer = std::make_shared<FaultLayer>(state);
  std::filesystem::create_directories(state);
  layer->Add({FsOp::Sync, 0, FaultAction::Error, "snapshots"});
  ASSERT_FALSE(Save("snapshots/s1", "snapshot"));
  loc->SetFaults(layer);
  Error e = loc->Remove(ctx, "snapshots/s1");
  ASSERT_TRUE(e) << "a removal that a power loss undoes was reported done";
  EXPECT_THAT(e.Text(), ::testing::HasSubstr("injected fault"));
  ASSERT_FALSE(FaultLayer::PowerLoss(state));
  EXPECT_EQ(ReadFile(base + "/snapshots/s1"), "snapshot");
  // Through the test's own sync as well.
  lib::fs::SetFaultLayer(nullptr);
  SyncRecorder rec;
  rec.failing.insert(base + "/snapshots");
  loc->SetSyncFolder(rec.Fn());
  EXPECT_TRUE(loc->Remove(ctx, "snapshots/s1"));
}

// A save and a removal under a power loss and an I/O error at each of their calls in
// turn: the next run finds the file whole or not at all (never short or empty), what
// was reported stored is there and what was reported removed is gone.
TEST_F(LocalTest, EveryFaultOfASaveOrARemovalLeavesTheFileWholeOrAbsent) {
  const std::string body(70000, 'p');
  for (const char* unsynced : {"drop", "garble"}) {
    SCOPED_TRACE(unsynced);
    int n = 0;
    std::string name;
    auto next = [&] { name = "data/" + std::to_string(10 + n % 80) + "/pack" + std::to_string(n++); };
    next();
    auto reached = tests::support::SweepFaults(
        root + "/faults", base, unsynced,
        [&] { return !Save(name, body); },
        [&](const tests::support::SweepRun& r) {
          const std::string got = ReadFile(base + "/" + name);
          if (r.end == tests::support::SweepEnd::Reported) EXPECT_EQ(got.size(), body.size()) << r.rule;
          EXPECT_TRUE(got.empty() ? !std::filesystem::exists(base + "/" + name) : got == body)
              << r.rule << ": " << got.size() << " bytes";
          EXPECT_TRUE(Names("tmp", true).empty()) << r.rule;
        },
        next);
    for (const char* op : {"write", "datasync", "rename", "sync"}) EXPECT_GT(reached[op], 0) << op;

    ASSERT_FALSE(Save("snapshots/kept", body));
    ::sync();
    reached = tests::support::SweepFaults(
        root + "/faults", base, unsynced, [&] { return !loc->Remove(ctx, "snapshots/kept"); },
        [&](const tests::support::SweepRun& r) {
          const std::string got = ReadFile(base + "/snapshots/kept");
          if (r.end == tests::support::SweepEnd::Reported) {
            EXPECT_FALSE(std::filesystem::exists(base + "/snapshots/kept")) << r.rule << ": came back";
          } else {
            EXPECT_TRUE(got == body || !std::filesystem::exists(base + "/snapshots/kept")) << r.rule;
          }
        },
        [&] {
          if (!std::filesystem::exists(base + "/snapshots/kept")) ASSERT_FALSE(Save("snapshots/kept", body));
          ::sync();
        });
    for (const char* op : {"remove", "sync"}) EXPECT_GT(reached[op], 0) << op;
    ASSERT_FALSE(loc->Remove(ctx, "snapshots/kept"));
  }
}

}  // namespace
}  // namespace libquarn::storage::local
