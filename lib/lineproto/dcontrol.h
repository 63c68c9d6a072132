// The lines the dispatcher (and the relay in front of it) writes for the GUI that
// listens: "DCONTROL ", a name, and for most names one space and a value. A job's lines
// carry its 36-byte reference first. Every writer and reader spells a name and its
// layout here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "lib/lineproto/lineproto.h"

namespace lib::lineproto::dcontrol {

inline constexpr std::string_view kPrefix = "DCONTROL ";

// Lines that are their name alone.
inline constexpr std::string_view kProfileUpdate = "PROFILEUPDATE";
inline constexpr std::string_view kNewsUpdate = "NEWSUPDATE";
inline constexpr std::string_view kLogout = "LOGOUT";
inline constexpr std::string_view kYouAreListening = "YOU_ARE_LISTENING";

// Lines whose value is a text to the end of the line.
inline constexpr std::string_view kAllowFilenames = "ALLOWFILENAMES";  // "prevent" or "allow"
inline constexpr std::string_view kAllow = "allow";
inline constexpr std::string_view kPrevent = "prevent";
inline constexpr std::string_view kRPCEndpoint = "RPC_ENDPOINT";

// A job's lines: "DCONTROL NAME <reference> <text>".
inline constexpr std::string_view kJobStart = "JOBSTART";      // the text is the job's description
inline constexpr std::string_view kJobTermKey = "JOBTERMKEY";  // its cancel key
inline constexpr std::string_view kJobMsg = "JOBMSG";          // one line the job printed
inline constexpr std::string_view kJobEnd = "JOBEND";          // "0", or "1" for a failed job
inline constexpr size_t kRefSize = 36;

inline constexpr Protocol kProtocol{kPrefix};

// "DCONTROL NAME", for a line that is its name alone, and whether line is that line.
inline std::string Flag(std::string_view name) { return kProtocol.Flag(name); }
inline bool IsFlag(std::string_view line, std::string_view name) { return kProtocol.IsFlag(line, name); }

// "DCONTROL NAME text", and the text of such a line (nullopt for any other line).
inline std::string Text(std::string_view name, std::string_view text) { return kProtocol.Text(name, text); }
inline std::optional<std::string_view> ParseText(std::string_view line, std::string_view name) {
  return kProtocol.ParseText(line, name);
}

// "DCONTROL NAME ref text": ref is a job's reference of kRefSize bytes.
inline std::string FormatJob(std::string_view name, std::string_view ref, std::string_view text) {
  return Text(name, std::string(ref).append(1, ' ').append(text));
}
struct JobLine {
  std::string_view ref;
  std::string_view text;  // empty when the line ends with the reference
  bool operator==(const JobLine&) const = default;
};
// A job's line: its reference and its text. nullopt for any other line, for a line cut
// short inside its reference, and for one whose reference is not followed by a space.
inline std::optional<JobLine> ParseJob(std::string_view line, std::string_view name) {
  auto rest = ParseText(line, name);
  if (!rest || rest->size() < kRefSize) return std::nullopt;
  if (rest->size() == kRefSize) return JobLine{*rest, {}};
  if ((*rest)[kRefSize] != ' ') return std::nullopt;
  return JobLine{rest->substr(0, kRefSize), rest->substr(kRefSize + 1)};
}

}  // namespace lib::lineproto::dcontrol
