/*
 * Turns a binary message catalogue into a hash map whose keys and values are views into one
 * heap-held copy of the file. Parse checks the header, then the extent of both tables, then each
 * string before viewing it, and gives up at the first error, so Find is a plain lookup.
 */
#include "quarnc/sz/mo.h"

#include <cstdint>
#include <memory>

namespace quarnc::sz {
namespace {

uint32_t Le32(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}

}  // namespace

lib::Result<MoCatalogue> MoCatalogue::Parse(std::string bytes) {
  MoCatalogue cat;
  // Moving the catalogue moves only this pointer. A short std::string held directly would take its
  // characters along and leave the views dangling.
  cat.bytes_ = std::make_unique<std::string>(std::move(bytes));
  std::string_view b(*cat.bytes_);
  if (b.size() < 28) return Fail(lib::errors::New("mo: file too short"));
  if (Le32(b, 0) != 0x950412de) return Fail(lib::errors::New("mo: bad magic number"));
  if (Le32(b, 4) != 0) return Fail(lib::errors::Errorf("mo: unsupported revision %d", Le32(b, 4)));
  // Held in 64 bits so that sums such as ids + n * 8 cannot wrap around for 32-bit inputs.
  const uint64_t n = Le32(b, 8), ids = Le32(b, 12), strs = Le32(b, 16);
  if (ids + n * 8 > b.size() || strs + n * 8 > b.size()) return Fail(lib::errors::New("mo: tables out of range"));
  auto string_at = [&](uint64_t table, uint64_t i, std::string_view& out) {
    uint64_t len = Le32(b, table + i * 8), off = Le32(b, table + i * 8 + 4);
    if (off + len > b.size()) return false;
    out = b.substr(off, len);
    return true;
  };
  cat.entries_.reserve(n);
  for (uint64_t i = 0; i < n; ++i) {
    std::string_view id, str;
    if (!string_at(ids, i, id) || !string_at(strs, i, str)) {
      return Fail(lib::errors::Errorf("mo: entry %d out of range", i));
    }
    // Plural translations are separated by zero bytes; only the singular is used.
    str = str.substr(0, str.find('\0'));
    // An id without a translation is left out, so Find gives null for it. Of duplicate ids the
    // first one stays.
    if (!str.empty()) cat.entries_.emplace(id, str);
  }
  return cat;
}

const std::string_view* MoCatalogue::Find(std::string_view id) const {
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace quarnc::sz
