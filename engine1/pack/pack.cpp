/*
 * Appends blobs to a sink while recording the length and running offset of each, then seals that
 * record behind them so a reader can work from the file's end. Blobs must be added before
 * Finalize, which encodes the records in insertion order. List goes the other way: it takes the
 * length from the last four bytes, opens the header in front of it and rebuilds the offsets by
 * adding up lengths, since the entries store none.
 */
#include "engine1/pack/pack.h"

#include <cstring>

#include "lib/fmt/sprintf.h"
#include "lib/sync/thread_safety.h"

namespace engine1::pack {

namespace {

using lib::errors::Errorf;
using lib::errors::New;
using lib::errors::Wrap;

void PutLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

Result<size_t> Packer::Add(BlobType t, const ID& id, std::span<const uint8_t> data) {
  // The lock spans the sink write as well: the offset taken from bytes_ is right only if no other
  // blob gets in before these bytes land.
  lib::sync::MutexLock lock(mu_);
  Blob b{id, 0, bytes_, t};
  auto n = wr_->Write(data);
  size_t written = n ? *n : 0;
  // The length is what the sink reported, or 0 after a failure, so the next blob's offset follows
  // the count of bytes accepted.
  b.Length = written;
  blobs_.push_back(b);
  bytes_ += written;
  if (!n) return lib::Fail(Wrap(n.error(), "Write"));
  return written;
}

Result<std::vector<uint8_t>> EncodeHeader(std::span<const Blob> blobs) {
  std::vector<uint8_t> buf(blobs.size() * kEntrySize);
  uint8_t* p = buf.data();
  for (const Blob& b : blobs) {
    // Add takes any type, so a wrong one surfaces here, before any header byte reaches the sink.
    if (b.Type != DataBlob && b.Type != TreeBlob) return lib::Fail(Errorf("invalid blob type %v", b.Type));
    p[0] = b.Type.value;
    PutLE32(p + 1, static_cast<uint32_t>(b.Length));
    std::memcpy(p + 5, b.ID.bytes.data(), kIDSize);
    p += kEntrySize;
  }
  return buf;
}

Result<uint64_t> Packer::Finalize() {
  lib::sync::MutexLock lock(mu_);
  auto header = EncodeHeader(blobs_);
  if (!header) return lib::Fail(header.error());
  auto sealed = crypto::Encrypt(key_, *header, true);
  if (!sealed) return lib::Fail(sealed.error());
  auto n = wr_->Write(*sealed);
  if (!n) return lib::Fail(Wrap(n.error(), "Write"));
  // The length field written next describes the whole sealed header; after a short write List
  // would look for its start in the wrong place.
  if (*n != sealed->size()) return lib::Fail(New("wrong number of bytes written"));
  uint8_t len[4];
  PutLE32(len, static_cast<uint32_t>(sealed->size()));
  auto m = wr_->Write(len);
  if (!m) return lib::Fail(Wrap(m.error(), "binary.Write"));
  bytes_ += sealed->size() + 4;
  // Closing is optional: the cast gives null for a sink that is only a Writer.
  if (auto* c = dynamic_cast<lib::io::Closer*>(wr_)) {
    if (Error err = c->Close()) return lib::Fail(err);
  }
  return bytes_;
}

uint64_t Packer::Size() const {
  lib::sync::MutexLock lock(mu_);
  return bytes_;
}

size_t Packer::Count() const {
  lib::sync::MutexLock lock(mu_);
  return blobs_.size();
}

std::vector<Blob> Packer::Blobs() const {
  lib::sync::MutexLock lock(mu_);
  return blobs_;
}

std::string Packer::String() const {
  lib::sync::MutexLock lock(mu_);
  return lib::fmt::Sprintf("<Packer %d blobs, %d bytes>", blobs_.size(), bytes_);
}

Result<std::vector<Blob>> List(const crypto::Key& key, lib::io::ReaderAt& rd, int64_t size) {
  if (size == 0) return lib::Fail(New("zero-byte pack file"));
  if (size < static_cast<int64_t>(kEntrySize)) return lib::Fail(New("truncated pack file"));

  uint8_t lenBuf[4];
  auto got = rd.ReadAt(lenBuf, size - 4);
  if (!got) return lib::Fail(Wrap(got.error(), "ReadAt"));
  if (*got < 4) return lib::Fail(New("not enough bytes read"));
  const int64_t h = GetLE32(lenBuf);
  // Checked before the buffer is allocated, so a damaged length cannot ask for more than 16 MiB.
  // With size 40, a length of 37 fails because only 36 bytes precede the field; exactly 36 would
  // pass and mean a pack without blob bytes.
  if (h > size - 4 || static_cast<uint64_t>(h) > kMaxHeaderSize) return lib::Fail(New("malformed pack file"));

  std::vector<uint8_t> sealed(static_cast<size_t>(h));
  auto read = rd.ReadAt(sealed, size - h - 4);
  if (!read) return lib::Fail(Wrap(read.error(), "ReadAt"));
  if (*read < sealed.size()) return lib::Fail(New("short read"));

  auto plain = crypto::Decrypt(key, sealed);
  if (!plain) return lib::Fail(plain.error());

  std::vector<Blob> blobs;
  blobs.reserve(plain->size() / kEntrySize);
  uint64_t offset = 0;
  for (size_t pos = 0; pos < plain->size(); pos += kEntrySize) {
    // A plaintext of 38 bytes yields one entry and then leaves 1 byte, which fails here instead of
    // being read past its end.
    if (plain->size() - pos < kEntrySize) {
      return lib::Fail(Wrap(lib::io::ErrUnexpectedEof(), "binary.Read"));
    }
    const uint8_t* p = plain->data() + pos;
    if (p[0] != DataBlob.value && p[0] != TreeBlob.value) return lib::Fail(Errorf("invalid type %d", p[0]));
    Blob b;
    b.Type = BlobType{p[0]};
    b.Length = GetLE32(p + 1);
    std::memcpy(b.ID.bytes.data(), p + 5, kIDSize);
    b.Offset = offset;
    offset += b.Length;
    blobs.push_back(b);
  }
  // The blobs lie before the sealed header and its 4-byte length.
  if (offset > static_cast<uint64_t>(size - h - 4)) {
    return lib::Fail(Errorf("Pack trailer references %d byte(s), but only contains %d/%d data bytes (shouldn't happen)",
                            offset, size - h - 4, size));
  }
  return blobs;
}

}  // namespace engine1::pack
