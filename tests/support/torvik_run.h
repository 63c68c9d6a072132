// Runs the built torvik program as a parent process would: in its installation folder
// (the build's torvik folder, which holds vendor/tzdata), with only the given
// environment (and a PATH), the given standard input, both output streams captured.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/eventually.h"

namespace tests::support {

struct TorvikRun {
  int code = -1;  // exit code, or 128 + the signal that ended it
  std::string out, err;
};

// The build folder: QUARN_TEST_BIN_DIR, else two levels above the test binary.
std::string BuildDir();

// Starts program bin in folder dir (empty: this process's) with exactly env (and a
// PATH), its standard streams pipes of this process: the caller writes in and reads
// out and err, closes them and waits for pid. pid is -1 when nothing started. as, when
// given, runs in the child before the program starts (false fails the run with 126).
struct StartedProgram {
  int pid = -1;
  int in = -1, out = -1, err = -1;
};
StartedProgram StartProgram(const std::string& bin, std::vector<std::string> args,
                            std::map<std::string, std::string> env, const std::string& dir = "",
                            const std::function<bool()>& as = {});

// A program's standard output as far as it has come, for a test that waits on a line
// while the program still runs.
class OutputSeen {
 public:
  void Add(const char* p, size_t n);
  // Waits until the output holds text; false when it does not after the limit.
  bool WaitFor(const std::string& text, std::chrono::milliseconds limit = kWaitLimit);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::string s_;
};

// Runs program bin the same way; seen, when given, follows its standard output.
TorvikRun RunProgram(const std::string& bin, std::vector<std::string> args, std::map<std::string, std::string> env = {},
                     const std::string& input = "", const std::string& dir = "",
                     const std::function<bool()>& as = {}, OutputSeen* seen = nullptr);
TorvikRun RunTorvik(std::vector<std::string> args, std::map<std::string, std::string> env = {},
                    const std::string& input = "", const std::function<bool()>& as = {}, OutputSeen* seen = nullptr);
// RunTorvik of "engine" followed by args.
TorvikRun RunEngine(std::vector<std::string> args, std::map<std::string, std::string> env = {},
                    const std::string& input = "", OutputSeen* seen = nullptr);

// A local-folder vault made by "torvik engine init" in folder + "/vault", with the
// environment that opens it.
struct LocalVault {
  explicit LocalVault(const std::string& folder);
  std::string path;
  std::map<std::string, std::string> env;
  TorvikRun init;  // the outcome of "init"
  // Snapshot files in the vault.
  size_t Snapshots() const;
  // Restores the whole snapshot id into dst ("restore -RestoreType 0").
  TorvikRun Restore(const std::string& id, const std::string& dst) const;
};

// The engine environment of a vault whose storage location is json.
std::map<std::string, std::string> VaultEnv(const std::string& json);
// "init" of the vault, then a backup of folder src as item "item-1": the snapshot's ID,
// or empty with what went wrong in why.
std::string InitAndBackup(const std::map<std::string, std::string>& env, const std::string& src, std::string& why);

// Restores snapshot id of the vault that env opens into dst and compares the restored
// copy of folder src (found by the file marker, a name directly in src) with src by
// "diff -r": empty when they are equal, else what went wrong.
std::string RestoreAndCompare(const std::map<std::string, std::string>& env, const std::string& id,
                              const std::string& src, const std::string& dst, const std::string& marker);

// The whole content of a file (empty when it cannot be read).
std::string ReadWhole(const std::string& path);

}  // namespace tests::support
