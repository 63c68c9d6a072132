// "torvik engine restore" against a local-folder vault whose snapshot was stored
// through the repository directly.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "engine1/chunker/chunker.h"
#include "engine1/crypto/crypto.h"
#include "engine1/index/memoryidx/memoryidx.h"
#include "engine1/repoaccess.h"
#include "engine1/repository/repository.h"
#include "engine1/snapshot.h"
#include "engine1/tree.h"
#include "engine1_cmd/config/repo.h"
#include "lib/clock/clock.h"
#include "lib/encoding/base64/base64.h"
#include "lib/fs/fileinfo.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/torvik_run.h"

namespace {

namespace fs = std::filesystem;
using engine1::Node;
using engine1::NodePtr;
using engine1::Tree;
using lib::context::Context;
using tests::support::TorvikRun;

const Context kBg = Context::Background();

using tests::support::RunEngine;

std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct RestoreVault : ::testing::Test {
  void SetUp() override {
    char tmpl[] = "/tmp/torvik-restore-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    vault = root + "/vault";
    fs::create_directory(vault);
    json = R"({"DestinationType":1002,"LocalcopyPath":")" + vault + R"("})";
    env = {{"QUARN_DEVICE_ID", "device-1"}, {"QUARN_ENGINE1_PASSWORD", "vault key"}, {"QUARN_ENGINE1_REPOSITORY", json}};
    TorvikRun r = RunEngine({"init"}, env);
    ASSERT_EQ(r.code, 0) << r.err;

    engine1_cmd::config::GlobalOptions g;
    g.Repo = json;
    g.Password = "vault key";
    g.IndexStorageType = std::make_shared<engine1::index::memoryidx::MemoryIndexFactory>();
    auto opened = engine1_cmd::config::OpenRepository(kBg, g);
    ASSERT_TRUE(opened) << opened.error().Text();
    repo = *opened;
    access = std::make_unique<engine1::RepositoryAccess>(*repo);
  }
  void TearDown() override {
    access.reset();
    if (repo) repo->Close().Ignore();
    fs::remove_all(root);
  }

  NodePtr File(std::string name, const std::string& data, int64_t sec, uint32_t nsec) {
    auto n = std::make_shared<Node>();
    n->Name = std::move(name);
    n->Type = "file";
    n->Mode = 0644;
    n->ModTime = engine1::Time::FromUnix(sec, nsec);
    n->AccessTime = n->ModTime;
    n->Content.emplace();
    if (!data.empty()) {
      auto id = repo->SaveBlob_UnknownID(
          kBg, engine1::DataBlob, std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()), true);
      EXPECT_TRUE(id);
      n->Content->push_back(*id);
    }
    n->Size = data.size();
    return n;
  }
  NodePtr Dir(std::string name, std::vector<NodePtr> children, int64_t sec) {
    Tree t;
    t.Nodes = std::move(children);
    auto n = std::make_shared<Node>();
    n->Name = std::move(name);
    n->Type = "dir";
    n->Mode = 0755 | lib::fs::ModeDir;
    n->ModTime = engine1::Time::FromUnix(sec, 250);
    n->AccessTime = n->ModTime;
    n->Subtree = *engine1::SaveTree(kBg, *access, t);
    return n;
  }
  // Stores the tree, the index and a snapshot whose statistics count files.
  std::string Snapshot(std::vector<NodePtr> top, uint64_t files) {
    Tree t;
    t.Nodes = std::move(top);
    auto root_id = engine1::SaveTree(kBg, *access, t);
    EXPECT_TRUE(root_id);
    EXPECT_FALSE(repo->Flush(kBg));
    EXPECT_FALSE(repo->SaveIndex(kBg));
    engine1::Snapshot sn;
    sn.Tree = *root_id;
    sn.SourceRef = "item";
    sn.Stats.Files = files;
    auto id = engine1::SaveSnapshot(kBg, *access, sn);
    EXPECT_TRUE(id);
    return id->String();
  }
  std::string Standard() {
    return Snapshot({Dir("docs", {File("a.txt", "alpha", 1600000000, 123456789), File("b.txt", "", 1500000000, 1)},
                         1400000000),
                     File("top.txt", "top", 1300000000, 999999999)},
                    3);
  }

  std::string root, vault, json;
  std::map<std::string, std::string> env;
  std::shared_ptr<engine1::repository::Repository> repo;
  std::unique_ptr<engine1::RepositoryAccess> access;
};

