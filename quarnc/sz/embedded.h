// The files embedded in the program: the gzip-compressed message catalogues, named
// "locale/<code>/LC_MESSAGES/quarnc.mo".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "lib/errors/errors.h"

namespace quarnc::sz {

struct bindataFileInfo {
  std::string name;
  int64_t size = 0;  // decompressed
  uint32_t mode = 0666;
  int64_t modTime = 0;
};

struct asset {
  std::string bytes;  // decompressed
  bindataFileInfo info;
};

// Name -> accessor that decompresses the file. A failed decompression gives
// "Read <quoted name>: <decompressor's error>".
const std::map<std::string, std::function<lib::Result<asset>()>, std::less<>>& EmbeddedFiles();

// The compressed bytes of one embedded file (empty when there is none).
std::string_view CompressedFile(std::string_view name);

// Decompresses a named gzip file as the accessors do (exposed for tests).
lib::Result<asset> DecodeAsset(std::string_view name, std::string_view compressed, int64_t size);

}  // namespace quarnc::sz
