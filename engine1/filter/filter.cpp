#include "engine1/filter/filter.h"

#include <sys/ioctl.h>
#include <unistd.h>
#include <unicode/utf8.h>

#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"
#include "lib/heldoutput/heldoutput.h"
#include "lib/sync/thread_safety.h"

namespace engine1::filter {

namespace {

// The expressions exactly as they are compiled; see the tests for what each leaves out.
constexpr const char* kSystemExclusions[] = {
    R"((?i)^(?:\\\\\?\\)?.:[/\\]pagefile.sys$)",
    R"((?i)^(?:\\\\\?\\)?.:[/\\]hiberfil.sys$)",
    R"((?i)^(?:\\\\\?\\)?.:[/\\]swapfile.sys$)",
    R"((?i)^(?:\\\\\?\\)?.:[/\\]\$Recycle.Bin[/\\]?)",
    R"((?i)^(?:\\\\\?\\)?.:[/\\]System Volume Information[/\\]?)",
    R"((?i)^(?:\\\\\?\\)?[cC]:[/\\]Recovery[/\\])",
    R"((?i)^(?:\\\\\?\\)?[cC]:[/\\]Users[/\\][^/\\]+[/\\]AppData[/\\]Local[/\\]Microsoft[/\\]WindowsApps[/\\].*MicrosoftEdge\.exe$)",
    R"([/\\].dropbox.cache[/\\]qebcobkqbgpbzfynfuwbof[/\\]placeholder\.[a-zA-Z0-9]+$)",
};

const Error& ErrBadPattern() {
  static const Error e = lib::errors::New("syntax error in pattern");
  return e;
}

std::vector<char32_t> CodePoints(std::string_view s) {
  std::vector<char32_t> out;
  int32_t i = 0, n = static_cast<int32_t>(s.size());
  while (i < n) {
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, n, c);
    out.push_back(c < 0 ? 0xFFFD : static_cast<char32_t>(c));
  }
  return out;
}

// One component's wildcard grammar: "*" any run, "?" one character, "[...]" one
// character of a class of characters and ranges, "^" after "[" negating it. There is no
// escape character. Malformed: an unclosed or empty class, a range without its end.
class ComponentPattern {
 public:
  static Result<ComponentPattern> Compile(std::string_view text) {
    ComponentPattern p;
    p.text_ = CodePoints(text);
    for (size_t i = 0; i < p.text_.size(); ++i) {
      if (p.text_[i] != U'[') continue;
      auto end = p.ClassEnd(i);
      if (!end) return lib::Fail(ErrBadPattern());
      i = *end - 1;
    }
    return p;
  }

  bool Match(std::string_view name) const { return Match(CodePoints(name)); }

  // The greedy match of the last "*" seen: on a mismatch only that "*" takes one more
  // character, since every earlier "*" could take whatever it would take. At most
  // (pattern length) steps per character of the name, whatever the pattern.
  bool Match(const std::vector<char32_t>& s) const {
    size_t pi = 0, si = 0;
    size_t starPi = kNone, starSi = 0;
    while (si < s.size()) {
      if (pi < text_.size() && text_[pi] == U'*') {
        while (pi < text_.size() && text_[pi] == U'*') ++pi;
        starPi = pi, starSi = si;
        continue;
      }
      size_t next = 0;
      if (pi < text_.size() && OneMatches(pi, s[si], next)) {
        pi = next, ++si;
        continue;
      }
      if (starPi == kNone) return false;
      pi = starPi, si = ++starSi;
    }
    while (pi < text_.size() && text_[pi] == U'*') ++pi;
    return pi == text_.size();
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // Whether the element at pi (not "*") takes the character c; next is the element after.
  bool OneMatches(size_t pi, char32_t c, size_t& next) const {
    char32_t pc = text_[pi];
    if (pc == U'[') return ClassMatch(pi, c, next);
    next = pi + 1;
    return pc == U'?' || pc == c;
  }

  // The position just past the class that opens at i, or none when it is malformed.
  std::optional<size_t> ClassEnd(size_t i) const {
    size_t j = i + 1;
    if (j < text_.size() && text_[j] == U'^') ++j;
    size_t ranges = 0;
    while (j < text_.size() && (text_[j] != U']' || ranges == 0)) {
      if (text_[j] == U']' && ranges == 0) return std::nullopt;
      if (j + 1 < text_.size() && text_[j + 1] == U'-') {
        if (j + 2 >= text_.size() || text_[j + 2] == U']') return std::nullopt;
        j += 3;
      } else {
        if (text_[j] == U'-') return std::nullopt;
        j += 1;
      }
      ++ranges;
    }
    if (j >= text_.size()) return std::nullopt;
    return j + 1;
  }

  bool ClassMatch(size_t i, char32_t c, size_t& next) const {
    size_t j = i + 1;
    bool negate = false;
    if (text_[j] == U'^') negate = true, ++j;
    bool found = false;
    while (text_[j] != U']') {
      char32_t lo = text_[j], hi = lo;
      if (text_[j + 1] == U'-') {
        hi = text_[j + 2];
        j += 3;
      } else {
        j += 1;
      }
      if (lo <= c && c <= hi) found = true;
    }
    next = j + 1;
    return found != negate;
  }

  std::vector<char32_t> text_;
};

std::vector<std::string> Split(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t i = s.find(sep, start);
    if (i == std::string_view::npos) {
      out.emplace_back(s.substr(start));
      return out;
    }
    out.emplace_back(s.substr(start, i - start));
    start = i + 1;
  }
}

std::string_view LastElement(std::string_view path) {
  size_t i = path.find_last_of("/\\");
  return i == std::string_view::npos ? path : path.substr(i + 1);
}

}  // namespace

