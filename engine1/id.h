// Content identifiers of the repository: every stored file and every blob is named by
// the SHA-256 digest of its bytes.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "lib/errors/errors.h"
#include "lib/json/record.h"

namespace engine1 {

using lib::Error;
using lib::Result;

inline constexpr size_t kIDSize = 32;

struct ID {
  std::array<uint8_t, kIDSize> bytes{};

  // 64 lower-case hex digits; names repository files and stands in every JSON record.
  std::string String() const;
  // The first 4 bytes as 8 hex digits, "[null]" for the null ID (see also Str(const ID*)).
  std::string Str() const;
  bool IsNull() const;
  bool Equal(const ID& other) const { return bytes == other.bytes; }
  // Compares other with this ID, other being the first operand: -1 when other is the
  // smaller, 1 when it is the greater.
  int Compare(const ID& other) const;

  // The JSON string of the text form, quotes included.
  std::string MarshalJSON() const;
  // Decodes the hex digits of a JSON string's content (already unquoted) into the
  // leading bytes: fewer than 64 digits set only the leading bytes, more fail. The
  // error is wrapped with "hex.Decode".
  Error DecodeHexText(std::string_view digits);

  const uint8_t* data() const { return bytes.data(); }
  uint8_t* data() { return bytes.data(); }
  static constexpr size_t size() { return kIDSize; }

  friend bool operator==(const ID& a, const ID& b) = default;
  friend auto operator<=>(const ID& a, const ID& b) = default;
};

// The short form of an ID that may be absent: "[nil]" when absent.
std::string Str(const ID* id);

// The SHA-256 digest of data.
ID Hash(std::span<const uint8_t> data);
ID Hash(std::string_view data);

// Parses 64 hex digits (either case).
Result<ID> ParseID(std::string_view s);

// An ID of a 32-byte digest; any other length is a programming error (a fault).
ID IDFromHash(std::span<const uint8_t> digest);

// 32 bytes from the cryptographic random source.
ID NewRandomID();

// Decodes hex text as the standard decoder does: invalid characters are reported
// before an odd length. Fills out, which must be len/2 bytes long.
Error DecodeHex(std::string_view text, std::span<uint8_t> out);
std::string EncodeHex(std::span<const uint8_t> data);

// A fault of the program: an unrecoverable programming error or a failure of the
// random source (lib::protecttrace::Panic; caught by the outermost handler of the task).
[[noreturn]] void Panic(std::string text);

// Fills buf from the cryptographic random source; a failure is a fault with text.
void RandomBytesOrPanic(std::span<uint8_t> buf, const char* text);

}  // namespace engine1

// JSON form: a string of the 64-digit text. Reading decodes a JSON string (a failure is
// wrapped with "Unmarshal"), then its hex digits into the leading bytes ("hex.Decode").
template <>
struct lib::json::Codec<engine1::ID> {
  static void Write(lib::json::Writer& w, const engine1::ID& id);
  static void Read(lib::json::Reader& r, engine1::ID& id);
};

template <>
struct std::hash<engine1::ID> {
  size_t operator()(const engine1::ID& id) const noexcept {
    size_t h;
    std::memcpy(&h, id.bytes.data(), sizeof h);
    return h;
  }
};
