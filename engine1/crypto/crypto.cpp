#include "engine1/crypto/crypto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
// For ZSTD_createCCtx_advanced: a compressor's memory from an allocator of our own.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine1/id.h"
#include "lib/bufferpool/bufferpool.h"
#include "lib/cpus/cpus.h"
#include "libquarn/crypto/gzip.h"
#include "libquarn/crypto/primitives.h"
#include "lib/sync/thread_safety.h"

namespace engine1::crypto {

namespace {

using lib::errors::Errorf;
using lib::errors::New;
using lib::errors::Wrap;

std::string OpenSSLErrorText() {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "unknown OpenSSL error";
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return buf;
}

// Algorithms are fetched once; contexts are made per call, so that any number of tasks
// can seal and open at once.
struct Algorithms {
  EVP_CIPHER* aes256ctr = nullptr;
  EVP_CIPHER* aes128ecb = nullptr;
  EVP_MAC* poly1305 = nullptr;
  std::string error;
};

const Algorithms& Algos() {
  static const Algorithms a = [] {
    Algorithms r;
    r.aes256ctr = EVP_CIPHER_fetch(nullptr, "AES-256-CTR", nullptr);
    r.aes128ecb = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
    r.poly1305 = EVP_MAC_fetch(nullptr, "POLY1305", nullptr);
    if (!r.aes256ctr || !r.aes128ecb || !r.poly1305) r.error = OpenSSLErrorText();
    return r;
  }();
  return a;
}

struct CipherCtx {
  EVP_CIPHER_CTX* p = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(p); }
};

// AES-256-CTR keystream from the IV as first counter block (big-endian increment).
class CtrStream {
 public:
  // Empty error on success.
  std::string Init(const EncryptionKey& key, const uint8_t* iv) {
    const Algorithms& a = Algos();
    if (!a.error.empty()) return a.error;
    if (!ctx_.p || EVP_EncryptInit_ex2(ctx_.p, a.aes256ctr, key.bytes.data(), iv, nullptr) != 1) {
      return OpenSSLErrorText();
    }
    return {};
  }
  // This stream as other stands, to go on from there; false where the library fails.
  bool CopyOf(const CtrStream& other) { return ctx_.p && EVP_CIPHER_CTX_copy(ctx_.p, other.ctx_.p) == 1; }
  // XORs n bytes of keystream over in into out (in == out allowed).
  void Apply(const uint8_t* in, uint8_t* out, size_t n) {
    // EVP takes int lengths; large objects go through in slices.
    while (n > 0) {
      int chunk = static_cast<int>(std::min<size_t>(n, 1 << 30));
      int outl = 0;
      EVP_EncryptUpdate(ctx_.p, out, &outl, in, chunk);
      in += chunk;
      out += chunk;
      n -= static_cast<size_t>(chunk);
    }
  }

 private:
  CipherCtx ctx_;
};

bool AllZero(std::span<const uint8_t> b) {
  return std::all_of(b.begin(), b.end(), [](uint8_t x) { return x == 0; });
}

void ClampR(std::array<uint8_t, 16>& r) {
  r[3] &= 0x0f;
  r[7] &= 0x0f;
  r[11] &= 0x0f;
  r[15] &= 0x0f;
  r[4] &= 0xfc;
  r[8] &= 0xfc;
  r[12] &= 0xfc;
}

void PutLE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

Error ZstdError(size_t code) { return New(ZSTD_getErrorName(code)); }

uint64_t CompressBound(uint64_t n) {
  uint64_t bound = n + n / 256;
  if (n < 262144) bound += (262144 - n) / 4096;
  return bound;
}

const Error& ErrInvalidKey() {
  static const Error e = New("invalid key");
  return e;
}

// Seals the frame that lies at out[16 .. 16+n) in place behind the IV already in
// out[0 .. 16), and appends the tag. out must be n + 32 bytes long.
void SealSpanWithIV(const Key& key, std::span<uint8_t> out) {
  size_t n = out.size() - kExtension;
  CtrStream ctr;
  if (std::string err = ctr.Init(key.Encrypt, out.data()); !err.empty()) {
    Panic(lib::fmt::Sprintf("Cipher creation failed: %s", err));
  }
  ctr.Apply(out.data() + kIVSize, out.data() + kIVSize, n);
  auto tag = Poly1305AES(key.MAC, std::span<const uint8_t, 16>(out.data(), 16),
                         std::span<const uint8_t>(out.data() + kIVSize, n));
  std::memcpy(out.data() + kIVSize + n, tag.data(), kMACSize);
}

void SealInPlaceWithIV(const Key& key, Bytes& out) { SealSpanWithIV(key, out); }

void SealInPlace(const Key& key, Bytes& out) {
  RandomBytesOrPanic(std::span<uint8_t>(out.data(), kIVSize), "unable to read enough random bytes for iv");
  SealInPlaceWithIV(key, out);
}

// Older objects are one gzip stream; they are rare and read only, so they are
// decompressed whole.
Result<Bytes> Gunzip(std::span<const uint8_t> plain) {
  auto out = libquarn::crypto::GzipDecompress(lib::io::AsText(plain));
  if (!out) return lib::Fail(out.error());
  return Bytes(out->begin(), out->end());
}

// Holds each zstd frame of a payload to the content size its header records. The
// decompressor checks that size only when it decodes a frame in one pass into a buffer
// large enough; streamed in smaller steps, a frame that records 1.7 MB and holds one
// empty block opened as nothing. Fed the input bytes each call took and the output it
// gave, it refuses a frame whose output differs from its record, whatever the steps.
class FrameSizeCheck {
 public:
  // After one decompression call: the input it consumed, the output it gave, and
  // whether it completed a frame.
  Error Step(const uint8_t* consumed, size_t n, size_t produced, bool frameDone) {
    if (head_ < sizeof header_) {
      const size_t k = std::min(n, sizeof header_ - head_);
      if (k > 0) std::memcpy(header_ + head_, consumed, k);
      head_ += k;
    }
    got_ += produced;
    if (!frameDone) return nullptr;
    ZSTD_frameHeader h{};
    const size_t rc = ZSTD_getFrameHeader(&h, header_, head_);
    head_ = 0;
    const uint64_t got = std::exchange(got_, 0);
    if (rc == 0 && h.frameType == ZSTD_frame && h.frameContentSize != ZSTD_CONTENTSIZE_UNKNOWN &&
        h.frameContentSize != got) {
      return ZstdError(static_cast<size_t>(-ZSTD_error_corruption_detected));
    }
    return nullptr;
  }

