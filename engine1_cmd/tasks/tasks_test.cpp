/*
 * Holds the verb table, the refusals of Create and the help texts to each other and to lists
 * written out here. Commands are made from default options and dropped without being executed. A
 * new verb needs a row in the first test's map and a help entry at the same position; if it has
 * flags, the expected number of flag forms changes as well.
 */
#include "engine1_cmd/tasks/tasks.h"

#include "engine1_cmd/tasks/help.h"

#include <gtest/gtest.h>

#include <set>

namespace engine1_cmd::tasks {
namespace {

TEST(VerbTable, ListsEveryVerbOnceWithItsOutputKind) {
  const std::map<std::string, std::pair<bool, bool>> want = {
      {"ls", {false, false}},          {"cat", {false, false}},        {"key", {true, false}},
      {"find", {false, false}},        {"init", {true, false}},        {"list", {false, false}},
      {"backup", {true, true}},        {"remove", {true, false}},      {"unlock", {true, false}},
      {"cleanup", {true, false}},      {"restore", {true, false}},     {"dedupsize", {false, false}},
      {"lockaudit", {false, false}},   {"snapshots", {false, false}},  {"deepverify", {true, false}},
      {"infoserver", {false, false}},  {"rebuild-index", {true, false}}, {"browse-oneshot", {false, false}},
  };
  std::map<std::string, std::pair<bool, bool>> got;
  for (const Verb& v : Table()) {
    // emplace reports false for a name already in the map, so a duplicated row fails here; the map
    // comparison below could not show it.
    EXPECT_TRUE(got.emplace(v.name, std::make_pair(v.line_safe, v.low_cpu_priority)).second) << v.name;
  }
  EXPECT_EQ(got, want);
}

TEST(VerbTable, UnknownVerbsAreNamed) {
  config::GlobalOptions g;
  // These are near misses: wrong case, a name cut short, an empty verb and a trailing space. The
  // message must repeat each one unchanged.
  for (const char* verb : {"Backup", "snapshot", "INIT", "", "backup ", "foo"}) {
    auto c = Create(verb, &g, {});
    ASSERT_FALSE(c) << verb;
    EXPECT_EQ(c.error().Text(), std::string("Unrecognized action '") + verb + "'");
  }
}

TEST(VerbTable, BrowseOneShotChecksItsArgumentCountFirst) {
  config::GlobalOptions g;
  // Zero and three lie just outside the accepted one or two. The filler "x" has no dash, so the
  // flag check in Create lets it through to the count check.
  for (size_t n : {0u, 3u}) {
    auto c = Create("browse-oneshot", &g, std::vector<std::string>(n, "x"));
    ASSERT_FALSE(c);
    EXPECT_EQ(c.error().Text(), "Usage: browse-oneshot snapshotid [tree]");
  }
}

// The help a person reads is the parser's truth: each verb has it, every flag it names
// is one the verb takes (with one dash or two, its value after "=" or apart), and a
// verb that names none refuses a flag instead of running with it as an argument.
TEST(VerbHelp, NamesTheFlagsEachVerbTakes) {
  std::vector<std::string> verbs, helped;
  for (const Verb& v : Table()) verbs.push_back(v.name);
  for (const VerbHelp& h : HelpTable()) helped.push_back(h.verb);
  // Vectors compare element by element, so this also fixes the order of the help entries to that
  // of the verb table.
  EXPECT_EQ(helped, verbs);
  config::GlobalOptions g;
  size_t flags = 0;
  for (const VerbHelp& h : HelpTable()) {
    for (const FlagHelp& f : h.flags) {
      const std::string dashed = std::string("-") + f.name;
      std::vector<std::vector<std::string>> forms;
      // An empty value text marks a flag that takes none. A flag f with a value is tried as "-f 1"
      // and "--f=1", one without as "-f" and "--f".
      if (*f.value) {
        forms = {{dashed, "1"}, {"-" + dashed + "=1"}};
      } else {
        forms = {{dashed}, {"-" + dashed}};
      }
      for (const auto& args : forms) {
        auto c = Create(h.verb, &g, args);
        // Creation may fail for another reason, such as a 1 that the flag does not accept. Only an
        // error saying "not defined" shows that the help names a flag the verb lacks.
        if (!c) {
          EXPECT_EQ(c.error().Text().find("not defined"), std::string::npos) << h.verb << " " << args[0];
        }
        // Counting the forms tried keeps these loops from passing unnoticed when the flag lists
        // are empty.
        flags++;
      }
    }
  }
  // backup 10, find 5, list 2, remove 2, unlock 2, restore 8, snapshots 1; two forms each.
  EXPECT_EQ(flags, 2u * 30);
  for (const VerbHelp& h : HelpTable()) {
    if (!h.flags.empty()) continue;
    for (const char* flag : {"-x", "--fast", "-f=1"}) {
      auto c = Create(h.verb, &g, {flag, "a"});
      ASSERT_FALSE(c) << h.verb << " " << flag;
      // Mirrors the trimming in Create, so "--fast" is expected back as "-fast" and "-f=1" as
      // "-f".
      std::string name = std::string(flag).substr(flag[1] == '-' ? 2 : 1);
      name = name.substr(0, name.find('='));
      EXPECT_EQ(c.error().Text(), "flag provided but not defined: -" + name) << h.verb;
    }
    // What is not a flag goes on to the verb as before.
    for (const char* arg : {"-", "--", "abc"}) {
      auto c = Create(h.verb, &g, {arg});
      if (!c) {
        EXPECT_EQ(c.error().Text().find("not defined"), std::string::npos) << h.verb << " " << arg;
      }
    }
  }
}

TEST(VerbHelp, AnsweredInTheVerbsPlaceOrRightAfterIt) {
  const std::string all = VerbsText();
  for (const VerbHelp& h : HelpTable()) {
    // The line start, the indent and the space after the name keep a verb from being found inside
    // a longer name or a description.
    EXPECT_NE(all.find(std::string("\n  ") + h.verb + " "), std::string::npos) << h.verb;
  }
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> verb;  // nullopt: no help; "": the list
  };
  // Each list starts with a program name, so the verb or the help word is at index 1. An unknown
  // name after "help" still gets the list, while an unknown verb before "--help" gets no help.
  const std::vector<Case> cases = {
      {{"t", "help"}, ""},
      {{"t", "--help"}, ""},
      {{"t", "-h"}, ""},
      {{"t", "help", "restore"}, "restore"},
      {{"t", "help", "nosuch"}, ""},
      {{"t", "restore", "--help"}, "restore"},
      {{"t", "cleanup", "-h"}, "cleanup"},
      {{"t", "backup", "-help", "x"}, "backup"},
      // Past the first place "-h" may be a flag's value: the verb runs as asked.
      {{"t", "backup", "-exclude", "-h", "L3Q="}, std::nullopt},
      {{"t", "restore", "--", "--help"}, std::nullopt},
      {{"t", "Backup", "--help"}, std::nullopt},
      {{"t", "backup", "--HELP"}, std::nullopt},
      {{"t"}, std::nullopt},
      {{"t", "backup"}, std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = HelpRequested(c.args);
    const std::string shown = testing::PrintToString(c.args);
    // No value and an empty string mean different things, so presence is tested before the text is
    // read.
    if (!c.verb) {
      EXPECT_FALSE(got) << shown;
      continue;
    }
    ASSERT_TRUE(got) << shown;
    if (c.verb->empty()) {
      EXPECT_EQ(*got, all) << shown;
    } else {
      EXPECT_TRUE(got->starts_with("Usage: torvik engine " + *c.verb)) << shown << *got;
    }
  }
  const std::string restore = VerbText(*HelpOf("restore"));
  // Each pattern begins at a line start and ends in a space, so a longer flag or placeholder
  // cannot match in its place.
  for (const char* flag : {"\n  -RestoreDestPath PATH ", "\n  -RestoreType N ", "\n  -include PATH ", "\n  -no-lock "}) {
    EXPECT_NE(restore.find(flag), std::string::npos) << flag << "\n" << restore;
  }
  EXPECT_NE(restore.find("QUARN_ENGINE1_REPOSITORY"), std::string::npos) << restore;
}

}  // namespace
}  // namespace engine1_cmd::tasks
