/*
 * Exercises the flag parser through its public calls, with output and usage calls captured instead
 * of printed. Most cases build a fresh Fixture, parse one argument list and check the typed
 * targets, the leftover arguments and the captured text. An Error tests true when something
 * failed, so ASSERT_FALSE around Parse or Set means success. The exit cases run in a child
 * process, because ExitOnError ends the process that parses.
 */
#include "lib/flags/flags.h"

#include <gtest/gtest.h>

namespace lib::flags {
namespace {

// Must be declared before the Fixture that uses it, since the callbacks hold a reference to it.
struct Captured {
  std::string out;
  int usage_calls = 0;
};

// A set with the kinds of flags the system declares, its output captured.
struct Fixture {
  explicit Fixture(Captured& c) : set("test") {
    set.SetOutput([&c](std::string_view t) { c.out += t; });
    // Replaces the default usage text, so out holds error lines alone and can be compared exactly.
    set.SetUsage([&c] { ++c.usage_calls; });
    b = set.Bool("b", false, "a boolean");
    t = set.Bool("t", true, "a boolean that defaults to true");
    s = set.String("s", "def", "a text");
    i = set.Int("i", 3306, "an int");
    // The flag is named "n" although the member is i64; the argument lists below use the flag
    // names.
    i64 = set.Int64("n", -1, "a 64-bit int");
    u = set.Uint64("u", 0, "unsigned");
  }
  FlagSet set;
  bool* b;
  bool* t;
  std::string* s;
  int* i;
  int64_t* i64;
  uint64_t* u;
};

TEST(Flags, DefaultsHoldWithoutArguments) {
  Captured c;
  Fixture f(c);
  ASSERT_FALSE(f.set.Parse({}));
  EXPECT_FALSE(*f.b);
  EXPECT_TRUE(*f.t);
  EXPECT_EQ(*f.s, "def");
  EXPECT_EQ(*f.i, 3306);
  EXPECT_EQ(*f.i64, -1);
  // Counts flags that were given, so six declared defaults still make zero.
  EXPECT_EQ(f.set.NFlag(), 0u);
  EXPECT_TRUE(f.set.Parsed());
}

TEST(Flags, SingleAndDoubleDashValueFormsAndLastWins) {
  Captured c;
  Fixture f(c);
  // Mixes both dash forms with both value forms. "-9" is taken as the value of n despite its dash,
  // "0x10" reads as 16, and the second s replaces the first.
  ASSERT_FALSE(f.set.Parse({"-s", "one", "--s=two", "-i=7", "--n", "-9", "-b", "--t=false", "-u", "0x10"}));
  EXPECT_EQ(*f.s, "two");
  EXPECT_EQ(*f.i, 7);
  EXPECT_EQ(*f.i64, -9);
  EXPECT_TRUE(*f.b);
  EXPECT_FALSE(*f.t);
  EXPECT_EQ(*f.u, 16u);
  EXPECT_TRUE(f.set.Args().empty());
  EXPECT_EQ(c.out, "");
}

TEST(Flags, BooleanTakesValueOnlyAfterEquals) {
  Captured c;
  Fixture f(c);
  // "false" after a bare boolean is the first positional argument, not its value.
  ASSERT_FALSE(f.set.Parse({"-b", "false", "-s", "x"}));
  EXPECT_TRUE(*f.b);
  EXPECT_EQ(*f.s, "def");
  // The stop is final: "-s x" behind the positional argument is left unparsed, which is why s
  // still holds "def".
  EXPECT_EQ(f.set.Args(), (std::vector<std::string>{"false", "-s", "x"}));
}

TEST(Flags, ParsingStopsAtFirstNonFlagAndAfterDoubleDash) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> rest;
  };
  // The lone "-" stays in the rest, while the first "--" is removed and a second one is kept as an
  // ordinary argument.
  const Case cases[] = {
      {{"-b", "pos", "-s", "v"}, {"pos", "-s", "v"}},
      {{"-b", "--", "-s", "v"}, {"-s", "v"}},
      {{"--", "--"}, {"--"}},
      {{"-", "-b"}, {"-", "-b"}},
      {{"-s", "-b"}, {}},  // a text flag takes the next argument, whatever it looks like
      {{"x"}, {"x"}},
  };
  for (const auto& cs : cases) {
    Captured c;
    Fixture f(c);
    ASSERT_FALSE(f.set.Parse(cs.args));
    EXPECT_EQ(f.set.Args(), cs.rest);
  }
}

