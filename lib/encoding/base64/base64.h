// Base64 of RFC 4648: the standard and URL-safe alphabets, with "=" padding or without.
// Decoding is strict about padding and reports the offset of the first bad byte as
// "illegal base64 data at input byte N"; line feeds and carriage returns in the input
// are skipped.
#pragma once

#include <string>
#include <string_view>

#include "lib/errors/errors.h"

namespace lib::encoding::base64 {

// The error of a decode; Offset is the byte of the input at which it failed.
class CorruptInputError : public lib::errors::ErrorBase {
 public:
  explicit CorruptInputError(int64_t offset) : offset_(offset) {}
  std::string Text() const override;
  int64_t Offset() const { return offset_; }

 private:
  int64_t offset_;
};

class Encoding {
 public:
  // alphabet: 64 characters; pad: '=' or 0 for none.
  Encoding(std::string_view alphabet, char pad);
  std::string EncodeToString(std::string_view data) const;
  lib::Result<std::string> DecodeString(std::string_view text) const;
  size_t EncodedLen(size_t n) const;

 private:
  char encode_[64];
  unsigned char decode_[256];
  char pad_;
};

const Encoding& StdEncoding();     // "+/" with "=" padding
const Encoding& RawStdEncoding();  // "+/" without padding
const Encoding& URLEncoding();     // "-_" with "=" padding
const Encoding& RawURLEncoding();  // "-_" without padding

inline std::string EncodeToString(std::string_view data) { return StdEncoding().EncodeToString(data); }
inline lib::Result<std::string> DecodeString(std::string_view text) {
  return StdEncoding().DecodeString(text);
}

}  // namespace lib::encoding::base64
