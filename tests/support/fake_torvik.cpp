/*
 * Links the fake program into a working folder, names its files through the environment and reads
 * back its record, one JSON object per line. A test has to give FakeTorvikEnv and
 * ReadFakeTorvikCalls the same record path.
 */
#include "tests/support/fake_torvik.h"

#include <filesystem>
#include <fstream>

#include "lib/json/value.h"
#include "tests/support/torvik_run.h"

namespace tests::support {

bool InstallFakeTorvik(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Fails when dir already holds a "torvik", so a folder can be set up only once.
  fs::create_symlink(BuildDir() + "/tests/helpers/fake_torvik", dir + "/torvik", ec);
  if (ec) return false;
  fs::create_directory_symlink(BuildDir() + "/torvik/vendor", dir + "/vendor", ec);
  return !ec;
}

std::map<std::string, std::string> FakeTorvikEnv(const std::string& record, const std::string& script) {
  std::map<std::string, std::string> env;
  if (!record.empty()) env["FAKE_TORVIK_RECORD"] = record;
  if (!script.empty()) env["FAKE_TORVIK_SCRIPT"] = script;
  return env;
}

std::vector<FakeTorvikCall> ReadFakeTorvikCalls(const std::string& record) {
  std::vector<FakeTorvikCall> calls;
  std::ifstream in(record);
  std::string line;
  while (std::getline(in, line)) {
    auto v = lib::json::Value::Parse(line);
    // Lines that are not JSON objects are passed over.
    if (!v || !v->IsObject()) continue;
    long pid = 0;
    if (const auto* p = v->Find("pid")) pid = static_cast<long>(p->AsInt64().value_or(0));
    if (const auto* ev = v->Find("event")) {
      if (ev->Text() == "cancelled") {
        // An event marks only calls read so far, so it has to follow its call in the file. Calls
        // that share the process ID are all marked.
        for (auto& c : calls) {
          if (c.pid == pid) c.cancelled = true;
        }
      }
      continue;
    }
    FakeTorvikCall c;
    c.pid = pid;
    if (const auto* s = v->Find("cwd")) c.cwd = s->Text();
    if (const auto* a = v->Find("args")) {
      for (const auto& x : a->AsArray()) c.args.push_back(x.Text());
    }
    if (const auto* e = v->Find("env")) {
      for (const auto& [k, x] : e->AsObject()) c.env[k] = x.Text();
    }
    if (const auto* s = v->Find("stdin")) c.stdinData = s->Text();
    calls.push_back(std::move(c));
  }
  return calls;
}

}  // namespace tests::support