int64_t MtimeNs(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return -1;
  return st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

TEST_F(RestoreVault, WholeSnapshotIntoAFolder) {
  std::string id = Standard();
  std::string dst = root + "/dst";
  TorvikRun r = RunEngine({"restore", "-RestoreType", "0", "-RestoreDestPath", dst, "--", id}, env);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find(" to " + dst + "\nFinding items to restore...\nWorking...\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Restored 1 directories, 3 files in "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nCONTROL UPLOADSIZE "), std::string::npos) << r.out;
  EXPECT_EQ(Read(dst + "/docs/a.txt"), "alpha");
  EXPECT_EQ(Read(dst + "/top.txt"), "top");
  EXPECT_TRUE(fs::is_regular_file(dst + "/docs/b.txt"));
  EXPECT_EQ(MtimeNs(dst + "/docs/a.txt"), 1600000000123456789LL);
  EXPECT_EQ(MtimeNs(dst + "/docs/b.txt"), 1500000000000000001LL);
  EXPECT_EQ(MtimeNs(dst + "/top.txt"), 1300000000999999999LL);
  EXPECT_EQ(MtimeNs(dst + "/docs"), 1400000000000000250LL);
  // The shared lock is gone again.
  EXPECT_TRUE(fs::is_empty(vault + "/locks"));
}

TEST_F(RestoreVault, IncludeRestoresOnlyTheChosenFolderAndCounts) {
  std::string id = Standard();
  std::string dst = root + "/dst";
  TorvikRun r = RunEngine({"restore", "-RestoreDestPath", dst, "--byte-count", "100", "--include", "docs", "--", id}, env);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Finding items to restore, please wait...\nWorking...\n"), std::string::npos) << r.out;
  EXPECT_EQ(Read(dst + "/docs/a.txt"), "alpha");
  EXPECT_FALSE(fs::exists(dst + "/top.txt"));

}

// A selection names a tree path however it is written; one that names nothing in the
// snapshot is said by name, and a restore that selected nothing at all fails.
TEST_F(RestoreVault, SelectionsThatMatchNothingAreNamedAndNothingSelectedFails) {
  std::string id = Standard();
  const std::string shortID = id.substr(0, 8);
  struct Case {
    std::vector<std::string> includes;
    int code;
    std::string err;
    std::vector<std::string> restored;
  } cases[] = {
      {{"docs"}, 0, "", {"docs/a.txt", "docs/b.txt"}},
      {{"/docs/a.txt"}, 0, "", {"docs/a.txt"}},
      {{"///docs"}, 0, "", {"docs/a.txt", "docs/b.txt"}},
      {{"docs/"}, 0, "", {"docs/a.txt", "docs/b.txt"}},
      {{"./docs/a.txt"}, 0, "", {"docs/a.txt"}},
      {{"/"}, 0, "", {"docs/a.txt", "top.txt"}},
      {{"nothere"}, 1, "The selected path \"nothere\" is not in snapshot " + shortID + ".\nNo files were restored!\n", {}},
      {{"docs/a.txt/x", "Docs"}, 1,
       "The selected path \"docs/a.txt/x\" is not in snapshot " + shortID + ".\nThe selected path \"Docs\" is not in snapshot " +
           shortID + ".\nNo files were restored!\n",
       {}},
      {{"top.txt", "nothere/"}, 0, "The selected path \"nothere/\" is not in snapshot " + shortID + ".\n", {"top.txt"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.includes.front());
    const std::string dst = root + "/dst" + std::to_string(n++);
    std::vector<std::string> args = {"restore", "-RestoreDestPath", dst};
    for (const auto& inc : c.includes) args.insert(args.end(), {"--include", inc});
    args.insert(args.end(), {"--", id});
    TorvikRun r = RunEngine(args, env);
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    EXPECT_EQ(r.err, c.err);
    for (const auto& f : c.restored) EXPECT_TRUE(fs::is_regular_file(dst + "/" + f)) << f;
    if (c.restored.empty()) {
      EXPECT_FALSE(fs::exists(dst + "/docs"));
    }
  }
}

// Without overwriting, entries already in the target are kept: counted apart, never as
// restored; a folder where the snapshot has a file is an item error.
TEST_F(RestoreVault, KeptEntriesAreCountedApart) {
  std::string id = Standard();
  const std::string dst = root + "/dst";
  fs::create_directories(dst + "/docs");
  { std::ofstream(dst + "/top.txt") << "LOCAL EDIT"; }
  TorvikRun r = RunEngine({"restore", "-RestoreDestPath", dst, "--include", "top.txt", "--", id}, env);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Read(dst + "/top.txt"), "LOCAL EDIT");
  EXPECT_NE(r.out.find("Kept 1 existing file(s) (no overwrite).\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Restored 0 directories, 0 files in "), std::string::npos) << r.out;
  // What it did, not the line of a restore that failed to find anything.
  EXPECT_EQ(r.err, "Nothing was restored: everything selected is already there and was kept, not overwritten.\n");

  // The rest is restored beside what is kept; the folder that was there is kept too.
  r = RunEngine({"restore", "-RestoreDestPath", dst, "--", id}, env);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("Kept 1 existing file(s) (no overwrite).\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Restored 0 directories, 2 files in "), std::string::npos) << r.out;
  EXPECT_EQ(Read(dst + "/docs/a.txt"), "alpha");

  const std::string other = root + "/other";
  fs::create_directories(other + "/top.txt");
  r = RunEngine({"restore", "-RestoreDestPath", other, "--include", "top.txt", "--", id}, env);
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("Ignoring error for top.txt: a folder stands where the file"), std::string::npos) << r.err;
  EXPECT_TRUE(r.err.ends_with("Encountered 1 error(s).\n")) << r.err;
  EXPECT_EQ(r.out.find("Kept "), std::string::npos) << r.out;

  // A file where the snapshot has a folder: said once, for the folder, whatever lies
  // beneath it in the snapshot; kept or overwritten, the file stays.
  const std::string blocked = root + "/blocked";
  fs::create_directories(blocked);
  { std::ofstream(blocked + "/docs") << "A FILE"; }
  for (bool overwrite : {false, true}) {
    std::vector<std::string> args = {"restore", "-RestoreDestPath", blocked, "--include", "docs", "--", id};
    if (overwrite) args.insert(args.begin() + 1, "-RestoreOverwriteExistingFiles");
    r = RunEngine(args, env);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(Read(blocked + "/docs"), "A FILE");
    EXPECT_NE(r.err.find("a file stands where the folder \"" + blocked + "/docs\" would be restored\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("Not a directory"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Ignoring error"), r.err.rfind("Ignoring error")) << r.err;
    EXPECT_TRUE(r.err.ends_with("Encountered 1 error(s).\n")) << r.err;
  }

  // A symbolic link there is named as what it is.
  const std::string linked = root + "/linked";
  fs::create_directories(linked);
  { std::ofstream(root + "/elsewhere") << "ELSEWHERE"; }
  fs::create_symlink(root + "/elsewhere", linked + "/docs");
  r = RunEngine({"restore", "-RestoreDestPath", linked, "--include", "docs", "--", id}, env);
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("a symbolic link stands where the folder \"" + linked + "/docs\" would be restored\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Read(root + "/elsewhere"), "ELSEWHERE");

  // Folders alone, all already there: kept as they are, which is no failure either.
  const std::string folders = Snapshot({Dir("d", {}, 1)}, 0);
  fs::create_directories(root + "/folders/d");
  r = RunEngine({"restore", "-RestoreDestPath", root + "/folders", "--", folders}, env);
  EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(RestoreVault, HostileNamesStayInsideTheTarget) {
  std::string id = Snapshot({File("../x", "evil", 1, 0), Dir("..", {File("y", "evil", 1, 0)}, 1),
                             File("ok", "fine", 1, 0)},
                            3);
  std::string dst = root + "/dst";
  TorvikRun r = RunEngine({"restore", "-RestoreDestPath", dst, "-RestoreOverwriteExistingFiles", "--", id}, env);
  // Items that failed make the restore fail; the count is its one closing line.
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("Ignoring error for ../x: "), std::string::npos) << r.err;
  EXPECT_TRUE(r.err.ends_with("\nEncountered 3 error(s).\n")) << r.err;
  EXPECT_EQ(r.err.find("Encountered"), r.err.rfind("Encountered")) << r.err;
  EXPECT_EQ(Read(dst + "/ok"), "fine");
  EXPECT_FALSE(fs::exists(root + "/x"));
  EXPECT_FALSE(fs::exists(root + "/y"));
}

// A tar stream holds no entry beneath a symbolic link it wrote before: an extractor
// would follow the link and write outside the folder it unpacks into. The folder
// restore refuses the same entries.
TEST_F(RestoreVault, TarStreamWritesNothingBeneathItsOwnLinks) {
  auto link = std::make_shared<Node>();
  link->Name = "g";
  link->Type = "symlink";
  link->Mode = 0777 | lib::fs::ModeSymlink;
  link->LinkTarget = "../../outside";
  std::string id = Snapshot({Dir("f", {link, Dir("g", {File("pwn", "evil", 1, 0)}, 1)}, 1), File("ok", "fine", 1, 0)},
                            2);
  fs::create_directories(root + "/outside");
  fs::create_directories(root + "/x");
  const std::string tar = root + "/out.tar";
  TorvikRun r = RunEngine({"restore", "-RestoreType", "3", "-RestoreDestPath", "cat > '" + tar + "'", "--", id}, env);
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("Ignoring error for f/g/pwn: refusing to restore through the symbolic link \"f/g\""),
            std::string::npos)
      << r.err;
  // What the stream holds, and what a common extractor makes of it.
  TorvikRun listing = tests::support::RunProgram("/bin/sh", {"-c", "tar -tf '" + tar + "' | sort"}, {}, "", root);
  EXPECT_EQ(listing.out, "f/\nf/g\nok\n");
  EXPECT_NE(r.err.find("Ignoring error for f/g: refusing to restore a folder over the symbolic link \"f/g\""),
            std::string::npos)
      << r.err;
  TorvikRun x = tests::support::RunProgram("/bin/sh", {"-c", "tar -xf '" + tar + "' -C x"}, {}, "", root);
  EXPECT_FALSE(fs::exists(root + "/outside/pwn"));
  EXPECT_EQ(Read(root + "/x/ok"), "fine");

  // The same entries into a folder.
  const std::string dst = root + "/dst";
  r = RunEngine({"restore", "-RestoreDestPath", dst, "--", id}, env);
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_FALSE(fs::exists(root + "/outside/pwn"));
}

