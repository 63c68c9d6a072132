// The CONTROL lines a job process prints for its parent (the dispatcher or the GUI):
// progress stages and a child's whole result. Each writer prints one line on standard
// output in one write.
#pragma once

#include <cstdint>

#include "quarnc/job/completion.h"

namespace quarnc::job::controlstatements {

void SetLinearProgress(int64_t n);                     // "CONTROL SET %d"
void ResetProgress(int64_t n);                         // "CONTROL MAX %d"
void SetPartialProgressRange(int64_t from, int64_t to);  // "CONTROL RANGE %d %d"
void CommandCompletion(const job::CommandCompletion& cc);  // "CONTROL CC " + JSON
// "CONTROL PROGRESS " + a fixed progress line: nothing measured yet, one byte done.
void StreamingProgress();

// One line on standard output, written whole and flushed.
void PrintLine(std::string_view line);

}  // namespace quarnc::job::controlstatements