 private:
  uint8_t header_[ZSTD_FRAMEHEADERSIZE_MAX];
  size_t head_ = 0;
  uint64_t got_ = 0;
};

// Streams the zstd frame(s) of a payload held in an owned plaintext buffer (a byte
// vector of the type V).
template <class V>
class ZstdReader final : public lib::io::ReadCloser {
 public:
  ZstdReader(V plain, size_t offset) : plain_(std::move(plain)) {
    in_ = ZSTD_inBuffer{plain_.data() + offset, plain_.size() - offset, 0};
  }
  ~ZstdReader() override { ZSTD_freeDCtx(d_); }

  Result<size_t> Read(std::span<uint8_t> p) override {
    if (err_) return lib::Fail(err_);
    if (p.empty()) return 0;
    if (!d_) return lib::Fail(New("zstd: reader closed"));
    while (true) {
      if (in_.pos == in_.size && frameDone_) {
        err_ = lib::io::Eof();
        return lib::Fail(err_);
      }
      ZSTD_outBuffer out{p.data(), p.size(), 0};
      size_t before = in_.pos;
      size_t rc = ZSTD_decompressStream(d_, &out, &in_);
      if (ZSTD_isError(rc)) {
        err_ = ZstdError(rc);
        if (out.pos > 0) return out.pos;
        return lib::Fail(err_);
      }
      frameDone_ = rc == 0;
      if (Error e = sizes_.Step(static_cast<const uint8_t*>(in_.src) + before, in_.pos - before, out.pos, frameDone_)) {
        err_ = e;
        return lib::Fail(err_);
      }
      if (out.pos > 0) return out.pos;
      if (in_.pos == in_.size && !frameDone_ && in_.pos == before) {
        // The input ended inside a frame.
        err_ = lib::io::ErrUnexpectedEof();
        return lib::Fail(err_);
      }
    }
  }
  Error Close() override {
    ZSTD_freeDCtx(d_);
    d_ = nullptr;
    return nullptr;
  }

 private:
  V plain_;
  ZSTD_inBuffer in_{};
  ZSTD_DCtx* d_ = ZSTD_createDCtx();
  // The last call completed a frame: the end when no input is left.
  bool frameDone_ = false;
  FrameSizeCheck sizes_;
  Error err_;
};

// The stored payload of a frame, from an owned plaintext buffer (a byte vector of the
// type V).
template <class V>
class StoredReader final : public lib::io::ReadCloser {
 public:
  StoredReader(V plain, size_t offset) {
    auto owned = std::make_shared<V>(std::move(plain));
    r_ = lib::io::BytesReader(std::span<const uint8_t>(owned->data() + offset, owned->size() - offset), owned);
  }
  Result<size_t> Read(std::span<uint8_t> p) override { return r_.Read(p); }
  Error Close() override { return nullptr; }

 private:
  lib::io::BytesReader r_;
};

constexpr uint64_t kMaxTrustedContentSize = uint64_t{4} << 30;
// The largest blob the chunker cuts.
constexpr uint64_t kFirstOutputBound = 8 << 20;
constexpr size_t kOpenChunk = 128 * 1024;

// Per-thread zstd contexts and the scratch buffer of chunked opening: made once per
// thread instead of once per object, which for megabyte blobs costs as much as the
// compression itself.
struct ThreadState {
  ZSTD_DCtx* d = ZSTD_createDCtx();
  Bytes scratch = Bytes(kOpenChunk);
  ~ThreadState() { ZSTD_freeDCtx(d); }
};

// The memory of the compression contexts. A context makes its workspace anew whenever a
// blob needs more than it has, or far less than it has for a while (blobs of 1 KiB to
// 100 KiB in turn, as a home folder's files are: about one frame in 35), and the heap's
// fresh pages were faulted in by the tables' clearing: two thirds of a first backup's
// page faults. The workspaces come from the buffer pool and go back to it, their pages
// warm for the next.
struct Workspaces {
  lib::sync::Mutex mu;
  std::unordered_map<void*, Buffer> live GUARDED_BY(mu);
};

Workspaces& TheWorkspaces() {
  static Workspaces* w = new Workspaces;  // contexts are left to the system at exit
  return *w;
}

void* WorkspaceAlloc(void*, size_t n) {
  if (n < lib::bufferpool::kMinKept) return std::malloc(n);
  Buffer b = lib::bufferpool::TakeBuffer(n);
  void* p = b.data();
  Workspaces& w = TheWorkspaces();
  lib::sync::MutexLock l(w.mu);
  w.live.emplace(p, std::move(b));
  return p;
}

void WorkspaceFree(void*, void* p) {
  if (!p) return;
  Buffer b;
  {
    Workspaces& w = TheWorkspaces();
    lib::sync::MutexLock l(w.mu);
    auto it = w.live.find(p);
    if (it != w.live.end()) {
      b = std::move(it->second);
      w.live.erase(it);
    }
  }
  if (b.empty()) {
    std::free(p);
    return;
  }
  lib::bufferpool::Give(std::move(b));
}

// Compression contexts, shared: one holds several megabytes of tables once it has
// compressed a large blob, and a backup has three times as many tasks that seal blobs
// as there are processors. Compressing is all processor work, so no more contexts
// than processors are made, and a task finding none free waits for one.
//
// A context is made once with the level's parameters and compresses blob after blob,
// each its own frame of the size pledged: the frames are those of zstd's one-shot call
// of the level, and the context's tables are made once, their indices running on from
// frame to frame. (zstd still zero-fills the row match finder's table of tags for every
// frame; the hash-chain match finder, which does not, was slower overall, for small
// blobs too.)
class CompressorPool {
 public:
  CompressorPool() : max_(static_cast<unsigned>(std::max(2, lib::cpus::Allowed()))) {}
  ~CompressorPool() {
    for (ZSTD_CCtx* c : free_) ZSTD_freeCCtx(c);
  }

