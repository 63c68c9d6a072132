/*
 * Turns an argument list into one base64 line and back, with a JSON array as the layer between;
 * decoding undoes the two layers in reverse order and returns at the first step or element that
 * fails, never with a partial list.
 */
#include "quarnc/streamargs/streamargs.h"

#include "lib/encoding/base64/base64.h"
#include "lib/json/exacttext.h"
#include "lib/json/json.h"

namespace quarnc::streamargs {

namespace base64 = lib::encoding::base64;
using lib::json::Value;

std::string EncodeLine(const std::vector<std::string>& args) {
  Value list = Value::MakeArray();
  for (const std::string& a : args) list.Append(lib::json::ExactTextValue(a));
  return base64::EncodeToString(list.Encode());
}

lib::Result<std::vector<std::string>> DecodeLine(std::string_view line) {
  auto raw = base64::DecodeString(line);
  if (!raw) return lib::Fail(raw.error());
  auto doc = Value::Parse(*raw);
  if (!doc) return lib::Fail(doc.error());
  std::vector<std::string> args;
  if (doc->IsNull()) return args;
  if (!doc->IsArray()) return lib::Fail(lib::errors::New("the argument line is not a list"));
  for (const Value& v : doc->AsArray()) {
    // Counted from 1 and taken before the push_back below, so both messages name the same element:
    // with two arguments stored, a failure names argument 3.
    const size_t n = args.size() + 1;
    auto text = lib::json::ExactTextOf(v);
    if (!text) {
      if (lib::errors::Is(text.error(), lib::json::ErrNeitherTextNorBytes()))
        return lib::Fail(lib::errors::Errorf("argument %d is neither a text nor bytes", n));
      return lib::Fail(lib::errors::Errorf("argument %d: %s", n, text.error().Text()));
    }
    args.push_back(std::move(*text));
    if (args.back().find('\0') != std::string::npos)
      return lib::Fail(lib::errors::Errorf("argument %d holds a NUL", n));
  }
  return args;
}

}  // namespace quarnc::streamargs
