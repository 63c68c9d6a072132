/*
 * Reports profiling as absent, so the profiling-check mode exits with 1.
 */
#include "torvik/profiling/profiling.h"

namespace torvik::profiling {

void Teardown() {}
bool Available() { return false; }

}  // namespace torvik::profiling
