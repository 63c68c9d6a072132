// A stand-in for torvik as the child of a program under test (the dispatcher, the
// delegate's relay, the GUI), linked into that program's working folder as "torvik".
// It shows exactly which child was started: it records how it was called, then acts
// out a script.
//
// Settings, from the environment (which the program under test passes on to its
// children):
//   FAKE_TORVIK_RECORD  file to which each call appends one JSON line
//                       {"pid", "cwd", "args", "env", "stdin"} ("env" holds the
//                       QUARN_* variables only), and a line {"pid", "event":"cancelled"}
//                       when the call is cancelled through its cancel key. Each line is
//                       written whole under a file lock, so parallel calls never mix.
//   FAKE_TORVIK_SCRIPT  script file; without one the call records, reads nothing
//                       further and exits with code 0.
//
// Script: one directive a line; blank lines and lines starting with "#" are skipped.
//   when ARG...       starts a section used only when every ARG is one of the call's
//                     arguments; the first such section that fits is used, else the
//                     lines before the first "when" (the default section)
//   stdin all         read standard input to its end before recording (the default)
//   stdin none        do not read standard input
//   stdin lines N     read N lines of it (a parent that keeps it open is not waited for)
//   out TEXT          write TEXT and a line feed on standard output
//   err TEXT          write TEXT and a line feed on standard error
//   wait              wait until cancelled
//   pulse MS TEXT     write TEXT and a line feed on standard output every MS
//                     milliseconds until cancelled (a heartbeat that a reader who
//                     comes late still hears)
//   wait-file PATH    wait until PATH exists
//   on-cancel N       exit code when cancelled (default 1)
//   exit N            exit with code N (the script's end exits with 0)
//   exec PATH         record the call (standard input unread) and become the program
//                     PATH with the same arguments: the real torvik in one role while
//                     the fake stands in for its children
// Directives other than "stdin" run in order after the record is written. The cancel
// key in QUARN_TERMINATE is served from the start, as a real child serves it: opening
// its cancel pipe records the cancel and ends the call with the on-cancel code.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lib/json/value.h"
#include "quarnc/terminator/terminator.h"

extern char** environ;

namespace {

struct Directive {
  std::string verb, rest;
};

std::vector<Directive> ScriptFor(const std::vector<std::string>& args) {
  const char* path = std::getenv("FAKE_TORVIK_SCRIPT");
  if (!path || !*path) return {};
  std::ifstream in(path);
  std::vector<Directive> fallback, chosen;
  std::vector<Directive>* into = &fallback;
  bool found = false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t sp = line.find(' ');
    Directive d{line.substr(0, sp), sp == std::string::npos ? "" : line.substr(sp + 1)};
    if (d.verb == "when") {
      if (found) break;
      std::istringstream words(d.rest);
      std::string w;
      bool fits = true;
      while (words >> w) fits = fits && std::find(args.begin(), args.end(), w) != args.end();
      found = fits;
      into = fits ? &chosen : nullptr;
      continue;
    }
    if (into) into->push_back(std::move(d));
  }
  return found ? chosen : fallback;
}

std::string ReadStdin(const std::vector<Directive>& script) {
  std::string mode = "all";
  long lines = 0;
  for (const auto& d : script) {
    if (d.verb != "stdin") continue;
    std::istringstream words(d.rest);
    words >> mode >> lines;
  }
  std::string data;
  if (mode == "none") return data;
  // One byte at a time, so that what the call does not take stays unread.
  char c;
  while (::read(0, &c, 1) == 1) {
    data.push_back(c);
    if (mode == "lines" && c == '\n' && --lines <= 0) break;
  }
  return data;
}

void Append(const lib::json::Value& v) {
  const char* path = std::getenv("FAKE_TORVIK_RECORD");
  if (!path || !*path) return;
  std::string line = v.Encode() + "\n";
  int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ::flock(fd, LOCK_EX);
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  ::close(fd);
}

void WriteLine(int fd, const std::string& text) {
  std::string line = text + "\n";
  [[maybe_unused]] ssize_t n = ::write(fd, line.data(), line.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto script = ScriptFor(args);
  for (const auto& d : script) {
    if (d.verb != "exec") continue;
    lib::json::Value rec = lib::json::Value::MakeObject();
    rec.Set("pid", lib::json::Value::Int(::getpid()));
    lib::json::Value jargs = lib::json::Value::MakeArray();
    for (const auto& a : args) jargs.Append(lib::json::Value::String(a));
    rec.Set("args", std::move(jargs));
    Append(rec);
    std::vector<char*> av{const_cast<char*>(d.rest.c_str())};
    for (int i = 1; i < argc; i++) av.push_back(argv[i]);
    av.push_back(nullptr);
    ::execv(d.rest.c_str(), av.data());
    return 127;
  }

  std::atomic<int> cancelCode{1};
  auto terminator = quarnc::terminator::NewTerminatorFromEnv();
  terminator->RegisterSignalHandler([&cancelCode] {
    lib::json::Value ev = lib::json::Value::MakeObject();
    ev.Set("pid", lib::json::Value::Int(::getpid()));
    ev.Set("event", lib::json::Value::String("cancelled"));
    Append(ev);
    std::_Exit(cancelCode.load());
  });

  lib::json::Value rec = lib::json::Value::MakeObject();
  rec.Set("pid", lib::json::Value::Int(::getpid()));
  std::error_code ec;
  rec.Set("cwd", lib::json::Value::String(std::filesystem::current_path(ec).string()));
  lib::json::Value jargs = lib::json::Value::MakeArray();
  for (const auto& a : args) jargs.Append(lib::json::Value::String(a));
  rec.Set("args", std::move(jargs));
  lib::json::Value env = lib::json::Value::MakeObject();
  for (char** e = environ; *e; e++) {
    std::string kv = *e;
    size_t eq = kv.find('=');
    if (kv.rfind("QUARN_", 0) == 0 && eq != std::string::npos) {
      env.Set(kv.substr(0, eq), lib::json::Value::String(kv.substr(eq + 1)));
    }
  }
  rec.Set("env", std::move(env));
  rec.Set("stdin", lib::json::Value::String(ReadStdin(script)));
  Append(rec);

  for (const auto& d : script) {
    if (d.verb == "out") {
      WriteLine(1, d.rest);
    } else if (d.verb == "err") {
      WriteLine(2, d.rest);
    } else if (d.verb == "on-cancel") {
      cancelCode = std::atoi(d.rest.c_str());
    } else if (d.verb == "exit") {
      return std::atoi(d.rest.c_str());
    } else if (d.verb == "wait") {
      // Only the cancel handler ends this wait, by ending the process.
      std::mutex mu;
      std::condition_variable cv;
      std::unique_lock l(mu);
      cv.wait(l, [] { return false; });
    } else if (d.verb == "pulse") {
      const size_t space = d.rest.find(' ');
      const auto every = std::chrono::milliseconds(std::max(1, std::atoi(d.rest.substr(0, space).c_str())));
      const std::string text = space == std::string::npos ? std::string() : d.rest.substr(space + 1);
      for (;;) {
        WriteLine(1, text);
        // not a wait: the pace its script sets for its lines
        std::this_thread::sleep_for(every);
      }
    } else if (d.verb == "wait-file") {
      // not a wait: polls for the file its script names; the test that waits for it bounds the wait
      while (!std::filesystem::exists(d.rest, ec)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return 0;
}
