// lowstep: starts the program, document or folder named by its first argument through
// the desktop shell, so that it runs with the desktop user's rights.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lowstep/launcher/launcher.h"

int main(int argc, char** argv) {
  namespace sw = sablefin::winsys;
  std::vector<std::u16string> args;
  // Arguments past the fifth are not read.
  for (int i = 1; i < argc && i <= 5; ++i) args.push_back(sw::FromUtf8(argv[i]));
  if (args.empty()) return 0;
  std::u16string cwd;
  if (char* d = getcwd(nullptr, 0)) {
    cwd = sw::FromUtf8(d);
    free(d);
  }
  std::string why;
  auto sh = lowstep::shell::FromEnvironment(why);
  if (!sh) {
    std::printf("%s\n", why.c_str());
    return 1;
  }
  sw::BuiltInMessages messages;
  std::u16string out;
  int code = lowstep::launcher::Run(args, cwd, *sh, messages, out);
  std::string bytes = sw::ToUtf8(out);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  return code;
}
