// Restoring into one tar stream that one program reads as its input.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>

#include "engine1/node.h"
#include "engine1/restorecontent.h"
#include "engine1/progress.h"
#include "engine1/walk/walk.h"
#include "engine1_cmd/tasks/restore/program.h"
#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/io/io.h"
#include "lib/sync/thread_safety.h"

struct archive;

namespace engine1_cmd::tasks::restore {

class tarballRestore {
 public:
  tarballRestore() = default;
  ~tarballRestore();
  tarballRestore(const tarballRestore&) = delete;
  tarballRestore& operator=(const tarballRestore&) = delete;

  // Starts the program and the archive on its input.
  [[nodiscard]] lib::Error Setup(const lib::context::Context& ctx, std::string_view command);
  // The archive on any writer instead of a program's input (which must outlive this
  // object); Setup calls it with the program.
  [[nodiscard]] lib::Error Open(lib::io::Writer& out);
  // One entry named by the item's tree path, its bytes as they are; sockets get none.
  // Fails with "Process exited" once the program has ended. An entry beneath a
  // symbolic link written earlier in the stream is refused: an extractor would write it
  // through the link; so is a second entry for a path, which an extractor writes over
  // the first (or through it, where the first is a link). An entry holds exactly the
  // bytes read for it: a file whose content cannot give what its header would announce
  // is refused before its header, and where that shows only once its header is out, the
  // stream is cut there and every later entry fails.
  [[nodiscard]] lib::Error restore(const lib::context::Context& ctx, const engine1::walk::TreeJob& job,
                                   engine1::BlobLoader& loader, engine1::Progress* progress);
  // The program's result, and whether it has ended.
  std::pair<lib::Error, bool> getProcExitErr();
  // Ends the archive and the program's input, waits for the program and gives its
  // result.
  [[nodiscard]] lib::Error Done();

 private:
  std::unique_ptr<Program> prog_;
  archive* t_ = nullptr;
  std::thread waiter_;
  lib::sync::Mutex procMut_;
  bool procExited_ GUARDED_BY(procMut_) = false;
  lib::Error procExit_ GUARDED_BY(procMut_);
  bool done_ = false;
  // The paths of the symbolic links written so far.
  std::unordered_set<std::string> links_;
  // The hash of every path given an entry so far.
  std::set<engine1::ID> written_;
  // Why the stream was cut, once it has been.
  lib::Error cut_;
};

}  // namespace engine1_cmd::tasks::restore
