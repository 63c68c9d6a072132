/*
 * Makes and checks bcrypt hash texts on its own Blowfish state. BcryptHash draws a salt and passes
 * it to BcryptHashWithSalt, which joins the prefix, the encoded salt and the output of RawHash.
 * BcryptVerify takes cost and salt back out of a text, runs RawHash again and compares the
 * characters. RawHash does the slow part: it rekeys the state 2^cost times and then encrypts a
 * fixed text with it.
 */
#include "libquarn/crypto/bcrypt.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "lib/encoding/base64/base64.h"
#include "libquarn/crypto/blowfish_tables.h"
#include "libquarn/crypto/primitives.h"

namespace libquarn::crypto {
namespace {

constexpr char kAlphabet[] = "./ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kSaltLen = 16;
// Each character holds 6 bits: 16 salt bytes are 128 bits and need 22 characters, 23 hash bytes
// are 184 bits and need 31.
constexpr size_t kSaltChars = 22;
constexpr size_t kHashChars = 31;

struct State {
  uint32_t p[18];
  uint32_t s[4][256];

  State() {
    std::memcpy(p, blowfish::kInitP, sizeof p);
    std::memcpy(s, blowfish::kInitS, sizeof s);
  }

  uint32_t F(uint32_t x) const {
    return ((s[0][x >> 24] + s[1][(x >> 16) & 0xff]) ^ s[2][(x >> 8) & 0xff]) + s[3][x & 0xff];
  }