  class Lease {
   public:
    Lease(CompressorPool& p, ZSTD_CCtx* c) : p_(p), c_(c) {}
    ~Lease() {
      if (c_) p_.Give(c_);
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ZSTD_CCtx* get() const { return c_; }

   private:
    CompressorPool& p_;
    ZSTD_CCtx* c_;
  };

  // A null context when zstd cannot make one.
  Lease Take() {
    lib::sync::MutexLock l(mu_);
    while (!(!free_.empty() || made_ < max_)) l.Wait(cv_);
    if (!free_.empty()) {
      ZSTD_CCtx* c = free_.back();
      free_.pop_back();
      return Lease(*this, c);
    }
    made_++;
    l.Unlock();
    ZSTD_CCtx* c = Make();
    if (!c) {
      l.Lock();
      made_--;
      l.Unlock();
      cv_.notify_one();
    }
    return Lease(*this, c);
  }

 private:
  static ZSTD_CCtx* Make() {
    ZSTD_CCtx* c = ZSTD_createCCtx_advanced(ZSTD_customMem{WorkspaceAlloc, WorkspaceFree, nullptr});
    if (c && ZSTD_isError(ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, kZstdLevel))) {
      ZSTD_freeCCtx(c);
      return nullptr;
    }
    return c;
  }

  void Give(ZSTD_CCtx* c) {
    {
      lib::sync::MutexLock l(mu_);
      free_.push_back(c);
    }
    cv_.notify_one();
  }

