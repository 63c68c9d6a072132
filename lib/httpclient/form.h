// Form bodies (application/x-www-form-urlencoded): fields in their order, each name
// and value percent-encoded with "+" for a blank, as browsers send them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/errors/errors.h"

namespace lib::httpclient {

using FormFields = std::vector<std::pair<std::string, std::string>>;

std::string QueryEscape(std::string_view s);
// Percent-encodes everything but the unreserved characters and "/" (a URL's path, an
// object name in a header); a blank becomes "%20".
std::string PathEscape(std::string_view s);
// As PathEscape, "/" encoded too (one query value or path element).
std::string ComponentEscape(std::string_view s);
std::string EncodeForm(const FormFields& fields);
// The fields of a form body, in order; a bad escape is an error.
lib::Result<FormFields> DecodeForm(std::string_view body);

}  // namespace lib::httpclient
