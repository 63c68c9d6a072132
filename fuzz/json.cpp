// The JSON codec. Validation, parsing, Compact and Indent agree on what is a document
// and on its value; the streaming reader fed in pieces of 1 to 13 bytes accepts what the
// whole-text reader accepts, with the same value; a parsed value's writes are the same
// bytes, and reading and writing them again settles on one text.
#include "fuzz/fuzz.h"
#include "lib/fmt/sprintf.h"
#include "lib/json/json.h"

namespace {

using lib::json::Value;

lib::Result<Value> Streamed(std::string_view text, size_t piece) {
  size_t at = 0;
  lib::json::Reader r(
      [&](std::span<char> p) -> lib::Result<size_t> {
        size_t n = std::min({p.size(), piece, text.size() - at});
        std::copy_n(text.data() + at, n, p.data());
        at += n;
        return n;
      },
      piece);
  Value v = Value::Read(r);
  r.Consumed();
  if (!r.Ok()) return lib::Fail(r.Err());
  return v;
}

std::string Verdict(const lib::Error& e) { return e ? e.Text() : std::string("accepted"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  lib::Error valid = lib::json::Validate(text);
  auto parsed = Value::Parse(text);
  FUZZ_CHECK(!valid == parsed.has_value(),
             lib::fmt::Sprintf("validate: %s, parse: %s", Verdict(valid), parsed ? "accepted" : parsed.error().Text()));
  size_t piece = 1 + (size ? data[0] % 13 : 0);
  auto streamed = Streamed(text, piece);
  FUZZ_CHECK(streamed.has_value() == parsed.has_value(),
             lib::fmt::Sprintf("pieces of %d: %s, whole: %s", piece, streamed ? "accepted" : streamed.error().Text(),
                               parsed ? "accepted" : parsed.error().Text()));
  if (!parsed) return 0;
  FUZZ_CHECK(*streamed == *parsed, lib::fmt::Sprintf("pieces of %d give another value", piece));

  auto compact = lib::json::Compact(text);
  FUZZ_CHECK(compact.has_value(), "a valid document that Compact refuses");
  auto fromCompact = Value::Parse(*compact);
  FUZZ_CHECK(fromCompact && *fromCompact == *parsed, lib::fmt::Sprintf("Compact gave %q", *compact));
  auto indented = lib::json::Indent(*compact);
  FUZZ_CHECK(indented.has_value(), "Indent refuses Compact's text");
  auto fromIndent = Value::Parse(*indented);
  FUZZ_CHECK(fromIndent && *fromIndent == *parsed, lib::fmt::Sprintf("Indent gave %q", *indented));

  // Bytes that are not UTF-8 are written as the escape "\ufffd", which reads back as
  // the replacement character itself and is then written as it stands: from the
  // second write on the text no longer changes.
  std::string once = parsed->Encode();
  FUZZ_CHECK(parsed->Encode() == once, "two writes of one value differ");
  auto again = Value::Parse(once);
  FUZZ_CHECK(again.has_value(), lib::fmt::Sprintf("its own encoding %q is refused", once));
  std::string twice = again->Encode();
  auto third = Value::Parse(twice);
  FUZZ_CHECK(third && third->Encode() == twice, lib::fmt::Sprintf("%q, then %q", twice, third ? third->Encode() : ""));
  return 0;
}