  const unsigned max_;
  lib::sync::Mutex mu_;
  std::condition_variable cv_;
  std::vector<ZSTD_CCtx*> free_ GUARDED_BY(mu_);
  unsigned made_ GUARDED_BY(mu_) = 0;
};

CompressorPool& Compressors() {
  static CompressorPool* pool = new CompressorPool();  // left to the system at exit
  return *pool;
}

// One zstd frame of level kZstdLevel of data into dst (of at least CompressBound's
// length): its length.
Result<size_t> CompressFrame(std::span<const uint8_t> data, uint8_t* dst, size_t capacity) {
  auto c = Compressors().Take();
  if (!c.get()) return lib::Fail(New("zstd: cannot create compressor"));
  size_t rc = ZSTD_CCtx_reset(c.get(), ZSTD_reset_session_only);
  if (!ZSTD_isError(rc)) rc = ZSTD_CCtx_setPledgedSrcSize(c.get(), data.size());
  if (!ZSTD_isError(rc)) rc = ZSTD_compress2(c.get(), dst, capacity, data.data(), data.size());
  if (ZSTD_isError(rc)) {
    // A failed frame can leave the context mid-frame; the next one starts afresh.
    ZSTD_CCtx_reset(c.get(), ZSTD_reset_session_only);
    return lib::Fail(ZstdError(rc));
  }
  return rc;
}

ThreadState& Local() {
  thread_local ThreadState t;
  return t;
}


// Ends a pass of OpenZstdPayload whose buffer may not grow.
const Error& ErrNeedsRoom() {
  static const Error e = New("zstd: output buffer full");
  return e;
}

// Decrypts a zstd payload chunk by chunk and decompresses each chunk as it comes, so
// that no plaintext copy of the whole payload is made. hint (the frame's length field)
// is the first output size unless the zstd frame records its own.
template <class V>
Result<V> OpenZstdPayload(CtrStream& ctr, std::span<const uint8_t> ct, uint32_t hint, const AdmitFunc* admit,
                          size_t limit) {
  ThreadState& t = Local();
  if (!t.d) return lib::Fail(New("zstd: cannot create decompressor"));
  // The keystream where the payload begins, for a second pass (below).
  CtrStream from;
  if (!from.CopyOf(ctr)) return lib::Fail(Wrap(New(OpenSSLErrorText()), "Creating cipher"));
  ZSTD_DCtx_reset(t.d, ZSTD_reset_session_only);
  size_t n = std::min(kOpenChunk, ct.size());
  ctr.Apply(ct.data(), t.scratch.data(), n);

  uint64_t cap = hint;
  unsigned long long content = ZSTD_getFrameContentSize(t.scratch.data(), n);
  const bool recorded = content != ZSTD_CONTENTSIZE_UNKNOWN && content != ZSTD_CONTENTSIZE_ERROR;
  if (recorded && content <= kMaxTrustedContentSize) {
    cap = content;
  } else {
    // No recorded size (the stream compressor's frames): trust the hint only as far
    // as the payload could expand.
    cap = std::min<uint64_t>(cap, std::max<uint64_t>(ct.size(), 1) * 64);
  }
  // A size that the frame claims is only the writer's word: a few bytes may claim
  // gigabytes. The first buffer is never larger than the largest blob, and a larger
  // payload's buffer grows as its output comes.
  cap = std::min<uint64_t>({cap, kFirstOutputBound, limit});
  if (admit && *admit) {
    if (Error e = (*admit)(cap)) return lib::Fail(e);
  }
  // Filled by the decompressor as far as the payload goes (a recorded size is the
  // final length), and cut to that.
  V out = lib::bufferpool::TakeOf<V>(cap);
  // Where the first frame records a length that the buffer holds, the decompressor
  // writes straight into it: otherwise it decodes into a window of its own and copies
  // each block out of it (7 % of a restore's processor time). The buffer must then
  // never move; a payload that needs more room (a second frame after the first) is
  // opened again from its start, growing as it goes.
  bool stable = recorded && content == cap;
  bool again = false;
  size_t pos = 0;
  bool frameDone = false;
  FrameSizeCheck sizes;
  auto step = [&](ZSTD_inBuffer& in) -> Error {
    if (pos == out.size()) {
      if (stable) {
        again = true;
        return ErrNeedsRoom();
      }
      // One byte beyond limit tells a payload that is too long from one that fills it.
      if (pos > limit) return ErrPlaintextTooLong(limit);
      const size_t most = limit == kNoLimit ? limit : limit + 1;
      // Doubled, or into all the room the buffer has where that is more (a buffer
      // that fills nothing in grows into it for free): doubling the room instead
      // would take twice a roomy buffer for a payload a little longer than it.
      size_t next = std::min(std::max({out.capacity(), out.size() * 2, ZSTD_DStreamOutSize()}), most);
      // Doubling past the size the first frame records would hold up to twice a payload
      // of one frame, and three times it while the old buffer is copied over (a tree
      // blob of 2.5 GiB took 6 GiB): the buffer grows to the recorded size instead when
      // that is nearer. It is still never more than twice what has come, and output
      // beyond the record is refused by the size check.
      if (recorded && content > out.size() && content < next) next = static_cast<size_t>(content);
      out.reserve(next);  // exactly that: a resize alone would double the capacity
      out.resize(next);
    }
    ZSTD_outBuffer ob{out.data(), out.size(), pos};
    const size_t before = in.pos;
    size_t rc = ZSTD_decompressStream(t.d, &ob, &in);
    if (ZSTD_isError(rc)) return ZstdError(rc);
    const size_t produced = ob.pos - pos;
    pos = ob.pos;
    frameDone = rc == 0;
    if (Error e = sizes.Step(static_cast<const uint8_t*>(in.src) + before, in.pos - before, produced, frameDone)) {
      return e;
    }
    if (in.pos == in.size && produced == 0 && !frameDone && in.size == 0) return lib::io::ErrUnexpectedEof();
    return nullptr;
  };
  auto pass = [&]() -> Error {
    ZSTD_DCtx_setParameter(t.d, ZSTD_d_stableOutBuffer, stable ? 1 : 0);
    size_t done = 0;
    while (true) {
      ZSTD_inBuffer in{t.scratch.data(), n, 0};
      while (in.pos < in.size) {
        if (Error e = step(in)) return e;
      }
      done += n;
      if (done == ct.size()) break;
      n = std::min(kOpenChunk, ct.size() - done);
      ctr.Apply(ct.data() + done, t.scratch.data(), n);
    }
    // What the decompressor still holds once all input is in.
    while (!frameDone) {
      ZSTD_inBuffer none{nullptr, 0, 0};
      if (Error e = step(none)) return e;
    }
    return nullptr;
  };
  Error e = pass();
  if (again) {
    stable = false;
    again = false;
    pos = 0;
    frameDone = false;
    sizes = FrameSizeCheck();
    if (!ctr.CopyOf(from)) return lib::Fail(Wrap(New(OpenSSLErrorText()), "Creating cipher"));
    ZSTD_DCtx_reset(t.d, ZSTD_reset_session_only);
    n = std::min(kOpenChunk, ct.size());
    ctr.Apply(ct.data(), t.scratch.data(), n);
    e = pass();
  }
  if (e) return lib::Fail(e);
  if (pos > limit) return lib::Fail(ErrPlaintextTooLong(limit));
  out.resize(pos);
  return out;
}

}  // namespace

const Error& ErrUnauthenticated() {
  static const Error e = New("ciphertext verification failed");
  return e;
}

namespace {
// Made when the package starts.
const Error& kUnauthenticated = ErrUnauthenticated();
}  // namespace

bool MACKey::Valid() const { return !AllZero(K) && !AllZero(R); }

void MACKey::Clamp() {
  if (masked) return;
  ClampR(R);
  masked = true;
}

bool EncryptionKey::Valid() const { return !AllZero(bytes); }

