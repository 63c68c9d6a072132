// "torvik engine init" against a local-folder vault, as a job starts it.
#include <gtest/gtest.h>

#include "tests/support/torvik_run.h"
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using EngineRun = tests::support::TorvikRun;

using tests::support::RunEngine;

// Each test gets its own empty temporary folder as the vault location, plus an environment that
// names it. Tests change `env`, or a copy of it, before calling RunEngine, so one missing or wrong
// variable is the only difference from a run that works.
struct InitVault : ::testing::Test {
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's in place, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/torvik-vault-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    vault = tmpl;
    // The path is spliced into the JSON without escaping, which holds because mkdtemp names
    // contain nothing that JSON would need to escape.
    env = {{"QUARN_DEVICE_ID", "device-1"},
           {"QUARN_ENGINE1_PASSWORD", "vault key"},
           {"QUARN_ENGINE1_REPOSITORY", R"({"DestinationType":1002,"LocalcopyPath":")" + vault + R"("})"}};
  }
  void TearDown() override { fs::remove_all(vault); }
  size_t DataFolders() const {
    size_t n = 0;
    // A missing folder counts as 0; directory_iterator would throw on it.
    if (!fs::is_directory(vault + "/data")) return 0;
    for (const auto& e : fs::directory_iterator(vault + "/data")) n += e.is_directory();
    return n;
  }
  std::string vault;
  std::map<std::string, std::string> env;
};

TEST_F(InitVault, EmptyVaultThenSecondRun) {
  EngineRun r = RunEngine({"init"}, env);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string first = "Initialized Storage Vault (";
  // rfind with position 0 can only match at the start, so this is a prefix test. It must be fatal:
  // the substr calls below count from the end of this prefix.
  ASSERT_EQ(r.out.rfind(first, 0), 0u) << r.out;
  // The prefix is 27 characters and the vault's ID 10, so the fixed text resumes at offset 37. The
  // ID differs between vaults and is only checked for its form.
  EXPECT_EQ(r.out.substr(first.size() + 10),
            ")\nThe Storage Vault has been encrypted for the first time. Data is irrecoverable without the "
            "encryption key.\n");
  EXPECT_EQ(r.out.substr(first.size(), 10).find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(vault + "/config"));
  size_t keys = 0;
  for (const auto& e : fs::directory_iterator(vault + "/keys")) keys += e.is_regular_file();
  EXPECT_EQ(keys, 1u);
  EXPECT_EQ(DataFolders(), 256u);
  // Kept to show after the second run that the refused init did not rewrite the config file.
  const auto config_time = fs::last_write_time(vault + "/config");

  r = RunEngine({"init"}, env);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "CONTROL INIT_PERFORMED_ALREADY\n");
  EXPECT_EQ(r.err, "Failed to initialize Storage Vault: config file already exists\n");
  EXPECT_EQ(fs::last_write_time(vault + "/config"), config_time);
  // Counted again because a refused init must not leave a second key file behind.
  keys = 0;
  for (const auto& e : fs::directory_iterator(vault + "/keys")) keys += e.is_regular_file();
  EXPECT_EQ(keys, 1u);
}

TEST_F(InitVault, ExistingConfigIsReportedAndNothingIsWritten) {
  { std::ofstream(vault + "/config") << "x"; }
  // The stream above is a temporary, so the file is flushed and closed before the engine looks.
  // Its content is no real config: that the file exists is enough for the refusal.
  EngineRun r = RunEngine({"init"}, env);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "CONTROL INIT_PERFORMED_ALREADY\n");
  EXPECT_EQ(r.err, "Failed to initialize Storage Vault: config file already exists\n");
  EXPECT_FALSE(fs::exists(vault + "/data"));
  EXPECT_FALSE(fs::exists(vault + "/keys"));
}

