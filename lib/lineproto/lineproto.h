// The shape that the line protocols between torvik's processes and the GUI share: a
// line is a protocol's prefix and a name, then for most names one space and a value.
// Header-only on the standard library: the GUI reads these lines too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lib::lineproto {

struct Protocol {
  std::string_view prefix;

  // What follows the prefix and name in line; nullopt when line does not start so.
  constexpr std::optional<std::string_view> After(std::string_view line, std::string_view name) const {
    if (!line.starts_with(prefix)) return std::nullopt;
    line.remove_prefix(prefix.size());
    if (!line.starts_with(name)) return std::nullopt;
    return line.substr(name.size());
  }
  // The line that is its name alone.
  std::string Flag(std::string_view name) const { return std::string(prefix).append(name); }
  // Whether line is that line. Readers have always taken the name as a prefix, so a
  // line that goes on after the name is the same line.
  constexpr bool IsFlag(std::string_view line, std::string_view name) const { return After(line, name).has_value(); }
  // The line "name text".
  std::string Text(std::string_view name, std::string_view text) const {
    return std::string(prefix).append(name).append(1, ' ').append(text);
  }
  // The text of a "name text" line (possibly empty); nullopt for any other line.
  constexpr std::optional<std::string_view> ParseText(std::string_view line, std::string_view name) const {
    auto rest = After(line, name);
    if (!rest || !rest->starts_with(' ')) return std::nullopt;
    return rest->substr(1);
  }
};

// Whether text holds a control character (C0 or DEL): no ID of the server's holds one,
// and one with a line break would add lines of its own wherever it is reported.
constexpr bool HoldsControlCharacter(std::string_view text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return true;
  }
  return false;
}

// Text fit to stand inside one line of these protocols: each control character (a
// line feed or carriage return above all, which a reader would take as the start of a
// line of its own) as "\xHH"; a tab and everything else as it is. Names of files and
// texts from outside pass through it before they are written into a line.
inline std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  static constexpr char kHex[] = "0123456789abcdef";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t') || u == 0x7f) {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace lib::lineproto
