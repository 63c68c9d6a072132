/*
 * Wraps OpenSSL so that callers pass and receive byte strings, with failures of the Result
 * functions turned into error values. The AES functions share one routine that checks key, IV and
 * data length before it creates a context, while digests and HMACs go through small helpers that
 * cut a maximum-size buffer to the real length. Key derivation checks its parameters first,
 * because OpenSSL takes some of them as int and scrypt needs a computed memory limit. Nothing is
 * kept between calls except OpenSSL's own error queue.
 */
#include "libquarn/crypto/primitives.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <limits>
#include <memory>

namespace libquarn::crypto {
namespace {

// Reports the oldest queued OpenSSL error and empties the queue, so that a later failure does not
// pick up a stale entry. Call it right after the failing function; with an empty queue the text is
// just "... failed".
lib::Error OpenSSLError(std::string_view what) {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return lib::errors::Errorf("%s failed", what);
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return lib::errors::Errorf("%s failed: %s", what, buf);
}

const EVP_MD* Md(Digest d) {
  switch (d) {
    case Digest::kSha1: return EVP_sha1();
    case Digest::kSha256: return EVP_sha256();
    case Digest::kSha512: return EVP_sha512();
  }
  // Reached only for a value outside the enumerators, since the switch returns for each of them.
  return EVP_sha256();
}

std::string DigestOf(const EVP_MD* md, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(data.data(), data.size(), out, &n, md, nullptr);
  return std::string(reinterpret_cast<char*>(out), n);
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Runs one whole message through a cipher. Output is as long as the input, because padding is off;
// `what` only labels the errors.
lib::Result<std::string> RunCipher(const EVP_CIPHER* cipher, bool encrypt, std::string_view key,
                                   std::string_view iv, std::string_view data, std::string_view what) {
  if (key.size() != size_t(EVP_CIPHER_get_key_length(cipher))) {
    return Fail(lib::errors::Errorf("%s: invalid key size %d", what, key.size()));
  }
  size_t iv_len = size_t(EVP_CIPHER_get_iv_length(cipher));
  if (iv.size() != iv_len) return Fail(lib::errors::Errorf("%s: invalid IV size %d", what, iv.size()));
  // OpenSSL gives CTR a block size of 1, so 24 bytes pass there, while CBC and ECB refuse them.
  if (EVP_CIPHER_get_block_size(cipher) > 1 && data.size() % 16 != 0) {
    return Fail(lib::errors::Errorf("%s: input not full blocks", what));
  }
  // EVP_CipherUpdate takes its length as int, so this must come before the cast below.
  if (data.size() > size_t(std::numeric_limits<int>::max())) return Fail(lib::errors::Errorf("%s: input too large", what));
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) return Fail(OpenSSLError(what));
  auto u = [](std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); };
  // ECB has an IV length of 0, so the check above demands an empty IV and a null pointer goes in
  // here.
  if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, u(key), iv_len ? u(iv) : nullptr, encrypt ? 1 : 0) != 1) {
    return Fail(OpenSSLError(what));
  }
  // With OpenSSL's default padding, encrypting 32 bytes would give 48, and decryption would try to
  // strip padding that was never added.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  std::string out(data.size() + 16, '\0');
  int n1 = 0, n2 = 0;
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), o, &n1, u(data), int(data.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), o + n1, &n2) != 1) {
    return Fail(OpenSSLError(what));
  }
  out.resize(size_t(n1 + n2));
  return out;
}

}  // namespace

lib::Result<std::string> RandomBytes(size_t n) {
  std::string out(n, '\0');
  // RAND_bytes takes an int count; the size test comes first so that the cast is not reached with
  // a value that does not fit.
  if (n > size_t(std::numeric_limits<int>::max()) ||
      RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), int(n)) != 1) {
    return Fail(OpenSSLError("random source"));
  }
  return out;
}

std::string Sha1(std::string_view data) { return DigestOf(EVP_sha1(), data); }
std::string Sha256(std::string_view data) { return DigestOf(EVP_sha256(), data); }
std::string Sha512(std::string_view data) { return DigestOf(EVP_sha512(), data); }

namespace {
std::string Hmac(const EVP_MD* md, std::string_view key, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  HMAC(md, key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &n);
  return std::string(reinterpret_cast<char*>(out), n);
}
}  // namespace

std::string HmacSha256(std::string_view key, std::string_view data) { return Hmac(EVP_sha256(), key, data); }
std::string HmacSha1(std::string_view key, std::string_view data) { return Hmac(EVP_sha1(), key, data); }

