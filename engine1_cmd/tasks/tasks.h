// The engine's verb table: turns the verb of an engine invocation into a command.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine1_cmd/config/config.h"
#include "lib/context/context.h"
#include "lib/errors/errors.h"

namespace engine1_cmd::tasks {

using lib::Error;

// One engine verb.
class commandInterface {
 public:
  virtual ~commandInterface() = default;
  // Runs the verb with what is left after the verb (and after its flags, for verbs
  // whose constructor parses flags).
  [[nodiscard]] virtual Error Execute(const lib::context::Context& ctx, const std::vector<std::string>& args) = 0;
  // True when standard output is a line stream for a job process, so that notices and
  // "CONTROL" lines may be added to it; false when it carries a machine-readable result.
  virtual bool SafeForExtraStdoutMessages() const = 0;
  virtual bool ShouldReduceCPUPriority() const = 0;
};

// A made command and the arguments its Execute receives.
struct Created {
  std::unique_ptr<commandInterface> command;
  std::vector<std::string> args;
};

// How a row of the table makes its command from the options and the arguments after
// the verb. Verbs made from the options alone pass the arguments on unchanged; verbs
// with flags parse them and pass on the positional rest.
using Constructor = lib::Result<Created> (*)(config::GlobalOptions* global, const std::vector<std::string>& args);

struct Verb {
  const char* name;
  bool line_safe;
  bool low_cpu_priority;
  Constructor make;
};

// Every verb, in table order.
const std::vector<Verb>& Table();

// Makes the command for the verb (matched exactly, case-sensitively). An unknown verb
// fails with "Unrecognized action '%s'".
lib::Result<Created> Create(std::string_view verb, config::GlobalOptions* global,
                            const std::vector<std::string>& args);

// For the constructors of verbs made from the options alone.
template <typename Cmd>
lib::Result<Created> FromOptions(config::GlobalOptions* global, const std::vector<std::string>& args) {
  return Created{std::make_unique<Cmd>(global), args};
}

}  // namespace engine1_cmd::tasks
