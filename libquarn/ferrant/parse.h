// The listing parsers and the quoted-name reader of the FTP client (internal).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "libquarn/ferrant/ferrant.h"

namespace libquarn::ferrant {

// A signed 64-bit decimal, with an optional sign.
bool parseInt64(std::string_view s, int64_t& out);

struct Parsers {
  // Each gives an entry, no entry (a skipped line) or an error. skip drops self and
  // parent entries where the form recognises them.
  static lib::Result<std::optional<ftpFile>> parseMLST(std::string_view entry, bool skip);
  // now: the moment whose date places times given without a year.
  static lib::Result<std::optional<ftpFile>> parseLIST(std::string_view line, const cctz::time_zone& loc,
                                                       lib::clock::TimePoint now, bool skip);
  static lib::Result<std::optional<ftpFile>> parseLISTls(std::string_view line, const cctz::time_zone& loc,
                                                         lib::clock::TimePoint now, bool skip);
  static lib::Result<std::optional<ftpFile>> parseLISTdir(std::string_view line, const cctz::time_zone& loc);
  // The quoted folder name of a 257 reply.
  static lib::Result<std::string> extractDirName(std::string_view msg);
};

}  // namespace libquarn::ferrant
