/*
 * Drives SearchFileInSnapshotsFrom against a fake engine, whose output, error text and exit code
 * each test scripts, and a test server that supplies the profile. The fixture's Run feeds snapshot
 * IDs through a descriptor, gathers the pieces the search writes and parses them back, so a result
 * counts only if the whole text is valid JSON. The engine's recorded calls show which arguments it
 * got, or that it was not started. One test bypasses Run and swaps the scripted output for a pipe,
 * to observe the timing of the copy.
 */
#include "quarnc/tasks/search/search.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "quarnc/job/profilecache.h"
#include "tests/support/eventually.h"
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
    // The search gets its profile through job::GetProfile, so the one just set is fetched here
    // past the cache, before a test relies on V1 being known.
    ASSERT_TRUE(job::GetProfile_noCache(args_));
    args_.SelectedDestination = "V1";
  }
  // The hits as the action writes them, read back; the error of a failed search.
  lib::Result<libquarn::Engine1SearchList> Run(const std::string& input, std::string* warnings = nullptr) {
    int fd = engine_.Input(input);
    // A test may call Run several times; text left by an earlier search, perhaps unended, would
    // spoil the parse of the next.
    written_.clear();
    lib::Error e = SearchFileInSnapshotsFrom(
        lib::context::Context::Background(), args_, fd, [&](std::string_view text) { written_ += text; }, warnings);
    ::close(fd);
    if (e) return lib::Fail(e);
    libquarn::Engine1SearchList list;
    if (lib::Error bad = lib::json::Unmarshal(written_, list)) return lib::Fail(bad);
    return list;
  }

  std::string written_;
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
  // The input mixes an empty line and a CRLF ending: the first must be skipped and the carriage
  // return dropped, or the call list below would hold a third ID or "SNAP2\r".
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
  // The old value shows that the warnings are replaced and not appended to. The second search then
  // writes nothing to its error output and must leave the string empty.
  std::string warnings = "stale";
  auto r = Run("S\n", &warnings);
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(warnings, "Couldn't load <tree/abcdef> for subdirectory 'docs': gone\nsecond line");
  engine_.Script("find", "{\"S\":[]}");
  ASSERT_TRUE(Run("S\n", &warnings));
  EXPECT_EQ(warnings, "");
}

// The hits are written as the engine writes them, not once it has ended: the engine
// here writes the first hit, then waits (its output a pipe held by the test) until that
// hit has reached the action's output before it writes the rest.
TEST_F(SearchAction, HitsAreWrittenAsTheEngineWritesThem) {
  engine_.Script("find", "");
  const std::string fifo = engine_.Dir() + "/find.out";
  // Script has created the output file at this path; it has to go first, since mkfifo fails on a
  // name that exists.
  ASSERT_EQ(::unlink(fifo.c_str()), 0);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string hit = R"({"path":"d/a.txt","name":"a.txt","type":"file","size":5})";
  std::mutex mu;
  std::condition_variable seen;
  bool firstHitOut = false, beforeTheEnd = false;
  std::thread engineOut([&] {
    // Opening a pipe for writing blocks until something opens it for reading, so the thread starts
    // writing only once the engine's output is being read.
    int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    const std::string first = "{\"S1\":[" + hit, rest = "," + hit + "],\"S2\":[]}\n";
    EXPECT_EQ(::write(fd, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    {
      std::unique_lock l(mu);
      // The predicate form returns the flag's value, so a timeout yields false and the test fails
      // instead of hanging. It also covers a hit that arrived before the wait began.
      beforeTheEnd = seen.wait_for(l, tests::support::kWaitLimit, [&] { return firstHitOut; });
    }
    EXPECT_EQ(::write(fd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    ::close(fd);
  });
  int in = engine_.Input("S1\nS2\n");
  std::string out;
  lib::Error e = SearchFileInSnapshotsFrom(lib::context::Context::Background(), args_, in, [&](std::string_view text) {
    out += text;
    std::lock_guard l(mu);
    // The gathered text is searched, not the piece at hand, because a hit may come in more than
    // one piece.
    if (!firstHitOut && out.find(hit) != std::string::npos) {
      firstHitOut = true;
      seen.notify_all();
    }
  });
  ::close(in);
  // A writer whose reader never came is let go.
  if (int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) ::close(fd);
  // The join comes before the assertions: a failing ASSERT leaves the test at once, and destroying
  // a thread still joinable ends the whole program. It also makes beforeTheEnd readable without
  // the lock.
  engineOut.join();
  ASSERT_FALSE(e) << e.Text();
  EXPECT_TRUE(beforeTheEnd);
  // The line feed that ends the engine's output is not copied.
  EXPECT_EQ(out, "{\"S1\":[" + hit + "," + hit + "],\"S2\":[]}");
}

// An empty file name must keep its own place in the argument list; if it were dropped, "-byregex"
// would follow "-filename" as if it were the name.
TEST_F(SearchAction, EmptyNameIsStillPassed) {
  args_.ByRegex = true;
  engine_.Script("find", "{}");
  ASSERT_TRUE(Run("S\n"));
  EXPECT_EQ(engine_.Calls(), (std::vector<Args>{{"engine", "find", "-filename", "", "-byregex", "-snapshotId", "S"}}));
}

TEST_F(SearchAction, Failures) {
  // code is the exit status given to the fake engine, and started tells the refusals made before
  // it is launched from the failures found in its run. An empty error means that the search must
  // fail but the wording is left open.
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
      {"a snapshot's hits that are no list", "V1", "S\n", "{\"S\":[],\"T\":5}", "", 0, "", true},
      {"text after the result", "V1", "S\n", "{\"S\":[]} {}", "", 0, "", true},
      {"a result that breaks off", "V1", "S\n", "{\"S\":[{\"path\":\"a\"}", "", 0, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    args_.SelectedDestination = c.vault;
    engine_.Script("find", c.out, c.err, c.code);
    // Recorded calls pile up over the cases, so each case looks at the difference: 1 when the
    // engine ran, 0 when the input, the line length or the vault was refused first.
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
