/*
 * Reports a broken property on standard error and aborts, so that the fuzzer sees a crash.
 */
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz.h"

namespace fuzz {

[[noreturn]] void Broken(const char* file, int line, const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n%s\n", file, line, what, detail.c_str());
  // abort need not flush open streams, so the message goes out first.
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzz
