/*
 * Checks the scan order, the lookup and the child's arguments without a real importer. Scripted
 * finders return fixed sources, count their scans and can fail or run a hook, so a test can tell
 * which importers were reached.
 */
#include "quarnc/tasks/importer/importer.h"

#include <gtest/gtest.h>

namespace quarnc::tasks::importer {
namespace {

// A source with a fixed identifier and name; Apply does nothing, as these tests only list and look
// up.
struct NamedSource : importcommon::ImportSource {
  std::string id, name;
  NamedSource(std::string i, std::string n) : id(std::move(i)), name(std::move(n)) {}
  Error Apply(const std::string&, libquarn::UserProfileConfig&, importcommon::ImportEnvironment&) override { return {}; }
  std::string ConsistentIdentifier() const override { return id; }
  std::string Name() const override { return name; }
};

struct ScriptedFinder : importcommon::ImportSourceFinder {
  std::vector<SourcePtr> found;
  Error fails;
  int scans = 0;
  // Runs inside the scan, after it is counted and before its result is chosen, so a test can act
  // while an importer is busy.
  std::function<void()> during;
  Result<std::vector<SourcePtr>> ScanNow() override {
    scans++;
    if (during) during();
    if (fails) return lib::Fail(fails);
    return found;
  }
};

// Both finders offer "x", so the scan must return three sources while the name map holds two
// entries.
TEST(ImportSources, ImportersAreAskedInOrderUntilOneFails) {
  auto a = std::make_shared<ScriptedFinder>(), b = std::make_shared<ScriptedFinder>();
  a->found = {std::make_shared<NamedSource>("x", "first"), std::make_shared<NamedSource>("y", "second")};
  b->found = {std::make_shared<NamedSource>("x", "third")};
  MultiImportSourceFinder m;
  m.sources = {a, b};
  auto all = m.FindSources(lib::context::Context::Background());
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 3u);
  // A later source with the same identifier replaces an earlier one.
  EXPECT_EQ(SourceNames(*all), (std::map<std::string, std::string>{{"x", "third"}, {"y", "second"}}));
  auto y = m.FindSource(lib::context::Context::Background(), "y");
  ASSERT_TRUE(y);
  EXPECT_EQ((*y)->Name(), "second");
  // An upper-case "Y" does not match the source "y".
  EXPECT_EQ(m.FindSource(lib::context::Context::Background(), "Y").error().Text(), "Unknown import source 'Y'");

  a->fails = lib::errors::New("unreadable settings");
  // The earlier scans have already counted, so the counter restarts to show that b is not reached
  // once a has failed.
  b->scans = 0;
  auto failed = m.FindSources(lib::context::Context::Background());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().Text(), "unreadable settings");
  EXPECT_EQ(b->scans, 0);
  EXPECT_EQ(m.FindSource(lib::context::Context::Background(), "x").error().Text(), "unreadable settings");
}

TEST(ImportSources, CancellationStopsBeforeTheNextImporter) {
  auto [ctx, cancel] = lib::context::WithCancel(lib::context::Context::Background());
  auto a = std::make_shared<ScriptedFinder>(), b = std::make_shared<ScriptedFinder>();
  // Cancels from within a's scan: a still completes and counts once, then the check ahead of b
  // ends the search.
  a->during = [c = cancel] { c(); };
  MultiImportSourceFinder m;
  m.sources = {a, b};
  auto r = m.FindSources(ctx);
  ASSERT_FALSE(r);
  EXPECT_EQ(a->scans, 1);
  EXPECT_EQ(b->scans, 0);
}

// With a password set, the arguments carry only the flag that announces it on standard input, not
// the password itself.
TEST(ImportSources, TheStepKeepsThePasswordOffItsCommandLine) {
  config::Session session{.Username = "user01", .Password = "secret", .ServerURL = "https://srv/"};
  EXPECT_EQ(InnerArgs(session, "abc", "job-1"),
            (std::vector<std::string>{"cmd", "-Action", "import-apply-inner", "-TargetImport", "abc", "-Job", "job-1",
                                      "-Username", "user01", "-Server", "https://srv/", "-PasswordOnStdin"}));
  // With user name and password both empty, their arguments and the flag disappear and only the
  // server remains.
  session.Password.clear();
  session.Username.clear();
  EXPECT_EQ(InnerArgs(session, "abc", "job-1"),
            (std::vector<std::string>{"cmd", "-Action", "import-apply-inner", "-TargetImport", "abc", "-Job", "job-1",
                                      "-Server", "https://srv/"}));
}

}  // namespace
}  // namespace quarnc::tasks::importer
