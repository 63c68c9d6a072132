// Known answers from independent sources: RFC 6070 (PBKDF2-HMAC-SHA-1), RFC 7914
// (scrypt), the published bcrypt vectors (also what libcrypt gives for them), and the
// openssl command line for the AES modes and a large-memory scrypt.
#include "libquarn/crypto/primitives.h"

#include <gtest/gtest.h>

#include "lib/encoding/base64/base64.h"
#include "libquarn/crypto/bcrypt.h"
#include "libquarn/crypto/gzip.h"

namespace libquarn::crypto {
namespace {

// For well-formed literals only, since it takes the value without looking for an error.
std::string Unhex(std::string_view h) { return HexDecode(h).value(); }

// The 25-byte case needs more than one 20-byte SHA-1 block, so it also covers joining and cutting
// blocks. The last row gives explicit string lengths, because a plain literal would end at its
// zero byte.
TEST(Primitives, Pbkdf2Rfc6070) {
  struct Case {
    std::string password, salt;
    int iterations;
    size_t len;
    const char* want;
  } cases[] = {
      {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
      {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
      {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
  };
  for (const auto& c : cases) {
    auto got = Pbkdf2(Digest::kSha1, c.password, c.salt, c.iterations, c.len);
    ASSERT_TRUE(got) << got.error().Text();
    EXPECT_EQ(HexEncode(*got), c.want) << c.password << " " << c.iterations;
  }
  // Zero iterations must be refused by the wrapper's own check.
  EXPECT_FALSE(Pbkdf2(Digest::kSha1, "p", "s", 0, 16));
}

TEST(Primitives, ScryptRfc7914AndLargeMemory) {
  // Empty password and salt are valid input, and N = 16 with r = p = 1 keeps this case tiny.
  auto a = Scrypt("", "", 16, 1, 1, 64);
  ASSERT_TRUE(a) << a.error().Text();
  EXPECT_EQ(HexEncode(*a),
            "77d6576238657b203b19ca42c18a0497f16b4844e3074ae8dfdffa3fede21442"
            "fcd0069ded0948f8326a753a0fc81f17e8d3e0fb2e0d3628cf35e20c38d18906");
  // Here p is 16, so the p term of the memory limit counts as well: 128 * 8 * 16 is 16384 bytes.
  auto b = Scrypt("password", "NaCl", 1024, 8, 16, 64);
  ASSERT_TRUE(b) << b.error().Text();
  EXPECT_EQ(HexEncode(*b),
            "fdbabe1c9d3472007856e7190d01e9fe7c6ad7cbc8237830e77376634b373162"
            "2eaf30d92e22a3886ff109279d9830dac727afb94a83ee6d8360cbdfa2cc0640");
  // 64 MiB of working memory: above OpenSSL's default limit.
  auto c = Scrypt("repository-password", Unhex("00112233445566778899aabbccddeeff"), 65536, 8, 1, 32);
  ASSERT_TRUE(c) << c.error().Text();
  EXPECT_EQ(HexEncode(*c), "1e2872ca0a48cf903575a157bba9f08d006e4bc0ee99b0cb7e88a94317bd69ae");

  EXPECT_FALSE(Scrypt("p", "s", 1000, 8, 1, 32));  // N not a power of two
  // With r = 0 the call must fail before the limit checks, which divide by r.
  EXPECT_FALSE(Scrypt("p", "s", 16, 0, 1, 32));
}

TEST(Primitives, AesModesMatchOpenSSLCommandLine) {
  const std::string key256 = Unhex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  const std::string iv = Unhex("f0e0d0c0b0a090807060504030201000");
  // The same 16-byte block twice: chaining makes the two halves of the ciphertext differ, which
  // ECB would not do.
  auto cbc = Aes256CbcEncrypt(key256, iv, "sixteen byte msgsixteen byte msg");
  ASSERT_TRUE(cbc);
  EXPECT_EQ(HexEncode(*cbc), "f630841babe9eedbedb6c13a40ce8ac8adab31c871f40ef3b813fa5ca08ee56a");
  EXPECT_EQ(Aes256CbcDecrypt(key256, iv, *cbc).value(), "sixteen byte msgsixteen byte msg");
  // Eleven bytes are not a whole block, and there is no padding to fill them up.
  EXPECT_FALSE(Aes256CbcEncrypt(key256, iv, "not a block"));
  // The data is a full block here, so the refusal comes from the five-byte key.
  EXPECT_FALSE(Aes256CbcEncrypt("short", iv, std::string(16, 'x')));

  // The counter wraps from all ones to zero across the 24 bytes.
  const std::string ones(16, '\xff');
  // The first 16 bytes use the all-ones counter and the remaining 8 use the zero counter that
  // follows it.
  auto ctr = Aes256Ctr(key256, ones, "counter mode, any length");
  ASSERT_TRUE(ctr);
  EXPECT_EQ(HexEncode(*ctr), "8af6917338c202fa3ee8751e71af36808bb06cd3442eebb8");
  EXPECT_EQ(Aes256Ctr(key256, ones, *ctr).value(), "counter mode, any length");

  // One 16-byte block with a 16-byte key; this mode takes no IV.
  auto ecb = Aes128EcbEncrypt(Unhex("2b7e151628aed2a6abf7158809cf4f3c"), "one block 16 byt");
  ASSERT_TRUE(ecb);
  EXPECT_EQ(HexEncode(*ecb), "28f51cdd23b468c97e31c14701ea0dfb");
}

TEST(Primitives, DigestsAndHex) {
  EXPECT_EQ(HexEncode(Sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(HexEncode(Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Compares the first 16 of the 64 digest bytes, as 32 hex characters.
  EXPECT_EQ(HexEncode(Sha512("abc")).substr(0, 32), "ddaf35a193617abacc417349ae204131");
  EXPECT_EQ(HexEncode(HmacSha256("key", "The quick brown fox jumps over the lazy dog")),
            "f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8");
  // Covers mixed letter case; the expected string needs its length of 2 because it begins with a
  // zero byte.
  EXPECT_EQ(HexDecode("00fF").value(), std::string("\x00\xff", 2));
  // One failure for each check in the decoder: an odd length here, characters that are not hex
  // digits next.
  EXPECT_FALSE(HexDecode("abc"));
  EXPECT_FALSE(HexDecode("zz"));
  EXPECT_TRUE(ConstantTimeEqual("abc", "abc"));
  EXPECT_FALSE(ConstantTimeEqual("abc", "abd"));
  EXPECT_FALSE(ConstantTimeEqual("abc", "abcd"));
}

TEST(Gzip, BareHeaderAndRoundTrip) {
  // Header fixed by the format (no name, time 0, best-compression flag, OS 255); the
  // deflate body and trailer are Python's zlib output for the same input.
  auto z = GzipCompress("hello hello hello hello", 9);
  ASSERT_TRUE(z);
  // The first 10 bytes are the header and the last 8 the trailer: the CRC, then the input length
  // in little-endian order, where 17000000 means 23 bytes.
  EXPECT_EQ(HexEncode(*z), "1f8b08000000000002ffcb48cdc9c957c8402701e3513d8d17000000");
  EXPECT_EQ(GzipDecompress(*z).value(), "hello hello hello hello");
  // Concatenated members decompress as one stream.
  EXPECT_EQ(GzipDecompress(*z + GzipCompress("!", 9).value()).value(), "hello hello hello hello!");

  std::string corrupt = *z;
  // The trailer is 4 CRC bytes followed by 4 length bytes, so the sixth byte from the end is the
  // third byte of the CRC.
  corrupt[corrupt.size() - 6] ^= 1;  // CRC
  EXPECT_EQ(GzipDecompress(corrupt).error().Text(), "gzip: invalid checksum");
  // Dropping 3 bytes cuts into the length field: the data itself is complete, yet the stream must
  // still count as unfinished.
  EXPECT_EQ(GzipDecompress(z->substr(0, z->size() - 3)).error().Text(), "unexpected EOF");
  // At 20 bytes this is long enough for a header, so it fails on the first bytes and not as
  // truncated input.
  EXPECT_EQ(GzipDecompress("plain text, not gzip").error().Text(), "gzip: invalid header");
  EXPECT_FALSE(GzipCompress("x", 42));
}

// Published bcrypt vectors; the same hashes come from libcrypt's crypt(3).
TEST(Bcrypt, PublishedVectors) {
  struct { const char* password; const char* hash; } cases[] = {
      {"", "$2a$06$DCq7YPn5Rq63x1Lad4cll.TV4S6ytwfsfvkgY8jIucDrjc8deX1s."},
      {"", "$2a$08$HqWuK6/Ng6sg9gQzbLrgb.Tl.ZHfXLhvt/SgVyWhQqgqcZ7ZuUtye"},
      {"a", "$2a$06$m0CrhHm10qJ3lXRY.5zDGO3rS2KdeeWLuGmsfGlMfOxih58VYVfxe"},
      {"abc", "$2a$06$If6bvum7DFjUnE9p2uDeDu0YHzrHM6tf.iqN8.yx.jNN1ILEf7h0i"},
      {"abcdefghijklmnopqrstuvwxyz", "$2a$06$.rCVZVOThsIa97pEDOxvGuRRgzG64bvtJ0938xuqzv18d3ZpQhstC"},
      {"~!@#$%^&*()      ~!@#$%^&*()PNBFRD", "$2a$06$fPIsBO8qRqkjj273rfaOI.HtSV9jLDpTbZn782DC6/t7qT67P6FfO"},
      {"U*U", "$2a$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(BcryptVerify(c.password, c.hash)) << c.hash;
    // The longest password here has 34 bytes, well under the 72 that bcrypt reads, so the added
    // character must change the result.
    EXPECT_FALSE(BcryptVerify(std::string(c.password) + "x", c.hash)) << c.hash;
  }
  // Making a hash with the salt of a vector gives the vector's text.
  std::string salt;
  // In bcrypt's base64 alphabet "C" is 4, or 000100 in bits; four of them make the bytes 10 41 04.
  // Five such triples and a final 10 give the 16 salt bytes, written as 21 times "C" and a dot.
  for (int i = 0; i < 5; ++i) salt += "\x10\x41\x04";
  salt += "\x10";
  EXPECT_EQ(BcryptHashWithSalt("U*U", 5, salt).value(), "$2a$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW");
}

TEST(Bcrypt, MadeHashesVerifyAndZeroBytesCount) {
  auto h = BcryptHash("secret", 4);
  ASSERT_TRUE(h);
  // Seven characters of prefix and cost, 22 of salt and 31 of hash make 60.
  EXPECT_EQ(h->size(), 60u);
  EXPECT_EQ(h->substr(0, 7), "$2a$04$");
  EXPECT_TRUE(BcryptVerify("secret", *h));
  EXPECT_FALSE(BcryptVerify("secreT", *h));
  EXPECT_NE(*h, BcryptHash("secret", 4).value());  // new salt each time

  // Bytes after a zero byte are part of the password.
  const std::string with_zero("ab\0cd", 5);
  auto z = BcryptHash(with_zero, 4);
  ASSERT_TRUE(z);
  EXPECT_TRUE(BcryptVerify(with_zero, *z));
  EXPECT_FALSE(BcryptVerify("ab", *z));
  // Differs from the real password only in the last byte, after the zero, so stopping at the zero
  // would wrongly accept it.
  EXPECT_FALSE(BcryptVerify(std::string("ab\0cx", 5), *z));

  // Cost 3 is below bcrypt's minimum of 4, the cost used for the hashes above.
  EXPECT_FALSE(BcryptHash("x", 3));
  EXPECT_FALSE(BcryptVerify("", "$2a$06$DCq7YPn5Rq63x1Lad4cll.TV4S6ytwfsfvkgY8jIucDrjc8deX1s"));  // short
  // This and its neighbours alter the first published vector, whose password is empty, so only the
  // damage can cause the refusal: here an unaccepted version letter.
  EXPECT_FALSE(BcryptVerify("", "$2x$06$DCq7YPn5Rq63x1Lad4cll.TV4S6ytwfsfvkgY8jIucDrjc8deX1s."));
  // The "!" stands within the 22 salt characters and is not in bcrypt's base64 alphabet.
  EXPECT_FALSE(BcryptVerify("", "$2a$06$DCq7YPn5Rq63x1Lad4cl!.TV4S6ytwfsfvkgY8jIucDrjc8deX1s."));
}

}  // namespace
}  // namespace libquarn::crypto
