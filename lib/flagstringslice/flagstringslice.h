// Command-line flags that may be given more than once, each value appended.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/flags/flags.h"

namespace lib::flagstringslice {

// Formats a list as "%v" does: "[a b c]", "[]" when empty.
std::string FormatList(const std::vector<std::string>& items);

class FlagStringSlice final : public lib::flags::Value {
 public:
  std::string String() const override { return FormatList(items); }
  // Appends the value unchanged; never fails.
  lib::Error Set(std::string_view text) override;
  std::vector<std::string> items;
};

// Each value is base64 (standard alphabet, with padding) of a text.
class FlagB64Slice final : public lib::flags::Value {
 public:
  std::string String() const override { return FormatList(items); }
  // A value that does not decode fails with the decoder's error and appends nothing.
  lib::Error Set(std::string_view text) override;
  std::vector<std::string> items;
};

}  // namespace lib::flagstringslice
