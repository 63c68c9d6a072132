#include "quarnc/tasks/retention/retention.h"

#include "quarnc/sz/sz.h"

namespace quarnc::tasks::retention {

job::CommandCompletion TaskApplyRetention_Inner(const lib::context::Context&, config::CommandLineArguments&,
                                                job::JobInProgress& jip, bool) {
  job::CommandCompletion cc;
  cc.Sev = libquarn::Severity::Info;
  return jip.TaskError(cc, "Retention is not available in this build");
}

}  // namespace quarnc::tasks::retention