TEST(Flags, ErrorsPrintTheirLineAndCallUsage) {
  struct Case {
    std::vector<std::string> args;
    std::string text;
  };
  // Covers the error paths of ParseOne: unknown name, absent value, refused value and bad syntax.
  // 99999999999 has valid digits but exceeds a 32-bit int, so it is a range error, while "-1" for
  // an unsigned flag is a parse error.
  const Case cases[] = {
      {{"-Password", "x"}, "flag provided but not defined: -Password"},
      {{"-B"}, "flag provided but not defined: -B"},  // names are case-sensitive
      {{"-s"}, "flag needs an argument: -s"},
      {{"-i", "abc"}, "invalid value \"abc\" for flag -i: parse error"},
      {{"-i", "99999999999"}, "invalid value \"99999999999\" for flag -i: value out of range"},
      {{"-u", "-1"}, "invalid value \"-1\" for flag -u: parse error"},
      {{"-b=maybe"}, "invalid boolean value \"maybe\" for -b: parse error"},
      {{"---b"}, "bad flag syntax: ---b"},
      {{"-=x"}, "bad flag syntax: -=x"},
  };
  for (const auto& cs : cases) {
    Captured c;
    Fixture f(c);
    Error e = f.set.Parse(cs.args);
    ASSERT_TRUE(e) << cs.text;
    EXPECT_EQ(e.Text(), cs.text);
    // Exact equality shows that the line is printed once, with nothing else around it.
    EXPECT_EQ(c.out, cs.text + "\n");
    EXPECT_EQ(c.usage_calls, 1);
  }
}

TEST(Flags, HelpPrintsOnlyUsage) {
  for (const char* h : {"-h", "-help", "--help"}) {
    Captured c;
    Fixture f(c);
    Error e = f.set.Parse({h});
    // Is compares against the shared ErrHelp value, so the check does not depend on the wording.
    EXPECT_TRUE(lib::errors::Is(e, ErrHelp()));
    EXPECT_EQ(c.out, "");
    EXPECT_EQ(c.usage_calls, 1);
  }
  // A declared "h" is an ordinary flag.
  Captured c;
  FlagSet set("x");
  set.SetOutput([&c](std::string_view t) { c.out += t; });
  bool* h = set.Bool("h", false, "");
  // Success here shows that the declared name is looked up before the help fallback.
  ASSERT_FALSE(set.Parse({"-h"}));
  EXPECT_TRUE(*h);
}

TEST(Flags, BooleanSpellings) {
  for (const char* v : {"1", "t", "T", "true", "TRUE", "True"}) {
    auto r = ParseBool(v);
    ASSERT_TRUE(r) << v;
    EXPECT_TRUE(*r);
  }
  for (const char* v : {"0", "f", "F", "false", "FALSE", "False"}) {
    auto r = ParseBool(v);
    ASSERT_TRUE(r) << v;
    EXPECT_FALSE(*r);
  }
  // Other capitalisations and numbers are refused, as is the empty text.
  for (const char* v : {"", "yes", "tRUE", "2"}) EXPECT_FALSE(ParseBool(v)) << v;
}

