// What the engine tests share: generated file contents, and reading the engine's lines.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace tests::support {

// n pseudo-random bytes, the same for the same seed.
inline std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen());
  return s;
}

// Writes the file, making its folders first.
inline void WriteFile(const std::filesystem::path& p, const std::string& data) {
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << data;
}

// Each text appears in out, after the one before it.
inline void ExpectInOrder(const std::string& out, const std::vector<std::string>& parts) {
  size_t at = 0;
  for (const auto& p : parts) {
    size_t found = out.find(p, at);
    ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << p << "\n" << out;
    at = found + p.size();
  }
}

// The ID of the first "CONTROL SNAPSHOTID" line; "" without one.
inline std::string SnapshotID(const std::string& out) {
  std::smatch m;
  static const std::regex re("(^|\n)CONTROL SNAPSHOTID ([0-9a-f]{64})\n");
  if (!std::regex_search(out, m, re)) return "";
  return m[2];
}

}  // namespace tests::support
