/*
 * Serves gzip files held in a constant table, either as raw compressed bytes or through a map of
 * closures that decompress on each call. Nothing decompressed is cached, so a caller that needs
 * the content again has to keep it.
 */
#include "quarnc/sz/embedded.h"

#include "libquarn/crypto/gzip.h"
#include "quarnc/sz/catalogues.inc"

namespace quarnc::sz {
namespace {

struct Entry {
  const char* name;
  const unsigned char* data;
  size_t size;
  int64_t decompressed_size;
};

constexpr Entry kEntries[] = {QUARN_CATALOGUE_TABLE};

// The fixed time stamp of every embedded file.
constexpr int64_t kModTime = 1577836800;  // 2020-01-01T00:00:00Z

}  // namespace

lib::Result<asset> DecodeAsset(std::string_view name, std::string_view compressed, int64_t size) {
  auto bytes = libquarn::crypto::GzipDecompress(compressed);
  if (!bytes) return Fail(lib::errors::Errorf("Read %q: %v", name, bytes.error()));
  return asset{std::move(*bytes), bindataFileInfo{std::string(name), size, 0666, kModTime}};
}

const std::map<std::string, std::function<lib::Result<asset>()>, std::less<>>& EmbeddedFiles() {
  // Built on the first call, which the language makes safe between threads, and never freed, so
  // the returned reference stays valid even during static destruction.
  static const auto* files = [] {
    auto* m = new std::map<std::string, std::function<lib::Result<asset>()>, std::less<>>();
    // If a name stood in the table twice, the last row would win here, while CompressedFile
    // returns the first.
    for (const Entry& e : kEntries) {
      (*m)[e.name] = [e] {
        return DecodeAsset(e.name, std::string_view(reinterpret_cast<const char*>(e.data), e.size),
                           e.decompressed_size);
      };
    }
    return m;
  }();
  return *files;
}

std::string_view CompressedFile(std::string_view name) {
  for (const Entry& e : kEntries) {
    if (name == e.name) return std::string_view(reinterpret_cast<const char*>(e.data), e.size);
  }
  return {};
}

}  // namespace quarnc::sz
