// Records declare their JSON members once, in order, and the codec follows that table:
//
//   struct OSInfo {
//     std::string Version, Distribution, Build;
//     static constexpr auto JsonMembers() {
//       using namespace lib::json;
//       return Members(Member("version", &OSInfo::Version, kOmitEmpty),
//                      Member("distribution", &OSInfo::Distribution, kOmitEmpty),
//                      Member("build", &OSInfo::Build, kOmitEmpty));
//     }
//   };
//   auto text = lib::json::Marshal(info);          // Result<std::string>
//   Error e = lib::json::Unmarshal(text, info);
//
// Encoding: compact; own members in table order, then the members of embedded records
// (Embed, EmbedBase) taking the embedded records from the last declared to the first. kOmitEmpty
// leaves a member out when it is 0, false, "", a list or map without entries (absent
// or present) or an absent optional; a nested record is always written.
//
// Decoding: keys match exactly (case-sensitive, unless the reader's
// case_insensitive_keys option is set: then a key differing in letter case only
// matches when no key matches exactly); unknown members are skipped with
// their values; a member whose value is null keeps the field; nested records decode
// over their current values; a list is replaced (each element decoded into a fresh
// one); a map is replaced by the object's members, and an object with no members
// makes an optional map absent (kKeepEmptyMap keeps it present and empty); a repeated
// key is applied again (the later wins). The first error ends decoding.
//
// Field types: bool; integers of every width and enums (decimal, the full range);
// float and double; std::string; Time; Raw (JSON text kept as it stands); Value;
// std::vector<uint8_t> (Base64); std::vector<X>; std::map / std::unordered_map with
// text keys; std::optional<X>, std::unique_ptr<X> and std::shared_ptr<X> (null when
// absent; these are how absent lists, maps and records are kept apart from empty
// ones); records with JsonMembers(); any type with a Codec<T> specialisation
// (Write, Read and optionally IsEmpty), or with WriteJSON(Writer&) const and
// ReadJSON(Reader&) members.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/json/name.h"
#include "lib/json/reader.h"
#include "lib/json/time.h"
#include "lib/json/value.h"
#include "lib/json/writer.h"

