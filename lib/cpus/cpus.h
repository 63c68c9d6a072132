// How many processors this process may run on: the cores of its affinity mask (a
// `taskset`, a container's cpuset), not the machine's. Pools of threads that do
// processor work are sized by it: more threads than allowed cores only take turns on
// them, each holding its buffers and contexts the while.
#pragma once

namespace lib::cpus {

// The processors in the calling thread's affinity mask (which its threads inherit),
// at least 1; the machine's count when the mask cannot be read.
int Allowed();

}  // namespace lib::cpus
