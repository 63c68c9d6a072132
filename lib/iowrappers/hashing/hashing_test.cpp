/*
 * Checks the hashing Writer and Reader against known digests, with small sources and destinations
 * standing around them. The writer tests compare digests taken between writes and after refused
 * writes. The reader test compares the digest of a drained stream with one computed by a bare Hash
 * over the same input.
 */
#include "lib/iowrappers/hashing/hashing.h"

#include <gtest/gtest.h>

#include <string>

namespace lib::iowrappers::hashing {
namespace {

// The high four bits come first, so the byte 0xba gives "ba".
std::string Hex(const std::vector<uint8_t>& d) {
  static const char* x = "0123456789abcdef";
  std::string s;
  for (uint8_t b : d) {
    s += x[b >> 4];
    s += x[b & 15];
  }
  return s;
}

// Published SHA-256 digests.
const char* kEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const char* kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(HashingWriter, DigestOfWhatWasWritten) {
  lib::io::BufferWriter dst;
  Writer w(dst, NewSha256());
  EXPECT_EQ(Hex(w.Sum()), kEmpty);

  ASSERT_TRUE(w.Write(lib::io::AsBytes("a")));
  ASSERT_TRUE(w.Write(lib::io::AsBytes("b")));
  // The prefix byte 0xff is put in front and not hashed: what follows it is the digest of "ab".
  // Taking it must leave the state alone, or the "c" written next could not complete the digest of
  // "abc".
  EXPECT_EQ(Hex(w.Sum({0xff})), std::string("ff") + "fb8e20fc2e4c3f248c60c39bd652f3c1347298bb977b8b4d5903b85055620603");
  ASSERT_TRUE(w.Write(lib::io::AsBytes("c")));
  EXPECT_EQ(Hex(w.Sum()), kAbc);
  EXPECT_EQ(dst.String(), "abc");

  lib::io::BufferWriter dst2;
  Writer w2(dst2, NewSha256());
  ASSERT_TRUE(w2.Write(lib::io::AsBytes("abc")));
  EXPECT_EQ(Hex(w2.Sum()), kAbc);
}

TEST(HashingWriter, RefusedBytesAreNotHashed) {
  class Dst : public lib::io::Writer {
   public:
    Result<size_t> Write(std::span<const uint8_t> p) override {
      calls++;
      if (calls == 2) return Fail(err);
      // Accepts two of the three bytes. The digest expected at the end is still that of "abc", so
      // a short write keeps even its accepted bytes out of the hash.
      if (calls == 3) return p.size() - 1;
      return p.size();
    }
    int calls = 0;
    Error err = lib::errors::New("disk full");
  } dst;
  Writer w(dst, NewSha256());
  ASSERT_TRUE(w.Write(lib::io::AsBytes("abc")));
  auto e = w.Write(lib::io::AsBytes("def"));
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error(), dst.err);
  auto s = w.Write(lib::io::AsBytes("ghi"));
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error(), lib::io::ErrShortWrite());
  EXPECT_EQ(Hex(w.Sum()), kAbc);
}

TEST(HashingReader, DigestOfWholeInputWhateverTheBufferSizes) {
  std::string input(100000, '\0');
  // The factor 7 is odd, so the pattern runs through all 256 byte values before it repeats.
  for (size_t i = 0; i < input.size(); i++) input[i] = static_cast<char>(i * 7 + 3);
  std::vector<uint8_t> want;
  {
    auto h = NewSha256();
    h->Write(lib::io::AsBytes(input));
    want = h->Sum({});
  }
  // The size 7 does not divide 100000, and 1 << 20 holds more than the whole input.
  for (size_t bs : {size_t{1}, size_t{7}, size_t{4096}, size_t{1} << 20}) {
    lib::io::BytesReader src(input);
    Reader r(src, NewSha256());
    std::vector<uint8_t> buf(bs);
    std::string got;
    for (;;) {
      auto n = r.Read(buf);
      if (!n) {
        EXPECT_EQ(n.error(), lib::io::Eof());
        break;
      }
      got.append(reinterpret_cast<char*>(buf.data()), *n);
    }
    EXPECT_EQ(got, input);
    EXPECT_EQ(r.Sum(), want) << bs;
  }
}

}  // namespace
}  // namespace lib::iowrappers::hashing
