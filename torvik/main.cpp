#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/flags/flags.h"
#include "torvik/torvik.h"

int main(int argc, char** argv) {
  lib::flags::SetProcessArgs(std::vector<std::string>(argv, argv + argc));
  int code = torvik::mainWithExitCode();
  // Everything the process holds has been released by now; the process-wide objects
  // (lock manager, listeners, their tasks) are left to the system rather than torn
  // down one by one while their tasks may still run.
  std::fflush(nullptr);
  std::_Exit(code);
}
