// The name escape of stored file names: the body of a double-quoted literal in which
// printable characters (Unicode 10.0 categories L, M, N, P, S and the space) stand as
// they are and everything else is escaped (\a \b \f \n \r \t \v, \xHH, \uHHHH,
// \UHHHHHHHH). The tree encoder writes a node's name through it and then as a JSON
// string, so its backslashes are doubled there.
#pragma once

#include <string>
#include <string_view>

#include "lib/errors/errors.h"

namespace lib::json {

// True for the characters that the name escape leaves as they are.
bool IsPrintableUnicode10(char32_t r);
std::string EscapeName(std::string_view name);
// The inverse of EscapeName, also accepting octal \NNN (at most 377). Any other escape,
// a lone final backslash, an unescaped double quote or a line feed fails with
// "invalid syntax".
Result<std::string> UnescapeName(std::string_view body);

}  // namespace lib::json
