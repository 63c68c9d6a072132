// Quoting for a POSIX shell.
#pragma once

#include <string>
#include <string_view>

namespace quarnc::process::bash {

// One value as a single-quoted shell word: "'", the text with every "'" written as
// '"'"', and "'". Safe for any text, line feeds included.
std::string EscapeArg(std::string_view text);

}  // namespace quarnc::process::bash
