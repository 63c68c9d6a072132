// In-memory bytes in the shape of a closable, seekable stream with random access.
#pragma once

#include "lib/io/io.h"

namespace lib::bytesreadcloser {

// Every operation of the in-memory reader; Close does nothing and succeeds, and the
// bytes can still be read afterwards.
class BytesReadCloser final : public lib::io::BytesReader, public virtual lib::io::ReadSeekCloser {
 public:
  using lib::io::BytesReader::BytesReader;
  lib::Result<size_t> Read(std::span<uint8_t> p) override { return BytesReader::Read(p); }
  lib::Result<int64_t> Seek(int64_t offset, lib::io::Whence whence) override { return BytesReader::Seek(offset, whence); }
  lib::Error Close() override { return {}; }
};

}  // namespace lib::bytesreadcloser
