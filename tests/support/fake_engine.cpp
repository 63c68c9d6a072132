#include "tests/support/fake_engine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "lib/encoding/base64/base64.h"
#include "lib/json/record.h"
#include "tests/support/torvik_run.h"

namespace tests::support {

namespace {

// The output may be a named pipe that a test writes as it goes.
// Each start is one line of calls.txt: "J" and the base64 of the JSON list read in
// stream mode, or "A" and each argument in base64, one blank before each.
constexpr const char* kScript = R"sh(#!/bin/sh
if [ "$1" = stream ]; then
  IFS= read -r list
  printf 'J %s\n' "$list" >> calls.txt
  verb=stream
else
  line=A
  for a in "$@"; do line="$line $(printf '%s' "$a" | base64 -w0)"; done
  printf '%s\n' "$line" >> calls.txt
  verb=$2
fi
[ -e "$verb.out" ] && cat "$verb.out"
[ -f "$verb.err" ] && cat "$verb.err" >&2
[ -f "$verb.code" ] && exit "$(cat "$verb.code")"
exit 0
)sh";

void Write(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

}  // namespace

FakeEngine::FakeEngine() {
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd)) previous_ = cwd;
  Write(dir_ / "torvik", kScript);
  ::chmod((dir_ / "torvik").c_str(), 0755);
  EXPECT_EQ(::chdir(dir_.Path().c_str()), 0);
}

FakeEngine::~FakeEngine() {
  if (!previous_.empty()) {
    EXPECT_EQ(::chdir(previous_.c_str()), 0);
  }
}

void FakeEngine::Script(const std::string& verb, const std::string& out, const std::string& err, int code) {
  Write(dir_ / (verb + ".out"), out);
  Write(dir_ / (verb + ".err"), err);
  Write(dir_ / (verb + ".code"), std::to_string(code));
}

int FakeEngine::Input(const std::string& text) {
  Write(dir_ / "input", text);
  int fd = ::open((dir_ / "input").c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  return fd;
}

std::vector<std::vector<std::string>> FakeEngine::Calls() const {
  std::vector<std::vector<std::string>> out;
  std::istringstream in(ReadWhole(dir_ / "calls.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> args;
    if (line.starts_with("J ")) {
      auto json = lib::encoding::base64::DecodeString(line.substr(2));
      EXPECT_TRUE(json) << line;
      if (json) {
        EXPECT_FALSE(lib::json::Unmarshal(*json, args)) << *json;
      }
    } else {
      // Empty arguments are empty words between two blanks.
      std::string rest = line.substr(1);
      size_t at = 0;
      while (at < rest.size() && rest[at] == ' ') {
        size_t next = rest.find(' ', at + 1);
        std::string word = rest.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        auto arg = lib::encoding::base64::DecodeString(word);
        EXPECT_TRUE(arg) << line;
        args.push_back(arg.value_or(""));
        if (next == std::string::npos) break;
        at = next;
      }
    }
    out.push_back(std::move(args));
  }
  return out;
}

}  // namespace tests::support
