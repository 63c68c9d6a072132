/*
 * Turns byte strings into JSON values and back without losing a byte. ExactTextValue picks the
 * form by testing for valid UTF-8, and ExactTextOf accepts both forms. The two codecs put these
 * functions between a record's fields and the JSON writer and reader, passing a conversion failure
 * on as an error of the reader.
 */
#include "lib/json/exacttext.h"

#include "lib/encoding/base64/base64.h"
#include "lib/json/utf8.h"

namespace lib::json {

namespace {
constexpr std::string_view kBytesKey = "base64";
}  // namespace

Value ExactTextValue(std::string_view text) {
  if (ValidUTF8(text)) return Value::String(std::string(text));
  Value bytes = Value::MakeObject();
  bytes.Set(std::string(kBytesKey), Value::String(encoding::base64::EncodeToString(text)));
  return bytes;
}

const Error& ErrNeitherTextNorBytes() {
  static const Error err = errors::New("neither a text nor bytes");
  return err;
}

Result<std::string> ExactTextOf(const Value& v) {
  if (v.IsString()) return v.Text();
  // The object must have this one member and no other, so an object with further members is
  // refused rather than read in part.
  if (v.IsObject() && v.AsObject().size() == 1 && v.AsObject()[0].first == kBytesKey &&
      v.AsObject()[0].second.IsString()) {
    return encoding::base64::DecodeString(v.AsObject()[0].second.Text());
  }
  return Fail(ErrNeitherTextNorBytes());
}

void ExactTextCodec::Write(Writer& w, const std::string& v) { ExactTextValue(v).Write(w); }

void ExactTextCodec::Read(Reader& r, std::string& v) {
  const Value x = Value::Read(r);
  // A null or a failed read leaves v as it was.
  if (!r.Ok() || x.IsNull()) return;
  auto text = ExactTextOf(x);
  if (!text) return r.Fail(text.error().Text());
  v = std::move(*text);
}

void ExactTextListCodec::Write(Writer& w, const List& v) {
  if (!v) return w.Null();
  w.BeginArray();
  for (const std::string& t : *v) ExactTextCodec::Write(w, t);
  w.EndArray();
}

void ExactTextListCodec::Read(Reader& r, List& v) {
  const Value x = Value::Read(r);
  if (!r.Ok() || x.IsNull()) return;
  if (!x.IsArray()) return r.Fail("a list of texts expected");
  // Collected aside, so that a bad element late in the list leaves v unchanged. A null element is
  // an error here, unlike a null in place of the list.
  std::vector<std::string> out;
  for (const Value& e : x.AsArray()) {
    auto text = ExactTextOf(e);
    if (!text) return r.Fail(text.error().Text());
    out.push_back(std::move(*text));
  }
  v = std::move(out);
}

}  // namespace lib::json
