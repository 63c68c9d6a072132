// A JSON value of any shape, for documents without a fixed record (requests, replies
// passed on as they came, tests). Numbers keep their literal text, so 64-bit integers
// pass through exactly; object members keep their document order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/errors/errors.h"

namespace lib::json {

class Reader;
class Writer;

class Value {
 public:
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };
  using Array = std::vector<Value>;
  using Object = std::vector<std::pair<std::string, Value>>;

  Value() = default;  // null
  static Value Bool(bool b);
  static Value Int(int64_t v);
  static Value Uint(uint64_t v);
  static Value Double(double v);
  // A number from its literal JSON text (not checked).
  static Value NumberText(std::string text);
  static Value String(std::string s);
  static Value MakeArray(Array a = {});
  static Value MakeObject(Object o = {});

  // One whole document (white space around it allowed).
  static Result<Value> Parse(std::string_view data);
  // One value from a shared reader (null when the reader has failed).
  static Value Read(Reader& r);
  void Write(Writer& w) const;
  std::string Encode() const;

  Type type() const { return type_; }
  bool IsNull() const { return type_ == Type::kNull; }
  bool IsBool() const { return type_ == Type::kBool; }
  bool IsNumber() const { return type_ == Type::kNumber; }
  bool IsString() const { return type_ == Type::kString; }
  bool IsArray() const { return type_ == Type::kArray; }
  bool IsObject() const { return type_ == Type::kObject; }

  bool AsBool() const { return b_; }
  // The string of a string value, the literal text of a number.
  const std::string& Text() const { return s_; }
  Result<int64_t> AsInt64() const;
  Result<uint64_t> AsUint64() const;
  Result<double> AsDouble() const;
  const Array& AsArray() const { return arr_; }
  Array& AsArray() { return arr_; }
  const Object& AsObject() const { return obj_; }
  Object& AsObject() { return obj_; }

  // The last member with this key (a later member wins, as records decode); null when
  // there is none or this is not an object.
  const Value* Find(std::string_view key) const;
  // Sets a member (replacing the last one with that key, or appending).
  void Set(std::string key, Value v);
  void Append(Value v) { arr_.push_back(std::move(v)); }

  bool operator==(const Value& o) const;

 private:
  template <typename T, typename F>
  Result<T> NumberAs(F read) const;
  Type type_ = Type::kNull;
  bool b_ = false;
  std::string s_;
  Array arr_;
  Object obj_;
};

}  // namespace lib::json
