/*
 * Walks a golden JSON value and an actual one together and stops at the first difference, naming
 * it by a path such as $.a[1] that grows with each recursive call. Objects may hold extra keys
 * unless marked exact, while arrays must agree in length and order.
 */
#include "tests/support/golden_json.h"

#include <set>

namespace tests::support {

std::string GoldenMismatch(const lib::json::Value& golden, const lib::json::Value& actual, const std::string& path) {
  using T = lib::json::Value::Type;
  if (golden.type() == T::kObject) {
    if (actual.type() != T::kObject) return path + ": expected an object, got " + actual.Encode();
    bool exact = false;
    std::set<std::string> keys;
    for (const auto& [k, v] : golden.AsObject()) {
      // The marker is no key to look up, and it covers its own object, not the nested ones. It is
      // acted on after the loop, so it may stand anywhere among the keys.
      if (k == "#exact") {
        exact = v.AsBool();
        continue;
      }
      keys.insert(k);
      const lib::json::Value* a = actual.Find(k);
      if (!a) return path + "." + k + ": missing";
      if (std::string m = GoldenMismatch(v, *a, path + "." + k); !m.empty()) return m;
    }
    if (exact) {
      for (const auto& [k, v] : actual.AsObject()) {
        if (!keys.contains(k)) return path + "." + k + ": not expected (" + v.Encode() + ")";
      }
    }
    return "";
  }
  if (golden.type() == T::kArray) {
    if (actual.type() != T::kArray || actual.AsArray().size() != golden.AsArray().size()) {
      return path + ": expected " + golden.Encode() + ", got " + actual.Encode();
    }
    for (size_t i = 0; i < golden.AsArray().size(); i++) {
      if (std::string m = GoldenMismatch(golden.AsArray()[i], actual.AsArray()[i], path + "[" + std::to_string(i) + "]");
          !m.empty()) {
        return m;
      }
    }
    return "";
  }
  if (golden.type() == T::kNumber && actual.type() == T::kNumber) {
    // The fallbacks differ so that two numbers that both fail to convert do not pass as equal.
    if (golden.AsDouble().value_or(-1) == actual.AsDouble().value_or(-2)) return "";
  } else if (golden == actual) {
    return "";
  }
  return path + ": expected " + golden.Encode() + ", got " + actual.Encode();
}

}  // namespace tests::support
