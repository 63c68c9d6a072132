// The block allocation bitmap of an ext2/3/4 file system, read from the device's bytes.
// Groups whose bitmap is not initialised, and layouts not handled here (meta block
// groups, bigalloc), count as fully used: a block is only ever reported free when the
// file system's own bitmap says so.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/io/io.h"

namespace lib::ntapi {

// A superblock whose counts cannot describe a file system on a device of its size: the
// volume is to be read whole, as one whose file system is unknown.
const Error& ErrImplausibleSuperblock();

class ExtBitmap {
 public:
  // The bitmap of the file system on dev (of size bytes), or nothing when dev holds no
  // ext file system of a layout that is understood. A superblock that claims more
  // blocks than dev holds is ErrImplausibleSuperblock(), found in the error.
  static Result<std::optional<ExtBitmap>> Open(io::ReaderAt& dev, int64_t size);

  int64_t Blocks() const { return blocks_; }
  int64_t BlockSize() const { return blockSize_; }
  // Sets out to the bits of blocks [start, start + count): bit (b - start) of the
  // bytes, least significant first; 1 used, 0 free.
  Error Fill(io::ReaderAt& dev, int64_t start, int64_t count, std::vector<uint8_t>& out) const;

 private:
  struct Group {
    int64_t bitmapBlock;
    bool uninit;
  };
  int64_t blocks_ = 0;
  int64_t blockSize_ = 0;
  int64_t firstDataBlock_ = 0;
  int64_t blocksPerGroup_ = 0;
  std::vector<Group> groups_;
};

}  // namespace lib::ntapi
