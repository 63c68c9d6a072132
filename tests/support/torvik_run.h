// Runs the built torvik program as a parent process would: in its installation folder
// (the build's torvik folder, which holds vendor/tzdata), with only the given
// environment (and a PATH), the given standard input, both output streams captured.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tests::support {

struct TorvikRun {
  int code = -1;  // exit code, or 128 + the signal that ended it
  std::string out, err;
};

// The build folder: QUARN_TEST_BIN_DIR, else two levels above the test binary.
std::string BuildDir();

TorvikRun RunTorvik(std::vector<std::string> args, std::map<std::string, std::string> env = {},
                    const std::string& input = "");
// RunTorvik of "engine" followed by args.
TorvikRun RunEngine(std::vector<std::string> args, std::map<std::string, std::string> env = {},
                    const std::string& input = "");

// The snapshot ID of a backup's "CONTROL SNAPSHOTID" line; empty when there is none.
std::string SnapshotID(const std::string& out);

}  // namespace tests::support
