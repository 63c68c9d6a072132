/*
 * Tests the init command on an in-memory backend. SetUp installs two process-wide hooks, one that
 * hands out this backend and one that plays the repository's part, and both record what they were
 * given; TearDown clears them. The tests compare printed lines and error texts in full and use
 * call counts to show which steps were reached before a failure. One test checks the lines of the
 * free space report with a fixed clock, and the last one uses the real repository to open a vault
 * that init made.
 */
#include "engine1_cmd/tasks/create/create.h"

#include <gtest/gtest.h>

#include "engine1/repository/repository.h"
#include "engine1_cmd/config/locks.h"
#include "engine1_cmd/config/repo.h"
#include "tests/support/memory_backend.h"

namespace engine1_cmd::tasks::create {
namespace {

using tests::support::MemoryBackend;
using tests::support::Op;

// An init over an in-memory vault; the repository's part writes "config" and reports
// an already initialised vault as the repository does.
struct InitFixture : ::testing::Test {
  void SetUp() override {
    be = std::make_shared<MemoryBackend>();
    // Every Execute gets the same backend object, so a second run finds what the first one stored.
    config::SetBackendOpener([this](const lib::context::Context&, const std::string& json,
                                    const libquarn::storage::common::AccessLimitations&)
                                 -> lib::Result<std::shared_ptr<engine1::Backend>> {
      ++opens;
      opened_json = json;
      if (open_err) return Fail(open_err);
      return be;
    });
    SetRepositoryInitializer([this](const lib::context::Context&, std::shared_ptr<engine1::Backend> b,
                                    std::shared_ptr<engine1::index::IndexFactory>,
                                    std::string_view password) -> lib::Result<std::string> {
      ++inits;
      got_password = std::string(password);
      // Closed before the check, so that both ways out below keep the rule that the initializer
      // closes the backend. The fixture's own pointer still serves to look at the contents.
      b->Close().Ignore();
      if (be->Has("config")) return Fail(ErrAlreadyInitialized());
      be->Put("config", {1, 2, 3});
      // Twenty characters, so that the printed line shows the cut to the first ten.
      return std::string("0123456789abcdef0123");
    });
    global.Repo = R"({"DestinationType":1002,"LocalPath":"/x"})";
    global.Password = "vault key";
    cmd.out = [this](const std::string& l) { lines += l; };
  }
  void TearDown() override {
    // The hooks captured this; left in place, they would point to a destroyed fixture in the next
    // test.
    config::SetBackendOpener(nullptr);
    SetRepositoryInitializer(nullptr);
  }
  std::shared_ptr<MemoryBackend> be;
  config::GlobalOptions global;
  // Holds the address of global, so a test can change the options after the command has been made.
  CmdInit cmd{&global};
  std::string lines, opened_json, got_password;
  int opens = 0, inits = 0;
  lib::Error open_err;
  lib::context::Context ctx;
};

TEST_F(InitFixture, EmptyVaultGetsFoldersConfigAndTwoLines) {
  // An empty Error converts to false, so ASSERT_FALSE here means that the command succeeded.
  ASSERT_FALSE(cmd.Execute(ctx, {"extra", "args"}));
  EXPECT_EQ(opened_json, global.Repo);
  EXPECT_EQ(got_password, "vault key");
  EXPECT_EQ(lines,
            "Initialized Storage Vault (0123456789)\n"
            "The Storage Vault has been encrypted for the first time. Data is irrecoverable without the "
            "encryption key.\n");
  EXPECT_EQ(be->Calls(Op::CreateFromAlreadyOpen), 1);
  // The seven folders and the 256 data folders.
  EXPECT_EQ(be->Calls(Op::MakeDir), 7 + 256);
  EXPECT_TRUE(be->Has("config"));
}

TEST_F(InitFixture, SecondRunReportsTheInitialisedVault) {
  ASSERT_FALSE(cmd.Execute(ctx, {}));
  lines.clear();
  // Clears the backend's counts only. The fixture's inits keeps the 1 of the first run, so the 1
  // expected below means that the second run never got to the initializer.
  be->ResetCalls();
  Error e = cmd.Execute(ctx, {});
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text(), "Failed to initialize Storage Vault: config file already exists");
  EXPECT_EQ(lines, "CONTROL INIT_PERFORMED_ALREADY\n");
  EXPECT_EQ(be->Calls(Op::Save), 0);
  EXPECT_EQ(inits, 1);
}

TEST_F(InitFixture, RepositoryThatFindsAConfigLateIsReportedToo) {
  // The folder step found none, the repository's own check does.
  SetRepositoryInitializer([](const lib::context::Context&, std::shared_ptr<engine1::Backend>,
                              std::shared_ptr<engine1::index::IndexFactory>,
                              std::string_view) -> lib::Result<std::string> { return Fail(ErrAlreadyInitialized()); });
  Error e = cmd.Execute(ctx, {});
  ASSERT_TRUE(e);
  // The control line is the same as when the folder step finds the configuration; only the text in
  // front of the error tells the two apart.
  EXPECT_EQ(e.Text(), "Creating key in Storage Vault failed: The Storage Vault is already initialized");
  EXPECT_EQ(lines, "CONTROL INIT_PERFORMED_ALREADY\n");
}

TEST_F(InitFixture, MissingKeyLeavesTheFolders) {
  // The key is checked between the folders and the initializer, so the folders are made, 7 + 256 =
  // 263 of them, while inits stays 0.
  global.Password.clear();
  Error e = cmd.Execute(ctx, {});
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text(), "Invalid encryption key specified");
  EXPECT_EQ(be->Calls(Op::MakeDir), 7 + 256);
  EXPECT_EQ(inits, 0);
  EXPECT_EQ(lines, "");
}

