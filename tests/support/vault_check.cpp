/*
 * Compares a vault's files in both directions, pack headers against index files and index entries
 * against pack bytes, and gathers the problems as texts instead of stopping at the first. Index
 * files, pack indexes, pack headers and blobs all open through OpenSealed. LiveIndex and the
 * header pass of CheckVaultFiles build maps of the same shape, pack to blob to places, so that
 * they can be compared. ExpectSoundVaultFiles gets the key through the engine's repository and
 * then runs the check.
 */
#include "tests/support/vault_check.h"

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <zstd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

#include "engine1/repository/repository.h"
#include "engine1_cmd/config/repo.h"

namespace tests::support {

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

Bytes ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Hex(const unsigned char* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; i++) {
    out.push_back(digits[p[i] >> 4]);
    out.push_back(digits[p[i] & 15]);
  }
  return out;
}


// Runs in through an OpenSSL cipher without padding, so out is as long as in and ECB input must be
// whole 16-byte blocks. CTR only XORs a key stream, so this same encryption call also decrypts it.
bool Cipher(const EVP_CIPHER* kind, const unsigned char* key, const unsigned char* iv, std::string_view in,
            std::string& out) {
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  out.assign(in.size() + 16, '\0');
  int n = 0, m = 0;
  bool ok = EVP_EncryptInit_ex(c, kind, nullptr, key, iv) == 1 && EVP_CIPHER_CTX_set_padding(c, 0) == 1 &&
            EVP_EncryptUpdate(c, reinterpret_cast<unsigned char*>(out.data()), &n,
                              reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size())) == 1 &&
            EVP_EncryptFinal_ex(c, reinterpret_cast<unsigned char*>(out.data()) + n, &m) == 1;
  EVP_CIPHER_CTX_free(c);
  out.resize(static_cast<size_t>(n + m));
  return ok;
}

}  // namespace

std::string Sha256Hex(std::string_view data) {
  unsigned char md[32];
  unsigned int n = 0;
  EVP_Digest(data.data(), data.size(), md, &n, EVP_sha256(), nullptr);
  return Hex(md, n);
}

// Checks the tag before decrypting, so a damaged object yields nothing. A 50-byte object splits
// into 16 bytes of IV, 18 of body and 16 of tag.
std::optional<std::string> OpenSealed(const engine1::crypto::Key& key, std::string_view obj) {
  if (obj.size() < 32) return std::nullopt;
  const auto* iv = reinterpret_cast<const unsigned char*>(obj.data());
  std::string_view body = obj.substr(16, obj.size() - 32);
  std::string_view tag = obj.substr(obj.size() - 16);

  std::string s;
  // Poly1305-AES takes its pad s as the AES-128 encryption of the IV, so a changed IV fails the
  // tag too, though only the body is fed to the MAC.
  if (!Cipher(EVP_aes_128_ecb(), key.MAC.K.data(), nullptr, std::string_view(obj.data(), 16), s) || s.size() != 16) {
    return std::nullopt;
  }
  unsigned char polyKey[32];
  std::copy(key.MAC.R.begin(), key.MAC.R.end(), polyKey);  // OpenSSL clamps r itself
  std::copy(s.begin(), s.end(), polyKey + 16);
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "POLY1305", nullptr);
  EVP_MAC_CTX* mc = mac ? EVP_MAC_CTX_new(mac) : nullptr;
  unsigned char got[16];
  size_t gotLen = 0;
  bool ok = mc && EVP_MAC_init(mc, polyKey, sizeof polyKey, nullptr) == 1 &&
            EVP_MAC_update(mc, reinterpret_cast<const unsigned char*>(body.data()), body.size()) == 1 &&
            EVP_MAC_final(mc, got, &gotLen, sizeof got) == 1 && gotLen == 16 &&
            CRYPTO_memcmp(got, tag.data(), 16) == 0;
  EVP_MAC_CTX_free(mc);
  EVP_MAC_free(mac);
  if (!ok) return std::nullopt;

  std::string frame;
  if (!Cipher(EVP_aes_256_ctr(), key.Encrypt.bytes.data(), iv, body, frame) || frame.size() < 8) return std::nullopt;
  // The frame's first byte picks the form: 0xA2 holds the bytes as they are, 0xA1 zstd. Both start
  // at byte 8, and bytes 1 to 7 are not looked at.
  const auto tagByte = static_cast<unsigned char>(frame[0]);
  if (tagByte == 0xA2) return frame.substr(8);
  if (tagByte != 0xA1) return std::nullopt;
  ZSTD_DCtx* d = ZSTD_createDCtx();
  std::string out;
  ZSTD_inBuffer in{frame.data() + 8, frame.size() - 8, 0};
  std::string chunk(1 << 16, '\0');
  // zstd returns 0 once a frame is decoded and flushed, so 1 stands for not finished. 200000 plain
  // bytes need at least four rounds of 65536.
  size_t r = 1;
  while (r != 0) {
    ZSTD_outBuffer o{chunk.data(), chunk.size(), 0};
    r = ZSTD_decompressStream(d, &o, &in);
    if (ZSTD_isError(r)) break;
    out.append(chunk.data(), o.pos);
    // Input used up with room left in the chunk means that nothing more can come. A full chunk
    // goes round again, as zstd may still hold output.
    if (in.pos == in.size && o.pos < o.size && r != 0) break;  // cut short
  }
  ZSTD_freeDCtx(d);
  if (r != 0) return std::nullopt;
  return out;
}

