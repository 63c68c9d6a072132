// The path rules a Protected Item or a job hands the file engine: the rewrite roots
// (JSON), the wildcard exclusions and the regular-expression exclusions. The first byte
// picks the reader; the rest is its input, then parts split at NUL bytes. Whatever they
// hold: a rewrite set that reads writes a text that reads back (the same set when its
// texts are UTF-8), and it rewrites a path the same way each time; an exclusion pattern
// is judged usable exactly when the filter takes it, and a usable one then matches any
// path but the empty one without failing; an expression the filter takes matches any
// path without failing or hanging.
#include "engine1/filter/filter.h"
#include "engine1/filter/rewrite/rewrite.h"
#include "fuzz/fuzz.h"
#include "lib/json/utf8.h"

namespace {

namespace filter = engine1::filter;
namespace rewrite = engine1::filter::rewrite;

void Rewrites(fuzz::Input& in, char sep) {
  std::string json(in.Part());
  auto set = rewrite::ParseRewriteRootPathSet(json, sep);
  if (!set) return;
  auto text = rewrite::MarshalRewriteRootPathSet(*set);
  FUZZ_CHECK(text, text ? "" : text.error().Text());
  auto again = rewrite::ParseRewriteRootPathSet(*text, sep);
  FUZZ_CHECK(again, *text);
  // JSON text carries UTF-8 alone: bytes of other names are written as U+FFFD.
  bool utf8 = true;
  for (const auto& p : set->Paths) utf8 = utf8 && lib::json::ValidUTF8(p.FindNormalised) && lib::json::ValidUTF8(p.Replace);
  if (utf8) FUZZ_CHECK(*again == *set, *text);
  while (!in.Empty()) {
    std::string path(in.Part());
    FUZZ_CHECK(set->Apply(path) == again->Apply(path), path);
  }
}

void Patterns(fuzz::Input& in) {
  std::string pattern(in.Part());
  auto problem = filter::ExclusionPatternProblem(pattern);
  filter::FilterSet fs = filter::NewFilterSet();
  lib::Error added = fs.AddGMatchExclusions({filter::normalise(pattern)});
  FUZZ_CHECK(!problem == !added, problem ? *problem : added.Text());
  if (problem) return;
  while (!in.Empty()) {
    std::string path(in.Part());
    // An empty path (a virtual folder) is never matched: the filter allows it.
    if (path.empty()) continue;
    auto m = filter::GMatch(filter::normalise(pattern), filter::normalise(path));
    FUZZ_CHECK(m, m ? "" : m.error().Text());
    fs.ShouldAllowFile(path, nullptr);
  }
}

void Expressions(fuzz::Input& in) {
  std::string expression(in.Part());
  filter::FilterSet fs = filter::NewFilterSet();
  if (fs.AddRegexExclusions({expression})) return;
  while (!in.Empty()) fs.ShouldAllowFile(in.Part(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  switch (in.Byte() % 4) {
    case 0: Rewrites(in, '/'); break;
    case 1: Rewrites(in, '\\'); break;
    case 2: Patterns(in); break;
    default: Expressions(in); break;
  }
  return 0;
}