TEST_F(InitFixture, MissingLocationTouchesNoStorage) {
  global.Repo.clear();
  Error e = cmd.Execute(ctx, {});
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text(), "Storage Vault not specified");
  // The location is checked before the opener is called.
  EXPECT_EQ(opens, 0);
}

TEST_F(InitFixture, OpenFailureIsReturnedUnchanged) {
  open_err = lib::errors::New("Unknown storage type 9999");
  Error e = cmd.Execute(ctx, {});
  EXPECT_TRUE(lib::errors::Is(e, open_err));
  // The exact text shows that no prefix was put in front of the opener's error.
  EXPECT_EQ(e.Text(), "Unknown storage type 9999");
}

TEST_F(InitFixture, InitIsInTheVerbTableAndLineSafe) {
  // Goes through the verb table and not the constructor: "init" must be found by name, and its
  // arguments must come back as they were given.
  auto c = Create("init", &global, {"x"});
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->command->SafeForExtraStdoutMessages());
  EXPECT_FALSE(c->command->ShouldReduceCPUPriority());
  EXPECT_EQ(c->args, std::vector<std::string>{"x"});
}

TEST(VaultStorageStats, LinesForTheParent) {
  // The clock stands still, so the two times in the REPOUSAGE line are both 1600000000 and the
  // output can be compared in full.
  lib::clock::FakeClock clock(lib::clock::TimePoint(std::chrono::seconds(1600000000)));
  lib::context::Context ctx;
  std::string out;
  auto sink = [&](const std::string& l) { out += l; };
  MemoryBackend empty;
  auto n = config::HandleVaultStorageStats(ctx, empty, sink, clock);
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 0);
  EXPECT_EQ(out, "Checking Storage Vault free space...\nCONTROL REPOUSAGE 1600000000,1600000000,0\n");

  MemoryBackend full;
  // 2048 bytes print as 2.000 KB, so a KB is 1024 bytes here. The empty vault above gets no such
  // line, only the control line with 0.
  full.Put("data/ab/ab01", std::vector<uint8_t>(2048, 7));
  out.clear();
  n = config::HandleVaultStorageStats(ctx, full, sink, clock);
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 2048);
  EXPECT_EQ(out,
            "Checking Storage Vault free space...\nThis Storage Vault contains 2.000 KB.\n"
            "CONTROL REPOUSAGE 1600000000,1600000000,2048\n");

  // When the size cannot be had, no control line may follow, or the reader would take the failure
  // for a measured size.
  full.AddFault({.op = Op::StorageSize, .err = lib::errors::New("gone")});
  out.clear();
  n = config::HandleVaultStorageStats(ctx, full, sink, clock);
  ASSERT_FALSE(n);
  EXPECT_EQ(out, "Checking Storage Vault free space...\n");
}

}  // namespace
}  // namespace engine1_cmd::tasks::create

namespace engine1_cmd::tasks::create {
namespace {

// Opening the vault that init made, with the real repository over memory.
TEST_F(InitFixture, OpenRepositoryNeedsLocationAndTheRightKey) {
  // Null brings back InitRepository, so this test writes a real configuration and key into the
  // memory backend.
  SetRepositoryInitializer(nullptr);
  // The real repository needs an index factory, which the initializer of SetUp ignored.
  global.IndexStorageType = config::FromEnvironment(config::EngineEnvironment{}).IndexStorageType;
  ASSERT_FALSE(cmd.Execute(ctx, {}));

  auto repo = config::OpenRepository(ctx, global);
  ASSERT_TRUE(repo) << repo.error().Text();
  // The text up to and including the bracket is 27 characters long, so the ten characters of the
  // ID start at 27.
  EXPECT_EQ(lines.substr(0, 27), "Initialized Storage Vault (");
  EXPECT_EQ(lines.substr(27, 10), (*repo)->Config().ID.substr(0, 10));
  auto view = config::LockView(**repo);
  ASSERT_TRUE(view) << view.error().Text();
  // Compares addresses: the locks must go through the very backend of the repository, not through
  // a second one.
  EXPECT_EQ(&(*view)->LockBackend(), &(*repo)->Backend());
  (*repo)->Close().Ignore();

  // Built over the same vault but never opened with a key, so LockView has to refuse it although
  // the vault is initialised.
  engine1::repository::Repository unopened(be, global.IndexStorageType);
  auto none = config::LockView(unopened);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().Text(), "Encryption key not set for Storage Vault");

  struct Case {
    std::string repo, password, text;
  };
  // The first case has a key but no location; the second has a location, "{}", and so gets as far
  // as the missing key.
  const Case cases[] = {
      {"", "vault key", "Invalid Storage Vault specified: QUARN_ENGINE1_REPOSITORY is not set"},
      {"{}", "", "Can't access Storage Vault: No encryption key is available"},
  };
  for (const auto& c : cases) {
    config::GlobalOptions g = global;
    g.Repo = c.repo;
    g.Password = c.password;
    auto r = config::OpenRepository(ctx, g);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Text(), c.text);
  }
  config::GlobalOptions wrong = global;
  wrong.Password = "not the key";
  auto r = config::OpenRepository(ctx, wrong);
  ASSERT_FALSE(r);
  // Only the start of the text is compared; rfind with position 0 matches nowhere but at the
  // beginning.
  EXPECT_EQ(r.error().Text().rfind("Can't access Storage Vault: ", 0), 0u) << r.error().Text();
}

}  // namespace
}  // namespace engine1_cmd::tasks::create
