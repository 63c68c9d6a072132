/*
 * Creates IDs from hashes, random bytes or hex text, and turns them back into text and JSON.
 * EncodeHex and DecodeHex do the conversion for all the text forms. ParseID insists on a
 * full-length text, while DecodeHexText, which the JSON reader uses, also takes shorter ones. Bad
 * text comes back as an error, but a digest of the wrong size or a failing random source ends in
 * Panic.
 */
#include "engine1/id.h"

#include <openssl/rand.h>
#include <openssl/sha.h>


#include "lib/fmt/sprintf.h"
#include "lib/protecttrace/protecttrace.h"

namespace engine1 {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Error InvalidByte(char c) {
  auto u = static_cast<unsigned char>(c);
  std::string shown;
  // Printable characters are shown as they are, quote and backslash get a backslash, and other
  // bytes appear in hex: a line feed gives "U+000A '\x0a'".
  if (u >= 0x20 && u < 0x7f && c != '\'' && c != '\\') {
    shown = std::string(1, c);
  } else if (c == '\'' || c == '\\') {
    shown = std::string("\\") + c;
  } else {
    shown = lib::fmt::Sprintf("\\x%02x", u);
  }
  return lib::errors::Errorf("invalid byte: U+%04X '%s'", u, shown);
}

const Error& ErrOddLength() {
  static const Error e = lib::errors::New("odd length hex string");
  return e;
}

}  // namespace

std::string EncodeHex(std::span<const uint8_t> data) {
  std::string s(data.size() * 2, '0');
  for (size_t i = 0; i < data.size(); i++) {
    s[2 * i] = kHexDigits[data[i] >> 4];
    s[2 * i + 1] = kHexDigits[data[i] & 0x0f];
  }
  return s;
}

// Digits beyond the room in out are still checked but not stored. On an error, out may already
// hold the pairs decoded before it.
Error DecodeHex(std::string_view text, std::span<uint8_t> out) {
  size_t pairs = text.size() / 2;
  for (size_t i = 0; i < pairs; i++) {
    int hi = HexValue(text[2 * i]);
    if (hi < 0) return InvalidByte(text[2 * i]);
    int lo = HexValue(text[2 * i + 1]);
    if (lo < 0) return InvalidByte(text[2 * i + 1]);
    if (i < out.size()) out[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  if (text.size() % 2 == 1) {
    // A bad last character is reported ahead of the odd length: "abz" complains about "z", while
    // "abc" is an odd-length error.
    if (HexValue(text.back()) < 0) return InvalidByte(text.back());
    return ErrOddLength();
  }
  return nullptr;
}

std::string ID::String() const { return EncodeHex(bytes); }

std::string ID::Str() const {
  if (IsNull()) return "[null]";
  return EncodeHex(std::span<const uint8_t>(bytes.data(), 4));
}

std::string Str(const ID* id) {
  if (id == nullptr) return "[nil]";
  return id->Str();
}

bool ID::IsNull() const {
  for (uint8_t b : bytes) {
    if (b != 0) return false;
  }
  return true;
}

int ID::Compare(const ID& other) const {
  // The other ID is the first operand, so the result is 1 when this ID has the smaller bytes, and
  // sorting by it puts larger IDs first.
  int c = std::memcmp(other.bytes.data(), bytes.data(), kIDSize);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string ID::MarshalJSON() const { return "\"" + String() + "\""; }

Error ID::DecodeHexText(std::string_view digits) {
  if (digits.size() > 2 * kIDSize) {
    return lib::errors::Wrap(lib::errors::Errorf("ID text of %d digits is longer than 64",
                                                 digits.size()),
                             "hex.Decode");
  }
  // Starting from the present bytes means that a short text replaces only the leading ones: "ff"
  // sets the first byte and leaves the other 31. Working on a copy keeps the ID unchanged when
  // decoding fails.
  std::array<uint8_t, kIDSize> tmp = bytes;
  if (Error err = DecodeHex(digits, std::span<uint8_t>(tmp.data(), digits.size() / 2))) {
    return lib::errors::Wrap(err, "hex.Decode");
  }
  bytes = tmp;
  return nullptr;
}

ID Hash(std::span<const uint8_t> data) {
  ID id;
  SHA256(data.data(), data.size(), id.bytes.data());
  return id;
}

ID Hash(std::string_view data) {
  return Hash(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
}

Result<ID> ParseID(std::string_view s) {
  // The buffer is sized by the text and not by the ID, so a bad digit is reported before a wrong
  // length.
  std::vector<uint8_t> buf(s.size() / 2);
  if (Error err = DecodeHex(s, buf)) return lib::Fail(lib::errors::Wrap(err, "hex.DecodeString"));
  if (buf.size() != kIDSize) {
    return lib::Fail(lib::errors::Errorf("Invalid filename <%s> (wrong length)", s));
  }
  ID id;
  std::memcpy(id.bytes.data(), buf.data(), kIDSize);
  return id;
}

ID IDFromHash(std::span<const uint8_t> digest) {
  // The copy below reads exactly kIDSize bytes, so a shorter digest would be read past its end.
  if (digest.size() != kIDSize) Panic("invalid hash type, not enough/too many bytes");
  ID id;
  std::memcpy(id.bytes.data(), digest.data(), kIDSize);
  return id;
}

ID NewRandomID() {
  ID id;
  RandomBytesOrPanic(id.bytes, "unable to read enough random bytes for new ID");
  return id;
}

void Panic(std::string text) { lib::protecttrace::Panic(text); }

void RandomBytesOrPanic(std::span<uint8_t> buf, const char* text) {
  if (buf.empty()) return;
  // RAND_bytes returns 1 on success; on any other result the buffer must not be used as random
  // data.
  if (RAND_bytes(buf.data(), static_cast<int>(buf.size())) != 1) Panic(text);
}

}  // namespace engine1

void lib::json::Codec<engine1::ID>::Write(lib::json::Writer& w, const engine1::ID& id) { w.String(id.String()); }

void lib::json::Codec<engine1::ID>::Read(lib::json::Reader& r, engine1::ID& id) {
  // After an earlier error in the reader the ID is left as it was.
  if (!r.Ok()) return;
  std::string_view digits;
  if (r.Peek() == lib::json::Kind::kString) {
    digits = r.StringView();
    if (!r.Ok()) return;
  } else {
    // Not a string: report the string decoder's own error for this value.
    std::string_view raw = r.Raw();
    if (!r.Ok()) return;
    lib::json::Reader inner(raw);
    inner.StringView();
    r.AddError(lib::errors::Wrap(inner.Ok() ? lib::errors::New("expected string") : inner.Err(), "Unmarshal"));
    return;
  }
  if (Error err = id.DecodeHexText(digits)) r.AddError(err);
}
