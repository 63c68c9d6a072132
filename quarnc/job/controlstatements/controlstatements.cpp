#include "quarnc/job/controlstatements/controlstatements.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "engine1/progress.h"

namespace quarnc::job::controlstatements {

void PrintLine(std::string_view line) {
  static std::mutex mu;
  std::string s(line);
  s += '\n';
  std::lock_guard<std::mutex> lock(mu);
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fflush(stdout);
}

void SetLinearProgress(int64_t n) { PrintLine("CONTROL SET " + std::to_string(n)); }
void ResetProgress(int64_t n) { PrintLine("CONTROL MAX " + std::to_string(n)); }
void SetPartialProgressRange(int64_t from, int64_t to) {
  PrintLine("CONTROL RANGE " + std::to_string(from) + " " + std::to_string(to));
}
void CommandCompletion(const job::CommandCompletion& cc) { PrintLine("CONTROL CC " + cc.ToJSON()); }

void StreamingProgress() {
  engine1::ProgressInfoLine p;
  p.Bps = "-";
  p.BytesDone = 1;
  PrintLine("CONTROL PROGRESS " + p.String());
}

}  // namespace quarnc::job::controlstatements
