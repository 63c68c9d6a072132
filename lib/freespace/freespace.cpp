/*
 * Computes the used share of a storage target and fills a Measurement from statvfs. A failed call
 * gives zeros, which Usage then reads as full.
 */
#include "lib/freespace/freespace.h"

#include <sys/statvfs.h>

namespace lib::freespace {

float Fixed::Usage() const {
  if (total_ == 0) return 1.0f;
  return static_cast<float>(static_cast<double>(total_ - avail_) / static_cast<double>(total_));
}

float Measurement::Usage() const {
  if (total_ == 0) return 1.0f;
  return (static_cast<float>(total_) - static_cast<float>(freeAvail_)) / static_cast<float>(total_);
}

Measurement Measure(const std::string& path) {
  struct statvfs st {};
  if (::statvfs(path.c_str(), &st) != 0) return Measurement(0, 0, 0);
  // statvfs counts blocks in units of f_frsize; f_bsize stands in when that field is zero.
  uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
  return Measurement(static_cast<uint64_t>(st.f_bavail) * unit, static_cast<uint64_t>(st.f_blocks) * unit,
                     static_cast<uint64_t>(st.f_bfree) * unit);
}

}  // namespace lib::freespace
