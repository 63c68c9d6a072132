// What every job child the dispatcher builds from the server's values must keep: its
// argument list, read back by the front end's own flag parser, names the action and
// the account exactly as the dispatcher set them, every server value is the value of
// the flag it was given to (never a flag, a positional argument or "-Elevate" of its
// own), and its standard input is the password line, then the lines it was meant to
// carry and nothing else.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz.h"
#include "lib/fmt/sprintf.h"
#include "quarnc/quarnc.h"
#include "quarnc/tasks/dispatch/commands.h"

namespace fuzz {

// The account the children are built for; its password is one line.
inline quarnc::config::Session ChildAccount() {
  return {.Username = "alice", .Password = "pass word", .ServerURL = "https://backup.example/"};
}

// The flags of an argument list as the child's front end reads them.
struct ReadBack {
  quarnc::config::CommandLineArguments args;
  quarnc::FrontEndFlags own;
  std::vector<std::string> positional;
  std::map<std::string, std::string, std::less<>> given;  // every flag given, by name
};

inline std::string Quoted(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& a : v) s += lib::fmt::Sprintf(" %q", a);
  return s;
}

inline ReadBack ReadChildArgs(const std::vector<std::string>& argv) {
  FUZZ_CHECK(!argv.empty() && argv[0] == "cmd", Quoted(argv));
  ReadBack r;
  lib::flags::FlagSet fs("cmd");
  fs.SetOutput([](std::string_view) {});
  fs.SetUsage([] {});
  quarnc::DeclareFlags(fs, r.args, r.own);
  lib::Error e = fs.Parse(std::vector<std::string>(argv.begin() + 1, argv.end()));
  FUZZ_CHECK(!e, (e ? e.Text() : std::string()) + ":" + Quoted(argv));
  r.positional = fs.Args();
  fs.Visit([&](const lib::flags::Flag& f) { r.given[f.name] = f.value->String(); });
  return r;
}

// The checks shared by every child: the account, the action, no positional argument,
// "-Elevate" only where the dispatcher itself asks for it, and standard input that is
// the password line followed by exactly the lines given. Nothing for a child the
// builder refused, which only lines that would not stay lines may cause.
inline std::optional<ReadBack> CheckChild(const quarnc::tasks::dispatch::ChildJob& j, std::string_view action,
                                          bool elevate, const std::vector<std::string>& stdinLines) {
  const auto cfg = ChildAccount();
  const std::string what = Quoted(j.Args) + lib::fmt::Sprintf(" stdin %q", j.Stdin);
  if (!j.Refused.empty()) {
    bool breaks = false;
    for (const auto& l : stdinLines) breaks = breaks || l.find_first_of("\r\n") != std::string::npos;
    FUZZ_CHECK(breaks, j.Refused + ":" + what);
    return std::nullopt;
  }
  ReadBack r = ReadChildArgs(j.Args);
  FUZZ_CHECK(r.positional.empty(), what);
  FUZZ_CHECK(r.own.Action == action, what);
  FUZZ_CHECK(r.args.Username == cfg.Username, what);
  FUZZ_CHECK(r.args.ServerURL == cfg.ServerURL, what);
  FUZZ_CHECK(r.own.PasswordOnStdin, what);
  FUZZ_CHECK(r.own.Elevate == elevate && r.given.contains("Elevate") == elevate, what);
  FUZZ_CHECK(!r.given.contains("ElevatorReadStdin") && r.own.ValidateConfig, what);
  std::string want = cfg.Password;
  for (const auto& l : stdinLines) want += "\n" + l;
  if (!stdinLines.empty()) want += "\n";
  FUZZ_CHECK(j.Stdin == want, what);
  // However the child reads its input, one line feed ends each line.
  size_t lines = 0;
  for (char c : j.Stdin) lines += c == '\n';
  FUZZ_CHECK(lines == (stdinLines.empty() ? 0 : stdinLines.size() + 1), what);
  return r;
}

}  // namespace fuzz
