// The restore's target path of an item from a snapshot's tree path and node name, under
// the Linux and the Windows path rules: an accepted path lies below the destination,
// and no name of it leads up, sideways to a drive or stream, or ends early at a NUL.
// The input is the tree path's length (two bytes, little-endian), the tree path, then
// the node's name.
#include "engine1_cmd/tasks/restore/restorer.h"
#include "fuzz/fuzz.h"
#include "lib/fmt/sprintf.h"

namespace {

using engine1_cmd::tasks::restore::PathRules;
using engine1_cmd::tasks::restore::SafeTargetPathBy;

void Check(PathRules rules, std::string_view dest, std::string_view treePath, std::string_view name) {
  auto target = SafeTargetPathBy(rules, dest, treePath, name);
  if (!target) return;
  const bool windows = rules == PathRules::Windows;
  const std::string_view seps = windows ? "/\\" : "/";
  auto what = lib::fmt::Sprintf("%q + %q (name %q) gave %q", dest, treePath, name, *target);
  FUZZ_CHECK(target->size() > dest.size() && target->starts_with(dest) && seps.find((*target)[dest.size()]) != std::string_view::npos,
             what);
  std::string_view rest = std::string_view(*target).substr(dest.size() + 1);
  FUZZ_CHECK(rest.find('\0') == std::string_view::npos, what);
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find_first_of(seps, start);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view comp = rest.substr(start, end - start);
    FUZZ_CHECK(!comp.empty() && comp != "." && comp != "..", what);
    if (windows) {
      FUZZ_CHECK(comp.find(':') == std::string_view::npos, what);
      FUZZ_CHECK(comp.find_first_not_of(". ") != std::string_view::npos, what);
    }
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  std::string_view treePath = in.Take(in.U16());
  std::string_view name = in.Rest();
  Check(PathRules::Linux, "/restore/to", treePath, name);
  Check(PathRules::Windows, "C:\\restore\\to", treePath, name);
  return 0;
}