namespace {

uint32_t LE32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// A missing folder gives no files, so its absence is no problem in itself.
std::vector<fs::path> Files(const fs::path& dir) {
  std::vector<fs::path> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) out.push_back(e.path());
  }
  return out;
}

// (type, offset, length) of a blob in a pack.
using Place = std::tuple<int, uint64_t, uint64_t>;

// What the live index files place in each pack (pack → blob → places); an index file
// that does not open is a problem.
// The 64-digit hex ID at p in text, if there is one.
std::optional<std::string> HexID(const std::string& text, size_t p) {
  if (p + 64 > text.size()) return std::nullopt;
  for (size_t i = p; i < p + 64; i++) {
    const char c = text[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  return text.substr(p, 64);
}

// The decimal number after prefix at p; p moves past it.
std::optional<uint64_t> NumberAfter(const std::string& text, size_t& p, std::string_view prefix) {
  // compare throws when p is past the end; callers come here after HexID has found 64 digits,
  // which keeps p within the text.
  if (text.compare(p, prefix.size(), prefix) != 0) return std::nullopt;
  p += prefix.size();
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data() + p, text.data() + text.size(), v);
  if (ec != std::errc()) return std::nullopt;
  p = static_cast<size_t>(end - text.data());
  return v;
}

// What the live index files place in each pack (pack → blob → places); an index file
// that does not open is a problem. The text is scanned, not matched with a regular
// expression: a pack of many blobs makes a list longer than a backtracking matcher's
// stack holds.
std::map<std::string, std::map<std::string, std::set<Place>>> LiveIndex(const std::string& vault,
                                                                      const engine1::crypto::Key& key,
                                                                      std::vector<std::string>& problems) {
  // All files are opened before any is used, since a file may be superseded by one that the folder
  // walk reaches later.
  std::map<std::string, Bytes> indexPlain;
  std::set<std::string> superseded;
  static constexpr std::string_view kSupersedes = "{\"supersedes\":[";
  for (const fs::path& p : Files(vault + "/index")) {
    const std::string name = p.filename().string();
    Bytes b = ReadAll(p);
    auto plain = Sha256Hex(b) == name ? OpenSealed(key, b) : std::nullopt;
    if (!plain) {
      problems.push_back("index " + name.substr(0, 8) + ": does not open");
      continue;
    }
    indexPlain[name] = *plain;
    if (plain->starts_with(kSupersedes)) {
      const size_t end = plain->find(']');
      // at stands on an opening quote. The first is at 15, its digits at 16 to 79, and adding 65
      // moves to the closing quote at 80, so the next search finds the quote that opens the next
      // ID.
      for (size_t at = kSupersedes.size(); at < end && at != std::string::npos; at = plain->find('"', at + 1)) {
        if (auto id = HexID(*plain, at + 1)) {
          superseded.insert(*id);
          at += 65;
        }
      }
    }
  }
  std::map<std::string, std::map<std::string, std::set<Place>>> indexed;  // pack → blob → places
  static constexpr std::string_view kID = "{\"id\":\"";
  for (const auto& [name, plain] : indexPlain) {
    if (superseded.contains(name)) continue;
    std::string pack;
    for (size_t at = plain.find(kID); at != std::string::npos; at = plain.find(kID, at)) {
      at += kID.size();
      auto id = HexID(plain, at);
      if (!id) continue;
      size_t p = at + 64;
      // Packs and blobs both start with an id; a blobs list after it marks a pack, which owns the
      // entries that follow until the next pack.
      if (plain.compare(p, 11, "\",\"blobs\":[") == 0) {
        pack = *id;
        continue;
      }
      auto type = NumberAfter(plain, p, "\",\"type\":");
      auto offset = type ? NumberAfter(plain, p, ",\"offset\":") : std::nullopt;
      auto length = offset ? NumberAfter(plain, p, ",\"length\":") : std::nullopt;
      // An entry counts only when it closes right after the length; one with further fields is
      // left out, and CheckVaultFiles then finds the header's blob in no index.
      if (length && !pack.empty() && plain.compare(p, 1, "}") == 0) {
        indexed[pack][*id].insert(Place{static_cast<int>(*type), *offset, *length});
      }
    }
  }
  return indexed;
}

}  // namespace