namespace {

// Poly1305-AES of the message that the parts make in turn.
std::array<uint8_t, 16> Poly1305AESOf(const MACKey& mac, std::span<const uint8_t, 16> nonce,
                                      std::initializer_list<std::span<const uint8_t>> parts) {
  const Algorithms& a = Algos();
  if (!a.error.empty()) Panic(lib::fmt::Sprintf("Cipher creation failed: %s", a.error));
  uint8_t key[32];
  std::memcpy(key, mac.R.data(), 16);
  if (!mac.masked) {
    std::array<uint8_t, 16> r = mac.R;
    ClampR(r);
    std::memcpy(key, r.data(), 16);
  }
  {
    CipherCtx c;
    int outl = 0;
    if (!c.p || EVP_EncryptInit_ex2(c.p, a.aes128ecb, mac.K.data(), nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(c.p, 0) != 1 || EVP_EncryptUpdate(c.p, key + 16, &outl, nonce.data(), 16) != 1) {
      Panic(lib::fmt::Sprintf("Cipher creation failed: %s", OpenSSLErrorText()));
    }
  }
  std::array<uint8_t, 16> tag{};
  EVP_MAC_CTX* m = EVP_MAC_CTX_new(a.poly1305);
  size_t outl = 0;
  bool ok = m && EVP_MAC_init(m, key, sizeof key, nullptr) == 1;
  for (std::span<const uint8_t> msg : parts) {
    const uint8_t* p = msg.data();
    size_t n = msg.size();
    while (ok && n > 0) {
      size_t chunk = std::min<size_t>(n, 1 << 30);
      ok = EVP_MAC_update(m, p, chunk) == 1;
      p += chunk;
      n -= chunk;
    }
  }
  ok = ok && EVP_MAC_final(m, tag.data(), &outl, tag.size()) == 1 && outl == 16;
  EVP_MAC_CTX_free(m);
  OPENSSL_cleanse(key, sizeof key);
  if (!ok) Panic(lib::fmt::Sprintf("Cipher creation failed: %s", OpenSSLErrorText()));
  return tag;
}

}  // namespace

std::array<uint8_t, 16> Poly1305AES(const MACKey& mac, std::span<const uint8_t, 16> nonce,
                                    std::span<const uint8_t> msg) {
  return Poly1305AESOf(mac, nonce, {msg});
}

Result<Bytes> EncryptAlreadyCompressed(const Key& key, std::span<const uint8_t> frame) {
  if (!key.Valid()) return lib::Fail(ErrInvalidKey());
  Bytes out(frame.size() + kExtension);
  if (!frame.empty()) std::memcpy(out.data() + kIVSize, frame.data(), frame.size());
  SealInPlace(key, out);
  return out;
}

Result<Bytes> SealWithIV(const Key& key, std::span<const uint8_t, kIVSize> iv, std::span<const uint8_t> frame) {
  if (!key.Valid()) return lib::Fail(ErrInvalidKey());
  Bytes out(frame.size() + kExtension);
  std::memcpy(out.data(), iv.data(), kIVSize);
  if (!frame.empty()) std::memcpy(out.data() + kIVSize, frame.data(), frame.size());
  SealInPlaceWithIV(key, out);
  return out;
}

Result<size_t> SealInto(const Key& key, std::span<const uint8_t> data, bool compress, std::span<uint8_t> out) {
  if (!key.Valid()) return lib::Fail(ErrInvalidKey());
  const size_t bound = SealedBound(data.size(), compress);
  if (bound == 0 || out.size() < bound) return lib::Fail(New("sealing buffer too short"));
  const uint64_t n = data.size();
  uint8_t* f = out.data() + kIVSize;
  size_t payload = n;
  if (!compress) {
    f[0] = kFrameStored;
    if (n > 0) std::memcpy(f + 8, data.data(), n);
  } else {
    // The compressor writes straight into the object: no second buffer and no copy.
    auto rc = CompressFrame(data, f + 8, bound - kExtension - 8);
    if (!rc) return lib::Fail(rc.error());
    f[0] = kFrameZstd;
    payload = *rc;
  }
  f[1] = f[2] = f[3] = 0;
  PutLE32(f + 4, static_cast<uint32_t>(n));
  const size_t total = kIVSize + 8 + payload + kMACSize;
  RandomBytesOrPanic(std::span<uint8_t>(out.data(), kIVSize), "unable to read enough random bytes for iv");
  SealSpanWithIV(key, out.first(total));
  return total;
}

Error EncryptInto(const Key& key, std::span<const uint8_t> data, bool compress, Bytes& out) {
  if (!key.Valid()) return ErrInvalidKey();
  const size_t bound = SealedBound(data.size(), compress);
  if (bound == 0) {
    lib::io::BytesReader r(data);
    auto cf = CompressOnlyStreaming(r);
    if (!cf) return cf.error();
    if (static_cast<uint64_t>(cf->bytesRead) != data.size()) return lib::io::ErrShortWrite();
    auto sealed = EncryptAlreadyCompressed(key, cf->frame);
    if (!sealed) return sealed.error();
    out = std::move(*sealed);
    return {};
  }
  out.resize(bound);
  auto n = SealInto(key, data, compress, out);
  if (!n) return n.error();
  out.resize(*n);
  return {};
}

size_t SealedBound(size_t n, bool compress) {
  if (!compress) return kIVSize + 8 + n + kMACSize;
  uint64_t bound = CompressBound(n);
  // Above the one-shot limit the object is made by the stream compressor, in its own
  // buffer.
  if (bound > kOneShotBoundLimit) return 0;
  return static_cast<size_t>(kIVSize + 8 + bound + kMACSize);
}

Result<Bytes> Encrypt(const Key& key, std::span<const uint8_t> data, bool compress) {
  Bytes out;
  if (Error err = EncryptInto(key, data, compress, out)) return lib::Fail(err);
  return out;
}

Result<CompressedFrame> CompressOnlyStreaming(lib::io::Reader& r, int workers) {
  CompressedFrame cf;
  cf.frame = {kFrameZstd, 0, 0, 0, 0, 0, 0, 0};
  ZSTD_CCtx* c = ZSTD_createCCtx();
  if (!c) return lib::Fail(New("zstd: cannot create compressor"));
  struct Free {
    ZSTD_CCtx* c;
    ~Free() { ZSTD_freeCCtx(c); }
  } freeC{c};
  size_t rc = ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, kZstdLevel);
  if (ZSTD_isError(rc)) return lib::Fail(ZstdError(rc));
  // A library built without threads refuses; the frame is then made on this task.
  // Each task works on sections of kStreamSection: by default a section is four times
  // the level's window, and the compressor of a first backup's index (about 50 MB of
  // text) held 100 MB of section buffers for its four tasks at the end of the backup.
  if (workers > 0 && !ZSTD_isError(ZSTD_CCtx_setParameter(c, ZSTD_c_nbWorkers, workers))) {
    ZSTD_CCtx_setParameter(c, ZSTD_c_jobSize, kStreamSection);
  }

