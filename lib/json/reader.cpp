/*
 * Reads JSON token by token from a string or from a source that delivers it in pieces. The typed
 * readers call Fetch, which finds the next token and checks it against the state of the innermost
 * open container, and then Consume, which moves past it and updates that state. The first error is
 * kept and stops all further fetching. Positions are indexes into the current window, and base_
 * turns them into offsets in the whole document. Validate tries a faster pass without tokens
 * first.
 */
#include "lib/json/reader.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "lib/encoding/base64/base64.h"
#include "lib/fmt/sprintf.h"
#include "lib/json/utf8.h"
#include "lib/json/writer.h"

namespace lib::json {

namespace {
// The deepest nesting of arrays and objects that a document may have; deeper fails with
// "nested deeper than 1000 levels". Documents come from outside (servers, storage
// endpoints, other local accounts), and those who read them into values or records go
// one call deeper per level: the bound lies far above any document the system
// exchanges and far below what a thread's stack holds.
constexpr size_t kMaxDepth = 1000;
}  // namespace

namespace {
// Longer excerpts are cut to their first 10 bytes plus "...", which again makes 13.
constexpr size_t kMaxExcerpt = 13;
}

std::string ParseError::Text() const {
  return "parse error: " + reason_ + " near offset " + std::to_string(offset_) + " of '" + data_ + "'";
}

// The first error stays and later ones are dropped. The current token is given up as well, so
// nothing can be read from it after a failure.
void Reader::AddError(Error e) {
  if (!err_ && e) err_ = std::move(e);
  has_tok_ = false;
  kind_ = Kind::kNone;
}

// The bounds are clamped to the window, so callers may pass an end beyond the data. The result is
// a copy and stays valid when the window moves.
std::string Reader::Excerpt(size_t from, size_t to) const {
  if (from > data_.size()) from = data_.size();
  if (to > data_.size()) to = data_.size();
  if (to < from) to = from;
  std::string_view s = data_.substr(from, to - from);
  if (s.size() <= kMaxExcerpt) return std::string(s);
  return std::string(s.substr(0, kMaxExcerpt - 3)) + "...";
}

// Takes an index into the window. The excerpt runs from the start of the token through the
// offending byte.
void Reader::SyntaxError(size_t at) {
  AddError(errors::Make<ParseError>("syntax error", base_ + at, Excerpt(tok_start_, at + 1)));
}

void Reader::EndOfData() {
  AddError(errors::Make<ParseError>(skipping_ ? "EOF reached while skipping array/object or token"
                                              : "Unexpected end of data",
                                    base_ + data_.size(), Excerpt(tok_start_, data_.size())));
}

// Reports the offset of the token's end, whereas Fail reports its start.
void Reader::Invalid(std::string_view expected) {
  if (err_) return;
  AddError(
      errors::Make<ParseError>("expected " + std::string(expected), base_ + tok_end_, Excerpt(tok_start_, tok_end_)));
}

void Reader::Fail(std::string reason) {
  if (err_) return;
  // If fetching fails, its own error is kept and the given reason is dropped.
  Fetch();
  size_t from = has_tok_ ? tok_start_ : pos_;
  size_t to = has_tok_ ? tok_end_ : pos_;
  AddError(errors::Make<ParseError>(std::move(reason), base_ + from, Excerpt(from, to)));
}

bool Reader::ParseIntError(std::string_view fn, std::string_view s, bool range, size_t at) {
  AddError(errors::Make<ParseError>(
      std::string(fn) + ": parsing " + fmt::Quote(s) + (range ? ": value out of range" : ": invalid syntax"),
      base_ + at, Excerpt(at, at + s.size())));
  // Returns false so that a caller can report and return in one statement.
  return false;
}

void Reader::SkipWS() {
  while (pos_ < data_.size()) {
    char c = data_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    pos_++;
  }
}

size_t Reader::Offset() {
  // Fetching first moves past white space and separators, so the offset is that of the token
  // itself.
  if (Fetch() && has_tok_) return base_ + tok_start_;
  return base_ + pos_;
}

// Appends one piece from the source to the window and returns true only if bytes arrived. Views
// into the window do not survive this call, because the buffer may move or lose its front.
bool Reader::More() {
  if (!src_ || srcEnd_ || err_) return false;
  // What was read is dropped once it is half of the window, so that each byte moves a
  // bounded number of times.
  size_t keep = std::min(pos_, pin_);
  if (keep > 0 && keep >= own_.size() / 2) {
    own_.erase(0, keep);
    // What the window loses is added to base_, so base_ plus an index still names the same byte.
    // With 600 of 1000 bytes dropped, pos_ goes from 600 to 0 and base_ grows by 600.
    base_ += keep;
    pos_ -= keep;
    if (pin_ != std::string_view::npos) pin_ -= keep;
    // A token start inside the dropped part is set to 0 rather than allowed to wrap below zero.
    tok_start_ = tok_start_ >= keep ? tok_start_ - keep : 0;
    tok_end_ = tok_end_ >= keep ? tok_end_ - keep : 0;
    num_start_ = num_start_ >= keep ? num_start_ - keep : 0;
  }
  size_t old = own_.size();
  own_.resize(old + piece_);
  auto n = src_(std::span<char>(own_.data() + old, piece_));
  // Cuts the buffer back to what was delivered, or to its old length if the source failed.
  own_.resize(old + (n ? *n : 0));
  data_ = own_;
  if (!n) {
    srcEnd_ = true;
    AddError(n.error());
    return false;
  }
  // A count of zero is how the source signals its end.
  if (*n == 0) srcEnd_ = true;
  return *n > 0;
}

// Extends the window until the next token lies in it completely, so that the lexing functions need
// not handle a token split between two pieces. It only looks ahead: pos_ is not advanced, and the
// grammar is left to Fetch. Without a source the window is already the whole document.
void Reader::EnsureToken() {
  if (!src_) return;
  for (;;) {
    // The extent of the next token, with the separator and white space before it.
    size_t i = pos_, n = data_.size();
    auto ws = [&] {
      while (i < n && (data_[i] == ' ' || data_[i] == '\t' || data_[i] == '\n' || data_[i] == '\r')) i++;
    };
    ws();
    if (i < n && (data_[i] == ',' || data_[i] == ':')) {
      i++;
      ws();
    }
    bool whole = false;
    if (i < n) {
      char c = data_[i];
      // Continues where the last scan of this token stopped, so a long string arriving in many
      // pieces is not scanned from its start each time. Both marks are document offsets, because
      // More may shift the window in between.
      const bool resumed = scanTok_ == base_ + i;
      size_t j = resumed ? scanAt_ - base_ : i + (c == '"');
      if (c == '"') {
        for (; j < n; j++) {
          if (data_[j] == '\\') {
            // Steps over the escaped byte. If the backslash is the last byte of the window, j ends
            // one past it, and the resumed scan starts behind the escaped byte.
            j++;
          } else if (data_[j] == '"') {
            whole = true;
            break;
          }
        }
      } else if (c == '{' || c == '}' || c == '[' || c == ']') {
        whole = true;
      } else {
        while (j < n && data_[j] != ' ' && data_[j] != '\t' && data_[j] != '\n' && data_[j] != '\r' &&
               data_[j] != ',' && data_[j] != ']' && data_[j] != '}' && data_[j] != ':' && data_[j] != '"') {
          j++;
        }
        // A number or word is complete only when the byte after it is visible: "12" at the end of
        // a piece may go on as "123".
        whole = j < n;
      }
      if (!whole) scanTok_ = base_ + i, scanAt_ = base_ + j;
    }
    // When the source has ended, the cut token is left for the lexer, which accepts it or reports
    // the end of the data.
    if (whole || !More()) return;
  }
}

// The error points at the first byte that differs, the x in "trux". What follows the word is not
// checked here; the next Fetch or Consumed does that.
bool Reader::LexLiteral(std::string_view word, Kind k) {
  for (size_t i = 0; i < word.size(); i++) {
    if (pos_ + i >= data_.size()) {
      EndOfData();
      return false;
    }
    if (data_[pos_ + i] != word[i]) {
      SyntaxError(pos_ + i);
      return false;
    }
  }
  kind_ = k;
  tok_end_ = pos_ + word.size();
  return true;
}

// Finds the extent of a number and checks its form, without converting it.
bool Reader::LexNumber() {
  size_t i = pos_;
  auto digit = [&](size_t j) { return j < data_.size() && data_[j] >= '0' && data_[j] <= '9'; };
  if (i < data_.size() && data_[i] == '-') i++;
  if (i >= data_.size()) {
    EndOfData();
    return false;
  }
  if (data_[i] == '0') {
    // Nothing but a fraction, an exponent or a delimiter may follow a leading zero, so "012" fails
    // at the 1.
    i++;
  } else if (digit(i)) {
    while (digit(i)) i++;
  } else {
    SyntaxError(i);
    return false;
  }
  // One or more digits must follow a '.', an 'e' or its sign.
  auto digits = [&]() {
    if (i >= data_.size()) {
      EndOfData();
      return false;
    }
    if (!digit(i)) {
      SyntaxError(i);
      return false;
    }
    while (digit(i)) i++;
    return true;
  };
  if (i < data_.size() && data_[i] == '.') {
    i++;
    if (!digits()) return false;
  }
  if (i < data_.size() && (data_[i] == 'e' || data_[i] == 'E')) {
    i++;
    if (i < data_.size() && (data_[i] == '+' || data_[i] == '-')) i++;
    if (!digits()) return false;
  }
  // A number must end at a delimiter, white space or the end.
  if (i < data_.size()) {
    char c = data_[i];
    if (!(c == ',' || c == '}' || c == ']' || c == ':' || c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
      SyntaxError(i);
      return false;
    }
  }
  kind_ = Kind::kNumber;
  tok_end_ = i;
  return true;
}

// Checks the string and finds its end without decoding it. StringView relies on this check: it
// indexes into escapes without testing bounds or digits again. Bytes from 0x80 up are passed
// through unexamined.
bool Reader::LexString() {
  size_t i = pos_ + 1;
  tok_escaped_ = false;
  auto hex = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  };
  while (true) {
    if (i >= data_.size()) {
      EndOfData();
      return false;
    }
    unsigned char c = static_cast<unsigned char>(data_[i]);
    if (c == '"') break;
    if (c < 0x20) {
      SyntaxError(i);
      return false;
    }
    if (c == '\\') {
      tok_escaped_ = true;
      if (i + 1 >= data_.size()) {
        EndOfData();
        return false;
      }
      char e = data_[i + 1];
      switch (e) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
          i += 2;
          continue;
        case 'u':
          for (size_t k = 2; k < 6; k++) {
            if (i + k >= data_.size()) {
              EndOfData();
              return false;
            }
            if (!hex(data_[i + k])) {
              SyntaxError(i + k);
              return false;
            }
          }
          i += 6;
          continue;
        default:
          SyntaxError(i + 1);
          return false;
      }
    }
    i++;
  }
  kind_ = Kind::kString;
  tok_end_ = i + 1;
  return true;
}