// Reads a pack from its end: blobs, sealed header, then the header's length in 4 bytes. Two
// entries in a stored frame seal to 16 + 8 + 74 + 16 = 114 bytes, so in a 1000-byte pack the
// header starts at 882.
std::optional<std::vector<PackedBlob>> PackHeader(const engine1::crypto::Key& key, std::string_view b, std::string& why) {
  if (b.size() < 4) {
    why = "too short";
    return std::nullopt;
  }
  const uint32_t hlen = LE32(reinterpret_cast<const unsigned char*>(b.data()) + b.size() - 4);
  // The sum is taken in 64 bits; in 32, a length of 0xFFFFFFFF plus 4 would wrap to 3 and pass.
  if (uint64_t{hlen} + 4 > b.size()) {
    why = "header length beyond the file";
    return std::nullopt;
  }
  auto header = OpenSealed(key, b.substr(b.size() - 4 - hlen, hlen));
  // An entry is 1 byte of type, 4 of length and 32 of ID, 37 together.
  if (!header || header->size() % 37 != 0) {
    why = "header does not open";
    return std::nullopt;
  }
  std::vector<PackedBlob> out;
  // The header stores no offsets: they are running sums in entry order, so lengths 100 and 250
  // give 0 and 100.
  uint64_t off = 0;
  for (size_t at = 0; at < header->size(); at += 37) {
    const auto* e = reinterpret_cast<const unsigned char*>(header->data()) + at;
    const uint32_t len = LE32(e + 1);
    out.push_back(PackedBlob{e[0], Hex(e + 5, 32), off, len});
    off += len;
  }
  return out;
}

// Turns pack to blobs round into blob to packs. The problems are dropped, so an index file that
// does not open just adds nothing.
std::map<std::string, std::set<std::string>> IndexedBlobs(const std::string& vault, const engine1::crypto::Key& key) {
  std::vector<std::string> problems;
  std::map<std::string, std::set<std::string>> out;
  for (const auto& [pack, blobs] : LiveIndex(vault, key, problems)) {
    for (const auto& [id, places] : blobs) out[id].insert(pack);
  }
  return out;
}

