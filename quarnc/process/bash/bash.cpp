/*
 * A single-quoted shell word has no escapes, so each quote closes it, adds a double-quoted "'" and
 * reopens it.
 */
#include "quarnc/process/bash/bash.h"

namespace quarnc::process::bash {

std::string EscapeArg(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\"'\"'";
    } else {
      out += c;
    }
  }
  out += "'";
  return out;
}

}  // namespace quarnc::process::bash
