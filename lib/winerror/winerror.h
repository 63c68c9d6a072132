// Windows error codes as error values. The Windows-facing packages report the codes
// that their callers tell apart (ERROR_INVALID_PARAMETER, ERROR_CRC, ...) in this form,
// also where a Linux stand-in serves the call.
#pragma once

#include <cstdint>

#include "lib/errors/errors.h"

namespace lib::winerror {

enum Code : uint32_t {
  kSuccess = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kNotEnoughMemory = 8,
  kInvalidData = 13,
  kNotReady = 21,
  kCrc = 23,
  kSharingViolation = 32,
  kHandleEof = 38,
  kNotSupported = 50,
  kFileExists = 80,
  kInvalidParameter = 87,
  kBrokenPipe = 109,
  kDiskFull = 112,
  kInsufficientBuffer = 122,
  kInvalidName = 123,
  kBadArguments = 160,
  kAlreadyExists = 183,
  kMoreData = 234,
  kOperationAborted = 995,
  kNotAllAssigned = 1300,
};

// A Windows error code; its text is the platform's text for the code. Compares by
// value, so Is(err, Errno(kCrc)) finds it anywhere in a chain.
class WinErrno : public errors::ErrorBase {
 public:
  explicit WinErrno(uint32_t code) : code_(code) {}
  std::string Text() const override;
  bool SameValue(const errors::ErrorBase& other) const override;
  uint32_t Code() const { return code_; }

 private:
  uint32_t code_;
};

Error Errno(uint32_t code);
// The code of the first Windows error in the chain; 0 when there is none.
uint32_t CodeOf(const Error& err);
// The Windows code that stands for a Linux errno value (used by stand-ins whose callers
// expect Windows codes).
uint32_t FromLinux(int err);

}  // namespace lib::winerror
