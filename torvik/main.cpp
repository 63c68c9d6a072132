#include <string>
#include <vector>

#include "lib/flags/flags.h"
#include "torvik/torvik.h"

int main(int argc, char** argv) {
  lib::flags::SetProcessArgs(std::vector<std::string>(argv, argv + argc));
  return torvik::mainWithExitCode();
}
