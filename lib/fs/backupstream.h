// The Windows backup-stream format: a sequence of streams, each a 20-byte little-endian
// header (stream id u32, attributes u32, size u64, name size u32), the name in UTF-16LE
// and size bytes of data. A sparse block (id 9) begins its data with the block's offset
// in the file (i64).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/io/io.h"

namespace lib::fs {

inline constexpr uint32_t kBackupData = 1;
inline constexpr uint32_t kBackupEaData = 2;
inline constexpr uint32_t kBackupSecurityData = 3;
inline constexpr uint32_t kBackupAlternateData = 4;
inline constexpr uint32_t kBackupLink = 5;
inline constexpr uint32_t kBackupSparseBlock = 9;

inline constexpr uint32_t kStreamSparseAttribute = 8;
inline constexpr size_t kStreamHeaderSize = 20;

struct BackupHeader {
  uint32_t Id = 0;
  uint32_t Attributes = 0;
  // The data's size; for a sparse block without the 8 bytes of its offset.
  int64_t Size = 0;
  std::string Name;
  // The offset of a sparse block in the file.
  int64_t Offset = 0;
};

// The bytes of a stream header with its name (the offset of a sparse block is part of
// the data and not written here).
std::vector<uint8_t> EncodeStreamHeader(uint32_t id, uint32_t attributes, uint64_t size, std::string_view name);

// Reads a backup stream header by header. It borrows its source.
class BackupStreamReader final : public io::Reader {
 public:
  explicit BackupStreamReader(io::Reader& r) : r_(r) {}
  // Skips what is left of the current stream, then reads the next header. Eof() when
  // the backup stream ends before a header; ErrUnexpectedEof() inside one.
  Result<BackupHeader> Next();
  // Data of the current stream, never beyond its end; Eof() at its end,
  // ErrUnexpectedEof() when the backup stream ends early.
  Result<size_t> Read(std::span<uint8_t> p) override;

 private:
  io::Reader& r_;
  int64_t remaining_ = 0;
};

}  // namespace lib::fs