NodePtr Link(std::string name, std::string target) {
  auto link = std::make_shared<Node>();
  link->Name = std::move(name);
  link->Type = "symlink";
  link->Mode = 0777 | lib::fs::ModeSymlink;
  link->LinkTarget = std::move(target);
  link->ModTime = engine1::Time::FromUnix(1, 0);
  return link;
}

std::string RandomBytes(size_t n, unsigned seed) {
  std::string out(n, '\0');
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (auto& c : out) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    c = static_cast<char>(x);
  }
  return out;
}

// Every regular file and link under the folder, by its path from there: a file's bytes,
// a link's "-> target".
std::map<std::string, std::string> Contents(const std::string& dir) {
  std::map<std::string, std::string> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string rel = e.path().lexically_relative(dir).string();
    if (e.is_symlink()) out[rel] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file()) out[rel] = Read(e.path().string());
  }
  return out;
}

// The three readers of a tar stream, each unpacking it into a folder of its own.
const char kPythonExtract[] = R"(
import sys, tarfile
archive, dest, mode = sys.argv[1], sys.argv[2], sys.argv[3]
with tarfile.open(archive) as t:
    if mode == "data":
        t.extractall(dest, filter="data")
    elif hasattr(tarfile, "data_filter"):
        t.extractall(dest, filter="fully_trusted")
    else:
        t.extractall(dest)
)";

