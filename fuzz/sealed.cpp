// Sealed objects and pack headers. The first byte picks the case:
//   0: the rest is a sealed object as stored (random bytes rarely authenticate);
//   1: the rest is a frame, sealed here so that the frame decoders are reached;
//   2: a pack: two bytes of blob-data length, that many data bytes, then the plain
//      header entries, which are sealed here.
// Whole and streaming decryption of an object agree on its bytes or on its refusal, and
// so does its opening as a blob, whole in one buffer or read in two parts;
// every blob that a pack's header lists lies in the pack's data, before the header; no
// size that a frame claims is allocated ahead of its data.
#include "engine1/crypto/crypto.h"
#include "engine1/pack/pack.h"
#include "fuzz/fuzz.h"
#include "lib/fmt/sprintf.h"
#include "lib/io/io.h"

namespace {

using namespace engine1;

const crypto::Key& FixedKey() {
  static const crypto::Key k = [] {
    crypto::Key key;
    for (size_t i = 0; i < 16; ++i) {
      key.MAC.K[i] = static_cast<uint8_t>(i + 1);
      key.MAC.R[i] = static_cast<uint8_t>(0x40 + i);
    }
    key.MAC.Clamp();
    for (size_t i = 0; i < 32; ++i) key.Encrypt.bytes[i] = static_cast<uint8_t>(0x80 + i);
    return key;
  }();
  return k;
}

void Agree(std::span<const uint8_t> object) {
  const crypto::Key& key = FixedKey();
  auto whole = crypto::Decrypt(key, object);
  auto stream = crypto::DecryptStreaming(key, object);
  std::optional<std::vector<uint8_t>> streamed;
  if (stream) {
    auto all = lib::io::ReadAll(**stream);
    (*stream)->Close().Ignore();
    if (all) streamed = std::move(*all);
  }
  FUZZ_CHECK(whole.has_value() == streamed.has_value(),
             lib::fmt::Sprintf("whole: %v, streamed: %v", whole ? std::string("ok") : whole.error().Text(),
                               streamed ? std::string("ok") : std::string("refused")));
  if (whole) {
    FUZZ_CHECK(std::equal(whole->begin(), whole->end(), streamed->begin(), streamed->end()),
               lib::fmt::Sprintf("%d bytes whole, %d streamed", whole->size(), streamed->size()));
  }
  // Opened as a data blob: whatever size the frame claims, no buffer beyond the largest
  // blob is asked for, and a plaintext beyond it is refused.
  constexpr size_t kBlob = size_t{8} << 20;
  crypto::Buffer buf(object.begin(), object.end());
  size_t asked = 0;
  crypto::AdmitFunc admit = [&](size_t n) {
    asked = std::max(asked, n);
    return lib::Error();
  };
  auto blob = crypto::DecryptInPlace(key, buf, buf.size(), admit, kBlob);
  FUZZ_CHECK(asked <= kBlob, lib::fmt::Sprintf("%d bytes asked for", asked));
  FUZZ_CHECK(blob.has_value() == (whole && whole->size() <= kBlob), "a blob opened otherwise than the object");
  if (blob) {
    FUZZ_CHECK(std::equal(blob->begin(), blob->end(), whole->begin(), whole->end()),
               lib::fmt::Sprintf("%d bytes as a blob, %d whole", blob->size(), whole->size()));
  }
  // Read in two parts, its head apart and the rest at the start of a buffer: opened
  // alike, and a stored payload where it lies.
  if (object.size() < crypto::kSealedHead + crypto::kMACSize) return;
  std::array<uint8_t, crypto::kSealedHead> head;
  std::copy_n(object.begin(), head.size(), head.begin());
  crypto::Buffer rest(object.begin() + crypto::kSealedHead, object.end());
  const uint8_t* where = rest.data();
  auto parts = crypto::DecryptInPlace(key, head, rest, rest.size(), admit, kBlob);
  FUZZ_CHECK(parts.has_value() == blob.has_value(), "an object in two parts opened otherwise than whole");
  if (parts) {
    FUZZ_CHECK(std::equal(parts->begin(), parts->end(), blob->begin(), blob->end()),
               lib::fmt::Sprintf("%d bytes in two parts, %d whole", parts->size(), blob->size()));
    std::vector<uint8_t> frame;
    auto plain = crypto::DecryptNoUncompress(key, frame, object);
    FUZZ_CHECK(plain && ((*plain)[0] != crypto::kFrameStored || parts->data() == where),
               "a stored payload opened elsewhere than where it lay");
  }
}

void Pack(fuzz::Input& in) {
  const crypto::Key& key = FixedKey();
  std::string_view data = in.Take(in.U16());
  std::string_view header = in.Rest();
  auto sealed = crypto::Encrypt(key, lib::io::AsBytes(header), (header.size() & 1) != 0);
  if (!sealed) return;
  std::vector<uint8_t> pack(data.begin(), data.end());
  pack.insert(pack.end(), sealed->begin(), sealed->end());
  uint32_t h = static_cast<uint32_t>(sealed->size());
  for (int i = 0; i < 4; ++i) pack.push_back(static_cast<uint8_t>(h >> (8 * i)));
  lib::io::BytesReader rd(pack);
  const int64_t size = static_cast<int64_t>(pack.size());
  auto blobs = pack::List(key, rd, size);
  if (!blobs) return;
  const uint64_t dataBytes = static_cast<uint64_t>(size) - h - 4;
  for (const auto& b : *blobs) {
    FUZZ_CHECK(b.Offset <= dataBytes && b.Length <= dataBytes - b.Offset,
               lib::fmt::Sprintf("blob at %d of %d bytes in %d data bytes", b.Offset, b.Length, dataBytes));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  switch (in.Byte() % 3) {
    case 0: {
      std::string_view rest = in.Rest();
      Agree(lib::io::AsBytes(rest));
      break;
    }
    case 1: {
      std::string_view frame = in.Rest();
      static const std::array<uint8_t, crypto::kIVSize> iv{};
      auto sealed = crypto::SealWithIV(FixedKey(), iv, lib::io::AsBytes(frame));
      if (sealed) Agree(*sealed);
      break;
    }
    default: Pack(in); break;
  }
  return 0;
}
