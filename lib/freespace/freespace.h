// How much room a storage target has left: the bytes still available, whether the
// target has no limit, and the share of it that is used.
#pragma once

#include <cstdint>
#include <string>

namespace lib::freespace {

class Information {
 public:
  virtual ~Information() = default;
  virtual uint64_t Available() const = 0;
  virtual bool IsUnlimited() const = 0;
  // From 0 (empty) to 1 (full).
  virtual float Usage() const = 0;
};

// Figures that a target reports itself. A total of zero reads as full.
class Fixed final : public Information {
 public:
  Fixed(uint64_t total, uint64_t avail) : total_(total), avail_(avail) {}
  uint64_t Available() const override { return avail_; }
  bool IsUnlimited() const override { return false; }
  float Usage() const override;

 private:
  uint64_t total_;
  uint64_t avail_;
};

class Unlimited final : public Information {
 public:
  static constexpr uint64_t kAvailable = 0x640000000000ULL;  // 100 TiB
  uint64_t Available() const override { return kAvailable; }
  bool IsUnlimited() const override { return true; }
  float Usage() const override { return 0.01f; }
};

// The disk that holds a path. Available is the disk's free bytes in all, while Usage
// heeds what this process's user may use; a total of zero reads as full.
class Measurement final : public Information {
 public:
  Measurement(uint64_t freeBytesAvailable, uint64_t totalNumberOfBytes, uint64_t totalNumberOfFreeBytes)
      : freeAvail_(freeBytesAvailable), total_(totalNumberOfBytes), freeAll_(totalNumberOfFreeBytes) {}
  uint64_t Available() const override { return freeAll_; }
  bool IsUnlimited() const override { return false; }
  float Usage() const override;
  uint64_t Free() const { return freeAvail_; }
  uint64_t Size() const { return total_; }
  uint64_t Used() const { return total_ - freeAvail_; }

 private:
  uint64_t freeAvail_, total_, freeAll_;
};

// Measures now; a path that cannot be measured gives zeros throughout.
Measurement Measure(const std::string& path);

}  // namespace lib::freespace