TEST(Flags, IntegerLimits) {
  // The minimum has a magnitude one above the maximum, so it exercises the negation that avoids
  // overflow.
  EXPECT_EQ(*ParseInt("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(*ParseInt("9223372036854775807"), INT64_MAX);
  EXPECT_TRUE(Is(ParseInt("9223372036854775808").error(), ErrRange()));
  EXPECT_EQ(*ParseInt("-2147483648", 32), INT32_MIN);
  EXPECT_TRUE(Is(ParseInt("2147483648", 32).error(), ErrRange()));
  EXPECT_EQ(*ParseUint("18446744073709551615"), UINT64_MAX);
  EXPECT_TRUE(Is(ParseUint("18446744073709551616").error(), ErrRange()));
  EXPECT_EQ(*ParseInt("+12"), 12);
  // A leading zero means octal: 1 * 8 + 7 = 15.
  EXPECT_EQ(*ParseInt("017"), 15);
  EXPECT_EQ(*ParseInt("0b101"), 5);
  EXPECT_FALSE(ParseInt(""));
  EXPECT_FALSE(ParseInt("-"));
  EXPECT_FALSE(ParseInt("0x"));
  // Trailing blanks are not trimmed.
  EXPECT_FALSE(ParseInt("1 "));
}

// A repeatable value owned by the caller.
struct ListValue : Value {
  std::vector<std::string> items;
  std::string String() const override { return std::to_string(items.size()); }
  Error Set(std::string_view t) override {
    // Gives the test a way to make a caller's value refuse its text.
    if (t == "bad") return lib::errors::New("no good");
    items.emplace_back(t);
    return nullptr;
  }
};

TEST(Flags, CallerValuesRepeatAndReportTheirErrors) {
  FlagSet set("x");
  std::string out;
  set.SetOutput([&out](std::string_view t) { out += t; });
  set.SetUsage([] {});
  // Must outlive its use by the set, which keeps a plain pointer to it.
  ListValue list;
  set.Var(&list, "exclude", "repeatable");
  // "--exclude=" supplies an empty value, so an empty item is appended and "rest" stays
  // positional.
  ASSERT_FALSE(set.Parse({"--exclude", "a", "-exclude=b", "--exclude=", "rest"}));
  EXPECT_EQ(list.items, (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(set.Args(), std::vector<std::string>{"rest"});
  // The second Parse works on the same set; the caller's own message ends up after the flag name.
  Error e = set.Parse({"-exclude", "bad"});
  EXPECT_EQ(e.Text(), "invalid value \"bad\" for flag -exclude: no good");
}

TEST(Flags, LookupSetAndVisit) {
  Captured c;
  Fixture f(c);
  ASSERT_FALSE(f.set.Parse({"-s", "v", "-b"}));
  std::vector<std::string> given;
  f.set.Visit([&](const Flag& fl) { given.push_back(fl.name); });
  // Name order, not the order on the command line, where s came first.
  EXPECT_EQ(given, (std::vector<std::string>{"b", "s"}));
  ASSERT_NE(f.set.Lookup("i"), nullptr);
  EXPECT_EQ(f.set.Lookup("i")->def_value, "3306");
  EXPECT_EQ(f.set.Lookup("zz"), nullptr);
  ASSERT_FALSE(f.set.Set("i", "12"));
  EXPECT_EQ(*f.i, 12);
  // True means an error here: the name is not declared.
  EXPECT_TRUE(f.set.Set("zz", "1"));
}

TEST(FlagsDeathTest, ExitOnErrorEndsWithCode2) {
  // The pattern is matched against the child's standard error, so it also fixes the order: error
  // line first, usage second.
  EXPECT_EXIT(
      {
        FlagSet set("x", ErrorHandling::ExitOnError);
        set.SetUsage([] { std::fputs("Usage: torvik version\n", stderr); });
        set.Bool("b", false, "");
        set.Parse({"-nope"}).Ignore();
      },
      ::testing::ExitedWithCode(2), "flag provided but not defined: -nope\nUsage: torvik version\n");
  // The anchors show that a help request prints the usage and no error line, yet still exits with
  // 2.
  EXPECT_EXIT(
      {
        FlagSet set("x", ErrorHandling::ExitOnError);
        set.SetUsage([] { std::fputs("Usage: torvik version\n", stderr); });
        set.Parse({"-help"}).Ignore();
      },
      ::testing::ExitedWithCode(2), "^Usage: torvik version\n$");
}

TEST(Flags, CommandLineUsesTheProcessUsage) {
  int calls = 0;
  SetUsage([&calls] { ++calls; });
  Usage();
  EXPECT_EQ(calls, 1);
  // Clears the process-wide function, which holds a reference to the local calls and would outlive
  // it.
  SetUsage(nullptr);
  SetProcessArgs({"torvik", "engine", "init"});
  EXPECT_EQ(ProcessArgs().size(), 3u);
}

}  // namespace
}  // namespace lib::flags
