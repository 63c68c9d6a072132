// A text that keeps its bytes through JSON. A JSON string can carry only UTF-8, and the
// writer puts U+FFFD in place of any other byte, so that a file name that is not UTF-8
// would come out as the name of another file. A well-formed UTF-8 text is written as
// the JSON string it always was; any other as an object {"base64":"…"} of its bytes.
// Whoever reads such a member reads both forms back exactly.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/json/reader.h"
#include "lib/json/value.h"
#include "lib/json/writer.h"

namespace lib::json {

Value ExactTextValue(std::string_view text);
// "neither a text nor bytes": a value of neither form.
const Error& ErrNeitherTextNorBytes();
// The text of either form; bytes that are no base64 are the decoder's error.
Result<std::string> ExactTextOf(const Value& v);

// For MemberWith: one text (null keeps the field, as for a plain text) and a list of
// texts (null keeps the list absent).
struct ExactTextCodec {
  static void Write(Writer& w, const std::string& v);
  static void Read(Reader& r, std::string& v);
  static bool IsEmpty(const std::string& v) { return v.empty(); }
};
struct ExactTextListCodec {
  using List = std::optional<std::vector<std::string>>;
  static void Write(Writer& w, const List& v);
  static void Read(Reader& r, List& v);
};

}  // namespace lib::json