std::string normalise(std::string_view s) { return rewrite::normalise(s); }

namespace {

void WriteAll(int fd, std::string_view text) {
  const char* p = text.data();
  size_t n = text.size();
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// Judged once, before anything can stand in for the descriptor (held output swaps it
// for a file in memory while a job waits for its lock).
const bool g_stdoutIsTerminal = ::isatty(STDOUT_FILENO) == 1;

// The status line standing at the bottom of the terminal, empty when none is.
lib::sync::Mutex g_statusMu;
std::string g_status GUARDED_BY(g_statusMu);

// Back to the start of the line, and the rest of it blanked.
constexpr std::string_view kClearLine = "\r\x1b[K";

}  // namespace

bool StdoutIsTerminal() { return g_stdoutIsTerminal; }

void WriteStatus(std::string_view text) {
  if (!g_stdoutIsTerminal) return;
  // A line longer than the terminal wraps, and the next rewrite would begin on its last
  // row only: it is cut to the width (counted in characters, not bytes).
  struct winsize ws = {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 1) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); i++) {
      if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
      if (++chars == ws.ws_col) {
        text = text.substr(0, i);
        break;
      }
    }
  }
  lib::sync::MutexLock held(g_statusMu);
  g_status = text;
  lib::heldoutput::StreamLock lock(STDOUT_FILENO);
  WriteAll(STDOUT_FILENO, std::string(kClearLine) + g_status);
}

void EndStatus() {
  if (!g_stdoutIsTerminal) return;
  lib::sync::MutexLock held(g_statusMu);
  if (g_status.empty()) return;
  g_status.clear();
  lib::heldoutput::StreamLock lock(STDOUT_FILENO);
  WriteAll(STDOUT_FILENO, "\n");
}

void WriteWhole(int fd, std::string_view text) {
  if (!g_stdoutIsTerminal) {
    lib::heldoutput::StreamLock lock(fd);
    WriteAll(fd, text);
    return;
  }
  // A line goes above the status line: the status is blanked, the line written, and the
  // status drawn again below it.
  lib::sync::MutexLock held(g_statusMu);
  if (g_status.empty()) {
    lib::heldoutput::StreamLock lock(fd);
    WriteAll(fd, text);
    return;
  }
  if (fd == STDOUT_FILENO) {
    lib::heldoutput::StreamLock lock(fd);
    WriteAll(fd, std::string(kClearLine) + std::string(text) + g_status);
    return;
  }
  {
    lib::heldoutput::StreamLock lock(STDOUT_FILENO);
    WriteAll(STDOUT_FILENO, kClearLine);
  }
  {
    lib::heldoutput::StreamLock lock(fd);
    WriteAll(fd, text);
  }
  lib::heldoutput::StreamLock lock(STDOUT_FILENO);
  WriteAll(STDOUT_FILENO, g_status);
}

FilterSet NewFilterSet() {
  FilterSet fs;
  std::string any;
  for (std::string_view expr : kSystemExclusions) {
    fs.systemExclusions.push_back(std::make_shared<const re2::RE2>(re2::StringPiece(expr.data(), expr.size())));
    // "(?i)x" becomes "(?i:x)", so that the flag stays with its own alternative.
    if (!any.empty()) any += '|';
    if (expr.starts_with("(?i)")) {
      any += "(?i:" + std::string(expr.substr(4)) + ")";
    } else {
      any += "(?:" + std::string(expr) + ")";
    }
  }
  fs.anySystemExclusion = std::make_shared<const re2::RE2>(any);
  return fs;
}

Error FilterSet::AddGMatchExclusions(const std::vector<std::string>& patterns) {
  for (const auto& p : patterns) {
    if (auto err = addGmatchExclusionsCommon({normalise(p)})) return err;
  }
  return {};
}

namespace {
// A pattern is judged by matching it once: its grammar is only read while matching.
std::optional<std::string> NormalisedPatternProblem(std::string_view p) {
  auto r = GMatch(p, "sample/pattern");
  if (!r) return r.error().Text();
  return std::nullopt;
}
}  // namespace

