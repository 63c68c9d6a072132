// Whether a file's data is worth compressing, from its name alone: files in formats
// that are already compressed (archives, split volumes, compressed media) are not.
#pragma once

#include <string_view>

namespace lib::fs::compressible {

// Extension of the last path element ("\" or "/" separate elements), from its last
// dot to the end; empty when it has no dot.
bool Filename(std::string_view name);
// The extension with its leading dot; case-insensitive (full Unicode lower-casing).
bool Extension(std::string_view ext);

}  // namespace lib::fs::compressible