  Bytes in(ZSTD_CStreamInSize());
  const size_t outChunk = ZSTD_CStreamOutSize();
  auto drive = [&](ZSTD_inBuffer& ib, ZSTD_EndDirective mode) -> size_t {
    while (true) {
      size_t pos = cf.frame.size();
      cf.frame.resize(pos + outChunk);
      ZSTD_outBuffer ob{cf.frame.data() + pos, outChunk, 0};
      size_t left = ZSTD_compressStream2(c, &ob, &ib, mode);
      cf.frame.resize(pos + ob.pos);
      if (ZSTD_isError(left)) return left;
      bool done = mode == ZSTD_e_continue ? ib.pos == ib.size : left == 0;
      if (done) return 0;
    }
  };
  while (true) {
    auto got = r.Read(in);
    if (!got) {
      if (got.error() == lib::io::Eof()) break;
      return lib::Fail(got.error());
    }
    cf.bytesRead += static_cast<int64_t>(*got);
    ZSTD_inBuffer ib{in.data(), *got, 0};
    size_t e = drive(ib, ZSTD_e_continue);
    if (ZSTD_isError(e)) return lib::Fail(ZstdError(e));
  }
  ZSTD_inBuffer none{nullptr, 0, 0};
  size_t e = drive(none, ZSTD_e_end);
  if (ZSTD_isError(e)) return lib::Fail(Wrap(ZstdError(e), "Flushing compression buffer"));
  PutLE32(cf.frame.data() + 4, static_cast<uint32_t>(cf.bytesRead));
  return cf;
}

Result<Bytes> EncryptStream(const Key& key, lib::io::Reader& r, int workers) {
  auto cf = CompressOnlyStreaming(r, workers);
  if (!cf) return lib::Fail(cf.error());
  if (!key.Valid()) return lib::Fail(ErrInvalidKey());
  // Sealed in the frame's own buffer, which mostly has room for the IV and the tag: a
  // sealed copy beside the frame held a first backup's index file twice at once.
  Bytes out = std::move(cf->frame);
  out.insert(out.begin(), kIVSize, 0);
  out.resize(out.size() + kMACSize);
  SealInPlace(key, out);
  return out;
}

namespace {

// A sealed object as it lies in memory, whole or in two parts: its IV, the ciphertext
// of the frame's header (its first 8 bytes, or all of it when shorter), the rest of the
// ciphertext and the tag. The rest need not follow the head, so a reader can hold the
// payload apart from the object's first bytes.
struct SealedView {
  const uint8_t* iv = nullptr;
  std::span<const uint8_t> head;
  std::span<const uint8_t> rest;
  const uint8_t* tag = nullptr;
};

const Error& ErrTooSmall() {
  static const Error e = New("Decryption failed: Ciphertext too small");
  return e;
}

// The view of an object that lies whole in memory.
Result<SealedView> ViewOf(std::span<const uint8_t> object) {
  if (object.size() < kExtension) return lib::Fail(ErrTooSmall());
  auto ct = object.subspan(kIVSize, object.size() - kExtension);
  const size_t h = std::min<size_t>(8, ct.size());
  return SealedView{object.data(), ct.first(h), ct.subspan(h), object.data() + object.size() - kMACSize};
}

// Checks key and tag (over the whole ciphertext, head and rest) before any byte of it is
// decrypted.
Error Authenticate(const Key& key, const SealedView& v) {
  if (!key.Valid()) return ErrInvalidKey();
  const Algorithms& a = Algos();
  if (!a.error.empty()) return Wrap(New(a.error), "Creating cipher");
  auto tag = Poly1305AESOf(key.MAC, std::span<const uint8_t, 16>(v.iv, 16), {v.head, v.rest});
  if (CRYPTO_memcmp(tag.data(), v.tag, kMACSize) != 0) return ErrUnauthenticated();
  return nullptr;
}

// Checks key, length and tag of an object that lies whole in memory; on success gives
// the ciphertext's span.
Result<std::span<const uint8_t>> Authenticate(const Key& key, std::span<const uint8_t> object) {
  if (!key.Valid()) return lib::Fail(ErrInvalidKey());
  auto v = ViewOf(object);
  if (!v) return lib::Fail(v.error());
  if (Error e = Authenticate(key, *v)) return lib::Fail(e);
  return object.subspan(kIVSize, object.size() - kExtension);
}

const Error& ErrEmptyPlaintext() {
  static const Error e = New("Decryption failed: object holds no data");
  return e;
}

// Checks a frame's header; plain holds at least one byte.
Error CheckFrame(std::span<const uint8_t> plain) {
  switch (plain[0]) {
    case kFrameGzip:
      return nullptr;
    case kFrameZstd:
      if (plain.size() < 8) return New("0xA1 data size too small");
      return nullptr;
    case kFrameStored:
      if (plain.size() < 8) return New("0xA2 data size too small");
      if (GetLE32(plain.data() + 4) != static_cast<uint32_t>(plain.size() - 8)) {
        return New("0xA2 decompression size too small");
      }
      return nullptr;
    default:
      return New("Can't load - created with a newer version of the application");
  }
}

}  // namespace

