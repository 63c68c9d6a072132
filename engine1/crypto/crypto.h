// The sealed object format of the repository and its master key.
//
// An object of n plaintext bytes is n + 32 bytes: a random 16-byte IV, the plaintext
// under AES-256-CTR (the IV is the first counter block), and a Poly1305-AES tag of the
// ciphertext with the IV as nonce. The plaintext is a frame: a tag byte (0xA1 zstd,
// 0xA2 stored; 0x1F starts an older object that is one gzip stream), three zero bytes,
// the payload's uncompressed length (low 32 bits, little-endian) and the payload.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/bufferpool/bufferpool.h"
#include "lib/errors/errors.h"
#include "lib/io/io.h"
#include "lib/json/record.h"

namespace engine1::crypto {

using lib::Error;
using lib::Result;
using Bytes = std::vector<uint8_t>;
// A pooled buffer that grows without clearing (see lib::bufferpool).
using Buffer = lib::bufferpool::Buffer;

inline constexpr size_t kIVSize = 16;
inline constexpr size_t kMACSize = 16;
inline constexpr size_t kExtension = kIVSize + kMACSize;
inline constexpr int kZstdLevel = 5;
// Above this zstd output bound the data is compressed through the stream compressor.
inline constexpr uint64_t kOneShotBoundLimit = 52428800;
// The section of a streamed object that one compressing task takes at a time.
inline constexpr int kStreamSection = 1 << 20;

inline constexpr uint8_t kFrameZstd = 0xA1;
inline constexpr uint8_t kFrameStored = 0xA2;
inline constexpr uint8_t kFrameGzip = 0x1F;

// JSON of a fixed-size byte array: standard Base64. Reading takes the decoded bytes up
// to the array's size into it from its first byte on.
template <size_t N>
struct FixedBytesJSON {
  static void Write(lib::json::Writer& w, const std::array<uint8_t, N>& a) { w.Base64(a); }
  static void Read(lib::json::Reader& r, std::array<uint8_t, N>& a) {
    std::string b = r.Base64();
    if (!r.Ok()) return;
    std::copy_n(b.begin(), std::min(b.size(), N), a.begin());
  }
};

// The Poly1305-AES key: K encrypts each nonce (AES-128), R is the multiplier.
struct MACKey {
  std::array<uint8_t, 16> K{};
  std::array<uint8_t, 16> R{};
  // Whether R has been clamped; not stored.
  bool masked = false;

  bool Valid() const;
  // Applies the Poly1305 clamp to R, once.
  void Clamp();

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(MemberWith<FixedBytesJSON<16>>("k", &MACKey::K), MemberWith<FixedBytesJSON<16>>("r", &MACKey::R));
  }
};

// The AES-256 key of every object's payload.
struct EncryptionKey {
  std::array<uint8_t, 32> bytes{};
  bool Valid() const;
};

struct Key {
  MACKey MAC;
  EncryptionKey Encrypt;

  bool Valid() const { return MAC.Valid() && Encrypt.Valid(); }

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("mac", &Key::MAC), Member("encrypt", &Key::Encrypt));
  }
};

// The master key's JSON: {"mac":{"k":...,"r":...},"encrypt":...}.
Result<std::string> MarshalKey(const Key& key);
// Reads a master key's JSON (a failure wrapped with "Unmarshal") and clamps its R, so
// that the key can be shared between tasks.
Result<Key> UnmarshalKey(std::string_view json);

// "ciphertext verification failed": one value, so that a wrong key is recognised by
// identity. Damaged data gives the same value.
const Error& ErrUnauthenticated();

// Builds the frame (compressed or stored) and seals it.
Result<Bytes> Encrypt(const Key& key, std::span<const uint8_t> data, bool compress);
// Encrypt into out, whose capacity is reused: a caller that seals many objects keeps
// one buffer instead of allocating one per object. out's content is replaced.
Error EncryptInto(const Key& key, std::span<const uint8_t> data, bool compress, Bytes& out);
// The most that EncryptInto makes out hold on the way (0 where it uses a buffer of its
// own): an out at least this long is never grown, so its bytes are never filled in.
size_t SealedBound(size_t n, bool compress);
// Encrypt into the front of out, which must be at least SealedBound(data.size(),
// compress) long (and that bound not 0): the sealed object's length. out's bytes are
// only written, so a caller can keep one buffer at its longest and hand it in again
// without its bytes being filled in first.
Result<size_t> SealInto(const Key& key, std::span<const uint8_t> data, bool compress, std::span<uint8_t> out);
// Seals a prepared frame.
Result<Bytes> EncryptAlreadyCompressed(const Key& key, std::span<const uint8_t> frame);