// allow_close is set only for the first position in a container, so "[]" is accepted and "[1,]" is
// not.
bool Reader::LexValue(bool allow_close) {
  tok_start_ = pos_;
  if (pos_ >= data_.size()) {
    EndOfData();
    return false;
  }
  char c = data_[pos_];
  switch (c) {
    case '{': kind_ = Kind::kBeginObject; tok_end_ = pos_ + 1; return true;
    case '[': kind_ = Kind::kBeginArray; tok_end_ = pos_ + 1; return true;
    case '}':
    case ']':
      if (!allow_close) {
        SyntaxError(pos_);
        return false;
      }
      kind_ = c == '}' ? Kind::kEndObject : Kind::kEndArray;
      tok_end_ = pos_ + 1;
      return true;
    case '"': return LexString();
    case 't': return LexLiteral("true", Kind::kBool);
    case 'f': return LexLiteral("false", Kind::kBool);
    case 'n': return LexLiteral("null", Kind::kNull);
    default:
      if (c == '-' || (c >= '0' && c <= '9')) return LexNumber();
      SyntaxError(pos_);
      return false;
  }
}

// Finds the next token, consuming the separators that the grammar puts before it.
bool Reader::Fetch() {
  if (err_) return false;
  if (has_tok_) return true;
  EnsureToken();
  if (err_) return false;
  started_ = true;
  SkipWS();
  tok_start_ = pos_;
  if (stack_.empty()) {
    // After the top value this reports the end whatever follows; Consumed is what checks for
    // trailing data.
    if (top_done_) {
      kind_ = Kind::kEnd;
      tok_end_ = pos_;
      has_tok_ = true;
      return true;
    }
    if (!LexValue(false)) return false;
    has_tok_ = true;
    return true;
  }
  Frame& f = stack_.back();
  char close = f.object ? '}' : ']';
  auto at_end = [&]() {
    if (pos_ >= data_.size()) {
      EndOfData();
      return true;
    }
    return false;
  };
  // After a value, only a comma or the matching closer may follow. For {"a":1} the state goes from
  // kFirst to kAfterKey, kValue and kNext.
  if (f.state == kNext) {
    if (at_end()) return false;
    char c = data_[pos_];
    if (c == ',') {
      pos_++;
      SkipWS();
      // Neither of these states accepts a closer, which rules out a trailing comma.
      f.state = f.object ? kKey : kValue;
      // The token starts behind the separator, so that offsets and excerpts leave the separator
      // out.
      tok_start_ = pos_;
    } else if (c != close) {
      SyntaxError(pos_);
      return false;
    }
  } else if (f.state == kAfterKey) {
    if (at_end()) return false;
    if (data_[pos_] != ':') {
      SyntaxError(pos_);
      return false;
    }
    pos_++;
    SkipWS();
    f.state = kValue;
    tok_start_ = pos_;
  }
  if (at_end()) return false;
  char c = data_[pos_];
  switch (f.state) {
    case kFirst:
      if (f.object && c != '"' && c != '}') {
        SyntaxError(pos_);
        return false;
      }
      if (!LexValue(true)) return false;
      // LexValue accepts either closer here, so a mismatched pair such as "[}" has to be caught
      // separately.
      if ((kind_ == Kind::kEndObject && !f.object) || (kind_ == Kind::kEndArray && f.object)) {
        SyntaxError(pos_);
        return false;
      }
      break;
    case kKey:
      if (c != '"') {
        SyntaxError(pos_);
        return false;
      }
      if (!LexString()) return false;
      break;
    case kValue:
      if (!LexValue(false)) return false;
      break;
    case kNext:  // only the closing delimiter is left here
      kind_ = f.object ? Kind::kEndObject : Kind::kEndArray;
      tok_end_ = pos_ + 1;
      break;
    case kAfterKey:
      break;
  }
  has_tok_ = true;
  return true;
}