Result<std::span<uint8_t>> DecryptNoUncompress(const Key& key, Bytes& dst, std::span<const uint8_t> object) {
  auto ct = Authenticate(key, object);
  if (!ct) return lib::Fail(ct.error());
  CtrStream ctr;
  if (std::string err = ctr.Init(key.Encrypt, object.data()); !err.empty()) {
    return lib::Fail(Wrap(New(err), "Creating cipher"));
  }
  dst.resize(ct->size());
  ctr.Apply(ct->data(), dst.data(), ct->size());
  return std::span<uint8_t>(dst.data(), dst.size());
}

namespace {

// Decrypt, and with inPlace (the buffer that holds the object's rest) DecryptInPlace;
// the plaintext is a vector of the type V.
template <class V>
Result<V> Open(const Key& key, const SealedView& v, V* inPlace, const AdmitFunc* admit = nullptr,
               size_t limit = kNoLimit) {
  if (Error e = Authenticate(key, v)) return lib::Fail(e);
  const size_t total = v.head.size() + v.rest.size();
  if (total == 0) return lib::Fail(ErrEmptyPlaintext());
  CtrStream ctr;
  if (std::string err = ctr.Init(key.Encrypt, v.iv); !err.empty()) {
    return lib::Fail(Wrap(New(err), "Creating cipher"));
  }
  // The frame header first; a stored payload is then decrypted straight into the
  // result, without an intermediate copy.
  uint8_t head[8];
  const size_t h = v.head.size();
  ctr.Apply(v.head.data(), head, h);
  if (head[0] == kFrameStored) {
    if (h < 8) return lib::Fail(New("0xA2 data size too small"));
    const size_t n = v.rest.size();
    if (GetLE32(head + 4) != static_cast<uint32_t>(n)) {
      return lib::Fail(New("0xA2 decompression size too small"));
    }
    if (n > limit) return lib::Fail(ErrPlaintextTooLong(limit));
    if (admit && *admit) {
      if (Error e = (*admit)(inPlace ? 0 : n)) return lib::Fail(e);
    }
    if (!inPlace) {
      V out = lib::bufferpool::TakeOf<V>(n);
      ctr.Apply(v.rest.data(), out.data(), out.size());
      return out;
    }
    uint8_t* base = inPlace->data();
    uint8_t* payload = const_cast<uint8_t*>(v.rest.data());  // inPlace's own bytes
    if (payload == base) {
      // Read apart from the object's head: the payload lies at the buffer's start and
      // opens where it lies.
      ctr.Apply(payload, payload, n);
    } else {
      // The payload is decrypted where it lies and moved to the buffer's start piece by
      // piece, each piece while it is still in the cache; a piece never reaches the
      // bytes of the next one, which lie further on by the envelope's head.
      constexpr size_t kPiece = 64 * 1024;
      for (size_t off = 0; off < n; off += kPiece) {
        const size_t k = std::min(kPiece, n - off);
        ctr.Apply(payload + off, payload + off, k);
        std::memmove(base + off, payload + off, k);
      }
    }
    inPlace->resize(n);
    return std::move(*inPlace);
  }
  if (head[0] == kFrameZstd) {
    if (h < 8) return lib::Fail(New("0xA1 data size too small"));
    return OpenZstdPayload<V>(ctr, v.rest, GetLE32(head + 4), admit, limit);
  }
  if (admit && *admit) {
    if (Error e = (*admit)(total)) return lib::Fail(e);
  }
  Bytes plain(total);
  std::memcpy(plain.data(), head, h);
  ctr.Apply(v.rest.data(), plain.data() + h, v.rest.size());
  if (Error e = CheckFrame(plain)) return lib::Fail(e);
  if constexpr (std::is_same_v<V, Buffer>) {
    auto data = Gunzip(plain);  // older objects only
    if (!data) return lib::Fail(data.error());
    return lib::bufferpool::ToBuffer(*data);
  } else {
    return Gunzip(plain);
  }
}

// Open of an object that lies whole in memory (in inPlace's buffer, if given).
template <class V>
Result<V> Open(const Key& key, std::span<const uint8_t> object, V* inPlace, const AdmitFunc* admit = nullptr,
               size_t limit = kNoLimit) {
  if (!key.Valid()) return lib::Fail(ErrInvalidKey());
  auto v = ViewOf(object);
  if (!v) return lib::Fail(v.error());
  return Open(key, *v, inPlace, admit, limit);
}

}  // namespace

Result<Bytes> Decrypt(const Key& key, std::span<const uint8_t> object) {
  return Open<Bytes>(key, object, nullptr);
}

Error ErrPlaintextTooLong(size_t limit) {
  return New("plaintext longer than the object may be (" + std::to_string(limit) + " bytes)");
}

Result<Buffer> DecryptToBuffer(const Key& key, std::span<const uint8_t> object) {
  return Open<Buffer>(key, object, nullptr);
}

Result<Bytes> DecryptInPlace(const Key& key, Bytes& object) { return Open(key, object, &object); }

Result<Bytes> DecryptInPlace(const Key& key, Bytes& object, const AdmitFunc& admit) {
  return Open(key, object, &object, &admit);
}

Result<Buffer> DecryptInPlace(const Key& key, Buffer& buffer, size_t length, const AdmitFunc& admit, size_t limit) {
  if (length > buffer.size()) return lib::Fail(New("Decryption failed: object longer than its buffer"));
  return Open(key, std::span<const uint8_t>(buffer.data(), length), &buffer, &admit, limit);
}

Result<Buffer> DecryptInPlace(const Key& key, std::span<const uint8_t, kSealedHead> head, Buffer& buffer,
                              size_t length, const AdmitFunc& admit, size_t limit) {
  if (length > buffer.size()) return lib::Fail(New("Decryption failed: object longer than its buffer"));
  if (!key.Valid()) return lib::Fail(ErrInvalidKey());
  if (length < kMACSize) return lib::Fail(ErrTooSmall());
  const SealedView v{head.data(), head.subspan(kIVSize), std::span<const uint8_t>(buffer.data(), length - kMACSize),
                     buffer.data() + length - kMACSize};
  return Open(key, v, &buffer, &admit, limit);
}