namespace lib::json {

// Member options.
enum : unsigned {
  kOmitEmpty = 1u << 0,
  // Integers, booleans and floats written inside a JSON string ("42"), and read so.
  kAsString = 1u << 1,
  // An object without members gives a present, empty map (not an absent one).
  kKeepEmptyMap = 1u << 2,
  // A text written through EscapeName and read back through UnescapeName.
  kNameEscape = 1u << 3,
};

// A custom codec: specialise for a type of your own.
//   template <> struct lib::json::Codec<engine1::ID> {
//     static void Write(Writer& w, const engine1::ID& v);
//     static void Read(Reader& r, engine1::ID& v);   // errors go to r.AddError / r.Fail
//     static bool IsEmpty(const engine1::ID& v);      // optional, for kOmitEmpty
//   };
template <typename T>
struct Codec;

// JSON text kept as it stands in the document (an empty text is written null).
struct Raw {
  std::string text;
  bool operator==(const Raw&) const = default;
};

namespace detail {

template <typename R, typename F, typename C>
struct FieldDesc {
  std::string_view name;
  F R::*ptr;
  unsigned flags;
};
template <typename R, typename E>
struct EmbedDesc {
  E R::*ptr;
};
template <typename B>
struct BaseDesc {};

}  // namespace detail

template <typename R, typename F>
constexpr detail::FieldDesc<R, F, void> Member(std::string_view name, F R::*ptr, unsigned flags = 0) {
  return {name, ptr, flags};
}
// A member with a codec of its own for this member only (C has static Write(Writer&,
// const F&), Read(Reader&, F&) and optionally IsEmpty(const F&)).
template <typename C, typename R, typename F>
constexpr detail::FieldDesc<R, F, C> MemberWith(std::string_view name, F R::*ptr, unsigned flags = 0) {
  return {name, ptr, flags};
}
// A record whose members are written inline in the enclosing object.
template <typename R, typename E>
constexpr detail::EmbedDesc<R, E> Embed(E R::*ptr) {
  return {ptr};
}
// A base class whose members are written inline, as an embedded record is; the
// record's fields are then reached directly (loc.S3Server).
template <typename B>
constexpr detail::BaseDesc<B> EmbedBase() {
  return {};
}
template <typename... M>
constexpr std::tuple<M...> Members(M... m) {
  return std::tuple<M...>(m...);
}

template <typename T>
concept Record = requires { T::JsonMembers(); };

template <typename T>
concept HasCodec = requires(Writer& w, Reader& r, const T& c, T& m) {
  Codec<T>::Write(w, c);
  Codec<T>::Read(r, m);
};

template <typename T>
concept SelfCoded = requires(Writer& w, Reader& r, const T& c, T& m) {
  c.WriteJSON(w);
  m.ReadJSON(r);
};

namespace detail {

template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T> struct IsPtr : std::false_type {};
template <typename T> struct IsPtr<std::unique_ptr<T>> : std::true_type {};
template <typename T> struct IsPtr<std::shared_ptr<T>> : std::true_type {};
template <typename T> struct IsVector : std::false_type {};
template <typename T, typename A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T> struct IsMap : std::false_type {};
template <typename V, typename C, typename A> struct IsMap<std::map<std::string, V, C, A>> : std::true_type {};
template <typename V, typename H, typename E, typename A>
struct IsMap<std::unordered_map<std::string, V, H, E, A>> : std::true_type {};

template <typename T> void WriteValue(Writer& w, const T& v, unsigned flags);
template <typename T> void ReadValue(Reader& r, T& v, unsigned flags);
template <typename T> bool IsEmptyValue(const T& v);
template <typename T> void WriteMembers(Writer& w, const T& rec);
template <typename T> bool ReadMember(Reader& r, T& rec, std::string_view key);

// ASCII letter case folded on both sides.
inline bool KeyEqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

template <typename T>
constexpr bool IsIntegral = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>;

template <typename T>
void WriteValue(Writer& w, const T& v, unsigned flags) {
  if constexpr (HasCodec<T>) {
    Codec<T>::Write(w, v);
  } else if constexpr (Record<T>) {
    w.BeginObject();
    WriteMembers(w, v);
    w.EndObject();
  } else if constexpr (SelfCoded<T>) {
    v.WriteJSON(w);
  } else if constexpr (std::is_same_v<T, bool>) {
    if (flags & kAsString) w.String(v ? "true" : "false");
    else w.Bool(v);
  } else if constexpr (IsIntegral<T>) {
    if (flags & kAsString) {
      Writer tmp;
      if constexpr (std::is_signed_v<T>) tmp.Int(v); else tmp.Uint(v);
      w.String(tmp.Buffer());
    } else if constexpr (std::is_signed_v<T>) {
      w.Int(v);
    } else {
      w.Uint(v);
    }
  } else if constexpr (std::is_enum_v<T>) {
    WriteValue(w, static_cast<std::underlying_type_t<T>>(v), flags);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (flags & kAsString) {
      Writer tmp;
      if constexpr (std::is_same_v<T, float>) tmp.Float(v); else tmp.Double(static_cast<double>(v));
      if (!tmp.Ok()) w.AddError(tmp.Err());
      w.String(tmp.Buffer());
    } else if constexpr (std::is_same_v<T, float>) {
      w.Float(v);
    } else {
      w.Double(static_cast<double>(v));
    }
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (flags & kNameEscape) w.String(EscapeName(v));
    else w.String(v);
  } else if constexpr (std::is_same_v<T, Time>) {
    w.Time(v);
  } else if constexpr (std::is_same_v<T, Raw>) {
    w.Raw(v.text);
  } else if constexpr (std::is_same_v<T, Value>) {
    v.Write(w);
  } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
    w.Base64(v);
  } else if constexpr (IsOptional<T>::value || IsPtr<T>::value) {
    if (!v) w.Null();
    else WriteValue(w, *v, flags);
  } else if constexpr (IsVector<T>::value) {
    w.BeginArray();
    for (const auto& e : v) WriteValue(w, e, 0);
    w.EndArray();
  } else if constexpr (IsMap<T>::value) {
    w.BeginObject();
    for (const auto& [k, e] : v) {
      w.Key(k);
      WriteValue(w, e, 0);
    }
    w.EndObject();
  } else {
    static_assert(sizeof(T) == 0, "no JSON form for this type: give it JsonMembers() or a Codec<T>");
  }
}

template <typename T>
bool IsEmptyValue(const T& v) {
  if constexpr (HasCodec<T>) {
    if constexpr (requires { Codec<T>::IsEmpty(v); }) return Codec<T>::IsEmpty(v);
    else return false;
  } else if constexpr (Record<T> || SelfCoded<T>) {
    return false;
  } else if constexpr (std::is_same_v<T, bool>) {
    return !v;
  } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
    return v == T{};
  } else if constexpr (std::is_same_v<T, std::string>) {
    return v.empty();
  } else if constexpr (std::is_same_v<T, Raw>) {
    return v.text.empty();
  } else if constexpr (std::is_same_v<T, Time>) {
    return false;
  } else if constexpr (std::is_same_v<T, Value>) {
    return v.IsNull();
  } else if constexpr (IsOptional<T>::value || IsPtr<T>::value) {
    if (!v) return true;
    using E = std::remove_cvref_t<decltype(*v)>;
    if constexpr (IsVector<E>::value || IsMap<E>::value) return v->empty();
    else return false;
  } else if constexpr (IsVector<T>::value || IsMap<T>::value) {
    return v.empty();
  } else {
    return false;
  }
}

