// The system's printf-style formatter. The format is taken at run time, because
// translated formats come from the message catalogue. Verbs: %v (default form), %s,
// %q (double-quoted with backslash escapes), %d, %x, %X, %o, %b, %c, %f, %e, %g, %t,
// %%; flags '-', '+', ' ', '0', '#'; width and precision. A verb that does not fit its
// argument prints "%!verb(type=value)"; a missing argument "%!verb(MISSING)"; extra
// arguments "%!(EXTRA type=value, ...)".
#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lib::errors {
class Error;
}

namespace lib::fmt {

std::string FormatDuration(std::chrono::nanoseconds d);

// One formatter argument, type-erased without allocation for the common kinds.
struct Arg {
  enum class Kind { Int, Uint, Float, Bool, String, Error, Custom, Null };
  Kind kind = Kind::Null;
  int64_t i = 0;
  uint64_t u = 0;
  double f = 0;
  bool b = false;
  std::string_view s;
  const lib::errors::Error* err = nullptr;
  std::string custom;  // a value's String() form
  const char* type = "";
};

template <typename T>
concept HasStringMethod = requires(const T& t) {
  { t.String() } -> std::convertible_to<std::string>;
};

template <typename T>
Arg MakeArg(const T& v) {
  Arg a;
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, bool>) {
    a.kind = Arg::Kind::Bool; a.b = v; a.type = "bool";
  } else if constexpr (std::is_same_v<D, char>) {
    a.kind = Arg::Kind::Int; a.i = static_cast<unsigned char>(v); a.type = "uint8";
  } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
    a.kind = Arg::Kind::Int; a.i = v; a.type = "int";
  } else if constexpr (std::is_integral_v<D>) {
    a.kind = Arg::Kind::Uint; a.u = v; a.type = "uint";
  } else if constexpr (std::is_enum_v<D>) {
    a.kind = Arg::Kind::Int; a.i = static_cast<int64_t>(v); a.type = "int";
  } else if constexpr (std::is_floating_point_v<D>) {
    a.kind = Arg::Kind::Float; a.f = v; a.type = "float64";
  } else if constexpr (std::is_same_v<D, lib::errors::Error>) {
    a.kind = Arg::Kind::Error; a.err = &v; a.type = "error";
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    a.kind = Arg::Kind::String; a.s = std::string_view(v); a.type = "string";
  } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
    a.kind = Arg::Kind::Null; a.type = "nil";
  } else if constexpr (HasStringMethod<D>) {
    a.kind = Arg::Kind::Custom; a.custom = v.String(); a.type = "value";
  } else if constexpr (requires { std::chrono::duration_cast<std::chrono::nanoseconds>(v); }) {
    a.kind = Arg::Kind::Custom; a.custom = FormatDuration(std::chrono::duration_cast<std::chrono::nanoseconds>(v)); a.type = "duration";
  } else {
    static_assert(sizeof(T) == 0, "type cannot be formatted: give it a String() method");
  }
  return a;
}

std::string VSprintf(std::string_view format, const std::vector<Arg>& args);
// Go's strconv.Quote form of a string.
std::string Quote(std::string_view s);

template <typename... Args>
std::string Sprintf(std::string_view format, const Args&... args) {
  std::vector<Arg> v;
  v.reserve(sizeof...(Args));
  (v.push_back(MakeArg(args)), ...);
  return VSprintf(format, v);
}

}  // namespace lib::fmt