struct CompressedFrame {
  Bytes frame;
  int64_t bytesRead = 0;
};
// An 0xA1 frame of everything r gives, compressed while reading. With workers, that
// many tasks compress parts of the input side by side (into the same kind of frame),
// where the library can.
Result<CompressedFrame> CompressOnlyStreaming(lib::io::Reader& r, int workers = 0);
// CompressOnlyStreaming, then EncryptAlreadyCompressed.
Result<Bytes> EncryptStream(const Key& key, lib::io::Reader& r, int workers = 0);

// Opens the envelope and the frame.
Result<Bytes> Decrypt(const Key& key, std::span<const uint8_t> object);
// Decrypt of an object that the caller gives up: a stored (uncompressed) payload is
// opened in the object's own buffer, which becomes the result, so that the plaintext
// needs no buffer and no copy of its own; any other frame is opened as Decrypt does
// and object is left as it was. On failure object is left holding what it held (its
// bytes possibly changed).
Result<Bytes> DecryptInPlace(const Key& key, Bytes& object);
// Called once the plaintext's length is known, before a buffer for it is taken, with
// the bytes that buffer needs (0 where the plaintext is opened in the object's own);
// an error ends the opening with it. A loader that bounds the memory of the blobs in
// flight waits here for room, rather than reserving the largest a blob could be.
using AdmitFunc = std::function<lib::Error(size_t bytes)>;
Result<Bytes> DecryptInPlace(const Key& key, Bytes& object, const AdmitFunc& admit);
// DecryptInPlace of the object that fills the first length bytes of a pooled buffer
// (the rest is unused): the buffer need not be cut to the object first. The plaintext
// is a pooled buffer too, decompressed into its final length, no byte of it filled in
// before it is written. A plaintext longer than limit (the most its kind of object
// holds) is refused as soon as the opening gets beyond it.
inline constexpr size_t kNoLimit = SIZE_MAX;
// Why a plaintext longer than limit is refused.
Error ErrPlaintextTooLong(size_t limit);
Result<Buffer> DecryptInPlace(const Key& key, Buffer& buffer, size_t length, const AdmitFunc& admit,
                              size_t limit = kNoLimit);
// The first bytes of a sealed object that a reader may hold apart from the rest: the
// IV and the frame's header.
inline constexpr size_t kSealedHead = kIVSize + 8;
// DecryptInPlace of an object read in two parts: its first kSealedHead bytes in head,
// the rest (the frame's payload and the tag) in the first length bytes of buffer. A
// stored payload then lies at the buffer's start and is opened where it lies, without
// being moved; the tag is checked over the whole before any byte is decrypted, and
// every check of the whole form holds.
Result<Buffer> DecryptInPlace(const Key& key, std::span<const uint8_t, kSealedHead> head, Buffer& buffer,
                              size_t length, const AdmitFunc& admit, size_t limit = kNoLimit);
// Decrypt into a pooled buffer, for an object held in a buffer of another kind.
Result<Buffer> DecryptToBuffer(const Key& key, std::span<const uint8_t> object);
// Opens the envelope in memory and streams the frame's data.
Result<std::unique_ptr<lib::io::ReadCloser>> DecryptStreaming(const Key& key, std::span<const uint8_t> object);
// The same, opening the envelope in the object's own buffer (a byte vector or a pooled
// buffer cut to the object).
Result<std::unique_ptr<lib::io::ReadCloser>> DecryptStreaming(const Key& key, Bytes object);
Result<std::unique_ptr<lib::io::ReadCloser>> DecryptStreaming(const Key& key, Buffer object);
// Opens the envelope only: checks the tag, then decrypts into dst (resized to the
// plaintext's length) and gives a view of it.
Result<std::span<uint8_t>> DecryptNoUncompress(const Key& key, Bytes& dst, std::span<const uint8_t> object);

// Poly1305-AES of msg under the MAC key with the 16-byte nonce.
std::array<uint8_t, 16> Poly1305AES(const MACKey& mac, std::span<const uint8_t, 16> nonce,
                                    std::span<const uint8_t> msg);

// EncryptAlreadyCompressed with a given IV in place of a random one: for known-answer
// checks of the format only; a stored object always gets a fresh random IV.
Result<Bytes> SealWithIV(const Key& key, std::span<const uint8_t, kIVSize> iv, std::span<const uint8_t> frame);

// Master keys and key derivation.
Key NewRandomKey();
Bytes NewSalt();
Result<Key> KDF_pbkdf2(int iterations, std::span<const uint8_t> salt, std::string_view password);
Result<Key> KDF_Scrypt(int64_t N, int64_t r, int64_t p, std::span<const uint8_t> salt,
                       std::string_view password);

}  // namespace engine1::crypto

template <>
struct lib::json::Codec<engine1::crypto::EncryptionKey> {
  static void Write(lib::json::Writer& w, const engine1::crypto::EncryptionKey& k) {
    engine1::crypto::FixedBytesJSON<32>::Write(w, k.bytes);
  }
  static void Read(lib::json::Reader& r, engine1::crypto::EncryptionKey& k) {
    engine1::crypto::FixedBytesJSON<32>::Read(r, k.bytes);
  }
};
