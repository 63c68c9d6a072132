#include "engine1/chunker/chunker.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "lib/sync/thread_safety.h"

namespace engine1::chunker {

namespace {

// Appends to a chunk's buffer, growing it by doubling but never past the largest chunk:
// left to the vector, an 8 MiB chunk would hold 16 MiB, and the chunks of a backup in
// memory are bounded by their buffers' capacity.
void Append(std::vector<uint8_t>& data, const uint8_t* from, const uint8_t* to, uint64_t maxSize) {
  const size_t need = data.size() + static_cast<size_t>(to - from);
  if (need > data.capacity()) {
    const size_t cap = std::max(need, std::min<size_t>(2 * data.capacity(), static_cast<size_t>(maxSize)));
    data.reserve(cap);
  }
  data.insert(data.end(), from, to);
}

}  // namespace


namespace {

lib::sync::Mutex tablesMu;
std::map<uint64_t, std::shared_ptr<const Tables>>& TableCache() {
  static auto* cache = new std::map<uint64_t, std::shared_ptr<const Tables>>();
  return *cache;
}

std::shared_ptr<const Tables> ComputeTables(Pol pol) {
  auto t = std::make_shared<Tables>();
  const int k = pol.Deg();
  for (uint64_t b = 0; b < 256; b++) {
    // b followed by 63 zero bytes, appended one byte at a time.
    Pol h = Pol(b).Mod(pol);
    for (size_t i = 1; i < kWindowSize; i++) h = Pol(h.Value() << 8).Mod(pol);
    t->out[b] = h.Value();
    const uint64_t high = b << k;
    t->mod[b] = Pol(high).Mod(pol).Value() ^ high;
  }
  return t;
}

// Lanes of the parallel scan: independent fingerprint chains over consecutive stretches
// of the buffer, so that the CPU overlaps their table lookups.
constexpr size_t kLanes = 4;
constexpr size_t kLaneLen = 8192;

}  // namespace

std::shared_ptr<const Tables> TablesFor(Pol pol) {
  const int k = pol.Deg();
  if (k < 8 || k > 56) return nullptr;
  lib::sync::MutexLock l(tablesMu);
  auto& cache = TableCache();
  auto it = cache.find(pol.Value());
  if (it != cache.end()) return it->second;
  auto t = ComputeTables(pol);
  cache.emplace(pol.Value(), t);
  return t;
}

Chunker::Chunker(lib::io::Reader& rd, Pol pol) : buf_(kReadBufferSize) { Reset(rd, pol); }

void Chunker::Reset(lib::io::Reader& rd, Pol pol) {
  rd_ = &rd;
  pol_ = pol;
  bpos_ = bmax_ = 0;
  pos_ = 0;
  closed_ = false;
  ResetChunk();
}

void Chunker::ResetChunk() {
  shift_ = pol_.Deg() - 8;
  tables_ = TablesFor(pol_);
  window_.fill(0);
  wpos_ = 0;
  closed_ = false;
  digest_ = 0;
  count_ = 0;
  if (tables_) Slide(1);
  start_ = pos_;
  pre_ = MinSize > kWindowSize ? MinSize - kWindowSize : 0;
}

void Chunker::Slide(uint8_t b) {
  const uint8_t o = window_[wpos_];
  window_[wpos_] = b;
  digest_ ^= tables_->out[o];
  wpos_ = (wpos_ + 1) % kWindowSize;
  const uint64_t i = digest_ >> shift_;
  digest_ = ((digest_ << 8) | b) ^ tables_->mod[i];
}

lib::Result<size_t> Chunker::Fill() {
  size_t n = 0;
  while (n < buf_.size()) {
    auto got = rd_->Read(std::span<uint8_t>(buf_).subspan(n));
    if (!got) {
      if (got.error() == lib::io::Eof()) break;
      return lib::Fail(got.error());
    }
    n += *got;
  }
  return n;
}

size_t Chunker::Scan(size_t a, size_t e) {
  const uint8_t* b = buf_.data();
  const uint64_t* out = tables_->out.data();
  const uint64_t* mod = tables_->mod.data();
  const int sh = shift_;
  uint64_t f = digest_;

  // Until the window holds 64 bytes of this stretch (and the chunk has its minimum
  // size), the byte leaving the window comes from the ring.
  const uint64_t toMin = MinSize > count_ ? MinSize - count_ : 1;
  const size_t fastStart = std::max<size_t>(a + kWindowSize, a + toMin - 1);
  size_t i = a;
  size_t wp = wpos_;
  for (; i < e && i < fastStart; i++) {
    const uint8_t o = window_[wp];
    window_[wp] = b[i];
    wp = (wp + 1) % kWindowSize;
    f ^= out[o];
    f = ((f << 8) | b[i]) ^ mod[f >> sh];
    if (count_ + (i - a + 1) >= MinSize && (f & kSplitMask) == 0) {
      wpos_ = wp;
      digest_ = f;
      return i;
    }
  }
  wpos_ = wp;
  if (i >= e) {
    digest_ = f;
    return e;
  }

  // From here the leaving byte is the one 64 positions back in the buffer.
  auto step = [&](uint64_t& h, size_t p) {
    h ^= out[b[p - kWindowSize]];
    h = ((h << 8) | b[p]) ^ mod[h >> sh];
  };
  auto single = [&](size_t from, size_t to) -> size_t {
    for (size_t p = from; p < to; p++) {
      step(f, p);
      if ((f & kSplitMask) == 0) return p;
    }
    return to;
  };

  while (i + kLanes * kLaneLen <= e) {
    uint64_t h1 = 0, h2 = 0, h3 = 0;
    const size_t s1 = i + kLaneLen, s2 = i + 2 * kLaneLen, s3 = i + 3 * kLaneLen;
    for (size_t k = 0; k < kWindowSize; k++) {
      h1 = ((h1 << 8) | b[s1 - kWindowSize + k]) ^ mod[h1 >> sh];
      h2 = ((h2 << 8) | b[s2 - kWindowSize + k]) ^ mod[h2 >> sh];
      h3 = ((h3 << 8) | b[s3 - kWindowSize + k]) ^ mod[h3 >> sh];
    }
    const uint64_t start[kLanes] = {f, h1, h2, h3};
    uint64_t h0 = f;
    // Bit 63 of (x - 1) is set exactly when the masked x is zero.
    uint64_t z0 = 0, z1 = 0, z2 = 0, z3 = 0;
    for (size_t k = 0; k < kLaneLen; k++) {
      step(h0, i + k);
      step(h1, s1 + k);
      step(h2, s2 + k);
      step(h3, s3 + k);
      z0 |= (h0 & kSplitMask) - 1;
      z1 |= (h1 & kSplitMask) - 1;
      z2 |= (h2 & kSplitMask) - 1;
      z3 |= (h3 & kSplitMask) - 1;
    }
    const uint64_t hit[kLanes] = {z0 >> 63, z1 >> 63, z2 >> 63, z3 >> 63};
    for (size_t l = 0; l < kLanes; l++) {
      if (!hit[l]) continue;
      // The first lane in stream order that saw a cut: go over it again in one chain
      // from its starting fingerprint to find the position.
      f = start[l];
      const size_t from = i + l * kLaneLen;
      const size_t cut = single(from, from + kLaneLen);
      digest_ = f;
      return cut;
    }
    f = h3;
    i += kLanes * kLaneLen;
  }
  const size_t cut = single(i, e);
  digest_ = f;
  if (cut < e) return cut;
  std::memcpy(window_.data(), b + e - kWindowSize, kWindowSize);
  wpos_ = 0;
  return e;
}

lib::Result<Chunk> Chunker::Next(std::vector<uint8_t> data) {
  data.clear();
  if (!tables_) return lib::Fail(lib::errors::New("tables for polynomial computation not initialized"));
  for (;;) {
    if (bpos_ >= bmax_) {
      if (closed_) return lib::Fail(lib::io::Eof());
      auto n = Fill();
      if (!n) return lib::Fail(n.error());
      if (*n == 0) {
        closed_ = true;
        if (count_ > 0) return Chunk{start_, count_, digest_, std::move(data)};
        return lib::Fail(lib::io::Eof());
      }
      bpos_ = 0;
      bmax_ = *n;
    }
    const uint8_t* b = buf_.data();
    if (pre_ > 0) {
      const size_t m = static_cast<size_t>(std::min<uint64_t>(pre_, bmax_ - bpos_));
      Append(data, b + bpos_, b + bpos_ + m, MaxSize);
      pre_ -= m;
      count_ += m;
      pos_ += m;
      bpos_ += m;
      continue;
    }
    // Never past MaxSize: the byte that brings the count to MaxSize ends the chunk.
    const size_t room = static_cast<size_t>(std::min<uint64_t>(bmax_ - bpos_, MaxSize - count_));
    const size_t e = bpos_ + room;
    size_t cut = Scan(bpos_, e);
    bool isCut = cut < e;
    if (!isCut && count_ + room >= MaxSize) {
      isCut = true;
      cut = e - 1;
    }
    const size_t end = isCut ? cut + 1 : e;
    const size_t m = end - bpos_;
    Append(data, b + bpos_, b + end, MaxSize);
    count_ += m;
    pos_ += m;
    bpos_ = end;
    if (isCut) {
      Chunk c{start_, count_, digest_, std::move(data)};
      ResetChunk();
      return c;
    }
  }
}

}  // namespace engine1::chunker