// The folders are laid out before the key is checked, so this failure leaves them all behind, with
// one data folder for each byte value from 00 to ff. The extra argument changes nothing.
TEST_F(InitVault, MissingKeyLeavesTheFolders) {
  env.erase("QUARN_ENGINE1_PASSWORD");
  EngineRun r = RunEngine({"init", "ignored"}, env);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Invalid encryption key specified\n");
  for (const char* d : {"data", "snapshots", "index", "locks", "keys", "packindex", "tmp"}) {
    EXPECT_TRUE(fs::is_directory(vault + "/" + d)) << d;
  }
  EXPECT_EQ(DataFolders(), 256u);
  EXPECT_TRUE(fs::is_directory(vault + "/data/00"));
  EXPECT_TRUE(fs::is_directory(vault + "/data/ff"));
}

// A missing key is used to provoke a message. No config file is written, so every further run gets
// as far as the same error. Only the exact spelling de_DE selects German; another case, a missing
// underscore, an empty value or an unknown language gives English.
TEST_F(InitVault, MessagesFollowQuarnLangExactly) {
  env.erase("QUARN_ENGINE1_PASSWORD");
  env["QUARN_LANG"] = "de_DE";
  EngineRun r = RunEngine({"init"}, env);
  EXPECT_EQ(r.err, "Ungültiger Verschlüsselungsschlüssel angegeben\n");
  for (const char* lang : {"de_de", "deDE", "", "xx_XX"}) {
    env["QUARN_LANG"] = lang;
    r = RunEngine({"init"}, env);
    EXPECT_EQ(r.err, "Invalid encryption key specified\n") << lang;
  }
}

TEST_F(InitVault, MissingLocationOrDevice) {
  auto no_repo = env;
  no_repo.erase("QUARN_ENGINE1_REPOSITORY");
  EngineRun r = RunEngine({"init"}, no_repo);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Storage Vault not specified\n");

  // The device ID is checked before anything is created, unlike the key, so no data folder may
  // appear.
  auto no_device = env;
  no_device.erase("QUARN_DEVICE_ID");
  r = RunEngine({"init"}, no_device);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Missing device ID: QUARN_DEVICE_ID is not set\n");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(vault + "/data"));
}

// A config file that cannot be asked about (a link that loops) may still be a vault's:
// init fails and lays out nothing.
TEST_F(InitVault, AConfigThatCannotBeCheckedIsNoAbsence) {
  // The link points to itself, so looking up its target fails with an error other than "not
  // found".
  fs::create_symlink("config", vault + "/config");
  EngineRun r = RunEngine({"init"}, env);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("Failed to initialize Storage Vault: ", 0), 0u) << r.err;
  EXPECT_FALSE(fs::exists(vault + "/data"));
  EXPECT_FALSE(fs::exists(vault + "/keys"));
}

// A location that holds no vault (a mistyped or missing folder) says so; a wrong
// password at a real vault is still reported as one.
TEST_F(InitVault, AMissingVaultIsNoWrongPassword) {
  std::map<std::string, std::string> missing = env;
  missing["QUARN_ENGINE1_REPOSITORY"] = R"({"DestinationType":1002,"LocalcopyPath":")" + vault + R"(/no-such"})";
  // The ID has the full 64 hex digits, so that restore fails over the vault and not over a
  // malformed argument.
  for (const auto& verb : std::vector<std::vector<std::string>>{{"snapshots"}, {"restore", "--", std::string(64, 'a')}}) {
    EngineRun r = RunEngine(verb, missing);
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    // Both streams are searched together, so the test does not depend on which one a verb uses for
    // its error.
    EXPECT_NE((r.out + r.err).find("Can't access Storage Vault: There is no Storage Vault at this location (it has no "
                                   "\"config\" file)"),
              std::string::npos)
        << r.out << r.err;
    EXPECT_EQ((r.out + r.err).find("Couldn't decrypt Vault contents"), std::string::npos) << r.out << r.err;
  }

  // The same folder becomes a real vault here, so the wrong key below is the only thing that can
  // fail.
  ASSERT_EQ(RunEngine({"init"}, env).code, 0);
  std::map<std::string, std::string> wrong = env;
  wrong["QUARN_ENGINE1_PASSWORD"] = "not the key";
  EngineRun r = RunEngine({"snapshots"}, wrong);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE((r.out + r.err).find("Can't access Storage Vault: Couldn't decrypt Vault contents"), std::string::npos)
      << r.out << r.err;
}

}  // namespace
