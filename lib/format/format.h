// Short human-readable texts for byte counts, second counts, fractions and transfer
// rates, as progress lines, summaries and error texts show them.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace lib::format {

// Binary units; a value exactly at a unit's limit stays in the lower unit.
std::string Bytes(uint64_t n);
// "M:SS", or "H:MM:SS" from one hour on; hours are not limited to 24.
std::string Seconds(uint64_t s);
// "33.33%"; empty when total is 0; never above 100.
std::string Percent(uint64_t done, uint64_t total);
// "0.50 MB/s". An elapsed time of zero reads "0.00 MB/s" rather than infinity.
std::string Rate(uint64_t bytes, std::chrono::nanoseconds elapsed);
// Seconds of the duration, the fraction dropped; a negative duration reads as 0:00.
std::string Duration(std::chrono::nanoseconds d);

}  // namespace lib::format
