// The argument line of "stream" mode, written by every parent that starts torvik that
// way and read by the child: base64 (standard alphabet, padding) of a JSON array. An
// argument that is well-formed UTF-8 is a JSON string; any other is an object
// {"base64":"…"} of its bytes, since a JSON string cannot carry them and the writer
// would put U+FFFD in their place — and then a path names another file. Both sides use
// this one pair, so what the child sees is byte for byte what the parent sent.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"

namespace quarnc::streamargs {

std::string EncodeLine(const std::vector<std::string>& args);

// The list of the line; "null" is an empty one. Fails on bad base64 or JSON, on an
// element that is neither form, and on an argument holding a NUL, which no program
// could be given as it stands.
lib::Result<std::vector<std::string>> DecodeLine(std::string_view line);

}  // namespace quarnc::streamargs