  void Encrypt(uint32_t& l, uint32_t& r) const {
    // Each pass does two rounds with the halves in exchanged roles, so no swap is needed inside
    // the loop; the crossed assignment at the end makes up for it.
    uint32_t xl = l ^ p[0], xr = r;
    for (int i = 1; i <= 16; i += 2) {
      xr ^= F(xl) ^ p[i];
      xl ^= F(xr) ^ p[i + 1];
    }
    xr ^= p[17];
    l = xr;
    r = xl;
  }
};

// The next 32 bits of data read cyclically from pos.
uint32_t StreamWord(std::string_view data, size_t& pos) {
  uint32_t w = 0;
  for (int i = 0; i < 4; ++i) {
    // The wrap is tested before each read, so data must hold at least one byte. The callers pass a
    // 16-byte salt or a key that ends in a zero byte.
    if (pos >= data.size()) pos = 0;
    w = w << 8 | uint8_t(data[pos++]);
  }
  return w;
}

// Blowfish's key schedule, with the salt mixed into every block when one is given.
void ExpandKey(State& st, std::string_view salt, std::string_view key) {
  size_t kpos = 0;
  // 18 words take 72 bytes, with a shorter key repeated to fill them. Key bytes after the 72nd do
  // not reach the state.
  for (uint32_t& w : st.p) w ^= StreamWord(key, kpos);
  size_t spos = 0;
  uint32_t l = 0, r = 0;
  // l, r and the salt position carry over from call to call, so each pair written depends on all
  // pairs before it. The order of the two loops below is therefore part of the algorithm.
  auto next = [&](uint32_t& a, uint32_t& b) {
    if (!salt.empty()) {
      l ^= StreamWord(salt, spos);
      r ^= StreamWord(salt, spos);
    }
    st.Encrypt(l, r);
    a = l;
    b = r;
  };
  for (int i = 0; i < 18; i += 2) next(st.p[i], st.p[i + 1]);
  for (auto& box : st.s) {
    for (int i = 0; i < 256; i += 2) next(box[i], box[i + 1]);
  }
}

// bcrypt's own base64: its alphabet, no padding.
const lib::encoding::base64::Encoding& Radix64() {
  static const lib::encoding::base64::Encoding enc(kAlphabet, 0);
  return enc;
}

std::string Encode(const uint8_t* data, size_t n) {
  return Radix64().EncodeToString(std::string_view(reinterpret_cast<const char*>(data), n));
}

// The 31 hash characters for a password, cost and decoded salt.
std::string RawHash(std::string_view password, int cost, const uint8_t salt[kSaltLen]) {
  std::string key(password);
  key.push_back('\0');
  std::string_view salt_view(reinterpret_cast<const char*>(salt), kSaltLen);
  State st;
  ExpandKey(st, salt_view, key);
  // Cost 10 gives 1024 rounds of two key expansions each, and every further step of cost doubles
  // the time.
  const uint64_t rounds = uint64_t(1) << cost;
  for (uint64_t i = 0; i < rounds; ++i) {
    ExpandKey(st, {}, key);
    ExpandKey(st, {}, salt_view);
  }
  static constexpr char kMagic[] = "OrpheanBeholderScryDoubt";
  uint32_t c[6];
  size_t pos = 0;
  for (uint32_t& w : c) w = StreamWord(std::string_view(kMagic, 24), pos);
  for (int i = 0; i < 64; ++i) {
    for (int j = 0; j < 6; j += 2) st.Encrypt(c[j], c[j + 1]);
  }
  uint8_t out[24];
  for (int i = 0; i < 6; ++i) {
    out[4 * i] = uint8_t(c[i] >> 24);
    out[4 * i + 1] = uint8_t(c[i] >> 16);
    out[4 * i + 2] = uint8_t(c[i] >> 8);
    out[4 * i + 3] = uint8_t(c[i]);
  }
  key.assign(key.size(), '\0');
  // Only 23 of the 24 bytes are encoded, as is usual for bcrypt; the last one would make 32
  // characters and break the fixed length.
  return Encode(out, 23);
}

}  // namespace

lib::Result<std::string> BcryptHashWithSalt(std::string_view password, int cost, std::string_view salt) {
  if (cost < kBcryptMinCost || cost > kBcryptMaxCost) {
    return Fail(lib::errors::Errorf("crypto/bcrypt: cost %d is outside allowed range (%d,%d)", cost, kBcryptMinCost,
                                    kBcryptMaxCost));
  }
  if (salt.size() != kSaltLen) return Fail(lib::errors::New("crypto/bcrypt: salt must be 16 bytes"));
  const auto* s = reinterpret_cast<const uint8_t*>(salt.data());
  // The cost always takes two digits, so 4 is written "04"; BcryptVerify reads the fields at fixed
  // positions.
  std::string text = lib::fmt::Sprintf("$2a$%02d$", cost);
  text += Encode(s, kSaltLen);
  text += RawHash(password, cost, s);
  return text;
}

lib::Result<std::string> BcryptHash(std::string_view password, int cost) {
  auto salt = RandomBytes(kSaltLen);
  if (!salt) return Fail(salt.error());
  return BcryptHashWithSalt(password, cost, *salt);
}

bool BcryptVerify(std::string_view password, std::string_view hash_text) {
  // "$2a$10$" + salt + hash.
  if (hash_text.size() != 7 + kSaltChars + kHashChars) return false;
  if (hash_text[0] != '$' || hash_text[1] != '2' || hash_text[3] != '$' || hash_text[6] != '$') return false;
  char minor = hash_text[2];
  // The three versions are computed in the same way here.
  if (minor != 'a' && minor != 'b' && minor != 'y') return false;
  if (hash_text[4] < '0' || hash_text[4] > '9' || hash_text[5] < '0' || hash_text[5] > '9') return false;
  int cost = (hash_text[4] - '0') * 10 + (hash_text[5] - '0');
  if (cost < kBcryptMinCost || cost > kBcryptMaxCost) return false;
  auto salt = Radix64().DecodeString(hash_text.substr(7, kSaltChars));
  if (!salt || salt->size() != kSaltLen) return false;
  std::string want(hash_text.substr(7 + kSaltChars));
  return ConstantTimeEqual(RawHash(password, cost, reinterpret_cast<const uint8_t*>(salt->data())), want);
}

}  // namespace libquarn::crypto
