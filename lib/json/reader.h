// The strict streaming JSON reader. It reads one document token by token, enforcing
// the grammar (commas and colons are consumed by the reader itself), and records the
// first error; every later read does nothing and returns an empty value.
//
// Errors are ParseError values with the text
//   parse error: REASON near offset N of 'EXCERPT'
// with the reasons "expected string" / "number" / "bool" / "{" / "[" (and "}" "]"),
// "syntax error", "Unexpected end of data", "EOF reached while skipping array/object
// or token", the integer conversions' own texts (strconv.ParseInt: parsing "1.5":
// invalid syntax) and "invalid character 'x' after top-level value".
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/json/time.h"

namespace lib::json {

class ParseError : public errors::ErrorBase {
 public:
  ParseError(std::string reason, size_t offset, std::string data)
      : reason_(std::move(reason)), offset_(offset), data_(std::move(data)) {}
  std::string Text() const override;
  const std::string& Reason() const { return reason_; }
  size_t Offset() const { return offset_; }
  const std::string& Data() const { return data_; }

 private:
  std::string reason_;
  size_t offset_;
  std::string data_;
};

enum class Kind { kNone, kNull, kBool, kNumber, kString, kBeginObject, kEndObject, kBeginArray, kEndArray, kEnd };

// How a document is decoded into records.
struct ReaderOptions {
  // Member names match a record's keys without regard to ASCII letter case when no key
  // matches exactly (for documents written by hand or by other programs).
  bool case_insensitive_keys = false;
};

class Reader {
 public:
  explicit Reader(std::string_view data, ReaderOptions opts = {}) : data_(data), opts_(opts) {}
  const ReaderOptions& Options() const { return opts_; }
  // Pieces of the document: the count of bytes put into the span, 0 at its end.
  using Source = std::function<Result<size_t>(std::span<char>)>;
  // Reads the document from src piece by piece: only the unread rest of what was read
  // is kept (and a value being skipped), so a long document never lies whole in
  // memory. Views that a read returns are valid until the next read, as always;
  // offsets count from the document's start. A failed piece is the reader's error.
  explicit Reader(Source src, size_t piece = 64 << 10, ReaderOptions opts = {})
      : src_(std::move(src)), piece_(piece ? piece : 1), opts_(opts) {}

  // The kind of the next token without reading it: kEnd after the top-level value,
  // kNone after an error.
  Kind Peek();
  bool IsNull() { return Peek() == Kind::kNull; }
  // True when the next token is this delimiter ('{', '}', '[' or ']').
  bool IsDelim(char c);
  // Reads the delimiter, or fails with "expected C".
  void Delim(char c);
  void Null();
  // A member name (the same as StringView; valid until the next read).
  std::string_view Key() { return StringView(); }
  std::string_view StringView();
  std::string String() { return std::string(StringView()); }
  bool Bool();
  // The literal text of a number token.
  std::string_view Number();
  int64_t Int64() { return Int<int64_t>(); }
  int32_t Int32() { return Int<int32_t>(); }
  uint64_t Uint64() { return Int<uint64_t>(); }
  uint32_t Uint32() { return Int<uint32_t>(); }
  template <typename T>
  T Int() {
    static_assert(std::is_integral_v<T>);
    std::string_view s = Number();
    if (!Ok()) return 0;
    return ParseIntText<T>(s, num_start_);
  }
  double Double();
  // An integer written as a JSON string (the "as string" member option).
  template <typename T>
  T IntFromString() {
    size_t at = Peek() == Kind::kString ? tok_start_ : 0;
    std::string s(StringView());
    if (!Ok()) return 0;
    return ParseIntText<T>(s, at);
  }
  // A JSON string holding an RFC 3339 time.
  json::Time Time();
  // A JSON string holding standard Base64.
  std::string Base64();

  // Reads one whole value without looking into it; like every read, it fails on a
  // value nested deeper than the reader's bound (1000 levels).
  void Skip() { SkipValue(true); }
  // Reads one whole value and returns its text as it stands in the document.
  std::string_view Raw();
  // After the top-level value: only white space may follow.
  void Consumed();