template <typename T>
T IntFromString(Reader& r) {
  return r.IntFromString<T>();
}

// Reads a record's object: null leaves it as it is, a null member keeps its field, and a
// key that names no member goes to onUnknown(key), which must read or skip its value.
template <typename T, typename F>
void ReadRecordMembers(Reader& r, T& v, F&& onUnknown) {
  if (r.IsNull()) {
    r.Null();
    return;
  }
  r.Delim('{');
  std::string held;
  while (r.Ok() && !r.IsDelim('}')) {
    std::string_view key = r.Key();
    if (!r.Ok()) return;
    // A key without escapes is a view of a document in memory, which outlives the read;
    // a decoded one (in the reader's buffer) or one of a streamed window is kept apart.
    if (!r.Lasts(key)) {
      held.assign(key);
      key = held;
    }
    if (r.IsNull()) {
      r.Null();
      continue;
    }
    if (!ReadMember(r, v, key)) onUnknown(std::string(key));
  }
  r.Delim('}');
}

template <typename T>
void ReadValue(Reader& r, T& v, unsigned flags) {
  if (!r.Ok()) return;
  if constexpr (HasCodec<T>) {
    Codec<T>::Read(r, v);
  } else if constexpr (Record<T>) {
    ReadRecordMembers(r, v, [&r](const std::string&) { r.Skip(); });
  } else if constexpr (SelfCoded<T>) {
    v.ReadJSON(r);
  } else if constexpr (std::is_same_v<T, bool>) {
    if (flags & kAsString) {
      std::string s(r.StringView());
      if (!r.Ok()) return;
      if (s == "true") v = true;
      else if (s == "false") v = false;
      else r.AddError(errors::Make<ParseError>("strconv.ParseBool: parsing " + fmt::Quote(s) + ": invalid syntax",
                                               r.Offset(), s));
    } else {
      v = r.Bool();
    }
  } else if constexpr (IsIntegral<T>) {
    T x = (flags & kAsString) ? r.IntFromString<T>() : r.Int<T>();
    if (r.Ok()) v = x;
  } else if constexpr (std::is_enum_v<T>) {
    std::underlying_type_t<T> x{};
    ReadValue(r, x, flags);
    if (r.Ok()) v = static_cast<T>(x);
  } else if constexpr (std::is_floating_point_v<T>) {
    double x;
    if (flags & kAsString) {
      std::string s(r.StringView());
      if (!r.Ok()) return;
      Reader inner(s);
      x = inner.Double();
      inner.Consumed();
      if (!inner.Ok()) {
        r.AddError(inner.Err());
        return;
      }
    } else {
      x = r.Double();
    }
    if (r.Ok()) v = static_cast<T>(x);
  } else if constexpr (std::is_same_v<T, std::string>) {
    std::string_view s = r.StringView();
    if (!r.Ok()) return;
    if (flags & kNameEscape) {
      auto u = UnescapeName(s);
      if (!u) {
        r.AddError(u.error());
        return;
      }
      v = std::move(*u);
    } else {
      v.assign(s);
    }
  } else if constexpr (std::is_same_v<T, Time>) {
    Time t = r.Time();
    if (r.Ok()) v = t;
  } else if constexpr (std::is_same_v<T, Raw>) {
    std::string_view s = r.Raw();
    if (r.Ok()) v.text.assign(s);
  } else if constexpr (std::is_same_v<T, Value>) {
    Value x = Value::Read(r);
    if (r.Ok()) v = std::move(x);
  } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
    std::string b = r.Base64();
    if (r.Ok()) v.assign(b.begin(), b.end());
  } else if constexpr (IsOptional<T>::value) {
    using E = typename T::value_type;
    if (r.IsNull()) {
      r.Null();
      return;
    }
    if constexpr (IsMap<E>::value) {
      E m;
      ReadValue(r, m, flags);
      if (!r.Ok()) return;
      if (m.empty() && !(flags & kKeepEmptyMap)) v.reset();
      else v = std::move(m);
    } else {
      if (!v) v.emplace();
      ReadValue(r, *v, flags);
    }
  } else if constexpr (IsPtr<T>::value) {
    using E = typename T::element_type;
    if (r.IsNull()) {
      r.Null();
      v.reset();
      return;
    }
    if (!v) {
      if constexpr (std::is_same_v<T, std::unique_ptr<E>>) v = std::make_unique<E>();
      else v = std::make_shared<E>();
    }
    ReadValue(r, *v, flags);
  } else if constexpr (IsVector<T>::value) {
    r.Delim('[');
    if (!r.Ok()) return;
    v.clear();
    while (r.Ok() && !r.IsDelim(']')) {
      typename T::value_type e{};
      ReadValue(r, e, 0);
      if (!r.Ok()) return;
      v.push_back(std::move(e));
    }
    r.Delim(']');
  } else if constexpr (IsMap<T>::value) {
    r.Delim('{');
    if (!r.Ok()) return;
    T m;
    while (r.Ok() && !r.IsDelim('}')) {
      std::string key(r.Key());
      typename T::mapped_type e{};
      ReadValue(r, e, 0);
      if (!r.Ok()) return;
      m.insert_or_assign(std::move(key), std::move(e));
    }
    r.Delim('}');
    if (r.Ok()) v = std::move(m);
  } else {
    static_assert(sizeof(T) == 0, "no JSON form for this type: give it JsonMembers() or a Codec<T>");
  }
}

