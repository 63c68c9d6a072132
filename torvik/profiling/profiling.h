// The profiling hook of torvik's entry. Profiling is not part of this build.
#pragma once

namespace torvik::profiling {

// Runs last on every way out of the entry; does nothing in this build.
void Teardown();
// Whether profiling is available ("profiling-check" answers with it).
bool Available();

}  // namespace torvik::profiling