  bool Ok() const { return !err_; }
  const Error& Err() const { return err_; }
  // Records an error (the first one wins).
  void AddError(Error e);
  // Records a ParseError with this reason at the current token.
  void Fail(std::string reason);
  // Byte offset of the next unread token (or of the end).
  size_t Offset();
  std::string_view Data() const { return data_; }
  // Whether a view that a read returned stays valid after later reads: so for views of
  // a document held in memory, never for one read from a source (its window moves).
  bool Lasts(std::string_view v) const {
    return !src_ && v.data() >= data_.data() && v.data() + v.size() <= data_.data() + data_.size();
  }
  // Whether nothing has been read yet (the top-level value is next).
  bool AtStart() const { return !started_; }

  // Go's strconv texts for a number token that does not fit T.
  template <typename T>
  T ParseIntText(std::string_view s, size_t at);

 private:
  friend Error Validate(std::string_view data);
  void SkipValue(bool skip_text);
  enum State : uint8_t { kFirst, kAfterKey, kValue, kNext, kKey };
  struct Frame {
    bool object;
    State state;
  };
  bool Fetch();
  void Consume();
  bool LexValue(bool allow_close);
  bool LexString();
  bool LexNumber();
  bool LexLiteral(std::string_view word, Kind k);
  void SyntaxError(size_t at);
  void EndOfData();
  void Invalid(std::string_view expected);
  void SkipWS();
  std::string Excerpt(size_t from, size_t to) const;
  bool ParseIntError(std::string_view fn, std::string_view s, bool range, size_t at);

  // With a source: makes sure the next token lies whole in the window, as far as the
  // document goes.
  void EnsureToken();
  // Appends the next piece of the source (dropping what was read); false at its end.
  bool More();

  Source src_;
  size_t piece_ = 0;
  std::string own_;     // the window over the source's document
  size_t base_ = 0;     // document offset of the window's first byte
  bool srcEnd_ = false;
  size_t pin_ = std::string_view::npos;  // a skipped value's start, kept in the window
  // Where the scan of a token not yet whole in the window stopped, as document offsets
  // of the token's start and of the next byte to look at: a long token is scanned once,
  // not again from its start after every piece.
  size_t scanTok_ = std::string_view::npos, scanAt_ = 0;
  std::string_view data_;
  ReaderOptions opts_;
  size_t pos_ = 0;
  bool has_tok_ = false;
  Kind kind_ = Kind::kNone;
  size_t tok_start_ = 0, tok_end_ = 0;
  bool tok_escaped_ = false;
  size_t num_start_ = 0;
  std::vector<Frame> stack_;
  bool started_ = false;
  bool top_done_ = false;
  bool skipping_ = false;
  std::string buf_;
  Error err_;
};

template <typename T>
T Reader::ParseIntText(std::string_view s, size_t at) {
  constexpr bool kSigned = std::is_signed_v<T>;
  std::string_view fn = kSigned ? "strconv.ParseInt" : "strconv.ParseUint";
  size_t i = 0;
  bool neg = false;
  if (kSigned && !s.empty() && (s[0] == '-' || s[0] == '+')) {
    neg = s[0] == '-';
    i = 1;
  }
  if (i >= s.size()) {
    ParseIntError(fn, s, false, at);
    return 0;
  }
  using U = std::make_unsigned_t<T>;
  const U limit = kSigned ? (neg ? U(std::numeric_limits<T>::max()) + 1 : U(std::numeric_limits<T>::max()))
                          : std::numeric_limits<U>::max();
  U v = 0;
  for (; i < s.size(); i++) {
    char c = s[i];
    if (c < '0' || c > '9') {
      ParseIntError(fn, s, false, at);
      return 0;
    }
    U d = static_cast<U>(c - '0');
    if (v > (limit - d) / 10) {
      ParseIntError(fn, s, true, at);
      return 0;
    }
    v = static_cast<U>(v * 10 + d);
  }
  if constexpr (kSigned) {
    if (neg) return static_cast<T>(U(0) - v);
  }
  return static_cast<T>(v);
}

// Checks that data is exactly one well-formed JSON value with optional white space
// around it; the error is the reader's.
Error Validate(std::string_view data);

}  // namespace lib::json
