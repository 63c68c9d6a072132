// The replay main of the g++ build: runs a target over every file of the folders it is
// given, in name order, and fails on the first broken property or crash with the file's
// name. libFuzzer brings its own main in the fuzzing build.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz.h"

int main(int argc, char** argv) {
#if !defined(__SANITIZE_ADDRESS__)
  // An input may make a parser ask for far more memory than the input or the device
  // could justify: a failed allocation is then a crash here, as libFuzzer's malloc
  // limit makes it one there, rather than a run that eats the machine.
  rlimit as{size_t{4} << 30, size_t{4} << 30};
  setrlimit(RLIMIT_AS, &as);
#endif
  size_t count = 0;
  for (int i = 1; i < argc; ++i) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // A target may have no regression inputs yet.
    if (!std::filesystem::exists(argv[i])) continue;
    for (const auto& e : std::filesystem::directory_iterator(argv[i], ec)) {
      if (e.is_regular_file()) files.push_back(e.path());
    }
    if (ec) {
      std::fprintf(stderr, "%s: %s\n", argv[i], ec.message().c_str());
      return 2;
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
      std::ifstream in(f, std::ios::binary);
      std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::fprintf(stderr, "replay %s (%zu bytes)\n", f.c_str(), bytes.size());
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      ++count;
    }
  }
  std::fprintf(stderr, "replayed %zu inputs\n", count);
  return count == 0 ? 1 : 0;
}
