/*
 * Each Set call appends one item, decoded first in the base64 case, so repeated flags collect in
 * command-line order and FormatList shows them.
 */
#include "lib/flagstringslice/flagstringslice.h"

#include "lib/encoding/base64/base64.h"

namespace lib::flagstringslice {

std::string FormatList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); i++) {
    // Items are not quoted, so a blank inside one looks like a separator.
    if (i) out += ' ';
    out += items[i];
  }
  return out + "]";
}

lib::Error FlagStringSlice::Set(std::string_view text) {
  items.emplace_back(text);
  return {};
}

lib::Error FlagB64Slice::Set(std::string_view text) {
  auto d = lib::encoding::base64::DecodeString(text);
  if (!d) return d.error();
  items.push_back(std::move(*d));
  return {};
}

}  // namespace lib::flagstringslice