// Marks the current token as read and moves the grammar on.
void Reader::Consume() {
  has_tok_ = false;
  pos_ = tok_end_;
  auto value_done = [&]() {
    if (stack_.empty())
      top_done_ = true;
    else
      stack_.back().state = kNext;
  };
  switch (kind_) {
    case Kind::kBeginObject:
    case Kind::kBeginArray:
      // A thousand containers may be open at once; the next opening one fails.
      if (stack_.size() >= kMaxDepth) {
        AddError(errors::Make<ParseError>("nested deeper than " + std::to_string(kMaxDepth) + " levels",
                                          base_ + tok_start_, Excerpt(tok_start_, tok_end_)));
        return;
      }
      // The parent is moved on before the child is pushed, so closing the child only has to pop
      // it.
      if (!stack_.empty()) stack_.back().state = kNext;
      stack_.push_back({kind_ == Kind::kBeginObject, kFirst});
      return;
    case Kind::kEndObject:
    case Kind::kEndArray:
      stack_.pop_back();
      if (stack_.empty()) top_done_ = true;
      return;
    case Kind::kString:
      // A string is a member name only in these two states. Fetch has already set kValue when the
      // string stands behind a colon.
      if (!stack_.empty() && stack_.back().object &&
          (stack_.back().state == kFirst || stack_.back().state == kKey)) {
        stack_.back().state = kAfterKey;
        return;
      }
      value_done();
      return;
    case Kind::kEnd:
    case Kind::kNone:
      return;
    default:
      value_done();
      return;
  }
}

