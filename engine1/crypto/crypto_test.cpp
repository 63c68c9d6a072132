#include "engine1/crypto/crypto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <random>

#include <zstd.h>

#include "engine1/id.h"
#include "lib/bufferpool/bufferpool.h"

namespace engine1::crypto {
namespace {

Bytes FromHex(std::string_view hex) {
  Bytes b(hex.size() / 2);
  EXPECT_FALSE(engine1::DecodeHex(hex, b));
  return b;
}

std::string Hex(std::span<const uint8_t> b) { return engine1::EncodeHex(b); }

template <size_t N>
std::array<uint8_t, N> Arr(std::string_view hex) {
  std::array<uint8_t, N> a{};
  Bytes b = FromHex(hex);
  EXPECT_EQ(b.size(), N);
  std::copy(b.begin(), b.end(), a.begin());
  return a;
}

// The key of the known-answer objects below: R deliberately unclamped.
Key FixedKey() {
  Key k;
  k.Encrypt.bytes = Arr<32>("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  k.MAC.K = Arr<16>("6acb5f61a7176dd320c5c1eb2edcdc74");
  k.MAC.R = Arr<16>("ffffffffffffffffffffffffffffffff");
  return k;
}

Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 g(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(g());
  return b;
}

// Poly1305-AES vectors published with the construction (k, r, nonce, message, tag).
TEST(Poly1305AES, PublishedVectors) {
  struct V {
    const char *k, *r, *n, *m, *tag;
  };
  const V vs[] = {
      {"ec074c835580741701425b623235add6", "851fc40c3467ac0be05cc20404f3f700", "fb447350c4e868c52ac3275cf9d4327e",
       "f3f6", "f4c633c3044fc145f84f335cb81953de"},
      {"75deaa25c09f208e1dc4ce6b5cad3fbf", "a0f3080000f46400d0c7e9076c834403", "61ee09218d29b0aaed7e154a2c5509cc", "",
       "dd3fab2251f11ac759f0887129cc2ee7"},
      {"6acb5f61a7176dd320c5c1eb2edcdc74", "48443d0bb0d21109c89a100b5ce2c208", "ae212a55399729595dea458bc621ff0e",
       "663cea190ffb83d89593f3f476b6bc24d7e679107ea26adb8caf6652d0656136", "0ee1c16bb73f0f4fd19881753c01cdbe"},
      {"e1a5668a4d5b66a5f68cc5424ed5982d", "12976a08c4426d0ce8a82407c4f48207", "9ae831e743978d3a23527c7128149e3a",
       "ab0812724a7f1e342742cbed374d94d136c6b8795d45b3819830f2c04491faf0990c62e48b8018b2c3e4a0fa3134cb67fa83e158c994"
       "d961c4cb21095c1bf9",
       "5154ad0d2cb26e01274fc51148491f1b"},
  };
  for (const V& v : vs) {
    MACKey mac;
    mac.K = Arr<16>(v.k);
    mac.R = Arr<16>(v.r);
    auto nonce = Arr<16>(v.n);
    Bytes m = FromHex(v.m);
    EXPECT_EQ(Hex(Poly1305AES(mac, nonce, m)), v.tag) << v.m;
  }
}

TEST(MACKey, ClampOnceAndValidity) {
  MACKey m;
  EXPECT_FALSE(m.Valid());
  m.K[0] = 1;
  EXPECT_FALSE(m.Valid());
  m.R.fill(0xff);
  EXPECT_TRUE(m.Valid());
  m.Clamp();
  EXPECT_EQ(Hex(m.R), "ffffff0ffcffff0ffcffff0ffcffff0f");
  EXPECT_TRUE(m.masked);
  Key k = NewRandomKey();
  EXPECT_TRUE(k.Valid());
  EXPECT_TRUE(k.MAC.masked);
  EXPECT_EQ(k.MAC.R[3] & 0xf0, 0);
  EXPECT_EQ(k.MAC.R[4] & 0x03, 0);
}

// Sealed objects with a given IV; the expected bytes come from the openssl command line
// (AES-256-CTR of the frame, AES-128-ECB of the IV) and a stand-alone Poly1305 written
// in Python over integers (the clamp applied there, not here).
TEST(Seal, KnownAnswerObjects) {
  Key key = FixedKey();
  struct V {
    const char* iv;
    Bytes frame;
    const char* ct;
    const char* tag;
  };
  Bytes frame1 = FromHex("a200000013000000");
  Bytes hello = Text("hello, sealed world");
  frame1.insert(frame1.end(), hello.begin(), hello.end());
  Bytes frame2 = FromHex("a200000064000000");
  for (int i = 0; i < 100; i++) frame2.push_back(static_cast<uint8_t>(i));
  const V vs[] = {
      {"f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff", frame1, "3000cd8d309680cb320c8a382f1e4367af3e1725950a43ae1ccb31",
       "c1e3356778496b362c0857ce0baeac35"},
      // The counter crosses the 64-bit boundary inside the object.
      {"00000000000000fffffffffffffffffe", frame2,
       "ca0a942d8feffaadeca51c298c51376542fa12c2ecbbadfa9d5e13480c4d884100255260c5cf91e60cad13b7c236871b4bfcb3483133"
       "33deb7bda2006dddf7bec0b65a549202459d5aaab0c23d468da2af667e70fa6115ef79e87499fa9332f5930d1a971c55ed9907957c"
       "be",
       "0296593115e05200cf158cb44baebb80"},
  };
  for (const V& v : vs) {
    auto iv = Arr<16>(v.iv);
    auto obj = SealWithIV(key, iv, v.frame);
    ASSERT_TRUE(obj.has_value());
    EXPECT_EQ(Hex(*obj), std::string(v.iv) + v.ct + v.tag);
    auto plain = Decrypt(key, *obj);
    ASSERT_TRUE(plain.has_value()) << plain.error().Text();
    EXPECT_EQ(*plain, Bytes(v.frame.begin() + 8, v.frame.end()));
  }
}

// NIST SP 800-38A F.5.5 (CTR-AES256.Encrypt): the counter mode used for payloads.
TEST(Seal, AesCtrMatchesNistVector) {
  Key key;
  key.Encrypt.bytes = Arr<32>("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  key.MAC.K[0] = 1;
  key.MAC.R[0] = 1;
  auto iv = Arr<16>("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
  auto obj = SealWithIV(key, iv, FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"));
  ASSERT_TRUE(obj.has_value());
  EXPECT_EQ(Hex(std::span<const uint8_t>(*obj).subspan(16, 32)),
            "601ec313775789a5b7a7f504bbf3d228f443e3ca4d62b59aca84e990cacaf5c5");
}

TEST(Seal, EmptyStoredPayload) {
  Key key = NewRandomKey();
  auto obj = Encrypt(key, {}, false);
  ASSERT_TRUE(obj.has_value());
  ASSERT_EQ(obj->size(), 40u);
  Bytes plain;
  auto frame = DecryptNoUncompress(key, plain, *obj);
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(Hex(*frame), "a200000000000000");
  auto data = Decrypt(key, *obj);
  ASSERT_TRUE(data.has_value());
  EXPECT_TRUE(data->empty());
}

TEST(Seal, RoundTrips) {
  Key key = NewRandomKey();
  std::vector<Bytes> inputs = {Bytes{}, Text("x"), Bytes(100000, 'a'), RandomBytes(300000, 1), RandomBytes(17, 2)};
  for (const Bytes& in : inputs) {
    for (bool compress : {false, true}) {
      auto obj = Encrypt(key, in, compress);
      ASSERT_TRUE(obj.has_value());
      Bytes plain;
      auto frame = DecryptNoUncompress(key, plain, *obj);
      ASSERT_TRUE(frame.has_value());
      EXPECT_EQ((*frame)[0], compress ? kFrameZstd : kFrameStored);
      EXPECT_EQ((*frame)[4] | (*frame)[5] << 8 | (*frame)[6] << 16, static_cast<int>(in.size() & 0xffffff));
      auto out = Decrypt(key, *obj);
      ASSERT_TRUE(out.has_value()) << out.error().Text();
      EXPECT_EQ(*out, in);
      auto stream = DecryptStreaming(key, *obj);
      ASSERT_TRUE(stream.has_value());
      auto all = lib::io::ReadAll(**stream);
      ASSERT_TRUE(all.has_value()) << in.size() << " " << compress << ": " << all.error().Text();
      EXPECT_EQ(*all, in);
      EXPECT_FALSE((*stream)->Close());
    }
  }
  // Fresh IV each time.
  EXPECT_NE(*Encrypt(key, Text("same"), false), *Encrypt(key, Text("same"), false));
  // A compressible payload shrinks.
  EXPECT_LT(Encrypt(key, Bytes(100000, 'a'), true)->size(), 1000u);
}

// A stored payload opens in the object's own buffer (across the pieces it is moved in,
// and at every length around them); a compressed one leaves the object as it was; a
// damaged object fails as Decrypt fails.
TEST(Seal, DecryptInPlace) {
  Key key = NewRandomKey();
  for (size_t size : {size_t{1}, size_t{7}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{300000}}) {
    const Bytes in = RandomBytes(size, static_cast<uint32_t>(size));
    for (bool compress : {false, true}) {
      Bytes data = in;
      if (compress) std::fill(data.begin() + static_cast<ptrdiff_t>(size / 2), data.end(), 'c');
      auto sealed = Encrypt(key, data, compress);
      ASSERT_TRUE(sealed.has_value());
      Bytes frame;
      const bool stored = (*DecryptNoUncompress(key, frame, *sealed))[0] == kFrameStored;
      Bytes obj = *sealed;
      const uint8_t* where = obj.data();
      auto out = DecryptInPlace(key, obj);
      ASSERT_TRUE(out.has_value()) << size << " " << compress << ": " << out.error().Text();
      EXPECT_EQ(*out, data) << size << " " << compress;
      if (stored) {
        EXPECT_EQ(out->data(), where);
        EXPECT_TRUE(obj.empty());
      } else {
        EXPECT_EQ(obj, *sealed);
      }
      Bytes bad = *sealed;
      bad[bad.size() / 2] ^= 1;
      auto refused = DecryptInPlace(key, bad);
      ASSERT_FALSE(refused.has_value());
      EXPECT_EQ(refused.error().Text(), Decrypt(key, bad).error().Text());
    }
  }
  Bytes tiny(kExtension - 1);
  EXPECT_FALSE(DecryptInPlace(key, tiny).has_value());
}

// An object read in two parts, its head apart and the rest at the start of a pooled
// buffer that a longer blob left stale bytes in: a stored payload opens where it lies
// (the buffer's own memory, cut to the payload), any other frame as the whole object
// opens; the tag covers the head as well as the rest, and a refused object leaves the
// buffer's bytes undecrypted.
TEST(Seal, ObjectsReadInTwoPartsOpenWhereTheyLie) {
  Key key = NewRandomKey();
  const auto noAdmit = [](size_t) { return lib::Error(); };
  // The object's head and its rest in a soiled buffer longer than the rest.
  struct Split {
    std::array<uint8_t, kSealedHead> head{};
    Buffer rest;
    size_t length = 0;
  };
  const auto split = [](const Bytes& obj) {
    Split sp;
    std::copy_n(obj.begin(), kSealedHead, sp.head.begin());
    sp.length = obj.size() - kSealedHead;
    sp.rest = Buffer(sp.length + 4096, uint8_t{0xEE});
    std::copy(obj.begin() + kSealedHead, obj.end(), sp.rest.begin());
    return sp;
  };
  // printf 'legacy object' | gzip -n -c
  const Bytes gzip = FromHex("1f8b0800000000000003cb494d4f4cae54c84fca4a4d2e0100c3d6256c0d000000");
  const struct {
    const char* name;
    size_t size;
    int kind;  // 0 stored, 1 compressed, 2 an older gzip object
  } cases[] = {
      {"empty, stored", 0, 0},         {"one byte, stored", 1, 0},     {"stored", 65537, 0},
      {"large, stored", 3u << 20, 0},  {"compressed", 300000, 1},      {"one byte, compressed", 1, 1},
      {"older gzip object", 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes data = c.kind == 2 ? Text("legacy object") : RandomBytes(c.size, static_cast<uint32_t>(c.size) + 3);
    if (c.kind == 1) std::fill(data.begin() + static_cast<ptrdiff_t>(data.size() / 3), data.end(), 'q');
    auto sealed = c.kind == 2 ? EncryptAlreadyCompressed(key, gzip) : Encrypt(key, data, c.kind == 1);
    ASSERT_TRUE(sealed.has_value());
    Bytes frame;
    ASSERT_TRUE(DecryptNoUncompress(key, frame, *sealed).has_value());
    const bool stored = frame[0] == kFrameStored;
    ASSERT_EQ(stored, c.kind == 0);

    Split sp = split(*sealed);
    const uint8_t* where = sp.rest.data();
    auto out = DecryptInPlace(key, sp.head, sp.rest, sp.length, noAdmit);
    ASSERT_TRUE(out.has_value()) << out.error().Text();
    EXPECT_EQ(out->size(), data.size());
    EXPECT_TRUE(*out == data);
    if (stored) {
      EXPECT_EQ(out->data(), where) << "a stored payload was opened elsewhere than where it lay";
    }
    lib::bufferpool::Give(std::move(*out));

    // Any bit of the head, the payload or the tag changed: refused before a byte of the
    // rest is decrypted.
    for (size_t at : {size_t{0}, kIVSize, kSealedHead - 1, kSealedHead, sealed->size() / 2 + kSealedHead / 2,
                      sealed->size() - 1}) {
      if (at >= sealed->size()) continue;
      Bytes bad = *sealed;
      bad[at] ^= 0x10;
      Split b = split(bad);
      const Buffer before = b.rest;
      auto refused = DecryptInPlace(key, b.head, b.rest, b.length, noAdmit);
      ASSERT_FALSE(refused.has_value()) << "byte " << at << " changed";
      EXPECT_EQ(refused.error(), ErrUnauthenticated()) << "byte " << at;
      EXPECT_TRUE(b.rest == before) << "byte " << at << ": the rest was decrypted";
    }
  }

  // The frame's own checks hold in two parts as whole: a stored length field that is
  // not the payload's, a payload beyond the limit, a rest shorter than a tag.
  for (const char* hex : {"a200000002000000616263", "a200000004000000616263"}) {
    auto obj = EncryptAlreadyCompressed(key, FromHex(hex));
    ASSERT_TRUE(obj.has_value());
    Split sp = split(*obj);
    auto r = DecryptInPlace(key, sp.head, sp.rest, sp.length, noAdmit);
    ASSERT_FALSE(r.has_value()) << hex;
    EXPECT_EQ(r.error().Text(), "0xA2 decompression size too small") << hex;
  }
  {
    auto obj = Encrypt(key, RandomBytes(1001, 5), false);
    ASSERT_TRUE(obj.has_value());
    Split sp = split(*obj);
    auto r = DecryptInPlace(key, sp.head, sp.rest, sp.length, noAdmit, 1000);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().Text(), "plaintext longer than the object may be (1000 bytes)");
    sp = split(*obj);
    EXPECT_EQ(DecryptInPlace(key, sp.head, sp.rest, kMACSize - 1, noAdmit).error().Text(),
              "Decryption failed: Ciphertext too small");
    EXPECT_FALSE(DecryptInPlace(key, sp.head, sp.rest, sp.rest.size() + 1, noAdmit).has_value());
  }
  lib::bufferpool::Drain();
}

TEST(Seal, EveryFlippedBitFailsVerification) {
  Key key = NewRandomKey();
  auto obj = Encrypt(key, Text("a short object to damage"), true);
  ASSERT_TRUE(obj.has_value());
  for (size_t i = 0; i < obj->size(); i++) {
    for (int bit = 0; bit < 8; bit++) {
      Bytes damaged = *obj;
      damaged[i] ^= static_cast<uint8_t>(1 << bit);
      auto r = Decrypt(key, damaged);
      ASSERT_FALSE(r.has_value());
      ASSERT_EQ(r.error(), ErrUnauthenticated()) << i << "/" << bit;
      Bytes buf;
      ASSERT_EQ(DecryptNoUncompress(key, buf, damaged).error(), ErrUnauthenticated());
      ASSERT_EQ(DecryptStreaming(key, damaged).error(), ErrUnauthenticated());
    }
  }
  EXPECT_EQ(Decrypt(NewRandomKey(), *obj).error(), ErrUnauthenticated());
  EXPECT_EQ(ErrUnauthenticated().Text(), "ciphertext verification failed");
}

TEST(Seal, KeyAndLengthErrors) {
  Key key = NewRandomKey();
  Key invalid;
  EXPECT_EQ(Encrypt(invalid, Text("x"), false).error().Text(), "invalid key");
  EXPECT_EQ(EncryptAlreadyCompressed(invalid, Text("x")).error().Text(), "invalid key");
  Key zeroR = key;
  zeroR.MAC.R.fill(0);
  EXPECT_EQ(Decrypt(zeroR, Bytes(40)).error().Text(), "invalid key");
  EXPECT_EQ(Decrypt(key, Bytes(31)).error().Text(), "Decryption failed: Ciphertext too small");
  Bytes buf;
  EXPECT_EQ(DecryptNoUncompress(key, buf, Bytes(3)).error().Text(), "Decryption failed: Ciphertext too small");
  // A sealed empty plaintext (exactly 32 bytes) opens its envelope but holds no frame.
  auto empty = EncryptAlreadyCompressed(key, {});
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->size(), 32u);
  EXPECT_TRUE(DecryptNoUncompress(key, buf, *empty).has_value());
  EXPECT_FALSE(Decrypt(key, *empty).has_value());
  EXPECT_FALSE(DecryptStreaming(key, *empty).has_value());
}

TEST(Seal, MalformedFrames) {
  Key key = NewRandomKey();
  struct Case {
    const char* frame;
    const char* err;
  };
  const Case cases[] = {
      {"a1", "0xA1 data size too small"},
      {"a100000000000", "0xA1 data size too small"},
      {"a2", "0xA2 data size too small"},
      {"a2000000000000", "0xA2 data size too small"},
      // Length field one less than the payload.
      {"a200000002000000616263", "0xA2 decompression size too small"},
      {"a200000004000000616263", "0xA2 decompression size too small"},
      {"a3000000000000", "Can't load - created with a newer version of the application"},
      {"00", "Can't load - created with a newer version of the application"},
  };
  for (const Case& c : cases) {
    std::string hex = c.frame;
    if (hex.size() % 2) hex += "0";
    auto obj = EncryptAlreadyCompressed(key, FromHex(hex));
    ASSERT_TRUE(obj.has_value());
    auto r = Decrypt(key, *obj);
    ASSERT_FALSE(r.has_value()) << c.frame;
    EXPECT_EQ(r.error().Text(), c.err) << c.frame;
    auto s = DecryptStreaming(key, *obj);
    ASSERT_FALSE(s.has_value()) << c.frame;
    EXPECT_EQ(s.error().Text(), c.err) << c.frame;
  }
}

// The length of a compressed frame is only a first guess of the output size.
TEST(Seal, ZstdLengthFieldIsOnlyAHint) {
  Key key = NewRandomKey();
  Bytes data = RandomBytes(70000, 3);
  data.insert(data.end(), 50000, 'z');
  lib::io::BytesReader r(data);
  // The stream compressor's frame records no content size, so the guess matters.
  auto cf = CompressOnlyStreaming(r);
  ASSERT_TRUE(cf.has_value());
  EXPECT_EQ(cf->bytesRead, static_cast<int64_t>(data.size()));
  for (uint32_t hint : {0u, 1u, 1000u, 119999u, 120000u, 120001u, 10000000u, 0xffffffffu}) {
    Bytes frame = cf->frame;
    frame[4] = static_cast<uint8_t>(hint);
    frame[5] = static_cast<uint8_t>(hint >> 8);
    frame[6] = static_cast<uint8_t>(hint >> 16);
    frame[7] = static_cast<uint8_t>(hint >> 24);
    auto obj = EncryptAlreadyCompressed(key, frame);
    ASSERT_TRUE(obj.has_value());
    auto out = Decrypt(key, *obj);
    ASSERT_TRUE(out.has_value()) << hint << ": " << out.error().Text();
    EXPECT_EQ(*out, data) << hint;
    // Into buffers that grow without clearing, as blobs are opened: the output grows
    // past the guess into room a former use left, and ends at the payload's length.
    Buffer soiled = lib::bufferpool::TakeBuffer(4u << 20);
    std::fill(soiled.begin(), soiled.end(), uint8_t{0xEE});
    lib::bufferpool::Give(std::move(soiled));
    auto opened = DecryptToBuffer(key, *obj);
    ASSERT_TRUE(opened.has_value()) << hint << ": " << opened.error().Text();
    EXPECT_EQ(opened->size(), data.size()) << hint;
    EXPECT_TRUE(*opened == data) << hint;
    lib::bufferpool::Give(std::move(*opened));
    Buffer sealed = lib::bufferpool::ToBuffer(*obj);
    auto inPlace = DecryptInPlace(key, sealed, sealed.size(), [](size_t) { return lib::Error(); });
    ASSERT_TRUE(inPlace.has_value()) << hint << ": " << inPlace.error().Text();
    EXPECT_EQ(inPlace->size(), data.size()) << hint;
    EXPECT_TRUE(*inPlace == data) << hint;
    lib::bufferpool::Give(std::move(*inPlace));
  }
  lib::bufferpool::Drain();
}

// A frame's sizes are claims of whoever wrote it: a few bytes claiming gigabytes get
// no buffer of that size, and a payload that opens to more than its kind of object may
// hold is refused on the way.
TEST(Seal, ClaimedSizesAreNeverAllocatedAhead) {
  Key key = NewRandomKey();
  // A zstd frame whose header records a content size of 4 GiB (single segment, eight
  // size bytes), then one raw last block of three bytes.
  Bytes claim = {0xa1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0x28, 0xb5, 0x2f, 0xfd, 0xe0};
  for (int i = 0; i < 8; i++) claim.push_back(i == 4 ? 1 : 0);
  claim.insert(claim.end(), {0x19, 0, 0, 'a', 'b', 'c'});
  auto sealed = EncryptAlreadyCompressed(key, claim);
  ASSERT_TRUE(sealed.has_value());
  size_t asked = 0;
  AdmitFunc admit = [&](size_t n) {
    asked = std::max(asked, n);
    return lib::Error();
  };
  for (size_t limit : {kNoLimit, size_t{8} << 20}) {
    Buffer obj = lib::bufferpool::ToBuffer(*sealed);
    auto out = DecryptInPlace(key, obj, obj.size(), admit, limit);
    EXPECT_FALSE(out.has_value()) << limit;
    EXPECT_LE(asked, size_t{8} << 20) << limit;
  }

  // What fills the limit opens; one byte more does not, from either frame.
  const size_t limit = 300000;
  for (size_t size : {limit, limit + 1}) {
    for (bool compress : {true, false}) {
      SCOPED_TRACE(std::to_string(size) + (compress ? " compressed" : " stored"));
      Bytes data = RandomBytes(size, 9);
      if (compress) std::fill(data.begin() + 1000, data.end(), 'x');
      auto obj = Encrypt(key, data, compress);
      ASSERT_TRUE(obj.has_value());
      Buffer buf = lib::bufferpool::ToBuffer(*obj);
      auto out = DecryptInPlace(key, buf, buf.size(), admit, limit);
      if (size == limit) {
        ASSERT_TRUE(out.has_value()) << out.error().Text();
        EXPECT_EQ(*out, data);
      } else {
        ASSERT_FALSE(out.has_value());
        EXPECT_EQ(out.error().Text(), "plaintext longer than the object may be (300000 bytes)");
      }
    }
  }
}

// A zstd frame records the size of its content; one whose blocks hold other than that
// is damaged, and every way of opening it says so alike (the streamed one took a frame
// that claims 1.7 MB and holds one empty block for an empty payload).
TEST(Seal, FramesHoldingOtherThanTheirRecordedSizeAreRefusedByEveryReader) {
  Key key = NewRandomKey();
  // A single-segment frame recording `claim` bytes in four size bytes, then one raw
  // last block holding `data`.
  const auto frame = [](uint32_t claim, std::string_view data) {
    Bytes f = {0x28, 0xb5, 0x2f, 0xfd, 0xa0};
    for (int i = 0; i < 4; i++) f.push_back(static_cast<uint8_t>(claim >> (8 * i)));
    const uint32_t block = 1 | (static_cast<uint32_t>(data.size()) << 3);
    for (int i = 0; i < 3; i++) f.push_back(static_cast<uint8_t>(block >> (8 * i)));
    f.insert(f.end(), data.begin(), data.end());
    return f;
  };
  const auto payload = [](std::initializer_list<Bytes> frames) {
    Bytes p = {kFrameZstd, 0, 0, 0, 3, 0, 0, 0};
    for (const Bytes& f : frames) p.insert(p.end(), f.begin(), f.end());
    return p;
  };
  const struct {
    const char* name;
    Bytes plain;
    std::optional<std::string> opens;  // the content, or refused
  } cases[] = {
      {"claims 1.7 MB, holds an empty block", payload({frame(1700000, "")}), std::nullopt},
      {"claims 5, holds 3", payload({frame(5, "abc")}), std::nullopt},
      {"claims 2, holds 3", payload({frame(2, "abc")}), std::nullopt},
      {"a true frame, then one claiming 1.7 MB", payload({frame(3, "abc"), frame(1700000, "")}), std::nullopt},
      {"claims 3, holds 3", payload({frame(3, "abc")}), "abc"},
      {"two true frames", payload({frame(3, "abc"), frame(0, "")}), "abc"},
      // The first frame fills the buffer its record asks for; the second needs more.
      {"two true frames, both holding bytes", payload({frame(3, "abc"), frame(4, "defg")}), "abcdefg"},
      {"an empty frame, then one holding bytes", payload({frame(0, ""), frame(3, "abc")}), "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto sealed = EncryptAlreadyCompressed(key, c.plain);
    ASSERT_TRUE(sealed.has_value());
    auto whole = Decrypt(key, *sealed);
    Buffer buf = lib::bufferpool::ToBuffer(*sealed);
    auto inPlace = DecryptInPlace(key, buf, buf.size(), [](size_t) { return lib::Error(); }, size_t{8} << 20);
    auto stream = DecryptStreaming(key, *sealed);
    ASSERT_TRUE(stream.has_value());
    auto streamed = lib::io::ReadAll(**stream);
    if (c.opens) {
      ASSERT_TRUE(whole.has_value()) << whole.error().Text();
      ASSERT_TRUE(inPlace.has_value()) << inPlace.error().Text();
      ASSERT_TRUE(streamed.has_value()) << streamed.error().Text();
      EXPECT_EQ(*whole, Text(*c.opens));
      EXPECT_EQ(*inPlace, Text(*c.opens));
      EXPECT_EQ(*streamed, Text(*c.opens));
      continue;
    }
    ASSERT_FALSE(whole.has_value());
    ASSERT_FALSE(inPlace.has_value());
    ASSERT_FALSE(streamed.has_value()) << streamed->size() << " bytes streamed";
    // Content beyond the record fills the one-pass buffer first, which that reader
    // names so; content short of it is corruption to both.
    if (std::string_view(c.name) == "claims 2, holds 3") continue;
    EXPECT_EQ(whole.error().Text(), "Data corruption detected");
    EXPECT_EQ(streamed.error().Text(), whole.error().Text());
  }
}

TEST(Seal, CompressStreamingFramesAndErrors) {
  Key key = NewRandomKey();
  lib::io::BytesReader r(Bytes(5000, 'q'));
  auto obj = EncryptStream(key, r);
  ASSERT_TRUE(obj.has_value());
  EXPECT_EQ(*Decrypt(key, *obj), Bytes(5000, 'q'));

  // With several compressing tasks: input far larger than one task's part, of mixed
  // kinds, and read in the reader's small steps; one frame that opens to the same bytes.
  Bytes big;
  for (int i = 0; i < 24; ++i) {
    Bytes part = (i % 3 == 0) ? RandomBytes(1 << 20, static_cast<uint32_t>(i)) : Bytes(1 << 20, static_cast<uint8_t>('a' + i));
    big.insert(big.end(), part.begin(), part.end());
  }
  lib::io::BytesReader many(big);
  auto cf = CompressOnlyStreaming(many, 4);
  ASSERT_TRUE(cf.has_value()) << cf.error().Text();
  EXPECT_EQ(cf->bytesRead, static_cast<int64_t>(big.size()));
  EXPECT_LT(cf->frame.size(), big.size() / 2);
  auto sealed = EncryptAlreadyCompressed(key, cf->frame);
  ASSERT_TRUE(sealed.has_value());
  auto back = Decrypt(key, *sealed);
  ASSERT_TRUE(back.has_value()) << back.error().Text();
  EXPECT_TRUE(*back == big);

  struct FailingReader : lib::io::Reader {
    int calls = 0;
    Result<size_t> Read(std::span<uint8_t> p) override {
      if (calls++ == 0) {
        p[0] = 'a';
        return 1;
      }
      return lib::Fail(lib::errors::New("disk on fire"));
    }
  } bad;
  auto failed = CompressOnlyStreaming(bad);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().Text(), "disk on fire");
}

TEST(Seal, LegacyGzipObjects) {
  Key key = NewRandomKey();
  // printf 'legacy object' | gzip -n -c
  auto obj = EncryptAlreadyCompressed(key, FromHex("1f8b0800000000000003cb494d4f4cae54c84fca4a4d2e0100c3d6256c0d000000"));
  ASSERT_TRUE(obj.has_value());
  for (int round = 0; round < 3; round++) {  // decompressors come back to the pool
    auto out = Decrypt(key, *obj);
    ASSERT_TRUE(out.has_value()) << out.error().Text();
    EXPECT_EQ(*out, Text("legacy object"));
  }
  auto s = DecryptStreaming(key, *obj);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(*lib::io::ReadAll(**s), Text("legacy object"));
  // Two gzip members one after the other.
  auto two = EncryptAlreadyCompressed(
      key, FromHex("1f8b0800000000000003cb494d4f4cae54c84fca4a4d2e0100c3d6256c0d0000001f8b08000000000000032b4e4dcecf4b51c84dc"
                   "d4d4a2d02002474fa9f0d000000"));
  EXPECT_EQ(*Decrypt(key, *two), Text("legacy objectsecond member"));
  // A damaged stream inside an authentic object fails with the decompressor's error.
  auto broken = EncryptAlreadyCompressed(key, FromHex("1f8b0800000000000003ffffffff"));
  EXPECT_FALSE(Decrypt(key, *broken).has_value());
}

// Inputs whose zstd bound exceeds 52,428,800 bytes go through the stream compressor.
// Text that zstd finds matches in, from seed.
Bytes Words(size_t n, uint32_t seed) {
  static const char* const kWords[] = {"vault ", "backup ", "of ", "the ", "files\n", "kept ", "in ", "packs "};
  std::mt19937 g(seed);
  Bytes b;
  b.reserve(n + 8);
  while (b.size() < n) {
    const char* w = kWords[g() % 8];
    b.insert(b.end(), w, w + std::strlen(w));
  }
  b.resize(n);
  return b;
}

// The zstd frame that zstd's one-shot call of level kZstdLevel makes of data.
Bytes OneShotFrame(std::span<const uint8_t> data) {
  Bytes out(ZSTD_compressBound(data.size()));
  size_t rc = ZSTD_compress(out.data(), out.size(), data.data(), data.size(), kZstdLevel);
  EXPECT_FALSE(ZSTD_isError(rc));
  out.resize(ZSTD_isError(rc) ? 0 : rc);
  return out;
}

// Every compressed blob is the zstd frame that zstd's one-shot call of level kZstdLevel
// makes of it (its size recorded), whatever the context that made it compressed
// before: blobs of many sizes, each sealed three times in turns of different orders (a
// context reused after larger and after smaller blobs).
TEST(Seal, CompressedBlobsAreFramesOfTheLevelWhateverCameBefore) {
  Key key = NewRandomKey();
  std::vector<Bytes> inputs;
  for (size_t n : {size_t{1}, size_t{700}, size_t{20000}, size_t{70000}, size_t{131072}, size_t{300000},
                   size_t{1100000}, size_t{3000000}}) {
    inputs.push_back(Words(n, static_cast<uint32_t>(n)));
    Bytes mixed = RandomBytes(n / 2, static_cast<uint32_t>(n));
    Bytes text = Words(n - n / 2, 7);
    mixed.insert(mixed.end(), text.begin(), text.end());
    inputs.push_back(std::move(mixed));
  }
  std::vector<size_t> order(inputs.size());
  for (size_t i = 0; i < order.size(); i++) order[i] = i;
  std::mt19937 g(3);
  std::map<size_t, Bytes> first;
  for (int round = 0; round < 3; round++) {
    for (size_t i : order) {
      const Bytes& in = inputs[i];
      auto obj = Encrypt(key, in, true);
      ASSERT_TRUE(obj.has_value()) << in.size();
      Bytes plain;
      auto frame = DecryptNoUncompress(key, plain, *obj);
      ASSERT_TRUE(frame.has_value());
      ASSERT_EQ((*frame)[0], kFrameZstd);
      Bytes z(frame->begin() + 8, frame->end());
      EXPECT_EQ(ZSTD_getFrameContentSize(z.data(), z.size()), in.size());
      Bytes back(in.size());
      EXPECT_EQ(ZSTD_decompress(back.data(), back.size(), z.data(), z.size()), in.size());
      EXPECT_TRUE(back == in) << in.size();
      EXPECT_TRUE(z == OneShotFrame(in)) << in.size() << " in round " << round;
      auto [it, fresh] = first.emplace(i, z);
      if (!fresh) {
        EXPECT_TRUE(it->second == z) << in.size() << " in round " << round;
      }
    }
    std::shuffle(order.begin(), order.end(), g);
  }
}

// A compressor's workspace comes from the buffer pool and goes back to it: after a
// larger blob, a long run of small ones makes the context give its large workspace up
// (the pool then holds it), and the next larger blob takes it again instead of a new
// one, its frames unchanged.
TEST(Seal, CompressorWorkspacesAreKeptInTheBufferPool) {
  Key key = NewRandomKey();
  const Bytes large = Words(100000, 5), small = Words(1000, 6);
  auto seal = [&](const Bytes& in) {
    auto obj = Encrypt(key, in, true);
    ASSERT_TRUE(obj.has_value());
    Bytes plain;
    auto frame = DecryptNoUncompress(key, plain, *obj);
    ASSERT_TRUE(frame.has_value());
    EXPECT_TRUE(Bytes(frame->begin() + 8, frame->end()) == OneShotFrame(in)) << in.size();
  };
  seal(large);
  lib::bufferpool::Drain();
  for (int i = 0; i < 300; ++i) seal(small);
  const lib::bufferpool::Held given = lib::bufferpool::Holding();
  EXPECT_GE(given.buffers, 1u) << "the large workspace was not given back to the pool";
  seal(large);
  EXPECT_EQ(lib::bufferpool::Holding().made, given.made) << "a new workspace was made";
  EXPECT_LT(lib::bufferpool::Holding().buffers, given.buffers);
  lib::bufferpool::Drain();
}

// SealInto writes the object at the front of a buffer of any content that is at least
// the bound long, and refuses a shorter one.
TEST(Seal, SealIntoOnlyWritesTheBuffer) {
  Key key = NewRandomKey();
  for (bool compress : {false, true}) {
    for (size_t n : {size_t{0}, size_t{5}, size_t{40000}, size_t{600000}}) {
      Bytes in = Words(n, 11);
      const size_t bound = SealedBound(n, compress);
      Bytes buf(bound + 100, 0xEE);
      auto len = SealInto(key, in, compress, buf);
      ASSERT_TRUE(len.has_value()) << n << " " << compress << ": " << len.error().Text();
      ASSERT_LE(*len, bound);
      auto out = Decrypt(key, std::span<const uint8_t>(buf.data(), *len));
      ASSERT_TRUE(out.has_value()) << n << " " << compress << ": " << out.error().Text();
      EXPECT_TRUE(*out == in) << n << " " << compress;
      Bytes shorter(bound - 1);
      EXPECT_FALSE(SealInto(key, in, compress, shorter).has_value()) << n << " " << compress;
    }
  }
  Bytes buf(SealedBound(3, true));
  EXPECT_FALSE(SealInto(Key{}, Text("abc"), true, buf).has_value());
}

TEST(Seal, LargeInputsTakeTheStreamingPath) {
  Key key = NewRandomKey();
  for (size_t n : {size_t{52224797}, size_t{52224798}}) {
    Bytes data(n);
    for (size_t i = 0; i < n; i++) data[i] = static_cast<uint8_t>((i / 4096) * 7);
    auto obj = Encrypt(key, data, true);
    ASSERT_TRUE(obj.has_value());
    Bytes plain;
    auto frame = DecryptNoUncompress(key, plain, *obj);
    ASSERT_TRUE(frame.has_value());
    // The one-shot compressor records the content size in the zstd frame header (its
    // frame-header descriptor byte has the size flag); the stream compressor does not.
    uint8_t fhd = (*frame)[8 + 4];
    EXPECT_EQ((fhd >> 6) != 0 || (fhd & 0x20) != 0, n == 52224797) << n;
    auto out = Decrypt(key, *obj);
    ASSERT_TRUE(out.has_value());
    EXPECT_TRUE(*out == data) << n;
  }
}

TEST(KDF, Pbkdf2) {
  Bytes salt;
  for (int i = 0; i < 16; i++) {
    for (char c : std::string("salt")) salt.push_back(static_cast<uint8_t>(c));
  }
  // openssl kdf -keylen 64 -kdfopt digest:SHA256 -kdfopt pass:password -kdfopt hexsalt:... -kdfopt iter:1000 PBKDF2
  const std::string want =
      "2c756a01e0d0558beca05a74b43119c15ddfa130507e535a460de2e0839de2be7f15d84b5888821a281070afc4698d0c54483a6f5c767"
      "98a19746441fe4f48e4";
  auto k = KDF_pbkdf2(1000, salt, "password");
  ASSERT_TRUE(k.has_value());
  EXPECT_EQ(Hex(k->Encrypt.bytes), want.substr(0, 64));
  EXPECT_EQ(Hex(k->MAC.K), want.substr(64, 32));
  MACKey r;
  r.R = Arr<16>(want.substr(96, 32));
  r.Clamp();
  EXPECT_EQ(k->MAC.R, r.R);
  EXPECT_TRUE(k->MAC.masked);
  EXPECT_EQ(KDF_pbkdf2(1000, {}, "password").error().Text(), "KDF called with empty salt");
}

TEST(KDF, Scrypt) {
  Bytes salt;
  for (int i = 0; i < 16; i++) {
    for (char c : std::string("NaCl")) salt.push_back(static_cast<uint8_t>(c));
  }
  // python3: hashlib.scrypt(b'password', salt=b'NaCl'*16, n=1024, r=8, p=16, dklen=64)
  const std::string want =
      "644db6c3c19da07cda383f0ee93a8479c805200fcf6965630e698149d8315b9dd9c4b1f0a9cd16ef678cb31315dc8087976158a04e503"
      "82b80daa625a74e7bf2";
  auto k = KDF_Scrypt(1024, 8, 16, salt, "password");
  ASSERT_TRUE(k.has_value()) << k.error().Text();
  EXPECT_EQ(Hex(k->Encrypt.bytes), want.substr(0, 64));
  EXPECT_EQ(Hex(k->MAC.K), want.substr(64, 32));

  EXPECT_EQ(KDF_Scrypt(1024, 8, 16, Bytes(32), "pw").error().Text(), "scrypt() called with invalid salt bytes (len 32)");
  const std::string check = "Check: scrypt: the parameters provided are invalid";
  struct P {
    int64_t N, r, p;
  };
  for (P p : {P{1, 1, 1}, P{3, 1, 1}, P{0, 1, 1}, P{1024, 0, 1}, P{1024, 1, 0}, P{int64_t{1} << 32, 1, 1},
              P{1024, 8388608, 1}, P{1024, 1 << 15, 1 << 15}, P{1 << 22, 8, 1}}) {
    auto r = KDF_Scrypt(p.N, p.r, p.p, salt, "pw");
    ASSERT_FALSE(r.has_value()) << p.N << " " << p.r << " " << p.p;
    EXPECT_EQ(r.error().Text(), check) << p.N << " " << p.r << " " << p.p;
  }
  auto notPow2 = KDF_Scrypt(1000, 1, 1, salt, "pw");
  ASSERT_FALSE(notPow2.has_value());
  EXPECT_EQ(notPow2.error().Text().rfind("scrypt.Key: ", 0), 0u) << notPow2.error().Text();
}

TEST(KeyJSON, RoundTripAndPartialFields) {
  Key k = FixedKey();
  k.MAC.Clamp();
  auto text = MarshalKey(k);
  ASSERT_TRUE(text.has_value());
  // base64 of the bytes (printf ... | base64).
  EXPECT_EQ(*text,
            "{\"mac\":{\"k\":\"astfYacXbdMgxcHrLtzcdA==\",\"r\":\"////D/z//w/8//8P/P//Dw==\"},"
            "\"encrypt\":\"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=\"}");
  auto back = UnmarshalKey(*text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->Encrypt.bytes, k.Encrypt.bytes);
  EXPECT_EQ(back->MAC.K, k.MAC.K);
  EXPECT_EQ(back->MAC.R, k.MAC.R);
  EXPECT_TRUE(back->MAC.masked);

  // An unclamped R is clamped on reading; a short "k" fills only its first bytes.
  auto partial = UnmarshalKey("{\"mac\":{\"k\":\"AQIDBAUGBwg=\",\"r\":\"/////////////////////w==\"}}");
  ASSERT_TRUE(partial.has_value());
  EXPECT_EQ(Hex(partial->MAC.K), "01020304050607080000000000000000");
  EXPECT_EQ(Hex(partial->MAC.R), "ffffff0ffcffff0ffcffff0ffcffff0f");
  EXPECT_FALSE(partial->Valid());

  auto bad = UnmarshalKey("{\"encrypt\":\"!!\"}");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().Text().rfind("Unmarshal: ", 0), 0u);
  EXPECT_FALSE(UnmarshalKey("[").has_value());
}

}  // namespace
}  // namespace engine1::crypto
