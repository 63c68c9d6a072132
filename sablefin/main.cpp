// sablefin: lists the databases of the local SQL Server instance, or streams one backup
// of one database to standard output. torvik starts it as "dunmire".
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sablefin/app/app.h"
#include "sablefin/platform/scripted.h"

int main(int argc, char** argv) {
  using namespace sablefin;
  // A reader that goes away must show as a write that moves nothing, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.push_back(winsys::FromUtf8(argv[i]));
  std::string why;
  auto p = platform::FromEnvironment(why);
  if (!p) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 255;
  }
  platform::FdStream in(0);
  auto console = std::make_shared<console::Console>(std::make_shared<platform::FdStream>(1),
                                                    std::make_shared<platform::FdStream>(2));
  std::uint32_t result = app::Run(args, *p, in, console);
  // The statement thread may still run: leave without waiting for it, as the end of the
  // process releases what it holds.
  std::fflush(nullptr);
  std::_Exit(app::ProcessExitCode(result));
}