template <typename R, typename F, typename C>
void WriteField(Writer& w, const R& rec, const FieldDesc<R, F, C>& m) {
  const F& v = rec.*(m.ptr);
  if constexpr (std::is_void_v<C>) {
    if ((m.flags & kOmitEmpty) && IsEmptyValue(v)) return;
    w.Key(m.name);
    WriteValue(w, v, m.flags);
  } else {
    if constexpr (requires { C::IsEmpty(v); }) {
      if ((m.flags & kOmitEmpty) && C::IsEmpty(v)) return;
    }
    w.Key(m.name);
    C::Write(w, v);
  }
}
template <typename R, typename E>
void WriteField(Writer&, const R&, const EmbedDesc<R, E>&) {}
template <typename R, typename B>
void WriteField(Writer&, const R&, const BaseDesc<B>&) {}

template <typename R, typename F, typename C>
void WriteEmbedded(Writer&, const R&, const FieldDesc<R, F, C>&) {}
template <typename R, typename E>
void WriteEmbedded(Writer& w, const R& rec, const EmbedDesc<R, E>& m) {
  WriteMembers(w, rec.*(m.ptr));
}
template <typename R, typename B>
void WriteEmbedded(Writer& w, const R& rec, const BaseDesc<B>&) {
  WriteMembers(w, static_cast<const B&>(rec));
}

template <typename T>
void WriteMembers(Writer& w, const T& rec) {
  constexpr auto ms = T::JsonMembers();
  constexpr size_t n = std::tuple_size_v<std::remove_cvref_t<decltype(ms)>>;
  [&]<size_t... I>(std::index_sequence<I...>) {
    (WriteField(w, rec, std::get<I>(ms)), ...);
    // Embedded records follow, the last declared first.
    (WriteEmbedded(w, rec, std::get<n - 1 - I>(ms)), ...);
  }(std::make_index_sequence<n>{});
}

