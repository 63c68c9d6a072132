// The start-up steps of the program that the windows' Parts do not own.
#pragma once

namespace pellory {

// Whether the engine is installed beside the GUI; when it is not, the error box says so
// with the folder that was searched.
bool engineFoundOrReported();

}  // namespace pellory