struct TarReader {
  std::string name;
  std::string command;  // with ARCHIVE and DEST to fill in
};

std::vector<TarReader> TarReaders(const std::string& root) {
  { std::ofstream(root + "/extract.py") << kPythonExtract; }
  std::vector<TarReader> readers = {
      {"GNU tar", "tar -xf ARCHIVE -C DEST"},
      {"bsdtar", "bsdtar -xf ARCHIVE -C DEST"},
      {"tarfile", "python3 " + root + "/extract.py ARCHIVE DEST plain"},
  };
  // The data filter came with later releases of Python.
  TorvikRun has = tests::support::RunProgram(
      "/bin/sh", {"-c", "python3 -c 'import tarfile; print(hasattr(tarfile, \"data_filter\"))'"});
  if (has.out == "True\n") readers.push_back({"tarfile, data filter", "python3 " + root + "/extract.py ARCHIVE DEST data"});
  return readers;
}

TorvikRun Unpack(const TarReader& reader, const std::string& archive, const std::string& dest) {
  fs::create_directories(dest);
  std::string cmd = reader.command;
  cmd.replace(cmd.find("ARCHIVE"), 7, "'" + archive + "'");
  cmd.replace(cmd.find("DEST"), 4, "'" + dest + "'");
  return tests::support::RunProgram("/bin/sh", {"-c", cmd}, {{"LANG", "C.UTF-8"}});
}

// Names as a file system holds them: UTF-8 of several scripts, bytes that are no UTF-8
// at all, paths past the old header's hundred bytes, and links of such names. Whatever
// the locale, each reader gets every file byte for byte, and nothing outside.
TEST_F(RestoreVault, TarStreamGivesBackEveryNameAndByte) {
  const std::string bad = "bad\xff.bin", badLink = "l\xfe\xfd";
  const std::string longFolder(180, 'd'), longName = std::string(120, 'n') + "\xc3\xa9.txt";
  const std::string big = RandomBytes(5'000'000, 2), binary = RandomBytes(200'000, 1);
  std::string id = Snapshot(
      {File("caf\xc3\xa9.txt", "coffee", 1, 0), Dir("\xc3\x9c" "bung", {File("x", "exercise", 1, 0)}, 1),
       File("\xe6\x97\xa5\xe6\x9c\xac.txt", "japan", 1, 0), File(bad, binary, 1, 0), File("big.bin", big, 1, 0),
       Dir(longFolder, {File(longName, "long", 1, 0)}, 1), Link("l\xc3\xafnk", "caf\xc3\xa9.txt"),
       Link(badLink, "big.bin")},
      6);
  const std::map<std::string, std::string> want = {
      {"caf\xc3\xa9.txt", "coffee"},
      {"\xc3\x9c" "bung/x", "exercise"},
      {"\xe6\x97\xa5\xe6\x9c\xac.txt", "japan"},
      {bad, binary},
      {"big.bin", big},
      {longFolder + "/" + longName, "long"},
      {"l\xc3\xafnk", "-> caf\xc3\xa9.txt"},
      {badLink, "-> big.bin"},
  };
  const auto readers = TarReaders(root);
  int n = 0;
  for (const char* lang : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(lang);
    auto withLang = env;
    withLang["LANG"] = lang;
    withLang["LC_ALL"] = lang;
    const std::string tar = root + "/out" + std::to_string(n) + ".tar";
    TorvikRun r = RunEngine({"restore", "-RestoreType", "3", "-RestoreDestPath", "cat > '" + tar + "'", "--", id},
                            withLang);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const auto& reader : readers) {
      SCOPED_TRACE(reader.name);
      const std::string dest = root + "/x" + std::to_string(n++);
      TorvikRun x = Unpack(reader, tar, dest);
      EXPECT_EQ(x.code, 0) << x.out << x.err;
      auto got = Contents(dest);
      EXPECT_EQ(got.size(), want.size());
      for (const auto& [path, bytes] : want) {
        auto it = got.find(path);
        ASSERT_NE(it, got.end()) << path;
        EXPECT_TRUE(it->second == bytes) << path << ": " << it->second.size() << " bytes";
      }
    }
  }
}

// A vault writer's nodes: a file that claims far more than its content holds, one that
// claims a little more, and a link and a file of one path. None goes into the stream
// as anything but what was read; what could be left out is, and the rest goes on.
TEST_F(RestoreVault, TarStreamHoldsOnlyWhatWasRead) {
  fs::create_directories(root + "/outside");
  NodePtr huge = File("huge", "four", 1, 0);
  huge->Size = uint64_t{1} << 62;
  NodePtr little = File("little", "four", 1, 0);
  little->Size = 100;
  std::string id = Snapshot({huge, little, Link("twice", root + "/outside/twice"), File("twice", "inside", 1, 0),
                             Link("up", root + "/outside"),
                             Dir("up", {Dir("deeper", {File("pwn", "evil", 1, 0)}, 1)}, 1), File("ok", "fine", 1, 0)},
                            5);
  const std::string tar = root + "/out.tar";
  TorvikRun r;
  {
    // A stream padded out to the claim would fill the disk; here it fails at 64 MiB.
    tests::support::FileSizeLimit limit(64u << 20);
    ASSERT_TRUE(limit.Set());
    r = RunEngine({"restore", "-RestoreType", "3", "-RestoreDestPath", "cat > '" + tar + "'", "--", id}, env);
  }
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("Ignoring error for huge: the file claims 4611686018427387904 bytes, more than its 1 blob(s) "
                       "can hold"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Ignoring error for little: the file's content holds 4 bytes, where the file claims 100"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Ignoring error for twice: refusing a second entry for \"twice\""), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Ignoring error for up/deeper/pwn: refusing to restore through the symbolic link \"up\""),
            std::string::npos)
      << r.err;
  EXPECT_LT(fs::file_size(tar), 64u << 10);
  for (const auto& reader : TarReaders(root)) {
    SCOPED_TRACE(reader.name);
    const std::string dest = root + "/x-" + std::to_string(std::hash<std::string>{}(reader.name));
    Unpack(reader, tar, dest);
    EXPECT_EQ(Contents(root + "/outside").size(), 0u);
    auto got = Contents(dest);
    // The data filter stops at the first link that leads outside.
    if (reader.name.find("data filter") == std::string::npos) {
      EXPECT_EQ(got["ok"], "fine");
    }
    EXPECT_FALSE(got.contains("huge"));
    EXPECT_FALSE(got.contains("little"));
  }
}

