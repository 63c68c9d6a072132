// The argument line of "stream" mode, both ways. The input's first byte picks the road:
// even, the rest is parts split at NUL bytes, an argument list whose line must read
// back as exactly those bytes; odd, the rest is a line as a parent or a stranger could
// write it, which reads as a list of arguments none of which holds a NUL, or fails, and
// a list it reads writes a line that reads back the same.
#include "fuzz/fuzz.h"
#include "lib/fmt/sprintf.h"
#include "quarnc/streamargs/streamargs.h"

namespace {

using quarnc::streamargs::DecodeLine;
using quarnc::streamargs::EncodeLine;

std::string Shown(const std::vector<std::string>& args) {
  std::string out;
  for (const auto& a : args) out += lib::fmt::Sprintf("%q ", a);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  if (in.Byte() % 2 == 0) {
    std::vector<std::string> args;
    while (!in.Empty()) args.emplace_back(in.Part());
    auto back = DecodeLine(EncodeLine(args));
    FUZZ_CHECK(back, back ? "" : back.error().Text());
    FUZZ_CHECK(*back == args, Shown(*back) + "!= " + Shown(args));
    return 0;
  }
  auto args = DecodeLine(in.Rest());
  if (!args) return 0;
  for (const auto& a : *args) FUZZ_CHECK(a.find('\0') == std::string::npos, "an argument holds a NUL");
  auto again = DecodeLine(EncodeLine(*args));
  FUZZ_CHECK(again && *again == *args, Shown(*args));
  return 0;
}
