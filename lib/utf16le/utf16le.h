// Conversions between the system's UTF-8 texts and the UTF-16LE that Windows speaks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"

namespace lib::utf16le {

// Decodes UTF-16LE bytes unit by unit: each half of a surrogate pair becomes U+FFFD on
// its own, zero units stay in the text as zero characters. An odd byte count fails.
Result<std::string> UTF16LEBytesToString(std::span<const uint8_t> b);
// Decodes UTF-16LE text: a surrogate pair is the one character it encodes, an unpaired
// half U+FFFD. An odd byte count fails.
Result<std::string> UTF16LEBytesToText(std::span<const uint8_t> b);
// UTF16LEBytesToString with every trailing zero character removed.
Result<std::string> UTF16LEBytesToString_SkipTrailingNulls(std::span<const uint8_t> b);
// Encodes without a byte-order mark; characters beyond the BMP become surrogate pairs,
// bytes that are not valid UTF-8 become U+FFFD; terminate appends a zero unit.
std::vector<uint8_t> StringToUTF16LEBytes(std::string_view s, bool terminate);
// Splits a Windows multi-string (texts each ended by a zero unit, the list ended by an
// empty text) into its texts; surrogate pairs are combined here.
std::vector<std::string> MultiUint16StringToStringSlice(std::span<const uint16_t> units);

// Helpers shared by the Windows-facing packages.
// UTF-16 units of a text (surrogate pairs for characters beyond the BMP).
std::u16string ToUTF16(std::string_view s);
// Decodes UTF-16 units, combining surrogate pairs; unpaired halves become U+FFFD.
std::string FromUTF16(std::u16string_view u);

}  // namespace lib::utf16le
