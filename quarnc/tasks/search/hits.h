// The reader of the engine's "find" output in the find action: the hits go on to the
// action's own output as they are read.
#pragma once

#include <functional>
#include <string_view>

#include "lib/errors/errors.h"
#include "lib/io/io.h"

namespace quarnc::tasks::search {

// Where the hits go, piece by piece, as they are read from the engine.
using HitsOutput = std::function<void(std::string_view)>;

// Copies the engine's hits from its output to out as they are read, one hit at a time:
// the form is checked as it goes (one JSON object of lists of hits by snapshot ID, white
// space around it allowed) and each hit written again as the engine's own record, so a
// find of millions of hits is never held whole. What out got before a refusal is left
// unended.
lib::Error CopyHits(lib::io::Reader& engineOut, const HitsOutput& out);

}  // namespace quarnc::tasks::search