Kind Reader::Peek() {
  if (!Fetch()) return Kind::kNone;
  return kind_;
}

bool Reader::IsDelim(char c) {
  if (!Fetch()) return false;
  switch (c) {
    case '{': return kind_ == Kind::kBeginObject;
    case '}': return kind_ == Kind::kEndObject;
    case '[': return kind_ == Kind::kBeginArray;
    case ']': return kind_ == Kind::kEndArray;
    default: return false;
  }
}

// Consumes the delimiter if it is next, and otherwise fails; IsDelim only looks.
void Reader::Delim(char c) {
  if (!Fetch()) return;
  if (!IsDelim(c)) {
    Invalid(std::string(1, c));
    return;
  }
  Consume();
}

void Reader::Null() {
  if (!Fetch()) return;
  if (kind_ != Kind::kNull) {
    Invalid("null");
    return;
  }
  Consume();
}

// Returns the decoded text without its quotes. The view points into the window or into buf_, so it
// holds only until a later read refills the one or rewrites the other; callers that keep the text
// must copy it.
std::string_view Reader::StringView() {
  if (!Fetch()) return {};
  if (kind_ != Kind::kString) {
    Invalid("string");
    return {};
  }
  std::string_view body = data_.substr(tok_start_ + 1, tok_end_ - tok_start_ - 2);
  // Moves only the position and leaves the window alone, so body stays valid for the decoding
  // below.
  Consume();
  if (!tok_escaped_) return body;
  buf_.clear();
  auto hex4 = [&](size_t i) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; k++) {
      char c = body[i + k];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= uint32_t(c - '0');
      else if (c >= 'a' && c <= 'f') v |= uint32_t(c - 'a' + 10);
      else v |= uint32_t(c - 'A' + 10);
    }
    return v;
  };
  for (size_t i = 0; i < body.size();) {
    char c = body[i];
    if (c != '\\') {
      buf_ += c;
      i++;
      continue;
    }
    char e = body[i + 1];
    switch (e) {
      case 'b': buf_ += '\b'; i += 2; break;
      case 'f': buf_ += '\f'; i += 2; break;
      case 'n': buf_ += '\n'; i += 2; break;
      case 'r': buf_ += '\r'; i += 2; break;
      case 't': buf_ += '\t'; i += 2; break;
      case 'u': {
        char32_t r = hex4(i + 2);
        i += 6;
        if (r >= 0xD800 && r < 0xDC00) {
          // A high surrogate counts only together with a following low one.
          if (i + 6 <= body.size() && body[i] == '\\' && body[i + 1] == 'u') {
            char32_t lo = hex4(i + 2);
            if (lo >= 0xDC00 && lo < 0xE000) {
              r = 0x10000 + ((r - 0xD800) << 10) + (lo - 0xDC00);
              i += 6;
            } else {
              // Only the high surrogate is replaced. The escape after it is not skipped and is
              // decoded by itself in the next round.
              r = kRuneError;
            }
          } else {
            r = kRuneError;
          }
        } else if (r >= 0xDC00 && r < 0xE000) {
          r = kRuneError;
        }
        AppendRune(buf_, r);
        break;
      }
      default: buf_ += e; i += 2; break;  // " \ /
    }
  }
  return buf_;
}

