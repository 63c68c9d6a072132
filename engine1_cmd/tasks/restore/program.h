// Feeding restored content to a program: the target command line runs through the
// shell, as the Windows command interpreter's "/c" does, with its input on a stream
// socket and its output and errors on the engine's own.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include <string_view>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/io/io.h"
#include "lib/sync/thread_safety.h"

namespace engine1_cmd::tasks::restore {

// The engine's environment without any "QUARN_" variable: the engine's own settings,
// its vault key among them, never reach a restore program.
std::vector<std::string> ProgramEnvironment();

// A started program whose standard input is written through this object.
class Program final : public lib::io::Writer {
 public:
  // Starts "/bin/sh -c command"; standard output and error are the engine's own.
  static lib::Result<std::unique_ptr<Program>> Start(std::string_view command);
  ~Program() override;

  // Writes to the program's input; fails once the program no longer reads it.
  lib::Result<size_t> Write(std::span<const uint8_t> p) override;
  // Ends the program's input (on the thread that writes).
  void CloseInput();
  // Makes every pending and later Write fail (safe from another thread than the
  // writer's).
  void AbortInput();
  // Waits for the program's end (killing it when the context is cancelled): success
  // for exit status 0, otherwise an error naming the status or signal.
  [[nodiscard]] lib::Error Wait(const lib::context::Context& ctx);
  // True once a Write failed because the program no longer took input.
  bool InputRefused() const { return refused_.load(); }

 private:
  Program(int pid, int fd) : pid_(pid), fd_(fd) {}
  int pid_;
  // Closing and shutting the input down may come from different threads; Write runs on
  // the one thread that also closes.
  lib::sync::Mutex fdMu_;
  int fd_ GUARDED_BY(fdMu_);
  bool waited_ = false;
  std::atomic<bool> refused_{false};
};

}  // namespace engine1_cmd::tasks::restore
