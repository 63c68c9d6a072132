#include "quarnc/streamargs/streamargs.h"

#include "lib/encoding/base64/base64.h"
#include "lib/json/json.h"

namespace quarnc::streamargs {

namespace base64 = lib::encoding::base64;
using lib::json::Value;

namespace {
constexpr std::string_view kBytesKey = "base64";
}  // namespace

std::string EncodeLine(const std::vector<std::string>& args) {
  Value list = Value::MakeArray();
  for (const std::string& a : args) {
    if (lib::json::ValidUTF8(a)) {
      list.Append(Value::String(a));
    } else {
      Value bytes = Value::MakeObject();
      bytes.Set(std::string(kBytesKey), Value::String(base64::EncodeToString(a)));
      list.Append(std::move(bytes));
    }
  }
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
    const size_t n = args.size() + 1;
    if (v.IsString()) {
      args.push_back(v.Text());
    } else if (v.IsObject() && v.AsObject().size() == 1 && v.AsObject()[0].first == kBytesKey &&
               v.AsObject()[0].second.IsString()) {
      auto bytes = base64::DecodeString(v.AsObject()[0].second.Text());
      if (!bytes) return lib::Fail(lib::errors::Errorf("argument %d: %s", n, bytes.error().Text()));
      args.push_back(std::move(*bytes));
    } else {
      return lib::Fail(lib::errors::Errorf("argument %d is neither a text nor bytes", n));
    }
    if (args.back().find('\0') != std::string::npos)
      return lib::Fail(lib::errors::Errorf("argument %d holds a NUL", n));
  }
  return args;
}

}  // namespace quarnc::streamargs