bool Reader::Bool() {
  if (!Fetch()) return false;
  if (kind_ != Kind::kBool) {
    Invalid("bool");
    return false;
  }
  bool v = data_[tok_start_] == 't';
  Consume();
  return v;
}

// Returns the digits as they stand in the document, so the caller chooses the conversion and no
// precision is lost here.
std::string_view Reader::Number() {
  if (!Fetch()) return {};
  if (kind_ != Kind::kNumber) {
    Invalid("number");
    return {};
  }
  num_start_ = tok_start_;
  std::string_view s = data_.substr(tok_start_, tok_end_ - tok_start_);
  Consume();
  return s;
}

double Reader::Double() {
  // Taken before the token is consumed, so that an error can still point at it. It also fetches
  // the token, so Number does not move the window, and at - base_ remains a correct index.
  size_t at = Offset();
  std::string_view s = Number();
  if (!Ok()) return 0;
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The grammar sets no bound on the exponent, so a well-formed number such as 1e999 can still
  // fail here.
  if (r.ec == std::errc::result_out_of_range) {
    AddError(errors::Make<ParseError>("strconv.ParseFloat: parsing " + fmt::Quote(s) + ": value out of range", at,
                                      Excerpt(at - base_, at - base_ + s.size())));
    return 0;
  }
  return v;
}

