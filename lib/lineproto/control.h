// The lines a job process prints for its parent (the job runner, the dispatcher, the
// GUI): "CONTROL ", a name, and for most names one space and a value. Every writer and
// reader spells a name and the layout of its value here, so that the two sides cannot
// drift apart.
#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/lineproto/lineproto.h"

namespace lib::lineproto::control {

inline constexpr std::string_view kPrefix = "CONTROL ";

// Lines that are their name alone.
inline constexpr std::string_view kExclusiveLock = "EXCLUSIVE_LOCK";
inline constexpr std::string_view kInitPerformedAlready = "INIT_PERFORMED_ALREADY";
inline constexpr std::string_view kOperationCancelled = "OPERATION_CANCELLED";
inline constexpr std::string_view kQuotaFail = "QUOTAFAIL";
// The verb ended because its vault stopped answering: what the job would ask the vault
// next is not asked.
inline constexpr std::string_view kVaultSilent = "VAULT_SILENT";

// Lines whose value is one decimal whole number.
inline constexpr std::string_view kTotalDirs = "TOTALDIRS";
inline constexpr std::string_view kTotalFiles = "TOTALFILES";
inline constexpr std::string_view kTotalSize = "TOTALSIZE";
inline constexpr std::string_view kTotalChunks = "TOTALCHUNKS";
inline constexpr std::string_view kUploadSize = "UPLOADSIZE";
inline constexpr std::string_view kDownloadSize = "DOWNLOADSIZE";
inline constexpr std::string_view kMax = "MAX";  // the progress bar's scale
inline constexpr std::string_view kSet = "SET";  // the bar's position on that scale

// Lines whose value is a text to the end of the line.
inline constexpr std::string_view kSnapshotID = "SNAPSHOTID";
inline constexpr std::string_view kVaultStats = "VAULTSTATS";  // base64 of the JSON statistics
inline constexpr std::string_view kCC = "CC";                  // a command's whole result as JSON
inline constexpr std::string_view kJobRef = "JOBREF";
inline constexpr std::string_view kProgress = "PROGRESS";  // the engine's progress fields
// For the parent only: the value is a line the parent shows (often itself a CONTROL line).
inline constexpr std::string_view kInfo = "INFO";

// "RANGE from to" (the part of the bar a stage's progress moves over) and
// "REPOUSAGE start,end,size" (Unix seconds, bytes) have layouts of their own.
inline constexpr std::string_view kRange = "RANGE";
inline constexpr std::string_view kRepoUsage = "REPOUSAGE";

inline constexpr Protocol kProtocol{kPrefix};

namespace detail {
inline std::optional<int64_t> Whole(std::string_view s) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}
}  // namespace detail

// "CONTROL NAME", for a line that is its name alone, and whether line is that line.
inline std::string Flag(std::string_view name) { return kProtocol.Flag(name); }
inline bool IsFlag(std::string_view line, std::string_view name) { return kProtocol.IsFlag(line, name); }

// "CONTROL NAME text", and the text of such a line (nullopt for any other line).
inline std::string Text(std::string_view name, std::string_view text) { return kProtocol.Text(name, text); }
inline std::optional<std::string_view> ParseText(std::string_view line, std::string_view name) {
  return kProtocol.ParseText(line, name);
}

// "CONTROL NAME n".
template <std::integral N>
std::string Number(std::string_view name, N n) {
  return Text(name, std::to_string(n));
}
// The number of a "CONTROL NAME n" line; nullopt for any other line or a value that is
// not a whole number. (Readers that take a number leniently read ParseText's text.)
inline std::optional<int64_t> ParseNumber(std::string_view line, std::string_view name) {
  auto text = ParseText(line, name);
  if (!text) return std::nullopt;
  return detail::Whole(*text);
}

struct Range {
  int64_t from = 0, to = 0;
  bool operator==(const Range&) const = default;
};
inline std::string FormatRange(Range r) {
  return Text(kRange, std::to_string(r.from) + " " + std::to_string(r.to));
}
inline std::optional<Range> ParseRange(std::string_view line) {
  auto text = ParseText(line, kRange);
  if (!text) return std::nullopt;
  const size_t sp = text->find(' ');
  if (sp == std::string_view::npos) return std::nullopt;
  auto from = detail::Whole(text->substr(0, sp)), to = detail::Whole(text->substr(sp + 1));
  if (!from || !to) return std::nullopt;
  return Range{*from, *to};
}

struct RepoUsage {
  int64_t start = 0, end = 0, size = 0;
  bool operator==(const RepoUsage&) const = default;
};
inline std::string FormatRepoUsage(RepoUsage u) {
  return Text(kRepoUsage, std::to_string(u.start) + "," + std::to_string(u.end) + "," + std::to_string(u.size));
}
// The three comma-separated fields as they stand (a reader may take them leniently);
// nullopt for any other line or a value without three fields.
struct RepoUsageFields {
  std::string_view start, end, size;
};
inline std::optional<RepoUsageFields> ParseRepoUsageFields(std::string_view line) {
  auto text = ParseText(line, kRepoUsage);
  if (!text) return std::nullopt;
  const size_t a = text->find(',');
  if (a == std::string_view::npos) return std::nullopt;
  const size_t b = text->find(',', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  return RepoUsageFields{text->substr(0, a), text->substr(a + 1, b - a - 1), text->substr(b + 1)};
}
inline std::optional<RepoUsage> ParseRepoUsage(std::string_view line) {
  auto f = ParseRepoUsageFields(line);
  if (!f) return std::nullopt;
  auto s = detail::Whole(f->start), e = detail::Whole(f->end), z = detail::Whole(f->size);
  if (!s || !e || !z) return std::nullopt;
  return RepoUsage{*s, *e, *z};
}

}  // namespace lib::lineproto::control
