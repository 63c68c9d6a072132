// Comparison of an imported profile with a golden one written by hand: the golden
// names only what matters, and an object that carries "#exact": true must have exactly
// its keys (the maps of records, whose extra entries would be faults).
#pragma once

#include <string>

#include "lib/json/value.h"

namespace tests::support {

// "" when actual matches golden, else the first difference with its path.
std::string GoldenMismatch(const lib::json::Value& golden, const lib::json::Value& actual,
                           const std::string& path = "$");

}  // namespace tests::support
