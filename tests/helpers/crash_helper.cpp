// A program that faults on request, for the crash-report tests: "panic" raises a fault
// in a protected task, "exception" lets a standard exception escape main's protected
// body, "held" faults while its output is held in memory (as during a backup's lock
// wait), "ok" ends normally. QUARN_LANG sets the language as torvik's entry does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "lib/heldoutput/heldoutput.h"
#include "lib/protecttrace/protecttrace.h"
#include "quarnc/sz/sz.h"

namespace {

[[gnu::noinline]] void FaultyIndexing(size_t i) {
  lib::protecttrace::Panicf("index out of range [%d] with length 3", i);
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* lang = std::getenv("QUARN_LANG")) quarnc::sz::GettextSetLanguage(lang);
  std::string mode = argc > 1 ? argv[1] : "ok";
  return lib::protecttrace::DeferHandler([&] {
    if (mode == "panic") {
      std::jthread task([] { lib::protecttrace::DeferHandler([] { FaultyIndexing(7); }); });
    } else if (mode == "held") {
      lib::heldoutput::Hold hold;
      if (!hold.Ok()) return 3;
      std::printf("held line\n");
      std::fflush(stdout);
      std::fputs("held error\n", stderr);
      std::jthread task([] { lib::protecttrace::DeferHandler([] { FaultyIndexing(7); }); });
    } else if (mode == "exception") {
      std::vector<int> v(3);
      return v.at(7);
    }
    std::printf("done\n");
    return 0;
  });
}