// A file whose content falls short of its claim only once its header is out (it is
// streamed, being too large to read whole first): the stream ends there, cut, with no
// padding (it holds a few kilobytes, not the six megabytes claimed), and the readers
// say so.
TEST_F(RestoreVault, TarStreamIsCutWhereContentFallsShort) {
  NodePtr shortFile = File("short", "four", 1, 0);
  shortFile->Size = 6'000'000;
  std::string id = Snapshot({File("before", "first", 1, 0), shortFile, File("after", "last", 1, 0)}, 3);
  const std::string tar = root + "/out.tar";
  TorvikRun r = RunEngine({"restore", "-RestoreType", "3", "-RestoreDestPath", "cat > '" + tar + "'", "--", id}, env);
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("the tar stream was cut at \"short\""), std::string::npos) << r.err;
  EXPECT_LT(fs::file_size(tar), 64u << 10);
  for (const auto& reader : TarReaders(root)) {
    SCOPED_TRACE(reader.name);
    const std::string dest = root + "/x-" + std::to_string(std::hash<std::string>{}(reader.name));
    TorvikRun x = Unpack(reader, tar, dest);
    EXPECT_NE(x.code, 0) << x.out << x.err;
    // Every reader fails the stream; what one makes of the entry cut short is its own
    // (bsdtar leaves the file at the size its header gives).
    auto got = Contents(dest);
    EXPECT_EQ(got["before"], "first");
    EXPECT_FALSE(got.contains("after"));
  }
}

// Data blobs of a few bytes whose frames claim 4 GiB each: the restore refuses each as
// damaged at once, within a memory bound far below one claim, and restores the rest.
TEST_F(RestoreVault, BlobsClaimingGigabytesAreRefusedWithinBoundedMemory) {
  std::vector<NodePtr> top;
  for (int i = 0; i < 4; i++) {
    // A zstd frame that records a content size of 4 GiB and holds one raw block of
    // three bytes; its ID is a hash of its own, so the index finds it.
    std::vector<uint8_t> frame = {0xa1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0x28, 0xb5, 0x2f, 0xfd, 0xe0,
                                  0,    0, 0, 0, 1,    0,    0,    0,    0x19, 0,    0,    'a',  'b', static_cast<uint8_t>('0' + i)};
    auto sealed = engine1::crypto::EncryptAlreadyCompressed(*repo->Key(), frame);
    ASSERT_TRUE(sealed);
    const engine1::ID id = engine1::Hash(std::string_view(reinterpret_cast<const char*>(frame.data()), frame.size()));
    ASSERT_FALSE(repo->SaveBlob_KnownID_AlreadyEncryptedAndExistenceChecked(kBg, engine1::DataBlob, *sealed, id));
    NodePtr n = File("claim" + std::to_string(i), "", 1, 0);
    n->Content->push_back(id);
    n->Size = uint64_t{4} << 30;
    top.push_back(n);
  }
  top.push_back(File("ok", "fine", 1, 0));
  std::string id = Snapshot(top, 5);
  const std::string dst = root + "/dst";
  // Two gigabytes of address space, which a single claim would not fit in.
  auto bounded = [] {
    rlimit lim{size_t{2} << 30, size_t{2} << 30};
    return ::setrlimit(RLIMIT_AS, &lim) == 0;
  };
  std::vector<std::string> args = {"engine", "restore", "-RestoreDestPath", dst, "--", id};
  TorvikRun r = tests::support::RunTorvik(args, env, "", bounded);
  EXPECT_EQ(r.code, 1) << r.err;
  for (int i = 0; i < 4; i++) {
    EXPECT_NE(r.err.find("Ignoring error for claim" + std::to_string(i) + ": "), std::string::npos) << r.err;
  }
  EXPECT_TRUE(r.err.ends_with("Encountered 4 error(s).\n")) << r.err;
  EXPECT_EQ(Read(dst + "/ok"), "fine");
}

