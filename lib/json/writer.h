// The exact JSON writer: compact output (no white space), the system's string escapes
// (\u003c \u003e \u0026 \u2028 \u2029, \ufffd for bytes outside well-formed UTF-8),
// decimal integers of the full 64-bit ranges, RFC 3339 times with nanoseconds and
// standard Base64 byte strings. Commas between members and elements are placed by
// the writer; callers only open, name and write.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "lib/errors/errors.h"
#include "lib/json/time.h"

namespace lib::json {

struct WriterOptions {
  // Escape <, > and & as \u003c, \u003e and \u0026. Every stored and wire format of
  // the system does; turn it off only for text meant for people.
  bool escape_html = true;
};

class Writer {
 public:
  Writer() = default;
  explicit Writer(WriterOptions opts) : opts_(opts) {}

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // A member name; the value written next belongs to it.
  void Key(std::string_view name);

  void String(std::string_view s);
  void Bool(bool b);
  void Int(int64_t v);
  void Uint(uint64_t v);
  // Shortest form that reads back to the same value; exponent form below 1e-6 and from
  // 1e21 on. NaN and infinities are an error.
  void Double(double v);
  void Float(float v);
  void Null();
  // Already encoded JSON, copied as it is (an empty text writes null).
  void Raw(std::string_view json);
  void Base64(std::span<const uint8_t> bytes);
  // RFC 3339 with nanoseconds; a year outside 0..9999 is an error.
  void Time(const json::Time& t);

  // The first error wins; writing goes on, but the output is not to be used.
  void AddError(Error e);
  bool Ok() const { return !err_; }
  const Error& Err() const { return err_; }

  const std::string& Buffer() const { return out_; }
  std::string Take() { return std::move(out_); }
  bool Empty() const { return out_.empty(); }

 private:
  void Sep();
  std::string out_;
  bool comma_ = false;
  WriterOptions opts_;
  Error err_;
};

// Appends s as a JSON string, quotes included, with the system's escapes.
void AppendString(std::string& out, std::string_view s, bool escape_html = true);
std::string QuoteString(std::string_view s, bool escape_html = true);

// Removes white space outside strings and applies the string escapes inside them, as
// a stream writer does with the text of a value that encodes itself. The input must be
// well-formed JSON.
Result<std::string> Compact(std::string_view json, bool escape_html = true);

// Lays compact JSON out for people: one member or element per line, each level
// indented by indent after prefix, a blank after each member's colon; empty objects
// and arrays stay "{}" and "[]". Strings are copied as they are. The input must be
// well-formed JSON.
Result<std::string> Indent(std::string_view json, std::string_view prefix = "", std::string_view indent = "  ");

}  // namespace lib::json