Result<std::unique_ptr<lib::io::ReadCloser>> DecryptStreaming(const Key& key, std::span<const uint8_t> object) {
  return DecryptStreaming(key, Bytes(object.begin(), object.end()));
}

namespace {

// DecryptStreaming of an object held in a byte vector of the type V.
template <class V>
Result<std::unique_ptr<lib::io::ReadCloser>> OpenStreaming(const Key& key, V object) {
  auto ct = Authenticate(key, object);
  if (!ct) return lib::Fail(ct.error());
  CtrStream ctr;
  if (std::string err = ctr.Init(key.Encrypt, object.data()); !err.empty()) {
    return lib::Fail(Wrap(New(err), "Creating cipher"));
  }
  // Opened in the object's own buffer: a decrypted copy beside it held each index file
  // twice while the index was loaded.
  const size_t n = ct->size();
  ctr.Apply(object.data() + kIVSize, object.data() + kIVSize, n);
  V plain = std::move(object);
  plain.erase(plain.begin(), plain.begin() + kIVSize);
  plain.resize(n);
  if (plain.empty()) return lib::Fail(ErrEmptyPlaintext());
  if (Error e = CheckFrame(plain)) return lib::Fail(e);
  std::unique_ptr<lib::io::ReadCloser> r;
  switch (plain[0]) {
    case kFrameGzip: {
      auto data = Gunzip(plain);
      if (!data) return lib::Fail(data.error());
      r = std::make_unique<StoredReader<Bytes>>(std::move(*data), 0);
      break;
    }
    case kFrameZstd:
      r = std::make_unique<ZstdReader<V>>(std::move(plain), 8);
      break;
    default:
      r = std::make_unique<StoredReader<V>>(std::move(plain), 8);
      break;
  }
  return r;
}

}  // namespace

Result<std::unique_ptr<lib::io::ReadCloser>> DecryptStreaming(const Key& key, Bytes object) {
  return OpenStreaming(key, std::move(object));
}

Result<std::unique_ptr<lib::io::ReadCloser>> DecryptStreaming(const Key& key, Buffer object) {
  return OpenStreaming(key, std::move(object));
}

Result<std::string> MarshalKey(const Key& key) { return lib::json::Marshal(key); }

Result<Key> UnmarshalKey(std::string_view json) {
  Key k;
  if (Error err = lib::json::Unmarshal(json, k)) return lib::Fail(Wrap(err, "Unmarshal"));
  k.MAC.Clamp();
  return k;
}

Key NewRandomKey() {
  Key k;
  RandomBytesOrPanic(k.Encrypt.bytes, "unable to read enough random bytes for encryption key");
  RandomBytesOrPanic(k.MAC.K, "unable to read enough random bytes for MAC encryption key");
  RandomBytesOrPanic(k.MAC.R, "unable to read enough random bytes for MAC key");
  k.MAC.Clamp();
  return k;
}

Bytes NewSalt() {
  Bytes salt(64);
  RandomBytesOrPanic(salt, "unable to read enough random bytes for new salt");
  return salt;
}

namespace {

Result<Key> KeyFromDerived(std::span<const uint8_t> out) {
  if (out.size() != 64) return lib::Fail(New("Invalid number of bytes produced by KDF\n"));
  Key k;
  std::memcpy(k.Encrypt.bytes.data(), out.data(), 32);
  std::memcpy(k.MAC.K.data(), out.data() + 32, 16);
  std::memcpy(k.MAC.R.data(), out.data() + 48, 16);
  k.MAC.Clamp();
  return k;
}

}  // namespace

Result<Key> KDF_pbkdf2(int iterations, std::span<const uint8_t> salt, std::string_view password) {
  if (salt.empty()) return lib::Fail(New("KDF called with empty salt"));
  auto out = libquarn::crypto::Pbkdf2(libquarn::crypto::Digest::kSha256, password, lib::io::AsText(salt), iterations, 64);
  if (!out) return lib::Fail(out.error());
  auto k = KeyFromDerived(lib::io::AsBytes(*out));
  OPENSSL_cleanse(out->data(), out->size());
  return k;
}

Result<Key> KDF_Scrypt(int64_t N, int64_t r, int64_t p, std::span<const uint8_t> salt, std::string_view password) {
  if (salt.size() != 64) {
    return lib::Fail(Errorf("scrypt() called with invalid salt bytes (len %d)", salt.size()));
  }
  constexpr int64_t kMaxInt = 2147483647;
  bool ok = N >= 2 && N <= kMaxInt && N % 2 == 0 && r >= 1 && p >= 1 && r <= 8388607 && r * p < (int64_t{1} << 30) &&
            r <= 16777215 / p && N <= 16777215 / r;
  if (!ok) return lib::Fail(Wrap(New("scrypt: the parameters provided are invalid"), "Check"));
  auto out = libquarn::crypto::Scrypt(password, lib::io::AsText(salt), static_cast<uint64_t>(N),
                                      static_cast<uint64_t>(r), static_cast<uint64_t>(p), 64);
  if (!out) return lib::Fail(Wrap(out.error(), "scrypt.Key"));
  if (out->size() != 64) return lib::Fail(Errorf("invalid numbers of bytes expanded from scrypt(): %d", out->size()));
  auto k = KeyFromDerived(lib::io::AsBytes(*out));
  OPENSSL_cleanse(out->data(), out->size());
  return k;
}

}  // namespace engine1::crypto