std::optional<std::string> ExclusionPatternProblem(std::string_view pattern) {
  return NormalisedPatternProblem(normalise(pattern));
}

Error FilterSet::addGmatchExclusionsCommon(const std::vector<std::string>& patterns) {
  for (const auto& p : patterns) {
    if (auto problem = NormalisedPatternProblem(p)) {
      return lib::errors::Errorf("Invalid exclusion pattern '%s' (%s)", p, *problem);
    }
    GMatchExclusions.push_back(p);
  }
  return {};
}

Error FilterSet::AddRegexExclusions(const std::vector<std::string>& expressions) {
  for (const auto& e : expressions) {
    re2::RE2::Options opts;
    opts.set_log_errors(false);
    auto re = std::make_shared<const re2::RE2>(e, opts);
    if (!re->ok()) return lib::errors::Errorf("Invalid regular expression '%s' (%s)", e, re->error());
    RegexExclusions.push_back(std::move(re));
  }
  return {};
}

bool FilterSet::platformIsAllowed(std::string_view path, const lib::fs::FileInfo* info) const {
  if (info) return true;
  return LastElement(path) != ".DFSFolderLink";
}

bool FilterSet::ShouldAllowFile(std::string_view path, const lib::fs::FileInfo* info) const {
  if (path.empty()) return true;
  std::string rewritten = NameRewrites.Apply(path);
  if (!platformIsAllowed(rewritten, info)) return false;
  if (anySystemExclusion && re2::RE2::PartialMatch(rewritten, *anySystemExclusion)) {
    WriteWhole(1, lib::fmt::Sprintf("Excluding system path '%s'\n", rewritten));
    return false;
  }
  for (const auto& re : RegexExclusions) {
    if (re2::RE2::PartialMatch(rewritten, *re)) return false;
  }
  auto m = GMatch_Any(GMatchExclusions, rewritten);
  if (!m) {
    WriteWhole(2, lib::fmt::Sprintf("Error processing exclude pattern: %v\n", m.error()));
    return true;
  }
  return !*m;
}

Result<bool> GMatch(std::string_view pattern, std::string_view path) {
  if (pattern.empty()) return true;
  if (path.empty()) return lib::Fail(lib::errors::New("filter.Match: string is empty"));
  if (pattern.size() > kMaxPatternBytes)
    return lib::Fail(lib::errors::Errorf("pattern longer than %d bytes", kMaxPatternBytes));
  std::string p = lib::fs::Clean(normalise(pattern));
  return match(Split(p, '/'), Split(normalise(path), '/'));
}

Result<bool> GMatch_Any(const std::vector<std::string>& patterns, std::string_view path) {
  for (const auto& p : patterns) {
    auto r = GMatch(p, path);
    if (!r || *r) return r;
  }
  return false;
}

std::pair<bool, size_t> hasDoubleWildcard(const std::vector<std::string>& pattern) {
  for (size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] == "**") return {true, i};
  return {false, 0};
}

Result<bool> match(const std::vector<std::string>& pattern, const std::vector<std::string>& path) {
  // Every component is compiled first, so that a malformed one is reported whatever the
  // path; none stands for "**".
  std::vector<std::optional<ComponentPattern>> compiled;
  compiled.reserve(pattern.size());
  for (const auto& c : pattern) {
    if (c == "**") {
      compiled.emplace_back();
      continue;
    }
    auto r = ComponentPattern::Compile(c);
    if (!r) return lib::Fail(lib::errors::Wrap(r.error(), "Match"));
    compiled.emplace_back(std::move(*r));
  }
  std::vector<std::vector<char32_t>> names;
  names.reserve(path.size());
  for (const auto& c : path) names.push_back(CodePoints(c));
  // The components may lie anywhere in the path, as though "**" stood at both ends; each
  // "**" takes any run of components. The same greedy match as within a component, with
  // "**" for "*": at most (pattern components) component tests per path component.
  size_t pi = 0, si = 0, starPi = 0, starSi = 0;
  while (si < names.size()) {
    if (pi == compiled.size()) return true;
    if (!compiled[pi]) {
      while (pi < compiled.size() && !compiled[pi]) ++pi;
      starPi = pi, starSi = si;
      continue;
    }
    if (compiled[pi]->Match(names[si])) {
      ++pi, ++si;
      continue;
    }
    pi = starPi, si = ++starSi;
  }
  while (pi < compiled.size() && !compiled[pi]) ++pi;
  return pi == compiled.size();
}

bool PathHasPrefix(std::string_view path, std::string_view prefix) {
  auto p = Split(path, '/');
  auto q = Split(prefix, '/');
  if (p.size() < q.size()) return false;
  for (size_t i = 0; i < q.size(); ++i)
    if (p[i] != q[i]) return false;
  return true;
}

}  // namespace engine1::filter
