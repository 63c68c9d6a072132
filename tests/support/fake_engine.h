// A stand-in for the engine children of a job process, for tests that run a job body
// in-process: a "torvik" shell script in a temporary folder that becomes the working
// folder (where the program looks for itself), recording every start and answering as
// scripted. Started in stream mode it records the decoded argument list of its first
// input line; started as an ordinary child it records its command line.
#pragma once

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tests::support {

class FakeEngine {
 public:
  FakeEngine();
  // Back to the working folder it was made in.
  ~FakeEngine();
  FakeEngine(const FakeEngine&) = delete;
  FakeEngine& operator=(const FakeEngine&) = delete;

  // What it writes and how it ends when started for verb: "stream" for a stream-mode
  // start, else the verb after "engine" ("snapshots", "find"). Unscripted: nothing, 0.
  void Script(const std::string& verb, const std::string& out, const std::string& err = "", int code = 0);
  // The argument lists it was started with, in order; a stream-mode start's list is
  // the one it read (with "engine" first), an ordinary start's its command line.
  std::vector<std::vector<std::string>> Calls() const;
  const std::string& Dir() const { return dir_.Path(); }
  // A file of its folder holding text, opened for reading, for a job's standard input;
  // the caller closes it.
  int Input(const std::string& text);

 private:
  TempDir dir_{"fake-engine"};
  std::string previous_;
};

}  // namespace tests::support
