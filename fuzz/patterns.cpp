// The wildcard matcher of the exclusion patterns, against the grammar read as its
// definition. The input is a pattern, then paths, split at NUL bytes. A pattern the
// filter takes matches each path that is not empty exactly when the definition says it
// does, in time that grows with the pattern's length times the path's, never beyond:
// the run's time bound per input catches a matcher that tries each "*" at each place.
#include "engine1/filter/filter.h"
#include "fuzz/fuzz.h"
#include "tests/support/wildcard_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace filter = engine1::filter;
  fuzz::Input in(data, size);
  const std::string pattern(in.Part());
  if (filter::ExclusionPatternProblem(pattern)) return 0;
  while (!in.Empty()) {
    const std::string path(in.Part());
    if (path.empty()) continue;
    auto m = filter::GMatch(filter::normalise(pattern), path);
    FUZZ_CHECK(m, m ? "" : m.error().Text());
    FUZZ_CHECK(*m == tests::support::wildcard::Matches(filter::normalise(pattern), path), pattern + " ~ " + path);
  }
  return 0;
}
