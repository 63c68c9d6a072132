// Unrecovered faults. A fault is raised with Panic (the one exception type of the
// system, Fault, which carries the stack trace of the point where it was raised) and is
// caught only at the top of a task or of main by DeferHandler, which tells the user to
// pass on an encrypted report, prints the report on standard error and ends the process
// with exit code 255.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "lib/errors/errors.h"
#include "lib/fmt/sprintf.h"

namespace lib::protecttrace {

class Fault : public std::exception {
 public:
  // The trace starts at the caller of Panic (or of the constructor).
  explicit Fault(std::string value);
  const char* what() const noexcept override { return value_.c_str(); }
  // The fault value's text.
  const std::string& Value() const { return value_; }
  // One entry per frame, innermost first: the function, then a tab and file:line.
  const std::string& Trace() const { return trace_; }

 private:
  std::string value_;
  std::string trace_;
};

[[noreturn]] void Panic(std::string_view value);
[[noreturn]] void Panic(const lib::Error& err);
template <typename... Args>
[[noreturn]] void Panicf(std::string_view format, const Args&... args) {
  Panic(lib::fmt::Sprintf(format, args...));
}

// The stack trace of the calling task, innermost first, from the caller on.
std::string StackTrace();

// Ends the process for a fault caught at the top of a task: the translated crash line,
// then the report (fault value, line feed, stack trace) encrypted in the compressed
// secret format under the crash-report key, as one base64 line; exit code 255. When the
// report cannot be encrypted, "[Error] <fault value>" takes its place.
[[noreturn]] void HandleFault(std::exception_ptr fault) noexcept;

// Runs fn with the handler installed: a fault that escapes fn never returns; otherwise
// fn's result is returned unchanged.
template <typename F>
decltype(auto) DeferHandler(F&& fn) {
  try {
    return std::forward<F>(fn)();
  } catch (...) {
    HandleFault(std::current_exception());
  }
}

// The crash report's key (16 bytes): "QUARN_CRASH_REPORT_KEY" as 32 hexadecimal digits,
// or the built-in key when unset.
constexpr const char* kCrashReportKeyEnv = "QUARN_CRASH_REPORT_KEY";
lib::Result<std::string> CrashReportKey();

}  // namespace lib::protecttrace
