#include "lib/protecttrace/protecttrace.h"

#include <backtrace.h>
#include <cxxabi.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "libquarn/crypto/crypto.h"
#include "quarnc/sz/sz.h"

namespace lib::protecttrace {
namespace {

constexpr std::string_view kCrashMessage =
    "Crashed! Please submit the following report to your support representative.";

// The built-in crash-report key; support decrypts reports with it unless the
// installation sets its own.
constexpr std::string_view kBuiltInCrashKey{"\x9c\x4e\x21\xb7\x05\xd8\x6a\xf3\x38\x91\xe4\x0d\x7b\xc2\x56\xaf", 16};

backtrace_state* State() {
  static backtrace_state* state = backtrace_create_state(nullptr, 1, nullptr, nullptr);
  return state;
}

std::string Demangle(const char* name) {
  if (name == nullptr) return "?";
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && d ? std::string(d.get()) : std::string(name);
}

struct Collector {
  std::string out;
  int frames = 0;
  bool leading = true;  // still inside the tracing and raising functions themselves
};

// The innermost frames of this package (the trace itself, the fault's constructor,
// Panic and Panicf) are not part of the faulting code. Recognised by name: an inlined
// Panicf leaves only its source line in its caller's frame.
bool OwnFrame(const std::string& name) {
  for (std::string_view own : {"lib::protecttrace::StackTrace", "lib::protecttrace::Fault::Fault",
                               "lib::protecttrace::Panic"}) {
    if (name.find(own) != std::string::npos) return true;
  }
  return false;
}

void OnError(void*, const char*, int) {}

void OnSymbol(void* data, uintptr_t, const char* symname, uintptr_t, uintptr_t) {
  *static_cast<std::string*>(data) = symname ? Demangle(symname) : "";
}

int OnFrame(void* data, uintptr_t pc, const char* file, int line, const char* function) {
  auto* c = static_cast<Collector*>(data);
  if (pc == uintptr_t(-1)) return 0;
  std::string name;
  if (function != nullptr) {
    name = Demangle(function);
  } else {
    // No debug information: the symbol table still names the function.
    backtrace_syminfo(State(), pc, OnSymbol, OnError, &name);
  }
  if (c->leading && OwnFrame(name)) return 0;
  c->leading = false;
  if (function != nullptr) {
    c->out += lib::fmt::Sprintf("%s\n\t%s:%d\n", name, file ? file : "?", line);
  } else {
    c->out += lib::fmt::Sprintf("%s\n\t?:0 (pc=0x%x)\n", name.empty() ? "?" : name, uint64_t(pc));
  }
  return ++c->frames >= 200 ? 1 : 0;
}

// The process's standard error as it was at start-up. While output is held in memory
// (the backup's lock wait), descriptor 2 is a memory file that ends with the process:
// the crash lines go where the user sees them, whatever is held.
const int kRealStderr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);

// Written without the stream lock: the fault may have left it held.
void WriteAll(std::string_view s) {
  const int fd = kRealStderr >= 0 ? kRealStderr : STDERR_FILENO;
  while (!s.empty()) {
    ssize_t n = ::write(fd, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    s.remove_prefix(static_cast<size_t>(n));
  }
}

[[noreturn]] void secondLevelHandler(const std::string& value) {
  WriteAll(lib::fmt::Sprintf("[Error] %s\n", value));
  ::_exit(255);
}

}  // namespace

std::string StackTrace() {
  Collector c;
  backtrace_full(State(), 0, OnFrame, OnError, &c);
  return c.out;
}

Fault::Fault(std::string value) : value_(std::move(value)), trace_(StackTrace()) {}

void Panic(std::string_view value) { throw Fault(std::string(value)); }
void Panic(const lib::Error& err) { throw Fault(err.Text()); }

lib::Result<std::string> CrashReportKey() {
  return libquarn::crypto::KeySetting(kCrashReportKeyEnv, kBuiltInCrashKey);
}

void HandleFault(std::exception_ptr fault) noexcept {
  // Faults of several tasks at once: the first report is written whole and ends the
  // process.
  static std::mutex once;
  once.lock();

  std::string value, trace;
  try {
    std::rethrow_exception(fault);
  } catch (const Fault& f) {
    value = f.Value();
    trace = f.Trace();
  } catch (const std::exception& e) {
    // Not raised through Panic: the trace is that of the handler.
    value = e.what();
    trace = StackTrace();
  } catch (...) {
    value = "unknown fault";
    trace = StackTrace();
  }

  std::string line;
  try {
    line = quarnc::sz::Tr(kCrashMessage);
  } catch (...) {
    line = kCrashMessage;
  }
  WriteAll(line + "\n");

  try {
    auto key = CrashReportKey();
    if (!key) secondLevelHandler(value);
    auto report = libquarn::crypto::EncryptString(value + "\n" + trace, *key, libquarn::crypto::kFormatMethodB);
    if (!report) secondLevelHandler(value);
    WriteAll(*report + "\n");
  } catch (...) {
    secondLevelHandler(value);
  }
  ::_exit(255);
}

}  // namespace lib::protecttrace
