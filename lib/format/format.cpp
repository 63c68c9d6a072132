/*
 * Turns counts into short texts by choosing a unit or shape and leaving the digits to
 * lib::fmt::Sprintf. Duration goes through Seconds, so both give the same clock form. Nothing here
 * keeps state.
 */
#include "lib/format/format.h"

#include <algorithm>

#include "lib/fmt/sprintf.h"

namespace lib::format {

std::string Bytes(uint64_t n) {
  constexpr uint64_t kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024, kTB = kGB * 1024;
  double d = static_cast<double>(n);
  // Strict comparisons, largest unit first, keep an exact limit in the lower unit: 1048576 fails n
  // > kMB and prints as 1024.000 KB.
  if (n > kTB) return lib::fmt::Sprintf("%.3f TB", d / static_cast<double>(kTB));
  if (n > kGB) return lib::fmt::Sprintf("%.3f GB", d / static_cast<double>(kGB));
  if (n > kMB) return lib::fmt::Sprintf("%.3f MB", d / static_cast<double>(kMB));
  if (n <= kKB) return lib::fmt::Sprintf("%dB", n);
  return lib::fmt::Sprintf("%.3f KB", d / static_cast<double>(kKB));
}

std::string Seconds(uint64_t s) {
  uint64_t h = s / 3600, m = (s % 3600) / 60, r = s % 60;
  if (h != 0) return lib::fmt::Sprintf("%d:%02d:%02d", h, m, r);
  return lib::fmt::Sprintf("%d:%02d", m, r);
}

std::string Percent(uint64_t done, uint64_t total) {
  if (total == 0) return "";
  double p = std::min(100.0 * static_cast<double>(done) / static_cast<double>(total), 100.0);
  return lib::fmt::Sprintf("%3.2f%%", p);
}

std::string Rate(uint64_t bytes, std::chrono::nanoseconds elapsed) {
  double secs = std::chrono::duration<double>(elapsed).count();
  double r = secs > 0 ? (static_cast<double>(bytes) / secs) / (1024.0 * 1024.0) : 0.0;
  return lib::fmt::Sprintf("%.2f MB/s", r);
}

std::string Duration(std::chrono::nanoseconds d) {
  auto s = std::chrono::duration_cast<std::chrono::seconds>(d).count();
  // Clamp before the cast, because a negative count would wrap to a huge unsigned one.
  return Seconds(s < 0 ? 0 : static_cast<uint64_t>(s));
}

}  // namespace lib::format
