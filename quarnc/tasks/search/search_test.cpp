#include "quarnc/tasks/search/search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "quarnc/job/profilecache.h"
#include "tests/support/fake_engine.h"
#include "tests/support/server_job.h"

namespace quarnc::tasks::search {
namespace {

using Args = std::vector<std::string>;

constexpr const char* kUser = "finder1";

class SearchAction : public ::testing::Test {
 protected:
  void SetUp() override {
    tests::support::StartWithBackupJob(srv_, args_, kUser, "pw-find", "S1", "V1");
    srv_.SetProfile(kUser, R"({"Username":"finder1","Destinations":{"V1":{"DestinationType":1002,)"
                           R"("LocalcopyPath":"/vault","EncryptedEncryptionKey":"vault key"}}})");
    ASSERT_TRUE(job::GetProfile_noCache(args_));
    args_.SelectedDestination = "V1";
  }
  lib::Result<libquarn::Engine1SearchList> Run(const std::string& input) {
    int fd = engine_.Input(input);
    auto r = SearchFileInSnapshotsFrom(lib::context::Context::Background(), args_, fd);
    ::close(fd);
    return r;
  }

  tests::support::FakeEngine engine_;
  tests::support::BackupServer srv_;
  config::CommandLineArguments args_;
};

TEST_F(SearchAction, EngineArgumentsAndResult) {
  args_.Filename = "a.txt";
  args_.CaseIgnore = true;
  args_.ExactMatch = true;
  // The engine's JSON over several lines reads as one document.
  engine_.Script("find", "{\"SNAP1\": [\n {\"path\": \"/docs\", \"name\": \"A.TXT\", \"type\": \"file\", "
                         "\"size\": 5}\n],\n\"SNAP2\": []}\n");
  auto r = Run("SNAP1\n\nSNAP2\r\n");
  ASSERT_TRUE(r) << r.error().Text();
  ASSERT_EQ(r->size(), 2u);
  ASSERT_EQ(r->at("SNAP1").size(), 1u);
  EXPECT_EQ(r->at("SNAP1")[0].Name, "A.TXT");
  EXPECT_TRUE(r->at("SNAP2").empty());

  EXPECT_EQ(engine_.Calls(), (std::vector<Args>{{"engine", "find", "-filename", "a.txt", "-exactmatch", "-caseignore",
                                                 "-snapshotId", "SNAP1", "-snapshotId", "SNAP2"}}));
}

// A search that succeeded with folders it could not read says so: its hits may be
// incomplete.
TEST_F(SearchAction, TheEnginesWarningsOfASuccessComeThrough) {
  engine_.Script("find", "{\"S\":[]}", "Couldn't load <tree/abcdef> for subdirectory 'docs': gone\nsecond line");
  int fd = engine_.Input("S\n");
  std::string warnings = "stale";
  auto r = SearchFileInSnapshotsFrom(lib::context::Context::Background(), args_, fd, &warnings);
  ::close(fd);
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(warnings, "Couldn't load <tree/abcdef> for subdirectory 'docs': gone\nsecond line");
  engine_.Script("find", "{\"S\":[]}");
  fd = engine_.Input("S\n");
  ASSERT_TRUE(SearchFileInSnapshotsFrom(lib::context::Context::Background(), args_, fd, &warnings));
  ::close(fd);
  EXPECT_EQ(warnings, "");
}

TEST_F(SearchAction, EmptyNameIsStillPassed) {
  args_.ByRegex = true;
  engine_.Script("find", "{}");
  ASSERT_TRUE(Run("S\n"));
  EXPECT_EQ(engine_.Calls(), (std::vector<Args>{{"engine", "find", "-filename", "", "-byregex", "-snapshotId", "S"}}));
}

TEST_F(SearchAction, Failures) {
  struct Case {
    const char* name;
    std::string vault, input, out, err;
    int code;
    std::string error;
    bool started;
  } cases[] = {
      {"only empty lines", "V1", "\n\n", "", "", 0, "No snapshot supplied for searching.", false},
      {"a line too long", "V1", std::string(65536, 's'), "", "", 0, "Line too long on standard input", false},
      {"unknown vault", "V2", "S\n", "", "", 0, "Invalid Storage Vault selected.", false},
      {"engine fails silently", "V1", "S\n", "", "", 3, "exit status 3", true},
      {"engine fails with a reason", "V1", "S\n", "", "no such snapshot\nsecond line\n", 1,
       "no such snapshot\nsecond line\nexit status 1", true},
      {"result not JSON", "V1", "S\n", "[oops", "", 0, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    args_.SelectedDestination = c.vault;
    engine_.Script("find", c.out, c.err, c.code);
    const size_t before = engine_.Calls().size();
    auto r = Run(c.input);
    ASSERT_FALSE(r);
    if (!c.error.empty()) {
      EXPECT_EQ(r.error().Text(), c.error);
    }
    EXPECT_EQ(engine_.Calls().size() - before, c.started ? 1u : 0u);
  }
}

}  // namespace
}  // namespace quarnc::tasks::search
