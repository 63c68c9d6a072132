// The fake torvik of tests/helpers as the child of a program under test: a working
// folder that holds it as "torvik" (with the time-zone database every torvik process
// loads from its working folder), and the calls it recorded.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tests::support {

struct FakeTorvikCall {
  long pid = 0;
  std::string cwd;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // the QUARN_* variables
  std::string stdinData;
  bool cancelled = false;  // its cancel key was used
};

// Links the fake as dir/torvik and the build's time-zone folder as dir/vendor; the
// real torvik, started by its absolute path with dir as working folder, then starts
// the fake as its own children. False when a link cannot be made.
bool InstallFakeTorvik(const std::string& dir);

// The environment that points the fake at its record file and script file (either
// may be empty).
std::map<std::string, std::string> FakeTorvikEnv(const std::string& record, const std::string& script = "");

// Every call of the record file, in the order they were recorded; a cancel event is
// joined to its call.
std::vector<FakeTorvikCall> ReadFakeTorvikCalls(const std::string& record);

}  // namespace tests::support
