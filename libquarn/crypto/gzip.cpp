/*
 * Packs and unpacks gzip data in memory with zlib. Compression sizes its output for the worst case
 * and makes a single deflate call; decompression cannot know the output size, so it loops through
 * a fixed buffer and turns zlib's codes and messages into error texts. The two share no state:
 * each sets up its own stream and a guard that ends it on every later return.
 */
#include "libquarn/crypto/gzip.h"

#include <zlib.h>

#include <cstring>

#include "lib/sync/scope_guard.h"

namespace libquarn::crypto {

lib::Result<std::string> GzipCompress(std::string_view data, int level) {
  z_stream zs{};
  // Window bits of 15 plus 16 select the gzip wrapper in place of the zlib one; the 9 is the
  // memory level.
  if (deflateInit2(&zs, level, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    return Fail(lib::errors::Errorf("gzip: invalid compression level: %d", level));
  }
  lib::sync::ScopeGuard end([&] { deflateEnd(&zs); });
  gz_header header{};
  header.os = 255;
  if (deflateSetHeader(&zs, &header) != Z_OK) return Fail(lib::errors::New("gzip: cannot set header"));
  std::string out;
  // Asked for after the header is set, so that one Z_FINISH call has room to complete; total_out
  // trims the excess below.
  out.resize(deflateBound(&zs, data.size()) + 32);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&zs, Z_FINISH);
  if (rc != Z_STREAM_END) return Fail(lib::errors::Errorf("gzip: compression failed (%d)", rc));
  out.resize(zs.total_out);
  return out;
}

lib::Result<std::string> GzipDecompress(std::string_view data) {
  if (data.size() < 10 || uint8_t(data[0]) != 0x1f || uint8_t(data[1]) != 0x8b || data[2] != 8) {
    // A short input counts as truncated if it is empty or starts with 0x1f; the two bytes "ab" are
    // a bad header instead.
    if (data.size() < 10 && (data.empty() || uint8_t(data[0]) == 0x1f)) return Fail(lib::errors::New("unexpected EOF"));
    return Fail(lib::errors::New("gzip: invalid header"));
  }
  std::string out;
  z_stream zs{};
  if (inflateInit2(&zs, 15 + 16) != Z_OK) return Fail(lib::errors::New("gzip: cannot start decompressor"));
  lib::sync::ScopeGuard end([&] { inflateEnd(&zs); });
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  char buf[16384];
  for (;;) {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    int rc = inflate(&zs, Z_NO_FLUSH);
    // The last call of a member can yield output too, so the bytes are kept before rc is examined.
    out.append(buf, sizeof buf - zs.avail_out);
    if (rc == Z_STREAM_END) {
      if (zs.avail_in == 0) return out;
      // Another member follows.
      const char* next = reinterpret_cast<const char*>(zs.next_in);
      if (zs.avail_in < 2 || uint8_t(next[0]) != 0x1f || uint8_t(next[1]) != 0x8b) {
        return Fail(lib::errors::New("gzip: invalid header"));
      }
      // The reset leaves next_in and avail_in alone, so the loop goes on at the next member and
      // appends to the same output.
      if (inflateReset(&zs) != Z_OK) return Fail(lib::errors::New("gzip: invalid header"));
      continue;
    }
    if (rc == Z_OK) continue;
    if (rc == Z_BUF_ERROR) return Fail(lib::errors::New("unexpected EOF"));
    const char* msg = zs.msg ? zs.msg : "";
    if (std::strcmp(msg, "incorrect data check") == 0 || std::strcmp(msg, "incorrect length check") == 0) {
      return Fail(lib::errors::New("gzip: invalid checksum"));
    }
    if (std::strcmp(msg, "incorrect header check") == 0 || std::strcmp(msg, "unknown compression method") == 0 ||
        std::strcmp(msg, "unknown header flags set") == 0) {
      return Fail(lib::errors::New("gzip: invalid header"));
    }
    return Fail(lib::errors::Errorf("flate: corrupt input (%s)", msg));
  }
}

}  // namespace libquarn::crypto
