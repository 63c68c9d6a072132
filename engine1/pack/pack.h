// Packs: files of kind "data" holding sealed blobs one after the other, followed by a
// sealed header that lists them (37 bytes per blob: type, 32-bit little-endian stored
// length, ID) and the header's length as 4 little-endian bytes.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine1/blob.h"
#include "engine1/crypto/crypto.h"
#include "engine1/id.h"
#include "lib/errors/errors.h"
#include "lib/io/io.h"
#include "lib/sync/thread_safety.h"

namespace engine1::pack {

using lib::Error;
using lib::Result;

inline constexpr size_t kEntrySize = 37;
// The largest header a reader accepts.
inline constexpr uint64_t kMaxHeaderSize = 16 * 1024 * 1024;

// Writes one pack into a byte sink owned by the creator (which hashes what passes
// through to name the pack and uploads it when the packer is finished). Add and
// Finalize may be called from several tasks.
class Packer {
 public:
  Packer(const crypto::Key& key, lib::io::Writer& sink) : key_(key), wr_(&sink) {}

  // Writes the stored bytes of one blob; the bytes written. The blob's record is kept
  // also when the write fails, so a packer whose Add failed must be discarded.
  Result<size_t> Add(BlobType t, const ID& id, std::span<const uint8_t> data);
  // Writes the header and its length behind the blobs and gives the pack's size. When
  // the sink can be closed it is closed, and its failure is the result.
  Result<uint64_t> Finalize();

  uint64_t Size() const;
  size_t Count() const;
  // The packer's own list; not to be changed.
  // A copy: a reference would outlive the lock while blobs are still added.
  std::vector<Blob> Blobs() const;
  lib::io::Writer& Writer() const { return *wr_; }
  // "<Packer %d blobs, %d bytes>"
  std::string String() const;

 private:
  std::vector<Blob> blobs_ GUARDED_BY(mu_);
  uint64_t bytes_ GUARDED_BY(mu_) = 0;
  crypto::Key key_;
  lib::io::Writer* wr_;
  mutable lib::sync::Mutex mu_;
};

// The header plaintext of a list of blobs.
Result<std::vector<uint8_t>> EncodeHeader(std::span<const Blob> blobs);

// Reads a pack's blob list from its tail. rd reads the pack file (the counts it gives
// are checked here).
Result<std::vector<Blob>> List(const crypto::Key& key, lib::io::ReaderAt& rd, int64_t size);

}  // namespace engine1::pack
