// The codec behind the GUI's profile records. Each record lists its JSON members once,
// in declared order, and both directions follow that list:
//
//   struct ScheduleConfig {
//     qint64 FrequencyType = 0, SecondsPast = 0, Offset = 0;
//     PELLORY_JSON_RECORD(ScheduleConfig)
//     static auto jsonMembers() {
//       using namespace pellory::json;
//       using T = ScheduleConfig;
//       return members(member("FrequencyType", &T::FrequencyType), ...);
//     }
//   };
//
// Reading never fails: a missing member, or one of another JSON type, reads as the
// field's default; a boolean is true only for JSON true; a number is truncated toward
// zero (and held within 64 bits). Writing sets every member, integers as doubles.
//
// A record keeps the object it was read from and writes its members over a copy of it,
// so members that a newer client or the server keeps, and the GUI does not know, go
// back to the server unchanged. A record the GUI makes new has none.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <type_traits>

namespace pellory::json {

inline QString readText(const QJsonValue& v) { return v.isString() ? v.toString() : QString(); }
inline bool readBool(const QJsonValue& v) { return v.isBool() && v.toBool(); }

// Out-of-range numbers saturate and NaN reads as 0: the JSON model's doubles can hold
// either, and a cast of them to an integer is undefined.
inline qint64 readInt(const QJsonValue& v) {
  if (!v.isDouble()) return 0;
  const double d = std::trunc(v.toDouble());
  if (std::isnan(d)) return 0;
  if (d >= 9223372036854775807.0) return std::numeric_limits<qint64>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(d);
}

template <typename T>
concept Record = requires(T& r, const QJsonObject& o) {
  T::jsonMembers();
  r.fromJson(o);
  r.source;
};

template <typename R, typename T>
struct Member {
  QLatin1String key;
  T R::*field;
};

// The members of an embedded record stand at the level of the record that holds it.
template <typename R, typename E>
struct Embedded {
  E R::*field;
};

template <typename R, typename T>
Member<R, T> member(const char* key, T R::*field) {
  return {QLatin1String(key), field};
}
template <typename R, typename E>
Embedded<R, E> embed(E R::*field) {
  return {field};
}
template <typename... M>
auto members(M... m) {
  return std::make_tuple(m...);
}

template <typename T>
struct Codec;

template <>
struct Codec<QString> {
  static QString read(const QJsonValue& v) { return readText(v); }
  static QJsonValue write(const QString& s) { return s; }
};
template <>
struct Codec<bool> {
  static bool read(const QJsonValue& v) { return readBool(v); }
  static QJsonValue write(bool b) { return b; }
};
template <>
struct Codec<qint64> {
  static qint64 read(const QJsonValue& v) { return readInt(v); }
  static QJsonValue write(qint64 n) { return static_cast<double>(n); }
};

template <typename T>
void readMembers(T& r, const QJsonObject& o);
template <typename T>
void writeMembers(const T& r, QJsonObject& o);

template <Record T>
struct Codec<T> {
  static T read(const QJsonValue& v) {
    T r;
    r.fromJson(v.toObject());  // anything but an object reads as {}
    return r;
  }
  static QJsonValue write(const T& r) {
    QJsonObject o = r.source;
    writeMembers(r, o);
    return o;
  }
};

template <typename T>
struct Codec<QList<T>> {
  static QList<T> read(const QJsonValue& v) {
    QList<T> out;
    const QJsonArray a = v.toArray();
    out.reserve(a.size());
    for (const QJsonValue& e : a) out.append(Codec<T>::read(e));
    return out;
  }
  static QJsonValue write(const QList<T>& list) {
    QJsonArray a;
    for (const T& e : list) a.append(Codec<T>::write(e));
    return a;
  }
};

// Qt 5's QStringList is a class of its own, not QList<QString>.
template <>
struct Codec<QStringList> {
  static QStringList read(const QJsonValue& v) { return Codec<QList<QString>>::read(v); }
  static QJsonValue write(const QStringList& list) { return Codec<QList<QString>>::write(list); }
};

template <typename T>
struct Codec<QMap<QString, T>> {
  static QMap<QString, T> read(const QJsonValue& v) {
    QMap<QString, T> out;
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) out.insert(it.key(), Codec<T>::read(it.value()));
    return out;
  }
  static QJsonValue write(const QMap<QString, T>& map) {
    QJsonObject o;
    for (auto it = map.begin(); it != map.end(); ++it) o.insert(it.key(), Codec<T>::write(it.value()));
    return o;
  }
};

template <typename R, typename T>
void readOne(R& r, const QJsonObject& o, const Member<R, T>& m) {
  r.*m.field = Codec<T>::read(o.value(m.key));
}
template <typename R, typename E>
void readOne(R& r, const QJsonObject& o, const Embedded<R, E>& m) {
  readMembers(r.*m.field, o);
}
template <typename R, typename T>
void writeOne(const R& r, QJsonObject& o, const Member<R, T>& m) {
  o.insert(m.key, Codec<T>::write(r.*m.field));
}
template <typename R, typename E>
void writeOne(const R& r, QJsonObject& o, const Embedded<R, E>& m) {
  writeMembers(r.*m.field, o);
}

template <typename T>
void readMembers(T& r, const QJsonObject& o) {
  std::apply([&](const auto&... m) { (readOne(r, o, m), ...); }, T::jsonMembers());
}
template <typename T>
void writeMembers(const T& r, QJsonObject& o) {
  std::apply([&](const auto&... m) { (writeOne(r, o, m), ...); }, T::jsonMembers());
}

// fromJson of every record: every field assigned, so earlier content never survives.
template <typename T>
void readRecord(T& r, const QJsonObject& o) {
  r = T();
  r.source = o;
  readMembers(r, o);
}
template <typename T>
QJsonObject writeRecord(const T& r) {
  return Codec<T>::write(r).toObject();
}

}  // namespace pellory::json

// The codec's members of one record: the object it was read from, its reader, equality.
#define PELLORY_JSON_RECORD(R)             \
  QJsonObject source;                      \
  void fromJson(const QJsonObject& o);     \
  bool operator==(const R&) const = default;
