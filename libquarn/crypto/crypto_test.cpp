/*
 * Checks key derivation, the secret formats, padding, password hashes and key settings. Fixed
 * texts made by other means pin the formats themselves, since a round trip alone would still pass
 * if both directions changed together. Other tests cover size limits, the exact error texts,
 * near-miss passwords and use from several threads. Two helpers are process-wide in effect: the
 * log capture and the environment variables, which their tests set and put back or unset.
 */
#include "libquarn/crypto/crypto.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <atomic>
#include <thread>
#include <vector>

#include "lib/diaglog/diaglog.h"
#include "lib/encoding/base64/base64.h"
#include "libquarn/crypto/bcrypt.h"
#include "libquarn/crypto/gzip.h"
#include "libquarn/crypto/primitives.h"

namespace libquarn::crypto {
namespace {

const char* kFuture = "Unknown encryption format, probably from the future - is a software upgrade available?";

// Both keys were derived with the openssl command line (PBKDF2, SHA-512, 100 rounds,
// 24 bytes) from the package's two salts.
TEST(LoginKeys, MatchIndependentDerivation) {
  // If one of these values changes, keys already derived from the same passwords no longer match.
  EXPECT_EQ(PassToLKEY("password").value(), "1cF4hnpr6B6Uhg7Pm7+B2RW5ilaji+tg");
  EXPECT_EQ(PassToRKEY("password").value(), "yD69ddLGg49MJLVZD5777A8q9n45QUgY");
  EXPECT_EQ(PassToLKEY("").value(), "1+GHSq3AoHH6EwLod+8/JBL1xPr/Tkqr");
  for (std::string pw : {"", "x", "a much longer password with ünïcödé"}) {
    std::string l = PassToLKEY(pw).value();
    EXPECT_EQ(l.size(), 32u);
    // No '=' may appear, because 24 bytes fill their base64 groups completely.
    EXPECT_EQ(l.find('='), std::string::npos);
    EXPECT_EQ(l, PassToLKEY(pw).value());
    // The two salts must keep the keys apart for the same password.
    EXPECT_NE(l, PassToRKEY(pw).value());
  }
}

// A method-A text made with the openssl command line: key = PBKDF2-SHA-1 of the key
// text over bytes 0-7, AES-256-CBC with PKCS#7 under the IV of bytes 8-23.
TEST(Secrets, DecryptsIndependentMethodAText) {
  // 56 raw bytes: 8 of salt, 16 of IV and 32 of ciphertext, for a plaintext of 20 bytes.
  const char* text = "AAECAwQFBgfw4NDAsKCQgHBgUEAwIBAAALGNCIj4pElCHkdbWHZrMp6UYj8gDvGMWWJyFVyg7ao=";
  EXPECT_EQ(DecryptString(text, "correct-horse", kFormatMethodA).value(), "Storage Vault secret");
  auto wrong = DecryptString(text, "wrong-horse", kFormatMethodA);
  // A wrong key normally ends in a padding error, but the decrypted last bytes can look like valid
  // padding by chance. Both outcomes are accepted, as long as the real plaintext does not come
  // out.
  if (!wrong) EXPECT_EQ(wrong.error().Text(), "invalid padding");
  else EXPECT_NE(*wrong, "Storage Vault secret");
}

TEST(Secrets, RoundTripsEveryFormat) {
  const std::string plain = "s3cr3t with\0zero and more than one block of text", key = "account password";
  for (int f : {kFormatPlain, kFormatMethodA, kFormatMethodB, kFormatMethodARecoverable}) {
    auto a = EncryptString(plain, key, f);
    ASSERT_TRUE(a) << f;
    EXPECT_EQ(DecryptString(*a, key, f).value(), plain) << f;
    if (f != kFormatPlain) {
      // Encrypting the same input twice must give different texts. Format 0 is left out because it
      // returns its input.
      EXPECT_NE(*a, EncryptString(plain, key, f).value()) << "fresh salt and IV for format " << f;
    }
  }
  EXPECT_EQ(EncryptString("as is", key, kFormatPlain).value(), "as is");
}

TEST(Secrets, LayoutSizes) {
  // The raw size is 24 bytes of salt and IV plus the padded plaintext: 15 bytes pad to 16 and give
  // 40, while 16 bytes need a whole extra block and give 56.
  struct { size_t plain; size_t raw; } cases[] = {{0, 40}, {1, 40}, {15, 40}, {16, 56}, {17, 56}};
  for (auto c : cases) {
    std::string t = EncryptString(std::string(c.plain, 'p'), "k", kFormatMethodA).value();
    EXPECT_EQ(lib::encoding::base64::DecodeString(t).value().size(), c.raw) << c.plain;
    // Padded base64 writes 4 characters for every started group of 3 bytes, so 40 raw bytes give
    // 56 characters.
    EXPECT_EQ(t.size(), 4 * ((c.raw + 2) / 3)) << c.plain;
  }
  // An empty plaintext is one whole block of padding.
  std::string raw = lib::encoding::base64::DecodeString(EncryptString("", "k", kFormatMethodA).value()).value();
  EXPECT_EQ(DecryptString(lib::encoding::base64::EncodeToString(raw), "k", kFormatMethodA).value(), "");
}

TEST(Secrets, MethodBIsGzipInsideMethodA) {
  std::string t = EncryptString("report text", "k", kFormatMethodB).value();
  std::string inner = DecryptString(t, "k", kFormatMethodA).value();
  // Reading the text as format 2000 removes only the encryption and leaves the gzip data. The
  // comparison needs compression to give the same bytes for the same input.
  EXPECT_EQ(inner, GzipCompress("report text", 9).value());
  // A method-A text that is not gzip inside fails as decompression.
  std::string a = EncryptString("not gzip", "k", kFormatMethodA).value();
  // The decryption itself succeeds here, so the error has to come from the gzip step.
  EXPECT_EQ(DecryptString(a, "k", kFormatMethodB).error().Text(), "gzip: invalid header");
}

TEST(Secrets, RecoveryKeyOpensFormat2002Only) {
  std::string t = EncryptString("vault key", "pw", kFormatMethodARecoverable).value();
  std::string rkey = PassToRKEY("pw").value();
  EXPECT_EQ(DecryptString_Rkey(t, rkey, kFormatMethodARecoverable).value(), "vault key");
  // Format 2002 is method A with the recovery key as key text, so opening it as format 2000 with
  // that key works too.
  EXPECT_EQ(DecryptString(t, rkey, kFormatMethodA).value(), "vault key");
  EXPECT_EQ(DecryptString_Rkey("x", rkey, kFormatPlain).value(), "x");
  for (int f : {kFormatMethodA, kFormatMethodB}) {
    std::string other = EncryptString("v", "pw", f).value();
    // These secrets are keyed by "pw" itself, so the recovery key is refused before any decryption
    // is tried.
    EXPECT_EQ(DecryptString_Rkey(other, rkey, f).error().Text(), "Operation is unsupported for this encryption method");
  }
  EXPECT_EQ(DecryptString_Rkey(t, rkey, 1).error().Text(), "Bad encryption format");
  EXPECT_EQ(DecryptString_Rkey(t, rkey, 2003).error().Text(), kFuture);
}

TEST(Secrets, FormatAndDataErrors) {
  // Numbers below 2000 other than 0 are bad formats, negative ones included; those above 2002
  // count as future ones, but only when decrypting.
  EXPECT_EQ(DecryptString("x", "k", 1).error().Text(), "Bad encryption format");
  EXPECT_EQ(DecryptString("x", "k", 1999).error().Text(), "Bad encryption format");
  EXPECT_EQ(DecryptString("x", "k", -1).error().Text(), "Bad encryption format");
  EXPECT_EQ(DecryptString("x", "k", 2003).error().Text(), kFuture);
  EXPECT_EQ(DecryptString("x", "k", 9999).error().Text(), kFuture);
  EXPECT_EQ(EncryptString("x", "k", 2003).error().Text(), "Bad encryption format");
  EXPECT_EQ(EncryptString("x", "k", 1).error().Text(), "Bad encryption format");

  // 23 bytes are one short of salt and IV. 24 bytes leave no ciphertext, and 41 leave 17 bytes,
  // which is not a whole number of blocks.
  EXPECT_EQ(DecryptString(lib::encoding::base64::EncodeToString(std::string(23, 'a')), "k", kFormatMethodA).error().Text(), "Ciphertext too short");
  EXPECT_EQ(DecryptString(lib::encoding::base64::EncodeToString(std::string(24, 'a')), "k", kFormatMethodA).error().Text(), "invalid data length");
  EXPECT_EQ(DecryptString(lib::encoding::base64::EncodeToString(std::string(24 + 17, 'a')), "k", kFormatMethodA).error().Text(),
            "invalid data length");
  // Byte 3 is the space, the first character outside the base64 alphabet.
  EXPECT_EQ(DecryptString("not base64!", "k", kFormatMethodA).error().Text(), "illegal base64 data at input byte 3");
}

TEST(Secrets, Pkcs7) {
  // Empty input still gets a full block, each byte holding the count 16.
  EXPECT_EQ(Pkcs7Pad("", 16).value(), std::string(16, '\x10'));
  EXPECT_EQ(Pkcs7Pad("abc", 4).value(), "abc\x01");
  EXPECT_EQ(Pkcs7Pad("abcd", 4).value(), "abcd\x04\x04\x04\x04");
  EXPECT_EQ(Pkcs7Pad("a", 0).error().Text(), "invalid blocklen");
  EXPECT_EQ(Pkcs7Unpad("abc\x01", 4).value(), "abc");
  EXPECT_EQ(Pkcs7Unpad("a", 0).error().Text(), "invalid blocklen");
  EXPECT_EQ(Pkcs7Unpad("", 4).error().Text(), "invalid data length");
  EXPECT_EQ(Pkcs7Unpad("abcde", 4).error().Text(), "invalid data length");
  // The explicit length keeps the zero byte in the string. A count of 0 is refused, as is 5 in a
  // block of 4, and a count of 2 when the byte before the last is not also 2.
  EXPECT_EQ(Pkcs7Unpad(std::string("abc\0", 4), 4).error().Text(), "invalid padding");
  EXPECT_EQ(Pkcs7Unpad("abc\x05", 4).error().Text(), "invalid padding");
  EXPECT_EQ(Pkcs7Unpad("ab\x01\x02", 4).error().Text(), "invalid padding");
}

// Collects log lines for as long as it lives, by replacing the output of the whole process; the
// destructor restores standard error and the usual flags. The callback holds the object's address,
// so the object must not be copied or moved while it is in use.
class CaptureLog {
 public:
  CaptureLog() {
    // Without flags the lines carry no prefix such as a time, so they can be compared exactly.
    lib::diaglog::SetFlags(0);
    lib::diaglog::SetOutput([this](std::string_view s) { lines.emplace_back(s); return lib::Error(); });
  }
  ~CaptureLog() {
    lib::diaglog::SetOutput(lib::diaglog::WriteStderr);
    lib::diaglog::SetFlags(lib::diaglog::kStdFlags);
  }
  std::vector<std::string> lines;
};

TEST(PasswordHashes, CheckEveryFormat) {
  const std::string pw = "hunter2", lkey = PassToLKEY(pw).value();
  // Each stored value is made from the same password in the form its format expects. The directly
  // made bcrypt hashes use cost 4, the lowest allowed, to keep the many checks quick.
  struct Case { int format; std::string stored; } cases[] = {
      {kHashPlain, pw},
      {kHashBcrypt, lib::encoding::base64::EncodeToString(BcryptHash(pw, 4).value())},
      {kHashBcryptSha512, lib::encoding::base64::EncodeToString(BcryptHash(Sha512(pw), 4).value())},
      {kHashSha1Hex, "f3bbbd66a63d4bf1747940578ec3d0103530e21d"},
      {kHashLkey, lkey},
      {kHashLkeyBcrypt, HashSet_Lkey(lkey, kHashLkeyBcrypt).value()},
      {kHashLkeyBcryptSha512, HashSet_Lkey(lkey, kHashLkeyBcryptSha512).value()},
  };
  // A comparison that stops at the shorter text would pass a prefix or an extension of
  // the password. (Trailing zero bytes are left out: HMAC pads its key with them, so
  // the login-key derivation cannot tell them apart.)
  const std::string near[] = {"hunter3", "hunter", "hunter2x", "hunter2 ", "", "Hunter2"};
  for (const auto& c : cases) {
    EXPECT_TRUE(HashCheck_Password(pw, c.format, c.stored)) << c.format;
    for (const std::string& other : near) EXPECT_FALSE(HashCheck_Password(other, c.format, c.stored)) << c.format << " " << other;
  }
  // The stored side of the plain and login-key formats, cut short or extended.
  for (int format : {kHashPlain, kHashLkey}) {
    const std::string stored = format == kHashPlain ? pw : lkey;
    // Cut by one character, extended by one, and empty: a comparison over the shorter length alone
    // would accept some of these.
    for (const std::string& bad : {stored.substr(0, stored.size() - 1), stored + "x", std::string()}) {
      EXPECT_FALSE(HashCheck_Password(pw, format, bad)) << format << " " << bad;
    }
  }
  // 4 is no known format, so even the password itself as stored value must not match.
  EXPECT_FALSE(HashCheck_Password(pw, 4, pw));
  EXPECT_FALSE(HashCheck_Password(pw, kHashBcrypt, "not base64!"));
  EXPECT_EQ(HashSet_Lkey(lkey, kHashLkeyBcrypt).value().size(), 80u);
  EXPECT_EQ(HashSet_Lkey(lkey, kHashLkey).value(), lkey);
  EXPECT_EQ(HashSet_Lkey(lkey, kHashBcrypt).error().Text(), "Format not LKEY");
  // Sweeps the numbers around the valid range, so that a neighbour such as 99 or 103 cannot slip
  // in.
  for (int f = -1; f < 200; ++f) EXPECT_EQ(HashformatIsLKEY(f), f >= 100 && f <= 102) << f;
}

TEST(PasswordHashes, LoginKeyChecks) {
  const std::string pw = "hunter2", lkey = PassToLKEY(pw).value();
  CaptureLog log;
  EXPECT_TRUE(HashCheck_Lkey(lkey, kHashPlain, pw));
  EXPECT_FALSE(HashCheck_Lkey(lkey, kHashPlain, "other"));
  EXPECT_TRUE(HashCheck_Lkey(lkey, kHashLkeyBcrypt, HashSet_Lkey(lkey, kHashLkeyBcrypt).value()));
  // The supported formats must log nothing. This has to be checked before the two calls below,
  // which add one line each.
  EXPECT_TRUE(log.lines.empty());
  EXPECT_FALSE(HashCheck_Lkey(lkey, kHashBcryptSha512, "anything"));
  EXPECT_FALSE(HashCheck_Lkey(lkey, 7, "anything"));
  // The newline is added by the logger; the message in the code has none.
  EXPECT_EQ(log.lines, (std::vector<std::string>(2, "Couldn't determine valid LKEY auth for old-style password format\n")));
}

// A login key whose SHA-512 digest has a zero byte early on: the check covers all 64
// bytes, so the digest cut at its zero byte does not match.
TEST(PasswordHashes, Format102HashesTheWholeDigest) {
  std::string lkey;
  // A given byte is zero about once in 256 digests, so one of the first four is zero in roughly 1
  // of 64 candidates. The search therefore ends long before its limit and finds the same key on
  // every run.
  for (int i = 0; i < 100000 && lkey.empty(); ++i) {
    std::string cand = "lkey" + std::to_string(i);
    if (Sha512(cand).substr(0, 4).find('\0') != std::string::npos) lkey = cand;
  }
  ASSERT_FALSE(lkey.empty());
  std::string digest = Sha512(lkey);
  std::string stored = HashSet_Lkey(lkey, kHashLkeyBcryptSha512).value();
  EXPECT_TRUE(HashCheck_Lkey(lkey, kHashLkeyBcryptSha512, stored));
  EXPECT_FALSE(HashCheck_Lkey(lkey + "x", kHashLkeyBcryptSha512, stored));
  std::string text = lib::encoding::base64::DecodeString(stored).value();
  EXPECT_TRUE(BcryptVerify(digest, text));
  // Passes only if hashing goes by length; code that stopped at the zero byte would treat the cut
  // digest and the whole one alike.
  EXPECT_FALSE(BcryptVerify(digest.substr(0, digest.find('\0')), text));
  // Changing a byte after the zero byte changes the result.
  std::string tail = digest;
  // Index 63 is the last digest byte, so this shows that the hash reaches the very end.
  tail[63] ^= 1;
  EXPECT_FALSE(BcryptVerify(tail, text));
}

TEST(KeySettings, DefaultOverrideAndBadValues) {
  // Clears a value that may be set in the environment of the test run.
  unsetenv("QUARN_TEST_KEY");
  const std::string built_in("\x01\x02\x03\x04", 4);
  EXPECT_EQ(KeySetting("QUARN_TEST_KEY", built_in).value(), built_in);
  setenv("QUARN_TEST_KEY", "", 1);
  EXPECT_EQ(KeySetting("QUARN_TEST_KEY", built_in).value(), built_in);
  // Upper and lower case digits are both accepted; 8 digits give the 4 bytes that the built-in key
  // has.
  setenv("QUARN_TEST_KEY", "A0b1C2d3", 1);
  EXPECT_EQ(KeySetting("QUARN_TEST_KEY", built_in).value(), "\xa0\xb1\xc2\xd3");
  // Valid hexadecimal but only 3 bytes, so it passes decoding and fails on length. The next value
  // has the right length and fails in decoding.
  setenv("QUARN_TEST_KEY", "a0b1c2", 1);
  EXPECT_EQ(KeySetting("QUARN_TEST_KEY", built_in).error().Text(),
            "QUARN_TEST_KEY: the key must be 8 hexadecimal digits, not 6");
  setenv("QUARN_TEST_KEY", "a0b1c2zz", 1);
  EXPECT_EQ(KeySetting("QUARN_TEST_KEY", built_in).error().Text(), "QUARN_TEST_KEY: encoding/hex: invalid byte: \"z\"");
  unsetenv("QUARN_TEST_KEY");
  // With the variable unset, the built-in key is what gets measured.
  unsetenv(kDelegateKeyEnv);
  EXPECT_EQ(DelegateCredentialsKey().value().size(), 32u);
}

TEST(Secrets, ConcurrentUse) {
  std::vector<std::jthread> ts;
  std::atomic<int> ok{0};
  for (int i = 0; i < 4; ++i) {
    // i is copied because the loop goes on changing it while the threads run; ok is shared by
    // reference and therefore atomic.
    ts.emplace_back([&, i] {
      std::string p = "task " + std::to_string(i);
      auto t = EncryptString(p, "k", kFormatMethodB);
      if (t && DecryptString(*t, "k", kFormatMethodB).value_or("") == p) ++ok;
    });
  }
  // Destroying a jthread joins it, so all four tasks have finished before the count is read.
  ts.clear();
  EXPECT_EQ(ok.load(), 4);
}

}  // namespace
}  // namespace libquarn::crypto
