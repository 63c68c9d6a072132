// "torvik engine backup --save-stdin-multi": the standard output of programs, stored
// as files of the snapshot's root, as a backup job runs it for database and
// command-output items.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/engine_output.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

namespace fs = std::filesystem;
using tests::support::RunEngine;
using tests::support::TorvikRun;

const auto& Read = tests::support::ReadWhole;
using tests::support::SnapshotID;

struct MultiStream : ::testing::Test {
  void SetUp() override {
    ASSERT_EQ(vault.init.code, 0) << vault.init.err;
  }

  TorvikRun Backup(const std::string& request, std::map<std::string, std::string> extra = {}) {
    auto e = vault.env;
    for (auto& [k, v] : extra) e[k] = v;
    return RunEngine({"backup", "--save-stdin-multi", "-c", "item-1"}, e, request);
  }
  size_t Snapshots() const { return vault.Snapshots(); }
  // Restores the whole snapshot into a new folder; its path.
  std::string Restore(const std::string& id) {
    std::string dst = tmp / ("restore-" + id.substr(0, 8));
    TorvikRun r = vault.Restore(id, dst);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    return dst;
  }

  tests::support::TempDir tmp{"torvik-multi"};
  const std::string base = tmp.Path();
  tests::support::LocalVault vault{base};
};

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(MultiStream, ProgramsOutputBecomesFilesAndFailuresAreLeftOut) {
  // Keys in any letter case; the second db.sql exits 3 after writing; the last one has
  // no name and echoes its standard input.
  const std::string request = R"({"Commands":[
    {"BinName":"sh","Args":["-c","printf hello; env"],"InheritEnv":true,"SaveAsName":"db.sql","Env":{"ADDED":"yes"}},
    {"binname":"/bin/sh","ARGS":["-c","printf partial; exit 3"],"saveasname":"db.sql"},
    {"BinName":"cat","StdinContent":"from the request\n","Unknown":[1,2]}
  ]})";
  TorvikRun r = Backup(request, {{"QUARN", "bare"}, {"QUARNISH", "x"}, {"KEEP_ME", "kept"}});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("CONTROL TOTALDIRS 0\nCONTROL TOTALFILES 3\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("Error backing up item 'db.sql__0001': exit status 3\n"), std::string::npos) << r.err;
  const std::string id = SnapshotID(r.out);
  ASSERT_EQ(id.size(), 64u) << r.out;
  EXPECT_NE(r.out.find("Backup job saved (" + id.substr(0, 8) + ").\n"), std::string::npos) << r.out;
  EXPECT_LT(r.out.find("CONTROL TOTALFILES 3"), r.out.find("CONTROL SNAPSHOTID"));

  const std::string dst = Restore(id);
  EXPECT_EQ(Names(dst), (std::vector<std::string>{"__UNTITLED_FILE__", "db.sql"}));
  const std::string dump = Read(dst + "/db.sql");
  ASSERT_EQ(dump.rfind("hello", 0), 0u) << dump;
  std::istringstream lines(dump.substr(5));
  std::map<std::string, std::string> childEnv;
  for (std::string line; std::getline(lines, line);) {
    auto eq = line.find('=');
    if (eq != std::string::npos) childEnv[line.substr(0, eq)] = line.substr(eq + 1);
  }
  EXPECT_EQ(childEnv["KEEP_ME"], "kept");
  EXPECT_EQ(childEnv["ADDED"], "yes");
  EXPECT_EQ(childEnv["PATH"], "/usr/bin:/bin");
  for (const auto& [k, v] : childEnv) EXPECT_NE(k.rfind("QUARN", 0), 0u) << k << "=" << v;
  EXPECT_EQ(Read(dst + "/__UNTITLED_FILE__"), "from the request\n");
}

TEST_F(MultiStream, NothingStoredMeansNoSnapshot) {
  ASSERT_EQ(Snapshots(), 0u);
  // An empty request keeps its empty snapshot.
  TorvikRun r = Backup(R"({"Commands":[]})");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("CONTROL TOTALFILES 0\n"), std::string::npos) << r.out;
  const std::string id = SnapshotID(r.out);
  ASSERT_EQ(id.size(), 64u) << r.out;
  ASSERT_EQ(Snapshots(), 1u);

  // Every command failing: no snapshot, exit 1.
  r = Backup(R"({"Commands":[{"BinName":"false"},{"BinName":"no-such-program-here"},
                             {"BinName":"sh","Args":["-c","exit 2"],"WorkingDir":"/no/such/folder"}]})");
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_EQ(SnapshotID(r.out), "") << r.out;
  EXPECT_NE(r.err.find("Error backing up item '__UNTITLED_FILE__': exit status 1\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Error backing up item '__UNTITLED_FILE____0001': "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Error backing up item '__UNTITLED_FILE____0002': chdir /no/such/folder: "), std::string::npos) << r.err;
  EXPECT_EQ(Snapshots(), 1u);

  // A request that is no JSON fails before anything runs.
  r = Backup(R"({"Commands":[{"BinName":"sh","Args":["-c","touch )" + base + R"(/ran"]}])");
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(fs::exists(base + "/ran"));
  EXPECT_EQ(Snapshots(), 1u);
  // Wrong value types are the JSON reader's error too.
  r = Backup(R"({"Commands":[{"BinName":5}]})");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(Snapshots(), 1u);
}

// Names that a restore refuses are refused before anything runs or is stored; the
// names around them are restored as given.
TEST_F(MultiStream, NamesTheRestoreWouldRefuseStoreNothing) {
  for (const char* name : {"../escape", "a/b", "/", ".", ".."}) {
    SCOPED_TRACE(name);
    const std::string request = R"({"Commands":[{"BinName":"sh","Args":["-c","touch )" + base +
                                R"(/ran; printf x"],"SaveAsName":"fine"},{"BinName":"true","SaveAsName":")" +
                                name + R"("}]})";
    TorvikRun r = Backup(request);
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("refusing unsafe item path \"" + std::string(name) + "\""), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Backup job saved"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(base + "/ran"));
    EXPECT_EQ(Snapshots(), 0u);
  }
  // Names that only look odd are kept.
  TorvikRun r = Backup(R"({"Commands":[{"BinName":"sh","Args":["-c","printf a"],"SaveAsName":"..a"},
                                       {"BinName":"sh","Args":["-c","printf b"],"SaveAsName":"b\\c"}]})");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  const std::string dst = Restore(SnapshotID(r.out));
  EXPECT_EQ(Names(dst), (std::vector<std::string>{"..a", "b\\c"}));
  EXPECT_EQ(Read(dst + "/..a"), "a");
}

}  // namespace