template <typename R, typename F, typename C>
bool ReadField(Reader& r, R& rec, const FieldDesc<R, F, C>& m, std::string_view key, bool fold) {
  if (fold ? !KeyEqualFold(key, m.name) : key != m.name) return false;
  if constexpr (std::is_void_v<C>) ReadValue(r, rec.*(m.ptr), m.flags);
  else C::Read(r, rec.*(m.ptr));
  return true;
}
template <typename R, typename E>
bool ReadField(Reader&, R&, const EmbedDesc<R, E>&, std::string_view, bool) {
  return false;
}
template <typename R, typename B>
bool ReadField(Reader&, R&, const BaseDesc<B>&, std::string_view, bool) {
  return false;
}
template <typename T>
bool ReadMemberAs(Reader& r, T& rec, std::string_view key, bool fold);
template <typename R, typename F, typename C>
bool ReadEmbedded(Reader&, R&, const FieldDesc<R, F, C>&, std::string_view, bool) {
  return false;
}
template <typename R, typename E>
bool ReadEmbedded(Reader& r, R& rec, const EmbedDesc<R, E>& m, std::string_view key, bool fold) {
  return ReadMemberAs(r, rec.*(m.ptr), key, fold);
}
template <typename R, typename B>
bool ReadEmbedded(Reader& r, R& rec, const BaseDesc<B>&, std::string_view key, bool fold) {
  return ReadMemberAs(r, static_cast<B&>(rec), key, fold);
}

template <typename T>
bool ReadMemberAs(Reader& r, T& rec, std::string_view key, bool fold) {
  constexpr auto ms = T::JsonMembers();
  constexpr size_t n = std::tuple_size_v<std::remove_cvref_t<decltype(ms)>>;
  return [&]<size_t... I>(std::index_sequence<I...>) {
    // Own members take the key before embedded ones.
    return (ReadField(r, rec, std::get<I>(ms), key, fold) || ...) ||
           (ReadEmbedded(r, rec, std::get<I>(ms), key, fold) || ...);
  }(std::make_index_sequence<n>{});
}

// Reads the value of the member named key into rec; false when no member has that key.
// With the reader's case-insensitive option, an exact match is preferred over one
// that differs in letter case only.
template <typename T>
bool ReadMember(Reader& r, T& rec, std::string_view key) {
  if (ReadMemberAs(r, rec, key, false)) return true;
  return r.Options().case_insensitive_keys && ReadMemberAs(r, rec, key, true);
}

}  // namespace detail

using detail::ReadRecordMembers;

// Appends the JSON of v to a shared writer (WriteJSON of a record).
template <typename T>
void Write(Writer& w, const T& v) {
  detail::WriteValue(w, v, 0);
}
// Reads v from a shared reader (ReadJSON of a record); errors stay in the reader.
template <typename T>
void Read(Reader& r, T& v) {
  detail::ReadValue(r, v, 0);
}
// Writes the members of a record (not the braces): for codecs of records that add
// members of their own around the table.
template <Record T>
void WriteMembers(Writer& w, const T& v) {
  detail::WriteMembers(w, v);
}
// Reads one member of a record by key; false when the key is not one of its members
// (the value is then still unread).
template <Record T>
bool ReadMember(Reader& r, T& v, std::string_view key) {
  return detail::ReadMember(r, v, key);
}

// The whole document of v (MarshalJSON).
template <typename T>
Result<std::string> Marshal(const T& v, WriterOptions opts = {}) {
  Writer w(opts);
  Write(w, v);
  if (!w.Ok()) return Fail(w.Err());
  return w.Take();
}

// Marshal's text laid out by Indent with two blanks a level and no prefix.
template <typename T>
Result<std::string> MarshalIndent(const T& v) {
  auto text = Marshal(v);
  if (!text) return text;
  return Indent(*text);
}

// Decodes a whole document into v (UnmarshalJSON): a malformed document is refused
// before anything is changed; null leaves v unchanged; after the value only white
// space may follow.
template <typename T>
Error Unmarshal(std::string_view data, T& v, ReaderOptions opts = {}) {
  if (Error e = Validate(data)) return e;
  Reader r(data, opts);
  Read(r, v);
  r.Consumed();
  return r.Err();
}

}  // namespace lib::json
