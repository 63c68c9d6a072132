/*
 * Derives login and recovery keys from a password, encrypts and decrypts secrets by format number,
 * and makes and checks password hashes. EncryptString and DecryptString choose a format and share
 * one pair of method A helpers; the other encrypted formats only change what goes in, by gzip, or
 * which key text is used. The two public hash checks first bring their input to the form the
 * stored hash was made from, then meet in HashCheck. Format numbers are kept beside the data, not
 * in it, so the caller must supply the right one.
 */
#include "libquarn/crypto/crypto.h"

#include <cstdlib>

#include "lib/diaglog/diaglog.h"
#include "lib/encoding/base64/base64.h"
#include "libquarn/crypto/bcrypt.h"
#include "libquarn/crypto/gzip.h"
#include "libquarn/crypto/primitives.h"

namespace libquarn::crypto {
namespace {

// The salts of the two password-derived keys. They are part of the protocol: the
// backup server holds the login key's salt and derives login keys with it, so neither
// may ever change.
constexpr std::string_view kLoginKeySalt{"\x6b\x1d\xe3\x92\x4f\x07\xb8\x5c", 8};
constexpr std::string_view kRecoveryKeySalt{"\xd4\x39\x80\x2e\xa7\x61\xfc\x15", 8};
constexpr int kPermutedKeyIterations = 100;
// 24 bytes become exactly 32 base64 characters, with no padding.
constexpr size_t kPermutedKeyBytes = 24;

// This count is not written into the stored text, so encryption and decryption must share it;
// another value would leave existing secrets unreadable.
constexpr int kMethodAIterations = 4096;
constexpr size_t kSaltBytes = 8;
constexpr size_t kIvBytes = 16;
constexpr int kBcryptCost = 10;

// The delegate's built-in credentials key.
constexpr std::string_view kDelegateKey{
    "\x3e\x91\x0c\x5a\xd7\x28\x66\xb3\x4f\xe2\x17\x8d\xa0\x59\xc4\x3b"
    "\x72\x0e\x95\xfa\x2d\x68\xb1\x04\xcf\x83\x5e\x1a\xe9\x36\x7d\xa2",
    32};

lib::Result<std::string> PassToPermutedKey(std::string_view password, std::string_view salt) {
  auto raw = Pbkdf2(Digest::kSha512, password, salt, kPermutedKeyIterations, kPermutedKeyBytes);
  if (!raw) return Fail(raw.error());
  return lib::encoding::base64::EncodeToString(*raw);
}

// The result is base64 of salt (8 bytes), IV (16) and ciphertext, in that order. A plaintext of 20
// bytes is padded to 32, which makes 56 raw bytes and 76 characters. Salt and IV are drawn anew on
// each call, so equal inputs give different texts.
lib::Result<std::string> EncryptMethodA(std::string_view plaintext, std::string_view key_text) {
  auto salt = RandomBytes(kSaltBytes);
  if (!salt) return Fail(salt.error());
  auto iv = RandomBytes(kIvBytes);
  if (!iv) return Fail(iv.error());
  auto key = Pbkdf2(Digest::kSha1, key_text, *salt, kMethodAIterations, 32);
  if (!key) return Fail(key.error());
  auto padded = Pkcs7Pad(plaintext, 16);
  if (!padded) return Fail(padded.error());
  auto ct = Aes256CbcEncrypt(*key, *iv, *padded);
  if (!ct) return Fail(ct.error());
  return lib::encoding::base64::EncodeToString(*salt + *iv + *ct);
}

lib::Result<std::string> DecryptMethodA(std::string_view stored, std::string_view key_text) {
  auto raw = lib::encoding::base64::DecodeString(stored);
  if (!raw) return Fail(raw.error());
  // The slices below are views into raw, which has to live until decryption is done.
  std::string_view all(*raw);
  // Must come before the slicing, since substr throws when it starts past the end. Exactly 24
  // bytes pass here and are refused below for having no ciphertext.
  if (all.size() < kSaltBytes + kIvBytes) return Fail(lib::errors::New("Ciphertext too short"));
  auto key = Pbkdf2(Digest::kSha1, key_text, all.substr(0, kSaltBytes), kMethodAIterations, 32);
  if (!key) return Fail(key.error());
  std::string_view iv = all.substr(kSaltBytes, kIvBytes);
  std::string_view ct = all.substr(kSaltBytes + kIvBytes);
  if (ct.empty() || ct.size() % 16 != 0) return Fail(lib::errors::New("invalid data length"));
  auto padded = Aes256CbcDecrypt(*key, iv, ct);
  if (!padded) return Fail(padded.error());
  return Pkcs7Unpad(*padded, 16);
}

lib::Error BadFormat() { return lib::errors::New("Bad encryption format"); }
lib::Error FutureFormat() {
  return lib::errors::New("Unknown encryption format, probably from the future - is a software upgrade available?");
}

// The candidate must already suit the format: the password for formats 0 to 3, the login key for
// 100 to 102. An unknown format or a stored text that cannot be decoded counts as no match.
bool HashCheck(std::string_view candidate, int format, std::string_view stored) {
  switch (format) {
    case kHashPlain:
    case kHashLkey:
      return ConstantTimeEqual(candidate, stored);
    case kHashBcrypt:
    case kHashLkeyBcrypt: {
      // The bcrypt text is itself stored in base64.
      auto text = lib::encoding::base64::DecodeString(stored);
      return text && BcryptVerify(candidate, *text);
    }
    case kHashBcryptSha512:
    case kHashLkeyBcryptSha512: {
      auto text = lib::encoding::base64::DecodeString(stored);
      // The raw digest is 64 bytes, so with bcrypt's closing zero byte it stays within the 72
      // bytes that bcrypt uses, however long the candidate is.
      return text && BcryptVerify(Sha512(candidate), *text);
    }
    case kHashSha1Hex:
      // Compared as text, so the stored digits must have the letter case that HexEncode writes.
      return ConstantTimeEqual(HexEncode(Sha1(candidate)), stored);
    default:
      return false;
  }
}

}  // namespace

lib::Result<std::string> PassToLKEY(std::string_view password) { return PassToPermutedKey(password, kLoginKeySalt); }
lib::Result<std::string> PassToRKEY(std::string_view password) { return PassToPermutedKey(password, kRecoveryKeySalt); }

lib::Result<std::string> Pkcs7Pad(std::string_view data, int block_len) {
  if (block_len < 1) return Fail(lib::errors::New("invalid blocklen"));
  // n runs from 1 to block_len, never 0: with blocks of 4, three bytes get one byte of padding and
  // four bytes get four. Unpadding can thus always rely on a last byte that gives the count.
  size_t n = size_t(block_len) - data.size() % size_t(block_len);
  std::string out(data);
  out.append(n, char(n));
  return out;
}

lib::Result<std::string> Pkcs7Unpad(std::string_view data, int block_len) {
  if (block_len < 1) return Fail(lib::errors::New("invalid blocklen"));
  if (data.empty() || data.size() % size_t(block_len) != 0) return Fail(lib::errors::New("invalid data length"));
  // The cast keeps a byte above 127 from turning negative where char is signed.
  size_t n = uint8_t(data.back());
  // Checked before the loop: n is now no larger than one block, and data holds at least one, so
  // the subtraction cannot wrap.
  if (n == 0 || n > size_t(block_len)) return Fail(lib::errors::New("invalid padding"));
  for (size_t i = data.size() - n; i < data.size(); ++i) {
    if (uint8_t(data[i]) != n) return Fail(lib::errors::New("invalid padding"));
  }
  return std::string(data.substr(0, data.size() - n));
}

lib::Result<std::string> EncryptString(std::string_view plaintext, std::string_view key_text, int format) {
  switch (format) {
    case kFormatPlain:
      return std::string(plaintext);
    case kFormatMethodA:
      return EncryptMethodA(plaintext, key_text);
    case kFormatMethodB: {
      // Compression has to come first, because encrypted bytes no longer compress.
      auto z = GzipCompress(plaintext, 9);
      if (!z) return Fail(z.error());
      return EncryptMethodA(*z, key_text);
    }
    case kFormatMethodARecoverable: {
      // Encrypting under the derived key, not the password, lets someone who holds only the
      // recovery key open the secret through DecryptString_Rkey.
      auto rkey = PassToRKEY(key_text);
      if (!rkey) return Fail(rkey.error());
      return EncryptMethodA(plaintext, *rkey);
    }
    default:
      return Fail(BadFormat());
  }
}

lib::Result<std::string> DecryptString(std::string_view stored, std::string_view key_text, int format) {
  switch (format) {
    case kFormatPlain:
      return std::string(stored);
    case kFormatMethodA:
      return DecryptMethodA(stored, key_text);
    case kFormatMethodB: {
      auto z = DecryptMethodA(stored, key_text);
      if (!z) return Fail(z.error());
      return GzipDecompress(*z);
    }
    case kFormatMethodARecoverable: {
      auto rkey = PassToRKEY(key_text);
      if (!rkey) return Fail(rkey.error());
      return DecryptMethodA(stored, *rkey);
    }
    default:
      // Numbers above 2002 are reported as coming from newer software; unused ones below, such as
      // 1999, are plain errors. EncryptString makes no such distinction.
      return Fail(format > kFormatMethodARecoverable ? FutureFormat() : BadFormat());
  }
}

lib::Result<std::string> DecryptString_Rkey(std::string_view stored, std::string_view recovery_key, int format) {
  switch (format) {
    case kFormatPlain:
      return std::string(stored);
    case kFormatMethodARecoverable:
      // The recovery key is used as it is; deriving it again would give a different key.
      return DecryptMethodA(stored, recovery_key);
    case kFormatMethodA:
    case kFormatMethodB:
      return Fail(lib::errors::New("Operation is unsupported for this encryption method"));
    default:
      return Fail(format > kFormatMethodARecoverable ? FutureFormat() : BadFormat());
  }
}

bool HashformatIsLKEY(int format) {
  return format == kHashLkey || format == kHashLkeyBcrypt || format == kHashLkeyBcryptSha512;
}

bool HashCheck_Password(std::string_view password, int format, std::string_view stored_hash) {
  // Login-key formats were made from the derived key, so the password goes through the same
  // derivation first. If that fails, the check fails.
  if (HashformatIsLKEY(format)) {
    auto lkey = PassToLKEY(password);
    return lkey && HashCheck(*lkey, format, stored_hash);
  }
  return HashCheck(password, format, stored_hash);
}

bool HashCheck_Lkey(std::string_view login_key, int format, std::string_view stored_hash) {
  std::string stored(stored_hash);
  if (format == kHashPlain) {
    // The stored hash is the password itself: compare login keys.
    auto lkey = PassToLKEY(stored);
    if (!lkey) return false;
    // Value and format change together, so that the final check compares two login keys as plain
    // text.
    stored = *lkey;
    format = kHashLkey;
  }
  // Formats 1 to 3 hash the password itself, which cannot be obtained from a login key, so no
  // comparison is possible.
  if (!HashformatIsLKEY(format)) {
    lib::diaglog::Print("Couldn't determine valid LKEY auth for old-style password format");
    return false;
  }
  return HashCheck(login_key, format, stored);
}

lib::Result<std::string> HashSet_Lkey(std::string_view login_key, int format) {
  switch (format) {
    case kHashLkey:
      return std::string(login_key);
    case kHashLkeyBcrypt:
    case kHashLkeyBcryptSha512: {
      // The 60-character bcrypt text becomes 80 characters of base64.
      auto text = BcryptHash(format == kHashLkeyBcrypt ? std::string(login_key) : Sha512(login_key), kBcryptCost);
      if (!text) return Fail(text.error());
      return lib::encoding::base64::EncodeToString(*text);
    }
    default:
      return Fail(lib::errors::New("Format not LKEY"));
  }
}

lib::Result<std::string> KeySetting(const char* env_name, std::string_view built_in) {
  const char* v = std::getenv(env_name);
  if (v == nullptr || *v == '\0') return std::string(built_in);
  auto key = HexDecode(v);
  if (!key) return Fail(lib::errors::Wrapf(key.error(), "%s", env_name));
  // Lengths are compared in decoded bytes but reported in digits: a built-in key of 32 bytes asks
  // for 64.
  if (key->size() != built_in.size()) {
    return Fail(lib::errors::Errorf("%s: the key must be %d hexadecimal digits, not %d", env_name,
                                    built_in.size() * 2, std::string_view(v).size()));
  }
  return key;
}

lib::Result<std::string> DelegateCredentialsKey() { return KeySetting(kDelegateKeyEnv, kDelegateKey); }

}  // namespace libquarn::crypto