lib::Result<std::string> Pbkdf2(Digest digest, std::string_view password, std::string_view salt, int iterations,
                                size_t key_len) {
  if (iterations < 1) return Fail(lib::errors::New("pbkdf2: iteration count must be at least 1"));
  // OpenSSL takes these three lengths as int, so they are bounded before the casts below.
  if (password.size() > size_t(std::numeric_limits<int>::max()) || salt.size() > size_t(std::numeric_limits<int>::max()) ||
      key_len > size_t(std::numeric_limits<int>::max())) {
    return Fail(lib::errors::New("pbkdf2: input too large"));
  }
  std::string out(key_len, '\0');
  if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                        int(salt.size()), iterations, Md(digest), int(key_len),
                        reinterpret_cast<unsigned char*>(out.data())) != 1) {
    return Fail(OpenSSLError("pbkdf2"));
  }
  return out;
}

lib::Result<std::string> Scrypt(std::string_view password, std::string_view salt, uint64_t n, uint64_t r,
                                uint64_t p, size_t key_len) {
  // A power of two shares no bits with its predecessor: 1024 & 1023 is 0, but 1000 & 999 is 992,
  // so 1000 is refused.
  if (n < 2 || (n & (n - 1)) != 0) return Fail(lib::errors::New("scrypt: N must be > 1 and a power of 2"));
  if (r == 0 || p == 0 || r * p >= (uint64_t(1) << 30)) return Fail(lib::errors::New("scrypt: parameters are too large"));
  // OpenSSL refuses anything above 32 MiB unless told otherwise: the limit is what the
  // algorithm itself needs (V of 128·r·N bytes, B of 128·r·p, and working space).
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  // The bound is divided rather than the product formed, since 128 * r * n could wrap around and
  // pass as a small number. The check on r above also keeps this from dividing by zero.
  if (n > kMax / 128 / r) return Fail(lib::errors::New("scrypt: parameters are too large"));
  uint64_t need = 128 * r * n;
  if (p > (kMax - need) / 128 / r) return Fail(lib::errors::New("scrypt: parameters are too large"));
  need += 128 * r * p;
  if (need > kMax - (uint64_t(1) << 20) - 256 * r) return Fail(lib::errors::New("scrypt: parameters are too large"));
  // For N = 65536, r = 8, p = 1 the sum is 67108864 + 1024 + 2048 + 1048576 = 68160512 bytes,
  // about 65 MiB.
  need += 256 * r + (uint64_t(1) << 20);
  std::string out(key_len, '\0');
  if (EVP_PBE_scrypt(password.data(), password.size(), reinterpret_cast<const unsigned char*>(salt.data()),
                     salt.size(), n, r, p, need, reinterpret_cast<unsigned char*>(out.data()), key_len) != 1) {
    return Fail(OpenSSLError("scrypt"));
  }
  return out;
}

lib::Result<std::string> Aes256CbcEncrypt(std::string_view key, std::string_view iv, std::string_view data) {
  return RunCipher(EVP_aes_256_cbc(), true, key, iv, data, "aes-256-cbc");
}
lib::Result<std::string> Aes256CbcDecrypt(std::string_view key, std::string_view iv, std::string_view data) {
  return RunCipher(EVP_aes_256_cbc(), false, key, iv, data, "aes-256-cbc");
}
lib::Result<std::string> Aes256Ctr(std::string_view key, std::string_view iv, std::string_view data) {
  // CTR XORs the data with encrypted counter blocks, so the encrypt direction also serves for
  // decryption.
  return RunCipher(EVP_aes_256_ctr(), true, key, iv, data, "aes-256-ctr");
}
lib::Result<std::string> Aes128EcbEncrypt(std::string_view key, std::string_view data) {
  return RunCipher(EVP_aes_128_ecb(), true, key, {}, data, "aes-128-ecb");
}

// Unequal lengths return at once; for equal ones CRYPTO_memcmp does not stop at the first
// difference, as an ordinary comparison may, so the time does not tell where the inputs part.
bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string HexEncode(std::string_view data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(data.size() * 2);
  for (unsigned char c : data) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// Accepts both letter cases. The length is checked before the digits, so "zzz" is reported as odd
// length and hex[i + 1] stays in range.
lib::Result<std::string> HexDecode(std::string_view hex) {
  auto val = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (hex.size() % 2 != 0) return Fail(lib::errors::New("encoding/hex: odd length hex string"));
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = val(hex[i]), lo = val(hex[i + 1]);
    if (hi < 0 || lo < 0) {
      // When both digits of a pair are bad, the first one is named.
      char bad = hi < 0 ? hex[i] : hex[i + 1];
      return Fail(lib::errors::Errorf("encoding/hex: invalid byte: %q", std::string(1, bad)));
    }
    // For "fF" both values are 15, and 15 << 4 | 15 gives 255.
    out += char(hi << 4 | lo);
  }
  return out;
}

}  // namespace libquarn::crypto
