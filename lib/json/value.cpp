/*
 * Builds, reads, writes and compares JSON values of any shape. type_ tells which of the value's
 * fields counts, with numbers and strings sharing s_. Read builds a tree from a Reader by
 * recursion and Write walks it back into a Writer; Parse and Encode wrap them for whole documents.
 * Numbers stay as text until one of the As methods reads them.
 */
#include "lib/json/value.h"

#include <charconv>

#include "lib/json/reader.h"
#include "lib/json/writer.h"

namespace lib::json {

Value Value::Bool(bool b) {
  Value v;
  v.type_ = Type::kBool;
  v.b_ = b;
  return v;
}
// The Writer makes the text, so a number built here encodes just as one written directly.
Value Value::Int(int64_t i) {
  Writer w;
  w.Int(i);
  return NumberText(w.Take());
}
Value Value::Uint(uint64_t u) {
  Writer w;
  w.Uint(u);
  return NumberText(w.Take());
}
Value Value::Double(double d) {
  Writer w;
  w.Double(d);
  return NumberText(w.Take());
}
Value Value::NumberText(std::string text) {
  Value v;
  v.type_ = Type::kNumber;
  v.s_ = std::move(text);
  return v;
}
Value Value::String(std::string s) {
  Value v;
  v.type_ = Type::kString;
  v.s_ = std::move(s);
  return v;
}
Value Value::MakeArray(Array a) {
  Value v;
  v.type_ = Type::kArray;
  v.arr_ = std::move(a);
  return v;
}
Value Value::MakeObject(Object o) {
  Value v;
  v.type_ = Type::kObject;
  v.obj_ = std::move(o);
  return v;
}

// Takes one value and leaves the reader behind it, calling itself for elements and members. After
// a failure the loops stop and the partly filled container is dropped for null, so callers must
// check the reader to tell this from a real null.
Value Value::Read(Reader& r) {
  switch (r.Peek()) {
    case Kind::kNull:
      r.Null();
      return {};
    case Kind::kBool:
      return Bool(r.Bool());
    case Kind::kNumber:
      return NumberText(std::string(r.Number()));
    case Kind::kString:
      return String(r.String());
    case Kind::kBeginArray: {
      r.Delim('[');
      Value v = MakeArray();
      while (r.Ok() && !r.IsDelim(']')) v.arr_.push_back(Read(r));
      r.Delim(']');
      return r.Ok() ? v : Value();
    }
    case Kind::kBeginObject: {
      r.Delim('{');
      Value v = MakeObject();
      while (r.Ok() && !r.IsDelim('}')) {
        std::string key(r.Key());
        Value e = Read(r);
        // Repeated keys are all kept in document order; Find and Set settle on the last one.
        v.obj_.emplace_back(std::move(key), std::move(e));
      }
      r.Delim('}');
      return r.Ok() ? v : Value();
    }
    default:
      r.Fail("syntax error");
      return {};
  }
}

Result<Value> Value::Parse(std::string_view data) {
  Reader r(data);
  Value v = Read(r);
  // Must follow Read: it checks what remains after the one value. The reader's state is tested
  // only after both steps.
  r.Consumed();
  if (!r.Ok()) return Fail(r.Err());
  return v;
}

void Value::Write(Writer& w) const {
  switch (type_) {
    case Type::kNull: w.Null(); return;
    case Type::kBool: w.Bool(b_); return;
    // The literal goes out unchanged, so 1.0 stays 1.0 and large integers lose no digits.
    case Type::kNumber: w.Raw(s_); return;
    case Type::kString: w.String(s_); return;
    case Type::kArray:
      w.BeginArray();
      for (const auto& e : arr_) e.Write(w);
      w.EndArray();
      return;
    case Type::kObject:
      w.BeginObject();
      for (const auto& [k, e] : obj_) {
        w.Key(k);
        e.Write(w);
      }
      w.EndObject();
      return;
  }
}

std::string Value::Encode() const {
  Writer w;
  Write(w);
  return w.Take();
}

// Runs a fresh Reader over the stored literal, so the range and form checks are the reader's own
// and its error is passed on. The value itself does not change.
template <typename T, typename F>
Result<T> Value::NumberAs(F read) const {
  if (type_ != Type::kNumber) return Fail(errors::New("not a number"));
  Reader r(s_);
  T v = read(r);
  if (!r.Ok()) return Fail(r.Err());
  return v;
}
Result<int64_t> Value::AsInt64() const { return NumberAs<int64_t>([](Reader& r) { return r.Int64(); }); }
Result<uint64_t> Value::AsUint64() const { return NumberAs<uint64_t>([](Reader& r) { return r.Uint64(); }); }
Result<double> Value::AsDouble() const { return NumberAs<double>([](Reader& r) { return r.Double(); }); }

const Value* Value::Find(std::string_view key) const {
  if (type_ != Type::kObject) return nullptr;
  // Searches from the back: in {"a":1,"a":2} the key a finds 2. The pointer leads into obj_ and
  // does not outlive a Set that appends.
  for (auto it = obj_.rbegin(); it != obj_.rend(); ++it)
    if (it->first == key) return &it->second;
  return nullptr;
}

void Value::Set(std::string key, Value v) {
  // Any other type, null included, is replaced by an empty object and its old content is lost.
  if (type_ != Type::kObject) {
    *this = MakeObject();
  }
  // Same direction as Find, so a Find after Set sees the new value. Earlier duplicates stay as
  // they are.
  for (auto it = obj_.rbegin(); it != obj_.rend(); ++it) {
    if (it->first == key) {
      it->second = std::move(v);
      return;
    }
  }
  obj_.emplace_back(std::move(key), std::move(v));
}

// Numbers compare by their text, so 1 and 1.0 differ. Objects compare member by member in order,
// so the same members in another order are not equal.
bool Value::operator==(const Value& o) const {
  if (type_ != o.type_) return false;
  switch (type_) {
    case Type::kNull: return true;
    case Type::kBool: return b_ == o.b_;
    case Type::kNumber:
    case Type::kString: return s_ == o.s_;
    case Type::kArray: return arr_ == o.arr_;
    case Type::kObject: return obj_ == o.obj_;
  }
  return false;
}

}  // namespace lib::json
