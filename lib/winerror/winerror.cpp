#include "lib/winerror/winerror.h"

#include <cerrno>

#include "lib/fmt/sprintf.h"

namespace lib::winerror {

std::string WinErrno::Text() const {
  switch (code_) {
    case kSuccess: return "The operation completed successfully.";
    case kInvalidFunction: return "Incorrect function.";
    case kFileNotFound: return "The system cannot find the file specified.";
    case kPathNotFound: return "The system cannot find the path specified.";
    case kAccessDenied: return "Access is denied.";
    case kInvalidHandle: return "The handle is invalid.";
    case kNotEnoughMemory: return "Not enough memory resources are available to process this command.";
    case kInvalidData: return "The data is invalid.";
    case kNotReady: return "The device is not ready.";
    case kCrc: return "Data error (cyclic redundancy check).";
    case kSharingViolation: return "The process cannot access the file because it is being used by another process.";
    case kHandleEof: return "Reached the end of the file.";
    case kNotSupported: return "The request is not supported.";
    case kFileExists: return "The file exists.";
    case kInvalidParameter: return "The parameter is incorrect.";
    case kBrokenPipe: return "The pipe has been ended.";
    case kDiskFull: return "There is not enough space on the disk.";
    case kInsufficientBuffer: return "The data area passed to a system call is too small.";
    case kInvalidName: return "The filename, directory name, or volume label syntax is incorrect.";
    case kBadArguments: return "One or more arguments are not correct.";
    case kAlreadyExists: return "Cannot create a file when that file already exists.";
    case kMoreData: return "More data is available.";
    case kOperationAborted: return "The I/O operation has been aborted because of either a thread exit or an application request.";
    case kNotAllAssigned: return "Not all privileges or groups referenced are assigned to the caller.";
    // Codes without a text of their own still show their number: 67 gives "Windows error 67". A
    // new entry in Code lands here until it gets a case above.
    default: return lib::fmt::Sprintf("Windows error %d", code_);
  }
}

// Two errors are equal when both are Windows errors with the same code. For another error type the
// cast gives null and the answer is false, even if the texts agree.
bool WinErrno::SameValue(const errors::ErrorBase& other) const {
  auto* o = dynamic_cast<const WinErrno*>(&other);
  return o && o->code_ == code_;
}

Error Errno(uint32_t code) { return errors::Make<WinErrno>(code); }

uint32_t CodeOf(const Error& err) {
  auto* w = errors::As<WinErrno>(err);
  // 0 is also kSuccess, so a result of 0 says only that no Windows code was found, not that the
  // call succeeded.
  return w ? w->Code() : 0;
}

// Several errno values share one code, so the mapping cannot be reversed: EACCES, EPERM and EROFS
// all become 5.
uint32_t FromLinux(int err) {
  switch (err) {
    case 0: return kSuccess;
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case ENOMEM: return kNotEnoughMemory;
    case EIO: return kCrc;
    case EBUSY:
    case ETXTBSY: return kSharingViolation;
    // Gives 80, not kAlreadyExists (183); callers that compare codes must test for the right one.
    case EEXIST: return kFileExists;
    case EINVAL: return kInvalidParameter;
    case EPIPE: return kBrokenPipe;
    case ENOSPC: return kDiskFull;
    case ERANGE: return kInsufficientBuffer;
    // On Linux EOPNOTSUPP has the same value, so this case covers it too, and a separate case for
    // it would not compile.
    case ENOTSUP: return kNotSupported;
    case ENOTTY: return kInvalidFunction;
    // An errno value without a case still counts as a failure: EXDEV, for example, becomes 1 and
    // never 0.
    default: return kInvalidFunction;
  }
}

}  // namespace lib::winerror