json::Time Reader::Time() {
  size_t at = Offset();
  std::string s(StringView());
  if (!Ok()) return {};
  auto t = json::Time::ParseRFC3339(s);
  if (!t) {
    // The 2 added to the length covers the quotes around the text.
    AddError(errors::Make<ParseError>(t.error().Text(), at, Excerpt(at - base_, at - base_ + s.size() + 2)));
    return {};
  }
  return *t;
}

std::string Reader::Base64() {
  size_t at = Offset();
  std::string_view s = StringView();
  if (!Ok()) return {};
  auto b = encoding::base64::DecodeString(s);
  if (!b) {
    AddError(errors::Make<ParseError>(b.error().Text(), at, Excerpt(at - base_, at - base_ + s.size() + 2)));
    return {};
  }
  return std::move(*b);
}

// Skips one scalar, or a container with all it holds, while checking the syntax. At a member name
// it skips just the name. skip_text chooses the wording of the error if the data end inside the
// container.
void Reader::SkipValue(bool skip_text) {
  if (!Fetch()) return;
  if (kind_ == Kind::kEnd || kind_ == Kind::kEndObject || kind_ == Kind::kEndArray) {
    SyntaxError(tok_start_);
    return;
  }
  // Measured before the opening token is consumed. From depth 1, skipping [[1],2] goes up to 3 and
  // stops when the depth is 1 again.
  size_t depth = stack_.size();
  bool container = kind_ == Kind::kBeginObject || kind_ == Kind::kBeginArray;
  Consume();
  if (!container) return;
  skipping_ = skip_text;
  while (Ok() && stack_.size() > depth) {
    if (!Fetch()) break;
    Consume();
  }
  skipping_ = false;
}

// Returns the bytes of the next value exactly as they stand, without the white space around them.
// The view points into the window and holds until more is read from the source.
std::string_view Reader::Raw() {
  if (!Fetch()) return {};
  // Keeps More from dropping the start of the value while the rest is read. More shifts the pin
  // along with the window, so the start is taken from pin_ afterwards and not from tok_start_.
  pin_ = tok_start_;
  Skip();
  size_t start = pin_;
  pin_ = std::string_view::npos;
  if (!Ok()) return {};
  return data_.substr(start, pos_ - start);
}

// Ends the reading of a document: the top value must be complete, and only white space may follow
// it, up to the end of the source.
void Reader::Consumed() {
  if (err_) return;
  if (!top_done_) {
    // The value was not read to its end: read the rest so that its syntax is judged.
    while (Ok() && !top_done_) {
      if (!Fetch()) return;
      Consume();
    }
    if (!Ok()) return;
  }
  // An end token that was already peeked would hide trailing data, so it is dropped and the bytes
  // are looked at directly.
  has_tok_ = false;
  SkipWS();
  while (pos_ >= data_.size() && More()) SkipWS();
  if (err_) return;
  if (pos_ < data_.size()) {
    unsigned char c = static_cast<unsigned char>(data_[pos_]);
    std::string ch;
    // The message puts the character in single quotes, so a single quote is escaped and a double
    // quote is not.
    if (c == '\'') ch = "\\'";
    else if (c == '"') ch = "\"";
    else if (c >= 0x20 && c < 0x7F) ch = std::string(1, static_cast<char>(c));
    else {
      std::string q = fmt::Quote(std::string(1, static_cast<char>(c)));
      // Strips the double quotes that Quote puts around its result.
      ch = q.substr(1, q.size() - 2);
    }
    AddError(errors::Make<ParseError>("invalid character '" + ch + "' after top-level value", base_ + pos_,
                                      Excerpt(pos_, pos_ + 1)));
  }
}

