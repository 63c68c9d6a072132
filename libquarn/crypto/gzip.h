// Gzip members (RFC 1952) for the compressed secret format and the embedded message
// catalogues.
#pragma once

#include <string>
#include <string_view>

#include "lib/errors/errors.h"

namespace libquarn::crypto {

// One gzip member at the given zlib level (1-9), with a bare header: no name, no
// comment, no extra field, modification time 0 and operating-system byte 255, so that
// the same input always gives the same bytes.
lib::Result<std::string> GzipCompress(std::string_view data, int level);

// Decompresses a whole gzip stream (several members are concatenated). Errors:
// "gzip: invalid header", "gzip: invalid checksum", "unexpected EOF" and
// "flate: corrupt input" with the decompressor's detail.
lib::Result<std::string> GzipDecompress(std::string_view data);

}  // namespace libquarn::crypto