// A data blob that truly opens to more than the chunker ever cuts (a vault writer's
// doing; its ID is the hash of all of it): the restore refuses it, and so does the deep
// verification, which hashes it as a stream instead of holding it whole.
TEST_F(RestoreVault, ADataBlobLongerThanAnyChunkIsRefusedByRestoreAndDeepVerify) {
  const std::vector<uint8_t> plain(engine1::chunker::kMaxSize + 1, 0);
  auto sealed = engine1::crypto::Encrypt(*repo->Key(), plain, true);
  ASSERT_TRUE(sealed);
  const engine1::ID big = engine1::Hash(std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
  ASSERT_FALSE(repo->SaveBlob_KnownID_AlreadyEncryptedAndExistenceChecked(kBg, engine1::DataBlob, *sealed, big));
  NodePtr n = File("big", "", 1, 0);
  n->Content->push_back(big);
  n->Size = plain.size();
  std::string id = Snapshot({n, File("ok", "fine", 1, 0)}, 2);

  // The deep verification names it and takes it out of the index, for the next backup
  // of that file to store it again; the restore then passes over it.
  TorvikRun verify = RunEngine({"deepverify"}, env);
  const std::string said = verify.out + verify.err;
  EXPECT_NE(said.find("<data/" + big.Str().substr(0, 8)), std::string::npos) << said;
  EXPECT_NE(said.find("plaintext longer than the object may be (8388608 bytes)"), std::string::npos) << said;

  const std::string dst = root + "/dst";
  TorvikRun r = RunEngine({"restore", "-RestoreDestPath", dst, "--", id}, env);
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("Ignoring error for big: "), std::string::npos) << r.err;
  EXPECT_EQ(Read(dst + "/ok"), "fine");
}

// Index entries that claim far more than their packs hold, written with the vault's
// key: one snapshot's root tree at 2^40 bytes, a file's data blob at 2^63 + 5. Every
// reader refuses them clearly within a memory bound far below either claim, and the
// vault's other snapshots still back up, restore and clean up.
TEST_F(RestoreVault, IndexEntriesClaimingMoreThanTheirPacksHoldAreRefused) {
  const std::string good = Standard();
  std::string pack;
  for (const auto& e : fs::recursive_directory_iterator(vault + "/data")) {
    if (e.is_regular_file()) pack = e.path().filename().string();
  }
  ASSERT_FALSE(pack.empty());
  auto packID = engine1::ParseID(pack);
  ASSERT_TRUE(packID);
  const engine1::ID hugeTree = engine1::Hash(std::string_view("a tree that is not there"));
  const engine1::ID hugeData = engine1::Hash(std::string_view("a chunk that is not there"));
  engine1::index::memoryidx::Index hostile(lib::clock::Real());
  ASSERT_FALSE(hostile.Store(engine1::PackedBlob{*packID, hugeTree, uint64_t{1} << 40, 0, engine1::TreeBlob}));
  ASSERT_FALSE(
      hostile.Store(engine1::PackedBlob{*packID, hugeData, (uint64_t{1} << 63) + 5, 0, engine1::DataBlob}));
  ASSERT_TRUE(engine1::repository::SaveIndex(kBg, *repo, hostile));

  engine1::Snapshot sn;
  sn.Tree = hugeTree;
  sn.SourceRef = "item";
  sn.Stats.Files = 1;
  auto treeSnap = engine1::SaveSnapshot(kBg, *access, sn);
  ASSERT_TRUE(treeSnap);
  const std::string bigTree = treeSnap->String();
  NodePtr claim = File("claim", "", 1, 0);
  claim->Content->push_back(hugeData);
  claim->Size = 5;
  const std::string bigData = Snapshot({claim, File("ok", "fine", 1, 0)}, 2);

  // Two gigabytes of address space: neither claim fits in it.
  auto bounded = [] {
    rlimit lim{size_t{2} << 30, size_t{2} << 30};
    return ::setrlimit(RLIMIT_AS, &lim) == 0;
  };
  auto engine = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "engine");
    TorvikRun r = tests::support::RunTorvik(args, env, "", bounded);
    EXPECT_EQ(r.out.find("Crashed!"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("Crashed!"), std::string::npos) << r.err;
    return r;
  };
  const std::string said = "which holds ";
  const std::string src = root + "/src";
  fs::create_directories(src);
  { std::ofstream(src + "/new.txt") << "new"; }
  const std::string srcArg = lib::encoding::base64::EncodeToString(src);
  int n = 0;
  for (const std::string& snap : {bigTree, bigData}) {
    SCOPED_TRACE(snap == bigTree ? "the root tree" : "a data blob");
    const std::string dst = root + "/dst" + std::to_string(n++);
    TorvikRun r = engine({"restore", "-RestoreDestPath", dst, "--", snap});
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    r = engine({"restore", "-RestoreType", "1", "--", snap});
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    if (snap == bigData) {
      EXPECT_NE(r.err.find("Ignoring error for claim: "), std::string::npos) << r.err;
      EXPECT_EQ(Read(dst + "/ok"), "fine");
      continue;
    }
    r = engine({"ls", snap});
    EXPECT_NE(r.code, 0);
    EXPECT_NE((r.out + r.err).find(said), std::string::npos) << r.out << r.err;
    r = engine({"find", "--snapshotId", snap, "--filename", "x"});
    EXPECT_NE((r.out + r.err).find(said), std::string::npos) << r.out << r.err;
    // A backup on top of it reads every file again.
    r = engine({"backup", "--parent", snap, "-c", "item", "--", srcArg});
    EXPECT_NE(r.code, 134) << r.err;
  }

  // The good snapshot: a backup on top of it, its restore, and a clean-up of the vault.
  TorvikRun r = engine({"backup", "--parent", good, "-c", "item", "--", srcArg});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  const std::string dst = root + "/good";
  r = engine({"restore", "-RestoreDestPath", dst, "--", good});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Read(dst + "/docs/a.txt"), "alpha");
  EXPECT_EQ(Read(dst + "/top.txt"), "top");
  r = engine({"cleanup"});
  EXPECT_NE(r.code, 134) << r.err;
  r = engine({"restore", "-RestoreDestPath", dst + "2", "--", good});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Read(dst + "2/docs/a.txt"), "alpha");
}

