#include <cstdio>
#include <cstring>

#include "lib/version/version.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "version") == 0) {
    std::printf("%s\n", lib::version::kVersion);
    return 0;
  }
  std::fprintf(stderr, "Usage: torvik cmd|engine|stream|version\n");
  return 1;
}
