/*
 * Rotates a copy byte by byte, so the length never changes.
 */
#include "lib/rot13/rot13.h"

namespace lib::rot13 {

std::string String(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Rune(c);
  return out;
}

}  // namespace lib::rot13