TEST_F(RestoreVault, RequestErrors) {
  std::string id = Standard();
  TorvikRun r = RunEngine({"restore", "-RestoreDestPath", root + "/dst"}, env);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Malformed request (missing argument)\n");
  r = RunEngine({"restore", "--", id, id}, env);
  EXPECT_EQ(r.err, "Malformed request (missing argument)\n");
  r = RunEngine({"restore", "--", id.substr(0, 8)}, env);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out.find("CONTROL"), std::string::npos);
  EXPECT_EQ(r.err, "Invalid snapshot selected\n");
  r = RunEngine({"restore", "--", id.substr(0, 7)}, env);
  EXPECT_EQ(r.err, "Invalid snapshot selected\n");
  const std::string absent(64, 'c');
  r = RunEngine({"restore", "-RestoreDestPath", root + "/dst", "--", absent}, env);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Snapshot " + absent + " is not in this Storage Vault\n");

  r = RunEngine({"restore", "-RestoreType", "5", "--", id}, env);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find(" to ???\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("CONTROL DOWNLOADSIZE "), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "No files were restored!\nInvalid restore type selected\n");

  // Kinds that write somewhere need the destination: without one nothing is restored,
  // least of all into the working folder.
  const std::string cwd = root + "/cwd";
  fs::create_directories(cwd);
  // The program's time-zone data is found in its working folder.
  fs::create_directory_symlink(tests::support::BuildDir() + "/torvik/vendor", cwd + "/vendor");
  for (const char* kind : {"0", "2", "3"}) {
    SCOPED_TRACE(kind);
    auto engineEnv = env;
    r = tests::support::RunProgram(tests::support::BuildDir() + "/torvik/torvik",
                                   {"engine", "restore", "-RestoreType", kind, "--", id}, engineEnv, "", cwd);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.ends_with("No restore destination selected\n")) << r.err;
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(cwd)) names.insert(e.path().filename());
    EXPECT_EQ(names, std::set<std::string>{"vendor"});
  }

  // Nowhere: content is read and nothing is written.
  r = RunEngine({"restore", "-RestoreType", "1", "--no-lock", "--", id}, env);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(" to nowhere (download only)\n"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(root + "/dst"));
}

}  // namespace