namespace {

// One pass over the bytes with the reader's grammar and nothing else: no tokens, no
// errors. It may refuse what the reader accepts (the reader then judges and words the
// error), never the other way round.
bool QuickValid(std::string_view d) {
  const char* p = d.data();
  const char* end = p + d.size();
  // An explicit stack takes the place of recursion, so nesting costs no call depth.
  std::vector<char> open;  // '{' or '['
  auto ws = [&] {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
  };
  auto digit = [&] { return p < end && *p >= '0' && *p <= '9'; };
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
  // On success p stands behind the closing quote.
  auto string = [&] {  // at the opening quote
    for (++p; p < end; ++p) {
      unsigned char c = static_cast<unsigned char>(*p);
      if (c == '"') {
        ++p;
        return true;
      }
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (++p >= end) return false;
      switch (*p) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
        case 'u':
          // At least five bytes must remain, the u and its four digits. The step of 4 stops on the
          // last digit, and the loop's own increment leaves it.
          if (end - p < 5 || !hex(p[1]) || !hex(p[2]) || !hex(p[3]) || !hex(p[4])) return false;
          p += 4;
          break;
        default: return false;
      }
    }
    return false;
  };
  auto number = [&] {
    if (*p == '-') ++p;
    if (p < end && *p == '0') ++p;
    else if (digit()) while (digit()) ++p;
    else return false;
    if (p < end && *p == '.') {
      ++p;
      if (!digit()) return false;
      while (digit()) ++p;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
      ++p;
      if (p < end && (*p == '+' || *p == '-')) ++p;
      if (!digit()) return false;
      while (digit()) ++p;
    }
    // A colon is not accepted here, though LexNumber lets it end a number. The verdict is the
    // same, since Fetch refuses a colon after a value.
    return p == end || *p == ',' || *p == '}' || *p == ']' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r';
  };
  auto literal = [&](std::string_view w) {
    if (static_cast<size_t>(end - p) < w.size() || std::string_view(p, w.size()) != w) return false;
    p += w.size();
    return true;
  };
  // A value, then (inside containers) separators and closers, until the top value ends.
  for (;;) {
    ws();
    if (p >= end) return false;
    bool ok;
    switch (*p) {
      case '{':
      case '[': {
        if (open.size() >= kMaxDepth) return false;
        char o = *p++;
        ws();
        // An empty container counts as a finished value and is never pushed. Here alone may a
        // closer follow an opener, so after a comma it fails as a value.
        if (p < end && *p == (o == '{' ? '}' : ']')) {
          ++p;
          ok = true;
          break;
        }
        open.push_back(o);
        // The name and colon of the first member are read here, and those of later members after
        // their comma, so the outer loop always starts at a value.
        if (o == '{') {
          if (p >= end || *p != '"' || !string()) return false;
          ws();
          if (p >= end || *p++ != ':') return false;
        }
        continue;  // the first value of the container
      }
      case '"': ok = string(); break;
      case 't': ok = literal("true"); break;
      case 'f': ok = literal("false"); break;
      case 'n': ok = literal("null"); break;
      default: ok = (*p == '-' || (*p >= '0' && *p <= '9')) && number();
    }
    if (!ok) return false;
    // After a value: close containers or move to the next member or element.
    for (;;) {
      ws();
      // With no container open the top value is done, and anything but white space behind it makes
      // the document invalid.
      if (open.empty()) return p == end;
      if (p >= end) return false;
      char o = open.back();
      if (*p == (o == '{' ? '}' : ']')) {
        ++p;
        open.pop_back();
        // The closed container is itself a finished value of its parent, so the same check runs
        // again one level up.
        continue;
      }
      if (*p++ != ',') return false;
      ws();
      if (o == '{') {
        if (p >= end || *p != '"' || !string()) return false;
        ws();
        if (p >= end || *p++ != ':') return false;
      }
      break;
    }
  }
}

}  // namespace

// Returns an empty error for a valid document. The slower Reader runs only when the quick pass
// refuses, and its verdict decides; it also supplies the offset and excerpt of the error. An empty
// input takes this path and is reported as an unexpected end of data.
Error Validate(std::string_view data) {
  if (QuickValid(data)) return nullptr;
  Reader r(data);
  r.SkipValue(false);
  // SkipValue stops behind the first value, so trailing data would go unnoticed without this call.
  r.Consumed();
  return r.Err();
}

}  // namespace lib::json
