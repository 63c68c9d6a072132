/*
 * Splits and builds Windows command lines as plain text, without starting a process. Parsing
 * treats the program part apart from the arguments: ProgramPart returns it with the index after
 * it, and both SplitCommandLine and CommandInterpreterText go on from that index. Building runs
 * the other way, with ComposeCommandLine passing the program and each argument through EscapeArg.
 * The functions share no state.
 */
#include "quarnc/process/cmdline.h"

#include <algorithm>
#include <cctype>

namespace quarnc::process {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool EqualFold(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative char values, hence the casts to unsigned char.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The program part of a command line: up to the next quote when it starts with one
// (no escapes there), else up to the first blank. Returns the program and the index
// just after it.
std::pair<std::string, size_t> ProgramPart(std::string_view s) {
  size_t i = 0;
  std::string a;
  if (!s.empty() && s[0] == '"') {
    for (i = 1; i < s.size() && s[i] != '"'; i++) a += s[i];
    // Steps over the closing quote; without one, the whole rest of the line is the program.
    if (i < s.size()) i++;
  } else {
    for (; i < s.size() && !IsBlank(s[i]); i++) a += s[i];
  }
  return {a, i};
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view s) {
  std::vector<std::string> out;
  if (s.empty()) return out;
  auto [prog, i] = ProgramPart(s);
  out.push_back(prog);
  for (;;) {
    while (i < s.size() && IsBlank(s[i])) i++;
    if (i >= s.size()) break;
    std::string a;
    bool inquote = false;
    size_t nslash = 0;
    for (; i < s.size(); i++) {
      char c = s[i];
      if (c == '\\') {
        // Backslashes are only counted until the next character settles their meaning: before a
        // quote, three give one backslash and a literal quote, while two give one backslash and a
        // quote that toggles quoting.
        nslash++;
        continue;
      }
      if (c == '"') {
        a.append(nslash / 2, '\\');
        if (nslash % 2 == 0) {
          // Inside quotes, a doubled quote is one literal quote and ends the quoting.
          if (inquote && i + 1 < s.size() && s[i + 1] == '"') {
            a += '"';
            i++;
          }
          inquote = !inquote;
        } else {
          a += '"';
        }
        nslash = 0;
        continue;
      }
      a.append(nslash, '\\');
      nslash = 0;
      if (IsBlank(c) && !inquote) break;
      a += c;
    }
    a.append(nslash, '\\');
    out.push_back(std::move(a));
  }
  return out;
}

std::string EscapeArg(std::string_view s) {
  if (s.empty()) return "\"\"";
  bool hasSpace = s.find_first_of(" \t") != std::string_view::npos;
  bool needsBackslash = s.find_first_of("\"\\") != std::string_view::npos;
  if (!hasSpace && !needsBackslash) return std::string(s);
  std::string q;
  if (hasSpace) q += '"';
  size_t slashes = 0;
  for (char c : s) {
    if (c == '\\') {
      slashes++;
    } else if (c == '"') {
      // The run before this quote is already in q, so this doubles it and adds one: one backslash
      // and a quote come out as three backslashes and the quote.
      q.append(slashes + 1, '\\');
      slashes = 0;
    } else {
      slashes = 0;
    }
    q += c;
  }
  if (hasSpace) {
    // Doubles a trailing run, because a single backslash before the closing quote would turn it
    // into a literal one.
    q.append(slashes, '\\');
    q += '"';
  }
  return q;
}

std::string ComposeCommandLine(std::string_view program, const std::vector<std::string>& args) {
  std::string line = EscapeArg(program);
  for (const auto& a : args) {
    line += ' ';
    line += EscapeArg(a);
  }
  return line;
}

std::optional<std::string> CommandInterpreterText(std::string_view line) {
  auto [prog, i] = ProgramPart(line);
  auto slash = prog.find_last_of("\\/");
  std::string_view base = slash == std::string::npos ? std::string_view(prog) : std::string_view(prog).substr(slash + 1);
  if (!EqualFold(base, "cmd.exe") && !EqualFold(base, "cmd")) return std::nullopt;
  while (i < line.size() && IsBlank(line[i])) i++;
  if (i + 2 > line.size() || !EqualFold(line.substr(i, 2), "/c")) return std::nullopt;
  i += 2;
  // "/c" must stand alone: "cmd /c dir" gives "dir", while "cmd /cdir" gives nothing.
  if (i < line.size() && !IsBlank(line[i])) return std::nullopt;
  while (i < line.size() && IsBlank(line[i])) i++;
  return std::string(line.substr(i));
}

}  // namespace quarnc::process
