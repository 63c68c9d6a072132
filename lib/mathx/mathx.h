// Minimum and maximum of two values of one fixed type, so that mixed signed and
// unsigned arguments never meet in one comparison.
#pragma once

#include <cstdint>

namespace lib::mathx {

constexpr int64_t MaxInt64(int64_t a, int64_t b) { return a > b ? a : b; }
constexpr int64_t MinInt64(int64_t a, int64_t b) { return a < b ? a : b; }
constexpr uint64_t MaxUint64(uint64_t a, uint64_t b) { return a > b ? a : b; }
constexpr uint64_t MinUint64(uint64_t a, uint64_t b) { return a < b ? a : b; }
constexpr long MinInt(long a, long b) { return a < b ? a : b; }

}  // namespace lib::mathx