std::vector<std::string> CheckVaultFiles(const std::string& vault, const engine1::crypto::Key& key) {
  std::vector<std::string> problems;

  // Packs and their headers.
  std::map<std::string, Bytes> packBytes;
  std::map<std::string, std::map<std::string, std::set<Place>>> headers;  // pack → blob → places
  for (const fs::path& p : Files(vault + "/data")) {
    const std::string name = p.filename().string();
    Bytes b = ReadAll(p);
    if (Sha256Hex(b) != name) problems.push_back("pack " + name.substr(0, 8) + ": name is not the SHA-256 of its bytes");
    // Kept even when the header fails below, so the blobs an index places here are still checked.
    packBytes[name] = b;
    std::string why;
    auto listed = PackHeader(key, b, why);
    if (!listed) {
      problems.push_back("pack " + name.substr(0, 8) + ": " + why);
      continue;
    }
    auto& blobs = headers[name];
    for (const PackedBlob& e : *listed) blobs[e.id].insert(Place{e.type, e.offset, e.length});
  }

  // Pack indexes: each must open (a damaged one would tell a cleanup nothing true of
  // what its snapshot needs).
  for (const fs::path& p : Files(vault + "/packindex")) {
    const std::string name = p.filename().string();
    Bytes b = ReadAll(p);
    auto plain = Sha256Hex(b) == name ? OpenSealed(key, b) : std::nullopt;
    if (!plain || plain->find("\"t\":\"") == std::string::npos) {
      problems.push_back("pack index " + name.substr(0, 8) + ": does not open");
    }
  }

  std::map<std::string, std::map<std::string, std::set<Place>>> indexed = LiveIndex(vault, key, problems);

  for (const auto& [pack, blobs] : headers) {
    for (const auto& [id, places] : blobs) {
      for (const Place& pl : places) {
        // The lookup adds empty entries for what no index lists; they hold no places, so the loop
        // below reports nothing for them.
        if (!indexed[pack][id].contains(pl)) {
          problems.push_back("blob " + id.substr(0, 8) + " of pack " + pack.substr(0, 8) + " is in no index");
        }
      }
    }
  }
  for (const auto& [pack, blobs] : indexed) {
    auto bytes = packBytes.find(pack);
    for (const auto& [id, places] : blobs) {
      if (bytes == packBytes.end()) {
        problems.push_back("indexed blob " + id.substr(0, 8) + ": pack " + pack.substr(0, 8) + " is not on storage");
        continue;
      }
      for (const auto& [type, off, len] : places) {
        // Tested before the cut, since substr would throw for an offset past the end and silently
        // shorten a length.
        if (off + len > bytes->second.size()) {
          problems.push_back("indexed blob " + id.substr(0, 8) + " lies beyond the end of pack " + pack.substr(0, 8));
          continue;
        }
        auto plain = OpenSealed(key, std::string_view(bytes->second).substr(off, len));
        // A blob's ID is the hash of its plain bytes, a pack's name the hash of its stored bytes.
        if (!plain || Sha256Hex(*plain) != id) {
          problems.push_back("indexed blob " + id.substr(0, 8) + " in pack " + pack.substr(0, 8) + " does not open");
        }
      }
    }
  }
  return problems;
}

void ExpectSoundVaultFiles(const std::string& files, const engine1_cmd::config::GlobalOptions& options) {
  lib::context::Context ctx;
  auto repo = engine1_cmd::config::OpenRepository(ctx, options);
  ASSERT_TRUE(repo) << repo.error().Text();
  // A copy, so the check can use it after the repository is closed.
  const engine1::crypto::Key key = *(*repo)->Key();
  (*repo)->Close().Ignore();
  for (const std::string& p : CheckVaultFiles(files, key)) ADD_FAILURE() << p;
}

}  // namespace tests::support
