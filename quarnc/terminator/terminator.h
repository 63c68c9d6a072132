// Cancellation by other processes. A parent gives each of its torvik children a cancel
// key in "QUARN_TERMINATE"; the child serves the local socket "quarn.process." + key,
// and the first connection to it cancels the child: its registered handlers run, the
// newest first. TerminateOther is the other side: it cancels a process by its key.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/localsocket/localsocket.h"
#include "lib/sync/thread_safety.h"

namespace quarnc::terminator {

using lib::Error;

inline constexpr const char* kPipePrefix = "quarn.process.";
inline constexpr const char* kEnvKey = "QUARN_TERMINATE";

class Terminator {
 public:
  // Use NewTerminatorFromEnv; a terminator made directly never listens.
  Terminator() = default;
  Terminator(const Terminator&) = delete;
  Terminator& operator=(const Terminator&) = delete;
  // Stops listening; handlers that have not run will not run.
  ~Terminator();
  // Stops serving the cancel pipe and removes its files, for a process about to end
  // that may not get to destroy its terminator; a later cancel finds no pipe.
  void StopListening();

  // Runs handler at once (still under the lock) and gives -1 when the process is
  // already cancelled; otherwise keeps it and gives its registration number. A
  // handler must not register or unregister handlers.
  int RegisterSignalHandler(std::function<void()> handler);
  // Makes the slot a no-op; any other number (such as -1) is ignored.
  void UnregisterSignalHandler(int index);
  bool Cancelled() const;

  // The cancel key; empty when "QUARN_TERMINATE" was absent or empty.
  std::string Guid;

 private:
  friend std::shared_ptr<Terminator> NewTerminatorFromEnv();
  void Listen(std::unique_ptr<lib::localsocket::Listener> l);
  void Cancel();

  mutable lib::sync::Mutex mut;
  std::vector<std::function<void()>> signals GUARDED_BY(mut);
  bool cancelled_ GUARDED_BY(mut) = false;

  lib::sync::Mutex listenerMu_;
  lib::localsocket::Listener* listener_ GUARDED_BY(listenerMu_) = nullptr;
  bool stopping_ GUARDED_BY(listenerMu_) = false;
  std::thread thread_;
};

// Reads "QUARN_TERMINATE" and, when it holds a key, serves the process's cancel pipe on
// a task of its own. When the pipe cannot be served the process stays running and
// cannot be cancelled through it; the reason goes to standard error. Once it serves,
// the files of cancel pipes in that folder whose processes are gone are removed.
std::shared_ptr<Terminator> NewTerminatorFromEnv();

// The process's one terminator, kept where every subsystem finds it. Null until the
// program's entry sets it.
void SetProcessTerminator(std::shared_ptr<Terminator> t);
std::shared_ptr<Terminator> ProcessTerminator();

// Whether key has the form of the cancel keys that parents make (a UUID's 36-character
// text).
bool IsWellFormedKey(std::string_view key);

// Asks the process whose cancel key is key to cancel itself. Retries for at least 10
// attempts and more than 10 s (250 ms apart), so that a child whose pipe is not up yet
// is still reached; an empty key succeeds at once. A pipe that this account may not
// open (another account's process) fails at once. The caller cannot interrupt it; the
// context given to the second form only supplies the clock.
Error TerminateOther(std::string_view key);
Error TerminateOther(const lib::context::Context& clockFrom, std::string_view key);

}  // namespace quarnc::terminator
