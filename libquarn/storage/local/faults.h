// The fault-injecting layer lives beneath lib/fs now, under every file operation of the
// process; the local-folder backend's tests and the engine's name it from here still.
#pragma once

#include "lib/fs/faults.h"

namespace libquarn::storage::local {

using lib::fs::FaultAction;
using lib::fs::FaultLayer;
using lib::fs::FaultRule;
using lib::fs::FsOp;

}  // namespace libquarn::storage::local
