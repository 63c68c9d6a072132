/*
 * Builds each control line with the shared line protocol helpers and passes it to PrintLine, where
 * a process-wide mutex keeps lines from several threads apart.
 */
#include "quarnc/job/controlstatements/controlstatements.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "engine1/progress.h"
#include "lib/lineproto/control.h"
#include "lib/sync/thread_safety.h"

namespace quarnc::job::controlstatements {

namespace control = lib::lineproto::control;

void PrintLine(std::string_view line) {
  static lib::sync::Mutex mu;
  std::string s(line);
  s += '\n';
  lib::sync::MutexLock lock(mu);
  // Text and newline go out together, and the flush matters because standard output is usually
  // fully buffered on a pipe, where the parent would otherwise wait for the line.
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fflush(stdout);
}

void SetLinearProgress(int64_t n) { PrintLine(control::Number(control::kSet, n)); }
void ResetProgress(int64_t n) { PrintLine(control::Number(control::kMax, n)); }
void SetPartialProgressRange(int64_t from, int64_t to) { PrintLine(control::FormatRange({from, to})); }
void CommandCompletion(const job::CommandCompletion& cc) { PrintLine(control::Text(control::kCC, cc.ToJSON())); }

void StreamingProgress() {
  engine1::ProgressInfoLine p;
  p.Bps = "-";
  p.BytesDone = 1;
  PrintLine(control::Text(control::kProgress, p.String()));
}

}  // namespace quarnc::job::controlstatements
